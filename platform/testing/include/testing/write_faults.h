// The fault harness of the file writers: a test names the write and the
// files it writes; the harness fails the crash-safe writes after 0, 1, 2, ...
// bytes (plat::InjectWriteFailureAfter) until a write runs with no fault
// hitting it, and asserts after each faulted run that every file is either
// the one before the first run or the one the unfaulted write left, and that
// the faulted write reported its failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace suitetest {

struct WriteFaultRun {
  // The write under test: true when it reports the data written.
  std::function<bool()> write;
  // The paths of the files it writes (a file that is absent before counts
  // as "" then).
  std::vector<std::string> files;
  // Optional, after each faulted run: what else the writer's test checks
  // (a message, a log line, a flag), with the byte the write failed after.
  std::function<void(long long failedAfter)> check;
  // The bytes a run goes beyond the last (1: every place of the file).
  long long stride = 1;
  // No run fails after more bytes than this (the harness's own bound).
  long long limit = 1 << 20;
};

// Runs the write with a fault after 0, stride, 2 stride, ... bytes, then once
// more where no fault hit; returns the number of faulted runs (0 when the
// first run was not hit: the write reached no crash-safe write, a failure).
long long RunWriteFaults(const WriteFaultRun& run);

}  // namespace suitetest
