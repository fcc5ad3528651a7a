// The preview charts read the strategies' results under the strategy host's lock.
#pragma once

#include "chart/chart_host.h"
#include "strategyhost/hostlock.h"

class HostResultsLock : public ChartResultsLock {
 public:
  void Lock(const std::string&) override { Pm_Lock(); }
  void Unlock(const std::string&) override { Pm_Unlock(); }
};
