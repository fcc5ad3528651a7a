// The editor's web windows over framework/ui's WebViewWindow.
//
// CDlgBrowserGraph "评测详情": the evaluation report as a web page, 1200 × 760
// centred on its owner, modal, for one showing. The program fills the page
// (the text browser runs no page script): the template
// "resource/html/scripteditor/index.html" of the installation with the
// sections ReportPage draws through the dialog's ReportBridge; the asset
// page's "上一页"/"下一页" are answered by the navigation callback, which
// follows no other link. OpenReportView opens it over a copy of the report.
//
// CDlgBrowserHelper: an outside page at an address and a window rectangle the
// creator sets (the main frame's function help and tutorial), modeless, made
// once and shown again; its bridge carries no report. Window thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QRect>

#include "preview/report_bridge.h"
#include "preview/report_page.h"
#include "ui/browser.h"

class QTextBrowser;
struct ReportRecord;

inline constexpr const char* kReportTemplateFile = "resource/html/scripteditor/index.html";

class CDlgBrowserGraph : public QDialog {
 public:
  static constexpr int kWidth = 1200;
  static constexpr int kHeight = 760;

  explicit CDlgBrowserGraph(QWidget* parent = nullptr);
  ~CDlgBrowserGraph() override;

  // The report shown (not owned: the opener keeps it until the dialog
  // closed); before the dialog is shown.
  void SetReportData(const ReportRecord* record);
  ReportBridge& Bridge() { return m_bridge; }
  QTextBrowser* Page() const { return m_web.View(); }
  // File_GetInstallDir() + the template + "?time=" + the tick count.
  const std::string& PageAddress() const { return m_address; }
  int AssetPage() const { return m_page ? m_page->AssetPage() : 1; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool OnNavigate(const std::string& url);
  void Fill();
  // Only the asset page's section replaced (the rest of the page stays drawn).
  void FillAssetPage();

  WebViewWindow m_web;
  ReportBridge m_bridge;
  std::unique_ptr<ReportPage> m_page;
  std::string m_address;
  int m_assetFrom = -1;  // the first character below the asset section's heading in the shown page
  bool m_created = false;
};

// 评测详情: copies the process's report record, shows CDlgBrowserGraph
// modally over it and frees the copy once the dialog closed. `whenShown`
// (tests) is called with the dialog once it is up, before it runs.
void OpenReportView(QWidget* parent, const std::function<void(CDlgBrowserGraph&)>& whenShown = {});

class CDlgBrowserHelper : public QDialog {
 public:
  explicit CDlgBrowserHelper(QWidget* parent = nullptr);

  // Set by the creator before Create.
  QRect m_rect;
  std::string m_strUrl;
  // Makes the view over the client area loading m_strUrl, the window moved
  // to m_rect and centred on its owner (the screen without one).
  void Create();
  ReportBridge& Bridge() { return m_bridge; }
  QTextBrowser* Page() const { return m_web.View(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  WebViewWindow m_web;
  ReportBridge m_bridge;  // never attached
};
