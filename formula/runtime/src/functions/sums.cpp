// Running sums and averages.
#include <bit>
#include <cmath>
#include <cstddef>

#include "formula/functions/averages.h"

using formula_fn::BarPass;
using formula_fn::Off;

Numeric Summation::CalculateGeneral(Numeric Price1, Numeric Length) {
  // Sums left armed by ArmKeptSum are brought up to date first, before InitVar and before a new
  // value is stored.
  SyncArmed(m_input);
  if (OwnerInput() != nullptr) SyncArmed(*OwnerInput());
  InitVar();
  // The counter (0 after InitVar) runs over the whole numbers below Length,
  // adding the values newest first, each read as NsRight reads it (NaN as
  // 0); a window that reaches past the first stored value makes the sum
  // invalid.
  if (const SeriesInput* input = OwnerInput(); input != nullptr && !input->Copying()) {
    return SumShared(*input, Length);
  }
  const SeriesInput* own = nullptr;
  if (OwnerInput() == nullptr && !ReadsOwnerSeries()) {
    // While the copy is still empty, the input may yet be recognised as the bars' closes and read
    // in place. This has to be tried before the store below puts a value into it.
    if (m_input.Copying() && m_input.size() == 0) formula_fn::FollowClosesOfFirstValue(m_input, Price1, Pass());
    StoreInputInline(m_input, Price1);
    // Copying is asked again because the store may have changed how the input is held.
    if (!m_input.Copying()) [[likely]] return SumShared(m_input, Length);
    own = &m_input;
  }
  // A null pointer tells SumOfCopy that the value is already stored in m_input; otherwise it gets
  // the price and finds or fills the series itself.
  return SumOfCopy(own != nullptr ? nullptr : &Price1, Length);
}

Numeric Summation::CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length) {
  FollowInPlace(m_input, price);
  const Numeric sum = Calculate(NewestBarPrice(price), Length);
  // The kept sum is armed after the calculation, and just when this object owns its input. For a
  // sum that reads its owner's series the owner does the arming, as Average does below.
  if (OwnerInput() == nullptr && !ReadsOwnerSeries()) ArmKeptSum(m_input, *m_pass.read);
  return sum;
}

Numeric Average::CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length) {
  FollowInPlace(Price, price);
  const Numeric average = Calculate(NewestBarPrice(price), Length);
  summation.ArmKeptSum(Price, *m_pass.read);
  return average;
}

Numeric Summation::SumOfCopy(const Numeric* Price1, Numeric Length) {
  const NumericSeries& in = OwnerInput() != nullptr ? OwnerInput()->Copy()
                            : Price1 == nullptr    ? m_input.Copy()
                                                   : InputSeries(*Price1, Price);
  // Gives what a loop adding while i < Length would give, but in one pass over the raw values. A
  // NaN length fails this test and leaves the sum as InitVar set it.
  if (i < Length) {
    const size_t stored = in.size();
    // A fractional length takes one more value: 2.5 reads ages 0, 1 and 2, so three in all.
    const double wanted = std::ceil(Length);
    // The comparison is made on doubles before the cast, so a huge or infinite length becomes the
    // stored size and is not converted to an integer.
    const size_t count = wanted > static_cast<double>(stored) ? stored : static_cast<size_t>(wanted);
    const double* after = in.data() + stored;
    double sum = SumValue;
    // The values are added from the newest back. Another order could change the rounding of the
    // sum.
    for (size_t k = 1; k <= count; ++k) {
      const double v = after[-static_cast<ptrdiff_t>(k)];
      sum += std::isnan(v) ? 0.0 : v;
    }
    if (count < wanted) sum += m_Infinite;
    SumValue = sum;
    // Leaves the counter where the one-by-one loop would have left it.
    i += static_cast<double>(count);
  }
  return SumValue;
}

// Keeps the sum of the window without its newest value in m_tail, so a change to the newest value
// costs one addition and a new bar costs two more. It works for whole numbers, which add and
// subtract without rounding, so the running result equals a full rescan. On false, sum is
// untouched and the caller must get it another way.
bool Summation::WholeSumGeneral(const SeriesInput& input, size_t stored, double& sum) {
  const FormulaDataFunClass* const bars = FirstData();
  const double newest = input.At(0, bars);
  const uint64_t generation = input.Generation();
  // Places count from 1 (the oldest value); the newest is at `stored`.
  if (!IsWhole(newest)) {
    m_wholeGeneration = generation;
    // Remembers the place of the latest value that is not whole; windows that contain it are
    // refused until it has slid out.
    m_notWholeAt = stored;
    m_tailKnown = false;
    return false;
  }
  if (generation != m_wholeGeneration) [[unlikely]] {
    m_wholeGeneration = generation;
    // Places count from 1, so 0 means that no such value is known for this generation.
    m_notWholeAt = 0;
    m_tailKnown = false;
  }
  const size_t seen = m_wholeSize;  // the input's size at the latest call
  m_wholeSize = stored;
  const bool known = m_tailKnown;
  // Cleared up front so that each early return below leaves the tail marked unknown; it is set
  // again just on success.
  m_tailKnown = false;
  const size_t count = m_wantedCount;
  // With 10 stored and a count of 3, the window is places 8 to 10. A value that is not whole at
  // place 7 no longer matters, while one at place 8 does.
  if (count == 0 || count > stored || count > kMostWholeWindow || m_notWholeAt > stored - count) return false;
  const size_t older = count - 1;  // the window's values before the newest
  bool tailKnown = false;
  if (known && m_tailCount == older) {
    // With the same size, at most the newest value has changed, and the tail does not include it.
    if (stored == seen) {
      tailKnown = true;
    } else if (stored == seen + 1) {
      const double oneBack = input.At(1, bars);
      // The value that was newest now joins the tail, so it must be bit for bit the one checked at
      // the last call. If it changed in between, the tail is worked out afresh.
      if (std::bit_cast<uint64_t>(oneBack) == m_wholeNewestBits) {
        // For a window of 3 over 4, 5, 6 and then 7, the tail was 4 + 5 = 9. It becomes 9 + 6 - 4
        // = 11, and the sum is 11 + 7 = 18. A window of 1 has an empty tail and nothing to slide.
        if (older != 0) m_tail = (m_tail + oneBack) - input.At(count, bars);
        tailKnown = true;
      }
    }
  }
  if (!tailKnown) {
    // The rescan's sum less the newest value: exact, as every step is.
    m_tail = input.AddLatest(0.0, count, bars) - newest;
    m_tailCount = older;
  }
  m_tailKnown = true;
  m_wholeNewestBits = std::bit_cast<uint64_t>(newest);
  sum = m_tail + newest;
  return true;
}

Numeric Average::CalculateGeneral(Numeric Price1, Numeric Length) {
  summation.SyncArmed(Price);
  AvgValue = 0;  // InitVar
  if (Price.Copying()) return CalculateFromCopy(Price1, Length);
  StoreInputInline(Price, Price1);
  // The store itself can turn Price into a copy, so the state is tested both before and after it.
  if (Price.Copying()) return CalculateCopying(Length);
  // Price already holds the new value, so the inner sum works directly over it and is not given
  // the price again.
  AvgValue = summation.SumShared(Price, Length) / Length;
  return AvgValue;
}

Numeric Average::CalculateFromCopy(Numeric Price1, Numeric Length) {
  // Same order as in Summation: an empty copy may still be matched to the closes, but this must
  // come before the first store.
  if (Price.size() == 0) formula_fn::FollowClosesOfFirstValue(Price, Price1, Pass());
  StoreInputInline(Price, Price1);
  if (Price.Copying()) return CalculateCopying(Length);
  AvgValue = summation.SumShared(Price, Length) / Length;
  return AvgValue;
}

Numeric Average::CalculateCopying(Numeric Length) {
  AvgValue = summation.Calculate(NsRight(Price, 0), Length) / Length;
  return AvgValue;
}

Numeric SummationFC::Calculate(Numeric Price1, Numeric Length) {
  double sum;
  // The quick step needs an input of its own. When StepRunning returns false, sum has no meaning
  // and the general path works the result out.
  if (!ReadsOwnerSeries() && StepRunning(Price, *m_pass.read, Price1, Length, sum)) [[likely]] return sum;
  return CalculateGeneral(Price1, Length);
}

Numeric SummationFC::CalculateGeneral(Numeric Price1, Numeric Length) {
  InitVar();
  return CalculateOver(InputSeries(Price1, Price), Length);
}

template <typename In>
Numeric SummationFC::CalculateOver(const In& in, Numeric Length) {
  const int n = Off(Length);
  const int b = Data(0).CurrentBar();
  // From bar n on, the sum slides: for n = 3 and values 1, 2, 3, 4, bar 3 gives 6 + 4 - 1 = 9.
  // This relies on the previous bar's sum having been made with the same length.
  if (b >= n) {
    NsLeft(SumValue, 0) = NsRight(SumValue, 1) + NsRight(in, 0) - NsRight(in, n);
  } else {
    NsLeft(SumValue, 0) = 0.0;
    // Earlier bars add the window up from scratch. Bar n - 1 is the first with n values, and its
    // sum is the one the sliding step starts from.
    for (int j = 0; j < n; ++j) {
      if (static_cast<size_t>(j) >= in.size()) {
        NsLeft(SumValue, 0) = m_Infinite;  // not enough values yet
        break;
      }
      NsLeft(SumValue, 0) = NsRight(SumValue, 0) + NsRight(in, j);
    }
  }
  return Ns(SumValue, 0);
}

Numeric AverageFC::Calculate(Numeric Price1, Numeric Length) {
  double sum;
  if (summationfc.StepRunning(Price, *m_pass.read, Price1, Length, sum)) [[likely]] {
    AvgValue = sum / Length;
    return AvgValue;
  }
  return CalculateGeneral(Price1, Length);
}

Numeric AverageFC::CalculateGeneral(Numeric Price1, Numeric Length) {
  InitVar();
  // Price must hold the new value before the inner sum runs, as that sum reads Price and not a
  // series of its own.
  SetNumToNS(Price1, Price);
  AvgValue = summationfc.Calculate(NsRight(Price, 0), Length) / Length;
  return AvgValue;
}

Numeric XAverage::Calculate(Numeric Price0, Numeric Length) {
  return Step(Price0, Length, Pass());
}

Numeric XAverage::StepGeneral(Numeric Price0, Numeric Length, const formula_fn::BarPass& pass) {
  // A stored series of the inputs would take its first value on a new bar.
  if (pass.update && pass.barCount > 0) m_hasInput = true;
  const Numeric latest = !m_hasInput ? m_Infinite : std::isnan(Price0) ? 0 : Price0;
  // The length is compared by its bits, so the derived factor is renewed just when the length
  // changes; a NaN length also compares equal to itself this way.
  if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] TakeLength(Length);
  m_steady = m_hasInput && !m_lengthZero;
  formula_fn::LatestTwo::Bar x(XAvgValue, pass);
  // A zero length carries the previous average forward, so the series stays filled although this
  // call answers m_Infinite.
  if (m_lengthZero) [[unlikely]] {
    sFcactor = 0;
    x.Carry();
    return m_Infinite;
  }
  sFcactor = m_factor;
  if (!x.Held()) return m_Infinite;  // nothing stored yet: the write is dropped
  Numeric value = latest;            // on the first bar
  // The first bar takes the input itself as the average. Later bars move from the previous average
  // towards the input: from 10 towards 13 with a factor of 0.5 gives 11.5.
  if (pass.barCount != 1) {
    const Numeric x1 = x.Before(m_Infinite);
    value = x1 + sFcactor * (latest - x1);
  }
  x.Set(value);
  return value;
}

Numeric EMA::Calculate(Numeric Price0, Numeric Length) {
  return Step(Price0, Length, Pass());
}

Numeric MA::Calculate(Numeric Price0, Numeric Length) {
  double sum;
  if (summationfc1.StepRunning(Price, *m_pass.read, Price0, Length, sum)) [[likely]] {
    summationfc1_ = sum;
    AvgValue = sum / Length;
    return AvgValue;
  }
  return CalculateGeneral(Price0, Length);
}

// Flattened: the sum's push inline (a call there costs more than the step).
[[gnu::flatten]] Numeric MA::CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
  double sum;
  // The shortest path: a sum armed by CalculateOnChecked can step without the price being looked
  // at here. If it can't, the checked version sets things up again.
  if (summationfc1.StepRunningArmed(m_input, *m_pass.read, Length, sum)) [[likely]] {
    summationfc1_ = sum;
    AvgValue = sum / Length;
    return AvgValue;
  }
  return CalculateOnChecked(price, Length);
}

Numeric MA::CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length) {
  FollowInPlace(m_input, price);
  double value, sum;
  // Tries the running step over the bars first; when that isn't possible, CalculateInput stores
  // the value and works the sum out in full.
  if (summationfc1.StepRunningOnBars(m_input, *m_pass.read, Length, value, sum)) [[likely]] {
    summationfc1_ = sum;
    AvgValue = sum / Length;
  } else {
    CalculateInput(NewestBarPrice(price), Length);
  }
  // Armed on both paths, so that the next CalculateOn can try its short step.
  summationfc1.ArmRunning(m_input, *m_pass.read, Length);
  return AvgValue;
}

Numeric MA::CalculateOn(const NumericSeries& series, Numeric Length) {
  FollowInPlace(m_input, series);
  return CalculateInput(NsRight(series, 0), Length);
}

// Calculate over m_input: the value stored as SetNumToNS stores it (read in
// place while it can be), the running sum over it as the inner object works
// it out over Price.
Numeric MA::CalculateInput(Numeric value, Numeric Length) {
  InitVar();
  StoreInputInline(m_input, value);
  // CalculateOver is called directly and bypasses the inner Calculate, so the inner object's
  // InitVar has to be run by hand.
  summationfc1.InitVar();
  summationfc1_ = summationfc1.CalculateOver(m_input, Length);
  AvgValue = summationfc1_ / Length;
  return AvgValue;
}

Numeric MA::CalculateGeneral(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  summationfc1_ = summationfc1.Calculate(NsRight(Price, 0), Length);
  AvgValue = summationfc1_ / Length;
  return AvgValue;
}

Numeric SMA::Calculate(Numeric Price0, Numeric Length, Numeric Weight) {
  const BarPass pass = Pass();
  // A stored series of the inputs would take its first value on a new bar.
  if (pass.update && pass.barCount > 0) m_hasInput = true;
  const Numeric latest = !m_hasInput ? m_Infinite : std::isnan(Price0) ? 0 : Price0;
  formula_fn::LatestTwo::Bar s(SMAValue, pass);
  WeightFactor = 0;
  Numeric value = latest;  // on the first bar
  // The build picks one of two forms of the same average. For Length 3, Weight 1, a previous value
  // of 10 and an input of 13, this one gives (10 * 2 + 13) / 3 = 11.
  if constexpr (kFormulaPhoneBuild) {
    // The plain recursive average: no guard on Length (0 divides by zero).
    if (pass.barCount != 1) {
      const Numeric s1 = s.Before(m_Infinite);
      value = (s1 * (Length - Weight) + latest * Weight) / Length;
    }
  } else {
    if (formula_fn::Bits(Length) != m_lengthBits || formula_fn::Bits(Weight) != m_weightBits) [[unlikely]]
      TakeLengths(Length, Weight);
    // As in XAverage, a zero length keeps the previous value in the series and answers m_Infinite
    // without dividing.
    if (m_lengthZero) [[unlikely]] {
      s.Carry();
      return m_Infinite;
    }
    WeightFactor = m_weightFactor;
    if (pass.barCount != 1) {
      const Numeric s1 = s.Before(m_Infinite);
      value = s1 + (latest - s1) * WeightFactor;
    }
  }
  if (!s.Held()) return m_Infinite;  // nothing stored yet: the write is dropped
  s.Set(value);
  return value;
}

Numeric Cum::Calculate(Numeric Price0) {
  InitVar();
  SetNumToNS(Price0, Price);
  // The first bar starts the total with its own value because there is no earlier total to read.
  // Inputs 5 and then 3 give 5 and then 8.
  if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(CumValue, 0) = NsRight(Price, 0);
  } else {
    NsLeft(CumValue, 0) = NsRight(CumValue, 1) + NsRight(Price, 0);
  }
  return Ns(CumValue, 0);
}
