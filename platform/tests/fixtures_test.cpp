#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/installdir.h"
#include "platform/fileio.h"
#include "testing/suite_test.h"
#include "testing/write_faults.h"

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

// The messages of the failures `steps` adds (they do not fail this test).
std::string FailuresOf(const std::function<void()>& steps) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    steps();
  }
  std::string messages;
  for (int i = 0; i < results.size(); ++i) messages += results.GetTestPartResult(i).message() + std::string("\n");
  return messages;
}

// The fault harness: a crash-safe writer passes at every place of its file;
// a writer that leaves a part, or reports a failed write as done, fails it.
TEST(WriteFaults, ACrashSafeWriterPassesAndAPartOrAFalseSuccessFails) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/settings.json";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old"));
  const std::string text = "the new settings";
  std::vector<long long> checked;
  const long long runs = suitetest::RunWriteFaults(
      {[&] { return plat::WriteFileAtomic(file, text); }, {file}, [&](long long at) { checked.push_back(at); }});
  EXPECT_EQ(runs, 16);  // a fault after 0 to 15 of its 16 bytes
  ASSERT_EQ(checked.size(), 16u);
  EXPECT_EQ(checked.front(), 0);
  EXPECT_EQ(checked.back(), 15);
  EXPECT_EQ(*plat::ReadWholeFile(file), text);

  // The bytes written up to the fault stay in place of the old file.
  const auto inPlace = [&] {
    plat::AtomicFileWriter probe;  // only to meet the fault where the crash-safe writer would
    const bool ok = probe.Open(file + ".probe") && probe.Append(text);
    std::ofstream(file, std::ios::binary) << (ok ? text : text.substr(0, 3));
    return ok;
  };
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old"));
  EXPECT_THAT(FailuresOf([&] { suitetest::RunWriteFaults({inPlace, {file}}); }),
              ::testing::HasSubstr("neither the old file nor the new one"));
  // A failure reported as success.
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old"));
  const auto boasting = [&] {
    plat::WriteFileAtomic(file, text);
    return true;
  };
  EXPECT_THAT(FailuresOf([&] { suitetest::RunWriteFaults({boasting, {file}}); }), ::testing::HasSubstr("reports success"));
  // A write that never reaches a crash-safe write is no test.
  EXPECT_THAT(FailuresOf([&] { suitetest::RunWriteFaults({[] { return true; }, {file}}); }),
              ::testing::HasSubstr("reaches no crash-safe write"));
}
