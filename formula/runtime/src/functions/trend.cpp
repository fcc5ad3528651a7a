// Composite trend indicators.
#include <cmath>

#include "formula/functions/trend.h"

using formula_fn::Off;
using formula_fn::Rnd;

Numeric MaFun::Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, NumericRef MA1, NumericRef MA2,
                         NumericRef MA3, NumericRef MA4, NumericRef MA5) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  // Each length has its own average object, since each keeps the running state of one length;
  // sharing one would mix the windows.
  MA1 = ma1_ = ma1.Calculate(c, M1);
  MA2 = ma2_ = ma2.Calculate(c, M2);
  MA3 = ma3_ = ma3.Calculate(c, M3);
  MA4 = ma4_ = ma4.Calculate(c, M4);
  MA5 = ma5_ = ma5.Calculate(c, M5);
  return 0.0;
}

Numeric EmaFun::Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, NumericRef EMA1,
                          NumericRef EMA2, NumericRef EMA3, NumericRef EMA4, NumericRef EMA5) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  EMA1 = ma1_ = ma1.Calculate(c, M1);
  EMA2 = ma2_ = ma2.Calculate(c, M2);
  EMA3 = ma3_ = ma3.Calculate(c, M3);
  EMA4 = ma4_ = ma4.Calculate(c, M4);
  EMA5 = ma5_ = ma5.Calculate(c, M5);
  return 0.0;
}

Numeric PubuFun::Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, Numeric M6, NumericRef PB1,
                           NumericRef PB2, NumericRef PB3, NumericRef PB4, NumericRef PB5, NumericRef PB6) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  const Numeric lengths[6] = {M1, M2, M3, M4, M5, M6};
  // Pointers to the caller's variables let the loop write each result in place, in the same order
  // as the lengths.
  Numeric* const outs[6] = {&PB1, &PB2, &PB3, &PB4, &PB5, &PB6};
  for (int k = 0; k < 6; ++k) {
    const Numeric m = lengths[k];
    // Each line is the mean of an exponential average over m and two plain averages over 2m and
    // 4m: m = 4 uses lengths 4, 8 and 16.
    ema_[k] = ema[k].Calculate(c, m);
    maDouble_[k] = maDouble[k].Calculate(c, m + m);
    maQuad_[k] = maQuad[k].Calculate(c, m * 4);
    *outs[k] = (ema_[k] + maDouble_[k] + maQuad_[k]) / 3;
  }
  return 0.0;
}

Numeric BollFun::Calculate(Numeric Length, Numeric Offset, NumericRef UpLine, NumericRef DownLine,
                           NumericRef MidLine) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  MidLine = averagefc1_ = averagefc1.Calculate(c, Length);
  Band = standarddev2_ = standarddev2.Calculate(c, Length, 2);
  // The bands lie equally far from the middle line: a middle of 50, a deviation of 2 and an Offset
  // of 2 give 54 and 46.
  UpLine = MidLine + Offset * Band;
  DownLine = MidLine - Offset * Band;
  return 0.0;
}

Numeric TrixFun::Calculate(Numeric Length, Numeric SmoothLength, NumericRef TrixVal, NumericRef AvgTRIX) {
  InitVar();
  // Smooths the close three times, each stage taking the result of the one before, so the order of
  // these calls matters.
  xaverage1_ = xaverage1.Calculate(Data(0).Close(0), Length);
  xaverage2_ = xaverage2.Calculate(xaverage1_, Length);
  xaverage3_ = xaverage3.Calculate(xaverage2_, Length);
  // The triple average goes into a series because the next step needs the previous bar's value as
  // well.
  NsLeft(TmpValue, 0) = xaverage3_;
  const Numeric previous = NsRight(TmpValue, 1);
  // The change is relative to the previous bar and scaled by 10000: a move from 100 to 100.1 gives
  // 10.
  NsLeft(TRIXValue, 0) = (NsRight(TmpValue, 0) - previous) * 10000 / previous;
  averagefc4_ = averagefc4.Calculate(NsRight(TRIXValue, 0), SmoothLength);
  TrixVal = NsRight(TRIXValue, 0);
  AvgTRIX = averagefc4_;
  return 0.0;
}

Numeric HclFun::Calculate(Numeric N1, NumericRef MAHValue, NumericRef MALValue, NumericRef MACValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  MAHValue = ema1_ = ema1.Calculate(d.High(0), N1);
  MALValue = ema2_ = ema2.Calculate(d.Low(0), N1);
  MACValue = ema3_ = ema3.Calculate(d.Close(0), N1);
  return 0.0;
}

Numeric DmaFun::Calculate(Numeric FastLength, Numeric SlowLength, Numeric SmoothLength, NumericRef DMAValue,
                          NumericRef AvgDMA) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  averagefc1_ = averagefc1.Calculate(c, FastLength);
  averagefc2_ = averagefc2.Calculate(c, SlowLength);
  DMAValue = averagefc1_ - averagefc2_;
  // DMAValue has to be set first, as this smooths the gap between the two averages and not a
  // price.
  AvgDMA = averagefc3_ = averagefc3.Calculate(DMAValue, SmoothLength);
  return 0.0;
}

Numeric DdiFun::Calculate(Numeric N, Numeric N1, Numeric M, Numeric M1, NumericRef ODDI1, NumericRef OAD,
                          NumericRef OADDI) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  const Numeric H = d.High(0), L = d.Low(0), H1 = d.High(1), L1 = d.Low(1);
  TR = truerange1_ = truerange1.Calculate();
  const Numeric now = H + L, before = H1 + L1;
  // Compares the bar's high plus low with the bar before. A rise fills DMZ, a fall fills DMF, and
  // equal sums leave both at 0. With 12 and 10 after 11 and 8, it is 22 against 19, so DMZ is the
  // larger move, 2, and DMF is 0.
  if (Double_Compare(now, before, COMPARE_LESS_EQUAL)) {
    DMZ = 0;
  } else {
    fabs_ = std::fabs(H - H1);
    max2_ = max2.Calculate(fabs_, std::fabs(L - L1));
    DMZ = max2_;
  }
  // Both sums are fed on each bar, zeros included, so that their windows cover the same N bars.
  DMZSUM = summation3_ = summation3.Calculate(DMZ, N);
  if (Double_Compare(now, before, COMPARE_GREATER_EQUAL)) {
    DMF = 0;
  } else {
    fabs_ = std::fabs(H - H1);
    max4_ = max4.Calculate(fabs_, std::fabs(L - L1));
    DMF = max4_;
  }
  DMFSUM = summation5_ = summation5.Calculate(DMF, N);
  // The two shares add up to 1, so their difference lies between -1 and 1: sums of 6 and 2 give
  // 0.75 - 0.25 = 0.5.
  DIZ = DMZSUM / (DMZSUM + DMFSUM);
  DIF = DMFSUM / (DMZSUM + DMFSUM);
  NsLeft(DDI1, 0) = DIZ - DIF;
  // Until bar N1 the smoothed series just repeats the raw value, which gives the recursion below
  // its starting point.
  if (Double_Compare(d.CurrentBar(), N1, COMPARE_LESS)) {
    NsLeft(ADDI, 0) = NsRight(DDI1, 0);
  } else {
    // A weighted step between the new value and the last result. With N1 = 30, M = 10, a new 0.5
    // and a previous 0.2, it gives (5 + 4) / 30 = 0.3.
    NsLeft(ADDI, 0) = (NsRight(DDI1, 0) * M + NsRight(ADDI, 1) * (N1 - M)) / N1;
  }
  ma6_ = ma6.Calculate(NsRight(ADDI, 0), M1);
  NsLeft(AD, 0) = ma6_;
  ODDI1 = NsRight(DDI1, 0);
  OADDI = NsRight(ADDI, 0);
  OAD = NsRight(AD, 0);
  return 0.0;
}

Numeric BiasFun::Calculate(Numeric N1, Numeric N2, Numeric N3, NumericRef BIAS1, NumericRef BIAS2,
                           NumericRef BIAS3) {
  InitVar();
  const Numeric c = Data(0).Close(0);
  // The average for the difference and the one for the divisor come from separate objects with the
  // same input and length, so both have to be called on each bar.
  ma1_ = ma1.Calculate(c, N1);
  ma2_ = ma2.Calculate(c, N1);
  // The close's distance from its average in percent: 11 against an average of 10 gives 10.
  BIAS1 = (c - ma1_) / ma2_ * 100;
  ma3_ = ma3.Calculate(c, N2);
  ma4_ = ma4.Calculate(c, N2);
  BIAS2 = (c - ma3_) / ma4_ * 100;
  ma5_ = ma5.Calculate(c, N3);
  ma6_ = ma6.Calculate(c, N3);
  BIAS3 = (c - ma5_) / ma6_ * 100;
  return 0.0;
}

Numeric MtmFun::Calculate(Numeric Length, NumericRef MTMValue) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  // This is a ratio and not a difference, so 100 means no change: a close of 110 against 100
  // Length bars back gives 110.
  MTMValue = d.Close(0) / d.Close(Off(Length)) * 100;
  return 0.0;
}

namespace {
template <typename Turn>
Numeric TurnWalk(Turn& self, Numeric Num, COMPARE_TYPE step) {
  self.re = 0;
  // Num values are needed to judge the turn, so a shorter history answers 0.
  if (!self.Double_Compare(self.Data(0).BarCount(), Num, COMPARE_GREATER_EQUAL)) return 0.0;
  self.Length = Num - 1;
  for (self.i = 0; Rnd(self.i) <= Rnd(self.Length); self.i = Rnd(self.i) + 1) {
    // Num values make Num - 1 neighbouring pairs. For Num = 3, i = 0 and 1 compare ages 0 with 1
    // and 1 with 2, and i = 2 is skipped because its partner lies outside the window. With Num = 1
    // no pair is compared and the result is 0.
    if (self.i == self.Length) continue;
    const int k = Off(self.i);
    if (self.Double_Compare(self.NsRight(self.Price1, k), self.NsRight(self.Price1, k + 1), step)) {
      self.re = 1;
    } else {
      // One failing pair undoes the matches before it, so the result is 1 just when all the pairs
      // pass.
      self.re = 0;
      break;
    }
  }
  return self.re != 0 ? 1.0 : 0.0;
}
}  // namespace

Numeric TurnUp::Calculate(Numeric Price10, Numeric Num) {
  InitVar();
  // The new value must be in Price1 before the walk, which reads it as age 0.
  SetNumToNS(Price10, Price1);
  // Each value has to be greater than the one before it; two equal neighbours give 0.
  return TurnWalk(*this, Num, COMPARE_GREATER);
}

Numeric TurnDown::Calculate(Numeric Price10, Numeric Num) {
  InitVar();
  SetNumToNS(Price10, Price1);
  // The mirror of TurnUp: each value has to be less than the one before it.
  return TurnWalk(*this, Num, COMPARE_LESS);
}
