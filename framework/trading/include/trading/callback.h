// The trading call-back: every message of every broker gateway reaches the
// trading core through `Trade_CallBack`, on the gateway's own thread. It
// books orders, cancels, positions, the account, rates and bank answers,
// queues the follow-up queries, tells the user what went wrong and raises
// the list refresh flags. Fills are booked in the position book at once and
// queued on the trade message queue, whose worker (the message thread)
// records and uploads them.
#pragma once

#include <string>

#include "tradeapi/queue.h"
#include "tradeapi/records.h"

// Handles one gateway message (see the file comment).
void Trade_CallBack(const TradeRspMsg& msg);
// The trade message queue: gateway fills waiting for the message thread.
// The queued copies carry no `pData` (it lives only for the call).
TwoLevelQueue<TradeRspMsg>& Trade_GetMsgQueue();

// Queues a query of the trading manager (the code counts for types 11, 12).
void Trade_PushQryCommand(int commandType, const std::string& code = {});
// Sends the instrument-list query (24) at once when the gateway is logged in.
void Trade_SendInstrumentQuery();
// Sends a command at once when the gateway is logged in.
void Trade_SendCommandIfLogin(TradeCommand command);

// The cleaned text of an exchange notice or order failure: every ":", "CTP"
// and "正确" removed ("" when nothing else was in it).
std::string Trade_CleanExchangeNotice(std::string text);
// Whether an instrument of the broker's list goes into the local contract
// table (codes shorter than 10 characters without "efp").
bool Trade_KeepsInstrument(const std::string& code);
