// MACD: DIFF = EMA(C, SHORT1) - EMA(C, LONG1), DEA = EMA(DIFF, M), MACD bars red
// at or above 0 and cyan below; buy/sell on the DIFF-DEA cross. N1 is listed
// for the host and read by nothing. Buy side.
// Marker "MACD买入".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

// Turns the close of the current bar into DIFF, DEA and MACD, plots all three and draws a marker
// when crossover1 reports DIFF crossing DEA. Calculate feeds ema1 and ema2 with the close, ema3
// with their difference, and crossover1 with the two resulting lines, so the calls must stay in
// that order. The helpers are members because their history has to outlast one call;
// ClearFormulaData drops it. InitVar zeroes the results but leaves parameters and helpers alone.
class template_macd_buy_20221229154818 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["DIFF"].clear();
    time_Value_type_map["DEA"].clear();
    time_Value_type_map["MACD"].clear();
  }

 public:
  Numeric SHORT1, LONG1, M, N1;
  void IntoValueInit() {
    SHORT1 = 12;
    LONG1 = 26;
    M = 12;
    N1 = 20;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("SHORT1", 12);
    SET_VAR_STRING("LONG1", 26);
    SET_VAR_STRING("M", 12);
    SET_VAR_STRING("N1", 20);
  }
  // The indexes 0 to 3 follow the order of the names in SetFormlaVarString, so N1 keeps its place
  // although Calculate ignores it.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(SHORT1, 0);
    ADD_VAR_VALUE(LONG1, 1);
    ADD_VAR_VALUE(M, 2);
    ADD_VAR_VALUE(N1, 3);
  }

 public:
  Integer cond;
  Numeric DIFF, DEA, MACD, ema1_, ema2_, ema3_, crossover1_;
  void InitVar() override {
    cond = 0;
    DIFF = 0;
    DEA = 0;
    MACD = 0;
    ema1_ = 0;
    ema2_ = 0;
    ema3_ = 0;
    crossover1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  EMA ema1;
  EMA ema2;
  EMA ema3;
  CrossOver crossover1;
  void USE_MAP {
    SET_PTR(ema1);
    SET_PTR(ema2);
    SET_PTR(ema3);
    SET_PTR(crossover1);
  }
  void ClearFormulaData() override {
    ema1.ClearFormulaData();
    ema2.ClearFormulaData();
    ema3.ClearFormulaData();
    crossover1.ClearFormulaData();
  }

 public:
  template_macd_buy_20221229154818() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_macd_buy_20221229154818() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_macd_buy_20221229154818";
    m_fomulaChName = "template_macd_buy";
  }
  Numeric Calculate() override;
};

Numeric template_macd_buy_20221229154818::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ema1_ = ema1.Calculate(d.Close(0), SHORT1);
  ema2_ = ema2.Calculate(d.Close(0), LONG1);
  DIFF = ema1_ - ema2_;
  // DIFF must be final here, since ema3 smooths the value just computed and not a price.
  ema3_ = ema3.Calculate(DIFF, M);
  DEA = ema3_;
  // With ema1_ 10.5, ema2_ 10.2 and DEA 0.2, DIFF is 0.3 and MACD is (0.3 - 0.2) * 2 = 0.2, drawn
  // in red.
  MACD = (DIFF - DEA) * 2;
  crossover1_ = crossover1.Calculate(DIFF, DEA);
  cond = TruncToInteger(crossover1_);
  PlotNumeric(t, "DIFF", DIFF, 0, -1, 0);
  PlotNumeric(t, "DEA", DEA, 0, -1, 0);
  PlotNumeric(t, "MACD", MACD, 0, Double_Compare(MACD, 0, COMPARE_GREATER_EQUAL) ? Red() : Cyan(), 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "MACD买入", DIFF);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_macd_buy_20221229154818)
