// Evaluation runs: the programs that evaluate and tune strategies (the
// strategy editor, the evaluation program, the optimiser) replay the recorded
// market of one contract over a period into a strategy as fast as the data
// can be read, and read back what the strategy did.
//
// Each `RunModalClass` owns one strategy object with its formula instance in
// the host's store and runs it on a worker thread of its own (or on the
// caller's, see Prepare), either over the
// contract's history bars of the period (the host's history recalculation)
// or over its tick day files, record by record. A run's trades stay in the
// formula's own position book (handle data type 3): no order reaches the
// trading core or its local matching. The worker keeps the normal priority.
//
// A tick-file run reads the contract's day files ("hisdata/t/<code>-t-<date>.dat"),
// listed newest first and run from the last entry, so the records arrive
// oldest first; 40,000 records a read into one pool block; every record gets
// the runner's whole contract code (option codes are longer than nine
// characters). Only files dated inside the period are read
// (Data_KeepDayFilesInRange: the listing adds the trading day after a Friday
// end). The files are listed without fetching; each is fetched when the run
// reaches it (Data_DownloadFileFromFileName). A day file that cannot be had,
// or holds no tick, is skipped; the run keeps it with what was wrong with it
// (SkippedFiles). A run ends Complete, Stopped or Failed with a reason: no
// data in the period, no pool block, a file that cannot be opened or read
// (named).
//
// A runner keeps the room of the history its runs load (HistoryRoomScope) and
// the read-only history its last bar run read: a next run over the same files
// (path, size, change time) reads none of them; when they did change, the
// older series' room becomes the kept room, so a runner holds one series and
// one room while it lives.
//
// The process keeps one list of runners; the flat `Evaluation_` operations
// act on it, most of them on its first runner. They are called from one
// window thread; each runner's worker only runs `Handle`. Stops and releases
// wait for the worker to end, so results are read and runners destroyed only
// once nothing writes them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "marketdata/kline.h"
#include "settings/strategysettings.h"
#include "strategyhost/runpolicy.h"

// How a run ended (`None` before the first start).
enum class EvaluationRunState { None, Running, Complete, Stopped, Failed };

// Where a tick-file run finds the files of a period (newest first, the order
// the history-data service lists them). Null: the history-data service.
using EvaluationFileSource =
    std::function<void(const std::string& code, const std::string& start, const std::string& end,
                       std::vector<std::string>& files)>;
void Evaluation_SetFileSource(EvaluationFileSource source);

class RunModalClass {
 public:
  // Builds the runner from model settings and creates its strategy; a
  // negative policy id means no strategy (see PolicyId). The settings' automatic
  // trading (lots, time windows, `dAddPrice` = `addJump` price steps added to
  // every order) reaches the strategy's formula.
  explicit RunModalClass(const AutoTradeParam& param);
  // Stops and joins the worker first.
  ~RunModalClass();
  RunModalClass(const RunModalClass&) = delete;
  RunModalClass& operator=(const RunModalClass&) = delete;

  // Parameter values, one per parameter of the strategy's description, in
  // order; the strategy is bound again with them. The parameter text
  // ("%.2f" each, joined by ","; with `wholeNumbers` "%d" each, the form the
  // optimiser keys its results by); empty without a description.
  std::string SetVar(const std::vector<double>& values, bool wholeNumbers = false);
  // New settings: strategy name, contract, run mode, trade mode and cycle;
  // the strategy is bound again to that contract and cycle.
  void ApplySettings(const AutoTradeParam& param);
  // Starts a run over [start, end] ("YYYYMMDD") with the initial capital.
  // `barsMode`: the history bars of the period through the host's history
  // recalculation; otherwise the tick day files of the period. False (and
  // nothing changes) when the trade mode is not 1 or the worker still runs.
  // A start empties the history walk of the strategy's owner key
  // (Data_ResetRequestEntry), so its history is read afresh.
  bool Start(const std::string& start, const std::string& end, long long capital, bool barsMode);
  // A run on the caller's thread, for a program that keeps threads of its
  // own (the optimiser): what Start does before its worker begins. True when
  // the run is armed (IsRunning; a stop request from now on ends it early),
  // then `Handle` runs it on the calling thread. False as Start, and also
  // while a run is in progress.
  bool Prepare(const std::string& start, const std::string& end, long long capital, bool barsMode);
  // The trading days of the contract's K-line range [start, end] (the run's
  // progress length), as Prepare asks the contract service for them once a
  // range; a pool of runners over one range asks once, before its runs, and
  // hands the count to each (UseRangeDays): runs side by side then take no
  // lock of the contract service (nor the C library's time-zone lock).
  static std::size_t RangeDays(const std::string& code, const std::string& start, const std::string& end);
  void UseRangeDays(const std::string& start, const std::string& end, std::size_t days);
  const std::string& Code() const { return m_code; }
  // The worker body.
  void Handle();
  // Progress: done and total, and the file in work (tick files).
  void Progress(int& done, int& total, std::string& current);
  // Clears the running flag and waits for the worker to end.
  void Stop();
  // Clears the running flag and asks the strategy to stop, without waiting:
  // a bar run ends after the bar in hand, a tick run after the record in
  // hand, and a script loop within a few thousand turns (the formula's
  // LoopTurn). Any thread.
  void RequestStop() {
    m_stop.asked.store(true);
    m_running = 0;
  }
  // Waits for the worker to end by itself.
  void Wait();
  // The done value of a history-bar run: while the host's count `count` is
  // below three quarters of `total` (Progress passes the period's trading
  // days + 10) each call reports one more (`step`), from then on the count
  // itself.
  static int BarsProgress(int count, int total, int& step);
  // Sees every tick record on the worker before the strategy does (set
  // before a start).
  void SetRecordObserver(std::function<void(const TickValue&)> observer) { m_observer = std::move(observer); }
  // Watches the strategy's walk over the history of a bar run (set before a
  // start; null: none): called on the worker after every
  // kPolicyWalkWatchBars bars with the strategy's formula, whose book the
  // watcher may read there. Any thread before the start.
  void SetWalkWatch(PolicyWalkWatch watch) { m_walkWatch = std::move(watch); }

  // Called on the worker with `arg` when a run ends, after the run's last
  // write: it may read results, but must not change the runner list.
  void SetEndCallback(std::function<void(int)> callback, int arg);
  // The trade mode of the runner and its settings (7: left out of a start of all).
  void SetTradeMode(int mode);
  // A catalogue indicator created beside the strategy under its owner key
  // and bound to its contract and cycle; null for a name without module or
  // a module that does not load.
  IndicatorInfo* AddIndicator(const std::string& name);
  // Takes the indicator of that policy index off the strategy's list and
  // releases its instance; never one of the strategy's own two instances.
  void RemoveIndicator(int policyIndex);

  bool IsRunning() const { return m_running.load() != 0; }
  bool HasWorker() const { return m_thread.joinable(); }
  int PolicyId() const { return m_policyId; }
  PolicyOwnerKey OwnerKey() const { return m_policy.OwnerKey(); }
  const AutoTradeParam& Settings() const { return m_param; }
  int TradeMode() const { return m_tradeMode; }
  const std::string& ParamText() const { return m_paramText; }
  RunPolicyClass& Policy() { return m_policy; }
  // Whether a bar run copies the period's bars into the strategy's K-line
  // instance, the bars a chart of the run draws (`Evaluation_GetResultList`;
  // default yes). Programs that draw none (the back-test and optimise
  // commands) turn it off: a run costs one series of memory and a copy less.
  void SetChartBars(bool copy) { Pm_SetKlineFillOnRecompute(m_policy.OwnerKey(), copy); }
  // Whether the strategy keeps its plot lines (PlotNumeric's points, the
  // lines a chart of the run draws; default yes). The back-test and
  // optimise commands read only the trades: without the lines a run writes
  // two values a bar less and takes no memory for them. Applied at each start.
  void SetPlotLines(bool keep) { m_plotLines = keep; }
  bool PlotLines() const { return m_plotLines; }
  // How the last run ended and why, for a failed one.
  EvaluationRunState State() const { return m_state.load(); }
  std::string StateText() const;
  // The tick files the last run skipped because they could not be had (not
  // there and not fetched, or of no use) or held no tick, oldest first, each
  // with what was wrong with it before the fetch: "missing", "empty", "<n>
  // bytes, not a whole number of 120-byte bars", or "not tick data" (a file
  // the fetch threw away). Empty for a bar run. Read once the run has ended.
  std::vector<std::pair<std::string, std::string>> SkippedFiles() const;
  // The trade signals of the strategy, refilled from its book.
  std::vector<TradeType>& RefillResults();

  std::vector<std::string> m_allFileVec;  // tick files of the period, newest first
  std::atomic<int> m_runCount{0};
  std::atomic<int> m_testIndex{0};

 private:
  void RunBars();
  void RunFiles();
  void Finish(EvaluationRunState state, const std::string& text);
  void HoldHistory();
  int CycleSeconds() const;

  // The room of the history each run loads is kept for the next run.
  HistoryRoomScope m_historyRoom;
  // The read-only histories the last bar run read: the next run over files
  // that have not changed (path, size, change time) is bound to them instead
  // of reading the files again.
  std::vector<HistoryBars::Shared> m_heldHistory;
  RunPolicyClass m_policy;
  std::string m_code;
  std::string m_policyName;
  int m_runMode = 0;
  int m_tradeMode = 0;
  std::string m_startText, m_endText;
  AutoTradeParam m_param;
  AutoTradeParam m_rebindParam;
  std::thread m_thread;
  std::atomic<int> m_running{0};
  // The run's stop request, on every bound record of the strategy's owner.
  FormulaStopRequest m_stop;
  std::vector<TradeType> m_results;
  int m_total = 0;
  // The trading days of the last K-line range prepared (code, start, end).
  std::string m_daysRange;
  std::size_t m_rangeDays = 0;
  int m_cycleCount = 0;
  char m_cycleUnit = 0;
  bool m_barsMode = false;
  int m_policyId = -1;
  std::function<void(int)> m_endCallback;
  std::function<void(const TickValue&)> m_observer;
  PolicyWalkWatch m_walkWatch;
  int m_endArg = 0;
  std::string m_paramText;
  int m_progressStep = 0;
  bool m_plotLines = true;
  std::atomic<EvaluationRunState> m_state{EvaluationRunState::None};
  mutable std::mutex m_stateLock;  // m_stateText, m_skippedFiles
  std::string m_stateText;
  std::vector<std::pair<std::string, std::string>> m_skippedFiles;  // file, what was wrong
};

// --- the runner list ---
// A runner from the settings, appended to the list when its strategy was
// created. The policy id (>= 0), else the negative result of the strategy's
// creation (-1 no module or not loadable, -2 a module of another engine).
int Evaluation_CreatModal(const AutoTradeParam& param);
// Why the last create failed ("" after a successful one).
std::string Evaluation_GetLastError();
// Why a runner of `strategy` has no module, by its PolicyId: -2 a module of
// another compiler engine, any other a module that does not load.
std::string Evaluation_ModuleLoadFailure(int policyId, const std::string& strategy);
// Starts every runner whose settings' trade mode is not 7.
void Evaluation_StartAll(const std::string& start, const std::string& end, long long capital, bool barsMode);
// Starts runner `index` (nothing when there is no such runner).
void Evaluation_StartOnePolicy(const std::string& start, const std::string& end, long long capital, bool barsMode,
                               int index);
// SetVar of the first runner; empty without runners.
std::string Evaluation_SetVar(const std::vector<double>& values);
// RunModalClass::ApplySettings of the first runner (the request may have
// changed since it was made); false without runners.
bool Evaluation_ApplySettings(const AutoTradeParam& param);
// Writes the values into the block's parameters and hands them to the first
// runner's instance the block describes, whose computed bars count as not
// computed from then on (never the plain K-line's). Always "".
std::string Evaluation_SetParamValues(const std::vector<double>& values, IndicatorInfo* block);
// (name, value without decimals) of each parameter of the first runner's
// strategy, appended; false without a runner or description.
bool Evaluation_GetParams(std::vector<std::pair<std::string, std::string>>& params);
// The first runner's strategy description with its trades (refilled) and
// its parameter text; false (record untouched) without runners.
bool Evaluation_GetIndicatorInfo(PolicyIndicatorInfo& info);
// The bars the first runner's strategy ran over; null without runners.
std::vector<TickValue>* Evaluation_GetResultList();
// RunModalClass::SetChartBars of runner `index`; false for no such runner.
bool Evaluation_SetChartBars(int index, bool copy);
// RunModalClass::SetPlotLines of runner `index`; false for no such runner.
bool Evaluation_SetPlotLines(int index, bool keep);
// RunModalClass::SetWalkWatch of runner `index`; false for no such runner.
bool Evaluation_SetWalkWatch(int index, PolicyWalkWatch watch);
// RunModalClass::UseRangeDays of runner `index`: a caller that worked out the
// range's trading days already hands their count; false for no such runner.
bool Evaluation_UseRangeDays(int index, const std::string& start, const std::string& end, std::size_t days);
// Summed progress of the runners; `text` becomes "正在评测 <date> 的数据"
// for a runner working a file whose name holds "-t-<date>".
void Evaluation_GetProgress(int& done, int& total, WideString& text);
// True when no runner is running.
bool Evaluation_IsAllStopped();
// How runner `index` ended; `text` says why for a failed run.
EvaluationRunState Evaluation_GetRunState(int index, std::string& text);
// RunModalClass::SkippedFiles of runner `index`; empty out of range.
std::vector<std::pair<std::string, std::string>> Evaluation_GetSkippedFiles(int index);
int Evaluation_RunnerCount();
// Appends the settings of every listed runner, in list order (switched-off
// strategies included).
void Evaluation_GetAllParam(std::vector<AutoTradeParam>& out);
// Stops every runner (each worker joined); results stay.
void Evaluation_StopAll();
// Asks every runner to stop (RequestStop) without waiting for its worker;
// the window thread then watches Evaluation_IsAllStopped.
void Evaluation_RequestStopAll();
// Waits until every started runner has ended by itself.
void Evaluation_WaitAll();
// Stops and destroys the first runner; false for an empty list.
bool Evaluation_DeleteFirst();
// Stops and destroys every runner.
void Evaluation_Release();

// --- the editor's forms ---
// Releases any runner left (workers joined) and loads the indicator list of
// the logged-in user again.
void Evaluation_Init();
// A catalogue indicator created beside the first runner's strategy, under its
// owner key, bound to the strategy's contract and cycle; an indicator not
// drawn on the main chart gets sub-chart 1. Its description, appended to the
// strategy's indicator list; null without runners or for an unknown name.
IndicatorInfo* Evaluation_AddIndicator(const std::string& name);
// Takes the indicator off the first runner's list and releases its instance
// (also when the list did not hold it); the strategy's own two instances
// are never released this way.
void Evaluation_RemoveIndicator(const IndicatorInfo* block);

// --- by runner index: the evaluation program and the optimiser ---
// What a runner produced, for the one that asks by index.
struct EvaluationModalResult {
  std::string strName;         // the strategy (model) name of the settings
  std::string strFormulaName;  // the formula's own name
  IndicatorInfo* indicatorInfo = nullptr;       // the strategy's description
  IndicatorInfo* klineIndicatorInfo = nullptr;  // the bars' description
  std::string strParam;                         // the runner's parameter text
  std::vector<TradeType> trades;                // a copy of the strategy's book
};
// A copy of every runner's settings, in list order.
std::vector<AutoTradeParam> Evaluation_GetAllParam();
// Stores the trade mode of runner `index` (7: left out of the next start);
// nothing for an index out of range.
void Evaluation_ChangeRunMode(int index, int mode);
// Stops and deletes runner `index`; the later ones move up. False out of range.
bool Evaluation_DelModal(int index);
// The result of runner `index`; an empty record out of range.
EvaluationModalResult Evaluation_GetModalResult(int index);
// The same, its trades taken out of the strategy's book (no copy of them):
// the book is empty afterwards, for a caller that reads it once at the end.
EvaluationModalResult Evaluation_TakeModalResult(int index);
// SetVar of runner `index` with whole-number text ("5,20,3"); "" out of range.
std::string Evaluation_SetVar(const std::vector<double>& values, int index);
// -1 without runners, 1 when the first runner runs strategy `name`, else 0.
int Evaluation_IsLoaded(const std::string& name);
// The call-back runner `index` makes with `arg` on its worker when a run
// ends, after its last write; the runner counts as running until it has
// returned. False out of range or while the runner runs.
bool Evaluation_SetEndCallback(int index, std::function<void(int)> callback, int arg);
