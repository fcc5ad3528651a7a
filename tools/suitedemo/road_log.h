// The one-line form of the demo's text roads: each road's details go to the
// run's log file, standard output gets one line per road.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

// What a text road tells its one line: ok or not, the figures that matter,
// and why it failed ("" when the last line of its details says why).
struct RoadOutcome {
  bool ok = false;
  std::string figures;
  std::string why;
};

// A road's failure: `why` printed as a detail line (into the run's log) and
// handed back as the outcome.
RoadOutcome Road_Failed(const std::string& why);
// A password for one run's throw-away account: `prefix` and twelve letters
// and digits that cannot be mistaken for one another.
std::string Road_RunPassword(const std::string& prefix);
// How many times `what` stands in `text`, not overlapping.
std::size_t Road_Count(const std::string& text, const std::string& what);

// The log file of a run (made afresh); the roads' standard output goes into
// it while they run.
class RoadLog {
 public:
  // Opens `path` afresh (its folder made); ok() is false when it cannot.
  explicit RoadLog(std::string path);
  ~RoadLog();
  RoadLog(const RoadLog&) = delete;
  RoadLog& operator=(const RoadLog&) = delete;

  bool ok() const { return m_file != nullptr; }
  const std::string& Path() const { return m_path; }
  // Runs `road` on the calling thread with standard output (and what the
  // programs it starts print there) going into the log; returns what it
  // wrote. Without a log the road prints on standard output as it is.
  std::string Capture(const std::function<void()>& road);
  // Prints "<name>: ok, <figures>" or "<name>: FAILED, <why>" on standard
  // output; a failure without a why takes the last line of `details`.
  static void PrintLine(const std::string& name, const RoadOutcome& outcome, const std::string& details);

 private:
  std::string m_path;
  std::FILE* m_file = nullptr;
};
