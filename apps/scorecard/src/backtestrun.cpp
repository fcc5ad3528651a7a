// The back-test's run over the evaluation runners.
#include "scorecard/backtestrun.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "foundation/http.h"
#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/fees.h"
#include "marketdata/history.h"
#include "marketdata/joinedhistory.h"
#include "marketdata/kline.h"
#include "marketdata/tradingtime.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "scorecard/evaluationstore.h"
#include "scorecard/runmodules.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "strategyhost/hostlock.h"

namespace fs = std::filesystem;

namespace {

char CycleLetter(int unitSeconds) {
  switch (unitSeconds) {
    case 1: return 's';
    case 60: return 'f';
    case 3600: return 'h';
    default: return 'd';
  }
}

// The bars of a K-line run, from the history files the runner read.
std::vector<TickValue> RunBars(const std::string& code, int count, int unit, const std::string& from,
                               const std::string& to, std::int64_t fromTime, std::int64_t toTime) {
  std::vector<std::string> files;
  std::vector<TickValue> bars;
  if (!Data_GetDataFromServer(count, CycleLetter(unit), code, from, to, files, false)) return bars;
  std::size_t total = 0;
  for (const std::string& file : files) {
    std::error_code ec;
    const auto size = fs::file_size(Data_AbsolutePath(file), ec);
    if (!ec) total += static_cast<std::size_t>(size / sizeof(TickValue));
  }
  // Room for one record more a file: the reader looks one past each file's end.
  plat::ReserveLarge(bars, total + files.size());
  // The files come newest first: read from the oldest, the bars arrive in
  // order and the sort below finds nothing to do.
  for (auto file = files.rbegin(); file != files.rend(); ++file)
    Kline_ReadBarFile(Data_AbsolutePath(*file), bars);  // one unreadable is left out
  const auto earlier = [](const TickValue& a, const TickValue& b) { return a.tradeTime < b.tradeTime; };
  if (!std::is_sorted(bars.begin(), bars.end(), earlier)) std::stable_sort(bars.begin(), bars.end(), earlier);
  // The trading day of the last date runs until its close; the night before
  // the first date belongs to it.
  const double lo = static_cast<double>(fromTime) - 86400 * 3, hi = static_cast<double>(toTime) + 86400;
  // In time order the bars of the range are one stretch: its ends are found
  // by halving, not by a look at every bar.
  const auto before = [](const TickValue& b, double t) { return b.tradeTime < t; };
  bars.erase(std::lower_bound(bars.begin(), bars.end(), hi, before), bars.end());
  bars.erase(bars.begin(), std::lower_bound(bars.begin(), bars.end(), lo, before));
  return bars;
}

std::string NoTradeDateIndex(const std::string& code) {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_TICK);
  const std::string unreachable = Data_ServerConnectProblem(SERVER_TICK);
  const std::string server = unreachable.empty()
                                 ? "the tick-data server " + host + ":" + std::to_string(port) + " gives none"
                                 : "cannot reach the tick-data server " + unreachable;
  const std::string copy = Data_TradeDateIndexCopy(code);
  std::error_code ec;
  if (!copy.empty() && fs::exists(Data_AbsolutePath(copy), ec))
    return code + ": no trade-date index: " + server + "; the installation's copy (" + copy + ") holds none";
  return code + ": no trade-date index: " + server + "; the installation holds no copy (" + copy +
         "): run once with the server reachable";
}

// The report's bars of a run over [fromTime, toTime] (day starts) among
// `all` (oldest first): from three days before to a day after, the evening
// sessions before the first day included. Any thread.
std::span<const TickValue> ReportBarsInRange(std::span<const TickValue> all, std::int64_t fromTime,
                                             std::int64_t toTime) {
  const double lo = static_cast<double>(fromTime) - 86400 * 3, hi = static_cast<double>(toTime) + 86400;
  const auto before = [](const TickValue& b, double t) { return b.tradeTime < t; };
  const auto first = std::lower_bound(all.begin(), all.end(), lo, before);
  const auto last = std::lower_bound(first, all.end(), hi, before);
  return all.subspan(static_cast<size_t>(first - all.begin()), static_cast<size_t>(last - first));
}

// The bars a runner ran over (`indicator`: its strategy's description, as
// its result gives it), from its K-line store (which the runner filled from
// the history files), kept to the range as RunBars keeps the files' bars:
// read in place when the store's bars are all one shared history series (a
// history run's), else copied; empty when the store holds none. Main
// thread, after the runner ended.
BarList StoreBars(const IndicatorInfo* indicator, std::int64_t fromTime, std::int64_t toTime) {
  if (indicator == nullptr) return {};
  std::string handle;
  {
    std::lock_guard guard(Pm_HostLock());
    const PolicyInstanceInfo* e = Pm_GetPolicyInfo(indicator->ownerKey, 0);
    if (e == nullptr || e->formulaDataVec.empty()) return {};
    handle = e->formulaDataVec.front()->m_kDataHandle;
  }
  if (handle.empty()) return {};
  int hisCount = 0;
  HistoryBars::Shared shared;
  const size_t total = Kline_JoinKLine(handle, hisCount, shared);
  const double lo = static_cast<double>(fromTime) - 86400 * 3, hi = static_cast<double>(toTime) + 86400;
  const auto before = [](const TickValue& b, double t) { return b.tradeTime < t; };
  const auto inRange = [&](std::span<const TickValue> all) { return ReportBarsInRange(all, fromTime, toTime); };
  // The newest bars the store moved to its live part are most often those
  // that follow in the shared series (a history run's last bar): then the
  // whole series is read in place.
  if (shared && hisCount > 0 && shared->size() >= total && total - static_cast<size_t>(hisCount) <= 64) {
    TickValue live[64];
    const size_t liveCount = total - static_cast<size_t>(hisCount);
    if (Kline_ReadKLine(handle, static_cast<size_t>(hisCount), live, liveCount) == liveCount &&
        std::memcmp(live, shared->data() + hisCount, liveCount * sizeof(TickValue)) == 0)
      return BarList(shared, inRange(std::span<const TickValue>(shared->data(), total)));
  }
  std::vector<TickValue> bars;
  plat::ReserveLarge(bars, total);
  size_t at = 0;
  if (shared && hisCount > 0) {
    bars.insert(bars.end(), shared->data(), shared->data() + hisCount);
    at = static_cast<size_t>(hisCount);
  }
  std::vector<TickValue> block(4096);
  while (at < total) {
    const size_t n = Kline_ReadKLine(handle, at, block.data(), std::min(block.size(), total - at));
    if (n == 0) break;
    bars.insert(bars.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    at += n;
  }
  bars.erase(std::lower_bound(bars.begin(), bars.end(), hi, before), bars.end());
  bars.erase(bars.begin(), std::lower_bound(bars.begin(), bars.end(), lo, before));
  return BarList(std::move(bars));
}

// Whether the strategy of runner `index` imports indicators (of other
// periods or contracts) into its source.
}  // namespace

bool RunnerImportsOtherPeriods(int index) {
  const EvaluationModalResult result = Evaluation_GetModalResult(index);
  if (result.indicatorInfo == nullptr) return false;
  std::lock_guard guard(Pm_HostLock());
  const PolicyInstanceInfo* e = Pm_GetPolicyInfo(result.indicatorInfo->ownerKey, 0);
  return e != nullptr && !e->strImportIndicator.empty();
}

std::string RunnerEndNote(int index, const std::string& name) {
  std::string why;
  const EvaluationRunState state = Evaluation_GetRunState(index, why);
  if (state == EvaluationRunState::Complete) return {};
  return state == EvaluationRunState::Stopped ? std::string("stopped") : name + ": " + (why.empty() ? "failed" : why);
}

std::vector<std::string> UnreachableDataServers() {
  std::string host, tickHost, webHost;
  int port = 0, tickPort = 0, webPort = 0;
  File_GetSeverValue(host, port, SERVER_HISDATA);
  File_GetSeverValue(tickHost, tickPort, SERVER_TICK);
  File_GetSeverValue(webHost, webPort, SERVER_BUSINESS);
  const HttpRefusedServers* memory = Http_RefusedServers();
  std::vector<std::string> lines;
  std::set<std::string> named;
  const auto describe = [&](SERVER_TYPE kind, const std::string& what, const std::string& h, int p) {
    const std::string address = h + ":" + std::to_string(p);
    named.insert(Http_ServerOf(address));
    std::string problem = Data_ServerConnectProblem(kind);
    if (!problem.empty())
      lines.push_back("cannot reach the " + what + " " + problem);
    else if (memory != nullptr && memory->Problem(Http_ServerOf(address), &problem))
      lines.push_back("the " + what + " " + address + " " + problem);
  };
  describe(SERVER_HISDATA, "history-data server", host, port);
  if (tickHost != host || tickPort != port) describe(SERVER_TICK, "tick-data server", tickHost, tickPort);
  // The fee schedules' server is not a data server: the run goes on without it.
  named.insert(Http_ServerOf(webHost + ":" + std::to_string(webPort)));
  // Servers the history server's answers sent the run to (its file server).
  if (memory != nullptr)
    for (const auto& [server, problem] : memory->Noted()) {
      if (named.count(server) != 0) continue;
      std::string reason;
      lines.push_back(memory->Refused(server, &reason) ? "cannot reach the data server " + server + ": " + reason
                                                       : "the data server " + server + " " + problem);
    }
  return lines;
}

std::string PrepareBacktestRequest(const BacktestArgs& args, BacktestRequest& request, std::int64_t now) {
  if (args.strategies.empty() && args.config.empty()) return kTextNoStrategy;
  if (!ParseRunDate(args.from, request.from)) return "--from " + args.from + ": not a date (YYYYMMDD)";
  if (!ParseRunDate(args.to, request.to)) return "--to " + args.to + ": not a date (YYYYMMDD)";
  const std::string check =
      CheckRunRequest(request.from, request.to, args.capital, now != 0 ? now : static_cast<std::int64_t>(std::time(nullptr)));
  if (!check.empty()) return check;
  // A configuration's size is known once it is loaded.
  if (args.config.empty()) {
    const std::string size = CheckCombineSize(args.combine, static_cast<int>(args.strategies.size()));
    if (!size.empty()) return size;
  }
  if (!args.saveConfig.empty()) {
    for (const BacktestStrategyArg& s : args.strategies)
      if (SourceOf(s.strategy) != StrategySource::Formula)
        return "--save-config " + args.saveConfig + ": " + s.strategy +
               " is a file; a configuration lists strategies of the catalogue by name";
  }
  if (!args.out.empty()) {
    std::error_code ec;
    if (fs::exists(args.out, ec) && !fs::is_directory(args.out, ec))
      return "--out " + args.out + ": names a file, not a folder";
  }
  return {};
}

BacktestSession::~BacktestSession() {
  if (m_opened) {
    Evaluation_Release();
    Pm_Release();
  }
  m_share.reset();
}

std::string BacktestSession::Open(const BacktestArgs& args, const BacktestRequest& request) {
  const std::string host = OpenHost(args, request);
  if (!host.empty()) return host;
  const bool fromConfig = !args.config.empty();
  for (std::size_t i = 0; i < m_args.strategies.size(); ++i) {
    const BacktestStrategyArg& arg = m_args.strategies[i];
    std::string name, display;
    std::string problem = PrepareStrategy(arg, name, display);
    // A saved strategy that can no longer be loaded is left out; the others run.
    if (!problem.empty() && fromConfig) {
      m_warnings.push_back(problem + ": left out of configuration " + args.config);
      continue;
    }
    if (!problem.empty()) return problem;
    AutoTradeParam p = fromConfig ? m_saved[i] : AutoTradeParam{};
    p.strCode = arg.code;
    p.strPolicyModel = name;
    p.hrType = HIS_DATA;
    p.nCycle = arg.cycleCount;
    p.emCycleType = arg.cycleUnit;
    if (!fromConfig) {
      p.emTradeMode = 1;
      InstrumentDetailInfo info;
      if (CFuturesInstrumentInfo::GetCodeInfo(arg.code, info)) p.strCodeName = info.strInstrumentName;
    }
    const int created = Evaluation_CreatModal(p);
    if (created < 0) {
      // Named by the strategy's own name, not the one it is listed under for this run.
      const std::string why = Str_ReplaceAll(Evaluation_GetLastError(), name, display);
      problem = created == -2 ? std::string(kTextOtherEngine) + " (" + arg.strategy + ")"
                              : std::string(kTextModuleMissing) + " (" + arg.strategy +
                                    (why.empty() ? "" : ": " + why) + ")";
      if (!fromConfig) return problem;
      m_warnings.push_back(problem + ": left out of configuration " + args.config);
      continue;
    }
    m_modelNames.push_back(SourceOf(arg.strategy) == StrategySource::Formula ? name : display);
    if (fromConfig)
      m_loaded.push_back(Str_Format("%s %s %s, price offset %d ticks = %g", name.c_str(), arg.code.c_str(),
                                    arg.cycle.c_str(), p.addJump, p.dAddPrice));
    const int index = Evaluation_RunnerCount() - 1;
    if (const auto days = m_rangeDays.find(arg.code); days != m_rangeDays.end())
      Evaluation_UseRangeDays(index, m_args.from, m_args.to, days->second);
    // Nothing here draws the run's bars or lines: only its trades are read.
    Evaluation_SetChartBars(index, false);
    Evaluation_SetPlotLines(index, false);
    if (!arg.params.empty()) {
      std::vector<double> values;
      problem = RunModules::ResolveParams(name, arg.strategy, arg.params, values);
      if (!problem.empty()) return problem;
      Evaluation_SetVar(values, index);
      display += "(";
      for (std::size_t k = 0; k < arg.params.size(); ++k)
        display += (k ? "," : "") + arg.params[k].first + "=" + arg.params[k].second;
      display += ")";
    }
    // Imported indicators of other periods are seen bar by bar only, not
    // as they move inside a bar: a K-line run opens at other prices than a
    // tick run would (the run goes on all the same).
    if (!args.ticks && RunnerImportsOtherPeriods(index)) m_warnings.push_back(Str_Format(kTextMultiPeriod, m_modelNames.back().c_str()));
    m_strategies.push_back({display, arg.code, arg.cycleCount, arg.cycleUnit, {}});
  }
  if (m_strategies.empty()) return std::string(kTextNoStrategy) + " (configuration " + args.config + ")";
  return CheckCombineSize(args.combine, static_cast<int>(m_strategies.size()));
}

std::string BacktestSession::OpenHost(const BacktestArgs& args, const BacktestRequest& request,
                                      const std::string& logFile) {
  m_args = args;
  m_request = request;
  if (!args.dir.empty()) RunModules::UseInstallation(args.dir);
  // The installation's settings (business server of config.ini), then the
  // history-data server of the command line.
  File_Init(&File_TerminalDataFiles());
  auto split = [](const std::string& text, std::string& host, std::string& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    return port.find_first_not_of("0123456789") == std::string::npos;
  };
  std::string host, port;
  if (!args.server.empty()) {
    if (!split(args.server, host, port)) return "--server " + args.server + ": not HOST:PORT";
    File_SetMqttAndHisServer(host, "1883", host, port);
    // The evaluation program's tick-data server: the history host at 9018.
    File_SetTickServer(host, "9018");
  }
  if (!args.tickServer.empty()) {
    if (!split(args.tickServer, host, port)) return "--tick-server " + args.tickServer + ": not HOST:PORT";
    File_SetTickServer(host, port);
  }
  if (!args.webServer.empty()) {
    if (!split(args.webServer, host, port)) return "--web-server " + args.webServer + ": not HOST:PORT";
    File_SetBusinessServer(host, port);
  }
  File_SetLogFilePath(logFile);
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::Goods_Data_Init();
  TradingTimeRule_Init();
  RunModules::LoadCatalogue(args.user);

  // A list to run, and nothing to store: a user without a database has
  // saved none (none is made for the look).
  if (!args.config.empty() && !args.saveRecords && args.saveConfig.empty() && !Path_GetUserFormulaDir(args.user).empty() &&
      !UserEvaluationDbExists(args.user))
    return "--config " + args.config + ": user " + args.user + " has no configuration of that name (none saved yet)";
  if (args.saveRecords || !args.saveConfig.empty() || !args.config.empty()) {
    const std::string problem = OpenUserEvaluationDb(Trade_GetTradeDb(), args.user);
    if (!problem.empty()) return "evaluation database of user " + args.user + ": " + problem;
  }
  if (!args.config.empty()) {
    const std::string problem = LoadConfig();
    if (!problem.empty()) return problem;
  }

  // Every strategy's contract: known, and trading in the range.
  std::set<std::string> codes;
  for (const BacktestStrategyArg& s : m_args.strategies) codes.insert(s.code);
  for (const std::string& code : codes) {
    InstrumentDetailInfo info;
    if (!CFuturesInstrumentInfo::GetCodeInfo(code, info) || info.strInstrumentName.empty())
      return code + ": unknown contract";
    std::vector<std::string> days;
    std::map<std::string, std::vector<std::string>> byContract;
    CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, args.from, args.to, days, byContract);
    if (days.empty())
      return std::string(kTextNoTradingDay) + " (" + code + " " + args.from + "-" + args.to + ")";
    // Each runner of the contract is handed the count (the range's trading
    // days are not worked out again at its start).
    m_rangeDays[code] = days.size();
    if (!args.ticks) {
      // The bars' day files are found through the trade-date index: the
      // installation's copy when it covers the range, else the tick server's,
      // or without an answer the copy all the same.
      std::vector<std::string> dates, mains;
      GetInstrumentToPathFile(code, dates, mains, days.back());
      if (dates.empty() || mains.empty()) return NoTradeDateIndex(code);
      // Trading days the history has no bars of are left out of the run: the
      // figures would pass for the whole range's.
      const std::unordered_set<std::string_view> held(dates.begin(), dates.end());
      std::vector<std::string> missing;
      // Today's bars come from today's own file, which no index lists yet.
      const std::string today = Time_NowToString(4);
      for (const std::string& day : days)
        if (held.count(day) == 0 && day < today) missing.push_back(day);
      if (!missing.empty())
        m_warnings.push_back(code + ": the history holds no bars of " + std::to_string(missing.size()) + " of the " +
                             std::to_string(days.size()) + " trading days in the range (" + missing.front() +
                             (missing.size() > 1 ? " to " + missing.back() : std::string()) +
                             "); the figures cover the others");
    }
    FeeInfo fee;
    if (!CFuturesInstrumentInfo::GetFeeInfo(code, fee))
      m_warnings.push_back(code + ": no fee schedule, its commissions are counted as 0");
  }

  // The run's own folder: private module copies and scripts built for it.
  if (std::string problem = m_modules.Open("backtest"); !problem.empty()) return problem;
  Pm_Init("eval", nullptr);
  m_opened = true;
  return {};
}

namespace {

// "CODE: the history holds no bars of N of the M trading days in the range
// (DAY: FILE PROBLEM; ...); the figures cover the others", the first few
// days by name, then how many more.
std::string GapWarning(const std::string& code, const char* what, std::size_t rangeDays,
                       const std::vector<std::string>& gaps) {
  constexpr std::size_t kNamed = 5;
  std::string list;
  for (std::size_t i = 0; i < gaps.size() && i < kNamed; ++i) list += (list.empty() ? "" : "; ") + gaps[i];
  if (gaps.size() > kNamed) list += "; and " + std::to_string(gaps.size() - kNamed) + " more";
  return code + ": the history holds no " + what + " of " + std::to_string(gaps.size()) + " of the " +
         std::to_string(rangeDays) + " trading days in the range (" + list + "); the figures cover the others";
}

}  // namespace

std::vector<std::string> BacktestSession::HistoryGaps() const {
  std::vector<BacktestStrategyArg> runs;
  SkippedTickFiles skipped;
  for (std::size_t i = 0; i < m_strategies.size(); ++i) {
    BacktestStrategyArg run;
    run.code = m_strategies[i].code;
    run.cycleUnit = m_strategies[i].cycleUnit;
    runs.push_back(run);
    if (m_args.ticks) {
      auto& files = skipped[run.code];
      for (auto& file : Evaluation_GetSkippedFiles(static_cast<int>(i))) files.push_back(std::move(file));
    }
  }
  return HistoryGaps(runs, skipped, m_share ? Pm_HeldHistoryFileSizes() : std::map<std::string, std::uint64_t>{});
}

std::vector<std::string> BacktestSession::HistoryGaps(const std::vector<BacktestStrategyArg>& runs,
                                                      const SkippedTickFiles& skipped,
                                                      const std::map<std::string, std::uint64_t>& readSizes) const {
  std::vector<std::string> warnings;
  if (m_args.ticks) {
    // The tick files the runners skipped, by contract and day (strategies on
    // one contract skip the same files).
    std::map<std::string, std::map<std::string, std::string>> byCode;
    for (const auto& [code, files] : skipped)
      for (const auto& [file, problem] : files) byCode[code].emplace(Data_DayOfDayFile(file), file + " " + problem);
    for (const auto& [code, byDay] : byCode) {
      std::vector<std::string> days;
      std::map<std::string, std::vector<std::string>> byContract;
      CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, m_args.from, m_args.to, days, byContract);
      std::vector<std::string> gaps;
      for (const auto& [day, what] : byDay) gaps.push_back(day + ": " + what);
      warnings.push_back(GapWarning(code, "ticks", std::max(days.size(), gaps.size()), gaps));
    }
    return warnings;
  }
  // Minute bars come day by day from their files; longer cycles from one file.
  std::set<std::string> codes;
  for (const BacktestStrategyArg& run : runs)
    if (run.cycleUnit == 60) codes.insert(run.code);
  const std::string today = Time_NowToString(4);
  for (const std::string& code : codes) {
    std::vector<std::string> days;
    std::map<std::string, std::vector<std::string>> byContract;
    CFuturesInstrumentInfo::CalValidateTradeDayFromDay(code, m_args.from, m_args.to, days, byContract);
    if (days.empty()) continue;
    std::vector<std::string> dates, contracts;
    GetInstrumentToPathFile(code, dates, contracts, days.back());
    // Each date's place in the index (years of days: no search a day).
    std::unordered_map<std::string_view, std::size_t> place;
    place.reserve(dates.size());
    for (std::size_t i = 0; i < dates.size() && i < contracts.size(); ++i) place.emplace(dates[i], i);
    std::vector<std::string> gaps;
    for (const std::string& day : days) {
      if (day >= today) continue;  // today's bars come from the server's answer
      const auto at = place.find(day);
      if (at == place.end()) continue;
      const std::string file = Data_FormatDayFileName("hisdata/f/", 'f', contracts[at->second], day);
      const auto read = readSizes.empty() ? readSizes.end() : readSizes.find(Data_AbsolutePath(file));
      if (const std::string problem = read != readSizes.end() ? Data_DayFileSizeProblem(read->second) : Data_DayFileProblem(file);
          !problem.empty())
        gaps.push_back(day + ": " + file + " " + problem);
    }
    if (!gaps.empty()) warnings.push_back(GapWarning(code, "bars", days.size(), gaps));
  }
  return warnings;
}

std::string BacktestSession::PrepareStrategy(const BacktestStrategyArg& arg, std::string& name,
                                             std::string& display) {
  return m_modules.Prepare(arg.strategy, name, display);
}

std::string BacktestSession::LoadConfig() {
  TradeDbClass& db = Trade_GetTradeDb();
  std::vector<std::string> saved;
  const int id = FindEvaluationConfig(db, m_args.config, saved);
  if (id == -1) {
    std::string names;
    for (const std::string& n : saved) names += (names.empty() ? "" : ", ") + n;
    return "--config " + m_args.config + ": user " + m_args.user + " has no configuration of that name" +
           (names.empty() ? std::string(" (none saved yet)") : " (saved: " + names + ")");
  }
  m_args.strategies.clear();
  for (AutoTradeParam& p : LoadEvaluationConfig(db, id)) {
    BacktestStrategyArg arg;
    arg.strategy = p.strPolicyModel;
    arg.code = p.strCode;
    arg.cycleCount = p.nCycle;
    arg.cycleUnit = p.emCycleType;
    int count = 0, unit = 0;
    arg.cycle = Str_Format("%d%c", p.nCycle, CycleLetter(p.emCycleType));
    // A switched-off strategy stays out of the run, as the window's start leaves it.
    if (p.emTradeMode == 7) {
      m_warnings.push_back(p.strPolicyModel + " " + p.strCode + " " + arg.cycle + ": switched off in configuration " +
                           m_args.config + ", not run");
      continue;
    }
    if (arg.strategy.empty() || arg.code.empty() || !ParseBacktestCycle(arg.cycle, count, unit) || unit != p.emCycleType) {
      m_warnings.push_back("a strategy of configuration " + m_args.config + " names no strategy, contract or cycle: left out");
      continue;
    }
    if (const std::string problem = BacktestCycleProblem(count, unit); !problem.empty()) {
      m_warnings.push_back(p.strPolicyModel + " " + p.strCode + " " + arg.cycle + " of configuration " +
                           m_args.config + ": " + problem + ", not run");
      continue;
    }
    // The history keeps no second bars (a K-line run would get minute bars).
    if (unit == 1 && !m_args.ticks) {
      m_warnings.push_back(p.strPolicyModel + " " + p.strCode + " " + arg.cycle + ": second bars of configuration " +
                           m_args.config + " need --ticks (the history holds none), not run");
      continue;
    }
    m_args.strategies.push_back(std::move(arg));
    m_saved.push_back(std::move(p));
  }
  if (m_args.strategies.empty()) return std::string(kTextNoStrategy) + " (configuration " + m_args.config + ")";
  return {};
}

std::string BacktestSession::SaveConfig(const std::string& name) {
  TradeDbClass& db = Trade_GetTradeDb();
  if (Trade_SaveEvaluationConfig(name) != -1) return {};
  std::vector<std::string> saved;
  if (FindEvaluationConfig(db, name, saved) != -1) return "--save-config " + name + ": " + kTextConfigNameTaken;
  return "--save-config " + name + ": the configuration could not be stored (system/error/eval.txt says why)";
}

void BacktestSession::Start() {
  m_startedAt = Time_TimeToString(Time_GetNow(), 0);
  if (!m_share) m_share = std::make_unique<HistoryShareScope>();
  {
    std::lock_guard guard(m_endLock);
    m_endedCount = 0;
    m_runnerEnded.assign(m_strategies.size(), false);
  }
  // Called on each runner's worker as it ends; it only counts and wakes.
  for (std::size_t i = 0; i < m_strategies.size(); ++i)
    Evaluation_SetEndCallback(
        static_cast<int>(i),
        [this](int index) {
          std::lock_guard guard(m_endLock);
          ++m_endedCount;
          m_runnerEnded.at(static_cast<std::size_t>(index)) = true;
          m_ended.notify_all();
        },
        static_cast<int>(i));
  Evaluation_StartAll(m_args.from, m_args.to, static_cast<int>(m_args.capital), !m_args.ticks);
}

bool BacktestSession::WaitEnd(std::chrono::milliseconds most) {
  std::unique_lock guard(m_endLock);
  return m_ended.wait_for(guard, most, [this] { return m_endedCount >= m_strategies.size(); });
}

std::vector<std::string> BacktestSession::StillRunning() {
  std::vector<std::string> names;
  std::lock_guard guard(m_endLock);
  for (std::size_t i = 0; i < m_runnerEnded.size() && i < m_strategies.size(); ++i)
    if (!m_runnerEnded[i]) names.push_back(m_strategies[i].name);
  return names;
}

void BacktestSession::ExitAtOnce(int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)status;
#else
  if (m_args.saveRecords || !m_args.saveConfig.empty() || !m_args.config.empty()) return;
  // A joined history still being written would be left half-written.
  JoinedHistory::WaitForWriter();
  m_modules.Close();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
#endif
}

std::vector<std::string> BacktestSession::Codes() const {
  std::vector<std::string> codes;
  for (const EvaluationStrategy& s : m_strategies) codes.push_back(s.code);
  return codes;
}

EvaluationSettings BacktestSession::RunSettings() const {
  EvaluationSettings settings;
  settings.capital = static_cast<int>(m_args.capital);
  settings.start = m_request.from;
  settings.end = m_request.to;
  settings.kLine = !m_args.ticks;
  settings.runStartTime = m_startedAt;
  return settings;
}

void BacktestSession::BookBeside(const ContractFacts& facts) {
  if (m_args.ticks || m_args.out.empty()) return;
  const EvaluationSettings settings = RunSettings();
  m_bookings.clear();
  for (std::size_t i = 0; i < m_strategies.size(); ++i) {
    const std::int64_t from = m_request.from, to = m_request.to;
    auto stream = std::make_unique<BookingRows>(
        BacktestReportHeader(m_strategies[i].name, settings), BacktestReportBooking(settings), m_strategies[i].code,
        facts, [from, to](std::span<const TickValue> walked) { return ReportBarsInRange(walked, from, to); });
    BookingRows* const fed = stream.get();
    if (!Evaluation_SetWalkWatch(static_cast<int>(i), [fed](const FormulaBase& formula,
                                                          const std::shared_ptr<const void>& history,
                                                          std::span<const TickValue> walked) {
          fed->Offer(formula.m_tradeDataVec, history, walked);
        }))
      stream.reset();
    // The first strategy's rows of trades.csv and paired.csv go to their
    // files as they are booked (the files' first rows are its).
    if (i == 0 && stream) stream->StreamRows(m_args.out);
    m_bookings.push_back(std::move(stream));
  }
}

std::optional<ReportRecord> BacktestSession::TakeBooking(std::size_t index, const BacktestStrategyOutput& s,
                                                         const EvaluationSettings& settings) {
  if (index >= m_bookings.size() || !m_bookings[index]) return std::nullopt;
  std::optional<ReportRecord> record =
      m_bookings[index]->Take(s.strategy.trades, s.bars.span(), BacktestReportHeader(s.strategy.name, settings));
  return record;
}

StreamedRows BacktestSession::TakeStreamedRows() {
  if (m_bookings.empty() || !m_bookings.front()) return {};
  return m_bookings.front()->TakeRows();
}

BacktestOutput BacktestSession::Collect() {
  BacktestOutput output;
  output.settings = RunSettings();
  std::vector<bool> ended;
  {
    std::lock_guard guard(m_endLock);
    ended = m_runnerEnded;
  }
  std::string unanswered;
  for (std::size_t i = 0; i < m_strategies.size(); ++i) {
    BacktestStrategyOutput s;
    s.strategy = m_strategies[i];
    s.modelName = m_modelNames[i];
    if (i < ended.size() && !ended[i]) {
      // Its worker still writes the book: nothing of it is read.
      unanswered += (unanswered.empty() ? "" : ", ") + s.strategy.name;
      output.strategies.push_back(std::move(s));
      continue;
    }
    // The result once, its fills taken out of the strategy's book (read
    // nowhere after the run), and the description that finds its bars.
    EvaluationModalResult result = Evaluation_TakeModalResult(static_cast<int>(i));
    s.strategy.trades = std::move(result.trades);
    if (std::string note = RunnerEndNote(static_cast<int>(i), s.strategy.name); !note.empty() && output.complete) {
      output.complete = false;
      output.endNote = std::move(note);
    }
    // The bars serve the output files alone.
    if (!m_args.ticks && !m_args.out.empty())
      s.bars = StoreBars(result.indicatorInfo, m_request.from, m_request.to);
    // A store that holds no bar of the range: the history files instead.
    if (!m_args.ticks && !m_args.out.empty() && s.bars.empty())
      s.bars = RunBars(s.strategy.code, s.strategy.cycleCount, s.strategy.cycleUnit, m_args.from, m_args.to,
                       m_request.from, m_request.to);
    // The chart's columns of them, when they were made beside the run.
    if (i < m_bookings.size() && m_bookings[i]) s.columns = m_bookings[i]->Columns(s.bars.span());
    output.strategies.push_back(std::move(s));
  }
  if (!unanswered.empty()) {
    output.complete = false;
    output.endNote = "stopped (" + unanswered + ": did not answer the stop within 2 s, left out)";
  }
  return output;
}
