// ctpprobe against simfront: the program's whole road, as a user runs it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testing/simfront.h"
#include "testing/suitesrv.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(CtpProbe, LogsInAndFollowsOneOrderToItsTrade) {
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

TEST(CtpProbe, UnreadableOrderIsAUsageError) {
  std::string out;
  EXPECT_EQ(plat::RunProgram(suitetest::BuiltProgram("ctpprobe"),
                             {"--front", "tcp://127.0.0.1:1", "--broker", "9999", "--user", "u1",
                              "--password", "x", "--order", "rb2505,9,1,3500"},
                             out, true),
            2);
  EXPECT_NE(out.find("--order"), std::string::npos) << out;
}

}  // namespace
