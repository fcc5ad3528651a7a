// The indicator chooser driven through its buttons as a user does.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include "testing/gui_test.h"
#include "ui/prompt.h"
#include "workspace/set_user_indicator_dlg.h"

namespace {

IndicatorFileInfo Item(int kind, const char* display, bool listed = true) {
  IndicatorFileInfo i;
  i.kind = kind;
  i.name = display;
  i.displayName = display;
  i.modulePath = std::string("system/formula/standard/") + display + ".so";
  i.compiled = listed;
  return i;
}

IndicatorCategoryList Catalogue() {
  IndicatorCategoryList list;
  for (int k = 0; k < 6; ++k) list.push_back({k, kIndicatorCategoryNames[k], {}});
  list[0].list = {Item(0, "MA 移动平均线"), Item(0, "BOLL 布林线"), Item(0, "隐藏指标", false)};
  list[2].list = {Item(2, "MACD 平滑异同移动平均线"), Item(2, "KDJ 随机指标"), Item(2, "RSI 相对强弱指标")};
  list[3].list = {Item(3, "Vol 成交量")};
  return list;
}

class IndicatorChooserTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  IndicatorChooser chooser{Catalogue};
  CSetUserIndicatorDlg dlg{chooser};

  QTreeWidgetItem* Root(int i) { return dlg.Tree()->topLevelItem(i); }
  QTreeWidgetItem* Child(int root, const char* text) {
    for (int i = 0; i < Root(root)->childCount(); ++i)
      if (Root(root)->child(i)->text(0) == text) return Root(root)->child(i);
    return nullptr;
  }
  std::string LastMessage() const { return answers->messageBoxes.empty() ? "" : answers->messageBoxes.back().text; }
};

TEST_F(IndicatorChooserTest, TitleRootsInCatalogueOrderAndUnlistedStayOut) {
  EXPECT_EQ(dlg.windowTitle().toStdString(), "设置常用指标");
  const char* roots[] = {"K线指标（主图）", "趋势指标（主图）", "摆动指标", "量仓指标", "下载的策略", "自编的策略"};
  ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Root(i)->text(0).toStdString(), roots[i]);
  // Children sorted by text; the unlisted indicator is not in the tree ...
  ASSERT_EQ(Root(0)->childCount(), 2);
  EXPECT_EQ(Root(0)->child(0)->text(0).toStdString(), "BOLL 布林线");
  EXPECT_EQ(Child(0, "隐藏指标"), nullptr);
  // ... but stays in the user list the chart menus read.
  bool inUserList = false;
  for (const auto& i : chooser.UserList()[0].list) inUserList |= i.displayName == "隐藏指标";
  EXPECT_TRUE(inUserList);
  dlg.resize(640, 480);
  dlg.Tree()->setCurrentItem(Child(2, "KDJ 随机指标"));
  suitetest::SaveScreenshot("indicator_chooser", dlg);
}

TEST_F(IndicatorChooserTest, MessagesOfTheButtons) {
  dlg.Tree()->setCurrentItem(Root(2));
  dlg.Button("选入>>")->click();
  EXPECT_EQ(LastMessage(), "请选择指标");
  for (const char* b : {"<<选出", "上移", "下移"}) {
    answers->messageBoxes.clear();
    dlg.Button(b)->click();
    EXPECT_EQ(LastMessage(), "没有找到指标分类") << b;
  }
  for (const char* b : {"新建", "修改", "删除"}) {
    answers->messageBoxes.clear();
    dlg.Button(b)->click();
    EXPECT_EQ(LastMessage(), "暂未实现,敬请期待！") << b;
  }
  EXPECT_EQ(answers->messageBoxes.back().caption, "温馨提示");
  dlg.Tree()->setCurrentItem(Child(2, "KDJ 随机指标"));
  answers->messageBoxes.clear();
  dlg.Button("选入>>")->click();
  EXPECT_EQ(LastMessage(), "选择指标重复！");
  EXPECT_EQ(dlg.List()->count(), 3);
}

TEST_F(IndicatorChooserTest, EditsStayInTheWorkingListUntilOkAndLoadCatalogueUndoesThem) {
  dlg.Tree()->setCurrentItem(Child(2, "RSI 相对强弱指标"));
  ASSERT_EQ(dlg.List()->count(), 3);
  dlg.List()->setCurrentRow(0);
  dlg.Button("<<选出")->click();  // MACD out
  ASSERT_EQ(dlg.List()->count(), 2);
  EXPECT_EQ(dlg.List()->item(0)->text().toStdString(), "KDJ 随机指标");
  dlg.List()->setCurrentRow(1);
  dlg.Button("下移")->click();  // the last row stays
  EXPECT_EQ(dlg.List()->item(1)->text().toStdString(), "RSI 相对强弱指标");
  dlg.Button("上移")->click();
  EXPECT_EQ(dlg.List()->item(0)->text().toStdString(), "RSI 相对强弱指标");
  EXPECT_EQ(dlg.List()->currentRow(), 0);
  dlg.Tree()->setCurrentItem(Child(2, "MACD 平滑异同移动平均线"));
  dlg.Button("选入>>")->click();
  EXPECT_EQ(dlg.List()->item(2)->text().toStdString(), "MACD 平滑异同移动平均线");
  EXPECT_EQ(chooser.UserList()[2].list[0].displayName, "MACD 平滑异同移动平均线");  // not yet
  dlg.Button("确定")->click();
  ASSERT_EQ(chooser.UserList()[2].list.size(), 3u);
  EXPECT_EQ(chooser.UserList()[2].list[0].displayName, "RSI 相对强弱指标");
  chooser.LoadCatalogue();
  const IndicatorCategoryList expected = Catalogue();
  ASSERT_EQ(chooser.UserList().size(), expected.size());
  for (std::size_t c = 0; c < expected.size(); ++c) {
    ASSERT_EQ(chooser.UserList()[c].list.size(), expected[c].list.size()) << c;
    for (std::size_t i = 0; i < expected[c].list.size(); ++i)
      EXPECT_EQ(chooser.UserList()[c].list[i].displayName, expected[c].list[i].displayName);
  }
}

}  // namespace
