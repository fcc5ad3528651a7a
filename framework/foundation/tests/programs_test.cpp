/*
 * These tests check how a program's file name decides its edition and base name, and how the
 * startup options are read from JSON text or from the installation's settings file. Options can be
 * built straight from a string, or taken from one shared object that reads its file once and keeps
 * the values until it is released.
 */
#include "foundation/programs.h"

#include <gtest/gtest.h>

#include "testing/suite_test.h"

namespace {

// Only the end of the file name counts, in either case. A folder named "x_sp" changes nothing, and
// "_sp" alone is no edition because no name would be left before it.
TEST(EditionTest, FileNameDecidesTheEdition) {
  struct Case {
    const char* path;
    bool sp;
  } cases[] = {
      {"/opt/suite/dedizirez_Sp", true},   {"/opt/suite/dedizirez_sP", true},
      {"/opt/suite/dedizirez_SP", true},   {"/opt/suite/dedizirez_S", false},
      {"/opt/suite/dedizirez", false},     {"/opt/x_sp/dedizirez", false},
      {"_sp", false},                      {"a_sp", true},
      {"C:\\x_sp\\dedizirez.exe", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Sys_IsSpProgramPath(c.path), c.sp) << c.path;
  // The base name loses folder, extension and edition suffix. "_Sp" stays whole, as it would
  // otherwise become empty, and "my_spread" keeps its "_sp" because it is not at the end.
  const std::pair<const char*, const char*> names[] = {
      {"/opt/suite/tickreel_Sp", "tickreel"}, {"scorecard_sP.exe", "scorecard"}, {"dialogkit.so", "dialogkit"},
      {"C:\\suite\\stratforge.exe", "stratforge"}, {"_Sp", "_Sp"}, {"my_spread", "my_spread"}, {"", ""},
  };
  for (const auto& [path, base] : names) EXPECT_EQ(Sys_ProgramBaseName(path), base) << path;
  // the test program's own name holds no "_sp"
  EXPECT_FALSE(Sys_IsSpProgram());
  EXPECT_EQ(Sys_GetDedizirezExeName(), "dedizirez");
  EXPECT_EQ(Sys_GetTickreelExeName(), "tickreel");
  EXPECT_EQ(Sys_GetScriptstudioExeName(), "scriptstudio");
}

TEST(StartupOptionsTest, FileContents) {
  // Values need not be true or false: 1 and "no" count as true, 0 and an empty list as false, and
  // null leaves the default. Text that is no JSON object gives the defaults throughout.
  struct Case {
    const char* text;
    bool updater, loader, autoLogin;
    const char* id;
  } cases[] = {
      {R"({"OpenLoader": true})", true, true, false, ""},
      {R"({"OpenLoader": false})", true, false, false, ""},
      {R"({"OpenUpdater": 1, "OpenAutoLogin": "no", "AutoLoginId": "u1"})", true, true, true,
       "u1"},
      {R"({"OpenUpdater": 0, "OpenAutoLogin": [], "AutoLoginPwd": "secret"})", false, true,
       false, ""},
      {R"({"OpenUpdater": null, "OpenLoader": {"a":1}})", true, true, false, ""},
      {"", true, true, false, ""},                       // empty file counts as absent
      {"{ broken", true, true, false, ""},               // unparsable counts as absent
      {"null", true, true, false, ""},                   // not an object
      {R"(["OpenLoader", false])", true, true, false, ""},
  };
  for (const auto& c : cases) {
    StartupOptions o{std::string(c.text)};
    EXPECT_EQ(o.m_bOpenUpdater, c.updater) << c.text;
    EXPECT_EQ(o.m_bOpenLoader, c.loader) << c.text;
    EXPECT_EQ(o.m_bOpenAutoLogin, c.autoLogin) << c.text;
    EXPECT_EQ(o.m_strAutoLoginId, c.id) << c.text;
    EXPECT_FALSE(o.m_bOpenServerLogin);
  }
}

TEST(StartupOptionsTest, ProcessWideObjectReadsTheInstallationFile) {
  suitetest::TempInstallDir dir;
  // An earlier user of the shared object may have filled it already, so it is dropped first.
  StartupOptions::ReleaseInstance();
  EXPECT_TRUE(StartupOptions::GetInstance().m_bOpenLoader) << "no file: defaults";
  dir.write("DebugSettings.json", R"({"OpenLoader": false, "OpenTestMsgController2": true})");
  // The file was written after the object had been created, so its values appear only after the
  // next release.
  EXPECT_TRUE(StartupOptions::GetInstance().m_bOpenLoader) << "read once per object";
  StartupOptions::ReleaseInstance();
  const StartupOptions& o = StartupOptions::GetInstance();
  EXPECT_FALSE(o.m_bOpenLoader);
  EXPECT_TRUE(o.m_bOpenTestMsgController2);
  EXPECT_TRUE(o.m_bOpenUpdater) << "a key the file lacks keeps its default";
  // Later tests must not inherit values read from this temporary folder.
  StartupOptions::ReleaseInstance();
}

TEST(StartupOptionsTest, DontUpdateArgument) {
  StartupOptions o{std::string("{}")};
  EXPECT_TRUE(o.ShouldCheckUpdate({}));
  EXPECT_FALSE(o.ShouldCheckUpdate({"-dontupdate"}));
  EXPECT_TRUE(o.ShouldCheckUpdate({"-DontUpdate"}));
  // The argument counts only when it stands alone and is spelled in lower case; with a second one
  // beside it the check still runs.
  EXPECT_TRUE(o.ShouldCheckUpdate({"-dontupdate", "x"}));
  o.m_bOpenUpdater = false;
  // With the option off there is no check, whatever the arguments.
  EXPECT_FALSE(o.ShouldCheckUpdate({}));
}

}  // namespace
