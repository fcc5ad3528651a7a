// A template's own log path: the program's folder, "/system/error/FormulaLog/",
// the display name and ".txt". The class is built into this test so its
// members can be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "../../template_bulin_buy_20221229151638/template_bulin_buy_20221229151638.cpp"

TEST(TemplateShape, LogPathIsBesideTheProgram) {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string folder(exe, static_cast<size_t>(n));
  folder = folder.substr(0, folder.rfind('/'));
  template_bulin_buy_20221229151638 t;
  EXPECT_EQ(t.m_fomulaChName, "template_bulin_buy");
  EXPECT_EQ(t.m_policyLogPath, folder + "/system/error/FormulaLog/template_bulin_buy.txt");
  EXPECT_EQ(t.m_strCompileEngineVer, "V1.1");
  EXPECT_EQ(t.m_strVarVec, (std::vector<std::string>{"N", "M", "P"}));
  EXPECT_EQ(t.m_VarVec, (std::vector<double>{26, 26, 2}));
}
