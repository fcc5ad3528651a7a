// The texts of the trade windows: money and label forms, the account strip
// and the working-order rows.
#include <string>
#include <vector>

#include "foundation/timeutil.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "trading/condition.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"

TEST(TradeWindowText, MoneyByMarketTypeAndRange) {
  struct Case {
    int marketType;
    double amount;
    const char* text;
  };
  // The market type picks only the suffix; types 1 and 2 have none. Amounts are rounded to two
  // decimals, so 12345.678 becomes 12345.68. An amount too large in either direction gives an
  // empty text: 1e12 is still shown, 2e12 and -2e12 are not.
  const Case cases[] = {
      {4, 12345.678, "12345.68USD"}, {1, 12345.678, "12345.68"}, {0, 12345.678, "12345.68RMB"},
      {3, -0.5, "-0.50HKD"},         {2, 7, "7.00"},            {4, 2e12, ""},
      {4, -2e12, ""},                {0, 1e12, "1000000000000.00RMB"},
  };
  for (const Case& c : cases) {
    File_SetSystemType(c.marketType);
    EXPECT_EQ(Trade_FormatMoney(c.amount), c.text) << c.marketType << " " << c.amount;
  }
  // The type outlives the test, so it goes back to 0, the value OrderTest sets too.
  File_SetSystemType(0);
  EXPECT_EQ(Trade_FormatPercent(2.857142), "2.86%");
  EXPECT_EQ(Trade_FormatPercent(3e12), "");
}

TEST(TradeWindowText, DirectionAndOffsetLabels) {
  struct Case {
    int direction;
    bool closeToday;
    const char* direct;
    const char* offset;
  };
  // Directions 1 and 3 open, 2 and 4 close. The close-today flag changes only the closing labels:
  // direction 2 reads 平空 with it and 平昨空 without. Direction 5 is labelled as a warning in both
  // texts.
  const Case cases[] = {
      {1, false, "卖", "开空"}, {2, true, "买", "平空"},   {2, false, "买", "平昨空"}, {3, false, "买", "开多"},
      {4, true, "卖", "平多"},  {4, false, "卖", "平昨多"}, {5, false, "警告", "警告"}, {9, false, "x", "y"},
  };
  for (const Case& c : cases) {
    // Start values that are no label, so the row with direction 9 shows that an unknown direction
    // leaves both texts as the caller had them.
    std::string direct = "x", offset = "y";
    Trade_DirectionOffsetText(c.direction, c.closeToday, direct, offset);
    EXPECT_EQ(direct, c.direct) << c.direction;
    EXPECT_EQ(offset, c.offset) << c.direction << " " << c.closeToday;
  }
}

// The window functions take no manager argument and read the process-wide one, so these tests need
// OrderTest's Manager() and not the fixture's own trade member.
class TradeWindowTest : public OrderTest {};

TEST_F(TradeWindowTest, AccountStripSums) {
  // Type 1 has no currency suffix, so the sums below compare as bare numbers.
  File_SetSystemType(1);
  TradeAccountInfo a;
  a.PreBalance = 100000;
  a.Deposit = 5000;
  a.Withdraw = 2000;
  a.CloseProfit = 1500;
  a.PositionProfit = -300;
  a.Commission = 45.5;
  a.Available = 60000;
  a.CurrMargin = 42000;
  Manager().SetAccount(a);
  TradeLoginInfo login;
  login.strUserId = "8001";
  login.strBrokerName = "某某期货";
  Manager().SetCtpLoginInfo(login);

  // With the flag off the account name is the soft name followed by 模拟; with it on, further down,
  // it is the broker name of the login.
  Trade_SetBranding({"易量化", false});
  AccountShowInfo info;
  Trade_GetAccountShowInfo(info);
  EXPECT_EQ(info.strStaticEquity, "103000.00");   // 100000 + 5000 - 2000
  EXPECT_EQ(info.strTotalProfit, "1200.00");      // 1500 - 300
  EXPECT_EQ(info.strDynamicEquity, "104154.50");  // 103000 + 1200 - 45.5
  EXPECT_EQ(info.strAvailable, "60000.00");
  EXPECT_EQ(info.strMargin, "42000.00");
  EXPECT_EQ(info.strPreBalance, "100000.00");
  EXPECT_EQ(info.strCommission, "45.50");
  EXPECT_EQ(info.strPositionProfit, "-300.00");
  EXPECT_EQ(info.strPositionProfitTip, "-300.00");
  EXPECT_EQ(info.strCloseProfit, "1500.00");
  EXPECT_EQ(info.strAccountName, "易量化模拟");
  EXPECT_EQ(info.strUserId, "8001");

  Trade_SetBranding({"易量化", true});
  Trade_GetAccountShowInfo(info);
  EXPECT_EQ(info.strAccountName, "某某期货");
  // The branding is process-wide, so the default goes back for later tests.
  Trade_SetBranding(TradeBranding());
  File_SetSystemType(0);
}

TEST_F(TradeWindowTest, WorkingOrderRows) {
  EntrustData e;
  e.strCode = "rb2505";
  e.direction = 4;
  e.isCloseToday = 0;
  e.price = 3498;
  e.orderVolume = 3;
  // The leading blanks belong to the number: the row must return it untrimmed.
  e.strReportNo = "  123";
  e.strOpenTime = "2025-03-03 09:01:02";
  e.strStatusMsg = "未成交";
  e.orderRef = 17;
  EntrustData far = e;
  far.strReportNo = "  124";
  // Beyond the range the price text can show, so this row's price cell is expected to be empty
  // while the rest of the row is still filled.
  far.price = 5e12;
  far.direction = 3;
  Manager().GetEntrustClass().LoadEntrusts({e, far});
  std::vector<EntrustRowInfo> rows;
  ASSERT_EQ(Trade_GetEntrustRows(rows), 2);
  EXPECT_EQ(rows[0].strCode, "rb2505");
  EXPECT_EQ(rows[0].strCodeName, "螺纹钢2505");
  EXPECT_EQ(rows[0].strDirect, "卖");
  EXPECT_EQ(rows[0].strOpenClose, "平昨多");
  EXPECT_EQ(rows[0].strPrice, "3498.00");
  EXPECT_EQ(rows[0].strVolume, "3");
  EXPECT_EQ(rows[0].strValidity, "即日");
  EXPECT_EQ(rows[0].strStatus, "未成交");
  EXPECT_EQ(rows[0].strOrderSysID, "  123");
  EXPECT_EQ(rows[0].strDate, "2025-03-03 09:01:02");
  EXPECT_EQ(rows[0].orderRef, 17);
  // Only the direction differs from the first order: 3 opens a long position, and the close-today
  // value copied along has no part in the label.
  EXPECT_EQ(rows[1].strOpenClose, "开多");
  EXPECT_EQ(rows[1].strPrice, "");
}

// The name of a working order comes from the contract information, not from
// the simulation contract table: rb2601 is only in the quote side's list
// (through rb's main contract), and the simulation table's name of rb2505
// differs from the contract information's.
TEST_F(TradeWindowTest, WorkingOrderNamesFromTheContractInformation) {
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,模拟螺纹,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n");
  // Drops the table that SetUp loaded, so that lookups see only the single row written above.
  g_pInstrumentClass->Clear();
  g_pInstrumentClass->ReadInstrumentConfigSim();
  InstrumentConfigInfo sim;
  // These three checks guard the premise. If both sources agreed on the name, or the simulation
  // table knew rb2601, the row checks below would prove nothing.
  ASSERT_TRUE(g_pInstrumentClass->GetInstrumentInfo("rb2505", sim));
  ASSERT_EQ(sim.strCodeName, "模拟螺纹");
  ASSERT_FALSE(g_pInstrumentClass->GetInstrumentInfo("rb2601", sim));
  EntrustData known;
  known.strCode = "rb2505";
  known.strReportNo = "1";
  EntrustData quoteSideOnly = known;
  quoteSideOnly.strCode = "rb2601";
  quoteSideOnly.strReportNo = "2";
  Manager().GetEntrustClass().LoadEntrusts({known, quoteSideOnly});
  std::vector<EntrustRowInfo> rows;
  ASSERT_EQ(Trade_GetEntrustRows(rows), 2);
  EXPECT_EQ(rows[0].strCodeName, "螺纹钢2505");
  // The quote list's valid contracts for rb hold only rb2505, so this name is put together from
  // the product's name 螺纹钢 and the digits 2601.
  EXPECT_EQ(rows[1].strCodeName, "螺纹钢2601");
}

TEST_F(TradeWindowTest, PositionQueryAndValuePerPoint) {
  Trade_QueryPositions();
  bool queued = false;
  // The request waits in the query queue as command type 7. Other queries may wait there too, so
  // the whole queue is searched.
  for (const TradeCommand& c : Manager().GetQryCommands()) queued = queued || c.commandType == 7;
  EXPECT_TRUE(queued);
  // rb: 10 money per point and lot (the contract list's "unitworth").
  EXPECT_DOUBLE_EQ(Trade_CalValueByUnit("rb2505", 2.5), 25);
}

TEST_F(TradeWindowTest, ConditionRowsInColumnOrder) {
  TradeVar tv;
  tv.strCode = "rb2505";
  tv.strCodeChName = "螺纹钢2505";
  tv.tradeDirection = 4;  // close the long line
  tv.vol = 2;
  tv.price = 3510;  // the last price at filing
  tv.conditionType = Oneway_Limit_Kaiping;
  // The level of the order and the one its price cell shows, 3520.00. The 3510 in price appears
  // only behind the memo, as 挂单时价=3510.00.
  tv.dVar1 = 3520;
  tv.strMemo = "止盈";
  // Built from local time, so the expected text is the same in whatever time zone the test runs.
  tv.createTime = static_cast<double>(Time_MakeLocal(2025, 3, 3, 9, 1, 2));
  Trade_GetConditions().AddCondition(tv);
  std::vector<ConditionRowInfo> rows;
  ASSERT_EQ(Trade_GetConditionRows(rows), 1);
  // A reference into rows: it must not be used after rows is filled again below, which may replace
  // the element.
  const ConditionRowInfo& r = rows[0];
  const std::vector<std::string> texts{r.strCode,     r.strCodeName,  r.strDirect,  r.strOpenClose,
                                       r.strPrice,    r.strVolume,    r.strReserved1, r.strMemo,
                                       r.strValidity, r.strCreateTime, r.strReserved2};
  const std::vector<std::string> expected{"rb2505", "螺纹钢2505", "卖", "平昨多", "3520.00", "2", "",
                                          "止盈 挂单时价=3510.00",   "有效",       "2025-03-03 09:01:02", ""};
  EXPECT_EQ(texts, expected);
  // The reference ties a row to its stored order; the pause below finds the order by it.
  EXPECT_EQ(r.orderRef, tv.orderRef);

  ASSERT_TRUE(Trade_GetConditions().SetConditionEnable(tv.orderRef, 0));  // paused
  // A paused order keeps its row, and its validity text changes from 有效 to 无效.
  ASSERT_EQ(Trade_GetConditionRows(rows), 1);
  EXPECT_EQ(rows[0].strValidity, "无效");
  Trade_GetConditions().DelAllCondition(false);
  EXPECT_EQ(Trade_GetConditionRows(rows), 0);
}

// 状态 of the working-order list: the order's state in words from its status
// codes; the message field of the gateway (the broker id of an order state,
// the exchange of a query answer) is in no cell.
TEST_F(TradeWindowTest, WorkingOrderStatusIsTheOrdersState) {
  struct Case {
    char status, submit;
    const char* message;
    const char* words;
  };
  // The codes are characters, except that the last row holds zero bytes and not the digit '0': an
  // order without codes also reads 未成交. The messages are texts that no cell should contain, so the
  // search below finds any that slip through.
  const Case cases[] = {{'3', '3', "9999", "未成交"}, {'1', '3', "SHFE", "部分成交"}, {'a', '0', "9999", "已提交"},
                        {0, 0, "SHFE", "未成交"}};
  std::vector<EntrustData> orders;
  for (const Case& c : cases) {
    EntrustData e;
    e.strCode = "rb2505";
    e.direction = 3;
    e.orderVolume = 2;
    // Nothing is filled by volume in any of the cases, so 部分成交 in the second one can come only
    // from its status code.
    e.surplusVolume = 2;
    // The size is read before the push, so the numbers run from 100 to 103 and each order has its
    // own.
    e.strReportNo = "  " + std::to_string(100 + orders.size());
    e.strStatusMsg = c.message;
    e.orderStatus = c.status;
    e.orderSubmitStatus = c.submit;
    orders.push_back(e);
  }
  Manager().GetEntrustClass().LoadEntrusts(orders);
  std::vector<EntrustRowInfo> rows;
  // Must stop the test on another count, because the loop uses the row index to look into cases,
  // which has four entries.
  ASSERT_EQ(Trade_GetEntrustRows(rows), 4);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].strStatus, cases[i].words) << i;
    // A search within each text, not a comparison, so a message joined to other words would be
    // found too.
    for (const std::string& cell : {rows[i].strCode, rows[i].strCodeName, rows[i].strDirect, rows[i].strOpenClose,
                                    rows[i].strPrice, rows[i].strVolume, rows[i].strValidity, rows[i].strStatus,
                                    rows[i].strOrderSysID, rows[i].strDate}) {
      EXPECT_EQ(cell.find("9999"), std::string::npos) << i;
      EXPECT_EQ(cell.find("SHFE"), std::string::npos) << i;
    }
  }
}

// 价格 of a condition or line order is the order's own price: its limit,
// its line's level, its two levels, its opening price, or 市价 for a timed
// order; the last price when it was filed follows the condition text.
TEST_F(TradeWindowTest, ConditionRowsShowTheOrdersOwnPrice) {
  struct Case {
    const char* what;
    int kind;
    int drawType;
    // Their meaning depends on the kind: price levels for most, but for the timed order dVar1 is
    // the sending time and must not be printed as a price.
    double dVar1, dVar2, dVar3;
    const char* memo;
    const char* price;
    const char* condition;
  };
  // Equal to none of the levels below, so a price cell that showed the filing price would fail its
  // case.
  const double filedAt = 3456;
  // Two levels are joined in the order of dVar1 and dVar2, not sorted: the breakout shows
  // 3510.00/3490.00, the reverse breakout 3490.00/3510.00. A level of 0 is left out with its
  // slash, so the stop alone reads 3480.00. The ladder's third value, 3400, is not shown. An empty
  // memo leaves the filing price without a leading blank.
  const Case cases[] = {
      {"limit", Oneway_Limit_Kaiping, HANG_NOTYPE, 3300, 0, 0, "单向限价开平 限价=3300 追价=0跳 开多", "3300.00",
       "单向限价开平 限价=3300 追价=0跳 开多 挂单时价=3456.00"},
      {"line order", Oneway_Limit_Kaiping, 1, 3501.4, 0, 0, "画线下单 限价=3501.40 追价=2跳 开多", "3501.40",
       "画线下单 限价=3501.40 追价=2跳 开多 挂单时价=3456.00"},
      {"reversal line", Oneway_Limit_FanShou, 10, 3520, 0, 0, "画线反手 限价=3520.00 追价=0跳 反空", "3520.00",
       "画线反手 限价=3520.00 追价=0跳 反空 挂单时价=3456.00"},
      {"breakout", Pao_Breakout_Open, HANG_NOTYPE, 3510, 3490, 0, "突破顺势开仓", "3510.00/3490.00",
       "突破顺势开仓 挂单时价=3456.00"},
      {"reverse breakout", Break_Reverse_Position, HANG_NOTYPE, 3490, 3510, 0, "突破反向开仓", "3490.00/3510.00",
       "突破反向开仓 挂单时价=3456.00"},
      {"two exits", Twoway_Limit_Profit, HANG_NOTYPE, 3530, 3480, 0, "双向限制盈损", "3530.00/3480.00",
       "双向限制盈损 挂单时价=3456.00"},
      {"a stop only", Twoway_Limit_Profit, HANG_NOTYPE, 0, 3480, 0, "双向限制盈损", "3480.00",
       "双向限制盈损 挂单时价=3456.00"},
      {"ladder", Rundle_Auto_Profit, HANG_NOTYPE, 3600, 3420, 3400, "梯级自动盈损", "3600.00/3420.00",
       "梯级自动盈损 挂单时价=3456.00"},
      {"exits of an opening", Open_Byo_Profit_Second, HANG_NOTYPE, 3550, 3440, 0, "", "3550.00/3440.00",
       "挂单时价=3456.00"},
      {"timed", Destine_Time_Send, HANG_NOTYPE, 1741000000, 0, 0, "预定时间发送", "市价",
       "预定时间发送 挂单时价=3456.00"},
  };
  for (const Case& c : cases) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = 1;
    tv.price = filedAt;
    tv.conditionType = c.kind;
    tv.drawOrderType = c.drawType;
    tv.dVar1 = c.dVar1;
    tv.dVar2 = c.dVar2;
    tv.dVar3 = c.dVar3;
    tv.strMemo = c.memo;
    Trade_GetConditions().AddCondition(tv);
    std::vector<ConditionRowInfo> rows;
    ASSERT_EQ(Trade_GetConditionRows(rows), 1) << c.what;
    EXPECT_EQ(rows[0].strPrice, c.price) << c.what;
    EXPECT_EQ(rows[0].strMemo, c.condition) << c.what;
    // Each case needs the list to itself: the count of 1 and the use of rows[0] hold only when the
    // previous order is gone.
    Trade_GetConditions().DelAllCondition(false);
  }
}

TEST_F(TradeWindowTest, StrategyLogOpensInTheShellsViewer) {
  std::string opened;
  Pm_SetPolicyLogOpener([&opened](const std::string& file) { opened = file; });
  // A name without a strategy id opens nothing.
  EXPECT_EQ(Trade_OpenFormulaLog("没有这个策略"), "");
  EXPECT_EQ(opened, "");
  // A log file goes to the shell's viewer.
  Pm_OpenLogFile(install / "system/error/FormulaLog/42.log");
  EXPECT_EQ(opened, install / "system/error/FormulaLog/42.log");
  // The opener holds a reference to the local variable, so it has to be removed before the test
  // returns.
  Pm_SetPolicyLogOpener(nullptr);
}

TEST_F(TradeWindowTest, TheTransferableMoneyIsTheWithdrawQuotaWithTwoDecimals) {
  Manager().SetAccount(TradeAccountInfo{});
  EXPECT_EQ(Trade_GetTransferableMoneyText(), "0.00");  // no account answer yet
  TradeAccountInfo a;
  a.WithdrawQuota = 1234.5;
  a.Available = 99999;  // not the transferable amount
  Manager().SetAccount(a);
  EXPECT_EQ(Trade_GetTransferableMoneyText(), "1234.50");
  // The manager outlives the test, so the made-up amounts are replaced by an empty account.
  Manager().SetAccount(TradeAccountInfo{});
}

// A contract is of kind one when the last field of its simulation record is 1.
TEST_F(TradeWindowTest, KindOneIsTheLastFieldOfTheSimulationRecord) {
  install.write("config/InstrumentConfigSim.json",
                "rb2505,SHFE,螺纹,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,1\n"
                "ag2506,SHFE,白银,ag,15,1,20240516,20240516,20250615,20250616,20250620,0.09,0.09,0\n"
                "m2509,DCE,豆粕,m,10,1,20240516,20240516,20250915,20250916,20250920,0.08,0.08,2\n");
  // SetUp loaded rb2505 with 0 in its last field. Clearing and reading again makes the 1 written
  // above the value that is looked up.
  g_pInstrumentClass->Clear();
  g_pInstrumentClass->ReadInstrumentConfigSim();
  struct Case {
    const char* code;
    bool kindOne;
  };
  // The field must be exactly 1: m2509 has 2 and does not count. A contract without a record,
  // zz9999, answers false as well.
  for (const Case& c : {Case{"rb2505", true}, Case{"ag2506", false}, Case{"m2509", false}, Case{"zz9999", false}})
    EXPECT_EQ(Trade_IsCodeFlagSet(c.code), c.kindOne) << c.code;
}
