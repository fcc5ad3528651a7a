// The trade message log of one engine: status lines, and per key (an
// instrument code or a combination name) two lists of order messages, each
// stored line "[YYYY-MM-DD hh:mm:ss]" + text. Order messages find their key
// through the order reference registered for it. Every list keeps at most
// its newest `cap` lines. Own lock; any thread.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace brokerlink {

class TradeMsgLog {
 public:
  using Clock = std::function<std::string()>;  // the stamp text of "now"
  explicit TradeMsgLog(Clock clock = {}, size_t cap = 10000);

  void Reset();
  void AddStatus(const std::string& text);
  // Status lines newest first, each followed by "\r\n".
  std::string GetAll() const;
  // Order reference -> key and list (0 or 1); a later registration wins.
  void RegisterOrder(int orderRef, const std::string& key, int list);
  // Stored under the key of the reference; nothing for an unregistered one.
  void AddOrderMessage(int orderRef, const std::string& text);
  // Both lists of the key, newest first with "\r\n"; false (texts untouched)
  // for a key without messages.
  bool GetByKey(const std::string& key, std::string& first, std::string& second) const;

 private:
  std::string Stamp() const;
  void Append(std::deque<std::string>& list, const std::string& text);
  static std::string Join(const std::deque<std::string>& list);

  mutable std::mutex m_lock;
  Clock m_clock;
  size_t m_cap;
  std::deque<std::string> m_status;
  std::map<std::string, std::pair<std::deque<std::string>, std::deque<std::string>>> m_byKey;
  std::map<int, std::pair<std::string, int>> m_refs;
};

}  // namespace brokerlink
