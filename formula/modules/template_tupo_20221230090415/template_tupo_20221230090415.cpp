// Moving-average breakout: MA2 crosses above MA3 after MA1 crossed above MA2
// and then MA3, with MA1 and MA2 below MA3 before the first cross, and no
// downward cross on every bar since.
// Marker "突破".
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Follows three moving averages of the close and marks the bar that completes an ordered series of
// upward crosses. Calculate first updates the averages, then the cross helpers, then the BARSLAST
// helpers that turn crosses into ages T1, T2 and T3. The ages are checked for order and also set
// how far back the later helpers look. Four flags, A, B, ND and R, must all agree before cond
// becomes 1. Helpers run unconditionally on each call with data, so their histories stay aligned
// by bar.
class template_tupo_20221230090415 : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  Numeric N1, N2, N3;
  void IntoValueInit() {
    N1 = 5;
    N2 = 10;
    N3 = 30;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N1", 5);
    SET_VAR_STRING("N2", 10);
    SET_VAR_STRING("N3", 30);
  }
  // The indexes match the order in SetFormlaVarString; swapping two would exchange the lengths of
  // the averages and with them the meaning of the crosses.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N1, 0);
    ADD_VAR_VALUE(N2, 1);
    ADD_VAR_VALUE(N3, 2);
  }

 public:
  Integer A, B, D, ND, R, cond;
  Numeric MA1, MA2, MA3, T1, T2, T3, DX1, DX2, DX3, E, ma1_, ma2_, ma3_, crossover1_, barslast1_, crossover2_, barslast2_, crossover3_, barslast3_, crossover4_, crossover5_, crossover6_, crossover7_, every1_, ref1_;
  void InitVar() override {
    A = 0;
    B = 0;
    D = 0;
    ND = 0;
    R = 0;
    cond = 0;
    MA1 = 0;
    MA2 = 0;
    MA3 = 0;
    T1 = 0;
    T2 = 0;
    T3 = 0;
    DX1 = 0;
    DX2 = 0;
    DX3 = 0;
    E = 0;
    ma1_ = 0;
    ma2_ = 0;
    ma3_ = 0;
    crossover1_ = 0;
    barslast1_ = 0;
    crossover2_ = 0;
    barslast2_ = 0;
    crossover3_ = 0;
    barslast3_ = 0;
    crossover4_ = 0;
    crossover5_ = 0;
    crossover6_ = 0;
    crossover7_ = 0;
    every1_ = 0;
    ref1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  MA ma2;
  MA ma3;
  CrossOver crossover1;
  BARSLAST barslast1;
  CrossOver crossover2;
  BARSLAST barslast2;
  CrossOver crossover3;
  BARSLAST barslast3;
  CrossOver crossover4;
  CrossOver crossover5;
  CrossOver crossover6;
  CrossOver crossover7;
  EVERY every1;
  REF ref1;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(crossover1);
    SET_PTR(barslast1);
    SET_PTR(crossover2);
    SET_PTR(barslast2);
    SET_PTR(crossover3);
    SET_PTR(barslast3);
    SET_PTR(crossover4);
    SET_PTR(crossover5);
    SET_PTR(crossover6);
    SET_PTR(crossover7);
    SET_PTR(every1);
    SET_PTR(ref1);
  }
  // Crosses, ages and averages depend on one another, so they are emptied together; clearing some
  // of them would mix old and new bars.
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
    ma3.ClearFormulaData();
    crossover1.ClearFormulaData();
    barslast1.ClearFormulaData();
    crossover2.ClearFormulaData();
    barslast2.ClearFormulaData();
    crossover3.ClearFormulaData();
    barslast3.ClearFormulaData();
    crossover4.ClearFormulaData();
    crossover5.ClearFormulaData();
    crossover6.ClearFormulaData();
    crossover7.ClearFormulaData();
    every1.ClearFormulaData();
    ref1.ClearFormulaData();
  }

 public:
  template_tupo_20221230090415() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_tupo_20221230090415() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_tupo_20221230090415";
    m_fomulaChName = "template_tupo";
  }
  Numeric Calculate() override;
};

Numeric template_tupo_20221230090415::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), N1);
  MA1 = ma1_;
  ma2_ = ma2.Calculate(d.Close(0), N2);
  MA2 = ma2_;
  ma3_ = ma3.Calculate(d.Close(0), N3);
  MA3 = ma3_;
  crossover1_ = crossover1.Calculate(MA1, MA2);
  // An age is the number of bars since the cross, 0 on the bar of the cross itself, so a larger
  // age means an earlier event.
  barslast1_ = barslast1.Calculate(TruncToInteger(crossover1_));
  T1 = barslast1_;
  crossover2_ = crossover2.Calculate(MA1, MA3);
  barslast2_ = barslast2.Calculate(TruncToInteger(crossover2_));
  T2 = barslast2_;
  crossover3_ = crossover3.Calculate(MA2, MA3);
  barslast3_ = barslast3.Calculate(TruncToInteger(crossover3_));
  T3 = barslast3_;
  // crossover4 has the same inputs as crossover3 but is a separate object with its own history. A
  // asks whether the cross happens now, T3 how long ago it happened.
  crossover4_ = crossover4.Calculate(MA2, MA3);
  A = TruncToInteger(crossover4_);
  // MA1 over MA2 six bars ago, MA1 over MA3 four bars ago and MA2 over MA3 now give 6, 4 and 0, so
  // B is 1. Had MA1 crossed MA3 eight bars ago, 6 >= 8 would fail. Equal ages pass, which allows
  // crosses on the same bar.
  B = Double_Compare(T1, T2, COMPARE_GREATER_EQUAL) && Double_Compare(T2, T3, COMPARE_GREATER_EQUAL) ? 1 : 0;
  // The arguments are reversed compared with the calls above: MA2 rising over MA1 is MA1 falling
  // under MA2. The next two calls do the same for the other pairs.
  crossover5_ = crossover5.Calculate(MA2, MA1);
  DX1 = crossover5_;
  crossover6_ = crossover6.Calculate(MA3, MA2);
  DX2 = crossover6_;
  crossover7_ = crossover7.Calculate(MA3, MA1);
  DX3 = crossover7_;
  D = DX1 != 0.0 || DX2 != 0.0 || DX3 != 0.0 ? 1 : 0;
  every1_ = every1.Calculate(D, T1);
  E = every1_;
  ND = E == 0.0 ? 1 : 0;
  const Integer F = Double_Compare(MA1, MA3, COMPARE_LESS) && Double_Compare(MA2, MA3, COMPARE_LESS) ? 1 : 0;
  // The offset T1 + 1 points to the bar before the first cross. With T1 = 6, ref1 fetches F from
  // seven bars back, when MA1 and MA2 should both still have been below MA3.
  ref1_ = ref1.Calculate(F, T1 + 1);
  R = TruncToInteger(ref1_);
  // A ties the marker to the bar of the last cross, so the pattern is not marked again on the bars
  // that follow it.
  cond = A != 0 && B == 1 && ND == 1 && R != 0 ? 1 : 0;
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "突破", d.Close(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_tupo_20221230090415)
