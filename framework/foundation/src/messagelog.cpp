// The message log of the message window.
#include "foundation/messagelog.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "platform/format.h"
#include "foundation/timeutil.h"

void MessagePublicClass::Add(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::string message = plat::VFormat(format, args);
  va_end(args);
  AddText(message);
}

void MessagePublicClass::AddText(const std::string& message) {
  std::string folder;
  std::int64_t now;
  std::string record;
  {
    std::lock_guard lock(m_lock);
    now = m_clock ? m_clock() : Time_GetNow();
    record = "[" + Time_TimeToString(now, 0) + "]" + message + "\n";
    m_messages.push_front(record);
    m_lastMessage = message;
    folder = m_folder;
  }

  const std::string dir = File_GetFullPath(folder);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string file = dir + "/message_" + Time_TimeToString(now, 4) + ".txt";
  if (std::FILE* f = std::fopen(file.c_str(), "ae")) {
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }

  // The program log line carries the same time as the record line.
  const std::string line = std::to_string(Log_ThreadId()) + " " + Time_TimeToString(now, 0) +
                           " <MessagePublicClass::Add>:[MessagePublicClass::Add:28] " + message +
                           "\n";
  Log_DefaultLine(line);

  for (const char* word : {"下单", "撤单", "错误"}) {
    if (message.find(word) != std::string::npos) {
      m_attention = 1;
      break;
    }
  }
}

std::vector<std::string> MessagePublicClass::CopyMessages() const {
  std::lock_guard lock(m_lock);
  return {m_messages.begin(), m_messages.end()};
}

std::vector<std::string> MessagePublicClass::CopyNewest(std::size_t shown, std::size_t& total) const {
  std::lock_guard lock(m_lock);
  total = m_messages.size();
  if (shown >= total) return {};
  return {m_messages.begin(), m_messages.begin() + static_cast<std::ptrdiff_t>(total - shown)};
}

std::string MessagePublicClass::LastMessage() const {
  std::lock_guard lock(m_lock);
  return m_lastMessage;
}

bool MessagePublicClass::SetMessageFolder(const std::string& relativeFolder) {
  const std::string folder = Path_ToNative(relativeFolder);
  if (folder.empty() || folder.front() == '/') return false;
  for (const auto& part : std::filesystem::path(folder)) {
    if (part == "..") return false;
  }
  std::lock_guard lock(m_lock);
  m_folder = folder;
  return true;
}

std::string MessagePublicClass::MessageFolder() const {
  std::lock_guard lock(m_lock);
  return m_folder;
}

void MessagePublicClass::SetClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(m_lock);
  m_clock = std::move(clock);
}

MessagePublicClass& MessagePublicClass_Instance() {
  static MessagePublicClass instance;
  return instance;
}
