// simfront as a program: a data folder it cannot use, the login lock of its
// command line, and how it keeps its descriptors: a limit of connections and
// a rest, not a spin, when the system has none left.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client.h"
#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace fs = std::filesystem;

namespace {

using simfronttest::Client;
using simfronttest::Event;
using suitetest::SimFront;

Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &v, nullptr);
  return v;
}

// Request-log lines of one event.
int CountEvents(const SimFront& front, const std::string& event) {
  int n = 0;
  for (const auto& line : front.LogLines()) n += ParseJson(line)["event"].asString() == event ? 1 : 0;
  return n;
}

// A raw TCP connection to a loopback port; -1 when it cannot be made.
int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// The first line the front sends on a raw connection after `line` ("" when
// it closed the connection or said nothing within 10 s).
std::string Ask(int fd, const std::string& line) {
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return "";
  std::string reply;
  char c;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
  return reply;
}

// Closes what it holds.
struct Sockets {
  ~Sockets() {
    for (const int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
};

// simfront's process id, from its ready file.
pid_t PidOf(const SimFront& front) {
  std::ifstream in(fs::path(front.dataDir()).parent_path() / "ready.json");
  std::stringstream text;
  text << in.rdbuf();
  return static_cast<pid_t>(ParseJson(text.str())["pid"].asInt());
}

// Clock ticks of processor time a process has used (user and system).
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // After the name: state is field 3, utime 14, stime 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

TEST(SimFront, ADataFolderItCannotUseEndsTheStartNamingItsPath) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/accounts.json";
  std::ofstream(file) << "{}";
  const std::string ready = dir.path() + "/ready.json";
  struct Case {
    std::string folder, problem;
  } cases[] = {
      {dir.path() + "/nonexistent", "no such folder"},
      {file, "not a folder"},
  };
  for (const auto& c : cases) {
    const plat::ProgramRun run = plat::RunProgramCaptured(
        suitetest::BuiltProgram("simfront"), {"--port", "0", "--data", c.folder, "--ready", ready});
    EXPECT_EQ(run.status, 1) << c.folder;
    EXPECT_NE(run.err.find(c.folder + ": " + c.problem), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(ready)) << "it never listened";
  }
}

TEST(SimFront, ATradingDayThatIsNoDateIsMisuse) {
  suitetest::TempDir dir;
  const std::string ready = dir.path() + "/ready.json";
  for (const char* day : {"abc", "20251350", "2025-05-16", "202505160"}) {
    const plat::ProgramRun run = plat::RunProgramCaptured(suitetest::BuiltProgram("simfront"),
                                                          {"--port", "0", "--trading-day", day, "--ready", ready});
    EXPECT_EQ(run.status, 2) << day;
    EXPECT_NE(run.err.find("--trading-day: not a date YYYYMMDD: \"" + std::string(day) + "\""), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(ready)) << "it never listened";
  }
}

// Seconds since 1970 of a date and time of this machine's clock.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(SimFront, AClockSetAtStartGivesTheFillsTimeAndRunsOn) {
  // Friday 2025-03-14 14:00:00, a time of the day session.
  const std::time_t start = LocalTime(2025, 3, 14, 14, 0, 0);
  SimFront::Options o;
  o.extraArgs = {"--clock-start", std::to_string(start)};
  const auto before = std::chrono::steady_clock::now();
  SimFront front(o);
  Client c(front.front());
  ASSERT_TRUE(c.WaitLoggedIn());
  // A second on: the clock runs, it does not stand at its start.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  ASSERT_EQ(c.Order("rb2505", THOST_FTDC_D_Buy, THOST_FTDC_OF_Open, 1, 3500), 0);
  const Event* trade = c.Wait("OnRtnTrade");
  ASSERT_TRUE(trade);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  const CThostFtdcTradeField& f = trade->As<CThostFtdcTradeField>();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ASSERT_EQ(std::sscanf(f.TradeDate, "%4d%2d%2d", &year, &month, &day), 3) << f.TradeDate;
  ASSERT_EQ(std::sscanf(f.TradeTime, "%d:%d:%d", &hour, &minute, &second), 3) << f.TradeTime;
  const double at = static_cast<double>(LocalTime(year, month, day, hour, minute, second) - start);
  // The clock start plus the time since (a whole second of the text, a second of slack).
  EXPECT_GE(at, 1.0) << f.TradeDate << " " << f.TradeTime;
  EXPECT_LE(at, elapsed + 1.0) << f.TradeDate << " " << f.TradeTime;
}

TEST(SimFront, TheLoginLockEndsAfterTheSecondsOfItsOption) {
  SimFront::Options o;
  o.extraArgs = {"--login-lock", "1"};
  SimFront front(o);
  Client::Options manual;
  manual.autoLogin = false;
  Client c(front.front(), manual);
  ASSERT_TRUE(c.Wait("OnFrontConnected"));
  int answers = 0;
  // A login and its answer's ErrorID.
  auto login = [&](const char* password) {
    CThostFtdcReqUserLoginField f{};
    simfronttest::Put(f.BrokerID, "9999");
    simfronttest::Put(f.UserID, "u1");
    simfronttest::Put(f.Password, password);
    EXPECT_EQ(c.api().ReqUserLogin(&f, c.NextId()), 0);
    const Event* e = c.Wait("OnRspUserLogin", ++answers);
    return e ? e->errorId : -1;
  };
  auto fifth = std::chrono::steady_clock::now();
  for (int i = 1; i <= 5; ++i) {
    fifth = std::chrono::steady_clock::now();
    ASSERT_EQ(login("wrong"), 3);
  }
  ASSERT_EQ(login("x"), 75);
  // Asked again and again: the lock ends a second after the fifth failure.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return login("x") == 0; }));
  EXPECT_GE(std::chrono::steady_clock::now() - fifth, std::chrono::seconds(1));
}

TEST(SimFront, ConnectionsBeyondTheLimitAreTakenAndClosed) {
  SimFront front;
  Sockets open;
  for (int i = 0; i < 256; ++i) {
    const int fd = Connect(front.port());
    ASSERT_GE(fd, 0) << i;
    open.fds.push_back(fd);
  }
  ASSERT_TRUE(suitetest::WaitUntil([&] { return CountEvents(front, "connect") == 256; }));
  // One more, on any port, is closed at once; the log says why.
  const int extra = Connect(front.port());
  ASSERT_GE(extra, 0);
  char byte;
  EXPECT_EQ(::recv(extra, &byte, 1, 0), 0);
  ::close(extra);
  EXPECT_EQ(front.Control(R"({"cmd":"sessions"})"), "");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return CountEvents(front, "refused") == 2; }));
  for (const auto& line : front.LogLines()) {
    if (ParseJson(line)["event"].asString() == "refused") {
      EXPECT_EQ(ParseJson(line)["why"].asString(), "too many connections (256)");
    }
  }
  EXPECT_EQ(CountEvents(front, "connect"), 256);

  // One of them gone, the next is served.
  ::close(open.fds.back());
  open.fds.pop_back();
  ASSERT_TRUE(suitetest::WaitUntil([&] { return CountEvents(front, "disconnect") == 1; }));
  const int next = Connect(front.port());
  ASSERT_GE(next, 0);
  open.fds.push_back(next);
  EXPECT_NE(Ask(next, "{\"hello\":{}}\n").find("\"hello\""), std::string::npos);
}

TEST(SimFront, OutOfDescriptorsTheListenersRestInsteadOfSpinning) {
  SimFront front;
  Client served(front.front());
  ASSERT_TRUE(served.WaitLoggedIn());
  const pid_t pid = PidOf(front);
  ASSERT_GT(pid, 0);
  // simfront may open three descriptors more: a new one takes the lowest
  // free number, and the limit bounds the numbers.
  std::set<int> held;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    held.insert(std::stoi(entry.path().filename().string()));
  int bound = 0;
  for (int free = 0; free < 3; ++bound) free += held.count(bound) ? 0 : 1;
  rlimit limit{};
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
  limit.rlim_cur = static_cast<rlim_t>(bound);
  ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

  // More connections than it can take: the rest wait in the listener's queue.
  Sockets waiting;
  for (int i = 0; i < 12; ++i) {
    const int fd = Connect(front.port());
    ASSERT_GE(fd, 0) << i;
    waiting.fds.push_back(fd);
  }
  ASSERT_TRUE(suitetest::WaitUntil([&] { return CountEvents(front, "paused") == 1; }));
  // A spinning loop would take the whole second; resting, it takes a sliver.
  const long long before = CpuTicks(pid);
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const long long used = CpuTicks(pid) - before;
  EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) * 3 / 10) << "ticks in one second";
  // Meanwhile the connections it holds are served.
  CThostFtdcQryTradingAccountField q{};
  ASSERT_EQ(served.api().ReqQryTradingAccount(&q, served.NextId()), 0);
  EXPECT_TRUE(served.Wait("OnRspQryTradingAccount"));

  // Descriptors free again: the waiting connections are taken, a new client logs in.
  for (const int fd : waiting.fds) ::close(fd);
  waiting.fds.clear();
  Client later(front.front());
  EXPECT_TRUE(later.WaitLoggedIn());
}

}  // namespace
