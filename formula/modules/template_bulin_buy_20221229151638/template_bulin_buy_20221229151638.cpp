// Bollinger bands: MID = MA(C, N), TOP/BOTTOM = MID +/- P x StandardDev(C, M);
// buy when the close crosses above BOTTOM, sell when it crosses below TOP. Buy side.
// Marker "布林带买入".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_bulin_buy_20221229151638 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["MID"].clear();
    time_Value_type_map["TOP"].clear();
    time_Value_type_map["BOTTOM"].clear();
  }

 public:
  Numeric N, M, P;
  void IntoValueInit() {
    N = 26;
    M = 26;
    P = 2;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 26);
    SET_VAR_STRING("M", 26);
    SET_VAR_STRING("P", 2);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(M, 1);
    ADD_VAR_VALUE(P, 2);
  }

 public:
  Integer cond;
  Numeric MID, STD, TOP, BOTTOM, ma1_, standarddev1_, crossover1_;
  void InitVar() override {
    cond = 0;
    MID = 0;
    STD = 0;
    TOP = 0;
    BOTTOM = 0;
    ma1_ = 0;
    standarddev1_ = 0;
    crossover1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  StandardDev standarddev1;
  CrossOver crossover1;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(standarddev1);
    SET_PTR(crossover1);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    standarddev1.ClearFormulaData();
    crossover1.ClearFormulaData();
  }

 public:
  template_bulin_buy_20221229151638() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_bulin_buy_20221229151638() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_bulin_buy_20221229151638";
    m_fomulaChName = "template_bulin_buy";
  }
  Numeric Calculate() override;
};

Numeric template_bulin_buy_20221229151638::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), N);
  MID = ma1_;
  standarddev1_ = standarddev1.Calculate(d.Close(0), M, 1);
  STD = standarddev1_;
  TOP = MID + P * STD;
  BOTTOM = MID - P * STD;
  crossover1_ = crossover1.Calculate(d.Close(0), BOTTOM);
  cond = TruncToInteger(crossover1_);
  PlotNumeric(t, "MID", MID, 0, -1, 0);
  PlotNumeric(t, "TOP", TOP, 0, -1, 0);
  PlotNumeric(t, "BOTTOM", BOTTOM, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "布林带买入", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_bulin_buy_20221229151638)
