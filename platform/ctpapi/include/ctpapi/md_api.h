// The CTP-shaped market-data interface: an anonymous login to a market-data
// front, subscriptions by contract code, and depth records pushed by the
// front to the caller's `CThostFtdcMdSpi`.
//
//   CThostFtdcMdApi* api = CThostFtdcMdApi::CreateFtdcMdApi("flow/", false, false);
//   api->RegisterSpi(&spi);
//   api->RegisterFront(const_cast<char*>("tcp://127.0.0.1:41206"));
//   api->Init();                       // connects on the library's own thread
//   ...                                // spi.OnFrontConnected() -> ReqUserLogin (all zero)
//   char* codes[] = {code};
//   api->SubscribeMarketData(codes, 1);  // 0: the request left
//   api->RegisterSpi(nullptr);
//   api->Release();                    // no call-back runs after Release returns
//
// Threads: every call-back of one API object runs on one thread of the
// library; requests may be sent from any thread, also from a call-back.
// Requests return 0 when the request left, -1 when there is no connection to
// the front (nothing is queued for later).
//
// The library reconnects by itself after a broken connection: the Spi sees
// OnFrontDisconnected(reason) and, once the front answers again,
// OnFrontConnected; a new connection has to log in and subscribe again (the
// front forgets the subscriptions of a closed connection). Reasons as for
// the trading interface (0x1001 read, 0x1002 write, 0x2003 not a message).
//
// A price the front does not know travels as null and reaches the record as
// a NaN; CTP's "no price" marker (the largest double) travels as it is.
#pragma once

#include "ctpapi/md_fields.h"
#include "ctpapi/trader_fields.h"

class CThostFtdcMdSpi {
 public:
  virtual ~CThostFtdcMdSpi() = default;
  virtual void OnFrontConnected() {}
  virtual void OnFrontDisconnected(int nReason) { (void)nReason; }
  // Not called by this library (no heartbeat on its connections).
  virtual void OnHeartBeatWarning(int nTimeLapse) { (void)nTimeLapse; }
  virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) {
    (void)pRspUserLogin, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) {
    (void)pUserLogout, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pSpecificInstrument, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pSpecificInstrument, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                   CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pSpecificInstrument, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField* pSpecificInstrument,
                                     CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) {
    (void)pSpecificInstrument, (void)pRspInfo, (void)nRequestID, (void)bIsLast;
  }
  virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) { (void)pDepthMarketData; }
  virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) { (void)pForQuoteRsp; }
};

class CThostFtdcMdApi {
 public:
  // A new API object. `pszFlowPath`: a folder (ending in '/') for the
  // library's log ("ctpapi.log"), "" for standard error. UDP and multicast
  // are not offered: both must be false, else no object is made.
  static CThostFtdcMdApi* CreateFtdcMdApi(const char* pszFlowPath = "", bool bIsUsingUdp = false,
                                          bool bIsMulticast = false);
  static const char* GetApiVersion();

  // Stop the library's thread, close the connection, delete the object.
  virtual void Release() = 0;
  // Start connecting to the registered fronts (once).
  virtual void Init() = 0;
  // Wait until the object is released; returns 0.
  virtual int Join() = 0;
  virtual const char* GetTradingDay() = 0;
  virtual void RegisterFront(char* pszFrontAddress) = 0;
  virtual void RegisterSpi(CThostFtdcMdSpi* pSpi) = 0;
  virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
  virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
  // Codes of `nCount` contracts; an empty code or a count below 1 is refused (-1).
  virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
  virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;

 protected:
  virtual ~CThostFtdcMdApi() = default;
};
