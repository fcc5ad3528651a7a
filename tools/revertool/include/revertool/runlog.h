// The roll-back tool's run log: "time file line text" lines, each also on
// standard output, appended to one current file under one lock. The log can
// be pointed at another file (the backup record) and back.
#pragma once

#include <string>

namespace revertool {

// Makes `path` the current log (appended to, created when missing); a file
// already over 5 MiB is moved to path + ".bak" first, so a run always leaves
// its record. 0, or -1 when it cannot be opened (no current log then).
int Log_Open(const std::string& path);
// Writes one composed line (cut at 8191 bytes) and flushes; always 0.
int Log_Write(const std::string& line);
void Log_Close();
// Local time now as "%d-%02d-%02d-%02d.%02d.%02d.%03d".
std::string Log_TimeStamp();
// time stamp, blank, the source's file name, blank, line, blank, text, "\n".
std::string Log_Compose(const std::string& stamp, const char* sourceFile, int sourceLine, const std::string& text);
void Log_Line(const char* sourceFile, int sourceLine, const std::string& text);

}  // namespace revertool

// A line of the run log from here (the text is never a format).
#define REVERTOOL_LOG(text) ::revertool::Log_Line(__FILE__, __LINE__, (text))
