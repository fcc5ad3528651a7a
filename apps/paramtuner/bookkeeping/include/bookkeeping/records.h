// Records, codes and fixed tables of the order bookkeeping layer.
//
// The request (`TradeVar`), gateway command and rate records are the trading
// core's; this header adds the layer's own order, position and statistics
// records and its own codes. The layer's codes differ from the core's: a
// plain order is kind 13 here (the core says 14) and result 13 means
// "accepted" with an empty text, so every request the layer builds gets
// `conditionType` = kPlainOrder.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "formula/public.h"
#include "marketdata/fees.h"
#include "foundation/timeutil.h"
#include "tradeapi/records.h"

namespace bookkeeping {

// Trading environments; every per-environment container exists kEnvCount times.
inline constexpr int ENV_HIS_SIM = 0;
inline constexpr int ENV_REAL_SIM = 1;
inline constexpr int ENV_REAL = 2;
inline constexpr int ENV_NONE = 3;
inline constexpr int kEnvCount = 3;
inline bool IsEnv(int e) { return e >= 0 && e < kEnvCount; }

// Direction codes (the formula language's signal kinds).
inline constexpr int DIR_SHORT_OPEN = 1;   // sell to open
inline constexpr int DIR_SHORT_CLOSE = 2;  // buy to close
inline constexpr int DIR_LONG_OPEN = 3;    // buy to open
inline constexpr int DIR_LONG_CLOSE = 4;   // sell to close
inline bool IsOpening(int d) { return d == DIR_SHORT_OPEN || d == DIR_LONG_OPEN; }
inline bool IsClosing(int d) { return d == DIR_SHORT_CLOSE || d == DIR_LONG_CLOSE; }

// Order kinds of the layer.
inline constexpr int kPlainOrder = 13;
inline constexpr int kReverseOrder = 11;
inline constexpr int kTimedOrder = 7;

// Result codes of the layer's operations.
enum BkResult {
  BK_NO_ENOUGH_POSITION = 0,
  BK_NO_POSITION = 1,
  BK_NO_ENV = 2,
  BK_BAD_VOLUME = 3,
  BK_NOT_TRADE_DAY = 4,
  BK_NOT_TRADE_TIME = 5,
  BK_PRICE_OUT_OF_RANGE = 6,
  BK_NO_FUNDS = 7,
  BK_TIMED_NOT_TRADE_DAY = 8,
  BK_TIMED_NOT_TRADE_TIME = 9,
  BK_NO_REAL_POSITION = 10,
  BK_CANCEL_SENT = 11,
  BK_RISK_NO_OPEN = 12,
  BK_OK = 13,
};

// A fresh request of the layer: the core's record with the layer's plain
// order kind.
TradeVar MakeTradeVar();

// Text of a result code; empty for BK_OK and for codes outside the table.
const char* TradeResultText(int code);
// Writes the code's text into the request's memo (BK_OK empties it); returns the code.
int SetResult(TradeVar& v, int code);
// Direction names "无信号", "开空", ... by direction code 0-6; empty otherwise.
const char* DirectionName(int direction);
// Condition-kind names by kind 0-14; empty otherwise.
const char* ConditionKindName(int kind);
// The order sound index of a sound name, -1 for a name without one.
int OrderSoundIndex(const std::string& name);

// Order status codes.
inline constexpr int ST_FILED = 0;
inline constexpr int ST_ENTRUSTED = 1;
inline constexpr int ST_PART_TRADED = 2;
inline constexpr int ST_TRADED = 3;
inline constexpr int ST_CANCELLED = 4;
inline constexpr int ST_FILED_BY_ID = 6;

// One order and, once (partly) traded, one fill.
struct TradeListClass {
  std::string strCode;
  int OrderVolume = 0;
  int TradedVolume = 0;   // a fill: its volume (for an opening fill in the
                          // fill list: the volume still open); an order: traded so far
  int SurplusVolume = 0;
  int CancelVolume = 0;
  double price = 0;
  double openPrice = 0;
  int tradeStatus = ST_FILED;
  std::string strReportNo;
  std::string strTradeNo;
  TimeValue orderTime = 0;
  std::string strOrderTime;
  TimeValue entrustTime = 0;
  std::string strEntrustTime;
  std::string strTradeTime;
  std::string strMemo;
  std::string strGuid;  // 32 hexadecimal digits, new per record
  int policyId = 0;
  int orderRef = -1;
  TradeVar m_tradeVar;
  double dCommision = 0;
  double qrxCommision = 0;
  double dMargin = 0;
  double dCtpMargin = 0;
  int nCancelState = 0;
  std::uint8_t bOpenedToday = 1;
  std::uint8_t bCloseToday = 1;

  TradeListClass();
  // An order filed from a request: code, volumes, memo, strategy and a copy of it.
  explicit TradeListClass(const TradeVar& v);
};

// One side of a contract's position: long (direction 3) or short (1).
struct PositionClass {
  std::string strCode;
  std::string strCodeName;
  int direction = 0;
  int vol = 0;
  int canUseVol = 0;
  double positionAveragePrice = 0;
  double openAveragePrice = 0;
  double positionValue = 0;
  double margin = 0;
  double ctpMargin = 0;
  int todayStart = -1;
  int yesterdayStart = -1;
  int yesterdayEnd = -1;
  InstrumentDetailInfo instrument;
};

// Closed-trade statistics of one contract in one environment.
struct ContractTradeStats {
  std::string strCode;
  std::string strCodeName;
  int closedVolume = 0;
  int longClosedVolume = 0;
  int shortClosedVolume = 0;
  double longAverageOpenPrice = 0;
  double longValue = 0;
  double shortValue = 0;
  double shortAverageOpenPrice = 0;
  double profit = 0;
  double margin = 0;
  double ctpMargin = 0;
  double value = 0;
  double commission = 0;
};

// One shown row of an order or trade list.
struct TradeDisplayRow {
  std::string strCode, strCodeName, strBuySell, strOpenClose;
  int direction = 0;
  std::string strPrice, strVolume, strCommission;
  int vol = 0;
  std::string strTime, strReportNo, strTradeNo, strMemo, strOrderTime, strEntrustTime;
  int nExtra1 = 0, nExtra2 = 0;
};

// A strategy signal handed to the signal queue when the strategy does not
// trade by itself.
struct SignalRecord {
  std::string strCode;
  int direction = 0;
  int vol = 0;
  double price = 0;
  std::string strModalName;
};

// The switches the embedding program sets and the layer reads (one object per
// layer instance). All are plain atomics: any thread may read or set them.
struct LayerSwitches {
  std::atomic<int> env{ENV_NONE};       // current environment
  std::atomic<int> runMode{0};          // 2: high-speed history playback
  std::atomic<int> defaultModel{0};
  std::atomic<bool> sound{false};       // order sounds play only when set
  std::atomic<bool> beyondTopSpeed{false};
  std::atomic<double> equity{0};
  std::atomic<int> marketType{0};       // 1: a sell-to-close signal opens short
  std::atomic<bool> riskOpenAllowed{true};
  // Change flags the windows poll: 0 an order sent to the broker was filed,
  // 1 and 2 any change of orders, options or trades, 3 fills, 4 strategy
  // positions. All start set.
  std::array<std::atomic<std::uint8_t>, 5> changed{1, 1, 1, 1, 1};
};

// Order sounds; the embedding program plays them, tests record them.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void Play(int soundIndex) = 0;
};

// What the layer needs of the contract information: details, fee schedule,
// product prefix and the configured long margin ratio. The default reads the
// market data services; tests hand in fixed tables.
class ContractSource {
 public:
  virtual ~ContractSource() = default;
  virtual bool GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const;
  virtual bool GetFeeInfo(const std::string& code, FeeInfo& fee) const;
  virtual std::string GetCodePrefix(const std::string& code) const;
  virtual double GetConfigLongMarginRatio(const std::string& code) const;
};

}  // namespace bookkeeping
