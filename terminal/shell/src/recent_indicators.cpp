// The recent-indicator list and its file.
#include "shell/recent_indicators.h"

#include <algorithm>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/installdir.h"

std::string RecentIndicatorList::FilePath(const std::string& userId) {
  // Load and Add both take the empty path as the sign to leave the disk alone.
  if (!plat::IsPlainName(userId)) return {};
  return plat::ProgramDir() + "/user/" + userId + "/recentIndicator.cfg";
}

void RecentIndicatorList::Load() {
  const std::string path = FilePath(CFuturesInstrumentInfo::GetUserId());
  if (path.empty()) return;
  // Ten short names at most: a file of more than 64 KiB, or no regular file, is not read.
  std::string why;
  const std::optional<std::string> text = plat::ReadDataFile(path, 64 * 1024, why);
  if (!text || text->empty()) return;  // the list stays as it was
  std::vector<std::string> names;
  size_t start = 0;
  // Empty pieces are kept: "A||B" gives three names, and a text without a bar gives one. The count
  // is not limited here; the next Add trims a list that came in too long.
  for (;;) {
    const size_t bar = text->find('|', start);
    names.push_back(text->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // The file is read and split before the lock is taken, so readers wait only for the move.
  std::lock_guard guard(m_lock);
  m_names = std::move(names);
}

// The newest name stands last and a repeated one moves there: adding A to "A|B|C" gives "B|C|A". A
// name must not hold "|", or Load would split it. On false the list in memory has still changed;
// only the file has not.
bool RecentIndicatorList::Add(const std::string& name) {
  std::string text;
  {
    std::lock_guard guard(m_lock);
    const auto same = std::find(m_names.begin(), m_names.end(), name);
    if (same != m_names.end()) m_names.erase(same);
    while (m_names.size() >= kMaxNames) m_names.erase(m_names.begin());
    m_names.push_back(name);
    for (std::size_t i = 0; i < m_names.size(); ++i) text += (i ? "|" : "") + m_names[i];
  }
  // The file is written from the text built under the lock, so slow disk work does not hold up
  // Names or GetReversed.
  const std::string user = CFuturesInstrumentInfo::GetUserId();
  const std::string path = FilePath(user);
  if (path.empty()) {
    Log_Default("RecentIndicatorList::Add", "user id is not a folder name: %s", user.c_str());
    return false;
  }
  std::error_code ec;
  // The error is not looked at here because a missing folder makes the write below fail, and that
  // is logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!plat::WriteFileAtomic(path, text)) {
    Log_Default("RecentIndicatorList::Add", "cannot write %s", path.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> RecentIndicatorList::Names() const {
  std::lock_guard guard(m_lock);
  return m_names;
}

std::vector<std::string> RecentIndicatorList::GetReversed() const {
  std::lock_guard guard(m_lock);
  return std::vector<std::string>(m_names.rbegin(), m_names.rend());
}

RecentIndicatorList& RecentIndicatorList_Instance() {
  static RecentIndicatorList list;
  return list;
}
