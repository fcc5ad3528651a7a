// The risk notice's blink and its text kept until it changes.
#include <gtest/gtest.h>

#include "ticker/risk_notice.h"

TEST(TickersAndNotice, TheColourAlternatesEveryTickAndAnUnchangedTextIsNotWrittenAgain) {
  RiskNoticeBlink blink;
  struct Tick {
    const char* text;
    gdi::COLORREF colour;
    bool written;
  } ticks[] = {
      {"", gdi::RGB(255, 0, 0), false},  // nothing shown yet and nothing to show
      {"风控:正常交易", gdi::RGB(255, 255, 255), true},
      {"风控:正常交易", gdi::RGB(255, 0, 0), false},
      {"风控:正常交易", gdi::RGB(255, 255, 255), false},
      {"风控:禁止开仓", gdi::RGB(255, 0, 0), true},
      {"", gdi::RGB(255, 255, 255), true},
  };
  for (const Tick& t : ticks) {
    EXPECT_EQ(blink.Tick(t.text), t.written) << t.text;
    EXPECT_EQ(blink.Colour(), t.colour) << t.text;
    EXPECT_EQ(blink.ShownText(), t.text);
  }
}
