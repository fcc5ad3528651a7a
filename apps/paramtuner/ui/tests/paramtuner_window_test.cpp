// The optimiser window as a user meets it, off screen, over services the test
// holds: the title, the parameter and report grids, the remembered inputs or
// the defaults, the stop button, the smallest size, Enter and Esc.
// Screenshots in build/screenshots/paramtuner/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <string>

#include "controls/grid_ctrl.h"
#include "paramtuner_dlg.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace {

// Holds one optimiser window over services made of plain fields, so a test sets loadResult,
// haveSettings and saved first, then calls Open. The services capture this and read those fields
// when the window calls them, so a Window must stay where it was built. dlg is declared last and
// so destroyed first, while the answerer and the fields its services use still exist.
struct Window {
  int loadResult = 0;
  bool haveSettings = false;
  Paramtuner::OptimiserSettings saved;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CParamtunerDlg> dlg;

  void Open(bool sp = false) {
    CParamtunerDlg::Services s;
    s.loadStrategy = [this](const std::string&) { return loadResult; };
    s.params = [] {
      return std::vector<std::pair<std::string, std::string>>{{"Fast", "5"}, {"Slow", "20"}, {"Lots", "1"}};
    };
    // The default contract the window passes in survives the remembered inputs, so
    // saved.ContractDef never reaches it. Returning false leaves out untouched, which is the case
    // with no settings file.
    s.loadSettings = [this](Paramtuner::OptimiserSettings& out) {
      if (!haveSettings) return false;
      const std::string def = out.ContractDef;
      out = saved;
      out.ContractDef = def;
      return true;
    };
    s.spEdition = sp;
    s.now = [] { return std::int64_t{1741388400}; };  // 2025-03-07 23:00 UTC: the 8th in Beijing
    dlg = std::make_unique<CParamtunerDlg>("u1", "MaCross", std::move(s));
    dlg->show();
    QApplication::processEvents();
  }
  // Gives the shown text of a line edit, combo box or spin box. A date edit is none of these and
  // would give "", so the tests cast to QDateEdit and compare dates.
  std::string Text(int id) const {
    QWidget* w = dlg->Control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
    if (auto* n = qobject_cast<QSpinBox*>(w)) return std::to_string(n->value());
    return {};
  }
};

TEST(OptimiserWindow, OpensWithTheStrategysParametersAndTheDefaults) {
  Window w;
  w.Open();
  EXPECT_EQ(w.dlg->windowTitle().toStdString(), "策略优化-u1-MaCross");
  CGridCtrl* params = w.dlg->ParamGrid();
  // Asserted, not expected: item() gives null for a row that is not there, and the next checks
  // dereference it.
  ASSERT_EQ(params->rowCount(), 3);
  EXPECT_EQ(params->item(0, 0)->text().toStdString(), "Fast");
  EXPECT_EQ(params->item(1, 1)->text().toStdString(), "20");
  EXPECT_EQ(params->horizontalHeaderItem(4)->text().toStdString(), "步长");
  // The strategy's own value in column 1 is locked, while the range cells start at column 2 and
  // can be typed into.
  EXPECT_TRUE(params->IsCellReadOnly(0, 1));
  EXPECT_FALSE(params->IsCellReadOnly(0, 2));
  CGridCtrl* report = w.dlg->ReportGrid();
  ASSERT_EQ(report->rowCount(), 35);
  EXPECT_EQ(report->item(0, 0)->text().toStdString(), " 策略名称");
  EXPECT_EQ(report->item(34, 0)->text().toStdString(), " 期间最小权益");
  EXPECT_GE(report->columnWidth(1), 130) << "the values take the rest of the panel";
  // No settings file: the defaults, though the capital box first held 100000.
  EXPECT_EQ(w.Text(IDC_OPT_CONTRACT), "rbZL");
  EXPECT_EQ(w.Text(IDC_OPT_CYCLE_UNIT), "分钟");
  EXPECT_EQ(w.Text(IDC_OPT_CYCLE_COUNT), "1");
  EXPECT_EQ(w.Text(IDC_OPT_CAPITAL), "1000000");
  EXPECT_FALSE(w.dlg->Control(IDC_OPT_STOP)->isEnabled());
  EXPECT_FALSE(w.dlg->Control(IDC_OPT_CONTRACT)->isEnabled());
  // The last day offered is yesterday in exchange time.
  EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_OPT_DATE_END))->maximumDate(), QDate(2025, 3, 7));
  EXPECT_TRUE(w.answers->messageBoxes.empty());
  suitetest::SaveScreenshotIn("paramtuner", "optimiser_window", *w.dlg);
  // The panels where the layout puts them, the splitter between curve and results.
  const auto layout = Optimiser_Layout(w.dlg->width(), w.dlg->height());
  const OptRect curve = layout.at(IDC_OPT_CURVE_PANEL);
  // The expected place is worked out from the window's present size, so the check holds whatever
  // size it opened at.
  EXPECT_EQ(w.dlg->Control(IDC_OPT_CURVE_PANEL)->geometry(), QRect(curve.left, curve.top, curve.Width(), curve.Height()));
  EXPECT_EQ(w.dlg->Splitter()->geometry().top(), curve.bottom + 2);
  // Never smaller than 1366 x 768.
  w.dlg->resize(800, 500);
  QApplication::processEvents();
  EXPECT_GE(w.dlg->width(), 1366);
  EXPECT_GE(w.dlg->height(), 768);
  // Enter closes nothing; Esc closes.
  QTest::keyClick(w.dlg.get(), Qt::Key_Return);
  EXPECT_TRUE(w.dlg->isVisible());
  // Esc comes last because it hides the window.
  QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
  EXPECT_FALSE(w.dlg->isVisible());
}

TEST(OptimiserWindow, TheRememberedInputs) {
  const struct {
    int unit, count;
    const char* shownUnit;
    const char* shownCount;
  } cases[] = {{60, 15, "分钟", "1"}, {1, 30, "秒", "5"}, {86400, 3, "日", "1"}};
  for (const auto& c : cases) {
    Window w;
    w.haveSettings = true;
    w.saved.Contract = "ag2506";
    w.saved.CycType = c.unit;
    w.saved.CycVal = c.count;
    w.saved.Capital = 250000;
    w.saved.TimeStart = "20250303";
    w.saved.TimeEnd = "20250307";
    w.Open();
    EXPECT_EQ(w.Text(IDC_OPT_CONTRACT), "ag2506");
    EXPECT_EQ(w.Text(IDC_OPT_CYCLE_UNIT), c.shownUnit) << c.unit;
    EXPECT_EQ(w.Text(IDC_OPT_CYCLE_COUNT), c.shownCount) << c.unit;
    EXPECT_EQ(w.Text(IDC_OPT_CAPITAL), "250000");
    EXPECT_EQ(static_cast<QDateEdit*>(w.dlg->Control(IDC_OPT_DATE_START))->date(), QDate(2025, 3, 3));
  }
  // The foreign-futures edition's default contract.
  Window sp;
  // haveSettings is still false here, so the contract shown is the edition's default.
  sp.Open(true);
  EXPECT_EQ(sp.Text(IDC_OPT_CONTRACT), "HSIZL");
}

TEST(OptimiserWindow, AStrategyThatDoesNotExistIsSaidOnce) {
  Window w;
  w.loadResult = -1;
  w.Open();
  ASSERT_EQ(w.answers->messageBoxes.size(), 1u);
  EXPECT_EQ(w.answers->messageBoxes[0].text, "指标不存在,请确认!");
  // The params service would still hand over three parameters, so an empty grid shows that a
  // failed load keeps them out.
  EXPECT_EQ(w.dlg->ParamGrid()->rowCount(), 0);
}

}  // namespace
