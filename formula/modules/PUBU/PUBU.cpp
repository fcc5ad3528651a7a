// Waterfall lines: PBi = (EMA(C, Mi) + MA(C, 2 Mi) + MA(C, 4 Mi)) / 3 for six
// lengths Mi.
#include "common.h"
#include "formula/module.h"
#include "standardFun.h"
#include "userformula.h"

// Plots six smoothed closes, one for each of the lengths M1 to M6. On a call, Calculate takes the
// current bar's close and passes it to three averaging objects per line, then blends their results
// into PB. The averagers receive one close at a time, so the past they need lives inside them, and
// ClearFormulaData has to reach all eighteen. PB itself holds just the results of the current
// call.
class PUBU : public FormulaTemplate {
 public:
  static constexpr int kLines = 6;
  void OutputVar() {
    for (const char* name : {"PB1", "PB2", "PB3", "PB4", "PB5", "PB6"}) time_Value_type_map[name].clear();
  }

 public:
  Numeric M1, M2, M3, M4, M5, M6;
  void IntoValueInit() {
    M1 = 4;
    M2 = 6;
    M3 = 9;
    M4 = 13;
    M5 = 18;
    M6 = 24;
  }
  void SetFormlaVarString() {
    SET_VAR_STRING("M1", 4);
    SET_VAR_STRING("M2", 6);
    SET_VAR_STRING("M3", 9);
    SET_VAR_STRING("M4", 13);
    SET_VAR_STRING("M5", 18);
    SET_VAR_STRING("M6", 24);
  }
  // Positions 0 to 5 follow the order in which SetFormlaVarString declares the names, so a length
  // added in the middle shifts the numbers after it.
  void SetFormlaVar(Numeric varValue) override {
    PUSH_VAR_VALUE(varValue);
    ADD_VAR_VALUE(M1, 0);
    ADD_VAR_VALUE(M2, 1);
    ADD_VAR_VALUE(M3, 2);
    ADD_VAR_VALUE(M4, 3);
    ADD_VAR_VALUE(M5, 4);
    ADD_VAR_VALUE(M6, 5);
  }

 public:
  Numeric PB[kLines];
  void InitVar() override {
    for (Numeric& v : PB) v = 0;
  }
  void FirstInitVar() {}

 public:
  // One triple per line, in line order: EMA(C, Mi), MA(C, 2 Mi), MA(C, 4 Mi).
  EMA ema[kLines];
  MA ma2[kLines];
  MA ma4[kLines];
  void USE_MAP {
    for (int i = 0; i < kLines; ++i) {
      SET_PTR(ema[i]);
      SET_PTR(ma2[i]);
      SET_PTR(ma4[i]);
    }
  }
  void ClearFormulaData() override {
    for (int i = 0; i < kLines; ++i) {
      ema[i].ClearFormulaData();
      ma2[i].ClearFormulaData();
      ma4[i].ClearFormulaData();
    }
  }

 public:
  PUBU() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~PUBU() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "PUBU";
    m_fomulaChName = "PUBU 瀑布线";
  }
  Numeric Calculate() override;
};

Numeric PUBU::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  static const char* const kNames[kLines] = {"PB1", "PB2", "PB3", "PB4", "PB5", "PB6"};
  // Read afresh on each call, so a changed length counts from the next one. With the defaults, M1
  // = 4 averages over 4, 8 and 16 bars, and M6 = 24 over 24, 48 and 96.
  const Numeric lengths[kLines] = {M1, M2, M3, M4, M5, M6};
  const Numeric t = Data(0).BarTime(0);
  const Numeric c = Data(0).Close(0);
  for (int i = 0; i < kLines; ++i) {
    const Numeric e = ema[i].Calculate(c, lengths[i]);
    const Numeric a = ma2[i].Calculate(c, 2 * lengths[i]);
    const Numeric b = ma4[i].Calculate(c, 4 * lengths[i]);
    PB[i] = (e + a + b) / 3;
    PlotNumeric(t, kNames[i], PB[i], 0, -1, 0);
  }
  return 1.0;
}

FORMULA_MODULE_EXPORTS(PUBU)
