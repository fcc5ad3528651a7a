// The phone build with the installation's toolchain (the host compiler stands
// in for the phone's): the jni/ sources, the library copied for the package,
// the folders it leaves, the question after it and the desktop build after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "buildrunner/build_runner.h"
#include "document_fixture.h"
#include "documents/strategy_document.h"
#include "foundation/text.h"
#include "foundation/zipdir.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

// These tests run the real script compiler and build pipe inside a temporary installation. SetUp
// copies what the build needs from the built suite and makes one strategy, Phone() builds it, and
// the tests then look at the files, the prompts and the host's record.
class PhoneBuild : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    const std::string suite = suitetest::BuiltSuiteDir();
    // Without a built suite there is nothing to copy, so the test stops here with a clear failure.
    ASSERT_FALSE(suite.empty());
    fs::copy_file(suite + "/buildpipe", dir / "buildpipe");
    fs::copy(suite + "/system/formula/include", dir / "system/formula/include", fs::copy_options::recursive);
    for (const char* lib : {"libformula_runtime.a", "libplatform.a"}) {
      fs::copy_file(suite + "/system/formula/lib/" + lib, dir / ("system/formula/lib/" + std::string(lib)));
    }
    // The script compiler's library folder is process-wide, which is why TearDown sets it back to
    // empty.
    scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
    NewStrategy("手机均线");
    ScriptFuncInfo row;
    ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("手机均线", row));
    className = row.funcname;
    // The remainder by 50 is 0 to 49, so the period is 2 to 51. It varies the generated source
    // between runs, which makes it unlikely that a build meets a module already built from the
    // same text.
    view.text = "Params\n  Numeric Fast(" + std::to_string(2 + std::random_device{}() % 50) +
                ");\nVars\n  NumericSeries A;\nBegin\n  A = Average(Close, Fast);\n  PlotNumeric(\"A\", A);\nEnd\n";
  }
  void TearDown() override {
    scriptcc::SetLibraryDir("");
    DocumentFixture::TearDown();
  }
  static void Now(std::function<void()> job, std::function<void()> done) {
    job();
    done();
  }
  // The callback writes to a local by reference. That holds because Now runs the completion before
  // CompilePhone returns; a worker with a thread of its own would need a wait here. Without a
  // callback the report stays at its defaults.
  BuildReport Phone() {
    BuildReport got;
    doc.CompilePhone(Now, [&](const BuildReport& r) { got = r; });
    return got;
  }
  std::vector<std::string> Rows(const BuildReport& r) {
    std::vector<std::string> rows;
    for (const OutputRow& row : r.rows) rows.push_back(row.description);
    return rows;
  }
  // The folder must be declared before the variable that points to it: members are built in this
  // order and destroyed in reverse, so the environment is restored while the folder still exists.
  suitetest::TempDir runtime;
  suitetest::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  std::string className;
};

TEST_F(PhoneBuild, ABuildAnsweredNoLeavesThePackageInTempAndOpensIt) {
  prompts.answer = DocumentPrompts::Answer::No;
  const BuildReport r = Phone();
  // The build log is stored in GBK and converted so that a failure prints readable text.
  ASSERT_TRUE(r.ok) << Str_GbkToUtf8(dir.read("system/formula/log/手机均线.log"));
  EXPECT_EQ(Rows(r), std::vector<std::string>{"编译成功"});
  EXPECT_EQ(r.message, "编译手机策略成功!");
  EXPECT_EQ(prompts.questions, std::vector<std::string>{"手机指标策略必须上传到手机端才能执行,现在要上传吗?"});
  // These are the build's working folders; without the debug flag a successful build removes them.
  for (const char* folder : {"jni", "obj", "libs"}) EXPECT_FALSE(dir.exists("system/formula/" + std::string(folder)));
  // After the answer No the host is asked to open the folder that holds the package, so the user
  // can find it.
  EXPECT_EQ(host.folders, std::vector<std::string>{dir / "system/temp/"});
  ASSERT_TRUE(dir.exists("system/temp/手机均线.CZ"));
  EXPECT_FALSE(dir.exists("system/temp/" + className + ".so")) << "the library went into the package";
  ASSERT_EQ(File_UnzipToDir(dir / "system/temp/手机均线.CZ", dir / "unpacked"), UNZIP_OK);
  // The size tells a really linked library from an empty file or a short placeholder.
  EXPECT_GT(fs::file_size(dir / ("unpacked/" + className + ".so")), 1000u);
  EXPECT_TRUE(dir.exists("unpacked/" + className + ".txt"));
  // The package for the phone carries the library and the catalogue line but not the strategy's
  // source.
  EXPECT_FALSE(dir.exists("unpacked/" + className + ".qrx"));
  const std::string log = Str_GbkToUtf8(dir.read("system/formula/log/手机均线.log"));
  EXPECT_NE(log.find("phone toolchain not installed"), std::string::npos) << "the output says what built it";
  // The document still counts as in phone mode after the build; a desktop build ends that, as the
  // next test shows.
  EXPECT_TRUE(doc.PhoneBuild());
}

TEST_F(PhoneBuild, TheDebugFlagKeepsTheFoldersAndTheHeaderHasNoLogPath) {
  // The flag has to be set before the build, because the build decides at its end whether the
  // folders go.
  doc.SetDebugInfo(true);
  prompts.answer = DocumentPrompts::Answer::No;
  ASSERT_TRUE(Phone().ok);
  for (const char* folder : {"jni", "obj", "libs"}) EXPECT_TRUE(dir.exists("system/formula/" + std::string(folder)));
  EXPECT_TRUE(fs::is_regular_file(dir / ("system/formula/libs/armeabi/" + className + ".so")));
  const std::string header = dir.read("system/formula/jni/" + className + ".h");
  EXPECT_NE(header.find("void InitVar()"), std::string::npos);
  // The phone header is written without the log path member that the desktop header gets, see the
  // last check of this test.
  EXPECT_EQ(header.find("m_policyLogPath"), std::string::npos);
  EXPECT_NE(dir.read("system/formula/jni/Android.mk").find("LOCAL_MODULE := " + className + "\n"), std::string::npos);
  EXPECT_TRUE(dir.exists("system/formula/jni/Application.mk"));

  // "编译策略" after it builds the desktop module from the class folder again.
  BuildReport desktop;
  // The same document is built again for the desktop, so anything left over from the phone build,
  // in the folders or in the document, would show here.
  doc.OnCompilePolicy(Now, [&](const BuildReport& r) { desktop = r; });
  EXPECT_FALSE(doc.PhoneBuild());
  ASSERT_TRUE(desktop.ok);
  EXPECT_TRUE(fs::is_regular_file(dir / ("system/user/u1/" + className + ".so")));
  EXPECT_NE(dir.read("system/formula/" + className + "/" + className + ".h").find("m_policyLogPath"),
            std::string::npos);
}

TEST_F(PhoneBuild, ALibraryThatIsNotCopiedFailsTheBuildWithoutTheQuestion) {
  // The real build runs to its end and its library is removed before the result is returned. So
  // the build itself reports success and the copy step alone has something to fail on.
  doc.SetBuildRunner([this](int kind, const std::string& module, const std::string& folder, std::string& output) {
    const int result = Formula_VC_Compile(kind, module, folder, output);
    fs::remove(dir / ("system/formula/libs/armeabi/" + className + ".so"));
    return result;
  });
  const BuildReport r = Phone();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(prompts.messages, std::vector<std::string>{"DLL文件拷贝失败"});
  EXPECT_EQ(r.message, "编译失败,请检查相应的语法错误!");
  // The question about uploading comes after the copy, so a failed copy must end the build before
  // it.
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_FALSE(dir.exists("system/temp/手机均线.CZ"));
  ScriptFuncInfo row;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("手机均线", row));
  // The compile step had succeeded, yet a build that fails later must not leave the strategy
  // marked as built.
  EXPECT_EQ(row.compiled, 0);
}

}  // namespace
