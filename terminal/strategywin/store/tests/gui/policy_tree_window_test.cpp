// The strategy library window over a user's catalogue: the tree a person
// sees, the picking double click and "删除".
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>

#include "foundation/indicators.h"
#include "foundation/policypackage.h"
#include "foundation/policytypes.h"
#include "foundation/scriptdb.h"
#include "helpers/package_fixture.h"
#include "store/policy_manager2_dlg.h"
#include "store_fixture.h"
#include "testing/gui_test.h"
#include "testing/suitesrv.h"
#include "ui/prompt.h"

namespace {

class PolicyTreeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(store.install / "system/formula/lib");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    // A downloaded strategy (imported from its package) and two of the user's own.
    ASSERT_TRUE(packagetest::WritePackage(store.install / kPolicyImportPackage,
                                          packagetest::StrategyEntries("TrendOne", "趋势一号")));
    ASSERT_TRUE(Policy_ImportPackage(kPolicyImportQuiet, kPolicyImportPackage, "趋势一号", "u1"));
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/user/u1/userformula.db"));
    db.AddFuncInfo(packagetest::DescriptionLine("MyBreak", "我的突破"), 5, "我的突破");
    db.AddFuncInfo(packagetest::DescriptionLine("MyTrend", "我的趋势"), 5, "我的趋势");
    db.Close();
    ASSERT_EQ(File_SavePolicyTypeList({{"突破", {"我的突破"}}, {kDefaultPolicyType, {""}}}, "u1"), 0);
    File_SetUpdatePolicyFlag("u1");
  }
  QTreeWidgetItem* Item(QTreeWidget& tree, const QString& text) {
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  void DoubleClick(QTreeWidget& tree, QTreeWidgetItem* item) {
    const QRect rect = tree.visualItemRect(item);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
  }

  suitetest::RefusingLoopbackPort refusing;
  storetest::StoreInstall store{"127.0.0.1", refusing.port()};
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
};

TEST_F(PolicyTreeWindow, ThePickerReturnsTheDoubleClickedStrategy) {
  CPolicyManager2Dlg window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget& tree = *window.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "下载的策略");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "自编的策略");
  ASSERT_TRUE(Item(tree, "趋势一号"));
  EXPECT_EQ(Item(tree, "趋势一号")->parent(), tree.topLevelItem(0));
  ASSERT_TRUE(Item(tree, "我的趋势"));
  EXPECT_EQ(Item(tree, "我的趋势")->parent()->text(0), "默认分类");
  EXPECT_EQ(Item(tree, "我的突破")->parent()->text(0), "突破");
  EXPECT_TRUE(Item(tree, "突破")->isExpanded());
  suitetest::SaveScreenshotIn("strategy_store", "tree_categories", window);

  tree.itemDoubleClicked(Item(tree, "突破"), 0);  // a category picks nothing
  tree.itemDoubleClicked(tree.topLevelItem(1), 0);  // nor does a root
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.GetSelectedName(), "");
  DoubleClick(tree, Item(tree, "趋势一号"));
  EXPECT_EQ(window.GetSelectedName(), "趋势一号");
  EXPECT_FALSE(window.isVisible());
}

TEST_F(PolicyTreeWindow, DeleteTakesTheStrategyOutOfTheTreeAndTheCatalogue) {
  CPolicyManager2Dlg window;
  window.show();
  QTreeWidget& tree = *window.Tree();
  tree.setCurrentItem(Item(tree, "我的突破"));
  window.findChild<QPushButton*>("button1092")->click();
  EXPECT_FALSE(Item(tree, "我的突破"));
  ASSERT_TRUE(Item(tree, "突破"));
  EXPECT_EQ(Item(tree, "突破")->childCount(), 0);
  EXPECT_FALSE(File_IsUserFormula("MyBreak", "u1"));
  EXPECT_TRUE(File_IsUserFormula("MyTrend", "u1"));
  // A category with strategies asks first; Cancel keeps it.
  answers->messageBoxAnswer = IDCANCEL;
  tree.setCurrentItem(Item(tree, "默认分类"));
  window.findChild<QPushButton*>("button1092")->click();
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "是否删除？");
  EXPECT_TRUE(Item(tree, "我的趋势"));
}

}  // namespace
