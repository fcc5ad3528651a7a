// The fund panel, the trade report, the lists and the profit curve after a
// real replay: suitesrv serves mdgen's sample week, the sample MaCross module
// trades rb2505 on one-minute bars in the window's replay at speed 100, and
// the window's panes are read against the trading core and against the fills
// paired by the test. Screenshots build/screenshots/tickreel/replay_fund.png,
// replay_report.png and replay_lists.png.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../../framework/marketdata/tests/sample_week_fixture.h"
#include "../src/compose.h"
#include "candles_catalogue.h"
#include "compose.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "panels/model_run_dlg.h"
#include "line_words.h"
#include "replay_panes.h"
#include "scorecard/runmodules.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "tickreel/handletick.h"
#include "tickreel_dlg.h"
#include "two_rb_panes.h"
#include "trading/compose.h"
#include "trading/trade_init.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_record.h"
#include "trading/trade_sim.h"
#include "trading/trade_window.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include "trading/condition.h"
#include "chart/order_marks.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

namespace {

std::string PortOf(const std::string& address) { return address.substr(address.find(':') + 1); }

// The fills paired as the test reads the report's rule: a close takes the
// opens of its contract and opposite kind before it, oldest first; an open's
// fee counts once used up.
struct Paired {
  double gross = 0;
  double fees = 0;
  int closes = 0;
};
Paired PairFills(const std::vector<TradeFillRecord>& newestFirst) {
  struct Open {
    double price;
    int lots;
    double fee;
  };
  std::map<std::pair<int, std::string>, std::deque<Open>> opens;
  Paired p;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    const double price = std::atof(it->price.c_str());
    const double fee = std::atof(it->dCommision.c_str());
    if (it->nDirection == 1 || it->nDirection == 3) {
      opens[{it->nDirection, it->strCode}].push_back({price, it->nTradedVol, fee});
      continue;
    }
    if (it->nDirection != 2 && it->nDirection != 4) continue;
    std::deque<Open>& q = opens[{it->nDirection == 4 ? 3 : 1, it->strCode}];
    double points = 0;
    for (int v = it->nTradedVol; v > 0 && !q.empty();) {
      const int n = std::min(v, q.front().lots);
      points += (price - q.front().price) * n;
      v -= n;
      if ((q.front().lots -= n) == 0) {
        p.fees += q.front().fee;
        q.pop_front();
      }
    }
    p.gross += points * 10 * (it->nDirection == 2 ? -1 : 1);  // rb: 10 yuan a point
    p.fees += fee;
    ++p.closes;
  }
  return p;
}

class ReplayPanels : public SampleWeekTest {
 protected:
  void SetUp() override {
    SampleWeekTest::SetUp();
    if (HasFatalFailure()) return;
    SetToday(2025, 3, 7);
    // The data servers of the installation: history and ticks from suitesrv.
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", PortOf(serverAddress));
    File_SetTickServer("127.0.0.1", PortOf(tickAddress));
    CFuturesInstrumentInfo::Goods_Data_Init();
    TradingTimeRule_Release();
    TradingTimeRule_Init();
    g_pInstrumentClass->ReadInstrumentConfigSim();
    CFuturesInstrumentInfo::SetUserId("u1", "", "", 0, "");
    // Strategy ids from this installation's counter (the process's table was
    // made in the first test's installation).
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    // The trading core and the strategy host as the program has them.
    Trade_ComposeDefaults();
    Trade_Init();
    Pm_Init("main", nullptr);
    ComposeReplay(engine);
    TradeSetEnv(ENV_HIS_SIM);
    Trade_ResetPlaybackTrading(1000000);
    // MaCross on rb2505, one-minute bars, fully automatic.
    ASSERT_EQ(modules.Open("panels"), "");
    std::string name, display;
    ASSERT_EQ(modules.Prepare(BuiltModule(), name, display), "");
    AutoTradeParam p;
    p.strCode = "rb2505";
    p.strCodeName = "螺纹钢";
    p.strPolicyModel = name;
    p.hrType = HIS_DATA;
    p.nCycle = 1;
    p.emCycleType = 60;
    p.emTradeMode = 1;
    modelIndex = Modal_CreatModal(p);
    ASSERT_GE(modelIndex, 0);
  }
  void TearDown() override {
    engine.Stop();
    engine.SetSteps(TickReplaySteps{});
    Trade_GetConditions().DelAllCondition(false);
    dlg.reset();
    Modal_Release();
    ReleaseReplay();
    modules.Close();
    TradingTimeRule_Release();
    SampleWeekTest::TearDown();
  }
  void Open() {
    auto catalogue = CandlesOnlyCatalogue;
    dlg = std::make_unique<CTickreelDlg>("u1", Tickreel_WindowServices(engine, catalogue));
    dlg->resize(1280, 800);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    auto* page = dynamic_cast<CQRXWnd*>(dlg->Pane(kPaneChart));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(suitetest::WaitForGui([&] { return page->FocusedGraph() != nullptr; }, 3000));
    page->FocusedGraph()->ChangeContract("rb2505");
  }
  template <class T>
  T* PaneAs(ReplayPane pane) const {
    return dynamic_cast<T*>(dlg->Pane(pane));
  }
  void ReplayTheWeek() {
    static_cast<QDateEdit*>(dlg->Control(IDC_DATE_BEGIN))->setDate(QDate(2025, 3, 3));
    static_cast<QDateEdit*>(dlg->Control(IDC_DATE_END))->setDate(QDate(2025, 3, 7));
    static_cast<QSlider*>(dlg->Control(IDC_SLIDER_SPEED))->setValue(100);
    QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_START)), Qt::LeftButton);
    ASSERT_TRUE(engine.IsRunning() || !Trade_GetTradeRecord().GetFills().empty()) << answers->messageBoxes.size();
    // The export waits while the replay runs.
    EXPECT_FALSE(dlg->Control(IDC_BTN_EXPORT)->isEnabled());
    ASSERT_TRUE(suitetest::WaitForGui([&] { return !engine.IsRunning(); }, 120000));
    QTest::qWait(100);
    for (const int timer : {1501, 1502, 1504, 1505}) dlg->OnTimer(timer);
  }

  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer answering{answers};
  // The process's engine: order entry prices orders at its last ticks.
  CHandleTickClass& engine = CHandleTickClass::Instance();
  RunModules modules;
  int modelIndex = -1;
  std::unique_ptr<CTickreelDlg> dlg;
};

TEST_F(ReplayPanels, AfterAReplayThePanesAgreeWithTheTradingCoreAndTheFills) {
  Open();
  ReplayTheWeek();
  const std::vector<TradeFillRecord> fills = Trade_GetTradeRecord().GetFills();
  ASSERT_GE(fills.size(), 2u) << install.read("system/error/formula.txt");
  AccountShowInfo account;
  Trade_GetAccountShowInfo(account);

  // 资金信息: the account's nine texts, as the trading core has them.
  auto* fund = PaneAs<CReplayFundPanel>(kPaneFund);
  ASSERT_NE(fund, nullptr);
  fund->ActivateTab(kReplayTabFund);
  CGridCtrl* grid = fund->Grid();
  ASSERT_EQ(grid->rowCount(), 9);
  EXPECT_EQ(grid->item(1, 1)->text().toStdString(), account.strDynamicEquity);
  EXPECT_EQ(grid->item(4, 1)->text().toStdString(), account.strCloseProfit);
  EXPECT_EQ(grid->item(8, 1)->text().toStdString(), account.strCommission);
  QTest::qWait(100);
  suitetest::SaveScreenshotIn("tickreel", "replay_fund", *dlg);

  // 交易报告: 最终净值 the account's; the report's own net the fills' closed
  // results less their fees as the test pairs them.
  fund->ActivateTab(kReplayTabReport);
  ASSERT_EQ(grid->rowCount(), 26);
  EXPECT_EQ(grid->item(3, 1)->text().toStdString(), account.strDynamicEquity);
  const Paired paired = PairFills(fills);
  ASSERT_GE(paired.closes, 1);
  const auto days = dlg->ReplayDays();
  const std::vector<std::string> report = fund->Report().Texts(days.first, days.second);
  EXPECT_EQ(report[3], Str_Format("%.2f RMB", 1000000 + paired.gross - paired.fees));
  EXPECT_EQ(report[4], Str_Format("%.2f RMB", paired.gross));
  EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("2025-03-03"));
  EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("2025-03-07"));
  EXPECT_EQ(fund->Report().Taken(), fills.size());
  QTest::qWait(100);
  suitetest::SaveScreenshotIn("tickreel", "replay_report", *dlg);

  // The curve: the seed point at the replay's start, then one point per close.
  auto* curve = PaneAs<CReplayProfitCurve>(kPaneCurve);
  ASSERT_NE(curve, nullptr);
  ASSERT_FALSE(curve->Drawn().empty());
  EXPECT_EQ(curve->Drawn().front().time, dlg->ReplayStartTime());
  EXPECT_EQ(curve->Drawn().size(), static_cast<std::size_t>(paired.closes) + 1);

  // The strategy row, double-clicked twice: one run window, titled by the row.
  auto* upper = PaneAs<CReplayUpperList>(kPaneUpperList);
  ASSERT_NE(upper, nullptr);
  upper->ActivateTab(kReplayTabPolicy);
  ASSERT_EQ(upper->List()->rowCount(), 1);
  for (int click = 0; click < 2; ++click) {
    QTableWidget* list = upper->List();
    const QRect cell = list->visualItemRect(list->item(0, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
  }
  EXPECT_EQ(upper->RunWindowCount(), 1u);
  const QList<CModelRunDlg*> runs = dlg->findChildren<CModelRunDlg*>();
  ASSERT_EQ(runs.size(), 1);
  const ReplayTable& rows = upper->Table().rows;
  EXPECT_EQ(runs[0]->windowTitle().toStdString(), rows[1][1] + "  " + rows[1][2] + "  " + rows[1][5] + "  " + rows[1][17]);
  runs[0]->hide();

  // The lower list on 成交记录: every fill, newest first.
  auto* lower = PaneAs<CReplayLowerList>(kPaneLowerList);
  ASSERT_NE(lower, nullptr);
  lower->ActivateTab(kReplayTabTrade);
  EXPECT_EQ(lower->List()->model()->rowCount(), static_cast<int>(fills.size()));
  upper->ActivateTab(kReplayTabEntrust);
  lower->ActivateTab(kReplayTabPosition);
  QTest::qWait(100);
  suitetest::SaveScreenshotIn("tickreel", "replay_lists", *dlg);

  // The export after the run: the points as CSV, the success box; below a
  // plain file it cannot write: the error, no success box.
  suitetest::TempDir out;
  const std::string file = out.path() + "/盈亏数据.csv";
  Prompt_QueueFileAnswer(file);
  ASSERT_TRUE(dlg->Control(IDC_BTN_EXPORT)->isEnabled());
  QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_EXPORT)), Qt::LeftButton);
  ASSERT_FALSE(answers->messageBoxes.empty());
  EXPECT_EQ(answers->messageBoxes.back().text, "盈亏数据出成功");
  const std::string csv = Str_GbkToUtf8(plat::ReadWholeFile(file).value_or(""));
  EXPECT_EQ(Lines(csv).size(), curve->Drawn().size() + 1);
  EXPECT_EQ(Lines(csv)[0], "时间,盈亏");
  EXPECT_EQ(Lines(csv)[1], Str_Format("%lf,%lf", dlg->ReplayStartTime(), curve->Drawn().front().money));
  std::ofstream(out.path() + "/plain") << "x";
  Prompt_QueueFileAnswer(out.path() + "/plain/盈亏数据.csv");
  const std::size_t boxes = answers->messageBoxes.size();
  QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_EXPORT)), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), boxes + 1);
  EXPECT_NE(answers->messageBoxes.back().text.find("/plain/盈亏数据.csv"), std::string::npos);
  EXPECT_NE(answers->messageBoxes.back().text, "盈亏数据出成功");
}

// Trading by hand beside MaCross: the replay held on a tick of the second
// day, a buy from the quick order panel (key Q) at that tick's ask, a sell
// line drawn above the price; after the week the fund view, the trade report
// and the lists agree with the trading core's fills of the strategy and the
// hand orders, and the line's condition order either filled (a fill with its
// memo) or stands in 条件单. Screenshot build/screenshots/tickreel/replay_hand_orders.png.
TEST_F(ReplayPanels, HandOrdersBesideTheStrategyAgreeWithTheTradingCore) {
  struct Gate {
    std::mutex lock;
    std::condition_variable cv;
    std::atomic<int> passed{0};
    int holdAt = 0;
    bool released = false;
  };
  auto gate = std::make_shared<Gate>();
  gate->holdAt = 1500;
  TickReplaySteps steps;
  steps.wait = [gate](int) {
    std::unique_lock hold(gate->lock);
    if (++gate->passed == gate->holdAt) gate->cv.wait_for(hold, std::chrono::seconds(30), [&] { return gate->released; });
  };
  engine.SetSteps(steps);
  const auto release = [gate] {
    {
      std::lock_guard hold(gate->lock);
      gate->released = true;
    }
    gate->cv.notify_all();
  };
  struct Releaser {
    std::function<void()> f;
    ~Releaser() { f(); }
  } releaser{release};
  Open();
  static_cast<QDateEdit*>(dlg->Control(IDC_DATE_BEGIN))->setDate(QDate(2025, 3, 3));
  static_cast<QDateEdit*>(dlg->Control(IDC_DATE_END))->setDate(QDate(2025, 3, 7));
  static_cast<QSlider*>(dlg->Control(IDC_SLIDER_SPEED))->setValue(99);
  QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_START)), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return gate->passed.load() >= gate->holdAt || !engine.IsRunning(); }, 60000));
  ASSERT_TRUE(engine.IsRunning()) << "the week has fewer ticks than the hold";
  TickValue held;
  ASSERT_TRUE(engine.GetCodeLastTick("rb2505", held));
  const std::size_t fillsBefore = Trade_GetTradeRecord().GetFills().size();
  QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_TRADE)), Qt::LeftButton);
  CTradeOrderDlg* panel = dlg->TradePanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panel->Panel().Code() == "rb2505"; }, 3000));
  panel->RefreshTexts();
  // 开仓资金 of one lot: the held tick's last price × money per point × margin rate.
  InstrumentDetailInfo rb;
  CFuturesInstrumentInfo::GetCodeInfo("rb2505", rb);
  ASSERT_GT(rb.dOnePriceMoney * rb.dMargin, 0);
  EXPECT_EQ(static_cast<QLabel*>(panel->Control(CTradeOrderDlg::kLabel))->text().toStdString(),
            "开仓资金：" + Str_DoubleToString(rb.nReserveNum, held.close * rb.dOnePriceMoney * rb.dMargin));
  QTest::keyClick(panel->Control(CTradeOrderDlg::kLots), Qt::Key_Q);
  EXPECT_TRUE(answers->messageBoxes.empty()) << answers->messageBoxes[0].text;
  // The matcher fills the buy at once; the fill reaches the record through
  // whichever thread is recording the matcher's fills at that moment, so it
  // may land a moment after the key, after any fill of the strategy's that
  // was still being recorded (the record keeps the matcher's order, newest
  // first).
  const auto handFill = [&](TradeFillRecord& newest) {
    const std::vector<TradeFillRecord> now = Trade_GetTradeRecord().GetFills();
    if (now.size() < fillsBefore + 1) return false;
    newest = now.front();
    return newest.nDirection == 3 && newest.dTradePrice == held.sellPrice;  // a buy at the held tick's ask
  };
  TradeFillRecord newest;
  EXPECT_TRUE(suitetest::WaitForGui([&] { return handFill(newest); }, 5000))
      << Trade_GetTradeRecord().GetFills().size() << " fills, " << fillsBefore << " before; the newest "
      << newest.nDirection << " at " << newest.dTradePrice << ", the ask " << held.sellPrice;
  std::vector<TradeFillRecord> fills;
  // A sell line 20 points above the last price.
  Replay_SendLineWord("LINE_ORDER", kLineSell, held.close + 20);
  std::vector<ConditionRowInfo> conditions;
  Trade_GetConditionRows(conditions);
  ASSERT_EQ(conditions.size(), 1u);
  const int lineRef = conditions[0].orderRef;
  release();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !engine.IsRunning(); }, 120000));
  // The condition thread looks at its quotes every 100 ms.
  QTest::qWait(400);
  for (const int timer : {1501, 1502, 1504, 1505}) dlg->OnTimer(timer);
  fills = Trade_GetTradeRecord().GetFills();
  Trade_GetConditionRows(conditions);
  bool lineFilled = false;
  for (const TradeFillRecord& f : fills)
    if (f.strOp.rfind("画线下单", 0) == 0) lineFilled = true;
  auto* upper = PaneAs<CReplayUpperList>(kPaneUpperList);
  ASSERT_NE(upper, nullptr);
  upper->ActivateTab(kReplayTabCondition);
  if (lineFilled) {
    EXPECT_TRUE(conditions.empty());
    EXPECT_TRUE(upper->Table().conditionIds.empty());
  } else {
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(upper->Table().conditionIds, std::vector<int>{lineRef});
  }
  // The fund view and the report against the core's fills, the strategy's and the hand orders.
  AccountShowInfo account;
  Trade_GetAccountShowInfo(account);
  auto* fund = PaneAs<CReplayFundPanel>(kPaneFund);
  ASSERT_NE(fund, nullptr);
  fund->ActivateTab(kReplayTabFund);
  EXPECT_EQ(fund->Grid()->item(1, 1)->text().toStdString(), account.strDynamicEquity);
  EXPECT_EQ(fund->Grid()->item(4, 1)->text().toStdString(), account.strCloseProfit);
  fund->ActivateTab(kReplayTabReport);
  const Paired paired = PairFills(fills);
  const auto days = dlg->ReplayDays();
  const std::vector<std::string> report = fund->Report().Texts(days.first, days.second);
  EXPECT_EQ(report[4], Str_Format("%.2f RMB", paired.gross));
  EXPECT_EQ(fund->Report().Taken(), fills.size());
  // 持仓 and 成交记录 show the core's positions and every fill.
  auto* lower = PaneAs<CReplayLowerList>(kPaneLowerList);
  ASSERT_NE(lower, nullptr);
  lower->ActivateTab(kReplayTabTrade);
  EXPECT_EQ(lower->List()->model()->rowCount(), static_cast<int>(fills.size()));
  lower->ActivateTab(kReplayTabPosition);
  PositionTable positions;
  Trade_GetFuturesPositionList(positions);
  // Contract, name, side and the lots (the profits move with each revaluation).
  const auto lots = [](const ReplayTable& t) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t r = 1; r < t.size(); ++r)  // the rows below the header; the list shows no totals
      if (t[r].size() > 1 && t[r][1] != "统计") out.emplace_back(t[r].begin() + 1, t[r].begin() + std::min<std::size_t>(t[r].size(), 8));
    return out;
  };
  EXPECT_EQ(lots(lower->Data()), lots(positions));
  QTest::qWait(100);
  suitetest::SaveScreenshotIn("tickreel", "replay_hand_orders", *dlg);
}

// The run controls over suitesrv's week into a page of two rb2505 K-line
// panes at speed 100: the progress reaches the day count, and each pane takes
// every tick the replay command writes over the same week (--ticks-out),
// neither more nor fewer; the controls unlocked at the end, "暂  停" after 停止.
TEST_F(ReplayPanels, TwoKLinePanesTakeEveryTickTheReplayCommandWritesOverTheWeek) {
  const std::string ticks = install.path() + "/week.ticks";
  const plat::ProgramRun command = plat::RunProgramCaptured(
      suitetest::BuiltProgram("replay"), {"--dir", install.path(), "--server", serverAddress, "--tick-server",
                                          tickAddress, "--codes", "rb2505", "--from", "20250303", "--to", "20250307",
                                          "--ticks-out", ticks});
  ASSERT_EQ(command.status, 0) << command.err;
  std::error_code ec;
  const auto written = static_cast<int>(std::filesystem::file_size(ticks, ec) / sizeof(TickValue));
  ASSERT_GT(written, 1000) << ec.message();

  Open();
  CQRXWnd* page = dynamic_cast<CQRXWnd*>(dlg->Pane(kPaneChart));
  ASSERT_NE(page, nullptr);
  const std::vector<CQRXCustomGraph*> panes = Replay_SplitIntoTwoRbPanes(*page);
  ASSERT_EQ(panes.size(), 2u);
  const int before0 = panes[0]->QuotesReceived(), before1 = panes[1]->QuotesReceived();
  ReplayTheWeek();
  int days = 0, sent = 0;
  engine.GetProgress(days, sent);
  EXPECT_EQ(days, 5);
  EXPECT_EQ(sent, days);
  EXPECT_EQ(static_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS))->maximum(), days);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return panes[0]->QuotesReceived() - before0 >= written; }, 10000))
      << panes[0]->QuotesReceived() - before0 << " of " << written;
  QTest::qWait(200);
  EXPECT_EQ(panes[0]->QuotesReceived() - before0, written);
  EXPECT_EQ(panes[1]->QuotesReceived() - before1, written);
  for (const int id : dlg->ControlLockList()) EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
  QTest::mouseClick(static_cast<QPushButton*>(dlg->Control(IDC_BTN_STOP)), Qt::LeftButton);
  EXPECT_EQ(static_cast<QPushButton*>(dlg->Control(IDC_BTN_PAUSE))->text(), QString::fromUtf8(kTextPause));
}

}  // namespace
