// simfront's own view of the demo broker account (see front_account.h).
#include "localsuite/front_account.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "localsuite/demo_front.h"
#include "gateways/factory.h"
#include "localsuite/wait.h"

bool AskFront(const std::function<TradeBaseClass*()>& gateway, int command, const std::function<int()>& answers) {
  const int before = answers();
  TradeCommand query;
  query.commandType = command;
  return WaitFor(
      [&] {
        // A query whose kind is still being answered is not sent: ask again.
        TradeBaseClass* to = gateway();
        return answers() > before ||
               (to && to->SendCommand(query) != kGatewayQueryBusy &&
                WaitFor([&] { return answers() > before; }, std::chrono::seconds(10)));
      },
      std::chrono::seconds(30));
}

TradeLoginInfo DemoAccountLogin(int port) {
  TradeLoginInfo login;
  login.strFrontAddress = "tcp://127.0.0.1:" + std::to_string(port);
  login.strBrokerId = kBroker;
  login.strUserId = kAccount;
  login.strPassword = kAccountPassword;
  login.strBrokerName = "模拟期货";
  return login;
}

bool AskFrontAccount(int port, TradeAccountInfo& account, std::vector<TradeRspMsg>* trades) {
  std::unique_ptr<TradeBaseClass> gateway = Gateway_Create(GATEWAY_CTP);
  if (!gateway) {
    std::printf("  no CTP gateway in this build\n");
    return false;
  }
  // What the gateway's threads report, read on the caller's.
  struct Seen {
    std::mutex lock;
    bool loggedIn = false;
    std::string refused;
    int accountAnswers = 0, tradeAnswers = 0;
    TradeAccountInfo account;
    std::vector<TradeRspMsg> trades;
  } seen;
  gateway->SetCallBack([&seen](const TradeRspMsg* msg) {
    if (!msg) return;
    std::lock_guard lock(seen.lock);
    if (msg->rspMsgType == MSG_LOGIN_SUCCESS) seen.loggedIn = true;
    if (msg->rspMsgType == MSG_LOGIN_FAIL) seen.refused = msg->strMsg.empty() ? "refused" : msg->strMsg;
    if (msg->rspMsgType == MSG_QRY_ACCOUNT) {
      if (const auto* answer = static_cast<const TradeAccountInfo*>(msg->pData)) seen.account = *answer;
      ++seen.accountAnswers;
    }
    if (msg->rspMsgType == MSG_QRY_TODAY_TRADES) {
      seen.trades.clear();
      if (const auto* answer = static_cast<const std::vector<TradeRspMsg>*>(msg->pData)) seen.trades = *answer;
      ++seen.tradeAnswers;
    }
  });
  const TradeLoginInfo login = DemoAccountLogin(port);
  gateway->LoadAuthCode(login.strBrokerName);
  gateway->Init(login);
  std::string refused;
  const bool in = WaitFor(
      [&] {
        std::lock_guard lock(seen.lock);
        refused = seen.refused;
        return seen.loggedIn || !refused.empty();
      },
      std::chrono::seconds(30));
  bool ok = in && refused.empty();
  if (!ok) {
    std::printf("  simfront's account: the login failed: %s\n", refused.empty() ? "no answer within 30 s" : refused.c_str());
  } else if (!AskFront([&] { return gateway.get(); }, COMMAND_QRY_ACCOUNT, [&] {
               std::lock_guard lock(seen.lock);
               return seen.accountAnswers;
             })) {
    std::printf("  simfront's account: no answer to the account query\n");
    ok = false;
  } else if (trades && !AskFront([&] { return gateway.get(); }, COMMAND_QRY_TRADE, [&] {
               std::lock_guard lock(seen.lock);
               return seen.tradeAnswers;
             })) {
    std::printf("  simfront's trades: no answer to the trade query\n");
    ok = false;
  }
  gateway->Stop();
  {
    std::lock_guard lock(seen.lock);
    account = seen.account;
    if (trades) *trades = seen.trades;
  }
  // No call-back runs once the gateway is gone, before `seen` is.
  gateway.reset();
  return ok;
}

void PrintFrontAccount(const TradeAccountInfo& a) {
  std::printf("  simfront account %s: balance %.2f available %.2f margin %.2f commission %.2f close profit %.2f "
              "position profit %.2f\n",
              a.AccountID.c_str(), a.Balance, a.Available, a.CurrMargin, a.Commission, a.CloseProfit,
              a.PositionProfit);
}
