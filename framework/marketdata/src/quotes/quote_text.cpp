// Reading and writing the 21-field quote text.
//
// Fields are cut with string_view (no allocation on the parse path); numbers
// are read with std::from_chars, which never follows the process locale and
// never accepts "inf", "nan" or hexadecimal forms. The prefix rule (leading
// blanks, then the longest run that forms a number) is applied by hand first,
// so "12.7" read as an integer gives 12 and "3521abc" gives 3521.
#include "marketdata/quote_record.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace quotefeed {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

// Length of the decimal-number prefix of `s` (0 when there is none).
size_t DecimalPrefix(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

size_t IntegerPrefix(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  return digits == 0 ? 0 : i;
}

// The 21 fields of a text; `count` is the number of fields the text has
// (fields past the 21st are counted but not kept).
struct Fields {
  std::array<std::string_view, kQuoteTextFields> f{};
  int count = 0;
};

Fields Split(std::string_view text) {
  Fields out;
  size_t pos = 0;
  while (true) {
    const size_t bar = text.find('|', pos);
    const std::string_view field =
        text.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos);
    if (out.count < kQuoteTextFields) out.f[static_cast<size_t>(out.count)] = field;
    ++out.count;
    if (bar == std::string_view::npos) break;
    pos = bar + 1;
  }
  return out;
}

void CopyText(std::string_view src, char* dst, size_t capacity) {
  const size_t n = std::min(src.size(), capacity - 1);
  if (n > 0) std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, capacity - n);
}

// Byte offset of the double that each number field of the text fills (the
// record is packed, so its doubles are reached through memcpy; field 16 is
// the integer, fields 0 and 1 are texts).
constexpr size_t kNoDouble = 0;
constexpr size_t kDecimalOffsets[kQuoteTextFields] = {
    kNoDouble,                                 // 0 code
    kNoDouble,                                 // 1 exchange
    offsetof(QuoteRecord, tradeTime),          // 2
    offsetof(QuoteRecord, close),              // 3
    offsetof(QuoteRecord, volume),             // 4
    offsetof(QuoteRecord, interest),           // 5
    offsetof(QuoteRecord, bidPrice),           // 6 level 1
    offsetof(QuoteRecord, bidVolume),          // 7
    offsetof(QuoteRecord, askPrice),           // 8
    offsetof(QuoteRecord, askVolume),          // 9
    offsetof(QuoteRecord, preClose),           // 10
    offsetof(QuoteRecord, dayOpen),            // 11
    offsetof(QuoteRecord, preSettlement),      // 12
    offsetof(QuoteRecord, aux1),               // 13
    offsetof(QuoteRecord, lowerLimit),         // 14
    offsetof(QuoteRecord, upperLimit),         // 15
    kNoDouble,                                 // 16 previous interest (integer)
    offsetof(QuoteRecord, aux2),               // 17
    offsetof(QuoteRecord, open),               // 18
    offsetof(QuoteRecord, high),               // 19
    offsetof(QuoteRecord, low),                // 20
};

void StoreDecimal(QuoteRecord& r, int field, double v) {
  std::memcpy(reinterpret_cast<char*>(&r) + kDecimalOffsets[field], &v, sizeof v);
}

double LoadDecimal(const QuoteRecord& r, int field) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + kDecimalOffsets[field], sizeof v);
  return v;
}

// Fill the number fields 2..20 from `fields`; a field that holds no number
// reads as 0 and is counted in `result`.
void FillNumbers(const Fields& fields, QuoteRecord& r, QuoteTextResult& result) {
  const int present = std::min(fields.count, kQuoteTextFields);
  for (int i = 2; i < kQuoteTextFields; ++i) {
    const std::string_view text = i < present ? fields.f[static_cast<size_t>(i)] : std::string_view{};
    bool number = true;
    if (i == 16) {
      int32_t v = 0;
      number = ParseIntegerField(text, v);
      r.preInterest = v;
    } else {
      double v = 0;
      number = ParseDecimalField(text, v);
      StoreDecimal(r, i, v);
    }
    if (!number && result.nonNumericFields++ == 0) result.firstNonNumericField = i;
  }
}

void AppendNumber(std::string& out, double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace

QuoteRecord EmptyQuote() {
  QuoteRecord r;
  std::memset(&r, 0, sizeof r);
  return r;
}

const char* QuoteTextErrorText(QuoteTextError error) {
  switch (error) {
    case QuoteTextError::kNone: return "ok";
    case QuoteTextError::kTooFewFields: return "too few fields";
    case QuoteTextError::kCodeTooLong: return "bad instrument code";
    case QuoteTextError::kExchangeTooLong: return "exchange code too long";
  }
  return "unknown";
}

bool ParseDecimalField(std::string_view field, double& value) {
  value = 0;
  const std::string_view s = SkipBlanks(field);
  if (s.empty()) return true;
  size_t n = DecimalPrefix(s);
  if (n == 0) return false;
  std::string_view num = s.substr(0, n);
  if (num.front() == '+') num.remove_prefix(1);  // from_chars takes no '+'
  double v = 0;
  const auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec != std::errc{}) return false;
  value = v;
  return true;
}

bool ParseIntegerField(std::string_view field, int32_t& value) {
  value = 0;
  const std::string_view s = SkipBlanks(field);
  if (s.empty()) return true;
  size_t n = IntegerPrefix(s);
  if (n == 0) return false;
  std::string_view num = s.substr(0, n);
  if (num.front() == '+') num.remove_prefix(1);
  int32_t v = 0;
  const auto res = std::from_chars(num.data(), num.data() + num.size(), v);
  if (res.ec != std::errc{}) return false;
  value = v;
  return true;
}

QuoteTextResult ParseQuoteMessage(std::string_view text, QuoteRecord& record) {
  const Fields fields = Split(text);
  if (fields.count < kQuoteTextFields) return {QuoteTextError::kTooFewFields, fields.count};
  const std::string_view code = fields.f[0];
  const std::string_view exchange = fields.f[1];
  if (code.empty() || code.size() > kMaxInstrumentCode ||
      code.find('\0') != std::string_view::npos)
    return {QuoteTextError::kCodeTooLong, 0};
  if (exchange.size() > kMaxExchangeCode || exchange.find('\0') != std::string_view::npos)
    return {QuoteTextError::kExchangeTooLong, 1};

  QuoteRecord r = EmptyQuote();
  CopyText(code, r.instrumentCode, sizeof r.instrumentCode);
  CopyText(exchange, r.exchangeCode, sizeof r.exchangeCode);
  QuoteTextResult result;
  FillNumbers(fields, r, result);
  record = r;
  return result;
}

void ReadQuoteText(std::string_view text, QuoteRecord& record) {
  const Fields fields = Split(text);
  CopyText(fields.f[0], record.instrumentCode, sizeof record.instrumentCode);
  CopyText(fields.count > 1 ? fields.f[1] : std::string_view{}, record.exchangeCode,
           sizeof record.exchangeCode);
  QuoteTextResult ignored;
  FillNumbers(fields, record, ignored);
}

std::string FormatQuoteText(const QuoteRecord& record) {
  std::string out;
  out.reserve(256);
  out.append(InstrumentCode(record));
  out += '|';
  out.append(record.exchangeCode, ::strnlen(record.exchangeCode, sizeof record.exchangeCode));
  for (int i = 2; i < kQuoteTextFields; ++i) {
    out += '|';
    if (i == 16) {
      out += std::to_string(record.preInterest);
    } else {
      AppendNumber(out, LoadDecimal(record, i));
    }
  }
  return out;
}

}  // namespace quotefeed
