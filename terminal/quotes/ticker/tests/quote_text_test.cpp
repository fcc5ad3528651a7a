// Price texts with a count of decimals and with a contract's decimals.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/quote_record.h"
#include "testing/suite_test.h"
#include "ticker/quote_text.h"

namespace {

using CFI = CFuturesInstrumentInfo;

TEST(TickersAndNotice, DecimalsOutsideZeroToSevenPrintOne) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  } cases[] = {
      {0, 3512, "3512"},       {2, 3512, "3512.00"},   {8, 3512, "3512.0"},      {-1, 3512, "3512.0"},
      {7, 1.5, "1.5000000"},   {1, 3512.6, "3512.6"},  {0, 3512.6, "3513"},      {3, -0.0005, "-0.001"},
  };
  for (const Case& c : cases) EXPECT_EQ(Str_FormatDecimals(c.decimals, c.value), c.text) << c.decimals;
}

TEST(TickersAndNotice, TheLastPriceHasItsContractsDecimals) {
  suitetest::TempInstallDir install;
  CFI::Reset();
  File_Init(&File_TerminalDataFiles());
  // rb moves by 0.2: one decimal.
  install.write("update/Instrument.json", R"json({
    "SHFE": {"name": "上海商品", "instrument": {
      "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "0.2",
             "unitworth": "10", "starttime": "21:00", "endtime": "15:00", "margin": "0.13",
             "timeremarks": "210000-230000|090000-101500|103000-113000|133000-150000"}}}
  })json");
  CFI::GetAndResolveGoods();
  CFI::CalGoodsAndExchangeData();
  CFI::SetGoodsReady(true);
  QuoteRecord quote;
  std::memset(&quote, 0, sizeof quote);
  quote.close = 3512.6;
  EXPECT_EQ(Quote_FormatLastPrice("rb2505", quote), "3512.6");  // not cut to 3512
  quote.close = 3512;
  EXPECT_EQ(Quote_FormatLastPrice("rb2505", quote), "3512.0");
  // A code the service does not know: the record's 0 decimals.
  quote.close = 3512.6;
  EXPECT_EQ(Quote_FormatLastPrice("xx9999", quote), "3513");
  CFI::Reset();
}

}  // namespace
