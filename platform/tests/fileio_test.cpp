#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>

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
