// The optimiser window's run control.
#include "paramtuner/logic/optimiser_run_control.h"

#include <chrono>

#include "foundation/text.h"

namespace Paramtuner {

namespace {

// Paired by index with kUnitSeconds; Optimiser_UnitRule switches on the same positions, so a new
// unit has to be entered in all of them.
constexpr const char* kUnitWords[4] = {"秒", "分钟", "小时", "日"};
constexpr int kUnitSeconds[4] = {1, 60, 3600, 86400};

bool DigitsOnly(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// Leading zeros are accepted, so "007" gives 7. The flag is cleared on entry, so a caller may
// reuse it from cell to cell.
std::int32_t Optimiser_RangeValue(const std::string& text, bool& tooLarge) {
  tooLarge = false;
  if (!DigitsOnly(text)) return 0;
  // 64 bits, because a value still within the limit may grow to 9999999999 with the next digit,
  // more than 32 bits hold, before the check below sees it.
  std::int64_t value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
    if (value > kMaxRangeValue) {
      tooLarge = true;
      return 0;
    }
  }
  return static_cast<std::int32_t>(value);
}

// Stops at the first refusal, leaving `current` and `ranges` only partly filled; check `error`
// before using them. Row i of the grid is index i in `current`, `notes` and the keys of `ranges`.
RangeReading Optimiser_ReadRanges(const std::vector<ParamGridRow>& rows) {
  RangeReading out;
  out.notes.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ParamGridRow& row = rows[i];
    // The plain value is read more loosely than the range cells: strtol takes a sign and stops at
    // the first non-digit, so "-3" is -3 here but 0 as a start or end.
    out.current.push_back(static_cast<std::int32_t>(std::strtol(row.value.c_str(), nullptr, 10)));
    const std::string texts[3] = {row.start, row.end, row.step.empty() ? std::string("1") : row.step};
    std::int32_t v[3] = {};
    for (int k = 0; k < 3; ++k) {
      bool tooLarge = false;
      v[k] = Optimiser_RangeValue(texts[k], tooLarge);
      if (tooLarge) {
        out.error = Str_Format("参数%s的\"%s\"太大,最大为%d", row.name.c_str(), texts[k].c_str(), kMaxRangeValue);
        return out;
      }
    }
    // Compares the values as read, so a start of 5 with an empty end (0) is refused here rather
    // than noted below.
    if (v[0] > v[1]) {
      out.error = "起始值不能大于结束值";
      return out;
    }
    // Start 1, end 10 and an empty step give {1, 10, 1} and are optimised. Start 0 and end 10 only
    // get the note, and a row with all three cells empty gets neither.
    if (v[0] != 0 && v[1] != 0 && v[2] != 0) {
      out.ranges[static_cast<int>(i)] = ParamRange{v[0], v[1], v[2]};
    } else if (!row.start.empty() || !row.end.empty() || !row.step.empty()) {
      out.notes[i] = "起始值、结束值和步长须为不为0的整数(只含数字0-9),此参数不优化,取参数值";
    }
  }
  if (out.ranges.empty()) out.error = "没有设置优化的参数,请设置";
  return out;
}

UnitRule Optimiser_UnitRule(int unitIndex) {
  switch (unitIndex) {
    case 0: return {5, 5, 60, 5};
    case 2: return {1, 1, 3, 1};
    case 3: return {1, 1, 1, 1};
    // Covers the minutes (index 1) and any index outside the list, such as -1 for no selection.
    default: return {1, 1, 120, 1};
  }
}

int Optimiser_UnitSeconds(const std::string& unitText) {
  for (int i = 0; i < 4; ++i)
    if (unitText == kUnitWords[i]) return kUnitSeconds[i];
  return 0;
}

// Seconds that match no unit leave the word empty, so the text ends after the blank.
std::string Optimiser_PeriodText(int count, int unitSeconds) {
  std::string word;
  for (int i = 0; i < 4; ++i)
    if (unitSeconds == kUnitSeconds[i]) word = kUnitWords[i];
  return Str_Format("%d %s", count, word.c_str());
}

std::string Optimiser_LimitText(std::uint64_t count) {
  return Str_Format("优化的组合为%llu组数据,超过%u组数据了,请重新设置合理的参数优化,太多数据会导致软件异常!",
                    static_cast<unsigned long long>(count), ParamtunerClass::kMaxCombinations);
}

int Optimiser_Workers(int processors, bool kLine, bool multiPeriod) {
  return multiPeriod ? 1 : ParamtunerClass::WorkersFor(processors, kLine);
}

OptimiserRunControl::OptimiserRunControl(ParamtunerClass& engine, ResultStep& step,
                                         std::function<void(const std::string&)> log)
    : m_engine(engine), m_step(step), m_log(std::move(log)) {
  // The hook captures `this` and feeds the step, so it must not outlive this object; Close removes
  // it.
  m_engine.SetResultHook([this](const OptimizeResult& result) { m_step.Add(result); });
}

OptimiserRunControl::~OptimiserRunControl() { Close(); }

// The checks run from cheap to costly: the grid's texts, then the count, and only then are the
// combinations set in the engine. An oversized grid is thus refused before SetCombination sees it.
std::string OptimiserRunControl::Start(const StartRequest& request) {
  const auto log = [this](const char* line) {
    if (m_log) m_log(line);
  };
  log("1");
  log("2");
  const RangeReading reading = Optimiser_ReadRanges(request.rows);
  if (!reading.error.empty()) return reading.error;
  log("3");
  log("4");
  const std::uint64_t count = ParamtunerClass::CountCombinations(reading.current.size(), reading.ranges);
  if (count > ParamtunerClass::kMaxCombinations) return Optimiser_LimitText(count);
  if (m_engine.SetCombination(reading.current, reading.ranges, request.kLine, request.multiPeriod) == 0)
    return "参数范围无效";
  // The step is emptied before the engine starts, since results may arrive at once and a later
  // reset would drop them. It gets the number after the engine's current run.
  m_step.Reset(request.context, m_engine.Run() + 1);
  log("5");
  if (!m_engine.StartOptimize(request.settings, request.startDate, request.endDate, request.context.capital,
                              request.kLine))
    return m_engine.LastError();
  // Set only after a successful start, so a start refused by the engine does not itself make
  // Completion deliver rows.
  m_pending = true;
  return {};
}

Progress OptimiserRunControl::ReadProgress() const {
  Progress p;
  p.total = m_engine.TotalCount();
  p.done = m_engine.DoneCount();
  p.finished = m_engine.IsFinished();
  p.text = (p.total != 0 && p.total >= p.done) ? m_engine.GetProgressText() : std::string("没有优化的数据");
  return p;
}

// Meant to be asked repeatedly: it gives nullopt until the run's rows are ready, then hands them
// over once.
std::optional<std::vector<ResultRow>> OptimiserRunControl::Completion() {
  if (!m_pending || !m_engine.IsFinished()) return std::nullopt;
  // The engine may be finished while a last result is still on its way to the step: with 15 done
  // and 14 handled, the caller has to ask again.
  if (m_step.Handled() < static_cast<std::size_t>(m_engine.DoneCount())) return std::nullopt;
  m_pending = false;
  std::vector<ResultRow> rows = m_step.Ranked(kShownRows);
  // The run's outcome in the log: what a script or a support call reads.
  if (m_log) {
    const std::string best =
        rows.empty() ? std::string("无")
                     : rows.front().texts[1] + " 综合评分 " + rows.front().texts[2] + " 最终净值 " + rows.front().texts[3];
    // The sets the step took in (with trades or without), as the completion counts them.
    m_log(Str_Format("优化完成: %d组参数, %d组有成交, 最好的一组: ", static_cast<int>(m_step.Handled()),
                     static_cast<int>(m_step.RowCount())) +
          best);
  }
  return rows;
}

void OptimiserRunControl::Stop() { m_engine.Stop(); }

// Does nothing when the thread already exists; assigning over a joinable std::thread would end the
// program.
void OptimiserRunControl::StartResultThread() {
  if (m_resultThread.joinable()) return;
  m_closing = false;
  m_resultThread = std::thread([this] {
    OptimizeResult result;
    while (!m_closing.load()) {
      // Sleeps only when the queue gave nothing, so a backlog is drained at full speed. The result
      // taken is not used here; the step gets its results through the hook.
      if (!m_engine.GetTradeDataLocal(result)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

// May be called more than once, as the destructor calls it again: a joined thread is no longer
// joinable.
void OptimiserRunControl::Close() {
  // The result thread first: nothing is handed on once the engine stops and the lists go.
  m_closing = true;
  if (m_resultThread.joinable()) m_resultThread.join();
  m_engine.Stop();
  // Removed last, after Stop, so that results arriving while the engine stops still reach the
  // step.
  m_engine.SetResultHook({});
}

}  // namespace Paramtuner
