// Probe formula module in the shape of a generated formula class: it keeps
// the close in a series and plots it as the line "Close". A negative
// Weight makes Calculate throw, to show that no exception leaves the module.
#include <stdexcept>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

#ifndef PROBE_ENGINE_VERSION
#define PROBE_ENGINE_VERSION "V1.1"
#endif

class probe : public FormulaTemplate {
 public:
  void OutputVar() { time_Value_type_map["Close"].clear(); }

 public:
  Numeric Length;
  Numeric Weight;
  void IntoValueInit() {
    Length = 5;
    Weight = 2;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("Length", 5);
    SET_VAR_STRING("Weight", 2);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(Length, 0);
    ADD_VAR_VALUE(Weight, 1);
  }

 public:
  NumericSeries closeSeries;
  Numeric value;
  void InitVar() override {
    value = 0.0;
    if (GetUpdateStatus()) {
      INSERT_DATA_AUTO(closeSeries, 0.0);
    }
  }
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override {
    closeSeries.clear();
    FirstInitVar();
  }

 public:
  probe() {
    FORMULA_INIT
    m_strCompileEngineVer = PROBE_ENGINE_VERSION;
  }
  ~probe() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "probe";
    m_fomulaChName = "探针";
  }
  Numeric Calculate() override;
};

Numeric probe::Calculate() {
  CALCULATE_INIT
  if (DataSize() > 0) {
    // A negative weight makes the probe fail the way a faulty formula would.
    if (Weight < 0) throw std::runtime_error("probe failure");
    value = Data(0).Close(0);
    NsLeft(closeSeries, 0) = value;
    PlotNumeric(Data(0).BarTime(0), "Close", value, 0, -1, 0);
    return 1;
  } else {
    return 0.0;
  }
}

#ifdef PROBE_LAYOUT_EXPORT
// A probe of another layout: its class's exports and the mark it is given.
FORMULA_MODULE_CLASS_EXPORTS(probe)
PROBE_LAYOUT_EXPORT
#else
FORMULA_MODULE_EXPORTS(probe)
#endif
