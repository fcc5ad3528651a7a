// The note list's bar commands as a new user tries them, offscreen: the
// window over the real strategy host (the test module as the strategy), a
// recording automatic-trading set-up that creates the model as the real one
// does, a recording trading core and two positions held. The user presses
// 智能加载 and the model runs, switches it 无效 and 生效, picks the long
// position and presses 平50%, and deletes the strategy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <memory>

#include "notelist/wnd_note_list.h"
#include "strategy_fakes.h"
#include "testing/gui_test.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"

namespace {

class NoteListCommandsGui : public ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    Modal_SetFirstModelNotice([](int, const std::string&) {});
    // The set-up's OK: the model it created in the strategy host.
    windows->onAutoTrade = [] {
      AutoTradeParam model = DemoModel();
      const int index = Modal_CreatModal(model);
      return std::optional<AutoTradeResult>(AutoTradeResult{model, index});
    };
    trade->quotes = {{"rb2505", 3499, 3501}};

    NoteListSources sources = NoteListSources::TradingCore();
    sources.positions = [](PositionTable& out) {
      out = {Trade_FuturesPositionTitles(),
             {"1", "rb2505", "螺纹钢2505", "开多", "7", "3", "4", "7", "3401.00", "686.00", "2.02", "3401.00", "686.00",
              "24300.00"},
             {"2", "m2509", "豆粕2509", "开空", "2", "0", "2", "2", "3012.00", "80.00", "1.10", "3012.00", "80.00",
              "542.16"},
             {"3", "统计", "", "", "9", "3", "6", "9", "", "766.00", "", "", "766.00", ""}};
      return 4;
    };
    NoteCommandServices commands;
    commands.strategies = RunningStrategyServices::Live(windows, prompt.Prompt());
    commands.strategies.policySortPath = install / "user/q1001/PolicySort.json";
    commands.bar.trade = trade;
    commands.bar.prompt = prompt.Prompt();
    window = std::make_unique<CWndNoteList>(nullptr, sources,
                                            NoteColumnSettings(install / "w.json", install / "h.json"), commands);
    window->resize(1800, 240);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    ModelDbTest::TearDown();
  }
  QPushButton* Button(int id) { return window->findChild<QPushButton*>(QString("noteButton%1").arg(id)); }
  void Press(int id) {
    QPushButton* button = Button(id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void SelectRow(QTableView& list, int row) {
    const QRect cell = list.visualRect(list.model()->index(row, 1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  std::string LeftCell(int row, int column) {
    QTableWidgetItem* item = window->LeftList().item(row, column);
    return item ? item->text().toStdString() : std::string();
  }

  notetest::Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<notetest::RecordingWindows> windows = std::make_shared<notetest::RecordingWindows>(journal);
  std::shared_ptr<notetest::RecordingTrade> trade = std::make_shared<notetest::RecordingTrade>();
  notetest::RecordingPrompt prompt;
  std::unique_ptr<CWndNoteList> window;
};

TEST_F(NoteListCommandsGui, LoadSwitchCloseAndDelete) {
  // The bars: the left row on the orders' tabs, the right row on the positions'.
  ASSERT_EQ(window->Buttons().size(), 17u);
  EXPECT_EQ(Button(9)->text(), "智能加载");
  EXPECT_EQ(Button(9)->parentWidget(), &window->LeftTabs());
  EXPECT_EQ(Button(22)->parentWidget(), &window->RightTabs());
  EXPECT_EQ(Button(1)->geometry(), QRect(220, 1, 50, 20));

  // 智能加载: the set-up's model runs in the strategy host and shows in "策略运行".
  window->LeftTabs().setCurrentIndex(1);
  EXPECT_EQ(Button(1)->text(), "撤单");
  EXPECT_EQ(Button(4)->text(), "全撤单");
  Press(9);
  EXPECT_EQ(journal->front(), "autotrade");
  ASSERT_EQ(Modal_GetModalCount(), 1) << ::testing::PrintToString(prompt.Texts());
  EXPECT_EQ(window->ActiveLeftLabel(), kNoteTabPolicy);
  EXPECT_EQ(Button(1)->text(), "删除");
  ASSERT_EQ(window->LeftList().rowCount(), 1);
  EXPECT_EQ(LeftCell(0, 1), kDemoIndicatorName);
  EXPECT_EQ(LeftCell(0, 2), "rb2505");
  EXPECT_EQ(window->Strategies().ModalSeq(), 1);
  const int policyId = Modal_GetModalPolicyId(0);

  // 无效, then 生效: the model's run mode, and the row's 状态.
  SelectRow(window->LeftList(), 0);
  Press(3);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(policyId), 7);
  EXPECT_EQ(LeftCell(0, 6), "无效");
  Press(2);
  EXPECT_EQ(Pm_GetPolicyIdTable().RunMode(policyId), 1);
  EXPECT_EQ(LeftCell(0, 6), "全自动");

  // The long position, 平50%: 3 of its 7 hands at the bid.
  SelectRow(window->RightList(), 0);
  Press(22);
  ASSERT_EQ(trade->orders.size(), 1u) << ::testing::PrintToString(prompt.Texts());
  EXPECT_EQ(trade->orders[0].strCode, "rb2505");
  EXPECT_EQ(trade->orders[0].tradeDirection, 4);
  EXPECT_EQ(trade->orders[0].vol, 3);
  EXPECT_DOUBLE_EQ(trade->orders[0].price, 3499);
  PositionPick pick;
  window->GetSelectedPosition(pick);
  EXPECT_EQ(pick.strCode, "rb2505");
  EXPECT_EQ(pick.hands, 7);
  suitetest::SaveScreenshotIn("note_list", "commands", *window);

  // 删除: the model leaves the host and the row the list.
  SelectRow(window->LeftList(), 0);
  Press(1);
  EXPECT_EQ(Modal_GetModalCount(), 0);
  EXPECT_EQ(window->LeftList().rowCount(), 0);
  EXPECT_EQ(window->Strategies().ModalSeq(), 0);
  EXPECT_TRUE(prompt.shown.empty()) << ::testing::PrintToString(prompt.Texts());
}

// On a narrow note list each half's row ends inside its tab control, clear
// of the tab labels; the buttons it has no room for are in its "»" menu and
// work from there as from the bar.
TEST_F(NoteListCommandsGui, ANarrowListFoldsTheButtonsItHasNoRoomForIntoAMoreMenu) {
  window->resize(1000, 240);
  window->ResizeChildren();
  QApplication::processEvents();
  std::vector<int> hiddenLeft, hiddenRight;
  for (QPushButton* button : window->Buttons()) {
    const int id = button->objectName().mid(10).toInt();
    auto& tabs = *static_cast<CMFCTabCtrlEx*>(button->parentWidget());
    if (button->isHidden()) {
      (id < 20 ? hiddenLeft : hiddenRight).push_back(id);
      continue;
    }
    EXPECT_LE(button->geometry().right(), tabs.width() - 1) << id;
    QTabBar* bar = tabs.tabBar();
    EXPECT_GT(button->geometry().left(), bar->x() + bar->tabRect(bar->count() - 1).right()) << id;
  }
  // The rows' ends fold first: 智能加载 on the left, 详细成交记录 on the right.
  ASSERT_FALSE(hiddenLeft.empty());
  ASSERT_FALSE(hiddenRight.empty());
  EXPECT_EQ(hiddenLeft.back(), 9);
  EXPECT_EQ(hiddenRight.back(), 27);
  EXPECT_LE(hiddenRight.front(), 23) << "a half of 500 pixels has no room for 平100%";
  auto* moreLeft = window->findChild<QPushButton*>("noteMoreLeft");
  auto* moreRight = window->findChild<QPushButton*>("noteMoreRight");
  ASSERT_NE(moreLeft, nullptr);
  ASSERT_NE(moreRight, nullptr);
  EXPECT_TRUE(moreLeft->isVisible());
  EXPECT_TRUE(moreRight->isVisible());
  EXPECT_LE(moreRight->geometry().right(), window->RightTabs().width() - 1);
  suitetest::SaveScreenshotIn("note_list", "narrow", *window);

  // Clicks the menu entry `text` of a "»" button, as a user does; the
  // entries it showed go to `entries`.
  const auto choose = [](QPushButton* more, const QString& text, QStringList& entries) {
    QTimer::singleShot(0, [&entries, text] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        entries << action->text();
        if (action->text() == text) chosen = action;
      }
      if (chosen != nullptr)
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
      else
        menu->close();
    });
    QTest::mouseClick(more, Qt::LeftButton);
  };

  // 平100% of the long position from the right row's menu: all 7 hands.
  SelectRow(window->RightList(), 0);
  QStringList entries;
  choose(moreRight, "平100%", entries);
  EXPECT_EQ(entries.size(), static_cast<int>(hiddenRight.size())) << entries.join(",").toStdString();
  EXPECT_TRUE(entries.contains("详细成交记录")) << entries.join(",").toStdString();
  ASSERT_EQ(trade->orders.size(), 1u) << ::testing::PrintToString(prompt.Texts());
  EXPECT_EQ(trade->orders[0].strCode, "rb2505");
  EXPECT_EQ(trade->orders[0].vol, 7);

  // The left menu shows the texts its buttons show on the tab: 全撤单 on "委托单".
  window->LeftTabs().setCurrentIndex(1);
  entries.clear();
  choose(moreLeft, "智能加载", entries);
  EXPECT_EQ(journal->front(), "autotrade");
  EXPECT_EQ(Modal_GetModalCount(), 1);
  if (std::find(hiddenLeft.begin(), hiddenLeft.end(), 4) != hiddenLeft.end()) {
    EXPECT_TRUE(entries.contains("全撤单")) << entries.join(",").toStdString();
  }

  // Wide again: every button on its bar, no "»".
  window->resize(1800, 240);
  window->ResizeChildren();
  QApplication::processEvents();
  for (QPushButton* button : window->Buttons()) EXPECT_FALSE(button->isHidden()) << button->text().toStdString();
  EXPECT_TRUE(moreLeft->isHidden());
  EXPECT_TRUE(moreRight->isHidden());
  EXPECT_EQ(Button(1)->geometry(), QRect(220, 1, 50, 20));
}

}  // namespace

namespace {

// "成交记录" is built again on the once-a-second refresh only when the fills changed.
TEST(NoteListFillRefresh, TheFillTableIsRebuiltOnlyWhenTheFillsMoved) {
  suitetest::TempInstallDir install;
  std::uint64_t version = 1;
  int builds = 0;
  NoteListSources sources;
  sources.trades = [&](NoteRowTable& out) {
    ++builds;
    out = {{"序号", "合约"}, {"1", "rb2505"}};
    return 2;
  };
  sources.tradesVersion = [&] { return version; };
  NoteCommandServices commands;
  commands.bar.trade = std::make_shared<notetest::RecordingTrade>();
  CWndNoteList window(nullptr, sources, NoteColumnSettings(install / "w.json", install / "h.json"), commands);
  window.RightTabs().setCurrentIndex(2);  // the first look at "成交记录": filled by the next refresh
  window.OnTimer(1501);
  ASSERT_EQ(builds, 1);
  window.OnTimer(1501);
  window.OnTimer(1501);
  EXPECT_EQ(builds, 1);
  ++version;
  window.OnTimer(1501);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(window.RightList().model()->rowCount(), 1);
}

}  // namespace
