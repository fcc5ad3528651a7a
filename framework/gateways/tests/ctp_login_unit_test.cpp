// The CTP gateway's login rules that need no front, against a library stand-in
// that records the requests: which result codes stop the automatic
// authentication, ids that do not fit their fields, the login's order
// reference and the private topic's subscription after the login.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "gateways/ctp/ctp_trader_spi.h"
#include "recording_api.h"
#include "testing/suite_test.h"
#include "tradeapi/records.h"

namespace {

// A call-back object on the recording library, with the messages it delivered
// and its log.
struct LoginSpi {
  explicit LoginSpi(const std::string& broker = "9999", const std::string& investor = "u1")
      : spi([this](const TradeRspMsg* m) { messages.push_back(*m); }) {
    File_SetLogFilePath("system/error/formula.txt");
    spi.SetApi(&api);
    spi.SetLoginValues({"tcp://x", broker, investor, "pw", "", "", ""});
  }
  ~LoginSpi() {
    spi.SetApi(nullptr);
    File_SetLogFilePath("");
  }
  // A login answer of the front, then its settlement confirmation.
  void LogIn(const std::string& maxOrderRef, int sessionId = 1, int frontId = 1, const char* day = "20250516") {
    CThostFtdcRspUserLoginField login{};
    std::strcpy(login.TradingDay, day);
    // A longer text is cut to the field, as the library cuts it (the record is zeroed).
    std::memcpy(login.MaxOrderRef, maxOrderRef.data(), std::min(maxOrderRef.size(), sizeof login.MaxOrderRef - 1));
    login.SessionID = sessionId;
    login.FrontID = frontId;
    spi.OnRspUserLogin(&login, nullptr, 1, true);
    spi.OnRspSettlementInfoConfirm(nullptr, nullptr, 2, true);
  }
  std::size_t LogCount(const std::string& text) const {
    const std::string log = install.read("system/error/formula.txt");
    std::size_t n = 0;
    for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
  }

  suitetest::TempInstallDir install;
  std::vector<TradeRspMsg> messages;
  RecordingApi api;
  CTPTraderSpi spi;
};

TEST(CtpLoginRules, CodesThreeAndNinetyStopTheAutomaticAuthentication) {
  const struct {
    int code;
    bool stops;
  } cases[] = {{3, true}, {90, true}, {7, false}, {75, false}, {4097, false}, {15, false}};
  for (const auto& c : cases) {
    LoginSpi l;
    l.spi.OnFrontConnected();
    EXPECT_EQ(l.api.Count("ReqAuthenticate"), 1) << c.code;
    l.spi.CTPResultInfo(MSG_LOGIN_FAIL, c.code, "the broker's", "test");
    l.spi.OnFrontConnected();  // the library's next connection
    EXPECT_EQ(l.api.Count("ReqAuthenticate"), c.stops ? 1 : 2) << c.code;
    // Relogin authenticates at once and lets the reconnections do it again.
    l.spi.Relogin();
    l.spi.OnFrontConnected();
    EXPECT_EQ(l.api.Count("ReqAuthenticate"), c.stops ? 3 : 4) << c.code;
  }
}

TEST(CtpLoginRules, IdsThatDoNotFitTheirFieldsAreRefusedNotCut) {
  const struct {
    std::string broker, investor;
    bool fits;
  } cases[] = {
      {"1234567890", "123456789012345", true},     // 10 and 15 characters: the widths
      {"12345678901", "u1", false},                 // an 11-character broker id
      {"9999", "1234567890123456", false},          // a 16-character investor id
  };
  for (const auto& c : cases) {
    LoginSpi l(c.broker, c.investor);
    l.spi.ReqAuthenticate();
    l.spi.ReqUserLogin();
    const std::string ids = c.broker + "/" + c.investor;
    const std::vector<std::string> sent = c.fits ? std::vector<std::string>{ids, ids} : std::vector<std::string>{};
    EXPECT_EQ(l.api.loginIds, sent) << ids;
    EXPECT_EQ(l.LogCount("认证接口错误"), c.fits ? 0u : 1u) << ids;
    ASSERT_EQ(l.messages.size(), c.fits ? 0u : 1u) << ids;
    if (!c.fits) {
      EXPECT_EQ(l.messages[0].rspMsgType, MSG_LOGIN_FAIL);
      EXPECT_EQ(l.messages[0].strMsg, "经纪公司代码或投资者代码过长");
    }
  }
}

TEST(CtpLoginRules, LoginReferenceIsTakenOnlyWithTenMillionLeftBelowTheLargest) {
  const std::int64_t largest = 2147483647LL - 10000000LL;  // 2137483647
  const struct {
    std::string maxOrderRef;  // with SessionID 1 and FrontID 1: the reference is this + 7
    std::int32_t orderRef;    // of the login message; -1: none taken
    bool refused;
  } cases[] = {
      {std::to_string(largest - 7), static_cast<std::int32_t>(largest), false},
      {std::to_string(largest - 6), -1, true},
      {"2147483640", -1, true},
      {"922337203685", -1, true},  // "9223372036854775807" as the 12-character field holds it
      {"12", 19, false},
  };
  for (const auto& c : cases) {
    LoginSpi l;
    l.LogIn(c.maxOrderRef);
    ASSERT_EQ(l.messages.size(), 1u) << c.maxOrderRef;
    EXPECT_EQ(l.messages[0].rspMsgType, MSG_LOGIN_SUCCESS) << c.maxOrderRef;
    EXPECT_EQ(l.messages[0].orderRef, c.orderRef) << c.maxOrderRef;
    EXPECT_EQ(l.LogCount("不采用"), c.refused ? 1u : 0u) << c.maxOrderRef;
  }
  // A refused reference at a relogin keeps the one taken before.
  LoginSpi l;
  l.LogIn("100");
  l.LogIn("2147483640");
  ASSERT_EQ(l.messages.size(), 2u);
  EXPECT_EQ(l.messages[1].orderRef, 107);
  EXPECT_EQ(l.spi.GetMaxRef(), 107);
}

TEST(CtpLoginRules, AfterTheFirstLoginTheReconnectionsResumeThePrivateTopic) {
  LoginSpi l;
  EXPECT_TRUE(l.api.privateTopic.empty());
  l.LogIn("1");
  EXPECT_EQ(l.api.privateTopic, std::vector<THOST_TE_RESUME_TYPE>{THOST_TERT_RESUME});
  l.LogIn("1");  // a relogin changes nothing more
  EXPECT_EQ(l.api.privateTopic, std::vector<THOST_TE_RESUME_TYPE>{THOST_TERT_RESUME});
}

}  // namespace
