// The back-test command against suitesrv serving mdgen's sample week
// (2025-03-03 to 03-07) on a throw-away installation: the sample MaCross
// script gives the trades the test computes from the same bars by the
// script's own rules, and the figures the test sums over them; a prebuilt
// module gives the same files, and so does a run with the servers stopped; two
// strategies add the combined column; a tick run; the report's drawdown mark;
// escaping; Ctrl-C; and a new user's mistakes, each with one clear message.
#include <gtest/gtest.h>
#include <json/json.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "marketdata/tradingtime.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "reports/report_stats.h"

namespace fs = std::filesystem;

namespace {

const char* const kDays[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};

struct Expected {
  std::string time;  // of the signal bar
  int kind = 0;      // 3 buy to open, 4 sell to close
  double price = 0;  // the signal bar's close
};

// A day file of the history as a case leaves it: its bytes (none: no file)
// and the words the run's warning says of it.
struct DayFileCase {
  const char* name;
  std::optional<std::string> bytes;
  std::string problem;
};

class BacktestCommand : public SampleWeekTest {
 protected:
  void SetUp() override {
    SampleWeekTest::SetUp();
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server->port("web")));
    CFuturesInstrumentInfo::Goods_Data_Init();
  }

  plat::ProgramRun Backtest(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
    return plat::RunProgramCaptured(suitetest::BuiltProgram("backtest"), args);
  }
  // `backtest` started with `args` (its standard error into `err`), once it
  // draws its progress line (its first round always draws) or ended; the
  // run's pid, 0 when it could not start.
  pid_t StartedUntilProgress(std::vector<std::string> args, const std::string& err) const {
    args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
    std::FILE* errFile = std::fopen(err.c_str(), "w");
    if (errFile == nullptr) return 0;
    plat::ProcessOptions options;
    options.stderrFd = fileno(errFile);
    const auto p = plat::StartProcess(suitetest::BuiltProgram("backtest"), args, options);
    std::fclose(errFile);
    if (!p.ok()) return 0;
    const auto errText = [&err] { return plat::ReadWholeFile(err).value_or(""); };
    suitetest::WaitUntil([&] { return errText().find('%') != std::string::npos || !plat::ProcessAlive(p.pid); },
                         std::chrono::minutes(2));
    return p.pid;
  }
  std::vector<std::string> Week(const std::string& strategy, const std::string& out) const {
    return {"--strategy", strategy, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307",
            "--out", out};
  }

  // The week's minute bars as mdgen wrote them for the server.
  std::vector<TickValue> WeekBars() const {
    std::vector<TickValue> bars;
    for (const char* day : kDays) {
      const std::string path = server->dataDir() + "/www/hisdata/f/2025/" + day + "/rb2505-f-" + day + ".dat";
      const std::string bytes = plat::ReadWholeFile(path).value_or("");
      EXPECT_FALSE(bytes.empty()) << path;
      for (size_t at = 0; at + sizeof(TickValue) <= bytes.size(); at += sizeof(TickValue)) {
        TickValue bar;
        std::memcpy(&bar, bytes.data() + at, sizeof bar);
        bars.push_back(bar);
      }
    }
    return bars;
  }

  // MaCross by its rules: fast = mean of the last 5 closes, slow = mean of
  // the last 20; flat and fast crosses above slow: buy 1 at the close; long
  // and fast crosses below: sell 1 at the close.
  std::vector<Expected> MaCrossTrades(int fast, int slow) const { return MaCrossTrades(fast, slow, WeekBars()); }
  static std::vector<Expected> MaCrossTrades(int fast, int slow, const std::vector<TickValue>& bars) {
    std::vector<double> f(bars.size()), s(bars.size());
    auto mean = [&](size_t i, int n) {
      double sum = 0;
      for (int k = 0; k < n; ++k) sum += bars[i - k].close;
      return sum / n;
    };
    std::vector<Expected> trades;
    bool longNow = false;
    for (size_t i = static_cast<size_t>(slow); i < bars.size(); ++i) {
      const double f0 = mean(i, fast), s0 = mean(i, slow), f1 = mean(i - 1, fast), s1 = mean(i - 1, slow);
      if (!longNow && f0 > s0 && f1 <= s1) {
        trades.push_back({Time_TimeToString(static_cast<std::int64_t>(bars[i].tradeTime), 0), 3, bars[i].close});
        longNow = true;
      } else if (longNow && f0 < s0 && f1 >= s1) {
        trades.push_back({Time_TimeToString(static_cast<std::int64_t>(bars[i].tradeTime), 0), 4, bars[i].close});
        longNow = false;
      }
    }
    return trades;
  }

  static std::string Row(const std::string& table, const std::string& label) {
    for (const std::string& line : Lines(table))
      if (line.rfind(label, 0) == 0) return line;
    return {};
  }

  suitetest::TempDir work;
};

std::string Read(const fs::path& p) { return plat::ReadWholeFile(p.string()).value_or(""); }

}  // namespace

TEST_F(BacktestCommand, MaCrossGivesTheTradesAndFiguresOfItsRules) {
  const std::string out = work.path() + "/script";
  const auto run = Backtest(Week(MACROSS_SCRIPT, out));
  ASSERT_EQ(run.status, 0) << run.err << run.out << install.read("system/error/eval.txt");
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "no control characters through a pipe";

  // The trade list against the rules, each fill at its signal bar's close.
  const auto expected = MaCrossTrades(5, 20);
  ASSERT_GE(expected.size(), 4u);
  const auto lines = Lines(Read(fs::path(out) / "trades.csv"));
  ASSERT_EQ(lines.size(), expected.size() + 1) << Read(fs::path(out) / "trades.csv");
  double gross = 0, fees = 0, openPrice = 0, cum = 0, peak = 0, drawdown = 0;
  int closes = 0, opens = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto f = Split(lines[i + 1]);
    ASSERT_EQ(f.size(), 11u) << lines[i + 1];
    const Expected& e = expected[i];
    EXPECT_EQ(f[10], e.time) << i;
    EXPECT_EQ(f[3], e.kind == 3 ? "买" : "卖") << i;
    EXPECT_EQ(f[4], e.kind == 3 ? "开" : "平") << i;
    EXPECT_DOUBLE_EQ(std::atof(f[5].c_str()), e.price) << i;
    const double fee = e.kind == 3 ? CFuturesInstrumentInfo::CalOpenCommision("rb2505", e.price, 1)
                                   : CFuturesInstrumentInfo::CalCloseCommision("rb2505", e.price, 1);
    fees += fee;
    EXPECT_EQ(f[7], Str_Format("%.2f", fee)) << i;
    if (e.kind == 3) {
      openPrice = e.price;
      ++opens;
      cum -= fee;  // the close carries its opening's fee
    } else {
      const double money = (e.price - openPrice) * 10;  // rb: 10 yuan a point
      gross += money;
      cum += money - fee;
      ++closes;
      if (closes == 1 || cum > peak) peak = cum;
      drawdown = std::max(drawdown, peak - cum);
    }
  }
  const std::string table = run.out;
  EXPECT_NE(Row(table, "商品盈亏").find(Str_Format("%.2f RMB", gross)), std::string::npos) << table;
  EXPECT_NE(Row(table, "手续费").find(Str_Format("%.2f RMB", fees)), std::string::npos) << table;
  EXPECT_NE(Row(table, "最终净值").find(Str_Format("%.2f RMB", 1000000 + gross - fees)), std::string::npos) << table;
  EXPECT_NE(Row(table, "交易次数").find(Str_Format("%d 次", opens)), std::string::npos) << table;
  EXPECT_NE(Row(table, "最大回撤资金").find(Str_Format("%.2f RMB", drawdown)), std::string::npos) << table;

  // The report's drawdown mark is the grid's 最大回撤资金.
  const std::string html = Read(fs::path(out) / "report.html");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, std::regex("class=\"max-drawdown\" data-value=\"([0-9.]+)\"")));
  EXPECT_EQ(m[1].str(), Str_Format("%.2f", drawdown));

  // Each closed trade's 最大浮盈 in report.html's trade list: its best close
  // over the bars it was held (10 yuan a point), where the bars between its
  // fills hold a close above both fill prices (so whether a fill's own bar
  // counts does not matter).
  const std::vector<TickValue> bars = WeekBars();
  int excursions = 0;
  for (size_t i = 0; i + 1 < expected.size(); i += 2) {
    const Expected& open = expected[i];
    const Expected& close = expected[i + 1];
    double best = -1e300;
    for (const TickValue& bar : bars) {
      const std::string at = Time_TimeToString(static_cast<std::int64_t>(bar.tradeTime), 0);
      if (at > open.time && at < close.time) best = std::max(best, bar.close);
    }
    if (!(best > open.price && best >= close.price)) continue;
    const std::string row = "<td>" + open.time + "</td><td>" + Str_Format("%g", open.price) + "</td><td>" +
                            close.time + "</td>";
    const std::size_t at = html.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    const std::string cells = html.substr(at, html.find("</tr>", at) - at);
    const std::string beforeWorst = cells.substr(0, cells.rfind("<td>"));  // ends with the 最大浮盈 cell
    const std::string bestCell = "<td>" + Str_Format("%.2f", (best - open.price) * 10) + "</td>";
    EXPECT_TRUE(beforeWorst.size() >= bestCell.size() &&
                beforeWorst.compare(beforeWorst.size() - bestCell.size(), bestCell.size(), bestCell) == 0)
        << cells << " expected " << bestCell;
    ++excursions;
  }
  EXPECT_GE(excursions, 1);

  // The report pages: each under its name in report.json, the trade count the
  // grid's, and each as a captioned table of the report.
  Json::Value report;
  Json::CharReaderBuilder reader;
  std::string parseError;
  std::istringstream jsonText(Read(fs::path(out) / "report.json"));
  ASSERT_TRUE(Json::parseFromStream(reader, jsonText, &report, &parseError)) << parseError;
  ASSERT_EQ(report["策略"].size(), 1u) << report.toStyledString();
  const Json::Value& pages = report["策略"][report["策略"].getMemberNames().front()];
  for (const char* page : {"交易汇总", "交易分析", "阶段总结", "平仓分析", "资产变化"}) {
    EXPECT_TRUE(pages.isMember(page) && pages[page].isObject() && !pages[page].empty()) << page;
    EXPECT_NE(html.find(Str_Format("<h3>%s</h3>", page)), std::string::npos) << page;
    EXPECT_NE(html.find(Str_Format("<caption>%s", page)), std::string::npos) << page;
  }
  EXPECT_EQ(pages["交易汇总"]["交易手数"]["全部交易"].asInt(), opens);
  EXPECT_EQ(pages["平仓分析"]["平仓分析"].size(), static_cast<unsigned>(opens));
  EXPECT_EQ(pages["资产变化"]["资产变化明细"].size(), 2u * opens);  // the whole detail, unpaged

  // The prebuilt module gives the same files.
  const std::string moduleOut = work.path() + "/module";
  const auto viaModule = Backtest(Week(BuiltModule(), moduleOut));
  ASSERT_EQ(viaModule.status, 0) << viaModule.err;
  for (const char* file : {"trades.csv", "paired.csv", "equity.csv", "report.html", "report.json"})
    EXPECT_EQ(Read(fs::path(moduleOut) / file), Read(fs::path(out) / file)) << file;
  EXPECT_EQ(viaModule.out, run.out);

  // Started from a shell whose zone is not the exchange's, the times and
  // trading days stay in exchange time.
  const std::string utcOut = work.path() + "/utc";
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  const auto underUtc = Backtest(Week(BuiltModule(), utcOut));
  if (zone) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(underUtc.status, 0) << underUtc.err;
  for (const char* file : {"trades.csv", "paired.csv", "equity.csv"})
    EXPECT_EQ(Read(fs::path(utcOut) / file), Read(fs::path(out) / file)) << file;

  // With the servers stopped, the installation's history files and the
  // trade-date index and fee schedule kept from the first run give the same.
  EXPECT_TRUE(install.exists("hisdata/index/rb2505.json"));
  EXPECT_TRUE(install.exists("config/fee/rb.json"));
  StopServer();
  const std::string offlineOut = work.path() + "/offline";
  const auto offline = Backtest(Week(BuiltModule(), offlineOut));
  ASSERT_EQ(offline.status, 0) << offline.err;
  EXPECT_EQ(offline.err.find("warning"), std::string::npos) << "the fees are known: " << offline.err;
  for (const char* file : {"trades.csv", "paired.csv", "equity.csv", "report.html", "report.json"})
    EXPECT_EQ(Read(fs::path(offlineOut) / file), Read(fs::path(out) / file)) << file;
  EXPECT_EQ(offline.out, run.out);
  // Without a kept index there is nothing to find the days by: one message.
  fs::remove(install / "hisdata/index/rb2505.json");
  const std::string noIndexOut = work.path() + "/no-index";
  const auto noIndex = Backtest(Week(BuiltModule(), noIndexOut));
  EXPECT_EQ(noIndex.status, 1);
  EXPECT_NE(noIndex.err.find("rb2505: no trade-date index: cannot reach the tick-data server " + tickAddress + ": " +
                             std::strerror(ECONNREFUSED)),
            std::string::npos)
      << noIndex.err;
  EXPECT_EQ(noIndex.out, "");
  EXPECT_FALSE(fs::exists(noIndexOut));
}

TEST_F(BacktestCommand, TwoStrategiesAddTheCombinedColumn) {
  const std::string out = work.path() + "/two";
  // Each runner draws two ids of --dir's counter (taken in one block beside
  // the set-up).
  const auto counter = [&] { return std::atoi(install.read("config/policyid.dat").c_str()); };
  const int before = counter();
  const auto run = Backtest({"--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307", "--out", out,
                             "--strategy", MACROSS_SCRIPT, "--param", "Fast=5", "--strategy", MACROSS_SCRIPT, "--param",
                             "Fast=8"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(counter(), before + 4);
  const std::string first = Row(run.out, "策略名称");
  EXPECT_NE(first.find("MaCross(Fast=5)"), std::string::npos) << first;
  EXPECT_NE(first.find("MaCross(Fast=8)"), std::string::npos) << first;
  EXPECT_NE(first.find("组合结果"), std::string::npos) << first;
  // The combined curve holds one point per closing second.
  std::set<std::string> seconds;
  int combined = 0;
  for (const std::string& line : Lines(Read(fs::path(out) / "equity.csv"))) {
    const auto f = Split(line);
    if (f.empty() || f[0] != "组合结果") continue;
    ++combined;
    EXPECT_TRUE(seconds.insert(f[1]).second) << f[1];
  }
  EXPECT_GT(combined, 0);
}

TEST_F(BacktestCommand, CombiningTwoOfThreeRanksThreeCombinationsByScore) {
  const std::string out = work.path() + "/combine";
  const auto run = Backtest({"--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307", "--out", out,
                             "--combine", "2", "--strategy", MACROSS_SCRIPT, "--param", "Fast=5", "--strategy",
                             MACROSS_SCRIPT, "--param", "Fast=8", "--strategy", MACROSS_SCRIPT, "--param", "Fast=12"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(Read(fs::path(out) / "combinations.csv"));
  ASSERT_EQ(lines.size(), 4u);  // the titles and three rows
  EXPECT_EQ(Split(lines[0]).at(11), "综合评分");
  std::set<std::string> names;
  double previous = 1e300;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Split(lines[i]);
    ASSERT_EQ(f.size(), 14u) << lines[i];
    EXPECT_EQ(f[0], std::to_string(i));
    names.insert(f[1]);
    EXPECT_NE(f[2].find(" + "), std::string::npos) << f[2];
    const double score = std::stod(f[11]);
    EXPECT_LE(score, previous) << lines[i];
    previous = score;
  }
  EXPECT_EQ(names, (std::set<std::string>{"组合1", "组合2", "组合3"}));
  // The best combination's 35 rows follow the table.
  const auto best = run.out.find("最佳组合: ");
  ASSERT_NE(best, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("综合评分", best), std::string::npos);
  EXPECT_NE(run.out.find(Split(lines[1])[11], best), std::string::npos);

  // A later run without a search into the same folder leaves no ranking of
  // the earlier one's strategies beside its own files.
  const auto again = Backtest(Week(MACROSS_SCRIPT, out));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_FALSE(fs::exists(fs::path(out) / "combinations.csv"));
  EXPECT_TRUE(fs::exists(fs::path(out) / "trades.csv"));
}

TEST_F(BacktestCommand, ATickRunAndAnEscapedName) {
  const std::string named = work.path() + "/<b>&.so";
  fs::copy_file(BuiltModule(), named);
  const std::string out = work.path() + "/ticks";
  auto args = Week(named, out);
  args.push_back("--ticks");
  const auto run = Backtest(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Row(run.out, "策略名称").find("<b>&"), std::string::npos);
  const std::string html = Read(fs::path(out) / "report.html");
  EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);

  // Bars of seconds come in steps of five: a 1 s cycle is refused before
  // anything runs, where it used to run the week through and report no
  // trade. A 5 s cycle runs and trades.
  auto seconds = [&](const std::string& cycle, const std::string& folder) {
    auto words = Week(MACROSS_SCRIPT, folder);
    *std::find(words.begin(), words.end(), std::string("1f")) = cycle;
    words.push_back("--ticks");
    return Backtest(words);
  };
  const auto one = seconds("1s", work.path() + "/one-second");
  EXPECT_EQ(one.status, 2) << one.out << one.err;
  EXPECT_NE(one.err.find("--cycle 1s: bars of seconds come in multiples of 5 (5s, 10s, 15s, ...); no bars of 1s "
                         "can be built"),
            std::string::npos)
      << one.err;
  EXPECT_FALSE(fs::exists(work.path() + "/one-second"));
  const auto five = seconds("5s", work.path() + "/five-seconds");
  ASSERT_EQ(five.status, 0) << five.err;
  EXPECT_GT(Lines(Read(fs::path(work.path()) / "five-seconds" / "trades.csv")).size(), 1u);
}

TEST_F(BacktestCommand, TradingDaysWithoutHistoryAreNamed) {
  // The history ends with the sample week; the next week's five trading days
  // have no bars. The run goes on over the rest and says so.
  auto args = Week(MACROSS_SCRIPT, work.path() + "/fortnight");
  std::replace(args.begin(), args.end(), std::string("20250307"), std::string("20250314"));
  const auto run = Backtest(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: rb2505: the history holds no bars of 5 of the 10 trading days in the range "
                         "(20250310 to 20250314); the figures cover the others"),
            std::string::npos)
      << run.err;
  EXPECT_NE(Row(run.out, "交易次数").find(" 次"), std::string::npos) << run.out;
  // The week alone has bars for every trading day: no warning.
  const auto week = Backtest(Week(MACROSS_SCRIPT, work.path() + "/week"));
  ASSERT_EQ(week.status, 0) << week.err;
  EXPECT_EQ(week.err.find("holds no bars"), std::string::npos) << week.err;
}

// A day whose minute-bar file the installation lacks or holds cut off, with
// the servers stopped: the run goes over the other days' bars alone (a cut-off
// file is not taken in part), names the day, its file and what is wrong with
// it, and the server that could not give it; it completes.
TEST_F(BacktestCommand, ADayWhoseBarFileIsMissingOrCutOffIsNamed) {
  const auto first = Backtest(Week(BuiltModule(), work.path() + "/first"));
  ASSERT_EQ(first.status, 0) << first.err;
  // The bars of the server's other four day files, in order.
  std::vector<TickValue> bars;
  for (const char* other : kDays) {
    if (std::string(other) == "20250305") continue;
    const std::string bytes =
        Read(server->dataDir() + "/www/hisdata/f/2025/" + other + "/rb2505-f-" + other + ".dat");
    for (size_t at = 0; at + sizeof(TickValue) <= bytes.size(); at += sizeof(TickValue)) {
      TickValue bar;
      std::memcpy(&bar, bytes.data() + at, sizeof bar);
      bars.push_back(bar);
    }
  }
  const auto expected = MaCrossTrades(5, 20, bars);
  ASSERT_NE(expected.size(), MaCrossTrades(5, 20).size()) << "the day counts";
  StopServer();
  const std::string day = "hisdata/f/rb2505-f-20250305.dat";
  const std::string whole = install.read(day);
  ASSERT_EQ(whole.size() % sizeof(TickValue), 0u);
  const DayFileCase cases[] = {
      {"missing", std::nullopt, "missing"},
      {"cut", whole.substr(0, 20000), "20000 bytes, not a whole number of 120-byte bars"},
  };
  for (const auto& c : cases) {
    if (c.bytes) install.write(day, *c.bytes); else fs::remove(install / day);
    const std::string out = work.path() + "/" + c.name;
    const auto run = Backtest(Week(BuiltModule(), out));
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("warning: rb2505: the history holds no bars of 1 of the 5 trading days in the range "
                           "(20250305: " + day + " " + c.problem + "); the figures cover the others"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("warning: cannot reach the history-data server " + serverAddress + ": " +
                           std::strerror(ECONNREFUSED)),
              std::string::npos)
        << run.err;
    const auto lines = Lines(Read(fs::path(out) / "trades.csv"));
    ASSERT_EQ(lines.size(), expected.size() + 1) << c.name;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Split(lines[i + 1]).at(10), expected[i].time) << i;
  }
}

// A tick run with the servers stopped and one day's tick file missing, empty,
// too short to be ticks or cut off: the day is skipped and named with its file and
// what was wrong with it, and the server that could not give it; the run
// completes over the other days (no trade of the skipped day).
TEST_F(BacktestCommand, ATickRunNamesADayWhoseTickFileCannotBeHad) {
  auto args = Week(BuiltModule(), work.path() + "/whole");
  args.push_back("--ticks");
  const auto whole = Backtest(args);
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err.find("holds no ticks"), std::string::npos) << whole.err;
  // Trade times of the trading day 20250305: from its night session on the
  // 4th (21:00) to its close on the 5th (the night session of the 5th is the 6th's).
  const auto onTheDay = [](const std::string& time) {
    return (time.rfind("2025-03-04", 0) == 0 && time.substr(11) >= "21") ||
           (time.rfind("2025-03-05", 0) == 0 && time.substr(11) < "21");
  };
  const auto dayTrades = [&](const std::string& out) {
    std::size_t n = 0;
    const auto lines = Lines(Read(fs::path(out) / "trades.csv"));
    for (std::size_t i = 1; i < lines.size(); ++i) n += onTheDay(Split(lines[i]).at(10)) ? 1 : 0;
    return n;
  };
  ASSERT_GT(dayTrades(work.path() + "/whole"), 0u) << Read(fs::path(work.path()) / "whole" / "trades.csv");
  const std::string day = "hisdata/t/rb2505-t-20250305.dat";
  ASSERT_TRUE(fs::exists(install / day)) << "the first run fetched the day";
  // A file cut off past its first KiB (a fetch that broke off) is fetched
  // again while the server is there: the day's trades are the whole run's.
  const std::string wholeDay = install.read(day);
  ASSERT_GT(wholeDay.size(), 4000u);
  const std::string cutDay = wholeDay.substr(0, wholeDay.size() / 2 + 7);
  install.write(day, cutDay);
  args = Week(BuiltModule(), work.path() + "/refetched");
  args.push_back("--ticks");
  const auto refetched = Backtest(args);
  ASSERT_EQ(refetched.status, 0) << refetched.err;
  EXPECT_EQ(refetched.err.find("holds no ticks"), std::string::npos) << refetched.err;
  EXPECT_TRUE(install.read(day) == wholeDay) << "the cut file is fetched again whole";
  EXPECT_TRUE(Read(fs::path(work.path()) / "refetched" / "trades.csv") ==
              Read(fs::path(work.path()) / "whole" / "trades.csv"))
      << "the refetched day trades as in the whole run";
  StopServer();
  const DayFileCase cases[] = {
      {"missing", std::nullopt, "missing"},
      {"empty", std::string(), "empty"},
      {"short", std::string(500, '\1'), "500 bytes, not a whole number of 120-byte bars"},
      // Cut off, and no server to give it whole: not taken for the day.
      {"cut", cutDay, std::to_string(cutDay.size()) + " bytes, not a whole number of 120-byte bars"},
  };
  for (const auto& c : cases) {
    if (c.bytes) install.write(day, *c.bytes); else fs::remove(install / day);
    const std::string out = work.path() + "/" + c.name;
    args = Week(BuiltModule(), out);
    args.push_back("--ticks");
    const auto run = Backtest(args);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("warning: rb2505: the history holds no ticks of 1 of the 5 trading days in the range "
                           "(20250305: " + install.path() + "/" + day + " " + c.problem +
                           "); the figures cover the others"),
              std::string::npos)
        << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("warning: cannot reach the tick-data server " + tickAddress + ": " +
                           std::strerror(ECONNREFUSED)),
              std::string::npos)
        << run.err;
    EXPECT_GT(Lines(Read(fs::path(out) / "trades.csv")).size(), 1u) << c.name;
    EXPECT_EQ(dayTrades(out), 0u) << c.name << ": " << Read(fs::path(out) / "trades.csv");
  }
}

// A history server that answers with an error status or with an answer of
// no use is named with what went wrong; one that never answers is given up
// after one wait and named; SIGTERM ends a run whose request waits, at once.
TEST_F(BacktestCommand, AHistoryServerThatFailsTheRunIsNamed) {
  for (const char* day : kDays) fs::remove(install / ("hisdata/f/rb2505-f-" + std::string(day) + ".dat"));
  const struct {
    std::string answer;
    std::string line;
  } cases[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror",
       "answered HTTP 500 (/market/get_history_data_path)"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nno answer", "gave no download address (/market/get_history_data_path)"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n{\"ret\":0,", "cut its answer short (/market/get_history_data_path)"},
  };
  const std::string kept = serverAddress;
  for (const auto& c : cases) {
    suitetest::CannedHttpServer history(c.answer);
    serverAddress = history.address();
    const auto run = Backtest(Week(BuiltModule(), work.path() + "/bad"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("所选时段没有数据"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nbacktest: the history-data server " + history.address() + " " + c.line + "\n"),
              std::string::npos)
        << run.err;
  }
  const suitetest::StallingLoopbackPort stalled;
  serverAddress = "127.0.0.1:" + std::to_string(stalled.port());
  const auto run = Backtest(Week(BuiltModule(), work.path() + "/stalled"));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("backtest: cannot reach the history-data server " + serverAddress + ": no answer within 6 s"),
            std::string::npos)
      << run.err;

  // SIGTERM while the first request waits.
  const suitetest::StallingLoopbackPort another;
  serverAddress = "127.0.0.1:" + std::to_string(another.port());
  const std::string err = work.path() + "/term-err";
  const pid_t pid = StartedUntilProgress(Week(BuiltModule(), work.path() + "/term"), err);
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(plat::ProcessAlive(pid)) << Read(err);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(plat::WaitProcess(pid), 143) << Read(err);
  EXPECT_NE(Read(err).find("backtest: stopping (SIGTERM)"), std::string::npos) << Read(err);
  EXPECT_EQ(Read(err).find("did not answer"), std::string::npos) << "the request gave up: " << Read(err);
  serverAddress = kept;
}

TEST_F(BacktestCommand, ANewUsersMistakesEachGetOneClearMessage) {
  const std::string out = work.path() + "/untouched";
  fs::create_directories(out);
  const std::string file = work.path() + "/a-file";
  std::ofstream(file) << "x";
  const std::string broken = work.path() + "/Broken.txt";
  std::ofstream(broken) << "Params\n  Numeric N(1);\nBegin\n  Buy(1, Close\nEnd\n";
  auto week = [&](const std::string& from, const std::string& to, const std::string& capital,
                  const std::string& folder) {
    return std::vector<std::string>{"--strategy", MACROSS_SCRIPT, "--code", "rb2505", "--cycle",   "1f",
                                    "--from",     from,           "--to",   to,       "--capital", capital,
                                    "--out",      folder};
  };
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--strategy", "NoSuchStrategy", "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"},
       "指标不存在,请确认!"},
      {week("20250303", "20991231", "1000000", out), "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"},
      {week("20250307", "20250303", "1000000", out), "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天"},
      {week("20250303", "20250307", "0", out), "初始资金需大于0！"},
      {week("20250308", "20250309", "1000000", out), "您选择的时间段无交易，请重新输入时间！"},
      {{"--strategy", MACROSS_SCRIPT, "--code", "zz9999", "--cycle", "1f", "--from", "20250303", "--to", "20250307"},
       "zz9999: unknown contract"},
      {week("20250303", "20250307", "1000000", file), "names a file, not a folder"},
      // Found before the run, not after it with its results lost.
      {week("20250303", "20250307", "1000000", file + "/sub"), "--out " + file + "/sub: cannot make the folder"},
      {[&] {
         auto args = week("20250303", "20250307", "1000000", out);
         args.insert(args.end(), {"--combine", "2"});
         return args;
       }(),
       "--combine 2: give a size from 2 to the number of strategies (1)"},
      {{"--strategy", broken, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250307"},
       "the script does not build"},
      {[&] {
         auto args = week("20250303", "20250307", "1000000", out);
         args.insert(args.end(), {"--web-server", "127.0.0.1"});
         return args;
       }(),
       "--web-server 127.0.0.1: not HOST:PORT"},
      {{"--strategy", OTHER_ENGINE_MODULE, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to",
        "20250307", "--out", out},
       "策略指标的版本不一致,请重新编译指标!"},
      // Built before modules carried a layout mark: refused as it loads, nothing of it run.
      {{"--strategy", UNMARKED_MODULE, "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to",
        "20250307", "--out", out},
       "策略指标的版本不一致,请重新编译指标!"},
      // There, but no module: named by the file and the strategy's own name.
      {{"--strategy", work.path() + "/Broken.so", "--code", "rb2505", "--cycle", "1f", "--from", "20250303", "--to",
        "20250307"},
       "指标不存在,请确认! (" + work.path() + "/Broken.so: 策略 Broken 的模块无法加载)"},
  };
  std::ofstream(work.path() + "/Broken.so") << "\x7f" "ELF and nothing more";
  for (const auto& c : cases) {
    const auto run = Backtest(c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_TRUE(fs::is_empty(out)) << "no file touched";

  // No arguments: the usage.
  const auto bare = plat::RunProgramCaptured(suitetest::BuiltProgram("backtest"), {});
  EXPECT_NE(bare.status, 0);
  EXPECT_NE(bare.err.find("Usage: backtest"), std::string::npos) << bare.err;
}

TEST_F(BacktestCommand, AProgressBarUnderATerminalOnly) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::vector<std::string> args = Week(MACROSS_SCRIPT, work.path() + "/bar");
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  std::FILE* out = std::fopen((work.path() + "/stdout").c_str(), "w");
  ASSERT_NE(out, nullptr);
  plat::ProcessOptions options;
  options.stderrFd = slave;
  options.stdoutFd = fileno(out);
  const auto p = plat::StartProcess(suitetest::BuiltProgram("backtest"), args, options);
  ::close(slave);
  std::fclose(out);
  ASSERT_TRUE(p.ok());
  // Everything the program wrote on its terminal, until it closed it.
  std::string terminal;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) terminal.append(buffer, static_cast<size_t>(n));
  ::close(master);
  EXPECT_EQ(plat::WaitProcess(p.pid), 0) << terminal;
  EXPECT_NE(terminal.find("\r["), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("%"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("\x1b[K"), std::string::npos) << terminal;
  // Through a pipe (the first test) standard error holds no control character.
}

TEST_F(BacktestCommand, CtrlCStopsTheRunAndWritesWhatWasFoundMarkedUnfinished) {
  // The strategy buys at the week's first bar and then holds the run inside
  // the next bar until the test lets it go on.
  std::FILE* out = std::fopen((work.path() + "/stdout").c_str(), "w");
  ASSERT_NE(out, nullptr);
  const std::string folder = work.path() + "/stopped";
  std::vector<std::string> args = Week(HOLD_MODULE, folder);
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  const StoppedRun run =
      RunHeldThenCtrlC(suitetest::BuiltProgram("backtest"), args, work.path() + "/hold", fileno(out));
  std::fclose(out);
  const std::string& stderrText = run.err;
  EXPECT_EQ(run.status, 130) << stderrText;
  EXPECT_NE(stderrText.find("backtest: stopping"), std::string::npos) << stderrText;

  // What was found, the opening at the first bar's close, written and marked.
  const std::vector<TickValue> bars = WeekBars();
  ASSERT_FALSE(bars.empty());
  const auto trades = Lines(Read(fs::path(folder) / "trades.csv"));
  ASSERT_EQ(trades.size(), 3u) << Read(fs::path(folder) / "trades.csv");
  EXPECT_EQ(trades[0], "# 未完成: stopped");
  const auto f = Split(trades[2]);
  ASSERT_EQ(f.size(), 11u) << trades[2];
  EXPECT_EQ(f[3], "买");
  EXPECT_EQ(f[4], "开");
  EXPECT_DOUBLE_EQ(std::atof(f[5].c_str()), bars.front().close);
  EXPECT_EQ(f[10], Time_TimeToString(static_cast<std::int64_t>(bars.front().tradeTime), 0));
  for (const char* file : {"paired.csv", "equity.csv"})
    EXPECT_EQ(Lines(Read(fs::path(folder) / file)).at(0), "# 未完成: stopped") << file;
  EXPECT_NE(Read(fs::path(folder) / "report.html").find("未完成: stopped"), std::string::npos);
  EXPECT_NE(Read(fs::path(folder) / "report.json").find("未完成: stopped"), std::string::npos);
  EXPECT_NE(Read(work.path() + "/stdout").find("未完成: stopped"), std::string::npos) << "the table says so too";
}

TEST_F(BacktestCommand, AHugeAverageLengthRunsAsALengthAboveTheBarCount) {
  // The library's running functions work over the bars they have seen: an
  // average over 2,000,000,000 bars never fills over the week, exactly as one
  // over 2,000 does not, and the run ends as that one does.
  const std::string script = work.path() + "/LongAverage.txt";
  std::ofstream(script) << "Params\n  Numeric Fast(5);\nVars\n  NumericSeries a(0);\n  NumericSeries h(0);\n"
                           "Begin\n  a = Average(Close, Fast);\n  h = Highest(High, Fast);\n"
                           "  If (MarketPosition == 0 And Close > a And High >= h) Buy(1, Close);\n"
                           "  If (MarketPosition == 1 And Close < a) Sell(1, Close);\nEnd\n";
  std::string trades[2];
  const char* lengths[2] = {"Fast=2000", "Fast=2000000000"};
  for (int k = 0; k < 2; ++k) {
    const std::string out = work.path() + "/long" + std::to_string(k);
    std::vector<std::string> args = Week(script, out);
    args.insert(args.end(), {"--param", lengths[k]});
    const auto run = Backtest(args);
    ASSERT_EQ(run.status, 0) << lengths[k] << run.err;
    trades[k] = Read(fs::path(out) / "trades.csv");
  }
  EXPECT_EQ(trades[1], trades[0]);
  EXPECT_EQ(Lines(trades[0]).size(), 1u) << "the window never fills: no trade, only the header";
}

TEST_F(BacktestCommand, AStrategyImportingOtherPeriodsIsWarnedOfOnKLineData) {
  // The module imports indicators of other cycles and contracts into its source.
  const std::string stem = fs::path(IMPORTING_MODULE).stem().string();
  const std::string warning = "warning: \"" + stem +
                              "\"策略加载了多周期指标,使用K线评测数据会不准确,需要使用Tick评测才能得到准确的开仓数据.";
  const auto kLine = Backtest(Week(IMPORTING_MODULE, work.path() + "/import-k"));
  EXPECT_NE(kLine.err.find(warning), std::string::npos) << kLine.err;
  // MaCross imports nothing: no such warning.
  const auto plain = Backtest(Week(MACROSS_SCRIPT, work.path() + "/import-none"));
  EXPECT_EQ(plain.err.find("多周期指标"), std::string::npos) << plain.err;
}

TEST_F(BacktestCommand, SigtermEndsAStrategyLoopingLongOnOneBar) {
  // MaCross's fast average is a For over Length: 10^8 turns a bar, minutes
  // a day. SIGTERM ends the loop inside its bar; what was found is written.
  const std::string folder = work.path() + "/term";
  std::vector<std::string> args = Week(MACROSS_SCRIPT, folder);
  args.insert(args.end(), {"--param", "Fast=100000000"});
  const std::string err = work.path() + "/term-err";
  // The run has started once the progress line is drawn; the strategy is
  // then inside its first bars' loops.
  const pid_t pid = StartedUntilProgress(args, err);
  ASSERT_NE(pid, 0);
  ASSERT_TRUE(plat::ProcessAlive(pid)) << Read(err);
  ::kill(pid, SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::WaitProcess(pid), 143) << Read(err);
  // Within a second when the machine is idle; the bound leaves room for a loaded one.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
  EXPECT_NE(Read(err).find("backtest: stopping (SIGTERM)"), std::string::npos) << Read(err);
  EXPECT_EQ(Read(err).find("did not answer"), std::string::npos) << "the loop answered: " << Read(err);
  EXPECT_EQ(Lines(Read(fs::path(folder) / "trades.csv")).at(0), "# 未完成: stopped");
  EXPECT_NE(Read(fs::path(folder) / "report.json").find("未完成: stopped"), std::string::npos);
}

TEST_F(BacktestCommand, AStrategyThatDoesNotAnswerTheStopIsCutAfterTwoSeconds) {
  // The strategy holds its run inside a bar (a wait of its own, no script
  // loop) for as long as the hold file exists, which stays.
  const std::string hold = work.path() + "/hold-on";
  std::ofstream(hold) << "1";
  const std::string folder = work.path() + "/cut";
  std::vector<std::string> args = Week(HOLD_MODULE, folder);
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  plat::ProcessOptions options;
  const std::string err = work.path() + "/cut-err";
  std::FILE* errFile = std::fopen(err.c_str(), "w");
  ASSERT_NE(errFile, nullptr);
  options.stderrFd = fileno(errFile);
  ::setenv("BACKTEST_HOLD_FILE", hold.c_str(), 1);
  const auto p = plat::StartProcess(suitetest::BuiltProgram("backtest"), args, options);
  ::unsetenv("BACKTEST_HOLD_FILE");
  std::fclose(errFile);
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return fs::exists(hold + ".reached") || !plat::ProcessAlive(p.pid); },
                                   std::chrono::minutes(2)));
  ASSERT_TRUE(fs::exists(hold + ".reached")) << Read(err);
  ::kill(p.pid, SIGINT);
  const auto status = plat::WaitProcess(p.pid);
  fs::remove(hold);
  EXPECT_EQ(status, 130) << Read(err);
  const std::string name = fs::path(HOLD_MODULE).stem().string();
  EXPECT_NE(Read(err).find("backtest: cut: " + name + " did not answer the stop within 2 s"), std::string::npos)
      << Read(err);
  // Its trades are left unread: the files say why and hold none of them.
  const auto trades = Lines(Read(fs::path(folder) / "trades.csv"));
  ASSERT_FALSE(trades.empty());
  EXPECT_EQ(trades[0], "# 未完成: stopped (" + name + ": did not answer the stop within 2 s, left out)");
  EXPECT_EQ(trades.size(), 2u) << "the header only: " << Read(fs::path(folder) / "trades.csv");
}

TEST_F(BacktestCommand, CtrlCWhileAScriptIsBuiltLeavesNoPrivateFolder) {
  // The run's private folder is made in its own temporary folder; once it is
  // there the script is being built.
  const std::string temp = work.path() + "/temp";
  fs::create_directories(temp);
  std::vector<std::string> args = Week(MACROSS_SCRIPT, work.path() + "/early-stop");
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  const char* kept = std::getenv("TMPDIR");
  const std::string before = kept != nullptr ? kept : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  plat::ProcessOptions options;
  const std::string err = work.path() + "/err";
  std::FILE* errFile = std::fopen(err.c_str(), "w");
  ASSERT_NE(errFile, nullptr);
  options.stderrFd = fileno(errFile);
  const auto p = plat::StartProcess(suitetest::BuiltProgram("backtest"), args, options);
  if (kept != nullptr) ::setenv("TMPDIR", before.c_str(), 1); else ::unsetenv("TMPDIR");
  std::fclose(errFile);
  ASSERT_TRUE(p.ok());
  auto privateFolders = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().rfind("backtest.", 0) == 0) ++n;
    return n;
  };
  const bool made = suitetest::WaitUntil([&] { return privateFolders() > 0 || !plat::ProcessAlive(p.pid); },
                                         std::chrono::minutes(2));
  ASSERT_TRUE(made);
  ::kill(p.pid, SIGINT);
  EXPECT_EQ(plat::WaitProcess(p.pid), 130) << Read(err);
  EXPECT_EQ(privateFolders(), 0) << "the private folder with the built module is removed";
}

// SIGTERM to the command alone while the script's compiler runs: the build is
// passed the stop, its processes end before the command does, and nothing of
// it (nor the run's private folder) is left in the user's temporary folder,
// one of this test's own.
TEST_F(BacktestCommand, SigtermWhileTheCompilerRunsEndsTheBuildAndLeavesNothing) {
  // A script no build has seen, so the compiler runs.
  const std::string script = work.path() + "/StopMe.txt";
  std::ofstream(script) << Read(MACROSS_SCRIPT) << "\n// " << ::getpid() << " " << std::time(nullptr) << "\n";
  std::vector<std::string> args = Week(script, work.path() + "/build-stop");
  args.insert(args.begin(), {"--dir", install.path(), "--server", serverAddress, "--tick-server", tickAddress});
  const auto stopped =
      suitetest::StopWhileCompiling(suitetest::BuiltProgram("backtest"), args, work.path() + "/temp-stop", SIGTERM);
  ASSERT_TRUE(stopped.compiled) << stopped.output;
  EXPECT_EQ(stopped.status, 143) << stopped.output;
  EXPECT_EQ(stopped.Leftovers(), "") << "the run's private folder, the build's folder, its script or module";
  EXPECT_NE(stopped.output.find("backtest: stopped before the run started"), std::string::npos) << stopped.output;
}

TEST_F(BacktestCommand, ACompletedRunLeavesNoPrivateFolderAndAllItsOutput) {
  // A finished run ends without freeing its memory piece by piece: its
  // private folder (the script's build) still goes, and the table and the
  // files are all out before the process ends.
  const std::string temp = work.path() + "/temp-done";
  fs::create_directories(temp);
  const char* kept = std::getenv("TMPDIR");
  const std::string before = kept != nullptr ? kept : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  const std::string folder = work.path() + "/done";
  const auto run = Backtest(Week(MACROSS_SCRIPT, folder));
  if (kept != nullptr) ::setenv("TMPDIR", before.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t left = 0;
  for (const auto& e : fs::directory_iterator(temp)) left += e.path().filename().string().rfind("backtest.", 0) == 0;
  EXPECT_EQ(left, 0u) << "the private folder with the built module is removed";
  // The table's last row and every file whole (the report ends its page).
  EXPECT_NE(run.out.find(ReportRowLabel(kReportRowCount - 1)), std::string::npos) << run.out;
  const std::string html = Read(fs::path(folder) / "report.html");
  ASSERT_GE(html.size(), 15u);
  EXPECT_EQ(html.substr(html.size() - 15), "</body></html>\n");
  for (const char* name : {"trades.csv", "paired.csv", "equity.csv", "report.json"})
    EXPECT_FALSE(Read(fs::path(folder) / name).empty()) << name;
}

// --- records and configurations in the user's evaluation database ---

namespace {

class BacktestRecords : public BacktestCommand {
 protected:
  void SetUp() override {
    BacktestCommand::SetUp();
    if (HasFatalFailure()) return;
    // The installation's template, from which the user's copy is made.
    fs::create_directories(fs::path(install.path()) / "resource/Template");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/evaluationdb.db",
                  fs::path(install.path()) / "resource/Template/evaluationdb.db");
  }
  // The sqlite3 program's answer, one line per row, fields split at '|'.
  std::vector<std::vector<std::string>> Sql(const std::string& query) const {
    const auto run = plat::RunProgramCaptured(
        "/usr/bin/sqlite3", {(fs::path(install.path()) / "system/user/U1/evaluationdb.db").string(), query});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(run.out)) {
      std::vector<std::string> fields;
      Str_Split("|", line, fields);
      rows.push_back(fields);
    }
    return rows;
  }
  // MaCross in user U1's strategy list, as the editor enters a built strategy.
  void EnterMaCross() const {
    const fs::path dir = fs::path(install.path()) / "system/user/U1";
    fs::create_directories(dir);
    fs::copy_file(BuiltModule(), dir / "MaCross.so");
    fs::create_directories(fs::path(install.path()) / "system/formula/lib");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    const std::string catalogue = "system/user/U1/userformula.db";
    ASSERT_TRUE(ScriptDB::CreateCatalogue(catalogue));
    ScriptDB db;
    ASSERT_TRUE(db.Open(catalogue));
    ASSERT_GT(db.AddFuncInfo("MaCross/3/MaCross/1///0/MaCross/-/1/", 5, "MaCross"), 0);
  }
  std::vector<std::string> Range(const std::string& out) const {
    return {"--user", "U1", "--from", "20250303", "--to", "20250307", "--out", out};
  }
};

std::vector<std::vector<std::string>> CsvRowsOf(const std::string& csv, const std::string& strategy) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(csv)) {
    auto f = Split(line);
    if (!f.empty() && f[0] == strategy) rows.push_back(std::move(f));
  }
  return rows;
}

}  // namespace

TEST_F(BacktestRecords, TradedStrategiesAreStoredWithTheirTradesAndCurve) {
  const std::string out = work.path() + "/records";
  const std::string cross = work.path() + "/Cross.so";
  fs::copy_file(BuiltModule(), cross);
  auto args = Range(out);
  // MaCross twice with other parameters: one record of a strategy, contract
  // and cycle per run, so the second is named as skipped.
  args.insert(args.end(), {"--save-records", "--combine", "2", "--code", "rb2505", "--cycle", "1f", "--strategy",
                           MACROSS_SCRIPT, "--param", "Fast=5", "--strategy", MACROSS_SCRIPT, "--param", "Fast=8",
                           "--strategy", cross, "--param", "Fast=8"});
  const auto run = Backtest(args);
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // Named with why: a run keeps one record of a strategy, contract and cycle.
  EXPECT_NE(run.out.find("stored 2, skipped 1 (MaCross(Fast=8): a record of the same strategy, contract and cycle "
                         "is stored already, and a run keeps one of each)\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Sql("select count(*) from HisDataList"), (std::vector<std::vector<std::string>>{{"2"}}));

  // Each record's trades and curve are the rows of trades.csv and equity.csv.
  const auto records = Sql("select id, strFormulaName, strCode, strCycle from HisDataList order by id");
  ASSERT_EQ(records.size(), 2u);
  const std::string trades = Read(fs::path(out) / "trades.csv"), equity = Read(fs::path(out) / "equity.csv");
  const std::pair<const char*, const char*> shown[] = {{"MaCross", "MaCross(Fast=5)"}, {"Cross", "Cross(Fast=8)"}};
  for (std::size_t r = 0; r < records.size(); ++r) {
    ASSERT_EQ(records[r].size(), 4u);
    const std::string& id = records[r][0];
    EXPECT_EQ(records[r][1], shown[r].first);
    EXPECT_EQ(records[r][2], "rb2505");
    EXPECT_EQ(records[r][3], "1 分钟");
    const auto csv = CsvRowsOf(trades, shown[r].second);
    const auto db = Sql("select strBuySell, strKaiping, price, vol, strTradeTime, profitLossMoney, strFee "
                        "from HisTradeList where hisDataId = " + id + " order by rowid");
    ASSERT_FALSE(csv.empty()) << shown[r].second;
    ASSERT_EQ(db.size(), csv.size()) << shown[r].second;
    for (std::size_t i = 0; i < db.size(); ++i) {
      const auto& d = db[i];
      const auto& c = csv[i];
      ASSERT_EQ(d.size(), 7u);
      EXPECT_EQ(d[0], c[3]) << i;  // 买 / 卖
      EXPECT_EQ(d[1], c[4] == "开" ? "开多" : "平昨多") << i;
      EXPECT_EQ(d[2], Str_Format("%.3f", std::atof(c[5].c_str()))) << i;
      EXPECT_EQ(d[3], c[6]) << i;
      EXPECT_EQ(d[4], c[10]) << i;
      EXPECT_NEAR(std::atof(d[5].c_str()), std::atof(c[9].c_str()), 1e-9) << i;  // 0 on an opening
      EXPECT_NEAR(std::atof(d[6].c_str()), std::atof(c[7].c_str()), 0.005 + 1e-9) << i;  // 3 and 2 decimals
    }
    const auto curve = CsvRowsOf(equity, shown[r].second);
    const auto points = Sql("select tradeTime, profitLoss from HisProfitAndLossCurve where hisDataId = " + id +
                            " order by rowid");
    ASSERT_FALSE(curve.empty());
    ASSERT_EQ(points.size(), curve.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(Time_TimeToString(std::llround(std::atof(points[i][0].c_str())), 0), curve[i][1]) << i;
      // Both at 2 decimals, rounded by the database's and the file's own rule.
      EXPECT_NEAR(std::atof(points[i][1].c_str()), std::atof(curve[i][2].c_str()), 0.01 + 1e-9) << i;
    }
  }

  // A record the database refuses is no skip: it is named and the command
  // fails. (A strategy of its own name: the run may start within the same
  // second as the first.)
  Sql("create trigger refuse before insert on HisDataList begin select raise(abort, 'refused'); end");
  const std::string other = work.path() + "/Other.so";
  fs::copy_file(BuiltModule(), other);
  auto again = Range(work.path() + "/refused");
  again.insert(again.end(), {"--save-records", "--strategy", other, "--code", "rb2505", "--cycle", "1f"});
  const auto refused = Backtest(again);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("stored 0, skipped 0\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("--save-records: could not store Other "), std::string::npos) << refused.err;
  EXPECT_EQ(Sql("select count(*) from HisDataList"), (std::vector<std::vector<std::string>>{{"2"}}));

  // The search over the three ranks its three pairs by score.
  const auto lines = Lines(Read(fs::path(out) / "combinations.csv"));
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(Split(lines[i]).at(0), std::to_string(i));
    if (i > 1) {
      EXPECT_GE(std::stod(Split(lines[i - 1]).at(11)), std::stod(Split(lines[i]).at(11)));
    }
  }
}

TEST_F(BacktestRecords, ARunThatEndedEarlyIsStoredOnlyWhenForced) {
  // wr2505 trades in the week but has no history: its strategy ends early.
  auto args = Range(work.path() + "/early");
  args.insert(args.end(), {"--save-records", "--cycle", "1f", "--strategy", MACROSS_SCRIPT, "--code", "rb2505",
                           "--strategy", MACROSS_SCRIPT, "--code", "wr2505"});
  const auto refused = Backtest(args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--save-records: the run ended early ("), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force stores them all the same"), std::string::npos) << refused.err;
  EXPECT_EQ(Sql("select count(*) from HisDataList"), (std::vector<std::vector<std::string>>{{"0"}}));

  args.push_back("--force");
  const auto forced = Backtest(args);
  EXPECT_EQ(forced.status, 1) << "still a run that ended early";
  EXPECT_NE(forced.out.find("stored 1, skipped 0"), std::string::npos) << forced.out << forced.err;
  EXPECT_EQ(Sql("select strCode from HisDataList"), (std::vector<std::vector<std::string>>{{"rb2505"}}));
}

TEST_F(BacktestRecords, AStrategyListKeptUnderANameRunsAgain) {
  EnterMaCross();
  if (HasFatalFailure()) return;
  const std::string first = work.path() + "/first", again = work.path() + "/again";
  auto args = Range(first);
  args.insert(args.end(), {"--cycle", "1f", "--strategy", "MaCross", "--code", "rb2505", "--strategy", "MaCross",
                           "--code", "cu2505", "--save-config", "周一Week1"});
  const auto saved = Backtest(args);
  ASSERT_EQ(saved.status, 0) << saved.err << saved.out;
  EXPECT_NE(saved.out.find("configuration 周一Week1 saved: 2 strategies"), std::string::npos) << saved.out;
  EXPECT_EQ(Sql("select o.strPolicyModel, o.strCode, o.nCycle, o.emCycleType, o.emTradeMode from EvaluationOption o "
                "join EvaluationOptionName n on n.optionId = o.optionId where n.optionName = '周一Week1' order by o.id"),
            (std::vector<std::vector<std::string>>{{"MaCross", "rb2505", "1", "60", "1"},
                                                   {"MaCross", "cu2505", "1", "60", "1"}}));

  // A strategy saved switched off stays out of the run.
  Sql("update EvaluationOption set emTradeMode = 7 where strCode = 'cu2505'");
  const auto oneOff = Backtest({"--user", "U1", "--config", "周一Week1", "--from", "20250303", "--to", "20250307"});
  ASSERT_EQ(oneOff.status, 0) << oneOff.err << oneOff.out;
  EXPECT_NE(oneOff.err.find("warning: MaCross cu2505 1f: switched off in configuration 周一Week1, not run"),
            std::string::npos) << oneOff.err;
  EXPECT_EQ(Row(oneOff.out, "测试合约").find("cu2505"), std::string::npos) << oneOff.out;
  EXPECT_NE(Row(oneOff.out, "测试合约").find("rb2505"), std::string::npos) << oneOff.out;
  // So does one of second bars on a K-line run: the history holds none.
  Sql("update EvaluationOption set emTradeMode = 1, nCycle = 30, emCycleType = 1 where strCode = 'cu2505'");
  const auto seconds = Backtest({"--user", "U1", "--config", "周一Week1", "--from", "20250303", "--to", "20250307"});
  ASSERT_EQ(seconds.status, 0) << seconds.err << seconds.out;
  EXPECT_NE(seconds.err.find("warning: MaCross cu2505 30s: second bars of configuration 周一Week1 need --ticks (the "
                             "history holds none), not run"),
            std::string::npos)
      << seconds.err;
  EXPECT_EQ(Row(seconds.out, "测试合约").find("cu2505"), std::string::npos) << seconds.out;
  Sql("update EvaluationOption set nCycle = 1, emCycleType = 60 where strCode = 'cu2505'");

  // The price offset is kept in ticks and made money of the contract's
  // current tick again on loading: rb ticks 1 yuan, cu 10. The parameters
  // are not kept: they come from the strategy's settings file.
  Sql("update EvaluationOption set dAddPrice = 3, emTradeMode = 1");
  std::ofstream(fs::path(install.path()) / "system/user/U1/MaCross.json") << "{\"strParam\": \"8/20/1\"}\n";
  const auto loaded = Backtest({"--user", "U1", "--config", "周一Week1", "--from", "20250303", "--to", "20250307",
                                "--out", again});
  ASSERT_EQ(loaded.status, 0) << loaded.err << loaded.out;
  EXPECT_NE(loaded.out.find("MaCross rb2505 1f, price offset 3 ticks = 3\n"), std::string::npos) << loaded.out;
  EXPECT_NE(loaded.out.find("MaCross cu2505 1f, price offset 3 ticks = 30\n"), std::string::npos) << loaded.out;
  const auto expected = MaCrossTrades(8, 20);
  ASSERT_NE(expected.size(), MaCrossTrades(5, 20).size());
  std::vector<std::string> times;
  for (const std::string& line : Lines(Read(fs::path(again) / "trades.csv"))) {
    const auto f = Split(line);
    if (f.size() == 11u && f[2] == "rb2505") times.push_back(f[10]);
  }
  ASSERT_EQ(times.size(), expected.size());
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], expected[i].time) << i;
  const auto strategies = Row(loaded.out, "测试合约");
  EXPECT_NE(strategies.find("rb2505"), std::string::npos) << loaded.out;
  EXPECT_NE(strategies.find("cu2505"), std::string::npos) << loaded.out;

  // Mistakes with names, each with its message and nothing run or written.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--save-config", "周一Week1", "--strategy", "MaCross", "--code", "rb2505", "--cycle", "1f"},
       "--save-config 周一Week1: 已有同名的配置存在，请输入其他名称"},
      {{"--config", "Nope"}, "--config Nope: user U1 has no configuration of that name (saved: 周一Week1)"},
      {{"--save-config", "Files", "--strategy", MACROSS_SCRIPT, "--code", "rb2505", "--cycle", "1f"},
       "is a file; a configuration lists strategies of the catalogue by name"},
  };
  for (const auto& c : cases) {
    auto words = Range(work.path() + "/untouched");
    words.insert(words.end(), c.args.begin(), c.args.end());
    const auto run = Backtest(words);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_FALSE(fs::exists(work.path() + "/untouched"));
  EXPECT_EQ(Sql("select count(*) from EvaluationOptionName"), (std::vector<std::vector<std::string>>{{"1"}}));

  // A user who never saved one: told so, and no database or folder is made
  // for the look.
  const auto stranger = Backtest({"--user", "U9", "--config", "周一Week1", "--from", "20250303", "--to", "20250307"});
  EXPECT_EQ(stranger.status, 1) << stranger.err;
  EXPECT_NE(stranger.err.find("--config 周一Week1: user U9 has no configuration of that name (none saved yet)"),
            std::string::npos)
      << stranger.err;
  EXPECT_FALSE(fs::exists(install / "system/user/U9/evaluationdb.db"));
}
