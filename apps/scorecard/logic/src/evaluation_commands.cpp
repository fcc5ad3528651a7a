/*
 * Decides what the commands for saved configurations, evaluation records and grouping do, and
 * returns the decision or report for the caller to show. Storage and strategy creation come in as
 * callbacks, so nothing here opens a box or a database itself. The configuration commands share
 * one row rule, in Chosen; loading and saving go on past an entry that fails and name it in the
 * result.
 */
#include "scorecard/logic/evaluation_commands.h"

#include "scorecard/backtestargs.h"

// Returns the text of the problem, or an empty string once the name is stored. The name is checked
// before the store sees it; -1 from the store, or no store, gives the name-taken text.
std::string EvalConfig_SaveName(const std::string& name, const std::function<int(const std::string&)>& store) {
  if (std::string problem = EvaluationConfigNameProblem(name); !problem.empty()) return problem;
  if (!store || store(name) == -1) return kConfigNameTaken;
  return {};
}

ConfigListColumns EvalConfig_ListColumns(int clientLeft, int clientRight) {
  ConfigListColumns columns;
  // Two equal columns share what is left after 75 px: a client 475 wide gives 200 each.
  columns.name = columns.time = (clientRight - clientLeft - 75) / 2;
  return columns;
}

std::vector<std::vector<std::string>> EvalConfig_ListRows(const std::vector<ConfigEntry>& names) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    rows.push_back({std::to_string(i + 1), names[i].name, names[i].time});
  return rows;
}

namespace {

// The entry of grid row `row` (1 = first entry), or null for the header, no
// row or one past the list.
const ConfigEntry* Chosen(const std::vector<ConfigEntry>& names, int row) {
  // Grid rows count from 1 because row 0 is the header. The pointer leads into `names` and holds
  // only while that list is unchanged.
  if (row < 1 || row > static_cast<int>(names.size())) return nullptr;
  return &names[static_cast<std::size_t>(row - 1)];
}

}  // namespace

ConfigDecision EvalConfig_OnDelete(const std::vector<ConfigEntry>& names, int focusRow) {
  if (names.empty()) return {};
  const ConfigEntry* entry = Chosen(names, focusRow);
  if (entry == nullptr) return {ConfigAction::Box, kConfigChooseRow};
  return {ConfigAction::Delete, {}, entry->optionId};
}

ConfigDecision EvalConfig_OnDeleteAll(const std::vector<ConfigEntry>& names) {
  if (names.empty()) return {};
  return {ConfigAction::DeleteAll, kConfigAskDeleteAll, 0};
}

ConfigDecision EvalConfig_OnOk(const std::vector<ConfigEntry>& names, int focusRow) {
  // An empty list just closes. With entries but no chosen row the user gets a box instead, so OK
  // doesn't close without a choice.
  if (names.empty()) return {ConfigAction::Close};
  const ConfigEntry* entry = Chosen(names, focusRow);
  if (entry == nullptr) return {ConfigAction::Box, kConfigChooseOrDoubleClick};
  return {ConfigAction::Load, {}, entry->optionId};
}

ConfigDecision EvalConfig_OnDoubleClick(const std::vector<ConfigEntry>& names, int row) {
  const ConfigEntry* entry = Chosen(names, row);
  // Unlike OK, a double click on the header or below the list stays without a message.
  if (entry == nullptr) return {};
  return {ConfigAction::Load, {}, entry->optionId};
}

ConfigLoadReport EvalConfig_Load(int optionId, const ConfigLoadServices& services) {
  ConfigLoadReport report;
  if (optionId == -1 || !services.read) return report;
  // A copy of each entry, since its parameters are replaced by those of the settings file before
  // the strategy is created.
  for (AutoTradeParam param : services.read(optionId)) {
    const std::string path = services.settingsFile ? services.settingsFile(param.strPolicyModel) : std::string();
    PreviewKlineCfg settings;
    CPreviewKlineFileToJson file;
    // A missing file is written with the table's defaults.
    if (!path.empty() && file.LoadFile(PreviewKlineKeyTable, path, &settings))
      param.strPolicyVar = settings.strParam;
    else
      param.strPolicyVar.clear();
    // A negative index means the strategy could not be created. It is noted by name and the loop
    // goes on, so one failure doesn't keep back the rest.
    const int index = services.createModal ? services.createModal(param) : -1;
    if (index < 0)
      report.notLoaded.push_back(param.strPolicyModel);
    else
      ++report.loaded;
  }
  return report;
}

std::string EvalConfig_LoadNote(const ConfigLoadReport& report) {
  if (report.notLoaded.empty()) return {};
  std::string names;
  // The separator goes in front of every name but the first: "A、B".
  for (const std::string& n : report.notLoaded) names += (names.empty() ? "" : "、") + n;
  return "以下策略未能加载（未编译或已不存在）：" + names;
}

RecordSaveOutcome EvalRecords_Save(std::size_t listed, bool evaluated, const std::vector<StrategyResult>& results,
                                   const std::vector<std::string>& names, const RecordStoreServices& store) {
  RecordSaveOutcome outcome;
  if (listed == 0) {
    outcome.refusal = kRecordsNoStrategy;
    return outcome;
  }
  if (!evaluated) {
    outcome.refusal = kRecordsNotEvaluated;
    return outcome;
  }
  // An evaluation without a single result is neither a refusal nor a success; `nothing` reports
  // it, and no store call is made.
  bool any = false;
  for (const StrategyResult& r : results) any = any || r.hasResult;
  if (!any) {
    outcome.nothing = true;
    return outcome;
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    const StrategyResult& r = results[i];
    if (!r.hasResult) continue;
    // The record goes first because its id ties the trades and the curve to it. With -1 there is
    // no id, so neither is written and the strategy is listed as skipped.
    const int id = store.addRecord ? store.addRecord(r.record) : -1;
    if (id == -1) {
      // `names` runs parallel to `results`; where it is shorter, the record's own formula name
      // stands in.
      outcome.skipped.push_back(i < names.size() ? names[i] : r.record.strFormulaName);
      continue;
    }
    ++outcome.stored;
    if (store.addTrades) store.addTrades(id, r);
    if (store.addCurve) store.addCurve(id, r);
  }
  if (outcome.skipped.empty()) {
    outcome.box = kRecordsSaved;
  } else if (outcome.stored == 0) {
    outcome.box = kRecordsExist;
  } else {
    // Reached only when some were stored and some skipped. With 3 stored and 1 skipped the text
    // starts "已保存3条评测记录，1条", then comes the already-exists text and the skipped name.
    std::string skipped;
    for (const std::string& n : outcome.skipped) skipped += (skipped.empty() ? "" : "、") + n;
    outcome.box = "已保存" + std::to_string(outcome.stored) + "条评测记录，" + std::to_string(outcome.skipped.size()) +
                  "条" + kRecordsExist + "：" + skipped;
  }
  return outcome;
}

std::string EvalGroup_Refusal(int rows, bool evaluated) {
  // The row count is tested first, so a list too short to group gets that answer whether or not it
  // was evaluated.
  if (rows < 2) return kGroupTooFew;
  if (!evaluated) return kGroupNotEvaluated;
  return {};
}
