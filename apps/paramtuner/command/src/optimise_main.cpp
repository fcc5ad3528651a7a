// optimise: the parameter optimiser from the command line. Evaluates one
// strategy for every combination of its parameter ranges on parallel
// runners, ranks the runs by their composite score, prints the best ten and
// the best run's 35 report rows, and writes results.csv.
//
// The host set-up is the back-test's (BacktestSession::OpenHost,
// PrepareStrategy: a catalogue name, a module file, or a script built in the
// run's private 0700 folder); the log is system/error/optimize.txt; bar
// times are exchange time whatever the shell's zone. With --user every start
// saves the inputs it runs with before the checks, as the window does.
// Without --range: one combination of the strategy's own values (whole
// numbers: a fraction is rounded, with a warning naming the parameter). An
// unknown parameter, a parameter given two ranges, more than 200000
// combinations or a cycle no bars are built for (seconds not a multiple of
// 5; seconds without --ticks): one message, exit 2. The --out folder is made
// and tried before the run (exit 1 when it takes no file). --workers N:
// exactly N runners. It prints the progress text (a bar on a terminal), the
// best rows and the best row's report texts; runs without a trade give no
// row and are counted, failed or cut-short runs are not counted among them.
//
// Exit status: 0 done; 1 could not start or an evaluation failed; 2 misuse;
// 130 or 143 stopped by SIGINT (Ctrl-C) or SIGTERM ("stopping", then how
// many ran and were cut short; what was found is ranked and written; runs
// that do not answer the stop within 2 s are cut and left out); 5 the --strategy file refused (a module or script
// path that is no regular file, e.g. a FIFO or /dev/zero, or holds more than
// 4 GiB: named; nothing opened, saved or run).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

#include "compose.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "marketdata/joinedhistory.h"
#include "paramtuner/engine.h"
#include "paramtuner/optimiseargs.h"
#include "paramtuner/optimiseoutput.h"
#include "paramtuner/resultstep.h"
#include "paramtuner/runnerpool.h"
#include "paramtuner/settings.h"
#include "platform/cli.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/timezone.h"
#include "reports/contract_facts.h"
#include "scorecard/backtestoutput.h"
#include "scorecard/backtestrun.h"
#include "scorecard/progressbar.h"
#include "scorecard/runmodules.h"
#include "strategyhost/host.h"

namespace fs = std::filesystem;
using namespace Paramtuner;

namespace {

// The stop signal caught (0: none yet).
std::atomic<int> g_stopSignal{0};
void OnInterrupt(int signal) { g_stopSignal.store(signal); }
bool StopAsked() { return g_stopSignal.load() != 0; }
// How long the runs in progress have to answer a stop before they are cut.
constexpr auto kStopAnswerTime = std::chrono::seconds(2);

constexpr int kExitFailed = 1;
constexpr std::size_t kShownRows = 10;

// "5 分钟": the count, a blank and the unit word.
std::string PeriodText(int count, int unitSeconds) {
  const char* word = unitSeconds == 1 ? "秒" : unitSeconds == 3600 ? "小时" : unitSeconds == 86400 ? "日" : "分钟";
  return std::to_string(count) + " " + word;
}

// The last lines of the progress text ("平均每组…", "预计还需要…"), for the bar.
std::string BarText(const std::string& progress) {
  std::vector<std::string> lines;
  Str_Split("\r\n", progress, lines);
  std::string text;
  for (std::size_t i = lines.size() >= 2 ? lines.size() - 2 : 0; i < lines.size(); ++i)
    text += (text.empty() ? "" : " ") + lines[i];
  return text;
}

// The runners a run of these ranges makes: a worker each, at most one a
// combination (SetCombination's count; 0 for a refused range).
int RunnersAhead(const OptimiseArgs& args, const std::vector<RangeArg>& ranges) {
  ParamRanges byPosition;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (!ranges[i].fixed) byPosition[static_cast<int>(i)] = ranges[i].range;
  const std::uint64_t combinations = ParamtunerClass::CountCombinations(ranges.size(), byPosition);
  const int workers = ParamtunerClass::WorkersFor(args.workers, args.workers > 0 || !args.ticks);
  return static_cast<int>(std::min<std::uint64_t>(combinations, static_cast<std::uint64_t>(workers)));
}

}  // namespace

int main(int argc, char** argv) {
  // Bar times and trading days are in exchange time, whatever zone the shell runs in.
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Optimises a strategy's parameters: evaluates every combination of the --range values over\n"
               "history bars or tick day files on parallel runners, ranks the runs by their composite score\n"
               "(综合评分), prints the best 10 and the best run's 35 report rows, and writes results.csv\n"
               "(every run, in rank order) into --out.",
               "optimise"};
  plat::SetUpCommandLine(app);
  OptimiseArgs args;
  AddOptimiseOptions(app, args);
  app.footer(
      "Contract, cycle, capital and dates not given are those of the user's last run (ParamtunerSetting.json);\n"
      "every start remembers the ones it runs with. A script (.txt) is built for this run only.\n"
      "At most 200000 combinations. Ctrl-C stops the run; what was found is ranked, runs cut short last.\n\n"
      "Exit status: 0 done; 1 the run could not start or an evaluation did not complete (named on standard\n"
      "error); 2 misuse; 130/143 stopped by Ctrl-C/SIGTERM; 5 the --strategy file refused (not a regular file, or above\n"
      "4 GiB: named, never opened).");
  if (argc <= 1) {
    std::fputs(app.help().c_str(), stderr);
    return plat::kExitUsage;
  }
  if (auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  // The strategy file is looked at before anything is opened, saved, built or run.
  if (auto refused = RunModules::RefusedStrategyFile(args.strategy)) {
    plat::PrintError(app, *refused);
    return kExitRefusedFile;
  }

  // The remembered inputs fill what the command line leaves out; the start
  // saves the inputs it runs with (whether the run then starts or not).
  if (!args.dir.empty()) RunModules::UseInstallation(args.dir);
  if (!args.user.empty()) CFuturesInstrumentInfo::SetUserId(args.user, "", "", 0, "");
  OptimiserSettings remembered;
  remembered.ContractDef = OptimiserSettings_DefaultContract();
  const bool loaded = !args.user.empty() && LoadSettings(remembered);
  FillMissingInputs(args, remembered, loaded);
  if (!args.user.empty()) SaveSettings(SettingsOfRun(args, remembered));

  std::vector<RangeArg> ranges;
  for (const std::string& text : args.ranges) {
    RangeArg range;
    const std::string problem = ParseRangeArg(text, range);
    if (!problem.empty()) return plat::UsageError(app, problem);
    // A second range of one parameter silently replaced the first.
    for (const RangeArg& earlier : ranges)
      if (earlier.name == range.name)
        return plat::UsageError(app, "--range " + range.name + ": given twice; give each parameter one --range");
    ranges.push_back(range);
  }
  BacktestArgs run;
  std::string problem = ToBacktestArgs(args, run);
  if (!problem.empty()) return plat::UsageError(app, problem);
  BacktestRequest request;
  problem = PrepareBacktestRequest(run, request);
  if (!problem.empty()) return plat::UsageError(app, problem);

  // The runners' ids are taken now, their counter's write and sync going on
  // beside the host's set-up and the strategy's preparation (a run that
  // then fails leaves the block's ids unused, as any block may).
  const RunnerIdsAhead idsAhead(RunnersAhead(args, ranges));
  // The kept trade-date index the bars' day files are found through is read
  // beside the contracts' files too.
  std::optional<KeptIndexReadAhead> indexAhead;
  if (!run.ticks && !run.strategies.empty()) indexAhead.emplace(run.strategies[0].code);
  // Caught from here on, so a stop while a script is built ends its build
  // (which leaves nothing) and the program, whose session removes its folder.
  ComposeOptimise(OnInterrupt);
  RunModules::WatchStop(g_stopSignal);
  // A data server that fails the run is asked once, not by every runner.
  BacktestServerMemory servers;
  BacktestSession session;
  problem = session.OpenHost(run, request, "system/error/optimize.txt");
  std::string name, display;
  if (problem.empty()) problem = session.PrepareStrategy(run.strategies[0], name, display);
  if (StopAsked()) {
    plat::PrintError(app, "stopped before the run started: nothing run, no file written");
    return plat::StopSignalExitStatus(g_stopSignal.load());
  }
  if (!problem.empty()) {
    plat::PrintError(app, problem);
    return kExitFailed;
  }
  for (const std::string& warning : session.Warnings()) plat::PrintError(app, "warning: " + warning);

  // The strategy's parameters: their current values, and each range by name.
  std::vector<Parameter> params;
  std::vector<std::string> lines;
  Pm_GetFormulaInfoByName(name, params, lines);
  std::vector<std::int32_t> current;
  std::string known;
  for (const Parameter& p : params) {
    current.push_back(static_cast<std::int32_t>(std::llround(p.par)));
    known += (known.empty() ? "" : ", ") + std::string(p.name);
  }
  ParamRanges byIndex;
  for (const RangeArg& r : ranges) {
    const auto it =
        std::find_if(params.begin(), params.end(), [&](const Parameter& p) { return r.name == p.name; });
    if (it == params.end())
      return plat::UsageError(app, "--range " + r.name + ": " + display + " has no parameter " + r.name +
                                       (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")"));
    const std::size_t index = static_cast<std::size_t>(it - params.begin());
    if (r.fixed)
      current[index] = r.range.start;
    else
      byIndex[static_cast<int>(index)] = r.range;
  }
  // The optimiser's values are whole numbers: a fraction of the strategy's
  // own is rounded, and the run would silently differ from the strategy's.
  for (std::size_t i = 0; i < params.size(); ++i) {
    const bool given =
        std::any_of(ranges.begin(), ranges.end(), [&](const RangeArg& r) { return r.name == params[i].name; });
    if (!given && params[i].par != static_cast<double>(current[i]))
      plat::PrintError(app, Str_Format("warning: %s's own value %.10g is run as %d (the optimiser takes whole numbers; "
                                       "--range %s=VALUE sets another)",
                                       params[i].name, params[i].par, current[i], params[i].name));
  }

  LocalRunnerPool pool;
  ParamtunerClass engine(pool);
  engine.SetProcessorCount(args.workers);
  const std::uint64_t count = ParamtunerClass::CountCombinations(current.size(), byIndex);
  const std::uint32_t accepted = engine.SetCombination(current, byIndex, args.workers > 0 || !args.ticks, false);
  if (count > ParamtunerClass::kMaxCombinations || accepted == 0) {
    return plat::UsageError(app, Str_Format("--range: %llu combinations; at most %u can be optimised at once",
                                            static_cast<unsigned long long>(count), ParamtunerClass::kMaxCombinations));
  }

  const BacktestStrategyArg& strategy = run.strategies[0];
  // Every result's figures ask for the contract's facts at each fill, on the
  // runners side by side: asked of the contract service once, here.
  const SnapshotContractFacts facts({strategy.code});
  // The command reports the best row alone: only its trades are kept.
  ResultStep step(facts, 1);
  RunContext context;
  context.capital = static_cast<int>(run.capital);
  context.start = request.from;
  context.end = request.to;
  context.strategyName = display;
  context.contractCode = strategy.code;
  context.periodText = PeriodText(strategy.cycleCount, strategy.cycleUnit);
  step.Reset(context, engine.Run() + 1);
  std::atomic<int> failed{0};
  // Cut short or failed before any trade: counted apart from the runs that made none.
  std::atomic<std::size_t> partialWithoutTrade{0};
  std::atomic<int> cutShort{0};
  std::atomic<int> cutBeforeTrade{0};
  std::mutex noteLock;
  std::string failNote;
  // Closed when a cut run ends the program without its runners: what they
  // still deliver is dropped, and the results are read without them. The
  // runners' results go into the step side by side (shared); the close
  // waits for those in progress (whole).
  std::shared_mutex stepLock;
  bool stepClosed = false;
  engine.SetResultHook([&](const OptimizeResult& result) {
    std::shared_lock stepGuard(stepLock);
    if (stepClosed) return;
    step.Add(result);
    if (result.partial && result.trades.empty()) ++partialWithoutTrade;
    if (result.partial && StopAsked()) ++cutShort;
    if (result.partial && StopAsked() && result.trades.empty()) ++cutBeforeTrade;
    if (result.partial && !StopAsked()) {
      ++failed;
      std::lock_guard guard(noteLock);
      if (failNote.empty()) failNote = result.paramText + ": " + result.note;
    }
  });

  AutoTradeParam settings;
  settings.strCode = strategy.code;
  settings.strPolicyModel = name;
  settings.hrType = HIS_DATA;
  settings.nCycle = strategy.cycleCount;
  settings.emCycleType = strategy.cycleUnit;
  settings.emTradeMode = 1;

  // The output folder is made and tried before the run, so that a long run's
  // results are not lost to a folder that takes no file at its end.
  if (!args.out.empty()) {
    problem = PrepareOutputFolder(args.out);
    if (!problem.empty()) {
      plat::PrintError(app, "--out " + args.out + ": " + problem);
      return kExitFailed;
    }
  }

  if (!engine.StartOptimize(settings, run.from, run.to, context.capital, !run.ticks)) {
    // A module that does not load is named by the --strategy given and the
    // strategy's own name, not by the name it is listed under for this run.
    plat::PrintError(app, args.strategy + ": " + Str_ReplaceAll(engine.LastError(), name, display));
    return kExitFailed;
  }
  std::fprintf(stderr, "%u combinations on %d runners\n", accepted, engine.WorkerCount());

  // The result thread takes every result as it comes (the statistics were
  // computed on the runners); this thread draws the progress and watches Ctrl-C.
  std::mutex doneLock;
  std::condition_variable doneWake;
  bool drained = false;
  std::thread results([&] {
    OptimizeResult result;
    while (engine.WaitTradeDataLocal(result)) {
    }
    std::lock_guard guard(doneLock);
    drained = true;
    doneWake.notify_all();
  });
  ProgressBar bar(::isatty(STDERR_FILENO) == 1, [](const std::string& s) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
  });
  bool stoppedByUser = false;
  bool unanswered = false;  // runs that did not answer the stop in time: never joined
  std::thread stopper;
  // The stopper's end, outliving a stopper that is never joined.
  std::mutex stopLock;
  std::condition_variable stopWake;
  bool joined = false;
  for (;;) {
    bar.Update(engine.DoneCount(), engine.TotalCount(), BarText(engine.GetProgressText()), ProgressBar::Clock::now());
    std::unique_lock lock(doneLock);
    if (doneWake.wait_for(lock, std::chrono::milliseconds(100), [&] { return drained; })) break;
    if (StopAsked() && !stoppedByUser) {
      stoppedByUser = true;
      lock.unlock();
      // Said once the runs have been told to end: what runs on ends cut short.
      // A request to a data server that waits gives up too.
      servers.refused.StopRequests();
      engine.RequestStop();
      bar.Finish();
      plat::PrintError(app, "stopping (" + plat::StopSignalName(g_stopSignal.load()) +
                                "): the running evaluations are cut short");
      // The runs answer within a bar or a few thousand loop turns; one that
      // does not within 2 s is cut, and the program ends without it.
      stopper = std::thread([&engine, &stopLock, &stopWake, &joined] {
        engine.Stop();
        std::lock_guard guard(stopLock);
        joined = true;
        stopWake.notify_all();
      });
      std::unique_lock stopGuard(stopLock);
      if (!stopWake.wait_for(stopGuard, kStopAnswerTime, [&] { return joined; })) {
        unanswered = true;
        break;
      }
      stopGuard.unlock();
      stopper.join();
    }
  }
  if (unanswered) {
    {
      std::lock_guard stepGuard(stepLock);
      stepClosed = true;
    }
    plat::PrintError(app, "cut: the evaluations in progress did not answer the stop within 2 s; left out");
    // Never joined: the program ends (std::_Exit) while they still run.
    stopper.detach();
    results.detach();
  } else {
    results.join();
  }
  bar.Finish();
  if (stoppedByUser) {
    // A run cut before its first trade gives no row: said, so that the rows
    // marked partial add up.
    const int cutBare = cutBeforeTrade.load();
    const std::string bare = cutBare == 0 ? std::string() : Str_Format("; %d of them cut before any trade: no row", cutBare);
    std::fprintf(stderr,
                 "stopped by %s: %d of %d combinations run, %d of them cut short (marked partial, ranked last%s)\n",
                 plat::StopSignalName(g_stopSignal.load()).c_str(), engine.DoneCount(), engine.TotalCount(),
                 cutShort.load(), bare.c_str());
  } else {
    std::fprintf(stderr, "%s\n", Str_ReplaceAll(engine.GetProgressText(), "\r\n", " ").c_str());
  }
  // Days whose bars or ticks the runs did not have (every combination ran
  // over the same days), with the servers that could not give them.
  if (!stoppedByUser) {
    BacktestSession::SkippedTickFiles skipped;
    if (run.ticks) skipped[strategy.code] = pool.SkippedFiles();
    // Judged by the sizes the runs read the day files with: not looked at again.
    const std::vector<std::string> gaps = session.HistoryGaps({strategy}, skipped, Pm_HeldHistoryFileSizes());
    for (const std::string& gap : gaps) plat::PrintError(app, "warning: " + gap);
    if (!gaps.empty() && failed.load() == 0)
      for (const std::string& line : UnreachableDataServers()) plat::PrintError(app, "warning: " + line);
  }

  // The runners' memory (hundreds of megabytes on many workers) goes back
  // beside the ranking, the table and results.csv's write and sync, rather
  // than all at the exit, which the caller waits out page by page. Their
  // skipped files and the held history's sizes were read above. The exit
  // does not wait for it: what is not handed back by then goes with the
  // process (a return joins it).
  std::jthread released;
  if (!stoppedByUser && failed.load() == 0)
    released = std::jthread([&pool] {
      pool.Release();
      plat::ReturnFreedMemory();
    });
  const std::vector<ResultRow> rows = step.Ranked();
  const std::size_t noTrade = step.NoTradeCount() - std::min(step.NoTradeCount(), partialWithoutTrade.load());
  if (noTrade > 0) std::fprintf(stderr, "%zu combinations made no trade (no row)\n", noTrade);
  std::fputs(FormatTopRows(rows, kShownRows).c_str(), stdout);
  if (!rows.empty()) {
    RunStatisticsResult best;
    if (step.Report(rows.front().texts[1], best)) {
      std::printf("\n最佳参数: %s\n", rows.front().texts[1].c_str());
      std::fputs(FormatCombination(best.report).c_str(), stdout);
    }
  }
  std::fflush(stdout);
  if (!args.out.empty()) {
    std::string error;
    if (!WriteOutputFiles(args.out, {{"results.csv", ResultsCsv(rows)}}, error)) {
      plat::PrintError(app, error);
      return kExitFailed;
    }
  }
  // The joined history written beside the runs is waited for; a write that failed is said.
  for (const std::string& problem : JoinedHistory::WaitForWriter()) plat::PrintError(app, "warning: " + problem);
  if (stoppedByUser) {
    const int status = plat::StopSignalExitStatus(g_stopSignal.load());
    if (unanswered) {
      // Runner threads still run inside the strategy: ended here, not joined.
      std::fflush(stdout);
      std::fflush(stderr);
      std::_Exit(status);
    }
    return status;
  }
  if (failed.load() > 0) {
    plat::PrintError(app, Str_Format("%d evaluations did not complete (first: %s)", failed.load(), failNote.c_str()));
    for (const std::string& line : UnreachableDataServers()) plat::PrintError(app, line);
    return kExitFailed;
  }
  // Everything is out: the rest of the memory and the modules go back with
  // the process (the private folder is removed first).
  session.ExitAtOnce(0);
  return 0;
}
