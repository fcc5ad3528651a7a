// The message log: messages shown to the user in the message window (order
// and cancel confirmations, broker replies, strategy notices). Each message
// is kept in memory (newest first), appended to a daily file
// "message_YYYYMMDD.txt" of the message folder, and copied into the program
// log. A message that speaks of an order, a cancel or an error ("下单",
// "撤单", "错误") raises the attention flag on which the message window pops up.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class MessagePublicClass {
 public:
  MessagePublicClass() = default;

  // printf-style: formats and records one message.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AddText(const std::string& message);

  // A copy of the record lines "[YYYY-MM-DD hh:mm:ss]message\n", newest first.
  std::vector<std::string> CopyMessages() const;
  std::string LastMessage() const;
  // The record lines added since the log held `shown` lines (the newest
  // total - shown, newest first; none when nothing was added), with the
  // number of lines now held in `total`, both read under one lock. Any thread.
  std::vector<std::string> CopyNewest(std::size_t shown, std::size_t& total) const;

  int GetAttention() const { return m_attention.load(); }
  void ClearAttention() { m_attention = 0; }
  // Clears the flag and tells whether it was set.
  bool TakeAttention() { return m_attention.exchange(0) != 0; }

  // Folder of the daily files, relative to the installation folder
  // (default "system/message/"). Absolute paths and ".." are refused.
  bool SetMessageFolder(const std::string& relativeFolder);
  std::string MessageFolder() const;

  // Clock of the record lines and file names (seconds since 1970); tests set it.
  void SetClock(std::function<std::int64_t()> clock);

 private:
  mutable std::mutex m_lock;
  std::deque<std::string> m_messages;
  std::atomic<int> m_attention{0};
  std::string m_lastMessage;
  std::string m_folder = "system/message/";
  std::function<std::int64_t()> m_clock;
};

MessagePublicClass& MessagePublicClass_Instance();
