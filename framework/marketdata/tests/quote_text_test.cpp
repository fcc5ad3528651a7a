// The quote text: golden message, number rules, refused messages, the
// forgiving reader of server replies, and the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "marketdata/quote_record.h"

using namespace quotefeed;

namespace {

const std::string kGolden =
    "rb2501|SHFE|1700|3521|100|2000|3520|5|3522|7|3500|3510|3505|0|3300|3700|1990|0|3508|3530|3490";

std::string WithField(int index, const std::string& value, const std::string& text = kGolden) {
  std::string out;
  size_t pos = 0;
  for (int i = 0; i < kQuoteTextFields; ++i) {
    const size_t bar = text.find('|', pos);
    const std::string field = text.substr(pos, bar == std::string::npos ? bar : bar - pos);
    if (i) out += '|';
    out += i == index ? value : field;
    pos = bar + 1;
  }
  return out;
}

// Levels 2 to 10 of a depth array (copied out: the record is packed).
bool DeeperLevelsZero(const void* levels) {
  double v[10];
  std::memcpy(v, levels, sizeof v);
  for (int i = 1; i < 10; ++i)
    if (v[i] != 0) return false;
  return true;
}

}  // namespace

TEST(QuoteText, GoldenMessageFillsEveryField) {
  QuoteRecord r;
  std::memset(&r, 0x5a, sizeof r);
  ASSERT_TRUE(ParseQuoteMessage(kGolden, r).ok());
  EXPECT_EQ(r.reserved, 0);
  EXPECT_STREQ(r.instrumentCode, "rb2501");
  EXPECT_STREQ(r.exchangeCode, "SHFE");
  EXPECT_EQ(quotefeed::Value(r.tradeTime), 1700);
  EXPECT_EQ(quotefeed::Value(r.close), 3521);
  EXPECT_EQ(quotefeed::Value(r.volume), 100);
  EXPECT_EQ(quotefeed::Value(r.interest), 2000);
  EXPECT_EQ(quotefeed::Value(r.bidPrice[0]), 3520);
  EXPECT_EQ(quotefeed::Value(r.bidVolume[0]), 5);
  EXPECT_EQ(quotefeed::Value(r.askPrice[0]), 3522);
  EXPECT_EQ(quotefeed::Value(r.askVolume[0]), 7);
  EXPECT_EQ(quotefeed::Value(r.preClose), 3500);
  EXPECT_EQ(quotefeed::Value(r.dayOpen), 3510);
  EXPECT_EQ(quotefeed::Value(r.preSettlement), 3505);
  EXPECT_EQ(quotefeed::Value(r.aux1), 0);
  EXPECT_EQ(quotefeed::Value(r.lowerLimit), 3300);
  EXPECT_EQ(quotefeed::Value(r.upperLimit), 3700);
  EXPECT_EQ(quotefeed::Value(r.preInterest), 1990);
  EXPECT_EQ(quotefeed::Value(r.aux2), 0);
  EXPECT_EQ(quotefeed::Value(r.open), 3508);
  EXPECT_EQ(quotefeed::Value(r.high), 3530);
  EXPECT_EQ(quotefeed::Value(r.low), 3490);
  EXPECT_TRUE(DeeperLevelsZero(r.bidPrice));
  EXPECT_TRUE(DeeperLevelsZero(r.bidVolume));
  EXPECT_TRUE(DeeperLevelsZero(r.askPrice));
  EXPECT_TRUE(DeeperLevelsZero(r.askVolume));
  // The text's bytes after the code are zero, so records compare bytewise.
  EXPECT_EQ(r.instrumentCode[31], 0);
}

TEST(QuoteText, ExtraFieldsAreIgnoredAndEmptyFieldsAreZero) {
  QuoteRecord a, b;
  ASSERT_TRUE(ParseQuoteMessage(kGolden, a).ok());
  ASSERT_TRUE(ParseQuoteMessage(kGolden + "|99|x|", b).ok());
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));

  ASSERT_TRUE(ParseQuoteMessage(WithField(4, ""), b).ok());
  EXPECT_EQ(quotefeed::Value(b.volume), 0);
  ASSERT_TRUE(ParseQuoteMessage(WithField(16, "12.7"), b).ok());
  EXPECT_EQ(quotefeed::Value(b.preInterest), 12);
  // A line end after the last field is no harm.
  ASSERT_TRUE(ParseQuoteMessage(kGolden + "\r\n", b).ok());
  EXPECT_EQ(quotefeed::Value(b.low), 3490);
}

TEST(QuoteText, DecimalFieldsReadTheLongestNumberPrefix) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"", true, 0},        {"   ", true, 0},      {" 3521", true, 3521},
      {"+5", true, 5},      {"-2.5E-1", true, -0.25}, {"1e3", true, 1000},
      {"3521abc", true, 3521}, {"1e", true, 1},   {"1e+", true, 1},
      {".5", true, 0.5},    {"5.", true, 5},       {"0x10", true, 0},
      {"12,5", true, 12},   {"abc", false, 0},     {"inf", false, 0},
      {"nan", false, 0},    {"-", false, 0},       {".", false, 0},
      {"+.e3", false, 0},   {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseDecimalField(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(QuoteText, IntegerFieldReadsSignAndDigitsOnly) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"1990", true, 1990}, {"12.7", true, 12},  {" -3", true, -3}, {"+4x", true, 4},
      {"", true, 0},        {"x1", false, 0},    {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(ParseIntegerField(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(QuoteText, MalformedMessagesAreRefusedAndLeaveTheRecordAlone) {
  struct Case {
    std::string text;
    QuoteTextError error;
    int field;
  };
  const std::string longCode(32, 'a');
  const Case cases[] = {
      {"", QuoteTextError::kTooFewFields, 1},
      {kGolden.substr(0, kGolden.rfind('|')), QuoteTextError::kTooFewFields, 20},
      {WithField(0, longCode), QuoteTextError::kCodeTooLong, 0},
      {WithField(0, ""), QuoteTextError::kCodeTooLong, 0},
      {WithField(0, std::string("rb\0x", 4)), QuoteTextError::kCodeTooLong, 0},
      {WithField(1, "SHFESHFESH"), QuoteTextError::kExchangeTooLong, 1},
  };
  for (const Case& c : cases) {
    QuoteRecord r;
    std::memset(&r, 0x33, sizeof r);
    const QuoteRecord before = r;
    const QuoteTextResult res = ParseQuoteMessage(c.text, r);
    EXPECT_EQ(res.error, c.error) << c.text;
    EXPECT_EQ(res.field, c.field) << c.text;
    EXPECT_EQ(0, std::memcmp(&r, &before, sizeof r)) << c.text;
  }
  // The longest codes that fit are taken whole.
  QuoteRecord r;
  ASSERT_TRUE(ParseQuoteMessage(WithField(0, std::string(31, 'c')), r).ok());
  EXPECT_EQ(std::string(r.instrumentCode), std::string(31, 'c'));
  ASSERT_TRUE(ParseQuoteMessage(WithField(1, "ABCDEFGHI"), r).ok());
  EXPECT_STREQ(r.exchangeCode, "ABCDEFGHI");
}

TEST(QuoteText, NumberFieldsWithoutANumberReadAsZeroAndAreCounted) {
  // The golden message's numbers, fields 2 to 20.
  const std::vector<double> golden = {1700, 3521, 100,  2000, 3520, 5,    3522, 7,    3500, 3510,
                                      3505, 0,    3300, 3700, 1990, 0,    3508, 3530, 3490};
  auto numbers = [](const QuoteRecord& r) {
    return std::vector<double>{r.tradeTime,  r.close,         r.volume,      r.interest,   r.bidPrice[0],
                               r.bidVolume[0], r.askPrice[0], r.askVolume[0], r.preClose,  r.dayOpen,
                               r.preSettlement, r.aux1,       r.lowerLimit,  r.upperLimit, double(r.preInterest),
                               r.aux2,       r.open,          r.high,        r.low};
  };
  struct Case {
    std::vector<std::pair<int, std::string>> fields;  // field index, text
    int count, first;
  };
  const Case cases[] = {
      {{{12, "-"}}, 1, 12},
      {{{19, "N/A"}, {7, "."}}, 2, 7},
      {{{3, "price"}, {16, "n/a"}, {20, "nan"}}, 3, 3},
      {{{4, ""}, {14, " "}}, 0, -1},  // empty fields are zero, not faults
  };
  for (const Case& c : cases) {
    std::string text = kGolden;
    std::vector<double> expected = golden;
    for (const auto& [index, value] : c.fields) {
      text = WithField(index, value, text);
      expected[static_cast<size_t>(index - 2)] = 0;
    }
    QuoteRecord r;
    const QuoteTextResult res = ParseQuoteMessage(text, r);
    ASSERT_TRUE(res.ok()) << text;
    EXPECT_EQ(res.nonNumericFields, c.count) << text;
    EXPECT_EQ(res.firstNonNumericField, c.first) << text;
    EXPECT_EQ(numbers(r), expected) << text;
    EXPECT_STREQ(r.instrumentCode, "rb2501");
  }
}

TEST(QuoteText, ForgivingReaderStaysInBoundsAndKeepsOtherFields) {
  QuoteRecord r = EmptyQuote();
  r.reserved = 7;
  r.bidPrice[3] = 42;
  r.close = 99;
  ReadQuoteText(std::string(40, 'X') + "|" + std::string(20, 'E') + "|1700|abc", r);
  EXPECT_EQ(std::string(r.instrumentCode), std::string(31, 'X'));
  EXPECT_EQ(std::string(r.exchangeCode), std::string(9, 'E'));
  EXPECT_EQ(quotefeed::Value(r.tradeTime), 1700);
  EXPECT_EQ(quotefeed::Value(r.close), 0);  // not a number, and missing fields, read as 0
  EXPECT_EQ(quotefeed::Value(r.low), 0);
  EXPECT_EQ(r.reserved, 7);
  EXPECT_EQ(quotefeed::Value(r.bidPrice[3]), 42);

  QuoteRecord strict, lenient = EmptyQuote();
  ASSERT_TRUE(ParseQuoteMessage(kGolden, strict).ok());
  ReadQuoteText(kGolden, lenient);
  EXPECT_EQ(0, std::memcmp(&strict, &lenient, sizeof strict));
}

TEST(QuoteText, WrittenTextReadsBackToTheSameRecord) {
  QuoteRecord r;
  ASSERT_TRUE(ParseQuoteMessage(kGolden, r).ok());
  EXPECT_EQ(FormatQuoteText(r), kGolden);

  r.close = 3521.2;
  r.tradeTime = 1734412345.125;
  r.volume = 1e-7;
  r.preInterest = -5;
  r.aux2 = -0.1;
  QuoteRecord back;
  ASSERT_TRUE(ParseQuoteMessage(FormatQuoteText(r), back).ok());
  EXPECT_EQ(0, std::memcmp(&r, &back, sizeof r));
}
