// Process set-up that every program does before it reads the clock:
// the exchange time zone and the C number format.
#pragma once

#include <string>

namespace plat {

inline constexpr const char* kDefaultTimeZone = "Asia/Shanghai";

// Set the process time zone (TZ) to `zone` ("" means the default) and apply it.
// Returns false, keeping the default zone, when the zone is not a known name.
bool SetProcessTimeZone(const std::string& zone);

// Keep number parsing and printing independent of the user's locale.
void PinNumericLocale();

}  // namespace plat
