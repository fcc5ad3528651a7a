// The optimiser window's run control without a widget: the parameter grid's
// range texts and their checks, the period unit rules, the start of a K-line
// or tick run on the engine, the progress the timers show, the completion
// that ranks what came in, and the stop. The window (CParamtunerDlg) reads
// its controls into these records and shows what comes back.
//
// Threads: Start, Progress, Completion and Stop on the window thread; the
// engine's runners add every result to the result step (the one result lock
// is the step's) and the window's result thread drains the engine's queue
// (TakeResults) until the control is closed (Close joins it).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "paramtuner/engine.h"
#include "paramtuner/resultstep.h"
#include "reports/run_statistics.h"
#include "settings/strategysettings.h"

namespace Paramtuner {

// One parameter row of the grid as typed: name, value, start, end, step.
struct ParamGridRow {
  std::string name, value, start, end, step;
};

// The largest range text taken (digits only): 9 digits, below the 32-bit limit.
inline constexpr std::int32_t kMaxRangeValue = 999999999;

// A range cell's value: a text of the digits 0-9 only is its value, anything
// else (a sign, a point, a blank, a letter, empty) 0. `tooLarge` is set for
// digits above kMaxRangeValue (value 0).
std::int32_t Optimiser_RangeValue(const std::string& text, bool& tooLarge);

struct RangeReading {
  std::vector<std::int32_t> current;  // every row's value
  ParamRanges ranges;                 // the rows optimised, by index
  std::string error;                  // the refusal's message, empty when the ranges may run
  // Per row: why a row with some range text is not optimised (a tool-tip), empty otherwise.
  std::vector<std::string> notes;
};
// The grid's rows read as the start reads them: an empty step is "1"; start >
// end refuses ("起始值不能大于结束值"); a row with start, end and step all
// non-zero is optimised, the others keep their value; no row optimised refuses
// ("没有设置优化的参数,请设置"); a text beyond kMaxRangeValue refuses.
RangeReading Optimiser_ReadRanges(const std::vector<ParamGridRow>& rows);

// The period count's spin for a unit: the count set, its range and step.
struct UnitRule {
  int count = 1, minimum = 1, maximum = 120, step = 1;
};
// By the unit list's index: "秒" 5 (5-60, step 5), "分钟" 1 (1-120), "小时" 1 (1-3), "日" 1 (1-1).
UnitRule Optimiser_UnitRule(int unitIndex);
// The unit's seconds by its text ("秒" 1, "分钟" 60, "小时" 3600, "日" 86400; 0 otherwise).
int Optimiser_UnitSeconds(const std::string& unitText);
// "<count> <unit word>", the word by the unit's seconds.
std::string Optimiser_PeriodText(int count, int unitSeconds);
// The limit's refusal with the count and 200000.
std::string Optimiser_LimitText(std::uint64_t count);
// The worker count of a run: K-line the processors, tick half (at least 1), multi-period 1.
int Optimiser_Workers(int processors, bool kLine, bool multiPeriod);

// What a start needs beside the grid.
struct StartRequest {
  std::vector<ParamGridRow> rows;
  bool kLine = true;
  bool multiPeriod = false;
  AutoTradeParam settings;       // contract, strategy, period count and unit
  std::string startDate, endDate;  // "%04d%02d%02d"
  RunContext context;            // capital, times, names, period text
};

struct Progress {
  int total = 0, done = 0;
  std::string text;  // "没有优化的数据" or the engine's progress text
  bool finished = false;
};

class OptimiserRunControl {
 public:
  static constexpr std::size_t kShownRows = 1000;
  // `log` gets the start's steps "1" to "5"; may be null.
  OptimiserRunControl(ParamtunerClass& engine, ResultStep& step, std::function<void(const std::string&)> log = {});
  // Joins the result thread, then stops the engine.
  ~OptimiserRunControl();
  OptimiserRunControl(const OptimiserRunControl&) = delete;
  OptimiserRunControl& operator=(const OptimiserRunControl&) = delete;

  // Reads the ranges, sets the combinations and starts the engine; the
  // refusal's message (empty when it runs). A refused start starts nothing.
  std::string Start(const StartRequest& request);
  Progress ReadProgress() const;
  // Once every result the engine counted has reached the step and the run is
  // over: the best rows ranked and renumbered (complete first, at most 1000);
  // nothing before (and nothing twice for one run).
  std::optional<std::vector<ResultRow>> Completion();
  // Stops the engine (after the user's OK); the completion still ranks what came in.
  void Stop();
  // Whether a start's rows wait for the completion.
  bool CompletionPending() const { return m_pending; }
  // The results thread: drains the engine's queue until Close.
  void StartResultThread();
  void Close();

 private:
  ParamtunerClass& m_engine;
  ResultStep& m_step;
  std::function<void(const std::string&)> m_log;
  bool m_pending = false;
  std::atomic<bool> m_closing{false};
  std::thread m_resultThread;
};

}  // namespace Paramtuner
