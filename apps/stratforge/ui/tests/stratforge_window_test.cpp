// The generator window as a user meets it, off screen, in a throw-away
// installation with one saved strategy: the title, the five panels where the
// layout puts them, what is closed until a strategy is open, opening a
// strategy through the command road, Enter and Escape, and the question
// when unsaved changes would be lost. Screenshots in build/screenshots/stratforge/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/sqlite.h"
#include "compose.h"
#include "foundation/install.h"
#include "marketdata/contracts.h"
#include "stratforge_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;
using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

struct Window {
  suitetest::TempInstallDir install;
  // The account summary the window reads at start comes from the business server.
  suitetest::SuiteServer server;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CStratforgeDlg> dlg;

  Window() {
    const fs::path built = suitetest::BuiltSuiteDir();
    fs::create_directories(install / "system/formula/lib");
    fs::create_directories(install / "resource/Template");
    fs::create_directories(install / "user/u1");
    fs::copy_file(built / "system/formula/lib/formula.db", install / "system/formula/lib/formula.db");
    fs::create_directories(install / "resource/Template");
    fs::copy_file(built / "resource/Template/userformula.db", install / "resource/Template/userformula.db");
    fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
    {
      AutoCreatIndicator store("u1");
      for (const char* name : {"甲", "乙"}) {
        EXPECT_TRUE(store.CreatNewPolicy(name));
        ModalOptionData record;
        record.openCloseVol = name == std::string("甲") ? 2 : 3;
        record.content = std::string(name) + "的说明";
        EXPECT_TRUE(store.SaveModalOption(record));
      }
    }
    CStratforgeDlg::Services s;
    s.catalogue = [] {
      // The six categories of a user's catalogue; the tree shows the first four.
      std::vector<IndicatorEntry> list;
      for (int i = 0; i < 6; ++i) {
        IndicatorEntry e;
        e.kind = i;
        e.name = kIndicatorCategoryNames[i];
        list.push_back(e);
      }
      IndicatorFileInfo ma;
      ma.displayName = "MA 均线";
      list[1].list.push_back(ma);
      IndicatorFileInfo macd;
      macd.displayName = "MACD 平滑异同移动平均线";
      list[2].list.push_back(macd);
      list[5].list.push_back(ma);
      return list;
    };
    fs::create_directories(fs::path(server.dataDir()) / "md");
    std::ofstream(fs::path(server.dataDir()) / "md/UserAmount.json") << R"({"ALLData": {"资产净值": "103180.00"}})";
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    CFuturesInstrumentInfo::SetUserId("u1", "", "1.88", 0, "");
    s.readAccount = Stratforge_WindowServices("u1").readAccount;
    dlg = std::make_unique<CStratforgeDlg>("u1", std::move(s));
    dlg->show();
    QApplication::processEvents();
  }
  QWidget* Pick(int id) const { return dlg->PickingPanel()->Control(id); }
  QWidget* Info(int id) const { return dlg->InfoPanel()->Control(id); }
  int StoredHands(const std::string& name) const {
    SQLite db;
    EXPECT_TRUE(db.Open("user/u1/AutoFormula.db"));
    EXPECT_TRUE(db.ExcuteQuery("select openCloseVol from ModalOption where modalName=?", {name}));
    int hands = -1;
    db.GetFieldInt(0, hands);
    return hands;
  }
};

QRect Rect(const GeneratorRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

TEST(GeneratorWindow, OpensClosedUntilAStrategyIsOpen) {
  Window w;
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix智能策略平台-u1");
  EXPECT_EQ(w.dlg->size(), QSize(1280, 800));
  EXPECT_EQ(w.server.countRequests("/Settlement/UserAmount.ashx"), 1) << "the account summary, once";
  // The panels where the layout of the client rectangle puts them.
  const GeneratorLayout layout = Generator_Layout({0, 0, w.dlg->width(), w.dlg->height()});
  EXPECT_EQ(w.dlg->ListPanel()->geometry(), Rect(layout.list));
  EXPECT_EQ(w.dlg->ParameterPanel()->geometry(), Rect(layout.parameter));
  EXPECT_EQ(w.dlg->PickingPanel()->geometry(), Rect(layout.picking));
  EXPECT_EQ(w.dlg->ListsPanel()->geometry(), Rect(layout.lists));
  EXPECT_EQ(w.dlg->InfoPanel()->geometry(), Rect(layout.information));
  // The trees: 常用指标, the option formulas, the first four indicator categories; the saved strategies.
  QTreeWidget* system = w.dlg->ListPanel()->SystemTree();
  ASSERT_EQ(system->topLevelItemCount(), 6);
  EXPECT_EQ(system->topLevelItem(1)->text(0).toStdString(), "条件公式");
  EXPECT_EQ(system->topLevelItem(1)->childCount(), 0) << "no option formula file in this installation";
  EXPECT_EQ(system->topLevelItem(4)->child(0)->text(0).toStdString(), "MACD 平滑异同移动平均线");
  QTreeWidgetItem* mine = w.dlg->ListPanel()->StrategyTree()->topLevelItem(0);
  ASSERT_EQ(mine->childCount(), 2);
  EXPECT_EQ(mine->child(0)->text(0).toStdString(), "甲（未编译）");

  // Only 新建策略 works until a strategy is open.
  EXPECT_TRUE(w.Pick(IDC_GEN_NEW)->isEnabled());
  for (const int id : {IDC_GEN_PREVIEW, IDC_GEN_BACKTEST, IDC_GEN_SAVE, IDC_GEN_SAVE_COMPILE, IDC_GEN_RECORDS})
    EXPECT_FALSE(w.Pick(id)->isEnabled()) << id;
  for (const int id : {IDC_GEN_LEFT_OPERAND, IDC_GEN_RIGHT_OPERAND, IDC_GEN_COMBINATION, IDC_GEN_ADD_OPEN_LONG,
                       IDC_GEN_ADD_CLOSE_SHORT})
    EXPECT_FALSE(w.Pick(id)->isVisible()) << id;
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(w.dlg->ListsPanel()->List(i)->isEnabled()) << i;
  EXPECT_FALSE(w.dlg->ListsPanel()->Control(IDC_GEN_ADD_TIME)->isEnabled());
  EXPECT_FALSE(w.dlg->ListsPanel()->Control(IDC_GEN_ADD_STOP)->isEnabled());
  EXPECT_FALSE(w.Info(IDC_INFO_HANDS)->isEnabled());
  EXPECT_FALSE(w.Info(IDC_INFO_CONTENT)->isEnabled());
  EXPECT_FALSE(w.Info(IDC_INFO_PASSWORD)->isVisible());
  suitetest::SaveScreenshotIn("stratforge", "generator_window_start", *w.dlg);

  // Enter and Escape do not close.
  QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
  QTest::keyClick(w.dlg.get(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(w.dlg->isVisible());

  // A smaller window: the panels follow.
  w.dlg->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(w.dlg->PickingPanel()->geometry(), Rect(Generator_Layout({0, 0, 1000, 700}).picking));
}

TEST(GeneratorWindow, OpeningStrategiesShowsThemInTheTitleAndOpensThePanels) {
  Window w;
  EXPECT_EQ(w.dlg->OnGeneratorCommand(kGenOpenStrategy, "甲（未编译）"), 0);
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix智能策略平台-u1 [甲]");
  EXPECT_EQ(w.dlg->Generator().CurrentName(), "甲");
  EXPECT_EQ(static_cast<QLineEdit*>(w.Info(IDC_INFO_HANDS))->text().toStdString(), "2");
  for (const int id : {IDC_GEN_PREVIEW, IDC_GEN_SAVE, IDC_GEN_RECORDS}) EXPECT_TRUE(w.Pick(id)->isEnabled()) << id;
  EXPECT_TRUE(w.Pick(IDC_GEN_ADD_OPEN_LONG)->isVisible());
  EXPECT_TRUE(w.dlg->ListsPanel()->List(5)->isEnabled());
  EXPECT_TRUE(w.Info(IDC_INFO_HANDS)->isEnabled());
  // The second replaces the first; the user id part stays.
  w.dlg->OnGeneratorCommand(kGenOpenStrategy, "乙（未编译）");
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix智能策略平台-u1 [乙]");
  EXPECT_EQ(static_cast<QLineEdit*>(w.Info(IDC_INFO_HANDS))->text().toStdString(), "3");
  EXPECT_FALSE(w.dlg->Modified());
  // Commands the table ignores do nothing.
  EXPECT_EQ(w.dlg->OnGeneratorCommand(2032, ""), 0);
  EXPECT_EQ(w.dlg->OnGeneratorCommand(4242, ""), 0);
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "Quarrix智能策略平台-u1 [乙]");
  suitetest::SaveScreenshotIn("stratforge", "generator_window", *w.dlg);
}

TEST(GeneratorWindow, ClosingWithUnsavedChangesAsks) {
  Window w;
  // Nothing open, nothing changed: closes without a question.
  {
    Window plain;
    plain.dlg->close();
    EXPECT_TRUE(plain.answers->messageBoxes.empty());
    EXPECT_FALSE(plain.dlg->isVisible());
  }
  w.dlg->OnGeneratorCommand(kGenOpenStrategy, "甲（未编译）");
  static_cast<QLineEdit*>(w.Info(IDC_INFO_HANDS))->setText("7");
  EXPECT_TRUE(w.dlg->Modified());
  // Cancel: the window stays, nothing saved.
  w.answers->messageBoxAnswer = IDCANCEL;
  w.dlg->close();
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "策略的选项或条件已修改，是否保存？");
  EXPECT_TRUE(w.dlg->isVisible());
  EXPECT_EQ(w.StoredHands("甲"), 2);
  // Yes: saved, then closed.
  w.answers->messageBoxAnswer = IDYES;
  w.dlg->close();
  EXPECT_FALSE(w.dlg->isVisible());
  EXPECT_EQ(w.StoredHands("甲"), 7);
  EXPECT_EQ(w.StoredHands("乙"), 3);
}

TEST(GeneratorWindow, ACloseRequestSavesWithoutAsking) {
  Window w;
  w.dlg->OnGeneratorCommand(kGenOpenStrategy, "乙（未编译）");
  static_cast<QLineEdit*>(w.Info(IDC_INFO_HANDS))->setText("9");
  w.dlg->CloseRequested();
  EXPECT_TRUE(w.answers->messageBoxes.empty());
  EXPECT_FALSE(w.dlg->isVisible());
  EXPECT_EQ(w.StoredHands("乙"), 9);
}

}  // namespace
