// Composite oscillators and volume functions.
#include <cmath>

#include "formula/functions/oscillators.h"

using formula_fn::Off;
using formula_fn::Rnd;

Numeric KdjFun::Calculate(Numeric Length, Numeric SlowLength, Numeric SmoothLength, NumericRef KValue,
                          NumericRef DValue, NumericRef JValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  highestfc1_ = highestfc1.Calculate(d.High(0), Length);
  // The extremes go through series and are read back with NsRight, so the range and the close's
  // distance from the low use the values as stored.
  NsLeft(HighestValue, 0) = highestfc1_;
  lowestfc2_ = lowestfc2.Calculate(d.Low(0), Length);
  NsLeft(LowestValue, 0) = lowestfc2_;
  SumHLValue = NsRight(HighestValue, 0) - NsRight(LowestValue, 0);
  SumCLValue = d.Close(0) - NsRight(LowestValue, 0);
  // A window with no range gives 0 instead of a division by zero. Otherwise a close of 15 between
  // a low of 10 and a high of 20 gives 5 / 10 * 100 = 50.
  RSV = SumHLValue == 0 ? 0 : SumCLValue / SumHLValue * 100;
  // KValue must be written before the next line, which smooths it again to get DValue.
  KValue = sma3_ = sma3.Calculate(RSV, SlowLength, 1);
  DValue = sma4_ = sma4.Calculate(KValue, SmoothLength, 1);
  // This is three times K less twice D, so it can leave the 0 to 100 range: K = 90 and D = 60 give
  // 150.
  JValue = KValue * 3 - (DValue + DValue);
  return 0.0;
}

Numeric KdFun::Calculate(Numeric Length, Numeric SlowLength, Numeric SmoothLength, NumericRef KValue,
                         NumericRef DValue) {
  InitVar();
  // The inner function does all the work and writes K and D straight to the caller; its third
  // output lands in the member JValue and is not passed on.
  kdjfun1_ = kdjfun1.Calculate(Length, SlowLength, SmoothLength, KValue, DValue, JValue);
  return 0.0;
}

// The first Length bars: the change since the first bar over Length, and
// the mean of the absolute changes.
void RsiFun::StartValues(FormulaDataFunClass& d, Numeric Length, Numeric C, Numeric C1, Numeric& netNow,
                         Numeric& totNow) {
  // With Length = 6, a close of 13 now and 10 six bars back, netNow is 3 / 6 = 0.5.
  netNow = (C - d.Close(Off(Length))) / Length;
  fabs_ = std::fabs(C - C1);
  average1_ = average1.Calculate(fabs_, Length);
  totNow = average1_;
}

Numeric RsiCalFun::Calculate(Numeric Length, Numeric Length1, NumericRef RSIValue, NumericRef RSIValue1) {
  InitVar();
  // Each length has its own RsiFun object, so the running state of one does not mix with that of
  // the other.
  rsifun1_ = rsifun1.Calculate(Length, RSIValue);
  rsifun2_ = rsifun2.Calculate(Length1, RSIValue1);
  return 0.0;
}

Numeric CciFun::Calculate(Numeric Length, NumericRef CCIValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  // The three prices are summed but not divided by 3. The factor cancels, as both the distance
  // from the mean and the mean deviation carry it.
  NsLeft(TmpValue, 0) = d.High(0) + d.Low(0) + d.Close(0);
  Mean = averagefc1_ = averagefc1.Calculate(NsRight(TmpValue, 0), Length);
  AvgDev = 0;
  // The deviations are all taken from the newest mean, so they must be added up again on each call
  // and cannot be carried over from the last bar.
  for (Counter = 0; Rnd(Counter) <= Rnd(Length - 1); Counter = Rnd(Counter) + 1) {
    const int k = Off(Counter);
    if (static_cast<size_t>(k) >= TmpValue.size()) {
      AvgDev += m_Infinite;  // the window reaches before the first bar
      break;
    }
    fabs_ = std::fabs(NsRight(TmpValue, k) - Mean);
    AvgDev += fabs_;
  }
  AvgDev = AvgDev / Length;
  // A flat window has no deviation, so the index is set to 0 and the division is avoided.
  if (Double_Compare(AvgDev, 0, COMPARE_EQUAL)) {
    CCIValue = 0;
  } else {
    // With sums of 30, 33 and 36, Mean is 33 and AvgDev is 2, so the newest bar gives 3 / (0.015 *
    // 2) = 100.
    CCIValue = (NsRight(TmpValue, 0) - Mean) / (0.015 * AvgDev);
  }
  return 0.0;
}

Numeric WrFun::Calculate(Numeric Length, NumericRef WRValue) {
  InitVar();
  WRValue = percentr1_ = percentr1.Calculate(Length);
  return 0.0;
}

Numeric SarFun::Calculate(Numeric AfStep, Numeric AfLimit, NumericRef SarValue) {
  InitVar();
  // The two settings are scaled differently: AfStep = 2 becomes 0.02, while AfLimit = 2 becomes
  // 0.2. Of the four outputs just oParCl is passed on.
  parabolicsar1_ = parabolicsar1.Calculate(AfStep / 100, AfLimit / 10, oParCl, oParOp, oPosition, oTransition);
  SarValue = oParCl;
  return 0.0;
}

Numeric AtrFun::Calculate(Numeric Length, NumericRef TR, NumericRef atrValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  const Numeric H = d.High(0), L = d.Low(0), C1 = d.Close(1);
  // The true range is the largest of three distances, found in two steps. With a high of 12, a low
  // of 11 and a previous close of 9 they are 1, 3 and 2, so TR is 3. The shared fabs_ must be used
  // by max1 before it is overwritten.
  fabs_ = std::fabs(C1 - H);
  max1_ = max1.Calculate(H - L, fabs_);
  fabs_ = std::fabs(C1 - L);
  TR = max2_ = max2.Calculate(max1_, fabs_);
  atrValue = ma3_ = ma3.Calculate(TR, Length);
  return 0.0;
}

Numeric SiFun::Calculate(NumericRef OSIValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  const Numeric H = d.High(0), L = d.Low(0), C = d.Close(0), O = d.Open(0), C1 = d.Close(1), O1 = d.Open(1);
  H0C1 = fabs_ = std::fabs(H - C1);
  L0C1 = fabs_ = std::fabs(L - C1);
  C1O1 = fabs_ = std::fabs(C1 - O1);
  H0L0 = H - L;
  const bool highSide = Double_Compare(H0C1, L0C1, COMPARE_GREATER_EQUAL);
  K = highSide ? H0C1 : L0C1;
  // R depends on which distance is largest: high to previous close, low to previous close, or the
  // bar's own range. A tie with the range goes to the previous-close cases.
  if (highSide && Double_Compare(H0C1, H0L0, COMPARE_GREATER_EQUAL)) {
    R = H0C1 - 0.5 * L0C1 + 0.25 * C1O1;
  } else if (!highSide && Double_Compare(L0C1, H0L0, COMPARE_GREATER_EQUAL)) {
    R = L0C1 - 0.5 * H0C1 + 0.25 * C1O1;
  } else {
    R = H0L0 + 0.25 * C1O1;
  }
  if (R == 0) {
    SIValue = 0;
  } else {
    // With H 12, L 10, C 11, O 10 and both C1 and O1 at 9, K is 3 and R is 3 - 0.5 = 2.5, so the
    // value is 2.5 / 2.5 * 50 * 3 / 1000 = 0.15.
    SIValue = ((C - C1) + 0.5 * (C - O) + 0.25 * (C1 - O1)) / R * 50 * K / 1000;
  }
  OSIValue = SIValue;
  return 0.0;
}

Numeric MvFun::Calculate(Numeric N1, Numeric N2, NumericRef Vol1, NumericRef MV1, NumericRef MV2) {
  InitVar();
  const Numeric v = Data(0).Vol(0);
  Vol1 = v;
  // The two averages of the same volume use separate objects because each keeps a sum for its own
  // length.
  MV1 = ma1_ = ma1.Calculate(v, N1);
  MV2 = ma2_ = ma2.Calculate(v, N2);
  return 0.0;
}

Numeric ObvFun::Calculate(NumericRef OBV1) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  // The first bar has no earlier total, so the series is seeded with 0 and that bar's volume is
  // not counted.
  if (Double_Compare(d.CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(OBVValue, 0) = 0;
  } else {
    const Numeric previous = NsRight(OBVValue, 1), C = d.Close(0), C1 = d.Close(1), V = d.Vol(0);
    if (Double_Compare(C, C1, COMPARE_GREATER)) {
      NsLeft(OBVValue, 0) = previous + V;
    } else if (Double_Compare(C, C1, COMPARE_LESS)) {
      NsLeft(OBVValue, 0) = previous - V;
    } else {
      // An unchanged close still writes the total, because the next bar reads it back as the
      // previous value.
      NsLeft(OBVValue, 0) = previous;
    }
  }
  OBV1 = NsRight(OBVValue, 0);
  return 0.0;
}
