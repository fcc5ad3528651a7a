// Extremes and ranges. In the desktop build earlier window elements are
// compared as stored, so a NaN element never wins; the phone build reads them
// with NsRight like the current value (a NaN counts as 0.0).
#include "formula/functions/extremes.h"

using formula_fn::Off;
using formula_fn::Rnd;

namespace {
// An earlier window element as the build compares it.
template <typename Owner>
Numeric WindowValue(const Owner& self, const NumericSeries& s, int off) {
  if constexpr (kFormulaPhoneBuild) return self.NsRight(s, off);
  return self.Ns(s, off);
}

// Full scan of offsets 1 .. rnd(Length - 1) for a value beating `best`.
template <typename Owner>
Numeric ScanWindow(const Owner& self, const NumericSeries& s, Numeric Length, Numeric best, COMPARE_TYPE beat,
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

Numeric Highest::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  HighestValue = ScanWindow(*this, Price, Length, NsRight(Price, 0), COMPARE_GREATER, i);
  return HighestValue;
}

Numeric Lowest::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  LowestValue = ScanWindow(*this, Price, Length, NsRight(Price, 0), COMPARE_LESS, i);
  return LowestValue;
}

Numeric Extremes::Calculate(Numeric Price0, Numeric Length, Bool bMax, NumericRef ExtremeBar) {
  InitVar();
  SetNumToNS(Price0, Price);
  const Numeric current = NsRight(Price, 0);
  NsLeft(MyVal, 0) = current;
  NsLeft(MyBar, 0) = 0;
  const Numeric b = Data(0).CurrentBar();
  const Numeric L = Length - 1;
  const bool rescan = Double_Compare(b, L, COMPARE_LESS_EQUAL) || Double_Compare(NsRight(MyBar, 1), L, COMPARE_EQUAL);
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
