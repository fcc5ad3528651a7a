// The arbitrage picker's rows and saved spreads (ArbitragePicker).
#include <gtest/gtest.h>

#include <json/json.h>

#include "dialogkit/arbitrage_rows.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"

namespace {

using Rows = std::vector<ArbitrageRow>;

// The fixture is uneven on purpose: 热卷 has no "ZL" list, so it has no main contract, and hc2510
// stands in its "valid_instrument" list but not among the contracts. 螺纹钢 also carries an index
// text and two broken texts. Each test builds its own copy by calling this.
ArbitrageRows Catalogue() {
  std::map<std::string, ContractRecord> contracts = {
      {"rb2505", {"上海商品", "SHFE", "螺纹钢", "螺纹钢2505", "rb"}}, {"rb2510", {"上海商品", "SHFE", "螺纹钢", "螺纹钢2510", "rb"}},
      {"hc2505", {"上海商品", "SHFE", "热卷", "热卷2505", "hc"}},    {"i2505", {"大连商品", "DCE", "铁矿石", "铁矿石2505", "i"}},
      {"i2509", {"大连商品", "DCE", "铁矿石", "铁矿石2509", "i"}}};
  // The third group stands for the index category, which the trees must drop. Its product rbi has
  // no contract and no entry in the product lists.
  std::vector<ExchangeProducts> groups = {{"SHFE", "上海商品", {{"rb", "螺纹钢"}, {"hc", "热卷"}}},
                                          {"DCE", "大连商品", {{"i", "铁矿石"}}},
                                          {"IDX", "指数", {{"rbi", "螺纹指数"}}}};
  std::map<std::string, StrListMap> products = {
      {"螺纹钢", {{"valid_instrument", {"螺纹钢2505    rb2505", "螺纹钢2510    rb2510", "螺纹钢指数    rb888", " x", "y "}},
                 {"ZL", {"螺纹钢2510    rb2510"}}}},
      {"热卷", {{"valid_instrument", {"热卷2505    hc2505", "热卷2510    hc2510"}}}},
      {"铁矿石", {{"valid_instrument", {"铁矿石2505    i2505", "铁矿石2509    i2509"}}, {"ZL", {"铁矿石2509    i2509"}}}}};
  return ArbitrageRows(contracts, groups, products);
}

TEST(ArbitragePicker, TwoLegAndButterflyRowsOfThreeAndFourNames) {
  // Two-leg rows are ordered pairs, so A with B and B with A both appear: three names give 3 * 2 =
  // 6 rows. The third text stays empty, and the main contract filter below depends on that.
  EXPECT_EQ(Arbitrage_TwoLegRows({"A", "B", "C"}),
            (Rows{{"A", "B", ""}, {"A", "C", ""}, {"B", "A", ""}, {"B", "C", ""}, {"C", "A", ""}, {"C", "B", ""}}));
  EXPECT_EQ(Arbitrage_ButterflyRows({"A", "B", "C"}), (Rows{{"A", "2* B", "C"}}));
  // Butterfly rows keep the order of the names and take each choice of three once, so four names
  // give 4 rows. The middle leg carries the prefix "2* ", which makes its text differ from the
  // plain name.
  EXPECT_EQ(Arbitrage_ButterflyRows({"A", "B", "C", "D"}),
            (Rows{{"A", "2* B", "C"}, {"A", "2* B", "D"}, {"A", "2* C", "D"}, {"B", "2* C", "D"}}));
  // A butterfly needs three names and a two-leg row needs two. Shorter lists give no rows rather
  // than partly filled ones.
  EXPECT_TRUE(Arbitrage_ButterflyRows({"A", "B"}).empty());
  EXPECT_EQ(Arbitrage_TwoLegRows({"A", "B"}).size(), 2u);
  EXPECT_TRUE(Arbitrage_TwoLegRows({"A"}).empty());
  EXPECT_TRUE(Arbitrage_ButterflyRows({"A"}).empty());
}

TEST(ArbitragePicker, TheMainContractFilterWithoutAMainContract) {
  const std::vector<std::string> names = {"热卷2505", "热卷2510", "热卷2601"};
  ArbitrageRows c = Catalogue();
  const std::string main = c.MainName("热卷");
  // 热卷 has no "ZL" entry in the catalogue, so its main name is the empty text. That empty text is
  // then passed to the filter as if it were a name.
  EXPECT_EQ(main, "");
  // Every two-leg row holds the empty third text; no butterfly row holds "".
  EXPECT_EQ(Arbitrage_Filter(Arbitrage_TwoLegRows(names), true, {main}), Arbitrage_TwoLegRows(names));
  // The three texts of a butterfly row are all filled, so the empty main name matches none and the
  // whole list disappears.
  EXPECT_TRUE(Arbitrage_Filter(Arbitrage_ButterflyRows(names), true, {main}).empty());
  // With a main contract only its rows stay.
  EXPECT_EQ(Arbitrage_Filter(Arbitrage_TwoLegRows({"A", "B", "C"}), true, {"C"}),
            (Rows{{"A", "C", ""}, {"B", "C", ""}, {"C", "A", ""}, {"C", "B", ""}}));
  // With the flag off the names are ignored: both rows stay although neither holds "C".
  EXPECT_EQ(Arbitrage_Filter(Arbitrage_TwoLegRows({"A", "B"}), false, {"C"}).size(), 2u);
}

TEST(ArbitragePicker, CrossRowsPairByTheLastFourBytes) {
  // The pairs follow the first list, and the first match in the second list wins: 螺纹钢2505 takes
  // 热卷2505, not the later 热卷x2505 with the same ending. 螺纹钢2601 and 热卷2605 find no partner and
  // give no row.
  EXPECT_EQ(Arbitrage_CrossRows({"螺纹钢2505", "螺纹钢2510", "螺纹钢2601"}, {"热卷2510", "热卷2505", "热卷2605", "热卷x2505"}, false),
            (Rows{{"螺纹钢2505", "热卷2505"}, {"螺纹钢2510", "热卷2510"}}));
  // The names do end in the same four bytes, so it is the last argument alone that empties the
  // result.
  EXPECT_TRUE(Arbitrage_CrossRows({"螺纹钢2505"}, {"螺纹钢2505"}, true).empty()) << "one product in both trees";
  EXPECT_TRUE(Arbitrage_CrossRows({"ab"}, {"ab"}, false).empty()) << "shorter than four bytes";
  EXPECT_TRUE(Arbitrage_CrossRows({}, {"热卷2505"}, false).empty());
}

TEST(ArbitragePicker, NamesTreesCodesAndKinds) {
  ArbitrageRows c = Catalogue();
  // Only texts that split into a name and a code and are not the index remain, in the order of the
  // "valid_instrument" list.
  EXPECT_EQ(c.Names("螺纹钢"), (std::vector<std::string>{"螺纹钢2505", "螺纹钢2510"})) << "index and broken texts left out";
  EXPECT_TRUE(c.Names("不存在").empty());
  EXPECT_EQ(c.MainName("螺纹钢"), "螺纹钢2510");
  EXPECT_EQ(c.CodeOf("螺纹钢2510"), "rb2510");
  // A name without a contract comes back unchanged, so the caller gets a text and not an empty
  // code.
  EXPECT_EQ(c.CodeOf("未知"), "未知");
  ASSERT_EQ(c.Tree(1).size(), 1u);
  EXPECT_EQ(c.Tree(1)[0].category, "上海商品");
  // Products keep the order of their exchange group, rb before hc.
  EXPECT_EQ(c.Tree(1)[0].products, (std::vector<std::string>{"螺纹钢", "热卷"}));
  ASSERT_EQ(c.Tree(2).size(), 2u) << "国内跨品种 leaves out only 指数";
  EXPECT_EQ(c.Tree(2)[1].category, "大连商品");
  // The kind follows the contract's record: the DCE contract i2505 gives the standard kind and the
  // SHFE contract rb2505 the self-made one. An unknown code such as "zz" falls back to the
  // self-made kind.
  EXPECT_EQ(c.KindOf("i2505"), "标准套利合约");
  EXPECT_EQ(c.KindOf("rb2505"), "自设套利合约");
  EXPECT_EQ(c.KindOf("zz"), "自设套利合约");
}

TEST(ArbitragePicker, TheInitialTab) {
  struct Case {
    std::vector<std::string> list;
    int tab;
  };
  // Only the first text decides, so the "x" after 国内跨品种 changes nothing. An empty list, the
  // caption of the chosen spreads and a plain contract code all lead to tab 0.
  const Case cases[] = {{{}, 0}, {{"国内跨期"}, 1}, {{"国内跨品种", "x"}, 2}, {{"已选套利合约"}, 0}, {{"rb2505"}, 0}};
  for (const Case& c : cases) EXPECT_EQ(Arbitrage_InitialTab(c.list), c.tab);
}

// Each test gets a fresh installation folder, so no saved file carries over from one to the next.
// Read parses the file on disk, not the state of SavedSpreads, and so shows what was really
// written.
class SavedSpreadFile : public ::testing::Test {
 protected:
  Json::Value Read() {
    Json::Value root;
    Json::Reader().parse(install.read("spreads.json"), root);
    return root;
  }
  suitetest::TempInstallDir install;
  ArbitrageRows catalogue = Catalogue();
};

TEST_F(SavedSpreadFile, TheSameSpreadIsSavedOnceAndTheFileRewritten) {
  SavedSpreads saved;
  saved.Load("spreads.json", catalogue);
  EXPECT_TRUE(saved.Add({"rb2505", "rb2510"}, {"螺纹钢2505", "螺纹钢2510"}, "自设套利合约"));
  // Emptying the file behind the object's back makes the next write visible. Add returns false for
  // the known spread, yet the file must hold it again afterwards.
  install.write("spreads.json", "{}");
  EXPECT_FALSE(saved.Add({"rb2505", "rb2510"}, {"螺纹钢2505", "螺纹钢2510"}, "自设套利合约"));
  const Json::Value root = Read();
  // The legs of one spread are joined by "&". Spreads are joined by "/", as the tests with several
  // entries show.
  EXPECT_EQ(root["enCode"].asString(), "rb2505&rb2510") << "rewritten although nothing was added";
  EXPECT_EQ(root["znCode"].asString(), "螺纹钢2505&螺纹钢2510");
  EXPECT_EQ(root["attCode"].asString(), "自设套利合约");
}

TEST_F(SavedSpreadFile, AfterADeletionAndReopeningTheRestAreListedWithTheirKinds) {
  {
    SavedSpreads saved;
    // The full path here and the bare name in the second Load must reach the same file, or the
    // reopened list would be empty.
    saved.Load(install / "spreads.json", catalogue);  // a full path
    saved.Add({"rb2505", "rb2510"}, {"螺纹钢2505", "螺纹钢2510"}, "自设套利合约");
    saved.Add({"i2505", "i2509"}, {"铁矿石2505", "铁矿石2509"}, "标准套利合约");
    saved.Add({"rb2505", "hc2505"}, {"螺纹钢2505", "热卷2505"}, "自设套利合约");
    // Deleting index 0 removes the rb pair and moves the other two up. Index 5 is then out of
    // range, which is reported by false and changes nothing.
    EXPECT_TRUE(saved.Delete(0));
    EXPECT_FALSE(saved.Delete(5));
  }
  SavedSpreads again;
  again.Load("spreads.json", catalogue);
  EXPECT_EQ(again.Entries(), (std::vector<SavedSpread>{{"i2505&i2509", "铁矿石2505&铁矿石2509", "标准套利合约"},
                                                       {"rb2505&hc2505", "螺纹钢2505&热卷2505", "自设套利合约"}}));
  // Result splits the joined codes back into legs and puts the kind last, so a two-leg spread
  // gives three texts. An index out of range gives an empty list.
  EXPECT_EQ(again.Result(0, catalogue), (std::vector<std::string>{"i2505", "i2509", "标准套利合约"}));
  EXPECT_TRUE(again.Result(7, catalogue).empty());
  again.DeleteAll();
  // Deleting all entries removes the file itself instead of leaving one with empty lists.
  EXPECT_FALSE(install.exists("spreads.json"));
  EXPECT_TRUE(again.Entries().empty());
}

TEST_F(SavedSpreadFile, AMissingKindListKeepsTheSpreadsAtTheNextWrite) {
  // Two spreads are stored without "attCode". Each gets its kind from its first leg, i2505 or
  // rb2505, as KindOf would give it.
  install.write("spreads.json", R"({"enCode":"i2505&i2509/rb2505&rb2510","znCode":"铁矿石2505&铁矿石2509/螺纹钢2505&螺纹钢2510"})");
  SavedSpreads saved;
  saved.Load("spreads.json", catalogue);
  ASSERT_EQ(saved.Entries().size(), 2u);
  EXPECT_EQ(saved.Entries()[0].kind, "标准套利合约") << "the kind its first leg gives";
  EXPECT_EQ(saved.Entries()[1].kind, "自设套利合约");
  saved.Add({"rb2505", "hc2505"}, {"螺纹钢2505", "热卷2505"}, "自设套利合约");
  const Json::Value root = Read();
  EXPECT_EQ(root["enCode"].asString(), "i2505&i2509/rb2505&rb2510/rb2505&hc2505");
  // The write after Add stores the derived kinds too, so the three lists in the file are of equal
  // length again.
  EXPECT_EQ(root["attCode"].asString(), "标准套利合约/自设套利合约/自设套利合约");
}

TEST_F(SavedSpreadFile, ListsOfUnequalLengthNeitherCrashNorReadBeyond) {
  struct Case {
    const char* file;
    std::vector<SavedSpread> entries;
  };
  // "enCode" sets the number of entries. Surplus names and kinds are dropped, a missing name is
  // replaced by the codes, and a missing kind is derived from the first leg. Without a usable
  // "enCode", as in the last three cases, nothing is listed.
  const Case cases[] = {
      {R"({"enCode":"a&b","znCode":"A&B/C&D/E&F","attCode":"自设套利合约/x/y/z"})", {{"a&b", "A&B", "自设套利合约"}}},
      {R"({"enCode":"a&b/c&d","znCode":"","attCode":"自设套利合约"})",
       {{"a&b", "a&b", "自设套利合约"}, {"c&d", "c&d", "自设套利合约"}}},
      {R"({"znCode":"A&B","attCode":"自设套利合约"})", {}},
      {R"(not json)", {}},
      {R"({"enCode":5})", {}},
  };
  for (const Case& c : cases) {
    install.write("spreads.json", c.file);
    SavedSpreads saved;
    saved.Load("spreads.json", catalogue);
    EXPECT_EQ(saved.Entries(), c.entries) << c.file;
  }
  SavedSpreads none;
  // A file that does not exist loads as an empty list, just like one that cannot be parsed.
  none.Load("missing.json", catalogue);
  EXPECT_TRUE(none.Entries().empty());
}

}  // namespace
