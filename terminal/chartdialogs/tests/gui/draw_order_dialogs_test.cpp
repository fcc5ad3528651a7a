// The draw-line order panel, the side chooser and the line parameter dialog
// driven through their boxes and buttons (draw_order_panel.png, line_params.png).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "chartdialogs/draw_order_dlg.h"
#include "chartdialogs/draw_order_rules.h"
#include "controls/public_dlg.h"
#include "gui_fixture.h"
#include "testing/gui_test.h"

namespace {

class DrawOrderDialogs : public ::testing::Test, public ChartDialogFixture {
 protected:
  CDrawOrderDlg* Panel() { return CDrawOrderDlg::Open(main.get()); }
  // The 2026 messages the main window got, in order.
  std::vector<WindowMessage> Words() const {
    std::vector<WindowMessage> out;
    for (const WindowMessage& m : received)
      if (m.message == WND_DRAW_ORDER) out.push_back(m);
    return out;
  }
  void TypeLots(CDrawOrderDlg* panel, const char* text) {
    // The typed text replaces the selection (an empty one clears the box).
    panel->LotsBox()->selectAll();
    if (*text) {
      QTest::keyClicks(panel->LotsBox(), text);
    } else {
      panel->LotsBox()->del();
    }
  }
};

TEST_F(DrawOrderDialogs, LotsBoxStaysWithinOneAndAThousand) {
  CDrawOrderDlg* panel = Panel();
  const struct {
    const char* typed;
    const char* shown;
  } rows[] = {{"0", "1"}, {"", "1"}, {"2500", "1000"}, {"37", "37"}, {"abc", "1"}, {"1000", "1000"}, {"1001", "1000"},
                {"7x", "1"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    TypeLots(panel, r.typed);
    EXPECT_EQ(panel->LotsBox()->text().toStdString(), r.shown);
    EXPECT_EQ(panel->Lots(), std::stoi(r.shown));
  }
  // Texts set at once (pasted) pass the same check.
  for (const char* pasted : {"-4", "0", "", " ", "3.5"}) {
    panel->LotsBox()->setText(pasted);
    EXPECT_EQ(panel->LotsBox()->text().toStdString(), "1") << pasted;
  }
  TypeLots(panel, "2500");
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kBuy), Qt::LeftButton);
  const std::vector<WindowMessage> words = Words();
  ASSERT_EQ(words.size(), 1u);
  const DrawOrderLine* sent = words[0].Payload<DrawOrderLine>();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->volume, 1000);
}

TEST_F(DrawOrderDialogs, KindButtonsSendTheirRecord) {
  CDrawOrderDlg* panel = Panel();
  TypeLots(panel, "3");
  const struct {
    int id, kind;
  } rows[] = {{CDrawOrderDlg::kBuy, 2}, {CDrawOrderDlg::kSell, 3}, {CDrawOrderDlg::kClose, 10},
              {CDrawOrderDlg::kReverse, 13}, {CDrawOrderDlg::kWarn, 8}};
  for (const auto& r : rows) QTest::mouseClick(panel->Button(r.id), Qt::LeftButton);
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kDelete), Qt::LeftButton);
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kDeleteAll), Qt::LeftButton);
  const std::vector<WindowMessage> words = Words();
  ASSERT_EQ(words.size(), 7u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].kind);
    EXPECT_EQ(words[i].word, "DRAWORDER");
    const DrawOrderLine* line = words[i].Payload<DrawOrderLine>();
    ASSERT_NE(line, nullptr);
    DrawOrderLine expected;
    expected.kind = rows[i].kind;
    expected.volume = 3;
    expected.chaseTicks = 2;  // price 0, flag clear, reference 0, no code
    EXPECT_EQ(*line, expected);
  }
  EXPECT_EQ(words[5].word, "LINE_ORDER_DELETE");
  EXPECT_FALSE(words[5].payload.has_value());
  EXPECT_EQ(words[6].word, "LINE_ORDER_DELETEALL");
  EXPECT_TRUE(answers->messageBoxes.empty());
  suitetest::SaveScreenshot("draw_order_panel", *panel);
}

TEST_F(DrawOrderDialogs, KindButtonsWithoutLotsSayItAndOnlyTheWarningGoes) {
  CDrawOrderDlg* panel = Panel();
  // An up-down at 0 (its box set without the box's own check).
  panel->LotsBox()->blockSignals(true);
  panel->LotsBox()->setText("0");
  panel->LotsBox()->blockSignals(false);
  for (int id : {CDrawOrderDlg::kBuy, CDrawOrderDlg::kSell, CDrawOrderDlg::kClose, CDrawOrderDlg::kReverse})
    QTest::mouseClick(panel->Button(id), Qt::LeftButton);
  ASSERT_EQ(answers->messageBoxes.size(), 4u);
  for (const MessageBoxRequest& box : answers->messageBoxes) EXPECT_EQ(box.text, "手数不能为0");
  EXPECT_TRUE(Words().empty());
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kWarn), Qt::LeftButton);
  ASSERT_EQ(Words().size(), 1u);
  EXPECT_EQ(Words()[0].Payload<DrawOrderLine>()->kind, 8);
  EXPECT_EQ(Words()[0].Payload<DrawOrderLine>()->volume, 0);
  EXPECT_EQ(answers->messageBoxes.size(), 4u);
}

TEST_F(DrawOrderDialogs, SideChooserTextsAndEsc) {
  const struct {
    int mode;
    const char *first, *second;
  } rows[] = {{1, "平多", "平空"}, {2, "平多做空", "平空做多"}, {3, "", ""}, {0, "", ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    CDrawOrderSelectDlg dlg(r.mode, main.get());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "请选择");
    EXPECT_EQ(dlg.Choice(CDrawOrderSelectDlg::kFirst)->text().toStdString(), r.first);
    EXPECT_EQ(dlg.Choice(CDrawOrderSelectDlg::kSecond)->text().toStdString(), r.second);
  }
  for (int button : {CDrawOrderSelectDlg::kFirst, CDrawOrderSelectDlg::kSecond}) {
    CDrawOrderSelectDlg dlg(1, main.get());
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.Choice(button), Qt::LeftButton); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nResult, button == CDrawOrderSelectDlg::kFirst ? 1 : 2);
  }
  CDrawOrderSelectDlg esc(2, main.get());
  QTimer::singleShot(0, &esc, [&] { QTest::keyClick(&esc, Qt::Key_Escape); });
  EXPECT_EQ(esc.exec(), QDialog::Rejected);
  EXPECT_EQ(esc.m_nResult, 0);
  EXPECT_FALSE(esc.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(DrawOrderDialogs, ParameterDialogShowsTheKindAndStepsThePrice) {
  const struct {
    int kind;
    const char* text;
  } kinds[] = {{12, "平空"}, {0, ""}, {2, "买"}, {4, "买_止盈"}, {7, "卖_止损"}, {15, "平空做多"}, {9, ""}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    CModifyDrawOrderLineParDlg dlg;
    DrawOrderLine line;
    line.kind = k.kind;
    dlg.SetLineOrder(line, 1, 0);
    EXPECT_EQ(dlg.DirectionBox()->text().toStdString(), k.text);
    EXPECT_TRUE(dlg.DirectionBox()->isReadOnly());
  }
  CModifyDrawOrderLineParDlg dlg(main.get());
  DrawOrderLine line;
  line.kind = 12;
  line.price = 3500;
  line.volume = 2;
  line.id = 41;
  line.code = "rb2505";
  line.chaseTicks = 3;
  dlg.SetLineOrder(line, 0.005, 3);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "参数设置");
  EXPECT_EQ(dlg.PriceBox()->text().toStdString(), "3500.000");
  EXPECT_EQ(dlg.LotsBox()->text().toStdString(), "2");
  EXPECT_EQ(dlg.ChaseBox()->text().toStdString(), "3");
  dlg.StepPrice(1);
  EXPECT_EQ(dlg.PriceBox()->text().toStdString(), "3500.005");
  dlg.PriceBox()->setText("3500.000");
  dlg.StepPrice(-1);
  EXPECT_EQ(dlg.PriceBox()->text().toStdString(), "3499.995");
  dlg.show();
  suitetest::SaveScreenshot("line_params", dlg);
  // OK takes price, lots and chase ticks; the rest of the line stays.
  dlg.LotsBox()->setText("5");
  dlg.ChaseBox()->setText("1");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  DrawOrderLine expected = line;
  expected.price = 3499.995;
  expected.volume = 5;
  expected.chaseTicks = 1;
  EXPECT_EQ(dlg.GetLineOrder(), expected);
}

TEST_F(DrawOrderDialogs, ParameterDialogRefusesNoLotsAndNoPrice) {
  const struct {
    const char *price, *lots, *chase;
    bool accepted;
  } rows[] = {{"3500", "0", "2", false},   {"3500", "", "2", false},   {"3500", "abc", "2", false},
              {"0", "1", "2", false},      {"-3", "1", "2", false},    {"abc", "1", "2", false},
              {"", "1", "2", false},       {"3500", "1", "x", false},  {"3500", "1", "-1", false},
              {"3500", "1", "0", true},    {"0.5", "10000", "2", true}, {"3500", "10001", "2", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.price << " / " << r.lots << " / " << r.chase);
    CModifyDrawOrderLineParDlg dlg(main.get());
    DrawOrderLine line;
    line.kind = 2;
    line.price = 3400;
    line.volume = 4;
    dlg.SetLineOrder(line, 1, 0);
    dlg.PriceBox()->setText(r.price);
    dlg.LotsBox()->setText(r.lots);
    dlg.ChaseBox()->setText(r.chase);
    answers->messageBoxes.clear();
    dlg.accept();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, r.accepted);
    EXPECT_EQ(answers->messageBoxes.size(), r.accepted ? 0u : 1u);
    if (!r.accepted) {
      EXPECT_EQ(dlg.GetLineOrder(), line);  // refused: the line as it was
    }
  }
}

TEST_F(DrawOrderDialogs, ExitKeepsThePanelHiddenAcrossARestore) {
  CDrawOrderDlg* panel = Panel();
  EXPECT_EQ(CDrawOrderDlg::Open(main.get()), panel);  // one per process
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->IsPanelVisible());
  panel->hide();  // minimising the main window takes its tool windows along
  CDrawOrderDlg::OnMainWindowRestored();
  EXPECT_TRUE(panel->isVisible());
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kExit), Qt::LeftButton);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(panel->IsPanelVisible());
  CDrawOrderDlg::OnMainWindowRestored();
  EXPECT_FALSE(panel->isVisible());
  CDrawOrderDlg::Open(main.get());  // 画线下单 again
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(Words().empty());
}

}  // namespace
