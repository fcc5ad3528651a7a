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

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The store's files, relative to the installation folder.
inline constexpr const char* kSystemCatalogue = "system/formula/lib/formula.db";
inline constexpr const char* kStoreFile = "AutoFormula.db";
inline constexpr const char* kUserCatalogueFile = "userformula.db";
inline constexpr const char* kTemplateFolder = "resource/Template/";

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
  // Clears the strategy: name, paths, compiled flag (the lists and maps stay).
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
  bool m_compiled = false;
};

}  // namespace AUTO_CREAT_INDICATOR
