// Test helpers: compile a script with the catalogue that the build laid out.
#pragma once

#include <filesystem>
#include <string>

#include "platform/installdir.h"

#include "formula/scriptcc.h"
#include "testing/suite_test.h"

namespace scripttest {

// build/suite: from the test environment, else beside the tests' folder.
inline std::string BuiltSuite() {
  std::string dir = suitetest::BuiltSuiteDir();
  if (dir.empty()) dir = (std::filesystem::path(plat::ExecutablePath()).parent_path().parent_path() / "suite").string();
  return dir;
}

inline std::string BuiltLibDir() { return BuiltSuite() + "/system/formula/lib"; }

struct Compiled {
  int rc = 0;
  _QXsyntax_OutParam out;
  const SyntaxErrorInfo* first() const { return out.vecError.empty() ? nullptr : &out.vecError.front(); }
};

inline Compiled Compile(const std::string& script, int kind = 0, const std::string& cls = "TestFormula",
                        const std::string& chName = "测试") {
  scriptcc::SetLibraryDir(BuiltLibDir());
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = cls;
  in.strFormulaName = cls;
  in.strFormulaChName = chName;
  in.nKind = kind;
  in.nReturnType = 4;
  in.strEngineVer = "V1.1";
  Compiled c;
  c.rc = QXSyntaxCompile(in, c.out);
  return c;
}

// A script with the given declarations and body statements.
inline std::string Script(const std::string& decls, const std::string& body) {
  return decls + "\nBegin\n" + body + "\nEnd\n";
}

}  // namespace scripttest
