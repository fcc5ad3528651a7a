#include "foundation/program_instance.h"

#include <utility>

#include "platform/ipc.h"
#include "platform/process.h"

namespace {
bool IsUserIdCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '@' || c == '-';
}
}  // namespace

bool Program_IsAcceptedUserId(const std::string& userId) {
  if (userId.empty() || userId.size() > 64 || userId == "." || userId.find("..") != std::string::npos) return false;
  for (const char c : userId)
    if (!IsUserIdCharacter(c)) return false;
  return true;
}

std::string Program_RaiseNotice(const std::string& userId) { return "raise " + userId; }

bool Program_NoticeRaises(const std::string& notice, const std::string& ownUserId) {
  return !ownUserId.empty() && notice == Program_RaiseNotice(ownUserId);
}

ProgramInstance::ProgramInstance(std::string name, std::string userId, std::string folder)
    : m_name(std::move(name)), m_userId(std::move(userId)), m_folder(std::move(folder)) {
  if (m_folder.empty()) m_folder = plat::SharedUserRuntimeDir().value_or("");
  if (!m_folder.empty()) m_lock = std::make_unique<plat::SingleInstanceLock>(m_folder + "/" + m_name + ".lock");
}

ProgramInstance::~ProgramInstance() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

bool ProgramInstance::First() const { return m_lock && m_lock->acquired(); }

bool ProgramInstance::AskFirstToRaise(std::chrono::milliseconds wait) {
  if (m_folder.empty()) return false;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (plat::IpcSend(m_name, kProgramRaiseCode, Program_RaiseNotice(m_userId), std::chrono::milliseconds(500),
                      m_folder))
      return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool ProgramInstance::Listen(std::function<void()> onRaise, std::string& error, std::function<void()> onClose) {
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
  m_thread = std::thread([this, onRaise = std::move(onRaise), onClose = std::move(onClose)] {
    while (!m_stop) {
      const auto notice = m_listener->Receive(std::chrono::milliseconds(200));
      if (!notice) continue;
      if (notice->code == kProgramRaiseCode && Program_NoticeRaises(notice->bytes, m_userId) && onRaise) onRaise();
      if (notice->code == kProgramCloseCode && onClose) onClose();
    }
  });
  return true;
}
