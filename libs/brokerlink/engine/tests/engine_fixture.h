// A trade engine over a recording gateway, with hand-driven clocks and no
// worker threads: the tests call the steps and feed the gateway's messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brokerlink/engine/base_ctp_trade.h"
#include "testing/suite_test.h"

namespace brokerlink::test {

// Records what the engine asks of the gateway; the test answers through Send.
class RecordingGateway : public TradeBaseClass {
 public:
  // Notes the call and answers nothing, so a login stays open until the test sends the replies
  // itself.
  void Init(const TradeLoginInfo& login) override {
    ++inits;
    lastFront = login.strFrontAddress;
  }
  bool StartFromConfig() override { return false; }
  void Stop() override { ++stops; }
  void ClearData() override {}
  // Accepts each command with 1 and keeps it in sending order; commands.back() is the latest.
  int SendCommand(const TradeCommand& command) override {
    commands.push_back(command);
    return 1;
  }
  void SetCallBack(TradeMsgCallBack callBack) override { callback = std::move(callBack); }
  // Constant, so the engine's login status in these tests has to come from the messages it
  // receives.
  bool IsLogin() const override { return true; }
  void Relogin() override {}

  // Runs the engine's handler on the calling thread before returning, so a message and its data
  // may be locals of the test. The engine must have set the callback first.
  void Send(const TradeRspMsg& message) const { callback(&message); }

  int inits = 0;
  int stops = 0;
  std::string lastFront;
  std::vector<TradeCommand> commands;
  TradeMsgCallBack callback;
};

// The order of the members matters: engine stands last and is destroyed first, while the clocks,
// config and ticks it refers to still exist. The environment captures this, so a fixture must not
// be moved.
struct EngineFixture {
  suitetest::TempDir folder;
  TradeConfigClass config{folder.path()};
  // Not owned: the engine holds the gateway. Null until a login makes one, and still null if the
  // login type has none.
  RecordingGateway* gateway = nullptr;
  // Three independent clocks: ms measures intervals, hhmmss decides time windows and now gives the
  // stamps. Moving one leaves the others where they are.
  std::int64_t ms = 1000000;
  std::string hhmmss = "100000";
  std::string now = "2025-03-04 10:00:00";
  LastTickStore ticks;
  std::unique_ptr<CSpreadTrade> engine;

  // `adjust` changes the environment before the engine is made.
  explicit EngineFixture(const std::function<void(EngineEnvironment&)>& adjust = nullptr) {
    EngineEnvironment env;
    env.makeGateway = [this](int type) -> std::unique_ptr<TradeBaseClass> {
      // Type 0 has a gateway; for another type the engine gets null and has to fail the login.
      if (type != 0) return nullptr;
      auto made = std::make_unique<RecordingGateway>();
      gateway = made.get();
      return made;
    };
    env.steadyMs = [this] { return ms; };
    env.timeOfDay = [this] { return hhmmss; };
    env.nowText = [this] { return now; };
    env.config = &config;
    env.lastTicks = &ticks;
    env.startWorkers = false;
    // Runs after the defaults are set, so it can replace any of them, and before the environment
    // is moved into the engine.
    if (adjust) adjust(env);
    engine = std::make_unique<CSpreadTrade>(std::move(env));
  }

  // Values that pass the engine's checks; the failure tests spoil one field at a time.
  static BrokerlinkApi::TradeLoginType Login(const std::string& user = "u01") {
    BrokerlinkApi::TradeLoginType login;
    login.strFront = "tcp://127.0.0.1:41205";
    login.strBrokerId = "9999";
    login.strUserId = user;
    login.strPassword = "secret-pw";
    login.strCompanyName = "公司";
    return login;
  }

  // For messages whose type alone matters: pData is not set.
  void Message(int type) const {
    TradeRspMsg m;
    m.rspMsgType = type;
    gateway->Send(m);
  }

  // Account, positions and working orders, as the gateway answers the login.
  void AnswerLogin(const std::vector<PositionDetailRecord>& positions = {}) {
    // Positions have to come before orders. An order answer that arrives first does not finish the
    // login, and the status would stay at logging in.
    Message(MSG_LOGIN_SUCCESS);
    TradeAccountInfo account;
    account.AccountID = "u01";
    TradeRspMsg a;
    a.rspMsgType = MSG_QRY_ACCOUNT;
    a.pData = &account;
    gateway->Send(a);
    TradeRspMsg p;
    p.rspMsgType = MSG_QRY_POSITION;
    p.pData = &positions;
    gateway->Send(p);
    std::vector<EntrustData> none;
    TradeRspMsg o;
    o.rspMsgType = MSG_QRY_ENTRUST;
    o.pData = &none;
    o.pData2 = &none;
    gateway->Send(o);
    // Does the work of the worker thread that startWorkers = false leaves out.
    engine->TradeDataStep();
  }

  void LoginReady(const std::vector<PositionDetailRecord>& positions = {}) {
    engine->LoginCtp(Login());
    AnswerLogin(positions);
    // Inside a helper ASSERT leaves the helper, not the test: the test goes on after the failure
    // is recorded.
    ASSERT_EQ(engine->GetLoginStatus(), BrokerlinkApi::RESPONSE_READY);
  }

  // Status lines oldest first, stamps removed.
  std::vector<std::string> StatusLines() const {
    // The log holds the newest line first, so inserting at the front turns the order round:
    // \"[t2]b\\r\\n[t1]a\\r\\n\" gives a, b. Each line is taken to end in \\r\\n, and the text
    // after the first ']' is kept.
    const std::string all = engine->MsgLog().GetAll();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
      const size_t end = all.find("\r\n", start);
      std::string line = all.substr(start, end - start);
      const size_t close = line.find(']');
      lines.insert(lines.begin(), close == std::string::npos ? line : line.substr(close + 1));
      start = end + 2;
    }
    return lines;
  }
};

}  // namespace brokerlink::test
