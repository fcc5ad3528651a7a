// The order key's texts; the price text under the key's lock.
#include "quickorder/order_key_state.h"

bool OrderKeyState::SetPrice(const std::string& price, const std::string& action) {
  {
    std::lock_guard lock(m_lock);
    if (price == m_price && action == m_action) return false;
    m_price = price;
  }
  m_action = action;
  return true;
}

void OrderKeyState::SetStyle(const std::string& price, const std::string& action) {
  m_price = price;
  m_action = action;
}

std::string OrderKeyState::PriceText() const {
  std::lock_guard lock(m_lock);
  return m_price;
}
