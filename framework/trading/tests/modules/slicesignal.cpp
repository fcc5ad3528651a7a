// Test module of the trading core: on its first live run it buys 2 lots of
// its contract at 3500, and never again.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Calculate plots the newest close and then sends one Buy built from Lots and Price; the member
// m_sent carries the "already sent" state from one run to the next.
class slicesignal : public FormulaTemplate {
 public:
  Numeric Lots;
  Numeric Price;
  bool m_sent = false;
  void IntoValueInit() {
    Lots = 2;
    Price = 3500;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("Lots", 2);
    SET_VAR_STRING("Price", 3500);
  }
  // Indexes 0 and 1 follow the order in which SetFormlaVarString names Lots and Price.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(Lots, 0);
    ADD_VAR_VALUE(Price, 1);
  }
  void OutputVar() { time_Value_type_map["Close"].clear(); }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  // Leaves m_sent as it is, so clearing the data does not allow a second order.
  void ClearFormulaData() override { FirstInitVar(); }

  slicesignal() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  void SetFormulaName() override {
    m_fomulaName = "slicesignal";
    m_fomulaChName = "切片信号";
  }
  Numeric Calculate() override {
    CALCULATE_INIT
    if (DataSize() == 0) return 0;
    PlotNumeric(Data(0).BarTime(0), "Close", Data(0).Close(0), 0, -1, 0);
    // With Lots at 0 the flag stays false, so a later run with positive Lots can still buy.
    if (!m_sent && Lots > 0) {
      m_sent = true;
      Buy(Data(0).m_Exchange_Code, static_cast<int>(m_PolicyId), static_cast<int>(Lots), Price);
    }
    return 1;
  }
};

FORMULA_MODULE_EXPORTS(slicesignal)
