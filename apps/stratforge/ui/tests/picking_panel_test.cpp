// PickingPanel: the condition-picking panel, the condition formula
// sub-dialog and the parameter panel as a user meets them, off screen: the
// operator rule, the quick selection's marks and scrolling, the two layouts
// of the add buttons, typing and spinning formula parameters, reading the
// parameter rows. Screenshots in build/screenshots/stratforge/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "condition_panels.h"
#include "controls/public_dlg.h"
#include "controls/scroll_panel.h"
#include "testing/gui_test.h"

using AUTO_CREAT_INDICATOR::OptionParam;

namespace {

using Texts = std::vector<std::string>;

struct Picking {
  QWidget host;
  std::vector<GeneratorCommand> sent;
  std::vector<OptionParam> applied;  // what the sub-dialog gave the window
  std::vector<OptionParam> params{{"N1", 5}, {"N2", 10}};
  CDlgSetPolicyCondition* panel;

  Picking() {
    host.resize(780, 420);
    ConditionFormulaHost formula;
    formula.setOptionParam = [this](const OptionParam& p) {
      applied.push_back(p);
      for (OptionParam& q : params)
        if (q.szName == p.szName) q = p;
      return "N1=" + std::to_string(static_cast<int>(params[0].dValue)) + " N2=" +
             std::to_string(static_cast<int>(params[1].dValue));
    };
    formula.optionDetail = [] { return std::string("短均线在长均线上方。"); };
    panel = new CDlgSetPolicyCondition(
        &host, [this](const GeneratorCommand& c) { return sent.push_back(c), 0; }, std::move(formula));
    panel->setGeometry(0, 0, 780, 420);
    host.show();
    QApplication::processEvents();
  }
  QComboBox* Box(int id) const { return static_cast<QComboBox*>(panel->Control(id)); }
  void Choose(int id, int index) {
    Box(id)->setCurrentIndex(index);
    emit Box(id)->activated(index);
    QApplication::processEvents();
  }
};

const Texts kOperators = {"上穿", "下穿", ">=", "<=", "=", ">", "<", "向上", "向下"};

TEST(PickingPanel, OperandBoxesAndTheOperatorRule) {
  Picking p;
  Texts left;
  for (int i = 1; i <= 10; ++i) left.push_back("MA" + std::to_string(i));
  p.panel->FillOperandLists(left, left, kOperators);
  EXPECT_EQ(p.Box(1014)->currentText().toStdString(), "MA1");
  EXPECT_EQ(p.Box(1014)->count(), 10);
  EXPECT_EQ(p.Box(1016)->currentText().toStdString(), "上穿");
  EXPECT_TRUE(p.Box(1015)->isEditable());
  EXPECT_EQ(p.Box(1014)->geometry(), QRect(20, 60, 110, 25));
  EXPECT_EQ(p.Box(1015)->geometry(), QRect(200, 60, 110, 25));
  // 向上 empties and disables the right box; ">" enables it, still empty.
  p.Choose(1016, 7);
  EXPECT_EQ(p.Box(1015)->currentText().toStdString(), "");
  EXPECT_FALSE(p.Box(1015)->isEnabled());
  p.Choose(1016, 5);
  EXPECT_TRUE(p.Box(1015)->isEnabled());
  EXPECT_EQ(p.Box(1015)->currentText().toStdString(), "");
  // Every control's command reaches the window, also those it ignores.
  ASSERT_EQ(p.sent.size(), 2u);
  EXPECT_EQ(p.sent[0].code, 1016);
  // An add click carries the boxes as they were: a later change does not reach it.
  p.Choose(1016, 0);
  p.Box(1015)->setCurrentIndex(1);
  p.sent.clear();
  QTest::mouseClick(p.panel->Control(1008), Qt::LeftButton);
  p.Box(1014)->setCurrentIndex(4);  // before the window took the command
  QApplication::processEvents();
  ASSERT_EQ(p.sent.size(), 1u);
  EXPECT_EQ(p.sent[0].code, 1008);
  EXPECT_EQ(p.sent[0].picked.left, "MA1");
  EXPECT_EQ(p.sent[0].picked.op, "上穿");
  EXPECT_EQ(p.sent[0].picked.right, "MA2");
  EXPECT_TRUE(p.sent[0].picked.rightEnabled);
  // Any empty list leaves all three boxes empty.
  p.panel->FillOperandLists(left, {}, kOperators);
  EXPECT_EQ(p.Box(1014)->count(), 0);
  EXPECT_EQ(p.Box(1016)->count(), 0);
}

TEST(PickingPanel, QuickSelection) {
  Picking p;
  p.panel->FillOperandLists({"DIF", "DEA"}, {"DIF", "DEA", "0"}, kOperators);
  p.panel->BuildQuickSelection({"DIF上穿DEA", "MACD>0"}, {"DIF下穿DEA"});
  ASSERT_EQ(p.panel->QuickOpenLong().size(), 2u);
  QCheckBox* second = p.panel->QuickOpenLong()[1];
  EXPECT_EQ(second->geometry(), QRect(175, 130, 150, 20));
  EXPECT_EQ(p.panel->QuickOpenShort()[0]->geometry(), QRect(20, 240, 150, 20));  // b1 150, rows from 240
  QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, 10));
  QTest::mouseClick(p.panel->QuickOpenShort()[0], Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_TRUE(second->isChecked());
  Texts marked;
  p.panel->GetCheckedOpenLongQuick(marked);
  EXPECT_EQ(marked, Texts{"MACD>0"});
  p.panel->GetCheckedOpenShortQuick(marked);
  EXPECT_EQ(marked, Texts{"DIF下穿DEA"});
  QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, 10));
  p.panel->GetCheckedOpenLongQuick(marked);
  EXPECT_TRUE(marked.empty());
  QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, 10));
  // 1025 carries the marks of the moment.
  QApplication::processEvents();
  p.sent.clear();
  QWidget* add = nullptr;
  for (QWidget* w : p.panel->QuickExtra())
    if (auto* b = dynamic_cast<CPublicRectButton*>(w); b && b->GetDlgCtrlID() == 1025) add = b;
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->geometry(), QRect(20, 160, 95, 25));
  QTest::mouseClick(add, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(p.sent.size(), 1u);
  EXPECT_EQ(p.sent[0].code, 1025);
  EXPECT_EQ(p.sent[0].quick[0], Texts{"MACD>0"});
  EXPECT_EQ(p.sent[0].quick[1], Texts{"DIF下穿DEA"});
  suitetest::SaveScreenshotIn("stratforge", "picking_panel", p.host);

  // A rebuild while scrolled down starts at the top again.
  Texts many;
  for (int i = 0; i < 60; ++i) many.push_back("K>" + std::to_string(i));
  p.panel->BuildQuickSelection(many, many);
  p.panel->Scroll()->helper().OnVScroll(gdi::SB_PAGEDOWN);
  ASSERT_GT(p.panel->Scroll()->helper().GetScrollPos().y, 0);
  p.panel->BuildQuickSelection({"DIF上穿DEA"}, {});
  EXPECT_EQ(p.panel->Scroll()->helper().GetScrollPos().y, 0);
  EXPECT_EQ(p.panel->QuickOpenLong()[0]->geometry(), QRect(20, 130, 150, 20));
  EXPECT_EQ(p.panel->Control(1000)->geometry().top(), 6);
}

TEST(PickingPanel, AddButtonLayouts) {
  Picking p;
  const QRect operand = p.panel->Control(1008)->geometry();
  EXPECT_EQ(operand, QRect(420, 60, 90, 25));
  p.panel->UseOperandLayout();  // nothing recorded yet
  EXPECT_EQ(p.panel->Control(1008)->geometry(), operand);
  p.panel->UseFormulaLayout();
  EXPECT_EQ(p.panel->Control(1007)->geometry(), QRect(10, 40, 90, 25));
  EXPECT_EQ(p.panel->Control(1008)->geometry(), QRect(110, 40, 90, 25));
  p.panel->UseFormulaLayout();
  EXPECT_EQ(p.panel->Control(1007)->geometry(), QRect(10, 40, 90, 25));
  p.panel->UseOperandLayout();
  EXPECT_EQ(p.panel->Control(1008)->geometry(), operand);
}

TEST(PickingPanel, FormulaParametersTypedAndSpun) {
  Picking p;
  p.panel->ShowOperandBoxes(false);
  p.panel->UseFormulaLayout();
  ASSERT_EQ(p.panel->ShowConditionFormula(p.params), 1);
  CSubDlgConditionFormula* dlg = p.panel->FormulaDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->geometry().topLeft(), QPoint(0, 65));
  ASSERT_EQ(dlg->Rows().size(), 2u);
  EXPECT_EQ(dlg->Rows()[1].edit->text().toStdString(), "10");
  EXPECT_NE(dlg->Control(103), nullptr);
  EXPECT_EQ(dlg->Control(104), dlg->Rows()[1].edit);
  // The first row is applied at once.
  ASSERT_EQ(p.applied.size(), 1u);
  EXPECT_EQ(static_cast<QLabel*>(dlg->Control(1051))->text().toStdString(), "N1=5 N2=10");
  EXPECT_EQ(static_cast<QLabel*>(dlg->Control(1052))->text().toStdString(), "短均线在长均线上方。");
  // Retyping N2: the empty text is skipped, 1 and 12 each applied.
  QLineEdit* edit = dlg->Rows()[1].edit;
  p.applied.clear();
  edit->clear();
  EXPECT_TRUE(p.applied.empty()) << "no number: nothing applied";
  EXPECT_FALSE(edit->toolTip().isEmpty());
  QTest::keyClicks(edit, "12");
  ASSERT_EQ(p.applied.size(), 2u);
  EXPECT_EQ(p.applied[0].dValue, 1);
  EXPECT_EQ(p.applied[1].dValue, 12);
  EXPECT_EQ(p.applied[1].szName, "N2");
  EXPECT_EQ(p.params[1].dValue, 12);
  EXPECT_EQ(static_cast<QLabel*>(dlg->Control(1051))->text().toStdString(), "N1=5 N2=12");
  // A spin click steps by one: applied for the edit change and on release.
  p.applied.clear();
  QTest::mouseClick(dlg->Rows()[1].spin->Arrow(1), Qt::LeftButton);
  EXPECT_EQ(edit->text().toStdString(), "13");
  EXPECT_EQ(p.applied.size(), 2u);
  // Typed beyond the range: applied as typed; the arrows stay within 0-1000.
  edit->setText("5000");
  EXPECT_EQ(p.params[1].dValue, 5000);
  QTest::mouseClick(dlg->Rows()[1].spin->Arrow(1), Qt::LeftButton);
  EXPECT_EQ(edit->text().toStdString(), "1000");
  edit->setText("0");
  QTest::mouseClick(dlg->Rows()[1].spin->Arrow(-1), Qt::LeftButton);
  EXPECT_EQ(edit->text().toStdString(), "0");
  suitetest::SaveScreenshotIn("stratforge", "formula_subdialog", p.host);
  // Refilled: the ids start at 100 again.
  p.params = {{"N", 20}};
  ASSERT_EQ(p.panel->ShowConditionFormula(p.params), 1);
  ASSERT_EQ(dlg->Rows().size(), 1u);
  EXPECT_EQ(dlg->Control(101), dlg->Rows()[0].edit);
  EXPECT_EQ(dlg->Rows()[0].edit->geometry().top(), 50);
  EXPECT_EQ(p.panel->CloseConditionFormula(), 1);
  EXPECT_EQ(p.panel->CloseConditionFormula(), 0);
  EXPECT_EQ(p.panel->FormulaDialog(), nullptr);
}

TEST(PickingPanel, ParameterPanel) {
  QWidget host;
  host.resize(300, 500);
  auto* panel = new CDlgFuncParam(&host, {});
  panel->setGeometry(5, 300, 250, 195);
  host.show();
  QApplication::processEvents();
  EXPECT_FALSE(panel->ShowParams("MACD", {}));
  ASSERT_NE(panel->Caption(), nullptr);
  EXPECT_EQ(panel->Caption()->text().toStdString(), "");
  EXPECT_TRUE(panel->ShowParams("MACD", {{"SHORT", 12}, {"LONG", 26}, {"M", 9}}));
  EXPECT_EQ(panel->Caption()->text().toStdString(), "MACD参数设置：");
  EXPECT_EQ(panel->Caption()->geometry(), QRect(20, 10, 200, 30));
  ASSERT_EQ(panel->Rows().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->Rows()[i].label->geometry(), QRect(20, 40 + 25 * i, 130, 20)) << i;
  EXPECT_EQ(panel->Rows()[0].edit->text().toStdString(), "12");
  const QRect placed = panel->geometry();
  EXPECT_EQ(placed, QRect(0, 300, 255, 200));
  suitetest::SaveScreenshotIn("stratforge", "param_panel", host);
  // Typed texts read back by their leading number.
  panel->Rows()[0].edit->setText("12ab");
  panel->Rows()[1].edit->setText("");
  std::vector<IndicatorParamValue> read;
  panel->GetParams(read);
  EXPECT_EQ(read, (std::vector<IndicatorParamValue>{{"SHORT", 12}, {"LONG", 0}, {"M", 9}}));
  // Enter in an edit leaves the panel where it is.
  panel->Rows()[2].edit->setFocus();
  QTest::keyClick(panel->Rows()[2].edit, Qt::Key_Return);
  EXPECT_TRUE(panel->isVisible());
  // The spin steps within 0-1000.
  panel->Rows()[2].edit->setText("1000");
  panel->Rows()[2].spin->Step(1);
  EXPECT_EQ(panel->Rows()[2].edit->text().toStdString(), "1000");
  // Moved meanwhile: the next showing puts it back at the first top and width.
  panel->setGeometry(40, 10, 100, 100);
  EXPECT_TRUE(panel->ShowParams("KDJ", {{"N", 9}}));
  EXPECT_EQ(panel->geometry(), placed);
  // The caption deleted is made again.
  panel->DeleteCaption();
  EXPECT_EQ(panel->Caption(), nullptr);
  panel->ShowParams("KDJ", {{"N", 9}});
  ASSERT_NE(panel->Caption(), nullptr);
  EXPECT_EQ(panel->Caption()->text().toStdString(), "KDJ参数设置：");
}

}  // namespace
