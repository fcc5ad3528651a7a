// The replay window's remembered settings, user/<id>/Tickreel_Cfg.json:
// {"data": "cap/start/end/count/unit/speed"} (indented JSON, one member a
// line, UTF-8, written to a temporary file and renamed into place), and what
// a loaded line puts back into the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a settings line gives back to the window. `applied` is false for a
// line of other than six fields (kept as the window's line, nothing set).
struct ReplaySavedSettings {
  std::string line;
  bool applied = false;
  long long capital = 0;
  // Set only when start > 0 and start <= end <= now: the pickers keep theirs otherwise.
  std::optional<std::int64_t> start, end;
  int cycleCount = 0;
  int cycleUnit = 0;
  int speed = 0;  // 0..100
};

// The "/"-separated fields of a saved text (one field for the empty text).
std::vector<std::string> Replay_SplitFields(const std::string& line);

// The settings of a line at `now`.
ReplaySavedSettings Replay_ParseSettings(const std::string& line, std::int64_t now);

class ReplaySettingsFile {
 public:
  explicit ReplaySettingsFile(std::string path) : m_path(std::move(path)) {}
  const std::string& Path() const { return m_path; }
  // The "data" text; nothing for a missing file, and for one that does not
  // parse or holds no text "data" (one log line says which).
  std::optional<std::string> ReadLine() const;
  // {"data": line}, replacing the file whole; false when it could not be written.
  bool WriteLine(const std::string& line) const;

 private:
  std::string m_path;
};
