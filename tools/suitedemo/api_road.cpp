// The trading API library's road (see api_road.h).
#include "api_road.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_session.h"
#include "localsuite/demo_front.h"
#include "platform/installdir.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// Drives brokerlink-cli through one order's life against a DemoFront, by writing a command and
// reading its reply line by line. Replies carry no tag that links them to a command, so each one
// has to be read to its end before the next command goes out. The working-order list is polled
// until the order appears and again until it is gone, and the front's request log then confirms
// what was sent. A step that fails returns at once and leaves the tidying to destructors.
constexpr const char* kCode = "rb2505";
// Far below simfront's settlement price: the buy rests until cancelled.
constexpr const char* kRestingPrice = "3300";

// The working orders the program lists: "orders N", then N lines.
bool ListOrders(CliSession& cli, std::vector<std::string>& rows) {
  // Callers poll with the same vector, so the rows of the previous round must go first. After a
  // false return the vector may hold part of a list.
  rows.clear();
  std::string line;
  if (!cli.Send("orders") || !cli.ReadLine(line, 10) || line.rfind("orders ", 0) != 0) return false;
  // The prefix with its blank is 7 characters long, so "orders 2" is read from the digit on and
  // gives 2.
  const int count = std::atoi(line.c_str() + 7);
  for (int i = 0; i < count; ++i) {
    if (!cli.ReadLine(line, 10)) return false;
    rows.push_back(line);
  }
  return true;
}

// Counts lines that hold the name, not occurrences, as each line adds 0 or 1. The quotes around
// the name keep a longer name that contains it from matching. A log that cannot be opened counts
// as 0.
size_t CountRequests(const std::string& log, const std::string& name) {
  std::ifstream in(log);
  size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.find("\"" + name + "\"") != std::string::npos;
  return count;
}

}  // namespace

RoadOutcome RunApiRoad() {
  std::printf("API road: brokerlink-cli, a host program of libbrokerlink.so, trades the demo account at simfront\n");
  DemoFront front;
  if (!front.Start("127.0.0.1", 0)) return Road_Failed("simfront did not start");
  std::string pattern = (fs::temp_directory_path() / "demo-brokerlink-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer, and
  // the pattern is the real path afterwards.
  if (!::mkdtemp(pattern.data())) return Road_Failed("no temporary folder");
  const fs::path dir = pattern;
  // Declared before the session, so it is destroyed after it and the folders go last. The
  // error_code overloads keep a failed removal from throwing out of the destructor.
  struct Cleanup {
    fs::path dir;
    std::string work;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
      fs::remove_all(work, ec);
    }
  } cleanup{dir, plat::ProgramDir() + "/demo-brokerlink-" + std::to_string(::getpid())};
  {
    // The inner block closes the stream, so the password is on file before the program is told to
    // read it.
    std::ofstream pw(dir / "password");
    pw << kAccountPassword << "\n";
  }
  fs::permissions(dir / "password", fs::perms::owner_read | fs::perms::owner_write);
  // simfront trades around the clock; the library's hours follow it, so the
  // demo runs whenever it is started.
  std::ofstream(dir / "brokerlink.json") << R"({"TradingHours":[["000000","235959"]]})";
  const std::string frontText = "tcp://127.0.0.1:" + std::to_string(front.Port());
  std::printf("  simfront: %s, account %s of broker %s\n", frontText.c_str(), kAccount, kBroker);

  CliSession cli;
  // The program gets just the last part of the work folder's path, such as "demo-brokerlink-4711/"
  // for process 4711, while the cleanup holds the full path. Both come from one string and must
  // stay the same folder.
  if (!cli.Start(plat::ProgramDir() + "/brokerlink-cli",
                 {"login", "--front", frontText, "--broker", kBroker, "--user", kAccount, "--password-file",
                  (dir / "password").string(), "--work", fs::path(cleanup.work).filename().string() + "/"},
                 (dir / "brokerlink.json").string())) {
    return Road_Failed("brokerlink-cli did not start");
  }
  std::string line;
  if (!cli.ReadLine(line, 60) || line != "logged in 1") return Road_Failed("the login did not come through");
  const std::string order = std::string("order ") + kCode + " 3 1 " + kRestingPrice;
  if (!cli.Send(order) || !cli.ReadLine(line, 10) || line != "0") return Road_Failed("the order was refused: " + line);
  // Accepted: the order shows among the working orders with its report number.
  std::vector<std::string> rows;
  std::string reportNo;
  // The reply "0" does not prove that the order is listed yet, hence the polling. The steady clock
  // keeps the 20 seconds independent of changes to the system time.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       reportNo.empty() && std::chrono::steady_clock::now() < until;) {
    if (!ListOrders(cli, rows)) return Road_Failed("the working orders could not be read");
    // The report number is the first word: a row that starts with "17 " gives "17". With no row or
    // several, the number stays empty and the loop asks again.
    if (rows.size() == 1) reportNo = rows[0].substr(0, rows[0].find(' '));
    if (reportNo.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (reportNo.empty()) return Road_Failed("the order never showed among the working orders");
  if (!cli.Send(std::string("cancel ") + kCode + " " + reportNo) || !cli.ReadLine(line, 10) || line != "0")
    return Road_Failed("the cancel was refused: " + line);
  bool gone = false;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !gone && std::chrono::steady_clock::now() < until;) {
    if (!ListOrders(cli, rows)) return Road_Failed("the working orders could not be read");
    gone = rows.empty();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!gone) return Road_Failed("the cancelled order stayed among the working orders");
  // Read after the order has gone, so both requests have been made. Exactly one of each is
  // required, since a request sent twice might not show in the list.
  const size_t inserts = CountRequests(front.RequestLog(), "ReqOrderInsert");
  const size_t cancels = CountRequests(front.RequestLog(), "ReqOrderAction");
  if (inserts != 1 || cancels != 1)
    return Road_Failed("simfront logged " + std::to_string(inserts) + " order(s) and " + std::to_string(cancels) +
                  " cancel(s), not 1 and 1");
  if (!cli.Send("account") || !cli.ReadLine(line, 10) || line.rfind("account ", 0) != 0)
    return Road_Failed("the account could not be read");
  // Copied because the logout reply overwrites the line.
  const std::string account = line;
  if (!cli.Send("logout") || !cli.ReadLine(line, 10) || line != "logged out") return Road_Failed("the logout did not come");
  const int status = cli.Finish();
  if (status != 0) return Road_Failed("brokerlink-cli ended with status " + std::to_string(status));
  return {true,
          std::string("logged in ") + kAccount + ", 1 lot " + kCode + " at " + kRestingPrice + " accepted (委托号 " +
              reportNo + ") and cancelled at simfront, " + account,
          {}};
}
