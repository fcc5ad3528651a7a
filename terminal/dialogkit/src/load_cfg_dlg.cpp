// The run-information panel: see load_cfg_dlg.h. The rules it follows are
// in run_info.h; this file only shows and forwards.
#include "dialogkit/load_cfg_dlg.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "canvas/canvas.h"
#include "controls/grid_bases.h"
#include "dialogkit/ud_edge_ctrl.h"
#include "foundation/window_message.h"
#include "ui/window_bus.h"

namespace {

// Shows two three-column lists side by side with a draggable bar between them. Once a second the
// timer tick copies m_vecAllRows into the left list, and m_vecDetailRows into the right one if
// m_bDetailChanged is set. A mouse press takes two steps: eventFilter records which list was hit,
// then the window-bus handler turns the point of the message into a cell and updates
// m_nClickedRow. Positions come from Relayout, which carries the left width over from one panel
// width to the next.
const QColor kHeaderBack(236, 233, 217);

QFont PanelFont() {
  QFont font(QString::fromStdString(gdi::MapFontFace("宋体")));
  font.setPointSize(9);
  return font;
}

// The cell under a point of a list's client area: (row, column) with row 0
// the header, (-1, -1) outside any cell.
std::pair<int, int> CellOf(CNoteListEx& list, gdi::POINT client) {
  const QPoint p(client.x, client.y);
  if (list.GetFixedRowCount() > 0 && p.y() >= 0 && p.y() < list.GetFixedRowHeight()) {
    QHeaderView* header = list.horizontalHeader();
    // The header wants a position in its own viewport. Past the last column it answers -1, and the
    // row then becomes -1 too.
    const int column = header->logicalIndexAt(header->viewport()->mapFrom(&list, p));
    return {column >= 0 ? 0 : -1, column};
  }
  const QModelIndex index = list.indexAt(list.ClientToViewport(p));
  if (!index.isValid()) return {-1, -1};
  // Row 0 is taken by the header, so body rows count from 1: model row 0 is returned as 1.
  return {index.row() + 1, index.column()};
}

}  // namespace

CLoadCfgDlg::CLoadCfgDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("策略运行信息");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setFont(PanelFont());
  resize(752, 387);  // 501 x 238 dialog units
  m_label = new QLabel("当前策略：", this);
  m_label->setObjectName("LoadCfgStrategy");
  m_label->setGeometry(10, 6, 400, 14);
  m_note = new QLabel("注：以下信息使用Commentary函数输出", this);
  m_note->setGeometry(10, 22, 400, 14);
  m_showAll = new QPushButton("显示全部信息", this);
  m_showAll->setObjectName("LoadCfgShowAll");
  m_showAll->resize(100, 24);
  connect(m_showAll, &QPushButton::clicked, this, [this] { m_bShowAll = true; });

  // Initialisation: the sizes, the left width, the lists and the splitter.
  m_nInitWidth = width();
  m_nInitHeight = height();
  // Integer halves: 752 x 387 gives a minimum of 376 x 193.
  setMinimumSize(m_nInitWidth / 2, m_nInitHeight / 2);  // dragging the border keeps half the first size
  m_nClientWidth = width();
  m_nLeftWidth = RunInfo_StartLeftWidth(width());
  for (int i = 0; i < 2; ++i) {
    auto* list = new CNoteListEx(this);
    list->setObjectName(i == 0 ? "LoadCfgLeftList" : "LoadCfgRightList");
    list->setColumnCount(3);
    list->SetFixedRowCount(1);
    list->SetEditable(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    list->setShowGrid(true);
    list->setStyleSheet("QTableWidget { background: white; }");
    const int widths[3] = {50, 140, 200};
    for (int c = 0; c < 3; ++c) {
      // Row 0 asks for the column title, so an empty row vector is enough here.
      auto* title = new QTableWidgetItem(QString::fromStdString(RunInfo_CellText({}, 0, c)));
      title->setBackground(kHeaderBack);
      list->setHorizontalHeaderItem(c, title);
      list->setColumnWidth(c, widths[c]);
    }
    list->horizontalHeader()->setFixedHeight(QFontMetrics(font()).height() + 15);
    // Mouse presses are delivered to the viewports, not to the list or the header itself, so the
    // filter has to sit on these two objects. eventFilter compares against the same two.
    list->viewport()->installEventFilter(this);
    list->horizontalHeader()->viewport()->installEventFilter(this);
    (i == 0 ? m_left : m_right) = list;
  }
  m_splitter = new CUDAdjustEdgeCtrl("LcdEdge", this);
  m_splitter->SetColor(gdi::RGB(236, 233, 217));
  m_splitter->SetOrientation(1);
  m_splitter->AddBeforeWindow(m_left);
  m_splitter->AddAfterWindow(m_right);

  // A press in a list reaches the panel as 15001 / 10 with the point.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY || m.code != 10) return 0;
    const auto* point = m.Payload<gdi::POINT>();
    // The message names no list. Without a point, or with no list recorded by eventFilter, the
    // press cannot be placed and is dropped.
    if (!point || !m_pressedList) return 0;
    const bool inLeft = m_pressedList == m_left;
    const auto [row, column] = CellOf(*static_cast<CNoteListEx*>(m_pressedList), *point);
    m_nClickedRow = RunInfo_ClickedRowAfterPress(m_nClickedRow, inLeft, row, column);
    return 1;
  });
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
  m_timer.start(1000);
  // Raised only now because resizeEvent also calls Relayout, which dereferences the lists, the
  // splitter and the button.
  m_bInitialised = true;
  Relayout();
  // Fills the lists at once instead of a second later.
  OnTimerTick();
}

// The bus handler captures this, so it has to be detached before the panel is gone.
CLoadCfgDlg::~CLoadCfgDlg() { WindowBus::Instance().Detach(this); }

QWidget* CLoadCfgDlg::DragLine() const { return m_dragLine; }

// Reuses the cells that exist and creates the missing ones, so alignment and colours are set once
// while the text is rewritten on every call. Shrinking the row count drops the surplus cells.
void CLoadCfgDlg::FillList(CNoteListEx& list, const std::vector<RunInfoRow>& rows, bool left) {
  list.setRowCount(static_cast<int>(rows.size()));
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < 3; ++c) {
      // The table counts rows from 0 and RunInfo_CellText from 1, so r = 1 fills table row 0.
      QTableWidgetItem* item = list.item(r - 1, c);
      if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setTextAlignment((c == 2 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        item->setForeground(Qt::black);
        item->setBackground(left && c == 0 ? kHeaderBack : QColor(Qt::white));
        list.setItem(r - 1, c, item);
      }
      item->setText(QString::fromStdString(RunInfo_CellText(rows, r, c)));
    }
  }
}

void CLoadCfgDlg::OnTimerTick() {
  FillList(*m_left, m_vecAllRows, true);
  // New detail rows stay invisible until this flag is set, and clearing it avoids refilling the
  // right list on every tick.
  if (m_bDetailChanged) {
    FillList(*m_right, m_vecDetailRows, false);
    m_bDetailChanged = false;
  }
  // Works as a mailbox: a name waits here for the next tick and is then emptied. An empty string
  // therefore means nothing new, not a blank label.
  if (!m_strStrategyName.empty()) {
    m_label->setText(QString::fromStdString("当前策略：" + m_strStrategyName));
    m_strStrategyName.clear();
  }
}

void CLoadCfgDlg::Relayout() {
  if (!m_bInitialised) return;
  const int w = width();
  // The new left width depends on the old panel width, so m_nClientWidth may be overwritten only
  // after the call. A change of height alone leaves the left width as it is.
  if (w != m_nClientWidth) {
    m_nLeftWidth = RunInfo_LeftWidthAfterResize(m_nLeftWidth, m_nClientWidth, w);
    m_nClientWidth = w;
  }
  const RunInfoLayout layout = RunInfo_Layout(m_nLeftWidth, w, height());
  const auto place = [](QWidget* widget, const gdi::RECT& r) {
    widget->setGeometry(r.left, r.top, r.Width(), r.Height());
  };
  place(m_left, layout.left);
  place(m_splitter, layout.splitter);
  place(m_right, layout.right);
  m_showAll->move(w - 10 - m_showAll->width(), 8);
  for (CNoteListEx* list : {m_left, m_right}) {
    // Read after the lists have been placed, since the viewport width follows from their geometry.
    // A result of 0 or less keeps the previous column width.
    const int column = RunInfo_TextColumnWidth(list->viewport()->width());
    if (column > 0) list->setColumnWidth(2, column);
  }
}

void CLoadCfgDlg::ShowDragLine(bool show) {
  // Created on the first call, even one that hides it, so the lines below can rely on the pointer.
  if (!m_dragLine) m_dragLine = new CUDEdgeDlg(this);
  if (!show) {
    m_dragLine->hide();
    return;
  }
  m_dragLine->setGeometry(mapFromGlobal(QCursor::pos()).x(), 0, 2, height());
  m_dragLine->raise();
  m_dragLine->show();
}

void CLoadCfgDlg::PostLayout() {
  // Queued, so the layout runs from the event loop after the current handler has returned. With
  // this as context the call is dropped if the panel is destroyed first.
  QMetaObject::invokeMethod(this, [this] { Relayout(); }, Qt::QueuedConnection);
}

void CLoadCfgDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

void CLoadCfgDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc would close a dialog: the panel swallows them.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

// Only takes a note of the list and lets the event travel on, so selection and scrolling work as
// usual. The note stays until a press in the other list.
bool CLoadCfgDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (CNoteListEx* list : {m_left, m_right}) {
      if (watched == list->viewport() || watched == list->horizontalHeader()->viewport()) m_pressedList = list;
    }
  }
  return QDialog::eventFilter(watched, event);
}
