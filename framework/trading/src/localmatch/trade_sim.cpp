// Local simulated matching.
#include "trading/trade_sim.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "trading/order_entry.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

namespace {

// Matches orders locally against incoming quotes and keeps the simulated account. SimEntrust parks
// an order in its contract's book, where price ladders find the orders a quote crosses; SimTrade
// fills at once; SimCancel gives the frozen money or lots back. Matching, account changes and the
// books share m_lock, while finished fills wait in m_fills until RecordFills hands them to the
// manager outside that lock. Orders are known by an ever-growing index, and much of the code
// relies on lists being sorted by it.
constexpr double kEps = 1e-8;

// Directions 3 and 1 open a long and a short, 4 and 2 close them. Selling is therefore 1 and 4,
// buying 2 and 3.
bool IsOpening(int direction) { return direction == 1 || direction == 3; }
bool IsClosing(int direction) { return direction == 2 || direction == 4; }
bool IsSelling(int direction) { return direction == 1 || direction == 4; }
bool IsBuying(int direction) { return direction == 2 || direction == 3; }

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A price a quote may fill at: a number, and not 0 (a damaged or missing
// field reads as 0).
bool Usable(double price) { return std::isfinite(price) && price != 0; }

// The fill price of a waiting order (`direction`, `limit`) on a quote; false
// when it does not fill. A quote without a usable last price fills nothing;
// without a usable bid (ask) it fills no sell (buy).
bool FillPrice(int direction, double limit, const QuoteRecord& q, double& price) {
  const double last = q.close;
  if (!Usable(last)) return false;
  if (IsSelling(direction)) {
    const double bid = q.bidPrice[0];
    if (!Usable(bid)) return false;
    // The bid is tried before the last price. A sell at 100 with bid 101 and last 102 fills at
    // 101; with bid 99 and last 100 it fills at 100. kEps lets prices that differ only by rounding
    // count as equal.
    if (limit < bid + kEps) price = bid;
    else if (limit < last + kEps) price = last;
    else return false;
    return true;
  }
  if (IsBuying(direction)) {
    const double ask = q.askPrice[0];
    if (!Usable(ask)) return false;
    if (limit > ask - kEps) price = ask;
    else if (limit > last - kEps) price = last;
    else return false;
    return true;
  }
  return false;
}

using Level = std::vector<std::uint32_t>;

// Puts order `i` (the newest) at the end of its price level.
template <class Ladder>
void EnterLadder(Ladder& ladder, double price, std::uint32_t i, std::vector<Level>& spare) {
  const auto [level, added] = ladder.try_emplace(price);
  // A new level takes over the storage of an emptied one, which saves an allocation when prices
  // come and go.
  if (added && !spare.empty()) {
    level->second = std::move(spare.back());
    spare.pop_back();
  }
  level->second.push_back(i);
}

// Takes the levels from the best one while `crosses(price)`: their orders
// go to `out`, the levels' memory to `spare`.
template <class Ladder, class Crosses>
void TakeLevels(Ladder& ladder, Crosses crosses, std::vector<std::uint32_t>& out, std::vector<Level>& spare) {
  auto level = ladder.begin();
  // Stops at the first level that does not cross, which is right only while the ladder is sorted
  // with its best price first.
  for (; level != ladder.end() && crosses(level->first); ++level) {
    out.insert(out.end(), level->second.begin(), level->second.end());
    level->second.clear();
    spare.push_back(std::move(level->second));
  }
  ladder.erase(ladder.begin(), level);
}

// Takes order `i` off its level, if it stands there.
template <class Ladder>
void LeaveLadder(Ladder& ladder, double price, std::uint32_t i, std::vector<Level>& spare) {
  const auto level = ladder.find(price);
  if (level == ladder.end()) return;
  Level& orders = level->second;
  // The binary search works because EnterLadder appends ever higher indexes, so each level is
  // ascending. Not finding the order is normal: SimCancel tries both ladders without asking for
  // the side.
  const auto at = std::lower_bound(orders.begin(), orders.end(), i);
  if (at == orders.end() || *at != i) return;
  orders.erase(at);
  if (!orders.empty()) return;
  spare.push_back(std::move(orders));
  ladder.erase(level);
}

}  // namespace

TradeSimClass::TradeSimClass(CPolicyTradeClass& manager) : m_manager(manager), m_clock(SteadyMs) {}

TradeSimClass::~TradeSimClass() { Stop(); }

// An account with both balances at 0 counts as never funded and gets the default capital; one that
// was already reset keeps its state. The lock is released before Reset, which takes it itself.
void TradeSimClass::Start() {
  m_userId = CFuturesInstrumentInfo::GetUserId();
  bool empty = false;
  {
    std::lock_guard lock(m_lock);
    empty = m_account.Balance == 0 && m_account.PreBalance == 0;
  }
  if (empty) Reset(kDefaultSimCapital);
  m_worker.Start(
      [this](void*) {
        HandleSimTrade();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
      },
      "HandleTradeSimCallback处理模拟等");
}

void TradeSimClass::Stop() { m_worker.Stop(); }

// Starts a new account and forgets orders, books, fills not yet recorded and queued quotes.
// m_lastReportNo is left alone, so report numbers keep rising across resets. Contract parameters
// are read afresh, as BookOf builds each book anew.
void TradeSimClass::Reset(double capital) {
  {
    std::lock_guard lock(m_lock);
    m_account = TradeAccountInfo();
    m_account.PreBalance = m_account.Balance = m_account.Available = m_account.WithdrawQuota = capital;
    m_frozenMargin = 0;
    // The books have to go before the pool's memory is released, because their ladders live in it.
    m_books.clear();
    m_pool.release();  // the ladders are gone with the books
    m_orderNumbers.clear();
    // A few blocks stay for the next run; a long run's memory goes.
    if (m_orderBlocks.size() > 8) m_orderBlocks.resize(8);
    m_waitingOrders.clear();
    m_freeSlots.clear();
    m_fills.clear();
    m_fillsHead = 0;
    g_pInstrumentClass->ReadInstrumentConfigSim();
    // The curve of the new account only: its first point is the new account.
    m_manager.Money().ClearCurve();
    PublishAccount();
  }
  m_quotes.Clear();
}

void TradeSimClass::SetMillisecondClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(m_lock);
  // An empty function brings the steady clock back, so m_clock can be called without a check.
  m_clock = clock ? std::move(clock) : std::function<std::int64_t()>(SteadyMs);
}

void TradeSimClass::SetAccountRecorder(std::function<void(const TradeAccountInfo&)> recorder) {
  std::lock_guard lock(m_lock);
  m_accountRecorder = std::move(recorder);
}

std::string TradeSimClass::NewReportNo() {
  std::lock_guard lock(m_lock);
  const std::int64_t now = m_clock();
  // The clock gives the number unless it has not moved past the last one: after 5000, a clock
  // still at 5000 gives 5001. IndexOf depends on these numbers strictly rising.
  m_lastReportNo = now > m_lastReportNo ? now : m_lastReportNo + 1;
  return std::to_string(m_lastReportNo);
}

// Finds a contract's book or creates it, with m_lock held. Multiplier, margin ratios and tick
// value are read once at creation and stay with the book until Reset.
TradeSimClass::ContractBook& TradeSimClass::BookOf(std::string_view code) {
  const auto found = m_books.find(code);
  if (found != m_books.end()) return found->second;
  ContractBook& book = m_books.try_emplace(std::string(code), &m_pool).first->second;
  book.code = std::string(code);
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(book.code, info);
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(book.code, detail);
  Params& p = book.params;
  p.multiple = info.nVolumeMultiple;
  p.longRatio = info.dLongMarginRatio;
  p.shortRatio = info.dShortMarginRatio;
  p.info = std::move(info);
  p.onePriceMoney = detail.dOnePriceMoney;
  return book;
}

const FeeInfo& TradeSimClass::FeeOf(const std::string& code, Params& p) {
  // Fills of one pass share the answer.
  if (!p.feeKnown && p.feeAskedInPass != m_passNo) {
    p.feeKnown = CFuturesInstrumentInfo::GetFeeInfo(code, p.fee);
    p.feeAskedInPass = m_passNo;
  }
  return p.fee;
}

const std::string& TradeSimClass::TimeText(std::int64_t t) {
  // Remembers the last time converted, as many orders share one quote time. The reference holds
  // the text only until a call with another time.
  if (t != m_timeTextOf) {
    m_timeText = Time_TimeToString(t, 0);
    m_timeTextOf = t;
  }
  return m_timeText;
}

std::int64_t TradeSimClass::IndexOf(std::int64_t number) const {
  // Binary search over the ascending report numbers; -1 means no such order, and the position
  // found is also the order's index in the blocks.
  const auto at = std::lower_bound(m_orderNumbers.begin(), m_orderNumbers.end(), number);
  if (at == m_orderNumbers.end() || *at != number) return -1;
  return at - m_orderNumbers.begin();
}

std::uint32_t TradeSimClass::AddOrder(std::int64_t number) {
  // Numbers only grow (m_lastReportNo), so appending keeps the list sorted.
  const auto i = static_cast<std::uint32_t>(m_orderNumbers.size());
  // Orders live in fixed blocks, so adding one does not move the others. After Reset up to 8 old
  // blocks are still there and are used again before a new one is allocated; SimEntrust overwrites
  // the fields of the old entry.
  if (i / kOrderBlock == m_orderBlocks.size()) m_orderBlocks.push_back(std::make_unique<SimOrder[]>(kOrderBlock));
  m_orderNumbers.push_back(number);
  return i;
}

// Called with m_lock held. The frozen margin is kept in its own member and copied into the account
// here, just before the manager and the recorder see it.
void TradeSimClass::PublishAccount() {
  m_account.FrozenMargin = m_frozenMargin;
  m_manager.SetAccount(m_account);
  if (m_accountRecorder) m_accountRecorder(m_account);
}

bool TradeSimClass::CheckMargin(const TradeVar& r, Params& p, double& margin) {
  margin = 0;
  if (!IsOpening(r.tradeDirection)) return true;
  // 2 lots at 3000 with a multiplier of 10 are worth 60000; at a ratio of 0.1 the order needs
  // 6000. That sum must be below the available money, and together with the margin in use below
  // the balance; an exact match is refused. A closing order needs none.
  const double amount = r.vol * r.price * p.multiple;
  const double d = amount * (r.tradeDirection == 3 ? p.longRatio : p.shortRatio);
  if (d > m_account.Available - kEps || m_account.CurrMargin + d > m_account.Balance - kEps) {
    Log_Default("TradeSimClass::SimEntrust", "模拟资金不足 strCode=%s 需要保证金=%.2f 可用=%.2f", r.strCode.c_str(), d,
                m_account.Available);
    return false;
  }
  margin = d;
  return true;
}

void TradeSimClass::FreezeMargin(double margin) {
  if (margin == 0) return;
  m_account.Available -= margin;
  m_frozenMargin += margin;
  PublishAccount();
}

// May lower r.vol, and the caller goes on with the reduced order: 5 lots asked with 3 closable
// become 3. Only when nothing is closable is the order refused.
bool TradeSimClass::CapClose(TradeVar& r, const char* fn) {
  if (!IsClosing(r.tradeDirection)) return true;
  const int closable = std::max(m_manager.GetCanUseVol(r.strCode, r.tradeDirection), 0);
  if (closable == 0) {
    Log_Default(fn, "模拟平仓没有可平手数 strCode=%s vol=%d", r.strCode.c_str(), r.vol);
    return false;
  }
  if (r.vol > closable) {
    Trade_ReportUnsentClose(fn, r.strCode, r.vol, closable, closable);
    r.vol = closable;
  }
  return true;
}

bool TradeSimClass::AcceptOrder(TradeVar& r, ContractBook& book, const char* fn, double& margin) {
  // The close's lots, the opening's money, then its reference: a refusal
  // leaves the account and the references as they were.
  if (!CapClose(r, fn)) return false;
  if (!CheckMargin(r, book.params, margin)) return false;
  if (!m_manager.RememberLocalOrder(r)) return false;
  FreezeMargin(margin);
  return true;
}

// Uses up a report number and leaves it in m_lastReportNo, where SimEntrust and SimTrade read it
// right after; m_lock has to be held across both steps. An accepted order starts with its lots as
// surplus, a trade with them as already filled.
TradeRspMsg TradeSimClass::SimulatedReply(TradeVar& r, int msgType) {
  TradeRspMsg e;
  e.rspMsgType = msgType;
  e.strCode = r.strCode;
  e.direction = r.tradeDirection;
  e.strMsg = "未成交";
  const std::int64_t now = m_clock();
  m_lastReportNo = now > m_lastReportNo ? now : m_lastReportNo + 1;
  e.strReportNo = std::to_string(m_lastReportNo);
  e.tradePrice = e.openPrice = r.price;
  e.orderVolume = r.vol;
  if (msgType == MSG_ENTRUST) {
    e.surplusVolume = r.vol;
  } else {
    e.tradedVolume = e.realTradeVolume = r.vol;
  }
  e.tradeTime = static_cast<std::int64_t>(r.dQuoteTime);
  e.orderRef = r.orderRef;
  e.bIsLast = true;
  return e;
}

bool TradeSimClass::SimEntrust(TradeVar& r) {
  std::lock_guard lock(m_lock);
  ContractBook& book = BookOf(r.strCode);
  double margin = 0;
  if (!AcceptOrder(r, book, "TradeSimClass::SimEntrust", margin)) return false;
  TradeRspMsg e = SimulatedReply(r, MSG_ENTRUST);
  const std::int64_t number = m_lastReportNo;
  // The working-order store gets the time text, in memory lent for the call.
  e.strTradeTime.swap(m_spareTimeText);
  e.strTradeTime = TimeText(e.tradeTime);
  m_manager.HandleEntrustReply(e);
  // The text is taken back before the reply is stored, so a kept order carries no time text.
  // SimCancel and GetSimEntrust make it again from tradeTime.
  e.strTradeTime.swap(m_spareTimeText);
  r.strMemo = e.strReportNo;
  std::int32_t slot = 0;
  // Slots of finished orders are reused, so the storage grows with the orders waiting at one time
  // and not with all orders sent. A slot says nothing about arrival; the index does.
  if (m_freeSlots.empty()) {
    slot = static_cast<std::int32_t>(m_waitingOrders.size());
    m_waitingOrders.push_back(r);
  } else {
    slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    m_waitingOrders[static_cast<std::size_t>(slot)] = r;
  }
  const std::uint32_t i = AddOrder(number);
  SimOrder& order = OrderAt(i);
  order.ack = std::move(e);
  order.frozenMargin = margin;
  order.slot = slot;
  // An order without lots stays out of the ladders, so no quote can pick it up.
  if (r.vol > 0) {
    if (IsBuying(r.tradeDirection)) EnterLadder(book.buys, r.price, i, m_spareLevels);
    if (IsSelling(r.tradeDirection)) EnterLadder(book.sells, r.price, i, m_spareLevels);
  }
  // Appending keeps the list ascending, which the searches in SimCancel and MatchQueuedQuotes
  // need.
  book.waiting.push_back(i);
  return true;
}

bool TradeSimClass::SimTrade(TradeVar& r) {
  {
    std::lock_guard lock(m_lock);
    ContractBook& book = BookOf(r.strCode);
    double margin = 0;
    if (!AcceptOrder(r, book, "TradeSimClass::SimTrade", margin)) return false;
    const TradeRspMsg e = SimulatedReply(r, MSG_TRADER);
    ++m_passNo;
    // AcceptOrder has just frozen this margin; ApplyFill releases it again and books the margin in
    // use instead.
    ApplyFill(book, e, m_lastReportNo, margin);
    PublishAccount();
    m_manager.CalLocalPositionData(e, true);
    m_fills.push_back(e);
  }
  // The chart refreshes its order lines.
  Trade_GetOrderLineQueue().Push(TradeVar());
  // Runs after the block above has let go of m_lock, because the recorder calls out to the
  // manager.
  RecordFills();
  return true;
}

std::int64_t TradeSimClass::NumberOf(const std::string& reportNo) {
  std::int64_t number = -1;
  const char* end = reportNo.data() + reportNo.size();
  const auto [at, error] = std::from_chars(reportNo.data(), end, number);
  // Only the number's own text names it ("007" or "12x" name no order).
  if (error != std::errc() || at != end || number < 0 || std::to_string(number) != reportNo) return -1;
  return number;
}

void TradeSimClass::SimCancel(const std::string& reportNo) {
  TradeRspMsg e;
  {
    std::lock_guard lock(m_lock);
    // A text that names no order gives -1 from NumberOf and then no index, so an unknown number
    // ends here without a trace.
    const std::int64_t index = IndexOf(NumberOf(reportNo));
    if (index < 0) return;
    const auto i = static_cast<std::uint32_t>(index);
    SimOrder* order = &OrderAt(i);
    // Only a waiting order can be cancelled; a filled or cancelled one has
    // nothing left to give back.
    if (order->slot < 0) return;
    const TradeVar& w = m_waitingOrders[static_cast<std::size_t>(order->slot)];
    if (w.vol <= 0) return;
    const auto list = m_books.find(order->ack.strCode);
    if (list == m_books.end()) return;
    ContractBook& book = list->second;
    TradeRspMsg& ack = order->ack;
    ack.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
    ack.strMsg = "已撤单";
    e = ack;
    e.strTradeTime = TimeText(e.tradeTime);
    // What comes back depends on the kind of order: a close returns its remaining lots to the
    // closable volume, an opening its frozen margin to the available money.
    if (IsClosing(e.direction)) {
      m_manager.FreezeCloseVolume(e.strCode, e.direction, e.isCloseToday, e.surplusVolume, reportNo);
    } else {
      m_account.Available += order->frozenMargin;
      m_frozenMargin = std::max(m_frozenMargin - order->frozenMargin, 0.0);
      order->frozenMargin = 0;
      PublishAccount();
    }
    m_manager.GetEntrustClass().HandleEntrustData(e);
    // Has to run before the slot is freed below, since `w` refers to the order in that slot and
    // gives the price to search for.
    LeaveLadder(book.buys, w.price, i, m_spareLevels);
    LeaveLadder(book.sells, w.price, i, m_spareLevels);
    const auto at = std::lower_bound(book.waiting.begin(), book.waiting.end(), i);
    if (at != book.waiting.end() && *at == i) book.waiting.erase(at);
    m_freeSlots.push_back(order->slot);
    // A slot of -1 marks an order that no longer waits; a second cancel stops at the check above.
    order->slot = -1;
  }
  Log_Default("TradeSimClass::SimCancel", "模拟撤单 strCode=%s strReportNo=%s orderref=%d", e.strCode.c_str(),
              reportNo.c_str(), e.orderRef);
  bRefreshTradeList = true;
  // An order the automatic cancel took back may be sent again.
  m_manager.ReSendAfterCancel(e);
}

// Only queues the quote; the worker thread matches it within its next passes. PushTick matches on
// the caller's thread before it returns.
void TradeSimClass::QueueTick(const QuoteRecord& quote) { m_quotes.Push(quote); }

void TradeSimClass::PushTick(const QuoteRecord& quote) {
  m_quotes.Push(quote);
  HandleSimTrade();
}

void TradeSimClass::HandleSimTrade() {
  MatchQueuedQuotes();
  RecordFills();
}

int TradeSimClass::MatchQueuedQuotes() {
  int made = 0;
  QuoteRecord q;
  // Held for the whole pass, so orders and cancels fall before or after a batch of quotes and not
  // in the middle of it.
  std::lock_guard lock(m_lock);
  ++m_passNo;
  std::vector<std::uint32_t>& filled = m_filled;
  bool revalued = false;
  while (m_quotes.Pop(q)) {
    const auto list = m_books.find(quotefeed::InstrumentCode(q));
    // Without a book the contract has never had an order here, and there is nothing to fill or
    // value.
    if (list == m_books.end()) continue;
    ContractBook& book = list->second;
    // Every quote marks the open lots to its last price (the position profit).
    revalued = Revalue(book, q.close) || revalued;
    if (book.waiting.empty()) continue;
    // What FillPrice fills: a buy at or above the lower of ask and last, a
    // sell at or below the higher of bid and last; the ladders hand those
    // over from their best end.
    filled.clear();
    // Copies: the quote record is packed, its numbers cannot be bound to references.
    const double ask = q.askPrice[0];
    const double bid = q.bidPrice[0];
    const double last = q.close;
    if (!Usable(last)) {
      // A damaged quote fills nothing; the orders wait for the next one.
      if (!book.badQuote)
        Log_Default("TradeSimClass::HandleSimTrade", "行情最新价无效(%f), 不撮合 strCode=%s", last, book.code.c_str());
      book.badQuote = true;
      continue;
    }
    book.badQuote = false;
    if (Usable(ask)) {
      // With ask 101 and last 100, buys from 100 upwards are taken. The bound has to stay in step
      // with FillPrice: orders taken off a ladder leave the waiting list further down whether or
      // not a price was found.
      const double floor = std::min(ask, last) - kEps;
      TakeLevels(book.buys, [floor](double limit) { return limit > floor; }, filled, m_spareLevels);
    }
    if (Usable(bid)) {
      const double ceiling = std::max(bid, last) + kEps;
      TakeLevels(book.sells, [ceiling](double limit) { return limit < ceiling; }, filled, m_spareLevels);
    }
    if (filled.empty()) continue;
    // Fills in arrival order.
    std::sort(filled.begin(), filled.end());
    for (const std::uint32_t i : filled) {
      SimOrder* order = &OrderAt(i);
      if (order->slot < 0) continue;
      const TradeVar& w = m_waitingOrders[static_cast<std::size_t>(order->slot)];
      double price = 0;
      if (!FillPrice(w.tradeDirection, w.price, q, price)) continue;
      TradeRspMsg& e = order->ack;
      e.tradedVolume += w.vol;
      e.realTradeVolume = w.vol;
      e.tradePrice = price;
      e.rspMsgType = MSG_TRADER;
      e.surplusVolume = e.orderVolume - e.tradedVolume;
      e.strMsg = "全部成交";
      // The fill happens at the quote's time.
      if (q.tradeTime > 0) e.tradeTime = static_cast<std::int64_t>(q.tradeTime);
      // Read and cleared before ApplyFill, so the order can't give the same margin back a second
      // time.
      const double released = order->frozenMargin;
      order->frozenMargin = 0;
      ApplyFill(book, e, m_orderNumbers[i], released);
      m_manager.CalLocalPositionData(e, false, book.params.info);
      // A copy of the fill is queued while m_lock is held; RecordFills passes it on later.
      m_fills.push_back(e);
      ++made;
    }
    // The lots as the fills left them, at this quote.
    revalued = Revalue(book, last) || revalued;
    // One line per removed order, last first, written together; the rest
    // keep their order.
    std::string& removed = m_removedLines;
    removed.clear();
    for (auto n = filled.rbegin(); n != filled.rend(); ++n) {
      SimOrder* order = &OrderAt(*n);
      if (order->slot < 0) continue;
      if (!removed.empty()) removed += '\n';
      removed += "模拟删除成交单strCode=";
      removed += book.code;
      removed += "  orderref=";
      char ref[16];
      const auto end = std::to_chars(ref, ref + sizeof ref, order->ack.orderRef).ptr;
      removed.append(ref, end);
      // Slots are freed only now, after the fill loop has finished reading the orders through
      // them.
      m_freeSlots.push_back(order->slot);
      order->slot = -1;
    }
    Log_DefaultText("TradeSimClass::HandleSimTrade", removed);
    // The filled orders leave the waiting list (both lists ascending).
    auto keep = std::lower_bound(book.waiting.begin(), book.waiting.end(), filled.front());
    auto f = filled.begin();
    for (auto it = keep; it != book.waiting.end(); ++it) {
      while (f != filled.end() && *f < *it) ++f;
      if (f != filled.end() && *f == *it) continue;
      *keep++ = *it;
    }
    book.waiting.erase(keep, book.waiting.end());
  }
  // No fill, but the position profit moved: only the account is published, without refreshing the
  // order, position and curve views.
  if (made == 0 && revalued) {
    PublishAccount();
    m_manager.MarkAccountChanged();
  }
  if (made > 0) {
    // One account update and one order-line refresh for the whole pass.
    PublishAccount();
    Trade_GetOrderLineQueue().Push(TradeVar());
    bRefreshTradeList = true;
    bRefreshPositionDetail = true;
    bRefreshMoneyCurve = true;
  }
  return made;
}

bool TradeSimClass::Revalue(ContractBook& book, double last) {
  if (!Usable(last)) return false;
  // Goes on when the lots are gone but a profit is still booked, so that the leftover is brought
  // back to 0.
  if (book.longLots.empty() && book.shortLots.empty() && book.positionProfit == 0) return false;
  const int m = book.params.multiple;
  double profit = 0;
  for (const OpenLot& lot : book.longLots) profit += (last - lot.price) * lot.volume * m;
  for (const OpenLot& lot : book.shortLots) profit += (lot.price - last) * lot.volume * m;
  // Only the difference is added to the account, whose position profit is the sum over all books.
  // A long of 2 lots at 100 with multiplier 10 is worth 60 at a last price of 103; if 40 was
  // booked before, 20 is added.
  const double change = profit - book.positionProfit;
  if (change == 0) return false;
  book.positionProfit = profit;
  TradeAccountInfo& a = m_account;
  a.PositionProfit += change;
  a.Balance = a.Deposit + a.PreBalance - a.Withdraw + a.CloseProfit - a.Commission + a.PositionProfit;
  // Money tied up in margin is not available, and the figure can't exceed the balance.
  a.Available = std::min(a.Balance - a.CurrMargin - m_frozenMargin, a.Balance);
  // Open profit counts as available but may not be withdrawn.
  a.WithdrawQuota = a.PositionProfit > 0 ? a.Available - a.PositionProfit : a.Available;
  return true;
}

// The recorder calls out to the trading manager and, through it, to the
// strategy host, whose lock a strategy's immediate order holds when it
// arrives here: waiting for another thread's recording there would deadlock.
// So a thread that finds a recording under way leaves its fills to that
// recorder, which looks at the queue once more after it let go.
void TradeSimClass::RecordFills() {
  for (;;) {
    std::unique_lock recorder(m_recordLock, std::try_to_lock);
    // Another thread is recording; it will find this thread's fills, which were queued before the
    // call.
    if (!recorder.owns_lock()) return;
    for (;;) {
      TradeRspMsg e;
      {
        // Held only to take one fill out, so the manager is called without m_lock and new orders
        // can come in meanwhile.
        std::lock_guard lock(m_lock);
        // Everything taken: the list is emptied and its storage kept for the next fills.
        if (m_fillsHead == m_fills.size()) {
          m_fills.clear();
          m_fillsHead = 0;
          break;
        }
        e = std::move(m_fills[m_fillsHead++]);
      }
      if (e.tradeTime != m_recordTimeOf) {
        m_recordTimeText = Time_TimeToString(e.tradeTime, 0);
        m_recordTimeOf = e.tradeTime;
      }
      e.strTradeTime = m_recordTimeText;
      m_manager.HandleTradeData(e, 0);
    }
    recorder.unlock();
    std::lock_guard lock(m_lock);
    // A fill queued between the empty check and the unlock would otherwise stay behind, because
    // its own thread may have found the recorder busy and left.
    if (m_fillsHead == m_fills.size()) return;
  }
}

// Discards fills that were not yet handed to the manager; account and lots keep their effect.
void TradeSimClass::DropFills() {
  std::lock_guard lock(m_lock);
  m_fills.clear();
  m_fillsHead = 0;
}

// Books one fill into lots and account, with m_lock held; publishing is left to the caller so that
// a pass can do it once. `released` is the margin frozen for an opening order and counts only in
// that branch. PositionProfit still has its value from before the fill until Revalue next runs.
void TradeSimClass::ApplyFill(ContractBook& book, const TradeRspMsg& e, std::int64_t number, double released) {
  Params& p = book.params;
  const int m = p.multiple;
  const bool longSide = e.direction == 3 || e.direction == 4;
  std::deque<OpenLot>& open = longSide ? book.longLots : book.shortLots;
  const double sideRatio = longSide ? p.longRatio : p.shortRatio;
  double profit = 0;
  double commission = 0;
  double marginChange = 0;
  if (IsClosing(e.direction)) {
    int k = e.realTradeVolume;
    double x = 0;
    // Closes the oldest lots first. With longs of 2 at 100 and 3 at 102, multiplier 10, closing 4
    // at 105 takes 2 and 2: the profit is 100 + 60 = 160, x is 2000 + 2040 = 4040, and the second
    // lot keeps 1.
    while (k > 0 && !open.empty()) {
      OpenLot& lot = open.front();
      const int n = lot.volume;
      const int taken = std::min(k, n);
      const double diff = e.direction == 4 ? e.tradePrice - lot.price : lot.price - e.tradePrice;
      profit += diff * taken * m;
      x += lot.price * taken * m;
      k -= taken;
      if (taken < n) {
        lot.volume = n - taken;
        break;
      }
      open.pop_front();
    }
    commission = CFuturesInstrumentInfo::CalCloseCommision(FeeOf(book.code, p), p.onePriceMoney, e.tradePrice,
                                                           e.realTradeVolume);
    m_manager.Money().MarkChanged();
    // The closed lots' margin, at the ratio of their own side.
    marginChange = -(sideRatio * x);
  } else {
    const double amount = e.realTradeVolume * e.tradePrice * m;
    commission = CFuturesInstrumentInfo::CalOpenCommision(FeeOf(book.code, p), p.onePriceMoney, e.tradePrice,
                                                          e.realTradeVolume);
    // The frozen margin turns into margin in use below. The floor at 0 absorbs rounding left over
    // from repeated adding and subtracting.
    m_frozenMargin = std::max(m_frozenMargin - released, 0.0);
    OpenLot& lot = open.emplace_back();
    lot.number = number;
    lot.price = e.tradePrice;
    lot.orderPrice = e.openPrice;
    lot.time = e.tradeTime;
    lot.volume = e.realTradeVolume;
    lot.orderVolume = e.orderVolume;
    lot.orderRef = e.orderRef;
    lot.direction = e.direction;
    marginChange = sideRatio * amount;
  }
  TradeAccountInfo& a = m_account;
  a.CurrMargin = std::max(a.CurrMargin + marginChange, 0.0);
  a.nUpdateTime = static_cast<std::int32_t>(e.tradeTime);
  a.Commission += commission;
  a.CloseProfit += profit;
  a.Balance = a.Deposit + a.PreBalance - a.Withdraw + a.CloseProfit - a.Commission + a.PositionProfit;
  a.Available = std::min(a.Balance - a.CurrMargin - m_frozenMargin, a.Balance);
  a.WithdrawQuota = a.PositionProfit > 0 ? a.Available - a.PositionProfit : a.Available;
  m_manager.MarkAccountChanged();
}

// ---- Readers ------------------------------------------------------------------------

TradeAccountInfo TradeSimClass::GetAccount() const {
  std::lock_guard lock(m_lock);
  TradeAccountInfo a = m_account;
  // The account's own field is brought up to date only when published, so the copy gets the
  // current figure.
  a.FrozenMargin = m_frozenMargin;
  return a;
}

double TradeSimClass::GetFrozenMargin() const {
  std::lock_guard lock(m_lock);
  return m_frozenMargin;
}

bool TradeSimClass::HasWaitingOrders(const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_books.find(code);
  return it != m_books.end() && !it->second.waiting.empty();
}

bool TradeSimClass::TakesQuotesOf(const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_books.find(code);
  if (it == m_books.end()) return false;
  const ContractBook& book = it->second;
  // A booked profit alone is reason enough: one more quote has to arrive for Revalue to take it
  // off the account.
  return !book.waiting.empty() || !book.longLots.empty() || !book.shortLots.empty() || book.positionProfit != 0;
}

// In order of arrival, as copies that stay valid after the lock is released.
std::vector<TradeVar> TradeSimClass::GetWaitingOrders(const std::string& code) const {
  std::lock_guard lock(m_lock);
  std::vector<TradeVar> out;
  const auto it = m_books.find(code);
  if (it == m_books.end()) return out;
  out.reserve(it->second.waiting.size());
  for (const std::uint32_t i : it->second.waiting) {
    const SimOrder& order = OrderAt(i);
    if (order.slot >= 0) out.push_back(m_waitingOrders[static_cast<std::size_t>(order.slot)]);
  }
  return out;
}

std::pair<std::vector<TradeRspMsg>, std::vector<TradeRspMsg>> TradeSimClass::GetOpenLots(
    const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_books.find(code);
  if (it == m_books.end()) return {};
  // Rebuilds each open lot as the fill that created it. tradePrice is the fill price and openPrice
  // the order's own price, while realTradeVolume holds just the lots still open after partial
  // closes.
  const auto asFills = [&code](const std::deque<OpenLot>& lots) {
    std::vector<TradeRspMsg> out;
    out.reserve(lots.size());
    for (const OpenLot& lot : lots) {
      TradeRspMsg& e = out.emplace_back();
      e.rspMsgType = MSG_TRADER;
      e.strCode = code;
      e.direction = lot.direction;
      e.strMsg = "全部成交";
      e.strReportNo = std::to_string(lot.number);
      e.tradePrice = lot.price;
      e.openPrice = lot.orderPrice;
      e.orderVolume = e.tradedVolume = lot.orderVolume;
      e.realTradeVolume = lot.volume;
      e.tradeTime = lot.time;
      e.strTradeTime = Time_TimeToString(lot.time, 0);
      e.orderRef = lot.orderRef;
      e.bIsLast = true;
    }
    return out;
  };
  return {asFills(it->second.longLots), asFills(it->second.shortLots)};
}

TradeRspMsg TradeSimClass::GetSimEntrust(const std::string& reportNo) const {
  std::lock_guard lock(m_lock);
  const std::int64_t i = IndexOf(NumberOf(reportNo));
  // An unknown number gives a default-constructed reply, not an error.
  if (i < 0) return TradeRspMsg();
  TradeRspMsg e = OrderAt(static_cast<std::uint32_t>(i)).ack;
  e.strTradeTime = Time_TimeToString(e.tradeTime, 0);
  return e;
}

// ---- Process-wide --------------------------------------------------------------------

TradeSimClass& Trade_GetTradeSim() {
  // Created on first use, without its worker thread; Start has to be called for that.
  static TradeSimClass sim(Trade_GetPolicyTrade());
  return sim;
}

int Trade_CancelOrder(std::string reportNo) {
  // Only ENV_REAL goes to the policy trade object; every other environment, ENV_REAL_SIM included,
  // cancels in the local simulation. The return value says that the request was passed on, not
  // that an order was cancelled.
  if (tradeEnv == ENV_REAL)
    Trade_GetPolicyTrade().CancelOrder(reportNo);
  else
    Trade_GetTradeSim().SimCancel(reportNo);
  return kOrderAccepted;
}

// Account, positions and recorded fills are three separate stores and have to be cleared together,
// or the new run would start with positions its account knows nothing of.
void Trade_ResetPlaybackTrading(double capital) {
  Log_Default("Trade_ResetPlaybackTrading", "回放初始资金=%.2f", capital);
  Trade_GetTradeSim().Reset(capital);
  Trade_GetPolicyTrade().ClearPositions();
  Trade_GetTradeRecord().ClearFills();
}

std::string Trade_PriceToText(double value) {
  // Values beyond a trillion either way, such as DBL_MAX standing for no price, become an empty
  // text.
  if (value < -1e12 || value > 1e12) return {};
  return Str_DoubleToString(2, value);
}
