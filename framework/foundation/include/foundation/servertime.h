// The server's time: at every start the login window asks the market-data
// server for its current time ("market/get_server_current_time": seconds
// since 1970 as decimal text) on a thread of its own. A plausible answer
// (above 10000) is recorded as the offset of the server's clock from the
// computer's and logged; the computer's clock is set to it only when the
// setting "AllowSetSystemClock" of config/sysset.json is on ("1" or "true")
// and the process is allowed to (otherwise the clock stays as it is).
//
// The server is the setting "ServerTimeServer" ("host" or "host:port"),
// by default the history-data server of the server table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

// The thread body: one request, the offset recorded, the clock perhaps set. Returns 0.
int NTP_InitSystemTime(void* unused = nullptr);

// Sets the computer's clock to that instant; false when the system refused
// (the process lacks the right).
bool Sys_SetLocalTimeFromEpoch(std::int64_t secondsSince1970);

// Seconds to add to the computer's clock to get the server's; empty until a
// plausible answer came.
std::optional<std::int64_t> Sys_GetServerTimeOffset();

// Tests: the computer's clock (seconds since 1970) and the clock setter.
// Empty functions restore the system's; Sys_ResetServerTime forgets the offset.
void Sys_SetServerTimeHooks(std::function<std::int64_t()> now,
                            std::function<bool(std::int64_t)> setClock);
void Sys_ResetServerTime();
