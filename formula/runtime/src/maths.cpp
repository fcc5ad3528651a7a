// Mathematics and comparison functions of the formula language.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "formula/formula.h"

namespace {

// Split a scaled value into its integral part and fraction (both with its sign).
double Scaled(double number, int digits, double& fraction) {
  // Negative digits scale down: 1234 with -2 digits becomes 12.34, split into 12 and 0.34.
  const double y = number * std::pow(10.0, digits);
  double ip = 0;
  fraction = std::modf(y, &ip);
  return ip;
}

// Truncation to a 32-bit integer, or nothing outside the range.
std::optional<int64_t> Int32Part(double v) {
  // The open bounds let through fractions that still truncate into range, such as 2147483647.9.
  // Writing the test negated makes NaN fail as well.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::nullopt;
  return static_cast<int64_t>(std::trunc(v));
}

// Ceiling/Floor in the fixed-point arithmetic of the language.
std::optional<double> ToMultiple(double number, double significance, bool up) {
  // Opposite signs give -1, and this test comes before the one for finite input. A zero on either
  // side passes on.
  if (number * significance < 0) return -1.0;
  if (!Formula_IsFiniteNumber(number) || !Formula_IsFiniteNumber(significance)) return std::nullopt;
  double whole = 0;
  const double frac = std::modf(significance, &whole);
  char text[64];
  // The text of the fraction sets the decimal scale. For 0.5 the first 11 characters shrink to
  // "0.5", so len is 3 and the scale 1000; the count includes the "0." in front. A whole
  // significance stops at the point with len 2, hence scale 100.
  std::snprintf(text, sizeof text, "%.11lf", frac);
  // Drop trailing zeros among the first 11 characters; the rest always goes.
  int len = 11;
  while (len > 0 && text[len - 1] == '0') --len;
  const double scale = std::pow(10.0, len);
  const auto iNumPart = Int32Part(number * scale);
  const auto iSignPart = Int32Part(significance * scale);
  if (!iNumPart || !iSignPart) return std::nullopt;
  // Work goes on with magnitudes, and the sign of number is put back at the end, so up means away
  // from zero and down means towards it.
  const int64_t iNum = *iNumPart < 0 ? -*iNumPart : *iNumPart;
  const int64_t iSign = *iSignPart < 0 ? -*iSignPart : *iSignPart;
  // A significance of zero, or one that truncates to zero after scaling, would divide by zero
  // below.
  if (iSign == 0) return std::nullopt;
  const int64_t rest = iNum % iSign;
  int64_t result = iNum;
  // For 7.25 and 0.5, iNum is 7250, iSign 500 and rest 250: up gives 7500, so 7.5, and down gives
  // 7000, so 7.
  if (rest != 0) result = up ? iNum + (iSign - rest) : iNum - rest;
  if (result > INT_MAX) return std::nullopt;
  const double v = static_cast<double>(result) / scale;
  return number < 0 ? -v : v;
}

}  // namespace

Bool FormulaBase::Double_Compare(const String& x, const String& y, COMPARE_TYPE type) const {
  // An empty operand makes every comparison False, including equality of two empty strings and
  // COMPARE_NOT_EQUAL.
  if (x.empty() || y.empty()) return False;
  // The order is that of the text, not of numbers: "10" is less than "9".
  const int c = x.compare(y);  // std::string compares bytes as unsigned char
  switch (type) {
    case COMPARE_GREATER: return c > 0;
    case COMPARE_LESS: return c < 0;
    case COMPARE_EQUAL: return c == 0;
    case COMPARE_GREATER_EQUAL: return c >= 0;
    case COMPARE_LESS_EQUAL: return c <= 0;
    case COMPARE_NOT_EQUAL: return c != 0;
  }
  return False;
}

Numeric FormulaBase::Abs(Numeric Number) const { return std::fabs(Number); }
// The result is minus the magnitude, so 3 and -3 both give -3.
Numeric FormulaBase::Neg(Numeric Number) const { return -std::fabs(Number); }
// A negative input gives -1 instead of the NaN of std::sqrt.
Numeric FormulaBase::Sqrt(Numeric Number) const { return Number < 0 ? -1.0 : std::sqrt(Number); }
Integer FormulaBase::Sign(Numeric Number) const { return Number > 0 ? 1 : (Number < 0 ? -1 : 0); }
Numeric FormulaBase::Exp(Numeric Number) const { return std::exp(Number); }
Numeric FormulaBase::Ln(Numeric Number) const { return std::log(Number); }
// Change of base through a quotient of logarithms: 8 with base 2 gives 3, up to rounding.
Numeric FormulaBase::Log(Numeric Number, Numeric Base) const { return std::log10(Number) / std::log10(Base); }
Numeric FormulaBase::Power(Numeric Number, Numeric Power) const { return std::pow(Number, Power); }
Numeric FormulaBase::Sin(Numeric Number) const { return std::sin(Number); }
Numeric FormulaBase::Cos(Numeric Number) const { return std::cos(Number); }
Numeric FormulaBase::Tan(Numeric Number) const { return std::tan(Number); }
Numeric FormulaBase::Ctan(Numeric Number) const { return 1 / std::tan(Number); }
Numeric FormulaBase::Asin(Numeric Number) const { return std::asin(Number); }
Numeric FormulaBase::Acos(Numeric Number) const { return std::acos(Number); }
Numeric FormulaBase::Atan(Numeric Number) const { return std::atan(Number); }
Numeric FormulaBase::Sinh(Numeric Number) const { return std::sinh(Number); }
Numeric FormulaBase::Cosh(Numeric Number) const { return std::cosh(Number); }
Numeric FormulaBase::Tanh(Numeric Number) const { return std::tanh(Number); }
Numeric FormulaBase::Asinh(Numeric Number) const { return std::log(Number + std::sqrt(Number * Number + 1)); }
Numeric FormulaBase::Acosh(Numeric Number) const { return std::log(Number + std::sqrt(Number * Number - 1)); }
Numeric FormulaBase::Atanh(Numeric Number) const { return 0.5 * std::log((1 + Number) / (1 - Number)); }
// X comes first here, while std::atan2 takes y first, so the arguments are swapped.
Numeric FormulaBase::Atan2(Numeric X_num, Numeric Y_num) const { return std::atan2(Y_num, X_num); }

// Halves go away from zero. With 0 digits, -2.5 splits into -2 and -0.5 and becomes -3; the
// fraction carries the sign, so at most one of the two adjustments applies.
Numeric FormulaBase::Round(Numeric Number, Integer Num_digits) const {
  double f = 0;
  double ip = Scaled(Number, Num_digits, f);
  if (f >= 0.5) ip += 1;
  if (f <= -0.5) ip -= 1;
  return ip / std::pow(10.0, Num_digits);
}

// Any non-zero fraction moves the result away from zero: 1201 with -2 digits scales to 12.01,
// steps to 13 and returns 1300.
Numeric FormulaBase::RoundUp(Numeric Number, Integer Num_digits) const {
  double f = 0;
  double ip = Scaled(Number, Num_digits, f);
  if (f > 0) ip += 1;
  if (f < 0) ip -= 1;
  return ip / std::pow(10.0, Num_digits);
}

// Dropping the fraction rounds towards zero, so -2.7 with 0 digits gives -2.
Numeric FormulaBase::RoundDown(Numeric Number, Integer Num_digits) const {
  double f = 0;
  const double ip = Scaled(Number, Num_digits, f);
  return ip / std::pow(10.0, Num_digits);
}

// ToMultiple's missing result (input not finite, zero significance or a value outside the 32-bit
// range) becomes m_Infinite, whereas opposite signs come back as -1.
Numeric FormulaBase::Ceiling(Numeric Number, Numeric Significance) const {
  return ToMultiple(Number, Significance, true).value_or(m_Infinite);
}

Numeric FormulaBase::Floor(Numeric Number, Numeric Significance) const {
  return ToMultiple(Number, Significance, false).value_or(m_Infinite);
}

// Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN or
// a result outside 32 bits gives 0.
Integer FormulaBase::IntPart(Numeric Number) const {
  const double r = Number > 0 ? std::trunc(Number + 0.5) : std::trunc(Number - 0.5);
  if (!(r > -2147483649.0 && r < 2147483648.0)) return 0;
  return static_cast<Integer>(r);
}

// Measured from the rounded IntPart, so 2.75 gives -0.25.
Numeric FormulaBase::FracPart(Numeric Number) const { return Number - IntPart(Number); }

// Rounds the magnitude up to an even number and then restores the sign: 2.1 goes through 3 to 4,
// and -2.1 gives -4.
Integer FormulaBase::Even(Numeric Number) const {
  const double c = std::ceil(std::fabs(Number));
  if (!(c < 2147483647.0)) return 0;
  int64_t a = static_cast<int64_t>(c);
  if (a % 2 != 0) ++a;
  return static_cast<Integer>(Number > 0 ? a : -a);
}

// Rounds away from zero to an odd number: 2 gives 3, -2 gives -3 and 0 gives 1. The strict bounds
// leave room for the final step of one.
Integer FormulaBase::Odd(Numeric Number) const {
  const double c = Number >= 0 ? std::ceil(Number) : std::floor(Number);
  if (!(c > -2147483647.0 && c < 2147483647.0)) return 0;
  const int64_t i = static_cast<int64_t>(c);
  if (i % 2 != 0) return static_cast<Integer>(i);
  return static_cast<Integer>(i >= 0 ? i + 1 : i - 1);
}

Numeric FormulaBase::Fact(Numeric Number) const {
  const auto n = Int32Part(Number);
  if (!n) return m_Infinite;
  if (*n < 0) return -1;
  int64_t product = 1;
  // The check after every step ends the loop early for a large n and keeps the 64-bit product from
  // overflowing. 12! = 479001600 passes; 13! gives m_Infinite.
  for (int64_t i = 2; i <= *n; ++i) {
    product *= i;
    if (product > INT_MAX) return m_Infinite;  // past the 32-bit range
  }
  return static_cast<Numeric>(product);
}

Numeric FormulaBase::Combin(Numeric Number, Numeric Number_chosen) const {
  const auto n = Int32Part(Number);
  const auto k = Int32Part(Number_chosen);
  if (!n || !k) return m_Infinite;
  // Both arguments are already truncated here, so 5.9 counts as 5.
  if (*n < 0 || *k < 0 || *n < *k) return -1;
  if (*k == 0) return 1;
  if (*k == 1) return static_cast<Numeric>(*n);
  int64_t numerator = 1, denominator = 1;
  for (int64_t i = 0; i < *k; ++i) {
    // Builds n(n-1)... over k factors: for 5 and 2, 5 * 4 = 20, then 20 / 2 = 10. The limit
    // applies to this product, not to the quotient.
    numerator *= *n - i;
    if (numerator > INT_MAX) return m_Infinite;  // past the 32-bit range
  }
  // k! is never larger than the numerator, so it needs no check of its own, and the division is
  // exact.
  for (int64_t i = 2; i <= *k; ++i) denominator *= i;
  return static_cast<Numeric>(numerator / denominator);
}

Integer FormulaBase::Mod(Integer Number, Integer Divisor) const {
  if (Divisor == 0) return -1;
  // The remainder's magnitude takes the divisor's sign: -7 and 3 give 1, 7 and -3 give -1. The
  // 64-bit operands avoid the overflow of INT_MIN % -1.
  const int64_t r = std::llabs(static_cast<int64_t>(Number) % static_cast<int64_t>(Divisor));
  return static_cast<Integer>(Divisor > 0 ? r : -r);
}

Numeric FormulaBase::Rand(Numeric Bottom, Numeric Top) {
  long t = static_cast<long>(std::clock());
  // The generator is seeded anew on each call, so the shift keeps two successive calls within one
  // clock tick from using the same seed.
  if (t == m_randLastT) t += 17;
  m_randLastT = t;
  m_randEngine.seed(static_cast<std::minstd_rand::result_type>(t));
  const auto r = static_cast<double>(m_randEngine() & 0x7FFFFFFF);
  // The draw is folded into the span: with bounds 5 and 15, a draw of 123 leaves 3 and returns 8.
  // Equal bounds give NaN.
  return Bottom + std::fmod(r, Top - Bottom);
}
