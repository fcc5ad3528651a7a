/*
 * Feeds contract files, good and broken, to the loader and checks the maps built from them:
 * exchanges with their products, contracts with display names, property lists by product name, and
 * aliases that lead to real contracts. Loading has two steps, resolving the file and then
 * calculating the maps, and alias lookups through CalOriginalCode also need the goods to be marked
 * as ready. Broken files must leave the goods list empty, and overlong entries are dropped one by
 * one. Two further tests cover the user identity and the web paths, which depend on the market
 * type.
 */
#include <filesystem>

#include "md_fixture.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// Two exchanges; AP with a main contract, jd without one, a product without
// "valid_instrument", one with null, and a CL alias list.
const char* kContracts = R"json({
  // comments are allowed
  "CZCE": {"name": "郑州商品", "source": 3, "instrument": {
    "AP": {"othername": "苹果", "ZL": "AP505", "deliverymonth": "AP501",
           "valid_instrument": ["AP501", "AP505", ""], "minchange": "1", "unitworth": "10",
           "name": 7, "CL": "APCL(AP510)", "extra": "x", "num": 5},
    "jd": {"othername": "鸡蛋", "ZL": "", "valid_instrument": null},
    "SR": {"othername": "白糖", "ZL": "SR505"}
  }},
  "SHFE": {"name": "上海商品", "instrument": {
    "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505", "rb2510"],
           "CL": "rbCL(rb2510)", "XY": "broken"},
    "zz": {"othername": "苹果", "ZL": "zz2505"}
  }}
})json";

class GoodsTest : public MdTest {
 protected:
  // Does not mark the goods as ready; a test that needs CalOriginalCode does that itself.
  void Load() {
    install.write("update/Instrument.json", kContracts);
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
  }
};

TEST_F(GoodsTest, BuildsExchangeProductAndContractMaps) {
  // Before any load every lookup of this kind has to live with an answer of CFFEX; once tables
  // exist, an unknown prefix gives an empty text, as checked further down.
  EXPECT_EQ(CFI::GetExchangeByPrefix("rb2505"), "CFFEX") << "nothing loaded yet";
  Load();
  const auto goods = CFI::GetGoodsList();
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(goods[0].code, "CZCE");
  // The number 3 in the file is kept as text, and an exchange without a source gets "0".
  EXPECT_EQ(goods[0].source, "3");
  EXPECT_EQ(goods[1].source, "0");

  ContractRecord r;
  ASSERT_TRUE(CFI::GetContractRecord("APZL", r));
  EXPECT_EQ(r, (ContractRecord{"郑州商品", "CZCE", "苹果", "苹果主连", "AP"}));
  ASSERT_TRUE(CFI::GetContractRecord("AP505", r));
  // The code has a single digit for the year, but the display name shows two: AP505 becomes 2505.
  EXPECT_EQ(r.displayName, "苹果2505");
  EXPECT_FALSE(CFI::GetContractRecord("jdZL", r)) << "an empty ZL makes no alias";
  EXPECT_EQ(CFI::GetMainAliasMap().at("APZL"), "AP505");

  std::map<std::string, ContractRecord> contracts;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, StrListMap> properties;
  CFI::CopyGoodsMaps(contracts, exchanges, properties);
  EXPECT_EQ(contracts.count("rb2510"), 1u);
  ASSERT_EQ(exchanges.size(), 2u);
  // Products without any contract, such as jd and SR, are still listed under their exchange.
  EXPECT_EQ(exchanges[0].products.size(), 3u);
  // The properties are keyed by the product's name, not its code. AP and zz share one name, so zz,
  // which comes later, takes the entry over.
  const StrListMap& apple = properties.at("苹果");
  EXPECT_EQ(apple.at("ZL"), std::vector<std::string>{"苹果2505    zz2505"})
      << "the later product of the same name replaces the lists";
  const StrListMap& egg = properties.at("鸡蛋");
  EXPECT_EQ(egg.count("ZL"), 0u);
  EXPECT_EQ(egg.count("连续合约"), 0u);
  EXPECT_TRUE(egg.at("valid_instrument").empty()) << "null counts as an empty list";
  EXPECT_EQ(properties.at("白糖").count("valid_instrument"), 0u) << "absent: no list";

  // The product lists of AP as the alias operations read them.
  const GoodsProductInfo& apInfo = goods[0].products[0];
  ASSERT_EQ(apInfo.code, "AP");
  std::map<std::string, GoodsAliasInfo> lists;
  for (const auto& l : apInfo.lists) lists[l.key] = l;
  // An alias entry has the form alias(contract). The empty text in "valid_instrument" is dropped,
  // so two of its three values remain.
  EXPECT_EQ(lists.at("ZL").values, std::vector<std::string>{"APZL(AP505)"});
  EXPECT_EQ(lists.at("ZL").title, "主力合约");
  EXPECT_EQ(lists.at("deliverymonth").values, std::vector<std::string>{"AP501(AP501)"});
  EXPECT_EQ(lists.at("valid_instrument").values, (std::vector<std::string>{"AP501", "AP505"}));
  EXPECT_EQ(lists.at("minchange").title, "minchange");
  // A key without a known title is kept with an empty one, while values that are numbers, such as
  // "num" and "name", are not stored at all.
  EXPECT_EQ(lists.at("extra").title, "");
  EXPECT_EQ(lists.count("num"), 0u) << "only texts are stored";
  EXPECT_EQ(lists.count("name"), 0u);

  EXPECT_EQ(CFI::GetExchangeByPrefix("rb2505"), "SHFE");
  EXPECT_EQ(CFI::GetExchangeByPrefix("xx2505"), "");
  // Part of a name is enough to find the product's code; a name that matches nothing comes back
  // unchanged.
  EXPECT_EQ(CFI::FindProductByName("螺纹", properties), "rb");
  EXPECT_EQ(CFI::FindProductByName("黄金", properties), "黄金");
  EXPECT_EQ(CFI::FindProductByName("", properties), "");
}

TEST_F(GoodsTest, PropertyListsOfAProduct) {
  SetToday(2024, 6, 3);
  install.write("update/Instrument.json",
                R"({"CZCE":{"name":"郑州商品","instrument":{"AP":{"othername":"苹果","ZL":"AP505",
                    "valid_instrument":["AP505"],"minchange":"1"}}}})");
  // The property lists are complete after this first step, so the maps are copied without calling
  // CalGoodsAndExchangeData.
  CFI::GetAndResolveGoods();
  std::map<std::string, ContractRecord> c;
  std::vector<ExchangeProducts> e;
  std::map<std::string, StrListMap> p;
  CFI::CopyGoodsMaps(c, e, p);
  const StrListMap& ap = p.at("苹果");
  EXPECT_EQ(ap.at("ZL"), std::vector<std::string>{"苹果2505    AP505"});
  EXPECT_EQ(ap.at("连续合约"), std::vector<std::string>{"苹果主连    APZL"});
  EXPECT_EQ(ap.at("valid_instrument"), std::vector<std::string>{"苹果2505    AP505"});
  EXPECT_EQ(ap.at("minchange"), std::vector<std::string>{"1"});
}

TEST_F(GoodsTest, AliasesResolveToRealContracts) {
  EXPECT_EQ(CFI::ToOriginalCode("rbZL"), "rbZL") << "no alias map yet";
  EXPECT_EQ(CFI::CalOriginalCode("APZL"), "") << "before the initialisation";
  Load();
  CFI::SetGoodsReady(true);
  struct Case { const char* code; const char* main; const char* listed; };
  // The two functions differ for aliases other than ZL. ToOriginalCode returns rbCL unchanged,
  // while CalOriginalCode looks into the product's "CL" list, finds rbCL(rb2510) and returns
  // rb2510. It gives an empty text when the list is missing, as for APXY, or when its entry has no
  // brackets, as for rbXY.
  for (const Case& c : {Case{"rbZL", "rb2505", "rb2505"}, Case{"APZL", "AP505", "AP505"},
                        Case{"rb2505", "rb2505", "rb2505"}, Case{"", "", ""}, Case{"xxZL", "", ""},
                        Case{"rbCL", "rbCL", "rb2510"}, Case{"APXY", "APXY", ""}, Case{"rbXY", "rbXY", ""}})
  {
    EXPECT_EQ(CFI::ToOriginalCode(c.code), c.main) << c.code;
    EXPECT_EQ(CFI::CalOriginalCode(c.code), c.listed) << c.code;
  }
  // With this system type aliases are no longer replaced, although the alias map is still loaded.
  File_SetSystemType(4);
  EXPECT_EQ(CFI::ToOriginalCode("rbZL"), "rbZL");
}

TEST_F(GoodsTest, UnparsableFileIsFetchedAgainABoundedNumberOfTimes) {
  install.write("update/Instrument.json", "{ not json");
  CFI::GetAndResolveGoods();
  EXPECT_TRUE(CFI::GetGoodsList().empty());
  EXPECT_EQ(Count(Log(), "警告警告警告警告警告警告:FILE_INSTRUMENT下载合约文件异常"), 1);
  // One load that fails logs four fetches but only one warning, so the retries come to an end and
  // do not repeat the warning.
  EXPECT_EQ(Count(Log(), "获取网络合约数据文件"), 4);
  EXPECT_EQ(install.read("update/Instrument.json"), "{ not json") << "failed downloads change nothing";
}

// A 2 KB file of brackets threw out of the JSON library and ended the
// program at every start; now it reads like any file that does not parse.
TEST_F(GoodsTest, DeeplyNestedFileIsAnErrorLikeAnyOther) {
  const std::string nested = "{\"CZCE\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
  // The first text is well formed and fails only by its depth; the second is never closed either.
  // The log is not emptied between them, so the two warnings expected below are one for each text.
  for (const std::string& text : {nested, std::string(2000, '[')}) {
    install.write("update/Instrument.json", text);
    CFI::GetAndResolveGoods();
    EXPECT_TRUE(CFI::GetGoodsList().empty());
  }
  EXPECT_EQ(Count(Log(), "警告警告警告警告警告警告:FILE_INSTRUMENT下载合约文件异常"), 2);
  EXPECT_NE(Log().find("nested deeper than 64 levels"), std::string::npos);
}

// Codes that no quote record can carry and names past 64 bytes are no
// contract data: every contract copies its names, so they are left out
// instead of costing memory with the square of the file size.
TEST_F(GoodsTest, OverlongCodesAndNamesAreLeftOut) {
  const std::string longName(65, 'n');
  // One past each limit: names may have 64 bytes, and a code of 32 characters is already too long.
  const std::string longCode(32, '1');
  // Each overlong text sits in a different place: main contract, delivery month, contract list,
  // product name, product code and exchange name. Next to them stand valid entries that have to
  // survive.
  install.write("update/Instrument.json",
                "{\"SHFE\":{\"name\":\"上海商品\",\"instrument\":{"
                "\"rb\":{\"othername\":\"螺纹钢\",\"ZL\":\"" + longCode + "\",\"deliverymonth\":\"" + longCode +
                "\",\"valid_instrument\":[\"rb2505\",\"" + longCode + "\"]},"
                "\"cu\":{\"othername\":\"" + longName + "\",\"valid_instrument\":[\"cu2505\"]},"
                "\"" + longCode + "\":{\"othername\":\"x\",\"valid_instrument\":[\"x2505\"]},"
                "\"al\":{\"othername\":\"" + std::string(64, 'a') + "\",\"valid_instrument\":[\"al2505\"]}}},"
                "\"LONG\":{\"name\":\"" + longName + "\",\"instrument\":{\"zn\":{\"othername\":\"锌\"}}}}");
  CFI::GetAndResolveGoods();
  const auto goods = CFI::GetGoodsList();
  ASSERT_EQ(goods.size(), 1u) << "the exchange with a 65-byte name is left out";
  std::vector<std::string> products;
  for (const auto& p : goods[0].products) products.push_back(p.code);
  // The products come back sorted by code, not in file order, where rb stands before al.
  EXPECT_EQ(products, (std::vector<std::string>{"al", "rb"})) << "64 bytes still pass";
  ContractRecord r;
  // Overlong entries inside rb cost only themselves, so its valid contract stays. A product that
  // is left out takes its contracts along, as cu2505 and x2505 show.
  EXPECT_TRUE(CFI::GetContractRecord("rb2505", r));
  EXPECT_FALSE(CFI::GetContractRecord(longCode, r));
  EXPECT_FALSE(CFI::GetContractRecord("rbZL", r)) << "a main contract that cannot be a code makes no alias";
  EXPECT_FALSE(CFI::GetContractRecord("cu2505", r));
  EXPECT_FALSE(CFI::GetContractRecord("x2505", r));
}

TEST_F(GoodsTest, UserIdentity) {
  CFI::SetUserId("J791581", "", "", 0, "");
  EXPECT_EQ(CFI::GetUserId(), "J791581");
  EXPECT_TRUE(install.exists("system/user/J791581"));
  CFI::SetUserId("u100", "pw", "1.2.3", 2, "2025-01-01");
  // The default account without a password is ignored once somebody is logged in, yet the call is
  // still logged, which is why three entries are expected below.
  CFI::SetUserId("J791581", "", "", 0, "");
  EXPECT_EQ(CFI::GetUserId(), "u100") << "the default account never replaces a login";
  EXPECT_EQ(CFI::GetUserPassword(), "pw");
  EXPECT_EQ(CFI::GetSelectServer(), 2);
  EXPECT_EQ(CFI::GetCompileTime(), "2025-01-01");
  EXPECT_EQ(Count(Log(), "用户登录了"), 3);
  // Searches the whole log, so no other message may contain these two letters either.
  EXPECT_EQ(Log().find("pw"), std::string::npos);
  // Given a password, the same account counts as a real login and replaces u100.
  CFI::SetUserId("J791581", "secret", "", 0, "");
  EXPECT_EQ(CFI::GetUserId(), "J791581");
  CFI::SetUserId("../evil", "", "", 0, "");
  // Joined to system/user, this name would lead one level up to system/evil, so nothing may be
  // created there.
  EXPECT_FALSE(std::filesystem::exists(install / "system/evil"));
}

TEST_F(GoodsTest, WebApiPathsFollowTheMarketType) {
  EXPECT_EQ(CFI::GetWebApiPath(WEBAPI_GOODS), "hy/RecGoods.ashx?AppKey=0");
  // The placeholder stays in the path for the caller to fill in; only the market type is already
  // inserted.
  EXPECT_EQ(CFI::GetWebApiPath(WEBAPI_CONTRACTDAY), "hy/RecContractDay.ashx?AppKey=%s|0");
  EXPECT_EQ(CFI::GetWebApiPath(WEBAPI_WORKLIST), "hy/RecWorkList.ashx?t=%s&wtype=0&AppKey=0");
  File_SetSystemType(4);
  // The paths are built in advance, so a change of the system type needs this call before they
  // show it. The order path carries no market type.
  CFI::WebApiPaths_Init();
  EXPECT_EQ(CFI::GetWebApiPath(WEBAPI_GOODS), "hy/RecGoods.ashx?AppKey=4");
  EXPECT_EQ(CFI::GetWebApiPath(WEBAPI_ORDER), "Trade/RecOrder.ashx?data=%s");
}

}  // namespace
