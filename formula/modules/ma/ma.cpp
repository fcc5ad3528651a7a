// Intraday average price "RuvUz": the volume-weighted average of the bar
// closes since the trading day began, counting only inserted bars. A trading
// day begins after a bar of the hour 14 or 15 when the hour jumps by at least
// 5. The running volume is a whole number: each addition is truncated.
// FormulaClear starts the sums afresh.
#include <cmath>
#include <cstdint>

#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

class ma : public FormulaTemplate {
 public:
  void OutputVar() {
    time_Value_type_map["MA1"].clear();
    string_type_map["default"].clear();
  }

 public:
  Numeric Length1;  // listed for the host; no computation reads it
  void IntoValueInit() { Length1 = 5; }
  void SetFormlaVarString() { SET_VAR_STRING("Length1", 5); }
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(Length1, 0);
  }

 public:
  Numeric A = 0;    // running amount
  int32_t V = 0;    // running volume
  int32_t P = 0;    // hour of the previous new bar
  void InitVar() override {}
  void FirstInitVar() {}

 public:
  AverageFC averagefc1;
  void USE_MAP { SET_PTR(averagefc1); }
  void ClearFormulaData() override {
    A = 0;
    V = 0;
    P = 0;
    averagefc1.ClearFormulaData();
  }

 public:
  ma() {
    m_runtimeRevision = kRevisionFirst;
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~ma() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "RuvUz";
    m_fomulaChName = "RuvUz";
  }
  Numeric Calculate() override;
};

namespace {
// The integer part of a volume, kept within the 32-bit range.
int32_t WholeVolume(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}
}  // namespace

Numeric ma::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  if (!GetUpdateStatus()) return 1.0;
  FormulaDataFunClass& d = Data(0);
  const int32_t h = d.Hour();
  const int32_t gap = h > P ? h - P : P - h;
  if ((P == 14 || P == 15) && gap >= 5) {
    V = WholeVolume(d.Vol(0));
    A = d.Close(0) * V;
  } else {
    A = A + d.Vol(0) * d.Close(0);
    V = WholeVolume(d.Vol(0) + V);
  }
  P = h;
  PlotNumeric(d.BarTime(0), "MA1", A / V, 0, DefaultColor(), 0);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(ma)
