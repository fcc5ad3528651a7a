/*
 * Turns the back-test's command line into checked run arguments and holds the rules for dates,
 * cycles, capital and names. The constructor registers the options, the parser fills the bound
 * members, and Collect then replays the order in which options were given, because a contract,
 * cycle or parameter belongs to the strategy before it. Collect stops at the first problem. Checks
 * report in text: an empty string or an empty optional means the input is acceptable. Dates,
 * capital and combination size are not judged by Collect but by separate functions.
 */
#include "scorecard/backtestargs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/cli.h"

namespace {

// The size test comes first because the subtraction is unsigned and would wrap when the tail is
// longer than the text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// False for empty text, so std::stoi after this check never meets an empty string, a sign or a
// space.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The naming dialog's full-width symbols, compared as GBK characters ("、"
// stands in its list twice; the left single and right double quotation marks
// are not in it).
constexpr std::array<const char*, 19> kForbidden = {"￥", "…", "—", "（", "）", "！", "；", "：", "’", "“",
                                                    "、", "|", "《", "，", "。", "》", "？", "【", "】"};

}  // namespace

// Returns the message to show, or an empty string when the name can be used. ASCII and other
// characters follow different rules: of ASCII only letters and digits pass, so "a_1" is refused
// for its underscore, while other characters are refused only if they are in kForbidden.
std::string EvaluationConfigNameProblem(const std::string& name) {
  if (name.empty()) return kTextConfigNameEmpty;
  const WideString wide = Str_MultiByteToWide(name, 65001);
  // Bytes that are no UTF-8 text cannot be told from symbols.
  if (Str_WideToMultiByte(wide, 65001) != name) return kTextConfigNameSymbol;
  for (const char16_t c : wide) {
    if (c <= 127) {
      const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!alnum) return kTextConfigNameSymbol;
      continue;
    }
    const std::string gbk = Str_WideToGbk(WideString(1, c));
    // A character whose conversion gives nothing cannot equal a listed symbol, so it is let
    // through.
    if (gbk.empty()) continue;
    for (const char* entry : kForbidden)
      if (gbk == Str_Utf8ToGbk(entry)) return kTextConfigNameSymbol;
  }
  return {};
}

// Decides by the ending alone and is case-sensitive: "x.so" is a module, but "x.SO" falls through
// to a formula name. Nothing is looked up on disk.
StrategySource SourceOf(const std::string& strategy) {
  if (EndsWith(strategy, ".so")) return StrategySource::Module;
  if (EndsWith(strategy, ".txt")) return StrategySource::Script;
  return StrategySource::Formula;
}

// Splits a cycle such as "15f" into count 15 and unit 60. On false the outputs may already have
// changed: "0f" sets the unit to 60 and the count to 0 before it is refused.
bool ParseBacktestCycle(const std::string& text, int& count, int& unitSeconds) {
  // At most five digits and a unit letter, so the count is 99999 at the most and std::stoi cannot
  // overflow an int.
  if (text.size() < 2 || text.size() > 6) return false;
  const std::string digits = text.substr(0, text.size() - 1);
  if (!AllDigits(digits)) return false;
  switch (text.back()) {
    case 's': unitSeconds = 1; break;
    case 'f': unitSeconds = 60; break;
    case 'h': unitSeconds = 3600; break;
    case 'd': unitSeconds = 86400; break;
    default: return false;
  }
  count = std::stoi(digits);
  return count > 0;
}

// CLI11 writes the parsed values through references to the members bound here, so this object must
// stay alive and in place until parsing is over. Collect may be called only after that.
BacktestCommandLine::BacktestCommandLine(CLI::App& app) : m_app(app) {
  // A folder that is not there is misuse: the run would make an empty
  // installation there and find no data in it.
  app.add_option("--dir", m_plain.dir, "installation folder (default: the program's own)")->check(plat::kExistingDir);
  app.add_option("--server", m_plain.server, "history service HOST:PORT (default: the installation's setting)");
  app.add_option("--tick-server", m_plain.tickServer,
                 "tick-data service HOST:PORT (trade dates, tick files; default: the --server host, port 9018)");
  app.add_option("--web-server", m_plain.webServer,
                 "business web server HOST:PORT (fee schedules; default: the installation's config.ini)");
  app.add_option("--user", m_plain.user, "user id whose files and settings are used");
  // This option and the next three have value lists of their own and are kept as pointers, since
  // Collect must recognise them in the parse order to tell which strategy a value belongs to.
  m_optStrategy = app.add_option("--strategy", m_strategy,
                                 "a strategy: formula name, module file (.so) or script (.txt); up to 20")
                      ->type_name("NAME|MODULE.so|SCRIPT.txt");
  m_optParam = app.add_option("--param", m_param, "parameter of the strategy before it")->type_name("NAME=VALUE");
  m_optCode = app.add_option("--code", m_code, "contract of the strategy before it (before any: of all)")
                  ->type_name("CODE");
  m_optCycle = app.add_option("--cycle", m_cycle, "cycle of the strategy before it, e.g. 1f, 5f, 1h, 1d (seconds, e.g. 30s, with --ticks only)")
                   ->type_name("CYCLE");
  app.add_option("--from", m_plain.from, "first day, YYYYMMDD")->required();
  app.add_option("--to", m_plain.to, "last day, YYYYMMDD")->required();
  app.add_option("--capital", m_plain.capital, "initial capital in yuan");
  app.add_flag("--ticks", m_plain.ticks, "run on the tick day files instead of K-line bars");
  app.add_option("--combine", m_plain.combine,
                 "rank every combination of K strategies by score (combinations.csv into --out)")
      ->type_name("K");
  app.add_option("--out", m_plain.out, "folder for trades.csv, paired.csv, equity.csv, report.html, report.json (and combinations.csv); "
                 "made before the run");
  app.add_flag("--save-records", m_plain.saveRecords,
               "store each traded strategy's record, trades and curve in the --user's evaluationdb.db");
  app.add_flag("--force", m_plain.force, "with --save-records: store the records of a run that ended early too");
  app.add_option("--save-config", m_plain.saveConfig,
                 "keep the strategy list under NAME in the --user's evaluationdb.db (not its --param values)")
      ->type_name("NAME");
  app.add_option("--config", m_plain.config,
                 "run the strategy list saved under NAME, each with the parameters of its settings file")
      ->type_name("NAME");
}

// Splits at the first '=', so "A=1=2" has the value "1=2" and is refused as no number. Infinity,
// NaN and values too large for a double are refused too.
std::optional<std::string> BacktestParamProblem(const std::string& text) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return "--param " + text + ": not NAME=VALUE";
  const std::string value = text.substr(eq + 1);
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  // Must come before the next test: for an empty value strtod gives 0 and stops at the terminator,
  // which would pass as a number.
  if (value.empty()) return "--param " + text + ": no value";
  if (*end != '\0' || !std::isfinite(v)) return "--param " + text + ": " + value + " is not a number";
  return std::nullopt;
}

// Works in two passes: the first hands each value to its strategy, the second fills gaps from the
// defaults and checks cycles. With "--code A --strategy X --cycle 1f --strategy Y --cycle 5f
// --code B", X runs A on 1f and Y runs B on 5f. When a problem is returned, args may be partly
// filled and must not be used.
std::optional<std::string> BacktestCommandLine::Collect(BacktestArgs& args) const {
  args = m_plain;
  args.strategies.clear();
  std::string defaultCode, defaultCycle;
  std::map<const CLI::Option*, std::size_t> seen;
  for (const CLI::Option* option : m_app.parse_order()) {
    // The k-th appearance of an option in the parse order stands for the k-th value in its list,
    // so each option needs its own counter.
    const std::size_t k = seen[option]++;
    if (option == m_optStrategy) {
      // Tested before adding, so exactly kMaxBacktestStrategies are accepted and the next one is
      // refused.
      if (static_cast<int>(args.strategies.size()) == kMaxBacktestStrategies)
        return Str_Format(kTextTooManyStrategies, kMaxBacktestStrategies);
      BacktestStrategyArg s;
      s.strategy = m_strategy.at(k);
      if (s.strategy.empty()) return std::string("--strategy: empty name");
      args.strategies.push_back(std::move(s));
    } else if (option == m_optParam) {
      const std::string& p = m_param.at(k);
      // Unlike a contract or a cycle, a parameter has no default for every strategy, so one given
      // first is an error.
      if (args.strategies.empty()) return "--param " + p + ": give it after the --strategy it belongs to";
      if (auto problem = BacktestParamProblem(p)) return problem;
      // BacktestParamProblem has just shown that there is a '=' after at least one character, so
      // "N=12" splits into "N" and "12". A name given twice is kept twice, in order.
      const auto eq = p.find('=');
      args.strategies.back().params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    } else if (option == m_optCode) {
      (args.strategies.empty() ? defaultCode : args.strategies.back().code) = m_code.at(k);
    } else if (option == m_optCycle) {
      (args.strategies.empty() ? defaultCycle : args.strategies.back().cycle) = m_cycle.at(k);
    }
  }
  if (args.force && !args.saveRecords)
    return std::string("--force: only with --save-records (it stores the records of a run that ended early)");
  const auto userFor = [&](const char* option) -> std::optional<std::string> {
    if (!args.user.empty()) return std::nullopt;
    return std::string(option) + ": give --user, whose evaluationdb.db keeps them";
  };
  if (args.saveRecords)
    if (auto e = userFor("--save-records")) return e;
  // Asks whether the option was given, not whether its text is empty, so an empty name is reported
  // instead of being passed over.
  if (m_app.count("--save-config") != 0) {
    if (auto e = userFor("--save-config")) return e;
    const std::string problem = EvaluationConfigNameProblem(args.saveConfig);
    if (!problem.empty()) return "--save-config " + args.saveConfig + ": " + problem;
  }
  if (m_app.count("--config") != 0) {
    if (auto e = userFor("--config")) return e;
    if (args.config.empty()) return std::string("--config: give the name of a saved configuration");
    if (!args.strategies.empty())
      return "--config " + args.config + ": the configuration is the whole strategy list; give no --strategy with it";
    // No strategy was given at this point, so a --code or --cycle can only have landed in the
    // defaults; testing those two is enough.
    if (!defaultCode.empty() || !defaultCycle.empty())
      return "--config " + args.config + ": each saved strategy has its own contract and cycle; give no --code or --cycle";
    // Leaves args.strategies empty: the list comes from the saved configuration, and the contract
    // and cycle checks below do not run for it.
    return std::nullopt;
  }
  if (args.strategies.empty()) return std::string(kTextNoStrategy) + " (--strategy)";
  for (std::size_t i = 0; i < args.strategies.size(); ++i) {
    BacktestStrategyArg& s = args.strategies[i];
    // Defaults fill only what a strategy did not set itself, and only now, when every option has
    // been read.
    if (s.code.empty()) s.code = defaultCode;
    if (s.cycle.empty()) s.cycle = defaultCycle;
    // Which one, when there are several (a --code given after the first
    // --strategy is that strategy's own, not the rest's).
    const std::string which = "--strategy " + s.strategy +
                              (args.strategies.size() > 1 ? Str_Format(" (no. %zu)", i + 1) : std::string());
    const char* rule = " (one after a --strategy is its own; before the first --strategy, every strategy's)";
    if (s.code.empty()) return which + ": no --code" + rule;
    if (s.cycle.empty()) return which + ": no --cycle" + rule;
    // Also stores the count and unit in the strategy, which the next check reads, so the two
    // cannot change places.
    if (!ParseBacktestCycle(s.cycle, s.cycleCount, s.cycleUnit))
      return "--cycle " + s.cycle + ": not a cycle (a count and one of s f h d, e.g. 1f)";
    if (const std::string problem = RunCycleProblem(s.cycleCount, s.cycleUnit, args.ticks); !problem.empty())
      return "--cycle " + s.cycle + ": " + problem;
  }
  return std::nullopt;
}

std::string BacktestCycleProblem(int count, int unitSeconds) {
  // Bars of seconds are built in steps of five: the strategy host gives any
  // other count no cycle at all, and the run would end without a bar.
  if (unitSeconds == 1 && count % 5 != 0)
    return "bars of seconds come in multiples of 5 (5s, 10s, 15s, ...); no bars of " + std::to_string(count) +
           "s can be built";
  return {};
}

// The rule for building bars goes first, so "7s" without --ticks is told about multiples of 5,
// while "30s" without --ticks is told that it needs them.
std::string RunCycleProblem(int count, int unitSeconds, bool ticks) {
  if (std::string problem = BacktestCycleProblem(count, unitSeconds); !problem.empty()) return problem;
  // The history service keeps no second bars: a K-line run asked for them
  // was handed minute bars and showed their trades as the seconds'.
  if (unitSeconds == 1 && !ticks)
    return "the history holds no second bars; give --ticks to build them from the tick day files, or a cycle of "
           "minutes, hours or days";
  return {};
}

// A size of 0 means no combinations were asked for and passes. With 5 strategies 2 to 5 are
// accepted; with a single strategy no other size is.
std::string CheckCombineSize(int combine, int strategies) {
  if (combine != 0 && (combine < 2 || combine > strategies))
    return Str_Format("--combine %d: give a size from 2 to the number of strategies (%d)", combine, strategies);
  return {};
}

// Takes exactly eight digits, YYYYMMDD, and writes dayStart only on success.
bool ParseRunDate(const std::string& text, std::int64_t& dayStart) {
  if (text.size() != 8 || !AllDigits(text)) return false;
  const int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(4, 2)), d = std::stoi(text.substr(6, 2));
  // A coarse range test only; whether the month has that day is settled below by turning the time
  // back into text and comparing.
  if (y < 1971 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  const std::int64_t t = Time_StringToTime(Str_Format("%04d-%02d-%02d 00:00:00", y, m, d), 0);
  // A day that does not exist (0230) comes back as another date.
  if (t <= 0 || Time_TimeToString(t, 4) != text) return false;
  dayStart = t;
  return true;
}

// Reports the first problem found, the range before the capital. A single day (from equal to to)
// is a valid range, and since to may not pass now, from cannot either. The capital arrives as a
// long long so that a value above the 32-bit limit can still be seen and refused.
std::string CheckRunRequest(std::int64_t from, std::int64_t to, long long capital, std::int64_t now) {
  if (!(from <= to && to <= now)) return kTextBadRange;
  if (capital <= 0) return kTextBadCapital;
  if (capital > 2147483647LL) return "--capital: at most 2147483647 yuan";
  return {};
}
