// Intraday average price coloured by direction: the volume-weighted average
// of the bar closes since the trading day began, red while it rises or holds,
// yellow when it falls. Only inserted bars count; updates of the last bar
// change nothing. A trading day begins after a bar of the hour 14 or 15 when
// the hour jumps by at least 5 (to the night or the next morning), and after
// a bar of the hour 0.
#include <cmath>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class SP_C : public FormulaTemplate {
 public:
  void OutputVar() { time_Value_type_map["MA1"].clear(); }

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  Numeric A = 0;  // running amount: sum of close x volume
  Numeric V = 0;  // running volume
  Numeric P = 0;  // hour of the previous new bar
  NumericSeries Avg;
  void InitVar() override {
    if (GetUpdateStatus()) INSERT_DATA_AUTO(Avg, 0.0);
  }
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override {
    A = V = P = 0;
    Avg.clear();
  }

 public:
  SP_C() {
    m_runtimeRevision = kRevisionFirst;
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "SP_C";
    m_fomulaChName = "";
  }
  Numeric Calculate() override;
};

Numeric SP_C::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  if (!GetUpdateStatus()) return 1.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric h = d.Hour();
  const Numeric gap = std::fabs(h - P);
  const bool afternoon = Double_Compare(P, 14, COMPARE_EQUAL) || Double_Compare(P, 15, COMPARE_EQUAL);
  if ((afternoon && gap - 5 > -0.00001) || Double_Compare(P, 0, COMPARE_EQUAL)) {
    A = d.Vol(0) * d.Close(0);
    V = d.Vol(0);
  } else {
    A = A + d.Vol(0) * d.Close(0);
    V = V + d.Vol(0);
  }
  P = h;
  NsLeft(Avg, 0) = A / V;
  const Numeric cur = Avg.empty() ? m_Infinite : Ns(Avg, 0);
  const Numeric prev = Avg.size() < 2 ? m_Infinite : Ns(Avg, 1);
  const int colour = std::isfinite(cur) && std::isfinite(prev) && cur - prev > -0.00001 ? Red() : Yellow();
  PlotNumeric(d.BarTime(0), "MA1", NsRight(Avg, 0), 0, colour, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(SP_C)
