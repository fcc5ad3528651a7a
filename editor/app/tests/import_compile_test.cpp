// F5 of a strategy that imports an indicator of another period, with the
// installation's own toolchain: the save writes the import block, the
// compile puts the assignment of its records right after FORMULA_INIT (ahead
// of the log path), the module builds, and the strategy host, creating the
// strategy, creates the imported indicator on its period. The imported
// indicator is the host tests' moving average under the demo indicator's name.
#include <gtest/gtest.h>

#include <filesystem>

#include "compose.h"
#include "document_fixture.h"
#include "documents/strategy_document.h"
#include "editor/shell/import_registry.h"
#include "formula/scriptcc.h"
#include "foundation/text.h"
#include "strategyhost/host.h"
#include "strategyhost/runimport.h"

namespace fs = std::filesystem;

namespace {

using namespace editortest;

class ImportCompile : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(CopyBuiltToolchain(dir));
    fs::copy_file(std::string(HOST_TEST_MODULES) + "/hostma.so", dir / "demo_C_indicator.so");
    scriptcc::SetLibraryDir(FORMULA_LIB_DIR);
    ScriptStudio_ComposeImportCode(store, imports);
    NewStrategy("多周期");
    ScriptFuncInfo row;
    ASSERT_TRUE(store.UserFormulaDb().GetFuncInfoByName("多周期", row));
    className = row.funcname;
  }
  void TearDown() override {
    scriptcc::SetLibraryDir("");
    DocumentFixture::TearDown();
  }
  suitetest::TempDir runtime;  // a module cache no other run sees
  suitetest::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  suitetest::TempDir copies;
  ImportIndicatorRegistry imports;
  std::string className;
};

TEST_F(ImportCompile, TheImportedIndicatorComesWithTheBuiltStrategy) {
  imports.ImportInfo_SetActivePolicyName("多周期");
  imports.m_policyImports["多周期"] = {{"demo_C_indicator", 300, "Ref_1", "(2)", "合约和指标一致"}};
  view.text = "Vars\n  NumericSeries A;\nBegin\n  A = Close;\n  PlotNumeric(\"A\", A);\nEnd\n";
  doc.SetDebugInfo(true);  // the generated sources stay for a look
  const BuildReport r = BuildNow(doc);
  ASSERT_TRUE(r.ok) << (r.rows.empty() ? "" : r.rows.back().description) << "\n"
                    << Str_GbkToUtf8(dir.read("system/formula/log/多周期.log"));
  // The generated class: the records' assignment right after FORMULA_INIT, the log path after it.
  std::string header;
  for (const auto& entry : fs::recursive_directory_iterator(dir / ("system/formula/" + className)))
    if (entry.path().extension() == ".h" && entry.path().stem() == className) header = dir.read(fs::relative(entry.path(), dir.path()).string());
  const std::size_t init = header.find("FORMULA_INIT\r\nm_strImportIndicator =\"demo_C_indicator|300|Ref_1|2|\";");
  const std::size_t logPath = header.find("m_policyLogPath=Formula_GetAppPath1()");
  ASSERT_NE(init, std::string::npos) << header;
  ASSERT_NE(logPath, std::string::npos);
  EXPECT_LT(init, logPath);

  // The strategy host reads the records and creates the imported indicator on its period.
  File_SetSystemType(0);
  Pm_SetModuleCopyFolder(copies.path() + "/modules");
  Pm_SetModuleAppFolder(dir.path());
  ASSERT_TRUE(Pm_Init("main", nullptr));
  const PolicyOwnerKey key = Pm_NewOwnerKey();
  const int index = Pm_CreatePolicyIndicator(key, "system/user/u1/" + className + ".so", REAL_DATA);
  ASSERT_GE(index, 0);
  EXPECT_EQ(Pm_GetPolicyInfo(key, index)->strImportIndicator, "demo_C_indicator|300|Ref_1|2|");
  Pm_ModifyDataToPolicy(key, index, 0, "rb2505", 60, NOW_PRICE, 100000000);
  const int id = Pm_GetPolicyId(key, index);
  const std::vector<int> hidden = Pm_GetRunImport().GetImports(id);
  ASSERT_EQ(hidden.size(), 1u);
  const PolicyInstanceInfo* ma = Pm_GetPolicyInfo(kImportOwnerKey, hidden[0]);
  ASSERT_NE(ma, nullptr);
  EXPECT_EQ(ma->formulaDataVec[0]->m_Exchange_Code, "rb2505") << "the strategy's own contract";
  EXPECT_EQ(ma->formulaDataVec[0]->m_dlt, 300) << "on five minutes";
  Pm_Release();
  Pm_SetModuleAppFolder("");
  Pm_SetModuleCopyFolder("");
}

}  // namespace
