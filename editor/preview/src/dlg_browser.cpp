/*
 * Renders an evaluation report in a text browser inside a dialog, and a second, non-modal dialog
 * shows a given address the same way. The report page and its view are made on the first show;
 * attaching a record before that only stores it, and attaching one later renders the whole page
 * again. A followed page link rewrites just the asset section at the end when its position is
 * known. OpenReportView owns the record and frees it after the dialog.
 */
#include "preview/dlg_browser.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "foundation/install.h"
#include "reports/evaluation_report.h"

namespace {

// The template, "" when the installation has none (the built-in one is used).
std::string ReadTemplate(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Falls back to the primary screen when there is no owner or its frame is empty; with neither, the
// window stays put. An owner frame of 1000 x 800 at the origin has its centre at (499, 399), so a
// 600 x 400 window moves to (199, 199).
void CentreOn(QWidget& window, const QWidget* owner) {
  QRect area = owner ? owner->frameGeometry() : QRect();
  if (area.isEmpty()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

unsigned long TickCount() {
  return static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

CDlgBrowserGraph::CDlgBrowserGraph(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgBrowserGraph");
  setWindowTitle("评测详情");
  resize(kWidth, kHeight);
  m_address = File_GetInstallDir() + kReportTemplateFile + "?time=" + std::to_string(TickCount());
}

CDlgBrowserGraph::~CDlgBrowserGraph() { m_web.Destroy(); }

// Takes a borrowed pointer, null for a run without trades; OpenReportView keeps the record until
// the dialog is destroyed.
void CDlgBrowserGraph::SetReportData(const ReportRecord* record) {
  m_bridge.Attach(record);
  if (m_page) {
    m_page->Refresh();
    Fill();
  }
}

void CDlgBrowserGraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_created) return;
  m_created = true;
  CentreOn(*this, parentWidget());
  const std::string file = File_GetInstallDir() + kReportTemplateFile;
  // The page comes before the view, because Fill and the navigation callback both test it.
  m_page = std::make_unique<ReportPage>(m_bridge, ReadTemplate(file));
  m_web.Create(this, 0, 0, width(), height(), "about:blank",
               [this](const std::string& url) { return OnNavigate(url); });
  Fill();
}

void CDlgBrowserGraph::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (QTextBrowser* view = m_web.View()) view->setGeometry(rect());
}

// Returns false for every address, having dealt with it here. A link the page doesn't follow can
// still scroll: "x#part" goes to the anchor "part".
bool CDlgBrowserGraph::OnNavigate(const std::string& url) {
  // The page's own links only; it never leaves the report.
  if (m_page && m_page->Follow(url)) {
    FillAssetPage();
  } else if (const auto hash = url.find('#'); hash != std::string::npos && m_web.View()) {
    m_web.View()->scrollToAnchor(QString::fromStdString(url.substr(hash + 1)));
  }
  return false;
}

void CDlgBrowserGraph::Fill() {
  QTextBrowser* view = m_web.View();
  if (!view || !m_page) return;
  const int scrolled = view->verticalScrollBar()->value();
  view->document()->setUndoRedoEnabled(false);  // a page of the program's, never edited
  // A default style sheet applies only to HTML set after it, so it precedes setHtml.
  view->document()->setDefaultStyleSheet(QString::fromStdString(m_page->StyleSheet()));
  view->setHtml(QString::fromStdString(m_page->Html()));
  // Where the asset section (the last) begins below its heading.
  m_assetFrom = -1;
  // Searching from the end meets the last level-3 heading first and stops there. If that isn't the
  // asset page's heading, m_assetFrom stays -1 and FillAssetPage renders the whole page instead.
  for (QTextBlock block = view->document()->lastBlock(); block.isValid(); block = block.previous())
    if (block.blockFormat().headingLevel() == 3) {
      if (block.text().toStdString() == Report_GetPageName(kReportAssetPage) && block.next().isValid())
        m_assetFrom = block.next().position();
      break;
    }
  view->verticalScrollBar()->setValue(scrolled);
}

void CDlgBrowserGraph::FillAssetPage() {
  QTextBrowser* view = m_web.View();
  QTextDocument* document = view ? view->document() : nullptr;
  if (!document || !m_page || m_assetFrom < 0 || m_assetFrom >= document->characterCount()) {
    Fill();
    return;
  }
  // The asset page is the page's last section: below its heading, to the end.
  const int scrolled = view->verticalScrollBar()->value();
  QTextCursor cursor(document);
  cursor.setPosition(m_assetFrom);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  // One edit block joins the removal and the insertion into a single change. The heading lies
  // before m_assetFrom, so the position still holds next time.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  cursor.insertHtml(QString::fromStdString(m_page->AssetBody()));
  cursor.endEditBlock();
  view->verticalScrollBar()->setValue(scrolled);
}

void OpenReportView(QWidget* parent, const std::function<void(CDlgBrowserGraph&)>& whenShown) {
  auto record = std::make_unique<ReportRecord>();
  EvaluationReport::Instance().GetReportRecord(*record);
  {
    CDlgBrowserGraph dialog(parent);
    // No run with trades yet: the pages say there is no data.
    dialog.SetReportData(record->closedTrades.empty() ? nullptr : record.get());
    // The zero timer fires once exec runs its event loop, when the dialog is up.
    if (whenShown) QTimer::singleShot(0, &dialog, [&dialog, &whenShown] { whenShown(dialog); });
    dialog.exec();
  }
  record.reset();  // after the dialog has gone
}

CDlgBrowserHelper::CDlgBrowserHelper(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgBrowserHelper");
  setWindowTitle("入门教程");
  setModal(false);
}

void CDlgBrowserHelper::Create() {
  if (!m_rect.isEmpty()) setGeometry(m_rect);
  CentreOn(*this, parentWidget());
  m_web.Create(this, 0, 0, width(), height(), m_strUrl, {});
}

void CDlgBrowserHelper::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (QTextBrowser* view = m_web.View()) view->setGeometry(rect());
}
