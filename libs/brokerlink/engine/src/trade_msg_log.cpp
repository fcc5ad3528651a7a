/*
 * Keeps time-stamped lines in memory and returns them newest first: one status list, and a pair of
 * lists for each key. An order message finds its key and list through its order reference, so
 * RegisterOrder has to come before AddOrderMessage, which drops text for an unknown reference.
 * Append takes no lock and relies on its caller holding m_lock.
 */
#include "brokerlink/engine/trade_msg_log.h"

#include "foundation/timeutil.h"

namespace brokerlink {

// A cap of 0 becomes 1, or Append would drop each line it had just added. With a cap of 2, a third
// line pushes out the oldest.
TradeMsgLog::TradeMsgLog(Clock clock, size_t cap) : m_clock(std::move(clock)), m_cap(cap == 0 ? 1 : cap) {}

std::string TradeMsgLog::Stamp() const {
  return "[" + (m_clock ? m_clock() : Time_NowToString(0)) + "]";
}

void TradeMsgLog::Append(std::deque<std::string>& list, const std::string& text) {
  list.push_back(Stamp() + text);
  while (list.size() > m_cap) list.pop_front();
}

std::string TradeMsgLog::Join(const std::deque<std::string>& list) {
  std::string out;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    out += *it;
    out += "\r\n";
  }
  return out;
}

void TradeMsgLog::Reset() {
  std::lock_guard lock(m_lock);
  m_status.clear();
  m_byKey.clear();
  m_refs.clear();
}

void TradeMsgLog::AddStatus(const std::string& text) {
  std::lock_guard lock(m_lock);
  Append(m_status, text);
}

std::string TradeMsgLog::GetAll() const {
  std::lock_guard lock(m_lock);
  return Join(m_status);
}

void TradeMsgLog::RegisterOrder(int orderRef, const std::string& key, int list) {
  std::lock_guard lock(m_lock);
  m_refs[orderRef] = {key, list};
}

void TradeMsgLog::AddOrderMessage(int orderRef, const std::string& text) {
  std::lock_guard lock(m_lock);
  const auto ref = m_refs.find(orderRef);
  if (ref == m_refs.end() || (ref->second.second != 0 && ref->second.second != 1)) return;
  auto& lists = m_byKey[ref->second.first];
  Append(ref->second.second == 0 ? lists.first : lists.second, text);
}

bool TradeMsgLog::GetByKey(const std::string& key, std::string& first, std::string& second) const {
  std::lock_guard lock(m_lock);
  const auto it = m_byKey.find(key);
  if (it == m_byKey.end()) return false;
  first = Join(it->second.first);
  second = Join(it->second.second);
  return true;
}

}  // namespace brokerlink
