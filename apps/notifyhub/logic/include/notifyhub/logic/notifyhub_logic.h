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

// A notice's state by its id (two notices of one title stay apart): read
// status, id, user and its title.
struct NoticeEntry {
  std::string status;
  std::string id;
  std::string user;
  std::string title;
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
// --- server notices ---
// The business server's paths for a user (percent-encoded) with the request's
// number: the count, the list, and a notice's page (an address on `host`).
std::string Notice_CountPath(const std::string& user, int number);
std::string Notice_ListPath(const std::string& user, int number);
std::string Notice_PageUrl(const std::string& host, const std::string& user, const std::string& id);
// A count reply: its leading decimal number, 0 without one.
int Notice_ParseCount(const std::string& reply);
// A list reply for `user`: notices new to the map (by id) enter it; those with
// status "0" become stored rows (event "通知事件") and count as unread. A
// reply that is no JSON changes nothing.
struct NoticeApplied {
  std::vector<MessageRecord> rows;
  int unread = 0;
};
NoticeApplied Notice_ApplyReply(const std::string& reply, const std::string& user, NoticeMap& notices);

// The notice poller's passes: every 300000 ms (the first that long after
// start), nothing while the network is not good; per user the count, and the
// list when the count is above 0 or the force flag is set, handed on.
class NoticePoller {
 public:
  struct Seams {
    std::function<bool()> networkOk;
    std::function<std::set<std::string>()> users;
    std::function<bool(const std::string& path, std::string& reply)> fetch;
    std::function<void(const std::string& reply, const std::string& user)> deliver;
    std::function<bool()> force;
    std::function<int()> number;  // the request's number (only makes each request unique)
  };
  static constexpr std::int64_t kIntervalMs = 300000;
  NoticePoller(Seams seams, std::int64_t startMs) : m_seams(std::move(seams)), m_last(startMs) {}
  // Called every 100 ms; true when a pass ran.
  bool Tick(std::int64_t nowMs);

 private:
  Seams m_seams;
  std::int64_t m_last;
};

inline constexpr const char* kNetworkBadText = "重要消息#网络状态比较差，请检查网络。";
inline constexpr const char* kNetworkBackText = "重要消息#网络状态已恢复";
