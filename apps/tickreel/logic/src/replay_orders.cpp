/*
 * Turns button presses and numbered notices into closing orders, cancellations and window calls.
 * ReplayNoticeDispatcher switches on the event number, gathers tab, table and selection through
 * its port, and hands position work to ReplayPositionActions, which builds a TradeVar and sends it
 * through a ReplayTradePort. Both ports are sets of callbacks tested before use, so one left unset
 * causes no call. Refusals reach the user as box texts.
 */
#include "tickreel/logic/replay_orders.h"

#include <cmath>
#include <sstream>

#include "marketdata/contracts.h"
#include "trading/order_entry.h"
#include "trading/trade_sim.h"
#include "trading/trade_window.h"
#include "trading/condition.h"
#include "foundation/curvetip.h"

namespace {

// The one TradeOrder result taken as success; with any other the order's strMemo is shown.
constexpr int kAccepted = 14;

bool IsZeroPrice(double price) { return std::fabs(price) < 1e-8; }

// Reads the leading number. Empty text, text without a number and values too large for int give 0,
// which OnCloseButton then refuses as zero lots.
int IntOf(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

const std::string& Cell(const std::vector<std::string>& row, std::size_t column) {
  static const std::string empty;
  return column < row.size() ? row[column] : empty;
}

// The trading core's list writes a side as "开多" / "开空"; "多" is the short form.
bool IsLongSide(const std::string& side) { return side == "多" || side == "开多"; }

// The list's last row sums the positions: "统计" in the contract column.
bool IsTotalsRow(const std::vector<std::string>& row) { return Cell(row, 1) == "统计"; }

// The rows that are positions (neither the header nor the totals).
int PositionCount(const ReplayTable& positions) {
  int n = 0;
  for (std::size_t r = 1; r < positions.size(); ++r)
    if (!IsTotalsRow(positions[r])) ++n;
  return n;
}

}  // namespace

// Binds the trading core's functions and takes the tick lookup and the message box from the
// caller. The order and condition callbacks return lists built on each call, so cancelling while
// walking one does not disturb the walk.
ReplayTradePort ReplayTradePort::TradingCore(std::function<bool(const std::string&, TickValue&)> lastTick,
                                             std::function<void(const std::string&)> box) {
  ReplayTradePort p;
  p.lastTick = std::move(lastTick);
  p.box = std::move(box);
  p.contract = [](const std::string& code) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    return info;
  };
  p.tradeOrder = [](TradeVar& tv) { return TradeOrder(tv); };
  p.workingOrders = [] {
    std::vector<EntrustRowInfo> rows;
    Trade_GetEntrustRows(rows);
    return rows;
  };
  p.cancelOrder = [](const EntrustRowInfo& order) { Trade_CancelOrder(order.strOrderSysID); };
  p.conditionIds = [] {
    std::vector<ConditionRowInfo> rows;
    Trade_GetConditionRows(rows);
    std::vector<int> ids;
    for (const ConditionRowInfo& r : rows) ids.push_back(r.orderRef);
    return ids;
  };
  p.deleteCondition = [](int id) { Trade_DelOneCondition(id); };
  return p;
}

// Fills in the order but sends nothing. Without a tick the price is not set here, so callers test
// it for zero before trading.
TradeVar Replay_PositionCloseOrder(const std::vector<std::string>& row, int lots, bool reversal,
                                   const ReplayTradePort& port) {
  TradeVar tv;
  tv.strCode = Cell(row, 1);
  tv.strCodeChName = Cell(row, 2);
  const bool isLong = IsLongSide(Cell(row, 3));
  tv.tradeDirection = isLong ? 4 : 2;
  tv.vol = lots;
  TickValue tick;
  // A long position is closed by selling, so it takes the tick's buy price; a short one is bought
  // back at the sell price.
  if (port.lastTick && port.lastTick(tv.strCode, tick)) tv.price = isLong ? tick.buyPrice : tick.sellPrice;
  const double move = port.contract ? port.contract(tv.strCode).dMinChange : 0;
  // The price allowance is two minimum moves, or three for a reversal: with dMinChange 0.2 that is
  // 0.4 or 0.6. Without a contract lookup it is 0.
  tv.dAddPriceValue = (reversal ? 3 : 2) * move;
  if (reversal) {
    tv.conditionType = FanShou_Order;
    tv.strMemo = kReplayReversalMemo;
  }
  return tv;
}

// Checks run from tab to row, lots and price, and the first that fails shows its text and ends the
// call. Ids outside the button range are ignored silently.
void ReplayPositionActions::OnCloseButton(int id, const std::string& activeTab, const ReplayTable& positions,
                                          int selectedRow) {
  if (id < kReplayClose33 || id > kReplayReverse) return;
  const auto box = [this](const std::string& text) {
    if (m_port.box) m_port.box(text);
  };
  if (activeTab != kReplayTabPosition) return box(kReplayTextPickPosition);
  int row = selectedRow;
  if (row < 1) {
    // Without a selection only one or two positions act on the first.
    if (PositionCount(positions) > 2) return box(kReplayTextPickPosition);
    row = 1;
  }
  // Also catches the row 1 chosen above when the table holds only its header or a totals row.
  if (row >= static_cast<int>(positions.size()) || IsTotalsRow(positions[row])) return box(kReplayTextPickPosition);
  const std::vector<std::string>& line = positions[row];
  int lots = IntOf(Cell(line, 7));
  // Whole-number division rounds down: 10 available lots give 3 for a third and 5 for a half,
  // while 2 lots give 0 for a third and are refused below.
  if (id == kReplayClose33) lots /= 3;
  if (id == kReplayClose50) lots /= 2;
  if (lots == 0) return box(kReplayTextZeroLots);
  TradeVar tv = Replay_PositionCloseOrder(line, lots, id == kReplayReverse, m_port);
  if (IsZeroPrice(tv.price)) return box(kReplayTextZeroClosePrice);
  // The order is passed by reference, so the callee can leave its reason in strMemo for the box.
  const int result = m_port.tradeOrder ? m_port.tradeOrder(tv) : 0;
  if (result != kAccepted) box(tv.strMemo);
}

// One refused position does not stop the others: each problem becomes a line, and a single box
// shows them all at the end.
void ReplayPositionActions::CloseAllPositions(const std::string& activeTab, const ReplayTable& positions) {
  const auto box = [this](const std::string& text) {
    if (m_port.box) m_port.box(text);
  };
  if (activeTab != kReplayTabPosition) return box(kReplayTextClickPositions);
  if (PositionCount(positions) == 0) return box(kReplayTextNoPositions);
  std::string report;
  const auto add = [&report](const std::string& line) {
    if (!report.empty()) report += "\n";
    report += line;
  };
  for (std::size_t r = 1; r < positions.size(); ++r) {
    const std::vector<std::string>& line = positions[r];
    if (Cell(line, 1).empty() || IsTotalsRow(line)) continue;
    TradeVar tv = Replay_PositionCloseOrder(line, IntOf(Cell(line, 7)), false, m_port);
    if (IsZeroPrice(tv.price)) {
      add(tv.strCode + " 平仓价格为0不能交易");
      continue;
    }
    const int result = m_port.tradeOrder ? m_port.tradeOrder(tv) : 0;
    if (result != kAccepted) add(tv.strCode + " " + tv.strMemo);
  }
  if (!report.empty()) box(report);
}

// Working orders go first, then conditions, each half only when both its listing and its deleting
// callback are set.
void ReplayPositionActions::CancelAllOrders() {
  if (m_port.workingOrders && m_port.cancelOrder)
    for (const EntrustRowInfo& order : m_port.workingOrders()) m_port.cancelOrder(order);
  if (m_port.conditionIds && m_port.deleteCondition)
    for (const int id : m_port.conditionIds()) m_port.deleteCondition(id);
}

// Dispatches on the event number; unknown events do nothing, and the result is 0 in every case.
int ReplayNoticeDispatcher::OnNotify15001(const ReplayNotice& n) {
  const auto running = [this] { return m_port.running && m_port.running(); };
  switch (n.event) {
    case 1:
      if (running()) {
        if (m_port.box) m_port.box(kReplayTextNoCycleWhileRunning);
      } else if (m_port.changeCycle) {
        m_port.changeCycle(n.cycleUnit, n.cycleValue);
      }
      break;
    case 22:
      // Unlike the cycle change above, a contract change during a replay is dropped without a
      // message.
      if (running()) break;
      if (m_port.changeContract) m_port.changeContract(n.code);
      if (m_port.refreshContractChoices) m_port.refreshContractChoices();
      break;
    case 3: {
      const std::int64_t now = m_port.nowSeconds ? m_port.nowSeconds() : 0;
      // Sets the tip once per clock second: events at seconds 100, 100 and 101 set it twice. The
      // first and third get through because the second differs from the one stored.
      if (now != m_lastTipSecond && m_port.setCurveTip) m_port.setCurveTip(Curve_TipText(n.value, n.time));
      m_lastTipSecond = now;
      break;
    }
    case 4:
      if (m_port.openProfitWindow) m_port.openProfitWindow();
      break;
    case 7: {
      const std::string tab = m_port.lowerTab ? m_port.lowerTab() : "";
      // Held as a local copy, so orders sent while closing cannot change the rows being walked.
      const ReplayTable table = m_port.positions ? m_port.positions() : ReplayTable{};
      if (n.button == kReplayCloseAll) {
        m_actions.CloseAllPositions(tab, table);
      } else {
        m_actions.OnCloseButton(n.button, tab, table, m_port.selectedPosition ? m_port.selectedPosition() : -1);
      }
      break;
    }
    case 8:
      if (m_port.upperShowsPolicies && m_port.upperShowsPolicies() && m_port.upperCellAt) {
        const auto [row, column] = m_port.upperCellAt(n.x, n.y);
        // Row 0 is the header and opens nothing.
        if (row > 0 && column >= 0 && m_port.openRunWindow) m_port.openRunWindow(row, column);
      }
      break;
    case 11: {
      const bool onPositions = m_port.lowerTab && m_port.lowerTab() == kReplayTabPosition;
      if (!onPositions || !m_port.cursorInLower || !m_port.cursorInLower() || !m_port.lowerRowAt) break;
      const int row = m_port.lowerRowAt(n.x, n.y);
      const int count = m_port.lowerRowCount ? m_port.lowerRowCount() : 0;
      // Only a click on the last row clears the selection; the test for row >= 0 keeps a miss of
      // -1 from matching an empty list.
      if (row >= 0 && row == count - 1 && m_port.clearLowerSelection) m_port.clearLowerSelection();
      break;
    }
    case 17:
      if (m_port.replayEnded) m_port.replayEnded();
      break;
    case 18:
      // Cancelling comes before the refresh, so the list is redrawn from the state after the
      // cancellations.
      m_actions.CancelAllOrders();
      if (m_port.clearConditionIds) m_port.clearConditionIds();
      if (m_port.refreshUpperList) m_port.refreshUpperList();
      break;
    default:
      break;
  }
  return 0;
}

// No value means an unknown word, which has to stay distinct from 0, the type of 市价.
std::optional<int> Replay_PriceTypeOfWord(const std::string& word) {
  if (word == "排队价") return 5;
  if (word == "对手价") return 2;
  if (word == "市价") return 0;
  if (word == "最新价") return 4;
  return std::nullopt;
}

// Takes the first and last blank-separated words and drops those between: "a b c" gives a and c. A
// single word is returned twice, and blank text gives two empty strings.
std::pair<std::string, std::string> Replay_SplitContractChoice(const std::string& text) {
  std::istringstream in(text);
  std::string word, first, last;
  while (in >> word) {
    if (first.empty()) first = word;
    last = word;
  }
  return {first, last};
}
