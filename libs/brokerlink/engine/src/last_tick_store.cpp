/*
 * Keeps the latest tick for each instrument code in one map, with a mutex serialising writers,
 * readers and clearing.
 */
#include "brokerlink/engine/last_tick_store.h"

#include <cstring>

namespace brokerlink {

void LastTickStore::Put(const BrokerlinkApi::TickData& tick) {
  // strnlen stops at the field's end, since a full-width id may have no terminator.
  const std::string code(tick.instrumentId, strnlen(tick.instrumentId, sizeof tick.instrumentId));
  std::lock_guard lock(m_lock);
  m_ticks[code] = tick;
}

bool LastTickStore::Get(const std::string& code, BrokerlinkApi::TickData& tick) const {
  std::lock_guard lock(m_lock);
  const auto it = m_ticks.find(code);
  if (it == m_ticks.end()) return false;
  tick = it->second;
  return true;
}

void LastTickStore::Clear() {
  std::lock_guard lock(m_lock);
  m_ticks.clear();
}

}  // namespace brokerlink
