// The batch compile with the installation's toolchain: the output folder, the
// packages of the modules built in the run, the messages that end or skip.
#include "editor/shell/batch_compile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "documents/module_build.h"
#include "documents/formula_store.h"
#include "documents/strategy_container.h"
#include "editor_install.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/zipdir.h"
#include "formula/scriptcc.h"
#include "recording_prompts.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// Runs the batch against an installation built afresh in a temporary folder. Strategy() registers
// a strategy, Batch_CompileAll works through the store, and the results are read back from the
// recorded prompts, the folders passed to the hook, the packages on disk and the compiled flag in
// the database.
class BatchCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    File_ReleaseIndicators();
    MakeEditorInstallation(dir);
    // A fatal failure inside MakeEditorInstallation returns only from that function, so it has to
    // be checked for here before files are copied into a half-made folder.
    if (HasFatalFailure()) return;
    const std::string suite = suitetest::BuiltSuiteDir();
    ASSERT_FALSE(suite.empty());
    fs::copy_file(suite + "/buildpipe", dir / "buildpipe");
    fs::copy(suite + "/system/formula/include", dir / "system/formula/include", fs::copy_options::recursive);
    for (const char* lib : {"libformula_runtime.a", "libplatform.a"}) {
      fs::copy_file(suite + "/system/formula/lib/" + lib, dir / ("system/formula/lib/" + std::string(lib)));
    }
    // This setting outlives the fixture, so TearDown puts it back to empty; googletest runs
    // TearDown even when SetUp failed.
    scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
    ASSERT_TRUE(store.Script_OpenFormulaDbs());
    // Records the folder instead of opening it, so a test can tell whether the batch got as far as
    // showing its output.
    hooks.openFolder = [this](const std::string& folder) { opened.push_back(folder); };
  }
  void TearDown() override {
    scriptcc::SetLibraryDir("");
    File_ReleaseIndicators();
  }
  // A user strategy indicator of that class and display name; its container
  // holds `text` (none when empty).
  void Strategy(const std::string& className, const std::string& name, const std::string& text) {
    // The class name is used for the files and the display name for packages and messages:
    // "BatchA" with "批量甲" has its text in BatchA.qrx and ends up in 批量甲.cz.
    ScriptFuncInfo row;
    row.funcname = row.filename = className;
    row.displayname = name;
    row.type = 3;
    row.returnType = 4;
    row.sub_type = 5;
    ASSERT_EQ(store.UserFormulaDb().InsertFuncInfo(row), 1);
    if (!text.empty()) {
      ASSERT_EQ(StrategyContainer::Write(dir / ("system/user/u1/" + className + ".qrx"), text, ""), kContainerOk);
    }
  }
  // The default of N is random, from 2 to 51, so a test must not count on a particular text, nor
  // on two calls giving different ones.
  std::string Script() {
    return "Params\n  Numeric N(" + std::to_string(2 + std::random_device{}() % 50) +
           ");\nVars\n  NumericSeries A;\nBegin\n  A = Average(Close, N);\n  PlotNumeric(\"A\", A);\nEnd\n";
  }
  // Directory iteration has no fixed order, hence the sort. It goes by bytes, which puts 批量乙
  // before 批量甲.
  std::vector<std::string> Packages() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "export/batch")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Looks up by display name; -1 means no such row, as distinct from 0 for a row not compiled.
  int Compiled(const std::string& name) {
    ScriptFuncInfo row;
    return store.UserFormulaDb().GetFuncInfoByName(name, row) ? row.compiled : -1;
  }
  suitetest::TempInstallDir dir;
  // Declared before runtimeEnv, which takes its path on construction and is destroyed before the
  // folder is.
  suitetest::TempDir runtime;  // a module cache no other run sees
  suitetest::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  RecordingPrompts prompts;
  FuncInfoCatalog descriptors;
  FormulaStore store{prompts, descriptors, "u1"};
  BatchCompileHooks hooks;
  std::vector<std::string> opened;
};

TEST_F(BatchCompile, AnEmptyListMakesTheFolderAfreshWithoutFollowingItsLinks) {
  dir.write("export/batch/old.cz", "old");
  dir.write("outside/keep.txt", "keep");
  // Emptying the output folder must remove the link itself and leave alone what it points to;
  // keep.txt shows whether it did.
  fs::create_directory_symlink(dir / "outside", dir / "export/batch/link");
  EXPECT_TRUE(Batch_CompileAll(store, prompts, hooks));
  EXPECT_TRUE(Packages().empty());
  EXPECT_EQ(dir.read("outside/keep.txt"), "keep");
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"全部编译成功!"});
  EXPECT_EQ(opened, std::vector<std::string>{dir / "export/batch/"});
}

TEST_F(BatchCompile, ASystemFormulaEndsTheBatchAfterTheTwoBefore) {
  Strategy("BatchA", "批量甲", Script());
  Strategy("BatchB", "批量乙", Script());
  // Third in line, so two strategies are already packaged when the batch stops. Their packages
  // stay, BatchC is never built and the folder is not opened.
  Strategy("MA", "MA", Script());  // the system catalogue's name
  Strategy("BatchC", "批量丙", Script());
  EXPECT_FALSE(Batch_CompileAll(store, prompts, hooks));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"系统指标不允许编译"});
  EXPECT_EQ(Packages(), (std::vector<std::string>{"批量乙.cz", "批量甲.cz"}));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Compiled("批量甲"), 1);
  EXPECT_FALSE(dir.exists("system/user/u1/BatchC.so"));
  // The package carries the built module but not the container with the script text.
  ASSERT_EQ(File_UnzipToDir(dir / "export/batch/批量甲.cz", dir / "unpacked"), UNZIP_OK);
  EXPECT_TRUE(fs::is_regular_file(dir / "unpacked/BatchA.so"));
  EXPECT_FALSE(dir.exists("unpacked/BatchA.qrx"));
}

TEST_F(BatchCompile, AnUnreadableContainerOrAFailedBuildIsNamedAndTheBatchGoesOn) {
  Strategy("NoText", "无文本", "");
  // Written by hand, and kept because the Strategy call below has an empty text and so writes no
  // container. A missing and an unreadable container give the same message.
  dir.write("system/user/u1/Broken.qrx", "not a container");
  Strategy("Broken", "坏容器", "");
  Strategy("Fails", "失败", Script());
  // With an old module on disk and compiled set to 1, the strategy looks built. The batch must go
  // by this run's result: the flag falls to 0 and no package is made.
  dir.write("system/user/u1/Fails.so", "stale module of an earlier build");
  ASSERT_EQ(store.UserFormulaDb().ExecuteDML("update Function set compiled=1 where funcname='Fails'"), 1);
  Strategy("Good", "成功", Script());
  const ModuleBuildRunner real = Script_DefaultBuildRunner();
  // Only the module "Fails" is faked, with a compiler error as its output; the others go to the
  // real runner.
  hooks.runner = [real](int kind, const std::string& module, const std::string& folder, std::string& output) {
    if (module != "Fails") return real(kind, module, folder, output);
    output = "Fails.cpp:3:1: error: boom\n\r\n";
    return 0;
  };
  // True says that the batch reached its end, not that every strategy was built.
  EXPECT_TRUE(Batch_CompileAll(store, prompts, hooks));
  EXPECT_EQ(prompts.messages, (std::vector<std::string>{"无文本公式脚本文件无法读取!!!", "坏容器公式脚本文件无法读取!!!",
                                                        "失败编译失败!", "全部编译成功!"}));
  EXPECT_EQ(Compiled("失败"), 0);
  EXPECT_EQ(Packages(), std::vector<std::string>{"成功.cz"}) << "no package of a stale module";
  EXPECT_EQ(Compiled("成功"), 1);
}

TEST_F(BatchCompile, AnOutputFolderThatCannotBeMadeIsNamed) {
  // A plain file stands where the parent folder should be, so blocked/batch cannot be created
  // below it.
  dir.write("blocked", "a file");
  dir.write("config/sysset.json", "{\"BatchExportDir\":\"blocked/batch\"}");
  File_InitSysSet();
  EXPECT_FALSE(Batch_CompileAll(store, prompts, hooks));
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"批量编译的输出目录无法创建: " + dir / "blocked/batch/"});
  EXPECT_TRUE(opened.empty());
}

}  // namespace
