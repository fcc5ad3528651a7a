#include "marketdata/joinedhistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "md_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 8;
constexpr int kPerFile = 11000;  // seven files of 1.32 MB, one empty: above the least kept size

// Bar k closes at k + `shift`, one minute after bar k - 1.
TickValue Bar(int k, double shift = 0) {
  TickValue b;
  b.tradeTime = 1.7e9 + 60.0 * k;
  b.open = b.high = b.low = b.close = k + shift;
  return b;
}

// Day files of bars 0, 1, 2, ... in a row: file 2 ends in a cut-off record
// (no bar) and file 5 is empty.
class JoinedHistoryTest : public MdTest {
 public:  // the damage cases below reach in
  void SetUp() override {
    MdTest::SetUp();
    for (int f = 0, k = 0; f < kFiles; ++f) {
      const std::string name = "hisdata/f/rb2505-f-" + std::to_string(20250301 + f) + ".dat";
      paths.push_back(dir / name);
      std::string bytes;
      const int count = f == 5 ? 0 : kPerFile;
      for (int i = 0; i < count; ++i, ++k) {
        const TickValue b = Bar(k);
        bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
        closes.push_back(k);
      }
      dir.write(name, bytes + (f == 2 ? "cut" : ""));
    }
    Stamp();
  }
  void Stamp() {
    ASSERT_TRUE(Data_StampDayFiles(paths, stamps));
    counts.clear();
    for (const DayFileStamp& s : stamps) counts.push_back(s.size / sizeof(TickValue));
  }
  JoinedHistory Joined() const { return JoinedHistory(paths, stamps, counts); }
  // The history a store holds after loading the files with their stamps.
  std::vector<double> Load() {
    const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, ++owner);
    EXPECT_TRUE(Kline_LoadHisFiles(key, false, paths, 40000, &stamps));
    int his = 0;
    const size_t total = Kline_JoinKLine(key, his);
    std::vector<TickValue> bars(total);
    Kline_ReadKLine(key, 0, bars.data(), total);
    Kline_DeleteKLine(key);
    std::vector<double> out;
    for (const TickValue& b : bars) out.push_back(b.close);
    return out;
  }
  // Loads once, so that the kept file is written, and waits for it.
  void Keep() {
    ASSERT_EQ(Load(), closes);
    JoinedHistory::WaitForWriter();
    ASSERT_TRUE(fs::exists(Joined().Path()));
  }
  // Rewrites day file `f` in place with the same size, inode and time: its
  // stamp is unchanged, so a load that shows the new bars read the file and
  // one that shows the old ones read the kept copy.
  void RewriteKeepingStamp(int f, double shift) {
    std::string bytes;
    for (int i = 0; i < kPerFile; ++i) {
      const TickValue b = Bar(f * kPerFile + i, shift);
      bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    const int fd = ::open(paths[f].c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {{0, UTIME_OMIT}, {stamps[f].mtimeSec, stamps[f].mtimeNsec}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    std::vector<DayFileStamp> now;
    ASSERT_TRUE(Data_StampDayFiles(paths, now));
    ASSERT_EQ(now, stamps);
  }
  void TearDown() override {
    JoinedHistory::WaitForWriter();
    Kline_Release();
    MdTest::TearDown();
  }

  const suitetest::TempInstallDir& dir = install;
  std::vector<std::string> paths;
  std::vector<DayFileStamp> stamps;
  std::vector<size_t> counts;
  std::vector<double> closes;
  std::int64_t owner = 500;
};

}  // namespace

TEST_F(JoinedHistoryTest, AHistoryReadOnceIsMappedFromItsKeptFileTheNextTime) {
  ASSERT_GE(closes.size() * sizeof(TickValue), JoinedHistory::kLeastBytes);
  EXPECT_FALSE(fs::exists(Joined().Path())) << "nothing is kept before a load";
  Keep();
  EXPECT_EQ(fs::path(Joined().Path()).parent_path(), fs::path(dir / "hisdata/f/joined"));
  // File 3 now holds other bars under the same stamp: the next load shows
  // the kept ones, every bar of every file in its place.
  RewriteKeepingStamp(3, 0.5);
  EXPECT_EQ(Load(), closes) << "the kept file was mapped, the day files not read";
  HistoryBars::Bars room;
  ASSERT_TRUE(Joined().MapInto(room));
  ASSERT_EQ(room.size(), closes.size());
  EXPECT_EQ(room[kPerFile * 3].close, kPerFile * 3) << "the first bar of file 3's stretch, as kept";
  // A mapped room is private: writing a bar changes neither the kept file
  // nor the next mapping.
  room[0].close = -1;
  HistoryBars::Bars again;
  ASSERT_TRUE(Joined().MapInto(again));
  EXPECT_EQ(again[0].close, 0);
  // A history too short to keep (one day file) is read each time and leaves no file.
  const std::vector<std::string> one(paths.begin(), paths.begin() + 1);
  const std::vector<DayFileStamp> oneStamp(stamps.begin(), stamps.begin() + 1);
  const std::string key = Kline_AddKLine("rb2505", 60, NOW_PRICE, HIS_DATA, 0, ++owner);
  ASSERT_TRUE(Kline_LoadHisFiles(key, false, one, 40000, &oneStamp));
  int his = 0;
  EXPECT_EQ(Kline_JoinKLine(key, his), static_cast<size_t>(kPerFile));
  JoinedHistory::WaitForWriter();
  const auto kept = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "hisdata/f/joined")) names.push_back(entry.path().string());
    return names;
  };
  EXPECT_EQ(kept(), std::vector<std::string>{Joined().Path()});
  HistoryBars::Bars small;
  EXPECT_FALSE(JoinedHistory(one, oneStamp, {counts[0]}).MapInto(small));
  EXPECT_TRUE(small.empty());
}

TEST_F(JoinedHistoryTest, AChangedDayFileOrADamagedKeptFileIsNeverReadAsBars) {
  const struct Case {
    const char* name;
    void (*damage)(JoinedHistoryTest& t, const std::string& kept);
  } cases[] = {
      {"a day file fetched again",
       [](JoinedHistoryTest& t, const std::string&) {
         std::string bytes = t.dir.read("hisdata/f/rb2505-f-20250304.dat");
         t.dir.write("hisdata/f/rb2505-f-20250304.dat.new", bytes);
         fs::rename(t.dir / "hisdata/f/rb2505-f-20250304.dat.new", t.dir / "hisdata/f/rb2505-f-20250304.dat");
       }},
      {"the kept file cut off", [](JoinedHistoryTest&, const std::string& kept) { fs::resize_file(kept, fs::file_size(kept) - 1); }},
      {"a stretch of the kept file emptied",
       [](JoinedHistoryTest&, const std::string& kept) {
         // The newest file's stretch, its first bar included.
         const std::string zeros(kPerFile * sizeof(TickValue), '\0');
         const int fd = ::open(kept.c_str(), O_WRONLY);
         ::pwrite(fd, zeros.data(), zeros.size(), static_cast<off_t>(fs::file_size(kept) - zeros.size()));
         ::close(fd);
       }},
      {"the kept file names another day file",
       [](JoinedHistoryTest&, const std::string& kept) {
         const int fd = ::open(kept.c_str(), O_WRONLY);
         ::pwrite(fd, "X", 1, 40);  // inside the first day file's path
         ::close(fd);
       }},
  };
  for (const Case& c : cases) {
    JoinedHistory::WaitForWriter();  // the last case's load keeps the files anew
    fs::remove_all(dir / "hisdata/f/joined");
    Stamp();
    RewriteKeepingStamp(3, 0);  // as SetUp wrote it
    Keep();
    RewriteKeepingStamp(3, 0.5);  // a load that reads the day files shows it
    c.damage(*this, Joined().Path());
    // File 3's bars follow the 11,000 of each of files 0-2.
    std::vector<double> fromFiles = closes;
    for (int i = 0; i < kPerFile; ++i) fromFiles[3 * kPerFile + i] = 3 * kPerFile + i + 0.5;
    Stamp();
    HistoryBars::Bars room;
    EXPECT_FALSE(Joined().MapInto(room)) << c.name;
    EXPECT_TRUE(room.empty()) << c.name;
    EXPECT_EQ(Load(), fromFiles) << c.name << ": the day files as they are";
  }
}

TEST_F(JoinedHistoryTest, AFolderKeepsItsFourLatestFilesAndDropsWhatAnUnfinishedWriteLeft) {
  const std::string folder = dir / "hisdata/f/joined";
  const auto age = [&](const std::string& name, std::chrono::minutes old) {
    dir.write("hisdata/f/joined/" + name, "x");
    fs::last_write_time(folder + "/" + name, fs::file_time_type::clock::now() - old);
  };
  for (int i = 1; i <= 4; ++i) age("old" + std::to_string(i) + ".bars", std::chrono::minutes(10 * i));
  age("a.bars.tmp-1", std::chrono::minutes(90));    // left by a writer that did not end
  age("b.bars.tmp-2", std::chrono::minutes(1));     // a write in progress
  age("notes.txt", std::chrono::minutes(600));      // not the folder's: left alone
  Keep();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::vector<std::string> expected = {fs::path(Joined().Path()).filename().string(), "b.bars.tmp-2", "notes.txt",
                                       "old1.bars", "old2.bars", "old3.bars"};
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "the oldest kept file and the unfinished write an hour old went";
}
