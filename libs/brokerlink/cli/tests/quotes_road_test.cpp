// Quotes through brokerlink-cli as a user runs it against simfront: the
// quotes command, and a held position whose profit follows the front's
// quotes through the library's own market-data client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/process.h"
#include "testing/simfront.h"
#include "quotefeed/mosquitto_broker.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

using std::chrono::seconds;

// True at most every `gap` (a step a waiting loop repeats, not at every poll).
struct Pace {
  std::chrono::steady_clock::time_point next{};
  bool Due(std::chrono::milliseconds gap = std::chrono::milliseconds(100)) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next) return false;
    next = now + gap;
    return true;
  }
};

std::string Cli() { return suitetest::BuiltSuiteDir() + "/brokerlink-cli"; }

// brokerlink-cli with its standard input on a pipe the test writes to, its
// output in files the test reads while it runs.
class Interactive {
 public:
  Interactive(const std::string& dir, const std::vector<std::string>& args)
      : m_out(dir + "/out.log"), m_err(dir + "/err.log") {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    plat::ProcessOptions options;
    options.stdoutFd = out;
    options.stderrFd = err;
    options.passFds = {{fds[0], 0}};
    const auto started = plat::StartProcess(Cli(), args, options);
    ::close(fds[0]);
    ::close(out);
    ::close(err);
    m_in = fds[1];
    if (started.ok()) m_pid = started.pid;
  }
  ~Interactive() {
    if (m_in >= 0) ::close(m_in);
    if (m_pid > 0) plat::StopProcess(m_pid);
  }
  bool running() const { return m_pid > 0; }
  void Send(const std::string& line) const {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string Out() const { return plat::ReadWholeFile(m_out).value_or(""); }
  std::string Err() const { return plat::ReadWholeFile(m_err).value_or(""); }
  // The end of standard input, then the exit status.
  std::optional<int> Finish() {
    ::close(m_in);
    m_in = -1;
    const auto status = plat::WaitProcess(m_pid, std::chrono::seconds(60));
    if (status) m_pid = -1;
    return status;
  }

 private:
  std::string m_out, m_err;
  int m_in = -1;
  pid_t m_pid = -1;
};

class BrokerlinkCliQuotes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.path() + "/pw") << "x\n";
    // Every hour a trading hour; the library's own quote client on simfront's market-data front.
    std::ofstream(dir.path() + "/brokerlink.json")
        << R"({"TradingHours":[["000000","235959"]],"MarketDataFront":")" << front.mdFront() << R"("})";
    ::setenv("BROKERLINK_CONFIG", (dir.path() + "/brokerlink.json").c_str(), 1);
    work = "brokerlink_quotes_" + std::to_string(::getpid()) + "/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(suitetest::BuiltSuiteDir() + "/" + work, ec);
  }
  void Quote(double last) const {
    front.Control(R"({"cmd":"quote","code":"rb2505","last":)" + std::to_string(last) + R"(,"bid":)" +
                  std::to_string(last - 1) + R"(,"ask":)" + std::to_string(last + 1) + "}");
  }

  suitetest::TempDir dir;
  suitetest::SimFront front;
  std::string work;
};

TEST_F(BrokerlinkCliQuotes, QuotesPrintsTheFrontsTicksAndEndsClearlyWithoutThem) {
  // The quotes keep coming until the client has its three.
  Interactive cli(dir.path(), {"quotes", "--front", front.mdFront(), "--sub", "rb2505", "--count", "3",
                               "--timeout", "60"});
  ASSERT_TRUE(cli.running());
  double last = 3500;
  Pace pace;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    if (pace.Due()) Quote(last += 1);
    std::istringstream lines(cli.Out());
    int ticks = 0;
    for (std::string line; std::getline(lines, line);) ticks += line.rfind("tick rb2505 ", 0) == 0 ? 1 : 0;
    return ticks >= 3;
  }, seconds(60))) << cli.Out() << cli.Err();
  EXPECT_EQ(cli.Finish(), std::optional<int>(0)) << cli.Err();
  // Each tick line: code, last, bid, ask, volume, time.
  std::istringstream lines(cli.Out());
  std::string word, code;
  double l = 0, b = 0, a = 0;
  lines >> word >> code >> l >> b >> a;
  EXPECT_EQ(word, "tick");
  EXPECT_EQ(b, l - 1);
  EXPECT_EQ(a, l + 1);

  // An unknown code: no ticks, a clear end after the time-out.
  std::string output;
  EXPECT_EQ(plat::RunProgram(Cli(), {"quotes", "--front", front.mdFront(), "--sub", "zz9999", "--count", "1",
                                     "--timeout", "2"},
                             output, true),
            1);
  EXPECT_NE(output.find("brokerlink-cli: 0 of 1 ticks within 2 s"), std::string::npos) << output;
  EXPECT_EQ(output.find("tick "), std::string::npos) << output;
  // A front without a port is refused before anything is made.
  EXPECT_EQ(plat::RunProgram(Cli(), {"quotes", "--front", "tcp://127.0.0.1", "--sub", "rb2505"}, output, true), 2);
  EXPECT_NE(output.find("the front must be tcp://HOST:PORT"), std::string::npos) << output;
}

// A position's profit follows simfront's quotes: the first trade login makes
// the library's own quote client, the held code is asked for, its ticks fill
// the last-tick store that the dynamic profit reads.
TEST_F(BrokerlinkCliQuotes, AHeldPositionsProfitFollowsTheFrontsQuotes) {
  Quote(3500);
  Interactive cli(dir.path(), {"login", "--front", front.front(), "--broker", "9999", "--user", "u1",
                               "--password-file", dir.path() + "/pw", "--work", work});
  ASSERT_TRUE(cli.running());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return cli.Out().find("logged in 1") != std::string::npos; }, seconds(60)))
      << cli.Err();
  // The shipped account u1 holds 2 lots of rb2505 long from yesterday at 3500.
  // The line of the long side with its last price and profit, asked for until it reads `expected`.
  const auto reads = [&](const std::string& expected, double last) {
    Pace pace;
    return suitetest::WaitUntil([&] {
      if (!pace.Due(std::chrono::milliseconds(200))) return false;
      Quote(last);
      cli.Send("positions");
      return cli.Out().find(expected) != std::string::npos;
    }, seconds(60));
  };
  // (3510 - 3500) x 10 x 2 lots = 200.00; then (3490 - 3500) x 10 x 2 = -200.00.
  EXPECT_TRUE(reads("rb2505 多 2 2 2 0 3500.00 7000.00 3510.00 200.00\n", 3510)) << cli.Out();
  EXPECT_TRUE(reads("rb2505 多 2 2 2 0 3500.00 7000.00 3490.00 -200.00\n", 3490)) << cli.Out();
  // The library asked its market-data front for the held code.
  EXPECT_FALSE(front.Requests("SubscribeMarketData").empty());
  cli.Send("logout");
  EXPECT_EQ(cli.Finish(), std::optional<int>(0)) << cli.Err();
}


// A cloud account through brokerlink-cli: the library's cloud trader at a
// mosquitto broker, suitesrv's responder as the cloud trade server.
TEST_F(BrokerlinkCliQuotes, ACloudAccountLogsInAndReadsItsPositions) {
  mqtttest::MosquittoBroker broker;
  suitetest::SuiteServer::Options o;
  o.extraArgs = {"--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(broker.port())};
  suitetest::SuiteServer srv(o);
  // The responder subscribes its topics right after its start; a login that
  // came before it is tried again by a new run.
  bool loggedIn = false;
  for (int attempt = 0; attempt < 5 && !loggedIn; ++attempt) {
    Interactive cli(dir.path(), {"login", "--type", "2", "--front", "tcp://127.0.0.1:" + std::to_string(broker.port()),
                                 "--broker", "cloud", "--user", "acct1", "--password-file", dir.path() + "/pw",
                                 "--work", work, "--timeout", "20"});
    ASSERT_TRUE(cli.running());
    if (!suitetest::WaitUntil([&] { return cli.Out().find("logged in 1") != std::string::npos; }, seconds(30))) continue;
    loggedIn = true;
    cli.Send("order rb2505 3 2 3500");
    Pace pace;
    EXPECT_TRUE(suitetest::WaitUntil([&] {
      if (pace.Due(std::chrono::milliseconds(200))) cli.Send("positions");
      return cli.Out().find("rb2505 多 2 ") != std::string::npos;
    }, seconds(60))) << cli.Out() << cli.Err();
    cli.Send("logout");
    EXPECT_EQ(cli.Finish(), std::optional<int>(0)) << cli.Err();
  }
  EXPECT_TRUE(loggedIn);
  // A cloud front without a port is refused with the trader's message.
  std::string output;
  std::ofstream(dir.path() + "/in") << "";
  EXPECT_NE(plat::RunProgram(Cli(), {"login", "--type", "2", "--front", "tcp://127.0.0.1", "--broker", "cloud",
                                     "--user", "acct1", "--password-file", dir.path() + "/pw", "--work", work},
                             output, true),
            0);
  EXPECT_NE(output.find("tcp://HOST:PORT"), std::string::npos) << output;
}

}  // namespace
