// The trading call-back: every message of every broker gateway reaches the
// trading core through `Trade_CallBack`, on the gateway's own thread. It
// books orders, cancels, positions, the account, rates and bank answers,
// queues the follow-up queries, tells the user what went wrong and raises
// the list refresh flags. Fills are booked in the position book at once and
// queued on the trade message queue, whose worker (the message thread)
// records and uploads them.
//
// What each message does (pData as the gateways hand it over):
//   1   login: progress marks back to 0, the order-reference counter raised
//       to the message's orderRef, the contract table read; without
//       contracts the instrument query, else the login queries (working
//       orders, positions, account);
//   2, 28  a user message (and the login window's failure);
//   3, 20  the login is no longer complete; the user is told;
//   6   a refused order: a user message with the contract and the reason;
//   7   the order joins the working orders (a close freezes its lots);
//   9   a fill: booked at once, queued for the message thread, positions and
//       working orders queried again; a close marks the money curve changed;
//       the account is asked again (TradeAccountSchedule::NoteChange);
//   11  a cancel: a close's lots released, the order removed, the account
//       asked again, an automatic cancel re-sent; 12 a user message; 21, 38 exchange notices: the
//       text cleaned (Trade_CleanExchangeNotice), nothing when nothing is
//       left, else "[交易所重要消息]:" + text (at most 499 bytes) for the user;
//   22  TradeAccountInfo: the account, AddMoneyPoint with upload (which adds
//       nothing in the broker account), the risk monitor's next answer;
//   24  vector<CThostFtdcInvestorPositionField>: the position book rebuilt,
//       mark 1;
//   25  vector<EntrustData>: the working orders loaded, mark 4;
//   26 / 27  InstrumentRateInfo: commission / margin rates;
//   39  vector<BrokerInstrumentInfo>: "config/InstrumentConfigSim.json"
//       written from the kept contracts and the tables read again (an empty
//       or unwritable list keeps the table), then the login queries;
//   29-37  the bank answers (Bank_HandleReply).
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
