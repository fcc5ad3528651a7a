// The tick replay engine of the market replay program: `CHandleTickClass`
// turns the daily tick files of one or more contracts into one stream of
// ticks in trade-time order and hands it, tick by tick and at the chosen
// speed, to everything that sees live ticks in the terminal: the trading
// core (local matching, condition orders, position profits), the K-line
// store, the replay window's call-back, the imported indicators and the
// replay's strategies.
//
// Two workers: the fetcher ("获取TICK数据线程") makes the files of the next
// replay day available on disk (at most one day ahead of the sender), reads
// the whole day of all contracts and orders it by time (1e-8 s tolerance, a
// stable sort on a small key array); the sender ("发送TICK数据线程") only
// dispatches it, so reading overlaps with the dispatch of the day before (two
// day buffers, their room reused). The workers meet on a condition variable
// (no polling), run at normal priority, and Stop joins both without a fixed
// sleep. Replay day i is the i-th trading date found among the contracts'
// files ("hisdata/t/<code>-t-<day>.dat", listed by the history-data service
// without fetching); each contract contributes its file of that date, if it
// has one, so a contract listed or expiring inside the range joins only on
// its own dates and the clock never runs backwards. Ticks of equal time keep
// contract order (codes ascending), then their order in the file, so a
// replay repeats exactly.
//
// One tick's steps, in this order, on the sender thread: the quote to the
// trading core (Trade_PushQuote), the contract's last tick, the replay clock,
// the K-line store (Kline_AddHisDataPlayback), the call-back (kind 0), the
// imported indicators (Pm_UpdateImport), the strategies under the owner key
// (Pm_PlayBackCalPolicy), the wait that the speed asks for (cut short by a
// stop). The end notice
// (kind 1, an all-zero record) follows the last day, or comes at once when
// no contract has a file in the range.
//
// Every outside step goes through `TickReplaySteps`; the defaults are the
// framework's functions, tests and benchmarks put in their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "formula/public.h"
#include "foundation/loopthread.h"

// The owner key of the strategies a replay recalculates per tick.
using ReplayOwnerKey = std::int64_t;

// Kind 0 a tick, kind 1 the end of the replay (an all-zero record).
inline constexpr int kReplayTick = 0;
inline constexpr int kReplayEnd = 1;
using PlayBackTickFun = std::function<void(int kind, const TickValue* tick, ReplayOwnerKey owner)>;

// What starts a replay.
struct PlaybackStartParam {
  std::vector<std::string> codes;  // duplicates allowed: each code is replayed once
  std::string startDay;            // YYYYMMDD
  std::string endDay;              // YYYYMMDD
  int speed = 100;
  PlayBackTickFun tickFun;         // may be empty
  ReplayOwnerKey owner = 0;        // the strategies' owner key
};

// The engine's outside steps.
struct TickReplaySteps {
  // A contract's daily tick files for its trading days in the range, without
  // fetching missing ones (any order).
  std::function<void(const std::string& code, const std::string& start, const std::string& end,
                     std::vector<std::string>& files)>
      listFiles;
  // Makes a listed file available on disk (fetches it when missing); its
  // result is not examined: a file that did not arrive gives no ticks.
  std::function<void(const std::string& path)> fetchFile;
  std::function<void(const TickValue& tick)> pushQuote;       // the trading core
  std::function<void(const TickValue& tick)> addKline;        // the K-line store
  std::function<void(const TickValue& tick)> recalcImports;   // imported indicators
  std::function<void(ReplayOwnerKey owner, const TickValue& tick)> runStrategies;
  // Called only when the state changes: muted while the pause is below 10 ms
  // (speeds 91 to 100). The framework's Trade_SetSoundMute also switches the
  // trading core's instant playback fills: muted, a strategy's order fills at
  // once against the current tick (at the counter price, never worse);
  // otherwise it waits in the local matcher for a later tick.
  std::function<void(bool mute)> setSoundMute;
  std::function<void(int state)> setRunState;   // at every start, with 2
  // The pause after a tick; the default sleeps, cut short by Stop.
  std::function<void(int ms)> wait;

  // The framework's functions (the default wait is empty: the engine's own).
  static TickReplaySteps Framework();
};

class CHandleTickClass {
 public:
  // The engine of the process.
  static CHandleTickClass& Instance();

  CHandleTickClass();
  ~CHandleTickClass();
  CHandleTickClass(const CHandleTickClass&) = delete;
  CHandleTickClass& operator=(const CHandleTickClass&) = delete;

  // Replaces the outside steps (only while no replay runs); members left
  // empty keep the framework's.
  void SetSteps(TickReplaySteps steps);

  // Prepares the day plan and starts both workers. Made from the idle state:
  // a running replay is stopped first.
  void StartPlayBack(const PlaybackStartParam& param);
  void TogglePause();
  // Ends a replay: both workers are stopped and joined; a second call, or a
  // call while idle, returns at once.
  void Stop();
  void SetSpeed(int speed);
  void GetProgress(int& dayCount, int& daysSent) const;
  // The trading date of each replay day of the current or last replay.
  std::vector<std::string> GetDayDates() const;
  // The contract's last tick of this replay (or of the last one, after its
  // end); false, `out` untouched, when it has had none.
  bool GetCodeLastTick(const std::string& code, TickValue& out) const;
  // Whether the replay clock (CurTickTime), as a local time of day, lies in
  // one of the contract's trading-time segments (InstrumentClass::
  // IsInTradeTime); false before the first tick. Any thread.
  bool IsTradeTime(const std::string& code) const;
  bool IsPause() const { return m_bPause; }
  // Set by StartPlayBack, cleared only by Stop (still set after the end notice).
  bool IsRunning() const { return m_bRunning; }
  // The trade time of the last dispatched tick of this replay (0 before its
  // first; kept after its end).
  double CurTickTime() const { return m_dCurTickTime; }
  // Registers PlayBackLastTickFun with the trading core.
  void SetLastTickFun();

  // The pause after a tick at `speed`: 100 - speed ms for 1..100, else 500.
  static int DelayForSpeed(int speed);
  // Reads one daily tick file into `day`, each record taking `code`;
  // returns the records appended. A file under 1024 bytes holding "404 Not"
  // is deleted; one that is not whole records of finite numbers gives none
  // (logged); a trailing partial record of a larger file is ignored.
  static int ReadTickFile(const std::string& code, const std::string& path, std::vector<TickValue>& day);
  // The trading date in a day file's name ("...-t-20250303.dat" -> "20250303").
  static std::string DayOfFile(const std::string& path);

 private:
  struct DayFile {
    int contract;  // index into m_codes
    std::string path;
  };
  struct Day {
    std::string date;
    std::vector<DayFile> files;  // contract order, then list order
  };
  // One replay day read and ordered: the records, the contract of each, and
  // the dispatch order.
  struct DayBuffer {
    struct Key {
      double time;
      std::uint32_t index;
    };
    std::vector<TickValue> ticks;
    std::vector<std::uint32_t> contractOf;
    std::vector<Key> order;
  };

  bool FetchStep();
  bool SendStep();
  void SendEnd();
  void Dispatch(const TickValue& tick, TickValue* last);
  void WaitBySpeed();
  // Waits until `ms` after the last tick's due time (the pace holds however
  // late a wake-up comes; a sender more than a tick behind, after a pause or
  // a slow day, starts again from now), or less when the replay is stopped.
  void StoppableWait(int ms);

  TickReplaySteps m_steps;
  LoopThreadClass m_sender;
  LoopThreadClass m_fetcher;

  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bPause{false};
  std::atomic<bool> m_bStop{true};
  std::atomic<int> m_nSpeed{100};
  std::atomic<int> m_nDayCount{0};
  std::atomic<int> m_nGetDay{0};
  std::atomic<int> m_nSendDay{0};
  std::atomic<double> m_dCurTickTime{0};
  std::optional<bool> m_muted;  // sender only; unknown at each start
  std::optional<std::chrono::steady_clock::time_point> m_nextDue;  // sender only; none at each start

  // Written only while neither worker runs.
  std::string m_startDay, m_endDay;
  PlayBackTickFun m_pTickFun;
  ReplayOwnerKey m_nPolicyKey = 0;
  std::vector<std::string> m_codes;
  std::map<std::string, std::vector<std::string>> m_codeFileMap;
  std::vector<Day> m_days;

  // The workers' meeting point: the days made ready, pause and stop.
  mutable std::mutex m_flowLock;
  std::condition_variable m_flow;
  std::map<int, bool> m_dayReadyMap;
  std::map<int, std::unique_ptr<DayBuffer>> m_dayBuffers;  // read by the fetcher, taken by the sender
  std::vector<std::unique_ptr<DayBuffer>> m_spare;          // dispatched days, their room kept

  mutable std::mutex m_lastTickLock;
  std::map<std::string, TickValue, std::less<>> m_lastTickMap;  // this replay's; kept after its end
  std::vector<TickValue*> m_lastTickOf;                         // per contract, into the map
};

// The trading core's source of a contract's latest price in history
// playback: the contract's last replayed tick, an all-zero record without one.
void PlayBackLastTickFun(TickValue& out, const std::string& code);
