// Williams %R between -100 and 0, smoothed twice; buy when LWR1 rises through
// -HH, sell when it falls through -LL. Buy side.
// Marker "WR买入".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Places the close within the high-low range of N bars, smooths the result into LWR1 and that
// again into LWR2, and marks the bar where LWR1 rises through -HH. The data runs in one chain from
// the range helpers through sma1 to sma2 and crossover1, so the order of calls matters. LWR2 is
// plotted but does not influence the marker. The smoothing history lives in sma1 and sma2 until
// ClearFormulaData is called.
class template_wr_buy_20221229155222 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["LWR1"].clear();
    time_Value_type_map["LWR2"].clear();
  }

 public:
  // HH is held as a positive number and negated in Calculate; the default 80 therefore means a
  // level of -80.
  Numeric N, M1, M2, HH;
  void IntoValueInit() {
    N = 9;
    M1 = 3;
    M2 = 3;
    HH = 80;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 9);
    SET_VAR_STRING("M1", 3);
    SET_VAR_STRING("M2", 3);
    SET_VAR_STRING("HH", 80);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M1, 1);
    ADD_VAR_VALUE(M2, 2);
    ADD_VAR_VALUE(HH, 3);
  }

 public:
  Integer cond;
  Numeric WR, LWR1, LWR2, highest1_, highest2_, lowest1_, sma1_, sma2_, crossover1_;
  void InitVar() override {
    cond = 0;
    WR = 0;
    LWR1 = 0;
    LWR2 = 0;
    highest1_ = 0;
    highest2_ = 0;
    lowest1_ = 0;
    sma1_ = 0;
    sma2_ = 0;
    crossover1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Highest highest1;
  Highest highest2;
  Lowest lowest1;
  SMA sma1;
  SMA sma2;
  CrossOver crossover1;
  void USE_MAP {
    SET_PTR(highest1);
    SET_PTR(highest2);
    SET_PTR(lowest1);
    SET_PTR(sma1);
    SET_PTR(sma2);
    SET_PTR(crossover1);
  }
  void ClearFormulaData() override {
    highest1.ClearFormulaData();
    highest2.ClearFormulaData();
    lowest1.ClearFormulaData();
    sma1.ClearFormulaData();
    sma2.ClearFormulaData();
    crossover1.ClearFormulaData();
  }

 public:
  template_wr_buy_20221229155222() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_wr_buy_20221229155222() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_wr_buy_20221229155222";
    m_fomulaChName = "template_wr_buy";
  }
  Numeric Calculate() override;
};

Numeric template_wr_buy_20221229155222::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  highest1_ = highest1.Calculate(d.High(0), N);
  highest2_ = highest2.Calculate(d.High(0), N);
  lowest1_ = lowest1.Calculate(d.Low(0), N);
  // A high of 12, a low of 10 and a close of 11 give (11 - 12) / (12 - 10) * 100 = -50. A close at
  // the top of the range gives 0, one at the bottom -100. highest1_ and highest2_ come from equal
  // inputs.
  WR = (d.Close(0) - highest1_) / (highest2_ - lowest1_) * 100;
  sma1_ = sma1.Calculate(WR, M1, 1);
  LWR1 = sma1_;
  sma2_ = sma2.Calculate(LWR1, M2, 1);
  LWR2 = sma2_;
  // The cross is taken on the smoothed LWR1, so a single raw WR above -80 need not trigger it.
  crossover1_ = crossover1.Calculate(LWR1, -HH);
  cond = TruncToInteger(crossover1_);
  PlotNumeric(t, "LWR1", LWR1, 0, -1, 0);
  PlotNumeric(t, "LWR2", LWR2, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "WR买入", LWR1);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_wr_buy_20221229155222)
