// The start-up list: rows in order, ends in reverse, one start a process,
// and the crash handler in force from row 7 on.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "foundation/crash.h"
#include "shell/startup_rows.h"
#include "testing/suite_test.h"

namespace {

TEST(StartupRows, RowsStartInOrderOfNumberAndEndInReverse) {
  std::vector<std::string> log;
  StartupRows rows;
  const auto row = [&](int number, const std::string& name) {
    return StartupRows::Row{number, name, [&log, name] { log.push_back("start " + name); },
                            [&log, name] { log.push_back("end " + name); }};
  };
  // Added out of order; two rows of one number keep the order they came in.
  rows.Add(row(19, "singletons"));
  rows.Add(row(7, "crash"));
  rows.Add(row(9, "logic"));
  rows.Add(row(9, "floating list"));
  rows.Add({12, "no end", [&log] { log.push_back("start no end"); }, {}});
  ASSERT_TRUE(rows.Start());
  rows.End();
  rows.End();  // a second end does nothing
  EXPECT_EQ(log, (std::vector<std::string>{"start crash", "start logic", "start floating list", "start no end",
                                           "start singletons", "end singletons", "end floating list", "end logic",
                                           "end crash"}));
}

TEST(StartupRows, AHeapSingletonIsMadeOnceAndASecondStartIsRefused) {
  static std::unique_ptr<int> singleton;
  int made = 0;
  StartupRows rows;
  rows.Add({19, "singleton", [&made] {
              singleton = std::make_unique<int>(++made);
            }, {}});
  ASSERT_TRUE(rows.Start());
  EXPECT_FALSE(rows.Start());
  EXPECT_FALSE(rows.Add({20, "late", [] {}, {}})) << "no rows once started";
  EXPECT_EQ(made, 1);
  ASSERT_NE(singleton, nullptr);
  EXPECT_EQ(*singleton, 1);
  singleton.reset();
}

// A fault in row 8 reaches the crash handler row 7 installed: the run's
// report names the signal.
TEST(StartupRowsDeathTest, AFaultAfterRow7ReachesTheCrashHandler) {
  // The child is a fork of this process: it writes into this installation.
  GTEST_FLAG_SET(death_test_style, "fast");
  suitetest::TempInstallDir install;
  EXPECT_EXIT(
      {
        StartupRows rows;
        Shell_AddStartupRows(rows);
        rows.Add({8, "faulty window object", [] { std::raise(SIGSEGV); }, {}});
        rows.Start();
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  std::string report, files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(install.path())) files += e.path().string() + "\n";
  for (const auto& e : std::filesystem::directory_iterator(install / "system/error"))
    if (e.path().extension() == ".RPT" && e.path().filename().string().rfind("RIVEZAD_", 0) == 0)
      report = install.read("system/error/" + e.path().filename().string());
  EXPECT_NE(report.find("ACCESS_VIOLATION"), std::string::npos) << report << files;
}

TEST(StartupRows, TheCrashRowsEndPutsTheSignalActionsBack) {
  suitetest::TempInstallDir install;
  struct sigaction before {};
  ::sigaction(SIGSEGV, nullptr, &before);
  {
    StartupRows rows;
    Shell_AddStartupRows(rows);
    ASSERT_TRUE(rows.Start());
    struct sigaction during {};
    ::sigaction(SIGSEGV, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction) << "the handler is in force";
    rows.End();
  }
  struct sigaction after {};
  ::sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction);
}

}  // namespace
