// Directional movement and adaptive averages.
#include <cmath>

#include "formula/functions/directional.h"

using formula_fn::Off;
using formula_fn::Rnd;

// Calculate adds to the three sums with +=, so they must be back at 0 on each call or a seeding
// bar would start from leftovers.
void DirMovement::InitVar() {
  PlusDM = MinusDM = UpperMove = LowerMove = SumPlusDM = SumMinusDM = SumTR = SF = Divisor = i = 0;
  truerange1_ = fabs_ = cum2_ = 0;
  if (GetUpdateStatus()) {
    FN_CARRY(sDMI);
    FN_CARRY(sADX);
    FN_CARRY(sVolty);
    FN_CARRY(AvgPlusDM);
    FN_CARRY(AvgMinusDM);
    FN_CARRY(TRValue);
  }
}

void DirMovement::ClearFormulaData() {
  sDMI.clear();
  sADX.clear();
  sVolty.clear();
  AvgPlusDM.clear();
  AvgMinusDM.clear();
  TRValue.clear();
  truerange1.ClearFormulaData();
  cum2.ClearFormulaData();
}

// Works in three stages by bar number. With a Length of 14, bars 0 to 13 warm up, bar 14 seeds the
// averages from plain means, and later bars smooth them. Seeding needs the bar number to meet
// Length exactly, so a whole Length is expected.
Numeric DirMovement::Calculate(Numeric Length, NumericRef oDMIPlus, NumericRef oDMIMinus, NumericRef oDMI,
                               NumericRef oADX, NumericRef oADXR, NumericRef oVolty) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  const Numeric cb = d.CurrentBar();
  // A Length of 0 makes this infinite, but SF is read only while smoothing, which requires a
  // Length of at least 1.
  SF = 1 / Length;
  truerange1_ = truerange1.Calculate();
  // Stored in the warm-up too, because the seeding bar sums it over the whole window.
  NsLeft(TRValue, 0) = truerange1_;
  // +DM and -DM of the step from bar k+1 to bar k.
  auto directional = [&](int k) {
    PlusDM = 0;
    MinusDM = 0;
    UpperMove = d.High(k) - d.High(k + 1);
    LowerMove = d.Low(k + 1) - d.Low(k);
    // Only the larger move counts, and only if positive: a high up 3 with a low down 1 gives
    // PlusDM 3 and MinusDM 0. Equal moves, or a bar inside the previous one, give 0 for both.
    if (Double_Compare(UpperMove, LowerMove, COMPARE_GREATER) && Double_Compare(UpperMove, 0, COMPARE_GREATER)) {
      PlusDM = UpperMove;
    } else if (Double_Compare(LowerMove, UpperMove, COMPARE_GREATER) && Double_Compare(LowerMove, 0, COMPARE_GREATER)) {
      MinusDM = LowerMove;
    }
  };
  // A length below one bar never leaves the warm-up.
  const bool usable = Length >= 1;
  const bool seeding = usable && Double_Compare(cb, Length, COMPARE_EQUAL);
  const bool smoothing = usable && Double_Compare(cb, Length, COMPARE_GREATER);
  if (seeding) {
    // For a Length of 14 this covers offsets 0 to 13; the step at 13 also reads offset 14, which
    // is bar 0 on the seeding bar.
    for (i = 0; Rnd(i) <= Rnd(Length - 1); i = Rnd(i) + 1) {
      const int k = Off(i);
      directional(k);
      SumPlusDM += PlusDM;
      SumMinusDM += MinusDM;
      SumTR += NsRight(TRValue, k);
    }
    NsLeft(AvgPlusDM, 0) = SumPlusDM / Length;
    NsLeft(AvgMinusDM, 0) = SumMinusDM / Length;
    NsLeft(sVolty, 0) = SumTR / Length;
  } else if (smoothing) {
    directional(0);
    const Numeric plus1 = NsRight(AvgPlusDM, 1), minus1 = NsRight(AvgMinusDM, 1), volty1 = NsRight(sVolty, 1);
    // Moves the old average by 1/Length of the gap: with a Length of 14, an average of 2 and a new
    // value of 16 give 3.
    NsLeft(AvgPlusDM, 0) = plus1 + SF * (PlusDM - plus1);
    NsLeft(AvgMinusDM, 0) = minus1 + SF * (MinusDM - minus1);
    NsLeft(sVolty, 0) = volty1 + SF * (NsRight(TRValue, 0) - volty1);
  } else {
    // The return value is 1.0 here as well, so a caller can tell the warm-up only by the -99999 in
    // the outputs.
    oDMIPlus = oDMIMinus = oDMI = oADX = oADXR = oVolty = -99999.0;
    return 1.0;
  }
  const Numeric volty = NsRight(sVolty, 0);
  // A window without any range would divide by 0, so both indicators become 0 instead.
  if (Double_Compare(volty, 0, COMPARE_GREATER)) {
    oDMIPlus = 100 * NsRight(AvgPlusDM, 0) / volty;
    oDMIMinus = 100 * NsRight(AvgMinusDM, 0) / volty;
  } else {
    oDMIPlus = 0;
    oDMIMinus = 0;
  }
  // Outputs of 30 and 10 give a sum of 40, a difference of 20 and so an index of 50.
  Divisor = oDMIPlus + oDMIMinus;
  if (Double_Compare(Divisor, 0, COMPARE_GREATER)) {
    fabs_ = std::fabs(oDMIPlus - oDMIMinus);
    NsLeft(sDMI, 0) = 100 * fabs_ / Divisor;
  } else {
    NsLeft(sDMI, 0) = 0;
  }
  if (smoothing) {
    const Numeric adx1 = NsRight(sADX, 1);
    NsLeft(sADX, 0) = adx1 + SF * (NsRight(sDMI, 0) - adx1);
  } else {
    // The first DX is the only one there is: the average starts at it.
    NsLeft(sADX, 0) = NsRight(sDMI, 0);
  }
  // Reaches Length - 1 bars back, 13 for a Length of 14. It must follow the write of sADX, whose
  // newest value it averages in.
  oADXR = (NsRight(sADX, 0) + NsRight(sADX, Off(Length - 1))) * 0.5;
  oVolty = NsRight(sVolty, 0);
  oDMI = NsRight(sDMI, 0);
  oADX = NsRight(sADX, 0);
  return 1.0;
}

Numeric Inflexion::Calculate(Numeric Length0, Bool isHigh, Numeric InflexionRef) {
  InitVar();
  SetNumToNS(Length0, Length);
  const Numeric now = NsRight(Length, 0), before = NsRight(Length, 1);
  const bool turn = Double_Compare(now, before, isHigh != 0 ? COMPARE_GREATER : COMPARE_LESS);
  // An equal value is no turn: the reference passed in is then returned unchanged.
  myInflexion = turn ? now : InflexionRef;
  return myInflexion;
}

Numeric AdaptiveMovAvg::Calculate(Numeric Price0, Numeric EffRatioLength, Numeric FastAvgLength,
                                  Numeric SlowAvgLength) {
  InitVar();
  SetNumToNS(Price0, Price);
  // The first bar has no earlier average, so it starts at the price. It hands summation1 nothing,
  // whose history thus begins one bar after Price.
  if (Double_Compare(Data(0).CurrentBar(), 0, COMPARE_EQUAL)) {
    NsLeft(AMAValue, 0) = NsRight(Price, 0);
  } else {
    // Compares the straight distance with the path walked: prices 10, 12, 11, 13 over a length of
    // 3 give 3 and 2 + 1 + 2 = 5, a ratio of 0.6. A path of 0 gives a ratio of 0 instead of a
    // division by 0.
    NetChg = std::fabs(NsRight(Price, 0) - NsRight(Price, Off(EffRatioLength)));
    fabs_ = std::fabs(NsRight(Price, 0) - NsRight(Price, 1));
    TotChg = summation1_ = summation1.Calculate(fabs_, EffRatioLength);
    EffRatio = Double_Compare(TotChg, 0, COMPARE_GREATER) ? NetChg / TotChg : 0;
    SFDiff = 2 / (FastAvgLength + 1) - 2 / (SlowAvgLength + 1);
    // Slides between the slow and fast factors: with lengths 2 and 30, a ratio of 0.6 gives about
    // 0.0645 + 0.6 * 0.6022 = 0.426, squared to 0.181. Squaring slows the average most where the
    // ratio is low.
    const Numeric sf = 2 / (SlowAvgLength + 1) + EffRatio * SFDiff;
    ScaledSFSqr = pow_ = sf * sf;
    const Numeric ama1 = NsRight(AMAValue, 1);
    NsLeft(AMAValue, 0) = ama1 + ScaledSFSqr * (NsRight(Price, 0) - ama1);
  }
  return Ns(AMAValue, 0);
}

// The average comes back only through AdpMa; the return value is 0.0 on each call.
Numeric AmaFun::Calculate(Numeric EffRatioLength, Numeric FastAvgLength, Numeric SlowAvgLength, NumericRef AdpMa) {
  InitVar();
  adaptivemovavg1_ = adaptivemovavg1.Calculate(Data(0).Close(0), EffRatioLength, FastAvgLength, SlowAvgLength);
  AdpMa = adaptivemovavg1_;
  return 0.0;
}
