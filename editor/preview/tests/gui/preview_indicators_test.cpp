// The preview chart's indicator menu, the parameter dialog and the small
// chart host, off screen, in a throw-away installation with the test module
// as the strategy "MaCross" and as the catalogue indicator "MA2" (one
// parameter, N = 3).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "chart/chart_control.h"
#include "controls/grid_bases.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "preview/chart_host.h"
#include "preview/dlg_preview_kline.h"
#include "preview/preview_indicators.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/policyids.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "../catalogue_fixture.h"
#include "ui/prompt.h"

namespace {

// One built test module stands behind both names the fixture registers, and the chart host test
// also copies the same file into the installation to load it by path.
const std::string kModule = std::string(HOST_TEST_MODULES) + "/hostma.so";

// Shared ground for all the tests here. TearDown runs before the members are destroyed, so the
// host is shut down while the two temporary folders still exist. Members go in reverse order: the
// prompt answerer first, the installation last.
struct HostFixture : ::testing::Test {
  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};

  void SetUp() override {
    File_SetLogFilePath("system/error/formula.txt");
    File_SetSystemType(0);
    // The id table is reached by reference and outlives a single test, so both its file and its
    // last id are set again here. Otherwise ids would run on from the previous test.
    Pm_GetPolicyIdTable().strPath = install / "config/policyid.dat";
    Pm_GetPolicyIdTable().nLastId = 0;
    Pm_SetModuleCopyFolder(copies.path() + "/modules");
    Pm_SetModuleAppFolder(install.path());
    Pm_Init("main", nullptr);
    Pm_RegisterRunModule("MaCross", kModule);
    Pm_RegisterRunModule("MA2", kModule);
  }
  // The evaluation is released first, while the modules are still registered and the host is still
  // up. The names, the host and the global folders follow, so the next test starts without paths
  // into deleted folders.
  void TearDown() override {
    Evaluation_Release();
    Pm_RegisterRunModule("MA2", "");
    Pm_RegisterRunModule("MaCross", "");
    Pm_Release();
    Pm_SetModuleAppFolder("");
    Pm_SetModuleCopyFolder("");
    File_SetLogFilePath("");
  }
  // The folder is created first because saving a picture does not create it. A failed ASSERT
  // leaves only this function: the test is marked as failed but its caller carries on.
  static void Save(QWidget& w, const char* name) {
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(w.grab().save(QString(SCREENSHOT_DIR) + "/" + name));
  }
};

using previewtest::Catalogue;
using previewtest::Entry;

struct PreviewIndicatorsGui : HostFixture {
  std::unique_ptr<CDlgPreViewKline> dlg;
  // The dialog has to go before the base class releases the host. Left to the member's own
  // destructor, it would be destroyed only after the evaluation and the modules were gone.
  void TearDown() override {
    dlg.reset();
    HostFixture::TearDown();
  }
  // Builds the window on fixed services and waits until the chart side exists, since the tests use
  // Charts().front() straight afterwards. Without keptIndicators the previewIndicators service
  // stays unset; tests can still read the stored list directly with PreviewIndicatorList_Read.
  void Open(bool keptIndicators = false) {
    PreviewServices s;
    if (keptIndicators) s.previewIndicators = PreviewIndicatorList_Read;
    s.codeName = [](const std::string&) { return std::string(); };
    // A constant clock keeps what the window shows independent of when the test runs.
    s.now = [] { return static_cast<std::int64_t>(1749000000); };
    s.userFile = "user/u1/PreviewKlineCfg.json";
    s.strategyFile = "system/user/u1/MaCross.json";
    s.catalogue = Catalogue;
    dlg = std::make_unique<CDlgPreViewKline>(s);
    dlg->SetStrategy("MaCross");
    dlg->resize(1000, 700);
    dlg->show();
    ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg->UpDownEdge() != nullptr; }));
  }
  CQRXStockGraphCtrl* Chart() { return dlg->Charts().front(); }
  QPoint OnChart() { return Chart()->mapToGlobal(Chart()->rect().center()); }
  // What the last click of the chart selected.
  void Select(const IndicatorInfo* info) {
    Chart()->m_graph.m_pSelectedIndicator = info;
    // Pointer and drag mode are set as a pair, 3 with an indicator and 0 without. The removal
    // check further down expects the mode to be back at 0.
    Chart()->m_graph.m_nDragMode = info ? 3 : 0;
  }
  // Walks the menu depth first and collects the ids of the leaves; an action that opens a submenu
  // adds no id of its own. One group with two entries gives {22000, 22001}. An action without data
  // would show up as 0.
  std::vector<int> MenuIds(QMenu* menu) {
    std::vector<int> ids;
    for (QAction* a : menu->actions()) {
      if (a->menu()) {
        for (int id : MenuIds(a->menu())) ids.push_back(id);
      } else {
        ids.push_back(a->data().toInt());
      }
    }
    return ids;
  }
  // Hands back the runner's own pointers, not copies of the indicators, so tests can compare by
  // identity with what the chart holds or what was selected.
  std::vector<IndicatorInfo*> Added() {
    PolicyIndicatorInfo info;
    Evaluation_GetIndicatorInfo(info);
    return info.indicatorList;
  }
};

// The indicators kept in config/PreviewIndicator.json are added again when
// the window opens, in their order, on the chart, in the preview's look; a
// name without a module adds nothing.
TEST_F(PreviewIndicatorsGui, TheKeptIndicatorsAreAddedAgainWhenTheWindowOpens) {
  // The file must be there before Open, because the list is read while the window opens. Its three
  // entries cover a duplicate and an unknown name at once: two instances of MA2 result and NONE is
  // skipped.
  install.write("config/PreviewIndicator.json", R"({"array": [{"key": "MA2"}, {"key": "NONE"}, {"key": "MA2"}]})");
  Open(true);
  EXPECT_EQ(dlg->AddedIndicators(), (std::vector<std::string>{"MA2", "MA2"}));
  const std::vector<IndicatorInfo*> added = Added();
  ASSERT_EQ(added.size(), 2u);
  const auto& shown = Chart()->m_graph.m_instr.arryIndicator;
  for (IndicatorInfo* info : added) {
    EXPECT_STREQ(info->chName, "均线二") << "the catalogue's name";
    // Searched by pointer: the chart has to show the very instance the runner calculates.
    EXPECT_NE(std::find(shown.begin(), shown.end(), info), shown.end()) << "on the chart";
    // The shift binds tighter than the or, so this is 231 in each of the three colour bytes,
    // 0xE7E7E7.
    EXPECT_EQ(info->arryTarget[0].lcolor, 231 | 231 << 8 | 231 << 16) << "the preview's first colour";
  }
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"MA2", "NONE", "MA2"})) << "the list as it was";
}

TEST_F(PreviewIndicatorsGui, TheMenuAddsRemovesAndChangesIndicators) {
  Open();
  // Nothing selected: the catalogue's groups, the two strategy groups left out.
  dlg->OnContextMenu(OnChart());
  ASSERT_NE(dlg->LastMenu(), nullptr);
  ASSERT_EQ(dlg->LastMenu()->actions().size(), 1);
  QMenu* sub = dlg->LastMenu()->actions()[0]->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->title().toStdString(), "趋势指标（主图）");
  // Both catalogue entries are offered, although the second one has no module; that shows only
  // when it is chosen.
  EXPECT_EQ(MenuIds(dlg->LastMenu()), (std::vector<int>{22000, 22001}));
  EXPECT_EQ(sub->actions()[0]->text().toStdString(), "均线二");
  {
    // The menu open over the window, its submenu beside it.
    sub->popup(dlg->LastMenu()->geometry().topRight());
    QApplication::processEvents();
    // A popup menu is a window of its own and is missing from the dialog's grab, so both menus are
    // painted in by hand at their place relative to the dialog.
    QPixmap shot = dlg->grab();
    QPainter p(&shot);
    const QPoint at = dlg->mapFromGlobal(dlg->LastMenu()->geometry().topLeft());
    p.drawPixmap(at, dlg->LastMenu()->grab());
    p.drawPixmap(at + QPoint(dlg->LastMenu()->width(), 0), sub->grab());
    // The painter has to finish before the pixmap it draws on is saved.
    p.end();
    QDir().mkpath(SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/preview_menu.png"));
    sub->close();
    dlg->LastMenu()->close();
  }
  // Adding one indicator twice stores it twice; an entry without a module adds nothing to the runner.
  sub->actions()[0]->trigger();
  // The same command the triggered action stands for, sent directly. Each of the two ways adds one
  // MA2, so the stored list becomes MA2, MA2, NONE while the runner holds two.
  dlg->OnCommand(22000);
  dlg->OnCommand(22001);
  dlg->OnCommand(23000);  // no such group: nothing
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"MA2", "MA2", "NONE"}));
  ASSERT_EQ(Added().size(), 2u);

  // The strategy's own indicator selected: the catalogue again.
  PolicyIndicatorInfo own;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(own));
  // The strategy's own indicator comes in a separate field and is not part of indicatorList, which
  // is how the menu can tell it from an added one.
  Select(own.indicatorInfo);
  dlg->OnContextMenu(OnChart());
  EXPECT_EQ(MenuIds(dlg->LastMenu()), (std::vector<int>{22000, 22001}));
  dlg->LastMenu()->close();
  // An added one: "删除指标" and "修改指标参数".
  IndicatorInfo* first = Added()[0];
  Select(first);
  dlg->OnContextMenu(OnChart());
  EXPECT_EQ(MenuIds(dlg->LastMenu()), (std::vector<int>{40101, 40102}));
  EXPECT_EQ(dlg->LastMenu()->actions()[0]->text().toStdString(), "删除指标");
  EXPECT_EQ(dlg->LastMenu()->actions()[1]->text().toStdString(), "修改指标参数");
  dlg->LastMenu()->close();

  // 修改指标参数: "7.8" becomes 7; the indicator leaves the kept list (both entries).
  ASSERT_EQ(first->nArryParSize, 1);
  bool sawRows = false;
  // The command opens a modal dialog and returns only when it is closed. The timer is therefore
  // queued beforehand and fires inside the dialog's event loop, where it finds the dialog as the
  // active modal widget. sawRows stays false if the dialog never appears.
  QTimer::singleShot(0, [&] {
    auto* edit = dynamic_cast<CModifyIndexParamDlg*>(QApplication::activeModalWidget());
    if (!edit) return;
    sawRows = edit->Grid()->rowCount() == 1 && edit->Grid()->item(0, 1)->text() == "3.00";
    edit->Grid()->item(0, 1)->setText("7.8");
    edit->OnOK();
  });
  dlg->OnCommand(40102);
  EXPECT_TRUE(sawRows);
  // The fraction is cut off, not rounded, which would give 8. The value is read through the old
  // pointer, so the change is made in the existing instance.
  EXPECT_DOUBLE_EQ(first->arryPar[0].par, 7);
  // Entries leave the stored list by name, so both MA2 go although only one was changed. The
  // runner still holds both instances, which the removal below depends on.
  EXPECT_EQ(PreviewIndicatorList_Read(), (std::vector<std::string>{"NONE"}));
  EXPECT_EQ(Chart()->m_graph.m_pSelectedIndicator, nullptr) << "the selection cleared";
  // Cancel leaves the parameters.
  Select(first);
  QTimer::singleShot(0, [&] {
    if (auto* edit = dynamic_cast<CModifyIndexParamDlg*>(QApplication::activeModalWidget())) {
      edit->Grid()->item(0, 1)->setText("9");
      edit->reject();
    }
  });
  dlg->OnCommand(40102);
  EXPECT_DOUBLE_EQ(first->arryPar[0].par, 7);

  // 删除指标: off the chart and the runner.
  IndicatorInfo* second = Added()[1];
  // Makes sure the chart holds this indicator before it is removed. The loop below then checks
  // that no entry with this pointer is left, however often it was listed.
  Chart()->m_graph.m_instr.arryIndicator.push_back(second);
  Select(second);
  dlg->OnCommand(40101);
  // Removal goes by instance: the other MA2 stays.
  EXPECT_EQ(Added(), (std::vector<IndicatorInfo*>{first}));
  for (const IndicatorInfo* i : Chart()->m_graph.m_instr.arryIndicator) EXPECT_NE(i, second);
  EXPECT_EQ(Chart()->m_graph.m_nDragMode, 0);
  // With nothing selected the two commands do nothing.
  Select(nullptr);
  dlg->OnCommand(40101);
  EXPECT_EQ(Added().size(), 1u);
}

// The dialog is never shown or executed; OnOK and reject are called directly, and the result and
// the table are read afterwards.
TEST_F(HostFixture, TheParameterDialogsTable) {
  // No rows: the header alone, OK gives an empty table.
  CModifyIndexParamDlg empty({});
  EXPECT_EQ(empty.windowTitle().toStdString(), "修改指标参数");
  EXPECT_EQ(empty.Grid()->rowCount(), 0);
  ASSERT_EQ(empty.Grid()->columnCount(), 2);
  EXPECT_EQ(empty.Grid()->horizontalHeaderItem(0)->text().toStdString(), "名称");
  EXPECT_EQ(empty.Grid()->horizontalHeaderItem(1)->text().toStdString(), "数值");
  EXPECT_EQ(empty.Grid()->columnWidth(0), 115);
  EXPECT_EQ(empty.Grid()->columnWidth(1), 80);
  empty.OnOK();
  EXPECT_EQ(empty.result(), QDialog::Accepted);
  EXPECT_TRUE(empty.GetTable().empty());
  // Rows in table order; the fixed column's colour; OK reads the grid back.
  const CModifyIndexParamDlg::Table table = {{"N", "3.00"}, {"M", "20.00"}};
  CModifyIndexParamDlg dialog(table);
  ASSERT_EQ(dialog.Grid()->rowCount(), 2);
  EXPECT_EQ(dialog.Grid()->item(1, 0)->text().toStdString(), "M");
  EXPECT_EQ(dialog.Grid()->item(0, 0)->background().color(), QColor(158, 206, 231));
  EXPECT_EQ(dialog.Grid()->rowHeight(0), 22);
  dialog.Grid()->item(1, 1)->setText("30");
  dialog.reject();
  EXPECT_EQ(dialog.GetTable(), table) << "Cancel: the caller's table";
  // Cancelling did not reset the cells, so the 30 typed earlier is still in the grid. Only OnOK
  // carries it into the table.
  dialog.OnOK();
  EXPECT_EQ(dialog.GetTable(), (CModifyIndexParamDlg::Table{{"N", "3.00"}, {"M", "30"}}));
}

TEST_F(HostFixture, ChartHostShowsOneStrategyAndReleasesOnlyItsOwn) {
  QDialog parent;
  parent.resize(600, 400);
  // Both hosts belong to the dialog on the stack, which deletes them at the end of the test.
  auto* host = new CKlineGraph(&parent);
  auto* other = new CKlineGraph(&parent);
  host->setGeometry(0, 0, 600, 200);
  other->setGeometry(0, 200, 600, 200);
  parent.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return parent.isVisible(); }));
  CQRXStockGraphCtrl* chart = host->Chart();
  EXPECT_EQ(chart->objectName().toStdString(), "StockGraph");
  EXPECT_EQ(chart->m_graph.m_instr.contractCode, "rbZL");
  EXPECT_EQ(chart->m_graph.m_nCycleUnit, 86400);
  EXPECT_TRUE(host->RepaintTimerActive());
  EXPECT_EQ(chart->geometry(), host->rect());
  // The K-line counts as an entry of its own. A shown strategy or formula therefore sits at index
  // 1 and brings the size to 2.
  ASSERT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 1u) << "the K-line";

  ASSERT_TRUE(host->ShowIndicator("MaCross"));
  // Remembered because showing something else changes ShownIndex; the old index is needed later to
  // prove that the instance is gone.
  const int firstIndex = host->ShownIndex();
  ASSERT_GE(firstIndex, 0);
  ASSERT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 2u);
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator[1], Pm_GetIndicatorInfo(host->OwnerKey(), firstIndex));
  // The second host shows the same strategy on purpose. A release by name would take this instance
  // too, so instances are looked up by owner key and index.
  ASSERT_TRUE(other->ShowIndicator("MaCross"));
  const int otherIndex = other->ShownIndex();
  // Showing again replaces the strategy and releases this host's previous instance only.
  ASSERT_TRUE(host->ShowIndicator("MA2"));
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 2u);
  EXPECT_EQ(Pm_GetIndicatorInfo(host->OwnerKey(), firstIndex), nullptr);
  EXPECT_NE(Pm_GetIndicatorInfo(other->OwnerKey(), otherIndex), nullptr) << "the other host's instance stays";
  host->KeepKlineOnly();
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 1u);

  // A module by its path in the installation: main chart or sub-chart.
  std::filesystem::create_directories(install / "system/formula/test");
  std::filesystem::copy_file(kModule, install / "system/formula/test/hostma.so");
  ASSERT_TRUE(host->ShowFormula("system/formula/test/hostma.so", false));
  ASSERT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 2u);
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator[1]->numShowRect, 1u) << "a sub-chart";
  ASSERT_TRUE(host->ShowFormula("system/formula/test/hostma.so", true));
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator[1]->numShowRect, 0u) << "the price chart";
  parent.grab();
  Save(parent, "chart_host.png");
  EXPECT_FALSE(host->ShowFormula("system/formula/test/missing.so", false));
  // A failed call still takes the previously shown formula off the chart, leaving the K-line
  // alone.
  EXPECT_EQ(chart->m_graph.m_instr.arryIndicator.size(), 1u) << "nothing new";

  // Escape and Return inside the host leave its parent open.
  chart->setFocus();
  // Keys a child widget ignores travel up to its parent, and a dialog closes on Escape. The host
  // has to stop them, whether the focus is on the chart or on the host itself.
  QTest::keyClick(chart, Qt::Key_Escape);
  QTest::keyClick(chart, Qt::Key_Return);
  QTest::keyClick(host, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(parent.isVisible());
  // A rejected dialog also has the result 0, so this line only rules out an accept; the visibility
  // check above covers the reject.
  EXPECT_EQ(parent.result(), 0);
}

}  // namespace
