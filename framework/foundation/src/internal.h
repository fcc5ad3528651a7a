// Helpers private to the foundation library's own sources.
#pragma once

#include <string>
#include <string_view>

namespace fdn::detail {

// Appends one log line in the common format (thread id, local time,
// operation name) to the default log file; `message` follows the
// "<operation>:" prefix and carries its own line end.
void WriteLogLine(const char* operation, const std::string& message);

// The installation folder followed by a relative path; "\" separators become
// "/" and leading separators of the relative path are dropped.
std::string InstallPath(std::string_view relative);

// Valid UTF-8 as it is; anything else is taken as GBK (files written by
// older versions) and converted to UTF-8.
std::string ToUtf8FromFile(std::string text);

}  // namespace fdn::detail
