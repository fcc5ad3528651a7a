// A strategy started with history against suitesrv serving mdgen's sample
// week (2025-03-03 to 03-07, the server's "today" 03-07, 345 minute bars a
// day): the first start fetches the bars, a second start finds them in the
// local K-line store and asks the server nothing; an evaluation run starts
// the strategy's walk back through the history parts again.
#include <filesystem>
#include <mutex>
#include <vector>

#include "host_server_fixture.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/playback.h"
#include "strategyhost/runpolicy.h"

namespace {

class HostRecalcServer : public HostServerTest {
 protected:
  HostRecalcServer() : HostServerTest(Time_MakeLocal(2025, 3, 7, 10, 0, 0)) {}
  void SetUp() override {
    HostServerTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy_file(std::string(HOST_TEST_MODULES) + "/hostsignal.so", install / "demo_C_indicator.so");
  }
  int Replies() const { return server.countRequests("/market/get_history_data"); }
  // The demo strategy on rb2505's one-minute bars, of `hrType` data.
  static void MakeDemo(RunPolicyClass& policy, int hrType) {
    AutoTradeParam param;
    param.strCode = "rb2505";
    param.hrType = hrType;
    policy.SetAutoTradeParam(param);
    ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);
  }
};

}  // namespace

TEST_F(HostRecalcServer, ASecondStartTakesTheBarsFromTheLocalStore) {
  RunPolicyClass policy;
  MakeDemo(policy, REAL_DATA);
  if (HasFatalFailure()) return;
  ASSERT_EQ(Replies(), 0);

  policy.StartPolicy("200", "20250307", true);
  const int bars = Pm_GetBarCount(policy.OwnerKey());
  EXPECT_GE(bars, 200) << "a one-minute series asks for the 200 bars it was given";
  const int replies = Replies();
  EXPECT_GE(replies, 1);
  const PolicyInstanceInfo* info = Pm_GetPolicyInfo(policy.OwnerKey(), 0);
  ASSERT_NE(info, nullptr);
  const FormulaBars& first = info->formulaDataVec.at(0)->KBarData;
  ASSERT_FALSE(first.empty());
  // mdgen's week, oldest first.
  EXPECT_GE(first.front().tradeTime, Time_MakeLocal(2025, 3, 3, 0, 0, 0));
  EXPECT_LT(first.back().tradeTime, Time_MakeLocal(2025, 3, 8, 0, 0, 0));
  for (size_t i = 1; i < first.size(); ++i) ASSERT_LT(first[i - 1].tradeTime, first[i].tradeTime) << i;

  policy.StopPolicy();
  policy.StartPolicy("200", "20250307", true);
  EXPECT_EQ(Replies(), replies) << "the second start used the local store";
  EXPECT_EQ(Pm_GetBarCount(policy.OwnerKey()), bars);
  policy.Reset();
}

TEST_F(HostRecalcServer, AnEvaluationStartReadsTheStrategysHistoryAfresh) {
  AutoTradeParam param;
  param.strCode = "rb2505";
  param.strPolicyModel = kDemoIndicatorName;
  param.hrType = HIS_DATA;
  param.emTradeMode = 1;
  ASSERT_GE(Evaluation_CreatModal(param), 0);
  const int handle = static_cast<int>(Evaluation_GetModalResult(0).indicatorInfo->ownerKey);
  // The strategy's owner has walked back from today's file to an older part.
  HisDataCountRequest today{"rb2505", 'f', 100, {}}, older{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(today, handle, 1));
  ASSERT_TRUE(Data_GetDataByCount(older, handle, 1));
  ASSERT_NE(older.files, today.files);

  Evaluation_StartAll("20250305", "20250306", 1000000, true);
  Evaluation_WaitAll();
  HisDataCountRequest again{"rb2505", 'f', 100, {}};
  ASSERT_TRUE(Data_GetDataByCount(again, handle, 1));
  EXPECT_EQ(again.files, today.files) << "the walk starts again from today's file";
  Evaluation_Release();
}

// A chart made ready for a replay from 03-05 asks for its last 1000 bars up
// to the day before: the walk from today's file (03-07) would bring the bars
// of 03-05 to 03-07 ahead of the replayed ticks; the bars end at 03-04's
// close instead, the two trading days 03-03 and 03-04 (345 minutes each,
// from the night of 02-28), oldest first, each once: by the days of the
// trade-date index, and by the parts when the tick server that gives the
// index does not answer (first, while no index is known to the process).
TEST_F(HostRecalcServer, BarsUpToTheDayBeforeAReplayEndAtThatDaysClose) {
  for (const bool indexAnswers : {false, true}) {
    File_SetTickServer("127.0.0.1", indexAnswers ? std::to_string(server.port("tick")) : "1");
    RunPolicyClass policy;
    MakeDemo(policy, HIS_DATA);
    if (HasFatalFailure()) return;
    Pm_UseHisCalPolicyFromKbarNum(policy.OwnerKey(), Time_MakeLocal(2025, 3, 5, 0, 0, 0), 1000, HIS_DATA);
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(policy.OwnerKey(), 0);
    ASSERT_NE(info, nullptr);
    const FormulaBars& bars = info->formulaDataVec.at(0)->KBarData;
    ASSERT_EQ(bars.size(), 2u * 345u) << indexAnswers;
    EXPECT_GE(bars.front().tradeTime, Time_MakeLocal(2025, 2, 28, 21, 0, 0));
    EXPECT_LT(bars.front().tradeTime, Time_MakeLocal(2025, 3, 1, 0, 0, 0));
    EXPECT_GT(bars.back().tradeTime, Time_MakeLocal(2025, 3, 4, 14, 0, 0));
    EXPECT_LE(bars.back().tradeTime, Time_MakeLocal(2025, 3, 4, 15, 0, 0));
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].tradeTime, bars[i].tradeTime) << i;
    policy.Reset();
  }
}

// Without the trade-date index (the count walk) a chart made ready for a
// replay from the sample week's Monday asks for its bars up to the Sunday
// before: they end at the Friday's close (its trading day by the contract
// service), so the Friday evening's bars (02-28 from 21:00, the Monday's
// trading, which the replay plays) are no history; the sample has none before.
TEST_F(HostRecalcServer, BarsUpToASundayEndAtTheFridaysClose) {
  File_SetTickServer("127.0.0.1", "1");
  RunPolicyClass policy;
  MakeDemo(policy, HIS_DATA);
  if (HasFatalFailure()) return;
  Pm_UseHisCalPolicyFromKbarNum(policy.OwnerKey(), Time_MakeLocal(2025, 3, 3, 0, 0, 0), 1000, HIS_DATA);
  const PolicyInstanceInfo* info = Pm_GetPolicyInfo(policy.OwnerKey(), 0);
  ASSERT_NE(info, nullptr);
  const FormulaBars& bars = info->formulaDataVec.at(0)->KBarData;
  EXPECT_EQ(bars.size(), 0u);
  for (std::size_t i = 0; i < bars.size(); ++i)
    ASSERT_LE(bars[i].tradeTime, Time_MakeLocal(2025, 2, 28, 15, 15, 0)) << i;
  policy.Reset();
}

// A history playback over two days of the sample week fetches the day files
// from the server and replays their ticks oldest first: the server lists its
// files newest first, as the charts load them.
TEST_F(HostRecalcServer, APlaybackReplaysTheDaysOfItsPeriodOldestFirst) {
  std::filesystem::create_directories(install / "resource/Template");
  std::filesystem::copy_file(suitetest::BuiltSuiteDir() + "/resource/Template/reback.db",
                             install / "resource/Template/reback.db");
  RunPolicyClass policy;
  AutoTradeParam param;
  param.strCode = "rb2505";
  policy.SetAutoTradeParam(param);
  ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, 60, false), 0);

  std::mutex lock;
  std::vector<double> times;
  bool ended = false;
  ASSERT_TRUE(Pm_StartHistoryPlayback(
      policy.OwnerKey(), "rb2505", "20250303000000", "20250304000000", 0,
      [&](int kind, const TickValue* tick, PolicyOwnerKey) {
        std::lock_guard guard(lock);
        if (kind == kPlaybackEnd) ended = true;
        if (tick) times.push_back(tick->tradeTime);
      },
      60));
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard guard(lock);
    return ended;
  }, std::chrono::seconds(60)));
  Pm_StopPlayback(policy.OwnerKey());
  std::lock_guard guard(lock);
  ASSERT_FALSE(times.empty());
  // The night of 02-28 opens trading day 03-03; day 03-04 ends at 15:00.
  EXPECT_GE(times.front(), Time_MakeLocal(2025, 2, 28, 20, 0, 0));
  EXPECT_LT(times.front(), Time_MakeLocal(2025, 3, 1, 0, 0, 0));
  EXPECT_GE(times.back(), Time_MakeLocal(2025, 3, 4, 14, 0, 0));
  EXPECT_LE(times.back(), Time_MakeLocal(2025, 3, 4, 15, 0, 0));
  for (size_t i = 1; i < times.size(); ++i) ASSERT_LE(times[i - 1], times[i]) << i;
  policy.Reset();
}

// Every period longer than the minute shows all the bars the history holds:
// the sample week's 345 trading minutes a day, five days, one week, from the
// history service and the files derived from it, asked as a chart asks (its
// newest 1000 bars, which the minute chart's whole days of the week exceed).
TEST_F(HostRecalcServer, EveryPeriodHoldsTheWeeksBars) {
  constexpr int kMinutesADay = 345, kDays = 5;
  const struct {
    int cycle;
    int bars;
  } periods[] = {
      {60, kMinutesADay * 3},
      {300, kMinutesADay / 5 * kDays},
      {900, kMinutesADay / 15 * kDays},
      {3600, (kMinutesADay + 59) / 60 * kDays},  // the last hour of a day is a short one
      {86400, kDays},
      {432000, 1},
  };
  for (const auto& p : periods) {
    RunPolicyClass policy;
    AutoTradeParam param;
    param.strCode = "rb2505";
    param.hrType = REAL_DATA;
    policy.SetAutoTradeParam(param);
    ASSERT_GT(policy.CreateFormula(kDemoIndicatorName, p.cycle, false), 0) << p.cycle;
    policy.StartPolicy("1000", "20250307", true);
    EXPECT_EQ(Pm_GetBarCount(policy.OwnerKey()), p.bars) << "period of " << p.cycle << " s";
    const PolicyInstanceInfo* info = Pm_GetPolicyInfo(policy.OwnerKey(), 0);
    ASSERT_NE(info, nullptr);
    const FormulaBars& bars = info->formulaDataVec.at(0)->KBarData;
    for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].tradeTime, bars[i].tradeTime) << p.cycle << " " << i;
    policy.StopPolicy();
    policy.Reset();
  }
}
