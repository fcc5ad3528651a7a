// The triggered-alert lists: one process-wide list of price alerts (kind 1)
// and one of market-radar alerts (every other kind), in order of arrival,
// under one lock, and the operations that add to them and take from them.
// Every change is announced on the window bus to the main window as 15001
// with code 24 and the list kind as payload (posted: no caller waits for the
// window thread).
#pragma once

#include <mutex>
#include <string>
#include <vector>

// List kinds.
inline constexpr int kAlertListPrice = 1;
inline constexpr int kAlertListRadar = 2;
// The notification code of a changed list (message 15001).
inline constexpr int kAlertListNotice = 24;

// One triggered alert.
struct WarnAlertRecord {
  std::string strCode;
  std::string strName;
  std::string strTime;     // local time of recording, "hh:mm:ss"
  std::string strMessage;  // the engine's reason text
  int nRising = 1;         // 1 upward (drawn red), any other value downward (green)

  // Two records are the same alert when name, time and message agree.
  bool SameAlert(const WarnAlertRecord& other) const {
    return strName == other.strName && strTime == other.strTime && strMessage == other.strMessage;
  }
};

// The two lists. Any thread; each call holds the lock only while it copies
// or changes a list.
class AlertLists {
 public:
  // Appends `record` to the list of `kind`.
  void Add(WarnAlertRecord record, int kind);
  // Mode 2 empties the list of `kind`; any other mode erases the first
  // stored record that is the same alert as `record` (nothing when none is).
  void Remove(const WarnAlertRecord& record, int mode, int kind);
  // A copy of the list of `kind`, oldest first.
  std::vector<WarnAlertRecord> Copy(int kind) const;

 private:
  std::vector<WarnAlertRecord>& ListOf(int kind) { return kind == kAlertListPrice ? m_price : m_radar; }
  mutable std::mutex m_lock;
  std::vector<WarnAlertRecord> m_price;
  std::vector<WarnAlertRecord> m_radar;
};

// The process-wide lists, made at first use and kept until exit.
AlertLists& AlertLists_Instance();

// Records an alert stamped with the local time now in the list of `kind`,
// then posts 15001/24 with the kind to the window named "main". Any thread;
// it takes no lock beyond the lists' own and never waits for a window.
void Warn_AddAlert(const std::string& code, const std::string& name, const std::string& message, int rising,
                   int kind);
// Removes from the list of `kind` as AlertLists::Remove does, then posts
// the same notification. Any thread.
void Warn_RemoveAlert(const WarnAlertRecord& record, int mode, int kind);
// Posts 15001/24 with `kind` to the window named "main" (false when there is
// no such window). Any thread.
bool Warn_PostListNotice(int kind);
