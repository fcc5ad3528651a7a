// What a chart engine needs of the program around it, as two small
// interfaces the owners plug in:
//
// - ChartResultsLock: the lock under which strategy threads write the
//   indicator results a chart reads. The terminal plugs in the strategy
//   host's global lock; a chart without one reads unlocked (one-thread use:
//   tests, tools).
// - ChartNoticeSink: the chart's window. The engine asks it to repaint and
//   posts its notices (message 17000) through it; the chart control forwards
//   them to the window bus. A notice carries a copy of its record, so a
//   receiver never reads the engine's members after they moved on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

class ChartResultsLock {
 public:
  virtual ~ChartResultsLock() = default;
  // `caller` names the locking routine, for diagnosis only.
  virtual void Lock(const std::string& caller) = 0;
  virtual void Unlock(const std::string& caller) = 0;
};

// Holds a results lock for a scope; a null lock holds nothing.
class ChartResultsGuard {
 public:
  ChartResultsGuard(ChartResultsLock* lock, std::string caller) : m_lock(lock), m_caller(std::move(caller)) {
    if (m_lock) m_lock->Lock(m_caller);
  }
  ~ChartResultsGuard() {
    if (m_lock) m_lock->Unlock(m_caller);
  }
  ChartResultsGuard(const ChartResultsGuard&) = delete;
  ChartResultsGuard& operator=(const ChartResultsGuard&) = delete;

 private:
  ChartResultsLock* m_lock;
  std::string m_caller;
};

// The message that carries chart notices, and its codes (the message's
// wParam).
inline constexpr int kChartNoticeMessage = 17000;
enum ChartNoticeCode : int {
  kNoticeStatistics = 17001,     // the statistics tab of the quote panel: the contract code
  kNoticeCursorTime = 17002,     // bar times under the cross-hair (or none)
  kNoticeToolItems = 17003,      // the drawn items changed
  kNoticeLeftPress = 17004,      // a left press; from the quote panel: the tab number
  kNoticeIndicatorList = 17005,  // the chart and its indicators
};

// Time of the bar under the cross-hair and of the next bar (0 for the last
// bar), whole seconds.
struct CursorTimePair {
  std::int64_t barTime = 0;
  std::int64_t nextBarTime = 0;
  bool operator==(const CursorTimePair&) const = default;
};

// The chart and its indicators: the cursor times, the instance keys of the
// chart's indicators in decimal joined with ",", and the owner value of the
// first indicator.
struct IndicatorNotice {
  CursorTimePair time;
  std::string indicatorKeys;
  std::int64_t ownerValue = 0;
  bool operator==(const IndicatorNotice&) const = default;
};

struct ChartNotice {
  int code = 0;  // ChartNoticeCode
  // 17001: the contract code; 17002: the times (or none); 17004: the tab
  // number (or none); 17005: the indicator notice; 17003: none.
  std::variant<std::monostate, CursorTimePair, IndicatorNotice, std::string, int> record;
};

// Where a notice goes: the chart control's own window (which passes some
// codes on to its parent) or the application's main window.
enum class NoticeTarget { ChartWindow, MainWindow };

class ChartNoticeSink {
 public:
  virtual ~ChartNoticeSink() = default;
  // Repaint the chart window (without erasing) when the window thread is next free.
  virtual void Invalidate() = 0;
  // Post a notice; never synchronous.
  virtual void PostNotice(NoticeTarget target, const ChartNotice& notice) = 0;
  // Whether the chart window has the keyboard focus.
  virtual bool HasFocus() const { return false; }
  // Move the mouse pointer to a point of the chart window (client pixels);
  // the control maps it to the screen.
  virtual void MovePointer(int x, int y) {
    (void)x;
    (void)y;
  }
};
