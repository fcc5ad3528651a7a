// Commissions, margins and settlement of fills into positions.
#include <algorithm>
#include <cmath>
#include <map>

#include "bookkeeping/listmanager.h"

namespace bookkeeping {
namespace {

// Ratios within 0.00001 of zero count as not given: 0.0001 is set, 0.000005 is not.
constexpr double kRateSet = 1e-5;
bool IsSet(double ratio) { return std::fabs(ratio) > kRateSet; }

}  // namespace

// Margin is a ratio of the contract value, which is unit times price times volume: 10 * 3500 * 2
// is 70000, and a dMargin of 0.1 makes that 7000. ENV_REAL uses the stored rate if it is set, else
// the configured ratio. ctpMargin and value may be null.
double TradeListManager::CalMargin(int e, const std::string& code, int vol, double* ctpMargin, double* value,
                                   double price) const {
  InstrumentDetailInfo info;
  m_services.contracts->GetCodeInfo(code, info);
  const double v = info.dOnePriceMoney * price * vol;
  if (value) *value = v;
  if (e == ENV_REAL) {
    const InstrumentRateInfo rates = GetCodeMargin(code);
    const double ratio = !rates.strCode.empty() && IsSet(rates.LongMarginRatioByMoney)
                             ? rates.LongMarginRatioByMoney
                             : m_services.contracts->GetConfigLongMarginRatio(code);
    const double margin = ratio * v;
    // The broker states one margin figure; it stands for both.
    if (ctpMargin) *ctpMargin = margin;
    return margin;
  }
  if (ctpMargin) *ctpMargin = info.dCtpMargin * v;
  return info.dMargin * v;
}

// In ENV_REAL a stored rate charges per lot if OpenRatioByVolume is set and by turnover otherwise.
// Without a stored rate, or in another environment, the contract's own fee applies.
double TradeListManager::CalOpenCommision(int e, const std::string& code, int vol, double* qrxCommision,
                                          double turnover) const {
  FeeInfo fee;
  m_services.contracts->GetFeeInfo(code, fee);
  double rate = 0, commission = 0;
  bool perHand = false;
  const InstrumentRateInfo rates = e == ENV_REAL ? GetCodeCommission(code) : InstrumentRateInfo{};
  if (e == ENV_REAL && !rates.strCode.empty()) {
    if (IsSet(rates.OpenRatioByVolume)) {
      rate = rates.OpenRatioByVolume;
      commission = vol * rate;
      perHand = true;
      Log("CalOpenCommision", "CalOpenCommision 固定手续费 commisionValue=%.2f  dTotalCommision=%.2f\r\n", rate,
          commission);
    } else {
      rate = rates.OpenRatioByMoney;
      commission = rate * turnover;
      Log("CalOpenCommision", "CalOpenCommision 变动手续费 commisionValue=%.2f  dTotalCommision=%.2f\r\n", rate,
          commission);
    }
  } else {
    rate = fee.fee_k;
    // fee_k holds either kind of charge: from 1 up it is an amount per lot, below 1 a share of
    // turnover. Leaving tax aside, a fee of 3 on 2 lots costs 6, while 0.0001 on 70000 costs 7.
    if (fee.fee_k >= 1) {
      commission = vol * fee.fee_k + fee.tax * turnover;
      perHand = true;
    } else {
      commission = fee.tax * turnover + fee.fee_k * turnover;
    }
  }
  // Scaled from the bare rate, so tax is not part of it; perHand must agree with the branch taken
  // above.
  if (qrxCommision) *qrxCommision = perHand ? fee.qrx_k * rate * vol : rate * turnover * fee.qrx_k;
  return commission;
}

// Works like CalOpenCommision, except that closeToday can select a separate stored rate. That rate
// is used only if it is set; otherwise the ordinary close rate stays, as an unset one would make
// the close look free.
double TradeListManager::CalCloseCommision(int e, const std::string& code, int vol, bool closeToday,
                                           double* qrxCommision, double turnover) const {
  FeeInfo fee;
  m_services.contracts->GetFeeInfo(code, fee);
  double rate = 0, commission = 0;
  bool perHand = false;
  bool done = false;
  if (e == ENV_REAL) {
    const InstrumentRateInfo rates = GetCodeCommission(code);
    if (!rates.strCode.empty()) {
      done = true;
      if (IsSet(rates.CloseRatioByVolume)) {
        rate = closeToday && IsSet(rates.CloseTodayRatioByVolume) ? rates.CloseTodayRatioByVolume
                                                                  : rates.CloseRatioByVolume;
        commission = vol * rate;
        perHand = true;
        Log("CalCloseCommision", "CalCloseCommision 固定手续费 commisionValue=%.2f  dTotalCommision=%.2f\r\n", rate,
            commission);
      } else {
        rate = rates.CloseRatioByMoney;
        if (closeToday && IsSet(rates.CloseTodayRatioByMoney)) {
          rate = rates.CloseTodayRatioByMoney;
          Log("CalCloseCommision",
              "CalCloseCommision 使用平今手续费 ctpCodeCommission.CloseTodayRatioByMoney=%.2f\r\n", rate);
        }
        commission = rate * turnover;
        Log("CalCloseCommision", "CalCloseCommision 变动手续费 commisionValue=%.2f  dTotalCommision=%.2f\r\n", rate,
            commission);
      }
    } else {
      Log("CalCloseCommision", "错误:没查询到此合约相关的手续费信息,只能使用系统的手续费计算.\r\n");
    }
  }
  // Reached outside ENV_REAL and for real contracts with no stored rate; closeToday has no effect
  // on this path.
  if (!done) {
    Log("CalCloseCommision", "没计算到手续费,使用系统的手续费率\r\n");
    rate = fee.fee_pa;
    perHand = fee.fee_k >= 1;
    commission = perHand ? vol * fee.fee_pa : fee.fee_pa * turnover;
  }
  if (qrxCommision) *qrxCommision = perHand ? fee.qrx_pa * rate * vol : rate * turnover * fee.qrx_pa;
  return commission;
}

// Adds an opening fill to its side. Both sums weight the old average with the old volume, so they
// must be taken before vol grows: 2 lots at 100 plus 1 at 106 give 306, and 306 / 3 is 102.
void TradeListManager::CalAveragePrice(int e, PositionClass& side, const TradeListClass& fill) const {
  const int n = fill.TradedVolume;
  const double s = side.vol * side.positionAveragePrice + n * fill.price;
  const double s2 = side.vol * side.openAveragePrice + n * fill.openPrice;
  side.positionValue = side.instrument.dOnePriceMoney * s;
  double c = 0;
  side.margin += CalMargin(e, side.strCode, n, &c, nullptr, fill.price);
  side.ctpMargin = std::min(side.ctpMargin + c, side.margin);
  Log("CalAveragePrice", "计算均价前 pc.vol=%d pc.canUseVol=%d tlc.TradedVolume=%d\r\n", side.vol, side.canUseVol, n);
  side.vol += n;
  side.canUseVol += n;
  side.positionAveragePrice = side.vol != 0 ? s / side.vol : 0;
  side.openAveragePrice = side.vol != 0 ? s2 / side.vol : 0;
  Log("CalAveragePrice", "计算均价后 pc.vol=%d pc.canUseVol=%d pc.positionAveragePrice=%.2f\r\n", side.vol,
      side.canUseVol, side.positionAveragePrice);
}

// Settles one fill, with k its index in env.fills. An opening fill joins the queue of its side and
// updates the averages; a closing fill is matched against that queue, and the side is then rebuilt
// from what stays open. A close without a position returns false.
bool TradeListManager::AddPositionToMap(int e, TradeListClass& fill, int k) {
  if (!IsEnv(e)) return false;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  const std::string& code = fill.strCode;
  const int d = fill.m_tradeVar.tradeDirection;
  // operator[] leaves an empty entry when a contract is closed before it was opened, so readers
  // test for a size of 2.
  auto& pair = env.positions[code];
  if (IsOpening(d)) {
    if (pair.size() != 2) {
      // A contract's first opening fill creates its pair of sides.
      InstrumentDetailInfo info;
      m_services.contracts->GetCodeInfo(code, info);
      pair.assign(2, PositionClass{});
      for (int s = 0; s < 2; ++s) {
        PositionClass& p = pair[static_cast<size_t>(s)];
        p.strCode = code;
        p.strCodeName = fill.m_tradeVar.strCodeChName;
        p.direction = s == 0 ? DIR_LONG_OPEN : DIR_SHORT_OPEN;
        p.instrument = info;
      }
      ContractTradeStats& stats = env.stats[code];
      stats.strCode = code;
      stats.strCodeName = fill.m_tradeVar.strCodeChName;
    }
    PositionClass& side = pair[d == DIR_LONG_OPEN ? 0 : 1];
    const std::string key = code + (d == DIR_LONG_OPEN ? "_LONG_BUY" : "_SHORT_BUY");
    auto& list = env.openTradeIndex[key];
    list.push_back(k);
    // Running totals, split by today (T) and earlier (Y), let MatchClose report the remaining
    // volume and sums without walking the queue.
    auto& open = env.openTotals[key + (fill.bOpenedToday ? "T" : "Y")];
    open.volume += fill.TradedVolume;
    open.sumPrice += fill.price * fill.TradedVolume;
    open.sumOpen += fill.openPrice * fill.TradedVolume;
    // todayStart, yesterdayStart and yesterdayEnd are positions in this queue, not in env.fills;
    // -1 means no such fill yet. Today's range runs to the end of the queue, so earlier fills must
    // be added before today's or they would fall inside it.
    const int position = static_cast<int>(list.size()) - 1;
    if (fill.bOpenedToday) {
      if (side.todayStart == -1) side.todayStart = position;
    } else {
      if (side.yesterdayStart == -1) side.yesterdayStart = position;
      side.yesterdayEnd = static_cast<int>(list.size());
    }
    CalAveragePrice(e, side, fill);
    return true;
  }
  if (!IsClosing(d)) return false;
  if (pair.size() != 2) return false;
  PositionClass& side = pair[d == DIR_LONG_CLOSE ? 0 : 1];
  side.vol -= fill.TradedVolume;
  // MatchClose lowers the volume of this copy, so the second call gets what the first left over
  // while fill keeps its full size. With bCloseToday set, closing 5 against 3 opened today and 10
  // before takes 3 and then 2, leaving 8.
  TradeListClass c = fill;
  MatchResult r1, r2;
  if (fill.bCloseToday) {
    r1 = MatchClose(e, side, true, c);
    if (r1.matched) side.todayStart = r1.next;
    // Needed even when nothing is left to match, because the open volume and sums of this range
    // come back in the result.
    r2 = MatchClose(e, side, false, c);
    if (r2.matched) side.yesterdayStart = r2.next;
  } else {
    r2 = MatchClose(e, side, false, c);
    if (r2.matched) side.yesterdayStart = r2.next;
    r1 = MatchClose(e, side, true, c);
    if (r1.matched) side.todayStart = std::max(side.todayStart, r1.next);
  }
  const int h = r1.left + r2.left;
  const double sumPrice = r1.sumPrice + r2.sumPrice;
  // The averages come from the fills still open, not from the old average: with 3 lots at 100 and
  // then 2 at 110, closing 3 leaves 2 at 110.
  side.positionAveragePrice = h != 0 ? sumPrice / h : 0;
  side.openAveragePrice = h != 0 ? (r1.sumOpen + r2.sumOpen) / h : 0;
  side.positionValue = h != 0 ? side.instrument.dOnePriceMoney * sumPrice : 0;
  side.margin = e == ENV_REAL ? side.positionValue * GetCodeMargin(code).LongMarginRatioByMoney
                              : side.instrument.dMargin * side.positionValue;
  side.ctpMargin = std::min(side.instrument.dCtpMargin * side.positionValue, side.margin);
  const double profit = r1.profit + r2.profit;
  env.closeProfit += profit;
  if (e == ENV_HIS_SIM) {
    // Each point is the last one plus profit less the opening and closing commission of the
    // matched lots: 500, a profit of 200 and a commission of 12 give 688.
    const double p = (m_closeEquity.empty() ? 0 : m_closeEquity.back().first) + profit -
                     (r1.commission + r2.commission);
    m_closeEquity.emplace_back(p, Time_StringToTime(fill.strTradeTime, 6));
    // Closes with the same time text share one entry here, holding the latest value, while
    // m_closeEquity keeps a point for each.
    m_closeEquityByTime[fill.strTradeTime] = p;
  }
  return true;
}

// Matches a close against one range of the queue, front to back, and lowers the matched fills, the
// running totals and c by the lots taken. matched stays false if the range is missing or used up,
// and the caller then keeps its start position.
MatchResult TradeListManager::MatchClose(int e, PositionClass& side, bool todayRange, TradeListClass& c) {
  MatchResult result;
  if (!IsEnv(e)) return result;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  const int d = c.m_tradeVar.tradeDirection;
  const bool closingLong = d == DIR_LONG_CLOSE;
  const std::string key = side.strCode + (closingLong ? "_LONG_BUY" : "_SHORT_BUY");
  const auto listIt = env.openTradeIndex.find(key);
  if (listIt == env.openTradeIndex.end()) return result;
  const std::vector<int>& list = listIt->second;
  const int start = todayRange ? side.todayStart : side.yesterdayStart;
  const int end = todayRange ? static_cast<int>(list.size()) : std::min(side.yesterdayEnd, static_cast<int>(list.size()));
  if (start < 0 || start >= end) return result;
  result.matched = true;
  auto& open = env.openTotals[key + (todayRange ? "T" : "Y")];
  const double unit = side.instrument.dOnePriceMoney;
  int rest = c.TradedVolume;
  const double closePrice = c.price;
  // Fills before `start` are used up; matching stops at the first fill that
  // keeps open volume, so a close costs the fills it matches, not the range.
  int j = start;
  for (; j < end; ++j) {
    TradeListClass& q = env.fills[static_cast<size_t>(list[static_cast<size_t>(j)])];
    // Once the close is fully matched, the loop only steps over used-up fills, so that next lands
    // on one with open lots.
    if (rest == 0) {
      if (q.TradedVolume > 0) break;
      continue;
    }
    const int m = std::min(rest, q.TradedVolume);
    if (m <= 0) continue;
    q.TradedVolume -= m;
    rest -= m;
    open.volume -= m;
    open.sumPrice -= q.price * m;
    open.sumOpen -= q.openPrice * m;
    const double hands = m * unit;
    // A long opened at 3500 and closed at 3520, 2 lots with unit 10, earns 20 * 20 = 400; the same
    // prices cost a short 400.
    const double profit = closingLong ? (closePrice - q.price) * hands : (q.price - closePrice) * hands;
    // Only the m matched lots are charged. The day of the opening fill, not the close order,
    // decides on the close-today rate.
    const double commission = CalOpenCommision(e, side.strCode, m, nullptr, q.price * hands) +
                              CalCloseCommision(e, side.strCode, m, q.bOpenedToday != 0, nullptr, hands * closePrice);
    AddContractStats(e, side.strCode, m, d, q.price, profit, commission);
    result.profit += profit;
    result.commission += commission;
    if (q.TradedVolume > 0) break;  // this fill keeps the rest
  }
  if (open.volume <= 0) open = {};  // nothing left: no rounding residue either
  result.left = open.volume;
  result.sumPrice = open.sumPrice;
  result.sumOpen = open.sumOpen;
  c.TradedVolume = rest;
  // When the range is used up, next equals end, which for today's range is the position the next
  // opening fill will take.
  result.next = std::min(j, end);
  return result;
}

// Rebuilds both totals from zero, so repeated calls do not drift. Side margins and marginOrders
// must be up to date before it runs.
void TradeListManager::RecalcMargin(int e) {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  Env& env = m_env[static_cast<size_t>(e)];
  env.totalMargin = 0;
  env.totalCtpMargin = 0;
  struct Sides {
    double margin[2] = {0, 0}, ctp[2] = {0, 0};
    bool held[2] = {false, false};
  };
  std::map<std::string, Sides> products;
  for (const auto& [code, pair] : env.positions) {
    if (pair.size() != 2) continue;
    for (int s = 0; s < 2; ++s) {
      const PositionClass& side = pair[static_cast<size_t>(s)];
      if (side.vol <= 0) continue;
      Sides& p = products[m_services.contracts->GetCodePrefix(code)];
      p.margin[s] = side.margin;
      p.ctp[s] = side.ctpMargin;
      p.held[s] = true;
    }
  }
  for (const auto& [product, p] : products) {
    // Long and short of a product are not added up; the larger margin counts. Long 7000 and short
    // 9000 tie up 9000, equal figures take the long side, and a side that is not held is passed
    // over.
    const int s = !p.held[1] ? 0 : !p.held[0] ? 1 : (p.margin[0] >= p.margin[1] ? 0 : 1);
    env.totalMargin += p.margin[s];
    env.totalCtpMargin += p.ctp[s];
  }
  // Open orders count as well, by a margin already set on them or else by one computed from their
  // surplus and order price.
  for (const int index : env.marginOrders) {
    const TradeListClass& o = env.orders[static_cast<size_t>(index)];
    if (IsSet(o.dMargin)) {
      env.totalMargin += o.dMargin;
      env.totalCtpMargin += o.dCtpMargin;
    } else {
      double c = 0;
      env.totalMargin += CalMargin(e, o.strCode, o.SurplusVolume, &c, nullptr, o.m_tradeVar.price);
      env.totalCtpMargin += c;
    }
  }
}

// Adds matched lots to the contract's closed-trade figures, valued at the opening price. Direction
// 0 only ensures the entry and its names.
void TradeListManager::AddContractStats(int e, const std::string& code, int m, int d, double openPrice, double profit,
                                        double commission) {
  if (!IsEnv(e)) return;
  std::lock_guard lock(m_listLock);
  ContractTradeStats& s = m_env[static_cast<size_t>(e)].stats[code];
  InstrumentDetailInfo info;
  m_services.contracts->GetCodeInfo(code, info);
  s.strCode = code;
  s.strCodeName = info.strInstrumentNameCh;
  if (d == 0) return;
  s.closedVolume += m;
  double ctp = 0, value = 0;
  s.margin += CalMargin(e, code, m, &ctp, &value, openPrice);
  s.ctpMargin += ctp;
  s.value += value;
  s.profit += profit;
  s.commission += commission;
  const double unit = info.dOnePriceMoney;
  if (d == DIR_LONG_CLOSE) {
    s.longClosedVolume += m;
    s.longValue += value;
    // The value contains the unit, so it is divided out again: 2 lots at 3500 and 1 at 3530 with
    // unit 10 sum to 105300, and 105300 / 10 / 3 is 3510. A unit of 0 gives 0 instead of a
    // division by zero.
    s.longAverageOpenPrice = unit != 0 ? s.longValue / unit / s.longClosedVolume : 0;
  } else {
    s.shortClosedVolume += m;
    s.shortValue += value;
    s.shortAverageOpenPrice = unit != 0 ? s.shortValue / unit / s.shortClosedVolume : 0;
  }
}

}  // namespace bookkeeping
