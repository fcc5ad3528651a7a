// The trade report from fills the test writes, its figures worked by hand:
// pairing (a partial close, a same-second close, the buy-to-close sign), the
// floors and clamps, the years between the pickers.
#include <gtest/gtest.h>

#include "replay_report.h"

namespace {

TradeFillRecord Fill(int kind, int lots, const char* price, const char* time, const char* commission,
                     const char* code = "rb2410") {
  TradeFillRecord r;
  r.strCode = code;
  r.nDirection = kind;
  r.nTradedVol = lots;
  r.price = price;
  r.strTime = time;
  r.dCommision = commission;
  return r;
}

TradeReportInput Input(std::vector<TradeFillRecord> newestFirst, double capital = 1000000) {
  TradeReportInput in;
  in.capital = capital;
  in.records = std::move(newestFirst);
  in.firstDay = "2025-03-03";
  in.lastDay = "2025-03-04";
  in.margin = [](const std::string&, double price, int lots) { return price * lots; };  // 10 a point x 10 %
  in.valueByUnit = [](const std::string&, double value) { return value * 10; };
  return in;
}

TEST(ReplayReport, AnOpenClosedInTwoPartsAndItsFigures) {
  // Buy 3 at 3500, sell 1 at 3510 (+100), sell 2 at 3490 the next day (-200).
  const std::vector<std::string> r = Replay_CalcTradeReport(Input({
      Fill(4, 2, "3490", "2025-03-04 09:32:00", "2"),
      Fill(4, 1, "3510", "2025-03-03 09:31:00", "1"),
      Fill(3, 3, "3500", "2025-03-03 09:30:00", "3"),
  }));
  const std::vector<std::string> expected = {
      "2025-03-03",     "2025-03-04",  "1000000.00 RMB", "999894.00 RMB", "-100.00 RMB", "6.00 RMB",
      "2 天",           "1 次",        "3 手",           "20990.00 RMB",  "1 笔",        "1 笔",
      "50.00 %",        "100.00 RMB",  "-200.00 RMB",    "0.50 : 1",      "-53.00 /天",  "-35.33 /笔",
      "-1.00 %",        "-1.00 %",     "1.00 %",         "1.00 %",        "3 手",        "1.05 %",
      "100.00 RMB",     "-100.00 RMB"};
  EXPECT_EQ(r, expected);
}

TEST(ReplayReport, EdgeCases) {
  EXPECT_EQ(Replay_CalcTradeReport(Input({})), std::vector<std::string>(26));

  // Opens only: nothing won or lost, the floors show 1.00 %, 1 : 1.
  const std::vector<std::string> opens = Replay_CalcTradeReport(Input({Fill(1, 2, "3500", "2025-03-03 09:30:00", "2")}));
  EXPECT_EQ(opens[10], "0 笔");
  EXPECT_EQ(opens[11], "0 笔");
  EXPECT_EQ(opens[12], "1.00 %");
  EXPECT_EQ(opens[15], "1 : 1");
  EXPECT_EQ(opens[20], "1.00 %");
  EXPECT_EQ(opens[21], "1.00 %");
  EXPECT_EQ(opens[24], "0.00 RMB");
  EXPECT_EQ(opens[25], "0.00 RMB");
  EXPECT_EQ(opens[5], "0.00 RMB");  // an open not used up: its commission waits

  // A close in the same second as its only open pairs with nothing: result 0,
  // neither won nor lost, only its own commission.
  const std::vector<std::string> same = Replay_CalcTradeReport(Input({
      Fill(2, 1, "3480", "2025-03-03 09:30:00", "2"),
      Fill(1, 1, "3500", "2025-03-03 09:30:00", "5"),
  }));
  EXPECT_EQ(same[4], "0.00 RMB");
  EXPECT_EQ(same[5], "2.00 RMB");
  EXPECT_EQ(same[10], "0 笔");
  EXPECT_EQ(same[11], "0 笔");

  // Sell 1 at 3500, buy it back at 3480: +200 (a buy to close turns the sign),
  // on a capital of 1000: 20 % of it; another contract's open is passed over.
  TradeReportInput shortTrade = Input(
      {
          Fill(2, 1, "3480", "2025-03-03 09:31:00", "0"),
          Fill(1, 1, "9000", "2025-03-03 09:30:30", "0", "ag2412"),
          Fill(1, 1, "3500", "2025-03-03 09:30:00", "0"),
      },
      1000);
  std::vector<std::string> won = Replay_CalcTradeReport(shortTrade);
  EXPECT_EQ(won[4], "200.00 RMB");
  EXPECT_EQ(won[10], "1 笔");
  EXPECT_EQ(won[15], "20000.00 : 1");  // 200 against the 0.01 floor
  EXPECT_EQ(won[18], "20.00 %");
  EXPECT_EQ(won[19], "20.00 %");
  EXPECT_EQ(won[21], "20.00 %");  // the run of 200 on 0 + 1000
  EXPECT_EQ(won[22], "1 手");
  EXPECT_EQ(won[23], "350.00 %");  // the first of the largest opens: 3500 / 1000
  // Years between the pickers: three years make the annual a third; a range
  // across a new year inside twelve months counts one year, never none.
  const struct {
    const char* first;
    const char* last;
    const char* annual;
  } spans[] = {{"2022-01-03", "2025-01-10", "6.67 %"}, {"2024-12-02", "2025-01-10", "20.00 %"},
               {"2025-01-02", "2025-12-30", "20.00 %"}};
  for (const auto& s : spans) {
    shortTrade.firstDay = s.first;
    shortTrade.lastDay = s.last;
    won = Replay_CalcTradeReport(shortTrade);
    EXPECT_EQ(won[18], s.annual) << s.first;
    EXPECT_EQ(won[0], s.first);
  }

  // Small returns clamp away from 0: +0.1 % reads 1.00 %.
  const std::vector<std::string> small = Replay_CalcTradeReport(Input({
      Fill(4, 1, "3600", "2025-03-03 09:31:00", "0"),
      Fill(3, 1, "3500", "2025-03-03 09:30:00", "0"),
  }));
  EXPECT_EQ(small[4], "1000.00 RMB");
  EXPECT_EQ(small[19], "1.00 %");
}

}  // namespace
