// The strategy host's store of loaded formula modules and its flat `Pm_`
// interface: loading a module into a new instance, describing it, binding it
// to a series of bars, feeding it new market data and releasing it.
//
// An instance is addressed by its owner key (the integer that groups the
// instances of one owner: a strategy object, a chart window, the import
// registry, the formula probe) and its policy index, the position in the
// owner's list. Positions never move: a released instance stays as an empty
// slot. Every instance also carries a policy id from the strategy-id table.
//
// Every module instance is loaded from a private copy of its module file (the
// formula loader's 0700 folder), so one module can run any number of times,
// each with its own static data. "K线" is the plain K-line: a pseudo
// instance without module whose only line is the bars of its series.
// Modules carry no signature check: the host loads whatever module file the
// indicator list names (every user-built strategy is a module of its own);
// only formulas built for this engine (kFormulaEngineVersion, "V1.1") are
// created.
//
// The host lock (strategyhost/hostlock.h) guards the store: the operations
// below take it whole, except the runs of one owner's formulas (a worker's
// update, recomputations, history and playback steps, the handle data type,
// clearing and the trade list of one owner), which take it shared with the
// owner's run lock, so owners run side by side. New parameters (Pm_SetVar)
// and a rebind to the series an instance already has are runs of the owner
// too; a rebind to another series holds the host whole. Lock order: the
// model lock before the host lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formula/SysFunction.h"
#include "formula/formula.h"
#include "formula/loader.h"
#include "foundation/indicators.h"
#include "settings/strategysettings.h"
#include "strategyhost/indicatorinfo.h"

using PolicyOwnerKey = std::int64_t;

// Owner keys of the host's own owners.
inline constexpr PolicyOwnerKey kImportOwnerKey = 9569075;  // the multi-period import registry
inline constexpr PolicyOwnerKey kProbeOwnerKey = 9568547;   // formula probes (Pm_GetFormulaInfoByName)

// Kind texts of instances.
inline constexpr const char* kPolicyKind = "VRNQ_POLICY";  // strategies: subscribe with type 128
inline constexpr const char* kProbeKind = "指标数据";       // probes

// The module handle value of the K-line pseudo instance.
inline const void* const kPseudoModuleHandle = reinterpret_cast<const void*>(1);

// The module name of the test strategy that the catalogue does not list.
inline constexpr const char* kDemoIndicatorName = "demo_C_indicator";

// One created instance of the store.
// A watcher of a strategy's walk over a history read in place, called on the
// walking thread after every kPolicyWalkWatchBars bars: the formula (its
// book so far, read there and nowhere else while the walk goes on), the
// history (kept alive by `history`) and the bars of the walk in it. It must
// not block; no errors.
using PolicyWalkWatch = std::function<void(const FormulaBase& formula, const std::shared_ptr<const void>& history,
                                           std::span<const TickValue> bars)>;
constexpr std::size_t kPolicyWalkWatchBars = 16384;

struct PolicyInstanceInfo {
  std::string strPolicyDll;  // module path as given (relative to the installation folder); "K线"
  std::string strName;       // indicator name
  std::string strKind;       // kind text given by the creator
  std::string strTempPath;   // the private copy (removed by the loader once mapped)
  int policyId = -1;
  int policyType = 0;        // 1 for strategies (kind "VRNQ_POLICY")
  int hrType = UNKNOWN_DATA;
  const void* hModule = nullptr;  // the loaded module; kPseudoModuleHandle; null once released
  FormulaBase* formula = nullptr;
  std::vector<FormulaDataFunClass*> formulaDataVec;  // one per bound series, in bind order
  formula::ModuleExports exports;                    // HasFutureData may be null
  IndicatorInfo* indicatorInfo = nullptr;            // the description block
  bool bEnabled = false;
  // "K线": filled with its store's bars when the owner's run list is
  // recomputed (off for owners whose bars no chart draws).
  bool bFillOnRecompute = true;
  std::string strImportIndicator;
  // Watches the walks of its recomputations (an evaluation runner's; null:
  // none).
  PolicyWalkWatch walkWatch;

  bool IsPseudo() const { return strPolicyDll == kKlinePseudoIndicator; }

  // Owned: the module, the description block, the pseudo instance's records.
  std::shared_ptr<formula::FormulaModule> module;
  std::unique_ptr<IndicatorInfo> infoBlock;
  std::vector<std::unique_ptr<FormulaDataFunClass>> ownRecords;
};

// --- the store ---
// Keeps the prefix, empties the store and installs the call-back table in
// the host bridge (the built-in table when `table` is null).
bool Pm_Init(const std::string& prefix, const ExternFunTable* table);
// Stops every history playback first (Pm_StopAllPlayback), then releases
// every instance (each module unloaded) and empties the store.
bool Pm_Release();
// The host bridge every module receives in CreateFormula.
SysFunction& Pm_GetHostBridge();
// The built-in call-back table: entry 0 reads imported indicators
// (Pm_GetIndicatorValue, runimport.h; NaN for every miss); entries 1, 2 and 3
// forward to the trading core once it has set them (Pm_SetTradeOrderFun,
// Pm_SetTradeHandleFun, Pm_SetTradeQueryFun); until then they answer "no
// value" (0, 0 and -920).
const ExternFunTable& Pm_GetBuiltinFunTable();
// Where entry 1 of the built-in table sends a formula's order (null: nowhere);
// the trading core's Trade_InstallOrderEntry points it at its order entry.
// The order goes out on the strategy's own thread, holding no host lock
// beyond its run's share.
void Pm_SetTradeOrderFun(TradeOrderFun fun);
// Where entries 2 (trade handling) and 3 (trade queries) go (null: nowhere).
void Pm_SetTradeHandleFun(TradeHandleFun fun);
void Pm_SetTradeQueryFun(TradeQueryFun fun);
// Folder of the private module copies (empty: the loader's per-user folder).
void Pm_SetModuleCopyFolder(const std::string& folder);
// The application folder of the formula modules (their logs under
// system/error/): an absolute path, or empty for each module's default, the
// program's folder. It changes the process's environment: called before
// threads start.
void Pm_SetModuleAppFolder(const std::string& folder);
// A module path as it lies below the installation folder: '\' read as '/',
// no leading separator, ".dll" named ".so".
std::string Pm_ModuleFilePath(const std::string& modulePath);
// The file a module path names on the disk: a module listed for this run
// (Pm_RegisterRunModule) as it stands, any other below the installation folder.
std::string Pm_ModuleFileOnDisk(const std::string& modulePath);
// The module path of an indicator or strategy name (the demo module and
// "K线" are not in the catalogue); "" when the name is unknown.
std::string Pm_ModulePathOfName(const std::string& name);
// Lists a module under `name` for this process only, ahead of the catalogue
// (nothing is written anywhere): `absolutePath` is loaded as it stands, not
// below the installation folder (the back-test command's module files, scripts
// built on the fly). An empty path takes the name off again.
void Pm_RegisterRunModule(const std::string& name, const std::string& absolutePath);

// A new owner key: from a 64-bit counter, never one of the host's own keys
// nor a key that has instances in the store.
PolicyOwnerKey Pm_NewOwnerKey();

// Loads module `path` as a new instance of owner `key`. `policyId` -1 draws
// a new id and receives it. The policy index, -1 (no module, no id) or -2
// (a formula of another engine version than kFormulaEngineVersion, or none).
// The module's private copy is made and loaded before the host lock is taken
// whole (unless the caller holds it), so makings on several threads copy and
// load side by side; the instance joins the store under the whole lock.
int Pm_CreateIndicatorFun(PolicyOwnerKey key, const std::string& path, int hrType, const std::string& kind,
                          int& policyId);
// The same with the id by value (the caller does not learn a drawn id); it
// also makes the hidden instances of the formula's import text (runimport.h),
// which Pm_ReleasePolicy releases with it.
int Pm_CreateIndicator(PolicyOwnerKey key, const std::string& path, int hrType, const std::string& kind,
                       int policyId);
// A strategy: kind "VRNQ_POLICY", a new id.
int Pm_CreatePolicyIndicator(PolicyOwnerKey key, const std::string& path, int hrType);
void Pm_ReleasePolicy(PolicyOwnerKey key, int index);
void Pm_ReleasePolicyFun(PolicyOwnerKey key, int index);
// Releases every live instance of the owner; false when the store is empty.
bool Pm_ReleaseOwner(PolicyOwnerKey key);

// Accessors; callers that need a consistent view hold the host lock.
PolicyInstanceInfo* Pm_GetPolicyInfo(PolicyOwnerKey key, int index);  // null when absent
bool Pm_HasOwner(PolicyOwnerKey key);
// Mode 1: any live instance; mode 2: live and not running on history data.
bool Pm_IsRunnable(const PolicyInstanceInfo& info, int mode);
int Pm_GetPolicyId(PolicyOwnerKey key, int index);
// The run mode (1 history data, 2 tick-driven, ...) of every live instance of
// the owner that holds a strategy id, in the id table; the number set (0 and
// nothing done for an unknown owner). A chart pane's strategies and its K-line
// switch together: the replay passes 2 at each start.
int Pm_SetOwnerRunMode(PolicyOwnerKey key, int runMode);

char* Pm_GetBigBuffer();
void Pm_ReleaseBigBuffer(char* block);

void Pm_SetExitFlag();
bool Pm_IsExiting();
// The terminal is closing (the logic module's release sets it first): the
// playback call-back then leaves the playback panel's controls as they are.
// Pm_SetExitFlag sets the same flag; Pm_Init clears it. Any thread.
void Pm_SetClosing(bool closing);
bool Pm_IsClosing();

// The model lock: used only by the model layer; taken before the host lock.
void Modal_Lock();
void Modal_Unlock();

// --- description block and parameters ---
// The instance's block, filled on the first call (lines of the formula, its
// parameters with the property file's values); null for an unknown owner.
IndicatorInfo* Pm_GetIndicatorInfo(PolicyOwnerKey key, int index);
// Hands the block's parameter values to the formula, in block order.
void Pm_SetVar(PolicyOwnerKey key, int index);
// The parameter values the instance's formula took, in parameter order
// (empty for an unknown instance or one without a formula). Any thread: it
// runs as a run of the owner.
std::vector<double> Pm_GetFormulaVars(PolicyOwnerKey key, int index);
// Loads the module as a probe under `key`, lists its parameters and line
// names ("成交数据" and "图标" left out; "K线" lists its four prices), releases it.
// The probe's id is 0: it takes none of the id counter (no write of its file).
void Pm_ReadFormulaParams(PolicyOwnerKey key, const std::string& path, std::vector<Parameter>& params,
                          std::vector<std::string>& lines);
// The probe of a catalogue name; returns the name's description text.
std::string Pm_GetFormulaInfoByName(const std::string& name, std::vector<Parameter>& params,
                                    std::vector<std::string>& lines);

// --- data binding and live update ---
// Binds a new series (code, cycle seconds, price type) to the instance; its
// position in formulaDataVec, -1 for an unknown instance.
int Pm_BindData(PolicyOwnerKey key, int index, const std::string& code, int cycle, int priceType);
// Moves record `position` of the instance to another series: subscriptions
// and K-line store follow; the formula is reset. The K-line key of the new
// series, "" when nothing changed or the cycle is 0.
std::string Pm_ModifyDataToPolicyFun(PolicyOwnerKey key, int index, int position, const std::string& code,
                                     int cycle, int priceType, std::int64_t capital);
// The same, also moving the instance's imported indicators.
std::string Pm_ModifyDataToPolicy(PolicyOwnerKey key, int index, int position, const std::string& code,
                                  int cycle, int priceType, std::int64_t capital);
// Writes the model's automatic-trading settings into the formula.
void Pm_SetPolicyAutoFilterTime(PolicyOwnerKey key, int index, const AutoTradeParam& param);
// Owners the data thread updates: neither the import registry nor strategies.
void Pm_GetPolicyAddrVec(std::vector<PolicyOwnerKey>& keys);
// The data thread's update of one owner: a bar series from its K-line store,
// a tick series (cycle 0, a tick chart's) takes the quote itself, its volume
// the lots traded since the series' previous quote. False for an unknown owner.
bool Pm_UpdatePolicy(PolicyOwnerKey key, const TickValue& tick);
// A strategy worker's update of its owner.
void Pm_UpdatePolicyOfKey(PolicyOwnerKey key, const TickValue& tick);
void Pm_UpdateImport(const TickValue& tick);
void Pm_UpdateImportForPolicy(int policyId, const TickValue& tick);
// Writes m_handleDatahrType of the owner's live formulas; the run-list
// length (0 for an unknown owner).
int Pm_SetHandleDataType(PolicyOwnerKey key, int value);
int Pm_GetHandleDataType(PolicyOwnerKey key);

// --- clearing and results ---
// Empties what the owner's instances computed (their bars, their drawing
// records, what a strategy's imported instances computed; with `clearStores`
// the K-line and tick stores of history instances); `hrType` 0 clears all,
// else only instances of that type.
bool Pm_ClearData(PolicyOwnerKey key, bool clearStores, int hrType);
// The instance's trade signals (appended to `trades`) and the text
// "<bars>|<first bar time>|<last bar time>" ("0|" without bars).
std::string Pm_GetPolicyDataText(PolicyOwnerKey key, int index, std::vector<TradeType>& trades);
// The instance's trade signals moved out of its book (left empty); none
// without such an instance.
std::vector<TradeType> Pm_TakePolicyTrades(PolicyOwnerKey key, int index);

// The instance recomputed over all bars of its series (the owner's first
// record; the K-line store, or the tick store for cycle 0): the formula is
// cleared with its drawing records, then runs once per bar, seeing each bar
// as its latest tick without bid and ask. The time of the last bar; -1
// without bars; 0 when the instance is not live or not of `hrType`.
// A strategy's commentary starts again first (Pm_SetPolicyResetFun).
//
// How the bars are walked: a formula over a K-line store reads the store 256
// bars at a time, never a whole copy. An instance over history alone (not
// REAL_DATA: back-tests, evaluation runs, the optimiser's runners) walks a
// shared history (Pm_GetHisDataToStore) in place, without the K-line lock:
// its bars (FormulaBars) see one more of the history a bar, the bars ahead
// asked for eight ahead, and the store's live part is read on in place while
// it holds the history's own next bars. A live instance keeps bars of its
// own, in room backed beside its run (plat::ReserveLargeBeside). The plain
// K-line is copied into the room its series kept from the last
// recomputation (long series prefaulted, plat::ReserveLarge), a shared
// history without the K-line lock, so runners over one period copy side by
// side. A formula that reads ahead (HasFutureData) runs over a copy of the
// bars, which are published on the host bridge as "C_<id>", "H_<id>" and
// "L_<id>".
double Pm_CalPolicyAllBars(PolicyOwnerKey key, int index, int hrType);
// Empties one instance's bars (history instances also their stores) and
// what it computed; false for an unknown owner or a released instance.
bool Pm_ClearImportData(PolicyOwnerKey key, int index);
// Empties the bars of every live instance of the owner and what they
// computed; stores and drawing records stay. False for an unknown owner.
bool Pm_ClearPolicyBars(PolicyOwnerKey key);
// Reads history bar files (listed oldest first, read newest first, 40,000
// records at a time) into the K-line store of `seriesKey`, or the tick
// store. Bar files go straight into the K-line store's history
// (Kline_LoadHisFiles), taking the blocks a block-by-block load from the
// newest file's end back would take (a store takes only blocks older than it
// holds); tick files are read through a pooled block (Pm_GetBigBuffer, a
// buffer of its own when the pool has none). A file that cannot be opened is
// skipped. False for an empty list.
bool Pm_GetHisDataToStore(const std::string& seriesKey, bool intoKline, const std::vector<std::string>& files);
// The same for hour, week and month bars (the store's overlapping blocks).
bool Pm_GetHisDataToStoreFix(const std::string& seriesKey, bool intoKline, const std::vector<std::string>& files);
// History bar files read into an empty K-line store are kept as one
// read-only series, keyed by the files (path, size, change time) and the
// block form: every other empty store asking for the same files while the
// series is held is bound to it instead of reading them again. A series is
// held while a store reads it, and while any scope of this kind lives (an
// optimiser run: its runners clear and reload the same period for every
// combination). A file that changes gives a new key, so nothing stale is read.
// A store that adds bars to a shared series takes a copy of its own first; a
// formula reads it in place, without the K-line lock.
// While one lives, a history request of a period (not one by bar count) is
// answered once: later owners asking for the same period get the same files
// without a request (an empty answer is asked again), so an optimiser run
// walks the period's day files, and derives its period files, once rather
// than for every combination; and a load of files that an earlier load in
// the scope checked and read binds to that series without looking at them
// again (an optimiser run's history is opened, checked and mapped once).
class HistoryShareScope {
 public:
  HistoryShareScope();
  ~HistoryShareScope();
  HistoryShareScope(const HistoryShareScope&) = delete;
  HistoryShareScope& operator=(const HistoryShareScope&) = delete;
};
// Series in the history share now (tests, tools).
size_t Pm_SharedHistoryCount();
// While a HistoryShareScope lives: the size of every bar file the shared
// series were read from (absolute paths), as they were looked at for the
// read, so that what the runs had is told without looking at them again.
std::map<std::string, std::uint64_t> Pm_HeldHistoryFileSizes();
// Bars of the first record of the owner's first live instance (past a "K线"
// instance left unfilled); -1 without one.
int Pm_GetBarCount(PolicyOwnerKey key);
// Whether the owner's "K线" instance takes a copy of its store's bars when
// the owner's run list is recomputed (default yes). An owner whose bars no
// chart draws (a command's evaluation runner) turns it off: a recomputation
// then costs one series of memory and one copy of it less, and leaves that
// instance empty. False for an unknown owner.
bool Pm_SetKlineFillOnRecompute(PolicyOwnerKey key, bool fill);
// Whether the owner's formulas keep the points of their plot lines (default
// yes). Off, PlotNumeric and the like store nothing (every other result,
// trades above all, stays the same): for runs whose lines no chart draws.
// The formulas' lines already held are emptied. False for an unknown owner.
bool Pm_SetPlotOutput(PolicyOwnerKey key, bool keep);
// The formula's own logic position (kept in step with the model's).
bool Pm_SynPolicyLogicPosition(PolicyOwnerKey key, int index, int longCount, double longAvg, int shortCount,
                               double shortAvg);
bool Pm_ReadPolicyLogicPosition(PolicyOwnerKey key, int index, int& longCount, double& longAvg, int& shortCount,
                                double& shortAvg);
// Opens the instance's log "system/error/FormulaLog/<policy id>.log" with
// the opener the shell set (by default the desktop's viewer); "".
std::string Pm_OpenPolicyLog(PolicyOwnerKey key, int index);
using PolicyLogOpener = std::function<void(const std::string& file)>;
void Pm_SetPolicyLogOpener(PolicyLogOpener opener);
// Opens a strategy log file (full path) the same way.
void Pm_OpenLogFile(const std::string& file);
// Called with a strategy's policy id before it is recomputed (the trading
// core's commentary store starts the strategy's rows again).
using PolicyResetFun = void (*)(int policyId);
void Pm_SetPolicyResetFun(PolicyResetFun fun);

// --- history recalculation and playback ---
// Owners with this many bars are not recomputed from a bar count.
inline constexpr int kMaxShownBars = 16888;

// The day whose close ends the bars up to `day` ("YYYYMMDD") when the contract
// service lists no trading days: `day` itself; for a Saturday or a Sunday the
// Friday before it (its evening session already trades the Monday). A text
// that is no date is given back as it is.
std::string Pm_HistoryCutFallbackDay(const std::string& day);

// What an owner asks the history-data service for: the bars of `count` up to
// `end`, the newest `count` bars, or the whole period from `start` to `end`
// (texts "YYYYMMDD"), of a series of `unitCount` `unit` ('t' ticks, 's', 'f',
// 'h', 'd', 'w', 'm').
struct PolicyHistoryRequest {
  enum Kind { UpTo, Newest, Period };
  Kind kind = UpTo;
  PolicyOwnerKey owner = 0;
  std::string code, start, end;
  int count = 0;
  int unitCount = 1;
  char unit = 'f';
};
// Where history files come from (null: the market-data requests; tests and
// tools set their own). The source fills the list with bar files, oldest first.
// Without a source, a Period request goes to
// Data_GetDataFromServerFromStartTime, an UpTo request with an end before
// today to the count overload of Data_GetDataFromServer (the days up to the
// end, newest first: no bar after the end day's close), other UpTo and Newest
// requests to Data_GetDataByCount (the owner key as the requester's handle,
// walking back from today's file). Requests go
// one at a time, whichever owners' runs ask, so a source need not be safe to
// call from several threads at once.
using PolicyHistorySource = std::function<void(const PolicyHistoryRequest&, std::vector<std::string>& files)>;
void Pm_SetHistorySource(PolicyHistorySource source);
PolicyHistorySource Pm_GetHistorySource();
// Bars asked for a series of `cycleSeconds` when `requested` bars are wanted:
// minute series of 5 minutes and more, and second series, ask more so that
// indicators start settled.
int Pm_HisBarRequestCount(int cycleSeconds, int requested);

// Recomputes every instance of the owner (handle data type 1 meanwhile), as
// the history recalculations below do too: when the run list recomputes a
// formula and also a K-line of 65,536 bars or more, the K-line's copy runs on
// a thread of its own beside the formula, joined before the owner's run ends.
void Pm_ReCalAllHisFormula(PolicyOwnerKey key, int hrType);
// Loads the history of the owner's live instances of `hrType` (each series
// once) and recomputes them; then the same for the import registry. The
// last bar time of the owner's last instance, -1 for an unknown owner.
std::int64_t Pm_UseHisCalPolicy(PolicyOwnerKey key, const std::string& start, const std::string& end, int hrType,
                                int barCount);
// The same from a start time (0: today; history data one day earlier) and a
// bar count: 0 for no bars, -1 for owner 0 or an owner holding
// kMaxShownBars bars or more (nothing changes).
std::int64_t Pm_UseHisCalPolicyFromKbarNum(PolicyOwnerKey key, std::int64_t startTime, int barCount, int hrType);
// A playback tick for the owner's history instances: new bars of their
// series, then one run each; a formula that reads ahead (HasFutureData) is
// recomputed whole at every tick. False for an unknown owner.
bool Pm_PlayBackCalPolicy(PolicyOwnerKey key, const TickValue& tick);
// The same tick for several owners in turn, in one share of the host lock (a
// replay's chart panes): a whole holder waits for all of them, runs of other
// owners go on beside. The import owner's tick comes after the share.
void Pm_PlayBackCalPolicies(const std::vector<PolicyOwnerKey>& keys, const TickValue& tick);
// The same for every instance of a model's owner, whatever its data type.
void Pm_ModalPlayBackCalPolicy(PolicyOwnerKey key, const TickValue& tick);
// A model's tick run over its history at full speed: every record of the
// period's tick files, oldest first, goes to the model's bar series, its
// imports and all imports, and the model's strategies run on it; 40,000
// records a read into one pool block. Nothing is delivered (a log line says
// so) when the pool has no block; a file that cannot be had is skipped.
void Pm_HistoryPlaybackForModal(PolicyOwnerKey key, const std::string& code, const std::string& start,
                                const std::string& end, int cycle, int policyId);
