// History playback of a chart view: the recorded market of one contract over
// a period, replayed tick by tick into the view's strategies on a thread of
// the view, at a speed the user sets, with pause, resume, stop and one step
// back; and the full-speed tick run of a model's history.
//
// A view is named by its key `ptr`, the owner key of its strategy instances
// in the host's store. Each view has one playback record, made the first
// time the key is used and kept for the life of the process.
//
// Threads: the window thread calls the controls; each view plays on its own
// thread, which calls the view's call-back, the imports and the view's
// strategies (host lock) for every tick. Stopping clears the running flag
// and waits for the thread to end; it processes no window messages while it
// waits, so the call-back must never wait on the thread that stops the
// playback (post to it, never send). A stop from inside the call-back only
// clears the flag: the thread ends after the call-back returns.
//
// What a view's thread does: the period's tick files (oldest first; from
// Pm_SetHistorySource when one is set, else Data_GetDataFromServer with 't')
// go one file at a time into the replay database (Data_SaveOneFileToDb, one
// transaction a file) and are read back tick by tick. An index series (code
// with "0000") plays its price on both sides with 10000 lots; a main-contract
// series ("ZL", tested second) and a contract play as recorded. Each tick is
// published whole as the playback tick (Pm_SetPlaybackTick), fed to the
// playback stores (Kline_AddHisDataPlayback, Kline_AddPlaybackTick), handed
// to the view's call-back, the imports and Pm_PlayBackCalPolicy, then the
// delay of the speed (Pm_PlaybackDelayMs) follows.
//
// The replay database holds one series at a time: views play one after the
// other, as the shell's playback command does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formula/public.h"
#include "strategyhost/host.h"

// Kinds of the call-back: a delivered tick, the end of the playback.
inline constexpr int kPlaybackTick = 0;
inline constexpr int kPlaybackEnd = 1;
// Playback states.
inline constexpr int kPlaybackPlaying = 0;
inline constexpr int kPlaybackPaused = 1;
inline constexpr int kPlaybackEnded = 2;
// Highest stored speed.
inline constexpr int kPlaybackMaxSpeed = 200;

// Told of every delivered tick (kind 0, the tick) and of the end (kind 1, null).
using PlaybackCallback = std::function<void(int kind, const TickValue* tick, PolicyOwnerKey ptr)>;

// What the shell shows of a view's playback.
struct PlaybackStatus {
  int speed = 1;
  int state = kPlaybackPlaying;
  bool running = false;    // the thread plays (clearing it stops the thread)
  bool hasThread = false;  // a thread was started and has not ended
  int nMaxProgress = 0;    // records expected; -1 until computed
  int nProgress = 0;       // records delivered
  int nKlineCycle = 0;     // 0 plays ticks
  std::string strCode, strStartTime, strEndTime;
};

// Starts the view's playback thread; false while the view has one. The speed
// is kept within 0..200; `klineCycle` 0 plays ticks.
bool Pm_StartHistoryPlayback(PolicyOwnerKey ptr, const std::string& code, const std::string& startTime,
                             const std::string& endTime, int speed, PlaybackCallback callback, int klineCycle);
// A speed request: above 200 is 200, below 30 halved, below 0 is 0, and 1 is
// 0 (no delay). Order sounds are off below 10. The stored speed.
int Pm_SetPlaybackSpeed(PolicyOwnerKey ptr, int speed);
// Where the order sounds are turned off (1) and on (0): the trading core
// points it at its sound mute (Trade_SetSoundMute).
void Pm_SetPlaybackSoundMuteFun(std::function<void(int)> mute);
// The delay after each delivered tick, in ms: 100 gives 500, below 100 the
// speed itself, above 100 the speed + 400.
int Pm_PlaybackDelayMs(int speed);
void Pm_PausePlayback(PolicyOwnerKey ptr);
void Pm_ResumePlayback(PolicyOwnerKey ptr);
// Stops the view's playback (0: the view started last) and waits for its
// thread to end; a paused playback is released first.
void Pm_StopPlayback(PolicyOwnerKey ptr);
bool Pm_IsPlaybackStopped(PolicyOwnerKey ptr);
bool Pm_IsPlaybackPaused(PolicyOwnerKey ptr);
// True while any view plays (running and not paused).
bool Pm_IsPlaybackRunning();
PlaybackStatus Pm_GetPlaybackStatus(PolicyOwnerKey ptr);
// Code and period of the playback the threads work on ("" without one).
void Pm_GetPlaybackParam(std::string& code, std::string& startTime, std::string& endTime);
// The view whose playback was started last; 0 when none.
PolicyOwnerKey Pm_GetCurrentViewPtr();
// Forgets the view started last (the host's start).
void Pm_ResetCurrentView();
// Records a playback of the files expects: the first file's records times
// the number of files; -1 for no file, 0 when the first cannot be read.
int Pm_CalMaxProgress(const std::vector<std::string>& files);

// One bar back while paused: the last bar of every live instance of the view
// and what they drew on it are removed. The instances walked; 0 when the
// store has no such view, -1 when it has no live instance, -2 without bars.
int Pm_PlayBackStepBack(PolicyOwnerKey viewKey);
// After step backs: the playback goes on from the last removed bar's time in
// the replay series, and the view owner's strategies are recomputed from
// `time` over `barCount` history bars. Nothing without a step back.
void Pm_PlayBackBack(PolicyOwnerKey ptr, PolicyOwnerKey viewKey, std::int64_t time, int barCount);

// The logic position of the playing view: the first live instance holding
// lots, else zeros; unchanged outputs when nothing plays.
void Pm_ReadPlaybackLogicPosition(int& longLots, double& longAvg, int& shortLots, double& shortAvg);

// Stops every playback and waits for the threads (the host's release).
void Pm_StopAllPlayback();
