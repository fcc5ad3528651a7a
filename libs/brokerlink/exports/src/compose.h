// What the library plugs together for its engines: the gateways by login
// type, the clocks, and the settings file's trading hours and login time-out.
#pragma once

#include "brokerlink/engine/base_ctp_trade.h"

namespace brokerlink {

// The settings file: $BROKERLINK_CONFIG when set, else
// "<program folder>/config/brokerlink.json". Keys (each may be missing):
//   "TradingHours": [["093000","113000"],["130000","151500"]]   (the default)
//   "LoginTimeoutMs": 15000
//   "TradingTimeService": false   (true: orders by the contracts' trading-time rules)
//   "MessageLogLines": 10000   (lines kept per list of the trade message log)
std::string Brokerlink_SettingsPath(const std::string& programFolder);

// The environment of a new engine of the running library.
// `lastTicks`: the program's last-tick store, which the dynamic profit reads.
EngineEnvironment Brokerlink_ComposeEngine(TradeConfigClass* config, const LastTickStore* lastTicks);

// The quote side's settings (same file): "MarketDataFront", the library's own
// market-data client's front (default "tcp://127.0.0.1:41206"), and
// "MarketDataQueueCap", the records a client queues at most (default 200000).
std::string Brokerlink_MarketDataFront();
std::size_t Brokerlink_QuoteQueueCap();
// "SocketServerMaxConnections": clients a CreatServer server takes at once (default 100).
int Brokerlink_SocketServerMaxConnections();

}  // namespace brokerlink
