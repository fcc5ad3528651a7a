// Local simulated matching.
#include "trading/tradesim.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"
#include "trading/orderentry.h"
#include "trading/policytrade.h"
#include "trading/traderecord.h"
#include "trading/tradeenv.h"

namespace {

// Tolerance for price and money comparisons: a sell limit equal to the bid counts as reached,
// because 100 < 100 + 1e-8.
constexpr double kEps = 1e-8;

// The direction codes pair an action with a side: 1 sells to open a short, 2 buys to close it, 3
// buys to open a long, 4 sells to close it.
bool IsOpening(int direction) { return direction == 1 || direction == 3; }
bool IsClosing(int direction) { return direction == 2 || direction == 4; }
bool IsSelling(int direction) { return direction == 1 || direction == 4; }
bool IsBuying(int direction) { return direction == 2 || direction == 3; }

// The steady clock does not jump back when the system time is changed. Its values count from an
// arbitrary start, so report numbers made from it are not dates.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The fill price of a waiting order (`direction`, `limit`) on a quote; false
// when it does not fill.
bool FillPrice(int direction, double limit, const QuoteRecord& q, double& price) {
  const double last = q.close;
  if (IsSelling(direction)) {
    const double bid = q.bidPrice[0];
    // A zero bid means nobody is buying; the order then waits even if the last price would reach
    // its limit.
    if (bid == 0) return false;
    // The bid is tried before the last price. With bid 99 and last 101, a sell limit of 98 fills
    // at 99, one of 100 fills at 101, and one of 102 waits.
    if (limit < bid + kEps) price = bid;
    else if (limit < last + kEps) price = last;
    else return false;
    return true;
  }
  if (IsBuying(direction)) {
    const double ask = q.askPrice[0];
    if (ask == 0) return false;
    // The mirror case: with ask 101 and last 99, a buy limit of 101 fills at 101, one of 100 fills
    // at 99, and one of 98 waits.
    if (limit > ask - kEps) price = ask;
    else if (limit > last - kEps) price = last;
    else return false;
    return true;
  }
  return false;
}

}  // namespace

TradeSimClass::TradeSimClass(CPolicyTradeClass& manager) : m_manager(manager), m_clock(SteadyMs) {}

// The worker uses the members, so it has to stop before they are destroyed.
TradeSimClass::~TradeSimClass() { Stop(); }

void TradeSimClass::Start() {
  m_userId = CFuturesInstrumentInfo::GetUserId();
  bool empty = false;
  {
    std::lock_guard lock(m_lock);
    // Both balances at zero mark an account that was never set up; any other account survives a
    // stop and new start. The block ends before Reset, which takes the lock itself.
    empty = m_account.Balance == 0 && m_account.PreBalance == 0;
  }
  if (empty) Reset(kDefaultSimCapital);
  m_worker.Start(
      [this](void*) {
        HandleSimTrade();
        // The pause keeps the worker from spinning while no quotes arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
      },
      "HandleTradeSimCallback处理模拟等");
}

void TradeSimClass::Stop() { m_worker.Stop(); }

// Starts a new account: waiting orders, open lots, unrecorded fills and queued quotes are all
// dropped. The last report number is kept, so numbers go on rising across resets.
void TradeSimClass::Reset(double capital) {
  {
    std::lock_guard lock(m_lock);
    m_account = TradeAccountInfo();
    m_account.PreBalance = m_account.Balance = m_account.Available = m_account.WithdrawQuota = capital;
    m_frozenMargin = 0;
    m_openLots.clear();
    m_pending.clear();
    m_entrusts.clear();
    // Dropping the cached figures makes ParamsOf read each contract again after the configuration
    // below is reloaded.
    m_params.clear();
    m_fills.clear();
    g_pInstrumentClass->ReadInstrumentConfigSim();
    PublishAccount();
  }
  m_quotes.Clear();
}

void TradeSimClass::SetMillisecondClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(m_lock);
  // An empty function brings back the steady clock.
  m_clock = clock ? std::move(clock) : std::function<std::int64_t()>(SteadyMs);
}

void TradeSimClass::SetAccountRecorder(std::function<void(const TradeAccountInfo&)> recorder) {
  std::lock_guard lock(m_lock);
  m_accountRecorder = std::move(recorder);
}

std::string TradeSimClass::NewReportNo() {
  std::lock_guard lock(m_lock);
  const std::int64_t now = m_clock();
  // Numbers are unique and rising even when the clock stands still or goes back: two calls at 1000
  // give 1000 and 1001. MatchQueuedQuotes relies on this for arrival order.
  m_lastReportNo = now > m_lastReportNo ? now : m_lastReportNo + 1;
  return std::to_string(m_lastReportNo);
}

// Looks a contract up once and keeps its figures until Reset. It takes no lock itself; the callers
// hold m_lock.
TradeSimClass::Params& TradeSimClass::ParamsOf(const std::string& code) {
  const auto found = m_params.find(code);
  if (found != m_params.end()) return found->second;
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(code, info);
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  Params& p = m_params[code];
  p.multiple = info.nVolumeMultiple;
  p.longRatio = info.dLongMarginRatio;
  p.shortRatio = info.dShortMarginRatio;
  p.info = std::move(info);
  p.onePriceMoney = detail.dOnePriceMoney;
  return p;
}

const FeeInfo& TradeSimClass::FeeOf(const std::string& code, Params& p) {
  // A failed lookup leaves feeKnown false, so the next fill asks again.
  if (!p.feeKnown) p.feeKnown = CFuturesInstrumentInfo::GetFeeInfo(code, p.fee);
  return p.fee;
}

// Keeps the text of the last time asked for, as many fills share one quote time. The returned
// reference changes with the next different time, so callers copy it.
const std::string& TradeSimClass::TimeText(std::int64_t t) {
  if (t != m_timeTextOf) {
    m_timeText = Time_TimeToString(t, 0);
    m_timeTextOf = t;
  }
  return m_timeText;
}

// m_frozenMargin is the working figure and is copied into the account just before it is handed on.
// The recorder runs while m_lock is held, so it must not wait for another thread that needs that
// lock.
void TradeSimClass::PublishAccount() {
  m_account.FrozenMargin = m_frozenMargin;
  m_manager.SetAccount(m_account);
  if (m_accountRecorder) m_accountRecorder(m_account);
}

bool TradeSimClass::CheckMargin(const TradeVar& r, double& margin) {
  margin = 0;
  if (!IsOpening(r.tradeDirection)) return true;
  const Params& p = ParamsOf(r.strCode);
  const double amount = r.vol * r.price * p.multiple;
  const double d = amount * (r.tradeDirection == 3 ? p.longRatio : p.shortRatio);
  // An amount equal to the available money is refused, not just a larger one. The second test also
  // keeps held margin plus the new margin below the balance.
  if (d > m_account.Available - kEps || m_account.CurrMargin + d > m_account.Balance - kEps) {
    Log_Default("TradeSimClass::SimEntrust", "模拟资金不足 strCode=%s 需要保证金=%.2f 可用=%.2f", r.strCode.c_str(), d,
                m_account.Available);
    return false;
  }
  // The money moves from available to frozen. The caller keeps the amount so that a fill or a
  // cancel can release exactly this much.
  m_account.Available -= d;
  m_frozenMargin += d;
  margin = d;
  PublishAccount();
  return true;
}

// Turns an order into the reply a server would send. MSG_ENTRUST leaves all lots outstanding; the
// other type reports them all as traded at the order's own price.
TradeRspMsg TradeSimClass::SimulatedReply(TradeVar& r, int msgType) {
  m_manager.RememberLocalOrder(r);
  TradeRspMsg e;
  e.rspMsgType = msgType;
  e.strCode = r.strCode;
  e.direction = r.tradeDirection;
  e.strMsg = "未成交";
  // Same numbering as NewReportNo, written out because that method takes m_lock and the callers
  // here already hold it.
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
  // The reply carries the time of the order's quote, not the computer's, so a playback gets times
  // of its own day.
  e.tradeTime = static_cast<std::int64_t>(r.dQuoteTime);
  e.strTradeTime = TimeText(e.tradeTime);
  e.orderRef = r.orderRef;
  e.bIsLast = true;
  return e;
}

// Books an order to wait for a matching quote. On a margin refusal it returns before anything is
// stored.
bool TradeSimClass::SimEntrust(TradeVar& r) {
  std::lock_guard lock(m_lock);
  double margin = 0;
  if (!CheckMargin(r, margin)) return false;
  TradeRspMsg e = SimulatedReply(r, MSG_ENTRUST);
  // SimulatedReply has just set this number and the lock is still held, so it belongs to this
  // order.
  const std::int64_t number = m_lastReportNo;
  m_manager.HandleEntrustReply(e);
  // The caller gets the report number through strMemo. It is set before the order is copied into
  // the book, so the waiting copy has it too.
  r.strMemo = e.strReportNo;
  m_entrusts.insert_or_assign(number, SimOrder{std::move(e), margin});
  WaitingBook& book = m_pending[r.strCode];
  if (r.vol > 0) {
    // The ladders are ordered by price and then number, which lets MatchQueuedQuotes take fills
    // from one end without scanning the whole book.
    if (IsBuying(r.tradeDirection)) book.buys.emplace(r.price, number);
    if (IsSelling(r.tradeDirection)) book.sells.emplace(r.price, number);
  }
  book.orders.insert_or_assign(number, r);
  return true;
}

// Fills at once at the order's price, without looking at a quote. The order never enters
// m_entrusts or the waiting book, so SimCancel and GetSimEntrust do not find it.
bool TradeSimClass::SimTrade(TradeVar& r) {
  {
    std::lock_guard lock(m_lock);
    double margin = 0;
    if (!CheckMargin(r, margin)) return false;
    const TradeRspMsg e = SimulatedReply(r, MSG_TRADER);
    // CheckMargin froze the margin a moment ago; ApplyFill releases it and books the position
    // margin in its place.
    ApplyFill(e, margin);
    PublishAccount();
    m_manager.CalLocalPositionData(e, true);
    m_fills.push_back(e);
  }
  // The chart refreshes its order lines.
  Trade_GetOrderLineQueue().Push(TradeVar());
  // Runs after the block because RecordFills takes m_lock itself.
  RecordFills();
  return true;
}

// Turns a report number's text back into the map key: "123" gives 123, while an empty text or one
// with a sign or trailing characters gives -1.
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
    const std::int64_t number = NumberOf(reportNo);
    const auto it = m_entrusts.find(number);
    if (it == m_entrusts.end()) return;
    // Only a waiting order can be cancelled; a filled or cancelled one has
    // nothing left to give back.
    TradeRspMsg& ack = it->second.ack;
    auto list = m_pending.find(ack.strCode);
    if (list == m_pending.end()) return;
    WaitingBook& book = list->second;
    const auto order = book.orders.find(number);
    if (order == book.orders.end() || order->second.vol <= 0) return;
    ack.rspMsgType = MSG_CANCEL_ORDER_SUCCESS;
    ack.strMsg = "已撤单";
    // The copy serves the log and the re-send below, which run without the lock.
    e = ack;
    // CheckMargin froze nothing for a closing order, so only an opening order has margin to give
    // back.
    if (IsClosing(e.direction)) {
      m_manager.FreezeCloseVolume(e.strCode, e.direction, e.isCloseToday, e.surplusVolume, reportNo);
    } else {
      m_account.Available += it->second.frozenMargin;
      m_frozenMargin = std::max(m_frozenMargin - it->second.frozenMargin, 0.0);
      // Set to zero because the entry stays in m_entrusts and its margin must not be released
      // twice.
      it->second.frozenMargin = 0;
      PublishAccount();
    }
    m_manager.GetEntrustClass().HandleEntrustData(e);
    // A rung is found by price and number, so both are read before the order is erased. The order
    // stands in at most one ladder; the other erase does nothing.
    const std::pair<double, std::int64_t> rung{order->second.price, number};
    book.buys.erase(rung);
    book.sells.erase(rung);
    book.orders.erase(order);
    if (book.orders.empty()) m_pending.erase(list);
  }
  Log_Default("TradeSimClass::SimCancel", "模拟撤单 strCode=%s strReportNo=%s orderref=%d", e.strCode.c_str(),
              reportNo.c_str(), e.orderRef);
  bRefreshTradeList = true;
  // An order the automatic cancel took back may be sent again.
  m_manager.ReSendAfterCancel(e);
}

// Leaves the matching to the worker's next pass, whereas PushTick matches on the caller's own
// thread before returning.
void TradeSimClass::QueueTick(const QuoteRecord& quote) { m_quotes.Push(quote); }

void TradeSimClass::PushTick(const QuoteRecord& quote) {
  m_quotes.Push(quote);
  HandleSimTrade();
}

// Matching changes the account under m_lock and queues the fills; recording then hands them on
// without that lock.
void TradeSimClass::HandleSimTrade() {
  MatchQueuedQuotes();
  RecordFills();
}

// Works off all queued quotes in one pass under the lock and returns the number of fills made.
int TradeSimClass::MatchQueuedQuotes() {
  int made = 0;
  QuoteRecord q;
  std::vector<std::int64_t> filled;
  std::string removed;
  std::lock_guard lock(m_lock);
  while (m_quotes.Pop(q)) {
    const auto list = m_pending.find(quotefeed::InstrumentCode(q));
    // A quote for a contract without waiting orders is dropped, so an order is matched only
    // against quotes handled after it was booked.
    if (list == m_pending.end()) continue;
    WaitingBook& book = list->second;
    // What FillPrice fills: a buy at or above the lower of ask and last, a
    // sell at or below the higher of bid and last; the ladders hand those
    // over from their best end.
    filled.clear();
    // Copies: the quote record is packed, its numbers cannot be bound to references.
    const double ask = q.askPrice[0];
    const double bid = q.bidPrice[0];
    const double last = q.close;
    if (ask != 0) {
      // With ask 101 and last 99 the floor lies just under 99, so buys at 99 or more are taken and
      // one at 98 stays.
      const double floor = std::min(ask, last) - kEps;
      // Prices rise along the ladder, so the best buys stand at its end and the walk goes
      // backwards until one is too low.
      auto from = book.buys.end();
      while (from != book.buys.begin() && std::prev(from)->first > floor) filled.push_back((--from)->second);
      book.buys.erase(from, book.buys.end());
    }
    if (bid != 0) {
      const double ceiling = std::max(bid, last) + kEps;
      // For sells the lowest price is the best, so this walk starts at the front.
      auto to = book.sells.begin();
      for (; to != book.sells.end() && to->first < ceiling; ++to) filled.push_back(to->second);
      book.sells.erase(book.sells.begin(), to);
    }
    if (filled.empty()) continue;
    // Fills in arrival order.
    std::sort(filled.begin(), filled.end());
    for (const std::int64_t number : filled) {
      const TradeVar& w = book.orders.at(number);
      const auto found = m_entrusts.find(number);
      double price = 0;
      // The ladders tell only that an order fills; FillPrice chooses between the quote side and
      // the last price.
      if (found == m_entrusts.end() || !FillPrice(w.tradeDirection, w.price, q, price)) continue;
      TradeRspMsg& e = found->second.ack;
      // An order fills whole, whatever volume the quote shows: 5 lots ordered become 5 traded and
      // 0 outstanding.
      e.tradedVolume += w.vol;
      e.realTradeVolume = w.vol;
      e.tradePrice = price;
      e.rspMsgType = MSG_TRADER;
      e.surplusVolume = e.orderVolume - e.tradedVolume;
      e.strMsg = "全部成交";
      // The fill happens at the quote's time.
      if (q.tradeTime > 0) {
        e.tradeTime = static_cast<std::int64_t>(q.tradeTime);
        e.strTradeTime = TimeText(e.tradeTime);
      }
      // Taken out and set to zero before the fill is applied, because the entry stays in
      // m_entrusts as the order's final state.
      const double released = found->second.frozenMargin;
      found->second.frozenMargin = 0;
      ApplyFill(e, released);
      m_manager.CalLocalPositionData(e, false, ParamsOf(e.strCode).info);
      m_fills.push_back(e);
      ++made;
    }
    // One line per removed order, last first, written together; the rest
    // keep their order.
    removed.clear();
    // Orders are erased in a second loop, after the fills, because the first loop reads them by
    // reference.
    for (auto n = filled.rbegin(); n != filled.rend(); ++n) {
      const auto order = book.orders.find(*n);
      if (!removed.empty()) removed += '\n';
      removed += "模拟删除成交单strCode=";
      removed += order->second.strCode;
      removed += "  orderref=";
      removed += std::to_string(order->second.orderRef);
      book.orders.erase(order);
    }
    Log_DefaultText("TradeSimClass::HandleSimTrade", removed);
    // Must come last for this quote: erasing the entry ends the life of book.
    if (book.orders.empty()) m_pending.erase(list);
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

// m_recordLock lets one thread record at a time, so fills leave in the order they were queued even
// if the worker and a caller meet here. It is taken before m_lock, and m_lock is free again while
// HandleTradeData runs.
void TradeSimClass::RecordFills() {
  std::lock_guard recorder(m_recordLock);
  for (;;) {
    TradeRspMsg e;
    {
      std::lock_guard lock(m_lock);
      if (m_fills.empty()) return;
      e = std::move(m_fills.front());
      m_fills.erase(m_fills.begin());
    }
    m_manager.HandleTradeData(e, 0);
  }
}

// Discards fills not yet handed on; their effect on the account and the open lots remains.
void TradeSimClass::DropFills() {
  std::lock_guard lock(m_lock);
  m_fills.clear();
}

// Books a fill into the open lots and the account; the callers hold m_lock. released is the margin
// frozen for the order and matters for opening fills only.
void TradeSimClass::ApplyFill(const TradeRspMsg& e, double released) {
  Params& p = ParamsOf(e.strCode);
  const int m = p.multiple;
  auto& lots = m_openLots[e.strCode];
  const bool longSide = e.direction == 3 || e.direction == 4;
  std::deque<TradeRspMsg>& open = longSide ? lots.first : lots.second;
  const double sideRatio = longSide ? p.longRatio : p.shortRatio;
  double profit = 0;
  double commission = 0;
  double marginChange = 0;
  if (IsClosing(e.direction)) {
    int k = e.realTradeVolume;
    double x = 0;
    // Closes the oldest lots first. Closing 3 against lots of 2 and 4 removes the first and leaves
    // 3 in the second. Lots beyond the open ones add no profit and free no margin.
    while (k > 0 && !open.empty()) {
      TradeRspMsg& lot = open.front();
      const int n = lot.realTradeVolume;
      const int taken = std::min(k, n);
      // A long opened at 3000 and closed at 3010 earns 10 a unit; 3 lots with multiplier 10 give
      // 300. For a short the difference is turned round.
      const double diff = e.direction == 4 ? e.tradePrice - lot.tradePrice : lot.tradePrice - e.tradePrice;
      profit += diff * taken * m;
      // Summed at the opening price, so closing frees the same margin that opening the lot added.
      x += lot.tradePrice * taken * m;
      k -= taken;
      if (taken < n) {
        lot.realTradeVolume = n - taken;
        break;
      }
      open.pop_front();
    }
    commission = CFuturesInstrumentInfo::CalCloseCommision(FeeOf(e.strCode, p), p.onePriceMoney, e.tradePrice,
                                                           e.realTradeVolume);
    m_manager.Money().MarkChanged();
    // The closed lots' margin, at the ratio of their own side.
    marginChange = -(sideRatio * x);
  } else {
    const double amount = e.realTradeVolume * e.tradePrice * m;
    commission = CFuturesInstrumentInfo::CalOpenCommision(FeeOf(e.strCode, p), p.onePriceMoney, e.tradePrice,
                                                          e.realTradeVolume);
    // The margin reserved at the order's price gives way to position margin at the fill price,
    // which may be lower.
    m_frozenMargin = std::max(m_frozenMargin - released, 0.0);
    TradeRspMsg lot = e;
    // The stored lot outlives this call, so it keeps no pointers from the reply.
    lot.pData = lot.pData2 = nullptr;
    open.push_back(std::move(lot));
    marginChange = sideRatio * amount;
  }
  TradeAccountInfo& a = m_account;
  a.CurrMargin = std::max(a.CurrMargin + marginChange, 0.0);
  a.nUpdateTime = static_cast<std::int32_t>(e.tradeTime);
  a.Commission += commission;
  a.CloseProfit += profit;
  // Recomputed from its parts instead of adjusted, so errors do not pile up: 100000 before, 300
  // closed profit and 10 commission give 100290.
  a.Balance = a.Deposit + a.PreBalance - a.Withdraw + a.CloseProfit - a.Commission + a.PositionProfit;
  a.Available = std::min(a.Balance - a.CurrMargin - m_frozenMargin, a.Balance);
  // Unrealised profit counts as available but cannot be withdrawn; an unrealised loss needs no
  // further deduction.
  a.WithdrawQuota = a.PositionProfit > 0 ? a.Available - a.PositionProfit : a.Available;
  m_manager.MarkAccountChanged();
}

// ---- Readers ------------------------------------------------------------------------

TradeAccountInfo TradeSimClass::GetAccount() const {
  std::lock_guard lock(m_lock);
  TradeAccountInfo a = m_account;
  // Taken from the working figure, since the account's own field is refreshed only by
  // PublishAccount.
  a.FrozenMargin = m_frozenMargin;
  return a;
}

double TradeSimClass::GetFrozenMargin() const {
  std::lock_guard lock(m_lock);
  return m_frozenMargin;
}

bool TradeSimClass::HasWaitingOrders(const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_pending.find(code);
  return it != m_pending.end() && !it->second.orders.empty();
}

std::vector<TradeVar> TradeSimClass::GetWaitingOrders(const std::string& code) const {
  std::lock_guard lock(m_lock);
  std::vector<TradeVar> out;
  const auto it = m_pending.find(code);
  if (it == m_pending.end()) return out;
  out.reserve(it->second.orders.size());
  for (const auto& [number, order] : it->second.orders) out.push_back(order);
  return out;
}

// Copies of the open lots, oldest first: longs in the first list, shorts in the second.
std::pair<std::vector<TradeRspMsg>, std::vector<TradeRspMsg>> TradeSimClass::GetOpenLots(
    const std::string& code) const {
  std::lock_guard lock(m_lock);
  const auto it = m_openLots.find(code);
  if (it == m_openLots.end()) return {};
  return {{it->second.first.begin(), it->second.first.end()}, {it->second.second.begin(), it->second.second.end()}};
}

// Returns the order's latest state, also after a fill or cancel; an unknown number gives a default
// reply.
TradeRspMsg TradeSimClass::GetSimEntrust(const std::string& reportNo) const {
  std::lock_guard lock(m_lock);
  const auto it = m_entrusts.find(NumberOf(reportNo));
  return it == m_entrusts.end() ? TradeRspMsg() : it->second.ack;
}

// ---- Process-wide --------------------------------------------------------------------

TradeSimClass& Trade_GetTradeSim() {
  static TradeSimClass sim(Trade_GetPolicyTrade());
  return sim;
}

// Connects local orders to the simulator: immediate ones fill at once through SimTrade, the rest
// wait in SimEntrust.
void Trade_InstallLocalMatcher() {
  Trade_SetLocalMatcher([](TradeVar& order, bool immediate) {
    TradeSimClass& sim = Trade_GetTradeSim();
    return immediate ? sim.SimTrade(order) : sim.SimEntrust(order);
  });
  // The simulated account's money curve; the live simulated account's points
  // go to the server, a history playback's stay local.
  Trade_GetTradeSim().SetAccountRecorder([](const TradeAccountInfo& account) {
    Trade_GetPolicyTrade().Money().AddMoneyPoint(account, tradeEnv == ENV_REAL_SIM);
  });
}

int Trade_CancelOrder(std::string reportNo) {
  if (tradeEnv == ENV_REAL)
    Trade_GetPolicyTrade().CancelOrder(reportNo);
  else
    Trade_GetTradeSim().SimCancel(reportNo);
  // Says only that the request was passed on; SimCancel ignores an order that is unknown or no
  // longer waiting.
  return kOrderAccepted;
}

// Clears the three places that hold trading state: the simulated account, the manager's positions
// and the fill list.
void Trade_ResetPlaybackTrading(double capital) {
  Log_Default("Trade_ResetPlaybackTrading", "回放初始资金=%.2f", capital);
  Trade_GetTradeSim().Reset(capital);
  Trade_GetPolicyTrade().ClearPositions();
  Trade_GetTradeRecord().ClearFills();
}

std::string Trade_PriceToText(double value) {
  // Values beyond a million million either way are not shown as prices; they give an empty text.
  if (value < -1e12 || value > 1e12) return {};
  return Str_DoubleToString(2, value);
}
