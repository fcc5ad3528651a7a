// Five time-series averages of the close: each the next bar's value of the
// least-squares line through the last n closes.
// The output names stay fixed whatever the lengths are.
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Plots five trend-following values of the close, one per length, all built the same way.
// Calculate reads the bar time and close once, then runs each TsmaFun object with its own length
// and plots the result under a fixed name. The fit needs earlier closes but a call passes just the
// newest, so the objects hold the history and the five result fields do not.
class TSMA : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["TSMA1"].clear();
    time_Value_type_map["TSMA2"].clear();
    time_Value_type_map["TSMA3"].clear();
    time_Value_type_map["TSMA4"].clear();
    time_Value_type_map["TSMA5"].clear();
  }

 public:
  Numeric MA1, MA2, MA3, MA4, MA5;
  void IntoValueInit() {
    MA1 = 5;
    MA2 = 10;
    MA3 = 20;
    MA4 = 30;
    MA5 = 60;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("MA1", 5);
    SET_VAR_STRING("MA2", 10);
    SET_VAR_STRING("MA3", 20);
    SET_VAR_STRING("MA4", 30);
    SET_VAR_STRING("MA5", 60);
  }
  // The position given here ties a value to its length: with 5, 10, 20, 30, 60 passed in that
  // order, position 2 is MA3 = 20. Keep it in step with SetFormlaVarString.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(MA1, 0);
    ADD_VAR_VALUE(MA2, 1);
    ADD_VAR_VALUE(MA3, 2);
    ADD_VAR_VALUE(MA4, 3);
    ADD_VAR_VALUE(MA5, 4);
  }

 public:
  Numeric tsma1_, tsma2_, tsma3_, tsma4_, tsma5_;
  void InitVar() override { tsma1_ = tsma2_ = tsma3_ = tsma4_ = tsma5_ = 0; }
  void FirstInitVar() {}

 public:
  TsmaFun tsma1;
  TsmaFun tsma2;
  TsmaFun tsma3;
  TsmaFun tsma4;
  TsmaFun tsma5;
  void USE_MAP {
    SET_PTR(tsma1);
    SET_PTR(tsma2);
    SET_PTR(tsma3);
    SET_PTR(tsma4);
    SET_PTR(tsma5);
  }
  // A new line needs its object added here and in USE_MAP, or it would keep closes from before the
  // reset.
  void ClearFormulaData() override {
    tsma1.ClearFormulaData();
    tsma2.ClearFormulaData();
    tsma3.ClearFormulaData();
    tsma4.ClearFormulaData();
    tsma5.ClearFormulaData();
  }

 public:
  TSMA() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~TSMA() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "TSMA";
    m_fomulaChName = "TSMA 时间序列均线";
  }
  Numeric Calculate() override;
};

Numeric TSMA::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  // By the least-squares rule above, closes 10, 11, 12, 13, 14 with length 5 lie on a line and
  // give 15, one step past the last close.
  tsma1_ = tsma1.Calculate(c, MA1);
  PlotNumeric(t, "TSMA1", tsma1_, 0, -1, 0);
  tsma2_ = tsma2.Calculate(c, MA2);
  PlotNumeric(t, "TSMA2", tsma2_, 0, -1, 0);
  tsma3_ = tsma3.Calculate(c, MA3);
  PlotNumeric(t, "TSMA3", tsma3_, 0, -1, 0);
  tsma4_ = tsma4.Calculate(c, MA4);
  PlotNumeric(t, "TSMA4", tsma4_, 0, -1, 0);
  tsma5_ = tsma5.Calculate(c, MA5);
  PlotNumeric(t, "TSMA5", tsma5_, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(TSMA)
