// Sound output: a tiny interface the programs fill with a real player
// (Qt Multimedia in the windowed programs); the default player is silent, and
// tests install a recording double.
#pragma once

#include <memory>
#include <string>

namespace plat {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Play a sound file; `async` returns at once, else it returns when the
  // sound has ended. False when nothing could be played.
  virtual bool PlayFile(const std::string& path, bool async) = 0;
  virtual void Stop() {}
};

// The process's player; never null.
std::shared_ptr<SoundPlayer> GetSoundPlayer();
// Install a player (an empty pointer restores the silent one).
void SetSoundPlayer(std::shared_ptr<SoundPlayer> player);

}  // namespace plat
