// The test host: loads a formula module, feeds it bars from a file and
// reports every result and every host callback as one JSON object per line.
//
// The host executes the formula bar by bar: a new-bar pass, then update
// passes when more ticks per bar are asked for (SplitBar). The bar file is
// read and parsed on a thread of its own (BarFile::ForEachBlockAhead, blocks
// of 1024 bars; the reading thread gives whole bars their code and quote);
// the bar store is reserved once from BarFile::ExpectedBars, and another
// thread backs that room with memory (MADV_POPULATE_WRITE) a piece ahead of
// the bars read, so neither the formula's thread nor the reading thread
// pays the page faults. The host holds no copy of the text or of the bars
// besides the bound data.
//
// Output, one JSON object per line (JsonLine, times by LocalTimeText): every
// host callback in the order they came ("event":"callback"), then every plot
// point, text, icon and trade record, and a summary. With plot lines the
// formula hands the points of the bars gone by over every plotSpillBars bars
// (FormulaBase::SpillPlots) to PlotFiles, read back in order with their later
// BarsBack rewrites when the lines are written after the callbacks, so the
// run's memory does not grow with its plot points. noPlots leaves out the
// plot points, texts and icons, and the formula keeps no plot points (its
// line store pointer is null). A bar file refused halfway leaves nothing on
// the output: the callback lines are kept until the run ends.
//
// The host callbacks are test doubles of the strategy host and the trading
// core: queries are answered from `quotes` and `account` by name, else with
// kNoHostValue (-920).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "platform/cli.h"

namespace formula_host {

struct RunOptions {
  std::string modulePath;
  std::string barsPath;
  std::vector<std::pair<std::string, double>> params;  // by parameter name
  HR_TYPE mode = HIS_DATA;
  int ticksPerBar = 1;
  std::string code = "TEST";  // instrument code of the bound series
  int period = 60;            // bar period in seconds
  int policyId = 0;
  double initMoney = 1000000;
  // Instrument description of the bound series.
  double onePriceMoney = 10;  // money of a price change of 1 for one lot
  double minChange = 1;
  double margin = 0.1;
  // The quote of each tick: ask = close + spread, bid = close - spread; none at all with noQuote.
  double spread = 0;
  bool noQuote = false;
  // Write only the callbacks, trades and the summary (no plot points, texts or icons).
  bool noPlots = false;
  // Every this many bars the plot points of the bars before go to temporary
  // files until the lines are written (the formula keeps the newest point of each line).
  size_t plotSpillBars = 1024;
  // Points of a line written to its temporary file at a time (0: the files'
  // own piece, 4096 points).
  size_t plotPiecePoints = 0;
  // Answers of the host's query entry, by query name (see HostQueryName).
  std::map<std::string, double> quotes;
  std::map<std::string, double> account;
  // Answers of the indicator-value entry by "indicator@line".
  std::map<std::string, double> indicators;
};

// Run the module over the bars; 0 on success, otherwise an exit code with
// `error` set: 1 plot points that cannot be read back from their temporary
// files, 2 a parameter the formula does not have, 3 a refused file (the
// module or the bar file is no regular file, e.g. a FIFO or /dev/zero, or
// holds more than 4 GiB: neither is opened then) or a bar file that cannot
// be read or is malformed, 4 a module that cannot be loaded or bound.
int Run(const RunOptions& options, std::ostream& out, std::string& error);

// The options of formularun on `app`, filling `options` when it parses.
void AddCommandLine(CLI::App& app, RunOptions& options);

// Name of a host query code ("AskPrice", "FreeMargin", ...), "" when unknown.
std::string HostQueryName(int hostCode);

}  // namespace formula_host
