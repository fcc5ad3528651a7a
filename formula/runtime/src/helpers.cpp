// Free helpers of the run-time: number tests, time texts, the program folder.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "env_watch.h"
#include "formula/appdir.h"
#include "formula/formula.h"
#include "platform/installdir.h"

// Tests numbers, formats local times as text, and works out the application folder from which the
// default log file path is built. The path is cached per thread and rebuilt when the folder's
// variable or the program folder changes. The phone build takes the folder from a global string
// instead.
bool Formula_IsNumber(double v) { return !std::isnan(v); }

// NaN fails both comparisons and an infinity fails one, so a single range test excludes all three.
bool Formula_IsFiniteNumber(double v) { return v >= -DBL_MAX && v <= DBL_MAX; }

std::string Formula_TimeToString(time_t t, int kind) {
  struct tm tmv {};
  // The kind is checked before any conversion; a bad kind or a time that cannot be converted gives
  // an empty string.
  if (kind < 0 || kind > 9 || localtime_r(&t, &tmv) == nullptr) return {};
  const int y = tmv.tm_year + 1900, mo = tmv.tm_mon + 1, d = tmv.tm_mday;
  const int h = tmv.tm_hour, mi = tmv.tm_min, s = tmv.tm_sec;
  const int ms = static_cast<int>(t % 1000);
  char buf[64];
  switch (kind) {
    case 0: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s); break;
    case 1: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d); break;
    case 2: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s); break;
    case 3: std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", y, mo, d, h, mi, s); break;
    case 4: std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, mo, d); break;
    case 5: std::snprintf(buf, sizeof buf, "%02d%02d%02d", h, mi, s); break;
    case 6: std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms); break;
    case 7: std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, mi, s, ms); break;
    case 8: std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", y, mo, d, h, mi, s, ms); break;
    default: std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", h, mi, s, ms); break;
  }
  return buf;
}

time_t Formula_GetHistoryDate(time_t t) {
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return t;
  tmv.tm_hour = tmv.tm_min = tmv.tm_sec = 0;
  tmv.tm_isdst = 0;
  return mktime(&tmv);
}

// Seconds since local midnight: 09:30:15 gives 34215. A failed conversion gives 0, the same as
// midnight.
time_t Formula_GetHistoryTime(time_t t) {
  struct tm tmv {};
  if (localtime_r(&t, &tmv) == nullptr) return 0;
  return tmv.tm_hour * 3600 + tmv.tm_min * 60 + tmv.tm_sec;
}

#ifdef FORMULA_PHONE_BUILD
std::string g_Formula_AppPath;
std::string Formula_GetAppPath1() { return g_Formula_AppPath; }
const std::string& formula_detail::Formula_DefaultLogFile() {
  thread_local std::string file;
  file = Formula_GetAppPath1() + "/system/error/formula.txt";
  return file;
}
#else
namespace {

// The folder's variable, followed by the calling thread.
const char* AppDirVariable() {
  thread_local formula_detail::EnvWatch watch(kFormulaAppDirVariable);
  return watch.Get();
}

// The application folder that `dir` (the variable's value, or null) names.
std::string AppFolder(const char* dir) {
  // Only an absolute path is accepted; null, empty or relative values fall through to the program
  // folder.
  if (dir != nullptr && dir[0] == '/') {
    // Trailing slashes go, so "/opt/app//" becomes "/opt/app", while "/" alone is kept.
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return plat::ProgramDir();
}

}  // namespace

std::string Formula_GetAppPath1() { return AppFolder(AppDirVariable()); }

const std::string& formula_detail::Formula_DefaultLogFile() {
  // Forces the first build, since a null variable and a change count of 0 would otherwise match
  // the initial values.
  thread_local bool made = false;
  thread_local const char* seenDir = nullptr;
  thread_local unsigned seenChanges = 0;
  thread_local std::string file;
  const char* dir = AppDirVariable();
  // Read before the folder is resolved: a change in between leaves an old count stored, and the
  // next call rebuilds.
  const unsigned changes = plat::ProgramDirChanges();
  if (!made || dir != seenDir || changes != seenChanges) {
    file = AppFolder(dir) + "/system/error/formula.txt";
    seenDir = dir;
    seenChanges = changes;
    made = true;
  }
  return file;
}
#endif

