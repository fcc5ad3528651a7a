// Group names to codes over the fixture market list, and ShowGroup's rows
// and subscription.
#include <gtest/gtest.h>

#include "quote_list_fixture.h"
#include "list/market_groups.h"
#include "list/user_sel.h"

using Codes = std::vector<std::string>;

TEST(MarketGroups, EachGroupNameWalksItsMarketsInOrder) {
  const MarketGroups groups(quotetest::Source().markets);
  const struct {
    const char* group;
    Codes codes;
  } cases[] = {
      {"上期所", {"rbZL", "rb2501", "rb2505", "cuZL", "cu2502"}},  // the market 上海商品, not 上期所
      {"中金所", {"IFZL", "IFXL", "IF2503", "IF2506"}},           // main entries of any kind first
      {"中金主连", {"IFZL"}},                                     // kind 0 only
      {"中金主力", {"IF2503"}},
      {"上期主力", {"rb2505", "cu2502"}},
      {"全部主连", {"rbZL", "cuZL", "IFZL"}},
      {"全部指数", {"rb0000", "cu0000", "IF0000", "si0000", "zz0000"}},
      {"夜市", {"rbZL", "rb2501", "rb2505", "zz2501"}},           // "21..." in; "2" alone out
      {"广期所", {"si2505"}},
      {"大商所", {}},                                             // no such market in the list
      {"郑州", {}},                                               // no such group
  };
  for (const auto& k : cases) EXPECT_EQ(groups.Codes(k.group), k.codes) << k.group;
}

TEST(MarketGroups, TheWatchListWithADuplicateGivesOneRowAndTwoEntries) {
  const quotetest::FixtureSource source = quotetest::Source();
  const MarketGroups groups(source.markets);
  UserSel_Set({"rb2505", "cu2502", "rb2505", ""});
  EXPECT_EQ(groups.Codes("自选"), (Codes{"rb2505", "cu2502", "rb2505", ""}));
  QuoteListModel list(source);
  Codes subscribed{"old"};
  EXPECT_TRUE(list.ShowGroup("自选", groups, [&](const Codes& c) { subscribed = c; }));
  EXPECT_TRUE(list.IsUserSel());
  EXPECT_EQ(list.Codes(), (Codes{"rb2505", "cu2502"}));
  EXPECT_EQ(subscribed, (Codes{"rb2505", "cu2502"}));
  UserSel_Set({});
}

TEST(MarketGroups, AnUnknownNameLeavesTheListEmptyAndTheSubscriptionAlone) {
  const quotetest::FixtureSource source = quotetest::Source();
  const MarketGroups groups(source.markets);
  QuoteListModel list(source);
  bool called = false;
  EXPECT_FALSE(list.ShowGroup("上期", groups, [&](const Codes&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_FALSE(list.IsUserSel());
  // A known group of a market the list lacks replaces it with an empty set.
  QuoteListModel other(source);
  Codes subscribed{"old"};
  EXPECT_TRUE(other.ShowGroup("大商所", groups, [&](const Codes& c) { subscribed = c; }));
  EXPECT_EQ(subscribed, Codes{});
}

TEST(MarketGroups, AnExchangeListShowsEachCodeOnceInFirstPlace) {
  quotetest::FixtureSource source = quotetest::Source();
  source.markets[0].products[1].rows.push_back({"", "cu", "", "rb2501", "", ""});  // met again later
  const MarketGroups groups(source.markets);
  QuoteListModel list(source);
  ASSERT_TRUE(list.ShowGroup("上期所", groups, nullptr));
  EXPECT_EQ(list.Codes(), (Codes{"rbZL", "rb2501", "rb2505", "cuZL", "cu2502"}));
  EXPECT_EQ(groups.Codes("上期所").size(), 6u);
}

TEST(MarketGroups, AProductTabShowsThatProductsContractsOnly) {
  quotetest::FixtureSource source = quotetest::Source();
  source.markets[0].products[0].productName = "螺纹钢";
  source.markets[0].products[1].productName = "沪铜";
  source.markets[1].products[0].productName = "沪深300";
  const MarketGroups groups(source.markets);
  EXPECT_EQ(groups.ProductCodes("沪铜"), (Codes{"cuZL", "cu2502"}));
  EXPECT_EQ(groups.ProductCodes("沪深300"), (Codes{"IFZL", "IFXL", "IF2503", "IF2506"}));
  EXPECT_EQ(groups.ProductCodes("铁矿石"), Codes{});

  // The exchange's list, then its product 螺纹钢: the rows and the subscription are rb's alone.
  UserSel_Set({"cu2502"});
  QuoteListModel list(source);
  ASSERT_TRUE(list.ShowGroup("自选", groups, nullptr));
  Codes subscribed{"old"};
  EXPECT_TRUE(list.ShowProduct("螺纹钢", groups, [&](const Codes& c) { subscribed = c; }));
  EXPECT_EQ(list.Codes(), (Codes{"rbZL", "rb2501", "rb2505"}));
  EXPECT_EQ(subscribed, (Codes{"rbZL", "rb2501", "rb2505"}));
  EXPECT_FALSE(list.IsUserSel());  // the watch list is no longer shown
  // A name no product has changes nothing.
  bool called = false;
  EXPECT_FALSE(list.ShowProduct("铁矿石", groups, [&](const Codes&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(list.Codes(), (Codes{"rbZL", "rb2501", "rb2505"}));
  UserSel_Set({});
}
