// Log lines of the transfer helpers: the common line head ("%d %s <%s>:")
// written to the program's default log file.
#pragma once

#include <string>
#include <string_view>

namespace foundation_detail {

// Append "<tid> <time> <origin>:" + message + "\r\n" to the default log.
void LogLine(const char* origin, const std::string& message);

// An address as it may appear in a log: without its query part (from "?" on),
// which can carry user credentials.
std::string UrlForLog(std::string_view url);

}  // namespace foundation_detail
