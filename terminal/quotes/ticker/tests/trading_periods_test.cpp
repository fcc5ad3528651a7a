// The trading periods of a code, clipped at today, and the double click.
#include <gtest/gtest.h>

#include "foundation/timeutil.h"
#include "formula/public.h"
#include "ticker/trading_periods.h"

namespace {

// 2025-03-10 10:00 in Shanghai (the suite's exchange time).
constexpr std::int64_t kNow = 1741572000;

TradingPeriods::Services Fixed(std::vector<ContractPeriod> periods) {
  TradingPeriods::Services s;
  s.periods = [periods](const std::string& code) { return code.empty() ? std::vector<ContractPeriod>{} : periods; };
  s.nameOf = [](const std::string& code) { return "名" + code; };
  s.now = [] { return kNow; };
  return s;
}

TEST(TradingPeriods, AContractStillTradingEndsTodayAtNow) {
  // rb2410 ended before now; rb2505 is still trading (its end lies after now).
  TradingPeriods periods(Fixed({{"rb2410", "20231016", "20241015", 1697385600, 1728921600},
                                {"rb2505", "20240516", "20250515", 1715788800, 1747238400}}));
  periods.Query("rb2505");
  ASSERT_EQ(periods.Rows().size(), 2u);
  EXPECT_EQ(periods.Rows()[0], (std::vector<std::string>{"rb2410", "名rb2410", "20231016", "20241015"}));
  EXPECT_EQ(periods.Rows()[1], (std::vector<std::string>{"rb2505", "名rb2505", "20240516", "20250310"}));
  EXPECT_EQ(periods.Periods()[1].endtime, kNow);
  EXPECT_EQ(periods.Periods()[0].endtime, 1728921600);
  // The header does nothing; a data row gives its (clipped) period.
  EXPECT_EQ(periods.DoubleClick(0), std::nullopt);
  EXPECT_EQ(periods.DoubleClick(3), std::nullopt);
  const auto chosen = periods.DoubleClick(2);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->hy, "rb2505");
  EXPECT_EQ(chosen->endtime, kNow);
  EXPECT_EQ(chosen->endDate, "20250310");
}

TEST(TradingPeriods, AnEmptyCodeShowsTheHeaderOnlyAndKeptRowsPickNothing) {
  TradingPeriods periods(Fixed({{"rb2410", "20231016", "20241015", 1697385600, 1728921600}}));
  periods.Query("");
  EXPECT_TRUE(periods.Rows().empty());
  periods.Query("rb2410");
  ASSERT_EQ(periods.Rows().size(), 1u);
  // A code without periods keeps the rows shown, and a click on them picks nothing.
  periods.Query("");
  EXPECT_EQ(periods.Rows().size(), 1u);
  EXPECT_EQ(periods.DoubleClick(1), std::nullopt);
}

}  // namespace
