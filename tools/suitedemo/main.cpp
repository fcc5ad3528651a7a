// The suite's main job for `./build.sh demo`: runs on the embedded default
// and prints what it did.
#include <cstdio>
#include <filesystem>

#include "foundation/foundation.h"
#include "marketdata/contracts.h"
#include "marketdata/tradingtime.h"
#include "api_road.h"
#include "apimarket_road.h"
#include "quote_road.h"
#include "platform/cli.h"
#include "platform/installdir.h"
#include "road_files.h"
#include "road_log.h"
#include "strategy_road.h"
#include "backtest_road.h"
#include "generated_road.h"
#include "generator_road.h"
#include "optimiser_road.h"
#include "evaluation_road.h"
#include "replay_road.h"
#include "terminal_road.h"
#include "copytrade_road.h"
#include "msgcentre_road.h"
#include "editor_road.h"
#include "tickreel_road.h"

int main(int argc, char** argv) {
  CLI::App app{"The suite's main job on the embedded default: the program start, the strategy\n"
               "road (script to module to trades, then a back-test of it over the sample week), the generated strategy\n"
               "road (a strategy description built by the strategy generator and back-tested), the generator road (a new\n"
               "strategy made, built and previewed in the generator's windows, its signals back-tested), the optimiser road (the\n"
               "optimiser's window driven over the sample week, the best row saved), the evaluation road (the evaluation\n"
               "window driven: configuration, run, records, combination, publication), the quote road (MQTT quotes to bars) and the trading\n"
               "road (a model of the strategy trading those quotes on a simulated broker account), the API road (the trading\n"
               "API library's host program: login, an order placed and cancelled, the account), the copy-trading road\n"
               "(a followed account's fill copied into the main account's order at simfront), the message-centre road\n"
               "(a crash report and a server notice mailed to a local mail server, the notice listed), the editor road (the\n"
               "script built, previewed over the sample week and exported in the strategy editor), the replay window\n"
               "road (tickreel driven over the sample week, its fills and account against the trading core's), and last the terminal\n"
               "road (dedizirez logged in through its login window by a drive file, its main window pictured).",
               "suitedemo"};
  plat::SetUpCommandLine(app);
  app.footer("Exit status: 0 every road ran; 1 a road failed; 2 misuse.");
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  // Every program the roads start meets only this run's instance locks and
  // notice sockets (see RuntimeFolder); removed when the run ends.
  const TempRoot runtimeRoot("runtime");
  const RuntimeFolder runtime(runtimeRoot.path());
  if (runtimeRoot.path().empty() || !runtime.ok()) {
    std::fprintf(stderr, "suitedemo: no runtime folder of the run's own below %s\n",
                 std::filesystem::temp_directory_path().c_str());
    return 1;
  }
  const std::string zone = Sys_InitProcess();
  // The program start of every suite program: per-run log files, then the
  // installation's servers.
  File_ResetDebugLog("system/error/formula.txt");
  File_SetLogFilePath("system/error/formula.txt");
  File_ResetDebugLog("system/error/eval.txt");
  File_ResetDebugLog("system/error/tradeinfo.txt");
  File_Init(&File_TerminalDataFiles());
  // Contract data from the installation's files (laid out by the sample-data generator).
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::Goods_Data_Init();
  TradingTimeRule_Init();

  std::printf("futures trading suite %s\n", plat::SuiteVersion());
  std::printf("installation folder: %s\n", File_GetInstallDir().c_str());
  std::printf("exchange time: %s (%s)\n", Time_NowToString(0).c_str(), zone.c_str());
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_BUSINESS);
  std::printf("business server: %s:%d\n", host.c_str(), port);
  std::printf("log: %s%s\n", File_GetInstallDir().c_str(), File_GetLogFilePath().c_str());
  // The demo works as its own user: its strategies are entered in that
  // user's indicator list and its models' rows go to that user's database.
  CFuturesInstrumentInfo::SetUserId(kDemoUserId, "", plat::SuiteVersion(), 0, "");
  // The text roads first, as checks: one line each here, their details in
  // the run's log beside the screenshots (build/demo/roads.log).
  RoadLog details((std::filesystem::path(plat::ProgramDir()).parent_path() / "demo/roads.log").string());
  if (details.ok())
    std::printf("details of the text roads: %s\n", details.Path().c_str());
  else
    std::printf("details of the text roads: on standard output (cannot write %s)\n", details.Path().c_str());
  RoadOutcome outcome;
  std::string text = details.Capture([&] { outcome = RunStrategyRoad(); });
  RoadLog::PrintLine("strategy road", outcome, text);
  std::string strategy;
  RoadOutcome script;
  text = details.Capture([&] { strategy = RunScriptRoad(script); });
  RoadLog::PrintLine("script road", script, text);
  // The script's strategy back-tested over the sample week.
  RoadOutcome backtest;
  backtest.why = "no listed strategy to back-test";
  if (!strategy.empty()) {
    text = details.Capture([&] { backtest = RunBacktestRoad(strategy); });
  }
  RoadLog::PrintLine("back-test road", backtest, text);
  // The same script opened in the strategy editor, built, previewed over the week and exported.
  RoadOutcome editor;
  editor.why = "no listed strategy to open in the editor";
  if (!strategy.empty()) text = details.Capture([&] { editor = RunEditorRoad(); });
  RoadLog::PrintLine("editor road", editor, text);
  // A strategy made from its description by the strategy generator, built and back-tested.
  RoadOutcome generated;
  text = details.Capture([&] { generated = RunGeneratedRoad(); });
  RoadLog::PrintLine("generated strategy road", generated, text);
  // The generator through its windows: a new strategy built, previewed, its signals back-tested.
  RoadOutcome generator;
  text = details.Capture([&] { generator = RunGeneratorRoad(); });
  RoadLog::PrintLine("generator road", generator, text);
  // The listed strategy's parameters optimised in the optimiser's window, the best row saved.
  RoadOutcome optimiser;
  optimiser.why = "no listed strategy to optimise";
  if (!strategy.empty()) {
    text = details.Capture([&] { optimiser = RunOptimiserRoad(); });
  }
  RoadLog::PrintLine("optimiser road", optimiser, text);
  // The listed strategy evaluated in the evaluation window: configuration, run, records, combination, publication.
  RoadOutcome evaluation;
  evaluation.why = "no listed strategy to evaluate";
  if (!strategy.empty()) {
    text = details.Capture([&] { evaluation = RunEvaluationRoad(); });
  }
  RoadLog::PrintLine("evaluation road", evaluation, text);
  // The same strategy replayed tick by tick over the week.
  RoadOutcome replay;
  replay.why = "no listed strategy to replay";
  if (!strategy.empty()) {
    text = details.Capture([&] { replay = RunReplayRoad(strategy); });
  }
  RoadLog::PrintLine("replay road", replay, text);
  // MaCross: a fast and a slow average of the closes, one lot.
  std::string params = "20/60/1";
  RoadOutcome quotes, trading;
  text = details.Capture([&] {
    if (strategy.empty()) {
      std::printf("trading road: the script road failed, the hand-written probe trades instead\n");
      params.clear();
      if (EnterStrategyInList(plat::ProgramDir() + "/system/formula/sample/probe_trade.so", "probe_trade"))
        strategy = "probe_trade";
    }
    quotes = RunQuoteRoad(strategy, params, trading);
  });
  RoadLog::PrintLine("quote road", quotes, text);
  if (trading.ok && params.empty()) trading.figures = "the hand-written probe traded, " + trading.figures;
  RoadLog::PrintLine("trading road", trading, text);
  // The trading API library: login, an order placed and cancelled, the account.
  RoadOutcome api;
  text = details.Capture([&] { api = RunApiRoad(); });
  RoadLog::PrintLine("API road", api, text);
  // The same library's quotes, a fill and a cloud account.
  RoadOutcome apiMarket;
  text = details.Capture([&] { apiMarket = RunApiMarketRoad(); });
  RoadLog::PrintLine("API market road", apiMarket, text);
  // The copy-trading program: a followed account's fill becomes the main account's order at simfront.
  RoadOutcome copyTrading;
  text = details.Capture([&] { copyTrading = RunCopyTradingRoad(); });
  RoadLog::PrintLine("copy-trading road", copyTrading, text);
  // The message centre: a crash report and a server notice mailed, the notice listed.
  RoadOutcome messageCentre;
  text = details.Capture([&] { messageCentre = RunMessageCentreRoad(); });
  RoadLog::PrintLine("message-centre road", messageCentre, text);
  // The replay window: tickreel driven over the week for the demo user, its figures against the trading core's.
  RoadOutcome replayWindow;
  replayWindow.why = "no listed strategy to replay";
  if (!strategy.empty()) text = details.Capture([&] { replayWindow = RunReplayWindowRoad(strategy); });
  RoadLog::PrintLine("replay window road", replayWindow, text);
  // The terminal last, after the text roads, printing as it goes.
  const bool terminalOk = RunTerminalRoad(details);
  return !strategy.empty() && outcome.ok && script.ok && backtest.ok && editor.ok && generated.ok && generator.ok && optimiser.ok && evaluation.ok && replay.ok && quotes.ok && trading.ok && api.ok && apiMarket.ok && copyTrading.ok && messageCentre.ok && replayWindow.ok && terminalOk ? 0 : 1;
}
