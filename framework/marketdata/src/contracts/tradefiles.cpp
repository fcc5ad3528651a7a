// Contract period files ("update/code/"), the holiday table and the one-year
// contract table.
#include <json/json.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "state.h"
#include "platform/json.h"
#include "platform/numbers.h"

namespace fs = std::filesystem;
using md_detail::State;

namespace {

// A period file that arrives but does not parse is fetched again at most this
// many times before the lookup gives up.
constexpr int kTradeFileRounds = 3;
// A name whose file could not be had is not fetched again for this long, so
// day-by-day searches over a contract without data stay cheap.
constexpr std::chrono::seconds kRetryAfterFailure{60};

bool RecentlyFailed(const std::string& name) {
  std::shared_lock guard(State().lock);
  const auto it = State().tradeFileFailures.find(name);
  return it != State().tradeFileFailures.end() &&
         std::chrono::steady_clock::now() - it->second < kRetryAfterFailure;
}

void NoteFailure(const std::string& name) {
  std::unique_lock guard(State().lock);
  State().tradeFileFailures[name] = std::chrono::steady_clock::now();
}

bool Parse(const std::string& text, Json::Value& root) {
  return plat::ParseJsonObject(text, root);
}

// A time of the tables (seconds since 1970 as the tables keep them, 32 bits);
// 0 when the member is missing or no number, nothing when the number cannot
// be such a time (the entry is then left out).
std::optional<std::int32_t> TimeOf(const Json::Value& v) {
  if (v.isInt()) return v.asInt();
  if (!v.isNumeric()) return 0;
  return plat::ToInteger<std::int32_t>(v.asDouble());
}

std::string TextOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

ContractPeriod MakePeriod(const std::string& hy, std::int32_t start, std::int32_t end) {
  return {hy, Time_TimeToString(start, 4), Time_TimeToString(end, 4), start, end};
}

// The period of an entry with "starttime" and "endtime"; nothing when either
// is no time.
std::optional<ContractPeriod> PeriodOf(const std::string& hy, const Json::Value& item) {
  const auto start = TimeOf(item["starttime"]), end = TimeOf(item["endtime"]);
  if (!start || !end) return std::nullopt;
  return MakePeriod(hy, *start, *end);
}

std::string LocalDateOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

// True when the file was last written on an earlier local day than today.
bool WrittenBeforeToday(const std::string& relative) {
  struct stat st {};
  if (::stat(File_GetFullPath(relative).c_str(), &st) != 0) return false;
  return LocalDateOf(st.st_mtime) < LocalDateOf(Md_Now());
}

std::string ContractDayPath(const std::string& argument) {
  std::string format = CFuturesInstrumentInfo::GetWebApiPath(WEBAPI_CONTRACTDAY);
  if (format.empty()) format = "hy/RecContractDay.ashx?AppKey=%s|" + std::to_string(File_GetSystemType());
  return Str_FormatOne(format.c_str(), argument);
}

}  // namespace

bool CFuturesInstrumentInfo::GetInstrumentTradeFile(const std::string& name,
                                                    std::vector<ContractPeriod>& periods) {
  const char* origin = "CFuturesInstrumentInfo::GetInstrumentTradeFile";
  {
    std::shared_lock guard(State().lock);
    const auto it = State().tradeTimeCache.find(name);
    if (it != State().tradeTimeCache.end()) {
      periods = it->second;
      return true;
    }
  }
  // The name becomes a file name: only a plain name does.
  if (!File_IsPlainName(name)) return false;
  if (RecentlyFailed(name)) return false;
  std::string file = "update/code/" + name + ".json";
  std::string argument = name;
  bool refresh = false;
  if (name.find("ZL") != std::string::npos) {
    file = "update/code/allzl.json";
    argument = "ZL";
    // The main-contract periods change: fetched again once a day. The old file
    // stays in use when the new one cannot be had.
    refresh = WrittenBeforeToday(file);
  }
  std::error_code ec;
  fs::create_directories(fs::path(File_GetFullPath(file)).parent_path(), ec);
  Json::Value root;
  bool parsed = false;
  for (int round = 0; round < kTradeFileRounds && !parsed; ++round) {
    if (!File_IsExist(file) || refresh || round > 0) md_detail::DownloadFromBusiness(ContractDayPath(argument), file);
    refresh = false;
    std::string text;
    File_ReadInstallFile(text, file);
    if (text.empty()) {
      Log_Default(origin, "合约时间文件不存在 strFileName=%s,再重新下载一次", file.c_str());
      md_detail::DownloadFromBusiness(ContractDayPath(argument), file);
      File_ReadInstallFile(text, file);
      if (text.empty()) {
        Log_Default(origin, "合约时间文件重新下载依然不存在 strFileName=%s,退出", file.c_str());
        NoteFailure(name);
        return false;
      }
    }
    parsed = Parse(text, root);
  }
  if (!parsed) {
    Log_Default(origin, "合约时间文件格式错误 strFileName=%s,退出", file.c_str());
    NoteFailure(name);
    return false;
  }
  std::vector<ContractPeriod> found;
  const Json::Value& all = root["alldata"];
  if (all.isArray()) {
    for (const Json::Value& item : all) {
      if (!item.isObject() || TextOf(item["prefix"]) != name) continue;
      const Json::Value& data = item["data"];
      if (data.isArray())
        for (const Json::Value& p : data)
          if (p.isObject())
            if (auto period = PeriodOf(TextOf(p["hy"]), p)) found.push_back(std::move(*period));
      break;
    }
  }
  {
    std::unique_lock guard(State().lock);
    State().tradeTimeCache[name] = found;
  }
  periods = std::move(found);
  return true;
}

std::string CFuturesInstrumentInfo::HolidayRange() {
  std::tm tm{};
  const std::time_t now = Md_Now();
  localtime_r(&now, &tm);
  return Str_Format("20120101-%04d0101", tm.tm_year + 1900 + 2);
}

bool CFuturesInstrumentInfo::HolidayInit(const std::string& range) {
  if (!File_IsExistByIndex(1)) {
    std::string format = GetWebApiPath(WEBAPI_WORKLIST);
    if (format.empty())
      format = "hy/RecWorkList.ashx?t=%s&wtype=0&AppKey=" + std::to_string(File_GetSystemType());
    md_detail::DownloadFromBusiness(Str_FormatOne(format.c_str(), range), File_GetFileNameByIndex(1));
  }
  std::string text;
  File_ReadFileByIndex(text, 1);
  Json::Value root;
  if (!Parse(text, root)) return true;
  std::map<std::int32_t, std::string> days;
  const Json::Value& data = root["data"];
  if (data.isArray())
    for (const Json::Value& item : data)
      if (item.isObject())
        if (const auto day = TimeOf(item["utime"])) days[*day] = TextOf(item["wday"]);
  std::unique_lock guard(State().lock);
  for (auto& [k, v] : days) State().holidayMap[k] = std::move(v);
  return true;
}

bool CFuturesInstrumentInfo::OneYearGoodsInit() {
  if (!File_IsExistByIndex(10))
    md_detail::DownloadFromBusiness("hy/RecContractDay.ashx?hy=OneYearGoods", File_GetFileNameByIndex(10));
  std::string text;
  File_ReadFileByIndex(text, 10);
  Json::Value root;
  if (!Parse(text, root)) return true;
  std::map<std::string, ContractPeriod> table;
  const Json::Value& all = root["alldata"];
  if (all.isArray())
    for (const Json::Value& item : all)
      if (item.isObject()) {
        const std::string hy = TextOf(item["hy"]);
        if (auto period = PeriodOf(hy, item)) table[hy] = std::move(*period);
      }
  std::unique_lock guard(State().lock);
  for (auto& [k, v] : table) State().oneYearGoodsMap[k] = std::move(v);
  return true;
}

bool CFuturesInstrumentInfo::IsHoliday(std::int32_t dayStart) {
  std::shared_lock guard(State().lock);
  return State().holidayMap.count(dayStart) != 0;
}

bool CFuturesInstrumentInfo::HasHolidayData() {
  std::shared_lock guard(State().lock);
  return !State().holidayMap.empty();
}

std::map<std::int32_t, std::string> CFuturesInstrumentInfo::GetHolidayMap() {
  std::shared_lock guard(State().lock);
  return State().holidayMap;
}

bool CFuturesInstrumentInfo::GetOneYearGoods(const std::string& code, ContractPeriod& out) {
  std::shared_lock guard(State().lock);
  const auto it = State().oneYearGoodsMap.find(code);
  if (it == State().oneYearGoodsMap.end()) return false;
  out = it->second;
  return true;
}
