// SimNewTrader: commands of the trading core, the keep-alive and the second
// sending of each position query.
#include <cstdio>

#include "foundation/log.h"
#include "gateways/cloud/simnew_trader.h"

namespace {

// The position query as the cloud server numbers it.
constexpr int kCloudPositionQuery = 30;
constexpr std::int64_t kKeepAliveMs = 30000;
constexpr std::int64_t kReQueryMs = 8000;

std::string Amount2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

int SimNewTrader::SendCommand(const TradeCommand& command) {
  switch (command.commandType) {
    case COMMAND_SHORT_BUY:
    case COMMAND_SHORT_SELL:
    case COMMAND_LONG_BUY:
    case COMMAND_LONG_SELL:
    case COMMAND_CANCEL_ORDER:
      Log_Default("SimNewTrader::SendCommand", "发单交易 %s账户 合约=%s 手数=%d orderRef=%d",
                  command.strAccountId.c_str(), command.strCode.c_str(), command.vol, command.orderRef);
      SendOrderToServer(command);
      break;
    case COMMAND_QRY_ACCOUNT:
      RspAccount();
      break;
    case COMMAND_QRY_POSITION: {
      TradeCommand query = command;
      query.commandType = kCloudPositionQuery;
      int expected = 0;
      m_reQueryCount.compare_exchange_strong(expected, 1);
      m_lastPositionQuery = Now();
      {
        std::lock_guard lock(m_lock);
        m_QryCodePositionData.clear();
        m_requestTimes.clear();
      }
      Log_Default("SimNewTrader::SendCommand", "%s账户 COMMAND_QRY_POSITION", command.strAccountId.c_str());
      SendQryToTradeServer(query);
      break;
    }
    case COMMAND_QRY_POSITION_DETAIL:
      {
        std::lock_guard lock(m_lock);
        m_positionDetails.clear();
      }
      SendQryToTradeServer(command);
      break;
    case COMMAND_QRY_ORDER:
      {
        std::lock_guard lock(m_lock);
        m_workingOrders.clear();
        m_allOrders.clear();
      }
      RspEntrust();
      break;
    case COMMAND_QRY_TRADE:
      {
        std::lock_guard lock(m_lock);
        m_todayTrades.clear();
      }
      RspTodayTrade();
      break;
    case COMMAND_QRY_ACCOUNTREGISTER:
      RspContractBank();
      break;
    case COMMAND_QRY_TRANSFER_SERIAL:
      GetTransferSerial();
      SendQryToTradeServer(command);
      break;
    case COMMAND_REQ_FUTURE_TO_BANK:
    case COMMAND_REQ_BANK_TO_TUTURE: {
      TradeCommand query = command;
      query.strOrderSysID = Amount2(command.bank.dTradeAmount);
      SendQryToTradeServer(query);
      break;
    }
    default:
      SendQryToTradeServer(command);
      break;
  }
  return 1;
}

int SimNewTrader::SendQryToTradeServer(const TradeCommand& command) {
  CloudQueryRecord query;
  CloudTradeCommand envelope;
  std::string topic;
  {
    std::lock_guard lock(m_lock);
    query.strUserName = m_ctpInfo.strCtpAccount;
    query.strBroker = m_ctpInfo.brokerID;
    envelope.strClientName = m_ctpInfo.strQrxUserName;
    topic = m_strServerTopic;
  }
  query.strCode = command.strCode;
  query.nQryCmd = command.commandType;
  query.strReportNo = command.strOrderSysID;
  query.strExchangeId = std::to_string(m_simOrderRef);
  std::printf("发送到服务器的 m_simOrderRef=%d\n", m_simOrderRef);
  envelope.cmd = CLOUD_CMD_QUERY;
  envelope.strCmdContent = query.ToJsonString();
  const std::string text = envelope.ToJsonString();
  Log_Default("SimNewTrader::SendQryToTradeServer", "发送到服务器的指令数据 %s", text.c_str());
  return m_MqttCloudTradeServer.PublishTopic(topic, text);
}

void SimNewTrader::OrderFailed(const TradeCommand& command, const std::string& text) {
  TradeRspMsg msg;
  msg.rspMsgType = MSG_ORDER_FAILE;
  msg.strUserId = UserName();
  msg.strCode = command.strCode;
  msg.direction = command.commandType;
  msg.orderVolume = command.vol;
  msg.tradePrice = command.price;
  msg.orderRef = command.orderRef;
  msg.strMsg = text;
  Deliver(msg);
}

bool SimNewTrader::SendOrderToServer(const TradeCommand& command) {
  const bool cancel = command.commandType == COMMAND_CANCEL_ORDER;
  if (command.strCode.empty()) {
    Log_Default("SimNewTrader::SendOrderToServer", "发送合约为空,错误");
    if (!cancel) OrderFailed(command, "发送合约为空,错误");
    return false;
  }
  if (!cancel && command.vol == 0) {
    Log_Default("SimNewTrader::SendOrderToServer", "发送合约%s下单量为0,错误", command.strCode.c_str());
    OrderFailed(command, "发送合约" + command.strCode + "下单量为0,错误");
    return false;
  }
  CloudOrderRecord order;
  CloudTradeCommand envelope;
  std::string topic;
  {
    std::lock_guard lock(m_lock);
    order.strUserName = m_ctpInfo.strCtpAccount;
    order.strBroker = m_ctpInfo.brokerID;
    envelope.strClientName = m_ctpInfo.strQrxUserName;
    topic = m_strServerTopic;
    if (!cancel) m_sentOrderRefs.insert(command.orderRef);
  }
  order.strCode = command.strCode;
  order.dTriggerPrice = command.price;
  order.nDirect = command.commandType;
  order.vol = command.vol;
  order.bCloseToday = command.bCloseToday != 0;
  order.orderRef = command.orderRef;
  order.priceType.assign(1, command.nHedgeFlag != 0 ? 'f' : 'd');
  order.strOrderSysID = command.strOrderSysID;
  envelope.cmd = CLOUD_CMD_ORDER;
  envelope.strCmdContent = order.ToJsonString();
  const int rc = m_MqttCloudTradeServer.PublishTopic(topic, envelope.ToJsonString());
  if (rc != 0) {
    Log_Default("SimNewTrader::SendOrderToServer", "发送失败 合约=%s orderRef=%d rc=%d", command.strCode.c_str(),
                command.orderRef, rc);
    if (!cancel) {
      std::lock_guard lock(m_lock);
      m_sentOrderRefs.erase(command.orderRef);
    }
    if (!cancel) OrderFailed(command, "发送到交易服务器失败");
    return false;
  }
  return true;
}

void SimNewTrader::KeepCmdToTradeServer() {
  ReSendCommand();
  if (!m_bStartKeepCmd) return;
  const std::int64_t now = Now();
  std::int64_t expected = -1;
  m_keepStamp.compare_exchange_strong(expected, now);
  if (now - m_keepStamp <= kKeepAliveMs) return;
  const std::string account = UserName();
  if (!m_bLogin && !m_bWait) {
    m_MqttCloudTradeServer.reconnect();
    Log_Default("SimNewTrader::KeepCmdToTradeServer", "m_bLogin == false && m_bWait == false %s账户已经退出了,但一直登陆不上",
                account.c_str());
  }
  if (!m_bWait) {
    m_nKeepCount = 0;
  } else {
    ++m_nKeepCount;
    Log_Default("SimNewTrader::KeepCmdToTradeServer", "KeepCmdToTradeServer2 m_bLogin=%d m_bWait=%d nCount=%d %s账户",
                m_bLogin ? 1 : 0, m_bWait ? 1 : 0, m_nKeepCount.load(), account.c_str());
    m_MqttCloudTradeServer.reconnect();
    m_MqttCloudTradeServer.SubTopic(account);
    if (m_nKeepCount > 2) {
      if (m_bLogin.exchange(false)) {
        TradeRspMsg msg;
        msg.rspMsgType = MSG_FRONT_DISCONNECTED;
        msg.strUserId = account;
        Deliver(msg);
      }
      Log_Default("SimNewTrader::KeepCmdToTradeServer",
                  "====KeepCmdToTradeServer要退出模拟了 m_bLogin=%d m_bWait=%d nCount=%d %s账户====", m_bLogin ? 1 : 0,
                  m_bWait ? 1 : 0, m_nKeepCount.load(), account.c_str());
      m_bWait = false;
      return;
    }
  }
  CloudTradeCommand envelope;
  std::string topic;
  {
    std::lock_guard lock(m_lock);
    envelope.strClientName = m_ctpInfo.strQrxUserName;
    topic = m_strServerTopic;
  }
  envelope.cmd = CLOUD_CMD_KEEP_ALIVE;
  envelope.strCmdContent = std::to_string(m_simOrderRef);
  m_MqttCloudTradeServer.PublishTopic(topic, envelope.ToJsonString());
  m_bWait = true;
  m_keepStamp = now;
}

void SimNewTrader::ReSendCommand() {
  const std::int64_t now = Now();
  if (now - m_lastPositionQuery <= kReQueryMs) return;
  if (m_reQueryCount > 0) {
    --m_reQueryCount;
    {
      std::lock_guard lock(m_lock);
      m_requestTimes.clear();
      m_QryCodePositionData.clear();
    }
    TradeCommand query;
    query.commandType = kCloudPositionQuery;
    SendQryToTradeServer(query);
    Log_Default("SimNewTrader::ReSendCommand", "%s账户 COMMAND_QRY_POSITION ReSendCommand", UserName().c_str());
  }
  m_lastPositionQuery = now;
}
