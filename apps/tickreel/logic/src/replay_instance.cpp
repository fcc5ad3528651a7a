#include "tickreel/logic/replay_instance.h"

#include <utility>

#include "platform/ipc.h"
#include "platform/process.h"
#include "tickreel/logic/replay_startup.h"

ReplayInstance::ReplayInstance(bool spEdition, std::string userId, std::string folder)
    : m_name(Replay_InstanceName(spEdition)), m_userId(std::move(userId)), m_folder(std::move(folder)) {
  if (m_folder.empty()) m_folder = plat::SharedUserRuntimeDir().value_or("");
  if (!m_folder.empty()) m_lock = std::make_unique<plat::SingleInstanceLock>(m_folder + "/" + m_name + ".lock");
}

ReplayInstance::~ReplayInstance() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

bool ReplayInstance::First() const { return m_lock && m_lock->acquired(); }

bool ReplayInstance::AskFirstToRaise(std::chrono::milliseconds wait) {
  if (m_folder.empty()) return false;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (plat::IpcSend(m_name, kReplayRaiseCode, Replay_RaiseNotice(m_userId), std::chrono::milliseconds(500),
                      m_folder))
      return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool ReplayInstance::Listen(std::function<void()> onRaise, std::string& error,
                            std::function<void(int code)> onNotice) {
  if (!First()) {
    error = "another " + m_name + " runs";
    return false;
  }
  if (m_folder.empty()) {
    error = "no runtime folder of our own";
    return false;
  }
  m_listener = plat::IpcListener::Listen(m_name, error, m_folder);
  if (!m_listener) return false;
  m_thread = std::thread([this, onRaise = std::move(onRaise), onNotice = std::move(onNotice)] {
    while (!m_stop) {
      const auto notice = m_listener->Receive(std::chrono::milliseconds(200));
      if (!notice) continue;
      if (notice->code == kReplayRaiseCode) {
        if (Replay_NoticeRaises(notice->bytes, m_userId) && onRaise) onRaise();
      } else if (onNotice) {
        // Any other data code is the window's to judge (1 closes it).
        onNotice(notice->code);
      }
    }
  });
  return true;
}
