// Plot output: points appended to the shared curve map, one per bar.
#include <algorithm>
#include <cstdio>

#include "formula/formula.h"

namespace {
bool IsFinite(double v) { return Formula_IsFiniteNumber(v); }
}  // namespace

bool FormulaBase::ValidLeadingValue(double v) const {
  switch (m_runtimeRevision) {
    case kRevisionFirst: return IsFinite(v);
    case kRevisionSecond: return IsFinite(v) && v >= -99999999 && v >= -100000;
    case kRevisionCurrent: break;
  }
  return IsFinite(v) && v >= -100000;
}

void FormulaBase::PlotNumeric(Numeric time, const std::string& name, Numeric number, Numeric, int color,
                              int barsBack) {
  if (time_Value_type_map_ptr == nullptr) return;
  if constexpr (kFormulaPhoneBuild) {
    // The phone build stores every value as given (a non-finite one as the
    // invalid value): no value filter, no clean-up, no rewriting of earlier
    // points.
    if (!IsFinite(number)) number = m_Infinite;
    TimeValueTypeVec& line = (*time_Value_type_map_ptr)[name];
    if (*m_isUpdate_ptr && line.size() < FirstDataBarCount()) {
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
    } else if (m_plotAcceptedNames.count(name) == 0) {
      if (number < -10000) {
        number = m_Infinite;
      } else {
        m_plotAcceptedNames.insert(name);
      }
    }
  } else if (m_runtimeRevision == kRevisionCurrent && m_plotAcceptedNames.count(name) == 0) {
    if (name == "OBV" || name == "Vol" || (number >= -2000 && number <= 1000000)) {
      m_plotAcceptedNames.insert(name);
    } else {
      number = m_Infinite;
    }
  }
  TimeValueTypeVec& line = (*time_Value_type_map_ptr)[name];
  if (barsBack != 0) {
    if (barsBack > 0 && static_cast<size_t>(barsBack) < line.size()) {
      const size_t index = line.size() - 1 - static_cast<size_t>(barsBack);
      CurveType& p = line[index];
      p.m_value = number;
      p.m_color = color;
      auto pending = m_plotPendingNames.find(name);
      if (pending != m_plotPendingNames.end() && pending->second.scanFrom > index) pending->second.scanFrom = index;
    }
    return;
  }
  if (*m_isUpdate_ptr && line.size() < FirstDataBarCount()) {
    line.emplace_back(time, number, color);
    // Leading-value clean-up: once the first real value arrives, the zero and
    // invalid values the line started with are blanked.
    // Points already scanned are not scanned again (the newest of them may
    // have been overwritten since, so the scan restarts there).
    auto pending = m_plotPendingNames.find(name);
    if (pending == m_plotPendingNames.end()) {
      m_plotPendingNames.emplace(name, PlotPending{});
    } else if (pending->second.pending) {
      size_t i = std::min(pending->second.scanFrom, line.size() - 1);
      for (; i < line.size(); ++i) {
        const double v = line[i].m_value;
        if (ValidLeadingValue(v) && std::fabs(v) > 1e-5) {
          for (size_t j = 0; j < i; ++j) line[j].m_value = m_Infinite;
          pending->second.pending = false;
          break;
        }
      }
      if (pending->second.pending) pending->second.scanFrom = line.size() - 1;
    }
    if (line.front().m_time > time) std::fputs("PlotNumeric 数据异常\r\n", stderr);
  } else if (!line.empty()) {
    line.back() = CurveType(time, number, color);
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
