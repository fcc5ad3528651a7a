// The data thread's step for one quote of the live feed, as the terminal
// shell calls it: the latest quote of the contract, the bar builder, the
// strategy objects (each keeps the quotes of its own contract and runs on its
// worker), and in the local simulated account the matcher for a contract
// with waiting orders. Quotes of contracts that condition orders watch
// (subscription kind 8) go to the condition thread. History playback feeds
// the matcher and the condition thread from its own tick handler instead.
#pragma once

#include <functional>

#include "marketdata/quote_record.h"

using LogicQuoteFeed = std::function<void(const QuoteRecord&)>;

void Logic_HandleQuote(const QuoteRecord& quote);
// The playback step for one replayed tick, as the main window's playback
// handler calls it: the tick goes to the condition thread's queue and to the
// local matcher.
void Logic_HandlePlaybackTick(const QuoteRecord& quote);
// A replayed quote for the trading core (the tick replay's first step): in
// history playback the local matcher fills the contract's waiting orders on
// it and, when condition orders watch the contract, it joins the condition
// thread's queue; in every environment the contract's position lines are
// valued at its price.
void Trade_PushQuote(const QuoteRecord& quote);
// Strategy objects that take the live quotes (the model list plugs in here);
// the id to remove the feed with.
int Logic_AddStrategyFeed(LogicQuoteFeed feed);
void Logic_RemoveStrategyFeed(int id);
