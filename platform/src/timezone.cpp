#include "platform/timezone.h"

#include <clocale>
#include <ctime>
#include <filesystem>
#include <cstdlib>

namespace plat {
namespace {

bool ZoneKnown(const std::string& zone) {
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  if (zone == "UTC" || zone == "GMT") return true;
  std::error_code ec;
  return std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone, ec);
}

}  // namespace

bool SetProcessTimeZone(const std::string& zone) {
  const bool known = ZoneKnown(zone);
  const std::string use = known ? zone : std::string(kDefaultTimeZone);
  ::setenv("TZ", use.c_str(), 1);
  ::tzset();
  return known || zone.empty();
}

void PinNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace plat
