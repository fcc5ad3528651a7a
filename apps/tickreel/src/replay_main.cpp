// replay: the market replay from the command line. Replays the recorded
// ticks of one or more contracts day by day in trade-time order through the
// tick replay engine, into the trading core's local simulation (history
// playback), optionally with one strategy trading the first contract; prints
// each day's ticks per contract, the ticks per second and, with a strategy,
// the simulated account's fills and account line.
//
// Bar times are exchange time whatever the shell's zone. --server sets the
// quote, history and tick entries (the replay program's one tick-data
// server); --tick-server moves the trade dates and tick files to another
// address (suitesrv serves them on a port of their own). The trading core
// runs in history playback (local matcher, Trade_ResetPlaybackTrading with
// the capital); the strategy is a strategy model (Modal_CreatModal, HIS_DATA
// instances) trading the first code, readied by
// Modal_InitAllModalForTickreel (flat positions, signals become orders), and
// the engine's owner key is the model's (Modal_GetModalOwnerKey). Strategies
// are prepared as the back-test command prepares them (RunModules of
// apps/scorecard). It prints one line per replay day ("DATE  CODE N ..."),
// "ticks: N in S s, R ticks/s", and with a strategy its fills (oldest first,
// 开多/平多/开空/平空) and the account line. --ticks-out writes every
// dispatched tick as a 120-byte record (".partial", renamed when whole; a
// replay stopped by Ctrl-C or SIGTERM leaves its ticks under ".partial" and says so, one
// with no tick data leaves no file); a device, FIFO or socket (/dev/null, a
// pipe) is written straight into and stays what it is. A --cycle of seconds must be a multiple
// of 5 (no other bars are built). A --speed outside 1..100 is run as the
// engine runs it (500 ms a tick) with a warning at the start. Only files
// dated inside --from..--to are replayed: the history listing's next trading
// day after a Friday end is dropped. Day files missing locally are fetched
// by the engine's fetcher.
//
// The days and the capital are checked, and the replay started, by the
// window's run control (ReplayController) with the command line as its
// controls: its texts, exit 2 for a refusal.
//
// Exit status: 0 done; 1 could not start (unknown contract, strategy); 2
// misuse (end before start or after today, a capital not above 0 or above 1亿, ...); 3 no tick data in the range (no day, or no
// day file could be had; a data server that takes no connection is named
// with the reason); 130/143 stopped by Ctrl-C or SIGTERM (named; 128 + the signal, as the
// back-test and the optimiser); 5 the --strategy file refused (a
// module or script path that is no regular file, e.g. a FIFO or /dev/zero, or
// holds more than 4 GiB: named, nothing opened or replayed).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "compose.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/tradingtime.h"
#include "platform/cli.h"
#include "platform/process.h"
#include "platform/fileio.h"
#include "platform/timezone.h"
#include "scorecard/backtestargs.h"
#include "scorecard/backtestrun.h"
#include "scorecard/progressbar.h"
#include "scorecard/runmodules.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "tickreel/engine_run_port.h"
#include "tickreel/handletick.h"
#include "tickreel/logic/replay_control.h"
#include "trading/order_entry.h"
#include "tradeapi/records.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"
#include "trading/trade_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitNoData = 3;

// The stop signal caught (0: none yet).
std::atomic<int> g_stopSignal{0};
void OnInterrupt(int signal) { g_stopSignal.store(signal); }

struct ReplayArgs {
  std::string dir, server, tickServer, user, codes, from, to, strategy, cycle, ticksOut;
  int speed = 100;
  std::string capital = "1000000";
  std::vector<std::string> params;
};

bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  return port.find_first_not_of("0123456789") == std::string::npos;
}

const char* DirectionLabel(int direction) {
  switch (direction) {
    case 3: return "开多";
    case 4: return "平多";
    case 1: return "开空";
    case 2: return "平空";
    default: return "?";
  }
}

// The replay window's run control with the command line as its controls: the
// days of --from and --to, the --capital text, --speed, the --codes as the
// chart page's K-line panes; a box is the refusal the command names (exit
// 2). The engine starts with the command's call-back and owner.
class CommandRunPort : public ReplayEngineRunPort {
 public:
  using ReplayEngineRunPort::ReplayEngineRunPort;

  void ResetTrading(double capital) override { ReplayResetTrading(capital); }
  void SetStrategiesRunMode(int mode) override {
    if (startRecord.owner != 0) Pm_SetOwnerRunMode(startRecord.owner, mode);
  }
};

// What the replay's call-back collects on the sender thread.
struct Collected {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::map<int, std::map<std::string, long long>> perDay;  // day index -> code -> ticks
  long long ticks = 0;
  std::FILE* out = nullptr;  // --ticks-out
  bool writeFailed = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Tick times, trading days and the printed times are exchange time,
  // whatever zone the shell runs in.
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"Replays the recorded ticks of contracts day by day in trade-time order into the local simulated\n"
               "account (history playback); prints each day's ticks per contract and the ticks per second, and\n"
               "with --strategy (trading the first contract) the simulated account's fills and account line.",
               "replay"};
  plat::SetUpCommandLine(app);
  ReplayArgs a;
  app.add_option("--dir", a.dir, "installation folder (default: the program's own)")->check(plat::kExistingDir);
  app.add_option("--server", a.server, "HOST:PORT of the tick-data server (quotes, history data and ticks)");
  app.add_option("--tick-server", a.tickServer, "HOST:PORT of the trade dates and tick day files, when not --server");
  app.add_option("--user", a.user, "user id (strategy catalogue)");
  app.add_option("--codes", a.codes, "contracts, comma-separated")->required();
  app.add_option("--from", a.from, "first day YYYYMMDD")->required();
  app.add_option("--to", a.to, "last day YYYYMMDD")->required();
  app.add_option("--speed", a.speed, "1 slowest (99 ms a tick) .. 100 fastest (no pause); any other value waits 500 ms a tick");
  app.add_option("--capital", a.capital, "the simulated account's capital, above 0 and at most 100000000 (as the window)");
  app.add_option("--strategy", a.strategy, "NAME (catalogue), MODULE.so or SCRIPT.txt, trading the first contract");
  app.add_option("--cycle", a.cycle, "the strategy's cycle, e.g. 1f");
  app.add_option("--param", a.params, "NAME=VALUE of the strategy (repeatable)");
  app.add_option("--ticks-out", a.ticksOut, "write every replayed tick (120-byte records) to FILE");
  app.footer(
      "Day files missing locally are fetched from the tick-data service.\n\n"
      "Exit status: 0 done; 1 could not start (named on standard error); 2 misuse; 3 no tick data in the\n"
      "range; 130/143 stopped by Ctrl-C/SIGTERM; 5 the --strategy file refused (not a regular file, or above 4 GiB: named,\n"
      "never opened).");
  if (argc <= 1) {
    std::fputs(app.help().c_str(), stderr);
    return plat::kExitUsage;
  }
  if (auto status = plat::ParseCommandLine(app, argc, argv)) return *status;

  // ---- Checks that need no installation ----
  std::vector<std::string> codes;
  Str_Split(",", a.codes, codes);
  std::erase_if(codes, [](const std::string& c) { return c.empty(); });
  if (codes.empty()) return plat::UsageError(app, "--codes: give at least one contract");
  std::int64_t from = 0, to = 0;
  if (!ParseRunDate(a.from, from)) return plat::UsageError(app, "--from " + a.from + ": not a date (YYYYMMDD)");
  if (!ParseRunDate(a.to, to)) return plat::UsageError(app, "--to " + a.to + ": not a date (YYYYMMDD)");
  // The window's checks and texts: the days (the end never before the start
  // nor after today) and the capital (above 0, at most 1亿).
  CHandleTickClass& engine = CHandleTickClass::Instance();
  CommandRunPort run(engine);
  run.start = from;
  run.end = to;
  run.capital = a.capital;
  run.speed = a.speed;
  run.codes = codes;
  ReplayCapitalMemory lastCapital;
  ReplayController control(run, lastCapital);
  control.CheckCapitalLimit();
  if (run.refusal.empty()) control.CheckStart();
  if (!run.refusal.empty()) return plat::UsageError(app, run.refusal);
  int cycleCount = 0, cycleUnit = 0;
  std::vector<std::pair<std::string, std::string>> params;
  if (a.strategy.empty()) {
    if (!a.cycle.empty() || !a.params.empty()) return plat::UsageError(app, "--cycle and --param need a --strategy");
  } else {
    if (a.cycle.empty()) return plat::UsageError(app, "--strategy needs --cycle (e.g. 1f)");
    if (!ParseBacktestCycle(a.cycle, cycleCount, cycleUnit))
      return plat::UsageError(app, "--cycle " + a.cycle + ": give a count and s, f, h or d (e.g. 1f)");
    // Bars are built from the replayed ticks, but never of a count of
    // seconds that is not a multiple of 5: the strategy would see no bar.
    if (const std::string problem = RunCycleProblem(cycleCount, cycleUnit, true); !problem.empty())
      return plat::UsageError(app, "--cycle " + a.cycle + ": " + problem);
    for (const std::string& p : a.params) {
      if (auto problem = BacktestParamProblem(p)) return plat::UsageError(app, *problem);
      const auto eq = p.find('=');
      params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    }
  }
  // The replay engine waits 500 ms a tick at any speed outside 1..100 (as
  // the replay window's engine does): said at once, since a day of ticks then
  // takes hours.
  if (a.speed < 1 || a.speed > 100)
    plat::PrintError(app, Str_Format("warning: --speed %d is outside 1 (slowest, 99 ms a tick) to 100 (fastest, no "
                                     "pause): every tick waits %d ms",
                                     a.speed, CHandleTickClass::DelayForSpeed(a.speed)));
  // A device, FIFO or socket (/dev/null, a pipe to another program) is
  // written straight into: the ".partial" file renamed over it would put a
  // plain file in its place.
  bool ticksStraight = false;
  if (!a.ticksOut.empty()) {
    std::error_code ec;
    const fs::file_status target = fs::status(a.ticksOut, ec);
    if (fs::is_directory(target)) return plat::UsageError(app, "--ticks-out " + a.ticksOut + ": names a folder");
    ticksStraight = fs::exists(target) && !fs::is_regular_file(target);
  }
  // The strategy file is looked at before anything is opened, built or run.
  if (auto refused = RunModules::RefusedStrategyFile(a.strategy)) {
    plat::PrintError(app, *refused);
    return kExitRefusedFile;
  }

  // ---- The installation and the servers ----
  // A data server that fails the replay is asked once, not for every day file.
  BacktestServerMemory servers;
  if (!a.dir.empty()) RunModules::UseInstallation(a.dir);
  File_Init(&File_TerminalDataFiles());
  std::string host, port;
  if (!a.server.empty()) {
    if (!SplitHostPort(a.server, host, port)) return plat::UsageError(app, "--server " + a.server + ": not HOST:PORT");
    // The replay takes quotes, history and tick data from the one tick-data server.
    File_SetMqttAndHisServer(host, "1883", host, port);
    File_SetTickServer(host, port);
  }
  if (!a.tickServer.empty()) {
    if (!SplitHostPort(a.tickServer, host, port))
      return plat::UsageError(app, "--tick-server " + a.tickServer + ": not HOST:PORT");
    File_SetTickServer(host, port);
  }
  File_SetLogFilePath("system/error/trainning.txt");
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::Goods_Data_Init();
  TradingTimeRule_Init();
  // The user's catalogue, so that --strategy finds its strategies by name as the back-test does.
  RunModules::LoadCatalogue(a.user);
  g_pInstrumentClass->ReadInstrumentConfigSim();
  for (const std::string& code : codes) {
    InstrumentDetailInfo info;
    if (!CFuturesInstrumentInfo::GetCodeInfo(code, info) || info.strInstrumentName.empty()) {
      plat::PrintError(app, code + ": unknown contract");
      return kExitFailed;
    }
  }

  // ---- The trading core in history playback, the strategy model ----
  Pm_Init("main", nullptr);
  ComposeReplay(engine);
  // History simulation from here on; the account is reset at the start.
  TradeSetEnv(ENV_HIS_SIM);
  RunModules modules;
  ReplayOwnerKey owner = 0;
  std::string display;
  int modelIndex = -1;
  // Caught from here on, so a stop while a script is built ends its build
  // (which leaves nothing) and the program, whose modules remove their folder.
  ComposeReplayStops(OnInterrupt);
  RunModules::WatchStop(g_stopSignal);
  if (!a.strategy.empty()) {
    std::string problem = modules.Open("replay");
    std::string name;
    if (problem.empty()) problem = modules.Prepare(a.strategy, name, display);
    if (g_stopSignal.load() != 0) {
      plat::PrintError(app, "stopped by " + plat::StopSignalName(g_stopSignal.load()) +
                                " before the replay started: nothing replayed, no file written");
      return plat::StopSignalExitStatus(g_stopSignal.load());
    }
    std::vector<double> values;
    if (problem.empty() && !params.empty()) problem = RunModules::ResolveParams(name, a.strategy, params, values);
    if (!problem.empty()) {
      plat::PrintError(app, problem);
      return kExitFailed;
    }
    AutoTradeParam p;
    p.strCode = codes.front();
    p.strPolicyModel = name;
    p.hrType = HIS_DATA;
    p.nCycle = cycleCount;
    p.emCycleType = cycleUnit;
    p.emTradeMode = 1;
    for (size_t i = 0; i < values.size(); ++i) p.strPolicyVar += (i ? "/" : "") + Str_Format("%.10g", values[i]);
    modelIndex = Modal_CreatModal(p);
    if (modelIndex < 0) {
      // Found and listed, the module did not load: said as the back-test says it.
      plat::PrintError(app, modelIndex == -2 ? std::string(kTextOtherEngine) + " (" + a.strategy + ")"
                                             : std::string(kTextModuleMissing) + " (" + a.strategy + ": " +
                                                   Evaluation_ModuleLoadFailure(-1, display) + ")");
      return kExitFailed;
    }
    owner = Modal_GetModalOwnerKey(modelIndex);
  }

  // ---- The replay ----
  Collected c;
  std::string partial;
  if (!a.ticksOut.empty()) {
    partial = ticksStraight ? a.ticksOut : a.ticksOut + ".partial";
    c.out = std::fopen(partial.c_str(), "wb");
    if (c.out == nullptr) {
      plat::PrintError(app, "--ticks-out " + a.ticksOut + ": cannot write " + partial);
      return kExitFailed;
    }
  }
  // The start record's call-back and owner; the codes, days and speed are
  // the run control's, as the window's 开始 fills them.
  PlaybackStartParam& start = run.startRecord;
  start.owner = owner;
  start.tickFun = [&](int kind, const TickValue* tick, ReplayOwnerKey) {
    std::lock_guard guard(c.lock);
    if (kind == kReplayEnd) {
      c.done = true;
      c.ended.notify_all();
      return;
    }
    int days = 0, sent = 0;
    engine.GetProgress(days, sent);
    ++c.perDay[sent][tick->instrumentCode];
    ++c.ticks;
    if (c.out != nullptr && std::fwrite(tick, sizeof *tick, 1, c.out) != 1) c.writeFailed = true;
  };

  ProgressBar bar(::isatty(STDERR_FILENO) == 1, [](const std::string& s) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
  });
  const auto began = std::chrono::steady_clock::now();
  // The window's start: the account reset to the capital, the models readied,
  // the strategies tick-driven, the engine started.
  if (!control.StartReplay()) {
    plat::PrintError(app, run.refusal);
    return kExitFailed;
  }
  bool stopped = false;
  for (;;) {
    {
      std::unique_lock guard(c.lock);
      if (c.ended.wait_for(guard, std::chrono::milliseconds(100), [&] { return c.done; })) break;
    }
    if (g_stopSignal.load() != 0) {
      stopped = true;
      bar.Finish();
      plat::PrintError(app, "stopping (" + plat::StopSignalName(g_stopSignal.load()) + ")");
      // A request to a data server that waits (a day file being fetched) gives up.
      servers.refused.StopRequests();
      break;
    }
    int days = 0, sent = 0;
    engine.GetProgress(days, sent);
    bar.Update(sent, days, "", ProgressBar::Clock::now());
  }
  engine.Stop();
  bar.Finish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  int dayCount = 0, sent = 0;
  engine.GetProgress(dayCount, sent);
  const std::vector<std::string> dates = engine.GetDayDates();

  if (c.out != nullptr && ticksStraight) {
    // Written straight into: nothing to rename, and never removed.
    const bool whole = std::fclose(c.out) == 0 && !c.writeFailed;
    if (!whole) {
      plat::PrintError(app, "--ticks-out " + a.ticksOut + ": the ticks could not all be written");
      if (!stopped && dayCount > 0 && c.ticks > 0) return kExitFailed;
    } else if (stopped && c.ticks > 0) {
      plat::PrintError(app, "--ticks-out: the ticks replayed before the stop went to " + a.ticksOut);
    }
  } else if (c.out != nullptr) {
    const bool closed = std::fclose(c.out) == 0;
    std::error_code ec;
    if (dayCount == 0 || c.ticks == 0) {
      fs::remove(partial, ec);  // nothing replayed: no file
    } else if (stopped) {
      // Cut short: the ticks so far stay under the ".partial" name, never
      // under the name of a whole replay (an earlier whole file is kept).
      if (c.writeFailed || !closed) fs::remove(partial, ec);
      else plat::PrintError(app, "--ticks-out: the ticks replayed before the stop are in " + partial);
    } else if (c.writeFailed || !closed || (fs::rename(partial, a.ticksOut, ec), ec)) {
      fs::remove(partial, ec);
      plat::PrintError(app, "--ticks-out " + a.ticksOut + ": the file could not be written");
      return kExitFailed;
    }
  }
  if ((dayCount == 0 || c.ticks == 0) && !stopped) {
    // Days listed whose files could not be had replay no tick either.
    plat::PrintError(app, "no tick data for " + a.codes + " from " + a.from + " to " + a.to);
    for (const std::string& line : UnreachableDataServers()) plat::PrintError(app, line);
    return kExitNoData;
  }

  for (const auto& [day, perCode] : c.perDay) {
    std::string line = day < static_cast<int>(dates.size()) ? dates[static_cast<size_t>(day)] : "?";
    for (const auto& [code, n] : perCode) line += Str_Format("  %s %lld", code.c_str(), n);
    std::printf("%s\n", line.c_str());
  }
  std::printf("ticks: %lld in %.3f s, %.0f ticks/s\n", c.ticks, seconds, seconds > 0 ? c.ticks / seconds : 0.0);
  if (modelIndex >= 0) {
    std::vector<TradeFillRecord> fills = Trade_GetTradeRecord().GetFills();
    std::printf("%s on %s %s: %zu fills\n", display.c_str(), codes.front().c_str(), a.cycle.c_str(), fills.size());
    for (auto it = fills.rbegin(); it != fills.rend(); ++it)
      std::printf("  fill %s %s %s %d @ %.2f fee %s\n", it->strTime.c_str(), DirectionLabel(it->nDirection),
                  it->strCode.c_str(), it->nTradedVol, it->dTradePrice, it->dCommision.c_str());
    const TradeAccountInfo acc = Trade_GetTradeSim().GetAccount();
    std::printf("account: balance %.2f available %.2f margin %.2f commission %.2f close profit %.2f position profit %.2f\n",
                acc.Balance, acc.Available, acc.CurrMargin, acc.Commission, acc.CloseProfit, acc.PositionProfit);
    // The replay window's fund view (资金信息), its nine texts in its order.
    AccountShowInfo show;
    Trade_GetAccountShowInfo(show);
    std::printf("资金信息: 可用资金 %s 动态权益 %s 静态权益 %s 总盈亏 %s 平仓盈亏 %s 持仓盈亏 %s 基本保证金 %s 上日结余 %s 手续费 %s\n",
                show.strAvailable.c_str(), show.strDynamicEquity.c_str(), show.strStaticEquity.c_str(),
                show.strTotalProfit.c_str(), show.strCloseProfit.c_str(), show.strPositionProfit.c_str(),
                show.strMargin.c_str(), show.strPreBalance.c_str(), show.strCommission.c_str());
  }
  std::fflush(stdout);
  Modal_Release();
  ReleaseReplay();
  Pm_Release();
  if (stopped) {
    plat::PrintError(app, Str_Format("stopped by %s after %lld ticks; the lines above are the replay so far",
                                     plat::StopSignalName(g_stopSignal.load()).c_str(), c.ticks));
    return plat::StopSignalExitStatus(g_stopSignal.load());
  }
  return 0;
}
