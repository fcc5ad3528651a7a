// printf-style formatting: what plat::Format makes is what the C library's
// snprintf makes of the same format and values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <sys/types.h>

#include "platform/format.h"

namespace {

template <typename... Args>
void ExpectAsLibrary(const char* format, Args... args) {
  char expected[4096];
  const int n = std::snprintf(expected, sizeof expected, format, args...);
  ASSERT_GE(n, 0) << format;
  ASSERT_LT(n, static_cast<int>(sizeof expected)) << format;
  EXPECT_EQ(plat::Format(format, args...), std::string(expected, static_cast<size_t>(n))) << format;
}

TEST(Format, WholeNumbersAsTheLibraryMakesThem) {
  ExpectAsLibrary("%d|%i|%5d|%-5d|%05d|%-05d|%1d", 42, -7, -42, 42, -42, 7, 12345);
  ExpectAsLibrary("%d %d", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  ExpectAsLibrary("%u %x %X %08x %-6X|", 4000000000u, 255u, 48879u, 255u, 171u);
  ExpectAsLibrary("%ld %lld %lu %llu", -5L, std::numeric_limits<long long>::min(), 7UL,
                  std::numeric_limits<unsigned long long>::max());
  ExpectAsLibrary("%zu %zd %jd %td", size_t{123}, ssize_t{-9}, std::intmax_t{-1}, std::ptrdiff_t{-77});
  ExpectAsLibrary("%hhd %hd %hhu %hu %hhx", 300, 70000, 511, 70001, 255);
  ExpectAsLibrary("orderRef=%d policyId=%d%%", 1718000000, 7);
}

// Lines longer than the room a line is gathered in, pieces of every size
// on either side of its end, and a directive left to the library after
// part of the line was made: the library's text all the same.
TEST(Format, LongLinesAcrossTheGatheredRoomAsTheLibraryMakesThem) {
  for (size_t size : {0u, 1u, 15u, 16u, 200u, 440u, 470u, 479u, 480u, 481u, 700u, 1500u}) {
    const std::string text(size, 'a');
    const std::string literal = std::string(size, 'b') + " %s|%d|%.2f|%.2f|%s|%5d|%.2f";
    ExpectAsLibrary(literal.c_str(), text.c_str(), -123456789, -3499.995, 1e17, "tail", 42, -0.0);
    ExpectAsLibrary("%s%s%.2f%d", text.c_str(), text.c_str(), 3500.456, std::numeric_limits<int>::min());
    ExpectAsLibrary("%s|%.2f|%e|%s", text.c_str(), 2.675, 1.5, text.c_str());  // %e: the library's
    ExpectAsLibrary(literal.c_str(), static_cast<const char*>(nullptr), 0, 1.005, 1e300, text.c_str(), -7,
                    std::numeric_limits<double>::quiet_NaN());
  }
}

TEST(Format, FixedPointNumbersRoundAsTheLibraryRounds) {
  for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 1.005, 2.675, 3500.456, -3499.995, 1e15 + 0.3, 1e-7,
                   123456789.987654321, 1e300, -1.0 / 3}) {
    ExpectAsLibrary("%f|%.0f|%.1f|%.2f|%.3f|%.10f", v, v, v, v, v, v);
    ExpectAsLibrary("%12.2f|%-12.2f|%012.2f|%lf|%F", v, v, v, v, v);
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectAsLibrary("%f %f %.2f %F %F %08.2f %-6f|", inf, -inf, nan, inf, -nan, -inf, nan);
}

// Fixed-point digits are mostly made from the value's product with a power
// of ten: every such case must give the library's digits, also next to the
// ties the product cannot decide (then the exact value is rounded).
TEST(Format, FixedPointDigitsOfManyValuesAsTheLibraryMakesThem) {
  uint64_t r = 88172645463325252ull;
  const auto next = [&r] {
    r ^= r << 13;
    r ^= r >> 7;
    r ^= r << 17;
    return r;
  };
  char expected[512];
  const char* formats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%f", "%.8f", "%.9f"};
  for (int i = 0; i < 200000; ++i) {
    const uint64_t pick = next();
    double v;
    switch (pick % 6) {
      case 0: v = static_cast<double>(pick >> 40) / 100.0; break;          // prices in cents
      case 1: v = static_cast<double>(pick >> 44) + 0.5; break;            // ties
      case 2: v = static_cast<double>(pick >> 40) / 1000.0 + 0.0005; break;  // near-ties of three places
      case 3: v = std::ldexp(static_cast<double>(pick >> 11), -static_cast<int>(pick % 80)); break;
      case 4: v = 1e15 * static_cast<double>(pick >> 12) / 4503599627370496.0; break;  // up to 1e15
      default: {
        uint64_t bits = next();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || std::fabs(v) > 1e20) v = 1.0 / static_cast<double>(pick % 1000 + 1);
      }
    }
    if (pick & 1) v = -v;
    const char* format = formats[(pick >> 3) % 8];
    const int n = std::snprintf(expected, sizeof expected, format, v);
    ASSERT_EQ(plat::Format(format, v), std::string(expected, static_cast<size_t>(n))) << format << " of " << v;
  }
}

TEST(Format, TextsAndCharactersPaddedAndCut) {
  const char* volatile none = nullptr;  // read at run time: no warning about a null text
  ExpectAsLibrary("%s|%10s|%-10s|%.3s|%8.2s|%-8.2s|", "螺纹钢", "rb2410", "rb2410", "rb2410", "rb2410", "rb2410");
  ExpectAsLibrary("%s|%.6s|%.5s|%8s|", static_cast<const char*>(none), static_cast<const char*>(none), static_cast<const char*>(none), static_cast<const char*>(none));
  ExpectAsLibrary("%c%c|%3c|%-3c|", 'a', 'Z', 'x', 'y');
  ExpectAsLibrary("%s", "");
  ExpectAsLibrary("no directive at all");
}

// Directives made by the library: flags, stars, wide texts, long doubles,
// other conversions.
TEST(Format, OtherDirectivesAreLeftToTheLibrary) {
  ExpectAsLibrary("%+d % d %#x %+.2f %*d %.*f", 5, 5, 255u, 2.5, 6, 42, 3, 1.23456);
  ExpectAsLibrary("%e %g %G %a %o %p", 1234.5, 0.0001, 1e20, 1.0, 8u, static_cast<void*>(nullptr));
  ExpectAsLibrary("%ls %Lf %.3d %5%|", L"wide", 1.5L, 7);
  // A long result, past the first buffer of either road.
  const std::string longText(3000, 'x');
  EXPECT_EQ(plat::Format("%s|%d", longText.c_str(), 5), longText + "|5");
  EXPECT_EQ(plat::Format("%s|%e", longText.c_str(), 1.0), longText + "|1.000000e+00");
}

}  // namespace
