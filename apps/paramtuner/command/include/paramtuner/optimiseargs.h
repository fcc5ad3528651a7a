// The command line of `optimise` and what it makes of it:
//
//   optimise [--dir DIR] [--server HOST:PORT] [--tick-server HOST:PORT] [--user ID]
//            --strategy NAME|MODULE.so|SCRIPT.txt [--code CODE] [--cycle 1f]
//            [--from YYYYMMDD --to YYYYMMDD] [--capital N] [--ticks]
//            [--range NAME=START:END:STEP]... [--workers N] [--out DIR]
//
// The market inputs left out (contract, cycle, capital, dates) come from the
// user's remembered optimiser settings; every start saves the inputs it runs
// with back into them.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "paramtuner/engine.h"
#include "paramtuner/settings.h"
#include "scorecard/backtestargs.h"

namespace Paramtuner {

struct OptimiseArgs {
  std::string dir, server, tickServer, user;
  std::string strategy;
  std::string code, cycle, from, to;  // "" when not given
  std::optional<long long> capital;
  bool ticks = false;
  std::vector<std::string> ranges;  // as given
  int workers = 0;                  // 0: the processors (half for a tick run)
  std::string out;
};

// Declares the options on `app`.
void AddOptimiseOptions(CLI::App& app, OptimiseArgs& args);

// One --range: "NAME=START:END:STEP" (whole numbers), or "NAME=VALUE" for a
// fixed value (so is "NAME=A:A:S"). Start above end and a step below 1 are
// refused; a range may start at 0 but not end at 0 (the engine reads end 0
// as "no range"). Empty when taken, else the message.
struct RangeArg {
  std::string name;
  ParamRange range;
  bool fixed = false;  // NAME=VALUE: `range.start` is the value
};
std::string ParseRangeArg(const std::string& text, RangeArg& out);

// Fills the market inputs not given from the settings (`loaded` false: the
// window's defaults: the edition's contract, 1 minute, 1000000, no dates).
void FillMissingInputs(OptimiseArgs& args, const OptimiserSettings& settings, bool loaded);
// The settings record of a start: the inputs of the run, the edition default kept.
OptimiserSettings SettingsOfRun(const OptimiseArgs& args, const OptimiserSettings& before);

// The back-test form of the run: one strategy, its contract and cycle, the
// dates, capital and mode. Empty when taken, else the message.
std::string ToBacktestArgs(const OptimiseArgs& args, BacktestArgs& out);

}  // namespace Paramtuner
