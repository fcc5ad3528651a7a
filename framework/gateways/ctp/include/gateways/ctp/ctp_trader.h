// The CTP gateway (type 1): trades through a broker's CTP front with the
// CTP-shaped trading library (platform/ctpapi, "thosttraderapi_se.so").
//
//   CTPTrader gateway;
//   gateway.SetCallBack(receiver);            // every message of the connection
//   gateway.LoadAuthCode("XX期货");            // client authentication values
//   gateway.Init(login);                      // authenticate, log in, confirm the settlement
//   ... message 1 (logged in) ...
//   gateway.SendCommand(order);               // orders, cancels, queries, logout
//   gateway.Stop();
//
// One connection owns one API object and one `CTPTraderSpi`; the library calls
// back on a thread of its own, commands run on the caller's thread. The
// private topic's flow belongs to the account (`CTPAccountFlow`: the flow
// folder, the trades of the day delivered, the resume decision), not to the
// gateway object: each trade is delivered once a trading day, also after
// reconnections, new starts and new gateway objects of the same account, and
// the order states and trades made while the connection was down, or while
// the trading core relogged in with a new gateway object, arrive after the
// login (the private topic resumes from the account's flow).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "gateways/ctp/ctp_account_flow.h"
#include "gateways/hq_config.h"
#include "gateways/tradebase.h"

class CThostFtdcTraderApi;
class CTPTraderSpi;

class CTPTrader : public TradeBaseClass {
 public:
  CTPTrader();
  ~CTPTrader() override;

  void Init(const TradeLoginInfo& login) override;
  bool StartFromConfig() override;
  void Stop() override;
  void ClearData() override {}
  int SendCommand(const TradeCommand& command) override;
  void SetCallBack(TradeMsgCallBack callBack) override;
  bool IsLogin() const override;
  void Relogin() override;
  // The investor text of the running connection's investor query
  // ("name|id|telephone|address|id card|open date"); "" before its answer or
  // without a connection.
  std::string GetAccountId() const override;

  // Start a connection: nothing when any of the four texts is empty; a running
  // connection is stopped first. The connection takes up the account's flow
  // (CTPAccountFlows::Take with LogName(), the login broker id and the user):
  // its folder becomes the library's flow folder, and the private topic is
  // subscribed in resume mode when a connection of the account has logged in
  // with it before (else quick, resume from the first login on).
  void Start(const std::string& front, const std::string& broker, const std::string& user,
             const std::string& password);

 protected:
  // What the broker systems on the CTP interface change of this gateway:
  // the API object of a new connection with its flow folder (they load
  // their own library here; null: the start ends), the class name in the log
  // lines, the front addresses they take, and the broker id they log in with.
  virtual CThostFtdcTraderApi* CreateApi(const std::string& flowDir);
  virtual const char* LogName() const { return "CTPTrader"; }
  virtual bool AcceptsFront(const std::string&) const { return true; }
  virtual std::string LoginBrokerId(const std::string& broker) const { return broker; }

 private:
  std::shared_ptr<CTPTraderSpi> CurrentSpi() const;

  mutable std::mutex m_lock;  // guards m_pSpi and m_pApi, never held across a library call
  std::shared_ptr<CTPTraderSpi> m_pSpi;
  CThostFtdcTraderApi* m_pApi = nullptr;
  HqLoginConfig m_config;
  TradeMsgCallBack m_callback;
  // The account's flow, held from the start to the stop (Start and Stop come
  // from one thread at a time); given back after the API is released, so the
  // library has written where the private topic stands.
  CTPAccountFlows::Lease m_flow;
};

// A new CTP flow folder: "<install>/system/temp/<seconds>/", created and
// remembered as the process's current one; an existing folder is never shared
// (the number is counted up until a new folder is made). Returns the path
// with a trailing '/'. An account's flow (CTPAccountFlows) makes its folder
// with it and keeps it for the process's life.
std::string CreateFlowDir();
// Delete the current flow folder: its files and empty sub-folders, then the
// folder. False when there is no current folder or it could not be removed (a
// sub-folder that is not empty stays, and the folder with it). A stop keeps
// the account's folder for its next start, so no stop calls it.
bool DeleteDirectory();

// `value` rounded to `n` decimals, halves away from zero.
double RoundPrice(double value, int n);
// Direction code (1 open short, 2 close short, 3 open long, 4 close long) of a
// CTP direction and offset flag; 0 for force-close offsets and anything else.
// CalTradeDirection also writes the decision to the log.
int TradeDirectionOf(char direction, char offsetFlag);
int CalTradeDirection(char direction, char offsetFlag);
