// MACD: DIFF, the fast exponential average of the close less the slow one;
// DEA, the M-bar exponential average of DIFF; the MACD bars, twice DIFF less
// DEA; and a zero line. Every average starts at the first bar's value.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class MACD : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["DIFF"].clear();
    time_Value_type_map["DEA"].clear();
    time_Value_type_map["MACD"].clear();
    time_Value_type_map["零轴"].clear();
  }

 public:
  Numeric SHORT, LONG, M;
  void IntoValueInit() {
    SHORT = 12;
    LONG = 26;
    M = 9;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("SHORT", 12);
    SET_VAR_STRING("LONG", 26);
    SET_VAR_STRING("M", 9);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(SHORT, 0);
    ADD_VAR_VALUE(LONG, 1);
    ADD_VAR_VALUE(M, 2);
  }

 public:
  Numeric DIFF, DEA, MACDValue;
  void InitVar() override { DIFF = DEA = MACDValue = 0; }
  void FirstInitVar() {}

 public:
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
  MACD() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~MACD() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "MACD";
    m_fomulaChName = "MACD 平滑异同移动平均线";
  }
  Numeric Calculate() override;
};

Numeric MACD::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  DIFF = ema1.Calculate(c, SHORT) - ema2.Calculate(c, LONG);
  DEA = ema3.Calculate(DIFF, M);
  MACDValue = 2 * (DIFF - DEA);
  PlotNumeric(t, "DIFF", DIFF, 0, -1, 0);
  PlotNumeric(t, "DEA", DEA, 0, -1, 0);
  // The bars red above the zero line, green below it.
  PlotNumeric(t, "MACD", MACDValue, 0, MACDValue >= 0 ? Red() : Green(), 0);
  PlotNumeric(t, "零轴", 0.0, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(MACD)
