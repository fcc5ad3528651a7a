// Bar files of the test host.
#include <gtest/gtest.h>

#include "formula_host/bars.h"

namespace {

using formula_host::ParseBars;

TEST(Bars, ParsesHeaderAndBarsInExchangeTime) {
  std::vector<TickValue> bars;
  std::string error;
  ASSERT_TRUE(ParseBars("time,open,high,low,close,volume,openinterest\r\n"
                        "2024-03-04 09:00:00,10,12,9,11,100,2000\r\n\n"
                        "2024-03-04 09:01:00, 11 ,13,10,12.5,50,2001\n",
                        bars, error))
      << error;
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].tradeTime, 1709514000);
  EXPECT_EQ(bars[1].close, 12.5);
  EXPECT_EQ(bars[1].interest, 2001);
  EXPECT_EQ(bars[1].buyPrice, 12.5);
  EXPECT_EQ(formula_host::FormatLocalTime(bars[1].tradeTime), "2024-03-04 09:01:00");
}

TEST(Bars, MalformedLinesAreRefusedWithTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-03-04 09:00:00,10,12,9,11,100\n", "line 1: expected 7 fields"},
      {"2024-03-04 09:00:00,10,12,9,11,100,1\n2024-13-04 09:00:00,1,1,1,1,1,1\n", "line 2: bad time"},
      {"2024-03-04 09:00,10,12,9,11,100,1\n", "line 1: bad time"},
      {"2024-03-04 09:00:00,10,x,9,11,100,1\n", "line 1: bad number \"x\""},
      {"2024-03-04 09:00:00,10,nan,9,11,100,1\n", "line 1: bad number"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<TickValue> bars(1);
    std::string error;
    EXPECT_FALSE(ParseBars(text, bars, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(bars.size(), 1u);  // the caller's bars are untouched
  }
}

TEST(Bars, SplitBarEndsWithTheBarItself) {
  TickValue bar;
  bar.open = 10;
  bar.high = 15;
  bar.low = 8;
  bar.close = 13;
  bar.volume = 30;
  const auto ticks = formula_host::SplitBar(bar, 3);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].close, 11);
  EXPECT_EQ(ticks[1].close, 12);
  EXPECT_EQ(ticks[2].close, 13);
  EXPECT_EQ(ticks[2].high, 15);
  EXPECT_EQ(ticks[0].volume, 10);
  EXPECT_EQ(formula_host::SplitBar(bar, 0).size(), 1u);
}

}  // namespace
