// The note list's running strategies: see running_strategies.h.
#include "notelist/running_strategies.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "settings/setfiletojson.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "trading/trade_window.h"

namespace {

constexpr int kPolicySortFileIndex = 24;  // "PolicySort.json"

// Forwards the port's calls to the Modal_, Trade_ and Pm_ functions and holds no state, so an
// index must be current at the moment of the call.
class LiveStrategyHost : public StrategyHostPort {
 public:
  void GetAllData(std::vector<AutoTradeParam>& out) override {
    out.clear();
    Modal_GetAllData(out);
  }
  void DelModal(int index) override { Modal_DelModal(index); }
  int ReCreatModal(int index, const std::string& policyVar) override { return Modal_ReCreatModal(index, policyVar); }
  void ChangeModal(int index, int mode, bool refresh) override { Modal_ChangeModal(index, mode, refresh); }
  void ResetModalVar(int index) override { Modal_ResetModalVar(index); }
  std::string ModalPolicyName(int index) override { return Trade_GetModalPolicyName(index); }
  std::vector<std::pair<std::string, double>> FormulaParams(const std::string& policyName) override {
    std::vector<Parameter> params;
    std::vector<std::string> lines;
    // The formula's text lines come back beside the parameters and are dropped here.
    Pm_GetFormulaInfoByName(policyName, params, lines);
    std::vector<std::pair<std::string, double>> out;
    for (const Parameter& p : params) out.emplace_back(p.name, p.par);
    return out;
  }
};

// Puts "/" between values and none at the ends: {"5", "20"} gives "5/20", and an empty list gives
// an empty text.
std::string Join(const std::vector<std::string>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "/" : "") + values[i];
  return text;
}

// A column past the row's end gives 0, and so does text that does not start with a number, so
// callers need not check short or blank rows.
int RowInt(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? std::atoi(row[column].c_str()) : 0;
}
double RowDouble(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? std::atof(row[column].c_str()) : 0.0;
}

// The host of running strategies given none: no models, nothing to change.
class NoStrategyHost : public StrategyHostPort {
 public:
  void GetAllData(std::vector<AutoTradeParam>& out) override { out.clear(); }
  void DelModal(int) override {}
  int ReCreatModal(int, const std::string&) override { return -1; }
  void ChangeModal(int, int, bool) override {}
  void ResetModalVar(int) override {}
  std::string ModalPolicyName(int) override { return "策略自动开仓"; }
  std::vector<std::pair<std::string, double>> FormulaParams(const std::string&) override { return {}; }
};

}  // namespace

std::shared_ptr<StrategyHostPort> StrategyHostPort::Live() { return std::make_shared<LiveStrategyHost>(); }

RunningStrategyServices RunningStrategyServices::Live(std::shared_ptr<StrategyWindowFactory> windows,
                                                      NotePrompt prompt) {
  RunningStrategyServices s;
  s.host = StrategyHostPort::Live();
  s.windows = std::move(windows);
  s.prompt = std::move(prompt);
  s.propertyFile = [](const std::string& name) { return File_GetIndicatorJsonPath(name); };
  // The user id is read at each call, not when the services are built.
  s.configModified = [](const std::string& name) { File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), name); };
  const std::string file = UI_GetUserSettingFile(kPolicySortFileIndex);
  // An empty file name stays an empty path, which SavePolicySort and DeleteAllStrategies take as
  // no file to write or remove.
  s.policySortPath = file.empty() ? std::string() : File_GetFullPath(file);
  return s;
}

RunningStrategies::RunningStrategies(RunningStrategyServices services) : m_services(std::move(services)) {
  if (!m_services.windows) m_services.windows = std::make_shared<NoStrategyWindows>();
  if (!m_services.host) m_services.host = std::make_shared<NoStrategyHost>();
}

RunningStrategies::~RunningStrategies() { DestroyOpenDialogs(); }

// The type is the unit's length in seconds: (5, 60) gives "5 分钟" and (2, 3600) gives "2 小时". A
// type other than 1, 60 or 3600 counts as days.
std::string RunningStrategies::PeriodText(int nCycle, int emCycleType) {
  const char* unit = emCycleType == 1 ? " 秒" : emCycleType == 60 ? " 分钟" : emCycleType == 3600 ? " 小时" : " 日";
  return std::to_string(nCycle) + unit;
}

// The identity of a running strategy in both maps, for example "MA_rb2410_5 分钟". KeyOfRow builds
// the same text from columns 1, 2 and 5 of a list row, so a change to the format or to PeriodText
// must reach both.
std::string RunningStrategies::KeyOf(const AutoTradeParam& p) {
  return p.strPolicyModel + "_" + p.strCode + "_" + PeriodText(p.nCycle, p.emCycleType);
}

std::optional<std::string> RunningStrategies::KeyOfRow(const std::vector<std::string>& row) {
  if (row.size() < kRowTexts) return std::nullopt;
  return row[1] + "_" + row[2] + "_" + row[5];
}

void RunningStrategies::Show(const std::string& text, NoteNotice::Kind kind) const {
  if (m_services.prompt) m_services.prompt(NoteNotice{text, kind});
}

// A new key takes the next index and gets a record in the saved order. A key already known keeps
// its index and record, and only its parameters are replaced.
void RunningStrategies::AddRunningStrategy(const AutoTradeParam& p) {
  const std::string key = KeyOf(p);
  if (m_mapModalIndex.emplace(key, m_nModalSeq).second) {
    ++m_nModalSeq;
    m_vecRunRecords.push_back({p.strPolicyModel, p.strCode, p.strCodeName, PeriodText(p.nCycle, p.emCycleType)});
    SavePolicySort();
  }
  m_mapModalParam[key] = p;
}

// Returns true only when a strategy was added. No result from the window ends quietly, while codes
// -1 to -3 each show their own message.
bool RunningStrategies::SmartLoad() {
  const std::optional<AutoTradeResult> result = m_services.windows->RunAutoTrade();
  if (!result) return false;
  switch (result->modelIndex) {
    case -1: Show("指标不存在,请确认!", NoteNotice::kAppBox); return false;
    case -2: Show("策略指标的版本不一致,请重新编译指标!", NoteNotice::kAppBox); return false;
    case -3: Show("策略已存在！", NoteNotice::kAppBox); return false;
    default: break;
  }
  if (result->modelIndex < 0) return false;
  AddRunningStrategy(result->param);
  return true;
}

// Finds where the host holds the model now and stores that place in m_mapModalIndex. The stored
// number alone can be out of date, so callers ask here before each host call. Gives -1 for an
// unknown key or a model the host no longer has.
int RunningStrategies::ModelIndex(const std::string& key) {
  const auto it = m_mapModalIndex.find(key);
  if (it == m_mapModalIndex.end()) return -1;
  std::vector<AutoTradeParam> models;
  m_services.host->GetAllData(models);
  for (std::size_t i = 0; i < models.size(); ++i)
    if (KeyOf(models[i]) == key) return it->second = static_cast<int>(i);
  return -1;
}

// Returns false only when the row is too short or its key is unknown. A strategy the host has
// already lost is still removed from the maps, the records and the saved order.
bool RunningStrategies::DeleteRunningStrategy(int /*row*/, const std::vector<std::string>& texts) {
  const std::optional<std::string> key = KeyOfRow(texts);
  if (!key || !m_mapModalIndex.count(*key)) return false;
  const int n = ModelIndex(*key);
  m_mapModalIndex.erase(*key);
  if (n >= 0) {
    // Indexes above the deleted one close the gap: with 0, 1 and 2 running, deleting 1 turns 2
    // into 1.
    for (auto& [other, index] : m_mapModalIndex)
      if (index > n) --index;
    // The panel first, while the host still knows the model's name.
    CloseRunPanel(n);
    m_services.host->DelModal(n);
  }
  --m_nModalSeq;
  m_mapModalParam.erase(*key);
  // A record holds no key of its own, so the key is put together from its parts in the format of
  // KeyOf.
  std::erase_if(m_vecRunRecords, [&](const RunRecord& r) {
    return r.strPolicyName + "_" + r.strEngCode + "_" + r.strCycle == *key;
  });
  SavePolicySort();
  return true;
}

void RunningStrategies::DeleteAllStrategies() {
  const std::size_t count = m_mapModalParam.size();
  for (std::size_t i = 0; i < count; ++i) {
    CloseRunPanel(0);
    m_services.host->DelModal(0);  // the host renumbers: the first model goes each time
  }
  // Takes the panels that the loop did not find under the name of the first model.
  DestroyOpenDialogs();
  m_nModalSeq = 0;
  m_mapModalParam.clear();
  m_mapModalIndex.clear();
  m_vecRunRecords.clear();
  if (!m_services.policySortPath.empty()) {
    // The error code overload keeps a file that is already absent from raising an exception.
    std::error_code ec;
    std::filesystem::remove(m_services.policySortPath, ec);
  }
}

// One panel is kept per policy name. An open one is shown again, otherwise a new one is made from
// the parameters stored under the row's key.
void RunningStrategies::ShowRunPanel(int row, const std::vector<std::string>& texts) {
  const std::optional<std::string> key = KeyOfRow(texts);
  if (!key) return;
  const std::string caption = texts[1] + "  " + texts[2] + "  " + texts[5] + "  " + texts[17];
  int m = ModelIndex(*key);
  // Falls back to the row's place in the list, where row 0 is the header: row 3 means model 2.
  if (m < 0) m = row - 1;
  const std::string name = m_services.host->ModalPolicyName(m);
  if (const auto open = m_mapRunPanels.find(name); open != m_mapRunPanels.end()) {
    open->second->ShowAgain();
    return;
  }
  const auto param = m_mapModalParam.find(*key);
  if (param == m_mapModalParam.end() || m < 0 || m >= static_cast<int>(m_mapModalParam.size())) return;
  // A null panel is not stored, so the next request tries to create it again.
  if (std::unique_ptr<StrategyRunPanel> panel = m_services.windows->CreateRunPanel(m, param->second, name, caption))
    m_mapRunPanels[name] = std::move(panel);
}

// Finds the panel through the host's name for the index, so it must run before the model is
// deleted or re-created.
void RunningStrategies::CloseRunPanel(int modelIndex) {
  m_mapRunPanels.erase(m_services.host->ModalPolicyName(modelIndex));
}

void RunningStrategies::DestroyOpenDialogs() {
  while (!m_mapRunPanels.empty()) m_mapRunPanels.erase(m_mapRunPanels.begin());
}

// Remembers the row's policy, key and positions for the later commands, which work on this
// selection and not on the list. An unknown row returns false and leaves the earlier selection in
// place.
bool RunningStrategies::SelectRow(const std::vector<std::string>& texts) {
  const std::optional<std::string> key = KeyOfRow(texts);
  if (!key || m_mapModalIndex.count(*key) == 0) return false;
  m_strSelPolicy = texts[1];
  m_strSelKey = *key;
  // Columns 8-15: 理论多头, 理多均价, 理论空头, 理空均价, 实际多头, 实多均价, 实际空头, 实空均价.
  auto pair = [&](std::size_t column, int& hands, double& average) {
    // The average sits one column after its hands and counts only when there are hands: "3" and
    // "3520.5" give 3 and 3520.5, while "0" gives 0 and 0.0.
    hands = RowInt(texts, column);
    average = hands != 0 ? RowDouble(texts, column + 1) : 0.0;
  };
  pair(8, m_selPositions.theoryLong, m_selPositions.theoryLongAvg);
  pair(10, m_selPositions.theoryShort, m_selPositions.theoryShortAvg);
  pair(12, m_selPositions.actualLong, m_selPositions.actualLongAvg);
  pair(14, m_selPositions.actualShort, m_selPositions.actualShortAvg);
  return true;
}

bool RunningStrategies::ResetSelected() {
  const int index = ModelIndex(m_strSelKey);
  if (index < 0) return false;
  // Without a prompt nobody can confirm, so nothing is reset.
  if (!m_services.prompt || !m_services.prompt({"确认复位持仓参数！", NoteNotice::kQuestion})) return false;
  Log_Default("CWndNoteList::OnRightMenu", "确认复位持仓参数！");
  m_services.host->ResetModalVar(index);
  return true;
}

void RunningStrategies::OnChangePositionData() {
  const int index = ModelIndex(m_strSelKey);
  if (index >= 0) m_services.windows->ChangePositionData(index, m_selPositions);
}

void RunningStrategies::OnModifyPolicyParam() {
  if (m_strSelKey.empty()) return;
  if (!m_services.prompt ||
      !m_services.prompt(NoteNotice{"注意:修改策略参数,策略需要重新启动,确定要修改吗?", NoteNotice::kQuestion}))
    return;
  RestartWithParameters(true);
}

void RunningStrategies::OnRestartPolicy() {
  if (m_strSelKey.empty()) return;
  RestartWithParameters(false);
}

// Both restart commands end here: parameters are read, edited on request, written back, and the
// model is re-created with them.
void RunningStrategies::RestartWithParameters(bool edit) {
  const std::string path = m_services.propertyFile ? m_services.propertyFile(m_strSelPolicy) : std::string();
  CPreviewKlineFileToJson file;
  PreviewKlineCfg cfg;
  if (!path.empty()) file.LoadFile(PreviewKlineKeyTable, path, &cfg);

  std::vector<std::pair<std::string, std::string>> params = PreviewKline_NamedParams(cfg);
  // The host's formula values serve when the property file is absent or yields no named
  // parameters.
  if (params.empty()) {
    for (const auto& [name, value] : m_services.host->FormulaParams(m_strSelPolicy))
      params.emplace_back(name, Str_DoubleToString(2, value));
  }

  std::vector<std::string> values;
  if (edit) {
    std::optional<std::vector<std::string>> edited = m_services.windows->ModifyPolicyParam(params, m_strSelPolicy);
    // A cancelled edit leaves both the file and the running model untouched.
    if (!edited) return;
    values = std::move(*edited);
  } else {
    for (const auto& param : params) values.push_back(param.second);
  }
  const std::string text = Join(values);
  if (!path.empty()) {
    cfg.strParam = text;
    if (!file.SaveData()) Log_Default("RunningStrategies", "策略参数保存失败 %s", m_strSelPolicy.c_str());
    if (m_services.configModified) m_services.configModified(m_strSelPolicy);
  }

  // Looked up only after the dialog, since models may have changed place meanwhile. The parameters
  // are already saved by now, even if the model is gone.
  const int index = ModelIndex(m_strSelKey);
  if (index < 0) return;
  CloseRunPanel(index);
  const int result = m_services.host->ReCreatModal(index, text);
  if (result == -1) Show(m_strSelPolicy + "指标不存在,请确认!", NoteNotice::kAppBox);
  else if (result == -2) Show(m_strSelPolicy + "策略指标的版本不一致,请重新编译指标!", NoteNotice::kAppBox);
  ModelIndex(m_strSelKey);  // the re-created model's new place
}

// Mode 1 is passed on as 1 and every other mode as 7. False means the host has no such model.
bool RunningStrategies::SetValid(const std::string& key, int mode) {
  const int index = ModelIndex(key);
  if (index < 0) return false;
  m_services.host->ChangeModal(index, mode == 1 ? 1 : 7, true);
  return true;
}

// False means no strategy is recorded. Strategies the host does not know are skipped, and the rest
// are reset in ascending index order.
bool RunningStrategies::ResetAll() {
  if (m_mapModalParam.empty()) return false;
  std::vector<int> indexes;
  for (const auto& [key, param] : m_mapModalParam)
    if (const int index = ModelIndex(key); index >= 0) indexes.push_back(index);
  std::sort(indexes.begin(), indexes.end());
  for (int index : indexes) m_services.host->ResetModalVar(index);
  return true;
}

void RunningStrategies::SavePolicySort() const {
  if (m_services.policySortPath.empty()) return;
  Json::Value root;  // null while there is no record
  for (const RunRecord& r : m_vecRunRecords) {
    Json::Value line(Json::objectValue);
    line["strPolicyName"] = r.strPolicyName;
    line["strEngCode"] = r.strEngCode;
    line["strZnCode"] = r.strZnCode;
    line["strCycle"] = r.strCycle;
    // The first append turns the null root into an array, and the lines keep the order in which
    // strategies were added.
    root.append(line);
  }
  std::error_code ec;
  // A failure here is not reported on its own; it shows when the write below fails.
  std::filesystem::create_directories(std::filesystem::path(m_services.policySortPath).parent_path(), ec);
  if (!Json_WriteFile(m_services.policySortPath, root))
    Log_Default("RunningStrategies", "写入失败 %s", m_services.policySortPath.c_str());
}
