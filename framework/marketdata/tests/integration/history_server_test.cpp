// History requests against suitesrv serving mdgen's sample week
// (2025-03-03 to 03-07, the server's "today" is 03-07, 345 minute bars a day).
#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include <httplib.h>

#include "../md_fixture.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using CFI = CFuturesInstrumentInfo;

class HistoryServerTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    RunMdgen({"--install", install.path()});
    if (HasFatalFailure()) return;
    const std::string port = std::to_string(server.port("history"));
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", port);
    File_SetTickServer("127.0.0.1", std::to_string(server.port("tick")));
    SetNow(2025, 3, 7, 10, 0);
    CFI::Goods_Data_Init();
    TradingTimeRule_Init();
    ForgetWalks();
  }
  void TearDown() override {
    // The walks back through the parts live in the process, by requester: one
    // left here would start the next test's first read where this one ended.
    ForgetWalks();
    TradingTimeRule_Release();
    MdTest::TearDown();
  }
  static void ForgetWalks() {
    for (const int handle : kHandles) Data_ResetRequestEntry(handle);
  }
  // The requesters (handles) these tests read the newest bars as.
  static constexpr int kHandles[] = {1, 2, 7, 8};
  void SetNow(int y, int m, int d, int hh, int mm) {
    const std::time_t t = Time_MakeLocal(y, m, d, hh, mm, 0);
    Md_SetClock([t] { return t; });
  }
  int Downloads(const std::string& date) const {
    return server.countRequests("/hisdata/f/2025/" + date + "/rb2505-f-" + date + ".dat");
  }
  void Serve(const std::string& relative, const std::string& text) {
    fs::create_directories(fs::path(server.dataDir() + "/" + relative).parent_path());
    std::ofstream(server.dataDir() + "/" + relative, std::ios::binary | std::ios::trunc) << text;
  }
  static std::vector<int> Counts(const std::vector<std::string>& files) {
    std::vector<int> out;
    for (const auto& f : files) out.push_back(Data_GetFileBarCount(f));
    return out;
  }

  static suitetest::SuiteServer::Options ServerOptions() {
    suitetest::SuiteServer::Options options;
    options.extraArgs = {"--today", "20250307"};  // the sample week's last day
    return options;
  }
  suitetest::SuiteServer server{ServerOptions()};
};

TEST_F(HistoryServerTest, DateRangeDownloadsOnlyMissingDayFilesAndTodayComesFromTheReply) {
  // One day is already here: only the other past days are downloaded.
  fs::create_directories(install / "hisdata/f");
  fs::copy_file(server.dataDir() + "/www/hisdata/f/2025/20250304/rb2505-f-20250304.dat",
                install / "hisdata/f/rb2505-f-20250304.dat");
  std::vector<std::string> files;
  ASSERT_TRUE(Data_GetDataFromServer(1, 'f', "rb2505", "20250303", "20250307", files, true));
  EXPECT_EQ(Downloads("20250303"), 1);
  EXPECT_EQ(Downloads("20250304"), 0);
  EXPECT_EQ(Downloads("20250307"), 0) << "today's bars came from the reply";
  ASSERT_EQ(files.size(), 6u) << "five days and the next Monday, newest first";
  EXPECT_EQ(files[0], install / "hisdata/f/rb2505-f-20250310.dat");
  EXPECT_EQ(Counts({files.begin() + 1, files.end()}), (std::vector<int>{345, 345, 345, 345, 345}));
  EXPECT_TRUE(install.exists("hisdata/f/rb2505_20250307.json"));
  // Again: nothing more is downloaded; five-minute files are derived.
  files.clear();
  ASSERT_TRUE(Data_GetDataFromServer(5, 'f', "rb2505", "20250303", "20250306", files, true));
  EXPECT_EQ(Downloads("20250303"), 1);
  EXPECT_EQ(Counts(files), (std::vector<int>{69, 69, 69, 69}));
  EXPECT_NE(files[0].find("rb2505-5f-20250306.dat"), std::string::npos);
}

TEST_F(HistoryServerTest, InTheNightSessionTheReplyGoesToTheNextDaysFile) {
  SetNow(2025, 3, 6, 21, 30);
  std::vector<std::string> files;
  ASSERT_TRUE(Data_GetDataFromServer(1, 'f', "rb2505", "20250305", "20250306", files, true));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], install / "hisdata/f/rb2505-f-20250307.dat") << "the night belongs to the next day";
  EXPECT_EQ(Data_GetFileBarCount(files[0]), 345);
  EXPECT_EQ(Downloads("20250306"), 1) << "today's finished day comes from the file server";
  EXPECT_EQ(Data_GetFileBarCount(files[1]), 345);
}

TEST_F(HistoryServerTest, ErrorPagesAndUnsafeReplyNamesAreNeverTaken) {
  SetNow(2025, 3, 10, 10, 0);
  const std::string page = "<html><body>503 Service Unavailable</body></html>";
  Serve("www/hisdata/f/2025/20250303/rb2505-f-20250303.dat", page);
  Serve("www/hisdata/f/2025/20250303/rb2505-f-20250303.dat.qrx", page);
  std::vector<std::string> files;
  EXPECT_FALSE(Data_GetDataFromServer(1, 'f', "rb2505", "20250303", "20250304", files, true));
  EXPECT_EQ(Downloads("20250303"), 3) << "retried, then reported";
  EXPECT_FALSE(install.exists("hisdata/f/rb2505-f-20250303.dat"));
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(Count(Log(), "下载错误"), 1);
  // The listed-file download: an error page is deleted, asked again, then refused.
  EXPECT_EQ(Data_DownloadFileFromFileName(install / "hisdata/f/rb2505-f-20250303.dat"), 0);
  EXPECT_FALSE(install.exists("hisdata/f/rb2505-f-20250303.dat"));
  EXPECT_EQ(Data_DownloadFileFromFileName(install / "hisdata/f/rb2505-f-20250305.dat"), 1);

  for (const char* name : {"../../x", "a/b", ".."}) {
    Serve("md/override/get_history_data.json",
          std::string(R"({"ret":0,"ip":"127.0.0.1","port":)") + std::to_string(server.port("static")) +
              R"(,"path":"hisdata/f","path1":"hisdata/f/part/","filename":")" + name +
              R"(","last_index":2,"data_list":[{"data":"1741312800|1|2|3|4|5|6|7|8|9"}]})");
    std::vector<std::string> urls, local;
    EXPECT_EQ(Read_TodayJsonData("rb2505", 'f', urls, local), 1);
    EXPECT_EQ(local, std::vector<std::string>{"hisdata/f/rb2505-f.dat"}) << name << ": no part is listed";
    std::string p, p1, ip, fn;
    int port = 0;
    CFI::GetCodeDownloadAddr("rb2505", 'f', p, p1, ip, port, fn);
    EXPECT_EQ(fn, "");
  }
  // Trade-date codes and dates become file names too: unsafe positions are dropped.
  Serve("md/override/get_trade_date_info.json",
        R"({"dataTime":["20250303","../x","20250305"],"dataCode":["rb2505","rb2505","a/b"]})");
  std::vector<std::string> dates, codes;
  GetInstrumentToPathFile("cu2505", dates, codes);
  EXPECT_EQ(dates, std::vector<std::string>{"20250303"});
}

TEST_F(HistoryServerTest, NewestBarsAcrossTodaysFileAndOlderParts) {
  HisDataCountRequest first{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(first, 7, 1));
  EXPECT_EQ(first.files, std::vector<std::string>{install / "hisdata/f/rb2505-f.dat"});
  Data_DeleteHisDataCache(7, "rb2505", 60);

  HisDataCountRequest request{"rb2505", 'f', 1000, {}};
  ASSERT_TRUE(Data_GetDataByCount(request, 7, 1));
  EXPECT_EQ(request.files, (std::vector<std::string>{install / "hisdata/f/rb2505_3-f.dat",
                                                     install / "hisdata/f/rb2505_4-f.dat",
                                                     install / "hisdata/f/rb2505-f.dat"}))
      << "oldest first, today's file last";
  EXPECT_EQ(Counts(request.files), (std::vector<int>{345, 345, 345}));
  // The next request of the strategy goes on with older parts.
  HisDataCountRequest more{"rb2505", 'f', 300, {}};
  ASSERT_TRUE(Data_GetDataByCount(more, 7, 1));
  EXPECT_EQ(more.files, std::vector<std::string>{install / "hisdata/f/rb2505_2-f.dat"});
  const int replies = server.countRequests("/market/get_history_data");
  HisDataCountRequest rest{"rb2505", 'f', 5000, {}};
  ASSERT_TRUE(Data_GetDataByCount(rest, 7, 1));
  EXPECT_EQ(rest.files.size(), 1u);
  HisDataCountRequest none{"rb2505", 'f', 5000, {}};
  EXPECT_FALSE(Data_GetDataByCount(none, 7, 1)) << "the history is used up";
  EXPECT_EQ(server.countRequests("/market/get_history_data"), replies);
  // Another count starts afresh.
  HisDataCountRequest five{"rb2505", 'f', 10, {}};
  ASSERT_TRUE(Data_GetDataByCount(five, 7, 5));
  EXPECT_EQ(server.countRequests("/market/get_history_data"), replies + 1);
  EXPECT_EQ(Data_GetFileBarCount(five.files.at(0)), 69);
  // Another strategy walks the same parts: the three newest positions of the
  // list (today's file and parts 4 and 3) are fetched again, older parts only
  // when missing.
  auto partDownloads = [&] {
    std::vector<int> n;
    for (int i = 1; i <= 4; ++i)
      n.push_back(server.countRequests("/hisdata/f/part/rb2505_" + std::to_string(i) + "-f.dat.qrx", "static"));
    return n;
  };
  const std::vector<int> before = partDownloads();
  EXPECT_EQ(before, (std::vector<int>{1, 1, 1, 1}));
  HisDataCountRequest other{"rb2505", 'f', 5000, {}};
  ASSERT_TRUE(Data_GetDataByCount(other, 8, 1));
  EXPECT_EQ(other.files.size(), 5u);
  EXPECT_EQ(partDownloads(), (std::vector<int>{1, 1, 2, 2}));
  // A requester whose entry is emptied starts again from today's file
  // instead of going on with older parts.
  HisDataCountRequest next{"rb2505", 'f', 10, {}};
  ASSERT_TRUE(Data_GetDataByCount(next, 7, 5));
  EXPECT_NE(next.files, five.files);
  Data_ResetRequestEntry(7);
  HisDataCountRequest again{"rb2505", 'f', 10, {}};
  ASSERT_TRUE(Data_GetDataByCount(again, 7, 5));
  EXPECT_EQ(again.files, five.files);
}

TEST_F(HistoryServerTest, PlaybackSliceFromAStartDateAndBigPeriodRanges) {
  HisDataSliceRequest request{"rb2505", "20250304", "20250306", 0, {}, 3};
  int progress = 0;
  Data_SetProgressHook([&](int key) { progress += key; });
  ASSERT_TRUE(Data_GetDataFromServerFromStartTime(request, 1, 'd'));
  ASSERT_EQ(request.files.size(), 1u);
  EXPECT_EQ(request.files[0], install / "hisdata/d/rb2505-d-all_playback.dat");
  std::vector<TickValue> bars;
  Data_GetFileDataToVector(request.files[0], bars);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars.front().tradeTime, Time_MakeLocal(2025, 3, 4));
  EXPECT_EQ(bars.back().tradeTime, Time_MakeLocal(2025, 3, 6));
  EXPECT_EQ(Data_GetFileBarCount("hisdata/d/rb2505-d-all.dat"), 5) << "the download stays whole, today added";

  // Minute days from a start date: each day visited advances the progress.
  HisDataSliceRequest days{"rbZL", "20250305", "20250306", 0, {}, 1};
  ASSERT_TRUE(Data_GetDataFromServerFromStartTime(days, 1, 'f'));
  EXPECT_EQ(Counts(days.files), (std::vector<int>{345, 345}));
  EXPECT_EQ(progress, 3 * 0 + 2 + 1);
  Data_SetProgressHook({});

  // Count overload: days are walked back until enough bars.
  HisDataSliceRequest count{"rb2505", "", "20250306", 600, {}, 0};
  ASSERT_TRUE(Data_GetDataFromServer(count, 1, 'f'));
  EXPECT_EQ(count.files.size(), 2u);

  // Day bars by date range: the history file and today's file.
  std::vector<std::string> files;
  ASSERT_TRUE(Data_GetDataFromServer(1, 'd', "rb2505", "20250303", "20250307", files, true));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(Data_GetFileBarCount(files[0]), 3) << "the days before today";
  EXPECT_EQ(Data_GetFileBarCount(files[1]), 1) << "today";
  EXPECT_EQ(Data_CalBarCount(1, 'd', "20250303", "20250307"), 4);
  EXPECT_EQ(Data_CalBarCount(1, 'w', "20250303", "20250307"), 16888);
}

TEST_F(HistoryServerTest, TheKeptIndexServesWhenTheTickServerGivesNoAnswer) {
  SetNow(2025, 3, 11, 10, 0);  // a day of its own: the index is asked afresh
  // What the tick server serves: the dates of its list, rb2505 on each.
  std::vector<std::string> listed;
  std::ifstream in(server.dataDir() + "/md/tradedates.txt");
  for (std::string date; in >> date;) listed.push_back(date);
  ASSERT_FALSE(listed.empty());
  std::vector<std::string> dates, codes;
  GetInstrumentToPathFile("rb2505", dates, codes);
  EXPECT_EQ(dates, listed);
  EXPECT_EQ(codes, std::vector<std::string>(listed.size(), "rb2505"));
  EXPECT_TRUE(install.exists("hisdata/index/rb2505.json"));
  // An answer with nothing in it is no index and leaves the copy as it was.
  SetNow(2025, 3, 12, 10, 0);
  Serve("md/override/get_trade_date_info.json", R"({"dataTime":[],"dataCode":[]})");
  std::vector<std::string> none, noCodes;
  GetInstrumentToPathFile("rb2505", none, noCodes);
  EXPECT_TRUE(none.empty());
  // No answer at all: the kept copy; a code never fetched has none.
  const suitetest::RefusingLoopbackPort noTickServer;
  File_SetTickServer("127.0.0.1", std::to_string(noTickServer.port()));
  SetNow(2025, 3, 13, 10, 0);
  std::vector<std::string> offline, offlineCodes;
  GetInstrumentToPathFile("rb2505", offline, offlineCodes);
  EXPECT_EQ(offline, listed);
  EXPECT_EQ(offlineCodes, codes);
  EXPECT_EQ(Count(Log(), "使用本地索引"), 1);
  std::vector<std::string> never, neverCodes;
  GetInstrumentToPathFile("cu2509", never, neverCodes);
  EXPECT_TRUE(never.empty() && neverCodes.empty());
}

// A past range that the kept copy lists a day on or after needs no tick
// server; a range past the copy's last day, or reaching today, asks it.
TEST_F(HistoryServerTest, AKeptIndexCoveringThePastRangeAsksNoServer) {
  SetNow(2025, 3, 11, 10, 0);
  std::vector<std::string> listed, codes;
  GetInstrumentToPathFile("rb2505", listed, codes);
  ASSERT_FALSE(listed.empty());
  const std::string last = *std::max_element(listed.begin(), listed.end());
  // What the server would answer now: one day of another contract.
  Serve("md/override/get_trade_date_info.json", R"({"dataTime":["20250303"],"dataCode":["rb2501"]})");
  SetNow(2025, 3, 12, 10, 0);  // a day of its own: nothing taken from memory
  const int asked = server.countRequests("/market/get_trade_date_info");
  std::vector<std::string> dates, mains;
  GetInstrumentToPathFile("rb2505", dates, mains, last);
  EXPECT_EQ(dates, listed);
  EXPECT_EQ(mains, codes);
  EXPECT_EQ(server.countRequests("/market/get_trade_date_info"), asked) << "covered: no request";
  // A copy replaced since (another run's answer) is read again, not the one read before.
  install.write("hisdata/index/rb2505.json", R"({"dataTime":["20250303","20991231"],"dataCode":["rb2501","rb2505"]})");
  std::vector<std::string> replaced, replacedCodes;
  GetInstrumentToPathFile("rb2505", replaced, replacedCodes, last);
  EXPECT_EQ(replaced, (std::vector<std::string>{"20250303", "20991231"}));
  EXPECT_EQ(replacedCodes, (std::vector<std::string>{"rb2501", "rb2505"}));
  EXPECT_EQ(server.countRequests("/market/get_trade_date_info"), asked) << "covered: no request";
  {
    // Read ahead beside other work: the copy as it is; one replaced after that read is read again.
    const struct {
      const char* copy;
      std::vector<std::string> dates, codes;
    } copies[] = {{R"({"dataTime":["20250304","20991231"],"dataCode":["rb2502","rb2505"]})",
                   {"20250304", "20991231"}, {"rb2502", "rb2505"}},
                  {R"({"dataTime":["20250305","20991231"],"dataCode":["rb2503","rb2505"]})",
                   {"20250305", "20991231"}, {"rb2503", "rb2505"}}};
    install.write("hisdata/index/rb2505.json", copies[0].copy);
    const KeptIndexReadAhead ahead("rb2505");
    for (const auto& c : copies) {
      if (&c != &copies[0]) install.write("hisdata/index/rb2505.json", c.copy);
      std::vector<std::string> read, readCodes;
      GetInstrumentToPathFile("rb2505", read, readCodes, last);
      EXPECT_EQ(read, c.dates) << c.copy;
      EXPECT_EQ(readCodes, c.codes) << c.copy;
    }
  }
  EXPECT_EQ(server.countRequests("/market/get_trade_date_info"), asked) << "covered: no request";
  install.write("hisdata/index/rb2505.json", R"({"dataTime":["20250303"],"dataCode":["rb2501"]})");

  // Each case on a day of its own, so that no answer is taken from memory.
  const struct {
    int day;
    std::string coveredTo;
    const char* why;
  } asking[] = {{13, "20991231", "after the copy's last day"}, {3, "20250303", "today, though the copy lists it"}};
  for (const auto& c : asking) {
    SetNow(2025, 3, c.day, 10, 0);
    std::vector<std::string> fresh, freshCodes;
    const int before = server.countRequests("/market/get_trade_date_info");
    GetInstrumentToPathFile("rb2505", fresh, freshCodes, c.coveredTo);
    EXPECT_EQ(server.countRequests("/market/get_trade_date_info"), before + 1) << c.why;
    EXPECT_EQ(fresh, std::vector<std::string>{"20250303"}) << c.why;
  }
}

TEST_F(HistoryServerTest, AWalkStopsOnlyWhenTheServerIsGone) {
  // Today's reply lists two parts that the file server does not have.
  Serve("md/override/get_history_data.json",
        std::string(R"({"ret":0,"ip":"127.0.0.1","port":)") + std::to_string(server.port("static")) +
            R"(,"path":"hisdata/f","path1":"hisdata/f/part/","filename":"gone","last_index":2,)" +
            R"("data_list":[{"data":"1741312800|1|2|3|4|5|6|7|8|9"}]})");
  HisDataCountRequest up{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(up, 1, 1));
  EXPECT_EQ(up.files.size(), 3u) << "missing parts are listed while the server answers";
  Data_SetNetCheckHook([] { return false; });
  HisDataCountRequest down{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(down, 2, 1));
  EXPECT_EQ(down.files, std::vector<std::string>{install / "hisdata/f/rb2505-f.dat"});
  Data_SetNetCheckHook({});
}

TEST_F(HistoryServerTest, MdtoolFetchesTheRangeAndTheNewestBars) {
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", install.path(), "--server", "127.0.0.1:" + std::to_string(server.port("history")),
                               "--web-server", "127.0.0.1:" + std::to_string(server.port("web")),
                               "--tick-server", "127.0.0.1:" + std::to_string(server.port("tick")),
                               "--now", "20250307100000"});
    const std::string out = install / "mdtool.out";
    std::FILE* f = std::fopen(out.c_str(), "w");
    plat::ProcessOptions options;
    options.stdoutFd = fileno(f);
    const auto p = plat::StartProcess(suitetest::BuiltProgram("mdtool"), args, options);
    std::fclose(f);
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(plat::WaitProcess(p.pid), 0);
    return install.read("mdtool.out");
  };
  const std::string range = run({"history", "rb2505", "--cycle", "5f", "--from", "20250303", "--to", "20250306"});
  EXPECT_EQ(Count(range, " 69\n"), 4) << range;
  EXPECT_EQ(Downloads("20250303"), 1);
  run({"history", "rb2505", "--cycle", "1f", "--from", "20250303", "--to", "20250306"});
  EXPECT_EQ(Downloads("20250303"), 1) << "the day files are kept";
  const std::string last = run({"lastbars", "rb2505", "--cycle", "1f", "--count", "500"});
  EXPECT_NE(last.find("690 bars in 2 files"), std::string::npos) << last;
  const std::string slice = run({"playback", "rb2505", "--cycle", "1d", "--from", "20250305", "--to", "20250306"});
  EXPECT_NE(slice.find("rb2505-d-all_playback.dat 2"), std::string::npos) << slice;
}

// A history folder that cannot be made (a file in its place, which stops root
// too): mdtool says which folder and why, once, and fails; nothing is stored.
TEST_F(HistoryServerTest, MdtoolNamesAHistoryFolderItCannotWrite) {
  install.write("hisdata", "a file, not a folder");
  const auto r = plat::RunProgramCaptured(
      suitetest::BuiltProgram("mdtool"),
      {"--dir", install.path(), "--server", "127.0.0.1:" + std::to_string(server.port("history")), "--web-server",
       "127.0.0.1:" + std::to_string(server.port("web")), "--now", "20250307100000", "history", "rb2505", "--cycle",
       "5f", "--from", "20250303", "--to", "20250304"});
  EXPECT_EQ(r.status, 1);
  const std::string report = "mdtool: cannot write " + install.path() + "/hisdata/f/: " + std::strerror(ENOTDIR) + "\n";
  const auto first = r.err.find(report);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(report, first + 1), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mdtool: rb2505: the request failed"), std::string::npos) << r.err;
  EXPECT_EQ(install.read("hisdata"), "a file, not a folder");
}

// A day file whose size is no whole number of bars (cut off: bar files have
// no header) is not taken for the day: it is fetched again, and counts no
// bars while no whole one can be had (the file is left as it is).
TEST_F(HistoryServerTest, ACutOffDayFileIsFetchedAgainNotTakenForTheDay) {
  const std::string served = server.dataDir() + "/www/hisdata/f/2025/20250305/rb2505-f-20250305.dat";
  const std::string whole = plat::ReadWholeFile(served).value_or("");
  ASSERT_EQ(whole.size(), 345u * sizeof(TickValue));
  const std::string local = "hisdata/f/rb2505-f-20250305.dat";
  install.write(local, whole.substr(0, 20000));
  std::string fileName, urlPath;
  Data_MakeDayFileName("rb2505", 'f', "20250305", fileName, urlPath);
  EXPECT_EQ(Data_DownloadDayFile("rb2505", 'f', local, urlPath, false), 345);
  EXPECT_EQ(install.read(local), whole);
  // A day the server does not have: nothing whole to be had.
  const std::string unserved = "hisdata/f/rb2505-f-20250310.dat";
  install.write(unserved, whole.substr(0, 20000));
  Data_MakeDayFileName("rb2505", 'f', "20250310", fileName, urlPath);
  EXPECT_EQ(Data_DownloadDayFile("rb2505", 'f', unserved, urlPath, false), 0);
  EXPECT_EQ(install.read(unserved), whole.substr(0, 20000));
  // A whole file that is there is taken as it is, without a request.
  install.write(local, whole.substr(0, 10 * sizeof(TickValue)));
  EXPECT_EQ(Data_DownloadDayFile("rb2505", 'f', local, urlPath, false), 10);
}

// A history service in front of suitesrv's that holds today's reply until
// released: what a reader finds while another walk fetches today's file.
class HeldHistoryService {
 public:
  explicit HeldHistoryService(int suitePort) {
    m_server.Get("/market/get_history_data", [this, suitePort](const httplib::Request& req, httplib::Response& res) {
      httplib::Client suite("127.0.0.1", suitePort);
      httplib::Params params(req.params.begin(), req.params.end());
      const auto answer = suite.Get("/market/get_history_data", params, httplib::Headers{});
      m_asked.set_value();
      m_release.wait();
      if (answer) res.set_content(answer->body, "application/json");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~HeldHistoryService() {
    Release();
    m_server.stop();
    m_thread.join();
  }
  int port() const { return m_port; }
  bool WaitAsked() { return m_asked.get_future().wait_for(std::chrono::seconds(2)) == std::future_status::ready; }
  void Release() {
    if (!m_released.exchange(true)) m_go.set_value();
  }

 private:
  std::promise<void> m_asked, m_go;
  std::shared_future<void> m_release = m_go.get_future().share();
  std::atomic<bool> m_released{false};
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

// Two runs of one period side by side (two strategies of an evaluation): the
// second fetches today's file again while the first reads it. The file the
// first reads is the old day or the new one, whole, never missing.
TEST_F(HistoryServerTest, TodaysFileFetchedAgainIsNeverMissingMeanwhile) {
  HisDataSliceRequest first{"rb2505", "20250303", "20250307", 0, {}, 0};
  ASSERT_TRUE(Data_GetDataFromServerFromStartTime(first, 1, 'f'));
  const std::string today = "hisdata/f/rb2505-f-20250307.dat";
  ASSERT_EQ(Data_GetFileBarCount(today), 345);
  const std::string whole = install.read(today);
  install.write(today, whole.substr(0, 100 * sizeof(TickValue)));  // this morning's copy

  HeldHistoryService held(server.port("history"));
  File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(held.port()));
  HisDataSliceRequest second{"rb2505", "20250303", "20250307", 0, {}, 0};
  auto walk = std::async(std::launch::async, [&second] { return Data_GetDataFromServerFromStartTime(second, 1, 'f'); });
  ASSERT_TRUE(held.WaitAsked());
  EXPECT_EQ(Data_GetFileBarCount(today), 100) << "the morning's bars stay until the new ones replace them";
  held.Release();
  ASSERT_TRUE(walk.get());
  EXPECT_EQ(install.read(today), whole);
  EXPECT_EQ(Counts(second.files), (std::vector<int>{345, 345, 345, 345, 345}));
}

// The same for the newest bars by count (a chart and a strategy of one
// contract): today's file fetched again is never missing meanwhile.
TEST_F(HistoryServerTest, TodaysFileOfTheNewestBarsIsNeverMissingWhileFetchedAgain) {
  HisDataCountRequest first{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(first, 7, 1));
  const std::string today = "hisdata/f/rb2505-f.dat";
  ASSERT_EQ(Data_GetFileBarCount(today), 345);
  const std::string whole = install.read(today);
  install.write(today, whole.substr(0, 100 * sizeof(TickValue)));

  HeldHistoryService held(server.port("history"));
  File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(held.port()));
  HisDataCountRequest second{"rb2505", 'f', 100, {}};
  auto walk = std::async(std::launch::async, [&second] { return Data_GetDataByCount(second, 8, 1); });
  ASSERT_TRUE(held.WaitAsked());
  EXPECT_EQ(Data_GetFileBarCount(today), 100) << "the morning's bars stay until the new ones replace them";
  held.Release();
  ASSERT_TRUE(walk.get());
  EXPECT_EQ(install.read(today), whole);
  EXPECT_EQ(second.files, std::vector<std::string>{install / today});
}

TEST(HistoryHelpers, WhatIsWrongWithADayFile) {
  const suitetest::TempInstallDir install;
  const struct {
    const char* name;
    std::optional<size_t> bytes;  // none: no file
    bool whole;
    std::string problem;
  } cases[] = {
      {"hisdata/f/a.dat", std::nullopt, false, "missing"},
      {"hisdata/f/b.dat", 0, true, "empty"},
      {"hisdata/f/c.dat", 20000, false, "20000 bytes, not a whole number of 120-byte bars"},
      {"hisdata/f/d.dat", 119, false, "119 bytes, not a whole number of 120-byte bars"},
      {"hisdata/f/e.dat", 3 * 120, true, ""},
  };
  for (const auto& c : cases) {
    if (c.bytes) install.write(c.name, std::string(*c.bytes, '\1'));
    EXPECT_EQ(Data_IsWholeBarFile(c.name), c.whole) << c.name;
    EXPECT_EQ(Data_DayFileProblem(c.name), c.problem) << c.name;
  }
}

TEST(HistoryHelpers, TimeIndexDatePositionsAndBarTexts) {
  std::vector<TickValue> bars(3);
  for (int i = 0; i < 3; ++i) bars[i].tradeTime = 100 * (i + 1);
  struct Case { std::int64_t t; int index; bool found; };
  for (const Case& c : {Case{200, 1, true}, Case{250, 2, false}, Case{50, 1, false}, Case{400, 2, false}}) {
    int index = -5;
    EXPECT_EQ(Data_FindTimeIndex(bars, c.t, index), c.found) << c.t;
    EXPECT_EQ(index, c.index) << c.t;
  }
  int index = 0;
  EXPECT_FALSE(Data_FindTimeIndex({}, 1, index));
  EXPECT_EQ(index, -1);
  const std::vector<std::string> dates = {"20250303", "20250305", "20250307"};
  EXPECT_EQ(CalVecIndex(dates, "20250305"), 1);
  EXPECT_EQ(CalVecIndex(dates, "20250306"), 1);
  EXPECT_EQ(CalVecIndex(dates, "20250309"), 2);
  EXPECT_EQ(CalVecIndex(dates, "20250301"), -1);
  EXPECT_EQ(CalVecIndex({}, "20250301"), -1);
  EXPECT_TRUE(Data_IsSafeNamePart("rb2505"));
  EXPECT_FALSE(Data_IsSafeNamePart("a..b"));
  EXPECT_FALSE(Data_IsSafeNamePart("a/b"));
}

}  // namespace
