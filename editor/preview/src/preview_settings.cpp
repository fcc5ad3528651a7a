/*
 * Moves the preview's settings between JSON files, an in-memory request and the dialog's fields.
 * Load reads the user's file into m_request and a few members, and Show turns those into field
 * values. The two save methods go the other way: each reads its target file into a new record,
 * lays the fields over it through FromFields and writes the same file back, so a value that
 * nothing overlays stays as the file had it. The contract comes from m_request rather than from
 * the fields, so Load or SetContract has to run before a save.
 */
#include "preview/preview_settings.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/timeutil.h"

namespace {

// The twelve time texts of a record, in key order.
std::array<std::string*, 12> TimeFields(PreviewKlineCfg& c) {
  // The pointers lead into the caller's record, which has to outlive the array. Load copies out
  // through them and SaveUser copies back in, with m_times matched by position alone, so one
  // shared order keeps each text under its own key.
  return {&c.strTestDate1,   &c.strTestDate2,   &c.strTradeTime1,  &c.strTradeTime2,
          &c.strFilterTime1, &c.strFilterTime2, &c.strFilterTime3, &c.strFilterTime4,
          &c.strFilterTime5, &c.strFilterTime6, &c.strSellTime1,   &c.strSellTime2};
}

// The whole number a field holds (0 for none), as the dialog's integer fields read.
long long FieldInt(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Nothing is escaped. The pairs (a, 5) and (b, 20) give "a/b" with names and "5/20" without, and
// an empty list gives an empty text.
std::string Join(const std::vector<std::pair<std::string, std::string>>& params, bool names) {
  std::string out;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out += "/";
    out += names ? params[i].first : params[i].second;
  }
  return out;
}

}  // namespace

PreviewSettings::PreviewSettings(std::string userFile, std::string strategyFile, std::string strategyName,
                                 bool foreignFutures, CodeName codeName)
    : m_userFile(std::move(userFile)),
      m_strategyFile(std::move(strategyFile)),
      m_strategyName(std::move(strategyName)),
      m_foreignFutures(foreignFutures),
      m_codeName(std::move(codeName)) {}

void PreviewSettings::Load() {
  PreviewKlineCfg cfg;
  if (!m_userFile.empty() && File_IsExist(m_userFile)) {
    CPreviewKlineFileToJson file;
    file.LoadFile(PreviewKlineKeyTable, m_userFile, &cfg);
  }
  // A record without a contract is dropped whole: its cycle, capital, dates and locks go back to
  // the defaults along with the code.
  if (cfg.strCode.empty()) {
    cfg = PreviewKlineCfg{};
    cfg.strCode = m_foreignFutures ? "HSIZL" : "ruZL";
  }
  m_request.strCode = cfg.strCode;
  m_request.strCodeName = m_codeName ? m_codeName(cfg.strCode) : std::string();
  m_request.hrType = 1;
  m_request.strPolicyModel = m_strategyName;
  m_request.nCycle = cfg.nCycle;
  m_request.emCycleType = cfg.emCycleType;
  m_request.tradeDate1 = cfg.ttStartTime;
  m_request.tradeDate2 = cfg.ttEndTime;
  // The fraction is cut off, not rounded: 5000.75 becomes 5000.
  m_nInitMoney = static_cast<int>(cfg.dInitMoney);
  const auto times = TimeFields(cfg);
  for (std::size_t i = 0; i < times.size(); ++i) m_times[i] = *times[i];
  m_nLockCode = cfg.nLockCode;
  m_nLockCycle = cfg.nLockCycle;
}

PreviewFields PreviewSettings::Show(std::int64_t now) const {
  PreviewFields f;
  f.code = m_request.strCode;
  f.cycle = std::to_string(m_request.nCycle);
  f.capital = std::to_string(m_nInitMoney);
  f.unitIndex = UnitIndexOf(m_request.emCycleType);
  const std::int64_t start = m_request.tradeDate1, end = m_request.tradeDate2;
  // The range counts as showable when it has a start, is not reversed and does not end after now;
  // a start equal to the end passes. The two dates are filled in either way, so the flag has to be
  // read before them.
  f.showDates = start > 0 && end >= start && end <= now;
  f.startDate = start;
  f.endDate = end;
  f.lockCode = m_nLockCode != 0;
  f.lockCycle = m_nLockCycle != 0;
  return f;
}

void PreviewSettings::FromFields(const PreviewFields& f, PreviewKlineCfg& cfg) const {
  // Empty, non-numeric, zero or negative capital leaves the amount already in the record. Digits
  // before other text still count, so "12x" reads as 12.
  if (const long long capital = FieldInt(f.capital); capital > 0) cfg.dInitMoney = static_cast<double>(capital);
  cfg.strCode = m_request.strCode;
  cfg.strCodeName = m_request.strCodeName;
  cfg.nCycle = static_cast<int>(FieldInt(f.cycle));
  cfg.emCycleType = SecondsOfIndex(f.unitIndex, cfg.emCycleType);
  cfg.nLockCode = f.lockCode ? 1 : 0;
  cfg.nLockCycle = f.lockCycle ? 1 : 0;
}

bool PreviewSettings::SaveUser(const PreviewFields& f) {
  if (m_userFile.empty()) return false;
  PreviewKlineCfg cfg;
  CPreviewKlineFileToJson file;
  file.LoadFile(PreviewKlineKeyTable, m_userFile, &cfg);
  FromFields(f, cfg);
  // The dates are stored without a check here; Show judges the range when it is next displayed.
  cfg.ttStartTime = f.startDate;
  cfg.ttEndTime = f.endDate;
  const auto times = TimeFields(cfg);
  // The time texts have no dialog field, so the ones kept by Load replace those just read from the
  // file.
  for (std::size_t i = 0; i < times.size(); ++i) *times[i] = m_times[i];
  return file.SaveData();
}

bool PreviewSettings::SaveIntoStrategy(const PreviewFields& f,
                                       const std::vector<std::pair<std::string, std::string>>& params,
                                       std::int64_t now) {
  if (m_strategyFile.empty()) return false;
  PreviewKlineCfg cfg;
  CPreviewKlineFileToJson file;
  file.LoadFile(PreviewKlineKeyTable, m_strategyFile, &cfg);
  FromFields(f, cfg);
  // A reversed range, or one ending after now, leaves the strategy's stored dates alone while the
  // rest is still saved.
  if (f.endDate >= f.startDate && f.endDate <= now) {
    cfg.ttStartTime = f.startDate;
    cfg.ttEndTime = f.endDate;
  }
  cfg.strParam = Join(params, false);
  cfg.strParamName = Join(params, true);
  return file.SaveData();
}

bool PreviewSettings::DeleteStrategyConfig() {
  if (m_strategyFile.empty() || !File_IsExist(m_strategyFile)) return false;
  std::error_code ec;
  // With the error code passed in, a failed removal comes back as false instead of an exception.
  return std::filesystem::remove(File_GetFullPath(m_strategyFile), ec);
}

void PreviewSettings::SetContract(const std::string& code, const std::string& name) {
  m_request.strCode = code;
  m_request.strCodeName = name;
}

// The inverse of SecondsOfIndex for its four units: 3600 gives 2, and 2 gives 3600 again. Any
// other length falls to index 0, the one-second unit.
int PreviewSettings::UnitIndexOf(int seconds) {
  switch (seconds) {
    case 60: return 1;
    case 3600: return 2;
    case 86400: return 3;
    default: return 0;
  }
}

int PreviewSettings::SecondsOfIndex(int index, int keep) {
  static constexpr int kSeconds[] = {1, 60, 3600, 86400};
  return index >= 0 && index < 4 ? kSeconds[index] : keep;
}

// The leading blank is part of the match; a text without it gets the last line's values.
CycleSpin PreviewSettings::SpinFor(const std::string& unitText) {
  if (unitText == " 秒") return {5, 1, 1000, 5};
  if (unitText == " 分钟") return {1, 1, 120, 1};
  if (unitText == " 小时") return {1, 1, 3, 1};
  return {1, 1, 1, 1};
}

// The times are compared as formatted texts, so two that format alike count as equal and pass.
// m_lastAccepted moves only on success, which leaves the previous good date there after a refusal.
bool PreviewEndDate::Check(std::int64_t picked, std::int64_t now) {
  if (Time_TimeToString(picked, 1) > Time_TimeToString(now, 1)) return false;
  m_lastAccepted = picked;
  return true;
}
