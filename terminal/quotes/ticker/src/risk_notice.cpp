#include "ticker/risk_notice.h"

bool RiskNoticeBlink::Tick(const std::string& text) {
  m_on = !m_on;
  m_colour = m_on ? kRed : kWhite;
  if (text == m_shown) return false;
  m_shown = text;
  return true;
}
