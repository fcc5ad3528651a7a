// A test client of the trading library: it records every call-back (name,
// request id, last flag, result, a copy of the record, the thread it came on)
// and can run the login chain by itself.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctpapi/trader_api.h"

namespace simfronttest {

// One call-back, copied so that a test can look at it after the library has taken its record back.
struct Event {
  std::string name;
  int id = 0;
  bool last = false;
  // False when the call-back came without a result record; errorId and errorMsg then keep their
  // defaults.
  bool hasInfo = false;
  int errorId = 0;
  std::string errorMsg;  // GBK, as delivered
  int reason = 0;        // OnFrontDisconnected
  std::thread::id thread;
  // Null when the call-back had no record. The type is erased, but the shared pointer still
  // destroys the object as its real type, and copies of the event share it.
  std::shared_ptr<const void> record;

  // T must be the record type of the call-back named in `name`, and the record must not be null;
  // neither is checked here.
  template <typename T>
  const T& As() const {
    return *static_cast<const T*>(record.get());
  }
  // A missing result counts as success, so events that never have one, such as OnRtnOrder, are ok.
  bool ok() const { return !hasInfo || errorId == 0; }
};

// Cuts the value to N - 1 characters: "abcdef" in a char[4] becomes "abc". The zero fill supplies
// the terminator, which std::string::copy does not write.
template <std::size_t N>
void Put(char (&field)[N], const std::string& value) {
  std::memset(field, 0, N);
  value.copy(field, N - 1);
}

// Call-backs arrive on the library's thread and are stored under m_lock; the test's thread waits
// on m_cv for them. With autoLogin each answer sends the next request: authenticate, log in,
// confirm the settlement.
class Client final : public CThostFtdcTraderSpi {
 public:
  struct Options {
    std::string broker = "9999", user = "u1", password = "x", appId, authCode;
    bool autoLogin = true;  // authenticate, log in and confirm after each connection
    THOST_TE_RESUME_TYPE privateTopic = THOST_TERT_QUICK;
    std::string flowDir;  // "" : a fresh folder of its own, removed afterwards
  };

  explicit Client(const std::string& front) : Client(front, Options{}) {}
  Client(const std::string& front, Options options) : m_options(std::move(options)) {
    std::string flowPath = m_options.flowDir;
    if (flowPath.empty()) {
      std::string flow = (std::filesystem::temp_directory_path() / "ctpflow-XXXXXX").string();
      // mkdtemp writes the folder's real name over the X's. m_flow is set only for a folder made
      // here, and that is what the destructor removes.
      if (::mkdtemp(flow.data())) m_flow = flow;
      flowPath = m_flow;
    }
    m_api = CThostFtdcTraderApi::CreateFtdcTraderApi((flowPath + "/").c_str());
    // The call-back object and the topics must be set before Init, which starts the connection;
    // call-backs can come before the constructor returns.
    m_api->RegisterSpi(this);
    m_api->SubscribePrivateTopic(m_options.privateTopic);
    m_api->SubscribePublicTopic(THOST_TERT_QUICK);
    // RegisterFront takes a non-const char pointer, hence the copy.
    std::string address = front;
    m_api->RegisterFront(address.data());
    m_api->Init();
  }
  ~Client() override {
    // Detached first, so that no call-back is aimed at a client being destroyed. The flow folder
    // goes last, once the library has been released, and the error code keeps a failed removal
    // from throwing.
    m_api->RegisterSpi(nullptr);
    m_api->Release();
    std::error_code ec;
    if (!m_flow.empty()) std::filesystem::remove_all(m_flow, ec);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  CThostFtdcTraderApi& api() { return *m_api; }
  // The first id is 1. The counter is atomic because both the test's thread and the call-backs
  // draw from it.
  int NextId() { return ++m_requestId; }

  // Wait until `done` holds for the events so far (10 s at most).
  bool WaitUntil(const std::function<bool(const std::vector<Event>&)>& done) {
    // `done` runs with m_lock held, so it must not call Events, Names or Wait, which would lock it
    // again. The result is false if the condition still fails when the time is up.
    std::unique_lock lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return done(m_events); });
  }
  // The n-th (1-based) event of that name, waiting for it; null when it did not come.
  const Event* Wait(const std::string& name, int n = 1) {
    // The event is copied out and kept in m_kept, because m_events may move its elements as it
    // grows; the returned pointer stays valid as long as the client. m_kept has no lock, so call
    // this from one thread only.
    std::shared_ptr<const Event> found;
    WaitUntil([&](const std::vector<Event>& events) {
      // Counting starts at the client's first event, not at this call: to wait for another event
      // of the same name, ask for a higher n.
      int seen = 0;
      for (const auto& e : events)
        if (e.name == name && ++seen == n) {
          found = std::make_shared<Event>(e);
          return true;
        }
      return false;
    });
    if (!found) return nullptr;
    m_kept.push_back(found);
    return found.get();
  }
  // A snapshot, so the caller can go through it without the lock while new events arrive.
  std::vector<Event> Events() {
    std::lock_guard guard(m_lock);
    return m_events;
  }
  // Names of the events so far, in order, of the given kinds only.
  std::vector<std::string> Names(const std::vector<std::string>& kinds) {
    std::vector<std::string> out;
    for (const auto& e : Events())
      for (const auto& k : kinds)
        if (e.name == k) out.push_back(e.name);
    return out;
  }

  // True once the login chain has finished (settlement confirmed).
  bool WaitLoggedIn() {
    // Looks at the first confirmation only; after a reconnect use Wait with n = 2. If an earlier
    // step is refused the chain stops, and this returns false after the full wait.
    const Event* e = Wait("OnRspSettlementInfoConfirm");
    return e && e->ok();
  }
  int frontId() const { return m_frontId; }
  int sessionId() const { return m_sessionId; }

  // A limit order; `ref` "" takes the next reference after the login's MaxOrderRef.
  int Order(const std::string& code, char direction, char offset, int volume, double price,
            const std::string& ref = "", const std::string& exchange = "") {
    // Call it after the login has been seen, because that answer sets m_lastRef. With MaxOrderRef
    // "12" the first automatic reference is "13"; a reference given by the caller does not move
    // the counter.
    CThostFtdcInputOrderField f{};
    Put(f.BrokerID, m_options.broker);
    Put(f.InvestorID, m_options.user);
    Put(f.UserID, m_options.user);
    Put(f.InstrumentID, code);
    Put(f.ExchangeID, exchange);
    Put(f.OrderRef, ref.empty() ? std::to_string(++m_lastRef) : ref);
    f.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
    f.Direction = direction;
    f.CombOffsetFlag[0] = offset;
    f.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
    f.LimitPrice = price;
    f.VolumeTotalOriginal = volume;
    // Good for the day with any volume accepted: the order may rest and fill in parts.
    f.TimeCondition = THOST_FTDC_TC_GFD;
    f.VolumeCondition = THOST_FTDC_VC_AV;
    f.MinVolume = 1;
    f.ContingentCondition = THOST_FTDC_CC_Immediately;
    f.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    return m_api->ReqOrderInsert(&f, NextId());
  }

  void OnFrontConnected() override {
    // Recorded before the request goes out, so it stands ahead of the answer in the list. This
    // runs at every connection, so a reconnect goes through the whole chain again.
    Add("OnFrontConnected");
    if (!m_options.autoLogin) return;
    CThostFtdcReqAuthenticateField f{};
    Put(f.BrokerID, m_options.broker);
    Put(f.UserID, m_options.user);
    Put(f.AppID, m_options.appId);
    Put(f.AuthCode, m_options.authCode);
    m_api->ReqAuthenticate(&f, NextId());
  }
  void OnFrontDisconnected(int reason) override {
    Event e;
    e.name = "OnFrontDisconnected";
    e.reason = reason;
    Add(std::move(e));
  }
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* r, CThostFtdcRspInfoField* i, int id,
                         bool last) override {
    // No result record means success, as in Event::ok.
    const bool ok = !i || i->ErrorID == 0;
    Add("OnRspAuthenticate", r, i, id, last);
    if (!m_options.autoLogin || !last || !ok) return;
    CThostFtdcReqUserLoginField f{};
    Put(f.BrokerID, m_options.broker);
    Put(f.UserID, m_options.user);
    Put(f.Password, m_options.password);
    m_api->ReqUserLogin(&f, NextId());
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* i, int id,
                      bool last) override {
    // The record is required too, as its fields are read just below.
    const bool ok = r && (!i || i->ErrorID == 0);
    // Stored before Add: a thread that finds the login event under m_lock is then sure to see
    // these values as well.
    if (ok) {
      m_frontId = r->FrontID;
      m_sessionId = r->SessionID;
      m_lastRef = std::atoi(r->MaxOrderRef);
    }
    Add("OnRspUserLogin", r, i, id, last);
    if (!m_options.autoLogin || !last || !ok) return;
    CThostFtdcSettlementInfoConfirmField f{};
    Put(f.BrokerID, m_options.broker);
    Put(f.InvestorID, m_options.user);
    m_api->ReqSettlementInfoConfirm(&f, NextId());
  }

// The event is named after the method, so tests wait for exactly that name; T decides which record
// is copied.
#define SIMFRONT_RECORD_RSP(Name, T)                                                   \
  void Name(T* r, CThostFtdcRspInfoField* i, int id, bool last) override {             \
    Add(#Name, r, i, id, last);                                                          \
  }
  SIMFRONT_RECORD_RSP(OnRspUserLogout, CThostFtdcUserLogoutField)
  SIMFRONT_RECORD_RSP(OnRspSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
  SIMFRONT_RECORD_RSP(OnRspUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
  SIMFRONT_RECORD_RSP(OnRspOrderInsert, CThostFtdcInputOrderField)
  SIMFRONT_RECORD_RSP(OnRspOrderAction, CThostFtdcInputOrderActionField)
  SIMFRONT_RECORD_RSP(OnRspQryOrder, CThostFtdcOrderField)
  SIMFRONT_RECORD_RSP(OnRspQryTrade, CThostFtdcTradeField)
  SIMFRONT_RECORD_RSP(OnRspQryInvestorPosition, CThostFtdcInvestorPositionField)
  SIMFRONT_RECORD_RSP(OnRspQryInvestorPositionDetail, CThostFtdcInvestorPositionDetailField)
  SIMFRONT_RECORD_RSP(OnRspQryTradingAccount, CThostFtdcTradingAccountField)
  SIMFRONT_RECORD_RSP(OnRspQryInstrument, CThostFtdcInstrumentField)
  SIMFRONT_RECORD_RSP(OnRspQryInstrumentCommissionRate, CThostFtdcInstrumentCommissionRateField)
  SIMFRONT_RECORD_RSP(OnRspQryExchangeMarginRate, CThostFtdcExchangeMarginRateField)
  SIMFRONT_RECORD_RSP(OnRspQrySettlementInfo, CThostFtdcSettlementInfoField)
  SIMFRONT_RECORD_RSP(OnRspQryNotice, CThostFtdcNoticeField)
  SIMFRONT_RECORD_RSP(OnRspQryInvestor, CThostFtdcInvestorField)
#undef SIMFRONT_RECORD_RSP

  void OnRspError(CThostFtdcRspInfoField* i, int id, bool last) override {
    // A bare nullptr gives the template no type to deduce, so one is named; no record is stored.
    Add<int>("OnRspError", nullptr, i, id, last);
  }
  void OnRtnOrder(CThostFtdcOrderField* r) override { Add<CThostFtdcOrderField>("OnRtnOrder", r); }
  void OnRtnTrade(CThostFtdcTradeField* r) override { Add<CThostFtdcTradeField>("OnRtnTrade", r); }
  // These reports have no request id or last flag, so the event keeps 0 and false.
  void OnErrRtnOrderInsert(CThostFtdcInputOrderField* r, CThostFtdcRspInfoField* i) override {
    Add("OnErrRtnOrderInsert", r, i);
  }
  void OnErrRtnOrderAction(CThostFtdcOrderActionField* r, CThostFtdcRspInfoField* i) override {
    Add("OnErrRtnOrderAction", r, i);
  }

 private:
  // The other overloads end here, still on the thread of the call-back, which is why the thread id
  // is taken at this point. The waiters are woken for every event and test their own condition.
  void Add(Event e) {
    e.thread = std::this_thread::get_id();
    std::lock_guard guard(m_lock);
    m_events.push_back(std::move(e));
    m_cv.notify_all();
  }
  void Add(const char* name) {
    Event e;
    e.name = name;
    Add(std::move(e));
  }
  template <typename T>
  void Add(const char* name, const T* record, const CThostFtdcRspInfoField* info = nullptr,
           int id = 0, bool last = false) {
    Event e;
    e.name = name;
    e.id = id;
    e.last = last;
    // The library's record is only good during the call-back, so its contents are copied. A null
    // record, as in an empty query answer, stays null.
    if (record) e.record = std::make_shared<const T>(*record);
    if (info) {
      e.hasInfo = true;
      e.errorId = info->ErrorID;
      e.errorMsg = info->ErrorMsg;
    }
    Add(std::move(e));
  }

  Options m_options;
  // Empty when the caller gave flowDir, so that the caller's folder outlives the client.
  std::string m_flow;
  CThostFtdcTraderApi* m_api = nullptr;
  std::atomic<int> m_requestId{0};
  int m_frontId = 0, m_sessionId = 0;
  // The last order reference used; each successful login sets it anew from MaxOrderRef.
  int m_lastRef = 0;
  std::mutex m_lock;
  std::condition_variable m_cv;
  // Guarded by m_lock and only ever appended to, so positions and counts found earlier still hold.
  std::vector<Event> m_events;
  std::vector<std::shared_ptr<const Event>> m_kept;
};

}  // namespace simfronttest
