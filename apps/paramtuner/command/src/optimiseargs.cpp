// The command line of `optimise`.
#include "paramtuner/optimiseargs.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "foundation/text.h"
#include "platform/cli.h"

namespace Paramtuner {

namespace {

// A whole number that fits 32 bits, nothing else (no blanks, no fraction).
bool ParseInt32(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // make a good number fail below.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // strtoll skips leading blanks and takes a plus sign, so the first character is tested too: " 5"
  // and "+5" are refused. The end pointer catches "1.5", "3x" and a lone "-".
  if (*end != '\0' || errno != 0 || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return false;
  // Checked while still 64 bits wide: 3000000000 parses without an error but would change its
  // value in the cast. On every refusal the caller's value stays as it was.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// Turns a cycle unit in seconds into the letter the --cycle text uses. Minutes (60) have no case
// of their own: they and any unlisted number come out as 'f'.
char UnitLetter(int seconds) {
  switch (seconds) {
    case 1: return 's';
    case 3600: return 'h';
    case 86400: return 'd';
    default: return 'f';
  }
}

}  // namespace

// CLI11 keeps references to the fields of args and fills them when the command line is parsed, so
// args must outlive app's parse. Only --strategy is required; an input left out keeps its initial
// value, which is how FillMissingInputs recognises it.
void AddOptimiseOptions(CLI::App& app, OptimiseArgs& args) {
  // A folder that is not there would be made as an empty installation, and
  // the run would then fail for want of its contract files.
  app.add_option("--dir", args.dir, "installation folder (default: the program's own)")->check(plat::kExistingDir);
  app.add_option("--server", args.server, "history service HOST:PORT (default: the installation's setting)");
  app.add_option("--tick-server", args.tickServer,
                 "tick-data service HOST:PORT (trade dates, tick files; default: the --server host, port 9018)");
  app.add_option("--user", args.user, "user id whose strategies and remembered inputs are used");
  app.add_option("--strategy", args.strategy, "the strategy: formula name, module file (.so) or script (.txt)")
      ->type_name("NAME|MODULE.so|SCRIPT.txt")
      ->required();
  app.add_option("--code", args.code, "test contract (default: the last run's)")->type_name("CODE");
  app.add_option("--cycle", args.cycle, "K-line cycle, e.g. 1f, 5f, 1h, 1d; seconds (e.g. 30s) with --ticks only (default: the last run's)")
      ->type_name("CYCLE");
  app.add_option("--from", args.from, "first day, YYYYMMDD (default: the last run's)");
  app.add_option("--to", args.to, "last day, YYYYMMDD (default: the last run's)");
  app.add_option("--capital", args.capital, "initial capital in yuan (default: the last run's)");
  app.add_flag("--ticks", args.ticks, "evaluate on the tick day files instead of K-line bars");
  app.add_option("--range", args.ranges,
                 "a parameter's values: START, END and STEP, or one fixed VALUE (repeat for more parameters;"
                 " none: the strategy's own values)")
      ->type_name("NAME=START:END:STEP");
  app.add_option("--workers", args.workers, "parallel evaluations (default: the processors, half for --ticks)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--out", args.out, "folder for results.csv");
}

// Returns an empty string on success, otherwise a message that starts with the argument as typed.
// "Fast=3:7:2" gives the name Fast and the range {3, 7, 2}. After a failure out may already hold
// the name, so use it only when the result is empty.
std::string ParseRangeArg(const std::string& text, RangeArg& out) {
  const std::string what = "--range " + text + ": ";
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return what + "give NAME=START:END:STEP (or NAME=VALUE)";
  out = RangeArg{};
  out.name = text.substr(0, eq);
  std::vector<std::string> parts;
  Str_Split(":", text.substr(eq + 1), parts);
  std::int32_t v[3] = {0, 0, 0};
  // The count must be settled before the loop, which writes one slot of the three-element v for
  // each part; "Fast=1:2:3:4" would run past its end.
  if (parts.size() != 1 && parts.size() != 3) return what + "give NAME=START:END:STEP (or NAME=VALUE)";
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!ParseInt32(parts[i], v[i])) return what + "\"" + parts[i] + "\" is not a whole number";
  if (parts.size() == 1) {
    out.fixed = true;
    // A fixed value is stored as start = end with step 0, so "Fast=5" becomes {5, 5, 0}.
    out.range = {v[0], v[0], 0};
    return {};
  }
  if (v[0] > v[1]) return what + "the start is above the end";
  if (v[2] <= 0) return what + "the step must be 1 or more";
  // A range ending at 0 would read as "no range" (the current value).
  if (v[1] == 0 && v[0] != 0) return what + "a range cannot end at 0; end it at 1 or give the values one by one";
  out.range = {v[0], v[1], v[2]};
  // 5:5:1 ends up exactly as "Fast=5" does, whatever its step.
  if (v[0] == v[1]) {  // one value
    out.fixed = true;
    out.range = {v[0], v[0], 0};
  }
  return {};
}

// Fills only what the command line left out, so a typed value wins over a remembered one. Capital
// is tested for presence, not for its amount: a typed 0 stays 0.
void FillMissingInputs(OptimiseArgs& args, const OptimiserSettings& settings, bool loaded) {
  const OptimiserInputs shown = OptimiserSettings_ShownInputs(settings, loaded);
  if (args.code.empty()) args.code = shown.contract;
  if (args.cycle.empty()) {
    // The remembered count when it is one the window offers.
    const int count = loaded && settings.CycVal >= 1 && settings.CycVal <= 120 ? settings.CycVal : shown.cycVal;
    // Built as text so that it is later parsed just like a typed cycle: a count of 5 with unit 60
    // gives "5f". The unit comes from the shown inputs even when the count is the remembered one.
    args.cycle = std::to_string(count) + UnitLetter(shown.cycType);
  }
  if (!args.capital) args.capital = shown.capital;
  if (args.from.empty()) args.from = shown.timeStart;
  if (args.to.empty()) args.to = shown.timeEnd;
}

// Starts from the earlier settings, so fields that this command has no input for are carried over
// unchanged.
OptimiserSettings SettingsOfRun(const OptimiseArgs& args, const OptimiserSettings& before) {
  OptimiserSettings s = before;
  s.Contract = args.code;
  int count = 0, unit = 0;
  // A cycle that cannot be parsed leaves the earlier unit and count together, never a mix of old
  // and new.
  if (ParseBacktestCycle(args.cycle, count, unit)) {
    s.CycType = unit;
    s.CycVal = count;
  }
  const long long capital = args.capital.value_or(0);
  // The setting holds 32 bits. A capital outside them, such as 3000000000, is stored as 0 instead
  // of a wrapped number.
  s.Capital = capital > std::numeric_limits<std::int32_t>::max() || capital < std::numeric_limits<std::int32_t>::min()
                  ? 0
                  : static_cast<std::int32_t>(capital);
  s.TimeStart = args.from;
  s.TimeEnd = args.to;
  return s;
}

// Returns an empty string on success, otherwise the message to show. The strategy is added only
// after the last check, so after a failure out holds the plain inputs but no strategy. Ranges and
// workers are not passed on here.
std::string ToBacktestArgs(const OptimiseArgs& args, BacktestArgs& out) {
  out = BacktestArgs{};
  out.dir = args.dir;
  out.server = args.server;
  out.tickServer = args.tickServer;
  out.user = args.user;
  out.from = args.from;
  out.to = args.to;
  out.capital = args.capital.value_or(0);
  out.ticks = args.ticks;
  out.out = args.out;
  if (args.from.empty() || args.to.empty())
    return "give --from and --to (no earlier run of this user remembers them)";
  // Compared in 64 bits, against the same upper limit that SettingsOfRun applies when it stores
  // the capital.
  if (out.capital > std::numeric_limits<std::int32_t>::max())
    return Str_Format("--capital %lld: at most %d", out.capital, std::numeric_limits<std::int32_t>::max());
  BacktestStrategyArg s;
  s.strategy = args.strategy;
  s.code = args.code;
  s.cycle = args.cycle;
  // This call also fills the count and unit that the next check reads, so it has to come first.
  // "30s" parses, and is then refused unless --ticks is given.
  if (!ParseBacktestCycle(args.cycle, s.cycleCount, s.cycleUnit))
    return "--cycle " + args.cycle + ": give a count and s, f, h or d (1f, 5f, 1h, 1d)";
  // A cycle no bars can be built for ran every combination without a trade,
  // and seconds on K-lines ran on the minute bars the history service sends.
  if (const std::string problem = RunCycleProblem(s.cycleCount, s.cycleUnit, args.ticks); !problem.empty())
    return "--cycle " + args.cycle + ": " + problem;
  out.strategies.push_back(std::move(s));
  return {};
}

}  // namespace Paramtuner
