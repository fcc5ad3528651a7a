// The call-back object of one CTP connection: keeps the connection's state,
// runs the login chain (authenticate, log in, confirm the settlement), places
// orders and cancels, and turns every broker reply into a `TradeRspMsg` for
// the gateway's receiver.
//
// Threads: the library calls every call-back on one thread of its own, which
// also sends the login chain's requests; commands send from the trading core's
// command thread. The request counter is atomic, the order reference state has
// its own lock, and every message is built in a record of its own, so neither
// thread changes a message the other hands over.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ctpapi/trader_api.h"
#include "foundation/timeutil.h"
#include "gateways/ctp/ctp_account_flow.h"
#include "gateways/ctp/ctp_delivered_trades.h"
#include "gateways/tradebase.h"
#include "marketdata/instrumentconfig.h"
#include "tradeapi/records.h"

class CTPTraderSpi final : public CThostFtdcTraderSpi {
 public:
  // The connection's values, given by the start.
  struct LoginValues {
    std::string front;
    std::string broker;
    std::string investor;
    std::string password;
    std::string productInfo;
    std::string authCode;
    std::string appId;
  };

  // A connection with a flow of its own: `delivered` the trades of the day
  // delivered, shared with other connections (null: its own); quick until
  // its first login, resume for the reconnections after it.
  explicit CTPTraderSpi(TradeMsgCallBack callback, std::shared_ptr<CTPDeliveredTrades> delivered = nullptr);
  // A connection of an account's flow (CTPAccountFlows::Take): the account's
  // delivered trades; when the flow already resumes, the connection was
  // started in resume mode, else its first login switches the later
  // connections to resume and marks the flow so. `flow` is never null.
  CTPTraderSpi(TradeMsgCallBack callback, std::shared_ptr<CTPAccountFlow> flow);
  ~CTPTraderSpi() override;
  CTPTraderSpi(const CTPTraderSpi&) = delete;
  CTPTraderSpi& operator=(const CTPTraderSpi&) = delete;

  // The API the requests go to; null when the connection ends (requests then
  // return -1 without reaching the library).
  void SetApi(CThostFtdcTraderApi* api);
  void SetLoginValues(LoginValues values);

  // Login chain. A broker id of more than 10 or an investor id of more than
  // 15 characters does not fit its field: it is refused with a log line (the
  // login also with message 2), never sent cut.
  void ReqAuthenticate();
  void ReqUserLogin();
  void ReqUserLogout();
  void ReqSettlementInfoConfirm();
  // Authenticate again; reconnections authenticate by themselves from now on.
  void Relogin();

  // Report a result: message 38 is always delivered; otherwise code 0 is
  // success (nothing delivered, true) and any other code is delivered as
  // message `msgType` with the text of the code's table entry (or `text`),
  // returning false. Codes 3 and 90 stop automatic re-authentication.
  bool CTPResultInfo(int msgType, int code, const std::string& text, const char* funName);

  // Orders. `orderRef` becomes the current order reference. Result: the
  // reference, or kGatewayOrderFailed (nothing placed; when the library
  // refused the request, message 21 tells why).
  int Order(int orderRef, const std::string& code, int direction, int volume, const std::string& exchange,
            bool closeToday, bool hedge, double price);
  int ArbitrageOrder(int orderRef, const std::string& code, int volume, double price);
  // True when the cancel request left (message 12 otherwise).
  bool Order_Cancle(int orderRef, const std::string& orderSysId, const std::string& code,
                    const std::string& exchange);
  void SetMaxRef(int orderRef);

  // One query request per command (6-12, 24-26, 28, 29). The answer arrives
  // as a series of call-backs and is delivered as one message on the last.
  // Positions (24) keep every line with lots held today or from earlier days
  // (YdPosition or Position above 0). Orders (25): pData the working ones
  // (queueing, '3', or partly traded and queueing, '1'), pData2 all.
  // Today's trades (44) come in trading-day order: the night session's
  // (trade time after "16:00:00") first, each session by trade time.
  // Returns 1, or kGatewayQueryBusy (nothing sent) while the answer to the
  // previous query of the same kind is still arriving: a new query would
  // empty the list that answer is being collected in.
  int QueryCommand(const TradeCommand& command);
  // Bank and password requests (commands 13-18, 20, 21). Every bank request
  // takes the bank's fixed data from the registration the account
  // registration query (13) delivered; 15, 17 and 18 for a bank without one
  // send nothing. The passwords go to the front only and are wiped from the
  // request records once sent. The answers:
  //   30 the registered banks (vector<CThostFtdcAccountregisterField>), or
  //      29 "无可用的银行信息!" when there is none;
  //   31 a contract bank (CThostFtdcContractBankField) named "bank(account)",
  //      BankBrchID holding the registration's currency; the texts stay the
  //      broker's GBK;
  //   32 a bank balance, strMsg with four decimals, or 28 with the bank's text;
  //   33 / 34 a transfer bank to futures / futures to bank (strMsg the
  //      answer's text); the request record carries request id n+1 and goes
  //      out as n+2;
  //   35 the transfer serials (vector<BankTransferRecord>, UTF-8 texts);
  //   36 / 37 a login / capital password change, with a PasswordChangeResult.
  // What pData points at is a copy that lives for the call.
  void BankCommand(const TradeCommand& command);

  bool IsLogin() const { return m_is_login; }
  bool IsLogout() const { return m_is_logout; }
  std::string GetInvestorId() const { return m_values.investor; }
  // "name|id|telephone|address|id card|open date" of the investor query; ""
  // before its answer.
  std::string GetInvestorInfo() const;
  std::int64_t GetMaxRef() const;

  // MaxOrderRef + SessionID + FrontID + 5, in 64 bits, saturating at the ends
  // of 64 bits (a MaxOrderRef that is not a number counts as 0, one beyond 64
  // bits as the nearest end). Any thread; no errors.
  static std::int64_t CalMaxOrderRef(const char* maxOrderRef, int sessionId, int frontId);
  // The largest login reference taken: one that leaves fewer than 10 million
  // references below INT32_MAX is refused with a log line, and the trading
  // core goes on with its own counter.
  static constexpr std::int64_t kLargestLoginRef = 2147483647LL - 10000000LL;
  // The largest trade price taken in either sign: no contract trades beyond it,
  // and the value of a few lots at such a price leaves the range of the books.
  static constexpr double kLargestTradePrice = 1e9;
  // The most lots a trade of an order whose state has not come yet may carry
  // (no exchange takes an order of a million lots); with its state known, what
  // is left of the order.
  static constexpr int kLargestTradeLots = 1000000;

  // Connection and login. A successful login starts the trading day of the
  // delivered trades (another account or day: none delivered yet), marks the
  // flow as resuming and, unless the connection resumes already, subscribes
  // the private topic in resume mode for the reconnections that follow, so
  // the order states and trades made while the connection was down arrive
  // after the relogin (the account's first connection is quick: nothing from
  // before its start). Its MaxOrderRef is taken only up to kLargestLoginRef.
  void OnFrontConnected() override;
  void OnFrontDisconnected(int nReason) override;
  void OnRspAuthenticate(CThostFtdcRspAuthenticateField* pRspAuthenticateField,
                         CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                      int nRequestID, bool bIsLast) override;
  void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo,
                       int nRequestID, bool bIsLast) override;
  void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

  // Orders and trades. Each trade reaches the receiver once a trading day,
  // as message 9: a repeat of an (ExchangeID, TradeID) already delivered is
  // logged and dropped; a trade without a contract, with lots not above 0 or
  // above what is left of its order (kLargestTradeLots before its state), or
  // with a price that is not finite (or beyond kLargestTradePrice) is logged
  // and refused, never delivered.
  void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
  void OnRtnOrder(CThostFtdcOrderField* pOrder) override;
  void OnRtnTrade(CThostFtdcTradeField* pTrade) override;
  void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, CThostFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
  void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) override;

  // Query answers.
  void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
  void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
  void OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* pInvestorPositionDetail,
                                      CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                     bool bIsLast) override;
  void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                     bool bIsLast) override;
  void OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* pInstrumentCommissionRate,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspQryExchangeMarginRate(CThostFtdcExchangeMarginRateField* pExchangeMarginRate,
                                  CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* pInstrumentMarginRate,
                                    CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                          bool bIsLast) override;
  void OnRspQryInvestor(CThostFtdcInvestorField* pInvestor, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
  void OnRspQrySettlementInfo(CThostFtdcSettlementInfoField* pSettlementInfo, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
  void OnRspQryNotice(CThostFtdcNoticeField* pNotice, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                      bool bIsLast) override;
  void OnRspQryInvestorProductGroupMargin(CThostFtdcInvestorProductGroupMarginField* pInvestorProductGroupMargin,
                                          CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

  // Bank and password answers.
  void OnRspQryAccountregister(CThostFtdcAccountregisterField* pAccountregister, CThostFtdcRspInfoField* pRspInfo,
                               int nRequestID, bool bIsLast) override;
  void OnRspQryContractBank(CThostFtdcContractBankField* pContractBank, CThostFtdcRspInfoField* pRspInfo,
                            int nRequestID, bool bIsLast) override;
  void OnRtnQueryBankBalanceByFuture(CThostFtdcNotifyQueryAccountField* pNotifyQueryAccount) override;
  void OnErrRtnQueryBankBalanceByFuture(CThostFtdcReqQueryAccountField* pReqQueryAccount,
                                        CThostFtdcRspInfoField* pRspInfo) override;
  void OnRspFromBankToFutureByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast) override;
  void OnRtnFromBankToFutureByFuture(CThostFtdcRspTransferField* pRspTransfer) override;
  void OnRspFromFutureToBankByFuture(CThostFtdcReqTransferField* pReqTransfer, CThostFtdcRspInfoField* pRspInfo,
                                     int nRequestID, bool bIsLast) override;
  void OnRtnFromFutureToBankByFuture(CThostFtdcRspTransferField* pRspTransfer) override;
  void OnRspQryTransferSerial(CThostFtdcTransferSerialField* pTransferSerial, CThostFtdcRspInfoField* pRspInfo,
                              int nRequestID, bool bIsLast) override;
  void OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                               CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
  void OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
                                         CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

 private:
  // The last order state of one order (by exchange and exchange order number)
  // and the trade volume delivered for it. Kept until the order is finished
  // and every traded lot has been delivered.
  struct OrderState {
    TradeRspMsg msg;        // the last state, as message 9
    bool known = false;     // an order state has arrived
    bool finished = false;  // all traded or cancelled
    int delivered = 0;      // lots delivered as message 9
  };

  int NextRequestId() { return ++m_trader_request_id; }
  // Run `request` with the API under its lock; -1 when there is none.
  template <class Request>
  int WithApi(Request&& request);
  void Deliver(const TradeRspMsg& msg) const;
  // A message for this connection: strUserId = the investor.
  TradeRspMsg NewMsg(int type) const;
  // The fields every limit order of this gateway carries.
  void FillLimitOrder(CThostFtdcInputOrderField& req, int orderRef, const std::string& code, int volume) const;
  void KeepOrderState(const std::string& key, const TradeRspMsg& state, bool finished, int traded);
  // The registration of a bank; false when the bank has none.
  bool FindBankAccount(const std::string& bankId, CThostFtdcAccountregisterField& out) const;
  template <class Request>
  void FillBankRequest(Request& req, const CThostFtdcAccountregisterField& bank, const TradeCommand& command,
                       const char* tradeCode) const;
  void DeliverPasswordResult(int msgType, const CThostFtdcRspInfoField& info, const char* success);
  // A query kind whose answer is arriving; false when one already is.
  bool BeginQuery(int commandType);
  void EndQuery(int commandType);
  template <class Rate>
  void DeliverMarginRate(const Rate* rate, const CThostFtdcRspInfoField* info, bool last, const char* text);

  const TradeMsgCallBack m_callback;
  LoginValues m_values;  // set before the library starts calling back

  std::mutex m_apiLock;
  CThostFtdcTraderApi* m_api = nullptr;

  std::atomic<int> m_trader_request_id{0};

  mutable std::mutex m_refLock;  // the login's and the commands' order reference state
  int m_front_id = -1;
  int m_session_id = -1;
  std::int64_t m_max_ref = -1;
  std::int64_t m_lastOrderRef = 0;

  std::string m_login_time;  // library thread only
  std::atomic<bool> m_is_login{false};
  std::atomic<bool> m_is_logout{false};
  std::atomic<bool> m_no_auto_auth{false};

  std::map<std::string, OrderState> m_order_msgs;  // library thread only
  const std::shared_ptr<CTPAccountFlow> m_flow;            // the account's flow (or one of its own)
  const std::shared_ptr<CTPDeliveredTrades> m_delivered;  // the flow's delivered trades of the day
  bool m_resumeSubscribed = false;  // library thread only: the connections resume the private topic

  // Query answers, collected until the last call-back of their series. A list
  // is emptied when its query is sent, which waits until the previous answer
  // of that kind is complete (m_queriesAnswering), so a list is delivered
  // whole and read by the receiver while nothing else touches it.
  mutable std::mutex m_queryLock;
  std::atomic<std::uint32_t> m_queriesAnswering{0};  // one bit per command number
  std::vector<CThostFtdcInvestorPositionField> m_positions;
  std::vector<PositionDetailRecord> m_position_details;
  std::vector<EntrustData> m_working_orders;
  std::vector<EntrustData> m_all_orders;
  std::vector<TradeRspMsg> m_today_trades;
  std::multimap<std::string, TradeRspMsg> m_night_trades;  // by trade time, after "16:00:00"
  std::multimap<std::string, TradeRspMsg> m_day_trades;
  std::vector<BrokerInstrumentInfo> m_instruments;
  std::string m_investor_info;
  std::string m_settlement_text;  // GBK pieces as they arrive
  std::string m_notice_text;      // GBK pieces as they arrive

  // Bank data of the connection. The registrations are read by the command
  // thread (bank requests) and written by the library thread, under m_bankLock;
  // answers are delivered as copies made under it.
  mutable std::mutex m_bankLock;
  std::vector<CThostFtdcAccountregisterField> m_bank_accounts;
  std::map<std::string, CThostFtdcAccountregisterField> m_bank_account_map;  // by BankID
  CThostFtdcAccountregisterField m_last_account_register{};
  std::map<std::string, CThostFtdcContractBankField> m_contract_banks;  // by BankID, name "bank(account)"
  std::vector<BankTransferRecord> m_transfer_records;
};

template <class Request>
int CTPTraderSpi::WithApi(Request&& request) {
  std::lock_guard lock(m_apiLock);
  if (!m_api) return -1;
  return request(*m_api);
}

// Copy a CTP order record into a reply record (`now`: the local clock, for
// insert times that lie too far ahead of it).
void FillOrderMsg(const CThostFtdcOrderField& order, TradeRspMsg& msg, TimeValue now = Time_GetNow());
// One log line of every field of a CTP order or trade record.
std::string OrderRecordText(const CThostFtdcOrderField& order);
std::string TradeRecordText(const CThostFtdcTradeField& trade);
