// CWndNoteList: see wnd_note_list.h.
#include "notelist/wnd_note_list.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableWidgetItem>

#include "canvas/qt_canvas.h"
#include "ui/public_define.h"

namespace {

const QColor kHeaderColor(236, 233, 217);
const QColor kSelectionColor(158, 206, 231);
constexpr int kDefaultColumnWidth = 30;

// The looks both lists share: whole rows picked one at a time, no editing,
// grid lines, a header in the header colour.
void SetUpList(QTableView& list, const QFont& font) {
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setShowGrid(true);
  list.setWordWrap(false);
  list.setTextElideMode(Qt::ElideRight);
  list.setFocusPolicy(Qt::NoFocus);
  list.verticalHeader()->hide();
  list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list.verticalHeader()->setDefaultSectionSize(CPublicDefine::GetInstance().RowHeight());
  list.horizontalHeader()->setMinimumSectionSize(0);
  list.horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  list.horizontalHeader()->setHighlightSections(false);
  list.horizontalHeader()->setFont(font);
  list.setFont(font);
  QPalette palette = list.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Highlight, kSelectionColor);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  list.setPalette(palette);
  list.setStyleSheet(
      "QHeaderView::section { background-color: rgb(236, 233, 217); color: black; border: 0px; "
      "border-right: 1px solid rgb(190, 186, 170); border-bottom: 1px solid rgb(190, 186, 170); padding: 0px; }");
}

std::string LabelOf(const CMFCTabCtrlEx& tabs) {
  const int index = tabs.currentIndex();
  return index < 0 ? std::string() : tabs.tabText(index).toStdString();
}

}  // namespace

CWndNoteList::CWndNoteList(QWidget* parent, NoteListSources sources, NoteColumnSettings settings)
    : QWidget(parent), m_rows(std::move(sources)), m_settings(std::move(settings)) {
  SetWindowClassName(*this, "CWndNoteList");
  SetControlId(*this, kControlId);
  setObjectName("CWndNoteList");
  m_font = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  const QFontMetrics metrics(m_font);
  m_sizeChar = QSize(metrics.horizontalAdvance(QLatin1Char('A')), metrics.height());
  m_settings.Load();

  m_tabLeft = new CMFCTabCtrlEx(this);
  m_tabLeft->setObjectName("noteLeftTabs");
  m_tabRight = new CMFCTabCtrlEx(this);
  m_tabRight->setObjectName("noteRightTabs");
  for (CMFCTabCtrlEx* tabs : {m_tabLeft, m_tabRight}) {
    tabs->setTabPosition(QTabWidget::North);
    tabs->setDocumentMode(true);
  }

  m_listLeft = new CNoteListEx(m_tabLeft);
  m_listLeft->setObjectName("noteLeftList");
  m_listLeft->SetFixedRowCount(1);
  m_listLeft->SetEditable(false);
  SetUpList(*m_listLeft, m_font);

  m_listRight = new QTableView(m_tabRight);
  m_listRight->setObjectName("noteRightList");
  m_rightModel = new NoteRightModel(m_listRight);
  m_rightModel->SetCellFont(m_font);
  m_listRight->setModel(m_rightModel);
  SetUpList(*m_listRight, m_font);

  for (const char* label : {kNoteTabPolicy, kNoteTabEntrust, kNoteTabCondition}) {
    auto* page = new QWidget;
    page->installEventFilter(this);
    m_tabLeft->addTab(page, QString::fromUtf8(label));
  }
  for (const char* label : {kNoteTabPosition, kNoteTabOption, kNoteTabTrade}) {
    auto* page = new QWidget;
    page->installEventFilter(this);
    m_tabRight->addTab(page, QString::fromUtf8(label));
  }

  m_edge = new CAdjustEdgeCtrl("", this);
  m_edge->AddFirstWindow(m_tabLeft);
  m_edge->AddSecondWindow(m_tabRight);
  m_edge->SetColor(gdi::RGB(236, 233, 217));
  m_edge->SetOrientation(1);

  connect(m_tabLeft, &QTabWidget::currentChanged, this, [this](int index) { OnChangeActiveTab(index, m_tabLeft); });
  connect(m_tabRight, &QTabWidget::currentChanged, this, [this](int index) { OnChangeActiveTab(index, m_tabRight); });
  connect(m_listLeft->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!m_bLayingOut) OnSectionResized(ActiveLeftLabel(), column, width);
  });
  connect(m_listRight->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!m_bLayingOut) OnSectionResized(ActiveRightLabel(), column, width);
  });

  m_timer1501.setInterval(1000);
  m_timer1502.setInterval(1000);
  m_timer1512.setSingleShot(true);
  m_timer1512.setInterval(200);
  connect(&m_timer1501, &QTimer::timeout, this, [this] { OnTimer(1501); });
  connect(&m_timer1502, &QTimer::timeout, this, [this] { OnTimer(1502); });
  connect(&m_timer1512, &QTimer::timeout, this, [this] { OnTimer(1512); });

  // Tab 1 and then tab 0: the second change fills the first tab of each half.
  m_tabLeft->setCurrentIndex(1);
  m_tabLeft->setCurrentIndex(0);
  m_tabRight->setCurrentIndex(1);
  m_tabRight->setCurrentIndex(0);
}

CWndNoteList::~CWndNoteList() {
  if (!m_pendingWidths.empty()) OnTimer(1512);
  m_settings.Save();
}

void CWndNoteList::StartTimers() {
  m_timer1501.start();
  m_timer1502.start();
}

void CWndNoteList::StopTimers() {
  m_timer1501.stop();
  m_timer1502.stop();
}

std::string CWndNoteList::ActiveLeftLabel() const { return LabelOf(*m_tabLeft); }
std::string CWndNoteList::ActiveRightLabel() const { return LabelOf(*m_tabRight); }

void CWndNoteList::OnTimer(int timerId) {
  if (timerId == 1512) {
    m_timer1512.stop();
    for (const auto& [key, width] : m_pendingWidths) m_settings.ColumnResized(key.first, key.second, width, false);
    m_pendingWidths.clear();
    m_settings.Save();
    return;
  }
  const std::string left = ActiveLeftLabel();
  const std::string right = ActiveRightLabel();
  const NoteRefresh r = NoteRows::TimerStep(timerId, left, right);
  if (r.fillLeft) FillLeftList(left, r.forceLeft);
  if (r.layoutRight) m_bRightLayoutStale = true;
  if (r.fillRight) FillRightList(right);
}

void CWndNoteList::OnSectionResized(const std::string& label, int column, int width) {
  if (label.empty()) return;
  m_pendingWidths[{label, column}] = width;
  m_timer1512.start();
}

void CWndNoteList::OnChangeActiveTab(int index, CMFCTabCtrlEx* tabs) {
  if (index < 0) return;
  const std::string label = tabs->tabText(index).toStdString();
  if (tabs == m_tabLeft) {
    PlaceList(*m_tabLeft, *m_listLeft);
    m_listLeft->clearSelection();
    FillLeftList(label, true);
    return;
  }
  PlaceList(*m_tabRight, *m_listRight);
  m_listRight->clearSelection();
  const bool fillNow = m_rows.ActivateRightTab(label);
  m_rightModel->SetRows({});
  m_bRightLayoutStale = true;
  if (fillNow) FillRightList(label);
}

void CWndNoteList::SetLeftCell(int row, int column, bool header) {
  const NoteRowTable& rows = m_rows.Left();
  auto* item = new QTableWidgetItem(QString::fromStdString(rows[row][column]));
  item->setTextAlignment(Qt::AlignCenter);
  item->setForeground(Qt::black);
  item->setFont(m_font);
  if (header) {
    item->setBackground(kHeaderColor);
    m_listLeft->setHorizontalHeaderItem(column, item);
  } else {
    item->setBackground(column == 0 ? kHeaderColor : QColor(Qt::white));
    m_listLeft->setItem(row - 1, column, item);
  }
}

void CWndNoteList::FillLeftList(const std::string& label, bool bForce) {
  if (label.empty()) return;
  m_rows.BuildLeftRows(label);
  const NoteRowTable& rows = m_rows.Left();
  const int shown = m_listLeft->columnCount() > 0 ? m_listLeft->rowCount() + 1 : 0;
  if (bForce || shown != static_cast<int>(rows.size()) || m_shownLeft.size() != rows.size()) {
    m_bLayingOut = true;
    m_listLeft->setUpdatesEnabled(false);
    m_listLeft->setRowCount(0);
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    m_listLeft->setColumnCount(columns);
    m_listLeft->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    const std::vector<int> widths = m_settings.Apply(label, NoteRows::MeasureWidths(rows, m_sizeChar.width()));
    for (int j = 0; j < columns; ++j) {
      SetLeftCell(0, j, true);
      m_listLeft->setColumnHidden(j, widths[j] == 0);
      if (widths[j] > 0) m_listLeft->setColumnWidth(j, widths[j]);
    }
    if (!rows.empty()) m_listLeft->horizontalHeader()->setFixedHeight(m_sizeChar.height() + 15);
    for (int r = 1; r < static_cast<int>(rows.size()); ++r)
      for (int j = 0; j < columns && j < static_cast<int>(rows[r].size()); ++j) SetLeftCell(r, j, false);
    m_listLeft->setUpdatesEnabled(true);
    m_bLayingOut = false;
    m_shownLeft = rows;
  } else if (rows.size() >= 2) {
    // In place: only the cells whose text differs from the one shown.
    const int columns = m_listLeft->columnCount();
    for (int r = 1; r < static_cast<int>(rows.size()); ++r) {
      std::vector<std::string>& shown = m_shownLeft[r];
      shown.resize(columns);
      for (int j = 0; j < columns && j < static_cast<int>(rows[r].size()); ++j) {
        if (shown[j] == rows[r][j]) continue;
        shown[j] = rows[r][j];
        if (QTableWidgetItem* item = m_listLeft->item(r - 1, j)) item->setText(QString::fromStdString(shown[j]));
        else SetLeftCell(r, j, false);
      }
    }
  }
  m_listLeft->viewport()->update();
}

void CWndNoteList::FillRightList(const std::string& label) {
  if (label.empty()) return;
  m_rows.BuildRightRows(label);
  const int shown = m_rightModel->Rows().size();
  if (m_bRightLayoutStale || shown != static_cast<int>(m_rows.Right().size())) {
    m_bRightLayoutStale = false;
    LayoutRightList(label);
  }
  m_rightModel->SetRows(m_rows.Right());
  m_listRight->viewport()->update();
}

void CWndNoteList::LayoutRightList(const std::string& label) {
  const NoteRowTable& rows = m_rows.Right();
  if (rows.empty()) return;
  m_bLayingOut = true;
  m_rightModel->SetRows(rows);
  const std::vector<int> widths = m_settings.Apply(label, NoteRows::MeasureWidths(rows, m_sizeChar.width()));
  for (int j = 0; j < static_cast<int>(widths.size()); ++j) {
    m_listRight->setColumnHidden(j, widths[j] == 0);
    if (widths[j] > 0) m_listRight->setColumnWidth(j, widths[j]);
  }
  m_listRight->horizontalHeader()->setFixedHeight(m_sizeChar.height() + 15);
  m_bLayingOut = false;
}

void CWndNoteList::PlaceList(CMFCTabCtrlEx& tabs, QWidget& list) {
  QWidget* page = tabs.currentWidget();
  if (page == nullptr) return;
  list.setGeometry(QRect(page->mapTo(&tabs, QPoint(0, 0)), page->size()));
  list.raise();
  list.show();
}

bool CWndNoteList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
    if (watched == m_tabLeft->currentWidget()) PlaceList(*m_tabLeft, *m_listLeft);
    else if (watched == m_tabRight->currentWidget()) PlaceList(*m_tabRight, *m_listRight);
  }
  return QWidget::eventFilter(watched, event);
}

void CWndNoteList::ResizeChildren() {
  const int half = width() / 2;
  m_nEdgeX = half;
  m_tabLeft->setGeometry(0, 0, half, height());
  m_edge->setGeometry(half, 0, 5, height());
  m_tabRight->setGeometry(half + 5, 0, std::max(0, width() - half - 5), height());
}

void CWndNoteList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The main window only moves this window: while the edge stands where the
  // last layout put it the halves are laid out again; once the user dragged
  // it, the halves keep the edge and take the new height and right edge.
  if (m_nEdgeX < 0 || m_edge->geometry().left() == m_nEdgeX) {
    ResizeChildren();
    return;
  }
  for (QWidget* child : {static_cast<QWidget*>(m_tabLeft), static_cast<QWidget*>(m_edge)}) {
    QRect r = child->geometry();
    child->setGeometry(r.left(), 0, r.width(), height());
  }
  QRect right = m_tabRight->geometry();
  m_tabRight->setGeometry(right.left(), 0, std::max(0, width() - right.left()), height());
}
