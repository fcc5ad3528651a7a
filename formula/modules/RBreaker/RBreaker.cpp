// R-Breaker levels from the previous bar's high, low and close: observation
// sell/buy, reversal sell/buy and breakout buy/sell.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Turns the bar before the current one into six price levels and plots them at the current bar's
// time. Calculate needs just that bar and three percentages. No level is carried over from one
// call to the next, which is why USE_MAP and ClearFormulaData are empty.
class RBreaker : public FormulaTemplate {
 public:
  void OutputVar() {
    for (const char* name : {"观察卖出", "观察买入", "反转卖出", "反转买入", "突破买入", "突破卖出"})
      time_Value_type_map[name].clear();
  }

 public:
  Numeric pn1, pn2, pn3;
  void IntoValueInit() {
    pn1 = 35;
    pn2 = 7;
    pn3 = 25;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("pn1", 35);
    SET_VAR_STRING("pn2", 7);
    SET_VAR_STRING("pn3", 25);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(pn1, 0);
    ADD_VAR_VALUE(pn2, 1);
    ADD_VAR_VALUE(pn3, 2);
  }

 public:
  Numeric Q1, Q2, Q3, Q4, Q5, Q6;
  void InitVar() override { Q1 = Q2 = Q3 = Q4 = Q5 = Q6 = 0; }
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override {}

 public:
  RBreaker() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "RBreaker";
    m_fomulaChName = "RBreaker  策略指标";
  }
  Numeric Calculate() override;
};

Numeric RBreaker::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // The parameters are percentages: the defaults 35, 7 and 25 become 0.35, 0.07 and 0.25.
  const Numeric a = pn1 / 100, b = pn2 / 100, c = pn3 / 100;
  const Numeric h1 = d.High(1), l1 = d.Low(1), c1 = d.Close(1);
  // With high 110, low 100 and close 106, Q1 = 110 + 0.35 * 6 = 112.1 and Q2 = 100 - 0.35 * 4 =
  // 98.6.
  Q1 = h1 + a * (c1 - l1);
  Q2 = l1 - a * (h1 - c1);
  // The same as the bar's midpoint plus b / 2 of its range, with Q4 as far below it: 105.35 and
  // 104.65 in the example.
  Q3 = (1 + b) / 2 * (h1 + l1) - b * l1;
  Q4 = (1 + b) / 2 * (h1 + l1) - b * h1;
  // Q5 and Q6 widen the span Q1 - Q2 on both sides, so they must come after those two: 13.5 * 0.25
  // = 3.375 gives 95.225 and 115.475.
  Q5 = Q2 - c * (Q1 - Q2);
  Q6 = Q1 + c * (Q1 - Q2);
  PlotNumeric(t, "观察卖出", Q1, 0, -1, 0);
  PlotNumeric(t, "观察买入", Q4, 0, -1, 0);
  PlotNumeric(t, "反转卖出", Q3, 0, -1, 0);
  PlotNumeric(t, "反转买入", Q2, 0, -1, 0);
  PlotNumeric(t, "突破买入", Q6, 0, -1, 0);
  PlotNumeric(t, "突破卖出", Q5, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(RBreaker)
