// Breakout of a long consolidation: the N bars before the current one stayed
// within N1 % and the close reaches their highest high.
// Marker "突破长期盘整".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Marks a close that reaches the top of a narrow earlier range. The four helpers read highs and
// lows from one bar back, so the range is fixed before the current bar is judged. Calculate then
// combines range width, the level reached by the close and a bar count check. The marker is placed
// at the current high, not at the close that triggered it.
class template_tupo_changqi_panzheng_20230103160337 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N, N1;
  void IntoValueInit() {
    N = 30;
    N1 = 30;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 30);
    SET_VAR_STRING("N1", 30);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(N1, 1);
  }

 public:
  Integer cond;
  Numeric HH, LL, LL2, HH2;
  void InitVar() override {
    cond = 0;
    HH = 0;
    LL = 0;
    LL2 = 0;
    HH2 = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  Highest highest1;
  Lowest lowest1;
  Lowest lowest2;
  Highest highest2;
  void USE_MAP {
    SET_PTR(highest1);
    SET_PTR(lowest1);
    SET_PTR(lowest2);
    SET_PTR(highest2);
  }
  void ClearFormulaData() override {
    highest1.ClearFormulaData();
    lowest1.ClearFormulaData();
    lowest2.ClearFormulaData();
    highest2.ClearFormulaData();
  }

 public:
  template_tupo_changqi_panzheng_20230103160337() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_tupo_changqi_panzheng_20230103160337() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_tupo_changqi_panzheng_20230103160337";
    m_fomulaChName = "template_tupo_changqi_panzheng";
  }
  Numeric Calculate() override;
};

Numeric template_tupo_changqi_panzheng_20230103160337::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  // Offset 1 keeps the current bar out. If it were included, its own high would raise the level
  // and the close could reach it just by ending at that high.
  HH = highest1.Calculate(d.High(1), N);
  LL = lowest1.Calculate(d.Low(1), N);
  LL2 = lowest2.Calculate(d.Low(1), N);
  HH2 = highest2.Calculate(d.High(1), N);
  // With N1 = 30, HH = 12 and LL = 10 the width is 2 / 10 = 0.2, within 0.3. A close of exactly 12
  // is enough, since equality counts. BarCount must exceed N because N earlier bars plus the
  // current one are needed.
  cond = Double_Compare((HH - LL) / LL2, N1 / 100, COMPARE_LESS_EQUAL) && Double_Compare(d.Close(0), HH2, COMPARE_GREATER_EQUAL) && Double_Compare(d.BarCount(), N, COMPARE_GREATER) ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "突破长期盘整", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_tupo_changqi_panzheng_20230103160337)
