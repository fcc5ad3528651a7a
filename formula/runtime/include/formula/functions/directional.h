// Directional movement and adaptive averages.
#pragma once

#include "formula/functions/dispersion.h"

// Directional movement over Length bars: +DI, -DI, DX, ADX, ADXR and the
// smoothed true range. Before bar Length every output is -99999.
class DirMovement : public FunTemplate {
 public:
  NumericSeries sDMI;
  NumericSeries sADX;
  NumericSeries sVolty;
  Numeric PlusDM = 0, MinusDM = 0;
  Numeric UpperMove = 0, LowerMove = 0;
  Numeric SumPlusDM = 0, SumMinusDM = 0, SumTR = 0;
  NumericSeries AvgPlusDM;
  NumericSeries AvgMinusDM;
  Numeric SF = 0;
  Numeric Divisor = 0;
  Numeric i = 0;
  NumericSeries TRValue;
  Numeric truerange1_ = 0, fabs_ = 0, cum2_ = 0;
  TrueRange truerange1;
  Cum cum2;

  DirMovement();
  ~DirMovement() override;
  void SetFormulaName() override {
    m_fomulaName = "DirMovement";
    m_fomulaChName = "趋向指标";
  }
  void InitVar() override;
  void FirstInitVar() {}
  void USE_MAP {
    SET_PTR(truerange1);
    SET_PTR(cum2);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, NumericRef oDMIPlus, NumericRef oDMIMinus, NumericRef oDMI, NumericRef oADX,
                    NumericRef oADXR, NumericRef oVolty);
};

// The current value when it makes a new high (isHigh) or low against the
// previous value, else InflexionRef.
class Inflexion : public FunTemplate {
 public:
  NumericSeries Length;
  Numeric myInflexion = 0;

  Inflexion();
  ~Inflexion() override;
  void SetFormulaName() override {
    m_fomulaName = "Inflexion";
    m_fomulaChName = "拐点";
  }
  void InitVar() override { myInflexion = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length0, Bool isHigh, Numeric InflexionRef);
};

// Adaptive moving average driven by the efficiency ratio of the last
// EffRatioLength changes.
class AdaptiveMovAvg : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric NetChg = 0, TotChg = 0, EffRatio = 0, ScaledSFSqr = 0;
  NumericSeries AMAValue;
  Numeric SFDiff = 0, fabs_ = 0, summation1_ = 0, pow_ = 0;
  Summation summation1;

  AdaptiveMovAvg();
  ~AdaptiveMovAvg() override;
  void SetFormulaName() override {
    m_fomulaName = "AdaptiveMovAvg";
    m_fomulaChName = "自适应均线";
  }
  void InitVar() override {
    NetChg = TotChg = EffRatio = ScaledSFSqr = SFDiff = fabs_ = summation1_ = pow_ = 0;
    if (GetUpdateStatus()) FN_CARRY(AMAValue);
  }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(summation1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric EffRatioLength, Numeric FastAvgLength, Numeric SlowAvgLength);
};

// The adaptive average of the close; returns 0.0, the average goes to AdpMa.
class AmaFun : public FunTemplate {
 public:
  Numeric adaptivemovavg1_ = 0;
  AdaptiveMovAvg adaptivemovavg1;

  AmaFun();
  ~AmaFun() override;
  void SetFormulaName() override {
    m_fomulaName = "AmaFun";
    m_fomulaChName = "自适应均线";
  }
  void InitVar() override { adaptivemovavg1_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(adaptivemovavg1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric EffRatioLength, Numeric FastAvgLength, Numeric SlowAvgLength, NumericRef AdpMa);
};
