#include "marketdata/joinedhistory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <optional>
#include <thread>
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
  // The bars begin at a 2 MiB boundary of the file and of the room they are
  // mapped into: the kernel can map its cache's 2 MiB blocks of them whole.
  constexpr std::uint64_t kBlock = std::uint64_t{2} << 20;
  const std::uint64_t barsAt = fs::file_size(Joined().Path()) - closes.size() * sizeof(TickValue);
  EXPECT_EQ(barsAt % kBlock, 0u) << barsAt;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room.data()) % kBlock, 0u);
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
  age("a.bars.tmp-1", std::chrono::minutes(1));  // its writer ended before the rename: nobody holds it
  age("b.bars.tmp-2", std::chrono::minutes(90));  // a write in progress: its writer holds it
  age("notes.txt", std::chrono::minutes(600));    // not the folder's: left alone
  const int held = ::open((folder + "/b.bars.tmp-2").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Keep();
  ::close(held);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::vector<std::string> expected = {fs::path(Joined().Path()).filename().string(), "b.bars.tmp-2", "notes.txt",
                                       "old1.bars", "old2.bars", "old3.bars"};
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected) << "the oldest kept file and the unfinished write nobody holds went";
}

namespace {

// The names in the kept files' folder.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Another process writing the same kept file, stopped after its first day
// file (it waits ten minutes after each): its pid once its temporary file
// holds that file's bars, or -1.
pid_t WriterStoppedMidway(const JoinedHistory& joined, std::size_t firstFileBytes) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("SUITE_TEST_JOINED_PAUSE_MS", "600000", 1);
    joined.KeepBeside();
    JoinedHistory::WaitForWriter();
    ::_exit(0);
  }
  if (pid < 0) return -1;
  const std::string temporary = joined.Path() + ".tmp-" + std::to_string(pid);
  if (suitetest::WaitUntil([&] {
        std::error_code ec;
        const auto size = fs::file_size(temporary, ec);
        return !ec && size >= firstFileBytes;
      }))
    return pid;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST_F(JoinedHistoryTest, AWriteInProgressElsewhereIsLeftAndOneKilledMidwayIsWrittenAnewByTheNextLoad) {
  const std::string folder = dir / "hisdata/f/joined";
  const std::string kept = fs::path(Joined().Path()).filename().string();
  const pid_t other = WriterStoppedMidway(Joined(), kPerFile * sizeof(TickValue));
  ASSERT_GT(other, 0) << "the other writer did not copy its first day file";
  const std::string temporary = kept + ".tmp-" + std::to_string(other);
  ASSERT_EQ(FolderNames(folder), std::vector<std::string>{temporary});
  // A load while the other process writes reads the day files and leaves
  // the kept file to it: no second copy, nothing reported.
  EXPECT_EQ(Load(), closes);
  EXPECT_EQ(JoinedHistory::WaitForWriter(), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{temporary});
  // Killed in the middle of its write: its half-written file is left, held by nobody.
  ASSERT_EQ(::kill(other, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_LT(fs::file_size(folder + "/" + temporary), Joined().Records() * sizeof(TickValue));
  // The next load removes it and keeps the whole history once.
  EXPECT_EQ(Load(), closes);
  EXPECT_EQ(JoinedHistory::WaitForWriter(), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{kept});
  HistoryBars::Bars room;
  ASSERT_TRUE(Joined().MapInto(room));
  std::vector<double> mapped;
  for (const TickValue& b : room) mapped.push_back(b.close);
  EXPECT_EQ(mapped, closes);
  // A third load maps it and writes nothing (a write would rename a new file into place).
  struct stat before {}, after {};
  ASSERT_EQ(::stat((folder + "/" + kept).c_str(), &before), 0);
  EXPECT_EQ(Load(), closes);
  EXPECT_EQ(JoinedHistory::WaitForWriter(), std::vector<std::string>{});
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{kept});
  ASSERT_EQ(::stat((folder + "/" + kept).c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(JoinedHistoryTest, AWriteThatFailsIsReportedAndLeavesNoFile) {
  const struct Case {
    const char* name;
    void (*spoil)(JoinedHistoryTest& t);
    const char* says;
  } cases[] = {
      {"a day file grown after it was read",
       [](JoinedHistoryTest& t) { t.dir.write("hisdata/f/rb2505-f-20250305.dat", std::string(sizeof(TickValue), 'x')); },
       "rb2505-f-20250305.dat changed since it was read"},
      {"no folder can be made for the kept files",
       [](JoinedHistoryTest& t) { t.dir.write("hisdata/f/joined", "a file where the folder goes"); },
       "cannot make the folder"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "hisdata/f/joined");
    c.spoil(*this);  // after the stamps were taken: the writer sees the change
    Joined().KeepBeside();
    const std::vector<std::string> problems = JoinedHistory::WaitForWriter();
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_NE(problems[0].find("the joined history " + Joined().Path() + " was not kept: "), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[0].find(c.says), std::string::npos) << c.name << ": " << problems[0];
    EXPECT_FALSE(fs::exists(Joined().Path())) << c.name;
    if (fs::is_directory(dir / "hisdata/f/joined")) {
      EXPECT_EQ(FolderNames(dir / "hisdata/f/joined"), std::vector<std::string>{}) << c.name;
    }
    EXPECT_EQ(JoinedHistory::WaitForWriter(), std::vector<std::string>{}) << "each problem is told once";
    fs::remove_all(dir / "hisdata/f/joined");
  }
}

// A folder of day files is looked at once while nothing in it changed since
// its files were looked at one by one (their stamps noted beside the kept
// files), and one by one again once a file was made, replaced or removed.
TEST_F(JoinedHistoryTest, AFolderUnchangedSinceItsFilesWereLookedAtIsLookedAtOnce) {
  const std::string note = dir / "hisdata/f/joined/folder.stamps";
  const auto look = [this] {
    std::vector<DayFileStamp> now;
    for (const std::optional<DayFileStamp>& s : Data_LookAtDayFiles(paths)) now.push_back(s.value_or(DayFileStamp{}));
    return now;
  };
  // Just changed (the kept files' folder made in it): a change in the same
  // tick of the clock would leave the folder's times as they are, so
  // nothing is noted.
  fs::create_directories(dir / "hisdata/f/joined");
  dir.write("hisdata/f/changed", "");
  fs::remove(dir / "hisdata/f/changed");
  EXPECT_EQ(look(), stamps);
  EXPECT_FALSE(fs::exists(note));
  std::this_thread::sleep_for(std::chrono::seconds(kSettledSeconds) + std::chrono::milliseconds(200));
  EXPECT_EQ(look(), stamps);
  ASSERT_TRUE(fs::exists(note)) << "a settled folder's files are noted";
  const std::string noted = dir.read("hisdata/f/joined/folder.stamps");
  // The next look takes the note's stamps: one that says file 4 is 1 byte
  // longer is believed while it is whole, and not once it is cut off.
  const std::string size = std::to_string(stamps[4].size);
  std::string lie = noted;
  const std::size_t at = lie.find("rb2505-f-20250305.dat\t" + size);
  ASSERT_NE(at, std::string::npos);
  lie.replace(at + 22, size.size(), std::to_string(stamps[4].size + 1));
  dir.write("hisdata/f/joined/folder.stamps", lie);
  EXPECT_EQ(look()[4].size, stamps[4].size + 1) << "taken from the note, the file not looked at";
  dir.write("hisdata/f/joined/folder.stamps", lie.substr(0, lie.size() - 4));
  EXPECT_EQ(look(), stamps) << "a note cut off is not read";
  {
    // Its files' lines in another order are read all the same (the lie
    // believed); a name noted twice makes no note.
    std::vector<std::string> lines;
    for (std::size_t from = 0, nl; (nl = lie.find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(lie.substr(from, nl + 1 - from));
    ASSERT_EQ(lines.size(), paths.size() + 3) << lie;  // the magic, the folder, the files, the end
    std::vector<std::string> turned = lines;
    std::reverse(turned.begin() + 2, turned.end() - 1);
    std::string text;
    for (const std::string& line : turned) text += line;
    dir.write("hisdata/f/joined/folder.stamps", text);
    EXPECT_EQ(look()[4].size, stamps[4].size + 1) << "lines in another order: " << text;
    std::vector<std::string> twice = lines;
    twice[3] = twice[2];
    text.clear();
    for (const std::string& line : twice) text += line;
    dir.write("hisdata/f/joined/folder.stamps", text);
    EXPECT_EQ(look(), stamps) << "a name twice: " << text;
  }
  dir.write("hisdata/f/joined/folder.stamps", lie);
  // Day file 3 fetched again (a new file renamed into place) after the
  // history was kept: the folder changed, so every file is looked at again
  // and the load reads the new bars; nothing is noted of the changed folder.
  Keep();
  std::string bytes;
  std::vector<double> fromFiles = closes;
  for (int i = 0; i < kPerFile; ++i) {
    const TickValue b = Bar(3 * kPerFile + i, 0.5);
    bytes.append(reinterpret_cast<const char*>(&b), sizeof b);
    fromFiles[3 * kPerFile + i] = 3 * kPerFile + i + 0.5;
  }
  const std::uint64_t oldInode = stamps[3].inode;
  dir.write("hisdata/f/rb2505-f-20250304.dat.new", bytes);
  fs::rename(dir / "hisdata/f/rb2505-f-20250304.dat.new", dir / "hisdata/f/rb2505-f-20250304.dat");
  Stamp();
  EXPECT_NE(stamps[3].inode, oldInode);
  EXPECT_EQ(look()[4].size, static_cast<std::uint64_t>(kPerFile) * sizeof(TickValue)) << "the file itself, not the note";
  EXPECT_EQ(Load(), fromFiles);
  EXPECT_EQ(dir.read("hisdata/f/joined/folder.stamps"), lie) << "a folder changed just now is not noted";
  // A file removed is no file.
  fs::remove(paths[6]);
  EXPECT_FALSE(Data_LookAtDayFiles(paths)[6].has_value());
  std::vector<DayFileStamp> none;
  EXPECT_FALSE(Data_StampDayFiles(paths, none));
}
