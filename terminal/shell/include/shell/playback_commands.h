// The main window's history-playback commands (message 2025, WND_PLAYBACK):
// the words of the market playback panel, the page window and the Enter key
// turned into the strategy host's playback, the page store's "历史回放" page
// and the trading core's environment. No Qt: the page side comes in as
// PlaybackPages, the engine and the trading core as PlaybackEngine (the
// default one calls the real host, trading core and replay database).
//
//   word                 payload (WindowMessage)      result
//   "PLAYBACK"           PlaybackRequest              0, -1 refused
//   "PLAYBACK_PLAY"      PlaybackRequest              0
//   "PLAYBACK_SPEED"     code: delay 0..200           0
//   "PLAYBACK_STOP"      none                         0
//   "PLAYBACK_PAUSE"     none                         0
//   "PLAYBACK_VOICE"     AutoTradeParam               0
//   "PLAYBACK_REPLAY"    PlaybackRequest              0
//   "PLAYBACK_BACKPLAY"  PlaybackRequest              0, -1 stopped
//   "PLAYBACK_SHOWSIGNAL" none                        0 (the panel's own switch)
//   "PLAYBACK_CLOSE"     code 200                     0
//   "ADDTIME"            none                         0
//
// Every word but "PLAYBACK", "ADDTIME" and "PLAYBACK_VOICE" does nothing while
// no playback chart exists ("PLAYBACK_CLOSE" still clears the playback lists);
// the run set-up of "PLAYBACK_VOICE" is kept for the next start then.
//
// Threads: every member runs on the window thread. The engine's call-back
// (PlaybackEngine::Start's `callback`) runs on the playback thread and must
// only post to the window: Pm_StopPlayback joins that thread without
// serving window messages.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/window_message.h"
#include "strategyhost/playback.h"
#include "settings/strategysettings.h"

// What the playback panel asks for. A new request: the last five days up to
// now, "rbZL", speed 1, one-minute cycle for a newly built chart pane.
struct PlaybackRequest {
  double dStartTime = 0.0;  // seconds since 1970
  double dEndTime = 0.0;
  std::string strCode = "rbZL";
  int nSpeed = 1;         // delay per step, 0..200 ms
  int nCycleUnit = 60;    // cycle unit (seconds) of a newly built chart pane
  int nCycleValue = 1;    // cycle count of a newly built chart pane
  // The panel's new request at `now`. Any thread.
  static PlaybackRequest New(std::int64_t now);
};

// The page window and its page store as the playback uses them. Window thread.
class PlaybackPages {
 public:
  virtual ~PlaybackPages() = default;
  // A focused chart pane of the current page: its graph type (0 K-line) and
  // its page object (refreshed, CQRXCustomGraph::UpdatePageJson).
  struct FocusedChart {
    int graphType = 0;
    Json::Value object;
  };
  virtual std::string CurrentPage() const = 0;
  virtual std::vector<FocusedChart> FocusedCharts() = 0;
  // The page "历史回放" added to the store (made current) and "ADDTAB" sent.
  virtual void AddPlaybackPage() = 0;
  // Builds the playback page: one chart pane of the request's contract and
  // cycle when `layout` is empty, else the layout with every chart on the
  // request's contract. The first pane's chart (its timer 2 at 80 ms, no
  // automatic loading of older history) as an owner key; 0 without one.
  virtual PolicyOwnerKey BuildPlaybackPage(const PlaybackRequest& request, const std::vector<Json::Value>& layout) = 0;
  // The chart's cycle count times its unit, in seconds.
  virtual int ChartPeriod(PolicyOwnerKey chart) = 0;
  virtual void ResetPlayCursor(PolicyOwnerKey chart) = 0;
  virtual void SetPaintAllowed(PolicyOwnerKey chart, bool allowed) = 0;
  // The page manager deletes "历史回放" (it tells "无法删除唯一显示工作区！"
  // itself when that is the only shown page).
  virtual void DeletePlaybackPage() = 0;
  // The note lists clear and redraw their playback lists (101: all lists refreshed).
  virtual void ClearPlaybackLists() = 0;
  virtual void RefreshNoteLists(int code) = 0;
};

// The strategy host's playback, the replay database and the trading core, as
// the commands use them (virtual so tests record them). Window thread.
class PlaybackEngine {
 public:
  virtual ~PlaybackEngine() = default;
  virtual bool OpenReplayDb();
  virtual bool Start(PolicyOwnerKey view, const std::string& code, const std::string& start, const std::string& end,
                     int speed, PlaybackCallback callback, int period);
  virtual void SetSpeed(PolicyOwnerKey view, int speed);
  virtual void Pause(PolicyOwnerKey view);
  virtual void Resume(PolicyOwnerKey view);
  virtual void Stop(PolicyOwnerKey view);
  virtual bool IsStopped(PolicyOwnerKey view);
  virtual bool IsPaused(PolicyOwnerKey view);
  // Records delivered so far (the pause point is reached once it stops moving).
  virtual int Progress(PolicyOwnerKey view);
  virtual int StepBack(PolicyOwnerKey view);
  // The resume after a step back; the chart computed again over the bars the
  // replay gave it (`barCount` is the commands' and loads nothing here).
  virtual void Back(PolicyOwnerKey view, std::int64_t time, int barCount);
  virtual void ClearData(PolicyOwnerKey view);
  // The chart's instances computed again over the replayed bars it holds:
  // the playback page draws only the replayed days, nothing of the history
  // before or after them is loaded (`startTime` and `barCount` are the commands').
  virtual void Recompute(PolicyOwnerKey view, std::int64_t startTime, int barCount);
  // The playback strategy settings, contract and period handed to the host.
  virtual void SetStrategySettings(const AutoTradeParam& param, const std::string& code, int period);
  virtual void GetParam(std::string& code, std::string& start, std::string& end);
  // ENV_HIS_SIM with the bar marker -1 (`playback`), or ENV_REAL_SIM; the
  // simulated account restarted with `capital`.
  virtual void SetEnvironment(bool playback, double capital);
  // The order-sound player's queue emptied.
  virtual void ClearSounds();
  virtual void Log(const char* text);

 private:
  bool m_steppedBack = false;  // a step back waits for the resume's recomputation
};

struct PlaybackServices {
  std::shared_ptr<PlaybackPages> pages;
  std::shared_ptr<PlaybackEngine> engine;  // null: the default engine
  // A message box (exclamation icon).
  std::function<void(const std::string& text)> message;
  // Runs `call` on the window thread after `ms` milliseconds, never waiting
  // (null: the call runs at once, as a test wants).
  std::function<void(int ms, std::function<void()> call)> later;
  // The playback initial capital (Shell_GetPlaybackInitCapital).
  std::function<int()> capital;
  // The engine's call-back: posts each tick and the end to the window.
  PlaybackCallback callback;
};

class PlaybackCommands {
 public:
  static constexpr const char* kNeedKlineText = "回放操作需切换到K线图!";
  static constexpr const char* kReplayDbText = "回放数据异常,请到\"设置->清除历史数据\",清除数据再重新回放!";
  static constexpr const char* kStoppedText = "行情回放已经停止,请启动再执行此功能";
  static constexpr const char* kIndicatorText = "指标数据异常,回放出错!";
  static constexpr const char* kFirstBarText = "已到播放的起始时间!";
  static constexpr const char* kPlaybackPage = "历史回放";
  // The message the words come with (WND_PLAYBACK of the main window).
  static constexpr int kMessage = 2025;
  // How often and how long a step back looks for the engine's pause point.
  static constexpr int kPausePollMs = 50;
  static constexpr int kPauseWaitMs = 1000;

  explicit PlaybackCommands(PlaybackServices services);

  // One 2025 message (see the table above). Window thread.
  std::intptr_t Handle(const WindowMessage& m);

  // The playback chart (0: none) and the stored start (whole seconds).
  PolicyOwnerKey Chart() const { return m_chart; }
  std::int64_t StartTime() const { return m_startTime; }
  const AutoTradeParam& StrategySettings() const { return m_param; }

 private:
  std::intptr_t OnPlayback(const PlaybackRequest& r);
  void Restart(const PlaybackRequest& r);
  std::intptr_t OnBackPlay();
  void StepBackWhenPaused(PolicyOwnerKey chart, int lastProgress, int waitedMs);
  void StepBackNow(PolicyOwnerKey chart);
  void OnClose();
  void OnAddTime();
  void Tell(const std::string& text);
  void StartEngine(const PlaybackRequest& r, int period);

  PlaybackServices m_services;
  PlaybackEngine* m_engine = nullptr;
  PolicyOwnerKey m_chart = 0;
  std::int64_t m_startTime = 0;
  AutoTradeParam m_param;
  // Step backs asked for while the engine pauses (a second press waits with the first).
  bool m_stepPending = false;
};
