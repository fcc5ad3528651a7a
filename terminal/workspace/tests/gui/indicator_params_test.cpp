// The indicator parameter and line-style dialog "指标参数修改" over a chart
// pane with the shipped MA and MACD modules: which lines get rows, what an
// apply changes and writes to the style file, spin steps, the selection at
// opening.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "controls/grid_bases.h"
#include "foundation/jsonconfig.h"
#include "strategyhost/host.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "workspace/custom_graph.h"
#include "workspace/index_property.h"
#include "workspace/indicator_params_dlg.h"
#include "../chart_setup.h"

namespace fs = std::filesystem;

namespace {

// The id is 20000 plus 1000 times the category plus the position, so category 2, position 0 gives
// 22000. It must agree with where Catalogue() puts MACD.
constexpr int kMacd = 22000;

// Replaces category 2 with MACD as its only entry, which puts it at position 0. The pane gets this
// function itself, not a finished list.
IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list = charttest::Catalogue();
  list[2].list = {charttest::ShippedEntry(2, "MACD", "MACD 平滑异同移动平均线", false)};
  return list;
}

// Fixture with a real pane and a dialog working directly on that pane's graph. Tests shape an
// indicator through `macd` or `ma`, call Select() to fill the dialog, edit cells or rows, then
// check the same indicator and its style file.
class IndicatorParams : public ::testing::Test {
 protected:
  void SetUp() override {
    charttest::OpenChartInstall(install, copies);
    // The module has to be in the installation before the MACD command below asks for it.
    fs::copy_file(suitetest::BuiltSuiteDir() + "/system/formula/standard/MACD.so",
                  install / "system/formula/standard/MACD.so");
    Prompt_SetAnswerer(answers);
    pane = std::make_unique<CQRXCustomGraph>(nullptr, Catalogue);
    pane->LoadPageJson(charttest::ChartObject("rb2505", 1), 0);
    pane->Chooser().LoadCatalogue();
    pane->OnCommand(kMacd);
    macd = Find("MACD 平滑异同移动平均线");
    ma = Find("MA 移动平均线");
    // A fatal failure here skips the test body but TearDown still runs, with `dlg` still empty.
    ASSERT_NE(macd, nullptr);
    ASSERT_NE(ma, nullptr);
    dlg = std::make_unique<CIndicatorParamaterModifyDlg>();
    dlg->m_pGraph = &pane->m_graph;
    dlg->m_pPane = pane.get();
  }
  void TearDown() override {
    // The dialog goes first because it holds plain pointers to the pane and its graph.
    dlg.reset();
    pane.reset();
    Prompt_SetAnswerer(nullptr);
    charttest::CloseChartInstall();
  }
  // Looks only in the K-line chart's list and returns the first match, or null. The pane owns the
  // result, so the pointer is good only while the pane keeps that indicator.
  IndicatorInfo* Find(const std::string& chName) {
    for (IndicatorInfo* i : pane->m_graph.m_instr.arryIndicator) {
      if (chName == i->chName) return i;
    }
    return nullptr;
  }
  // Shapes the indicator's lines: `styles[i]` is line i's lstyle, -1 a line
  // that is not a curve (a K-line kind).
  static void Lines(IndicatorInfo& ind, std::vector<int> styles) {
    // `styles` must not be longer than arryTarget, since the loop writes one target per entry.
    ind.nArryTargetSize = static_cast<int>(styles.size());
    for (std::size_t i = 0; i < styles.size(); ++i) {
      IndicatorProperty& t = ind.arryTarget[i];
      std::snprintf(t.name, sizeof t.name, "L%zu", i);
      // With {7, 0} both lines are curves (targetStyle 1) with lstyle 7 and 0; with {-1} the
      // single line gets targetStyle 3 and lstyle 0.
      t.targetStyle = static_cast<DRAW_TYPE>(styles[i] < 0 ? 3 : 1);
      t.lstyle = static_cast<LINE_TYPE>(styles[i] < 0 ? 0 : styles[i]);
      t.lwidth = 2;
      // Red sits in the low byte, so this is pure red and is expected in the file as "1-R" 0xFF.
      t.lcolor = 0x0000FF;
    }
  }
  // Runs the dialog's initialisation without opening it modally. The rows are filled at this
  // point, so lines and parameters have to be set before the call.
  void Select(const std::string& chName) {
    dlg->SetSelectIndicator(chName);
    dlg->OnInitDialog();
  }
  // The file is called after `name`, not the display name `chName` that Find() and Select() use.
  // The same `name` is the key of the line array inside the file.
  std::string FilePath(const IndicatorInfo& ind) const {
    return install / (std::string("config/IndexProperty/") + ind.name + ".json");
  }
  // Column 1 holds the value. The indicator keeps its old parameter until ApplyChanges().
  void SetCell(int row, const char* text) { dlg->ParamGrid()->item(row, 1)->setText(text); }

  suitetest::TempInstallDir install;
  suitetest::TempDir copies;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  std::unique_ptr<CQRXCustomGraph> pane;
  std::unique_ptr<CIndicatorParamaterModifyDlg> dlg;
  // Borrowed from the pane's list; never deleted here.
  IndicatorInfo* macd = nullptr;
  IndicatorInfo* ma = nullptr;
};

TEST_F(IndicatorParams, OnlyKlineKindLinesShowNoRowsAndAnApplyWritesNoFile) {
  Lines(*ma, {-1});
  // Removes any earlier file, so the last check can only fail if the apply wrote one.
  fs::remove(FilePath(*ma));
  Select("MA 移动平均线");
  for (int i = 0; i < kIndicatorStyleRows; ++i) EXPECT_FALSE(dlg->StyleRow(i).type->isEnabled()) << i;
  ASSERT_GT(ma->nArryParSize, 0);
  const double before = ma->arryPar[0].par;
  SetCell(0, "17");
  EXPECT_TRUE(dlg->ApplyChanges());
  EXPECT_DOUBLE_EQ(ma->arryPar[0].par, 17.0);
  // Shows that 17 was a real change; otherwise the check above would pass even if the apply did
  // nothing.
  EXPECT_NE(before, 17.0);
  EXPECT_FALSE(fs::exists(FilePath(*ma)));
}

TEST_F(IndicatorParams, ASolidCycleLineGetsNoRowKeepsItsStyleAndIsWritten) {
  Lines(*macd, {7, 0});
  Select("MACD 平滑异同移动平均线");
  EXPECT_EQ(dlg->StyleRow(0).name->text().toStdString(), "L1");
  EXPECT_FALSE(dlg->StyleRow(1).type->isEnabled());
  dlg->StyleRow(0).type->setCurrentIndex(1);  // 虚线
  EXPECT_TRUE(dlg->ApplyChanges());
  EXPECT_EQ(static_cast<int>(macd->arryTarget[0].lstyle), 7);
  EXPECT_EQ(static_cast<int>(macd->arryTarget[1].lstyle), 1);
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(FilePath(*macd), file));
  // The array keeps line order and includes the line without a row, so L0 is still at index 0.
  const Json::Value& lines = file[macd->name];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"].asString(), "L0");
  EXPECT_EQ(lines[0]["lstyle"].asInt(), 7);
  EXPECT_EQ(lines[1]["lstyle"].asInt(), 1);
}

TEST_F(IndicatorParams, TheSecondLinesColourAloneWritesBothLinesAndEveryParameter) {
  Lines(*macd, {0, 0});
  ASSERT_EQ(macd->nArryParSize, 3);
  // Fixed values make the parameter string at the end of the test predictable.
  macd->arryPar[0].par = 12;
  macd->arryPar[1].par = 26;
  macd->arryPar[2].par = 9;
  Select("MACD 平滑异同移动平均线");
  // Nothing changed: nothing written.
  fs::remove(FilePath(*macd));
  EXPECT_FALSE(dlg->ApplyChanges());
  EXPECT_FALSE(fs::exists(FilePath(*macd)));
  // The recorder returns this when the colour button asks. Read from the low byte up, 0x123456 is
  // red 0x56, green 0x34, blue 0x12.
  answers->colorAnswer = 0x123456;
  dlg->StyleRow(1).colour->click();
  EXPECT_TRUE(dlg->ApplyChanges());
  EXPECT_EQ(macd->arryTarget[1].lcolor, 0x123456);
  EXPECT_EQ(macd->arryTarget[0].lcolor, 0x0000FF);
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(FilePath(*macd), file));
  const Json::Value& lines = file[macd->name];
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["1-R"].asInt(), 0x56);
  EXPECT_EQ(lines[1]["2-G"].asInt(), 0x34);
  EXPECT_EQ(lines[1]["3-B"].asInt(), 0x12);
  EXPECT_EQ(lines[0]["1-R"].asInt(), 0xFF);
  EXPECT_EQ(lines[0]["lwidth"].asInt(), 2);
  // One colour change writes the whole record: every parameter with six decimals, joined by "|",
  // though none was edited.
  EXPECT_EQ(file["param"].asString(), "12.000000|26.000000|9.000000");
}

TEST_F(IndicatorParams, AFractionalValueShownWholeIsKeptUntilItsCellIsEdited) {
  Lines(*macd, {0});
  macd->arryPar[0].par = 2.5;
  macd->arryPar[1].par = 26;
  Select("MACD 平滑异同移动平均线");
  // The cell shows 2 for 2.5, so reading every cell back on apply would lose the half. Only edited
  // cells may be taken over.
  EXPECT_EQ(dlg->ParamGrid()->item(0, 1)->text().toStdString(), "2");
  SetCell(1, "30");
  EXPECT_TRUE(dlg->ApplyChanges());
  EXPECT_DOUBLE_EQ(macd->arryPar[0].par, 2.5);
  EXPECT_DOUBLE_EQ(macd->arryPar[1].par, 30);
  SetCell(0, "4");
  EXPECT_TRUE(dlg->ApplyChanges());
  EXPECT_DOUBLE_EQ(macd->arryPar[0].par, 4);
  // A text that is not a number is refused, nothing changes.
  SetCell(1, "abc");
  EXPECT_FALSE(dlg->ApplyChanges());
  EXPECT_DOUBLE_EQ(macd->arryPar[1].par, 30);
  ASSERT_FALSE(answers->messageBoxes.empty());
}

TEST_F(IndicatorParams, ASpinStepRecomputesAndRepaintsBeforeOk) {
  Lines(*macd, {0});
  macd->arryPar[2].par = 9;
  Select("MACD 平滑异同移动平均线");
  dlg->resize(620, 480);
  dlg->show();
  CNoteListEx* grid = dlg->ParamGrid();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return grid->isVisible(); }));
  pane->resize(800, 500);
  pane->show();
  // The first paint must be over before the count is taken, or it could pass for the repaint
  // caused by the spin step.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return pane->FramesPainted() > 0; }));
  const int frames = pane->FramesPainted();
  grid->grab();  // the cells are drawn once, as on screen
  // The upper arrow of row 2's value cell.
  const QRect cell = grid->CellRect(2, 1);
  // Aims 5 pixels in from the right edge and 4 below the top of the cell. The mouse events go to
  // the viewport, so the point is converted to its coordinates.
  const QPoint arrow = grid->ClientToViewport(QPoint(cell.left() + cell.width() - 5, cell.top() + 4));
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, arrow);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, arrow);
  // 9 becomes 10 without any call to ApplyChanges(); the step alone also writes the file.
  EXPECT_DOUBLE_EQ(macd->arryPar[2].par, 10);
  ASSERT_TRUE(suitetest::WaitForGui([&] { return pane->FramesPainted() > frames; }));
  Json::Value file;
  ASSERT_TRUE(Json_ReadFile(FilePath(*macd), file));
  // The leading bar means the 10 is not the first parameter in the string.
  EXPECT_NE(file["param"].asString().find("|10.000000"), std::string::npos);
}

TEST_F(IndicatorParams, OpenedFromThePaneKlineOrTheRightClickedIndicatorIsSelected) {
  Lines(*macd, {0, 1, 0});
  std::string selected;
  const auto open = [&](bool screenshot) {
    // The command blocks in the modal dialog's own event loop, so the check is queued beforehand
    // and runs inside that loop. `screenshot` is captured by value because open() has returned by
    // then.
    QTimer::singleShot(0, [&, screenshot] {
      auto* d = dynamic_cast<CIndicatorParamaterModifyDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      selected = d->IndicatorList()->currentItem() ? d->IndicatorList()->currentItem()->text().toStdString() : "";
      if (screenshot) {
        d->resize(620, 480);
        suitetest::SaveScreenshot("indicator_params", *d);
      }
      // Ends the modal loop, letting OnCommand return to the test.
      d->reject();
    });
  };
  // No right-clicked indicator: "K线".
  pane->m_graph.m_nHitType = 0;
  open(false);
  pane->OnCommand(kPaneIndicatorParams);
  EXPECT_EQ(selected, "K线");
  // The right-clicked one.
  pane->m_graph.m_nHitType = 2;
  pane->m_graph.m_pSelectedIndicator = macd;
  open(true);
  pane->OnCommand(kPaneModifyParams);
  EXPECT_EQ(selected, "MACD 平滑异同移动平均线");
  // A name no item has: no item, an empty grid, every row disabled.
  Select("无此指标");
  EXPECT_EQ(dlg->IndicatorList()->currentItem(), nullptr);
  EXPECT_EQ(dlg->ParamGrid()->rowCount(), 0);
  EXPECT_FALSE(dlg->StyleRow(0).type->isEnabled());
  // With no indicator selected there is nothing to apply, so the result is false.
  EXPECT_FALSE(dlg->ApplyChanges());
}

}  // namespace
