// printf-style formatting: what plat::Format and plat::AppendCompiled make
// is what the C library's snprintf makes of the same format and values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <type_traits>
#include <vector>

#include "platform/compiled_format.h"
#include "platform/format.h"

namespace {

// The same stream of pseudo-random words every run (xorshift64).
class XorShift {
 public:
  explicit XorShift(uint64_t seed) : m_r(seed) {}
  uint64_t operator()() {
    m_r ^= m_r << 13;
    m_r ^= m_r >> 7;
    m_r ^= m_r << 17;
    return m_r;
  }

 private:
  uint64_t m_r;
};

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
  XorShift next(88172645463325252ull);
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

// ---- Formats read when the program is compiled ----------------------------------------

namespace {

// A value as snprintf takes it: a std::string or std::string_view as its text.
template <typename T>
auto AsC(const T& value) {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return value.data();
  } else {
    return value;
  }
}

// What plat::AppendCompiled appends is what snprintf makes of the same
// format and values, after text already in the string.
template <plat::format_detail::Literal F, typename... Args>
void ExpectCompiledAsLibrary(const Args&... args) {
  std::vector<char> expected(8192);
  const int n = std::snprintf(expected.data(), expected.size(), F.text, AsC(args)...);
  ASSERT_GE(n, 0) << F.text;
  ASSERT_LT(n, static_cast<int>(expected.size())) << F.text;
  std::string out = "before|";
  plat::AppendCompiled<F>(out, args...);
  EXPECT_EQ(out, "before|" + std::string(expected.data(), static_cast<size_t>(n))) << F.text;
}

}  // namespace

TEST(CompiledFormat, WholeNumbersAndTextsAsTheLibraryMakesThem) {
  const int intMin = std::numeric_limits<int>::min();
  const int intMax = std::numeric_limits<int>::max();
  ExpectCompiledAsLibrary<"%d|%i|%d|%d|%d">(0, -1, intMin, intMax, 1718000000);
  ExpectCompiledAsLibrary<"%lld %ld %zu %zd %llu %lu">(std::numeric_limits<long long>::min(), -5L, size_t{123},
                                                       ssize_t{-9}, std::numeric_limits<unsigned long long>::max(), 7UL);
  ExpectCompiledAsLibrary<"%u %u %x %X %lx">(4000000000u, 0u, 255u, 48879u, 0xdeadbeefcafeUL);
  const short small = -300;
  const unsigned char byte = 200;
  ExpectCompiledAsLibrary<"%d %d %d %c%c">(small, byte, true, 'a', 90);
  ExpectCompiledAsLibrary<"%5d|%-5d|%05d|%-05d|%1d|%08x|%-6X|">(-42, 42, -42, 7, 12345, 255u, 171u);
  const char* volatile none = nullptr;  // read at run time: no warning about a null text
  const std::string code = "rb2410";
  ExpectCompiledAsLibrary<"策略%s持仓 code=%s memo=%s|%s|%s">(std::string("螺纹钢"), code, std::string_view("sv"),
                                                              static_cast<const char*>(none), "");
  ExpectCompiledAsLibrary<"%10s|%-10s|%3c|%-3c|%s">(code, code, 'x', 'y', static_cast<const char*>(none));
  ExpectCompiledAsLibrary<"orderRef=%d 100%% done%%">(7);
  ExpectCompiledAsLibrary<"%%%d%%%s%%">(5, "x");
  ExpectCompiledAsLibrary<"no directive at all">();
  ExpectCompiledAsLibrary<"">();
}

// Whole numbers on either side of every power of ten, where their count of
// digits changes, and at every count of bits.
TEST(CompiledFormat, WholeNumbersAtEveryPowerOfTenAsTheLibraryMakesThem) {
  unsigned long long power = 1;
  for (int k = 0; k < 20; ++k, power *= 10) {
    for (unsigned long long v : {power - 1, power, power + 1}) {
      ExpectCompiledAsLibrary<"%llu|%lld|%lld">(v, static_cast<long long>(v), -static_cast<long long>(v));
      if (v <= 0xffffffffULL) ExpectCompiledAsLibrary<"%u|%d|%d">(static_cast<unsigned>(v), static_cast<int>(v), -static_cast<int>(v));
    }
  }
  for (int bits = 0; bits < 64; ++bits) {
    const unsigned long long v = 1ULL << bits;
    ExpectCompiledAsLibrary<"%llu %llu %llu">(v - 1, v, v | (v - 1));
  }
}

TEST(CompiledFormat, FixedPointNumbersRoundAsTheLibraryRounds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {0.0, -0.0, 0.005, 0.015, 2.675, 1.005, 0.125, 0.375, 2.5, -1.5, -2.675, 3500.456, -3499.995,
                   999.995, 1e15 - 0.5, 1e15, 1e15 + 0.3, -1e15, 1e17, 1e300, -1e300, 1e-7, 123456789.987654321,
                   -1.0 / 3, inf, -inf, nan, -nan}) {
    ExpectCompiledAsLibrary<"%.2f|%f|%.0f|%.1f|%.3f|%.9f|%.10f|%.17f">(v, v, v, v, v, v, v, v);
    ExpectCompiledAsLibrary<"sell=%2f buy=%.2f|%3.1f|%1.0f|%lf">(v, v, v, v, v);
    ExpectCompiledAsLibrary<"%12.2f|%-12.2f|%012.2f|%F|%4.0f|%-3.1f|">(v, v, v, v, v, v);
    const float f = static_cast<float>(v);
    ExpectCompiledAsLibrary<"%.2f %f">(f, f);
  }
  ExpectCompiledAsLibrary<"%.64f">(1.0 / 3);
}

// Each precision the compiled writer makes from the value's product with a
// power of ten, on either side of where that stops: ties the product cannot
// decide, products at 2^52, values at 1e15, roundings that add a digit,
// and values of no whole part.
TEST(CompiledFormat, FixedPointAtTheBordersOfTheProductAsTheLibraryRounds) {
  const double below = std::nextafter(0x1p52, 0.0);
  for (double v : {0.5, 1.5, 2.5, 0.125, 0.375, 0.0625, 0.005, 0.015, 0.025, 0.045, 1.0005, 9.995, 99.995, 0.995,
                   9.9999999, 99.9999995, 999999.9999999, 0x1p52 / 10, 0x1p52 / 100, 0x1p52 / 1e6, 0x1p52 / 1e9,
                   below / 100, below / 1e6, std::nextafter(0x1p52 / 100, 0.0), std::nextafter(0x1p52 / 100, 1e300),
                   std::nextafter(1e15, 0.0), 1e15, std::nextafter(1e15, 1e300), 4503599627370495.5, below, 0x1p52,
                   1e-300, 4e-10, 5e-10, 6e-10, 0.0049999999999999999, 3499.995, 3500.005, 1.0 / 3, 2.0 / 3}) {
    for (double w : {v, -v}) {
      ExpectCompiledAsLibrary<"%.0f|%.1f|%.2f|%.3f|%.4f">(w, w, w, w, w);
      ExpectCompiledAsLibrary<"%.5f|%f|%.7f|%.8f|%.9f">(w, w, w, w, w);
    }
  }
}

// The compiled writer's digits of many values at every precision it makes
// from the product, and one past them, as snprintf makes them.
TEST(CompiledFormat, FixedPointDigitsOfManyValuesAsTheLibraryMakesThem) {
  XorShift next(2463534242ull);
  for (int i = 0; i < 50000; ++i) {
    const uint64_t pick = next();
    double v;
    switch (pick % 5) {
      case 0: v = static_cast<double>(pick >> 40) / 100.0; break;                   // prices in cents
      case 1: v = static_cast<double>(pick >> 44) / 1000.0 + 0.0005; break;          // near-ties of three places
      case 2: v = std::ldexp(static_cast<double>(pick >> 11), -static_cast<int>(pick % 90)); break;
      case 3: v = static_cast<double>(pick >> 20) / static_cast<double>((pick & 0xffff) + 1); break;
      default: v = static_cast<double>(pick >> 12) / 1e9; break;  // up to 1e10, nine places
    }
    if (pick & 1) v = -v;
    ExpectCompiledAsLibrary<"%.0f|%.1f|%.2f|%.3f|%.4f|%.5f">(v, v, v, v, v, v);
    ExpectCompiledAsLibrary<"%f|%.7f|%.8f|%.9f|%.10f">(v, v, v, v, v);
    if (HasFailure()) return;
  }
}

// Texts of every short size, as arguments and as the pieces put before a
// line, each byte in its place.
TEST(CompiledFormat, ShortTextsOfEverySizeInTheirPlaces) {
  for (size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    ExpectCompiledAsLibrary<"%s|%s|%d">(text, text.c_str(), 7);
    const std::string_view head[] = {text, "<", text};
    std::string out = "before|";
    plat::AppendCompiledLine<"%s=%d">(out, head, 3, true, text, 5);
    EXPECT_EQ(out, "before|" + text + "<" + text + text + "=5\n") << size;
  }
}

// Lines past the room an inline line is made in go the general way: the
// same text on either side of its end, with every kind of piece.
TEST(CompiledFormat, LinesAcrossTheInlineRoomAsTheLibraryMakesThem) {
  for (size_t size : {0u, 1u, 100u, 400u, 430u, 440u, 460u, 480u, 500u, 512u, 700u, 3000u}) {
    const std::string text(size, 'a');
    ExpectCompiledAsLibrary<"%s|%d|%.2f|%.2f|%s|%lld|%.2f">(text, -123456789, -3499.995, 1e17, "tail", -7LL, -0.0);
    ExpectCompiledAsLibrary<"%s%s%.2f%d">(text, text, 3500.456, std::numeric_limits<int>::min());
    ExpectCompiledAsLibrary<"%s %.2f %f">(text, 1e300, -std::numeric_limits<double>::quiet_NaN());
    ExpectCompiledAsLibrary<"%s|%5d|%-8s|">(text, 42, "x");
  }
}

// The compiler refuses what the writer does not make, and arguments of
// another kind or number than the directives read.
namespace fd = plat::format_detail;
static_assert(fd::kParsed<"a %d b %s c %.2f %%">.error == nullptr);
static_assert(fd::kParsed<"%e">.error != nullptr);
static_assert(fd::kParsed<"%g">.error != nullptr);
static_assert(fd::kParsed<"%+d">.error != nullptr);
static_assert(fd::kParsed<"%*d">.error != nullptr);
static_assert(fd::kParsed<"%.3d">.error != nullptr);
static_assert(fd::kParsed<"%.3s">.error != nullptr);
static_assert(fd::kParsed<"%ls">.error != nullptr);
static_assert(fd::kParsed<"%05s">.error != nullptr);
static_assert(fd::kParsed<"%.65f">.error != nullptr);
static_assert(fd::kParsed<"%hd">.error != nullptr);
static_assert(fd::kParsed<"ends in %">.error != nullptr);
static_assert(fd::ArgumentsFit<int, const char*, double>(fd::kParsed<"%d %s %.2f">));
static_assert(fd::ArgumentsFit<short, std::string, float>(fd::kParsed<"%d %s %f">));
static_assert(!fd::ArgumentsFit<int, int>(fd::kParsed<"%d %s">));
static_assert(!fd::ArgumentsFit<int>(fd::kParsed<"%d %d">));
static_assert(!fd::ArgumentsFit<int, int, int>(fd::kParsed<"%d %d">));
static_assert(!fd::ArgumentsFit<double>(fd::kParsed<"%d">));
static_assert(!fd::ArgumentsFit<long long>(fd::kParsed<"%d">));
static_assert(!fd::ArgumentsFit<unsigned>(fd::kParsed<"%d">));
static_assert(!fd::ArgumentsFit<int>(fd::kParsed<"%u">));
static_assert(!fd::ArgumentsFit<int>(fd::kParsed<"%lld">));
static_assert(!fd::ArgumentsFit<int>(fd::kParsed<"%f">));
static_assert(!fd::ArgumentsFit<long double>(fd::kParsed<"%f">));
static_assert(!fd::ArgumentsFit<const char*>(fd::kParsed<"%d">));
static_assert(!fd::ArgumentsFit<int>(fd::kParsed<"%s">));
static_assert(!fd::ArgumentsFit<>(fd::kParsed<"%%%d">));
// A width no text of its directive is narrower than is dropped; others stay.
static_assert(fd::kParsed<"%2f">.pieces[0].width == 0 && fd::kParsed<"%1d">.pieces[0].width == 0);
static_assert(fd::kParsed<"%4f">.pieces[0].width == 4 && fd::kParsed<"%2.0f">.pieces[0].width == 2);
static_assert(fd::kParsed<"%1s">.pieces[0].width == 1 && fd::kParsed<"%2d">.pieces[0].width == 2);
static_assert(fd::InlineMade<"a %d %s %.2f %2f %lld %%">() && !fd::InlineMade<"%5d">() && !fd::InlineMade<"%x">());
