#include "plain_follow.h"

#include <chrono>
#include <map>
#include <vector>

#include "gateways/factory.h"
#include "marketdata/dataserver.h"

PlainFollow::PlainFollow(std::function<void()> onFill, std::function<void(int orderRef)> onMainOrder)
    : m_onFill(std::move(onFill)), m_onMainOrder(std::move(onMainOrder)) {}

PlainFollow::~PlainFollow() {
  {
    std::lock_guard hold(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  if (m_followed) m_followed->Stop();
  if (m_main) m_main->Stop();
}

bool PlainFollow::Start(const Account& followed, const Account& main, int seconds) {
  m_followed = Gateway_Create(GATEWAY_CTP);
  m_main = Gateway_Create(GATEWAY_CTP);
  if (!m_followed || !m_main) return false;
  m_followed->SetCallBack([this](const TradeRspMsg* m) {
    if (m->rspMsgType == MSG_LOGIN_SUCCESS) {
      std::lock_guard hold(m_lock);
      m_followedIn = true;
      m_wake.notify_all();
      return;
    }
    if (m->rspMsgType != MSG_TRADER) return;
    m_onFill();
    {
      std::lock_guard hold(m_lock);
      m_queue.push_back({m->strCode, m->direction, m->realTradeVolume > 0 ? m->realTradeVolume : m->tradedVolume,
                         m->tradePrice});
    }
    m_wake.notify_all();
  });
  m_main->SetCallBack([this](const TradeRspMsg* m) {
    if (m->rspMsgType == MSG_LOGIN_SUCCESS) {
      std::lock_guard hold(m_lock);
      m_mainIn = true;
      m_wake.notify_all();
      return;
    }
    if (m->orderRef > 100000 &&
        (m->rspMsgType == MSG_SUBMIT_SUCCESS || m->rspMsgType == MSG_SUBMIT_FAIL || m->rspMsgType == MSG_ENTRUST ||
         m->rspMsgType == MSG_ENTRUST_FAIL || m->rspMsgType == MSG_ORDER_FAILE || m->rspMsgType == MSG_TRADER))
      m_onMainOrder(m->orderRef);
  });
  for (auto [gateway, account] : {std::pair{m_followed.get(), &followed}, std::pair{m_main.get(), &main}}) {
    TradeLoginInfo login;
    login.strFrontAddress = account->front;
    login.strBrokerId = account->broker;
    login.strUserId = account->user;
    login.strPassword = account->password;
    gateway->Init(login);
  }
  std::unique_lock hold(m_lock);
  if (!m_wake.wait_for(hold, std::chrono::seconds(seconds), [this] { return m_followedIn && m_mainIn; })) return false;
  m_worker = std::thread([this] { Worker(); });
  return true;
}

int PlainFollow::NextOrderRef() const {
  std::lock_guard hold(m_lock);
  return m_nextRef;
}

void PlainFollow::Worker() {
  for (;;) {
    Fill fill;
    int ref = 0;
    {
      std::unique_lock hold(m_lock);
      m_wake.wait(hold, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      fill = m_queue.front();
      m_queue.pop_front();
      ref = m_nextRef++;
    }
    // The same side, the same lots, at the best counter price.
    const bool buy = fill.direction == 3 || fill.direction == 2;
    double price = fill.price;
    std::map<std::string, std::vector<QuoteRecord>> ticks;
    if (Data_GetLastestTickData(fill.code, ticks)) {
      const auto it = ticks.find(fill.code);
      if (it != ticks.end() && !it->second.empty()) {
        const QuoteRecord& q = it->second.size() > 1 ? it->second[1] : it->second[0];
        const double best = buy ? q.askPrice[0] : q.bidPrice[0];
        if (best != 0) price = best;
      }
    }
    TradeCommand command;
    command.commandType = fill.direction;
    command.strCode = fill.code;
    command.vol = fill.lots;
    command.price = price;
    command.orderRef = ref;
    m_main->SendCommand(command);
  }
}
