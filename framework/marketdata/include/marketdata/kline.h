// K-line bars: the bar builder `KLine` of one contract, period and price
// series, and the process-wide K-line stores (`Kline_*`) that strategies,
// indicators, history playback and the playback recorder work on.
//
// A bar's `tradeTime` is its bar key: the start of its slot in the trading
// day's bar time table (marketdata/tradingtime.h), not the time of its first
// tick. The builder rebuilds the table whenever a time leaves it, which is how
// bars follow sessions, night sessions, breaks, week-ends and holidays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "foundation/timeutil.h"
#include "marketdata/tradingtime.h"
#include "platform/memory.h"

struct QuoteRecord;
struct DayFileStamp;
class FormulaDataFunClass;

// Room for bars that the caller writes before reading: growing it writes
// nothing (a bar is a plain record), so a history read from files into it
// is written once, by the read. A long room comes straight from the kernel
// (whole pages, page-aligned), so that a kept copy of a history's files can
// be mapped into it in place of reading them (JoinedHistory).
template <typename T>
struct UnsetRoomAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetRoomAllocator<U>;
  };
  UnsetRoomAllocator() = default;
  template <typename U>
  UnsetRoomAllocator(const UnsetRoomAllocator<U>&) noexcept {}
  static bool Long(std::size_t n) { return n >= plat::kPrefaultBytes / sizeof(T); }
  T* allocate(std::size_t n) {
    if (!Long(n)) return std::allocator<T>::allocate(n);
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* room = plat::MapRoom(n * sizeof(T));
    if (room == nullptr) throw std::bad_alloc();
    return static_cast<T*>(room);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!Long(n)) return std::allocator<T>::deallocate(p, n);
    plat::UnmapRoom(p, n * sizeof(T));
  }
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// History bars of a store. They are kept oldest first, as the files hold
// them and as a formula reads them, so a history file is read straight into
// its place and read in place; indexes count from the newest (0). The newest
// ones leave for the live part by shortening the series, which costs nothing
// however long the history. The bars may be a read-only series shared with
// other stores that loaded the same history (`share`); such bars are never
// written: a store that adds to them takes a copy of its own first.
class HistoryBars {
 public:
  using Bars = std::vector<TickValue, UnsetRoomAllocator<TickValue>>;  // oldest first
  using Shared = std::shared_ptr<const Bars>;
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  // 0 is the newest bar.
  const TickValue& operator[](size_t i) const { return bars()[m_size - 1 - i]; }
  const TickValue& front() const { return bars()[m_size - 1]; }
  const TickValue& back() const { return bars()[0]; }  // the oldest
  // The bars, oldest first.
  const TickValue* oldest_first() const { return bars().data(); }
  // A block of older bars, given oldest first.
  void append_older(const TickValue* bars, int count);
  // Bars older than those held, oldest first, moved in front of them (the
  // room of `older` is kept when the store holds none). `mapped`: the room
  // reads a kept file (JoinedHistory), so it is never kept for another load.
  void prepend(Bars&& older, bool mapped = false);
  void drop_newest(size_t count);
  void clear();
  // Reads `bars` in place of any bars held.
  void share(Shared bars);
  // The bars as a read-only series other stores can share; null once the
  // newest have left for the live part.
  Shared shared();
  bool is_shared() const { return m_shared != nullptr; }
  // The shared series read now (null when the bars are the store's own); its
  // first size() bars are this store's history.
  const Shared& shared_bars() const { return m_shared; }
  // Room for `count` bars from the rooms runners keep, else fresh room
  // (prefaulted when long); size 0.
  static Bars Room(size_t count);

 private:
  const Bars& bars() const { return m_shared ? *m_shared : m_bars; }
  // Bars of its own before a write.
  void own();
  // Holds no bars of its own; keeps their room unless it reads a kept file.
  void EmptyOwn();
  Bars m_bars;
  Shared m_shared;
  size_t m_size = 0;  // the bars held: the first m_size of bars()
  bool m_whole = true;  // none of its newest bars has left
  bool m_mapped = false;  // m_bars' room reads a kept file
};

// While a runner lives it holds a `HistoryRoomScope`: the room of a long
// history its store let go (the last run's) is kept for the next load, which
// takes it, emptied, instead of fresh memory (a page fault and a cleared page
// every 4 KiB, on a busy machine as slow as running the strategy over the
// bars). At most one room is kept per live scope; they go with the last one.
class HistoryRoomScope {
 public:
  HistoryRoomScope();
  ~HistoryRoomScope();
  HistoryRoomScope(const HistoryRoomScope&) = delete;
  HistoryRoomScope& operator=(const HistoryRoomScope&) = delete;
};
// The rooms kept now.
size_t Kline_SpareHistoryRooms();

class KLine {
 public:
  KLine(const std::string& code, int cycle, int priceType, int useAllTicks);

  // One live or replayed tick; its tradeTime becomes the bar key when it opens a bar.
  // A tick older than the last live bar's start is refused (logged once).
  void add_tick(TickValue& tick);
  // One finer bar (period conversion of bar files).
  void add_his_bar(const TickValue& bar);
  void insert_k_bar(std::int64_t key, std::uint32_t volume, std::int32_t interest, double price);
  // Makes sure the bar time table covers `t`.
  bool make_code_time(int cycle, std::int64_t t, bool checkFirst);
  bool find_bar(std::int64_t t, std::int64_t& key, std::int64_t& start, std::int64_t& end);
  // Blocks of history bars, oldest first, given from the newest block back.
  void add_his_block(const TickValue* bars, int count);
  void add_his_block_overlapping(const TickValue* bars, int count);
  // History bar files (given oldest first) read into the history's room,
  // taken as blocks of at most `blockBars` bars from each file's end back,
  // newest file first, through add_his_block(_overlapping) would take them:
  // a file that cannot be read whole is left out. `stamps`, when given, are
  // the files as the caller just looked them up (one a path; otherwise each
  // is sized here); a long history with stamps is mapped from its kept file
  // when there is one, and kept for the next load when not (JoinedHistory).
  void load_his_files(const std::vector<std::string>& paths, bool overlapping, size_t blockBars,
                      const std::vector<DayFileStamp>* stamps = nullptr);
  // History loaded elsewhere (newest first) in place of the store's own; the
  // store must hold no bars.
  void share_his(HistoryBars::Shared bars);
  void clear();
  void reset_time();

  std::string m_strExchange;
  std::string m_strCode;
  std::string m_strProduct;
  std::string m_strSourceCode;
  std::int32_t m_nCycle = 1;
  std::int32_t m_nPriceType = NOW_PRICE;
  std::vector<TickValue> m_vecKBar;     // live bars, oldest first
  HistoryBars m_vecHisKBar;             // history bars, newest first
  std::int64_t m_tHisOldest = 0;
  std::int64_t m_tHisNewest = 0;
  std::int32_t m_bUseAllTicks = 0;
  BarTimeTable m_mapBarTime;
  std::int64_t m_tBuiltDay = 0;
  std::int64_t m_tBarEnd = 0;
  std::int32_t m_nLastVolume = -1;

 private:
  // The day that showed no bar in any attempt of a rebuild (0 = none).
  std::int64_t m_tNoTableDay = 0;
  // The start of the interval of the last live bar; a tick older than it is
  // refused (m_bOldTickLogged: the refusal was logged).
  std::int64_t m_tLiveBarStart = 0;
  bool m_bOldTickLogged = false;
  // The start of the day of the ticks that come, one local-time conversion
  // a day rather than one a tick on a day without a bar table.
  DayStartCache m_dayStart;
  void update_k_bar(TickValue& tick, std::uint32_t volume, std::int32_t interest, double price);
  void merge_his_k_bar(std::int64_t t, std::uint32_t volume, std::int32_t interest, const TickValue& bar);
  void build_table(std::int64_t day);
  // Whether a history block (oldest first) is older than the history held,
  // and the held span once it is taken.
  bool takes_his_block(const TickValue* bars, int count, bool overlapping) const;
  void note_his_block(const TickValue* bars, int count);
};

class KLineStore {
 public:
  KLineStore(const std::string& code, int cycle, int priceType, int dataType, int flag);

  // Appends the whole series, oldest first, to the consumer's bars.
  void CopyKLine(FormulaDataFunClass& consumer);
  // Joins the newest history bar with the live part (a bar in both counts
  // once; a live part that starts before history ends cuts the history).
  void JoinParts();
  // Bars [from, from + count) of the joined series, oldest first; the number copied.
  size_t ReadJoined(size_t from, TickValue* out, size_t count) const;
  bool UpdateKLine(FormulaDataFunClass& consumer, std::vector<TickValue>& out);

  std::unique_ptr<KLine> m_pKLine;
  std::int32_t m_nRefCount = 1;
  std::int32_t m_nCycle = 0;
  std::string m_strCode;
  std::int32_t m_nDataType = REAL_DATA;
  std::int32_t m_nFlag = 0;
};

// --- lifecycle ---
// Loads the trading-time rules and empties the store map; starts the
// cached-quote worker when a quote-subscription service is registered.
void Kline_Init();
// Stops the cached-quote worker, destroys every store, the rules and the tick
// store; no thread of the module is left afterwards.
void Kline_Release();
// Replace the start and stop of the cached-quote worker (default: the worker
// of DataClass_Instance); empty functions restore the default.
void Kline_SetWorkerHooks(std::function<void()> start, std::function<void()> stop);

// --- stores ---
std::string Kline_MakeKey(const std::string& code, int cycle, int priceType, int dataType, std::int64_t owner);
std::string Kline_AddKLine(const std::string& code, int cycle, int priceType, int dataType, int flag,
                           std::int64_t owner);
bool Kline_DeleteKLine(const std::string& key);
void Kline_ClearData(const std::string& key);
// The live bars of a store, read in place; null for an unknown key.
const std::vector<TickValue>* Kline_GetKLinePtr(const std::string& key);
const std::vector<TickValue>* Kline_ResetKLineTime(const std::string& key);
bool Kline_AppendKbar(const std::string& key, const TickValue& bar);
bool Kline_AddHisKbar(const std::string& key, bool overlapping, const TickValue* bars, int count);
// History bar files (absolute paths, oldest first) read straight into the
// store's history, as Kline_AddHisKbar of blocks of at most `blockBars` bars
// from each file's end back, newest file first, would take them; false for
// an unknown key. `stamps`: as KLine::load_his_files takes them.
bool Kline_LoadHisFiles(const std::string& key, bool overlapping, const std::vector<std::string>& paths,
                        size_t blockBars, const std::vector<DayFileStamp>* stamps = nullptr);
// A store that holds no bars at all (false for an unknown key).
bool Kline_IsEmpty(const std::string& key);
// The history bars of a store as a read-only series other stores can share
// (null for an unknown key, or once its newest bars have left for the live part).
HistoryBars::Shared Kline_ShareHisKbar(const std::string& key);
// The store's history when it reads a shared series, else null; changes nothing.
HistoryBars::Shared Kline_SharedHisKbar(const std::string& key);
// Binds an empty store to history another store loaded; false when the store
// is unknown or holds bars.
bool Kline_BindHisKbar(const std::string& key, HistoryBars::Shared bars);
bool Kline_HisDataCovers(const std::string& key, std::int64_t t, std::int64_t& day);
void Kline_AddTick(const std::string& key, TickValue& tick);
void Kline_CopyKLine(FormulaDataFunClass& consumer);
// The series Kline_CopyKLine gives, read a part at a time so a long one is
// never copied whole: Kline_JoinKLine joins the store's parts and returns its
// bar count (the history part in `hisCount`; 0 for an unknown key);
// Kline_ReadKLine copies bars [from, from + count) into `out` and returns how
// many it copied (fewer at the end, 0 past it or for an unknown key).
size_t Kline_JoinKLine(const std::string& key, int& hisCount);
size_t Kline_ReadKLine(const std::string& key, size_t from, TickValue* out, size_t count);
// Kline_JoinKLine that also hands out a shared history part, to be read
// without the K-line lock: bar i < hisCount of the joined series is
// (*shared)[i]. `shared` is null when the store's history is its own.
size_t Kline_JoinKLine(const std::string& key, int& hisCount, HistoryBars::Shared& shared);
void Kline_UpdateKLine(FormulaDataFunClass& consumer, std::vector<TickValue>& out);
bool Kline_UpdateKLineNoLock(FormulaDataFunClass& consumer, std::vector<TickValue>& out);
// Number of stores (tests, tools).
size_t Kline_StoreCount();

// --- feeding ---
void Kline_AddData(const QuoteRecord& quote);
int Kline_AddHisDataPlayback(const TickValue& tick);

// --- files ---
// Converts a file of 120-byte bars to bars of `cycle` seconds; false when the
// source cannot be read or the destination cannot be written (no half file).
bool Kline_CreatKbarData(const std::string& code, int cycle, const std::string& source,
                         const std::string& destination);
void Kline_InitPlaybackStores(const std::string& code);
void Kline_AddPlaybackTick(const TickValue& tick);
// Writes the recording of a playback for a period; the file's path, or "".
std::string Kline_WritePlaybackKbarFile(const std::string& code, int cycle);
void Kline_ReleasePlaybackStores();
// The recording file of a period: <install>/<DataDir>/<unit letter>/<secs>_file.dat.
std::string Kline_PlaybackFilePath(int cycle);

// Reads a file of 120-byte records onto the end of `out`: the file's whole
// records go straight into place, with no copy of the file between (a partial
// last record is left out). False, with `out` as it was, when the file cannot
// be opened or read.
bool Kline_ReadBarFile(const std::string& path, std::vector<TickValue>& out);
// Writes records to a file through a temporary file renamed into place.
bool Kline_WriteBarFile(const std::string& path, const std::vector<TickValue>& bars);
