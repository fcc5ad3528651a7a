// The formula language's library functions compiled as function classes.
#include "formula/generated_functions.h"

using formula_fn::Off;
using formula_fn::Rnd;

namespace {
// Valid for the comparison rule: finite and not below -100000.
bool Valid(double v) { return std::isfinite(v) && v >= -100000; }
}  // namespace

Numeric REF::Calculate(Numeric X0, Numeric N) {
  InitVar();
  // The value is stored before any early return, so X still takes this bar's value when the
  // look-back can't be answered yet.
  SetNumToNS(X0, X);
  const Numeric cb = Data(0).CurrentBar();
  // With N = 3 on bar 2 there is no bar three back, so the call ends here. N equal to the bar
  // number passes and reaches the first bar.
  if (Double_Compare(N, cb, COMPARE_GREATER)) return kGeneratedInvalid;
  // A negative or non-numeric look-back would point after the newest value.
  if (std::isnan(N) || N < 0) return m_Infinite;
  const int k = Off(N);
  // X can hold fewer values than there are bars, so its size is checked as well as the bar number.
  if (X.size() > static_cast<size_t>(k)) return Ns(X, k);
  return m_Infinite;
}

Numeric SUM::Calculate(Numeric X0, Numeric N) {
  InitVar();
  SetNumToNS(X0, X);
  const int bars = Data(0).BarCount();
  // An N of 0, or one larger than the history, means the whole history: with 5 bars, both N = 0
  // and N = 9 give Count = 5.
  if (Double_Compare(N, 0, COMPARE_EQUAL) || Double_Compare(N, bars, COMPARE_GREATER)) {
    Count = bars;
  } else {
    Count = Off(N);  // a negative N gives an empty window
  }
  for (i = 0; i < Count; i += 1) {
    const int k = Off(i);
    if (static_cast<size_t>(k) >= X.size()) break;  // only invalid values further back
    const Numeric v = Ns(X, k);
    // An invalid value is skipped and not replaced, so the window still spans Count bars but adds
    // up fewer values.
    if (Valid(v)) SumValue += v;
  }
  return SumValue;
}

Numeric EVERY::Calculate(Bool Cond0, Numeric N) {
  InitVar();
  SetNumToNS(Cond0, Cond);
  // Walks from the newest bar back and stops at the first false or absent value, so LastTrue ends
  // as the age of the oldest bar in the unbroken run.
  for (i = 0; Rnd(i) <= Rnd(N - 1); i = Rnd(i) + 1) {
    const int k = Off(i);
    if (Cond.size() <= static_cast<size_t>(k) || Bs(Cond, k) == 0) break;
    Found = 1;
    LastTrue = i;
  }
  // The run must reach age N - 1. For N = 3, true values at ages 0, 1 and 2 leave LastTrue = 2 and
  // give 1; a false value at age 1 leaves LastTrue = 0 and gives 0.
  return Found != 0 && Double_Compare(LastTrue, N - 1, COMPARE_EQUAL) ? 1.0 : 0.0;
}

Numeric BARSLAST::Calculate(Bool Cond0) {
  InitVar();
  SetNumToNS(Cond0, Cond);
  const Numeric cb = Data(0).CurrentBar();
  Result = -1;
  // Just the newest value is tested, so a distance above 0 depends on Found and LastTrueBar
  // holding over from an earlier bar. True on bar 7 and false since gives 3 on bar 10; before the
  // first true bar the result stays -1.
  if (!Cond.empty() && Cond.back() != 0) {
    Found = 1;
    LastTrueBar = cb;
  }
  if (Found != 0) Result = cb - LastTrueBar;
  return Result;
}

Numeric BARSLASTCOUNT::Calculate(Bool Cond0) {
  InitVar();
  SetNumToNS(Cond0, Cond);
  Length = Data(0).BarCount();
  for (i = 0; i < Length; i += 1) {
    const int k = Off(i);
    // The first false bar ends the count, so this is the length of the run ending at the newest
    // bar, and 0 when that bar itself is false.
    if (Cond.size() <= static_cast<size_t>(k) || Bs(Cond, k) == 0) break;
    Count += 1;
  }
  return Count;
}

Numeric TrmaFun::Calculate(Numeric X0, Numeric N) {
  InitVar();
  SetNumToNS(X0, X);
  const Numeric p = NsRight(X, 0);
  const long whole = std::isfinite(N) ? static_cast<long>(N) : 0;
  // The two window lengths are chosen so that together they span N bars: N = 5 averages 3 and then
  // 3, N = 6 averages 3 and then 4. A non-finite N counts as even. Each branch advances its own
  // pair of averages.
  if (whole % 2 != 0) {
    const Numeric h = (N + 1) / 2;
    ma1_ = ma1.Calculate(p, h);
    NsLeft(Inner, 0) = ma1_;
    ma2_ = ma2.Calculate(NsRight(Inner, 0), h);
    TrmaValue = ma2_;
  } else {
    const Numeric h = N / 2;
    ma3_ = ma3.Calculate(p, h);
    NsLeft(Inner, 0) = ma3_;
    ma4_ = ma4.Calculate(NsRight(Inner, 0), h + 1);
    TrmaValue = ma4_;
  }
  return TrmaValue;
}

Numeric TsmaFun::Calculate(Numeric X0, Numeric N) {
  InitVar();
  SetNumToNS(X0, X);
  const Numeric cb = Data(0).CurrentBar();
  if (!Double_Compare(cb, N, COMPARE_GREATER_EQUAL)) {
    TsmaValue = kGeneratedInvalid;
    return TsmaValue;
  }
  // Gathers the sums for a least-squares line through the last N values, with the bar number as
  // the horizontal axis.
  for (i = 0; Rnd(i) <= Rnd(N - 1); i = Rnd(i) + 1) {
    const Numeric x = NsRight(X, Off(i));
    const Numeric t = cb - i;
    SumX += x;
    SumT += t;
    SumTT += t * t;
    SumTX += t * x;
  }
  // For values 2, 4, 6 on bars 1 to 3, SumX = 12, SumT = 6, SumTT = 14 and SumTX = 28, so Slope =
  // (28 - 24) / (14 - 12) = 2 and Intercept = 4 - 4 = 0.
  Slope = (SumTX - SumX / N * SumT) / (SumTT - SumT / N * SumT);
  Intercept = SumX / N - Slope * SumT / N;
  LineValue = cb * Slope + Intercept;
  // Adding one slope to the line's value at the current bar extends it one bar ahead: 6 + 2 = 8 in
  // the example above.
  TsmaValue = Slope + LineValue;
  return TsmaValue;
}
