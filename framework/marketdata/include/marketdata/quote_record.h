// The quote record of the suite and the quote text it is read from.
//
// `QuoteRecord` is the one fixed-layout market quote that every quote consumer
// of the suite exchanges (the quote adapter and its host, the terminal's quote
// queue, the market-data services, the order dialogs). It is passed by pointer
// across library boundaries and copied byte for byte, so its layout is frozen:
// packed, 479 bytes, little-endian IEEE doubles and a 32-bit integer.
//
// The quote text is one line of 21 fields separated by '|' (code, exchange,
// time, last, volume, interest, bid, bid volume, ask, ask volume, previous
// close, day open, previous settlement, aux1, lower limit, upper limit,
// previous interest, aux2, open, high, low). It arrives as the payload of the
// MQTT quote topics and inside the data server's latest-tick replies; both are
// read by the functions below, so there is one parser in the suite.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)
struct QuoteRecord {
  char reserved;              // not used; zero
  char instrumentCode[32];    // NUL-terminated, at most 31 bytes
  char exchangeCode[10];      // NUL-terminated, at most 9 bytes
  double tradeTime;           // seconds since 1970-01-01 00:00:00 UTC
  double open;
  double close;               // last price
  double high;
  double low;
  double volume;              // cumulative volume of the trading day, lots
  double interest;            // open interest
  double bidPrice[10];        // depth levels 1 to 10
  double bidVolume[10];
  double askPrice[10];
  double askVolume[10];
  double preClose;
  double dayOpen;             // the day's open as the quote panel shows it
  double preSettlement;       // base of the price change the terminal shows
  double aux1;                // carried unchanged
  double lowerLimit;
  double upperLimit;
  int32_t preInterest;        // previous day's open interest
  double aux2;                // carried unchanged
};
#pragma pack(pop)

static_assert(sizeof(QuoteRecord) == 479, "QuoteRecord is a frozen 479-byte layout");
static_assert(offsetof(QuoteRecord, instrumentCode) == 1);
static_assert(offsetof(QuoteRecord, tradeTime) == 43);
static_assert(offsetof(QuoteRecord, bidPrice) == 99);
static_assert(offsetof(QuoteRecord, askVolume) == 339);
static_assert(offsetof(QuoteRecord, preInterest) == 467);
static_assert(offsetof(QuoteRecord, aux2) == 471);

namespace quotefeed {

inline constexpr int kQuoteTextFields = 21;
inline constexpr size_t kMaxInstrumentCode = sizeof(QuoteRecord::instrumentCode) - 1;
inline constexpr size_t kMaxExchangeCode = sizeof(QuoteRecord::exchangeCode) - 1;

// A record with every byte zero.
QuoteRecord EmptyQuote();

// A price field that holds no price: below 0.0001 in size (a contract that
// has not quoted yet, a previous settlement or a limit the exchange did not send).
constexpr bool IsNoPrice(double price) { return price < 0.0001 && price > -0.0001; }

// Why a quote message was refused.
enum class QuoteTextError {
  kNone = 0,
  kTooFewFields,      // fewer than 21 fields
  kCodeTooLong,       // instrument code over 31 bytes (or empty)
  kExchangeTooLong,   // exchange code over 9 bytes
};

struct QuoteTextResult {
  QuoteTextError error = QuoteTextError::kNone;
  int field = -1;     // the offending field of a refused text, -1 when none
  // Number fields that held no number ("-", "N/A", a lone "."): read as 0.
  int nonNumericFields = 0;
  int firstNonNumericField = -1;
  bool ok() const { return error == QuoteTextError::kNone; }
};

// Short English name of an error ("too few fields", ...).
const char* QuoteTextErrorText(QuoteTextError error);

// Reading of a quote message, as the quote adapter takes it off the broker:
// the text must have at least 21 fields (later ones are ignored) and the
// codes must fit their fields. A number field that does not start with a
// number reads as 0 and is counted in the result. On success `record` is a
// fresh record (all other bytes zero) filled from the text; on failure it is
// left untouched.
QuoteTextResult ParseQuoteMessage(std::string_view text, QuoteRecord& record);

// Forgiving reading for texts inside server replies: missing fields read as
// empty, over-long codes are cut to their field, non-numbers read as 0. Only
// the fields of the text are written (`reserved` and depth levels 2 to 10 keep
// their values). Never reads or writes out of bounds.
void ReadQuoteText(std::string_view text, QuoteRecord& record);

// The quote text of a record (21 fields, no line end); numbers in their
// shortest form that reads back to the same value.
std::string FormatQuoteText(const QuoteRecord& record);

// Number fields: after leading blanks, the longest prefix that is a decimal
// number (sign, digits, point, exponent) or an integer (sign, digits). An
// empty or blank field gives 0 and true; text that does not start with a
// number, or a value out of range, gives 0 and false.
bool ParseDecimalField(std::string_view field, double& value);
bool ParseIntegerField(std::string_view field, int32_t& value);

// The record is packed: its numbers sit at odd addresses. Read and write
// them by value; never bind a reference or a pointer to one (std::min,
// gtest's EXPECT_EQ and friends take references: pass Value(r.close)).
template <typename T>
constexpr T Value(T v) { return v; }

// The instrument code of a record as text.
inline std::string_view InstrumentCode(const QuoteRecord& record) {
  return std::string_view(record.instrumentCode,
                          ::strnlen(record.instrumentCode, sizeof(record.instrumentCode)));
}

// A copy of the record under another instrument code (an alias's quote from
// its contract's). The whole field is cleared, so no byte of a longer code
// survives; a code longer than the field is cut to it.
inline QuoteRecord WithInstrumentCode(const QuoteRecord& record, std::string_view code) {
  QuoteRecord copy = record;
  std::memset(copy.instrumentCode, 0, sizeof copy.instrumentCode);
  std::memcpy(copy.instrumentCode, code.data(), std::min(code.size(), sizeof copy.instrumentCode - 1));
  return copy;
}

}  // namespace quotefeed
