// The user's recently used indicators: "user/<id>/recentIndicator.cfg" of the
// installation folder holds their names joined by "|", oldest first.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class RecentIndicatorList {
 public:
  // Reads the logged-in user's file (CFuturesInstrumentInfo::GetUserId) into
  // the list: split at every "|" with empty pieces kept, in file order. A
  // missing, unreadable or empty file leaves the list as it was. Any thread.
  void Load();
  // Takes `name` as the most recent: its earlier entry goes, then the oldest
  // while ten would be exceeded; the name is appended and the user's file is
  // rewritten (names joined by "|", no trailing "|") through a temporary file
  // and rename. False, with a line in the default log, when the file cannot
  // be written (the list keeps the change) or the user id is not a plain
  // name. Any thread.
  bool Add(const std::string& name);
  // Most names the list keeps.
  static constexpr std::size_t kMaxNames = 10;
  // A copy of the names, oldest first.
  std::vector<std::string> Names() const;
  // A copy of the names, most recent first (the charts' 常用指标). Any thread.
  std::vector<std::string> GetReversed() const;
  // The file's path for a user id ("" for an id that is not a plain name).
  static std::string FilePath(const std::string& userId);

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_names;
};

// The process-wide list.
RecentIndicatorList& RecentIndicatorList_Instance();
