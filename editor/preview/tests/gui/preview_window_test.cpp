// The preview window off screen, in a throw-away installation with the test
// strategy module as "MaCross" (one parameter, N = 3).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>

#include <filesystem>

#include "chart/chart_control.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "platform/json.h"
#include "preview/dlg_preview_kline.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// The window code takes these paths relative to the throw-away installation, and the tests read
// the same files back through `install`. One is the user's own file, the other the strategy's
// configuration.
const std::string kUserFile = "user/u1/PreviewKlineCfg.json";
const std::string kStrategyFile = "system/user/u1/MaCross.json";

// Each test gets its own installation, module copies and recorded prompts. Members are destroyed
// in reverse order, so the installation and the answerer outlive the window even if a test leaves
// it open.
struct PreviewWindow : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  // While this object lives, prompts go to `answers` and are recorded there, so a message box does
  // not wait for a user.
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CDlgPreViewKline> dlg;
  std::vector<std::int64_t> fetched;
  // A fixed clock keeps the date checks repeatable: with today at 2025-06-04, the test below can
  // count on 2025-06-05 being refused and 2025-05-30 being accepted.
  const std::int64_t now = Time_StringToTime("2025-06-04 10:00:00", 0);

  // The module host and the policy table are process-wide, so their paths and the last id are set
  // again before each test. The folders are set before Pm_Init, and the strategy module is
  // registered only after it.
  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_SetSystemType(0);
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
    Pm_RegisterRunModule("MaCross", std::string(HOST_TEST_MODULES) + "/hostma.so");
  }
  // The window goes first because it holds an evaluation runner. Only then are the evaluation and
  // the module host released and the global paths emptied, so the next test does not inherit
  // folders that are already gone.
  void TearDown() override {
    dlg.reset();
    Evaluation_Release();
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    File_SetLogFilePath("");
  }
  PreviewServices Services() {
    PreviewServices s;
    s.codeName = [](const std::string& code) { return code == "rb2505" ? std::string("螺纹钢2505") : std::string(); };
    s.pickContract = [](QWidget*, std::string& code, std::string& name) {
      code = "rb2505";
      name = "螺纹钢2505";
      return true;
    };
    s.infoRows = [this](std::int64_t t) {
      // Each call is logged with its bar time, which lets the cursor test count fetches instead of
      // only looking at the grid.
      fetched.push_back(t);
      return std::vector<std::vector<std::string>>{{"1", "MaCross", "金叉 开多"}};
    };
    s.now = [this] { return now; };
    s.userFile = kUserFile;
    s.strategyFile = kStrategyFile;
    s.defaultChartCode = "rb2505";
    return s;
  }
  // The edge bar does not exist at once after show(), so the helper waits for it and then lets
  // pending layout events run. A failed ASSERT in here leaves only this helper, not the calling
  // test.
  void Open(const std::string& name) {
    dlg = std::make_unique<CDlgPreViewKline>(Services());
    dlg->SetStrategy(name);
    dlg->resize(1200, 800);
    dlg->show();
    ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->UpDownEdge() != nullptr; }));
    QApplication::processEvents();
  }
  template <class W>
  W* C(int id) {
    // The cast is unchecked: W has to be the real widget class behind the id.
    return static_cast<W*>(dlg->Control(id));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  Json::Value Read(const std::string& file) const {
    Json::Value v;
    // The parse result is not looked at, so a missing or broken file shows up only in the
    // expectations on the values read from it.
    plat::ParseJsonObject(install.read(file), v, nullptr);
    return v;
  }
  void Shot(const char* name) {
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(dlg->grab().save(QString(SCREENSHOT_DIR) + "/" + name));
  }
};

TEST_F(PreviewWindow, OpensWithTheStrategyItsDefaultsAndParameters) {
  Open("MaCross");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(dlg->windowTitle().toStdString(), "策略评测-MaCross");
  // Asked for 1200 wide, it opens at the screen's width.
  const QRect screen = dlg->screen()->availableGeometry();
  // A precondition of the test, not a result: on a screen of 1200 pixels or more the width would
  // not be cut and the next check would prove nothing.
  ASSERT_LT(screen.width(), 1200);
  EXPECT_EQ(dlg->width(), screen.width());
  EXPECT_EQ(Evaluation_RunnerCount(), 1);
  // New user: the defaults.
  EXPECT_EQ(C<QLineEdit>(CDlgPreViewKline::IDC_CODE)->text().toStdString(), "ruZL");
  EXPECT_EQ(C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->text().toStdString(), "100000000");
  EXPECT_EQ(C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE)->value(), 1);
  EXPECT_EQ(C<QComboBox>(CDlgPreViewKline::IDC_UNIT)->currentText().toStdString(), " 分钟");
  EXPECT_EQ(C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE)->maximum(), 120);
  // The strategy's parameter in the grid, a spin cell.
  ASSERT_EQ(dlg->ParamGrid()->rowCount(), 1);
  EXPECT_EQ(dlg->ParamGrid()->item(0, 0)->text().toStdString(), "N");
  EXPECT_EQ(dlg->ParamGrid()->item(0, 1)->text().toStdString(), "3");
  // The text alone would look the same in a plain cell, so the cell's class is checked as well.
  EXPECT_NE(dynamic_cast<CGridCellSpin*>(dlg->ParamGrid()->item(0, 1)), nullptr);
  // The chart in region 0, the grids in their regions.
  ASSERT_EQ(dlg->Charts().size(), 1u);
  // The region stores right and bottom edges while QRect takes a width and a height, hence the
  // conversion.
  const gdi::RECT& r0 = dlg->Layout().m_rc[PreviewLayout::kCharts];
  EXPECT_EQ(dlg->Charts()[0]->geometry(), QRect(r0.left, r0.top, r0.Width(), r0.Height()));
  EXPECT_EQ(dlg->Charts()[0]->objectName().toStdString(), "StockGraph");
  // The chart of the default contract at 1 x 60 seconds.
  const CStockGraph& graph = dlg->Charts()[0]->m_graph;
  EXPECT_EQ(graph.m_instr.contractCode, "rb2505");
  EXPECT_EQ(graph.m_instr.contractName, "") << "the contract service does not describe it here";
  EXPECT_EQ(std::make_pair(graph.m_nCycleValue, graph.m_nCycleUnit), std::make_pair(1, 60));
  EXPECT_EQ(dlg->SummaryGrid()->rowCount(), 9);
  EXPECT_EQ(dlg->SummaryGrid()->columnCount(), 8);
  // The money curve's tab: its plot margins.
  auto* curve = dlg->findChild<CQXCurveCtrlEx*>("Curve");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(std::make_tuple(curve->Settings().marginLeft, curve->Settings().marginTop, curve->Settings().marginRight,
                            curve->Settings().marginBottom),
            std::make_tuple(50, 30, 20, 30));
  Shot("preview.png");
  // Closing leaves no runner.
  dlg->close();
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
}

TEST_F(PreviewWindow, TestSettingsAreCheckedSavedIntoTheStrategyAndDeleted) {
  Open("MaCross");
  // Cycle units: each spin takes its range at once.
  auto* unit = C<QComboBox>(CDlgPreViewKline::IDC_UNIT);
  auto* cycle = C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE);
  unit->setCurrentIndex(0);
  // Step, lower bound, upper bound and position are compared together. Seconds start at 5,
  // although the spin's lower bound is 1.
  EXPECT_EQ(std::make_tuple(cycle->singleStep(), cycle->minimum(), cycle->maximum(), cycle->value()),
            std::make_tuple(5, 1, 1000, 5));
  unit->setCurrentIndex(2);
  EXPECT_EQ(cycle->maximum(), 3);
  unit->setCurrentIndex(1);
  EXPECT_EQ(cycle->maximum(), 120);
  // The unit is minutes again here, so 5 lies inside 1 to 120. It is saved below as nCycle 5 with
  // emCycleType 60.
  cycle->setValue(5);
  // An end date after today, picked in the calendar: refused when it closes.
  auto* end = C<QDateEdit>(CDlgPreViewKline::IDC_END);
  // This date is before today, so it is accepted without a message and becomes the one the window
  // returns to after a refusal.
  end->setDate(QDate(2025, 5, 30));
  ASSERT_TRUE(Messages().empty());
  // The drop-down and close-up handlers are called directly, as the open calendar would. Between
  // them a changed date is not checked; the close checks it, reports it and puts back 30 May.
  dlg->OnEndDropDown();
  end->setDate(QDate(2025, 6, 5));
  EXPECT_TRUE(Messages().empty()) << "not while the calendar is open";
  dlg->OnEndCloseUp();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"日期不能大于今天！"}));
  EXPECT_EQ(end->date(), QDate(2025, 5, 30));
  C<QDateEdit>(CDlgPreViewKline::IDC_START)->setDate(QDate(2025, 5, 26));
  // A parameter stepped above the range: the message, the value kept.
  dlg->ParamGrid()->item(0, 1)->setText("10000001");
  dlg->OnParamStepped();
  EXPECT_EQ(Messages().back(), "请输入0到10000000间的整数值！");
  // The value still has its original form "3". An accepted change is written with six decimals, so
  // 4 becomes "4.000000" below and is saved in that form.
  EXPECT_EQ(dlg->Panes().Values(), (std::vector<std::string>{"3"}));
  dlg->ParamGrid()->item(0, 1)->setText("4");
  dlg->OnParamStepped();
  EXPECT_EQ(dlg->Panes().Values(), (std::vector<std::string>{"4.000000"}));
  // The contract picker, the lock, 保存配置.
  QTest::mouseClick(dlg->Control(CDlgPreViewKline::IDC_PICK), Qt::LeftButton);
  EXPECT_EQ(C<QLineEdit>(CDlgPreViewKline::IDC_CODE)->text().toStdString(), "rb2505");
  C<QCheckBox>(CDlgPreViewKline::IDC_LOCK_CODE)->setChecked(true);
  C<QLineEdit>(CDlgPreViewKline::IDC_CAPITAL)->setText("500000000");
  Shot("preview_settings.png");
  QTest::mouseClick(dlg->Control(CDlgPreViewKline::IDC_SAVE), Qt::LeftButton);
  // Only the start of the message is compared: seven characters of three UTF-8 bytes each make 21
  // bytes.
  EXPECT_EQ(Messages().back().substr(0, 21), "保存配置成功。");
  Json::Value v = Read(kStrategyFile);
  EXPECT_EQ(v["strCode"].asString(), "rb2505");
  EXPECT_EQ(v["strCodeName"].asString(), "螺纹钢2505");
  EXPECT_EQ(v["strParam"].asString(), "4.000000");
  EXPECT_EQ(v["strParamName"].asString(), "N");
  EXPECT_EQ(v["nCycle"].asString(), "5");
  EXPECT_EQ(v["emCycleType"].asString(), "60");
  EXPECT_EQ(v["nLockCode"].asString(), "1");
  // The date is stored as the time of its midnight, in seconds written as text.
  EXPECT_EQ(v["ttEndTime"].asString(), std::to_string(Time_StringToTime("2025-05-30 00:00:00", 0)));
  // The amount is compared as a number, so the test does not depend on how many decimals the file
  // holds.
  EXPECT_EQ(std::atof(v["dInitMoney"].asString().c_str()), 500000000.0);
  // The user's file too; the next opening shows it.
  v = Read(kUserFile);
  EXPECT_EQ(v["strCode"].asString(), "rb2505");
  dlg->close();
  // The old window is destroyed before a new one is opened, so the values seen next must come from
  // the saved file and not from live controls.
  dlg.reset();
  Open("MaCross");
  EXPECT_EQ(C<QLineEdit>(CDlgPreViewKline::IDC_CODE)->text().toStdString(), "rb2505");
  EXPECT_EQ(C<QSpinBox>(CDlgPreViewKline::IDC_CYCLE)->value(), 5);
  EXPECT_EQ(C<QDateEdit>(CDlgPreViewKline::IDC_END)->date(), QDate(2025, 5, 30));
  EXPECT_TRUE(C<QCheckBox>(CDlgPreViewKline::IDC_LOCK_CODE)->isChecked());
  // 删除配置: the file goes with "已删除"; again: nothing.
  const std::size_t before = Messages().size();
  QTest::mouseClick(dlg->Control(CDlgPreViewKline::IDC_DELETE), Qt::LeftButton);
  EXPECT_EQ(Messages().back(), "已删除");
  EXPECT_FALSE(install.exists(kStrategyFile));
  QTest::mouseClick(dlg->Control(CDlgPreViewKline::IDC_DELETE), Qt::LeftButton);
  EXPECT_EQ(Messages().size(), before + 1);
  // 停止 without a run changes nothing.
  QTest::mouseClick(dlg->Control(CDlgPreViewKline::IDC_STOP), Qt::LeftButton);
  EXPECT_EQ(Messages().size(), before + 1);
  // The runner belongs to the open window and is still there after a stop that had nothing to
  // stop.
  EXPECT_EQ(Evaluation_RunnerCount(), 1);
}

TEST_F(PreviewWindow, TheChartCursorFetchesTheInformationRowsOncePerBar) {
  Open("MaCross");
  const std::int64_t t = Time_StringToTime("2025-05-30 09:01:00", 0);
  ChartNotice notice{kNoticeCursorTime, CursorTimePair{t, t + 60}};
  // The same bar is posted twice on purpose; the second notice must not lead to a second fetch.
  for (int i = 0; i < 2; ++i) WindowBus::Instance().Post(dlg.get(), WindowMessage(WND_CHART_NOTICE, kNoticeCursorTime, {}, notice));
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->InfoGrid()->rowCount() == 1; }));
  // The wait may end after the first notice. Without this call the second could still be queued,
  // and the single fetch below would prove nothing.
  QApplication::processEvents();
  EXPECT_EQ(fetched, (std::vector<std::int64_t>{t}));
  // The grid shows the third text of the fetched row, not its first two.
  EXPECT_EQ(dlg->InfoGrid()->item(0, 0)->text().toStdString(), "金叉 开多");
  EXPECT_EQ(C<QLabel>(CDlgPreViewKline::IDC_TIME_LINE)->text().toStdString(), "时间：2025-05-30 09:01:00");
  // A bar after 2038 keeps its whole time.
  const std::int64_t late = Time_StringToTime("2100-01-04 09:01:00", 0);
  notice.record = CursorTimePair{late, late + 60};
  WindowBus::Instance().Post(dlg.get(), WindowMessage(WND_CHART_NOTICE, kNoticeCursorTime, {}, notice));
  // The grid already has one row from the first bar, so waiting for the row count would return at
  // once. The number of fetches is what changes.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return fetched.size() == 2; }));
  EXPECT_EQ(fetched.back(), late);
  EXPECT_EQ(C<QLabel>(CDlgPreViewKline::IDC_TIME_LINE)->text().toStdString(), "时间：2100-01-04 09:01:00");
}

TEST_F(PreviewWindow, AStrategyThatWasNeverBuiltOrBuiltByAnotherEngineStillOpens) {
  Pm_RegisterRunModule("OldEngine", std::string(HOST_TEST_MODULES) + "/hostcurves_v10.so");
  const struct {
    const char* name;
    const char* message;
  } cases[] = {{"NoSuchStrategy", "指标不存在,请确认!"}, {"OldEngine", "策略指标的版本不一致,请重新编译指标!"}};
  for (const auto& c : cases) {
    // The recorder collects across windows, so it is emptied for each case; otherwise the second
    // case would also see the first one's message.
    answers->messageBoxes.clear();
    Open(c.name);
    EXPECT_EQ(Messages(), (std::vector<std::string>{c.message})) << c.name;
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle().toStdString(), std::string("策略评测-") + c.name);
    // Neither strategy could be loaded, so there is no runner and no parameter, yet the window is
    // visible and carries the name in its title.
    EXPECT_EQ(Evaluation_RunnerCount(), 0);
    EXPECT_EQ(dlg->ParamGrid()->rowCount(), 0);
    dlg->close();
    dlg.reset();
  }
}

// The two edge bars: each stops at its limit (150 from the top, 500 from the
// left), shows a 2-pixel guide line at the cursor while it is dragged, and
// lays the window out anew at the release.
TEST_F(PreviewWindow, EdgeBarsDragToTheirLimits) {
  Open("MaCross");
  // Points are given in window coordinates and mapped to the bar for each event. Events are sent
  // straight to the bar, so it also receives moves far outside its own five pixels, as a widget
  // does while it holds the mouse. As Qt does, a move names no changed button and a release no
  // held one.
  auto mouse = [&](QWidget* bar, QEvent::Type type, QPoint inWindow) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(bar->mapFrom(dlg.get(), inWindow)), QPointF(dlg->mapToGlobal(inWindow)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  };
  CAdjustEdgeCtrl* ud = dlg->UpDownEdge();
  const int barY = 800 - 240 - 3;  // the bar: 555..560
  EXPECT_EQ(ud->geometry().top(), 800 - 245);
  mouse(ud, QEvent::MouseButtonPress, {400, barY});
  mouse(ud, QEvent::MouseMove, {400, barY - 100});
  ASSERT_NE(dlg->UpDownGuide(), nullptr);
  EXPECT_TRUE(dlg->UpDownGuide()->isVisible());
  EXPECT_EQ(dlg->UpDownGuide()->height(), 2);
  // The guide is a top-level window, so its position is in screen coordinates and the expected row
  // has to be mapped.
  EXPECT_EQ(dlg->UpDownGuide()->geometry().top(), dlg->mapToGlobal(QPoint(0, barY - 100)).y());
  EXPECT_EQ(dlg->UpDownGuide()->width(), ud->width());
  mouse(ud, QEvent::MouseMove, {400, 149});  // within 150 of the top: nothing
  // The drag by 100 raised the bottom height from 240 to 340. The move to 149 was ignored and left
  // that value standing.
  EXPECT_EQ(dlg->Layout().m_nBottomHeight, 340);
  {
    // The guide line is a window of its own: drawn into the picture where it stands.
    QPixmap shot = dlg->grab();
    QPainter painter(&shot);
    const QRect guide = dlg->UpDownGuide()->geometry();
    painter.drawPixmap(dlg->mapFromGlobal(guide.topLeft()), dlg->UpDownGuide()->grab());
    // Painting has to be finished before the picture is saved.
    painter.end();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/edge_bars.png"));
  }
  mouse(ud, QEvent::MouseButtonRelease, {400, barY - 100});
  EXPECT_FALSE(dlg->UpDownGuide()->isVisible());
  // The bar takes 5 pixels above the bottom area, and QRect::bottom() is the last row inside,
  // hence the extra 1: 800 - 340 - 5 - 1 = 454.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->Charts()[0]->geometry().bottom() == 800 - 340 - 5 - 1; }, 2000));
  // "LrEdge": 500 from the left is its limit.
  CAdjustEdgeCtrl* lr = dlg->LrEdge();
  // The window was narrowed to the screen, so the real width is used instead of 1200. The drag
  // below ends at W - 283, which must stay clear of the limit at 500; the screen therefore has to
  // be wider than 783.
  const int W = dlg->width();
  const int barX = W - 220 - 3;
  ASSERT_EQ(lr->geometry(), QRect(W - 225, 50, 5, 740));
  mouse(lr, QEvent::MouseButtonPress, {barX, 300});
  mouse(lr, QEvent::MouseMove, {barX - 60, 300});
  ASSERT_NE(dlg->LrGuide(), nullptr);
  EXPECT_EQ(dlg->LrGuide()->width(), 2);
  EXPECT_EQ(dlg->LrGuide()->height(), lr->height());
  EXPECT_EQ(dlg->LrGuide()->geometry().left(), dlg->mapToGlobal(QPoint(barX - 60, 0)).x());
  mouse(lr, QEvent::MouseMove, {499, 300});  // within 500 of the left: nothing
  // Here too the last accepted move counts: 220 + 60 = 280.
  EXPECT_EQ(dlg->Layout().m_nRightWidth, 280);
  mouse(lr, QEvent::MouseButtonRelease, {barX - 60, 300});
  EXPECT_FALSE(dlg->LrGuide()->isVisible());
  // The parameter grid sits 10 pixels inside the right-hand area, whose left edge is now W - 280.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->ParamGrid()->geometry().left() == W - 280 + 10; }, 2000));
  // A bar of any other name (the terminal's "ClientEdge") ignores the mouse.
  auto* other = new CAdjustEdgeCtrl("ClientEdge", dlg.get(), ControlVariant::StrategyEditor);
  other->setGeometry(10, 400, 500, 5);
  other->show();
  mouse(other, QEvent::MouseButtonPress, {200, 402});
  mouse(other, QEvent::MouseMove, {200, 330});
  EXPECT_EQ(other->geometry(), QRect(10, 400, 500, 5));
  EXPECT_FALSE(dlg->UpDownGuide()->isVisible());
  mouse(other, QEvent::MouseButtonRelease, {200, 330});
  // Both sizes still have the values of the two earlier drags, so the foreign bar changed neither.
  EXPECT_EQ(std::make_pair(dlg->Layout().m_nBottomHeight, dlg->Layout().m_nRightWidth), std::make_pair(340, 280));
  EXPECT_EQ(other->geometry(), QRect(10, 400, 500, 5));
}

}  // namespace
