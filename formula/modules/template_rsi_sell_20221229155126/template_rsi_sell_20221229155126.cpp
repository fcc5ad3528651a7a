// RSI over N1 and N2 bars from smoothed rises and absolute changes; buy when
// RSI1 rises through LL, sell when it falls through HH. Sell side.
// Marker "RSI卖出".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Compares smoothed rises with smoothed absolute changes of the close to get RSI1 and RSI2, and
// marks the bar where RSI1 falls through HH. U and A are computed once per call and feed two pairs
// of helpers, sma1 with sma2 over N1 and sma3 with sma4 over N2. RSI2 is plotted but has no say in
// the marker. Both ratios are scaled by 100, so HH is set on that scale as well.
class template_rsi_sell_20221229155126 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["RSI1"].clear();
    time_Value_type_map["RSI2"].clear();
  }

 public:
  Numeric N1, N2, HH;
  void IntoValueInit() {
    N1 = 7;
    N2 = 14;
    HH = 80;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N1", 7);
    SET_VAR_STRING("N2", 14);
    SET_VAR_STRING("HH", 80);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N1, 0);
    ADD_VAR_VALUE(N2, 1);
    ADD_VAR_VALUE(HH, 2);
  }

 public:
  Integer cond;
  Numeric LC, U, A, RSI1, RSI2, sma1_, sma2_, sma3_, sma4_, crossunder1_;
  void InitVar() override {
    cond = 0;
    LC = 0;
    U = 0;
    A = 0;
    RSI1 = 0;
    RSI2 = 0;
    sma1_ = 0;
    sma2_ = 0;
    sma3_ = 0;
    sma4_ = 0;
    crossunder1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  SMA sma1;
  SMA sma2;
  SMA sma3;
  SMA sma4;
  CrossUnder crossunder1;
  void USE_MAP {
    SET_PTR(sma1);
    SET_PTR(sma2);
    SET_PTR(sma3);
    SET_PTR(sma4);
    SET_PTR(crossunder1);
  }
  // The list names the same helpers as USE_MAP; one left out here would carry its smoothing
  // history past a clear.
  void ClearFormulaData() override {
    sma1.ClearFormulaData();
    sma2.ClearFormulaData();
    sma3.ClearFormulaData();
    sma4.ClearFormulaData();
    crossunder1.ClearFormulaData();
  }

 public:
  template_rsi_sell_20221229155126() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_rsi_sell_20221229155126() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_rsi_sell_20221229155126";
    m_fomulaChName = "template_rsi_sell";
  }
  Numeric Calculate() override;
};

Numeric template_rsi_sell_20221229155126::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  LC = d.Close(1);
  // A fall, or a rise below 0.00000001, counts as 0. From 10 to 10.5 both U and A are 0.5; from 10
  // to 9.5 U is 0 and A is 0.5.
  U = d.Close(0) - LC >= 0.00000001 ? d.Close(0) - LC : 0;
  A = Abs(d.Close(0) - LC);
  sma1_ = sma1.Calculate(U, N1, 1);
  sma2_ = sma2.Calculate(A, N1, 1);
  // Smoothed values of 0.3 for U and 0.4 for A give 75. Numerator and denominator must share the
  // length N1 for the ratio to stay a share of total movement.
  RSI1 = sma1_ / sma2_ * 100;
  sma3_ = sma3.Calculate(U, N2, 1);
  sma4_ = sma4.Calculate(A, N2, 1);
  RSI2 = sma3_ / sma4_ * 100;
  crossunder1_ = crossunder1.Calculate(RSI1, HH);
  cond = TruncToInteger(crossunder1_);
  PlotNumeric(t, "RSI1", RSI1, 0, -1, 0);
  PlotNumeric(t, "RSI2", RSI2, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "RSI卖出", RSI1);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_rsi_sell_20221229155126)
