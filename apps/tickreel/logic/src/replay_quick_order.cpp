/*
 * Turns typed text, spins and key presses into orders, and builds the button texts from the same
 * state. SetContract stores the contract, then RefreshContract loads the tick size, decimals and
 * fallback quote that prices, spins and margins read. The change handlers clean the typed text,
 * remember the last usable value and return what the box should show. Ask, Bid and LastPrice
 * prefer the live tick, and Volume chooses between typed lots and the lots the capital can carry.
 * Single orders end in Send, while CloseAll works through the held positions itself and reports
 * the refusals together.
 */
#include "tickreel/logic/replay_quick_order.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/text.h"
#include "tickreel/logic/replay_orders.h"

namespace {

// The one tradeOrder result that counts as success; the 0 used when no tradeOrder is set is
// therefore a refusal.
constexpr int kAccepted = 14;

// A price of zero means "no quote" here, so a value within 1e-8 of zero on either side counts as
// missing.
bool IsZero(double v) { return std::fabs(v) < 1e-8; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Tells typed numbers from the Chinese price words, which hold bytes of 0x80 and above. An empty
// text passes too, so callers test for that first.
bool AllSingleByte(const std::string& s) {
  for (const unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string DigitsOf(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (IsDigit(c)) out += c;
  return out;
}

// A count of digits, capped so that a long text never overflows.
long long CountOf(const std::string& digits) {
  long long v = 0;
  for (const char c : digits) {
    v = v * 10 + (c - '0');
    // Stops once v has passed 1e9, so the result can still reach 10000000009 and has to be capped
    // before it is narrowed to int.
    if (v > 1000000000LL) return v;
  }
  return v;
}

// Reads the leading number and ignores the rest, so "12.5.3" gives 12.5. Text without a number
// makes stod throw and reads 0, as do infinity and NaN.
double NumberOf(const std::string& s) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    return std::isfinite(v) ? v : 0;
  } catch (...) {
    return 0;
  }
}

// The format must take a string and then an int, in that order; a longer result is cut to fit the
// buffer.
std::string Format(const char* format, const std::string& price, int lots) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, price.c_str(), lots);
  return buffer;
}

}  // namespace

void QuickOrderPanel::SetDefaultContract(const std::string& choice) {
  const auto [name, code] = Replay_SplitContractChoice(choice);
  SetContract(name, code);
}

// Stores the name and code alone. Tick size, decimals and margin data stay those of the former
// contract until RefreshContract runs.
void QuickOrderPanel::SetContract(const std::string& name, const std::string& code) {
  m_name = name;
  m_code = code;
}

void QuickOrderPanel::RefreshContract(bool reset) {
  if (reset) {
    SetLots(1);
    m_priceText = m_lastPriceText = "对手价";
  }
  m_info = m_port.contract && !m_code.empty() ? m_port.contract(m_code) : InstrumentDetailInfo{};
  m_nDecimals = m_info.nReserveNum;
  m_dTick = m_info.dMinChange;
  // The former contract's quote must go before a price is read. A new one is fetched just when the
  // live close is zero, as before the first tick.
  m_stored.reset();
  if (!m_code.empty() && IsZero(TickField(&TickValue::close)) && m_port.latestQuote)
    m_stored = m_port.latestQuote(m_code);
  // Has to come last: LastPrice may fall back on m_stored and FormatPrice needs m_nDecimals, both
  // set above.
  if (reset) m_capitalText = FormatPrice(LastPrice());
}

void QuickOrderPanel::SetLotMode(bool lots) {
  m_bLotMode = lots;
  // An emptied lot box gets its remembered count back here.
  if (lots) m_lotText = std::to_string(m_lots);
}

void QuickOrderPanel::Reset() { SetLots(1); }

void QuickOrderPanel::SetLots(int lots) {
  // Zero lots are allowed in the box and refused when an order is sent.
  m_lots = std::max(0, std::min(lots, kQuickMaxLots));
  m_lotText = std::to_string(m_lots);
}

std::string QuickOrderPanel::OnLotsChange(const std::string& typed) {
  const std::string digits = DigitsOf(typed);
  if (digits.empty()) {
    // Nothing to keep: the remembered count stays (an emptied box stays empty).
    m_lotText = typed.empty() ? "" : std::to_string(m_lots);
    return m_lotText;
  }
  long long count = CountOf(digits);
  const bool capped = count > kQuickMaxLots;
  if (capped) {
    if (m_port.box) m_port.box(kQuickTextMaxLots);
    count = kQuickMaxLots;
  }
  m_lots = static_cast<int>(count);
  // Plain digits within the limit stay as typed, so "007" remains on screen while m_lots is 7;
  // "1a2" is rewritten to "12".
  m_lotText = digits == typed && !capped ? typed : std::to_string(m_lots);
  return m_lotText;
}

std::string QuickOrderPanel::OnPriceChange(const std::string& typed) {
  bool plain = !typed.empty();
  for (const char c : typed)
    if (!IsDigit(c) && c != '.') plain = false;
  std::string result;
  if (plain) {
    result = typed;
    // One leading zero is dropped per change: "05" becomes "5" and "0.5" becomes ".5", which still
    // reads as 0.5. A lone "0" stays.
    if (result.size() > 1 && result[0] == '0') result.erase(0, 1);
  } else {
    // Letters go first, then digits and dots win if there are any: "3500元" gives "3500", while
    // "对手价" has none and is kept whole.
    std::string kept;
    for (const char c : typed)
      if (!IsLetter(c)) kept += c;
    std::string numeric;
    for (const char c : kept)
      if (IsDigit(c) || c == '.') numeric += c;
    result = numeric.empty() ? kept : numeric;
  }
  // An empty box or pure letters such as "abc" bring back the last usable text.
  if (result.empty()) result = m_lastPriceText;
  m_priceText = m_lastPriceText = result;
  return result;
}

// Text with no digit in it leaves the former slippage in place, while an emptied box really
// becomes empty and later counts as 0.
std::string QuickOrderPanel::OnSlippageChange(const std::string& typed) {
  const std::string digits = DigitsOf(typed);
  if (!digits.empty()) {
    const long long v = std::min<long long>(CountOf(digits), kQuickMaxLots);
    m_slippageText = digits == typed && v == CountOf(digits) ? digits : std::to_string(v);
  } else if (typed.empty()) {
    m_slippageText.clear();
  }
  return m_slippageText;
}

std::string QuickOrderPanel::OnCapitalChange(const std::string& typed) {
  m_capitalText = typed;
  return m_capitalText;
}

std::string QuickOrderPanel::PriceSpin(bool up) {
  // A price word or an empty box cannot be stepped, so the first spin turns it into the last
  // price. A number moves by one tick: with a tick of 5, 3500 goes to 3505 or 3495.
  const bool number = !m_priceText.empty() && AllSingleByte(m_priceText) && !Replay_PriceTypeOfWord(m_priceText);
  double v = LastPrice();
  if (number) v = std::max(0.0, NumberOf(m_priceText) + (up ? m_dTick : -m_dTick));
  m_priceText = m_lastPriceText = FormatPrice(v);
  return m_priceText;
}

std::string QuickOrderPanel::CapitalSpin(bool up) {
  double v = LastPrice();
  if (!m_capitalText.empty()) v = std::max(0.0, NumberOf(m_capitalText) + (up ? m_dTick : -m_dTick));
  m_capitalText = FormatPrice(v);
  return m_capitalText;
}

// Returns 0 for no code, no lastTick function or no tick alike, which is the sign for the price
// getters to fall back on m_stored.
double QuickOrderPanel::TickField(double TickValue::*field) const {
  TickValue tick;
  if (m_code.empty() || !m_port.lastTick || !m_port.lastTick(m_code, tick)) return 0;
  return tick.*field;
}

double QuickOrderPanel::LastPrice() const {
  const double close = TickField(&TickValue::close);
  if (!IsZero(close)) return close;
  return m_stored ? m_stored->close : 0;
}

double QuickOrderPanel::Ask() const {
  const double ask = TickField(&TickValue::sellPrice);
  if (!IsZero(ask)) return ask;
  return m_stored ? m_stored->askPrice[0] : 0;
}

double QuickOrderPanel::Bid() const {
  const double bid = TickField(&TickValue::buyPrice);
  if (!IsZero(bid)) return bid;
  return m_stored ? m_stored->bidPrice[0] : 0;
}

double QuickOrderPanel::MarginPerLot() const { return LastPrice() * m_info.dOnePriceMoney * m_info.dMargin; }

int QuickOrderPanel::CapitalLots() const {
  const double margin = MarginPerLot();
  // The negated comparison also turns NaN away, along with zero and negative margins, before the
  // division.
  if (!(margin > 1e-8)) return 0;
  // The capital loses its fraction and the lots are rounded down. At a price of 3500,
  // dOnePriceMoney 10 and dMargin 0.1, a lot needs 3500, so 10000.9 gives 10000 / 3500, or 2 lots.
  const double lots = std::floor(static_cast<double>(static_cast<long long>(NumberOf(m_capitalText))) / margin);
  return lots > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(lots);
}

int QuickOrderPanel::Volume() const { return m_bLotMode ? m_lots : CapitalLots(); }

std::string QuickOrderPanel::FormatPrice(double price) const { return Str_DoubleToString(m_nDecimals, price); }

std::string QuickOrderPanel::BuyText() const {
  if (m_code.empty()) return Format("%s 买多%d手(Q)", "0.0", Volume());
  return Format("%s 买多%d手(Q)", FormatPrice(Ask()), Volume());
}

std::string QuickOrderPanel::SellText() const {
  if (m_code.empty()) return Format("%s 卖空%d手(W)", "0.0", Volume());
  return Format("%s 卖空%d手(W)", FormatPrice(Bid()), Volume());
}

std::string QuickOrderPanel::CancelText() const {
  const int open = m_port.openOrderCount ? m_port.openOrderCount() : 0;
  if (open <= 0) return "撤单(E)";
  return "撤单" + std::to_string(open) + "手(E)";
}

std::string QuickOrderPanel::CloseLongText() const { return "先开先平 平多" + std::to_string(Volume()) + "手(A)"; }
std::string QuickOrderPanel::CloseShortText() const { return "先开先平 平空" + std::to_string(Volume()) + "手(S)"; }

// Shows the counterpart of the input: the money needed for typed lots, or the lots that typed
// capital covers.
std::string QuickOrderPanel::LabelText() const {
  if (m_bLotMode) return "开仓资金：" + FormatPrice(m_lots * MarginPerLot());
  return "开仓手数：" + std::to_string(CapitalLots());
}

// A typed number replaces the price the caller has set; a known word sets the price type and keeps
// that price. An empty or unknown text changes nothing.
void QuickOrderPanel::ApplyPriceBox(TradeVar& tv) const {
  if (m_priceText.empty()) return;
  if (AllSingleByte(m_priceText)) {
    tv.price = NumberOf(m_priceText);
  } else if (const auto type = Replay_PriceTypeOfWord(m_priceText)) {
    tv.trade_price_type = *type;
  }
}

bool QuickOrderPanel::SendOpenOrder(Side side) {
  const auto refuse = [this](const char* text) {
    if (m_port.box) m_port.box(text);
    return false;
  };
  if (m_code.empty()) return refuse(kQuickTextPickContract);
  // Capital mode without a price has no margin to divide by: no lots to show, nothing to send.
  if (!m_bLotMode && !(MarginPerLot() > 1e-8)) return refuse(kQuickTextZeroPrice);
  const int vol = Volume();
  if (vol <= 0) return refuse(kQuickTextNoLots);
  TradeVar tv;
  tv.strCode = m_code;
  tv.strCodeChName = m_info.strInstrumentNameCh.empty() ? m_name : m_info.strInstrumentNameCh;
  tv.tradeDirection = side == kBuy ? 3 : 1;
  tv.vol = vol;
  if (m_port.isTradeTime && !m_port.isTradeTime(m_code)) return refuse(kQuickTextNotTradeTime);
  tv.price = side == kBuy ? Ask() : Bid();
  // The quote is tested before the price box is applied, so a typed price does not stand in for a
  // missing quote when opening.
  if (IsZero(tv.price)) return refuse(kQuickTextZeroPrice);
  ApplyPriceBox(tv);
  tv.addPrice = static_cast<int>(CountOf(DigitsOf(m_slippageText)));
  return Send(tv);
}

bool QuickOrderPanel::SendFifoClose(bool closeLong) {
  const auto refuse = [this](const char* text) {
    if (m_port.box) m_port.box(text);
    return false;
  };
  if (m_lots <= 0) return refuse(kQuickTextNoLots);
  if (m_code.empty()) return refuse(kQuickTextPickContract);
  TradeVar tv;
  tv.strCode = m_code;
  tv.strCodeChName = m_info.strInstrumentNameCh.empty() ? m_name : m_info.strInstrumentNameCh;
  tv.tradeDirection = closeLong ? 4 : 2;
  tv.vol = m_lots;
  // Closing a long sells at the bid and closing a short buys at the ask, the reverse of the
  // opening sides.
  tv.price = closeLong ? Bid() : Ask();
  tv.dAddPriceValue = 2 * m_dTick;
  ApplyPriceBox(tv);
  // Tested after ApplyPriceBox, so a typed price can serve where there is no quote, and a typed 0
  // is refused.
  if (IsZero(tv.price)) return refuse(kQuickTextZeroClosePrice);
  return Send(tv);
}

bool QuickOrderPanel::Send(TradeVar& tv) {
  const int result = m_port.tradeOrder ? m_port.tradeOrder(tv) : 0;
  // A refusal says why, as the trading core left it in the memo.
  if (result != kAccepted && m_port.box) m_port.box(tv.strMemo.empty() ? kQuickTextRefused : tv.strMemo);
  return result == kAccepted;
}

// Uses each row's own contract and tick, not the panel's. A refused row adds a line to the report
// and the loop goes on, so one failure does not hold up the other positions.
void QuickOrderPanel::CloseAll() {
  std::string report;
  const auto add = [&report](const std::string& line) {
    if (!report.empty()) report += "\n";
    report += line;
  };
  const std::vector<QuickPositionRow> rows = m_port.positions ? m_port.positions() : std::vector<QuickPositionRow>{};
  for (const QuickPositionRow& row : rows) {
    if (row.vol <= 0) continue;
    TickValue tick;
    const bool have = m_port.lastTick && m_port.lastTick(row.code, tick);
    const double bid = have ? tick.buyPrice : 0, ask = have ? tick.sellPrice : 0;
    const InstrumentDetailInfo info = m_port.contract ? m_port.contract(row.code) : InstrumentDetailInfo{};
    TradeVar tv;
    tv.strCode = row.code;
    tv.strCodeChName = row.name;
    tv.tradeDirection = row.isLong ? 4 : 2;
    tv.vol = row.vol;
    tv.dAddPriceValue = 2 * info.dMinChange;
    tv.price = row.isLong ? bid : ask;
    if (!m_priceText.empty() && AllSingleByte(m_priceText)) {
      tv.price = NumberOf(m_priceText);
    } else if (m_priceText == "排队价") {
      tv.trade_price_type = 5;
      // 排队价 swaps the sides: a long is offered at the ask instead of being sold at the bid.
      tv.price = row.isLong ? ask : bid;
    } else if (m_priceText == "对手价") {
      tv.trade_price_type = 2;
      tv.price = row.isLong ? bid : ask;
    } else if (m_priceText == "市价") {
      // 市价 keeps the bid or ask set above, so without a quote it still stops at the zero test.
      tv.trade_price_type = 0;
    } else if (m_priceText == "最新价") {
      tv.trade_price_type = 4;
      tv.price = have ? tick.close : 0;
    }
    if (IsZero(tv.price)) {
      add(row.code + " 平仓价格为0不能交易");
      continue;
    }
    const int result = m_port.tradeOrder ? m_port.tradeOrder(tv) : 0;
    if (result != kAccepted) add(row.code + " " + tv.strMemo);
  }
  if (!report.empty() && m_port.box) m_port.box(report);
}

// Returns whether the key belongs to the panel, not whether an order went out; a refused order
// still counts as handled.
bool QuickOrderPanel::OnKey(char key, const std::function<void()>& cancel) {
  switch (std::toupper(static_cast<unsigned char>(key))) {
    case 'Q': SendOpenOrder(kBuy); return true;
    case 'W': SendOpenOrder(kSell); return true;
    case 'E': if (cancel) cancel(); return true;
    case 'A': SendFifoClose(true); return true;
    case 'S': SendFifoClose(false); return true;
    case 'D': CloseAll(); return true;
    default: return false;
  }
}
