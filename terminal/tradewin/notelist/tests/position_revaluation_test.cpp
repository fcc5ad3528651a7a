// The profits of "持仓明细" revalued from the quotes between position answers:
// a long and a short of rb (10 a point) and a long of m; the figures are
// worked out here from the prices, the lots and the averages.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "marketdata/dataclass.h"
#include "notelist/note_rows.h"
#include "notelist/position_revaluation.h"
#include "trading/trade_env.h"
#include "trading/trade_window.h"

namespace {

constexpr int kFloat = 9, kRatio = 10, kPosition = 12;  // columns of the futures position list

std::string Money(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

double Multiplier(const std::string& code) { return code.starts_with("rb") ? 10 : code.starts_with("m") ? 10 : 0; }

std::vector<std::string> Row(int n, const char* code, const char* side, int lots, const char* openAverage,
                             const char* positionAverage, const char* margin) {
  return {std::to_string(n), code, "", side, std::to_string(lots), "0", std::to_string(lots), std::to_string(lots),
          openAverage, "0.00", "0.00", positionAverage, "0.00", margin};
}

// The answer as the core lists it: its profits at some earlier price.
NoteRowTable Answer() {
  NoteRowTable rows{Trade_FuturesPositionTitles(),
                    Row(1, "rb2505", "开多", 2, "3475.00", "3481.00", "6788.00"),
                    Row(2, "rb2510", "开空", 3, "3530.00", "3528.00", "10000.00"),
                    {"3", "统计", "", "", "5", "0", "5", "5", "", "0.00", "", "", "0.00", ""}};
  rows[1][kPosition] = "-140.00";  // valued at 3474
  return rows;
}

TEST(PositionRevaluation, QuotesMoveTheProfitsOfALongAndAShortAndTheirTotals) {
  PositionRevaluation revaluation(Multiplier);
  NoteRowTable rows = Answer();
  revaluation.Rebase(rows, {});
  EXPECT_EQ(revaluation.Codes(), (std::vector<std::string>{"rb2505", "rb2510"}));
  revaluation.OnQuote("rb2505", 3500);
  revaluation.OnQuote("rb2505", 3520);
  revaluation.OnQuote("rb2510", 3520);
  ASSERT_TRUE(revaluation.Step(rows, 0));
  // The long: 2 lots x 10 a point above the averages.
  EXPECT_EQ(rows[1][kPosition], Money(2 * 10 * (3520.0 - 3481)));  // 780.00
  EXPECT_EQ(rows[1][kPosition], "780.00");
  EXPECT_EQ(rows[1][kFloat], Money(2 * 10 * (3520.0 - 3475)));
  EXPECT_EQ(rows[1][kRatio], Money(2 * 10 * (3520.0 - 3475) * 100 / 6788));
  // The short gains as the price falls below its averages.
  EXPECT_EQ(rows[2][kPosition], Money(-3 * 10 * (3520.0 - 3528)));  // 240.00
  EXPECT_EQ(rows[2][kFloat], Money(-3 * 10 * (3520.0 - 3530)));
  EXPECT_EQ(rows[3][kFloat], Money(2 * 10 * (3520.0 - 3475) - 3 * 10 * (3520.0 - 3530)));
  EXPECT_EQ(rows[3][kPosition], Money(780 + 240));
  // Nothing else of the rows moved.
  NoteRowTable before = Answer();
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (r == 0 || (c != kFloat && c != kRatio && c != kPosition)) EXPECT_EQ(rows[r][c], before[r][c]) << r << "," << c;

  // The price rises through the short's average: a loss, in the sign's colour.
  revaluation.OnQuote("rb2510", 3540);
  ASSERT_TRUE(revaluation.Step(rows, 250));
  EXPECT_EQ(rows[2][kPosition], Money(-3 * 10 * (3540.0 - 3528)));  // -360.00
  EXPECT_EQ(NoteRows::RightCell(rows, 2, kPosition).textColor, NoteRows::kRed);
  EXPECT_EQ(NoteRows::RightCell(rows, 1, kPosition).textColor, NoteRows::kBlue);
}

TEST(PositionRevaluation, AtMostFourTimesASecondAtTheLatestPrice) {
  PositionRevaluation revaluation(Multiplier);
  NoteRowTable rows = Answer();
  revaluation.Rebase(rows, {});
  EXPECT_FALSE(revaluation.Step(rows, 0));  // no price yet
  revaluation.OnQuote("rb2505", 3500);
  ASSERT_TRUE(revaluation.Step(rows, 1000));
  EXPECT_EQ(revaluation.Revaluations(), 1);
  // A hundred quotes within the next quarter second: one revaluation, at the last.
  for (int i = 1; i <= 100; ++i) {
    revaluation.OnQuote("rb2505", 3500 + i);
    EXPECT_FALSE(revaluation.Step(rows, 1000 + 2 * i)) << i;
  }
  EXPECT_FALSE(revaluation.Step(rows, 1249));
  EXPECT_EQ(rows[1][kPosition], Money(2 * 10 * (3500.0 - 3481)));
  ASSERT_TRUE(revaluation.Step(rows, 1250));
  EXPECT_EQ(rows[1][kPosition], Money(2 * 10 * (3600.0 - 3481)));
  EXPECT_EQ(revaluation.Revaluations(), 2);
  // The same price again is no move; a quote of a contract not held is none.
  revaluation.OnQuote("rb2505", 3600);
  revaluation.OnQuote("m2509", 3100);
  revaluation.OnQuote("rb2510", 0);
  EXPECT_FALSE(revaluation.Step(rows, 5000));
  EXPECT_EQ(revaluation.Revaluations(), 2);
}

TEST(PositionRevaluation, APositionAnswerResetsTheBase) {
  PositionRevaluation revaluation(Multiplier);
  NoteRowTable rows = Answer();
  revaluation.Rebase(rows, {});
  revaluation.OnQuote("rb2505", 3520);
  ASSERT_TRUE(revaluation.Step(rows, 0));
  EXPECT_EQ(rows[1][kPosition], "780.00");
  // One lot closed; the answer's rows carry the core's figures of an older price.
  NoteRowTable answer{Trade_FuturesPositionTitles(), Row(1, "rb2505", "开多", 1, "3475.00", "3490.00", "3394.00"),
                      {"2", "统计", "", "", "1", "0", "1", "1", "", "0.00", "", "", "-50.00", ""}};
  answer[1][kPosition] = "-50.00";
  rows = answer;
  revaluation.Rebase(rows, {});
  EXPECT_EQ(revaluation.Codes(), std::vector<std::string>{"rb2505"});
  // Shown at once at the price known, from the new lots and average.
  EXPECT_TRUE(revaluation.Revalue(rows));
  EXPECT_EQ(rows[1][kPosition], Money(1 * 10 * (3520.0 - 3490)));
  EXPECT_EQ(rows[2][kPosition], Money(1 * 10 * (3520.0 - 3490)));
  revaluation.OnQuote("rb2505", 3530);
  ASSERT_TRUE(revaluation.Step(rows, 250));
  EXPECT_EQ(rows[1][kPosition], Money(1 * 10 * (3530.0 - 3490)));  // 400.00
  // Everything closed: nothing held, nothing revalued, the price forgotten.
  rows = {Trade_FuturesPositionTitles()};
  revaluation.Rebase(rows, {});
  EXPECT_TRUE(revaluation.Codes().empty());
  revaluation.OnQuote("rb2505", 3540);
  EXPECT_FALSE(revaluation.Step(rows, 10000));
  EXPECT_EQ(rows, NoteRowTable{Trade_FuturesPositionTitles()});
}

// The rows print the averages with two decimals; the core's lines hold them whole.
TEST(PositionRevaluation, TheCoresLinesGiveTheWholeAverages) {
  NoteRowTable rows{Trade_FuturesPositionTitles(), Row(1, "rb2505", "开多", 3, "3481.33", "3481.33", "10182.00")};
  PositionData line;
  line.strCode = "rb2505";
  line.direction = 3;
  line.vol = 3;
  line.dOpenAvgPrice = line.dPositionAvgPrice = (3481.0 + 3481 + 3482) / 3;
  line.dMargin = 10182;
  PositionData other = line;
  other.direction = 1;  // the short side of the contract: not this row's
  other.dPositionAvgPrice = 3000;
  PositionRevaluation revaluation(Multiplier);
  revaluation.Rebase(rows, {other, line});
  revaluation.OnQuote("rb2505", 3520);
  ASSERT_TRUE(revaluation.Step(rows, 0));
  EXPECT_EQ(rows[1][kPosition], Money(10 * (3520.0 * 3 - 3481 - 3481 - 3482)));  // 1160.00
  EXPECT_NE(rows[1][kPosition], Money(3 * 10 * (3520.0 - 3481.33)));              // 1160.10
  // A line of other lots than the row's (an answer between the two reads) is not taken.
  line.vol = 2;
  rows[1][kPosition] = "0.00";
  revaluation.Rebase(rows, {line});
  ASSERT_TRUE(revaluation.Revalue(rows));
  EXPECT_EQ(rows[1][kPosition], Money(3 * 10 * (3520.0 - 3481.33)));
}

TEST(PositionRevaluation, AProfitOfNothingHasNoSignAndAContractWithoutAMultiplierStays) {
  NoteRowTable rows{Trade_FuturesPositionTitles(), Row(1, "rb2505", "开空", 1, "3500.00", "3500.00", "0.00"),
                    Row(2, "xx2505", "开多", 1, "100.00", "100.00", "0.00")};
  rows[1][kFloat] = rows[1][kPosition] = "-30.00";  // the answer's, at 3503
  rows[1][kRatio] = "-1.00";
  rows[2][kPosition] = "12.00";
  PositionRevaluation revaluation(Multiplier);
  revaluation.Rebase(rows, {});
  revaluation.OnQuote("rb2505", 3500);
  revaluation.OnQuote("xx2505", 200);
  ASSERT_TRUE(revaluation.Step(rows, 0));
  EXPECT_EQ(rows[1][kPosition], "0.00");  // -1 x 0: "-0.00" in print
  EXPECT_EQ(rows[1][kFloat], "0.00");
  EXPECT_EQ(rows[1][kRatio], "0.00");  // no margin: no ratio
  EXPECT_EQ(rows[2][kPosition], "12.00");
}

// The note list's rows over a fake core: the table built again takes the
// latest price at once, and each step reads the prices anew.
TEST(PositionRevaluation, NoteRowsRevalueThePositionTabFromTheLatestQuotes) {
  std::map<std::string, double> prices;
  NoteRowTable answer = Answer();
  NoteListSources s;
  s.positions = [&](PositionTable& out) { return out = answer, static_cast<int>(out.size()); };
  s.optionPositions = [](PositionTable& out) { return out = {Trade_OptionPositionTitles()}, 1; };
  s.lastPrice = [&](const std::string& code, double& last) {
    const auto it = prices.find(code);
    if (it == prices.end()) return false;
    last = it->second;
    return true;
  };
  s.multiplier = Multiplier;
  NoteRows rows(s);
  ASSERT_TRUE(rows.BuildRightRows(kNoteTabPosition));
  EXPECT_EQ(rows.Right()[1][kPosition], "-140.00");  // no quote yet: the answer's own
  EXPECT_FALSE(rows.RevaluePositions(0));
  prices["rb2505"] = 3520;
  ASSERT_TRUE(rows.RevaluePositions(1));
  EXPECT_EQ(rows.Right()[1][kPosition], "780.00");
  prices["rb2505"] = 3530;
  ASSERT_TRUE(rows.BuildRightRows(kNoteTabPosition));
  EXPECT_EQ(rows.Right()[1][kPosition], Money(2 * 10 * (3530.0 - 3481)));
  // Another tab is left alone.
  ASSERT_TRUE(rows.BuildRightRows(kNoteTabOption));
  prices["rb2505"] = 3600;
  EXPECT_FALSE(rows.RevaluePositions(100000));
  EXPECT_EQ(rows.Right(), NoteRowTable{Trade_OptionPositionTitles()});
  // Without a price source nothing is revalued.
  NoteListSources without = s;
  without.lastPrice = nullptr;
  NoteRows plain(without);
  plain.BuildRightRows(kNoteTabPosition);
  EXPECT_FALSE(plain.RevaluePositions(0));
  EXPECT_EQ(plain.Right(), answer);
}

// The terminal's sources: the price is the contract's latest stored quote,
// none in history playback (the core values the replayed ticks itself).
TEST(PositionRevaluation, TheTerminalReadsTheLatestStoredQuoteOutsidePlayback) {
  const int env = tradeEnv.exchange(ENV_REAL);
  QuoteRecord quote = quotefeed::EmptyQuote();
  std::snprintf(quote.instrumentCode, sizeof quote.instrumentCode, "%s", "zz2512");
  quote.close = 3520;
  DataClass_Instance().SetTick(quote);
  const NoteListSources core = NoteListSources::TradingCore();
  double last = 0;
  EXPECT_TRUE(core.lastPrice("zz2512", last));
  EXPECT_EQ(last, 3520);
  EXPECT_FALSE(core.lastPrice("zz2601", last));  // no quote stored
  tradeEnv = ENV_HIS_SIM;
  last = 0;
  EXPECT_FALSE(core.lastPrice("zz2512", last));
  EXPECT_EQ(last, 0);
  tradeEnv = env;
  quote.close = 0;  // leaves no price behind
  DataClass_Instance().SetTick(quote);
}

}  // namespace
