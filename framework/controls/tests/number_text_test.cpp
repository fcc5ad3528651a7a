// The number check of the grid's numeric editing.
#include <gtest/gtest.h>

#include "controls/number_text.h"

namespace {

struct Case {
  const char* typed;
  NumberTextVerdict verdict;
  const char* shown;  // the text the editor shows afterwards
};

}  // namespace

TEST(NumberText, TypedTextsAreKeptCorrectedOrRefused) {
  using enum NumberTextVerdict;
  const Case cases[] = {
      {"12.50", Accepted, "12.50"},      // decimals as typed
      {"007", Corrected, "7"},           // leading zeros
      {"3.", Accepted, "3."},            // a point while it is typed
      {"1a", Corrected, "1"},            // a letter dropped
      {"-", Accepted, "-"},              // a sign while it is typed
      {"-5", Accepted, "-5"},            // the sign stays
      {"-12.5", Accepted, "-12.5"},
      {"5-", Corrected, "5"},            // a sign only in front
      {".5", Corrected, "5"},            // a leading point dropped
      {"1.2.3", Corrected, "1.23"},      // only the first point
      {"", Corrected, ""},
      {"12345678", Accepted, "12345678"},
      {"0.12345678", Accepted, "0.12345678"},
      {"123456789", Refused, nullptr},    // nine digits before the point
      {"1.123456789", Refused, nullptr},  // nine after it
      {"0000000001", Corrected, "1"},     // zeros are no digits of the number
      {"1 2", Corrected, "12"},
      {"５", Corrected, ""},              // a wide digit is no digit
  };
  for (const Case& c : cases) {
    const NumberTextResult r = IsValidNumberText(c.typed);
    EXPECT_EQ(r.verdict, c.verdict) << '"' << c.typed << '"';
    if (c.verdict == Corrected) {
      EXPECT_EQ(r.text, c.shown) << '"' << c.typed << '"';
    }
    EXPECT_EQ(r.accepted(), c.verdict == Accepted) << '"' << c.typed << '"';
  }
}

TEST(NumberText, NormalizePrintsTheValueWithTheTypedDecimals) {
  EXPECT_EQ(NormalizeNumberText("2.500").verdict, NumberTextVerdict::Accepted);
  EXPECT_EQ(NormalizeNumberText("02.5").text, "2.5");
  EXPECT_EQ(NormalizeNumberText("-0").verdict, NumberTextVerdict::Accepted);
  EXPECT_EQ(NormalizeNumberText("-007.").text, "-7.");
  EXPECT_EQ(NormalizeNumberText("").verdict, NumberTextVerdict::Corrected);
}
