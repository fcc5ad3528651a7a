// The domestic futures market's session clock and the market data's small
// helpers: time-of-day texts, the tolerant comparison of doubles, and the
// text helpers of the trading core's web requests and the configuration
// refresh.
#pragma once

#include <cstdint>
#include <string>

#include "formula/public.h"  // COMPARE_TYPE

// True while the domestic market is in session by the market data's clock
// (`Md_Now`): Monday to Friday 09:00:00-11:30:59, 13:00:01-15:15:59 and
// 21:00:00-23:59:58, Tuesday to Saturday 00:00:00-02:30:59 (Saturday up to
// 02:30:00), the previous evening's night session. Once the holiday table is
// loaded, a session of a holiday is closed: the day session and evening of a
// holiday, and the early morning after one.
bool Time_IsTradeTime();
// "hhmmss" of a time value's local time.
std::string Time_HmsText(std::int64_t t);
// "hhmmss" of the market data's clock.
std::string Time_NowHmsText();

// a compared with b with the tolerance 1e-8; false for a code not in COMPARE_TYPE.
bool Double_Compare(COMPARE_TYPE type, double a, double b);
// Helpers of subsystem 4 under the names the market data uses.
// Every occurrence of `search` replaced; the replacement is not searched again.
std::string Data_ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
// URL-encode the UTF-8 form of `in` into `out` (which may be `in`); returns the
// UTF-8 byte count. An empty input returns 0 and leaves `out` as it was.
int Data_UrlEncode(const std::string& in, std::string& out);
// UTF-8 text to GBK, no-break spaces written as plain blanks.
std::string Data_Utf8ToGbk(const std::string& text);
// The installation folder, ending with a separator.
std::string Data_GetInstallDir();
