/*
 * Follows combination orders of two or three legs from sending to fill and keeps the resulting
 * spread positions. Store files an order under a new key, and Rebuild pulls in the latest messages
 * of its pieces. Once all legs are filled, Rebuild turns an opening order into a position or lets
 * a closing one remove a position, then prices what is left. Orders and positions share m_lock;
 * the private steps called from Rebuild rely on it being held.
 */
#include "brokerlink/engine/spread_order_book.h"

#include <algorithm>
#include <cmath>

#include "brokerlink/engine/records_text.h"
#include "foundation/text.h"

namespace brokerlink {

namespace {

bool IsOpening(int direction) { return direction == 3 || direction == 1; }
bool IsClosing(int direction) { return direction == 4 || direction == 2; }

// The position direction a closing combination takes away.
int OpeningOf(int closing) { return closing == 4 ? 3 : closing == 2 ? 1 : 0; }

// A message's lots traded so far: the order's cumulative fill, or the fill
// of the message when a gateway sends only that.
int TradedOf(const TradeRspMsg& m) { return std::max(std::max(m.tradedVolume, m.realTradeVolume), 0); }

std::string Digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// The fill price of a leg: its pieces' last fill prices weighted by their lots.
double FillPrice(const SpreadLegSlot& slot) {
  double sum = 0;
  int lots = 0;
  // Pieces with 2 lots at 10 and 1 lot at 13 give 11. A piece without fills has no weight, and a
  // leg without any gives 0.
  for (const TradeRspMsg& m : slot.pieces) {
    const int traded = TradedOf(m);
    sum += m.tradePrice * traded;
    lots += traded;
  }
  return lots > 0 ? sum / lots : 0;
}

}  // namespace

// Legs count from 1 here, while the slots array counts from 0. Any number other than 1 or 2 means
// leg 3.
const std::string& CombinationOrder::LegCode(int leg) const {
  return leg == 1 ? strLeg1Code : leg == 2 ? strLeg2Code : strLeg3Code;
}

int CombinationOrder::LegVolume(int leg) const {
  return leg == 1 ? nLeg1Volume : leg == 2 ? nLeg2Volume : nLeg3Volume;
}

int SpreadLegSlot::Traded() const {
  int sum = 0;
  for (const TradeRspMsg& m : pieces) sum += TradedOf(m);
  return sum;
}

// True while the last message of at least one piece is still MSG_ENTRUST.
bool SpreadLegSlot::Working() const {
  return std::any_of(pieces.begin(), pieces.end(), [](const TradeRspMsg& m) { return m.rspMsgType == MSG_ENTRUST; });
}

// The shared empty message keeps the returned reference valid for a leg without pieces.
const TradeRspMsg& SpreadLegSlot::Last() const {
  static const TradeRspMsg kNone;
  return pieces.empty() ? kNone : pieces.back();
}

// A missing third leg counts as filled, so callers can ask for all three legs whatever the order's
// shape. A leg without a reference or with volume 0 is never filled, which keeps its order in the
// book.
bool SpreadOrderEntry::LegFilled(int leg) const {
  if (leg == 3 && !order.HasLeg3()) return true;
  const SpreadLegSlot& slot = slots[leg - 1];
  const int volume = order.LegVolume(leg);
  return slot.orderRef != 0 && volume > 0 && slot.Traded() >= volume;
}

SpreadOrderBook::SpreadOrderBook(Clock clock) : m_clock(std::move(clock)) {}

// Short form for legs sent as one piece each; a reference of 0 means the leg has none.
std::string SpreadOrderBook::Store(const CombinationOrder& order, int ref1, int ref2, int ref3) {
  std::array<std::vector<int>, 3> refs;
  const int given[3] = {ref1, ref2, ref3};
  for (int i = 0; i < 3; ++i)
    if (given[i] != 0) refs[i].push_back(given[i]);
  return Store(order, refs);
}

// Files the order with one slot per leg and one message per piece, and returns its new key. The
// key in the given order is replaced in the stored copy.
std::string SpreadOrderBook::Store(const CombinationOrder& order, const std::array<std::vector<int>, 3>& legRefs,
                                   const std::array<std::string, 3>& notes) {
  const std::string now = m_clock.nowText ? m_clock.nowText() : std::string();
  std::lock_guard lock(m_lock);
  // Up to 14 digits of the time text, then a six-digit counter that wraps after 999999. The
  // seventh order ends in 000007, so orders made within the same second still differ.
  const std::string key = Digits(now).substr(0, 14) + Str_Format("%06u", ++m_sequence % 1000000u);
  SpreadOrderEntry entry;
  entry.order = order;
  // A closing order arrives with the key of the position it closes. It must be saved before the
  // next line overwrites it.
  if (IsClosing(order.nDirection)) entry.openKey = order.strKey;
  entry.order.strKey = key;
  for (size_t i = 0; i < 3; ++i) {
    SpreadLegSlot& slot = entry.slots[i];
    for (int ref : legRefs[i]) {
      if (ref == 0) continue;
      slot.pieceRefs.push_back(ref);
      // A placeholder that knows only its reference keeps pieces and pieceRefs equally long;
      // Refresh walks both with one index.
      TradeRspMsg none;
      none.orderRef = ref;
      slot.pieces.push_back(none);
    }
    slot.orderRef = slot.pieceRefs.empty() ? 0 : slot.pieceRefs.back();
    slot.note = notes[i];
  }
  entry.orderDateTime = now;
  // The last eight characters, the clock part when the text ends in a time like 09:30:00.
  entry.orderTime = now.size() >= 8 ? now.substr(now.size() - 8) : now;
  m_orders[key] = std::move(entry);
  return key;
}

// Hands out a copy, so changes to it reach the book only through Update.
bool SpreadOrderBook::Find(const std::string& key, SpreadOrderEntry& out) const {
  std::lock_guard lock(m_lock);
  const auto it = m_orders.find(key);
  if (it == m_orders.end()) return false;
  out = it->second;
  return true;
}

// Replaces the stored entry as a whole. A key that has left the book is ignored, so a filled or
// removed order is not brought back.
void SpreadOrderBook::Update(const SpreadOrderEntry& entry) {
  std::lock_guard lock(m_lock);
  const auto it = m_orders.find(entry.order.strKey);
  if (it != m_orders.end()) it->second = entry;
}

void SpreadOrderBook::Remove(const std::string& key) {
  std::lock_guard lock(m_lock);
  m_orders.erase(key);
}

size_t SpreadOrderBook::EntryCount() const {
  std::lock_guard lock(m_lock);
  return m_orders.size();
}

size_t SpreadOrderBook::PositionCount() const {
  std::lock_guard lock(m_lock);
  return m_positions.size();
}

void SpreadOrderBook::Refresh(SpreadOrderEntry& entry, const LastMessage& lastMessage) {
  if (!lastMessage) return;
  for (SpreadLegSlot& slot : entry.slots) {
    for (size_t i = 0; i < slot.pieceRefs.size(); ++i) {
      // Starts from the stored message, so whatever lastMessage leaves unset keeps its earlier
      // value.
      TradeRspMsg m = slot.pieces[i];
      lastMessage(slot.pieceRefs[i], m);
      // A late message never takes back lots already seen traded.
      const int before = TradedOf(slot.pieces[i]);
      slot.pieces[i] = m;
      // With 5 lots seen and a new message that says 3, the count stays at 5 while the other
      // fields are the new ones.
      if (TradedOf(m) < before) slot.pieces[i].tradedVolume = before;
    }
  }
}

// One pass over the book, skipped when the last one was less than kRebuildMs ago; a negative
// m_lastRebuildMs lets the first through. lastMessage is called with m_lock held.
void SpreadOrderBook::Rebuild(const LastMessage& lastMessage, const LastTickStore* ticks) {
  const std::int64_t now = m_clock.steadyMs ? m_clock.steadyMs() : 0;
  std::lock_guard lock(m_lock);
  if (m_lastRebuildMs >= 0 && now - m_lastRebuildMs < kRebuildMs) return;
  m_lastRebuildMs = now;
  // Finished keys are collected first, because erasing inside the loop would invalidate its
  // iterator.
  std::vector<std::string> done;
  for (auto& [key, entry] : m_orders) {
    Refresh(entry, lastMessage);
    // Tested after Refresh, so a cancelled order still shows its latest fills but never becomes a
    // position.
    if (entry.cancelled) continue;
    if (!entry.LegFilled(1) || !entry.LegFilled(2) || !entry.LegFilled(3)) continue;
    if (IsOpening(entry.order.nDirection)) {
      // The position takes over the order's key, the one a closing order can name later.
      MakePosition(key, entry);
      done.push_back(key);
    } else if (IsClosing(entry.order.nDirection)) {
      ClosePosition(entry);
      done.push_back(key);
    }
  }
  for (const std::string& key : done) m_orders.erase(key);
  // Comes last, so a position made in this pass is priced at once.
  PricePositions(ticks);
}

// Copies the order, then replaces the leg prices with the real fill prices and the leg directions
// with those of the last messages.
void SpreadOrderBook::MakePosition(const std::string& key, const SpreadOrderEntry& entry) {
  SpreadPosition p;
  p.order = entry.order;
  const int legs = entry.order.HasLeg3() ? 3 : 2;
  double* prices[3] = {&p.order.dLeg1Price, &p.order.dLeg2Price, &p.order.dLeg3Price};
  int* directions[3] = {&p.order.nLeg1Direction, &p.order.nLeg2Direction, &p.order.nLeg3Direction};
  for (int i = 0; i < legs; ++i) {
    const SpreadLegSlot& slot = entry.slots[static_cast<size_t>(i)];
    *prices[i] = FillPrice(slot);
    *directions[i] = slot.Last().direction;
    if (i > 0) p.strLegs += ",";
    p.strLegs += Str_Format("%s:%d手", entry.order.LegCode(i + 1).c_str(), slot.Traded());
  }
  // GetPositionData shows this count as the usable volume, so a new position is usable whole.
  p.order.nTradedVolume = p.order.nVolume;
  // Three legs count the middle one twice: 100, 101 and 104 give 100 + 104 - 202 = 2. Two legs at
  // 100 and 97 give 3.
  p.dTradePrice = legs == 3 ? p.order.dLeg1Price + p.order.dLeg3Price - 2 * p.order.dLeg2Price
                            : p.order.dLeg1Price - p.order.dLeg2Price;
  p.strOpenTime = m_clock.nowText ? m_clock.nowText() : std::string();
  m_positions[key] = std::move(p);
}

void SpreadOrderBook::ClosePosition(const SpreadOrderEntry& entry) {
  // A given key decides alone: if no position has it, nothing is removed and no similar position
  // is searched for.
  if (!entry.openKey.empty()) {
    m_positions.erase(entry.openKey);
    return;
  }
  // Without the key: the oldest position of the same legs, the side this
  // combination closes and the same volume.
  const CombinationOrder& c = entry.order;
  for (auto it = m_positions.begin(); it != m_positions.end(); ++it) {
    const CombinationOrder& o = it->second.order;
    if (o.strLeg1Code == c.strLeg1Code && o.strLeg2Code == c.strLeg2Code && o.strLeg3Code == c.strLeg3Code &&
        o.nDirection == OpeningOf(c.nDirection) && o.nVolume == c.nVolume) {
      // The erase invalidates the iterator, so the search must end here, and one order closes one
      // position.
      m_positions.erase(it);
      return;
    }
  }
}

// Sets each position's profit in price points, without the contract multiple. Legs lacking a
// usable quote are left out and flagged, so the profit then covers only the remaining legs.
void SpreadOrderBook::PricePositions(const LastTickStore* ticks) {
  for (auto& [key, p] : m_positions) {
    const CombinationOrder& o = p.order;
    const int legs = o.HasLeg3() ? 3 : 2;
    const double prices[3] = {o.dLeg1Price, o.dLeg2Price, o.dLeg3Price};
    const int directions[3] = {o.nLeg1Direction, o.nLeg2Direction, o.nLeg3Direction};
    double profit = 0;
    bool noQuote = false;
    for (int i = 0; i < legs; ++i) {
      BrokerlinkApi::TickData tick;
      if (!ticks || !ticks->Get(o.LegCode(i + 1), tick) || !std::isfinite(tick.lastPrice) || tick.lastPrice <= 0) {
        noQuote = true;  // left out: no price to mark the leg with
        continue;
      }
      // Each leg in proportion to its lots, as the spread price counts them.
      const double weight = o.nVolume > 0 ? static_cast<double>(o.LegVolume(i + 1)) / o.nVolume : 1.0;
      const double move = tick.lastPrice - prices[i];
      profit += (directions[i] == 3 ? move : -move) * weight;
    }
    p.dProfit = profit;
    p.bNoQuote = noQuote;
  }
}

// The first match wins: a note hides the fill state, then filled, then partly filled with the lots
// so far, then working.
std::string SpreadOrderBook::StateText(const SpreadOrderEntry& entry, int leg) {
  const SpreadLegSlot& slot = entry.slots[static_cast<size_t>(leg - 1)];
  if (!slot.note.empty()) return slot.note;
  if (entry.LegFilled(leg)) return "已成交";
  const int traded = slot.Traded();
  if (traded > 0) return Str_Format("部分成交%d手", traded);
  return "挂单中";
}

// Appends a row per order still in the book; completed orders have already left it in Rebuild.
void SpreadOrderBook::GetEntrustData(std::vector<BrokerlinkApi::FutureSpreadEntrustDataType>& list) const {
  std::lock_guard lock(m_lock);
  for (const auto& [key, e] : m_orders) {
    BrokerlinkApi::FutureSpreadEntrustDataType r;
    r.strTime = e.orderTime;
    r.strSpreadCode = e.order.strSpreadCode;
    r.strOrder1State = StateText(e, 1);
    r.strOrder2State = StateText(e, 2);
    if (e.order.HasLeg3()) r.strOrder3State = StateText(e, 3);
    r.strDirection = DirectionText(e.order.nDirection);
    r.strPrice = PriceText(e.order.dSpreadPrice);
    r.strVolume = IntText(e.order.nVolume);
    // The leg that lags behind sets the figure: fills of 3 and 1 lots show 1.
    int smallest = std::min(e.slots[0].Traded(), e.slots[1].Traded());
    if (e.order.HasLeg3()) smallest = std::min(smallest, e.slots[2].Traded());
    r.strTradedVolume = IntText(smallest);
    r.strKey = key;
    r.strRemark = e.order.strRemark;
    list.push_back(std::move(r));
  }
}

// Appends a row per open position, with the profit as of the last pricing pass.
void SpreadOrderBook::GetPositionData(std::vector<BrokerlinkApi::FutureSpreadPositionDataType>& list) const {
  std::lock_guard lock(m_lock);
  for (const auto& [key, p] : m_positions) {
    BrokerlinkApi::FutureSpreadPositionDataType r;
    r.strSpreadCode = p.order.strSpreadCode;
    r.strDirection = DirectionText(p.order.nDirection);
    r.strVolume = IntText(p.order.nVolume);
    r.strUsableVolume = IntText(p.order.nTradedVolume);
    r.strSpreadPrice = PriceText(p.dTradePrice);
    r.strProfit = PriceText(p.dProfit);
    r.strLegs = p.strLegs;
    r.strTime = p.strOpenTime;
    r.strKey = key;
    r.strRemark = p.order.strRemark;
    // The mark goes into the row only, not the stored remark, so it disappears once all legs have
    // quotes again.
    if (p.bNoQuote) r.strRemark += r.strRemark.empty() ? "无行情" : " 无行情";
    list.push_back(std::move(r));
  }
}

}  // namespace brokerlink
