// The replay and evaluation builds' checks: see setup_builds.h.
#include "setup/setup_builds.h"

#include <dlfcn.h>

#include "settings/setfiletojson.h"

namespace {

constexpr int kScorecardFileIndex = 6;  // "ScorecardATGC.json"

bool WholeNotNegative(const std::string& text) {
  if (text.empty()) return true;
  return text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string SetupBuild_Check(SetupBuild build, const SetupWindowsForm& f, bool playbackRunSetUp) {
  if (build == SetupBuild::Terminal) return {};
  if (!WholeNotNegative(f.slippage)) return "追价必须为正整数";
  if (f.isSetData && !playbackRunSetUp && f.tradeDate1 > f.tradeDate2) return "交易日期输入有误！";
  if (f.isSetTradeTime && f.tradeTime1 >= f.tradeTime2) return "交易时段有误！";
  for (std::size_t i = 0; i < f.filters.size(); ++i)
    if (f.isSetFilter[i] && f.filters[i].first >= f.filters[i].second) return "过滤时段有误！";
  if (build == SetupBuild::Replay) {
    if (!playbackRunSetUp && f.cancelSeconds < 3) return "撤单时间最少3秒";
    if (f.deviation < 0 || f.deviation > 100) return "发单价偏离现价比为0到100间整数值";
  }
  return {};
}

void SetupBuild_Fill(SetupBuild build, const SetupWindowsForm& f, std::int64_t today, AutoTradeParam& p) {
  if (build == SetupBuild::Terminal) return;
  p.isSetData = f.isSetData;
  if (f.isSetData) {
    p.tradeDate1 = f.tradeDate1;
    p.tradeDate2 = f.tradeDate2;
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
  p.isCloseEndDay = f.isCloseEndDay;
  if (f.isCloseEndDay) p.endCloseTime = (p.tradeDate2 != 0 ? p.tradeDate2 : today) + f.endCloseTime;
  if (build != SetupBuild::Replay) return;
  p.nCancelOrder = f.cancelSeconds;
  p.emRepeat = f.resend ? 3 : 4;
  p.nRepeatNum = f.resendCount;
  p.nDevPriceRatio = f.deviation;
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
