// The CTP-shaped trading interface: requests go out through a
// `CThostFtdcTraderApi`, answers come back to the caller's
// `CThostFtdcTraderSpi`.
//
//   CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi("flow/");
//   api->RegisterSpi(&spi);
//   api->SubscribePrivateTopic(THOST_TERT_QUICK);
//   api->SubscribePublicTopic(THOST_TERT_QUICK);
//   api->RegisterFront(const_cast<char*>("tcp://127.0.0.1:41205"));
//   api->Init();                       // connects on the library's own thread
//   ...                                // spi.OnFrontConnected() -> ReqAuthenticate ...
//   api->RegisterSpi(nullptr);
//   api->Release();                    // no call-back runs after Release returns
//
// Threads: every call-back of one API object runs on one thread of the library,
// never on the thread that called a request. Requests may be sent from any
// thread, also from inside a call-back.
//
// Requests return 0 when the request left, -1 when it could not be sent (no
// connection to the front), -2 when too many queries are waiting for their
// answer, -3 when queries were sent faster than the front allows per second.
// The last two limits are announced by the front; without them no query is
// refused.
//
// Answers to one request come as a series of call-backs with the request id
// it was sent with; only the last one has `bIsLast` set. A series without
// records is one call-back with a null record. `pRspInfo` is null when the
// front sent no result (success); otherwise ErrorID 0 means success.
//
// The library reconnects by itself after a broken connection: the Spi sees
// OnFrontDisconnected(reason) and, once the front answers again,
// OnFrontConnected; a new connection is a new session and has to log in again.
// Reasons: 0x1001 the connection was closed or could not be read, 0x1002 it
// could not be written, 0x2003 the front sent something that is not a message;
// a front that says why it closes the connection gives its own reason.
#pragma once

#include "ctpapi/trader_fields.h"

// Which messages of a topic the front sends after login. The mode is read at
// the start of each connection, so a change applies from the next one (e.g.
// quick for the first login, resume for the reconnections after it).
//
// The private topic is numbered within a trading day. The library passes a
// message on only when its number is above the last one it has seen (or, in
// quick mode, above where the login found the topic) in that trading day: a
// repeated or replayed message is dropped. A message that arrives while no
// Spi is registered is not seen (the flow stays before it, for a later object
// that resumes the flow). A connection in restart mode asks for the whole
// day again and starts from 0; a new trading day starts afresh.
//
// Only the topic's own call-backs (order states and trades, order and cancel
// errors, the bank transfers' notices) move its number on. A call-back the
// library does not know is passed over whatever it carries, and logged once
// by name; a number more than 1,000,000 above where the topic stands (the
// last one seen, or where the login found it) is logged and not taken: its
// message is passed on, the topic stays where it was. The log is
// "ctpapi.log" in the flow folder (standard error without one).
enum THOST_TE_RESUME_TYPE {
  THOST_TERT_RESTART = 0,  // everything of the trading day
  THOST_TERT_RESUME = 1,   // what this API object has not seen yet (from the start for a new one)
  THOST_TERT_QUICK = 2,    // only what is published after the login
  THOST_TERT_NONE = 3,     // nothing
};

class CThostFtdcTraderSpi {
 public:
  // Connection to the front is up (a fresh session: log in next).
  virtual void OnFrontConnected() {}
  // Connection lost; the library keeps trying to reconnect.
  virtual void OnFrontDisconnected(int nReason) { (void)nReason; }
  // Not called by this library (no heartbeat on its connections).
  virtual void OnHeartBeatWarning(int nTimeLapse) { (void)nTimeLapse; }

  virtual void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField,
                                 CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pRspAuthenticateField, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin,
                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pRspUserLogin, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout,
                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pUserLogout, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                       CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast) {
    (void)pUserPasswordUpdate, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspTradingAccountPasswordUpdate(
      CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pTradingAccountPasswordUpdate, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspSettlementInfoConfirm(
      CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pSettlementInfoConfirm, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }

  // An order the front refused (the request's own record comes back).
  virtual void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder,
                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInputOrder, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  // A cancel the front refused.
  virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInputOrderAction, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }

  virtual void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo,
                             int nRequestID, bool bIsLast) {
    (void)pOrder, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo,
                             int nRequestID, bool bIsLast) {
    (void)pTrade, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                        bool bIsLast) {
    (void)pInvestorPosition, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {
    (void)pTradingAccount, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor,
                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInvestor, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInstrumentMarginRate(
      CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInstrumentMarginRate, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInstrumentCommissionRate(
      CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInstrumentCommissionRate, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* pExchangeMarginRate,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                          bool bIsLast) {
    (void)pExchangeMarginRate, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInstrument, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {
    (void)pSettlementInfo, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInvestorPositionDetail(
      CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInvestorPositionDetail, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) {
    (void)pNotice, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryInvestorProductGroupMargin(
      CThostFtdcInvestorProductGroupMarginField* pInvestorProductGroupMargin,
      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pInvestorProductGroupMargin, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                      bool bIsLast) {
    (void)pTransferSerial, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister,
                                       CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                       bool bIsLast) {
    (void)pAccountregister, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                    bool bIsLast) {
    (void)pContractBank, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                             CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                             bool bIsLast) {
    (void)pReqTransfer, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                             CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                             bool bIsLast) {
    (void)pReqTransfer, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                                  CThostFtdcRspInfoField* pRspInfo,
                                                  int nRequestID, bool bIsLast) {
    (void)pReqQueryAccount, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }

  // An answer the front could not give with the request's own call-back.
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }

  // Private topic: every state change of the investor's orders and every trade,
  // whichever session placed the order; each message of a trading day once
  // (see THOST_TE_RESUME_TYPE).
  virtual void OnRtnOrder(CThostFtdcOrderField* pOrder) { (void)pOrder; }
  virtual void OnRtnTrade(CThostFtdcTradeField* pTrade) { (void)pTrade; }
  virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder,
                                   CThostFtdcRspInfoField* pRspInfo) {
    (void)pInputOrder, (void)pRspInfo;
  }
  virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction,
                                   CThostFtdcRspInfoField* pRspInfo) {
    (void)pOrderAction, (void)pRspInfo;
  }
  virtual void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) {
    (void)pRspTransfer;
  }
  virtual void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) {
    (void)pRspTransfer;
  }
  virtual void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) {
    (void)pNotifyQueryAccount;
  }
  virtual void OnErrRtnBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                            CThostFtdcRspInfoField* pRspInfo) {
    (void)pReqTransfer, (void)pRspInfo;
  }
  virtual void OnErrRtnFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                            CThostFtdcRspInfoField* pRspInfo) {
    (void)pReqTransfer, (void)pRspInfo;
  }
  virtual void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                                CThostFtdcRspInfoField* pRspInfo) {
    (void)pReqQueryAccount, (void)pRspInfo;
  }

 protected:
  virtual ~CThostFtdcTraderSpi() = default;
};

class CThostFtdcTraderApi {
 public:
  // A new API object. `pszFlowPath` is a folder (ending in '/') where the
  // library keeps its connection files; it must exist, "" means the working
  // folder. Its file "ctpapi.flow" holds the trading day and number of the
  // last private-topic message seen, from which THOST_TERT_RESUME goes on in
  // a later object. The object lives until Release().
  static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
  // Version text of the library.
  static const char* GetApiVersion();

  // Stop the library's thread, close the connection, delete the object. No
  // call-back runs after it returns (called from a call-back, the current one
  // is the last).
  virtual void Release() = 0;
  // Start connecting to the registered fronts (once).
  virtual void Init() = 0;
  // Wait until the object is released; returns 0.
  virtual int Join() = 0;
  // Trading day announced by the front ("YYYYMMDD"; "" before the first connection).
  virtual const char* GetTradingDay() = 0;
  // Add a front address "tcp://host:port"; several are tried in turn.
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  // The object that receives the call-backs (null: none from now on).
  virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
  virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
  virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;

  virtual int ReqAuthenticate(CThostFtdcReqAuthenticateField* pReqAuthenticateField,
                              int nRequestID) = 0;
  virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
  virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
  virtual int ReqUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                                    int nRequestID) = 0;
  virtual int ReqTradingAccountPasswordUpdate(
      CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
      int nRequestID) = 0;
  virtual int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                       int nRequestID) = 0;
  virtual int ReqOrderInsert(CThostFtdcInputOrderField* pInputOrder, int nRequestID) = 0;
  virtual int ReqOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                             int nRequestID) = 0;

  virtual int ReqQryOrder(CThostFtdcQryOrderField* pQryOrder, int nRequestID) = 0;
  virtual int ReqQryTrade(CThostFtdcQryTradeField* pQryTrade, int nRequestID) = 0;
  virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* pQryInvestorPosition,
                                     int nRequestID) = 0;
  virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* pQryTradingAccount,
                                   int nRequestID) = 0;
  virtual int ReqQryInvestor(CThostFtdcQryInvestorField* pQryInvestor, int nRequestID) = 0;
  virtual int ReqQryInstrumentMarginRate(
      CThostFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate, int nRequestID) = 0;
  virtual int ReqQryInstrumentCommissionRate(
      CThostFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate,
      int nRequestID) = 0;
  virtual int ReqQryExchangeMarginRate(
      CThostFtdcQryExchangeMarginRateField* pQryExchangeMarginRate, int nRequestID) = 0;
  virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;
  virtual int ReqQrySettlementInfo(CThostFtdcQrySettlementInfoField* pQrySettlementInfo,
                                   int nRequestID) = 0;
  virtual int ReqQryInvestorPositionDetail(
      CThostFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail, int nRequestID) = 0;
  virtual int ReqQryNotice(CThostFtdcQryNoticeField* pQryNotice, int nRequestID) = 0;
  virtual int ReqQryInvestorProductGroupMargin(
      CThostFtdcQryInvestorProductGroupMarginField* pQryInvestorProductGroupMargin,
      int nRequestID) = 0;

  virtual int ReqQryTransferSerial(CThostFtdcQryTransferSerialField* pQryTransferSerial,
                                   int nRequestID) = 0;
  virtual int ReqQryAccountregister(CThostFtdcQryAccountregisterField* pQryAccountregister,
                                    int nRequestID) = 0;
  virtual int ReqQryContractBank(CThostFtdcQryContractBankField* pQryContractBank,
                                 int nRequestID) = 0;
  virtual int ReqFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                          int nRequestID) = 0;
  virtual int ReqFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer,
                                          int nRequestID) = 0;
  virtual int ReqQueryBankAccountMoneyByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                               int nRequestID) = 0;

 protected:
  virtual ~CThostFtdcTraderApi() = default;
};

// The same factory under a plain C name, for callers that look it up with dlsym.
extern "C" CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath);
