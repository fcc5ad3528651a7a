// Low-point search: X, the N-bar average of where the close lies in the 45-bar
// range (0 at the low, -100 at the high), falls below -5.
// Marker "低点搜索".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_didiansousuo_20221229162344 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N;
  void IntoValueInit() {
    N = 5;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 5);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }

 public:
  Integer cond;
  Numeric L1, H1, L2, X, llv1_, hhv1_, llv2_, ma1_, crossover1_;
  void InitVar() override {
    cond = 0;
    L1 = 0;
    H1 = 0;
    L2 = 0;
    X = 0;
    llv1_ = 0;
    hhv1_ = 0;
    llv2_ = 0;
    ma1_ = 0;
    crossover1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  LLV llv1;
  HHV hhv1;
  LLV llv2;
  MA ma1;
  CrossOver crossover1;
  void USE_MAP {
    SET_PTR(llv1);
    SET_PTR(hhv1);
    SET_PTR(llv2);
    SET_PTR(ma1);
    SET_PTR(crossover1);
  }
  void ClearFormulaData() override {
    llv1.ClearFormulaData();
    hhv1.ClearFormulaData();
    llv2.ClearFormulaData();
    ma1.ClearFormulaData();
    crossover1.ClearFormulaData();
  }

 public:
  template_didiansousuo_20221229162344() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_didiansousuo_20221229162344() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_didiansousuo_20221229162344";
    m_fomulaChName = "template_didiansousuo";
  }
  Numeric Calculate() override;
};

Numeric template_didiansousuo_20221229162344::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  llv1_ = llv1.Calculate(d.Low(0), 45);
  L1 = llv1_;
  hhv1_ = hhv1.Calculate(d.High(0), 45);
  H1 = hhv1_;
  llv2_ = llv2.Calculate(d.Low(0), 45);
  L2 = llv2_;
  ma1_ = ma1.Calculate((L1 - d.Close(0)) / (H1 - L2) * 100, N);
  X = ma1_;
  crossover1_ = crossover1.Calculate(-5, X);
  cond = TruncToInteger(crossover1_) != 0 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "低点搜索", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_didiansousuo_20221229162344)
