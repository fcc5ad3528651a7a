#include <cstring>

#include "md_fixture.h"
#include "marketdata/quote_record.h"

namespace {

using CFI = CFuturesInstrumentInfo;

QuoteRecord Quote(const char* code, const char* exchange) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::strncpy(q.instrumentCode, code, sizeof q.instrumentCode - 1);
  std::strncpy(q.exchangeCode, exchange, sizeof q.exchangeCode - 1);
  q.close = 4321.5;
  return q;
}

class AliasQuotesTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    install.write("update/Instrument.json", R"json({
      "CZCE": {"name": "郑州商品", "instrument": {
        "AP": {"othername": "苹果", "ZL": "AP505", "valid_instrument": ["AP505", "AP510"]},
        "CF": {"othername": "棉花", "ZL": "CF505", "CL": "broken"},
        "SR": {"othername": "白糖", "ZL": "SR509", "CL": "SRCL(SR509)"}}},
      "SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "CL": "rbCL(rb2505)"}}}
    })json");
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::SetGoodsReady(true);
  }
};

TEST_F(AliasQuotesTest, AQuoteOfTheRealContractFansOutToItsAliases) {
  std::vector<QuoteRecord> out;
  ASSERT_TRUE(CFI::MakeAliasQuotes(Quote("rb2505", "SHFE"), out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(quotefeed::InstrumentCode(out[0]), "rbCL");
  EXPECT_EQ(quotefeed::InstrumentCode(out[1]), "rbZL");
  const double close = out[1].close;  // packed record: compare a copy
  EXPECT_EQ(close, 4321.5);
  EXPECT_STREQ(out[1].exchangeCode, "SHFE");
  // The second quote is answered from the stored aliases.
  ASSERT_TRUE(CFI::MakeAliasQuotes(Quote("rb2505", "SHFE"), out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(AliasQuotesTest, NoCopiesForAliasesUnlistedOrMalformedQuotes) {
  std::vector<QuoteRecord> out(3);
  EXPECT_FALSE(CFI::MakeAliasQuotes(Quote("APZL", "CZCE"), out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(CFI::MakeAliasQuotes(Quote("AP505", "C"), out));
  EXPECT_FALSE(CFI::MakeAliasQuotes(Quote("AP505", "DCE"), out));
  EXPECT_FALSE(CFI::MakeAliasQuotes(Quote("AP510", "SHFE"), out));
  // A list value without "(" ends the search: AP comes before CF.
  ASSERT_TRUE(CFI::MakeAliasQuotes(Quote("AP505", "CZCE"), out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(quotefeed::InstrumentCode(out[0]), "APZL");
  EXPECT_TRUE(CFI::MakeAliasQuotes(Quote("SR509", "CZCE"), out)) << "the search stops at CF";
  EXPECT_TRUE(out.empty());
}

TEST_F(AliasQuotesTest, ALongRealCodeLeavesNoBytesInTheAliasCopy) {
  install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
      "ab": {"othername": "长", "ZL": "ab25050000000000000001"}}}})json");
  CFI::Reset();
  CFI::GetAndResolveGoods();
  std::vector<QuoteRecord> out;
  ASSERT_TRUE(CFI::MakeAliasQuotes(Quote("ab25050000000000000001", "SHFE"), out)) ;
  ASSERT_EQ(out.size(), 1u);
  for (size_t i = 4; i < sizeof out[0].instrumentCode; ++i) EXPECT_EQ(out[0].instrumentCode[i], 0);
}

}  // namespace
