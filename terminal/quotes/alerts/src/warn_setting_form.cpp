/*
 * Holds the state of the form for one contract's alert, checks the entries and stores them in the
 * engine. The kSpecs table ties a condition's index to its label, its number kind and its text
 * field in WarnCodeSetting, so loading, checking and storing all walk the same indexes. In modify
 * mode the constructor fills the form from the stored alert; Store checks everything before it
 * touches the engine.
 */
#include "alerts/warn_setting_form.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "marketdata/contracts.h"

namespace {

struct ConditionSpec {
  const char* label;
  bool whole;
  // A pointer to member lets one loop read or write a different text field for each row.
  std::string WarnCodeSetting::*field;
};

// The row order is the condition index used by Label, IsWhole, Check and m_conditions.
constexpr std::array<ConditionSpec, WarnSettingForm::kConditionCount> kSpecs{{
    {"价格上限1", false, &WarnCodeSetting::strUpPrice1},
    {"价格下限1", false, &WarnCodeSetting::strLowPrice1},
    {"价格上限2", false, &WarnCodeSetting::strUpPrice2},
    {"价格下限2", false, &WarnCodeSetting::strLowPrice2},
    {"涨幅阈值", false, &WarnCodeSetting::strRiseRate},
    {"跌幅阈值", false, &WarnCodeSetting::strFallRate},
    {"现手", true, &WarnCodeSetting::strCurHand},
    {"成交量", true, &WarnCodeSetting::strVolume},
    {"持仓量上限", true, &WarnCodeSetting::strHoldUp},
    {"持仓量下限", true, &WarnCodeSetting::strHoldLow},
    {"速涨阈值", false, &WarnCodeSetting::strFastRise},
    {"速跌阈值", false, &WarnCodeSetting::strFastFall},
}};

// The number a whole text spells (blanks around it allowed); false when the
// text is empty or not a number.
bool ParseNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  value = std::strtod(begin, &end);
  // strtod also accepts "inf" and "nan"; isfinite turns them away. value is written even when the
  // result is false.
  if (end == begin || errno == ERANGE || !std::isfinite(value)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

}  // namespace

WarnSettingForm::WarnSettingForm(bool modify, const std::string& code, AlertEngine& engine,
                                 std::function<std::string(const std::string&)> nameOf)
    : m_engine(engine), m_nameOf(std::move(nameOf)), m_bModify(modify) {
  if (!m_nameOf) m_nameOf = [](const std::string& c) { return CFuturesInstrumentInfo::GetCodeNameCh(c); };
  if (!modify) return;
  // The contract is set before the lookup, so name and code are shown even if the alert has been
  // deleted meanwhile.
  SetContract(code);
  WarnCodeMap map;
  m_engine.CopyWarnCodes(map);
  auto found = map.find(code);
  if (found == map.end()) return;
  const WarnCodeSetting& stored = found->second;
  for (int i = 0; i < kConditionCount; ++i) {
    const std::string& text = stored.*kSpecs[i].field;
    // No separate flag is stored for a condition: a non-empty text is what marks it as checked.
    m_conditions[i] = {!text.empty(), text};
  }
  m_bLimitUp = stored.bLimitUp;
  m_bLimitDown = stored.bLimitDown;
  m_nMode = stored.nMode == 1 ? 1 : 0;
}

const char* WarnSettingForm::Label(int i) { return kSpecs[i].label; }
bool WarnSettingForm::IsWhole(int i) { return kSpecs[i].whole; }

void WarnSettingForm::SetContract(const std::string& code) { SetContract(m_nameOf(code), code); }

void WarnSettingForm::SetContract(const std::string& name, const std::string& code) {
  m_strName = name;
  m_strCode = code;
}

std::string WarnSettingForm::Check(int i) const {
  const Condition& condition = m_conditions[i];
  // An unchecked condition passes whatever its text holds, and Store leaves that text out.
  if (!condition.bChecked) return {};
  double value = 0;
  // A text that is not a number would be read as 0 by the engine: a price
  // limit of 0 fires on every quote, so it is refused like an empty box.
  if (!ParseNumber(condition.strText, value)) return EmptyMessage(i);
  // Whole numbers are judged without their fraction: -0.5 truncates to zero and passes, -1 is
  // refused. Other values get a small tolerance, so -0.000000001 still passes as zero.
  const bool negative = kSpecs[i].whole ? std::trunc(value) < 0 : value < -1e-8;
  return negative ? NegativeMessage(i) : std::string();
}

std::string WarnSettingForm::FullMessage() {
  return "预警合约最多" + std::to_string(kMaxWarnCodes) + "个，请先删除不用的预警！";
}

WarnSettingForm::StoreResult WarnSettingForm::Store(std::string& message,
                                                    const std::function<bool(const std::string&)>& ask,
                                                    TimeValue now) {
  message.clear();
  // The setting is built from scratch, so a condition unchecked in modify mode disappears from the
  // stored alert.
  WarnCodeSetting setting;
  bool any = m_bLimitUp || m_bLimitDown;
  for (int i = 0; i < kConditionCount; ++i) {
    message = Check(i);
    // The first failing condition ends the call with its message; nothing has been stored by then.
    if (!message.empty()) return StoreResult::kRefused;
    if (m_conditions[i].bChecked) {
      setting.*kSpecs[i].field = m_conditions[i].strText;
      any = true;
    }
  }
  if (!any) {
    message = kNothingSet;
    return StoreResult::kRefused;
  }
  if (!m_bModify) {
    WarnCodeMap map;
    m_engine.CopyWarnCodes(map);
    // Without an ask callback an existing alert is kept, the same as a no, and message stays
    // empty.
    if (map.count(m_strCode) && !(ask && ask(kReplaceQuestion))) return StoreResult::kKept;
  }
  setting.strCode = m_strCode;
  setting.bLimitUp = m_bLimitUp;
  setting.bLimitDown = m_bLimitDown;
  setting.nMode = m_nMode;
  setting.strRemark = m_strName;
  setting.strSetTime = Time_TimeToString(now, 0);
  if (!m_engine.AddWarnCode(m_strCode, setting)) {
    message = FullMessage();
    return StoreResult::kRefused;
  }
  // WarnManageModel refills its rows on this code.
  if (m_bModify && m_ownerNotice) m_ownerNotice(kWarnChanged);
  return StoreResult::kStored;
}
