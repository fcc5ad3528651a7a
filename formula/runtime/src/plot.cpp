// Plot output: points appended to the shared curve map, one per bar.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formula/formula.h"

namespace {
bool IsFinite(double v) { return std::isfinite(v); }
}  // namespace

bool FormulaBase::ValidLeadingValue(double v) const {
  switch (m_runtimeRevision) {
    case kRevisionFirst: return IsFinite(v);
    case kRevisionSecond: return IsFinite(v) && v >= -99999999 && v >= -100000;
    case kRevisionCurrent: break;
  }
  return IsFinite(v) && v >= -100000;
}

FormulaBase::PlotLine& FormulaBase::FindPlotLine(std::string_view name) {
  const size_t count = m_plotLines.size();
  for (size_t i = 0; i < count; ++i) {
    if (SamePlotName(m_plotLines[i].name, name)) {
      m_plotNext = i + 1 == count ? 0 : i + 1;
      return m_plotLines[i];
    }
  }
  m_plotLines.push_back(PlotLine{});
  m_plotLines.back().name = name;
  m_plotNext = 0;
  return m_plotLines.back();
}

TimeValueTypeVec& FormulaBase::FindPlotPoints(PlotLine& line) {
  TimeValueTypeMap& map = *time_Value_type_map_ptr;
  line.points = &map[line.name];
  line.map = &map;
  line.mapSize = map.size();
  return *line.points;
}

namespace {
[[gnu::noinline]] void GrowAndAppend(TimeValueTypeVec& line, Numeric time, Numeric number, int color) {
  line.emplace_back(time, number, color);
}
}  // namespace

// Flattened: the vector's own check for room is then the one above, and its
// growth drops out of this path.
[[gnu::flatten]] void FormulaBase::AppendPoint(TimeValueTypeVec& line, Numeric time, Numeric number, int color) {
  if (line.size() == line.capacity()) [[unlikely]] return GrowAndAppend(line, time, number, color);
  line.emplace_back(time, number, color);
}

void FormulaBase::PlotTimeBehind() { Formula_DebugTrace("PlotNumeric 数据异常\r\n"); }

void FormulaBase::PlotPoint(Numeric time, std::string_view name, Numeric number, int color, int barsBack) {
  PlotLine& state = PlotLineOf(name);
  if constexpr (kFormulaPhoneBuild) {
    // The phone build stores every value as given (a non-finite one as the
    // invalid value): no value filter, no clean-up, no rewriting of earlier
    // points.
    if (!IsFinite(number)) number = m_Infinite;
    TimeValueTypeVec& line = PlotPoints(state);
    if (GetUpdateStatus() && state.spilled + line.size() < FirstDataBarCount()) {
      if (line.size() == line.capacity()) ReserveLikeBars(line, m_plotSpill == nullptr);
      line.emplace_back(time, number, color);
    } else if (!line.empty()) {
      line.back() = CurveType(time, number, color);
    }
    return;
  }
  // Value filter: a new line starts only with values in a plausible range,
  // except the volume-like lines that are large by nature. Older revisions
  // filter less.
  if (!IsFinite(number)) {
    number = m_Infinite;
  } else if (m_runtimeRevision == kRevisionSecond) {
    if (number < -99999999) {
      number = m_Infinite;
    } else if (!state.accepted) {
      if (number < -10000) {
        number = m_Infinite;
      } else {
        state.accepted = true;
      }
    }
  } else if (m_runtimeRevision == kRevisionCurrent && !state.accepted) {
    if (name == "OBV" || name == "Vol" || (number >= -2000 && number <= 1000000)) {
      state.accepted = true;
    } else {
      number = m_Infinite;
    }
  }
  TimeValueTypeVec& line = PlotPoints(state);
  // Points before state.spilled were handed to the spill (never while the
  // clean-up below is pending): the vector starts there.
  const size_t size = state.spilled + line.size();
  if (barsBack != 0) {
    if (barsBack > 0 && static_cast<size_t>(barsBack) < size) {
      const size_t index = size - 1 - static_cast<size_t>(barsBack);
      if (index < state.spilled) {
        m_plotSpill->Rewrite(state.name, index, number, color);
        return;
      }
      CurveType& p = line[index - state.spilled];
      p.m_value = number;
      p.m_color = color;
      if (state.started && state.scanFrom > index) state.scanFrom = index;
    }
    return;
  }
  if (GetUpdateStatus() && size < FirstDataBarCount()) {
    if (line.size() == line.capacity()) ReserveLikeBars(line, m_plotSpill == nullptr);
    line.emplace_back(time, number, color);
    // Leading-value clean-up: once the first real value arrives, the zero and
    // invalid values the line started with are blanked.
    // Points already scanned are not scanned again (the newest of them may
    // have been overwritten since, so the scan restarts there).
    if (!state.started) {
      state.started = true;
      state.pending = true;
      state.scanFrom = 0;
      state.firstTime = time;
    } else if (state.pending) {
      size_t i = std::min(state.scanFrom, line.size() - 1);
      for (; i < line.size(); ++i) {
        const double v = line[i].m_value;
        if (ValidLeadingValue(v) && std::fabs(v) > 1e-5) {
          for (size_t j = 0; j < i; ++j) line[j].m_value = m_Infinite;
          state.pending = false;
          break;
        }
      }
      if (state.pending) state.scanFrom = line.size() - 1;
    }
    if (state.firstTime > time) PlotTimeBehind();
  } else if (!line.empty()) {
    line.back() = CurveType(time, number, color);
  }
}

void FormulaBase::SpillPlots(PlotSpill& spill, size_t keep) {
  if (time_Value_type_map_ptr == nullptr) return;
  keep = std::max<size_t>(keep, 1);
  m_plotSpill = &spill;
  for (PlotLine& state : m_plotLines) {
    // The phone build blanks no leading values.
    if (state.pending && !kFormulaPhoneBuild) continue;
    TimeValueTypeVec& line = PlotPoints(state);
    if (line.size() <= keep) continue;
    const size_t count = line.size() - keep;
    spill.Take(state.name, state.spilled, line.data(), count);
    // The room stays: the newest points move to its start, which the next
    // points overwrite again.
    line.erase(line.begin(), line.begin() + static_cast<ptrdiff_t>(count));
    state.spilled += count;
  }
}

void FormulaBase::PlotBool(Numeric time, const std::string& name, Bool value) {
  PlotNumeric(time, name, value != 0 ? 1.0 : 0.0, 0, -1, 0);
}

void FormulaBase::UnPlot(const std::string& name) {
  if (time_Value_type_map_ptr == nullptr) return;
  auto it = time_Value_type_map_ptr->find(name);
  if (it != time_Value_type_map_ptr->end() && !it->second.empty()) it->second.back().m_value = m_Infinite;
}
