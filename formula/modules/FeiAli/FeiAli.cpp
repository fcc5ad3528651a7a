// Fei-Ali's four prices: the previous bar's high, close and low and the
// current bar's open (yesterday's and today's on a daily chart).
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Plots four reference prices per bar straight from the bar data, three from the bar before and
// one from the current bar, with no state kept between calls.
class FeiAli : public FormulaTemplate {
 public:
  // These four names must match the ones Calculate plots under.
  void OutputVar() {
    for (const char* name : {"昨高", "昨收", "昨低", "今开"}) time_Value_type_map[name].clear();
  }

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
  FeiAli() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "FeiAli";
    m_fomulaChName = "FeiAli  菲阿里四价";
  }
  Numeric Calculate() override;
};

Numeric FeiAli::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // Index 1 means one bar back on the chart in use, not one day back: on a five-minute chart this
  // is the high of the preceding five minutes.
  PlotNumeric(t, "昨高", d.High(1), 0, -1, 0);
  PlotNumeric(t, "昨收", d.Close(1), 0, -1, 0);
  PlotNumeric(t, "昨低", d.Low(1), 0, -1, 0);
  PlotNumeric(t, "今开", d.Open(0), 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(FeiAli)
