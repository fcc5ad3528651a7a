// A back-test run over the strategy host's evaluation runners: the checks of
// a start (with the evaluation window's texts), strategies from the
// catalogue, from a module file or from a script built for this run only,
// the start, and what the runners found afterwards.
//
// Runners are created in list order (runner index = list position; their
// K-line instances take no copy of the bars, Evaluation_SetChartBars), the
// --param values are set by index and the runners start together;
// afterwards each runner's trades and end state are read by index, and a
// K-line run's bars are copied from the runner's K-line store (the bars it
// ran over) for the report, only when files are written (--out); from the
// history files (Kline_ReadBarFile) when the store holds none of the range.
//
// Without the servers a run reads the installation alone: the day files
// already in "hisdata/", the trade-date index kept from the tick server's
// last answer ("hisdata/index/<code>.json") and the fee schedules kept from
// the business server ("config/fee/<product>.json"); a K-line run whose
// contract has no trade-date index stops before it starts and says so.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/http.h"
#include "scorecard/backtestargs.h"
#include "scorecard/backtestoutput.h"
#include "scorecard/bookingrows.h"
#include "scorecard/runmodules.h"
#include "settings/strategysettings.h"

struct BacktestRequest {
  std::int64_t from = 0;  // local day starts
  std::int64_t to = 0;
};

// Checks that need no installation: the dates, the range against today,
// the capital, --out, --combine against the strategies given, --save-config
// with strategies of the catalogue. Empty when the request may go on.
std::string PrepareBacktestRequest(const BacktestArgs& args, BacktestRequest& request,
                                   std::int64_t now = 0 /* 0: the clock */);

// The data servers of the run (history data, trade dates and tick files,
// and any other the run asked) that failed it, one message each: one that
// takes no connection or sent no answer in time ("cannot reach the
// history-data server HOST:PORT: reason"), one that answered with an error
// status or an answer of no use ("the history-data server HOST:PORT answered
// HTTP 500 (/path)"); empty when none did. A run that found no data says
// these after its own message: a failing server is no empty period.
std::vector<std::string> UnreachableDataServers();

// The run's memory of the data servers that refused, could not be found or
// gave no answer in time, installed for every request while it lives: such a
// server is tried once per run, later requests to it fail at once (no
// connection, no pause); UnreachableDataServers names what it noted. A
// command (backtest, optimise, replay) makes one on its main thread before
// the run opens the servers, and calls refused.StopRequests() when the run is
// asked to stop, which ends a request that waits.
struct BacktestServerMemory {
  HttpRefusedServers refused;
  HttpRefusalScope installed{refused};
};

// Whether runner `index`'s strategy imports indicators of other periods
// (its source's import block): a K-line run opens it at other prices than a
// tick run would.
bool RunnerImportsOtherPeriods(int index);
// Why runner `index` (strategy `name`) did not cover its range: "" when it
// did, "stopped" when a stop cut it short, else "name: why".
std::string RunnerEndNote(int index, const std::string& name);

class HistoryShareScope;

class BacktestSession {
 public:
  BacktestSession() = default;
  // Releases the runners; the run's private folder goes with its modules.
  ~BacktestSession();
  BacktestSession(const BacktestSession&) = delete;
  BacktestSession& operator=(const BacktestSession&) = delete;

  // Sets up the installation and the servers, opens the user's evaluation
  // database when a record or configuration option asks for it, loads the
  // strategy list of --config, checks every contract (known, a trading day
  // in the range), prepares every strategy and creates its runner with its
  // parameters. The first problem found, else empty.
  std::string Open(const BacktestArgs& args, const BacktestRequest& request);
  // The part of Open before any strategy: installation, servers, the log
  // file, the evaluation database and --config when asked for, every
  // contract checked, the run's private folder and the host. The optimiser
  // creates its own runners after it.
  std::string OpenHost(const BacktestArgs& args, const BacktestRequest& request,
                       const std::string& logFile = "system/error/eval.txt");
  // A strategy ready to load: a catalogue name as it is; a module file, or a
  // script built for this run, listed under a name of this run only. `name`
  // is what runners load, `display` what is shown.
  std::string PrepareStrategy(const BacktestStrategyArg& arg, std::string& name, std::string& display);
  // What OpenHost found worth telling: a contract without a fee schedule
  // (commissions counted as 0), a K-line run's trading days before today
  // that the contract's trade-date index lists no bars of.
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // After a K-line run: for each contract, the trading days of the range that
  // the trade-date index lists but whose minute-bar day file the run had not
  // whole (missing, empty, or cut off: not a whole number of bars), named with
  // the file and what is wrong with it; one warning a contract, none when
  // every day was there. Days the index lacks are Warnings()' already.
  // After a --ticks run: the same of the tick day files the runners skipped
  // as not to be had (missing and not fetched, empty, or of no use), named
  // with what was wrong with each before the fetch ("holds no ticks of").
  // A day file the runs read is judged by the size it was read with.
  std::vector<std::string> HistoryGaps() const;
  // The same of runs whose runners the session did not make (the
  // optimiser's): their contracts and cycles, and for --ticks each
  // contract's tick files its runners skipped (file, what was wrong).
  using SkippedTickFiles = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
  // `readSizes`: the sizes the runs read day files with (absolute paths,
  // Pm_HeldHistoryFileSizes); such a file is judged by that size, not
  // looked at again.
  std::vector<std::string> HistoryGaps(const std::vector<BacktestStrategyArg>& runs, const SkippedTickFiles& skipped,
                                       const std::map<std::string, std::uint64_t>& readSizes = {}) const;
  // What --config loaded, one line per strategy run (empty without --config).
  const std::vector<std::string>& LoadedConfig() const { return m_loaded; }
  // Keeps the runners' strategy list under `name` (one transaction): empty,
  // or why nothing was stored.
  std::string SaveConfig(const std::string& name);
  // The contracts of the strategies, in runner order.
  std::vector<std::string> Codes() const;
  // Books each strategy's report record beside its run (a K-line run that
  // writes files): a BookingRows a strategy, fed by its runner's walk as it
  // goes, with commissions and terms from `facts`, which the caller keeps
  // until the files are written. Before Start. Main thread.
  void BookBeside(const ContractFacts& facts);
  void Start();
  // The record booked beside the run of the output's strategy `index` when
  // it is the one the files would book for `s` (BookingRows::Take over
  // its own trades, so the results need not be computed first), else
  // nothing. Once a strategy, after Collect (the stream stays until the
  // session ends: the runner keeps its watch); reads only `s.strategy` and
  // `s.bars`; strategies apart may be taken on threads side by side.
  std::optional<ReportRecord> TakeBooking(std::size_t index, const BacktestStrategyOutput& s,
                                          const EvaluationSettings& settings);
  // The rows of trades.csv and paired.csv of the first strategy written while
  // it ran (BookingRows::StreamRows), when its record was taken; else
  // nothing. Once, after TakeBooking of the first strategy was called (it
  // waits for that to end). Any one thread.
  StreamedRows TakeStreamedRows();
  // Waits until every runner has ended, at most `most`; true when they have.
  // The runners tell their end, so the wait ends with the run, not with the
  // next look at it.
  bool WaitEnd(std::chrono::milliseconds most);
  // The strategies whose runners have not ended yet (display names).
  std::vector<std::string> StillRunning();
  // The runners' trades and how they ended, with the bars of a K-line run
  // (when files are written).
  // The run is marked "未完成: stopped" only when a stop cut a runner short
  // (one asked after the last bar leaves it whole); a runner that has not
  // ended (it did not answer the stop) is left out, its trades unread, and
  // named in the note. Main thread.
  BacktestOutput Collect();
  // The run's settings as Collect gives them (capital, range, data kind,
  // start time).
  EvaluationSettings RunSettings() const;
  // Ends the process with `status` once everything the run tells is out
  // (its files written and closed): removes the run's private folder,
  // flushes standard output and error, and leaves the runners, their K-line
  // stores and the modules to the system instead of freeing them piece by
  // piece (about 10 ms at the end of a million-bar run). Returns, doing
  // nothing, in a build with a leak checker (whose check at exit must find
  // everything freed) and when the user's evaluation database is open
  // (--save-records, --save-config, --config), which then closes as usual.
  // Main thread, no other thread of the run still working; a joined history
  // still being written (JoinedHistory) is waited for first.
  void ExitAtOnce(int status);

 private:
  std::string LoadConfig();

  BacktestArgs m_args;
  BacktestRequest m_request;
  RunModules m_modules;  // the run's own 0700 folder and module files
  std::vector<std::string> m_warnings;
  std::vector<EvaluationStrategy> m_strategies;
  std::vector<std::string> m_modelNames;  // each runner's strategy name without parameters
  std::vector<AutoTradeParam> m_saved;    // --config: the saved set-up of each strategy of m_args
  std::vector<std::string> m_loaded;
  std::map<std::string, std::size_t> m_rangeDays;  // by contract: the range's trading days (OpenHost)
  std::string m_startedAt;
  bool m_opened = false;
  std::mutex m_endLock;
  std::condition_variable m_ended;
  std::size_t m_endedCount = 0;
  std::vector<bool> m_runnerEnded;  // by runner index, under m_endLock
  // By runner index (null: booked after the run); destroyed after the
  // runners' workers are joined (the destructor's body).
  std::vector<std::unique_ptr<BookingRows>> m_bookings;
  // From Start on: the history the runners read is looked at once, and the
  // sizes its day files were read with tell HistoryGaps what the run had.
  std::unique_ptr<HistoryShareScope> m_share;
};
