// The records the trading core, the broker gateways and the trade windows
// exchange: the order request, the gateway command and reply, the account,
// rate, fill, working-order and login records, the message numbers, and the
// direction labels. Texts are UTF-8; records are copied by value and hold no
// lock or handle.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "formula/public.h"
#include "foundation/jsonfile.h"
// InstrumentRateInfo and InstrumentConfigInfo: the contract rate and
// configuration records, shared with the local instrument configuration.
#include "marketdata/instrumentconfig.h"

// Order kinds of a request (`TradeVar::conditionType`). Kinds 0-8 and 12 are
// condition orders; 11 and 14 become broker commands directly.
enum TradeConditionType {
  Oneway_Limit_Kaiping = 0,
  Oneway_Limit_FanShou = 1,
  Pao_Breakout_Open = 2,
  Break_Reverse_Position = 3,
  Twoway_Limit_Profit = 4,
  Open_Byo_Profit_First = 5,
  Rundle_Auto_Profit = 6,
  Destine_Time_Send = 7,
  Silent_Time_Send = 8,
  FanShou_Order = 11,
  Open_Byo_Profit_Second = 12,
  Normal_Order = 14,
};

// Whether an order kind is one of the condition orders (0-8, 12).
inline bool Trade_IsConditionKind(std::int32_t kind) {
  return (kind >= Oneway_Limit_Kaiping && kind <= Silent_Time_Send) || kind == Open_Byo_Profit_Second;
}

// A chart-drawn order kind of 9 is "not a drawn order".
inline constexpr int HANG_NOTYPE = 9;

// One order request.
struct TradeVar {
  std::string strCode;
  std::string strCodeChName;
  std::int32_t tradeDirection = 0;  // SIGNAL_KIND
  std::int32_t vol = 0;
  double price = 0;
  std::int32_t addPrice = 0;        // slippage in ticks
  double dAddPriceValue = 0;        // slippage as a price distance
  std::int32_t tradeListType = 0;
  std::int32_t trade_price_type = 2;
  std::int32_t conditionType = Normal_Order;
  std::string strMemo;
  std::int32_t policyId = 0;        // -1: automatic open without a strategy
  std::string strGuid;              // 32 hexadecimal digits, new per record
  std::int32_t orderRef = -1;
  double dVar1 = 0, dVar2 = 0, dVar3 = 0, dVar4 = 0;
  std::string strVar1, strVar2;
  std::int32_t bIsValid = 1;
  double dQuoteTime = 0;
  std::string strPolicyId;
  double createTime = 0;            // seconds since 1970, set at construction
  std::int32_t nHedgeFlag = 0;
  std::int32_t drawOrderType = HANG_NOTYPE;

  TradeVar();

  // The one-line text form: 19 fields joined by "|" (a "|" inside a text
  // field is written as the full-width "｜" so that the line reads back).
  std::string ToText() const;
  // Reads the 19 fields of a text form line; fields outside the text form
  // keep their values. False, and nothing changed, for a line of fewer than
  // 19 pieces.
  bool FromText(const std::string& line);
};

enum TradeCommandType {
  COMMAND_NO_COMMAND = 0,
  COMMAND_SHORT_BUY = 1,
  COMMAND_SHORT_SELL = 2,
  COMMAND_LONG_BUY = 3,
  COMMAND_LONG_SELL = 4,
  COMMAND_CANCEL_ORDER = 5,
  COMMAND_QRY_ACCOUNT = 6,
  COMMAND_QRY_POSITION = 7,
  COMMAND_QRY_POSITION_DETAIL = 8,
  COMMAND_QRY_ORDER = 9,
  COMMAND_QRY_TRADE = 10,
  COMMAND_QRY_COMMISION = 11,
  COMMAND_QRY_MARGIN = 12,
  COMMAND_QRY_ACCOUNTREGISTER = 13,
  COMMAND_QRY_CONTRACT_BANK = 14,
  COMMAND_QRY_BANK_MONEY = 15,
  COMMAND_QRY_TRANSFER_SERIAL = 16,
  COMMAND_REQ_FUTURE_TO_BANK = 17,
  COMMAND_REQ_BANK_TO_TUTURE = 18,
  COMMAND_QRY_LOGOUT = 19,
  COMMAND_REQ_MODIFY_TPW = 20,
  COMMAND_REQ_MODIFY_MPW = 21,
  COMMAND_QRY_LOGIN = 22,
  COMMAND_ARBITRAGE_ORDER = 23,
  COMMAND_QRY_ALL_INSTRUMENT = 24,
  COMMAND_QRY_SETTLEMENT = 25,
  COMMAND_QRY_NOTICE = 26,
  COMMAND_REQ_LOGIN = 27,
  COMMAND_QRY_INVESTOR = 28,
  COMMAND_QRY_PRODUCT_MARGIN = 29,
};

// Texts and amount of bank and password commands. The four passwords are
// overwritten when a record goes (copies are copies: each wipes its own).
struct BankTransferInfo {
  std::string strPassword;      // capital (fund) password
  std::string strBankPassword;
  double dTradeAmount = 0;
  std::string strCurrencyId;
  std::string strOldPassword;
  std::string strNewPassword;
  std::string strBankId;
  std::string strSpare;

  BankTransferInfo() = default;
  BankTransferInfo(const BankTransferInfo&) = default;
  BankTransferInfo& operator=(const BankTransferInfo&) = default;
  ~BankTransferInfo();
  // Overwrite and empty the passwords.
  void ClearPasswords();
};

// One instruction to a gateway. Order commands 1-4 equal the direction of
// the request they come from.
struct TradeCommand {
  std::int32_t commandType = COMMAND_NO_COMMAND;
  std::string strAccountId;
  std::string strExchangeId;
  std::string strCode;
  std::string strOrderSysID;
  std::int32_t vol = 0;
  double price = 0;
  std::int32_t orderRef = -1;
  std::uint8_t bCloseToday = 0;
  std::uint8_t bGatewayOption = 0;
  std::uint8_t nHedgeFlag = 0;
  BankTransferInfo bank;
};

enum TradeMsgType {
  MSG_NO = 0,
  MSG_LOGIN_SUCCESS,
  MSG_LOGIN_FAIL,
  MSG_LOGOUT,
  MSG_LOGOUT_FAIL,
  MSG_SUBMIT_SUCCESS,
  MSG_SUBMIT_FAIL,
  MSG_ENTRUST,
  MSG_ENTRUST_FAIL,
  MSG_TRADER,
  MSG_TRADER_NO,
  MSG_CANCEL_ORDER_SUCCESS,
  MSG_CANCEL_ORDER_FAIL,
  MSG_SERVER_SUSPEND,
  MSG_SERVER_RESUME,
  MSG_CONNECT_ERROR,
  MSG_NO_MONEY,
  MSG_RELOGIN_SUCCESS,
  MSG_LOGIN_TIMEOUT,
  MSG_SUBMIT_START,
  MSG_FRONT_DISCONNECTED,
  MSG_ORDER_FAILE,
  MSG_QRY_ACCOUNT,
  MSG_QRY_POSITION,
  MSG_QRY_CODE_POSITION_INFO,
  MSG_QRY_ENTRUST,
  MSG_QRY_COMMISION,
  MSG_QRY_MARGIN,
  MSG_UNKNOW_MSG,
  MSG_Unbound_Bank,
  MSG_Qry_Account,
  MSG_Qry_Contract_Bank,
  MSG_Qry_Bank_Money,
  MSG_Qry_Bank_To_Future,
  MSG_Qry_Future_To_Bank,
  MSG_Qry_BF_Record,
  Msg_Req_Modify_Tpw,
  Msg_Req_Modify_Mpw,
  MSG_IMPORT_MSG,
  MSG_CTP_USER_LOGIN_SUCCESS,
  MSG_QRY_ALL_INSTRUMENT,
  MSG_SERVER_HEARTBEAT,
};
// Numbers the CTP gateway uses for query answers beyond the named ones.
inline constexpr int MSG_QRY_SETTLEMENT_TEXT = 41;
inline constexpr int MSG_QRY_NOTICE_TEXT = 42;
inline constexpr int MSG_QRY_TODAY_TRADES = 44;

// One reply or event of a gateway. `pData`/`pData2` point at the sender's
// records and are valid only during the call that hands the message over.
struct TradeRspMsg {
  std::int32_t rspMsgType = MSG_NO;
  std::string strUserId;
  std::string strCode;
  std::string strExchangeId;
  std::int32_t nRequsetId = 0;
  std::int32_t direction = 0;
  bool isCloseToday = false;
  std::string strMsg;
  std::string strReportNo;
  std::string strTradeNo;
  double tradePrice = 0;
  double openPrice = 0;
  std::int32_t orderVolume = 0;
  std::int32_t tradedVolume = 0;
  std::int32_t surplusVolume = 0;
  std::int32_t realTradeVolume = 0;
  std::int64_t tradeTime = 0;
  std::string strTradeTime;
  std::int32_t orderRef = -1;
  // The broker's order state of an order message (CTP's OrderStatus and
  // OrderSubmitStatus codes); 0 where the gateway gives none.
  char orderStatus = 0;
  char orderSubmitStatus = 0;
  // The broker's error number of an answer that carries one beside its text
  // (a bank transfer's); 0 for none.
  std::int32_t nErrorId = 0;
  const void* pData = nullptr;
  const void* pData2 = nullptr;
  bool bIsLast = false;
};

// The trading account (capital).
struct TradeAccountInfo {
  std::int32_t nUpdateTime = 0;
  std::string AccountID;
  std::string strAccountText2;
  double PreDeposit = 0;
  double PreBalance = 0;
  double CurrMargin = 0;
  double Commission = 0;
  double CloseProfit = 0;
  double PositionProfit = 0;
  double Balance = 0;
  double Available = 0;
  double WithdrawQuota = 0;
  double dReserved1 = 0;
  std::string TradingDay;
  std::string CurrencyID = "CNY";
  double ExchangeMargin = 0;
  double Deposit = 0;
  double Withdraw = 0;
  double CashIn = 0;
  std::string strAccountText3;
  double MaxMargin = 0;
  std::string strCtrlLevel = "0";
  double FundMortgageIn = 0;
  double FundMortgageOut = 0;
  double dReserved2 = 0;
  double MortgageableFund = 0;
  double FrozenMargin = 0;  // margin of waiting opening orders (local matching)
  double dReserved3 = 0;
  double dReserved4 = 0;
};

// One fill as the trade lists, the record files and the tables hold it.
struct TradeFillRecord {
  std::string strCode;
  std::string strCodeCh;
  std::string strReserved;  // always empty (the fourth field of the record file)
  std::string strDirect;    // order-log label of the direction
  std::int32_t nDirection = 0;
  std::string price;        // fill price, 2 decimals
  double dTradePrice = 0;
  std::string realTradedVol;
  std::string dCommision;
  std::int32_t nTradedVol = 0;
  std::string strTime;
  double dTradeTime = 0;
  std::string strReportNo;
  std::string strTradeNo;
  std::string strOp;        // the order's memo
};

// The JSON object of one fill on the user-data server.
struct TradeJsonRecord : JsonFileClass {
  std::string strQrxAccount, strCtpAccount, strCode, strCodeCh;
  int direct = 0;
  std::string strDirect, price, vol, tradedVol, realTradedVol, dCommision, strTradeId, strCompany, strOp,
      strTime;
  TradeJsonRecord();
};

// One working order as the order lists show it.
struct EntrustRowInfo {
  std::string strCode;
  std::string strCodeName;
  std::string strDirect;
  std::string strOpenClose;
  std::string strPrice;
  std::string strVolume;
  std::string strValidity;
  std::string strStatus;
  std::string strOrderSysID;
  std::string strDate;
  std::int32_t orderRef = 0;
};

// One line of the position book: the long line (direction 3) or the short
// line (direction 1) of one contract. Money and costs in money (price x lots x
// volume multiple); lots as signed counts.
struct PositionData {
  std::string strCode;
  std::string strName;          // contract name, set when the line is made
  std::string strExchange;      // exchange name, set when a broker refresh makes the line
  std::int32_t direction = 0;   // 3 long, 1 short
  std::int32_t vol = 0;         // lots held
  std::int32_t canUseVol = 0;   // closable lots (not frozen by working close orders)
  double dPositionCost = 0;
  double dOpenCost = 0;
  std::int32_t ydCanUseVol = 0;     // closable lots held since before today
  std::int32_t todayCanUseVol = 0;  // closable lots opened today
  double dPositionAvgPrice = 0;     // 持仓均价
  double dOpenAvgPrice = 0;         // 开仓均价
  double dPositionProfit = 0;       // 持仓盈亏
  double dFloatProfit = 0;          // 浮动盈亏, against the opening average
  double dFloatProfitRatio = 0;     // percent of the margin
  double dPositionProfitRatio = 0;  // percent of the margin
  double dMargin = 0;               // 基本保证金
  std::int32_t ydVol = 0;           // lots held since before today
  std::int32_t todayVol = 0;        // lots opened today
  std::int32_t todayFrozen = 0;     // today's lots frozen by working close orders (broker's figure)
  std::int32_t ydFrozen = 0;        // earlier lots frozen by working close orders (broker's figure)
};

// One working order.
struct EntrustData {
  std::string strCode;
  std::int32_t direction = 0;      // direction code
  std::int32_t isCloseToday = 0;   // 1: closes today's lots
  double price = 0;
  std::int32_t orderVolume = 0;
  std::int32_t tradedVolume = 0;
  std::int32_t surplusVolume = 0;  // lots still working
  std::string strReportNo;         // broker order number
  std::string strOpenTime;         // order time, "YYYY-MM-DD hh:mm:ss"
  std::int64_t openDate = 0;       // order time, seconds since 1970
  std::string strStatusMsg;
  std::int32_t orderRef = -1;
  char orderStatus = 0;            // CTP's OrderStatus code (0: none given)
  char orderSubmitStatus = 0;      // CTP's OrderSubmitStatus code (0: none given)

  EntrustData() = default;
  // The working order an order acknowledgement describes.
  explicit EntrustData(const TradeRspMsg& reply);
};

// One open position lot of a position-detail query.
struct PositionDetailRecord {
  std::string strCode;
  std::int32_t direction = 0;   // 3 long, 1 short
  double dCostPrice = 0;        // open price for today's lots, last settlement price for earlier ones
  double dOpenPrice = 0;
  std::int32_t vol = 0;
  std::string strTradeId;
  std::string strOpenTime;      // "YYYY-MM-DD 00:00:00"
  std::int32_t nOpenToday = 0;  // 1: opened on the trading day
  std::int32_t nReserved1 = 0;
  std::int32_t nReserved2 = 0;
  double dMargin = 0;
  double dExchMargin = 0;
  double dMarginRateByMoney = 0;
  double dMarginRateByVolume = 0;
};

// One bank-futures transfer of the day, as the transfer list shows it.
struct BankTransferRecord {
  std::int32_t nSerial = 0;   // the broker's serial number of the transfer
  std::string strBankId;
  std::string strBankName;    // "bank name(bank account)", "" before the contract-bank answer
  std::string strTime;        // "hh:mm:ss"
  std::string strDirection;   // "银行转期货", "期货转银行" or ""
  double dAmount = 0;
  std::int32_t nErrorId = 0;
  std::string strErrorMsg;
  std::string strDate;        // "YYYYMMDD"
};

// Attached to the answers of password changes (messages 36 and 37).
struct PasswordChangeResult {
  std::int32_t nReserved = 0;  // always 0
  std::int32_t nErrorId = 0;   // the broker's error id, 0 when the password was changed
  std::string strErrorMsg;
};

// The broker login handed to the gateways.
struct TradeLoginInfo {
  std::string strFrontAddress;
  std::string strBrokerId;
  std::string strUserId;
  std::string strPassword;
  std::string strBrokerName;
  std::string strText6;
  std::int32_t nValue1 = 0;
  std::int32_t nValue2 = 0;
};

// Name of a message number: 0-41 from the list (entry 0 is "MSG_NO " and
// entry 39 "MSG_CTP_USER_LOGIN_SUCCESS ", each with a trailing blank), any
// other number "消息不在列表中".
std::string Trade_GetMsgTypeName(int type);
// Signal label of a direction code 0-6 ("" for other numbers).
std::string Trade_GetSignalName(int direction);
// Order-log label of a direction code 0-6 ("" for other numbers).
std::string Trade_GetDirectionLabel(int direction);
// The same label as a static text, for log lines made on the order road
// (nothing to build or free). Any thread.
const char* Trade_DirectionLabelText(int direction);
// The state of an order in the words of the order lists, from its status
// codes: '0' 全部成交, '1' 部分成交, '2' 部成部撤, '3' 未成交, '4' 未排队,
// '5' 已撤单 (错单 when the submit state is '4', refused at insert), 'a'
// 已提交, 'b' 未触发, 'c' 已触发, any other code 未知. Without a code (a
// gateway that gives none) the gateway's text when it is one of these
// words, else the lots tell: 全部成交, 部分成交 or 未成交. Any thread.
std::string Trade_OrderStatusText(const EntrustData& order);

// "策略自动开仓" for -1, else the strategy-id table's label of the id.
std::string Trade_GetPolicyName(int policyId);

// A scoped lock with a name for the logs of the code that takes it.
template <class Mutex>
class TradeLockGuard {
 public:
  TradeLockGuard(Mutex& mutex, std::string name) : m_lock(mutex), m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }

 private:
  std::lock_guard<Mutex> m_lock;
  std::string m_name;
};
