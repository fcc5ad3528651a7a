#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/process.h"
#include "testing/suite_test.h"

// The demo's main job runs end to end on the laid-out installation: the
// sample script compiles, builds into a module with g++ and trades.
TEST(Demo, ScriptRoadCompilesBuildsAndTrades) {
  const std::string suite = suitetest::BuiltSuiteDir();
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  plat::ProcessOptions options;
  options.stdoutFd = fds[1];
  const auto child = plat::StartProcess(suite + "/suitedemo", {}, options);
  ::close(fds[1]);
  ASSERT_TRUE(child.ok());
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(plat::WaitProcess(child.pid), 0) << out;
  EXPECT_NE(out.find("built "), std::string::npos) << out;
  EXPECT_NE(out.find("483 bars, 4 trades"), std::string::npos) << out;
}
