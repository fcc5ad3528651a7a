// The back-test's table and files.
#include "scorecard/backtestoutput.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <charconv>
#include <deque>
#include <filesystem>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <type_traits>

#include <json/writer.h>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/json_text_writer.h"
#include "reports/probability.h"

namespace {

const char* const kIncomplete = "未完成";
// The trades report.html lists of a strategy's pages, at most: the first and
// the last half.
constexpr std::size_t kListShown = 2 * kReportTradesShown;

// Columns of the result table: one per strategy, then the combination.
std::vector<std::vector<std::string>> GridColumns(const BacktestOutput& output) {
  std::vector<std::vector<std::string>> columns;
  for (const BacktestStrategyOutput& s : output.strategies) {
    if (s.result.hasResult) {
      columns.push_back(s.result.gridTexts);
    } else {
      // A strategy without trades has no figures, but says what ran and
      // that it never traded, so it is not read as a run that failed.
      std::vector<std::string> empty(kReportRowCount);
      empty[0] = s.strategy.name;
      empty[1] = s.strategy.code;
      empty[2] = EvaluationCycleText(s.strategy.cycleCount, s.strategy.cycleUnit);
      empty[3] = Time_TimeToString(output.settings.start, 1);
      empty[4] = Time_TimeToString(output.settings.end, 1);
      empty[5] = empty[6] = ReportMoneyText(output.settings.capital);
      empty[10] = ReportCountText(0, " 次");
      columns.push_back(std::move(empty));
    }
  }
  if (output.group.hasResult) columns.push_back(output.group.texts);
  return columns;
}

// Columns a text takes on a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = c < 0x80 ? c : c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
    width += wide ? 2 : 1;
    i += len;
  }
  return width;
}

std::string Pad(const std::string& text, std::size_t width) {
  const std::size_t w = DisplayWidth(text);
  return text + std::string(w < width ? width - w : 0, ' ');
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += CsvField(fields[i]);
  }
  return line + "\n";
}

std::string IncompleteLine(const BacktestOutput& output) {
  return output.complete ? std::string() : std::string("# ") + kIncomplete + ": " + output.endNote + "\n";
}

std::string Num(double v) { return ReportFixed(v, 2); }

// The chart's colours, one per curve in turn; the combination's is black.
const char* const kCurveColours[] = {"#1f5fbf", "#d07000", "#2a8a2a", "#8a2a8a", "#008a8a", "#8a6a00"};

// The chart's plot: its width, the room left of it and right of it.
constexpr double kChartWidth = 900, kChartLeft = 80, kChartRight = 12;
constexpr double kChartPlotWidth = kChartWidth - kChartLeft - kChartRight;
// Slots more than this apart start a session (a line, a day label).
constexpr std::int64_t kSessionGap = 2 * 3600;

// The pixel columns a series of `n` values is drawn on: all values when
// they fit (n <= 2 x the columns), else column c holds the values
// [c x n / columns, (c + 1) x n / columns).
std::size_t ChartColumns(double columns) { return static_cast<std::size_t>(std::max(1.0, columns)); }

// The lowest and the highest value of a pixel column (the first of each,
// in time order), the values handed in order.
class ColumnExtremes {
 public:
  void Start(std::size_t i, double v) {
    m_lo = m_hi = i;
    m_low = m_high = v;
  }
  void Add(std::size_t i, double v) {
    if (v < m_low) {
      m_low = v;
      m_lo = i;
    }
    if (v > m_high) {
      m_high = v;
      m_hi = i;
    }
  }
  // The column's drawn slots (one, or the two in time order) and their
  // values.
  void AppendTo(std::vector<std::size_t>& slots, std::vector<double>& values) const {
    const bool lowFirst = m_lo <= m_hi;
    slots.push_back(lowFirst ? m_lo : m_hi);
    values.push_back(lowFirst ? m_low : m_high);
    if (m_lo == m_hi) return;
    slots.push_back(lowFirst ? m_hi : m_lo);
    values.push_back(lowFirst ? m_high : m_low);
  }

 private:
  std::size_t m_lo = 0, m_hi = 0;
  double m_low = 0, m_high = 0;
};

// What the chart draws of a series: its slots and their values.
struct DrawnSeries {
  std::vector<std::size_t> slots;
  std::vector<double> values;
};

// The slots of a series to draw on `columns` pixel columns: all when they
// fit, else the lowest and the highest of each column in time order (the
// curve's extremes stay where they are).
DrawnSeries DrawnSlots(const std::vector<double>& values, double columns) {
  const std::size_t n = values.size();
  DrawnSeries drawn;
  const std::size_t cols = ChartColumns(columns);
  if (n <= 2 * cols) {
    drawn.slots.resize(n);
    for (std::size_t i = 0; i < n; ++i) drawn.slots[i] = i;
    drawn.values = values;
    return drawn;
  }
  for (std::size_t c = 0; c < cols; ++c) {
    const std::size_t from = c * n / cols, to = (c + 1) * n / cols;
    if (from >= to) continue;
    ColumnExtremes column;
    column.Start(from, values[from]);
    for (std::size_t i = from + 1; i < to; ++i) column.Add(i, values[i]);
    column.AppendTo(drawn.slots, drawn.values);
  }
  return drawn;
}

// What the chart's SVG shows of an equity chart (DrawnOf): the slots'
// count, each curve's name, first value and drawn points, the scale of the
// curves' changes from their first points (before an empty one is widened),
// the drawdown's drawn points and its deepest slot, the marked curve's
// deepest fall, and the sessions' first slots with their times.
struct DrawnChart {
  struct Curve {
    std::string name;
    double first = 0;
    DrawnSeries drawn;
  };
  std::size_t slots = 0;
  std::vector<Curve> curves;
  double lo = 0, hi = 0;
  DrawnSeries drawdown;
  std::size_t deepest = 0;
  double deepestValue = 0;
  double markedDrawdown = 0;
  std::vector<std::size_t> sessionStarts;
  std::vector<std::int64_t> sessionTimes;
};

// The drawing of `chart` on `columns` pixel columns, its series' slots
// found side by side while the scale is.
DrawnChart DrawnOf(const EquityChart& chart, double columns) {
  DrawnChart drawn;
  drawn.slots = chart.times.size();
  std::vector<std::future<DrawnSeries>> curveSlots;
  for (const EquityChartCurve& c : chart.curves)
    curveSlots.push_back(std::async(std::launch::async, [&c, columns] { return DrawnSlots(c.values, columns); }));
  auto drawdownSlots =
      std::async(std::launch::async, [&chart, columns] { return DrawnSlots(chart.drawdown, columns); });
  // Curves of different capitals (a strategy's, the combination's) share one
  // scale: each is drawn as its change from its first point, the capital.
  for (const EquityChartCurve& c : chart.curves)
    for (double v : c.values) {
      drawn.lo = std::min(drawn.lo, v - c.values.front());
      drawn.hi = std::max(drawn.hi, v - c.values.front());
    }
  for (std::size_t k = 0; k < chart.curves.size(); ++k) {
    const EquityChartCurve& c = chart.curves[k];
    drawn.curves.push_back({c.name, c.values.empty() ? 0 : c.values.front(), curveSlots[k].get()});
  }
  drawn.drawdown = drawdownSlots.get();
  drawn.deepest = chart.deepest;
  drawn.deepestValue = chart.deepest < chart.drawdown.size() ? chart.drawdown[chart.deepest] : 0;
  drawn.markedDrawdown = chart.markedDrawdown;
  drawn.sessionStarts = chart.sessionStarts;
  for (std::size_t i : chart.sessionStarts) drawn.sessionTimes.push_back(chart.times[i]);
  return drawn;
}

// The equity chart and the drawdown below it in one SVG on the chart's
// trading-time axis: slot i at the same x whatever time passed between bars.
std::string EquityChartSvg(const DrawnChart& chart) {
  const double width = kChartWidth, left = kChartLeft, top = 28, equityH = 240, gap = 34, drawH = 120, bottom = 22;
  const double plotW = kChartPlotWidth, height = top + equityH + gap + drawH + bottom;
  const std::size_t n = chart.slots;
  std::string svg = Str_Format(R"(<svg class="equity-chart" width="%.0f" height="%.0f" role="img">)", width, height);
  svg += "<title>权益与回撤</title>";
  svg += Str_Format(R"(<rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" fill="#fff" stroke="#999"/>)", left, top,
                    plotW, equityH);
  svg += Str_Format(R"(<rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" fill="#fff" stroke="#999"/>)", left,
                    top + equityH + gap, plotW, drawH);
  if (n == 0) return svg + "</svg>";
  auto x = [&](std::size_t i) { return n == 1 ? left + plotW / 2 : left + plotW * static_cast<double>(i) / static_cast<double>(n - 1); };
  double lo = chart.lo, hi = chart.hi;
  if (hi == lo) {
    hi += 1;
    lo -= 1;
  }
  auto y = [&](double v) { return top + equityH * (hi - v) / (hi - lo); };
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">%s</text>)", top + 10, Num(hi).c_str());
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">%s</text>)", top + equityH, Num(lo).c_str());
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="10" fill="#555">权益−初始资金</text>)", top + equityH / 2);
  svg += Str_Format(R"(<line x1="%.0f" y1="%.1f" x2="%.0f" y2="%.1f" stroke="#bbb" stroke-dasharray="3,3"/>)", left,
                    y(0), left + plotW, y(0));
  // A line at every session start, one a pixel column (years of sessions
  // would otherwise lay thousands over each other); a day label at the first
  // session of each date, where there is room for it.
  double lastLabel = -1e9, lastLine = -1e9;
  std::string lastDay;
  for (std::size_t k = 0; k < chart.sessionStarts.size(); ++k) {
    const double at = x(chart.sessionStarts[k]);
    if (at - lastLine >= 1.0) {
      svg += Str_Format(R"(<line class="session" x1="%.1f" y1="%.0f" x2="%.1f" y2="%.0f" stroke="#e4e4e4"/>)", at,
                        top, at, top + equityH + gap + drawH);
      lastLine = at;
    }
    // The date's text only where a label has room (a time-zone conversion).
    if (at - lastLabel < 44) continue;
    const std::string day = Time_TimeToString(chart.sessionTimes[k], 1).substr(5);
    if (day == lastDay) continue;
    lastLabel = at;
    lastDay = day;
    svg += Str_Format(R"(<text class="day" x="%.1f" y="%.0f" font-size="10">%s</text>)", at, height - 6,
                      HtmlEscape(day).c_str());
  }
  // The legend: every curve's name in its colour.
  double legendX = left;
  for (std::size_t k = 0; k < chart.curves.size(); ++k) {
    const DrawnChart::Curve& c = chart.curves[k];
    const bool all = c.name == "组合结果" && k + 1 == chart.curves.size() && k > 0;
    const char* colour = all ? "#000" : kCurveColours[k % std::size(kCurveColours)];
    svg += Str_Format(R"(<g class="legend"><rect x="%.0f" y="8" width="14" height="4" fill="%s"/>)", legendX, colour);
    svg += Str_Format(R"(<text x="%.0f" y="14" font-size="11">%s</text></g>)", legendX + 18, HtmlEscape(c.name).c_str());
    legendX += 28 + 7.0 * static_cast<double>(c.name.size());
    svg += Str_Format(R"(<polyline class="equity" data-name="%s" data-first="%s" fill="none" stroke="%s" stroke-width="%s" points=")",
                      HtmlEscape(c.name).c_str(), Num(c.first).c_str(), colour, all ? "2" : "1.2");
    for (std::size_t p = 0; p < c.drawn.slots.size(); ++p)
      svg += Str_Format("%s%.1f,%.1f", p == 0 ? "" : " ", x(c.drawn.slots[p]), y(c.drawn.values[p] - c.first));
    svg += "\"/>";
  }
  // The drawdown of the main curve, its deepest point marked with both of its
  // definitions.
  const double ddTop = top + equityH + gap;
  const double deepest = chart.deepestValue;
  const double ddScale = deepest > 0 ? deepest : 1;
  auto yd = [&](double d) { return ddTop + drawH * d / ddScale; };
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">0.00</text>)", ddTop + 10);
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">%s</text>)", ddTop + drawH, Num(-deepest).c_str());
  svg += R"(<polyline class="drawdown" fill="none" stroke="#c05020" stroke-width="1.2" points=")";
  // The lowest and highest of a column are the same slots for the drawdown
  // as for the curve drawn below zero (its negation).
  for (std::size_t p = 0; p < chart.drawdown.slots.size(); ++p)
    svg += Str_Format("%s%.1f,%.1f", p == 0 ? "" : " ", x(chart.drawdown.slots[p]), yd(chart.drawdown.values[p]));
  svg += "\"/>";
  svg += Str_Format(R"(<circle class="max-drawdown" data-value="%s" cx="%.1f" cy="%.1f" r="4" fill="#c00"/>)",
                    Num(deepest).c_str(), x(chart.deepest), yd(deepest));
  const std::string mark =
      "最大回撤资金（按平仓净值）" + Num(deepest) + " · 按逐K线盯市的权益 " + Num(chart.markedDrawdown);
  svg += Str_Format(R"(<text x="%.0f" y="%.0f" font-size="11" fill="#c00">%s</text>)", left + 4, ddTop - 6,
                    HtmlEscape(mark).c_str());
  return svg + "</svg>";
}

// Appends `text` with HtmlEscape's escapes, the plain stretches whole.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t special = text.find_first_of("&<>\"'", at);
    out.append(text.substr(at, special == std::string_view::npos ? std::string_view::npos : special - at));
    if (special == std::string_view::npos) break;
    switch (text[special]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += "&#39;"; break;
    }
    at = special + 1;
  }
}

std::string HtmlTable(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
  std::string html = "<table><tr>";
  for (const std::string& h : headers) {
    html += "<th>";
    AppendHtmlEscaped(html, h);
    html += "</th>";
  }
  html += "</tr>";
  for (const auto& row : rows) {
    html += "<tr>";
    for (const std::string& cell : row) {
      html += "<td>";
      AppendHtmlEscaped(html, cell);
      html += "</td>";
    }
    html += "</tr>";
  }
  return html + "</table>";
}

const std::vector<std::string>& PairedHeaders() {
  static const std::vector<std::string> kHeaders = {
      "策略",   "合约",     "方向",       "平仓时间", "开仓时间", "开仓时净值", "开仓价",   "开仓手续费",
      "保证金", "平仓价",   "平仓手续费", "平仓后净值", "点数",   "累计点数",   "盈亏",     "累计盈亏",
      "净盈亏", "累计净盈亏", "手数",     "收益率",   "累计收益率"};
  return kHeaders;
}

// A lot still open at the end is no close: its side reads "持仓多" or "持仓空".
std::string PairedSide(const ClosedTrade& c) {
  if (!c.held) return c.side;
  return c.side == "平多" ? "持仓多" : "持仓空";
}

// Text written into a buffer for the long lists: no allocation per number.
class Cell {
 public:
  std::string_view Fixed(double v, int decimals) { return {m_buffer, ReportFixedTo(m_buffer, v, decimals)}; }
  // As printf's "%g".
  std::string_view General(double v) {
    const auto [end, ec] = std::to_chars(m_buffer, m_buffer + sizeof m_buffer, v, std::chars_format::general, 6);
    return ec == std::errc() ? std::string_view(m_buffer, static_cast<std::size_t>(end - m_buffer)) : "nan";
  }
  std::string_view Int(long long v) {
    const auto [end, ec] = std::to_chars(m_buffer, m_buffer + sizeof m_buffer, v);
    return {m_buffer, static_cast<std::size_t>(end - m_buffer)};
  }

 private:
  char m_buffer[kReportFixedRoom];
};

// The 21 cells of a paired trade of the strategy `name`, in PairedHeaders'
// order, each handed to `out` as it is made (valid during the call).
template <typename Out>
void PairedCells(std::string_view name, const ClosedTrade& c, ReportTimeText& times, Out&& out) {
  Cell cell;
  out(name);
  out(std::string_view(c.contract));
  out(std::string_view(PairedSide(c)));
  out(times.Format(c.closeTime));
  out(times.Format(c.openTime));
  out(cell.Fixed(c.netValueAtOpen, 2));
  out(cell.General(c.openPrice));
  out(cell.Fixed(c.openFee, 2));
  out(cell.Fixed(c.margin, 2));
  out(cell.General(c.closePrice));
  out(cell.Fixed(c.closeFee, 2));
  out(cell.Fixed(c.netValueAfterClose, 2));
  out(cell.General(c.points));
  out(cell.General(c.runningPoints));
  out(cell.Fixed(c.result, 2));
  out(cell.Fixed(c.runningResult, 2));
  out(cell.Fixed(c.netResult, 2));
  out(cell.Fixed(c.runningNetResult, 2));
  out(cell.Int(c.lots));
  out(cell.Fixed(c.returnRate, 6));
  out(cell.Fixed(c.runningReturnRate, 6));
}

std::vector<std::string> PairedFields(std::string_view name, const ClosedTrade& c, ReportTimeText& times) {
  std::vector<std::string> fields;
  fields.reserve(21);
  PairedCells(name, c, times, [&](std::string_view v) { fields.emplace_back(v); });
  return fields;
}

// Appends a CSV field: quoted when it holds a comma, a quote or a line break.
void AppendCsv(std::string& out, std::string_view text) {
  // One pass over the cell (find_first_of asks memchr of the set for every character).
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), special)) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// One strategy's report record, booked on the run's capital with the lots
// still open valued at the last close (report.html fills the best and worst
// closes of the trades it shows).
ReportRecord BookStrategy(const BacktestStrategyOutput& s, const EvaluationSettings& settings,
                          const ContractFacts& facts) {
  EvaluationReport report;
  report.Run(BacktestReportHeader(s.strategy.name, settings), s.bars, s.result.trades,
             ReportContractMap(s.strategy.code, facts), BacktestReportBooking(settings));
  return report.TakeRecord();
}

// The name each strategy goes under in the files, by its index: its own, or
// "name #2", "name #3", ... when a strategy with results before it has taken
// it (one strategy run on two cycles or contracts), so that every file tells
// their rows apart by the same names. Only strategies with results take a
// name: they alone have rows.
// `byFills`: the strategies with fills are taken for those with results
// (what CalStrategyResult gives them) while the results are computed.
bool WithResults(const BacktestStrategyOutput& s, bool byFills) {
  return byFills ? !s.strategy.trades.empty() : s.result.hasResult;
}
// Whether the strategies with fills are those with results.
bool ResultsAreTheFills(const BacktestOutput& output) {
  return std::all_of(output.strategies.begin(), output.strategies.end(), [](const BacktestStrategyOutput& s) {
    return s.result.hasResult == !s.strategy.trades.empty();
  });
}
std::vector<std::string> FileNames(const BacktestOutput& output, bool byFills = false) {
  std::vector<std::string> names;
  names.reserve(output.strategies.size());
  std::set<std::string> taken;
  for (const BacktestStrategyOutput& s : output.strategies) {
    std::string name = s.strategy.name;
    if (WithResults(s, byFills)) {
      for (int k = 2; taken.count(name) != 0; ++k) name = s.strategy.name + " #" + std::to_string(k);
      taken.insert(name);
    }
    names.push_back(std::move(name));
  }
  return names;
}

// The strategies' report records, one per strategy with results, under
// their FileNames, with the strategy they book.
struct BookedStrategy {
  std::string name;
  const BacktestStrategyOutput* strategy = nullptr;
  ReportRecord record;
  Json::Value smallPages;  // 交易汇总, 阶段总结 (MakeSmallPages); 交易分析 is written from the record
  // 交易分析, 交易汇总 and 阶段总结 as report.json holds them (made with smallPages)
  std::string analysisJson, summaryJson, periodJson;
  bool early = false;        // the record booked beside the run
};
// `early` (null: none) gives a strategy's record booked beside the run, by
// its index in the output, when it has one; the others are booked here
// (from their results' trades). `computed` (null: the results are computed)
// is ready once the output's results are: until then the strategies with
// fills are taken for those with results, and a strategy without an early
// record waits for them.
std::vector<BookedStrategy> StrategyRecords(const BacktestOutput& output, const ContractFacts& facts,
                                            const EarlyBooking* early = nullptr,
                                            const std::shared_future<void>* computed = nullptr) {
  std::vector<BookedStrategy> records;
  std::vector<std::string> names = FileNames(output, computed != nullptr);
  for (std::size_t i = 0; i < output.strategies.size(); ++i) {
    const BacktestStrategyOutput& s = output.strategies[i];
    if (!WithResults(s, computed != nullptr)) continue;
    std::string name = std::move(names[i]);
    std::optional<EarlyRecord> booked = early != nullptr && *early ? (*early)(i, s) : std::nullopt;
    if (booked) {
      records.push_back({std::move(name), &s, std::move(booked->record), std::move(booked->smallPages),
                         std::move(booked->analysisJson), std::move(booked->summaryJson),
                         std::move(booked->periodJson), true});
    } else {
      if (computed != nullptr) computed->wait();
      records.push_back({std::move(name), &s, BookStrategy(s, output.settings, facts), Json::Value(), {}, {}, {}, false});
    }
  }
  return records;
}

std::string JsonCellText(const Json::Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNull()) return "";
  if (v.isBool()) return v.asBool() ? "是" : "否";
  // A real number is money or a price: two decimals, also when it is whole.
  if (v.type() == Json::realValue) return ReportFixed(v.asDouble(), 2);
  if (v.isIntegral()) return v.isInt64() ? std::to_string(v.asInt64()) : std::to_string(v.asUInt64());
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, v);
}

// Name/value rows of an object: nested objects flatten to "a · b" names,
// lists of objects become tables of their own after the rows.
void FlattenPage(const Json::Value& value, const std::string& prefix, std::vector<std::vector<std::string>>& rows,
                 std::vector<std::pair<std::string, const Json::Value*>>& lists) {
  for (const std::string& key : EvaluationReport::PageKeyOrder(value)) {
    const Json::Value& v = value[key];
    const std::string name = prefix.empty() ? key : prefix + " · " + key;
    if (v.isObject()) {
      FlattenPage(v, name, rows, lists);
    } else if (v.isArray() && !v.empty() && v[0].isObject()) {
      lists.emplace_back(name, &v);
    } else if (v.isArray()) {
      std::string text;
      for (const Json::Value& e : v) text += (text.empty() ? "" : ", ") + JsonCellText(e);
      rows.push_back({name, text});
    } else {
      rows.push_back({name, JsonCellText(v)});
    }
  }
}

constexpr const char* kAnalysisPageName = "交易分析";

std::string CaptionedTable(const std::string& caption, const std::vector<std::string>& headers,
                           const std::vector<std::vector<std::string>>& rows) {
  std::string table = HtmlTable(headers, rows);
  return "<table><caption>" + HtmlEscape(caption) + "</caption>" + table.substr(std::string("<table>").size());
}

// The summary page's drawdown and the results' 最大回撤资金 are two figures of
// two measures, and far apart on the same run: the page says which is which.
constexpr const char* kRunDrawdownKey = "最大资产回撤值";
constexpr const char* kRunDrawdownHint =
    "最大资产回撤值：一段连续亏损的平仓交易的亏损之和（不含手续费；盈亏为0的平仓不打断，盈利的平仓结束这一段），"
    "取最深的一段。评测结果的“最大回撤资金”是另一量度：扣除手续费后的累计净盈亏从前期高点到其后低点的最大跌幅，"
    "其间的盈利平仓不结束回撤，所以两者不同。";

// A list's table as PageHtml shows the list of JSON objects its entries'
// fields would make (JsonFieldSink), made from the fields themselves: no
// object per entry. Entries begin with Entry(); a key given twice in an
// entry keeps its last value, as in an object.
struct ListTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> cells;
};
class ListTableSink final : public PageFieldSink {
 public:
  void Entry() { m_entries.emplace_back(); }
  void Text(const char* key, std::string_view value) override { Put(key, std::string(value)); }
  // The texts JsonCellText gives a real and a whole number.
  void Number(const char* key, double value) override { Put(key, ReportFixed(value, 2)); }
  void Int(const char* key, long long value) override { Put(key, std::to_string(value)); }
  std::size_t size() const { return m_entries.size(); }

  // Every column any entry holds, each entry's keys in the order
  // EvaluationReport::PageKeyOrder gives them, new ones after those found so
  // far; an entry's cell of a column it lacks is "".
  ListTable Take() && {
    ListTable table;
    std::vector<std::size_t> columns;  // key indexes of the headers
    const std::vector<Field>* keysBefore = nullptr;
    for (const std::vector<Field>& entry : m_entries) {
      // An entry of the same keys as the one before brings none.
      if (keysBefore != nullptr && SameKeys(*keysBefore, entry)) continue;
      keysBefore = &entry;
      Json::Value keys(Json::objectValue);
      for (const Field& f : entry) keys[m_keys[f.key]] = Json::Value();
      for (const std::string& k : EvaluationReport::PageKeyOrder(keys))
        if (std::find(table.headers.begin(), table.headers.end(), k) == table.headers.end()) {
          table.headers.push_back(k);
          columns.push_back(KeyOf(k));
        }
    }
    table.cells.reserve(m_entries.size());
    for (std::vector<Field>& entry : m_entries) {
      std::vector<std::string> row(columns.size());
      for (Field& f : entry)
        for (std::size_t c = 0; c < columns.size(); ++c)
          if (columns[c] == f.key) row[c] = std::move(f.cell);
      table.cells.push_back(std::move(row));
    }
    return table;
  }

 private:
  struct Field {
    std::size_t key;  // in m_keys
    std::string cell;
  };
  static bool SameKeys(const std::vector<Field>& a, const std::vector<Field>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Field& x, const Field& y) { return x.key == y.key; });
  }
  std::size_t KeyOf(std::string_view key) const {
    for (std::size_t k = 0; k < m_keys.size(); ++k)
      if (m_keys[k] == key) return k;
    return m_keys.size();
  }
  void Put(const char* key, std::string cell) {
    // The keys are the pages' literals: found by their address first.
    std::size_t k = 0;
    while (k < m_keyAddresses.size() && m_keyAddresses[k] != key) ++k;
    if (k == m_keyAddresses.size()) {
      k = KeyOf(key);
      if (k == m_keys.size()) m_keys.emplace_back(key);
      m_keyAddresses.push_back(key);
      m_keyIndexes.push_back(k);
    } else {
      k = m_keyIndexes[k];
    }
    std::vector<Field>& entry = m_entries.back();
    for (Field& f : entry)
      if (f.key == k) {
        f.cell = std::move(cell);
        return;
      }
    entry.push_back({k, std::move(cell)});
  }
  std::vector<std::string> m_keys;
  std::vector<const char*> m_keyAddresses;
  std::vector<std::size_t> m_keyIndexes;  // m_keys' index of each address
  std::vector<std::vector<Field>> m_entries;
};

// One page: its name as a heading, its figures, the lines that name a
// figure's other definition (`beside`), then each of its lists, and where
// `left` says rows of a list were left out, how many. A list named in
// `tables` is shown from its table there (the page holds a placeholder).
std::string PageHtml(const std::string& pageName, const Json::Value& page, const std::string& drawdownNumbers,
                     const std::string& beside, const std::map<std::string, std::size_t>& left,
                     const std::map<std::string, ListTable>& tables = {}) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, const Json::Value*>> lists;
  FlattenPage(page, "", rows, lists);
  std::string html = "<h3>" + HtmlEscape(pageName) + "</h3>\n";
  if (!rows.empty()) html += CaptionedTable(pageName, {"项目", "数值"}, rows) + "\n";
  if (page.isObject() && page.isMember(kRunDrawdownKey))
    html += "<p class=\"hint\">" + HtmlEscape(kRunDrawdownHint + drawdownNumbers) + "</p>\n";
  html += beside;
  for (const auto& [name, list] : lists) {
    const auto cut = left.find(name);
    const auto cutNote = [&](std::size_t shown) {
      if (cut != left.end())
        html += "<p class=\"cut\">" +
                HtmlEscape(Str_Format("只列出前 %zu 行和后 %zu 行，略去中间 %zu 行；完整列表见 report.json。",
                                      static_cast<std::size_t>(shown / 2), static_cast<std::size_t>(shown - shown / 2),
                                      cut->second)) +
                "</p>\n";
    };
    if (const auto made = tables.find(name); made != tables.end()) {
      html += CaptionedTable(pageName + " · " + name, made->second.headers, made->second.cells) + "\n";
      cutNote(made->second.cells.size());
      continue;
    }
    // Every column any row holds, in the order the rows give them.
    std::vector<std::string> headers;
    for (const Json::Value& e : *list) {
      // A row of exactly the columns found so far brings none.
      if (e.isObject() && e.size() == headers.size() &&
          std::all_of(headers.begin(), headers.end(), [&](const std::string& h) { return e.isMember(h); }))
        continue;
      for (const std::string& k : EvaluationReport::PageKeyOrder(e))
        if (std::find(headers.begin(), headers.end(), k) == headers.end()) headers.push_back(k);
    }
    std::vector<std::vector<std::string>> cells;
    for (const Json::Value& e : *list) {
      std::vector<std::string> row;
      for (const std::string& h : headers) row.push_back(e.isMember(h) ? JsonCellText(e[h]) : "");
      cells.push_back(std::move(row));
    }
    html += CaptionedTable(pageName + " · " + name, headers, cells) + "\n";
    cutNote(list->size());
  }
  return html;
}

// 交易分析 as PageHtml shows the page GetPage makes, its runs' tables
// written straight from the record's runs (a long run has tens of thousands).
// Any thread; no errors.
std::string AnalysisPageHtml(const ReportRecord& record) {
  EvaluationReport::AnalysisParts parts = EvaluationReport::AnalysisPageParts(record);
  // An empty list is a row of the page's table, as PageHtml shows it.
  Json::Value page = std::move(parts.totals);
  const std::pair<const char*, const std::vector<StreakRecord>*> lists[] = {{"盈利", &parts.wins},
                                                                           {"亏损", &parts.losses}};
  for (const auto& [name, list] : lists)
    if (list->empty()) page["连续盈亏分析"][name] = Json::Value(Json::arrayValue);
  const std::string pageName(kAnalysisPageName);
  std::string html = PageHtml(pageName, page, "", "", {});
  char buffer[kReportFixedRoom + 1];
  for (const auto& [name, list] : lists) {
    if (list->empty()) continue;
    const bool wins = list == &parts.wins;
    html += "<table><caption>";
    AppendHtmlEscaped(html, pageName + " · 连续盈亏分析 · " + name);
    html += "</caption><tr>";
    for (const char* h : EvaluationReport::StreakKeys(wins)) {
      html += "<th>";
      AppendHtmlEscaped(html, h);
      html += "</th>";
    }
    html += "</tr>";
    html.reserve(html.size() + list->size() * 80);
    for (const StreakRecord& r : *list) {
      const auto cell = [&](std::string_view text) {
        html += "<td>";
        AppendHtmlEscaped(html, text);
        html += "</td>";
      };
      html += "<tr>";
      cell(std::string_view(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 24, r.lots).ptr - buffer)));
      cell(std::string_view(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 24, r.trades).ptr - buffer)));
      cell(std::string_view(buffer, ReportFixedTo(buffer, r.average, 2)));
      cell(std::string_view(buffer, ReportFixedTo(buffer, r.next, 2)));
      html += "</tr>";
    }
    html += "</table>\n";
  }
  return html;
}

}  // namespace

const std::vector<std::string>& ReportPageNames() {
  static const std::vector<std::string> kNames = {"交易汇总", "交易分析", "阶段总结", "平仓分析", "资产变化"};
  return kNames;
}

namespace {

// The pages of each strategy with results, in the strategies' order.
Json::Value StrategyPages(const ReportRecord& record) {
  Json::Value pages(Json::objectValue);
  for (const std::string& pageName : ReportPageNames()) {
    Json::Value value;
    int pageCount = 0;
    if (EvaluationReport::GetPage(record, value, pageName, pageCount, 0, 0)) pages[pageName] = value[pageName];
  }
  return pages;
}

// The pages below the one per trade (交易汇总, 交易分析, 阶段总结).
const char* const kSmallPages[] = {"交易汇总", "交易分析", "阶段总结"};
constexpr std::string_view kAnalysisPage = kAnalysisPageName;

// The entries [0, count) of a list made in parts side by side, `make(from,
// to)` making a part (its text, or what the part gives), each part a future,
// in order; about `each` entries a part, at most 8 parts. Any thread;
// `make` must be safe to call from several threads at once.
// How many parts of about `each` entries (at least one, at most 8) a list
// of `count` entries is made in.
std::size_t PartsOf(std::size_t count, std::size_t each) {
  return std::max<std::size_t>(1, std::min<std::size_t>(8, count / std::max<std::size_t>(1, each)));
}

template <typename Make>
auto TextInParts(std::size_t count, std::size_t each, Make make) {
  const std::size_t parts = PartsOf(count, each);
  std::vector<std::future<std::invoke_result_t<Make, std::size_t, std::size_t>>> made;
  for (std::size_t k = 0; k < parts; ++k)
    made.push_back(std::async(std::launch::async, make, k * count / parts, (k + 1) * count / parts));
  return made;
}

std::string CompactJson(const Json::Value& value);

// The pages of one record below the one per trade but 交易分析 (whose runs
// each file writes straight from the record): 交易汇总 and 阶段总结, made side
// by side, each with its text as report.json holds it. Any thread.
struct SmallPages {
  Json::Value pages;
  std::string summaryJson, periodJson;
};
SmallPages SmallPagesOf(const ReportRecord& record) {
  auto summary = std::async(std::launch::async, [&record] {
    Json::Value value;
    int pageCount = 0;
    const char* const name = "交易汇总";
    const bool has = EvaluationReport::GetPage(record, value, name, pageCount, 0, 0);
    Json::Value page = has ? std::move(value[name]) : Json::Value();
    std::string text = CompactJson(page);
    return std::pair(std::move(page), std::move(text));
  });
  // The period page's three lists read the months of every bar's floating
  // result, found once in parts side by side; the lists themselves are
  // small and made side by side, into the page as BuildPeriodPage makes it.
  // (Made beside the run already when the record was booked there.)
  const std::vector<FloatPoint>& curve = record.floatingCurve;
  std::vector<FloatMonth> months = record.floatMonths;
  if (months.empty()) {
    auto parts = TextInParts(curve.size(), 131072, [&curve](std::size_t from, std::size_t to) {
      std::vector<FloatMonth> part;
      EvaluationReport::FloatMonths(std::span<const FloatPoint>(curve).subspan(from, to - from), part);
      return part;
    });
    for (auto& part : parts) {
      const std::vector<FloatMonth> some = part.get();
      months.insert(months.end(), some.begin(), some.end());
    }
  }
  // The three lists side by side: each walks every closed trade.
  const auto list = [&record, &months](auto build) {
    return std::async(std::launch::async, [&record, &months, build] {
      Json::Value value;
      build(record, value, &months);
      return value;
    });
  };
  auto yearly = list(EvaluationReport::BuildYearlySummary);
  auto averages = list(EvaluationReport::BuildMonthlyAverages);
  Json::Value period(Json::objectValue);
  EvaluationReport::BuildMonthlySummary(record, period["月度总结"], &months);
  period["年度总结"] = yearly.get();
  period["月度盈亏分析"] = averages.get();
  SmallPages made;
  made.periodJson = CompactJson(period);
  made.pages = Json::Value(Json::objectValue);
  made.pages["阶段总结"] = std::move(period);
  auto [page, text] = summary.get();
  made.summaryJson = std::move(text);
  if (!page.isNull()) made.pages["交易汇总"] = std::move(page);
  return made;
}

}  // namespace

namespace {

// 交易分析 as report.json holds it: the bytes of jsoncpp's compact writer,
// written straight from the record. Any thread.
std::string AnalysisPageJson(const ReportRecord& record) {
  std::string text;
  plat::JsonTextWriter writer(text);
  EvaluationReport::WriteAnalysisPage(record, writer);
  return text;
}

}  // namespace

EarlyRecord MakeEarlyRecord(ReportRecord record) {
  auto analysis = std::async(std::launch::async, [&record] { return AnalysisPageJson(record); });
  SmallPages pages = SmallPagesOf(record);
  std::string analysisJson = analysis.get();
  return {std::move(record), std::move(pages.pages), std::move(analysisJson), std::move(pages.summaryJson),
          std::move(pages.periodJson)};
}

namespace {

// Those pages of every booked strategy that has none yet, with its 交易分析
// text, made side by side (SmallPagesOf beside AnalysisPageJson, a strategy
// a thread), once for every file that shows them.
void MakeSmallPages(std::vector<BookedStrategy>& booked) {
  std::vector<std::future<SmallPages>> made;
  std::vector<std::future<std::string>> analyses;
  for (BookedStrategy& b : booked)
    if (b.smallPages.isNull()) {
      made.push_back(std::async(std::launch::async, [&b] { return SmallPagesOf(b.record); }));
      analyses.push_back(std::async(std::launch::async, [&b] { return AnalysisPageJson(b.record); }));
    }
  std::size_t next = 0;
  for (BookedStrategy& b : booked)
    if (b.smallPages.isNull()) {
      b.analysisJson = analyses[next].get();
      SmallPages pages = made[next++].get();
      b.smallPages = std::move(pages.pages);
      b.summaryJson = std::move(pages.summaryJson);
      b.periodJson = std::move(pages.periodJson);
    }
}

// The trades a long list shows: the first and the last `each`, and the one
// before the last ones (its figures carry into the next fill row), in order.
struct ShownTrades {
  std::vector<ClosedTrade> trades;
  bool cut = false;
  std::size_t carry = 0;  // 1 when trades[each] is only the carrier
};
ShownTrades ShownOf(const std::vector<ClosedTrade>& all, std::size_t each) {
  ShownTrades shown;
  if (all.size() <= 2 * each) {
    shown.trades = all;
    return shown;
  }
  shown.cut = true;
  shown.trades.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(each));
  shown.trades.insert(shown.trades.end(), all.end() - static_cast<std::ptrdiff_t>(each + 1), all.end());
  shown.carry = 1;
  return shown;
}

// The two pages report.html shows beside the small pages (which it shows
// whole): 平仓分析 and 资产变化 with their summaries over every trade and
// their lists of the first and the last kListShown / 2 trades; `left` says,
// by a list's name, how many of its rows were left out (none: all shown).
// Any thread; each page on its own.
struct HtmlListPage {
  Json::Value page;
  std::map<std::string, std::size_t> left;
  std::map<std::string, ListTable> tables;  // the lists, shown from their tables (PageHtml)
};
// The list `name` of `made`, whose entries `sink` holds, shown from its
// table: the page holds a placeholder in its place (one empty entry), or
// the empty list there was.
void TakeListTable(HtmlListPage& made, const std::string& name, ListTableSink&& sink) {
  Json::Value& list = made.page[name] = Json::Value(Json::arrayValue);
  if (sink.size() == 0) return;
  list.append(Json::Value(Json::objectValue));
  made.tables[name] = std::move(sink).Take();
}
HtmlListPage HtmlClosingPage(const ReportRecord& record) {
  HtmlListPage made;
  const std::size_t each = kListShown / 2;
  const ShownTrades shown = ShownOf(record.closedTrades, each);
  ReportTimeText times;
  ListTableSink sink;
  for (std::size_t i = 0; i < shown.trades.size(); ++i) {
    if (shown.cut && i == each) continue;  // the carrier
    sink.Entry();
    EvaluationReport::ClosingAnalysisItem(shown.trades[i], times, sink);
  }
  TakeListTable(made, "平仓分析", std::move(sink));
  EvaluationReport::BuildClosingSummary(record, made.page["平仓总结"]);
  if (shown.cut) made.left["平仓分析"] = record.closedTrades.size() - 2 * each;
  return made;
}
HtmlListPage HtmlAssetPage(const ReportRecord& record) {
  HtmlListPage made;
  const std::size_t each = kListShown / 2;
  const ShownTrades shown = ShownOf(record.closedTrades, each);
  ReportTimeText times;
  EvaluationReport::BuildAssetSummary(record, made.page["资产概要"]);
  std::vector<FillRow> rows;
  EvaluationReport::BuildFillRows(shown.trades, rows, 0, 0);
  std::size_t headRows = 0, carrierRows = 0;
  if (shown.cut) {
    for (std::size_t i = 0; i < each; ++i) headRows += shown.trades[i].closePrice != 0 ? 2 : 1;
    carrierRows = shown.trades[each].closePrice != 0 ? 2 : 1;
  }
  ListTableSink sink;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (shown.cut && i >= headRows && i < headRows + carrierRows) continue;
    sink.Entry();
    EvaluationReport::AssetDetailItem(rows[i], times, sink);
  }
  const std::size_t listed = sink.size();
  TakeListTable(made, "资产变化明细", std::move(sink));
  if (shown.cut) {
    std::size_t allRows = 0;
    for (const ClosedTrade& t : record.closedTrades) allRows += t.closePrice != 0 ? 2 : 1;
    made.left["资产变化明细"] = allRows - listed;
  }
  return made;
}

// JSON text written as it is made: a string escaped, fields of list entries.
void AppendJsonString(std::string& out, std::string_view text) { plat::AppendJsonQuoted(out, text); }

class JsonTextSink : public PageFieldSink {
 public:
  explicit JsonTextSink(std::string& out) : m_out(out) {}
  void Begin() {
    m_out += '{';
    m_first = true;
  }
  void End() { m_out += '}'; }
  void Text(const char* key, std::string_view value) override {
    Key(key);
    AppendJsonString(m_out, value);
  }
  void Number(const char* key, double value) override {
    Key(key);
    // The shortest text that reads back as the same double; whole ones end in ".0".
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (ec != std::errc() || !std::isfinite(value)) text = "null";
    m_out.append(text);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string_view::npos) m_out += ".0";
  }
  void Int(const char* key, long long value) override {
    Key(key);
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, static_cast<std::size_t>(end - buffer));
  }

 private:
  void Key(const char* key) {
    if (!m_first) m_out += ',';
    m_first = false;
    m_out += Quoted(key);
    m_out += ':';
  }
  // A key's quoted text: the keys are the pages' fixed names, a few an
  // entry, quoted once each (found by their address).
  const std::string& Quoted(const char* key) {
    for (const auto& [name, quoted] : m_keys)
      if (name == key) return quoted;
    std::string quoted;
    AppendJsonString(quoted, key);
    return m_keys.emplace_back(key, std::move(quoted)).second;
  }
  std::string& m_out;
  bool m_first = true;
  std::vector<std::pair<const char*, std::string>> m_keys;
};

std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, value);
}

}  // namespace

Json::Value ReportPages(const BacktestOutput& output, const ContractFacts& facts) {
  Json::Value all(Json::objectValue);
  for (const BookedStrategy& b : StrategyRecords(output, facts)) all[b.name] = StrategyPages(b.record);
  return all;
}

namespace {

// Where a file's text goes, piece by piece in order: a text in memory, or
// the file itself, written as it is made (plat::AtomicFileWriter).
using PutText = std::function<void(std::string_view)>;

// What of trades.csv, paired.csv and equity.csv is in the file already
// (streamed while the run went): the head line, and the rows of the output's
// first strategy's first trades, closed trades and closes; and report.json's list entries
// of those closed trades, made beside the run (null: none).
struct WrittenRows {
  bool head = false;
  int priceDecimals = 0;  // of trades.csv's prices
  std::size_t trades = 0;
  std::size_t paired = 0;
  const std::string* closingList = nullptr;
  const std::vector<std::string>* fillParts = nullptr;
  std::size_t fillRows = 0;
  std::size_t equity = 0;  // equity.csv's rows of that strategy's first closes
};

// The entries [from, to) of a list appended to `out`, "\n" before the
// list's first and ",\n" before each other, made by `item(i, times, sink)`.
template <typename Item>
void AppendJsonEntries(std::string& out, std::size_t from, std::size_t to, ReportTimeText& times, Item&& item) {
  JsonTextSink sink(out);
  for (std::size_t i = from; i < to; ++i) {
    out += i ? ",\n" : "\n";
    sink.Begin();
    item(i, times, sink);
    sink.End();
  }
}

// The entries [first, count) of such a list made in parts side by side
// (TextInParts, each part with its own time texts). Any thread; `item` must
// be safe to call from several threads at once.
template <typename Item>
std::vector<std::future<std::string>> JsonListParts(std::size_t first, std::size_t count, std::size_t bytesEach,
                                                    Item item) {
  return TextInParts(count - first, 4096, [item, bytesEach, first](std::size_t from, std::size_t to) {
    std::string text;
    text.reserve((to - from) * bytesEach);
    ReportTimeText times;
    AppendJsonEntries(text, first + from, first + to, times, item);
    return text;
  });
}

// The fill rows of `trades` [from, end), as BuildFillRows makes them of all
// of them: an opening row carries the running figures of the trade before
// it, so the rows are made from that one on and its own left out.
std::vector<FillRow> FillRowsFrom(std::span<const ClosedTrade> trades, std::size_t from) {
  std::vector<FillRow> rows;
  if (from == 0) {
    EvaluationReport::BuildFillRows(trades, rows, 0, 0);
    return rows;
  }
  const std::span<const ClosedTrade> tail = trades.subspan(from - 1);
  EvaluationReport::BuildFillRows(tail, rows, 0, 0);
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(EvaluationReport::FillRowsOf(tail.front())));
  return rows;
}

// report.json written as it is made: the small pages through jsoncpp, the
// lists of every trade and fill row entry by entry, one a line; the parts of
// each strategy are made side by side and handed to `put` in order, each as
// soon as it and those before it are made. The lists need only the booked
// records; the small pages are waited for (`smallReady`, null: made) where
// they go. Any thread.
void ReportJsonTo(const BacktestOutput& output, const std::vector<BookedStrategy>& booked,
                  const std::shared_future<void>* smallReady, const PutText& put, const WrittenRows& written = {}) {
  std::string out = "{\n\"完成\": ";
  out += output.complete ? "true" : "false";
  if (!output.complete) {
    out += ",\n\"说明\": ";
    AppendJsonString(out, std::string(kIncomplete) + ": " + output.endNote);
  }
  out += ",\n\"策略\": {";
  bool firstStrategy = true;
  for (const BookedStrategy& b : booked) {
    const ReportRecord& record = b.record;
    // The first strategy's entries made beside the run, when there are.
    const bool made = written.closingList != nullptr && b.strategy == &output.strategies.front() &&
                      written.paired <= record.closedTrades.size();
    const std::size_t madeTrades = made ? written.paired : 0, madeRows = made ? written.fillRows : 0;
    auto closing = JsonListParts(madeTrades, record.closedTrades.size(), 700,
                                 [&record](std::size_t i, ReportTimeText& times, JsonTextSink& sink) {
                                   EvaluationReport::ClosingAnalysisItem(record.closedTrades[i], times, sink);
                                 });
    auto summariesText = std::async(std::launch::async, [&] {
      Json::Value summary, assets;
      EvaluationReport::BuildClosingSummary(record, summary);
      EvaluationReport::BuildAssetSummary(record, assets);
      return std::pair<std::string, std::string>(CompactJson(summary), CompactJson(assets));
    });
    const std::vector<FillRow> rows = FillRowsFrom(record.closedTrades, madeTrades);
    auto fills = JsonListParts(madeRows, madeRows + rows.size(), 350,
                               [&rows, madeRows](std::size_t i, ReportTimeText& times, JsonTextSink& sink) {
                                 EvaluationReport::AssetDetailItem(rows[i - madeRows], times, sink);
                               });
    out += firstStrategy ? "\n" : ",\n";
    firstStrategy = false;
    AppendJsonString(out, b.name);
    out += ": {";
    if (smallReady != nullptr) smallReady->wait();
    // The pages' texts made with them; 交易分析's, the largest by far, is
    // written as it is.
    for (const char* name : kSmallPages) {
      out += "\n";
      AppendJsonString(out, name);
      out += ": ";
      if (name == kAnalysisPage) {
        put(out);
        out.clear();
        put(b.analysisJson);
      } else {
        out += name == std::string_view("交易汇总") ? b.summaryJson : b.periodJson;
      }
      out += ",";
    }
    out += "\n\"平仓分析\": {\"平仓分析\": [";
    put(out);
    out.clear();
    if (made) put(*written.closingList);
    for (auto& part : closing) put(part.get());
    const auto [summary, assets] = summariesText.get();
    out += "],\n\"平仓总结\": " + summary + "},";
    out += "\n\"资产变化\": {\"资产概要\": " + assets + ",\n\"资产变化明细\": [";
    put(out);
    out.clear();
    if (made)
      for (const std::string& part : *written.fillParts) put(part);
    for (auto& part : fills) put(part.get());
    out += "]}}";
  }
  out += "\n}\n}\n";
  put(out);
}

}  // namespace

void AppendClosingEntries(std::string& out, std::span<const ClosedTrade> trades, std::size_t index) {
  ReportTimeText times;
  AppendJsonEntries(out, index, index + trades.size(), times,
                    [&](std::size_t i, ReportTimeText& t, JsonTextSink& sink) {
                      EvaluationReport::ClosingAnalysisItem(trades[i - index], t, sink);
                    });
}

std::size_t AppendFillRowEntries(std::string& out, std::span<const ClosedTrade> trades, std::size_t from,
                                 std::size_t rowsBefore) {
  // The rows as FillRowsFrom gives them, each written as it is made.
  ReportTimeText times;
  JsonTextSink sink(out);
  const std::span<const ClosedTrade> tail = from == 0 ? trades : trades.subspan(from - 1);
  std::size_t before = from == 0 || tail.empty() ? 0 : EvaluationReport::FillRowsOf(tail.front());
  std::size_t index = rowsBefore;
  EvaluationReport::VisitFillRows(tail, 0, 0, [&](const FillRow& row) {
    if (before > 0) {
      --before;
      return;
    }
    out += index++ ? ",\n" : "\n";
    sink.Begin();
    EvaluationReport::AssetDetailItem(row, times, sink);
    sink.End();
  });
  return index - rowsBefore;
}

std::string ReportJson(const BacktestOutput& output, const ContractFacts& facts) {
  std::vector<BookedStrategy> booked = StrategyRecords(output, facts);
  MakeSmallPages(booked);
  std::string text;
  ReportJsonTo(output, booked, nullptr, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

namespace {

// Runs `work(from, to)` over [0, count) in the parts TextInParts makes (the
// first on the calling thread) and returns when all are done. `work` must
// be safe to call from several threads at once.
template <typename Work>
void InParts(std::size_t count, std::size_t least, Work work) {
  const std::size_t parts = PartsOf(count, least);
  if (parts == 1) {
    work(std::size_t{0}, count);
    return;
  }
  std::vector<std::future<void>> done;
  for (std::size_t k = 1; k < parts; ++k)
    done.push_back(std::async(std::launch::async, work, k * count / parts, (k + 1) * count / parts));
  work(std::size_t{0}, count / parts);
  for (auto& d : done) d.get();
}

// Bars marked in parts side by side from this many on.
constexpr std::size_t kMarkPartBars = 65536;

// A strategy's trades booked in order for its equity at a bar: base +
// slope x the bar's close, base = capital + realised net - (long cost -
// short cost) x point money, slope = (long - short lots) x point money.
class EquityBooking {
 public:
  EquityBooking(const StrategyResult& result, double capital, double pointMoney)
      : m_trades(result.trades), m_closes(result.figures.closes), m_capital(capital), m_pointMoney(pointMoney),
        m_base(capital) {}
  // Whether a trade not booked yet is at or before `barTime`.
  bool Due(double barTime) const { return m_t < m_trades.size() && m_trades[m_t].tradeTime <= barTime; }
  bool Done() const { return m_t >= m_trades.size(); }
  double NextTime() const { return m_trades[m_t].tradeTime; }
  // Books the trades at or before `barTime` not booked yet and sets the
  // base and slope that hold from that bar on.
  void Book(double barTime) {
    for (; m_t < m_trades.size() && m_trades[m_t].tradeTime <= barTime; ++m_t) {
      const TradeType& f = m_trades[m_t];
      if (f.direction == LONG_BUY || f.direction == SHORT_BUY) {
        (f.direction == LONG_BUY ? m_longs : m_shorts).push_back({f.price, f.vol});
        const double signedLots = f.direction == LONG_BUY ? f.vol : -f.vol;
        m_lots += static_cast<long long>(signedLots);
        m_cost += signedLots * f.price;
      } else if (f.direction == LONG_SELL || f.direction == SHORT_SELL) {
        const bool isLong = f.direction == LONG_SELL;
        std::deque<Lot>& side = isLong ? m_longs : m_shorts;
        for (int left = f.vol; left > 0 && !side.empty();) {
          const int n = std::min(left, side.front().lots);
          const double signedLots = isLong ? n : -n;
          m_lots -= static_cast<long long>(signedLots);
          m_cost -= signedLots * side.front().price;
          left -= n;
          if ((side.front().lots -= n) == 0) side.pop_front();
        }
      }
      while (m_nextClose < m_closes.size() && m_closes[m_nextClose].trade <= m_t)
        m_realised = m_closes[m_nextClose++].runningNet;
    }
    m_base = m_capital + m_realised - m_cost * m_pointMoney;
    m_slope = static_cast<double>(m_lots) * m_pointMoney;
  }
  double Base() const { return m_base; }
  double Slope() const { return m_slope; }

 private:
  // Open lots per side, oldest first: price and lots left.
  struct Lot {
    double price;
    int lots;
  };
  const std::vector<TradeType>& m_trades;
  const std::vector<CloseFigure>& m_closes;
  const double m_capital, m_pointMoney;
  std::deque<Lot> m_longs, m_shorts;
  double m_realised = 0, m_cost = 0;
  long long m_lots = 0;
  std::size_t m_nextClose = 0;
  std::size_t m_t = 0;
  double m_base, m_slope = 0;
};

// The marked equity of bars in time order as steps: from bar `from` on,
// base + slope x close.
struct MarkStep {
  std::size_t from;
  double base, slope;
};

// The steps of `booking` over `count` bars in time order read through
// `timeAt(b)`: the bars where the trades are booked (each the first bar from
// the last one on whose time reaches the next trade's, searched by doubling
// steps), with the base and slope from each on; the first from bar 0 at the
// capital. The same values as booking bar by bar.
template <typename TimeAt>
std::vector<MarkStep> MarkSteps(EquityBooking& booking, std::size_t count, TimeAt timeAt, double capital) {
  std::vector<MarkStep> steps{{0, capital, 0}};
  for (std::size_t b = 0; !booking.Done();) {
    const double time = booking.NextTime();
    std::size_t lo = b, step = 1, hi = b;
    while (hi < count && timeAt(hi) < time) {
      lo = hi + 1;
      hi = std::min(count, hi + step);
      step *= 2;
    }
    // The first bar of [lo, hi) whose time reaches `time`, else hi.
    for (std::size_t n = hi - lo; n > 0;) {
      const std::size_t half = n / 2;
      if (timeAt(lo + half) < time) {
        lo += half + 1;
        n -= half + 1;
      } else {
        n = half;
      }
    }
    b = lo;
    if (b >= count) break;
    booking.Book(timeAt(b));
    steps.push_back({b, booking.Base(), booking.Slope()});
    ++b;
  }
  return steps;
}

// The index of the step in effect at bar `b` (the last one from it or before).
std::size_t StepAt(const std::vector<MarkStep>& steps, std::size_t b) {
  const auto at =
      std::upper_bound(steps.begin(), steps.end(), b, [](std::size_t i, const MarkStep& s) { return i < s.from; });
  return static_cast<std::size_t>(at - steps.begin()) - 1;
}

// MarkEquityToBars over `count` bars read through `timeAt(b)` and
// `closeAt(b)`; `ascending` (null: looked at here) says whether every bar's
// time is at or before the next one's.
template <typename TimeAt, typename CloseAt>
void MarkEquity(const StrategyResult& result, std::size_t count, TimeAt timeAt, CloseAt closeAt,
                const bool* ascendingKnown, double capital, double pointMoney, std::vector<double>& equity) {
  if (!result.hasResult) {
    equity.assign(count, capital);
    return;
  }
  // A long curve's room is made beside the search for the steps below (its
  // zeroing and first page faults take about as long); `sized()` before the
  // curve is written.
  std::future<void> room;
  if (count >= 2 * kMarkPartBars) {
    try {
      room = std::async(std::launch::async, [&equity, count] { equity.resize(count); });
    } catch (const std::system_error&) {
      // no thread to be had: made here
    }
  }
  if (!room.valid()) equity.resize(count);
  const auto sized = [&room] {
    if (room.valid()) room.get();
  };
  EquityBooking booking(result, capital, pointMoney);
  bool ascending = count >= 2 * kMarkPartBars;
  if (ascending && ascendingKnown != nullptr) {
    ascending = *ascendingKnown;
  } else if (ascending) {
    // Looked at in parts side by side.
    std::atomic<bool> inOrder{true};
    InParts(count - 1, kMarkPartBars, [&](std::size_t from, std::size_t to) {
      for (std::size_t b = from; b < to; ++b)
        if (!(timeAt(b) <= timeAt(b + 1))) {
          inOrder.store(false, std::memory_order_relaxed);
          return;
        }
    });
    ascending = inOrder.load();
  }
  if (!ascending) {
    sized();
    for (std::size_t b = 0; b < count; ++b) {
      if (booking.Due(timeAt(b))) booking.Book(timeAt(b));
      equity[b] = booking.Base() + booking.Slope() * closeAt(b);
    }
    return;
  }
  // Bars in time order: the steps first, then every bar is marked, in parts
  // side by side.
  const std::vector<MarkStep> steps = MarkSteps(booking, count, timeAt, capital);
  sized();
  InParts(count, kMarkPartBars, [&](std::size_t from, std::size_t to) {
    std::size_t k = StepAt(steps, from);
    for (std::size_t b = from; b < to; ++b) {
      if (k + 1 < steps.size() && steps[k + 1].from == b) ++k;
      equity[b] = steps[k].base + steps[k].slope * closeAt(b);
    }
  });
}

}  // namespace

void MarkEquityToBars(const StrategyResult& result, std::span<const TickValue> bars, double capital,
                      double pointMoney, std::vector<double>& equity) {
  MarkEquity(
      result, bars.size(), [bars](std::size_t b) { return bars[b].tradeTime; },
      [bars](std::size_t b) { return bars[b].close; }, nullptr, capital, pointMoney, equity);
}

void MarkEquityToBars(const StrategyResult& result, const BarColumns& bars, double capital, double pointMoney,
                      std::vector<double>& equity) {
  const double* times = bars.times.data();
  const double* closes = bars.closes.data();
  MarkEquity(
      result, bars.count, [times](std::size_t b) { return times[b]; }, [closes](std::size_t b) { return closes[b]; },
      &bars.ascending, capital, pointMoney, equity);
}

std::shared_ptr<const BarColumns> MakeBarColumns(std::span<const TickValue> bars) {
  auto columns = std::make_shared<BarColumns>();
  columns->of = bars.data();
  columns->count = bars.size();
  columns->times.resize(bars.size());
  columns->closes.resize(bars.size());
  bool ascending = true;
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const double time = bars[b].tradeTime;
    columns->times[b] = time;
    columns->closes[b] = bars[b].close;
    if (b > 0 && !(columns->times[b - 1] <= time)) ascending = false;
  }
  columns->ascending = ascending;
  return columns;
}

EquityChart BuildEquityChart(const BacktestOutput& output, const ContractFacts* facts) {
  EquityChart chart;
  const double capital = output.settings.capital;
  // Each strategy's equity over time: marked to its bars, or at its closes
  // when it ran without bars.
  struct Series {
    const std::string* name;
    std::vector<std::int64_t> times;
    std::vector<double> values;
  };
  std::vector<Series> shown;
  const std::vector<std::string> names = FileNames(output);
  for (std::size_t i = 0; i < output.strategies.size(); ++i) {
    const BacktestStrategyOutput& s = output.strategies[i];
    if (!s.result.hasResult) continue;
    Series series{&names[i], {}, {}};
    series.times.reserve(s.bars.size());
    if (!s.bars.empty() && s.markedEquity.size() != s.bars.size() && facts != nullptr) {
      const double pointMoney = facts->Terms(s.strategy.code).onePriceMoney;
      if (s.columns && s.columns->Of(s.bars)) {
        // The columns made beside the run: 16 MB read instead of the bars;
        // their times' whole seconds beside the marking.
        series.times.resize(s.bars.size());
        auto times = std::async(std::launch::async, [&] {
          const double* columnTimes = s.columns->times.data();
          InParts(s.bars.size(), kMarkPartBars, [&](std::size_t from, std::size_t to) {
            for (std::size_t b = from; b < to; ++b) series.times[b] = WholeSeconds(columnTimes[b]);
          });
        });
        MarkEquityToBars(s.result, *s.columns, capital, pointMoney, series.values);
        times.get();
      } else {
        // The bars' times beside the marking: each a walk over every bar (in
        // parts side by side).
        series.times.resize(s.bars.size());
        auto times = std::async(std::launch::async, [&] {
          InParts(s.bars.size(), kMarkPartBars, [&](std::size_t from, std::size_t to) {
            for (std::size_t b = from; b < to; ++b) series.times[b] = WholeSeconds(s.bars[b].tradeTime);
          });
        });
        MarkEquityToBars(s.result, s.bars, capital, pointMoney, series.values);
        times.get();
      }
    } else if (!s.bars.empty() && s.markedEquity.size() == s.bars.size()) {
      for (const TickValue& bar : s.bars) series.times.push_back(WholeSeconds(bar.tradeTime));
      series.values = s.markedEquity;
    } else {
      for (const MoneyCurvePoint& p : s.result.netCurve) {
        series.times.push_back(p.time);
        series.values.push_back(capital + p.value);
      }
    }
    if (!series.times.empty()) shown.push_back(std::move(series));
  }
  if (shown.empty()) return chart;
  const bool combined = output.group.hasResult && shown.size() >= 2;
  // One series whose times rise from point to point: its times are the
  // slots and its values the curve, as the merge below would give them.
  const bool alone = shown.size() == 1 && std::adjacent_find(shown[0].times.begin(), shown[0].times.end(),
                                                             std::greater_equal<std::int64_t>()) ==
                                              shown[0].times.end();
  if (alone) {
    chart.times = std::move(shown[0].times);
    chart.curves.push_back({*shown[0].name, std::move(shown[0].values)});
    shown.clear();
  }
  // The union of the series' times: one series' own, or the merged ones.
  for (const Series& s : shown) {
    if (chart.times.empty()) {
      chart.times = s.times;
    } else if (s.times != chart.times) {
      std::vector<std::int64_t> merged;
      merged.reserve(chart.times.size() + s.times.size());
      std::merge(chart.times.begin(), chart.times.end(), s.times.begin(), s.times.end(), std::back_inserter(merged));
      chart.times = std::move(merged);
    }
  }
  if (!alone) {
    if (!std::is_sorted(chart.times.begin(), chart.times.end())) std::sort(chart.times.begin(), chart.times.end());
    chart.times.erase(std::unique(chart.times.begin(), chart.times.end()), chart.times.end());
  }
  const std::size_t slots = chart.times.size();
  // Each strategy at every slot: its value at its last point not after it,
  // the capital before its first.
  for (const Series& s : shown) {
    EquityChartCurve curve{*s.name, std::vector<double>(slots, capital)};
    std::size_t b = 0;
    double value = capital;
    for (std::size_t i = 0; i < slots; ++i) {
      while (b < s.times.size() && s.times[b] <= chart.times[i]) value = s.values[b++];
      curve.values[i] = value;
    }
    chart.curves.push_back(std::move(curve));
  }
  if (combined) {
    EquityChartCurve all{"组合结果", std::vector<double>(slots, 0)};
    for (const EquityChartCurve& c : chart.curves)
      for (std::size_t i = 0; i < slots; ++i) all.values[i] += c.values[i];
    chart.curves.push_back(std::move(all));
  }
  // The drawdown pane (made beside the two walks below): the net curve's
  // fall from its running peak at the closes (最大回撤资金's measure), held
  // from each close to the next.
  const std::vector<MoneyCurvePoint>* closes = nullptr;
  if (combined) {
    closes = &output.group.curve;
  } else {
    for (const BacktestStrategyOutput& s : output.strategies)
      if (s.result.hasResult) {
        closes = &s.result.netCurve;
        break;
      }
  }
  auto drawdownPane = std::async(std::launch::async, [&chart, closes, capital, slots] {
    chart.drawdown.assign(slots, 0);
    if (closes == nullptr) return;
    const std::vector<EquityRow> rows = EquityRows(*closes, capital);
    std::size_t r = 0;
    double drawdown = 0;
    for (std::size_t i = 0; i < slots; ++i) {
      while (r < rows.size() && rows[r].time <= chart.times[i]) drawdown = rows[r++].drawdown;
      chart.drawdown[i] = drawdown;
      if (drawdown > chart.drawdown[chart.deepest]) chart.deepest = i;
    }
  });
  // The marked curve's deepest fall from its running peak, the capital the
  // first peak (members the pane's thread leaves alone).
  const std::vector<double>& main = chart.curves[combined ? chart.curves.size() - 1 : 0].values;
  double peak = combined ? capital * static_cast<double>(chart.curves.size() - 1) : capital;
  for (double v : main) {
    peak = std::max(peak, v);
    chart.markedDrawdown = std::max(chart.markedDrawdown, peak - v);
  }
  for (std::size_t i = 0; i < slots; ++i)
    if (i == 0 || chart.times[i] - chart.times[i - 1] > kSessionGap) chart.sessionStarts.push_back(i);
  drawdownPane.get();
  return chart;
}

namespace {

// The drawing of the chart of a lone strategy marked to the columns of its
// bars, made in one pass over them in parts side by side, a part a run of
// whole pixel columns, without a curve of every bar: what
// DrawnOf(BuildEquityChart(output, &facts), columns) gives. Null where the
// pass would not give it, or gains nothing: two or more strategies with
// results, its bars without columns or already marked, its bars' times not
// rising from bar to bar, the closes' times not in order, bars that fit the
// columns. Any thread.
std::optional<DrawnChart> LoneChartOfColumns(const BacktestOutput& output, const ContractFacts& facts,
                                             double columns) {
  const BacktestStrategyOutput* lone = nullptr;
  std::size_t index = 0;
  for (std::size_t i = 0; i < output.strategies.size(); ++i) {
    if (!output.strategies[i].result.hasResult) continue;
    if (lone != nullptr) return std::nullopt;
    lone = &output.strategies[i];
    index = i;
  }
  if (lone == nullptr) return std::nullopt;
  const BacktestStrategyOutput& s = *lone;
  const std::size_t n = s.bars.size(), cols = ChartColumns(columns);
  if (n <= 2 * cols || s.markedEquity.size() == n || !s.columns || !s.columns->Of(s.bars) || !s.columns->ascending)
    return std::nullopt;
  const BarColumns& bars = *s.columns;
  const std::vector<EquityRow> rows = EquityRows(s.result.netCurve, output.settings.capital);
  if (!std::is_sorted(rows.begin(), rows.end(), [](const EquityRow& a, const EquityRow& b) { return a.time < b.time; }))
    return std::nullopt;
  const double capital = output.settings.capital;
  EquityBooking booking(s.result, capital, facts.Terms(s.strategy.code).onePriceMoney);
  const double* times = bars.times.data();
  const double* closes = bars.closes.data();
  const auto second = [times](std::size_t b) { return WholeSeconds(times[b]); };
  const std::vector<MarkStep> steps = MarkSteps(booking, n, [times](std::size_t b) { return times[b]; }, capital);
  const double first = steps[StepAt(steps, 0)].base + steps[StepAt(steps, 0)].slope * closes[0];

  // What a part finds of its bars, in time order.
  struct Part {
    bool rising = true;  // every bar's time after the one before it
    DrawnSeries curve, drawdown;
    double lo = 0, hi = 0;  // the curve's change from its first point
    // The marked curve's highest and lowest and deepest fall from its
    // running peak within the part.
    double highest = -std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();
    double fall = 0;
    bool hasDeepest = false;  // the first of the part's deepest drawdowns
    std::size_t deepest = 0;
    double deepestValue = 0;
    std::vector<std::size_t> sessionStarts;
  };
  const std::size_t parts = PartsOf(n, kMarkPartBars);
  std::vector<Part> found(parts);
  const auto walk = [&](std::size_t p) {
    Part& part = found[p];
    const std::size_t c0 = p * cols / parts, c1 = (p + 1) * cols / parts;
    if (c0 >= c1) return;
    const std::size_t b0 = c0 * n / cols;
    std::size_t k = StepAt(steps, b0);
    std::size_t r = static_cast<std::size_t>(
        std::upper_bound(rows.begin(), rows.end(), second(b0), [](std::int64_t t, const EquityRow& e) { return t < e.time; }) -
        rows.begin());
    double drawdown = r > 0 ? rows[r - 1].drawdown : 0;
    for (std::size_t c = c0; c < c1; ++c) {
      const std::size_t from = c * n / cols, to = (c + 1) * n / cols;
      ColumnExtremes curve, fall;
      for (std::size_t b = from; b < to; ++b) {
        if (b > 0 && !(second(b - 1) < second(b))) part.rising = false;
        if (b == 0 || second(b) - second(b - 1) > kSessionGap) part.sessionStarts.push_back(b);
        if (k + 1 < steps.size() && steps[k + 1].from == b) ++k;
        const double v = steps[k].base + steps[k].slope * closes[b];
        while (r < rows.size() && rows[r].time <= second(b)) drawdown = rows[r++].drawdown;
        if (b == from) {
          curve.Start(b, v);
          fall.Start(b, drawdown);
        } else {
          curve.Add(b, v);
          fall.Add(b, drawdown);
        }
        part.lo = std::min(part.lo, v - first);
        part.hi = std::max(part.hi, v - first);
        part.highest = std::max(part.highest, v);
        part.fall = std::max(part.fall, part.highest - v);
        part.lowest = std::min(part.lowest, v);
        if (!std::isnan(drawdown) && (!part.hasDeepest || drawdown > part.deepestValue)) {
          part.hasDeepest = true;
          part.deepest = b;
          part.deepestValue = drawdown;
        }
      }
      curve.AppendTo(part.curve.slots, part.curve.values);
      fall.AppendTo(part.drawdown.slots, part.drawdown.values);
    }
  };
  std::vector<std::future<void>> walked;
  for (std::size_t p = 1; p < parts; ++p) walked.push_back(std::async(std::launch::async, walk, p));
  walk(0);
  for (auto& w : walked) w.get();

  DrawnChart drawn;
  drawn.slots = n;
  drawn.curves.push_back({FileNames(output)[index], first, {}});
  DrawnSeries& curve = drawn.curves.front().drawn;
  const double firstDrawdown = rows.empty() || rows.front().time > second(0)
                                   ? 0
                                   : std::prev(std::upper_bound(rows.begin(), rows.end(), second(0),
                                                                [](std::int64_t t, const EquityRow& e) { return t < e.time; }))
                                         ->drawdown;
  drawn.deepestValue = firstDrawdown;
  // The running peak from the capital, as the marked curve is walked.
  double peak = capital;
  for (const Part& part : found) {
    if (!part.rising) return std::nullopt;
    curve.slots.insert(curve.slots.end(), part.curve.slots.begin(), part.curve.slots.end());
    curve.values.insert(curve.values.end(), part.curve.values.begin(), part.curve.values.end());
    drawn.drawdown.slots.insert(drawn.drawdown.slots.end(), part.drawdown.slots.begin(), part.drawdown.slots.end());
    drawn.drawdown.values.insert(drawn.drawdown.values.end(), part.drawdown.values.begin(),
                                 part.drawdown.values.end());
    drawn.lo = std::min(drawn.lo, part.lo);
    drawn.hi = std::max(drawn.hi, part.hi);
    drawn.markedDrawdown = std::max(drawn.markedDrawdown, part.fall);
    drawn.markedDrawdown = std::max(drawn.markedDrawdown, peak - part.lowest);
    peak = std::max(peak, part.highest);
    if (!std::isnan(firstDrawdown) && part.hasDeepest && part.deepestValue > drawn.deepestValue) {
      drawn.deepest = part.deepest;
      drawn.deepestValue = part.deepestValue;
    }
    drawn.sessionStarts.insert(drawn.sessionStarts.end(), part.sessionStarts.begin(), part.sessionStarts.end());
  }
  for (std::size_t i : drawn.sessionStarts) drawn.sessionTimes.push_back(second(i));
  return drawn;
}

}  // namespace

namespace {

std::string ChartSectionOf(const DrawnChart& drawn) {
  return "<h2>权益曲线与回撤</h2>\n<div>" + EquityChartSvg(drawn) + "</div>\n";
}

}  // namespace

std::string EquityChartSection(const BacktestOutput& output, const ContractFacts& facts) {
  const EquityChart chart = BuildEquityChart(output, &facts);
  if (chart.times.empty()) return {};
  return ChartSectionOf(DrawnOf(chart, kChartPlotWidth));
}

std::optional<std::string> LoneEquityChartSection(const BacktestOutput& output, const ContractFacts& facts) {
  const std::optional<DrawnChart> drawn = LoneChartOfColumns(output, facts, kChartPlotWidth);
  if (!drawn) return std::nullopt;
  return ChartSectionOf(*drawn);
}

void CalBacktestResults(BacktestOutput& output, const ContractFacts& facts, bool markToBars) {
  for (BacktestStrategyOutput& s : output.strategies) {
    s.result = CalStrategyResult(s.strategy, output.settings, facts);
    if (markToBars)
      MarkEquityToBars(s.result, s.bars, output.settings.capital, facts.Terms(s.strategy.code).onePriceMoney,
                       s.markedEquity);
  }
  std::vector<const StrategyResult*> pointers;
  for (const BacktestStrategyOutput& s : output.strategies) pointers.push_back(&s.result);
  output.group = Group_Evaluate(pointers, output.settings);
}

std::vector<EquityRow> EquityRows(const std::vector<MoneyCurvePoint>& curve, double capital) {
  std::vector<EquityRow> rows;
  rows.reserve(curve.size());
  double peak = 0;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const double v = curve[i].value;
    if (i == 0 || v > peak) peak = v;
    rows.push_back({curve[i].time, v, capital + v, peak - v});
  }
  return rows;
}

std::string FormatGridTable(const BacktestOutput& output) {
  const auto columns = GridColumns(output);
  std::vector<std::size_t> widths(columns.size() + 1, 0);
  for (int r = 0; r < kReportRowCount; ++r) {
    widths[0] = std::max(widths[0], DisplayWidth(ReportRowLabel(r)));
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c + 1] = std::max(widths[c + 1], DisplayWidth(columns[c][r]));
  }
  std::string text;
  if (!output.complete) text += std::string(kIncomplete) + ": " + output.endNote + "\n";
  for (int r = 0; r < kReportRowCount; ++r) {
    std::string line = Pad(ReportRowLabel(r), widths[0]);
    for (std::size_t c = 0; c < columns.size(); ++c) line += "  " + Pad(columns[c][r], widths[c + 1]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string CombinationMemberNames(const BacktestOutput& output, std::span<const int> members) {
  const std::vector<std::string> names = FileNames(output);
  std::string text;
  for (int r : members) {
    if (r < 1 || static_cast<std::size_t>(r) > output.strategies.size()) continue;
    text += (text.empty() ? "" : " + ") + names[static_cast<std::size_t>(r - 1)];
  }
  return text;
}

std::string CombinationsCsv(const BacktestOutput& output, const CombinationSearch& search) {
  std::string csv = IncompleteLine(output);
  csv += CsvLine({"排名", "组合", "成员", "初始资金", "最终净值", "净值", "年收益率", "总收益率", "胜率", "盈亏比",
                  "最大回撤", "综合评分", "手续费", "最大回撤时段"});
  for (const CombinationRow& row : search.Rows()) {
    std::vector<std::string> fields(row.begin(), row.end());
    fields.insert(fields.begin() + 2, CombinationMemberNames(output, search.Members(Group_RowNumber(row))));
    csv += CsvLine(fields);
  }
  return csv;
}

std::string FormatCombination(const std::vector<std::string>& texts) {
  std::size_t width = 0;
  for (int r = 0; r < kReportRowCount; ++r) width = std::max(width, DisplayWidth(ReportRowLabel(r)));
  std::string text;
  for (int r = 0; r < kReportRowCount; ++r) {
    std::string line = Pad(ReportRowLabel(r), width) + "  " + (static_cast<std::size_t>(r) < texts.size() ? texts[r] : "");
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string FormatAlignedTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "  " : "") + Pad(row[c], widths[c]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

ReportHeader BacktestReportHeader(const std::string& name, const EvaluationSettings& settings) {
  return {name, EvaluationPeriodText(settings), "", ""};
}

ReportBooking BacktestReportBooking(const EvaluationSettings& settings) {
  return {static_cast<double>(settings.capital), true};
}

std::vector<ClosedTrade> PairedTrades(const BacktestStrategyOutput& strategy, const EvaluationSettings& settings,
                                      const ContractFacts& facts) {
  if (!strategy.result.hasResult) return {};
  ReportRecord record = BookStrategy(strategy, settings, facts);
  EvaluationReport::FillBestWorstCloses(record);
  return std::move(record.closedTrades);
}

std::string TradesCsvHead() {
  std::vector<std::string> headers = {"策略"};
  for (const char* h : EvaluationTradeHeaders()) headers.emplace_back(h);
  return CsvLine(headers);
}

std::string PairedCsvHead() { return CsvLine(PairedHeaders()); }

void AppendTradesCsvRow(std::string& out, std::string_view strategy, const EvaluationTradeRow& row) {
  AppendCsv(out, strategy);
  for (const std::string& field : row) {
    out += ',';
    AppendCsv(out, field);
  }
  out += '\n';
}

void AppendTradesCsvRow(std::string& out, std::string_view strategy, std::size_t index, const TradeType& t,
                        const StrategyResult::TradeProfit* profit, int decimals, ReportTimeText& times) {
  Cell cell;
  const int kind = t.direction;
  const auto field = [&out](std::string_view text) {
    out += ',';
    AppendCsv(out, text);
  };
  AppendCsv(out, strategy);
  field(cell.Int(static_cast<long long>(index) + 1));
  field(t.strCode);
  field(kind == LONG_BUY || kind == SHORT_SELL ? "买" : kind == SHORT_BUY || kind == LONG_SELL ? "卖" : "");
  field(kind == LONG_BUY || kind == SHORT_BUY ? "开" : kind == LONG_SELL || kind == SHORT_SELL ? "平" : "");
  field(cell.Fixed(t.price, decimals));
  field(cell.Int(t.vol));
  field(cell.Fixed(t.fee, 2));
  field(profit != nullptr ? cell.Fixed(profit->points, decimals) : std::string_view());
  field(profit != nullptr ? cell.Fixed(profit->money, decimals) : std::string_view());
  field(times.Format(WholeSeconds(t.tradeTime)));
  out += '\n';
}

void AppendPairedCsvRow(std::string& out, std::string_view strategy, const ClosedTrade& trade, ReportTimeText& times) {
  bool first = true;
  PairedCells(strategy, trade, times, [&](std::string_view v) {
    if (!first) out += ',';
    first = false;
    AppendCsv(out, v);
  });
  out += '\n';
}

namespace {

// trades.csv handed to `put` in parts, in order, but what `written` says is
// there; each strategy's rows made in parts side by side. Any thread.
void TradesCsvTo(const BacktestOutput& output, const PutText& put, const WrittenRows& written = {}) {
  if (!written.head) put(IncompleteLine(output) + TradesCsvHead());
  const std::vector<std::string> names = FileNames(output);
  for (std::size_t k = 0; k < output.strategies.size(); ++k) {
    const BacktestStrategyOutput& s = output.strategies[k];
    const std::string& name = names[k];
    const std::size_t from = k == 0 ? std::min(written.trades, s.result.trades.size()) : 0;
    // Each strategy's rows in parts side by side, joined in order.
    auto parts = TextInParts(s.result.trades.size() - from, 8192, [&s, &name, from](std::size_t a, std::size_t b) {
      std::string text;
      text.reserve((b - a) * 96);
      ReportTimeText times;
      const StrategyResult& r = s.result;
      for (std::size_t i = from + a; i < from + b; ++i) {
        const bool closes = i < r.profits.size() && r.profits[i].hasProfit;
        AppendTradesCsvRow(text, name, i, r.trades[i], closes ? &r.profits[i] : nullptr, r.priceDecimals, times);
      }
      return text;
    });
    for (auto& part : parts) put(part.get());
  }
}

// paired.csv handed to `put` in parts, in order, but what `written` says is
// there (its rows those of the first booked strategy when it is the
// output's first); each strategy's trades made in parts side by side. Any
// thread.
void PairedCsvTo(const BacktestOutput& output, const std::vector<BookedStrategy>& booked, const PutText& put,
                 const WrittenRows& written = {}) {
  if (!written.head) put(IncompleteLine(output) + PairedCsvHead());
  for (const BookedStrategy& b : booked) {
    const std::vector<ClosedTrade>& trades = b.record.closedTrades;
    const std::size_t from =
        b.strategy == &output.strategies.front() ? std::min(written.paired, trades.size()) : 0;
    const std::string& name = b.name;
    auto parts = TextInParts(trades.size() - from, 4096, [&trades, &name, from](std::size_t a, std::size_t b) {
      std::string csv;
      csv.reserve((b - a) * 200);
      ReportTimeText times;
      for (std::size_t i = from + a; i < from + b; ++i) AppendPairedCsvRow(csv, name, trades[i], times);
      return csv;
    });
    for (auto& part : parts) put(part.get());
  }
}

std::string PairedCsvOf(const BacktestOutput& output, const std::vector<BookedStrategy>& booked) {
  std::string csv;
  PairedCsvTo(output, booked, [&csv](std::string_view piece) { csv.append(piece); });
  return csv;
}

}  // namespace

std::string TradesCsv(const BacktestOutput& output) {
  std::string csv;
  TradesCsvTo(output, [&csv](std::string_view piece) { csv.append(piece); });
  return csv;
}

std::string PairedCsv(const BacktestOutput& output, const ContractFacts& facts) {
  return PairedCsvOf(output, StrategyRecords(output, facts));
}

std::string EquityCsvHead() { return CsvLine({"策略", "时间", "累计净盈亏", "权益", "回撤"}); }

void EquityCsvRows::Append(std::string& out, const MoneyCurvePoint& point) {
  const double v = point.value;
  Peak(v);
  AppendCsv(out, m_name);
  out += ',';
  out.append(m_times.Format(point.time));
  char cell[kReportFixedRoom];
  for (double figure : {v, m_capital + v, m_peak - v}) {
    out += ',';
    out.append(cell, ReportFixedTo(cell, figure, 2));
  }
  out += '\n';
}

namespace {

// equity.csv handed to `put`, but what `written` says is there: the head
// line and the output's first strategy's first `written.equity` rows.
void EquityCsvTo(const BacktestOutput& output, const PutText& put, const WrittenRows& written = {}) {
  std::string csv = written.head ? std::string() : IncompleteLine(output) + EquityCsvHead();
  auto add = [&](const std::string& name, const std::vector<MoneyCurvePoint>& curve, double capital,
                 std::size_t from) {
    csv.reserve(csv.size() + (curve.size() - std::min(from, curve.size())) * 64);
    EquityCsvRows rows(name, capital);
    for (std::size_t i = 0; i < curve.size(); ++i) {
      if (i < from)
        rows.Skip(curve[i].value);
      else
        rows.Append(csv, curve[i]);
    }
  };
  const std::vector<std::string> names = FileNames(output);
  for (std::size_t i = 0; i < output.strategies.size(); ++i) {
    const BacktestStrategyOutput& s = output.strategies[i];
    if (s.result.hasResult)
      add(names[i], s.result.netCurve, static_cast<double>(output.settings.capital), i == 0 ? written.equity : 0);
  }
  if (output.group.hasResult)
    add("组合结果", output.group.curve, static_cast<double>(output.settings.capital) * output.group.strategies, 0);
  put(csv);
}

}  // namespace

std::string EquityCsv(const BacktestOutput& output) {
  std::string csv;
  EquityCsvTo(output, [&csv](std::string_view piece) { csv.append(piece); });
  return csv;
}

namespace {

// The net of 交易汇总 and the results' net, named side by side.
std::string NetBesideText(const BookedStrategy& b) {
  double pagesNet = 0, pagesFees = 0;
  for (const ClosedTrade& t : b.record.closedTrades) {
    if (t.held) continue;
    pagesNet += t.netResult;
    pagesFees += t.openFee + t.closeFee;
  }
  const ReportFigures& f = b.strategy->result.figures;
  const double resultsNet = f.stats.grossProfit - f.stats.totalFee;
  return "<p class=\"both\">" +
         HtmlEscape("净利润 · 全部交易 " + Num(pagesNet) + "：已平仓手数的净盈亏，手续费按手数分摊到所平的手（" +
                    Num(pagesFees) + "）；评测结果的净利润 " + Num(resultsNet) +
                    "（最终净值 − 初始资金）计入全部成交的手续费（" + Num(f.stats.totalFee) +
                    "），含仍持仓手数的开仓手续费。") +
         "</p>\n";
}

// One paired trade's best and worst floating result, from its position's
// best and worst close prices.
std::pair<std::string, std::string> Excursions(const ClosedTrade& c, double pointMoney) {
  auto money = [&](std::int64_t time, double price) {
    if (time == 0) return std::string();
    const double d = c.side == "平多" ? price - c.openPrice : c.openPrice - price;
    return Num(d * c.lots * pointMoney);
  };
  return {money(c.bestCloseTime, c.bestClosePrice), money(c.worstCloseTime, c.worstClosePrice)};
}

// The sections of report.html that need no booked record, made apart (and
// side by side with the booking) by BacktestFiles: each asked for when the
// page has made everything before it that it can make without it.
struct HtmlSections {
  std::function<std::string()> chart, probability;
};

// The equity chart's section ("" without points): a lone strategy's drawn
// in one pass over its bars' columns where it can be, else from every
// slot's curve. Any thread.
std::string ChartSection(const BacktestOutput& output, const ContractFacts& facts) {
  if (std::optional<std::string> lone = LoneEquityChartSection(output, facts)) return std::move(*lone);
  return EquityChartSection(output, facts);
}

// The probability analysis of every strategy with results. Any thread.
std::string ProbabilitySection(const BacktestOutput& output, const ContractFacts& facts) {
  std::string html;
  html += "<h2>概率分析</h2>\n";
  const std::vector<std::string> names = FileNames(output);
  for (std::size_t i = 0; i < output.strategies.size(); ++i) {
    const BacktestStrategyOutput& s = output.strategies[i];
    if (!s.result.hasResult) continue;
    html += "<h3>" + HtmlEscape(names[i]) + "</h3>\n";
    if (s.bars.empty()) {
      html += "<p>没有K线数据</p>\n";
      continue;
    }
    ProbabilityAnalysis analysis;
    InstrumentDetailInfo instrument;
    instrument.dMinChange = facts.Terms(s.strategy.code).minChange;
    // Over the columns made beside the run where there are: the same bars.
    if (s.columns && s.columns->Of(s.bars))
      analysis.Run(s.columns->times, s.columns->closes, s.result.trades, instrument);
    else
      analysis.Run(s.bars, s.result.trades, instrument);
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    analysis.GetTable(headers, rows);
    html += HtmlTable(headers, rows) + "\n";
  }
  return html;
}

// The pages of a strategy that need only its booked record (交易分析 and the
// two list pages), each begun on a thread of its own when the object is
// made; the small pages' ones are made in Html once they are.
class StrategyPagesHtml {
 public:
  explicit StrategyPagesHtml(const BookedStrategy& b)
      : m_analysis(std::async(std::launch::async, [&b] { return AnalysisPageHtml(b.record); })),
        m_closing(ListPage(b, "平仓分析", HtmlClosingPage)),
        m_assets(ListPage(b, "资产变化", HtmlAssetPage)) {}

  // The strategy's pages in their order; its small pages must be made.
  std::string Html(const BookedStrategy& b) {
    const Json::Value& small = b.smallPages;
    std::string html = "<h2>报告 · " + HtmlEscape(b.name) + "</h2>\n";
    const std::string drawdownNumbers =
        "本策略：最大资产回撤值 " + Num(small["交易汇总"][kRunDrawdownKey]["回撤值"].asDouble()) +
        "，评测结果的最大回撤资金 " + Num(b.strategy->result.derived.drawdown.money) + "。";
    std::map<std::string, std::future<std::string>> smallParts;
    for (const std::string& pageName : ReportPageNames())
      if (small.isMember(pageName))
        smallParts[pageName] = std::async(std::launch::async, [&, pageName] {
          return PageHtml(pageName, small[pageName], drawdownNumbers, pageName == "交易汇总" ? NetBesideText(b) : "",
                          {});
        });
    for (const std::string& pageName : ReportPageNames()) {
      if (pageName == kAnalysisPageName)
        html += m_analysis.get();
      else if (pageName == "平仓分析")
        html += m_closing.get();
      else if (pageName == "资产变化")
        html += m_assets.get();
      else if (smallParts.count(pageName) != 0)
        html += smallParts[pageName].get();
    }
    return html;
  }

 private:
  // A list page's html, its page made by `make` (the list pages hold no
  // figure with a second definition: no drawdown numbers beside them).
  static std::future<std::string> ListPage(const BookedStrategy& b, const char* name,
                                           HtmlListPage (*make)(const ReportRecord&)) {
    return std::async(std::launch::async, [&b, name, make] {
      const HtmlListPage made = make(b.record);
      return PageHtml(name, made.page, "", "", made.left, made.tables);
    });
  }

  std::future<std::string> m_analysis, m_closing, m_assets;
};

// report.html. The booked strategies' small pages are waited for
// (`smallReady`, null: made) where the pages go; the output's results
// (`computed`, null: computed) once the pages that need only the records
// have begun.
std::string ReportHtmlOf(const BacktestOutput& output, const ContractFacts& facts,
                         std::vector<BookedStrategy>& booked, const std::shared_future<void>* smallReady,
                         const HtmlSections& sections, const std::shared_future<void>* computed = nullptr) {
  // The pages that need only the booked records, begun before the rest.
  std::vector<StrategyPagesHtml> recordPages;
  recordPages.reserve(booked.size());
  for (const BookedStrategy& b : booked) recordPages.emplace_back(b);
  if (computed != nullptr) computed->wait();
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>回测报告</title><style>"
      "body{font-family:sans-serif;margin:16px;color:#222}table{border-collapse:collapse;margin:8px 0 16px}"
      "td,th{border:1px solid #bbb;padding:2px 8px;text-align:right;white-space:nowrap}"
      "th{background:#e9ecd9}td:first-child{text-align:left}.note{color:#c00;font-weight:bold}"
      ".hint,.both,.cut{color:#555;max-width:60em}"
      "</style></head><body>\n<h1>回测报告</h1>\n";
  html += "<p>" + HtmlEscape(EvaluationPeriodText(output.settings)) + " · " +
          HtmlEscape(output.settings.kLine ? "K线" : "Tick") + "</p>\n";
  if (!output.complete)
    html += "<p class=\"note\">" + HtmlEscape(std::string(kIncomplete) + ": " + output.endNote) + "</p>\n";

  // The 35 rows.
  const auto columns = GridColumns(output);
  html += "<h2>评测结果</h2>\n<table>";
  for (int r = 0; r < kReportRowCount; ++r) {
    html += "<tr><th>" + HtmlEscape(ReportRowLabel(r)) + "</th>";
    for (const auto& col : columns) html += "<td>" + HtmlEscape(col[r]) + "</td>";
    html += "</tr>";
  }
  html += "</table>\n";

  // The chart's section goes here; the trades' table is made first.
  std::string trades;
  // The closed trades: all of them, or the first and the last
  // kReportTradesShown when there are more.
  std::size_t total = 0;
  for (const BookedStrategy& b : booked) total += b.record.closedTrades.size();
  const bool cut = total > 2 * kReportTradesShown;
  trades += "<h2>平仓明细</h2>\n";
  std::vector<std::vector<std::string>> paired;
  std::size_t index = 0;
  ReportTimeText times;
  for (const BookedStrategy& b : booked) {
    const double pointMoney = facts.Terms(b.strategy->strategy.code).onePriceMoney;
    // The trades shown, their best and worst closes filled here: no other
    // file shows them.
    std::vector<ClosedTrade> shown;
    for (const ClosedTrade& c : b.record.closedTrades) {
      const std::size_t at = index++;
      if (!cut || at < kReportTradesShown || at >= total - kReportTradesShown) shown.push_back(c);
    }
    EvaluationReport::FillBestWorstCloses(b.record.finishedEntries, shown);
    for (const ClosedTrade& c : shown) {
      auto f = PairedFields(b.name, c, times);
      const auto [best, worst] = Excursions(c, std::trunc(pointMoney));
      paired.push_back({f[0], f[1], f[2], f[4], f[6], f[3], f[9], f[18], f[12], f[14], Num(c.openFee + c.closeFee),
                        f[16], best, worst});
    }
  }
  trades += HtmlTable({"策略", "合约", "方向", "开仓时间", "开仓价", "平仓时间", "平仓价", "手数", "点数", "盈亏", "手续费",
                     "净盈亏", "最大浮盈", "最大浮亏"},
                    paired) + "\n";
  if (cut)
    trades += "<p class=\"cut\">" +
            HtmlEscape(Str_Format("共 %zu 笔，只列出前 %zu 笔和后 %zu 笔，略去 %zu 笔；全部交易见 paired.csv。", total,
                                  kReportTradesShown, kReportTradesShown, total - 2 * kReportTradesShown)) +
            "</p>\n";

  if (smallReady != nullptr) smallReady->wait();
  std::string pages;
  for (std::size_t k = 0; k < booked.size(); ++k) pages += recordPages[k].Html(booked[k]);
  html += sections.chart();
  html += trades;
  html += sections.probability();
  html += pages;
  return html + "</body></html>\n";
}

}  // namespace

BarList::BarList(std::vector<TickValue> bars) {
  auto own = std::make_shared<const std::vector<TickValue>>(std::move(bars));
  m_bars = std::span<const TickValue>(own->data(), own->size());
  m_keep = std::move(own);
}

std::string ReportHtml(const BacktestOutput& output, const ContractFacts& facts) {
  std::vector<BookedStrategy> booked = StrategyRecords(output, facts);
  MakeSmallPages(booked);
  return ReportHtmlOf(output, facts, booked, nullptr,
                      {[&] { return ChartSection(output, facts); }, [&] { return ProbabilitySection(output, facts); }});
}

std::string CsvField(const std::string& text) {
  std::string out;
  AppendCsv(out, text);
  return out;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

namespace {

// The five files in the order of the list BacktestFiles gives.
const char* const kFileNames[] = {"trades.csv", "paired.csv", "equity.csv", "report.html", "report.json"};

// The chart's and the probability analysis' sections, which need no booked
// record, begun on threads of their own when the object is made; report.html
// takes them through Sections() where it shows them.
class BegunSections {
 public:
  // `computed` (null: computed): ready once the output's results are, which
  // the sections wait for.
  BegunSections(const BacktestOutput& output, const ContractFacts& facts,
                const std::shared_future<void>* computed = nullptr)
      : m_chart(std::async(std::launch::async,
                           [&output, &facts, computed] {
                             if (computed != nullptr) computed->wait();
                             return ChartSection(output, facts);
                           })
                    .share()),
        m_probability(std::async(std::launch::async,
                                 [&output, &facts, computed] {
                                   if (computed != nullptr) computed->wait();
                                   return ProbabilitySection(output, facts);
                                 })
                          .share()) {}
  HtmlSections Sections() const {
    return {[this] { return m_chart.get(); }, [this] { return m_probability.get(); }};
  }

 private:
  std::shared_future<std::string> m_chart, m_probability;
};

// Makes the five files side by side, each handed piece by piece to
// `put(file, piece)` (file: its index in kFileNames; one thread a file) and
// ended with `done(file)` on that file's thread as soon as it is whole.
// What needs no booked record starts beside the booking; the small pages
// (one thread a page of a strategy) beside the files that need only the
// booked records, which wait for them where they show them. `written` says
// what trades.csv and paired.csv hold already; paired.csv's rows are taken
// only when they are those of the output's first strategy's record booked
// beside the run, else `restart(1)` is called and the file made whole.
// trades.csv's rows are taken where their prices have the decimals of the
// output's first strategy's results, else `restart(0)`; equity.csv's where
// that strategy has results with at least as many closes, else `restart(2)`.
// Returns when every file is done, with the booked records the files were
// made from (the caller frees them, or leaves them to the system).
// `sections`: the chart's and the probability's (BegunSections); the rest
// is made here. `computed` (null: computed) is ready once the output's
// results are: paired.csv, report.json and the records' pages begin before
// (StrategyRecords), the rest waits for them.
std::shared_ptr<std::vector<BookedStrategy>> MakeBacktestFiles(
    const BacktestOutput& output, const ContractFacts& facts, const HtmlSections& sections,
    const std::function<void(int, std::string_view)>& put, const std::function<void(int)>& done,
    const EarlyBooking* early = nullptr, const WrittenRows& written = {}, const std::function<void(int)>& restart = {},
    const std::shared_future<void>* computed = nullptr) {
  const auto results = [computed] {
    if (computed != nullptr) computed->wait();
  };
  auto trades = std::async(std::launch::async, [&] {
    results();
    WrittenRows tradesWritten = written;
    if (written.head && output.strategies.front().result.priceDecimals != written.priceDecimals) {
      if (restart) restart(0);
      tradesWritten = {};
    }
    TradesCsvTo(output, [&](std::string_view piece) { put(0, piece); }, tradesWritten);
    done(0);
  });
  auto equity = std::async(std::launch::async, [&] {
    results();
    // equity.csv's streamed rows are those of the first strategy's closes.
    WrittenRows equityWritten = written;
    const StrategyResult& first = output.strategies.front().result;
    if (written.head && !(first.hasResult && first.netCurve.size() >= written.equity)) {
      if (restart) restart(2);
      equityWritten = {};
    }
    EquityCsvTo(output, [&](std::string_view piece) { put(2, piece); }, equityWritten);
    done(2);
  });
  auto records = std::make_shared<std::vector<BookedStrategy>>(StrategyRecords(output, facts, early, computed));
  std::vector<BookedStrategy>& booked = *records;
  WrittenRows pairedWritten = written;
  if (written.head && !(!booked.empty() && booked.front().early && booked.front().strategy == &output.strategies.front() &&
                        written.paired <= booked.front().record.closedTrades.size())) {
    if (restart) restart(1);
    pairedWritten = {};
  }
  auto paired = std::async(std::launch::async, [&] {
    PairedCsvTo(output, booked, [&](std::string_view piece) { put(1, piece); }, pairedWritten);
    done(1);
  });
  // The small pages are made once here; from then on every file only reads
  // the output and the booked records.
  const std::shared_future<void> small = std::async(std::launch::async, [&] { MakeSmallPages(booked); }).share();
  auto json = std::async(std::launch::async, [&] {
    ReportJsonTo(output, booked, &small, [&](std::string_view piece) { put(4, piece); }, pairedWritten);
    done(4);
  });
  put(3, ReportHtmlOf(output, facts, booked, &small, sections, computed));
  done(3);
  for (auto* f : {&trades, &equity, &paired, &json}) f->get();
  return records;
}

}  // namespace

std::vector<OutputFile> BacktestFiles(const BacktestOutput& output, const ContractFacts& facts) {
  std::vector<OutputFile> files;
  files.reserve(6);  // and combinations.csv
  for (const char* name : kFileNames) files.push_back({name, {}});
  const BegunSections begun(output, facts);
  MakeBacktestFiles(
      output, facts, begun.Sections(),
      [&](int file, std::string_view piece) {
        std::string& text = files[static_cast<std::size_t>(file)].content;
        // A whole file's text is taken as it is, not copied.
        if (text.empty() && piece.size() > 0) text.reserve(piece.size());
        text.append(piece);
      },
      [](int) {});
  return files;
}

bool WriteBacktestFiles(const std::string& folder, const BacktestOutput& output, const ContractFacts& facts,
                        std::string& error, const EarlyBooking& early, StreamedRows streamed) {
  return WriteBacktestFiles(folder, output, facts, error, early, [&streamed] { return std::move(streamed); });
}

bool WriteBacktestFiles(const std::string& folder, const BacktestOutput& output, const ContractFacts& facts,
                        std::string& error, const EarlyBooking& early,
                        const std::function<StreamedRows()>& takeStreamed, std::shared_ptr<const void>* made,
                        const std::shared_future<void>* computed) {
  // The chart and the probability analysis need nothing booked: begun before
  // the rows booked beside the run are waited for.
  const BegunSections begun(output, facts, computed);
  StreamedRows streamed = takeStreamed ? takeStreamed() : StreamedRows{};
  struct Written {
    std::unique_ptr<plat::AtomicFileWriter> writer;
    std::string problem;
  };
  std::array<Written, std::size(kFileNames)> files;
  // The streamed rows are taken where they are the start of what the files
  // write for this output: its first strategy's run, complete, with at least
  // as many fills (trades.csv's rows also need its prices' decimals, known
  // with the results: MakeBacktestFiles).
  const BacktestStrategyOutput* first = output.strategies.empty() ? nullptr : &output.strategies.front();
  WrittenRows written;
  if (streamed.trades && streamed.paired && streamed.equity && output.complete && first != nullptr &&
      !first->strategy.trades.empty() && first->strategy.name == streamed.name &&
      streamed.tradeRows <= first->strategy.trades.size()) {
    files[0].writer = std::move(streamed.trades);
    files[1].writer = std::move(streamed.paired);
    files[2].writer = std::move(streamed.equity);
    written = {true,
               streamed.priceDecimals,
               streamed.tradeRows,
               streamed.pairedRows,
               &streamed.closingList,
               &streamed.fillParts,
               streamed.fillRows,
               streamed.equityRows};
  }
  // Temporary files not taken are thrown away before the files open theirs
  // (one writer of a file at a time).
  streamed.trades.reset();
  streamed.paired.reset();
  streamed.equity.reset();
  const auto open = [&](int file) {
    Written& f = files[static_cast<std::size_t>(file)];
    const std::string path = folder + "/" + kFileNames[file];
    f.writer = std::make_unique<plat::AtomicFileWriter>();
    if (!f.writer->Open(path)) f.problem = "cannot write " + path + ": " + std::strerror(errno);
  };
  for (std::size_t k = 0; k < files.size(); ++k)
    if (!files[k].writer) open(static_cast<int>(k));
  const auto failed = [&](int file) {
    Written& f = files[static_cast<std::size_t>(file)];
    if (f.problem.empty()) f.problem = "cannot write " + folder + "/" + kFileNames[file] + ": " + std::strerror(errno);
  };
  // Made before the results, the files are put in place only when the
  // strategies taken for those with results were those (else they are all
  // made again after them, below).
  std::atomic<bool> again{false};
  const auto write = [&](const HtmlSections& sections, const EarlyBooking* booking, const WrittenRows& rows,
                         const std::shared_future<void>* beside) {
    return MakeBacktestFiles(
        output, facts, sections,
        [&](int file, std::string_view piece) {
          if (!files[static_cast<std::size_t>(file)].writer->Append(piece)) failed(file);
        },
        [&](int file) {
          Written& f = files[static_cast<std::size_t>(file)];
          if (beside != nullptr) {
            beside->wait();
            if (!ResultsAreTheFills(output)) {
              again = true;
              f.writer.reset();
              return;
            }
          }
          if (!f.writer->Commit()) failed(file);
        },
        booking, rows,
        [&](int file) {
          files[static_cast<std::size_t>(file)].writer.reset();
          open(file);
        },
        beside);
  };
  auto records = write(begun.Sections(), &early, written, computed);
  if (again) {
    for (std::size_t k = 0; k < files.size(); ++k) {
      files[k].problem.clear();
      open(static_cast<int>(k));
    }
    const BegunSections sections(output, facts);
    records = write(sections.Sections(), nullptr, {}, nullptr);
  }
  error.clear();
  for (const Written& f : files)
    if (error.empty()) error = f.problem;
  if (made != nullptr) {
    struct Made {
      std::shared_ptr<std::vector<BookedStrategy>> records;
      StreamedRows streamed;
    };
    *made = std::make_shared<const Made>(Made{std::move(records), std::move(streamed)});
  }
  return error.empty();
}

bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& error) {
  // Each file on its own thread: most of a file's time is the wait for the
  // disk to hold it (fsync), which the files share.
  std::vector<std::future<std::string>> written;
  for (const OutputFile& f : files)
    written.push_back(std::async(std::launch::async, [&folder, &f] {
      const std::string path = folder + "/" + f.name;
      if (plat::WriteFileAtomic(path, f.content)) return std::string();
      return "cannot write " + path + ": " + std::strerror(errno);
    }));
  error.clear();
  for (auto& w : written) {
    std::string problem = w.get();
    if (error.empty()) error = std::move(problem);
  }
  return error.empty();
}

std::string PrepareOutputFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot make the folder: " + ec.message();
  if (!std::filesystem::is_directory(folder, ec)) return "names a file, not a folder";
  // A folder that takes no file (read-only, full) is found before the run:
  // a file is made there as the output files are made (their temporary
  // file), and removed again unwritten, so nothing waits for the disk.
  plat::AtomicFileWriter probe;
  if (!probe.Open(folder + "/.backtest-probe")) return std::string("cannot write in it: ") + std::strerror(errno);
  return {};
}
