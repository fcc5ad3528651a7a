// Evaluation runners and their list.
#include "strategyhost/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <shared_mutex>

#include "foundation/indicators.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/history.h"
#include "strategyhost/indicatorinfo.h"
#include "strategyhost/mempool.h"
#include "strategyhost/policyids.h"
#include "store_state.h"

namespace {

// One fread asks for at most this many ticks: a file of 100,000 comes in as 40,000, 40,000 and
// 20,000, and a further read of 0 ends it.
constexpr int kRecordsPerRead = 40000;
constexpr int kBlockBytes = kRecordsPerRead * static_cast<int>(sizeof(TickValue));  // 4,800,000
// RunFiles clears and fills kBlockBytes of one pool block. A TickValue that grew too large stops
// the build here instead of writing past the block.
static_assert(kBlockBytes <= kBigBufferSize);
// The trade-handling mode of an evaluation: trades stay in the formula's own book.
constexpr int kEvaluationHandleType = 3;

// Maps the seconds of one unit to the letter that Cycle_ValueUnitToSeconds takes beside the count:
// emCycleType 60 with nCycle 5 is kept as 'f' and 5. Only these four values match; 300, for
// instance, gives 0.
char CycleUnit(int cycleType) {
  switch (cycleType) {
    case 1: return 's';
    case 60: return 'f';
    case 3600: return 'h';
    case 86400: return 'd';
    default: return 0;
  }
}

// A replaceable lister of tick files and the mutex that guards its replacement. An empty function
// means the default listing in TickFilesOf.
struct FileSourceHolder {
  std::mutex lock;
  EvaluationFileSource source;
};

// A function-local static is built at its first use and by one thread only, so a source may be set
// before anything else here has run.
FileSourceHolder& FileSource() {
  static FileSourceHolder holder;
  return holder;
}

std::vector<std::string> TickFilesOf(const std::string& code, const std::string& start, const std::string& end) {
  EvaluationFileSource source;
  {
    // The source is copied under the lock and called after it is let go. A slow source therefore
    // does not hold up Evaluation_SetFileSource, and one that itself sets a source does not lock
    // itself out.
    std::lock_guard guard(FileSource().lock);
    source = FileSource().source;
  }
  std::vector<std::string> files;
  if (source)
    source(code, start, end, files);
  else
    // Listed without fetching: the run fetches each file as it reaches it, so
    // one that cannot be had is skipped and named, not the end of the run.
    Data_GetDataFromServer(1, 't', code, start, end, files, false);
  // The range's own days: the listing adds the trading day after a Friday
  // end, whose ticks lie past the range (and, not yet traded, a 404).
  Data_KeepDayFilesInRange(files, start, end);
  return files;
}

// Owns the runners. The index that the functions below take is a position in this vector, so
// erasing runner 0 makes the former runner 1 the new 0: an index kept across a deletion may name
// another runner.
struct RunnerList {
  std::vector<std::unique_ptr<RunModalClass>> runners;
  std::string lastError;
  // The driving thread changes the list under it; end call-backs, which run
  // on the workers, read it under it. A worker is stopped before its runner
  // leaves the list, never while the lock is held.
  std::shared_mutex lock;
};

RunnerList& L() {
  static RunnerList list;
  return list;
}

// The functions without an index act on this runner. The list keeps ownership, so the pointer
// holds only until that runner is erased.
RunModalClass* First() { return L().runners.empty() ? nullptr : L().runners.front().get(); }

void StartOne(RunModalClass& runner, const std::string& start, const std::string& end, long long capital, bool barsMode,
              const char* origin) {
  Log_Default(origin, "评测开始 起始时间strStartTime=%s strEndTime=%s", start.c_str(), end.c_str());
  runner.Start(start, end, capital, barsMode);
}

}  // namespace

// Takes effect at the next Prepare that lists files; a run already prepared keeps its list.
// Passing an empty function brings the default listing back.
void Evaluation_SetFileSource(EvaluationFileSource source) {
  std::lock_guard guard(FileSource().lock);
  FileSource().source = std::move(source);
}

// --- RunModalClass ---

RunModalClass::RunModalClass(const AutoTradeParam& param)
    : m_code(param.strCode),
      m_policyName(param.strPolicyModel),
      m_runMode(param.hrType),
      m_tradeMode(param.emTradeMode),
      m_param(param),
      m_cycleCount(param.nCycle),
      m_cycleUnit(CycleUnit(param.emCycleType)) {
  m_policy.SetAutoTradeParam(param);
  // A negative id means that no strategy was created. The object still exists, but Start and
  // Prepare refuse it, and Evaluation_CreatModal turns the id into an error text and drops the
  // runner.
  m_policyId = m_policy.CreateFormula(m_policyName, CycleSeconds(), false);
  if (m_policyId >= 0) {
    m_policy.SetVar(param.strPolicyVar);
    // The request's automatic-trading settings (lots, time windows, price
    // steps added to every order) reach the strategy's formula.
    AutoTradeParam settings = param;
    // addJump counts price steps of this contract, while the formula takes a price, hence the
    // conversion. It is made on a copy, so m_param keeps the request as it was given.
    settings.dAddPrice = CFuturesInstrumentInfo::CalJumpPrice(param.strCode, param.addJump);
    Pm_SetPolicyAutoFilterTime(m_policy.OwnerKey(), 0, settings);
    m_rebindParam = param;
  }
}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the process, so the worker is stopped and joined first.
RunModalClass::~RunModalClass() { Stop(); }

int RunModalClass::CycleSeconds() const { return Cycle_ValueUnitToSeconds(m_cycleCount, m_cycleUnit); }

// Writes the values into the strategy's description block, then has ApplyVar pass them on, and
// returns them as text. With values {5, 10.6}, wholeNumbers set and a third parameter standing at
// 20, the text is "5,11,20". Only the text is rounded: the parameter itself stays 10.6.
std::string RunModalClass::SetVar(const std::vector<double>& values, bool wholeNumbers) {
  IndicatorInfo* block = m_policy.GetIndicatorInfo().indicatorInfo;
  Log_Default("RunModalClass::SetVar", "policyHandleExtern.indicatorInfoPtr=%p", static_cast<void*>(block));
  if (block == nullptr) return {};
  const int n = block->nArryParSize;
  Log_Default("RunModalClass::SetVar", "nParam=%d", n);
  m_paramText.clear();
  if (n == 0) return m_paramText;
  for (int i = 0; i < n; ++i) {
    // A shorter list leaves the remaining parameters as they are.
    if (static_cast<size_t>(i) < values.size()) block->arryPar[i].par = values[static_cast<size_t>(i)];
    const double value = block->arryPar[i].par;
    m_paramText += (wholeNumbers ? std::to_string(std::llround(value)) : Str_DoubleToString(2, value)) + ",";
  }
  // Removes the comma after the last value. The early return for n == 0 keeps this from popping an
  // empty string.
  m_paramText.pop_back();
  m_policy.ApplyVar(m_rebindParam.strCode, CycleSeconds());
  return m_paramText;
}

// Replaces the settings without creating the strategy again, so m_policyId stands. ApplyVar comes
// last because CycleSeconds reads the unit and count assigned just before. A changed code also
// makes the stored day count stale, as its key holds the code.
void RunModalClass::ApplySettings(const AutoTradeParam& param) {
  m_policyName = param.strPolicyModel;
  m_param = param;
  m_code = param.strCode;
  m_runMode = param.hrType;
  m_tradeMode = param.emTradeMode;
  m_cycleUnit = CycleUnit(param.emCycleType);
  m_cycleCount = param.nCycle;
  m_policy.SetAutoTradeParam(param);
  m_policy.ApplyVar(m_code, CycleSeconds());
}

// Set without a lock although the worker reads both members at the end of a run, so this must not
// be called during one; Evaluation_SetEndCallback checks for that.
void RunModalClass::SetEndCallback(std::function<void(int)> callback, int arg) {
  m_endCallback = std::move(callback);
  m_endArg = arg;
}

std::string RunModalClass::StateText() const {
  std::lock_guard guard(m_stateLock);
  return m_stateText;
}

// Pairs of file path and reason, in the order the files were met. The copy is taken under the lock
// because the worker may be adding to the list.
std::vector<std::pair<std::string, std::string>> RunModalClass::SkippedFiles() const {
  std::lock_guard guard(m_stateLock);
  return m_skippedFiles;
}

// Prepares the run on the calling thread and leaves only the walk to the worker. False means that
// nothing was started: a trade mode other than 1, no strategy, or a run still going.
bool RunModalClass::Start(const std::string& start, const std::string& end, long long capital, bool barsMode) {
  if (m_tradeMode != 1 || m_policyId < 0) return false;
  // A thread whose function has returned stays joinable, so m_running tells a finished run from a
  // live one. The finished one must be joined before m_thread is assigned, since assigning over a
  // joinable std::thread ends the process.
  if (m_thread.joinable()) {
    if (m_running.load() != 0) {
      Log_Default("RunModalClass::Start", "评测正在运行, 不能再次开始 strCode=%s", m_code.c_str());
      return false;
    }
    m_thread.join();  // the last run has ended
  }
  if (!Prepare(start, end, capital, barsMode)) return false;
  // The worker keeps the normal priority: raising it needs privileges.
  m_thread = std::thread([this] { Handle(); });
  return true;
}

// Sets up all that one run needs: its length, capital, output settings, state texts and stop
// request. The worker must not exist yet, because most of these members are written without a
// lock.
bool RunModalClass::Prepare(const std::string& start, const std::string& end, long long capital, bool barsMode) {
  if (m_tradeMode != 1 || m_policyId < 0 || m_running.load() != 0) return false;
  const PolicyOwnerKey key = m_policy.OwnerKey();
  if (barsMode) {
    // The range's trading days (the progress's length) are asked of the
    // contract service once a range: an optimiser's runner runs the same
    // range for every combination, side by side with the others.
    if (m_code + '\n' + start + '\n' + end != m_daysRange) UseRangeDays(start, end, RangeDays(m_code, start, end));
    // 20 trading days give a total of 30, and RunBars sets the progress to that total at its end.
    // If no day was found, the former total stays.
    if (m_rangeDays != 0) m_total = static_cast<int>(m_rangeDays) + 10;
  } else {
    // Here progress counts files, so the total is the length of the list, including files that are
    // later skipped.
    m_allFileVec = TickFilesOf(m_code, start, end);
    m_total = static_cast<int>(m_allFileVec.size());
  }
  Pm_ClearData(key, true, HIS_DATA);
  m_barsMode = barsMode;
  {
    host_detail::OwnerRun ownerRun(key);
    PolicyInstanceInfo* first = Pm_GetPolicyInfo(key, 0);
    if (first != nullptr && !first->IsPseudo() && first->formula != nullptr) {
      // Both figures are set at every start, so a repeated run begins with the full capital and
      // not with what the previous one left.
      first->formula->m_initMoney = capital;
      first->formula->m_useMoney = capital;
    }
  }
  // Applied at every run: the strategy may have been created again since.
  Pm_SetPlotOutput(key, m_plotLines);
  Pm_SetHandleDataType(key, kEvaluationHandleType);
  m_runCount = 0;
  m_progressStep = 0;
  m_testIndex = 0;
  m_startText = start;
  m_endText = end;
  {
    std::lock_guard guard(m_stateLock);
    m_stateText.clear();
    m_skippedFiles.clear();
  }
  m_state = EvaluationRunState::Running;
  // History the strategy's owner walked in an earlier run is read afresh.
  Data_ResetRequestEntry(static_cast<int>(key));
  // The run's stop request reaches the walk over the bars and the formula's
  // own loops through every bound record of the strategy's owner.
  m_stop.Reset();
  {
    // The owner's run is held while its records are changed. They receive the address of m_stop, a
    // member, so the runner has to outlive any walk that looks at it.
    host_detail::OwnerRun ownerRun(key);
    const auto it = host_detail::S().instanceMap.find(key);
    if (it != host_detail::S().instanceMap.end())
      for (PolicyInstanceInfo& e : it->second) {
        for (FormulaDataFunClass* record : e.formulaDataVec)
          if (record != nullptr) record->m_stopRequest = &m_stop;
        // The strategy's walk is watched as the runner's settings say.
        if (e.policyType == 1) e.walkWatch = m_walkWatch;
      }
  }
  // Must be 1 before the worker begins: RunFiles reads 0 as a request to stop and would end at its
  // first file.
  m_running = 1;
  return true;
}

// Only the number of days is used; the grouping by contract is a by-product of the call. No member
// is touched.
std::size_t RunModalClass::RangeDays(const std::string& code, const std::string& start, const std::string& end) {
  std::vector<std::string> days;
  std::map<std::string, std::vector<std::string>> byContract;
  CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, start, end, days, byContract);
  return days.size();
}

// Lets a caller that already knows the day count supply it, which spares Prepare the question to
// the contract service. The key must match Prepare's exactly, so the range has to be given in the
// same text form. The line breaks keep two different triples from joining into one key.
void RunModalClass::UseRangeDays(const std::string& start, const std::string& end, std::size_t days) {
  m_daysRange = m_code + '\n' + start + '\n' + end;
  m_rangeDays = days;
}

// Records how a run ended. The text changes under the lock because StateText copies it from other
// threads; only failures are logged.
void RunModalClass::Finish(EvaluationRunState state, const std::string& text) {
  {
    std::lock_guard guard(m_stateLock);
    m_stateText = text;
  }
  m_state = state;
  if (state == EvaluationRunState::Failed)
    Log_Default("RunModalClass::Handle", "评测失败 strCode=%s %s", m_code.c_str(), text.c_str());
}

// Walks the whole range within one call of Pm_UseHisCalPolicy and then judges the result. The stop
// is tested before the lack of data, so a run cut before its first bar ends as Stopped and not as
// Failed. Progress is set to the total in each case, since nothing more will be done.
void RunModalClass::RunBars() {
  const int key = static_cast<int>(m_policy.OwnerKey());
  Pm_SetProgressMax(key, m_total);
  const std::int64_t last = Pm_UseHisCalPolicy(m_policy.OwnerKey(), m_startText, m_endText, m_runMode, 0);
  HoldHistory();
  Pm_SetProgress(key, m_total);
  // Stopped only when the stop cut bars off: one asked after the last bar
  // leaves a whole run.
  if (m_stop.cut.load())
    Finish(EvaluationRunState::Stopped, "评测被停止");
  else if (last <= 0 || Pm_GetBarCount(m_policy.OwnerKey()) <= 0)
    Finish(EvaluationRunState::Failed, "所选时段没有数据 " + m_startText + "-" + m_endText);
  else
    Finish(EvaluationRunState::Complete, {});
}

// Gathers shared pointers to the bar series that the owner's records refer to, so those series
// stay in memory after the run and a later run over them can find them there.
void RunModalClass::HoldHistory() {
  std::vector<HistoryBars::Shared> held;
  {
    const PolicyOwnerKey key = m_policy.OwnerKey();
    host_detail::OwnerRun ownerRun(key);
    const auto it = host_detail::S().instanceMap.find(key);
    if (it != host_detail::S().instanceMap.end())
      for (const PolicyInstanceInfo& e : it->second)
        for (const FormulaDataFunClass* record : e.formulaDataVec) {
          if (record->m_kDataHandle.empty()) continue;
          HistoryBars::Shared bars = Kline_SharedHisKbar(record->m_kDataHandle);
          // Several records can refer to one series; comparing the pointers keeps a single hold on
          // each. A handle without a series gives a null pointer and is passed over.
          if (bars && std::find(held.begin(), held.end(), bars) == held.end()) held.push_back(std::move(bars));
        }
  }
  // The last run's series that this one did not read are let go here, outside the run.
  m_heldHistory.swap(held);
}

// Feeds the files tick by tick to the strategy. Files that cannot be used are skipped and named,
// while a failure to open or read one ends the run. At the end a failure outranks a stop, and a
// stop outranks the lack of data.
void RunModalClass::RunFiles() {
  if (m_allFileVec.empty()) {
    Finish(EvaluationRunState::Failed, "所选时段没有数据 " + m_startText + "-" + m_endText);
    return;
  }
  // Borrowed from the shared pool and given back after the loop. From here on every way out of the
  // loop must be a break, because a return would keep the block from the pool.
  char* block = Pm_GetMemPool().Get("Pm_GetBigBuffer");
  if (block == nullptr) {
    Log_Default("RunModalClass::Handle", "没有可用的数据缓冲区, 评测结束 strCode=%s", m_code.c_str());
    Finish(EvaluationRunState::Failed, "没有可用的数据缓冲区");
    return;
  }
  auto* records = reinterpret_cast<TickValue*>(block);
  long long fed = 0;
  std::string failure;
  // A stop cuts the run when records or files were left.
  bool cut = false;
  const auto stopped = [this] { return m_running.load() == 0; };
  // Goes from the last entry to the first: three files are run as 2, 1, 0 while m_runCount goes 1,
  // 2, 3. A custom file source has to list the latest day first for the ticks to arrive in time
  // order.
  for (int i = static_cast<int>(m_allFileVec.size()) - 1; i >= 0; --i) {
    if (stopped()) {
      cut = true;
      break;
    }
    m_testIndex = i;
    const std::string& path = m_allFileVec[static_cast<size_t>(i)];
    ++m_runCount;
    Log_Default("RunModalClass::Handle", "===========m_allFileVec[%d]=%s ==========\r\n", i, path.c_str());
    // Looked at before the fetch, which throws away a file of no use.
    const std::string problem = Data_DayFileProblem(path);
    const bool there = Data_DownloadFileFromFileName(path) != 0;
    Log_Default("RunModalClass::Handle", "===========m_allFileVec[%d]结束 ==========\r\n", i);
    // One still cut off after the fetch (not a whole number of records)
    // would pass part of its day for the whole.
    const std::string left = there && !Data_IsWholeBarFile(path) ? Data_DayFileProblem(path) : std::string();
    // A file that cannot be had, holds no tick or is cut off is skipped and
    // kept to be named.
    const auto skip = [&] {
      // What is wrong after the fetch comes before what was wrong ahead of it. A file with neither
      // problem that still fed no tick is named "not tick data".
      const std::string& what = !left.empty() ? left : problem;
      std::lock_guard guard(m_stateLock);
      m_skippedFiles.emplace_back(path, what.empty() ? std::string("not tick data") : what);
    };
    if (!there || !left.empty()) {
      skip();
      continue;
    }
    std::memset(block, 0, kBlockBytes);
    std::FILE* file = std::fopen(Data_AbsolutePath(path).c_str(), "rb");
    if (file == nullptr) {
      Sys_DebugTrace("<%s>: 文件打开错误", "RunModalClass::Handle");
      // Progress reports m_runCount as the files done, so a run that fails early is shown as
      // finished and not as stuck.
      m_runCount = m_total;
      failure = "文件打开错误 " + path;
      break;
    }
    // Compared after the file is closed, to notice one that opened and read without trouble but
    // held no tick.
    const long long fedBefore = fed;
    while (!cut) {
      // fread counts whole records only, so the loop below never sees a partly read tick.
      const size_t n = std::fread(records, sizeof(TickValue), kRecordsPerRead, file);
      if (n == 0) {
        if (std::ferror(file) != 0) failure = "文件读取错误 " + path;  // not the end of the data
        Sys_DebugTrace("<%s>: 一个文件评测完毕", "RunModalClass::Handle");
        break;
      }
      for (size_t r = 0; r < n; ++r) {
        // Tested before each tick, so a stop takes hold between two ticks. There are two signals:
        // m_running turned to 0, and the cut mark of m_stop, which is also set when a formula's
        // own loop was ended.
        if (stopped() || m_stop.cut.load()) {
          cut = true;
          break;
        }
        // The record's code is replaced by the runner's, whatever the file holds, so the strategy
        // sees the code it was set up for. Clearing the field first leaves no bytes of a longer
        // old code behind the new one.
        TickValue& tick = records[r];
        // The whole code: option codes are longer than nine characters.
        std::memset(tick.instrumentCode, 0, sizeof tick.instrumentCode);
        std::snprintf(tick.instrumentCode, sizeof tick.instrumentCode, "%s", m_code.c_str());
        // The observer gets the tick with its code already replaced and before the strategy does.
        if (m_observer) m_observer(tick);
        m_policy.OnData(tick);
        ++fed;
      }
    }
    std::fclose(file);
    if (!failure.empty()) {
      m_runCount = m_total;
      break;
    }
    if (cut) break;
    // Reached only when the file was neither cut nor failed, so a file left early by a stop is not
    // reported as empty.
    if (fed == fedBefore) skip();
  }
  // A formula loop that the stop ended cut the run too.
  cut = cut || m_stop.cut.load();
  // No file is current any more. Progress raises -1 to 0 and so goes on naming entry 0, the last
  // one in the order of the walk.
  m_testIndex = -1;
  Pm_GetMemPool().Release(block);
  if (!failure.empty())
    Finish(EvaluationRunState::Failed, failure);
  else if (cut)
    Finish(EvaluationRunState::Stopped, "评测被停止");
  else if (fed == 0)
    Finish(EvaluationRunState::Failed, "所选时段没有数据 " + m_startText + "-" + m_endText);
  else
    Finish(EvaluationRunState::Complete, {});
}

void RunModalClass::Handle() {
  if (m_barsMode)
    RunBars();
  else
    RunFiles();
  // Runs on the worker, with the end state and text already set but m_running still 1. The
  // call-back must not stop, wait for or delete its own runner, as that would have this thread
  // join itself.
  if (m_endCallback) m_endCallback(m_endArg);
  Log_Default("RunModalClass::Handle", "评测退出了\r\n");
  // Cleared last, so whoever sees 0 knows that the call-back has returned and that joining the
  // thread will not take long.
  m_running = 0;
}

// Fills what it knows and leaves the rest alone: bars mode sets no current file, and an empty file
// list sets only the total. Callers should pass initialised values.
void RunModalClass::Progress(int& done, int& total, std::string& current) {
  total = m_total;
  if (m_barsMode) {
    const int p = Pm_GetProgress(static_cast<int>(m_policy.OwnerKey()));
    // Each poll can move m_progressStep on, so asking more often makes the early progress climb
    // faster.
    done = BarsProgress(p, m_total, m_progressStep);
    if (done == p)
      Sys_DebugTrace("<%s>: strCode=%s currentProgress=%d", "RunModalClass::Progress", m_code.c_str(), p);
    return;
  }
  if (m_allFileVec.empty()) return;
  const int index = std::max(m_testIndex.load(), 0);
  if (static_cast<size_t>(index) >= m_allFileVec.size()) {
    Log_Default("RunModalClass::Progress", "m_testIndex=%d m_runCount=%d m_allFileVec.size=%zu", index,
                m_runCount.load(), m_allFileVec.size());
    return;
  }
  current = m_allFileVec[static_cast<size_t>(index)];
  done = m_runCount.load();
}

// Below three quarters of the total it returns the number of polls so far, and from there on the
// real count. With a total of 30 the limit is 22.5: a count of 22 returns the next step, a count
// of 23 returns 23. Prepare sets the step back to 0.
int RunModalClass::BarsProgress(int count, int total, int& step) {
  if (static_cast<double>(count) < 0.75 * static_cast<double>(total)) return ++step;
  return count;
}

// Waits for the run's natural end; unlike Stop it does not ask for one.
void RunModalClass::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

// Also collects the thread of a run that has already ended. A second call finds nothing joinable
// and returns at once, which lets the destructor call it again.
void RunModalClass::Stop() {
  if (!m_thread.joinable()) return;
  RequestStop();
  m_thread.join();
}

// Fills the same vector anew on each call, so a reference or pointer from an earlier call shows
// the new trades and ends with the runner.
std::vector<TradeType>& RunModalClass::RefillResults() {
  m_results.clear();
  m_policy.GetTradeList(m_results);
  return m_results;
}

// Both copies must change together: Start looks at m_tradeMode, while the settings handed to
// others come from the request.
void RunModalClass::SetTradeMode(int mode) {
  m_tradeMode = mode;
  m_param.emTradeMode = mode;
}

IndicatorInfo* RunModalClass::AddIndicator(const std::string& name) {
  const std::string path = Pm_ModulePathOfName(name);
  if (path.empty()) return nullptr;
  const PolicyOwnerKey key = m_policy.OwnerKey();
  const int index = Pm_CreateIndicator(key, path, m_runMode, "", -1);
  if (index < 0) return nullptr;
  IndicatorInfo* block = Pm_GetIndicatorInfo(key, index);
  if (block == nullptr) {
    // Without this the instance just created would stay with the owner although no one holds its
    // index.
    Pm_ReleasePolicy(key, index);
    return nullptr;
  }
  block->ownerKey = key;
  block->indicatorID = index;
  // An indicator not drawn on the main chart goes to the first sub-chart.
  if (!File_GetIndicatorInfo(name).isMain) block->numShowRect = 1;
  Pm_ModifyDataToPolicy(key, index, 0, m_code, CycleSeconds(), NOW_PRICE, 0);
  m_policy.AddShownIndicator(block);
  return block;
}

void RunModalClass::RemoveIndicator(int policyIndex) {
  const PolicyOwnerKey key = m_policy.OwnerKey();
  const PolicyIndicatorInfo info = m_policy.GetIndicatorInfo();
  IndicatorInfo* block = Pm_GetIndicatorInfo(key, policyIndex);
  // The strategy's own instances go only with the runner.
  if (block != nullptr && (block == info.indicatorInfo || block == info.klineIndicatorInfo)) return;
  // Taken off the shown list first, so that list never holds the block of an instance already
  // released.
  m_policy.RemoveShownIndicator(policyIndex);
  Pm_ReleasePolicy(key, policyIndex);
}

// --- the runner list ---

std::string Evaluation_ModuleLoadFailure(int policyId, const std::string& strategy) {
  return policyId == -2 ? "策略 " + strategy + " 的模块由其他版本的编译引擎生成, 无法加载"
                        : "策略 " + strategy + " 的模块无法加载";
}

// The runner is built before the lock is taken, so end call-backs are not held up while a module
// loads. The result is the policy id, not the index that other functions take: the new runner
// stands last in the list. A failed runner is destroyed on return.
int Evaluation_CreatModal(const AutoTradeParam& param) {
  auto runner = std::make_unique<RunModalClass>(param);
  Log_Default("Evaluation_CreatModal", "runModalClass1=%p\r\n", static_cast<void*>(runner.get()));
  const int id = runner->PolicyId();
  if (id < 0) {
    L().lastError = Evaluation_ModuleLoadFailure(id, param.strPolicyModel);
    Log_Default("Evaluation_CreatModal", "%s", L().lastError.c_str());
    return id;
  }
  L().lastError.clear();
  std::unique_lock guard(L().lock);
  L().runners.push_back(std::move(runner));
  return id;
}

std::string Evaluation_GetLastError() { return L().lastError; }

// Each Start prepares its run here, one after another; the workers then run side by side. Mode 7
// is passed over, and Start itself turns down the other modes except 1.
void Evaluation_StartAll(const std::string& start, const std::string& end, long long capital, bool barsMode) {
  Log_Default("Evaluation_StartAll", "评测开始 起始时间strStartTime=%s strEndTime=%s", start.c_str(), end.c_str());
  for (const auto& runner : L().runners)
    if (runner->Settings().emTradeMode != 7) runner->Start(start, end, capital, barsMode);
}

void Evaluation_StartOnePolicy(const std::string& start, const std::string& end, long long capital, bool barsMode,
                               int index) {
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return;
  StartOne(*L().runners[static_cast<size_t>(index)], start, end, capital, barsMode, "Evaluation_StartOnePolicy");
}

std::string Evaluation_SetVar(const std::vector<double>& values) {
  RunModalClass* first = First();
  return first == nullptr ? std::string() : first->SetVar(values);
}

bool Evaluation_ApplySettings(const AutoTradeParam& param) {
  RunModalClass* first = First();
  if (first == nullptr) return false;
  first->ApplySettings(param);
  return true;
}

std::string Evaluation_SetParamValues(const std::vector<double>& values, IndicatorInfo* block) {
  RunModalClass* first = First();
  if (block == nullptr || first == nullptr) return {};
  for (int i = 0; i < block->nArryParSize && static_cast<size_t>(i) < values.size(); ++i)
    block->arryPar[i].par = values[static_cast<size_t>(i)];
  // Held from the lookup to Pm_SetVar, so the instance cannot be replaced between the check and
  // its use.
  std::lock_guard guard(Pm_HostLock());
  PolicyInstanceInfo* info = Pm_GetPolicyInfo(first->OwnerKey(), block->indicatorID);
  // The index alone is not enough: the instance found must own this very block, or another
  // instance's formula would be changed.
  if (info == nullptr || info->IsPseudo() || info->indicatorInfo != block) return {};
  // What it computed with the old values counts as not computed.
  if (info->exports.FormulaClear != nullptr && info->formula != nullptr) info->exports.FormulaClear(info->formula);
  // Reads the parameters back out of the block and rebuilds the formula's values from them, so the
  // block has to be filled beforehand.
  Pm_SetVar(first->OwnerKey(), block->indicatorID);
  return {};
}

bool Evaluation_GetParams(std::vector<std::pair<std::string, std::string>>& params) {
  RunModalClass* first = First();
  if (first == nullptr) return false;
  const IndicatorInfo* block = first->Policy().GetIndicatorInfo().indicatorInfo;
  if (block == nullptr) return false;
  for (int i = 0; i < block->nArryParSize; ++i)
    params.emplace_back(block->arryPar[i].name, Str_DoubleToString(0, block->arryPar[i].par));
  return true;
}

bool Evaluation_GetIndicatorInfo(PolicyIndicatorInfo& info) {
  RunModalClass* first = First();
  if (first == nullptr) return false;
  info = first->Policy().GetIndicatorInfo();
  // Points into the runner, so the trades are valid only until the next refill or the runner's
  // deletion.
  info.tradeList = &first->RefillResults();
  info.strText = first->ParamText();
  return true;
}

std::vector<TickValue>* Evaluation_GetResultList() {
  RunModalClass* first = First();
  if (first == nullptr) return nullptr;
  IndicatorInfo* data = first->Policy().GetIndicatorInfo().klineIndicatorInfo;
  if (data == nullptr || data->nArryTargetSize == 0) return nullptr;
  return data->arryTarget[0].KBarTypeVecPtr;
}

// As in the next three functions, the shared lock keeps the runner from being erased during the
// call, and an index out of range changes nothing and gives false.
bool Evaluation_SetChartBars(int index, bool copy) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return false;
  L().runners[static_cast<size_t>(index)]->SetChartBars(copy);
  return true;
}

bool Evaluation_SetPlotLines(int index, bool keep) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return false;
  L().runners[static_cast<size_t>(index)]->SetPlotLines(keep);
  return true;
}

// Prepare copies the watch into the strategy's instances, so one set during a run counts from the
// next start.
bool Evaluation_SetWalkWatch(int index, PolicyWalkWatch watch) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return false;
  L().runners[static_cast<size_t>(index)]->SetWalkWatch(std::move(watch));
  return true;
}

bool Evaluation_UseRangeDays(int index, const std::string& start, const std::string& end, std::size_t days) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return false;
  L().runners[static_cast<size_t>(index)]->UseRangeDays(start, end, days);
  return true;
}

// Adds up all runners. The text takes the eight characters after "-t-", so "x-t-12345678.y" shows
// 12345678; with several runners the last one that has such a path decides it.
void Evaluation_GetProgress(int& done, int& total, WideString& text) {
  done = total = 0;
  for (const auto& runner : L().runners) {
    int d = 0, t = 0;
    std::string current;
    runner->Progress(d, t, current);
    const auto at = current.find("-t-");
    if (at != std::string::npos)
      text = Str_MultiByteToWide("正在评测 " + current.substr(at + 3, 8) + " 的数据", 65001);
    done += d;
    total += t;
  }
}

// An empty list counts as stopped.
bool Evaluation_IsAllStopped() {
  std::shared_lock guard(L().lock);
  for (const auto& runner : L().runners)
    if (runner->IsRunning()) return false;
  return true;
}

EvaluationRunState Evaluation_GetRunState(int index, std::string& text) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return EvaluationRunState::None;
  const RunModalClass& runner = *L().runners[static_cast<size_t>(index)];
  text = runner.StateText();
  return runner.State();
}

std::vector<std::pair<std::string, std::string>> Evaluation_GetSkippedFiles(int index) {
  std::shared_lock guard(L().lock);
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return {};
  return L().runners[static_cast<size_t>(index)]->SkippedFiles();
}

int Evaluation_RunnerCount() {
  std::shared_lock guard(L().lock);
  return static_cast<int>(L().runners.size());
}

void Evaluation_GetAllParam(std::vector<AutoTradeParam>& out) {
  for (const auto& runner : L().runners) out.push_back(runner->Settings());
}

// Stops the runners one by one, each joined before the next is asked. Evaluation_RequestStopAll
// followed by Evaluation_WaitAll lets them all wind down at the same time.
void Evaluation_StopAll() {
  for (const auto& runner : L().runners) runner->Stop();
}

void Evaluation_RequestStopAll() {
  for (const auto& runner : L().runners) runner->RequestStop();
}

void Evaluation_WaitAll() {
  for (const auto& runner : L().runners) runner->Wait();
}

bool Evaluation_DeleteFirst() {
  if (L().runners.empty()) return false;
  // Its worker ends (and its call-back returns) before the list changes.
  L().runners.front()->Stop();
  // The exclusive lock covers the erase alone. The runner's destructor calls Stop again under it,
  // but the thread is already joined, so nothing waits while the lock is held.
  std::unique_lock guard(L().lock);
  L().runners.erase(L().runners.begin());
  return true;
}

void Evaluation_Release() {
  Evaluation_StopAll();
  std::unique_lock guard(L().lock);
  L().runners.clear();
}

// --- the editor's forms ---

void Evaluation_Init() {
  Evaluation_Release();
  std::vector<IndicatorEntry> list;
  File_GetAllIndicators(list, CFuturesInstrumentInfo::GetUserId());
}

IndicatorInfo* Evaluation_AddIndicator(const std::string& name) {
  RunModalClass* first = First();
  return first == nullptr ? nullptr : first->AddIndicator(name);
}

void Evaluation_RemoveIndicator(const IndicatorInfo* block) {
  RunModalClass* first = First();
  if (first != nullptr && block != nullptr) first->RemoveIndicator(block->indicatorID);
}

// --- by runner index ---

namespace {
// Takes no lock itself; a caller off the driving thread has to hold the list's lock, as
// ModalResult does.
RunModalClass* At(int index) {
  if (index < 0 || static_cast<size_t>(index) >= L().runners.size()) return nullptr;
  return L().runners[static_cast<size_t>(index)].get();
}
}  // namespace

std::vector<AutoTradeParam> Evaluation_GetAllParam() {
  std::vector<AutoTradeParam> out;
  for (const auto& runner : L().runners) out.push_back(runner->Settings());
  return out;
}

void Evaluation_ChangeRunMode(int index, int mode) {
  if (RunModalClass* runner = At(index)) runner->SetTradeMode(mode);
}

bool Evaluation_DelModal(int index) {
  RunModalClass* runner = At(index);
  if (runner == nullptr) return false;
  // Its worker ends (and its call-back returns) before the list changes.
  runner->Stop();
  std::unique_lock guard(L().lock);
  L().runners.erase(L().runners.begin() + index);
  return true;
}

namespace {
// Collects one runner's result under the shared lock, so an end call-back can use it on a worker.
// Strings and trades belong to the result, but the two block pointers still belong to the runner's
// instances and end with them. An index out of range gives an empty result.
EvaluationModalResult ModalResult(int index, bool take) {
  EvaluationModalResult result;
  std::shared_lock list(L().lock);
  RunModalClass* runner = At(index);
  if (runner == nullptr) return result;
  const PolicyIndicatorInfo info = runner->Policy().GetIndicatorInfo();
  result.strName = runner->Settings().strPolicyModel;
  result.indicatorInfo = info.indicatorInfo;
  result.klineIndicatorInfo = info.klineIndicatorInfo;
  {
    host_detail::OwnerRun ownerRun(runner->OwnerKey());
    const PolicyInstanceInfo* e = Pm_GetPolicyInfo(runner->OwnerKey(), 0);
    if (e != nullptr && e->formula != nullptr) result.strFormulaName = e->formula->m_fomulaName;
  }
  result.strParam = runner->ParamText();
  if (take)
    result.trades = runner->Policy().TakeTradeList();
  else
    runner->Policy().GetTradeList(result.trades);
  return result;
}
}  // namespace

EvaluationModalResult Evaluation_GetModalResult(int index) { return ModalResult(index, false); }

EvaluationModalResult Evaluation_TakeModalResult(int index) { return ModalResult(index, true); }

// Unlike the form without an index, this one asks for whole numbers in the text: 2.5 is returned
// as "3", while the strategy still gets 2.5.
std::string Evaluation_SetVar(const std::vector<double>& values, int index) {
  RunModalClass* runner = At(index);
  return runner == nullptr ? std::string() : runner->SetVar(values, true);
}

// Answers for the first runner only: -1 without a runner, 1 if its strategy has this name, 0 if it
// has another.
int Evaluation_IsLoaded(const std::string& name) {
  RunModalClass* first = First();
  if (first == nullptr) return -1;
  return first->Settings().strPolicyModel == name ? 1 : 0;
}

bool Evaluation_SetEndCallback(int index, std::function<void(int)> callback, int arg) {
  RunModalClass* runner = At(index);
  // The worker reads the call-back without a lock, so it may not be exchanged during a run.
  if (runner == nullptr || runner->IsRunning()) return false;
  runner->SetEndCallback(std::move(callback), arg);
  return true;
}
