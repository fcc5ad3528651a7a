// The trading API library's market road (see apimarket_road.h).
#include "apimarket_road.h"

#include <json/json.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_session.h"
#include "localsuite/demo_front.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "quotefeed/mosquitto_broker.h"
#include "road_files.h"

namespace fs = std::filesystem;

namespace {

// Checks quotes, a fill and a cloud login through brokerlink-cli, in three stages that each start
// sessions of their own. The first two push prices into a DemoFront and wait for them to come out
// of the program, as ticks and then as a position's last price and profit. The third puts a
// mosquitto broker and suitesrv behind the same program. Figures gathered on the way are kept
// outside the stage blocks for the closing summary, and the first step that fails ends the run.
constexpr const char* kCode = "rb2505";
constexpr const char* kCloudAccount = "demo";

// Gives two decimals, so 3520 becomes "3520.00". The position checks below compare such text
// directly with the program's columns, so the format has to match theirs.
std::string Price(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// simfront's quote of rb2505: last, and a bid and an ask one tick around it.
bool Quote(const DemoFront& front, double last) {
  // The prices go in as bare JSON numbers: a last of 3510 gives a bid of 3509.00 and an ask of
  // 3511.00.
  const std::string reply = front.Control(R"({"cmd":"quote","code":")" + std::string(kCode) + R"(","last":)" +
                                          Price(last) + R"(,"bid":)" + Price(last - 1) + R"(,"ask":)" +
                                          Price(last + 1) + "}");
  return reply.find("\"ok\":true") != std::string::npos;
}

// Word `n` (from 0) of a line.
std::string Word(const std::string& line, size_t n) {
  // Splits at white space. A line with too few words yields its last one, because an extraction
  // that finds the stream at its end leaves the string unchanged.
  std::istringstream in(line);
  std::string word;
  for (size_t i = 0; i <= n; ++i) in >> word;
  return word;
}

// The program's positions ("positions N", then N lines), asked until one
// line starts with `prefix` and `done` holds for it (20 s at most).
std::optional<std::string> WaitPosition(CliSession& cli, const std::string& prefix,
                                        const std::function<bool(const std::string&)>& done) {
  // An empty result stands for a reply that could not be read as well as for the time running out;
  // callers report both alike.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       std::chrono::steady_clock::now() < until;) {
    std::string line;
    if (!cli.Send("positions") || !cli.ReadLine(line, 10) || line.rfind("positions ", 0) != 0) return std::nullopt;
    std::optional<std::string> found;
    // The number starts after the 10 characters of "positions ". The loop reads on after a match,
    // since rows left unread would be taken for the reply to the next command.
    for (int i = 0, count = std::atoi(line.c_str() + 10); i < count; ++i) {
      if (!cli.ReadLine(line, 10)) return std::nullopt;
      if (line.rfind(prefix, 0) == 0 && done(line)) found = line;
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return std::nullopt;
}

// suitesrv with only its cloud trade responder, on `brokerPort`'s broker.
class CloudServer {
 public:
  // The constructor reports failure through `up`, which stays false on each early return, so the
  // caller must test it before using the server.
  CloudServer(const fs::path& root, int brokerPort, const std::string& password) {
    const fs::path data = root / "serverdata";
    std::error_code ec;
    fs::create_directories(data / "cloud", ec);
    Json::Value accounts(Json::objectValue);
    // The file maps the account name to its password. The client's password file must carry the
    // same one for the login to succeed.
    accounts[kCloudAccount] = password;
    if (!WritePrivate(data / "cloud/accounts.json", accounts.toStyledString())) return;
    const fs::path ready = root / "suitesrv.ready";
    // It serves on at least one port: the business server's, on a port picked
    // free (taken meanwhile by another program: another one).
    for (int attempt = 0; attempt < 3 && !up; ++attempt) {
      // A ready file left by an earlier attempt would make the new process look started before it
      // is.
      fs::remove(ready, ec);
      const plat::SpawnResult started = plat::StartProcess(
          plat::ProgramDir() + "/suitesrv",
          {"--web-port", std::to_string(mqtttest::MosquittoBroker::FreePort()), "--history-port", "0", "--tick-port",
           "0", "--static-port", "0", "--data", data.string(), "--log", (root / "suitesrv.jsonl").string(), "--ready",
           ready.string(), "--mqtt-host", "127.0.0.1", "--trade-mqtt-port", std::to_string(brokerPort)});
      if (!started.ok()) return;
      m_pid = started.pid;
      // Waiting also ends when the process dies, so a start that failed on a taken port moves on
      // to the next attempt without using up the 60 seconds.
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
           !up && plat::ProcessAlive(m_pid) && std::chrono::steady_clock::now() < until;) {
        up = fs::exists(ready);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!up) {
        plat::StopProcess(m_pid);
        // Reset so that the destructor does not stop the same process number a second time.
        m_pid = -1;
      }
    }
  }
  ~CloudServer() {
    if (m_pid > 0) plat::StopProcess(m_pid);
  }
  // The object owns the process; a copy would stop it twice.
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;
  bool up = false;

 private:
  pid_t m_pid = -1;
};

}  // namespace

RoadOutcome RunApiMarketRoad() {
  std::printf("API market road: brokerlink-cli's quotes at simfront's market-data front, a fill, a cloud account\n");
  TempRoot root("apimarket");
  // An empty path is how TempRoot's failure shows here.
  if (root.path().empty()) return Road_Failed("no temporary folder");
  DemoFront front;
  if (!front.Start("127.0.0.1", 0)) return Road_Failed("simfront did not start");
  const std::string trading = "tcp://127.0.0.1:" + std::to_string(front.Port());
  const std::string md = "tcp://127.0.0.1:" + std::to_string(front.MdPort());
  std::printf("  simfront: trading front %s, market-data front %s, account %s of broker %s\n", trading.c_str(),
              md.c_str(), kAccount, kBroker);
  // The process number keeps two runs from sharing a work folder. The program gets this bare name
  // with a slash, while the cleanup removes the same name under the program's directory, so the
  // two must agree.
  const std::string work = "demo-apimarket-" + std::to_string(::getpid());
  struct Cleanup {
    std::string work;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(work, ec);
    }
  } cleanup{plat::ProgramDir() + "/" + work};
  if (!WritePrivate(root.path() / "password", std::string(kAccountPassword) + "\n"))
    return Road_Failed("cannot write the password file");
  // Every hour a trading hour; the library's own quote client on simfront's
  // market-data front, so the held position's profit follows its quotes.
  const fs::path config = root.path() / "brokerlink.json";
  // The last raw string closes both the front's quoted address and the JSON object.
  if (!WritePrivate(config, R"({"TradingHours":[["000000","235959"]],"MarketDataFront":")" + md + R"("})"))
    return Road_Failed("cannot write the library's settings");
  const std::string program = plat::ProgramDir() + "/brokerlink-cli";

  // 1. Quotes: the program subscribes rb2505 and prints its ticks while simfront takes quotes.
  std::vector<std::string> ticks;
  {
    CliSession quotes;
    if (!quotes.Start(program, {"quotes", "--front", md, "--sub", kCode, "--count", "3", "--timeout", "30"},
                      config.string()))
      return Road_Failed("brokerlink-cli did not start");
    // Atomic because this thread sets it while the feeder reads it.
    std::atomic<bool> stop{false};
    // The thread uses the front and the flag by reference and must be joined before they go. No
    // return may be added between here and the join: destroying a joinable std::thread ends the
    // whole program.
    std::thread feeder([&] {
      // Up to 300 quotes, 3501 to 3800, with 100 ms after each, so about 30 seconds in all.
      // Quoting goes on because nothing here tells when the subscription is in place, and the
      // price changes each time. A refused quote is not checked and would show as missing ticks.
      for (double last = 3501; !stop && last < 3501 + 300; last += 1) {
        Quote(front, last);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::string line;
    // Other lines are skipped. The loop ends at the third tick or at the first read that fails,
    // and the count after the join tells which.
    while (ticks.size() < 3 && quotes.ReadLine(line, 40))
      if (line.rfind("tick ", 0) == 0) ticks.push_back(line);
    stop = true;
    feeder.join();
    if (ticks.size() < 3) return Road_Failed(std::to_string(ticks.size()) + " of 3 ticks of rb2505 came");
    const int status = quotes.Finish();
    if (status != 0) return Road_Failed("brokerlink-cli quotes ended with status " + std::to_string(status));
  }

  // 2. The demo account: a buy at the last ask fills; the position's profit after the next quote.
  std::string fill, profit, frontProfit;
  {
    CliSession cli;
    if (!cli.Start(program,
                   {"login", "--front", trading, "--broker", kBroker, "--user", kAccount, "--password-file",
                    (root.path() / "password").string(), "--work", work + "/"},
                   config.string()))
      return Road_Failed("brokerlink-cli did not start");
    std::string line;
    if (!cli.ReadLine(line, 60) || line != "logged in 1") return Road_Failed("the login did not come through");
    // A last of 3510 puts the ask at 3511, the limit of the order below, so the quote has to be
    // taken before the order is sent.
    if (!Quote(front, 3510)) return Road_Failed("simfront did not take the quote");
    const std::string order = std::string("order ") + kCode + " 3 1 3511";  // a buy of 1 at the ask
    if (!cli.Send(order) || !cli.ReadLine(line, 10) || line != "0") return Road_Failed("the order was refused: " + line);
    // code, side, volume, usable, yesterday, today, average price, margin, last price, profit.
    const auto held = WaitPosition(cli, std::string(kCode) + " 多 1 ", [](const std::string&) { return true; });
    if (!held) return Road_Failed("the buy at the ask never showed as a position");
    fill = Word(*held, 6);
    if (!Quote(front, 3520)) return Road_Failed("simfront did not take the quote");
    // The row may still carry the old price and profit just after the quote. Waiting for 3520.00
    // in the last-price column keeps the profit of the earlier quote from being compared.
    const auto moved = WaitPosition(cli, std::string(kCode) + " 多 1 ",
                                    [](const std::string& row) { return Word(row, 8) == "3520.00"; });
    if (!moved) return Road_Failed("the position's last price did not follow the quote of 3520");
    profit = Word(*moved, 9);
    Json::Value reply;
    std::istringstream(front.Control(R"({"cmd":"account","broker":")" + std::string(kBroker) + R"(","user":")" +
                                     kAccount + R"("})")) >>
        reply;
    // Put through the same two-decimal format as the program's column, so the comparison below is
    // one of text: 12.5 has to read "12.50" on both sides.
    frontProfit = Price(reply["account"]["PositionProfit"].asDouble());
    std::printf("  simfront's position profit of %s: %s\n", kAccount, frontProfit.c_str());
    if (profit != frontProfit)
      return Road_Failed("the library's position profit " + profit + " is not simfront's " + frontProfit);
    if (!cli.Send("logout") || !cli.ReadLine(line, 10) || line != "logged out")
      return Road_Failed("the logout did not come");
    const int status = cli.Finish();
    if (status != 0) return Road_Failed("brokerlink-cli ended with status " + std::to_string(status));
  }

  // 3. A cloud account: the library's cloud trader at a mosquitto broker,
  // suitesrv's responder as the cloud trade server.
  std::string cloudPositions;
  try {
    // Declared before the server and so destroyed after it: suitesrv is stopped while its broker
    // still exists. A BrokerError thrown in this block becomes a failed outcome instead of leaving
    // the function.
    mqtttest::MosquittoBroker broker;
    const std::string password = Road_RunPassword("Cl-");
    CloudServer server(root.path(), broker.port(), password);
    if (!server.up) return Road_Failed("suitesrv's cloud trade server did not start");
    if (!WritePrivate(root.path() / "cloud-password", password + "\n"))
      return Road_Failed("cannot write the cloud password file");
    const std::string cloudFront = "tcp://127.0.0.1:" + std::to_string(broker.port());
    std::printf("  cloud trade server: suitesrv behind mosquitto %s, account %s\n", cloudFront.c_str(), kCloudAccount);
    // The responder subscribes its topics just after its start: a login that
    // came before it is tried again by a new run.
    bool loggedIn = false;
    // Each pass has its own session, which `continue` destroys before the next one starts. The
    // login is given 20 seconds and the read 40, so the program's own limit should run out first.
    for (int attempt = 0; attempt < 3 && !loggedIn; ++attempt) {
      CliSession cli;
      if (!cli.Start(program,
                     {"login", "--type", "2", "--front", cloudFront, "--broker", "cloud", "--user", kCloudAccount,
                      "--password-file", (root.path() / "cloud-password").string(), "--work", work + "/", "--timeout",
                      "20"},
                     config.string()))
        return Road_Failed("brokerlink-cli did not start");
      std::string line;
      if (!cli.ReadLine(line, 40) || line != "logged in 1") continue;
      // Set before the remaining steps, so that a later failure is reported at once and not
      // retried as a login.
      loggedIn = true;
      if (!cli.Send("positions") || !cli.ReadLine(line, 10) || line.rfind("positions ", 0) != 0)
        return Road_Failed("the cloud account's positions could not be read");
      // Kept as text for the summary: "positions 0" leaves "0". The rows themselves are read and
      // dropped so that the logout reply comes next.
      cloudPositions = line.substr(10);
      for (int i = 0, count = std::atoi(cloudPositions.c_str()); i < count; ++i)
        if (!cli.ReadLine(line, 10)) return Road_Failed("the cloud account's positions were cut short");
      if (!cli.Send("logout") || !cli.ReadLine(line, 10) || line != "logged out")
        return Road_Failed("the cloud logout did not come");
      const int status = cli.Finish();
      if (status != 0) return Road_Failed("brokerlink-cli ended with status " + std::to_string(status));
    }
    if (!loggedIn) return Road_Failed("the cloud account's login did not come through");
  } catch (const mqtttest::BrokerError& e) {
    return Road_Failed(std::string("mosquitto did not start: ") + e.what());
  }
  // Taking the last tick is valid because the first stage returns unless three have come; its
  // third word is shown as the price.
  return {true,
          std::to_string(ticks.size()) + " " + kCode + " ticks from the market-data front (last " + Word(ticks.back(), 2) +
              "), 1 lot bought at the ask and filled at " + fill + ", position profit " + profit +
              " at 3520.00 (simfront " + frontProfit + "), cloud account " + kCloudAccount +
              " logged in, " + cloudPositions + " position(s)",
          {}};
}
