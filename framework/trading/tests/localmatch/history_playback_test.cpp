// History playback of a chart view through the replay database: the delay
// table and speed requests, index and main-contract series, the controls
// (start, pause, resume, stop), the step back, the playback logic position,
// local matching on the replayed ticks, and a model's tick run.
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "foundation/timeutil.h"
#include "marketdata/replaydb.h"
#include "marketdata/tradingtime.h"
#include "marketdata/tickregistry.h"
#include "strategyhost/mempool.h"
#include "strategyhost/playback.h"
#include "strategyhost/playbacktick.h"
#include "trading/data_step.h"
#include "trading/trade_sim.h"
#include "localmatch/playback_host.h"
#include "trading_fixture.h"

namespace fs = std::filesystem;

namespace {

// 2025-03-04 09:00:00 in Shanghai.
constexpr double kT0 = 1741050000;

// What the view's call-back saw, and a wait for the end of the playback.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> kinds;
  std::vector<TickValue> ticks;
  bool ended = false;

  void Add(int kind, const TickValue* tick) {
    std::lock_guard guard(lock);
    kinds.push_back(kind);
    if (tick != nullptr) ticks.push_back(*tick);
    if (kind == kPlaybackEnd) ended = true;
    changed.notify_all();
  }
  void WaitForEnd() {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return ended; });
  }
  void WaitForTicks(size_t n) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return ticks.size() >= n; });
  }
  std::vector<int> Kinds() {
    std::lock_guard guard(lock);
    return kinds;
  }
};

class HistoryPlayback : public PlaybackHostTest {
 protected:
  // Starts a playback of `code` whose call-back records what it sees and
  // passes every tick to `onTick` first.
  bool Start(const std::string& code, std::function<void(const TickValue&)> onTick = {}) {
    return Pm_StartHistoryPlayback(
        view, code, "2025-03-04 09:00:00", "2025-03-04 15:00:00", 0,
        [this, onTick](int kind, const TickValue* tick, PolicyOwnerKey ptr) {
          EXPECT_EQ(ptr, view);
          if (tick != nullptr && onTick) onTick(*tick);
          seen.Add(kind, tick);
        },
        0);
  }

  Seen seen;
};

TEST_F(HistoryPlayback, DelayTableAndSpeedRequests) {
  const struct {
    int speed, delayMs;
  } delays[] = {{100, 500}, {99, 99}, {101, 501}, {0, 0}, {200, 600}};
  for (const auto& d : delays) EXPECT_EQ(Pm_PlaybackDelayMs(d.speed), d.delayMs) << d.speed;

  std::vector<int> mutes;
  Pm_SetPlaybackSoundMuteFun([&](int flag) { mutes.push_back(flag); });
  const struct {
    int request, stored, mute;
  } speeds[] = {{20, 10, 0}, {2, 0, 1}, {250, 200, 0}, {-6, 0, 1}, {3, 0, 1}, {19, 9, 1},
                {29, 14, 0}, {30, 30, 0}, {200, 200, 0}, {201, 200, 0}};
  for (const auto& s : speeds) {
    mutes.clear();
    EXPECT_EQ(Pm_SetPlaybackSpeed(view, s.request), s.stored) << s.request;
    EXPECT_EQ(Pm_GetPlaybackStatus(view).speed, s.stored) << s.request;
    EXPECT_EQ(mutes, std::vector<int>{s.mute}) << s.request;
  }
}

TEST_F(HistoryPlayback, ThreeTicksCallBackAndFillAWaitingSimulatedOrder) {
  // Two files, played oldest first.
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3503, 3502, 3504}, {3502, 3501, 3503}}),
           WriteTicks("rb2505-t-20250305.dat", kT0 + 2, {{3499, 3498, 3499}})};
  tradeEnv = ENV_HIS_SIM;
  Trade_InstallLocalMatcher();
  TradeSimClass& sim = Trade_GetTradeSim();
  sim.SetMillisecondClock(nullptr);
  sim.Reset(1000000);
  TradeVar order;
  order.strCode = "rb2505";
  order.tradeDirection = 3;
  order.vol = 1;
  order.price = 3500;
  order.dQuoteTime = kT0;
  ASSERT_TRUE(sim.SimEntrust(order));

  // The shell's handler: the trading core matches against every replayed tick.
  std::vector<bool> waitingBefore;
  ASSERT_TRUE(Start("rb2505", [&](const TickValue& tick) {
    waitingBefore.push_back(sim.HasWaitingOrders("rb2505"));
    const QuoteRecord quote = Data_TickToQuote(tick);
    Logic_HandlePlaybackTick(quote);
  }));
  seen.WaitForEnd();
  Pm_StopPlayback(view);

  EXPECT_EQ(seen.Kinds(), (std::vector<int>{0, 0, 0, 1}));
  ASSERT_EQ(seen.ticks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(seen.ticks[i].instrumentCode, "rb2505");
    EXPECT_EQ(seen.ticks[i].tradeTime, kT0 + static_cast<double>(i));
  }
  // Asks of 3504 and 3503 leave the buy at 3500 waiting; the ask of 3499 fills it.
  EXPECT_EQ(waitingBefore, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(sim.HasWaitingOrders("rb2505"));
  const TradeRspMsg filled = sim.GetSimEntrust(order.strMemo);
  EXPECT_EQ(filled.rspMsgType, MSG_TRADER);
  EXPECT_DOUBLE_EQ(filled.tradePrice, 3499);
  // The trading core's copy of the playback tick is the last one delivered.
  EXPECT_EQ(Pm_GetPlaybackTick().tradeTime, kT0 + 2);
  EXPECT_STREQ(Pm_GetPlaybackTick().instrumentCode, "rb2505");

  const PlaybackStatus s = Pm_GetPlaybackStatus(view);
  EXPECT_EQ(s.state, kPlaybackEnded);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.nMaxProgress, 4);  // the first file's 2 records for each of 2 files
  EXPECT_EQ(s.nProgress, 4);
  EXPECT_TRUE(Pm_IsPlaybackStopped(view));
  std::string code, start, end;
  Pm_GetPlaybackParam(code, start, end);
  EXPECT_EQ(code, "rb2505");
  EXPECT_EQ(start, "20250304");
  EXPECT_EQ(end, "20250304");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, "rb2505");
  EXPECT_EQ(requests[0].unit, 't');
  EXPECT_EQ(requests[0].start, "20250304");
  sim.Reset(0);
}

TEST_F(HistoryPlayback, IndexSeriesPlayTheirPriceOnBothSides) {
  const struct {
    const char* code;
    bool index;
  } cases[] = {{"IF0000", true}, {"rbZL", false}, {"rb2505", false}, {"ZL0000", false}};
  for (const auto& c : cases) {
    files = {WriteTicks("ticks.dat", kT0, {{3500, 3498, 3502}})};
    seen.ticks.clear();
    seen.kinds.clear();
    seen.ended = false;
    ASSERT_TRUE(Start(c.code)) << c.code;
    seen.WaitForEnd();
    Pm_StopPlayback(view);
    ASSERT_EQ(seen.ticks.size(), 1u) << c.code;
    const TickValue& t = seen.ticks[0];
    EXPECT_STREQ(t.instrumentCode, c.code);
    EXPECT_EQ(t.buyPrice, c.index ? 3500 : 3498) << c.code;
    EXPECT_EQ(t.sellPrice, c.index ? 3500 : 3502) << c.code;
    EXPECT_EQ(t.buyVolume, c.index ? 10000.0 : 3) << c.code;
    EXPECT_EQ(t.sellVolume, c.index ? 10000.0 : 4) << c.code;
  }
}

TEST_F(HistoryPlayback, PauseResumeAndASecondStart) {
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}, {3501, 3500, 3502}, {3502, 3501, 3503}})};
  bool pausedOnce = false;
  bool runningAtFirst = false;
  // The call-back pauses at the first tick, as a user would.
  ASSERT_TRUE(Start("rb2505", [&](const TickValue&) {
    if (std::exchange(pausedOnce, true)) return;
    runningAtFirst = Pm_IsPlaybackRunning();
    Pm_PausePlayback(view);
  }));
  seen.WaitForTicks(1);
  EXPECT_TRUE(runningAtFirst);
  EXPECT_TRUE(Pm_IsPlaybackPaused(view));
  EXPECT_FALSE(Pm_IsPlaybackStopped(view));
  EXPECT_FALSE(Pm_IsPlaybackRunning());
  // A second start on the view is refused and changes nothing of it.
  EXPECT_FALSE(Pm_StartHistoryPlayback(view, "m2509", "20250305", "20250305", 50, nullptr, 60));
  EXPECT_EQ(Pm_GetCurrentViewPtr(), view);
  const PlaybackStatus s = Pm_GetPlaybackStatus(view);
  EXPECT_EQ(s.strCode, "rb2505");
  EXPECT_EQ(s.nKlineCycle, 0);
  EXPECT_EQ(s.speed, 0);
  EXPECT_TRUE(s.running);

  Pm_ResumePlayback(view);
  seen.WaitForEnd();
  EXPECT_EQ(seen.Kinds(), (std::vector<int>{0, 0, 0, 1}));
  Pm_StopPlayback(view);
  EXPECT_EQ(Pm_GetCurrentViewPtr(), 0);
  // Pausing an ended playback does nothing.
  Pm_PausePlayback(view);
  EXPECT_FALSE(Pm_IsPlaybackPaused(view));
  EXPECT_EQ(Pm_GetPlaybackStatus(view).state, kPlaybackEnded);
  EXPECT_FALSE(Pm_IsPlaybackRunning());
  // An ended view starts again.
  seen.kinds.clear();
  seen.ended = false;
  ASSERT_TRUE(Start("rb2505"));
  seen.WaitForEnd();
  Pm_StopPlayback(view);
  EXPECT_EQ(seen.Kinds(), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(HistoryPlayback, StoppingAPausedPlaybackReleasesItThenEndsIt) {
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}, {3501, 3500, 3502}, {3502, 3501, 3503}})};
  ASSERT_TRUE(Start("rb2505", [&](const TickValue&) { Pm_PausePlayback(view); }));
  seen.WaitForTicks(1);
  ASSERT_TRUE(Pm_IsPlaybackPaused(view));
  EXPECT_FALSE(Pm_IsPlaybackRunning());
  // Stop with 0 stops the view started last.
  Pm_StopPlayback(0);
  // The stop returns once the thread has ended: one tick, then the end.
  EXPECT_EQ(seen.Kinds(), (std::vector<int>{0, 1}));
  const PlaybackStatus s = Pm_GetPlaybackStatus(view);
  EXPECT_EQ(s.state, kPlaybackEnded);
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.hasThread);
  EXPECT_EQ(s.nProgress, s.nMaxProgress);
  EXPECT_TRUE(Pm_IsPlaybackStopped(view));
  EXPECT_FALSE(Pm_IsPlaybackPaused(view));
}

TEST_F(HistoryPlayback, AStopFromInsideTheCallBackEndsThePlayback) {
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}, {3501, 3500, 3502}})};
  ASSERT_TRUE(Start("rb2505", [&](const TickValue&) { Pm_StopPlayback(view); }));
  seen.WaitForEnd();
  Pm_StopPlayback(view);
  EXPECT_EQ(seen.Kinds(), (std::vector<int>{0, 1}));
}

TEST_F(HistoryPlayback, AViewStartsAgainFromItsEndCallBack) {
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}})};
  std::mutex lock;
  std::condition_variable changed;
  int ends = 0;
  std::vector<int> kinds;
  PlaybackCallback callback = [&](int kind, const TickValue*, PolicyOwnerKey) {
    std::lock_guard guard(lock);
    kinds.push_back(kind);
    if (kind == kPlaybackEnd && ++ends == 1) {
      // The status reads and a new start work from the end call-back.
      EXPECT_TRUE(Pm_IsPlaybackStopped(view));
      EXPECT_TRUE(Pm_StartHistoryPlayback(view, "rb2505", "20250304", "20250304", 0, callback, 0));
    }
    changed.notify_all();
  };
  ASSERT_TRUE(Pm_StartHistoryPlayback(view, "rb2505", "20250304", "20250304", 0, callback, 0));
  {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return ends == 2; });
  }
  Pm_StopPlayback(view);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(HistoryPlayback, NoFilesOrNoViewEndAtOnce) {
  // No data files: the end call-back, nothing delivered. A start keeps the
  // speed within 0..200.
  ASSERT_TRUE(Pm_StartHistoryPlayback(
      view, "rb2505", "20250304", "20250304", 250, [&](int kind, const TickValue* tick, PolicyOwnerKey) { seen.Add(kind, tick); },
      0));
  seen.WaitForEnd();
  Pm_StopPlayback(view);
  EXPECT_EQ(seen.Kinds(), std::vector<int>{1});
  EXPECT_EQ(Pm_GetPlaybackStatus(view).speed, 200);
  EXPECT_EQ(Pm_GetPlaybackStatus(view).nProgress, -1);
  // A view the store does not hold asks for no files.
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}})};
  requests.clear();
  seen.kinds.clear();
  seen.ended = false;
  view = Pm_NewOwnerKey();
  ASSERT_TRUE(Start("rb2505"));
  seen.WaitForEnd();
  EXPECT_EQ(seen.Kinds(), std::vector<int>{1});
  EXPECT_TRUE(requests.empty());
  // The view started last stays the current one until a stop or the host's start.
  EXPECT_EQ(Pm_GetCurrentViewPtr(), view);
  Pm_Init("main", nullptr);
  EXPECT_EQ(Pm_GetCurrentViewPtr(), 0);
}

TEST_F(HistoryPlayback, ExpectedRecordsOfTheFiles) {
  const std::string a = WriteTicks("a.dat", kT0, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  const std::string b = WriteTicks("b.dat", kT0, {{1, 1, 1}});
  EXPECT_EQ(Pm_CalMaxProgress({}), -1);
  EXPECT_EQ(Pm_CalMaxProgress({a}), 3);
  EXPECT_EQ(Pm_CalMaxProgress({a, b}), 6);  // the first file's count for every file
  EXPECT_EQ(Pm_CalMaxProgress({"hisdata/t/missing.dat", a}), 0);
  EXPECT_NE(Log().find("文件hisdata/t/missing.dat出错"), std::string::npos);
}

TEST_F(HistoryPlayback, StepBackRemovesTheLastBarAndWhatWasDrawnOnIt) {
  EXPECT_EQ(Pm_PlayBackStepBack(Pm_NewOwnerKey()), 0);  // no such view
  EXPECT_EQ(Pm_PlayBackStepBack(view), -2);               // no bars

  Pm_Lock();
  PolicyInstanceInfo* e = Pm_GetPolicyInfo(view, 0);
  ASSERT_NE(e, nullptr);
  FormulaBars& bars = e->formulaDataVec.front()->KBarData;
  for (int i = 0; i < 3; ++i) {
    TickValue bar;
    bar.tradeTime = kT0 + 60 * i;
    bar.close = 3500 + i;
    bars.push_back(bar);
  }
  Pm_Unlock();
  IndicatorInfo* info = Pm_GetIndicatorInfo(view, 0);
  ASSERT_NE(info, nullptr);
  ASSERT_GE(info->nArryTargetSize, 1);
  ASSERT_EQ(info->arryTarget[0].targetStyle, DRAW_K_LINE);
  // Further lines of the view's drawing: a curve, icons and trade signals.
  std::vector<CurveType> curve = {{kT0, 1, 0}, {kT0 + 60, 2, 0}};
  std::vector<IconType> icons(2);
  icons[0].m_time = kT0 + 60;
  icons[1].m_time = kT0 + 120;
  std::vector<TradeType> trades(2);
  trades[0].tradeTime = kT0 + 60;
  trades[1].tradeTime = kT0 + 60;
  IndicatorProperty line;
  line.targetStyle = DRAW_CURVE;
  line.CurveTypeVecPtr = &curve;
  info->arryTarget_push_back(line);
  line = IndicatorProperty{};
  line.targetStyle = DRAW_ICON;
  line.IconTypeVecPtr = &icons;
  info->arryTarget_push_back(line);
  line = IndicatorProperty{};
  line.targetStyle = DRAW_TRADE;
  line.TradeDataVecPtr = &trades;
  info->arryTarget_push_back(line);

  // Bar 3 (kT0 + 120): one bar off, the curve's last value, the icon on it;
  // the trade signals are on bar 2 and stay.
  EXPECT_EQ(Pm_PlayBackStepBack(view), 1);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars.back().tradeTime, kT0 + 60);
  EXPECT_EQ(curve.size(), 1u);
  EXPECT_EQ(icons.size(), 1u);
  EXPECT_EQ(trades.size(), 2u);
  // Bar 2: the last trade signal on it goes, the earlier icon too.
  EXPECT_EQ(Pm_PlayBackStepBack(view), 1);
  EXPECT_EQ(bars.size(), 1u);
  EXPECT_EQ(curve.size(), 0u);
  EXPECT_EQ(icons.size(), 0u);
  EXPECT_EQ(trades.size(), 1u);
  // The lines point at this test's lists: take them off before they go.
  info->nArryTargetSize = 1;

  // Going on after the step: once, from the last removed bar's time.
  Pm_PlayBackBack(view, view, 0, 0);
  EXPECT_EQ(Count(Log(), "index="), 1);
  EXPECT_TRUE(bars.empty());  // the view's bars are emptied for the recomputation
  Pm_PlayBackBack(view, view, 0, 0);
  EXPECT_EQ(Count(Log(), "index="), 1);

  // A view whose only instance was released.
  Pm_ReleasePolicy(view, 0);
  EXPECT_EQ(Pm_PlayBackStepBack(view), -1);
}

TEST_F(HistoryPlayback, ThePlaybackRecordReadsThePlayingViewsLogicPosition) {
  // The view's second instance, a strategy module, holds 2 lots long at 3500.
  fs::copy_file(SIGNAL_MODULE, install / "playsignal.so");
  const int index = Pm_CreateIndicator(view, "playsignal.so", HIS_DATA, kPolicyKind, -1);
  ASSERT_GE(index, 1);
  Pm_SynPolicyLogicPosition(view, index, 2, 3500, 0, 0);
  files = {WriteTicks("rb2505-t-20250304.dat", kT0, {{3500, 3499, 3501}})};
  ASSERT_TRUE(Start("rb2505"));
  seen.WaitForEnd();
  Pm_StopPlayback(view);
  // Read at the start of the playback into the record of -1.
  AutoTradeParam r = Modal_GetAutoTradeParam(-1);
  EXPECT_EQ(r.nLogicLongPosition, 2);
  EXPECT_DOUBLE_EQ(r.dLogicLongPositionAvgPrice, 3500);
  EXPECT_EQ(r.nLogicShortPosition, 0);

  int l = 9, s = 9;
  double la = 9, sa = 9;
  Pm_SynPolicyLogicPosition(view, index, 0, 0, 1, 3600);
  Pm_ReadPlaybackLogicPosition(l, la, s, sa);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(s, 1);
  EXPECT_DOUBLE_EQ(sa, 3600);
  Pm_SynPolicyLogicPosition(view, index, 0, 0, 0, 0);
  Pm_ReadPlaybackLogicPosition(l, la, s, sa);
  EXPECT_EQ(l + s, 0);
  // Any id below 1 is history playback's record.
  Pm_SynPolicyLogicPosition(view, index, 4, 3510, 0, 0);
  Modal_ReadModalPosition(0);
  EXPECT_EQ(Modal_GetAutoTradeParam(-1).nLogicLongPosition, 4);
  EXPECT_FALSE(Modal_HasAutoTradeParam(0));
}

TEST_F(HistoryPlayback, ThePlaybackRowNamesTheChartsStrategyAndNeverAnIndicator) {
  // The list files a volume indicator (category 3) and a user's strategy (category 5).
  ListInCatalogue({{"PlayVol", "Vol 成交量", 3, 0}, {"PlayCross", "双均线", 5, 1}}, "u1");
  if (HasFatalFailure()) return;
  // Each put on the chart as the chart puts a formula (no strategy kind given).
  const auto putOnChart = [&](PolicyOwnerKey owner, const std::string& name, const std::string& kind = "") {
    std::string path = File_GetIndicatorPath(name);
    if (path.empty()) path = name + ".so";
    fs::create_directories(fs::path(install / path).parent_path());
    fs::copy_file(SIGNAL_MODULE, install / path, fs::copy_options::overwrite_existing);
    return Pm_CreateIndicator(owner, path, HIS_DATA, kind, -1);
  };
  const auto rowNames = [] {
    std::vector<AutoTradeParam> rows;
    Modal_GetAllData(rows);
    std::vector<std::string> names;
    for (const AutoTradeParam& r : rows) names.push_back(r.strPolicyModel);
    return names;
  };
  const auto playOnce = [&] {
    seen.kinds.clear();
    seen.ended = false;
    ASSERT_TRUE(Start("rb2505"));
    seen.WaitForEnd();
  };
  Foundation_SetTradeEnvSource([] { return ENV_HIS_SIM; });

  // Bars and volume: the playback's one row claims no strategy.
  ASSERT_GE(putOnChart(view, "Vol 成交量"), 1);
  playOnce();
  EXPECT_EQ(rowNames(), std::vector<std::string>{""});
  // A strategy after the indicator: the row names it.
  ASSERT_GE(putOnChart(view, "双均线"), 2);
  EXPECT_EQ(rowNames(), std::vector<std::string>{"双均线"});
  // The run set-up's own name comes first.
  AutoTradeParam named;
  named.strPolicyModel = "回放策略";
  Modal_SetAutoTradeParam(-1, named);
  EXPECT_EQ(rowNames(), std::vector<std::string>{"回放策略"});
  Modal_SetAutoTradeParam(-1, AutoTradeParam{});
  Pm_StopPlayback(view);
  // No playback chart: no name.
  EXPECT_EQ(rowNames(), std::vector<std::string>{""});

  // A chart whose formula was made as a strategy, though the list does not file it.
  view = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(view, kKlinePseudoIndicator, HIS_DATA, "K线", -1), 0);
  ASSERT_GE(putOnChart(view, "Vol 成交量"), 1);
  const int made = putOnChart(view, "unlisted", kPolicyKind);
  ASSERT_GE(made, 2);
  Pm_Lock();
  const std::string madeName = Pm_GetPolicyInfo(view, made)->strName;
  Pm_Unlock();
  ASSERT_FALSE(madeName.empty());
  playOnce();
  EXPECT_EQ(rowNames(), std::vector<std::string>{madeName});
  Pm_StopPlayback(view);
  Foundation_SetTradeEnvSource(nullptr);
  File_ReleaseIndicators();
}

TEST_F(HistoryPlayback, AModelsTickRunFeedsItsBarSeries) {
  // rb's sessions, and rb2505 trading on the days played.
  auto rules = TradingTimeRule_Parse(R"json({"domestic": {"SHFE": {
    "rb_20120101_20300101": {"rule": [2,
        0, 0, 4, -3, 2100, -3, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500,
        1, 4, 4, -1, 2100, -1, 2300, 0, 900, 0, 1015, 0, 1030, 0, 1130, 0, 1330, 0, 1500]}}}})json");
  ASSERT_TRUE(rules);
  TradingTimeRule_SetRules(*rules);
  install.write("update/code/rb2505.json", R"({"alldata":[{"prefix":"rb2505","data":[{"hy":"rb2505","starttime":)" +
                                               std::to_string(Time_MakeLocal(2024, 5, 16, 0, 0, 0)) +
                                               R"(,"endtime":)" + std::to_string(Time_MakeLocal(2025, 5, 15, 0, 0, 0)) +
                                               "}]}]}");
  std::string holidays = R"({"data":[{"wday":"","utime":0})";
  for (const auto& [m, d] : {std::pair{3, 1}, {3, 2}, {3, 8}, {3, 9}})
    holidays += R"(,{"wday":"","utime":)" + std::to_string(Time_MakeLocal(2025, m, d, 0, 0, 0)) + "}";
  install.write("update/holiday.json", holidays + "]}");
  CFuturesInstrumentInfo::HolidayInit("x");
  const std::time_t now = Time_MakeLocal(2025, 3, 6, 10, 0, 0);
  Md_SetClock([now] { return now; });
  // The model's owner: a K-line instance on rb2505 one-minute bars.
  const PolicyOwnerKey model = Pm_NewOwnerKey();
  ASSERT_EQ(Pm_CreateIndicator(model, kKlinePseudoIndicator, REAL_DATA, "K线", -1), 0);
  const std::string key = Pm_ModifyDataToPolicy(model, 0, 0, "rb2505", 60, NOW_PRICE, 0);
  ASSERT_FALSE(key.empty());
  const double day1 = static_cast<double>(Time_MakeLocal(2025, 3, 4, 9, 0, 5));
  const double day2 = static_cast<double>(Time_MakeLocal(2025, 3, 5, 9, 0, 5));
  files = {WriteTicks("rb2505-t-20250304.dat", day1, {{3500, 3499, 3501, 10}, {3503, 3502, 3504, 20}}),
           WriteTicks("rb2505-t-20250305.dat", day2, {{3510, 3509, 3511, 7}})};

  // Without a pool block nothing is delivered.
  CMemPoolFix& pool = Pm_GetMemPool();
  std::vector<char*> taken;
  while (char* block = pool.Get("test")) taken.push_back(block);
  Pm_HistoryPlaybackForModal(model, "rb2505", "20250304", "20250305", 60, Pm_GetPolicyId(model, 0));
  const std::vector<TickValue>* stored = Kline_GetKLinePtr(key);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->empty());
  for (char* block : taken) pool.Release(block);

  Pm_HistoryPlaybackForModal(model, "rb2505", "20250304", "20250305", 60, Pm_GetPolicyId(model, 0));
  stored = Kline_GetKLinePtr(key);
  ASSERT_NE(stored, nullptr);
  // Two days oldest first: a bar of 09:00 on each, each closing at its day's last tick.
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ((*stored)[0].close, 3503);
  EXPECT_EQ((*stored)[1].close, 3510);
  EXPECT_EQ((*stored)[0].tradeTime, day1 - 5);
  EXPECT_EQ((*stored)[1].tradeTime, day2 - 5);
  // The model's strategy took them.
  Pm_Lock();
  EXPECT_EQ(Pm_GetPolicyInfo(model, 0)->formulaDataVec.front()->KBarData.size(), 2u);
  Pm_Unlock();
  Md_SetClock({});
  Pm_ReleaseOwner(model);
  Kline_Release();  // the stores and the rules go
}

}  // namespace
