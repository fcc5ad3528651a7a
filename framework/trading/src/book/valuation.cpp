// Position valuation and the position lists of the trade windows.
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/dataserver.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/sessionclock.h"
#include "trading/policy_trade.h"
#include "trading/trade_window.h"
#include "trading/trade_env.h"

namespace {

constexpr double kEps = 1e-8;

// A quote that carries a price: without one a line keeps its last valuation
// (a price of 0 would show the whole position value as a loss).
bool HasPrice(const QuoteRecord& quote) { return std::isfinite(quote.close) && std::fabs(quote.close) > kEps; }

std::string Money(double value) { return Str_DoubleToString(2, value); }

// The futures list shows a profit that rounds to nothing without its sign.
std::string Unsigned0(double value) {
  std::string text = Money(value);
  if (text == "-0.00") text = "0.00";
  return text;
}

}  // namespace

void CPolicyTradeClass::SetValuationSources(TickListSource list, TickSource one, std::function<bool()> marketOpen) {
  std::lock_guard lock(m_valuationLock);
  m_tickList = std::move(list);
  m_tickOne = std::move(one);
  m_marketOpen = std::move(marketOpen);
  m_lastValuationMs = m_lastFetchMs = -1;
}

QuoteRecord CPolicyTradeClass::NewestKnownQuote(const std::string& code, const QuoteRecord& fetched) {
  QuoteRecord cached = quotefeed::EmptyQuote();
  DataClass_Instance().GetStoredTick(code, cached);
  const QuoteRecord* best = HasPrice(fetched) ? &fetched : nullptr;
  if (HasPrice(cached) && (!best || cached.tradeTime > best->tradeTime)) best = &cached;
  std::lock_guard lock(m_valuationLock);
  QuoteRecord& remembered = m_lastQuotes[code];
  if (HasPrice(remembered) && (!best || remembered.tradeTime > best->tradeTime)) best = &remembered;
  if (!best) return quotefeed::EmptyQuote();
  if (best != &remembered) remembered = *best;
  return remembered;
}

void CPolicyTradeClass::ValueFromKnownQuotes() {
  std::set<std::string> codes;
  {
    std::lock_guard lock(m_positionLock);
    for (const auto& [code, lines] : m_positionMap) codes.insert(code);
    for (const auto& [code, lines] : m_optionPositionMap) codes.insert(code);
  }
  const QuoteRecord none = quotefeed::EmptyQuote();
  for (const std::string& code : codes) UpdatePositionPL(NewestKnownQuote(code, none), code);
}

bool CPolicyTradeClass::RefreshFloatingPL(bool force) {
  TickListSource list;
  TickSource one;
  std::function<bool()> marketOpen;
  const std::int64_t start = NowMs();
  bool fetchList = false;
  // A position answer since the last call: this one values whatever the
  // interval or the market say.
  if (m_valuationDue.exchange(false)) force = true;
  {
    std::lock_guard lock(m_valuationLock);
    if (m_lastValuationMs < 0) m_lastValuationMs = start;  // the first call starts the clock
    else if (!force && start - m_lastValuationMs <= kValuationIntervalMs) return false;
    list = m_tickList ? m_tickList : TickListSource(GetLastTick);
    one = m_tickOne ? m_tickOne : TickSource(Data_GetCodeLastTick);
    marketOpen = m_marketOpen ? m_marketOpen : std::function<bool()>(Time_IsTradeTime);
  }
  bool valued = false;
  if (force || marketOpen()) {
    std::set<std::string> codes;
    {
      std::lock_guard lock(m_positionLock);
      for (const auto& [code, lines] : m_positionMap) codes.insert(code);
      for (const auto& [code, lines] : m_optionPositionMap) codes.insert(code);
    }
    if (!codes.empty()) {
      {
        std::lock_guard lock(m_valuationLock);
        if (m_lastFetchMs < 0 || start - m_lastFetchMs > kTickListIntervalMs) {
          fetchList = true;
          m_lastFetchMs = start;
        }
      }
      std::map<std::string, QuoteRecord> ticks;
      if (fetchList) {
        std::string joined;
        for (const std::string& code : codes) joined += (joined.empty() ? "" : ",") + code;
        list(joined, ticks);
      }
      for (const std::string& code : codes) {
        const auto found = ticks.find(code);
        UpdatePositionPL(NewestKnownQuote(code, found != ticks.end() ? found->second : one(code)), code);
      }
      valued = true;
    }
  }
  std::lock_guard lock(m_valuationLock);
  m_lastValuationMs = start;
  return valued;
}

void CPolicyTradeClass::UpdatePositionPL(const QuoteRecord& quote) { UpdatePositionPL(quote, quote.instrumentCode); }

void CPolicyTradeClass::UpdatePositionPL(const QuoteRecord& quote, const std::string& code) {
  if (!HasPrice(quote)) return;
  bool changed = false;
  std::lock_guard lock(m_positionLock);
  for (PositionMap* book : {&m_positionMap, &m_optionPositionMap}) {
    const auto it = book->find(code);
    if (it == book->end() || it->second.size() < 2) continue;
    ValuePositionLine(quote, it->second[0], 1);
    ValuePositionLine(quote, it->second[1], -1);
    changed = true;
  }
  if (changed) bRefreshPositionDetail = true;
}

void CPolicyTradeClass::ValuePositionLine(const QuoteRecord& quote, PositionData& line, int sign) {
  if (line.vol < 1) {
    line.dPositionProfit = 0;
    return;
  }
  if (!HasPrice(quote)) return;
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(CFuturesInstrumentInfo::ToOriginalCode(line.strCode), info);
  const double m = info.nVolumeMultiple;
  const double last = quote.close;
  line.dPositionProfit = (last - line.dPositionAvgPrice) * sign * line.vol * m;
  line.dFloatProfit = (last - line.dOpenAvgPrice) * sign * line.vol * m;
  if (std::fabs(line.dMargin) < kEps) {
    line.dFloatProfitRatio = line.dPositionProfitRatio = 0;
  } else {
    line.dFloatProfitRatio = line.dFloatProfit * 100 / line.dMargin;
    line.dPositionProfitRatio = line.dPositionProfit * 100 / line.dMargin;
  }
}

// ---- The lists of the trade windows ---------------------------------------------

const std::vector<std::string>& Trade_FuturesPositionTitles() {
  static const std::vector<std::string> titles{"序号", "合约", "名称", "多空", "手数", "昨仓", "今仓",
                                               "可平手数", "开仓均价", "浮动盈亏", "浮盈比例", "持仓均价", "持仓盈亏",
                                               "基本保证金"};
  return titles;
}

const std::vector<std::string>& Trade_OptionPositionTitles() {
  static const std::vector<std::string> titles{"序号", "合约", "多空", "手数", "昨仓", "今仓", "可用手数",
                                               "开仓均价", "开仓盈亏", "浮盈比例(%)", "持仓均价", "当日盈亏",
                                               "基本保证金"};
  return titles;
}

namespace {

struct Totals {
  int vol = 0, yd = 0, today = 0, canUse = 0;
  double floatProfit = 0, positionProfit = 0;
  void Add(const PositionData& l) {
    vol += l.vol;
    yd += l.ydVol;
    today += l.todayVol;
    canUse += l.canUseVol;
    floatProfit += l.dFloatProfit;
    positionProfit += l.dPositionProfit;
  }
};

const char* SideText(const PositionData& line) { return line.direction == 3 ? "开多" : "开空"; }

}  // namespace

int Trade_GetFuturesPositionList(PositionTable& out) {
  out.clear();
  out.push_back(Trade_FuturesPositionTitles());
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllPositions(lines);
  Totals t;
  int n = 0;
  for (const PositionData& l : lines) {
    if (l.vol == 0) continue;
    out.push_back({std::to_string(++n), l.strCode, l.strName, SideText(l), std::to_string(l.vol),
                   std::to_string(l.ydVol), std::to_string(l.todayVol), std::to_string(l.canUseVol),
                   Money(l.dOpenAvgPrice), Unsigned0(l.dFloatProfit), Money(l.dFloatProfitRatio),
                   Money(l.dPositionAvgPrice), Unsigned0(l.dPositionProfit), Money(l.dMargin)});
    t.Add(l);
  }
  if (n > 0)
    out.push_back({std::to_string(n + 1), "统计", "", "", std::to_string(t.vol), std::to_string(t.yd),
                   std::to_string(t.today), std::to_string(t.canUse), "", Money(t.floatProfit), "", "",
                   Money(t.positionProfit), ""});
  return static_cast<int>(out.size());
}

int Trade_GetOptionPositionList(PositionTable& out) {
  out.clear();
  out.push_back(Trade_OptionPositionTitles());
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllOptionPositions(lines);
  Totals t;
  int n = 0;
  for (const PositionData& l : lines) {
    if (l.vol == 0) continue;
    out.push_back({std::to_string(++n), l.strCode, SideText(l), std::to_string(l.vol), std::to_string(l.ydVol),
                   std::to_string(l.todayVol), std::to_string(l.canUseVol), Money(l.dOpenAvgPrice),
                   Money(l.dFloatProfit), Money(l.dFloatProfitRatio), Money(l.dPositionAvgPrice),
                   Money(l.dPositionProfit), Money(l.dMargin)});
    t.Add(l);
  }
  if (n > 0)
    out.push_back({std::to_string(n + 1), "统计", "", std::to_string(t.vol), std::to_string(t.yd),
                   std::to_string(t.today), std::to_string(t.canUse), "", Money(t.floatProfit), "", "",
                   Money(t.positionProfit), ""});
  return static_cast<int>(out.size());
}

int Trade_GetPositionStatistics(std::vector<PositionStatistics>& out) {
  std::vector<PositionData> lines;
  CPolicyTradeClass& trade = Trade_GetPolicyTrade();
  trade.GetAllPositions(lines);
  Totals t;
  bool any = false;
  for (const PositionData& l : lines) {
    if (l.vol == 0) continue;
    PositionStatistics s;
    s.strCode = l.strCode;
    s.strName = l.strName;
    s.strDirection = l.direction == 3 ? "多" : "空";
    s.strVol = std::to_string(l.vol);
    s.strCanUseVol = std::to_string(l.canUseVol);
    s.strPositionAvgPrice = Trade_FormatMoney(l.dPositionAvgPrice);
    s.strFloatProfit = Trade_FormatMoney(l.dFloatProfit);
    s.strPositionCost = Trade_FormatMoney(l.dPositionCost);
    s.strMargin = Trade_FormatMoney(l.dMargin);
    s.strYdVol = std::to_string(l.ydVol);
    s.strTodayVol = std::to_string(l.todayVol);
    s.strFloatProfitRatio = Trade_FormatPercent(l.dFloatProfitRatio);
    s.strOpenAvgPrice = Trade_FormatMoney(l.dOpenAvgPrice);
    s.strPositionProfit = Trade_FormatMoney(l.dPositionProfit);
    out.push_back(std::move(s));
    t.Add(l);
    any = true;
  }
  if (any) {
    PositionStatistics s;
    s.strVol = std::to_string(t.vol);
    s.strFloatProfit = Money(t.floatProfit);
    s.strPositionProfit = Money(t.positionProfit);
    s.strMargin = Money(trade.GetAccount().CurrMargin);
    s.strYdVol = std::to_string(t.yd);
    s.strTodayVol = std::to_string(t.today);
    out.push_back(std::move(s));
  }
  return static_cast<int>(lines.size());
}

bool Trade_IsCodeFlagSet(const std::string& code) {
  InstrumentConfigInfo info;
  g_pInstrumentClass->GetInstrumentInfo(code, info);
  return info.nFlag == 1;
}
