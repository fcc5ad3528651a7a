// The report view's two page functions, GetGridData and GetGridDataTotalPages,
// as a plain object: the report view fills its page through them. A bridge
// reads the report record attached to it (not owned; the opener keeps it
// alive while the view is open) and keeps the last reply text. Pages are
// numbered 0-5 (Report_GetPageName). Window thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct ReportRecord;

// "交易汇总", "交易记录", "交易分析", "平仓分析", "阶段总结", "资产变化" for 0-5;
// "" for any other number.
std::string Report_GetPageName(int page);

inline constexpr int kReportPageCount = 6;
inline constexpr int kReportAssetPage = 5;

class ReportBridge {
 public:
  // nullptr detaches (the helper windows carry no report).
  void Attach(const ReportRecord* record);
  const ReportRecord* Record() const { return m_record; }

  // One argument (page): the whole page's JSON text; three (page, rows per
  // page, table page counted from 1; 0 stays 0): that part of the page.
  // Any other count: nullopt (the script value undefined). Without a report
  // "{}"; a number naming no page and "交易记录" give the text of null. The
  // text is jsoncpp's styled writer's (three blanks, margin 74), kept as the
  // reply text.
  std::optional<std::string> GetGridData(const std::vector<int>& args);
  // Two arguments (page, rows per page): the number of table pages; 0
  // without a report and for the pages that are not paged. Other counts:
  // nullopt.
  std::optional<int> GetGridDataTotalPages(const std::vector<int>& args);

  const std::string& ReplyText() const { return m_replyText; }

 private:
  struct Part {
    std::string text;
    int pages = 0;
  };
  // The part of a page, built once per attached report and kept.
  const Part& PageOf(int page, int rowsPerPage, int pageIndex);

  const ReportRecord* m_record = nullptr;
  std::map<std::tuple<int, int, int>, Part> m_parts;
  std::string m_replyText;
};
