// Test module of the strategy host in the shape of a generated formula class:
// parameters N (5) and M (20), three curves: "A" the close, "B" the number of
// runs of this module's static counter, "C" N * 1000 + M.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

#ifndef HOST_ENGINE_VERSION
#define HOST_ENGINE_VERSION "V1.1"
#endif

namespace {
// Static data of the module: each loaded copy counts its own runs.
int g_runs = 0;
}  // namespace

class hostcurves : public FormulaTemplate {
 public:
  Numeric N;
  Numeric M;
  void IntoValueInit() {
    N = 5;
    M = 20;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 5);
    SET_VAR_STRING("M", 20);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
  }
  void OutputVar() {
    time_Value_type_map["A"].clear();
    time_Value_type_map["B"].clear();
    time_Value_type_map["C"].clear();
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override { FirstInitVar(); }

  hostcurves() {
    FORMULA_INIT
    m_strCompileEngineVer = HOST_ENGINE_VERSION;
  }
  void SetFormulaName() override {
    m_fomulaName = "hostcurves";
    m_fomulaChName = "三线";
  }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() == 0) return 0;
    ++g_runs;
    PlotNumeric(Data(0).BarTime(0), "A", Data(0).Close(0), 0, -1, 0);
    PlotNumeric(Data(0).BarTime(0), "B", g_runs, 0, -1, 0);
    PlotNumeric(Data(0).BarTime(0), "C", N * 1000 + M, 0, -1, 0);
    return 1;
  }
};

#ifdef HOST_NO_SETFORMLAVAR
// Every export but SetFormlaVar: the host must refuse the module.
FORMULA_MODULE_EXPORT FormulaBase* CreateFormula(SysFunction* sys) {
  auto* f = new hostcurves();
  f->Init(sys);
  return f;
}
FORMULA_MODULE_EXPORT FormulaDataFunClass* BindData(FormulaDataFunClass* descriptor, FormulaBase* formula) {
  auto* bound = new FormulaDataFunClass();
  if (descriptor != nullptr) *bound = *descriptor;
  formula->KDataBind(bound);
  return bound;
}
FORMULA_MODULE_EXPORT int Execute(FormulaBase* formula) {
  static_cast<hostcurves*>(formula)->Execute();
  return 1;
}
FORMULA_MODULE_EXPORT bool FormulaClear(FormulaBase* formula) {
  formula->ClearFormulaData();
  formula->ClearSelf();
  return true;
}
FORMULA_MODULE_EXPORT void UnBindData(FormulaDataFunClass* handle, FormulaBase* formula) { formula->ReleaseData(handle); }
FORMULA_MODULE_EXPORT bool DeleteFormula(FormulaBase* formula) {
  delete static_cast<hostcurves*>(formula);
  return true;
}
#else
FORMULA_MODULE_EXPORTS(hostcurves)
#endif
