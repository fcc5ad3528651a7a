/*
 * Stores the fired alerts in two lists, price and radar, behind one lock, and posts a notice to
 * the main window when the free functions change them. Readers get a copy, so they hold no lock
 * while they use it.
 */
#include "alerts/alert_lists.h"

#include <algorithm>

#include "foundation/timeutil.h"
#include "foundation/window_message.h"
#include "ui/window_bus.h"

void AlertLists::Add(WarnAlertRecord record, int kind) {
  std::lock_guard<std::mutex> lock(m_lock);
  ListOf(kind).push_back(std::move(record));
}

void AlertLists::Remove(const WarnAlertRecord& record, int mode, int kind) {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<WarnAlertRecord>& list = ListOf(kind);
  if (mode == 2) {
    list.clear();
    return;
  }
  // Removes the first match only, so a duplicate stays; without a match the list is unchanged.
  // Mode 2 above ignores the record.
  auto it = std::find_if(list.begin(), list.end(), [&](const WarnAlertRecord& r) { return r.SameAlert(record); });
  if (it != list.end()) list.erase(it);
}

std::vector<WarnAlertRecord> AlertLists::Copy(int kind) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return kind == kAlertListPrice ? m_price : m_radar;
}

AlertLists& AlertLists_Instance() {
  static AlertLists lists;
  return lists;
}

bool Warn_PostListNotice(int kind) {
  return WindowBus::Instance().Post("main", WindowMessage(WND_NOTIFY, kAlertListNotice, {}, kind));
}

void Warn_AddAlert(const std::string& code, const std::string& name, const std::string& message, int rising,
                   int kind) {
  // Stored before the notice is posted, so whoever reacts to it finds the alert in the list. The
  // lock is already released by then.
  AlertLists_Instance().Add({code, name, Time_TimeToString(Time_GetNow(), 2), message, rising}, kind);
  Warn_PostListNotice(kind);
}

void Warn_RemoveAlert(const WarnAlertRecord& record, int mode, int kind) {
  AlertLists_Instance().Remove(record, mode, kind);
  Warn_PostListNotice(kind);
}
