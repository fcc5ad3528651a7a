#include "notifyhub/logic/notifyhub_logic.h"

#include <algorithm>
#include <cctype>

#include "foundation/program_instance.h"

MessageRow Notifyhub_Row(const MessageRecord& r) {
  return {r.description, r.time, r.userid, r.event, MsgDb_LevelText(r.level), r.msgid, r.msg_status};
}

StartLists Notifyhub_StartLists(const std::vector<MessageRecord>& newestFirst) {
  StartLists lists;
  for (const MessageRecord& r : newestFirst) {
    lists.notices[r.description] = {r.msg_status, r.msgid, r.userid};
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

std::optional<MessageRecord> MessageQueue::Take() {
  std::lock_guard guard(m_lock);
  if (m_queue.empty()) return std::nullopt;
  MessageRecord r = std::move(m_queue.front());
  m_queue.pop_front();
  return r;
}

TickTake Notifyhub_TakeTick(MessageQueue& queue) {
  TickTake take;
  const std::size_t n = std::min<std::size_t>(queue.Size(), kMessagesPerTick);
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<MessageRecord> r = queue.Take();
    if (!r) break;
    if (i + 1 == n) {
      take.flash = r->level >= 1 && r->level <= 3;
      if (r->level == 2 || r->level == 3) take.popup = *r;
    }
    if (r->level != 3) take.systemRowsToTop.push_back(Notifyhub_Row(*r));
  }
  return take;
}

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
  const auto it = notices.find(record.description);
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

std::vector<PopupItem> Notifyhub_PopupItems(int w, int h) {
  return {{w - 40, 1, 40, 18}, {w - 55, h - 25, 50, 20}, {8, 26, w - 16, 20}, {8, 51, w - 16, h - 86}};
}

int Notifyhub_ItemAt(const std::vector<PopupItem>& items, int x, int y) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Contains(x, y)) return static_cast<int>(i);
  return -1;
}

int PopupClick::Release(int item) {
  const int fire = m_pressed >= 0 && m_pressed == item ? item : -1;
  m_pressed = -1;
  return fire;
}

bool AutoClose::Tick() {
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

std::set<std::string> UserSet::Copy() const {
  std::lock_guard guard(m_lock);
  return m_users;
}

NetworkWatcher::NetworkWatcher(std::function<bool(const std::string&)> probe,
                               std::function<void(const std::string&)> notice)
    : m_probe(std::move(probe)), m_notice(std::move(notice)) {}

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
