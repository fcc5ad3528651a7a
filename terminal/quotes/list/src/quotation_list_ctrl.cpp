// The quote list pane: a table view over its rows' formatted cells.
#include "list/quotation_list_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas/qt_canvas.h"
#include "controls/menu_ex.h"
#include "controls/menu_ex_popup.h"
#include "picker/picker_data.h"
#include "picker/select_hy_dlg.h"
#include "list/quote_list_words.h"
#include "list/quote_pane_object.h"
#include "list/quote_scheme.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

// Shows the rows of a quote list in a table view and turns mouse and menu input into messages for
// the parent window. Quotes land in the row model at any time; a timer on the window thread has
// the table model format the rows on screen, and the differences reach two views that share one
// table model and one selection: the scrolling list and a two-column overlay on its left edge.
// Calls that change the set of rows go to the row model first and then through ShowRowCount, which
// brings the table model's row count in line before cells are formatted.
QColor ToColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A font whose character cell (ascent + descent) is `cellHeight` pixels, as a
// positive font height means to the list's font: its em is smaller.
QFont CellHeightFont(const std::string& face, int cellHeight) {
  gdi::Font font;
  font.face = face;
  font.height = cellHeight;
  QFont f = gdi::ToQFont(font);
  // Tries pixel sizes from cellHeight downwards and stops at the first whose ascent plus descent
  // fits. For 17, a face that needs 19 pixels at size 17 and 17 pixels at size 15 ends at 15 or
  // 16. If none fits, the font stays at 7, the last size tried.
  for (int em = cellHeight; em > 6; --em) {
    f.setPixelSize(em);
    if (QFontMetrics(f).height() <= cellHeight) break;
  }
  return f;
}

// A cell: its background (the selection colour on selected rows) and its
// text in the cell's own colour, right-aligned on one line. Painted directly:
// the style's item painting lays every cell out again and triples a repaint.
class QuoteListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QuotationColors& c = QuoteSchemeColors::Current();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, ToColor(selected ? c.m_selRow : c.m_bk));
    // The colour comes through the model's ForegroundRole, so a selected row changes its
    // background but keeps the colours of its prices.
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
  }
};

}  // namespace

// The cells the view shows: the formatted rows, refreshed by row ranges; a
// refresh tells the views of each cell it changed, so they repaint only those.
class QuoteListTableModel : public QAbstractTableModel {
 public:
  explicit QuoteListTableModel(const QuoteListModel& rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The count comes from the formatted cells, not from the row model, because the views may
    // learn of a new count only through the reset in SyncRowCount. A valid parent has no rows, as
    // the table is flat.
    return parent.isValid() ? 0 : static_cast<int>(m_cells.RowCount());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kQuoteListColumns; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
      // Painting reads this ready QString, so a repaint does no UTF-8 conversion; Refresh converts
      // a text when its cell changes.
      case Qt::DisplayRole: return m_texts[index.row()][index.column()];
      case Qt::ForegroundRole: return ToColor(m_cells.Cell(index.row(), index.column()).colour);
      case Qt::BackgroundRole: return ToColor(QuoteSchemeColors::Current().m_bk);
      case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= kQuoteListColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(QuoteList_Columns()[section].header);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }

  // Makes the shown rows match the list's row count (a reset when it changed).
  void SyncRowCount() {
    const std::size_t rows = m_rows.RowCount();
    if (rows == m_cells.RowCount()) return;
    // Cells and texts must change size together and between the begin and end calls: data()
    // indexes both with the same row, and the views drop their old indexes and the selection at
    // the reset. Every cell is empty afterwards until a Refresh covers its row.
    beginResetModel();
    m_cells.Resize(rows);
    m_texts.assign(rows, std::array<QString, kQuoteListColumns>{});
    endResetModel();
  }

  // Formats rows first..last and tells the views of each changed cell; false when none was in range.
  bool Refresh(int first, int last) {
    // Rows added or removed since the last refresh are taken in first, so that the positions in
    // m_changed fit m_texts and the indexes made below.
    SyncRowCount();
    if (!m_cells.Refresh(m_rows, first, last, QuoteSchemeColors::Current(), m_changed)) return false;
    for (const QuoteCellPos& p : m_changed) {
      // The text is stored before dataChanged goes out, because a view may read the cell as soon
      // as it is told.
      m_texts[p.row][p.column] = QString::fromStdString(m_cells.Cell(p.row, p.column).text);
      const QModelIndex cell = index(p.row, p.column);
      emit dataChanged(cell, cell);
    }
    return true;
  }

 private:
  // A reference to the list's own m_model: the rows are read through it at each refresh and are
  // not copied here.
  const QuoteListModel& m_rows;
  QuoteListCells m_cells;
  std::vector<std::array<QString, kQuoteListColumns>> m_texts;  // the cells' texts as the views draw them
  // Kept as a member so that its storage is reused from one refresh to the next.
  std::vector<QuoteCellPos> m_changed;
};

// The header row, with the line under it in the scheme's current colour.
class QuoteListHeader : public QHeaderView {
 public:
  explicit QuoteListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  // A section: its text in the header colour on the background, right-aligned.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    const QuotationColors& c = QuoteSchemeColors::Current();
    painter->fillRect(rect, ToColor(c.m_bk));
    painter->setPen(ToColor(c.m_header));
    painter->setFont(font());
    painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                      model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString());
  }

  void paintEvent(QPaintEvent* event) override {
    // The sections fill their whole rectangles, so the base class paints first and the line is
    // drawn over them.
    QHeaderView::paintEvent(event);
    // Paint events of a scroll area belong to its viewport, so the painter has to be opened there
    // and not on the header itself.
    QPainter painter(viewport());
    painter.setPen(QPen(ToColor(QuoteSchemeColors::Current().m_gridRect), 1));
    // The line ends where the columns end or at the edge of the viewport, whichever comes first.
    // With 2000 pixels of columns scrolled by 300 in a viewport of 1200, min(1700, 1200) gives
    // 1200; with 900 pixels of columns it gives 600.
    const int right = std::min(length() - offset(), viewport()->width());
    painter.drawLine(0, height() - 1, right, height() - 1);
  }
};

CQRXQuotationListCtrl::CQRXQuotationListCtrl(QWidget* parent, const QuoteContractSource& source)
    : QTableView(parent), m_model(source) {
  m_table = new QuoteListTableModel(m_model, this);
  m_header = new QuoteListHeader(this);
  setHorizontalHeader(m_header);
  setModel(m_table);
  setItemDelegate(new QuoteListDelegate(this));
  m_frozen = new QTableView(this);
  m_frozen->setHorizontalHeader(new QuoteListHeader(m_frozen));
  m_frozen->setModel(m_table);
  // Sharing the selection makes a row light up across both views. It has to follow both setModel
  // calls: setModel gives a view a new selection model, and a view accepts only one that belongs
  // to its own model.
  m_frozen->setSelectionModel(selectionModel());
  m_frozen->setItemDelegate(new QuoteListDelegate(m_frozen));
  for (QWidget* w : {static_cast<QWidget*>(m_frozen), m_frozen->viewport(),
                     static_cast<QWidget*>(m_frozen->horizontalHeader())}) {
    // Mouse events fall through the overlay to the list beneath, so presses, drags and
    // double-clicks on the fixed columns are handled by the list's own handlers. Both views show
    // the same rows at the same height, so the row found there is the one the user sees.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  m_frozen->setFocusPolicy(Qt::NoFocus);
  m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One direction is enough: the overlay shows no scroll bars and gets neither mouse nor focus, so
  // the user cannot scroll it by itself.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
  horizontalHeader()->installEventFilter(this);
  // A scroll area receives its mouse events on the viewport, so the filter is needed there as well
  // as on the header.
  horizontalHeader()->viewport()->installEventFilter(this);
  // Needs m_frozen and both models in place, since it sets widths and hides columns on the two
  // views.
  InitColumns();
  connect(&m_timer, &QTimer::timeout, this, &CQRXQuotationListCtrl::RefreshVisibleRows);
  m_timer.start(500);
}

// The views, models and delegates are Qt children and are deleted with their parents, so only the
// timer is dealt with here.
CQRXQuotationListCtrl::~CQRXQuotationListCtrl() { m_timer.stop(); }

void CQRXQuotationListCtrl::InitColumns() {
  const QFont font = CellHeightFont("仿宋体", 17);
  // Both views get the same font, row height and column widths; a difference in any of them would
  // shift the overlay's rows or columns against the list's.
  for (QTableView* view : {static_cast<QTableView*>(this), m_frozen}) {
    view->setFont(font);
    view->horizontalHeader()->setFont(font);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    view->setShowGrid(false);
    view->setSortingEnabled(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
    view->setFrameShape(QFrame::NoFrame);
    for (int c = 0; c < kQuoteListColumns; ++c) view->setColumnWidth(c, QuoteList_Columns()[c].width);
  }
  setFocusPolicy(Qt::ClickFocus);
  // Columns 0 and 1 stay in the overlay. The list keeps them too, underneath, so that its other
  // columns start to the right of the overlay when it is not scrolled sideways.
  for (int c = 2; c < kQuoteListColumns; ++c) m_frozen->setColumnHidden(c, true);
  ApplySchemeColors();
  PlaceFixedColumns();
}

void CQRXQuotationListCtrl::ApplySchemeColors() {
  const QuotationColors& c = QuoteSchemeColors::Current();
  // Palettes, not a style sheet: a sheet sends every cell through the sheet
  // style and doubles the time of a repaint.
  for (QTableView* view : {static_cast<QTableView*>(this), m_frozen}) {
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
      palette.setColor(role, ToColor(c.m_bk));
    }
    palette.setColor(QPalette::Highlight, ToColor(c.m_selRow));
    palette.setColor(QPalette::ButtonText, ToColor(c.m_header));
    view->setPalette(palette);
    view->viewport()->setPalette(palette);
    view->horizontalHeader()->setPalette(palette);
    // Header and delegate read the scheme while painting, so a repaint is enough to show the new
    // colours; no cell has to be formatted for it.
    view->horizontalHeader()->viewport()->update();
    view->viewport()->update();
  }
}

bool CQRXQuotationListCtrl::RemoveContract(const std::string& code) {
  m_model.RemoveContract(code);
  ShowRowCount();
  return true;
}

// A changed row count leaves the table with empty cells, so the rows on screen are formatted at
// once instead of at the next timer tick.
void CQRXQuotationListCtrl::ShowRowCount() {
  m_table->SyncRowCount();
  RefreshVisibleRows();
}

void CQRXQuotationListCtrl::UpdateRow(int i) {
  // A row out of range returns here, which leaves the scheme's changed flag for a refresh that
  // does format something.
  if (!m_table->Refresh(i, i)) return;
  if (QuoteSchemeColors::Changed() && isVisible()) ApplySchemeColors();
  QuoteSchemeColors::ClearChanged();
}

int CQRXQuotationListCtrl::RefreshAllRows() {
  const int rows = static_cast<int>(m_model.RowCount());
  if (rows == 0) return 0;
  // Quotes that arrive while the rows are being formatted may or may not be on screen. With the
  // count taken first they are left out, so m_nQuotesShown can lag behind but does not claim a
  // quote that is not shown: with 10 taken and 2 arriving midway, it becomes 10.
  const std::int64_t taken = m_model.QuotesTaken();  // before the rows are read
  m_table->Refresh(0, rows - 1);
  m_nQuotesShown = taken;
  if (QuoteSchemeColors::Changed() && isVisible()) ApplySchemeColors();
  QuoteSchemeColors::ClearChanged();
  return rows;
}

void CQRXQuotationListCtrl::RefreshVisibleRows() {
  m_table->SyncRowCount();
  const int top = rowAt(0);
  // No row at the top edge means that the list has no rows to show.
  if (top < 0) return;
  int bottom = rowAt(viewport()->height() - 1);
  // The bottom edge lies below the last row when the rows do not fill the viewport. Five rows of
  // 24 pixels cover 120, so in a viewport of 400 rowAt(399) gives -1 and the last row, 4, is used.
  if (bottom < 0) bottom = m_table->rowCount() - 1;
  const std::int64_t taken = m_model.QuotesTaken();  // before the rows are read
  if (!m_table->Refresh(top, bottom)) return;
  m_nQuotesShown = taken;
  if (QuoteSchemeColors::Changed() && isVisible()) ApplySchemeColors();
  QuoteSchemeColors::ClearChanged();
}

void CQRXQuotationListCtrl::ShowGroup(const std::string& group, const MarketGroups& groups) {
  // The subscriber is passed as it stands now, so SetSubscriber has to be called before the list
  // is filled for these codes to reach it.
  if (!m_model.ShowGroup(group, groups, m_subscribe)) return;
  ShowRowCount();
  // Also formats the rows below the visible part, so that scrolling down shows filled rows without
  // waiting for the timer.
  RefreshAllRows();
}

bool CQRXQuotationListCtrl::SaveToJson(Json::Value& pane) const { return QuotePaneObject::SaveToJson(m_model, pane); }

bool CQRXQuotationListCtrl::LoadFromJson(const Json::Value& pane) {
  QuotePaneObject::LoadFromJson(m_model, pane, m_subscribe);
  ShowRowCount();
  RefreshAllRows();
  return true;
}

std::string CQRXQuotationListCtrl::GetDraggedCode() const {
  QuoteListRow row;
  // The sign is tested first because GetRow takes an unsigned index. A row that no longer exists
  // gives an empty code as well.
  return m_dragRow >= 0 && m_model.GetRow(m_dragRow, row) ? row.strEnCode : std::string();
}

// Sets the scroll bar to a share of its range and not to an exact row. With 99 rows and the match
// at index 25, b is 26 and f is 25 / 100 = 0.25, so a bar with maximum 80 goes to 20.
void CQRXQuotationListCtrl::ScrollToVariety(const std::string& varietyName) {
  const std::string target = varietyName + "主连";
  int b = 0;
  QuoteListRow row;
  for (std::size_t i = 0; m_model.GetRow(i, row); ++i) {
    // b is the 1-based position and the loop does not stop at a match, so the last row with the
    // name counts. Without a match b stays 0, f is negative and the bar ends at its top.
    if (row.strZnCode == target) b = static_cast<int>(i) + 1;
  }
  // The added 1 keeps the divisor above zero for an empty list.
  float f = static_cast<float>(b - 1) / static_cast<float>(m_model.RowCount() + 1);
  // Cuts the share to three decimals: 1/3 becomes 0.333.
  f = std::trunc(f * 1000) / 1000;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(static_cast<int>(bar->maximum() * f));
  viewport()->update();
  updateGeometries();
}

void CQRXQuotationListCtrl::ShowProduct(const std::string& product, const MarketGroups& groups) {
  if (!m_model.ShowProduct(product, groups, m_subscribe)) return;
  // When the product has as many contracts as the list had rows, no reset happens and the old
  // selection would stay on the new contracts.
  clearSelection();
  ShowRowCount();
  RefreshAllRows();
  scrollToTop();
}

std::string CQRXQuotationListCtrl::CurrentCode() const {
  const int selected = SelectedRange().first;
  QuoteListRow row;
  // Without a selection row 0 is asked for, and GetRow refuses it when the list is empty.
  if (m_model.GetRow(selected >= 0 ? static_cast<std::size_t>(selected) : 0, row)) return row.strEnCode;
  return {};
}

// Gives the span of the selection, gaps included: with rows 2 and 5 selected the answer is {2, 5},
// and a command on that range also covers rows 3 and 4. The selected rows come in no promised
// order, hence the minimum and maximum.
std::pair<int, int> CQRXQuotationListCtrl::SelectedRange() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return {-1, -1};
  int first = rows.front().row(), last = first;
  for (const QModelIndex& i : rows) {
    first = std::min(first, i.row());
    last = std::max(last, i.row());
  }
  return {first, last};
}

QObject* CQRXQuotationListCtrl::Target() const { return parent(); }

void CQRXQuotationListCtrl::PostWord(const std::string& word, int message) {
  // A list without a parent has nobody to tell, and the word is dropped.
  if (QObject* target = Target()) WindowBus::Instance().Post(target, WindowMessage(message, 0, word, std::string("SWND")));
}

void CQRXQuotationListCtrl::PostClickPoint(QPoint inList) {
  // The page window is the list's parent: its coordinates are the list's position plus the point.
  const QPoint p = parentWidget() ? mapTo(parentWidget(), inList) : inList;
  QuoteList_ClickPoint() = {p.x(), p.y()};
  if (QObject* target = Target()) {
    WindowBus::Instance().Post(target, WindowMessage(WND_QUOTE_LIST_WORDS, 0, "SWND_POINT", gdi::POINT{p.x(), p.y()}));
  }
}

void CQRXQuotationListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QTableView::mousePressEvent(event);
  if (QObject* target = Target()) {
    // Sent and not posted, so the page window has handled the press before the selection changes
    // below.
    WindowBus::Instance().Send(target, WindowMessage(WND_QUOTE_LIST_WORDS, 0, "BUTTON_DOWN", static_cast<QObject*>(this)));
  }
  QTableView::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  // Press and release points are kept in the list's coordinates, which include the header, while
  // the event counts from the viewport. Under a header 20 pixels high, y = 10 in the viewport is y
  // = 30 here.
  m_downPoint = viewport()->mapTo(this, p);
  m_bDragging = true;
  // A press below the last row gives -1: the drag state is set, but no code is selected and no
  // "Modify_Code" follows.
  m_dragRow = rowAt(p.y());
  QuoteListRow row;
  if (m_dragRow >= 0 && m_model.GetRow(m_dragRow, row)) {
    // The selected contract is set before the word is posted, so it is already in place when the
    // page window reads the message.
    CPublicDefine::GetInstance().SetSelectedContract(row.strEnCode);
    if (QObject* target = Target()) {
      WindowBus::Instance().Post(target, WindowMessage(WND_QUOTE_LIST_WORDS, 0, "Modify_Code", static_cast<QObject*>(this)));
    }
  }
}

void CQRXQuotationListCtrl::mouseMoveEvent(QMouseEvent* event) {
  QTableView::mouseMoveEvent(event);
  if (!m_bDragging) return;
  const QPoint m = viewport()->mapTo(this, event->position().toPoint());
  // A drag begins at more than 5 pixels along either axis; a move of exactly 5 still counts as a
  // click.
  if (std::abs(m.x() - m_downPoint.x()) > 5 || std::abs(m.y() - m_downPoint.y()) > 5) {
    // The row comes from the press point and not from the current one, which may be over another
    // row or outside the list. rowAt wants viewport coordinates, so the stored point is converted
    // back.
    m_dragRow = rowAt(viewport()->mapFrom(this, m_downPoint).y());
    viewport()->setCursor(Qt::PointingHandCursor);
  }
}

void CQRXQuotationListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QTableView::mouseReleaseEvent(event);
  m_upPoint = viewport()->mapTo(this, event->position().toPoint());
  QTableView::mouseReleaseEvent(event);
  const bool wasDragging = m_bDragging;
  // The drag ends with any left release, wherever it happens, so the state is cleared before the
  // drop is judged.
  m_bDragging = false;
  viewport()->unsetCursor();
  const QPoint u = m_upPoint;
  // Measured against the whole list, header included, with the far edges counted as inside: at a
  // width of 800, x = 800 is inside and x = 801 is outside.
  const bool outside = u.x() < 0 || u.y() < 0 || u.x() > width() || u.y() > height();
  // The row is checked against the present count, since rows can have been removed between press
  // and release.
  if (wasDragging && outside && m_dragRow >= 0 && m_dragRow < static_cast<int>(m_model.RowCount())) {
    if (QObject* target = Target()) {
      // A copy of the drop: the list may start another drag before the page window reads it.
      const DraggedContractRecord drop{this, u.x(), u.y(), GetDraggedCode()};
      WindowBus::Instance().Post(target, WindowMessage(WND_QUOTE_LIST_WORDS, 0, "MODIFYGRAPH", drop));
    }
  }
}

void CQRXQuotationListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // The point goes out before the word that follows, so that the page window knows the place when
  // it handles "ENTERGRAPH" or "DBCLK".
  PostClickPoint(viewport()->mapTo(this, p));
  QTableView::mouseDoubleClickEvent(event);
  const int r = rowAt(p.y());
  QuoteListRow row;
  // Both tests are needed: a point can be level with a row and yet to the right of the last
  // column. Such a point counts as empty space and posts "DBCLK".
  if (r >= 0 && columnAt(p.x()) >= 0 && m_model.GetRow(r, row)) {
    if (QObject* target = Target()) {
      WindowBus::Instance().Post(target, WindowMessage(WND_QUOTE_LIST_WORDS, 0, "ENTERGRAPH", row.strEnCode));
    }
    CPublicDefine::GetInstance().SetSelectedContract(row.strEnCode);
  } else {
    PostWord("DBCLK");
  }
}

bool CQRXQuotationListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick &&
      (watched == horizontalHeader() || watched == horizontalHeader()->viewport())) {
    auto* e = static_cast<QMouseEvent*>(event);
    // The position is relative to the watched widget, either the header or its viewport, so the
    // conversion starts from that one.
    PostClickPoint(static_cast<QWidget*>(watched)->mapTo(this, e->position().toPoint()));
    PostWord("DBCLK");
    // The event ends here and the header does not handle it a second time.
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

void CQRXQuotationListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  PostClickPoint(mapFromGlobal(event->globalPos()));
  CMenuEx menu, insertWindow, insertContent;
  menu.CreatePopupMenu();
  insertWindow.CreatePopupMenu();
  insertContent.CreatePopupMenu();
  menu.AppendEx(gdi::MF_STRING, ID_QL_NEW, "新建页面");
  menu.AppendEx(gdi::MF_STRING, ID_QL_TEMPLATE, "新建多屏模板页面");
  menu.AppendEx(gdi::MF_STRING, ID_QL_MANAGE, "页面管理");
  menu.AppendEx(gdi::MF_STRING, ID_QL_SAVEPAGE, "页面保存");
  menu.AppendSeparator();
  insertWindow.AppendEx(gdi::MF_STRING, ID_QL_TOP, "在上方");
  insertWindow.AppendEx(gdi::MF_STRING, ID_QL_BOTTOM, "在下方");
  insertWindow.AppendEx(gdi::MF_STRING, ID_QL_LEFT, "在左侧");
  insertWindow.AppendEx(gdi::MF_STRING, ID_QL_RIGHT, "在右侧");
  menu.AppendEx(gdi::MF_POPUP, insertWindow, "插入窗口");
  insertContent.AppendEx(gdi::MF_STRING, ID_QL_ADDLIST, "报价列表");
  insertContent.AppendEx(gdi::MF_STRING, ID_QL_ADDGRAPH, "K线图表");
  menu.AppendEx(gdi::MF_POPUP, insertContent, "插入内容");
  menu.AppendEx(gdi::MF_STRING, ID_QL_CLOSE, "关闭窗口");
  menu.AppendSeparator();
  menu.AppendEx(gdi::MF_STRING, ID_QL_CHOOSE, "选择合约");
  menu.AppendEx(gdi::MF_STRING, ID_QL_ADDWATCH, "加入自选");
  menu.AppendEx(gdi::MF_STRING, ID_QL_REMOVE, "删除合约");
  menu.AppendSeparator();
  menu.AppendEx(gdi::MF_STRING, ID_QL_BLACK, "经典黑");
  menu.AppendEx(gdi::MF_STRING, ID_QL_WHITE, "时尚白");
  // The command runs after the menu has returned its id; 0 runs nothing, and none of the command
  // ids is 0.
  if (const int id = TrackPopupMenu(menu, event->globalPos(), this)) OnCommand(id);
}

void CQRXQuotationListCtrl::OnCommand(int id) {
  // Read before any command runs, because removing rows or choosing others changes the selection.
  const auto [first, last] = SelectedRange();
  switch (id) {
    case ID_QL_CHOOSE: ChooseContracts(); return;
    case ID_QL_ADDWATCH: m_model.AddRangeToWatchList(first, last); return;
    case ID_QL_REMOVE:
      // Without a selection nothing is removed, and the refresh that follows finds the same rows.
      if (first >= 0) m_model.RemoveRange(first, last);
      ShowRowCount();
      RefreshAllRows();
      return;
    default:
      // An id without a word has no effect.
      if (const auto word = QuoteList_MenuWord(id)) PostWord(word->word, word->message);
  }
}

void CQRXQuotationListCtrl::ChooseContracts() {
  std::vector<ContractNameCode> preset, chosen;
  QuoteListRow row;
  for (std::size_t i = 0; m_model.GetRow(i, row); ++i) preset.push_back({row.strZnCode, row.strEnCode});
  // Works on a copy, so the default picker assigned below does not end up in m_chooser.
  ContractChooser chooser = m_chooser;
  if (!chooser) {
    chooser = [](QWidget* parent, const std::vector<ContractNameCode>& pre, std::vector<ContractNameCode>& out) {
      // Declared before the dialog, which is given its address, and therefore destroyed after it.
      ContractPickerData data;
      data.Rebuild();
      CSelectHYDlg dialog(parent);
      dialog.SetData(&data);
      dialog.SetChosenPairs(pre);
      if (dialog.exec() != QDialog::Accepted) return false;
      out = dialog.ChosenPairs();
      return true;
    };
  }
  // Without a confirmation the rows, the watch list and the subscription stay as they were.
  if (!chooser(this, preset, chosen)) return;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const ContractNameCode& c : chosen) pairs.emplace_back(c.name, c.code);
  m_model.ReplaceWithChoice(pairs, m_subscribe);
  ShowRowCount();
  RefreshAllRows();
}

void CQRXQuotationListCtrl::resizeEvent(QResizeEvent* event) {
  // The base class goes first so that the viewport has its new height when the overlay is
  // measured.
  QTableView::resizeEvent(event);
  PlaceFixedColumns();
}

void CQRXQuotationListCtrl::PlaceFixedColumns() {
  const int width = columnWidth(0) + columnWidth(1);
  // The overlay covers the list's header as well as its rows, hence the sum of the two heights.
  m_frozen->setGeometry(frameWidth(), frameWidth(), width, viewport()->height() + horizontalHeader()->height());
  // Equal header heights make the first row of both views start at the same y.
  m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  // A resize can change the overlay's scroll range and with it its position, so the list's
  // position is copied again.
  m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}
