// Evaluation runners: tick-file runs (file order, stops, progress, the pool
// block), history-bar runs into the formula's own book, parameters and the
// runner list.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/mempool.h"

namespace {

constexpr double kDay = 86400;
constexpr double kT0 = 1740963600;  // 2025-03-03 09:00 exchange time

// A long code: the whole of it must reach the records.
constexpr const char* kCode = "m2505-C-3000";

class EvaluationRun : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The contract service as a fresh process has it: a run's trading days
    // come from the contract files its own test writes, not from what an
    // earlier run of the process read (the service keeps a code's periods).
    CFuturesInstrumentInfo::Reset();
    Install("hostsignal", "demo_C_indicator.so");
    Evaluation_SetFileSource([this](const std::string& code, const std::string& start, const std::string& end,
                                    std::vector<std::string>& out) {
      asked.push_back(code + " " + start + " " + end);
      out = files;
    });
  }
  void TearDown() override {
    Evaluation_Release();
    Evaluation_SetFileSource(nullptr);
    Pm_SetHistorySource(nullptr);
    CFuturesInstrumentInfo::Reset();
    HostFixture::TearDown();
  }

  static AutoTradeParam Settings(int tradeMode = 1) {
    AutoTradeParam p;
    p.strCode = kCode;
    p.strPolicyModel = kDemoIndicatorName;
    p.hrType = HIS_DATA;
    p.emCycleType = 60;
    p.nCycle = 1;
    p.emTradeMode = tradeMode;
    return p;
  }

  // A tick day file of `count` ticks, 20 s apart from `start`, prices from
  // `price` up by 1; a foreign code in every record. Its relative path.
  std::string TickFile(const std::string& date, double start, int count, double price) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      TickValue t = Bar("xx", start + 20.0 * i, price + i);
      bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    const std::string name = std::string("hisdata/t/") + kCode + "-t-" + date + ".dat";
    install.write(name, bytes);
    return name;
  }

  static int Create(const AutoTradeParam& p) { return Evaluation_CreatModal(p); }

  std::vector<std::string> files;
  std::vector<std::string> asked;
};

}  // namespace

TEST_F(EvaluationRun, FilesRunOldestFirstAndRecordsReachTheStrategyInTimeOrder) {
  // The service lists a period's files newest first; the third runs first.
  files = {TickFile("20250305", kT0 + 2 * kDay, 12, 300), TickFile("20250304", kT0 + kDay, 12, 200),
           TickFile("20250303", kT0, 12, 100)};
  RunModalClass runner(Settings());
  ASSERT_GE(runner.PolicyId(), 0);
  std::vector<double> times, closes;
  std::vector<std::string> codes;
  // The count and the file in work as each file's records arrive.
  std::vector<std::string> progress;
  runner.SetRecordObserver([&](const TickValue& t) {
    times.push_back(t.tradeTime);
    closes.push_back(t.close);
    codes.emplace_back(t.instrumentCode);
    int done = 0, total = 0;
    std::string current;
    runner.Progress(done, total, current);
    const std::string seen = std::to_string(done) + "/" + std::to_string(total) + " " + current;
    if (progress.empty() || progress.back() != seen) progress.push_back(seen);
  });
  std::vector<int> ended;
  runner.SetEndCallback([&](int arg) { ended.push_back(arg); }, 42);
  ASSERT_TRUE(runner.Start("20250303", "20250305", 100000, false));
  runner.Wait();

  EXPECT_EQ(asked, (std::vector<std::string>{std::string(kCode) + " 20250303 20250305"}));
  ASSERT_EQ(times.size(), 36u);
  for (size_t i = 0; i < times.size(); ++i) {
    const size_t day = i / 12, k = i % 12;
    EXPECT_EQ(times[i], kT0 + kDay * static_cast<double>(day) + 20.0 * static_cast<double>(k)) << i;
    EXPECT_EQ(closes[i], 100.0 * static_cast<double>(day + 1) + static_cast<double>(k)) << i;
  }
  EXPECT_EQ(codes, std::vector<std::string>(36, kCode));
  EXPECT_EQ(runner.m_runCount.load(), 3);
  EXPECT_EQ(progress, (std::vector<std::string>{"1/3 " + files[2], "2/3 " + files[1], "3/3 " + files[0]}));
  EXPECT_EQ(ended, std::vector<int>{42});
  EXPECT_EQ(runner.State(), EvaluationRunState::Complete);
  EXPECT_FALSE(runner.IsRunning());
  // Files started in the order 2, 1, 0, each counted as it starts.
  const std::string log = Log();
  const size_t a = log.find("m_allFileVec[2]=" + files[2]), b = log.find("m_allFileVec[1]=" + files[1]),
               c = log.find("m_allFileVec[0]=" + files[0]);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(log.find("评测退出了"), std::string::npos);
}

// A run to a Friday: the listing's next Monday (the weekend's night session)
// and a day before the start lie outside the run and are not read; the first
// and the last day are.
TEST_F(EvaluationRun, OnlyTheRunsOwnDaysAreRead) {
  files = {TickFile("20250310", kT0 + 7 * kDay, 4, 900), TickFile("20250307", kT0 + 4 * kDay, 4, 500),
           TickFile("20250303", kT0, 4, 100), TickFile("20250228", kT0 - 3 * kDay, 4, 50)};
  RunModalClass runner(Settings());
  std::vector<double> closes;
  runner.SetRecordObserver([&](const TickValue& t) { closes.push_back(t.close); });
  ASSERT_TRUE(runner.Start("20250303", "20250307", 100000, false));
  runner.Wait();
  EXPECT_EQ(closes, (std::vector<double>{100, 101, 102, 103, 500, 501, 502, 503}));
  EXPECT_EQ(runner.m_runCount.load(), 2);
}

TEST_F(EvaluationRun, AStopInsideAFileEndsTheRunAtOnceAndStillEndsItProperly) {
  files = {TickFile("20250304", kT0 + kDay, 20, 200), TickFile("20250303", kT0, 20, 100)};
  RunModalClass runner(Settings());
  int seen = 0;
  runner.SetRecordObserver([&](const TickValue&) {
    if (++seen == 5) runner.RequestStop();
  });
  std::atomic<int> ended{0};
  runner.SetEndCallback([&](int) { ++ended; }, 0);
  ASSERT_TRUE(runner.Start("20250303", "20250304", 100000, false));
  runner.Wait();
  EXPECT_EQ(seen, 5) << "no record after the stop";
  EXPECT_EQ(runner.m_runCount.load(), 1) << "no further file";
  EXPECT_EQ(ended.load(), 1);
  EXPECT_EQ(runner.State(), EvaluationRunState::Stopped);
  EXPECT_NE(Log().find("评测退出了"), std::string::npos);
}

TEST_F(EvaluationRun, RunsWithoutDataOrBufferOrFileEndAsFailedNeverComplete) {
  // No file in the period.
  RunModalClass empty(Settings());
  ASSERT_TRUE(empty.Start("20250303", "20250304", 100000, false));
  empty.Wait();
  EXPECT_EQ(empty.State(), EvaluationRunState::Failed);
  EXPECT_NE(empty.StateText().find("20250303"), std::string::npos);

  // Every block of the pool is out: the run ends with its end call-back.
  files = {TickFile("20250303", kT0, 12, 100)};
  std::vector<char*> taken;
  for (char* b; (b = Pm_GetMemPool().Get("test")) != nullptr;) taken.push_back(b);
  RunModalClass starved(Settings());
  int ended = 0, seen = 0;
  starved.SetEndCallback([&](int) { ++ended; }, 0);
  starved.SetRecordObserver([&](const TickValue&) { ++seen; });
  ASSERT_TRUE(starved.Start("20250303", "20250303", 100000, false));
  starved.Wait();
  for (char* b : taken) Pm_GetMemPool().Release(b);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(starved.State(), EvaluationRunState::Failed);
  EXPECT_NE(Log().find("没有可用的数据缓冲区"), std::string::npos);

  // A listed file that is there but cannot be read (its first page is not
  // mapped): the run fails naming it, with the progress full.
  files = {"/proc/self/mem", TickFile("20250303", kT0, 12, 100)};
  RunModalClass broken(Settings());
  ASSERT_TRUE(broken.Start("20250303", "20250304", 100000, false));
  broken.Wait();
  EXPECT_EQ(broken.State(), EvaluationRunState::Failed);
  EXPECT_NE(broken.StateText().find("/proc/self/mem"), std::string::npos);
  int done = -1, total = -1;
  std::string current;
  broken.Progress(done, total, current);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(total, 2);
}

TEST_F(EvaluationRun, ProgressOfTickFilesNamesTheDateInWork) {
  WideString text = u"unchanged";
  int done = -1, total = -1;
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(text, u"unchanged");

  files = {TickFile("20250304", kT0 + kDay, 12, 200), TickFile("20250303", kT0, 12, 100)};
  ASSERT_GE(Create(Settings()), 0);
  Evaluation_StartAll("20250303", "20250304", 100000, false);
  Evaluation_WaitAll();
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(text, u"正在评测 20250304 的数据");
}

TEST(EvaluationProgress, BarRunsClimbOnePerCallUntilThreeQuartersThenFollowTheCount) {
  int step = 0;
  const struct {
    int count, done;
  } calls[] = {{0, 1}, {0, 2}, {10, 3}, {74, 4}, {75, 75}, {80, 80}, {100, 100}};
  for (const auto& c : calls) EXPECT_EQ(RunModalClass::BarsProgress(c.count, 100, step), c.done) << c.count;
  int odd = 0;
  EXPECT_EQ(RunModalClass::BarsProgress(11, 15, odd), 1);  // 11 < 11.25
  EXPECT_EQ(RunModalClass::BarsProgress(12, 15, odd), 12);
}

TEST_F(EvaluationRun, StartAllSkipsTradeMode7AndOnlyTradeMode1Runs) {
  files = {TickFile("20250303", kT0, 12, 100)};
  ASSERT_GE(Create(Settings(1)), 0);
  ASSERT_GE(Create(Settings(7)), 0);
  ASSERT_GE(Create(Settings(2)), 0);
  ASSERT_EQ(Evaluation_RunnerCount(), 3);
  Evaluation_StartAll("20250303", "20250303", 100000, false);
  Evaluation_WaitAll();
  std::string why;
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete);
  EXPECT_EQ(Evaluation_GetRunState(1, why), EvaluationRunState::None);
  EXPECT_EQ(Evaluation_GetRunState(2, why), EvaluationRunState::None);
  EXPECT_TRUE(Evaluation_IsAllStopped());
  EXPECT_NE(Log().find("评测开始 起始时间strStartTime=20250303 strEndTime=20250303"), std::string::npos);

  // One runner by index; an index past the list starts nothing.
  Evaluation_StartOnePolicy("20250303", "20250303", 100000, false, 3);
  EXPECT_EQ(Evaluation_GetRunState(2, why), EvaluationRunState::None);
  EXPECT_TRUE(Evaluation_DeleteFirst());
  EXPECT_EQ(Evaluation_RunnerCount(), 2);
  Evaluation_Release();
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
  EXPECT_FALSE(Evaluation_DeleteFirst());
}

TEST_F(EvaluationRun, ASecondStartWhileTheWorkerRunsIsRefused) {
  files = {TickFile("20250303", kT0, 12, 100)};
  RunModalClass runner(Settings());
  std::atomic<bool> release{false};
  std::atomic<bool> inside{false};
  runner.SetRecordObserver([&](const TickValue&) {
    inside = true;
    while (!release.load()) std::this_thread::yield();
  });
  ASSERT_TRUE(runner.Start("20250303", "20250303", 100000, false));
  while (!inside.load()) std::this_thread::yield();
  EXPECT_FALSE(runner.Start("20250303", "20250303", 100000, false));
  release = true;
  runner.Wait();
  EXPECT_EQ(runner.State(), EvaluationRunState::Complete);
  // Once ended it starts again.
  runner.SetRecordObserver(nullptr);
  EXPECT_TRUE(runner.Start("20250303", "20250303", 100000, false));
  runner.Wait();
  EXPECT_EQ(runner.State(), EvaluationRunState::Complete);
}

TEST_F(EvaluationRun, ParametersAreSetWithTwoDecimalsAndListedWithout) {
  std::vector<std::pair<std::string, std::string>> params;
  EXPECT_EQ(Evaluation_SetVar({1, 2, 3}), "");
  EXPECT_FALSE(Evaluation_GetParams(params));
  PolicyIndicatorInfo none;
  EXPECT_FALSE(Evaluation_GetIndicatorInfo(none));
  EXPECT_EQ(Evaluation_GetResultList(), nullptr);

  ASSERT_GE(Create(Settings()), 0);
  EXPECT_EQ(Evaluation_SetVar({5, 20.5, 2}), "5.00,20.50,2.00");
  EXPECT_EQ(Evaluation_SetVar({2.5, 20.4, 20.6}), "2.50,20.40,20.60");
  ASSERT_TRUE(Evaluation_GetParams(params));
  EXPECT_EQ(params, (std::vector<std::pair<std::string, std::string>>{{"N", "2"}, {"M", "20"}, {"Lots", "21"}}));

  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.strText, "2.50,20.40,20.60");
  ASSERT_NE(info.indicatorInfo, nullptr);
  // Values written into the block reach the instance.
  EXPECT_EQ(Evaluation_SetParamValues({7, 8, 0}, info.indicatorInfo), "");
  EXPECT_EQ(info.indicatorInfo->arryPar[0].par, 7);
  EXPECT_EQ(info.indicatorInfo->arryPar[2].par, 0);
}

TEST_F(EvaluationRun, ABarRunKeepsItsTradesInTheFormulasOwnBook) {
  static std::atomic<int>* counter = nullptr;
  std::atomic<int> sent{0};
  counter = &sent;
  Pm_SetTradeOrderFun([](const char*, SIGNAL_KIND, int, double, int) -> Bool {
    ++*counter;
    return 1;
  });
  // Five one-minute bars served for the period.
  std::string bytes;
  for (int i = 0; i < 5; ++i) {
    TickValue bar = Bar(kCode, kT0 + 60.0 * i, 3500 + i);
    bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
  }
  install.write("hisdata/f/bars.dat", bytes);
  std::vector<PolicyHistoryRequest> requests;
  Pm_SetHistorySource([&](const PolicyHistoryRequest& r, std::vector<std::string>& out) {
    requests.push_back(r);
    out = {"hisdata/f/bars.dat"};
  });
  ASSERT_GE(Create(Settings()), 0);
  Evaluation_StartAll("20250303", "20250303", 100000, true);
  Evaluation_WaitAll();
  std::string why;
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].kind, PolicyHistoryRequest::Period);
  EXPECT_EQ(requests[0].start, "20250303");

  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  ASSERT_NE(info.tradeList, nullptr);
  ASSERT_EQ(info.tradeList->size(), 5u) << "one buy a bar";
  for (int i = 0; i < 5; ++i) {
    const TradeType& t = (*info.tradeList)[static_cast<size_t>(i)];
    EXPECT_EQ(t.direction, LONG_BUY);
    EXPECT_EQ(t.tradeTime, kT0 + 60.0 * i);
    EXPECT_EQ(t.vol, 1);
  }
  EXPECT_EQ(sent.load(), 0) << "no order leaves the formula";
  // Read again: refilled, not appended to.
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.tradeList->size(), 5u);
  const std::vector<TickValue>* bars = Evaluation_GetResultList();
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->size(), 5u);
  EXPECT_EQ(bars->back().close, 3504);
  Pm_SetTradeOrderFun(nullptr);

  // A runner whose bars no chart draws runs the same, its K-line left empty.
  EXPECT_FALSE(Evaluation_SetChartBars(1, false));
  ASSERT_TRUE(Evaluation_SetChartBars(0, false));
  Evaluation_StartAll("20250303", "20250303", 100000, true);
  Evaluation_WaitAll();
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.tradeList->size(), 5u);
  EXPECT_TRUE(Evaluation_GetResultList()->empty());

  // Taken out at the end: the run's fills, the book left empty; read again,
  // a copy of them stays in it.
  ASSERT_EQ(Evaluation_GetModalResult(0).trades.size(), 5u);
  const EvaluationModalResult taken = Evaluation_TakeModalResult(0);
  ASSERT_EQ(taken.trades.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(taken.trades[static_cast<size_t>(i)].tradeTime, kT0 + 60.0 * i);
  EXPECT_EQ(taken.strName, Settings().strPolicyModel);
  EXPECT_TRUE(Evaluation_GetModalResult(0).trades.empty());
  EXPECT_TRUE(Evaluation_TakeModalResult(1).trades.empty()) << "no such runner";

  EXPECT_FALSE(Evaluation_UseRangeDays(1, "20250303", "20250303", 7)) << "no such runner";

  EXPECT_FALSE(Evaluation_SetPlotLines(1, false));
  EXPECT_TRUE(Evaluation_SetPlotLines(0, false));

  // A period without bars fails.
  Pm_SetHistorySource([](const PolicyHistoryRequest&, std::vector<std::string>& out) { out.clear(); });
  Evaluation_StartAll("20250310", "20250310", 100000, true);
  Evaluation_WaitAll();
  EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Failed);
  EXPECT_NE(why.find("20250310"), std::string::npos);
}

TEST_F(EvaluationRun, ARunWithoutPlotLinesTradesTheSameAndKeepsNoPoints) {
  std::string bytes;
  for (int i = 0; i < 5; ++i) {
    TickValue bar = Bar(kCode, kT0 + 60.0 * i, 3500 + i);
    bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
  }
  install.write("hisdata/f/bars.dat", bytes);
  Pm_SetHistorySource([](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = {"hisdata/f/bars.dat"}; });
  RunModalClass runner(Settings());
  ASSERT_GE(runner.PolicyId(), 0);
  const auto run = [&] {
    EXPECT_TRUE(runner.Start("20250303", "20250303", 100000, true));
    runner.Wait();
    EXPECT_EQ(runner.State(), EvaluationRunState::Complete) << runner.StateText();
    std::vector<double> prices;
    for (const TradeType& t : runner.RefillResults()) prices.push_back(t.price);
    return prices;
  };
  const auto closeLine = [&] {
    std::vector<double> values;
    const PolicyInstanceInfo* e = Pm_GetPolicyInfo(runner.OwnerKey(), 0);
    if (e == nullptr || e->formula == nullptr) return values;
    for (const CurveType& p : e->formula->time_Value_type_map["Close"]) values.push_back(p.m_value);
    return values;
  };
  const std::vector<double> closes{3500, 3501, 3502, 3503, 3504};
  EXPECT_EQ(run(), closes);  // one buy a bar at its close
  EXPECT_EQ(closeLine(), closes);
  runner.SetPlotLines(false);
  EXPECT_EQ(run(), closes);
  EXPECT_TRUE(closeLine().empty());
  // Taken again once asked for.
  runner.SetPlotLines(true);
  EXPECT_EQ(run(), closes);
  EXPECT_EQ(closeLine(), closes);
}

TEST_F(EvaluationRun, ARunnersNextRunOverFilesThatDidNotChangeReadsThemNoMore) {
  // Bar files of one-minute bars closing from `first` up by 1.
  const auto write = [this](const std::string& name, int count, double first) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      TickValue bar = Bar(kCode, kT0 + 60.0 * i, first + i);
      bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    install.write(name, bytes);
  };
  write("hisdata/f/a.dat", 3, 3500);
  Pm_SetHistorySource(
      [](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = {"hisdata/f/a.dat"}; });
  const size_t before = Pm_SharedHistoryCount();
  ASSERT_GE(Create(Settings()), 0);
  const auto run = [] {
    Evaluation_StartAll("20250303", "20250303", 100000, true);
    Evaluation_WaitAll();
    std::string why;
    EXPECT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
    std::vector<double> closes;
    for (const TickValue& bar : *Evaluation_GetResultList()) closes.push_back(bar.close);
    return closes;
  };
  EXPECT_EQ(run(), (std::vector<double>{3500, 3501, 3502}));
  EXPECT_EQ(Pm_SharedHistoryCount(), before + 1);

  struct Case {
    const char* what;
    int count;               // bars written
    bool keepTime;           // the file's change time put back
    std::vector<double> closes;  // the next run's bars
  };
  const Case cases[] = {
      // Same path, size and change time: the series the last run read, not the file.
      {"same key", 3, true, {3500, 3501, 3502}},
      {"another change time", 3, false, {4500, 4501, 4502}},
      {"another size", 4, true, {4500, 4501, 4502, 4503}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = install / "hisdata/f/a.dat";
    const auto time = std::filesystem::last_write_time(path);
    write("hisdata/f/a.dat", c.count, 4500);
    std::filesystem::last_write_time(path, c.keepTime ? time : time + std::chrono::seconds(5));
    EXPECT_EQ(run(), c.closes);
  }
  Evaluation_Release();
  EXPECT_EQ(Pm_SharedHistoryCount(), before) << "a released runner holds nothing";
}

TEST_F(EvaluationRun, RunnersStartedTogetherEachComputeWhatOneComputesAlone) {
  // The moving-average module: "MA" of the last three closes, "Runs" the run
  // count of its own module copy.
  Install("hostma", "demo_C_indicator.so");
  // A history long enough (9.6 MB) that each round loads it into the room
  // the round before let go (in two files, one day each).
  constexpr int kBars = 80000;
  std::string bytes[2];
  std::vector<double> closes;
  unsigned seed = 7;
  double price = 3500;
  for (int i = 0; i < kBars; ++i) {
    seed = seed * 1103515245u + 12345u;
    price += static_cast<double>((seed >> 16) % 9) - 4;
    closes.push_back(price);
    TickValue bar = Bar(kCode, kT0 + 60.0 * i, price);
    bytes[i < kBars / 2 ? 0 : 1].append(reinterpret_cast<const char*>(&bar), sizeof bar);
  }
  install.write("hisdata/f/bars1.dat", bytes[0]);
  install.write("hisdata/f/bars2.dat", bytes[1]);
  Pm_SetHistorySource([](const PolicyHistoryRequest&, std::vector<std::string>& out) {
    out = {"hisdata/f/bars1.dat", "hisdata/f/bars2.dat"};
  });
  std::vector<double> expected;  // fewer closes while there are fewer bars
  for (size_t i = 0; i < closes.size(); ++i) {
    const size_t n = std::min<size_t>(3, i + 1);
    double sum = 0;
    for (size_t k = 0; k < n; ++k) sum += closes[i - k];
    expected.push_back(sum / static_cast<double>(n));
  }

  constexpr int kRunners = 4;
  for (int i = 0; i < kRunners; ++i) ASSERT_GE(Create(Settings()), 0);
  for (int round = 0; round < 3; ++round) {
    Evaluation_StartAll("20250303", "20250305", 100000, true);
    Evaluation_WaitAll();
    for (int i = 0; i < kRunners; ++i) {
      std::string why;
      ASSERT_EQ(Evaluation_GetRunState(i, why), EvaluationRunState::Complete) << why;
      const EvaluationModalResult result = Evaluation_GetModalResult(i);
      ASSERT_NE(result.indicatorInfo, nullptr);
      std::lock_guard guard(Pm_HostLock());
      const PolicyInstanceInfo* e = Pm_GetPolicyInfo(result.indicatorInfo->ownerKey, 0);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(Curve(e, "MA"), expected) << "runner " << i << " round " << round;
      // Its copy ran once a bar, counted by no other runner.
      const std::vector<double> runs = Curve(e, "Runs");
      ASSERT_EQ(runs.size(), static_cast<size_t>(kBars));
      for (size_t k = 1; k < runs.size(); ++k) ASSERT_EQ(runs[k], runs[0] + static_cast<double>(k)) << i;
    }
  }
}

TEST_F(EvaluationRun, AModuleThatDoesNotLoadGivesNoRunnerAndAReason) {
  AutoTradeParam p = Settings();
  p.strPolicyModel = "no_such_strategy";
  EXPECT_LT(Evaluation_CreatModal(p), 0);
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
  EXPECT_NE(Evaluation_GetLastError().find("no_such_strategy"), std::string::npos);
  // A module file that is no module.
  install.write("demo_C_indicator.so", "not a module");
  EXPECT_LT(Evaluation_CreatModal(Settings()), 0);
  EXPECT_EQ(Evaluation_RunnerCount(), 0);
  EXPECT_FALSE(Evaluation_GetLastError().empty());
  EXPECT_TRUE(Evaluation_IsAllStopped());
}

// A bar run's progress total is the period's valid trading days and ten more:
// 3 to 11 March 2025 holds nine calendar days, seven weekdays, and six
// trading days once Friday 7 March is a holiday, so the total is 16.
TEST_F(EvaluationRun, ABarRunsProgressTotalIsItsValidTradingDaysAndTen) {
  std::string holidays = R"({"data":[)";
  const char* sep = "";
  for (int day = 1; day <= 31; ++day) {
    const std::time_t t = Time_MakeLocal(2025, 3, day);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_wday == 0 || tm.tm_wday == 6 || day == 7) {
      holidays += std::string(sep) + R"({"wday":"x","utime":)" + std::to_string(t) + "}";
      sep = ",";
    }
  }
  File_Init(&File_TerminalDataFiles());
  install.write("update/holiday.json", holidays + "]}");
  CFuturesInstrumentInfo::HolidayInit("20120101-20300101");
  install.write(std::string("update/code/") + kCode + ".json",
                std::string(R"({"alldata":[{"prefix":")") + kCode + R"(","data":[{"hy":")" + kCode +
                    R"(","starttime":)" + std::to_string(Time_MakeLocal(2025, 2, 3)) +
                    R"(,"endtime":)" + std::to_string(Time_MakeLocal(2025, 3, 31)) + "}]}]}");
  std::string bytes;
  for (int i = 0; i < 5; ++i) {
    TickValue bar = Bar(kCode, kT0 + 60.0 * i, 3500 + i);
    bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
  }
  install.write("hisdata/f/bars.dat", bytes);
  Pm_SetHistorySource([](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = {"hisdata/f/bars.dat"}; });
  RunModalClass runner(Settings());
  ASSERT_TRUE(runner.Start("20250303", "20250311", 100000, true));
  runner.Wait();
  EXPECT_EQ(runner.State(), EvaluationRunState::Complete) << runner.StateText();
  int done = 0, total = 0;
  std::string current;
  runner.Progress(done, total, current);
  EXPECT_EQ(total, 6 + 10);
  EXPECT_EQ(done, total);
  // A count of the range's days handed over is taken as it is (not worked
  // out again); another range's days are worked out.
  ASSERT_GE(Create(Settings()), 0);
  ASSERT_TRUE(Evaluation_UseRangeDays(0, "20250303", "20250311", 3));
  WideString text;
  Evaluation_StartAll("20250303", "20250311", 100000, true);
  Evaluation_WaitAll();
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(total, 3 + 10);
  Evaluation_StartAll("20250303", "20250310", 100000, true);
  Evaluation_WaitAll();
  Evaluation_GetProgress(done, total, text);
  EXPECT_EQ(total, 5 + 10);
  CFuturesInstrumentInfo::Reset();
}

TEST_F(EvaluationRun, AWatchedBarRunShowsItsBookAfterEveryBlockOfBarsOnTheWorker) {
  // 40,000 one-minute bars, one buy a bar: the watcher sees the book after
  // 16,384 and 32,768 bars and after the store's history part (every bar
  // but the newest, which the store keeps in its live part and the walk
  // takes after it), on the runner's worker, with the whole history walked
  // in place. The book has room for a fill a bar from the walk's start: it
  // never moves while the walk fills it (doubling, it would have moved at
  // 16,384 and 32,768 fills).
  constexpr int kBars = 40000;
  std::string bytes;
  for (int i = 0; i < kBars; ++i) {
    TickValue bar = Bar(kCode, kT0 + 60.0 * i, 3500 + i % 50);
    bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
  }
  install.write("hisdata/f/bars.dat", bytes);
  Pm_SetHistorySource([&](const PolicyHistoryRequest&, std::vector<std::string>& out) { out = {"hisdata/f/bars.dat"}; });
  ASSERT_GE(Create(Settings()), 0);
  struct Seen {
    std::size_t book;
    std::size_t walked;
    double lastTime;
    std::thread::id thread;
    const TradeType* room;
    std::size_t roomSize;
  };
  std::vector<Seen> seen;
  ASSERT_TRUE(Evaluation_SetWalkWatch(0, [&seen](const FormulaBase& formula, const std::shared_ptr<const void>& history,
                                                  std::span<const TickValue> walked) {
    EXPECT_NE(history, nullptr);
    seen.push_back({formula.m_tradeDataVec.size(), walked.size(),
                    formula.m_tradeDataVec.empty() ? 0 : formula.m_tradeDataVec.back().tradeTime,
                    std::this_thread::get_id(), formula.m_tradeDataVec.data(), formula.m_tradeDataVec.capacity()});
  }));
  EXPECT_FALSE(Evaluation_SetWalkWatch(1, nullptr));
  Evaluation_StartAll("20250303", "20250331", 100000, true);
  Evaluation_WaitAll();
  std::string why;
  ASSERT_EQ(Evaluation_GetRunState(0, why), EvaluationRunState::Complete) << why;
  const std::size_t blocks[] = {kPolicyWalkWatchBars, 2 * kPolicyWalkWatchBars, kBars - 1};
  ASSERT_EQ(seen.size(), std::size(blocks));
  for (std::size_t k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].book, blocks[k]) << k;
    EXPECT_EQ(seen[k].lastTime, kT0 + 60.0 * static_cast<double>(blocks[k] - 1)) << k;
    EXPECT_EQ(seen[k].walked, static_cast<std::size_t>(kBars)) << k;
    EXPECT_NE(seen[k].thread, std::this_thread::get_id()) << k;
    EXPECT_EQ(seen[k].room, seen.front().room) << k;
    EXPECT_GE(seen[k].roomSize, static_cast<std::size_t>(kBars)) << k;
  }
  // Without a watcher the run books the same and nothing is called.
  ASSERT_TRUE(Evaluation_SetWalkWatch(0, nullptr));
  seen.clear();
  Evaluation_StartAll("20250303", "20250331", 100000, true);
  Evaluation_WaitAll();
  PolicyIndicatorInfo info;
  ASSERT_TRUE(Evaluation_GetIndicatorInfo(info));
  EXPECT_EQ(info.tradeList->size(), static_cast<std::size_t>(kBars));
  EXPECT_TRUE(seen.empty());
}
