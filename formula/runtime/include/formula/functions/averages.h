// Recursive averages of the indicator library: exponential, weighted
// recursive and cumulative, and the running simple average MA.
#pragma once

#include "formula/functions/sums.h"

// Exponential average with the factor 2 / (Length + 1), started at the first value.
class XAverage : public FunTemplate {
 public:
  Numeric sFcactor = 0;
  formula_fn::LatestTwo XAvgValue;  // read one bar back only

  XAverage();
  ~XAverage() override;
  void SetFormulaName() override {
    m_fomulaName = "XAverage";
    m_fomulaChName = "指数平均";
  }
  void InitVar() override {
    sFcactor = 0;
    if (GetUpdateStatus()) FN_CARRY(XAvgValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);
  // The same for the price `price` of the bars, or the caller's series
  // `series`: only the newest value is read, so none is kept.
  [[gnu::always_inline]] Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
    const formula_fn::BarPass& pass = Pass();
    // Step's steady case (two bars or more) reads the newest bar's price itself
    // (bars are bound there: the pass has some).
    if (Steady(pass, Length) && (price != SeriesInput::kClose || pass.bars->CloseReadable())) [[likely]] {
      const TickValue& bar = pass.barData[pass.barCount - 1];
      return SteadyStep(price == SeriesInput::kOpen ? bar.open : price == SeriesInput::kHigh ? bar.high
                        : price == SeriesInput::kLow ? bar.low : bar.close);
    }
    return StepGeneral(NewestBarPrice(price), Length, pass);
  }
  [[gnu::always_inline]] Numeric CalculateOn(const NumericSeries& series, Numeric Length) {
    return Step(NsRight(series, 0), Length, Pass());
  }

  // One call on the pass `pass` of its owner, which hands this object its
  // own containers (a caller stepping several averages takes the pass once).
  [[gnu::always_inline]] Numeric Step(Numeric Price0, Numeric Length, const formula_fn::BarPass& pass) {
    if (Steady(pass, Length)) [[likely]] return SteadyStep(Price0);
    return StepGeneral(Price0, Length, pass);
  }

 private:
  // The steady case, what StepGeneral does then: a new bar after at least
  // one (so two bars or more; the input held), the same Length, not read as 0.
  // (m_steady: the input held and Length not read as 0; the input held, the
  // averages hold a value, so only the bars' count is left to test.)
  [[gnu::always_inline]] bool Steady(const formula_fn::BarPass& pass, Numeric Length) const {
    return pass.update && XAvgValue.size() + 1 == pass.barCount && m_steady &&
           formula_fn::Bits(Length) == m_lengthBits;
  }
  // Its step with the new bar's value `Price0`.
  [[gnu::always_inline]] Numeric SteadyStep(Numeric Price0) {
    sFcactor = m_factor;
    const Numeric x1 = XAvgValue.NewBarBefore();
    const Numeric value = x1 + sFcactor * (NaNAsZero(Price0) - x1);
    XAvgValue.SetNewBar(value);
    return value;
  }
  // Step's every other case (sums.cpp).
  [[gnu::noinline]] Numeric StepGeneral(Numeric Price0, Numeric Length, const formula_fn::BarPass& pass);
  [[gnu::noinline]] void TakeLength(Numeric Length) {
    m_lengthBits = formula_fn::Bits(Length);
    m_lengthZero = Double_Compare(Length, 0, COMPARE_EQUAL);
    m_factor = 2 / (Length + 1);
  }

  // Only the latest input is read, so none is kept: it reads as a stored
  // series of the inputs would at offset 0 (a NaN as 0), invalid until a
  // value was stored for a bar.
  bool m_hasInput = false;
  // What Length gives (those of Length 0.0 at first): whether it reads as
  // 0, and the factor.
  uint64_t m_lengthBits = 0;
  bool m_lengthZero = true;
  bool m_steady = false;  // m_hasInput and not m_lengthZero
  Numeric m_factor = 2;
};

// The XAverage of the input (which reads the latest value only: no copy).
class EMA : public FunTemplate {
 public:
  Numeric xaverage1_ = 0;
  XAverage xaverage1;

  EMA();
  ~EMA() override;
  void SetFormulaName() override {
    m_fomulaName = "EMA";
    m_fomulaChName = "指数加权移动平均值";
  }
  void InitVar() override { xaverage1_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(xaverage1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);

  // One call on the pass `pass` of its owner (see XAverage::Step).
  [[gnu::always_inline]] Numeric Step(Numeric Price0, Numeric Length, const formula_fn::BarPass& pass) {
    // The inner average decides as a stored copy would whether the value
    // reads yet; it is handed on as it came.
    xaverage1_ = xaverage1.Step(Price0, Length, pass);
    return xaverage1_;
  }
};

// Running simple average (the running sum is kept as well).
class MA : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric AvgValue = 0;
  Numeric summationfc1_ = 0;
  SummationFC summationfc1;

  MA();
  ~MA() override;
  void SetFormulaName() override {
    m_fomulaName = "MA";
    m_fomulaChName = "快速求平均值";
  }
  void InitVar() override {
    AvgValue = 0;
    summationfc1_ = 0;
  }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(summationfc1); }
  void ClearFormulaData() override;
  // The steady call as the running sum takes it (its input is this
  // object's Price), else CalculateGeneral.
  Numeric Calculate(Numeric Price0, Numeric Length);
  // In place (FunTemplate::FollowInPlace): the price `price` of the bars, or
  // the caller's series `series`, read where it is kept instead of in Price.
  // A pass that steps from the latest call's takes the running sum on
  // unchecked (SummationFC::StepRunningArmed); every other call is the
  // checked one, which arms the input again where it can. (In the library:
  // the sums' series grow there with their push inline.)
  Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length);
  Numeric CalculateOn(const NumericSeries& series, Numeric Length);

 private:
  [[gnu::noinline]] Numeric CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length);
  Numeric CalculateInput(Numeric value, Numeric Length);
  SeriesInput m_input;  // the in-place calls' input
  [[gnu::noinline]] Numeric CalculateGeneral(Numeric Price0, Numeric Length);
};

// Recursive average with weight Weight of Length, started at the first value.
class SMA : public FunTemplate {
 public:
  Numeric WeightFactor = 0;  // Weight / Length
  formula_fn::LatestTwo SMAValue;  // read one bar back only

  SMA();
  ~SMA() override;
  void SetFormulaName() override {
    m_fomulaName = "SMA";
    m_fomulaChName = "求移动平均";
  }
  void InitVar() override {
    WeightFactor = 0;
    if (GetUpdateStatus()) FN_CARRY(SMAValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length, Numeric Weight);

 private:
  [[gnu::noinline]] void TakeLengths(Numeric Length, Numeric Weight) {
    m_lengthBits = formula_fn::Bits(Length);
    m_weightBits = formula_fn::Bits(Weight);
    m_lengthZero = Double_Compare(Length, 0, COMPARE_EQUAL);
    m_weightFactor = Weight / Length;
  }

  // Only the latest input is read, so none is kept (as XAverage).
  bool m_hasInput = false;
  // What Length and Weight give (those of 0.0 and 0.0 at first): whether
  // Length reads as 0, and Weight / Length (not read while it does).
  uint64_t m_lengthBits = 0, m_weightBits = 0;
  bool m_lengthZero = true;
  Numeric m_weightFactor = 0;
};

// Cumulative sum since the first bar.
class Cum : public FunTemplate {
 public:
  NumericSeries Price;
  NumericSeries CumValue;

  Cum();
  ~Cum() override;
  void SetFormulaName() override {
    m_fomulaName = "Cum";
    m_fomulaChName = "累计求和";
  }
  void InitVar() override {
    if (GetUpdateStatus()) FN_CARRY(CumValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0);
};
