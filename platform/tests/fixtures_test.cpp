#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/installdir.h"
#include "testing/suite_test.h"

TEST(ProgramFolder, ThrowAwayInstallationsNestAndGiveTheFolderBack) {
  const std::string real = std::filesystem::path(plat::ExecutablePath()).parent_path().string();
  ASSERT_EQ(plat::ProgramDir(), real);
  {
    suitetest::TempInstallDir outer;
    EXPECT_EQ(plat::ProgramDir(), outer.path());
    {
      suitetest::TempInstallDir inner;
      EXPECT_NE(inner.path(), outer.path());
      EXPECT_EQ(plat::ProgramDir(), inner.path());
    }
    EXPECT_EQ(plat::ProgramDir(), outer.path());
  }
  EXPECT_EQ(plat::ProgramDir(), real);
}

TEST(TestEnvironment, AScopedVariableGivesBackWhatWasThere) {
  const char* const kName = "SUITE_SCOPED_ENV_PROBE";
  ::unsetenv(kName);
  {
    const suitetest::ScopedEnv set(kName, "one");
    EXPECT_STREQ(std::getenv(kName), "one");
    {
      const suitetest::ScopedEnv unset(kName, nullptr);
      EXPECT_EQ(std::getenv(kName), nullptr);
    }
    EXPECT_STREQ(std::getenv(kName), "one");
  }
  EXPECT_EQ(std::getenv(kName), nullptr);
}
