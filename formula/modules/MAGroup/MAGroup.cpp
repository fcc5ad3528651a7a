// Five simple moving averages of the close.
// The output names stay fixed whatever the lengths are.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Averages the current close over five lengths and plots each result under a fixed name. Calculate
// passes the same close to five MA objects, each with its own length. Those objects keep the past
// closes' effect between bars, and ClearFormulaData resets them together.
class MAGroup : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["MA1"].clear();
    time_Value_type_map["MA2"].clear();
    time_Value_type_map["MA3"].clear();
    time_Value_type_map["MA4"].clear();
    time_Value_type_map["MA5"].clear();
  }

 public:
  // These are the lengths, not the averages: MA1 is a bar count, ma1 the object that averages and
  // ma1_ its latest result. The names differ only by case and underscore, so mixing them up still
  // looks plausible.
  Numeric MA1, MA2, MA3, MA4, MA5;
  void IntoValueInit() {
    MA1 = 5;
    MA2 = 10;
    MA3 = 20;
    MA4 = 30;
    MA5 = 60;
  }
  // The numbers repeat the defaults in IntoValueInit and must change with them.
  void SetFormlaVarString() {
    SET_VAR_STRING("MA1", 5);
    SET_VAR_STRING("MA2", 10);
    SET_VAR_STRING("MA3", 20);
    SET_VAR_STRING("MA4", 30);
    SET_VAR_STRING("MA5", 60);
  }
  // Positions 0 to 4 follow the order of the names in SetFormlaVarString, so MA4 takes position 3.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(MA1, 0);
    ADD_VAR_VALUE(MA2, 1);
    ADD_VAR_VALUE(MA3, 2);
    ADD_VAR_VALUE(MA4, 3);
    ADD_VAR_VALUE(MA5, 4);
  }

 public:
  Numeric ma1_, ma2_, ma3_, ma4_, ma5_;
  void InitVar() override { ma1_ = ma2_ = ma3_ = ma4_ = ma5_ = 0; }
  void FirstInitVar() {}

 public:
  MA ma1;
  MA ma2;
  MA ma3;
  MA ma4;
  MA ma5;
  void USE_MAP {
    SET_PTR(ma1);
    SET_PTR(ma2);
    SET_PTR(ma3);
    SET_PTR(ma4);
    SET_PTR(ma5);
  }
  void ClearFormulaData() override {
    ma1.ClearFormulaData();
    ma2.ClearFormulaData();
    ma3.ClearFormulaData();
    ma4.ClearFormulaData();
    ma5.ClearFormulaData();
  }

 public:
  MAGroup() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~MAGroup() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "MAGroup";
    m_fomulaChName = "MA 移动平均线组合";
  }
  Numeric Calculate() override;
};

Numeric MAGroup::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  // Each length needs its own object, since each average covers a different stretch of closes.
  ma1_ = ma1.Calculate(c, MA1);
  PlotNumeric(t, "MA1", ma1_, 0, -1, 0);
  ma2_ = ma2.Calculate(c, MA2);
  PlotNumeric(t, "MA2", ma2_, 0, -1, 0);
  ma3_ = ma3.Calculate(c, MA3);
  PlotNumeric(t, "MA3", ma3_, 0, -1, 0);
  ma4_ = ma4.Calculate(c, MA4);
  PlotNumeric(t, "MA4", ma4_, 0, -1, 0);
  ma5_ = ma5.Calculate(c, MA5);
  PlotNumeric(t, "MA5", ma5_, 0, -1, 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(MAGroup)
