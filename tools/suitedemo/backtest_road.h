#pragma once

#include <string>

#include "road_log.h"

// Back-tests the listed strategy `name` on rb2505 1f over the sample week
// (2025-03-03 to 03-07) with the `backtest` command against a suitesrv of its
// own (--today 20250307: history, trade dates and the fee schedules, so the
// commissions are real) and prints the command's table as it comes, with its
// warnings; the demo computes no figure itself. The outcome's figures are the
// table's final value, commission and trade count; not ok, said why, when a step
// failed.
RoadOutcome RunBacktestRoad(const std::string& name);

// A suitesrv of the road's own on free loopback ports, serving the sample
// week with --today 20250307; `up` false when it did not start. Stopped when
// it goes. `tickOnHistoryPort`: the tick-data server answers on the history
// server's port (`tick` == `history`), the one data port the editor asks.
struct SampleWeekServer {
  explicit SampleWeekServer(bool tickOnHistoryPort = false);
  ~SampleWeekServer();
  SampleWeekServer(const SampleWeekServer&) = delete;
  SampleWeekServer& operator=(const SampleWeekServer&) = delete;
  bool up = false;
  int history = 0, tick = 0, web = 0, files = 0;
  long pid = 0;  // suitesrv's process
  std::string ready;
};
