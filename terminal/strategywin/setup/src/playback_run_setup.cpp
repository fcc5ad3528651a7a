// The playback's strategy run set-up: see playback_run_setup.h.
#include "setup/playback_run_setup.h"

#include <cstdlib>
#include <ctime>

#include "setup/auto_trade_setup.h"

PlaybackRunSetup::PlaybackRunSetup(PlaybackRunPort port) : m_port(std::move(port)) {}

PlaybackRunForm PlaybackRunSetup::Open() const {
  const AutoTradeParam remembered = UI_LoadAutoTradeGlobalConfig(m_port.configFile);
  PlaybackRunForm f;
  f.fixedLots = remembered.emBuyType != 6;
  if (remembered.emBuyType == 5) f.lots = remembered.nBuyNum == 0 ? 1 : remembered.nBuyNum;
  f.maxPosition = remembered.nMaxPosition;
  f.sameDirectionPosition = remembered.nSameDirectionPosition;
  if (remembered.addJump > 0) f.slippage = std::to_string(remembered.addJump);
  f.capital = std::to_string(m_port.capital ? m_port.capital() : 0);
  return f;
}

PlaybackRunResult PlaybackRunSetup::Apply(const PlaybackRunForm& form) {
  PlaybackRunResult out;
  AutoTradeParam p;
  p.strPolicyModel.clear();
  p.strCode.clear();
  p.strCodeName.clear();
  if (form.fixedLots) {
    p.emBuyType = 5;
    p.nBuyNum = form.lots;
    if (p.nBuyNum == 0) return out.messages.push_back("固定手数不能为0"), out;
  } else {
    p.emBuyType = 6;
    p.nBuyNum = 0;
  }
  if (form.slippage.find('.') != std::string::npos || std::atoi(form.slippage.c_str()) < 0)
    return out.messages.push_back("追价必须为正整数"), out;
  p.addJump = std::atoi(form.slippage.c_str());
  p.startTime = static_cast<std::int64_t>(std::time(nullptr));
  p.nMaxPosition = form.maxPosition;
  p.nSameDirectionPosition = form.sameDirectionPosition;
  p.nDevPriceRatio = 0;
  UI_SaveAutoTradeGlobalConfig(p, m_port.configFile);
  AutoTrade_TimesOfDay(p);
  out.param = p;
  long long capital = std::atoll(form.capital.c_str());
  if (capital > kMaxCapital) {
    out.messages.push_back("放回最大初始资金1个亿");
    capital = kMaxCapital;
  }
  if (m_port.setCapital) m_port.setCapital(static_cast<int>(capital));
  if (m_port.saveCapital) m_port.saveCapital();
  out.done = true;
  return out;
}
