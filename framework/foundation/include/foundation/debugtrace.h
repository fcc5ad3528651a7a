// Diagnostic text that never reaches the user: execution-time traces and
// lines for the debugger output (the trace sink of the log writer), and the
// line writer of the crash report file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Writes "\n<label> 执行时间为：<n>ms\n" to the debugger output when it leaves scope.
class ExecTimeTrace {
 public:
  using TickSource = std::function<std::uint32_t()>;  // milliseconds
  explicit ExecTimeTrace(std::string label, TickSource ticks = {});
  ~ExecTimeTrace();
  ExecTimeTrace(const ExecTimeTrace&) = delete;
  ExecTimeTrace& operator=(const ExecTimeTrace&) = delete;

 private:
  std::string m_label;
  TickSource m_ticks;
  std::uint32_t m_start;
};

// Milliseconds of a steady clock, wrapping at 32 bits.
std::uint32_t Debug_TickCount();

// Writes "\n" + text + "\n" to the debugger output; an empty text writes nothing.
void Debug_OutputLine(const std::string& text);

// The crash report file that Report_WriteLine writes to (-1: none). The
// crash handler owns the descriptor.
void Report_SetFile(int fd);
int Report_GetFile();
// Formats one report line (cut at 1,023 bytes, never inside a character) and
// writes it to the report file; returns the number of bytes of the line.
int Report_WriteLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
