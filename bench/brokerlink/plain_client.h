// The plain baseline of the brokerlink benchmark: a C++ client of the same
// CTP-shaped trading interface (thosttraderapi_se.so) with nothing between
// the caller and the API: an order goes out with ReqOrderInsert and counts as
// accepted at the first OnRtnOrder that carries its OrderSysID.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ctpapi/trader_api.h"

class PlainCtpClient : public CThostFtdcTraderSpi {
 public:
  PlainCtpClient();
  ~PlainCtpClient() override;
  PlainCtpClient(const PlainCtpClient&) = delete;
  PlainCtpClient& operator=(const PlainCtpClient&) = delete;

  // Connects, logs in and confirms the settlement; false after 30 s.
  bool Login(const std::string& front, const std::string& broker, const std::string& user,
             const std::string& password);
  // A buy of 1 lot at `price`; waits until the front accepted it (its
  // OrderSysID came back). False after 10 s or a refusal.
  bool OrderAccepted(const std::string& code, double price, std::string& sysId);
  // Cancels the order and waits until the front says so; false after 10 s.
  bool Cancel(const std::string& code, const std::string& exchange, const std::string& sysId);

  void OnFrontConnected() override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* login, CThostFtdcRspInfoField* info, int, bool last) override;
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int,
                                  bool last) override;
  void OnRtnOrder(CThostFtdcOrderField* order) override;
  void OnErrRtnOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*) override;
  void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField*, int, bool) override;

 private:
  bool WaitFor(std::unique_lock<std::mutex>& lock, const bool& flag, std::chrono::seconds limit);

  CThostFtdcTraderApi* m_api = nullptr;
  std::string m_flow;
  std::string m_broker, m_user, m_password;
  int m_requestId = 0;
  long long m_nextRef = 0;
  int m_frontId = 0, m_sessionId = 0;

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_ready = false;
  bool m_failed = false;
  // The order in flight.
  std::string m_ref;
  std::string m_sysId;
  bool m_accepted = false;
  bool m_cancelled = false;
};
