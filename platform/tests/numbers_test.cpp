// Doubles from outside to integers: range-checked, never undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/numbers.h"

namespace {

TEST(Numbers, OnlyValuesInsideTheRangeConvert) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(plat::ToInteger<int32_t>(2147483647.9), 2147483647);
  EXPECT_EQ(plat::ToInteger<int32_t>(-2147483648.0), INT32_MIN);
  EXPECT_EQ(plat::ToInteger<int32_t>(-7.9), -7);
  for (const double v : {2147483648.0, -2147483649.0, 1e300, -1e300, inf, -inf, nan})
    EXPECT_FALSE(plat::ToInteger<int32_t>(v)) << v;
  EXPECT_EQ(plat::ToInteger<int64_t>(9223372036854774784.0), 9223372036854774784LL);  // largest double below 2^63
  EXPECT_FALSE(plat::ToInteger<int64_t>(9223372036854775808.0));                     // 2^63
  EXPECT_FALSE(plat::ToInteger<int64_t>(1e308));
  EXPECT_EQ(plat::ToInteger<uint32_t>(-0.5), 0u);
  EXPECT_FALSE(plat::ToInteger<uint32_t>(-1.0));
  EXPECT_FALSE(plat::ToInteger<uint32_t>(4294967296.0));
  EXPECT_EQ(plat::ToInteger<uint32_t>(4294967295.0), 4294967295u);
}

TEST(Numbers, ClampedConversionAndPlausibleTimes) {
  EXPECT_EQ(plat::ToIntegerClamped<int32_t>(1e300), INT32_MAX);
  EXPECT_EQ(plat::ToIntegerClamped<int32_t>(-1e300), INT32_MIN);
  EXPECT_EQ(plat::ToIntegerClamped<int32_t>(std::nan(""), -1), -1);
  EXPECT_EQ(plat::ToIntegerClamped<int32_t>(12.7), 12);
  EXPECT_TRUE(plat::IsPlausibleEpochSeconds(0));
  EXPECT_TRUE(plat::IsPlausibleEpochSeconds(253402300799.0));  // 9999-12-31 23:59:59 UTC
  EXPECT_FALSE(plat::IsPlausibleEpochSeconds(253402300800.0));
  EXPECT_FALSE(plat::IsPlausibleEpochSeconds(-1));
  EXPECT_FALSE(plat::IsPlausibleEpochSeconds(1e308));
  EXPECT_FALSE(plat::IsPlausibleEpochSeconds(std::nan("")));
}

}  // namespace
