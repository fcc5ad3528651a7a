// CTPTraderSpi: the connection's state, the login chain, logout, disconnection
// and the reporting of results.
#include "gateways/ctp/ctp_trader_spi.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "ctpfields.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

// The texts this system shows for the broker's and the library's result codes.
const char* ResultText(int code) {
  // One table serves the error ids of answers, the negative results of request calls and the
  // reasons of a disconnection, as their numbers do not collide here. nullptr tells the caller to
  // keep the text it already has.
  switch (code) {
    case 3: return "CTP : 不合法的登录.密码错误或者账户错误.";
    case 7: return "交易所服务器还没准备就绪.";
    case 75: return "CTP : 连续登录失败次数超限，登录被禁止";
    case 90: return "CTP交易服务器无法相应请求,请稍后重试或切换服务器";
    case 4097: return "CTP:断开链接";
    case 4098: return "网络写失败";
    case 8193: return "接收心跳超时";
    case 8194: return "发送心跳失败";
    case 8195: return "网络读失败";
    case -1: return "因网络原因发送失败";
    case -2: return "未处理请求队列总数量超限";
    case -3: return "每秒发送请求数量超限。";
    default: return nullptr;
  }
}

}  // namespace

// Wraps the record of delivered trades in a flow object of its own, so that both constructors
// leave m_flow set and m_delivered taken from it.
CTPTraderSpi::CTPTraderSpi(TradeMsgCallBack callback, std::shared_ptr<CTPDeliveredTrades> delivered)
    : CTPTraderSpi(std::move(callback), std::make_shared<CTPAccountFlow>("", std::move(delivered))) {}

// The last two members read m_flow, as the parameter has been moved from by then. This needs
// m_flow to be declared before them in the class, and the flow passed in must not be null.
CTPTraderSpi::CTPTraderSpi(TradeMsgCallBack callback, std::shared_ptr<CTPAccountFlow> flow)
    : m_callback(std::move(callback)),
      m_flow(std::move(flow)),
      m_delivered(m_flow->Delivered()),
      m_resumeSubscribed(m_flow->Resumes()) {}

CTPTraderSpi::~CTPTraderSpi() {
  Str_SecureClear(m_values.password);
  Str_SecureClear(m_values.authCode);
}

// CTPTrader sets the pointer before it calls Init and clears it before it calls Release, so no
// request starts on a released API object.
void CTPTraderSpi::SetApi(CThostFtdcTraderApi* api) {
  std::lock_guard lock(m_apiLock);
  m_api = api;
}

// The old secrets are wiped before the assignment, which could otherwise free their buffers with
// the text still in them. No lock guards m_values: set it before the API's Init starts the
// call-backs that read it.
void CTPTraderSpi::SetLoginValues(LoginValues values) {
  Str_SecureClear(m_values.password);
  Str_SecureClear(m_values.authCode);
  m_values = std::move(values);
}

// The receiver gets a pointer to the caller's local message, valid only during the call; to keep
// the message it must copy it. Without a receiver the message is dropped.
void CTPTraderSpi::Deliver(const TradeRspMsg& msg) const {
  if (m_callback) m_callback(&msg);
}

TradeRspMsg CTPTraderSpi::NewMsg(int type) const {
  TradeRspMsg msg;
  msg.rspMsgType = type;
  msg.strUserId = m_values.investor;
  return msg;
}

std::int64_t CTPTraderSpi::GetMaxRef() const {
  std::lock_guard lock(m_refLock);
  return m_max_ref;
}

// Overwrites the reference and can therefore lower it, unlike a login, which only raises it. A
// cancel command passes the reference of its order through here.
void CTPTraderSpi::SetMaxRef(int orderRef) {
  std::lock_guard lock(m_refLock);
  m_max_ref = orderRef;
}

// Adds session id, front id and 5 to the reference the front offers: "12" with session 100 and
// front 1 gives 12 + 106 = 118.
std::int64_t CTPTraderSpi::CalMaxOrderRef(const char* maxOrderRef, int sessionId, int frontId) {
  // "" and text give 0; a number beyond 64 bits the nearest end.
  const std::int64_t ref = maxOrderRef ? std::strtoll(maxOrderRef, nullptr, 10) : 0;
  const std::int64_t add = static_cast<std::int64_t>(sessionId) + frontId + 5;  // fits: two ints and 5
  std::int64_t sum = 0;
  // The sum can only overflow when both parts have the same sign, so the sign of add tells which
  // end of the range to return.
  if (__builtin_add_overflow(ref, add, &sum))
    return add > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

namespace {

// An id that does not fit its field (the field's width less its NUL).
template <std::size_t N>
bool TooLong(const std::string& id, const char (&)[N]) {
  // An id of exactly N characters would leave no room for the NUL: in an 11-byte field 10
  // characters fit and 11 do not.
  return id.size() >= N;
}

}  // namespace

// Returns true when there is no failure to report. MSG_IMPORT_MSG goes out at once with the given
// text, past the table and the flag below. For other types a known code replaces the text: -1 with
// an empty text is delivered as "因网络原因发送失败".
bool CTPTraderSpi::CTPResultInfo(int msgType, int code, const std::string& text, const char* funName) {
  TradeRspMsg msg = NewMsg(msgType);
  msg.strMsg = text;
  if (msgType == MSG_IMPORT_MSG) {
    Deliver(msg);
    return true;
  }
  if (const char* known = ResultText(code)) {
    msg.strMsg = known;
    // After these two codes a reconnection no longer authenticates by itself, which would only
    // repeat a refused login. The flag holds until Relogin clears it.
    if (code == 3 || code == 90) m_no_auto_auth = true;
  }
  Log_Default("CTPTraderSpi::CTPResultInfo", "账户=%s rspMsg.rspMsgType=%d  rspMsg.strMsg=%s strFunName=%s",
              msg.strUserId.c_str(), msg.rspMsgType, msg.strMsg.c_str(), funName);
  // Code 0 goes no further than the log, so ReqUserLogin can pass its return value straight in
  // without a sent request raising MSG_LOGIN_FAIL.
  if (code == 0) return true;
  Deliver(msg);
  return false;
}

// ---- Login chain -----------------------------------------------------------------

void CTPTraderSpi::OnFrontConnected() {
  // The library calls this after each reconnection too, so the whole login chain starts again from
  // here unless a refused login or a logout has set the flag. Read once, the flag is logged as it
  // was acted on.
  const bool authenticate = !m_no_auto_auth;
  if (authenticate) ReqAuthenticate();
  Log_Default("CTPTraderSpi::OnFrontConnected", "前置已连接 用户=%s 自动认证=%d", m_values.investor.c_str(),
              authenticate ? 1 : 0);
}

void CTPTraderSpi::ReqAuthenticate() {
  Log_Default("CTPTraderSpi::ReqAuthenticate", "[%s:%d] 用户=%s 经纪公司=%s AppID=%s", __func__, __LINE__,
              m_values.investor.c_str(), m_values.broker.c_str(), m_values.appId.c_str());
  CThostFtdcReqAuthenticateField req{};
  if (TooLong(m_values.broker, req.BrokerID) || TooLong(m_values.investor, req.UserID)) {
    Log_Default("CTPTraderSpi::ReqAuthenticate", "[%s:%d] 认证接口错误!!!", __func__, __LINE__);
    return;
  }
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.UserID, m_values.investor);
  ctpfields::Copy(req.UserProductInfo, m_values.productInfo);
  ctpfields::Copy(req.AuthCode, m_values.authCode);
  ctpfields::Copy(req.AppID, m_values.appId);
  // The authentication always goes out with request id 1.
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqAuthenticate(&req, 1); });
  // The request on the stack holds a second copy of the code, which would otherwise stay in memory
  // after the return.
  ctpfields::Wipe(req.AuthCode);
  Log_Default("CTPTraderSpi::ReqAuthenticate", "[%s:%d]  客户端认证 = [%d] ", __func__, __LINE__, ret);
}

// Clears the flag first, so that later reconnections authenticate by themselves again, and then
// starts the chain at once without waiting for OnFrontConnected.
void CTPTraderSpi::Relogin() {
  m_no_auto_auth = false;
  ReqAuthenticate();
}

void CTPTraderSpi::OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* pRspInfo, int,
                                     bool bIsLast) {
  // Only the last part of an answer moves the chain on; acting on an earlier one could send the
  // login twice.
  if (!bIsLast || !pRspInfo) return;
  if (pRspInfo->ErrorID == 0) {
    ReqUserLogin();
    return;
  }
  const std::string text = Str_ToInternal(pRspInfo->ErrorMsg);
  Log_Default("CTPTraderSpi::OnRspAuthenticate", "验证失败%s front=%s broker=%s userId=%s productInfo=%s appId=%s",
              text.c_str(), m_values.front.c_str(), m_values.broker.c_str(), m_values.investor.c_str(),
              m_values.productInfo.c_str(), m_values.appId.c_str());
  // Sent as MSG_IMPORT_MSG, the broker's own text reaches the receiver unchanged, and the error id
  // does not stop automatic authentication.
  CTPResultInfo(MSG_IMPORT_MSG, pRspInfo->ErrorID, text, "CTPTraderSpi::OnRspAuthenticate");
}

void CTPTraderSpi::ReqUserLogin() {
  Log_Default("CTPTraderSpi::ReqUserLogin", "登录操作  front=%s \r\nbroker=%s \r\nuserId=%s  \r\n",
              m_values.front.c_str(), m_values.broker.c_str(), m_values.investor.c_str());
  CThostFtdcReqUserLoginField req{};
  if (TooLong(m_values.broker, req.BrokerID) || TooLong(m_values.investor, req.UserID)) {
    // Cut, the id would name another broker or investor.
    Log_Default("CTPTraderSpi::ReqUserLogin", "经纪公司代码或投资者代码过长,不登录 经纪公司=%s 用户=%s",
                m_values.broker.c_str(), m_values.investor.c_str());
    // 15 has no entry in ResultText, so the text given here is the one delivered; being non-zero,
    // it counts as a failure.
    CTPResultInfo(MSG_LOGIN_FAIL, 15, "经纪公司代码或投资者代码过长", "CTPTraderSpi::ReqUserLogin");
    return;
  }
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.UserID, m_values.investor);
  ctpfields::Copy(req.Password, m_values.password);
  ctpfields::Copy(req.UserProductInfo, "Quarrix");
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqUserLogin(&req, NextRequestId()); });
  ctpfields::Wipe(req.Password);
  CTPResultInfo(MSG_LOGIN_FAIL, ret, "", "CTPTraderSpi::ReqUserLogin");
}

void CTPTraderSpi::OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                                  int, bool bIsLast) {
  // A missing info structure counts as no error.
  const int errorId = pRspInfo ? pRspInfo->ErrorID : 0;
  const std::string text = pRspInfo ? Str_ToInternal(pRspInfo->ErrorMsg) : std::string();
  // One non-zero value among front id, session id and offered reference is enough to show that a
  // session was opened; an answer with all three zero is not taken as a login.
  const bool session =
      pRspUserLogin && (pRspUserLogin->FrontID != 0 || pRspUserLogin->SessionID != 0 ||
                        std::strtoll(ctpfields::Text(pRspUserLogin->MaxOrderRef).c_str(), nullptr, 10) != 0);
  if (!(bIsLast && errorId == 0 && session)) {
    CTPResultInfo(MSG_LOGIN_FAIL, errorId, text, "CTPTraderSpi::OnRspUserLogin");
    return;
  }
  // A notice of the broker at login.
  if (pRspInfo && text != "正确") CTPResultInfo(MSG_IMPORT_MSG, errorId, text, "CTPTraderSpi::OnRspUserLogin");

  const std::string offeredText = ctpfields::Text(pRspUserLogin->MaxOrderRef);
  const std::int64_t offered = CalMaxOrderRef(offeredText.c_str(), pRspUserLogin->SessionID, pRspUserLogin->FrontID);
  // The margin keeps room for the references counted up during the day. By the figures in the log
  // text below, an offer of 2140000000 is left out, as only 7483647 numbers remain above it.
  const bool usable = offered <= kLargestLoginRef;
  std::int64_t maxRef = 0;
  {
    // CTP identifies an order by front id, session id and reference together, so the three change
    // under one lock.
    std::lock_guard lock(m_refLock);
    m_front_id = pRspUserLogin->FrontID;
    m_session_id = pRspUserLogin->SessionID;
    // A later login of the connection never takes the reference back.
    if (usable) {
      // With 500 in use and 130 offered, the reference stays at 500 and m_lastOrderRef becomes
      // 498.
      m_max_ref = std::max(m_max_ref, offered);
      m_lastOrderRef = m_max_ref - 2;
    }
    maxRef = m_max_ref;
  }
  if (!usable)
    Log_Default("CTPTraderSpi::OnRspUserLogin",
                "MaxOrderRef=%s 算出的报单引用%lld离上限2147483647不足10000000个,不采用,交易核心按自己的报单引用继续",
                offeredText.c_str(), static_cast<long long>(offered));
  Log_Default("CTPTraderSpi::OnRspUserLogin", "CTPTrader 登录成功 m_max_ref=%lld", static_cast<long long>(maxRef));
  m_login_time = std::string(pRspUserLogin->TradingDay) + " " + pRspUserLogin->LoginTime;
  // The key joins broker and investor, as in "9999|u1", because two brokers may use the same
  // investor id.
  m_delivered->BeginDay(m_values.broker + "|" + m_values.investor, ctpfields::Text(pRspUserLogin->TradingDay));
  // Where the topic stands is known now: a later gateway of the account resumes.
  m_flow->SetResumes();
  if (!m_resumeSubscribed) {
    // The reconnections after this login take up the private topic where it
    // was left: what happened while the connection was down comes after the relogin.
    m_resumeSubscribed = true;
    WithApi([](CThostFtdcTraderApi& api) {
      api.SubscribePrivateTopic(THOST_TERT_RESUME);
      return 0;
    });
  }
  m_is_logout = false;
  // The login is not announced yet: m_is_login and MSG_LOGIN_SUCCESS wait for the answer to this
  // confirmation.
  ReqSettlementInfoConfirm();
}

void CTPTraderSpi::ReqSettlementInfoConfirm() {
  Log_Default("CTPTraderSpi::ReqSettlementInfoConfirm", "投资者结算结果确认");
  CThostFtdcSettlementInfoConfirmField req{};
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.InvestorID, m_values.investor);
  WithApi([&](CThostFtdcTraderApi& api) { return api.ReqSettlementInfoConfirm(&req, NextRequestId()); });
}

void CTPTraderSpi::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*,
                                              CThostFtdcRspInfoField* pRspInfo, int, bool bIsLast) {
  if (pRspInfo)
    Log_Default("CTPTraderSpi::OnRspSettlementInfoConfirm", "投资者结算消息=%s",
                Str_ToInternal(pRspInfo->ErrorMsg).c_str());
  if (!bIsLast) return;
  // Only an explicit error stops the chain; an answer without an info structure counts as
  // confirmed.
  if (pRspInfo && pRspInfo->ErrorID != 0) {
    Log_Default("CTPTraderSpi::OnRspSettlementInfoConfirm", "结算结果确认未通过,未登录 用户=%s",
                m_values.investor.c_str());
    return;
  }
  // Set before the message goes out, so a receiver that reacts to it at once finds the connection
  // logged in.
  m_is_login = true;
  TradeRspMsg msg = NewMsg(MSG_LOGIN_SUCCESS);
  {
    // The trading core's own reference counter rises to this one when it is higher.
    std::lock_guard lock(m_refLock);
    // m_max_ref has 64 bits and the message field 32. A bare cast would turn 3000000000 into
    // -1294967296; clamped, it becomes 2147483647.
    msg.orderRef = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(m_max_ref, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }
  msg.strMsg = m_values.broker;
  // Delivered after m_refLock is released, so the receiver may call back into methods that take
  // it.
  Deliver(msg);
}

void CTPTraderSpi::ReqUserLogout() {
  CThostFtdcUserLogoutField req{};
  ctpfields::Copy(req.BrokerID, m_values.broker);
  ctpfields::Copy(req.UserID, m_values.investor);
  // Set before the request goes out, so that a disconnection following the logout does not lead to
  // a new login.
  m_no_auto_auth = true;
  const int ret = WithApi([&](CThostFtdcTraderApi& api) { return api.ReqUserLogout(&req, NextRequestId()); });
  Log_Default("CTPTraderSpi::ReqUserLogout", "退出登录 用户=%s 返回=%d", m_values.investor.c_str(), ret);
}

void CTPTraderSpi::OnRspUserLogout(CThostFtdcUserLogoutField*, CThostFtdcRspInfoField*, int, bool) {
  // With this cleared, a disconnection after the logout returns early in OnFrontDisconnected and
  // reports nothing more.
  m_is_login = false;
  m_is_logout = true;
  TradeRspMsg msg = NewMsg(MSG_LOGOUT);
  msg.orderRef = 0;
  msg.strMsg = m_values.broker;
  Deliver(msg);
}

void CTPTraderSpi::OnFrontDisconnected(int nReason) {
  // Query answers still arriving are lost with the connection.
  m_queriesAnswering = 0;
  // A connection that was not logged in drops silently, so repeated failed connections do not
  // flood the receiver; each lost login is reported once.
  if (!m_is_login) return;
  Log_Default("CTPTraderSpi::OnFrontDisconnected",
              "=================OnFrontDisconnected===================nReason=%d %s账户,网络断开,退出登录了!",
              nReason, m_values.investor.c_str());
  m_is_login = false;
  CTPResultInfo(MSG_FRONT_DISCONNECTED, nReason, "", "CTPTraderSpi::OnFrontDisconnected");
}

void CTPTraderSpi::OnRspError(CThostFtdcRspInfoField* pRspInfo, int, bool) {
  if (!pRspInfo) return;
  const std::string text = Str_ToInternal(pRspInfo->ErrorMsg);
  Log_Default("CTPTraderSpi::OnRspError", "交易错误消息=%s id=%d", text.c_str(), pRspInfo->ErrorID);
  // Passes through the same table as a login result, so error 3 or 90 arriving here also stops
  // automatic authentication.
  CTPResultInfo(MSG_UNKNOW_MSG, pRspInfo->ErrorID, text, "CTPTraderSpi::OnRspError");
}
