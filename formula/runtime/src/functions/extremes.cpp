// Extremes and ranges. In the desktop build earlier window elements are
// compared as stored, so a NaN element never wins; the phone build reads them
// with NsRight like the current value (a NaN counts as 0.0).
#include "formula/functions/extremes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

using formula_fn::Off;
using formula_fn::Rnd;

namespace {
// An earlier window element as the build compares it.
template <typename Owner, typename Series>
Numeric WindowValue(const Owner& self, const Series& s, int off) {
  if constexpr (kFormulaPhoneBuild) return self.NsRight(s, off);
  return self.Ns(s, off);
}

// Full scan of offsets 1 .. rnd(Length - 1) for a value beating `best`.
template <typename Owner, typename Series>
Numeric ScanWindow(const Owner& self, const Series& s, Numeric Length, Numeric best, COMPARE_TYPE beat,
                   Numeric& counter) {
  for (counter = 1; Rnd(counter) <= Rnd(Length - 1); counter = Rnd(counter) + 1) {
    const int off = Off(counter);
    if (off < 0 || static_cast<size_t>(off) >= s.size()) break;  // nothing further back compares
    const Numeric v = WindowValue(self, s, off);
    if (self.Double_Compare(v, best, beat)) best = v;
  }
  return best;
}
}  // namespace

namespace formula_fn {
namespace {
// Whether a compare of the desktop build takes part with `v` (FormulaTemplate's rule).
bool Comparable(double v) { return v >= -100000 && v <= std::numeric_limits<double>::max(); }
}  // namespace

template <typename Series>
void ExtremeWindow::Add(const Series& s, size_t position, bool max) {
  const double v = s[position];
  if (!Comparable(v)) return;  // never wins a scan
  if (!WholeSixtyFourths(v)) {
    m_notWholeAt = position + 1;  // scanned while in the window, then gone
    return;
  }
  size_t count = m_count;  // kept in a register while values leave the run's end
  while (count > m_head) {
    const double last = m_run[count - 1].value;
    if (max ? last > v : last < v) break;
    --count;  // an older value this one beats or equals
  }
  m_count = count;
  if (m_head > 1024 && m_head * 2 > m_count) Compact();
  Push(position, v);
  if (m_count == m_run.size()) Grow();  // room for the push of an armed step that may follow
}

void ExtremeWindow::Compact() {
  std::copy(m_run.begin() + static_cast<std::ptrdiff_t>(m_head), m_run.begin() + static_cast<std::ptrdiff_t>(m_count),
            m_run.begin() + static_cast<std::ptrdiff_t>(kFirst));
  m_count -= m_head - kFirst;
  m_head = kFirst;
  m_run[kFirst - 1].value = m_guard;
}

void ExtremeWindow::KeepRoom() {
  if (m_head > 1024 && m_head * 2 > m_count) Compact();
  if (m_count == m_run.size()) Grow();
}

void ExtremeWindow::Grow() { m_run.resize(std::max<size_t>(16, m_run.size() * 2)); }

template <typename Series>
void ExtremeWindow::Rebuild(const Series& s, bool max) {
  if (m_run.size() <= kFirst) Grow();
  m_count = kFirst;
  m_head = kFirst;
  m_guard = max ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  m_run[kFirst - 1].value = m_guard;
  m_notWholeAt = 0;
  const size_t newest = s.size() - 1;
  const size_t first = newest > m_span ? newest - m_span : 0;
  for (size_t p = first; p < newest; ++p) Add(s, p, max);
  if (m_count == m_run.size()) Grow();  // none added: room all the same
}

template <typename Series>
bool ExtremeWindow::Take(const Series& s, double length, double current, bool max, double& result,
                         double& counter, size_t* offset) {
  const size_t size = s.size();
  if (size == 0) [[unlikely]] return false;
  if (Bits(length) != m_lengthBits || !m_valid) [[unlikely]] {
    m_lengthBits = Bits(length);
    const double k = Rnd(length - 1);
    m_span = !(k >= 1) ? 0 : k >= 1e18 ? std::numeric_limits<size_t>::max() / 2 : static_cast<size_t>(k);
    m_fullCounter = m_span == 0 ? 1.0 : static_cast<double>(m_span) + 1.0;
    m_valid = false;
  }
  if (!m_valid || (size != m_seen && size != m_seen + 1)) [[unlikely]] {
    Rebuild(s, max);
  } else if (size == m_seen + 1 && size >= 2) {
    Add(s, size - 2, max);  // the previous call's value, now one back
  }
  m_seen = size;
  m_valid = true;
  const size_t newest = size - 1;
  while (m_head < m_count && newest - m_run[m_head].position > m_span) ++m_head;
  m_run[m_head - 1].value = m_guard;  // the armed step's guard follows the head
  if (m_notWholeAt != 0 && newest - (m_notWholeAt - 1) <= m_span) return false;
  // The scan's counter stops past the window or at the first offset not stored.
  counter = m_span == 0 ? 1.0 : std::min(static_cast<double>(m_span) + 1.0, static_cast<double>(size));
  if (!Comparable(current)) {
    result = current;  // nothing beats a value that does not compare
    return true;
  }
  if (!WholeSixtyFourths(current)) return false;
  result = current;
  if (offset != nullptr) *offset = 0;
  if (m_head < m_count) {
    const double v = m_run[m_head].value;
    if (max ? v > current : v < current) {
      result = v;
      if (offset != nullptr) *offset = newest - m_run[m_head].position;
    }
  }
  return true;
}
template bool ExtremeWindow::Take(const NumericSeries&, double, double, bool, double&, double&, size_t*);
template bool ExtremeWindow::Take(const InputValues&, double, double, bool, double&, double&, size_t*);
}  // namespace formula_fn

Numeric Highest::CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length) {
  FollowInPlace(m_input, price);
  const Numeric result = CalculateInput(NewestBarPrice(price), Length);
  // The window took the input's values as they are read in place in this call (the latest as it stands).
  if (!kFormulaPhoneBuild && m_input.Viewing() && m_window.Armable(m_input.size(), m_input.SharedLatest()))
    m_input.ArmOnBars(*m_pass.read);
  return result;
}

Numeric Highest::CalculateOn(const NumericSeries& series, Numeric Length) {
  FollowInPlace(m_input, series);
  return CalculateInput(NsRight(series, 0), Length);
}

// Calculate over m_input: the value stored as SetNumToNS stores it (read in
// place while it can be), the window read from there.
Numeric Highest::CalculateInput(Numeric value, Numeric Length) {
  InitVar();
  StoreInputInline(m_input, value);
  const Numeric current = NsRight(m_input, 0);
  if constexpr (!kFormulaPhoneBuild) {
    // The newest value read in place is the one handed (the source's own).
    bool taken = false;
    if (m_input.Viewing()) {
      taken = m_window.Take(formula_fn::InputValues::Of(m_input), Length, current, true, HighestValue, i);
    } else if (m_input.Copying()) {
      taken = m_window.Take(m_input.Copy(), Length, current, true, HighestValue, i);
    }
    if (taken) [[likely]] return HighestValue;
  }
  HighestValue = ScanWindow(*this, m_input, Length, current, COMPARE_GREATER, i);
  return HighestValue;
}

Numeric Highest::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  const Numeric current = NsRight(Price, 0);
  if constexpr (!kFormulaPhoneBuild) {
    if (m_window.Take(Price, Length, current, true, HighestValue, i)) [[likely]] return HighestValue;
  }
  HighestValue = ScanWindow(*this, Price, Length, current, COMPARE_GREATER, i);
  return HighestValue;
}

Numeric Lowest::CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length) {
  FollowInPlace(m_input, price);
  const Numeric result = CalculateInput(NewestBarPrice(price), Length);
  // The window took the input's values as they are read in place in this call (the latest as it stands).
  if (!kFormulaPhoneBuild && m_input.Viewing() && m_window.Armable(m_input.size(), m_input.SharedLatest()))
    m_input.ArmOnBars(*m_pass.read);
  return result;
}

Numeric Lowest::CalculateOn(const NumericSeries& series, Numeric Length) {
  FollowInPlace(m_input, series);
  return CalculateInput(NsRight(series, 0), Length);
}

// Calculate over m_input: the value stored as SetNumToNS stores it (read in
// place while it can be), the window read from there.
Numeric Lowest::CalculateInput(Numeric value, Numeric Length) {
  InitVar();
  StoreInputInline(m_input, value);
  const Numeric current = NsRight(m_input, 0);
  if constexpr (!kFormulaPhoneBuild) {
    // The newest value read in place is the one handed (the source's own).
    bool taken = false;
    if (m_input.Viewing()) {
      taken = m_window.Take(formula_fn::InputValues::Of(m_input), Length, current, false, LowestValue, i);
    } else if (m_input.Copying()) {
      taken = m_window.Take(m_input.Copy(), Length, current, false, LowestValue, i);
    }
    if (taken) [[likely]] return LowestValue;
  }
  LowestValue = ScanWindow(*this, m_input, Length, current, COMPARE_LESS, i);
  return LowestValue;
}

Numeric Lowest::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  const Numeric current = NsRight(Price, 0);
  if constexpr (!kFormulaPhoneBuild) {
    if (m_window.Take(Price, Length, current, false, LowestValue, i)) [[likely]] return LowestValue;
  }
  LowestValue = ScanWindow(*this, Price, Length, current, COMPARE_LESS, i);
  return LowestValue;
}

Numeric Extremes::Calculate(Numeric Price0, Numeric Length, Bool bMax, NumericRef ExtremeBar) {
  InitVar();
  SetNumToNS(Price0, Price);
  const Numeric current = NsRight(Price, 0);
  const Numeric b = Data(0).CurrentBar();
  const Numeric L = Length - 1;
  const bool rescan = Double_Compare(b, L, COMPARE_LESS_EQUAL) || Double_Compare(NsRight(MyBar, 1), L, COMPARE_EQUAL);
  // The window's answer, where the window can give one.
  bool windowAnswers = false;
  double windowValue = 0;
  double windowCounter = 0;
  size_t windowOffset = 0;
  if constexpr (!kFormulaPhoneBuild) {
    const bool max = bMax != 0;
    const size_t size = Price.size();
    if (size == m_seen + 1) {
      m_exactPrevious = m_exactLatest;  // a new bar: the latest answer is the previous bar's
    } else if (size != m_seen) {
      m_exactPrevious = false;
    }
    m_seen = size;
    if (formula_fn::Bits(Length) != m_lengthBits || max != m_max) [[unlikely]] {
      m_lengthBits = formula_fn::Bits(Length);
      m_max = max;
      m_wholeLength = Length >= 1 && Length <= 1e15 && std::floor(Length) == Length;
      m_window.Clear();
      m_exactPrevious = false;
    }
    m_exactLatest = false;
    // The stored value must read as the current one (a stored NaN reads as 0).
    if (m_wholeLength && !Price.empty() && formula_fn::Bits(Price.back()) == formula_fn::Bits(current) &&
        ComparableOperand(current)) [[likely]] {
      windowAnswers = m_window.Take(Price, Length, current, max, windowValue, windowCounter, &windowOffset);
    }
    if (windowAnswers && (rescan || m_exactPrevious)) [[likely]] {
      if (rescan) i = windowCounter;
      NsLeft(MyVal, 0) = windowValue;
      NsLeft(MyBar, 0) = static_cast<double>(windowOffset);
      m_exactLatest = true;
      ExtremeBar = NsRight(MyBar, 0);
      return Ns(MyVal, 0);
    }
  }
  NsLeft(MyVal, 0) = current;
  NsLeft(MyBar, 0) = 0;
  if (!rescan) {
    const Numeric previous = NsRight(MyVal, 1);
    if (Double_Compare(current, previous, bMax != 0 ? COMPARE_GREATER_EQUAL : COMPARE_LESS_EQUAL)) {
      NsLeft(MyVal, 0) = current;
      NsLeft(MyBar, 0) = 0;
    } else {
      NsLeft(MyVal, 0) = previous;
      NsLeft(MyBar, 0) = NsRight(MyBar, 1) + 1;
    }
  } else {
    const COMPARE_TYPE beat = bMax != 0 ? COMPARE_GREATER : COMPARE_LESS;
    for (i = 1; Rnd(i) <= Rnd(L); i = Rnd(i) + 1) {
      const int off = Off(i);
      if (off < 0 || static_cast<size_t>(off) >= Price.size()) break;
      const Numeric v = WindowValue(*this, Price, off);
      if (Double_Compare(v, NsRight(MyVal, 0), beat)) {
        NsLeft(MyVal, 0) = v;
        NsLeft(MyBar, 0) = i;
      }
    }
  }
  ExtremeBar = NsRight(MyBar, 0);
  // Whether the rule's answer was the window's, so the next bar may take the window's.
  m_exactLatest = windowAnswers && Ns(MyVal, 0) == windowValue && ExtremeBar == static_cast<double>(windowOffset);
  return Ns(MyVal, 0);
}

Numeric HighestFC::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  extremes1_ = extremes1.Calculate(NsRight(Price, 0), Length, 1, ExtremesBar);
  HighestValue = extremes1_;
  return HighestValue;
}

Numeric LowestFC::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  extremes1_ = extremes1.Calculate(NsRight(Price, 0), Length, 0, ExtremesBar);
  LowestValue = extremes1_;
  return LowestValue;
}

Numeric PercentR::Calculate(Numeric Length) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  HH = highest1_ = highest1.Calculate(d.High(0), Length);
  lowest2_ = lowest2.Calculate(d.Low(0), Length);
  Divisor = HH - lowest2_;
  if (Divisor == 0.0) {
    PRValue = Divisor;
  } else {
    PRValue = 100 - ((HH - d.Close(0)) / Divisor) * 100;
  }
  return PRValue;
}

Numeric TrueHigh::Calculate() {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  THighValue = d.Close(1);
  if (Double_Compare(d.High(0), d.Close(1), COMPARE_GREATER_EQUAL)) THighValue = d.High(0);
  return THighValue;
}

Numeric TrueLow::Calculate() {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  TLowValue = d.Close(1);
  if (Double_Compare(d.Low(0), d.Close(1), COMPARE_LESS_EQUAL)) TLowValue = d.Low(0);
  return TLowValue;
}

Numeric TrueRange::Calculate() {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  if (Double_Compare(d.CurrentBar(), 0, COMPARE_EQUAL)) return d.High(0) - d.Low(0);
  truehigh1_ = truehigh1.Calculate();
  truelow2_ = truelow2.Calculate();
  return truehigh1_ - truelow2_;
}
