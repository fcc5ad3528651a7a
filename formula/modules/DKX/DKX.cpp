// Long-short line: B is a weighted average of the mid price m = (3C + L + O +
// H) / 6 over the current bar and 19 earlier ones, the weights falling from
// 20 to 1 (the last look-back is 20 bars, not 19); D is the N-bar average of B.
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class DKX : public FormulaTemplate {
 public:
  static constexpr int kRefs = 19;
  void OutputVar() {
    time_Value_type_map["B"].clear();
    time_Value_type_map["D"].clear();
  }

 public:
  Numeric N;
  void IntoValueInit() { N = 10; }
  void SetFormlaVarString() { SET_VAR_STRING("N", 10); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
  }

 public:
  Numeric MID, B, D;
  Numeric ref_[kRefs];
  void InitVar() override {
    MID = B = D = 0;
    for (Numeric& v : ref_) v = 0;
  }
  void FirstInitVar() {}

 public:
  REF ref[kRefs];  // 1 to 18 bars back, then 20 bars back
  MA ma1;
  void USE_MAP {
    for (REF& r : ref) SET_PTR(r);
    SET_PTR(ma1);
  }
  void ClearFormulaData() override {
    for (REF& r : ref) r.ClearFormulaData();
    ma1.ClearFormulaData();
  }

 public:
  DKX() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~DKX() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "DKX";
    m_fomulaChName = "DKX 多空线";
  }
  Numeric Calculate() override;
};

Numeric DKX::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  MID = (3 * d.Close(0) + d.Low(0) + d.Open(0) + d.High(0)) / 6;
  for (int k = 0; k < kRefs; ++k) ref_[k] = ref[k].Calculate(MID, k < 18 ? k + 1 : 20);
  Numeric sum = 20 * MID;
  for (int k = 0; k < kRefs; ++k) sum += (19 - k) * ref_[k];
  B = sum / 210;
  D = ma1.Calculate(B, N);
  PlotNumeric(t, "B", B, 0, -1, 0);
  PlotNumeric(t, "D", D, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(DKX)
