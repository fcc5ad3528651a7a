// Recomputing an instance over all bars of its series, loading history
// files into the bar stores, clearing what instances computed, and the
// strategy's logic position and log file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include <sys/stat.h>

#include "foundation/debugtrace.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "marketdata/history.h"
#include "marketdata/joinedhistory.h"
#include "marketdata/kline.h"
#include "marketdata/tickstore.h"
#include "platform/memory.h"
#include "store_state.h"
#include "strategyhost/mempool.h"

using host_detail::S;

namespace {

struct RecalcHooks {
  std::mutex lock;
  PolicyResetFun reset = nullptr;
  PolicyLogOpener opener;
};

RecalcHooks& Hooks() {
  static RecalcHooks hooks;
  return hooks;
}

// Room in the formula's book of fills for one fill a bar of a walk over
// `bars` bars. Growing by doubling, a long run's book would take fresh
// memory three or four times over and copy itself into each (64,000 fills
// over a million bars: 1.2, 2.4, then 4.7 MB); room asked once is only
// address space until fills are written into it, page by page; a book
// that outgrows it doubles from there. A book kept from an earlier run
// keeps its room; where the system refuses the room, the book grows by
// doubling from empty.
void ReserveBookOfFills(FormulaBase& formula, size_t bars) {
  TradeTypeVec& book = formula.m_tradeDataVec;
  if (book.capacity() >= bars) return;
  try {
    book.reserve(bars);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

// The bars of one read from a K-line store while a formula runs over them
// (30 KB, well inside the cache).
constexpr size_t kFeedBlockBars = 256;

// The history-file record count of one read (the pooled buffer's size).
constexpr size_t kChunkRecords = 40000;
static_assert(kChunkRecords * sizeof(TickValue) == 4800000);

// `paths` and `stamps`: the files' absolute paths and how they were just
// looked up (one a file), or empty.
void ReadHistoryFiles(const std::string& seriesKey, bool intoKline, bool fix, const std::vector<std::string>& files,
                      const std::vector<std::string>& paths = {}, const std::vector<DayFileStamp>& stamps = {}) {
  if (intoKline) {
    // Bar files are read straight into the store's history, no buffer between.
    if (!stamps.empty()) {
      Kline_LoadHisFiles(seriesKey, fix, paths, kChunkRecords, &stamps);
      return;
    }
    std::vector<std::string> absolute;
    absolute.reserve(files.size());
    for (const std::string& file : files) absolute.push_back(Data_AbsolutePath(file));
    Kline_LoadHisFiles(seriesKey, fix, absolute, kChunkRecords);
    return;
  }
  char* buffer = Pm_GetBigBuffer();
  std::vector<TickValue> fallback;
  TickValue* records = reinterpret_cast<TickValue*>(buffer);
  if (records == nullptr) {
    // Every pooled block is in use: read through a buffer of our own.
    fallback.resize(kChunkRecords);
    records = fallback.data();
  }
  // The list holds the files oldest first; the stores take the newest block first.
  for (auto file = files.rbegin(); file != files.rend(); ++file) {
    std::FILE* f = std::fopen(Data_AbsolutePath(*file).c_str(), "rb");
    if (f == nullptr) continue;
    for (;;) {
      const size_t n = std::fread(records, sizeof(TickValue), kChunkRecords, f);
      if (n == 0) break;
      Tv_SetTickStoreRange(seriesKey, records, static_cast<int>(n));
      if (n < kChunkRecords) break;
    }
    std::fclose(f);
  }
  Pm_ReleaseBigBuffer(buffer);
}

// The bars of a K-line store, oldest first, after those `into` holds, and
// its history count. A shared history never changes, so it is copied without
// the K-line lock: runners over one period copy side by side instead of in
// turn (every store of the process waits on that lock). The rest, and a
// history of the store's own, come under the lock. With `prefault` the
// fresh room of a long series is backed before it is written.
void CopyKLineBars(FormulaDataFunClass& into, bool prefault) {
  int hisCount = 0;
  HistoryBars::Shared shared;
  const size_t total = Kline_JoinKLine(into.m_kDataHandle, hisCount, shared);
  if (!shared || hisCount <= 0) {
    Kline_CopyKLine(into);
    return;
  }
  const auto his = static_cast<size_t>(hisCount);
  into.KBarData.Edit([&](std::vector<TickValue>& bars) {
    if (prefault)
      plat::ReserveLarge(bars, total);
    else
      bars.reserve(bars.size() + total);
    bars.insert(bars.end(), shared->data(), shared->data() + his);
    std::array<TickValue, kFeedBlockBars> block;
    for (size_t at = his; at < total;) {
      const size_t n = Kline_ReadKLine(into.m_kDataHandle, at, block.data(), std::min(block.size(), total - at));
      if (n == 0) break;
      bars.insert(bars.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
      at += n;
    }
  });
  into.m_hisDataNum = hisCount;
}

// The history share: series loaded from bar files, by the files they came from.
struct HistoryShare {
  // Held over a load that misses, so runners that ask for one period at
  // once read its files once.
  std::mutex lock;
  std::map<std::string, std::weak_ptr<const HistoryBars::Bars>> series;
  std::map<std::string, HistoryBars::Shared> held;  // while a scope lives
  // The files history requests were answered with, by request, while a scope lives.
  std::map<std::string, std::vector<std::string>> answers;
  // While a scope lives: the key of the series a list of files was read or
  // bound as (AskedFiles), so that the runs after the first bind to it
  // without looking at the files again.
  std::map<std::string, std::string> checked;
  // While a scope lives: the size of each file a series was read from or
  // bound as (absolute paths), as its stamp gave it.
  std::map<std::string, std::uint64_t> sizes;
  int scopes = 0;
};

HistoryShare& Share() {
  static HistoryShare share;
  return share;
}

// The files as they are now: a file rewritten or grown since gives a new key;
// their absolute paths and stamps into `paths` and `stamps`, for the read
// that follows.
std::string ShareKey(bool fix, const std::vector<std::string>& files, std::vector<std::string>& paths,
                     std::vector<DayFileStamp>& stamps) {
  paths.clear();
  paths.reserve(files.size());
  for (const std::string& file : files) paths.push_back(Data_AbsolutePath(file));
  // Each file's size and time in one look (a long history has thousands of
  // files); a file that cannot be seen is read as it is, never shared.
  if (!Data_StampDayFiles(paths, stamps)) {
    stamps.clear();
    return {};
  }
  std::string key = fix ? "F" : "B";
  for (size_t i = 0; i < paths.size(); ++i)
    key += '\n' + paths[i] + '\t' + std::to_string(stamps[i].size) + '\t' + std::to_string(stamps[i].mtimeSec) +
           '.' + std::to_string(stamps[i].mtimeNsec);
  return key;
}

// The files of a load as they were asked for, for HistoryShare::checked.
std::string AskedFiles(bool fix, const std::vector<std::string>& files) {
  size_t length = 1;
  for (const std::string& file : files) length += file.size() + 1;
  std::string asked;
  asked.reserve(length);
  asked += fix ? 'F' : 'B';
  for (const std::string& file : files) (asked += '\n') += file;
  return asked;
}

bool LoadHistoryFiles(const std::string& seriesKey, bool intoKline, bool fix, const std::vector<std::string>& files) {
  if (files.empty()) {
    Sys_DebugTrace("========== 服务器可能没有这个合约的数据 ==============");
    return false;
  }
  if (!intoKline || !Kline_IsEmpty(seriesKey)) {
    ReadHistoryFiles(seriesKey, intoKline, fix, files);
    return true;
  }
  HistoryShare& share = Share();
  // Loads of one period at once wait here for the first: its files are
  // looked at and read once.
  std::lock_guard guard(share.lock);
  // An optimiser run's later combinations bind to what its first one
  // checked and read: the run's history is looked at once.
  const std::string asked = share.scopes > 0 ? AskedFiles(fix, files) : std::string();
  if (share.scopes > 0)
    if (const auto c = share.checked.find(asked); c != share.checked.end())
      if (const auto h = share.held.find(c->second); h != share.held.end() && Kline_BindHisKbar(seriesKey, h->second))
        return true;
  std::vector<std::string> paths;
  std::vector<DayFileStamp> stamps;
  const std::string key = ShareKey(fix, files, paths, stamps);
  if (key.empty()) {
    ReadHistoryFiles(seriesKey, intoKline, fix, files);
    return true;
  }
  if (share.scopes > 0)
    for (size_t i = 0; i < paths.size(); ++i) share.sizes[paths[i]] = stamps[i].size;
  const auto found = share.series.find(key);
  if (found != share.series.end()) {
    if (HistoryBars::Shared bars = found->second.lock(); bars && Kline_BindHisKbar(seriesKey, bars)) {
      if (share.scopes > 0) {
        share.held[key] = std::move(bars);
        share.checked[asked] = key;
      }
      return true;
    }
    share.series.erase(found);
  }
  ReadHistoryFiles(seriesKey, intoKline, fix, files, paths, stamps);
  if (HistoryBars::Shared bars = Kline_ShareHisKbar(seriesKey)) {
    std::erase_if(share.series, [](const auto& entry) { return entry.second.expired(); });
    share.series[key] = bars;
    if (share.scopes > 0) {
      share.held[key] = std::move(bars);
      share.checked[asked] = key;
    }
  }
  return true;
}

}  // namespace

namespace host_detail {

bool HeldHistoryAnswer(const std::string& request, std::vector<std::string>& files) {
  std::lock_guard guard(Share().lock);
  const auto found = Share().answers.find(request);
  if (found == Share().answers.end()) return false;
  files = found->second;
  return true;
}

void HoldHistoryAnswer(const std::string& request, const std::vector<std::string>& files) {
  std::lock_guard guard(Share().lock);
  if (Share().scopes > 0 && !files.empty()) Share().answers[request] = files;
}

void ClearRecords(PolicyInstanceInfo& e, bool clearStores) {
  for (FormulaDataFunClass* record : e.formulaDataVec) {
    if (e.hrType == HIS_DATA && clearStores) {
      Tv_ClearTickStore(record->m_dataHandle);
      if (!record->m_kDataHandle.empty()) Kline_ClearData(record->m_kDataHandle);
    }
    record->KBarData.clear();
    record->m_hisDataNum = 0;
  }
}

}  // namespace host_detail

HistoryShareScope::HistoryShareScope() {
  std::lock_guard guard(Share().lock);
  ++Share().scopes;
}

HistoryShareScope::~HistoryShareScope() {
  std::lock_guard guard(Share().lock);
  if (--Share().scopes == 0) {
    Share().held.clear();
    Share().answers.clear();
    Share().checked.clear();
    Share().sizes.clear();
  }
}

size_t Pm_SharedHistoryCount() {
  std::lock_guard guard(Share().lock);
  size_t n = 0;
  for (const auto& [key, bars] : Share().series) n += bars.expired() ? 0 : 1;
  return n;
}

std::map<std::string, std::uint64_t> Pm_HeldHistoryFileSizes() {
  std::lock_guard guard(Share().lock);
  return Share().scopes > 0 ? Share().sizes : std::map<std::string, std::uint64_t>{};
}

void Pm_SetPolicyResetFun(PolicyResetFun fun) {
  std::lock_guard guard(Hooks().lock);
  Hooks().reset = fun;
}

void Pm_SetPolicyLogOpener(PolicyLogOpener opener) {
  std::lock_guard guard(Hooks().lock);
  Hooks().opener = std::move(opener);
}

double Pm_CalPolicyAllBars(PolicyOwnerKey key, int index, int hrType) {
  // A run of the owner: other owners recompute beside it.
  host_detail::OwnerRun ownerRun(key);
  PolicyInstanceInfo* e = host_detail::BeginRecompute(key, index, hrType);
  return e != nullptr ? host_detail::FinishRecompute(*e) : 0;
}

bool host_detail::RecomputeCopiesOnly(const PolicyInstanceInfo& e) {
  return e.formula == nullptr;
}

PolicyInstanceInfo* host_detail::BeginRecompute(PolicyOwnerKey key, int index, int hrType) {
  PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e == nullptr) return nullptr;
  if (e->policyType == 1) {
    PolicyResetFun reset = nullptr;
    {
      std::lock_guard hooks(Hooks().lock);
      reset = Hooks().reset;
    }
    if (reset != nullptr) reset(e->policyId);
  }
  if (!Pm_IsRunnable(*e, 1) || e->hrType != hrType || e->formulaDataVec.empty()) return nullptr;
  FormulaDataFunClass& first = *e->formulaDataVec.front();
  if (e->formula != nullptr && e->exports.FormulaClear != nullptr) {
    Pm_GetDrawStore().Clear(e->policyId);
    e->exports.FormulaClear(e->formula);
  } else {
    first.Clear();
  }
  return e;
}

double host_detail::FinishRecompute(PolicyInstanceInfo& instance, bool beside) {
  PolicyInstanceInfo* e = &instance;
  FormulaDataFunClass& first = *e->formulaDataVec.front();
  const bool hasFormula = e->formula != nullptr;
  const bool execute = hasFormula && e->exports.Execute != nullptr;
  const bool lookAhead = hasFormula && e->exports.HasFutureData != nullptr;
  // The formula sees each bar as its latest tick without a bid or ask.
  const auto run = [&](const TickValue& bar) {
    first.m_tv = bar;
    first.m_tv.buyPrice = 0;
    first.m_tv.sellPrice = 0;
    e->exports.Execute(e->formula);
  };
  const auto feed = [&](const TickValue& bar) {
    first.KBarData.push_back(bar);
    if (execute) run(bar);
  };
  // A run asked to stop (an evaluation's stop request on the bound record)
  // ends after the bar in hand; it counts as cut when bars were left.
  FormulaStopRequest* const stop = first.m_stopRequest;
  const auto stopHere = [stop](size_t fed, size_t of) {
    if (stop == nullptr || !stop->asked.load(std::memory_order_relaxed)) [[likely]] return false;
    if (fed < of) stop->cut.store(true);
    return true;
  };
  if (execute && !lookAhead && first.m_dlt != 0) {
    // The store's bars are read a block at a time into a buffer that stays
    // in the cache, never copied whole: a long history costs one pass.
    int hisCount = 0;
    HistoryBars::Shared shared;
    const size_t total = Kline_JoinKLine(first.m_kDataHandle, hisCount, shared);
    // The store's history part; its newer bars come through the live update.
    first.m_hisDataNum = hisCount;
    first.m_IsInsertOneBar = true;
    double lastTime = -1;
    size_t at = 0;
    // A live instance keeps bars of its own, backed beside the run, for the
    // bars that follow; a run over history alone (a back-test, the
    // optimiser's runners) walks a shared history in place.
    const bool inPlace = shared && hisCount > 0 && e->hrType != REAL_DATA;
    plat::PrefaultBeside backing;
    if (!inPlace) {
      // The room is backed beside the run (its start first) and stays put:
      // at most `total` bars are fed.
      backing = first.KBarData.Edit([&](std::vector<TickValue>& own) { return plat::ReserveLargeBeside(own, total); });
    }
    if (shared && hisCount > 0) {
      // A shared history never changes: it is read in place, without the
      // K-line lock that every runner's store would otherwise take in turn.
      const size_t his = static_cast<size_t>(hisCount);
      const TickValue* bars = shared->data();
      if (inPlace) {
        // The history's bars past the store's history part stay readable
        // (the store moved its newest into the live part).
        first.KBarData.Share(shared, bars, shared->size());
        if (hasFormula) ReserveBookOfFills(*e->formula, total);
        const PolicyWalkWatch& watch = e->walkWatch;
        if (!watch || !hasFormula) [[likely]] {
          for (size_t i = 0; i < his; ++i) {
            first.KBarData.SeeNext();
            run(bars[i]);
            if (stopHere(i + 1, total)) [[unlikely]] return bars[i].tradeTime;
          }
        } else {
          // A watcher sees the book after every block of bars.
          const std::span<const TickValue> walked(bars, std::min(total, shared->size()));
          for (size_t from = 0; from < his;) {
            const size_t to = std::min(his, from + kPolicyWalkWatchBars);
            for (size_t i = from; i < to; ++i) {
              first.KBarData.SeeNext();
              run(bars[i]);
              if (stopHere(i + 1, total)) [[unlikely]] return bars[i].tradeTime;
            }
            from = to;
            watch(*e->formula, shared, walked);
          }
        }
      } else {
        for (size_t i = 0; i < his; ++i) {
          feed(bars[i]);
          if (stopHere(i + 1, total)) [[unlikely]] return bars[i].tradeTime;
        }
      }
      lastTime = bars[his - 1].tradeTime;
      at = his;
    }
    // A newer bar that is the shared history's next one is read there too;
    // any other is the instance's own (the history's bars are copied in
    // first, once).
    std::array<TickValue, kFeedBlockBars> block;
    for (; at < total;) {
      const size_t n = Kline_ReadKLine(first.m_kDataHandle, at, block.data(), std::min(block.size(), total - at));
      if (n == 0) break;
      for (size_t i = 0; i < n; ++i) {
        if (first.KBarData.SeeNextIf(block[i]))
          run(block[i]);
        else
          feed(block[i]);
        if (stopHere(at + i + 1, total)) [[unlikely]] return block[i].tradeTime;
      }
      lastTime = block[n - 1].tradeTime;
      at += n;
    }
    return lastTime;
  }

  FormulaDataFunClass local;
  // Bars that nothing runs over (the K-line itself) move over whole at the
  // end; they are copied into the room the instance's own series kept from
  // the last recomputation, not into fresh memory.
  const bool moveWhole = !execute && first.KBarData.empty();
  if (moveWhole) local.KBarData.swap(first.KBarData);
  local.m_Exchange_Code = first.m_Exchange_Code;
  local.m_dlt = first.m_dlt;
  local.m_priceType = first.m_priceType;
  local.m_IsInsertOneBar = first.m_IsInsertOneBar;
  local.m_dataHandle = first.m_dataHandle;
  local.m_kDataHandle = first.m_kDataHandle;
  if (local.m_dlt != 0) {
    CopyKLineBars(local, !beside);
  } else {
    TickStoreSeries series;
    series.key = local.m_dataHandle;
    local.KBarData.Edit([&](std::vector<TickValue>& own) {
      series.bars = &own;
      Tv_CopyTickStoreToSeries(series);
    });
  }
  // The store's history part; its newer bars come through the live update.
  first.m_hisDataNum = local.m_hisDataNum;
  if (lookAhead) {
    // The bridge is shared by every formula.
    std::lock_guard section(Pm_HostLock());
    S().bridge.PublishKBarSeries(e->policyId, local.KBarData.Vector());
  }

  first.m_IsInsertOneBar = true;
  const double lastTime = local.KBarData.empty() ? -1 : local.KBarData.back().tradeTime;
  if (moveWhole) {
    first.KBarData.swap(local.KBarData);
    return lastTime;
  }
  first.KBarData.Edit([&](std::vector<TickValue>& own) { plat::ReserveLarge(own, local.KBarData.size()); });
  const size_t count = local.KBarData.size();
  for (size_t i = 0; i < count; ++i) {
    feed(local.KBarData[i]);
    if (execute && stopHere(i + 1, count)) [[unlikely]] return local.KBarData[i].tradeTime;
  }
  return lastTime;
}

bool Pm_ClearImportData(PolicyOwnerKey key, int index) {
  std::lock_guard guard(Pm_HostLock());
  if (S().instanceMap.count(key) == 0) return false;
  PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e == nullptr) return false;
  Log_Default("Pm_ClearImportData", "==============Pm_ClearImportData name=%s=================\n", e->strName.c_str());
  if (!Pm_IsRunnable(*e, 1)) return false;
  host_detail::ClearRecords(*e, true);
  if (e->exports.FormulaClear != nullptr && e->formula != nullptr) e->exports.FormulaClear(e->formula);
  return true;
}

bool Pm_ClearPolicyBars(PolicyOwnerKey key) {
  std::lock_guard guard(Pm_HostLock());
  const auto it = S().instanceMap.find(key);
  if (it == S().instanceMap.end()) return false;
  for (PolicyInstanceInfo& e : it->second) {
    if (!Pm_IsRunnable(e, 1)) continue;
    for (FormulaDataFunClass* record : e.formulaDataVec) {
      record->KBarData.clear();
      record->m_hisDataNum = 0;
    }
    if (e.exports.FormulaClear != nullptr && e.formula != nullptr) e.exports.FormulaClear(e.formula);
  }
  return true;
}

bool Pm_GetHisDataToStore(const std::string& seriesKey, bool intoKline, const std::vector<std::string>& files) {
  return LoadHistoryFiles(seriesKey, intoKline, false, files);
}

bool Pm_GetHisDataToStoreFix(const std::string& seriesKey, bool intoKline, const std::vector<std::string>& files) {
  return LoadHistoryFiles(seriesKey, intoKline, true, files);
}

int Pm_GetBarCount(PolicyOwnerKey key) {
  host_detail::OwnerRun ownerRun(key);
  const auto run = S().runListMap.find(key);
  if (run == S().runListMap.end()) return -1;
  for (int index : run->second) {
    const PolicyInstanceInfo* e = host_detail::Find(key, index);
    if (e != nullptr && e->IsPseudo() && !e->bFillOnRecompute) continue;
    if (e == nullptr || e->formulaDataVec.empty()) return -1;
    return static_cast<int>(e->formulaDataVec.front()->KBarData.size());
  }
  return -1;
}

bool Pm_SetKlineFillOnRecompute(PolicyOwnerKey key, bool fill) {
  host_detail::OwnerRun ownerRun(key);
  const auto it = S().instanceMap.find(key);
  if (it == S().instanceMap.end()) return false;
  for (PolicyInstanceInfo& e : it->second)
    if (e.IsPseudo()) e.bFillOnRecompute = fill;
  return true;
}

bool Pm_SetPlotOutput(PolicyOwnerKey key, bool keep) {
  host_detail::OwnerRun ownerRun(key);
  const auto it = S().instanceMap.find(key);
  if (it == S().instanceMap.end()) return false;
  for (PolicyInstanceInfo& e : it->second) {
    FormulaBase* f = e.formula;
    if (e.IsPseudo() || f == nullptr) continue;
    TimeValueTypeMap* lines = keep ? &f->time_Value_type_map : nullptr;
    if (f->time_Value_type_map_ptr == lines) continue;
    if (!keep)
      for (auto& [name, points] : f->time_Value_type_map) TimeValueTypeVec().swap(points);
    // Handed on to every function object of the formula as well.
    f->SetPlotLineMap(lines);
  }
  return true;
}

bool Pm_SynPolicyLogicPosition(PolicyOwnerKey key, int index, int longCount, double longAvg, int shortCount,
                               double shortAvg) {
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e != nullptr && e->formula != nullptr) {
    e->formula->m_logicPositionLongCount = longCount;
    e->formula->m_dModalLongPositionAvgPrice = longAvg;
    e->formula->m_logicPositionShortCount = shortCount;
    e->formula->m_dModalShortPositionAvgPrice = shortAvg;
  }
  return true;
}

bool Pm_ReadPolicyLogicPosition(PolicyOwnerKey key, int index, int& longCount, double& longAvg, int& shortCount,
                                double& shortAvg) {
  std::lock_guard guard(Pm_HostLock());
  const PolicyInstanceInfo* e = host_detail::Find(key, index);
  if (e != nullptr && e->formula != nullptr) {
    longCount = e->formula->m_logicPositionLongCount;
    longAvg = e->formula->m_dModalLongPositionAvgPrice;
    shortCount = e->formula->m_logicPositionShortCount;
    shortAvg = e->formula->m_dModalShortPositionAvgPrice;
  }
  return true;
}

std::string Pm_OpenPolicyLog(PolicyOwnerKey key, int index) {
  const int id = Pm_GetPolicyId(key, index);
  if (id < 0) return {};
  Pm_OpenLogFile(File_GetInstallDir() + "system/error/FormulaLog/" + std::to_string(id) + ".log");
  return {};
}

void Pm_OpenLogFile(const std::string& file) {
  PolicyLogOpener opener;
  {
    std::lock_guard guard(Hooks().lock);
    opener = Hooks().opener;
  }
  // Without an opener of the shell the desktop's viewer for text files opens it.
  if (opener)
    opener(file);
  else
    File_ShellOpen(file, "");
}
