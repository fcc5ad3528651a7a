// Function classes shared by the shipped modules: running forms of library
// calls whose window is the whole history. They give the results of the
// calls they replace (SUM(X, 0), BARSLASTCOUNT(C), Highest/Lowest(X, BarCount))
// at a constant cost per bar instead of a rescan of every bar.
//
// Each keeps the result of the bars before the current one and the current
// bar's own part; a pass that starts a new bar folds the current part into
// the earlier result, an update pass of the same bar only replaces it.
#pragma once

#include <cmath>

#include "formula/codegen.h"
#include "formula/formula.h"

// Base: notices the start of a new bar of data source 0.
class RunningFunction : public FunTemplate {
 public:
  void InitVar() override {}
  void USE_MAP {}

 protected:
  // True once per bar, on the first call of the bar.
  bool NewBar() {
    const int bars = Data(0).BarCount();
    if (bars == m_bars) return false;
    const bool advanced = bars > m_bars && m_bars > 0;
    m_bars = bars;
    return advanced;
  }
  void Restart() { m_bars = 0; }

 private:
  int m_bars = 0;
};

// SUM(X, 0): the sum of X over every bar; values that are not finite or lie
// below -100000 add nothing.
class CumSUM : public RunningFunction {
 public:
  CumSUM() { FUN_INIT }
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "CumSUM"; }
  void ClearFormulaData() override {
    m_before = m_current = 0;
    Restart();
  }
  Numeric Calculate(Numeric X0) {
    if (NewBar()) m_before += m_current;
    m_current = std::isfinite(X0) && X0 >= -100000 ? X0 : 0.0;
    return m_before + m_current;
  }

 private:
  Numeric m_before = 0;
  Numeric m_current = 0;
};

// BARSLASTCOUNT(C): the number of consecutive bars, ending with the current
// one, on which the condition held.
class RunBARSLASTCOUNT : public RunningFunction {
 public:
  RunBARSLASTCOUNT() { FUN_INIT }
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = "BARSLASTCOUNT"; }
  void ClearFormulaData() override {
    m_before = m_current = 0;
    Restart();
  }
  Numeric Calculate(Bool Cond0) {
    if (NewBar()) m_before = m_current;
    m_current = Cond0 != 0 ? m_before + 1 : 0;
    return m_current;
  }

 private:
  Numeric m_before = 0;  // the count of the previous bar
  Numeric m_current = 0;
};

// Highest(X, BarCount) (bMax) or Lowest(X, BarCount): the extreme of X over
// every bar by the rule of Highest and Lowest: the current value starts the
// search (a NaN current value counts as 0.0) and an earlier value replaces it
// only when it is valid and beyond it by more than the tolerance.
class RunExtreme : public RunningFunction {
 public:
  explicit RunExtreme(bool bMax) : m_max(bMax) { FUN_INIT }
  void SetFormulaName() override { m_fomulaName = m_fomulaChName = m_max ? "Highest" : "Lowest"; }
  void ClearFormulaData() override {
    m_before = m_current = std::nan("");
    Restart();
  }
  Numeric Calculate(Numeric X0) {
    if (NewBar()) m_before = Fold(m_before, m_current);
    m_current = X0;
    const Numeric start = std::isnan(X0) ? 0.0 : X0;
    return Beats(m_before, start) ? m_before : start;
  }

 private:
  static bool Valid(Numeric v) { return std::isfinite(v) && v >= -100000; }
  bool Beats(Numeric v, Numeric best) const {
    if (!Valid(v) || !Valid(best)) return false;
    return m_max ? v - best > EPSINON : v - best < -EPSINON;
  }
  // The extreme of the earlier bars once `v` joins them.
  Numeric Fold(Numeric best, Numeric v) const {
    if (!Valid(v)) return best;
    return std::isnan(best) || Beats(v, best) ? v : best;
  }
  bool m_max;
  Numeric m_before = std::nan("");
  Numeric m_current = std::nan("");
};
