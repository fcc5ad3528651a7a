// Price texts with a count of decimals and with a contract's decimals.
#include <gtest/gtest.h>

#include <cstring>

#include "contract_fixture.h"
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
  tickertest::LoadRebar(install);
  QuoteRecord quote;
  std::memset(&quote, 0, sizeof quote);
  quote.close = 3512.6;
  EXPECT_EQ(Quote_FormatLastPrice("rb2505", quote), "3512.6");  // one decimal: not cut to 3512
  quote.close = 3512;
  EXPECT_EQ(Quote_FormatLastPrice("rb2505", quote), "3512.0");
  // A code the service does not know: the record's 0 decimals.
  quote.close = 3512.6;
  EXPECT_EQ(Quote_FormatLastPrice("xx9999", quote), "3513");
  CFI::Reset();
}

}  // namespace

TEST(VarietyInfo, TheAddressAsksForTheRealContractOfTheConfiguredServer) {
  EXPECT_EQ(VarietyInfo_Address("10.0.0.5", 8080, "rb2410"), "http://10.0.0.5:8080/HY/HyABC.aspx?appKey=rb2410");
  EXPECT_EQ(VarietyInfo_Address("h", 80, ""), "http://h:80/HY/HyABC.aspx?appKey=");
  EXPECT_EQ(VarietyInfo_Address("h", 80, "a&b=c"), "http://h:80/HY/HyABC.aspx?appKey=a%26b%3Dc");
  suitetest::TempInstallDir install;
  tickertest::LoadRebar(install);
  File_ClearServers();
  EXPECT_EQ(VarietyInfo_CurrentAddress("rb2410"), "");
  File_SetBusinessServer("127.0.0.1", "8123");
  EXPECT_EQ(VarietyInfo_CurrentAddress("rbZL"), "http://127.0.0.1:8123/HY/HyABC.aspx?appKey=rb2410");
  EXPECT_EQ(VarietyInfo_CurrentAddress("rb2505"), "http://127.0.0.1:8123/HY/HyABC.aspx?appKey=rb2505");
  File_SetBusinessServer("127.0.0.1", "8124");
  EXPECT_EQ(VarietyInfo_CurrentAddress(""), "http://127.0.0.1:8124/HY/HyABC.aspx?appKey=");
  File_ClearServers();
  CFI::Reset();
}
