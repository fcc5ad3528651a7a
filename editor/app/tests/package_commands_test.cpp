// The frame's package commands off screen, as a user reaches them: the
// toolbar's 导入策略 with a package chosen in the open dialog (the strategy
// opens and is built from its source, asked again it is overwritten or left),
// the export of the strategy in front, and Ctrl+Shift+M.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor/shell/output_wnd.h"
#include "editor_install.h"  // editor/documents/tests: the catalogues of a throw-away installation
#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "formula/scriptcc.h"
#include "frame_on_bus.h"
#include "main_frame.h"
#include "recording_prompts.h"
#include "strategy_window.h"
#include "testing/gui_test.h"
#include "ui/prompt.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh fixture with its own installation, store, prompts and main frame, so
// nothing imported in one test is seen by the next. Dialogs are answered by the recording
// answerer: a test sets the answer first, triggers the command, then reads what was asked.
class FramePackages : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeEditorInstallation(dir);
    // An ASSERT inside the helper returns only from the helper, so a failed installation has to be
    // noticed here before files are copied into it.
    if (HasFatalFailure()) return;
    const std::string suite = suitetest::BuiltSuiteDir();
    ASSERT_FALSE(suite.empty());
    // The real build tool, headers and libraries are copied in because an import compiles the
    // strategy; without them the build could not produce a module.
    fs::copy_file(suite + "/buildpipe", dir / "buildpipe");
    fs::copy(suite + "/system/formula/include", dir / "system/formula/include", fs::copy_options::recursive);
    for (const char* lib : {"libformula_runtime.a", "libplatform.a"})
      fs::copy_file(suite + "/system/formula/lib/" + lib, dir / ("system/formula/lib/" + std::string(lib)));
    // This setting outlives the fixture, so TearDown sets it back to an empty string.
    scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    CMainFrame::Services services;
    // Folders the frame asks to open are only recorded, so no file manager starts and a test can
    // compare the paths.
    services.openFolder = [this](const std::string& folder) { folders.push_back(folder); };
    frame = std::make_unique<CMainFrame>(store, "u1", services);
    frame->resize(1000, 640);
    frame->show();
  }
  void TearDown() override {
    // The frame was given the store, so it is destroyed before the store's databases are closed.
    frame.reset();
    store.Script_CloseFormulaDbs();
    scriptcc::SetLibraryDir("");
  }
  // A package as another editor exports it: container, module, row.
  std::string Package(const std::string& name, const std::string& script) {
    // The staging folder carries the package name, so two packages in one test don't mix, although
    // the formula inside has the same name in both.
    const fs::path staging = dir / ("staging-" + name);
    fs::create_directories(staging);
    EXPECT_EQ(StrategyContainer::Write(staging / "JunXianJiaoCha.qrx", script, ""), kContainerOk);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the folder is zipped.
    std::ofstream(staging / "JunXianJiaoCha.so") << "a module of another machine";
    std::ofstream(staging / "JunXianJiaoCha.txt")
        << Str_Utf8ToGbk("JunXianJiaoCha/3/JunXianJiaoCha.qrx/1///4/均线交叉/5/1/作者|||电话|||说明");
    const std::string cz = dir / (name + ".cz");
    EXPECT_TRUE(File_ZipDir(staging.string(), cz));
    return cz;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& r : answerer->messageBoxes) texts.push_back(r.text);
    return texts;
  }
  void ClickToolbar(int id) {
    // Toolbar buttons are found by object name, built from the command id: 32821 gives
    // "toolbar_32821".
    auto* button = frame->findChild<QToolButton*>(QString("toolbar_%1").arg(id));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Members are built in this order and destroyed in reverse: the runtime folder must exist before
  // the variable that points to it, and the prompts and descriptors before the store built from
  // them.
  suitetest::TempInstallDir dir;
  suitetest::TempDir runtime;
  suitetest::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  // The answerer is shared with the scope object below, so tests can change its answers and read
  // its records while it is installed.
  std::shared_ptr<RecordingAnswerer> answerer = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scoped{answerer};
  std::unique_ptr<CMainFrame> frame;
  std::vector<std::string> folders;
};

TEST_F(FramePackages, AnImportedPackageOpensInATabBuiltFromItsSource) {
  const std::string script = "Params\n  Numeric N(7);\nVars\n  NumericSeries A;\nBegin\n  A = Average(Close, N);\n"
                             "  PlotNumeric(\"A\", A);\nEnd\n";
  answerer->fileAnswer = Package("first", script);
  EXPECT_TRUE(frame->Command(32821)->isEnabled()) << "no strategy needs to be open";
  ClickToolbar(32821);
  // Fatal, because the next check indexes the first request.
  ASSERT_EQ(answerer->fileRequests.size(), 1u);
  EXPECT_EQ(answerer->fileRequests[0].filter, "cz 文件 (*.cz)|*.cz||");
  ASSERT_TRUE(frame->ActiveStrategy());
  EXPECT_EQ(frame->ActiveStrategy()->Title(), "均线交叉");
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), script);
  // The order matters: the build reports its success before the import does.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"编译成功!", "导入成功！"}));
  auto* pane = frame->findChild<COutputWnd*>();
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->Rows().Count(), 1);
  EXPECT_EQ(pane->Rows().At(0).description, "编译成功");
  // The packaged module is a text of 27 bytes, so a size above 1000 can only come from a new
  // build.
  EXPECT_GT(fs::file_size(dir / "system/user/u1/JunXianJiaoCha.so"), 1000u) << "built here, not the packaged one";
  QApplication::processEvents();
  suitetest::SaveScreenshotIn("editor", "package_import", *frame);

  // The same package again: asked; Cancel leaves the strategy as it is.
  answerer->messageBoxes.clear();
  answerer->messageBoxAnswer = IDCANCEL;
  // Same formula name but a different source, so the text in the tab tells whether the strategy
  // was overwritten or left.
  answerer->fileAnswer = Package("second", "Begin\nEnd\n");
  ClickToolbar(32821);
  EXPECT_EQ(Texts(), std::vector<std::string>{"策略已存在，是否覆盖"});
  EXPECT_EQ(answerer->messageBoxes[0].caption, "提示");
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), script);

  // OK: the tab shows the package's text, one row in the catalogue.
  answerer->messageBoxes.clear();
  answerer->messageBoxAnswer = IDOK;
  // The file answer still names the second package; only the answer to the overwrite question has
  // changed.
  ClickToolbar(32821);
  ASSERT_TRUE(frame->ActiveStrategy());
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString(), "Begin\nEnd\n");
  EXPECT_EQ(frame->Strategies().size(), 1u);
  std::vector<ScriptFuncInfo> rows;
  store.UserFormulaDb().GetAllFuncInfo(rows);
  // Overwriting must replace the catalogue row, not add a second one.
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(FramePackages, TheExportOfTheStrategyInFrontAndTheBatchKey) {
  answerer->fileAnswer = Package("first", "Params\n  Numeric N(9);\nVars\n  NumericSeries A;\nBegin\n"
                                          "  A = Average(Close, N);\n  PlotNumeric(\"A\", A);\nEnd\n");
  ClickToolbar(32821);
  ASSERT_TRUE(frame->ActiveStrategy());
  answerer->messageBoxes.clear();
  // The same answer field now serves the export's file dialog, as the target path.
  answerer->fileAnswer = dir / "exported.cz";
  ClickToolbar(32830);  // 导出策略: with the source
  EXPECT_EQ(Texts(), std::vector<std::string>{"导出成功！"});
  ASSERT_EQ(File_UnzipToDir(dir / "exported.cz", dir / "unpacked"), UNZIP_OK);
  EXPECT_TRUE(dir.exists("unpacked/JunXianJiaoCha.qrx"));
  EXPECT_TRUE(dir.exists("unpacked/JunXianJiaoCha.so"));

  answerer->messageBoxes.clear();
  // The key is sent to the code view rather than the frame, since that is where a user's keys
  // arrive while editing.
  QTest::keyClick(&frame->ActiveStrategy()->CodeView(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Texts(), std::vector<std::string>{"全部编译成功!"});
  EXPECT_EQ(folders, std::vector<std::string>{dir / "export/batch/"});
  EXPECT_TRUE(dir.exists("export/batch/均线交叉.cz"));
  // The imported script has no capital M, so one found here could only have been typed by the
  // shortcut.
  EXPECT_EQ(frame->ActiveStrategy()->CodeView().text().toStdString().find('M'), std::string::npos)
      << "the key went to the batch, not into the text";
}

}  // namespace
