// GeneratorDialogs: the strategy name rule, the new-strategy and password
// dialogs, the information panel and the two trees of the generator window,
// off screen, in a throw-away installation (a six-category catalogue, the
// store with two strategies). Screenshots new_strategy.png, info_panel.png
// and strategy_trees.png in build/screenshots/stratforge/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../../editor/app/tests/when_modal.h"
#include "compose.h"
#include "editor/shell/policy_type_dlgs.h"
#include "foundation/jsonconfig.h"
#include "foundation/password.h"
#include "foundation/policytypes.h"
#include "foundation/program_instance.h"
#include "stratforge_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;
using AUTO_CREAT_INDICATOR::AutoCreatIndicator;
using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

using Texts = std::vector<std::string>;
// Relative to the installation root. The constructor seeds this file and Categories() reads it
// back, so both sides of a filing check go through the same path.
constexpr const char* kCategories = "system/user/u1/PolicyTypeList.json";

// Entry i has kind i and takes its name from index i of kIndicatorCategoryNames, so the loop bound
// must stay within that table. Category 1 gets two leaves, 指标1 and MA 均线, and the others get one:
// K线 for 0, the MACD name for 2, and 指标3 to 指标5.
std::vector<IndicatorEntry> SixCategories() {
  std::vector<IndicatorEntry> list;
  for (int i = 0; i < 6; ++i) {
    IndicatorEntry e;
    e.kind = i;
    e.name = kIndicatorCategoryNames[i];
    IndicatorFileInfo info;
    info.displayName = i == 0 ? "K线" : i == 2 ? "MACD 平滑异同移动平均线" : std::string("指标") + std::to_string(i);
    e.list.push_back(info);
    // push_back stored a copy of info, so renaming info here adds a second leaf and leaves the
    // first one as it was.
    if (i == 1) {
      info.displayName = "MA 均线";
      e.list.push_back(info);
    }
    list.push_back(e);
  }
  return list;
}

// Builds the installation on disk first and the generator window on top of it. Members are
// destroyed in reverse order, so dlg must stay last: the window then goes while the prompt
// answerer and the folder are still there.
struct Window {
  suitetest::TempInstallDir install;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CStratforgeDlg> dlg;

  Window() {
    // The databases are copied from the built suite. copy_file throws when its target folder does
    // not exist, which is why the three create_directories calls come first.
    const fs::path built = suitetest::BuiltSuiteDir();
    fs::create_directories(install / "system/formula/lib");
    fs::create_directories(install / "resource/Template");
    fs::create_directories(install / "user/u1");
    fs::copy_file(built / "system/formula/lib/formula.db", install / "system/formula/lib/formula.db");
    fs::copy_file(built / "resource/Template/userformula.db", install / "resource/Template/userformula.db");
    fs::copy_file(built / "resource/Template/AutoFormula.db", install / "user/u1/AutoFormula.db");
    {
      // The inner block ends this store object before the window is built for the same user.
      AutoCreatIndicator store("u1");
      for (const char* name : {"甲", "乙"}) {
        EXPECT_TRUE(store.CreatNewPolicy(name));
        // The record names no strategy, so each save has to follow the creation it belongs to.
        // tipType 2 is the value TheInformationPanel later finds for 甲.
        ModalOptionData record;
        record.tipType = 2;
        EXPECT_TRUE(store.SaveModalOption(record));
      }
    }
    // Only 乙 is filed by name. 甲 stands in no category here, and TheTwoTrees expects it under
    // 默认分类.
    install.write(kCategories, R"({"默认分类": [""], "趋势": ["乙"]})");
    CStratforgeDlg::Services s;
    s.catalogue = [] { return SixCategories(); };
    Stratforge_AddStrategyCommandServices(s);
    // s is moved into the window, so every service has to be set before this line.
    dlg = std::make_unique<CStratforgeDlg>("u1", std::move(s));
    dlg->show();
    // Lets the pending show and layout events run, so that tests can rely on visibility and item
    // positions right after construction.
    QApplication::processEvents();
  }
  CDlgPolicyInfo& Info() const { return *dlg->InfoPanel(); }
  // Returns the message texts recorded since the last call and empties the record. Each comparison
  // thus covers only the steps since the previous one; a message nobody collected turns up in the
  // next result.
  Texts Messages() {
    Texts out;
    for (const MessageBoxRequest& r : answers->messageBoxes) out.push_back(r.text);
    answers->messageBoxes.clear();
    return out;
  }
  // Parses the file afresh on each call, so it shows what was saved and not what the window holds.
  // A map entry is made only by push_back, so a category with an empty array does not appear in
  // the result.
  PolicyTypeMap Categories() const {
    Json::Value root;
    PolicyTypeMap map;
    EXPECT_TRUE(Json_ReadFile(install / kCategories, root));
    for (const std::string& key : root.getMemberNames())
      for (const Json::Value& v : root[key]) map[key].push_back(v.asString());
    return map;
  }
};

// The menu's item `index` chosen once the menu is up.
void ChooseWhenShown(QMenu* menu, int index, int tries = 400) {
  // Checks every 5 ms and re-arms itself with one try less, so with 400 tries the failure comes
  // after about two seconds. The menu is the timer's context object: if it is destroyed, the
  // pending check is dropped and the captured pointer is not used.
  QTimer::singleShot(5, menu, [menu, index, tries] {
    if (!menu->isVisible()) {
      if (tries > 0) ChooseWhenShown(menu, index, tries - 1);
      else ADD_FAILURE() << "no menu";
      return;
    }
    QAction* action = menu->actions()[index];
    // Return triggers the active action, so the wanted one is made active first. index must be a
    // valid position in the menu's actions.
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

// Column 0 texts of the top-level items in display order, whether they are expanded or not.
Texts Roots(QTreeWidget* tree) {
  Texts out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out.push_back(tree->topLevelItem(i)->text(0).toStdString());
  return out;
}

// Direct children only; anything nested deeper is not listed.
Texts Leaves(QTreeWidgetItem* root) {
  Texts out;
  for (int i = 0; i < root->childCount(); ++i) out.push_back(root->child(i)->text(0).toStdString());
  return out;
}

// Letters, Chinese characters and underscores pass, and an underscore may lead or stand alone. A
// leading digit, a space and a hyphen are refused. The full-width comma in 均线，策略 passes, as the
// rule is about English special characters.
TEST(GeneratorDialogs, TheStrategyNameRule) {
  for (const char* name : {"MA_cross1", "均线策略", "___", "均线，策略"}) EXPECT_TRUE(CDlgNewPolicy::IsValidPolicyName(name)) << name;
  for (const char* name : {"1MA", "MA cross", "MA-cross", ""}) EXPECT_FALSE(CDlgNewPolicy::IsValidPolicyName(name)) << name;
}

// Three modal dialogs are nested here: new strategy, category editor, category name. Each handler
// is registered before the click or command that opens its dialog, since that call does not return
// until the dialog is closed.
TEST(GeneratorDialogs, NewStrategyRefusesBadNamesAndFilesUnderACategoryAddedMeanwhile) {
  Window w;
  // A refused name: the message, the dialog stays.
  WhenModal<CDlgNewPolicy>([&w](CDlgNewPolicy& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "新建策略");
    EXPECT_EQ(d.CategoryList()->currentText().toStdString(), "默认分类");
    for (const char* bad : {"1MA", "MA cross", "MA-cross", ""}) {
      d.NameEdit()->setText(QString::fromUtf8(bad));
      Click(d, "policyOk");
      EXPECT_TRUE(d.isVisible()) << bad;
    }
    // One message for each of the four refused names. Collecting them here also leaves the record
    // empty for the comparison at the end of the test.
    EXPECT_EQ(w.Messages(), Texts(4, "请检查策略名。策略名不允许出现英文特殊字符，也不允许第一个字符为数字。"));
    // A category made in the category editor while this dialog is open.
    WhenModal<CDlgEditPolicyType>([](CDlgEditPolicyType& editor) {
      WhenModal<CDlgAddPolicyType>([](CDlgAddPolicyType& ask) {
        ask.NameEdit()->setText(QString::fromUtf8("新类"));
        Click(ask, "addCategoryOkButton");
      });
      // The click opens the name dialog, and its handler above fills it in and confirms it. Only
      // then does the next click confirm the editor itself.
      Click(editor, "addCategoryButton");
      Click(editor, "categoriesOkButton");
    });
    Click(d, "policyCategoryButton");
    // Back from the editor, the list has the new category and has selected it, so the strategy is
    // filed there without a further choice.
    EXPECT_EQ(d.CategoryList()->currentText().toStdString(), "新类");
    d.NameEdit()->setText(QString::fromUtf8("均线测试"));
    // Taken before the OK click, while the dialog is still open and filled in.
    suitetest::SaveScreenshotIn("stratforge", "new_strategy", d);
    Click(d, "policyOk");
  });
  // Runs the whole dialog sequence registered above and returns once the strategy has been created
  // and filed.
  EXPECT_EQ(w.dlg->OnGeneratorCommand(kGenNewStrategy, {}), 0);
  EXPECT_EQ(w.dlg->Generator().CurrentName(), "均线测试");
  EXPECT_EQ(w.Categories()["新类"], Texts{"均线测试"});
  QTreeWidget* tree = w.dlg->ListPanel()->StrategyTree();
  EXPECT_EQ(Roots(tree), (Texts{"默认分类", "趋势", "新类"}));
  ASSERT_NE(tree->currentItem(), nullptr);
  // The tree shows the compile state behind the name, while the generator and the information
  // panel hold the bare name.
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "均线测试（未编译）");
  EXPECT_EQ(w.Info().GetFieldText(IDC_INFO_NAME), "均线测试");
  EXPECT_TRUE(w.Info().Control(IDC_INFO_HANDS)->isEnabled());

  // A name that exists is refused by the window and filed nowhere.
  w.answers->messageBoxAnswer = IDOK;
  WhenModal<CDlgNewPolicy>([](CDlgNewPolicy& d) {
    d.CategoryList()->setCurrentIndex(d.CategoryList()->findText(QString::fromUtf8("趋势")));
    // 甲 satisfies the name rule, so the dialog closes normally and the duplicate is found only
    // afterwards by the window.
    d.NameEdit()->setText(QString::fromUtf8("甲"));
    Click(d, "policyOk");
  });
  EXPECT_EQ(w.dlg->OnGeneratorCommand(kGenNewStrategy, {}), 0);
  // The order matters: the open strategy 均线测试 is confirmed and saved before the new name is
  // checked, so the save stands even though the creation is refused.
  EXPECT_EQ(w.Messages(), (Texts{"正在编辑的策略将会被保存,确定要新建策略吗?", "策略已保存！", "策略已经存在,请确认!"}));
  EXPECT_EQ(w.Categories()["趋势"], Texts{"乙"});
}

// Drives the dialog without a generator window. The recording answerer takes its messages, so no
// real message box blocks the test.
TEST(GeneratorDialogs, PasswordDialogCaptionsMismatchAndOldPassword) {
  auto answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  {
    CDlgPwdSetting dlg("");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "设置密码");
    EXPECT_EQ(dlg.OldEdit(), nullptr);
    EXPECT_EQ(dlg.FirstEdit()->echoMode(), QLineEdit::Password);
    // open() shows the dialog and returns at once, so the test can call accept() directly and
    // inspect the dialog between attempts.
    dlg.open();
    dlg.FirstEdit()->setText("abc");
    dlg.SecondEdit()->setText("abd");
    dlg.accept();
    // Asserted and not just expected, because the next line indexes the first element.
    ASSERT_EQ(answers->messageBoxes.size(), 1u);
    EXPECT_EQ(answers->messageBoxes[0].text, "两次输入不一致，请重新输入。");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.FirstEdit()->text().toStdString(), "abc") << "the entries stay";
    EXPECT_EQ(dlg.GetPassword(), "");
  }
  // Both dialogs share this answerer, so the first one's message is dropped before the count is
  // checked again.
  answers->messageBoxes.clear();
  // The dialog is given the protected form of the old password, while the user types the plain
  // one.
  const std::string stored = Password_Protect("old");
  CDlgPwdSetting dlg(stored);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "修改密码");
  ASSERT_NE(dlg.OldEdit(), nullptr);
  dlg.open();
  // The two new entries agree, so the old password is the only reason for the refusal.
  dlg.OldEdit()->setText("wrong");
  dlg.FirstEdit()->setText("new");
  dlg.SecondEdit()->setText("new");
  dlg.accept();
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "原密码不正确，请重新输入。");
  EXPECT_TRUE(dlg.isVisible());
  // Only the old password is corrected. The new entries survived the refusal, so this accept
  // succeeds with them.
  dlg.OldEdit()->setText("old");
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // The dialog hands back the plain text; protecting it is left to the caller, as the next test
  // shows on the panel.
  EXPECT_EQ(dlg.GetPassword(), "new");
}

TEST(GeneratorDialogs, ThePasswordCommandKeepsTheCallersPasswordOnCancel) {
  Window w;
  // The command takes the leaf text with its compile state, and the strategy is then known as
  // plain 甲.
  w.dlg->OnGeneratorCommand(kGenOpenStrategy, "甲（未编译）");
  // A mismatch, then Cancel: nothing changes.
  WhenModal<CDlgPwdSetting>([](CDlgPwdSetting& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "设置密码");
    d.FirstEdit()->setText("a");
    d.SecondEdit()->setText("b");
    // The mismatch keeps the dialog open, so the reject() that follows is what ends it and lets
    // the command return.
    d.accept();
    d.reject();
  });
  w.dlg->OnGeneratorCommand(kGenPassword, {});
  EXPECT_EQ(w.Messages(), Texts{"两次输入不一致，请重新输入。"});
  EXPECT_EQ(w.Info().GetFieldText(IDC_INFO_PASSWORD), "");
  WhenModal<CDlgPwdSetting>([](CDlgPwdSetting& d) {
    d.FirstEdit()->setText("k9");
    d.SecondEdit()->setText("k9");
    d.accept();
  });
  w.dlg->OnGeneratorCommand(kGenPassword, {});
  EXPECT_TRUE(w.Messages().empty());
  const std::string stored = w.Info().GetFieldText(IDC_INFO_PASSWORD);
  EXPECT_TRUE(Password_Matches("k9", stored)) << "the panel holds the stored form only";
  ModalOptionData record;
  // No save command was sent in between: the password command itself puts the new password into
  // the strategy's record.
  ASSERT_TRUE(w.dlg->Generator().ReadModalOptionFromPolicyName("甲", record));
  EXPECT_EQ(record.passWord, stored);
}

TEST(GeneratorDialogs, TheInformationPanel) {
  Window w;
  CDlgPolicyInfo& info = w.Info();
  // Hidden: the password edit and its button; the lists filled once, sorted.
  EXPECT_FALSE(info.Control(IDC_INFO_PASSWORD)->isVisible());
  EXPECT_FALSE(info.Control(IDC_INFO_PASSWORD_SET)->isVisible());
  // static_cast does no check at run time, so the id has to be that of a combo box. The same holds
  // for the other casts in this test.
  auto* tip = static_cast<QComboBox*>(info.Control(IDC_INFO_TIP_TYPE));
  EXPECT_EQ(tip->count(), 3);
  auto* price = static_cast<QComboBox*>(info.Control(IDC_INFO_PRICE_TYPE));
  EXPECT_EQ(price->count(), 2);
  EXPECT_EQ(price->currentText().toStdString(), "对手价") << "the default price type 1";
  // An empty item list leaves a list as it was.
  CDlgPolicyInfo::SetComboItems(*tip, {}, "x");
  EXPECT_EQ(tip->count(), 3);

  w.dlg->OnGeneratorCommand(kGenOpenStrategy, "甲（未编译）");
  // The text for tipType 2, which the Window constructor saved for 甲.
  EXPECT_EQ(tip->currentText().toStdString(), "只声音提示不开仓");
  EXPECT_EQ(info.GetFieldText(IDC_INFO_NAME), "甲");
  // Hands and slippage as their leading integer.
  static_cast<QLineEdit*>(info.Control(IDC_INFO_HANDS))->setText("12abc");
  static_cast<QLineEdit*>(info.Control(IDC_INFO_SLIPPAGE))->setText("");
  ModalOptionData read = info.ReadRecord();
  // Parsing stops at the first character that is no digit: 12abc gives 12.
  EXPECT_EQ(read.openCloseVol, 12);
  EXPECT_EQ(read.addPrice, 0);
  EXPECT_EQ(read.tipType, 2);
  EXPECT_EQ(read.marketPriceType, 1);
  EXPECT_FALSE(read.longSellSameFlag);
  // The up-down writes its position, within 0 to 10000.
  auto* updown = static_cast<CGeneratorUpDown*>(info.Control(IDC_INFO_SLIPPAGE_SPIN));
  // The slippage reads as 0, so a step down stays at the lower bound and writes 0 into the edit.
  updown->Step(-1);
  EXPECT_EQ(info.GetFieldText(IDC_INFO_SLIPPAGE), "0");
  static_cast<QLineEdit*>(info.Control(IDC_INFO_HANDS))->setText("10000");
  // The arrow keys in the edit work the up-down as well. Up from 10000 stays at the upper bound,
  // Down gives 9999, and that value is what the save below stores.
  QTest::keyClick(info.Control(IDC_INFO_HANDS), Qt::Key_Up);
  EXPECT_EQ(info.GetFieldText(IDC_INFO_HANDS), "10000");
  QTest::keyClick(info.Control(IDC_INFO_HANDS), Qt::Key_Down);
  EXPECT_EQ(info.GetFieldText(IDC_INFO_HANDS), "9999");
  // Enter does nothing.
  QTest::keyClick(info.Control(IDC_INFO_NAME), Qt::Key_Return);
  // A close queued by the Return key would take effect here, before visibility is checked.
  QApplication::processEvents();
  EXPECT_TRUE(w.dlg->isVisible());
  EXPECT_TRUE(info.isVisible());
  EXPECT_TRUE(w.Messages().empty());
  // Saved as read.
  w.dlg->OnGeneratorCommand(kGenSave, {});
  EXPECT_EQ(w.Messages(), Texts{"策略已保存！"});
  ModalOptionData stored;
  ASSERT_TRUE(w.dlg->Generator().ReadModalOptionFromPolicyName("甲", stored));
  EXPECT_EQ(stored.openCloseVol, 9999);
  EXPECT_EQ(stored.addPrice, 0);
  suitetest::SaveScreenshotIn("stratforge", "info_panel", info);
}

TEST(GeneratorDialogs, TheTwoTrees) {
  Window w;
  CDlgPolicyList& list = *w.dlg->ListPanel();
  ASSERT_EQ(list.Tabs()->count(), 2);
  EXPECT_EQ(list.Tabs()->tabText(0).toStdString(), "技术分析指标");
  EXPECT_EQ(list.Tabs()->tabText(1).toStdString(), "我的策略指标");
  EXPECT_EQ(list.Tabs()->currentIndex(), 1);
  QTreeWidget* mine = list.StrategyTree();
  EXPECT_EQ(Roots(mine), (Texts{"默认分类", "趋势"}));
  EXPECT_EQ(Leaves(mine->topLevelItem(0)), Texts{"甲（未编译）"});
  EXPECT_EQ(Leaves(mine->topLevelItem(1)), Texts{"乙（未编译）"});
  suitetest::SaveScreenshotIn("stratforge", "strategy_trees", *w.dlg);

  // The system tree: 常用指标 closed, the others open, no leaf for the K-line itself.
  list.Tabs()->setCurrentIndex(0);
  // The system tree must be laid out on its now visible tab before item rectangles are used for
  // clicks.
  QApplication::processEvents();
  QTreeWidget* system = list.SystemTree();
  EXPECT_EQ(Roots(system), (Texts{"常用指标", "条件公式", "K线指标（主图）", "趋势指标（主图）", "摆动指标", "量仓指标"}));
  EXPECT_FALSE(system->topLevelItem(0)->isExpanded());
  // The click on a leaf of item 4 further down depends on this: an item under a collapsed parent
  // has no visible rectangle.
  EXPECT_TRUE(system->topLevelItem(4)->isExpanded());
  EXPECT_TRUE(Leaves(system->topLevelItem(2)).empty());
  // The refresh of 常用指标 keeps an empty name (only the first fill skips it).
  list.RefreshCommonIndicators({"MACD 平滑异同移动平均线", ""});
  EXPECT_EQ(Leaves(system->topLevelItem(0)), (Texts{"MACD 平滑异同移动平均线", ""}));
  // A click on no item, and on a category, reaches nobody; a leaf reaches the window.
  const auto clickAt = [system](const QPoint& at) {
    QTest::mouseClick(system->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  // Three pixels in from the bottom right corner, below the last row of this short tree.
  clickAt(QPoint(system->viewport()->width() - 3, system->viewport()->height() - 3));
  EXPECT_EQ(list.SystemTree()->Clicks().Last(), "");
  clickAt(system->visualItemRect(system->topLevelItem(4)).center());
  EXPECT_EQ(list.SystemTree()->Clicks().Last(), "");
  EXPECT_TRUE(w.Messages().empty());
  w.answers->messageBoxAnswer = IDCANCEL;  // no strategy open: "create one?" answered No
  clickAt(system->visualItemRect(system->topLevelItem(4)->child(0)).center());
  // The question comes from the window and so proves that the leaf click got there.
  EXPECT_EQ(w.Messages(), Texts{"当前没有打开策略，是否要新建？"});
  EXPECT_EQ(list.SystemTree()->Clicks().Last(), "") << "refused: reported again next time";
  // The strategy tree has to be the visible tab again, as its item rectangles are used from here
  // on.
  list.Tabs()->setCurrentIndex(1);
  QApplication::processEvents();

  // The menu's 删除 on the category it opened on (not the selected item).
  w.answers->messageBoxAnswer = IDYES;
  // Selects 甲 while the menu will open over 趋势, so a delete that used the selection would act on
  // the wrong item.
  mine->setCurrentItem(mine->topLevelItem(0)->child(0));
  QTreeWidgetItem* category = mine->topLevelItem(1);
  QMenu* menu = list.StrategyTree()->ContextMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text().toStdString(), "删除");
  ChooseWhenShown(menu, 0);
  // Sent by hand with both the viewport position, which decides the item hit, and the global one.
  // The menu choice is scheduled beforehand because the menu is up while this event is being
  // handled.
  QContextMenuEvent event(QContextMenuEvent::Mouse, mine->visualItemRect(category).center(),
                          mine->viewport()->mapToGlobal(mine->visualItemRect(category).center()));
  QApplication::sendEvent(mine->viewport(), &event);
  QApplication::processEvents();
  EXPECT_EQ(w.Messages(), Texts{"是否要删除分类？"});
  EXPECT_EQ(Roots(mine), Texts{"默认分类"});
  // Deleting a category keeps its strategies: 乙 moves to 默认分类 behind 甲.
  EXPECT_EQ(Leaves(mine->topLevelItem(0)), (Texts{"甲（未编译）", "乙（未编译）"}));
  ASSERT_NE(mine->currentItem(), nullptr);
  EXPECT_EQ(mine->currentItem()->text(0).toStdString(), "甲（未编译）");
  EXPECT_EQ(w.Categories().count("趋势"), 0u);

  // Double click opens; the open one is refused by 删除 and stays.
  QTreeWidgetItem* first = mine->topLevelItem(0)->child(0);
  QTest::mouseDClick(mine->viewport(), Qt::LeftButton, {}, mine->visualItemRect(first).center());
  QApplication::processEvents();
  EXPECT_EQ(w.dlg->Generator().CurrentName(), "甲");
  // HitTest picks the item that OnDelete works on, so it must come first. This takes the menu out
  // of the path.
  list.StrategyTree()->HitTest(mine->visualItemRect(first).center());
  list.StrategyTree()->OnDelete();
  EXPECT_EQ(w.Messages(), Texts{"不能删除正在编辑的策略！"});
  EXPECT_EQ(Leaves(mine->topLevelItem(0)).size(), 2u);
  // Another goes, from the store and the tree.
  list.StrategyTree()->HitTest(mine->visualItemRect(mine->topLevelItem(0)->child(1)).center());
  list.StrategyTree()->OnDelete();
  // Unlike a category, a strategy is deleted without a question; the success message is the only
  // one recorded.
  EXPECT_EQ(w.Messages(), Texts{"策略\"乙\"删除成功"});
  EXPECT_EQ(Leaves(mine->topLevelItem(0)), Texts{"甲（未编译）"});
}

TEST(GeneratorDialogs, EvaluationRecordsWithoutTheDialogLibrary) {
  Window w;
  // The throw-away installation has no dialogkit.so.
  w.dlg->OnGeneratorCommand(kGenEvaluationRecords, {});
  EXPECT_EQ(w.Messages(), Texts{"dialogkit.so 加载失败"});
  // Save and compile and preview without a strategy.
  w.dlg->OnGeneratorCommand(kGenSaveCompile, {});
  w.dlg->OnGeneratorCommand(kGenPreview, {});
  // One message per command: both stop at the check for an open strategy.
  EXPECT_EQ(w.Messages(), (Texts{"请新建或打开策略!", "请新建或打开策略!"}));
}

TEST(GeneratorDialogs, TheBacktestRaisesTheRunningEvaluationProgramOrStartsOne) {
  // The notice sockets of this test's own runtime folder.
  suitetest::TempDir runtime;
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, because the setenv below may invalidate the pointer getenv returned.
  // Afterwards the pointer is only compared with null.
  const std::string kept = previous ? previous : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Restores the variable even when an ASSERT leaves the test early. had tells a variable that was
  // unset from one that was set to nothing. Declared after runtime and before the window, it runs
  // once the window is gone and before the folder is removed.
  struct Restore {
    std::string value;
    bool had;
    ~Restore() { had ? ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR"); }
  } restore{kept, previous != nullptr};
  Window w;
  // An evaluation program that writes down its arguments.
  w.install.write("scorecard", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/started.txt\"\n");
  // The script needs the execute permission to be started. It writes its argument count and first
  // argument, one per line, to started.txt in its own folder.
  fs::permissions(w.install / "scorecard", fs::perms::owner_all);

  {
    // One runs for u1: it is raised over its socket, and nothing is started.
    ProgramInstance running("scorecard", "u1", Program_RuntimeDir());
    // Holds the evaluation program's place for u1 in the private runtime folder until the block
    // ends; after that the next command finds none running.
    ASSERT_TRUE(running.First());
    // Atomic, so the count is valid whichever thread the listener calls back on.
    std::atomic<int> raised{0};
    std::string error;
    ASSERT_TRUE(running.Listen([&raised] { ++raised; }, error)) << error;
    w.dlg->OnGeneratorCommand(kGenBacktest, {});
    EXPECT_TRUE(suitetest::WaitForGui([&raised] { return raised.load() == 1; }, 20000));
    EXPECT_FALSE(w.install.exists("started.txt"));
    EXPECT_TRUE(w.Messages().empty());
  }
  // None runs: one start, the launch argument as its one argument.
  w.dlg->OnGeneratorCommand(kGenBacktest, {});
  // The file starts with "1\n", so the search from position 2 skips the first line break and finds
  // the second. That one is there only when both lines have been written, so a half-written file
  // is not read.
  ASSERT_TRUE(suitetest::WaitForGui([&w] { return w.install.read("started.txt").find('\n', 2) != std::string::npos; },
                                    20000));
  const std::string started = w.install.read("started.txt");
  EXPECT_EQ(started.substr(0, 2), "1\n") << started;
  // The launch argument begins with the user name and a bar.
  EXPECT_EQ(started.substr(2, 3), "u1|") << started;
  EXPECT_TRUE(w.Messages().empty());
  // A program that cannot start: told, the generator as it was.
  fs::remove(w.install / "scorecard");
  w.dlg->OnGeneratorCommand(kGenBacktest, {});
  EXPECT_EQ(w.Messages(), Texts{"打开Veltra评测系统失败 !"});
  // No strategy was opened anywhere in this test, so the backtest command works without one.
  EXPECT_FALSE(w.dlg->Generator().HasCurrentPolicy());
}

}  // namespace
