// The editor's road as a strategy writer works it: the real scriptstudio in
// a throw-away installation, user "demo" with MaCross registered and its
// container written from the sample script, every step through --drive. The
// strategy opens in its tab; an unknown name typed into a line and F5 give
// the compiler's row and the build's failure; a double-click on the row goes
// to that line; the fix and F5 build system/user/demo/MaCross.so (F5 does
// nothing while the build runs), a module that runs the sample bars as the
// one `scriptc --build` makes; 删除策略 on a second strategy's tab removes it
// after "确定删除？"; the close asks "是否保存更改?" and Yes saves the change.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "program_install.h"

namespace {

using namespace editortest;
namespace fs = std::filesystem;

std::string Repeat(const std::string& step, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += step;
  return out;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// formularun's output over the sample bars with a module.
std::string RunModule(const std::string& module) {
  const plat::ProgramRun run = plat::RunProgramCaptured(FORMULARUN_PATH, {module, SAMPLE_BARS});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

TEST(EditorRoad, MaCrossOpensFailsOnAnUnknownNameGoesToItsLineBuildsAfterTheFixAndSavesAtClose) {
  EditorInstall e;
  const std::string script = SampleScript();
  ASSERT_FALSE(script.empty());
  e.AddStrategy("demo", "MaCross", "MaCross", script);
  e.AddStrategy("demo", "均线乙", "JunXianYi", script);
  // A strategy model shows in the open dialog where a category lists it.
  ASSERT_TRUE(plat::WriteFileAtomic((e.UserDir("demo") / "PolicyTypeList.json").string(),
                                    R"({"默认分类": ["均线乙"]})"));
  const std::string line28 = "  slowLine = Average(Close, Slow);\n";
  ASSERT_EQ(script.find(line28), script.find("slowLine = Average") - 2);
  const std::string typed = "Zork1(1);";
  const std::string steps =
      "wait-window CMainFrame\n"
      "wait-log 打开策略 MaCross\n"
      // The caret from line 1 to the end of line 28, a new line 29 with a name the compiler does not know.
      + Repeat("key Down\n", 27) + "key End\nkey Return\n"
      "type codeView " + typed + "\n"
      "answer ok 编译失败,请检查相应的语法错误!\n"
      "key F5\n"
      "wait-text outputList 29 60000\n"
      "screenshot " + std::string(SCREENSHOT_DIR) + "/editor_road_error.png CMainFrame\n"
      // The caret elsewhere, then the row's line by a double-click.
      + Repeat("key Up\n", 10) +
      "double-click outputList 0\n"
      "wait-log MaCross 第29行\n"
      // The fix: the typed line gone again (with the two blanks Enter gave it, the
      // indentation of line 28, and its line break), and F5 (pressed twice: the second while it builds).
      "key End\n" + Repeat("key Backspace\n", static_cast<int>(typed.size()) + 3) +
      "answer ok 编译成功!\n"
      "key F5\n"
      "wait-disabled toolbar_32778 10000\n"
      "key F5\n"
      "wait-text outputList 编译成功 120000\n"
      "wait-enabled toolbar_32778 10000\n"
      "screenshot " + std::string(SCREENSHOT_DIR) + "/editor_road.png CMainFrame\n"
      // A second strategy, deleted through its tab's menu.
      "press toolbar_57601\n"
      "wait-window OpenDlg\n"
      "tab pages 自编的策略\n"
      "double-item userTree 均线乙\n"
      "wait-log 打开策略 均线乙\n"
      "answer ok 确定删除？\n"
      "right-click strategyTabs\n"
      "menu 删除策略\n"
      "wait-log 删除策略 均线乙\n"
      // A change to MaCross, and the close: Yes saves it.
      "type codeView // 改过\n"
      "answer yes 是否保存更改?\n"
      "close CMainFrame\n";
  const plat::ProgramRun run = e.Run({"--drive", e.Drive("road", steps), LaunchArgument("demo", "MaCross")});
  const std::string log = e.Log();
  ASSERT_EQ(run.status, 0) << run.err << "\n" << log;
  EXPECT_EQ(run.err, "") << "every question was the drive's";

  // The frame's caption: the strategy, then "Lumora-" and the user.
  EXPECT_NE(log.find("MaCross - Lumora-demo"), std::string::npos) << log;
  // The unknown name: the compiler's row with its line, the build's failure.
  EXPECT_NE(log.find("找不到函数\"Zork1\" 29 MaCross"), std::string::npos) << "the line of the whole script\n" << log;
  EXPECT_NE(log.find("prompt answered ok: MaCross: 编译失败,请检查相应的语法错误!"), std::string::npos) << log;
  // Built after the fix, once: the second F5 came while the build ran.
  EXPECT_NE(log.find("prompt answered ok: MaCross: 编译成功!"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "<CMainFrame::OnCompilePolicy>:编译策略 MaCross"), 2) << log;
  // Each build's time and the window thread's longest gap (bench/editorbuild reads them).
  EXPECT_TRUE(std::regex_search(log, std::regex("第2次编译 MaCross 用时 [0-9]+ ms 窗口最长间隔 [0-9]+ ms"))) << log;
  const fs::path module = e.UserDir("demo") / "MaCross.so";
  ASSERT_TRUE(fs::is_regular_file(module));
  suitetest::TempDir reference;
  std::string output;
  ASSERT_EQ(plat::RunProgram(SCRIPTC_PATH, {MACROSS_SCRIPT, "--class", "MaCross", "--out", reference.path(), "--build"},
                             output, true),
            0)
      << output;
  const std::string ours = RunModule(module.string());
  EXPECT_FALSE(ours.empty());
  EXPECT_TRUE(ours == RunModule(reference.path() + "/MaCross.so")) << "the editor's module runs as scriptc's";

  // The deleted strategy: its container and its catalogue row gone, MaCross kept.
  EXPECT_FALSE(fs::exists(e.Container("demo", "JunXianYi")));
  EXPECT_EQ(e.CatalogueRows("demo", "均线乙"), 0);
  EXPECT_EQ(e.CatalogueRows("demo", "MaCross"), 1);
  EXPECT_NE(log.find("prompt answered ok: 均线乙: 确定删除？"), std::string::npos) << log;

  // Yes at the close saved the change.
  std::string changed = script;
  changed.replace(changed.find(line28), line28.size(), "  slowLine = Average(Close, Slow);// 改过\n");
  EXPECT_EQ(e.ReadContainer("demo", "MaCross"), changed);
  EXPECT_NE(log.find("prompt answered yes: MaCross: 是否保存更改?"), std::string::npos) << log;
}

// The installation as a new user may find it: no C++ compiler, no spawn
// tool, a strategy file that cannot be replaced. Each F5 or save says why in
// the rows or a message, and nothing is lost: the tab stays changed.
TEST(EditorRoad, ABuildWithoutCompilerOrSpawnToolAndASaveThatFailsSayWhy) {
  EditorInstall e;
  const std::string script = SampleScript();
  e.AddStrategy("demo", "MaCross", "MaCross", script);
  // The toolchain's headers as the installation links them, with a build
  // script whose compiler is not there.
  const fs::path include = e.install / "system/formula/include";
  const fs::path built = fs::read_symlink(include);
  fs::remove(include);
  fs::create_directories(include / "cvt");
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().filename() != "cvt") fs::create_symlink(entry.path(), include / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(built / "cvt"))
    if (entry.path().filename() != "s_dll") fs::create_symlink(entry.path(), include / "cvt" / entry.path().filename());
  std::string buildScript = plat::ReadWholeFile((built / "cvt/s_dll").string()).value_or("");
  const auto cxx = buildScript.find("cxx=\"/usr/bin/c++\"");
  ASSERT_NE(cxx, std::string::npos);
  buildScript.replace(cxx, std::string("cxx=\"/usr/bin/c++\"").size(), "cxx=\"/no/such/c++\"");
  ASSERT_TRUE(plat::WriteFileAtomic((include / "cvt/s_dll").string(), buildScript));

  const std::string go1 = e.root.path() + "/go1", go2 = e.root.path() + "/go2";
  const std::string steps =
      "wait-window CMainFrame\n"
      "answer ok 编译失败,请检查相应的语法错误!\n"
      "key F5\n"
      "wait-log prompt answered ok: MaCross: 编译失败 60000\n"
      "wait-file " + go1 + " 60000\n"
      "answer ok 编译失败,请检查相应的语法错误!\n"
      "key F5\n"
      "wait-text outputList buildpipe.exe buildpipe不存在,编译错误 COMPILE_THREAD_ERR 60000\n"
      "screenshot " + std::string(SCREENSHOT_DIR) + "/editor_no_buildpipe.png CMainFrame\n"
      "wait-file " + go2 + " 60000\n"
      "type codeView // 改\n"
      "answer ok 保存失败\n"
      "press toolbar_57603\n"
      "wait-log prompt answered ok: MaCross: 保存失败\n"
      "answer no 是否保存更改?\n"
      "close CMainFrame\n";
  const EditorInstall::Child editor =
      e.Start({"--drive", e.Drive("faults", steps), LaunchArgument("demo", "MaCross")}, "faults");
  // No spawn tool once the first build said its word.
  ASSERT_TRUE(e.WaitForLog("drive: 5 wait-file", 60000)) << e.Log() << EditorInstall::Read(editor.err);
  fs::remove(e.install / "buildpipe");
  ASSERT_TRUE(plat::WriteFileAtomic(go1, "go"));
  // A strategy file that cannot be replaced: a folder in its place.
  ASSERT_TRUE(e.WaitForLog("drive: 10 wait-file", 60000)) << e.Log() << EditorInstall::Read(editor.err);
  const fs::path container = e.Container("demo", "MaCross");
  const std::string saved = plat::ReadWholeFile(container.string()).value_or("");
  fs::remove(container);
  fs::create_directories(container / "in-the-way");
  ASSERT_TRUE(plat::WriteFileAtomic(go2, "go"));
  ASSERT_EQ(EditorInstall::Wait(editor), 0) << EditorInstall::Read(editor.err) << e.Log();
  const std::string log = e.Log();
  EXPECT_EQ(EditorInstall::Read(editor.err), "") << "every question was the drive's";
  // No compiler: the build's own line is the row, then the failure.
  EXPECT_NE(log.find("/no/such/c++: not found 0 MaCross"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "prompt answered ok: MaCross: 编译失败,请检查相应的语法错误!"), 2) << log;
  EXPECT_FALSE(fs::exists(e.UserDir("demo") / "MaCross.so"));
  // The failed save: said, and the tab still changed at the close.
  EXPECT_NE(log.find("prompt answered no: MaCross: 是否保存更改?"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(container / "in-the-way")) << "nothing half-written in its place";
}

}  // namespace
