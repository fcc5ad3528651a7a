// backtest: the evaluation program's run from the command line. Up to 20
// strategies over one date range with one capital, on history bars or tick
// day files; prints the 35 result rows and writes the output files.
//
// --server is the history-data service; the tick-data service (trade dates,
// tick files) is that host at port 9018, as the evaluation program derives
// it, or --tick-server. With --user: --save-records prints "stored m,
// skipped n (names)" and refuses a run that ended early unless --force;
// --save-config NAME keeps the strategy list (catalogue strategies only, not
// their --param values) before the run starts; --config NAME runs a saved
// list in place of --strategy, printing each strategy with its price offset
// (ticks, and money of the contract's current tick); a saved strategy that
// is switched off or can no longer be loaded is left out with a warning.
// The --out folder is made and tried before the run starts; a run without
// --combine removes a combinations.csv an earlier run left there. A cycle of
// seconds needs --ticks (the history service keeps no second bars) and a
// count that is a multiple of 5 (the host builds no bars of 1s or 7s), else
// it is refused (a saved configuration's is left out, warned). A strategy
// that never traded shows its contract, cycle, range, capital and "0 次" in
// its column. Without --out it neither reads the bars back nor makes the
// files' contents, and goes on to the results as soon as the last runner
// tells its end.
//
// Ctrl-C (SIGINT) or SIGTERM says "stopping (Ctrl-C)" or "stopping
// (SIGTERM)", asks the runners to stop (a bar run ends after the bar in
// hand, a script's loop within a few thousand turns) and writes what they
// found, marked "未完成: stopped" unless every runner had covered its range;
// exit 128 + the signal (130, 143). A runner that has not answered within
// 2 s is cut: named, left out of the results, and the program ends without
// it. A second signal ends the program at once. One before the run starts
// (a script being built) ends with 130 or 143, nothing run or written, and
// the run's private folder removed.
//
// Exit status: 0 done; 1 could not start or did not end complete; 2 misuse
// (no arguments: the usage); 130 or 143 stopped by SIGINT (Ctrl-C) or
// SIGTERM (files written, marked unfinished when the stop cut the run); 5 a --strategy file refused (a module or script path that is
// no regular file, e.g. a FIFO or /dev/zero, or holds more than 4 GiB: named,
// nothing opened, run or written).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "compose.h"
#include "foundation/http.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "marketdata/joinedhistory.h"
#include "marketdata/tradingtime.h"
#include "platform/cli.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "reports/contract_facts.h"
#include "scorecard/backtestargs.h"
#include "scorecard/backtestoutput.h"
#include "scorecard/backtestrun.h"
#include "scorecard/evaluationstore.h"
#include "scorecard/progressbar.h"
#include "scorecard/runmodules.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"

namespace {

// The stop signal caught (0: none yet).
std::atomic<int> g_stopSignal{0};
void OnInterrupt(int signal) { g_stopSignal.store(signal); }
bool StopAsked() { return g_stopSignal.load() != 0; }

constexpr int kExitFailed = 1;
// How long the runners have to answer a stop before the run is cut.
constexpr auto kStopAnswerTime = std::chrono::seconds(2);

int StoppedBeforeTheRun(const CLI::App& app) {
  plat::PrintError(app, "stopped before the run started: nothing run, no file written");
  return plat::StopSignalExitStatus(g_stopSignal.load());
}

}  // namespace

int main(int argc, char** argv) {
  // Bar times, trading days and the files' texts are in exchange time,
  // whatever zone the shell runs in.
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Back-tests strategies over history bars or tick day files: prints the 35 result rows\n"
               "(a column per strategy, \"组合结果\" when two or more traded) and writes trades.csv,\n"
               "paired.csv, equity.csv, report.html and report.json into --out; --combine K ranks every combination of K\n"
               "strategies (combinations.csv) and prints the best one's rows. With --user, --save-records\n"
               "stores the results as evaluation records and --save-config/--config keep and run a strategy list.",
               "backtest"};
  plat::SetUpCommandLine(app);
  BacktestCommandLine line(app);
  app.footer(
      "A script (.txt) is built for this run only; its compiler errors are printed as they come.\n"
      "Ctrl-C or SIGTERM stops the run and writes what was found so far, marked unfinished.\n\n"
      "Exit status: 0 done; 1 the run could not start or did not end complete (named on standard\n"
      "error); 2 misuse; 130/143 stopped by Ctrl-C/SIGTERM; 5 a --strategy file refused (not a regular file, or above\n"
      "4 GiB: named, never opened).");
  if (argc <= 1) {
    std::fputs(app.help().c_str(), stderr);
    return plat::kExitUsage;
  }
  if (auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  BacktestArgs args;
  if (auto error = line.Collect(args)) return plat::UsageError(app, *error);
  // Strategy files are looked at before anything is opened, built or run.
  for (const auto& s : args.strategies) {
    if (auto refused = RunModules::RefusedStrategyFile(s.strategy)) {
      plat::PrintError(app, *refused);
      return kExitRefusedFile;
    }
  }

  BacktestRequest request;
  std::string problem = PrepareBacktestRequest(args, request);
  if (!problem.empty()) return plat::UsageError(app, problem);

  // The runners' ids (two each) are taken now, the counter's write and sync
  // going on beside the host's set-up (a run that then fails leaves the
  // block's ids unused, as any block may); the kept trade-date indexes the
  // bars' day files are found through are read beside it too. Both in the
  // installation chosen now.
  if (!args.dir.empty()) RunModules::UseInstallation(args.dir);
  // The HTTP library's set-up (the fee schedules are asked for) beside it all.
  const std::jthread httpSetUp(Http_SetUpAhead);
  const PolicyIdsAhead idsAhead(2 * static_cast<int>(args.strategies.size()));
  std::vector<std::unique_ptr<KeptIndexReadAhead>> indexesAhead;
  if (!args.ticks) {
    std::set<std::string> codes;
    for (const auto& s : args.strategies) codes.insert(s.code);
    for (const std::string& code : codes) indexesAhead.push_back(std::make_unique<KeptIndexReadAhead>(code));
  }

  // The first Ctrl-C stops the run and has what was found written; a second
  // one, while the runners end, ends the program at once (files already
  // written stay whole: each is renamed into place). Caught from here on, so
  // one during the preparation (a script being built) also ends through the
  // session, which removes its private folder.
  ComposeBacktest(OnInterrupt);
  // A script being built is stopped with the program: its build leaves nothing.
  RunModules::WatchStop(g_stopSignal);
  BacktestServerMemory servers;

  BacktestSession session;
  problem = session.Open(args, request);
  if (StopAsked()) return StoppedBeforeTheRun(app);
  if (!problem.empty()) {
    plat::PrintError(app, problem);
    return kExitFailed;
  }
  for (const std::string& warning : session.Warnings()) plat::PrintError(app, "warning: " + warning);
  if (!args.config.empty()) {
    std::printf("configuration %s:\n", args.config.c_str());
    for (const std::string& line : session.LoadedConfig()) std::printf("  %s\n", line.c_str());
  }
  if (!args.saveConfig.empty()) {
    problem = session.SaveConfig(args.saveConfig);
    if (!problem.empty()) {
      plat::PrintError(app, problem);
      return kExitFailed;
    }
    std::printf("configuration %s saved: %zu strategies%s\n", args.saveConfig.c_str(), args.strategies.size(),
                std::any_of(args.strategies.begin(), args.strategies.end(), [](const auto& s) { return !s.params.empty(); })
                    ? " (without their --param values: a configuration runs each with its settings file's)"
                    : "");
  }
  // The output folder is made and tried before the run (after the checks,
  // which touch nothing), so its results are not lost at the end of a long one.
  if (!args.out.empty()) {
    problem = PrepareOutputFolder(args.out);
    if (!problem.empty()) {
      plat::PrintError(app, "--out " + args.out + ": " + problem);
      return kExitFailed;
    }
  }
  std::fflush(stdout);

  if (StopAsked()) return StoppedBeforeTheRun(app);

  ProgressBar bar(::isatty(STDERR_FILENO) == 1, [](const std::string& s) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
  });
  // The figures ask for the contracts' facts at every fill: asked once, before
  // the run when files are written (their records are booked beside the run).
  std::unique_ptr<SnapshotContractFacts> facts;
  if (!args.out.empty()) {
    facts = std::make_unique<SnapshotContractFacts>(session.Codes());
    session.BookBeside(*facts);
  }
  session.Start();
  bool stoppedByUser = false;
  std::vector<std::string> unanswered;  // strategies cut after a stop they did not answer
  // The first round always draws, however short the run.
  bool ended = false;
  for (bool first = true;; first = false) {
    // A stop asked for is honoured even when the runners end meanwhile.
    if (StopAsked()) {
      stoppedByUser = true;
      bar.Finish();
      plat::PrintError(app, "stopping (" + plat::StopSignalName(g_stopSignal.load()) +
                                "): the strategies end and what they found is written, marked unfinished");
      // A request to a data server that waits gives up too.
      servers.refused.StopRequests();
      Evaluation_RequestStopAll();
      // A strategy that does not answer in time is cut: left out, named.
      if (!session.WaitEnd(kStopAnswerTime)) {
        unanswered = session.StillRunning();
        std::string names;
        for (const std::string& n : unanswered) names += (names.empty() ? "" : ", ") + n;
        plat::PrintError(app, "cut: " + names + " did not answer the stop within 2 s; left out of the results");
      }
      break;
    }
    if (ended || (!first && Evaluation_IsAllStopped())) break;
    int done = 0, total = 0;
    WideString text;
    Evaluation_GetProgress(done, total, text);
    bar.Update(done, total, Str_WideToMultiByte(text, 65001), ProgressBar::Clock::now());
    // The bar moves at most every 100 ms, and a stop is looked for as often;
    // the end itself wakes the wait at once.
    ended = session.WaitEnd(std::chrono::milliseconds(100));
  }
  // The workers are past their end call-backs once joined (a cut one is
  // never joined: the program ends without it, below).
  if (unanswered.empty()) Evaluation_WaitAll();
  bar.Finish();
  // Days whose bars the run did not have: looked for beside the reckoning of
  // the results (years of day files take milliseconds to look at), said
  // before the table.
  std::future<std::vector<std::string>> gapsFound;
  if (!stoppedByUser) gapsFound = std::async(std::launch::async, [&session] { return session.HistoryGaps(); });

  BacktestOutput output = session.Collect();
  if (!facts) facts = std::make_unique<SnapshotContractFacts>(session.Codes());
  // The records booked beside the run, with their pages, are taken while the
  // results are computed (each reads only its strategy's trades and bars).
  std::vector<std::future<std::optional<EarlyRecord>>> early;
  if (!args.out.empty())
    for (std::size_t i = 0; i < output.strategies.size(); ++i)
      early.push_back(std::async(std::launch::async, [&session, &output, i]() -> std::optional<EarlyRecord> {
        std::optional<ReportRecord> record = session.TakeBooking(i, output.strategies[i], output.settings);
        if (!record) return std::nullopt;
        return MakeEarlyRecord(std::move(*record));
      }));
  // The files are made only when they are written, and written as they are
  // made (a ranking's file after the search): begun beside the results, each
  // part that needs them waiting for them.
  std::vector<OutputFile> files;
  // What the files were made from: kept to the end, where a run that ended
  // well leaves it to the system.
  std::shared_ptr<const void> filesMemory;
  std::promise<void> resultsComputed;
  const std::shared_future<void> computed = resultsComputed.get_future().share();
  std::string filesProblem;               // why the files were not written
  std::future<std::string> filesWritten;  // the same, once they are
  if (!args.out.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(args.out, ec);
    if (ec) {
      filesProblem = "--out " + args.out + ": " + ec.message();
    } else {
      filesWritten = std::async(std::launch::async, [&] {
        const EarlyBooking taken = [&early](std::size_t index, const BacktestStrategyOutput&) {
          return index < early.size() ? early[index].get() : std::nullopt;
        };
        // The streamed rows are waited for once the parts that need none have begun.
        const auto streamed = [&] { return early.empty() ? StreamedRows{} : session.TakeStreamedRows(); };
        std::string error;
        WriteBacktestFiles(args.out, output, *facts, error, taken, streamed, &filesMemory, &computed);
        return error;
      });
    }
  }
  {
    // Told when the results are computed (also when computing them fails):
    // the files' parts that wait for them go on.
    struct Told {
      std::promise<void>& promise;
      ~Told() { promise.set_value(); }
    } told{resultsComputed};
    // The equity marked to every bar serves the report's chart alone: marked
    // there, beside the other files.
    CalBacktestResults(output, *facts, /*markToBars=*/false);
  }
  const std::vector<std::string> gaps = gapsFound.valid() ? gapsFound.get() : std::vector<std::string>{};
  for (const std::string& gap : gaps) plat::PrintError(app, "warning: " + gap);
  // With the servers that failed the run; a run that did not end complete
  // names them after its own message, below.
  if (!gaps.empty() && output.complete)
    for (const std::string& line : UnreachableDataServers()) plat::PrintError(app, "warning: " + line);
  std::fputs(FormatGridTable(output).c_str(), stdout);
  std::fflush(stdout);
  if (filesWritten.valid()) filesProblem = filesWritten.get();
  if (!filesProblem.empty()) {
    plat::PrintError(app, filesProblem);
    return kExitFailed;
  }
  if (args.combine != 0) {
    std::vector<StrategyResult> results;
    for (const BacktestStrategyOutput& s : output.strategies) results.push_back(s.result);
    GroupEvaluator evaluator(std::move(results), output.settings);
    CombinationSearch search(evaluator);
    search.Start(static_cast<int>(output.strategies.size()), args.combine);
    search.Wait();
    if (!search.Rows().empty()) {
      const int best = Group_RowNumber(search.Rows().front());
      std::printf("\n最佳组合: %s (共 %d 个组合)\n", CombinationMemberNames(output, search.Members(best)).c_str(),
                  search.Total());
      std::fputs(FormatCombination(evaluator.Evaluate(search.Members(best), best)).c_str(), stdout);
      std::fflush(stdout);
    }
    files.push_back({"combinations.csv", CombinationsCsv(output, search)});
  }
  if (!args.out.empty()) {
    std::string error;
    if (!files.empty() && !WriteOutputFiles(args.out, files, error)) {
      plat::PrintError(app, error);
      return kExitFailed;
    }
    std::error_code ec;
    // A ranking an earlier run left in the folder names strategies of that
    // run; beside this run's files it would pass for this one's.
    if (args.combine == 0) std::filesystem::remove(std::filesystem::path(args.out) / "combinations.csv", ec);
  }
  bool storeFailed = false;
  if (args.saveRecords) {
    if (!output.complete && !args.force) {
      plat::PrintError(app, "--save-records: the run ended early (" + output.endNote +
                                "); nothing stored, its records would pass for results of the whole range "
                                "(--force stores them all the same)");
    } else {
      RecordStoreReport stored;
      {
        const EvaluationStoreTurn turn(args.user);
        stored = StoreEvaluationRecords(Trade_GetTradeDb(), output);
      }
      const auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
      };
      std::printf("\nevaluation records of user %s: stored %d, skipped %zu%s\n", args.user.c_str(), stored.stored,
                  stored.skipped.size(),
                  stored.skipped.empty()
                      ? ""
                      : (" (" + list(stored.skipped) +
                         ": a record of the same strategy, contract and cycle is stored already, and a run keeps "
                         "one of each)")
                            .c_str());
      if (stored.moved)
        std::printf("the records carry the run start %s: another run started in the same second as this one "
                    "(%s) stored records of the same strategies\n",
                    stored.startTime.c_str(), output.settings.runStartTime.c_str());
      std::fflush(stdout);
      if (!stored.failed.empty()) {
        plat::PrintError(app, "--save-records: could not store " + list(stored.failed) +
                                  " (system/error/eval.txt says why)");
        storeFailed = true;
      }
    }
  }
  // The joined history written beside the run is waited for (a process that
  // ends at once would leave it half-written); a write that failed is said.
  for (const std::string& problem : JoinedHistory::WaitForWriter()) plat::PrintError(app, "warning: " + problem);
  if (storeFailed) return kExitFailed;
  if (stoppedByUser) {
    const int status = plat::StopSignalExitStatus(g_stopSignal.load());
    if (!unanswered.empty()) {
      // A worker still runs inside its strategy: ended here, not joined.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(status);
    }
    return status;
  }
  if (!output.complete) {
    plat::PrintError(app, output.endNote);
    for (const std::string& line : UnreachableDataServers()) plat::PrintError(app, line);
    return kExitFailed;
  }
  // Everything is out: the run's memory goes back with the process.
  session.ExitAtOnce(0);
  return 0;
}
