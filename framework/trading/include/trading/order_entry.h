// Order entry: the `Trade_` functions through which strategies, the order
// windows, chart line orders, condition orders, reversals and the forced
// close reach the trading core. A request is checked, completed (contract
// name, quote time, slippage) and handed to the broker road (the trading
// manager's command step) in the broker account, or to the local matcher in
// the simulated environments. Results: 14 accepted, 0-13 refused (the row of
// the error text table is the request's memo and a user message).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formula/public.h"
#include "marketdata/quote_record.h"
#include "tradeapi/records.h"

inline constexpr int kOrderAccepted = 14;

// The text of a refusal code 0-13 ("" for any other number).
std::string Trade_GetErrorText(int code);
// A refusal: the code's text becomes the memo and a user message, the error
// sound is queued; returns the code.
int Trade_FailOrder(TradeVar& tv, int code);

// A strategy's signal (host call-back entry 1): the requested `vol` when the
// order was accepted (not the capped lots: the callers expect the request),
// else -1. In history playback it is refused unless the playback's automatic
// trading is on (playbackAutoTrade 2). The model's settings fix the lots
// (fixed-lot buying), the slippage, and cap a close at the model's position
// (a model without that position sends nothing); the model's open limits
// (Modal_CanOpen) are checked before order entry; high-speed playback refuses
// a price of 0 with a user message.
int Trade_TradeOrder(std::string code, int direction, int vol, double price, int modelId);
// The same with the host call-back table's signature.
Bool Trade_TradeOrderEntry(const char* code, SIGNAL_KIND direction, int vol, double price, int modelId);
// Points call-back entry 1 of the strategy host at Trade_TradeOrderEntry.
void Trade_InstallOrderEntry();

// Checks and sends one order; 14 or a refusal code. In order: in the broker
// account an opening while trading is not allowed (Trade_SetCanTrade) is 12;
// fewer than 1 lot is 3; the contract's name and the quote time are filled
// in; a plain order without a memo gets "手动开仓" / "手动平仓" and its
// sounds are queued (a condition kind: "挂单声音"); the slippage ticks become
// a price offset; the broker account queues the rates the contract lacks.
// A condition kind stops here with 14 (its own store registers it). Then the
// slippage moves the price against the order's side, and the order goes to
// the command step in the broker account (its refusal code), else to the
// local matcher: a close without closable lots is 0, a refused margin 7, no
// order reference left 2 (the order cannot be sent); the matcher caps a
// close at the closable lots (`tv.vol` becomes them, the rest is reported).
// In high-speed playback the order fills at once at the counter price (never
// worse), 13 when there is none (0 or not a finite number).
int TradeOrder(TradeVar& tv);

// The local matcher of the simulated environments: `immediate` false queues
// the order (it fills on later quotes), true fills it at once (high-speed
// playback); false when it refuses the order (not enough money). Without a
// matcher the simulated environments refuse orders with code 2.
using TradeLocalMatcher = std::function<bool(TradeVar& order, bool immediate)>;
void Trade_SetLocalMatcher(TradeLocalMatcher matcher);

// Switches the trading environment: a change empties the books of the old
// one (positions, order references, working orders, queries), tells the
// chart to erase its order lines and refreshes the lists. Setting the same
// environment again only logs, except history playback, whose every start
// empties the books.
void TradeSetEnv(int env);
int Trade_GetTradeEnv();
// High-speed playback on (flag 1) or off; mutes the order sounds while on.
void Trade_SetSoundMute(int flag);
void Trade_RefreshTradeLists();
void Trade_RefreshAllLists();

// The latest quote of the request's contract: from the quote cache, in
// history playback the playback tick. Zero when there is none.
TickValue Trade_GetLastQuote(const TradeVar& tv);
QuoteRecord Trade_GetLastTick(const TradeVar& tv);
// Where history playback's latest quote of a contract comes from: the tick
// replay sets its own (the last replayed tick of each contract). Unset, the
// playback tick serves every contract. The function fills `out` (an all-zero
// record for a contract without a tick).
using TradeLastTickFun = std::function<void(TickValue& out, const std::string& code)>;
void Trade_SetLastTickFun(TradeLastTickFun fun);
// The replay's run state: in history playback a strategy's orders are
// refused (-1) unless it is 2. It sets playbackAutoTrade, the same gate as
// the playback window's "策略自动交易" box.
void Trade_SetPlaybackRunState(int state);

// In the broker account: queues the commission and margin queries the
// contract still needs.
void Trade_QryCommisionAndMargin(const TradeVar& tv);

// Closes every held line: long lines sold at the best bid, short lines bought
// at the best ask. A line without that price gets a user message and no
// order. A call while one runs returns at once.
void Trade_CloseAllPositions();
// The risk monitor's call-back: events 3, 4, 7, 11 and 13 close every
// position first; the event's text is queued on the order sound player.
void Trade_RiskControlCallBack(int type, const std::string& text);

// A message for the user (at most 3000 bytes); title and level are kept for
// the callers and do not change the entry.
void Trade_AddUserMessage(const char* title, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
