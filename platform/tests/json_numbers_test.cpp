// Whole numbers out of JSON values: every value that is not a whole number
// inside the field's range gives nothing, whatever its JSON type.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/json_numbers.h"

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The value of the JSON text as the parser reads it (a one-element array, so
// any value may stand alone).
Json::Value Read(const std::string& text) {
  Json::Value doc;
  EXPECT_TRUE(plat::ParseJson("[" + text + "]", doc)) << text;
  return doc[0];
}

TEST(JsonNumbers, OnlyWholeNumbersInsideTheRange) {
  struct Case {
    const char* text;
    std::int64_t lo, hi;
    std::optional<std::int64_t> want;
  };
  const std::vector<Case> cases = {
      // The edges of a 32-bit field, as integers and as whole reals.
      {"2147483647", 0, INT32_MAX, 2147483647},
      {"2147483648", 0, INT32_MAX, std::nullopt},
      {"2147483647.0", 0, INT32_MAX, 2147483647},
      {"2.147483648e9", 0, INT32_MAX, std::nullopt},
      {"0", 0, INT32_MAX, 0},
      {"-1", 0, INT32_MAX, std::nullopt},
      {"-0.0", 0, INT32_MAX, 0},
      {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN},
      {"-2147483649", INT32_MIN, INT32_MAX, std::nullopt},
      {"3e9", 0, INT32_MAX, std::nullopt},
      {"3e9", 0, kInt64Max, 3000000000},
      {"4294967296", 0, INT32_MAX, std::nullopt},
      {"4294967296", 0, kInt64Max, 4294967296},
      // Fractions are no whole numbers, however small the fraction.
      {"2.5", 0, 10, std::nullopt},
      {"1.0000001", 0, 10, std::nullopt},
      {"-3.5", -10, 10, std::nullopt},
      // The edges of 64 bits: the parser's integers, then reals past them.
      {"9223372036854775807", kInt64Min, kInt64Max, kInt64Max},
      {"-9223372036854775808", kInt64Min, kInt64Max, kInt64Min},
      {"9223372036854775808", kInt64Min, kInt64Max, std::nullopt},  // read as unsigned
      {"18446744073709551615", kInt64Min, kInt64Max, std::nullopt},
      {"9223372036854775808.0", kInt64Min, kInt64Max, std::nullopt},  // 2^63 as a real
      {"9223372036854774784.0", kInt64Min, kInt64Max, 9223372036854774784LL},  // the largest real below
      {"-9.223372036854775808e18", kInt64Min, kInt64Max, kInt64Min},           // -2^63 as a real: the end
      {"1e20", kInt64Min, kInt64Max, std::nullopt},
      {"-1e300", kInt64Min, kInt64Max, std::nullopt},
      {"1e300", kInt64Min, kInt64Max, std::nullopt},
      // Not numbers at all.
      {"\"12\"", kInt64Min, kInt64Max, std::nullopt},
      {"\"\"", kInt64Min, kInt64Max, std::nullopt},
      {"true", kInt64Min, kInt64Max, std::nullopt},
      {"false", kInt64Min, kInt64Max, std::nullopt},
      {"null", kInt64Min, kInt64Max, std::nullopt},
      {"[1]", kInt64Min, kInt64Max, std::nullopt},
      {"{\"a\":1}", kInt64Min, kInt64Max, std::nullopt},
      // The caller's bounds are inclusive; a range holding one value, and an empty one.
      {"1", 1, 4, 1},
      {"4", 1, 4, 4},
      {"4.0", 1, 4, 4},
      {"0", 1, 4, std::nullopt},
      {"5.0", 1, 4, std::nullopt},
      {"7", 7, 7, 7},
      {"7", 8, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::JsonWholeNumber(Read(c.text), c.lo, c.hi), c.want)
        << c.text << " in [" << c.lo << ", " << c.hi << "]";
  }
}

TEST(JsonNumbers, ValuesMadeInTheProgramReadAsParsedOnes) {
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(3e9), 0, kInt64Max), 3000000000);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(Json::UInt64(5)), 0, 10), 5);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(std::numeric_limits<double>::infinity()), kInt64Min, kInt64Max),
            std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(std::numeric_limits<double>::quiet_NaN()), kInt64Min, kInt64Max),
            std::nullopt);
  EXPECT_EQ(plat::JsonWholeNumber(Json::Value(), kInt64Min, kInt64Max), std::nullopt);
  // A missing member reads as null.
  Json::Value object(Json::objectValue);
  EXPECT_EQ(plat::JsonWholeNumber(object["absent"], kInt64Min, kInt64Max), std::nullopt);
}

}  // namespace
