// Composite trend indicators built on the basic function classes. Each
// returns 0.0 and delivers its lines through out-parameters, except TurnUp
// and TurnDown, which return 1.0 or 0.0.
#pragma once

#include "formula/functions/directional.h"

// Construction and destruction are out of line (src/functions/lifetimes.cpp).
#define FN_CLASS_HEAD(Class, ChName)      \
  Class();                                \
  ~Class() override;                      \
  void SetFormulaName() override {        \
    m_fomulaName = #Class;                \
    m_fomulaChName = ChName;              \
  }                                       \
  void FirstInitVar() {}

// Diff = EMA(C, Fast) - EMA(C, Slow); Dea = EMA(Diff, MACDLength); MacdValue = Diff - Dea.
class MacdFun : public FunTemplate {
 public:
  Numeric ema1_ = 0, ema2_ = 0, ema3_ = 0;
  EMA ema1, ema2, ema3;
  FN_CLASS_HEAD(MacdFun, "MACD")
  void InitVar() override { ema1_ = ema2_ = ema3_ = 0; }
  void USE_MAP {
    SET_PTR(ema1);
    SET_PTR(ema2);
    SET_PTR(ema3);
  }
  void ClearFormulaData() override;
  // Inline: a script calls it once a bar with its lengths written out.
  [[gnu::always_inline]] Numeric Calculate(Numeric FastLength, Numeric SlowLength, Numeric MACDLength,
                                           NumericRef Diff, NumericRef Dea, NumericRef MacdValue) {
    MacdFun::InitVar();
    const Numeric c = Data(0).Close(0);
    // The three averages share this object's containers: one look at the pass.
    const formula_fn::BarPass pass = Pass();
    ema1_ = ema1.Step(c, FastLength, pass);
    ema2_ = ema2.Step(c, SlowLength, pass);
    Diff = ema1_ - ema2_;
    ema3_ = ema3.Step(Diff, MACDLength, pass);
    Dea = ema3_;
    MacdValue = Diff - Dea;
    return 0.0;
  }
};

// Five simple moving averages of the close.
class MaFun : public FunTemplate {
 public:
  Numeric ma1_ = 0, ma2_ = 0, ma3_ = 0, ma4_ = 0, ma5_ = 0;
  MA ma1, ma2, ma3, ma4, ma5;
  FN_CLASS_HEAD(MaFun, "均线")
  void InitVar() override { ma1_ = ma2_ = ma3_ = ma4_ = ma5_ = 0; }
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
    SET_PTR(ma5);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, NumericRef MA1, NumericRef MA2,
                    NumericRef MA3, NumericRef MA4, NumericRef MA5);
};

// The same five simple moving averages as MaFun (not exponential ones).
class EmaFun : public FunTemplate {
 public:
  Numeric ma1_ = 0, ma2_ = 0, ma3_ = 0, ma4_ = 0, ma5_ = 0;
  MA ma1, ma2, ma3, ma4, ma5;
  FN_CLASS_HEAD(EmaFun, "指数均线")
  void InitVar() override { ma1_ = ma2_ = ma3_ = ma4_ = ma5_ = 0; }
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
    SET_PTR(ma5);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, NumericRef EMA1, NumericRef EMA2,
                    NumericRef EMA3, NumericRef EMA4, NumericRef EMA5);
};

// Six waterfall lines: PBk = (EMA(C, Mk) + MA(C, 2 Mk) + MA(C, 4 Mk)) / 3.
// Line k uses ema[k], maDouble[k] and maQuad[k] (one EMA and two MA a line).
class PubuFun : public FunTemplate {
 public:
  Numeric ema_[6] = {}, maDouble_[6] = {}, maQuad_[6] = {};
  EMA ema[6];
  MA maDouble[6];
  MA maQuad[6];
  FN_CLASS_HEAD(PubuFun, "瀑布线")
  void InitVar() override {
    for (int k = 0; k < 6; ++k) ema_[k] = maDouble_[k] = maQuad_[k] = 0;
  }
  void USE_MAP {
    for (int k = 0; k < 6; ++k) {
      SET_PTR(ema[k]);
      SET_PTR(maDouble[k]);
      SET_PTR(maQuad[k]);
    }
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric M1, Numeric M2, Numeric M3, Numeric M4, Numeric M5, Numeric M6, NumericRef PB1,
                    NumericRef PB2, NumericRef PB3, NumericRef PB4, NumericRef PB5, NumericRef PB6);
};

// Bollinger bands: the running mean of the close and Offset sample deviations.
class BollFun : public FunTemplate {
 public:
  Numeric Band = 0, averagefc1_ = 0, standarddev2_ = 0;
  AverageFC averagefc1;
  StandardDev standarddev2;
  FN_CLASS_HEAD(BollFun, "布林线")
  void InitVar() override { Band = averagefc1_ = standarddev2_ = 0; }
  void USE_MAP {
    SET_PTR(averagefc1);
    SET_PTR(standarddev2);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, Numeric Offset, NumericRef UpLine, NumericRef DownLine, NumericRef MidLine);
};

// TRIX: the change of the triple exponential average in ten-thousandths.
class TrixFun : public FunTemplate {
 public:
  NumericSeries TmpValue;
  NumericSeries TRIXValue;
  Numeric xaverage1_ = 0, xaverage2_ = 0, xaverage3_ = 0, averagefc4_ = 0;
  XAverage xaverage1, xaverage2, xaverage3;
  AverageFC averagefc4;
  FN_CLASS_HEAD(TrixFun, "三重指数平均")
  void InitVar() override {
    xaverage1_ = xaverage2_ = xaverage3_ = averagefc4_ = 0;
    if (GetUpdateStatus()) {
      FN_CARRY(TmpValue);
      FN_CARRY(TRIXValue);
    }
  }
  void USE_MAP {
    SET_PTR(xaverage1);
    SET_PTR(xaverage2);
    SET_PTR(xaverage3);
    SET_PTR(averagefc4);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, Numeric SmoothLength, NumericRef TrixVal, NumericRef AvgTRIX);
};

// Exponential averages of the high, the low and the close.
class HclFun : public FunTemplate {
 public:
  Numeric ema1_ = 0, ema2_ = 0, ema3_ = 0;
  EMA ema1, ema2, ema3;
  FN_CLASS_HEAD(HclFun, "高低收均线")
  void InitVar() override { ema1_ = ema2_ = ema3_ = 0; }
  void USE_MAP {
    SET_PTR(ema1);
    SET_PTR(ema2);
    SET_PTR(ema3);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric N1, NumericRef MAHValue, NumericRef MALValue, NumericRef MACValue);
};

// Difference of two running averages of the close and its average.
class DmaFun : public FunTemplate {
 public:
  Numeric averagefc1_ = 0, averagefc2_ = 0, averagefc3_ = 0;
  AverageFC averagefc1, averagefc2, averagefc3;
  FN_CLASS_HEAD(DmaFun, "平行线差")
  void InitVar() override { averagefc1_ = averagefc2_ = averagefc3_ = 0; }
  void USE_MAP {
    SET_PTR(averagefc1);
    SET_PTR(averagefc2);
    SET_PTR(averagefc3);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric FastLength, Numeric SlowLength, Numeric SmoothLength, NumericRef DMAValue,
                    NumericRef AvgDMA);
};

// Directional deviation: DDI, its weighted average ADDI and the average AD.
class DdiFun : public FunTemplate {
 public:
  Numeric TR = 0, DMZSUM = 0, DMFSUM = 0, DMZ = 0, DMF = 0, DIZ = 0, DIF = 0;
  NumericSeries DDI1;
  NumericSeries ADDI;
  NumericSeries AD;
  Numeric truerange1_ = 0, fabs_ = 0, max2_ = 0, summation3_ = 0, max4_ = 0, summation5_ = 0, ma6_ = 0;
  TrueRange truerange1;
  Max max2;
  Summation summation3;
  Max max4;
  Summation summation5;
  MA ma6;
  FN_CLASS_HEAD(DdiFun, "方向偏差")
  void InitVar() override {
    TR = DMZSUM = DMFSUM = DMZ = DMF = DIZ = DIF = 0;
    truerange1_ = fabs_ = max2_ = summation3_ = max4_ = summation5_ = ma6_ = 0;
    if (GetUpdateStatus()) {
      FN_CARRY(DDI1);
      FN_CARRY(ADDI);
      FN_CARRY(AD);
    }
  }
  void USE_MAP {
    SET_PTR(truerange1);
    SET_PTR(max2);
    SET_PTR(summation3);
    SET_PTR(max4);
    SET_PTR(summation5);
    SET_PTR(ma6);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric N, Numeric N1, Numeric M, Numeric M1, NumericRef ODDI1, NumericRef OAD,
                    NumericRef OADDI);
};

// Three bias ratios of the close against its moving averages, in percent.
class BiasFun : public FunTemplate {
 public:
  Numeric ma1_ = 0, ma2_ = 0, ma3_ = 0, ma4_ = 0, ma5_ = 0, ma6_ = 0;
  MA ma1, ma2, ma3, ma4, ma5, ma6;
  FN_CLASS_HEAD(BiasFun, "乖离率")
  void InitVar() override { ma1_ = ma2_ = ma3_ = ma4_ = ma5_ = ma6_ = 0; }
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
    SET_PTR(ma5);
    SET_PTR(ma6);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric N1, Numeric N2, Numeric N3, NumericRef BIAS1, NumericRef BIAS2, NumericRef BIAS3);
};

// Momentum as a ratio: C / C[Length] x 100.
class MtmFun : public FunTemplate {
 public:
  FN_CLASS_HEAD(MtmFun, "动量线")
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, NumericRef MTMValue);
};

// 1.0 when the series rose (TurnUp) or fell (TurnDown) by more than the
// tolerance on each of the last Num - 1 steps.
class TurnUp : public FunTemplate {
 public:
  NumericSeries Price1;
  Numeric Length = 0, i = 0, temp = 0;
  Bool re = 0;
  FN_CLASS_HEAD(TurnUp, "连续上升")
  void InitVar() override {
    Length = i = temp = 0;
    re = 0;
  }
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price10, Numeric Num);
};

class TurnDown : public FunTemplate {
 public:
  NumericSeries Price1;
  Numeric Length = 0, i = 0, temp = 0;
  Bool re = 0;
  FN_CLASS_HEAD(TurnDown, "连续下降")
  void InitVar() override {
    Length = i = temp = 0;
    re = 0;
  }
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price10, Numeric Num);
};
