// The private topic's resume point through the trading core, end to end
// against simfront: right after the login the front sends one call-back the
// library does not know, numbered far ahead of the day's topic; the order the
// core then places and the front fills still reaches the core once, and the
// next connection resumes where the front's topic stands (the front's own
// count of its messages), with a replay at that login recorded no second time.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "broker_road.h"
#include "testing/simfront.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/callback.h"
#include "trading/compose.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"

namespace {

const char* const kContracts =
    "rb2505,SHFE,螺纹钢2505,rb,10,1,20240516,20240516,20250515,20250516,20250520,0.07,0.08,0\n";
const int kPolicyId = 72;
constexpr std::int64_t kForeignNumber = 1'000'000;

Json::Value ParseLine(const std::string& line) {
  Json::Value v;
  std::istringstream(line) >> v;
  return v;
}

// The front's request log: the private-topic resume points the library's
// openings asked for, in order.
std::vector<std::int64_t> ResumePoints(const suitetest::SimFront& front) {
  std::vector<std::int64_t> points;
  for (const std::string& line : front.LogLines()) {
    const Json::Value v = ParseLine(line);
    if (v["event"].asString() == "hello" && v["private"].asString() == "resume")
      points.push_back(v["privateSeq"].asInt64());
  }
  return points;
}

// Where the front's private topic of account u1 stands (its last number).
std::int64_t FrontTopicNumber(const suitetest::SimFront& front) {
  const Json::Value reply = ParseLine(front.Control(R"({"cmd":"sessions"})"));
  for (const Json::Value& session : reply["sessions"])
    if (session["user"].asString() == "u1") return session["privateSeq"].asInt64();
  ADD_FAILURE() << "no session of u1";
  return -1;
}

struct Front {
  const char* name;
  const char* scenario;  // "": the plain front
};

void PrintTo(const Front& front, std::ostream* out) { *out << front.name; }

class CtpResume : public ::testing::TestWithParam<Front> {
 protected:
  void SetUp() override {
    brokerroad::FreshCore("q1001");
    install.write("config/sysset.json", server.userDataSettings());
    install.write("config/InstrumentConfigSim.json", kContracts);
    brokerroad::RegisterStrategy(kPolicyId, "q1001");
    Trade_GetTradeRecord().InitRecord();
    Trade_GetPolicyTrade().DelTradeObj();
  }
  void TearDown() override { brokerroad::CloseCore(); }

  std::string Log() const { return install.read("system/error/formula.txt"); }
  static int BookLong() { return brokerroad::BookLongRb2505(); }
  std::size_t RecordLines() const { return brokerroad::RecordLines(install, "q1001", kPolicyId); }
  // The strategy buys `lots` rb2505 at 3500.
  static void Buy(int lots) {
    TradeVar tv;
    tv.strCode = "rb2505";
    tv.tradeDirection = 3;
    tv.vol = lots;
    tv.price = 3500;
    tv.policyId = kPolicyId;
    tv.strMemo = "策略开仓";
    EXPECT_EQ(Trade_GetPolicyTrade().TradeVarToCommand(tv), kOrderAccepted);
  }
  // The message thread has recorded and uploaded every fill handed to it.
  static bool Settled() { return brokerroad::FillsSettled(); }

  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
};

TEST_P(CtpResume, AForeignCallBackFarAheadSilencesNoFillAndMovesNoResumePoint) {
  suitetest::SimFront::Options options;
  if (*GetParam().scenario) options.scenarios = {GetParam().scenario};
  options.files["accounts.json"] = R"({"accounts":[{"broker":"9999","user":"u1","password":"x","preBalance":1000000}]})";
  suitetest::SimFront front(options);
  Trade_StartRealTrade(brokerroad::FrontLogin(front, "u1", "x"));
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();

  // A call-back no library of ours knows, numbered a million ahead of the day.
  ASSERT_NE(front.Control(R"({"cmd":"push","broker":"9999","user":"u1","cb":"OnRtnInstrumentStatus","seq":)" +
                          std::to_string(kForeignNumber) + R"(,"f":{"InstrumentID":"rb2505"}})")
                .find("\"ok\":true"),
            std::string::npos);

  // The strategy buys one lot; the front fills it at once.
  Buy(1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Settled() && BookLong() == 1 && RecordLines() == 1; },
                                   std::chrono::seconds(30)))
      << Log();
  const std::int64_t topic = FrontTopicNumber(front);
  ASSERT_GT(topic, 0);
  ASSERT_LT(topic, kForeignNumber);

  // The next connection asks to resume from the front's own last number.
  const std::size_t resumedBefore = ResumePoints(front).size();
  front.Control(R"({"cmd":"disconnect"})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return ResumePoints(front).size() > resumedBefore; },
                                   std::chrono::seconds(30)))
      << Log();
  EXPECT_EQ(ResumePoints(front).back(), topic);
  ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_IsRealLogin(); }, std::chrono::seconds(30))) << Log();

  // Two more lots after the relogin: once their fill is in, all the front
  // sent before it (a replay of the first fill among it) has reached the
  // core, which recorded each fill once.
  Buy(2);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Settled() && BookLong() >= 3 && RecordLines() >= 2; },
                                   std::chrono::seconds(30)))
      << Log();
  EXPECT_EQ(RecordLines(), 2u);
  EXPECT_EQ(BookLong(), 3);
}

INSTANTIATE_TEST_SUITE_P(Fronts, CtpResume,
                         ::testing::Values(Front{"plain", ""}, Front{"replay_at_relogin", "replayOnLogin=true"}),
                         [](const ::testing::TestParamInfo<Front>& info) { return std::string(info.param.name); });

}  // namespace
