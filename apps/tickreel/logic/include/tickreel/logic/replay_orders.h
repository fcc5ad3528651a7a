// Trading by hand in a replay, without widgets: the close buttons of the
// position list (平33%, 平50%, 平100%, 反手, 一键全平) and cancel-all as order
// builders, the window's notification dispatcher (message 15001), and the
// choice pop-ups' texts. Every order is a TradeVar handed to the trading
// core (`ReplayTradePort::tradeOrder`), which fills it against the replayed
// ticks; every refusal is one box with a fixed text and changes nothing.
// Window thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "tickreel/logic/replay_lists.h"
#include "tradeapi/records.h"

inline constexpr const char* kReplayTextPickPosition = "请先点击持仓列表选择持仓！";
inline constexpr const char* kReplayTextZeroLots = "平仓手数不能为0！";
inline constexpr const char* kReplayTextZeroClosePrice = "平仓价格为0不能交易！";
inline constexpr const char* kReplayTextClickPositions = "请先点击持仓！";
inline constexpr const char* kReplayTextNoPositions = "没有持仓单！";
inline constexpr const char* kReplayTextNoCycleWhileRunning = "回放中不可以设置K线周期！";
inline constexpr const char* kReplayReversalMemo = "反手开仓";

// The close buttons of the lower list's tab control.
enum ReplayCloseButton : int {
  kReplayClose33 = 20,
  kReplayClose50 = 21,
  kReplayClose100 = 22,
  kReplayReverse = 23,
  kReplayCloseAll = 24,
};

// What the order builders read and where their orders go.
struct ReplayTradePort {
  // The replay's last tick of a contract (false, or a zero record: none yet).
  std::function<bool(const std::string& code, TickValue& out)> lastTick;
  // The contract's information (name, minimum change, decimals, money per point, margin).
  std::function<InstrumentDetailInfo(const std::string& code)> contract;
  // 14 accepted; another result leaves the reason in the order's memo.
  std::function<int(TradeVar& tv)> tradeOrder;
  // One box, caption "温馨提示", warning icon.
  std::function<void(const std::string& text)> box;
  // Cancel all: the working orders of every contract and the condition orders.
  std::function<std::vector<EntrustRowInfo>()> workingOrders;
  std::function<void(const EntrustRowInfo& order)> cancelOrder;
  std::function<std::vector<int>()> conditionIds;
  std::function<void(int id)> deleteCondition;

  // The trading core (TradeOrder, Trade_GetEntrustRows, Trade_CancelOrder,
  // Trade_GetConditionRows, Trade_DelOneCondition), the contract service and
  // `lastTick` (the engine's); boxes through `box`.
  static ReplayTradePort TradingCore(std::function<bool(const std::string&, TickValue&)> lastTick,
                                     std::function<void(const std::string&)> box);
};

// The close order of a position row (columns 1 合约, 2 名称, 3 多空: "多" or the
// trading core's "开多" long):
// sell to close (4) a long at the last bid, buy to close (2) a short at the
// last ask, 2 × the minimum change of slippage; a reversal 3 ×, condition
// kind 11 and the memo "反手开仓". Price 0 without a tick.
TradeVar Replay_PositionCloseOrder(const std::vector<std::string>& row, int lots, bool reversal,
                                   const ReplayTradePort& port);

class ReplayPositionActions {
 public:
  explicit ReplayPositionActions(ReplayTradePort port) : m_port(std::move(port)) {}

  // Buttons 20..23 on the lower list showing `activeTab`, its table `positions`
  // (the header first, the totals row "统计" last when the core adds one: never
  // a position) and the first selected row (-1: none).
  void OnCloseButton(int id, const std::string& activeTab, const ReplayTable& positions, int selectedRow);
  // Button 24: every row closed with all its lots; problems in one box.
  void CloseAllPositions(const std::string& activeTab, const ReplayTable& positions);
  // Every working order cancelled, every condition order deleted.
  void CancelAllOrders();

  ReplayTradePort& Port() { return m_port; }

 private:
  ReplayTradePort m_port;
};

// One message 15001: its event (wParam) and the data its lParam carried.
struct ReplayNotice {
  int event = 0;
  int cycleUnit = 0, cycleValue = 0;  // 1
  double value = 0, time = 0;         // 3: the hovered point
  int button = 0;                     // 7: 20..24
  int x = 0, y = 0;                   // 8, 9, 10, 11: list client coordinates
  std::string name, code;             // 22: the contract pair
};

// The window's side of the dispatcher; an unset member does nothing.
struct ReplayNoticePort {
  std::function<bool()> running;
  std::function<void(const std::string& text)> box;
  std::function<std::int64_t()> nowSeconds;
  // 1, 22: the focused chart pane.
  std::function<void(int unit, int value)> changeCycle;
  std::function<void(const std::string& code)> changeContract;
  std::function<void()> refreshContractChoices;
  // 3, 4: the curve's tip, the one real-time profit window.
  std::function<void(const std::string& tip)> setCurveTip;
  std::function<void()> openProfitWindow;
  // 8, 11: the lists. The upper list on "策略运行" with the cursor over it:
  // the cell at a point (row, column; row -1 none) and its run window.
  std::function<bool()> upperShowsPolicies;
  std::function<std::pair<int, int>(int x, int y)> upperCellAt;
  std::function<void(int row, int column)> openRunWindow;
  // The lower list: its tab, whether the cursor is over it, the row at a
  // point (-1 none), its row count, its table and first selected row.
  std::function<std::string()> lowerTab;
  std::function<bool()> cursorInLower;
  std::function<int(int x, int y)> lowerRowAt;
  std::function<int()> lowerRowCount;
  std::function<void()> clearLowerSelection;
  std::function<ReplayTable()> positions;
  std::function<int()> selectedPosition;
  // 18: the condition ids of the upper list emptied, the list refreshed.
  std::function<void()> clearConditionIds;
  std::function<void()> refreshUpperList;
  // 17: the end of the replay (controls enabled, timer 1511, progress 0, engine stopped).
  std::function<void()> replayEnded;
};

class ReplayNoticeDispatcher {
 public:
  ReplayNoticeDispatcher(ReplayNoticePort port, ReplayPositionActions& actions)
      : m_port(std::move(port)), m_actions(actions) {}
  // Events 1, 3, 4, 7, 8, 11, 17, 18, 22 acted on; the others ignored. Always 0.
  int OnNotify15001(const ReplayNotice& notice);

 private:
  ReplayNoticePort m_port;
  ReplayPositionActions& m_actions;
  std::int64_t m_lastTipSecond = -1;
};

// ---- the choice pop-ups -------------------------------------------------------------

inline constexpr const char* kReplayTextPickContract = "请选择合约！";
// The price-type pop-up's buttons (message 15001/19 with the word) and the
// lot pop-up's (15001/20 with the count).
inline constexpr std::array<const char*, 3> kReplayPriceWords = {"排队价", "对手价", "最新价"};
inline constexpr std::array<int, 4> kReplayLotChoices = {1, 2, 3, 5};
// The price type of a word: 排队价 5, 对手价 2, 市价 0, 最新价 4; none for another text.
std::optional<int> Replay_PriceTypeOfWord(const std::string& word);
// An entry of the contract choice list (name, blanks, code): the first word
// and the last, split on blanks; both empty for a blank text.
std::pair<std::string, std::string> Replay_SplitContractChoice(const std::string& text);
