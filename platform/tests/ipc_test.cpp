#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ipc.h"
#include "testing/suite_test.h"

using namespace std::chrono_literals;

TEST(Ipc, NoticesArriveWholeAndInOrderUnderAnyTitle) {
  suitetest::TempDir dir;
  const std::string title = "量化交易信息中心-内盘";
  std::string error;
  auto listener = plat::IpcListener::Listen(title, error, dir.path());
  ASSERT_TRUE(listener) << error;
  // The socket file is a plain name in the folder, closed to others.
  EXPECT_EQ(listener->path().rfind(dir.path() + "/ipc-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(listener->path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string binary("a\0b\xff", 4);
  EXPECT_TRUE(plat::IpcSend(title, 0, "10086", 500ms, dir.path()));
  EXPECT_TRUE(plat::IpcSend(title, 1, "", 500ms, dir.path()));
  EXPECT_TRUE(plat::IpcSend(title, -7, binary, 500ms, dir.path()));
  const auto first = listener->Receive(1s);
  const auto second = listener->Receive(1s);
  const auto third = listener->Receive(1s);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->code, 0);
  EXPECT_EQ(first->bytes, "10086");
  EXPECT_EQ(second->code, 1);
  EXPECT_EQ(second->bytes, "");
  EXPECT_EQ(third->code, -7);
  EXPECT_EQ(third->bytes, binary);
  EXPECT_FALSE(listener->Receive(50ms));

  // Another title is another listener: nothing of this one reaches it.
  EXPECT_FALSE(plat::IpcSend("量化交易信息中心-外盘", 0, "1", 100ms, dir.path()));
  // A body beyond the limit is refused by the sender.
  EXPECT_FALSE(plat::IpcSend(title, 0, std::string(plat::kIpcMaxBytes + 1, 'x'), 100ms, dir.path()));
  EXPECT_TRUE(plat::IpcSend(title, 0, std::string(plat::kIpcMaxBytes, 'x'), 100ms, dir.path()));
  const auto big = listener->Receive(1s);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->bytes.size(), plat::kIpcMaxBytes);
}

TEST(Ipc, OneListenerANameAndALeftSocketReplaced) {
  suitetest::TempDir dir;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(plat::IpcSend("centre", 0, "x", 500ms, dir.path()));  // nobody listens: no wait either
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms);

  auto first = plat::IpcListener::Listen("centre", error, dir.path());
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(plat::IpcListener::Listen("centre", error, dir.path()));
  EXPECT_NE(error.find("another program listens"), std::string::npos) << error;
  const std::string path = first->path();
  first.reset();
  EXPECT_NE(::access(path.c_str(), F_OK), 0);  // the listener takes its socket file away

  // A socket file whose program ended (bound, nobody listening) is replaced.
  const int left = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(left);
  auto again = plat::IpcListener::Listen("centre", error, dir.path());
  ASSERT_TRUE(again) << error;
  EXPECT_TRUE(plat::IpcSend("centre", 3, "y", 500ms, dir.path()));
  EXPECT_TRUE(again->Receive(1s));

  // A plain file under the socket's name is never removed.
  again.reset();
  { std::FILE* f = std::fopen(path.c_str(), "w"); std::fclose(f); }
  EXPECT_FALSE(plat::IpcListener::Listen("centre", error, dir.path()));
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);
}

TEST(Ipc, NoticesStayWithinTheUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  suitetest::TempDir dir;
  std::string error;
  // A folder of another user is not ours to listen in.
  const std::string foreign = dir.path() + "/foreign";
  ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(plat::IpcListener::Listen("centre", error, foreign));
  EXPECT_NE(error.find("not ours"), std::string::npos) << error;

  auto listener = plat::IpcListener::Listen("centre", error, dir.path());
  ASSERT_TRUE(listener) << error;
  // A program of another user that reaches the socket anyway (here: one that
  // keeps the right to pass the folder) is dropped unread.
  const pid_t child = ::fork();
  if (child == 0) {
    bool sent = ::seteuid(65534) == 0;
    ::setfsuid(0);
    // Our own sender would not even use a folder that is not its user's.
    sent = sent && !plat::IpcSend("centre", 0, "intruder", 500ms, dir.path());
    const int sock = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    listener->path().copy(addr.sun_path, sizeof addr.sun_path - 1);
    const char notice[] = "\0\0\0\0intruder";
    sent = sent && ::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
           ::send(sock, notice, sizeof notice - 1, 0) == static_cast<ssize_t>(sizeof notice - 1);
    ::_exit(sent ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's send did not reach the socket";
  EXPECT_FALSE(listener->Receive(300ms));
  EXPECT_TRUE(plat::IpcSend("centre", 0, "ours", 500ms, dir.path()));
  const auto ours = listener->Receive(1s);
  ASSERT_TRUE(ours);
  EXPECT_EQ(ours->bytes, "ours");
}
