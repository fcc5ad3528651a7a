// One replay program per edition on the computer: a lock file ("tickreel" or
// "tickreel_Sp" + ".lock") in the user's runtime folder in place of a named
// mutex. A second start sends "raise <user>" on the edition's notice socket
// and ends; the first comes forward only when that user is exactly its own,
// so a start by u1 never brings u10's window up.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plat {
class IpcListener;
class SingleInstanceLock;
}  // namespace plat

// The notice code of a raise (the "come to the front" code every main window answers).
inline constexpr std::int32_t kReplayRaiseCode = 2;
// The data code of a close request (another program asks the replay to end).
inline constexpr std::int32_t kReplayCloseCode = 1;

class ReplayInstance {
 public:
  // Takes the edition's lock in `folder` (the shared runtime folder when
  // empty; nothing is taken when there is none).
  ReplayInstance(bool spEdition, std::string userId, std::string folder = {});
  ~ReplayInstance();
  ReplayInstance(const ReplayInstance&) = delete;
  ReplayInstance& operator=(const ReplayInstance&) = delete;

  // True when this is the edition's one instance.
  bool First() const;
  // A second start: sends "raise <user>" to the first instance, waiting up
  // to `wait` for its socket (it may still be starting). False when nobody took it.
  bool AskFirstToRaise(std::chrono::milliseconds wait = std::chrono::seconds(3));
  // The first instance: listens on the edition's socket; `onRaise` runs on the
  // listener's thread for each raise that names this instance's user exactly
  // (other raises are dropped); `onNotice` with the data code of every other
  // notice (the window closes for kReplayCloseCode, 1, only). False with `error` when it cannot listen.
  bool Listen(std::function<void()> onRaise, std::string& error, std::function<void(int code)> onNotice = {});

 private:
  std::string m_name;
  std::string m_userId;
  std::string m_folder;
  std::unique_ptr<plat::SingleInstanceLock> m_lock;
  std::unique_ptr<plat::IpcListener> m_listener;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
