// Bias ratio of the close to its N-bar average; marks every bar below -LL (buy)
// or above M (sell). Buy side.
// Marker "乖离率买入".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_guailili_buy_20221229154516 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["bias"].clear();
  }

 public:
  Numeric N, LL;
  void IntoValueInit() {
    N = 12;
    LL = 6;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 12);
    SET_VAR_STRING("LL", 6);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(LL, 1);
  }

 public:
  Integer cond;
  Numeric bias, ma1_, ma2_;
  void InitVar() override {
    cond = 0;
    bias = 0;
    ma1_ = 0;
    ma2_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  MA ma2;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
  }

 public:
  template_guailili_buy_20221229154516() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_guailili_buy_20221229154516() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_guailili_buy_20221229154516";
    m_fomulaChName = "template_guailili_buy";
  }
  Numeric Calculate() override;
};

Numeric template_guailili_buy_20221229154516::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), N);
  ma2_ = ma2.Calculate(d.Close(0), N);
  bias = (d.Close(0) - ma1_) / ma2_ * 100;
  cond = Double_Compare(bias, -LL, COMPARE_LESS);
  PlotNumeric(t, "bias", bias, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "乖离率买入", bias);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_guailili_buy_20221229154516)
