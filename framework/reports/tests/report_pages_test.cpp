// The evaluation report's pages over a fixed record of closed trades whose
// figures are worked out by hand below.
#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "platform/json_text_writer.h"
#include "reports/evaluation_report.h"
#include "reports/report_stats.h"

namespace {

// Checks the evaluation report's pages against figures worked out by hand. Trade and Fixture build
// a small record of closed trades with its curves and totals, Page asks GetPage for one page of
// it, and the tests compare the JSON cell by cell, texts and numbers apart. Later tests hold the
// faster or special paths (fixed-decimal texts, kept-hour times, the streamed analysis page,
// months found in parts) against a plain reference for the same input. The expected numbers hang
// on the fixture, so a change there moves many tests at once.
std::int64_t At(const char* text) { return Time_StringToTime(text, 0); }

// Derives the net result, the net value after the close, the margin (350 a lot) and the close
// price from the arguments; the two return rates are taken as given. Trade A nets -20 - 1 - 1 =
// -22 and leaves 10000 - 22 = 9978. The close price moves with the result per lot whatever the
// side, so the short C, 200 on 2 lots, closes at 3600. Lots must not be 0, as they divide the
// result.
ClosedTrade Trade(const char* side, int lots, double result, double openFee, double closeFee, double returnRate,
                  double netValueAtOpen, const char* open, const char* close, double runningReturnRate) {
  ClosedTrade t;
  t.name = "MaCross";
  t.contract = "rb2305";
  t.side = side;
  t.lots = lots;
  t.result = result;
  t.openFee = openFee;
  t.closeFee = closeFee;
  t.netResult = result - openFee - closeFee;
  t.returnRate = returnRate;
  t.netValueAtOpen = netValueAtOpen;
  t.netValueAfterClose = netValueAtOpen + t.netResult;
  t.margin = 350.0 * lots;
  t.openTime = At(open);
  t.closeTime = At(close);
  t.openPrice = 3500;
  t.closePrice = 3500 + result / lots;
  t.runningReturnRate = runningReturnRate;
  return t;
}

// Results -20 | 100 200(2 lots) 0 80 | -50 -30: a losing trade, a winning run
// broken on the short side by a flat trade, a losing run; across a year end,
// January in two years, a close in the next month.
ReportRecord Fixture() {
  // The totals at the end are set by hand and not summed from the trades, so they must be changed
  // together with them. The trades are in order of closing, which the runs of wins and losses rest
  // on.
  ReportRecord r;
  r.closedTrades = {
      Trade("平多", 1, -20, 1, 1, -0.001, 10000, "2022-01-10 09:00:00", "2022-01-10 10:00:00", -0.0022),    // A
      Trade("平多", 1, 100, 2, 3, 0.002, 20000, "2022-12-30 09:00:00", "2022-12-30 11:00:00", 0.0073),      // B
      Trade("平空", 2, 200, 4, 4, 0.003, 0, "2022-12-30 13:00:00", "2023-01-03 10:00:00", 0.0265),          // C
      Trade("平空", 1, 0, 1, 1, 0, 50000, "2023-01-03 13:00:00", "2023-01-04 09:00:00", 0.0263),            // F
      Trade("平空", 1, 80, 2, 2, 0.006, 20000, "2023-01-04 10:00:00", "2023-01-04 11:00:00", 0.0339),       // G
      Trade("平多", 1, -50, 2, 2, -0.004, 20000, "2023-01-31 14:00:00", "2023-02-01 10:00:00", 0.0285),     // D
      Trade("平多", 1, -30, 2, 2, -0.001, 20000, "2023-02-02 09:00:00", "2023-02-02 09:30:00", 0.0251),     // E
  };
  // The June point lies in a month without a trade: it gives 2022 its best floating result of 30
  // but makes no monthly row.
  r.floatingCurve = {{At("2022-06-01 10:00:00"), 30},
                     {At("2022-12-30 10:00:00"), -15},
                     {At("2023-01-03 09:00:00"), 250},
                     {At("2023-01-31 15:00:00"), -40},
                     {At("2023-02-02 09:10:00"), 12}};
  // Only the values matter to the asset summary: first 10000, last 10200, highest 10200 and lowest
  // 9990.
  r.equityCurve = {{0, 0, 10000}, {0, 0, 10050}, {0, 0, 9990}, {0, 0, 10200}};
  r.closedResult = 280;  // -20 + 100 + 200 + 0 + 80 - 50 - 30
  r.closedLots = 8;
  r.fees = 29;  // 2 + 5 + 8 + 2 + 4 + 4 + 4
  return r;
}

// Returns the member that GetPage stores under the page's own name. The count starts at -1, a
// value no page count has, so a caller that passes pageCount can tell that GetPage wrote it.
Json::Value Page(const ReportRecord& r, const std::string& name, int pageSize = 0, int pageIndex = 0,
                 int* pageCount = nullptr) {
  Json::Value v;
  int count = -1;
  EXPECT_TRUE(EvaluationReport::GetPage(r, v, name, count, pageSize, pageIndex));
  if (pageCount) *pageCount = count;
  return v[name];
}

// Money rows come from results before fees, except the rows built on 净利润, which use the nets.
TEST(ReportPages, SummaryRowsSplitByAllLongAndShort) {
  const Json::Value p = Page(Fixture(), "交易汇总");
  // Long: -20 100 -50 -30 (nets -22 95 -54 -34); short: 200x2 0 80 (nets 192 -2 76).
  struct Row {
    const char* key;
    const char* all;
    const char* lng;
    const char* sht;
  };
  // Averages and the win ratio go by lots, not trades: 4 winning lots of 8 give 0.50, where 3
  // winning trades of 7 would give 0.43. The largest win is that of a whole trade, so C counts
  // with 200 and not with 100 a lot. The holding periods go by trades. Where a side has no loss to
  // divide by, the ratio reads 0.00.
  const Row texts[] = {
      {"净利润", "251.00", "-15.00", "266.00"},
      {"总盈利", "380.00", "100.00", "280.00"},
      {"总亏损", "-100.00", "-100.00", "0.00"},
      {"总盈利/总亏损", "3.80 : 1", "1.00 : 1", "0.00"},  // 380 / |-100|, 100 / |-100|; no loss: 0.00
      {"盈利比率", "0.50", "0.25", "0.75"},
      {"平均利润", "62.75", "-15.00", "88.67"},  // net over winning lots: 251/4, -15/1, 266/3
      {"平均盈利", "95.00", "100.00", "93.33"},
      {"平均亏损", "-33.33", "-33.33", "0.00"},
      {"平均盈利/平均亏损", "2.85 : 1", "3.00 : 1", "0.00"},  // 95 / 33.33, 100 / 33.33
      {"最大盈利", "200.00", "100.00", "200.00"},
      {"最大亏损", "-50.00", "-50.00", "0.00"},
      {"最大盈利/总盈利", "0.53", "1.00", "0.71"},
      {"最大亏损/总亏损", "0.50", "0.50", "0.00"},
      {"净利润/最大亏损", "5.02", "-0.30", "0.00"},  // the net over |largest loss|: 251 / 50, -15 / 50
      {"平均盈利周期", "32.00小时", "2.00小时", "47.00小时"},  // (7200+334800+3600)/3 s
      {"平均亏损周期", "7.17小时", "7.17小时", "0.00小时"},    // (3600+72000+1800)/3 s
  };
  for (const Row& row : texts) {
    SCOPED_TRACE(row.key);
    // Ratios and money are JSON strings while the lot counts below are JSON integers; asString
    // would also convert a number, so the type is checked by itself.
    ASSERT_TRUE(p[row.key]["全部交易"].isString());
    EXPECT_EQ(p[row.key]["全部交易"].asString(), row.all);
    EXPECT_EQ(p[row.key]["多头"].asString(), row.lng);
    EXPECT_EQ(p[row.key]["空头"].asString(), row.sht);
  }
  // A winning run does not reach from one side to the other here: B (1 long lot) and C (2 short
  // lots) win one after the other, yet the column for all trades reads 2, not 3.
  struct Count {
    const char* key;
    int all, lng, sht;
  };
  // The flat short trade breaks the short winning run: 2 lots, not 3.
  const Count counts[] = {{"交易手数", 8, 4, 4},         {"盈利手数", 4, 1, 3},         {"亏损手数", 3, 3, 0},
                          {"持平手数", 1, 0, 1},         {"最大连续盈利手数", 2, 1, 2}, {"最大连续亏损手数", 2, 2, 0}};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(p[c.key]["全部交易"].isInt());
    EXPECT_EQ(p[c.key]["全部交易"].asInt(), c.all);
    EXPECT_EQ(p[c.key]["多头"].asInt(), c.lng);
    EXPECT_EQ(p[c.key]["空头"].asInt(), c.sht);
  }
  EXPECT_EQ(p["交易成本合计"].asString(), "29.00");
  EXPECT_EQ(p["收益率"].asString(), "2.51%");    // 251 / 10000
  // All seven return rates count, the flat trade's 0 included: they sum to 0.005, and 0.005 / 7 =
  // 0.000714. The deviation divides by 6, one less than the number of trades.
  EXPECT_EQ(p["夏普比率"].asString(), "0.22");   // mean 0.000714 / sample deviation 0.003251
  EXPECT_EQ(p["总交易时间"].asString(), "137.50小时");  // 495000 s
  // Losing runs: -20, then -50 -30 after the wins; the deeper one counts from
  // its first close and the net value before it.
  const Json::Value& dd = p["最大资产回撤值"];
  ASSERT_TRUE(dd["回撤值"].isDouble());
  // The fall is summed from results before fees, -50 - 30; with the fees it would be -88.
  EXPECT_DOUBLE_EQ(dd["回撤值"].asDouble(), -80.0);
  EXPECT_EQ(dd["发生时间"].asString(), "2023-02-01 10:00:00");
  EXPECT_EQ(dd["回撤值/前期高点"].asString(), "-0.40%");  // -80 / 20000
  // The 280 is the closed result before fees, not the 251 of the 净利润 row.
  EXPECT_EQ(dd["净利润/回撤值"].asString(), "350.00%");   // 280 / 80
}

TEST(ReportPages, AnalysisRunsAndAverages) {
  const Json::Value p = Page(Fixture(), "交易分析");
  const Json::Value& a = p["交易分析"];
  EXPECT_EQ(a["交易手数"]["全部交易"].asInt(), 8);
  EXPECT_EQ(a["交易手数"]["盈利交易"].asInt(), 4);
  EXPECT_EQ(a["交易手数"]["亏损交易"].asInt(), 3);
  // 平均利润 is worked out differently on this page: the result before fees over all lots, while the
  // summary divides the net by the winning lots and reads 62.75.
  EXPECT_EQ(a["平均利润"]["全部交易"].asString(), "35.00");  // 280 / 8
  EXPECT_EQ(a["平均利润"]["盈利交易"].asString(), "95.00");
  EXPECT_EQ(a["平均利润"]["亏损交易"].asString(), "-33.33");
  // The flat trade's 72000 s are in the sum, but the divisor counts only the 3 winning and 3
  // losing trades: 495000 / 6 = 82500 s.
  EXPECT_EQ(a["平均持仓周期"]["全部交易"].asString(), "22.92小时");  // 495000 s over 6 trades
  EXPECT_EQ(a["平均持仓周期"]["盈利交易"].asString(), "32.00小时");
  EXPECT_EQ(a["平均持仓周期"]["亏损交易"].asString(), "7.17小时");

  const Json::Value& g = p["盈亏分析"];
  EXPECT_EQ(g["最大交易盈亏"]["盈利"].asString(), "200.00");
  EXPECT_EQ(g["最大交易盈亏"]["亏损"].asString(), "-50.00");
  // 200 of the 380 won in all; the loss beside it is 50 of 100.
  EXPECT_EQ(g["最大交易盈亏/总盈亏"]["盈利"].asString(), "52.63%");
  EXPECT_EQ(g["最大交易盈亏/总盈亏"]["亏损"].asString(), "50.00%");
  // The flat trade neither ends nor starts a run here: 100 + 200 + 80.
  EXPECT_EQ(g["最大连续盈亏"]["盈利"].asString(), "380.00");
  EXPECT_EQ(g["最大连续盈亏"]["亏损"].asString(), "-80.00");
  EXPECT_EQ(g["最大连续盈亏/总盈亏"]["盈利"].asString(), "100.00%");
  EXPECT_EQ(g["最大连续盈亏/总盈亏"]["亏损"].asString(), "80.00%");

  // B, C and G form one run, since the flat F between them does not break it: 4 lots in 3 trades,
  // 380 / 4 = 95 a lot. The loss after the run is D's -50.
  const Json::Value& wins = p["连续盈亏分析"]["盈利"];
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0]["连续盈利手数"].asInt(), 4);
  EXPECT_EQ(wins[0]["出现次数"].asInt(), 3);
  EXPECT_EQ(wins[0]["平均盈利"].asString(), "95.00");
  EXPECT_EQ(wins[0]["下一笔平均亏损"].asString(), "-50.00");
  const Json::Value& losses = p["连续盈亏分析"]["亏损"];
  ASSERT_EQ(losses.size(), 2u);
  // One array serves both the lots and the number of trades, because each losing trade here has a
  // single lot. The runs are A alone, then D and E with (-50 - 30) / 2 = -40.
  const int lossLots[] = {1, 2};
  const char* lossAverage[] = {"-20.00", "-40.00"};
  // B's 100 follows the first losing run; nothing follows E, the last trade, so the second run
  // reads 0.00.
  const char* lossNext[] = {"100.00", "0.00"};
  for (Json::ArrayIndex i = 0; i < 2; ++i) {
    EXPECT_EQ(losses[i]["连续亏损手数"].asInt(), lossLots[i]);
    EXPECT_EQ(losses[i]["出现次数"].asInt(), lossLots[i]);
    EXPECT_EQ(losses[i]["平均亏损"].asString(), lossAverage[i]);
    EXPECT_EQ(losses[i]["下一笔平均盈利"].asString(), lossNext[i]);
  }
}

// One value has no sample deviation and equal values have a deviation of 0, so the ratio is given
// as 0 instead of dividing. For 1 and 3 the mean is 2 and the sample deviation sqrt(2); dividing
// by the full count would make the deviation 1 and the ratio 2.
TEST(ReportPages, SharpeRatioOfFewOrEqualValuesIsZero) {
  EXPECT_EQ(EvaluationReport::SharpeRatio({}), 0.0);
  EXPECT_EQ(EvaluationReport::SharpeRatio({0.5}), 0.0);
  EXPECT_EQ(EvaluationReport::SharpeRatio({0.2, 0.2, 0.2}), 0.0);
  EXPECT_DOUBLE_EQ(EvaluationReport::SharpeRatio({1, 3}), 2.0 / std::sqrt(2.0));
}

using Strings = std::vector<std::string>;

// Reads the cells in the order of the keys given. A missing member is null, which jsoncpp turns
// into an empty text, so it shows up as a mismatch in the comparison.
Strings Cells(const Json::Value& e, const Strings& keys) {
  Strings out;
  for (const std::string& k : keys) out.push_back(e[k].asString());
  return out;
}

// A trade belongs to the period in which it closes: C, opened in December 2022, counts for January
// 2023, and D, opened in January, counts for February.
TEST(ReportPages, PeriodsByYearMonthAndYearMonth) {
  const Json::Value p = Page(Fixture(), "阶段总结");
  // A year's return is its net over the net value it starts from, 73 / 10000 for 2022; it is not
  // the sum of the trades' rates, which would be 0.10%.
  const Strings yearKeys = {"时间区间", "净利润", "收益率", "交易成本", "最大浮盈", "最大浮亏"};
  // 2023 starts from F's net value (C's is 0): 178 / 50000.
  const std::vector<Strings> years = {{"2022年", "73.00", "0.73%", "7.00", "30.00", "-15.00"},
                                      {"2023年", "178.00", "0.36%", "22.00", "250.00", "-40.00"}};
  ASSERT_EQ(p["年度总结"].size(), years.size());
  for (Json::ArrayIndex i = 0; i < years.size(); ++i) EXPECT_EQ(Cells(p["年度总结"][i], yearKeys), years[i]);

  // January of 2022 and 2023 halved; February's floating stays positive.
  const Strings monthKeys = {"月份", "平均净利润", "平均收益率", "交易成本", "平均最大浮盈", "平均最大浮亏"};
  const std::vector<Strings> months = {{"1月份", "122.00", "0.40%", "8.00", "125.00", "-20.00"},
                                       {"2月份", "-88.00", "-0.50%", "8.00", "12.00", "0.00"},
                                       {"12月份", "95.00", "0.20%", "5.00", "0.00", "-15.00"}};
  ASSERT_EQ(p["月度盈亏分析"].size(), months.size());
  for (Json::ArrayIndex i = 0; i < months.size(); ++i)
    EXPECT_EQ(Cells(p["月度盈亏分析"][i], monthKeys), months[i]);

  // A month's return is the sum of its trades' return rates: 0.3% + 0% + 0.6% = 0.90% for 2023-1.
  // Best and worst floating results start from 0, so December 2022, with only a -15 point, reads
  // 0.00 as its best.
  const std::vector<Strings> keyed = {{"2022-1", "-22.00", "-0.10%", "2.00", "0.00", "0.00"},
                                      {"2022-12", "95.00", "0.20%", "5.00", "0.00", "-15.00"},
                                      {"2023-1", "266.00", "0.90%", "14.00", "250.00", "-40.00"},
                                      {"2023-2", "-88.00", "-0.50%", "8.00", "12.00", "0.00"}};
  ASSERT_EQ(p["月度总结"].size(), keyed.size());
  for (Json::ArrayIndex i = 0; i < keyed.size(); ++i) EXPECT_EQ(Cells(p["月度总结"][i], yearKeys), keyed[i]);
}

// The month is written without a leading zero and the keys are compared as texts, so October and
// November come before February: "2023-1..." is less than "2023-2". The three trades share one
// opening day, so only their closing months can tell them apart.
TEST(ReportPages, MonthKeysSortAsTexts) {
  EXPECT_EQ(EvaluationReport::MonthKey(At("2023-07-15 10:00:00")), "2023-7");
  ReportRecord r;
  for (const char* close : {"2023-02-10 10:00:00", "2023-10-10 10:00:00", "2023-11-10 10:00:00"})
    r.closedTrades.push_back(Trade("平多", 1, 10, 0, 0, 0, 1000, "2023-02-01 09:00:00", close, 0));
  Json::Value list;
  EvaluationReport::BuildMonthlySummary(r, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["时间区间"].asString(), "2023-10");
  EXPECT_EQ(list[1]["时间区间"].asString(), "2023-11");
  EXPECT_EQ(list[2]["时间区间"].asString(), "2023-2");
}

TEST(ReportPages, ClosingAnalysisListsEveryTradeWithBestAndWorst) {
  const Json::Value p = Page(Fixture(), "平仓分析");
  ASSERT_EQ(p["平仓分析"].size(), 7u);
  // Rows follow the order of the trades. The side is stored as the closing action, 平空, and shown
  // as the position that was held, 空头.
  const Json::Value& c = p["平仓分析"][2];  // C: short, 2 lots, 200
  EXPECT_EQ(c["公式应用"].asString(), "MaCross");
  EXPECT_EQ(c["类型"].asString(), "空头");
  EXPECT_EQ(c["商品"].asString(), "rb2305");
  EXPECT_EQ(c["建仓时间"].asString(), "2022-12-30 13:00:00");
  EXPECT_EQ(c["平仓时间"].asString(), "2023-01-03 10:00:00");
  ASSERT_TRUE(c["建仓价格"].isDouble());
  EXPECT_DOUBLE_EQ(c["建仓价格"].asDouble(), 3500);
  EXPECT_DOUBLE_EQ(c["平仓价格"].asDouble(), 3600);
  ASSERT_TRUE(c["数量"].isInt());
  EXPECT_EQ(c["数量"].asInt(), 2);
  EXPECT_EQ(p["平仓分析"][0]["类型"].asString(), "多头");
  const Json::Value& s = p["平仓总结"];
  // Best and worst are whole trades before fees; only the average below is taken per lot.
  EXPECT_DOUBLE_EQ(s["最大平仓盈利"].asDouble(), 200);
  EXPECT_DOUBLE_EQ(s["最大平仓亏损"].asDouble(), -50);
  EXPECT_DOUBLE_EQ(s["总利润"].asDouble(), 280);
  EXPECT_DOUBLE_EQ(s["平均利润"].asDouble(), 35);  // 280 / 8 lots
}

TEST(ReportPages, AssetSummaryAndPagedDetail) {
  int count = -1;
  const Json::Value first = Page(Fixture(), "资产变化", 4, 0, &count);
  // Each closed trade gives an opening and a closing row, so 7 trades make 14 rows, and the last
  // partial page counts: 3 full pages and one of 2 rows.
  EXPECT_EQ(count, 4);  // 14 rows in pages of 4
  const Json::Value& sum = first["资产概要"][0];
  EXPECT_EQ(Cells(sum, {"期初资产", "期末资产", "交易盈亏", "最大资产", "最小资产", "交易成本合计"}),
            (Strings{"10000.00", "10200.00", "280.00", "10200.00", "9990.00", "29.00"}));

  const Strings keys = {"时间", "可用资金", "动态权益", "交易成本", "静态权益", "累计收益率"};
  const Json::Value& rows = first["资产变化明细"];
  ASSERT_EQ(rows.size(), 4u);  // A and B, open and close
  // While A is open, its 350 margin is taken from the available money (10000 - 350 = 9650). The
  // opening fee stands in its own cell and does not lower the equity yet.
  EXPECT_EQ(Cells(rows[0], keys),
            (Strings{"2022-01-10 09:00:00", "9650.00", "10000.00", "1.00", "10000.00", "0.0000%"}));
  EXPECT_EQ(rows[0]["多头保证金"].asString(), "350.00");
  // A side without margin is a JSON integer, not a text like the side that holds lots, so a reader
  // of the page meets both types in this column.
  ASSERT_TRUE(rows[0]["空头保证金"].isInt());
  // The close frees the margin and books both fees at once, 10000 - 20 - 2 = 9978, so available
  // money and equity meet again.
  EXPECT_EQ(Cells(rows[1], keys),
            (Strings{"2022-01-10 10:00:00", "9978.00", "9978.00", "1.00", "9978.00", "-0.2200%"}));
  EXPECT_TRUE(rows[1]["多头保证金"].isInt());
  EXPECT_EQ(rows[2]["累计收益率"].asString(), "-0.2200%");  // B's opening carries A's figures

  // Page 2 holds G (short) and D; the page's first opening row carries zeros.
  const Json::Value third = Page(Fixture(), "资产变化", 4, 2)["资产变化明细"];
  ASSERT_EQ(third.size(), 4u);
  EXPECT_EQ(third[0]["空头保证金"].asString(), "350.00");
  EXPECT_TRUE(third[0]["多头保证金"].isInt());
  EXPECT_EQ(third[0]["累计收益率"].asString(), "0.0000%");
  EXPECT_EQ(third[2]["时间"].asString(), "2023-01-31 14:00:00");

  const Json::Value last = Page(Fixture(), "资产变化", 4, 3)["资产变化明细"];
  ASSERT_EQ(last.size(), 2u);  // the last partial page: E only
  EXPECT_EQ(last[0]["时间"].asString(), "2023-02-02 09:00:00");
  // E opens its page, so nothing is carried to it from D on the page before.
  EXPECT_EQ(last[0]["累计收益率"].asString(), "0.0000%");
  EXPECT_EQ(last[1]["累计收益率"].asString(), "2.5100%");

  // Pages count from 0, so 4 is the first index past the end. An index out of range gives an empty
  // list, and GetPage still returns true.
  for (int index : {4, 100, -1}) EXPECT_EQ(Page(Fixture(), "资产变化", 4, index)["资产变化明细"].size(), 0u);

  // A page size of 0 means no paging: all rows come at once and the page count is 0.
  const Json::Value all = Page(Fixture(), "资产变化", 0, 0, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(all["资产变化明细"].size(), 14u);
}

TEST(ReportPages, FillRowsSkipWholeTradesAndCloseOnlyClosedOnes) {
  std::vector<ClosedTrade> trades = Fixture().closedTrades;
  // A close price of 0 marks a trade that has not closed, so it gives its opening row only: 6 x 2
  // + 1 = 13.
  trades.back().closePrice = 0;
  std::vector<FillRow> rows;
  EvaluationReport::BuildFillRows(trades, rows, 0, 0);
  ASSERT_EQ(rows.size(), 13u);  // E has no closing row
  EXPECT_EQ(rows[12].kind, "开");
  // With two rows to a closed trade, trade k sits at rows 2k and 2k + 1; C is trade 2, hence rows
  // 4 and 5. Its margin of 2 x 350 = 700 stands on the opening row and is 0 on the closing one.
  EXPECT_EQ(rows[4].direction, "卖");  // C (short) opens with a sale
  EXPECT_EQ(rows[4].kind, "开");
  EXPECT_DOUBLE_EQ(rows[4].result, 100);  // carried from B
  EXPECT_DOUBLE_EQ(rows[4].margin, 700);
  EXPECT_EQ(rows[5].direction, "买");
  EXPECT_EQ(rows[5].kind, "平");
  EXPECT_DOUBLE_EQ(rows[5].margin, 0);
  EXPECT_DOUBLE_EQ(rows[5].result, 200);
}

// With no trades the ratios have nothing to divide by and must read as zeros; the drawdown has no
// time and shows "--".
TEST(ReportPages, EmptyReportGivesEveryPageWithZeroRows) {
  const ReportRecord empty;
  const Json::Value s = Page(empty, "交易汇总");
  EXPECT_EQ(s["净利润"]["全部交易"].asString(), "0.00");
  EXPECT_EQ(s["平均盈利/平均亏损"]["多头"].asString(), "0.00");
  EXPECT_EQ(s["交易手数"]["空头"].asInt(), 0);
  EXPECT_EQ(s["平均盈利周期"]["全部交易"].asString(), "0.00小时");
  EXPECT_EQ(s["收益率"].asString(), "0.00%");
  EXPECT_EQ(s["夏普比率"].asString(), "0.00");
  EXPECT_EQ(s["最大资产回撤值"]["发生时间"].asString(), "--");
  EXPECT_EQ(s["最大资产回撤值"]["回撤值/前期高点"].asString(), "0.00%");
  EXPECT_EQ(s["最大资产回撤值"]["净利润/回撤值"].asString(), "0.00%");

  const Json::Value a = Page(empty, "交易分析");
  EXPECT_EQ(a["交易分析"]["平均持仓周期"]["全部交易"].asString(), "0.00小时");
  EXPECT_EQ(a["盈亏分析"]["最大交易盈亏/总盈亏"]["盈利"].asString(), "0.00%");
  // The size alone would not do: a null value has size 0 too, and the lists must be arrays even
  // when empty.
  EXPECT_TRUE(a["连续盈亏分析"]["盈利"].isArray());
  EXPECT_EQ(a["连续盈亏分析"]["盈利"].size(), 0u);

  const Json::Value p = Page(empty, "阶段总结");
  for (const char* list : {"年度总结", "月度盈亏分析", "月度总结"}) {
    EXPECT_TRUE(p[list].isArray()) << list;
    EXPECT_EQ(p[list].size(), 0u) << list;
  }
  const Json::Value c = Page(empty, "平仓分析");
  EXPECT_TRUE(c["平仓分析"].isArray());
  EXPECT_EQ(c["平仓分析"].size(), 0u);
  EXPECT_DOUBLE_EQ(c["平仓总结"]["平均利润"].asDouble(), 0);

  int count = -1;
  const Json::Value asset = Page(empty, "资产变化", 10, 0, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(asset["资产概要"][0]["期初资产"].asString(), "0.00");
  EXPECT_EQ(asset["资产变化明细"].size(), 0u);
}

// The two names end differently. 交易记录 is accepted but leaves the value null and sets the count to
// 0; a name that is not known returns false and leaves an empty object. The count starts at 7 to
// show that it is overwritten.
TEST(ReportPages, TradeListAndUnknownNamesExportNoPage) {
  Json::Value v;
  int count = 7;
  EXPECT_TRUE(EvaluationReport::GetPage(Fixture(), v, "交易记录", count, 10, 0));
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(EvaluationReport::GetPage(Fixture(), v, "交易清单", count, 10, 0));
  EXPECT_TRUE(v.isObject());
  EXPECT_EQ(v.size(), 0u);
}

}  // namespace

// ReportFixed prints what printf's "%.*f" prints (less the sign of a value
// that rounds to zero), also for halves, values a hair beside them and large
// or tiny magnitudes.
TEST(ReportPages, FixedTextsAreThoseOfPrintf) {
  // The sign goes only when the text holds nothing but zeros, a point and the sign: "-0.00"
  // becomes "0.00" while "-0.01" stays. The buffer is wide enough for 1e300 with ten decimals, 312
  // characters.
  auto printed = [](double v, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
  };
  // Some of these are exact halves in binary, such as 0.125 and 2.5. Others only look like halves:
  // 1.005 is stored slightly below its decimal value, so two decimals give 1.00.
  std::vector<double> values = {0.125, -0.125, 0.375, 2.5, 3.5, -2.5, 0.005, 1.005, 2.675, 1.115, 999999.995,
                                12345678.125, 0.045, 1e-9, -1e-9, 4503599627370497.0, 1e12 + 0.5, 1e15, 1e300,
                                123.456, -987654.321, 0.1, 0.7, 1.0 / 3};
  // The fixed seed makes each run test the same values, so a failure can be repeated. The unsigned
  // product wraps around, which is well defined.
  std::uint64_t seed = 88;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Dropping 11 bits leaves 53, as many as a double holds exactly; dividing by 2 to the 53rd
    // then stays below 1.
    return static_cast<double>(seed >> 11) / 9007199254740992.0;  // [0, 1)
  };
  for (int i = 0; i < 20000; ++i) {
    // The exponent runs from -4 to 11, so small and large values come up equally often; a plain
    // uniform draw would hardly ever give a small one.
    const double magnitude = std::pow(10.0, std::floor(next() * 16) - 4);
    double v = (next() - 0.5) * 2 * magnitude;
    // Every fourth one a whole number of half units of its last decimal,
    // nudged by a few units of its last binary place or not at all.
    if (i % 4 == 0) {
      // A multiple of 0.005 is a half unit of the second decimal, where rounding is decided. The
      // nudge of -2 to 2 steps then puts the value on, just below or just above it.
      v = std::round(v * 200) / 200;
      const int steps = static_cast<int>(std::floor(next() * 5)) - 2;
      for (int k = 0; k < std::abs(steps); ++k) v = std::nextafter(v, steps > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    values.push_back(v);
  }
  for (double v : values)
    for (int decimals : {0, 1, 2, 4, 6, 8, 10})
      ASSERT_EQ(ReportFixed(v, decimals), printed(v, decimals)) << std::hexfloat << v << " decimals " << decimals;
}

TEST(ReportPages, NumbersNeverReadMinusZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // The sign depends on the rounded text, not on the value: -0.004 loses it at two decimals, while
  // -0.006 rounds to -0.01 and keeps it.
  const Case cases[] = {{-0.004, 2, "0.00"}, {-0.0, 2, "0.00"},     {0.004, 2, "0.00"},   {-0.006, 2, "-0.01"},
                        {-1.5, 2, "-1.50"},  {-0.00004, 4, "0.0000"}, {-0.00006, 4, "-0.0001"}, {-0.4, 0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(ReportFixed(c.value, c.decimals), c.text) << c.value;
  // A return of -0.001 % over the first trade's value reads 0.00%.
  ReportRecord r;
  r.closedTrades = {Trade("平多", 1, -0.1, 0, 0, -1e-5, 10000, "2023-01-03 09:00:00", "2023-01-03 10:00:00", -1e-5)};
  const Json::Value p = Page(r, "交易汇总");
  EXPECT_EQ(p["收益率"].asString(), "0.00%");
  EXPECT_EQ(p["净利润"]["全部交易"].asString(), "-0.10");
}

// A jsoncpp object sorts its members by their bytes and forgets the order of insertion, so the
// order in which rows are to be shown has to come from PageKeyOrder.
TEST(ReportPages, TheSummaryWritesItsRowsInItsOwnOrder) {
  const Json::Value p = Page(Fixture(), "交易汇总");
  const std::vector<std::string> labels = {
      "净利润",     "总盈利",     "总亏损",     "总盈利/总亏损", "交易手数",         "盈利比率",
      "盈利手数",   "亏损手数",   "持平手数",   "平均利润",      "平均盈利",         "平均亏损",
      "平均盈利/平均亏损", "最大盈利", "最大亏损", "最大盈利/总盈利", "最大亏损/总亏损", "净利润/最大亏损",
      "最大连续盈利手数", "最大连续亏损手数", "平均盈利周期", "平均亏损周期", "交易成本合计", "收益率",
      "夏普比率",   "总交易时间", "最大资产回撤值"};
  EXPECT_EQ(EvaluationReport::PageKeyOrder(p), labels);
  EXPECT_EQ(EvaluationReport::PageKeyOrder(p["净利润"]), (std::vector<std::string>{"全部交易", "多头", "空头"}));
  EXPECT_EQ(EvaluationReport::PageKeyOrder(p["最大资产回撤值"]),
            (std::vector<std::string>{"回撤值", "发生时间", "回撤值/前期高点", "净利润/回撤值"}));
  // An object no page writes keeps its byte order.
  Json::Value other(Json::objectValue);
  other["b"] = 1;
  other["a"] = 2;
  EXPECT_EQ(EvaluationReport::PageKeyOrder(other), (std::vector<std::string>{"a", "b"}));
}

TEST(ReportPages, LotsHeldAtTheEndCountAsFlatLotsAlsoWhenTheBookingValuedThem) {
  // The back-test's booking values the lots held at the end for its trade
  // table; the pages count them as the editor's booking does: lots of result
  // 0, so 交易手数 stays the number of opening lots.
  ReportRecord r = Fixture();
  r.heldValued = true;
  ClosedTrade held = Trade("平空", 3, 900, 6, 0, 0.09, 10000, "2023-02-02 09:40:00", "2023-02-03 15:00:00", 0.1);
  held.held = true;
  // The copy goes into r while it still carries its value of 900; the same trade is zeroed
  // afterwards for the editor's record, so the two records differ only in the held trade's figures
  // and the flag.
  r.closedTrades.push_back(held);
  ReportRecord editor = Fixture();
  held.result = held.netResult = held.returnRate = held.runningReturnRate = 0;
  editor.closedTrades.push_back(held);
  for (const ReportRecord* record : {&r, &editor}) {
    const Json::Value p = Page(*record, "交易汇总");
    EXPECT_EQ(p["净利润"]["全部交易"].asString(), "251.00") << "as without the held lots";
    // The 3 held lots join the 4 short lots, and below they join F's single flat lot. Neither
    // their 900 nor their opening fee of 6 reaches the net.
    EXPECT_EQ(p["交易手数"]["空头"].asInt(), 4 + 3);
    EXPECT_EQ(p["持平手数"]["空头"].asInt(), 1 + 3);
    EXPECT_EQ(p["最大盈利"]["全部交易"].asString(), "200.00");
    const Json::Value closing = Page(*record, "平仓分析");
    ASSERT_EQ(closing["平仓分析"].size(), record->closedTrades.size());
    EXPECT_EQ(closing["平仓分析"][static_cast<Json::ArrayIndex>(record->closedTrades.size() - 1)]["类型"].asString(),
              "空头持仓");
    EXPECT_EQ(closing["平仓总结"]["最大平仓盈利"].asDouble(), 200);
    EXPECT_EQ(Page(*record, "阶段总结")["月度总结"].toStyledString(),
              Page(editor, "阶段总结")["月度总结"].toStyledString());
  }
}

// One object formats all the times, so the order matters: base + 61 is midnight of the new year,
// and the later steps back to an earlier hour must not reuse the hour kept from the time before.
TEST(ReportPages, ListTimesAreTheLocalTimesOfTheTimeTexts) {
  // The kept hour gives the texts Time_TimeToString gives, across hours,
  // days, a year's end and back again.
  ReportTimeText times;
  const std::int64_t base = Time_StringToTime("2024-12-31 23:58:59", 0);
  for (std::int64_t t : {base, base + 1, base + 61, base + 62, base - 3600, base + 86400 * 40 + 7, base + 1,
                         std::int64_t{0}, std::int64_t{1700000000}}) {
    EXPECT_EQ(times.Format(t), Time_TimeToString(t, 0)) << t;
  }
}

TEST(ReportPages, TheStreamedAnalysisPageIsTheTextJsoncppWritesForThePage) {
  // Records whose pages are awkward to write: no trade at all, one run, the
  // hand-worked fixture, lots held at the end, and many short runs of tiny,
  // huge and sign-flipping results (about 12,000 runs of each kind: their
  // lists are written in parts).
  std::vector<ReportRecord> records(5);
  records[1].closedTrades = {Trade("平多", 1, 12.5, 1, 1, 0.001, 10000, "2023-01-03 09:00:00", "2023-01-03 10:00:00", 0)};
  records[2] = Fixture();
  records[3] = Fixture();
  records[3].heldValued = true;
  ClosedTrade held = Trade("平空", 3, 900, 6, 0, 0.09, 10000, "2023-02-02 09:40:00", "2023-02-03 15:00:00", 0.1);
  held.held = true;
  records[3].closedTrades.push_back(held);
  // Each round of ten gives four winning and four losing runs, because the 0 between -0.004 and
  // -98765432.5 does not break the losing run. 3000 rounds make the 12,000 of each kind.
  const double results[] = {1e-9, -1e-9, 123456789.125, -0.004, 0, -98765432.5, 0.005, -0.005, 1e15, -3};
  for (int i = 0; i < 30000; ++i)
    records[4].closedTrades.push_back(Trade(i % 3 ? "平多" : "平空", 1 + i % 4, results[i % std::size(results)], 1, 1,
                                            0, 10000, "2023-01-03 09:00:00", "2023-01-03 10:00:00", 0));
  Json::StreamWriterBuilder compact;
  // Both settings are needed for equal bytes: no indentation puts the page on one line, and
  // emitUTF8 keeps the Chinese keys as they are instead of escaping them.
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  for (const ReportRecord& r : records) {
    // The text already has content, so the comparison also shows that the writer appends and
    // leaves what stands before it alone.
    std::string text = "{\"before\":1,";
    plat::JsonTextWriter out(text);
    EvaluationReport::WriteAnalysisPage(r, out);
    EXPECT_EQ(text, "{\"before\":1," + Json::writeString(compact, Page(r, "交易分析")))
        << r.closedTrades.size() << " trades";
  }
}

TEST(ReportPages, PeriodListsFromTheCurvesMonthsFoundInPartsAreThoseOfEveryPoint) {
  // The months of the floating curve found in parts (a month cut in two, a
  // NaN at a part's start) give the lists each point would: a month's best
  // and worst are those of its points, from 0, NaN left out.
  ReportRecord r;
  r.closedTrades = {Trade("平多", 1, 10, 1, 1, 0.001, 1000, "2023-01-02 09:00:00", "2023-01-20 10:00:00", 0),
                    Trade("平多", 1, -10, 1, 1, -0.001, 1000, "2023-02-02 09:00:00", "2023-02-20 10:00:00", 0)};
  const double values[] = {5, -7, 42.5, std::nan(""), -30, 61.25, -88, 13, 70, -90};
  const char* days[] = {"2023-01-03", "2023-01-10", "2023-01-17", "2023-01-24", "2023-01-31",
                        "2023-02-01", "2023-02-08", "2023-02-15", "2023-03-01", "2023-03-08"};
  for (std::size_t i = 0; i < std::size(values); ++i)
    r.floatingCurve.push_back({At((std::string(days[i]) + " 10:00:00").c_str()), values[i]});
  // What each month's points give, worked out here point by point.
  const auto expected = [&](const char* monthPrefix) {
    double best = 0, worst = 0;
    for (std::size_t i = 0; i < std::size(values); ++i)
      if (std::string(days[i]).rfind(monthPrefix, 0) == 0 && !std::isnan(values[i])) {
        // NaN is left out before this point, so best and worst stay comparable; both start from 0,
        // as in the lists.
        best = std::max(best, values[i]);
        worst = std::min(worst, values[i]);
      }
    return std::pair<std::string, std::string>(ReportFixed(best, 2), ReportFixed(worst, 2));
  };
  std::vector<FloatMonth> months;
  const std::span<const FloatPoint> curve(r.floatingCurve);
  // The cut falls inside January, and both calls add to the same list. The second part starts with
  // the NaN of 24 January and must still join the month begun by the first, giving 42.5 and -30.
  EvaluationReport::FloatMonths(curve.subspan(0, 3), months);
  EvaluationReport::FloatMonths(curve.subspan(3), months);
  // A null pointer makes the builders find the months from the record's own curve; the other entry
  // hands them the months found in parts. Both ways must give the same lists.
  const std::vector<FloatMonth>* const both[] = {nullptr, &months};
  for (const std::vector<FloatMonth>* given : both) {
    Json::Value list;
    EvaluationReport::BuildMonthlySummary(r, list, given);
    ASSERT_EQ(list.size(), 2u) << "March holds no trade";
    const char* prefixes[] = {"2023-01", "2023-02"};
    for (Json::ArrayIndex k = 0; k < 2; ++k) {
      const auto [best, worst] = expected(prefixes[k]);
      EXPECT_EQ(list[k]["最大浮盈"].asString(), best) << k;
      EXPECT_EQ(list[k]["最大浮亏"].asString(), worst) << k;
    }
    Json::Value years;
    EvaluationReport::BuildYearlySummary(r, years, given);
    ASSERT_EQ(years.size(), 1u);
    EXPECT_EQ(years[0]["最大浮盈"].asString(), "70.00") << "March's points count for the year";
    EXPECT_EQ(years[0]["最大浮亏"].asString(), "-90.00");
  }
}
