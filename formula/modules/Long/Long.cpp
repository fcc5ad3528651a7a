// Long-term line: price moves weighted by the volume density of the last two
// bars are accumulated over the whole history (a running total); LON is the
// difference of the total's 10- and 20-bar smoothings, LONGMA its N-bar
// average. A zero axis and sticks between LON and zero complete the picture.
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "running_functions.h"
#include "standardFun.h"
#include "userformula.h"

// Builds a chain in which each stage feeds the next: price change, weight, running total, two
// smoothings, their difference and its average. The helper objects hold the history, so the stages
// must run in this order, once their inputs for the bar are set. Calculate then plots the lines
// and draws one stick by the sign of LON. ClearFormulaData resets every helper, the running total
// included.
class Long : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["LON"].clear();
    time_Value_type_map["LONGMA"].clear();
    time_Value_type_map["LONGT"].clear();
    time_Value_type_map["0轴"].clear();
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
  Numeric LC, VID, RC, LONG_, LON, LONGMA;
  // Names ending in an underscore and a digit before it hold the raw result of the helper object
  // of the same name.
  Numeric ref1_, sum1_, hhv1_, llv1_, sum2_, sma1_, sma2_, ma1_;
  void InitVar() override {
    LC = VID = RC = LONG_ = LON = LONGMA = 0;
    ref1_ = sum1_ = hhv1_ = llv1_ = sum2_ = sma1_ = sma2_ = ma1_ = 0;
  }
  void FirstInitVar() {}

 public:
  REF ref1;
  SUM sum1;
  HHV hhv1;
  LLV llv1;
  CumSUM sum2;  // SUM(RC, 0) as a running total
  SMA sma1;
  SMA sma2;
  MA ma1;
  void USE_MAP {
    SET_PTR(ref1);
    SET_PTR(sum1);
    SET_PTR(hhv1);
    SET_PTR(llv1);
    SET_PTR(sum2);
    SET_PTR(sma1);
    SET_PTR(sma2);
    SET_PTR(ma1);
  }
  void ClearFormulaData() override {
    ref1.ClearFormulaData();
    sum1.ClearFormulaData();
    hhv1.ClearFormulaData();
    llv1.ClearFormulaData();
    sum2.ClearFormulaData();
    sma1.ClearFormulaData();
    sma2.ClearFormulaData();
    ma1.ClearFormulaData();
  }

 public:
  Long() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~Long() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "Long";
    m_fomulaChName = "Long 长线指标";
  }
  Numeric Calculate() override;
};

Numeric Long::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  // The close one bar back; RC below measures the price change against it.
  ref1_ = ref1.Calculate(d.Close(0), 1);
  LC = ref1_;
  sum1_ = sum1.Calculate(d.Vol(0), 2);
  hhv1_ = hhv1.Calculate(d.High(0), 2);
  llv1_ = llv1.Calculate(d.Low(0), 2);
  // Volume per unit of the two-bar price range. With a volume sum of 3000, a high of 12 and a low
  // of 10, VID is 3000 / (2 * 100) = 15; a close up by 0.5 then gives an RC of 7.5.
  VID = sum1_ / ((hhv1_ - llv1_) * 100);
  RC = (d.Close(0) - LC) * VID;
  sum2_ = sum2.Calculate(RC);
  LONG_ = sum2_;
  // Both smoothings read the same total and differ only in length, 10 against 20.
  sma1_ = sma1.Calculate(LONG_, 10, 1);
  sma2_ = sma2.Calculate(LONG_, 20, 1);
  LON = sma1_ - sma2_;
  ma1_ = ma1.Calculate(LON, N);
  LONGMA = ma1_;
  PlotNumeric(t, "LON", LON, 0, 16777215, 0);
  PlotNumeric(t, "LONGMA", LONGMA, 0, 65535, 0);
  // LONGT repeats the value of LON under a second output name.
  PlotNumeric(t, "LONGT", LON, 0, 16777215, 0);
  PlotNumeric(t, "0轴", 0, 0, 255, 0);
  const int policy = static_cast<int>(m_PolicyId);
  // The two tests exclude each other, so at most one stick condition holds, and neither does when
  // LON compares equal to zero.
  const bool below = Double_Compare(LON, 0, COMPARE_LESS) != 0;
  const bool above = Double_Compare(LON, 0, COMPARE_GREATER) != 0;
  DrawStickLine(policy, below, below, 15063149, 2, 0, t, LON, 0);
  DrawStickLine(policy, above, above, 255, 2, 0, t, LON, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(Long)
