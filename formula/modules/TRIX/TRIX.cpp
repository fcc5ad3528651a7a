// Triple exponential oscillator: the change of the triple exponential
// average of the close in units of 1/10000, its SmoothLen-bar average and a
// zero reference line.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Smooths the close three times in a row and plots how much the result moved since the bar before.
// Calculate passes the close through xaverage1, xaverage2 and xaverage3, each fed by the one
// before, so their order matters. The two series keep values across bars, while E1, E2 and AvgTRIX
// are reset by InitVar.
class TRIX : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["TRIX"].clear();
    time_Value_type_map["AvgTRIX"].clear();
    time_Value_type_map["Ref"].clear();
  }

 public:
  Numeric Length;
  Numeric SmoothLen;
  void IntoValueInit() {
    Length = 14;
    SmoothLen = 9;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("Length", 14);
    SET_VAR_STRING("SmoothLen", 9);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(Length, 0);
    ADD_VAR_VALUE(SmoothLen, 1);
  }

 public:
  NumericSeries TripleAvg;
  NumericSeries TRIXValue;
  Numeric E1, E2, AvgTRIX;
  void InitVar() override {
    E1 = E2 = AvgTRIX = 0;
    // Elements are added only when GetUpdateStatus() is true; on other calls Calculate writes over
    // element 0, so a repeated call for a bar does not lengthen the series.
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(TripleAvg, 0.0);
      INSERT_DATA_AUTO(TRIXValue, 0.0);
    }
  }
  void FirstInitVar() {}

 public:
  XAverage xaverage1;
  XAverage xaverage2;
  XAverage xaverage3;
  AverageFC averagefc1;
  void USE_MAP {
    SET_PTR(xaverage1);
    SET_PTR(xaverage2);
    SET_PTR(xaverage3);
    SET_PTR(averagefc1);
  }
  // The series and the averagers are emptied together, as a leftover average would otherwise serve
  // as the previous value of a fresh run.
  void ClearFormulaData() override {
    TripleAvg.clear();
    TRIXValue.clear();
    xaverage1.ClearFormulaData();
    xaverage2.ClearFormulaData();
    xaverage3.ClearFormulaData();
    averagefc1.ClearFormulaData();
  }

 public:
  TRIX() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~TRIX() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "TRIX";
    m_fomulaChName = "TRIX 三重指数平滑移动平均线";
  }
  Numeric Calculate() override;
};

Numeric TRIX::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  E1 = xaverage1.Calculate(Data(0).Close(0), Length);
  E2 = xaverage2.Calculate(E1, Length);
  // Stored in a series, not a plain field, because the next bar reads it back as prev.
  NsLeft(TripleAvg, 0) = xaverage3.Calculate(E2, Length);
  const Numeric cur = NsRight(TripleAvg, 0);
  const Numeric prev = NsRight(TripleAvg, 1);
  // Relative to the previous average: a move from 2000 to 2001 gives 1 * 10000 / 2000 = 5.
  NsLeft(TRIXValue, 0) = (cur - prev) * 10000 / prev;
  AvgTRIX = averagefc1.Calculate(NsRight(TRIXValue, 0), SmoothLen);
  PlotNumeric(t, "TRIX", NsRight(TRIXValue, 0), 0, -1, 0);
  PlotNumeric(t, "AvgTRIX", AvgTRIX, 0, -1, 0);
  PlotNumeric(t, "Ref", 0.0, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(TRIX)
