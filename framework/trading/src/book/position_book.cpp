// The position book of the trading manager: real and simulated fills, the
// broker's position answers, closable lots frozen by close orders.
#include <algorithm>
#include <string>

#include "ctpapi/trader_fields.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"

namespace {

// Maintains, for each contract, a pair of position lines, long at index 0 and short at index 1,
// from three sources. Broker fills change them through UpdatePositionFromFill, simulated fills
// through CalLocalPositionData, and a full broker answer rebuilds them in
// PositionDataToPositionStatistics. Order replies reserve closable lots in m_frozenCloses under
// the report number, and later fills or releases use that reservation up. The book and the
// reservations share m_positionLock, and readers get copies.
constexpr const char* kRefreshCaller = "CPolicyTradeClass::PositionDataToPositionStatistics";

InstrumentConfigInfo TradingParameters(const std::string& code) {
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(code, info);
  return info;
}

// The contract's two lines, made (long line first) when missing.
std::vector<PositionData>& Entry(PositionMap& book, const std::string& code, const InstrumentConfigInfo& info,
                                 bool withExchange) {
  std::vector<PositionData>& lines = book[code];
  // An existing pair is returned unchanged, so name and exchange are those from its creation. The
  // reference points into the book, so the caller must keep the book locked while using it.
  if (lines.size() >= 2) return lines;
  lines.clear();
  PositionData line;
  line.strCode = code;
  line.strName = info.strCodeName;
  if (withExchange) line.strExchange = info.strExchangeName;
  // 3 marks the long line and 1 the short line; LineOf depends on this order of insertion.
  line.direction = 3;
  lines.push_back(line);
  line.direction = 1;
  lines.push_back(line);
  return lines;
}

// Other codes, such as the warning 5, must not reach LineOf, which would treat them as long.
bool IsDirection(int direction) { return direction >= 1 && direction <= 4; }
bool IsClosing(int direction) { return direction == 2 || direction == 4; }

// Directions 1 and 2 act on the short line, 3 and 4 on the long line.
PositionData& LineOf(std::vector<PositionData>& lines, int direction) {
  return direction == 1 || direction == 2 ? lines[1] : lines[0];
}

// A price per lot from a cost in money (0 while nothing is held or the
// contract's multiple is unknown).
double PerLot(double cost, int vol, int multiple) {
  // A cost of 70000 for 2 lots with a multiple of 10 gives 3500.
  return vol > 0 && multiple > 0 ? cost / vol / multiple : 0;
}

double SideMarginRatio(const InstrumentConfigInfo& info, const PositionData& line) {
  return line.direction == 1 ? info.dShortMarginRatio : info.dLongMarginRatio;
}

bool IsCombination(const std::string& code) { return code.size() >= 10 && code.find('&') != std::string::npos; }

bool IsHeld(const std::vector<PositionData>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const PositionData& l) { return l.vol > 0; });
}

// A missing line counts as 0 lots, so books with incomplete entries can be compared.
int LineVol(const std::vector<PositionData>& lines, std::size_t i) { return i < lines.size() ? lines[i].vol : 0; }

// Entries stay in the book with their code and name. The broker records are added up with +=, so
// without this reset each answer would count on top of the previous one.
void ResetLines(PositionMap& book) {
  for (auto& [code, lines] : book) {
    for (PositionData& l : lines) {
      l.vol = l.canUseVol = l.ydCanUseVol = l.todayCanUseVol = 0;
      l.dPositionAvgPrice = l.dOpenAvgPrice = 0;
      l.dPositionCost = l.dOpenCost = 0;
      l.dMargin = 0;
      l.ydVol = l.todayVol = l.todayFrozen = l.ydFrozen = 0;
    }
  }
}

}  // namespace

// ---- Real fills ---------------------------------------------------------------------

void CPolicyTradeClass::UpdatePositionFromFill(const TradeRspMsg& fill) {
  if (IsCombination(fill.strCode)) return;
  std::lock_guard lock(m_positionLock);
  // The lots of a close order left the closable lots at its acknowledgement:
  // the fill uses them up and must not take them off a second time.
  int used = 0;
  bool usedToday = false;
  const auto frozen = m_frozenCloses.find(fill.strReportNo);
  if (IsClosing(fill.direction) && frozen != m_frozenCloses.end()) {
    // A fill larger than the reservation uses only what is left of it. The record stays in the map
    // even at 0 lots, which keeps a repeated acknowledgement from freezing the order again.
    used = std::clamp(fill.realTradeVolume, 0, frozen->second.lots);
    frozen->second.lots -= used;
    usedToday = frozen->second.closeToday;
  }
  // Takes the closed lots off both the held and the closable counts. With 5 earlier lots on SHFE
  // and 3 frozen, 2 are closable; a fill of 2 leaves 3 held and 0 closable, and the step below
  // gives 2 back, so the one lot still frozen stays out.
  QuickCalPositionDetailLocal(fill, m_positionMap);
  if (used == 0) return;
  const auto entry = m_positionMap.find(fill.strCode);
  if (entry == m_positionMap.end() || entry->second.size() < 2) return;
  PositionData& line = LineOf(entry->second, fill.direction);
  if (line.vol < 1) return;
  (usedToday ? line.todayCanUseVol : line.ydCanUseVol) += used;
  // Each part is kept between 0 and its held lots. The inner max is needed because std::clamp is
  // undefined when the upper bound lies below the lower one.
  line.todayCanUseVol = std::clamp(line.todayCanUseVol, 0, std::max(line.todayVol, 0));
  line.ydCanUseVol = std::clamp(line.ydCanUseVol, 0, std::max(line.ydVol, 0));
  line.canUseVol = line.todayCanUseVol + line.ydCanUseVol;
}

// Takes no lock itself; UpdatePositionFromFill holds m_positionLock around it.
void CPolicyTradeClass::QuickCalPositionDetailLocal(const TradeRspMsg& fill, PositionMap& book) {
  const char* fn = "QuickCalPositionDetailLocal";
  Log_Default(fn, "  处理%s交易数据 方向=%d 手数=%d", fill.strCode.c_str(), fill.direction, fill.realTradeVolume);
  if (!IsDirection(fill.direction)) {
    Log_Default(fn, "方向=%d 不是开平仓方向,持仓不变", fill.direction);
    return;
  }
  const InstrumentConfigInfo info = TradingParameters(fill.strCode);
  const int m = info.nVolumeMultiple;
  PositionData& line = LineOf(Entry(book, fill.strCode, info, false), fill.direction);
  const bool closing = IsClosing(fill.direction);
  // Signed change in lots: negative for a close, so the same += serves both ways below.
  const int g = closing ? -fill.realTradeVolume : fill.realTradeVolume;
  const int old = line.vol;
  line.vol = old + g;
  if (!closing) {
    // Newly opened lots belong to today and are closable at once.
    line.todayVol += g;
    line.todayCanUseVol += g;
    line.dPositionCost += fill.realTradeVolume * fill.tradePrice * m;
    line.dOpenCost += fill.realTradeVolume * fill.tradePrice * m;
  } else if (old + g > 0) {
    // The costs fall by the average price of the closed lots.
    line.dOpenCost += line.dOpenAvgPrice * g * m;
    // The averages are still those from before the fill. Closing 2 of 5 lots at an average of 3500
    // and a multiple of 10 takes 70000 off 175000, and 105000 over 3 lots is again 3500.
    line.dPositionCost += line.dPositionAvgPrice * g * m;
    // SHFE and INE keep today's and earlier lots apart and the order names
    // the part; elsewhere the earlier lots are closed first.
    const std::string& exchange = fill.strExchangeId.empty() ? info.strExchangeId : fill.strExchangeId;
    // The fill's own exchange id decides, and the contract's is used only when the fill has none.
    if (exchange == "SHFE" || exchange == "INE") {
      if (fill.isCloseToday) {
        line.todayVol += g;
        line.todayCanUseVol += g;
      } else {
        line.ydVol += g;
        line.ydCanUseVol += g;
      }
    } else if (line.ydVol != 0) {
      line.ydVol += g;
      line.ydCanUseVol += g;
      // The close was larger than the earlier lots, and the rest comes off today's. With 2 earlier
      // and 5 of today, closing 4 brings ydVol to -2, so today falls to 3. ydVol must be zeroed
      // last, since both subtractions read it.
      if (line.ydVol < 0) {
        line.todayVol += line.ydVol;
        line.todayCanUseVol += line.ydVol;
        line.ydVol = 0;
        line.ydCanUseVol = 0;
      }
    } else {
      line.todayVol += g;
      line.todayCanUseVol += g;
    }
  }
  // A close of more lots than held also ends here, with the line at zero instead of a negative
  // count.
  if (line.vol < 1) {
    line.vol = line.canUseVol = line.todayVol = line.ydVol = 0;
    line.dPositionCost = line.dOpenCost = 0;
    line.dPositionAvgPrice = line.dOpenAvgPrice = 0;
    line.dFloatProfitRatio = line.dPositionProfitRatio = 0;
    line.dMargin = 0;
  } else {
    // Both averages are derived from the running costs, so the costs must be up to date by now.
    line.dPositionAvgPrice = PerLot(line.dPositionCost, line.vol, m);
    line.dOpenAvgPrice = PerLot(line.dOpenCost, line.vol, m);
    line.dMargin = line.dPositionCost * SideMarginRatio(info, line);
    line.canUseVol = line.todayCanUseVol + line.ydCanUseVol;
  }
  Log_Default(fn, "ptrPc->vol =%d ptrPc->canUseVol =%d 处理交易数据 结束", line.vol, line.canUseVol);
}

// ---- Simulated fills --------------------------------------------------------------------

void CPolicyTradeClass::CalLocalPositionData(const TradeRspMsg& fill, bool adjust) {
  // Tested before the contract lookup, so a code that is no open or close costs no lookup.
  if (!IsDirection(fill.direction)) return;
  CalLocalPositionData(fill, adjust, TradingParameters(fill.strCode));
}

// With adjust set, a closing fill also lowers canUseVol here; without it, the caller must have
// taken those lots off already. Opening lots are added either way.
void CPolicyTradeClass::CalLocalPositionData(const TradeRspMsg& fill, bool adjust, const InstrumentConfigInfo& info) {
  const char* fn = "CPolicyTradeClass::CalLocalPositionData";
  if (!IsDirection(fill.direction)) return;
  std::lock_guard lock(m_positionLock);
  PositionData& line = LineOf(Entry(m_positionMap, fill.strCode, info, false), fill.direction);
  const bool closing = IsClosing(fill.direction);
  const int t = closing ? -fill.realTradeVolume : fill.realTradeVolume;
  const int w = line.vol;
  const int u = w + t;
  // Closing more than is held is refused and the lines keep their counts.
  if (u < 0) {
    Log_Default(fn, "%s   refPos.vol持仓为0,错误了,不能平仓 持仓=%d", Trade_GetSignalName(fill.direction).c_str(), w);
    return;
  }
  if (u == 0) {
    line.vol = line.canUseVol = line.todayVol = line.todayCanUseVol = line.ydVol = line.ydCanUseVol = 0;
    line.dPositionAvgPrice = line.dOpenAvgPrice = 0;
    line.dMargin = 0;
    return;
  }
  // Closing lots were taken off canUseVol when the matcher accepted the order.
  if (adjust || t > 0) line.canUseVol += t;
  line.vol = u;
  if (fill.isCloseToday) {
    line.todayVol += t;
    if (t > 0) line.todayCanUseVol += t;
  } else {
    line.ydVol += t;
    if (t > 0) line.ydCanUseVol += t;
  }
  // An opening fill moves the averages; the lots that stay after a close keep theirs.
  if (!closing) {
    const double p = fill.tradePrice;
    // Average weighted by lots: 2 held at 3500 and 1 opened at 3530 give (3530 + 7000) / 3 = 3510.
    // u is above 0 here, so the division is defined.
    line.dPositionAvgPrice = (t * p + w * line.dPositionAvgPrice) / u;
    line.dOpenAvgPrice = (t * p + w * line.dOpenAvgPrice) / u;
  }
  // Runs after the average has moved: 3 lots at 3510, a multiple of 10 and a ratio of 0.1 give
  // 10530.
  line.dMargin = u * line.dPositionAvgPrice * info.nVolumeMultiple * SideMarginRatio(info, line);
}

// ---- Broker refresh ---------------------------------------------------------------------

bool Ctp_Position_Data_To_PositionStatistics(const std::vector<CThostFtdcInvestorPositionField>& records,
                                             PositionMap& futures, PositionMap& combinations,
                                             PositionMap& options) {
  const char* fn = "Ctp_Position_Data_To_PositionStatistics";
  // An answer without lines is an account without positions: every line empties.
  if (records.empty()) Log_Default(fn, "持仓查询没有持仓数据,持仓清零");
  // All three books are emptied before any record is read, so a contract absent from the answer
  // ends with 0 lots.
  ResetLines(futures);
  ResetLines(combinations);
  ResetLines(options);
  Log_Default(fn, "计算持仓 有%d个持仓数据 ", static_cast<int>(records.size()));
  for (const CThostFtdcInvestorPositionField& r : records) {
    // The fixed-size field is read with a bound, so a code that fills it without a terminator does
    // not run on.
    const std::string code(r.InstrumentID, strnlen(r.InstrumentID, sizeof r.InstrumentID));
    // Length is tested first: "rb2410" is a future, while the longer "SP a2409&a2501" is a
    // combination and "m2409-C-3000" an option.
    PositionMap& book =
        code.size() <= 7 ? futures : (code.find('&') != std::string::npos ? combinations : options);
    // Skipped before Entry, so an empty record does not create a new contract in the book.
    if (r.Position == 0) continue;
    const InstrumentConfigInfo info = TradingParameters(code);
    std::vector<PositionData>& lines = Entry(book, code, info, true);
    // '2' is the long side in CTP; any other value goes to the short line.
    PositionData& line = r.PosiDirection == '2' ? lines[0] : lines[1];
    const int td = r.TodayPosition;
    if (td != 0) {
      line.todayVol += td;
      line.todayCanUseVol += td;
    }
    // YdPosition only tells that there were earlier lots, as CTP does not lower it when they are
    // closed. What remains is Position minus today's: 4 held with 1 of today gives 3, even if
    // YdPosition says 5.
    if (r.YdPosition > 0) {
      line.ydVol += r.Position - td;
      line.ydCanUseVol += r.Position - td;
    }
    line.vol = line.todayVol + line.ydVol;
    line.dPositionCost += r.PositionCost;
    line.dMargin += r.UseMargin;
    line.dOpenCost += r.OpenCost;
    // Several records can feed one line, so the averages are worked out again from the summed
    // costs after each.
    line.dPositionAvgPrice = PerLot(line.dPositionCost, line.vol, info.nVolumeMultiple);
    line.dOpenAvgPrice = PerLot(line.dOpenCost, line.vol, info.nVolumeMultiple);
    // Lots frozen by working close orders count under the order's side.
    const int frozen = line.direction == 3 ? r.ShortFrozen : r.LongFrozen;
    (r.PositionDate == '1' ? line.todayFrozen : line.ydFrozen) += frozen;
    // Computed from the sums instead of added up, so it holds however many records have come: 4 of
    // today with 1 frozen and 3 earlier with none give 3, 3 and 6 closable in all.
    line.todayCanUseVol = line.todayVol - line.todayFrozen;
    line.ydCanUseVol = line.ydVol - line.ydFrozen;
    line.canUseVol = line.vol - line.ydFrozen - line.todayFrozen;
  }
  std::string codes;
  for (const auto& [code, lines] : futures) codes += code + ",";
  Log_Default(fn, " 结束,有%d数据 所有合约=%s", static_cast<int>(futures.size()), codes.c_str());
  return true;
}

bool CPolicyTradeClass::PositionDataToPositionStatistics(
    const std::vector<CThostFtdcInvestorPositionField>& records) {
  {
    std::lock_guard lock(m_positionLock);
    // The answer is worked into copies, so the current book stays available for the comparison and
    // keeps its content if the conversion reports failure.
    PositionMap futures = m_positionMap;
    PositionMap options = m_optionPositionMap;
    // Combination lines are collected apart to keep them out of the two books, and are dropped at
    // the end of this block.
    PositionMap combinations;
    if (!Ctp_Position_Data_To_PositionStatistics(records, futures, combinations, options)) return false;
    // Must come before the move below, because it compares the current book with the new one.
    CheckPositionsAgainstQuery(futures);
    m_positionMap = std::move(futures);
    m_optionPositionMap = std::move(options);
    for (const auto& [code, lines] : m_positionMap) EnsureRates(code);
    SubscribeHeldContracts(m_positionMap);
  }
  // The new lots and averages are valued at once from the quotes known here;
  // the worker's next turn fetches the latest ticks (no server is asked on
  // the gateway's thread).
  ValueFromKnownQuotes();
  m_valuationDue = true;
  // The chart redraws its position lines; the position lists refresh.
  Trade_GetOrderLineQueue().Push(TradeVar());
  bRefreshTradeList = true;
  bRefreshPositionDetail = true;
  return true;
}

void CPolicyTradeClass::SubscribeHeldContracts(const PositionMap& book) {
  // Contracts no longer held keep their empty lines in the book; their quotes
  // are released once, when they drop out of the held set.
  for (const auto& [code, lines] : book) {
    if (!IsHeld(lines)) continue;
    // The stored value marks a contract as held in this pass. Only a contract not yet in the map
    // is subscribed, so repeated refreshes do not subscribe it again.
    const auto [it, added] = m_subscribed.try_emplace(code, true);
    if (added) DataClass_Instance().SubInstrument(1, SUB_QUOTE, code, kRefreshCaller);
    it->second = true;
  }
  for (auto it = m_subscribed.begin(); it != m_subscribed.end();) {
    // Marks are cleared for the next pass. An entry without one was not seen as held: with rb2410
    // and ag2412 subscribed and only ag2412 held, rb2410 is released.
    if (it->second) {
      it->second = false;
      ++it;
      continue;
    }
    // Unsubscribing comes before the erase because it still reads the key; erase then returns the
    // next entry to visit.
    DataClass_Instance().UnSubInstrument(1, SUB_QUOTE, it->first, kRefreshCaller);
    it = m_subscribed.erase(it);
  }
}

void CPolicyTradeClass::CheckPositionsAgainstQuery(const PositionMap& fresh) {
  std::lock_guard lock(m_positionLock);
  // With nothing in the book there is nothing to contradict, so a first answer does not trigger
  // another query.
  if (m_positionMap.empty()) return;
  // Equal sizes are required before the paired walk, so b cannot run past the end. Only codes and
  // held lots are compared; differing prices or closable lots do not cause a new query.
  bool differs = m_positionMap.size() != fresh.size();
  auto b = fresh.begin();
  for (auto a = m_positionMap.cbegin(); !differs && a != m_positionMap.cend(); ++a, ++b)
    differs = a->first != b->first || LineVol(a->second, 0) != LineVol(b->second, 0) ||
              LineVol(a->second, 1) != LineVol(b->second, 1);
  if (differs) PushQryCommand(COMMAND_QRY_POSITION, "");
}

// ---- Readers ------------------------------------------------------------------------------

PositionMap CPolicyTradeClass::CopyFutures() const {
  std::lock_guard lock(m_positionLock);
  return m_positionMap;
}

// Appends to the caller's list from a copy, so the lock is not held meanwhile. Contracts no longer
// held are included with 0 lots.
void CPolicyTradeClass::GetAllPositions(std::vector<PositionData>& out) const {
  for (const auto& [code, lines] : CopyFutures()) out.insert(out.end(), lines.begin(), lines.end());
}

void CPolicyTradeClass::GetAllOptionPositions(std::vector<PositionData>& out) const {
  PositionMap options;
  {
    std::lock_guard lock(m_positionLock);
    options = m_optionPositionMap;
  }
  for (const auto& [code, lines] : options) out.insert(out.end(), lines.begin(), lines.end());
}

// out is left as it was when the contract is not in the book, so the caller must initialise it.
void CPolicyTradeClass::GetPosition(const std::string& code, int direction, PositionData& out) const {
  std::lock_guard lock(m_positionLock);
  const auto it = m_positionMap.find(code);
  if (it == m_positionMap.end() || it->second.size() < 2) return;
  out = direction == 1 || direction == 2 ? it->second[1] : it->second[0];
}

// The direction is that of the order: 2 asks for the short lots it could close, 4 for the long
// ones.
int CPolicyTradeClass::GetCanUseVol(const std::string& code, int direction) const {
  std::lock_guard lock(m_positionLock);
  const auto it = m_positionMap.find(code);
  if (it == m_positionMap.end() || it->second.size() < 2) return 0;
  return (direction == 1 || direction == 2 ? it->second[1] : it->second[0]).canUseVol;
}

// ---- Close orders ---------------------------------------------------------------------------

void CPolicyTradeClass::FreezeCloseVolume(const std::string& code, int direction, bool closeToday, int delta,
                                          const std::string& reportNo) {
  // Each order freezes once, at its first acknowledgement, and releases what
  // it still holds while it is working.
  if (delta == 0 || !IsDirection(direction)) return;
  // An order already in the store has had its first acknowledgement, so a further reply must not
  // freeze its lots again.
  const bool known = m_entrust.HasEntrust(reportNo);
  std::lock_guard lock(m_positionLock);
  const auto frozen = m_frozenCloses.find(reportNo);
  if (delta < 0) {
    if (known || frozen != m_frozenCloses.end()) return;
  } else if (frozen != m_frozenCloses.end()) {
    // A release returns at most what is still frozen, to the part the order took it from. If 3
    // were frozen and a fill used 1, a release of 3 gives back 2.
    delta = std::min(delta, frozen->second.lots);
    closeToday = frozen->second.closeToday;
  } else if (!known) {
    return;
  }
  const auto it = m_positionMap.find(code);
  if (it == m_positionMap.end() || it->second.size() < 2) return;
  // Recorded only once the contract is known to be in the book, so no reservation exists for lots
  // that were not taken off.
  if (delta < 0)
    m_frozenCloses.emplace(reportNo, FrozenClose{closeToday, -delta});
  else if (frozen != m_frozenCloses.end())
    frozen->second.lots -= delta;
  PositionData& line = LineOf(it->second, direction);
  (closeToday ? line.todayCanUseVol : line.ydCanUseVol) += delta;
  line.canUseVol = line.todayCanUseVol + line.ydCanUseVol;
}

void CPolicyTradeClass::HandleEntrustReply(const TradeRspMsg& reply) {
  const std::int32_t policyId = GetOrderPolicyId(reply.orderRef);
  // A finished order (all filled, or cancelled) holds nothing frozen; its
  // notice may come after the fill that took it out of the store.
  const bool finished = reply.orderStatus == '0' || reply.orderStatus == '5';
  // The remaining volume is frozen, or the whole order when none is reported: an order of 5 with 3
  // remaining freezes 3, with 0 reported it freezes 5.
  if (IsClosing(reply.direction) && !finished)
    FreezeCloseVolume(reply.strCode, reply.direction, reply.isCloseToday, -(reply.surplusVolume > 0 ? reply.surplusVolume : reply.orderVolume),
                      reply.strReportNo);
  // Must follow the freeze: once the order is in the store, FreezeCloseVolume would take it as
  // known and reserve nothing.
  m_entrust.AddEntrust(policyId, reply);
}
