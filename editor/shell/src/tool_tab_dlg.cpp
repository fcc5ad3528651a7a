// The tabbed tool windows' common part (see tool_tab_dlg.h).
#include "editor/shell/tool_tab_dlg.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>

#include "controls/small_controls.h"
#include "foundation/install.h"
#include "foundation/userdata.h"

namespace {

constexpr int kMargin = 10;
constexpr int kTabTop = 10;

}  // namespace

// The parts are joined as they are, with no separator added. Without a user folder the path is
// empty, so no position file is placed directly in the install directory.
std::string ToolWindow_PositionFile(const std::string& userId, const std::string& fileName) {
  const std::string folder = Path_GetUserSettingDir(userId);
  return folder.empty() ? std::string() : File_GetInstallDir() + folder + fileName;
}

// Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(): a 350 wide
// rectangle at x 0 gives right 350, not 349. ToolWindow_QRect therefore gets the same size back.
WindowRect ToolWindow_Rect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QRect ToolWindow_QRect(const WindowRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

CToolTabDlg::CToolTabDlg(const std::string& title, const std::string& userId, const std::string& positionFile,
                         QWidget* parent)
    : QDialog(parent, Qt::Tool) {
  setWindowTitle(QString::fromStdString(title));
  setModal(false);
  setMinimumSize(kToolWindowMinSize, kToolWindowMinSize);
  // Path and default rectangle are set before Load, which needs to know where to read and what to
  // fall back on.
  m_pos.SetPath(ToolWindow_PositionFile(userId, positionFile));
  m_pos.SetDefaultRect({0, 0, 350, 750});
  m_pos.Load();
  m_tab = new CMFCTabCtrlEx(this);
  m_tab->setObjectName("tabCtrl");
  m_tab->setDocumentMode(true);
}

CToolTabDlg::~CToolTabDlg() { m_pos.Save(ToolWindow_Rect(geometry())); }

void CToolTabDlg::SetUpTabs(const std::vector<std::string>& labels, std::vector<QWidget*> pages) {
  for (const std::string& label : labels) {
    // The tab control serves only as a strip: its own pages are empty, and the real ones in
    // m_pages are placed by LayOut.
    auto* placeholder = new QWidget;
    placeholder->setFixedSize(0, 0);
    m_tab->addTab(placeholder, QString::fromStdString(label));
  }
  m_tab->setCurrentIndex(0);
  m_pages = std::move(pages);
  // Connected after the tabs are added and the first is selected, so the setup itself does not
  // call OnChangeActiveTab.
  connect(m_tab, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) OnChangeActiveTab(m_tab->tabText(index).toStdString());
  });
  m_laidOut = true;
  LayOut();
}

std::string CToolTabDlg::ActiveTab() const {
  const int index = m_tab->currentIndex();
  return index < 0 ? std::string() : m_tab->tabText(index).toStdString();
}

// An unknown label leaves the current tab as it is.
void CToolTabDlg::SelectTab(const std::string& label) {
  for (int i = 0; i < m_tab->count(); ++i)
    if (m_tab->tabText(i).toStdString() == label) m_tab->setCurrentIndex(i);
}

// Starts from the remembered rectangle, optionally centres it over the frame, and fits it to the
// screens last, since centring could move it off them.
void CToolTabDlg::Place(QWidget* frame, bool centre) {
  WindowRect rect = m_pos.CurrentRect();
  if (centre && frame) rect = WindowRect_CentredOver(rect, ToolWindow_Rect(frame->frameGeometry()));
  std::vector<WindowRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(ToolWindow_Rect(screen->availableGeometry()));
  setGeometry(ToolWindow_QRect(WindowRect_OntoScreens(rect, screens)));
}

void CToolTabDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void CToolTabDlg::LayOut() {
  // Resize events can arrive before SetUpTabs has supplied the pages.
  if (!m_laidOut) return;
  const QRect client = rect();
  const int width = std::max(0, client.width() - 2 * kMargin);
  const int stripHeight = m_tab->tabBar()->sizeHint().height();
  m_tab->setGeometry(kMargin, kTabTop, width, stripHeight);
  const int pageTop = kTabTop + stripHeight;
  // The pages share one rectangle. QRect::bottom() is height - 1, hence the + 1: with a height of
  // 750 and a strip of 30, pageTop is 40 and the page height 750 - 10 - 40 = 700. A very small
  // window gives 0, not a negative size.
  for (QWidget* page : m_pages)
    if (page) page->setGeometry(kMargin, pageTop, width, std::max(0, client.bottom() + 1 - kMargin - pageTop));
}
