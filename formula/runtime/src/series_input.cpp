// The general paths of a series input and of its reads, which the inline
// steady paths of formula.h leave to a call: compiled once here rather than
// in every module.
#include <algorithm>
#include <cmath>
#include <limits>

#include "formula/formula.h"

bool SeriesInput::ShareGeneral(Numeric value, bool update, size_t barCount, const FormulaDataFunClass* bars) {
  const size_t source = SourceSize(bars);
  const bool push = update && m_len < barCount;
  View(bars, source);
  if (m_len == 0) {
    if (!push) return true;  // an empty series takes no value but a new bar's
    if (source == 0) {
      m_copying = true;
      return false;
    }
  } else if (push ? source != m_sourceSize + 1 || !SameBits(Before(bars), m_last) : source != m_sourceSize) {
    Materialize(bars, source);
    return false;
  }
  if (push) ++m_len;
  m_last = value;
  m_sourceSize = source;
  if (m_newest != nullptr && m_len != 0) m_begin = SourceBegin(bars);
  return true;
}

void SeriesInput::Materialize(const FormulaDataFunClass* bars, size_t source) {
  const auto added = static_cast<long long>(source) - static_cast<long long>(m_sourceSize);
  m_copy.clear();
  m_copy.reserve(std::max(bars != nullptr ? bars->KBarData.capacity() : 0, m_len + 1));
  for (size_t k = m_len; k-- > 1;) {
    const long long at = static_cast<long long>(k) + added;
    m_copy.push_back(at >= 0 && static_cast<size_t>(at) < source ? Source(static_cast<size_t>(at), bars)
                                                                 : std::numeric_limits<double>::quiet_NaN());
  }
  if (m_len > 0) m_copy.push_back(m_last);
  m_copying = true;
  m_newest = nullptr;
  m_begin = nullptr;
}

Numeric FormulaBase::NsRightGeneral(const SeriesInput& s, int offset) const {

  if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_Infinite;
  const Numeric v = s.At(static_cast<size_t>(offset), FirstData());
  return std::isnan(v) ? 0 : v;
}
