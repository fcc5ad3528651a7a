// Dispersion, crossings and the parabolic SAR.
#include <cmath>

#include "formula/functions/dispersion.h"

using formula_fn::Off;
using formula_fn::Rnd;

// A DataType of 1 divides by Length, any other by Length - 1. For 2, 4, 6 and a Length of 3 the
// mean is 4 and the squares add up to 8, giving 2.67 or 4.
Numeric VariancePS::Calculate(Numeric Price0, Numeric Length, Numeric DataType) {
  InitVar();
  SetNumToNS(Price0, Price);
  Divisor = Length - 1;
  if (Double_Compare(DataType, 1, COMPARE_EQUAL)) Divisor = Length;
  // Catches a Length of 1 with the smaller divisor. It returns before average1 is called, so
  // average1 receives no price on such a bar.
  if (!Double_Compare(Divisor, 0, COMPARE_GREATER)) return 0.0;
  Mean = average1_ = average1.Calculate(NsRight(Price, 0), Length);
  for (i = 0; Rnd(i) <= Rnd(Length - 1); i = Rnd(i) + 1) {
    const int off = Off(i);
    if (static_cast<size_t>(off) >= Price.size()) {
      // The sum is still divided by Divisor afterwards, so the result need not equal m_Infinite
      // itself.
      SumSqr += m_Infinite;  // the window reaches before the first value
      break;
    }
    const Numeric d = NsRight(Price, off) - Mean;
    pow_ = d * d;
    SumSqr += pow_;
  }
  return SumSqr / Divisor;
}

Numeric StandardDev::Calculate(Numeric Price0, Numeric Length, Numeric DataType) {
  InitVar();
  SetNumToNS(Price0, Price);
  varianceps1_ = VarPSValue = varianceps1.Calculate(NsRight(Price, 0), Length, DataType);
  // The root is taken only of a variance that compares as 0 or more; otherwise m_Infinite stands
  // in for the NaN that std::sqrt gives below 0.
  if (Double_Compare(VarPSValue, 0, COMPARE_GREATER_EQUAL)) {
    sqrt_ = std::sqrt(VarPSValue);
    return sqrt_;
  }
  return m_Infinite;
}

Numeric CrossOver::Calculate(Numeric Price10, Numeric Price21) {
  // Both inputs are stored before the walk, which reads them from the series. CrossUnder differs
  // only in swapping the two compare types.
  StoreInputsInline(Price1, Price10, Price2, Price21);
  return formula_fn::CrossWalk<COMPARE_GREATER, COMPARE_LESS>(*this, formula_fn::InputReads<CrossOver>{*this});
}

Numeric CrossUnder::Calculate(Numeric Price10, Numeric Price21) {
  StoreInputsInline(Price1, Price10, Price2, Price21);
  return formula_fn::CrossWalk<COMPARE_LESS, COMPARE_GREATER>(*this, formula_fn::InputReads<CrossUnder>{*this});
}

Numeric ParabolicSAR::Calculate(Numeric AfStep, Numeric AfLimit, NumericRef oParClose, NumericRef oParOpen,
                                NumericRef oPosition, NumericRef oTransition) {
  InitVar();
  FormulaDataFunClass& d = Data(0);
  const Numeric H = d.High(0), L = d.Low(0), H1 = d.High(1), L1 = d.Low(1);
  // These refer to the newest slots of the series, so assigning to them stores this bar's state
  // for the next bar to read at offset 1. No series may grow while they are in use.
  Numeric& af = NsLeft(Af, 0);
  Numeric& parOpen = NsLeft(ParOpen, 0);
  Numeric& position = NsLeft(Position, 0);
  Numeric& hh = NsLeft(HHValue, 0);
  Numeric& ll = NsLeft(LLValue, 0);
  // The acceleration factor after a new extreme in the position's direction.
  auto grown = [&](bool newExtreme) {
    const Numeric af1 = NsRight(Af, 1);
    if (newExtreme && Double_Compare(af1, AfLimit, COMPARE_LESS)) {
      // With a step of 0.02 and a limit of 0.2, 0.17 grows to 0.19, and 0.19 stops at 0.2 rather
      // than reaching 0.21.
      return Double_Compare(af1 + AfStep, AfLimit, COMPARE_GREATER) ? AfLimit : af1 + AfStep;
    }
    return af1;
  };
  // The next bar's stop level of a long position, kept below this and the previous bar.
  auto longStop = [&] {
    // Needs af, hh and oParClose set beforehand. From 10 with a factor of 0.02 and a high of 15
    // the level is 10.1; a low of 10.05 on either bar pulls it down to that.
    parOpen = oParClose + af * (hh - oParClose);
    if (Double_Compare(parOpen, L, COMPARE_GREATER)) parOpen = L;
    if (Double_Compare(parOpen, L1, COMPARE_GREATER)) parOpen = L1;
  };
  // The mirror for a short position: the level moves towards the lowest low but is kept at or
  // above both highs.
  auto shortStop = [&] {
    parOpen = oParClose + af * (ll - oParClose);
    if (Double_Compare(parOpen, H, COMPARE_LESS)) parOpen = H;
    if (Double_Compare(parOpen, H1, COMPARE_LESS)) parOpen = H1;
  };

  // The first bar is taken as long. It limits the level by its own low alone, there being no
  // previous bar, and so does not use longStop.
  if (Double_Compare(d.CurrentBar(), 0, COMPARE_EQUAL)) {
    position = 1;
    oTransition = 1;
    af = AfStep;
    hh = H;
    ll = L;
    oParClose = ll;
    parOpen = oParClose + af * (hh - oParClose);
    if (Double_Compare(parOpen, L, COMPARE_GREATER)) parOpen = L;
  } else {
    oTransition = 0;
    const Numeric hh1 = NsRight(HHValue, 1), ll1 = NsRight(LLValue, 1);
    const Numeric parOpen1 = NsRight(ParOpen, 1), position1 = NsRight(Position, 1);
    hh = Double_Compare(H, hh1, COMPARE_GREATER) ? H : hh1;
    ll = Double_Compare(L, ll1, COMPARE_LESS) ? L : ll1;
    if (Double_Compare(position1, 1, COMPARE_EQUAL)) {
      // Touching the level is enough to reverse a long position.
      if (Double_Compare(L, parOpen1, COMPARE_LESS_EQUAL)) {
        position = -1;
        oTransition = -1;
        // The closing level is the highest high of the finished position, this bar included, so it
        // must be read before hh restarts at H. The factor and extremes are then set before
        // shortStop uses them.
        oParClose = hh;
        hh = H;
        ll = L;
        af = AfStep;
        shortStop();
      } else {
        position = position1;
        // Without a reversal, the level worked out on the previous bar becomes this bar's closing
        // level.
        oParClose = parOpen1;
        af = grown(Double_Compare(hh, hh1, COMPARE_GREATER));
        longStop();
      }
    } else {
      // Any stored position other than 1 is handled as short, and here touching the level from
      // below reverses it.
      if (Double_Compare(H, parOpen1, COMPARE_GREATER_EQUAL)) {
        position = 1;
        oTransition = 1;
        oParClose = ll;
        hh = H;
        ll = L;
        af = AfStep;
        longStop();
      } else {
        position = position1;
        oParClose = parOpen1;
        af = grown(Double_Compare(ll, ll1, COMPARE_LESS));
        shortStop();
      }
    }
  }
  oParOpen = parOpen;
  oPosition = position;
  return 1.0;
}
