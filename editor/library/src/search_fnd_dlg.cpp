// The function finder's search page (see search_fnd_dlg.h).
#include "library/search_fnd_dlg.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QTextEdit>

#include "canvas/canvas.h"
#include "controls/grid_bases.h"
#include "documents/system_functions.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/code_text_message.h"
#include "foundation/window_message.h"
#include "library/code_segments.h"
#include "library/user_code_tree.h"
#include "ui/window_bus.h"

namespace {

// Puts a search field above a result grid and a read-only preview, and searches again whenever the
// field's text changes. The model does the matching, and RefreshList turns its rows into grid
// cells. Mouse notices come back through the WindowBus to OnGridNotice, which uses the text of the
// cell under the pointer as the key for a preview, a copy or an insertion into the main window.
// TakeCopies has to run before a search if that search is to see changed snippets or functions.
constexpr int kPreviewHeight = 140;
constexpr int kGap = 3;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The model is given the address of the one shared code map here, so TakeCopies hands over just
// the snippets and the functions.
CSearchFndDlg::CSearchFndDlg(CodeSegmentsManager* snippets, QWidget* parent)
    : QWidget(parent), m_snippets(snippets), m_model(&UserCode_GetCodeMap()) {
  setObjectName("CSearchFndDlg");
  m_search = new QLineEdit(this);
  m_search->setObjectName("searchText");
  m_search->setPlaceholderText("输入函数名或代码片段标题");
  m_grid = new CReGridCtrl(this);
  m_grid->setObjectName("searchGrid");
  m_grid->SetFixedRowCount(0);
  m_grid->SetEditable(false);
  m_grid->verticalHeader()->hide();
  m_grid->setShowGrid(false);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_grid->setColumnCount(2);
  QFont font(Q(gdi::MapFontFace("微软雅黑")));
  font.setPointSize(9);
  m_grid->setFont(font);
  m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
  QPalette white = m_grid->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  m_grid->setPalette(white);
  m_grid->setWordWrap(false);
  m_grid->setTextElideMode(Qt::ElideRight);
  m_preview = new QTextEdit(this);
  m_preview->setObjectName("searchPreview");
  m_preview->setReadOnly(true);
  m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_preview, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (m_previewMenu) m_previewMenu->deleteLater();
    m_previewMenu = new QMenu(this);
    m_previewMenu->setAttribute(Qt::WA_DeleteOnClose);
    // selectedText() separates paragraphs with U+2029 instead of a line feed. Without the
    // replacement, code of several lines would reach the clipboard with that character between its
    // lines.
    connect(m_previewMenu->addAction("复制"), &QAction::triggered, this,
            [this] { Clipboard_SetText(m_preview->textCursor().selectedText().replace(QChar(0x2029), '\n').toStdString()); });
    m_previewMenu->popup(m_preview->viewport()->mapToGlobal(at));
  });
  connect(m_search, &QLineEdit::textChanged, this, [this] { OnEnChangeSfdEditSearch(); });
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    // Other messages, and notices whose payload is no point, are passed over with 0.
    if (m.message != WND_NOTIFY) return 0;
    if (const auto* point = m.Payload<gdi::POINT>()) OnGridNotice(static_cast<int>(m.code), QPoint(point->x, point->y));
    return 0;
  });
  // LayOut does nothing until this is set, because a resize before the three child widgets exist
  // would use missing ones. The first search comes after TakeCopies so that it has something to
  // look through.
  m_initialised = true;
  TakeCopies();
  OnEnChangeSfdEditSearch();
  LayOut();
}

// The bus handler captured this, so it must be detached before the page is gone.
CSearchFndDlg::~CSearchFndDlg() { WindowBus::Instance().Detach(this); }

// A missing snippet manager or function list counts as an empty list, which also drops what the
// model held before.
void CSearchFndDlg::TakeCopies() {
  m_model.SetSnippets(m_snippets ? m_snippets->GetAllSegments() : CodeSegmentList{});
  const std::shared_ptr<const SysFuncList> functions = SysFunc_GetFuncList();
  m_model.SetFunctions(functions ? *functions : SysFuncList{});
}

void CSearchFndDlg::OnEnChangeSfdEditSearch() {
  m_model.Search(m_search->text().toStdString());
  RefreshList();
}

void CSearchFndDlg::RefreshList() {
  const std::vector<SearchRow>& rows = m_model.Rows();
  m_grid->clearContents();
  m_grid->setRowCount(static_cast<int>(rows.size()));
  // With no rows the grid keeps two empty columns. A row shorter than the column count leaves its
  // last cells without an item.
  const int columns = rows.empty() ? 2 : m_model.ColumnCount();
  m_grid->setColumnCount(columns);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c) {
      auto* cell = new QTableWidgetItem(Q(rows[r][c]));
      cell->setBackground(Qt::white);
      cell->setForeground(Qt::black);
      cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      cell->setToolTip(cell->text());
      m_grid->setItem(r, c, cell);
    }
  }
  LayOut();
  m_grid->viewport()->update();
}

void CSearchFndDlg::OnGridNotice(int code, QPoint client) {
  QTableWidgetItem* cell = m_grid->CellAt(client);
  if (!cell) return;
  // Copied out of the cell, since the menu's action runs after this call has returned and a new
  // search may have cleared the cells by then.
  const std::string text = cell->text().toStdString();
  switch (code) {
    case 10:  // left press
      // A text the model has no preview for leaves the former preview standing.
      if (const auto preview = m_model.PreviewText(text)) m_preview->setPlainText(Q(*preview));
      break;
    case 9: {  // right press
      if (cell->column() != 0) break;
      m_grid->selectRow(cell->row());
      if (m_menu) m_menu->deleteLater();
      m_menu = new QMenu(this);
      m_menu->setAttribute(Qt::WA_DeleteOnClose);
      connect(m_menu->addAction("复制代码"), &QAction::triggered, this, [this, text] {
        if (const auto code = m_model.SnippetCode(text)) Clipboard_SetText(*code);
      });
      m_menu->popup(m_grid->mapToGlobal(client));
      break;
    }
    case 8:  // double-click
      // By value: a second double-click never changes the text of the first.
      if (const auto insert = m_model.InsertText(text)) WindowBus::Instance().Post("main", Shell_InsertCodeTextMessage(*insert));
      break;
    default: break;
  }
}

void CSearchFndDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as a restored window, and needs no new
  // copies.
  if (event->spontaneous()) return;
  // The store may have changed while the page was hidden.
  TakeCopies();
  OnEnChangeSfdEditSearch();
}

void CSearchFndDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void CSearchFndDlg::LayOut() {
  if (!m_initialised) return;
  const int w = width();
  const int editHeight = m_search->sizeHint().height();
  m_search->setGeometry(0, 0, w, editHeight);
  const int gridTop = editHeight + kGap;
  // At height 400 with a 24 pixel field the grid runs from 27 to 260 and the preview from 263 for
  // 137 pixels. At height 100 the grid shrinks to nothing at 27 and the preview gets the remaining
  // 70.
  const int gridBottom = std::max(gridTop, height() - kPreviewHeight);
  m_grid->setGeometry(0, gridTop, w, gridBottom - gridTop);
  // A width of 320 gives columns of 150; a width of 50 would give 15 and is raised to 20.
  for (int c = 0; c < m_grid->columnCount(); ++c) m_grid->setColumnWidth(c, std::max(20, (w - 20) / 2));
  m_preview->setGeometry(0, gridBottom + kGap, w, std::max(0, height() - gridBottom - kGap));
}
