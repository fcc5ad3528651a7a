// Donchian channel: the highest high and the lowest low of the boLength bars
// before the current one (the current bar never moves the channel).
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Turns the highs and lows of earlier bars into two plotted lines. Calculate feeds the previous
// bar's high and low to two helpers, stores their results in Upper and Lower, and plots from those
// series. The helpers and both series hold state across bars, so ClearFormulaData empties them
// together.
class Donchian : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["上线"].clear();
    time_Value_type_map["下线"].clear();
  }

 public:
  Numeric boLength;
  void IntoValueInit() { boLength = 20; }
  void SetFormlaVarString() { SET_VAR_STRING("boLength", 20); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(boLength, 0);
  }

 public:
  NumericSeries Upper;
  NumericSeries Lower;
  // The series get a 0.0 entry only when GetUpdateStatus() is true; Calculate then writes its
  // result over entry 0.
  void InitVar() override {
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(Upper, 0.0);
      INSERT_DATA_AUTO(Lower, 0.0);
    }
  }
  void FirstInitVar() {}

 public:
  HighestFC highestfc1;
  LowestFC lowestfc1;
  void USE_MAP {
    SET_PTR(highestfc1);
    SET_PTR(lowestfc1);
  }
  void ClearFormulaData() override {
    Upper.clear();
    Lower.clear();
    highestfc1.ClearFormulaData();
    lowestfc1.ClearFormulaData();
  }

 public:
  Donchian() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~Donchian() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Donchian";
    m_fomulaChName = "Donchian  唐奇安通道";
  }
  Numeric Calculate() override;
};

Numeric Donchian::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // Index 1 shifts the window back by one bar: with boLength 20 it spans the bars 1 to 20 back.
  NsLeft(Upper, 0) = highestfc1.Calculate(d.High(1), boLength);
  NsLeft(Lower, 0) = lowestfc1.Calculate(d.Low(1), boLength);
  PlotNumeric(t, "上线", NsRight(Upper, 0), 0, -1, 0);
  PlotNumeric(t, "下线", NsRight(Lower, 0), 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(Donchian)
