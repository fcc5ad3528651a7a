// SimNewTrader: the replies of the cloud trade server and their records.
//
// Every reply arrives on the MQTT loop thread. Replies that belong to one
// login carry the gateway's instance reference as `orderRef`; order and fill
// replies carry the reference of the order and are taken only for orders this
// gateway sent in this login. Multi-part answers are collected until their
// part with `bIsLast`; the lists handed over are copies that live for the call.
#include <cmath>
#include <cstring>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "gateways/cloud/simnew_trader.h"
#include "platform/json.h"

namespace {

const char* const kOrigin = "SimNewTrader::HandCloudCallBack";

int IntOf(const Json::Value& o, const char* key) {
  const Json::Value& v = o[key];
  if (v.isInt()) return v.asInt();
  if (v.isUInt()) return static_cast<int>(v.asUInt());
  if (v.isDouble()) {
    const double d = v.asDouble();
    return std::isfinite(d) && std::fabs(d) < 2147483648.0 ? static_cast<int>(d) : 0;
  }
  if (v.isBool()) return v.asBool() ? 1 : 0;
  return 0;
}

double DoubleOf(const Json::Value& o, const char* key) {
  const Json::Value& v = o[key];
  return v.isNumeric() ? v.asDouble() : 0.0;
}

bool BoolOf(const Json::Value& o, const char* key) {
  const Json::Value& v = o[key];
  if (v.isBool()) return v.asBool();
  if (v.isNumeric()) return v.asDouble() != 0;
  return false;
}

std::string TextOf(const Json::Value& o, const char* key) {
  const Json::Value& v = o[key];
  return v.isString() ? v.asString() : std::string();
}

bool ParseObject(const std::string& text, Json::Value& out) { return plat::ParseJsonObject(text, out); }

template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The keys a position record shares between the reply and the position file.
void FillPosition(const Json::Value& o, CThostFtdcInvestorPositionField& p) {
  CopyText(p.InstrumentID, TextOf(o, "strCode"));
  p.PosiDirection = static_cast<char>(IntOf(o, "PosiDirection"));
  p.PositionDate = static_cast<char>(IntOf(o, "PositionDate"));
  p.YdPosition = IntOf(o, "yesTotalPosition");
  p.Position = IntOf(o, "todayTotalPosition");
  p.TodayPosition = IntOf(o, "todayPosition");
  p.LongFrozen = IntOf(o, "LongFrozen");
  p.ShortFrozen = IntOf(o, "ShortFrozen");
  p.PositionCost = DoubleOf(o, "positionCost");
  p.OpenCost = DoubleOf(o, "openCost");
  p.CloseProfit = DoubleOf(o, "closeProfit");
  p.PositionProfit = DoubleOf(o, "positionProfit");
  p.UseMargin = DoubleOf(o, "useMargin");
  p.Commission = DoubleOf(o, "commission");
  p.PreSettlementPrice = DoubleOf(o, "preSettlementPrice");
  p.SettlementPrice = DoubleOf(o, "settlementPrice");
  p.OpenAmount = DoubleOf(o, "openAmount");
  p.CloseAmount = DoubleOf(o, "closeAmount");
  const double openVolume = DoubleOf(o, "openVolume");
  const double closeVolume = DoubleOf(o, "closeVolume");
  p.OpenVolume = std::isfinite(openVolume) && std::fabs(openVolume) < 2e9 ? static_cast<int>(openVolume) : 0;
  p.CloseVolume = std::isfinite(closeVolume) && std::fabs(closeVolume) < 2e9 ? static_cast<int>(closeVolume) : 0;
}

}  // namespace

TradeRspMsg SimNewTrader::JsonToTradeRspMsg(const std::string& text) {
  TradeRspMsg m;
  Json::Value o;
  if (!ParseObject(text, o)) return m;
  m.rspMsgType = IntOf(o, "rspMsgType");
  m.strUserId = TextOf(o, "strUserId");
  m.strCode = TextOf(o, "strCode");
  m.nRequsetId = IntOf(o, "nRequsetId");
  m.direction = IntOf(o, "direction");
  m.isCloseToday = BoolOf(o, "isCloseToday");
  m.strMsg = TextOf(o, "strMsg");
  m.strReportNo = TextOf(o, "strReportNo");
  m.strTradeNo = TextOf(o, "strTradeNo");
  m.tradePrice = DoubleOf(o, "tradePrice");
  m.openPrice = DoubleOf(o, "openPrice");
  m.orderVolume = IntOf(o, "orderVolume");
  m.tradedVolume = IntOf(o, "tradedVolume");
  m.surplusVolume = IntOf(o, "surplusVolume");
  m.realTradeVolume = IntOf(o, "realTradeVolume");
  m.tradeTime = IntOf(o, "tradeTime");
  m.strTradeTime = TextOf(o, "strTradeTime");
  m.orderRef = IntOf(o, "orderRef");
  m.bIsLast = BoolOf(o, "bIsLast");
  return m;
}

InstrumentRateInfo SimNewTrader::JsonToCommissionRate(const std::string& text) {
  InstrumentRateInfo r;
  Json::Value o;
  if (!ParseObject(text, o)) return r;
  r.strCode = TextOf(o, "strCode");
  r.OpenRatioByMoney = DoubleOf(o, "OpenRatioByMoney");
  r.OpenRatioByVolume = DoubleOf(o, "OpenRatioByVolume");
  r.CloseRatioByMoney = DoubleOf(o, "CloseRatioByMoney");
  r.CloseRatioByVolume = DoubleOf(o, "CloseRatioByVolume");
  r.CloseTodayRatioByMoney = DoubleOf(o, "CloseTodayRatioByMoney");
  r.CloseTodayRatioByVolume = DoubleOf(o, "CloseTodayRatioByVolume");
  return r;
}

InstrumentRateInfo SimNewTrader::JsonToMarginRate(const std::string& text) {
  InstrumentRateInfo r;
  Json::Value o;
  if (!ParseObject(text, o)) return r;
  r.strCode = TextOf(o, "strCode");
  r.LongMarginRatioByMoney = DoubleOf(o, "LongMarginRatioByMoney");
  r.LongMarginRatioByVolume = DoubleOf(o, "LongMarginRatioByVolume");
  r.ShortMarginRatioByMoney = DoubleOf(o, "ShortMarginRatioByMoney");
  r.ShortMarginRatioByVolume = DoubleOf(o, "ShortMarginRatioByVolume");
  return r;
}

TradeAccountInfo SimNewTrader::JsonToAccountInfo(const std::string& text) {
  TradeAccountInfo a;
  Json::Value o;
  if (!ParseObject(text, o)) return a;
  a.AccountID = TextOf(o, "AccountID");
  a.PreBalance = DoubleOf(o, "PreBalance");
  a.CurrMargin = DoubleOf(o, "CurrMargin");
  a.Commission = DoubleOf(o, "Commission");
  a.CloseProfit = DoubleOf(o, "CloseProfit");
  a.PositionProfit = DoubleOf(o, "PositionProfit");
  a.Balance = DoubleOf(o, "Balance");
  a.Available = DoubleOf(o, "Available");
  a.TradingDay = TextOf(o, "TradingDay");
  a.ExchangeMargin = DoubleOf(o, "ExchangeMargin");
  a.MaxMargin = DoubleOf(o, "MaxMargin");
  a.strCtrlLevel = TextOf(o, "strCtrlLevel");
  a.Deposit = DoubleOf(o, "Deposit");
  a.Withdraw = DoubleOf(o, "Withdraw");
  a.WithdrawQuota = DoubleOf(o, "WithdrawQuota");
  return a;
}

CThostFtdcInvestorPositionField SimNewTrader::JsonToPositionField(const std::string& text) {
  CThostFtdcInvestorPositionField p;
  std::memset(&p, 0, sizeof p);
  Json::Value o;
  if (ParseObject(text, o)) FillPosition(o, p);
  return p;
}

CThostFtdcInvestorPositionField SimNewTrader::ParseAllPositionLine(const std::string& line) {
  CThostFtdcInvestorPositionField p;
  std::memset(&p, 0, sizeof p);
  Json::Value o;
  if (!ParseObject(line, o)) return p;
  FillPosition(o, p);
  if (p.TodayPosition < 0) p.TodayPosition = 0;
  if (p.UseMargin < 0) p.UseMargin = 0;
  if (p.LongFrozen < 0) p.LongFrozen = 0;
  if (p.ShortFrozen < 0) p.ShortFrozen = 0;
  p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
  p.HedgeFlag = '1';
  return p;
}

EntrustData SimNewTrader::JsonToEntrustData(const std::string& text) {
  EntrustData e;
  Json::Value o;
  if (!ParseObject(text, o)) return e;
  e.strCode = TextOf(o, "strCode");
  e.direction = IntOf(o, "direction");
  e.isCloseToday = BoolOf(o, "isCloseToday") ? 1 : 0;
  e.price = DoubleOf(o, "price");
  e.orderVolume = IntOf(o, "orderVolume");
  e.tradedVolume = IntOf(o, "tradedVolume");
  e.surplusVolume = IntOf(o, "surplusVolume");
  e.strReportNo = TextOf(o, "strReportNo");
  e.strOpenTime = TextOf(o, "openDate");
  e.openDate = e.strOpenTime.empty() ? 0 : static_cast<std::int64_t>(Time_StringToTime(e.strOpenTime, 0));
  e.strStatusMsg = TextOf(o, "strStatusMsg");
  e.orderRef = IntOf(o, "orderRef");
  return e;
}

bool SimNewTrader::IsOwnOrder(std::int32_t orderRef) const {
  std::lock_guard lock(m_lock);
  return m_sentOrderRefs.count(orderRef) != 0;
}

void SimNewTrader::DeliverPositions(TradeRspMsg msg) {
  std::vector<CThostFtdcInvestorPositionField> positions;
  {
    std::lock_guard lock(m_lock);
    positions.swap(m_QryCodePositionData);
    m_requestTimes.clear();
  }
  Log_Default(kOrigin, "MSG_QRY_CODE_POSITION_INFO  用户=%s m_QryCodePositionData=%d", UserName().c_str(),
              static_cast<int>(positions.size()));
  msg.pData = &positions;
  msg.strMsg = Broker();
  Deliver(msg);
}

void SimNewTrader::HandCloudCallBack(const std::string& text) {
  const std::string account = UserName();
  if (text == "disconnect") {
    // The end of a connection this gateway closed itself is no loss.
    if (m_stopping || m_replacingConnection) {
      m_bLogin = false;
      return;
    }
    TradeRspMsg msg;
    msg.rspMsgType = MSG_FRONT_DISCONNECTED;
    msg.strUserId = account;
    msg.strMsg = "网络异常断开,请查看网络";
    m_bLogin = false;
    Log_Default(kOrigin, "MSG_FRONT_DISCONNECTED m_strUserName=%s   网络断开退出", account.c_str());
    Deliver(msg);
    m_bDisconnected = true;
    return;
  }
  if (text == "connect") {
    if (m_bDisconnected) {
      PostLoginAgain();
      m_bDisconnected = false;
    }
    return;
  }
  TradeRspMsg msg = JsonToTradeRspMsg(text);
  const bool own = msg.orderRef == m_simOrderRef;
  const bool logged = m_bLogin;
  switch (msg.rspMsgType) {
    case MSG_NO:
      return;
    case MSG_LOGIN_SUCCESS:
      if (logged) return;
      m_bLogin = true;
      m_bStartKeepCmd = true;
      m_bWait = false;
      m_nCount = 0;
      msg.strMsg = Broker();
      Log_Default(kOrigin, "MSG_LOGIN_SUCCESS m_strUserName=%s m_bStartKeepCmd为true m_bWait=%d m_nCount=%d",
                  account.c_str(), m_bWait ? 1 : 0, m_nCount.load());
      Deliver(msg);
      return;
    case MSG_LOGIN_FAIL:
      if (logged) return;
      m_bLogin = false;
      m_bStartKeepCmd = false;
      msg.strUserId = account;
      msg.strMsg = Broker();
      Log_Default(kOrigin, "MSG_LOGIN_FAIL m_strUserName=%s m_bStartKeepCmd为false", account.c_str());
      Deliver(msg);
      return;
    case MSG_LOGOUT:
    case MSG_FRONT_DISCONNECTED:
      if (!logged || !own) return;
      if (msg.rspMsgType == MSG_LOGOUT)
        Log_Default(kOrigin,
                    "MSG_LOGOUT m_strUserName=%s   手动退出,一般是外部登陆的账号退出rspMsg.orderRef=%d ,m_simOrderRef=%d",
                    account.c_str(), msg.orderRef, m_simOrderRef);
      msg.strUserId = account;
      m_bLogin = false;
      msg.strMsg = Broker();
      Log_Default(kOrigin, "MSG_FRONT_DISCONNECTED m_strUserName=%s   网络断开退出", account.c_str());
      Deliver(msg);
      return;
    case MSG_SUBMIT_FAIL:
    case MSG_ENTRUST:
    case MSG_TRADER:
    case MSG_ORDER_FAILE:
      if (msg.rspMsgType != MSG_ORDER_FAILE && !logged) return;
      if (!IsOwnOrder(msg.orderRef)) {
        Log_Default(kOrigin, "丢弃 用户=%s type=%d orderRef=%d 不是本次登录发出的委托", account.c_str(), msg.rspMsgType,
                    msg.orderRef);
        return;
      }
      msg.strUserId = account;
      if (msg.rspMsgType == MSG_SUBMIT_FAIL)
        Log_Default(kOrigin, "MSG_SUBMIT_FAIL m_strUserName=%s 合约=%s msg=%s", account.c_str(), msg.strCode.c_str(),
                    msg.strMsg.c_str());
      if (msg.rspMsgType == MSG_ENTRUST || msg.rspMsgType == MSG_TRADER) msg.strMsg = Broker();
      Deliver(msg);
      return;
    case MSG_QRY_ACCOUNT: {
      if (!logged) return;
      // The account reply carries no reference of this login.
      Log_Default(kOrigin, "MSG_QRY_ACCOUNT 用户=%s orderRef=%d", account.c_str(), msg.orderRef);
      TradeAccountInfo info = JsonToAccountInfo(msg.strMsg);
      info.AccountID = msg.strUserId;
      msg.pData = &info;
      msg.strMsg = Broker();
      Deliver(msg);
      return;
    }
    case MSG_QRY_POSITION: {
      if (!logged || !own) return;
      std::vector<PositionDetailRecord> details;
      {
        std::lock_guard lock(m_lock);
        if (msg.strMsg != kCloudNoRecord) {
          const TradeRspMsg part = JsonToTradeRspMsg(msg.strMsg);
          PositionDetailRecord r;
          r.strCode = part.strCode;
          r.direction = part.direction;
          r.dCostPrice = part.tradePrice;
          r.dOpenPrice = part.openPrice;
          r.vol = part.realTradeVolume;
          r.strTradeId = part.strTradeNo;
          r.strOpenTime = part.strTradeTime;
          r.nOpenToday = part.isCloseToday ? 1 : 0;
          m_positionDetails.push_back(r);
        }
        if (msg.bIsLast) details = m_positionDetails;
      }
      if (!msg.bIsLast) return;
      msg.pData = &details;
      msg.strMsg = Broker();
      msg.strUserId = account;
      Deliver(msg);
      return;
    }
    case MSG_QRY_CODE_POSITION_INFO: {
      if (!logged || !own) return;
      Log_Default(kOrigin, "MSG_QRY_CODE_POSITION_INFO");
      if (msg.strMsg != kCloudNoRecord) {
        const CThostFtdcInvestorPositionField record = JsonToPositionField(msg.strMsg);
        std::lock_guard lock(m_lock);
        if (m_QryCodePositionData.empty()) m_requestTimes.clear();
        const auto it = m_requestTimes.find(msg.nRequsetId);
        if (it == m_requestTimes.end()) {
          m_QryCodePositionData.push_back(record);
          m_requestTimes[msg.nRequsetId] = msg.tradeTime;
        } else {
          Log_Default(kOrigin, "警告 用户=%s time=%lld requestid=%d m_simOrderRef=%d  strMsg=%s %s", account.c_str(),
                      static_cast<long long>(msg.tradeTime), msg.nRequsetId, m_simOrderRef, msg.strMsg.c_str(),
                      it->second != msg.tradeTime ? "数据延时了了" : "数据重复了");
        }
      }
      if (msg.bIsLast) DeliverPositions(msg);
      return;
    }
    case MSG_QRY_ENTRUST: {
      if (!logged || !own) return;
      std::vector<EntrustData> working, all;
      {
        std::lock_guard lock(m_lock);
        if (msg.strMsg != kCloudNoRecord) {
          const EntrustData order = JsonToEntrustData(msg.strMsg);
          if (order.surplusVolume != 0) m_workingOrders.push_back(order);
          m_allOrders.push_back(order);
        }
        if (msg.bIsLast) {
          working = m_workingOrders;
          all = m_allOrders;
        }
      }
      if (!msg.bIsLast) return;
      msg.pData = &working;
      msg.pData2 = &all;
      msg.strMsg = Broker();
      msg.strUserId = account;
      Deliver(msg);
      return;
    }
    case MSG_QRY_COMMISION:
    case MSG_QRY_MARGIN: {
      if (!logged || !own) return;
      if (msg.rspMsgType == MSG_QRY_COMMISION) msg.strUserId = account;
      const InstrumentRateInfo rate = msg.rspMsgType == MSG_QRY_COMMISION ? JsonToCommissionRate(msg.strMsg)
                                                                          : JsonToMarginRate(msg.strMsg);
      msg.pData = &rate;
      msg.strMsg = Broker();
      Deliver(msg);
      return;
    }
    case kCloudHeartbeatReply:
      if (!own) return;
      m_bWait = false;
      ++m_keepAnswered;
      if (!logged && m_heartbeatRelogins < 3) {
        Log_Default(kOrigin, "MSG_SERVER_HEARTBEAT  用户=%s  重新登陆", account.c_str());
        ++m_heartbeatRelogins;
        PostLoginAgain();
      }
      return;
    case kCloudPositionsFromWeb:
      if (!logged || !own) return;
      if (msg.strMsg == kCloudNoRecord) Log_Default(kOrigin, "MSG_COMMAND_QRY_POSITION_WEB");
      RspAllPosition();
      return;
    default:
      Log_Default(kOrigin, "未知消息 rspMsg.rspMsgType id=%d", msg.rspMsgType);
      Deliver(msg);
      return;
  }
}
