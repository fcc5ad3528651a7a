// The model-notice port: one process-wide pair of functions, set by the
// composition and copied out under a lock for each notice.
#include "tradeapi/model_notice.h"

#include <mutex>
#include <utility>

namespace {

std::mutex g_portLock;
ModelNoticePort& Port() {
  static ModelNoticePort port;
  return port;
}

}  // namespace

void Trade_SetModelNoticePort(ModelNoticePort port) {
  std::lock_guard lock(g_portLock);
  Port() = std::move(port);
}

int Trade_PublishModelCodeList(const std::string& settings, int key) {
  std::function<int(const std::string&, int)> publish;
  {
    std::lock_guard lock(g_portLock);
    publish = Port().publishCodeList;
  }
  return publish ? publish(settings, key) : kModelNoticeUnset;
}

int Trade_PublishModelEnded(int key) {
  std::function<int(int)> publish;
  {
    std::lock_guard lock(g_portLock);
    publish = Port().publishOne;
  }
  return publish ? publish(key) : kModelNoticeUnset;
}
