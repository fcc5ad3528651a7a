// Recursive averages of the indicator library: exponential, weighted
// recursive and cumulative, and the running simple average MA.
#pragma once

#include "formula/functions/sums.h"

// Exponential average with the factor 2 / (Length + 1), started at the first value.
class XAverage : public FunTemplate {
 public:
  Numeric sFcactor = 0;
  NumericSeries XAvgValue;

  XAverage() { FUN_INIT }
  ~XAverage() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "XAverage";
    m_fomulaChName = "指数平均";
  }
  void InitVar() override {
    sFcactor = 0;
    if (GetUpdateStatus()) FN_CARRY(XAvgValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override {
    XAvgValue.clear();
    m_hasInput = false;
  }
  Numeric Calculate(Numeric Price0, Numeric Length);

 private:
  // Only the latest input is read, so none is kept: it reads as a stored
  // series of the inputs would at offset 0 (a NaN as 0), invalid until a
  // value was stored for a bar.
  bool m_hasInput = false;
};

// The XAverage of the input (which reads the latest value only: no copy).
class EMA : public FunTemplate {
 public:
  Numeric xaverage1_ = 0;
  XAverage xaverage1;

  EMA() { FUN_INIT }
  ~EMA() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "EMA";
    m_fomulaChName = "指数加权移动平均值";
  }
  void InitVar() override { xaverage1_ = 0; }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(xaverage1); }
  void ClearFormulaData() override { xaverage1.ClearFormulaData(); }
  Numeric Calculate(Numeric Price0, Numeric Length);
};

// Running simple average (the running sum is kept as well).
class MA : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric AvgValue = 0;
  Numeric summationfc1_ = 0;
  SummationFC summationfc1;

  MA() {
    FUN_INIT
    summationfc1.ReadOwnerSeries(Price);
  }
  ~MA() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "MA";
    m_fomulaChName = "快速求平均值";
  }
  void InitVar() override {
    AvgValue = 0;
    summationfc1_ = 0;
  }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(summationfc1); }
  void ClearFormulaData() override {
    Price.clear();
    summationfc1.ClearFormulaData();
  }
  Numeric Calculate(Numeric Price0, Numeric Length);
};

// Recursive average with weight Weight of Length, started at the first value.
class SMA : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric WeightFactor = 0;  // Weight / Length
  NumericSeries SMAValue;

  SMA() { FUN_INIT }
  ~SMA() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "SMA";
    m_fomulaChName = "求移动平均";
  }
  void InitVar() override {
    WeightFactor = 0;
    if (GetUpdateStatus()) FN_CARRY(SMAValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override {
    Price.clear();
    SMAValue.clear();
  }
  Numeric Calculate(Numeric Price0, Numeric Length, Numeric Weight);
};

// Cumulative sum since the first bar.
class Cum : public FunTemplate {
 public:
  NumericSeries Price;
  NumericSeries CumValue;

  Cum() { FUN_INIT }
  ~Cum() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Cum";
    m_fomulaChName = "累计求和";
  }
  void InitVar() override {
    if (GetUpdateStatus()) FN_CARRY(CumValue);
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override {
    Price.clear();
    CumValue.clear();
  }
  Numeric Calculate(Numeric Price0);
};
