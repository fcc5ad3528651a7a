// The playback tick shared by the playback threads and the trading core.
#include <mutex>

#include "strategyhost/playbacktick.h"

namespace {

struct PlaybackTick {
  std::mutex lock;
  TickValue tick;
};

PlaybackTick& Shared() {
  static PlaybackTick shared;
  return shared;
}

}  // namespace

TickValue Pm_GetPlaybackTick() {
  std::lock_guard guard(Shared().lock);
  return Shared().tick;
}

void Pm_SetPlaybackTick(const TickValue& tick) {
  std::lock_guard guard(Shared().lock);
  Shared().tick = tick;
}
