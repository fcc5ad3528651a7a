// Process start-up shared by every program of the suite.
#include "foundation/foundation.h"

#include <ctime>
#include <cstdlib>

#include "platform/timezone.h"

std::string Sys_InitProcess() {
  plat::PinNumericLocale();
  // The clock must not be read before the zone is set, and the settings cache
  // must not keep what was read before: read the file without the cache.
  std::string zone;
  std::string text;
  if (File_ReadFileToString(text, File_GetInstallDir() + "config/sysset.json")) {
    zone = File_GetConfigValue("TimeZone");
    File_InitSysSet();
  }
  if (zone.empty()) zone = plat::kDefaultTimeZone;
  if (!plat::SetProcessTimeZone(zone)) zone = plat::kDefaultTimeZone;
  return zone;
}
