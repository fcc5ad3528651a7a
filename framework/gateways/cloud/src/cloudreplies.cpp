// SimNewTrader: the replies of the cloud trade server and their records.
//
// Every reply arrives on the MQTT loop thread. A reply is taken only when its
// `strUserId` is the account of the current login, and only when each of its
// fields has its type and range (CloudFields); a malformed record carried in
// a multi-part answer is skipped and the answer goes on. Replies that belong
// to one login carry the gateway's instance reference as `orderRef`; order
// and fill replies carry the reference of the order and are taken only for
// orders this gateway sent in this login. Multi-part answers are collected
// until their part with `bIsLast`; the lists handed over are copies that
// live for the call.
#include <algorithm>
#include <cstring>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "gateways/cloud/simnew_trader.h"
#include "platform/json.h"
#include "platform/textlines.h"

#include "cloud_fields.h"

namespace {

const char* const kOrigin = "SimNewTrader::HandCloudCallBack";

bool ParseObject(const std::string& text, Json::Value& out) { return plat::ParseJsonObject(text, out); }

template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Hands the first malformed key to the caller; true when the record is sound.
bool Sound(const CloudFields& f, std::string* malformed) {
  if (malformed) *malformed = f.FirstBad();
  return !f.Malformed();
}

// The keys a position record shares between the reply and the position file.
void FillPosition(CloudFields& f, CThostFtdcInvestorPositionField& p) {
  CopyText(p.InstrumentID, f.Text("strCode"));
  p.PosiDirection = static_cast<char>(f.Int("PosiDirection", 0, kCloudCharCodeMax));
  p.PositionDate = static_cast<char>(f.Int("PositionDate", 0, kCloudCharCodeMax));
  p.YdPosition = f.Int("yesTotalPosition");
  p.Position = f.Int("todayTotalPosition");
  p.TodayPosition = f.Int("todayPosition");
  p.LongFrozen = f.Int("LongFrozen");
  p.ShortFrozen = f.Int("ShortFrozen");
  p.PositionCost = f.Number("positionCost");
  p.OpenCost = f.Number("openCost");
  p.CloseProfit = f.Number("closeProfit");
  p.PositionProfit = f.Number("positionProfit");
  p.UseMargin = f.Number("useMargin");
  p.Commission = f.Number("commission");
  p.PreSettlementPrice = f.Number("preSettlementPrice");
  p.SettlementPrice = f.Number("settlementPrice");
  p.OpenAmount = f.Number("openAmount");
  p.CloseAmount = f.Number("closeAmount");
  p.OpenVolume = f.Int("openVolume", 0, kCloudLotsMax);
  p.CloseVolume = f.Int("closeVolume", 0, kCloudLotsMax);
}

// The position record of `text` into `p` (zero-filled first): false, `p`
// all zero, for an invalid or malformed text.
bool ReadPosition(const std::string& text, CThostFtdcInvestorPositionField& p, std::string* malformed) {
  std::memset(&p, 0, sizeof p);
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return false;
  CloudFields f(o);
  FillPosition(f, p);
  if (Sound(f, malformed)) return true;
  std::memset(&p, 0, sizeof p);
  return false;
}

}  // namespace

TradeRspMsg SimNewTrader::JsonToTradeRspMsg(const std::string& text, std::string* malformed) {
  TradeRspMsg m;
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return m;
  CloudFields f(o);
  m.rspMsgType = f.Int("rspMsgType", 0, kCloudIntMax);
  m.strUserId = f.Text("strUserId");
  m.strCode = f.Text("strCode");
  m.nRequsetId = f.Int("nRequsetId");
  m.direction = f.Int("direction", 0, kCloudDirectionMax);
  m.isCloseToday = f.Flag("isCloseToday");
  m.strMsg = f.Text("strMsg");
  m.strReportNo = f.Text("strReportNo");
  m.strTradeNo = f.Text("strTradeNo");
  m.tradePrice = f.Number("tradePrice");
  m.openPrice = f.Number("openPrice");
  m.orderVolume = f.Int("orderVolume", 0, kCloudLotsMax);
  m.tradedVolume = f.Int("tradedVolume", 0, kCloudLotsMax);
  m.surplusVolume = f.Int("surplusVolume", 0, kCloudLotsMax);
  m.realTradeVolume = f.Int("realTradeVolume", 0, kCloudLotsMax);
  m.tradeTime = f.Int("tradeTime");  // a 32-bit field, widened with its sign
  m.strTradeTime = f.Text("strTradeTime");
  m.orderRef = f.Int("orderRef");
  m.bIsLast = f.Flag("bIsLast");
  if (!Sound(f, malformed)) return TradeRspMsg();
  return m;
}

InstrumentRateInfo SimNewTrader::JsonToCommissionRate(const std::string& text, std::string* malformed) {
  InstrumentRateInfo r;
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return r;
  CloudFields f(o);
  r.strCode = f.Text("strCode");
  r.OpenRatioByMoney = f.Number("OpenRatioByMoney");
  r.OpenRatioByVolume = f.Number("OpenRatioByVolume");
  r.CloseRatioByMoney = f.Number("CloseRatioByMoney");
  r.CloseRatioByVolume = f.Number("CloseRatioByVolume");
  r.CloseTodayRatioByMoney = f.Number("CloseTodayRatioByMoney");
  r.CloseTodayRatioByVolume = f.Number("CloseTodayRatioByVolume");
  if (!Sound(f, malformed)) return InstrumentRateInfo();
  return r;
}

InstrumentRateInfo SimNewTrader::JsonToMarginRate(const std::string& text, std::string* malformed) {
  InstrumentRateInfo r;
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return r;
  CloudFields f(o);
  r.strCode = f.Text("strCode");
  r.LongMarginRatioByMoney = f.Number("LongMarginRatioByMoney");
  r.LongMarginRatioByVolume = f.Number("LongMarginRatioByVolume");
  r.ShortMarginRatioByMoney = f.Number("ShortMarginRatioByMoney");
  r.ShortMarginRatioByVolume = f.Number("ShortMarginRatioByVolume");
  if (!Sound(f, malformed)) return InstrumentRateInfo();
  return r;
}

TradeAccountInfo SimNewTrader::JsonToAccountInfo(const std::string& text, std::string* malformed) {
  TradeAccountInfo a;
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return a;
  CloudFields f(o);
  a.AccountID = f.Text("AccountID");
  a.PreBalance = f.Number("PreBalance");
  a.CurrMargin = f.Number("CurrMargin");
  a.Commission = f.Number("Commission");
  a.CloseProfit = f.Number("CloseProfit");
  a.PositionProfit = f.Number("PositionProfit");
  a.Balance = f.Number("Balance");
  a.Available = f.Number("Available");
  a.TradingDay = f.Text("TradingDay");
  a.ExchangeMargin = f.Number("ExchangeMargin");
  a.MaxMargin = f.Number("MaxMargin");
  a.strCtrlLevel = f.Text("strCtrlLevel");
  a.Deposit = f.Number("Deposit");
  a.Withdraw = f.Number("Withdraw");
  a.WithdrawQuota = f.Number("WithdrawQuota");
  if (!Sound(f, malformed)) return TradeAccountInfo();
  return a;
}

CThostFtdcInvestorPositionField SimNewTrader::JsonToPositionField(const std::string& text, std::string* malformed) {
  CThostFtdcInvestorPositionField p;
  ReadPosition(text, p, malformed);
  return p;
}

CThostFtdcInvestorPositionField SimNewTrader::ParseAllPositionLine(const std::string& line, std::string* malformed) {
  CThostFtdcInvestorPositionField p;
  if (!ReadPosition(line, p, malformed)) return p;  // all zero: never delivered
  if (p.TodayPosition < 0) p.TodayPosition = 0;
  if (p.UseMargin < 0) p.UseMargin = 0;
  if (p.LongFrozen < 0) p.LongFrozen = 0;
  if (p.ShortFrozen < 0) p.ShortFrozen = 0;
  p.CombPosition = p.CombLongFrozen = p.CombShortFrozen = 0;
  p.HedgeFlag = '1';
  return p;
}

EntrustData SimNewTrader::JsonToEntrustData(const std::string& text, std::string* malformed) {
  EntrustData e;
  if (malformed) malformed->clear();
  Json::Value o;
  if (!ParseObject(text, o)) return e;
  CloudFields f(o);
  e.strCode = f.Text("strCode");
  e.direction = f.Int("direction", 0, kCloudDirectionMax);
  e.isCloseToday = f.Flag("isCloseToday") ? 1 : 0;
  e.price = f.Number("price");
  e.orderVolume = f.Int("orderVolume", 0, kCloudLotsMax);
  e.tradedVolume = f.Int("tradedVolume", 0, kCloudLotsMax);
  e.surplusVolume = f.Int("surplusVolume", 0, kCloudLotsMax);
  e.strReportNo = f.Text("strReportNo");
  e.strOpenTime = f.Text("openDate");
  e.strStatusMsg = f.Text("strStatusMsg");
  e.orderRef = f.Int("orderRef");
  if (!Sound(f, malformed)) return EntrustData();
  e.openDate = e.strOpenTime.empty() ? 0 : static_cast<std::int64_t>(Time_StringToTime(e.strOpenTime, 0));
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
  std::string bad;
  TradeRspMsg msg = JsonToTradeRspMsg(text, &bad);
  if (!bad.empty()) {
    Log_Default(kOrigin, "丢弃 用户=%s 回报字段不合格 字段=%s 长度=%d", account.c_str(), bad.c_str(),
                static_cast<int>(text.size()));
    return;
  }
  if (msg.rspMsgType == MSG_NO) return;
  // The reply topic is open to every client: a reply counts only when it
  // names the account of this login.
  if (account.empty() || msg.strUserId != account) {
    Log_Default(kOrigin, "丢弃 用户=%s type=%d strUserId=%s 不是本账户的回报", account.c_str(), msg.rspMsgType,
                plat::ClipForMessage(msg.strUserId).c_str());
    return;
  }
  // A record carried in `strMsg` that is malformed is dropped; the answer it
  // belongs to goes on. (The reply's account decides whose records they are.)
  auto dropRecord = [&](const std::string& why) {
    Log_Default(kOrigin, "丢弃 用户=%s type=%d 记录%s", account.c_str(), msg.rspMsgType, why.c_str());
  };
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
      TradeAccountInfo info = JsonToAccountInfo(msg.strMsg, &bad);
      if (!bad.empty()) return dropRecord("字段不合格 字段=" + bad);
      info.AccountID = msg.strUserId;
      msg.pData = &info;
      msg.strMsg = Broker();
      Deliver(msg);
      return;
    }
    case MSG_QRY_POSITION: {
      if (!logged || !own) return;
      const bool record = msg.strMsg != kCloudNoRecord;
      const TradeRspMsg part = record ? JsonToTradeRspMsg(msg.strMsg, &bad) : TradeRspMsg();
      if (!bad.empty()) dropRecord("字段不合格 字段=" + bad);
      const bool keep = record && bad.empty();
      std::vector<PositionDetailRecord> details;
      {
        std::lock_guard lock(m_lock);
        if (keep) {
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
      const CThostFtdcInvestorPositionField record =
          msg.strMsg != kCloudNoRecord ? JsonToPositionField(msg.strMsg, &bad) : CThostFtdcInvestorPositionField{};
      if (!bad.empty()) {
        dropRecord("字段不合格 字段=" + bad);
      } else if (msg.strMsg != kCloudNoRecord) {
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
      const bool record = msg.strMsg != kCloudNoRecord;
      const EntrustData order = record ? JsonToEntrustData(msg.strMsg, &bad) : EntrustData();
      if (!bad.empty()) dropRecord("字段不合格 字段=" + bad);
      std::vector<EntrustData> working, all;
      {
        std::lock_guard lock(m_lock);
        if (record && bad.empty()) {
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
      const InstrumentRateInfo rate = msg.rspMsgType == MSG_QRY_COMMISION ? JsonToCommissionRate(msg.strMsg, &bad)
                                                                          : JsonToMarginRate(msg.strMsg, &bad);
      if (!bad.empty()) return dropRecord("字段不合格 字段=" + bad);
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
