// The process-wide trading state: the trading environment (history playback
// with local matching, live quotes with local matching, or the broker
// account), the playback flags, the list refresh flags, the trading-allowed
// flag of the risk settings, the order-line queue read by the chart's line
// worker, and the order sound player. Every flag is an atomic: any thread
// may read or write it; readers take a value at most one timer tick old.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/loopthread.h"
#include "tradeapi/queue.h"
#include "tradeapi/records.h"

enum TradeEnvType {
  ENV_HIS_SIM = 0,   // history playback, local matching
  ENV_REAL_SIM = 1,  // live quotes, local simulated matching
  ENV_REAL = 2,      // broker account
  ENV_NONE = 3,      // none chosen yet (start and exit)
};

// The current environment (a TradeEnvType); TradeSetEnv is the one that
// changes it.
extern std::atomic<int> tradeEnv;
// 2 while the playback window's "策略自动交易" box is ticked, else 0.
extern std::atomic<int> playbackAutoTrade;
// -1 while a market playback runs: every strategy signal counts for the
// model id -1 (the playback's default settings record).
extern std::atomic<int> playbackModelMarker;
// High-speed playback: orders fill at once against the current tick.
extern std::atomic<bool> bHighSpeedPlayback;
// Edge triggers of the windows: set here, tested and cleared by the
// trade-list, position-detail and profit-curve windows.
extern std::atomic<bool> bRefreshTradeList;
extern std::atomic<bool> bRefreshPositionDetail;
// The profit curve's change mark, read by more than one window: setting it
// also counts a change, so a reader that must not take the mark from the
// others keeps the count it saw last (`Changes`) instead of clearing it.
// Any thread.
class ChangeMark {
 public:
  ChangeMark& operator=(bool on) {
    if (on) m_changes.fetch_add(1);
    m_flag.store(on);
    return *this;
  }
  bool exchange(bool on) {
    if (on) m_changes.fetch_add(1);
    return m_flag.exchange(on);
  }
  bool load() const { return m_flag.load(); }
  // Read as the flag it replaces (`bRefreshMoneyCurve && ...`, chained sets).
  operator bool() const { return load(); }
  std::uint64_t Changes() const { return m_changes.load(); }

 private:
  std::atomic<bool> m_flag{false};
  std::atomic<std::uint64_t> m_changes{0};
};
extern ChangeMark bRefreshMoneyCurve;
// Raised by the history cleaning (outside playback): the note list reloads
// both of its lists, laid out anew, at its next refresh and clears it.
extern std::atomic<bool> bReloadNoteList;
// Raised by history cleaning (outside playback): the profit-curve window
// reloads its curve at its next tick and clears it.
extern std::atomic<bool> bReloadMoneyCurve;

// The risk settings' "canTrade": while false, opening orders of the broker
// account are refused. Allowed until the risk settings say otherwise.
void Trade_SetCanTrade(bool allowed);
bool Trade_GetCanTrade();

// Order-line operations (`TradeVar::tradeListType`) of the chart's line worker.
inline constexpr int kLineErase = 2;
inline constexpr int kLineDrawCondition = 3;
inline constexpr int kLineEraseAll = 4;
// The order-line queue: what the chart's line worker draws or erases.
TwoLevelQueue<TradeVar>& Trade_GetOrderLineQueue();

// The order sound player of the process.
OrderSoundPlayer& Trade_GetSoundPlayer();
