#include "scorecard/backtestoutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scorecard/progressbar.h"
#include "scorecard_fixture.h"

using namespace scorecardtest;

namespace {

BacktestOutput TwoStrategies(const ContractFacts& facts) {
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({StrategyA(), {}, {}, {}});
  out.strategies.push_back({StrategyB(), {}, {}, {}});
  CalBacktestResults(out, facts);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(BacktestOutput, EquityRowsDrawDownFromTheRunningPeak) {
  // The first point is the first peak, as the drawdown figure walks it.
  const auto rows = EquityRows({{-50, 1}, {-80, 2}, {-20, 3}, {-70, 4}}, 1000);
  ASSERT_EQ(rows.size(), 4u);
  const double drawdowns[] = {0, 30, 0, 50};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(rows[i].drawdown, drawdowns[i]) << i;
  EXPECT_DOUBLE_EQ(rows[3].equity, 930);
}

TEST(BacktestOutput, FilesCarryTradesClosedPairsAndCurves) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  ASSERT_TRUE(out.group.hasResult);

  const auto trades = Lines(TradesCsv(out));
  ASSERT_EQ(trades.size(), 9u);
  EXPECT_EQ(trades[0], "策略,序号,合约,买卖,开平,价格,手数,手续费,盈亏点数,盈亏金额,成交时间");
  EXPECT_EQ(trades[2], "A,2,rb2505,卖,平,3510,1,3.00,10,100,2025-03-03 10:00:00");
  EXPECT_EQ(trades[5], "B,1,rb2505,买,开,3000,1,2.00,,,2025-03-04 09:00:00");

  // One closed trade per (close, open lot): A's long, A's short, B's two.
  const auto paired = Lines(PairedCsv(out, facts));
  ASSERT_EQ(paired.size(), 5u);
  EXPECT_EQ(paired[2].substr(0, paired[2].find(",2025")), "A,rb2505,平空");
  EXPECT_NE(paired[2].find(",3520,"), std::string::npos);
  EXPECT_NE(paired[2].find(",-200.00,"), std::string::npos) << paired[2];

  const auto equity = Lines(EquityCsv(out));
  ASSERT_EQ(equity.size(), 1u + 2 + 2 + 3);
  EXPECT_EQ(equity[0], "策略,时间,累计净盈亏,权益,回撤");
  EXPECT_EQ(equity[2], "A,2025-03-04 10:00:00,-115.00,99885.00,210.00");
  EXPECT_EQ(equity[7], "组合结果,2025-03-05 10:00:00,285.00,200285.00,95.00");
}

TEST(BacktestOutput, ReportIsSelfContainedEscapedAndMarksTheDeepestDrawdown) {
  const auto facts = Facts();
  BacktestOutput out = TwoStrategies(facts);
  out.strategies[0].strategy.name = "<b>&";
  CalBacktestResults(out, facts);
  const std::string html = ReportHtml(out, facts);
  EXPECT_NE(html.find("&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  for (const char* outside : {"<script", "src=", "href=", "url(", "http:", "https:", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The combined curve's largest drawdown, the grid's 最大回撤资金.
  EXPECT_EQ(out.group.texts[30], "95.00 RMB");
  EXPECT_NE(html.find("class=\"max-drawdown\" data-value=\"95.00\""), std::string::npos);
  EXPECT_NE(html.find("<th>最大回撤资金</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>组合结果</td>"), std::string::npos);
  EXPECT_EQ(html.find("未完成"), std::string::npos);
}

TEST(BacktestOutput, TheSummaryPagesDrawdownIsToldApartFromTheResultsDrawdown) {
  // A: +100 on its long close, then -100 on each of its two short lots. The
  // summary page's 最大资产回撤值 is the deepest run of losing closes before
  // fees, -200; the results' 最大回撤资金 the net curve's fall from 95 to
  // -115, 210. Two measures: the page says so below its figures.
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  const std::string html = ReportHtml(out, facts);
  EXPECT_EQ(out.strategies[0].result.gridTexts[30], "210.00 RMB");
  const std::size_t report = html.find("<h2>报告 · A</h2>");
  ASSERT_NE(report, std::string::npos);
  const std::size_t figure = html.find("<td>最大资产回撤值 · 回撤值</td><td>-200</td>", report);
  ASSERT_NE(figure, std::string::npos);
  const std::size_t hint = html.find("<p class=\"hint\">最大资产回撤值：", figure);
  ASSERT_NE(hint, std::string::npos);
  EXPECT_LT(hint, html.find("<h3>交易分析</h3>", report));
  EXPECT_NE(html.find("“最大回撤资金”是另一量度", hint), std::string::npos);
  // One hint per strategy's summary page, none elsewhere.
  std::size_t hints = 0;
  for (std::size_t at = html.find("class=\"hint\""); at != std::string::npos; at = html.find("class=\"hint\"", at + 1))
    ++hints;
  EXPECT_EQ(hints, 2u);
}

TEST(BacktestOutput, AnUnfinishedRunIsMarkedEverywhere) {
  const auto facts = Facts();
  BacktestOutput out = TwoStrategies(facts);
  out.complete = false;
  out.endNote = "stopped";
  for (const OutputFile& f : BacktestFiles(out, facts)) {
    EXPECT_NE(f.content.find("未完成: stopped"), std::string::npos) << f.name;
  }
  EXPECT_EQ(FormatGridTable(out).rfind("未完成: stopped\n", 0), 0u);
}

TEST(BacktestOutput, TableHasAColumnPerStrategyAndTheCombination) {
  const auto facts = Facts();
  const BacktestOutput out = TwoStrategies(facts);
  const auto lines = Lines(FormatGridTable(out));
  ASSERT_EQ(lines.size(), 35u);
  // Label, A, B, combination; wide characters take two columns.
  // Columns of 12 (labels) and 19 (the drawdown times) display places.
  EXPECT_EQ(lines[0], "策略名称" + std::string(6, ' ') + "A" + std::string(20, ' ') + "B" + std::string(20, ' ') + "组合结果");
  EXPECT_EQ(lines[30].rfind("最大回撤资金  210.00 RMB", 0), 0u) << lines[30];
}

TEST(BacktestOutput, AStrategyThatNeverTradedSaysWhatRanAndThatItDidNotTrade) {
  const auto facts = Facts();
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({{"Idle", "rb2505", 30, 1, {}}, {}, {}, {}});
  CalBacktestResults(out, facts);
  ASSERT_FALSE(out.strategies[0].result.hasResult);
  const auto lines = Lines(FormatGridTable(out));
  ASSERT_EQ(lines.size(), 35u);
  const std::pair<int, std::string> rows[] = {
      {0, "Idle"},         {1, "rb2505"},           {2, "30 秒"},      {3, "2025-03-03"},
      {4, "2025-03-07"},   {5, "100000.00 RMB"},    {6, "100000.00 RMB"}, {10, "0 次"},
      {7, ""},             {30, ""}};
  for (const auto& [row, text] : rows) {
    const std::string& line = lines[static_cast<std::size_t>(row)];
    const std::string label = ReportRowLabel(row);
    ASSERT_EQ(line.rfind(label, 0), 0u) << line;
    // The label, its padding, then the text (nothing for figures it has not).
    std::string rest = line.substr(label.size());
    rest.erase(0, rest.find_first_not_of(' '));
    EXPECT_EQ(rest, text) << label;
  }
}

TEST(BacktestOutput, TextEscapes) {
  const std::vector<std::pair<std::string, std::string>> csv = {
      {"plain", "plain"}, {"a,b", "\"a,b\""}, {"x\"y", "\"x\"\"y\""}, {"two\nlines", "\"two\nlines\""}};
  for (const auto& [in, want] : csv) EXPECT_EQ(CsvField(in), want);
  EXPECT_EQ(HtmlEscape("<a href='x'>\"&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
}

TEST(BacktestOutput, FilesAreWrittenWholeOrNamedWhenTheyCannotBe) {
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_out_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string error;
  ASSERT_TRUE(WriteOutputFiles(dir.string(), {{"a.csv", "x,y\n"}, {"report.html", "<p>"}}, error)) << error;
  EXPECT_EQ(ReadFile(dir / "a.csv"), "x,y\n");
  EXPECT_EQ(ReadFile(dir / "report.html"), "<p>");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.csv.tmp-write"));
  EXPECT_FALSE(WriteOutputFiles((dir / "missing").string(), {{"a.csv", "x"}}, error));
  EXPECT_NE(error.find("missing/a.csv"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST(BacktestOutput, TheOutputFolderIsMadeAndTriedBeforeTheRun) {
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_prep_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto nested = dir / "a" / "b";
  EXPECT_EQ(PrepareOutputFolder(nested.string()), "");
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(std::filesystem::is_empty(nested)) << "the trial file is gone";
  std::ofstream(dir / "file") << "x";
  EXPECT_EQ(PrepareOutputFolder((dir / "file" / "sub").string()), "cannot make the folder: Not a directory");
  EXPECT_EQ(PrepareOutputFolder((dir / "file").string()).rfind("cannot make the folder: ", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST(ProgressBar, DrawsOnATerminalAtMostTenTimesASecond) {
  EXPECT_EQ(RenderProgressLine(5, 20, "正在评测", 20), "[#####...............]  25% 正在评测");
  EXPECT_EQ(RenderProgressLine(30, 20, "", 4), "[####] 100%");
  EXPECT_EQ(RenderProgressLine(0, 0, "", 4), "[....]   0%");

  std::string written;
  ProgressBar bar(true, [&](const std::string& s) { written += s; });
  const auto t0 = ProgressBar::Clock::time_point{} + std::chrono::hours(1);
  bar.Update(1, 4, "a", t0);
  bar.Update(2, 4, "b", t0 + std::chrono::milliseconds(99));
  EXPECT_EQ(bar.Redraws(), 1);
  bar.Update(3, 4, "c", t0 + std::chrono::milliseconds(100));
  EXPECT_EQ(bar.Redraws(), 2);
  bar.Finish();
  EXPECT_EQ(written, "\r" + RenderProgressLine(1, 4, "a") + "\x1b[K\r" + RenderProgressLine(3, 4, "c") +
                         "\x1b[K\r\x1b[K");

  std::string piped;
  ProgressBar none(false, [&](const std::string& s) { piped += s; });
  none.Update(1, 4, "a", t0);
  none.Finish();
  EXPECT_EQ(piped, "");
}

// Where the output is no terminal: plain lines, the first after five seconds,
// then one when the whole percentage moved and five seconds have passed.
TEST(ProgressBar, PlainLinesEveryFiveSecondsWhenThePercentageMoved) {
  std::string piped;
  ProgressBar bar(false, [&](const std::string& s) { piped += s; });
  const auto t0 = ProgressBar::Clock::time_point{} + std::chrono::hours(1);
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  const std::string dots(30, '.');
  const struct {
    int ms;
    long long done;
    std::string written;  // what this call adds
  } steps[] = {
      {0, 0, ""},                                     // starts the clock
      {4999, 1, ""},                                  // too early
      {5000, 1, "[" + dots + "]   0% t\n"},           // the first line, even at 0 %
      {9000, 2, ""},                                  // 1 %, but within five seconds
      {10000, 2, "[" + dots + "]   1% t\n"},          // five seconds after the last line
      {20000, 3, ""},                                 // still 1 %
      {20001, 200, "[" + std::string(30, '#') + "] 100% t\n"},
  };
  std::string expected;
  for (const auto& s : steps) {
    bar.Update(s.done, 200, "t", at(s.ms));
    expected += s.written;
    EXPECT_EQ(piped, expected) << s.ms;
  }
  bar.Finish();
  EXPECT_EQ(piped, expected);
}
