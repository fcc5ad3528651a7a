// The last tick of every code the program received: written by the quote
// side, read by the engines' dynamic profit. One per program, shared by its
// engines; own lock (taken inside an engine's lock, never the reverse).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "brokerlink/brokerlink.h"

namespace brokerlink {

class LastTickStore {
 public:
  // Keeps `tick` as the last one of its instrumentId.
  void Put(const BrokerlinkApi::TickData& tick);
  // The last tick of `code`; false (and `tick` untouched) without one.
  bool Get(const std::string& code, BrokerlinkApi::TickData& tick) const;
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::map<std::string, BrokerlinkApi::TickData> m_ticks;
};

}  // namespace brokerlink
