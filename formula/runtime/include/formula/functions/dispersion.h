// Dispersion, crossings, bands and the parabolic stop-and-reverse.
#pragma once

#include "formula/functions/extremes.h"

// Variance of the last Length values: population (DataType 1) or sample.
class VariancePS : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric Divisor = 0;
  Numeric SumSqr = 0;
  Numeric Mean = 0;
  Numeric i = 0;
  Numeric average1_ = 0;
  Numeric pow_ = 0;
  Average average1;

  VariancePS();
  ~VariancePS() override;
  void SetFormulaName() override {
    m_fomulaName = "VariancePS";
    m_fomulaChName = "";
  }
  void InitVar() override { Divisor = SumSqr = Mean = i = average1_ = pow_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(average1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length, Numeric DataType);
};

// Square root of VariancePS; the invalid value while the variance is invalid.
class StandardDev : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric VarPSValue = 0;
  Numeric varianceps1_ = 0;
  Numeric sqrt_ = 0;
  VariancePS varianceps1;

  StandardDev();
  ~StandardDev() override;
  void SetFormulaName() override {
    m_fomulaName = "StandardDev";
    m_fomulaChName = "标准方差";
  }
  void InitVar() override { VarPSValue = varianceps1_ = sqrt_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(varianceps1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length, Numeric DataType);
};

namespace formula_fn {
// The two inputs `k` bars back as a crossing compares them. The desktop
// build reads its inputs as stored, so a NaN element never compares; the
// phone build reads them with NsRight (a NaN counts as 0.0). An input that
// follows a series of the caller holds that series' NaN-as-0 reads, so
// both builds read such a series with NsRight.
template <typename Cross>
struct InputReads {
  const Cross& self;
  [[gnu::always_inline]] Numeric First(int k) const {
    if constexpr (kFormulaPhoneBuild) return self.NsRight(self.Price1, k);
    return self.Ns(self.Price1, k);
  }
  [[gnu::always_inline]] Numeric Second(int k) const {
    if constexpr (kFormulaPhoneBuild) return self.NsRight(self.Price2, k);
    return self.Ns(self.Price2, k);
  }
};
struct SeriesReads {
  const FormulaBase& self;
  const NumericSeries& first;
  const NumericSeries& second;
  [[gnu::always_inline]] Numeric First(int k) const { return self.NsRight(first, k); }
  [[gnu::always_inline]] Numeric Second(int k) const { return self.NsRight(second, k); }
};

// The shared walk of CrossOver and CrossUnder: `now` must hold on this bar,
// `before` at the most recent earlier bar where the two series differ (the
// walk goes back while they are equal, as far as the first bar). The
// object's Counter, Con1 and PreCon end as the walk leaves them (0 when
// `now` does not hold). The reads have no side effects, so the walk keeps
// its state in locals, reads each bar's pair once (the bar it stops at
// decides `before`) and writes the members once.
template <COMPARE_TYPE now, COMPARE_TYPE before, typename Cross, typename Reads>
[[gnu::always_inline]] inline Numeric CrossWalk(Cross& self, const Reads& reads) {
  // The two inputs `k` bars back as Double_Compare takes them.
  struct Pair {
    bool comparable;
    double difference;
    bool Holds(COMPARE_TYPE type) const { return comparable && Formula_DifferenceHolds(difference, type); }
  };
  const auto at = [&reads](int k) {
    const Numeric a = reads.First(k);
    const Numeric b = reads.Second(k);
    return Pair{FormulaBase::ComparableOperand(a) && FormulaBase::ComparableOperand(b), a - b};
  };
  if (!at(0).Holds(now)) {
    self.Con1 = self.PreCon = 0;
    self.Counter = 0;
    return 0.0;
  }
  // The counter runs over whole numbers from 1 while below the index of
  // the newest bar (a comparison of whole numbers within the tolerance).
  int k = 1;
  Pair pair = at(1);
  bool equal = pair.Holds(COMPARE_EQUAL);
  if (equal) [[unlikely]] {
    const int newest = self.Data(0).CurrentBar();
    while (equal && k < newest) {
      ++k;
      pair = at(k);
      equal = pair.Holds(COMPARE_EQUAL);
    }
  }
  const bool crossed = pair.Holds(before);
  self.Counter = k;
  self.Con1 = equal ? 1 : 0;
  self.PreCon = crossed ? 1 : 0;
  return crossed ? 1.0 : 0.0;
}
}  // namespace formula_fn

// 1.0 when the first series crosses above the second on this bar: above now,
// and below at the most recent earlier bar where the two differ. Calculate
// stores its two inputs inline (StoreInputsInline, the pass read once for
// both); the comparisons of CrossOver and CrossUnder are fixed at compile
// time (CrossWalk).
class CrossOver : public FunTemplate {
 public:
  SeriesInput Price1;  // the caller's series when it hands them (Follow)
  SeriesInput Price2;
  Bool Con1 = 0;
  Bool PreCon = 0;
  Numeric Counter = 0;

  CrossOver();
  ~CrossOver() override;
  void SetFormulaName() override {
    m_fomulaName = "CrossOver";
    m_fomulaChName = "求是否上穿";
  }
  void InitVar() override {
    Con1 = PreCon = 0;
    Counter = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price10, Numeric Price21);
  // The same for a caller that calls on every pass with the newest values
  // of two series of its own and never writes them after the call nor
  // behind their newest value (the formula compiler proves it): the inputs
  // would hold exactly those series' values, so they are read in place.
  [[gnu::always_inline]] Numeric CalculateOn(const NumericSeries& series1, const NumericSeries& series2) {
    return formula_fn::CrossWalk<COMPARE_GREATER, COMPARE_LESS>(*this, formula_fn::SeriesReads{*this, series1, series2});
  }
};

// 1.0 when the first series crosses below the second on this bar.
class CrossUnder : public FunTemplate {
 public:
  SeriesInput Price1;  // the caller's series when it hands them (Follow)
  SeriesInput Price2;
  Bool Con1 = 0;
  Bool PreCon = 0;
  Numeric Counter = 0;

  CrossUnder();
  ~CrossUnder() override;
  void SetFormulaName() override {
    m_fomulaName = "CrossUnder";
    m_fomulaChName = "求是否下破";
  }
  void InitVar() override {
    Con1 = PreCon = 0;
    Counter = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price10, Numeric Price21);
  // The same for a caller that calls on every pass with the newest values
  // of two series of its own and never writes them after the call nor
  // behind their newest value (the formula compiler proves it): the inputs
  // would hold exactly those series' values, so they are read in place.
  [[gnu::always_inline]] Numeric CalculateOn(const NumericSeries& series1, const NumericSeries& series2) {
    return formula_fn::CrossWalk<COMPARE_LESS, COMPARE_GREATER>(*this, formula_fn::SeriesReads{*this, series1, series2});
  }
};

// 1.0 when MinValue <= RealValue <= MaxValue (within the tolerance).
class Between : public FunTemplate {
 public:
  Between();
  ~Between() override;
  void SetFormulaName() override {
    m_fomulaName = "Between";
    m_fomulaChName = "介于";
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric RealValue, Numeric MinValue, Numeric MaxValue) {
    InitVar();
    if (Double_Compare(MinValue, MaxValue, COMPARE_GREATER)) return 0.0;
    return Double_Compare(RealValue, MinValue, COMPARE_GREATER_EQUAL) &&
                   Double_Compare(RealValue, MaxValue, COMPARE_LESS_EQUAL)
               ? 1.0
               : 0.0;
  }
};

// Parabolic stop-and-reverse over the bars of data source 0; returns 1.0 and
// delivers the stop levels, the side and the reversal flag.
class ParabolicSAR : public FunTemplate {
 public:
  NumericSeries Af;
  NumericSeries ParOpen;
  NumericSeries Position;
  NumericSeries HHValue;
  NumericSeries LLValue;

  ParabolicSAR();
  ~ParabolicSAR() override;
  void SetFormulaName() override {
    m_fomulaName = "ParabolicSAR";
    m_fomulaChName = "抛物线转向";
  }
  void InitVar() override {
    if (GetUpdateStatus()) {
      FN_CARRY(Af);
      FN_CARRY(ParOpen);
      FN_CARRY(Position);
      FN_CARRY(HHValue);
      FN_CARRY(LLValue);
    }
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric AfStep, Numeric AfLimit, NumericRef oParClose, NumericRef oParOpen,
                    NumericRef oPosition, NumericRef oTransition);
};
