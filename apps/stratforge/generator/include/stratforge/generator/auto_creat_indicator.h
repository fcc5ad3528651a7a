// AutoCreatIndicator: the strategy generator's object for the one strategy
// being composed. It holds the strategy's description (the options record,
// the four condition maps, the time filters and stop rules, the current
// name) and its three databases: the system catalogue formula.db (read
// only), the user's catalogue userformula.db (copied from the template when
// missing) and the generator's store user/<id>/AutoFormula.db (never made
// here: the terminal gives each user one at log-in).
//
// The store's tables are read by column position, so their column order is
// part of the file (templates/AutoFormula.sql). Every value is a bound
// parameter; texts are UTF-8. A viewing password is kept only in its salted
// one-way form (foundation/password.h). Every failure is a log line naming
// the operation and an answer false; no message box. Window thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/formula_store.h"
#include "documents/strategy_document.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"

namespace AUTO_CREAT_INDICATOR {

// The options of one generated strategy: a ModalOption row; its seven numbers
// are also the UserSetting row (the defaults of a new strategy).
struct ModalOptionData {
  std::string modalName;
  int openCloseVol = 1;     // hands per order
  int addPrice = 1;         // slippage in ticks
  int marketPriceType = 1;  // 0 现价, 1 对手价
  int usePreBar = 1;        // 0 以动态价计算, 1 以收盘价计算
  int nVar = 0;             // 0 one open per bar and direction, 1 no control
  int tipType = 0;          // 0 orders, 1 orders with sound, 2 sound only
  std::string passWord;     // as stored (protected form), or a newly typed one
  bool longSellSameFlag = false;
  bool shortSellSameFlag = false;
  std::string longBuyOption, longSellOption, shortBuyOption, shortSellOption;
  int nVar1 = 1;  // 1: debug lines in the script
  std::string content;
};

// The four kinds of condition, in this order.
inline constexpr const char* kConditionKinds[4] = {"开多条件", "平多条件", "开空条件", "平空条件"};

struct ConditionEntry {
  std::string strKey, strIndicator, strChangeOption;
};
// Keys ordered as their GBK bytes order them (the order the stored lists use).
struct GbkKeyLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using ConditionMap = std::map<std::string, ConditionEntry, GbkKeyLess>;

// The keys of a map in its order joined by "|" ("" for none).
std::string JoinConditionKeys(const ConditionMap& map);

// The display texts of the coded values ("" for any other value).
std::string GetPriceTypeText(int marketPriceType);
std::string GetOpenJudgeText(int usePreBar);
std::string GetTipTypeText(int tipType);
std::string GetBarControlText(int nVar);

// The nine operators in the order they are searched (two-character
// comparisons before "=", ">" and "<"), and their expression formats.
inline constexpr const char* kOperators[9] = {"上穿", "下穿", ">=", "<=", "=", ">", "<", "向上", "向下"};
// The expression format of an operator ("" for any other text).
std::string OperatorExpressionFormat(const std::string& op);
// The five price names a main-chart indicator is compared with, and their series.
inline constexpr const char* kPriceNames[5] = {"现价", "收盘价", "最高价", "最低价", "开盘价"};
inline constexpr const char* kPriceSeries[5] = {"Close", "Close", "High", "Low", "Open"};

// A condition text taken apart at its operator: "DIF上穿DEA" -> "DIF#上穿#DEA",
// "K向下" -> "K#向下"; "" without an operator.
std::string MakeChangeOption(const std::string& condition);
// Time-filter entries "[name]start至end": "不交易时段" a no-trade period,
// any other name a clear-position time. The parse refuses a text without
// exactly one "]" or without "至".
std::string MakeTimeFilterText(const std::string& name, const std::string& start, const std::string& end);
bool ParseTimeFilterText(const std::string& entry, std::string& name, std::string& start, std::string& end);
// Stop-rule entries "kind value unit (basis)"; fewer than four words are refused.
std::string MakeProfitLossText(const std::string& kind, int value, const std::string& unit, const std::string& basis);
bool ParseProfitLossText(const std::string& entry, std::string& kind, int& value, std::string& unit,
                         std::string& basis);
// "MACD 平滑异同移动平均线(12,26,9)" -> name and "12,26,9".
void SplitIndicatorCall(const std::string& call, std::string& name, std::string& values);
// A right operand the condition panel may take: a number or one of the
// indicator's own operands; else the message naming it.
std::string RightOperandProblem(const std::string& operand, const std::vector<std::string>& operands);

// What the catalogue tells of an indicator (or an operator's format).
struct IndicatorCallInfo {
  std::vector<std::string> vecLines;
  std::vector<std::string> vecOperands;
  std::string strCallFormat;
  std::string strParamNames;
};

// One parameter of an option formula (a name of at most 55 bytes).
struct OptionParam {
  std::string szName;
  double dValue = 0;
};
inline constexpr std::size_t kOptionParamNameBytes = 55;

// One ready-made condition of "system/formula/lib/optionformula.json".
struct OptionFormula {
  std::string optionName, optionVarName, optionFun, optionUserVar, optionUserFun, optionContent, optionDetail;
};
inline constexpr const char* kOptionFormulaFile = "system/formula/lib/optionformula.json";
inline constexpr const char* kOptionFormulaCategory = "条件公式";
// The formulas of the installation's file in file order; false (list left)
// when it cannot be read or parsed.
bool ReadOptionFormulaFile(std::vector<OptionFormula>& list);
// The problem of a formula before its texts may go into a script ("" none):
// its expression one statement without assignment, no text calling order,
// position, file, trading or system functions, parameter names of 1 to 55 bytes.
std::string OptionFormulaProblem(const OptionFormula& formula);
// Keeps the installation's option formulas current with the static-file
// server at `base` (".../staticfile", http or https): the version text
// "update/optionformula/update_optionformula.txt" against the local
// "update/update_optionformula.txt"; on a difference (or no version text)
// ".../optionformula.json" fetched, checked (JSON, every formula of the
// shape OptionFormulaProblem asks, the "sha256=<hex>" of the version text
// when it names one), put in place through a temporary file, and only then
// the version text stored. Any failure keeps the old files (one log line).
// 0 current, 1 replaced, -1 kept after a failure.
using OptionFormulaFetch = std::function<bool(const std::string& url, std::string& reply)>;
inline constexpr const char* kOptionFormulaVersionFile = "update/update_optionformula.txt";
int UpdateOptionFormulaFile(const std::string& base, const OptionFormulaFetch& fetch);

// "name(5,10)": the values truncated to whole numbers.
void MakeOptionCallText(const std::string& name, const std::vector<OptionParam>& params, std::string& call);
void SplitCallText(const std::string& call, std::string& name, std::vector<std::string>& args);

// The store's files, relative to the installation folder.
inline constexpr const char* kSystemCatalogue = "system/formula/lib/formula.db";
inline constexpr const char* kStoreFile = "AutoFormula.db";
inline constexpr const char* kUserCatalogueFile = "userformula.db";
inline constexpr const char* kTemplateFolder = "resource/Template/";

// The catalogue information of one generated strategy.
struct PolicyFuncInfo {
  std::string strFuncName, strDisplayName, strTypeCode, strShowPosition, strDetail1, strDetail2, strDetail3;
  bool bIsMain = false;
  int nType = 0;
  int nSubType = 0;
};
// The class name of a new strategy: the pinyin of its display name (letters,
// digits and "_" only; "S" before an empty one or one starting with a digit),
// "_" and the creation time "YYYYMMDDhhmmss" (local time of `created`).
std::string Generator_FuncName(const std::string& displayName, std::int64_t created);

// A strategy described in a file (JSON): its name, options, conditions (a
// kind of kConditionKinds, the indicator call or option formula, the
// condition text), time-filter entries and stop-rule entries. Members:
// "name", "options" {openCloseVol, addPrice, marketPriceType, usePreBar,
// nVar, tipType, nVar1, longSellSameFlag, shortSellSameFlag}, "conditions"
// {kind: [{"indicator", "condition"}]}, "timeFilters" and "stopRules" (texts).
struct StrategyDescription {
  struct Condition {
    int kind = 0;
    std::string indicator, condition;
  };
  std::string name;
  ModalOptionData options;
  std::vector<Condition> conditions;
  std::vector<std::string> timeFilters, stopRules;
};
// False with a message for a text that is no such description.
bool ParseStrategyDescription(const std::string& text, StrategyDescription& out, std::string& error);
bool ReadStrategyDescription(const std::string& path, StrategyDescription& out, std::string& error);
// A strategy name the new-strategy dialog takes: not empty, no leading digit,
// letters, digits, "_" and characters above U+0080 only.
bool IsValidPolicyName(const std::string& name);
inline constexpr const char* kInvalidPolicyNameText =
    "请检查策略名。策略名不允许出现英文特殊字符，也不允许第一个字符为数字。";

class AutoCreatIndicator {
 public:
  // Seconds since 1970 (UTC), for the indicators' last use.
  using Clock = std::function<std::int64_t()>;

  // Opens the databases for `userId` (DbInit); goes on when they cannot be
  // opened: every store operation then answers false.
  explicit AutoCreatIndicator(std::string userId, Clock clock = {});
  ~AutoCreatIndicator();
  AutoCreatIndicator(const AutoCreatIndicator&) = delete;
  AutoCreatIndicator& operator=(const AutoCreatIndicator&) = delete;

  // --- the databases ---
  bool DbInit();
  bool CheckDbValidate();
  void CloseDb();
  bool StoreOpen() const;
  // "system/user/<id>/" (the strategies' folder) and "user/<id>/".
  const std::string& UserFolder() const { return m_userFolder; }

  // --- UserSetting: the defaults of a new strategy ---
  void SetUserVar(const ModalOptionData& record);
  void GetUserVar(ModalOptionData& record);
  // True when the query gives a row.
  bool JudgeValueExistFromDb(const std::string& sql, const SqlParams& params);

  // --- indicators: last parameter values, last used ---
  bool SetIndicatorSetting(const std::string& indicatorName, const std::vector<std::string>& values);
  bool SeCommonIndicator(const std::string& indicatorName);
  // The ten indicators used last, newest first.
  bool GetCommonIndicator(std::vector<std::string>& names);

  // --- ModalOption: one row a strategy, keyed by its display name ---
  // Stores the record under the current strategy name (false, nothing
  // written, without one): the four condition lists from the maps, the
  // options as the new defaults, the password protected.
  bool SaveModalOption(ModalOptionData& record);
  bool ReadModalOptionFromPolicyName(const std::string& name, ModalOptionData& record);
  bool DelModalOption(const std::string& name);
  // Appends "<name>（已编译）" or "<name>（未编译）" for every row.
  bool GetModalList(std::vector<std::string>& list);

  // The user catalogue's row of a display name (any letter case), marked as a
  // user formula of the user folder, sub_type 5.
  bool QryUserPolicyInfo(const std::string& displayName, ScriptFuncInfo& row);

  // --- conditions (kind: one of kConditionKinds) ---
  // 1 added, 6 the key is there already (the counter advanced all the same), 0 no such kind.
  int AddCondition(const std::string& kind, const std::string& call, const std::string& condition,
                   ConditionEntry& entry);
  int DelCondition(const std::string& kind, const std::string& key);
  int ClearCondition(const std::string& kind);
  void GetConditionList(const std::string& kind, std::vector<std::string>& keys);
  ConditionMap* GetConditionMap(const std::string& kind);
  std::string NextConditionIndex();
  std::string NextVarIndex();
  bool DelTimeFilter(const std::string& entry);
  void ClearTimeFilter() { m_timeFilters.clear(); }
  bool DelProfitLoss(const std::string& entry);
  bool ModifyProfitLoss(const std::string& oldEntry, const std::string& newEntry);

  // --- the indicator catalogue (formula.db: FunCall and Function) ---
  // 1 found, 0 not found or the query failed (logged), -1 the catalogue is not open.
  int QryIndicatorData(const std::string& text, IndicatorCallInfo& info);
  int MakeIndicatorData(const std::string& name, std::vector<std::string>& list1, std::vector<std::string>& list2);
  // The call text for the values ("" when the catalogue has no such
  // indicator or cannot be read); fills the panel's lists.
  std::string GetIndicatorOperateData(const std::string& name, const std::vector<int>& values,
                                      std::vector<std::string>& lines, std::vector<std::string>& operands,
                                      std::vector<std::string>& operators, std::vector<std::string>& list1,
                                      std::vector<std::string>& list2);
  bool IsIndicatorCall(const std::string& call);
  void SetIndicatorNameMap(const std::string& call);
  const std::map<std::string, std::string>& IndicatorNameMap() const { return m_indicatorNameMap; }
  bool QrySysFuncInfo(const std::string& name, ScriptFuncInfo& row, std::string& paramNames);
  // One indicator call's declarations, Params lines and call statement (k the
  // variable text taken for it, j its number among this generation's indicators).
  void MakeIndicatorDeclaration(const std::string& call, const std::string& k, int j,
                                std::vector<std::string>& declarations, std::string& params,
                                std::vector<std::string>& calls);
  // The condition variables of one call's change texts in one kind.
  int MakeConditionExpr(const std::vector<std::string>& changes, const std::string& call, const std::string& label,
                        std::vector<std::string>& declarations, std::vector<std::string>& conditions,
                        std::vector<std::string>& names);
  std::string MakeCommentary(const std::vector<std::string>& pieces, const std::string& g, const std::string& label);
  // The line map of a call: line name -> series operand.
  const std::map<std::string, std::string>& LineMap(const std::string& call) { return m_lineMaps[call]; }

  // --- time filters and stop rules as script text ---
  bool MakeFilterTime();
  bool MakeProfitLoss();
  const std::string& NoTradeText() const { return m_noTradeText; }
  const std::string& ClearPositionText() const { return m_clearPositionText; }
  const std::string& StopBlock() const { return m_stopBlock; }

  // --- option formulas ---
  void LoadOptionFormula(std::string& category, std::vector<std::string>& names);
  void GetOptionFormulaParam(const std::string& name, std::vector<OptionParam>& params, std::string& explanation,
                             std::string& detail);
  void GetOptionFormulaContent(const std::string& name, const std::vector<OptionParam>& params,
                               std::string& explanation);
  bool IsOptionFormula(const std::string& call);
  void MakeOptionDeclare(const std::string& k, const std::string& call, std::vector<std::string>& declarations,
                         std::vector<std::string>& calls);
  void MakeOptionCondition(const std::string& call, std::vector<std::string>& declarations,
                           std::vector<std::string>& conditions, std::vector<std::string>& names);
  std::map<std::string, std::string>& OptionExpressions() { return m_optionExpressions; }

  // --- a strategy in the user's catalogue ---
  // Creates the strategy (catalogue row, sort row, paths, ModalOption row of
  // the defaults); false when the name exists (any letter case).
  bool CreatNewPolicy(const std::string& name);
  // 1 opened (or created when the catalogue has no row), 2 already open, 3 no
  // script path, 4 the store or its options unusable (script path cleared).
  int OpenPolicy(const std::string& name, ModalOptionData& options);
  // Removes a generated strategy: its catalogue and sort rows and its files,
  // then its ModalOption row (a failing catalogue delete keeps everything).
  bool DeletePolicy(const std::string& name);
  bool SaveIndicatorInfo(const PolicyFuncInfo& info);
  bool LoadPolicyInfo(PolicyFuncInfo& info);
  // The script path of a name ("" when it has no row); the other three filled.
  std::string GetPolicyFilePath(const std::string& name, std::string& textPath, std::string& jsonPath,
                                std::string& modulePath);
  bool HasCurrentPolicy() const { return !m_currentName.empty(); }
  bool LoadConditionsFromOption(const ModalOptionData& options);
  bool ChangeStringToShowMap(const std::string& text, ConditionMap& map);
  // system/user/<id>/UpdatePolicy: the old one kept as .bak, "1" written.
  void WriteUpdatePolicyFlag();
  const std::string& ModulePath() const { return m_modulePath; }

  // --- the strategy script ---
  // Writes the current strategy's script into its container: 1 written;
  // 0 no current strategy or not written; 5 no condition in any kind; 7 the
  // open-long set equals the close-long set or the open-short set the
  // close-short set; 8 a price type other than 0 and 1; 9 a kind whose
  // conditions give no condition variable (nothing written for 5 to 9).
  int CreatPolicyScript();
  // The same text made into LastScript() and nothing written: 1 made, or the
  // answers 0 and 5 to 9 of CreatPolicyScript.
  int MakePolicyScript();
  // The text the last generation made (what was written).
  const std::string& LastScript() const { return m_lastScript; }
  // The container file the script is written to (set when a strategy is made or opened).
  void SetScriptPath(std::string path) { m_scriptPath = std::move(path); }
  const std::string& ScriptPath() const { return m_scriptPath; }
  // Writes `text` (UTF-8) into the container at the script path, GBK inside as
  // the editor writes it; false when it cannot be written.
  bool WritePolicyScript(const std::string& password, const std::string& text);

  // --- a described strategy ---
  // What keeps a description from being generated ("" none): no condition
  // (the text the window shows for answer 5), an indicator the catalogue does
  // not know.
  std::string DescriptionProblem(const StrategyDescription& description);
  // The description's options, conditions, time filters and stop rules into
  // the current strategy.
  void ApplyDescription(const StrategyDescription& description);

  // --- compile and build ---
  // The formula compiler and the build runner (QXSyntaxCompile and
  // Formula_VC_Compile unless a test puts others).
  void SetCompiler(ScriptCompiler compiler) { m_compiler = std::move(compiler); }
  void SetBuildRunner(ModuleBuildRunner runner) { m_buildRunner = std::move(runner); }
  // The current strategy compiled and built: its class's sources written to
  // system/formula/<class>/, built there, the module moved into the user
  // folder, the build folder removed and UpdatePolicy written. True only
  // when the module is in the user folder; a failed build sets compiled 0 in
  // the catalogue and keeps the build folder.
  bool CompilePolicy();
  // Compiles `text` (UTF-8) as the class `className` of `displayName`: the
  // catalogue row gets compiled 1, the return type and the parameters, and
  // the header and body go into the build folder. False for an empty text or
  // compile errors (nothing written); the errors of the last compile are kept.
  bool CompilePolicyScript(const std::string& text, const std::string& className, const std::string& displayName);
  // "<code> <text>" of each error of the last compile, in order.
  const std::vector<std::string>& CompileErrors() const { return m_compileErrors; }
  // What the last build printed (Formula_BuildOutputText).
  const std::string& BuildOutput() const { return m_buildOutput; }

  // --- the description ---
  ModalOptionData& Options() { return m_option; }
  ConditionMap& Conditions(int kind) { return m_conditions[kind]; }
  const std::string& CurrentName() const { return m_currentName; }
  void SetCurrentName(std::string name) { m_currentName = std::move(name); }
  std::vector<std::string>& TimeFilters() { return m_timeFilters; }
  std::vector<std::string>& ProfitLosses() { return m_profitLosses; }
  // The lists joined by "\n", and replaced from such a text.
  std::string GetTimeFilterText() const;
  void SetTimeFilterText(const std::string& text);
  std::string GetProfitLossText() const;
  void SetProfitLossText(const std::string& text);
  // A new or opened strategy: counters 0, the condition maps and the
  // generation's maps emptied, name and paths cleared, compiled flag off; the
  // options, the script path and the two lists stay.
  void ResetPolicyData();
  bool Compiled() const { return m_compiled; }

 private:
  std::string m_userId;
  Clock m_clock;
  std::string m_userFolder;     // system/user/<id>/
  std::string m_settingFolder;  // user/<id>/
  SQLite m_systemDb;
  ScriptDB m_userDb;
  SQLite m_store;

  ModalOptionData m_option;
  ConditionMap m_conditions[4];
  std::vector<std::string> m_timeFilters, m_profitLosses;
  std::string m_currentName;
  std::string m_scriptPath, m_textPath, m_jsonPath, m_modulePath;
  std::string m_scriptFolder;
  int m_varIndex = 0;
  int m_conditionIndex = 0;
  bool m_compiled = false;
  std::map<std::string, std::string> m_indicatorNameMap;                   // call -> "name|values"
  std::map<std::string, std::map<std::string, std::string>> m_lineMaps;    // call -> line -> operand
  std::map<std::string, OptionFormula> m_optionFormulas;                   // name -> formula
  std::map<std::string, std::string> m_optionExpressions;                  // call -> expression
  std::string m_noTradeText, m_clearPositionText, m_stopBlock;
  std::map<std::string, std::string, GbkKeyLess> m_generationSet;                        // call -> call or change
  std::map<std::string, std::map<std::string, std::string, GbkKeyLess>, GbkKeyLess> m_kindMap;  // kind -> change -> call
  std::string m_lastScript;
  ScriptCompiler m_compiler;
  ModuleBuildRunner m_buildRunner;
  std::vector<std::string> m_compileErrors;
  std::string m_buildOutput;
};
// The script text of a container (UTF-8), empty when it cannot be read; its
// viewing password is read into `password` and not used.
std::string ReadPolicyScriptFile(const std::string& path, std::string& password);
// Removes a build folder (below system/formula/) with everything in it; true
// when it is gone. An empty path gives false, a folder not there true.
bool DeleteDirectoryTree(const std::string& folder);
// True when both maps are non-empty, of one size, and every key of the first is one of the second.
bool IsSameConditionSet(const ConditionMap& a, const ConditionMap& b);
// "Close()" for price type 0; for 1 the opponent quote: "Q_AskPrice(0)" buying, "Q_BidPrice(0)" selling.
std::string GetOrderPriceText(int priceType, bool buying);

}  // namespace AUTO_CREAT_INDICATOR
