// The replay window's panes as a user sees them while a replay moves the
// account: the window opened with its real panes over sources the test moves
// (the account, orders, positions, fills and the profit curve as the trading
// core reports them) and the chart page of the program (the terminal's page
// window over the user's pages). The window's own timers refresh the panes.
// Screenshots build/screenshots/tickreel/replay_lists_moving.png, replay_panes.png,
// raised_window.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compose.h"
#include "foundation/timeutil.h"
#include "replay_panes.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "tickreel/handletick.h"
#include "tickreel/logic/replay_instance.h"
#include "tickreel_dlg.h"
#include "ui/window_bus.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

namespace {

// What the trading core would report, moved by the test.
struct Book {
  AccountShowInfo account;
  std::vector<EntrustRowInfo> orders;
  PositionTable positions = {{"序号"}};
  NoteRowTable trades = {{"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"}};
  std::vector<MoneyPoint> curve;
  std::uint64_t curveChanges = 0;

  ReplayPaneSources Sources() {
    ReplayPaneSources s;
    s.account = [this] { return account; };
    s.lists.entrusts = [this](std::vector<EntrustRowInfo>& out) {
      out = orders;
      return static_cast<int>(out.size());
    };
    s.lists.positions = [this](PositionTable& out) {
      out = positions;
      return static_cast<int>(out.size());
    };
    s.lists.trades = [this](NoteRowTable& out) {
      out = trades;
      return static_cast<int>(out.size());
    };
    s.moneyCurve = [this] { return curve; };
    s.curveChanges = [this] { return curveChanges; };
    return s;
  }
};

AccountShowInfo Account(const char* available, const char* total) {
  AccountShowInfo a;
  a.strAvailable = available;
  a.strDynamicEquity = "1000000.00RMB";
  a.strStaticEquity = "1000000.00RMB";
  a.strTotalProfit = total;
  a.strCloseProfit = "0.00RMB";
  a.strPositionProfit = total;
  a.strMargin = "7000.00RMB";
  a.strPreBalance = "1000000.00RMB";
  a.strCommission = "3.00RMB";
  return a;
}

struct PanesWindow {
  suitetest::TempInstallDir dir;
  Book book;
  std::unique_ptr<CTickreelDlg> dlg;

  PanesWindow() {
    book.account = Account("1000000.00RMB", "0.00RMB");
    // The program's services, the data panes over the test's book.
    CTickreelDlg::Services services = Tickreel_WindowServices(CHandleTickClass::Instance());
    services.makePane = [this, program = services.makePane](ReplayPane pane, QWidget* parent) -> QWidget* {
      if (pane == kPaneChart) return program(pane, parent);
      return Replay_MakeDataPane(pane, *static_cast<CTickreelDlg*>(parent), book.Sources());
    };
    dlg = std::make_unique<CTickreelDlg>("u1", std::move(services));
    dlg->resize(1280, 800);
    dlg->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  template <class T>
  T* PaneAs(ReplayPane pane) const {
    return dynamic_cast<T*>(dlg->Pane(pane));
  }
  void ClickTab(ReplayTabbedView& tabs, int index) {
    QTabBar* bar = tabs.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
};

QString Cell(QAbstractItemModel* model, int row, int column) { return model->index(row, column).data().toString(); }

TEST(ReplayPanes, TheFundPanelFollowsTheAccountEverySecond) {
  PanesWindow w;
  auto* fund = w.PaneAs<CReplayFundPanel>(kPaneFund);
  ASSERT_NE(fund, nullptr);
  EXPECT_EQ(fund->ActiveTitle(), "资金信息");
  CGridCtrl* grid = fund->Grid();
  ASSERT_EQ(grid->rowCount(), 9);
  EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("可用资金"));
  EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("1000000.00RMB"));
  EXPECT_TRUE(grid->isVisible());

  // The replay moves the account: timer 1504 shows it, a loss in red.
  w.book.account = Account("993000.00RMB", "-120.00RMB");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return grid->item(0, 1)->text() == QStringLiteral("993000.00RMB"); }, 3000));
  EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("-120.00RMB"));
  EXPECT_EQ(grid->item(3, 0)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid->item(3, 1)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid->item(4, 1)->foreground().color(), QColor(0, 0, 0));  // 平仓盈亏 0
  w.book.account = Account("993000.00RMB", "250.00RMB");
  ASSERT_TRUE(suitetest::WaitForGui([&] { return grid->item(3, 1)->text() == QStringLiteral("250.00RMB"); }, 3000));
  EXPECT_EQ(grid->item(3, 0)->foreground().color(), QColor(0, 0, 255));

  // 交易报告 by a click on its tab: 26 rows, the account's three filled.
  w.ClickTab(*fund, 1);
  EXPECT_EQ(fund->ActiveTitle(), "交易报告");
  ASSERT_EQ(grid->rowCount(), 26);
  EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral(" 最终净值"));
  EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("1000000.00RMB"));
  EXPECT_EQ(grid->item(5, 1)->text(), QStringLiteral("3.00RMB"));
  EXPECT_TRUE(grid->item(0, 1)->text().isEmpty());
}

TEST(ReplayPanes, TheListsShowOrdersPositionsAndFills) {
  PanesWindow w;
  auto* upper = w.PaneAs<CReplayUpperList>(kPaneUpperList);
  auto* lower = w.PaneAs<CReplayLowerList>(kPaneLowerList);
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  // 策略运行 without strategies: its 18-column header alone.
  EXPECT_EQ(upper->ActiveTitle(), "策略运行");
  EXPECT_EQ(upper->List()->columnCount(), 18);
  EXPECT_EQ(upper->List()->rowCount(), 0);

  w.ClickTab(*upper, 1);
  ASSERT_EQ(upper->ActiveTitle(), "委托单");
  EXPECT_EQ(upper->List()->columnCount(), 11);
  EXPECT_EQ(upper->List()->horizontalHeaderItem(8)->text(), QStringLiteral("状况"));
  EntrustRowInfo order;
  order.strCode = "rb2410";
  order.strCodeName = "螺纹钢";
  order.strDirect = "买";
  order.strOpenClose = "开仓";
  order.strPrice = "3500";
  order.strVolume = "2";
  order.strStatus = "未成交";
  order.strOrderSysID = "A1";
  order.orderRef = 5;
  w.book.orders = {order};
  // A new order: the row count changed, so timer 1501 rebuilds the list.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return upper->List()->rowCount() == 1; }, 3000));
  QTableWidgetItem* status = upper->List()->item(0, 8);
  EXPECT_EQ(status->text(), QStringLiteral("未成交"));
  EXPECT_EQ(upper->List()->item(0, 3)->foreground().color(), QColor(255, 0, 0));  // 买
  EXPECT_EQ(upper->Table().orderRows.at("A1").back(), "5");
  // A changed status alone is written in place.
  w.book.orders[0].strStatus = "全部成交";
  ASSERT_TRUE(suitetest::WaitForGui([&] { return status->text() == QStringLiteral("全部成交"); }, 3000));
  EXPECT_EQ(upper->List()->item(0, 8), status);

  // 持仓: a position's profits coloured by their sign, refreshed every second.
  EXPECT_EQ(lower->ActiveTitle(), "持仓");
  w.book.positions = {{"序号"},
                      {"1", "rb2410", "螺纹钢", "多", "2", "0", "2", "2", "3500.00", "-40.00", "-0.11", "3500.00",
                       "0.000000001", "7000.00"}};
  QAbstractItemModel* model = lower->List()->model();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return model->rowCount() == 1; }, 3000));
  EXPECT_EQ(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("可用手数"));
  EXPECT_EQ(Cell(model, 0, 0), QStringLiteral("1"));
  EXPECT_EQ(Cell(model, 0, 1), QStringLiteral("rb2410"));
  EXPECT_EQ(model->index(0, 9).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(model->index(0, 12).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  suitetest::SaveScreenshotIn("tickreel", "replay_lists_moving", *w.dlg);

  // 成交记录 by its tab: the fills as the trading core lists them.
  w.book.trades.push_back({"1", "rb2410", "螺纹钢", "买", "3500", "2", "3.00", "2025-03-03 09:30:01", ""});
  w.ClickTab(*lower, 1);
  ASSERT_EQ(lower->ActiveTitle(), "成交记录");
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(Cell(model, 0, 7), QStringLiteral("2025-03-03 09:30:01"));
  EXPECT_EQ(model->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

  // The one-click close buttons on the tab row tell the window (15001 / 7, the id).
  const std::vector<QPushButton*>& buttons = lower->CloseButtons();
  ASSERT_EQ(buttons.size(), 5u);
  const char* texts[] = {"平33%", "平50%", "平100%", "反手", "一键全平"};
  const int lefts[] = {155, 217, 279, 341, 403};
  const QSize given = lower->size();
  lower->resize(600, lower->height());  // room for the template row
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(texts[i]));
    EXPECT_EQ(buttons[i]->geometry(), QRect(lefts[i], 1, i == 4 ? 70 : 60, 20)) << i;
  }
  // A narrower list (the window at 1280 px): the row closes up inside it, in order.
  lower->resize(470, lower->height());
  EXPECT_LE(buttons[4]->geometry().right(), 470 - 1) << "一键全平 seen whole";
  for (int i = 1; i < 5; ++i) EXPECT_GT(buttons[i]->x(), buttons[i - 1]->geometry().right()) << i;
  for (QPushButton* b : buttons) EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
  lower->resize(600, lower->height());
  EXPECT_EQ(buttons[4]->geometry(), QRect(403, 1, 70, 20)) << "the template again when it fits";
  lower->resize(given);
  std::vector<std::pair<std::intptr_t, std::intptr_t>> heard;
  WindowBus::Instance().Attach(w.dlg.get(), [&](const WindowMessage& m) {
    const std::intptr_t* id = m.Payload<std::intptr_t>();
    heard.emplace_back(m.code, id ? *id : -1);
    return 0;
  });
  QTest::mouseClick(buttons[4], Qt::LeftButton);
  WindowBus::Instance().Detach(w.dlg.get());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::pair<std::intptr_t, std::intptr_t>{7, 24}));
}

TEST(ReplayPanes, TheProfitCurveRedrawsOnAChangeAndTipsItsPoints) {
  PanesWindow w;
  auto* curve = w.PaneAs<CReplayProfitCurve>(kPaneCurve);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->objectName(), QStringLiteral("HPCurve"));
  const double t0 = static_cast<double>(Time_StringToTime("2025-03-03 09:30:00", 0));
  w.book.curve = {{0, t0}, {1500, t0 + 60}, {-800, t0 + 120}};
  // Points alone change nothing until the trading core reports a change.
  QTest::qWait(1200);
  EXPECT_TRUE(curve->Drawn().empty());
  ++w.book.curveChanges;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return curve->Drawn().size() == 3; }, 3000));
  ASSERT_EQ(curve->Model().Curves().size(), 1u);
  const CCurve& series = curve->Model().Curves()[0];
  EXPECT_EQ(series.m_strName, "Curve");
  EXPECT_EQ(series.m_strLegend, "盈亏曲线");
  EXPECT_EQ(series.m_clr, 0x0000FFu);
  ASSERT_EQ(series.m_points.size(), 3u);
  EXPECT_EQ(series.m_points[1].value, 1500);

  // Hovering a point: its value and time, at most once a clock second.
  long long now = 100;
  curve->SetClock([&] { return now; });
  curve->repaint();
  auto hover = [&](int index) {
    const CurvePoint& p = curve->Model().Curves()[0].m_points[index];
    QMouseEvent move(QEvent::MouseMove, QPointF(p.x, p.y), curve->mapToGlobal(QPointF(p.x, p.y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(curve, &move);
  };
  hover(1);
  EXPECT_EQ(curve->Tip(), "数值 : 1500\n时间 : 2025-03-03 09:31:00");
  EXPECT_EQ(curve->toolTip(), QString::fromStdString(curve->Tip()));
  hover(2);  // the same second: the tip stays
  EXPECT_EQ(curve->Tip(), "数值 : 1500\n时间 : 2025-03-03 09:31:00");
  now = 101;
  hover(2);
  EXPECT_EQ(curve->Tip(), "数值 : -800\n时间 : 2025-03-03 09:32:00");
  suitetest::SaveScreenshotIn("tickreel", "replay_panes", *w.dlg);
}

TEST(ReplayPanes, TheChartPageIsTheTerminalsPageWindowWithItsCharts) {
  PanesWindow w;
  auto* page = w.PaneAs<CQRXWnd>(kPaneChart);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), QStringLiteral("QRXWND"));  // its window class
  EXPECT_EQ(page->geometry(), QRect(QPoint(255, 42), QPoint(1269, 594)));
  // The user's first page, made on first use, holds a chart pane.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return page->FocusedGraph() != nullptr; }, 3000));
  EXPECT_TRUE(page->FocusedGraph()->isVisible());
}

// Each run-control timer refreshes its panes only: 1501 the upper list (and
// the lower on 持仓), 1502 the lower on 持仓, 1504 the fund panel, 1505 the
// curve when the trading core reports a change.
TEST(ReplayPanes, EachTimerRefreshesItsOwnPanes) {
  PanesWindow w;
  for (const int id : {1501, 1502, 1504, 1505})
    w.dlg->findChild<QTimer*>(QString("timer%1").arg(id))->stop();
  auto* fund = w.PaneAs<CReplayFundPanel>(kPaneFund);
  auto* upper = w.PaneAs<CReplayUpperList>(kPaneUpperList);
  auto* lower = w.PaneAs<CReplayLowerList>(kPaneLowerList);
  auto* curve = w.PaneAs<CReplayProfitCurve>(kPaneCurve);
  w.ClickTab(*upper, 1);  // 委托单
  EntrustRowInfo order;
  order.strCode = "rb2410";
  order.strOrderSysID = "A1";
  auto change = [&] {
    w.book.account = Account(("9" + std::to_string(w.book.orders.size()) + ".00RMB").c_str(), "0.00RMB");
    w.book.orders.push_back(order);
    w.book.positions.push_back({"1", "rb2410", "螺纹钢", "多", "1"});
    w.book.curve.push_back({100.0 * w.book.curve.size(), 1740965400.0 + w.book.curve.size()});
    ++w.book.curveChanges;
  };
  struct Seen {
    QString fund;
    int orders, positions;
    std::size_t points;
  };
  auto seen = [&] {
    return Seen{fund->Grid()->item(0, 1)->text(), upper->List()->rowCount(), lower->List()->model()->rowCount(),
                curve->Drawn().size()};
  };
  const struct {
    int timer;
    bool fund, orders, positions, curve;
  } cases[] = {{1502, false, false, true, false},
               {1501, false, true, true, false},
               {1504, true, false, false, false},
               {1505, false, false, false, true}};
  for (const auto& c : cases) {
    const Seen before = seen();
    change();
    w.dlg->OnTimer(c.timer);
    const Seen after = seen();
    EXPECT_EQ(after.fund != before.fund, c.fund) << c.timer;
    EXPECT_EQ(after.orders != before.orders, c.orders) << c.timer;
    EXPECT_EQ(after.positions != before.positions, c.positions) << c.timer;
    EXPECT_EQ(after.points != before.points, c.curve) << c.timer;
  }
  // The lower list on 成交记录: neither 1501 nor 1502 rebuilds it.
  w.ClickTab(*lower, 1);
  const int fills = lower->List()->model()->rowCount();
  w.book.trades.push_back({"1", "rb2410", "螺纹钢", "买", "3500", "1", "1.50", "2025-03-03 09:30:01", ""});
  w.dlg->OnTimer(1501);
  w.dlg->OnTimer(1502);
  EXPECT_EQ(lower->List()->model()->rowCount(), fills);
  // The curve without a reported change stays as drawn.
  w.book.curve.push_back({5, 1740965500});
  w.dlg->OnTimer(1505);
  EXPECT_EQ(curve->Drawn().size(), w.book.curve.size() - 1);
}

// A replay's ticks reach the chart page's chart through the window's tick
// call-back, as the engine's sender hands them.
TEST(ReplayPanes, TheChartPageTakesTheReplayedTicks) {
  PanesWindow w;
  auto* page = w.PaneAs<CQRXWnd>(kPaneChart);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return page->FocusedGraph() != nullptr; }, 3000));
  CQRXCustomGraph* chart = page->FocusedGraph();
  chart->ChangeContract("rb2505");
  // One day of 20 ticks of rb2505 in a day file of the history store's form.
  const std::string file = w.dir.path() + "/rb2505-t-20250303.dat";
  {
    std::ofstream out(file, std::ios::binary);
    const double start = static_cast<double>(Time_StringToTime("2025-03-03 09:30:00", 0));
    for (int i = 0; i < 20; ++i) {
      TickValue t;
      t.tradeTime = start + i;
      t.open = t.high = t.low = 3500;
      t.close = 3500 + i;
      t.volume = 10 + i;
      t.buyPrice = t.close - 1;
      t.sellPrice = t.close + 1;
      out.write(reinterpret_cast<const char*>(&t), sizeof t);
    }
  }
  CHandleTickClass engine;
  TickReplaySteps steps;
  steps.listFiles = [file](const std::string&, const std::string&, const std::string&, std::vector<std::string>& out) {
    out = {file};
  };
  steps.fetchFile = [](const std::string&) {};
  steps.pushQuote = steps.addKline = steps.recalcImports = [](const TickValue&) {};
  steps.runStrategies = [](ReplayOwnerKey, const TickValue&) {};
  steps.setSoundMute = [](bool) {};
  steps.setRunState = [](int) {};
  steps.wait = [](int) {};
  engine.SetSteps(steps);
  PlaybackStartParam param;
  param.codes = {"rb2505"};
  param.startDay = param.endDay = "20250303";
  param.speed = 100;
  CTickreelDlg* dlg = w.dlg.get();
  param.tickFun = [dlg](int kind, const TickValue* tick, ReplayOwnerKey) { dlg->OnReplayTick(kind, tick); };
  const int before = chart->QuotesReceived();
  engine.StartPlayBack(param);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return chart->QuotesReceived() == before + 20; }, 5000))
      << chart->QuotesReceived();
  engine.Stop();
  EXPECT_GE(page->QuotesHandedToPanes(), 20);

}

// A second start of the same user brings the minimised window back, shown
// without taking the focus; a start of another user leaves it as it is.
TEST(ReplayPanes, ARaiseOfTheSameUserBringsTheWindowBack) {
  suitetest::TempDir folder;
  PanesWindow w;
  ReplayInstance first(false, "u1", folder.path());
  ASSERT_TRUE(first.First());
  std::string error;
  ASSERT_TRUE(Tickreel_ListenForRaise(first, *w.dlg, "u1", error)) << error;
  for (const char* user : {"u10", "u1"}) {
    w.dlg->showMinimized();
    ASSERT_TRUE(suitetest::WaitForGui([&] { return w.dlg->isMinimized(); }, 2000));
    ReplayInstance second(false, user, folder.path());
    ASSERT_FALSE(second.First());
    EXPECT_TRUE(second.AskFirstToRaise());
    const bool same = std::string(user) == "u1";
    if (same) {
      ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.dlg->isMinimized(); }, 3000));
      EXPECT_TRUE(w.dlg->isVisible());
      EXPECT_TRUE(w.dlg->testAttribute(Qt::WA_ShowWithoutActivating));
      EXPECT_EQ(w.dlg->windowTitle(), QStringLiteral("dizazidi-u1"));
      suitetest::SaveScreenshotIn("tickreel", "raised_window", *w.dlg);
    } else {
      QTest::qWait(500);
      EXPECT_TRUE(w.dlg->isMinimized()) << user;
    }
  }
}

}  // namespace
