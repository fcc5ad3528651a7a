// History playback threads and their controls.
#include "strategyhost/playback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/log.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "marketdata/replaydb.h"
#include "marketdata/tickstore.h"
#include "store_state.h"
#include "strategyhost/modal.h"
#include "strategyhost/playbacktick.h"

using host_detail::S;

namespace {

// Records a model's tick run reads at a time (one pool block).
constexpr size_t kModalReadRecords = 40000;

// One view's playback record (pbInfo).
struct PlaybackRecord {
  std::mutex lock;  // the texts, the call-back, the thread object
  std::condition_variable wake;  // a resume, a stop or a speed change
  std::atomic<int> speed{1};
  PlaybackCallback callback;
  std::thread worker;
  // True from a start until the thread has finished its ticks, not until the thread is joined. A
  // worker can therefore still be joinable while this is false, and Pm_StartHistoryPlayback
  // handles that case.
  std::atomic<bool> hasThread{false};
  // 1 from the start until a stop or the end of the data. The tick loop tests it, so clearing it
  // is how a stop reaches the thread.
  std::atomic<int> bRunning{0};
  PolicyOwnerKey ptr = 0;  // set once, when the record is made
  std::string strCode, strStartTime, strEndTime;
  std::atomic<int> state{kPlaybackPlaying};
  // -1 from a start until the first file has been counted. It is an estimate in ticks, so
  // nProgress may run past it or fall short of it.
  std::atomic<int> nMaxProgress{0};
  std::atomic<int> nProgress{0};
  std::atomic<int> nKlineCycle{0};
};

// The one table behind the functions below. Records are held by pointer and stay for the life of
// the program, so a reference from Record() remains valid after the map's lock is released.
struct PlaybackMap {
  std::mutex lock;
  std::map<PolicyOwnerKey, std::unique_ptr<PlaybackRecord>> records;  // never removed
  std::atomic<PolicyOwnerKey> currentViewPtr{0};
  // Set by a playback thread as it begins and left set at its end, so the parameter and position
  // readers go on answering for the last playback. Null until the first one.
  std::atomic<PlaybackRecord*> current{nullptr};  // the record the threads work on
  // Raised by Pm_PlayBackStepBack and consumed by Pm_PlayBackBack; a start or a stop drops it.
  std::atomic<bool> stepBack{false};
  std::atomic<double> lastBarTime{0};
  std::mutex hooksLock;
  std::function<void(int)> soundMute;

  // Threads are joined here, while the records still exist: destroying a std::thread that is still
  // joinable ends the program.
  ~PlaybackMap() { StopAll(); }
  void StopAll();
};

PlaybackMap& Map() {
  static PlaybackMap map;
  return map;
}

// Makes the record on the first request, so a mere query for a view that never played also gets
// one, with hasThread false and bRunning 0.
PlaybackRecord& Record(PolicyOwnerKey ptr) {
  PlaybackMap& m = Map();
  std::lock_guard guard(m.lock);
  auto& slot = m.records[ptr];
  if (!slot) {
    slot = std::make_unique<PlaybackRecord>();
    slot->ptr = ptr;
  }
  return *slot;
}

// "2025-03-04 09:30:00" -> "20250304": the digits, cut to a date.
std::string DateOfText(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  // A text with fewer than eight digits comes back as its digits alone, so an empty text stays
  // empty.
  return digits.size() >= 8 ? digits.substr(0, 8) : digits;
}

void CopyCode(TickValue& tick, const std::string& code) {
  // Longer codes are cut to the field's size, and the field is zero-terminated either way.
  std::snprintf(tick.instrumentCode, sizeof tick.instrumentCode, "%s", code.c_str());
}

// The data files of the period, oldest first.
std::vector<std::string> PlaybackFiles(PolicyOwnerKey owner, const std::string& code, const std::string& start,
                                       const std::string& end) {
  std::vector<std::string> files;
  // An installed history source answers in place of the server, and its order is kept as given:
  // only the server's list is reversed.
  if (PolicyHistorySource source = Pm_GetHistorySource()) {
    PolicyHistoryRequest r;
    r.kind = PolicyHistoryRequest::Period;
    r.owner = owner;
    r.code = code;
    r.start = start;
    r.end = end;
    r.unitCount = 1;
    r.unit = 't';
    source(r, files);
    return files;
  }
  // The server's day files come newest first (as the charts load history).
  Data_GetDataFromServer(1, 't', code, start, end, files, true);
  std::reverse(files.begin(), files.end());
  return files;
}

// Waits while paused; false once the playback is stopped.
bool WaitWhilePaused(PlaybackRecord& r) {
  std::unique_lock guard(r.lock);
  // State and flag are changed under this same lock by resume and stop, so a wake-up between the
  // test and the wait cannot be lost.
  r.wake.wait(guard, [&] { return r.state != kPlaybackPaused || r.bRunning == 0; });
  return r.bRunning != 0;
}

// The delay after a tick; a stop ends it early, a pause waits after it.
void Delay(PlaybackRecord& r) {
  // The speed is read once per tick. A change made during the wait does not shorten it and counts
  // from the next tick.
  const int ms = Pm_PlaybackDelayMs(r.speed);
  if (ms <= 0) return;
  std::unique_lock guard(r.lock);
  r.wake.wait_for(guard, std::chrono::milliseconds(ms), [&] { return r.bRunning == 0; });
}

// Body of a playback thread: copies the parameters, lists the files, then loads them one by one
// into the replay database and feeds their ticks out at the chosen pace. Whatever ends the loop,
// the closing steps below run and the end call-back is sent.
void PlaybackThread(PlaybackRecord& r) {
  PlaybackMap& m = Map();
  m.current = &r;
  std::string code, start, end;
  PlaybackCallback callback;
  {
    // Code, dates and call-back are copied out so that the loop runs without the lock. The
    // call-back may then pause or stop this playback, which takes the same lock.
    std::lock_guard guard(r.lock);
    r.strStartTime = DateOfText(r.strStartTime);
    r.strEndTime = DateOfText(r.strEndTime);
    code = r.strCode;
    start = r.strStartTime;
    end = r.strEndTime;
    callback = r.callback;
  }
  const PolicyOwnerKey ptr = r.ptr;
  // 0 an index series (prices only), 1 a main-contract series, 2 a contract.
  int codeClass = 2;
  if (code.find("0000") != std::string::npos) codeClass = 0;
  // Tested last, so a code holding both marks counts as a main-contract series.
  if (code.find("ZL") != std::string::npos) codeClass = 1;

  Modal_ReadModalPosition(-1);
  Kline_InitPlaybackStores(code);

  std::vector<std::string> files;
  if (Pm_HasOwner(ptr) && r.bRunning != 0) {
    files = PlaybackFiles(ptr, code, start, end);
    Pm_SetHandleDataType(ptr, REAL_DATA);
  }
  // The order matters: with no files neither database call is made, and the second is made only if
  // the first succeeded.
  if (!files.empty() && Data_HisDbInit("") && Data_SaveTvToHisDbInit(code, start, end)) {
    for (const std::string& file : files) {
      if (r.bRunning == 0) break;
      if (!Data_SaveOneFileToDb(file))
        Log_Default("Pm_StartHistoryPlayback", "回放文件%s没有存入回放数据", file.c_str());
      // Runs once, at the first file: with a list that is not empty the count is 0 or more on its
      // normal returns, so -1 does not come back.
      if (r.nMaxProgress == -1) r.nMaxProgress = Pm_CalMaxProgress(files);
      while (r.bRunning != 0) {
        // The state is looked at without the lock first, so a running playback does not lock here
        // for each tick. A stop during the pause leaves the loop.
        if (r.state == kPlaybackPaused && !WaitWhilePaused(r)) break;
        TickValue tick;
        // No further tick ends this file only; the outer loop goes on with the next one.
        if (!Data_ReadNextTickFromDb(tick)) break;
        if (codeClass == 0) {
          // An index tick gets both quotes from its last price: a close of 3500.2 gives buy and
          // sell 3500.2, with 10000 on each side.
          tick.buyPrice = tick.sellPrice = tick.close;
          tick.buyVolume = tick.sellVolume = 10000.0;
        }
        CopyCode(tick, code);
        // Readers copy the tick whole, never half of one and half of the next.
        Pm_SetPlaybackTick(tick);
        // The strategies are calculated last, once the shared tick, the K-line stores and the
        // call-back have had this tick. Moving the calculation up would let it run against the
        // previous tick's data.
        Kline_AddHisDataPlayback(tick);
        Kline_AddPlaybackTick(tick);
        if (callback) callback(kPlaybackTick, &tick, ptr);
        Pm_UpdateImport(tick);
        Pm_PlayBackCalPolicy(ptr, tick);
        Delay(r);
        ++r.nProgress;
      }
    }
  }

  // Puts the progress at its end even after a stop or a miscounted estimate. If no file was
  // played, the maximum is still -1 and the progress becomes -1 too.
  r.nProgress = r.nMaxProgress.load();
  {
    std::lock_guard guard(r.lock);
    r.bRunning = 0;
    r.state = kPlaybackEnded;
  }
  r.wake.notify_all();
  // Cleared before the end call-back, so that a call-back which starts the next playback is not
  // refused for a running thread.
  r.hasThread = false;
  Kline_ReleasePlaybackStores();
  // The end comes with a null tick, so a call-back must look at the event before it reads the
  // tick.
  if (callback) callback(kPlaybackEnd, nullptr, ptr);
  Pm_SetHandleDataType(ptr, REAL_DATA);
}

// Ends one playback and waits for its thread. The thread object is moved out under the lock but
// joined after it is released, because the ending thread takes that lock itself and would
// otherwise never finish.
void StopRecord(PlaybackRecord& r) {
  std::thread worker;
  {
    std::lock_guard guard(r.lock);
    if (r.hasThread) {
      // A paused playback is released first, then ended.
      if (r.state == kPlaybackPaused) r.state = kPlaybackPlaying;
      if (r.state == kPlaybackPlaying) r.bRunning = 0;
    }
    // From the thread's own call-back the flag is all: the thread ends after it.
    if (r.worker.joinable() && r.worker.get_id() != std::this_thread::get_id()) worker = std::move(r.worker);
  }
  r.wake.notify_all();
  // No window messages are processed meanwhile: the call-back never waits on this thread.
  if (worker.joinable()) worker.join();
}

void PlaybackMap::StopAll() {
  // The pointers are gathered first and the map's lock let go: a call-back still running may ask
  // for a record, which needs that lock, while StopRecord waits for its thread.
  std::vector<PlaybackRecord*> all;
  {
    std::lock_guard guard(lock);
    for (auto& [key, record] : records) all.push_back(record.get());
  }
  for (PlaybackRecord* r : all) StopRecord(*r);
}

}  // namespace

// Starts a view's playback on its own thread. Returns false when one is already running for that
// view or when the thread cannot be created.
bool Pm_StartHistoryPlayback(PolicyOwnerKey ptr, const std::string& code, const std::string& startTime,
                             const std::string& endTime, int speed, PlaybackCallback callback, int klineCycle) {
  Log_Default("Pm_StartHistoryPlayback", "Pm_StartHistoryPlayback 回放的时间为startTime=%s endTime=%s",
              startTime.c_str(), endTime.c_str());
  PlaybackMap& m = Map();
  m.currentViewPtr = ptr;
  m.stepBack = false;
  // Gives the modal side the position held by the playing strategies. The number passed in is
  // ignored and the answer is true even when there is no position.
  Modal_SetPlaybackLogicReader([](int, AutoTradeParam& record) {
    Pm_ReadPlaybackLogicPosition(record.nLogicLongPosition, record.dLogicLongPositionAvgPrice,
                                 record.nLogicShortPosition, record.dLogicShortPositionAvgPrice);
    return true;
  });
  PlaybackRecord& r = Record(ptr);
  std::thread last;
  {
    std::lock_guard guard(r.lock);
    if (r.hasThread) return false;
    // The thread of the last playback has ended, or ends right after its
    // call-back: it is joined without the record's lock, which the call-back
    // may take.
    if (r.worker.joinable()) {
      if (r.worker.get_id() == std::this_thread::get_id())
        r.worker.detach();  // a start from that call-back: the thread ends by itself
      else
        last = std::move(r.worker);
    }
  }
  if (last.joinable()) last.join();
  std::lock_guard guard(r.lock);
  // Tested again because the lock was free during the join, and another start may have come in
  // meanwhile.
  if (r.hasThread) return false;
  // The fields are filled before the thread exists, and the lock is held until this function
  // returns, so the thread's first copy sees them complete.
  r.bRunning = 1;
  // Only clamped here, not halved as in Pm_SetPlaybackSpeed: a start with 20 keeps 20, while
  // setting 20 later gives 10.
  r.speed = std::clamp(speed, 0, kPlaybackMaxSpeed);
  r.strCode = code;
  r.strStartTime = startTime;
  r.strEndTime = endTime;
  r.callback = std::move(callback);
  r.state = kPlaybackPlaying;
  r.nProgress = 0;
  r.nMaxProgress = -1;
  r.nKlineCycle = klineCycle;
  r.hasThread = true;
  try {
    r.worker = std::thread([&r] { PlaybackThread(r); });
  } catch (const std::system_error&) {
    // Taken back so that a later start is not refused for a thread that never ran.
    r.hasThread = false;
    r.bRunning = 0;
    return false;
  }
  return true;
}

// Returns the speed really set. Values under 30 are halved and a resulting 1 becomes 0: 50 stays
// 50, 20 gives 10, 3 gives 1 and then 0, and -5 ends at 0.
int Pm_SetPlaybackSpeed(PolicyOwnerKey ptr, int speed) {
  if (speed > kPlaybackMaxSpeed) speed = kPlaybackMaxSpeed;
  if (speed < 30) speed /= 2;
  if (speed < 0) speed = 0;
  if (speed == 1) speed = 0;
  PlaybackRecord& r = Record(ptr);
  r.speed = speed;
  r.wake.notify_all();
  std::function<void(int)> mute;
  {
    PlaybackMap& m = Map();
    std::lock_guard guard(m.hooksLock);
    // Copied so that the hook is called without the lock and may itself install another hook.
    mute = m.soundMute;
  }
  // The test uses the halved value: asking for 19 gives 9 and mutes, asking for 20 gives 10 and
  // does not.
  if (mute) mute(speed < 10 ? 1 : 0);
  Log_Default("Pm_SetPlaybackSpeed", "speed=%d\r\r\n", speed);
  return speed;
}

// A larger speed means a longer wait. Under 100 it is the number of milliseconds itself, from 100
// on 400 is added: 99 waits 99 ms, 100 waits 500, 101 waits 501.
int Pm_PlaybackDelayMs(int speed) {
  if (speed == 100) return 500;
  if (speed < 100) return std::max(speed, 0);
  return speed + 400;
}

void Pm_SetPlaybackSoundMuteFun(std::function<void(int)> mute) {
  PlaybackMap& m = Map();
  std::lock_guard guard(m.hooksLock);
  m.soundMute = std::move(mute);
}

void Pm_PausePlayback(PolicyOwnerKey ptr) {
  PlaybackRecord& r = Record(ptr);
  std::lock_guard guard(r.lock);
  // No wake-up is needed: the thread sees the state before it reads its next tick, so the tick in
  // hand is still completed.
  if (r.hasThread && r.state == kPlaybackPlaying) r.state = kPlaybackPaused;
}

void Pm_ResumePlayback(PolicyOwnerKey ptr) {
  PlaybackRecord& r = Record(ptr);
  {
    std::lock_guard guard(r.lock);
    if (!r.hasThread || r.state != kPlaybackPaused) return;
    r.state = kPlaybackPlaying;
  }
  r.wake.notify_all();
}

void Pm_StopPlayback(PolicyOwnerKey ptr) {
  PlaybackMap& m = Map();
  Log_Default("Pm_StopPlayback", "Pm_StopPlayback ptr=%llx g_currentViewPtr=%llx\r\n",
              static_cast<unsigned long long>(ptr), static_cast<unsigned long long>(m.currentViewPtr.load()));
  // 0 stands for the view of the latest start; if that has been reset too, nothing is stopped.
  if (ptr == 0) ptr = m.currentViewPtr;
  if (ptr == 0) return;
  StopRecord(Record(ptr));
  m.currentViewPtr = 0;
  m.stepBack = false;
}

void Pm_StopAllPlayback() { Map().StopAll(); }

bool Pm_IsPlaybackStopped(PolicyOwnerKey ptr) {
  const PlaybackRecord& r = Record(ptr);
  // The thread flag is needed beside the state, because a record that never played starts out with
  // the playing state.
  return !r.hasThread || r.state == kPlaybackEnded;
}

bool Pm_IsPlaybackPaused(PolicyOwnerKey ptr) {
  const PlaybackRecord& r = Record(ptr);
  return r.hasThread && r.state == kPlaybackPaused;
}

bool Pm_IsPlaybackRunning() {
  PlaybackMap& m = Map();
  std::lock_guard guard(m.lock);
  // Paused playbacks do not count as running here.
  for (const auto& [key, r] : m.records)
    if (r->bRunning != 0 && r->state == kPlaybackPlaying) return true;
  return false;
}

PlaybackStatus Pm_GetPlaybackStatus(PolicyOwnerKey ptr) {
  PlaybackRecord& r = Record(ptr);
  std::lock_guard guard(r.lock);
  PlaybackStatus s;
  s.speed = r.speed;
  s.state = r.state;
  s.running = r.bRunning != 0;
  s.hasThread = r.hasThread;
  s.nMaxProgress = r.nMaxProgress;
  s.nProgress = r.nProgress;
  s.nKlineCycle = r.nKlineCycle;
  s.strCode = r.strCode;
  s.strStartTime = r.strStartTime;
  s.strEndTime = r.strEndTime;
  return s;
}

void Pm_GetPlaybackParam(std::string& code, std::string& startTime, std::string& endTime) {
  PlaybackRecord* r = Map().current;
  if (r == nullptr) {
    code.clear();
    startTime.clear();
    endTime.clear();
    return;
  }
  std::lock_guard guard(r->lock);
  code = r->strCode;
  startTime = r->strStartTime;
  endTime = r->strEndTime;
}

PolicyOwnerKey Pm_GetCurrentViewPtr() { return Map().currentViewPtr; }

// Only forgets the view; its playback goes on, but Pm_StopPlayback(0) no longer finds it.
void Pm_ResetCurrentView() { Map().currentViewPtr = 0; }

// Estimates the ticks of all files from the size of the first: 20000 records in it and 3 files
// give 60000. Returns -1 for an empty list and 0 when the file cannot be opened or measured.
int Pm_CalMaxProgress(const std::vector<std::string>& files) {
  if (files.empty()) return -1;
  const std::string path = Data_AbsolutePath(files.front());
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    Log_Default("Pm_CalMaxProgress", "文件%s出错", files.front().c_str());
    return 0;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  if (size < 0) return 0;
  return static_cast<int>(size / static_cast<long>(sizeof(TickValue))) * static_cast<int>(files.size());
}

// Takes the last bar off the view's strategies and their drawn lines. Returns 0 if the view has no
// instances, -1 if none is live, -2 if the first live one has no bars, otherwise the number of
// live ones, including those skipped as not runnable.
int Pm_PlayBackStepBack(PolicyOwnerKey viewKey) {
  PlaybackMap& m = Map();
  m.stepBack = true;
  std::lock_guard guard(Pm_HostLock());
  const auto run = S().runListMap.find(viewKey);
  if (S().instanceMap.count(viewKey) == 0) return 0;
  std::vector<PolicyInstanceInfo*> live;
  if (run != S().runListMap.end())
    for (int index : run->second)
      if (PolicyInstanceInfo* e = host_detail::FindLive(viewKey, index)) live.push_back(e);
  if (live.empty()) return -1;
  const PolicyInstanceInfo& first = *live.front();
  if (first.formulaDataVec.empty() || first.formulaDataVec.front()->KBarData.empty()) return -2;
  // The first live strategy's last bar sets the time for all of them; it is read before the loop
  // below removes that bar.
  const double lastTime = first.formulaDataVec.front()->KBarData.back().tradeTime;
  m.lastBarTime = lastTime;

  for (PolicyInstanceInfo* e : live) {
    if (!Pm_IsRunnable(*e, 1)) continue;
    IndicatorInfo* info = e->indicatorInfo;
    const int lines = info != nullptr ? info->nArryTargetSize : 0;
    for (int i = 0; i < lines; ++i) {
      IndicatorProperty& line = info->arryTarget[i];
      switch (line.targetStyle) {
        case DRAW_K_LINE:
          if (line.KBarTypeVecPtr != nullptr && !line.KBarTypeVecPtr->empty()) {
            // A record's own bars are taken through the record, which keeps their count.
            const auto owner = std::find_if(e->formulaDataVec.begin(), e->formulaDataVec.end(),
                                            [&](const FormulaDataFunClass* r) { return r->KBarData.Holds(line.KBarTypeVecPtr); });
            if (owner != e->formulaDataVec.end())
              (*owner)->KBarData.pop_back();
            else
              line.KBarTypeVecPtr->pop_back();
          }
          break;
        case DRAW_CURVE:
          if (line.CurveTypeVecPtr != nullptr && !line.CurveTypeVecPtr->empty()) line.CurveTypeVecPtr->pop_back();
          break;
        case DRAW_ICON:
          // Icons and trades need not exist for each bar, so the last one goes only if it lies on
          // the removed bar. An icon from an earlier bar stays. Bars and curve points above are
          // removed without this test.
          if (line.IconTypeVecPtr != nullptr && !line.IconTypeVecPtr->empty() &&
              line.IconTypeVecPtr->back().m_time == lastTime)
            line.IconTypeVecPtr->pop_back();
          break;
        case DRAW_TRADE:
          if (line.TradeDataVecPtr != nullptr && !line.TradeDataVecPtr->empty() &&
              line.TradeDataVecPtr->back().tradeTime == lastTime)
            line.TradeDataVecPtr->pop_back();
          break;
        default:
          break;
      }
    }
    // A K-line first line is the record's own bars, which it took already.
    const bool firstIsBars = lines > 0 && info->arryTarget[0].targetStyle == DRAW_K_LINE;
    if (!firstIsBars && !e->formulaDataVec.empty() && !e->formulaDataVec.front()->KBarData.empty())
      e->formulaDataVec.front()->KBarData.pop_back();
  }
  return static_cast<int>(live.size());
}

void Pm_PlayBackBack(PolicyOwnerKey, PolicyOwnerKey viewKey, std::int64_t time, int barCount) {
  PlaybackMap& m = Map();
  // Reads and clears the flag in one step, so one step back leads to one recalculation even if two
  // calls arrive together.
  if (!m.stepBack.exchange(false)) return;
  const int index = Data_ReadIndexFromTradeTimeFromDb(m.lastBarTime);
  Log_Default("Pm_PlayBackBack", "index=%d", index);
  Pm_ClearPolicyBars(viewKey);
  Pm_UseHisCalPolicyFromKbarNum(viewKey, time, barCount, HIS_DATA);
}

// Reports the first live strategy that holds a position, not a sum: if the first is flat and the
// second has 2 long, the second's figures come back. Without a position the results are zero;
// before any playback they are left untouched.
void Pm_ReadPlaybackLogicPosition(int& longLots, double& longAvg, int& shortLots, double& shortAvg) {
  const PlaybackRecord* r = Map().current;
  if (r == nullptr) return;
  longLots = shortLots = 0;
  longAvg = shortAvg = 0;
  std::lock_guard guard(Pm_HostLock());
  const auto run = S().runListMap.find(r->ptr);
  if (run == S().runListMap.end()) return;
  for (int index : run->second) {
    if (host_detail::FindLive(r->ptr, index) == nullptr) continue;
    int l = 0, s = 0;
    double la = 0, sa = 0;
    Pm_ReadPolicyLogicPosition(r->ptr, index, l, la, s, sa);
    if (l == 0 && s == 0) continue;
    longLots = l;
    longAvg = la;
    shortLots = s;
    shortAvg = sa;
    return;
  }
}

// Plays the files through a model's strategies at full speed on the calling thread. It uses no
// playback record, so pause, stop and progress do not apply, and it returns when the files are
// done.
void Pm_HistoryPlaybackForModal(PolicyOwnerKey key, const std::string& code, const std::string& start,
                                const std::string& end, int cycle, int policyId) {
  const char* fn = "Pm_HistoryPlaybackForModal";
  std::string seriesKey = Kline_MakeKey(code, cycle, NOW_PRICE, REAL_DATA, key);
  {
    // The store the model's strategy reads its bars from.
    std::lock_guard guard(Pm_HostLock());
    const auto run = S().runListMap.find(key);
    if (run == S().runListMap.end()) return;
    for (int index : run->second) {
      const PolicyInstanceInfo* e = host_detail::FindLive(key, index);
      if (e == nullptr || e->formulaDataVec.empty()) continue;
      // The first live strategy with data decides; if its handle is empty, the key made above
      // stays in use.
      if (!e->formulaDataVec.front()->m_kDataHandle.empty()) seriesKey = e->formulaDataVec.front()->m_kDataHandle;
      break;
    }
  }
  const std::vector<std::string> files = PlaybackFiles(key, code, start, end);
  // Set for the length of the run. The branches below all lead to the last line, which sets it
  // back, so a new early return here would leave the view on history data.
  Pm_SetHandleDataType(key, HIS_DATA);
  char* block = files.empty() ? nullptr : Pm_GetBigBuffer();
  if (block != nullptr) {
    auto* records = reinterpret_cast<TickValue*>(block);
    for (const std::string& file : files) {
      if (Data_DownloadFileFromFileName(file) != 1) continue;
      std::memset(block, 0, kModalReadRecords * sizeof(TickValue));
      std::FILE* f = std::fopen(Data_AbsolutePath(file).c_str(), "rb");
      if (f == nullptr) {
        Log_Default(fn, "<%s>: 文件打开错误", fn);
        continue;
      }
      for (;;) {
        // Counts whole records, so a file of 100000 is read as 40000, 40000 and 20000, and the
        // following 0 ends it.
        const size_t count = std::fread(records, sizeof(TickValue), kModalReadRecords, f);
        if (count == 0) {
          Log_Default(fn, "<%s>: 一个文件评测完毕", fn);
          break;
        }
        for (size_t i = 0; i < count; ++i) {
          TickValue& tick = records[i];
          CopyCode(tick, code);
          // The tick enters the bar store and the imports before the strategy calculation, which
          // is thus run with this tick already in place.
          Kline_AddTick(seriesKey, tick);
          Pm_UpdateImportForPolicy(policyId, tick);
          Pm_UpdateImport(tick);
          Pm_ModalPlayBackCalPolicy(key, tick);
        }
      }
      std::fclose(f);
    }
    Pm_ReleaseBigBuffer(block);
  } else if (!files.empty()) {
    Log_Default(fn, "<%s>: 没有可用的内存块,不回放", fn);
  }
  Pm_SetHandleDataType(key, REAL_DATA);
}
