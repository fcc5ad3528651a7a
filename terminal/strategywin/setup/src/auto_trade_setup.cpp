// The automatic-trading set-up: see auto_trade_setup.h.
#include "setup/auto_trade_setup.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "settings/setfiletojson.h"
#include "setup/setup_builds.h"
#include "strategyhost/modallist.h"
#include "trading/trade_db.h"

namespace {

// Forwards the port's four calls to the strategy host's functions and the trade database. It holds
// no state, so Live() can make a new one for each call.
class LiveAutoTradeHost : public AutoTradeHostPort {
 public:
  int CreatModal(AutoTradeParam& param) override { return Modal_CreatModal(param); }
  void StartModal(int index) override { Modal_StartModal(index); }
  bool SaveModalOption(const AutoTradeParam& param) override {
    return Trade_GetTradeDb().SaveOneRecordToModalOption(param, true);
  }
  void ModifyAutoTradeParam(int index, const AutoTradeParam& param) override {
    Modal_ModifyAutoTradeParam(index, param);
  }
};

}  // namespace

std::shared_ptr<AutoTradeHostPort> AutoTradeHostPort::Live() { return std::make_shared<LiveAutoTradeHost>(); }

// A null host is accepted here. Start() tests for it just before the two places that call it, so
// the replay and evaluation builds can start a record without one as long as m_modifyIndex is
// negative.
AutoTradeSetup::AutoTradeSetup(std::shared_ptr<AutoTradeHostPort> host, SetupBuild build)
    : m_host(std::move(host)), m_build(build) {}

// Gives the lowest and highest cycle and the step for one unit, which is counted in seconds. A
// unit other than 1, 60 or 3600 gets the single value 1. The 30-minute cap needs both the replay
// build and playbackRunSetUp; replay alone still allows 120.
AutoTradeSetup::CycleRange AutoTradeSetup::RangeOf(SetupBuild build, int unit, bool playbackRunSetUp) {
  const bool replay = build == SetupBuild::Replay;
  switch (unit) {
    case 1: return {5, replay ? 60 : 1000, 5};
    case 60: return {1, replay && playbackRunSetUp ? 30 : 120, 1};
    case 3600: return {1, 3, 1};
    default: return {1, 1, 1};
  }
}

// A seconds cycle is first rounded down to a multiple of 5, so a step ends on a value
// CheckCycleOf() accepts: 13 stepped up becomes 10, then 15. The clamp holds the ends, so 1000
// stepped up stays 1000 where that is the top.
int AutoTradeSetup::StepCycle(int cycle, int unit, int direction) const {
  const CycleRange r = Range(unit);
  if (unit == 1) cycle -= cycle % 5;
  cycle += direction * r.step;
  return std::clamp(cycle, r.low, r.high);
}

// Must agree with the low bounds in RangeOf(), or the cycle given for a newly chosen unit would be
// refused.
int AutoTradeSetup::CycleForUnit(int unit) { return unit == 1 ? 5 : 1; }

// An empty result means the cycle is accepted; otherwise the text is the refusal to show. The
// upper limit in the seconds and minutes texts comes from RangeOf(), while the hour and day limits
// are written out and have to be changed along with it.
std::string AutoTradeSetup::CheckCycleOf(SetupBuild build, int cycle, int unit, bool playbackRunSetUp) {
  const CycleRange r = RangeOf(build, unit, playbackRunSetUp);
  // The multiple-of-5 rule applies to seconds alone: 12 lies in the range but is refused, as 12 %
  // 5 is 2.
  const bool ok = cycle >= r.low && cycle <= r.high && (unit != 1 || cycle % 5 == 0);
  if (ok) return {};
  switch (unit) {
    case 1: return "K线周期以秒为单位，请输入5到" + std::to_string(r.high) + "间且为5的倍数的整数值！";
    case 60: return "K线周期以分钟为单位，请输入1到" + std::to_string(r.high) + "间的整数值！";
    case 3600: return "K线周期以时为单位，请输入1到3间的整数值！";
    default: return "K线周期以日为单位，请输入1！";
  }
}

void AutoTradeSetup::ApplyRemembered(const AutoTradeParam& remembered, AutoTradeForm& form, SetupBuild build) {
  // The builds read an unknown emBuyType differently: in replay everything but 6 means fixed lots,
  // elsewhere 5 alone does. A remembered 0 thus selects fixed lots in replay and the strategy's
  // own lots in the others.
  form.fixedLots = build == SetupBuild::Replay ? remembered.emBuyType != 6 : remembered.emBuyType == 5;
  // Zero lots become 1 because Start() refuses a fixed 0. With the strategy's own lots, form.lots
  // is left as it was.
  if (form.fixedLots) form.lots = remembered.nBuyNum == 0 ? 1 : remembered.nBuyNum;
  form.maxPosition = remembered.nMaxPosition;
  form.sameDirectionPosition = remembered.nSameDirectionPosition;
  if (remembered.addJump > 0) form.slippage = std::to_string(remembered.addJump);
}

void AutoTradeSetup::ApplyModel(const AutoTradeParam& model, AutoTradeForm& form, SetupBuild build) {
  form.strategy = model.strPolicyModel;
  form.code = model.strCode;
  form.codeName = model.strCodeName;
  form.cycle = model.nCycle;
  if (IsCycleUnit(model.emCycleType)) form.unit = model.emCycleType;
  // Set before ApplyRemembered(), which copies a slippage above 0 and skips the rest: this way a
  // model's 0 also replaces what the form held.
  form.slippage = std::to_string(model.addJump);
  ApplyRemembered(model, form, build);
  form.contractLocked = form.cycleLocked = true;
}

void AutoTradeSetup::ApplyPreset(const PreviewKlineCfg& preset, AutoTradeForm& form,
                                 const std::function<std::string(const std::string&)>& toOriginal) {
  // A preset without a contract changes nothing, the two locks included.
  if (preset.strCode.empty()) return;
  // toOriginal may be empty; calling an empty std::function would throw, hence the test.
  form.code = toOriginal ? toOriginal(preset.strCode) : preset.strCode;
  form.codeName = preset.strCodeName;
  form.cycle = preset.nCycle;
  if (IsCycleUnit(preset.emCycleType)) form.unit = preset.emCycleType;
  form.contractLocked = preset.nLockCode == 1;
  form.cycleLocked = preset.nLockCycle == 1;
}

// Joins the values with "/" and drops an ending ".00": {"5.00", "2.50"} becomes "5/2.50".
std::string AutoTradeSetup::ParamText(const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string v = values[i];
    // The length test comes first because size() is unsigned: for a two-character value size() - 3
    // would wrap round and compare() would throw.
    if (v.size() >= 3 && v.compare(v.size() - 3, 3, ".00") == 0) v.erase(v.size() - 3);
    text += (i ? "/" : "") + v;
  }
  return text;
}

bool AutoTradeSetup::KeepStartedParams(const std::string& propertyFile, const std::vector<std::string>& names,
                                       const std::string& text) {
  if (propertyFile.empty() || text.empty()) return false;
  CPreviewKlineFileToJson file;
  PreviewKlineCfg preset;
  // Loads before changing, so that the preset's other fields keep what the file holds. SaveData()
  // takes no record: it writes the one handed to LoadFile(), so preset has to stay alive and be
  // edited in place.
  file.LoadFile(PreviewKlineKeyTable, propertyFile, &preset);
  preset.strParam = text;
  preset.strParamName.clear();
  for (std::size_t i = 0; i < names.size(); ++i) preset.strParamName += (i ? "/" : "") + names[i];
  if (file.SaveData()) return true;
  Log_Default("AutoTradeSetup", "策略参数保存失败 %s", propertyFile.c_str());
  return false;
}

// An empty path selects the default file. If that has no name either, the caller gets a
// default-made record.
AutoTradeParam UI_LoadAutoTradeGlobalConfig(const std::string& path) {
  AutoTradeParam record;
  const std::string file = path.empty() ? UI_GetAutoTradeGlobalConfigFile() : path;
  if (file.empty()) return record;
  CAutoTradeFileToJson json;
  json.LoadFile(AutoTradeKeyTable, file, &record);
  return record;
}

bool UI_SaveAutoTradeGlobalConfig(const AutoTradeParam& record, const std::string& path) {
  const std::string file = path.empty() ? UI_GetAutoTradeGlobalConfigFile() : path;
  if (file.empty()) return false;
  CAutoTradeFileToJson json;
  AutoTradeParam bound;
  // This load serves to tie bound to the file, not to fetch its values: the next line replaces
  // them with record before SaveData() writes.
  json.LoadFile(AutoTradeKeyTable, file, &bound);
  bound = record;
  const bool saved = json.SaveData();
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), "AutoTradeGlobalConfig");
  return saved;
}

// Cuts each non-zero time down to its seconds within the day, in place: 09:30:00 becomes 34200.
// Zero is passed over and stays 0. Start() and PlaybackRunSetup::Apply() call it after saving, so
// the file is written with the times as they were before.
void AutoTrade_TimesOfDay(AutoTradeParam& p) {
  for (std::int64_t* t : {&p.tradeTime1, &p.tradeTime2, &p.filterTime1, &p.filterTime2, &p.filterTime3,
                          &p.filterTime4, &p.filterTime5, &p.filterTime6, &p.sellTime})
    if (*t != 0) *t = Time_GetSecondsOfDay(*t);
}

AutoTradeParam AutoTradeSetup::LoadGlobalConfig() const { return UI_LoadAutoTradeGlobalConfig(m_configFile); }

bool AutoTradeSetup::SaveGlobalConfig(const AutoTradeParam& record) const {
  return UI_SaveAutoTradeGlobalConfig(record, m_configFile);
}

// Builds the record from the form, saves it as the remembered settings, then changes an existing
// model, hands the record back, or creates and starts a model. Early refusals use a comma
// expression that sets the message and returns out in one statement; callers tell success by done.
AutoTradeStart AutoTradeSetup::Start(const AutoTradeForm& form, const std::string& paramText, bool playback,
                                     const SetupWindowsForm* windows) {
  AutoTradeStart out;
  AutoTradeParam p;
  // The evaluation program always asks for both, playback or not.
  const bool required = !playback || m_build == SetupBuild::Evaluation;
  if (form.strategy.empty() && required) return out.message = "请选择策略！", out;
  p.strPolicyModel = form.strategy;
  if (form.code.empty() && required) return out.message = "请选择交易合约！", out;
  p.strCode = form.code;
  p.strCodeName = form.codeName;
  if (IsCycleUnit(form.unit)) {
    if (std::string refusal = CheckCycle(form.cycle, form.unit); !refusal.empty()) return out.message = refusal, out;
    p.nCycle = form.cycle;
    p.emCycleType = form.unit;
  }
  if (form.fixedLots) {
    p.emBuyType = 5;
    p.nBuyNum = form.lots;
    if (p.nBuyNum == 0) return out.message = "固定手数不能为0", out;
  } else {
    p.emBuyType = 6;
    p.nBuyNum = 0;
  }
  p.addJump = std::atoi(form.slippage.c_str());
  p.nMaxPosition = form.maxPosition;
  p.nSameDirectionPosition = form.sameDirectionPosition;
  p.nDevPriceRatio = 0;
  p.startTime = static_cast<std::int64_t>(std::time(nullptr));
  p.dataStartTime = m_build == SetupBuild::Replay ? 0 : form.preload;
  p.bUseTickData = false;
  if (windows && m_build != SetupBuild::Terminal) {
    // Works on a copy, since the caller's rows are const and their slippage has to give way to the
    // form's. The check runs before the fill, so refused rows reach neither p nor the saved file.
    SetupWindowsForm rows = *windows;
    rows.slippage = form.slippage;  // the one slippage box
    if (std::string refusal = SetupBuild_Check(m_build, rows); !refusal.empty()) return out.message = refusal, out;
    SetupBuild_Fill(m_build, rows, Time_GetDayStart(p.startTime), p);
  }
  // Saved before the next two lines change p: the file gets the times uncut and without paramText.
  // A failed write is logged and the start goes on.
  if (!SaveGlobalConfig(p)) Log_Default("AutoTradeSetup::Start", "AutoTradeGlobalConfig.json 写入失败");
  AutoTrade_TimesOfDay(p);
  p.strPolicyVar = paramText;
  out.param = p;
  const auto refuseWithoutHost = [&out] {
    out.message = kNoHostRefusal;
    out.appBox = true;
    return out;
  };
  // Tested before the build is looked at, so changing an existing model works the same whatever
  // the build, and creates nothing.
  if (m_modifyIndex >= 0) {
    if (!m_host) return refuseWithoutHost();
    m_host->ModifyAutoTradeParam(m_modifyIndex, p);
    out.modelIndex = m_modifyIndex;
    out.message = "固定手数已修改,请同步修改该策略的理论持仓手数";
    out.done = true;
    return out;
  }
  if (m_build != SetupBuild::Terminal) {
    // The replay and evaluation programs run the record themselves.
    out.done = true;
    return out;
  }
  // The record as the host gets it (hrType before it is set), the start last as a time.
  Log_Default("CAutoTradeDlg::OnBnClickedAtMbnStart",
              "strCode=%s|strCodeName=%s|strPolicyModel=%s|strModelNo=%s|nCycle=%d|hrType=%d|emCycleType=%d|"
              "emTradeMode=%d|emBuyType=%d|nBuyNum=%d|addJump=%d|dAddPrice=%.2f|nCancelOrder=%d|emRepeat=%d|"
              "nRepeatNum=%d|nMaxPosition=%d|startTime=%lld|nDevPriceRatio=%d|%s",
              p.strCode.c_str(), p.strCodeName.c_str(), p.strPolicyModel.c_str(), p.strModelNo.c_str(), p.nCycle,
              p.hrType, p.emCycleType, p.emTradeMode, p.emBuyType, p.nBuyNum, p.addJump, p.dAddPrice,
              p.nCancelOrder, p.emRepeat, p.nRepeatNum, p.nMaxPosition, static_cast<long long>(p.startTime),
              p.nDevPriceRatio, Time_TimeToString(p.startTime, 0).c_str());
  p.hrType = REAL_DATA;
  if (!m_host) return refuseWithoutHost();
  const int index = m_host->CreatModal(p);
  // Copied again because hrType was set after the first copy, and CreatModal() takes p by
  // non-const reference and may change it.
  out.param = p;
  out.modelIndex = index;
  switch (index) {
    case -1: out.message = "指标不存在,请确认!"; break;
    case -2: out.message = "策略指标的版本不一致,请重新编译指标!"; break;
    case -3: out.message = "策略已存在！"; break;
    default: break;
  }
  // -1, -2 and -3 have their own texts; another negative index gets the general one. Zero counts
  // as a valid index.
  if (index < 0) {
    if (out.message.empty()) out.message = "策略创建失败";
    out.appBox = true;
    return out;
  }
  // The model starts before its record is saved, so a failed save is logged and the start still
  // counts as done.
  m_host->StartModal(index);
  if (!m_host->SaveModalOption(p)) Log_Default("AutoTradeSetup::Start", "模型记录保存失败 %s", p.strPolicyModel.c_str());
  out.done = true;
  return out;
}

namespace {
// The start of a span of `length` from `start`, moved back just far enough to end inside [low, high], never before low.
int Fit(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }
}  // namespace

// Places the dialog so that it and its side panel fit in the room; the two overlap by 4 pixels. A
// dialog from 100 to 500 with a 300 panel spans 696, so in a room from 0 to 700 its left edge
// moves to 700 - 696 = 4. If the span is wider than the room, the left edge wins.
SetupPlacement::Point SetupPlacement::DialogWithPanel(const Rect& dialog, int panelWidth, int panelHeight,
                                                      const Rect& room) {
  const int width = dialog.right - dialog.left - 4 + panelWidth;
  const int height = std::max(dialog.bottom - dialog.top, panelHeight);
  return {Fit(dialog.left, width, room.left, room.right), Fit(dialog.top, height, room.top, room.bottom)};
}

// With the dialog's right edge at 500 and a picker 200 wide, the wanted left is 292 and the picker
// ends at 492; Fit() then shifts it if that falls outside the room.
SetupPlacement::Point SetupPlacement::Picker(const Rect& dialog, int pickerWidth, int pickerHeight, const Rect& room) {
  // The panel starts 4 pixels inside the set-up's right edge: the picker ends 8 inside it.
  return {Fit(dialog.right - 8 - pickerWidth, pickerWidth, room.left, room.right),
          Fit(dialog.top, pickerHeight, room.top, room.bottom)};
}
