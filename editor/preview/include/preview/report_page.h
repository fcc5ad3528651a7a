// The report view's page, filled by the program: the shipped template
// "resource/html/scripteditor/index.html" with one section per report page,
// each page's JSON (asked of ReportBridge) drawn as tables, the asset page
// kReportRowsPerPage rows at a time with "上一页"/"下一页" links
// ("report:asset?page=<n>") that Follow answers; the other pages are drawn
// once and kept, each table at most 200 rows. Every text placed into the
// page is escaped. Plain; window thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "preview/report_bridge.h"

inline constexpr int kReportRowsPerPage = 20;
inline constexpr const char* kReportNoData = "暂无评测数据";
// Where the template marks the sections; without the mark they go before "</body>".
inline constexpr const char* kReportSectionsMark = "<!--report-sections-->";

// Text as HTML character data and attribute values (& < > " ' escaped).
std::string ReportPage_Escape(const std::string& text);
// The template used when the installation's file is missing.
std::string ReportPage_DefaultTemplate();

class ReportPage {
 public:
  ReportPage(ReportBridge& bridge, std::string pageTemplate);

  // The whole page at the current asset page.
  std::string Html();
  // The asset page's section below its heading (the last of the page), and
  // the style sheet of the template (its <style> element's text) that it is
  // drawn with when it replaces the shown one.
  std::string AssetBody() { return Body(kReportAssetPage); }
  std::string StyleSheet() const;
  // A link of the page: "report:asset?page=<n>" moves the asset page to n
  // (kept within 1 .. its pages) and is true; any other address is false.
  bool Follow(const std::string& url);
  int AssetPage() const { return m_assetPage; }
  // Forgets what was drawn (the bridge got another report): the first asset page.
  void Refresh();
  int AssetPages();

 private:
  std::string Section(int page);
  std::string Body(int page);
  std::string TradeTable();

  ReportBridge& m_bridge;
  std::string m_template;
  int m_assetPage = 1;
  bool m_tradesRead = false;
  std::vector<std::string> m_tradeHeader;
  std::vector<std::vector<std::string>> m_tradeRows;
  std::map<int, std::string> m_fixed;  // the drawn pages that are not paged
};
