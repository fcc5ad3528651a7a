/*
 * Checks that a write leaves each file whole, old or new, wherever it fails. RunWriteFaults
 * repeats the write with the injected failure moved further along each time, keeps the files'
 * contents after each failure, and stops at the first run that no fault hits. That run supplies
 * the new contents against which the kept ones are judged.
 */
#include "testing/write_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/fileio.h"

namespace suitetest {
namespace {

// A missing file and an empty one both read as "", so the comparison does not tell them apart.
std::string ReadOrEmpty(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::vector<std::string> Snapshot(const std::vector<std::string>& files) {
  std::vector<std::string> texts;
  for (const std::string& f : files) texts.push_back(ReadOrEmpty(f));
  return texts;
}

// The injection off again however the run ends.
struct InjectionOff {
  ~InjectionOff() { plat::InjectWriteFailureAfter(-1); }
};

}  // namespace

long long RunWriteFaults(const WriteFaultRun& run) {
  const InjectionOff off;
  const std::vector<std::string> before = Snapshot(run.files);
  std::vector<std::pair<long long, std::vector<std::string>>> faulted;
  // A stride below 1 counts as 1, so the loop moves on. With stride 4 and faults hit at 0, 4 and 8
  // but not at 12, the result is 3.
  for (long long bytes = 0; bytes <= run.limit; bytes += std::max(1LL, run.stride)) {
    const long long failuresBefore = plat::InjectedWriteFailures();
    plat::InjectWriteFailureAfter(bytes);
    const bool reported = run.write();
    // Off before the snapshot and run.check, so that anything they write is not failed too.
    plat::InjectWriteFailureAfter(-1);
    // An unchanged failure counter, not the write's own result, shows that no fault was hit.
    if (plat::InjectedWriteFailures() == failuresBefore) {
      // No fault hit: this is the write as it goes without one.
      EXPECT_TRUE(reported) << "the write with no fault reports a failure";
      EXPECT_FALSE(faulted.empty()) << "the write reaches no crash-safe write";
      const std::vector<std::string> after = Snapshot(run.files);
      // Files are judged one by one: after a fault, one may be new while another is still old.
      for (const auto& [at, texts] : faulted)
        for (std::size_t i = 0; i < run.files.size(); ++i)
          EXPECT_TRUE(texts[i] == before[i] || texts[i] == after[i])
              << run.files[i] << " after a fault at byte " << at << " is neither the old file nor the new one";
      return static_cast<long long>(faulted.size());
    }
    EXPECT_FALSE(reported) << "a write failed at byte " << bytes << " reports success";
    faulted.emplace_back(bytes, Snapshot(run.files));
    if (run.check) run.check(bytes);
  }
  ADD_FAILURE() << "the write was still hit by a fault after " << run.limit << " bytes";
  return static_cast<long long>(faulted.size());
}

}  // namespace suitetest
