/*
 * Tests one quote against the price alert of its contract and appends an entry for each condition
 * that holds. Hands and fast moves need history, so the previous volume and a window of recent
 * changes are kept per contract code between calls; the other tests use the quote alone. Test
 * edits the setting it is given, emptying texts and clearing flags as they fire, and IsSpent tells
 * when nothing is left to wait for. No lock is taken here, so callers must not use one object from
 * two threads at once.
 */
#include "alerts/alert_conditions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kEps = 1e-8;

// The tolerance keeps rounding from spoiling an exact hit: 0.1 + 0.2 lies slightly above 0.3 in
// binary, yet AtMost(0.1 + 0.2, 0.3) holds.
bool AtLeast(double value, double threshold) { return value - threshold > -kEps; }
bool AtMost(double value, double threshold) { return value - threshold < kEps; }

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// What one test needs to raise its alert.
struct Raiser {
  const WarnCodeSetting& setting;
  std::vector<FiredAlert>& out;

  // Raises when `holds`; in mode 0 the condition's text is emptied.
  void Fire(bool holds, std::string& condition, std::string message, int direction) {
    if (!holds) return;
    out.push_back({setting.strCode, setting.strRemark, std::move(message), direction, 1});
    // The caller built the message with the threshold still in the text, so the text can go now.
    // Test skips an empty text from then on.
    if (setting.nMode == 0) condition.clear();
  }
};

}  // namespace

// In mode 1 firing leaves the texts in place, so an alert with a text is not spent by it. Limit
// flags clear in both modes.
bool AlertConditions::IsSpent(const WarnCodeSetting& s) {
  for (const std::string* t : {&s.strUpPrice1, &s.strLowPrice1, &s.strUpPrice2, &s.strLowPrice2, &s.strRiseRate,
                               &s.strFallRate, &s.strCurHand, &s.strVolume, &s.strHoldUp, &s.strHoldLow,
                               &s.strFastRise, &s.strFastFall})
    if (!t->empty()) return false;
  return !s.bLimitUp && !s.bLimitDown;
}

void AlertConditions::Test(const QuoteRecord& q, WarnCodeSetting& s, std::vector<FiredAlert>& out) {
  Raiser raise{s, out};
  // The record is packed: its numbers are read into aligned values first.
  const double last = q.close, volume = q.volume, interest = q.interest, reference = q.preSettlement;
  const double upperLimit = q.upperLimit, lowerLimit = q.lowerLimit;
  const std::string lastText = Fixed(last, 2);
  // Prices.
  struct PriceTest {
    std::string* text;
    const char* what;
    bool upper;
  };
  for (const PriceTest& t : {PriceTest{&s.strUpPrice1, "超出价格1上限", true}, PriceTest{&s.strLowPrice1, "超出价格1下限", false},
                             PriceTest{&s.strUpPrice2, "超出价格2上限", true}, PriceTest{&s.strLowPrice2, "超出价格2下限", false}}) {
    if (t.text->empty()) continue;
    const double limit = std::atof(t.text->c_str());
    raise.Fire(t.upper ? AtLeast(last, limit) : AtMost(last, limit), *t.text,
               "最新价" + lastText + t.what + *t.text, t.upper ? 1 : 2);
  }
  // The day's change.
  const bool hasBase = reference > 0;
  // A reference of 4000 and a last price of 4100 give 2.5, which a rise text of "2.5" accepts.
  // Without a reference the rate tests and the fast-move window are skipped, not fed with 0.
  const double change = hasBase ? (last - reference) / reference * 100.0 : 0.0;
  if (hasBase && !s.strRiseRate.empty())
    raise.Fire(AtLeast(change, std::atof(s.strRiseRate.c_str())), s.strRiseRate,
               "涨幅" + Fixed(change, 2) + "%超出涨幅阈值" + s.strRiseRate, 1);
  if (hasBase && !s.strFallRate.empty())
    raise.Fire(AtMost(change, -std::atof(s.strFallRate.c_str())), s.strFallRate,
               "跌幅" + Fixed(change, 2) + "%超出跌幅阈值" + s.strFallRate, 2);
  // Hands since the contract's previous tested quote.
  const std::string code = s.strCode;
  auto prev = m_prevVolume.find(code);
  if (prev != m_prevVolume.end()) {
    const double hand = volume - prev->second;
    if (!s.strCurHand.empty())
      raise.Fire(AtLeast(hand, std::atof(s.strCurHand.c_str())), s.strCurHand,
                 "现手" + Fixed(hand, 0) + "超出现手上限" + s.strCurHand, 1);
    // Stored even when no hand condition is set, so that one added later compares with the latest
    // quote.
    prev->second = volume;
  } else {
    m_prevVolume.emplace(code, volume);
  }
  if (!s.strVolume.empty())
    raise.Fire(AtLeast(volume, std::atof(s.strVolume.c_str())), s.strVolume,
               "成交量" + Fixed(volume, 0) + "超出成交量上限" + s.strVolume, 1);
  if (!s.strHoldUp.empty())
    raise.Fire(AtLeast(interest, std::atof(s.strHoldUp.c_str())), s.strHoldUp,
               "持仓量" + Fixed(interest, 0) + "超出持仓量上限" + s.strHoldUp, 1);
  if (!s.strHoldLow.empty())
    raise.Fire(AtMost(interest, std::atof(s.strHoldLow.c_str())), s.strHoldLow,
               "持仓量" + Fixed(interest, 0) + "超出持仓量下限" + s.strHoldLow, 2);
  // Fast moves over the last changes, the new one included.
  if (hasBase) {
    auto window = m_changes.find(code);
    if (window == m_changes.end()) {
      m_changes[code].push_back(change);
    } else {
      std::deque<double>& w = window->second;
      // Dropping the oldest first leaves room for the new change within kFastMoveWindow. Changes
      // of 0.2 and 0.5 followed by 1.4 give a rise of 1.2 and a fall of 0. A contract's first
      // change only seeds the window.
      if (w.size() >= kFastMoveWindow) w.pop_front();
      w.push_back(change);
      const auto [lo, hi] = std::minmax_element(w.begin(), w.end());
      const double rise = change - *lo, fall = change - *hi;
      if (!s.strFastRise.empty())
        raise.Fire(AtLeast(rise, std::atof(s.strFastRise.c_str())), s.strFastRise,
                   "速涨" + Fixed(rise, 2) + "超出速涨阈值" + s.strFastRise, 1);
      if (!s.strFastFall.empty())
        raise.Fire(AtMost(fall, -std::atof(s.strFastFall.c_str())), s.strFastFall,
                   "速跌" + Fixed(fall, 2) + "超出速跌阈值" + s.strFastFall, 2);
    }
  }
  // The limit boards: each flag fires once, whatever the mode.
  if (s.bLimitUp && upperLimit > 0 && AtLeast(last, upperLimit)) {
    out.push_back({s.strCode, s.strRemark, "最新价" + lastText + "等于涨停价" + Fixed(upperLimit, 2), 1, 1});
    s.bLimitUp = false;
  }
  // A limit of 0 counts as none; otherwise a quote whose price is still 0 would fire.
  if (s.bLimitDown && lowerLimit > 0 && AtMost(last, lowerLimit)) {
    out.push_back({s.strCode, s.strRemark, "最新价" + lastText + "等于跌停价" + Fixed(lowerLimit, 2), 2, 1});
    s.bLimitDown = false;
  }
}
