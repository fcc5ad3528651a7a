// chart_render's job: bars from files, formula modules run over them bar by
// bar the way the strategy host runs them (their lines described by the
// host's line builder, their drawing records kept in the host's store), a
// chart engine over the results, painted into a PNG.
//
// Every input is read and checked before anything is painted, so a bad
// option or file ends the run with one error line and no picture.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "chart/stock_graph.h"
#include "formula/public.h"
#include "marketdata/tradingtime.h"
#include "platform/cli.h"

class SysFunction;

namespace chartrender {

// Exit status beyond the command line's own (0 done, 2 misuse).
inline constexpr int kExitBadFile = 3;    // an input file refused, a bar or scheme file missing or malformed
inline constexpr int kExitBadModule = 4;  // a module the loader refuses or that cannot run
inline constexpr int kExitWrite = 5;      // the picture cannot be written

// One --indicator: MODULE.so[@WINDOW][=NAME].
struct IndicatorSpec {
  std::string module;
  unsigned window = 0;  // 0 the main window, 1..8 a sub-window
  std::string name;     // empty: the module's own name
};

// Parses an --indicator value; false with `error` set when it is malformed.
bool ParseIndicatorSpec(const std::string& text, IndicatorSpec& spec, std::string& error);

// Parses a --tools value: "all" (tools 1 to 20 and the six signal kinds) or
// numbers separated by commas, each a tool 1..20 or a signal kind 100..105.
bool ParseToolList(const std::string& text, std::vector<int>& tools, std::string& error);

struct Options {
  std::vector<std::string> bars;  // appended in order
  std::string code;               // empty: the bars' own code, else "TEST"
  int period = 60;                // seconds
  std::vector<IndicatorSpec> indicators;
  std::optional<unsigned> volumeWindow;
  int type = 0;  // 0 K-line, 1 minute, 2 close line, 3 plain curves
  int width = 1200;
  int height = 700;
  std::string scheme;  // colour-scheme ini file; empty: the built-in colours
  std::vector<int> tools;  // drawn items to show (K-line chart): tool numbers and signal kinds
  std::optional<gdi::POINT> cross;  // the cross-hair (with its data window) shown at this point
  bool invert = false;              // values upside down
  int days = 1;                     // minute chart: trading days shown, the newest last (segments from
                                    // the code's trading times, config/tradingtimerule.json)
  bool panel = false;               // the quote side panel shown
  std::string ticks;                // quotes of the side panel: the last 40 of the chart's contract in a
                                    // tick CSV file (the quote publisher's form); empty: none
  std::string out;
};

// Parses a --cross value "X,Y" (pixels, 0 to 99999 each); false when malformed.
bool ParseCrossPoint(const std::string& text, gdi::POINT& point);

// The options on `app`, filling `options` as it parses.
void AddCommandLine(CLI::App& app, Options& options);

// The refusal of the first input file of `options` (bars, modules, scheme,
// ticks) that is no regular file or holds more than 4 GiB
// (plat::RefusedDataFile: "PATH: not a regular file (a FIFO)"), looked at
// before any is opened; nothing when all may be read. Job::Load ends with
// kExitBadFile on it.
std::optional<std::string> RefusedInputFile(const Options& options);

// Reads one bar file: comma-separated text (see formula/bars.h) or a
// file of 120-byte bar records. False with `error` ("FILE: ...",
// "FILE:LINE: ...") when it is missing or malformed.
bool ReadBarFile(const std::string& path, std::vector<TickValue>& bars, std::string& error);

// The minute chart's session segments of the trading days of `bars` (an
// evening bar belongs to the next day with sessions), from the trading-time
// rules; the number of days and the last trading day ("YYYYMMDD"). False
// with `error` when a day has no sessions for the code.
bool MinuteSegmentsOf(const std::vector<TradingTimeRule>& rules, const std::string& code,
                      const std::vector<TickValue>& bars, std::vector<MinuteSegment>& segments, int& days,
                      std::string& lastDay, std::string& error);

// A chart with its bars and indicators.
class Job {
 public:
  Job();
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Reads the inputs and runs the modules; an exit status (0 ready) with
  // `error` set otherwise.
  int Load(const Options& options, std::string& error);
  // Paints the chart (the options' type and size), its margins measured
  // from the chart font as the chart control measures them.
  QImage Paint();
  // Paints the same chart onto `dc` (a recording canvas in tests): the
  // options' type and size, the drawn items laid out as Paint lays them.
  // Thread: the caller's; takes the strategy host's lock while it paints.
  void Paint(gdi::Canvas& dc);
  CStockGraph& graph() { return *m_graph; }
  // The drawn items shown (filled by the first Paint when tools are asked for).
  const ToolDataSet& toolData() const { return m_toolData; }
  const std::vector<TickValue>& bars() const { return m_bars; }

 private:
  struct Indicator;
  int LoadIndicator(const IndicatorSpec& spec, int policyId, std::string& error);
  int LoadMinuteDays(std::string& error);
  int LoadTicks(std::string& error);
  void PaintInto(QImage& image);
  void PaintOn(gdi::Canvas& dc);
  // One item of each tool asked for, laid over the visible bars of the last paint.
  void PlaceTools();

  std::unique_ptr<SysFunction> m_sys;  // the host's call-back table, for every module
  Options m_options;
  std::vector<TickValue> m_bars;
  std::unique_ptr<IndicatorInfo> m_kline;
  std::unique_ptr<IndicatorInfo> m_volume;
  std::vector<CurveType> m_volumePoints;
  std::vector<std::unique_ptr<Indicator>> m_indicators;
  std::unique_ptr<CStockGraph> m_graph;
  ToolDataSet m_toolData;
};

// The whole run: load, paint, write the PNG; an exit status with `error`.
int Run(const Options& options, std::string& error);

}  // namespace chartrender
