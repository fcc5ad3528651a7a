// mdtool: the market-data services from the command line, against an
// installation folder (default: the folder of this program).
//
//   mdtool [--dir DIR] info CODE          the contract's property record
//   mdtool [--dir DIR] periods NAME       trading periods of a product, contract or alias
//   mdtool [--dir DIR] days NAME FROM TO  trading days, grouped by contract
//   mdtool [--dir DIR] holidays FROM TO   holidays between two dates
//   mdtool [--dir DIR] bartable --code CODE --date DATE --period SECONDS
//   mdtool cycle SECONDS | cycle COUNT UNIT
//   mdtool [--dir DIR] bars --ticks FILE.csv --code CODE --period SECONDS [--out FILE.csv]
//                                         bars of a tick file (quote publisher's CSV form);
//                                         exit 1, nothing written, when it holds no tick of CODE
//   mdtool [--dir DIR] [--server HOST:PORT] [--now YYYYMMDDhhmmss] history CODE --cycle 5f --from D1 --to D2
//                                         history files of a date range (missing day files downloaded)
//        --server gives the history-data server and, unless given apart
//        (--web-server, --tick-server, --latest-server HOST:PORT), every other one
//   mdtool ... lastbars CODE --cycle 1f --count N
//                                         files holding the newest N bars (today's file and older parts)
//   mdtool ... playback CODE --cycle 1d --from D1 --to D2
//                                         the playback slice from a start date, read back
//   mdtool [--dir DIR] [--server HOST:PORT] [--static-server HOST:PORT] startup
//                                         the settings start-up and the update-file check: outdated
//                                         data files dropped, configuration files refreshed
//                                         (exit 1 when one kept its previous copy)
// Dates read YYYYMMDD or YYYY-MM-DD; a date, code, cycle, number or address
// that cannot be read is named. `mdtool --help` and `mdtool COMMAND --help`
// describe every option.
// Exit status: 0 done; 1 the data asked for is not there (no contract data,
// unknown contract, no trading days or period file, a playback slice without a
// bar, a request or a write that failed: named on standard error, a file with
// the system's reason, a request with its server); 2 misuse (a range whose
// first day comes after its last among them);
// 3 a data file refused (`bars --ticks` naming no regular file, e.g. a FIFO or
// /dev/zero, or one above 4 GiB: named, never opened).
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "marketdata/history.h"
#include "marketdata/kline.h"
#include "marketdata/quotelist.h"
#include "marketdata/tradingtime.h"
#include "platform/cli.h"
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/timezone.h"
#include "marketdata/tick_csv.h"
#include "settings/startup.h"
#include "marketdata/tickregistry.h"

namespace {

constexpr int kExitFailure = 1;
// A data file that is no regular file (a FIFO, a device) or holds more than 4 GiB.
constexpr int kExitRefusedFile = 3;

// ---------------------------------------------------------------- arguments

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool IsCalendarDate(int y, int m, int d) {
  return std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                     std::chrono::day(static_cast<unsigned>(d)))
      .ok();
}

// A date as YYYYMMDD or YYYY-MM-DD, left as YYYYMMDD.
const CLI::Validator kDate(
    [](std::string& text) -> std::string {
      std::string digits = text;
      if (digits.size() == 10 && digits[4] == '-' && digits[7] == '-')
        digits = digits.substr(0, 4) + digits.substr(5, 2) + digits.substr(8, 2);
      if (digits.size() != 8 || !AllDigits(digits) ||
          !IsCalendarDate(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)), std::stoi(digits.substr(6, 2))))
        return "not a date (YYYYMMDD or YYYY-MM-DD): \"" + text + "\"";
      text = digits;
      return {};
    },
    "");

// A contract, product or alias code: letters, digits, '_', '.', '-'.
const CLI::Validator kCode(
    [](std::string& text) -> std::string {
      const bool ok = !text.empty() && text.size() < 32 &&
                      text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-") ==
                          std::string::npos;
      return ok ? std::string() : "not a contract code (letters, digits, '_', '.', '-'): \"" + text + "\"";
    },
    "");

constexpr const char* kCycleUnits = "tsfhdwmqy";

// "5f" -> 5, 'f'.
bool ParseCycle(const std::string& text, int& count, char& letter) {
  if (text.size() < 2 || text.size() > 7) return false;
  letter = text.back();
  const std::string digits = text.substr(0, text.size() - 1);
  if (!AllDigits(digits) || std::string(kCycleUnits).find(letter) == std::string::npos) return false;
  count = std::stoi(digits);
  return count > 0;
}

const CLI::Validator kCycle(
    [](std::string& text) -> std::string {
      int count = 0;
      char letter = 0;
      return ParseCycle(text, count, letter)
                 ? std::string()
                 : "not a cycle (a count and one of t s f h d w m q y, e.g. 5f): \"" + text + "\"";
    },
    "");

// A server address: a host name or IP address (no blanks, scheme or path), ':', a port.
const CLI::Validator kHostPort(
    [](std::string& text) -> std::string {
      const auto colon = text.rfind(':');
      const std::string host = colon == std::string::npos ? std::string() : text.substr(0, colon);
      const std::string port = colon == std::string::npos ? std::string() : text.substr(colon + 1);
      if (!Md_IsHostName(host) || port.size() > 5 || !AllDigits(port) || std::stoi(port) < 1 ||
          std::stoi(port) > 65535)
        return "not HOST:PORT (a host name or IP address, port 1 to 65535): \"" + text + "\"";
      return {};
    },
    "");

const CLI::Validator kClock(
    [](std::string& text) -> std::string {
      return text.size() == 14 && AllDigits(text) && Time_ParseCompactDateTime(text) > 0
                 ? std::string()
                 : "not a time (YYYYMMDDhhmmss): \"" + text + "\"";
    },
    "");

// ---------------------------------------------------------------- commands

bool g_serverSet = false;

// Server addresses by option ("HOST:PORT"): "--server" (history data) stands
// for the others unless they are given.
std::map<std::string, std::string> g_servers;

void ApplyServers() {
  if (g_servers.empty()) return;
  auto address = [](const std::string& option) {
    const auto it = g_servers.find(option);
    const std::string text = it != g_servers.end()           ? it->second
                             : g_servers.count("--server") ? g_servers["--server"]
                                                           : g_servers.begin()->second;
    const auto colon = text.rfind(':');
    return std::pair{text.substr(0, colon), text.substr(colon + 1)};
  };
  const auto [hisHost, hisPort] = address("--server");
  const auto [webHost, webPort] = address("--web-server");
  const auto [tickHost, tickPort] = address("--tick-server");
  const auto [latestHost, latestPort] = address("--latest-server");
  const auto [staticHost, staticPort] = address("--static-server");
  File_SetBusinessServer(webHost, webPort);
  File_SetMqttAndHisServer(hisHost, "1883", hisHost, hisPort);
  File_SetTickServer(tickHost, tickPort);
  Data_SetLatestTickServer(latestHost, std::stoi(latestPort));
  Data_SetStaticFileServer(staticHost, std::stoi(staticPort));
  g_serverSet = true;
}

// The installation's contract data; false with the reason on standard error.
bool LoadContracts() {
  if (!g_serverSet) File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::Goods_Data_Init();
  TradingTimeRule_Init();
  if (!CFuturesInstrumentInfo::GetGoodsList().empty()) return true;
  const std::string file = File_GetFilePathByIndex(0);
  struct stat st {};
  const std::string reason = ::stat(file.c_str(), &st) != 0 ? plat::ErrorText(errno)
                                                           : std::string("holds no contracts");
  std::fprintf(stderr, "mdtool: no contract data: %s: %s (and the business server sent none)\n", file.c_str(),
               reason.c_str());
  return false;
}

void PrintPeriod(const ContractPeriod& p) {
  std::printf("  %-10s %s - %s\n", p.hy.c_str(), p.startDate.c_str(), p.endDate.c_str());
}

int Info(const std::string& code) {
  InstrumentDetailInfo i;
  CFuturesInstrumentInfo::GetCodeInfo(code, i);
  if (i.strInstrumentName.empty()) {
    std::fprintf(stderr, "mdtool: %s: unknown contract\n", code.c_str());
    return kExitFailure;
  }
  std::printf("code            %s\n", i.strInstrumentName.c_str());
  std::printf("name            %s\n", i.strInstrumentNameCh.c_str());
  std::printf("product         %s (%s)\n", i.strInstrumentCh.c_str(), i.strProductCode.c_str());
  std::printf("exchange        %s (%s)\n", i.strExchangeCode.c_str(), i.strExchangeName.c_str());
  std::printf("real contract   %s\n", CFuturesInstrumentInfo::ToOriginalCode(code).c_str());
  std::printf("described by    %s\n", i.isPass ? "the main contract" : "itself");
  std::printf("price unit      %s\n", i.strPriceUnit.c_str());
  std::printf("trade unit      %s (%g per point)\n", i.strTradeUnit.c_str(), i.dTradeUnit);
  std::printf("min change      %s (scale %g, %d steps, %d decimals)\n", i.strMinChange.c_str(), i.dPriceScale,
              i.nMinMove, i.nReserveNum);
  std::printf("money per point %g\n", i.dOnePriceMoney);
  std::printf("margin          %g (broker %g)\n", i.dMargin, i.dCtpMargin);
  std::printf("up/down limit   %s\n", i.strUpDownLimit.c_str());
  std::printf("day             %s - %s\n", i.strDayStartTime.c_str(), i.strDayEndTime.c_str());
  std::printf("sessions        %s\n", i.strTimeremarks.c_str());
  std::printf("trades          %s - %s\n", i.strTradeStartTime.c_str(), i.strTradeEndTime.c_str());
  return 0;
}

int Days(const std::string& name, const std::string& from, const std::string& to) {
  std::vector<std::string> days;
  std::map<std::string, std::vector<std::string>> byContract;
  if (!CFuturesInstrumentInfo::CalValidateTradeDayFromDay(name, from, to, days, byContract)) {
    std::fprintf(stderr, "mdtool: %s: no trading days from %s to %s\n", name.c_str(), from.c_str(), to.c_str());
    return kExitFailure;
  }
  std::printf("%s: %zu trading days\n", name.c_str(), days.size());
  for (const auto& [contract, list] : byContract) {
    std::printf("%s (%zu):", contract.c_str(), list.size());
    for (const auto& d : list) std::printf(" %s", d.c_str());
    std::printf("\n");
  }
  return 0;
}

std::string Clock(std::int64_t t) { return Time_TimeToString(t, 0); }

int BarTable(const std::string& code, const std::string& date, int period) {
  const auto [unit, count] = TradingTime_UnitForPeriod(period);
  BarTimeTable table;
  const std::string exchange = CFuturesInstrumentInfo::GetExchangeCode(code);
  if (TradingTime_BuildBarTable(exchange, code, date, unit, count, table) != 0) {
    std::fprintf(stderr, "mdtool: %s: no bar table on %s (unknown contract or no trading-time rule)\n", code.c_str(),
                 date.c_str());
    return kExitFailure;
  }
  std::printf("%s %s %s, %d seconds (%s %d): %zu bars\n", code.c_str(), exchange.c_str(), date.c_str(), period,
              unit.c_str(), count, table.size());
  for (const auto& [key, intervals] : table) {
    std::printf("%s", Clock(key).c_str());
    for (const auto& iv : intervals) std::printf("  [%s, %s)", Clock(iv.start).c_str(), Clock(iv.end).c_str());
    if (intervals.empty()) std::printf("  (no sessions)");
    std::printf("\n");
  }
  return 0;
}

// Bars of a tick file: every tick of the code through one bar builder.
int Bars(const std::string& ticks, const std::string& code, int period, const std::string& out) {
  std::vector<QuoteRecord> quotes;
  try {
    quotes = quotepub::ReadTickCsv(ticks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mdtool: %s\n", e.what());
    return kExitFailure;
  }
  KLine builder(code, period, NOW_PRICE, 0);
  std::size_t own = 0;
  for (const QuoteRecord& q : quotes) {
    TickValue tick;
    Data_QuoteToTick(q, tick);
    own += std::string_view(tick.instrumentCode, strnlen(tick.instrumentCode, sizeof tick.instrumentCode)) == code;
    builder.add_tick(tick);
  }
  // Bars of no tick are no result: said, and no file written.
  if (own == 0) {
    std::fprintf(stderr, "mdtool: no ticks of %s in %s\n", code.c_str(), ticks.c_str());
    return kExitFailure;
  }
  std::string text = "time,open,high,low,close,volume,interest\n";
  char line[256];
  for (const TickValue& b : builder.m_vecKBar) {
    std::snprintf(line, sizeof line, "%s,%g,%g,%g,%g,%g,%g\n", Clock(static_cast<std::int64_t>(b.tradeTime)).c_str(),
                  b.open, b.high, b.low, b.close, b.volume, b.interest);
    text += line;
  }
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else if (!plat::WriteFileAtomic(out, text)) {
    std::fprintf(stderr, "mdtool: cannot write %s: %s\n", out.c_str(), plat::ErrorText(errno).c_str());
    return kExitFailure;
  }
  std::fprintf(stderr, "%s: %zu ticks, %zu bars of %d seconds\n", code.c_str(), own,
               builder.m_vecKBar.size(), period);
  return 0;
}

void PrintFiles(const std::vector<std::string>& files) {
  for (const auto& f : files) std::printf("%s %d\n", f.c_str(), Data_GetFileBarCount(f));
}

// "the history-data server HOST:PORT" of a failure, and where its reasons went.
std::string HistoryServerText() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, SERVER_HISDATA);
  return "the history-data server " + (host.empty() ? std::string("(none set)") : host + ":" + std::to_string(port)) +
         "; the reasons are in " + File_GetFullPath("system/error/formula.txt");
}

struct HistoryArgs {
  std::string code, cycle, from, to;
  int count = 0;
};

int History(const std::string& command, const HistoryArgs& a) {
  int n = 0;
  char letter = 0;
  ParseCycle(a.cycle, n, letter);
  std::vector<std::string> files;
  bool ok = false;
  if (command == "history") {
    ok = Data_GetDataFromServer(n, letter, a.code, a.from, a.to, files, true);
  } else if (command == "lastbars") {
    HisDataCountRequest request{a.code, letter, a.count, {}};
    ok = Data_GetDataByCount(request, 1, n);
    files = request.files;
    int total = 0;
    for (const auto& f : files) total += Data_GetFileBarCount(f);
    std::printf("%d bars in %zu files\n", total, files.size());
  } else {
    HisDataSliceRequest request{a.code, a.from, a.to, 0, {}, 1};
    ok = Data_GetDataFromServerFromStartTime(request, n, letter);
    files = request.files;
    if (!files.empty()) {
      std::vector<TickValue> bars;
      Data_GetFileDataToVector(files.front(), bars);
      for (const auto& b : bars)
        std::printf("%s %g %g %g %g %g\n", Clock(static_cast<std::int64_t>(b.tradeTime)).c_str(), b.open, b.high,
                    b.low, b.close, b.volume);
    }
    // A slice without a bar is no playback: the data asked for is not there.
    int total = 0;
    for (const auto& f : files) total += Data_GetFileBarCount(f);
    if (ok && total == 0) {
      PrintFiles(files);
      std::fprintf(stderr, "mdtool: %s: no bars from %s to %s (%s)\n", a.code.c_str(), a.from.c_str(),
                   a.to.c_str(), HistoryServerText().c_str());
      return kExitFailure;
    }
  }
  PrintFiles(files);
  if (!ok) std::fprintf(stderr, "mdtool: %s: the request failed (%s)\n", a.code.c_str(), HistoryServerText().c_str());
  return ok ? 0 : kExitFailure;
}

int Periods(const std::string& name) {
  std::vector<ContractPeriod> periods;
  if (!CFuturesInstrumentInfo::GetInstrumentTradeFile(name, periods)) {
    std::fprintf(stderr, "mdtool: %s: no period file\n", name.c_str());
    return kExitFailure;
  }
  std::printf("%s: %zu periods\n", name.c_str(), periods.size());
  for (const auto& p : periods) PrintPeriod(p);
  return 0;
}

int Holidays(const std::string& from, const std::string& to) {
  const TimeValue a = Time_ParseCompactDate(from), b = Time_ParseCompactDate(to);
  for (const auto& [day, text] : CFuturesInstrumentInfo::GetHolidayMap())
    if (day >= a && day <= b) std::printf("%s %s\n", Time_TimeToString(day, 4).c_str(), text.c_str());
  return 0;
}

int Cycle(int value, const std::string& unit) {
  if (unit.empty()) {
    int count = 0;
    char letter = 0;
    Cycle_SecondsToValueUnit(value, count, letter);
    if (!letter) {
      std::fprintf(stderr, "mdtool: %d seconds is no cycle length\n", value);
      return kExitFailure;
    }
    std::printf("%d seconds = %d %c (%s)\n", value, count, letter, Cycle_SecondsToText(value).c_str());
    return 0;
  }
  std::printf("%d\n", Cycle_ValueUnitToSeconds(value, unit[0]));
  return 0;
}

// The start of a program: data files registered, outdated downloads dropped,
// configuration files refreshed. The servers given on the command line win
// over config.ini and the built-in business host.
int Startup() {
  File_SetLogFilePath("system/error/formula.txt");
  UI_FileSettingInit(File_GetBuiltinBusinessHost());
  ApplyServers();
  const UpdateFileCheck check = UI_NeedToUpdateFile();
  std::printf("history cache emptied\n");
  for (const auto& file : check.deleted) std::printf("deleted %s (changed on the server)\n", file.c_str());
  if (check.deleted.empty()) std::printf("no data file changed on the server\n");
  for (const char* file : {"config/tradingtimerule.json", "config/InstrumentConfigSim.zip",
                           "config/InstrumentConfigSim.json", "config/marginConfig.json",
                           "config/CommissionConfig.json", "config/broke.zip", "config/broke.json",
                           "config/codeTime.txt"}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(File_GetFullPath(file), ec);
    if (ec) std::printf("%-32s missing\n", file);
    else std::printf("%-32s %ju bytes\n", file, static_cast<std::uintmax_t>(size));
  }
  if (!check.configRefreshed) {
    std::fprintf(stderr, "mdtool: some configuration files could not be refreshed from %s; their previous copies stay\n",
                 Data_StaticFileServerAddress().c_str());
    return 1;
  }
  std::printf("configuration files refreshed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  CLI::App app{"The market-data services from the command line, against an installation folder\n"
               "(default: the folder of this program).",
               "mdtool"};
  plat::SetUpCommandLine(app);
  app.require_subcommand(1);
  app.fallthrough();  // the options below may also follow the command
  std::string dir, now;
  app.add_option("--dir", dir, "installation folder")->check(plat::kExistingDir)->type_name("DIR");
  for (const auto& [option, help] :
       {std::pair{"--server", "history-data server; stands for the others unless they are given"},
        {"--web-server", "business web server"},
        {"--tick-server", "tick server"},
        {"--latest-server", "latest-tick server"},
        {"--static-server", "static file server"}}) {
    const std::string name = option;
    app.add_option_function<std::string>(
           name, [name](const std::string& v) { g_servers[name] = v; }, help)
        ->check(kHostPort)
        ->type_name("HOST:PORT");
  }
  app.add_option("--now", now, "the clock of the request (exchange time)")->check(kClock)->type_name("YYYYMMDDhhmmss");
  app.footer("Dates read YYYYMMDD or YYYY-MM-DD. `mdtool COMMAND --help` describes a command.\n\n"
             "Exit status: 0 done; 1 the data asked for is not there (unknown contract, no trading\n"
             "days, a request or a write that failed, named on standard error); 2 misuse; 3 a data file\n"
             "refused (not a regular file, or above 4 GiB: named, never opened).");

  std::string code, name, from, to, unit, ticks, out, date;
  int period = 0, value = 0;
  auto* info = app.add_subcommand("info", "the contract's property record");
  info->add_option("code", code, "contract, product or alias code")->required()->check(kCode)->type_name("CODE");
  auto* periods = app.add_subcommand("periods", "trading periods of a product, contract or alias");
  periods->add_option("name", name, "product, contract or alias")->required()->check(kCode)->type_name("NAME");
  auto* days = app.add_subcommand("days", "trading days between two dates, grouped by contract");
  days->add_option("name", name, "product, contract or alias")->required()->check(kCode)->type_name("NAME");
  days->add_option("from", from, "first day")->required()->transform(kDate)->type_name("FROM");
  days->add_option("to", to, "last day")->required()->transform(kDate)->type_name("TO");
  auto* holidays = app.add_subcommand("holidays", "holidays between two dates");
  holidays->add_option("from", from, "first day")->required()->transform(kDate)->type_name("FROM");
  holidays->add_option("to", to, "last day")->required()->transform(kDate)->type_name("TO");
  auto* bartable = app.add_subcommand("bartable", "the bar times of one trading day");
  bartable->add_option("--code", code, "contract code")->required()->check(kCode)->type_name("CODE");
  bartable->add_option("--date", date, "trading day")->required()->transform(kDate)->type_name("DATE");
  bartable->add_option("--period", period, "bar length in seconds")
      ->required()
      ->check(plat::WholeNumber(1))
      ->type_name("SECONDS");
  auto* cycle = app.add_subcommand("cycle", "a bar length in seconds as count and unit, or back");
  cycle->add_option("length", value, "seconds, or the count when a unit follows")
      ->required()
      ->check(plat::WholeNumber(1))
      ->type_name("SECONDS|COUNT");
  cycle->add_option("unit", unit, "unit letter")->check(CLI::IsMember({"t", "s", "f", "h", "d", "w", "m", "q", "y"}))
      ->type_name("UNIT");
  auto* bars = app.add_subcommand("bars", "bars of a tick file (the quote publisher's CSV form); exit 1, nothing "
                                          "written, when it holds no tick of the code");
  bars->add_option("--ticks", ticks, "tick file")->required()->type_name("FILE.csv");
  bars->add_option("--code", code, "contract code of the ticks")->required()->check(kCode)->type_name("CODE");
  bars->add_option("--period", period, "bar length in seconds")
      ->required()
      ->check(plat::WholeNumber(1))
      ->type_name("SECONDS");
  bars->add_option("--out", out, "bar file to write (default: standard output)")->type_name("FILE.csv");

  auto* startup = app.add_subcommand(
      "startup", "the settings start-up and the update-file check (outdated data files dropped,\n"
                 "configuration files refreshed; exit 1 when one kept its previous copy)");

  HistoryArgs h;
  auto addHistory = [&h](CLI::App* sub, bool range) {
    sub->add_option("code", h.code, "contract or alias code")->required()->check(kCode)->type_name("CODE");
    sub->add_option("--cycle", h.cycle, "bar cycle, a count and a unit letter (5f, 1d)")
        ->required()
        ->check(kCycle)
        ->type_name("NX");
    if (range) {
      sub->add_option("--from", h.from, "first day")->required()->transform(kDate)->type_name("DATE");
      sub->add_option("--to", h.to, "last day")->required()->transform(kDate)->type_name("DATE");
    } else {
      sub->add_option("--count", h.count, "bars wanted")->required()->check(plat::WholeNumber(1))->type_name("N");
    }
  };
  auto* history = app.add_subcommand("history", "history files of a date range (missing day files downloaded)");
  addHistory(history, true);
  auto* lastbars = app.add_subcommand("lastbars", "files holding the newest N bars (today's file and older parts)");
  addHistory(lastbars, false);
  auto* playback = app.add_subcommand("playback", "the playback slice from a start date, read back");
  addHistory(playback, true);

  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  // A range whose first day comes after its last is a mistake of the command line.
  for (const auto& [sub, first, last, firstName, lastName] :
       {std::tuple{days, &from, &to, "from", "to"}, {holidays, &from, &to, "from", "to"},
        {history, &h.from, &h.to, "--from", "--to"}, {playback, &h.from, &h.to, "--from", "--to"}}) {
    if (sub->parsed() && *first > *last)
      return plat::UsageError(app, std::string(firstName) + " " + *first + " is after " + lastName + " " + *last);
  }
  // The tick file is looked at before anything else is read.
  if (bars->parsed()) {
    if (const auto refused = plat::RefusedDataFile(ticks, plat::kMaxDataFileBytes)) {
      std::fprintf(stderr, "mdtool: %s\n", refused->c_str());
      return kExitRefusedFile;
    }
  }

  if (!dir.empty()) plat::SetProgramDirOverride(std::filesystem::absolute(dir).lexically_normal().string());
  if (!now.empty()) {
    const auto t = static_cast<std::time_t>(Time_ParseCompactDateTime(now));
    Md_SetClock([t] { return t; });
  }
  if (!g_servers.empty()) {
    File_Init(&File_TerminalDataFiles());
    ApplyServers();
  }
  if (cycle->parsed()) return Cycle(value, unit);
  if (startup->parsed()) return Startup();
  if (!LoadContracts()) return kExitFailure;
  if (info->parsed()) return Info(code);
  if (periods->parsed()) return Periods(name);
  if (holidays->parsed()) return Holidays(from, to);
  if (days->parsed()) return Days(name, from, to);
  if (bartable->parsed()) return BarTable(code, date, period);
  if (bars->parsed()) return Bars(ticks, code, period, out);
  if (history->parsed()) return History("history", h);
  if (lastbars->parsed()) return History("lastbars", h);
  return History("playback", h);
}
