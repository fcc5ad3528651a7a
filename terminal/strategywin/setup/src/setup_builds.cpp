// The replay and evaluation builds' checks: see setup_builds.h.
#include "setup/setup_builds.h"

#include <dlfcn.h>

#include <algorithm>

#include "foundation/timeutil.h"
#include "settings/setfiletojson.h"

namespace {

constexpr int kScorecardFileIndex = 6;  // "ScorecardATGC.json"

bool WholeNotNegative(const std::string& text) {
  if (text.empty()) return true;
  return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

SetupRowSet SetupBuild_RowSet(SetupBuild build, bool playbackRunSetUp) {
  switch (build) {
    case SetupBuild::Replay:
      return playbackRunSetUp ? SetupRowSet{true, false, false, true} : SetupRowSet{true, true, true, true};
    case SetupBuild::Evaluation: return {true, true, false, false};
    default: return {};
  }
}

std::string SetupBuild_Check(SetupBuild build, const SetupWindowsForm& f, bool playbackRunSetUp) {
  const SetupRowSet rows = SetupBuild_RowSet(build, playbackRunSetUp);
  if (!rows.any) return {};
  if (!WholeNotNegative(f.slippage)) return "追价必须为正整数";
  if (rows.dates && f.isSetData && f.tradeDate1 > f.tradeDate2) return "交易日期输入有误！";
  if (f.isSetTradeTime && f.tradeTime1 >= f.tradeTime2) return "交易时段有误！";
  for (std::size_t i = 0; i < f.filters.size(); ++i)
    if (f.isSetFilter[i] && f.filters[i].first >= f.filters[i].second) return "过滤时段有误！";
  if (rows.orderHandling && f.cancelSeconds < 3) return "撤单时间最少3秒";
  if (rows.deviation && (f.deviation < 0 || f.deviation > 100)) return "发单价偏离现价比为0到100间整数值";
  return {};
}

void SetupBuild_Fill(SetupBuild build, const SetupWindowsForm& f, std::int64_t today, AutoTradeParam& p,
                     bool playbackRunSetUp) {
  const SetupRowSet rows = SetupBuild_RowSet(build, playbackRunSetUp);
  if (!rows.any) return;
  if (rows.dates) {
    p.isSetData = f.isSetData;
    if (f.isSetData) {
      p.tradeDate1 = f.tradeDate1;
      p.tradeDate2 = f.tradeDate2;
    }
  }
  p.isSetTradeTime = f.isSetTradeTime;
  if (f.isSetTradeTime) {
    p.tradeTime1 = today + f.tradeTime1;
    p.tradeTime2 = today + f.tradeTime2;
  }
  bool* ticks[] = {&p.isSetFilterTime1, &p.isSetFilterTime2, &p.isSetFilterTime3};
  std::int64_t* times[] = {&p.filterTime1, &p.filterTime2, &p.filterTime3, &p.filterTime4, &p.filterTime5,
                           &p.filterTime6};
  for (std::size_t i = 0; i < f.filters.size(); ++i) {
    *ticks[i] = f.isSetFilter[i];
    if (!f.isSetFilter[i]) continue;
    *times[i * 2] = today + f.filters[i].first;
    *times[i * 2 + 1] = today + f.filters[i].second;
  }
  p.isCloseEveryDay = f.isCloseEveryDay;
  if (f.isCloseEveryDay) p.sellTime = today + f.sellTime;
  if (rows.dates) {
    p.isCloseEndDay = f.isCloseEndDay;
    if (f.isCloseEndDay) p.endCloseTime = (p.tradeDate2 != 0 ? p.tradeDate2 : today) + f.endCloseTime;
  }
  if (rows.orderHandling) {
    p.nCancelOrder = f.cancelSeconds;
    p.emRepeat = f.resend ? 3 : 4;
    p.nRepeatNum = f.resendCount;
  }
  if (rows.deviation) p.nDevPriceRatio = f.deviation;
}

SetupWindowsForm SetupBuild_Rows(const AutoTradeParam& r) {
  // A started record holds seconds of the day, a remembered one full times.
  const auto ofDay = [](std::int64_t t) {
    if (t <= 0) return 0;
    return t < 86400 ? static_cast<int>(t) : Time_GetSecondsOfDay(t);
  };
  SetupWindowsForm f;
  f.isSetData = r.isSetData;
  f.tradeDate1 = r.tradeDate1 > 0 ? Time_GetDayStart(r.tradeDate1) : 0;
  f.tradeDate2 = r.tradeDate2 > 0 ? Time_GetDayStart(r.tradeDate2) : 0;
  f.isSetTradeTime = r.isSetTradeTime;
  f.tradeTime1 = ofDay(r.tradeTime1);
  f.tradeTime2 = ofDay(r.tradeTime2);
  f.isSetFilter = {r.isSetFilterTime1, r.isSetFilterTime2, r.isSetFilterTime3};
  f.filters = {{{ofDay(r.filterTime1), ofDay(r.filterTime2)},
                {ofDay(r.filterTime3), ofDay(r.filterTime4)},
                {ofDay(r.filterTime5), ofDay(r.filterTime6)}}};
  f.isCloseEveryDay = r.isCloseEveryDay;
  f.sellTime = ofDay(r.sellTime);
  f.isCloseEndDay = r.isCloseEndDay;
  f.endCloseTime = ofDay(r.endCloseTime);
  f.cancelSeconds = std::max(3, r.nCancelOrder);
  f.resend = r.emRepeat == 3;
  f.resendCount = r.nRepeatNum;
  f.deviation = r.nDevPriceRatio <= 0 ? 3 : r.nDevPriceRatio;
  return f;
}

std::string SetupBuild_ConfigFile(SetupBuild build, const std::string& userId) {
  if (build == SetupBuild::Evaluation) return UI_GetUserSettingFileOf(userId, kScorecardFileIndex);
  return UI_GetAutoTradeGlobalConfigFileOf(userId);
}

std::string SetupBuild_CheckDialogKit(const std::string& path, const char* symbol) {
  void* library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return "dialogkit.so 加载失败！";
  const bool found = ::dlsym(library, symbol) != nullptr;
  ::dlclose(library);
  return found ? std::string() : "获取 dialogkit.so 导出函数失败！";
}
