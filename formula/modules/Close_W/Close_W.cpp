// Intraday price line: the close of every bar in white.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Plots one point per call, the current bar's close at its own time, and carries no series or
// helper object from bar to bar.
class Close_W : public FormulaTemplate {
 public:
  // The key must stay the same text that Calculate passes to PlotNumeric, or the plotted line and
  // the entry cleared here part ways.
  void OutputVar() { time_Value_type_map["Close"].clear(); }

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  void InitVar() override {}
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  Close_W() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "Close_W";
    m_fomulaChName = "Close_W 传统分时线";
  }
  Numeric Calculate() override;
};

Numeric Close_W::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  PlotNumeric(Data(0).BarTime(0), "Close", Data(0).Close(0), 0, White(), 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(Close_W)
