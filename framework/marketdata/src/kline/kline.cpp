// The bar builder: places the ticks of one contract into the bar slots of
// the trading day's bar time table, one period and one price series.
#include "marketdata/kline.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/joinedhistory.h"
#include "platform/memory.h"
#include "platform/numbers.h"
#include "platform/thread.h"

namespace {

// Searches of the next trading day stop after this many days.
constexpr int kTradeDaySearchLimit = 400;

std::int64_t NextDay(std::int64_t dayStart, int days) {
  return Time_GetDayStart(dayStart + static_cast<std::int64_t>(days) * 86400 + 12 * 3600);
}

bool EmptyList(const std::vector<BarInterval>& list) { return list.empty() || list.front().end <= list.front().start; }

void SetCode(TickValue& bar, const std::string& code) {
  std::memset(bar.instrumentCode, 0, sizeof(bar.instrumentCode));
  std::memcpy(bar.instrumentCode, code.data(), std::min(code.size(), sizeof(bar.instrumentCode) - 1));
}

bool SameCode(const TickValue& v, const std::string& code) {
  const size_t n = ::strnlen(v.instrumentCode, sizeof(v.instrumentCode));
  return n == code.size() && std::memcmp(v.instrumentCode, code.data(), n) == 0;
}

}  // namespace

KLine::KLine(const std::string& code, int cycle, int priceType, int useAllTicks)
    : m_strExchange(CFuturesInstrumentInfo::GetExchangeByPrefix(code)),
      m_strCode(code),
      m_strProduct(CFuturesInstrumentInfo::GetCodePrefix(code)),
      m_strSourceCode(code),
      m_nCycle(std::max(cycle, 1)),
      m_nPriceType(priceType),
      m_bUseAllTicks(useAllTicks) {}

void KLine::add_tick(TickValue& tick) {
  if (!SameCode(tick, m_strCode) || tick.tradeTime == 0) return;
  // A tick whose time, volume or open interest no bar can hold is damage: dropped.
  if (!plat::IsPlausibleEpochSeconds(tick.tradeTime) || !plat::FitsInteger<std::int32_t>(tick.volume) ||
      !plat::FitsInteger<std::int32_t>(tick.interest))
    return;
  // A tick older than the start of the last live bar belongs to none of the
  // bars held (a feed that went back in time): merged, it would swell that
  // bar; it is refused, and said once in the log.
  if (!m_vecKBar.empty() && static_cast<std::int64_t>(tick.tradeTime) < m_tLiveBarStart) {
    if (!m_bOldTickLogged) {
      m_bOldTickLogged = true;
      Log_Default("KLine::add_tick", "%s 行情时间%s早于最后一根K线开始%s,不并入", m_strCode.c_str(),
                  Time_TimeToString(static_cast<std::int64_t>(tick.tradeTime), 0).c_str(),
                  Time_TimeToString(m_tLiveBarStart, 0).c_str());
    }
    return;
  }
  const auto v = static_cast<std::int32_t>(tick.volume);
  if (v == m_nLastVolume && !m_bUseAllTicks) return;
  std::int32_t d = 0;
  if (m_nLastVolume != -1)
    d = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} - m_nLastVolume, 0, INT32_MAX));
  m_nLastVolume = v;
  double p = 0.0;
  switch (m_nPriceType) {
    case SELL_PRICE: p = tick.sellPrice; break;
    case BUY_PRICE: p = tick.buyPrice; break;
    case NOW_PRICE: p = tick.close; break;
    case NOW_VOL: p = d; break;
    case SELL_VOL: p = tick.sellVolume; break;
    case BUY_VOL: p = tick.buyVolume; break;
    default: break;
  }
  if (!make_code_time(m_nCycle, static_cast<std::int64_t>(tick.tradeTime), true)) return;
  update_k_bar(tick, static_cast<std::uint32_t>(d), static_cast<std::int32_t>(tick.interest), p);
}

void KLine::update_k_bar(TickValue& tick, std::uint32_t volume, std::int32_t interest, double price) {
  const auto t = static_cast<std::int64_t>(tick.tradeTime);
  if (m_vecKBar.empty() || t >= m_tBarEnd) {
    std::int64_t key = 0, start = 0, end = 0;
    if (find_bar(t, key, start, end)) {
      insert_k_bar(key, volume, interest, price);
      m_tLiveBarStart = start;
      tick.tradeTime = static_cast<double>(key);
    }
    return;
  }
  TickValue& bar = m_vecKBar.back();
  bar.close = price;
  bar.volume += volume;
  bar.interest = interest;
  if (price > bar.high) bar.high = price;
  if (price < bar.low) bar.low = price;
  bar.sellPrice = tick.sellPrice;
  bar.buyPrice = tick.buyPrice;
}

void KLine::insert_k_bar(std::int64_t key, std::uint32_t volume, std::int32_t interest, double price) {
  if (!m_vecKBar.empty() && std::fabs(m_vecKBar.back().tradeTime - static_cast<double>(key)) < 1e-8) {
    // The slot already has its bar (a table rebuilt inside the current bar):
    // the tick belongs to that bar, so it is merged rather than lost.
    Log_Default("KLine::insert_k_bar", "插入K线时间重复了!!!\n\n");
    TickValue& bar = m_vecKBar.back();
    bar.close = price;
    bar.volume += volume;
    bar.interest = interest;
    bar.high = std::max(bar.high, price);
    bar.low = std::min(bar.low, price);
    return;
  }
  TickValue bar;
  SetCode(bar, m_strCode);
  bar.tradeTime = static_cast<double>(key);
  bar.open = bar.close = bar.high = bar.low = price;
  bar.volume = volume;
  bar.interest = interest;
  m_vecKBar.push_back(bar);
}

void KLine::add_his_bar(const TickValue& bar) {
  if (!SameCode(bar, m_strCode) || bar.tradeTime == 0) return;
  if (!plat::IsPlausibleEpochSeconds(bar.tradeTime) || !plat::FitsInteger<std::uint32_t>(bar.volume) ||
      !plat::FitsInteger<std::int32_t>(bar.interest))
    return;
  const auto t = static_cast<std::int64_t>(bar.tradeTime);
  if (!make_code_time(m_nCycle, t, false)) return;
  merge_his_k_bar(t, static_cast<std::uint32_t>(bar.volume), static_cast<std::int32_t>(bar.interest), bar);
}

void KLine::merge_his_k_bar(std::int64_t t, std::uint32_t volume, std::int32_t interest, const TickValue& in) {
  if (m_vecKBar.empty() || t >= m_tBarEnd) {
    std::int64_t key = 0, start = 0, end = 0;
    if (!find_bar(t, key, start, end)) return;
    TickValue bar;
    SetCode(bar, m_strCode);
    bar.tradeTime = static_cast<double>(key);
    bar.volume = volume;
    bar.interest = interest;
    bar.open = in.open;
    bar.close = in.close;
    bar.high = in.high;
    bar.low = in.low;
    m_vecKBar.push_back(bar);
    return;
  }
  TickValue& bar = m_vecKBar.back();
  bar.volume += volume;
  bar.interest = interest;
  bar.close = in.close;
  bar.sellPrice = in.sellPrice;
  bar.buyPrice = in.buyPrice;
  bar.high = std::max(bar.high, in.high);
  bar.low = std::min(bar.low, in.low);
}

bool KLine::find_bar(std::int64_t t, std::int64_t& key, std::int64_t& start, std::int64_t& end) {
  if (m_mapBarTime.empty()) return false;
  auto it = m_mapBarTime.upper_bound(static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX)));
  if (it != m_mapBarTime.begin()) --it;
  for (int step = 0; step < 2 && it != m_mapBarTime.end(); ++step, ++it) {
    if (EmptyList(it->second)) return false;
    const BarInterval& iv = it->second.front();
    if (iv.start <= t && t < iv.end) {
      key = it->first;
      start = iv.start;
      end = iv.end;
      m_tBarEnd = end;
      return true;
    }
  }
  return false;
}

void KLine::build_table(std::int64_t day) {
  m_mapBarTime.clear();
  std::string unit;
  int count = 1;
  if (m_nCycle < 86400) unit = "S", count = m_nCycle;
  else if (m_nCycle == 86400) unit = "D";
  else if (m_nCycle == 432000) unit = "W";
  else if (m_nCycle == 2592000) unit = "MN";
  else if (m_nCycle == 7776000) unit = "Q";
  else if (m_nCycle == 25920000) unit = "Y";
  else return;
  TradingTime_BuildBarTable(m_strExchange, m_strCode, Time_TimeToString(day, 4), unit, count, m_mapBarTime);
}

bool KLine::make_code_time(int /*cycle*/, std::int64_t t, bool checkFirst) {
  std::int64_t lastEnd = 0;
  if (!m_mapBarTime.empty()) {
    const auto& last = std::prev(m_mapBarTime.end())->second;
    if (EmptyList(last)) return false;
    lastEnd = last.front().end;
    if (checkFirst && m_tBuiltDay == 0) {
      const auto& first = m_mapBarTime.begin()->second;
      if (EmptyList(first) || t < first.front().start) return false;
    }
  }
  if (m_tBuiltDay != 0 && t <= lastEnd) return true;
  const std::int64_t dayStart = m_dayStart.Get(t);
  std::int64_t d = dayStart;
  if (m_mapBarTime.empty() && m_tNoTableDay == dayStart) {
    // This day and the days after it gave no bar at all (no rule, no
    // session): the answer cannot change, so the rebuilds are not repeated
    // for every tick.
    return true;
  }
  if (t > static_cast<std::int64_t>(Md_Now()) + 3600) return false;
  bool anyBars = false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    build_table(d);
    std::int64_t key = 0, start = 0, end = 0;
    if (find_bar(t, key, start, end)) {
      m_tBarEnd = start;
      m_tBuiltDay = dayStart;
      return true;
    }
    // A day without sessions gives no entry (intraday) or an entry without an
    // interval (day bars and longer): either way the bars lie on a later day.
    if (m_mapBarTime.empty() || EmptyList(m_mapBarTime.begin()->second)) {
      d = NextDay(d, 1);
      continue;
    }
    anyBars = true;
    const std::int64_t firstStart = m_mapBarTime.begin()->second.front().start;
    if (t >= firstStart) {
      d = NextDay(d, 1);
      for (int i = 0; i < kTradeDaySearchLimit && !CFuturesInstrumentInfo::IsValidTradeDay(m_strCode, d); ++i)
        d = NextDay(d, 1);
      continue;
    }
    if (Time_GetDayStart(firstStart) == d) {
      d = NextDay(d, -1);
      Log_Default("KLine::make_code_time", "t=%d 外盘数据凌晨0-5点算昨天的数据,这里需要向前减一天！",
                  static_cast<int>(t));
      continue;
    }
    m_mapBarTime.clear();
    Log_Default("KLine::make_code_time", "t=%d,fuck,这是垃圾数据！", static_cast<int>(t));
    return false;
  }
  m_mapBarTime.clear();
  m_tBuiltDay = dayStart;
  // Only a day that showed no bar in any attempt is remembered: a time that
  // merely lies before the day's open (a quote ahead of the open allowance,
  // an auction quote) says nothing about the day's later quotes.
  if (!anyBars) m_tNoTableDay = dayStart;
  return true;
}

bool KLine::takes_his_block(const TickValue* bars, int count, bool overlapping) const {
  // A block is taken only when it is older than the history held: by its
  // newest bar, or by its oldest for files whose periods overlap.
  const double limit = overlapping ? bars[0].tradeTime : bars[count - 1].tradeTime;
  return m_tHisOldest == 0 || m_tHisOldest > static_cast<std::int64_t>(limit);
}

void KLine::note_his_block(const TickValue* bars, int count) {
  if (m_tHisNewest == 0) m_tHisNewest = static_cast<std::int64_t>(bars[count - 1].tradeTime);
  m_tHisOldest = static_cast<std::int64_t>(bars[0].tradeTime);
}

void HistoryBars::append_older(const TickValue* bars, int count) {
  if (count <= 0) return;
  own();
  const TickValue* room = m_bars.data();
  m_bars.insert(m_bars.begin(), bars, bars + count);
  m_mapped = m_mapped && m_bars.data() == room;
  m_size = m_bars.size();
}

void HistoryBars::prepend(Bars&& older, bool mapped) {
  if (older.empty()) return;
  if (m_size == 0) {
    m_shared.reset();
    m_bars = std::move(older);
    m_size = m_bars.size();
    m_whole = true;
    m_mapped = mapped;
    return;
  }
  own();
  const TickValue* room = older.data();
  older.insert(older.end(), m_bars.begin(), m_bars.end());
  m_mapped = mapped && older.data() == room;  // else the bars moved to fresh room
  m_bars = std::move(older);
  m_size = m_bars.size();
}

namespace {

struct HistoryRooms {
  std::mutex lock;  // a leaf: taken under the K-line lock too
  size_t scopes = 0;
  std::vector<HistoryBars::Bars> spare;
};

HistoryRooms& Rooms() {
  static HistoryRooms rooms;
  return rooms;
}

// Room of fewer bytes than a prefaulted series is not worth keeping.
bool LongRoom(const HistoryBars::Bars& bars) { return HistoryBars::Bars::allocator_type::Long(bars.capacity()); }

// The last reader of a shared history that read a kept file let it go.
void DropMappedRoom(const HistoryBars::Bars* released) { delete released; }

// The last reader of a shared history let it go.
void GiveBackRoom(const HistoryBars::Bars* released) {
  HistoryBars::Bars bars = std::move(*const_cast<HistoryBars::Bars*>(released));
  delete released;
  if (!LongRoom(bars)) return;
  bars.clear();
  std::lock_guard guard(Rooms().lock);
  if (Rooms().spare.size() < Rooms().scopes) Rooms().spare.push_back(std::move(bars));
  // else freed on return, outside the lock
}

// The smallest kept room for `count` bars, if any.
void TakeRoom(HistoryBars::Bars& bars, size_t count) {
  std::lock_guard guard(Rooms().lock);
  auto& spare = Rooms().spare;
  auto best = spare.end();
  for (auto it = spare.begin(); it != spare.end(); ++it)
    if (it->capacity() >= count && (best == spare.end() || it->capacity() < best->capacity())) best = it;
  if (best == spare.end()) return;
  bars.swap(*best);
  spare.erase(best);
}

}  // namespace

HistoryRoomScope::HistoryRoomScope() {
  std::lock_guard guard(Rooms().lock);
  ++Rooms().scopes;
}

HistoryRoomScope::~HistoryRoomScope() {
  std::vector<HistoryBars::Bars> freed;
  {
    std::lock_guard guard(Rooms().lock);
    if (--Rooms().scopes < Rooms().spare.size()) {
      freed.push_back(std::move(Rooms().spare.back()));
      Rooms().spare.pop_back();
    }
  }
}

size_t Kline_SpareHistoryRooms() {
  std::lock_guard guard(Rooms().lock);
  return Rooms().spare.size();
}

HistoryBars::Bars HistoryBars::Room(size_t count) {
  Bars room;
  if (count * sizeof(TickValue) >= plat::kPrefaultBytes) TakeRoom(room, count);
  plat::ReserveLarge(room, count);
  return room;
}

void HistoryBars::drop_newest(size_t count) {
  count = std::min(count, m_size);
  if (count == 0) return;
  m_size -= count;
  m_whole = false;
  if (!m_shared) m_bars.resize(m_size);
  if (m_size == 0) clear();
}

void HistoryBars::clear() {
  m_shared.reset();
  EmptyOwn();
  m_size = 0;
  m_whole = true;
}

void HistoryBars::EmptyOwn() {
  m_bars.clear();
  if (m_mapped) {
    m_bars = {};  // a mapped room is not filled again
    m_mapped = false;
  }
}

void HistoryBars::own() {
  if (!m_shared) return;
  Bars copy = Room(m_size);
  copy.assign(m_shared->begin(), m_shared->begin() + static_cast<std::ptrdiff_t>(m_size));
  m_bars = std::move(copy);
  m_shared.reset();
}

void HistoryBars::share(Shared bars) {
  EmptyOwn();
  m_shared = std::move(bars);
  m_size = m_shared ? m_shared->size() : 0;
  m_whole = true;
}

HistoryBars::Shared HistoryBars::shared() {
  if (!m_whole) return nullptr;
  if (!m_shared) {
    // Its room goes back to the runners' keep when the last reader lets go.
    m_shared = Shared(new Bars(std::move(m_bars)), m_mapped ? DropMappedRoom : GiveBackRoom);
    m_bars = {};
    m_mapped = false;
  }
  return m_shared;
}

void KLine::share_his(HistoryBars::Shared bars) {
  m_vecHisKBar.share(std::move(bars));
  m_tHisOldest = m_tHisNewest = 0;
  if (m_vecHisKBar.empty()) return;
  // As a load of the same bars into an empty store leaves them.
  m_tHisNewest = static_cast<std::int64_t>(m_vecHisKBar.front().tradeTime);
  m_tHisOldest = static_cast<std::int64_t>(m_vecHisKBar.back().tradeTime);
}

void KLine::add_his_block(const TickValue* bars, int count) {
  if (!bars || count <= 0 || !takes_his_block(bars, count, false)) return;
  note_his_block(bars, count);
  m_vecHisKBar.append_older(bars, count);
}

void KLine::add_his_block_overlapping(const TickValue* bars, int count) {
  if (!bars || count <= 0 || !takes_his_block(bars, count, true)) return;
  note_his_block(bars, count);
  m_vecHisKBar.append_older(bars, count);
}

namespace {

// Reads `count` records of the file at `path` into `into`; false unless all came.
bool ReadRecords(const std::string& path, TickValue* into, size_t count) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* at = reinterpret_cast<char*>(into);
  size_t left = count * sizeof(TickValue);
  while (left > 0) {
    const ssize_t n = ::read(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
  return left == 0;
}

// Each file into its place (`counts[i]` records of file i after those of the
// files before it); whole[i] is 1 for a file read whole. A long history is
// read by a few threads side by side, a file each at a time: the kernel's
// copies from its cache then run on as many cores.
void ReadFilesInto(const std::vector<std::string>& paths, const std::vector<size_t>& counts, TickValue* room,
                   std::vector<char>& whole) {
  std::vector<size_t> starts(paths.size(), 0);
  size_t total = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    starts[i] = total;
    total += counts[i];
  }
  std::atomic<size_t> next{0};
  constexpr size_t kReaders = 4;
  const size_t readers = total * sizeof(TickValue) < plat::kSplitPrefaultBytes
                             ? 1
                             : std::min<size_t>({kReaders, paths.size(), std::thread::hardware_concurrency()});
  plat::RunSideBySide(std::max<size_t>(readers, 1), [&](size_t) {
    for (size_t i = next++; i < paths.size(); i = next++)
      whole[i] = counts[i] != 0 && ReadRecords(paths[i], room + starts[i], counts[i]) ? 1 : 0;
  });
}

}  // namespace

void KLine::load_his_files(const std::vector<std::string>& paths, bool overlapping, size_t blockBars,
                           const std::vector<DayFileStamp>* stamps) {
  blockBars = std::max<size_t>(blockBars, 1);
  if (stamps != nullptr && stamps->size() != paths.size()) stamps = nullptr;
  std::vector<size_t> counts(paths.size(), 0);
  size_t total = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (stamps != nullptr) {
      counts[i] = static_cast<size_t>((*stamps)[i].size / sizeof(TickValue));
    } else {
      std::error_code ec;
      const auto bytes = std::filesystem::file_size(paths[i], ec);
      counts[i] = ec ? 0 : static_cast<size_t>(bytes / sizeof(TickValue));
    }
    total += counts[i];
  }
  // A long history read before is mapped from its kept file; else every
  // file goes straight into its place, oldest first: the room is the history.
  std::optional<JoinedHistory> joined;
  if (stamps != nullptr && total * sizeof(TickValue) >= JoinedHistory::kLeastBytes)
    joined.emplace(paths, *stamps, counts);
  HistoryBars::Bars room;
  const bool mapped = joined && joined->MapInto(room);
  std::vector<char> whole(paths.size(), mapped ? 1 : 0);
  if (!mapped) {
    room = HistoryBars::Room(total);
    room.resize(total);  // writes nothing
    ReadFilesInto(paths, counts, room.data(), whole);
    bool allRead = true;
    for (size_t i = 0; i < paths.size(); ++i) {
      if (counts[i] == 0 || whole[i] != 0) continue;
      allRead = false;
      Log_Default("KLine::load_his_files", "%s 读取不完整, 这一天的K线不载入", paths[i].c_str());
    }
    if (joined && allRead) joined->KeepBeside();
  }
  // The blocks the store takes, as it would take them one at a time from the
  // newest back; what it would refuse is left out.
  std::vector<std::pair<size_t, size_t>> taken;  // [begin, end), newest first
  for (size_t i = paths.size(), fileEnd = total; i-- > 0;) {
    const size_t fileBegin = fileEnd - counts[i];
    for (size_t end = fileEnd; whole[i] != 0 && end > fileBegin;) {
      const size_t begin = end - fileBegin > blockBars ? end - blockBars : fileBegin;
      const TickValue* block = room.data() + begin;
      const int count = static_cast<int>(end - begin);
      if (takes_his_block(block, count, overlapping)) {
        note_his_block(block, count);
        taken.emplace_back(begin, end);
      }
      end = begin;
    }
    fileEnd = fileBegin;
  }
  size_t kept = 0;
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    const size_t count = it->second - it->first;
    if (it->first != kept) std::memmove(room.data() + kept, room.data() + it->first, count * sizeof(TickValue));
    kept += count;
  }
  room.resize(kept);
  m_vecHisKBar.prepend(std::move(room), mapped);
}

void KLine::clear() {
  m_vecKBar.clear();
  m_vecHisKBar.clear();
  m_mapBarTime.clear();
  m_tHisOldest = m_tHisNewest = m_tBuiltDay = m_tBarEnd = m_tNoTableDay = m_tLiveBarStart = 0;
  m_nLastVolume = -1;
  m_bOldTickLogged = false;
}

void KLine::reset_time() {
  m_mapBarTime.clear();
  m_tBuiltDay = m_tBarEnd = m_tNoTableDay = 0;
}
