// The open dialog in the main frame, as a user reaches it (Ctrl+O, 32844),
// over a throw-away installation and suitesrv's cloud strategy store: the
// start page, the cloud page's open, download, list, delete and history, the
// tree pages' delete, and pick mode. Screenshots
// build/screenshots/editor/open_dialog.png and open_cloud.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <memory>

#include "cloud_fixture.h"  // editor/library/tests
#include "compose.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor/shell/name_dlg.h"
#include "editor/shell/open_dlg.h"
#include "editor/shell/opened_files.h"
#include "editor/shell/recent_list.h"
#include "editor_install.h"  // editor/documents/tests
#include "frame_on_bus.h"
#include "library/cloud_history_dlg.h"
#include "library/import_info_dlg.h"
#include "library/policy_info_dlg.h"
#include "main_frame.h"
#include "recording_prompts.h"
#include "strategy_window.h"
#include "testing/gui_test.h"
#include "type_text.h"  // editor/shell/tests/gui
#include "ui/prompt.h"
#include "when_modal.h"

namespace fs = std::filesystem;
using cloudtest::CloudServer;
using Names = std::vector<std::string>;

namespace {

// Registers an indicator for user u1 as a database row plus a container file named after the
// formula; name is what the trees and lists show. The compiled value matters later: 0 makes the
// user tree add （未编译） and pick mode refuse the entry. A fatal failure leaves just this function,
// which is why SetUp wraps the calls in ASSERT_NO_FATAL_FAILURE.
void AddIndicator(FormulaStore& store, const fs::path& install, const std::string& formula, const std::string& name,
                  int compiled) {
  ScriptFuncInfo row;
  row.funcname = formula;
  row.displayname = name;
  row.filename = formula + ".qrx";
  row.type = 3;
  row.sub_type = 5;
  row.compiled = compiled;
  ASSERT_EQ(store.UserFormulaDb().InsertFuncInfo(row), 1);
  ASSERT_EQ(StrategyContainer::Write(install / ("system/user/u1/" + formula + ".qrx"), "Begin\nEnd\n", ""),
            kContainerOk);
}

class OpenDialog : public ::testing::Test {
 protected:
  // Locally there are 均线, 双均线 and 未编; the cloud has 均线, 云策略 and 云二. 均线 stands on both sides, which
  // is what brings up the question about an existing name. The frame is made last, once databases,
  // categories, recent files and cloud rows are in place.
  void SetUp() override {
    MakeEditorInstallation(dir);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    ASSERT_NO_FATAL_FAILURE(AddJunXianOfU1(store, dir.path()));
    ASSERT_NO_FATAL_FAILURE(AddIndicator(store, dir.path(), "ShuangJunXian", "双均线", 1));
    ASSERT_NO_FATAL_FAILURE(AddIndicator(store, dir.path(), "WeiBian", "未编", 0));
    // 未编 is in no category here, and the user tree shows it under its first root all the same.
    dir.write("system/user/u1/PolicyTypeList.json", R"({"默认分类": ["均线"], "趋势": ["双均线"]})");
    COpenedFileJson("u1").AddOpenedFile("双均线");
    COpenedFileJson("u1").AddOpenedFile("均线");
    cloud.Store({{12, "u1", "均线", {{5, "2026-01-02 09:00:00", "local twin;"}}},
                 {14, "u1", "云策略", {{6, "2026-01-02 09:00:00", "Begin\n// from the cloud\nEnd\n"}}},
                 {15, "u1", "云二", {{7, "2026-01-02 10:00:00", "two;"}}}});
    MakeFrame(cloud.client);
  }
  // Builds the frame, or replaces it for a test that needs another client. The old frame is
  // destroyed first, so two frames do not work on the same store and cache at once. The callback
  // holds client by value and so keeps it alive; store, texts, cache and imports belong to the
  // fixture, which outlives the frame.
  void MakeFrame(std::shared_ptr<CloudPolicyClient> client) {
    frame.reset();
    CMainFrame::Services services;
    services.cloud = client;
    services.cloudList = &cache;
    services.imports = &imports;
    services.openDialog = [this, client](CMainFrame& f, int mode) {
      return ScriptStudio_RunOpenDialog(f, mode, store, texts, cache, client);
    };
    frame = std::make_unique<CMainFrame>(store, "u1", services);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  }
  void TearDown() override {
    frame.reset();
    store.Script_CloseFormulaDbs();
  }
  // Ctrl+O on the frame with `act` run on the dialog (closed afterwards when still open).
  void WithOpenDialog(std::function<void(OpenDlg&)> act) {
    WhenModal<OpenDlg>([act](OpenDlg& d) {
      act(d);
      // The key click below does not return while the dialog is open, so without this a test that
      // leaves it open would hang.
      if (d.isVisible()) d.reject();
    });
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
  }
  // The same number serves as tab index and as the value of CurrentPage(), so the kPage constants
  // have to follow the order of the tabs.
  static void Page(OpenDlg& d, int page) {
    auto* tabs = d.findChild<QTabBar*>("pages");
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
    ASSERT_EQ(d.CurrentPage(), page);
  }
  // Rows count from 1, as in Rows(), where row 0 is the header; the grid's model has no header
  // row, hence row - 1. CheckRow(list, 2) clicks model row 1, the second data row. Column 0 takes
  // the click because the check box is there.
  static void CheckRow(CDlgRecentOpenedList* list, int row) {
    CCbGridCtrl& g = list->Grid();
    const QRect cell = g.visualRect(g.model()->index(row - 1, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  // Row 0 is the header, so the data runs from 1 up to and including DataRowCount(). Column 2 is
  // the name column, headed 策略名 on the cloud page.
  static Names Column(CDlgRecentOpenedList* list, int column) {
    Names out;
    for (int row = 1; row <= list->Rows().DataRowCount(); ++row) out.push_back(list->Rows().Rows()[row][column]);
    return out;
  }
  // Searches roots and children alike by their full text, so a mark such as （未编译） has to be given
  // too. The first match is clicked; parent narrows the search when a name can stand under more
  // than one category. With no match the test fails but runs on.
  static void Select(QTreeWidget* tree, const std::string& text, const std::string& parent = {}) {
    for (QTreeWidgetItem* item : tree->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive))
      if (parent.empty() || (item->parent() && item->parent()->text(0).toStdString() == parent)) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        return;
      }
    ADD_FAILURE() << "no item " << text;
  }
  static Names Children(QTreeWidget* tree, int root) {
    Names out;
    for (int i = 0; i < tree->topLevelItem(root)->childCount(); ++i)
      out.push_back(tree->topLevelItem(root)->child(i)->text(0).toStdString());
    return out;
  }
  Names Messages() {
    Names out;
    for (const auto& box : answers->messageBoxes) out.push_back(box.text);
    answers->messageBoxes.clear();
    return out;
  }
  Names Tabs() const {
    Names out;
    for (CStrategyWindow* w : frame->Strategies()) out.push_back(w->Title());
    return out;
  }

  suitetest::TempInstallDir dir;
  // The server is built from dir, so it has to stand below it. The frame is declared last and thus
  // destroyed first, before the store, cache and registry it was given.
  CloudServer cloud{dir};
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  EditorTexts texts;
  CloudPolicyListCache cache;
  ImportIndicatorRegistry imports;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answers};
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(OpenDialog, OpenModeStartsOnTheRecentPageAndTheTreesShowTheCategories) {
  bool ran = false;
  WithOpenDialog([&](OpenDlg& d) {
    ran = true;
    EXPECT_EQ(d.windowTitle().toStdString(), "打开");
    EXPECT_EQ(d.CurrentPage(), kPageRecent);
    EXPECT_EQ(Column(d.RecentList(), 2), (Names{"均线", "双均线"})) << "the last added first";
    EXPECT_TRUE(d.RecentList()->isVisible());
    // The buttons change with the page: 1016, history, is hidden here, the user page shows 1013,
    // delete, but not 1014, and the cloud page shows 1013 to 1016 together.
    EXPECT_FALSE(d.findChild<QPushButton*>("button_1016")->isVisible());
    EXPECT_EQ(d.CloudList(), nullptr) << "the cloud page is made when first shown";
    Page(d, kPageUser);
    QTreeWidget* tree = d.UserTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(Children(tree, 0), (Names{"均线", "未编（未编译）"}));
    EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "趋势");
    EXPECT_EQ(Children(tree, 1), (Names{"双均线"}));
    EXPECT_TRUE(d.findChild<QPushButton*>("button_1013")->isVisible());
    EXPECT_FALSE(d.findChild<QPushButton*>("button_1014")->isVisible());
    suitetest::SaveScreenshotIn("editor", "open_dialog", d);
    // "打开" on a root does nothing; on an item it opens that strategy.
    Select(tree, "趋势");
    Click(d, "button_1");
    EXPECT_TRUE(d.isVisible());
    Select(tree, "未编（未编译）");
    Click(d, "button_1");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Result(), "未编") << "opened under its plain name";
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(Tabs(), (Names{"未编"}));
  EXPECT_TRUE(Messages().empty());
}

// Row 1 has a local twin and row 2 has none. The queued Cancel skips 均线 alone; the work on the
// checked rows goes on and opens 云策略.
TEST_F(OpenDialog, TwoCheckedCloudRowsOpenAskingForTheOneThatExistsLocally) {
  Prompt_QueueAnswer(IDCANCEL, "本地已存在策略");
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    ASSERT_TRUE(d.CloudList());
    EXPECT_EQ(Column(d.CloudList(), 2), (Names{"均线", "云策略", "云二"}));
    EXPECT_EQ(d.CloudList()->Rows().Rows()[0][2], "策略名");
    for (const char* b : {"button_1013", "button_1014", "button_1015", "button_1016"})
      EXPECT_TRUE(d.findChild<QPushButton*>(b)->isVisible()) << b;
    CheckRow(d.CloudList(), 1);
    CheckRow(d.CloudList(), 2);
    suitetest::SaveScreenshotIn("editor", "open_cloud", d);
    Click(d, "button_1");
    EXPECT_FALSE(d.isVisible()) << "closed with Cancel";
    // The cloud page opens its strategies itself, so the dialog ends as cancelled and leaves no
    // name for its caller to open.
    EXPECT_TRUE(d.Result().empty());
  });
  EXPECT_EQ(Prompt_QueuedAnswers(), 0u) << "the question about 均线 was asked";
  // 云策略 came down and opened under its title as a user strategy.
  EXPECT_EQ(Tabs(), (Names{"云策略"}));
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Begin\n// from the cloud\nEnd\n");
  ScriptFuncInfo row;
  EXPECT_TRUE(store.Script_FindFuncInfo("云策略", row));
  EXPECT_EQ(cache.FindByTitle("云策略")->code, "Begin\n// from the cloud\nEnd\n");
  const auto reads = cloud.Posted("/api/v1/cloudpolicy/r/");
  ASSERT_EQ(reads.size(), 1u) << "均线 was not downloaded";
  EXPECT_EQ(reads[0]["id"].asInt(), 14);
  EXPECT_TRUE(reads[0]["lasted"].asBool());
}

TEST_F(OpenDialog, TheQuestionAboutALocalNameHasItsText) {
  std::string asked;
  // The short text given here picks out the box; the callback keeps its whole wording for the
  // comparison below.
  Prompt_QueueAnswer(IDCANCEL, "本地已存在策略", [&](const MessageBoxRequest& r, int) { asked = r.text; });
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    CheckRow(d.CloudList(), 1);
    Click(d, "button_1");
  });
  EXPECT_EQ(asked, "本地已存在策略\"均线\"，下载后打开需要重新命名");
  EXPECT_TRUE(Tabs().empty());
}

TEST_F(OpenDialog, ADownloadFailureOpensNothing) {
  // The error body has a "content" field, the same name the upload uses for a strategy's code. A
  // download that looked at the body and not at the status could make a strategy of "Internal
  // Server Error".
  cloud.Fault("r", "status=500", R"({"content":"Internal Server Error"})");
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    CheckRow(d.CloudList(), 2);
    Click(d, "button_1");
  });
  EXPECT_EQ(Messages(), (Names{"下载策略代码失败！"}));
  EXPECT_TRUE(Tabs().empty());
  ScriptFuncInfo row;
  EXPECT_FALSE(store.Script_FindFuncInfo("云策略", row)) << "no strategy was made of the error body";
}

TEST_F(OpenDialog, AListFailureOrAServerDownShowsOnlyTheHeader) {
  cloud.Fault("list", "status=503");
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    // DataRowCount() leaves the header out and Rows() counts it, hence 0 here and 1 on the next
    // line.
    EXPECT_EQ(d.CloudList()->Rows().DataRowCount(), 0);
    EXPECT_EQ(d.CloudList()->Rows().Rows().size(), 1u);
  });
  EXPECT_EQ(Messages(), (Names{"获取用户云端策略列表失败！"}));
  EXPECT_TRUE(cache.Entries().empty());

  // The server down: the same, well within the time-out.
  suitetest::RefusingLoopbackPort down;
  // Port 5000 would give a value ending in :5000, then the closing quote and brace. The file is
  // written before cloud.Urls() is called for the new client, and a new frame is needed because
  // the open callback keeps the client it was built with.
  dir.write("config/sysset.json", R"({"CodeLibraryServer":"127.0.0.1:)" + std::to_string(down.port()) + "\"}");
  MakeFrame(std::make_shared<CloudPolicyClient>(cloud.Urls(), "u1"));
  const auto start = std::chrono::steady_clock::now();
  WithOpenDialog([&](OpenDlg& d) { Page(d, kPageCloud); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(Messages(), (Names{"获取用户云端策略列表失败！"}));
}

TEST_F(OpenDialog, CloudDeleteAsksFirstAndRemovesOnlyTheRowsTheServiceRemoved) {
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    Click(d, "button_1013");
    Click(d, "button_1");
    EXPECT_EQ(Messages(), (Names{"没有勾选策略", "没有勾选策略"}));
    CheckRow(d.CloudList(), 2);
    CheckRow(d.CloudList(), 3);
    // Cancelled: nothing sent.
    answers->messageBoxAnswer = IDCANCEL;
    Click(d, "button_1013");
    EXPECT_EQ(Messages(), (Names{"确定删除选中的云端策略？"}));
    EXPECT_EQ(cloud.Requests("/api/v1/cloudpolicy/d/"), 0);
    answers->messageBoxAnswer = IDOK;
    // 云二 went from the server meanwhile: its delete fails.
    cloud.Store({{12, "u1", "均线", {{5, "2026-01-02 09:00:00", "x;"}}},
                 {14, "u1", "云策略", {{6, "2026-01-02 09:00:00", "y;"}}}});
    Click(d, "button_1013");
    // Guards the index below: box 0 is the question again, box 1 the failure of 云二. The deletion
    // of 云策略 succeeds without a box.
    ASSERT_EQ(answers->messageBoxes.size(), 2u);
    EXPECT_EQ(answers->messageBoxes[1].text, "云端策略删除失败！");
    EXPECT_EQ(answers->messageBoxes[1].caption, "提示");
    answers->messageBoxes.clear();
    EXPECT_EQ(Column(d.CloudList(), 2), (Names{"均线", "云二"}));
    EXPECT_EQ(d.CloudList()->GetCheckedNames(), (Names{"云二"})) << "the failed one stays checked";
  });
  EXPECT_FALSE(cache.FindByTitle("云策略"));
  EXPECT_TRUE(cache.FindByTitle("云二")) << "its entry stays with its row";
  EXPECT_EQ(cloud.Stored()["policies"].size(), 1u);
}

TEST_F(OpenDialog, HistoryWantsExactlyOneCheckedRow) {
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    Click(d, "button_1016");
    EXPECT_EQ(Messages(), (Names{"请选中一个策略"}));
    CheckRow(d.CloudList(), 1);
    CheckRow(d.CloudList(), 2);
    Click(d, "button_1016");
    EXPECT_EQ(Messages(), (Names{"不支持同时打开多个策略的历史版本"}));
    Click(d, "button_1015");
    EXPECT_TRUE(d.CloudList()->GetCheckedNames().empty());
    CheckRow(d.CloudList(), 2);
    std::string caption;
    WhenModal<CDlgCloudPolicyHistory>([&](CDlgCloudPolicyHistory& h) {
      // The caption is taken here, as the dialog has closed by the time the expectation runs. The
      // close lets the click on button_1016 return.
      caption = h.windowTitle().toStdString();
      h.close();
    });
    Click(d, "button_1016");
    EXPECT_EQ(caption, "云策略 历史版本");
    EXPECT_TRUE(Messages().empty());
  });
}

TEST_F(OpenDialog, DeletingOnATreePage) {
  ASSERT_TRUE(frame->OnFileOpen("双均线"));
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageUser);
    Click(d, "button_1013");
    EXPECT_EQ(Messages(), (Names{"请先选择"}));
    Select(d.UserTree(), "双均线", "趋势");
    // The refusal comes instead of the question: an open strategy is not offered for deletion, and
    // its row is still there at the end.
    Click(d, "button_1013");
    EXPECT_EQ(Messages(), (Names{"策略\"双均线\"已经打开，请关闭后再删除！"}));
    Select(d.UserTree(), "未编（未编译）");
    // No answer is set in this test; the recorder's default confirms, so one question is enough to
    // remove 未编.
    Click(d, "button_1013");
    EXPECT_EQ(Messages(), (Names{"确定删除？"}));
    EXPECT_EQ(Children(d.UserTree(), 0), (Names{"均线"}));
    // The recent page lists it no more either.
    Page(d, kPageRecent);
    Page(d, kPageSystem);
    EXPECT_FALSE(d.findChild<QPushButton*>("button_1013")->isVisible());
  });
  ScriptFuncInfo row;
  EXPECT_FALSE(store.Script_FindFuncInfo("未编", row));
  EXPECT_TRUE(store.Script_FindFuncInfo("双均线", row));
}

TEST_F(OpenDialog, PickModeStartsOnTheSystemIndicatorsAndRefusesUncompiledAndTheTwentyFirst) {
  ASSERT_TRUE(frame->OnFileOpen("双均线"));
  // Through 32844 as the import tab sends it: system indicators, no "删除".
  bool ran = false;
  WhenModal<OpenDlg>([&](OpenDlg& d) {
    ran = true;
    EXPECT_EQ(d.Mode(), OpenDlgMode::PickIndicator);
    EXPECT_EQ(d.CurrentPage(), kPageSystem);
    EXPECT_FALSE(d.findChild<QPushButton*>("button_1013")->isVisible());
    EXPECT_EQ(d.SystemTree()->topLevelItem(0)->text(0).toStdString(), "系统指标");
    EXPECT_EQ(d.SystemTree()->topLevelItem(0)->child(0)->text(0).toStdString(), "K线");
    d.reject();
  });
  frame->Command(32844)->trigger();
  EXPECT_TRUE(ran);

  // With an import list: picks stay in the dialog, up to twenty.
  int imports = 19;
  Names picked;
  OpenDlgServices services;
  // The count is compared with 20 before a pick is added: it starts at 19, the first pick is taken
  // and makes it 20, and the second is refused. This imports is a local number that hides the
  // fixture's registry of the same name.
  services.importCount = [&] { return imports; };
  services.addImport = [&](const std::string& name) {
    picked.push_back(name);
    ++imports;
  };
  // Built directly and shown without a modal loop, so the test can drive it line by line. It is
  // declared after the lambdas and the values they refer to, and so is destroyed before them.
  OpenDlg d(store, "u1", cache, services, OpenDlgMode::PickIndicator, frame.get());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  Select(d.SystemTree(), "K线");
  Click(d, "button_1");
  EXPECT_EQ(picked, (Names{"K线"}));
  EXPECT_TRUE(d.isVisible());
  Click(d, "button_1");
  EXPECT_EQ(Messages(), (Names{"导入数不允许超过20个。"}));
  Page(d, kPageUser);
  Select(d.UserTree(), "未编（未编译）");
  // The count goes back to 0, so the refusal below comes from the missing compilation and not from
  // the limit.
  imports = 0;
  Click(d, "button_1");
  EXPECT_EQ(Messages(), (Names{"没有编译，不能选择！"}));
  EXPECT_EQ(picked.size(), 1u);
}


TEST_F(OpenDialog, TheImportTabsAddIndicatorPicksIntoItsListAndTheDialogStaysOpen) {
  ASSERT_TRUE(frame->OnFileOpen("均线"));
  frame->Command(32898)->trigger();
  ASSERT_TRUE(frame->PolicyInfo());
  CDlgImportInfo* page = frame->PolicyInfo()->ImportPage();
  bool stayedOpen = false;
  WhenModal<OpenDlg>([&](OpenDlg& d) {
    EXPECT_EQ(d.Mode(), OpenDlgMode::PickIndicator);
    Select(d.SystemTree(), "K线");
    Click(d, "button_1");
    stayedOpen = d.isVisible();
    Page(d, kPageUser);
    Select(d.UserTree(), "双均线");
    Click(d, "button_1");
    // Both picks left the dialog open, so it has to be closed here for the click on addIndicator
    // below to return.
    d.reject();
  });
  QTest::mouseClick(page->findChild<QPushButton*>("addIndicator"), Qt::LeftButton);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(page->Grid()->rowCount(), 2);
  EXPECT_EQ(page->Grid()->item(0, 0)->text().toStdString(), "K线");
  EXPECT_EQ(page->Grid()->item(1, 0)->text().toStdString(), "双均线");
  // The second pick gets number 2, and the registry read below has to hold the same name.
  EXPECT_EQ(page->Grid()->item(1, 2)->text().toStdString(), "Ref_2");
  // Each pick rebuilt the strategy's list (which its save writes into the source).
  std::vector<ImportRecord> list;
  ASSERT_TRUE(imports.ImportInfo_GetActiveList(list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].refName, "Ref_2");
}

TEST_F(OpenDialog, TheTabCommandsUploadTheStrategyInFrontAndShowItsVersions) {
  ASSERT_TRUE(frame->OnFileOpen("双均线"));
  // Not in the cloud list yet: no history.
  frame->Command(7)->trigger();
  EXPECT_EQ(Messages(), (Names{"此策略没有历史版本"}));
  frame->Command(6)->trigger();
  EXPECT_EQ(Messages(), (Names{"是否要上传？", "策略\"双均线\"代码上传成功!"}));
  const auto sent = cloud.Posted("/api/v1/cloudpolicy/c/");
  ASSERT_EQ(sent.size(), 1u);
  // A new strategy is sent with 0. The second upload sends an id other than 0, since the first one
  // put the strategy in the cloud, and it adds a version: the history then lists two.
  EXPECT_EQ(sent[0]["origin_id"].asInt(), 0);
  EXPECT_EQ(sent[0]["content"].asString(), "Begin\nEnd\n");
  // 保存到云端 now updates it, and its versions open.
  frame->Command(32859)->trigger();
  EXPECT_EQ(Messages(), (Names{"是否要上传？", "策略\"双均线\"代码更新成功!"}));
  EXPECT_NE(cloud.Posted("/api/v1/cloudpolicy/c/")[1]["origin_id"].asInt(), 0);
  std::size_t versions = 0;
  WhenModal<CDlgCloudPolicyHistory>([&](CDlgCloudPolicyHistory& h) {
    versions = h.Versions().size();
    h.close();
  });
  frame->Command(7)->trigger();
  EXPECT_EQ(versions, 2u);
}


TEST_F(OpenDialog, ACloudStrategyOfALocalNameDownloadsAsANewStrategyTheUserNames) {
  Prompt_QueueAnswer(IDOK, "本地已存在策略");
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    CheckRow(d.CloudList(), 1);
    // Armed inside the open dialog's handler: the name is asked for during the click on "打开",
    // after the queued OK has answered the question.
    WhenModal<NameDlg>([](NameDlg& ask) {
      TypeText(ask.NameEdit(), "均线副本");
      Click(ask, "nameOkButton");
    });
    Click(d, "button_1");
  });
  EXPECT_EQ(Tabs(), (Names{"均线副本"}));
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "local twin;");
  std::string text, password;
  EXPECT_TRUE(StrategyContainer::Read(store.Script_GetScriptFilePath("均线"), text, password));
  EXPECT_EQ(text, "Begin\nEnd\n") << "the local 均线 stays as it was";
}

TEST_F(OpenDialog, TheListPagesOpenTheirCheckedRowsAndADoubleClickedOne) {
  WithOpenDialog([&](OpenDlg& d) {
    CheckRow(d.RecentList(), 1);
    CheckRow(d.RecentList(), 2);
    Click(d, "button_1");
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(Tabs(), (Names{"均线", "双均线"}));
  EXPECT_TRUE(texts.PendingOpenPolicyName.empty()) << "set only while each opens";
  // A double-click on a cloud row downloads and opens that one.
  WithOpenDialog([&](OpenDlg& d) {
    Page(d, kPageCloud);
    CCbGridCtrl& g = d.CloudList()->Grid();
    // Model row 2 is the third data row, 云二, and column 2 is the name, away from the check box in
    // column 0. The test checks no row here, so what opens is the row that was double-clicked.
    const QPoint at = g.visualRect(g.model()->index(2, 2)).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(Tabs(), (Names{"均线", "双均线", "云二"}));
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "two;");
}

}  // namespace
