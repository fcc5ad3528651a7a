// The message centre's plain rules (no Qt): the lists at start, the queued
// messages taken each second with the attention rule, the popup texts, the
// popup's click and auto-close, the user set, and the network watcher.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "notifystore/msgdb.h"

// A notice's state by its description: read status, id and user.
struct NoticeEntry {
  std::string status;
  std::string id;
  std::string user;
};
using NoticeMap = std::map<std::string, NoticeEntry>;

// One list row: description, time, user, event, level text (the server list
// adds the message id, hidden, and the read state).
struct MessageRow {
  std::string description, time, user, event, level, msgid, status;
};
MessageRow Notifyhub_Row(const MessageRecord& record);

// The newest stored messages split for the two lists: level 3 to the server
// list (newest first), the others to the system list (oldest at the top);
// every description into the notice map.
struct StartLists {
  std::vector<MessageRow> server;
  std::vector<MessageRow> system;
  NoticeMap notices;
};
StartLists Notifyhub_StartLists(const std::vector<MessageRecord>& newestFirst);

// New messages the poller found, in arrival order; the window takes them.
class MessageQueue {
 public:
  void Push(MessageRecord record);
  std::size_t Size() const;
  std::optional<MessageRecord> Take();

 private:
  mutable std::mutex m_lock;
  std::deque<MessageRecord> m_queue;
};

// One second's take: at most 30 messages; only the last decides the attention
// (level 1 flashes, 2 and 3 flash and pop up); the rows of the others than
// level 3, each to go to the top of the system list in this order.
struct TickTake {
  std::vector<MessageRow> systemRowsToTop;
  bool flash = false;
  std::optional<MessageRecord> popup;
};
inline constexpr int kMessagesPerTick = 30;
TickTake Notifyhub_TakeTick(MessageQueue& queue);

// A popup's three texts.
struct PopupTexts {
  std::string title, content, link;
};
// "title#content#link" with one to three pieces; nothing for another count.
std::optional<PopupTexts> Notifyhub_SplitPopupText(const std::string& text);
// A stored message: title "重要消息", the description and time laid out, the
// notice page on the business host when the notice's user and id are known.
PopupTexts Notifyhub_StoredPopup(const MessageRecord& record, const NoticeMap& notices, const std::string& host);
// Only http and https links are opened.
bool Notifyhub_IsWebLink(const std::string& link);

// The popup's four items for a W x H window: close, link, title, content.
struct PopupItem {
  int x, y, width, height;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
std::vector<PopupItem> Notifyhub_PopupItems(int width, int height);
// The first item holding the point, -1 for none.
int Notifyhub_ItemAt(const std::vector<PopupItem>& items, int x, int y);

// A click fires only when press and release hit the same item.
class PopupClick {
 public:
  void Press(int item) { m_pressed = item; }
  // The item to act on, or -1.
  int Release(int item);
  void Leave() { m_pressed = -1; }
  int Pressed() const { return m_pressed; }

 private:
  int m_pressed = -1;
};

// Ticks of 500 ms: the popup closes at the tenth after the last restart.
class AutoClose {
 public:
  void Restart() { m_restart = true; }
  // True when the popup is to close now.
  bool Tick();

 private:
  int m_count = 0;
  bool m_restart = false;
};

// The users the terminal has named (checked as user ids), in order.
class UserSet {
 public:
  // False for a name that is no user id, or one known already.
  bool Add(const std::string& name);
  std::set<std::string> Copy() const;

 private:
  mutable std::mutex m_lock;
  std::set<std::string> m_users;
};

// The network watcher's passes: a probe of the business host each pass; three
// failures while the network was good → "重要消息#网络状态比较差，请检查网络。",
// the first good probe after → "重要消息#网络状态已恢复". Returns the pause
// before the next pass.
class NetworkWatcher {
 public:
  NetworkWatcher(std::function<bool(const std::string& host)> probe, std::function<void(const std::string&)> notice);
  int Pass(const std::string& host);
  bool NetworkOk() const { return m_ok; }

 private:
  std::function<bool(const std::string&)> m_probe;
  std::function<void(const std::string&)> m_notice;
  bool m_ok = true;
  int m_failures = 0;
};
inline constexpr const char* kNetworkBadText = "重要消息#网络状态比较差，请检查网络。";
inline constexpr const char* kNetworkBackText = "重要消息#网络状态已恢复";
