// The session clock and the market data's small helpers.
#include "marketdata/sessionclock.h"

#include <cmath>
#include <ctime>

#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"

namespace {

// The holiday table keys days by their local midnight.
bool IsHolidayDay(TimeValue dayStart) {
  return CFuturesInstrumentInfo::IsHoliday(static_cast<std::int32_t>(dayStart));
}

}  // namespace

bool Time_IsTradeTime() {
  const TimeValue now = Md_Now();
  std::tm local{};
  const std::time_t t = static_cast<std::time_t>(now);
  localtime_r(&t, &local);
  const int weekday = local.tm_wday;
  const std::string hms = Time_HmsText(now);
  if (weekday == 0) return false;
  if (weekday == 6 && hms > "023000") return false;
  if (weekday == 1 && hms <= "023100") return false;
  const bool morningAfterNight = hms < "023100";
  const bool inSession = (hms >= "090000" && hms < "113100") || (hms > "130000" && hms < "151600") ||
                         (hms >= "210000" && hms < "235959") || morningAfterNight;
  if (!inSession) return false;
  if (!CFuturesInstrumentInfo::HasHolidayData()) return true;
  // The early morning belongs to the previous evening's night session.
  const TimeValue today = Time_GetDayStart(now);
  return !IsHolidayDay(morningAfterNight ? Time_GetDayStart(today - 1) : today);
}

std::string Time_HmsText(std::int64_t t) { return Time_TimeToString(t, 5); }

std::string Time_NowHmsText() { return Time_HmsText(Md_Now()); }

bool Double_Compare(COMPARE_TYPE type, double a, double b) {
  constexpr double kTolerance = 1e-8;
  const double d = a - b;
  switch (type) {
    case COMPARE_GREATER: return d > kTolerance;
    case COMPARE_LESS: return d < -kTolerance;
    case COMPARE_EQUAL: return std::fabs(d) < kTolerance;
    case COMPARE_GREATER_EQUAL: return d > -kTolerance;
    case COMPARE_LESS_EQUAL: return d < kTolerance;
    case COMPARE_NOT_EQUAL: return std::fabs(d) > kTolerance;
  }
  return false;
}

std::string Data_ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
  return Str_ReplaceAll(text, search, replacement);
}

int Data_UrlEncode(const std::string& in, std::string& out) {
  if (in.empty()) return 0;
  std::string encoded;
  const int length = Str_UrlEncode(in, encoded);
  out = std::move(encoded);
  return length;
}

std::string Data_Utf8ToGbk(const std::string& text) { return File_Utf8ToGbk(text); }

std::string Data_GetInstallDir() { return File_GetInstallDir(); }
