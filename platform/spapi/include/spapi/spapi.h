// Our Sharp-Point-shaped trading interface: the records and the `SPAPI_`
// entry points of the library "spapidllm32.so", which a gateway loads by name
// and binds with dlsym. The library keeps one connection per process to a
// Sharp-Point-shaped front (servers/simfront's second port), runs every
// call-back on a thread of its own, and answers the account, position and
// order questions from what the front last pushed.
//
//   SPAPI_RegisterLoginReply(OnLogin);  ...          // call-backs first
//   SPAPI_Initialize();
//   SPAPI_SetLoginInfo(host, port, licence, appId, user, password);
//   SPAPI_Login();                                   // outcome through the call-backs
//   SPAPI_AddOrder(&order);                          // reports through the call-backs
//   SPAPI_Uninitialize(user);
//
// Records are plain fixed-width data with texts in GBK (no pointers); the
// order record is 248 bytes with fixed offsets. Results: 0 success, -1 not
// initialised / not connected / a bad argument, -2 nothing known yet.
#pragma once

#include <cstddef>
#include <cstdint>

// One order, as sent with SPAPI_AddOrder and reported back (248 bytes).
struct SpOrderRecord {
  double price;                // 0: limit price
  double stopPrice;            // 8
  double upperTrigger;         // 16
  double upperPrice;           // 24
  double lowerTrigger;         // 32
  double lowerPrice;           // 40
  std::int64_t exchangeOrderNo;  // 48
  std::int32_t orderNo;        // 56: the front's order number (0 before it has one)
  std::int32_t remainingQty;   // 60: lots still working (the order's quantity when sent)
  std::int32_t tradedQty;      // 64
  std::int32_t totalQty;       // 68
  std::int32_t validTime;      // 72
  std::int32_t scheduledTime;  // 76
  std::int32_t timeStamp;      // 80: seconds since 1970 of the last change
  std::int32_t options;        // 84: order options (the hedge flag)
  char account[16];            // 88
  char product[16];            // 104: product (contract) code
  char initiator[16];          // 120: user id
  char reference[16];          // 136: free text (the direction text)
  char reference2[16];         // 152: free text
  char gateway[16];            // 168
  char clientOrderId[40];      // 184: the client's order id
  char buySell;                // 224: 'B' or 'S'
  char stopType;               // 225
  char openClose;              // 226
  char conditionType;          // 227
  char orderType;              // 228
  char validType;              // 229
  std::uint8_t status;         // 230: SpOrderStatus
  std::uint8_t gatewayOption;  // 231
  std::int32_t updateSequence;  // 232
  std::int32_t updateTime;     // 236
  std::int32_t spare[2];       // 240
};
static_assert(sizeof(SpOrderRecord) == 248, "the order record is 248 bytes");
static_assert(offsetof(SpOrderRecord, orderNo) == 56 && offsetof(SpOrderRecord, remainingQty) == 60 &&
                  offsetof(SpOrderRecord, tradedQty) == 64 && offsetof(SpOrderRecord, totalQty) == 68 &&
                  offsetof(SpOrderRecord, timeStamp) == 80 && offsetof(SpOrderRecord, options) == 84 &&
                  offsetof(SpOrderRecord, account) == 88 && offsetof(SpOrderRecord, product) == 104 &&
                  offsetof(SpOrderRecord, initiator) == 120 && offsetof(SpOrderRecord, reference) == 136 &&
                  offsetof(SpOrderRecord, reference2) == 152 && offsetof(SpOrderRecord, gateway) == 168 &&
                  offsetof(SpOrderRecord, clientOrderId) == 184 && offsetof(SpOrderRecord, buySell) == 224 &&
                  offsetof(SpOrderRecord, status) == 230 && offsetof(SpOrderRecord, gatewayOption) == 231,
              "order record offsets");

// Order states (SpOrderRecord::status).
enum SpOrderStatus : std::uint8_t {
  SP_ORDER_SENDING = 0,
  SP_ORDER_WORKING = 1,
  SP_ORDER_INACTIVE = 2,
  SP_ORDER_PENDING = 3,
  SP_ORDER_ADDING = 4,
  SP_ORDER_CHANGING = 5,
  SP_ORDER_DELETING = 6,
  SP_ORDER_INACTING = 7,
  SP_ORDER_PART_TRADED_WORKING = 8,
  SP_ORDER_TRADED = 9,
  SP_ORDER_DELETED = 10,
  SP_ORDER_APPROVE_WAIT = 18,
  SP_ORDER_TRADED_REPORTED = 20,
  SP_ORDER_DELETED_REPORTED = 21,
  SP_ORDER_RESYNC_ABNORMAL = 24,
  SP_ORDER_PART_TRADED_DELETED = 28,
  SP_ORDER_PART_TRADED_REPORTED = 29,
};

// One trade of an order.
struct SpTradeRecord {
  double price;                // this trade's price
  double averagePrice;         // the order's average traded price so far
  std::int64_t tradeNo;
  std::int32_t orderNo;
  std::int32_t qty;            // lots of this trade
  std::int32_t tradeDate;      // YYYYMMDD
  std::int32_t tradeTime;      // seconds since 1970
  char account[16];
  char product[16];
  char clientOrderId[40];
  char buySell;
  std::uint8_t status;         // the order's state after the trade
  char spare[6];
};

// The account's money.
struct SpAccountRecord {
  double netAssetValue;
  double buyingPower;
  double cashBalance;
  double marginCall;
  double commodityProfit;      // profit of open positions
  double lockupAmount;
  double creditLimit;
  double maxMargin;
  double tradingLimit;
  double initialMargin;
  double maintenanceMargin;
  double totalFee;
  char accountName[16];
  char baseCurrency[4];
  char marginClass[16];
  std::uint8_t tradeClass;     // 1 overnight, 2 day, 3 paused, 255 mixed
  std::uint8_t controlLevel;   // 0 normal .. 3 frozen
  char spare[6];
};

// One position of a product: the lots held from earlier days on one side,
// and today's long and short lots with their amounts (price x lots).
struct SpPositionRecord {
  std::int32_t previousQty;
  std::int32_t longQty;
  std::int32_t shortQty;
  std::int32_t spare1;
  double previousAmount;
  double longAmount;
  double shortAmount;
  double profit;
  char account[16];
  char product[16];
  char buySell;                // side of the previous-day lots: 'B' long, 'S' short
  char spare2[7];
};

extern "C" {

// Call-backs; they run on the library's thread.
typedef void (*SpLoginReplyFn)(std::int32_t code, const char* text);
typedef void (*SpConnectingReplyFn)(std::int32_t hostType, std::int32_t status);
typedef void (*SpOrderReportFn)(std::int32_t recordNo, const SpOrderRecord* order);
typedef void (*SpOrderRequestFailedFn)(std::int32_t action, const SpOrderRecord* order, std::int32_t code,
                                       const char* text);
typedef void (*SpOrderBeforeSendReportFn)(const SpOrderRecord* order);
typedef void (*SpTradeReportFn)(std::int32_t recordNo, const SpTradeRecord* trade);
typedef void (*SpLoadTradeReadyPushFn)(std::int32_t recordNo, const SpTradeRecord* trade);
typedef void (*SpBusinessDateReplyFn)(std::int32_t yyyymmdd);

// Host types of SpConnectingReplyFn and their states.
enum { SP_HOST_TRADE = 80, SP_HOST_TRADE2 = 81, SP_HOST_PRICE = 83, SP_HOST_INFO = 88 };
enum { SP_CONNECTING = 1, SP_CONNECTED = 2, SP_CONNECTION_CLOSED = 3 };

void SPAPI_RegisterLoginReply(SpLoginReplyFn fn);
void SPAPI_RegisterConnectingReply(SpConnectingReplyFn fn);
void SPAPI_RegisterOrderReport(SpOrderReportFn fn);
void SPAPI_RegisterOrderRequestFailed(SpOrderRequestFailedFn fn);
void SPAPI_RegisterOrderBeforeSendReport(SpOrderBeforeSendReportFn fn);
void SPAPI_RegisterTradeReport(SpTradeReportFn fn);
void SPAPI_RegisterLoadTradeReadyPush(SpLoadTradeReadyPushFn fn);
void SPAPI_RegisterBusinessDateReply(SpBusinessDateReplyFn fn);

int SPAPI_Initialize();
// Ends the connection, waits for the library's thread and forgets the caches.
int SPAPI_Uninitialize(const char* userId);
void SPAPI_SetLanguageId(int languageId);
// The release and date texts of the library, cut to the buffers' sizes.
int SPAPI_GetDllVersion(char* release, int releaseSize, char* date, int dateSize);

void SPAPI_SetLoginInfo(const char* host, int port, const char* licence, const char* appId, const char* userId,
                        const char* password);
// Connects and logs in with the login info; the outcome arrives through the
// connecting and login call-backs. A broken connection is made again (and
// logged in again) until Logout or Uninitialize.
int SPAPI_Login();
int SPAPI_Logout(const char* userId);

// Sends an order; its reports follow through the order call-backs.
int SPAPI_AddOrder(SpOrderRecord* order);
int SPAPI_DeleteOrderBy(const char* userId, const char* account, std::int32_t orderNo, const char* product,
                        const char* clientOrderId);

int SPAPI_GetAccInfo(const char* userId, SpAccountRecord* out);
// Positions and working orders: the count, then up to `capacity` records
// (the result: how many were written).
int SPAPI_GetPosCount(const char* userId);
int SPAPI_GetAllPosByArray(const char* userId, SpPositionRecord* out, int capacity);
int SPAPI_GetOrderCount(const char* userId, const char* account);
int SPAPI_GetOrdersByArray(const char* userId, const char* account, SpOrderRecord* out, int capacity);

}  // extern "C"
