// Mathematics and comparison functions.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

namespace {

// Checks the formula runtime's comparison, rounding, integer, combinatorial and random functions
// by calling them on a bare formula object, with no bars or passes set up. Most tests build a
// table of inputs or ready results and then compare each row in a loop, so a new case is usually
// one more row. gtest constructs a fresh fixture for each test, so nothing one test does to the
// formula reaches the next.
struct Maths : ::testing::Test {
  rt_test::LambdaFormula f;
};

// Numbers count as equal within a small tolerance, and the ordering comparisons honour it too: 1
// against 1.000009 is equal and therefore not less, while 1.00002 is already different. NaN,
// infinity, values below -100000 and an unknown comparison type answer 0 for whichever comparison
// is asked, so NOT_EQUAL is not simply the inverse of EQUAL.
TEST_F(Maths, DoubleCompare) {
  struct Case {
    double x, y;
    COMPARE_TYPE type;
    Bool expected;
  } cases[] = {
      {1.0, 1.000009, COMPARE_EQUAL, 1},
      {1.0, 1.00002, COMPARE_EQUAL, 0},
      {1.0, 1.00002, COMPARE_LESS, 1},
      {1.0, 1.00002, COMPARE_NOT_EQUAL, 1},
      {2, 1, COMPARE_GREATER, 1},
      {1, 1, COMPARE_GREATER, 0},
      {1, 1, COMPARE_GREATER_EQUAL, 1},
      {1, 1, COMPARE_LESS_EQUAL, 1},
      {1, 1.000009, COMPARE_LESS, 0},  // within the tolerance
      {-200000, -200000, COMPARE_EQUAL, 0},      // below -100000: never valid
      {-200000, -200000, COMPARE_NOT_EQUAL, 0},
      {-100000, -100000, COMPARE_EQUAL, 1},
      {NAN, NAN, COMPARE_NOT_EQUAL, 0},
      {NAN, 1, COMPARE_LESS, 0},
      {INFINITY, 1, COMPARE_GREATER, 0},
      {1, 1, static_cast<COMPARE_TYPE>(6), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.Double_Compare(c.x, c.y, c.type), c.expected) << c.x << " " << c.y << " type " << c.type;

  // An empty text on either side answers 0, even for equality of two empty texts. Bytes order as
  // unsigned values, which puts 0xB0 after "a"; a signed char comparison would reverse that row.
  struct TextCase {
    const char *x, *y;
    COMPARE_TYPE type;
    Bool expected;
  } texts[] = {
      {"", "", COMPARE_EQUAL, 0}, {"abc", "abd", COMPARE_LESS, 1}, {"ab", "abc", COMPARE_LESS, 1},
      {"b", "abc", COMPARE_GREATER, 1}, {"abc", "abc", COMPARE_EQUAL, 1}, {"\xB0", "a", COMPARE_GREATER, 1},
      {"a", "a", COMPARE_NOT_EQUAL, 0}, {"a", "", COMPARE_NOT_EQUAL, 0},
  };
  for (const TextCase& c : texts)
    EXPECT_EQ(f.Double_Compare(String(c.x), String(c.y), c.type), c.expected) << c.x << " " << c.y;
}

// Halves round away from zero, and Even and Odd also move outward, so Even(-0.5) is -2.
// Round(1.005, 2) gives 1.0 because the nearest double lies just under 1.005. Ceiling with a
// positive number and negative significance answers the marker -1.
TEST_F(Maths, Rounding) {
  struct Case {
    const char* what;
    double got, expected;
  } cases[] = {
      {"Round(2.5,0)", f.Round(2.5, 0), 3},
      {"Round(-2.5,0)", f.Round(-2.5, 0), -3},
      {"Round(1234.5678,-2)", f.Round(1234.5678, -2), 1200},
      {"Round(1.005,2)", f.Round(1.005, 2), 1.0},
      {"RoundUp(1.21,1)", f.RoundUp(1.21, 1), 1.3},
      {"RoundUp(-1.21,1)", f.RoundUp(-1.21, 1), -1.3},
      {"RoundDown(-1.29,1)", f.RoundDown(-1.29, 1), -1.2},
      {"IntPart(2.5)", double(f.IntPart(2.5)), 3},
      {"IntPart(2.7)", double(f.IntPart(2.7)), 3},
      {"IntPart(-2.5)", double(f.IntPart(-2.5)), -3},
      {"IntPart(-0.4)", double(f.IntPart(-0.4)), 0},
      {"Even(1.5)", double(f.Even(1.5)), 2},
      {"Even(3)", double(f.Even(3)), 4},
      {"Even(-1)", double(f.Even(-1)), -2},
      {"Even(-0.5)", double(f.Even(-0.5)), -2},
      {"Even(0)", double(f.Even(0)), 0},
      {"Odd(0)", double(f.Odd(0)), 1},
      {"Odd(2)", double(f.Odd(2)), 3},
      {"Odd(-2)", double(f.Odd(-2)), -3},
      {"Odd(-3)", double(f.Odd(-3)), -3},
      {"Odd(-2.5)", double(f.Odd(-2.5)), -3},
      {"Ceiling(2.5,1)", f.Ceiling(2.5, 1), 3},
      {"Ceiling(2.0000001,1)", f.Ceiling(2.0000001, 1), 2},
      {"Ceiling(4.42,0.05)", f.Ceiling(4.42, 0.05), 4.45},
      {"Floor(4.42,0.05)", f.Floor(4.42, 0.05), 4.4},
      {"Ceiling(-2.5,-2)", f.Ceiling(-2.5, -2), -4},
      {"Floor(-2.5,-2)", f.Floor(-2.5, -2), -2},
      {"Ceiling(2.5,-2)", f.Ceiling(2.5, -2), -1},
      {"Floor(7,7)", f.Floor(7, 7), 7},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
  // IntPart rounds rather than truncates, so the fraction of 2.7 is 2.7 - 3 = -0.3.
  EXPECT_NEAR(f.FracPart(2.7), -0.3, 1e-9);
}

TEST_F(Maths, GuardsReturnTheInvalidValueOrTheirMarker) {
  // Significance 0 or too fine to scale, and numbers past the 32-bit range.
  for (double v : {f.Ceiling(5, 0), f.Floor(5, 0), f.Ceiling(5, 1e-12), f.Ceiling(1e12, 0.01), f.Floor(NAN, 1),
                   f.Fact(13), f.Fact(1e20), f.Combin(40, 20), f.Combin(1e12, 2)})
    EXPECT_TRUE(std::isnan(v));
  // Mod pairs the size of the remainder with the divisor's sign: -7 and 3 give 1, 7 and -3 give
  // -1. INT32_MIN with -1 needs its own row because the plain C++ remainder overflows there.
  struct Case {
    const char* what;
    double got, expected;
  } cases[] = {
      {"Fact(0)", f.Fact(0), 1},      {"Fact(1)", f.Fact(1), 1},           {"Fact(5)", f.Fact(5), 120},
      {"Fact(12)", f.Fact(12), 479001600}, {"Fact(-1)", f.Fact(-1), -1},  {"Fact(5.9)", f.Fact(5.9), 120},
      {"Combin(5,2)", f.Combin(5, 2), 10}, {"Combin(3,3)", f.Combin(3, 3), 1}, {"Combin(2,3)", f.Combin(2, 3), -1},
      {"Combin(7,0)", f.Combin(7, 0), 1},  {"Combin(7,1)", f.Combin(7, 1), 7}, {"Combin(-1,0)", f.Combin(-1, 0), -1},
      {"Mod(7,3)", double(f.Mod(7, 3)), 1}, {"Mod(-7,3)", double(f.Mod(-7, 3)), 1},
      {"Mod(7,-3)", double(f.Mod(7, -3)), -1}, {"Mod(5,0)", double(f.Mod(5, 0)), -1},
      {"Mod(INT_MIN,-1)", double(f.Mod(INT32_MIN, -1)), 0},
      {"Sqrt(-4)", f.Sqrt(-4), -1}, {"Sqrt(9)", f.Sqrt(9), 3},
      {"Neg(5)", f.Neg(5), -5}, {"Neg(-5)", f.Neg(-5), -5}, {"Abs(-2)", f.Abs(-2), 2},
      {"Sign(-0.1)", double(f.Sign(-0.1)), -1}, {"Sign(NaN)", double(f.Sign(NAN)), 0},
      {"Atan2(1,0)", f.Atan2(1, 0), 0}, {"Atan2(0,1)", f.Atan2(0, 1), M_PI / 2},
      {"Log(8,2)", f.Log(8, 2), 3}, {"Power(2,10)", f.Power(2, 10), 1024},
      {"Ctan(pi/4)", f.Ctan(M_PI / 4), 1}, {"Asinh(0)", f.Asinh(0), 0}, {"Atanh(0)", f.Atanh(0), 0},
      {"Pi", f.Pi(), 3.141592653589793},
  };
  // A NaN result fails EXPECT_NEAR, so the invalid results need the separate isnan loop.
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-9) << c.what;
}

TEST_F(Maths, RandStaysInItsRangeWithAGeneratorOfItsOwn) {
  rt_test::LambdaFormula g;
  for (int i = 0; i < 200; ++i) {
    const double r = f.Rand(1, 10);
    EXPECT_GE(r, 1);
    // The upper bound is exclusive: Rand(1, 10) yields whole numbers from 1 to 9.
    EXPECT_LT(r, 10);
    EXPECT_EQ(r, std::floor(r));
    g.Rand(0, 5);  // another object's calls do not disturb this one
  }
}

}  // namespace
