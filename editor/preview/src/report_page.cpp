/*
 * Draws a report as one HTML text from the JSON pages that a ReportBridge serves. Html puts one
 * section per page into the template, and Body picks the table layout from the shape of each
 * page's JSON. Only the asset page is paged: Follow reads a clicked link and moves m_assetPage,
 * and the next Html call draws that section again while the others come from m_fixed. Refresh has
 * to run when the record changes, or the kept sections and trade rows still show the former one.
 */
#include "preview/report_page.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <json/value.h>

#include "platform/json.h"
#include "reports/evaluation_report.h"

namespace {

// Body writes this prefix into its paging links and Follow recognises them by it, so both have to
// use the same text.
constexpr const char* kAssetLink = "report:asset?page=";
// The most rows a table of the page draws (the result pane lists them all;
// only the asset page is paged).
constexpr std::size_t kTableRowsShown = 200;

std::string RowsNote(std::size_t all, std::size_t shown) {
  return "<p>共 " + std::to_string(all) + " 行，这里列出前 " + std::to_string(shown) + " 行。</p>";
}

// Text is escaped here, so the result can go straight into Table. The integral test has to come
// before the double test, because jsoncpp counts a whole-valued double as integral: 5.0 prints as
// "5", while 5.256 prints as "5.26". Null, arrays and objects give an empty cell.
std::string Cell(const Json::Value& v) {
  if (v.isString()) return ReportPage_Escape(v.asString());
  if (v.isNull()) return "";
  if (v.isBool()) return v.asBool() ? "是" : "否";
  if (v.isIntegral()) return v.isInt64() ? std::to_string(v.asInt64()) : std::to_string(v.asUInt64());
  if (v.isDouble()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v.asDouble());
    return buffer;
  }
  return "";
}

bool IsScalar(const Json::Value& v) { return !v.isObject() && !v.isArray(); }

// An empty object passes too, which is why the callers test for emptiness as well.
bool AllScalar(const Json::Value& object) {
  for (const auto& key : object.getMemberNames())
    if (!IsScalar(object[key])) return false;
  return true;
}

// Headers and cells go in as they are, so callers have to escape them first. An empty header draws
// no heading row.
void Table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
           std::string& out) {
  out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
  if (!header.empty()) {
    out += "<tr>";
    for (const auto& h : header) out += "<th>" + h + "</th>";
    out += "</tr>";
  }
  for (const auto& row : rows) {
    out += "<tr>";
    for (const auto& c : row) out += "<td>" + c + "</td>";
    out += "</tr>";
  }
  out += "</table>";
}

// An array of objects: one row each, the columns of the first.
void ArrayTable(const Json::Value& list, std::string& out) {
  if (list.empty()) {
    out += "<p>" + std::string(kReportNoData) + "</p>";
    return;
  }
  // The first element decides the layout. A list of plain values becomes a single row, so [1, 2.5,
  // "a"] draws the cells 1, 2.50 and a.
  if (!list[0].isObject()) {
    std::vector<std::string> row;
    for (const auto& v : list) row.push_back(Cell(v));
    Table({}, {row}, out);
    return;
  }
  const std::vector<std::string> keys = EvaluationReport::PageKeyOrder(list[0]);
  std::vector<std::string> header;
  for (const auto& k : keys) header.push_back(ReportPage_Escape(k));
  std::vector<std::vector<std::string>> rows;
  const std::size_t shown = std::min<std::size_t>(list.size(), kTableRowsShown);
  for (Json::ArrayIndex i = 0; i < shown; ++i) {
    const Json::Value& item = list[i];
    std::vector<std::string> row;
    // A key the item lacks gives an empty cell, and a key missing from the first item gets no
    // column at all. The object test matters because jsoncpp refuses a lookup by key on a plain
    // value.
    for (const auto& k : keys) row.push_back(item.isObject() ? Cell(item[k]) : std::string());
    rows.push_back(std::move(row));
  }
  Table(header, rows, out);
  // The note appears only when rows were left out: 250 items draw 200 rows and then name both
  // numbers.
  if (shown < list.size()) out += RowsNote(list.size(), shown);
}

// An object: its plain values as one two-column table, its objects of plain
// values as rows of one table under the inner keys, the rest under headings.
void ObjectTables(const Json::Value& object, int level, std::string& out) {
  const std::vector<std::string> keys = EvaluationReport::PageKeyOrder(object);
  std::vector<std::vector<std::string>> plain;
  std::vector<std::string> matrixColumns;
  std::vector<std::vector<std::string>> matrix;
  for (const auto& k : keys) {
    const Json::Value& v = object[k];
    if (IsScalar(v)) plain.push_back({ReportPage_Escape(k), Cell(v)});
  }
  // The first non-empty object of plain values sets the columns, and later ones join only with the
  // same keys in the same order. For example, x: {a: 1, b: 2} and y: {a: 3, b: 4} become rows x
  // and y under columns a and b.
  for (const auto& k : keys) {
    const Json::Value& v = object[k];
    if (!v.isObject() || !AllScalar(v) || v.empty()) continue;
    const std::vector<std::string> inner = EvaluationReport::PageKeyOrder(v);
    if (matrixColumns.empty()) {
      matrixColumns = inner;
    } else if (matrixColumns != inner) {
      continue;  // drawn under its own heading below
    }
    std::vector<std::string> row{ReportPage_Escape(k)};
    for (const auto& c : inner) row.push_back(Cell(v[c]));
    matrix.push_back(std::move(row));
  }
  if (!matrix.empty()) {
    // The empty first heading stands above the column of row names.
    std::vector<std::string> header{""};
    for (const auto& c : matrixColumns) header.push_back(ReportPage_Escape(c));
    Table(header, matrix, out);
  }
  if (!plain.empty()) Table({}, plain, out);
  // HTML headings end at h6, so deeper levels all use h6.
  const std::string h = "h" + std::to_string(std::min(level, 6));
  for (const auto& k : keys) {
    const Json::Value& v = object[k];
    if (IsScalar(v)) continue;
    // This has to mirror the test that filled the matrix. If the two differ, an object is drawn
    // twice or not at all.
    if (v.isObject() && AllScalar(v) && !v.empty() && EvaluationReport::PageKeyOrder(v) == matrixColumns) continue;
    out += "<" + h + ">" + ReportPage_Escape(k) + "</" + h + ">";
    if (v.isArray()) {
      ArrayTable(v, out);
    } else {
      ObjectTables(v, level + 1, out);
    }
  }
}

}  // namespace

// Works byte by byte, which suits UTF-8: the bytes of a multi-byte character never equal one of
// these ASCII signs. Escaping twice would show the entities themselves, so each text passes
// through here once.
std::string ReportPage_Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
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

std::string ReportPage_DefaultTemplate() {
  return "<html><head><meta charset=\"utf-8\"><title>评测详情</title></head><body>"
         "<h2>评测详情</h2>" + std::string(kReportSectionsMark) + "</body></html>";
}

ReportPage::ReportPage(ReportBridge& bridge, std::string pageTemplate)
    : m_bridge(bridge), m_template(std::move(pageTemplate)) {
  if (m_template.empty()) m_template = ReportPage_DefaultTemplate();
}

// Gives the text between the first bare style tag and its end. A template with no such tag, one
// whose tag has attributes, or one that is never closed gives an empty text.
std::string ReportPage::StyleSheet() const {
  const auto open = m_template.find("<style>");
  if (open == std::string::npos) return {};
  const auto from = open + 7;
  const auto close = m_template.find("</style>", from);
  return close == std::string::npos ? std::string() : m_template.substr(from, close - from);
}

// Emptying m_fixed is what makes the next Html call draw the kept sections again.
void ReportPage::Refresh() {
  m_assetPage = 1;
  m_tradesRead = false;
  m_tradeHeader.clear();
  m_tradeRows.clear();
  m_fixed.clear();
}

// At least 1 even without a report, so the range given to std::clamp in Follow is never reversed.
int ReportPage::AssetPages() {
  return std::max(1, m_bridge.GetGridDataTotalPages({kReportAssetPage, kReportRowsPerPage}).value_or(0));
}

// The result says whether the link belongs to this page, not whether the page moved. With 5 asset
// pages, a link to 9 goes to 5 and one to 0 goes to 1, while "2x" is taken but changes nothing.
bool ReportPage::Follow(const std::string& url) {
  if (url.rfind(kAssetLink, 0) != 0) return false;
  const std::string number = url.substr(std::char_traits<char>::length(kAssetLink));
  int page = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), page);
  if (ec != std::errc() || end != number.data() + number.size()) return true;  // ours, but no page: stay
  m_assetPage = std::clamp(page, 1, AssetPages());
  return true;
}

std::string ReportPage::TradeTable() {
  // The rows are read once and kept until Refresh. Without a record the flag stays false, so a
  // later call tries again.
  if (!m_tradesRead && m_bridge.Record()) {
    EvaluationReport::FillTradeTable(*m_bridge.Record(), m_tradeHeader, m_tradeRows);
    m_tradesRead = true;
  }
  if (m_tradeRows.empty()) return "<p>" + std::string(kReportNoData) + "</p>";
  std::vector<std::string> header;
  for (const auto& h : m_tradeHeader) header.push_back(ReportPage_Escape(h));
  std::vector<std::vector<std::string>> rows;
  const std::size_t shown = std::min(m_tradeRows.size(), kTableRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    std::vector<std::string> row;
    for (const auto& c : m_tradeRows[i]) row.push_back(ReportPage_Escape(c));
    rows.push_back(std::move(row));
  }
  std::string out;
  Table(header, rows, out);
  if (shown < m_tradeRows.size()) out += RowsNote(m_tradeRows.size(), shown);
  return out;
}

std::string ReportPage::Section(int page) {
  return "<h3><a name=\"page" + std::to_string(page) + "\"></a>" + ReportPage_Escape(Report_GetPageName(page)) +
         "</h3>" + Body(page);
}

std::string ReportPage::Body(int page) {
  const std::string name = Report_GetPageName(page);
  std::string out;
  const bool paged = page == kReportAssetPage;
  // Only the asset page asks for a slice, with its page counted from 1; the other pages are
  // requested whole.
  const std::string text = paged ? m_bridge.GetGridData({page, kReportRowsPerPage, m_assetPage}).value_or("{}")
                                 : m_bridge.GetGridData({page}).value_or("{}");
  Json::Value value;
  // An empty object is also the bridge's answer when no record is attached.
  if (!plat::ParseJson(text, value) || (value.isObject() && value.empty())) {
    return out + "<p>" + kReportNoData + "</p>";
  }
  // The bridge writes JSON null for a page that was not filled, and such a page is drawn from the
  // trade table instead.
  if (value.isNull()) return out + TradeTable();
  // Content wrapped in a member with the page's own name is unwrapped, so that name is not
  // repeated as a heading.
  const Json::Value& body = value.isObject() && value.isMember(name) ? value[name] : value;
  if (body.isObject()) {
    ObjectTables(body, 4, out);
  } else if (body.isArray()) {
    ArrayTable(body, out);
  } else {
    out += "<p>" + Cell(body) + "</p>";
  }
  if (paged) {
    const int pages = AssetPages();
    out += "<p>";
    // On the first page the word stands as plain text with no link, and the next-page word does
    // the same on the last page.
    out += m_assetPage > 1 ? "<a href=\"" + std::string(kAssetLink) + std::to_string(m_assetPage - 1) + "\">上一页</a>"
                           : std::string("上一页");
    out += " 第 " + std::to_string(m_assetPage) + " / " + std::to_string(pages) + " 页 ";
    out += m_assetPage < pages ? "<a href=\"" + std::string(kAssetLink) + std::to_string(m_assetPage + 1) + "\">下一页</a>"
                               : std::string("下一页");
    out += "</p>";
  }
  return out;
}

std::string ReportPage::Html() {
  // The pages but the asset page are drawn once per report.
  if (m_fixed.empty()) {
    for (int page = 0; page < kReportPageCount; ++page)
      if (page != kReportAssetPage) m_fixed[page] = Section(page);
  }
  std::string sections;
  if (const ReportRecord* record = m_bridge.Record()) {
    const ReportHeader& h = record->header;
    sections += "<p>策略：" + ReportPage_Escape(h.name) + "　周期：" + ReportPage_Escape(h.period) + "　账户：" +
                ReportPage_Escape(h.account) + "　截止：" + ReportPage_Escape(h.endTime) + "</p>";
  }
  for (int page = 0; page < kReportPageCount; ++page)
    sections += page == kReportAssetPage ? Section(page) : m_fixed[page];
  std::string html = m_template;
  // The sections replace the first mark. A template without one gets them before its last closing
  // body tag, or at its very end if that is missing too.
  if (const auto at = html.find(kReportSectionsMark); at != std::string::npos) {
    html.replace(at, std::char_traits<char>::length(kReportSectionsMark), sections);
  } else if (const auto body = html.rfind("</body>"); body != std::string::npos) {
    html.insert(body, sections);
  } else {
    html += sections;
  }
  return html;
}
