// Trading by hand in a replay, as a user does it: the quick order panel
// opened with 交  易 while the replay is held on a tick, a buy with the key Q,
// a sell line drawn on the chart (the chart's "LINE_ORDER" word), the line's
// condition order filled by the later ticks, the worker's line on and off the
// chart, the position list's 平100%; the figures compared with the ticks the
// test wrote. And the choice dialogs and the panel's boxes on their own.
// Screenshot build/screenshots/tickreel/quick_order_panel.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "line_words.h"
#include "replay_run_window.h"
#include "../src/compose.h"
#include "chart/order_marks.h"
#include "foundation/text.h"
#include "replay_panes.h"
#include "trade_order_dlg.h"
#include "chartdialogs/cycle_dlg.h"
#include "chartdialogs/draw_order_dlg.h"
#include "picker/select_contract_dlg.h"
#include "ui/contract_pick.h"
#include "panels/account_windows.h"
#include "trading/condition.h"
#include "trading/order_entry.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"
#include "ui/window_bus.h"

namespace {

// The ask of the test's tick k (1-based, counted over the week): 3500 + i + 1
// for the tick's place i in its day.
double AskOfTick(int k) { return 3500 + (k - 1) % kTicksADay + 1; }
double BidOfTick(int k) { return 3500 + (k - 1) % kTicksADay - 1; }

std::vector<PositionStatistics> HeldLines() {
  std::vector<PositionStatistics> lines;
  Trade_GetPositionStatistics(lines);
  std::vector<PositionStatistics> held;
  for (const PositionStatistics& l : lines)
    if (!l.strCode.empty()) held.push_back(l);
  return held;
}

std::size_t LinesOnChart(const std::string& code) {
  DRAWORDREALTIME& marks = DRAWORDREALTIME::Instance();
  const auto held = marks.Lock();
  const OrderMarkEntry* e = marks.Find(code, held);
  return e ? e->arryDraworderdata.size() : 0;
}

}  // namespace

TEST(ReplayTrading, QuickOrderBuyAndADrawnSellLineFillOnTheReplayedTicks) {
  RunWindow w;
  w.UseTradingCore();
  w.Open();
  ASSERT_EQ(w.TwoRbPanes().size(), 2u);
  w.SetDays(QDate(2025, 3, 3), QDate(2025, 3, 7));
  w.SetSpeed(99);
  // Held on day 2's fifth tick.
  const int held = kTicksADay + 5;
  w.gate.holdAt = held;
  w.Click(IDC_BTN_START);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.gate.passed.load() >= held; }, 10000));
  // 画线下单 before anything: the draw-order bar opens (a replay runs).
  w.Click(IDC_BTN_TRADE);
  CTradeOrderDlg* panel = w.dlg->TradePanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->isVisible(); }, 2000));
  EXPECT_EQ(panel->windowTitle().toStdString(), "Quarrix快捷下单键");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->Panel().Code() == "rb2505"; }, 2000));
  panel->RefreshTexts();
  const double ask = AskOfTick(held), bid = BidOfTick(held);
  EXPECT_EQ(static_cast<QPushButton*>(panel->Control(CTradeOrderDlg::kBuy))->text().toStdString(),
            Str_DoubleToString(0, ask) + " 买多1手(Q)");
  EXPECT_EQ(static_cast<QPushButton*>(panel->Control(CTradeOrderDlg::kSell))->text().toStdString(),
            Str_DoubleToString(0, bid) + " 卖空1手(W)");
  QTest::qWait(200);
  suitetest::SaveScreenshotIn("tickreel", "quick_order_panel", *panel);
  // Q with the focus in the lot box: a buy of 1 lot, filled at once at the ask (speed above 90).
  auto* lots = static_cast<QLineEdit*>(panel->Control(CTradeOrderDlg::kLots));
  QTest::keyClick(lots, Qt::Key_Q);
  EXPECT_TRUE(w.answers->messageBoxes.empty()) << w.answers->messageBoxes[0].text;
  ASSERT_TRUE(suitetest::WaitForGui([] { return HeldLines().size() == 1; }, 3000));
  std::vector<PositionStatistics> lines = HeldLines();
  EXPECT_EQ(lines[0].strDirection, "多");
  EXPECT_EQ(lines[0].strVol, "1");
  EXPECT_DOUBLE_EQ(std::stod(lines[0].strPositionAvgPrice), ask);
  // A sell line at 3520 drawn on the chart: a condition order and its line.
  Replay_SendLineWord("LINE_ORDER", kLineSell, 3520.3);
  std::vector<ConditionRowInfo> conditions;
  Trade_GetConditionRows(conditions);
  ASSERT_EQ(conditions.size(), 1u);
  EXPECT_EQ(conditions[0].strCode, "rb2505");
  ASSERT_TRUE(suitetest::WaitForGui([] { return LinesOnChart("rb2505") == 1; }, 3000));
  {
    DRAWORDREALTIME& marks = DRAWORDREALTIME::Instance();
    const auto hold = marks.Lock();
    const DrawOrderLine& drawn = marks.Find("rb2505", hold)->arryDraworderdata[0];
    EXPECT_DOUBLE_EQ(drawn.price, 3520);  // rounded to the minimum change 1
    EXPECT_EQ(drawn.id, conditions[0].orderRef);
  }
  // The rest of the week: day 2 climbs past 3520, the line's order fills and its line goes.
  w.gate.Release();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.engine.IsRunning(); }, 15000));
  // The condition thread looks at its quotes every 100 ms.
  suitetest::WaitForGui([&] { return Trade_GetConditionRows(conditions) == 0 && conditions.empty(); }, 3000);
  EXPECT_TRUE(conditions.empty()) << conditions[0].strValidity << " " << conditions[0].strMemo << " " << conditions[0].strPrice;
  ASSERT_TRUE(suitetest::WaitForGui([] { return LinesOnChart("rb2505") == 0; }, 3000));
  lines = HeldLines();
  int longVol = 0, shortVol = 0;
  for (const PositionStatistics& l : lines) (l.strDirection == "多" ? longVol : shortVol) += std::stoi(l.strVol);
  EXPECT_EQ(longVol, 1);
  EXPECT_EQ(shortVol, 1);
  // The lists agree with the trading core.
  w.dlg->OnTimer(1502);
  auto* lower = dynamic_cast<CReplayLowerList*>(w.dlg->Pane(kPaneLowerList));
  ASSERT_NE(lower, nullptr);
  int listed = 0;
  for (std::size_t r = 1; r < lower->Data().size(); ++r)
    if (!lower->Data()[r][1].empty()) ++listed;
  EXPECT_EQ(listed, 2);

  // 平100% on the long row: sold at the replay's last bid (the week's last tick).
  int longRow = -1;
  for (std::size_t r = 1; r < lower->Data().size(); ++r)
    if (lower->Data()[r][3] == "开多") longRow = static_cast<int>(r);  // the core writes the side so
  ASSERT_GT(longRow, 0);
  lower->List()->selectRow(longRow - 1);
  w.answers->messageBoxes.clear();
  QTest::mouseClick(lower->CloseButtons()[2], Qt::LeftButton);
  EXPECT_TRUE(w.answers->messageBoxes.empty()) << w.answers->messageBoxes[0].text;
  ASSERT_TRUE(suitetest::WaitForGui(
      [] {
        for (const PositionStatistics& l : HeldLines())
          if (l.strDirection == "多" && l.strVol != "0") return false;
        return true;
      },
      3000));
  // The fills: the buy at the held tick's ask first, the close last at the week's last bid.
  const std::vector<TradeFillRecord> fills = Trade_GetTradeRecord().GetFills();
  ASSERT_GE(fills.size(), 3u);
  EXPECT_DOUBLE_EQ(fills.front().dTradePrice, BidOfTick(5 * kTicksADay));  // newest first
  EXPECT_EQ(fills.front().nTradedVol, 1);
  EXPECT_DOUBLE_EQ(fills.back().dTradePrice, ask);

  // A buy line far below, then 撤单(E) in the panel: every condition order goes, and its line.
  Replay_SendLineWord("LINE_ORDER", kLineBuy, 3400);
  Trade_GetConditionRows(conditions);
  ASSERT_EQ(conditions.size(), 1u);
  ASSERT_TRUE(suitetest::WaitForGui([] { return LinesOnChart("rb2505") == 1; }, 3000));
  QTest::keyClick(lots, Qt::Key_E);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return Trade_GetConditionRows(conditions) == 0 && conditions.empty(); }, 3000));
  ASSERT_TRUE(suitetest::WaitForGui([] { return LinesOnChart("rb2505") == 0; }, 3000));
}

TEST(ReplayTrading, PanelBoxesAndChoiceDialogs) {
  RunWindow w;
  w.Open();
  // 交  易 while idle asks to start; No leaves it closed.
  w.answers->messageBoxAnswer = IDNO;
  w.Click(IDC_BTN_TRADE);
  EXPECT_EQ(w.dlg->TradePanel(), nullptr);
  // A line word outside a replay.
  w.answers->messageBoxes.clear();
  w.answers->messageBoxAnswer = IDOK;
  DrawOrderLine line;
  line.kind = kLineBuy;
  line.volume = 1;
  WindowBus::Instance().Send(w.dlg.get(), WindowMessage(WND_DRAW_ORDER, 0, "DRAWORDER", line));
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "请先运行回放！");
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "温馨提示");
  // The same from the draw-order bar that 画线下单 opens: its 买 button.
  w.Click(IDC_BTN_DRAW_ORDER);
  CDrawOrderDlg* bar = CDrawOrderDlg::Instance();
  ASSERT_NE(bar, nullptr);
  bar->OnButton(CDrawOrderDlg::kBuy);
  ASSERT_EQ(w.answers->messageBoxes.size(), 2u);
  EXPECT_EQ(w.answers->messageBoxes[1].text, "请先运行回放！");
  // The profit curve's double click (15001/4): the one real-time profit window, shown again the second time.
  WindowBus::Instance().Send(w.dlg.get(), WindowMessage(WND_NOTIFY, 4));
  CMoneyCurveDlg* profit = CMoneyCurveDlg::Shared();
  ASSERT_NE(profit, nullptr);
  EXPECT_TRUE(profit->isVisible());
  profit->hide();
  WindowBus::Instance().Send(w.dlg.get(), WindowMessage(WND_NOTIFY, 4));
  EXPECT_EQ(CMoneyCurveDlg::Shared(), profit);
  EXPECT_TRUE(profit->isVisible());
  delete profit;  // kept for the program's life; a test's ends here
  // 设置合约 opens the contract picker; its choice (15001/22) switches the focused K-line pane.
  w.Click(IDC_BTN_SET_CONTRACT);
  ASSERT_NE(w.dlg->Picker(), nullptr);
  EXPECT_TRUE(w.dlg->Picker()->isVisible());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.Page()->FocusedGraph() != nullptr; }, 3000));
  EXPECT_NE(w.Page()->FocusedGraph()->m_graph.m_instr.contractCode, "rb2505");
  WindowBus::Instance().Send(w.dlg.get(), WindowMessage(WND_NOTIFY, 22, {}, ContractNameCode{"螺纹钢", "rb2505"}));
  EXPECT_EQ(w.Page()->FocusedGraph()->m_graph.m_instr.contractCode, "rb2505");
  // 设置K线周期 opens the chart workspace's cycle dialog, a child of the window.
  w.Click(IDC_BTN_SET_CYCLE);
  ASSERT_NE(CCustomAnalysisCycleDlg::Instance(), nullptr);
  EXPECT_TRUE(CCustomAnalysisCycleDlg::Instance()->isVisible());

  // The panel on its own (no contract yet): its boxes as a user types.
  CTradeOrderDlg::Services s = w.dlg->WindowServices().tradePanel();
  s.running = [] { return true; };
  s.port.box = [&w](const std::string& text) { w.answers->messageBoxes.push_back({text, "温馨提示", 0}); };
  w.answers->messageBoxes.clear();
  CTradeOrderDlg panel(s, w.dlg.get());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_EQ(static_cast<QPushButton*>(panel.Control(CTradeOrderDlg::kBuy))->text().toStdString(), "0.0 买多1手(Q)");
  auto* price = static_cast<QLineEdit*>(panel.Control(CTradeOrderDlg::kPrice));
  price->clear();
  QTest::keyClicks(price, "05");
  EXPECT_EQ(price->text().toStdString(), "5");
  auto* lotsBox = static_cast<QLineEdit*>(panel.Control(CTradeOrderDlg::kLots));
  lotsBox->clear();
  QTest::keyClicks(lotsBox, "20000");
  EXPECT_EQ(lotsBox->text().toStdString(), "10000");
  // Esc does not close it; W asks for a contract first.
  QTest::keyClick(lotsBox, Qt::Key_Escape);
  EXPECT_TRUE(panel.isVisible());
  QTest::keyClick(lotsBox, Qt::Key_W);
  EXPECT_EQ(w.answers->messageBoxes.back().text, "请选择交易合约！");
  // The lot pop-up's "5": 15001/20 with 5 to the panel, and it hides.
  QTest::mouseClick(lotsBox, Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel.LotPopup()->isVisible(); }, 2000));
  QTest::mouseClick(panel.LotPopup()->Button(1041), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return lotsBox->text() == "5"; }, 2000));
  EXPECT_FALSE(panel.LotPopup()->isVisible());
  // The price pop-up's 最新价.
  QTest::mouseClick(static_cast<QPushButton*>(panel.Control(CTradeOrderDlg::kPriceType)), Qt::LeftButton);
  QTest::mouseClick(panel.PricePopup()->Button(1036), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return price->text() == QString::fromUtf8("最新价"); }, 2000));
  EXPECT_EQ(panel.Panel().PriceText(), "最新价");

  // 合约选择: 确定 without a selection, then a double click chooses.
  w.answers->messageBoxes.clear();
  CSelCodeDlg chooser({}, nullptr);
  chooser.OnOK();
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "请选择合约！");
  CSelCodeDlg two({"螺纹钢    rb2505", "沪铜    cu2505"}, nullptr);
  two.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&two));
  QListWidget* list = two.List();
  const QRect second = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(two.result(), QDialog::Accepted);
  EXPECT_EQ(two.Chosen(), (std::pair<std::string, std::string>{"沪铜", "cu2505"}));
}
