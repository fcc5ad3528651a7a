// Filters and exits of generated strategies: the call-auction and session
// break filter, the time-of-day periods, closing the whole book, and the
// exit rules over the position's gain. The position is the formula's own
// book (lots and average price per side); gains are read at the latest close.
#include <cmath>
#include <cstdio>

#include "formula/formula.h"

namespace {

// Seconds of the day of "hh:mm:ss" (or "hh:mm"), -1 when the text is none.
long SecondsOfDay(const std::string& text) {
  // Fields that are not read stay 0, so "14:55" gives 14 * 3600 + 55 * 60 = 53700.
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // A character after the seconds lands in tail and makes n 4, so "14:55:00x" is refused.
  const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
  if (n != 2 && n != 3) return -1;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600L + m * 60L + s;
}

// Both ends belong to the period. When from is later than to, the period runs over midnight: from
// 75600 (21:00) to 9000 (02:30) holds t = 3600 through the second test.
bool InPeriod(long t, long from, long to) { return from <= to ? from <= t && t <= to : t >= from || t <= to; }

constexpr long kMinute = 60;
// The auction minutes before the day and the night session.
constexpr long kDayAuction = 8 * 3600 + 55 * kMinute, kNightAuction = 20 * 3600 + 55 * kMinute;

}  // namespace

// True means the time passes the filter, which is also the answer while there is no data.
Bool FormulaBase::CallAuctionFilter() {
  if (DataSize() == 0) return True;
  const FormulaDataFunClass& d = Data(0);
  const long t = static_cast<long>(d.CurrentTimeInside());
  const std::vector<TimeSlice>& sessions = d.m_instrumentDetailInfo.tradeTime;
  // Without a session table only the auction minutes are shut out. The day one runs from 32100 to
  // 32399, so 09:00:00 (32400) passes again; every other second of the day passes too.
  if (sessions.empty())
    return InPeriod(t, kDayAuction, kDayAuction + 5 * kMinute - 1) ||
                   InPeriod(t, kNightAuction, kNightAuction + 5 * kMinute - 1)
               ? False
               : True;
  // With a table the test turns round: the time must lie in a listed session, counted from its
  // preTime, and the gaps between sessions answer False.
  for (const TimeSlice& s : sessions)
    if (InPeriod(t, static_cast<long>(s.preTime), static_cast<long>(s.endTime))) return True;
  return False;
}

// The three periods are alternatives, so one that holds the time is enough. The name takes no part
// in the result.
Bool FormulaBase::FilterTime(const String& /*strName*/, const String& strStart1, const String& strEnd1,
                             const String& strStart2, const String& strEnd2, const String& strStart3,
                             const String& strEnd3) {
  if (DataSize() == 0) return False;
  const long t = static_cast<long>(Data(0).CurrentTimeInside());
  const String* pairs[3][2] = {{&strStart1, &strEnd1}, {&strStart2, &strEnd2}, {&strStart3, &strEnd3}};
  for (const auto& pair : pairs) {
    const long from = SecondsOfDay(*pair[0]), to = SecondsOfDay(*pair[1]);
    // A pair that cannot be read, or whose ends are equal, counts as not set and is passed over
    // without affecting the others.
    if (from < 0 || to < 0 || from == to) continue;
    if (InPeriod(t, from, to)) return True;
  }
  return False;
}

// Sell and BuyToCover lower the counts themselves, so nothing is subtracted here. The answer is
// True when at least one side reported success.
Bool FormulaBase::ClearAllPosition() {
  if (DataSize() == 0) return False;
  FormulaDataFunClass& d = Data(0);
  const double price = d.Close(0);
  const int policy = static_cast<int>(m_PolicyId);
  bool closed = false;
  if (m_logicPositionLongCount > 0) closed = Sell(d.m_Exchange_Code, policy, m_logicPositionLongCount, price) || closed;
  // The order stands left of the || so that it is still sent when the long side has already
  // succeeded.
  if (m_logicPositionShortCount > 0)
    closed = BuyToCover(d.m_Exchange_Code, policy, m_logicPositionShortCount, price) || closed;
  return closed ? True : False;
}

// The long side takes precedence when both sides are held; the gain functions below choose in the
// same order and must stay in step.
Numeric FormulaBase::AvgEntryPrice() {
  if (m_logicPositionLongCount > 0) return m_dModalLongPositionAvgPrice;
  if (m_logicPositionShortCount > 0) return m_dModalShortPositionAvgPrice;
  return 0;
}

// The result is a price difference for one lot, not money: a short entered at 100 with a close of
// 96 gives 4.
Numeric FormulaBase::A_OnePositionProfitLoss() {
  if (DataSize() == 0) return 0;
  const double close = Data(0).Close(0);
  if (m_logicPositionLongCount > 0) return close - m_dModalLongPositionAvgPrice;
  if (m_logicPositionShortCount > 0) return m_dModalShortPositionAvgPrice - close;
  return 0;
}

Numeric FormulaBase::A_PositionProfitLoss() {
  const int lots = m_logicPositionLongCount > 0 ? m_logicPositionLongCount : m_logicPositionShortCount;
  return A_OnePositionProfitLoss() * lots;
}

// The test keeps a flat book, whose average is 0, from dividing by zero. A long at 4000 with a
// close of 4100 gives 2.5.
Numeric FormulaBase::A_OnePositionProfitLossPercent() {
  const double average = AvgEntryPrice();
  return average > 0 ? A_OnePositionProfitLoss() / average * 100 : 0;
}

// The gain of the whole position over what it cost is the gain of one lot over its price.
Numeric FormulaBase::A_PositionProfitLossPercent() { return A_OnePositionProfitLossPercent(); }

double FormulaBase::BestGainOf(const std::string& rule, double gain) {
  ExitRuleBest& kept = m_exitRuleBest[rule];
  // BookTrade raises the serial when an opening trade finds its side empty. A changed serial
  // therefore replaces the old peak even with a lower gain: after a best of 30, a new position's
  // first gain of -2 becomes its best.
  if (kept.serial != m_positionSerial || gain > kept.best) kept.best = gain;
  kept.serial = m_positionSerial;
  return kept.best;
}

// The caller must give dProfit in the unit of the threshold: a price difference for the tick and
// point units, a percentage for "%".
Bool FormulaBase::CloseProfitLoss(const String& strKind, Numeric nValue, const String& strUnit, Numeric dProfit) {
  if (MarketPosition() == 0 || !std::isfinite(dProfit)) return False;
  double threshold = nValue;
  if (strUnit == "跳") {
    // Ticks become a price distance: 5 ticks of 0.2 make a threshold of 1.
    threshold = nValue * OneJump();
  } else if (strUnit != "点" && strUnit != "%") {
    return False;
  }
  if (strKind == "固定止盈") return Double_Compare(dProfit, threshold, COMPARE_GREATER_EQUAL);
  // The loss is turned positive, so nValue is given as a positive size: 10 fires at a gain of -10
  // or lower.
  if (strKind == "固定止损") return Double_Compare(-dProfit, threshold, COMPARE_GREATER_EQUAL);
  if (strKind == "移动平仓") {
    char key[96];
    // Value and unit are part of the key, so trailing rules with different settings keep separate
    // peaks.
    std::snprintf(key, sizeof key, "移动平仓|%.10g|%s", nValue, strUnit.c_str());
    const double best = BestGainOf(key, dProfit);
    // With a best of 50, a gain of 38 and a threshold of 10, the 12 given back closes. The
    // threshold must be above 0, or the rule would fire at the peak itself, where nothing has been
    // given back.
    return Double_Compare(best - dProfit, threshold, COMPARE_GREATER_EQUAL) && Double_Compare(threshold, 0, COMPARE_GREATER)
               ? True
               : False;
  }
  return False;
}

// Only the sign of nPosition matters. The negated comparisons also turn away NaN.
Bool FormulaBase::tijiprofit(Integer nPosition, Numeric dAvgEntryPrice, Numeric nStartJump, Numeric nStep) {
  if (nPosition == 0 || DataSize() == 0 || !(dAvgEntryPrice > 0)) return False;
  const double jump = OneJump();
  if (!(jump > 0)) return False;
  const double close = Data(0).Close(0);
  const double gainTicks = (nPosition > 0 ? close - dAvgEntryPrice : dAvgEntryPrice - close) / jump;
  char key[96];
  std::snprintf(key, sizeof key, "梯级平仓|%.10g|%.10g", nStartJump, nStep);
  const double best = BestGainOf(key, gainTicks);
  // The rule sleeps until the best gain has reached nStartJump once; later falls do not disarm it
  // while the position lasts.
  if (Double_Compare(best, nStartJump, COMPARE_LESS)) return False;
  // The small addend keeps a quotient such as 2.9999999999 from losing a step to rounding.
  const double steps = nStep > 0 ? std::floor((best - nStartJump) / nStep + 1e-9) : 0;
  // With start 10, step 5 and a best of 22, two full steps put the floor at 10 ticks. Before the
  // first full step, or with no positive step, the floor is 0, the entry price.
  const double floorTicks = steps * (nStep > 0 ? nStep : 0);
  return Double_Compare(gainTicks, floorTicks, COMPARE_LESS_EQUAL);
}
