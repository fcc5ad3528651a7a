#include "netlog.h"

#include "foundation/log.h"

namespace foundation_detail {

void LogLine(const char* origin, const std::string& message) {
  Log_Default(origin, "%s", message.c_str());
}

std::string UrlForLog(std::string_view url) {
  const auto q = url.find('?');
  return std::string(q == std::string_view::npos ? url : url.substr(0, q));
}

}  // namespace foundation_detail
