// Probe formula module that talks to its host on every bar: it plots the
// host's ask price and free margin, another indicator's line, and marks the
// bar with a text record.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class probe_query : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["Ask"].clear();
    time_Value_type_map["Margin"].clear();
    time_Value_type_map["MA5"].clear();
  }
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override { FirstInitVar(); }
  probe_query() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~probe_query() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "probe_query";
    m_fomulaChName = "探针查询";
  }
  Numeric Calculate() override;
};

Numeric probe_query::Calculate() {
  CALCULATE_INIT
  if (DataSize() > 0) {
    const double t = Data(0).BarTime(0);
    const std::string& code = Data(0).m_Exchange_Code;
    const int policy = static_cast<int>(m_PolicyId);
    PlotNumeric(t, "Ask", m_SysFunPtr->Q_AskPrice(code, 0), 0, -1, 0);
    PlotNumeric(t, "Margin", m_SysFunPtr->A_FreeMargin(code, policy), 0, -1, 0);
    PlotNumeric(t, "MA5", GetIndicatorValue("MA@MA5", 0, policy), 0, -1, 0);
    DrawMarkText(policy, 65535, 0, t, "探针", Data(0).High(0));
    return 1;
  } else {
    return 0.0;
  }
}

FORMULA_MODULE_EXPORTS(probe_query)

// The line the editor appends to the body of a script that reads look-ahead data.
bool  DLLEXPORT HasFutureData(){return true;}
