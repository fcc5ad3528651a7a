// The start-up list: rows in order, ends in reverse, one start a process,
// the crash handler in force from row 7 on and kept in force by row 21's
// library-load hooks.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <dlfcn.h>
#include <unistd.h>

#include "foundation/crash.h"
#include "foundation/log.h"
#include "platform/installdir.h"
#include "platform/library.h"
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

void ForeignHandler(int) {}

void* ActionOf(int signal) {
  struct sigaction a {};
  ::sigaction(signal, nullptr, &a);
  return (a.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(a.sa_sigaction) : reinterpret_cast<void*>(a.sa_handler);
}

// A library of the process that loads again without running anything: the C library.
std::string CLibraryPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&::getpid), &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

// Row 21 hooks the five load functions in their order; while they are in
// force a library that took a fatal signal gives it back to the crash handler
// as soon as it is loaded; the end removes them.
TEST(StartupRows, Row21KeepsTheCrashHandlerInForceForEveryLaterLibrary) {
  suitetest::TempInstallDir install;
  const std::string library = CLibraryPath();
  ASSERT_FALSE(library.empty());
  StartupRows rows;
  Shell_AddStartupRows(rows);
  ASSERT_TRUE(rows.Start());
  EXPECT_EQ(plat::LoadHookFunctions(), (std::vector<std::string>{"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA",
                                                                  "LoadLibraryExW", "GetProcAddress"}));
  void* const ours = ActionOf(SIGSEGV);
  struct sigaction foreign {};
  foreign.sa_handler = ForeignHandler;
  for (const bool resident : {false, true}) {
    ::sigaction(SIGSEGV, &foreign, nullptr);  // what a library's start-up code may do
    plat::SharedLibrary loaded;
    ASSERT_TRUE(loaded.Open(library, resident)) << loaded.Error();
    EXPECT_EQ(ActionOf(SIGSEGV), ours) << (resident ? "opened with flags" : "opened by its path");
  }
  rows.End();
  EXPECT_TRUE(plat::LoadHookFunctions().empty());
}

// A load function the platform's loader does not have: one debugger line
// naming it, an inactive hook, and the others work on.
TEST(StartupRows, ALoadFunctionTheLoaderLacksIsSaidOnceAndStaysInactive) {
  std::vector<std::string> said;
  Sys_SetDebugTraceSink([&said](std::string_view text) { said.emplace_back(text); });
  int steps = 0;
  std::vector<std::unique_ptr<plat::LoadHook>> hooks =
      StartupRows_LoadHooks({"LoadLibraryW", "LoadPackagedLibrary"}, [&steps] { ++steps; });
  Sys_SetDebugTraceSink({});
  char pid[16];
  std::snprintf(pid, sizeof pid, "%4u", static_cast<unsigned>(::getpid()));
  EXPECT_EQ(said, (std::vector<std::string>{"[" + std::string(pid) + " - " + plat::ExecutablePath() +
                                            "] impossible to find LoadPackagedLibrary\n"}));
  ASSERT_EQ(hooks.size(), 2u);
  EXPECT_TRUE(hooks[0]->Active());
  EXPECT_FALSE(hooks[1]->Active());
  plat::SharedLibrary loaded;
  ASSERT_TRUE(loaded.Open(CLibraryPath()));
  EXPECT_EQ(steps, 1);
  while (!hooks.empty()) hooks.pop_back();
}

}  // namespace
