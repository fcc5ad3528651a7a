// How the trading core is put together with the areas around it. Every hook,
// source and plug-in the core sets outside itself is set in src/compose.cpp,
// in one list (the folder's README has the table: hook, set by, default).
//
// A program calls Trade_ComposeDefaults from its own composition before
// Trade_Init (the terminal at the login's pre-start). A program that runs
// part of the core without Trade_Init (the replay, tradetool's slice) calls
// the few installers it needs from its own compose.cpp; they are declared beside what
// they install (Trade_InstallOrderEntry in order_entry.h,
// Trade_InstallLocalMatcher in trade_sim.h, Trade_InstallFormulaCallbacks in
// formula_calls.h, Trade_InstallModalServices in trade_db.h).
#pragma once

#include "trading/policy_trade.h"

// Every default of the core, in one call (the window or main thread, before
// the trading threads run); calling it again changes nothing.
void Trade_ComposeDefaults();

// The gateway factory a trading manager starts with: every gateway family of
// the build (gateways/factory.h).
TradeGatewayFactory Trade_DefaultGatewayFactory();
