// The data thread's step for one quote of the live feed, as the terminal
// shell calls it: the latest quote of the contract, the bar builder, the
// strategy objects (each keeps the quotes of its own contract and runs on its
// worker), and in the local simulated account the matcher for a contract
// with waiting orders. Quotes of contracts that condition orders watch
// (subscription kind 8) go to the condition thread. History playback feeds
// the matcher and the condition thread from its own tick handler instead.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"

using LogicQuoteFeed = std::function<void(const QuoteRecord&)>;

// Where the data step hands a quote, block by block. The defaults are the
// services themselves; tests install recording targets, and the terminal's
// logic module adds the chart queue. Installed before quotes flow (start-up
// or a test's set-up), never while the data thread runs.
struct LogicStepTargets {
  // The contract's latest quote (DataClass::SetTick).
  std::function<void(const QuoteRecord&)> setTick;
  // The K-line store (Kline_AddData).
  std::function<void(const QuoteRecord&)> addKline;
  // The strategy models (the feeds of Logic_AddStrategyFeed: Modal_PushData).
  std::function<void(const QuoteRecord&)> pushModels;
  // The multi-period import feed (Pm_UpdateImport).
  std::function<void(const TickValue&)> importFeed;
  // One owner the data thread updates (Pm_GetPolicyAddrVec, Pm_UpdatePolicy).
  std::function<void(std::int64_t owner, const TickValue&)> updatePolicy;
  // The owners to update, appended to the vector (kept between quotes).
  std::function<void(std::vector<std::int64_t>&)> policyOwners;
  // The charts' queue; empty: no chart takes quotes (tools, tests).
  std::function<void(const QuoteRecord&)> chartQueue;
  // The condition thread's quote queue.
  std::function<void(const QuoteRecord&)> conditionQueue;
  // The live simulated matcher (environment 1, a contract with waiting orders).
  std::function<void(const QuoteRecord&)> liveMatcher;
};
// The default targets (the services), without a chart queue.
LogicStepTargets Logic_DefaultStepTargets();
// Installs `targets` (empty members keep nothing: that block is skipped);
// returns the ones they replace.
LogicStepTargets Logic_SetStepTargets(LogicStepTargets targets);

// The data step of one quote by the subscription kinds of its code (a
// SUB_TYPE mask, DataClass::GetSubTypes), in this order:
// - any kind: the latest quote (DataClass::SetTick), first;
// - SUB_MODAL (0x80): K-line store, the strategy models;
// - SUB_POLICY (1): K-line store (once with 0x80), then
//   the quote as a TickValue (Data_QuoteToTick: time, open, last, high, low,
//   volume, interest, first bid and ask with their volumes) to the import
//   feed and to every owner of Pm_GetPolicyAddrVec, then the chart queue;
// - SUB_CONDITION (8): the condition thread's queue.
// A mask without these bits (0) does nothing. Whatever the mask, the live
// simulated account's matcher takes the quote of a contract with waiting
// orders. Runs on the data thread (the one caller at a time); no allocation
// per quote once the owner list has grown to its size.
void Logic_HandleQuote(const QuoteRecord& quote, std::uint32_t mask);
// The step for a host that feeds quotes without the terminal's quote-list
// and chart subscriptions (tradetool, the demo, tests): the strategy models'
// block and, when condition orders watch the contract, the condition block
// (mask SUB_MODAL | its SUB_CONDITION bit).
void Logic_HandleQuote(const QuoteRecord& quote);
// The playback step for one replayed tick, as the main window's playback
// handler calls it: the tick goes to the condition thread's queue and to the
// local matcher.
void Logic_HandlePlaybackTick(const QuoteRecord& quote);
// A replayed quote for the trading core (the tick replay's first step): in
// history playback the local matcher fills the contract's waiting orders on
// it and marks its open lots (the simulated account's position profit) and,
// when condition orders watch the contract, it joins the condition
// thread's queue; in every environment the contract's position lines are
// valued at its price.
void Trade_PushQuote(const QuoteRecord& quote);
// Strategy objects that take the live quotes (the model list plugs in here);
// the id to remove the feed with.
int Logic_AddStrategyFeed(LogicQuoteFeed feed);
void Logic_RemoveStrategyFeed(int id);
