// The note list's rows: the left tables from fakes of the trading core and
// the strategy host, the right list's cell looks, the width measure, the
// position pick and the refresh steps.
#include "note_list_fixture.h"
#include "notelist/note_rows.h"
#include "trading/trade_env.h"

namespace {

// The name is built from the code without its two letters: rb2505 gives 螺纹钢2505. A code shorter
// than two characters would make substr throw. The system id and the order reference are separate
// arguments so a test can tell which one ended up where.
EntrustRowInfo Order(const std::string& sysId, const std::string& code, int ref) {
  EntrustRowInfo e;
  e.strCode = code;
  e.strCodeName = "螺纹钢" + code.substr(2);
  e.strDirect = "买";
  e.strOpenClose = "开多";
  e.strPrice = "3400.00";
  e.strVolume = "2";
  e.strValidity = "即日";
  e.strStatus = "未成交";
  e.strOrderSysID = sysId;
  e.strDate = "2025-03-03 09:01:02";
  e.orderRef = ref;
  return e;
}

// Sources with nothing to show, as a base on which a test replaces just the one it needs. The
// order, condition and option tables come back with no rows, while positions and trades bring
// their own title row and count it, hence the 1. tradesStatus is left unset.
NoteListSources Empty() {
  NoteListSources s;
  s.entrusts = [](std::vector<EntrustRowInfo>& out) { out.clear(); return 0; };
  s.conditions = [](std::vector<ConditionRowInfo>& out) { out.clear(); return 0; };
  s.models = [](std::vector<AutoTradeParam>& out) { out.clear(); };
  s.positions = [](PositionTable& out) {
    out = {{"序号", "合约", "名称", "多空", "手数", "昨仓", "今仓", "可平手数", "开仓均价", "浮动盈亏", "浮盈比例",
            "持仓均价", "持仓盈亏", "基本保证金"}};
    return 1;
  };
  s.optionPositions = [](PositionTable& out) { out.clear(); return 0; };
  s.trades = [](NoteRowTable& out) { out = {{"序号", "合约"}}; return 1; };
  return s;
}

}  // namespace

TEST_F(NoteList, EmptySourcesShowHeadersOnly) {
  NoteRows rows(Empty());
  // The title row's column count for each left tab.
  const std::pair<const char*, std::size_t> tabs[] = {{"委托单", 11}, {"条件单", 10}, {"策略运行", 18}};
  for (const auto& [label, columns] : tabs) {
    rows.BuildLeftRows(label);
    ASSERT_EQ(rows.Left().size(), 1u) << label;
    EXPECT_EQ(rows.Left()[0].size(), columns) << label;
    EXPECT_EQ(rows.Left()[0][0], "序号") << label;
  }
  rows.BuildLeftRows("别的");
  // An unknown label empties the left table, whereas the right one, below, keeps its rows and
  // answers false.
  EXPECT_TRUE(rows.Left().empty());
  ASSERT_TRUE(rows.BuildRightRows("持仓明细"));
  ASSERT_EQ(rows.Right().size(), 1u);  // no "统计" row without positions
  EXPECT_FALSE(rows.BuildRightRows("别的"));
  EXPECT_EQ(rows.Right().size(), 1u);  // an unknown label leaves the table
}

// The source lists orders oldest first. The table turns them round and numbers them afterwards, so
// 103 becomes row 1 and 101 becomes row 3.
TEST_F(NoteList, WorkingOrdersNewestFirstWithTheOrderReference) {
  NoteListSources s = Empty();
  s.entrusts = [](std::vector<EntrustRowInfo>& out) {
    out = {Order("101", "rb2505", 7), Order("102", "rb2510", 8), Order("103", "rb2601", 9)};
    return 3;
  };
  NoteRows rows(s);
  rows.BuildLeftRows("委托单");
  ASSERT_EQ(rows.Left().size(), 4u);
  const std::vector<std::string> header{"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期", "状态", "委托号", "委托时间"};
  EXPECT_EQ(rows.Left()[0], header);
  const std::vector<std::string> first{"1", "rb2601", "螺纹钢2601", "买", "开多", "3400.00", "2", "即日", "未成交", "103",
                                       "2025-03-03 09:01:02"};
  EXPECT_EQ(rows.Left()[1], first);
  EXPECT_EQ(rows.Left()[3][1], "rb2505");
  EXPECT_EQ(rows.Left()[3][0], "3");
  ASSERT_EQ(rows.OrderRows().size(), 3u);
  std::vector<std::string> kept = first;
  // The row kept under the order number is the visible row of 11 cells with the order reference as
  // a twelfth. The list itself does not show that reference.
  kept.push_back("9");
  EXPECT_EQ(rows.OrderRows().at("103"), kept);
  // Reference 7 was given to order 101, so each reference stays with its own order when the rows
  // are turned round.
  EXPECT_EQ(rows.OrderRows().at("101").back(), "7");
}

TEST_F(NoteList, ConditionOrdersNewestFirstWithTheirIds) {
  NoteListSources s = Empty();
  s.conditions = [](std::vector<ConditionRowInfo>& out) {
    out.clear();
    for (int id : {11, 12}) {
      ConditionRowInfo c;
      c.strCode = "m2509";
      c.strCodeName = "豆粕2509";
      c.strDirect = "卖";
      c.strOpenClose = "开空";
      c.strPrice = "3000.00";
      c.strVolume = "1";
      c.strMemo = "突破" + std::to_string(id);
      // The two conditions differ in memo and validity, so the expected row shows which of them
      // came first.
      c.strValidity = id == 11 ? "有效" : "无效";
      c.strCreateTime = "2025-03-03 10:00:00";
      c.orderRef = id;
      out.push_back(c);
    }
    return 2;
  };
  NoteRows rows(s);
  rows.BuildLeftRows("条件单");
  ASSERT_EQ(rows.Left().size(), 3u);
  const std::vector<std::string> newest{"1", "m2509", "豆粕2509", "卖", "开空", "3000.00", "1", "突破12", "无效",
                                        "2025-03-03 10:00:00"};
  EXPECT_EQ(rows.Left()[1], newest);
  // The ids follow the reversed order of the rows and have no entry for the header: Left()[1]
  // belongs to ConditionIds()[0], which is 12.
  EXPECT_EQ(rows.ConditionIds(), (std::vector<int>{12, 11}));
}

TEST_F(NoteList, RunningStrategyRow) {
  NoteListSources s = Empty();
  s.models = [](std::vector<AutoTradeParam>& out) {
    out.clear();
    struct Case {
      int cycleType, mode;
      std::int64_t start;
    };
    // One model for each cycle unit and trade mode. The cycle type is the unit's length in
    // seconds: 60 gives 分钟, 1 gives 秒, 86400 gives 日, 3600 gives 小时, and 7 matches none. Modes 1
    // and 2 are 全自动 and 半自动, and 3 comes out as 无效.
    for (const Case& c : {Case{60, 1, 0}, Case{1, 2, 1741000000}, Case{86400, 3, 0}, Case{3600, 1, 0}, Case{7, 1, 0}}) {
      AutoTradeParam p;
      p.strPolicyModel = "双均线";
      p.strCode = "rb2505";
      p.strCodeName = "螺纹钢2505";
      p.nBuyNum = 2;
      p.nCycle = 5;
      p.emCycleType = c.cycleType;
      p.emTradeMode = c.mode;
      p.nMaxPosition = 10;
      p.nLogicLongPosition = 3;
      p.dLogicLongPositionAvgPrice = 3456.5;
      p.nLogicShortPosition = 1;
      // Three decimals on purpose: prices are shown with two, so 3500.126 becomes 3500.13.
      p.dLogicShortPositionAvgPrice = 3500.126;
      p.nModalLongPosition = 2;
      p.dModalLongPositionAvgPrice = 3455;
      p.nModalShortPosition = 0;
      p.dModalShortPositionAvgPrice = 0;
      p.nModalTotalPosition = 2;
      p.startTime = c.start;
      out.push_back(p);
    }
  };
  NoteRows rows(s);
  rows.BuildLeftRows("策略运行");
  // Five models and the header. Unlike orders and conditions, strategies keep the order in which
  // the source gives them.
  ASSERT_EQ(rows.Left().size(), 6u);
  // A start time of 0 ends the row with 无 instead of a date, and a position of 0 still shows its
  // average as 0.00.
  const std::vector<std::string> first{"1",       "双均线", "rb2505", "螺纹钢2505", "2",    "5 分钟",
                                       "全自动",  "10",     "3",      "3456.50",    "1",    "3500.13",
                                       "2",       "3455.00", "0",     "0.00",       "2",    "无"};
  EXPECT_EQ(rows.Left()[1], first);
  EXPECT_EQ(rows.Left()[0][17], "启动时间");
  // 1741000000 s is 2025-03-03 19:06:40 in Shanghai (the tests' time zone).
  EXPECT_EQ(rows.Left()[2][17], "2025-03-03 19:06:40");
  EXPECT_EQ(rows.Left()[2][5], "5 秒");
  EXPECT_EQ(rows.Left()[2][6], "半自动");
  EXPECT_EQ(rows.Left()[3][5], "5 日");
  EXPECT_EQ(rows.Left()[3][6], "无效");
  EXPECT_EQ(rows.Left()[4][5], "5 小时");
  // An unknown cycle type leaves the unit empty, but the blank after the number stays.
  EXPECT_EQ(rows.Left()[5][5], "5 ");
}

TEST_F(NoteList, RightCellColours) {
  // The column titles matter here, since colouring goes by title. Row 3 puts words in the profit
  // columns and an x under 手数 to show that a cell's text does not decide alone.
  const NoteRowTable rows{
      {"序号", "合约", "多空", "方向", "浮动盈亏", "持仓盈亏", "开仓盈亏", "当日盈亏", "手数"},
      {"1", "rb2505", "开多", "买", "-12.00", "12.00", "-12.00", "12.00", "-3"},
      {"2", "rb2510", "开空", "卖", "12.00", "-12.00", "12.00", "-12.00", "3"},
      {"3", "rb2601", "多", "空", "0.00", "", "买", "卖", "x"},
      {"4", "统计", "", "", "-1.00", "1.00", "", "", "6"},
  };
  // Windows colour order, with red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
  const std::uint32_t red = 0x0000FF, blue = 0xFF0000, black = 0, headerBack = 0xD9E9EC, white = 0xFFFFFF;
  struct Case {
    int row, column;
    const char* text;
    std::uint32_t color, background;
  };
  // Row 0 and column 0 have the header look. Under 多空 and 方向, the long and buy words are red and
  // the short and sell words blue. In the four profit columns a negative value is red and
  // everything else blue, even 0.00, an empty cell or the word 买. Other columns stay black, so -3
  // under 手数 is not red. A row or column outside the table gives empty text in black on white.
  const Case cases[] = {
      {0, 4, "浮动盈亏", black, headerBack}, {1, 0, "1", black, headerBack}, {4, 0, "4", black, headerBack},
      {1, 1, "rb2505", black, white},     {1, 2, "开多", red, white},       {2, 2, "开空", blue, white},
      {1, 3, "买", red, white},           {2, 3, "卖", blue, white},        {3, 2, "多", red, white},
      {3, 3, "空", blue, white},          {1, 4, "-12.00", red, white},     {1, 5, "12.00", blue, white},
      {1, 6, "-12.00", red, white},       {1, 7, "12.00", blue, white},     {2, 4, "12.00", blue, white},
      {2, 5, "-12.00", red, white},       {2, 6, "12.00", blue, white},     {2, 7, "-12.00", red, white},
      {3, 4, "0.00", blue, white},        {3, 5, "", blue, white},          {3, 6, "买", blue, white},
      {3, 7, "卖", blue, white},          {1, 8, "-3", black, white},       {4, 4, "-1.00", red, white},
      {9, 1, "", black, white},           {1, 9, "", black, white},
  };
  for (const Case& c : cases) {
    const NoteCellLook look = NoteRows::RightCell(rows, c.row, c.column);
    EXPECT_EQ(look.text, c.text) << c.row << "," << c.column;
    EXPECT_EQ(look.textColor, c.color) << c.row << "," << c.column;
    EXPECT_EQ(look.background, c.background) << c.row << "," << c.column;
  }
}

TEST_F(NoteList, WidthsCountAChineseCharacterAsTwoLetters) {
  EXPECT_EQ(NoteRows::DisplayLength(""), 0);
  EXPECT_EQ(NoteRows::DisplayLength("rb2505"), 6);
  EXPECT_EQ(NoteRows::DisplayLength("螺纹钢2505"), 10);  // 3 x 2 + 4 (UTF-8 would be 13 bytes)
  // Four Chinese characters count 8, and the two brackets and the percent sign 3 more, which makes
  // 11.
  EXPECT_EQ(NoteRows::DisplayLength("浮盈比例(%)"), 11);
  // The last row has a single cell: a row shorter than the header adds only to the columns it has.
  const NoteRowTable rows{{"序号", "合约", "名称"}, {"1", "rb2505", "螺纹钢2505"}, {"10"}};
  // max letters x 7 + 30: 序号 4, rb2505 6, 螺纹钢2505 10.
  EXPECT_EQ(NoteRows::MeasureWidths(rows, 7), (std::vector<int>{4 * 7 + 30, 6 * 7 + 30, 10 * 7 + 30}));
  // With a letter width of 0 just the fixed 30 is left in each column.
  EXPECT_EQ(NoteRows::MeasureWidths(rows, 0), (std::vector<int>{30, 30, 30}));
  // Without a header row there are no columns, so no widths.
  EXPECT_TRUE(NoteRows::MeasureWidths({}, 7).empty());
}

TEST_F(NoteList, PositionPickReadsColumnsOneTwoAndSeven) {
  // 手数 and 可平手数 differ in both positions, so reading the wrong column shows up in the pick.
  const NoteRowTable rows{
      {"序号", "合约", "名称", "多空", "手数", "昨仓", "今仓", "可平手数", "开仓均价"},
      {"1", "rb2505", "螺纹钢2505", "开多", "5", "2", "3", "4", "3400.00"},
      {"2", "m2509", "豆粕2509", "开空", "9", "0", "9", "7", "3000.00"},
      {"3", "统计", "", "", "14", "2", "12", "11", ""},
  };
  const auto longPick = NoteRows::PickPosition(rows, 1);
  ASSERT_TRUE(longPick);
  EXPECT_EQ(longPick->strCode, "rb2505");
  EXPECT_EQ(longPick->strName, "螺纹钢2505");
  // The direction that closes the position: 4 for a row marked 开多, and 2 for the 开空 row below.
  EXPECT_EQ(longPick->closeDirection, 4);
  EXPECT_EQ(longPick->hands, 4);  // 可平手数, not 手数
  const auto shortPick = NoteRows::PickPosition(rows, 2);
  ASSERT_TRUE(shortPick);
  EXPECT_EQ(shortPick->closeDirection, 2);
  EXPECT_EQ(shortPick->hands, 7);
  // No pick from the header, from the 统计 row although it has a number under 可平手数, or from row 4,
  // one past the end.
  EXPECT_FALSE(NoteRows::PickPosition(rows, 0));
  EXPECT_FALSE(NoteRows::PickPosition(rows, 3));
  EXPECT_FALSE(NoteRows::PickPosition(rows, 4));
}

TEST_F(NoteList, FirstActivationOfTradesShowsNoRowsUntilTheNextRefresh) {
  NoteRows rows(Empty());
  ASSERT_TRUE(rows.BuildRightRows("持仓明细"));
  // True means that the table was filled; it is empty because the option source has no rows, not
  // even titles.
  EXPECT_TRUE(rows.ActivateRightTab("期权持仓"));
  EXPECT_TRUE(rows.Right().empty());
  // False tells the caller that nothing was filled. The first activation of 成交记录 leaves the table
  // empty and waits for the timer, while the other tabs fill at once.
  EXPECT_FALSE(rows.ActivateRightTab("成交记录"));
  EXPECT_TRUE(rows.Right().empty());
  // The next tick of 1501 fills "成交记录" whatever the flags say.
  bRefreshTradeList = false;
  // TimerStep is static and only says what to fill. The caller does the filling, as the
  // BuildRightRows call below does here.
  const NoteRefresh tick = NoteRows::TimerStep(1501, "委托单", "成交记录");
  EXPECT_TRUE(tick.fillRight);
  EXPECT_FALSE(tick.fillLeft);
  EXPECT_TRUE(rows.BuildRightRows("成交记录"));
  EXPECT_EQ(rows.Right().size(), 1u);
  // A second activation fills at once.
  EXPECT_TRUE(rows.ActivateRightTab("持仓明细"));
  // The same object remembers that the tab has been active before, so this time the answer is
  // true.
  EXPECT_TRUE(rows.ActivateRightTab("成交记录"));
}

// "成交记录" carries the fill list's status line; the other tabs none, and
// without a status source nothing.
TEST_F(NoteList, TheTradesTabCarriesTheFillListsStatusLine) {
  NoteListSources sources = Empty();
  std::string status = "历史成交服务器未连接";
  // Captured by reference, so the test can change the text later. The line is asked for anew on
  // each call, and clearing status shows up at once.
  sources.tradesStatus = [&status] { return status; };
  NoteRows rows(sources);
  EXPECT_EQ(rows.RightStatus("成交记录"), "历史成交服务器未连接");
  EXPECT_EQ(rows.RightStatus("持仓明细"), "");
  EXPECT_EQ(rows.RightStatus("期权持仓"), "");
  status.clear();
  EXPECT_EQ(rows.RightStatus("成交记录"), "");
  // tradesStatus is an empty function here, and calling one would throw. The empty result shows
  // that it is tested first.
  EXPECT_EQ(NoteRows(Empty()).RightStatus("成交记录"), "");
}

TEST_F(NoteList, TimerStepsTestAndClearTheFlags) {
  struct Case {
    int timer;
    bool orders, positions, reload;
    const char* right;
    NoteRefresh want;
    bool ordersAfter, positionsAfter;
  };
  // Timer 1501 takes the order and reload flags and clears them, but leaves the position flag set.
  // A reload sets all four results, and with 成交记录 showing the right list is filled without any
  // flag. Timer 1502 takes the position flag only while 持仓明细 or 期权持仓 is showing; on 成交记录 the flag
  // stays set for a later tick. Another timer, such as 1512, touches nothing.
  const Case cases[] = {
      {1501, false, false, false, "持仓明细", {}, false, false},
      {1501, true, false, false, "持仓明细", {true, false, false, false}, false, false},
      {1501, true, false, false, "期权持仓", {true, false, true, false}, false, false},
      {1501, false, true, false, "持仓明细", {}, false, true},
      {1501, false, false, true, "持仓明细", {true, true, true, true}, false, false},
      {1501, false, false, false, "成交记录", {false, false, true, false}, false, false},
      {1502, true, true, false, "持仓明细", {false, false, true, false}, true, false},
      {1502, false, true, false, "期权持仓", {false, false, true, false}, false, false},
      {1502, false, true, false, "成交记录", {}, false, true},
      {1502, false, false, false, "持仓明细", {}, false, false},
      {1512, true, true, true, "持仓明细", {}, true, true},
  };
  for (const Case& c : cases) {
    // The flags are globals that a step clears, so all three are set anew for each case.
    bRefreshTradeList = c.orders;
    bRefreshPositionDetail = c.positions;
    bReloadNoteList = c.reload;
    EXPECT_EQ(NoteRows::TimerStep(c.timer, "委托单", c.right), c.want) << c.timer << " " << c.right;
    EXPECT_EQ(bRefreshTradeList.load(), c.ordersAfter) << c.timer << " " << c.right;
    EXPECT_EQ(bRefreshPositionDetail.load(), c.positionsAfter) << c.timer << " " << c.right;
    // A reload request outlives a step unless the timer was 1501.
    EXPECT_EQ(bReloadNoteList.load(), c.reload && c.timer != 1501) << c.timer;
  }
  // The flags outlast this test, so they are put back to false for whichever test runs next in the
  // same process.
  bRefreshTradeList = bRefreshPositionDetail = bReloadNoteList = false;
}
