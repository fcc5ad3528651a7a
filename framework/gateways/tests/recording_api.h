// A stand-in of the CTP library's request side for the gateway's unit tests:
// it records the name of every request (and the ids of the login chain's
// requests, the private-topic subscriptions) and answers with `result`.
#pragma once

#include <string>
#include <vector>

#include "ctpapi/trader_api.h"

// Turns the gateway's outgoing calls into in-memory logs that a test reads afterwards. Each
// request override here ends in Note, which appends the method's name to `requests` and returns
// `result`, so a test sets `result` before it drives the gateway. The callback object is not kept
// and no response is delivered; a test that needs one has to call the callbacks itself. The
// vectors have no lock.
class RecordingApi : public CThostFtdcTraderApi {
 public:
  std::vector<std::string> requests;
  // "BrokerID/UserID" of each ReqAuthenticate and ReqUserLogin, as sent.
  std::vector<std::string> loginIds;
  std::vector<THOST_TE_RESUME_TYPE> privateTopic;  // each SubscribePrivateTopic
  // In CTP 0 means the request was sent; another value makes later requests report a send failure
  // until it is changed back.
  int result = 0;

  // Does not destroy the object, unlike the real library, so the logs stay readable after the
  // gateway lets go and the creator still owns it.
  void Release() override {}
  void Init() override {}
  int Join() override { return 0; }
  const char* GetTradingDay() override { return "20250516"; }
  void RegisterFront(char*) override {}
  void RegisterSpi(CThostFtdcTraderSpi*) override {}
  void SubscribePrivateTopic(THOST_TE_RESUME_TYPE type) override { privateTopic.push_back(type); }
  void SubscribePublicTopic(THOST_TE_RESUME_TYPE) override {}
  // Reads through `f`, so it must not be null; the ids are copied, e.g. broker "b1" and user "u1"
  // give "b1/u1".
  int ReqAuthenticate(CThostFtdcReqAuthenticateField* f, int) override {
    loginIds.push_back(std::string(f->BrokerID) + "/" + f->UserID);
    return Note("ReqAuthenticate");
  }
  int ReqUserLogin(CThostFtdcReqUserLoginField* f, int) override {
    loginIds.push_back(std::string(f->BrokerID) + "/" + f->UserID);
    return Note("ReqUserLogin");
  }
// #Name turns the method's name into the recorded text, so the two cannot differ; the field
// pointer is ignored.
#define RECORD(Name, Field) \
  int Name(Field*, int) override { return Note(#Name); }
  RECORD(ReqUserLogout, CThostFtdcUserLogoutField)
  RECORD(ReqUserPasswordUpdate, CThostFtdcUserPasswordUpdateField)
  RECORD(ReqTradingAccountPasswordUpdate, CThostFtdcTradingAccountPasswordUpdateField)
  RECORD(ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField)
  RECORD(ReqOrderInsert, CThostFtdcInputOrderField)
  RECORD(ReqOrderAction, CThostFtdcInputOrderActionField)
  RECORD(ReqQryOrder, CThostFtdcQryOrderField)
  RECORD(ReqQryTrade, CThostFtdcQryTradeField)
  RECORD(ReqQryInvestorPosition, CThostFtdcQryInvestorPositionField)
  RECORD(ReqQryTradingAccount, CThostFtdcQryTradingAccountField)
  RECORD(ReqQryInvestor, CThostFtdcQryInvestorField)
  RECORD(ReqQryInstrumentMarginRate, CThostFtdcQryInstrumentMarginRateField)
  RECORD(ReqQryInstrumentCommissionRate, CThostFtdcQryInstrumentCommissionRateField)
  RECORD(ReqQryExchangeMarginRate, CThostFtdcQryExchangeMarginRateField)
  RECORD(ReqQryInstrument, CThostFtdcQryInstrumentField)
  RECORD(ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField)
  RECORD(ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField)
  RECORD(ReqQryNotice, CThostFtdcQryNoticeField)
  RECORD(ReqQryInvestorProductGroupMargin, CThostFtdcQryInvestorProductGroupMarginField)
  RECORD(ReqQryTransferSerial, CThostFtdcQryTransferSerialField)
  RECORD(ReqQryAccountregister, CThostFtdcQryAccountregisterField)
  RECORD(ReqQryContractBank, CThostFtdcQryContractBankField)
  RECORD(ReqFromBankToFutureByFuture, CThostFtdcReqTransferField)
  RECORD(ReqFromFutureToBankByFuture, CThostFtdcReqTransferField)
  RECORD(ReqQueryBankAccountMoneyByFuture, CThostFtdcReqQueryAccountField)
#undef RECORD

  int Count(const std::string& request) const {
    int n = 0;
    // Each exact match adds 1, so a misspelled name silently counts 0.
    for (const auto& r : requests) n += r == request;
    return n;
  }

 private:
  // Records before answering, so refused requests are counted too.
  int Note(const char* name) {
    requests.emplace_back(name);
    return result;
  }
};
