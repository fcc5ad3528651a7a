// An OutputTarget that records what the pane asked of it, over a table of
// open strategies and their line counts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/shell/output_rows.h"

class RecordingTarget : public OutputTarget {
 public:
  std::map<std::string, int> open;  // open strategy -> its line count
  std::vector<std::string> calls;   // "goto NAME LINE", "activate NAME", "open NAME"

  bool IsOpen(const std::string& name) override { return open.count(name) != 0; }
  int LineCount(const std::string& name) override { return open.at(name); }
  void GoToLine(const std::string& name, int line) override {
    calls.push_back("goto " + name + " " + std::to_string(line));
  }
  void Activate(const std::string& name) override { calls.push_back("activate " + name); }
  void Open(const std::string& name) override { calls.push_back("open " + name); }
};
