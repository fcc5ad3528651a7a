#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "testing/suite_test.h"

TEST(FileIo, AtomicWriteReplacesWholeFileAndKeepsMode) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/data.json";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old", 0600));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(plat::WriteFileAtomic(file, std::string("new\0data", 8)));
  EXPECT_EQ(*plat::ReadWholeFile(file), std::string("new\0data", 8));
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Only the file itself is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()), 1);
}

TEST(FileIo, FailedWriteLeavesNothing) {
  suitetest::TempDir dir;
  EXPECT_FALSE(plat::WriteFileAtomic(dir.path() + "/no/such/folder/x", "data"));
  EXPECT_FALSE(plat::ReadWholeFile(dir.path() + "/missing"));
}

TEST(FileIo, WriteFailingHalfWayKeepsThePreviousFile) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/settings.json";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "previous content"));
  plat::InjectWriteFailureAfter(5);
  EXPECT_FALSE(plat::WriteFileAtomic(file, "new content that fails half way"));
  plat::InjectWriteFailureAfter(-1);
  EXPECT_EQ(*plat::ReadWholeFile(file), "previous content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()), 1);
}

TEST(FileIo, AFileWrittenInPiecesIsTheOldOneUntilCommitted) {
  // Pieces past the megabyte at which the disk is asked to start, and one
  // that fails half way: until Commit the folder shows the old file, after
  // it the pieces in order; a failed or abandoned writer leaves the old file.
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/report.json";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old", 0600));
  std::string expected;
  {
    plat::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    for (int k = 0; k < 5; ++k) {
      const std::string piece(700 * 1024 + k, static_cast<char>('a' + k));
      ASSERT_TRUE(writer.Append(piece));
      expected += piece;
      EXPECT_EQ(*plat::ReadWholeFile(file), "old") << "piece " << k;
    }
    ASSERT_TRUE(writer.Commit());
  }
  EXPECT_EQ(*plat::ReadWholeFile(file), expected);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file keeps its permission bits";
  {
    plat::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_TRUE(writer.Append("abandoned"));
  }
  EXPECT_EQ(*plat::ReadWholeFile(file), expected);
  {
    plat::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    ASSERT_TRUE(writer.Append("0123456789"));
    plat::InjectWriteFailureAfter(15);
    EXPECT_FALSE(writer.Append("abcdefghij"));
    plat::InjectWriteFailureAfter(-1);
    EXPECT_FALSE(writer.Append("more")) << "a failed writer stays failed";
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(*plat::ReadWholeFile(file), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()), 1) << "no temporary file left";
}

// The published FNV-1a vectors: names made from a hash stay those of every
// earlier build.
TEST(FileIo, NameHashIsTheSixtyFourBitFnv1a) {
  EXPECT_EQ(plat::NameHash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(plat::NameHash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(plat::NameHash("foobar"), 0x85944171f73967e8ull);
}

TEST(FileIo, AppendsKeepTheirFileOpenYetFollowARemovedOrClosedFile) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/a.log";
  ASSERT_TRUE(plat::AppendToFile(log, "one\n"));
  ASSERT_TRUE(plat::AppendToFile(log, "two\n"));
  EXPECT_EQ(*plat::ReadWholeFile(log), "one\ntwo\n");
  // Removed: the next line makes the file again rather than vanish.
  std::filesystem::remove(log);
  ASSERT_TRUE(plat::AppendToFile(log, "three\n"));
  EXPECT_EQ(*plat::ReadWholeFile(log), "three\n");
  // Moved aside after the handle is given up: the new file gets the line.
  plat::CloseAppendFile(log);
  std::filesystem::rename(log, log + ".bak");
  ASSERT_TRUE(plat::AppendToFile(log, "four\n"));
  EXPECT_EQ(*plat::ReadWholeFile(log), "four\n");
  EXPECT_EQ(*plat::ReadWholeFile(log + ".bak"), "three\n");
  // More files than are kept open: every line still lands in its own file.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(plat::AppendToFile(dir.path() + "/f" + std::to_string(i), std::to_string(round)));
  EXPECT_EQ(*plat::ReadWholeFile(dir.path() + "/f7"), "01");
  // Names one of which begins the other are two files, each with its own handle.
  const std::string longer = dir.path() + "/g10", shorter = dir.path() + "/g1";
  ASSERT_TRUE(plat::AppendToFile(longer, "a"));
  ASSERT_TRUE(plat::AppendToFile(shorter, "b"));
  ASSERT_TRUE(plat::AppendToFile(longer, "c"));
  EXPECT_EQ(*plat::ReadWholeFile(longer), "ac");
  EXPECT_EQ(*plat::ReadWholeFile(shorter), "b");
  EXPECT_FALSE(plat::AppendToFile(dir.path() + "/no/such/folder/x", "x"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(FileIo, LogLinesMakeTheirMissingFolder) {
  suitetest::TempDir dir;
  const std::string log = dir.path() + "/system/error/formula.txt";
  ::testing::internal::CaptureStderr();
  plat::AppendToLogFile(log, "one\n");
  plat::AppendToLogFile(log, "two\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(*plat::ReadWholeFile(log), "one\ntwo\n");
}

// What an interrupted write left (here planted by hand) is taken over and so
// removed by the next write of the file.
TEST(FileIo, LeftoverOfAnInterruptedWriteIsRemovedByTheNextWrite) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/bars.dat";
  ASSERT_TRUE(plat::WriteFileAtomic(file, "old"));
  {
    std::FILE* f = std::fopen(plat::TemporaryPathOf(file).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("half of a write that was killed, longer than what comes next", f);
    std::fclose(f);
  }
  ASSERT_TRUE(plat::WriteFileAtomic(file, "new"));
  EXPECT_EQ(*plat::ReadWholeFile(file), "new");
  EXPECT_FALSE(std::filesystem::exists(plat::TemporaryPathOf(file)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Writers of one file at once take turns: the file is always one of the
// writes whole, and nothing is left beside it.
TEST(FileIo, WritersOfOneFileTakeTurns) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/settings.json";
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k)
        if (!plat::WriteFileAtomic(file, std::string(1000 + t * 100 + k, static_cast<char>('a' + t)))) ++failed;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  const std::string text = *plat::ReadWholeFile(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text, std::string(text.size(), text[0]));
  EXPECT_EQ(text.size(), static_cast<size_t>(1000 + (text[0] - 'a') * 100 + 39));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Appends of records: a tail torn off by an earlier append is dropped first.
TEST(FileIo, AppendsAreWholeRecords) {
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/today.dat";
  ASSERT_TRUE(plat::AppendRecords(file, "AAAABBBB", 4));
  ASSERT_TRUE(plat::WriteFileAtomic(file, "AAAABBBBCC"));  // an append cut off after two bytes
  ASSERT_TRUE(plat::AppendRecords(file, "DDDD", 4));
  EXPECT_EQ(*plat::ReadWholeFile(file), "AAAABBBBDDDD");
  EXPECT_FALSE(plat::AppendRecords(file, "EEEEE", 4)) << "no half records";
  EXPECT_EQ(*plat::ReadWholeFile(file), "AAAABBBBDDDD");
  EXPECT_FALSE(plat::AppendRecords(dir.path() + "/no/folder", "EEEE", 4));
}

namespace {

// A file of `bytes` bytes that takes no room on disk (a hole).
void MakeSparseFile(const std::string& path, std::uint64_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(bytes)), 0);
  std::fclose(f);
}

// Runs `call` on a thread of its own; false when it has not returned within
// five seconds (a FIFO opened for reading without a writer): the FIFO then
// gets a writer so the thread ends, and the test fails instead of hanging.
bool ReturnsAtOnce(const std::function<void()>& call, const std::string& fifo) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);  // the reader wakes and reads the end of the file
  done.wait();
  return false;
}

}  // namespace

// What a data file named by a user may be: a regular file (links followed)
// within the bound; everything else is refused by its type or size before it
// is opened or read, with the path and the reason.
TEST(FileIo, DataFilesAreRegularFilesWithinTheirBound) {
  suitetest::TempDir dir;
  const std::string plain = dir.path() + "/bars.csv";
  ASSERT_TRUE(plat::WriteFileAtomic(plain, "0123456789"));
  const std::string fifo = dir.path() + "/fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir.path() + "/zero.csv";  // a link to /dev/zero
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string linked = dir.path() + "/linked.csv";
  std::filesystem::create_symlink(plain, linked);
  const std::string big = dir.path() + "/big.csv";
  MakeSparseFile(big, plat::kMaxDataFileBytes + 1);
  const std::string limit = dir.path() + "/limit.csv";
  MakeSparseFile(limit, plat::kMaxDataFileBytes);

  struct Case {
    std::string path;
    std::uint64_t maxBytes;
    const char* refusal;  // nullptr: read
    int error;            // the whole-file read's errno of the refusal
  };
  const Case cases[] = {
      {plain, 10, nullptr, 0},
      {linked, 10, nullptr, 0},
      {plain, 9, ": 10 bytes, more than the 9 bytes a data file may hold", EFBIG},
      {fifo, 10, ": not a regular file (a FIFO)", EINVAL},
      {zero, 10, ": not a regular file (a character device)", EINVAL},
      {dir.path(), 10, ": not a regular file (a folder)", EISDIR},
      {big, plat::kMaxDataFileBytes, ": 4294967297 bytes, more than the 4 GiB a data file may hold", EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto refused = plat::RefusedDataFile(c.path, c.maxBytes);
    std::string why;
    std::optional<std::string> text;
    ASSERT_TRUE(ReturnsAtOnce([&] { text = plat::ReadDataFile(c.path, c.maxBytes, why); }, fifo));
    plat::FileDescriptor fd;
    std::string openWhy;
    ASSERT_TRUE(ReturnsAtOnce([&] { fd = plat::OpenDataFile(c.path, c.maxBytes, openWhy); }, fifo));
    // The whole-file read takes the same files, and says why it took none.
    std::optional<std::string> whole;
    int wholeError = 0;
    ASSERT_TRUE(ReturnsAtOnce(
        [&] {
          whole = plat::ReadWholeFile(c.path, c.maxBytes);
          wholeError = errno;
        },
        fifo));
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused) << *refused;
      ASSERT_TRUE(text) << why;
      EXPECT_EQ(*text, "0123456789");
      EXPECT_TRUE(fd) << openWhy;
      EXPECT_EQ(whole, "0123456789");
      continue;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, c.path + c.refusal);
    EXPECT_FALSE(text);
    EXPECT_EQ(why, c.path + c.refusal);
    EXPECT_FALSE(fd);
    EXPECT_EQ(openWhy, c.path + c.refusal);
    EXPECT_FALSE(whole);
    EXPECT_EQ(wholeError, c.error);
  }
  // The whole-file read's own bound: 256 MiB unless its caller names one.
  const std::string large = dir.path() + "/large.csv";
  MakeSparseFile(large, plat::kMaxWholeFileBytes + 1);
  EXPECT_FALSE(plat::ReadWholeFile(large));
  EXPECT_EQ(errno, EFBIG);
  // The default bound is 4 GiB, inclusive; only the size is looked at.
  EXPECT_FALSE(plat::RefusedDataFile(limit));
  EXPECT_TRUE(plat::RefusedDataFile(big));
  std::string why;
  EXPECT_TRUE(plat::OpenDataFile(limit, plat::kMaxDataFileBytes, why)) << why;

  // A missing file is no refusal: opening it says why it cannot be read.
  const std::string missing = dir.path() + "/none.csv";
  EXPECT_FALSE(plat::RefusedDataFile(missing));
  EXPECT_FALSE(plat::ReadDataFile(missing, 10, why));
  EXPECT_EQ(why, missing + ": cannot read: No such file or directory");
}

// The head of a regular file of any size: at most the bytes asked for, and
// whether the file holds more; other kinds of file are refused as above.
TEST(FileIo, DataFileHeadsStopAtTheirBound) {
  suitetest::TempDir dir;
  const std::string plain = dir.path() + "/orders.config";
  ASSERT_TRUE(plat::WriteFileAtomic(plain, "0123456789"));
  struct Case {
    std::uint64_t maxBytes;
    const char* text;
    bool cut;
  };
  for (const Case& c : {Case{4, "0123", true}, Case{9, "012345678", true}, Case{10, "0123456789", false},
                        Case{11, "0123456789", false}, Case{0, "", true}}) {
    SCOPED_TRACE(c.maxBytes);
    bool cut = !c.cut;
    std::string why;
    const auto head = plat::ReadDataFileHead(plain, c.maxBytes, cut, why);
    ASSERT_TRUE(head) << why;
    EXPECT_EQ(*head, c.text);
    EXPECT_EQ(cut, c.cut);
  }
  const std::string fifo = dir.path() + "/fifo.config";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  bool cut = false;
  std::string why;
  std::optional<std::string> head;
  ASSERT_TRUE(ReturnsAtOnce([&] { head = plat::ReadDataFileHead(fifo, 4, cut, why); }, fifo));
  EXPECT_FALSE(head);
  EXPECT_EQ(why, fifo + ": not a regular file (a FIFO)");
}
