/*
 * Turns parsed command-line options into one PNG: the option parsers fill an Options, Run hands it
 * to a Job, and the Job loads everything before it paints anything. Load reads the bars first,
 * since the contract's decimals, the minute-chart days, the formula runs and the volume columns
 * are all worked out from them. What it builds (K-line block, one block for each module, volume
 * block) is added to a CStockGraph, and some blocks point straight at vectors the Job owns.
 * Painting takes one pass, or two when sample tools are asked for, because these are placed by the
 * bar range and price range the first pass leaves in the graph. Failures travel back as an exit
 * status plus an error text, and the output file is written last.
 */
#include "render_job.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "chart/chart_style.h"
#include "chart/chart_tools.h"
#include "canvas/qt_canvas.h"
#include "formula/SysFunction.h"
#include "formula/formula.h"
#include "formula/loader.h"
#include "formula/bars.h"
#include "marketdata/instrumentconfig.h"
#include "marketdata/kline.h"
#include "platform/format.h"
#include "platform/installdir.h"
#include "marketdata/tick_csv.h"
#include "platform/codepage.h"
#include "platform/fileio.h"
#include "platform/ini.h"
#include "strategyhost/indicatorinfo.h"

namespace chartrender {
namespace {

// The --size check holds both sides to this range; Paint allocates the image from them without
// testing again.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
// 49: one byte of the 50-byte field stays free for the terminating zero.
constexpr std::size_t kNameBytes = sizeof(IndicatorInfo::name) - 1;

// The host's call-backs as far as a chart needs them: drawing records go to
// the strategy host's store; the other entries are not served.
double OnTradeHandle(int code, const void* data) {
  // A drawing record is passed on only when there is data behind it; any other code is ignored,
  // yet still answered with 1.
  if (code == HANDLE_DRAW && data != nullptr) {
    const auto* record = static_cast<const TradeHandleRecord*>(data);
    Pm_AddDrawRecord(record->text, record->id, record->time);
  }
  return 1;
}
// The constructor of Job hands out this table's address, so it has to outlive every Job; at
// namespace scope it does.
const ExternFunTable kHostTable{nullptr, nullptr, OnTradeHandle, nullptr};

// A name cut to the block's 49 bytes at a character boundary.
void CopyName(char (&target)[50], const std::string& text) {
  // `end` is the last character boundary that still fits. Seventeen three-byte characters make 51
  // bytes: the sixteenth ends at 48, the next would end at 51 and stops the loop, so 48 bytes and
  // the zero are copied. Bytes of the target after the zero keep their old content.
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i;
    plat::NextUtf8CodePoint(text, next);
    if (next > kNameBytes) break;
    end = i = next;
  }
  std::memcpy(target, text.data(), end);
  target[end] = '\0';
}

// The chart's period as a count of one of the title line's units.
void CycleOf(int period, int& value, int& unit) {
  value = 1;
  unit = 0;  // ticks
  // Zero must leave here: it is divisible by every unit and would otherwise come out as 0 of the
  // largest one.
  if (period <= 0) return;
  // Units run from large to small and the first that divides evenly wins: 7200 gives 2 of 3600,
  // 5400 is no whole number of 3600 and gives 90 of 60. The final 1 divides everything, so the
  // loop ends with a result for every positive period.
  for (const int u : {25920000, 2592000, 432000, 86400, 3600, 60, 1}) {
    if (period % u == 0) {
      value = period / u;
      unit = u;
      return;
    }
  }
}

// True when `p` is written whole with `d` decimals.
bool WholeWithDecimals(double p, int d) {
  // Binary fractions are rarely exact, so the scaled value is compared with its nearest integer
  // under a small tolerance that grows with the value. For 3500.2, d = 0 leaves 0.2 over and
  // fails, while d = 1 gives about 35002 and passes.
  const double scaled = p * std::pow(10.0, d);
  return std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, std::fabs(scaled));
}

// The fewest decimals (up to 4) that write every price of the bars.
int PriceDecimals(const std::vector<TickValue>& bars) {
  // One price that needs more decimals rules `d` out for all bars: 3500 and 3500.25 together give
  // 2. Without bars nothing objects and the answer is 0; prices that need more than 4 decimals
  // still get 4.
  for (int d = 0; d < 4; ++d) {
    bool whole = true;
    for (const TickValue& b : bars) {
      for (const double p : {b.open, b.high, b.low, b.close}) whole = whole && WholeWithDecimals(p, d);
      if (!whole) break;
    }
    if (whole) return d;
  }
  return 4;
}

// The decimals of a price tick (0.2 -> 1, 0.005 -> 3), at most 6.
int TickDecimals(double tick) {
  // Stops at the first count that fits: 0.25 fails with 0 and 1 decimals and gives 2.
  int d = 0;
  while (d < 6 && !WholeWithDecimals(tick, d)) ++d;
  return d;
}

// Serves as the test that tells binary bar records from text in ReadBarFile.
bool HasNul(const std::string& bytes) { return bytes.find('\0') != std::string::npos; }

// Checks the bars from index `from` on and stops at the first bad one. The record number in the
// message starts at 1 and counts from `from`, so it matches a position in the file when the file's
// bars begin there.
bool CheckRecords(const std::string& path, const std::vector<TickValue>& bars, std::size_t from, std::string& error) {
  for (std::size_t i = from; i < bars.size(); ++i) {
    const TickValue& b = bars[i];
    const std::string where = path + ": record " + std::to_string(i - from + 1) + ": ";
    if (!std::isfinite(b.tradeTime) || b.tradeTime < 0) {
      error = where + "the bar has no valid time";
      return false;
    }
    // Infinities are refused along with NaN, since one such value would spoil the price range and
    // the decimal count taken from the bars.
    for (const double v : {b.open, b.high, b.low, b.close, b.volume, b.interest}) {
      if (!std::isfinite(v)) {
        error = where + "the bar holds a value that is not a number";
        return false;
      }
    }
    // Equal times pass; only a step backwards is refused. The first record has no predecessor
    // here, and Load compares it with the files read earlier.
    if (i > from && b.tradeTime < bars[i - 1].tradeTime) {
      error = where + "the bar is earlier than the one before it";
      return false;
    }
  }
  return true;
}

// Tests a scheme before it reaches Graph_LoadColorScheme, whose call in Load yields no status to
// act on. The ReadDataFile call is there for its error text; the content is then parsed from the
// path by IniFile.
bool CheckScheme(const std::string& path, std::string& error) {
  if (!plat::ReadDataFile(path, plat::kMaxDataFileBytes, error)) return false;
  plat::IniFile ini;
  ini.Load(path);
  if (ini.Keys("StockGraph").empty()) {
    error = path + ": no [StockGraph] section with colours";
    return false;
  }
  return true;
}

}  // namespace

// --- options ---

bool ParseIndicatorSpec(const std::string& text, IndicatorSpec& spec, std::string& error) {
  // Splits "ma.so@2=MA" into module "ma.so", window 2 and name "MA". The first '=' is cut off
  // before '@' is looked for, so a name may itself contain '@' or further '='. On failure `spec`
  // can be partly filled and must not be used.
  spec = IndicatorSpec{};
  const auto eq = text.find('=');
  std::string left = text.substr(0, eq);
  if (eq != std::string::npos) {
    spec.name = text.substr(eq + 1);
    if (spec.name.empty()) {
      error = "\"" + text + "\": the name after '=' is empty";
      return false;
    }
    if (spec.name.size() > kNameBytes || !plat::IsValidUtf8(spec.name)) {
      error = "\"" + text + "\": the name must be UTF-8 text of at most " + std::to_string(kNameBytes) + " bytes";
      return false;
    }
  }
  // "@WINDOW" is the part after the last '@' when it holds only digits.
  if (const auto at = left.rfind('@'); at != std::string::npos) {
    // A path such as "a@b/ma.so" has other text after its last '@', so it stays whole as the
    // module. "ma.so@" has nothing there and is refused as a missing window number.
    const std::string digits = left.substr(at + 1);
    const bool number = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (digits.empty() || number) {
      // The length test comes before std::stoi, so a long run of digits is reported as a bad
      // window instead of throwing out of range.
      if (!number || digits.size() > 2 || std::stoi(digits) > static_cast<int>(kMaxChartSubWindows)) {
        error = "\"" + text + "\": the window must be 0 (the main window) to " + std::to_string(kMaxChartSubWindows);
        return false;
      }
      spec.window = static_cast<unsigned>(std::stoi(digits));
      left.resize(at);
    }
  }
  if (left.empty()) {
    error = "\"" + text + "\": no module file";
    return false;
  }
  spec.module = left;
  return true;
}

// Accepts "all" or a comma list such as "1,8,100". Order and duplicates are kept, so a tool listed
// twice is placed twice on the same spot. After a failure `tools` holds the entries read before
// the bad one, which is why the command-line check parses into a throwaway vector.
bool ParseToolList(const std::string& text, std::vector<int>& tools, std::string& error) {
  tools.clear();
  if (text == "all") {
    for (int tool = 1; tool <= 20; ++tool) tools.push_back(tool);
    // Relies on the signal kinds being consecutive values from kSignalLongOpen to
    // kSignalShortToLong; the range test below does too.
    for (int kind = kSignalLongOpen; kind <= kSignalShortToLong; ++kind) tools.push_back(kind);
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // An empty part, as in "1,,2" or after a trailing comma, is not a number; it becomes -1 and is
    // refused. Three digits at most keep std::stoi within range.
    const bool digits = !part.empty() && part.size() <= 3 && part.find_first_not_of("0123456789") == std::string::npos;
    const int v = digits ? std::stoi(part) : -1;
    if (!ToolShapeOf(v) && !(v >= kSignalLongOpen && v <= kSignalShortToLong)) {
      error = "\"" + text + "\": expected all, or tools 1 to 20 and signal kinds 100 to 105 separated by commas";
      return false;
    }
    tools.push_back(v);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Reads "X,Y" and writes `point` only when both halves are good. A third number, as in "1,2,3",
// leaves a comma in the second half and fails the digit test. The point is not compared with the
// picture size.
bool ParseCrossPoint(const std::string& text, gdi::POINT& point) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  const auto coordinate = [](const std::string& s) {
    // -1 marks a bad coordinate, which is unambiguous because a minus sign is not a digit and no
    // accepted text can yield a negative value.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(s);
  };
  const int x = coordinate(text.substr(0, comma));
  const int y = coordinate(text.substr(comma + 1));
  if (x < 0 || y < 0) return false;
  point = gdi::POINT{x, y};
  return true;
}

// Binds each option to a field of `o` by reference, so `o` has to live until parsing is over.
// CLI11 runs an option's check before its callback; the callbacks of --size, --tools, --cross and
// --indicator therefore parse text already accepted and leave errors to the checks.
void AddCommandLine(CLI::App& app, Options& o) {
  // With allow_extra_args(false) each --bars takes one value, so several files need the option
  // repeated; --indicator works the same way.
  app.add_option("--bars", o.bars,
                 "bar file, appended in order (repeatable): comma-separated text as formularun reads it, "
                 "or 120-byte bar records")
      ->required()
      ->allow_extra_args(false)
      ->default_str("")
      ->type_name("FILE");
  app.add_option("--code", o.code,
                 "contract code of the chart (default: the bars' own, else TEST); a contract of the installation's "
                 "list (config/InstrumentConfigSim.json) shows its name, exchange, price decimals and tick from there, "
                 "any other one its code, \"--\" for the exchange and decimals and tick guessed from its bars")
      ->check([](const std::string& v) { return !v.empty() && v.size() < 32 ? "" : "1 to 31 characters"; })
      ->type_name("CODE");
  app.add_option("--period", o.period, "bar period in seconds")
      ->check(CLI::Range(0, 25920000 * 10))
      ->type_name("SECONDS");
  app.add_option_function<std::vector<std::string>>(
         "--indicator",
         [&o](const std::vector<std::string>& values) {
           for (const std::string& v : values) {
             IndicatorSpec spec;
             std::string error;
             if (ParseIndicatorSpec(v, spec, error)) o.indicators.push_back(spec);
           }
         },
         "formula module run bar by bar over the bars, in window 0 (main) to 8, named NAME "
         "(default: the module's Chinese name, else its class name) (repeatable)")
      ->check(CLI::Validator(
          [](std::string& v) {
            IndicatorSpec spec;
            std::string error;
            return ParseIndicatorSpec(v, spec, error) ? std::string() : error;
          },
          ""))
      ->allow_extra_args(false)
      ->type_name("MODULE.so[@WINDOW][=NAME]");
  // Set through a callback so that an option not given stays distinct from window 0, which is a
  // valid choice.
  app.add_option_function<unsigned>(
         "--volume", [&o](unsigned window) { o.volumeWindow = window; },
         "the bars' volumes as columns in this window (0 the main window, 1 to 8)")
      ->check(CLI::Range(0u, kMaxChartSubWindows))
      ->type_name("WINDOW");
  app.add_option("--type", o.type, "0 K-line, 1 minute chart, 2 close line, 3 plain curves")->check(CLI::Range(0, 3));
  app.add_option_function<std::string>(
         "--size",
         [&o](const std::string& v) {
           // Needs no test for a missing 'x' or for non-digits: the check below has turned such
           // text away, and std::stoi would throw on it.
           const auto x = v.find('x');
           o.width = std::stoi(v.substr(0, x));
           o.height = std::stoi(v.substr(x + 1));
         },
         "picture size in pixels")
      ->check(CLI::Validator(
          [](std::string& v) {
            const auto x = v.find('x');
            const auto side = [](const std::string& s) {
              if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return -1;
              return std::stoi(s);
            };
            const int w = x == std::string::npos ? -1 : side(v.substr(0, x));
            const int h = x == std::string::npos ? -1 : side(v.substr(x + 1));
            if (w < kMinSide || w > kMaxSide || h < kMinSide || h > kMaxSide) {
              return "\"" + v + "\": expected WIDTHxHEIGHT, each " + std::to_string(kMinSide) + " to " +
                     std::to_string(kMaxSide);
            }
            return std::string();
          },
          ""))
      ->default_str("1200x700")
      ->type_name("WxH");
  app.add_option("--scheme", o.scheme, "colour-scheme file (section StockGraph); default: the built-in colours")
      ->type_name("FILE");
  app.add_option_function<std::string>(
         "--tools",
         [&o](const std::string& v) {
           std::string error;
           ParseToolList(v, o.tools, error);
         },
         "drawn items over the visible bars of the K-line chart: one of each drawing tool (1 to 20) and "
         "signal kind (100 to 105) listed, or all of them")
      ->check(CLI::Validator(
          [](std::string& v) {
            std::vector<int> tools;
            std::string error;
            return ParseToolList(v, tools, error) ? std::string() : error;
          },
          ""))
      ->type_name("all|LIST");
  app.add_option_function<std::string>(
         "--cross",
         [&o](const std::string& v) {
           gdi::POINT p;
           if (ParseCrossPoint(v, p)) o.cross = p;
         },
         "show the cross-hair (with its data window) at this point of the picture")
      ->check(CLI::Validator(
          [](std::string& v) {
            gdi::POINT p;
            return ParseCrossPoint(v, p) ? std::string() : "\"" + v + "\": expected X,Y in pixels";
          },
          ""))
      ->type_name("X,Y");
  app.add_flag("--invert", o.invert, "values upside down (the price axis turned over)");
  app.add_option("--days", o.days,
                 "minute chart: the trading days shown, the newest last (segments from the code's trading "
                 "times in config/tradingtimerule.json)")
      ->check(CLI::Range(1, 30))
      ->type_name("N");
  app.add_flag("--panel", o.panel, "show the quote side panel");
  app.add_option("--ticks", o.ticks,
                 "quotes for the side panel: the last 40 of the chart's contract in a tick CSV file "
                 "(code,exchange,time,last,volume,...) pushed as the chart receives them")
      ->type_name("FILE");
  app.add_option("--out", o.out, "the PNG to write")->required()->type_name("FILE.png");
  app.footer(
      "Exit status: 0 picture written; 2 misuse (unknown option, bad value, a window above 8,\n"
      "a bad size, --tools on another chart than the K-line chart); 3 an input file refused (not a regular\n"
      "file, or above 4 GiB: never opened), or a bar or scheme file missing or malformed; 4 a module the loader\n"
      "refuses; 5 the picture cannot be written. Nothing is written unless the run succeeds.");
}

// --- input files ---

std::optional<std::string> RefusedInputFile(const Options& options) {
  // Gathers every input path and tests them all before any is read, so a bad tick file is reported
  // before the bars are loaded. Modules are included, as loading one runs its code. The first
  // refusal is returned; std::nullopt means no objection.
  std::vector<std::string> paths = options.bars;
  for (const IndicatorSpec& spec : options.indicators) paths.push_back(spec.module);
  for (const std::string* path : {&options.scheme, &options.ticks})
    if (!path->empty()) paths.push_back(*path);
  for (const std::string& path : paths)
    if (auto refused = plat::RefusedDataFile(path, plat::kMaxDataFileBytes)) return refused;
  return std::nullopt;
}

// --- bars ---

bool ReadBarFile(const std::string& path, std::vector<TickValue>& bars, std::string& error) {
  const auto bytes = plat::ReadDataFile(path, plat::kMaxDataFileBytes, error);
  if (!bytes) return false;
  // A file without a zero byte is read as text, which includes an empty file.
  if (!HasNul(*bytes)) return formula_host::ReadBarsFile(path, bars, error);
  // Bar records hold their code's padding zeros; text never does.
  if (bytes->size() % sizeof(TickValue) != 0) {
    error = path + ": " + std::to_string(bytes->size()) + " bytes are no whole number of " +
            std::to_string(sizeof(TickValue)) + "-byte bar records";
    return false;
  }
  // Read into a local vector and moved out at the end, so the caller's bars stay as they were when
  // a record is refused.
  std::vector<TickValue> out;
  if (!Kline_ReadBarFile(path, out)) {
    error = path + ": cannot read";
    return false;
  }
  if (!CheckRecords(path, out, 0, error)) return false;
  bars = std::move(out);
  return true;
}

// --- minute chart days ---

namespace {

std::string DateText(const std::tm& tm) {
  return plat::Format("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

// Finds the trading day of each bar and lists the sessions of those days, oldest first, as
// segments. Without bars it succeeds with 0 days and an empty `lastDay`. The hour test uses local
// time, so the process time zone has to be set beforehand, as main does.
bool MinuteSegmentsOf(const std::vector<TradingTimeRule>& rules, const std::string& code,
                      const std::vector<TickValue>& bars, std::vector<MinuteSegment>& segments, int& days,
                      std::string& lastDay, std::string& error) {
  constexpr int kEvening = 18;  // from this hour a bar trades for the next day
  constexpr int kLongestBreak = 10;
  std::vector<std::string> dates;
  SessionTimes sessions;
  // Also fills the shared `sessions`, which is why it clears it first.
  const auto hasSessions = [&](const std::tm& day) {
    sessions.clear();
    return TradingTimeRule_GetDaySessions(rules, "", code, DateText(day), sessions) > 0;
  };
  const auto nextDay = [](std::tm& day) {
    // std::mktime turns an overflowing day, such as the 32nd, into a real date; tm_isdst = -1 lets
    // it work out daylight saving for the new day.
    day.tm_mday += 1;
    day.tm_isdst = -1;
    std::mktime(&day);
  };
  for (const TickValue& bar : bars) {
    const auto t = static_cast<std::time_t>(bar.tradeTime);
    std::tm day{};
    localtime_r(&t, &day);
    const bool evening = day.tm_hour >= kEvening;
    // Noon keeps the date steady: a daylight-saving shift of an hour cannot push it into a
    // neighbouring day.
    day.tm_hour = 12;
    day.tm_min = day.tm_sec = 0;
    // If the rules give weekends no sessions, a Friday bar at 21:00 moves to Saturday here and on
    // to Monday below. A bar at 01:00 on Saturday keeps its own date at this step and reaches
    // Monday as well, so both halves of one night share a day.
    if (evening) nextDay(day);
    // Over the weekend and holidays to the next day with sessions.
    for (int tries = 0; !hasSessions(day); ++tries) {
      // The starting day and up to ten days after it are tried. The limit ends the search for a
      // code the rules do not know.
      if (tries == kLongestBreak) {
        error = code + ": no trading times for the bar at " + DateText(day) + " (config/tradingtimerule.json)";
        return false;
      }
      nextDay(day);
    }
    // Only the last date is compared, so a day is listed once as long as the bars are in time
    // order.
    if (dates.empty() || dates.back() != DateText(day)) dates.push_back(DateText(day));
  }
  segments.clear();
  for (const std::string& date : dates) {
    sessions.clear();
    TradingTimeRule_GetDaySessions(rules, "", code, date, sessions);
    for (const auto& [start, end] : sessions) segments.push_back(MinuteSegment{start, end});
  }
  days = static_cast<int>(dates.size());
  lastDay = dates.empty() ? std::string() : dates.back();
  return true;
}

// --- the job ---

struct Job::Indicator {
  // Members are destroyed in reverse order: the instance goes before this reference to its module,
  // so the module's code is still loaded when the instance is torn down.
  std::shared_ptr<formula::FormulaModule> module;
  std::unique_ptr<formula::FormulaInstance> instance;
  // Comes from Bind and is not freed here.
  FormulaDataFunClass* data = nullptr;
  IndicatorInfo info;
};

Job::Job() : m_sys(std::make_unique<SysFunction>()) { m_sys->SetExternFun(&kHostTable); }
Job::~Job() = default;

// Loads one module, runs it over all bars and keeps it in m_indicators. It needs m_bars, m_graph
// with its contract, and the colour scheme in place, and is called with the host lock held. On any
// failure the half-built indicator is dropped and kExitBadModule returned.
int Job::LoadIndicator(const IndicatorSpec& spec, int policyId, std::string& error) {
  auto ind = std::make_unique<Indicator>();
  ind->module = formula::FormulaModule::Load(spec.module, error);
  if (!ind->module) {
    error = spec.module + ": " + error;
    return kExitBadModule;
  }
  ind->instance = formula::FormulaInstance::Create(ind->module, m_sys.get(), error);
  if (!ind->instance) {
    error = spec.module + ": " + error;
    return kExitBadModule;
  }
  FormulaBase& f = *ind->instance->Formula();
  f.m_hrType = HIS_DATA;
  f.m_handleDatahrType = HIS_DATA;
  f.m_PolicyId = policyId;

  // The strategy host's order: describe the lines and parameters, clear,
  // set the parameters, bind the data, then run bar by bar.
  IndicatorInfo& info = ind->info;
  // The name given on the command line comes first, then the module's Chinese name, then its class
  // name. The last two have no length check, so CopyName may shorten them.
  CopyName(info.name, !spec.name.empty()         ? spec.name
                      : !f.m_fomulaChName.empty() ? f.m_fomulaChName
                                                  : f.m_fomulaName);
  std::memcpy(info.chName, info.name, sizeof info.name);
  info.numShowRect = spec.window;
  info.policyId = policyId;
  info.indicatorID = policyId;
  Pm_FillIndicatorLines(info, f, policyId);
  Pm_FillIndicatorParams(info, f, "");
  ind->instance->Clear();
  // The values come from the block Pm_FillIndicatorParams has just filled, so what the block shows
  // and what the formula computes with agree.
  std::vector<double> values;
  for (int i = 0; i < info.nArryParSize; ++i) values.push_back(info.arryPar[i].par);
  ind->instance->SetParams(values);

  const ChartStyle& style = Graph_Style();
  // Only the first five lines take scheme colours; further ones keep what Pm_FillIndicatorLines
  // gave them.
  for (int i = 0; i < std::min(info.nArryTargetSize, 5); ++i) info.arryTarget[i].lcolor = style.m_line[i];
  if (m_options.type == 3 && info.nArryTargetSize > 0 && info.arryTarget[0].targetStyle == DRAW_CURVE) {
    info.arryTarget[0].targetStyle = DRAW_NO;  // the plain-curve chart draws each indicator's first line
  }

  FormulaDataFunClass descriptor;
  descriptor.SetInfo(m_graph->m_instr.contractCode, m_options.period, NOW_PRICE, nullptr);
  ind->data = ind->instance->Bind(descriptor);
  if (ind->data == nullptr) {
    error = spec.module + ": the module refused the data binding";
    return kExitBadModule;
  }
  // Set before the first Execute, so the formula has the contract's details from bar one.
  ind->data->m_instrumentDetailInfo = m_graph->m_instr.detail;
  // One bar is added, then the formula runs, so at bar i it has been given bars 0 to i and no
  // later ones. Appending all bars first would let it see the future.
  for (const TickValue& bar : m_bars) {
    FormulaData_AppendHistoryBar(*ind->data, bar);
    ind->instance->Execute();
  }
  // Stored by unique_ptr, so the address of `info` stays the same when the vector grows; Load
  // passes that address to the graph.
  m_indicators.push_back(std::move(ind));
  return 0;
}

// Builds the whole chart from the options and returns 0 or the exit status, with the reason in
// `error`. Bars, indicators and volume points are appended and never cleared, so a Job takes one
// Load.
int Job::Load(const Options& options, std::string& error) {
  m_options = options;
  if (!options.tools.empty() && options.type != 0) {
    error = "--tools: drawn items show on the K-line chart (--type 0) only";
    return 2;
  }
  if (auto refused = RefusedInputFile(options)) {
    error = std::move(*refused);
    return kExitBadFile;
  }
  for (const std::string& path : options.bars) {
    std::vector<TickValue> bars;
    if (!ReadBarFile(path, bars, error)) return kExitBadFile;
    // Files must follow each other in time, but one may start at the very time the last ended.
    // Empty files are skipped by the test.
    if (!bars.empty() && !m_bars.empty() && bars.front().tradeTime < m_bars.back().tradeTime) {
      error = path + ": its first bar is earlier than the last bar of the files before it";
      return kExitBadFile;
    }
    m_bars.insert(m_bars.end(), bars.begin(), bars.end());
  }
  if (!options.scheme.empty()) {
    // The scheme is loaded before the graph is built and before Graph_Style() is asked for line
    // colours.
    const std::string scheme = std::filesystem::absolute(options.scheme).string();
    if (!CheckScheme(scheme, error)) return kExitBadFile;
    Graph_LoadColorScheme(scheme);
  }

  ChartSetup setup;
  setup.imageLoader = gdi::LoadImageFile;
  m_graph = std::make_unique<CStockGraph>(setup);
  CStockGraph& g = *m_graph;
  std::string code = options.code;
  if (code.empty() && !m_bars.empty()) {
    const char* own = m_bars.front().instrumentCode;
    // strnlen stops at the end of the field, so a code that fills it without a closing zero is
    // read correctly.
    code.assign(own, strnlen(own, sizeof m_bars.front().instrumentCode));
  }
  if (code.empty()) code = "TEST";
  g.m_instr.contractCode = code;
  g.m_instr.contractName = code;
  g.m_instr.detail.strInstrumentName = code;
  // A contract of the installation's list has its name, exchange and tick
  // from there; any other one is named by its code, its tick guessed from its bars.
  InstrumentConfigInfo listed;
  g_pInstrumentClass->ReadInstrumentConfigSim();
  // An entry with an unusable tick or no exchange name counts as not listed, and all values then
  // come from the guess below.
  if (g_pInstrumentClass->GetInstrumentInfo(code, listed) && std::isfinite(listed.dPriceTick) &&
      listed.dPriceTick > 0 && !listed.strExchangeName.empty()) {
    // An entry without a name keeps the code, set above, as its name.
    if (!listed.strCodeName.empty()) g.m_instr.contractName = g.m_instr.detail.strInstrumentName = listed.strCodeName;
    g.m_instr.marketCode = listed.strExchangeId;
    g.m_instr.marketName = listed.strExchangeName;
    g.m_instr.unitChange = listed.dPriceTick;
    g.m_instr.nDot = TickDecimals(listed.dPriceTick);
    g.m_instr.detail.strExchangeCode = listed.strExchangeId;
    g.m_instr.detail.strExchangeName = listed.strExchangeName;
  } else {
    g.m_instr.marketCode.clear();
    g.m_instr.marketName = "--";
    g.m_instr.nDot = PriceDecimals(m_bars);
    // The guessed tick is one unit of the last decimal: 1 decimal gives 0.1, and 0 decimals give
    // 1.
    g.m_instr.unitChange = std::pow(10.0, -g.m_instr.nDot);
  }
  g.m_instr.detail.dMinChange = g.m_instr.unitChange;
  CycleOf(options.period, g.m_nCycleValue, g.m_nCycleUnit);
  g.m_bInvertY = options.invert;
  g.m_bShowQuotation = options.panel;
  // Has to follow the contract set-up, because the trading times are looked up by contractCode;
  // LoadTicks below filters quotes by the same code.
  if (options.type == 1) {
    if (const int rc = LoadMinuteDays(error)) return rc;
  }
  if (!options.ticks.empty()) {
    if (const int rc = LoadTicks(error)) return rc;
  }
  if (options.cross) {
    g.m_bShowCross = true;
    g.m_ptCursor = *options.cross;
  }

  // Held until Load returns, so it covers loading the modules and running them over the bars.
  // PaintOn takes the lock for itself later.
  std::lock_guard host(Pm_HostLock());
  const auto add = [&](IndicatorInfo* info) {
    if (options.type == 1) {
      g.AddMinuteIndicator(info, code);
    } else {
      g.AddKlineIndicator(info, code);
    }
  };
  // The K-line block is added first, then the modules in command-line order, then the volume.
  if (options.type != 3) {
    // The chart's own bars: the K-line indicator.
    m_kline = std::make_unique<IndicatorInfo>();
    CopyName(m_kline->name, "K线");
    CopyName(m_kline->chName, "K线");
    IndicatorProperty line;
    CopyName(line.name, "K线");
    line.targetStyle = DRAW_K_LINE;
    // The line refers to m_bars itself, so the vector has to stay in place for as long as the
    // chart is painted.
    line.KBarTypeVecPtr = &m_bars;
    m_kline->arryTarget_push_back(line);
    add(m_kline.get());
  }
  // Numbered from 1 in command-line order, so the same module given twice yields two indicators
  // with different ids.
  int policyId = 1;
  for (const IndicatorSpec& spec : options.indicators) {
    if (const int rc = LoadIndicator(spec, policyId++, error)) return rc;
    add(&m_indicators.back()->info);
  }
  if (options.volumeWindow) {
    for (const TickValue& bar : m_bars) m_volumePoints.emplace_back(bar.tradeTime, bar.volume, -1);
    m_volume = std::make_unique<IndicatorInfo>();
    CopyName(m_volume->name, "Vol 成交量");
    CopyName(m_volume->chName, "Vol 成交量");
    m_volume->numShowRect = *options.volumeWindow;
    IndicatorProperty line;
    CopyName(line.name, "VOL");
    line.targetStyle = DRAW_CURVE;
    line.lstyle = LINE_TYPE_COARSE_COLUMN1;
    line.lcolor = Graph_Style().m_line[0];
    line.CurveTypeVecPtr = &m_volumePoints;
    m_volume->arryTarget_push_back(line);
    add(m_volume.get());
  }
  return 0;
}

// Both Paint overloads end here. Margins are measured on the same canvas before the drawing, which
// then covers the whole picture from 0,0.
void Job::PaintOn(gdi::Canvas& dc) {
  // The paint reads the indicators' results under the host's lock, as the chart control does.
  std::lock_guard host(Pm_HostLock());
  m_graph->MeasureMargins(dc, m_options.type);
  m_graph->DrawChart(m_options.type, dc, gdi::RECT{0, 0, m_options.width, m_options.height});
}

void Job::PaintInto(QImage& image) {
  // A new QImage holds undefined pixels, and on a second pass this also wipes out the first.
  image.fill(Qt::black);
  QPainter painter(&image);
  {
    gdi::QtCanvas dc(painter);
    PaintOn(dc);
  }
  painter.end();
}

// Prepares the minute chart from the trading-time rules kept beside the program. Missing,
// unreadable and empty rules all end in kExitBadFile, since without sessions there are no segments
// to draw.
int Job::LoadMinuteDays(std::string& error) {
  const std::string path = plat::ProgramDir() + "/config/tradingtimerule.json";
  const auto rules = TradingTimeRule_Load(path);
  if (!rules || rules->empty()) {
    error = path + ": no trading-time rules can be read";
    return kExitBadFile;
  }
  CStockGraph& g = *m_graph;
  int days = 0;
  if (!MinuteSegmentsOf(*rules, g.m_instr.contractCode, m_bars, g.m_arryMinuteSeg, days, g.m_strTradingDay, error)) {
    return kExitBadFile;
  }
  g.m_nMinuteDayCount = days;
  // No more days are shown than the bars cover, and at least one: --days 5 over three days of bars
  // gives 3, and with no bars at all it gives 1.
  g.m_nMinuteDays = std::min(m_options.days, std::max(days, 1));
  return 0;
}

// Feeds the side panel from a tick file. A TickCsvError becomes an exit status here, and a file
// with no quote of the chart's contract is refused too.
int Job::LoadTicks(std::string& error) {
  std::vector<QuoteRecord> quotes;
  try {
    quotes = quotepub::ReadTickCsv(m_options.ticks);
  } catch (const quotepub::TickCsvError& e) {
    error = e.what();
    return kExitBadFile;
  }
  const std::string& code = m_graph->m_instr.contractCode;
  std::vector<QuoteRecord> own;
  for (const QuoteRecord& q : quotes) {
    if (quotefeed::InstrumentCode(q) == code) own.push_back(q);
  }
  if (own.empty()) {
    error = m_options.ticks + ": no quotes of " + code;
    return kExitBadFile;
  }
  // Of 100 matching quotes with a limit of 40, `from` is 60 and quotes 60 to 99 are pushed, in
  // file order. With fewer than the limit all of them go, and the test avoids an unsigned
  // subtraction below zero.
  const std::size_t from = own.size() > kMaxTicks ? own.size() - kMaxTicks : 0;
  for (std::size_t i = from; i < own.size(); ++i) m_graph->PushTick(own[i]);
  return 0;
}

QImage Job::Paint() {
  QImage image(m_options.width, m_options.height, QImage::Format_ARGB32_Premultiplied);
  // PlaceTools sets m_pToolData, so the extra layout pass happens once and later calls paint
  // straight away.
  if (!m_options.tools.empty() && m_graph->m_pToolData == nullptr) {
    // The items lie on the bars and prices the chart shows: a first paint lays it out.
    PaintInto(image);
    PlaceTools();
  }
  PaintInto(image);
  return image;
}

// Same two steps on a caller's canvas. Nothing is cleared here, so with tools the second pass is
// painted over the first.
void Job::Paint(gdi::Canvas& dc) {
  if (!m_options.tools.empty() && m_graph->m_pToolData == nullptr) {
    PaintOn(dc);
    PlaceTools();
  }
  PaintOn(dc);
}

namespace {

// Where each tool's sample lies: points as shares of the visible bars (left
// to right) and of the price range (bottom to top), and its colour.
struct ToolSample {
  int tool;
  // Three slots for all tools; unused ones are zero, and PlaceTools reads only as many as the
  // tool's shape has points.
  std::array<std::array<double, 2>, 3> at;
  gdi::COLORREF colour;
  int penStyle = gdi::PS_SOLID;
};

// Tool n has to stand at index n - 1: PlaceTools picks the entry by position and does not look at
// the `tool` field.
const std::array<ToolSample, 20> kToolSamples{{
    {1, {{{0.15, 0.62}, {0.45, 0.34}}}, gdi::RGB(255, 255, 0)},                  // 趋势线
    {2, {{{0.55, 0.30}, {0.95, 0.38}}}, gdi::RGB(173, 255, 47)},                 // 射线
    {3, {{{0.30, 0.41}}}, gdi::RGB(255, 165, 0)},                                // 水平线
    {4, {{{0.97, 0.50}}}, gdi::RGB(135, 206, 250)},                              // 竖线
    {5, {{{0.03, 0.24}, {0.11, 0.36}}}, gdi::RGB(255, 255, 255)},                // 线段
    {6, {{{0.05, 0.99}, {0.45, 0.59}, {0.05, 0.83}}}, gdi::RGB(192, 192, 192)},  // 通道线
    {7, {{{0.38, 0.04}, {0.43, 0.13}}}, gdi::RGB(255, 127, 80)},                 // 弧线
    {8, {{{0.03, 0.05}, {0.11, 0.19}}}, gdi::RGB(0, 255, 127)},                  // 矩形
    {9, {{{0.13, 0.05}, {0.23, 0.19}}}, gdi::RGB(238, 130, 238)},                // 椭圆
    {10, {{{0.25, 0.05}, {0.30, 0.21}, {0.35, 0.06}}}, gdi::RGB(100, 149, 237)}, // 三角形
    {11, {{{0.30, 0.93}, {0.42, 0.78}}}, gdi::RGB(255, 105, 180)},               // 甘氏线
    {12, {{{0.15, 0.72}, {0.25, 0.58}}}, gdi::RGB(186, 85, 211)},                // 阻速线
    {13, {{{0.56, 0.97}, {0.60, 0.67}}}, gdi::RGB(255, 215, 0)},                 // 黄金率
    {14, {{{0.68, 0.62}, {0.72, 0.44}}}, gdi::RGB(0, 191, 255)},                 // 百分比线
    {15, {{{0.74, 0.10}, {0.78, 0.38}, {0.82, 0.05}}}, gdi::RGB(50, 205, 50)},   // 波浪尺
    {16, {{{0.70, 0.02}, {0.85, 0.02}}}, gdi::RGB(210, 180, 140), gdi::PS_DOT},  // 周期线
    {17, {{{0.02, 0.45}, {0.06, 0.45}}}, gdi::RGB(240, 230, 140), gdi::PS_DOT},  // 斐波那契时间序列
    {18, {{{0.30, 0.26}, {0.38, 0.34}}}, gdi::RGB(127, 255, 212)},               // 统计线
    {19, {{{0.14, 0.24}, {0.22, 0.36}}}, gdi::RGB(250, 128, 114)},               // 指引线
    {20, {{{0.52, 0.00}}}, gdi::RGB(255, 255, 128)},                             // 标注 (at the bar's low)
}};

// The signals on the bars: up arrows under a low, down arrows over a high.
struct SignalSample {
  // Looked up by this value, so the order of the table below does not matter.
  int kind;
  // Share of the visible bars only; the price is taken from the bar found there.
  double at;
};
const std::array<SignalSample, 6> kSignalSamples{{{kSignalLongOpen, 0.06},
                                                  {kSignalLongClose, 0.20},
                                                  {kSignalShortOpen, 0.34},
                                                  {kSignalShortClose, 0.50},
                                                  {kSignalShortToLong, 0.64},
                                                  {kSignalLongToShort, 0.80}}};

}  // namespace

// Places one sample of each requested tool and signal on the part of the chart now showing. It
// needs a paint before it, as that sets the visible index range and value range read here.
void Job::PlaceTools() {
  CStockGraph& g = *m_graph;
  m_toolData = ToolDataSet(g.m_instr.contractCode, m_options.period);
  // Attached before the early return, so even a chart without bars counts as done and is not laid
  // out again.
  g.m_pToolData = &m_toolData;
  if (m_bars.empty() || g.m_arryKbar.empty()) return;
  // The indices are forced into the bars, `last` first because it is the upper bound for `first`;
  // std::clamp needs its low bound not above its high one.
  const int last = std::clamp(g.m_nLastIndex, 0, static_cast<int>(m_bars.size()) - 1);
  const int first = std::clamp(g.m_nFirstIndex, 0, last);
  const ChartValueRange range = g.m_arryKbar[0];
  // Shares from 0 to 1 stay between `first` and `last`. With bars 100 to 199 visible, 0.15 is
  // 14.85, rounded to 15, so bar 115.
  const auto bar = [&](double share) { return first + static_cast<int>(std::lround(share * (last - first))); };
  const auto point = [&](const std::array<double, 2>& at) {
    // For a range of 3000 to 3200, a height of 0.62 is the price 3124. The time is that of a real
    // bar, so the point falls on a bar.
    return ToolPoint{m_bars[bar(at[0])].tradeTime, range.dMin + at[1] * (range.dMax - range.dMin)};
  };
  for (const int tool : m_options.tools) {
    const auto shape = ToolShapeOf(tool);
    if (!shape) {
      const auto sample = std::find_if(kSignalSamples.begin(), kSignalSamples.end(),
                                       [tool](const SignalSample& s) { return s.kind == tool; });
      if (sample == kSignalSamples.end()) continue;
      const TickValue& b = m_bars[bar(sample->at)];
      // Opening a long, closing a short and turning short to long count as up and sit at the low;
      // the other three kinds sit at the high.
      const bool up = tool == kSignalLongOpen || tool == kSignalShortClose || tool == kSignalShortToLong;
      ToolSignalItem signal;
      signal.time = b.tradeTime;
      signal.price = up ? b.low : b.high;
      signal.kind = tool;
      m_toolData.arrySignal.push_back(signal);
      continue;
    }
    // Only tools with a shape get here, so `tool` has to be 1 to 20 for this index; a tool added
    // to ToolShapeOf needs a sample as well.
    const ToolSample& sample = kToolSamples[tool - 1];
    ToolStyle style;
    style.color = sample.colour;
    style.penStyle = sample.penStyle;
    if (shape->points == 1) {
      ToolPointItem item;
      item.anchor = point(sample.at[0]);
      item.kind = shape->kind;
      item.style = style;
      if (item.kind == kPointTextLabel) {
        // Replaces the height from the table: a text label hangs on the low of its bar, wherever
        // that lies in the range.
        item.anchor.price = m_bars[bar(sample.at[0][0])].low;
        item.style.font = gdi::Font::Point(100, "宋体");
        item.style.border = 1;
        item.SetText("二次探底\n关注支撑");
      }
      m_toolData.arryPoint.push_back(item);
    } else if (shape->points == 2) {
      ToolTwoPointItem item;
      item.points = {point(sample.at[0]), point(sample.at[1])};
      item.kind = shape->kind;
      item.style = style;
      m_toolData.arryLine.push_back(item);
    } else {
      ToolThreePointItem item;
      item.points = {point(sample.at[0]), point(sample.at[1]), point(sample.at[2])};
      item.kind = shape->kind;
      item.style = style;
      m_toolData.arryTra.push_back(item);
    }
  }
}

// Runs the whole job and returns the exit status, with `error` filled when it is not 0. A
// QGuiApplication must exist by then, because Qt needs one to draw text.
int Run(const Options& options, std::string& error) {
  Job job;
  if (const int rc = job.Load(options, error)) return rc;
  const QImage image = job.Paint();
  // Encoded in memory first, so a failure to encode leaves an existing file at the output path
  // untouched.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    error = options.out + ": the picture cannot be encoded";
    return kExitWrite;
  }
  // Cleared so that the text below cannot report an error left over from an earlier call.
  errno = 0;
  if (!plat::WriteFileAtomic(options.out, std::string_view(png.constData(), static_cast<std::size_t>(png.size())))) {
    error = options.out + ": cannot write: " + plat::ErrorText(errno);
    return kExitWrite;
  }
  return 0;
}

}  // namespace chartrender
