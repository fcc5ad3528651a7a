// The back-test's table and files.
#include "scorecard/backtestoutput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <json/writer.h>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"
#include "reports/probability.h"

namespace {

const char* const kIncomplete = "未完成";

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

std::string Num(double v) { return Str_Format("%.2f", v); }
std::string TimeText(std::int64_t t) { return Time_TimeToString(t, 0); }

// The curve the report's charts follow: the combination when there is one,
// else the first strategy with results.
struct MainCurve {
  std::string name;
  std::vector<MoneyCurvePoint> curve;
  double capital = 0;
  std::string maxDrawdownText;  // the grid's 最大回撤资金
};
bool FindMainCurve(const BacktestOutput& output, MainCurve& main) {
  if (output.group.hasResult) {
    main = {"组合结果", output.group.curve, static_cast<double>(output.settings.capital) * output.group.strategies,
            output.group.texts[30]};
    return true;
  }
  for (const BacktestStrategyOutput& s : output.strategies) {
    if (!s.result.hasResult) continue;
    main = {s.strategy.name, s.result.netCurve, static_cast<double>(output.settings.capital),
            s.result.gridTexts[30]};
    return true;
  }
  return false;
}

// A polyline chart of one series over time.
struct ChartBox {
  double width = 760, height = 220, left = 70, top = 10, right = 10, bottom = 24;
};

std::string SvgChart(const std::string& title, const std::vector<std::pair<std::int64_t, double>>& points,
                     const std::string& colour, bool markMinimum, const std::string& markText) {
  ChartBox box;
  std::string svg = Str_Format(R"(<svg width="%.0f" height="%.0f" role="img">)",
                               box.width, box.height);
  svg += "<title>" + HtmlEscape(title) + "</title>";
  svg += Str_Format(R"(<rect x="%.0f" y="%.0f" width="%.0f" height="%.0f" fill="#fff" stroke="#999"/>)", box.left,
                    box.top, box.width - box.left - box.right, box.height - box.top - box.bottom);
  if (points.empty()) return svg + "</svg>";
  std::int64_t t0 = points.front().first, t1 = points.front().first;
  double lo = points.front().second, hi = points.front().second;
  for (const auto& [t, v] : points) {
    t0 = std::min(t0, t);
    t1 = std::max(t1, t);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (hi == lo) {
    hi += 1;
    lo -= 1;
  }
  const double plotW = box.width - box.left - box.right, plotH = box.height - box.top - box.bottom;
  auto x = [&](std::int64_t t) {
    return t1 == t0 ? box.left + plotW / 2 : box.left + plotW * static_cast<double>(t - t0) / static_cast<double>(t1 - t0);
  };
  auto y = [&](double v) { return box.top + plotH * (hi - v) / (hi - lo); };
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">%s</text>)", box.top + 10, Num(hi).c_str());
  svg += Str_Format(R"(<text x="4" y="%.0f" font-size="11">%s</text>)", box.top + plotH, Num(lo).c_str());
  svg += Str_Format(R"(<text x="%.0f" y="%.0f" font-size="11">%s</text>)", box.left, box.height - 6,
                    HtmlEscape(TimeText(t0)).c_str());
  svg += Str_Format(R"(<text x="%.0f" y="%.0f" font-size="11" text-anchor="end">%s</text>)", box.width - box.right,
                    box.height - 6, HtmlEscape(TimeText(t1)).c_str());
  svg += R"(<polyline fill="none" stroke=")" + colour + R"(" stroke-width="1.5" points=")";
  for (std::size_t i = 0; i < points.size(); ++i)
    svg += Str_Format("%s%.1f,%.1f", i ? " " : "", x(points[i].first), y(points[i].second));
  svg += "\"/>";
  if (markMinimum) {
    std::size_t m = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (points[i].second < points[m].second) m = i;
    svg += Str_Format(R"(<circle class="max-drawdown" data-value="%.2f" cx="%.1f" cy="%.1f" r="4" fill="#c00"/>)",
                      -points[m].second, x(points[m].first), y(points[m].second));
    svg += Str_Format(R"(<text x="%.1f" y="%.1f" font-size="11" fill="#c00">%s</text>)",
                      std::min(x(points[m].first) + 6, box.width - 200), std::max(y(points[m].second) - 6, 20.0),
                      HtmlEscape(markText).c_str());
  }
  return svg + "</svg>";
}

std::string HtmlTable(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
  std::string html = "<table><tr>";
  for (const std::string& h : headers) html += "<th>" + HtmlEscape(h) + "</th>";
  html += "</tr>";
  for (const auto& row : rows) {
    html += "<tr>";
    for (const std::string& cell : row) html += "<td>" + HtmlEscape(cell) + "</td>";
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

std::vector<std::string> PairedFields(const ClosedTrade& c) {
  return {c.name,
          c.contract,
          c.side,
          TimeText(c.closeTime),
          TimeText(c.openTime),
          Num(c.netValueAtOpen),
          Str_Format("%g", c.openPrice),
          Num(c.openFee),
          Num(c.margin),
          Str_Format("%g", c.closePrice),
          Num(c.closeFee),
          Num(c.netValueAfterClose),
          Str_Format("%g", c.points),
          Str_Format("%g", c.runningPoints),
          Num(c.result),
          Num(c.runningResult),
          Num(c.netResult),
          Num(c.runningNetResult),
          Str_Format("%d", c.lots),
          Str_Format("%.6f", c.returnRate),
          Str_Format("%.6f", c.runningReturnRate)};
}

// The strategies' report records, one per strategy with results, under
// names made unique ("name", "name #2", ...).
std::vector<std::pair<std::string, ReportRecord>> StrategyRecords(const BacktestOutput& output,
                                                                 const ContractFacts& facts) {
  std::vector<std::pair<std::string, ReportRecord>> records;
  for (const BacktestStrategyOutput& s : output.strategies) {
    if (!s.result.hasResult) continue;
    std::string name = s.strategy.name;
    for (int k = 2; std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.first == name; }); ++k)
      name = s.strategy.name + " #" + std::to_string(k);
    EvaluationReport report;
    ReportHeader header{s.strategy.name, EvaluationPeriodText(output.settings), "", ""};
    report.Run(header, s.bars, s.result.trades, ReportContractMap(s.strategy.code, facts));
    records.emplace_back(std::move(name), report.Record());
  }
  return records;
}

std::string JsonCellText(const Json::Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNull()) return "";
  if (v.isBool()) return v.asBool() ? "是" : "否";
  if (v.isIntegral()) return v.isInt64() ? std::to_string(v.asInt64()) : std::to_string(v.asUInt64());
  if (v.isDouble()) return Str_Format("%g", v.asDouble());
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, v);
}

// Name/value rows of an object: nested objects flatten to "a · b" names,
// lists of objects become tables of their own after the rows.
void FlattenPage(const Json::Value& value, const std::string& prefix, std::vector<std::vector<std::string>>& rows,
                 std::vector<std::pair<std::string, const Json::Value*>>& lists) {
  for (const std::string& key : value.getMemberNames()) {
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

// One page: its name as a heading, its figures, then each of its lists.
std::string PageHtml(const std::string& pageName, const Json::Value& page) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, const Json::Value*>> lists;
  FlattenPage(page, "", rows, lists);
  std::string html = "<h3>" + HtmlEscape(pageName) + "</h3>\n";
  if (!rows.empty()) html += CaptionedTable(pageName, {"项目", "数值"}, rows) + "\n";
  if (page.isObject() && page.isMember(kRunDrawdownKey))
    html += "<p class=\"hint\">" + HtmlEscape(kRunDrawdownHint) + "</p>\n";
  for (const auto& [name, list] : lists) {
    // Every column any row holds, in the order the rows give them.
    std::vector<std::string> headers;
    for (const Json::Value& e : *list)
      for (const std::string& k : e.getMemberNames())
        if (std::find(headers.begin(), headers.end(), k) == headers.end()) headers.push_back(k);
    std::vector<std::vector<std::string>> cells;
    for (const Json::Value& e : *list) {
      std::vector<std::string> row;
      for (const std::string& h : headers) row.push_back(e.isMember(h) ? JsonCellText(e[h]) : "");
      cells.push_back(std::move(row));
    }
    html += CaptionedTable(pageName + " · " + name, headers, cells) + "\n";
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
std::vector<std::pair<std::string, Json::Value>> StrategyPages(const BacktestOutput& output,
                                                              const ContractFacts& facts) {
  std::vector<std::pair<std::string, Json::Value>> all;
  for (const auto& [name, record] : StrategyRecords(output, facts)) {
    Json::Value pages(Json::objectValue);
    for (const std::string& pageName : ReportPageNames()) {
      Json::Value value;
      int pageCount = 0;
      if (EvaluationReport::GetPage(record, value, pageName, pageCount, 0, 0)) pages[pageName] = value[pageName];
    }
    all.emplace_back(name, std::move(pages));
  }
  return all;
}

}  // namespace

Json::Value ReportPages(const BacktestOutput& output, const ContractFacts& facts) {
  Json::Value all(Json::objectValue);
  for (auto& [name, pages] : StrategyPages(output, facts)) all[name] = std::move(pages);
  return all;
}

std::string ReportJson(const BacktestOutput& output, const ContractFacts& facts) {
  Json::Value root(Json::objectValue);
  root["完成"] = output.complete;
  if (!output.complete) root["说明"] = std::string(kIncomplete) + ": " + output.endNote;
  root["策略"] = ReportPages(output, facts);
  Json::StreamWriterBuilder w;
  w["indentation"] = "  ";
  w["emitUTF8"] = true;
  return Json::writeString(w, root) + "\n";
}

void CalBacktestResults(BacktestOutput& output, const ContractFacts& facts) {
  for (BacktestStrategyOutput& s : output.strategies) s.result = CalStrategyResult(s.strategy, output.settings, facts);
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
  std::string names;
  for (int r : members) {
    if (r < 1 || static_cast<std::size_t>(r) > output.strategies.size()) continue;
    names += (names.empty() ? "" : " + ") + output.strategies[static_cast<std::size_t>(r - 1)].strategy.name;
  }
  return names;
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

std::vector<ClosedTrade> PairedTrades(const BacktestStrategyOutput& strategy, const EvaluationSettings& settings,
                                      const ContractFacts& facts) {
  if (!strategy.result.hasResult) return {};
  EvaluationReport report;
  ReportHeader header{strategy.strategy.name, EvaluationPeriodText(settings), "", ""};
  report.Run(header, strategy.bars, strategy.result.trades, ReportContractMap(strategy.strategy.code, facts));
  return report.Record().closedTrades;
}

std::string TradesCsv(const BacktestOutput& output) {
  std::string csv = IncompleteLine(output);
  std::vector<std::string> headers = {"策略"};
  for (const char* h : EvaluationTradeHeaders()) headers.emplace_back(h);
  csv += CsvLine(headers);
  for (const BacktestStrategyOutput& s : output.strategies) {
    for (const EvaluationTradeRow& row : EvaluationTradeRows(s.result)) {
      std::vector<std::string> fields = {s.strategy.name};
      fields.insert(fields.end(), row.begin(), row.end());
      csv += CsvLine(fields);
    }
  }
  return csv;
}

std::string PairedCsv(const BacktestOutput& output, const ContractFacts& facts) {
  std::string csv = IncompleteLine(output) + CsvLine(PairedHeaders());
  for (const BacktestStrategyOutput& s : output.strategies)
    for (const ClosedTrade& c : PairedTrades(s, output.settings, facts)) csv += CsvLine(PairedFields(c));
  return csv;
}

std::string EquityCsv(const BacktestOutput& output) {
  std::string csv = IncompleteLine(output) + CsvLine({"策略", "时间", "累计净盈亏", "权益", "回撤"});
  auto add = [&](const std::string& name, const std::vector<MoneyCurvePoint>& curve, double capital) {
    for (const EquityRow& e : EquityRows(curve, capital))
      csv += CsvLine({name, TimeText(e.time), Num(e.cumulativeNet), Num(e.equity), Num(e.drawdown)});
  };
  for (const BacktestStrategyOutput& s : output.strategies)
    if (s.result.hasResult) add(s.strategy.name, s.result.netCurve, output.settings.capital);
  if (output.group.hasResult)
    add("组合结果", output.group.curve, static_cast<double>(output.settings.capital) * output.group.strategies);
  return csv;
}

std::string ReportHtml(const BacktestOutput& output, const ContractFacts& facts) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>回测报告</title><style>"
      "body{font-family:sans-serif;margin:16px;color:#222}table{border-collapse:collapse;margin:8px 0 16px}"
      "td,th{border:1px solid #bbb;padding:2px 8px;text-align:right;white-space:nowrap}"
      "th{background:#e9ecd9}td:first-child{text-align:left}.note{color:#c00;font-weight:bold}.hint{color:#555;max-width:60em}"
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

  MainCurve main;
  if (FindMainCurve(output, main)) {
    std::vector<std::pair<std::int64_t, double>> equity, drawdown;
    for (const EquityRow& e : EquityRows(main.curve, main.capital)) {
      equity.emplace_back(e.time, e.equity);
      drawdown.emplace_back(e.time, -e.drawdown);
    }
    html += "<h2>权益曲线 · " + HtmlEscape(main.name) + "</h2>\n<div>" +
            SvgChart("权益", equity, "#1f5fbf", false, "") + "</div>\n";
    html += "<h2>回撤</h2>\n<div>" +
            SvgChart("回撤", drawdown, "#c05020", true, "最大回撤资金 " + main.maxDrawdownText) + "</div>\n";
  }

  html += "<h2>平仓明细</h2>\n";
  std::vector<std::vector<std::string>> paired;
  for (const BacktestStrategyOutput& s : output.strategies)
    for (const ClosedTrade& c : PairedTrades(s, output.settings, facts)) {
      auto f = PairedFields(c);
      paired.push_back({f[0], f[1], f[2], f[4], f[6], f[3], f[9], f[18], f[12], f[14], Num(c.openFee + c.closeFee), f[16]});
    }
  html += HtmlTable({"策略", "合约", "方向", "开仓时间", "开仓价", "平仓时间", "平仓价", "手数", "点数", "盈亏", "手续费",
                     "净盈亏"},
                    paired) + "\n";

  html += "<h2>概率分析</h2>\n";
  for (const BacktestStrategyOutput& s : output.strategies) {
    if (!s.result.hasResult) continue;
    html += "<h3>" + HtmlEscape(s.strategy.name) + "</h3>\n";
    if (s.bars.empty()) {
      html += "<p>没有K线数据</p>\n";
      continue;
    }
    ProbabilityAnalysis analysis;
    InstrumentDetailInfo instrument;
    instrument.dMinChange = facts.Terms(s.strategy.code).minChange;
    analysis.Run(s.bars, s.result.trades, instrument);
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    analysis.GetTable(headers, rows);
    html += HtmlTable(headers, rows) + "\n";
  }

  for (const auto& [name, pages] : StrategyPages(output, facts)) {
    html += "<h2>报告 · " + HtmlEscape(name) + "</h2>\n";
    for (const std::string& pageName : ReportPageNames())
      if (pages.isMember(pageName)) html += PageHtml(pageName, pages[pageName]);
  }
  return html + "</body></html>\n";
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  return "\"" + Str_ReplaceAll(text, "\"", "\"\"") + "\"";
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::vector<OutputFile> BacktestFiles(const BacktestOutput& output, const ContractFacts& facts) {
  return {{"trades.csv", TradesCsv(output)},
          {"paired.csv", PairedCsv(output, facts)},
          {"equity.csv", EquityCsv(output)},
          {"report.html", ReportHtml(output, facts)},
          {"report.json", ReportJson(output, facts)}};
}

bool WriteOutputFiles(const std::string& folder, const std::vector<OutputFile>& files, std::string& error) {
  for (const OutputFile& f : files) {
    const std::string path = folder + "/" + f.name;
    if (!plat::WriteFileAtomic(path, f.content)) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::string PrepareOutputFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "cannot make the folder: " + ec.message();
  if (!std::filesystem::is_directory(folder, ec)) return "names a file, not a folder";
  // A folder that takes no file (read-only, full) is found before the run.
  const std::string probe = folder + "/.backtest-probe";
  if (!plat::WriteFileAtomic(probe, "")) return std::string("cannot write in it: ") + std::strerror(errno);
  std::filesystem::remove(probe, ec);
  return {};
}
