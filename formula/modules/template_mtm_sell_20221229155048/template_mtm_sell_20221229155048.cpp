// Momentum: MTM = C - C N bars back, MTMMA its N1-bar average; buy/sell when
// MTMMA crosses 0. Sell side.
// Marker "MTM卖出".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Measures how far the close has moved over N bars, averages that and marks the bar where the
// average falls through zero. Calculate passes the difference to ma1 and the average to
// crossunder1, whose truncated result decides on the marker. Both curves are plotted whether or
// not a marker is drawn. ma1 and crossunder1 hold the history between calls until ClearFormulaData
// empties them.
class template_mtm_sell_20221229155048 : public FormulaTemplate {
 public:
  // The keys are the series names that Calculate hands to PlotNumeric; renaming one there means
  // renaming it here.
  void OutputVar() {
    time_Value_type_map["MTM"].clear();
    time_Value_type_map["MTMMA"].clear();
  }

 public:
  Numeric N, N1;
  void IntoValueInit() {
    N = 6;
    N1 = 6;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 6);
    SET_VAR_STRING("N1", 6);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(N1, 1);
  }

 public:
  Integer cond;
  Numeric MTM, MTMMA, ma1_, crossunder1_;
  void InitVar() override {
    cond = 0;
    MTM = 0;
    MTMMA = 0;
    ma1_ = 0;
    crossunder1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  CrossUnder crossunder1;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(crossunder1);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    crossunder1.ClearFormulaData();
  }

 public:
  template_mtm_sell_20221229155048() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_mtm_sell_20221229155048() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_mtm_sell_20221229155048";
    m_fomulaChName = "template_mtm_sell";
  }
  Numeric Calculate() override;
};

Numeric template_mtm_sell_20221229155048::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // N is a Numeric and is truncated to serve as a bar offset. With N = 6, a close of 10.5 now and
  // 10.0 six bars back, MTM is 0.5.
  MTM = d.Close(0) - d.Close(TruncToInteger(N));
  ma1_ = ma1.Calculate(MTM, N1);
  MTMMA = ma1_;
  // The level is the fixed value 0, so a marker needs the average to turn negative; a falling but
  // still positive average draws nothing.
  crossunder1_ = crossunder1.Calculate(MTMMA, 0);
  cond = TruncToInteger(crossunder1_);
  PlotNumeric(t, "MTM", MTM, 0, -1, 0);
  PlotNumeric(t, "MTMMA", MTMMA, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "MTM卖出", MTMMA);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_mtm_sell_20221229155048)
