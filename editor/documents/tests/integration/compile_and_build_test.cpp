// F5 of a strategy with the installation's own toolchain: the real compiler,
// the build runner and g++ turn the editor's text into a formula module in the
// user's folder. The installation is a throw-away copy of the built toolchain.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "document_fixture.h"
#include "documents/strategy_document.h"
#include "foundation/text.h"
#include "platform/installdir.h"
#include "formula/scriptcc.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

class CompileAndBuild : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(CopyBuiltToolchain(dir));
    scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
    NewStrategy("均线交叉");
    ScriptFuncInfo row;
    ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
    className = row.funcname;
  }
  void TearDown() override {
    scriptcc::SetLibraryDir("");
    DocumentFixture::TearDown();
  }
  BuildReport Build() { return BuildNow(doc); }
  suitetest::TempDir runtime;  // a module cache no other run sees
  suitetest::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  std::string className;
};

TEST_F(CompileAndBuild, TheEditorsTextBecomesTheUsersModule) {
  // A constant of this run: no module cache answers.
  view.text = "Params\n  Numeric Fast(" + std::to_string(2 + std::random_device{}() % 50) +
              ");\nVars\n  NumericSeries A;\nBegin\n  A = Average(Close, Fast);\n  PlotNumeric(\"A\", A);\nEnd\n";
  dir.write("system/user/u1/" + className + ".json", "{}");
  const BuildReport r = Build();
  ASSERT_TRUE(r.ok) << (r.rows.empty() ? "" : r.rows.back().description) << "\n"
                    << Str_GbkToUtf8(dir.read("system/formula/log/均线交叉.log"));
  std::vector<std::string> rows;
  for (const OutputRow& row : r.rows) rows.push_back(row.description);
  EXPECT_EQ(rows, std::vector<std::string>{"编译成功"});
  EXPECT_EQ(r.message, "编译成功!");
  EXPECT_TRUE(fs::is_regular_file(dir / ("system/user/u1/" + className + ".so")));
  EXPECT_FALSE(dir.exists("system/user/u1/" + className + ".json"));
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy"), "1");
  EXPECT_FALSE(dir.exists("system/formula/" + className)) << "no class folder without the debug flag";
  const std::string log = Str_GbkToUtf8(dir.read("system/formula/log/均线交叉.log"));
  EXPECT_EQ(log.rfind("-----type:Dll----name:均线交叉--time:", 0), 0u) << log;
  EXPECT_NE(log.find("build ok: " + className + ".so"), std::string::npos) << log;
  ScriptFuncInfo row;
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
  EXPECT_EQ(row.compiled, 1);
  ASSERT_EQ(row.params.size(), 1u);
  EXPECT_EQ(row.params[0].name, "Fast");

  // A script the compiler refuses builds nothing and keeps the module.
  view.text = "Vars\n  Numeric a;\nBegin\n  a = Zork1(1);\nEnd\n";
  const BuildReport bad = Build();
  EXPECT_FALSE(bad.ok);
  ASSERT_EQ(bad.rows.size(), 1u);
  EXPECT_EQ(bad.message, "") << "the compiler's rows say it";
  EXPECT_TRUE(fs::is_regular_file(dir / ("system/user/u1/" + className + ".so")));
  ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("均线交叉", row));
  EXPECT_EQ(row.compiled, 0);
}

}  // namespace
