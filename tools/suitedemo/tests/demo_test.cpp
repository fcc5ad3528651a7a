#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "platform/process.h"
#include "testing/suite_test.h"

// The demo's main job runs end to end on the laid-out installation: the
// sample script compiles, builds into a module with g++ and trades; the sample
// ticks reach the quote adapter through suitesrv's quote service and a real
// MQTT broker, and become one-minute bars; a model of the built strategy
// trades those quotes on simfront's broker account through the trading core.
TEST(Demo, RunsEveryRoadEndToEnd) {
  std::string out;
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltSuiteDir() + "/suitedemo", {}, out), 0) << out;
  EXPECT_NE(out.find("built "), std::string::npos) << out;
  // The terminal road, last: the login, the picture, the log-out report, the markers gone.
  const std::string shot = suitetest::BuiltSuiteDir() + "/../screenshots/demo/terminal.png";
  EXPECT_NE(out.find("  login of demo: accepted by the login page\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  picture: "), std::string::npos) << out;
  EXPECT_NE(out.find("screenshots/demo/terminal.png\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  log-out reports suitesrv received: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  login markers: gone after the close\n"), std::string::npos) << out;
  // The demo user's page "螺纹" was the terminal's current page: its rb2505
  // chart received the replayed quotes (the adapter reached the demo's broker
  // named by the gateway login file) and the page was saved at the close; the
  // real account logged in at simfront from that file without its window, and
  // the trading road's saved model was reloaded for it.
  EXPECT_NE(out.find("  page: 螺纹, its rb2505 chart at one minute, saved at the close\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n  quotes on the chart: .*rb2505 60秒 首个行情 \d+\.\d\d\n)"))) << out;
  EXPECT_NE(out.find("  real account demo at simfront: logged in from Hq_Config.ini\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  model MaCross on rb2505 of the last run: reloaded for the real account\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Dm-"), std::string::npos) << "the run's password is never printed";
  EXPECT_GT(out.find("terminal road:"), out.find("trading road:")) << "the terminal road runs last";
  {
    std::ifstream png(shot, std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8)) << shot;
  }
  EXPECT_NE(out.find("483 bars, 4 trades"), std::string::npos) << out;
  // The back-test road prints the command's table with the listed strategy.
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n    策略名称\s+MaCross\n)"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n    最大回撤资金\s+\d+\.\d\d RMB\n)"))) << out;
  {
    // Commissions come from the served fee schedule: never 0, no warning.
    std::smatch fees;
    ASSERT_TRUE(std::regex_search(out, fees, std::regex(R"(\n    手续费\s+(\d+\.\d\d) RMB\n)"))) << out;
    EXPECT_GT(std::stod(fees[1]), 0) << out;
    EXPECT_EQ(out.find("warning: "), std::string::npos) << out;
  }
  for (const std::string code : {"rb2505", "cu2505"}) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(code + R"(\s+(\d+) of (\d+) quotes)"))) << out;
    EXPECT_EQ(m[1], m[2]) << code;
    EXPECT_GT(std::stoi(m[1]), 1000) << code;
    EXPECT_TRUE(std::regex_search(out, std::regex(code + R"(\s+\d+ one-minute bars)"))) << out;
  }

  // The trading road: the model's fills came back from simfront, and its
  // position as the fill lines add it up is the one of the position lines,
  // of simfront's own answer and of the model's row in the trade database.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"((\d+) orders, (\d+) fills)"))) << out;
  EXPECT_GE(std::stoi(m[2]), 1) << out;
  int netLong = 0, netShort = 0, fills = 0;
  const std::regex fill(R"(fill   #\d+ (\S+) (\d+) rb2505 @)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), fill); it != std::sregex_iterator(); ++it) {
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
    ASSERT_TRUE(std::regex_search(out, m, std::regex(what + R"(: rb2505 long (\d+) short (\d+))"))) << out;
    EXPECT_EQ(std::stoi(m[1]), netLong) << what;
    EXPECT_EQ(std::stoi(m[2]), netShort) << what;
  }
  ASSERT_TRUE(std::regex_search(
      out, m, std::regex(R"(ModalOption row \(system/user/demo/tradeData\.db\): MaCross rb2505 1 minute\(s\): )"
                         R"(long (\d+) @ \S+ short (\d+) @ \S+ total (\d+))")))
      << out;
  EXPECT_EQ(std::stoi(m[1]), netLong);
  EXPECT_EQ(std::stoi(m[2]), netShort);
  EXPECT_EQ(std::stoi(m[3]), netLong + netShort);
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(simfront account demo: balance \d+\.\d\d)"))) << out;
}
