// KD: RSV over N bars, K = SMA(RSV, M1, 1), D = SMA(K, M2, 1); buy on a golden
// cross with D below N1, sell on a dead cross with D above N1. Sell side.
// Marker "KD卖出".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_kd_sell_20221229153201 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["K"].clear();
    time_Value_type_map["D"].clear();
  }

 public:
  Numeric N, M1, M2, N1;
  void IntoValueInit() {
    N = 9;
    M1 = 3;
    M2 = 3;
    N1 = 80;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 9);
    SET_VAR_STRING("M1", 3);
    SET_VAR_STRING("M2", 3);
    SET_VAR_STRING("N1", 80);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M1, 1);
    ADD_VAR_VALUE(M2, 2);
    ADD_VAR_VALUE(N1, 3);
  }

 public:
  Integer cond;
  Numeric RSV, K, D, lowest1_, highest1_, lowest2_, sma1_, sma2_, crossunder1_;
  void InitVar() override {
    cond = 0;
    RSV = 0;
    K = 0;
    D = 0;
    lowest1_ = 0;
    highest1_ = 0;
    lowest2_ = 0;
    sma1_ = 0;
    sma2_ = 0;
    crossunder1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Lowest lowest1;
  Highest highest1;
  Lowest lowest2;
  SMA sma1;
  SMA sma2;
  CrossUnder crossunder1;
  void USE_MAP {
    SET_PTR(lowest1);
    SET_PTR(highest1);
    SET_PTR(lowest2);
    SET_PTR(sma1);
    SET_PTR(sma2);
    SET_PTR(crossunder1);
  }
  void ClearFormulaData() override {
    lowest1.ClearFormulaData();
    highest1.ClearFormulaData();
    lowest2.ClearFormulaData();
    sma1.ClearFormulaData();
    sma2.ClearFormulaData();
    crossunder1.ClearFormulaData();
  }

 public:
  template_kd_sell_20221229153201() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_kd_sell_20221229153201() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_kd_sell_20221229153201";
    m_fomulaChName = "template_kd_sell";
  }
  Numeric Calculate() override;
};

Numeric template_kd_sell_20221229153201::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  lowest1_ = lowest1.Calculate(d.Low(0), N);
  highest1_ = highest1.Calculate(d.High(0), N);
  lowest2_ = lowest2.Calculate(d.Low(0), N);
  RSV = (d.Close(0) - lowest1_) / (highest1_ - lowest2_) * 100;
  sma1_ = sma1.Calculate(RSV, M1, 1);
  K = sma1_;
  sma2_ = sma2.Calculate(K, M2, 1);
  D = sma2_;
  crossunder1_ = crossunder1.Calculate(K, D);
  cond = TruncToInteger(crossunder1_) != 0 && Double_Compare(D, N1, COMPARE_GREATER) ? 1 : 0;
  PlotNumeric(t, "K", K, 0, -1, 0);
  PlotNumeric(t, "D", D, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "KD卖出", K);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_kd_sell_20221229153201)
