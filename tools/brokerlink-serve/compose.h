// What brokerlink-serve plugs together: the trading API library's socket server.
#pragma once

#include <string>

namespace brokerlink_serve {

// CreatServer of the library on address:port; false when its set-up failed
// (the library has said why on standard error).
bool StartServer(const std::string& address, unsigned port);

}  // namespace brokerlink_serve
