// Moving-average pair: MA5 = MA(C, SHORT1), MA10 = MA(C, LONG1) (the output names
// stay fixed); buy/sell on their cross. Sell side.
// Marker "MA卖出".
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "template_support.h"
#include "userformula.h"

class template_ma_sell_20221229154958 : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["MA5"].clear();
    time_Value_type_map["MA10"].clear();
  }

 public:
  Numeric SHORT1, LONG1;
  void IntoValueInit() {
    SHORT1 = 5;
    LONG1 = 10;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("SHORT1", 5);
    SET_VAR_STRING("LONG1", 10);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(SHORT1, 0);
    ADD_VAR_VALUE(LONG1, 1);
  }

 public:
  Integer cond;
  Numeric MA5, MA10, ma1_, ma2_, crossunder1_;
  void InitVar() override {
    cond = 0;
    MA5 = 0;
    MA10 = 0;
    ma1_ = 0;
    ma2_ = 0;
    crossunder1_ = 0;
  }
  void FirstInitVar() {}

 public:
  std::string m_policyLogPath;
  MA ma1;
  MA ma2;
  CrossUnder crossunder1;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(crossunder1);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
    crossunder1.ClearFormulaData();
  }

 public:
  template_ma_sell_20221229154958() {
    m_runtimeRevision = kRevisionSecond;
    FORMULA_INIT
    m_policyLogPath = Formula_GetAppPath1() + "/system/error/FormulaLog/" + m_fomulaChName + ".txt";
    m_strCompileEngineVer = "V1.1";
  }
  ~template_ma_sell_20221229154958() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "template_ma_sell_20221229154958";
    m_fomulaChName = "template_ma_sell";
  }
  Numeric Calculate() override;
};

Numeric template_ma_sell_20221229154958::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = Data(0).BarTime(0);
  ma1_ = ma1.Calculate(d.Close(0), SHORT1);
  MA5 = ma1_;
  ma2_ = ma2.Calculate(d.Close(0), LONG1);
  MA10 = ma2_;
  crossunder1_ = crossunder1.Calculate(MA5, MA10);
  cond = TruncToInteger(crossunder1_);
  PlotNumeric(t, "MA5", MA5, 0, -1, 0);
  PlotNumeric(t, "MA10", MA10, 0, -1, 0);
  if (cond != 0) DrawMarkText(static_cast<int>(m_PolicyId), 65535, 0, t, "MA卖出", d.High(0));
  return 1.0;
}

FORMULA_MODULE_EXPORTS(template_ma_sell_20221229154958)
