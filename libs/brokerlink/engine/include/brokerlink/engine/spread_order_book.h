// The spread order book of one engine: the combination orders sent as two or
// three single orders, with each leg's orders and their last messages, and
// the spread positions their fills made. Every 2000 ms (its own clock) the
// book refreshes the legs from the engine's last messages: a combination
// whose legs are all filled becomes a spread position (opening) or removes
// the one it closes (closing) and leaves the book. Positions are priced from
// the last-tick store. Own lock, any thread; the engine's last-message map
// and the tick store are read under their own locks while it is held.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "brokerlink/engine/last_tick_store.h"
#include "tradeapi/records.h"

namespace brokerlink {

// A combination of two or three legs as the engine works with it. Leg n's
// volume is the lots sent for it (leg 2 of three legs: twice nVolume).
struct CombinationOrder {
  std::string strSpreadCode;
  std::string strLeg1Code;
  int nLeg1Volume = 0;
  double dLeg1Price = 0;
  int nLeg1Direction = 0;
  std::string strLeg2Code;
  int nLeg2Volume = 0;
  double dLeg2Price = 0;
  int nLeg2Direction = 0;
  std::string strLeg3Code;  // empty: two legs
  int nLeg3Volume = 0;
  double dLeg3Price = 0;
  int nLeg3Direction = 0;
  double dSpreadPrice = 0;
  int nVolume = 0;
  int nTradedVolume = 0;
  int nDirection = 0;  // 1 open short, 2 close short, 3 open long, 4 close long
  int nPriceTicks = 3;
  // Before storing, for a closing combination: the key of the spread
  // position it closes (may be empty). In the book: the entry's own key.
  std::string strKey;
  std::string strRemark;

  bool HasLeg3() const { return !strLeg3Code.empty(); }
  const std::string& LegCode(int leg) const;
  int LegVolume(int leg) const;
};

// One leg of a stored combination: its orders (one, or the pieces of a
// split close) with the last message of each.
struct SpreadLegSlot {
  int orderRef = 0;                 // the leg's (last) order; 0: none
  std::vector<int> pieceRefs;       // every order of the leg, orderRef last
  std::vector<TradeRspMsg> pieces;  // the last message of each, same order
  int closeRef = 0;                 // the market close of a cancel, 0: none
  std::string note;                 // a failure shown in place of the state

  // The lots traded over all pieces (the orders' cumulative fills).
  int Traded() const;
  // Some piece is still working (its last message is 7).
  bool Working() const;
  // The last message of the leg's last order.
  const TradeRspMsg& Last() const;
};

struct SpreadOrderEntry {
  CombinationOrder order;
  std::array<SpreadLegSlot, 3> slots;
  std::string openKey;        // closing: the key of the position it closes
  std::string orderDateTime;  // "YYYY-MM-DD hh:mm:ss" at storing
  std::string orderTime;      // "hh:mm:ss" at storing
  bool cancelled = false;     // kept after a cancel: never becomes a position

  bool LegFilled(int leg) const;
};

struct SpreadPosition {
  CombinationOrder order;  // fill prices, the legs' directions, nTradedVolume = nVolume
  double dTradePrice = 0;
  double dProfit = 0;
  bool bNoQuote = false;  // a leg had no tick at the last pricing
  std::string strOpenTime;
  std::string strLegs;
};

class SpreadOrderBook {
 public:
  struct Clock {
    std::function<std::int64_t()> steadyMs;  // milliseconds of a steady clock
    std::function<std::string()> nowText;    // "YYYY-MM-DD hh:mm:ss"
  };
  // The last message of an order reference (out untouched without one).
  using LastMessage = std::function<void(int orderRef, TradeRspMsg& out)>;
  static constexpr std::int64_t kRebuildMs = 2000;

  explicit SpreadOrderBook(Clock clock);

  // Stores a combination under a new key ("%04d%02d%02d%02d%02d%02d" of now
  // and a six-digit sequence, so two in one second keep two entries) with
  // the orders of each leg; a closing one keeps order.strKey as its open key.
  // Returns the key.
  std::string Store(const CombinationOrder& order, const std::array<std::vector<int>, 3>& legRefs,
                    const std::array<std::string, 3>& notes = {});
  std::string Store(const CombinationOrder& order, int ref1, int ref2, int ref3);
  // Copies the entry of `key` into out; false (out untouched) without one.
  bool Find(const std::string& key, SpreadOrderEntry& out) const;
  // Replaces the entry of `key` when it is still there.
  void Update(const SpreadOrderEntry& entry);
  void Remove(const std::string& key);

  // At most once every kRebuildMs (the first call runs): legs refreshed,
  // filled combinations turned into or out of positions, positions priced.
  void Rebuild(const LastMessage& lastMessage, const LastTickStore* ticks);
  // The slots of `entry` refreshed from the engine's last messages.
  static void Refresh(SpreadOrderEntry& entry, const LastMessage& lastMessage);

  void GetEntrustData(std::vector<BrokerlinkApi::FutureSpreadEntrustDataType>& list) const;
  void GetPositionData(std::vector<BrokerlinkApi::FutureSpreadPositionDataType>& list) const;
  size_t EntryCount() const;
  size_t PositionCount() const;

  // The state text of a leg: its note; "已成交" when filled; "部分成交%d手"
  // with lots traded; else "挂单中".
  static std::string StateText(const SpreadOrderEntry& entry, int leg);

 private:
  void MakePosition(const std::string& key, const SpreadOrderEntry& entry);
  void ClosePosition(const SpreadOrderEntry& entry);
  void PricePositions(const LastTickStore* ticks);

  Clock m_clock;
  mutable std::mutex m_lock;
  std::map<std::string, SpreadOrderEntry> m_orders;
  std::map<std::string, SpreadPosition> m_positions;
  std::int64_t m_lastRebuildMs = -1;  // -1: none yet
  unsigned m_sequence = 0;
};

}  // namespace brokerlink
