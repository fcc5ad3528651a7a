// Running sums and averages.
#include "formula/functions/averages.h"

using formula_fn::Off;

Numeric Summation::Calculate(Numeric Price1, Numeric Length) {
  InitVar();
  SetNumToNS(Price1, Price);
  while (i < Length) {
    if (static_cast<size_t>(Off(i)) >= Price.size()) {
      // The window reaches past the first stored value: the sum is invalid.
      SumValue += m_Infinite;
      break;
    }
    SumValue += NsRight(Price, Off(i));
    i += 1;
  }
  return SumValue;
}

Numeric Average::Calculate(Numeric Price1, Numeric Length) {
  InitVar();
  SetNumToNS(Price1, Price);
  AvgValue = summation.Calculate(NsRight(Price, 0), Length) / Length;
  return AvgValue;
}

Numeric SummationFC::Calculate(Numeric Price1, Numeric Length) {
  InitVar();
  SetNumToNS(Price1, Price);
  const int n = Off(Length);
  const int b = Data(0).CurrentBar();
  if (b >= n) {
    NsLeft(SumValue, 0) = NsRight(SumValue, 1) + NsRight(Price, 0) - NsRight(Price, n);
  } else {
    NsLeft(SumValue, 0) = 0.0;
    for (int j = 0; j < n; ++j) {
      if (static_cast<size_t>(j) >= Price.size()) {
        NsLeft(SumValue, 0) = m_Infinite;  // not enough values yet
        break;
      }
      NsLeft(SumValue, 0) = NsRight(SumValue, 0) + NsRight(Price, j);
    }
  }
  return Ns(SumValue, 0);
}

Numeric AverageFC::Calculate(Numeric Price1, Numeric Length) {
  InitVar();
  SetNumToNS(Price1, Price);
  AvgValue = summationfc.Calculate(NsRight(Price, 0), Length) / Length;
  return AvgValue;
}

Numeric XAverage::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  if (Double_Compare(Length, 0, COMPARE_EQUAL)) return m_Infinite;
  sFcactor = 2 / (Length + 1);
  if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(XAvgValue, 0) = NsRight(Price, 0);
  } else {
    const Numeric x1 = NsRight(XAvgValue, 1);
    NsLeft(XAvgValue, 0) = x1 + sFcactor * (NsRight(Price, 0) - x1);
  }
  return Ns(XAvgValue, 0);
}

Numeric EMA::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  xaverage1_ = xaverage1.Calculate(Ns(Price, 0), Length);
  return xaverage1_;
}

Numeric MA::Calculate(Numeric Price0, Numeric Length) {
  InitVar();
  SetNumToNS(Price0, Price);
  summationfc1_ = summationfc1.Calculate(NsRight(Price, 0), Length);
  AvgValue = summationfc1_ / Length;
  return AvgValue;
}

Numeric SMA::Calculate(Numeric Price0, Numeric Length, Numeric Weight) {
  InitVar();
  SetNumToNS(Price0, Price);
  if constexpr (kFormulaPhoneBuild) {
    // The plain recursive average: no guard on Length (0 divides by zero).
    if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
      NsLeft(SMAValue, 0) = NsRight(Price, 0);
    } else {
      const Numeric s1 = NsRight(SMAValue, 1);
      NsLeft(SMAValue, 0) = (s1 * (Length - Weight) + NsRight(Price, 0) * Weight) / Length;
    }
    return Ns(SMAValue, 0);
  }
  if (Double_Compare(Length, 0, COMPARE_EQUAL)) return m_Infinite;
  WeightFactor = Weight / Length;
  if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(SMAValue, 0) = NsRight(Price, 0);
  } else {
    const Numeric s1 = NsRight(SMAValue, 1);
    NsLeft(SMAValue, 0) = s1 + (NsRight(Price, 0) - s1) * WeightFactor;
  }
  return Ns(SMAValue, 0);
}

Numeric Cum::Calculate(Numeric Price0) {
  InitVar();
  SetNumToNS(Price0, Price);
  if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(CumValue, 0) = NsRight(Price, 0);
  } else {
    NsLeft(CumValue, 0) = NsRight(CumValue, 1) + NsRight(Price, 0);
  }
  return Ns(CumValue, 0);
}
