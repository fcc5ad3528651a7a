// The strategy picker "指标" and the strategy parameter editor.
#include <gtest/gtest.h>

#include <map>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/scroll_panel.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"
#include "workspace/editor_param_dlg.h"
#include "workspace/select_index_dlg.h"

namespace {

// Makes a group in memory, with no catalogue on disk. Each entry's name is its display name behind
// "f_", so the tests can tell which of the two the dialog returns. kind also indexes
// kIndicatorCategoryNames, so it must be a valid index there.
IndicatorEntry Group(int kind, std::vector<const char*> names) {
  IndicatorEntry g;
  g.kind = kind;
  g.name = kIndicatorCategoryNames[kind];
  for (const char* n : names) {
    IndicatorFileInfo i;
    i.kind = kind;
    i.name = std::string("f_") + n;
    i.displayName = n;
    g.list.push_back(i);
  }
  return g;
}

// The catalogue's six groups: indicators 0..3, then the two strategy groups.
std::vector<IndicatorEntry> Groups(std::vector<const char*> downloaded, std::vector<const char*> own) {
  // Each group's position equals its kind. The indicator groups are not all empty, so a picker
  // that let them through would show too many roots.
  return {Group(0, {"MA 移动平均线"}), Group(1, {}), Group(2, {"MACD 平滑异同移动平均线"}), Group(3, {}),
          Group(4, std::move(downloaded)), Group(5, std::move(own))};
}

// Reads column 0 of the direct children in tree order, so a comparison checks the order as well as
// the names.
std::vector<std::string> Children(const QTreeWidgetItem* root) {
  std::vector<std::string> out;
  for (int i = 0; i < root->childCount(); ++i) out.push_back(root->child(i)->text(0).toStdString());
  return out;
}

TEST(StrategyPicker, RootsInCatalogueOrderAnEmptyGroupStillShowsItsRoot) {
  CSelectIndexDlg dlg(Groups({"海龟交易", "双均线"}, {}), nullptr);
  QTreeWidget* tree = dlg.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "下载的策略");
  EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "自编的策略");
  EXPECT_EQ(Children(tree->topLevelItem(0)), (std::vector<std::string>{"海龟交易", "双均线"}));
  EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
  // The last root processed ends selected.
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
  // Only the strategy kinds make roots.
  const std::vector<SelectIndexRoot> roots = SelectIndex_Roots({Group(0, {"MA"}), Group(5, {"自编A"})});
  // The kind 0 group is dropped. Kind 5 then becomes root 0 and takes the first label, while in
  // the dialog above it came second and was "自编的策略".
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].label, "下载的策略");  // the next label, whatever the kind
  EXPECT_EQ(roots[0].strategies, (std::vector<std::string>{"自编A"}));
}

TEST(StrategyPicker, OkOrADoubleClickOnARootDoesNothingOnAStrategyItReturnsItsName) {
  CSelectIndexDlg dlg(Groups({"海龟交易"}, {"我的突破"}), nullptr);
  dlg.resize(320, 420);
  dlg.show();
  // The item rectangles used for the mouse events below need a window that has been laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QTreeWidget* tree = dlg.Tree();
  // OK on a root.
  tree->setCurrentItem(tree->topLevelItem(0));
  dlg.OnOK();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.SelectedName(), "");
  // A double click on a root.
  const QRect root = tree->visualItemRect(tree->topLevelItem(1));
  // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and not to
  // the tree.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, root.center());
  EXPECT_TRUE(dlg.isVisible());
  // 0 is also the value of QDialog::Rejected, so it is the visibility check that shows the dialog
  // was not closed.
  EXPECT_EQ(dlg.result(), 0);
  suitetest::SaveScreenshot("strategy_picker", dlg);
  // A double click on a strategy chooses it.
  QTreeWidgetItem* mine = tree->topLevelItem(1)->child(0);
  const QRect at = tree->visualItemRect(mine);
  // Qt's item views act on a double click only if the same item was the last one pressed, so a
  // single click comes first.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at.center());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.SelectedName(), "我的突破");
  // OK on a strategy.
  CSelectIndexDlg again(Groups({"海龟交易"}, {}), nullptr);
  // This dialog is never shown: OK works from the tree's current item, whether or not there is a
  // window on screen.
  again.Tree()->setCurrentItem(again.Tree()->topLevelItem(0)->child(0));
  again.OnOK();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.SelectedName(), "海龟交易");
}

TEST(StrategyPicker, TheSelectedStrategysDescriptionShowsUnderTheTreeARootShowsNone) {
  const std::map<std::string, std::string> descriptions{{"海龟交易", "突破20日高点买入"}, {"我的突破", ""}};
  // The lookup captures the map by reference, so the map is declared first and outlives the
  // dialog. It is asked by display name; at() throws for a name that is not in the map, such as a
  // root's label.
  CSelectIndexDlg dlg(Groups({"海龟交易"}, {"我的突破"}), nullptr,
                      [&](const std::string& name) { return descriptions.at(name); });
  EXPECT_EQ(dlg.windowTitle().toStdString(), "指标");
  QTreeWidget* tree = dlg.Tree();
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  EXPECT_EQ(dlg.Description()->toPlainText().toStdString(), "突破20日高点买入");
  tree->setCurrentItem(tree->topLevelItem(1)->child(0));
  EXPECT_EQ(dlg.Description()->toPlainText().toStdString(), "");
  // Going back to the strategy that has a description fills the box again. The empty text after
  // selecting the root then proves that it was cleared, not that it was empty before.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  tree->setCurrentItem(tree->topLevelItem(0));
  EXPECT_EQ(dlg.Description()->toPlainText().toStdString(), "");
}

// Records the message boxes the editor asks for instead of leaving them to a user. The answerer is
// installed through a free function, outside the fixture, so TearDown must take it out again
// before the next test.
class ParamEditor : public ::testing::Test {
 protected:
  void SetUp() override { Prompt_SetAnswerer(answers); }
  void TearDown() override { Prompt_SetAnswerer(nullptr); }
  // Copies the texts in the order they were asked. The record keeps growing, so a test that checks
  // one case at a time clears it first.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const MessageBoxRequest& m : answers->messageBoxes) out.push_back(m.text);
    return out;
  }
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
};

TEST_F(ParamEditor, AFractionalValueShowsWholeAndStaysUntilEditedOutOfRangeIsRefused) {
  int reports = 0;
  CEditorParamDlg editor(nullptr, EditorParamVariant::Host, [&] { ++reports; });
  editor.resize(348, 300);
  // Loading must not count as an edit: that would call the callback and could store the shown "2"
  // over the real 2.5.
  editor.SetParamData({{"N", "2.5"}, {"M", "20"}}, "双均线", 0);
  EXPECT_EQ(editor.ValueEdit(0)->text().toStdString(), "2");
  EXPECT_EQ(editor.ValueTexts(), (std::vector<std::string>{"2.5", "20"}));
  EXPECT_EQ(reports, 0);
  // The rows share one editor and depend on their order. A refused row expects the value of the
  // last accepted one, so 1000000 stays through "-1", "1000001" and "abc" until "0" is taken.
  struct Case {
    const char* typed;
    const char* stored;  // value text 1 afterwards
    bool refused;
  } cases[] = {
      {"1000000", "1000000", false},  // the top of the range
      {"-1", "1000000", true},
      {"1000001", "1000000", true},
      {"abc", "1000000", true},  // not a number: refused, not read as 0
      {"0", "0", false},
      {"35.5", "35.5", false},  // typed values keep their decimals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    answers->messageBoxes.clear();
    const int before = reports;
    // setText signals the change before it returns, so the results can be checked at once. It
    // signals nothing when the text is the same, so each row must differ from the one before.
    editor.ValueEdit(1)->setText(c.typed);
    EXPECT_EQ(editor.ValueTexts()[1], c.stored);
    EXPECT_EQ(editor.ValueTexts()[0], "2.5");
    if (c.refused) {
      EXPECT_EQ(Messages(), (std::vector<std::string>{"请输入0到1000000间的数值！"}));
      EXPECT_EQ(reports, before);
      EXPECT_EQ(editor.ValueEdit(1)->text().toStdString(), c.typed);  // the edit keeps the text
    } else {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(reports, before + 1);
    }
  }
}

TEST_F(ParamEditor, ReadOnlyDisablesTheEditsAndReportsNothing) {
  int reports = 0;
  CEditorParamDlg editor(nullptr, EditorParamVariant::Host, [&] { ++reports; });
  editor.resize(348, 300);
  editor.SetParamData({{"N", "5"}, {"M", "20"}}, "双均线", 1);
  EXPECT_FALSE(editor.ValueEdit(0)->isEnabled());
  EXPECT_FALSE(editor.ValueEdit(1)->isEnabled());
  EXPECT_FALSE(editor.Spin(0)->isEnabled());
  // A disabled edit still accepts setText, so the change signal does fire here and the callback
  // has to be held back by the read-only state.
  editor.ValueEdit(0)->setText("7");
  EXPECT_EQ(reports, 0);
}

TEST_F(ParamEditor, SpinStepsWithinTenThousandWhileTypedValuesReachAMillion) {
  CEditorParamDlg editor(nullptr, EditorParamVariant::Host, [] {});
  editor.resize(348, 300);
  editor.SetParamData({{"N", "9999"}, {"M", "0"}}, "双均线", 0);
  // 9999 + 1 reaches the spin's limit of 10000; the second step up stays there. Likewise 0 - 1
  // stays at 0 for the other parameter.
  editor.StepValue(0, 1);
  EXPECT_EQ(editor.ValueTexts()[0], "10000");
  editor.StepValue(0, 1);
  EXPECT_EQ(editor.ValueTexts()[0], "10000");
  editor.StepValue(1, -1);
  EXPECT_EQ(editor.ValueTexts()[1], "0");
  editor.ValueEdit(0)->setText("500000");
  EXPECT_EQ(editor.ValueTexts()[0], "500000");
  // Neither the steps stopped at a limit nor the typed 500000 asks anything.
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(ParamEditor, TwelveParametersScrollAndEnterOrEscapeNeverCloseTheHost) {
  QDialog host;
  auto* layout = new QVBoxLayout(&host);
  // The host is its parent and deletes it, so there is no delete here.
  auto* editor = new CEditorParamDlg(&host, EditorParamVariant::Host, [] {});
  editor->setFixedSize(348, 200);
  layout->addWidget(editor);
  std::vector<EditorParam> params;
  for (int i = 0; i < 12; ++i) params.push_back({"参数" + std::to_string(i + 1), std::to_string(10 * (i + 1))});
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  editor->SetParamData(params, "十二参数策略", 0);
  // 24 for each of the 12 parameters plus 32 makes 320, more than the fixed height of 200, so the
  // vertical bar has something to scroll.
  EXPECT_EQ(editor->Panel()->helper().GetDisplaySize().cy, 24 * 12 + 32);
  EXPECT_TRUE(editor->Panel()->scrollBar(gdi::SB_VERT)->isEnabled());
  suitetest::SaveScreenshot("param_editor", host);
  editor->ValueEdit(0)->setFocus();
  // A key that the edit and its parents leave unhandled climbs to the QDialog, which closes itself
  // on Escape. The host stays visible only if the keys are stopped on the way.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(editor->ValueEdit(0), key);
    EXPECT_TRUE(host.isVisible()) << key;
    EXPECT_EQ(host.result(), 0);
  }
}

TEST_F(ParamEditor, TheEditorVariantRefusesMarksAndWholeNumbersOutOfRangeAndReportsNothing) {
  int reports = 0;
  CEditorParamDlg editor(nullptr, EditorParamVariant::Editor, [&] { ++reports; });
  editor.resize(348, 300);
  editor.SetParamData({{"N", "5"}}, "", 0);
  // The limit here is 10000000, ten times that of the Host variant. A text with a mark is cleared
  // from the edit, while a number above the limit stays in it.
  struct Case {
    const char* typed;
    const char* message;  // "" none
    const char* stored;
    const char* editAfter;
  } cases[] = {
      {"12", "", "12", "12"},
      {"1a", "", "1", "1a"},  // read as its whole number
      {"1.5", "参数不能包含符号", "0", ""},  // emptied: the empty text then reads as 0
      {"3", "", "3", "3"},
      {"（3）", "参数不能包含符号", "0", ""},
      {"10000001", "请输入0到10000000间的整数值！", "0", "10000001"},
      {"10000000", "", "10000000", "10000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    answers->messageBoxes.clear();
    editor.ValueEdit(0)->setText(QString::fromUtf8(c.typed));
    // Clearing the edit is a second change inside the same setText. The list must still hold
    // exactly one message, so the empty text may not ask again.
    EXPECT_EQ(Messages(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.message});
    EXPECT_EQ(editor.ValueTexts()[0], c.stored);
    EXPECT_EQ(editor.ValueEdit(0)->text().toStdString(), c.editAfter);
  }
  // Accepted values do not call the callback in this variant either.
  EXPECT_EQ(reports, 0);
  // The check itself, as a table row of both variants.
  EXPECT_EQ(EditorParam_Check("-1", EditorParamVariant::Editor).message, "参数不能包含符号");
  // The same "-1" fails for different reasons: Editor refuses the minus as a mark, Host reads a
  // number below its range.
  EXPECT_EQ(EditorParam_Check("-1", EditorParamVariant::Host).message, "请输入0到1000000间的数值！");
}

}  // namespace
