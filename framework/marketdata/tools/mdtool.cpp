// mdtool: the market-data services from the command line, against an
// installation folder (default: the folder of this program).
//
//   mdtool [--dir DIR] info CODE          the contract's property record
//   mdtool [--dir DIR] periods NAME       trading periods of a product, contract or alias
//   mdtool [--dir DIR] days NAME FROM TO  trading days (YYYYMMDD), grouped by contract
//   mdtool [--dir DIR] holidays FROM TO   holidays between two dates
//   mdtool [--dir DIR] bartable --code CODE --date YYYYMMDD --period SECONDS
//   mdtool cycle SECONDS | cycle COUNT UNIT
//   mdtool [--dir DIR] bars --ticks FILE.csv --code CODE --period SECONDS [--out FILE.csv]
//                                         bars of a tick file (quote publisher's CSV form)
//   mdtool [--dir DIR] [--server HOST:PORT] [--now YYYYMMDDhhmmss] history CODE --cycle 5f --from D1 --to D2
//                                         history files of a date range (missing day files downloaded)
//        --server gives the history-data server and, unless given apart
//        (--web-server, --tick-server, --latest-server HOST:PORT), every other one
//   mdtool ... lastbars CODE --cycle 1f --count N [--handle H]
//                                         files holding the newest N bars (today's file and older parts)
//   mdtool ... playback CODE --cycle 1d --from D1 --to D2
//                                         the playback slice from a start date, read back
//   mdtool [--dir DIR] [--server HOST:PORT] [--static-server HOST:PORT] startup
//                                         the settings start-up and the update-file check: outdated
//                                         data files dropped, configuration files refreshed
//                                         (exit 1 when one kept its previous copy)
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <string>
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
#include "platform/fileio.h"
#include "platform/installdir.h"
#include "platform/timezone.h"
#include "quotepub/tick_csv.h"
#include "settings/startup.h"

namespace {

// The text goes to stderr, so redirected results stay free of it. The return value 2 becomes the
// exit code for a wrong call, while 1 stands for a request that found nothing or failed.
int Usage() {
  std::fprintf(stderr,
               "usage: mdtool [--dir DIR] info CODE\n"
               "       mdtool [--dir DIR] periods NAME\n"
               "       mdtool [--dir DIR] days NAME FROM TO\n"
               "       mdtool [--dir DIR] holidays FROM TO\n"
               "       mdtool [--dir DIR] bartable --code CODE --date YYYYMMDD --period SECONDS\n"
               "       mdtool cycle SECONDS | mdtool cycle COUNT UNIT\n"
               "       mdtool [--dir DIR] bars --ticks FILE --code CODE --period SECONDS [--out FILE]\n"
               "       mdtool [--dir DIR] [--server HOST:PORT] [--web-server HOST:PORT] [--tick-server HOST:PORT]\n"
               "              [--latest-server HOST:PORT] [--now YYYYMMDDhhmmss] history CODE --cycle NX --from D1 --to D2\n"
               "       mdtool [...] lastbars CODE --cycle NX --count N\n"
               "       mdtool [...] playback CODE --cycle NX --from D1 --to D2\n"
               "       mdtool [--dir DIR] [--server HOST:PORT] [--web-server HOST:PORT] [--static-server HOST:PORT] startup\n");
  return 2;
}

// Set once addresses are applied, and read by LoadContracts to tell that main has already run
// File_Init.
bool g_serverSet = false;
// Server addresses by option: "--server" (history data) stands for the others unless given.
std::map<std::string, std::pair<std::string, std::string>> g_servers;

// Gives each service its address: the option's own, else that of --server, else the first entry of
// the map. With only --web-server a:80 given, all of them use a:80. With --tick-server and
// --web-server but no --server, the rest follow --tick-server, because the map is sorted by option
// name.
void ApplyServers() {
  // Leaves the addresses alone when none was given; it also guarantees that begin() below points
  // at an entry.
  if (g_servers.empty()) return;
  auto address = [](const std::string& option) {
    const auto it = g_servers.find(option);
    return it != g_servers.end() ? it->second
                                 : g_servers.count("--server") ? g_servers["--server"] : g_servers.begin()->second;
  };
  const auto [hisHost, hisPort] = address("--server");
  const auto [webHost, webPort] = address("--web-server");
  const auto [tickHost, tickPort] = address("--tick-server");
  const auto [latestHost, latestPort] = address("--latest-server");
  const auto [staticHost, staticPort] = address("--static-server");
  File_SetBusinessServer(webHost, webPort);
  // The history host doubles as the MQTT host, on MQTT's standard port 1883; just the history port
  // comes from the command line.
  File_SetMqttAndHisServer(hisHost, "1883", hisHost, hisPort);
  File_SetTickServer(tickHost, tickPort);
  Data_SetLatestTickServer(latestHost, std::atoi(latestPort.c_str()));
  Data_SetStaticFileServer(staticHost, std::atoi(staticPort.c_str()));
  g_serverSet = true;
}

// Prepares what the contract commands read: data files, log path, web paths, the contract tables
// and then the session rules. main runs it before such a command; cycle needs none of it and
// startup does its own set-up.
void LoadContracts() {
  // When servers were given, main has already done this step and set the addresses after it.
  if (!g_serverSet) File_Init(&File_TerminalDataFiles());
  File_SetLogFilePath("system/error/formula.txt");
  CFuturesInstrumentInfo::WebApiPaths_Init();
  CFuturesInstrumentInfo::Goods_Data_Init();
  TradingTimeRule_Init();
}

void PrintPeriod(const ContractPeriod& p) {
  std::printf("  %-10s %s - %s\n", p.hy.c_str(), p.startDate.c_str(), p.endDate.c_str());
}

int Info(const std::string& code) {
  InstrumentDetailInfo i;
  CFuturesInstrumentInfo::GetCodeInfo(code, i);
  // An empty name is the sign of an unknown code, since the lookup's result is judged by the
  // record it filled.
  if (i.strInstrumentName.empty()) {
    std::printf("%s: unknown contract\n", code.c_str());
    return 1;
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
  // One call fills two views of the same answer: the flat list, used for the total, and the days
  // by contract, printed one contract to a line in the order of their names.
  if (!CFuturesInstrumentInfo::CalValidateTradeDayFromDay(name, from, to, days, byContract)) {
    std::printf("%s: no trading days from %s to %s\n", name.c_str(), from.c_str(), to.c_str());
    return 1;
  }
  std::printf("%s: %zu trading days\n", name.c_str(), days.size());
  for (const auto& [contract, list] : byContract) {
    std::printf("%s (%zu):", contract.c_str(), list.size());
    for (const auto& d : list) std::printf(" %s", d.c_str());
    std::printf("\n");
  }
  return 0;
}

// Shared by bartable, bars and playback, so their times come out in one form.
std::string Clock(std::int64_t t) { return Time_TimeToString(t, 0); }

int BarTable(const std::vector<std::string>& args) {
  std::string code, date;
  int period = 0;
  // Options are read as name and value pairs, and the bound i + 1 keeps the value inside the list.
  // For "--code rb2505 --date" the loop reads one pair, the date stays empty and the check below
  // answers with the usage text.
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--code") code = args[i + 1];
    else if (args[i] == "--date") date = args[i + 1];
    else if (args[i] == "--period") period = std::atoi(args[i + 1].c_str());
    else return Usage();
  }
  // The date is checked for its length only. --period may be left out; 0 is then passed on.
  if (code.empty() || date.size() != 8 || period < 0) return Usage();
  // The table is built from a unit and a count, not from seconds, so the period is translated
  // first; both forms are printed in the heading.
  const auto [unit, count] = TradingTime_UnitForPeriod(period);
  BarTimeTable table;
  const std::string exchange = CFuturesInstrumentInfo::GetExchangeCode(code);
  // Any code but 0 means no table could be built, and is answered like a wrong call, with exit
  // code 2.
  if (TradingTime_BuildBarTable(exchange, code, date, unit, count, table) != 0) return Usage();
  std::printf("%s %s %s, %d seconds (%s %d): %zu bars\n", code.c_str(), exchange.c_str(), date.c_str(), period,
              unit.c_str(), count, table.size());
  for (const auto& [key, intervals] : table) {
    std::printf("%s", Clock(key).c_str());
    // A bar can cover several stretches of trading, printed side by side. The brackets mark them
    // as half-open: the start belongs to the stretch, the end does not.
    for (const auto& iv : intervals) std::printf("  [%s, %s)", Clock(iv.start).c_str(), Clock(iv.end).c_str());
    if (intervals.empty()) std::printf("  (no sessions)");
    std::printf("\n");
  }
  return 0;
}

// Bars of a tick file: every tick of the code through one bar builder.
int Bars(const std::vector<std::string>& args) {
  std::string ticks, code, out;
  int period = 0;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--ticks") ticks = args[i + 1];
    else if (args[i] == "--code") code = args[i + 1];
    else if (args[i] == "--period") period = std::atoi(args[i + 1].c_str());
    else if (args[i] == "--out") out = args[i + 1];
    else return Usage();
  }
  // The loop passes over a last word without a value, so the odd count is what catches it here. A
  // period below one second, or text that atoi reads as 0, is refused too.
  if (ticks.empty() || code.empty() || period < 1 || args.size() % 2) return Usage();
  std::vector<QuoteRecord> quotes;
  // The reader reports a bad file by throwing; caught here, that becomes a message and exit code
  // 1. The list is declared outside the block because the bars are built from it afterwards.
  try {
    quotes = quotepub::ReadTickCsv(ticks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mdtool: %s\n", e.what());
    return 1;
  }
  KLine builder(code, period, NOW_PRICE, 0);
  // Ticks go in by file order, and the finished rows are read from m_vecKBar after the last one.
  for (const QuoteRecord& q : quotes) {
    TickValue tick = Kline_TickFromQuote(q);
    builder.add_tick(tick);
  }
  std::string text = "time,open,high,low,close,volume,interest\n";
  // Wide enough for a row: %g writes at most 13 characters, as in -1.23457e+300, so six numbers
  // with commas and line end take up to 85, plus the time.
  char line[256];
  for (const TickValue& b : builder.m_vecKBar) {
    std::snprintf(line, sizeof line, "%s,%g,%g,%g,%g,%g,%g\n", Clock(static_cast<std::int64_t>(b.tradeTime)).c_str(),
                  b.open, b.high, b.low, b.close, b.volume, b.interest);
    text += line;
  }
  // The text is complete before anything is written, so the file is handed over in one piece and a
  // failed write is reported once, with exit code 1.
  if (out.empty()) {
    std::fputs(text.c_str(), stdout);
  } else if (!plat::WriteFileAtomic(out, text)) {
    std::fprintf(stderr, "mdtool: cannot write %s\n", out.c_str());
    return 1;
  }
  // The summary goes to stderr, so that stdout holds nothing but the CSV when no --out is given.
  std::fprintf(stderr, "%s: %zu ticks, %zu bars of %d seconds\n", code.c_str(), quotes.size(),
               builder.m_vecKBar.size(), period);
  return 0;
}

// "5f" -> 5, 'f'.
bool ParseCycle(const std::string& text, int& count, char& letter) {
  // The shortest cycle is one digit and one letter; this also keeps back() away from an empty
  // text.
  if (text.size() < 2) return false;
  letter = text.back();
  // "15f" gives 15 and 'f'. "0d" and "xd" both give the count 0 and are refused below. Both
  // outputs are written even then, so callers may use them only after a true result.
  count = std::atoi(text.substr(0, text.size() - 1).c_str());
  return count > 0 && std::string("tsfhdwmqy").find(letter) != std::string::npos;
}

// One line per file, its path and then the number of bars in it.
void PrintFiles(const std::vector<std::string>& files) {
  for (const auto& f : files) std::printf("%s %d\n", f.c_str(), Data_GetFileBarCount(f));
}

// Serves history, lastbars and playback, which share the option parsing, the file listing and the
// exit code but ask for their files in different ways. The first word is the code, and the option
// pairs follow it.
int History(const std::string& command, const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  const std::string code = args[0];
  std::string cycle, from, to;
  int count = 0;
  for (size_t i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == "--cycle") cycle = args[i + 1];
    else if (args[i] == "--from") from = args[i + 1];
    else if (args[i] == "--to") to = args[i + 1];
    else if (args[i] == "--count") count = std::atoi(args[i + 1].c_str());
    else return Usage();
  }
  int n = 0;
  char letter = 0;
  // The code plus whole pairs makes an odd number of words: "rb2505 --cycle 5f --count 10" is
  // five. An even number means an option without its value.
  if (!ParseCycle(cycle, n, letter) || args.size() % 2 == 0) return Usage();
  std::vector<std::string> files;
  bool ok = false;
  if (command == "history") {
    if (from.size() != 8 || to.size() != 8) return Usage();
    ok = Data_GetDataFromServer(n, letter, code, from, to, files, true);
  } else if (command == "lastbars") {
    if (count < 1) return Usage();
    // The request carries the question in and the answer out: the files found are read from it
    // after the call. The cycle's letter travels inside it, its number as a separate argument.
    HisDataCountRequest request{code, letter, count, {}};
    ok = Data_GetDataByCount(request, 1, n);
    files = request.files;
    // Adds up the bars of the files, so the figure can be held against the number asked for with
    // --count.
    int total = 0;
    for (const auto& f : files) total += Data_GetFileBarCount(f);
    std::printf("%d bars in %zu files\n", total, files.size());
  } else {
    // What remains is playback, since main passes no other command here.
    if (from.size() != 8 || to.size() != 8) return Usage();
    HisDataSliceRequest request{code, from, to, 0, {}, 1};
    ok = Data_GetDataFromServerFromStartTime(request, n, letter);
    files = request.files;
    // Just the first file is read back and printed bar by bar; the listing below names all of
    // them.
    if (!files.empty()) {
      std::vector<TickValue> bars;
      Data_GetFileDataToVector(files.front(), bars);
      for (const auto& b : bars)
        std::printf("%s %g %g %g %g %g\n", Clock(static_cast<std::int64_t>(b.tradeTime)).c_str(), b.open, b.high,
                    b.low, b.close, b.volume);
    }
  }
  // The files are listed before the result is looked at, so whatever a failed request did deliver
  // is still shown; the failure itself goes to stderr and gives exit code 1.
  PrintFiles(files);
  if (!ok) std::fprintf(stderr, "%s: the request failed\n", code.c_str());
  return ok ? 0 : 1;
}

int Periods(const std::string& name) {
  std::vector<ContractPeriod> periods;
  // False means the file could not be had. A readable file that does not list the name gives true
  // with an empty list, printed as 0 periods with exit code 0.
  if (!CFuturesInstrumentInfo::GetInstrumentTradeFile(name, periods)) {
    std::printf("%s: no period file\n", name.c_str());
    return 1;
  }
  std::printf("%s: %zu periods\n", name.c_str(), periods.size());
  for (const auto& p : periods) PrintPeriod(p);
  return 0;
}

int Holidays(const std::string& from, const std::string& to) {
  // A date that cannot be read comes back as 0, which sends the call to the usage text.
  const TimeValue a = Time_ParseCompactDate(from), b = Time_ParseCompactDate(to);
  if (a == 0 || b == 0) return Usage();
  // Both end dates count, and the days come out in time order because the map is sorted by day.
  for (const auto& [day, text] : CFuturesInstrumentInfo::GetHolidayMap())
    if (day >= a && day <= b) std::printf("%s %s\n", Time_TimeToString(day, 4).c_str(), text.c_str());
  return 0;
}

// One word translates seconds into a count and unit; two words, the second a single character, go
// the other way.
int Cycle(const std::vector<std::string>& args) {
  if (args.size() == 1) {
    int count = 0;
    // Stays 0 when the seconds are no cycle length, which is what the test after the call looks
    // for.
    char unit = 0;
    const int seconds = std::atoi(args[0].c_str());
    Cycle_SecondsToValueUnit(seconds, count, unit);
    if (!unit) {
      std::printf("%d: not a cycle length\n", seconds);
      return 1;
    }
    std::printf("%d seconds = %d %c (%s)\n", seconds, count, unit, Cycle_SecondsToText(seconds).c_str());
    return 0;
  }
  if (args.size() == 2 && args[1].size() == 1) {
    std::printf("%d\n", Cycle_ValueUnitToSeconds(std::atoi(args[0].c_str()), args[1][0]));
    return 0;
  }
  return Usage();
}

// The start of a program: data files registered, outdated downloads dropped,
// configuration files refreshed. The servers given on the command line win
// over config.ini and the built-in business host.
int Startup() {
  File_SetLogFilePath("system/error/formula.txt");
  // Must come before ApplyServers. main has applied the command-line addresses once already, but
  // the settings read here bring their own, so they are set again on top.
  UI_FileSettingInit(File_GetBuiltinBusinessHost());
  ApplyServers();
  // The result drives the rest: deleted names the dropped data files, and configRefreshed decides
  // the exit code.
  const UpdateFileCheck check = UI_NeedToUpdateFile();
  std::printf("history cache emptied\n");
  for (const auto& file : check.deleted) std::printf("deleted %s (changed on the server)\n", file.c_str());
  if (check.deleted.empty()) std::printf("no data file changed on the server\n");
  // Shows what is on disk after the check, whether or not the refresh succeeded.
  for (const char* file : {"config/tradingtimerule.json", "config/InstrumentConfigSim.zip",
                           "config/InstrumentConfigSim.json", "config/marginConfig.json",
                           "config/CommissionConfig.json", "config/broke.zip", "config/broke.json",
                           "config/codeTime.txt"}) {
    // With an error code file_size does not throw, so an absent file becomes a line of the list
    // and the loop goes on.
    std::error_code ec;
    const auto size = std::filesystem::file_size(File_GetFullPath(file), ec);
    if (ec) std::printf("%-32s missing\n", file);
    else std::printf("%-32s %ju bytes\n", file, static_cast<std::uintmax_t>(size));
  }
  // Tested after the listing, so the sizes of the copies in use are printed in either case.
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
  // The decimal sign and local dates depend on settings of the whole process, so both are fixed
  // before any argument is read.
  plat::PinNumericLocale();
  plat::SetProcessTimeZone(plat::kDefaultTimeZone);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Recognised as the first option only. The path is made absolute now, so a relative one counts
  // from the folder the program was started in.
  if (args.size() >= 2 && args[0] == "--dir") {
    plat::SetProgramDirOverride(std::filesystem::absolute(args[1]).lexically_normal().string());
    args.erase(args.begin(), args.begin() + 2);
  }
  // Takes these options in any order until another word comes up, which is then the command; later
  // words belong to that command. An option given twice keeps its last value.
  while (args.size() >= 2 && (args[0] == "--server" || args[0] == "--web-server" || args[0] == "--tick-server" ||
                              args[0] == "--latest-server" || args[0] == "--static-server" || args[0] == "--now")) {
    if (args[0] != "--now") {
      // The last colon divides host and port, so [::1]:8080 gives [::1] and 8080.
      const auto colon = args[1].rfind(':');
      if (colon == std::string::npos) return Usage();
      g_servers[args[0]] = {args[1].substr(0, colon), args[1].substr(colon + 1)};
    } else {
      const std::time_t t = static_cast<std::time_t>(Time_ParseCompactDateTime(args[1]));
      if (t <= 0) return Usage();
      // The clock stands still at this moment for the whole run. The time is captured by value
      // because t ends with this pass of the loop.
      Md_SetClock([t] { return t; });
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  // Runs ahead of the command, so the addresses are in place when LoadContracts makes its first
  // calls.
  if (!g_servers.empty()) {
    File_Init(&File_TerminalDataFiles());
    ApplyServers();
  }
  if (args.empty()) return Usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "cycle") return Cycle(args);
  if (command == "startup" && args.empty()) return Startup();
  // The comma runs LoadContracts first and returns the command's own result. A wrong number of
  // words fails the condition and falls through to the usage text at the end.
  if (command == "info" && args.size() == 1) return LoadContracts(), Info(args[0]);
  if (command == "periods" && args.size() == 1) return LoadContracts(), Periods(args[0]);
  if (command == "holidays" && args.size() == 2) return LoadContracts(), Holidays(args[0], args[1]);
  if (command == "days" && args.size() == 3) return LoadContracts(), Days(args[0], args[1], args[2]);
  // This command and the ones below check their own options, so no word count is tested here.
  if (command == "bartable") return LoadContracts(), BarTable(args);
  if (command == "bars") return LoadContracts(), Bars(args);
  if (command == "history" || command == "lastbars" || command == "playback") return LoadContracts(), History(command, args);
  return Usage();
}
