// The trading API library's one public header: the records and enumerations
// that cross its boundary and its 43 exported functions in the namespace
// `BrokerlinkApi`. A host program built with the same compiler and standard
// library links or loads libbrokerlink.so and includes this header only.
//
// Texts are narrow strings in code page 936 (GBK); the library converts its
// own UTF-8 texts at this boundary. Numbers in the output records are texts:
// integers in decimal, prices and amounts with two decimals.
//
// Calling order: optionally InitTradeApi once; LoginCtp (or one
// LoginCtpMultiuser handle per account); poll GetLoginStatus until 1 (ready)
// or 2 (failed); orders, cancels and the data exports; LogOut;
// ReleaseTradeApi at the end. Set-up, login, logout and release calls come
// from one thread at a time; the order, data and message exports may be
// called from any thread between them.
//
// Handles are looked up in the library's lists before use: an unknown handle
// (a stray pointer, one of another kind, one ended by ReleaseTradeApi) reads
// as "not logged in" (1, false, 0, texts untouched) and is never touched.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#if defined(BROKERLINK_BUILD)
#define BROKERLINK_API __attribute__((visibility("default")))
#else
#define BROKERLINK_API
#endif

namespace BrokerlinkApi {

// Login of one account. The password is used only for the gateway's login
// (and the scheduled re-login); it is never written to a log or file.
struct TradeLoginType {
  std::string strFront;        // "tcp://host:port"
  std::string strBrokerId;
  std::string strUserId;
  std::string strPassword;
  std::string strCompanyName;  // comes back in FutureAccountType
  int nLoginType = 0;          // 0 CTP, 1 Sharp Point, 2 cloud trader
  int nReserved1 = 0;
  int nReserved2 = 8;
  // Names the user folder and the instrument file; empty: the user id.
  // Letters, digits, "_", "-" and "." only (no separators, not ".."), at most
  // 77 characters: any other name is refused by the login.
  std::string strUserName;
};

// A combination order of two or three legs (an empty strLeg3Code: two).
// Legs 1 and 3 take nDirection, leg 2 the opposite side; legs 1 and 3 are
// sent with nVolume lots, leg 2 with nVolume (two legs) or twice nVolume
// (three legs). Prices go to the legs as given, shifted by nPriceTicks.
struct CustomOrderType {
  std::string strSpreadCode;
  std::string strLeg1Code;
  double dLeg1Price = 0;
  std::string strLeg2Code;
  double dLeg2Price = 0;
  std::string strLeg3Code;
  double dLeg3Price = 0;
  double dSpreadPrice = 0;
  int nDirection = 0;
  int nVolume = 0;
  int nPriceTicks = 0;
  std::string strRemark;
  // A closing combination (nDirection 2 or 4): the strKey of the spread
  // position it closes (GetSpreadPositionData). Empty: the oldest position
  // of the same legs, side and volume.
  std::string strOpenKey;
};

// One tick; copied as raw memory, so its layout is fixed.
struct TickData {
  char instrumentId[30] = {};
  char exchangeId[10] = {};
  double tickTime = 0;  // seconds since 1970 with the milliseconds as a fraction
  double openPrice = 0;
  double lastPrice = 0;
  double highestPrice = 0;
  double lowestPrice = 0;
  double volume = 0;
  double openInterest = 0;
  double bidPrice[5] = {};
  double bidVolume[5] = {};
  double askPrice[5] = {};
  double askVolume[5] = {};
  double preClosePrice = 0;
  double todayOpenPrice = 0;
  double preSettlementPrice = 0;
  double settlementPrice = 0;
  double lowerLimitPrice = 0;
  double todayHighestPrice = 0;
  int preOpenInterest = 0;
  double turnover = 0;
  double averagePrice = 0;
};
static_assert(offsetof(TickData, exchangeId) == 30);
static_assert(offsetof(TickData, tickTime) == 40);
static_assert(offsetof(TickData, bidPrice) == 40 + 7 * 8);
static_assert(offsetof(TickData, askVolume) == 40 + 7 * 8 + 15 * 8);
static_assert(offsetof(TickData, preOpenInterest) == 40 + 7 * 8 + 20 * 8 + 6 * 8);
static_assert(offsetof(TickData, turnover) == 40 + 7 * 8 + 20 * 8 + 7 * 8);
static_assert(sizeof(TickData) == 40 + 7 * 8 + 20 * 8 + 9 * 8);

// The account, as GetAccount fills it (amounts with two decimals).
struct FutureAccountType {
  std::string strAccountId;
  std::string strReserved;
  std::string strAvailable;
  std::string strPreBalance;
  std::string strStaticEquity;   // previous balance + deposit - withdrawal
  std::string strDynamicEquity;  // static + close profit + position profit - commission
  std::string strTotalProfit;    // close profit + position profit
  std::string strCloseProfit;
  std::string strPositionProfit;
  std::string strCurrMargin;
  std::string strCommission;
  std::string strDeposit;
  std::string strWithdraw;
  std::string strCompanyName;
  std::string strStatus;         // "在线"
};

// One working order (GetOrderData).
struct FutureOrderype {
  std::string strCode;
  std::string strName;
  std::string strDirection;
  std::string strPrice;
  std::string strOrderVolume;
  std::string strTradedVolume;
  std::string strSurplusVolume;
  std::string strReportNo;  // the number OrderCancel takes
  std::string strTradeTime;
  std::string strMsg;
};

// One order since the login (GetOrderRecordData): the fields of FutureOrderype.
struct FutureOrderRecordype {
  std::string strCode;
  std::string strName;
  std::string strDirection;
  std::string strPrice;
  std::string strOrderVolume;
  std::string strTradedVolume;
  std::string strSurplusVolume;
  std::string strReportNo;
  std::string strTradeTime;
  std::string strMsg;
};

// The list type of GetPositionDetailData, which the library never fills.
struct FuturePositionDetailType {
  std::string strCode;
  std::string strDirection;
  std::string strPositionPrice;
  std::string strOpenPrice;
  std::string strVolume;
  std::string strTradeId;
  std::string strOpenDate;
  std::string strOpenToday;
};

// One instrument and side (GetPositionStatisticsData).
struct FuturePositionStatisticsType {
  std::string strCode;
  std::string strName;
  std::string strDirection;  // "开多" / "开空"
  std::string strSide;       // "多" / "空"
  std::string strVolume;
  std::string strUsableVolume;
  std::string strYesterdayVolume;
  std::string strTodayVolume;
  std::string strLastPrice;
  std::string strOpenAvgPrice;
  std::string strOpenProfit;
  std::string strProfitRatio;
  std::string strPositionAvgPrice;
  std::string strPositionProfit;
  std::string strMargin;
};

// One spread position (GetSpreadPositionData).
struct FutureSpreadPositionDataType {
  std::string strSpreadCode;
  std::string strDirection;
  std::string strVolume;
  std::string strUsableVolume;
  std::string strSpreadPrice;
  std::string strProfit;
  std::string strLegs;
  std::string strTime;
  std::string strKey;
  std::string strRemark;
};

// One stored combination order (GetSpreadEntrustData).
struct FutureSpreadEntrustDataType {
  std::string strTime;
  std::string strSpreadCode;
  std::string strOrder1State = "无";
  std::string strOrder2State = "无";
  std::string strOrder3State = "无";
  std::string strDirection;
  std::string strPrice;
  std::string strVolume;
  std::string strTradedVolume;
  std::string strKey;
  std::string strRemark;
};

enum TradeErrorType {
  TRADE_ERROR_NONE = 0,
  TRADE_ERROR_NOT_LOGGED_IN = 1,
  TRADE_ERROR_NOT_TRADING_DAY = 2,
  TRADE_ERROR_NOT_TRADING_TIME = 3,
  TRADE_ERROR_NO_SPREAD_CODE = 4,
  TRADE_ERROR_BAD_VOLUME = 5,
  TRADE_ERROR_NO_ORDER_NUMBER = 6,
  TRADE_ERROR_NOT_ENOUGH_CLOSABLE = 7,
  TRADE_ERROR_BAD_PRICE = 8,
};

enum ResponseType {
  RESPONSE_NONE = 0,
  RESPONSE_READY = 1,
  RESPONSE_LOGIN_FAILED = 2,
  RESPONSE_LOGGING_IN = 3,
};

enum DirectionType {
  DIRECTION_NONE = 0,
  DIRECTION_OPEN_SHORT = 1,
  DIRECTION_CLOSE_SHORT = 2,
  DIRECTION_OPEN_LONG = 3,
  DIRECTION_CLOSE_LONG = 4,
};

enum ArbitrageMode {
  ARBITRAGE_CANCEL_ONLY = 1,
  ARBITRAGE_CANCEL_AND_CLOSE = 2,
};

// Receiver of ticks: (tick, null) per tick, (null, text) for a notice.
using TickDataCallBack = void (*)(TickData* tick, std::string* text);

// ---- Set-up and tear-down ----
BROKERLINK_API bool InitTradeApi(std::string folder);
BROKERLINK_API void ReleaseTradeApi();

// ---- Login and logout ----
BROKERLINK_API bool LoginCtp(const TradeLoginType& login);
BROKERLINK_API void* LoginCtpMultiuser(const TradeLoginType& login);
BROKERLINK_API void LogOut();
BROKERLINK_API void LogOut(void* handle);
BROKERLINK_API ResponseType GetLoginStatus();
BROKERLINK_API ResponseType GetLoginStatus(void* handle);

// ---- Account and messages ----
BROKERLINK_API void GetTradeMsg(std::string& text);
BROKERLINK_API void GetTradeMsg(void* handle, std::string& text);
BROKERLINK_API void GetInstrumentTradeMsg(const std::string& code, std::string& first, std::string& second);
BROKERLINK_API void GetInstrumentTradeMsg(void* handle, const std::string& code, std::string& first,
                                          std::string& second);
BROKERLINK_API bool GetAccount(FutureAccountType& account);
BROKERLINK_API bool GetAccount(void* handle, FutureAccountType& account);
BROKERLINK_API bool GetNeedRefreshTradeData();
BROKERLINK_API bool GetNeedRefreshTradeData(void* handle);

// ---- Orders and cancels ----
BROKERLINK_API TradeErrorType SendOrder(const std::string& code, DirectionType direction, double price,
                                        unsigned int volume, unsigned int priceTicks);
BROKERLINK_API TradeErrorType SendOrder(void* handle, const std::string& code, DirectionType direction,
                                        double price, unsigned int volume, unsigned int priceTicks);
BROKERLINK_API TradeErrorType OrderCancel(const std::string& code, const std::string& reportNo);
BROKERLINK_API TradeErrorType OrderCancel(void* handle, const std::string& code, const std::string& reportNo);

// ---- Spread orders ----
BROKERLINK_API TradeErrorType SendCustomArbitrageOrder(const CustomOrderType& order);
BROKERLINK_API TradeErrorType SendCustomArbitrageOrder(void* handle, const CustomOrderType& order);
// The key is a strKey of GetSpreadEntrustData. ARBITRAGE_CANCEL_AND_CLOSE
// first closes the legs with fills at market (3 ticks through the first ask
// or bid of the last tick); a leg that cannot be closed (no tick, refused)
// keeps the combination listed with the failure as that leg's state.
BROKERLINK_API TradeErrorType SpreadOrderCancel(const std::string& key, ArbitrageMode mode);
BROKERLINK_API bool SplitSpreadInstrumentToSingle(const std::string& name, std::vector<std::string>& list);

// ---- Order, position and spread data: appended to the list, never cleared ----
BROKERLINK_API bool GetOrderData(std::vector<FutureOrderype>& list);
BROKERLINK_API bool GetOrderData(void* handle, std::vector<FutureOrderype>& list);
BROKERLINK_API bool GetOrderRecordData(std::vector<FutureOrderRecordype>& list);
BROKERLINK_API bool GetPositionDetailData(std::vector<FuturePositionDetailType>& list);
BROKERLINK_API bool GetPositionDetailData(void* handle, std::vector<FuturePositionDetailType>& list);
BROKERLINK_API bool GetPositionStatisticsData(std::vector<FuturePositionStatisticsType>& list);
BROKERLINK_API bool GetPositionStatisticsData(void* handle, std::vector<FuturePositionStatisticsType>& list);
// Both answer false, also after appending (a caller judges by the list).
BROKERLINK_API bool GetSpreadPositionData(std::vector<FutureSpreadPositionDataType>& list);
BROKERLINK_API bool GetSpreadEntrustData(std::vector<FutureSpreadEntrustDataType>& list);

// ---- Quotes ----
BROKERLINK_API bool LoginData(std::string front, TickDataCallBack callback, int timeout);
BROKERLINK_API void* LoginDataMultiuser(std::string front, TickDataCallBack callback, int timeout);
BROKERLINK_API bool Sub(std::string code);
BROKERLINK_API bool Sub(void* handle, std::string code);
BROKERLINK_API bool UnSub(std::string code);
BROKERLINK_API bool UnSub(void* handle, std::string code);
BROKERLINK_API TickData GetInstrumentLastTv(const std::string& code);
BROKERLINK_API void ReleasData();

// ---- Server ----
BROKERLINK_API void CreatServer(std::string address, unsigned int port);

// ---- Errors ----
BROKERLINK_API std::string GetTradeError(TradeErrorType code);

}  // namespace BrokerlinkApi
