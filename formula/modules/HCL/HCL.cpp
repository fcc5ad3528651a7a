// High-low-close average channel: exponential averages of the high, the low
// and the close over N1 bars.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Smooths the high, low and close of the current bar separately and plots the three results as a
// channel with a middle line. A single length, N1, drives all three, so the lines react at the
// same pace. The smoothing state sits in the three EMA objects, which ClearFormulaData resets
// together.
class HCL : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["MAH"].clear();
    time_Value_type_map["MAL"].clear();
    time_Value_type_map["MAC"].clear();
  }

 public:
  Numeric N1;
  void IntoValueInit() { N1 = 10; }
  void SetFormlaVarString() { SET_VAR_STRING("N1", 10); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N1, 0);
  }

 public:
  Numeric MAH, MAL, MAC;
  void InitVar() override { MAH = MAL = MAC = 0; }
  void FirstInitVar() {}

 public:
  // Bound by use in Calculate: ema1 takes the high, ema2 the low, ema3 the close. Sharing one
  // object would mix the prices in one average.
  EMA ema1;
  EMA ema2;
  EMA ema3;
  void USE_MAP {
    SET_PTR(ema1);
    SET_PTR(ema2);
    SET_PTR(ema3);
  }
  void ClearFormulaData() override {
    ema1.ClearFormulaData();
    ema2.ClearFormulaData();
    ema3.ClearFormulaData();
  }

 public:
  HCL() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~HCL() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "HCL";
    m_fomulaChName = "HCL 均线通道";
  }
  Numeric Calculate() override;
};

Numeric HCL::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // Index 0 is the current bar, so its own high already moves the line.
  MAH = ema1.Calculate(d.High(0), N1);
  PlotNumeric(t, "MAH", MAH, 0, -1, 0);
  MAL = ema2.Calculate(d.Low(0), N1);
  PlotNumeric(t, "MAL", MAL, 0, -1, 0);
  MAC = ema3.Calculate(d.Close(0), N1);
  PlotNumeric(t, "MAC", MAC, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(HCL)
