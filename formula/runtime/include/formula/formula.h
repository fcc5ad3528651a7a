// The formula object core: the bound data source, the base of every formula
// and function object, and the series operations generated code relies on.
//
// A formula object owns its data sources and result containers; the function
// objects it holds point at those same containers (SetMap), so that they read
// the formula's bars and may plot into its maps. Series are vectors kept
// oldest first; offset 0 is the newest value. A pass that starts a new bar
// appends, every other pass of the same bar overwrites the newest value.
//
// The hot path of a run (series reads and writes, bar reads, comparisons,
// loop bounds) stays in this header, so that modules inline it. The library
// is static and built with hidden visibility: every formula module carries
// its own copy of it, and shares nothing with the others but the process's
// environment (formula/appdir.h).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formula/SysFunction.h"
#include "formula/public.h"
#include "formula/text_time.h"

// The engine version every formula class is generated for; the host refuses others.
inline constexpr const char* kFormulaEngineVersion = "V1.1";
// Works out the layout mark of the objects a host and a module share
// (formula/module.h: kFormulaLayoutMark); it may see their private parts.
struct FormulaLayout;

#ifdef FORMULA_PHONE_BUILD
// The application folder of the phone build; the phone application that
// embeds the strategy sets it. Empty until then.
extern std::string g_Formula_AppPath;
#endif

// The bars of a series: its own, or the first bars of a history it shares
// read-only with other series. A run over a stored history walks the history
// in place, one more bar seen a pass, instead of copying every bar into each
// series that runs over it (the optimiser's runners run one period side by
// side). Reads see both alike, through a first bar and an end kept beside
// them (no test of which it is). Every write first copies the bars seen so
// far into the series' own and leaves the history.
class FormulaBars {
 public:
  using value_type = TickValue;
  using const_iterator = const TickValue*;

  // The copies, moves and writes below are compiled once in the run-time
  // library: a module only reads bars, and every inline body naming the
  // vector's members made each module's build instantiate them again.
  FormulaBars() = default;
  FormulaBars(const FormulaBars& other);
  FormulaBars& operator=(const FormulaBars& other);
  FormulaBars(FormulaBars&& other) noexcept;
  FormulaBars& operator=(FormulaBars&& other) noexcept;
  ~FormulaBars();

  const TickValue* data() const noexcept { return m_data; }
  size_t size() const noexcept { return static_cast<size_t>(m_end - m_data); }
  // size() kept as a number beside the view (no division by the bar's size
  // to read it): a formula's pass reads it every bar. (A series never holds
  // 2^32 bars: that would be 480 GiB.)
  size_t Count() const noexcept { return m_count; }
  bool empty() const noexcept { return m_end == m_data; }
  // The room the series grows into; a shared history's whole length.
  size_t capacity() const noexcept { return m_sharing ? m_total : m_own.capacity(); }
  const TickValue& operator[](size_t i) const noexcept { return m_data[i]; }
  const TickValue& front() const noexcept { return m_data[0]; }
  const TickValue& back() const noexcept { return m_end[-1]; }
  const TickValue* begin() const noexcept { return m_data; }
  const TickValue* end() const noexcept { return m_end; }

  // Writes.
  void push_back(const TickValue& bar);
  void pop_back();
  // The newest bar, to change in place (there is one).
  TickValue& MutableBack();
  void reserve(size_t n);
  // No bars; the own room is kept.
  void clear() noexcept;
  // Everything changes places: a vector's swap hands its buffer over whole,
  // so each view still points at the bars it goes with.
  void swap(FormulaBars& other) noexcept;
  // Any other change of the own bars: `change(std::vector<TickValue>&)`,
  // whose result is returned; the series' view follows the change.
  template <typename Change>
  decltype(auto) Edit(Change&& change) {
    if (m_sharing) Unshare();
    ++m_rewrites;
    struct Resync {
      FormulaBars& bars;
      ~Resync() { bars.SyncOwn(); }
    } resync{*this};
    return change(m_own);
  }
  // The own bars, for a reader that keeps a pointer to them (a chart's
  // K-line). Writes go through the series, never through the pointer.
  std::vector<TickValue>& Vector() {
    if (m_sharing) Unshare();
    ++m_rewrites;
    return m_own;
  }
  // The own bars moved out; the series holds none.
  std::vector<TickValue> TakeOwn();
  // Whether `bars` are this series' own.
  bool Holds(const std::vector<TickValue>* bars) const noexcept { return bars == &m_own; }

  // Share the `count` bars at `bars`, which `keep` holds (or the caller, for
  // as long as the series reads them) and nothing changes meanwhile; none of
  // them is seen yet. The own bars and their room go.
  void Share(std::shared_ptr<const void> keep, const TickValue* bars, size_t count) noexcept;
  bool IsShared() const noexcept { return m_sharing; }
  // Counts every change but an append in place (a bar added where the bars
  // were: push_back without moving them, SeeNext): a rewrite, a removal, a
  // move of the bars, an edit or a hand-out of the own bars. A reader that
  // saw the same count and one bar fewer sees the same bars, where they
  // were, and one more.
  uint64_t Rewrites() const noexcept { return m_rewrites; }
  // One more of the shared history's bars seen (one is left). The bar 16
  // ahead is asked for from memory now: a run reads them one after the
  // other, a bar in a few nanoseconds, and other runs read them too, so a
  // bar asked for only 8 ahead came late (about 0.3 ns a bar more).
  // Near the history's end the hint names memory past it, which a prefetch
  // never faults on nor reads into the series (no test of the end a step).
  void SeeNext() noexcept {
    ++m_end;
    ++m_count;
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(m_end) + kAheadBars * sizeof(TickValue);
    __builtin_prefetch(reinterpret_cast<const void*>(ahead));
    __builtin_prefetch(reinterpret_cast<const void*>(ahead + sizeof(TickValue) - 1));
  }
  // SeeNext when `bar` is the shared history's next bar byte for byte (a
  // copy of it read from elsewhere reads on in place); false otherwise.
  bool SeeNextIf(const TickValue& bar) noexcept {
    if (!m_sharing || size() == m_total || std::memcmp(&bar, m_end, sizeof bar) != 0) return false;
    SeeNext();
    return true;
  }

 private:
  // The view over the own bars, after they changed.
  void SyncOwn() noexcept {
    m_data = m_own.data();
    m_end = m_data + m_own.size();
    m_count = static_cast<uint32_t>(m_own.size());
  }
  void CopyView(const FormulaBars& other) noexcept;
  [[gnu::noinline, gnu::cold]] void Unshare();
  void Leave() noexcept;

  // The bars read, [m_data, m_end): where they are is kept beside them,
  // so that a read costs what a vector's does.
  const TickValue* m_data = nullptr;
  const TickValue* m_end = nullptr;
  static constexpr size_t kAheadBars = 16;
  static constexpr size_t kWriteAheadBars = 16;
  std::vector<TickValue> m_own;
  std::shared_ptr<const void> m_history;  // keeps the shared bars alive
  bool m_sharing = false;  // [m_data, m_end) are a shared history's first bars
  // Count(), in room that modules built before left unused after m_sharing
  // (they neither read nor write it, so the layout is theirs): kept by every
  // change of m_end.
  uint32_t m_count = 0;
  size_t m_total = 0;      // the shared history's bars
  uint64_t m_rewrites = 0;  // Rewrites()
};

// One series of bars (or ticks) of one instrument and period. Offsets count
// back from the newest bar: 0 is the newest, 1 the one before it.
class FormulaDataFunClass {
 public:
  enum DAY_INFO { YEAR = 0, MONTH = 1, DAY = 2, HOUR = 3, MINUTE = 4, SECOND = 5, WEEK = 6 };

  std::string m_Exchange_Code;
  int m_dlt = 0;  // bar period in seconds, 0 for ticks
  PRICE_TYPE m_priceType = static_cast<PRICE_TYPE>(0);
  FormulaBars KBarData;
  bool m_IsInsertOneBar = false;
  std::string m_dataHandle;
  std::string m_kDataHandle;
  int m_hisDataNum = 0;
  Numeric m_Infinite = std::numeric_limits<double>::quiet_NaN();
  InstrumentDetailInfo m_instrumentDetailInfo;
  TickValue m_tv;
  // The stop request of the run this series feeds (null: none), set by the
  // host on its bound record; the formula's script loops look at it.
  FormulaStopRequest* m_stopRequest = nullptr;

  FormulaDataFunClass() = default;
  FormulaDataFunClass(const FormulaDataFunClass& other) { *this = other; }
  // Copies the description of the series only: code, period, price type,
  // new-bar flag and the host's stream keys.
  FormulaDataFunClass& operator=(const FormulaDataFunClass& other);

  void Clear();
  void SetInfo(const std::string& code, int period, PRICE_TYPE priceType, const InstrumentDetailInfo* info);

  // The field `field` of the bar `offset` back from the newest, `none`
  // before the first bar (an index test, no pointer to test).
  [[gnu::always_inline]] Numeric BarValue(int offset, Numeric none, double TickValue::*field) const {
    const size_t count = KBarData.size();
    const size_t k = static_cast<size_t>(static_cast<unsigned>(offset));
    if (k >= count) return none;
    return KBarData[count - k - 1].*field;
  }
  // The bar `offset` back from the newest, or null.
  const TickValue* BarDataPtr(int offset) const {
    const auto count = KBarData.size();
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= count) return nullptr;
    return &KBarData[count - static_cast<size_t>(offset) - 1];
  }

  // Prices of the bar `offset` back; the invalid value before the first bar.
  Numeric Open(int offset = 0) const { return BarValue(offset, m_Infinite, &TickValue::open); }
  Numeric High(int offset = 0) const { return BarValue(offset, m_Infinite, &TickValue::high); }
  Numeric Low(int offset = 0) const { return BarValue(offset, m_Infinite, &TickValue::low); }
  // Whether the bars carry closes: a bar series, or ticks of the trade price
  // (a tick series carries the last price only when it is a price-of-trade
  // series). Read as the fields stand: a host may set them at any time
  // between two passes.
  [[gnu::always_inline]] bool CloseReadable() const { return m_dlt != 0 || m_priceType == NOW_PRICE; }
  Numeric Close(int offset = 0) const {
    if (!CloseReadable()) return m_Infinite;
    return BarValue(offset, m_Infinite, &TickValue::close);
  }
  // Volume and bar time read 0 before the first bar.
  Numeric Vol(int offset = 0) const { return BarValue(offset, 0, &TickValue::volume); }
  Numeric BarTime(int offset = 0) const { return BarValue(offset, 0, &TickValue::tradeTime); }
  Numeric Time(int offset = 0) const;
  Numeric OpenInt() const;
  int BarCount() const { return static_cast<int>(KBarData.size()); }
  int CurrentBar() const { return BarCount() - 1; }
  Integer BarStatus() const;
  Integer BarType() const;
  Bool HistoryDataExist() const { return True; }
  Numeric CurrentTime() const;
  time_t CurrentTimeInside() const;
  Integer Date() const;
  Integer Year() const;
  Integer Month() const;
  Integer Day() const;
  Integer Hour() const;
  Integer Minute() const;
  Integer Second() const;
  Integer Weekday() const;
  std::string GetDayInfo(time_t t, DAY_INFO part) const;
  String ExchangeName() const { return m_instrumentDetailInfo.strExchangeName; }
};

// What the objects of one formula read of the pass that runs: whether it
// opens a new bar, and data source 0 with its bars. FormulaTemplate::Execute
// takes it once before Calculate and holds it open until Calculate returns
// (only the host adds bars or binds data, never while Calculate runs); the
// formula's function objects read the formula's record (SetMap hands it on).
// While it is closed (a function object or a Calculate called outside
// Execute) every read works it out afresh from the data and the update flag.
struct FormulaPass {
  bool open = false;
  bool update = false;  // the pass opens a new bar (the update flag)
  // Room where modules built before this run-time kept whether the bars
  // carry closes; a reader now asks the bars (ClosesReadable), so that the
  // pass works nothing out for it. Kept for the size the layout mark folds.
  bool unusedCloseReadable = false;
  const FormulaDataFunClass* bars = nullptr;  // data source 0, null when nothing is bound
  const TickValue* barData = nullptr;         // its first bar
  size_t barCount = 0;                        // its bars
  // Room that modules built before this run-time used for the steps of
  // their passes; nothing reads it now (an in-place call checks its own
  // step: SeriesInput::StepsFrom). Kept, so that the record keeps the size
  // the layout mark folds.
  uint64_t unusedSerial = 0;
  uint64_t unusedStepFrom = ~uint64_t{0};
  bool unusedWantsSteps = false;

  // The flags `open` and `update` as the bits of their bytes, for a test of
  // both in one step.
  static constexpr uint32_t kOpenFlag = 1u, kUpdateFlag = 1u << 8;
  // Sets the flags to those of `flags` (and the unused byte after them to 0)
  // in one store.
  [[gnu::always_inline]] void SetFlags(uint32_t flags) { std::memcpy(this, &flags, sizeof flags); }
  // Whether the pass is open and opens a new bar (both bytes read as one).
  [[gnu::always_inline]] bool OpensNewBar() const {
    uint16_t word;
    std::memcpy(&word, this, sizeof word);
    return word == (kOpenFlag | kUpdateFlag);
  }
  // Whether data source 0's bars carry closes (none bound: no).
  [[gnu::always_inline]] bool ClosesReadable() const { return bars != nullptr && bars->CloseReadable(); }

  // The pass as `data` (data source 0 or null) and the update flag give it, open or not.
  static FormulaPass Of(const FormulaDataFunClass* data, bool update, bool open) {
    FormulaPass p;
    p.open = open;
    p.update = update;
    if (data != nullptr) {
      p.bars = data;
      p.barData = data->KBarData.data();
      p.barCount = data->KBarData.size();
    }
    return p;
  }
};

// The pass record an object reads: a formula's own, or the one of the
// formula it belongs to (SetMap hands it on). Never copied: `read` may
// point at `own`.
struct FormulaPassLink {
  FormulaPass own;
  FormulaPass* read = &own;
  // Room that modules built before used for their passes' steps (unread,
  // kept for the size, as FormulaPass's).
  struct UnusedStepBase {
    const void* bars = nullptr;
    size_t next = 0;
    uint64_t rewrites = 0;
  } unusedBase;

  FormulaPassLink() = default;
  FormulaPassLink(const FormulaPassLink&) = delete;
  FormulaPassLink& operator=(const FormulaPassLink&) = delete;
  // The bindings change: the record is read afresh until the next pass,
  // which looks data source 0 up again.
  void Close() {
    read->open = false;
    read->bars = nullptr;
  }
  // The pass (the update flag `update`) opens the record; its data source
  // and bars are in it already (FormulaTemplate).
  [[gnu::always_inline]] void Open(bool update) {
    // The flags in one store (with the two bytes after them): a read of them
    // together (FormulaPass::OpensNewBar) then takes them from that store,
    // where after a store of each byte it would wait for both.
    own.SetFlags(FormulaPass::kOpenFlag | static_cast<uint32_t>(update) << 8);
  }
  // The pass ended.
  void End() { own.open = false; }
};
static_assert(offsetof(FormulaPass, open) == 0 && offsetof(FormulaPass, update) == 1 &&
                  offsetof(FormulaPass, unusedCloseReadable) == 2 && std::endian::native == std::endian::little,
              "FormulaPass::SetFlags and OpensNewBar read the flags as the bytes of one word");

// A NaN read as 0 (a -0.0 stays), without a branch: the NsRight reading of a
// stored value.
[[gnu::always_inline]] inline Numeric NaNAsZero(Numeric v) {
#if defined(__SSE2__)
  const __m128d x = _mm_set_sd(v);
  return _mm_cvtsd_f64(_mm_and_pd(x, _mm_cmpord_sd(x, x)));
#else
  return std::isnan(v) ? 0 : v;
#endif
}

// Backs [data, data + bytes) with memory now when the range is long (a
// series' room for a long history); shorter ranges fault in as written.
void Formula_PrefaultRoom(void* data, std::size_t bytes);

// The tolerance of the comparisons of numbers (FormulaBase::EPSINON).
inline constexpr double kFormulaCompareTolerance = 0.00001;
// Whether `type` holds for two comparable operands whose difference is `z`,
// within the tolerance (the rule of FormulaBase::Double_Compare).
[[gnu::always_inline]] inline bool Formula_DifferenceHolds(double z, COMPARE_TYPE type) {
  constexpr double e = kFormulaCompareTolerance;
  switch (type) {
    case COMPARE_GREATER: return z > e;
    case COMPARE_LESS: return z < -e;
    case COMPARE_EQUAL: return std::fabs(z) < e;
    case COMPARE_GREATER_EQUAL: return z > -e;
    case COMPARE_LESS_EQUAL: return z < e;
    case COMPARE_NOT_EQUAL: return std::fabs(z) > e;
  }
  return false;
}

// The input series of a function object: the value of every call, one per
// bar, read exactly as a series of the object's own that stored each call's
// value would read (SetSeriesValue's rules). While those values are the
// caller's own series (as its NaN-as-0 read gives them) or a price of the
// bars of data source 0, it reads them there and keeps no copy; from the
// first call where the two would part (a call skipped on a bar, bars added
// between calls, the caller's value changed after a call) it keeps a copy
// of its own. Offset 0 is always the value of the latest call. Neither the
// caller's series nor the bars may change an element behind the newest one.
class SeriesInput {
 public:
  enum BarPrice { kNoPrice, kOpen, kHigh, kLow, kClose };

  SeriesInput() = default;
  SeriesInput(const SeriesInput&) = delete;
  SeriesInput& operator=(const SeriesInput&) = delete;

  // Read the caller's series `series` (a member of the caller, which outlives this).
  void Follow(const NumericSeries& series) {
    m_series = &series;
    m_price = kNoPrice;
    m_stride = sizeof(Numeric);
    clear();
  }
  // Read a price of the bars of data source 0.
  void FollowBars(BarPrice price) {
    m_series = nullptr;
    m_price = price;
    m_stride = sizeof(TickValue);
    m_priceAt = PriceAt(price);
    clear();
  }
  void clear() {
    ++m_generation;
    m_armedBars = nullptr;
    m_copy.clear();
    m_copying = m_series == nullptr && m_price == kNoPrice;
    m_len = 0;
    m_sourceSize = 0;
    m_last = 0;
    m_newest = nullptr;
    m_begin = nullptr;
  }
  size_t size() const { return m_copying ? m_copy.size() : m_len; }
  // Counts the clears: what a reader learned of the values before one says
  // nothing of the values after it.
  uint64_t Generation() const { return m_generation; }
  // size() while not Copying().
  size_t SharedSize() const { return m_len; }
  // At(0) while not Copying(): the latest call's value as it was handed.
  Numeric SharedLatest() const { return m_last; }
  bool Copying() const { return m_copying; }
  // Whether it follows the price `price` of the bars, or the series `series`.
  bool FollowsBars(BarPrice price) const { return m_series == nullptr && m_price == price; }
  bool Follows(const NumericSeries& series) const { return m_series == &series; }
  bool FollowsSeries() const { return m_series != nullptr; }
  // The copy of its own (what it reads while Copying()).
  const NumericSeries& Copy() const { return m_copy; }

  // The value `k` calls back (k < size()); `bars` is data source 0 or null.
  [[gnu::always_inline]] Numeric At(size_t k, const FormulaDataFunClass* bars) const {
    if (m_copying) return m_copy[m_copy.size() - 1 - k];
    if (k == 0) return m_last;
    if (m_newest != nullptr) [[likely]] return Viewed(k);
    return Source(k, bars);
  }

  // `start` plus the `count` latest values (count <= size()), newest first,
  // each read with a NaN as 0, added one at a time in that order.
  Numeric AddLatest(Numeric start, size_t count, const FormulaDataFunClass* bars) const {
    if (count == 0) return start;
    if (m_copying) {
      const Numeric* after = m_copy.data() + m_copy.size();
      for (size_t k = 1; k <= count; ++k) start += ZeroNaN(after[-static_cast<std::ptrdiff_t>(k)]);
      return start;
    }
    start += ZeroNaN(m_last);
    if (m_newest != nullptr) {
      // The stride (a bar's or a series value's size) fixed at compile time.
      if (m_stride == static_cast<std::ptrdiff_t>(sizeof(TickValue)))
        return AddViewed<static_cast<std::ptrdiff_t>(sizeof(TickValue))>(start, count);
      return AddViewed<static_cast<std::ptrdiff_t>(sizeof(Numeric))>(start, count);
    }
    for (size_t k = 1; k < count; ++k) start += ZeroNaN(Source(k, bars));
    return start;
  }

  // AddLatest's values 1 .. count - 1 back through the view, `stride`
  // bytes apart (m_stride).
  template <std::ptrdiff_t stride>
  [[gnu::always_inline]] Numeric AddViewed(Numeric start, size_t count) const {
    {
      // Added as they stand first: a NaN among them makes the sum a NaN,
      // and only then are they added again with each NaN as 0. Without one
      // both give the same bits (same values, same order). The newest few
      // by a jump into a run of additions (the one at `j` adds the value
      // `head + 1 - j` calls back), then sixteen at a time.
      const char* p = m_newest;
      Numeric sum = start;
      const size_t left = count - 1;
      const size_t head = left % 16;
      const char* const base = p - static_cast<std::ptrdiff_t>(head + 1) * stride;
      const auto at = [base](std::ptrdiff_t j) { return Load(base + j * stride); };
      switch (head) {
        case 15: sum += at(15); [[fallthrough]];
        case 14: sum += at(14); [[fallthrough]];
        case 13: sum += at(13); [[fallthrough]];
        case 12: sum += at(12); [[fallthrough]];
        case 11: sum += at(11); [[fallthrough]];
        case 10: sum += at(10); [[fallthrough]];
        case 9: sum += at(9); [[fallthrough]];
        case 8: sum += at(8); [[fallthrough]];
        case 7: sum += at(7); [[fallthrough]];
        case 6: sum += at(6); [[fallthrough]];
        case 5: sum += at(5); [[fallthrough]];
        case 4: sum += at(4); [[fallthrough]];
        case 3: sum += at(3); [[fallthrough]];
        case 2: sum += at(2); [[fallthrough]];
        case 1: sum += at(1); [[fallthrough]];
        default: break;
      }
      p = base + stride;
      for (size_t blocks = left / 16; blocks != 0; --blocks, p -= 16 * stride) {
        sum += Load(p - stride);
        sum += Load(p - 2 * stride);
        sum += Load(p - 3 * stride);
        sum += Load(p - 4 * stride);
        sum += Load(p - 5 * stride);
        sum += Load(p - 6 * stride);
        sum += Load(p - 7 * stride);
        sum += Load(p - 8 * stride);
        sum += Load(p - 9 * stride);
        sum += Load(p - 10 * stride);
        sum += Load(p - 11 * stride);
        sum += Load(p - 12 * stride);
        sum += Load(p - 13 * stride);
        sum += Load(p - 14 * stride);
        sum += Load(p - 15 * stride);
        sum += Load(p - 16 * stride);
      }
      if (!std::isnan(sum)) [[likely]] return sum;
    }
    // Four loads ahead of the additions, which stay one after the other.
    const char* p = m_newest;
    size_t k = 1;
    for (; k + 4 <= count; k += 4) {
#if defined(__SSE2__)
      // Two values a register: their NaNs as 0 in one step.
      __m128d ab = _mm_loadh_pd(_mm_load_sd(Ptr(p - stride)), Ptr(p - 2 * stride));
      __m128d cd = _mm_loadh_pd(_mm_load_sd(Ptr(p - 3 * stride)), Ptr(p - 4 * stride));
      ab = _mm_and_pd(ab, _mm_cmpord_pd(ab, ab));
      cd = _mm_and_pd(cd, _mm_cmpord_pd(cd, cd));
      start += _mm_cvtsd_f64(ab);
      start += _mm_cvtsd_f64(_mm_unpackhi_pd(ab, ab));
      start += _mm_cvtsd_f64(cd);
      start += _mm_cvtsd_f64(_mm_unpackhi_pd(cd, cd));
#else
      const Numeric a = Load(p - stride), b = Load(p - 2 * stride), c = Load(p - 3 * stride),
                    d = Load(p - 4 * stride);
      start += ZeroNaN(a);
      start += ZeroNaN(b);
      start += ZeroNaN(c);
      start += ZeroNaN(d);
#endif
      p -= 4 * stride;
    }
    for (; k < count; ++k) {
      p -= stride;
      start += ZeroNaN(Load(p));
    }
    return start;
  }

  // Whether the values before the latest call's are read in place (then
  // never Copying()).
  bool Viewing() const { return m_newest != nullptr; }
  // The latest call's value of a Viewing() input, a NaN as 0.
  [[gnu::always_inline]] Numeric LatestRight() const { return ZeroNaN(m_last); }
  // How a Viewing() input is read in place: its newest value in the source
  // (null while not Viewing()), the bytes between two values, and its size.
  // Taken whole, whatever is read next, so that a loop over an input keeps
  // them in registers.
  struct InPlace {
    const char* newest;
    std::ptrdiff_t stride;
    size_t size;
    // The value `k` (1 <= k < size) calls back, a NaN as 0.
    [[gnu::always_inline]] Numeric Right(size_t k) const {
      return ZeroNaN(Load(newest - static_cast<std::ptrdiff_t>(k) * stride));
    }
  };
  [[gnu::always_inline]] InPlace InPlaceView() const { return InPlace{m_newest, m_stride, m_len}; }

  // Take a call's value without copying it; false when the object now keeps
  // a copy (the value is then still to be stored into Own()).
  bool Share(Numeric value, const FormulaPass& pass) { return ShareInline(value, pass); }
  // The same, always inlined. The steady case takes a few loads and one
  // comparison of bits: one call a pass, the source where it was at the
  // latest call (not moved) and one value longer on a new bar (its value
  // one back being the latest call's) or as long on another pass of the
  // same bar.
  [[gnu::always_inline]] bool ShareInline(Numeric value, const FormulaPass& pass) {
    m_armedBars = nullptr;  // a value handed need not be its bar's
    if (m_begin != nullptr) [[likely]] {
      const char* begin;
      size_t size;
      bool room;  // a new bar's value fits: fewer values than bars
      if (m_series != nullptr) {
        begin = reinterpret_cast<const char*>(m_series->data());
        size = m_series->size();
        room = m_len < pass.barCount;
      } else {
        // A price read where the bars hold it (a close only from bars that
        // carry closes); the input holds no more values than the bars held
        // at the latest call, so one bar more leaves room.
        begin = BarsBegin(pass);
        size = pass.barCount;
        room = true;
      }
      if (begin == m_begin) [[likely]] {
        if (pass.update) {
          if (size == m_sourceSize + 1 && room) {
            const Numeric before = m_series != nullptr ? ZeroNaN(Load(m_newest)) : Load(m_newest);
            if (SameBits(before, m_last)) [[likely]] {
              ++m_len;
              ++m_sourceSize;
              m_last = value;
              m_newest += m_stride;
              return true;
            }
          }
        } else if (size == m_sourceSize) {
          m_last = value;
          return true;
        }
      }
    }
    return ShareGeneral(value, pass.update, pass.barCount, pass.bars);
  }

 private:
  // Every other call: the first one, a source of another length, a value
  // that parts from the source.
  // (series_input.cpp: compiled once in the run-time library, not in each
  // module.)
  [[gnu::noinline]] bool ShareGeneral(Numeric value, bool update, size_t barCount, const FormulaDataFunClass* bars);
  // Where the bars' values of the followed price start in this pass (null
  // for closes of bars that carry none).
  [[gnu::always_inline]] const char* BarsBegin(const FormulaPass& pass) const {
    return m_price != kClose || pass.ClosesReadable() ? reinterpret_cast<const char*>(pass.barData) : nullptr;
  }
  [[gnu::always_inline]] bool ReadsBarsInPlace(const FormulaPass& pass) const {
    return m_series == nullptr && m_begin != nullptr && BarsBegin(pass) == m_begin;
  }

 public:
  // The steady calls of an input that reads a price of the bars in place,
  // checked before anything changes, as ShareInline checks them: the bars
  // stayed where they were and the pass opens one bar more, the latest
  // call's value still its bar's (StepsOnBars; StepOnBars then takes the new
  // value), or it is another pass of the same bar (RepassesOnBars; then
  // RepassOnBars). A set m_begin means a shared input that holds values,
  // read in place.
  [[gnu::always_inline]] bool StepsOnBars(const FormulaPass& pass) const {
    return pass.update && ReadsBarsInPlace(pass) && pass.barCount == m_sourceSize + 1 &&
           SameBits(Load(m_newest), m_last);
  }
  [[gnu::always_inline]] void StepOnBars(Numeric value) {
    m_armedBars = nullptr;
    ++m_len;
    ++m_sourceSize;
    m_last = value;
    m_newest += sizeof(TickValue);
  }
  [[gnu::always_inline]] bool RepassesOnBars(const FormulaPass& pass) const {
    return !pass.update && ReadsBarsInPlace(pass) && pass.barCount == m_sourceSize;
  }
  void RepassOnBars(Numeric value) {
    m_armedBars = nullptr;
    m_last = value;
  }
  // StepOnBars with the price of the bar it steps onto, read where the bar
  // keeps it (an in-place call hands the bars' own newest price); gives it.
  [[gnu::always_inline]] Numeric StepOnBarsReading() {
    m_armedBars = nullptr;
    ++m_len;
    ++m_sourceSize;
    m_newest += sizeof(TickValue);
    m_last = Load(m_newest);
    return m_last;
  }
  // The value `k` (>= 1) calls back of an input that reads the bars'
  // prices in place (as At reads it).
  [[gnu::always_inline]] Numeric OnBars(size_t k) const {
    return Load(m_newest - static_cast<std::ptrdiff_t>(k * sizeof(TickValue)));
  }
  // The same `bytes` (k bars' bytes) back.
  [[gnu::always_inline]] Numeric OnBarsBack(size_t bytes) const {
    return Load(m_newest - static_cast<std::ptrdiff_t>(bytes));
  }

  // The steps of an in-place call. Armed after a call of an open pass that
  // left the input reading the bars' price in place, all of them, with the
  // newest bar's price as its latest value (ArmOnBars), the input steps
  // onto the next bar's price unchecked in a pass that opens a new bar over
  // the same series of bars, where they were, with one more appended and
  // nothing rewritten since (FormulaBars::Rewrites; StepsFrom, StepArmed),
  // closes carried for an input of closes: then the bars are as the latest
  // call read them, and one more. Every other change of the input disarms
  // it; so does a clear.
  // Whether it is armed (a later change but StepArmed disarms it).
  bool Armed() const { return m_armedBars != nullptr; }
  // An armed input's newest value is its newest bar's price (ArmOnBars), and
  // the bars were not rewritten since (so neither moved nor shrank): the end
  // of the bars one bar past the next bar's is then the one bar more. The
  // call site names the price it reads (`price`, a constant where it is
  // inlined): another price than the input's never finds that end.
  [[gnu::always_inline]] bool StepsFrom(const FormulaPass& pass, BarPrice price) const {
    return StepsFromAt(pass, PriceAt(price), price == kClose);
  }
  // The same for the price the input follows.
  [[gnu::always_inline]] bool StepsFrom(const FormulaPass& pass) const {
    return StepsFromAt(pass, m_priceAt, m_price == kClose);
  }
  // Where the price `price` sits in a bar.
  static constexpr size_t PriceAt(BarPrice price) {
    return price == kOpen  ? offsetof(TickValue, open)
           : price == kHigh ? offsetof(TickValue, high)
           : price == kLow  ? offsetof(TickValue, low)
                            : offsetof(TickValue, close);
  }
  // StepsFrom for a price `priceAt` bytes into a bar, a close when `closes`.
  [[gnu::always_inline]] bool StepsFromAt(const FormulaPass& pass, size_t priceAt, bool closes) const {
    const FormulaDataFunClass* const bars = pass.bars;
    return bars == m_armedBars && pass.OpensNewBar() &&
           reinterpret_cast<const char*>(bars->KBarData.end()) == m_newest + (2 * sizeof(TickValue) - priceAt) &&
           bars->KBarData.Rewrites() == m_armedRewrites &&
           (!closes || __builtin_expect(bars->m_dlt != 0, 1) || bars->m_priceType == NOW_PRICE);
  }
  // The price of the bar after the latest call's, read where it is (StepsFrom).
  [[gnu::always_inline]] Numeric NextOnBars() const { return Load(m_newest + sizeof(TickValue)); }
  // Onto that price (`value`, NextOnBars), armed again for the next pass.
  [[gnu::always_inline]] void StepArmed(Numeric value, [[maybe_unused]] const FormulaPass& pass) {
    ++m_len;
    ++m_sourceSize;
    m_last = value;
    m_newest += sizeof(TickValue);
  }
  // Arm the input after a call of the open pass `pass` when it reads a price
  // of the bars in place, all of them, the latest value the newest bar's.
  void ArmOnBars(const FormulaPass& pass) {
    if (!pass.open || !ReadsBarsInPlace(pass) || m_sourceSize != pass.barCount || !SameBits(Load(m_newest), m_last))
      return;
    // (StepsFrom finds the next bar from the newest value's place.)
    if (m_newest != reinterpret_cast<const char*>(pass.barData + (pass.barCount - 1)) + m_priceAt) [[unlikely]] return;
    m_armedBars = pass.bars;
    m_armedRewrites = pass.bars->KBarData.Rewrites();
  }

  // The copy of its own, made from what is shared so far.
  NumericSeries& Own(const FormulaDataFunClass* bars) {
    m_armedBars = nullptr;
    if (!m_copying) Materialize(bars, SourceSize(bars));
    return m_copy;
  }

 private:
  static bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
  [[gnu::always_inline]] static Numeric ZeroNaN(Numeric v) { return NaNAsZero(v); }
  // A value of the source (a double of a series or of a bar).
  static const double* Ptr(const char* p) { return reinterpret_cast<const double*>(p); }
  static Numeric Load(const char* p) {
    Numeric v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // Point the fast reads at the source's newest value, when the source
  // reads as plain stored numbers (the bars' prices of a bar series or of
  // a price-of-trade series, the caller's series); the pointer is taken
  // anew at every call, so it never outlives a reallocation of the source.
  void View(const FormulaDataFunClass* bars, size_t source) {
    m_newest = nullptr;
    m_begin = nullptr;
    if (source == 0) return;
    if (m_series != nullptr) {
      m_newest = reinterpret_cast<const char*>(m_series->data() + (source - 1));
      return;
    }
    if (bars == nullptr || (m_price == kClose && bars->m_dlt == 0 && bars->m_priceType != NOW_PRICE)) return;
    m_newest = reinterpret_cast<const char*>(bars->KBarData.data() + (source - 1)) + m_priceAt;
  }
  // The value `k` (>= 1) back through the view, as Source reads it.
  [[gnu::always_inline]] Numeric Viewed(size_t k) const {
    const Numeric v = Load(m_newest - static_cast<std::ptrdiff_t>(k) * m_stride);
    return m_series != nullptr ? ZeroNaN(v) : v;
  }
  // The source's value one back (it holds two or more).
  Numeric Before(const FormulaDataFunClass* bars) const { return m_newest != nullptr ? Viewed(1) : Source(1, bars); }
  // Where the source's values start (its storage moves when it grows).
  const char* SourceBegin(const FormulaDataFunClass* bars) const {
    if (m_series != nullptr) return reinterpret_cast<const char*>(m_series->data());
    return bars != nullptr ? reinterpret_cast<const char*>(bars->KBarData.data()) : nullptr;
  }
  size_t SourceSize(const FormulaDataFunClass* bars) const {
    if (m_series != nullptr) return m_series->size();
    return bars != nullptr ? bars->KBarData.size() : 0;
  }
  // The source's value `k` back (k < its size), as the caller handed it on.
  [[gnu::always_inline]] Numeric Source(size_t k, const FormulaDataFunClass* bars) const {
    if (m_series != nullptr) {
      const Numeric v = (*m_series)[m_series->size() - 1 - k];
      return std::isnan(v) ? 0 : v;
    }
    if (bars == nullptr) return std::numeric_limits<double>::quiet_NaN();
    const int offset = static_cast<int>(k);
    switch (m_price) {
      case kOpen: return bars->Open(offset);
      case kHigh: return bars->High(offset);
      case kLow: return bars->Low(offset);
      default: return bars->Close(offset);
    }
  }
  // Switch to a copy of the values shared so far; the source has `source`
  // values now (as many more than at the latest call as were added since).
  [[gnu::noinline]] void Materialize(const FormulaDataFunClass* bars, size_t source);

  const NumericSeries* m_series = nullptr;
  BarPrice m_price = kNoPrice;
  bool m_copying = true;
  size_t m_len = 0;         // values held (while shared)
  size_t m_sourceSize = 0;  // the source's size at the latest call
  Numeric m_last = 0;       // the latest call's value
  const char* m_newest = nullptr;  // the source's newest value at the latest call (null: read by Source)
  // Where the source's values started at the latest call, while the input
  // holds values and reads them in place (m_newest set, m_len above 0, so
  // the source held m_sourceSize >= 1 values there); null otherwise.
  const char* m_begin = nullptr;
  std::ptrdiff_t m_stride = 0;     // bytes between two values of the source
  size_t m_priceAt = 0;            // where the price sits in a bar
  uint64_t m_generation = 0;       // clears so far
  // Armed: the bars it steps on (null: not armed) and their rewrites when it
  // was armed.
  const FormulaDataFunClass* m_armedBars = nullptr;
  uint64_t m_armedRewrites = 0;
  NumericSeries m_copy;
};

// One bar of a history run, fed the way the strategy host computes a
// formula's whole history: the bar is appended to the bound data, the new-bar
// flag is set, and the bar becomes the latest tick with its bid and ask
// prices at 0 (the stored bar keeps them). The caller then runs Execute.
void FormulaData_AppendHistoryBar(FormulaDataFunClass& data, const TickValue& bar);

bool Formula_IsNumber(double v);
bool Formula_IsFiniteNumber(double v);
// Local time of `t` in one of ten text forms (0..9); other kinds give "".
std::string Formula_TimeToString(time_t t, int kind);
time_t Formula_GetHistoryDate(time_t t);
time_t Formula_GetHistoryTime(time_t t);
// The application folder, without a trailing '/': in the desktop build the
// folder the host names (formula/appdir.h: the installation a command was
// given), else the folder of the running program; in the phone build
// g_Formula_AppPath.
std::string Formula_GetAppPath1();
// Conversion used for loop bounds: rounded half away from zero, clamped to int.
inline int DoubleToInt(double v) {
  if (!(v > -2147483648.5 && v < 2147483647.5)) [[unlikely]] {
    if (std::isnan(v)) return 0;
    return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  }
  if (std::fabs(v) < 0.5) return 0;
  // From a half upwards the sum is exact enough: the truncation is the
  // rounding half away from zero.
  return static_cast<int>(v + (v > 0 ? 0.5 : -0.5));
}
// The step of a script's For loop: `v = DoubleToInt(v) + 1` (or - 1), where
// `k` is DoubleToInt(v) as the loop last tested it; gives DoubleToInt of the
// new value, the loop's next count. While the body leaves the variable
// alone it holds that whole number, so no rounding is needed.
template <typename T>
[[gnu::always_inline]] inline int ForStepUp(T& v, int k) {
  if (v == static_cast<T>(k) && k < std::numeric_limits<int>::max()) [[likely]] {
    v = static_cast<T>(k + 1);
    return k + 1;
  }
  v = DoubleToInt(v) + 1;
  return DoubleToInt(v);
}
template <typename T>
[[gnu::always_inline]] inline int ForStepDown(T& v, int k) {
  if (v == static_cast<T>(k) && k > std::numeric_limits<int>::min()) [[likely]] {
    v = static_cast<T>(k - 1);
    return k - 1;
  }
  v = DoubleToInt(v) - 1;
  return DoubleToInt(v);
}

// Where a host that writes a long run's plot lines out, rather than keep
// them whole, takes the older points of each line (FormulaBase::SpillPlots).
// Points are counted from the line's first point since the last clearing.
class PlotSpill {
 public:
  virtual ~PlotSpill() = default;
  // Points [first, first + count) of the line `name`, in order: the formula
  // keeps them no longer.
  virtual void Take(const std::string& name, size_t first, const CurveType* points, size_t count) = 0;
  // A later change of point `index` of the line `name`, one already taken.
  virtual void Rewrite(const std::string& name, size_t index, double value, int color) = 0;
};

// The formula's own output lines by name, as a map of lines. A generated class
// names its lines by their literal names (OutputVar's `time_Value_type_map["MA"]`):
// that look-up is compiled once into the run-time library instead of into every
// module; every other use is the map's own.
struct FormulaLineMap : TimeValueTypeMap {
  using TimeValueTypeMap::TimeValueTypeMap;
  using TimeValueTypeMap::operator=;
  using TimeValueTypeMap::operator[];
  // The line `name`, added empty when missing. The formula's thread; throws
  // what the map's growth throws.
  TimeValueTypeVec& operator[](const char* name);
};

class FormulaBase {
  friend struct FormulaLayout;

 public:
  enum PositionStatus {
    Status_No = 0,
    Status_HasPosition = 1,
    Status_HasLongPosition = 2,
    Status_HasShortPosition = 3,
    Status_HasNoPosition = 4,
    Status_HasNoLongPosition = 5,
    Status_HasNoShortPosition = 6,
  };

  std::string m_fomulaName;
  std::string m_fomulaChName;
  FormulaDataFunClassVec formula_data_fun_class_Vec;
  FormulaDataFunClassVec* formula_data_fun_class_Vec_ptr;
  FormulaLineMap time_Value_type_map;
  TimeValueTypeMap* time_Value_type_map_ptr;
  KBarTypeMap kbar_type_map;
  KBarTypeMap* kbar_type_map_ptr;
  StringTypeMap string_type_map;
  StringTypeMap* string_type_map_ptr;
  IconTypeVec m_iconTypeVec;
  IconTypeVec* m_iconTypeVecPtr = nullptr;
  int m_DataIndex = 0;
  bool* m_isUpdate_ptr;
  bool m_isUpdate = false;
  NumericSeries m_IntoValue;
  std::vector<std::string> m_strVarVec;
  std::vector<double> m_VarVec;
  SysFunction* m_SysFunPtr = nullptr;
  lpDebugFun m_DebugFunPtr = nullptr;
  Numeric m_Infinite = std::numeric_limits<double>::quiet_NaN();
  Numeric m_PolicyId = -1.0;
  int m_logicPositionLongCount = 0;
  int m_logicPositionShortCount = 0;
  double m_dModalLongPositionAvgPrice = 0;
  double m_dModalShortPositionAvgPrice = 0;
  StringTypeMap1 m_CommentaryMap;
  StringTypeMap1* m_CommentaryMap_ptr = nullptr;
  HR_TYPE m_hrType = UNKNOWN_DATA;
  bool m_IsEnableTrade = true;
  double m_initMoney = 0;
  double m_useMoney = 0;
  TradeTypeVec m_tradeDataVec;
  HR_TYPE m_handleDatahrType = HIS_DATA;
  FormulaAutoTradeParam m_formulaAutoTradeParam;
  std::string m_strCompileEngineVer;
  std::string m_strImportIndicator;

  FormulaBase();
  FormulaBase(const FormulaBase&) = delete;
  FormulaBase& operator=(const FormulaBase&) = delete;
  virtual ~FormulaBase();

  // Slots of the classes built on this base.
  virtual void SetFormulaName() = 0;
  virtual void InitVar() = 0;
  // Hands the containers and the pass record on to the member function
  // objects (USE_MAP, SET_PTR).
  virtual void UserSetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves,
                          KBarTypeMap* kbars, FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys,
                          IconTypeVec* icons, FormulaPass* pass) = 0;
  virtual void ClearFormulaData() = 0;

  // Point this object at another object's containers, then hand them on;
  // the object and its function objects read its own pass record (a
  // function object given a formula's containers this way reads its pass
  // afresh at every call).
  void SetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves, KBarTypeMap* kbars,
              FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys, IconTypeVec* icons);
  // SetMap with another line map (nullptr: no plot lines kept), every other
  // container as it is.
  void SetPlotLineMap(TimeValueTypeMap* lines) {
    SetMap(m_CommentaryMap_ptr, string_type_map_ptr, lines, kbar_type_map_ptr, formula_data_fun_class_Vec_ptr,
           m_isUpdate_ptr, m_SysFunPtr, m_iconTypeVecPtr);
  }
  // The same with the owner's pass record, which this object then reads.
  void SetMap(StringTypeMap1* commentary, StringTypeMap* strings, TimeValueTypeMap* curves, KBarTypeMap* kbars,
              FormulaDataFunClassVec* data, bool* isUpdate, SysFunction* sys, IconTypeVec* icons,
              FormulaPass* pass);

  // The i-th bound data source (an empty source when i is out of range).
  // A turn of a script's For or While loop (generated code calls it first in
  // every turn): every kLoopTurnsPerLook-th turn looks at the stop request of
  // data source 0 and, when a stop is asked, marks the run cut and throws
  // FormulaStopped, which ends the pass (the module's Execute catches it).
  // The formula's thread; costs a count a turn.
  [[gnu::always_inline]] void LoopTurn() {
    if (--m_loopTurnsLeft == 0) [[unlikely]] LoopLook();
  }
  static constexpr unsigned kLoopTurnsPerLook = 4096;

  // The i-th bound data source (an empty source when i is out of range).
  FormulaDataFunClass& Data(int i = 0) {
    const auto& vec = *formula_data_fun_class_Vec_ptr;
    if (static_cast<size_t>(static_cast<unsigned>(i)) >= vec.size() || vec[static_cast<size_t>(i)] == nullptr)
      return m_emptyData;
    return *vec[static_cast<size_t>(i)];
  }
  int DataSize() const { return static_cast<int>(formula_data_fun_class_Vec_ptr->size()); }
  FormulaDataFunClassVec& DataVec() { return *formula_data_fun_class_Vec_ptr; }
  void KDataBind(FormulaDataFunClass* data);
  void KDataUBind(FormulaDataFunClass* data);
  // Unbind a data source; the object stays valid (the host still holds it)
  // and is freed with the formula object.
  void ReleaseData(FormulaDataFunClass* data);
  HR_TYPE GetDataStatus() const { return m_handleDatahrType; }
  bool GetUpdateStatus() const {
    const FormulaPass* p = m_pass.read;
    return p->open ? p->update : *m_isUpdate_ptr;
  }
  void SetInitMoney(double money);

  // Store the value for the current bar.
  void SetNumToNS(Numeric value, NumericSeries& s) { SetSeriesValue(s, value); }
  void SetNumToNS(Bool value, BoolSeries& s) { SetSeriesValue(s, value); }
  void SetNumToNS(const String& value, StringSeries& s) { SetSeriesValue(s, value); }
  void SetNumToNS(Numeric value, SeriesInput& s) { StoreInput(s, value); }
  template <typename T, typename V>
  void InsertDataAuto(std::vector<T>& s, const V& value) {
    SetSeriesValue(s, static_cast<T>(value));
  }
  template <typename V>
  [[gnu::always_inline]] void InsertDataAuto(SeriesInput& s, const V& value) {
    StoreInputInline(s, static_cast<Numeric>(value));
  }
  template <class T, class V>
  [[gnu::always_inline]] void InsertDataCarry(std::vector<T>& s, const V& value) {
    // Another pass of the bar, or a value for every bar already: the newest
    // value stays as it is.
    const FormulaPass& pass = Pass();
    if (!pass.update || s.size() >= pass.barCount) return;
    const T start = s.empty() ? static_cast<T>(value) : s.back();
    if (s.size() == s.capacity()) [[unlikely]] return GrowAndPush(s, start);
    s.push_back(start);
  }

  Numeric Ns(const NumericSeries& s, int offset) const {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_Infinite;
    return s[s.size() - static_cast<size_t>(offset) - 1];
  }
  // Reading before the first stored value stays invalid; only a stored NaN reads as 0.
  Numeric NsRight(const NumericSeries& s, int offset) const {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_Infinite;
    return NaNAsZero(s[s.size() - static_cast<size_t>(offset) - 1]);
  }
  [[gnu::always_inline]] Numeric Ns(const SeriesInput& s, int offset) const {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_Infinite;
    return s.At(static_cast<size_t>(offset), FirstData());
  }
  [[gnu::always_inline]] Numeric NsRight(const SeriesInput& s, int offset) const {
    const size_t k = static_cast<size_t>(static_cast<unsigned>(offset));
    const SeriesInput::InPlace view = s.InPlaceView();
    if (view.newest != nullptr) [[likely]] {
      if (k >= view.size) return m_Infinite;
      return k == 0 ? s.LatestRight() : view.Right(k);
    }
    return NsRightGeneral(s, offset);
  }
  // NsRight of an input that is not Viewing(). It only reads, so a loop
  // over an input keeps the input's state in registers around the call.
  [[gnu::noinline, gnu::pure]] Numeric NsRightGeneral(const SeriesInput& s, int offset) const;
  Bool Bs(const BoolSeries& s, int offset) const {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return False;
    return s[s.size() - static_cast<size_t>(offset) - 1];
  }
  Bool BsRight(const BoolSeries& s, int offset) const { return Bs(s, offset); }
  // A bar of a text series; empty before the first bar.
  String Ns(const StringSeries& s, int offset) const;
  String NsRight(const StringSeries& s, int offset) const;
  // An assignable element `offset` bars before the newest (a scratch value
  // when the series is shorter, so a write is dropped rather than misplaced).
  Numeric& NsLeft(NumericSeries& s, int offset) {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_numericSink;
    return s[s.size() - static_cast<size_t>(offset) - 1];
  }
  Numeric& NsLeft(SeriesInput& s, int offset) {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_numericSink;
    return NsLeft(s.Own(FirstData()), offset);
  }
  Bool& BsLeft(BoolSeries& s, int offset) {
    if (static_cast<size_t>(static_cast<unsigned>(offset)) >= s.size()) return m_boolSink;
    return s[s.size() - static_cast<size_t>(offset) - 1];
  }
  String& NsLeft(StringSeries& s, int offset);

  // Reset the run results, keeping parameters and bindings.
  void ClearSelf();

  // ---- Plot, drawing and text output ----
  // Add the current bar's point to the line `name` (BarsBack > 0 rewrites an
  // earlier point instead). Locator is not used.
  // The steady case (PlotSteady) is taken inline, every other by PlotPoint.
  [[gnu::always_inline]] void PlotNumeric(Numeric time, const std::string& name, Numeric number,
                                          [[maybe_unused]] Numeric locator = 0, int color = -1, int barsBack = 0) {
    if (time_Value_type_map_ptr == nullptr) return;  // lines not kept (a back-test, an optimiser's run)
    if (barsBack != 0 || !PlotSteady(time, name, number, color)) [[unlikely]]
      PlotPoint(time, name, number, color, barsBack);
  }
  // The same for a name written in the script (no text made for each call).
  [[gnu::always_inline]] void PlotNumeric(Numeric time, const char* name, Numeric number,
                                          [[maybe_unused]] Numeric locator = 0, int color = -1, int barsBack = 0) {
    if (time_Value_type_map_ptr == nullptr) return;
    const std::string_view text(name);
    if (barsBack != 0 || !PlotSteady(time, text, number, color)) [[unlikely]]
      PlotPoint(time, text, number, color, barsBack);
  }
  // Hand the older points of every plot line to `spill`, keeping each
  // line's newest `keep` points (at least one, the point a bar's update
  // passes and UnPlot change): a host that writes the lines out calls this
  // between bars. A line whose leading values may still be blanked keeps
  // all its points. Later rewrites of a handed point (BarsBack) go to the
  // spill as well. The line store's vectors then hold each line's newest
  // points only. A host calls it once before the first bar as well, so
  // that the lines take no more memory than they will write.
  void SpillPlots(PlotSpill& spill, size_t keep = 1);
  // A flag as a 0/1 line.
  void PlotBool(Numeric time, const std::string& name, Bool value);
  // Blank the newest point of the line `name`.
  void UnPlot(const std::string& name);
  // The current bar's text of the text output `name`.
  void PlotString(Numeric time, const std::string& name, const String& text);
  // An icon (TOOLICONTYPE) at the index of the newest bar.
  void DrawIcon(Numeric time, Numeric number, int nIconId);
  void DrawIcon(Numeric time, Numeric number, const std::string& strIconName);
  // The richer icon entry: id, flag, second number, bars back, time, price.
  void DrawIcon(int nIconId, int flag, int value2, int barsBack, Numeric time, Numeric number);
  // Icon id of an icon name ("开多" ... "反手做多"), -1 for other names.
  static int IconIdFromName(const std::string& name);
  void Commentary(Numeric time, const String& strTip);
  // Append a line to a file of the formula log folder; relative names only.
  Bool FileAppend(const String& strPath, const String& strText);
  // True when no file was there, false when one was (the desktop build
  // removes it; the phone build removes nothing). Relative names only.
  Bool FileDelete(const String& strPath);
  int Sound(const std::string& strSoundName);

  // Drawing records for the host's chart, numbered within one run.
  void DrawStickLine(int policyId, bool first, bool second, int colour, int width, int unused, double barTime,
                     double price1, double price2);
  void DrawMarkText(int policyId, int colour, int itemId, double barTime, const String& text, double price);
  int SetLineStyle(int policyId, int first, int second, int flag, const String& name);
  void DrawKLine(int policyId, int unused, int colour, bool flag, double barTime, double high, double low,
                 double open, double close);
  void DrawPicture(int policyId, double barTime, const String& name, double price);

  // ---- Trading functions and the logical position book ----
  // Book the trade and, in live runs (m_handleDatahrType REAL_DATA), hand the
  // order to the host. True when the trade was booked or the host accepted
  // the order. An opening order (Buy, SellShort) is not handed to the host
  // inside the daily or last-day closing window: the host's clearing of the
  // strategy's position is asked once per window and day, so a position
  // opened after it would stay open.
  Bool Buy(const std::string& strCodeName, int policyId, int count, double price);
  Bool Sell(const std::string& strCodeName, int policyId, int count, double price);
  Bool SellShort(const std::string& strCodeName, int policyId, int count, double price);
  Bool BuyToCover(const std::string& strCodeName, int policyId, int count, double price);
  // Book only; never an order.
  Bool LogicBuy(const std::string& strCodeName, int policyId, int count, double price);
  Bool LogicSell(const std::string& strCodeName, int policyId, int count, double price);
  Bool LogicSellShort(const std::string& strCodeName, int policyId, int count, double price);
  Bool LogicBuyToCover(const std::string& strCodeName, int policyId, int count, double price);
  // Book one trade; the lots booked (0 when refused). A close of -1 lots
  // closes every lot held on that side.
  int MakeHisTradeData(SIGNAL_KIND direction, int count, double price1);
  // Trading allowed at the time of the latest tick. This check and the
  // closing-window ones read the local clock only when a window is on.
  bool CanTrade();
  // The latest tick lies in the daily or the last-day closing window.
  bool InClosingWindow();
  // Empty the book inside the daily and last-day closing windows.
  void ClearPosition();
  Integer MarketPosition() const {
    if (m_logicPositionLongCount != 0) return 1;
    if (m_logicPositionShortCount != 0) return -1;
    return 0;
  }
  Bool MarketPositionStatus(PositionStatus ps);
  Numeric LogicBuyPosition() const { return m_logicPositionLongCount; }
  Numeric LogicSellPosition() const { return m_logicPositionShortCount; }
  Numeric LogicBuyAvgPrice() const { return m_dModalLongPositionAvgPrice; }
  Numeric LogicSellAvgPrice() const { return m_dModalShortPositionAvgPrice; }

  // ---- Filters and exits of generated strategies (strategy_exits.cpp) ----
  // Times of day are those of the latest tick (CurrentTimeInside), as the
  // trading windows read them. False in a call-auction minute or a break
  // between the contract's sessions (InstrumentDetailInfo::tradeTime, seconds
  // of the day); without sessions the auction minutes 08:55-08:59 and
  // 20:55-20:59 only.
  Bool CallAuctionFilter();
  // True inside one of the periods "hh:mm:ss" start to end (inclusive; an end
  // before its start runs past midnight); a pair of equal times, or one that
  // does not read as a time, is no period. `strName` only labels the call.
  Bool FilterTime(const String& strName, const String& strStart1, const String& strEnd1, const String& strStart2,
                  const String& strEnd2, const String& strStart3, const String& strEnd3);
  // Closes every lot of the book at the latest close through the order
  // functions (Sell, BuyToCover); true when something was closed.
  Bool ClearAllPosition();
  // The average price of the side held; 0 when flat.
  Numeric AvgEntryPrice();
  // The open position's gain at the latest close in price units: per lot, and
  // times the lots held; the Percent forms relative to the average price.
  Numeric A_OnePositionProfitLoss();
  Numeric A_PositionProfitLoss();
  Numeric A_OnePositionProfitLossPercent();
  Numeric A_PositionProfitLossPercent();
  // One exit rule over a gain `dProfit` of the position held: strKind
  // "固定止盈" (gain reaches the value), "固定止损" (loss reaches it),
  // "移动平仓" (the gain fell by the value from its best since the position
  // opened); the value in strUnit "跳" (ticks of OneJump), "点" (price units)
  // or "%" (the profit is a percentage). Other kinds and units never exit.
  Bool CloseProfitLoss(const String& strKind, Numeric nValue, const String& strUnit, Numeric dProfit);
  // Stepped exit: once the best gain since the position opened reaches
  // nStartJump ticks, the exit stands at nStep ticks times the whole steps
  // the best gain went beyond the start (break-even at the start); true when
  // the gain at the latest close is at or below it.
  Bool tijiprofit(Integer nPosition, Numeric dAvgEntryPrice, Numeric nStartJump, Numeric nStep);

  // ---- Account, quote and contract queries ----
  Numeric A_TotalPosition(int policyId = 0);
  Numeric A_BuyPosition(int policyId = 0);
  Numeric A_SellPosition(int policyId = 0);
  Numeric A_TodayBuyPosition(int policyId = 0);
  Numeric A_TodaySellPosition(int policyId = 0);
  Numeric A_BuyAvgPrice(int policyId = 0);
  Numeric A_SellAvgPrice(int policyId = 0);
  Numeric Q_AskPrice(const std::string& strCode = "", int nIndex = 0);
  Numeric Q_BidPrice(const std::string& strCode = "", int nIndex = 0);
  Numeric Q_Last(const std::string& strCode = "");
  Numeric Q_LastVol(const std::string& strCode = "");
  Numeric Q_AskVol(const std::string& strCode = "", int nIndex = 0);
  Numeric Q_BidVol(const std::string& strCode = "", int nIndex = 0);
  Integer MinMove();
  Numeric PriceScale();
  Numeric OneJump();

  // ---- Mathematics and comparison ----
  static constexpr double EPSINON = kFormulaCompareTolerance;
  // False for an operand that is not finite (and, in the desktop build, one
  // below -100000, the invalid markers of its modules).
  Bool Double_Compare(Numeric x, Numeric y, COMPARE_TYPE type) const {
    if (!ComparableOperand(x) || !ComparableOperand(y)) return False;
    return Formula_DifferenceHolds(x - y, type) ? True : False;
  }
  [[gnu::always_inline]] static bool ComparableOperand(double v) {
    if constexpr (kFormulaPhoneBuild) return std::isfinite(v);
    // Two comparisons, both false for a NaN.
    return v >= -100000 && v <= std::numeric_limits<double>::max();
  }
  Bool Double_Compare(const String& x, const String& y, COMPARE_TYPE type) const;
  Numeric Abs(Numeric Number) const;
  Numeric Neg(Numeric Number) const;
  Numeric Sqr(Numeric Number) const { return Number * Number; }
  Numeric Sqrt(Numeric Number) const;
  Integer Sign(Numeric Number) const;
  Numeric Exp(Numeric Number) const;
  Numeric Ln(Numeric Number) const;
  Numeric Log(Numeric Number, Numeric Base) const;
  Numeric Power(Numeric Number, Numeric Power) const;
  Numeric Sin(Numeric Number) const;
  Numeric Cos(Numeric Number) const;
  Numeric Tan(Numeric Number) const;
  Numeric Ctan(Numeric Number) const;
  Numeric Asin(Numeric Number) const;
  Numeric Acos(Numeric Number) const;
  Numeric Atan(Numeric Number) const;
  Numeric Sinh(Numeric Number) const;
  Numeric Cosh(Numeric Number) const;
  Numeric Tanh(Numeric Number) const;
  Numeric Asinh(Numeric Number) const;
  Numeric Acosh(Numeric Number) const;
  Numeric Atanh(Numeric Number) const;
  Numeric Atan2(Numeric X_num, Numeric Y_num) const;
  Numeric Pi() const { return 3.141592653589793; }
  Numeric Round(Numeric Number, Integer Num_digits) const;
  Numeric RoundUp(Numeric Number, Integer Num_digits) const;
  Numeric RoundDown(Numeric Number, Integer Num_digits) const;
  // Multiples of Significance; the invalid value when Significance is too
  // small to scale or the scaled numbers leave the 32-bit range.
  Numeric Ceiling(Numeric Number, Numeric Significance) const;
  Numeric Floor(Numeric Number, Numeric Significance) const;
  Integer IntPart(Numeric Number) const;
  Numeric FracPart(Numeric Number) const;
  Integer Even(Numeric Number) const;
  Integer Odd(Numeric Number) const;
  // Whole-number results; the invalid value when they leave the 32-bit range.
  Numeric Fact(Numeric Number) const;
  Numeric Combin(Numeric Number, Numeric Number_chosen) const;
  Integer Mod(Integer Number, Integer Divisor) const;
  // A whole-number offset from Bottom below Top - Bottom.
  Numeric Rand(Numeric Bottom, Numeric Top);

  // ---- Strings, text and colours (bytes of UTF-8 text) ----
  Integer Len(const String& str) const { return static_cast<Integer>(str.size()); }
  String Left(const String& str, Integer lCount) const;
  // Out-of-range counts and positions give the empty text.
  String Right(const String& str, Integer lCount) const;
  String Mid(const String& str, Integer lFirst, Integer lCount) const;
  String Lower(const String& str) const;
  String Upper(const String& str) const;
  String Trim(const String& str) const;
  Bool Exact(const String& String1, const String& String2) const { return String1 == String2 ? True : False; }
  Numeric Value(const String& str) const;
  String Text(Numeric value) const;
  // Colours: red in the lowest byte; -1 asks for the default colour.
  Integer Black() const { return 0x000000; }
  Integer Blue() const { return 0xFF0000; }
  Integer Cyan() const { return 0xFFFF00; }
  Integer DarkBrown() const { return 0x445CB3; }
  Integer DarkCyan() const { return 0x8B8B00; }
  Integer DarkGray() const { return 0xA9A9A9; }
  Integer DarkGreen() const { return 0x008000; }
  Integer DarkMagenta() const { return 0x1E516E; }
  Integer DarkRed() const { return 0x000080; }
  Integer DefaultColor() const { return -1; }
  Integer Green() const { return 0x00FF00; }
  Integer LightGray() const { return 0xD3D3D3; }
  Integer Magenta() const { return 0xFF00FF; }
  Integer Red() const { return 0x0000FF; }
  Integer White() const { return 0xFFFFFF; }
  Integer Yellow() const { return 0x00FFFF; }
  Integer DarkYellow() const { return 0x2382C8; }
  Integer Rgb(Integer crRed, Integer crGreen, Integer crBlue) const {
    return (crRed & 255) + (crGreen & 255) * 256 + (crBlue & 255) * 65536;
  }

  // ---- Dates and times ----
  // A date is YYYYMMDD, a time 0.HHMMSS, a date-time YYYYMMDD.HHMMSS, a bar
  // time seconds since 1970 read in local time.
  Integer CurrentDate() const;
  Numeric SystemDateTime() const;
  Integer MakeDate(Integer nYear, Integer nMonth, Integer nDay) const;
  Numeric MakeTime(Integer nHour, Integer nMinute, Integer nSecond) const;
  Numeric MakeDateTime(Integer nDate, Numeric fTime) const;
  Integer DateAdd(Integer date, Integer Number) const;
  Integer DateDiff(Integer date1, Integer date2) const;
  Integer TimeDiff(Numeric Time1, Numeric Time2) const;
  String DateToString(Integer nDate) const;
  // Texts of a bar time; the invalid-value text for a time with no local date.
  String DateTimeToString(Numeric dtDateTime) const;
  String TimeToString(Numeric fTime) const;
  Integer StringToDate(const String& str) const;
  Numeric StringToDateTime(const String& str) const;
  Numeric StringToTime(const String& str) const;
  Integer YearFromDateTime(Numeric x) const;
  Integer MonthFromDateTime(Numeric x) const;
  Integer HourFromDateTime(Numeric x) const;
  Integer MinuteFromDateTime(Numeric x) const;
  Integer SecondFromDateTime(Numeric x) const;
  // Monday 1 .. Sunday 7.
  Integer WeekdayFromDateTime(Numeric x) const;
  // Bar time of the local midnight starting x's day; the invalid value for a
  // time with no local date.
  Numeric DayFromDateTime(Numeric x) const;
  Integer MilliSecondFromDateTime(Numeric) const { return 0; }
  Integer MilliSecond() const { return 0; }
  Integer Weekday() const { return 0; }
  Integer Sunday() const { return 0; }
  Integer Monday() const { return 1; }
  Integer Tuesday() const { return 2; }
  Integer Wednesday() const { return 3; }
  Integer Thursday() const { return 4; }
  Integer Friday() const { return 5; }
  Integer Saturday() const { return 6; }

 protected:
  // The pass as this object reads it: the formula's record while it is
  // open (Execute), else worked out now.
  [[gnu::always_inline]] const FormulaPass& Pass() const {
    const FormulaPass* p = m_pass.read;
    if (p->open) [[likely]] return *p;
    return FreshPass();
  }
  // Data source 0, null when nothing is bound (read without writing anything).
  const FormulaDataFunClass* FirstData() const {
    const FormulaPass* p = m_pass.read;
    if (p->open) [[likely]] return p->bars;
    const auto& vec = *formula_data_fun_class_Vec_ptr;
    return vec.empty() ? nullptr : vec.front();
  }
  // Number of bars of data source 0 (0 when nothing is bound).
  size_t FirstDataBarCount() const { return Pass().barCount; }
  // A series holds one value per bar of data source 0: when it is full it
  // takes room for as many values as the bar store has room for, so it grows
  // when the store grows (once, when the host reserved the store for the
  // whole history) and never holds more room than the store.
  // With `backNow` a series' first room, taken when the host has reserved
  // the bar store for a whole history, is backed with memory in one step
  // before the series fills it, not one page fault per 4 KiB as values come.
  // Later growth (the store's own, doubling as live bars come) is not: that
  // room fills only as the bars do. Nor is a plot line's room once a host
  // takes its older points away (SpillPlots: the line then writes only the
  // start of it again and again).
  template <typename T>
  [[gnu::noinline]] void ReserveLikeBars(std::vector<T>& s, bool backNow = true) const {
    const FormulaDataFunClass* d = FirstData();
    const size_t before = s.capacity();
    s.reserve(std::max(d != nullptr ? d->KBarData.capacity() : 0, s.size() + 1));
    if (backNow && before == 0) Formula_PrefaultRoom(s.data(), s.capacity() * sizeof(T));
  }

  [[gnu::always_inline]] void StoreInput(SeriesInput& s, Numeric value) {
    const FormulaPass& pass = Pass();
    if (!s.Copying() && s.Share(value, pass)) return;
    SetSeriesValue(s.Own(pass.bars), value, pass);
  }
  // StoreInput with the sharing step inlined as well.
  [[gnu::always_inline]] void StoreInputInline(SeriesInput& s, Numeric value) {
    const FormulaPass& pass = Pass();
    if (!s.Copying() && s.ShareInline(value, pass)) [[likely]] return;
    SetSeriesValue(s.Own(pass.bars), value, pass);
  }
  // StoreInputInline of two inputs of one call (the pass read once for both).
  [[gnu::always_inline]] void StoreInputsInline(SeriesInput& a, Numeric va, SeriesInput& b, Numeric vb) {
    const FormulaPass& pass = Pass();
    if (a.Copying() || !a.ShareInline(va, pass)) [[unlikely]]
      SetSeriesValue(a.Own(pass.bars), va, pass);
    if (b.Copying() || !b.ShareInline(vb, pass)) [[unlikely]]
      SetSeriesValue(b.Own(pass.bars), vb, pass);
  }

  template <typename T>
  [[gnu::always_inline]] void SetSeriesValue(std::vector<T>& s, const T& value) {
    SetSeriesValue(s, value, Pass());
  }
  template <typename T>
  [[gnu::always_inline]] void SetSeriesValue(std::vector<T>& s, const T& value, const FormulaPass& pass) {
    if (pass.update && s.size() < pass.barCount) {
      if (s.size() == s.capacity()) [[unlikely]] return GrowAndPush(s, value);
      s.push_back(value);
    } else if (!s.empty()) {
      s.back() = value;
    }
  }
  // A full series' new value: room like the bars', then the value (taken
  // by value: it may be one of the series' own). Out of line, so that the
  // inline path of a series write holds nothing across a call.
  template <typename T>
  [[gnu::noinline, gnu::cold]] void GrowAndPush(std::vector<T>& s, T value) {
    ReserveLikeBars(s);
    s.push_back(std::move(value));
  }

 public:
  // The run-time revision a module was built with: plot filters and the
  // history close path differ between them.
  enum RuntimeRevision { kRevisionFirst = 1, kRevisionSecond = 2, kRevisionCurrent = 3 };
  RuntimeRevision m_runtimeRevision = kRevisionCurrent;

 protected:
  // Validity of a leading plot value for the clean-up of this revision.
  bool ValidLeadingValue(double v) const;
  // Book one trade: steps after the trading-window check.
  int BookTrade(SIGNAL_KIND direction, int count, double price1, bool applyFillModel);
  // Close every lot of the book at the bid (the closing windows).
  void CloseAllAtBid(const char* reason, int window);
  // Append a text to the run-time log "system/error/formula.txt" under
  // Formula_GetAppPath1(). The text is first offered to the host by name
  // (Log_AppendModuleText, a weak reference the loading program fills): a
  // host that gathers the running thread's lines for that file takes it
  // among them, bytes as they stand; otherwise it is written here. The phone
  // build prints it on standard output instead.
  void WriteFormulaLog(const std::string& text) const;
  // Trace line of the trading functions in live runs.
  void Trace(const std::string& text) const;
  // Date and window of the latest position-clear request to the host.
  long m_lastClearRequest = -1;
  // The position's serial (one more at every open from flat) and each exit
  // rule's best gain within the position it saw last.
  long m_positionSerial = 0;
  struct ExitRuleBest {
    long serial = -1;
    double best = 0;
  };
  std::map<std::string, ExitRuleBest> m_exitRuleBest;
  // The best gain of a rule within the current position, `gain` taken in.
  double BestGainOf(const std::string& rule, double gain);
  // Drawing-record sequence number of the current run.
  int m_drawSequence = 0;
  // Rand's generator and the seed of its previous call.
  std::minstd_rand m_randEngine;
  long m_randLastT = 0;

  // What PlotNumeric keeps of each output line it was given: whether the
  // line's first values passed the plot filter, the state of its
  // leading-value clean-up, and where the line sits in the curve map (looked
  // up again whenever the map is another one or holds another number of
  // lines). Emptied by ClearSelf.
  struct PlotLine {
    std::string name;
    bool accepted = false;  // the first values passed the plot filter
    bool started = false;   // a point was appended since the last clearing
    bool pending = true;    // leading invalid points are still to be blanked
    size_t scanFrom = 0;    // points before it hold no real value (already scanned)
    const TimeValueTypeMap* map = nullptr;
    size_t mapSize = 0;
    TimeValueTypeVec* points = nullptr;
    // Points handed to m_plotSpill: the vector holds the points from here on.
    size_t spilled = 0;
    double firstTime = 0;  // the time of the line's first point
  };
  PlotSpill* m_plotSpill = nullptr;  // where the lines' spilled points went
  std::vector<PlotLine> m_plotLines;
  size_t m_plotNext = 0;  // the line the next call most likely names
  // Names of output lines are short; a name written in the script has its
  // length known where the call is inlined, so the comparison is a load or two.
  [[gnu::always_inline]] static bool SamePlotName(const std::string& a, std::string_view b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
  }
  // The line `name`: lines are plotted in the same order on every run, so
  // the one after the previous call's is tried first (else FindPlotLine).
  PlotLine& PlotLineOf(std::string_view name) {
    const size_t count = m_plotLines.size();
    if (m_plotNext < count && SamePlotName(m_plotLines[m_plotNext].name, name)) [[likely]] {
      PlotLine& line = m_plotLines[m_plotNext];
      m_plotNext = m_plotNext + 1 == count ? 0 : m_plotNext + 1;
      return line;
    }
    return FindPlotLine(name);
  }
  [[gnu::noinline]] PlotLine& FindPlotLine(std::string_view name);
  // PlotNumeric's every other case; the formula keeps lines (its caller looked).
  [[gnu::noinline]] void PlotPoint(Numeric time, std::string_view name, Numeric number, int color, int barsBack);
  // PlotPoint of a point at the current bar (no BarsBack) in its steady
  // case, inline: the line is the one after the previous call's, its
  // leading values are settled, its points are where they were found, and
  // the pass either adds the new bar's point into room already there or
  // sets the newest point again. Does what PlotPoint does then and returns
  // true; returns false having changed nothing in every other case.
  [[gnu::always_inline]] bool PlotSteady(Numeric time, std::string_view name, Numeric number, int color) {
    PlotLine* const lines = m_plotLines.data();
    PlotLine* const end = lines + m_plotLines.size();
    // m_plotNext is below the count of lines, or 0.
    PlotLine* const at = lines + m_plotNext;
    if (at >= end) [[unlikely]] return false;
    PlotLine& state = *at;
    // Settled leading values were found by a value that passed the filter
    // (so the line was accepted then). The phone build neither filters nor
    // blanks.
    if (!kFormulaPhoneBuild && state.pending) [[unlikely]] return false;
    if (state.points == nullptr || state.map != time_Value_type_map_ptr || state.mapSize != state.map->size())
        [[unlikely]]
      return false;
    if (!SamePlotName(state.name, name)) [[unlikely]] return false;
    // The filter of a line whose first values passed it.
    if (!std::isfinite(number)) {
      number = m_Infinite;
    } else if (!kFormulaPhoneBuild && m_runtimeRevision == kRevisionSecond && number < -99999999) {
      number = m_Infinite;
    }
    TimeValueTypeVec& line = *state.points;
    const FormulaPass& pass = Pass();
    const bool appends = pass.update && state.spilled + line.size() < pass.barCount;
    if (appends && line.size() == line.capacity()) [[unlikely]] return false;
    // Set before the point is appended, so that nothing is read again after the call.
    m_plotNext = at + 1 == end ? 0 : m_plotNext + 1;
    if (appends) {
      if (!kFormulaPhoneBuild && state.firstTime > time) [[unlikely]] PlotTimeBehind();
      AppendPoint(line, time, number, color);
    } else if (!line.empty()) {
      line.back() = CurveType(time, number, color);
    }
    return true;
  }
  // Append a point to a line that has room for it. Out of line: the
  // compiler would rather inline the vector's growth into its push_back
  // than push_back into the caller.
  [[gnu::noinline]] static void AppendPoint(TimeValueTypeVec& line, Numeric time, Numeric number, int color);
  // The trace of a point timed before its line's first point.
  [[gnu::noinline, gnu::cold]] static void PlotTimeBehind();
  // The line's points in the curve map, looked up again whenever the map is
  // another one or holds another number of lines.
  TimeValueTypeVec& PlotPoints(PlotLine& line) {
    const TimeValueTypeMap& map = *time_Value_type_map_ptr;
    if (line.points != nullptr && line.map == &map && line.mapSize == map.size()) [[likely]] return *line.points;
    return FindPlotPoints(line);
  }
  [[gnu::noinline]] TimeValueTypeVec& FindPlotPoints(PlotLine& line);

  // The pass record this object reads (Pass), and the formula's own that
  // Execute holds open.
  FormulaPassLink m_pass;

 private:
  // The pass read from the data and the update flag, into the record (a
  // closed record's values are never read as the pass's).
  [[gnu::noinline]] const FormulaPass& FreshPass() const;

  FormulaDataFunClassVec m_unboundData;
  FormulaDataFunClass m_emptyData;
  // Turns of script loops until LoopTurn next looks at the stop request.
  unsigned m_loopTurnsLeft = kLoopTurnsPerLook;
  [[gnu::noinline]] void LoopLook();
  Numeric m_numericSink = 0;
  Bool m_boolSink = 0;
  String m_stringSink;
};

// Base of the one formula class of a module.
class FormulaTemplate : public FormulaBase {
 public:
  std::vector<std::string> m_strIndicatorVec;
  std::map<std::string, std::map<int, double>> m_fomulaQueue;

  // Out of line: the containers' teardown and the class's tables are
  // compiled once into the run-time library, not into every module.
  ~FormulaTemplate() override;

  virtual void SetFormlaVar(Numeric value) = 0;
  virtual Numeric Calculate() = 0;

  // Take the host's bridge and point the object at its own containers.
  void Init(void* sysFunction);
  // One run over the current data; false when data source 0 has no bars.
  bool Execute() {
    return RunPass([this] { Calculate(); });
  }
  // The same for a formula of the class `Cls` (the module's final class,
  // FORMULA_MODULE_EXPORTS): its Calculate is called directly, so a module's
  // pass is one function.
  template <typename Cls>
  bool ExecuteAs() {
    return RunPass([this] { static_cast<Cls*>(this)->Cls::Calculate(); });
  }
  // End of a run.
  void ReturnHandle();
  // Another indicator's line value at a bar, cached for the run.
  Numeric GetIndicatorValue(const std::string& name, int bar, int unused = 0);

 private:
  // A pass: the pass record held open while `calculate` runs (inline: a
  // pass a bar is the hot path of every run), then the end of the run.
  template <typename Run>
  [[gnu::always_inline]] bool RunPass(Run calculate) {
    FormulaPass& record = m_pass.own;
    // Data source 0 as the pass before found it: every change of the
    // bindings closes the record, which forgets it (FormulaPassLink::Close).
    const FormulaDataFunClass* bound = record.bars;
    if (bound == nullptr) [[unlikely]] {
      const FormulaDataFunClassVec& sources = *formula_data_fun_class_Vec_ptr;
      if (sources.empty() || sources.front() == nullptr) return false;
      bound = sources.front();
      record.bars = bound;
    }
    const FormulaDataFunClass& first = *bound;
    if (first.KBarData.empty()) [[unlikely]] return false;
    const bool update = first.m_IsInsertOneBar;
    // Stored every pass: a test of each first cost more than the store.
    m_isUpdate = update;
    m_drawSequence = 0;
    {
      // Closed again however Calculate ends (a stop request throws).
      struct Open {
        FormulaPassLink& link;
        ~Open() { link.End(); }
      } open{m_pass};
      const TickValue* const barData = first.KBarData.data();
      if (record.barData != barData) [[unlikely]] record.barData = barData;
      record.barCount = first.KBarData.Count();
      m_pass.Open(update);
      calculate();
    }
    // ReturnHandle does nothing while both closing windows are off and no indicator value is cached.
    const FormulaAutoTradeParam& p = m_formulaAutoTradeParam;
    // (One test of the three: the flags are read as bytes and or-ed.)
    if ((static_cast<unsigned>(p.isCloseEveryDay) | static_cast<unsigned>(p.isCloseEndDay) |
         static_cast<unsigned>(!m_fomulaQueue.empty())) != 0) [[unlikely]]
      ReturnHandle();
    return true;
  }
};

// Base of the function classes.
class FunTemplate : public FormulaBase {
 public:
  // Out of line, as FormulaTemplate's.
  ~FunTemplate() override;

  // A function object that its owner calls with the newest value of one of
  // the owner's own series reads that series instead of keeping a copy.
  // Only for objects whose every read of the input is the NaN-as-0 read
  // (NsRight) and whose owner stores the value before the call: then the
  // shared series reads exactly as the copy would.
  void ReadOwnerSeries(const NumericSeries& series) { m_ownerSeries = &series; }
  // The same for an owner whose input is a SeriesInput (read as it reads).
  void ReadOwnerSeries(const SeriesInput& input) { m_ownerInput = &input; }

 protected:
  // The input series of this call: the owner's, or `own` after storing `value`.
  const NumericSeries& InputSeries(Numeric value, NumericSeries& own) {
    if (m_ownerSeries != nullptr) return *m_ownerSeries;
    SetNumToNS(value, own);
    return own;
  }

  // The in-place calls of the running functions (CalculateOn): a call whose
  // series argument is a price of data source 0's bars or a series of the
  // caller reads that series where it is kept instead of storing each call's
  // value. The input `input` follows the source from the call site's first
  // call on (a call site calls with one source); it still holds what a
  // stored copy would (a call skipped on a bar, bars added between calls, a
  // value changed after a call: then it keeps a copy from there on).
  void FollowInPlace(SeriesInput& input, SeriesInput::BarPrice price) {
    if (!input.FollowsBars(price) && input.size() == 0) [[unlikely]] input.FollowBars(price);
  }
  void FollowInPlace(SeriesInput& input, const NumericSeries& series) {
    if (!input.Follows(series) && input.size() == 0) [[unlikely]] input.Follow(series);
  }
  // The newest value of the price `price` of data source 0's bars, as the
  // call Data(0).Open(0) (High, Low, Close) gives it: invalid before the
  // first bar, and a close of ticks that carry none.
  [[gnu::always_inline]] Numeric NewestBarPrice(SeriesInput::BarPrice price) const {
    const FormulaPass& pass = Pass();
    if (pass.barCount == 0 || (price == SeriesInput::kClose && !pass.ClosesReadable())) [[unlikely]]
      return std::numeric_limits<double>::quiet_NaN();
    const TickValue& bar = pass.barData[pass.barCount - 1];
    return price == SeriesInput::kOpen ? bar.open : price == SeriesInput::kHigh ? bar.high
           : price == SeriesInput::kLow ? bar.low : bar.close;
  }

  // The owner's SeriesInput, when it hands one (else null).
  const SeriesInput* OwnerInput() const { return m_ownerInput; }
  // Whether the owner hands one of its own series (ReadOwnerSeries).
  bool ReadsOwnerSeries() const { return m_ownerSeries != nullptr; }

 private:
  const NumericSeries* m_ownerSeries = nullptr;
  const SeriesInput* m_ownerInput = nullptr;
};
