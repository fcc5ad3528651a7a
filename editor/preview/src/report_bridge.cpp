/*
 * Serves the pages of a report as JSON text, together with their page counts. Both GetGridData
 * calls check the number of arguments and then go through PageOf, which builds a part from
 * m_record once and keeps it in m_parts. With no record attached they answer "{}" and 0.
 */
#include "preview/report_bridge.h"

#include <array>

#include <json/value.h>
#include <json/writer.h>

#include "reports/evaluation_report.h"

namespace {

constexpr std::array<const char*, kReportPageCount> kPageNames = {"交易汇总", "交易记录", "交易分析",
                                                                 "平仓分析", "阶段总结", "资产变化"};
// The parts kept per report: enough for paging back and forth, bounded.
constexpr std::size_t kKeptParts = 64;

}  // namespace

std::string Report_GetPageName(int page) {
  if (page < 0 || page >= kReportPageCount) return {};
  return kPageNames[static_cast<std::size_t>(page)];
}

// The kept parts came from the former record, so they go with it. Only the pointer is stored: the
// record has to outlive its use here.
void ReportBridge::Attach(const ReportRecord* record) {
  m_record = record;
  m_parts.clear();
}

// The reference holds only until m_parts is next cleared, so callers copy what they need at once.
const ReportBridge::Part& ReportBridge::PageOf(int page, int rowsPerPage, int pageIndex) {
  const auto key = std::make_tuple(page, rowsPerPage, pageIndex);
  if (auto found = m_parts.find(key); found != m_parts.end()) return found->second;
  if (m_parts.size() >= kKeptParts) m_parts.clear();
  Part part;
  Json::Value value;  // null unless a page fills it
  const std::string name = Report_GetPageName(page);
  if (!name.empty()) EvaluationReport::GetPage(*m_record, value, name, part.pages, rowsPerPage, pageIndex);
  part.text = Json::StyledWriter().write(value);
  return m_parts.emplace(key, std::move(part)).first->second;
}

std::optional<std::string> ReportBridge::GetGridData(const std::vector<int>& args) {
  if (args.size() != 1 && args.size() != 3) return std::nullopt;
  if (!m_record) {
    m_replyText = "{}";
    return m_replyText;
  }
  int rows = 0;
  int index = 0;
  if (args.size() == 3) {
    rows = args[1];
    // Callers count pages from 1 and PageOf from 0: 3 becomes 2, while 0 stays 0.
    index = args[2] > 0 ? args[2] - 1 : args[2];
  }
  m_replyText = PageOf(args[0], rows, index).text;
  return m_replyText;
}

std::optional<int> ReportBridge::GetGridDataTotalPages(const std::vector<int>& args) {
  if (args.size() != 2) return std::nullopt;
  if (!m_record) return 0;
  return PageOf(args[0], args[1], 0).pages;
}
