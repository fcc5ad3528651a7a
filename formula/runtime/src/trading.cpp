// Trading functions and the logical position book.
//
// Every trade is first booked in the formula object's own book (lots and
// average price per side, money, trade records); in live runs the order
// functions also hand the order to the host. The closing windows of the
// automatic-trading parameters empty the book after every run and ask the
// host to close the strategy's position; an opening order is never handed to
// the host inside those windows, so nothing opened there outlives the
// host's clearing.
#include <cerrno>
#include <cstdio>

#include "env_watch.h"
#include "formula/formula.h"
#include "formula/order_line.h"
#include "platform/compiled_format.h"
#include "platform/fileio.h"

// The host's log: takes a text into the calling thread's gathered lines of
// that file (see WriteFormulaLog). Absent from programs without it.
extern "C" [[gnu::weak, gnu::visibility("default")]] bool Log_AppendModuleText(const char* path, const char* text,
                                                                             size_t size);
// The host's log: queues the order line from its fields (formula/order_line.h).
extern "C" [[gnu::weak, gnu::visibility("default")]] bool Log_AppendModuleOrderLine(const char* path, const char* word,
                                                                                  int count, double fill, double asked,
                                                                                  int direction, int buyNum,
                                                                                  double addPrice);

namespace {

bool BuyingSide(SIGNAL_KIND d) { return d == LONG_BUY || d == SHORT_SELL; }
bool Opening(SIGNAL_KIND d) { return d == LONG_BUY || d == SHORT_BUY; }

bool InWindow(bool on, int64_t t, int64_t from, int64_t to) { return on && from <= t && t <= to; }

// Whether a trace would be shown: asked before its text is made, so live
// orders format no line that nobody reads.
bool Tracing() {
  if constexpr (kFormulaPhoneBuild) return true;
  return Formula_DebugTraceOn();
}

}  // namespace

void FormulaBase::Trace(const std::string& text) const {
  // On the desktop standard output belongs to the host program, so traces are
  // debugger output; the phone build prints them.
  if constexpr (kFormulaPhoneBuild) {
    std::fputs(text.c_str(), stdout);
  } else {
    Formula_DebugTrace(text);
  }
}

void FormulaBase::WriteFormulaLog(const std::string& text) const {
  if constexpr (kFormulaPhoneBuild) {
    // The phone build has no log file: its texts go to standard output.
    std::fputs(text.c_str(), stdout);
    return;
  }
  // Written on the order road of live runs: a host that gathers the running
  // thread's lines for this file takes the text among them (one write with
  // the order's own lines, before the order leaves); else it is written now,
  // the file kept open between lines.
  const std::string& path = formula_detail::Formula_DefaultLogFile();
  if (Log_AppendModuleText != nullptr && Log_AppendModuleText(path.c_str(), text.data(), text.size())) return;
  plat::AppendToLogFile(path, text);
}

bool FormulaBase::CanTrade() {
  const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
  // The local clock is read only when a window asks for it.
  if (!p.isSetFilterTime1 && !p.isSetFilterTime2 && !p.isSetFilterTime3 && !p.isCloseEveryDay && !p.isCloseEndDay &&
      !p.isSetTradeTime)
    return true;
  const int64_t t = Data(0).CurrentTimeInside();
  if (InWindow(p.isSetFilterTime1, t, p.filterTime1, p.filterTime2)) return false;
  if (InWindow(p.isSetFilterTime2, t, p.filterTime3, p.filterTime4)) return false;
  if (InWindow(p.isSetFilterTime3, t, p.filterTime5, p.filterTime6)) return false;
  if (InClosingWindow()) return false;
  if (!p.isSetTradeTime) return true;
  return p.tradeTime1 <= t && t <= p.tradeTime2;
}

bool FormulaBase::InClosingWindow() {
  const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
  if (!p.isCloseEveryDay && !p.isCloseEndDay) return false;
  const int64_t t = Data(0).CurrentTimeInside();
  return InWindow(p.isCloseEveryDay, t, p.sellTime, p.sellTimeEnd) ||
         InWindow(p.isCloseEndDay, t, p.endCloseTime, p.endCloseTimeEnd);
}

int FormulaBase::MakeHisTradeData(SIGNAL_KIND direction, int count, double price1) {
  if (!CanTrade()) return 0;
  return BookTrade(direction, count, price1, true);
}

int FormulaBase::BookTrade(SIGNAL_KIND direction, int count, double price1, bool applyFillModel) {
  FormulaDataFunClass& data = Data(0);
  const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
  const bool buying = BuyingSide(direction);
  const bool opening = Opening(direction);

  double price = price1;
  if (p.isSetParam) {
    if (Double_Compare(p.dAddPrice, 0, COMPARE_GREATER)) price += buying ? p.dAddPrice : -p.dAddPrice;
    if (p.nBuyNum != 0) count = p.nBuyNum;
  }

  // Lots: an open needs a positive count; a close takes at most what is held
  // (-1 meaning all of it). Nothing is booked for zero lots.
  int& held = direction == LONG_BUY || direction == LONG_SELL ? m_logicPositionLongCount : m_logicPositionShortCount;
  if (!opening) {
    if (held <= 0) return 0;
    if (count == -1 || count > held) count = held;
  }
  if (count <= 0) return 0;

  // Fill price from the latest tick (ask = sellPrice, bid = buyPrice).
  double fill = price;
  if (applyFillModel) {
    const TickValue& tv = data.m_tv;
    const double ask = tv.sellPrice, bid = tv.buyPrice, last = tv.close;
    if (ask == 0 && bid == 0) {
      if (Double_Compare(price, data.High(0), COMPARE_GREATER)) {
        fill = data.High(0);
      } else if (Double_Compare(price, data.Low(0), COMPARE_LESS)) {
        fill = data.Low(0);
      }
    } else if (buying) {
      fill = Double_Compare(price, last, COMPARE_LESS) ? last : price;
      if (Double_Compare(fill, ask, COMPARE_GREATER) && Double_Compare(ask, 0, COMPARE_NOT_EQUAL)) fill = ask;
    } else {
      fill = Double_Compare(price, last, COMPARE_GREATER) ? last : price;
      if (Double_Compare(fill, bid, COMPARE_LESS_EQUAL)) fill = bid;
    }
  }

  const InstrumentDetailInfo& info = data.m_instrumentDetailInfo;
  const double margin = fill * info.dOnePriceMoney * count * info.dMargin;
  if (opening) {
    if (p.isSetParam) {
      const double left = m_useMoney - margin;
      if (left <= 0) return 0;
      m_useMoney = left;
    }
  } else if (p.isSetParam) {
    m_useMoney += margin;  // the margin of the lots closed returns
  }

  TradeType record;
  record.strCode = data.m_Exchange_Code;
  record.direction = direction;
  record.price = fill;
  record.vol = count;
  record.tradeTime = data.m_tv.tradeTime;
  // The desktop build carries the index of the newest bar here.
  record.fee = kFormulaPhoneBuild ? 0 : data.BarCount() - 1;
  m_tradeDataVec.push_back(record);

  if (m_handleDatahrType == REAL_DATA && (data.m_tv.sellPrice != 0 || data.m_tv.buyPrice != 0)) {
    const char* const word = kFormulaPhoneBuild ? "" : "策略";
    // A host that takes the fields makes the line on its log's thread.
    if (kFormulaPhoneBuild || Log_AppendModuleOrderLine == nullptr ||
        !Log_AppendModuleOrderLine(formula_detail::Formula_DefaultLogFile().c_str(), word, count, fill, price1,
                                   static_cast<int>(direction), p.nBuyNum, p.dAddPrice)) {
      // Made in the thread's own room, kept from order to order.
      thread_local std::string line;
      line.clear();
      plat::AppendCompiled<kFormulaOrderLine>(line, word, count, fill, price1, static_cast<int>(direction),
                                              p.nBuyNum, p.dAddPrice);
      WriteFormulaLog(line);
    }
  }

  // Running average of the side; the counts are changed by the caller.
  double& average = direction == LONG_BUY || direction == LONG_SELL ? m_dModalLongPositionAvgPrice
                                                                    : m_dModalShortPositionAvgPrice;
  const int lots = opening ? count : -count;
  if (opening && held == 0) ++m_positionSerial;  // a new position: the exit rules start afresh
  if (held + lots == 0) {
    average = 0;
  } else if (lots > 0) {
    average = (average * held + fill * lots) / (held + lots);
  }
  return count;
}

namespace {
const char* OrderName(SIGNAL_KIND d) {
  switch (d) {
    case LONG_BUY: return "Buy";
    case LONG_SELL: return "Sell";
    case SHORT_BUY: return "SellShort";
    default: return "BuyToCover";
  }
}
}  // namespace

#define FORMULA_ORDER_FUNCTION(Name, Direction)                                                                \
  Bool FormulaBase::Name(const std::string& strCodeName, int policyId, int count, double price) {            \
    const bool live = m_handleDatahrType == REAL_DATA;                                                         \
    const bool tracing = live && Tracing(); /* asked once an order */                                         \
    if (tracing)                                                                                               \
      Trace(Formula_FormatText("策略操作 %s m_IsEnableTrade=%d    \r\n", #Name, m_IsEnableTrade ? 1 : 0));         \
    if (!m_IsEnableTrade) return False;                                                                        \
    const int r = MakeHisTradeData(Direction, count, price);                                                   \
    int& side = (Direction == LONG_BUY || Direction == LONG_SELL) ? m_logicPositionLongCount                   \
                                                                  : m_logicPositionShortCount;                 \
    if (r > 0) side += Opening(Direction) ? r : -r;                                                            \
    if (!live) return r > 0;                                                                                   \
    if (Opening(Direction) && InClosingWindow()) {                                                             \
      if (tracing)                                                                                             \
        Trace(Formula_FormatText("%s清仓时段内不开仓 strCodeName=%s, policyId=%d, count=%d, price=%.2f\r\n",         \
                               OrderName(Direction), strCodeName.c_str(), policyId, count, price));            \
      return r > 0;                                                                                            \
    }                                                                                                          \
    if (tracing)                                                                                               \
      Trace(Formula_FormatText("%s发单到外部处理 strCodeName=%s, policyId=%d, count=%d, price=%.2f "                \
                             "m_logicPositionLongCount=%d m_logicPositionShortCount=%d\r\n",                   \
                             OrderName(Direction), strCodeName.c_str(), policyId, count, price,                \
                             m_logicPositionLongCount, m_logicPositionShortCount));                            \
    const int answer = m_SysFunPtr != nullptr ? m_SysFunPtr->Name(strCodeName, policyId, count, price) : 0;    \
    return answer > 0 || r > 0;                                                                                \
  }

FORMULA_ORDER_FUNCTION(Buy, LONG_BUY)
FORMULA_ORDER_FUNCTION(Sell, LONG_SELL)
FORMULA_ORDER_FUNCTION(SellShort, SHORT_BUY)
FORMULA_ORDER_FUNCTION(BuyToCover, SHORT_SELL)
#undef FORMULA_ORDER_FUNCTION

#define FORMULA_LOGIC_FUNCTION(Name, Direction)                                                                \
  Bool FormulaBase::Name(const std::string& strCodeName, int policyId, int count, double price) {            \
    const bool live = m_handleDatahrType == REAL_DATA;                                                         \
    if (live && Tracing())                                                                                     \
      Trace(Formula_FormatText("策略操作 %s m_IsEnableTrade=%d   \r\n", #Name, m_IsEnableTrade ? 1 : 0));          \
    if (!m_IsEnableTrade) return False;                                                                        \
    const int r = MakeHisTradeData(Direction, count, price);                                                   \
    const bool opening = Opening(Direction);                                                                   \
    if (opening && r <= 0) return False;                                                                       \
    int& side = (Direction == LONG_BUY || Direction == LONG_SELL) ? m_logicPositionLongCount                   \
                                                                  : m_logicPositionShortCount;                 \
    if (r > 0) side += opening ? r : -r;                                                                       \
    if (live) {                                                                                                \
      if (Tracing())                                                                                           \
        Trace(Formula_FormatText("%s m_logicPositionLongCount=%d m_logicPositionShortCount=%d\r\n", #Name,      \
                               m_logicPositionLongCount, m_logicPositionShortCount));                          \
      if (m_SysFunPtr != nullptr) m_SysFunPtr->Q_UpdateLogicTrade(strCodeName, policyId);                      \
    }                                                                                                          \
    return r > 0;                                                                                              \
  }

FORMULA_LOGIC_FUNCTION(LogicBuy, LONG_BUY)
FORMULA_LOGIC_FUNCTION(LogicSell, LONG_SELL)
FORMULA_LOGIC_FUNCTION(LogicSellShort, SHORT_BUY)
FORMULA_LOGIC_FUNCTION(LogicBuyToCover, SHORT_SELL)
#undef FORMULA_LOGIC_FUNCTION

void FormulaBase::CloseAllAtBid(const char* reason, int window) {
  FormulaDataFunClass& data = Data(0);
  WriteFormulaLog(Formula_FormatText("策略内部 %s  m_logicPositionLongCount=%d,m_logicPositionShortCount=%d   \r\n",
                                     reason, m_logicPositionLongCount, m_logicPositionShortCount));
  // The bid of the latest tick; without a quote the last price, so a close
  // is never booked at 0.
  double price = data.m_tv.buyPrice;
  if (price == 0) price = data.m_tv.close != 0 ? data.m_tv.close : data.Close(0);
  // The phone build and the older desktop revisions fill the closes by the
  // fill-price model; the current desktop revision books the price itself.
  const bool fillModel = kFormulaPhoneBuild || m_runtimeRevision != kRevisionCurrent;
  if (m_logicPositionLongCount > 0) {
    m_logicPositionLongCount -= BookTrade(LONG_SELL, m_logicPositionLongCount, price, fillModel);
  }
  if (m_logicPositionShortCount > 0) {
    m_logicPositionShortCount -= BookTrade(SHORT_SELL, m_logicPositionShortCount, price, fillModel);
  }
  // The host is asked once per window and day, not on every tick.
  if (m_handleDatahrType == REAL_DATA && m_SysFunPtr != nullptr) {
    const long key = static_cast<long>(Formula_GetHistoryDate(static_cast<time_t>(data.m_tv.tradeTime))) * 4 + window;
    if (key != m_lastClearRequest) {
      m_lastClearRequest = key;
      m_SysFunPtr->ClearPolicyPosition(static_cast<int>(m_PolicyId));
    }
  }
}

void FormulaBase::ClearPosition() {
  const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
  // Called after every run: the local clock is read only when a window is on.
  if (DataSize() == 0 || (!p.isCloseEveryDay && !p.isCloseEndDay)) return;
  const int64_t t = Data(0).CurrentTimeInside();
  bool cleared = false;
  if (InWindow(p.isCloseEveryDay, t, p.sellTime, p.sellTimeEnd)) {
    CloseAllAtBid("每日清仓", 1);
    cleared = true;
  }
  if (!cleared && InWindow(p.isCloseEndDay, t, p.endCloseTime, p.endCloseTimeEnd)) CloseAllAtBid("结束日清仓", 2);
}

Bool FormulaBase::MarketPositionStatus(PositionStatus ps) {
  if (ps < Status_HasPosition || ps > Status_HasNoShortPosition) return False;
  if (m_handleDatahrType == HIS_DATA) {
    switch (ps) {
      case Status_HasPosition: return MarketPosition() != 0;
      case Status_HasLongPosition: return m_logicPositionLongCount != 0;
      case Status_HasShortPosition: return m_logicPositionShortCount != 0;
      case Status_HasNoPosition: return MarketPosition() == 0;
      case Status_HasNoLongPosition: return m_logicPositionLongCount == 0;
      case Status_HasNoShortPosition: return m_logicPositionShortCount == 0;
      default: return False;
    }
  }
  if (m_SysFunPtr == nullptr) return False;
  const std::string& code = Data(0).m_Exchange_Code;
  const int policy = static_cast<int>(m_PolicyId);
  double answer = 0;
  switch (ps) {
    case Status_HasPosition:
    case Status_HasNoPosition: answer = m_SysFunPtr->A_TotalPosition(code, policy); break;
    case Status_HasLongPosition:
    case Status_HasNoLongPosition: answer = m_SysFunPtr->A_TodayBuyPosition(code, policy); break;
    default: answer = m_SysFunPtr->A_TodaySellPosition(code, policy); break;
  }
  const int n = (answer > -2147483648.0 && answer < 2147483648.0) ? static_cast<int>(answer) : 0;
  const bool has = ps == Status_HasPosition || ps == Status_HasLongPosition || ps == Status_HasShortPosition;
  return has ? n > 0 : n <= 0;
}
