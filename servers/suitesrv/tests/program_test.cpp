// suitesrv as a program: where it listens, why it cannot, the request log's
// status and exchange-time stamps, a log it cannot write.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// suitesrv with its standard error in a file, until it is ready or has ended.
struct Program {
  // Must stay the first member: the initialisers of err and ready below call dir.path(), and
  // members are initialised in the order they are declared.
  suitetest::TempDir dir;
  std::string err = dir.path() + "/stderr", ready = dir.path() + "/ready";
  // Above 0 only while there is a child to stop; -1 when the start failed or the exit was already
  // collected.
  pid_t pid = -1;
  int status = -1;  // exit status once it ended

  explicit Program(std::vector<std::string> args) {
    args.insert(args.end(), {"--data", dir.path() + "/data", "--ready", ready});
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    plat::ProcessOptions options;
    options.stderrFd = fd;
    const auto started = plat::StartProcess(suitetest::BuiltProgram("suitesrv"), args, options);
    ::close(fd);
    if (!started.ok()) return;
    pid = started.pid;
    // The exit is checked before the ready file, so a program that wrote the file and then ended
    // counts as ended. The zero wait makes each check a poll. Clearing pid keeps the destructor
    // from stopping a process that was already waited for and whose number may be in use again.
    suitetest::WaitUntil([&] {
      if (const auto s = plat::WaitProcess(pid, std::chrono::milliseconds(0))) {
        status = *s;
        pid = -1;
        return true;
      }
      return plat::ReadWholeFile(ready).has_value();
    });
  }
  ~Program() {
    if (pid > 0) plat::StopProcess(pid);
  }
  // Reads the file afresh on each call, so it also shows what a running program has written so
  // far.
  std::string Errors() const { return plat::ReadWholeFile(err).value_or(""); }
};

// suitesrv on ports picked free by `argsFor`: a port picked free can be taken
// by another test's server before this one listens on it, so then on other
// ones, as the fixtures do.
std::unique_ptr<Program> StartOnFreePorts(const std::function<std::vector<std::string>()>& argsFor) {
  std::unique_ptr<Program> srv;
  // argsFor runs again for each attempt, which is what brings new ports. After five failures the
  // last Program is still returned with pid -1, so callers check pid before they use it.
  for (int attempt = 0; attempt < 5 && (!srv || srv->pid <= 0); ++attempt) srv = std::make_unique<Program>(argsFor());
  return srv;
}

std::vector<std::string> OnlyWebOn(int port) {
  return {"--web-port", std::to_string(port), "--history-port=0", "--tick-port=0", "--static-port=0"};
}

TEST(SuitesrvProgram, SaysWhereEachServerListensAndLogsTheRealStatusInExchangeTime) {
  // Each attempt overwrites the entries, so after the start they hold the ports of the program
  // that was returned.
  std::map<std::string, int> ports;
  suitetest::TempDir logs;
  // The program keeps exchange time whatever zone it is started in.
  const char* zone = std::getenv("TZ");
  // A copy, because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  const auto started = StartOnFreePorts([&] {
    std::vector<std::string> args;
    for (const char* server : {"web", "history", "tick", "latest", "static"}) {
      ports[server] = suitetest::FreeLoopbackPort();
      args.push_back(std::string("--") + server + "-port=" + std::to_string(ports[server]));
    }
    args.insert(args.end(), {"--log", logs.path() + "/requests.log"});
    return args;
  });
  ::setenv("TZ", saved.c_str(), 1);
  Program& srv = *started;
  ASSERT_GT(srv.pid, 0) << srv.Errors();
  for (const auto& [server, port] : ports)
    EXPECT_NE(srv.Errors().find("listening on 127.0.0.1:" + std::to_string(port) + " (" + server + ")\n"),
              std::string::npos)
        << srv.Errors();

  std::filesystem::create_directories(srv.dir.path() + "/data/www");
  ASSERT_TRUE(plat::WriteFileAtomic(srv.dir.path() + "/data/www/page.txt", "hello"));
  httplib::Client client("127.0.0.1", ports["static"]);
  // Taken before the first request, as the lower bound for the stamps in the log.
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(client.Get("/page.txt")->status, 200);
  ASSERT_EQ(client.Get("/none.txt")->status, 404);
  std::istringstream lines(plat::ReadWholeFile(logs.path() + "/requests.log").value_or(""));
  std::vector<int> statuses;
  for (std::string line; std::getline(lines, line);) {
    Json::Value v;
    std::istringstream in(line);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr)) << line;
    statuses.push_back(v["status"].asInt());
    // "YYYY-MM-DD HH:MM:SS.mmm+08:00", the clock of Shanghai.
    std::smatch m;
    const std::string time = v["time"].asString();
    ASSERT_TRUE(std::regex_match(time, m, std::regex(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.\d{3}\+08:00)")))
        << time;
    std::tm tm{};
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    // The hour may go negative, which timegm carries into the day before: 07:30 on 2 January
    // becomes hour -1, that is 23:30 on 1 January. timegm reads the fields as UTC whatever TZ
    // says.
    tm.tm_hour = std::stoi(m[4]) - 8;  // to UTC
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    const std::time_t stamped = ::timegm(&tm);
    // The milliseconds of the stamp are dropped and std::time gives whole seconds, hence a second
    // of slack on both sides.
    EXPECT_GE(stamped, before - 1) << time;
    EXPECT_LE(stamped, std::time(nullptr) + 1) << time;
  }
  // Also fails on an empty log, for which the loop above would check nothing.
  EXPECT_EQ(statuses, (std::vector<int>{200, 404}));
}

TEST(SuitesrvProgram, APortInUseIsNamedWithTheReason) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, so the system picks a free one; getsockname then tells which.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  // The constructor returns only once the program has ended, become ready or run out the wait, so
  // the socket must stay open until after this line.
  Program srv(OnlyWebOn(port));
  ::close(fd);
  EXPECT_EQ(srv.status, 1);
  EXPECT_NE(srv.Errors().find("suitesrv: cannot listen on 127.0.0.1:" + std::to_string(port) +
                              " (web): " + std::strerror(EADDRINUSE)),
            std::string::npos)
      << srv.Errors();
}

// The fixtures start a server again on other ports when it cannot listen; the
// ready file of an earlier attempt must not pass the new one off as started.
TEST(SuitesrvProgram, AnOlderReadyFileDoesNotMakeAServerThatCannotListenReady) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  suitetest::TempDir dir;
  const std::string ready = dir.path() + "/ready";
  // Planted before the start: a check for the file's mere presence would be satisfied at once.
  std::ofstream(ready) << R"({"web":1})";
  auto args = OnlyWebOn(ntohs(addr.sin_port));
  args.insert(args.end(), {"--data", dir.path() + "/data", "--ready", ready});
  EXPECT_EQ(suitetest::StartUntilReady(suitetest::BuiltProgram("suitesrv"), args, ready), -1);
  // The old file has to be gone as well, not just passed over.
  EXPECT_FALSE(plat::ReadWholeFile(ready).has_value());
  ::close(fd);
}

TEST(SuitesrvProgram, ALogItCannotWriteIsReportedOnce) {
  suitetest::TempDir logs;
  ASSERT_TRUE(plat::WriteFileAtomic(logs.path() + "/plain", "x"));  // a file where a folder should be
  int port = -1;
  const auto started = StartOnFreePorts([&] {
    port = suitetest::FreeLoopbackPort();
    std::vector<std::string> args = OnlyWebOn(port);
    // A path that goes through a plain file fails with ENOTDIR, even for a user whom permissions
    // would not stop.
    args.insert(args.end(), {"--log", logs.path() + "/plain/requests.log"});
    return args;
  });
  Program& srv = *started;
  ASSERT_GT(srv.pid, 0) << srv.Errors();
  httplib::Client client("127.0.0.1", port);
  // Several requests, so that a report made for each one would show up more than once. Any answer
  // will do here, whatever its status.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Get("/none"));
  const std::string report =
      "suitesrv: cannot write " + logs.path() + "/plain/requests.log: " + std::strerror(ENOTDIR) + "\n";
  // One snapshot, so both searches below look at the same text.
  const std::string errors = srv.Errors();
  const auto first = errors.find(report);
  EXPECT_NE(first, std::string::npos) << errors;
  // Searching from first + 1 skips the report already found. If there was none, npos + 1 wraps to
  // 0 and this search finds nothing either, so only the check above fails.
  EXPECT_EQ(errors.find(report, first + 1), std::string::npos) << errors;
}

}  // namespace
