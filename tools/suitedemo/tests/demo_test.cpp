#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/ipc.h"
#include "platform/process.h"
#include "testing/suite_test.h"

// The demo's main job runs end to end on the laid-out installation: the
// sample script compiles, builds into a module with g++ and trades; the sample
// ticks reach the quote adapter through suitesrv's quote service and a real
// MQTT broker, and become one-minute bars; a model of the built strategy
// trades those quotes on simfront's broker account through the trading core.
// The text roads print one line each; their details go to the run's log.
TEST(Demo, RunsEveryRoadEndToEnd) {
  const auto readFile = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string sysset = suitetest::BuiltSuiteDir() + "/config/sysset.json";
  const std::string syssetBefore = readFile(sysset);
  // The demo user's replay files of the installation: the replay window road works in an installation of its own.
  const std::string demoUser = suitetest::BuiltSuiteDir() + "/user/demo/";
  const std::string replaySettingsBefore = readFile(demoUser + "Tickreel_Cfg.json");
  const std::string replayPoliciesBefore = readFile(demoUser + "High_Policy_Cfg.json");
  const std::string demoPageListBefore = readFile(demoUser + "workSpace/workSpaceList.jn");
  // The user has the suite's satellite programs open meanwhile (or another
  // run of the demo has): their editions' instance locks are held. The roads'
  // programs run all the same, none ending at once as a second start.
  const suitetest::TempDir runtimeRoot;
  const suitetest::PrivateRuntimeDir runtime(runtimeRoot.path());
  const std::optional<std::string> shared = plat::SharedUserRuntimeDir();
  ASSERT_TRUE(shared);
  std::vector<std::unique_ptr<plat::SingleInstanceLock>> held;
  for (const char* edition :
       {"stratforge_Sp", "Paramtuner_Sp", "scorecard", "mirrordesk", "tickreel", "Notifyhub", "scriptstudio"}) {
    held.push_back(std::make_unique<plat::SingleInstanceLock>(*shared + "/" + edition + ".lock"));
    ASSERT_TRUE(held.back()->acquired()) << edition;
  }
  std::string out;
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltSuiteDir() + "/suitedemo", {}, out), 0) << out;
  std::smatch named;
  ASSERT_TRUE(std::regex_search(out, named, std::regex(R"(\ndetails of the text roads: (\S+/demo/roads\.log)\n)")))
      << out;
  std::string log;
  {
    std::ifstream in(named[1].str(), std::ios::binary);
    ASSERT_TRUE(in) << named[1];
    std::ostringstream text;
    text << in.rdbuf();
    log = text.str();
  }
  // Each text road's one line, in order, before the terminal road; nothing
  // else of theirs on standard output.
  const std::string roadLines = out.substr(0, out.find("terminal road:"));
  const std::vector<std::pair<std::string, std::regex>> lines = {
      {"strategy road", std::regex(R"(\nstrategy road: ok, \d+ bars, \d+ trades\n)")},
      {"script road", std::regex(R"(\nscript road: ok, MaCross built and listed, 483 bars, 4 trades\n)")},
      {"back-test road", std::regex(R"(\nback-test road: ok, 最终净值 \d+\.\d\d RMB, 手续费 \d+\.\d\d RMB, 交易次数 \d+ 次\n)")},
      {"editor road",
       std::regex(R"(\neditor road: ok, MaCross built in the editor, K线回测 最终净值 \S+ RMB 交易次数 \d+ 次, package )"
                  R"(of 3 entries, backtest table equal to the script road's, picture \S+/screenshots/demo/editor\.png\n)")},
      {"generated strategy road",
       std::regex(R"(\ngenerated strategy road: ok, 均线测试 built as \w+_\d{14}, back-tested: 最终净值 \d+\.\d\d RMB, )"
                  R"(手续费 \d+\.\d\d RMB, 交易次数 \d+ 次\n)")},
      {"generator road",
       std::regex(R"(\ngenerator road: ok, 均线测试 built as \w+_\d{14} through the windows, previewed on rb2505 over )"
                  R"([1-9]\d* bars \(2025-0[23]-\d\d to 2025-03-07\): [1-9]\d* signals, backtest's trades, \d+ curve points, )"
                  R"(scorecard started for demo, picture \S+/screenshots/demo/generator_road\.png\n)")},
      {"optimiser road",
       std::regex(R"(\noptimiser road: ok, 9 combinations, 9 traded, best [357],[123]0,1 综合评分 \S+ 最终净值 \S+, )"
                  R"(picture \S+/screenshots/demo/optimiser_road\.png\n)")},
      {"evaluation road",
       std::regex(R"(\nevaluation road: ok, window for demo with MaCross listed twice \(1 and 5 分钟\), configuration 双均线 saved and loaded, )"
                  R"(K线评测 最终净值 \d+\.\d\d RMB, 交易次数 [1-9]\d* 次, records stored 2/skipped 0, best combination 组合1 )"
                  R"(综合评分 \S+, published, picture \S+/screenshots/demo/evaluation_road\.png\n)")},
      {"replay road", std::regex(R"(\nreplay road: ok, [1-9]\d* fills, account: balance \d+\.\d\d available [^\n]*\n)")},
      {"quote road", std::regex(R"(\nquote road: ok, rb2505 (\d+) of \1 quotes, cu2505 (\d+) of \2 quotes\n)")},
      {"trading road", std::regex(R"(\ntrading road: ok, \d+ orders, \d+ fills, simfront balance \d+\.\d\d\n)")},
      {"API road", std::regex(R"(\nAPI road: ok, logged in demo, 1 lot rb2505 at 3300 accepted \(委托号 \S+\) and )"
                              R"(cancelled at simfront, account demo available \d+\.\d\d [^\n]* 在线\n)")},
      // 1 lot bought at the ask of 3511 (the quote 3510 +- 1), then the last
      // 3520: (3520 - 3511) x 10 = 90.00, simfront's own figure beside it.
      {"API market road",
       std::regex(R"(\nAPI market road: ok, 3 rb2505 ticks from the market-data front \(last 35\d\d\.00\), 1 lot bought )"
                  R"(at the ask and filled at 3511\.00, position profit 90\.00 at 3520\.00 \(simfront 90\.00\), )"
                  R"(cloud account demo logged in, 0 position\(s\)\n)")},
      {"copy-trading road",
       std::regex(R"(\ncopy-trading road: ok, 1 followed fill\(s\), 1 follow order\(s\) from OrderRef 920334 \(sell 1 at )"
                  R"([\d.]+\), 1 filled at simfront, picture \S+/screenshots/demo/copytrade_road\.png\n)")},
      {"message-centre road",
       std::regex(R"(\nmessage-centre road: ok, 2 mails received by the local sink \(the crash report of demo and the )"
                  R"(notice\), notice 今晚系统升级 listed and popped up, picture \S+/screenshots/demo/msgcentre_road\.png\n)")},
      {"replay window road",
       std::regex(R"(\nreplay window road: ok, tickreel for demo: MaCross over 2025-03-03 to 03-07 at speed 100, )"
                  R"([1-9]\d* fills as the trading core's replay \(first (开多|开空) 1 @ \d+\.\d\d fee \d+\.\d\d\), )"
                  R"(资金信息 动态权益 \S+ 手续费 \S+ as its account, picture \S+/screenshots/demo/tickreel_road\.png\n)")},
  };
  std::size_t previous = 0;
  for (const auto& [road, line] : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(roadLines, m, line)) << road << "\n" << out;
    EXPECT_GT(static_cast<std::size_t>(m.position(0)), previous) << road << " out of order";
    previous = m.position(0);
    EXPECT_EQ(roadLines.find("\n" + road + ":", m.position(0) + m.length(0) - 1), std::string::npos)
        << road << " has more than one line";
  }
  for (const std::string detail : {"  entered in user ", "  compiled to ", "    策略名称", "  策略编译成功! ", "  quote service: ",
                                   "  logged in: "}) {
    EXPECT_EQ(roadLines.find(detail), std::string::npos) << detail << " belongs in the log";
    EXPECT_NE(log.find(detail), std::string::npos) << detail << " missing from the log";
  }
  EXPECT_NE(log.find("built "), std::string::npos) << log;
  // The terminal road, last: the login, the picture, the log-out report, the markers gone.
  const std::string shot = suitetest::BuiltSuiteDir() + "/../screenshots/demo/terminal.png";
  EXPECT_NE(out.find("  login of demo: accepted by the login page\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  picture: "), std::string::npos) << out;
  EXPECT_NE(out.find("screenshots/demo/terminal.png\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  log-out reports suitesrv received: 1\n"), std::string::npos) << out;
  // The terminal's fill upload and records went to the road's suitesrv, which the settings name.
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n  user data: [1-9]\d* request\(s\) at suitesrv's user-data )"
                                                R"(server and client-address service, none at a default port\n)")))
      << out;
  EXPECT_NE(out.find("  login markers: gone after the close\n"), std::string::npos) << out;
  // The demo user's page "螺纹" was the terminal's current page: its rb2505
  // chart received the replayed quotes (the adapter reached the demo's broker
  // named by the gateway login file) and the page was saved at the close; the
  // real account logged in at simfront from that file without its window, and
  // the trading road's saved model was reloaded for it.
  EXPECT_NE(out.find("  page: 螺纹, its rb2505 chart at one minute, saved at the close\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n  quotes on the chart: .*rb2505 60秒 首个行情 \d+\.\d\d\n)"))) << out;
  EXPECT_NE(out.find("  real account demo at simfront: logged in from Hq_Config.ini\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  model MaCross on rb2505 of the last run: reloaded for the real account, paused\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Dm-"), std::string::npos) << "the run's password is never printed";
  EXPECT_EQ(log.find("Dm-"), std::string::npos) << "the run's password is never written to the log";
  {
    // After the close the terminal road prints simfront's own account of the
    // demo broker account: a fresh one of 1000000, moved by what the
    // terminal's model traded.
    const std::string terminal = out.substr(out.find("terminal road:"));
    std::smatch a;
    ASSERT_TRUE(std::regex_search(terminal, a,
                                  std::regex(R"(\n  simfront account demo: balance (\S+) available (\S+) margin (\S+) )"
                                             R"(commission (\S+) close profit (\S+) position profit (\S+)\n)")))
        << out;
    const double balance = std::stod(a[1]), available = std::stod(a[2]), margin = std::stod(a[3]);
    const double commission = std::stod(a[4]), closeProfit = std::stod(a[5]), positionProfit = std::stod(a[6]);
    EXPECT_NEAR(balance, 1000000 + closeProfit + positionProfit - commission, 0.011) << a[0];
    EXPECT_LE(available, balance - margin + 0.011) << a[0];
    // One order reached simfront, the buy placed by hand on 下单板 (the
    // reloaded model stays paused), and simfront filled it: 1 lot of rb2505
    // held today, its margin 10% and its fee 0.01% of the 10 tonnes at the
    // fill price (simfront's contract for the demo).
    EXPECT_NE(terminal.find("\n  simfront: 1 order(s) received (the buy placed by hand on 下单板)\n"), std::string::npos)
        << terminal;
    std::smatch f;
    ASSERT_TRUE(std::regex_search(terminal, f, std::regex(R"(\n  fill at simfront: 开多 1 rb2505 @ (\d+\.\d\d) )")))
        << terminal;
    const double price = std::stod(f[1]);
    EXPECT_NEAR(margin, price * 10 * 0.1, 0.006) << a[0];
    EXPECT_NEAR(commission, price * 10 * 0.0001, 0.006) << a[0];
    EXPECT_NEAR(closeProfit, 0, 0.001) << a[0];
    // The account strip the picture shows took simfront's account after the
    // fill: its margin and fee are simfront's, and every figure of the strip
    // stands beside simfront's in the details, equal.
    std::smatch strip;
    ASSERT_TRUE(std::regex_search(
        terminal, strip,
        std::regex(R"(\n  account strip: equal to simfront's account to the cent, 可用资金 (\S+), 基本保证金 (\S+), )"
                   R"(手续费 (\S+) \(each figure beside simfront's in \S+roads\.log\)\n)")))
        << terminal;
    EXPECT_EQ(strip[1].str(), a[2].str());
    EXPECT_EQ(strip[2].str(), a[3].str());
    EXPECT_EQ(strip[3].str(), a[4].str());
    const auto detailsAt = log.find("terminal road: the buy placed by hand on 下单板");
    ASSERT_NE(detailsAt, std::string::npos) << log;
    const std::string details = log.substr(detailsAt);
    EXPECT_TRUE(std::regex_search(details, std::regex(R"(\n  simfront fill: 开多 1 rb2505 @ )" + f[1].str() + " ")))
        << details;
    for (const std::string label : {"可用资金", "动态权益", "静态权益", "总盈亏", "平仓盈亏", "持仓盈亏", "基本保证金", "手续费"})
      EXPECT_TRUE(std::regex_search(details, std::regex("\n    " + label + R"( \S+ +simfront \S+ +\S+  equal\n)")))
          << label << "\n" << details;
  }
  EXPECT_GT(out.find("terminal road:"), out.find("trading road:")) << "the terminal road runs last";
  {
    std::ifstream png(shot, std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8)) << shot;
  }
  EXPECT_NE(log.find("483 bars, 4 trades"), std::string::npos) << log;
  // The back-test road prints the command's table with the listed strategy.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n    策略名称\s+MaCross\n)"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n    最大回撤资金\s+\d+\.\d\d RMB\n)"))) << log;
  {
    // Commissions come from the served fee schedule: never 0, no warning.
    std::smatch fees;
    ASSERT_TRUE(std::regex_search(log, fees, std::regex(R"(\n    手续费\s+(\d+\.\d\d) RMB\n)"))) << log;
    EXPECT_GT(std::stod(fees[1]), 0) << log;
    EXPECT_NE(out.find(", 手续费 " + fees[1].str() + " RMB, "), std::string::npos) << "the table's own figure";
    EXPECT_EQ(log.find("warning: "), std::string::npos) << log;
  }
  {
    // The editor road: the preview's summary as the window showed it (the
    // line's figures are its cells), the package's entries with the source,
    // and the editor's module's backtest table.
    std::smatch e;
    ASSERT_TRUE(std::regex_search(out, e, std::regex(R"(\neditor road: ok, MaCross built in the editor, K线回测 )"
                                                     R"(最终净值 (\S+) RMB 交易次数 (\d+) 次, )")))
        << out;
    const auto road = log.find("editor road: scriptstudio for MaCross");
    ASSERT_NE(road, std::string::npos) << log;
    const std::string editor = log.substr(road, log.find("generated strategy road:", road) - road);
    EXPECT_TRUE(std::regex_search(editor, std::regex(R"(\n  评测概览 of 预览评估:\n    策略名称 MaCross   )"))) << editor;
    EXPECT_NE(editor.find(" 最终净值 " + e[1].str() + " RMB   "), std::string::npos) << editor;
    EXPECT_NE(editor.find(" 交易次数 " + e[2].str() + " 次   "), std::string::npos) << editor;
    EXPECT_GT(std::stoi(e[2]), 0) << "MaCross trades over the week";
    // The package: the source, the module and the script's text.
    EXPECT_NE(editor.find("\n  package MaCross.cz: MaCross.qrx MaCross.so MaCross.txt\n"), std::string::npos) << editor;
    // The preview's figures are backtest's for the same module, contract, week and capital.
    const auto table = editor.find("\n  backtest of the editor's module:\n");
    ASSERT_NE(table, std::string::npos) << editor;
    const std::string backtestTable = editor.substr(table);
    EXPECT_TRUE(std::regex_search(backtestTable, std::regex(R"(\n    策略名称\s+MaCross\n)"))) << editor;
    for (const std::string label : {"最终净值", "手续费", "交易次数", "盈利笔数", "亏损笔数", "胜率", "最大回撤资金"}) {
      std::smatch row;
      ASSERT_TRUE(std::regex_search(backtestTable, row, std::regex("\n    " + label + R"(\s+(\S+ \S+)\n)"))) << label;
      const std::string cell = " " + label + " " + row[1].str();
      EXPECT_TRUE(editor.find(cell + "   ") != std::string::npos || editor.find(cell + "\n") != std::string::npos)
          << label << " " << row[1] << "\n" << editor;
    }
    EXPECT_NE(editor.find("\n  backtest of the script road's MaCross: the same table\n"), std::string::npos) << editor;
  }
  {
    // The generated strategy: stratforge's build line, then backtest's table of the strategy with its figures.
    std::smatch g;
    ASSERT_TRUE(std::regex_search(out, g, std::regex(R"(\ngenerated strategy road: ok, 均线测试 built as (\w+), back-tested: )"
                                                     R"(最终净值 (\S+) RMB, 手续费 (\S+) RMB, 交易次数 (\d+) 次\n)")))
        << out;
    const std::string funcname = g[1];
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  策略编译成功! )" + funcname + R"( \S+/system/user/demo/)" +
                                                  funcname + R"(\.so\n)")))
        << log;
    const auto road = log.find("generated strategy road: share/gen/macd.json");
    ASSERT_NE(road, std::string::npos) << log;
    const std::string generated = log.substr(road);
    EXPECT_TRUE(std::regex_search(generated, std::regex(R"(\n    策略名称\s+均线测试\n)"))) << log;
    for (const auto& [label, value] : {std::pair<std::string, std::string>{"最终净值", g[2]}, {"手续费", g[3]}})
      EXPECT_TRUE(std::regex_search(generated, std::regex("\n    " + label + R"(\s+)" + value + " RMB\n"))) << label;
    EXPECT_TRUE(std::regex_search(generated, std::regex(R"(\n    交易次数\s+)" + g[4].str() + " 次\n"))) << generated;
    EXPECT_GT(std::stoi(g[4]), 0) << "the MACD crossings of the week trade";
  }
  {
    // The generator's windows: the preview's signals and backtest's trades, each counted in the details by
    // what printed them, the line's figures theirs; the picture.
    std::smatch g;
    ASSERT_TRUE(std::regex_search(out, g, std::regex(R"(\ngenerator road: ok, 均线测试 built as (\w+) through the windows, )"
                                                     R"(previewed on rb2505 over (\d+) bars \(\S+ to \S+\): (\d+) signals, )"
                                                     R"(backtest's trades, (\d+) curve points, [^\n]*picture (\S+)\n)")))
        << out;
    const std::string funcname = g[1];
    EXPECT_TRUE(std::regex_search(log, std::regex("\n  preview of " + funcname + " on rb2505: " + g[2].str() +
                                                  " bars from \\S+ \\S+ to \\S+ \\S+, " + g[3].str() +
                                                  " trade signals, " + g[4].str() + " curve points\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n  backtest " + funcname + R"( rb2505 1f \d{8} to 20250307: )" +
                                                  g[3].str() + " trades\n")))
        << log;
    EXPECT_LE(std::stoi(g[4]), std::stoi(g[3])) << "a curve point for each close";
    EXPECT_TRUE(std::filesystem::exists(g[5].str()));
  }
  {
    // The optimiser: its completion line in the details, the best row's figures on the road's line, the
    // picture, and the installation's settings file put back without the run's tick port.
    std::smatch o;
    ASSERT_TRUE(std::regex_search(out, o, std::regex(R"(\noptimiser road: ok, 9 combinations, 9 traded, best (\S+) )"
                                                     R"(综合评分 (\S+) 最终净值 (\S+), picture (\S+)\n)")))
        << out;
    EXPECT_NE(log.find("  优化完成: 9组参数, 9组有成交, 最好的一组: " + o[1].str() + " 综合评分 " + o[2].str() +
                       " 最终净值 " + o[3].str() + "\n"),
              std::string::npos)
        << log;
    std::ifstream png(o[4].str(), std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8)) << o[4];
    EXPECT_EQ(readFile(sysset), syssetBefore);
  }
  {
    // The replay window: as many fills as the replay command made over the week (the replay road), each one
    // beside the trading core's in the details; the picture; the installation's demo user files untouched.
    std::smatch r, w;
    ASSERT_TRUE(std::regex_search(out, r, std::regex(R"(\nreplay road: ok, (\d+) fills, )"))) << out;
    ASSERT_TRUE(std::regex_search(out, w, std::regex(R"(\nreplay window road: ok, [^\n]* (\d+) fills as [^\n]*picture (\S+)\n)")))
        << out;
    EXPECT_EQ(r[1].str(), w[1].str());
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n    fill )" + w[1].str() + R"(: window (\S+ \d+ @ \S+ fee \S+) +core \1\n)")))
        << log;
    std::ifstream png(w[2].str(), std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8)) << w[2];
    EXPECT_EQ(readFile(demoUser + "Tickreel_Cfg.json"), replaySettingsBefore);
    EXPECT_EQ(readFile(demoUser + "High_Policy_Cfg.json"), replayPoliciesBefore);
    EXPECT_EQ(readFile(demoUser + "workSpace/workSpaceList.jn"), demoPageListBefore);
  }
  for (const std::string code : {"rb2505", "cu2505"}) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex(code + R"(\s+(\d+) of (\d+) quotes)"))) << log;
    EXPECT_EQ(m[1], m[2]) << code;
    EXPECT_GT(std::stoi(m[1]), 1000) << code;
    EXPECT_TRUE(std::regex_search(log, std::regex(code + R"(\s+\d+ one-minute bars)"))) << log;
  }

  // The trading road: the model's fills came back from simfront, and its
  // position as the fill lines add it up is the one of the position lines,
  // of simfront's own answer and of the model's row in the trade database.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"((\d+) orders, (\d+) fills)"))) << log;
  EXPECT_GE(std::stoi(m[2]), 1) << log;
  int netLong = 0, netShort = 0, fills = 0;
  const std::regex fill(R"(fill   #\d+ (\S+) (\d+) rb2505 @)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), fill); it != std::sregex_iterator(); ++it) {
    const std::string label = (*it)[1];
    const int lots = std::stoi((*it)[2]);
    ++fills;
    if (label == "开多") netLong += lots;
    else if (label == "平多") netLong -= lots;
    else if (label == "开空") netShort += lots;
    else if (label == "平空") netShort -= lots;
    else ADD_FAILURE() << "unknown direction " << label;
  }
  EXPECT_EQ(fills, std::stoi(m[2]));
  for (const std::string what : {"position lines", "simfront position"}) {
    ASSERT_TRUE(std::regex_search(log, m, std::regex(what + R"(: rb2505 long (\d+) short (\d+))"))) << log;
    EXPECT_EQ(std::stoi(m[1]), netLong) << what;
    EXPECT_EQ(std::stoi(m[2]), netShort) << what;
  }
  ASSERT_TRUE(std::regex_search(
      log, m, std::regex(R"(ModalOption row \(system/user/demo/tradeData\.db\): MaCross rb2505 1 minute\(s\): )"
                         R"(long (\d+) @ \S+ short (\d+) @ \S+ total (\d+))")))
      << log;
  EXPECT_EQ(std::stoi(m[1]), netLong);
  EXPECT_EQ(std::stoi(m[2]), netShort);
  EXPECT_EQ(std::stoi(m[3]), netLong + netShort);
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(simfront account demo: balance (\d+\.\d\d))"))) << log;
  // The trading road's one line tells the figures of its details.
  const std::string balance = m[1];
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(\n  (\d+ orders, \d+ fills)\n)"))) << log;
  EXPECT_NE(out.find("\ntrading road: ok, " + m[1].str() + ", simfront balance " + balance + "\n"), std::string::npos)
      << out;
}
