// simfront's own view of the demo broker account, asked straight through a
// CTP gateway: the trading road asks through the trading core's gateway, the
// terminal road (whose terminal has closed) through a gateway of its own.
#pragma once

#include <functional>
#include <vector>

#include "gateways/tradebase.h"
#include "tradeapi/records.h"

// Sends the query `command` (COMMAND_QRY_ACCOUNT, COMMAND_QRY_POSITION, ...)
// through the gateway `gateway` returns (none yet: asked again) until
// `answers`, the count of its answers, has grown past its value at the call;
// a query refused as busy is sent again. Runs on the caller's thread, the
// answers come on the gateway's. False when no answer came within 30 s.
bool AskFront(const std::function<TradeBaseClass*()>& gateway, int command, const std::function<int()>& answers);

// The login record of the demo broker account at simfront on 127.0.0.1:`port`.
TradeLoginInfo DemoAccountLogin(int port);

// Logs in to simfront on 127.0.0.1:`port` as the demo broker account
// through a CTP gateway of its own, asks for the account into `account` (and,
// with `trades`, for the day's trades into it) and logs out. Caller's thread.
// False, said why on standard output, when the login or an answer did not
// come within 30 s.
bool AskFrontAccount(int port, TradeAccountInfo& account, std::vector<TradeRspMsg>* trades = nullptr);

// Prints the account line: "  simfront account <id>: balance ... available
// ... margin ... commission ... close profit ... position profit ...".
void PrintFrontAccount(const TradeAccountInfo& account);
