// Two real copy-trading programs in a throw-away installation, off screen,
// with a runtime folder of the test's own: one per edition; a second start
// raises the first only for the same user and never touches its log; an
// argument that cannot be used makes nothing; a close request closes.
#include <chrono>
#include <filesystem>
#include <string>

#include "../../../common/tests/instance_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const instancetest::Program kMirrordesk{"mirrordesk",
                                        "mirrordesk_Sp",
                                        "mirrordesk",
                                        "mirrordesk_Sp",
                                        "system/error/decumentary.txt",
                                        "跟单系统-",
                                        "||||",
                                        "|127.0.0.1|1883|127.0.0.1|9010",
                                        "关闭程序！"};

TEST(MirrordeskInstance, SecondStartEndsAndRaisesOnlyTheSameUser) {
  instancetest::SecondStartEndsAndRaisesOnlyTheSameUser(kMirrordesk);
}
TEST(MirrordeskInstance, ADrivenStartWhileTheEditionRunsFails) {
  instancetest::ADrivenStartWhileTheEditionRunsFails(kMirrordesk);
}
TEST(MirrordeskInstance, EditionsRunSideBySideAndACloseRequestCloses) {
  instancetest::EditionsRunSideBySideAndACloseRequestCloses(kMirrordesk);
}

TEST(MirrordeskInstance, NoUsableArgumentMakesNothing) {
  instancetest::Installation i(kMirrordesk);
  for (const char* argument : {"", "u1", "u1|127.0.0.1|1883|127.0.0.1", "../x|127.0.0.1|1883||"}) {
    const plat::ProgramRun run = argument[0] ? i.Run({argument}) : i.Run({});
    EXPECT_EQ(run.status, 1) << argument << run.err;
    EXPECT_NE(run.err.find("请登录"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(i.install / "system/error/decumentary.txt")) << argument;
    EXPECT_FALSE(fs::exists(fs::path(i.Shared()) / "mirrordesk.lock")) << argument;
  }
}

TEST(MirrordeskInstance, ServersNobodyListensOnStillLetTheWindowOpenAndClose) {
  instancetest::Installation i(kMirrordesk);
  // Servers on ports nobody listens on: the window opens, takes its picture and the program ends.
  const auto started = std::chrono::steady_clock::now();
  const plat::ProgramRun run =
      i.Run({"u1|127.0.0.1|1|127.0.0.1|1", "--screenshot", (fs::path(i.root.path()) / "w.png").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_TRUE(fs::exists(fs::path(i.root.path()) / "w.png"));
  EXPECT_NE(i.Log().find("跟单数据库初始化失败!"), std::string::npos) << i.Log();
}

}  // namespace
