#include <gtest/gtest.h>

#include <filesystem>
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
