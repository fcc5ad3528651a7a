// The note list's running strategies, without widgets: the registry of the
// strategies that run for automatic trading (a key per strategy, its model
// in the strategy host, a copy of its automatic-trading record), their run
// panels, loading one ("智能加载"), deleting one or all, and the commands of
// the running-strategy menu (修改持仓参数, 修改策略参数, 重启策略). The
// registry is kept in "PolicySort.json" of the user.
//
// A key is "<strategy>_<contract code>_<period text>", the period text the
// cycle count and its unit (" 秒", " 分钟", " 小时", " 日"). A key becomes a
// model index only when it is used, by finding the model of that key in the
// strategy host's list, so a model the host moved (a re-created model goes
// to the end of the list) is still the one a command reaches.
//
// Everything runs on the window thread; the host's calls guard the host's
// own model list. Messages go through the prompt the window gives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notelist/strategy_windows.h"
#include "settings/strategysettings.h"

// A message of the note list: a box (title "温馨提示", OK), the
// application's own box (its title, OK), or a question (Yes and No).
struct NoteNotice {
  enum Kind { kBox, kAppBox, kQuestion };
  std::string text;
  Kind kind = kBox;
};
// Shows a notice; true for OK or Yes.
using NotePrompt = std::function<bool(const NoteNotice&)>;

// What the running strategies ask of the strategy host (Live: the strategy
// host's model list, Trade_GetModalPolicyName and the formula probe; none
// given: a host without models). Tests give a recording host.
class StrategyHostPort {
 public:
  virtual ~StrategyHostPort() = default;
  virtual void GetAllData(std::vector<AutoTradeParam>& out) = 0;
  virtual void DelModal(int index) = 0;
  // The model is deleted and created again with `policyVar`; its new index,
  // or -1 (no such indicator), -2 (another engine version), -3.
  virtual int ReCreatModal(int index, const std::string& policyVar) = 0;
  virtual void ChangeModal(int index, int mode, bool refresh) = 0;
  virtual void ResetModalVar(int index) = 0;
  // The strategy name of the model at the index ("策略自动开仓" for none).
  virtual std::string ModalPolicyName(int index) = 0;
  // The strategy module's parameters: names and default values.
  virtual std::vector<std::pair<std::string, double>> FormulaParams(const std::string& policyName) = 0;

  static std::shared_ptr<StrategyHostPort> Live();
};

// One line of "PolicySort.json".
struct RunRecord {
  std::string strPolicyName;
  std::string strEngCode;
  std::string strZnCode;
  std::string strCycle;
  bool operator==(const RunRecord&) const = default;
};

struct RunningStrategyServices {
  std::shared_ptr<StrategyHostPort> host;
  std::shared_ptr<StrategyWindowFactory> windows;
  NotePrompt prompt;
  // A strategy's property file (relative to the installation folder; "" for
  // a strategy that has none). Default File_GetIndicatorJsonPath.
  std::function<std::string(const std::string& policyName)> propertyFile;
  // Marks a changed property file for the user's cloud sync. Default
  // File_SetConfigModify with the logged-in user.
  std::function<void(const std::string& policyName)> configModified;
  // Where "PolicySort.json" lies ("" nowhere). Default: the user's file.
  std::string policySortPath;

  // The live host, the user's files; `windows` and `prompt` stay the caller's.
  static RunningStrategyServices Live(std::shared_ptr<StrategyWindowFactory> windows, NotePrompt prompt);
};

class RunningStrategies {
 public:
  // The columns of a "策略运行" row that a key needs.
  static constexpr std::size_t kRowTexts = 18;

  explicit RunningStrategies(RunningStrategyServices services);
  // Closes every run panel.
  ~RunningStrategies();
  RunningStrategies(const RunningStrategies&) = delete;
  RunningStrategies& operator=(const RunningStrategies&) = delete;

  // " 秒" 1, " 分钟" 60, " 小时" 3600, " 日" any other unit.
  static std::string PeriodText(int nCycle, int emCycleType);
  static std::string KeyOf(const AutoTradeParam& p);
  // Columns 1, 2 and 5 of a row of at least 18 texts joined by "_"; none
  // for a shorter row.
  static std::optional<std::string> KeyOfRow(const std::vector<std::string>& row);

  // Registers a strategy: a new key takes index m_nModalSeq (which grows by
  // one) and a line of "PolicySort.json" (the file is written); a known key
  // keeps its index. The record copy is replaced either way.
  void AddRunningStrategy(const AutoTradeParam& p);
  // "智能加载": the automatic-trading set-up; on OK its model is registered
  // (true: the caller shows "策略运行"), or the host's refusal is shown.
  bool SmartLoad();
  // Deletes the strategy of a "策略运行" row (from 1) of these texts: its
  // panel closes, then its model goes; keys above it move down by one.
  // False (nothing done) for a short row or a key not registered.
  bool DeleteRunningStrategy(int row, const std::vector<std::string>& texts);
  // Deletes every strategy (panels first, the host's models from index 0),
  // and removes "PolicySort.json".
  void DeleteAllStrategies();
  // The run panel of a row: shown again when open, else made from the key's
  // record. The model index is the key's.
  void ShowRunPanel(int row, const std::vector<std::string>& texts);
  void CloseRunPanel(int modelIndex);
  // Closes every run panel.
  void DestroyOpenDialogs();

  // The strategy a right click chose (its row texts), for the menu commands:
  // its key and the four position pairs (columns 8 to 15; a pair of 0 hands
  // has the average 0.0). False, nothing kept, for a row of fewer than six
  // cells or a key not registered (no menu then).
  bool SelectRow(const std::vector<std::string>& texts);
  const StrategyPositionData& SelectedPositions() const { return m_selPositions; }
  const std::string& SelectedPolicy() const { return m_strSelPolicy; }
  // 复位持仓参数: asks "确认复位持仓参数！" (Yes and No), logs it and resets
  // the positions of the selected strategy's model, found by its key now.
  // True when a model was reset (the left list is to be refilled).
  bool ResetSelected();
  // 修改持仓参数: the position editor for the selected strategy's model.
  void OnChangePositionData();
  // 修改策略参数: asks, edits the stored parameters, restarts the model.
  void OnModifyPolicyParam();
  // 重启策略: restarts the model with its stored (or the module's) parameters.
  void OnRestartPolicy();

  // The model index of a key in the strategy host now; -1 for a key not
  // registered or a model the host no longer holds.
  int ModelIndex(const std::string& key);
  // 生效 (mode 1: run mode 1) or 无效 (mode 2: run mode 7) of a key's model;
  // false when the key reaches no model.
  bool SetValid(const std::string& key, int mode);
  // 全复位: every registered strategy's model positions flat; false (and
  // nothing) when none is registered.
  bool ResetAll();

  // Writes "PolicySort.json": an array of the run records, null for none.
  void SavePolicySort() const;

  const std::map<std::string, int>& ModalIndex() const { return m_mapModalIndex; }
  const std::map<std::string, AutoTradeParam>& ModalParam() const { return m_mapModalParam; }
  const std::vector<RunRecord>& RunRecords() const { return m_vecRunRecords; }
  int ModalSeq() const { return m_nModalSeq; }
  bool HasRunPanel(const std::string& policyName) const { return m_mapRunPanels.count(policyName) > 0; }

 private:
  // Steps of 修改策略参数 and 重启策略 after the question; `edit` opens the
  // parameter editor.
  void RestartWithParameters(bool edit);
  void Show(const std::string& text, NoteNotice::Kind kind = NoteNotice::kBox) const;

  RunningStrategyServices m_services;
  std::map<std::string, int> m_mapModalIndex;
  int m_nModalSeq = 0;
  std::map<std::string, AutoTradeParam> m_mapModalParam;
  std::map<std::string, std::unique_ptr<StrategyRunPanel>> m_mapRunPanels;
  std::vector<RunRecord> m_vecRunRecords;
  // The strategy last right-clicked.
  std::string m_strSelPolicy;
  std::string m_strSelKey;
  StrategyPositionData m_selPositions;
};
