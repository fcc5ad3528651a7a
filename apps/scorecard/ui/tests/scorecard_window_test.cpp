// The evaluation window as a user meets it, off screen: the title, the top
// strip's controls, the panes where the layout puts them, the strategy list
// with its buttons over a list of runners the test holds, Enter and Escape,
// the branding flag, the last-used settings. Screenshots in
// build/screenshots/scorecard/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/grid_bases.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "scorecard_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

AutoTradeParam Strategy(const char* name, int cycle) {
  AutoTradeParam p;
  p.strCode = "rb2505";
  p.strCodeName = "螺纹钢2505";
  p.strPolicyModel = name;
  p.nBuyNum = 1;
  p.nCycle = cycle;
  p.emCycleType = 60;
  p.emTradeMode = 1;
  return p;
}

// The runners as the window's services see them.
struct Window {
  std::vector<AutoTradeParam> runners;
  std::vector<AutoTradeParam> toAdd;  // what the set-up dialog gives, in order
  std::vector<int> deleted;
  int released = 0;
  int configMarks = 0;
  std::vector<std::string> logLines;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CScorecardDlg> dlg;

  explicit Window(const std::string& user, bool branding = true, std::string configFile = {}) {
    CScorecardDlg::Services s;
    s.runners.allParams = [this] { return runners; };
    s.setupDialog = [this](QWidget*) -> std::optional<AutoTradeParam> {
      if (toAdd.empty()) return std::nullopt;
      AutoTradeParam p = toAdd.front();
      toAdd.erase(toAdd.begin());
      return p;
    };
    s.runners.createModal = [this](const AutoTradeParam& p) {
      runners.push_back(p);
      return static_cast<int>(runners.size()) - 1;
    };
    s.deleteStrategy = [this](int index) {
      deleted.push_back(index);
      runners.erase(runners.begin() + index);
    };
    s.releaseAll = [this] {
      ++released;
      runners.clear();
    };
    s.runners.changeRunMode = [this](int index, int mode) { runners.at(index).emTradeMode = mode; };
    s.branding = branding;
    s.configFile = std::move(configFile);
    s.configModified = [this] { ++configMarks; };
    s.log = [this](const std::string& line) { logLines.push_back(line); };
    dlg = std::make_unique<CScorecardDlg>(user, std::move(s));
    dlg->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  QString Text(int id) const {
    QWidget* w = dlg->Control(id);
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
  }
  void Press(int listButton) { QTest::mouseClick(dlg->ListButton(listButton), Qt::LeftButton); }
  QString Cell(int row, int column) const {
    QTableWidgetItem* item = dlg->PolicyList()->item(row, column);
    return item ? item->text() : QString();
  }
};

TEST(ScorecardWindow, TitleControlsAndPanes) {
  Window w("u1");
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Veltra评测系统-u1");
  const struct {
    int id;
    const char* text;
  } buttons[] = {{IDC_SC_HIS_CONTRACT, "选择历史合约"}, {IDC_SC_KLINE_RUN, "K线评测"}, {IDC_SC_TICK_RUN, "Tick评测"},
                 {IDC_SC_STOP, "停止"},               {IDC_SC_GROUP_RESULT, "组合结果"}, {IDC_SC_GROUP_OPTIMISE, "组合优化"},
                 {IDC_SC_SAVE_RECORD, "保存评测记录"}, {IDC_SC_OPEN_RECORD, "打开评测记录"},
                 {IDC_SC_PUBLISH, "发布出租出售信息"}};
  for (const auto& b : buttons) EXPECT_EQ(w.Text(b.id).toStdString(), b.text) << b.id;
  EXPECT_EQ(w.Text(IDC_SC_CAPITAL), "1000000");
  for (const int id : {IDC_SC_DATE_START, IDC_SC_DATE_END, IDC_SC_PROGRESS, IDC_SC_PROGRESS_TEXT, IDC_SC_RESULT_GRID,
                       IDC_SC_CURVE, IDC_SC_VIEW_TABS, IDC_SC_POLICY_TAB, IDC_SC_TRADE_TAB, IDC_SC_POLICY_LIST,
                       IDC_SC_TRADE_LIST})
    EXPECT_NE(w.dlg->Control(id), nullptr) << id;
  EXPECT_TRUE(w.dlg->Control(IDC_SC_PUBLISH)->isVisible());
  EXPECT_EQ(w.dlg->IconId(), 126);
  // The panes where the layout of the client rectangle puts them, under the
  // top strip: the test's 800 x 600 screen holds the window whole, its strip's
  // buttons on three rows (the last row 56 px below the first).
  EXPECT_LE(w.dlg->width(), 800);
  const int extra = w.dlg->Control(IDC_SC_PUBLISH)->geometry().top() - 8;
  EXPECT_EQ(extra, 2 * kScorecardStripRowStep);
  for (const auto& b : buttons) {
    const QRect g = w.dlg->Control(b.id)->geometry();
    EXPECT_LE(g.right() + 1, w.dlg->width() - 10) << b.text;
    EXPECT_LT(g.bottom(), 42 + extra) << b.text << " over the panes";
  }
  const ScorecardRects expected = Scorecard_LayoutRects({0, extra, w.dlg->width(), w.dlg->height()}, 200);
  const auto at = [](QWidget* widget) {
    const QRect g = widget->geometry();
    return ScorecardRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  };
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_RESULT_GRID)), expected[kScorePaneGrid]);
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_POLICY_TAB)), expected[kScorePaneStrategyTab]);
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_TRADE_TAB)), expected[kScorePaneTradeTab]);
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_VIEW_TABS)), expected[kScorePaneViewTabs]);
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_CURVE)), expected[kScorePaneChart]);
  EXPECT_FALSE(w.dlg->Control(IDC_SC_CURVE)->isVisible());  // the chart is shown first
  // The seven list buttons, 90 px in, 2 px apart: in the 800-px window's
  // narrow tab control 删除 to 无效 beside the tab, the others on a row over
  // the list's page, the list below them.
  const char* texts[] = {"删除", "全删除", "生效", "无效", "智能加载", "保存配置", "加载配置"};
  auto* policyTab = static_cast<QTabWidget*>(w.dlg->Control(IDC_SC_POLICY_TAB));
  const int tabWidth = expected[kScorePaneStrategyTab].right - expected[kScorePaneStrategyTab].left;
  const ScorecardListButtons rows = Scorecard_ListButtons(tabWidth, policyTab->tabBar()->sizeHint().height());
  for (int id = 1; id <= 7; ++id) {
    EXPECT_EQ(w.dlg->ListButton(id)->text().toStdString(), texts[id - 1]);
    EXPECT_EQ(at(w.dlg->ListButton(id)), rows.buttons[id - 1]) << id;
    EXPECT_EQ(at(w.dlg->ListButton(id)) == Scorecard_ListButtonRect(id - 1), id <= 4) << id;
    EXPECT_LE(rows.buttons[id - 1].right, tabWidth - 4) << id;
  }
  const QWidget* list = w.dlg->Control(IDC_SC_POLICY_LIST);
  EXPECT_GE(list->mapTo(policyTab, QPoint(0, 0)).y(), rows.buttons[6].bottom) << "the list below the buttons";
  // A lower window: the lower pane shrinks to B - 200.
  w.dlg->resize(w.dlg->width(), 330);
  QApplication::processEvents();
  EXPECT_EQ(w.dlg->Layout().LowerHeight(), 130);
  EXPECT_EQ(at(w.dlg->Control(IDC_SC_POLICY_TAB)).top, 200);
  // The header texts, each wider than its text.
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(w.dlg->PolicyList()->horizontalHeaderItem(c)->text().toStdString(), kScorecardPolicyColumns[c]);
  EXPECT_GE(w.dlg->PolicyList()->columnWidth(9), w.dlg->MeasureText("启动时间") + 30);
  w.dlg->resize(1200, 800);
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("scorecard", "scorecard_window", *w.dlg);
}

TEST(ScorecardWindow, StrategyListButtons) {
  Window w("u1");
  // 智能加载 twice: MaCross, and the same on a cycle of 8.
  w.toAdd = {Strategy("MaCross", 5), Strategy("MaCross", 8)};
  w.Press(5);
  w.Press(5);
  ASSERT_EQ(w.dlg->PolicyList()->rowCount(), 2);
  EXPECT_EQ(w.Cell(0, 0), "1");
  EXPECT_EQ(w.Cell(1, 0), "2");
  EXPECT_EQ(w.Cell(0, 3), "MaCross");
  EXPECT_EQ(w.Cell(0, 5), "5 分钟");
  EXPECT_EQ(w.Cell(1, 5), "8 分钟");
  EXPECT_EQ(w.Cell(0, 6), "全自动");
  EXPECT_EQ(w.Cell(0, 9), "无");
  // Several strategies and no selection: the box, nothing done.
  w.dlg->PolicyList()->setCurrentCell(-1, -1);
  w.Press(4);
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "请选择策略列表！");
  EXPECT_EQ(w.answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_EQ(w.Cell(0, 6), "全自动");
  // The second row chosen with a right press, switched off.
  CNoteListEx* list = w.dlg->PolicyList();
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(1, 3)).center());
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(1, 3)).center());
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->currentColumn(), 3);
  w.Press(4);
  EXPECT_EQ(w.Cell(1, 6), "无效");
  EXPECT_EQ(w.Cell(0, 6), "全自动");
  suitetest::SaveScreenshotIn("scorecard", "strategy_list", *w.dlg);
  // The first one deleted: one row left, which then acts without a selection.
  w.dlg->PolicyList()->setCurrentCell(0, 0);
  w.Press(1);
  EXPECT_EQ(w.deleted, std::vector<int>{0});
  ASSERT_EQ(w.dlg->PolicyList()->rowCount(), 1);
  EXPECT_EQ(w.Cell(0, 0), "1");
  w.dlg->PolicyList()->setCurrentCell(-1, -1);
  w.Press(3);
  EXPECT_EQ(w.Cell(0, 6), "全自动");
  EXPECT_EQ(w.answers->messageBoxes.size(), 1u);
  // 全删除: everything released.
  w.Press(2);
  EXPECT_EQ(w.released, 1);
  EXPECT_EQ(w.dlg->PolicyList()->rowCount(), 0);
  w.Press(2);  // an empty list: nothing
  EXPECT_EQ(w.released, 1);
  w.Press(1);  // none listed: nothing, no box
  EXPECT_EQ(w.answers->messageBoxes.size(), 1u);
  // EnableControls covers the run controls and the list buttons, never 停止.
  w.dlg->EnableControls(false);
  EXPECT_FALSE(w.dlg->Control(IDC_SC_KLINE_RUN)->isEnabled());
  EXPECT_FALSE(w.dlg->Control(IDC_SC_CAPITAL)->isEnabled());
  EXPECT_FALSE(w.dlg->ListButton(7)->isEnabled());
  EXPECT_TRUE(w.dlg->Control(IDC_SC_STOP)->isEnabled());
  w.dlg->EnableControls(true);
  EXPECT_TRUE(w.dlg->ListButton(7)->isEnabled());
}

TEST(ScorecardWindow, EnterAndEscapeNeverClose) {
  Window w("u1");
  QWidget* capital = w.dlg->Control(IDC_SC_CAPITAL);
  capital->setFocus();
  QTest::keyClick(capital, Qt::Key_Return);
  QTest::keyClick(capital, Qt::Key_Escape);
  QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
  QTest::keyClick(w.dlg.get(), Qt::Key_Enter);
  QApplication::processEvents();
  EXPECT_TRUE(w.dlg->isVisible());
  EXPECT_EQ(w.dlg->result(), 0);
}

TEST(ScorecardWindow, BrandingOffHidesPublishing) {
  Window w("u1", false);
  EXPECT_FALSE(w.dlg->Control(IDC_SC_PUBLISH)->isVisible());
  EXPECT_EQ(w.dlg->IconId(), 125);
}

TEST(ScorecardWindow, LastUsedSettings) {
  suitetest::TempDir dir;
  const std::string path = dir.path() + "/EvaluationConfig.json";
  std::ofstream(path) << R"({"nInitCapital": 2500000, "strStartTime": "20250303", "strEndTime": "20250307"})";
  {
    Window w("u1", true, path);
    EXPECT_EQ(w.Text(IDC_SC_CAPITAL), "2500000");
    EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_SC_DATE_START))->date(), QDate(2025, 3, 3));
    EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_SC_DATE_END))->date(), QDate(2025, 3, 7));
    w.dlg->WriteEvaluationConfigFile("20250310", "20250314", 800000);
    EXPECT_EQ(w.configMarks, 1);
  }
  {
    Window w("u1", true, path);
    EXPECT_EQ(w.Text(IDC_SC_CAPITAL), "800000");
    EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_SC_DATE_END))->date(), QDate(2025, 3, 14));
  }
  // An unreadable file: the defaults and one log line.
  std::ofstream(path) << "{ broken";
  Window w("u1", true, path);
  EXPECT_EQ(w.Text(IDC_SC_CAPITAL), "1000000");
  EXPECT_EQ(w.logLines.size(), 1u);
}

}  // namespace
