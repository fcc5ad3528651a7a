// Composite oscillators and volume functions. Each returns 0.0 and delivers
// its values through out-parameters.
#pragma once

#include "formula/functions/trend.h"

// Stochastic K, D and J: K and D are recursive averages (weight 1) of the
// raw stochastic value and of K; J = 3K - 2D.
class KdjFun : public FunTemplate {
 public:
  NumericSeries HighestValue;
  NumericSeries LowestValue;
  Numeric SumHLValue = 0, SumCLValue = 0, RSV = 0, highestfc1_ = 0, lowestfc2_ = 0, sma3_ = 0, sma4_ = 0;
  HighestFC highestfc1;
  LowestFC lowestfc2;
  SMA sma3, sma4;
  FN_CLASS_HEAD(KdjFun, "随机指标")
  void InitVar() override {
    SumHLValue = SumCLValue = RSV = highestfc1_ = lowestfc2_ = sma3_ = sma4_ = 0;
    if (GetUpdateStatus()) {
      FN_CARRY(HighestValue);
      FN_CARRY(LowestValue);
    }
  }
  void USE_MAP {
    SET_PTR(highestfc1);
    SET_PTR(lowestfc2);
    SET_PTR(sma3);
    SET_PTR(sma4);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, Numeric SlowLength, Numeric SmoothLength, NumericRef KValue, NumericRef DValue,
                    NumericRef JValue);
};

// K and D of KdjFun.
class KdFun : public FunTemplate {
 public:
  Numeric JValue = 0, kdjfun1_ = 0;
  KdjFun kdjfun1;
  FN_CLASS_HEAD(KdFun, "KD指标")
  void InitVar() override { JValue = kdjfun1_ = 0; }
  void USE_MAP { SET_PTR(kdjfun1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, Numeric SlowLength, Numeric SmoothLength, NumericRef KValue, NumericRef DValue);
};

// Relative strength index: seeded with plain means up to bar Length, then
// smoothed with the factor 1 / Length.
class RsiFun : public FunTemplate {
 public:
  formula_fn::LatestTwo NetChgAvg;  // both read one bar back only
  formula_fn::LatestTwo TotChgAvg;
  Numeric SF = 0, Change = 0, ChgRatio = 0, fabs_ = 0, average1_ = 0;
  Average average1;
  FN_CLASS_HEAD(RsiFun, "相对强弱指标")
  void InitVar() override {
    SF = Change = ChgRatio = fabs_ = average1_ = 0;
    if (GetUpdateStatus()) {
      FN_CARRY(NetChgAvg);
      FN_CARRY(TotChgAvg);
    }
  }
  void USE_MAP { SET_PTR(average1); }
  void ClearFormulaData() override;
  // Inline: a script calls it once a bar (the first Length bars out of line).
  [[gnu::always_inline]] Numeric Calculate(Numeric Length, NumericRef RSIValue) {
    // InitVar's work, with each series' carry and write of the bar made one step.
    SF = Change = ChgRatio = fabs_ = average1_ = 0;
    const formula_fn::BarPass pass = Pass();
    formula_fn::LatestTwo::Bar net(NetChgAvg, pass), tot(TotChgAvg, pass);
    FormulaDataFunClass& d = Data(0);
    const Numeric cb = d.CurrentBar();
    const Numeric C = d.Close(0), C1 = d.Close(1);
    Numeric netNow = 0, totNow = 0;
    if (Double_Compare(cb, Length, COMPARE_LESS_EQUAL)) [[unlikely]] {
      StartValues(d, Length, C, C1, netNow, totNow);
    } else {
      if (formula_fn::Bits(Length) != m_lengthBits) [[unlikely]] {
        m_lengthBits = formula_fn::Bits(Length);
        m_inverseLength = 1 / Length;
      }
      SF = m_inverseLength;
      Change = C - C1;
      const Numeric net1 = net.Before(m_Infinite), tot1 = tot.Before(m_Infinite);
      netNow = net1 + SF * (Change - net1);
      fabs_ = std::fabs(Change);
      totNow = tot1 + SF * (fabs_ - tot1);
    }
    net.Set(netNow);
    tot.Set(totNow);
    // Both read back as NsRight reads them.
    const Numeric totRead = !tot.Held() ? m_Infinite : std::isnan(totNow) ? 0 : totNow;
    if (totRead == 0) {
      ChgRatio = 0;
    } else {
      ChgRatio = (!net.Held() ? m_Infinite : std::isnan(netNow) ? 0 : netNow) / totRead;
    }
    RSIValue = 50 * (ChgRatio + 1);
    return 0.0;
  }

 private:
  [[gnu::noinline]] void StartValues(FormulaDataFunClass& d, Numeric Length, Numeric C, Numeric C1, Numeric& netNow,
                                     Numeric& totNow);
  // 1 / Length of the length whose bits it keeps (of 0.0 at first).
  uint64_t m_lengthBits = 0;
  Numeric m_inverseLength = std::numeric_limits<double>::infinity();
};

// Two RSIs of different lengths.
class RsiCalFun : public FunTemplate {
 public:
  Numeric rsifun1_ = 0, rsifun2_ = 0;
  RsiFun rsifun1, rsifun2;
  FN_CLASS_HEAD(RsiCalFun, "双相对强弱指标")
  void InitVar() override { rsifun1_ = rsifun2_ = 0; }
  void USE_MAP {
    SET_PTR(rsifun1);
    SET_PTR(rsifun2);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, Numeric Length1, NumericRef RSIValue, NumericRef RSIValue1);
};

// Commodity channel index of the sums high + low + close.
class CciFun : public FunTemplate {
 public:
  NumericSeries TmpValue;
  Numeric Mean = 0, AvgDev = 0, Counter = 0, averagefc1_ = 0, fabs_ = 0;
  AverageFC averagefc1;
  FN_CLASS_HEAD(CciFun, "顺势指标")
  void InitVar() override {
    Mean = AvgDev = Counter = averagefc1_ = fabs_ = 0;
    if (GetUpdateStatus()) FN_CARRY(TmpValue);
  }
  void USE_MAP { SET_PTR(averagefc1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, NumericRef CCIValue);
};

// Percent range: 100 at the window's highest high, 0 at its lowest low.
class WrFun : public FunTemplate {
 public:
  Numeric percentr1_ = 0;
  PercentR percentr1;
  FN_CLASS_HEAD(WrFun, "威廉指标")
  void InitVar() override { percentr1_ = 0; }
  void USE_MAP { SET_PTR(percentr1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, NumericRef WRValue);
};

// Parabolic SAR with the step in hundredths and the limit in tenths.
class SarFun : public FunTemplate {
 public:
  Numeric oParCl = 0, oParOp = 0, oPosition = 0, oTransition = 0, parabolicsar1_ = 0;
  ParabolicSAR parabolicsar1;
  FN_CLASS_HEAD(SarFun, "抛物线指标")
  void InitVar() override { oParCl = oParOp = oPosition = oTransition = parabolicsar1_ = 0; }
  void USE_MAP { SET_PTR(parabolicsar1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric AfStep, Numeric AfLimit, NumericRef SarValue);
};

// True range and its simple moving average.
class AtrFun : public FunTemplate {
 public:
  Numeric fabs_ = 0, max1_ = 0, max2_ = 0, ma3_ = 0;
  Max max1, max2;
  MA ma3;
  FN_CLASS_HEAD(AtrFun, "真实波幅")
  void InitVar() override { fabs_ = max1_ = max2_ = ma3_ = 0; }
  void USE_MAP {
    SET_PTR(max1);
    SET_PTR(max2);
    SET_PTR(ma3);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length, NumericRef TR, NumericRef atrValue);
};

// Swing index of the newest bar.
class SiFun : public FunTemplate {
 public:
  Numeric K = 0, R = 0, H0C1 = 0, L0C1 = 0, H0L0 = 0, C1O1 = 0, SIValue = 0, fabs_ = 0;
  FN_CLASS_HEAD(SiFun, "振动升降指标")
  void InitVar() override { K = R = H0C1 = L0C1 = H0L0 = C1O1 = SIValue = fabs_ = 0; }
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(NumericRef OSIValue);
};

// Volume and two of its moving averages.
class MvFun : public FunTemplate {
 public:
  Numeric ma1_ = 0, ma2_ = 0;
  MA ma1, ma2;
  FN_CLASS_HEAD(MvFun, "成交量均线")
  void InitVar() override { ma1_ = ma2_ = 0; }
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric N1, Numeric N2, NumericRef Vol1, NumericRef MV1, NumericRef MV2);
};

// Volume of the newest bar.
class VolFun : public FunTemplate {
 public:
  FN_CLASS_HEAD(VolFun, "成交量")
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(NumericRef Vol1) {
    InitVar();
    Vol1 = Data(0).Vol(0);
    return 0.0;
  }
};

// On-balance volume.
class ObvFun : public FunTemplate {
 public:
  NumericSeries OBVValue;
  FN_CLASS_HEAD(ObvFun, "能量潮")
  void InitVar() override {
    if (GetUpdateStatus()) FN_CARRY(OBVValue);
  }
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(NumericRef OBV1);
};

// Open interest of the newest bar.
class OpiFun : public FunTemplate {
 public:
  FN_CLASS_HEAD(OpiFun, "持仓量")
  void InitVar() override {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(NumericRef OpenInt1) {
    InitVar();
    OpenInt1 = Data(0).OpenInt();
    return 0.0;
  }
};
