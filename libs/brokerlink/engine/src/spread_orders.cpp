// Combination (spread) orders of the engine: the checks, the legs sent as
// single orders through the order entry, the cancel of a whole combination
// (closing its filled legs at market first when asked) and the spread
// engine's message hook.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brokerlink/engine/base_ctp_trade.h"
#include "brokerlink/engine/records_text.h"

namespace brokerlink {

namespace {

constexpr unsigned kMarketCloseTicks = 3;

bool BadPrice(double price) { return !std::isfinite(price) || std::fabs(price) < 0.00001; }

// (legs 1 and 3, leg 2) of a combination direction; (0, 0) outside 1-4.
std::pair<int, int> LegDirections(int direction) {
  switch (direction) {
    case 3:
      return {3, 1};
    case 1:
      return {1, 3};
    case 4:
      return {4, 2};
    case 2:
      return {2, 4};
    default:
      return {0, 0};
  }
}

unsigned Lots(long long volume) {
  return volume <= 0 ? 0u : static_cast<unsigned>(std::min<long long>(volume, 0xffffffffLL));
}

int ClampInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

BrokerlinkApi::TradeErrorType CBaseCtpTrade::CheckArbitrageOrder(const CombinationOrder& order) {
  if (m_loginStatus != BrokerlinkApi::RESPONSE_READY) return BrokerlinkApi::TRADE_ERROR_NOT_LOGGED_IN;
  if (!m_env.hours.AllowsOrder(GetInstrumentInfo(order.strLeg1Code).ExchangeID, order.strLeg1Code, m_env.timeOfDay(),
                               m_env.wallClock())) {
    return BrokerlinkApi::TRADE_ERROR_NOT_TRADING_TIME;
  }
  if (BadPrice(order.dLeg1Price) || BadPrice(order.dLeg2Price)) return BrokerlinkApi::TRADE_ERROR_BAD_PRICE;
  if (order.HasLeg3() && BadPrice(order.dLeg3Price)) return BrokerlinkApi::TRADE_ERROR_BAD_PRICE;
  return BrokerlinkApi::TRADE_ERROR_NONE;
}

BrokerlinkApi::TradeErrorType CBaseCtpTrade::SendArbitrageOrder(const CombinationOrder& order, std::string* key) {
  const BrokerlinkApi::TradeErrorType check = CheckArbitrageOrder(order);
  if (check != BrokerlinkApi::TRADE_ERROR_NONE) return check;
  CombinationOrder c = order;
  std::array<std::vector<int>, 3> refs;
  std::array<std::string, 3> notes;
  const auto [wing, body] = LegDirections(c.nDirection);
  if (wing != 0) {
    const bool three = c.HasLeg3();
    c.nLeg1Volume = c.nVolume;
    c.nLeg2Volume = ClampInt(three ? 2LL * c.nVolume : c.nVolume);
    c.nLeg3Volume = three ? c.nVolume : 0;
    c.nLeg1Direction = wing;
    c.nLeg2Direction = body;
    c.nLeg3Direction = three ? wing : 0;
    const unsigned ticks = c.nPriceTicks > 0 ? static_cast<unsigned>(c.nPriceTicks) : 0u;
    // Each leg is registered under the combination's name before it goes:
    // the wings in the first list, the body in the second.
    const auto send = [&](int leg, const std::string& code, int direction, int volume, double price) {
      const BrokerlinkApi::TradeErrorType e = SendOrderAs(code, direction, Lots(volume), ticks, &c.strSpreadCode,
                                                          leg == 2 ? 1 : 0, &refs[static_cast<size_t>(leg - 1)], price);
      if (e != BrokerlinkApi::TRADE_ERROR_NONE) notes[static_cast<size_t>(leg - 1)] = "下单失败:" + TradeErrorText(e);
    };
    send(1, c.strLeg1Code, wing, c.nLeg1Volume, c.dLeg1Price);
    if (three) send(3, c.strLeg3Code, wing, c.nLeg3Volume, c.dLeg3Price);
    send(2, c.strLeg2Code, body, c.nLeg2Volume, c.dLeg2Price);
  }
  const std::string stored = m_spreadBook.Store(c, refs, notes);
  if (key) *key = stored;
  return BrokerlinkApi::TRADE_ERROR_NONE;
}

int CBaseCtpTrade::CloseLegAtMarket(const TradeRspMsg& leg, int volume, std::string* failure) {
  return CloseLegAtMarketAs(leg, volume, failure, nullptr, 0);
}

int CBaseCtpTrade::CloseLegAtMarketAs(const TradeRspMsg& leg, int volume, std::string* failure,
                                      const std::string* key, int list) {
  const int close = leg.direction == 3 ? 4 : 2;
  BrokerlinkApi::TickData tick;
  double price = 0;
  if (m_env.lastTicks && m_env.lastTicks->Get(leg.strCode, tick)) price = close == 2 ? tick.askPrice[0] : tick.bidPrice[0];
  if (!std::isfinite(price) || price <= 0) {
    if (failure) *failure = "无行情";
    return 0;
  }
  std::vector<int> refs;
  const BrokerlinkApi::TradeErrorType e =
      SendOrderAs(leg.strCode, close, Lots(volume), kMarketCloseTicks, key, list, &refs, price);
  if (e != BrokerlinkApi::TRADE_ERROR_NONE || refs.empty()) {
    if (failure) *failure = TradeErrorText(e);
    return 0;
  }
  return refs.back();
}

int CBaseCtpTrade::SpreadOrderCancel(const std::string& key, int mode) {
  SpreadOrderEntry entry;
  if (!m_spreadBook.Find(key, entry)) return 0;
  // The legs as they stand now, not as the last rebuild saw them.
  SpreadOrderBook::Refresh(entry, [this](int orderRef, TradeRspMsg& out) { GetLastRspMsg(orderRef, out); });
  entry.cancelled = true;
  bool keep = false;
  if (mode == BrokerlinkApi::ARBITRAGE_CANCEL_AND_CLOSE) {
    for (size_t i = 0; i < entry.slots.size(); ++i) {
      SpreadLegSlot& slot = entry.slots[i];
      const int traded = slot.Traded();
      if (traded == 0 || slot.closeRef != 0) continue;
      // The leg's side from a piece that traded; the whole leg's lots.
      TradeRspMsg leg = slot.Last();
      for (const TradeRspMsg& piece : slot.pieces)
        if (piece.tradedVolume > 0 || piece.realTradeVolume > 0) leg = piece;
      std::string why;
      const int ref = CloseLegAtMarketAs(leg, traded, &why, &entry.order.strSpreadCode, i == 1 ? 1 : 0);
      if (ref != 0) {
        slot.closeRef = ref;
        slot.note = "已平仓";
      } else {
        slot.note = "平仓失败:" + why;
        keep = true;
      }
    }
  }
  for (const SpreadLegSlot& slot : entry.slots) {
    for (const TradeRspMsg& piece : slot.pieces) {
      const std::string reportNo = TrimBlanks(piece.strReportNo);
      if (piece.rspMsgType == MSG_ENTRUST && !reportNo.empty()) OrderCancel(piece.strCode, reportNo);
    }
  }
  // A leg that could not be closed stays in view with its failure, so it is
  // not left open without a trace; a later cancel closes what is left.
  if (keep) {
    m_spreadBook.Update(entry);
  } else {
    m_spreadBook.Remove(key);
  }
  return 0;
}

bool CSpreadTrade::ReceiveCtpMsg(const TradeRspMsg& message) {
  CBaseCtpTrade::ReceiveCtpMsg(message);
  return true;
}

}  // namespace brokerlink
