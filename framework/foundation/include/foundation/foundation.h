// Terminal foundation services: one header that brings them all.
#pragma once

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"

// Process set-up every program of the suite does first: the C number format,
// the exchange time zone (setting "TimeZone" of config/sysset.json, default
// Asia/Shanghai). Returns the zone in force.
std::string Sys_InitProcess();
