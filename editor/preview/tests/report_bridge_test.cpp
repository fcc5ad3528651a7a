// The report view's page functions over a fixture report (`ReportBridge`) and
// the page the view fills from them (`ReportPage`).
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "foundation/timeutil.h"
#include "platform/json.h"
#include "platform/timezone.h"
#include "preview/report_bridge.h"
#include "preview/report_page.h"
#include "reports/evaluation_report.h"

namespace {

// Every trade gets its own hour, so a time identifies one row of the asset page. The hours run on
// past midnight: trade 24 opens at 9:00 on the next day.
std::int64_t At(int trade, int minute) { return Time_MakeLocal(2025, 3, 3, 9, 0, 0) + trade * 3600 + minute * 60; }

// At builds its times in local time and this writes them in local time, so the expected texts do
// not depend on the machine's time zone.
std::string TimeText(std::int64_t t) { return std::string(plat::LocalTimeText().Format(t)); }

// 25 closed trades: trade i opens at 9:00 + i hours and closes 30 minutes
// later, so the asset page has 50 rows, in pages of 20: 3.
ReportRecord Fixture(const std::string& name = "MaCross", int trades = 25) {
  ReportRecord r;
  r.header.name = name;
  for (int i = 0; i < trades; ++i) {
    ClosedTrade t;
    t.name = name;
    t.contract = "rb2505";
    t.side = "平多";
    t.lots = 1;
    t.result = 10;
    t.netResult = 10;
    t.openTime = At(i, 0);
    t.closeTime = At(i, 30);
    t.openPrice = 3500;
    t.closePrice = 3501;
    r.closedTrades.push_back(t);
  }
  // The totals are set by hand to agree with the list: one lot and a result of 10 per trade, so 25
  // lots and 250 by default.
  r.closedLots = trades;
  r.closedResult = 10.0 * trades;
  return r;
}

// EXPECT is used because GoogleTest's ASSERT cannot stand in a function that returns a value.
// After a parse error the test goes on with whatever v holds.
Json::Value Parsed(const std::string& text) {
  Json::Value v;
  EXPECT_TRUE(plat::ParseJson(text, v)) << text;
  return v;
}

TEST(ReportBridge, PageNames) {
  const char* names[] = {"交易汇总", "交易记录", "交易分析", "平仓分析", "阶段总结", "资产变化"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Report_GetPageName(i), names[i]);
  // An index on either side of 0 to 5 gives an empty name.
  for (int i : {-1, 6, 9}) EXPECT_EQ(Report_GetPageName(i), "");
}

TEST(ReportBridge, TheAssetPageTwentyRowsAtATime) {
  const ReportRecord record = Fixture();
  ReportBridge bridge;
  bridge.Attach(&record);
  // The arguments are the page's index, the rows per page and the number of the part, counted from
  // 1.
  const std::string first = *bridge.GetGridData({5, 20, 1});
  EXPECT_EQ(bridge.ReplyText(), first);
  const Json::Value rows = Parsed(first)["资产变化"]["资产变化明细"];
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0]["时间"].asString(), TimeText(At(0, 0)));
  EXPECT_EQ(rows[1]["时间"].asString(), TimeText(At(0, 30)));
  // Each trade gives two rows, its opening and its closing, so row 19 is the closing of trade 9
  // and the second part begins with the opening of trade 10.
  EXPECT_EQ(rows[19]["时间"].asString(), TimeText(At(9, 30)));
  EXPECT_EQ(*bridge.GetGridData({5, 20, 0}), first) << "0 stays 0";
  const Json::Value second = Parsed(*bridge.GetGridData({5, 20, 2}))["资产变化"]["资产变化明细"];
  ASSERT_EQ(second.size(), 20u);
  EXPECT_EQ(second[0]["时间"].asString(), TimeText(At(10, 0)));
  EXPECT_EQ(Parsed(*bridge.GetGridData({5, 20, 3}))["资产变化"]["资产变化明细"].size(), 10u);
  EXPECT_EQ(bridge.GetGridDataTotalPages({5, 20}), 3);
  // The count is rounded up: 50 rows in parts of 30 need 2, and the 10 rows left after two parts
  // of 20 make the third above.
  EXPECT_EQ(bridge.GetGridDataTotalPages({5, 30}), 2);
  EXPECT_EQ(bridge.GetGridDataTotalPages({0, 20}), 0) << "交易汇总 is not paged";
  // The whole page.
  EXPECT_EQ(Parsed(*bridge.GetGridData({5}))["资产变化"]["资产变化明细"].size(), 50u);
  EXPECT_TRUE(Parsed(*bridge.GetGridData({0})).isMember("交易汇总"));
}

// Three answers must stay apart: the JSON text null for a page without data of its own here, an
// empty optional for a wrong number of arguments, and "{}" without a report. GetGridData takes one
// or three arguments, GetGridDataTotalPages exactly two.
TEST(ReportBridge, NullUndefinedAndNoReport) {
  const ReportRecord record = Fixture();
  ReportBridge bridge;
  bridge.Attach(&record);
  EXPECT_EQ(*bridge.GetGridData({9}), "null\n");
  EXPECT_EQ(*bridge.GetGridData({1}), "null\n") << "交易记录";
  EXPECT_EQ(*bridge.GetGridData({1, 20, 1}), "null\n");
  EXPECT_EQ(bridge.GetGridData({5, 20}), std::nullopt);
  EXPECT_EQ(bridge.GetGridData({}), std::nullopt);
  EXPECT_EQ(bridge.GetGridData({5, 20, 1, 0}), std::nullopt);
  EXPECT_EQ(bridge.GetGridDataTotalPages({5}), std::nullopt);
  EXPECT_EQ(bridge.GetGridDataTotalPages({5, 20, 1}), std::nullopt);

  ReportBridge helper;  // the helper windows' bridge: no report
  EXPECT_EQ(*helper.GetGridData({0}), "{}");
  EXPECT_EQ(helper.ReplyText(), "{}");
  EXPECT_EQ(*helper.GetGridData({5, 20, 1}), "{}");
  EXPECT_EQ(helper.GetGridDataTotalPages({5, 20}), 0);
  bridge.Attach(nullptr);
  EXPECT_EQ(*bridge.GetGridData({0}), "{}");
}

TEST(ReportBridge, TheStyledWritersText) {
  ReportRecord record = Fixture();
  ReportBridge bridge;
  bridge.Attach(&record);
  const std::string text = *bridge.GetGridData({3});
  // Three blanks a level, one member a line, names outside ASCII as \u
  // escapes ("平仓分析" is U+5E73 U+4ED3 U+5206 U+6790).
  EXPECT_EQ(text.rfind("{\n   \"\\u5e73\\u4ed3\\u5206\\u6790\" : {\n      \"", 0), 0u) << text.substr(0, 80);
  EXPECT_EQ(text.back(), '\n');
  // The record is changed in place and keeps its address, so attaching the same pointer again must
  // still drop what was built from 25 trades. The one trade left gives two rows.
  record.closedTrades.resize(1);
  bridge.Attach(&record);  // a new report: nothing kept from the last
  const Json::Value one = Parsed(*bridge.GetGridData({5, 20, 1}))["资产变化"]["资产变化明细"];
  EXPECT_EQ(one.size(), 2u);
}

TEST(ReportPage, SectionsPagingAndEscaping) {
  const ReportRecord record = Fixture("<b>&");
  ReportBridge bridge;
  bridge.Attach(&record);
  ReportPage page(bridge, "<html><body><h1>T</h1>" + std::string(kReportSectionsMark) + "</body></html>");
  std::string html = page.Html();
  // The asset section, the last.
  const auto asset = [&html] { return html.substr(html.find("资产变化</h3>")); };
  std::size_t at = 0;
  for (const char* name : {"交易汇总", "交易记录", "交易分析", "平仓分析", "阶段总结", "资产变化"}) {
    // Each search starts at the heading found before, so this proves the order of the sections and
    // not just their presence.
    const std::size_t next = html.find(std::string(name) + "</h3>", at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
  EXPECT_NE(html.find("策略：&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_NE(asset().find(TimeText(At(9, 30))), std::string::npos);
  EXPECT_EQ(asset().find(TimeText(At(10, 0))), std::string::npos);
  EXPECT_NE(html.find("<a href=\"report:asset?page=2\">下一页</a>"), std::string::npos);
  EXPECT_EQ(html.find("\">上一页</a>"), std::string::npos) << "no page before the first";

  EXPECT_TRUE(page.Follow("report:asset?page=2"));
  EXPECT_EQ(page.AssetPage(), 2);
  html = page.Html();
  EXPECT_NE(asset().find(TimeText(At(10, 0))), std::string::npos);
  EXPECT_EQ(asset().find(TimeText(At(9, 30))), std::string::npos);
  EXPECT_NE(html.find("<a href=\"report:asset?page=1\">上一页</a>"), std::string::npos);
  EXPECT_TRUE(page.Follow("report:asset?page=99"));
  EXPECT_EQ(page.AssetPage(), 3) << "kept within the pages";
  html = page.Html();
  EXPECT_EQ(html.find("\">下一页</a>"), std::string::npos) << "the last page's link stops";
  // A link of the page's own kind counts as handled even when its number cannot be read, and the
  // current page stays. False is for links that are not the page's.
  EXPECT_TRUE(page.Follow("report:asset?page=x"));
  EXPECT_EQ(page.AssetPage(), 3);
  EXPECT_FALSE(page.Follow("http://other.example/"));

  ReportBridge none;
  ReportPage empty(none, "");
  html = empty.Html();
  std::size_t count = 0;
  for (std::size_t p = html.find(kReportNoData); p != std::string::npos; p = html.find(kReportNoData, p + 1)) ++count;
  EXPECT_EQ(count, 6u) << "every page says it has no data";
}

TEST(ReportPage, LongTablesAreCutAndAnotherReportIsDrawnAfresh) {
  const ReportRecord many = Fixture("MaCross", 250);
  ReportBridge bridge;
  bridge.Attach(&many);
  ReportPage page(bridge, "");
  std::string html = page.Html();
  // 平仓分析 (a row a trade) and 交易记录 stop at 200 rows and say so; the asset page is paged.
  EXPECT_EQ(Parsed(*bridge.GetGridData({3}))["平仓分析"]["平仓分析"].size(), 250u);
  std::size_t notes = 0;
  for (auto at = html.find("共 250 行，这里列出前 200 行。"); at != std::string::npos;
       at = html.find("共 250 行，这里列出前 200 行。", at + 1))
    ++notes;
  EXPECT_EQ(notes, 2u);
  // 250 trades give 500 asset rows, and 500 / 20 = 25 pages.
  EXPECT_NE(html.find("第 1 / 25 页"), std::string::npos);

  const ReportRecord few = Fixture("Other", 3);
  bridge.Attach(&few);
  // Attach changes the bridge, and Refresh then has the page drawn from the new report. Three
  // trades give six rows, hence a single page.
  page.Refresh();
  html = page.Html();
  EXPECT_NE(html.find("策略：Other"), std::string::npos);
  EXPECT_EQ(html.find("共 250 行"), std::string::npos) << "nothing kept from the last report";
  EXPECT_NE(html.find("第 1 / 1 页"), std::string::npos);
}

}  // namespace
