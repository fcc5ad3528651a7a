// When the message thread asks the broker for the account (query 6). The
// account answer is what the account strip, the money curve and the risk
// monitor show, so the questions follow what changes it:
// - a fill or a confirmed cancel (NoteChange): asked at the next pass;
// - while a position or a working order is open: every 5 s (margin and
//   position profit follow the market);
// - in trading hours: the 2 s timer (measured from its own previous tick,
//   whether or not it asked then).
// Two questions are at least kLeastGapMs apart (changes within that second
// share one question), and none is asked before the broker login is
// complete.
//
// The clock is the caller's (milliseconds of a steady clock), so tests pin
// the cadence without sleeping. NoteChange: any thread; Pass and Reset: the
// message thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class TradeAccountSchedule {
 public:
  static constexpr std::int64_t kLeastGapMs = 1000;
  static constexpr std::int64_t kOpenIntervalMs = 5000;
  static constexpr std::int64_t kSessionIntervalMs = 2000;

  enum class Reason { kNone, kChange, kOpen, kSession };

  // A fill or a cancel changed the account at the broker.
  void NoteChange() { m_changed = true; }
  // One pass at `nowMs`: why the account is to be asked now (kNone: not
  // now). The first pass starts the clocks. `loggedIn`: the broker login is
  // complete; `inTradingHours` is asked only when the 2 s timer ticks,
  // `holdsOpen` (a position or a working order is open) only when 5 s have
  // passed since the last question or the last time nothing was open.
  Reason Pass(std::int64_t nowMs, bool loggedIn, const std::function<bool()>& inTradingHours,
              const std::function<bool()>& holdsOpen);
  // A new login: the clocks start again at the next pass, a change noted
  // before is dropped (the login asks for the account itself).
  void Reset();

 private:
  std::atomic<bool> m_changed{false};
  std::int64_t m_sessionTickMs = -1;  // -1: no pass yet
  std::int64_t m_openFromMs = -1;
  std::int64_t m_lastAskMs = -1;      // -1: not asked yet
};
