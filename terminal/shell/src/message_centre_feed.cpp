/*
 * Reads the log lines not yet shown, using the log's total from the last read as the mark, and
 * hands them out as rows in reversed order; it also takes the log's key message flag and joins
 * lines for copying.
 */
#include "shell/message_centre_feed.h"

#include "foundation/messagelog.h"

MessageCentreFeed::MessageCentreFeed(MessagePublicClass& log) : m_log(log) {}

int MessageCentreFeed::CollectNewMessages() {
  std::size_t total = 0;
  const std::vector<std::string> newest = m_log.CopyNewest(m_nShownMessages, total);
  // With nothing new, the mark and the rows of the last read stay as they were; callers go by the
  // returned count.
  if (newest.empty()) return 0;
  m_nShownMessages = total;
  m_vecNewRows.clear();
  m_vecNewRows.reserve(newest.size());
  for (auto it = newest.rbegin(); it != newest.rend(); ++it) m_vecNewRows.push_back(Row{*it});
  return static_cast<int>(m_vecNewRows.size());
}

// With the popup off the flag is not taken, so it stays pending in the log and can still bring up
// the window once the setting is on.
bool MessageCentreFeed::TakeKeyMessage(bool autoPopup) { return autoPopup && m_log.TakeAttention(); }

void MessageCentreFeed::MarkAllRead() {
  CollectNewMessages();
  m_log.TakeAttention();
}

std::string MessageCentreFeed::CopyText(const std::vector<std::string>& texts) {
  std::string text;
  // No separator is added, because the lines are expected to carry their own line ends.
  for (const std::string& t : texts) text += t;
  return text;
}
