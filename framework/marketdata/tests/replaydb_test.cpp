// The replay tick database: series, saving, reading, seeking, rebuilding.
#include "marketdata/replaydb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/sqlite.h"
#include "md_fixture.h"

namespace fs = std::filesystem;

namespace {

TickValue Tick(double time, double close) {
  TickValue t{};
  std::strcpy(t.instrumentCode, "rb2505");
  t.tradeTime = time;
  t.open = t.high = t.low = close;
  t.close = close + 0.004;  // stored with two decimals
  t.volume = 10;
  t.interest = 123456.7;  // whole numbers in the table
  t.buyPrice = close - 1;
  t.sellPrice = close + 1;
  return t;
}

class ReplayDb : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    fs::create_directories(install / "resource/Template");
    fs::copy_file(suitetest::BuiltSuiteDir() + "/resource/Template/reback.db", install / "resource/Template/reback.db");
  }
  void TearDown() override {
    Data_HisDbClose();
    Data_SetReplayBlockHooks({}, {});
    MdTest::TearDown();
  }
  // A tick file of the history folder with `count` ticks one second apart.
  std::string WriteTicks(const std::string& name, double start, int count) {
    const std::string rel = "hisdata/t/" + name;
    fs::create_directories(install / "hisdata/t");
    std::ofstream out(install / rel, std::ios::binary);
    for (int i = 0; i < count; ++i) {
      const TickValue t = Tick(start + i, 3500 + i);
      out.write(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return rel;
  }
  static std::vector<TickValue> ReadAll() {
    std::vector<TickValue> out;
    TickValue t{};
    while (Data_ReadNextTickFromDb(t)) out.push_back(t);
    return out;
  }
};

}  // namespace

TEST_F(ReplayDb, NothingWithoutAnOpenDatabase) {
  TickValue t{};
  EXPECT_FALSE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
  EXPECT_FALSE(Data_ReadNextTickFromDb(t));
  EXPECT_EQ(Data_ReadIndexFromTradeTimeFromDb(1), -1);
}

TEST_F(ReplayDb, SavingAFileTwiceAddsItsRowsOnce) {
  ASSERT_TRUE(Data_HisDbInit(""));
  EXPECT_TRUE(install.exists("system/reback/reback.db"));
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250305"));
  const std::string file = WriteTicks("rb2505-t-20250304.dat", 1741050000, 50);
  ASSERT_TRUE(Data_SaveOneFileToDb(file));
  ASSERT_TRUE(Data_SaveOneFileToDb(file));
  const auto ticks = ReadAll();
  ASSERT_EQ(ticks.size(), 50u);
  EXPECT_EQ(ticks[0].tradeTime, 1741050000);
  EXPECT_DOUBLE_EQ(ticks[0].close, 3500.0);  // two decimals
  EXPECT_EQ(ticks[0].interest, 123456);
  EXPECT_EQ(ticks[49].buyPrice, 3548);
  EXPECT_EQ(ticks[0].instrumentCode[0], '\0');  // the code is not touched

  // The same series again finds its index row and starts empty.
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250305"));
  EXPECT_TRUE(ReadAll().empty());
  SQLite db;
  ASSERT_EQ(db.Open("system/reback/reback.db"), 1);
  ASSERT_EQ(db.ExcuteQuery("SELECT count(*) FROM TickInfo"), 1);
  int rows = 0;
  db.GetFieldInt(0, rows);
  EXPECT_EQ(rows, 1);
}

// The playback hands over the day files as the day-file list names them:
// absolute paths, saved as those below the installation folder are.
TEST_F(ReplayDb, AnAbsoluteDayFilePathIsSavedToo) {
  ASSERT_TRUE(Data_HisDbInit(""));
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
  const std::string rel = WriteTicks("rb2505-t-20250304.dat", 1741050000, 12);
  ASSERT_TRUE(Data_SaveOneFileToDb(install / rel));
  const auto ticks = ReadAll();
  ASSERT_EQ(ticks.size(), 12u);
  EXPECT_EQ(ticks[11].tradeTime, 1741050011);
}

TEST_F(ReplayDb, SeekByTradeTime) {
  ASSERT_TRUE(Data_HisDbInit(""));
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
  ASSERT_TRUE(Data_SaveOneFileToDb(WriteTicks("rb2505-t-20250304.dat", 1000, 10)));
  EXPECT_EQ(ReadAll().size(), 10u);
  // Exact time: reading goes on from that row.
  EXPECT_EQ(Data_ReadIndexFromTradeTimeFromDb(1004), 5);
  TickValue t{};
  ASSERT_TRUE(Data_ReadNextTickFromDb(t));
  EXPECT_EQ(t.tradeTime, 1004);
  // Between two rows: from the row after the last earlier one.
  EXPECT_EQ(Data_ReadIndexFromTradeTimeFromDb(1006.5), 8);
  ASSERT_TRUE(Data_ReadNextTickFromDb(t));
  EXPECT_EQ(t.tradeTime, 1007);
  // Before the first row: -1, the index stays.
  const int before = Data_ReplayNextIndex();
  EXPECT_EQ(Data_ReadIndexFromTradeTimeFromDb(10), -1);
  EXPECT_EQ(Data_ReplayNextIndex(), before);
  ASSERT_TRUE(Data_ReadNextTickFromDb(t));
  EXPECT_EQ(t.tradeTime, 1008);
}

TEST_F(ReplayDb, OversizedOrDamagedFilesAreRebuilt) {
  ASSERT_TRUE(Data_HisDbInit(""));
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
  Data_HisDbClose();
  const std::string path = install / "system/reback/reback.db";
  // Exactly at the limit: kept (its index row is still found).
  ASSERT_EQ(truncate(path.c_str(), kReplayDbMaxBytes), 0);
  ASSERT_TRUE(Data_HisDbInit(""));
  EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(kReplayDbMaxBytes));
  Data_HisDbClose();
  // One byte more: rebuilt from the template.
  ASSERT_EQ(truncate(path.c_str(), kReplayDbMaxBytes + 1), 0);
  ASSERT_TRUE(Data_HisDbInit(""));
  EXPECT_LT(fs::file_size(path), 100000u);
  EXPECT_NE(Log().find("回放数据大于300M,重新生成"), std::string::npos);
  Data_HisDbClose();
  // A damaged file: rebuilt.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    const std::string junk(3000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  ASSERT_TRUE(Data_HisDbInit(""));
  EXPECT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
}

TEST_F(ReplayDb, QuotesInACodeCannotBreakTheSql) {
  ASSERT_TRUE(Data_HisDbInit(""));
  const std::string code = "rb\"; DROP TABLE TickInfo; --'";
  ASSERT_TRUE(Data_SaveTvToHisDbInit(code, "20250304", "20250304"));
  TickInfoRow row;
  row.instrument = u"rb\"; DROP TABLE TickInfo; --'";
  row.period = 60;
  row.startTime = row.endTime = u"20250304";
  EXPECT_TRUE(Data_ReadHisDbInfo(row));
  EXPECT_EQ(row.tableName, u"TickTable_rb\"; DROP TABLE TickInfo; --'_60");
}

TEST_F(ReplayDb, AnExhaustedPoolSavesNothing) {
  ASSERT_TRUE(Data_HisDbInit(""));
  ASSERT_TRUE(Data_SaveTvToHisDbInit("rb2505", "20250304", "20250304"));
  int released = 0;
  Data_SetReplayBlockHooks([](const char*) -> char* { return nullptr; }, [&](char*) { ++released; });
  EXPECT_FALSE(Data_SaveOneFileToDb(WriteTicks("rb2505-t-20250304.dat", 1000, 10)));
  std::vector<char> block(4800120);
  Data_SetReplayBlockHooks([&](const char*) { return block.data(); }, [&](char*) { ++released; });
  EXPECT_TRUE(Data_SaveOneFileToDb("hisdata/t/rb2505-t-20250304.dat"));
  EXPECT_EQ(released, 1);
  EXPECT_EQ(ReadAll().size(), 10u);
}
