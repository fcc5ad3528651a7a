// Installing the crash handler: signals that libraries took are taken back,
// and the program's end puts back what was there before. (What the
// handler writes is tested with a crashing child in framework/foundation.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/crash.h"
#include "testing/suite_test.h"

namespace {

void ForeignHandler(int) {}

void* ActionOf(int signal) {
  struct sigaction a {};
  sigaction(signal, nullptr, &a);
  return (a.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(a.sa_sigaction)
                                   : reinterpret_cast<void*>(a.sa_handler);
}

TEST(CrashHandlerInstallTest, ReplacedActionsAreTakenBackAndTheOldOnesPutBackAtTheEnd) {
  void* const before = ActionOf(SIGSEGV);
  suitetest::TempDir dir;
  ASSERT_TRUE(plat::InstallCrashHandler({"T", dir.path() + "/T.RPT", dir.path() + "/crash.txt"}));
  void* const ours = ActionOf(SIGSEGV);
  ASSERT_NE(ours, before);
  for (int s : {SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) EXPECT_EQ(ActionOf(s), ours) << s;

  // A library puts in handlers of its own.
  struct sigaction foreign {};
  foreign.sa_handler = ForeignHandler;
  sigaction(SIGSEGV, &foreign, nullptr);
  sigaction(SIGABRT, &foreign, nullptr);
  EXPECT_EQ(plat::ReassertCrashHandler(), 2);
  EXPECT_EQ(ActionOf(SIGSEGV), ours);
  EXPECT_EQ(ActionOf(SIGABRT), ours);
  EXPECT_EQ(plat::ReassertCrashHandler(), 0);

  plat::UninstallCrashHandler();
  EXPECT_FALSE(plat::CrashHandlerInstalled());
  EXPECT_EQ(ActionOf(SIGSEGV), before);
}

TEST(CrashHandlerInstallTest, TheHandOffAccountHasRoomForAUserIdOnly) {
  EXPECT_TRUE(plat::SetCrashAccount("u1"));
  EXPECT_FALSE(plat::SetCrashAccount(std::string(300, 'x')));
  EXPECT_TRUE(plat::SetCrashAccount(""));
}

}  // namespace
