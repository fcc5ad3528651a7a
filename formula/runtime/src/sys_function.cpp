// The host bridge: each operation is one call of one host callback entry.
// A missing table or entry answers the invalid value (or 0) instead of
// calling through a null pointer.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "formula/SysFunction.h"

#include "env_watch.h"

#include "platform/format.h"

namespace {
// Marks an indicator value that could not be asked for, so that it differs from a real 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

bool Formula_DebugTraceOn() {
  // Each thread has its own watcher, made at that thread's first call.
  thread_local formula_detail::EnvWatch trace("SUITE_DEBUG_TRACE");
  return trace.Get() != nullptr;
}

void Formula_DebugTrace(const std::string& text) {
  // The text is written as it is, so a percent sign in it is not taken for a format. Callers with
  // costly text ask Formula_DebugTraceOn before building it.
  if (Formula_DebugTraceOn()) std::fputs(text.c_str(), stderr);
}

// The arguments are C varargs: their types must match the format, and a std::string has to be
// passed as c_str().
std::string Formula_FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = plat::VFormat(format, args);
  va_end(args);
  return out;
}

std::string Formula_RecordField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '|') {
      out += "\xEF\xBD\x9C";  // U+FF5C FULLWIDTH VERTICAL LINE
    } else {
      out += c;
    }
  }
  return out;
}

Numeric SysFunction::GetIndicatorValue(const std::string& name, int index, int policyId) {
  if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->getIndicatorValue == nullptr) return kNaN;
  // The copy keeps the bytes alive through the callback even if the caller's string changes
  // meanwhile. The pointer ends with this call, here and in the other calls below.
  const std::string copy = name;
  return Fun_Array_Ptr->getIndicatorValue(copy.c_str(), index, policyId);
}

namespace {
// The host takes the policy id last, whereas the public order functions take it second. A missing
// entry answers 0, which the formula's order functions do not count as success.
int Order(SysPf table, const std::string& code, SIGNAL_KIND kind, int count, double price, int policyId) {
  if (table == nullptr || table->tradeOrder == nullptr) return 0;
  const std::string copy = code;
  return static_cast<int>(table->tradeOrder(copy.c_str(), kind, count, price, policyId));
}
}  // namespace

int SysFunction::Buy(const std::string& code, int policyId, int count, double price) {
  return Order(Fun_Array_Ptr, code, LONG_BUY, count, price, policyId);
}
int SysFunction::Sell(const std::string& code, int policyId, int count, double price) {
  return Order(Fun_Array_Ptr, code, LONG_SELL, count, price, policyId);
}
// SHORT_BUY opens a short position and SHORT_SELL closes one: the words name entering and leaving
// the side, not the direction of the deal.
int SysFunction::SellShort(const std::string& code, int policyId, int count, double price) {
  return Order(Fun_Array_Ptr, code, SHORT_BUY, count, price, policyId);
}
int SysFunction::BuyToCover(const std::string& code, int policyId, int count, double price) {
  return Order(Fun_Array_Ptr, code, SHORT_SELL, count, price, policyId);
}

// The result is what Query hands to the host, and a negative one stops the query before any
// callback.
int HostQueryCode(TradeQueryType type) {
  // The phone application numbers its queries by TradeQueryType itself.
  if constexpr (kFormulaPhoneBuild) return type;
  // The desktop host numbers them by its own table. -1: the host serves no
  // such query.
  switch (type) {
    // These numbers are an agreement with the desktop host and do not follow the enumerators, so a
    // new query type needs its own case here.
    case FreeMargin: return 1;
    case TotalPosition: return 2;
    case TodayBuyPosition: return 28;   // the strategy's long lots
    case TodaySellPosition: return 29;  // the strategy's short lots
    case AskPrice: return 7;
    case BidPrice: return 8;
    case Last: return 9;
    case LastVol: return 10;
    case AskVol: return 11;
    case BidVol: return 12;
    // Shares its number with TodayBuyPosition, as SellPosition does with TodaySellPosition, so on
    // the desktop both names get the same answer.
    case BuyPosition: return 28;
    case SellPosition: return 29;
    case CurrentEquity: return 30;
    case BuyAvgPrice: return 31;
    case BuyProfitLoss: return 32;
    case SellAvgPrice: return 33;
    case SellProfitLoss: return 34;
    case UpdateLogicTrade: return 35;
    case ClearPolicyPositionQuery: return 43;
    case NoQuery:
    case MarketPositionEnum:
    case Q_BarsSinceEntry:
      return -1;
  }
  // Reached only by a value that is none of the listed enumerators.
  return -1;
}

// The meaning of number depends on the type: the position queries pass a policy id, the quote
// queries an index. Both go to the host in the same place.
Numeric SysFunction::Query(const std::string& code, int number, TradeQueryType type) {
  const int hostCode = HostQueryCode(type);
  if (hostCode < 0) return kNoHostValue;
  if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->tradeQuery == nullptr) return kNoHostValue;
  const std::string copy = code;
  return Fun_Array_Ptr->tradeQuery(copy.c_str(), number, hostCode);
}

// The wrappers from here on differ only in the query type and in what they pass as number; the
// checks for a missing host are all in Query.
Numeric SysFunction::A_FreeMargin(const std::string& code, int policyId) { return Query(code, policyId, FreeMargin); }
Numeric SysFunction::A_TotalPosition(const std::string& code, int policyId) { return Query(code, policyId, TotalPosition); }
Numeric SysFunction::A_TodayBuyPosition(const std::string& code, int policyId) {
  return Query(code, policyId, TodayBuyPosition);
}
Numeric SysFunction::A_TodaySellPosition(const std::string& code, int policyId) {
  return Query(code, policyId, TodaySellPosition);
}
Numeric SysFunction::A_BuyPosition(const std::string& code, int policyId) { return Query(code, policyId, BuyPosition); }
Numeric SysFunction::A_SellPosition(const std::string& code, int policyId) { return Query(code, policyId, SellPosition); }
Numeric SysFunction::A_BuyAvgPrice(const std::string& code, int policyId) { return Query(code, policyId, BuyAvgPrice); }
Numeric SysFunction::A_SellAvgPrice(const std::string& code, int policyId) { return Query(code, policyId, SellAvgPrice); }
Numeric SysFunction::Q_UpdateLogicTrade(const std::string& code, int policyId) {
  return Query(code, policyId, UpdateLogicTrade);
}
// Goes out with an empty code, and with -1 where the position queries carry a policy id.
Numeric SysFunction::A_CurrentEquity() { return Query("", -1, CurrentEquity); }
Numeric SysFunction::A_BuyProfitLoss(const std::string& code) { return Query(code, -1, BuyProfitLoss); }
Numeric SysFunction::A_SellProfitLoss(const std::string& code) { return Query(code, -1, SellProfitLoss); }
// From here the number is the caller's index and no policy id is sent.
Numeric SysFunction::Q_AskPrice(const std::string& code, Integer nIndex) { return Query(code, nIndex, AskPrice); }
Numeric SysFunction::Q_BidPrice(const std::string& code, Integer nIndex) { return Query(code, nIndex, BidPrice); }
Numeric SysFunction::Q_Last(const std::string& code, Integer nIndex) { return Query(code, nIndex, Last); }
Numeric SysFunction::Q_LastVol(const std::string& code, Integer nIndex) { return Query(code, nIndex, LastVol); }
Numeric SysFunction::Q_AskVol(const std::string& code, Integer nIndex) { return Query(code, nIndex, AskVol); }
Numeric SysFunction::Q_BidVol(const std::string& code, Integer nIndex) { return Query(code, nIndex, BidVol); }
Integer SysFunction::BarsSinceEntry(const std::string& code, Integer nIndex) {
  const double v = Query(code, nIndex, Q_BarsSinceEntry);
  // Converting a double outside the int range is undefined, so such an answer becomes 0. The
  // negated form catches NaN as well. Within the range the fraction is cut off: 7.9 gives 7.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
  return static_cast<Integer>(v);
}

int SysFunction::Sound(const std::string& soundName) {
  if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->tradeHandleFun == nullptr) return 0;
  const std::string copy = soundName;
  const double r = Fun_Array_Ptr->tradeHandleFun(HANDLE_SOUND, copy.c_str());
  // The same guard as in BarsSinceEntry: NaN or an answer too large for int gives 0.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int>(r);
}

void SysFunction::Alert(const std::string& text) {
  if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->tradeHandleFun == nullptr) return;
  const std::string copy = text;
  Fun_Array_Ptr->tradeHandleFun(HANDLE_SOUND, copy.c_str());
}

// The handle code tells the host what the pointer refers to: a record for HANDLE_DRAW, characters
// for HANDLE_SOUND, an int for HANDLE_CLEAR_POSITION. A code used here must therefore be one that
// expects a record.
double SysFunction::TradeHandle(int code, const TradeHandleRecord& record) {
  if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->tradeHandleFun == nullptr) return 0;
  const TradeHandleRecord copy = record;
  return Fun_Array_Ptr->tradeHandleFun(code, &copy);
}

// Only the host is asked. The formula's own book is not changed here; CloseAllAtBid empties it
// before making this request.
void SysFunction::ClearPolicyPosition(int policyId) {
  if constexpr (kFormulaPhoneBuild) {
    // The phone application takes the request as a handle code with the id.
    if (Fun_Array_Ptr == nullptr || Fun_Array_Ptr->tradeHandleFun == nullptr) return;
    // The callback takes an address, so the id needs a variable that lives until the call returns.
    const int id = policyId;
    Fun_Array_Ptr->tradeHandleFun(HANDLE_CLEAR_POSITION, &id);
    return;
  }
  // The request travels as a query whose answer is not used.
  Query("", policyId, ClearPolicyPositionQuery);
}

namespace {
// The drawing functions below all send through here. The text carries the fields, led by a number
// for the kind of record: 0 for a bar, 1 for a stick, 2 for a line style, 3 for a mark.
void SendDrawRecord(SysFunction& sys, int policyId, double barTime, std::string text) {
  TradeHandleRecord record;
  record.text = std::move(text);
  record.id = policyId;
  record.key = 0;
  record.time = barTime;
  sys.TradeHandle(HANDLE_DRAW, record);
}
}  // namespace

void SysFunction::DrawStickLine(int policyId, bool first, bool second, int colour, int width, int, double barTime,
                                double price1, double price2, int& sequence) {
  // The number is taken before the conditions are tested. A stick that is not drawn still uses
  // one, so later drawings keep their numbers whichever conditions hold: if this call takes 7 and
  // draws nothing, the next one still gets 8.
  const int taken = sequence++;
  if (!first || !second) return;
  SendDrawRecord(*this, policyId, barTime,
                 Formula_FormatText("%d|%.8f|%.8f|%d|%d|%d|%d", 1, price1, price2, colour, width, 0, taken));
}

// A text "up" at price 12.3 with colour 255, item 0 and number 4 is sent as "3|up|12.30|255|0|4".
// The price has two decimals here, against eight for sticks and bars.
void SysFunction::DrawMarkText(int policyId, int colour, int itemId, double barTime, const std::string& text,
                               double price, int& sequence) {
  const int taken = sequence++;
  SendDrawRecord(*this, policyId, barTime,
                 Formula_FormatText("%d|%s|%.2f|%d|%d|%d", 3, Formula_RecordField(text).c_str(), price, colour,
                                    itemId, taken));
}

// A style belongs to no bar, so its time is 0 and it takes no sequence number. The result is 1
// whatever the host answers.
int SysFunction::SetLineStyle(int policyId, int first, int second, int flag, const std::string& name) {
  SendDrawRecord(*this, policyId, 0,
                 Formula_FormatText("%d|%s|%d|%d|%d", 2, Formula_RecordField(name).c_str(), first, second, flag));
  return 1;
}

// The record lists high and low before open and close, in the order of the parameters; the two
// unnamed parameters are not sent.
void SysFunction::DrawKLine(int policyId, int, int colour, bool flag, double barTime, double high, double low,
                            double open, double close, int& sequence) {
  const int taken = sequence++;
  SendDrawRecord(*this, policyId, barTime,
                 Formula_FormatText("%d|%.8f|%.8f|%.8f|%.8f|%d|%d|%d", 0, high, low, open, close, colour,
                                    flag ? 1 : 0, taken));
}

void SysFunction::DrawPicture(int policyId, double barTime, const std::string& name, double price, int& sequence) {
  // A picture is a mark whose text is the file name. DrawMarkText advances the sequence, so it
  // must not be advanced here as well.
  DrawMarkText(policyId, 0, 0, barTime, name + ".png", price, sequence);
}

void SysFunction::PublishKBarSeries(int id, const std::vector<TickValue>& bars) {
  // First the debugger line with the number of bars (made only while shown).
  if (Formula_DebugTraceOn()) Formula_DebugTrace(Formula_FormatText("kbarData=%zu\r\n", bars.size()));
  // Only this id's three series are rewritten: another data entry's series
  // stay as they were published.
  const std::string idText = std::to_string(id);
  if (bars.empty()) {
    // Nothing to publish: empty what this id published before, create nothing.
    for (const char* prefix : {"C_", "H_", "L_"}) {
      // Looked up with find because operator[] would create an entry for an id that never
      // published.
      auto it = m_namedSeriesMap.find(prefix + idText);
      if (it != m_namedSeriesMap.end()) it->second.clear();
    }
    return;
  }
  // Id 2 owns "C_2", "H_2" and "L_2". The references are held across the next insertions, so the
  // map must be of a kind that keeps its elements in place.
  auto& closes = m_namedSeriesMap["C_" + idText];
  auto& highs = m_namedSeriesMap["H_" + idText];
  auto& lows = m_namedSeriesMap["L_" + idText];
  closes.clear();
  highs.clear();
  lows.clear();
  closes.reserve(bars.size());
  highs.reserve(bars.size());
  lows.reserve(bars.size());
  // The three series grow together, so one index means the same bar in each.
  for (const TickValue& bar : bars) {
    closes.push_back(bar.close);
    highs.push_back(bar.high);
    lows.push_back(bar.low);
  }
}
