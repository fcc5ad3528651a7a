// The split-account gateway (type 2, broker "9998"): a sub-account of a
// managed main account, held on a cloud trade server of its own, the MOM
// server. It is the cloud simulated-account gateway with another way to its
// server: a login starts from the split account's default front, asks the
// business web server for the MOM server of the account
// ("/API/readnormaldata.ashx?AppKey=<MOM key>|MOM|SERVER") and then uses that
// server for everything: MQTT front tcp://X:2005, command topic X, snapshot
// files below X:1314/<account> (both ports are settings). Every later login
// of the object asks again.
//
// The answer is taken only when it is a plain host name or address; an
// empty or unusable answer ends the login with one log line, without a
// connection and without a reply. The gateway's kind decides that a login
// asks (not whether the topic holds a "."), so a MOM host name without a dot
// never sends a later login to the simulated account's server list. The
// lookup travels over plain HTTP, as the business web server requires.
#pragma once

#include "gateways/cloud/simnew_trader.h"

class FenCangTrader : public SimNewTrader {
 public:
  FenCangTrader() : SimNewTrader("QrxFenCangTradeServer", true) {}
};
