// The data thread's step for one quote.
#include "trading/data_step.h"

#include <map>
#include <mutex>
#include <string>

#include "marketdata/dataclass.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "strategyhost/host.h"
#include "trading/condition.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

namespace {

// Hands one quote to each part that wants it, in a fixed order: latest price, bars, models,
// strategies, condition orders, simulated matching. Logic_HandleQuote picks the receivers from the
// subscription mask and calls them through a replaceable table of targets, skipping empty entries.
// Models are reached through a locked list of feeds, while condition orders are only queued for
// their own thread. Trade_PushQuote and Logic_HandlePlaybackTick bypass the table.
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

// Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer feed.
int Logic_AddStrategyFeed(LogicQuoteFeed feed) {
  Feeds& f = StrategyFeeds();
  std::lock_guard guard(f.lock);
  const int id = f.nextId++;
  f.byId[id] = std::move(feed);
  return id;
}

// Waits for a running PushToModels, so once this returns the feed is not called again. A feed must
// not add or remove feeds itself, as the lock is already held while it runs.
void Logic_RemoveStrategyFeed(int id) {
  Feeds& f = StrategyFeeds();
  std::lock_guard guard(f.lock);
  f.byId.erase(id);
}

namespace {

void PushToModels(const QuoteRecord& quote) {
  // Feeds only queue the quote for their worker, so they run under the lock.
  Feeds& f = StrategyFeeds();
  std::lock_guard guard(f.lock);
  for (const auto& [id, feed] : f.byId) feed(quote);
}

// Matches only in ENV_REAL_SIM, while Trade_PushQuote matches only in ENV_HIS_SIM, so the two do
// not both fill orders from one quote.
void LiveMatch(const QuoteRecord& quote) {
  if (tradeEnv != ENV_REAL_SIM) return;
  TradeSimClass& sim = Trade_GetTradeSim();
  const std::string code(quotefeed::InstrumentCode(quote));
  if (sim.TakesQuotesOf(code)) sim.PushTick(quote);
}

LogicStepTargets& Targets() {
  static LogicStepTargets targets = Logic_DefaultStepTargets();
  return targets;
}

}  // namespace

LogicStepTargets Logic_DefaultStepTargets() {
  LogicStepTargets t;
  t.setTick = [](const QuoteRecord& q) { DataClass_Instance().SetTick(q); };
  t.addKline = [](const QuoteRecord& q) { Kline_AddData(q); };
  t.pushModels = PushToModels;
  t.importFeed = [](const TickValue& tick) { Pm_UpdateImport(tick); };
  t.updatePolicy = [](std::int64_t owner, const TickValue& tick) { Pm_UpdatePolicy(owner, tick); };
  t.policyOwners = [](std::vector<std::int64_t>& owners) { Pm_GetPolicyAddrVec(owners); };
  t.conditionQueue = [](const QuoteRecord& q) { Trade_GetConditions().ConditionQuoteQueue().Push(q); };
  t.liveMatcher = LiveMatch;
  return t;
}

// Returns the old table so that the caller can put it back. The swap takes no lock and
// Logic_HandleQuote works on a reference to the table, so it must not run during a quote's step.
LogicStepTargets Logic_SetStepTargets(LogicStepTargets targets) {
  LogicStepTargets previous = std::move(Targets());
  Targets() = std::move(targets);
  return previous;
}

void Logic_HandleQuote(const QuoteRecord& quote, std::uint32_t mask) {
  const LogicStepTargets& t = Targets();
  const bool models = (mask & SUB_MODAL) != 0;
  const bool policies = (mask & SUB_POLICY) != 0;
  // Every quote of a subscribed contract is kept as its latest: a contract a
  // condition order also watches is still valued and priced from it.
  if (mask != 0 && t.setTick) t.setTick(quote);
  // The bars take the quote before the models and strategies are called.
  if ((models || policies) && t.addKline) t.addKline(quote);
  if (models && t.pushModels) t.pushModels(quote);
  if (policies) {
    TickValue tick;
    Data_QuoteToTick(quote, tick);
    if (t.importFeed) t.importFeed(tick);
    if (t.policyOwners && t.updatePolicy) {
      // Kept between quotes: the data thread is the one caller.
      static thread_local std::vector<std::int64_t> owners;
      owners.clear();
      t.policyOwners(owners);
      for (const std::int64_t owner : owners) t.updatePolicy(owner, tick);
    }
    if (t.chartQueue) t.chartQueue(quote);
  }
  if ((mask & SUB_CONDITION) && t.conditionQueue) t.conditionQueue(quote);
  if (t.liveMatcher) t.liveMatcher(quote);
}

// Always sets the model bit and adds the condition bit only when the contract has that
// subscription. Strategies are therefore not run through this form.
void Logic_HandleQuote(const QuoteRecord& quote) {
  const std::string code(quotefeed::InstrumentCode(quote));
  Logic_HandleQuote(quote, SUB_MODAL | (DataClass_Instance().GetSubTypes(code) & SUB_CONDITION));
}

void Trade_PushQuote(const QuoteRecord& quote) {
  if (tradeEnv == ENV_HIS_SIM) {
    const std::string code(quotefeed::InstrumentCode(quote));
    if (DataClass_Instance().GetSubTypes(code) & SUB_CONDITION) Trade_GetConditions().ConditionQuoteQueue().Push(quote);
    TradeSimClass& sim = Trade_GetTradeSim();
    // The quote fills the waiting orders and marks the open lots.
    if (sim.TakesQuotesOf(code)) sim.PushTick(quote);
  }
  // Runs in every environment, after the matching, so fills from this quote come first.
  Trade_GetPolicyTrade().UpdatePositionPL(quote);
}

// Checks neither environment nor subscription: HandleTick filters by contract itself, so an
// unwatched quote merely passes through the queue.
void Logic_HandlePlaybackTick(const QuoteRecord& quote) {
  Trade_GetConditions().ConditionQuoteQueue().Push(quote);
  Trade_GetTradeSim().PushTick(quote);
}
