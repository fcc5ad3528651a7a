// Running sums and averages of the base function library: the plain classes
// rescan their window on every call, the FC classes keep a running sum.
#pragma once

#include "formula/functions/support.h"

// Sum of the last Length values (the window reaches ceil(Length) values back).
class Summation : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric SumValue = 0;
  Numeric i = 0;

  Summation() { FUN_INIT }
  ~Summation() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Summation";
    m_fomulaChName = "Summation";
  }
  void InitVar() override {
    SumValue = 0;
    i = 0;
  }
  void USE_MAP {}
  void ClearFormulaData() override { Price.clear(); }
  Numeric Calculate(Numeric Price1, Numeric Length);

  // Calculate for an owner whose input `input` (the one handed to
  // ReadOwnerSeries) shares its source: the counter (0 after InitVar) runs
  // over the whole numbers below Length, adding the values newest first,
  // each read as NsRight reads it (NaN as 0); a window that reaches past
  // the first stored value makes the sum invalid.
  [[gnu::always_inline]] Numeric SumShared(const SeriesInput& input, Numeric Length) {
    if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] TakeLength(Length);
    if (m_wantedCount == 0) {  // Length not above 0 (nor a number)
      SumValue = 0;
      i = 0;
      return 0;
    }
    const size_t stored = input.size();
    const size_t count = std::min(stored, m_wantedCount);
    double sum = input.AddLatest(0.0, count, FirstData());
    if (count < m_wantedCount) sum += m_Infinite;
    SumValue = sum;
    i = static_cast<double>(static_cast<int64_t>(count));
    return sum;
  }

 private:
  // The whole numbers below Length as a count of values, saturated (0 for
  // a Length not above 0); a count below it is a window that reaches past
  // the first stored value.
  void TakeLength(Numeric Length) {
    m_lengthBits = formula_fn::Bits(Length);
    const double wanted = std::ceil(Length);
    m_wantedCount = !(Length > 0) ? 0
                    : wanted >= 9.2e18 ? std::numeric_limits<size_t>::max()
                                       : static_cast<size_t>(wanted);
  }
  // Length's bits and its count (those of 0.0 at first).
  uint64_t m_lengthBits = 0;
  size_t m_wantedCount = 0;
};

// Mean of the last Length values.
class Average : public FunTemplate {
 public:
  SeriesInput Price;  // the caller's series or prices when it hands them (Follow)
  Numeric AvgValue = 0;
  Summation summation;

  Average() {
    FUN_INIT
    summation.ReadOwnerSeries(Price);
  }
  ~Average() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Average";
    m_fomulaChName = "求平均";
  }
  void InitVar() override { AvgValue = 0; }
  void USE_MAP { SET_PTR(summation); }
  void ClearFormulaData() override {
    Price.clear();
    summation.ClearFormulaData();
  }
  // Inline: the input is shared in the steady case, and the sum adds it in place.
  [[gnu::always_inline]] Numeric Calculate(Numeric Price1, Numeric Length) {
    AvgValue = 0;  // InitVar
    StoreInputInline(Price, Price1);
    // The summation reads this object's input (ReadOwnerSeries).
    if (Price.Copying()) [[unlikely]] return CalculateCopying(Length);
    AvgValue = summation.SumShared(Price, Length) / Length;
    return AvgValue;
  }

 private:
  // The rest of Calculate for an input that keeps its own copy.
  [[gnu::noinline]] Numeric CalculateCopying(Numeric Length);
};

// Running sum of the last Length values: the previous bar's sum plus the new
// value minus the value that left the window.
class SummationFC : public FunTemplate {
 public:
  NumericSeries Price;
  NumericSeries SumValue;

  SummationFC() { FUN_INIT }
  ~SummationFC() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "SummationFC";
    m_fomulaChName = "快速求和";
  }
  void InitVar() override {
    if (GetUpdateStatus()) INSERT_DATA_AUTO(SumValue, 0.0);
  }
  void USE_MAP {}
  void ClearFormulaData() override {
    Price.clear();
    SumValue.clear();
  }
  Numeric Calculate(Numeric Price1, Numeric Length);
};

// Running mean of the last Length values.
class AverageFC : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric AvgValue = 0;
  SummationFC summationfc;

  AverageFC() {
    FUN_INIT
    summationfc.ReadOwnerSeries(Price);
  }
  ~AverageFC() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "AverageFC";
    m_fomulaChName = "快速求平均";
  }
  void InitVar() override { AvgValue = 0; }
  void USE_MAP { SET_PTR(summationfc); }
  void ClearFormulaData() override {
    Price.clear();
    summationfc.ClearFormulaData();
  }
  Numeric Calculate(Numeric Price1, Numeric Length);
};
