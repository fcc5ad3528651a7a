// History recalculation and playback of the store's owners: loading the
// history an owner's instances need (local cache or the history-data
// service), recomputing all bars of every instance of an owner, and the
// per-tick playback step.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <future>
#include <optional>
#include <set>
#include <shared_mutex>
#include <utility>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "store_state.h"
#include "strategyhost/host.h"

using host_detail::S;

namespace {

struct HistorySourceHolder {
  std::mutex lock;
  PolicyHistorySource source;
  // Requests go one at a time, whichever owners' runs ask: sources need not
  // be safe to call from several threads at once.
  std::mutex requestLock;
};

HistorySourceHolder& Source() {
  static HistorySourceHolder holder;
  return holder;
}

// Whether `day` ("YYYYMMDD") is a day before the market clock's today.
bool IsPastDay(const std::string& day) {
  return day.size() == 8 && day < Time_TimeToString(static_cast<TimeValue>(Md_Now()), 4);
}

// The last moment of `day`'s trading: the close of the last trading day on
// or before it (the day session ends by 15:15; the evening after it already
// trades the next day); without the service's trading days, that of the last
// weekday on or before it.
std::int64_t DayCloseTime(const std::string& code, const std::string& day) {
  std::vector<std::string> last;
  CFuturesInstrumentInfo::GetLastTradeDays(code, day, 1, last);
  return Time_ParseCompactDate(last.empty() ? Pm_HistoryCutFallbackDay(day) : last.front()) + 15 * 3600 + 15 * 60;
}

// The bar files `files` (oldest first, bars in time order) up to `cut`: a
// file wholly before it stays, one wholly after it goes, and one that passes
// it is listed as a copy of its bars up to the cut, written beside it under
// a name of the end day. The number of bars kept into `kept`.
std::vector<std::string> FilesUpTo(const std::vector<std::string>& files, std::int64_t cut, const std::string& day,
                                   int& kept) {
  std::vector<std::string> out;
  for (const std::string& file : files) {
    const std::string path = Data_AbsolutePath(file);
    std::vector<TickValue> bars;
    if (!Kline_ReadBarFile(path, bars) || bars.empty()) continue;
    const auto after = std::find_if(bars.begin(), bars.end(), [cut](const TickValue& bar) {
      return static_cast<std::int64_t>(bar.tradeTime) > cut;
    });
    if (after == bars.begin()) continue;
    kept += static_cast<int>(after - bars.begin());
    if (after == bars.end()) {
      out.push_back(file);
      continue;
    }
    bars.erase(after, bars.end());
    const std::string stem = path.ends_with(".dat") ? path.substr(0, path.size() - 4) : path;
    const std::string copy = stem + "_upto" + day + ".dat";
    if (Kline_WriteBarFile(copy, bars)) out.push_back(copy);
  }
  return out;
}

// The count request of `r`: its bars by count, newest first from today's file.
HisDataCountRequest CountRequest(const PolicyHistoryRequest& r) {
  HisDataCountRequest count;
  count.code = r.code;
  count.letter = r.unit;
  count.barsNeeded = r.count;
  return count;
}

// Bars up to a past day by the count walk, when the days cannot be walked (no
// trade-date index): the walk starts at today's file and goes on through
// older parts until the bars up to the end day's close are enough or the
// parts are used up; the bars after that close are left out.
void WalkCountUpTo(const PolicyHistoryRequest& r, std::vector<std::string>& files) {
  const int handle = static_cast<int>(r.owner);
  const int cycle = Cycle_ValueUnitToSeconds(r.unitCount, r.unit);
  Data_DeleteHisDataCache(handle, r.code, cycle);
  const std::int64_t cut = DayCloseTime(r.code, r.end);
  int kept = 0;
  while (kept < r.count) {
    HisDataCountRequest count = CountRequest(r);
    if (!Data_GetDataByCount(count, handle, r.unitCount) || count.files.empty()) break;
    // Each walk reaches further back: its files go before those of the last.
    std::vector<std::string> older = FilesUpTo(count.files, cut, r.end, kept);
    files.insert(files.begin(), older.begin(), older.end());
    // The periods above the day read one all file: no older part follows it.
    if (r.unit != 's' && r.unit != 'f' && r.unit != 't') break;
  }
  // The owner's next count request starts at today's file again.
  Data_DeleteHisDataCache(handle, r.code, cycle);
}

// The market-data requests the history of a series comes from.
void RequestFromDataService(const PolicyHistoryRequest& r, std::vector<std::string>& files) {
  // Bars up to a past day walk back from that day's file: a trading day's
  // files end at its close, so no bar of a later day comes in (the count
  // walk below starts at today's file whatever the end).
  const bool upToPastDay = r.kind == PolicyHistoryRequest::UpTo && IsPastDay(r.end);
  if (r.kind == PolicyHistoryRequest::Period || upToPastDay) {
    HisDataSliceRequest slice;
    slice.code = r.code;
    slice.endDate = r.end;
    slice.progressKey = static_cast<int>(r.owner);
    if (upToPastDay) {
      slice.barsNeeded = r.count;
      Data_GetDataFromServer(slice, r.unitCount, r.unit);
    } else {
      slice.startDate = r.start;
      Data_GetDataFromServerFromStartTime(slice, r.unitCount, r.unit);
    }
    files = std::move(slice.files);
    if (upToPastDay && files.empty()) WalkCountUpTo(r, files);
    return;
  }
  // The newest bars, and bars up to today (or no end), are read by count:
  // the count request walks back from today's file.
  HisDataCountRequest count = CountRequest(r);
  Data_GetDataByCount(count, static_cast<int>(r.owner), r.unitCount);
  files = std::move(count.files);
}

std::vector<std::string> RequestHistory(const PolicyHistoryRequest& r) {
  PolicyHistorySource source;
  {
    std::lock_guard guard(Source().lock);
    source = Source().source;
  }
  std::vector<std::string> files;
  // Owners of one optimiser run ask for the same period: answered once.
  // Requests by bar count (live series) always go to the service.
  const std::string request = r.kind != PolicyHistoryRequest::Period
                                  ? std::string()
                                  : r.code + '\n' + r.start + '\n' + r.end + '\n' + std::to_string(r.unitCount) + r.unit;
  std::lock_guard one(Source().requestLock);
  if (!request.empty() && host_detail::HeldHistoryAnswer(request, files)) return files;
  if (source)
    source(r, files);
  else
    RequestFromDataService(r, files);
  if (!request.empty()) host_detail::HoldHistoryAnswer(request, files);
  return files;
}

// Loads the history of one instance unless its series is in `loaded`.
void LoadInstance(PolicyOwnerKey owner, const PolicyInstanceInfo& e, const std::string& start, const std::string& end,
                  int hrType, int barCount, std::set<std::string>& loaded) {
  if (e.formulaDataVec.empty()) return;
  const FormulaDataFunClass& record = *e.formulaDataVec.front();
  const int cycle = record.m_dlt;
  const std::string& seriesKey = cycle != 0 ? record.m_kDataHandle : record.m_dataHandle;
  if (record.m_Exchange_Code.empty() || loaded.count(seriesKey) != 0) return;

  PolicyHistoryRequest r;
  r.owner = owner;
  r.code = record.m_Exchange_Code;
  r.start = start;
  r.end = end;
  if (cycle == 0) {
    r.kind = PolicyHistoryRequest::UpTo;
    r.count = barCount;
    r.unitCount = 1;
    r.unit = 't';
    if (Pm_GetHisDataToStore(seriesKey, false, RequestHistory(r))) loaded.insert(seriesKey);
    return;
  }
  if (hrType == REAL_DATA) {
    std::int64_t day = 0;
    if (Kline_HisDataCovers(seriesKey, Time_StringToTime(end, 4), day)) return;  // the local cache holds it
  }
  Cycle_SecondsToValueUnit(cycle, r.unitCount, r.unit);
  r.count = Pm_HisBarRequestCount(cycle, barCount);
  if (start == end && hrType == REAL_DATA)
    r.kind = PolicyHistoryRequest::Newest;
  else if (barCount != 0)
    r.kind = PolicyHistoryRequest::UpTo;
  else
    r.kind = PolicyHistoryRequest::Period;
  const std::vector<std::string> files = RequestHistory(r);
  const bool fix = r.unit == 'h' || r.unit == 'w' || r.unit == 'm';
  const bool ok = fix ? Pm_GetHisDataToStoreFix(seriesKey, true, files) : Pm_GetHisDataToStore(seriesKey, true, files);
  if (ok) loaded.insert(seriesKey);
}

// A K-line copy of this many bars or more goes on a thread of its own while
// the owner's formulas run (a long history's copy is mostly fresh memory
// from the kernel); shorter ones are not worth a thread.
constexpr size_t kCopyBesideBars = 65536;

// Whether the recomputation of `e` only copies a long series, while other
// instances of the run list compute.
bool CopyBeside(const PolicyInstanceInfo& e, bool othersCompute) {
  if (!othersCompute || !host_detail::RecomputeCopiesOnly(e) || e.formulaDataVec.empty()) return false;
  const FormulaDataFunClass& record = *e.formulaDataVec.front();
  if (record.m_dlt == 0 || record.m_kDataHandle.empty()) return false;
  int hisCount = 0;
  return Kline_JoinKLine(record.m_kDataHandle, hisCount) >= kCopyBesideBars;
}

// Recomputes every instance of the owner's run list with the handle data
// type 1; the last result in the list's order, -1 when the store lacks the
// owner.
std::int64_t RecomputeOwner(PolicyOwnerKey key, int hrType) {
  if (S().instanceMap.count(key) == 0) return -1;
  const int kept = Pm_GetHandleDataType(key);
  Pm_SetHandleDataType(key, 1);
  const auto found = S().runListMap.find(key);
  const std::vector<int> runList = found != S().runListMap.end() ? found->second : std::vector<int>{};
  // What each entry of the list is recomputed by (a K-line left empty is not).
  enum class Step { Skip, Here, Beside };
  std::vector<Step> steps(runList.size(), Step::Here);
  std::vector<const PolicyInstanceInfo*> entries(runList.size());
  bool computes = false;
  for (size_t i = 0; i < runList.size(); ++i) {
    PolicyInstanceInfo* e = host_detail::Find(key, runList[i]);
    entries[i] = e;
    if (e != nullptr && e->IsPseudo() && !e->bFillOnRecompute) {
      for (FormulaDataFunClass* record : e->formulaDataVec) record->Clear();
      steps[i] = Step::Skip;
    }
    computes = computes || (e != nullptr && !host_detail::RecomputeCopiesOnly(*e));
  }
  // The result of every entry recomputed, by its place in the list.
  std::vector<std::optional<double>> results(runList.size());
  std::vector<std::pair<size_t, PolicyInstanceInfo*>> beside;
  for (size_t i = 0; i < runList.size(); ++i) {
    if (steps[i] != Step::Here || entries[i] == nullptr || !CopyBeside(*entries[i], computes)) continue;
    steps[i] = Step::Beside;
    results[i] = 0;
    if (PolicyInstanceInfo* e = host_detail::BeginRecompute(key, runList[i], hrType)) beside.emplace_back(i, e);
  }
  // The copies touch only their own records and the stores; joined before
  // the owner's run ends (the future waits in its destructor as well).
  std::future<void> copies;
  if (!beside.empty())
    copies = std::async(std::launch::async, [&results, &beside] {
      for (const auto& [i, e] : beside) results[i] = host_detail::FinishRecompute(*e, true);
    });
  for (size_t i = 0; i < runList.size(); ++i)
    if (steps[i] == Step::Here) results[i] = Pm_CalPolicyAllBars(key, runList[i], hrType);
  if (copies.valid()) copies.get();
  std::int64_t result = 0;
  for (const std::optional<double>& r : results)
    if (r) result = static_cast<std::int64_t>(*r);
  Pm_SetHandleDataType(key, kept);
  return result;
}

std::int64_t LoadAndRecomputeOwner(PolicyOwnerKey key, const std::string& start, const std::string& end, int hrType,
                                   int barCount) {
  std::set<std::string> loaded;
  const auto run = S().runListMap.find(key);
  if (run != S().runListMap.end()) {
    const std::vector<int> runList = run->second;
    for (int index : runList) {
      const PolicyInstanceInfo* e = host_detail::Find(key, index);
      if (e == nullptr || !Pm_IsRunnable(*e, 1) || e->hrType != hrType || !e->bEnabled) continue;
      LoadInstance(key, *e, start, end, hrType, barCount, loaded);
    }
  }
  return RecomputeOwner(key, hrType);
}

// One playback step of an instance: new bars of its series, then Execute.
// The bars' room is the thread's, kept from step to step (a step inside a
// formula's call-back finds it taken and makes its own).
void PlaybackStep(PolicyOwnerKey key, PolicyInstanceInfo& e, const TickValue& tick) {
  if (!Pm_IsRunnable(e, 1)) return;
  if (e.exports.HasFutureData != nullptr) {
    // A formula that looks ahead is computed again over all its bars.
    Pm_ClearData(key, false, 0);
    Pm_ReCalAllHisFormula(key, HIS_DATA);
  }
  if (e.formulaDataVec.empty()) return;
  FormulaDataFunClass& record = *e.formulaDataVec.front();
  thread_local std::vector<TickValue> t_bars;
  std::vector<TickValue> bars = std::move(t_bars);
  bars.clear();
  Kline_UpdateKLine(record, bars);
  host_detail::TakeNewBars(e, record, bars, tick, false);
  t_bars = std::move(bars);
}

// The indexes of a run list copied for one pass (a step may change the
// list): a few in place, more on the heap.
class RunListCopy {
 public:
  explicit RunListCopy(const std::vector<int>& list) : m_size(list.size()) {
    if (m_size <= m_few.size())
      std::copy(list.begin(), list.end(), m_few.begin());
    else
      m_many = list;
  }
  const int* begin() const { return m_many.empty() ? m_few.data() : m_many.data(); }
  const int* end() const { return begin() + m_size; }

 private:
  std::size_t m_size;
  std::array<int, 8> m_few{};
  std::vector<int> m_many;
};

// Owners this thread found with nothing to play back (absent: false, no run
// list: true), while the store's run lists are as they were then: their
// playback asks no lock (the replay's sender offers every tick to owners
// that have none, the import owner and the window's own key).
struct IdleOwner {
  std::uint64_t changes = ~std::uint64_t{0};
  PolicyOwnerKey key = 0;
  bool result = false;
};
thread_local std::array<IdleOwner, 4> t_idleOwners;
thread_local std::size_t t_nextIdle = 0;

bool RememberIdle(std::uint64_t changes, PolicyOwnerKey key, bool result) {
  t_idleOwners[t_nextIdle] = {changes, key, result};
  t_nextIdle = (t_nextIdle + 1) % t_idleOwners.size();
  return result;
}

}  // namespace

std::string Pm_HistoryCutFallbackDay(const std::string& day) {
  using namespace std::chrono;
  if (day.size() != 8 || day.find_first_not_of("0123456789") != std::string::npos) return day;
  const auto part = [&day](std::size_t at, std::size_t size) { return std::stoi(day.substr(at, size)); };
  const year_month_day date{year(part(0, 4)), month(static_cast<unsigned>(part(4, 2))),
                            std::chrono::day(static_cast<unsigned>(part(6, 2)))};
  if (!date.ok()) return day;
  sys_days at{date};
  const unsigned weekday = std::chrono::weekday(at).c_encoding();  // 0 Sunday, 6 Saturday
  if (weekday != 0 && weekday != 6) return day;
  at -= days(weekday == 6 ? 1 : 2);
  const year_month_day friday{at};
  char text[9];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(friday.year()),
                static_cast<unsigned>(friday.month()), static_cast<unsigned>(friday.day()));
  return text;
}

void Pm_SetHistorySource(PolicyHistorySource source) {
  std::lock_guard guard(Source().lock);
  Source().source = std::move(source);
}

PolicyHistorySource Pm_GetHistorySource() {
  std::lock_guard guard(Source().lock);
  return Source().source;
}

int Pm_HisBarRequestCount(int cycleSeconds, int requested) {
  int unitCount = 0;
  char unit = 0;
  Cycle_SecondsToValueUnit(cycleSeconds, unitCount, unit);
  const int base = requested <= 300 ? 300 : requested;
  const int factor = requested <= 300 ? 2 : 3;
  if (unit == 'f') {
    if (unitCount < 5) return requested;
    if (unitCount < 10) return base * factor;
    if (unitCount < 30) return base * 2 * factor;
    return base * 3 * factor;
  }
  if (unit == 's') return base * 2;
  return requested;
}

void Pm_ReCalAllHisFormula(PolicyOwnerKey key, int hrType) {
  host_detail::OwnerRun ownerRun(key);
  RecomputeOwner(key, hrType);
}

std::int64_t Pm_UseHisCalPolicy(PolicyOwnerKey key, const std::string& start, const std::string& end, int hrType,
                                int barCount) {
  std::int64_t result = 0;
  bool imports = false;
  {
    host_detail::OwnerRun ownerRun(key);
    result = LoadAndRecomputeOwner(key, start, end, hrType, barCount);
    const auto importRun = S().runListMap.find(kImportOwnerKey);
    imports = key != kImportOwnerKey && importRun != S().runListMap.end() && !importRun->second.empty();
  }
  // Imported indicators follow their strategies.
  if (imports) {
    host_detail::OwnerRun importRun(kImportOwnerKey);
    LoadAndRecomputeOwner(kImportOwnerKey, start, end, hrType, barCount);
  }
  return result;
}

std::int64_t Pm_UseHisCalPolicyFromKbarNum(PolicyOwnerKey key, std::int64_t startTime, int barCount, int hrType) {
  if (key == 0) return -1;
  std::string start;
  if (startTime != 0)
    start = Time_TimeToString(hrType == HIS_DATA ? startTime - 86400 : startTime, 4);
  else
    start = Time_NowToString(4);
  if (barCount == 0) return 0;
  const int current = Pm_GetBarCount(key);
  if (current >= kMaxShownBars) {
    Log_Default("Pm_UseHisCalPolicyFromKbarNum",
                "Pm_UseHisCalPolicyFromKbarNum nCurrentKbarNum=%d 数据已经超过可显示的值了", current);
    return -1;
  }
  return Pm_UseHisCalPolicy(key, start, start, hrType, barCount);
}

bool Pm_PlayBackCalPolicy(PolicyOwnerKey key, const TickValue& tick) {
  // Read before the run: a change after it is seen at the next tick.
  const std::uint64_t changes = S().runListsChanged.load(std::memory_order_acquire);
  for (const IdleOwner& idle : t_idleOwners)
    if (idle.changes == changes && idle.key == key) return idle.result;
  host_detail::OwnerRun ownerRun(key);
  if (S().instanceMap.count(key) == 0) return RememberIdle(changes, key, false);
  const auto found = S().runListMap.find(key);
  if (found == S().runListMap.end() || found->second.empty()) return RememberIdle(changes, key, true);
  const RunListCopy runList(found->second);
  for (int index : runList) {
    PolicyInstanceInfo* e = host_detail::Find(key, index);
    if (e == nullptr || e->hrType != HIS_DATA) continue;
    PlaybackStep(key, *e, tick);
  }
  return true;
}

void Pm_PlayBackCalPolicies(const std::vector<PolicyOwnerKey>& keys, const TickValue& tick) {
  bool imports = false;
  {
    // One share of the host lock for the tick; each owner's run nests in it.
    std::shared_lock share(Pm_HostLock());
    for (const PolicyOwnerKey key : keys) {
      if (key == kImportOwnerKey)
        imports = true;
      else
        Pm_PlayBackCalPolicy(key, tick);
    }
  }
  // The import owner's runs take the lock whole.
  if (imports) Pm_PlayBackCalPolicy(kImportOwnerKey, tick);
}

void Pm_ModalPlayBackCalPolicy(PolicyOwnerKey key, const TickValue& tick) {
  // The model's own worker calls this: a run of the model's owner.
  host_detail::OwnerRun ownerRun(key);
  const auto run = S().runListMap.find(key);
  if (run == S().runListMap.end()) return;
  const RunListCopy runList(run->second);
  for (int index : runList)
    if (PolicyInstanceInfo* e = host_detail::Find(key, index)) PlaybackStep(key, *e, tick);
}
