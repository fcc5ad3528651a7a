// Process start-up shared by every program of the suite.
#include "foundation/foundation.h"

#include "platform/timezone.h"

std::string Sys_InitProcess() {
  plat::PinNumericLocale();
  // Exchange time before anything else: the lines logged while the setting
  // is read carry it too.
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  // The settings cache must not keep what was read before the zone was set.
  std::string zone = File_GetConfigValue("TimeZone");
  File_InitSysSet();
  if (zone.empty()) zone = plat::kDefaultTimeZone;
  if (!plat::SetProcessTimeZone(zone)) zone = plat::kDefaultTimeZone;
  return zone;
}
