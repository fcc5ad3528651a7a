// Extremes and ranges: window highs and lows (full scans and the running
// Extremes), Max/Min, percent range and the true range family.
#pragma once

#include <cstring>
#include <limits>
#include <vector>

#include "formula/functions/averages.h"

namespace formula_fn {
// The older values of a Highest or Lowest window (offsets 1 .. rnd(Length - 1)
// of the object's own input series) as a monotonic run of their positions:
// each value beats every later one of the run, so the oldest that is still in
// the window is the window's extreme. It answers only where the full scan's
// comparisons are exact (every comparable value in the window, the current
// one included, a whole number of sixty-fourths); the caller scans otherwise.
// Values that are not comparable are never part of the run, as they never win
// a scan. A call reads the series as the object's calls grow it: one value
// more (a new bar) or the newest replaced (another pass of the bar); any
// other change rebuilds the run from the series. Thread: the owner's.
// The values of an input that reads its source in place (Viewing()) and
// holds its newest value there too (an in-place call's), oldest first:
// position p is the value size() - 1 - p calls back, read as the input
// reads it (a caller's series with a NaN as 0, a bar's price as it stands).
struct InputValues {
  const char* newest;
  std::ptrdiff_t stride;
  size_t count;
  bool nanAsZero;
  static InputValues Of(const SeriesInput& input) {
    const SeriesInput::InPlace view = input.InPlaceView();
    return {view.newest, view.stride, view.size, input.FollowsSeries()};
  }
  size_t size() const { return count; }
  [[gnu::always_inline]] double operator[](size_t position) const {
    double v;
    std::memcpy(&v, newest - static_cast<std::ptrdiff_t>(count - 1 - position) * stride, sizeof v);
    return nanAsZero ? NaNAsZero(v) : v;
  }
};

class ExtremeWindow {
 public:
  // The extreme of the window ending at `current` (the newest value as
  // NsRight reads it) into `result`, and the scan's final counter into
  // `counter`; false (nothing written) when the scan must answer.
  // `offset`, when given, gets the winner's offset (0: the current value).
  // `s` is a NumericSeries or InputValues (extremes.cpp).
  template <typename Series>
  bool Take(const Series& s, double length, double current, bool max, double& result, double& counter,
            size_t* offset = nullptr);
  // The step of an armed in-place input (SeriesInput::StepsFrom; armed
  // where Armable held) onto one value more, at the Length of the latest
  // call: what Take does then, without the checks the step stands for. The
  // input holds `size` values after the step, `previous` one back (the
  // latest call's, as the input reads it) and `current`, the newest, which
  // is comparable and a whole number of sixty-fourths (the caller checks).
  template <bool kMax>
  [[gnu::always_inline]] void StepArmed(size_t size, double previous, double current, double& result,
                                        double& counter) {
    const size_t position = size - 2;  // the latest call's value, which took part (Armable)
    const double v = previous;
    Held* const run = m_run.data();
    size_t count = m_count;
    // The values it beats or equals leave the run's end. The run falls (kMax)
    // from its oldest on, and the entry just below m_head holds the guard
    // (beaten by nothing), so of its last four entries those that leave are
    // the ones up to the first that stays: counted without a branch, which
    // the data would foretell badly. Only when all four leave does the rest
    // go one by one.
    const auto leaves = [v](double last) { return kMax ? !(last > v) : !(last < v); };
    const bool a = leaves(run[count - 1].value);
    const bool b = a & leaves(run[count - 2].value);
    const bool c = b & leaves(run[count - 3].value);
    const bool d = c & leaves(run[count - 4].value);
    count -= static_cast<size_t>(a) + static_cast<size_t>(b) + static_cast<size_t>(c) + static_cast<size_t>(d);
    if (d) [[unlikely]] {
      while (count > m_head && leaves(run[count - 1].value)) --count;
    }
    // The room for it is there (KeepRoom after every change of the run).
    run[count] = {position, v};
    m_count = ++count;
    m_seen = size;
    // The window moved on one value: at most its oldest position leaves,
    // and the guard follows the head (written either way: no branch).
    size_t head = m_head;
    head += static_cast<size_t>(size - 1 - run[head].position > m_span);
    m_head = head;
    run[head - 1].value = m_guard;
    counter = size > m_span ? m_fullCounter : static_cast<double>(size);
    result = current;
    if (head < count) {
      const double w = run[head].value;
      result = (kMax ? w > current : w < current) ? w : current;
    }
    // Last, where nothing of the step is still to be worked out.
    if (count == m_run.size() || (head > 1024 && head * 2 > count)) [[unlikely]] KeepRoom();
  }
  // StepArmed for the input `input` of an in-place call of the price
  // `price` in the pass `pass` with Length `length`: when the pass steps from the input's latest call,
  // at the same Length, and the next price compares and is whole, the input
  // and the window step on (the extreme into `result`, the counter into
  // `counter`); false, nothing changed, otherwise.
  template <bool kMax>
  [[gnu::always_inline]] bool StepArmedOn(SeriesInput& input, const FormulaPass& pass, SeriesInput::BarPrice price,
                                          double length, double& result, double& counter) {
    if (!input.StepsFrom(pass, price) || Bits(length) != m_lengthBits) return false;
    const double current = input.NextOnBars();
    if (!ComparableWhole(current)) [[unlikely]] return false;
    // The latest call's value read as it stands (an armed input reads a
    // price of the bars: no NaN as 0).
    const double previous = input.SharedLatest();
    input.StepArmed(current, pass);
    StepArmed<kMax>(input.SharedSize(), previous, current, result, counter);
    return true;
  }
  // FormulaBase::ComparableOperand(v) && WholeSixtyFourths(v): a whole number
  // of sixty-fourths is finite and far below the largest double, so of the
  // comparable range only the desktop build's lower bound is left to test.
  [[gnu::always_inline]] static bool ComparableWhole(double v) {
    return (kFormulaPhoneBuild || v >= -100000) && WholeSixtyFourths(v);
  }
  // Whether a call after the latest one, which took a series of `size`
  // values whose newest is `current`, may step armed: the run is the
  // series', the newest value takes part (it compares and is whole), and no
  // value that is not whole is in reach of this window or a later one.
  bool Armable(size_t size, double current) const {
    return m_valid && m_seen == size && size != 0 && current >= -100000 &&
           current <= std::numeric_limits<double>::max() && WholeSixtyFourths(current) &&
           (m_notWholeAt == 0 || (size - 1) - (m_notWholeAt - 1) > m_span);
  }
  // Forget the series (its values were cleared).
  void Clear() {
    m_count = kFirst;
    m_head = kFirst;
    m_valid = false;
  }

 private:
  template <typename Series>
  void Rebuild(const Series& s, bool max);
  template <typename Series>
  void Add(const Series& s, size_t position, bool max);
  // The run's positions before m_head dropped.
  [[gnu::noinline]] void Compact();
  // The run compacted when most of its room lies before m_head, and room
  // for one more position made: an armed step pushes without a test.
  [[gnu::noinline, gnu::cold]] void KeepRoom();
  // One more position at the run's end, with its value (the room grows out of line).
  [[gnu::always_inline]] void Push(size_t position, double value) {
    if (m_count == m_run.size()) [[unlikely]] Grow();
    m_run[m_count++] = {position, value};
  }
  [[gnu::noinline]] void Grow();

  // A position of the run and its value as the series reads it (a value
  // behind the newest never changes, so it is kept beside its position).
  struct Held {
    size_t position;
    double value;
  };
  // The run starts at kFirst at the earliest: the entries below it are
  // there to be read by an armed step (the last four entries of a run of
  // one read the guard and three more).
  static constexpr size_t kFirst = 4;
  std::vector<Held> m_run;  // room for the run: [m_head, m_count), oldest first; the guard at m_head - 1
  size_t m_count = kFirst;
  double m_fullCounter = 1;         // the scan's final counter over a full window
  size_t m_head = kFirst;
  // The value below m_head that no value leaves the run for: +inf for the
  // highest, -inf for the lowest (set with the run, Rebuild).
  double m_guard = std::numeric_limits<double>::infinity();
  size_t m_seen = 0;                // the series' size at the latest call
  size_t m_notWholeAt = 0;          // 1 + the position of the latest comparable value not whole (0: none)
  size_t m_span = 0;                // the window's older values: rnd(Length - 1), at least 0
  uint64_t m_lengthBits = 0;
  bool m_valid = false;
};
}  // namespace formula_fn

// Highest of the last Length values; among equal values the most recent stays.
class Highest : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric HighestValue = 0;
  Numeric i = 0;

  Highest();
  ~Highest() override;
  void SetFormulaName() override {
    m_fomulaName = "Highest";
    m_fomulaChName = "最高值";
  }
  void InitVar() override {
    HighestValue = 0;
    i = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);
  // In place (FunTemplate::FollowInPlace): the price `price` of the bars, or
  // the caller's series `series`, read where it is kept instead of in Price.
  // A pass that steps from the latest call's takes the window on unchecked
  // (ExtremeWindow::StepArmedOn) when the new price compares and is whole;
  // every other call is the checked one, which arms the input again where
  // it can.
  [[gnu::always_inline]] Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
    if constexpr (!kFormulaPhoneBuild) {
      if (m_window.StepArmedOn<true>(m_input, *m_pass.read, price, Length, HighestValue, i)) [[likely]]
        return HighestValue;
    }
    return CalculateOnChecked(price, Length);
  }
  Numeric CalculateOn(const NumericSeries& series, Numeric Length);

 private:
  [[gnu::noinline]] Numeric CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length);
  Numeric CalculateInput(Numeric value, Numeric Length);
  formula_fn::ExtremeWindow m_window;
  SeriesInput m_input;  // the in-place calls' input
};

// Lowest of the last Length values.
class Lowest : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric LowestValue = 0;
  Numeric i = 0;

  Lowest();
  ~Lowest() override;
  void SetFormulaName() override {
    m_fomulaName = "Lowest";
    m_fomulaChName = "最低值";
  }
  void InitVar() override {
    LowestValue = 0;
    i = 0;
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);
  // In place (FunTemplate::FollowInPlace): the price `price` of the bars, or
  // the caller's series `series`, read where it is kept instead of in Price.
  // A pass that steps from the latest call's takes the window on unchecked
  // (ExtremeWindow::StepArmedOn) when the new price compares and is whole;
  // every other call is the checked one, which arms the input again where
  // it can.
  [[gnu::always_inline]] Numeric CalculateOn(SeriesInput::BarPrice price, Numeric Length) {
    if constexpr (!kFormulaPhoneBuild) {
      if (m_window.StepArmedOn<false>(m_input, *m_pass.read, price, Length, LowestValue, i)) [[likely]]
        return LowestValue;
    }
    return CalculateOnChecked(price, Length);
  }
  Numeric CalculateOn(const NumericSeries& series, Numeric Length);

 private:
  [[gnu::noinline]] Numeric CalculateOnChecked(SeriesInput::BarPrice price, Numeric Length);
  Numeric CalculateInput(Numeric value, Numeric Length);
  formula_fn::ExtremeWindow m_window;
  SeriesInput m_input;  // the in-place calls' input
};

// Extreme of the last Length values and its offset, carried from bar to bar
// and rescanned only when the previous extreme leaves the window. The carry
// compares within the tolerance and a value that does not compare sticks, so
// it is not always the window's extreme; where it is (a whole length of at
// least 1, every comparable value of the window a whole number of
// sixty-fourths, the current one comparable, and the previous bar's answer
// the window's own or the rule searching afresh) an ExtremeWindow answers
// instead of the carry and the search, with the same value and offset.
class Extremes : public FunTemplate {
 public:
  NumericSeries Price;
  NumericSeries MyVal;
  NumericSeries MyBar;
  Numeric i = 0;

  Extremes();
  ~Extremes() override;
  void SetFormulaName() override {
    m_fomulaName = "Extremes";
    m_fomulaChName = "Extremes";
  }
  void InitVar() override {
    i = 0;
    if (GetUpdateStatus()) {
      FN_CARRY(MyVal);
      FN_CARRY(MyBar);
    }
  }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length, Bool bMax, NumericRef ExtremeBar);

 private:
  formula_fn::ExtremeWindow m_window;
  size_t m_seen = 0;              // Price's size at the latest call
  uint64_t m_lengthBits = 0;
  bool m_max = true;
  bool m_wholeLength = false;     // the length is a whole number of at least 1
  bool m_exactPrevious = false;   // the previous bar's answer was the window's extreme
  bool m_exactLatest = false;     // the latest call's answer was
};

class HighestFC : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric HighestValue = 0;
  Numeric ExtremesBar = 0;
  Numeric extremes1_ = 0;
  Extremes extremes1;

  HighestFC();
  ~HighestFC() override;
  void SetFormulaName() override {
    m_fomulaName = "HighestFC";
    m_fomulaChName = "快速计算最高值";
  }
  void InitVar() override {
    HighestValue = 0;
    ExtremesBar = 0;
    extremes1_ = 0;
  }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(extremes1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);
};

class LowestFC : public FunTemplate {
 public:
  NumericSeries Price;
  Numeric LowestValue = 0;
  Numeric ExtremesBar = 0;
  Numeric extremes1_ = 0;
  Extremes extremes1;

  LowestFC();
  ~LowestFC() override;
  void SetFormulaName() override {
    m_fomulaName = "LowestFC";
    m_fomulaChName = "快速计算最低值";
  }
  void InitVar() override {
    LowestValue = 0;
    ExtremesBar = 0;
    extremes1_ = 0;
  }
  void FirstInitVar() {}
  void USE_MAP { SET_PTR(extremes1); }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Price0, Numeric Length);
};

// The larger value; Value2 when the two are equal or not comparable.
class Max : public FunTemplate {
 public:
  Max();
  ~Max() override;
  void SetFormulaName() override {
    m_fomulaName = "Max";
    m_fomulaChName = "求最大值";
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Value1, Numeric Value2) {
    InitVar();
    return Double_Compare(Value1, Value2, COMPARE_GREATER) ? Value1 : Value2;
  }
};

// The smaller value; Value2 when the two are equal or not comparable.
class Min : public FunTemplate {
 public:
  Min();
  ~Min() override;
  void SetFormulaName() override {
    m_fomulaName = "Min";
    m_fomulaChName = "求最小值";
  }
  void InitVar() override {}
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Value1, Numeric Value2) {
    InitVar();
    return Double_Compare(Value1, Value2, COMPARE_LESS) ? Value1 : Value2;
  }
};

// Position of the close in the range of the last Length bars, 0 to 100.
class PercentR : public FunTemplate {
 public:
  Numeric HH = 0;
  Numeric Divisor = 0;
  Numeric PRValue = 0;
  Numeric highest1_ = 0;
  Numeric lowest2_ = 0;
  Highest highest1;
  Lowest lowest2;

  PercentR();
  ~PercentR() override;
  void SetFormulaName() override {
    m_fomulaName = "PercentR";
    m_fomulaChName = "百分比范围";
  }
  void InitVar() override { HH = Divisor = PRValue = highest1_ = lowest2_ = 0; }
  void FirstInitVar() {}
  void USE_MAP {
    SET_PTR(highest1);
    SET_PTR(lowest2);
  }
  void ClearFormulaData() override;
  Numeric Calculate(Numeric Length);
};

// The larger of the high and the previous close.
class TrueHigh : public FunTemplate {
 public:
  Numeric THighValue = 0;

  TrueHigh();
  ~TrueHigh() override;
  void SetFormulaName() override {
    m_fomulaName = "TrueHigh";
    m_fomulaChName = "真实高点";
  }
  void InitVar() override { THighValue = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate();
};

// The smaller of the low and the previous close.
class TrueLow : public FunTemplate {
 public:
  Numeric TLowValue = 0;

  TrueLow();
  ~TrueLow() override;
  void SetFormulaName() override {
    m_fomulaName = "TrueLow";
    m_fomulaChName = "真实低点";
  }
  void InitVar() override { TLowValue = 0; }
  void FirstInitVar() {}
  void USE_MAP {}
  void ClearFormulaData() override;
  Numeric Calculate();
};

// TrueHigh minus TrueLow; high minus low on the first bar.
class TrueRange : public FunTemplate {
 public:
  Numeric truehigh1_ = 0;
  Numeric truelow2_ = 0;
  TrueHigh truehigh1;
  TrueLow truelow2;

  TrueRange();
  ~TrueRange() override;
  void SetFormulaName() override {
    m_fomulaName = "TrueRange";
    m_fomulaChName = "真实范围";
  }
  void InitVar() override { truehigh1_ = truelow2_ = 0; }
  void FirstInitVar() {}
  void USE_MAP {
    SET_PTR(truehigh1);
    SET_PTR(truelow2);
  }
  void ClearFormulaData() override;
  Numeric Calculate();
};
