// Test module of the strategy host: parameters N (5), M (20) and Lots (1);
// plots the close as "Close" and, while Lots is above 0, buys Lots at the
// close on every run (in live runs the order goes to the host).
// Built with HOST_STATIC_LOTS it keeps module-wide data: the N of its first
// run, which it plots as "FirstN" and buys as its lots, so two loads of the
// module with other parameters show whether each has data of its own.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

#ifdef HOST_STATIC_LOTS
namespace {
int g_firstN = -1;
}
#endif

class hostsignal : public FormulaTemplate {
 public:
  Numeric N;
  Numeric M;
  Numeric Lots;
  void IntoValueInit() {
    N = 5;
    M = 20;
    Lots = 1;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 5);
    SET_VAR_STRING("M", 20);
    SET_VAR_STRING("Lots", 1);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
    ADD_VAR_VALUE(Lots, 2);
  }
  void OutputVar() {
    time_Value_type_map["Close"].clear();
#ifdef HOST_STATIC_LOTS
    time_Value_type_map["FirstN"].clear();
#endif
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override { FirstInitVar(); }

  hostsignal() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "hostsignal";
    m_fomulaChName = "信号";
  }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() == 0) return 0;
    PlotNumeric(Data(0).BarTime(0), "Close", Data(0).Close(0), 0, -1, 0);
    int lots = static_cast<int>(Lots);
#ifdef HOST_STATIC_LOTS
    if (g_firstN < 0) g_firstN = static_cast<int>(N);
    PlotNumeric(Data(0).BarTime(0), "FirstN", g_firstN, 0, -1, 0);
    lots = g_firstN;
#endif
    if (Lots > 0) Buy(Data(0).m_Exchange_Code, static_cast<int>(m_PolicyId), lots, Data(0).Close(0));
    return 1;
  }
};

FORMULA_MODULE_EXPORTS(hostsignal)
