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

#include "foundation/mail.h"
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
// start; another interval where the program is told one), nothing while the
// network is not good; per user the count, and the list when the count is
// above 0 or the force flag is set, handed on.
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
  NoticePoller(Seams seams, std::int64_t startMs, std::int64_t intervalMs = kIntervalMs)
      : m_seams(std::move(seams)), m_last(startMs), m_interval(intervalMs) {}
  // Called every 100 ms; true when a pass ran.
  bool Tick(std::int64_t nowMs);

 private:
  Seams m_seams;
  std::int64_t m_last;
  std::int64_t m_interval;
};

// --- mail ---
// The mail account (config/MailAccount.json, mode 0600): a first and a second
// server; no host is compiled in. False without a usable file.
struct MailAccountSettings {
  MailServer primary, secondary;
};
bool MailAccount_Load(const std::string& path, MailAccountSettings& out);
// Sends one mail through the first server, else once through the second, the
// monitoring note appended to the content; true when one took it. `send` is
// Mail_Send unless a test gives another.
using MailSendFn = std::function<std::string(const MailServer&, const std::vector<std::string>&, const std::string&,
                                             const std::string&)>;
bool Notify_SendMail(const MailAccountSettings& account, const MailSendFn& send, const std::string& recipients,
                     const std::string& title, const std::string& content, const std::function<void(const std::string&)>& log);
inline constexpr const char* kMailNote = "\r\n\r\n\r\n\r\n\r\n注意:此邮件仅作为策略监控数据,不需要回复!";

// The crash hand-off file's names: only lines made of "<id>;" items count
// (the crash handler's log lines beside them are no names), at most 1024
// bytes of them; ids that are no user ids and empty items are left out.
std::vector<std::string> Crash_NamesOfText(const std::string& text);

// Mails not sent yet (both servers failed), tried again each pass: at most
// 100, the oldest dropped with a log line. Kept in a file so a restart loses none.
struct PendingMail {
  std::string recipients, title, content;
};
class MailOutbox {
 public:
  explicit MailOutbox(std::string path) : m_path(std::move(path)) { Load(); }
  void Add(PendingMail mail, const std::function<void(const std::string&)>& log);
  // Tries each waiting mail; those sent leave the box.
  void Retry(const std::function<bool(const PendingMail&)>& send);
  std::size_t Size() const { return m_mails.size(); }

 private:
  void Load();
  void Save() const;
  std::string m_path;
  std::deque<PendingMail> m_mails;
};
inline constexpr std::size_t kOutboxMails = 100;

// The crash watcher's passes: every 10000 ms (the first 10 s after start) the
// names taken from crash.txt (the file moved to crash.txt.bak whole), a mail
// "<id>账号异常退出消息" to each name's recipients; unsent mails wait in the outbox.
class CrashWatcher {
 public:
  struct Seams {
    std::function<std::optional<std::string>()> takeCrashText;  // the file's text, the file then moved to .bak
    std::function<std::string(const std::string& user)> recipients;
    std::function<bool(const PendingMail&)> send;
    std::function<void(const std::string& line)> log;
  };
  static constexpr std::int64_t kIntervalMs = 10000;
  CrashWatcher(Seams seams, MailOutbox& outbox, std::int64_t startMs)
      : m_seams(std::move(seams)), m_outbox(outbox), m_last(startMs) {}
  bool Tick(std::int64_t nowMs);

 private:
  Seams m_seams;
  MailOutbox& m_outbox;
  std::int64_t m_last;
};

inline constexpr const char* kNetworkBadText = "重要消息#网络状态比较差，请检查网络。";
inline constexpr const char* kNetworkBackText = "重要消息#网络状态已恢复";
