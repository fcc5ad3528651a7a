// Dual Thrust lines: Range is the larger of HH - LC and HC - LL over the N
// bars before the current one (the second on a tie); the buy line lies rK1 %
// of the range above the open, the sell line rK2 % below it.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class DualTrust : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["BuyLine"].clear();
    time_Value_type_map["SellLine"].clear();
  }

 public:
  Numeric N, rK1, rK2;
  void IntoValueInit() {
    N = 3;
    rK1 = 10;
    rK2 = 10;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("N", 3);
    SET_VAR_STRING("rK1", 10);
    SET_VAR_STRING("rK2", 10);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(N, 0);
    ADD_VAR_VALUE(rK1, 1);
    ADD_VAR_VALUE(rK2, 2);
  }

 public:
  Numeric HH, LC, HC, LL, Range, BuyLine, SellLine;
  void InitVar() override { HH = LC = HC = LL = Range = BuyLine = SellLine = 0; }
  void FirstInitVar() {}

 public:
  HighestFC highestfc1;
  LowestFC lowestfc1;
  HighestFC highestfc2;
  LowestFC lowestfc2;
  void USE_MAP {
    SET_PTR(highestfc1);
    SET_PTR(lowestfc1);
    SET_PTR(highestfc2);
    SET_PTR(lowestfc2);
  }
  void ClearFormulaData() override {
    highestfc1.ClearFormulaData();
    lowestfc1.ClearFormulaData();
    highestfc2.ClearFormulaData();
    lowestfc2.ClearFormulaData();
  }

 public:
  DualTrust() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~DualTrust() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "DualTrust";
    m_fomulaChName = "DualTrust  策略指标";
  }
  Numeric Calculate() override;
};

Numeric DualTrust::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  HH = highestfc1.Calculate(d.High(1), N);
  LC = lowestfc1.Calculate(d.Close(1), N);
  HC = highestfc2.Calculate(d.Close(1), N);
  LL = lowestfc2.Calculate(d.Low(1), N);
  Range = (HH - LC) - (HC - LL) >= 0.00000001 ? HH - LC : HC - LL;
  BuyLine = d.Open(0) + Range * rK1 / 100;
  SellLine = d.Open(0) - rK2 * Range / 100;
  PlotNumeric(t, "BuyLine", BuyLine, 0, -1, 0);
  PlotNumeric(t, "SellLine", SellLine, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(DualTrust)
