/*
 * Runs the contract start-up through Goods_Data_Init, once with three small files in the install
 * folder and once with none. The first test checks the order of the steps in the log, then the two
 * results built from Instrument.json: the record per code and the tree of exchanges, products and
 * rows. The second shows that missing files give an empty tree and do not stop the run.
 */
#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

TEST_F(MdTest, InitialisationStepsCacheEveryContractAndBuildTheTree) {
  install.write("update/Instrument.json", R"json({
    "CZCE": {"name": "郑州商品", "instrument": {
      "AP": {"othername": "苹果", "ZL": "AP505", "valid_instrument": ["AP505", "AP510"], "minchange": "1"},
      "jd": {"othername": "鸡蛋", "ZL": "", "valid_instrument": ["jd2505"]}}},
    "GFEX": {"name": "广州商品", "instrument": {
      "lc": {"othername": "碳酸锂", "ZL": ""}}}
  })json");
  install.write("update/holiday.json", R"({"data":[]})");
  install.write("update/OneYearGoods.json", R"({"alldata":[]})");
  CFI::Goods_Data_Init();
  const std::string log = Log();
  size_t at = 0;
  // Each search starts at the previous hit, so the order is checked as well as the presence. The
  // trailing newline tells a step's opening line from its "end" or "exit" line.
  for (const char* step : {"Goods_Data_Init\n", "GetAndResolveGoods", "CalGoodsAndExchangeData", "HolidayInit",
                           "OneYearGoodsInit", "计算所有合约信息\n", "计算所有合约信息 end", "GetHqListData 行情相关",
                           "GetHqListData exit", "Goods_Data_Init exit"}) {
    const auto found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << step;
    at = found;
  }
  EXPECT_TRUE(CFI::IsGoodsReady());
  // APZL is not listed in valid_instrument; its record comes from AP's "ZL" entry. jd2505 has a
  // record although jd has no main contract and is missing from the tree below.
  for (const char* code : {"AP505", "AP510", "APZL", "jd2505"}) {
    InstrumentDetailInfo info;
    EXPECT_TRUE(CFI::GetCodeInfo(code, info)) << code;
    EXPECT_FALSE(info.isPass) << code;
    EXPECT_EQ(info.strInstrumentName, code);
  }
  const auto tree = CFI::GetHqListData();
  ASSERT_EQ(tree.size(), 2u);
  ASSERT_EQ(tree[0].products.size(), 1u) << "a product without a main contract is left out";
  const HqProductGroup& ap = tree[0].products[0];
  EXPECT_EQ(ap.productCode, "AP");
  ASSERT_EQ(ap.rows.size(), 2u);
  EXPECT_EQ(ap.rows[0].displayName, "苹果2505");
  EXPECT_EQ(ap.rows[0].code, "AP505");
  ASSERT_EQ(ap.mainRows.size(), 1u);
  EXPECT_EQ(ap.mainRows[0].aliasCode, "APZL");
  EXPECT_EQ(ap.mainRows[0].aliasDisplayName, "苹果主连");
  EXPECT_EQ(ap.mainRows[0].item.code, "AP505");
  EXPECT_EQ(ap.main.strInstrumentName, "APZL");
  EXPECT_TRUE(tree[1].products.empty()) << "an exchange without main contracts stays, empty";
  EXPECT_EQ(CFI::GetHqListData().size(), 2u);
}

TEST_F(MdTest, InitialisationWithoutAnyFileStillRunsEveryStep) {
  CFI::Goods_Data_Init();
  EXPECT_EQ(Count(Log(), "Goods_Data_Init exit"), 1);
  EXPECT_TRUE(CFI::GetHqListData().empty());
  EXPECT_EQ(Count(Log(), "hy/RecWorkList.ashx?t=20120101-2026"), 0) << "queries are not logged";
}

}  // namespace
