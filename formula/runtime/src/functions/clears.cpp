// The indicator function classes' clearing of their series, out of line so
// that a module's build does not compile it for every class it includes.
#include "formula/userformula.h"

// averages.h
void XAverage::ClearFormulaData() {
  XAvgValue.clear();
  m_hasInput = false;
  m_steady = false;
}
// A class without a series of its own just passes the clear on. Leaving a nested function out
// would let it go on from the old run's values while its owner starts empty.
void EMA::ClearFormulaData() { xaverage1.ClearFormulaData(); }
void MA::ClearFormulaData() {
  Price.clear();
  m_input.clear();
  summationfc1.ClearFormulaData();
}
void SMA::ClearFormulaData() {
  SMAValue.clear();
  m_hasInput = false;
}
void Cum::ClearFormulaData() {
  Price.clear();
  CumValue.clear();
}

// directional.h
void Inflexion::ClearFormulaData() { Length.clear(); }
void AdaptiveMovAvg::ClearFormulaData() {
  // Calculate reads AMAValue one bar back from the second bar on, so the average, the prices and
  // the nested sum have to restart together.
  Price.clear();
  AMAValue.clear();
  summation1.ClearFormulaData();
}
void AmaFun::ClearFormulaData() { adaptivemovavg1.ClearFormulaData(); }

// dispersion.h
void VariancePS::ClearFormulaData() {
  Price.clear();
  average1.ClearFormulaData();
}
void StandardDev::ClearFormulaData() {
  // Calculate stores the price here and hands it on to varianceps1, so the outer clear alone would
  // leave the inner history standing.
  Price.clear();
  varianceps1.ClearFormulaData();
}
void CrossOver::ClearFormulaData() {
  // Both inputs are cleared together, so that one offset keeps meaning the same bar in each.
  Price1.clear();
  Price2.clear();
}
void CrossUnder::ClearFormulaData() {
  Price1.clear();
  Price2.clear();
}
void Between::ClearFormulaData() {}
void ParabolicSAR::ClearFormulaData() {
  // Calculate reads all five series one bar back, and its first bar seeds all five again. Clearing
  // only some would mix a new stop level with an old position or extreme.
  Af.clear();
  ParOpen.clear();
  Position.clear();
  HHValue.clear();
  LLValue.clear();
}

// extremes.h
void Highest::ClearFormulaData() {
  // Calculate fills Price while CalculateOn and CalculateOnChecked fill m_input, and both feed the
  // one window. The window tells from the series' size alone whether its positions still hold, so
  // it must go too: a series refilled to the same size would otherwise be answered from old
  // values.
  Price.clear();
  m_input.clear();
  m_window.Clear();
}
void Lowest::ClearFormulaData() {
  Price.clear();
  m_input.clear();
  m_window.Clear();
}
void Extremes::ClearFormulaData() {
  Price.clear();
  MyVal.clear();
  MyBar.clear();
  m_window.Clear();
  // The next value makes the size 1, which is m_seen + 1, and Calculate then copies m_exactLatest
  // into m_exactPrevious. Left true, it would vouch for a bar of the old run. The remembered
  // length and direction may stay, since Calculate compares them with its arguments.
  m_seen = 0;
  m_exactPrevious = m_exactLatest = false;
}
void HighestFC::ClearFormulaData() {
  // The price is held twice, here and again inside extremes1, which is handed the newest value on
  // each call.
  Price.clear();
  extremes1.ClearFormulaData();
}
void LowestFC::ClearFormulaData() {
  Price.clear();
  extremes1.ClearFormulaData();
}
void Max::ClearFormulaData() {}
void Min::ClearFormulaData() {}
void PercentR::ClearFormulaData() {
  // The remaining members that Calculate uses are worked out anew on each call, so only these two
  // carry history.
  highest1.ClearFormulaData();
  lowest2.ClearFormulaData();
}
// Calculate takes its answer straight from the source's current high and previous close, so there
// is no series to clear.
void TrueHigh::ClearFormulaData() {}
void TrueLow::ClearFormulaData() {}
void TrueRange::ClearFormulaData() {
  // Both calls reach empty bodies at present; they matter as soon as either class keeps a series.
  truehigh1.ClearFormulaData();
  truelow2.ClearFormulaData();
}

// oscillators.h
void KdjFun::ClearFormulaData() {
  // The order of these lines is free, as each clears a separate member.
  HighestValue.clear();
  LowestValue.clear();
  highestfc1.ClearFormulaData();
  lowestfc2.ClearFormulaData();
  sma3.ClearFormulaData();
  sma4.ClearFormulaData();
}
void KdFun::ClearFormulaData() { kdjfun1.ClearFormulaData(); }
void RsiFun::ClearFormulaData() {
  NetChgAvg.clear();
  TotChgAvg.clear();
  average1.ClearFormulaData();
}
void RsiCalFun::ClearFormulaData() {
  rsifun1.ClearFormulaData();
  rsifun2.ClearFormulaData();
}
void CciFun::ClearFormulaData() {
  TmpValue.clear();
  averagefc1.ClearFormulaData();
}
void WrFun::ClearFormulaData() { percentr1.ClearFormulaData(); }
void SarFun::ClearFormulaData() { parabolicsar1.ClearFormulaData(); }
void AtrFun::ClearFormulaData() { ma3.ClearFormulaData(); }
void SiFun::ClearFormulaData() {}
void MvFun::ClearFormulaData() {
  ma1.ClearFormulaData();
  ma2.ClearFormulaData();
}
void VolFun::ClearFormulaData() {}
void ObvFun::ClearFormulaData() { OBVValue.clear(); }
void OpiFun::ClearFormulaData() {}

// sums.h
void Summation::ClearFormulaData() {
  // Both stores are emptied without asking which was in use, and clearing an empty one does no
  // harm.
  Price.clear();
  m_input.clear();
}
void Average::ClearFormulaData() {
  Price.clear();
  summation.ClearFormulaData();
}
void SummationFC::ClearFormulaData() {
  Price.clear();
  SumValue.clear();
}
void AverageFC::ClearFormulaData() {
  Price.clear();
  summationfc.ClearFormulaData();
}

// trend.h
void MacdFun::ClearFormulaData() {
  ema1.ClearFormulaData();
  ema2.ClearFormulaData();
  ema3.ClearFormulaData();
}
void MaFun::ClearFormulaData() {
  ma1.ClearFormulaData();
  ma2.ClearFormulaData();
  ma3.ClearFormulaData();
  ma4.ClearFormulaData();
  ma5.ClearFormulaData();
}
void EmaFun::ClearFormulaData() {
  ma1.ClearFormulaData();
  ma2.ClearFormulaData();
  ma3.ClearFormulaData();
  ma4.ClearFormulaData();
  ma5.ClearFormulaData();
}
void PubuFun::ClearFormulaData() {
  // The bound must match the length of the three arrays: a smaller one leaves old averages behind,
  // a larger one runs past their end. As it stands, 18 functions are cleared.
  for (int k = 0; k < 6; ++k) {
    ema[k].ClearFormulaData();
    maDouble[k].ClearFormulaData();
    maQuad[k].ClearFormulaData();
  }
}
void BollFun::ClearFormulaData() {
  averagefc1.ClearFormulaData();
  standarddev2.ClearFormulaData();
}
void TrixFun::ClearFormulaData() {
  TmpValue.clear();
  TRIXValue.clear();
  xaverage1.ClearFormulaData();
  xaverage2.ClearFormulaData();
  xaverage3.ClearFormulaData();
  averagefc4.ClearFormulaData();
}
void HclFun::ClearFormulaData() {
  ema1.ClearFormulaData();
  ema2.ClearFormulaData();
  ema3.ClearFormulaData();
}
void DmaFun::ClearFormulaData() {
  averagefc1.ClearFormulaData();
  averagefc2.ClearFormulaData();
  averagefc3.ClearFormulaData();
}
void DdiFun::ClearFormulaData() {
  DDI1.clear();
  ADDI.clear();
  AD.clear();
  truerange1.ClearFormulaData();
  summation3.ClearFormulaData();
  summation5.ClearFormulaData();
  ma6.ClearFormulaData();
}
void BiasFun::ClearFormulaData() {
  ma1.ClearFormulaData();
  ma2.ClearFormulaData();
  ma3.ClearFormulaData();
  ma4.ClearFormulaData();
  ma5.ClearFormulaData();
  ma6.ClearFormulaData();
}
void MtmFun::ClearFormulaData() {}
void TurnUp::ClearFormulaData() { Price1.clear(); }
void TurnDown::ClearFormulaData() { Price1.clear(); }

// generated_functions.h
void REF::ClearFormulaData() { X.clear(); }
void SUM::ClearFormulaData() { X.clear(); }
void HHV::ClearFormulaData() { highest1.ClearFormulaData(); }
void LLV::ClearFormulaData() { lowest1.ClearFormulaData(); }
void EVERY::ClearFormulaData() { Cond.clear(); }
void BARSLAST::ClearFormulaData() {
  Cond.clear();
  // These are plain numbers that emptying Cond does not touch, so they need their own reset to
  // leave nothing of the old run.
  Found = 0;
  LastTrueBar = 0;
}
void BARSLASTCOUNT::ClearFormulaData() { Cond.clear(); }
void TrmaFun::ClearFormulaData() {
  X.clear();
  Inner.clear();
  ma1.ClearFormulaData();
  ma2.ClearFormulaData();
  ma3.ClearFormulaData();
  ma4.ClearFormulaData();
}
void TsmaFun::ClearFormulaData() { X.clear(); }
