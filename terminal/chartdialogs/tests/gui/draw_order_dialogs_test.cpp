// The draw-line order panel, the side chooser and the line parameter dialog
// driven through their boxes and buttons (draw_order_panel.png, line_params.png).
#include <gtest/gtest.h>

#include <QLabel>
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

// Opens the panel on the fixture's main window and reads back what that window received. No order
// is placed: the tests look at the messages alone.
class DrawOrderDialogs : public ::testing::Test, public ChartDialogFixture {
 protected:
  CDrawOrderDlg* Panel() { return CDrawOrderDlg::Open(main.get()); }
  // The 2026 messages the main window got, in order.
  std::vector<WindowMessage> Words() const {
    // Leaves out other messages, so tests can check an exact count and order of draw-order words.
    std::vector<WindowMessage> out;
    for (const WindowMessage& m : received)
      if (m.message == WND_DRAW_ORDER) out.push_back(m);
    return out;
  }
  void TypeLots(CDrawOrderDlg* panel, const char* text) {
    // The typed text replaces the selection (an empty one clears the box).
    panel->LotsBox()->selectAll();
    // Typing an empty string would press no key and leave the old text, so the selection is
    // deleted instead.
    if (*text) {
      QTest::keyClicks(panel->LotsBox(), text);
    } else {
      panel->LotsBox()->del();
    }
  }
};

// Keys arrive one at a time, so 2500 passes through 2, 25 and 250 before it is cut to 1000. The
// rows build on each other: after "7x" leaves 7, "abc" is refused key by key and the 7 stays. In
// "-5" the sign is refused and the 5 replaces the selection.
TEST_F(DrawOrderDialogs, LotsBoxKeepsWhatIsTypedUpToAThousand) {
  CDrawOrderDlg* panel = Panel();
  // Each row types over the whole box; letters do not go in.
  const struct {
    const char* typed;
    const char* shown;
  } rows[] = {{"0", "0"},       {"", ""},         {"2500", "1000"}, {"37", "37"}, {"1000", "1000"},
              {"1001", "1000"}, {"7x", "7"},      {"abc", "7"},     {"-5", "5"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    TypeLots(panel, r.typed);
    EXPECT_EQ(panel->LotsBox()->text().toStdString(), r.shown);
    // Cutting to the limit is not announced; the note is kept for a missing number.
    EXPECT_FALSE(panel->Note()->isVisible());
  }
  TypeLots(panel, "2500");
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kBuy), Qt::LeftButton);
  const std::vector<WindowMessage> words = Words();
  ASSERT_EQ(words.size(), 1u);
  const DrawOrderLine* sent = words[0].Payload<DrawOrderLine>();
  ASSERT_NE(sent, nullptr);
  // The line must carry the number shown in the box, not the 2500 that was typed.
  EXPECT_EQ(sent->volume, 1000);
}

// The trader empties the box to type another number: the box stays empty
// until the 2 comes, and the line goes with 2 lots.
TEST_F(DrawOrderDialogs, BackspaceThenTwoPlacesATwoLotLine) {
  CDrawOrderDlg* panel = Panel();
  TypeLots(panel, "1");
  QLineEdit* box = panel->LotsBox();
  box->setFocus();
  // Puts the cursor after the digit, so that Backspace has something to delete.
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClick(box, Qt::Key_Backspace);
  // If the box filled itself with 1 at this point, the next key would make 12 or 21 instead of 2.
  EXPECT_EQ(box->text().toStdString(), "");
  QTest::keyClick(box, Qt::Key_2);
  EXPECT_EQ(box->text().toStdString(), "2");
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kBuy), Qt::LeftButton);
  const std::vector<WindowMessage> words = Words();
  ASSERT_EQ(words.size(), 1u);
  ASSERT_NE(words[0].Payload<DrawOrderLine>(), nullptr);
  EXPECT_EQ(words[0].Payload<DrawOrderLine>()->kind, kLineBuy);
  EXPECT_EQ(words[0].Payload<DrawOrderLine>()->volume, 2);
  EXPECT_EQ(box->text().toStdString(), "2");
  EXPECT_FALSE(panel->Note()->isVisible());
  EXPECT_TRUE(answers->messageBoxes.empty());
}

// The button ids and the kinds sent are separate numbers. The five line buttons send a full
// record, while the two delete buttons send a bare word with no payload.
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
    // Starts from a default record and sets three fields, so comparing the whole record also
    // catches any other field the panel fills in by mistake.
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

// An empty or zero box (or a text set at once that is no lots) becomes 1 only
// when a line is asked for: the line goes with 1 lot and the panel says so
// until the box changes. 警 takes the box as it is and says nothing.
TEST_F(DrawOrderDialogs, AnEmptyOrZeroBoxGoesWithOneLotAndThePanelSaysSo) {
  CDrawOrderDlg* panel = Panel();
  TypeLots(panel, "1");  // no note left from before
  // Measured while no note is shown; the strip must widen for the note and later return to exactly
  // this width.
  const int barWidth = panel->width();
  const struct {
    int id, kind;
    const char* box;
    // False for texts the box does not accept from the keyboard. setText puts them in without the
    // check on keys, so the fallback at order time is reached.
    bool typed;
  } rows[] = {{CDrawOrderDlg::kBuy, 2, "0", true},    {CDrawOrderDlg::kSell, 3, "", true},
              {CDrawOrderDlg::kClose, 10, "-4", false}, {CDrawOrderDlg::kReverse, 13, "3.5", false},
              {CDrawOrderDlg::kBuy, 2, " ", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.box);
    if (r.typed) TypeLots(panel, r.box);
    else panel->LotsBox()->setText(r.box);
    EXPECT_EQ(panel->LotsBox()->text().toStdString(), r.box);
    const std::size_t before = Words().size();
    QTest::mouseClick(panel->Button(r.id), Qt::LeftButton);
    const std::vector<WindowMessage> words = Words();
    // One click gives one line: the correction to 1 must neither hold the order back nor send it
    // twice.
    ASSERT_EQ(words.size(), before + 1);
    const DrawOrderLine* line = words.back().Payload<DrawOrderLine>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->kind, r.kind);
    EXPECT_EQ(line->volume, 1);
    // The box is rewritten to match what was sent, so a second click would send 1 again as a plain
    // number.
    EXPECT_EQ(panel->LotsBox()->text().toStdString(), "1");
    EXPECT_TRUE(panel->Note()->isVisible());
    EXPECT_EQ(panel->Note()->text().toStdString(), "手数为空或为0,已按1手下单");
    EXPECT_GT(panel->width(), barWidth);
    // The note must fit inside the widened strip instead of being cut off at its edge.
    EXPECT_LE(panel->Note()->geometry().right(), panel->width());
  }
  suitetest::SaveScreenshot("draw_order_panel_note", *panel);
  // Typing again takes the note away and the strip back to its width.
  TypeLots(panel, "4");
  EXPECT_FALSE(panel->Note()->isVisible());
  EXPECT_EQ(panel->width(), barWidth);
  // The warning line skips the fallback: an empty box goes out as volume 0, stays empty and brings
  // up no note.
  TypeLots(panel, "");
  QTest::mouseClick(panel->Button(CDrawOrderDlg::kWarn), Qt::LeftButton);
  const std::vector<WindowMessage> words = Words();
  ASSERT_FALSE(words.empty());
  const DrawOrderLine* warning = words.back().Payload<DrawOrderLine>();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->kind, 8);
  EXPECT_EQ(warning->volume, 0);
  EXPECT_EQ(panel->LotsBox()->text().toStdString(), "");
  EXPECT_FALSE(panel->Note()->isVisible());
  EXPECT_TRUE(answers->messageBoxes.empty());
}

// Modes 1 and 2 have texts for their two choices; others, such as 0 and 3, leave both blank. The
// result is 1 or 2 for the choice clicked and stays 0 on Escape, so callers can tell a cancel from
// a choice.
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
    // exec() blocks, so the click is queued first and runs once the dialog's own event loop
    // starts.
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.Choice(button), Qt::LeftButton); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nResult, button == CDrawOrderSelectDlg::kFirst ? 1 : 2);
  }
  CDrawOrderSelectDlg esc(2, main.get());
  QTimer::singleShot(0, &esc, [&] { QTest::keyClick(&esc, Qt::Key_Escape); });
  EXPECT_EQ(esc.exec(), QDialog::Rejected);
  EXPECT_EQ(esc.m_nResult, 0);
  // The title bar is asked to show no close button, leaving the two choices and Escape.
  EXPECT_FALSE(esc.windowFlags() & Qt::WindowCloseButtonHint);
}

// Kinds without a name, here 0 and 9, give an empty direction instead of a wrong one. The
// direction is read-only because the dialog changes the numbers of a line, not what it does.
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
  // A tick of 0.005 shown with 3 decimals: fewer decimals would hide a single step, as 3500.005
  // would look like 3500.00 or 3500.01.
  dlg.SetLineOrder(line, 0.005, 3);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "参数设置");
  EXPECT_EQ(dlg.PriceBox()->text().toStdString(), "3500.000");
  EXPECT_EQ(dlg.LotsBox()->text().toStdString(), "2");
  EXPECT_EQ(dlg.ChaseBox()->text().toStdString(), "3");
  dlg.StepPrice(1);
  EXPECT_EQ(dlg.PriceBox()->text().toStdString(), "3500.005");
  // Set back to the starting price, so the downward step is checked by itself and not as the
  // undoing of the upward one.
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
  // Copied from the line given in, so the comparison also proves that kind, id and code come back
  // unchanged.
  DrawOrderLine expected = line;
  expected.price = 3499.995;
  expected.volume = 5;
  expected.chaseTicks = 1;
  EXPECT_EQ(dlg.GetLineOrder(), expected);
}

// A price must be above 0, lots a whole number from 1 to 10000, and chase ticks 0 or more. The
// limit on lots is higher than the order panel's 1000. The rows sit on both sides of these bounds:
// 10000 passes and 10001 does not, 0 ticks pass and -1 does not.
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
    // One message for a refusal and none for an accepted line, so a refusal is never silent.
    EXPECT_EQ(answers->messageBoxes.size(), r.accepted ? 0u : 1u);
    if (!r.accepted) {
      EXPECT_EQ(dlg.GetLineOrder(), line);  // refused: the line as it was
    }
  }
}

// Tells a panel hidden by the system from one the user has left. A plain hide() keeps the wish to
// be shown, so a restore brings the panel back; the exit button ends that wish, and only Open
// renews it.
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
  // Showing, hiding and leaving the panel must not send the main window any order word.
  EXPECT_TRUE(Words().empty());
}

}  // namespace
