// The floating real-time profit-and-loss window tried as a trader would:
// open it with 账户, switch tabs, lower the transparency from the data list,
// close and reopen; screenshots in build/screenshots/realtime_curve/.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/tab_ctrls.h"
#include "foundation/ui_events.h"
#include "marketdata/contracts.h"
#include "realtime/realtime_windows.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

// Drives the floating curve window inside one Qt process, with fixed figures in place of a live
// account and a temporary installation folder for its settings file. The fixture opens the window
// through the same call as the navigation button, and the tests then act on it by named UI events,
// synthetic mouse and key input or direct tab selection. The window takes its data through
// callbacks into the fixture, so changing a figure between two refreshes is how a test simulates
// new data. Named events go through a process-wide registry, which is emptied around each test.
// Destroying the window writes its settings, so the folder and the figures have to outlive it.
void Screenshot(const std::string& name, QWidget& widget) {
  // Saving an image does not create missing folders, and an existing folder is no error here.
  std::filesystem::create_directories(REALTIME_SCREENSHOT_DIR);
  // The window alone; the running terminal's road writes the plain names.
  const std::string path = std::string(REALTIME_SCREENSHOT_DIR) + "/window_" + name + ".png";
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG")) << path;
}

// Fixture figures: an account in profit, three per-trade and two per-day points.
struct Figures {
  AccountShowInfo account;
  // The two lists differ in length, four points against two, so the size of the curve cache tells
  // which one a tab has loaded.
  std::vector<MoneyPoint> perTrade = {{0, 1717344000}, {1250.5, 1717390061}, {-380.25, 1717400000}, {2210, 1717410000}};
  std::vector<MoneyPoint> perDay = {{1000000, 1717257600}, {1000250.5, 1717344000}};
  int perTradeCalls = 0;
  Figures() {
    account.strAvailable = "985400.5";
    account.strDynamicEquity = "1002210";
    account.strStaticEquity = "1000000";
    account.strTotalProfit = "12.5";
    account.strCloseProfit = "2222.5";
    account.strPositionProfit = "-2210";
    account.strMargin = "16800";
    account.strPreBalance = "1000000";
    account.strCommission = "12.5";
  }
  // The callbacks capture this object and read its fields when called, not when the sources are
  // made. A later change to a list therefore shows at the next refresh, and the object must
  // neither move nor die while a window holds them.
  RealTimeCurveSources Sources() {
    RealTimeCurveSources s;
    s.account = [this] { return account; };
    s.perTrade = [this](bool) {
      ++perTradeCalls;
      return perTrade;
    };
    s.perDay = [this] { return perDay; };
    return s;
  }
};

class RealTimeCurveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers sit in a registry shared by the process, so any left by an earlier test would also
    // answer this test's events.
    UiEvent_Clear();
    // The id names the settings folder, so it has to agree with the "u1" in SettingsPath.
    CFuturesInstrumentInfo::SetUserId("u1", "", "", 0, "");
  }
  void TearDown() override {
    // The window goes first, while its figures and the temporary folder still exist: its
    // destructor writes the settings and takes its handlers out of the registry.
    holder.reset();
    UiEvent_Clear();
  }
  // A press on the navigation bar's 账户 of user u1.
  CRealTimeProfitAndLossCurveCtrl& Open() {
    // With an empty holder this creates the window; with a hidden one it shows the same object
    // again, so references from an earlier call stay good until the holder is reset.
    RealTimeCurve_OnAccountButton(holder, figures.Sources());
    return *holder;
  }
  std::string SettingsPath() const { return install.path() + "/user/u1/ProfitLossCurveCfg.json"; }
  static QPoint ScreenCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }

  // Members are destroyed in reverse order, so even without TearDown the window would go before
  // the figures and the folder it uses.
  suitetest::TempInstallDir install;
  Figures figures;
  std::unique_ptr<CRealTimeProfitAndLossCurveCtrl> holder;
};

TEST_F(RealTimeCurveWindow, TheFirstPressShowsTheGridCentredTopmostOpaqueAndCloseThenPressKeepsThePlace) {
  // The user's folder exists beforehand, so the later check that no settings file appeared cannot
  // pass merely because there was nowhere to write it.
  std::filesystem::create_directories(install.path() + "/user/u1");
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(280, 350));
  // Halving whole-pixel sizes can shift a centre by a pixel on each axis, hence the allowance of 2
  // in total.
  EXPECT_LE((w.geometry().center() - ScreenCentre()).manhattanLength(), 2);
  EXPECT_TRUE(w.IsTopmost());
  EXPECT_EQ(w.Alpha(), 255);
  EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
  CNoteListEx* grid = w.Content()->AccountGrid();
  EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "985400.50");
  EXPECT_EQ(grid->item(3, 1)->foreground().color(), QColor(255, 0, 0));  // 总盈亏 12.5: red
  // The position profit itself is -2210, so a colour taken from its own sign would not match the
  // red of the total, 12.5.
  EXPECT_EQ(grid->item(5, 1)->foreground().color(), QColor(255, 0, 0));  // 持仓盈亏 follows the total
  EXPECT_EQ(grid->item(4, 1)->foreground().color(), QColor(0xB4, 0xB4, 0xB4));
  Screenshot("grid_mode", w);

  const QRect before = w.geometry();
  UiEvent_Emit("close");
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));  // hiding writes nothing
  Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry(), before);
}

TEST_F(RealTimeCurveWindow, CurveTabsAreFixed800By460AndTheAccountTabIsResizableInHeight) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  w.Content()->SelectTab(1);
  EXPECT_EQ(w.size(), QSize(800, 460));
  EXPECT_EQ(w.minimumSize(), QSize(800, 460));
  EXPECT_EQ(w.maximumSize(), QSize(800, 460));
  EXPECT_EQ(w.TabIndex(), 1);
  EXPECT_TRUE(w.Content()->Curve()->isVisible());
  EXPECT_FALSE(w.Content()->AccountGrid()->isVisible());
  EXPECT_EQ(w.Content()->CurveCache().size(), figures.perTrade.size());
  Screenshot("curve_mode", w);

  // The count is read after the first curve tab has drawn, so the next check sees just the one
  // redraw caused by going from four points to two.
  const int draws = w.Content()->DrawCount();
  w.Content()->SelectTab(2);  // raises no "change_tab": the kept tab stays 1
  EXPECT_EQ(w.TabIndex(), 1);
  EXPECT_EQ(w.Content()->DrawCount(), draws + 1);
  EXPECT_EQ(w.Content()->CurveCache().size(), figures.perDay.size());
  EXPECT_EQ(w.size(), QSize(800, 460));

  w.Content()->SelectTab(0);
  EXPECT_EQ(w.TabIndex(), 0);
  EXPECT_EQ(w.size(), QSize(280, 350));
  EXPECT_EQ(w.minimumSize(), QSize(280, 350));
  EXPECT_EQ(w.maximumSize(), QSize(280, 700));
  w.resize(280, 600);
  EXPECT_EQ(w.size(), QSize(280, 600));
  // Both limits apply: the width is fixed at 280 because minimum and maximum agree, and 900 is cut
  // to the maximum height of 700.
  w.resize(400, 900);
  EXPECT_EQ(w.size(), QSize(280, 700));
}

TEST_F(RealTimeCurveWindow, EqualPointListsSkipTheRedraw) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  w.Content()->SelectTab(1);
  const int draws = w.Content()->DrawCount();
  w.Content()->RefreshCurve();
  w.Content()->RefreshCurve();
  EXPECT_EQ(w.Content()->DrawCount(), draws);
  // The list keeps its length and changes by 0.01, from 2210 to 2210.01, so comparing sizes alone
  // would miss it.
  figures.perTrade.back().money = 2210.01;  // one value differs
  w.Content()->RefreshCurve();
  EXPECT_EQ(w.Content()->DrawCount(), draws + 1);
  figures.perTrade.push_back({2300, 1717420000});
  w.Content()->RefreshCurve();
  EXPECT_EQ(w.Content()->DrawCount(), draws + 2);
  ASSERT_EQ(w.Content()->CurveCache().size(), 5u);
  EXPECT_EQ(w.Content()->CurveCache().back().money, 2300);
}

TEST_F(RealTimeCurveWindow, TheTransparencyDialogHidesTheDataListAndCancelShowsItAndKeeps30Percent) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  UiEvent_Emit("setting");
  // The list is made on demand, so the condition tests the pointer before asking whether it is
  // visible.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.DataList() && w.DataList()->isVisible(); }));
  CPLCurveManageDlg* list = w.DataList();
  EXPECT_EQ(list->windowTitle().toStdString(), "盈亏曲线管理");
  EXPECT_EQ(list->List()->rowCount(), static_cast<int>(figures.perTrade.size()));
  EXPECT_EQ(list->List()->item(1, 1)->text().toStdString(), "1250.50");
  EXPECT_EQ(list->List()->horizontalHeaderItem(2)->text().toStdString(), "保存时间");
  EXPECT_TRUE(list->TransparencyButton()->isVisible());
  EXPECT_FALSE(list->ClearButton()->isVisible());
  EXPECT_FALSE(list->KeepButton()->isVisible());
  Screenshot("data_list", *list);

  QTest::mouseClick(list->TransparencyButton(), Qt::LeftButton);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return w.TransparencyDialog() && w.TransparencyDialog()->isVisible(); }));
  // Waited for separately, since the dialog may be visible before the list has gone.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !list->isVisible(); }));
  CDlgRealTimeTransparentSetting* dialog = w.TransparencyDialog();
  EXPECT_EQ(dialog->Slider()->value(), 100);
  EXPECT_EQ(dialog->Slider()->minimum(), 30);
  EXPECT_EQ(dialog->Slider()->maximum(), 100);
  dialog->Slider()->setValue(30);
  // 30 percent of 255 is 76.5, and the fraction is dropped.
  EXPECT_EQ(w.Alpha(), 76);  // at once, while the slider moves
  EXPECT_NEAR(w.windowOpacity(), 76 / 255.0, 0.01);
  Screenshot("transparency", *dialog);

  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return list->isVisible(); }));
  EXPECT_EQ(w.Alpha(), 76);  // Cancel keeps it
  EXPECT_EQ(w.DataList(), list);  // created once, shown again
}

TEST_F(RealTimeCurveWindow, TheDataListFillsAgainWhenTheServerRefreshItStartedHasEnded) {
  bool refreshing = true;
  // The list's callback refers to this local by reference, so it is declared before the list and
  // outlives it.
  RealTimeCurveSources sources = figures.Sources();
  sources.refreshing = [&refreshing] { return refreshing; };
  CPLCurveManageDlg list([&sources] { return sources.perTrade(true); }, sources.refreshing);
  EXPECT_EQ(list.List()->rowCount(), 4);
  // The new points are in place before the flag falls, so the fill that follows the end of the
  // refresh finds two rows instead of four.
  figures.perTrade = {{0, 1717344000}, {900, 1717350000}};  // the server's curve arrived
  refreshing = false;
  ASSERT_TRUE(suitetest::WaitForGui([&] { return list.List()->rowCount() == 2; }));
  EXPECT_EQ(list.List()->item(1, 1)->text().toStdString(), "900.00");

  CPLCurveManageDlg empty([] { return std::vector<MoneyPoint>{}; });
  EXPECT_EQ(empty.List()->rowCount(), 0);  // the header only
  EXPECT_EQ(empty.List()->columnCount(), 3);
}

TEST_F(RealTimeCurveWindow, TransparentChangeSetsTheAlpha) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  struct Case { int percent, alpha; };
  // The results are cut, not rounded up: 30 gives 76.5 and so 76, while 64 gives 163.2 and so 163.
  for (const Case& c : {Case{30, 76}, Case{100, 255}, Case{64, 163}}) {
    int value = c.percent;
    UiEvent_Emit(value, "transparent_change");
    EXPECT_EQ(w.Alpha(), c.alpha) << c.percent;
  }
}

TEST_F(RealTimeCurveWindow, EscAndEnterNeitherCloseNorHide) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  // The casts give the three pointers one common type, which the braced list needs. The keys go
  // straight to each widget, whichever has the focus.
  for (QWidget* target : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.Content()),
                          static_cast<QWidget*>(w.Content()->AccountGrid())}) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tried.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(target, key);
      EXPECT_TRUE(w.isVisible()) << key;
    }
  }
}

Json::Value ReadJson(const std::string& path) {
  std::ifstream in(path);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  // A fatal assertion cannot be used in a function that returns a value, so a missing or malformed
  // file is recorded as a failure and the caller goes on with what was read.
  EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  return root;
}

TEST_F(RealTimeCurveWindow, DestructionWritesTheSixKeysAndTheNextWindowReadsThem) {
  std::filesystem::create_directories(install.path() + "/user/u1");
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  w.Content()->SelectTab(1);
  int percent = 45;
  UiEvent_Emit(percent, "transparent_change");
  w.move(40, 60);
  // Taken before the reset, because the reference dangles once the holder lets the window go.
  const QRect frame = w.frameGeometry();
  holder.reset();
  const Json::Value root = ReadJson(SettingsPath());
  EXPECT_EQ(root.getMemberNames().size(), 6u);
  // Exactly 45 is expected, although 45 percent of 255 is 114.75 and no whole alpha value matches
  // it.
  EXPECT_EQ(root["transparent"].asDouble(), 45.0);
  EXPECT_EQ(root["pos_left"].asInt(), frame.left());
  EXPECT_EQ(root["pos_top"].asInt(), frame.top());
  // The stored right and bottom lie just outside the window: a left of 40 with a width of 800
  // gives 840, where QRect's own right() would give 839.
  EXPECT_EQ(root["pos_right"].asInt(), frame.left() + 800);
  EXPECT_EQ(root["pos_bottom"].asInt(), frame.top() + 460);
  EXPECT_EQ(root["tab_sel"].asInt(), 1);

  // The holder is empty, so this is a new window and its state can only come from the file.
  CRealTimeProfitAndLossCurveCtrl& again = Open();
  EXPECT_EQ(again.TabIndex(), 1);
  EXPECT_EQ(again.Content()->CurrentTab(), 1);
  EXPECT_EQ(again.size(), QSize(800, 460));
  EXPECT_EQ(again.pos(), QPoint(40, 60));
  EXPECT_EQ(again.Alpha(), CurveWindowState::AlphaFromPercent(45));
}

TEST_F(RealTimeCurveWindow, AStoredTransparencyBelow30OpensAt30) {
  std::filesystem::create_directories(install.path() + "/user/u1");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // window opens and reads it.
  std::ofstream(SettingsPath()) << R"({"transparent": 5, "tab_sel": 0, "pos_left": 0, "pos_top": 0, "pos_right": 0, "pos_bottom": 0})";
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  EXPECT_EQ(w.Alpha(), 76);
  EXPECT_LE((w.geometry().center() - ScreenCentre()).manhattanLength(), 2);  // no stored place: centred
}

TEST_F(RealTimeCurveWindow, TheTitleBarDragMovesTheWholeWindowAndItsButtonsHideAndMinimise) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  w.move(100, 100);
  QWidget* title = w.Content()->TitleBar();
  const QPoint local(120, 12);
  // Worked out before the drag, since the title bar's screen position changes as soon as the
  // window moves.
  const QPoint global = title->mapToGlobal(local);
  QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, local);
  // The event is built by hand to state the screen position and the held left button. An offset of
  // (50, 30) from (100, 100) should bring the window to (150, 130).
  QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(50, 30)), QPointF(global + QPoint(50, 30)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(title, &move);
  QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, local + QPoint(50, 30));
  EXPECT_EQ(w.pos(), QPoint(150, 130));

  QTest::mouseClick(w.Content()->TitleBar()->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  Open();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(RealTimeCurveWindow, TheBorderPressAsksForAResizeFromItsEdge) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  // The last pixel of a 280 by 350 window, so it touches the right and bottom edges together.
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(279, 349));
  EXPECT_EQ(w.LastResizeEdges(), Qt::RightEdge | Qt::BottomEdge);
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(279, 349));
  // Column 0 at a height well away from the corners, so the left edge alone should answer.
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(0, 100));
  EXPECT_EQ(w.LastResizeEdges(), Qt::LeftEdge);
}

TEST_F(RealTimeCurveWindow, OtherWindowsKeepTheirHandlersAndTheWindowsGoWithIt) {
  int other = 0, calls = 0;
  // Registered under an event name of its own owner, the address of a local, so removing the
  // window's handlers must leave this one in place.
  UiEvent_Register(std::function<void()>([&calls] { ++calls; }), "fresh_acc_info_grid", &other);
  Open();
  UiEvent_Emit("fresh_acc_info_grid");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(UiEventRegistry::Instance().Count("close"), 1u);
  holder.reset();
  EXPECT_EQ(UiEventRegistry::Instance().Count("close"), 0u);
  UiEvent_Emit("close");  // nothing left to reach
  UiEvent_Emit("fresh_acc_info_grid");
  EXPECT_EQ(calls, 2);
}

TEST_F(RealTimeCurveWindow, TheFundCurvePageOpensEncodedThroughTheOpener) {
  CRealTimeProfitAndLossCurveCtrl& w = Open();
  std::vector<std::string> opened;
  w.SetFundCurveSite("http://127.0.0.1:8080");
  // The opener is replaced by a recorder, so the test can read the address and no page is
  // launched.
  w.SetOpener([&opened](const std::string& address) { opened.push_back(address); });
  // The space becomes "+", "&" becomes "%26" and ";" becomes "%3B", while the hyphen stays. A bare
  // "&" would end the appkey value early.
  std::string key = "u1 & x;rm -rf";
  UiEvent_Emit(key, "open_detail_profitloss");
  std::string empty;
  // An empty key opens nothing, which is why the list still holds a single address.
  UiEvent_Emit(empty, "open_detail_profitloss");
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "http://127.0.0.1:8080/highcharts/Fundcurve.html?appkey=u1+%26+x%3Brm+-rf"}));
}

}  // namespace
