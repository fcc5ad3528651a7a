// A replay driven from the window as a user drives it: the program's window
// services over a page with two rb2505 K-line panes, the engine replaying a
// week of rb2505 day files (20250303 to 20250307, 40 ticks a day) through
// the framework's trading core, K-line store and strategy host; only where
// the files come from and the pause after a tick are the test's (a gate
// holds the replay on its third day). Screenshots
// build/screenshots/tickreel/replay_running.png (paused mid-run) and
// replay_done.png (at the end).
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "candles_catalogue.h"
#include "compose.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "foundation/install.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "tickreel/handletick.h"
#include "tickreel_dlg.h"
#include "ui/prompt.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

#include "replay_run_window.h"

namespace {


TEST(ReplayRun, TheWindowReplaysTheWeekIntoBothKLinePanes) {
  RunWindow w;
  w.Open();
  const std::vector<CQRXCustomGraph*> panes = w.TwoRbPanes();
  ASSERT_EQ(panes.size(), 2u);
  const int before0 = panes[0]->QuotesReceived(), before1 = panes[1]->QuotesReceived();
  w.SetDays(QDate(2025, 3, 3), QDate(2025, 3, 7));
  // Speed 99: a pause of 1 ms after each tick, which the test's gate takes.
  w.SetSpeed(99);
  EXPECT_EQ(static_cast<QLabel*>(w.dlg->Control(IDC_STATIC_SPEED))->text(), "99");
  // Held on the third day (the panes' code twice is replayed once).
  w.gate.holdAt = 2 * kTicksADay + 5;
  w.Click(IDC_BTN_START);
  EXPECT_TRUE(w.answers->messageBoxes.empty());
  EXPECT_TRUE(w.LockedControlsEnabled(false));
  EXPECT_TRUE(w.engine.IsRunning());
  EXPECT_EQ(w.Progress()->maximum(), 5);
  // The panes' live instances (each pane's K-line among them) run tick-driven.
  for (CQRXCustomGraph* pane : panes) {
    int live = 0;
    for (int i = 0; const PolicyInstanceInfo* info = Pm_GetPolicyInfo(pane->OwnerKey(), i); ++i) {
      if (info->hModule == nullptr) continue;
      ++live;
      EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(info->policyId), 2) << info->strName;
    }
    EXPECT_GE(live, 1);
  }
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.Progress()->value() >= 2; }, 5000)) << w.Progress()->value();
  // Paused mid-run: the button reads 启  动.
  w.Click(IDC_BTN_PAUSE);
  EXPECT_EQ(w.Button(IDC_BTN_PAUSE)->text(), QString::fromUtf8(kTextResume));
  EXPECT_TRUE(w.engine.IsPause());
  QTest::qWait(300);
  suitetest::SaveScreenshotIn("tickreel", "replay_running", *w.dlg);
  w.Click(IDC_BTN_PAUSE);
  EXPECT_EQ(w.Button(IDC_BTN_PAUSE)->text(), QString::fromUtf8(kTextPause));
  w.gate.Release();
  // The end: the controls come back, the progress bar at 0, the engine idle.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.engine.IsRunning(); }, 10000));
  EXPECT_TRUE(w.LockedControlsEnabled(true));
  EXPECT_EQ(w.Progress()->value(), 0);
  int days = 0, sent = 0;
  w.engine.GetProgress(days, sent);
  EXPECT_EQ(days, 5);
  EXPECT_EQ(sent, 5);
  // Every tick the engine dispatched reached both panes.
  ASSERT_TRUE(suitetest::WaitForGui(
      [&] { return panes[0]->QuotesReceived() - before0 == 5 * kTicksADay; }, 5000))
      << panes[0]->QuotesReceived() - before0;
  EXPECT_EQ(panes[1]->QuotesReceived() - before1, 5 * kTicksADay);
  EXPECT_TRUE(panes[0]->PaneTimerActive());
  // The replayed minutes on both panes: each day's 40 ticks, 10 s apart from
  // 09:30:00, make the bars 09:30 to 09:36, the first opening at 3500 and the
  // last closing at 3539.
  for (CQRXCustomGraph* pane : panes) {
    const std::vector<TickValue>* bars = pane->m_graph.ChiefKlineSeries();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->size(), 5u * 7u);
    for (int day = 0; day < 5; ++day) {
      const TickValue& first = (*bars)[7 * day];
      const TickValue& last = (*bars)[7 * day + 6];
      EXPECT_EQ(Time_TimeToString(static_cast<std::int64_t>(first.tradeTime), 0),
                QDate(2025, 3, 3 + day).toString("yyyy-MM-dd").toStdString() + " 09:30:00");
      EXPECT_EQ(first.open, 3500);
      EXPECT_EQ(last.close, 3539);
      EXPECT_EQ(last.high, 3539);
    }
  }
  QTest::qWait(300);
  suitetest::SaveScreenshotIn("tickreel", "replay_done", *w.dlg);
  // The settings line of the start: capital, the days at midnight, count, unit, speed.
  const std::string saved = w.dir.read("user/u1/Tickreel_Cfg.json");
  const std::string line = "1000000/" + std::to_string(QDateTime(QDate(2025, 3, 3), QTime(0, 0)).toSecsSinceEpoch()) +
                           "/" + std::to_string(QDateTime(QDate(2025, 3, 7), QTime(0, 0)).toSecsSinceEpoch()) +
                           "/1/1/99";
  EXPECT_NE(saved.find("\"data\" : \"" + line + "\""), std::string::npos) << saved;
  // 停止 afterwards: 暂  停 and unlocked.
  w.Click(IDC_BTN_STOP);
  EXPECT_EQ(w.Button(IDC_BTN_PAUSE)->text(), QString::fromUtf8(kTextPause));
}

// A replay from 03-05: each K-line pane first takes its history up to the
// day before (the installation's minute day files of 03-03 and 03-04, five
// bars a day from 09:00), then the replayed minutes of 03-05 to 03-07; the
// series runs strictly forward in time across the seam, no day twice.
TEST(ReplayRun, ThePanesHistoryEndsWhereTheReplayedDaysBegin) {
  RunWindow w;
  // The trade-date index the tick server would give (it does not answer here).
  std::string tickHost;
  int tickPort = 0;
  File_GetSeverValue(tickHost, tickPort, SERVER_TICK);
  File_SetTickServer("127.0.0.1", "1");
  w.dir.write("hisdata/index/rb2505.json",
              R"({"dataTime":["20250303","20250304","20250305","20250306","20250307"],)"
              R"("dataCode":["rb2505","rb2505","rb2505","rb2505","rb2505"]})");
  std::vector<double> history;
  for (const int day : {3, 4}) {
    std::string bytes;
    for (int i = 0; i < 5; ++i) {
      TickValue bar;
      std::snprintf(bar.instrumentCode, sizeof bar.instrumentCode, "rb2505");
      bar.tradeTime = static_cast<double>(Time_MakeLocal(2025, 3, day, 9, i, 0));
      bar.open = bar.high = bar.low = bar.close = 3400 + 10 * day + i;
      bar.volume = 5;
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
      history.push_back(bar.tradeTime);
    }
    w.dir.write("hisdata/f/rb2505-f-2025030" + std::to_string(day) + ".dat", bytes);
  }
  w.Open();
  const std::vector<CQRXCustomGraph*> panes = w.TwoRbPanes();
  ASSERT_EQ(panes.size(), 2u);
  w.SetDays(QDate(2025, 3, 5), QDate(2025, 3, 7));
  w.SetSpeed(99);
  w.Click(IDC_BTN_START);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.engine.IsRunning(); }, 10000));
  File_SetTickServer(tickHost, tickPort != 0 ? std::to_string(tickPort) : std::string());
  // The history's ten bars, then 09:30 to 09:36 of each replayed day.
  std::vector<double> expected = history;
  for (const int day : {5, 6, 7})
    for (int minute = 30; minute <= 36; ++minute)
      expected.push_back(static_cast<double>(Time_MakeLocal(2025, 3, day, 9, minute, 0)));
  for (CQRXCustomGraph* pane : panes) {
    suitetest::WaitForGui([&] {
      const std::vector<TickValue>* bars = pane->m_graph.ChiefKlineSeries();
      return bars != nullptr && bars->size() >= expected.size();
    }, 5000);
    const std::vector<TickValue>* bars = pane->m_graph.ChiefKlineSeries();
    ASSERT_NE(bars, nullptr);
    std::vector<std::string> times, wanted;
    for (const TickValue& bar : *bars) times.push_back(Time_TimeToString(static_cast<std::int64_t>(bar.tradeTime), 0));
    for (const double t : expected) wanted.push_back(Time_TimeToString(static_cast<std::int64_t>(t), 0));
    EXPECT_EQ(times, wanted);
  }
}

TEST(ReplayRun, BadInputStartsNothing) {
  RunWindow w;
  w.Open();
  const QDate today = QDate::currentDate();
  struct Case {
    QDate from, to;
    const char* capital;
    const char* text;
  } cases[] = {
      {today.addDays(-3), today.addDays(1), "1000000", kTextBadDates},
      {today.addDays(-3), today.addDays(-4), "1000000", kTextBadDates},
      {today.addDays(-3), today, "0", kTextCapitalNotPositive},
  };
  for (const Case& c : cases) {
    w.answers->messageBoxes.clear();
    w.SetDays(c.from, c.to);
    static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CAPITAL))->setText(c.capital);
    w.Click(IDC_BTN_START);
    ASSERT_EQ(w.answers->messageBoxes.size(), 1u) << c.text;
    EXPECT_EQ(w.answers->messageBoxes[0].text, c.text);
    EXPECT_EQ(w.answers->messageBoxes[0].caption, kReplayBoxCaption);
    EXPECT_FALSE(w.engine.IsRunning());
    EXPECT_TRUE(w.LockedControlsEnabled(true));
  }
  // A page without K-line panes: the replay ends at once, said, and the
  // window is never left running.
  w.Page()->ReplacePaneWithList("自选", 0);
  ASSERT_TRUE(w.Page()->FocusedGraph() == nullptr);
  w.answers->messageBoxes.clear();
  static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CAPITAL))->setText("1000000");
  w.SetDays(today.addDays(-3), today);
  w.Click(IDC_BTN_START);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !w.engine.IsRunning(); }, 5000));
  EXPECT_TRUE(w.LockedControlsEnabled(true));
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, kTextNoTickData);
  // A capital typed above 1亿 goes back to the last accepted one.
  auto* capital = static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CAPITAL));
  capital->clear();
  QTest::keyClicks(capital, "100000001");
  EXPECT_EQ(capital->text(), "10000000");
  EXPECT_EQ(w.answers->messageBoxes.back().text, kTextCapitalMax);
}

// What the window remembers: the start's line comes back at the next opening,
// the count of the cycle too; the close rewrites only the speed.
TEST(ReplayRun, TheSettingsComeBackAndTheCloseStoresTheSpeed) {
  RunWindow w;
  w.dir.write("user/u1/Tickreel_Cfg.json", "{ \"data\" : \"500000/1709222400/1711814400/10/0/150\" }\n");
  w.Open();
  EXPECT_EQ(static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CAPITAL))->text(), "500000");
  EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_DATE_BEGIN))->date(), QDate(2024, 3, 1));
  EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_DATE_END))->date(), QDate(2024, 3, 31));
  // The saved count, not the unit's first value (5 for seconds).
  EXPECT_EQ(static_cast<QLineEdit*>(w.dlg->Control(IDC_EDIT_CYCLE))->text(), "10");
  EXPECT_EQ(static_cast<QComboBox*>(w.dlg->Control(IDC_COMBO_CYCLE_UNIT))->currentIndex(), 0);
  EXPECT_EQ(static_cast<QLabel*>(w.dlg->Control(IDC_STATIC_SPEED))->text(), "100");
  w.SetSpeed(35);
  // The close saves the pages too: the page list comes back.
  std::filesystem::remove(w.dir / "user/u1/workSpace/workSpaceList.jn");
  w.dlg->close();
  EXPECT_TRUE(std::filesystem::exists(w.dir / "user/u1/workSpace/workSpaceList.jn"));
  EXPECT_NE(w.dir.read("user/u1/Tickreel_Cfg.json").find("\"500000/1709222400/1711814400/10/0/35\""),
            std::string::npos);
  // The strategies' file: one record for each model of the process, by its code and name.
  std::vector<AutoTradeParam> models;
  Modal_GetAllDataForTickreel(models);
  const std::string policies = w.dir.read("user/u1/High_Policy_Cfg.json");
  if (models.empty()) {
    EXPECT_EQ(policies, "null\n");
  }
  for (const AutoTradeParam& m : models)
    EXPECT_NE(policies.find("\"" + m.strCode + "/" + m.strCodeName + "/" + m.strPolicyModel + "/0/0/"), std::string::npos)
        << policies;
}

// The sender hands quotes while the window thread destroys the chart page
// (the window closes): the hand-offs before reach the page, those during and
// after go nowhere, and none touches the page once it has begun to go.
TEST(ReplayRun, QuotesHandedWhileThePageGoesAreDropped) {
  RunWindow w;
  std::function<void(const QuoteRecord&)> dispatch;
  w.Open([&dispatch](CTickreelDlg::Services& s) { dispatch = s.dispatchTick; });
  ASSERT_TRUE(dispatch);
  const std::vector<CQRXCustomGraph*> panes = w.TwoRbPanes();
  ASSERT_EQ(panes.size(), 2u);
  QuoteRecord quote{};
  std::snprintf(quote.instrumentCode, sizeof quote.instrumentCode, "rb2505");
  quote.tradeTime = static_cast<double>(Time_MakeLocal(2025, 3, 3, 9, 30, 0));
  quote.open = quote.high = quote.low = quote.close = 3500;
  std::atomic<bool> stop{false};
  std::atomic<long> handed{0};
  std::thread sender([&] {
    while (!stop.load()) {
      dispatch(quote);
      ++handed;
    }
  });
  const int before = panes[0]->QuotesReceived();
  const bool reached = suitetest::WaitForGui([&] { return panes[0]->QuotesReceived() > before; }, 5000);
  // The page goes with its window while the sender keeps handing.
  w.dlg.reset();
  const long atClose = handed.load();
  const bool wentOn = suitetest::WaitUntil([&] { return handed.load() > atClose + 10000; }, std::chrono::seconds(10));
  stop = true;
  sender.join();
  EXPECT_TRUE(reached) << "quotes reached the page while it lived";
  EXPECT_TRUE(wentOn) << "hand-offs after the page went return at once";
  QApplication::processEvents();  // no queued delivery is left for the gone page
  dispatch(quote);
}

}  // namespace
