// The evaluation report's booking: fills into a simulated account, lots paired
// first in, first out, positions marked to every bar.
#include "reports/evaluation_report.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/timeutil.h"
#include "reports/report_stats.h"

namespace {

// part / whole of an amount; 0 when the whole is no lot at all.
double Share(double amount, int part, int whole) { return whole > 0 ? amount * part / whole : 0.0; }

double Floating(const PositionEntry& e, int lots) {
  return e.direction == LONG_BUY ? (e.markPrice - e.averagePrice) * e.multiplier * lots
                                 : (e.averagePrice - e.markPrice) * e.multiplier * lots;
}

const InstrumentConfigInfo& Contract(const std::map<std::string, InstrumentConfigInfo>& contracts,
                                     const std::string& code) {
  static const InstrumentConfigInfo kUnknown;
  const auto it = contracts.find(code);
  return it == contracts.end() ? kUnknown : it->second;
}

}  // namespace

std::map<std::string, InstrumentConfigInfo> ReportContractMap(const std::string& code, const ContractFacts& facts) {
  const ContractTerms terms = facts.Terms(code);
  InstrumentConfigInfo info;
  info.strCode = code;
  const double multiplier = std::trunc(terms.onePriceMoney);
  info.nVolumeMultiple = std::isfinite(multiplier) && std::fabs(multiplier) < 2e9 ? static_cast<std::int32_t>(multiplier) : 0;
  info.dLongMarginRatio = terms.marginRate;
  info.dShortMarginRatio = terms.marginRate;
  return {{code, info}};
}

EvaluationReport& EvaluationReport::Instance() {
  static EvaluationReport report;
  return report;
}

void EvaluationReport::Run(const ReportHeader& header, std::span<const TickValue> bars,
                           const std::vector<TradeType>& fills,
                           const std::map<std::string, InstrumentConfigInfo>& contracts,
                           const ReportBooking& booking) {
  BeginRun(header, bars, contracts, booking, fills.size());
  EndRun(fills);
}

void EvaluationReport::BeginRun(const ReportHeader& header, std::span<const TickValue> bars,
                                const std::map<std::string, InstrumentConfigInfo>& contracts,
                                const ReportBooking& booking, std::size_t expectedFills) {
  m_record = ReportRecord{};
  m_record.netValue = booking.capital;
  m_record.balance = booking.capital;
  m_record.initialCapital = booking.capital;
  m_record.heldValued = booking.valueHeldLots;
  m_walk = Walk{header, bars, &contracts, booking, expectedFills};
}

void EvaluationReport::BookFills(std::span<const TradeType> fills) {
  if (fills.empty()) return;
  Walk& w = m_walk;
  if (w.ended) return;
  if (!w.started) {
    // A floating point per fill and per marked bar.
    m_record.floatingCurve.reserve(std::max(fills.size(), w.expectedFills) + w.bars.size());
    // A closed trade at least per closing fill, an entry per opening one
    // (as the fills known so far tell, or half the fills expected each when
    // more are expected: the first fills of a run booked as it goes; the
    // lists grow past it).
    const auto closing = static_cast<std::size_t>(std::count_if(fills.begin(), fills.end(), [](const TradeType& f) {
      return f.direction == LONG_SELL || f.direction == SHORT_SELL;
    }));
    const std::size_t half = w.expectedFills > fills.size() ? w.expectedFills / 2 : 0;
    m_record.closedTrades.reserve(std::max(closing, half));
    m_record.finishedEntries.reserve(std::max(fills.size() - closing, half));
    m_record.equityCurve.push_back(
        {Time_GetDayStart(WholeSeconds(fills.front().tradeTime)), m_record.netValue, m_record.balance});
    m_record.header = w.header;
    w.started = true;
  }
  // A fill is booked once the next one is known: its bars are those up to
  // the next fill's time.
  const std::span<const TickValue> bars = w.bars;
  for (std::size_t i = w.nextFill; i + 1 < fills.size(); ++i) {
    ProcessFill(w.header, fills[i], *w.contracts);
    const double t = fills[i].tradeTime;
    // Bars up to the next fill: those from this fill's time on are marked.
    const double next = fills[i + 1].tradeTime;
    for (; w.bar < bars.size() && bars[w.bar].tradeTime < next; ++w.bar) {
      if (bars[w.bar].tradeTime >= t) MarkToBar(bars[w.bar]);
    }
    w.nextFill = i + 1;
  }
}

void EvaluationReport::EndRun(std::span<const TradeType> fills) {
  if (fills.empty() || m_walk.ended) return;
  BookFills(fills);
  Walk& w = m_walk;
  w.ended = true;
  const std::span<const TickValue> bars = w.bars;
  const ReportHeader& header = w.header;
  const std::map<std::string, InstrumentConfigInfo>& contracts = *w.contracts;
  if (w.nextFill + 1 == fills.size()) {
    ProcessFill(header, fills.back(), contracts);
    // After the last fill every later bar is marked; a bar at the fill's own
    // time is passed, it does not end the walk.
    const double t = fills.back().tradeTime;
    for (; w.bar < bars.size(); ++w.bar) {
      if (bars[w.bar].tradeTime > t) MarkToBar(bars[w.bar]);
    }
    w.nextFill = fills.size();
  }

  // Lots still open are shown as trades at the last bar's close; without bars
  // at their open price, at the time of the last fill. Valued, they carry the
  // result of a close there and the running figures go on (the record's own
  // amounts stay those of the closed lots).
  const ReportBooking& booking = w.booking;
  const bool haveBars = !bars.empty();
  const double lastClose = haveBars ? bars.back().close : 0;
  const std::int64_t lastTime = haveBars ? WholeSeconds(bars.back().tradeTime) : WholeSeconds(fills.back().tradeTime);
  double runningPoints = m_record.points, runningResult = m_record.closedResult;
  double runningNet = m_record.runningNetResult, netValue = m_record.netValue;
  auto showOpen = [&](const std::vector<OpenLot>& lots, bool isLong) {
    for (const OpenLot& lot : lots) {
      ClosedTrade c;
      c.name = header.name;
      c.contract = lot.code;
      c.side = isLong ? "平多" : "平空";
      c.held = true;
      c.closeTime = lastTime;
      c.closePrice = haveBars ? lastClose : lot.price;
      c.openTime = lot.openTime;
      c.openPrice = lot.price;
      c.openFee = Share(lot.fee, lot.lotsLeft, lot.lotsAtOpen);
      c.margin = Share(lot.margin, lot.lotsLeft, lot.lotsAtOpen);
      c.netValueAtOpen = lot.netValueBefore;
      c.lots = lot.lotsLeft;
      c.points = (isLong ? c.closePrice - lot.price : lot.price - c.closePrice) * lot.lotsLeft;
      if (booking.valueHeldLots) {
        c.result = c.points * Contract(contracts, lot.code).nVolumeMultiple;
        c.netResult = c.result - c.openFee;
        runningPoints += c.points;
        runningResult += c.result;
        runningNet += c.netResult;
        c.runningPoints = runningPoints;
        c.runningResult = runningResult;
        c.runningNetResult = runningNet;
        c.returnRate = c.netValueAtOpen != 0 ? c.netResult / c.netValueAtOpen : 0;
        c.runningReturnRate = m_record.initialCapital != 0 ? runningNet / m_record.initialCapital : 0;
        // Its open fee left the account at the open already.
        netValue += c.margin + c.result;
        c.netValueAfterClose = netValue;
      }
      m_record.closedTrades.push_back(std::move(c));
    }
  };
  showOpen(m_record.longLots, true);
  showOpen(m_record.shortLots, false);
  for (const PositionEntry& e : m_record.openEntries) {
    if (e.lots > 0) m_record.finishedEntries.push_back(e);
  }
}

void EvaluationReport::ProcessFill(const ReportHeader& header, const TradeType& fill,
                                   const std::map<std::string, InstrumentConfigInfo>& contracts) {
  ReportRecord& r = m_record;
  r.fees += fill.fee;
  const int kind = fill.direction;
  const InstrumentConfigInfo& info = Contract(contracts, fill.strCode);
  const double multiplier = info.nVolumeMultiple;
  const std::int64_t t = WholeSeconds(fill.tradeTime);

  if (kind == LONG_BUY || kind == SHORT_BUY) {
    const double rate = kind == LONG_BUY ? info.dLongMarginRatio : info.dShortMarginRatio;
    const double margin = fill.vol * fill.price * multiplier * rate;
    OpenLot lot{fill.strCode, fill.price, fill.fee, fill.vol, fill.vol, t, margin, r.netValue};
    (kind == LONG_BUY ? r.longLots : r.shortLots).push_back(lot);
    r.netValue -= margin;
    r.balance -= fill.fee;
    r.netValue -= fill.fee;
    r.equityCurve.push_back({t, r.netValue, r.balance});
    PositionEntry e;
    e.code = fill.strCode;
    e.openTime = t;
    e.averagePrice = e.price = e.markPrice = fill.price;
    e.direction = kind;
    e.lots = fill.vol;
    e.margin = margin;
    e.multiplier = multiplier;
    e.marginRate = info.dLongMarginRatio;
    e.bestTime = e.worstTime = t;
    e.bestPrice = e.worstPrice = fill.price;
    r.openEntries.push_back(e);
    MergePosition(e);
    UpdateBestWorst(t, fill.price);
    UpdateFloating(t);
  } else if (kind == LONG_SELL || kind == SHORT_SELL) {
    const bool isLong = kind == LONG_SELL;
    const int direction = isLong ? LONG_BUY : SHORT_BUY;
    r.closedLots += fill.vol;
    r.balance -= fill.fee;
    r.netValue -= fill.fee;
    ReduceOpenEntries(fill.strCode, direction, fill.vol, fill.price);
    UpdateBestWorst(t, fill.price);
    // The entries closed whole move to the finished ones, both in their order.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < r.openEntries.size(); ++k) {
      PositionEntry& e = r.openEntries[k];
      if (e.lots == 0) {
        r.finishedEntries.push_back(std::move(e));
      } else {
        if (kept != k) r.openEntries[kept] = std::move(e);
        ++kept;
      }
    }
    r.openEntries.erase(r.openEntries.begin() + static_cast<std::ptrdiff_t>(kept), r.openEntries.end());
    RebuildPositions(fill.strCode, direction);
    UpdateFloating(t);

    // Each lot releases its share of the margin it reserved at its open.
    std::vector<OpenLot>& lots = isLong ? r.longLots : r.shortLots;
    int remaining = fill.vol;
    for (std::size_t k = 0; k < lots.size() && remaining > 0; ++k) {
      OpenLot& lot = lots[k];
      if (lot.lotsLeft <= 0) continue;
      const int n = std::min(lot.lotsLeft, remaining);
      const double d = isLong ? fill.price - lot.price : lot.price - fill.price;
      const double points = d * n;
      const double result = points * multiplier;
      r.points += points;
      r.closedResult += result;
      ClosedTrade c;
      c.name = header.name;
      c.contract = fill.strCode;
      c.side = isLong ? "平多" : "平空";
      c.closeTime = t;
      c.openTime = lot.openTime;
      c.netValueAtOpen = lot.netValueBefore;
      c.openPrice = lot.price;
      c.openFee = Share(lot.fee, n, lot.lotsAtOpen);
      c.margin = Share(lot.margin, n, lot.lotsAtOpen);
      c.closePrice = fill.price;
      c.closeFee = Share(fill.fee, n, fill.vol);
      c.points = points;
      c.runningPoints = r.points;
      c.result = result;
      c.runningResult = r.closedResult;
      c.netResult = result - c.openFee - c.closeFee;
      r.runningNetResult += c.netResult;
      c.runningNetResult = r.runningNetResult;
      c.lots = n;
      c.returnRate = c.netResult / c.netValueAtOpen;
      r.runningReturnRate = r.runningNetResult / r.initialCapital;
      c.runningReturnRate = r.runningReturnRate;
      r.balance += result;
      r.netValue += c.margin + result;
      r.equityCurve.push_back({t, r.netValue, r.balance});
      c.netValueAfterClose = r.netValue;
      r.closedTrades.push_back(std::move(c));
      lot.lotsLeft -= n;
      remaining -= n;
    }
    std::erase_if(lots, [](const OpenLot& lot) { return lot.lotsLeft <= 0; });
  }
}

void EvaluationReport::MergePosition(const PositionEntry& e) {
  for (PositionEntry& p : m_record.positions) {
    if (p.direction != e.direction || p.code != e.code) continue;
    const int total = p.lots + e.lots;
    if (total != 0) p.averagePrice = (p.lots * p.averagePrice + e.lots * e.averagePrice) / total;
    p.lots = total;
    p.price = p.averagePrice;
    p.markPrice = e.markPrice;
    p.margin = p.lots * p.averagePrice * p.multiplier * p.marginRate;
    p.floating = Floating(p, p.lots);
    return;
  }
  m_record.positions.push_back(e);
}

void EvaluationReport::RebuildPositions(const std::string& code, int direction) {
  std::erase_if(m_record.positions,
                [&](const PositionEntry& p) { return p.direction == direction && p.code == code; });
  for (const PositionEntry& e : m_record.openEntries) {
    if (e.direction == direction && e.lots > 0 && e.code == code) MergePosition(e);
  }
}

void EvaluationReport::ReduceOpenEntries(const std::string& code, int direction, int lots, double markPrice) {
  int q = lots;
  for (PositionEntry& e : m_record.openEntries) {
    if (q <= 0) break;
    if (e.direction != direction || e.lots <= 0 || e.code != code) continue;
    e.markPrice = markPrice;
    const int c = std::min(e.lots, q);
    e.lots -= c;
    q -= c;
    // The entry's result is that of the lots just closed.
    e.floating = Floating(e, c);
  }
}

namespace {
// An entry's best and worst floating result so far, with when and where.
void KeepBestWorst(PositionEntry& e, std::int64_t t, double price) {
  if (e.floating > e.bestResult) {
    e.bestResult = e.floating;
    e.bestTime = t;
    e.bestPrice = price;
  }
  if (e.floating < e.worstResult) {
    e.worstResult = e.floating;
    e.worstTime = t;
    e.worstPrice = price;
  }
}
}  // namespace

void EvaluationReport::UpdateBestWorst(std::int64_t t, double price) {
  for (PositionEntry& e : m_record.openEntries) KeepBestWorst(e, t, price);
}

void EvaluationReport::UpdateFloating(std::int64_t t) {
  double total = 0;
  for (const PositionEntry& p : m_record.positions) total += p.floating;
  m_record.floating = total;
  m_record.floatingCurve.push_back({t, total});
}

void EvaluationReport::MarkToBar(const TickValue& bar) {
  // Nothing held: the floating result is 0 at the bar.
  if (m_record.openEntries.empty() && m_record.positions.empty()) {
    m_record.floating = 0;
    m_record.floatingCurve.push_back({WholeSeconds(bar.tradeTime), 0.0});
    return;
  }
  // One pass over each list: the entries' results with their best and
  // worst (UpdateBestWorst), the positions' results and their sum
  // (UpdateFloating), in the same order.
  const double close = bar.close;
  const std::int64_t t = WholeSeconds(bar.tradeTime);
  for (PositionEntry& e : m_record.openEntries) {
    e.markPrice = close;
    e.floating = Floating(e, e.lots);
    KeepBestWorst(e, t, close);
  }
  double total = 0;
  for (PositionEntry& p : m_record.positions) {
    p.markPrice = close;
    p.floating = Floating(p, p.lots);
    total += p.floating;
  }
  m_record.floating = total;
  m_record.floatingCurve.push_back({t, total});
}
