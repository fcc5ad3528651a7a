// The plain baseline client (see plain_client.h).
#include "plain_client.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

namespace {

// Takes the array by reference so that N is the field's own size; text longer than N - 1
// characters is cut without notice.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::strncpy(field, text.c_str(), N - 1);
  field[N - 1] = '\0';
}

}  // namespace

PlainCtpClient::PlainCtpClient() {
  std::string flow = (std::filesystem::temp_directory_path() / "bench-plainctp-XXXXXX").string();
  // mkdtemp fills in the X's in place. m_flow is set only on success, so the destructor removes
  // only a directory made here.
  if (::mkdtemp(flow.data())) m_flow = flow;
}

PlainCtpClient::~PlainCtpClient() {
  if (m_api) {
    // Detached first, so that no callback reaches this object while it is being destroyed; the
    // flow folder goes only after the API that uses it is released.
    m_api->RegisterSpi(nullptr);
    m_api->Release();
  }
  std::error_code ec;
  if (!m_flow.empty()) std::filesystem::remove_all(m_flow, ec);
}

// Called with m_lock held. The flag is a reference, read again under the lock at each wake-up, and
// is tested before sleeping, so an answer that came early is not missed. False means a timeout or
// m_failed, which nothing here clears: after one refusal every later wait fails at once.
bool PlainCtpClient::WaitFor(std::unique_lock<std::mutex>& lock, const bool& flag, std::chrono::seconds limit) {
  return m_changed.wait_for(lock, limit, [&] { return flag || m_failed; }) && !m_failed;
}

bool PlainCtpClient::Login(const std::string& front, const std::string& broker, const std::string& user,
                           const std::string& password) {
  // Stored before Init, because OnFrontConnected reads them on the API's own thread.
  m_broker = broker;
  m_user = user;
  m_password = password;
  m_api = CThostFtdcTraderApi::CreateFtdcTraderApi((m_flow + "/").c_str());
  m_api->RegisterSpi(this);
  // Quick resume delivers only what is sent after login, so returns of earlier orders are not
  // replayed.
  m_api->SubscribePrivateTopic(THOST_TERT_QUICK);
  m_api->SubscribePublicTopic(THOST_TERT_QUICK);
  std::string address = front;
  m_api->RegisterFront(address.data());
  m_api->Init();
  std::unique_lock lock(m_lock);
  return WaitFor(lock, m_ready, std::chrono::seconds(30));
}

// First step of the chain Login waits on: connect, log in, confirm the settlement, then m_ready.
void PlainCtpClient::OnFrontConnected() {
  CThostFtdcReqUserLoginField req{};
  Put(req.BrokerID, m_broker);
  Put(req.UserID, m_user);
  Put(req.Password, m_password);
  m_api->ReqUserLogin(&req, ++m_requestId);
}

void PlainCtpClient::OnRspUserLogin(CThostFtdcRspUserLoginField* login, CThostFtdcRspInfoField* info, int,
                                    bool last) {
  if (!last) return;
  if ((info && info->ErrorID != 0) || !login) {
    std::lock_guard guard(m_lock);
    m_failed = true;
    m_changed.notify_all();
    return;
  }
  // Continues after the highest reference used: "12" gives 13, a blank one gives 1.
  m_nextRef = std::strtoll(login->MaxOrderRef, nullptr, 10) + 1;
  m_frontId = login->FrontID;
  m_sessionId = login->SessionID;
  // CTP takes orders only once the settlement is confirmed, so login alone does not set m_ready.
  CThostFtdcSettlementInfoConfirmField req{};
  Put(req.BrokerID, m_broker);
  Put(req.InvestorID, m_user);
  m_api->ReqSettlementInfoConfirm(&req, ++m_requestId);
}

void PlainCtpClient::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info,
                                                int, bool last) {
  if (!last) return;
  std::lock_guard guard(m_lock);
  (info && info->ErrorID != 0 ? m_failed : m_ready) = true;
  m_changed.notify_all();
}

bool PlainCtpClient::OrderAccepted(const std::string& code, double price, std::string& sysId) {
  CThostFtdcInputOrderField req{};
  Put(req.BrokerID, m_broker);
  Put(req.InvestorID, m_user);
  Put(req.UserID, m_user);
  Put(req.InstrumentID, code);
  {
    // Reset before the request goes out; otherwise flags left by the previous order would end the
    // wait at once, with no number for this one.
    std::lock_guard guard(m_lock);
    m_ref = std::to_string(m_nextRef++);
    m_sysId.clear();
    m_accepted = m_cancelled = false;
    Put(req.OrderRef, m_ref);
  }
  req.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
  req.Direction = THOST_FTDC_D_Buy;
  req.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
  req.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
  req.LimitPrice = price;
  req.VolumeTotalOriginal = 1;
  req.TimeCondition = THOST_FTDC_TC_GFD;
  req.VolumeCondition = THOST_FTDC_VC_AV;
  req.MinVolume = 1;
  req.ContingentCondition = THOST_FTDC_CC_Immediately;
  req.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
  // Sent without holding m_lock, which the callbacks need. A nonzero result means the request was
  // not sent, so there is no answer to wait for.
  if (m_api->ReqOrderInsert(&req, ++m_requestId) != 0) return false;
  std::unique_lock lock(m_lock);
  if (!WaitFor(lock, m_accepted, std::chrono::seconds(10))) return false;
  sysId = m_sysId;
  return true;
}

// Works for the latest order only: OnRtnOrder ignores returns whose reference is not m_ref, so
// cancelling an older one would time out.
bool PlainCtpClient::Cancel(const std::string& code, const std::string& exchange, const std::string& sysId) {
  CThostFtdcInputOrderActionField req{};
  Put(req.BrokerID, m_broker);
  Put(req.InvestorID, m_user);
  Put(req.UserID, m_user);
  Put(req.InstrumentID, code);
  Put(req.ExchangeID, exchange);
  Put(req.OrderSysID, sysId);
  req.ActionFlag = THOST_FTDC_AF_Delete;
  if (m_api->ReqOrderAction(&req, ++m_requestId) != 0) return false;
  std::unique_lock lock(m_lock);
  return WaitFor(lock, m_cancelled, std::chrono::seconds(10));
}

void PlainCtpClient::OnRtnOrder(CThostFtdcOrderField* order) {
  std::lock_guard guard(m_lock);
  // The reference may come back padded, so it is compared as a number: "   13" and "13" both
  // match. Front and session are checked too, since another session of the same user can use the
  // same reference.
  if (m_ref != std::to_string(std::atoll(order->OrderRef)) || order->FrontID != m_frontId || order->SessionID != m_sessionId) return;
  // A return without an OrderSysID has no exchange number yet and does not count as accepted; the
  // first with one ends the wait and supplies the number Cancel needs.
  if (order->OrderSysID[0] != '\0' && !m_accepted) {
    m_sysId = order->OrderSysID;
    m_accepted = true;
  }
  if (order->OrderStatus == THOST_FTDC_OST_Canceled) m_cancelled = true;
  m_changed.notify_all();
}

void PlainCtpClient::OnErrRtnOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*) {
  std::lock_guard guard(m_lock);
  m_failed = true;
  m_changed.notify_all();
}

// A refusal wakes the waiter at once rather than leaving it to the ten-second limit.
void PlainCtpClient::OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) {
  std::lock_guard guard(m_lock);
  m_failed = true;
  m_changed.notify_all();
}
