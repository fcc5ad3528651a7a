// The replay window as the run and trading tests drive it: the program's window
// services over a page of rb2505 K-line panes, the engine replaying a week of
// rb2505 day files (20250303 to 20250307, 40 ticks a day, the price rising by
// one a tick from 3500 at 09:30:00, bid and ask one below and above) through the
// framework's trading core, K-line store and strategy host; only where the
// files come from and the pause after a tick are the test's (`gate`).
#pragma once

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
#include "../src/compose.h"
#include "trading/condition.h"
#include "trading/order_entry.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "foundation/install.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "tickreel/handletick.h"
#include "tickreel_dlg.h"
#include "two_rb_panes.h"
#include "ui/prompt.h"
#include "workspace/custom_graph.h"
#include "workspace/page_window.h"

namespace {

constexpr int kTicksADay = 40;
const char* const kDays[] = {"20250303", "20250304", "20250305", "20250306", "20250307"};

// Holds the sender once `holdAt` ticks have gone, until released.
struct Gate {
  std::mutex lock;
  std::condition_variable cv;
  std::atomic<int> passed{0};
  int holdAt = -1;
  bool released = false;
  // Sleep the engine's pause after each tick too (off: the gate only counts).
  bool sleeps = false;
  void Wait(int ms) {
    if (sleeps && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::unique_lock hold(lock);
    if (++passed == holdAt) cv.wait_for(hold, std::chrono::seconds(20), [this] { return released; });
  }
  void Release() {
    {
      std::lock_guard hold(lock);
      released = true;
    }
    cv.notify_all();
  }
};

struct RunWindow {
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer answering{answers};
  CHandleTickClass engine;
  Gate gate;
  std::vector<std::string> files;
  std::unique_ptr<CTickreelDlg> dlg;

  RunWindow() {
    // rb2505 and its trading hours, as the contract service has them.
    CFuturesInstrumentInfo::Reset();
    File_Init(&File_TerminalDataFiles());
    dir.write("update/Instrument.json", R"json({"SHFE": {"name": "上期所", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "1",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    dir.write("update/OneYearGoods.json", R"({"alldata":[{"hy":"rb2505","starttime":1715788800,"endtime":1747238400}]})");
    CFuturesInstrumentInfo::OneYearGoodsInit();
    CFuturesInstrumentInfo::SetGoodsReady(true);
    CFuturesInstrumentInfo::SetUserId("u1", "", "", 0, "");
    // The bars' trading hours: the installation's rules.
    std::filesystem::create_directories(dir / "config");
    std::filesystem::copy_file(suitetest::BuiltSuiteDir() + "/config/tradingtimerule.json",
                               dir / "config/tradingtimerule.json");
    TradingTimeRule_Release();
    TradingTimeRule_Init();
    // Strategy ids from this installation's counter (the process's table was
    // made in the first test's installation, which is gone by now).
    Pm_GetPolicyIdTable().strPath = dir / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    // The sessions a hand order is checked against: the installation's.
    std::filesystem::copy_file(suitetest::BuiltSuiteDir() + "/config/codeTime.txt", dir / "config/codeTime.txt");
    g_pInstrumentClass->ReadCodeTime();
    // rb2505's day files, a price rising by one a tick.
    for (const char* day : kDays) {
      const std::string file = dir.path() + "/rb2505-t-" + day + ".dat";
      std::ofstream out(file, std::ios::binary);
      const std::string text = std::string(day).substr(0, 4) + "-" + std::string(day).substr(4, 2) + "-" +
                               std::string(day).substr(6, 2) + " 09:30:00";
      const double start = static_cast<double>(Time_StringToTime(text, 0));
      for (int i = 0; i < kTicksADay; ++i) {
        TickValue t;
        t.tradeTime = start + 10 * i;
        t.open = t.high = t.low = 3500;
        t.close = 3500 + i;
        t.high = t.close;
        t.volume = 10 + i;
        t.buyPrice = t.close - 1;
        t.sellPrice = t.close + 1;
        out.write(reinterpret_cast<const char*>(&t), sizeof t);
      }
      files.push_back(file);
    }
    TickReplaySteps steps;
    steps.listFiles = [this](const std::string& code, const std::string&, const std::string&,
                             std::vector<std::string>& out) {
      if (code == "rb2505") out = files;
    };
    steps.fetchFile = [](const std::string&) {};
    steps.wait = [this](int ms) { gate.Wait(ms); };
    engine.SetSteps(steps);
  }
  ~RunWindow() {
    gate.Release();
    engine.Stop();
    dlg.reset();
    if (m_bTrading) {
      Trade_GetConditions().Stop();
      Trade_GetConditions().DelAllCondition(false);
      ReleaseReplay();
    }
    CFuturesInstrumentInfo::Reset();
    TradingTimeRule_Release();
  }
  // Hand orders fill: order entry and the local matcher as the program has
  // them, priced at this engine's last ticks (the program's is the one
  // engine), and the condition orders' thread its trading start starts;
  // undone when the window goes.
  void UseTradingCore() {
    ComposeReplay(engine);
    Trade_SetLastTickFun([this](TickValue& out, const std::string& code) {
      if (!engine.GetCodeLastTick(code, out)) out = TickValue();
    });
    Trade_GetConditions().Start();
    m_bTrading = true;
  }
  bool m_bTrading = false;

  // `adjust`: what the test changes in the program's services.
  void Open(const std::function<void(CTickreelDlg::Services&)>& adjust = {}) {
    auto catalogue = CandlesOnlyCatalogue;
    CTickreelDlg::Services services = Tickreel_WindowServices(engine, catalogue);
    if (adjust) adjust(services);
    dlg = std::make_unique<CTickreelDlg>("u1", std::move(services));
    dlg->resize(1700, 860);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  CQRXWnd* Page() const { return dynamic_cast<CQRXWnd*>(dlg->Pane(kPaneChart)); }
  // The page's two K-line panes, both of rb2505.
  std::vector<CQRXCustomGraph*> TwoRbPanes() { return Replay_SplitIntoTwoRbPanes(*Page()); }
  QPushButton* Button(int id) const { return static_cast<QPushButton*>(dlg->Control(id)); }
  void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
  void SetDays(QDate from, QDate to) {
    static_cast<QDateEdit*>(dlg->Control(IDC_DATE_BEGIN))->setDate(from);
    static_cast<QDateEdit*>(dlg->Control(IDC_DATE_END))->setDate(to);
  }
  void SetSpeed(int speed) { static_cast<QSlider*>(dlg->Control(IDC_SLIDER_SPEED))->setValue(speed); }
  QProgressBar* Progress() const { return static_cast<QProgressBar*>(dlg->Control(IDC_PROGRESS)); }
  bool LockedControlsEnabled(bool enabled) const {
    for (const int id : dlg->ControlLockList())
      if (dlg->Control(id)->isEnabled() != enabled) return false;
    return true;
  }
};
}  // namespace
