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

  Summation();
  ~Summation() override;
  void SetFormulaName() override {
    m_fomulaName = "Summation";
    m_fomulaChName = "Summation";
  }
  void InitVar() override {
    SumValue = 0;
    i = 0;
  }
  void USE_MAP {}
  void ClearFormulaData() override;
  // Inline: the steady call of an object no owner hands its input, whose
  // values are read where they are (the bars' prices, StepKeptSum); every
  // other call goes to CalculateGeneral.
  [[gnu::always_inline]] Numeric Calculate(Numeric Price1, Numeric Length) {
    double sum;
    if (OwnerInput() == nullptr && !ReadsOwnerSeries() && StepKeptSum(m_input, *m_pass.read, Price1, Length, sum))
        [[likely]]
      return sum;
    return CalculateGeneral(Price1, Length);
  }
  // In place (FunTemplate::FollowInPlace): the price `price` of the bars, or
  // the caller's series `series`, read where it is kept.
  // A pass that steps from the latest call's (SeriesInput::StepsFrom) takes
  // the kept sum onto the next bar unchecked (StepKeptSumArmed); every other
  // call is the checked one, which arms the input again where it can.
  [[gnu::always_inline]] Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
    double sum;
    if (StepKeptSumArmed(m_input, *m_pass.read, price, Length, sum)) [[likely]] return sum;
    return CalculateOnChecked(price, Length);
  }
  [[gnu::always_inline]] Numeric CalculateOn(const NumericSeries& series, Numeric Length) {
    FollowInPlace(m_input, series);
    return Calculate(NsRight(series, 0), Length);
  }

  // The step of an armed input `input` of the price `price` (its latest
  // call in the pass this one steps from, reading that price of the bars in
  // place, and the kept sum of that call known: ArmKeptSum) onto the next
  // bar, with the same Length
  // and a whole newest value: what StepKeptSum does then, without its
  // checks, which the step stands for. False (nothing changed) otherwise.
  // The kept sum of an armed input holds the m_wantedCount - 1 values before
  // the newest (a count of 1 to kMostWholeWindow): the value that leaves it
  // is m_wantedBarBytes back, for a count of 1 the one back, which keeps its
  // +0. The size and newest value the kept sum noted stay those of the
  // arming call while the input steps armed; SyncArmed brings them up
  // before any other call changes the input.
  [[gnu::always_inline]] bool StepKeptSumArmed(SeriesInput& input, const FormulaPass& pass, SeriesInput::BarPrice price,
                                               Numeric Length, double& sum) {
    if (!input.StepsFrom(pass, price) || formula_fn::Bits(Length) != m_lengthBits) return false;
    const double value = input.NextOnBars();
    if (!IsWhole(value)) [[unlikely]] return false;
    const double oneBack = input.SharedLatest();
    input.StepArmed(value, pass);
    m_tail = m_tail + (oneBack - input.OnBarsBack(m_wantedBarBytes));
    sum = m_tail + value;
    SumValue = sum;
    i = m_wantedValue;
    return true;
  }
  // After a checked call of the pass `pass` over `input`: arm the input when
  // the kept sum is the one of this call's window (as the steady call of
  // StepKeptSum finds it).
  void ArmKeptSum(SeriesInput& input, FormulaPass& pass) {
    if (m_tailKnown && input.Generation() == m_wholeGeneration && !input.Copying() &&
        input.SharedSize() == m_wholeSize && std::bit_cast<uint64_t>(input.SharedLatest()) == m_wholeNewestBits)
      input.ArmOnBars(pass);
  }
  // Before a call that is not an armed step changes `input`: while it is
  // armed it changed only by armed steps since a kept sum of this object
  // armed it, so the kept sum is its window's, and the size and newest
  // value noted become the input's. (Until then the noted size is below
  // the input's, which every steady check of StepKeptSum and WholeSum
  // refuses without changing anything.)
  void SyncArmed(const SeriesInput& input) {
    if (input.Armed() && m_tailKnown && input.Generation() == m_wholeGeneration) {
      m_wholeSize = input.SharedSize();
      m_wholeNewestBits = std::bit_cast<uint64_t>(input.SharedLatest());
    }
  }

  // The steady calls over an input `input` that reads the bars' prices in
  // place, every check made before anything changes: a pass of the formula
  // that opens a new bar with the input one bar longer, or another pass of
  // the same bar (SeriesInput::StepsOnBars, RepassesOnBars), the same
  // Length, and the kept sum of the latest call known with a whole newest
  // value. Then the value is stored, the kept sum moves on a bar (or stays)
  // and the sum goes into `sum` (SumValue and `i` as SumShared leaves them);
  // otherwise nothing is changed and it gives false. Average's input is
  // stepped here as well.
  [[gnu::always_inline]] bool StepKeptSum(SeriesInput& input, const FormulaPass& pass, Numeric value,
                                          Numeric Length, double& sum) {
    if (!pass.open || formula_fn::Bits(Length) != m_lengthBits || !m_tailKnown ||
        input.Generation() != m_wholeGeneration || !IsWhole(value))
      return false;
    if (input.StepsOnBars(pass)) [[likely]] {
      const double oneBack = input.SharedLatest();  // the latest call's, still its bar's
      if (input.SharedSize() != m_wholeSize || std::bit_cast<uint64_t>(oneBack) != m_wholeNewestBits) return false;
      input.StepOnBars(value);
      sum = MoveKeptSum(oneBack, [&] { return input.OnBarsBack(m_wantedBarBytes); }, input.SharedSize(), value);
    } else if (input.RepassesOnBars(pass) && input.SharedSize() == m_wholeSize) {
      input.RepassOnBars(value);
      m_wholeNewestBits = std::bit_cast<uint64_t>(value);
      sum = m_tail + value;
    } else {
      return false;
    }
    SumValue = sum;
    i = m_wantedValue;
    return true;
  }

  // Calculate for an owner whose input `input` (the one handed to
  // ReadOwnerSeries) shares its source: the counter (0 after InitVar) runs
  // over the whole numbers below Length, adding the values newest first,
  // each read as NsRight reads it (NaN as 0); a window that reaches past
  // the first stored value makes the sum invalid.
  [[gnu::always_inline]] Numeric SumShared(const SeriesInput& input, Numeric Length) {
    if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] TakeLength(Length);
    const size_t stored = input.SharedSize();
    double sum;
    if (WholeSum(input, stored, sum)) [[likely]] {  // a full window: m_wantedCount values, 1 or more
      SumValue = sum;
      i = m_wantedValue;
      return sum;
    }
    if (m_wantedCount == 0) {  // Length not above 0 (nor a number)
      SumValue = 0;
      i = 0;
      return 0;
    }
    const size_t count = std::min(stored, m_wantedCount);
    sum = input.AddLatest(0.0, count, FirstData());
    if (count < m_wantedCount) sum += m_Infinite;
    SumValue = sum;
    i = static_cast<double>(static_cast<int64_t>(count));
    return sum;
  }

 private:
  // The whole numbers below Length as a count of values, saturated (0 for
  // a Length not above 0); a count below it is a window that reaches past
  // the first stored value. A new count ends what the kept sum knew of the
  // window.
  void TakeLength(Numeric Length) {
    m_lengthBits = formula_fn::Bits(Length);
    const double wanted = std::ceil(Length);
    m_wantedCount = !(Length > 0) ? 0
                    : wanted >= 9.2e18 ? std::numeric_limits<size_t>::max()
                                       : static_cast<size_t>(wanted);
    m_wantedValue = static_cast<double>(static_cast<int64_t>(m_wantedCount));
    m_wantedBarBytes = m_wantedCount <= kMostWholeWindow ? m_wantedCount * sizeof(TickValue) : 0;
    m_tailKnown = false;
  }
  // Calculate's every other case (sums.cpp).
  [[gnu::noinline]] Numeric CalculateGeneral(Numeric Price1, Numeric Length);
  // CalculateOn's checked call (sums.cpp): the call with the newest bar's
  // price, the input following the price, armed after it where it can be.
  [[gnu::noinline]] Numeric CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length);
  // The rest of Calculate once the value is stored: the sum rescanned over a
  // copy (the owner's input's, this object's own when `Price1` is null, else
  // the series the value went into).
  [[gnu::noinline]] Numeric SumOfCopy(const Numeric* Price1, Numeric Length);
  // The values of the calls of an object that no owner hands its input: read
  // where they are while they are prices of the bars, so that the kept sum
  // below serves these calls too.
  SeriesInput m_input;
  // Length's bits and its count (those of 0.0 at first).
  uint64_t m_lengthBits = 0;
  size_t m_wantedCount = 0;
  double m_wantedValue = 0;  // the count as `i` holds it after a full window
  // The count's bars in bytes, while a kept sum may serve it (0 above kMostWholeWindow).
  size_t m_wantedBarBytes = 0;

  // Windows of whole sixty-fourths. While every value of a full window is a
  // whole number of sixty-fourths of at most 2^25 in size (the prices of
  // most contracts: whole numbers or halves, quarters, eighths), and the
  // window holds at most 2^20 values, every partial sum is a whole number
  // of sixty-fourths of at most 2^45 and so exact: any order of the additions
  // gives the bits the newest-first rescan gives (never a -0, as neither
  // does the rescan, which starts at +0). The sum of the window's older
  // values is then kept from call to call: another pass of the same bar
  // keeps it, a new bar adds the value now one back (the latest call's) and
  // takes away the one that left the window; the newest value is added to
  // it. Every value of a shared input was once the newest of a call, so the
  // place of the latest one that was not such a number tells whether the
  // older values of a window all are; a clear of the input ends all that is
  // known.
  static constexpr size_t kMostWholeWindow = size_t{1} << 20;
  [[gnu::always_inline]] static bool IsWhole(double v) { return formula_fn::WholeSixtyFourths(v); }
  // The sum of a full window when it is known to be of such numbers (into
  // `sum`), or false; either way the call is noted for the next. Inline: the
  // steady case, the kept sum of the latest call known (which holds only
  // while the count, the input's generation and a window of such numbers
  // stay: a whole newest value and one more value, or the same values on
  // another pass of the bar, keep the window so), with the input one value
  // longer (the value one back being the latest call's newest) or as long.
  [[gnu::always_inline]] bool WholeSum(const SeriesInput& input, size_t stored, double& sum) {
    const double newest = input.SharedLatest();
    if (m_tailKnown && input.Generation() == m_wholeGeneration && IsWhole(newest)) [[likely]] {
      if (stored == m_wholeSize + 1) {
        const FormulaDataFunClass* const bars = FirstData();
        const double oneBack = input.At(1, bars);
        if (std::bit_cast<uint64_t>(oneBack) == m_wholeNewestBits) [[likely]] {
          sum = MoveKeptSum(oneBack, [&] { return input.At(m_wantedCount, bars); }, stored, newest);
          return true;
        }
      } else if (stored == m_wholeSize) {
        m_wholeNewestBits = std::bit_cast<uint64_t>(newest);
        sum = m_tail + newest;
        return true;
      }
    }
    return WholeSumGeneral(input, stored, sum);
  }
  // The kept sum of a full window moved on one bar: the value now one back
  // (the latest call's newest) joins it, `leaving()` leaves it; `stored`
  // values are held now, `newest` the newest. Gives the window's sum.
  // (The difference first: every sum here is exact, so the order gives the
  // same bits, and the kept sum waits on one addition a bar, not two.)
  template <typename Leaving>
  [[gnu::always_inline]] double MoveKeptSum(double oneBack, Leaving leaving, size_t stored, double newest) {
    if (m_tailCount != 0) m_tail = m_tail + (oneBack - leaving());
    m_wholeSize = stored;
    m_wholeNewestBits = std::bit_cast<uint64_t>(newest);
    return m_tail + newest;
  }
  // WholeSum's every other call (sums.cpp: compiled once in the run-time
  // library): a value not such a number, a new count or generation, a window
  // that is not yet or no longer of such numbers, a kept sum to make afresh.
  // Thread: the formula's. Errors: none.
  [[gnu::noinline]] bool WholeSumGeneral(const SeriesInput& input, size_t stored, double& sum);
  uint64_t m_wholeGeneration = ~uint64_t{0};  // the input's generation at the latest call
  size_t m_wholeSize = 0;                     // its size then
  size_t m_notWholeAt = 0;                    // the place of the latest value not whole (0: none)
  bool m_tailKnown = false;                   // m_tail holds the sum of the m_tailCount values
  size_t m_tailCount = 0;                     // from one back at the latest call
  uint64_t m_wholeNewestBits = 0;             // and the bits of its newest value
  double m_tail = 0.0;
};

// Mean of the last Length values.
class Average : public FunTemplate {
 public:
  SeriesInput Price;  // the caller's series or prices when it hands them (Follow)
  Numeric AvgValue = 0;
  Summation summation;

  Average();
  ~Average() override;
  void SetFormulaName() override {
    m_fomulaName = "Average";
    m_fomulaChName = "求平均";
  }
  void InitVar() override { AvgValue = 0; }
  void USE_MAP { SET_PTR(summation); }
  void ClearFormulaData() override;
  // Inline: the input is shared in the steady case, and the sum adds it in place.
  [[gnu::always_inline]] Numeric Calculate(Numeric Price1, Numeric Length) {
    double sum;
    if (summation.StepKeptSum(Price, *m_pass.read, Price1, Length, sum)) [[likely]] {
      AvgValue = sum / Length;
      return AvgValue;
    }
    return CalculateGeneral(Price1, Length);
  }
  // In place (FunTemplate::FollowInPlace): the price `price` of the bars, or
  // the caller's series `series`, read where it is kept instead of in Price.
  // A pass that steps from the latest call's takes the kept sum on
  // unchecked (Summation::StepKeptSumArmed), as Summation's in-place call.
  [[gnu::always_inline]] Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
    double sum;
    if (summation.StepKeptSumArmed(Price, *m_pass.read, price, Length, sum)) [[likely]] {
      AvgValue = sum / Length;
      return AvgValue;
    }
    return CalculateOnChecked(price, Length);
  }
  [[gnu::always_inline]] Numeric CalculateOn(const NumericSeries& series, Numeric Length) {
    FollowInPlace(Price, series);
    return Calculate(NsRight(series, 0), Length);
  }

 private:
  // CalculateOn's checked call (sums.cpp), as Summation's.
  [[gnu::noinline]] Numeric CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length);
  // Calculate's every other case: the summation reads this object's input
  // (ReadOwnerSeries), shared or copied.
  [[gnu::noinline]] Numeric CalculateGeneral(Numeric Price1, Numeric Length);
  // Calculate for an input that keeps its own copy (or holds nothing yet
  // and may come to read the closes where the bars keep them).
  [[gnu::noinline]] Numeric CalculateFromCopy(Numeric Price1, Numeric Length);
  // The rest of Calculate once the value is stored into a copy.
  [[gnu::noinline]] Numeric CalculateCopying(Numeric Length);
};

// Running sum of the last Length values: the previous bar's sum plus the new
// value minus the value that left the window.
class SummationFC : public FunTemplate {
 public:
  NumericSeries Price;
  NumericSeries SumValue;

  SummationFC();
  ~SummationFC() override;
  void SetFormulaName() override {
    m_fomulaName = "SummationFC";
    m_fomulaChName = "快速求和";
  }
  void InitVar() override {
    if (GetUpdateStatus()) INSERT_DATA_AUTO(SumValue, 0.0);
  }
  void USE_MAP {}
  void ClearFormulaData() override;
  // The steady call (StepRunning) of an object no owner hands its input,
  // else CalculateGeneral.
  Numeric Calculate(Numeric Price1, Numeric Length);
  // StepRunning over an input that reads a price of the bars in place
  // (SeriesInput::StepsOnBars: a new bar, the value of the latest call still
  // its bar's): the same checks first, then the input steps onto the new
  // bar's price (into `value`) and the bar's sum goes into SumValue and
  // `sum`; otherwise nothing is changed (but the window worked out for a new
  // Length) and it gives false. MA's in-place call steps here.
  [[gnu::always_inline]] bool StepRunningOnBars(SeriesInput& in, const FormulaPass& pass, Numeric Length,
                                                double& value, double& sum) {
    if (!pass.open || !pass.update) return false;
    const size_t stored = in.size();
    const size_t sums = SumValue.size();
    if (stored >= pass.barCount || sums == 0 || sums >= pass.barCount || sums == SumValue.capacity()) return false;
    if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] TakeLength(Length);
    const size_t n = m_window;
    if (n > stored || !in.StepsOnBars(pass)) return false;
    value = in.StepOnBarsReading();
    const double leaving = n == 0 ? value : in.OnBars(n);
    sum = NaNAsZero(SumValue.back()) + NaNAsZero(value) - NaNAsZero(leaving);
    SumValue.push_back(sum);  // the new bar's copy of the sum before, rewritten
    return true;
  }
  // The step of an armed input `in` (SeriesInput::StepsFrom; armed by
  // ArmRunning) onto the next bar, with the same Length and room in
  // SumValue: what StepRunningOnBars does then, without the checks the step
  // stands for. False (nothing changed) otherwise.
  [[gnu::always_inline]] bool StepRunningArmed(SeriesInput& in, const FormulaPass& pass, Numeric Length,
                                               double& sum) {
    if (!in.StepsFrom(pass) || formula_fn::Bits(Length) != m_lengthBits || SumValue.size() == SumValue.capacity())
      return false;
    const double value = in.NextOnBars();
    in.StepArmed(value, pass);
    // The value leaving: the window's bytes back (an armed window is within
    // the input), for a window of 0 the new value itself.
    const double leaving = in.OnBarsBack(m_windowBarBytes);
    sum = NaNAsZero(SumValue.back()) + NaNAsZero(value) - NaNAsZero(leaving);
    SumValue.push_back(sum);
    return true;
  }
  // After a checked call of the pass `pass` over `in` with Length `Length`:
  // arm the input when the next bar's call would take StepRunningOnBars' steady
  // step (a sum for each value, the window within them).
  void ArmRunning(SeriesInput& in, FormulaPass& pass, Numeric Length) {
    if (formula_fn::Bits(Length) == m_lengthBits && !in.Copying() && !SumValue.empty() &&
        SumValue.size() <= pass.barCount && in.size() <= pass.barCount && m_window <= in.size())
      in.ArmOnBars(pass);
  }

  // Calculate once the value is stored into `in` (a NumericSeries or a
  // SeriesInput; sums.cpp): the running sum over it.
  template <typename In>
  Numeric CalculateOver(const In& in, Numeric Length);

  // The steady call over the input series `in` (this object's own, or the
  // owner's that it reads, which the owner stores into), every check made
  // before anything changes: a pass of the formula that opens a new bar,
  // room in `in` and in SumValue for the bar's value without growing, a
  // sum of the bar before, and a window (Length truncated) within the bars
  // and within `in`. Then `value` goes into `in` as SetNumToNS stores it and
  // the bar's sum (the one before plus the new value less the one that left
  // the window, each read as NsRight reads it) into SumValue and `sum`;
  // otherwise nothing is changed (but the window worked out for a new
  // Length) and it gives false. MA and AverageFC step their input here.
  [[gnu::always_inline]] bool StepRunning(NumericSeries& in, const FormulaPass& pass, Numeric value, Numeric Length,
                                          double& sum) {
    if (!pass.open || !pass.update) return false;
    const size_t stored = in.size();
    const size_t sums = SumValue.size();
    if (stored >= pass.barCount || stored == in.capacity() || sums == 0 || sums >= pass.barCount ||
        sums == SumValue.capacity())
      return false;
    if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] TakeLength(Length);
    const size_t n = m_window;
    if (n > stored) return false;  // (so n < barCount: the bar is at least n bars in)
    in.push_back(value);
    sum = NaNAsZero(SumValue.back()) + NaNAsZero(value) - NaNAsZero(in[stored - n]);
    SumValue.push_back(sum);  // the new bar's copy of the sum before, rewritten
    return true;
  }

 private:
  // Calculate's every other case (sums.cpp).
  [[gnu::noinline]] Numeric CalculateGeneral(Numeric Price1, Numeric Length);
  // Length truncated to a count of bars back (Off), of its bits; no window
  // (the largest count) for a negative or invalid Length.
  void TakeLength(Numeric Length) {
    m_lengthBits = formula_fn::Bits(Length);
    const int n = formula_fn::Off(Length);
    m_window = n < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(n);
    m_windowBarBytes = n < 0 ? 0 : static_cast<size_t>(n) * sizeof(TickValue);
  }
  uint64_t m_lengthBits = 0;  // those of 0.0 at first, a window of 0
  size_t m_window = 0;
  size_t m_windowBarBytes = 0;  // the window's bars in bytes (0 for no window)
};

// Running mean of the last Length values.
class AverageFC : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric AvgValue = 0;
  SummationFC summationfc;

  AverageFC();
  ~AverageFC() override;
  void SetFormulaName() override {
    m_fomulaName = "AverageFC";
    m_fomulaChName = "快速求平均";
  }
  void InitVar() override { AvgValue = 0; }
  void USE_MAP { SET_PTR(summationfc); }
  void ClearFormulaData() override;
  // The steady call as the running sum takes it (its input is this
  // object's Price), else CalculateGeneral.
  Numeric Calculate(Numeric Price1, Numeric Length);

 private:
  [[gnu::noinline]] Numeric CalculateGeneral(Numeric Price1, Numeric Length);
};
