// Bias ratio of the close to its N-bar average; marks every bar below -LL (buy)
// or above M (sell). Sell side.
// Marker "乖离率卖出".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_guailili_sell_20221229151321 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["bias"].clear();
  }

 public:
  Numeric N, M;
  void IntoValueInit() {
    N = 12;
    M = 12;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 12);
    SET_VAR_STRING("M", 12);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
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
  template_guailili_sell_20221229151321() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_guailili_sell_20221229151321() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_guailili_sell_20221229151321";
    m_fomulaChName = "template_guailili_sell";
  }
  Numeric Calculate() override;
};

Numeric template_guailili_sell_20221229151321::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), N);
  ma2_ = ma2.Calculate(d.Close(0), N);
  bias = (d.Close(0) - ma1_) * 100 / ma2_;
  cond = Double_Compare(bias, M, COMPARE_GREATER);
  PlotNumeric(t, "bias", bias, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "乖离率卖出", bias);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_guailili_sell_20221229151321)
