// A recording main window and recording data-step targets for the logic
// module's tests.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/logic.h"
#include "trading/data_step.h"

namespace shelltest {

// The main window as the logic sees it: posted calls wait in a queue until
// the test runs them (the window thread of the test); every window call is
// recorded with the thread it came on.
class RecordingWindow : public LogicMainWindow {
 public:
  void PostToWindow(std::function<void()> call) override {
    std::lock_guard guard(m_lock);
    m_posted.push_back(std::move(call));
  }
  bool IsInitDone() const override { return initDone; }
  std::optional<std::vector<std::string>> WatchedContracts() const override {
    std::lock_guard guard(m_lock);
    return watched;
  }
  void DispatchTick(const QuoteRecord& q) override { Note("tick", q); }
  void DispatchListQuote(const QuoteRecord& q) override { Note("list", q); }
  bool QuickOrderBoxShown() const override { return quickOrderShown; }
  void RefreshQuickOrderQuote(const QuoteRecord& q) override { Note("quick", q); }
  void UpdateWatchedRow(const QuoteRecord& q) override { Note("watched", q); }
  void RequestClose() override { Note("close", {}); }
  void NotifyLineOrders() override { Note("15001/38", {}); }
  void EnablePlaybackControls() override { Note("playback enabled", {}); }

  // Runs the posted calls on this thread; how many ran.
  size_t RunPosted() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard guard(m_lock);
      calls.swap(m_posted);
    }
    for (auto& call : calls) call();
    return calls.size();
  }
  size_t Posted() const {
    std::lock_guard guard(m_lock);
    return m_posted.size();
  }
  // "kind code" texts of the window calls, in order.
  std::vector<std::string> Calls() const {
    std::lock_guard guard(m_lock);
    return m_calls;
  }
  void ClearCalls() {
    std::lock_guard guard(m_lock);
    m_calls.clear();
  }
  void SetWatched(std::optional<std::vector<std::string>> codes) {
    std::lock_guard guard(m_lock);
    watched = std::move(codes);
  }

  bool initDone = true;
  bool quickOrderShown = false;

 private:
  void Note(const std::string& kind, const QuoteRecord& q) {
    std::lock_guard guard(m_lock);
    const std::string code(quotefeed::InstrumentCode(q));
    m_calls.push_back(code.empty() ? kind : kind + " " + code);
  }
  mutable std::mutex m_lock;
  std::deque<std::function<void()>> m_posted;
  std::vector<std::string> m_calls;
  std::optional<std::vector<std::string>> watched;
};

// A quote of `code` at `time` (seconds) and last price `last`.
inline QuoteRecord Quote(const std::string& code, double time, double last = 3500) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code.c_str());
  q.tradeTime = time;
  q.close = last;
  return q;
}

// Data-step targets that record "<block> <code>" in order.
class RecordingStep {
 public:
  RecordingStep() {
    LogicStepTargets t;
    t.setTick = [this](const QuoteRecord& q) { Note("tick", q); };
    t.addKline = [this](const QuoteRecord& q) { Note("kline", q); };
    t.pushModels = [this](const QuoteRecord& q) { Note("models", q); };
    t.importFeed = [this](const TickValue& tick) {
      std::lock_guard guard(m_lock);
      ticks.push_back(tick);
      events.push_back(std::string("import ") + tick.instrumentCode);
    };
    t.policyOwners = [this](std::vector<std::int64_t>& owners) { owners.insert(owners.end(), m_owners.begin(), m_owners.end()); };
    t.updatePolicy = [this](std::int64_t owner, const TickValue& tick) {
      if (onUpdate) onUpdate();
      std::lock_guard guard(m_lock);
      events.push_back("policy " + std::to_string(owner) + " " + tick.instrumentCode);
    };
    t.chartQueue = [this](const QuoteRecord& q) { Note("chart", q); };
    t.conditionQueue = [this](const QuoteRecord& q) { Note("condition", q); };
    m_previous = Logic_SetStepTargets(std::move(t));
  }
  ~RecordingStep() { Logic_SetStepTargets(std::move(m_previous)); }

  std::vector<std::string> Events() const {
    std::lock_guard guard(m_lock);
    return events;
  }
  std::vector<TickValue> Ticks() const {
    std::lock_guard guard(m_lock);
    return ticks;
  }
  void Clear() {
    std::lock_guard guard(m_lock);
    events.clear();
    ticks.clear();
  }

  std::vector<std::int64_t> m_owners{41, 42};
  std::function<void()> onUpdate;

 private:
  void Note(const char* block, const QuoteRecord& q) {
    std::lock_guard guard(m_lock);
    events.push_back(std::string(block) + " " + std::string(quotefeed::InstrumentCode(q)));
  }
  mutable std::mutex m_lock;
  std::vector<std::string> events;
  std::vector<TickValue> ticks;
  LogicStepTargets m_previous;
};

}  // namespace shelltest
