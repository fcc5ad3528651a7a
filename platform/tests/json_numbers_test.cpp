// Whole numbers from JSON values: only numbers without a fraction inside the
// asked range come through; everything else is refused, never thrown.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/json.h"
#include "platform/json_numbers.h"

namespace {

// The value of the one element of the JSON array `text`.
Json::Value Element(const std::string& text) {
  Json::Value doc;
  EXPECT_TRUE(plat::ParseJson(text, doc)) << text;
  return doc[0];
}

TEST(JsonWholeNumber, ATableOfValuesAgainstTheInt32Range) {
  constexpr std::int64_t lo = INT32_MIN;
  constexpr std::int64_t hi = INT32_MAX;
  struct Case {
    const char* json;
    std::optional<std::int64_t> expect;
  };
  const Case cases[] = {
      {"[0]", 0},
      {"[-0]", 0},
      {"[7]", 7},
      {"[3.0]", 3},
      {"[-5e0]", -5},
      {"[2147483647]", INT32_MAX},
      {"[-2147483648]", INT32_MIN},
      {"[2.147483647e9]", INT32_MAX},
      {"[2147483648]", std::nullopt},
      {"[-2147483649]", std::nullopt},
      {"[4294967296]", std::nullopt},
      {"[3e9]", std::nullopt},
      {"[1e20]", std::nullopt},
      {"[-1e300]", std::nullopt},
      {"[1.5]", std::nullopt},
      {"[-0.25]", std::nullopt},
      {"[18446744073709551615]", std::nullopt},
      {"[\"12\"]", std::nullopt},
      {"[true]", std::nullopt},
      {"[false]", std::nullopt},
      {"[null]", std::nullopt},
      {"[[1]]", std::nullopt},
      {"[{\"a\":1}]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::JsonWholeNumber(Element(c.json), lo, hi), c.expect) << c.json;
  // A missing key reads as null: refused.
  Json::Value object(Json::objectValue);
  EXPECT_EQ(plat::JsonWholeNumber(object["absent"], lo, hi), std::nullopt);
}

TEST(JsonWholeNumber, TheBoundsAreTheCallersAndInclusive) {
  EXPECT_EQ(plat::JsonWholeNumber(Element("[1]"), 1, 4), 1);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[4]"), 1, 4), 4);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[0]"), 1, 4), std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[5]"), 1, 4), std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[4.0]"), 1, 4), 4);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[5.0]"), 1, 4), std::nullopt);
  // The whole 64-bit range: its ends come through, one past them does not.
  constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(plat::JsonWholeNumber(Element("[9223372036854775807]"), min64, max64), max64);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[-9223372036854775808]"), min64, max64), min64);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[9223372036854775808]"), min64, max64), std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Element("[9.223372036854775808e18]"), min64, max64), std::nullopt);  // 2^63
  EXPECT_EQ(plat::JsonWholeNumber(Element("[-9.223372036854775808e18]"), min64, max64), min64);        // -2^63
  // Values built in code, not parsed.
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(Json::UInt64{42}), 0, 100), 42);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(std::numeric_limits<double>::infinity()), min64, max64),
            std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(std::numeric_limits<double>::quiet_NaN()), min64, max64),
            std::nullopt);
}

}  // namespace
