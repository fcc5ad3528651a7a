/*
 * Turns an int thrown by the library's server start into false; other exceptions propagate.
 */
#include "compose.h"

#include "brokerlink/brokerlink.h"

namespace brokerlink_serve {

bool StartServer(const std::string& address, unsigned port) {
  try {
    BrokerlinkApi::CreatServer(address, port);
  } catch (int) {
    return false;
  }
  return true;
}

}  // namespace brokerlink_serve
