/*
 * Builds two dialogs: a records window with date pickers, a contract filter, a query and a CSV
 * export, and the tick list that edits that filter. Data and the clock come in through
 * TradeRecordsServices. A query checks the range, fills m_rows with the header as row 0, and
 * ShowRows copies them to the grid; a header click changes the sort and queries again. The filter
 * dialog moves ticks between its grid and CodeFilterModel and gives its result when it closes. The
 * export writes a copy of the rows on a worker thread and reports back on the GUI thread.
 */
#include "records/records_dlg.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <chrono>

#include "canvas/qt_canvas.h"
#include "controls/grid_bases.h"
#include "trading/trade_record.h"
#include "ui/prompt.h"
#include "ui/public_define.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// RectButton builds the object names from these ids as well, so a changed number also changes the
// name by which a button is found, such as button9405.
constexpr int kFilterButton = 9405, kQueryButton = 9407, kExportButton = 9409;
constexpr int kTickAll = 9421, kTickNone = 9422, kFilterOk = 9423;

// Serves the header through the style sheet and the number column through ShowRows, so both look
// like one frame.
const QColor kFixedBack(236, 233, 217);
const QColor kRed(240, 0, 0);
const QColor kGreen(0, 150, 0);
const QColor kSelection(158, 206, 231);

// SetStyleEx takes the size before the position, the reverse of this function's own order of x, y,
// w, h.
CPublicRectButton* RectButton(CPublicDlg* dlg, int id, const char* caption, int x, int y, int w, int h) {
  auto* b = new CPublicRectButton(dlg, id);
  b->setObjectName(QString("button%1").arg(id));
  b->SetStyleEx(7, 0, gdi::RGB(255, 255, 255), caption, 0, w, h, 90, x, y);
  b->show();
  return b;
}

void StyleGrid(CNoteListEx& grid, int rowHeight) {
  grid.SetEditable(false);
  grid.SetFixedRowCount(1);
  grid.verticalHeader()->setVisible(false);
  // The hidden vertical header still rules the height of the rows, so the height is set through
  // it; the horizontal header gets the same one.
  grid.verticalHeader()->setDefaultSectionSize(rowHeight);
  grid.horizontalHeader()->setFixedHeight(rowHeight);
  grid.setShowGrid(true);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid.setStyleSheet(QString("QTableWidget { background: white; gridline-color: #c8c8c8; selection-background-color: %1;"
                             " selection-color: black; }"
                             "QHeaderView::section { background: %2; color: black; border: 0;"
                             " border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; }")
                         .arg(kSelection.name(), kFixedBack.name()));
}

}  // namespace

// Real sources for the window. A caller can replace single functions and keep the others, as long
// as query puts the column titles in row 0 and returns the summary text.
TradeRecordsServices TradeRecords_DefaultServices() {
  TradeRecordsServices s;
  s.query = [](int column, bool ascending, const std::string& filter, const std::string& range, RecordRows& out) {
    return Trade_GetWebTradeTable(column, ascending, filter, range, out);
  };
  s.codeTable = [](RecordRows& out) { Trade_GetCodeNameTable(out); };
  // Whole seconds since the epoch, the unit in which the range check and the pickers' values are
  // compared.
  s.now = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  return s;
}

// ---- 合约过滤 --------------------------------------------------------------------------

CCodeFilterDlg::CCodeFilterDlg(std::function<void(RecordRows&)> codeTable, QWidget* parent)
    : CPublicDlg(9420, parent), m_codeTable(std::move(codeTable)) {
  setObjectName("CCodeFilterDlg");
  resize(340, 420);
  // Created here and not in OnInitDialog because done() reads the grid however early the dialog is
  // closed.
  m_grid = new CNoteListEx(this);
  m_grid->setObjectName("grid17056");
}

QTableWidget* CCodeFilterDlg::Grid() const { return m_grid; }

// The first ticks come from m_strFilter, so the filter text has to be set before this runs.
bool CCodeFilterDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  CreateCloseButton();
  SetTitle("合约过滤");
  const double scale = CPublicDefine::GetInstance().GetScale();
  m_grid->setGeometry(10, 40, width() - 20, height() - 85);
  m_grid->setFont(gdi::ToQFont(gdi::Font::Point(90, "微软雅黑")));
  StyleGrid(*m_grid, CodeFilterModel::RowHeight(scale));
  RecordRows table;
  // Without a code table function the table stays empty and the grid shows only its header.
  if (m_codeTable) m_codeTable(table);
  m_model.Load(table, m_strFilter);
  FillGrid();
  const int y = height() - 36;
  RectButton(this, kTickAll, "全选", 10, y, 80, 26);
  RectButton(this, kTickNone, "取消全选", 100, y, 90, 26);
  RectButton(this, kFilterOk, "确定", width() - 90, y, 80, 26);
  return true;
}

// Rebuilds the whole grid from the model. Ticks made by hand live only in the grid until ReadTicks
// copies them, so they are lost if this runs first.
void CCodeFilterDlg::FillGrid() {
  const std::vector<int> widths = CodeFilterModel::ColumnWidths(CPublicDefine::GetInstance().GetScale());
  // clear() removes the header texts along with the cells, which is why the labels are set again
  // below.
  m_grid->clear();
  m_grid->setColumnCount(4);
  m_grid->setHorizontalHeaderLabels({"", "序号", "合约", "名称"});
  // Reads four widths, so ColumnWidths must return one for each column set above.
  for (int c = 0; c < 4; ++c) m_grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
  m_grid->setRowCount(static_cast<int>(m_model.Rows().size()));
  for (std::size_t i = 0; i < m_model.Rows().size(); ++i) {
    const auto& row = m_model.Rows()[i];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    // The grid takes ownership of the item and deletes it at the next clear().
    m_grid->setItem(static_cast<int>(i), 0, tick);
    int c = 1;
    for (const std::string* text : {&row.number, &row.code, &row.name}) {
      auto* item = new QTableWidgetItem(Q(*text));
      item->setTextAlignment(Qt::AlignCenter);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      m_grid->setItem(static_cast<int>(i), c++, item);
    }
  }
}

// Grid row r is model row r, because FillGrid lays the rows out in model order; sorting the grid
// itself would break this match. A row without a tick item leaves the model as it was.
void CCodeFilterDlg::ReadTicks() {
  for (int r = 0; r < m_grid->rowCount(); ++r)
    if (const QTableWidgetItem* tick = m_grid->item(r, 0))
      m_model.SetTicked(static_cast<std::size_t>(r), tick->checkState() == Qt::Checked);
}

void CCodeFilterDlg::OnCommand(int id) {
  if (id == kTickAll || id == kTickNone) {
    ReadTicks();
    // The table is fetched again, so the rows can differ from those shown before; the grid is
    // therefore rebuilt and not just ticked.
    RecordRows table;
    if (m_codeTable) m_codeTable(table);
    m_model.Refill(table, id == kTickAll ? CodeFilterModel::Keep::All : CodeFilterModel::Keep::None);
    FillGrid();
    return;
  }
  if (id == kFilterOk) {
    // Rejecting loses nothing: the result is taken in done(), and OnFilter reads it without asking
    // how the dialog ended.
    reject();
    return;
  }
  CPublicDlg::OnCommand(id);
}

void CCodeFilterDlg::done(int result) {
  // Every way of closing gives the ticks as the result.
  ReadTicks();
  // Result() sees only the model, so the ticks have to be read from the grid before it.
  m_strResult = m_model.Result();
  CPublicDlg::done(result);
}

// ---- 详细成交记录 ----------------------------------------------------------------------

CDetaiTradeRecordDlg::CDetaiTradeRecordDlg(TradeRecordsServices services, QWidget* parent)
    : CPublicDlg(9400, parent), m_services(std::move(services)) {
  setObjectName("CDetaiTradeRecordDlg");
  resize(1000, 620);
  // A replaceable step: the default blocks in exec(), while another function can drive the dialog
  // and close it without a nested event loop.
  runFilterDialog = [](CCodeFilterDlg& dlg) { dlg.exec(); };
}

// Destroying a joinable std::thread ends the program, so closing waits here for a running export.
// A queued ExportEnded that has not run yet is dropped by Qt together with this object.
CDetaiTradeRecordDlg::~CDetaiTradeRecordDlg() {
  if (m_worker.joinable()) m_worker.join();
}

bool CDetaiTradeRecordDlg::OnInitDialog() {
  CPublicDlg::OnInitDialog();
  CreateCloseButton();
  SetTitle("详细成交记录");
  const QFont font = gdi::ToQFont(Font9());
  auto* label = new QLabel(QString::fromUtf8("查询日期"), this);
  label->setFont(font);
  label->setGeometry(16, 44, 60, 26);
  // Both pickers start at the same moment, and a range whose start equals its end is valid, so the
  // first query can run at once.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(m_services.now ? m_services.now() : 0);
  m_start = new QDateTimeEdit(now, this);
  m_end = new QDateTimeEdit(now, this);
  for (QDateTimeEdit* picker : {m_start, m_end}) {
    // Only the day is shown, but the picker's value still has a time of day, and QueryRecords
    // compares it to the second.
    picker->setDisplayFormat("yyyy-MM-dd");
    picker->setCalendarPopup(true);
    picker->setFont(font);
  }
  m_start->setObjectName("picker9402");
  m_end->setObjectName("picker9403");
  m_start->setGeometry(80, 44, 120, 26);
  m_end->setGeometry(210, 44, 120, 26);
  RectButton(this, kFilterButton, "合约过滤", 350, 44, 80, 26);
  m_filter = new QLineEdit(this);
  m_filter->setObjectName("edit9404");
  m_filter->setReadOnly(true);
  m_filter->setFont(font);
  m_filter->setGeometry(440, 44, 260, 26);
  RectButton(this, kQueryButton, "查询", 714, 44, 70, 26);
  RectButton(this, kExportButton, "导出数据", width() - 106, 44, 90, 26);
  m_summary = new QLabel(this);
  m_summary->setObjectName("label9408");
  m_summary->setFont(font);
  m_summary->setGeometry(16, height() - 34, 600, 24);
  m_list = new CNoteListEx(this);
  m_list->setObjectName("list17055");
  m_list->setFont(font);
  // At 1000 by 620 the list spans y 80 to 580 and the summary begins at 586. Its right edge is at
  // 984, in line with the export button.
  m_list->setGeometry(16, 80, width() - 32, height() - 120);
  StyleGrid(*m_list, CPublicDefine::GetInstance().RowHeight());
  // Has to come last: it reads the pickers and the filter edit and writes to the summary and the
  // list.
  QueryRecords();
  return true;
}

void CDetaiTradeRecordDlg::OnCommand(int id) {
  switch (id) {
    case kFilterButton: OnFilter(); return;
    case kQueryButton: QueryRecords(); return;
    case kExportButton: OnExport(); return;
    default: CPublicDlg::OnCommand(id);
  }
}

// Runs one query with the current range, filter and sort. An invalid range is corrected in the
// pickers and reported, but not queried; the user has to ask again.
void CDetaiTradeRecordDlg::QueryRecords() {
  // The query fills this same table, and on a refused range ShowRows needs it empty to blank the
  // cells.
  m_rows.clear();
  const std::int64_t now = m_services.now ? m_services.now() : 0;
  const DateRangeCheck range = DateRangeCheck::Of(m_start->dateTime().toSecsSinceEpoch(),
                                                  m_end->dateTime().toSecsSinceEpoch(), now);
  if (!range.valid) {
    m_start->setDateTime(QDateTime::fromSecsSinceEpoch(range.start));
    m_end->setDateTime(QDateTime::fromSecsSinceEpoch(range.end));
    ShowRows();
    Prompt_MessageBox(this, kRecordsRangeMessage, "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The query does the filtering and the sorting; it fills m_rows and returns the text for the
  // summary line. Without a query function the rows and the summary are empty.
  const std::string summary =
      m_services.query ? m_services.query(m_sort.column, m_sort.ascending, m_filter->text().toStdString(),
                                          TradeRecords_RangeText(range.start, range.end), m_rows)
                       : std::string();
  m_summary->setText(Q(summary));
  ShowRows();
}

// Row 0 of m_rows goes into the header and row r + 1 into grid row r, so 4 rows make 3 grid rows.
void CDetaiTradeRecordDlg::ShowRows() {
  // The grid keeps its size when the rows are discarded: it shows empty cells.
  if (!m_rows.empty()) {
    m_list->setColumnCount(static_cast<int>(m_rows[0].size()));
    m_list->setRowCount(static_cast<int>(m_rows.size()) - 1);
  }
  QStringList headers;
  for (int c = 0; c < m_list->columnCount(); ++c)
    headers << (!m_rows.empty() && static_cast<std::size_t>(c) < m_rows[0].size() ? Q(m_rows[0][static_cast<std::size_t>(c)])
                                                                                   : QString());
  m_list->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < m_list->rowCount(); ++r) {
    for (int c = 0; c < m_list->columnCount(); ++c) {
      const std::size_t row = static_cast<std::size_t>(r) + 1, column = static_cast<std::size_t>(c);
      // False for discarded rows and for rows shorter than the header; both give an empty cell
      // instead of a read past the end.
      const bool inside = row < m_rows.size() && column < m_rows[row].size();
      const std::string text = inside ? m_rows[row][column] : std::string();
      auto* item = new QTableWidgetItem(Q(text));
      item->setTextAlignment(Qt::AlignCenter);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // The row is at least 1 here, so the Fixed look comes only from column 0.
      switch (TradeRecords_CellLook(row, column, text)) {
        case RecordCellLook::Fixed: item->setBackground(kFixedBack); break;
        case RecordCellLook::Red: item->setForeground(kRed); break;
        case RecordCellLook::Green: item->setForeground(kGreen); break;
        case RecordCellLook::Plain: break;
      }
      m_list->setItem(r, c, item);
    }
  }
  // The widths follow the texts whenever the number of rows changed.
  if (!m_rows.empty() && static_cast<int>(m_rows.size()) != m_nFittedRows) {
    // Remembering the count keeps the widths, including those dragged by hand, when a new sort
    // returns as many rows as before.
    m_nFittedRows = static_cast<int>(m_rows.size());
    const QFontMetrics metrics(m_list->font());
    for (int c = 0; c < m_list->columnCount(); ++c) {
      int widest = 0;
      // Starts at row 0, so a title longer than its data still fits.
      for (const auto& row : m_rows)
        if (static_cast<std::size_t>(c) < row.size())
          widest = std::max(widest, metrics.horizontalAdvance(Q(row[static_cast<std::size_t>(c)])));
      m_list->setColumnWidth(c, widest + 30);
    }
  }
}

// The grid does not sort its own cells; the changed order reaches the screen through a new query.
void CDetaiTradeRecordDlg::OnHeaderClick(int column) {
  m_sort.Click(column);
  QueryRecords();
}

void CDetaiTradeRecordDlg::OnListClick(gdi::POINT client) {
  // The grid's client area begins with its fixed row, the header.
  QHeaderView* header = m_list->horizontalHeader();
  if (client.y < 0 || client.y >= header->height() || client.x < 0 || client.x >= m_list->width()) return;
  // logicalIndexAt allows for horizontal scrolling by itself and gives -1 where there is no
  // column, such as right of the last one.
  const int column = header->logicalIndexAt(client.x - m_list->verticalHeader()->width());
  if (column >= 0) OnHeaderClick(column);
}

std::intptr_t CDetaiTradeRecordDlg::OnMessage(const WindowMessage& message) {
  if (message.message == WND_NOTIFY && message.code == 10) {
    if (const auto* point = message.Payload<gdi::POINT>()) OnListClick(*point);
    // Code 10 counts as handled even when the message has no point with it.
    return 1;
  }
  return CPublicDlg::OnMessage(message);
}

// The result replaces the whole filter text, so codes that are not in the dialog's table drop out.
// Nothing is queried here.
void CDetaiTradeRecordDlg::OnFilter() {
  CCodeFilterDlg dlg(m_services.codeTable, this);
  dlg.SetFilterText(m_filter->text().toStdString());
  if (runFilterDialog) runFilterDialog(dlg);
  m_filter->setText(Q(dlg.GetFilterResult()));
}

void CDetaiTradeRecordDlg::OnExport() {
  if (Exporting()) return;
  FileRequest request;
  request.folderOnly = true;
  request.title = "浏览文件夹";
  const std::optional<std::string> folder = Prompt_ChooseFile(this, request);
  if (!folder || folder->empty()) return;  // cancelled: nothing written, nothing said
  // An earlier worker can be finished but not yet joined, and assigning to a joinable std::thread
  // would end the program.
  if (m_worker.joinable()) m_worker.join();
  const std::string path = TradeCsv_Path(*folder, m_services.now ? m_services.now() : 0);
  // Cleared before the thread starts; cleared later, it could overwrite the worker's own true.
  m_exportDone = false;
  // The worker writes a copy: the rows may change while it runs.
  m_worker = std::thread([this, path, rows = m_rows] {
    std::string error;
    const bool ok = TradeCsv_Write(path, rows, error);
    m_exportDone = true;
    // Widgets may be used only on the GUI thread, so the outcome is queued to this object's
    // thread. The values are captured by copy because the worker's locals are gone by then.
    QMetaObject::invokeMethod(
        this, [this, ok, path, error] { ExportEnded(ok, path, error); }, Qt::QueuedConnection);
  });
}

// Runs on the GUI thread. The join is short, since queuing this call was the worker's last step.
void CDetaiTradeRecordDlg::ExportEnded(bool ok, const std::string& path, const std::string& error) {
  if (m_worker.joinable()) m_worker.join();
  if (ok)
    Prompt_MessageBox(this, "数据导出成功！", "提示", MB_OK | MB_ICONINFORMATION);
  else
    Prompt_MessageBox(this, "数据导出失败：" + path + "：" + error, "提示", MB_OK | MB_ICONEXCLAMATION);
}

void CDetaiTradeRecordDlg::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing; Esc closes.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Key_Enter is the key on the number pad. The base class does not see either key, so Enter
    // cannot press a default button.
    event->accept();
    return;
  }
  CPublicDlg::keyPressEvent(event);
}
