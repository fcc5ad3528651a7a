// The command line of `backtest`: options and their strategy groups, and the
// checks of a new run with the evaluation window's own texts.
//
//   backtest [--dir DIR] [--server HOST:PORT] [--tick-server HOST:PORT] [--web-server HOST:PORT] [--user ID]
//            --strategy NAME|MODULE.so|SCRIPT.txt [--param NAME=VALUE]... --code CODE --cycle 1f
//            [--strategy ...]... --from YYYYMMDD --to YYYYMMDD [--capital N] [--ticks] [--out DIR]
//            [--combine K] [--save-records [--force]] [--save-config NAME]
//   backtest ... --user ID --config NAME --from ... --to ...
//
// --param, --code and --cycle after a --strategy belong to it; --code and
// --cycle before the first --strategy are the default of every strategy.
// --config runs a saved strategy list in place of --strategy.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr int kMaxBacktestStrategies = 20;

struct BacktestStrategyArg {
  std::string strategy;  // a formula name, a module file (.so) or a script (.txt)
  std::vector<std::pair<std::string, std::string>> params;
  std::string code;
  std::string cycle;     // as given, e.g. "1f"
  int cycleCount = 0;
  int cycleUnit = 0;     // seconds: 1, 60, 3600, 86400
};

struct BacktestArgs {
  std::string dir;     // installation folder (default: the program's own)
  std::string server;  // HOST:PORT of the history service
  std::string tickServer;  // HOST:PORT of the tick-data service (default: the history host, port 9018)
  std::string webServer;   // HOST:PORT of the business web server: contracts, fee schedules (default: the installation's)
  std::string user;
  std::vector<BacktestStrategyArg> strategies;
  std::string from, to;  // YYYYMMDD
  long long capital = 1000000;
  bool ticks = false;
  std::string out;  // output folder; no files without it
  int combine = 0;  // k of the combination search, 0: none
  bool saveRecords = false;  // store each traded strategy's record in the user's evaluation database
  bool force = false;        // ... also when the run ended early
  std::string saveConfig;    // keep the strategy list under this name
  std::string config;        // run the strategy list saved under this name
};

// The combination size against the number of strategies: empty when it fits
// (0 is no search).
std::string CheckCombineSize(int combine, int strategies);

// What kind of strategy a --strategy names.
enum class StrategySource { Formula, Module, Script };
StrategySource SourceOf(const std::string& strategy);

// "1f" -> 1 and 60; s, f, h, d for seconds, minutes, hours, days. False for anything else.
bool ParseBacktestCycle(const std::string& text, int& count, int& unitSeconds);

// Why a parsed cycle cannot be run (seconds not a multiple of 5), empty when it can.
std::string BacktestCycleProblem(int count, int unitSeconds);
// The problem of a --param text of backtest or replay, else nothing: it must
// be NAME=VALUE with VALUE a finite number ("--param Fast=abc: abc is not a
// number"), refused as misuse (exit 2) before anything is opened.
std::optional<std::string> BacktestParamProblem(const std::string& text);
// The same for a run on K-line bars (`ticks` false: the history holds no
// second bars) or on the tick day files; empty when the cycle can be run.
std::string RunCycleProblem(int count, int unitSeconds, bool ticks);

// Declares the options on `app` (the program's CLI11 set-up is done by the caller).
class BacktestCommandLine {
 public:
  explicit BacktestCommandLine(CLI::App& app);
  // After a successful parse: the groups, or an error message (a misuse).
  std::optional<std::string> Collect(BacktestArgs& args) const;

 private:
  CLI::App& m_app;
  BacktestArgs m_plain;
  std::vector<std::string> m_strategy, m_param, m_code, m_cycle;
  CLI::Option* m_optStrategy = nullptr;
  CLI::Option* m_optParam = nullptr;
  CLI::Option* m_optCode = nullptr;
  CLI::Option* m_optCycle = nullptr;
};

// The checks a start makes, in the window's order, with its texts; empty
// when the run may start. `now` is the current time, `from`/`to` the days'
// starts.
std::string CheckRunRequest(std::int64_t from, std::int64_t to, long long capital, std::int64_t now);
// "YYYYMMDD" -> the local day's start; false for anything but a real date.
bool ParseRunDate(const std::string& text, std::int64_t& dayStart);

// The window's texts.
inline constexpr const char* kTextTooManyStrategies = "策略最多可运行%d个！";
inline constexpr const char* kTextNoStrategy = "请先加载策略！";
inline constexpr const char* kTextBadRange = "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天";
inline constexpr const char* kTextBadCapital = "初始资金需大于0！";
inline constexpr const char* kTextNoTradingDay = "您选择的时间段无交易，请重新输入时间！";
inline constexpr const char* kTextModuleMissing = "指标不存在,请确认!";
inline constexpr const char* kTextOtherEngine = "策略指标的版本不一致,请重新编译指标!";
// A strategy that imports indicators of other periods, run on K-line data (%s: its name).
inline constexpr const char* kTextMultiPeriod =
    "\"%s\"策略加载了多周期指标,使用K线评测数据会不准确,需要使用Tick评测才能得到准确的开仓数据.";
inline constexpr const char* kTextConfigNameEmpty = "页面名称不能为空";
inline constexpr const char* kTextConfigNameSymbol = "页面名称不能包含符号";
inline constexpr const char* kTextConfigNameTaken = "已有同名的配置存在，请输入其他名称";

// A configuration name as the naming dialog takes it: "" when accepted,
// otherwise its refusal text. Letters and digits of ASCII and every other
// character above 127 pass, except the full-width symbols the dialog lists;
// any other ASCII character (blank, underscore, ...) is a symbol.
std::string EvaluationConfigNameProblem(const std::string& name);
