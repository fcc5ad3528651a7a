// Five triangular moving averages of the close.
// The output names stay fixed whatever the lengths are.
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Plots five averages of the same close that differ only in their length. Calculate hands the
// current close to one TrmaFun object per line, stores the result in the matching field and plots
// it at once. The objects get a single close per call, so earlier closes have to be kept inside
// them; each line therefore needs its own object, and ClearFormulaData passes the reset on to all
// five.
class TRMA : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["TRMA1"].clear();
    time_Value_type_map["TRMA2"].clear();
    time_Value_type_map["TRMA3"].clear();
    time_Value_type_map["TRMA4"].clear();
    time_Value_type_map["TRMA5"].clear();
  }

 public:
  // These are the lengths in bars, not averages; the results are in trma1_ to trma5_.
  Numeric MA1, MA2, MA3, MA4, MA5;
  void IntoValueInit() {
    MA1 = 5;
    MA2 = 10;
    MA3 = 20;
    MA4 = 30;
    MA5 = 60;
  }
  // Declares the same defaults that IntoValueInit assigns, so a changed default has to be entered
  // in both methods.
  void SetFormlaVarString() {
    SET_VAR_STRING("MA1", 5);
    SET_VAR_STRING("MA2", 10);
    SET_VAR_STRING("MA3", 20);
    SET_VAR_STRING("MA4", 30);
    SET_VAR_STRING("MA5", 60);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(MA1, 0);
    ADD_VAR_VALUE(MA2, 1);
    ADD_VAR_VALUE(MA3, 2);
    ADD_VAR_VALUE(MA4, 3);
    ADD_VAR_VALUE(MA5, 4);
  }

 public:
  // Results of the current call; the trailing underscore is all that tells them from the TrmaFun
  // objects below.
  Numeric trma1_, trma2_, trma3_, trma4_, trma5_;
  void InitVar() override { trma1_ = trma2_ = trma3_ = trma4_ = trma5_ = 0; }
  void FirstInitVar() {}

 public:
  TrmaFun trma1;
  TrmaFun trma2;
  TrmaFun trma3;
  TrmaFun trma4;
  TrmaFun trma5;
  void USE_MAP {
    SET_PTR(trma1);
    SET_PTR(trma2);
    SET_PTR(trma3);
    SET_PTR(trma4);
    SET_PTR(trma5);
  }
  void ClearFormulaData() override {
    trma1.ClearFormulaData();
    trma2.ClearFormulaData();
    trma3.ClearFormulaData();
    trma4.ClearFormulaData();
    trma5.ClearFormulaData();
  }

 public:
  TRMA() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~TRMA() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "TRMA";
    m_fomulaChName = "TRMA 三角均线";
  }
  Numeric Calculate() override;
};

// Returns 0.0 without plotting when there are no bars, and 1.0 once all five lines are plotted.
Numeric TRMA::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  trma1_ = trma1.Calculate(c, MA1);
  PlotNumeric(t, "TRMA1", trma1_, 0, -1, 0);
  trma2_ = trma2.Calculate(c, MA2);
  PlotNumeric(t, "TRMA2", trma2_, 0, -1, 0);
  trma3_ = trma3.Calculate(c, MA3);
  PlotNumeric(t, "TRMA3", trma3_, 0, -1, 0);
  trma4_ = trma4.Calculate(c, MA4);
  PlotNumeric(t, "TRMA4", trma4_, 0, -1, 0);
  trma5_ = trma5.Calculate(c, MA5);
  PlotNumeric(t, "TRMA5", trma5_, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(TRMA)
