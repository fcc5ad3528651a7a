// Nine-turn count. The up count runs over consecutive bars whose close is
// above the close four bars earlier, the down count over bars whose close is
// below it. From the sixth bar of a run on, the run's bars carry the numbers
// 1, 2, ... (magenta for up, green for down); the ninth bar shows 9 in the
// other side's colour; a run that stops at 6, 7 or 8 has its numbers wiped
// on the next bar. Marks are icon entries: the colour as the icon id, the
// number as the second integer, the flag 1 for up and 0 for down.
#include "common.h"
#include "formula/generated_functions.h"
#include "formula/module.h"
#include "running_functions.h"
#include "standardFun.h"
#include "userformula.h"

class NineTurn : public FormulaTemplate {
 public:
  void OutputVar() {}

 public:
  void IntoValueInit() {}
  void SetFormlaVarString() {}
  void SetFormlaVar(Numeric varValue) override { PUSH_VAR_VALUE(varValue); }

 public:
  // The series and function objects of one side.
  struct Side {
    BoolSeries condition;
    BoolSeries count;
    BoolSeries previousCount;
    NumericSeries bandFlag;
    NumericSeries mark;
    NumericSeries previousMark;
    REF refClose4;
    RunBARSLASTCOUNT barslastcount;  // BARSLASTCOUNT(condition) kept as a running count
    REF refCount;
    REF refCount8;
    REF refCountGrow;
    Between between;
    REF refMark;
  };
  Side up;
  Side down;
  Bool nineTest = 0;
  Bool bandTest = 0;
  Bool lastBarTest = 0;
  Numeric i = 0;

  void InitVar() override {
    nineTest = bandTest = lastBarTest = 0;
    i = 0;
    if (GetUpdateStatus()) {
      for (Side* s : {&up, &down}) {
        INSERT_DATA_AUTO(s->condition, 0);
        INSERT_DATA_AUTO(s->count, 0);
        INSERT_DATA_AUTO(s->previousCount, 0);
        INSERT_DATA_AUTO(s->bandFlag, 0.0);
        INSERT_DATA_AUTO(s->mark, 0.0);
        INSERT_DATA_AUTO(s->previousMark, 0.0);
      }
    }
  }
  void FirstInitVar() {}

 public:
  void USE_MAP {
    for (Side* s : {&up, &down}) {
      SET_PTR(s->refClose4);
      SET_PTR(s->barslastcount);
      SET_PTR(s->refCount);
      SET_PTR(s->refCount8);
      SET_PTR(s->refCountGrow);
      SET_PTR(s->between);
      SET_PTR(s->refMark);
    }
  }
  void ClearFormulaData() override {
    for (Side* s : {&up, &down}) {
      s->condition.clear();
      s->count.clear();
      s->previousCount.clear();
      s->bandFlag.clear();
      s->mark.clear();
      s->previousMark.clear();
      s->refClose4.ClearFormulaData();
      s->barslastcount.ClearFormulaData();
      s->refCount.ClearFormulaData();
      s->refCount8.ClearFormulaData();
      s->refCountGrow.ClearFormulaData();
      s->between.ClearFormulaData();
      s->refMark.ClearFormulaData();
    }
  }

 public:
  NineTurn() {
    FORMULA_INIT
    m_strCompileEngineVer = "V1.1";
  }
  ~NineTurn() { ClearFormulaData(); }
  void SetFormulaName() override {
    m_fomulaName = "NineTurn";
    m_fomulaChName = "NineTurn  神奇九转";
  }
  Numeric Calculate() override;

 private:
  void RunSide(Side& s, bool isUp);
};

void NineTurn::RunSide(Side& s, bool isUp) {
  FormulaDataFunClass& d = Data(0);
  const Numeric t = d.BarTime(0);
  const int runColour = isUp ? Magenta() : Green();
  const int nineColour = isUp ? Green() : Magenta();
  const int flag = isUp ? 1 : 0;

  const Numeric close4 = s.refClose4.Calculate(d.Close(0), 4);
  BsLeft(s.condition, 0) = Double_Compare(d.Close(0), close4, isUp ? COMPARE_GREATER : COMPARE_LESS);
  BsLeft(s.count, 0) = static_cast<Bool>(s.barslastcount.Calculate(Bs(s.condition, 0)));
  const Numeric count = Bs(s.count, 0);
  BsLeft(s.previousCount, 0) = static_cast<Bool>(s.refCount.Calculate(count, 1));
  nineTest = Double_Compare(s.refCount8.Calculate(count, 1), 8, COMPARE_EQUAL) &&
             Double_Compare(count, s.refCountGrow.Calculate(count, 1), COMPARE_GREATER);
  bandTest = s.between.Calculate(count, 6, 8) != 0 ? 1 : 0;
  lastBarTest = Double_Compare(d.CurrentBar(), d.BarCount() - 1, COMPARE_EQUAL);
  NsLeft(s.bandFlag, 0) = lastBarTest && bandTest ? 1.0 : 0.0;
  NsLeft(s.mark, 0) = nineTest || Double_Compare(Ns(s.bandFlag, 0), 0, COMPARE_GREATER) ? count : 0;
  NsLeft(s.previousMark, 0) = s.refMark.Calculate(Ns(s.mark, 0), 1);

  const int m = DoubleToInt(Ns(s.mark, 0));
  const bool inBand = m >= 6 && m <= 8;
  if (isUp) DrawIcon(runColour, flag, m, 0, t, 0);
  if (isUp || m > 0) {
    if (inBand) {
      for (i = 1; DoubleToInt(i) <= m - 1; i = i + 1) {
        const int k = DoubleToInt(i);
        DrawIcon(runColour, flag, k, m - k, t, 0);
      }
      if (isUp) DrawIcon(runColour, flag, m, 0, t, 0);
    }
    if (!isUp) DrawIcon(runColour, flag, m, 0, t, 0);
  }
  if (Double_Compare(count, 9, COMPARE_EQUAL)) DrawIcon(nineColour, flag, 9, 0, t, 0);
  const Numeric previousCount = Bs(s.previousCount, 0);
  const Numeric p = Ns(s.previousMark, 0);
  if (Double_Compare(count, 0, COMPARE_EQUAL) && previousCount != 0 && p - 6 > -0.00001 && p - 9 < -0.00001) {
    const int pm = DoubleToInt(p);
    for (i = 1; DoubleToInt(i) <= pm; i = i + 1) DrawIcon(runColour, flag, 0, pm - DoubleToInt(i) + 1, t, 0);
    DrawIcon(runColour, flag, 0, 0, t, 0);
  }
}

Numeric NineTurn::Calculate() {
  CALCULATE_INIT
  if (DataSize() <= 0) return 0.0;
  RunSide(up, true);
  RunSide(down, false);
  return 1.0;
}

FORMULA_MODULE_EXPORTS(NineTurn)
