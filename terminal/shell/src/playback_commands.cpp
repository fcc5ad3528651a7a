/*
 * Turns the window messages of a replay's controls into calls on a playback engine and on the page
 * that holds its chart. Handle picks the path by the message word; a start goes through
 * OnPlayback, which opens the replay database, builds the page and keeps the chart's key in
 * m_chart. That key is the state the commands share: while it is zero, the words that act on a
 * running replay do nothing. The default engine hands its calls on to the global playback and
 * trading functions, and a caller can supply another engine through the services.
 */
#include "shell/playback_commands.h"

#include <utility>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/replaydb.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_sim.h"

PlaybackRequest PlaybackRequest::New(std::int64_t now) {
  PlaybackRequest r;
  r.dStartTime = static_cast<double>(now - 432000);
  r.dEndTime = static_cast<double>(now);
  return r;
}

// ---- the default engine ---------------------------------------------------------------

bool PlaybackEngine::OpenReplayDb() { return Data_HisDbInit(""); }
bool PlaybackEngine::Start(PolicyOwnerKey view, const std::string& code, const std::string& start,
                           const std::string& end, int speed, PlaybackCallback callback, int period) {
  return Pm_StartHistoryPlayback(view, code, start, end, speed, std::move(callback), period);
}
void PlaybackEngine::SetSpeed(PolicyOwnerKey view, int speed) { Pm_SetPlaybackSpeed(view, speed); }
void PlaybackEngine::Pause(PolicyOwnerKey view) { Pm_PausePlayback(view); }
void PlaybackEngine::Resume(PolicyOwnerKey view) { Pm_ResumePlayback(view); }
void PlaybackEngine::Stop(PolicyOwnerKey view) { Pm_StopPlayback(view); }
bool PlaybackEngine::IsStopped(PolicyOwnerKey view) { return Pm_IsPlaybackStopped(view); }
bool PlaybackEngine::IsPaused(PolicyOwnerKey view) { return Pm_IsPlaybackPaused(view); }
int PlaybackEngine::Progress(PolicyOwnerKey view) { return Pm_GetPlaybackStatus(view).nProgress; }
int PlaybackEngine::StepBack(PolicyOwnerKey view) {
  // Set before the result is known, so even a refused step makes the next Back compute the
  // instances again.
  m_steppedBack = true;
  return Pm_PlayBackStepBack(view);
}
// The playback chart is its own loader: it holds only the bars the replay gave
// it. Asking the history for bars "up to" the start would give the newest ones
// (the live days after the replayed range) and draw the replayed days after
// them, the time axis running backwards; so nothing is loaded and the chart's
// instances are computed again over the replayed bars.
void PlaybackEngine::Back(PolicyOwnerKey view, std::int64_t time, int) {
  Pm_PlayBackBack(view, view, time, 0);
  // Without a step back since the last call there is nothing to recompute, so a plain pause and
  // resume skips this. The flag belongs to the engine, not to one view.
  if (m_steppedBack) Pm_ReCalAllHisFormula(view, HIS_DATA);
  m_steppedBack = false;
}
void PlaybackEngine::ClearData(PolicyOwnerKey view) { Pm_ClearData(view, true, 0); }
void PlaybackEngine::Recompute(PolicyOwnerKey view, std::int64_t, int) { Pm_ReCalAllHisFormula(view, HIS_DATA); }
void PlaybackEngine::SetStrategySettings(const AutoTradeParam& param, const std::string& code, int period) {
  Modal_SetPlaybackParam(param, code, period);
}
void PlaybackEngine::GetParam(std::string& code, std::string& start, std::string& end) {
  Pm_GetPlaybackParam(code, start, end);
}
// The trading state is reset in both directions, on entering with the given capital and on leaving
// with whatever the caller passes (0 from OnClose). Only entering touches the marker.
void PlaybackEngine::SetEnvironment(bool playback, double capital) {
  TradeSetEnv(playback ? ENV_HIS_SIM : ENV_REAL_SIM);
  if (playback) playbackModelMarker = -1;
  Trade_ResetPlaybackTrading(capital);
}
void PlaybackEngine::ClearSounds() { Trade_GetSoundPlayer().Queue().Clear(); }
void PlaybackEngine::Log(const char* text) { Log_Default("PlaybackCommands", "%s", text); }

// ---- the commands ---------------------------------------------------------------------

namespace {
PlaybackEngine& DefaultEngine() {
  // Built on first use and shared by all PlaybackCommands objects that bring no engine, its
  // step-back flag included.
  static PlaybackEngine engine;
  return engine;
}
}  // namespace

PlaybackCommands::PlaybackCommands(PlaybackServices services) : m_services(std::move(services)) {
  // A plain pointer: m_services owns the engine behind it, so that member must stay in place as
  // long as this object is used.
  m_engine = m_services.engine ? m_services.engine.get() : &DefaultEngine();
}

void PlaybackCommands::Tell(const std::string& text) {
  if (m_services.message) m_services.message(text);
}

// Start, add-time, close and the run settings are accepted with no chart open; every other word
// needs one and otherwise answers 0. A start without a request answers -1, while play and replay
// without one are ignored with 0.
std::intptr_t PlaybackCommands::Handle(const WindowMessage& m) {
  const std::string& w = m.word;
  const PlaybackRequest* request = m.Payload<PlaybackRequest>();
  if (w == "PLAYBACK") return request ? OnPlayback(*request) : -1;
  if (w == "ADDTIME") {
    OnAddTime();
    return 0;
  }
  if (w == "PLAYBACK_CLOSE") {
    OnClose();
    return 0;
  }
  if (w == "PLAYBACK_VOICE") {
    // The run set-up of 设置 comes before the start as often as during a
    // playback: kept for the next start, and handed to a running one at once.
    if (const AutoTradeParam* p = m.Payload<AutoTradeParam>()) {
      m_param = *p;
      if (m_chart != 0) {
        // Only the code is used afterwards; start and end are there because GetParam fills all
        // three.
        std::string code, start, end;
        m_engine->GetParam(code, start, end);
        m_engine->SetStrategySettings(m_param, code, 0);
      }
    }
    return 0;
  }
  if (m_chart == 0) return 0;
  if (w == "PLAYBACK_SPEED") {
    m_engine->SetSpeed(m_chart, static_cast<int>(m.code));
  } else if (w == "PLAYBACK_PLAY") {
    if (!request) return 0;
    // A stopped replay is started anew over the request's range. Any other is moved to the
    // request's start time and resumed where the engine holds it.
    if (m_engine->IsStopped(m_chart)) {
      Restart(*request);
    } else {
      // The default engine ignores this last number, as it does the time and count given to
      // Recompute; they matter only to an engine that overrides these methods.
      m_engine->Back(m_chart, static_cast<std::int64_t>(request->dStartTime), 300);
      m_engine->Resume(m_chart);
      m_engine->Log("Pm_ResumePlayback");
    }
  } else if (w == "PLAYBACK_STOP") {
    m_engine->ClearSounds();
    m_engine->Stop(m_chart);
  } else if (w == "PLAYBACK_PAUSE") {
    m_engine->ClearSounds();
    m_engine->Pause(m_chart);
  } else if (w == "PLAYBACK_REPLAY") {
    if (!request) return 0;
    m_engine->ClearSounds();
    m_engine->Stop(m_chart);
    m_engine->ClearData(m_chart);
    Restart(*request);
  } else if (w == "PLAYBACK_BACKPLAY") {
    return OnBackPlay();
  }
  return 0;
}

// The settings go in before the start, so that the run begins with the parameters last received in
// m_param, even if they came before any chart was open.
void PlaybackCommands::StartEngine(const PlaybackRequest& r, int period) {
  m_engine->SetStrategySettings(m_param, r.strCode, period);
  m_engine->Start(m_chart, r.strCode, Time_TimeToString(static_cast<TimeValue>(r.dStartTime), 3),
                  Time_TimeToString(static_cast<TimeValue>(r.dEndTime), 3), r.nSpeed, m_services.callback, period);
}

std::intptr_t PlaybackCommands::OnPlayback(const PlaybackRequest& r) {
  PlaybackPages* pages = m_services.pages.get();
  if (!pages) return -1;
  // Done before the checks below: a start that then fails leaves m_chart on the old chart, with
  // its replay stopped.
  if (m_chart != 0) m_engine->Stop(m_chart);
  if (!m_engine->OpenReplayDb()) {
    Tell(kReplayDbText);
    return -1;
  }
  std::vector<Json::Value> layout;
  // The layout has to be collected before AddPlaybackPage, while the user's own page is still the
  // current one. When the playback page is already showing, the layout stays empty and no second
  // page is added.
  if (pages->CurrentPage() != kPlaybackPage) {
    for (PlaybackPages::FocusedChart& chart : pages->FocusedCharts()) {
      // One chart of another type refuses the whole start, and no page has been added by then.
      if (chart.graphType != 0) {
        Tell(kNeedKlineText);
        return -1;
      }
      layout.push_back(std::move(chart.object));
    }
    pages->AddPlaybackPage();
  }
  const PolicyOwnerKey chart = pages->BuildPlaybackPage(r, layout);
  if (chart == 0) return -1;
  // Taken over only once the build has succeeded, since a zero key means that no playback is open.
  m_chart = chart;
  m_engine->ClearData(chart);
  m_startTime = static_cast<std::int64_t>(r.dStartTime);
  m_engine->Recompute(chart, m_startTime, 1000);
  StartEngine(r, pages->ChartPeriod(chart));
  m_engine->SetEnvironment(true, m_services.capital ? m_services.capital() : 0);
  pages->RefreshNoteLists(101);
  return 0;
}

// Runs the replay again on the chart that is already open, so no page is built. The pages service
// may be absent here: the cursor and the lists are then left alone and the period is 0.
void PlaybackCommands::Restart(const PlaybackRequest& r) {
  PlaybackPages* pages = m_services.pages.get();
  m_engine->Log("PLAYBACK_LABEL");
  m_engine->Stop(m_chart);
  m_engine->ClearData(m_chart);
  m_engine->SetEnvironment(true, m_services.capital ? m_services.capital() : 0);
  if (pages) pages->ResetPlayCursor(m_chart);
  m_engine->Recompute(m_chart, static_cast<std::int64_t>(r.dStartTime), 300);
  StartEngine(r, pages ? pages->ChartPeriod(m_chart) : 0);
  if (pages) pages->RefreshNoteLists(101);
}

std::intptr_t PlaybackCommands::OnBackPlay() {
  m_engine->ClearSounds();
  if (m_engine->IsStopped(m_chart)) {
    Tell(kStoppedText);
    return -1;
  }
  // A second press while a step is waiting is swallowed, so one pause leads to one step.
  if (m_stepPending) return 0;
  if (m_engine->IsPaused(m_chart)) {
    StepBackNow(m_chart);
    return 0;
  }
  // The engine finishes the tick it holds before it sees the pause: the step
  // waits, on the window thread's timer, until its progress stops moving.
  m_engine->Pause(m_chart);
  // Must be set before the call below: without a timer service the whole wait runs inside that
  // call and clears the flag, and setting it afterwards would block every later step.
  m_stepPending = true;
  StepBackWhenPaused(m_chart, m_engine->Progress(m_chart), 0);
  return 0;
}

// Polls until two readings of the progress agree or kPauseWaitMs is used up, then steps. With 40
// at the pause, readings of 41 and 41 step on the second poll. The callback holds a plain this, so
// the object must outlive a poll handed to the timer.
void PlaybackCommands::StepBackWhenPaused(PolicyOwnerKey chart, int lastProgress, int waitedMs) {
  auto next = [this, chart, lastProgress, waitedMs] {
    // The playback may have been closed, replaced or stopped during the wait; the step is then
    // dropped without a message.
    if (chart != m_chart || m_engine->IsStopped(chart)) {
      m_stepPending = false;
      return;
    }
    const int progress = m_engine->Progress(chart);
    // Counts poll intervals, not real time, so the wait also ends when next is called directly
    // without a timer.
    const int waited = waitedMs + kPausePollMs;
    if (progress != lastProgress && waited < kPauseWaitMs) {
      StepBackWhenPaused(chart, progress, waited);
      return;
    }
    m_stepPending = false;
    StepBackNow(chart);
  };
  if (m_services.later) {
    m_services.later(kPausePollMs, std::move(next));
  } else {
    next();
  }
}

void PlaybackCommands::StepBackNow(PolicyOwnerKey chart) {
  const int result = m_engine->StepBack(chart);
  if (result == -1) Tell(kIndicatorText);
  if (result == -2) Tell(kFirstBarText);
}

void PlaybackCommands::OnClose() {
  PlaybackPages* pages = m_services.pages.get();
  if (m_chart != 0) {
    m_engine->ClearSounds();
    m_engine->Stop(m_chart);
    // Cleared before the page goes, so a poll still waiting on the timer finds another key and
    // gives up.
    m_chart = 0;
    m_stepPending = false;
    if (pages) pages->DeletePlaybackPage();
    m_engine->SetEnvironment(false, 0);
  }
  // The lists are cleared even when no playback was open.
  if (pages) pages->ClearPlaybackLists();
}

void PlaybackCommands::OnAddTime() {
  PlaybackPages* pages = m_services.pages.get();
  if (m_chart == 0 || !pages) return;
  pages->ResetPlayCursor(m_chart);
  // Painting stays off during the recompute, so that the chart is not drawn with half-computed
  // values; it must be allowed again afterwards or the chart stays frozen.
  pages->SetPaintAllowed(m_chart, false);
  m_engine->Recompute(m_chart, m_startTime, 1000);
  pages->SetPaintAllowed(m_chart, true);
}
