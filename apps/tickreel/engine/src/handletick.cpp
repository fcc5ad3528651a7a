// The tick replay engine: day plan, fetcher, sender and the dispatch of one tick.
#include "tickreel/handletick.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/log.h"
#include "marketdata/history.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "marketdata/tickregistry.h"
#include "marketdata/quote_record.h"
#include "strategyhost/host.h"
#include "trading/data_step.h"
#include "trading/order_entry.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeTolerance = 1e-8;
constexpr std::uintmax_t kShortFileBytes = 1024;

// Copies the replay's code over the record's code field: the text and its
// NUL; bytes behind the NUL keep what the file had.
void StampCode(TickValue& tick, const std::string& code) {
  // Copies at most the field's size minus one byte, so a longer code is cut and the NUL on the
  // last line still fits. GetCodeLastTick depends on this text: a first byte of NUL means "no tick
  // yet" there.
  const size_t n = std::min(code.size(), sizeof(tick.instrumentCode) - 1);
  std::memcpy(tick.instrumentCode, code.data(), n);
  tick.instrumentCode[n] = '\0';
}

// One NaN or infinity in the eleven numbers makes ReadTickFile refuse a whole short file, since
// text read as raw records can yield such values.
bool AllFinite(const TickValue& t) {
  const double values[] = {t.tradeTime, t.open,     t.close,     t.high,       t.low,       t.volume,
                           t.interest,  t.buyPrice, t.buyVolume, t.sellPrice, t.sellVolume};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// ---- Framework steps --------------------------------------------------------------

TickReplaySteps TickReplaySteps::Framework() {
  TickReplaySteps s;
  s.listFiles = [](const std::string& code, const std::string& start, const std::string& end,
                   std::vector<std::string>& files) { Data_GetDataFromServer(1, 't', code, start, end, files, false); };
  s.fetchFile = [](const std::string& path) { Data_DownloadFileFromFileName(path); };
  s.pushQuote = [](const TickValue& tick) {
    const QuoteRecord quote = Data_TickToQuote(tick);
    Trade_PushQuote(quote);
  };
  s.addKline = [](const TickValue& tick) { Kline_AddHisDataPlayback(tick); };
  s.recalcImports = [](const TickValue& tick) { Pm_UpdateImport(tick); };
  s.runStrategies = [](ReplayOwnerKey owner, const TickValue& tick) { Pm_PlayBackCalPolicy(owner, tick); };
  s.setSoundMute = [](bool mute) { Trade_SetSoundMute(mute ? 1 : 0); };
  s.setRunState = [](int state) { Trade_SetPlaybackRunState(state); };
  // s.wait stays empty, and WaitBySpeed then falls back to StoppableWait, which a Stop can cut
  // short.
  return s;
}

// ---- The engine -------------------------------------------------------------------

CHandleTickClass& CHandleTickClass::Instance() {
  static CHandleTickClass engine;
  return engine;
}

CHandleTickClass::CHandleTickClass() : m_steps(TickReplaySteps::Framework()) {}

// The thread steps capture this, so they have to end before the members they use are destroyed.
CHandleTickClass::~CHandleTickClass() { Stop(); }

// Fills each empty step from Framework, so a caller may replace a single one and later calls never
// meet an empty function. Only wait is left as given, because its emptiness is a choice of its
// own. No lock is taken while m_steps is replaced, so this belongs before StartPlayBack, not
// during a replay.
void CHandleTickClass::SetSteps(TickReplaySteps steps) {
  const TickReplaySteps base = TickReplaySteps::Framework();
  if (!steps.listFiles) steps.listFiles = base.listFiles;
  if (!steps.fetchFile) steps.fetchFile = base.fetchFile;
  if (!steps.pushQuote) steps.pushQuote = base.pushQuote;
  if (!steps.addKline) steps.addKline = base.addKline;
  if (!steps.recalcImports) steps.recalcImports = base.recalcImports;
  if (!steps.runStrategies) steps.runStrategies = base.runStrategies;
  if (!steps.setSoundMute) steps.setSoundMute = base.setSoundMute;
  if (!steps.setRunState) steps.setRunState = base.setRunState;
  m_steps = std::move(steps);
}

std::string CHandleTickClass::DayOfFile(const std::string& path) { return Data_DayOfDayFile(path); }

void CHandleTickClass::StartPlayBack(const PlaybackStartParam& param) {
  const char* fn = "CHandleTickClass::StartPlayBack";
  // The workers read m_codes and m_days without a lock. The former replay therefore has to be
  // stopped before anything below is rebuilt, and the new threads start only after the last reset.
  if (m_bRunning) Stop();
  // The set sorts the codes and drops duplicates: "b", "a", "b" becomes "a", "b". A code given
  // twice would otherwise have each of its ticks replayed twice.
  const std::set<std::string> codes(param.codes.begin(), param.codes.end());
  SetSpeed(param.speed);
  m_startDay = param.startDay;
  m_endDay = param.endDay;
  m_pTickFun = param.tickFun;
  m_nPolicyKey = param.owner;
  m_nDayCount = 0;
  m_codes.assign(codes.begin(), codes.end());
  m_codeFileMap.clear();
  m_days.clear();
  {
    std::lock_guard guard(m_flowLock);
    m_dayReadyMap.clear();
    m_dayBuffers.clear();
  }

  // Days by the date in the file names, so that contracts listed or expiring
  // inside the range never merge two dates into one day.
  std::map<std::string, Day> byDate;
  for (size_t i = 0; i < m_codes.size(); ++i) {
    std::vector<std::string>& files = m_codeFileMap[m_codes[i]];
    m_steps.listFiles(m_codes[i], m_startDay, m_endDay, files);
    // Only the range's own days: the day after a Friday end lies past the
    // range and, not yet traded, would be a 404 at every start.
    Data_KeepDayFilesInRange(files, m_startDay, m_endDay);
    // A contract without files keeps its place in m_codes, so the contract numbers stored in the
    // day files stay valid indexes.
    if (files.empty()) {
      Log_Default(fn, "%s合约数据为0,错误", m_codes[i].c_str());
      continue;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
      // With contract 0 trading on two dates and contract 1 only on the second, the first day gets
      // one file and the second day two, contract 0's first. That push order later decides between
      // ticks of equal time.
      Day& day = byDate[DayOfFile(path)];
      day.files.push_back({static_cast<int>(i), path});
    }
  }
  // The map yields the dates in ascending text order, and a day's position in m_days becomes the
  // day index both threads count by.
  for (auto& [date, day] : byDate) {
    day.date = date;
    m_days.push_back(std::move(day));
  }
  m_nDayCount = static_cast<int>(m_days.size());

  // A replay starts without prices and clock: until its own first tick of a
  // contract, the trading core, the order panel and the trading-time check
  // would otherwise take the prices and the time of another replay's dates.
  // (They stay after a replay ends, for closing what it left open.)
  {
    std::lock_guard guard(m_lastTickLock);
    m_lastTickMap.clear();
    m_lastTickOf.clear();
    // m_lastTickOf runs parallel to m_codes, which lets the sender reach a contract's entry by
    // number instead of a lookup per tick. The pointers rely on map elements not moving when
    // others are inserted.
    for (const std::string& code : m_codes) m_lastTickOf.push_back(&m_lastTickMap[code]);
  }
  m_dCurTickTime = 0;
  // An entry made above holds no tick yet; GetCodeLastTick tells them apart by
  // the code text, which only a dispatched tick writes.
  m_muted.reset();
  // Forgets the former replay's deadline, so the first wait counts from its own start.
  m_nextDue.reset();
  m_nGetDay = 0;
  m_nSendDay = 0;
  {
    std::lock_guard guard(m_flowLock);
    m_bStop = false;
    m_bPause = false;
  }
  m_bRunning = true;
  m_steps.setRunState(2);
  m_sender.Start([this](void*) { return SendStep(); }, "发送TICK数据线程");
  m_fetcher.Start([this](void*) { return FetchStep(); }, "获取TICK数据线程");
}

void CHandleTickClass::TogglePause() {
  {
    std::lock_guard guard(m_flowLock);
    // Flipped under m_flowLock because the paused sender tests it under the same lock; a change
    // between its test and its sleep would otherwise lose the wake-up.
    m_bPause = !m_bPause;
  }
  m_flow.notify_all();
}

void CHandleTickClass::Stop() {
  {
    std::lock_guard guard(m_flowLock);
    // A repeated call ends here; StartPlayBack clears the flag again.
    if (m_bStop) return;
    m_bStop = true;
    m_bPause = false;
  }
  m_bRunning = false;
  m_flow.notify_all();
  m_sender.Stop();
  m_fetcher.Stop();
  m_codeFileMap.clear();
  std::lock_guard guard(m_flowLock);
  m_dayBuffers.clear();
}

void CHandleTickClass::SetSpeed(int speed) {
  m_nSpeed = speed;
  Log_Default("CHandleTickClass::SetSpeed", "speed=%d", speed);
}

void CHandleTickClass::GetProgress(int& dayCount, int& daysSent) const {
  dayCount = m_nDayCount;
  // Only fully dispatched days count: during the second of three days this gives 3 and 1.
  daysSent = m_nSendDay;
}

std::vector<std::string> CHandleTickClass::GetDayDates() const {
  std::vector<std::string> dates;
  for (const Day& d : m_days) dates.push_back(d.date);
  return dates;
}

bool CHandleTickClass::GetCodeLastTick(const std::string& code, TickValue& out) const {
  std::lock_guard guard(m_lastTickLock);
  const auto it = m_lastTickMap.find(code);
  // On false, out is left untouched.
  if (it == m_lastTickMap.end() || it->second.instrumentCode[0] == '\0') return false;
  out = it->second;
  return true;
}

bool CHandleTickClass::IsTradeTime(const std::string& code) const {
  const double clock = m_dCurTickTime.load();
  // The clock is 0 from the start of a replay until its first dispatched tick, and no contract
  // counts as trading then.
  if (!(clock > 0)) return false;
  return g_pInstrumentClass->IsInTradeTime(code, static_cast<std::int64_t>(clock));
}

void CHandleTickClass::SetLastTickFun() { Trade_SetLastTickFun(PlayBackLastTickFun); }

// Milliseconds per tick: speed 1 gives 99, 60 gives 40, 100 gives 0. A speed outside 1 to 100,
// such as 0 or 101, gives 500.
int CHandleTickClass::DelayForSpeed(int speed) { return speed >= 1 && speed <= 100 ? 100 - speed : 500; }

// Appends the file's records to day and returns how many were added. Each refusal returns 0 with
// day back at its former size, which FetchStep needs to keep contractOf parallel to the ticks.
int CHandleTickClass::ReadTickFile(const std::string& code, const std::string& path, std::vector<TickValue>& day) {
  const char* fn = "CHandleTickClass::ReadTickFile";
  Log_Default(fn, "ReadTickFile");
  Log_Default(fn, "读取下载的TICK数据文件名为=%s", path.c_str());
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // A file whose size can't be read counts as short too, so it goes through the checks below.
  const bool isShort = ec || size < kShortFileBytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const size_t records = ec ? 0 : static_cast<size_t>(size / sizeof(TickValue));
  const size_t at = day.size();
  day.resize(at + records);
  // The records are read straight into memory, so the file's layout has to match TickValue byte
  // for byte.
  const size_t got = records ? std::fread(static_cast<void*>(day.data() + at), sizeof(TickValue), records, file) : 0;
  std::string text;
  if (isShort) {
    // A short file may be a server's page instead of ticks.
    std::rewind(file);
    char buffer[kShortFileBytes];
    text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
  }
  std::fclose(file);
  day.resize(at + got);
  if (isShort) {
    if (text.find("404 Not") != std::string::npos) {
      day.resize(at);
      fs::remove(path, ec);
      return 0;
    }
    // An empty file passes: 0 bytes leave no remainder, 0 records were read and there is no value
    // to test. It simply adds no ticks.
    const bool whole = !ec && size % sizeof(TickValue) == 0 && got == records &&
                       std::all_of(day.begin() + static_cast<std::ptrdiff_t>(at), day.end(), AllFinite);
    if (!whole) {
      day.resize(at);
      Log_Default(fn, "%s不是完整的TICK数据,不回放", path.c_str());
      return 0;
    }
  }
  for (size_t i = at; i < day.size(); ++i) StampCode(day[i], code);
  Log_Default(fn, "ReadTickFile End");
  return static_cast<int>(got);
}

bool CHandleTickClass::FetchStep() {
  int dayIndex = 0;
  {
    std::unique_lock lock(m_flowLock);
    // The day the sender waits for, and at most the one after it.
    m_flow.wait(lock, [&] { return m_bStop || m_nGetDay <= m_nSendDay + 1; });
    if (m_bStop) return false;
    dayIndex = m_nGetDay;
  }
  if (dayIndex >= m_nDayCount) return false;
  const Day& plan = m_days[static_cast<size_t>(dayIndex)];
  for (const DayFile& f : plan.files) {
    if (m_bStop) return false;
    m_steps.fetchFile(f.path);
  }
  // The day is read and ordered here, while the sender still dispatches the
  // day before: the sender only dispatches.
  std::unique_ptr<DayBuffer> buffer;
  {
    std::lock_guard guard(m_flowLock);
    // A buffer the sender has finished with is reused, since clearing a vector keeps its capacity.
    if (!m_spare.empty()) {
      buffer = std::move(m_spare.back());
      m_spare.pop_back();
    }
  }
  if (!buffer) buffer = std::make_unique<DayBuffer>();
  buffer->ticks.clear();
  buffer->contractOf.clear();
  for (const DayFile& f : plan.files) {
    if (m_bStop) return false;
    const int n = ReadTickFile(m_codes[static_cast<size_t>(f.contract)], f.path, buffer->ticks);
    // One contract number per tick added, so ticks[i] and contractOf[i] always belong together.
    buffer->contractOf.insert(buffer->contractOf.end(), static_cast<size_t>(n), static_cast<std::uint32_t>(f.contract));
  }
  // Ordered by time through a small key array; equal times (within 1e-8 s)
  // keep their read order: contract order, then file order.
  std::vector<DayBuffer::Key>& order = buffer->order;
  order.resize(buffer->ticks.size());
  // Only these small keys get sorted. The ticks stay where they were read, and index finds both
  // the tick and its contract.
  for (size_t i = 0; i < order.size(); ++i) order[i] = {buffer->ticks[i].tradeTime, static_cast<std::uint32_t>(i)};
  std::stable_sort(order.begin(), order.end(),
                   [](const DayBuffer::Key& x, const DayBuffer::Key& y) { return x.time < y.time - kTimeTolerance; });
  {
    std::lock_guard guard(m_flowLock);
    // Flag, buffer and counter change under one lock, so a sender that sees the day ready also
    // finds its buffer.
    m_dayReadyMap[dayIndex] = true;
    m_dayBuffers[dayIndex] = std::move(buffer);
    m_nGetDay = dayIndex + 1;
  }
  m_flow.notify_all();
  if (m_nGetDay >= m_nDayCount) {
    Log_Default("CHandleTickClass::GetTickThread", "退出GetTickThread线程");
    return false;
  }
  return true;
}

void CHandleTickClass::SendEnd() {
  if (m_pTickFun) {
    // The end notice passes a default tick, so the callback gets a valid pointer here as well.
    const TickValue zero;
    m_pTickFun(kReplayEnd, &zero, m_nPolicyKey);
  }
  Log_Default("CHandleTickClass::SendTickThread", "退出SendTickThread线程");
}

bool CHandleTickClass::SendStep() {
  if (m_nDayCount == 0) {
    // Nothing to replay: the end notice at once, so the window is not left waiting.
    if (!m_bStop) SendEnd();
    return false;
  }
  const int dayIndex = m_nSendDay;
  std::unique_ptr<DayBuffer> day;
  {
    std::unique_lock lock(m_flowLock);
    // Indexing the map creates a missing entry as false, so a day not read yet counts as not
    // ready.
    m_flow.wait(lock, [&] { return m_bStop || m_dayReadyMap[dayIndex]; });
    if (m_bStop) return false;
    // Once moved out, the buffer belongs to this thread alone and is dispatched without
    // m_flowLock.
    day = std::move(m_dayBuffers[dayIndex]);
    m_dayBuffers.erase(dayIndex);
  }
  std::vector<TickValue*> lastOf;
  {
    std::lock_guard guard(m_lastTickLock);
    lastOf = m_lastTickOf;
  }
  for (const DayBuffer::Key& k : day->order) {
    if (m_bStop) return false;
    // The flag is tested first without the lock, which is taken only when there is a pause to wait
    // out.
    if (m_bPause) {
      std::unique_lock lock(m_flowLock);
      m_flow.wait(lock, [&] { return m_bStop || !m_bPause; });
      if (m_bStop) return false;
    }
    Dispatch(day->ticks[k.index], lastOf[day->contractOf[k.index]]);
  }

  {
    std::lock_guard guard(m_flowLock);
    m_spare.push_back(std::move(day));
    // Advancing the counter is what lets the fetcher past its wait. A day whose files gave no
    // ticks gets here at once and still counts as sent.
    m_nSendDay = dayIndex + 1;
  }
  m_flow.notify_all();
  if (m_nSendDay < m_nDayCount) return true;
  SendEnd();
  return false;
}

// The order matters: quote, last tick and clock are set before the callback and the strategies
// run, so a call to GetCodeLastTick or IsTradeTime from there already sees this tick.
void CHandleTickClass::Dispatch(const TickValue& tick, TickValue* last) {
  m_steps.pushQuote(tick);
  {
    std::lock_guard guard(m_lastTickLock);
    *last = tick;
  }
  m_dCurTickTime = tick.tradeTime;
  m_steps.addKline(tick);
  if (m_pTickFun) m_pTickFun(kReplayTick, &tick, m_nPolicyKey);
  m_steps.recalcImports(tick);
  m_steps.runStrategies(m_nPolicyKey, tick);
  WaitBySpeed();
}

void CHandleTickClass::WaitBySpeed() {
  // Read anew for each tick, so SetSpeed takes effect during a replay.
  const int delay = DelayForSpeed(m_nSpeed);
  // Speeds 91 to 100 mute: 91 gives 9 ms, while 90 gives 10 and keeps the sound.
  const bool mute = delay < 10;
  // The step is called only on a change. After a start m_muted is empty and equals neither value,
  // so the first tick always sets the sound. This comes before the early return, so speed 100
  // mutes too.
  if (m_muted != mute) {
    m_muted = mute;
    m_steps.setSoundMute(mute);
  }
  if (delay <= 0) return;
  if (m_steps.wait)
    m_steps.wait(delay);
  else
    StoppableWait(delay);
}

void CHandleTickClass::StoppableWait(int ms) {
  const auto now = std::chrono::steady_clock::now();
  const auto delay = std::chrono::milliseconds(ms);
  // Deadlines follow each other, so time spent on a tick comes off its wait. With a delay of 40
  // and the last deadline at 1000, a call at 1015 waits until 1040. A call at 1050 is more than
  // one delay late and starts over, due at 1090, so a long pause is not followed by a burst of
  // ticks.
  if (!m_nextDue || now > *m_nextDue + delay) m_nextDue = now;
  *m_nextDue += delay;
  std::unique_lock lock(m_flowLock);
  // Notices about pauses or finished days also wake this wait, but only a stop or the deadline
  // ends it.
  m_flow.wait_until(lock, *m_nextDue, [&] { return m_bStop.load(); });
}

void PlayBackLastTickFun(TickValue& out, const std::string& code) {
  // Without a tick the caller's value is overwritten with a default one, so no older price is left
  // in it.
  if (!CHandleTickClass::Instance().GetCodeLastTick(code, out)) out = TickValue();
}
