// The data thread's step for one quote.
#include "trading/datastep.h"

#include <map>
#include <mutex>
#include <string>

#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "trading/condition.h"
#include "trading/policytrade.h"
#include "trading/tradeenv.h"
#include "trading/tradesim.h"

namespace {

struct Feeds {
  std::mutex lock;
  int nextId = 1;
  std::map<int, LogicQuoteFeed> byId;
};

Feeds& StrategyFeeds() {
  static Feeds feeds;
  return feeds;
}

}  // namespace

int Logic_AddStrategyFeed(LogicQuoteFeed feed) {
  Feeds& f = StrategyFeeds();
  std::lock_guard guard(f.lock);
  const int id = f.nextId++;
  f.byId[id] = std::move(feed);
  return id;
}

void Logic_RemoveStrategyFeed(int id) {
  Feeds& f = StrategyFeeds();
  std::lock_guard guard(f.lock);
  f.byId.erase(id);
}

void Logic_HandleQuote(const QuoteRecord& quote) {
  DataClass_Instance().SetTick(quote);
  Kline_AddData(quote);
  {
    // Feeds only queue the quote for their worker, so they run under the lock.
    Feeds& f = StrategyFeeds();
    std::lock_guard guard(f.lock);
    for (const auto& [id, feed] : f.byId) feed(quote);
  }
  const std::string code(quotefeed::InstrumentCode(quote));
  // Contracts that condition orders watch feed the condition thread.
  if (DataClass_Instance().GetSubTypes(code) & SUB_CONDITION) Trade_GetConditions().ConditionQuoteQueue().Push(quote);
  // The local simulated account fills on live quotes.
  if (tradeEnv == ENV_REAL_SIM) {
    TradeSimClass& sim = Trade_GetTradeSim();
    if (sim.HasWaitingOrders(code)) sim.PushTick(quote);
  }
}

void Trade_PushQuote(const QuoteRecord& quote) {
  if (tradeEnv == ENV_HIS_SIM) {
    const std::string code(quotefeed::InstrumentCode(quote));
    if (DataClass_Instance().GetSubTypes(code) & SUB_CONDITION) Trade_GetConditions().ConditionQuoteQueue().Push(quote);
    TradeSimClass& sim = Trade_GetTradeSim();
    if (sim.HasWaitingOrders(code)) sim.PushTick(quote);
  }
  Trade_GetPolicyTrade().UpdatePositionPL(quote);
}

void Logic_HandlePlaybackTick(const QuoteRecord& quote) {
  Trade_GetConditions().ConditionQuoteQueue().Push(quote);
  Trade_GetTradeSim().PushTick(quote);
}
