// The position arithmetic of the engine: the order entry and its close split,
// usable volumes, the statistics of each side, close trades and margins.
#include <algorithm>
#include <cmath>

#include "brokerlink/engine/base_ctp_trade.h"
#include "brokerlink/engine/records_text.h"

namespace brokerlink {

namespace {
// Direction codes: 3 opens long and 4 closes long, 1 opens short and 2 closes short.
bool IsClose(int direction) { return direction == 4 || direction == 2; }
}  // namespace

// Sends through SendOrderAs and reports one reference, although a split close yields several. With
// registerOrder set, the code itself serves as the message log key, in list 0.
BrokerlinkApi::TradeErrorType CBaseCtpTrade::SendOrder(const std::string& code, int direction, unsigned volume,
                                                       unsigned ticks, int& orderRef, bool registerOrder,
                                                       double price) {
  std::vector<int> refs;
  const BrokerlinkApi::TradeErrorType result =
      SendOrderAs(code, direction, volume, ticks, registerOrder ? &code : nullptr, 0, &refs, price);
  // A split order hands back the reference of its last piece. When a check refused the order, refs
  // is empty and the caller's orderRef keeps its value.
  if (!refs.empty()) orderRef = refs.back();
  return result;
}

// Runs the checks in order and returns the code of the first that fails; no command goes out
// before all of them pass. It then cuts the volume into pieces, shifts the price by the ticks and
// sends one command per piece, each with its own reference.
BrokerlinkApi::TradeErrorType CBaseCtpTrade::SendOrderAs(const std::string& code, int direction, unsigned volume,
                                                         unsigned ticks, const std::string* key, int list,
                                                         std::vector<int>* refs, double price) {
  if (m_loginStatus != BrokerlinkApi::RESPONSE_READY) return BrokerlinkApi::TRADE_ERROR_NOT_LOGGED_IN;
  if (!m_env.hours.AllowsOrder(GetInstrumentInfo(code).ExchangeID, code, m_env.timeOfDay(), m_env.wallClock())) {
    return BrokerlinkApi::TRADE_ERROR_NOT_TRADING_TIME;
  }
  // The upper limit is the largest int, so the casts of volume to int further down cannot turn
  // negative.
  if (volume == 0 || volume > 0x7fffffffu) return BrokerlinkApi::TRADE_ERROR_BAD_VOLUME;
  // Negative prices pass, because only the distance from zero is tested; NaN and infinities are
  // refused.
  if (!std::isfinite(price) || std::fabs(price) < 0.00001) return BrokerlinkApi::TRADE_ERROR_BAD_PRICE;
  int usableToday = 0;
  int usableYesterday = 0;
  // Only closes are held against the usable lots. For an open the call is skipped and both usable
  // counts stay 0, which SplitCloseOrder does not look at for opens.
  if (IsClose(direction) &&
      GetPositionCanUserVol(code, direction, usableToday, usableYesterday) < static_cast<int>(volume)) {
    return BrokerlinkApi::TRADE_ERROR_NOT_ENOUGH_CLOSABLE;
  }
  std::vector<std::pair<int, bool>> pieces;
  SplitCloseOrder(code, direction, static_cast<int>(volume), usableToday, usableYesterday, pieces);
  // The shift makes the order more eager to fill: buys (3 and 2) go up, sells (1 and 4) go down.
  // With 2 ticks of 0.2 and a price of 100, a buy goes out at 100.4 and a sell at 99.6.
  if (ticks != 0) {
    const double step = static_cast<double>(ticks) * GetInstrumentInfo(code).PriceTick;
    price += (direction == 3 || direction == 2) ? step : -step;
  }
  for (const auto& [pieceVolume, today] : pieces) {
    TradeCommand c;
    c.commandType = direction;
    c.strCode = code;
    c.price = price;
    c.vol = pieceVolume;
    c.bCloseToday = today ? 1 : 0;
    // The reference is taken and registered before the command goes, so the
    // first message and early gateway answers find their key.
    c.orderRef = m_nextOrderRef++;
    if (key) m_msgLog.RegisterOrder(c.orderRef, *key, list);
    const int sent = SendTradeCommand(c);
    if (refs) refs->push_back(sent);
  }
  EnsureRateQuery(code);
  return BrokerlinkApi::TRADE_ERROR_NONE;
}

// Turns an order into pairs of lots and a close-today flag. Opens, and closes outside SHFE, stay
// one piece flagged true. A SHFE close names today's or older lots, so it may need two pieces,
// older lots first. Any other direction leaves the list empty.
void CBaseCtpTrade::SplitCloseOrder(const std::string& code, int direction, int volume, int usableToday,
                                    int usableYesterday, std::vector<std::pair<int, bool>>& pieces) {
  pieces.clear();
  if (direction == 1 || direction == 3 || (IsClose(direction) && !IsShfeInstrument(code))) {
    pieces.emplace_back(volume, true);
    return;
  }
  if (!IsClose(direction)) return;
  // With 3 older and 4 lots of today usable, closing 2 gives one piece (2, false), and closing 5
  // gives (3, false) and (2, true).
  if (volume < usableYesterday) {
    pieces.emplace_back(volume, false);
    return;
  }
  if (usableYesterday > 0) pieces.emplace_back(usableYesterday, false);
  // When the older lots cover the volume exactly, nothing remains and no empty second piece is
  // added.
  if (usableToday > 0 && volume - usableYesterday > 0) {
    pieces.emplace_back(std::min(usableToday, volume - usableYesterday), true);
  }
}

bool CBaseCtpTrade::IsShfeInstrument(const std::string& code) { return GetInstrumentInfo(code).ExchangeID == "SHFE"; }

// Finds the statistics of the side a direction acts on: 3 and 4 share the long record, 1 and 2 the
// short one. Null means an unknown code or direction. The caller holds m_lock for as long as it
// uses the pointer, since the record lives inside m_stats.
PositionStatRecord* CBaseCtpTrade::StatLocked(const std::string& code, int direction) {
  const auto it = m_stats.find(code);
  if (it == m_stats.end()) return nullptr;
  if (direction == 3 || direction == 4) return &it->second.first;
  if (direction == 1 || direction == 2) return &it->second.second;
  return nullptr;
}

// Copies the three counts under one lock so they belong together. A code without statistics
// reports 0 for all, which makes SendOrderAs refuse a close.
int CBaseCtpTrade::GetPositionCanUserVol(const std::string& code, int direction, int& usableToday,
                                         int& usableYesterday) {
  std::lock_guard lock(m_lock);
  const PositionStatRecord* r = StatLocked(code, direction);
  if (!r) {
    usableToday = usableYesterday = 0;
    return 0;
  }
  usableToday = r->usableTodayVolume;
  usableYesterday = r->usableYesterdayVolume;
  return r->usableVolume;
}

// Moves the usable lots of one side by a signed change, negative to reserve and positive to give
// back. closeToday picks which part moves, and the total is then rebuilt from both parts. Codes
// without statistics are ignored.
void CBaseCtpTrade::CalPositionCanUserVol(const std::string& code, int direction, bool closeToday, int change) {
  std::lock_guard lock(m_lock);
  PositionStatRecord* r = StatLocked(code, direction);
  if (!r) return;
  int& part = closeToday ? r->usableTodayVolume : r->usableYesterdayVolume;
  const int held = closeToday ? r->todayVolume : r->yesterdayVolume;
  // Between 0 and the lots held: a late answer never makes lots appear or
  // go below nothing.
  part = std::clamp(part + change, 0, held);
  r->usableVolume = r->usableTodayVolume + r->usableYesterdayVolume;
}

// Multiplies a position value by the margin ratio of its side. The ratio comes from the m_margins
// record if there is one with a code filled in, otherwise from the instrument record, and is 0
// when neither exists. A value of 60000 at a ratio of 0.1 gives 6000.
double CBaseCtpTrade::CalMargin(int side, const std::string& code, double value) {
  double longRatio = 0;
  double shortRatio = 0;
  bool fromMap = false;
  {
    // m_rateLock is taken here while the caller already holds m_lock, so code that holds
    // m_rateLock must not go on to take m_lock.
    std::lock_guard lock(m_rateLock);
    const auto it = m_margins.find(code);
    if (it != m_margins.end() && !it->second.strCode.empty()) {
      longRatio = it->second.LongMarginRatioByMoney;
      shortRatio = it->second.ShortMarginRatioByMoney;
      fromMap = true;
    }
  }
  if (!fromMap) {
    const InstrumentInfoRecord* instrument = InstrumentLocked(code);  // the caller holds the engine lock
    if (instrument) {
      longRatio = instrument->LongMarginRatio;
      shortRatio = instrument->ShortMarginRatio;
    }
  }
  if (side == 3) return longRatio * value;
  if (side == 1) return shortRatio * value;
  return 0;
}

// Recomputes one side's statistics from its position records: lots, averages, margin and usable
// lots. Other methods read these figures instead of the records, so they stay as they were until
// this runs again after a change of the records.
void CBaseCtpTrade::CalPositionDetail(const std::string& code, int side) {
  std::lock_guard lock(m_lock);
  auto stats = m_stats.find(code);
  if (stats == m_stats.end()) {
    // The first sight of a code creates both sides at once, so a found entry has a long and a
    // short record, the untouched one with its initial figures.
    const InstrumentInfoRecord* instrument = InstrumentLocked(code);
    PositionStatRecord longSide;
    longSide.code = code;
    longSide.name = instrument ? instrument->InstrumentName : std::string();
    longSide.side = 3;
    PositionStatRecord shortSide = longSide;
    shortSide.side = 1;
    stats = m_stats.emplace(code, std::make_pair(longSide, shortSide)).first;
  }
  PositionStatRecord& r = side == 3 ? stats->second.first : stats->second.second;
  const auto& map = side == 3 ? m_longPositions : m_shortPositions;
  int volume = 0;
  int today = 0;
  int yesterday = 0;
  double s = 0;
  double o = 0;
  if (const auto list = map.find(code); list != map.end()) {
    for (const PositionDetailRecord& p : list->second) {
      volume += p.vol;
      (p.nOpenToday ? today : yesterday) += p.vol;
      s += p.vol * p.dCostPrice;
      o += p.vol * p.dOpenPrice;
    }
  }
  // Returning here also keeps the averages below from dividing by zero.
  if (volume == 0) {
    r.volume = r.usableVolume = r.todayVolume = r.yesterdayVolume = 0;
    r.usableTodayVolume = r.usableYesterdayVolume = 0;
    r.averagePositionPrice = r.averageOpenPrice = r.profitRatio = 0;
    return;
  }
  const InstrumentInfoRecord* instrument = InstrumentLocked(code);
  // s is the sum of lots times cost price, so the multiple turns it into money: 2 lots at 3000
  // with a multiple of 10 give 60000. An unknown instrument counts as multiple 0 and gives no
  // margin.
  r.margin = CalMargin(side, code, (instrument ? instrument->VolumeMultiple : 0) * s);
  r.volume = volume;
  r.averagePositionPrice = s / volume;
  r.averageOpenPrice = o / volume;
  // Usable lots follow the lots held: new lots add to them, an unchanged
  // side with nothing usable is usable whole again (the working closes are
  // taken off after a positions reply), fewer lots cap them.
  const auto follow = [](int& usable, int oldHeld, int newHeld) {
    if (newHeld > oldHeld) {
      usable += newHeld - oldHeld;
    } else if (newHeld == oldHeld && newHeld != 0 && usable == 0) {
      usable = newHeld;
    }
    usable = std::clamp(usable, 0, newHeld);
  };
  // Both calls need the old held counts, so they come before todayVolume and yesterdayVolume are
  // overwritten.
  follow(r.usableTodayVolume, r.todayVolume, today);
  follow(r.usableYesterdayVolume, r.yesterdayVolume, yesterday);
  r.todayVolume = today;
  r.yesterdayVolume = yesterday;
  r.usableVolume = r.usableTodayVolume + r.usableYesterdayVolume;
}

// Marks the held sides to the last price, at most once in 2000 ms; a negative m_dynamicProfitMs
// lets the first call through. Without a tick store it does nothing.
void CBaseCtpTrade::HandleDynamicProfitLoss() {
  if (!m_env.lastTicks) return;
  const std::int64_t now = m_env.steadyMs();
  if (m_dynamicProfitMs >= 0 && now - m_dynamicProfitMs < 2000) return;
  m_dynamicProfitMs = now;
  std::lock_guard lock(m_lock);
  for (auto& [code, sides] : m_stats) {
    // Asks for quotes before looking one up, so a held code without a tick yet can be priced on a
    // later pass.
    if (m_env.subscribeQuote && (sides.first.volume != 0 || sides.second.volume != 0)) m_env.subscribeQuote(code);
    BrokerlinkApi::TickData tick;
    // A tick with volume 0 is treated like no tick, and the side keeps its earlier figures.
    if (!m_env.lastTicks->Get(code, tick) || tick.volume == 0) continue;
    const double last = tick.lastPrice;
    const InstrumentInfoRecord* instrument = InstrumentLocked(code);
    const double multiple = instrument ? instrument->VolumeMultiple : 0;
    for (PositionStatRecord* r : {&sides.first, &sides.second}) {
      if (r->volume == 0) continue;
      // Per lot times the lots of the side, as the margin covers the side.
      const double sign = r->side == 3 ? 1.0 : -1.0;
      const double lots = r->volume * multiple;
      r->lastPrice = last;
      // Long 2 lots at an average of 3000, multiple 10, last price 3010: the profit is 200, and a
      // short side would show -200.
      r->floatingProfit = sign * (last - r->averagePositionPrice) * lots;
      r->floatingProfitByOpen = sign * (last - r->averageOpenPrice) * lots;
      // A percentage of the margin, based on the open price: 200 on a margin of 6000 is about
      // 3.33. A margin of 0 shows 0 instead of dividing.
      r->profitRatio = r->margin != 0 ? r->floatingProfitByOpen * 100 / r->margin : 0;
    }
  }
}

// Takes the lots of a close trade off the position records, in list order. It leaves the
// statistics alone; CalPositionDetail derives those from the records. Opens and codes without
// records change nothing.
void CBaseCtpTrade::CalCloseOrder(TradeRspMsg trade) {
  if (!IsClose(trade.direction)) return;
  auto& map = trade.direction == 4 ? m_longPositions : m_shortPositions;
  const auto list = map.find(trade.strCode);
  if (list == map.end()) return;
  int rest = trade.realTradeVolume;
  const bool matchToday = IsShfeInstrument(trade.strCode);
  std::vector<size_t> closed;
  for (size_t i = 0; i < list->second.size() && rest > 0; ++i) {
    PositionDetailRecord& p = list->second[i];
    // On SHFE a trade closes either today's or older lots, so records of the other kind are passed
    // over. Elsewhere the first records go, whatever their day.
    if (matchToday && (p.nOpenToday != 0) != trade.isCloseToday) continue;
    // Records of 2, 3 and 4 lots and a trade of 4: the first is used up, the second shrinks to 1,
    // the third stays. A record that matches the rest exactly is removed, not left with 0 lots.
    if (p.vol > rest) {
      p.vol -= rest;
      rest = 0;
    } else {
      closed.push_back(i);
      rest -= p.vol;
    }
  }
  // Erasing from the back keeps the smaller indices that are still to be erased valid.
  for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
    list->second.erase(list->second.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

// Appends two rows per known code, long then short, including sides with no lots. The list is not
// cleared first, so a caller that reuses it must empty it.
bool CBaseCtpTrade::GetPositionStatisticsData(std::vector<BrokerlinkApi::FuturePositionStatisticsType>& list) {
  std::lock_guard lock(m_lock);
  for (const auto& [code, sides] : m_stats) {
    for (const PositionStatRecord* r : {&sides.first, &sides.second}) {
      BrokerlinkApi::FuturePositionStatisticsType row;
      row.strCode = r->code;
      row.strName = r->name;
      row.strDirection = r->side == 3 ? "开多" : "开空";
      row.strSide = r->side == 3 ? "多" : "空";
      row.strVolume = IntText(r->volume);
      row.strUsableVolume = IntText(r->usableVolume);
      row.strYesterdayVolume = IntText(r->yesterdayVolume);
      row.strTodayVolume = IntText(r->todayVolume);
      row.strLastPrice = PriceText(r->lastPrice);
      row.strOpenAvgPrice = PriceText(r->averageOpenPrice);
      row.strOpenProfit = PriceText(r->floatingProfitByOpen);
      row.strProfitRatio = PriceText(r->profitRatio);
      row.strPositionAvgPrice = PriceText(r->averagePositionPrice);
      row.strPositionProfit = PriceText(r->floatingProfit);
      row.strMargin = PriceText(r->margin);
      list.push_back(std::move(row));
    }
  }
  return true;
}

}  // namespace brokerlink
