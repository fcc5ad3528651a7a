#include "platform/sound.h"

#include <mutex>

namespace plat {
namespace {

class SilentPlayer final : public SoundPlayer {
 public:
  bool PlayFile(const std::string&, bool) override { return false; }
};

std::mutex g_mutex;
std::shared_ptr<SoundPlayer>& Current() {
  static std::shared_ptr<SoundPlayer> player = std::make_shared<SilentPlayer>();
  return player;
}

}  // namespace

std::shared_ptr<SoundPlayer> GetSoundPlayer() {
  std::lock_guard lock(g_mutex);
  return Current();
}

void SetSoundPlayer(std::shared_ptr<SoundPlayer> player) {
  std::lock_guard lock(g_mutex);
  Current() = player ? std::move(player) : std::make_shared<SilentPlayer>();
}

}  // namespace plat
