// The fixed-block pool: limits, reuse and its log lines.
#include "strategyhost/mempool.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "foundation/log.h"
#include "testing/suite_test.h"

namespace {
// Drives the fixed-block pool through Get and Release and judges it by returned pointers, counters
// and log text. The log is searched as a whole file, so a test needs the fresh temporary
// installation built with the fixture, before SetUp names the log path: lines left by another test
// would upset the searches and counts.
struct MemPool : ::testing::Test {
  suitetest::TempInstallDir dir;
  void SetUp() override { File_SetLogFilePath("system/error/formula.txt"); }
  std::string Log() { return dir.exists("system/error/formula.txt") ? dir.read("system/error/formula.txt") : ""; }
  static size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }
};
}  // namespace

TEST_F(MemPool, BlocksComeBackLastInFirstOutUpToTheMaximum) {
  CMemPoolFix pool(1024, 0, 30);
  std::vector<char*> out;
  out.push_back(pool.Get("first"));
  ASSERT_NE(out[0], nullptr);
  EXPECT_NE(Log().find("无内存分配了,重新new  m_allocated=1"), std::string::npos) << Log();
  for (int i = 1; i < 30; ++i) out.push_back(pool.Get("more"));
  for (char* b : out) ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool.Get("31st"), nullptr);
  char* given = out.back();
  out.pop_back();
  pool.Release(given);
  // All 30 blocks exist and 29 are out, so Get can only answer with the one just released.
  EXPECT_EQ(pool.Get("again"), given);
  // Back in the list, so the final loop releases each block exactly once and the free count
  // reaches 30.
  out.push_back(given);
  EXPECT_EQ(pool.Allocated(), 30);
  for (char* b : out) pool.Release(b);
  EXPECT_EQ(pool.FreeCount(), 30);
}

TEST_F(MemPool, MaximumZeroNeverRefuses) {
  CMemPoolFix pool(16, 0, 0);
  std::vector<char*> out;
  for (int i = 0; i < 40; ++i) {
    out.push_back(pool.Get("unbounded"));
    ASSERT_NE(out.back(), nullptr);
  }
  for (char* b : out) pool.Release(b);
}

TEST_F(MemPool, CountLinesOnlyWhileMoreThanThreeAreFree) {
  CMemPoolFix pool(16, 0, 10);
  std::vector<char*> out;
  for (int i = 0; i < 5; ++i) out.push_back(pool.Get("x"));
  // Releases leave 1, 2, 3, 4 and 5 free: lines for the 4th and 5th only.
  for (char* b : out) pool.Release(b);
  EXPECT_EQ(Count(Log(), "Release释放 大数据分配的个数m_blocks"), 2u);
  EXPECT_NE(Log().find("m_blocks =5"), std::string::npos);
  // A Get with 5 free logs its two lines; with 3 free it logs none.
  char* a = pool.Get("caller-a");
  EXPECT_NE(Log().find("CMemPoolFix::Get()=caller-a"), std::string::npos);
  // Get logs the count before it takes a block, Release the count after one came back, so both
  // report 5 here; the "2Get" prefix tells the lines apart.
  EXPECT_NE(Log().find("2Get大数据分配的个数m_blocks =5"), std::string::npos);
  char* b = pool.Get("caller-b");  // 4 free
  char* c = pool.Get("caller-c");  // 3 free: no line
  EXPECT_NE(Log().find("caller-b"), std::string::npos);
  EXPECT_EQ(Log().find("caller-c"), std::string::npos);
  for (char* p : {a, b, c}) pool.Release(p);
}
