// A generated strategy compiled and built, with the compiler and the build
// runner stood in: what the compiler is handed, where the sources and the
// module go, what the catalogue records, and every way the build can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "buildrunner/build_runner.h"
#include "formula/scriptcc.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "generator_install.h"
#include "platform/fileio.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;
using namespace AUTO_CREAT_INDICATOR;

namespace {

// The catalogue's name of MACD followed by its arguments, the form in which a condition names its
// indicator.
constexpr const char* kCall = "MACD 平滑异同移动平均线(12,26,9)";

// A file with its folders.
void Put(const std::string& path, const std::string& text) {
  // A file cannot be written into a folder that does not exist, and callers pass paths several
  // levels deep. A failing ASSERT below ends this helper alone; the calling test goes on, marked
  // as failed.
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(plat::WriteFileAtomic(path, text));
}

class GeneratorCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Type 4 adds the Function row with SHORT, LONG and M.
    generatortest::WriteMacdCatalogue(install, "MacdFun(%s,%s);", 4);
    generatortest::LayOutUserStore(install);

    // A fixed clock makes the stamp in the function name repeatable. Stamp() uses the same second,
    // so the two must be changed together.
    gen = std::make_unique<AutoCreatIndicator>("u1", [] { return std::int64_t{1691478978}; });
    gen->SetCompiler([this](const _QXsyntax_InParam& in, _QXsyntax_OutParam& out) {
      seen = in;
      ++compiles;
      // The return value is the number of errors; with any error the code fields of out stay
      // unset.
      if (compileErrors > 0) {
        for (int i = 0; i < compileErrors; ++i) out.vecError.push_back({6, "参数个数不符合", 30 + i});
        return compileErrors;
      }
      out.strHeadCode = "// header\n";
      out.strCppCode = "// body\r\n";
      out.nReturnType = 4;
      out.vecParam = {{4, "MACD1_SHORT", "12"}, {4, "MACD1_LONG", "26"}, {4, "MACD1_M", "9"}};
      return 0;
    });
    gen->SetBuildRunner([this](int kind, const std::string& module, const std::string& folder, std::string& output) {
      runs.push_back({kind, module, folder});
      // A build leaves files of its own in sub-folders too.
      Put(folder + "/obj/deep/x.o", "o");
      // Written whatever runnerResult says, so a test can pair a finished module with a failing
      // result.
      if (writeModule) plat::WriteFileAtomic(folder + "/" + module + ".so", "module " + module);
      output = runnerOutput(module);
      return runnerResult;
    });
    ASSERT_TRUE(gen->CreatNewPolicy("ABC"));
    funcname = "ABC_" + Stamp();
    // AddCondition takes an entry by name as its last argument; the tests do not look at it
    // afterwards.
    ConditionEntry e;
    ASSERT_EQ(gen->AddCondition("开多条件", kCall, "DIF上穿DEA", e), 1);
    ASSERT_EQ(gen->AddCondition("平多条件", kCall, "DIF下穿DEA", e), 1);
  }
  // Takes the stamp from the naming function itself, without the two characters it has in front
  // when the name is empty, so the format is not repeated here.
  static std::string Stamp() {
    return Generator_FuncName("", 1691478978).substr(2);
  }
  // Opens the database anew on each call, so it reads what was really stored. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  ScriptFuncInfo Row() {
    ScriptDB db;
    ScriptFuncInfo row;
    EXPECT_TRUE(db.Open("system/user/u1/userformula.db"));
    EXPECT_TRUE(db.GetFuncInfoByName("ABC", row));
    return row;
  }
  std::string BuildFolder() const { return install / ("system/formula/" + funcname); }
  std::string Module() const { return install / ("system/user/u1/" + funcname + ".so"); }
  std::string Log() const { return install.read("system/error/stratforge.txt"); }

  struct Run {
    int kind;
    std::string module, folder;
  };
  // Declared before gen, so it is destroyed after it: members go in reverse order, and the
  // generator does not outlive its folder.
  suitetest::TempInstallDir install;
  std::unique_ptr<AutoCreatIndicator> gen;
  std::string funcname;
  _QXsyntax_InParam seen;
  int compiles = 0;
  int compileErrors = 0;
  std::vector<Run> runs;
  bool writeModule = true;
  int runnerResult = FORMULA_BUILD_OK;
  // By default the output ends with the "build ok" line that names the module; the failure cases
  // below replace it.
  std::function<std::string(const std::string&)> runnerOutput = [](const std::string& module) {
    return "g++ ... ./" + module + ".cpp\n\r\nbuild ok: " + module + ".so\n\r\n";
  };
};

TEST_F(GeneratorCompile, CompiledBuiltAndMovedIntoTheUserFolder) {
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // A path holding "error" in what the build printed decides nothing.
  runnerOutput = [](const std::string& module) {
    return "g++ -I/opt/error-suite/include ./" + module + ".cpp\n\r\nbuild ok: " + module + ".so\n\r\n";
  };
  ASSERT_TRUE(gen->CompilePolicy()) << gen->BuildOutput();
  // The compiler is handed exactly the text that was generated.
  EXPECT_EQ(seen.strScript, gen->LastScript());
  EXPECT_EQ(seen.strClassName, funcname);
  EXPECT_EQ(seen.strFormulaName, funcname);
  EXPECT_EQ(seen.strFormulaChName, "ABC");
  EXPECT_EQ(seen.nKind, 0);
  EXPECT_EQ(seen.nReturnType, 4);
  EXPECT_EQ(seen.strEngineVer, "V1.1");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, FORMULA_BUILD_DLL);
  EXPECT_EQ(runs[0].module, funcname);
  EXPECT_EQ(runs[0].folder, BuildFolder()) << "the build folder without its final '/'";
  EXPECT_EQ(install.read("system/user/u1/" + funcname + ".so"), "module " + funcname);
  EXPECT_FALSE(fs::exists(BuildFolder())) << "removed whole, its sub-folders too";
  EXPECT_EQ(install.read("system/user/u1/UpdatePolicy"), "1");
  const ScriptFuncInfo row = Row();
  EXPECT_EQ(row.compiled, 1);
  EXPECT_EQ(row.returnType, 4);
  // Types and names are stored; the default values 12, 26 and 9 from the compiler do not appear
  // here.
  EXPECT_EQ(row.params, (std::vector<ScriptParamItem>{{4, "MACD1_SHORT"}, {4, "MACD1_LONG"}, {4, "MACD1_M"}}));
  EXPECT_TRUE(gen->Compiled());

  // Compiled again: the module replaced.
  runnerOutput = [](const std::string& module) { return "build ok: " + module + ".so (unchanged, from the module cache)\n\r\n"; };
  // The differing content shows that the existing file is really overwritten. The build output of
  // this round has words after the module name and still counts as success.
  plat::WriteFileAtomic(Module(), "old");
  ASSERT_TRUE(gen->CompilePolicy());
  EXPECT_EQ(install.read("system/user/u1/" + funcname + ".so"), "module " + funcname);
}

TEST_F(GeneratorCompile, TheSourcesAreWrittenByteForByte) {
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  // Without a module the build fails and its folder stays; after a success the sources would be
  // gone before they could be read. The header ends in \n and the body in \r\n, so any conversion
  // of line ends would show.
  writeModule = false;
  EXPECT_FALSE(gen->CompilePolicy());
  EXPECT_EQ(install.read("system/formula/" + funcname + "/" + funcname + ".h"), "// header\n");
  EXPECT_EQ(install.read("system/formula/" + funcname + "/" + funcname + ".cpp"), "// body\r\n");
}

TEST_F(GeneratorCompile, AFailedBuildKeepsItsFolderAndClearsTheCompiledMark) {
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  ASSERT_TRUE(gen->CompilePolicy());  // built once: every failure below clears the mark again
  ASSERT_TRUE(gen->Compiled());
  struct Case {
    const char* what;
    int result;
    bool writesModule;
    std::string output;
    bool moduleInTheWay;
  };
  const std::vector<Case> cases = {
      {"the runner could not start the tool", FORMULA_BUILD_NO_TOOL, true, "", false},
      {"the compiler's error and no last word", FORMULA_BUILD_OK, true, "x.cpp:3:1: error: y\n\r\n", false},
      {"the last word but no module", FORMULA_BUILD_OK, false, "@ok", false},
      {"the module cannot be moved into the user folder", FORMULA_BUILD_OK, true, "@ok", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptDB db;
    ASSERT_TRUE(db.Open("system/user/u1/userformula.db"));
    // The mark is set by hand before each case, because the case before it has cleared it;
    // otherwise the 0 checked below would prove nothing.
    ASSERT_TRUE(db.ExecuteDML("update Function set compiled=1 where displayname='ABC'"));
    db.Close();
    fs::remove_all(install / "system/user/u1/UpdatePolicy");
    fs::remove_all(Module());
    // Puts a folder with a file in it at the module's own path, which a plain file cannot replace.
    if (c.moduleInTheWay) Put(Module() + "/in-the-way", "x");
    runnerResult = c.result;
    writeModule = c.writesModule;
    // Copied and captured by value, so the lambda stored in the fixture owns its text.
    const std::string output = c.output;
    runnerOutput = [output](const std::string& module) {
      // "@ok" stands for the success line, which needs the module's name and so cannot be spelled
      // out in the table.
      return output == "@ok" ? "build ok: " + module + ".so\n\r\n" : output;
    };
    EXPECT_FALSE(gen->CompilePolicy());
    EXPECT_EQ(Row().compiled, 0);
    EXPECT_FALSE(gen->Compiled());
    EXPECT_TRUE(fs::is_regular_file(BuildFolder() + "/" + funcname + ".cpp")) << "the build folder stays";
    // Asks for a regular file and not for mere existence, because in the last case a folder still
    // stands at this path.
    EXPECT_FALSE(fs::is_regular_file(Module()));
    EXPECT_FALSE(fs::exists(install / "system/user/u1/UpdatePolicy"));
    fs::remove_all(Module());
  }
}

TEST_F(GeneratorCompile, NothingIsBuiltWithoutARowAScriptOrACleanCompile) {
  // Created, never generated: the container is not there.
  EXPECT_FALSE(gen->CompilePolicy());
  // SetUp creates the policy without generating it, so the script path is known but has no file;
  // the log has to name that path.
  EXPECT_NE(Log().find("公式脚本路径 " + gen->ScriptPath()), std::string::npos) << Log();
  EXPECT_EQ(compiles, 0);
  // Compile errors: nothing written, nothing built, the errors kept.
  ASSERT_EQ(gen->CreatPolicyScript(), 1);
  compileErrors = 2;
  EXPECT_FALSE(gen->CompilePolicy());
  // The two errors differ in their third value, 30 and 31, yet the texts are equal: number and
  // message are kept, the third value is not.
  EXPECT_EQ(gen->CompileErrors(), (std::vector<std::string>{"6 参数个数不符合", "6 参数个数不符合"}));
  EXPECT_FALSE(fs::exists(BuildFolder()));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(Row().compiled, 0);
  // A name without a catalogue row.
  gen->SetCurrentName("没有这个");
  // The failure comes from the name now set; the script of ABC is still there.
  EXPECT_FALSE(gen->CompilePolicy());
  EXPECT_NE(Log().find("公式名称 没有这个 信息错误"), std::string::npos) << Log();
  // An empty text compiles to nothing.
  EXPECT_FALSE(gen->CompilePolicyScript("", funcname, "ABC"));
}

TEST_F(GeneratorCompile, TheBuildFolderIsRemovedOnlyBelowTheFormulaFolder) {
  // The answer tells whether the folder is gone, so one that is missing below system/formula gives
  // true. An empty path is refused.
  EXPECT_FALSE(DeleteDirectoryTree(""));
  EXPECT_TRUE(DeleteDirectoryTree(install / "system/formula/none/")) << "a folder not there is gone";
  Put(install / "system/user/u1/keep/file", "x");
  // The folder exists and could be removed, but it lies outside system/formula; the next check
  // makes sure that its file was not touched before the refusal.
  EXPECT_FALSE(DeleteDirectoryTree(install / "system/user/u1/keep/"));
  EXPECT_TRUE(fs::exists(install / "system/user/u1/keep/file"));
  Put(install / "system/formula/B/sub/file", "x");
  EXPECT_TRUE(DeleteDirectoryTree(install / "system/formula/B/"));
  EXPECT_FALSE(fs::exists(install / "system/formula/B"));
}

}  // namespace
