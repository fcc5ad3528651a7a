// The preview's side of the strategy host: the instances of one owner (the
// plain K-line, the indicators of the strategy's conditions, the strategy),
// their binding to the test contract and period, the recomputation over
// history up to the end date and the strategy's trade list. PreviewEngine is
// used from one thread at a time: the preview's loader thread (PreviewLoader),
// so that the history's download never blocks the window; the window reads
// only the copies a step hands back, and the chart reads the instances'
// results under the host's lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formula/public.h"
#include "foundation/indicators.h"
#include "stratforge/logic/preview_kline.h"
#include "strategyhost/host.h"

// What one step hands back to the window.
struct PreviewStepResult {
  // Set by a load: the instances to attach to the chart, in order (K-line,
  // indicators, strategy); the chart's lists were emptied before the load.
  bool loaded = false;
  std::vector<IndicatorInfo*> attach;
  bool hasStrategy = false;
  std::vector<Parameter> params;  // a copy of the strategy's parameters
  // The recomputation: refused by the host (too many bars), or no bars.
  bool refused = false;
  bool noBars = false;
  std::vector<TradeType> trades;  // the strategy's trade list (empty when refused)
  std::int64_t endTime = 0;       // the end of the history it was computed to
  int bars = 0;                   // the K-line's bars, the first and the last one's time
  double firstBar = 0, lastBar = 0;
};

class PreviewEngine {
 public:
  PreviewEngine();
  ~PreviewEngine();
  PreviewEngine(const PreviewEngine&) = delete;
  PreviewEngine& operator=(const PreviewEngine&) = delete;

  struct Load {
    std::string strategy;                              // module name
    std::map<std::string, std::string> indicatorMap;   // call -> "name|values"
    std::vector<IndicatorEntry> catalogue;
    std::string code;
    int cycleCount = 1;
    int cycleUnit = 60;
  };
  // Releases every instance, then makes the K-line, the indicators and the
  // strategy (those that exist), binds them and links the parameters.
  void LoadStrategy(const Load& load, PreviewStepResult& out);
  // Every instance to another contract or period.
  void Rebind(const std::string& code, int cycleCount, int cycleUnit);
  // Strategy parameter `row` set to `value`, and the indicator it is linked to.
  void SetParam(int row, int value);
  // Empties what the instances computed (a new end date).
  void ClearData();
  // Recomputes over history up to `endTime` and reads the trade list.
  void Recompute(std::int64_t endTime, PreviewStepResult& out);
  void ReleaseAll();

  PolicyOwnerKey Owner() const { return m_owner; }

 private:
  IndicatorInfo* Create(const std::string& name, const std::vector<IndicatorEntry>& catalogue);
  void Bind(IndicatorInfo& info);

  PolicyOwnerKey m_owner;
  std::string m_code;
  int m_cycleCount = 1;
  int m_cycleUnit = 60;
  int m_subWindowCount = 0;
  std::vector<IndicatorInfo*> m_instances;               // attach order
  std::map<std::string, IndicatorInfo*> m_byValueText;   // indicator map value -> instance
  IndicatorInfo* m_strategyInfo = nullptr;
  PreviewParamLinks m_paramLinks;
};

// One thread running the preview's steps in order. A step runs there and
// hands its result back with `done` (which the window posts to itself).
// The destructor finishes the running step, drops the rest and joins.
class PreviewLoader {
 public:
  PreviewLoader();
  ~PreviewLoader();
  void Post(std::function<void()> step);
  // Steps posted and not yet finished.
  int Pending() const;

 private:
  void Run();
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_steps;
  int m_pending = 0;
  bool m_stop = false;
  std::thread m_thread;
};
