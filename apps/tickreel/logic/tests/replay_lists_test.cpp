// What the replay window's panes show, from sources the test fills: the fund
// rows, the list tables, the cell looks, the curve's points and its tip.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/curvetip.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "testing/suite_test.h"
#include "tickreel/logic/replay_lists.h"

namespace {

// Each field holds a different amount, numbered in the order the fund tab lists them, so a row
// bound to the wrong field or out of place shows the wrong digit.
AccountShowInfo Account() {
  AccountShowInfo a;
  a.strAvailable = "1.00RMB";
  a.strDynamicEquity = "2.00RMB";
  a.strStaticEquity = "3.00RMB";
  a.strTotalProfit = "4.00RMB";
  a.strCloseProfit = "5.00RMB";
  a.strPositionProfit = "6.00RMB";
  a.strMargin = "7.00RMB";
  a.strPreBalance = "8.00RMB";
  a.strCommission = "9.00RMB";
  return a;
}

// Orders made here differ only in contract, system id and reference. The id is the key under which
// the row data is looked up later, and the reference comes back as the last value of that data.
EntrustRowInfo Order(const char* code, const char* sysId, int ref) {
  EntrustRowInfo o;
  o.strCode = code;
  o.strCodeName = "螺纹";
  o.strDirect = "买";
  o.strOpenClose = "开仓";
  o.strPrice = "3500";
  o.strVolume = "2";
  o.strValidity = "当日";
  o.strStatus = "未成交";
  o.strOrderSysID = sysId;
  o.strDate = "09:30:00";
  o.orderRef = ref;
  return o;
}

TEST(ReplayLists, FundRowsOfEachTab) {
  const ReplayFundRows fund = Replay_FundRows("资金信息", Account(), {});
  const ReplayFundRows expected = {{"可用资金", "1.00RMB"}, {"动态权益", "2.00RMB"},   {"静态权益", "3.00RMB"},
                                   {"总盈亏", "4.00RMB"},   {"平仓盈亏", "5.00RMB"},   {"持仓盈亏", "6.00RMB"},
                                   {"基本保证金", "7.00RMB"}, {"上日结余", "8.00RMB"}, {"手续费", "9.00RMB"}};
  EXPECT_EQ(fund, expected);

  // No fill: every report row empty but 最终净值, 商品盈亏 and 手续费 (the account's).
  const ReplayFundRows empty = Replay_FundRows("交易报告", Account(), {});
  // The report tab has its full 26 rows even when the report vector is empty, so a missing value
  // must give an empty text and not an index past the end.
  ASSERT_EQ(empty.size(), 26u);
  EXPECT_EQ(empty[0].first, " 开始日期");
  EXPECT_EQ(empty[20].first, " 最大连续回测");
  EXPECT_EQ(empty[25].first, " 期间最小权益");
  for (std::size_t i = 0; i < empty.size(); ++i) {
    // Rows 3, 4 and 5 come from the account's dynamic equity, total profit and commission, hence
    // 2.00, 4.00 and 9.00.
    const char* want = i == 3 ? "2.00RMB" : i == 4 ? "4.00RMB" : i == 5 ? "9.00RMB" : "";
    EXPECT_EQ(empty[i].second, want) << i;
  }
  // Report values fill their rows; rows 3 to 5 stay the account's.
  std::vector<std::string> report(26);
  // Each value carries its own index, so a shift between labels and values would show: row 6 must
  // read v6, although rows 3 to 5 before it ignore v3 to v5.
  for (int i = 0; i < 26; ++i) report[i] = "v" + std::to_string(i);
  const ReplayFundRows full = Replay_FundRows("交易报告", Account(), report);
  EXPECT_EQ(full[0].second, "v0");
  EXPECT_EQ(full[3].second, "2.00RMB");
  EXPECT_EQ(full[6].second, "v6");
  EXPECT_EQ(full[25].second, "v25");
  // A tab name that is neither of the two gives no rows, even with a filled report at hand.
  EXPECT_TRUE(Replay_FundRows("持仓", Account(), report).empty());

  // The sign of the leading number picks the colour and a currency suffix does not disturb it:
  // 12.50RMB is blue, -3.00RMB red. Zero, a text without a number and an empty text all keep
  // colour 0.
  const struct {
    const char* value;
    std::uint32_t colour;
  } colours[] = {{"12.50RMB", kReplayBlue}, {"-3.00RMB", kReplayRed}, {"0.00RMB", 0},
                 {"0.01", kReplayBlue},     {"abc", 0},                {"", 0}};
  for (const auto& c : colours) EXPECT_EQ(Replay_FundValueColour(c.value), c.colour) << c.value;
}

TEST(ReplayLists, UpperTablesNewestFirstWithTheirRowData) {
  NoteListSources sources;
  // The source hands over the older order first and returns the number of orders, with no header
  // row among them. The table below has to turn this order round.
  sources.entrusts = [](std::vector<EntrustRowInfo>& out) {
    out = {Order("rb2410", "A1", 11), Order("ag2412", "A2", 12)};
    return 2;
  };
  sources.conditions = [](std::vector<ConditionRowInfo>& out) {
    ConditionRowInfo a;
    a.strCode = "rb2410";
    a.strMemo = "价格>=3600";
    a.orderRef = 7;
    // The copy differs only in contract and reference, so the order of the ids alone tells whether
    // the rows were reversed.
    ConditionRowInfo b = a;
    b.strCode = "ag2412";
    b.orderRef = 9;
    out = {a, b};
    return 2;
  };
  sources.models = [](std::vector<AutoTradeParam>& out) {
    // The unit is the cycle's length in seconds: 1, 60, 3600 and 86400 have a word, while 7 has
    // none and leaves the number and the blank, "5 ". Of the modes only 1 and 2 have a word of
    // their own; 0 and 3 both read 无效.
    const struct {
      int unit;
      int mode;
      const char* cycle;
      const char* modeWord;
    } rows[] = {{1, 1, "5 秒", "全自动"},  {60, 2, "5 分钟", "半自动"}, {3600, 0, "5 小时", "无效"},
                {86400, 1, "5 日", "全自动"}, {7, 3, "5 ", "无效"}};
    for (const auto& r : rows) {
      AutoTradeParam m;
      // The strategy name is shown unchanged in column 1, so each row brings its own expected
      // cycle and mode to the loop that checks columns 5 and 6.
      m.strPolicyModel = std::string(r.cycle) + "|" + r.modeWord;  // the expected texts ride along
      m.nCycle = 5;
      m.emCycleType = r.unit;
      m.emTradeMode = r.mode;
      // Three decimals on purpose: column 9 must round to two, 3500.456 to 3500.46.
      m.dLogicLongPositionAvgPrice = 3500.456;
      out.push_back(m);
    }
  };

  const ReplayUpperTable orders = Replay_UpperTable("委托单", sources);
  ASSERT_EQ(orders.rows.size(), 3u);
  EXPECT_EQ(orders.rows[0], (std::vector<std::string>{"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期",
                                                       "状况", "委托号", "委托时间"}));
  // ag2412 came second from the source and stands first here. The sequence number follows the
  // place on screen, so the newest order is number 1.
  EXPECT_EQ(orders.rows[1], (std::vector<std::string>{"1", "ag2412", "螺纹", "买", "开仓", "3500", "2", "当日",
                                                       "未成交", "A2", "09:30:00"}));
  EXPECT_EQ(orders.rows[2][0], "2");
  EXPECT_EQ(orders.rows[2][1], "rb2410");
  // The row data is keyed by system id, not by row, so it can be found whatever the display order.
  // It has no sequence number: the contract is at index 0, where the table has it in column 1, and
  // the order reference is added at index 10.
  ASSERT_EQ(orders.orderRows.count("A1"), 1u);
  EXPECT_EQ(orders.orderRows.at("A1").size(), 11u);
  EXPECT_EQ(orders.orderRows.at("A1")[0], "rb2410");
  EXPECT_EQ(orders.orderRows.at("A1")[10], "11");

  const ReplayUpperTable conditions = Replay_UpperTable("条件单", sources);
  ASSERT_EQ(conditions.rows.size(), 3u);
  EXPECT_EQ(conditions.rows[0].size(), 8u);
  EXPECT_EQ(conditions.rows[0][7], "条件");
  EXPECT_EQ(conditions.rows[1][1], "ag2412");
  EXPECT_EQ(conditions.rows[1][7], "价格>=3600");
  // The ids run parallel to the rows without the header: id 0 belongs to table row 1. Since the
  // rows are reversed, 9 (ag2412) comes before 7 (rb2410); an id list left in source order would
  // point at the wrong condition.
  EXPECT_EQ(conditions.conditionIds, (std::vector<int>{9, 7}));

  const ReplayUpperTable models = Replay_UpperTable("策略运行", sources);
  ASSERT_EQ(models.rows.size(), 6u);
  EXPECT_EQ(models.rows[0].size(), 18u);
  EXPECT_EQ(models.rows[0][6], "状况");
  // Starts at 1 to pass over the header. Unlike orders and conditions, strategies keep the
  // source's order: the second one pushed, with the 60 second unit, is row 2 in the title check
  // below.
  for (std::size_t r = 1; r < models.rows.size(); ++r) {
    const std::string& both = models.rows[r][1];
    EXPECT_EQ(models.rows[r][0], std::to_string(r));
    EXPECT_EQ(models.rows[r][5] + "|" + models.rows[r][6], both) << r;
    EXPECT_EQ(models.rows[r][9], "3500.46");
    // The start time was never set on these strategies, and the last column then shows 无 instead
    // of an empty cell.
    EXPECT_EQ(models.rows[r][17], "无");
  }
  // The run window's title: 策略名, 合约, 周期 and 启动时间, two blanks apart.
  EXPECT_EQ(Replay_RunWindowTitle(models.rows, 2),
            models.rows[2][1] + "  " + models.rows[2][2] + "  5 分钟  无");
  // Row 0 is the header and row 6 lies past the five strategies, so neither has a title. Valid
  // rows here are 1 to 5.
  EXPECT_EQ(Replay_RunWindowTitle(models.rows, 0), "");
  EXPECT_EQ(Replay_RunWindowTitle(models.rows, 6), "");
  // No strategy: the 18-column header alone; an unknown tab: nothing.
  const ReplayTable header = Replay_UpperTable("策略运行", NoteListSources{}).rows;
  EXPECT_EQ(header, (ReplayTable{{"序号", "策略名", "合约", "名称", "开仓手数", "周期", "状况", "最大持仓", "理论多头",
                                  "理多均价", "理论空头", "理空均价", "实际多头", "实多均价", "实际空头", "实空均价",
                                  "实际总持仓", "启动时间"}}));
  EXPECT_TRUE(Replay_UpperTable("持仓", sources).rows.empty());
}

TEST(ReplayLists, LowerTablesAndTheirCellLooks) {
  NoteListSources sources;
  // Unlike the order source, this one returns its count with the header and the totals line
  // included: 1 + 2 + 1 = 4. Its header has only two columns, yet the table must show 14, so the
  // header cannot be copied from here.
  sources.positions = [](PositionTable& out) {
    out = {{"序号", "合约"},
           {"1", "rb2410", "螺纹", "多", "2", "0", "2", "2", "3500.00", "0.000000001", "0.00", "3500.00", "0.5", "7000"},
           {"2", "ag2412", "白银", "空", "1", "0", "1", "1", "7000.00", "-0.5", "0.00", "7000.00", "-0.5", "9000"},
           {"3", "统计", "", "", "3"}};
    return 4;
  };
  sources.trades = [](NoteRowTable& out) {
    out = {{"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"},
           {"1", "rb2410", "螺纹", "卖", "3510", "1", "1.5", "09:31:00", ""}};
    return 2;
  };
  ReplayTable table;
  ASSERT_TRUE(Replay_LowerTable("持仓", sources, table));
  ASSERT_EQ(table.size(), 3u);  // the totals line is no position
  EXPECT_EQ(table[0].size(), 14u);
  EXPECT_EQ(table[0][7], "可用手数");
  // The sequence number is blanked in the table; Replay_LowerCell writes it from the row index,
  // which is why the look of cell (1, 0) below expects "1".
  EXPECT_EQ(table[1][0], "");
  EXPECT_EQ(table[1][1], "rb2410");
  EXPECT_EQ(table[2][13], "9000");

  // Row 0 and column 0 take the header background. In the positions table the profit columns 9 and
  // 12 are coloured by sign, and 0.000000001 counts as zero. The same cell with the positions flag
  // off stays black. Row 3 and column 14 are just past the 3 by 14 table and give an empty white
  // cell.
  const struct {
    int row, column;
    bool positions;
    const char* text;
    std::uint32_t colour, background;
  } looks[] = {
      {0, 3, true, "多空", 0, kReplayHeaderColour},   {1, 0, true, "1", 0, kReplayHeaderColour},
      {2, 0, true, "2", 0, kReplayHeaderColour},      {1, 9, true, "0.000000001", 0, 0xFFFFFF},
      {1, 12, true, "0.5", kReplayBlue, 0xFFFFFF},    {2, 9, true, "-0.5", kReplayRed, 0xFFFFFF},
      {2, 12, false, "-0.5", 0, 0xFFFFFF},            {2, 10, true, "0.00", 0, 0xFFFFFF},
      {3, 1, true, "", 0, 0xFFFFFF},                  {1, 14, true, "", 0, 0xFFFFFF},
  };
  for (const auto& l : looks) {
    const ReplayCellLook look = Replay_LowerCell(table, l.row, l.column, l.positions);
    EXPECT_EQ(look.text, l.text) << l.row << "," << l.column;
    EXPECT_EQ(look.textColour, l.colour) << l.row << "," << l.column;
    EXPECT_EQ(look.background, l.background) << l.row << "," << l.column;
  }

  ASSERT_TRUE(Replay_LowerTable("成交记录", sources, table));
  // The table still held the positions before this call, so two rows also show that its contents
  // are replaced and not added to.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(Replay_LowerCell(table, 1, 3, false).textColour, kReplayBlue);  // 卖
  ReplayTable kept = table;
  // An upper tab's name is refused and the caller's table is left as it was, so a false result
  // must not be taken for an empty list.
  EXPECT_FALSE(Replay_LowerTable("委托单", sources, kept));
  EXPECT_EQ(kept, table);

  const ReplayTable upper = {{"序号", "买卖"}, {"1", "买"}, {"2", "卖"}};
  // The direction word sets the colour, 买 red and 卖 blue. This is a separate rule from the profit
  // colours, where blue stands for a gain.
  EXPECT_EQ(Replay_UpperCell(upper, 1, 1).textColour, kReplayRed);
  EXPECT_EQ(Replay_UpperCell(upper, 2, 1).textColour, kReplayBlue);
  EXPECT_EQ(Replay_UpperCell(upper, 2, 0).background, kReplayHeaderColour);
  EXPECT_EQ(Replay_UpperCell(upper, 1, 1).background, 0xFFFFFFu);
  // Widths: the widest text as measured (here 7 a byte) + 30.
  auto bytes = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
  // 序号 and 买卖 take 6 bytes each in UTF-8, so both columns come to 6 * 7 + 30 = 72. The measuring
  // is left to the callback, which must use the font the list is drawn with.
  EXPECT_EQ(Replay_ColumnWidths(upper, bytes), (std::vector<int>{6 * 7 + 30, 6 * 7 + 30}));
  // Code page 65001 is UTF-8, so this measure counts characters: 序号 and 10 both give 2 * 12 = 24,
  // and 合约名称 gives 4 * 12 = 48 against 24 for rb.
  auto chars = [](const std::string& text) { return static_cast<int>(Str_MultiByteToWide(text, 65001).size()) * 12; };
  EXPECT_EQ(Replay_ColumnWidths({{"序号", "合约名称"}, {"10", "rb"}}, chars), (std::vector<int>{24 + 30, 48 + 30}));
}

TEST(ReplayLists, TheUpperListIsRebuiltForANewRowAndUpdatedInPlaceForAText) {
  const ReplayTable one = {{"序号", "合约", "状况"}, {"1", "rb2410", "未成交"}};
  const ReplayTable two = {{"序号", "合约", "状况"}, {"1", "ag2412", "未成交"}, {"2", "rb2410", "未成交"}};
  // Only the status in column 2 changes. With three columns shown that is one cell to rewrite;
  // with two shown it lies outside the list and the plan stays empty.
  ReplayTable traded = one;
  traded[1][2] = "全部成交";
  // The first build, a new order (3 rows against 2 shown), a forced one.
  EXPECT_TRUE(Replay_PlanUpperUpdate({}, 0, 0, one, false).rebuild);
  // The new order goes in at the top and moves rb2410 down to row 2. The differing row count is
  // enough to ask for a rebuild, since rewriting cells cannot add a row.
  EXPECT_TRUE(Replay_PlanUpperUpdate(one, 2, 3, two, false).rebuild);
  EXPECT_TRUE(Replay_PlanUpperUpdate(one, 2, 3, one, true).rebuild);
  // A status text alone: that one cell in place.
  const ReplayUpperUpdate plan = Replay_PlanUpperUpdate(one, 2, 3, traded, false);
  EXPECT_FALSE(plan.rebuild);
  // The pair is row then column, counted with the header as row 0, the same indexes as in the
  // table.
  EXPECT_EQ(plan.changed, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_TRUE(Replay_PlanUpperUpdate(one, 2, 3, one, false).changed.empty());
  // Columns the list does not show are left alone.
  EXPECT_TRUE(Replay_PlanUpperUpdate(one, 2, 2, traded, false).changed.empty());
}

TEST(ReplayLists, ALowerCellThatCannotBeReadIsLoggedAndEmpty) {
  suitetest::TempInstallDir install;
  File_SetLogFilePath("system/error/formula.txt");
  // The row has 2 cells under a header of 4. Column 3 is within the header's width but missing
  // from the row, and that is the case which is logged.
  const ReplayTable table = {{"序号", "合约", "名称", "多空"}, {"", "rb2410"}};
  const ReplayCellLook look = Replay_LowerCell(table, 1, 3, true);
  EXPECT_EQ(look.text, "");
  EXPECT_EQ(look.background, 0xFFFFFFu);
  EXPECT_EQ(look.textColour, 0u);
  // A short row loses only its missing cells; the ones it has are still shown.
  EXPECT_EQ(Replay_LowerCell(table, 1, 1, true).text, "rb2410");
  const std::string log = install.read("system/error/formula.txt");
  EXPECT_NE(log.find("<CTickreelDlg::CbRightNL>:nRow=1, nCol=3, vData.size=2, vData.at(0).size()=4"), std::string::npos)
      << log;
  // Outside the header's width or the table: empty, nothing logged.
  EXPECT_EQ(Replay_LowerCell(table, 1, 4, true).text, "");
  // Past the last row even column 0 is empty, so a row number is written only for rows the table
  // has.
  EXPECT_EQ(Replay_LowerCell(table, 2, 0, true).text, "");
  const std::string after = install.read("system/error/formula.txt");
  EXPECT_EQ(after, log);
  File_SetLogFilePath("");
}

TEST(ReplayLists, TheCurveStartsAtTheReplayAndItsTipNamesValueAndTime) {
  // Each point is money, then time. The replay's start, 50, replaces the first point's time of 100
  // and leaves the later time of 200 alone.
  const std::vector<MoneyPoint> points = {{0, 100}, {250.5, 200}};
  const std::vector<MoneyPoint> drawn = Replay_CurvePoints(points, 50);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].time, 50);
  EXPECT_EQ(drawn[1].time, 200);
  // A start of 0 means none is known, and the first point keeps its own time.
  EXPECT_EQ(Replay_CurvePoints(points, 0)[0].time, 100);
  EXPECT_TRUE(Replay_CurvePoints({}, 50).empty());
  EXPECT_TRUE(Replay_SameCurve(drawn, Replay_CurvePoints(points, 50)));
  // Same money and same count, but the first time is 50 against 100. The next two checks vary the
  // count and then one money value, so any of the three makes the curves differ.
  EXPECT_FALSE(Replay_SameCurve(drawn, points));
  EXPECT_FALSE(Replay_SameCurve(drawn, {drawn[0]}));
  std::vector<MoneyPoint> moved = drawn;
  moved[1].money = 251;
  EXPECT_FALSE(Replay_SameCurve(drawn, moved));

  // The CSV: the header, then time and profit of each point, the first at
  // the replay's start; the file is GBK.
  EXPECT_EQ(Replay_CurveCsv(drawn), "时间,盈亏\n50.000000,0.000000\n200.000000,250.500000\n");
  EXPECT_EQ(Replay_CurveCsv({}), "时间,盈亏\n");
  suitetest::TempDir dir;
  std::string error;
  const std::string file = dir.path() + "/盈亏数据.csv";
  ASSERT_TRUE(Replay_ExportCurve(file, drawn, error)) << error;
  EXPECT_TRUE(error.empty());
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), Str_Utf8ToGbk("时间,盈亏\n") + "50.000000,0.000000\n200.000000,250.500000\n");
  // Nine bytes are four characters of two bytes each in GBK and one comma; in UTF-8 the same text
  // would take 13.
  EXPECT_EQ(Str_GbkToUtf8(bytes.str().substr(0, 9)), "时间,盈亏");
  // Exporting no points to the same path must cut the earlier file down to the header line; the
  // size check would see any old rows left behind.
  ASSERT_TRUE(Replay_ExportCurve(file, {}, error));
  EXPECT_EQ(std::filesystem::file_size(file), Str_Utf8ToGbk("时间,盈亏\n").size());

  // The extra 0.7 second shows that the tip cuts the time down, to 05 and not 06, while the value
  // is rounded, 1234.6 to 1235.
  const double at = static_cast<double>(Time_StringToTime("2025-03-03 09:30:05", 0)) + 0.7;
  EXPECT_EQ(Curve_TipText(1234.6, at), "数值 : 1235\n时间 : 2025-03-03 09:30:05");
  EXPECT_EQ(Curve_TipText(-20, at), "数值 : -20\n时间 : 2025-03-03 09:30:05");
}

TEST(ReplayLists, AnExportThatCannotWriteItsFileSaysWhyAndLeavesNothing) {
  suitetest::TempDir dir;
  const std::vector<MoneyPoint> points = {{10, 100}, {20, 200}};
  std::string error;
  // Below a plain file, and in a folder that is not there.
  const std::string plain = dir.path() + "/plain";
  // The temporary stream is closed at the end of this statement, so the file exists before the
  // loop uses its name as a folder. Neither path in the loop depends on permissions, so both must
  // fail for root too.
  std::ofstream(plain) << "x";
  for (const std::string& path : {plain + "/盈亏数据.csv", dir.path() + "/no/such/盈亏数据.csv"}) {
    EXPECT_FALSE(Replay_ExportCurve(path, points, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // A folder without write permission (not for root, who may write anywhere).
  const std::string locked = dir.path() + "/locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0500);
  if (::access(locked.c_str(), W_OK) != 0) {
    EXPECT_FALSE(Replay_ExportCurve(locked + "/盈亏数据.csv", points, error));
    EXPECT_NE(error.find(locked + "/盈亏数据.csv"), std::string::npos) << error;
    // Mode 0500 still allows the folder to be listed, so this check can see whether a failed
    // export left a partial file.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
