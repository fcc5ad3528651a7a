// Function classes of the formula language's own library functions (REF,
// SUM, HHV, LLV, EVERY, BARSLAST, BARSLASTCOUNT and the TRMA/TSMA helpers),
// in the shape the compiler gives user functions. Generated formula classes
// reach them through userformula.h, like the other function classes.
//
// Results that cannot be formed: -99999999 from REF (look-back before the
// first bar) and TsmaFun (too few bars); the invalid value elsewhere.
#pragma once

#include "formula/functions/oscillators.h"

inline constexpr Numeric kGeneratedInvalid = -99999999;

// The value of X N bars back.
class REF : public FunTemplate {
 public:
  NumericSeries X;

  REF();
  ~REF() override;
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "REF"; }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N);
};

// Sum of the last N values of X (N = 0: all bars); invalid values are skipped.
class SUM : public FunTemplate {
 public:
  NumericSeries X;
  Numeric SumValue = 0;
  Numeric i = 0;
  Integer Count = 0;

  SUM();
  ~SUM() override;
  void SetFormulaName() override {
    m_fomulaName = "SUM";
    m_fomulaChName = "求和";
  }
  void InitVar() override {
    SumValue = 0;
    i = 0;
    Count = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N);
};

// Highest of the last N values of X.
class HHV : public FunTemplate {
 public:
  Numeric HHVValue = 0;
  Numeric highest1_ = 0;
  Highest highest1;

  HHV();
  ~HHV() override;
  void SetFormulaName() override {
    m_fomulaName = "HHV";
    m_fomulaChName = "最高值";
  }
  void InitVar() override { HHVValue = highest1_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(highest1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N) {
    InitVar();
    highest1_ = highest1.Calculate(X0, N);
    HHVValue = highest1_;
    return highest1_;
  }
};

// Lowest of the last N values of X.
class LLV : public FunTemplate {
 public:
  Numeric lowest1_ = 0;
  Lowest lowest1;

  LLV();
  ~LLV() override;
  void SetFormulaName() override {
    m_fomulaName = "LLV";
    m_fomulaChName = "最低值";
  }
  void InitVar() override { lowest1_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(lowest1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N) {
    InitVar();
    lowest1_ = lowest1.Calculate(X0, N);
    return lowest1_;
  }
};

// 1.0 when Cond held on each of the last N bars, the current one included.
class EVERY : public FunTemplate {
 public:
  BoolSeries Cond;
  Numeric i = 0;
  Integer Found = 0;
  Numeric LastTrue = 0;

  EVERY();
  ~EVERY() override;
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "EVERY"; }
  void InitVar() override {
    i = 0;
    Found = 0;
    LastTrue = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Bool Cond0, Numeric N);
};

// Bars since Cond was last true; -1 before the first true bar.
class BARSLAST : public FunTemplate {
 public:
  BoolSeries Cond;
  Numeric Found = 0;
  Numeric LastTrueBar = 0;
  Numeric Result = 0;

  BARSLAST();
  ~BARSLAST() override;
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "BARSLAST"; }
  void InitVar() override { Result = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Bool Cond0);
};

// Consecutive bars, ending with the current one, on which Cond held.
class BARSLASTCOUNT : public FunTemplate {
 public:
  BoolSeries Cond;
  Numeric Length = 0;
  Numeric Count = 0;
  Numeric i = 0;

  BARSLASTCOUNT();
  ~BARSLASTCOUNT() override;
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "BARSLASTCOUNT"; }
  void InitVar() override { Length = Count = i = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Bool Cond0);
};

// Triangular moving average: MA(MA(X, (N + 1) / 2), (N + 1) / 2) for odd N,
// MA(MA(X, N / 2), N / 2 + 1) for even N.
class TrmaFun : public FunTemplate {
 public:
  NumericSeries X;
  NumericSeries Inner;
  Numeric TrmaValue = 0;
  Numeric ma1_ = 0;
  Numeric ma2_ = 0;
  Numeric ma3_ = 0;
  Numeric ma4_ = 0;
  MA ma1;
  MA ma2;
  MA ma3;
  MA ma4;

  TrmaFun();
  ~TrmaFun() override;
  void SetFormulaName() override {
    m_fomulaName = "TrmaFun";
    m_fomulaChName = "";
  }
  void InitVar() override {
    TrmaValue = ma1_ = ma2_ = ma3_ = ma4_ = 0;
    if (GetUpdateStatus()) FN_CARRY(Inner);
  }
  void FirstInitVar() {}
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N);
};

// The next bar's value of the least-squares line through the last N values.
class TsmaFun : public FunTemplate {
 public:
  NumericSeries X;
  Numeric SumX = 0;
  Numeric SumT = 0;
  Numeric SumTT = 0;
  Numeric SumTX = 0;
  Numeric Slope = 0;
  Numeric Intercept = 0;
  Numeric LineValue = 0;
  Numeric TsmaValue = 0;
  Numeric i = 0;

  TsmaFun();
  ~TsmaFun() override;
  void SetFormulaName() override {
    m_fomulaName = "TsmaFun";
    m_fomulaChName = "";
  }
  void InitVar() override { SumX = SumT = SumTT = SumTX = Slope = Intercept = LineValue = TsmaValue = i = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric X0, Numeric N);
};
