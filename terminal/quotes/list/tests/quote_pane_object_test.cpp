// "arryContract" of a quote list's pane object: appending, restoring once,
// names from the service, elements without a code, the empty list.
#include <gtest/gtest.h>

#include "quote_list_fixture.h"
#include "list/market_groups.h"
#include "list/quote_pane_object.h"
#include "list/user_sel.h"

using Codes = std::vector<std::string>;

// The whole object is compared, so an extra member, a missing one or a swapped row fails the test
// just like a wrong value. Each row carries its own decimals, 1 for IF2503 and 0 for rb2505, and
// its full name differs from its variety name.
TEST(QuotePaneObject, RowsAreWrittenInOrderWithTheirDetails) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  list.AddContract("IF2503");
  list.AddContract("rb2505");
  Json::Value pane(Json::objectValue);
  ASSERT_TRUE(QuotePaneObject::SaveToJson(list, pane));
  Json::Value expected;
  expected["arryContract"][0]["EnCode"] = "IF2503";
  expected["arryContract"][0]["ZnCode"] = "沪深300指数2503";
  expected["arryContract"][0]["varietyName"] = "沪深300";
  expected["arryContract"][0]["nDecimal"] = 1;
  expected["arryContract"][1]["EnCode"] = "rb2505";
  expected["arryContract"][1]["ZnCode"] = "螺纹2505";
  expected["arryContract"][1]["varietyName"] = "螺纹钢";
  expected["arryContract"][1]["nDecimal"] = 0;
  EXPECT_EQ(pane, expected);
}

// Saving appends to an existing "arryContract" instead of replacing it, so two saves of three rows
// give 3 + 3 = 6 elements. The load has to drop the repeats: each code keeps the place of its
// first appearance.
TEST(QuotePaneObject, SavedTwiceIntoOneObjectRestoresEachOnce) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel list(source);
  for (const char* code : {"rb2505", "cu2502", "IF2503"}) list.AddContract(code);
  Json::Value pane(Json::objectValue);
  QuotePaneObject::SaveToJson(list, pane);
  QuotePaneObject::SaveToJson(list, pane);
  EXPECT_EQ(pane["arryContract"].size(), 6u);
  QuoteListModel restored(source);
  Codes subscribed;
  // The callback must receive the codes the list ended up with, three here, and not the six
  // elements of the array.
  ASSERT_TRUE(QuotePaneObject::LoadFromJson(restored, pane, [&](const Codes& c) { subscribed = c; }));
  EXPECT_EQ(restored.Codes(), (Codes{"rb2505", "cu2502", "IF2503"}));
  EXPECT_EQ(subscribed, restored.Codes());
}

TEST(QuotePaneObject, ARestoreTakesTheCurrentNameAndSkipsElementsWithoutCode) {
  quotetest::FixtureSource source = quotetest::Source();
  Json::Value pane;
  // Of this element only the code may survive the load. The saved name and the 3 decimals are
  // stale on purpose, so the checks below can tell a value read from the source from one copied
  // out of the JSON.
  pane["arryContract"][0]["EnCode"] = "rb2505";
  pane["arryContract"][0]["ZnCode"] = "螺纹旧名";
  pane["arryContract"][0]["nDecimal"] = 3;
  pane["arryContract"][1]["ZnCode"] = "沪铜2502";  // no "EnCode"
  pane["arryContract"][2]["EnCode"] = "";
  // JsonCpp would turn the number 42 into the text "42" if asked for a string, so the loader has
  // to look at the element's type to skip it.
  pane["arryContract"][3]["EnCode"] = 42;  // not a text
  source.infos["rb2505"].strInstrumentNameCh = "螺纹新名";
  QuoteListModel list(source);
  QuotePaneObject::LoadFromJson(list, pane, nullptr);
  ASSERT_EQ(list.Codes(), Codes{"rb2505"});
  QuoteListRow row;
  ASSERT_TRUE(list.GetRow(0, row));
  EXPECT_EQ(row.strZnCode, "螺纹新名");
  EXPECT_EQ(row.nDecimal, 0);
}

// An empty list adds no "arryContract" member at all, so the load has to accept an object without
// it. It still runs the callback with an empty list, since otherwise the codes subscribed before
// would stay. The starting value "old" makes a callback that never ran visible.
TEST(QuotePaneObject, AnEmptyListRestoresEmptyAndEmptiesTheSubscription) {
  const quotetest::FixtureSource source = quotetest::Source();
  QuoteListModel empty(source);
  Json::Value pane(Json::objectValue);
  QuotePaneObject::SaveToJson(empty, pane);
  EXPECT_FALSE(pane.isMember("arryContract"));
  QuoteListModel restored(source);
  Codes subscribed{"old"};
  bool called = false;
  QuotePaneObject::LoadFromJson(restored, pane, [&](const Codes& c) {
    subscribed = c;
    called = true;
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(subscribed, Codes{});
  EXPECT_EQ(restored.RowCount(), 0u);
}

TEST(QuotePaneObject, AListRestoredFromTheWatchListIsNotTheWatchList) {
  const quotetest::FixtureSource source = quotetest::Source();
  UserSel_Set({"rb2505", "cu2502"});
  QuoteListModel watch(source);
  watch.ShowGroup("自选", MarketGroups(source.markets), nullptr);
  Json::Value pane(Json::objectValue);
  QuotePaneObject::SaveToJson(watch, pane);
  QuoteListModel restored(source);
  QuotePaneObject::LoadFromJson(restored, pane, nullptr);
  EXPECT_FALSE(restored.IsUserSel());
  // Both ends of the range are included, so this takes both rows. Were the restored list still
  // tied to the watch list, the same call would delete the user's codes too.
  restored.RemoveRange(0, 1);
  EXPECT_EQ(UserSel_Codes(), (Codes{"rb2505", "cu2502"}));
  // The watch list is shared by the whole process, so it is emptied here for the tests that
  // follow.
  UserSel_Set({});
}
