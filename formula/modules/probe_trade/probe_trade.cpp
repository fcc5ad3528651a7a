// A trading probe in the shape of a generated formula class: it buys Lots
// when the close breaks above the previous bar's high and sells them when
// the close breaks below the previous bar's low. Orders are limit orders
// Offset away from the close (above it to buy, below it to sell).
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class probe_trade : public FormulaTemplate {
 public:
  void OutputVar() { time_Value_type_map["Position"].clear(); }

 public:
  Numeric Lots;
  Numeric Offset;
  void IntoValueInit() {
    Lots = 1;
    Offset = 2;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("Lots", 1);
    SET_VAR_STRING("Offset", 2);
  }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(Lots, 0);
    ADD_VAR_VALUE(Offset, 1);
  }

 public:
  Numeric position;
  void InitVar() override { position = 0.0; }
  void FirstInitVar() {}

 public:
  void USE_MAP {}
  void ClearFormulaData() override { FirstInitVar(); }

 public:
  probe_trade() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~probe_trade() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "probe_trade";
    m_fomulaChName = "突破探针";
  }
  Numeric Calculate() override;
};

Numeric probe_trade::Calculate() {
  CALCULATE_INIT
  if (DataSize() > 0) {
    const std::string& code = Data(0).m_Exchange_Code;
    const int policy = static_cast<int>(m_PolicyId);
    if (MarketPosition() == 0 && Double_Compare(Data(0).Close(0), Data(0).High(1), COMPARE_GREATER)) {
      Buy(code, policy, DoubleToInt(Lots), Data(0).Close(0) + Offset);
    } else if (MarketPosition() == 1 && Double_Compare(Data(0).Close(0), Data(0).Low(1), COMPARE_LESS)) {
      Sell(code, policy, DoubleToInt(Lots), Data(0).Close(0) - Offset);
    }
    position = MarketPosition();
    PlotNumeric(Data(0).BarTime(0), "Position", position, 0, -1, 0);
    return 1;
  } else {
    return 0.0;
  }
}

FORMULA_MODULE_EXPORTS(probe_trade)
