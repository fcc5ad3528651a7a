// The box's port over the trading core, the strategy host and CPublicDefine.
#include "quickorder/live_quick_order_port.h"

#include "strategyhost/playback.h"
#include "trading/order_entry.h"
#include "ui/public_define.h"

// Answers the box's questions by passing them to the trading core, the strategy host and
// CPublicDefine, converting between their records and the box's pairs. The single state held is
// the selected-position callback, so tick, position and contract calls read the source afresh.
QuoteRecord LiveQuickOrderPort::LastTick(const std::string& code) {
  TradeVar tv;
  tv.strCode = code;
  return Trade_GetLastTick(tv);
}

std::vector<PositionStatistics> LiveQuickOrderPort::PositionLines() {
  std::vector<PositionStatistics> lines;
  Trade_GetPositionStatistics(lines);
  // The totals line has no code.
  std::erase_if(lines, [](const PositionStatistics& l) { return l.strCode.empty(); });
  return lines;
}

// An empty std::function throws when called, so a port built without a callback reports an empty
// pick.
PositionPick LiveQuickOrderPort::SelectedPosition() { return m_selectedPosition ? m_selectedPosition() : PositionPick{}; }

bool LiveQuickOrderPort::PlaybackRunning() { return Pm_IsPlaybackRunning(); }

ContractPair LiveQuickOrderPort::CurrentContract() {
  const ContractNameCode c = CPublicDefine::GetInstance().GetCurrentContract();
  return {c.code, c.name};
}

// The lookup record starts with the code and an empty name; both fields are read back after the
// fill.
ContractPair LiveQuickOrderPort::Resolve(const std::string& code) {
  ContractNameCode c{"", code};
  CPublicDefine::GetInstance().FillContractName(c);
  return {c.code, c.name};
}

void LiveQuickOrderPort::Subscribe(const std::string& code) { CPublicDefine::GetInstance().SubContract(code); }
void LiveQuickOrderPort::Unsubscribe(const std::string& code) { CPublicDefine::GetInstance().UnSubContract(code); }
