/*
 * Turns stored messages, server replies and crash names into what the message centre shows or
 * mails, without touching a window or a clock itself. Messages go through the queue to the take of
 * each second, which yields list rows and perhaps a popup; notice replies go through the notice
 * map, which decides what is new. The pollers and watchers are passes called from outside with the
 * present time, and they reach the network, the files and the mail through the functions handed to
 * them. Only the queue and the user set carry a mutex. Mails that fail pass from the crash watcher
 * to the outbox, whose file keeps them over a restart.
 */
#include "notifyhub/logic/notifyhub_logic.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "foundation/program_instance.h"

MessageRow Notifyhub_Row(const MessageRecord& r) {
  return {r.description, r.time, r.userid, r.event, MsgDb_LevelText(r.level), r.msgid, r.msg_status};
}

// Newest first with messages 5, 4 (level 3) and 3 gives the server list 4 and, after the reversal,
// the system list 3, 5. A record without a message id is listed but cannot enter the map, which is
// keyed by it.
StartLists Notifyhub_StartLists(const std::vector<MessageRecord>& newestFirst) {
  StartLists lists;
  for (const MessageRecord& r : newestFirst) {
    if (!r.msgid.empty()) lists.notices[r.msgid] = {r.msg_status, r.msgid, r.userid, r.description};
    (r.level == 3 ? lists.server : lists.system).push_back(Notifyhub_Row(r));
  }
  std::reverse(lists.system.begin(), lists.system.end());
  return lists;
}

void MessageQueue::Push(MessageRecord record) {
  std::lock_guard guard(m_lock);
  m_queue.push_back(std::move(record));
}

std::size_t MessageQueue::Size() const {
  std::lock_guard guard(m_lock);
  return m_queue.size();
}

// Testing for empty and removing happen under one lock, so the front cannot vanish between them;
// an empty queue gives nothing rather than waiting.
std::optional<MessageRecord> MessageQueue::Take() {
  std::lock_guard guard(m_lock);
  if (m_queue.empty()) return std::nullopt;
  MessageRecord r = std::move(m_queue.front());
  m_queue.pop_front();
  return r;
}

TickTake Notifyhub_TakeTick(MessageQueue& queue) {
  TickTake take;
  // The number is fixed before the loop, so messages pushed meanwhile wait for the next second.
  // With 45 queued, 30 are taken now, the thirtieth alone decides on flash and popup, and 15 stay.
  const std::size_t n = std::min<std::size_t>(queue.Size(), kMessagesPerTick);
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<MessageRecord> r = queue.Take();
    if (!r) break;
    if (i + 1 == n) {
      take.flash = r->level >= 1 && r->level <= 3;
      if (r->level == 2 || r->level == 3) take.popup = *r;
    }
    // A level 3 message gets no row here; when it is the last of the take it still flashes and
    // pops up.
    if (r->level != 3) take.systemRowsToTop.push_back(Notifyhub_Row(*r));
  }
  return take;
}

// "a#b" gives a title and a content, "a##c" an empty content with the link c, and "a#b#c#d" has
// four pieces and gives nothing. An empty text is one empty piece, so it still counts as a popup
// with empty texts.
std::optional<PopupTexts> Notifyhub_SplitPopupText(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hash = text.find('#', start);
    pieces.push_back(text.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
    if (hash == std::string::npos) break;
    start = hash + 1;
  }
  if (pieces.size() > 3) return std::nullopt;
  PopupTexts t;
  t.title = pieces[0];
  if (pieces.size() > 1) t.content = pieces[1];
  if (pieces.size() > 2) t.link = pieces[2];
  return t;
}

PopupTexts Notifyhub_StoredPopup(const MessageRecord& record, const NoticeMap& notices, const std::string& host) {
  PopupTexts t;
  t.title = "重要消息";
  t.content = "\n\n" + record.description + "\n\n\n" + std::string(14, ' ') + record.time;
  // The map is what ties a message to a notice page: without an entry, or without a host, the link
  // stays empty and the popup shows text only.
  const auto it = notices.find(record.msgid);
  if (it != notices.end() && !it->second.user.empty() && !it->second.id.empty() && !host.empty()) {
    std::string base = host;
    if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) base = "http://" + base;
    t.link = base + "/Notice/infoE.aspx?appKey=" + it->second.user + "|" + it->second.id;
  }
  return t;
}

bool Notifyhub_IsWebLink(const std::string& link) {
  auto starts = [&](const char* scheme) {
    const std::string s = scheme;
    if (link.size() <= s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(link[i])) != s[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// The order is part of the contract, since ItemAt answers with an index into it: 0 close, 1 link,
// 2 title, 3 content. At 300 x 200 the content covers y 51 to 164 and the link starts at 175, so
// the two do not overlap.
std::vector<PopupItem> Notifyhub_PopupItems(int w, int h) {
  return {{w - 40, 1, 40, 18}, {w - 55, h - 25, 50, 20}, {8, 26, w - 16, 20}, {8, 51, w - 16, h - 86}};
}

int Notifyhub_ItemAt(const std::vector<PopupItem>& items, int x, int y) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Contains(x, y)) return static_cast<int>(i);
  return -1;
}

// A press outside the items is stored as -1 and can never fire, even when the release is outside
// too. The press is forgotten in either case, so a second release does nothing.
int PopupClick::Release(int item) {
  const int fire = m_pressed >= 0 && m_pressed == item ? item : -1;
  m_pressed = -1;
  return fire;
}

bool AutoClose::Tick() {
  // Restart only sets a flag, and the next tick clears the count and then counts itself as the
  // first. The popup therefore closes at the tenth tick after a restart, and the count starts
  // afresh after that.
  if (m_restart) {
    m_count = 0;
    m_restart = false;
  }
  if (++m_count < 10) return false;
  m_count = 0;
  return true;
}

bool UserSet::Add(const std::string& name) {
  if (!Program_IsAcceptedUserId(name)) return false;
  std::lock_guard guard(m_lock);
  return m_users.insert(name).second;
}

// Hands out a copy, so a caller can go through the users, with slow requests in between, while Add
// goes on elsewhere.
std::set<std::string> UserSet::Copy() const {
  std::lock_guard guard(m_lock);
  return m_users;
}

NetworkWatcher::NetworkWatcher(std::function<bool(const std::string&)> probe,
                               std::function<void(const std::string&)> notice)
    : m_probe(std::move(probe)), m_notice(std::move(notice)) {}

// m_ok makes each notice belong to a change of state: once the bad news is told, further failures
// stay silent until a good probe. A failed probe is followed by the next after 2 seconds, a good
// one after 60.
int NetworkWatcher::Pass(const std::string& host) {
  if (host.empty()) {
    m_ok = false;
    return 60000;
  }
  if (!m_probe(host)) {
    ++m_failures;
    if (m_ok && m_failures >= 3) {
      m_notice(kNetworkBadText);
      m_ok = false;
      m_failures = 0;
    }
    return 2000;
  }
  if (!m_ok) {
    m_notice(kNetworkBackText);
    m_ok = true;
    m_failures = 0;
  }
  return 60000;
}

namespace {

std::string PercentEncoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned: a negative char is not allowed in isalnum and would give a
  // wrong index after the shift. A space becomes %20, and each byte of a UTF-8 character is
  // encoded by itself.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string Notice_CountPath(const std::string& user, int number) {
  return "/Notice/GetNoticeRows.ashx?appKey=" + PercentEncoded(user) + "&t=" + std::to_string(number);
}

std::string Notice_ListPath(const std::string& user, int number) {
  return "/Notice/GetNotice.ashx?appKey=" + PercentEncoded(user) + "&t=" + std::to_string(number);
}

std::string Notice_PageUrl(const std::string& host, const std::string& user, const std::string& id) {
  std::string base = host;
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) base = "http://" + base;
  // The user and the id are encoded one by one, so the bar between them stays the only bare one
  // even if a name contains a bar.
  return base + "/Notice/infoE.aspx?appKey=" + PercentEncoded(user) + "|" + PercentEncoded(id);
}

// Reads digits after leading white space and stops at the first other character: "12 rows" gives
// 12, while an empty reply, "-1" or an HTML page gives 0.
int Notice_ParseCount(const std::string& reply) {
  std::size_t i = reply.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return 0;
  long long value = 0;
  bool any = false;
  for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i) {
    value = value * 10 + (reply[i] - '0');
    any = true;
    if (value > 1000000000) break;
  }
  return any ? static_cast<int>(value) : 0;
}

NoticeApplied Notice_ApplyReply(const std::string& reply, const std::string& user, NoticeMap& notices) {
  NoticeApplied out;
  Json::Value root;
  if (!Json_ParseString(reply, root) || !root.isObject()) return out;
  const Json::Value& all = root["ALLData"];
  if (!all.isArray()) return out;
  // Numbers are read as text too, so a status of 0 and one of "0" are treated alike below;
  // anything else, or a missing key, becomes an empty text.
  const auto text = [](const Json::Value& v, const char* key) {
    const Json::Value& m = v[key];
    return m.isString() ? m.asString() : m.isNumeric() ? m.asString() : std::string();
  };
  for (const Json::Value& item : all) {
    if (!item.isObject()) continue;
    const Json::Value& idValue = item["id"];
    if (!idValue.isIntegral()) continue;
    const std::string id = std::to_string(idValue.asInt64());
    if (notices.count(id) != 0) continue;  // known: whatever it says now
    NoticeEntry entry{text(item, "status"), id, user, text(item, "title")};
    // Entered before the status is looked at, so a notice already read is known as well and cannot
    // turn up as new in a later reply.
    notices[id] = entry;
    if (entry.status != "0") continue;
    ++out.unread;
    MessageRecord r;
    r.event = "通知事件";
    // A level that is missing or no number becomes 0, and one above 3 is held at 3: 7 is stored as
    // 3.
    r.level = Notice_ParseCount(text(item, "level"));
    if (r.level > 3) r.level = 3;
    r.description = entry.title;
    r.time = text(item, "createtime");
    r.userid = user;
    r.msgid = id;
    r.msg_status = entry.status;
    out.rows.push_back(std::move(r));
  }
  return out;
}

bool NoticePoller::Tick(std::int64_t nowMs) {
  if (nowMs - m_last <= m_interval) return false;
  // Set before the network is asked about, so a pass skipped on a bad network still uses up its
  // turn and the next comes a full interval later.
  m_last = nowMs;
  if (m_seams.networkOk && !m_seams.networkOk()) return true;
  const std::set<std::string> users = m_seams.users ? m_seams.users() : std::set<std::string>{};
  // Asked once for the pass and not for each user, so one answer holds for all of them.
  const bool force = m_seams.force && m_seams.force();
  for (const std::string& user : users) {
    std::string reply;
    // A failed fetch may have left part of a reply; it is emptied so that it counts as 0, and the
    // list is then fetched only under force.
    if (!m_seams.fetch(Notice_CountPath(user, m_seams.number ? m_seams.number() : 0), reply)) reply.clear();
    if (Notice_ParseCount(reply) <= 0 && !force) continue;
    std::string list;
    if (m_seams.fetch(Notice_ListPath(user, m_seams.number ? m_seams.number() : 0), list) && m_seams.deliver)
      m_seams.deliver(list, user);
  }
  return true;
}

bool MailAccount_Load(const std::string& path, MailAccountSettings& out) {
  std::string text;
  Json::Value root;
  if (!File_ReadFileToString(text, path, 64 * 1024) || !Json_ParseString(text, root) || !root.isObject()) return false;
  const auto server = [&root](const char* key, MailServer& s) {
    const Json::Value& v = root[key];
    if (!v.isObject()) return false;
    s.host = v["host"].asString();
    s.port = v["port"].isInt() ? v["port"].asInt() : 25;
    s.sender = v["sender"].asString();
    // Login, password, display name and the TLS choice are shared by both servers. Without a
    // login, the part of that server's own sender before the @ is used, or the whole sender if it
    // has none.
    s.login = root["login"].isString() ? root["login"].asString() : s.sender.substr(0, s.sender.find('@'));
    s.password = root["password"].asString();
    s.displayName = root["displayName"].asString();
    // Outside the machine a login goes only over TLS unless the file says otherwise.
    const bool loopback = s.host == "127.0.0.1" || s.host == "localhost" || s.host == "::1";
    s.requireTls = root["requireTls"].isBool() ? root["requireTls"].asBool() : !loopback;
    return !s.host.empty() && !s.sender.empty();
  };
  // Filled apart from `out`, so a file without a usable first server returns false and leaves the
  // caller's settings as they were. The second server is optional and its result is not asked for;
  // an empty host marks it as absent.
  MailAccountSettings read;
  if (!server("primary", read.primary)) return false;
  server("secondary", read.secondary);
  out = read;
  return true;
}

bool Notify_SendMail(const MailAccountSettings& account, const MailSendFn& send, const std::string& recipients,
                     const std::string& title, const std::string& content,
                     const std::function<void(const std::string&)>& log) {
  const std::vector<std::string> to = Mail_SplitReceivers(recipients);
  // Counts as sent; false would make the crash watcher keep a mail in the outbox that has no one
  // to go to.
  if (to.empty()) return true;  // nobody to tell
  if (log) log("发送邮件 strTitle=" + title + " strContent=" + content + " strEmailList=" + recipients);
  const std::string body = content + kMailNote;
  const std::string first = send(account.primary, to, title, body);
  if (first == "OK") return true;
  if (log) log("邮件发送失败 " + account.primary.host + ": " + first);
  if (account.secondary.host.empty()) return false;
  const std::string second = send(account.secondary, to, title, body);
  if (second == "OK") return true;
  if (log) log("邮件发送失败 " + account.secondary.host + ": " + second);
  return false;
}

// A line counts as a whole or not at all: "u1;u2;" gives two names if both are accepted ids, while
// one other piece drops the line. A name that occurs twice is returned twice.
std::vector<std::string> Crash_NamesOfText(const std::string& text) {
  std::vector<std::string> names;
  std::size_t bytes = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.back() != ';') continue;
    // A line of items: every piece a user id or empty.
    std::vector<std::string> pieces;
    Str_Split(";", line.substr(0, line.size() - 1), pieces);
    bool items = true;
    for (const std::string& p : pieces) items = items && (p.empty() || Program_IsAcceptedUserId(p));
    if (!items) continue;
    // The semicolons count too. The line that would go past 1024 bytes is left out entirely and
    // ends the reading, so no name is cut in half.
    bytes += line.size();
    if (bytes > 1024) break;
    for (const std::string& p : pieces)
      if (!p.empty()) names.push_back(p);
  }
  return names;
}

void MailOutbox::Load() {
  std::string text;
  Json::Value root;
  if (!File_ReadFileToString(text, m_path, 4 << 20) || !Json_ParseString(text, root) || !root.isArray()) return;
  for (const Json::Value& m : root)
    if (m.isObject()) m_mails.push_back({m["to"].asString(), m["title"].asString(), m["content"].asString()});
  while (m_mails.size() > kOutboxMails) m_mails.pop_front();
}

void MailOutbox::Save() const {
  Json::Value root(Json::arrayValue);
  for (const PendingMail& m : m_mails) {
    Json::Value v;
    v["to"] = m.recipients;
    v["title"] = m.title;
    v["content"] = m.content;
    root.append(v);
  }
  // An empty box is kept as no file at all, which Load reads as an empty box.
  if (m_mails.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
    return;
  }
  // Written as a whole so that a crash midway cannot leave half a list, and readable by the owner
  // only, as it holds addresses and mail texts.
  plat::WriteFileAtomic(m_path, Json_ToCompactString(root), 0600);
}

void MailOutbox::Add(PendingMail mail, const std::function<void(const std::string&)>& log) {
  m_mails.push_back(std::move(mail));
  while (m_mails.size() > kOutboxMails) {
    if (log) log("待发邮件过多,丢弃最早的一封: " + m_mails.front().title);
    m_mails.pop_front();
  }
  Save();
}

void MailOutbox::Retry(const std::function<bool(const PendingMail&)>& send) {
  if (m_mails.empty()) return;
  std::deque<PendingMail> left;
  for (const PendingMail& m : m_mails)
    if (!send(m)) left.push_back(m);
  // Nothing was sent, so the file is already right and is not written again at each pass while the
  // servers are down.
  if (left.size() == m_mails.size()) return;
  m_mails = std::move(left);
  Save();
}

bool CrashWatcher::Tick(std::int64_t nowMs) {
  if (nowMs - m_last <= kIntervalMs) return false;
  m_last = nowMs;
  // The waiting mails go first: one that fails further down joins the box after this and is tried
  // again at the next pass, not twice in this one.
  m_outbox.Retry(m_seams.send);
  const std::optional<std::string> text = m_seams.takeCrashText ? m_seams.takeCrashText() : std::nullopt;
  if (!text) return true;
  for (const std::string& name : Crash_NamesOfText(*text)) {
    const std::string recipients = m_seams.recipients ? m_seams.recipients(name) : std::string();
    if (m_seams.log) m_seams.log("strEmailList='" + recipients + "'");
    if (recipients.empty()) continue;
    PendingMail mail{recipients, name + "账号异常退出消息", name + "账号遇到异常崩溃退出了,请立即确认重启!"};
    // The crash text has already been taken and will not be seen again, so a mail that fails has
    // to be kept here or its notice would be lost.
    if (!m_seams.send(mail)) m_outbox.Add(std::move(mail), m_seams.log);
  }
  return true;
}
