// The state of one order key of the quick order box: the price text shown in
// its upper half and the action word in its lower half. The order routine
// reads the price it is about to send from the key, so the price text is
// guarded by the key's own lock.
#pragma once

#include <mutex>
#include <string>

class OrderKeyState {
 public:
  OrderKeyState(std::string price, std::string action) : m_price(std::move(price)), m_action(std::move(action)) {}

  // Replaces both texts; false (nothing changed, no repaint needed) when both
  // equal the current ones. The price text is replaced under the lock. Any
  // thread; no errors.
  bool SetPrice(const std::string& price, const std::string& action);
  // Replaces both texts without the lock (the owner builds the key once).
  void SetStyle(const std::string& price, const std::string& action);
  // The price text read under the lock. Any thread.
  std::string PriceText() const;
  // The action word (window thread).
  const std::string& ActionText() const { return m_action; }

 private:
  mutable std::mutex m_lock;
  std::string m_price;
  std::string m_action;
};
