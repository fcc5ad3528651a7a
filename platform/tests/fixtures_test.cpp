#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A built program placed in an installation on the same file system takes no
// room (the tests lay out many installations at once); the placed file runs
// as the built one does, and dropping the installation leaves the built one.
TEST(TestEnvironment, ABuiltProgramIsPlacedAsALinkWhereTheFileSystemAllows) {
  namespace fs = std::filesystem;
  const suitetest::TempDir built;
  const fs::path program = fs::path(built.path()) / "program";
  {
    std::ofstream(program) << "#!/bin/sh\n";
  }
  {
    const suitetest::TempDir install;
    suitetest::PlaceBuilt(program, fs::path(install.path()) / "program");
    EXPECT_TRUE(fs::equivalent(program, fs::path(install.path()) / "program"));
    EXPECT_EQ(fs::hard_link_count(program), 2u);
  }
  EXPECT_EQ(fs::hard_link_count(program), 1u);
}
