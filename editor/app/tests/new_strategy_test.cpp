// New strategies and viewing passwords in the main frame, off screen, over a
// throw-away installation: Ctrl+N with the new-strategy dialog and its
// category editor, the tab menu's copy and delete, the password on open and
// 添加密码. Screenshots build/screenshots/editor/new_strategy.png and
// categories.png.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include <json/value.h>

#include "controls/grid_bases.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor/shell/name_dlg.h"
#include "editor/shell/password_dlgs.h"
#include "editor/shell/policy_type_dlgs.h"
#include "editor_install.h"  // editor/documents/tests: the catalogues of a throw-away installation
#include "foundation/jsonconfig.h"
#include "foundation/policytypes.h"
#include "main_frame.h"
#include "recording_prompts.h"
#include "strategy_window.h"
#include "testing/gui_test.h"
#include "type_text.h"  // editor/shell/tests/gui
#include "when_modal.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// The path is relative to the installation root: the tests pass it to dir.write and dir.read and
// join it to dir. Its u1 folder has to match the user name given to the store and the frame, or
// the dialogs would work on another user's categories. The file is one JSON object that maps a
// category name to an array of strategy names.
constexpr const char* kCategories = "system/user/u1/PolicyTypeList.json";

std::vector<std::string> Items(const QComboBox& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.itemText(i).toStdString());
  return texts;
}

// A key that is absent yields a null value, and looping over null gives no elements, so a missing
// category compares as an empty vector.
std::vector<std::string> Texts(const Json::Value& array) {
  std::vector<std::string> texts;
  for (const Json::Value& v : array) texts.push_back(v.asString());
  return texts;
}

class NewStrategyDialog : public ::testing::Test {
 protected:
  // The order matters: the installation has to exist before the templates are copied into it, the
  // databases must be open before AddStrategy inserts a row, and the frame comes last so that
  // MaCross is already registered when it starts.
  void SetUp() override {
    MakeEditorInstallation(dir);
    fs::create_directories(dir / "system/formula/template");
    for (const char* file : {"formula.tpl", "strategy.tpl"})
      fs::copy_file(std::string(EDITOR_TEMPLATE_DIR) + "/" + file, dir / ("system/formula/template/" + std::string(file)));
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    AddStrategy("MaCross", "MaCross", "Begin\nEnd\n", "");
    frame = std::make_unique<CMainFrame>(store, "u1", CMainFrame::Services{});
    frame->show();
  }
  // The frame was given the store, so it goes before the databases close. This also runs after a
  // fatal failure in SetUp, when the frame may still be null; reset() accepts that.
  void TearDown() override {
    frame.reset();
    store.Script_CloseFormulaDbs();
  }
  // A strategy needs two halves, a row in the user database and a container file named after the
  // formula. Formula and display name may differ: "Locked" is stored in Locked.qrx, while the
  // frame opens it as 加锁. The type and sub_type are those the first test finds on a strategy made
  // by the dialog.
  void AddStrategy(const std::string& formula, const std::string& display, const std::string& text,
                   const std::string& password) {
    ScriptFuncInfo row;
    row.funcname = formula;
    row.displayname = display;
    row.filename = formula + ".qrx";
    row.type = 3;
    row.sub_type = 5;
    ASSERT_EQ(store.UserFormulaDb().InsertFuncInfo(row), 1);
    ASSERT_EQ(StrategyContainer::Write(dir / ("system/user/u1/" + formula + ".qrx"), text, password), kContainerOk);
  }
  Json::Value CategoryFile() {
    Json::Value root;
    EXPECT_TRUE(Json_ReadFile(dir / kCategories, root));
    return root;
  }
  // Hands over the boxes recorded since the previous call and empties the record. An expectation
  // therefore covers just the steps after the last call, and reading twice in a row gives an empty
  // list the second time.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : answers->messageBoxes) texts.push_back(box.text);
    answers->messageBoxes.clear();
    return texts;
  }
  // Adds a category through "添加分类" and its "新增分类" dialog.
  static void AddCategory(CDlgEditPolicyType& editor, const std::string& name) {
    // The handler has to be armed before the click, because the click opens the dialog and does
    // not return until that dialog is closed.
    WhenModal<CDlgAddPolicyType>([name](CDlgAddPolicyType& ask) {
      EXPECT_EQ(ask.windowTitle().toStdString(), "新增分类");
      TypeText(ask.NameEdit(), name);
      Click(ask, "addCategoryOkButton");
    });
    Click(editor, "addCategoryButton");
  }
  // A press of the right button on the grid's row `row` (from 0).
  static void RightPress(CDlgEditPolicyType& editor, int row) {
    // The events go to the viewport because visualRect gives viewport coordinates; sent to the
    // grid itself, the point would be off by the header's size. Column 1 is the name column.
    CNoteListEx* grid = editor.Grid();
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mousePress(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, Qt::NoModifier, cell.center());
  }
  static void LeftClick(CDlgEditPolicyType& editor, int row) {
    CNoteListEx* grid = editor.Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(row, 1)).center());
  }
  // Follows the rows from top to bottom, with the header not counted. Column 0 holds the running
  // number from 1, so row 1 shows "2" there.
  static std::vector<std::string> GridNames(CDlgEditPolicyType& editor) {
    std::vector<std::string> names;
    for (int r = 0; r < editor.Grid()->rowCount(); ++r) names.push_back(editor.Grid()->item(r, 1)->text().toStdString());
    return names;
  }

  // Members are built from top to bottom: scope takes answers, and store takes prompts and
  // descriptors, so those have to stand above their users. Destruction runs the other way, so dir
  // outlives the store that works in it.
  suitetest::TempInstallDir dir;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(NewStrategyDialog, CtrlNNamesFilesAndCreatesTheStrategy) {
  dir.write(kCategories, R"({"趋势":[""],"默认分类":["老"],"空类":[""]})");
  // The expectations sit inside handlers that run while Ctrl+N is still being handled. If no
  // dialog opened they would be skipped silently, so the flag, set just before the last click,
  // proves that the handler got that far.
  bool checked = false;
  WhenModal<NameDlg>([&](NameDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "新建");
    EXPECT_EQ(Items(*d.ChartList()), (std::vector<std::string>{"显示在主图", "显示在副图"}));
    EXPECT_EQ(d.ChartText(), "显示在主图");
    // By the GBK bytes: 空 BFD5, 默 C4AC, 趋 C7F7.
    EXPECT_EQ(Items(*d.CategoryList()), (std::vector<std::string>{"空类", "默认分类", "趋势"}));
    // The default is second both in the file and in the sorted list, so it is chosen by name and
    // not by being first.
    EXPECT_EQ(d.CategoryText(), "默认分类");

    // "...": two categories added, the default refused by the button and the menu.
    WhenModal<CDlgEditPolicyType>([&](CDlgEditPolicyType& editor) {
      EXPECT_EQ(editor.windowTitle().toStdString(), "策略分类列表");
      QHeaderView* header = editor.Grid()->horizontalHeader();
      EXPECT_EQ(editor.Grid()->columnCount(), 2);
      EXPECT_EQ(editor.Grid()->horizontalHeaderItem(0)->text().toStdString(), "序号");
      EXPECT_EQ(editor.Grid()->horizontalHeaderItem(1)->text().toStdString(), "分类名");
      EXPECT_EQ(header->sectionSize(0), 50);
      EXPECT_GE(header->sectionSize(1), 350);
      EXPECT_EQ(GridNames(editor), (std::vector<std::string>{"空类", "默认分类", "趋势"}));
      EXPECT_EQ(editor.Grid()->item(1, 0)->text().toStdString(), "2");
      AddCategory(editor, "波段");
      AddCategory(editor, "日内");
      AddCategory(editor, "趋势");  // shown already
      EXPECT_EQ(Messages(), std::vector<std::string>{"分类重复，请重新编辑！"});
      // Added names go to the end in the order they were added, and the grid is not sorted again:
      // three rows become five.
      EXPECT_EQ(GridNames(editor), (std::vector<std::string>{"空类", "默认分类", "趋势", "波段", "日内"}));
      LeftClick(editor, 1);
      Click(editor, "deleteCategoryButton");
      RightPress(editor, 1);
      if (!editor.ContextMenu()) return ADD_FAILURE() << "no menu";
      std::vector<std::string> items;
      // A disabled entry gets "(off)" so that one comparison covers wording, order and state. 删除分类
      // stays enabled on the default category; the refusal comes when it is triggered.
      for (QAction* a : editor.ContextMenu()->actions())
        items.push_back(a->text().toStdString() + (a->isEnabled() ? "" : "(off)"));
      EXPECT_EQ(items, (std::vector<std::string>{"添加分类", "删除分类", "修改分类名(off)", "上移(off)", "下移(off)"}));
      editor.ContextMenu()->actions()[1]->trigger();
      // trigger() runs the action without closing the menu, so the menu is closed by hand before
      // the next clicks.
      editor.ContextMenu()->close();
      EXPECT_EQ(Messages(), (std::vector<std::string>{"不能删除默认分类", "不能删除默认分类"}));
      EXPECT_EQ(editor.Grid()->rowCount(), 5);
      suitetest::SaveScreenshotIn("editor", "categories", editor);
      Click(editor, "categoriesOkButton");
    });
    Click(d, "categoryButton");
    // OK in the category editor has already written the file, although the name dialog is still
    // open.
    Json::Value file = CategoryFile();
    EXPECT_EQ(Texts(file["波段"]), std::vector<std::string>{""});
    EXPECT_EQ(Texts(file["日内"]), std::vector<std::string>{""});
    EXPECT_EQ(d.CategoryText(), "日内") << "the last added category is chosen";
    // Picks the category that is not preselected, so the file checks at the end can tell the
    // user's choice from the dialog's own.
    d.CategoryList()->setCurrentText("波段");

    // A name a catalogue shows (in another letter case) stays in the dialog.
    TypeText(d.NameEdit(), "macross");
    Click(d, "nameOkButton");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Messages(), std::vector<std::string>{"该名称已存在，请更改重试"});
    d.NameEdit()->clear();
    TypeText(d.NameEdit(), "新策略1");
    suitetest::SaveScreenshotIn("editor", "new_strategy", d);
    checked = true;
    Click(d, "nameOkButton");
  });
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(Messages().empty());

  // Filed under the chosen category alone; the other one added stays empty.
  const Json::Value file = CategoryFile();
  EXPECT_EQ(Texts(file["波段"]), (std::vector<std::string>{"", "新策略1"}));
  EXPECT_EQ(Texts(file["日内"]), std::vector<std::string>{""});
  EXPECT_EQ(Texts(file["默认分类"]), std::vector<std::string>{"老"});

  // The document from its template, a user strategy of kind 3, open in its tab.
  ScriptFuncInfo row;
  ASSERT_TRUE(store.Script_FindFuncInfo("新策略1", row));
  EXPECT_EQ(row.type, 3);
  EXPECT_EQ(row.sub_type, 5);
  EXPECT_EQ(row.isMain, 1);
  std::string text, password;
  ASSERT_TRUE(StrategyContainer::Read(store.Script_GetScriptFilePath("新策略1"), text, password));
  EXPECT_NE(text.find("// 名称: 新策略1"), std::string::npos);
  EXPECT_NE(text.find("// 类别: 策略指标"), std::string::npos);
  ASSERT_TRUE(frame->ActiveStrategy());
  EXPECT_EQ(frame->ActiveStrategy()->Title(), "新策略1");
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), text);
}

TEST_F(NewStrategyDialog, WithoutACategoryTheNameIsFiledUnderNone) {
  dir.write(kCategories, R"({"趋势":[""]})");
  WhenModal<NameDlg>([](NameDlg& d) {
    EXPECT_EQ(d.CategoryText(), "") << "no category begins with 默认分类";
    d.ChartList()->setCurrentIndex(1);
    TypeText(d.NameEdit(), "_a1");
    Click(d, "nameOkButton");
  });
  ASSERT_TRUE(frame->OnFileNew());
  // This compares the raw text: even the same JSON written with other spacing would fail.
  EXPECT_EQ(dir.read(kCategories), R"({"趋势":[""]})");
  ScriptFuncInfo row;
  ASSERT_TRUE(store.Script_FindFuncInfo("_a1", row));
  EXPECT_EQ(row.isMain, 0) << "显示在副图";
}

TEST_F(NewStrategyDialog, CancelledDialogsLeaveTheFileAndCreateNothing) {
  dir.write(kCategories, R"({"默认分类":[""],"趋势":["a"]})");
  const std::string before = dir.read(kCategories);
  WhenModal<NameDlg>([](NameDlg& d) {
    WhenModal<CDlgEditPolicyType>([](CDlgEditPolicyType& editor) {
      AddCategory(editor, "新类");
      LeftClick(editor, 1);  // 趋势
      Click(editor, "deleteCategoryButton");
      Click(editor, "categoriesCancelButton");
    });
    Click(d, "categoryButton");
    // Neither the added 新类 nor the deletion of 趋势 shows here: both were changes inside the editor,
    // and its Cancel drops them.
    EXPECT_EQ(Items(*d.CategoryList()), (std::vector<std::string>{"默认分类", "趋势"}));
    TypeText(d.NameEdit(), "不要的");
    Click(d, "nameCancelButton");
  });
  EXPECT_FALSE(frame->OnFileNew());
  EXPECT_EQ(dir.read(kCategories), before);
  ScriptFuncInfo row;
  EXPECT_FALSE(store.Script_FindFuncInfo("不要的", row));
  EXPECT_EQ(frame->ActiveStrategy(), nullptr);
}

TEST_F(NewStrategyDialog, TheTabMenusCopyAndDeleteGoThroughTheDialogAndTheCategories) {
  // "MaCross_copy" left in 趋势 by a strategy of that name deleted elsewhere.
  dir.write(kCategories, R"({"默认分类":["","MaCross"],"趋势":["MaCross","b","MaCross_copy"]})");
  ASSERT_TRUE(frame->OnFileOpen("MaCross"));
  WhenModal<NameDlg>([](NameDlg& d) {
    TypeText(d.NameEdit(), "MaCross_copy");
    d.CategoryList()->setCurrentText("趋势");
    Click(d, "nameOkButton");
  });
  frame->Command(5)->trigger();  // 复制策略
  ASSERT_TRUE(frame->ActiveStrategy());
  EXPECT_EQ(frame->ActiveStrategy()->Title(), "MaCross_copy");
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Begin\nEnd\n");
  // The copy was filed under 趋势, where its name already stood: the list keeps three entries and
  // gets no second MaCross_copy.
  EXPECT_EQ(Texts(CategoryFile()["趋势"]), (std::vector<std::string>{"MaCross", "b", "MaCross_copy"}));

  // 删除策略 on MaCross: it leaves every category that listed it.
  frame->Activate("MaCross");
  // The delete command takes the strategy in front, which was the copy until Activate; boxes it
  // raises are answered OK.
  answers->messageBoxAnswer = IDOK;
  frame->Command(4)->trigger();
  ScriptFuncInfo row;
  EXPECT_FALSE(store.Script_FindFuncInfo("MaCross", row));
  const Json::Value file = CategoryFile();
  EXPECT_EQ(Texts(file["默认分类"]), std::vector<std::string>{""});
  EXPECT_EQ(Texts(file["趋势"]), (std::vector<std::string>{"b", "MaCross_copy"}));
}

// The three strategies in 趋势 each meet a different rule: MaCross is open in a tab, Kept is filed
// in 突破 too, and Other is neither. Yes therefore deletes Other alone, row and file, while the
// category itself goes although two of its strategies remain.
TEST_F(NewStrategyDialog, YesToACategorysStrategiesDeletesThoseNotOpenNorFiledElsewhere) {
  AddStrategy("Other", "Other", "Begin\nEnd\n", "");
  AddStrategy("Kept", "Kept", "Begin\nEnd\n", "");
  dir.write(kCategories, R"({"默认分类":[""],"趋势":["MaCross","Other","Kept"],"突破":["Kept"]})");
  ASSERT_TRUE(frame->OnFileOpen("MaCross"));
  WhenModal<NameDlg>([&](NameDlg& d) {
    WhenModal<CDlgEditPolicyType>([&](CDlgEditPolicyType& editor) {
      EXPECT_EQ(GridNames(editor), (std::vector<std::string>{"默认分类", "趋势", "突破"}));
      LeftClick(editor, 1);
      answers->messageBoxAnswer = IDYES;
      Click(editor, "deleteCategoryButton");
      answers->messageBoxAnswer = IDOK;
      Click(editor, "categoriesOkButton");
    });
    Click(d, "categoryButton");
    EXPECT_EQ(Items(*d.CategoryList()), (std::vector<std::string>{"默认分类", "突破"}));
    EXPECT_EQ(d.CategoryText(), "默认分类");
    // Cancel drops the new strategy but not the category change: the editor's OK had already saved
    // that, as the file checks below show.
    Click(d, "nameCancelButton");
  });
  EXPECT_FALSE(frame->OnFileNew());
  // Three strategies give two boxes: the question, and the notice about MaCross, which is open.
  // Kept is passed over silently.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"是否也删除分类下的所有策略？",
                                                  "当前指标正在编辑,请先关闭指标在尝试删除"}));
  ScriptFuncInfo row;
  EXPECT_TRUE(store.Script_FindFuncInfo("MaCross", row)) << "open in a tab";
  EXPECT_TRUE(store.Script_FindFuncInfo("Kept", row)) << "filed in 突破 too";
  EXPECT_FALSE(store.Script_FindFuncInfo("Other", row));
  EXPECT_FALSE(fs::exists(dir / "system/user/u1/Other.qrx"));
  const Json::Value file = CategoryFile();
  EXPECT_FALSE(file.isMember("趋势"));
  EXPECT_EQ(Texts(file["突破"]), std::vector<std::string>{"Kept"});
}

TEST_F(NewStrategyDialog, APasswordIsAskedOnOpenAndSetChangedAndClearedThroughTheCommand) {
  AddStrategy("Locked", "加锁", "Begin\n// locked\nEnd\n", "abc");
  // A wrong password opens nothing.
  WhenModal<PasswordDlg>([](PasswordDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "密码----加锁");
    TypeText(d.PasswordEdit(), "abd");
    Click(d, "passwordOkButton");
  });
  // One wrong entry ends the attempt: the call returns false after the single dialog armed above,
  // and no tab opens.
  EXPECT_FALSE(frame->OnFileOpen("加锁"));
  EXPECT_EQ(frame->ActiveStrategy(), nullptr);
  EXPECT_EQ(Messages(), std::vector<std::string>{"密码错误。"});
  WhenModal<PasswordDlg>([](PasswordDlg& d) {
    TypeText(d.PasswordEdit(), "abc");
    Click(d, "passwordOkButton");
  });
  ASSERT_TRUE(frame->OnFileOpen("加锁"));
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Begin\n// locked\nEnd\n");

  // 添加密码 with a password: the change dialog; an empty new one clears it.
  ASSERT_TRUE(frame->Command(32780)->isEnabled());
  WhenModal<ChangePasswordDlg>([](ChangePasswordDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "修改密码----加锁");
    TypeText(d.OldEdit(), "abc");
    Click(d, "changePasswordOkButton");
  });
  // The same command shows one of two dialogs, depending on whether the document has a password at
  // that moment: here the change dialog, and after the clearing the plain password dialog.
  frame->Command(32780)->trigger();
  const std::string path = store.Script_GetScriptFilePath("加锁");
  std::string text, password;
  ASSERT_TRUE(StrategyContainer::Read(path, text, password));
  EXPECT_EQ(password, "");
  EXPECT_FALSE(frame->ActiveStrategy()->Document().HasPassword());

  // Without one: the password dialog sets it.
  WhenModal<PasswordDlg>([](PasswordDlg& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "密码----加锁");
    TypeText(d.PasswordEdit(), "新密码");
    Click(d, "passwordOkButton");
  });
  frame->Command(32780)->trigger();
  ASSERT_TRUE(StrategyContainer::Read(path, text, password));
  EXPECT_EQ(password, "新密码");
  EXPECT_FALSE(frame->ActiveStrategy()->isWindowModified()) << "saved with the password";
}

}  // namespace
