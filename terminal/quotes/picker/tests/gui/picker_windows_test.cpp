// The two picker windows tried as a user would: typing, ticking, clicking,
// confirming; screenshots in build/screenshots/contract_picker/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "../picker_fixture.h"
#include "picker/select_contract_dlg.h"
#include "picker/select_hy_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

void Screenshot(const std::string& name, QWidget& widget) {
  std::filesystem::create_directories(PICKER_SCREENSHOT_DIR);
  const std::string path = std::string(PICKER_SCREENSHOT_DIR) + "/" + name + ".png";
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(path), "PNG")) << path;
}

void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr) << row;
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

void ClickTree(QTreeWidget* tree, const QString& rootText, const QString& childText) {
  const auto roots = tree->findItems(rootText, Qt::MatchExactly);
  ASSERT_EQ(roots.size(), 1) << rootText.toStdString();
  roots[0]->setExpanded(true);
  QTreeWidgetItem* target = nullptr;
  for (int c = 0; c < roots[0]->childCount(); ++c) {
    if (roots[0]->child(c)->text(0) == childText) target = roots[0]->child(c);
  }
  ASSERT_NE(target, nullptr) << childText.toStdString();
  tree->scrollToItem(target);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(target).center());
}

std::vector<std::string> Texts(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

}  // namespace

TEST(PickerWindows, TradingPickerFindsTypesTicksAndConfirms) {
  suitetest::TempInstallDir dir;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  ContractPickerHooks hooks;
  hooks.userId = [] { return std::string("u1"); };
  hooks.isCodeAllowed = [](const std::string&, const std::string&) { return true; };
  auto model = std::make_unique<ContractPickerModel>(2, true, true, PickerBuild::Terminal, pickertest::Catalogue(),
                                                     hooks);
  CSelectContractDlg dlg(std::move(model));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("交易合约选择"));
  EXPECT_FALSE(dlg.KindBox(PickerKind::DeliveryMonth)->isVisible());
  EXPECT_FALSE(dlg.KindBox(PickerKind::Continuous)->isVisible());

  dlg.SearchBox()->setFocus();
  QTest::keyClicks(dlg.SearchBox(), "rb");
  EXPECT_EQ(dlg.TreeBox()->currentItem()->text(0), QStringLiteral("螺纹"));
  EXPECT_EQ(dlg.ListBox()->count(), 5);
  QTest::mouseClick(dlg.KindBox(PickerKind::Main), Qt::LeftButton);
  EXPECT_FALSE(dlg.KindBox(PickerKind::All)->isChecked());
  EXPECT_EQ(Texts(dlg.ListBox()), (std::vector<std::string>{"螺纹2505    rb2505"}));
  ClickRow(dlg.ListBox(), 0);
  Screenshot("single_trade_mode", dlg);
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetSelectedContract(), (ContractNameCode{"螺纹2505", "rb2505"}));
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST(PickerWindows, MultiPickerMovesReordersAndConfirms) {
  suitetest::TempInstallDir dir;
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope(answers);
  ContractPickerData data;
  data.Rebuild(pickertest::Catalogue());
  std::vector<ContractNameCode> handed;
  CSelectHYDlg dlg;
  dlg.SetData(&data, "u1");
  dlg.SetChosenPairs({{"沪铜主连", "cuZL"}});
  dlg.SetCallback([&](const std::vector<ContractNameCode>& pairs) { handed = pairs; });
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新建自选列表"));
  EXPECT_EQ(dlg.TreeBox()->topLevelItem(dlg.TreeBox()->topLevelItemCount() - 1)->text(0), QStringLiteral("已选合约"));

  ClickTree(dlg.TreeBox(), "SHFE", QStringLiteral("螺纹"));
  ASSERT_EQ(dlg.Candidates()->count(), 6);  // rbZL, then the valid contracts
  ClickRow(dlg.Candidates(), 0);
  ClickRow(dlg.Candidates(), 3, Qt::ControlModifier);
  ClickRow(dlg.Candidates(), 4, Qt::ControlModifier);
  QTest::mouseClick(dlg.Button(QStringLiteral("选入>>")), Qt::LeftButton);
  EXPECT_EQ(Texts(dlg.ChosenList()), (std::vector<std::string>{"沪铜主连", "螺纹主连", "螺纹2505", "螺纹2510"}));

  ClickRow(dlg.ChosenList(), 3);
  QTest::mouseClick(dlg.Button(QStringLiteral("上移")), Qt::LeftButton);
  QTest::mouseClick(dlg.Button(QStringLiteral("上移")), Qt::LeftButton);
  EXPECT_EQ(Texts(dlg.ChosenList()), (std::vector<std::string>{"沪铜主连", "螺纹2510", "螺纹主连", "螺纹2505"}));

  dlg.SearchBox()->setFocus();
  QTest::keyClicks(dlg.SearchBox(), "m");
  QTest::keyClick(dlg.SearchBox(), Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());  // Enter does not confirm
  EXPECT_EQ(dlg.TreeBox()->currentItem()->text(0), QStringLiteral("豆粕"));
  ASSERT_EQ(dlg.Candidates()->selectedItems().size(), 1);
  EXPECT_EQ(dlg.Candidates()->selectedItems()[0]->text(), QStringLiteral("豆粕主连    mZL"));
  Screenshot("multi_picker", dlg);

  QTest::mouseClick(dlg.Button(QStringLiteral("确定")), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const std::vector<ContractNameCode> expected = {
      {"沪铜主连", "cuZL"}, {"螺纹2510", "rb2510"}, {"螺纹主连", "rbZL"}, {"螺纹2505", "rb2505"}};
  EXPECT_EQ(dlg.ChosenPairs(), expected);
  EXPECT_EQ(handed, expected);
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST(PickerWindows, TheOpeningLetterIsSearchedAndTheNextKeysAddToIt) {
  suitetest::TempInstallDir dir;
  ContractPickerHooks hooks;
  hooks.userId = [] { return std::string("u1"); };
  CSelectContractDlg dlg(std::make_unique<ContractPickerModel>(1, false, true, PickerBuild::Terminal,
                                                               pickertest::Catalogue(), hooks));
  dlg.SetInitialKey('R');
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.SearchBox()->text(), QStringLiteral("r"));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_B);
  EXPECT_EQ(dlg.SearchBox()->text(), QStringLiteral("rb"));
  EXPECT_EQ(dlg.TreeBox()->currentItem()->text(0), QStringLiteral("螺纹"));
  // Down in the search box goes to the list, Down there to the next row.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), dlg.ListBox());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(dlg.ListBox()->currentItem()->text(), QStringLiteral("螺纹2505    rb2505"));
}
