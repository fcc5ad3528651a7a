// ctpprobe against simfront: the program's whole road, as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

// getline drops the newline, and a newline at the very end adds no empty last line, so the number
// of lines can be compared with the number expected.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The output must have exactly these lines in this order, but each is compared only by its start,
// so a line may carry further fields.
TEST(CtpProbe, LogsInAndFollowsOneOrderToItsTrade) {
  // maxOrderRef=12 fixes the reference of the order: the login reports 12, and the probe must use
  // the next one, 13.
  suitetest::SimFront front(suitetest::SimFront::Options{{"frontId=1", "sessionId=100", "maxOrderRef=12"}, {}, 0, {}});
  std::string out;
  const int rc = plat::RunProgram(suitetest::BuiltProgram("ctpprobe"),
                                  {"--front", front.front(), "--broker", "9999", "--user", "u1",
                                   "--password", "x", "--order", "rb2505,3,1,3500"},
                                  out);
  EXPECT_EQ(rc, 0) << out;
  const auto lines = Lines(out);
  const std::vector<std::string> expected = {
      "OnFrontConnected",
      "OnRspAuthenticate ErrorID=0",
      "OnRspUserLogin ErrorID=0 ErrorMsg=正确 FrontID=1 SessionID=100 MaxOrderRef=12",
      "OnRspSettlementInfoConfirm ErrorID=0",
      "OnRtnOrder OrderRef=13 OrderSysID=1 OrderStatus=a OrderSubmitStatus=0",
      "OnRtnOrder OrderRef=13 OrderSysID=1 OrderStatus=3",
      "OnRtnOrder OrderRef=13 OrderSysID=1 OrderStatus=0",
      "OnRtnTrade OrderRef=13 TradeID=1 Direction=0 OffsetFlag=0 Price=3500 Volume=1",
  };
  // ASSERT, because the loop below indexes lines by the size of expected.
  ASSERT_EQ(lines.size(), expected.size()) << out;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(StartsWith(lines[i], expected[i])) << lines[i] << "\nexpected: " << expected[i];
  EXPECT_EQ(out.find("x "), std::string::npos) << "the password is never printed";
}

TEST(CtpProbe, RefusedLoginEndsWithStatusOne) {
  suitetest::SimFront front;
  std::string out;
  const int rc = plat::RunProgram(suitetest::BuiltProgram("ctpprobe"),
                                  {"--front", front.front(), "--broker", "9999", "--user", "u1",
                                   "--password", "wrong"},
                                  out);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(out.find("OnRspUserLogin ErrorID=3 ErrorMsg=CTP:不合法的登录"), std::string::npos) << out;
}

// The order differs from the one that fills in the first test only in its second field, 9 instead
// of 3. No front is started, and the status is 2, apart from the 1 of a refused login.
TEST(CtpProbe, UnreadableOrderIsAUsageError) {
  std::string out;
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltProgram("ctpprobe"),
                             {"--front", "tcp://127.0.0.1:1", "--broker", "9999", "--user", "u1",
                              "--password", "x", "--order", "rb2505,9,1,3500"},
                             out, true),
            2);
  EXPECT_NE(out.find("--order"), std::string::npos) << out;
}

TEST(CtpProbe, NothingListeningIsAConnectionRefused) {
  // The port number is asked for but no front is started on it, so the connection has nobody to
  // answer it.
  const int port = plat::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  std::string out;
  const int rc = plat::RunProgram(suitetest::BuiltProgram("ctpprobe"),
                                  {"--front", "tcp://127.0.0.1:" + std::to_string(port), "--broker", "9999",
                                   "--user", "u1", "--password", "x", "--timeout", "30"},
                                  out, true);
  EXPECT_EQ(rc, 1) << out;
  EXPECT_NE(out.find("connection refused"), std::string::npos) << out;
}

// With autoMatch off the order stays open, which leaves room to cut the connection between order
// and trade. The steps wait on each other: order accepted, connection dropped, second login
// confirmed, order filled, probe ended.
TEST(CtpProbe, AReloginPlacesNoSecondOrder) {
  suitetest::SimFront front(suitetest::SimFront::Options{{"autoMatch=false"}, {}, 0, {}});
  suitetest::TempDir dir;
  const std::string outFile = dir.path() + "/probe.txt";
  // The output goes to a file because the test must read it while the probe is still running.
  const int outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(outFd, 0);
  plat::ProcessOptions options;
  options.stdoutFd = outFd;
  const plat::SpawnResult probe = plat::StartProcess(
      suitetest::BuiltProgram("ctpprobe"),
      {"--front", front.front(), "--broker", "9999", "--user", "u1", "--password", "x", "--order",
       "rb2505,3,1,3500", "--timeout", "60"},
      options);
  ::close(outFd);
  ASSERT_TRUE(probe.ok());
  // Counts how often a text has been printed so far. The file is read afresh on every call, so
  // WaitUntil sees what the probe has added since.
  auto printed = [&](const std::string& text) {
    const std::string out = [&] {
      std::ifstream in(outFile);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    std::size_t n = 0;
    for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  // The order rests; the front drops the connection; the probe logs in again.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return printed("OrderStatus=3") == 1; }));
  front.Control(R"({"cmd":"disconnect"})");
  // The first confirmation came from the first login, so a count of 2 means the second login has
  // got as far as the point after which an order could be placed again. Filling earlier could end
  // the probe before that.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return printed("OnRspSettlementInfoConfirm") == 2; }));
  // Filled after the relogin: the probe follows the order it placed and ends.
  front.Control(R"({"cmd":"fill","orderSysID":"1"})");
  EXPECT_EQ(plat::WaitProcess(probe.pid, std::chrono::seconds(30)), std::optional<int>(0));
  // Everything the probe sent has been read once the front saw it go.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Control(R"({"cmd":"sessions"})").find("\"conn\"") == std::string::npos; }));
  // Counted only after the session is gone; taken sooner, a second order still on its way would be
  // missed.
  EXPECT_EQ(front.Requests("ReqOrderInsert").size(), 1u);
  EXPECT_EQ(printed("OnRtnTrade"), 1u);
}

}  // namespace
