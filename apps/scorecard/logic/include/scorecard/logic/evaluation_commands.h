// The evaluation window's commands that work on the user's evaluation
// database, without a widget: the saved configurations (保存配置: the name
// rule and the store's refusals; 加载配置: the list dialog's rows, choice and
// texts; a configuration loaded into the strategy list) and 保存评测记录 (the
// run's results stored strategy by strategy, and the one box that tells how
// it went). The database and the runners are services. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scorecard/evaluationresults.h"
#include "settings/strategysettings.h"

// A saved configuration's name row (the database's EvaluationOptionNameRecord).
struct ConfigEntry {
  int optionId = -1;
  std::string name;
  std::string time;  // "YYYY-MM-DD hh:mm:ss"
};

// 保存配置 / CInputConfigNameDlg.
inline constexpr const char* kConfigNoStrategy = "请先添加策略";
inline constexpr const char* kConfigSaved = "保存配置成功";
inline constexpr const char* kConfigNameTaken = "已有同名的配置存在，请输入其他名称";
// CLoadModelConfigDlg.
inline constexpr const char* kConfigChooseRow = "请先选择一列配置";
inline constexpr const char* kConfigChooseOrDoubleClick = "请先选择一列配置，或双击一列完成加载";
inline constexpr const char* kConfigAskDeleteAll = "删除全部配置？";
inline constexpr const char* kConfigListTab = "配置列表";
inline constexpr std::uint32_t kConfigHeaderBackground = 0xECE9D9;  // RGB(236, 233, 217)
// 保存评测记录.
inline constexpr const char* kRecordsNoStrategy = "请先添加策略，评测后再保存纪录";
inline constexpr const char* kRecordsNotEvaluated = "请先评测，再保存纪录";
inline constexpr const char* kRecordsExist = "评测记录已存在";
inline constexpr const char* kRecordsSaved = "保存评测记录成功";
// 组合优化.
inline constexpr const char* kGroupTooFew = "请先添加两条或以上策略，评测后再组合优化";
inline constexpr const char* kGroupNotEvaluated = "请先评测，再组合优化";

// The naming dialog's OK: the refusal text (the dialog stays open), or ""
// when `store` (the name -> its id, -1 for any refusal) kept it.
std::string EvalConfig_SaveName(const std::string& name, const std::function<int(const std::string&)>& store);

// The list dialog: three columns, 序号 50 px, the others (R - L - 75) / 2.
struct ConfigListColumns {
  int number = 50;
  int name = 0;
  int time = 0;
};
ConfigListColumns EvalConfig_ListColumns(int clientLeft, int clientRight);
// Row r (from 1) of the grid: "%d" of r, the name, the saving time.
std::vector<std::vector<std::string>> EvalConfig_ListRows(const std::vector<ConfigEntry>& names);

// A button of the list dialog, with the grid's focus row (0 the header, -1
// none) over `names`: what to do.
enum class ConfigAction { Nothing, Box, Delete, DeleteAll, Load, Close };
struct ConfigDecision {
  ConfigAction action = ConfigAction::Nothing;
  std::string box;    // the plain box (Box)
  int optionId = -1;  // Delete, Load
};
ConfigDecision EvalConfig_OnDelete(const std::vector<ConfigEntry>& names, int focusRow);
// 全部删除: asked once (kConfigAskDeleteAll) before anything goes.
ConfigDecision EvalConfig_OnDeleteAll(const std::vector<ConfigEntry>& names);
ConfigDecision EvalConfig_OnOk(const std::vector<ConfigEntry>& names, int focusRow);
// A double-click on grid row `row` (0 the header; -1 no cell): Load or Nothing.
ConfigDecision EvalConfig_OnDoubleClick(const std::vector<ConfigEntry>& names, int row);

// Loading a configuration into the (emptied) strategy list.
struct ConfigLoadServices {
  // The configuration's strategies in stored order (nothing for -1).
  std::function<std::vector<AutoTradeParam>(int optionId)> read;
  // A strategy's settings file ("" when it is not in the catalogue).
  std::function<std::string(const std::string& model)> settingsFile;
  // Evaluation_CreatModal: the runner's index, negative when refused.
  std::function<int(const AutoTradeParam&)> createModal;
};
struct ConfigLoadReport {
  int loaded = 0;
  std::vector<std::string> notLoaded;  // the strategies the runners refused, in order
};
// Each record's parameter text from its settings file (written with the
// defaults when missing), then its runner made.
ConfigLoadReport EvalConfig_Load(int optionId, const ConfigLoadServices& services);
// The box naming what could not be loaded; "" when everything was.
std::string EvalConfig_LoadNote(const ConfigLoadReport& report);

// 保存评测记录: one record per strategy with results, then its trades and net curve.
struct RecordStoreServices {
  std::function<int(const PolicyReportRecord&)> addRecord;  // its id, -1 refused
  std::function<void(int id, const StrategyResult&)> addTrades;
  std::function<void(int id, const StrategyResult&)> addCurve;
};
struct RecordSaveOutcome {
  std::optional<std::string> refusal;  // a warning: nothing stored
  bool nothing = false;                // no strategy traded: no box
  int stored = 0;
  std::vector<std::string> skipped;    // already stored (or refused by the database)
  std::string box;                     // the information box after storing
};
// `names`: the strategy list's names, one a result entry.
RecordSaveOutcome EvalRecords_Save(std::size_t listed, bool evaluated, const std::vector<StrategyResult>& results,
                                   const std::vector<std::string>& names, const RecordStoreServices& store);

// 组合优化's refusal ("" opens the window): `rows` strategies listed.
std::string EvalGroup_Refusal(int rows, bool evaluated);
