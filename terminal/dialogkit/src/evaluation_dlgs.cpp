// The evaluation record browser and the trade record window: see
// evaluation_dlgs.h.
#include "dialogkit/evaluation_dlgs.h"

#include <QComboBox>
#include <QMenu>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>

#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "foundation/window_message.h"
#include "ui/window_bus.h"

namespace {

// Shows evaluation records in a list with filters, and the trades and profit curves of an opened
// record in a second window. CEvaluationRecodeDlg hands each action to m_browser and then redraws
// through ShowRows. A double click arrives over the window bus and is queued to OnOpenRecord,
// which creates the second window once and reuses it. That window reads the browser's details by
// reference, so it has to be refilled when they change. Qt counts data rows from 0, the logic
// classes from 1 with the titles as row 0.
const QColor kHeaderBack(236, 233, 217);
constexpr int kTabStripHeight = 23;  // the tab strip above the lists and the curve

QFont WindowFont() {
  QFont font(QString::fromStdString(gdi::MapFontFace("宋体")));
  font.setPointSize(9);
  return font;
}

QColor ToQColor(gdi::COLORREF c) { return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

// A list grid with the look both windows share: header row of the titles'
// height + 15, black on white cells, no editing.
CNoteListEx* MakeList(QWidget* parent, const char* name, int columns) {
  auto* list = new CNoteListEx(parent);
  list->setObjectName(name);
  list->setColumnCount(columns);
  list->SetEditable(false);
  list->verticalHeader()->hide();
  // The hidden vertical header still sets the height of the rows.
  list->verticalHeader()->setDefaultSectionSize(22);
  // SelectedRows depends on this: Qt's selectedRows() reports only rows selected across all
  // columns.
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setStyleSheet("QTableWidget { background: white; }");
  list->horizontalHeader()->setFixedHeight(QFontMetrics(parent->font()).height() + 15);
  return list;
}

QTableWidgetItem* Cell(const std::string& text, Qt::Alignment align, const QColor& back, const QColor& fore) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  // Leaving out the editable flag keeps the cell read-only. The table owns the item once it is
  // set.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(align | Qt::AlignVCenter);
  item->setBackground(back);
  item->setForeground(fore);
  return item;
}

// Centred on the screen; no wider and no higher than it.
void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect full = screen->availableGeometry();
  if (window.width() > full.width()) window.resize(1300, window.height());
  if (window.height() > full.height()) window.resize(window.width(), full.height());
  window.move(full.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace

// ---- CEvaTradeRecordDlg ------------------------------------------------------------------

CEvaTradeRecordDlg::CEvaTradeRecordDlg(EvaTradeRecordView& view, QWidget* owner)
    : QDialog(owner, Qt::Window), m_view(view) {
  setWindowTitle("成交记录");
  setObjectName("EvaTradeRecordDlg");
  setFont(WindowFont());
  // Showing the window leaves the keyboard focus where it is.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(1000, 560);
  m_tabs = new CMFCTabCtrlEx(this);
  m_tabs->setObjectName("EvaTradeRecordTabs");
  // The pages are empty and only carry captions. The lists and the curve are children of the
  // dialog, placed by Place and switched by SelectTab.
  for (const char* tab : {"成交明细", "按笔曲线", "按日曲线"}) m_tabs->addTab(new QWidget, tab);
  m_tabs->setDocumentMode(true);
  // The tabs take the strip's height, so the captions end above the list.
  m_tabs->tabBar()->setStyleSheet(QString("QTabBar::tab { height: %1px; }").arg(kTabStripHeight));
  m_trades = MakeList(this, "EvaTradeList", kEvaTradeColumns);
  for (int c = 0; c < kEvaTradeColumns; ++c) {
    // Row 0 asks for a column's title, so no trades are needed.
    auto* title = new QTableWidgetItem(QString::fromStdString(EvaTrade_CellText({}, 0, c)));
    title->setBackground(kHeaderBack);
    m_trades->setHorizontalHeaderItem(c, title);
  }
  m_summary = MakeList(this, "EvaSummaryList", 2);
  m_summary->SetFixedRowCount(0);
  m_summary->setRowCount(kEvaSummaryRows);
  m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int r = 0; r < kEvaSummaryRows; ++r) {
    m_summary->setItem(r, 0, Cell(EvaTrade_SummaryCaptions()[r], Qt::AlignLeft, Qt::white, Qt::black));
    // The value cells are created here because UpdateSummary uses them without a null test.
    m_summary->setItem(r, 1, Cell("", Qt::AlignLeft, Qt::white, Qt::black));
  }
  m_summary->hide();
  m_curve = new CQXCurveCtrl(this);
  m_curve->setObjectName("curve");
  m_curve->hide();
  // Connected only now, since adding the first tab already changes the current index and SelectTab
  // needs the lists and the curve to exist.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) { SelectTab(tab); });
  CentreOnScreen(*this);
  Place();
}

// The trade list and the summary share the same corner, as SelectTab never shows both. The curve
// starts at 263: the margin of 10, the summary's 243 and a gap of 10. In a window 1000 wide it
// gets 727 and ends at 990.
void CEvaTradeRecordDlg::Place() {
  const int w = width(), h = height();
  m_tabs->setGeometry(10, 10, 243, kTabStripHeight);
  m_trades->setGeometry(10, 34, w - 20, h - 44);
  m_summary->setGeometry(10, 34, 243, h - 44);
  m_summary->setColumnWidth(1, 140);
  const int scrollBar = m_summary->verticalScrollBar()->sizeHint().width();
  // The caption column takes what the value column and a scroll bar leave: with a 17 pixel bar,
  // 243 - 140 - 17 = 86. It never falls below 60.
  m_summary->setColumnWidth(0, std::max(60, m_summary->width() - 140 - scrollBar));
  m_curve->setGeometry(263, 34, w - 273, h - 44);
  std::vector<int> titles;
  const QFontMetrics metrics(font());
  for (int c = 0; c < kEvaTradeColumns; ++c)
    titles.push_back(metrics.horizontalAdvance(QString::fromStdString(EvaTrade_CellText({}, 0, c))));
  const std::vector<int> widths = EvaTrade_ColumnWidths(m_trades->width(), titles);
  for (int c = 0; c < kEvaTradeColumns; ++c) m_trades->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void CEvaTradeRecordDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Place();
}

void CEvaTradeRecordDlg::FillTrades() {
  const std::vector<EvaTradeRow>& rows = m_view.Trades();
  m_trades->setRowCount(static_cast<int>(rows.size()));
  // r counts as the view does, from 1, so the grid row is r - 1.
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < kEvaTradeColumns; ++c) {
      m_trades->setItem(r - 1, c,
                        Cell(EvaTrade_CellText(rows, r, c), Qt::AlignHCenter, c == 0 ? kHeaderBack : QColor(Qt::white),
                             ToQColor(EvaTrade_CellColor(rows, r, c))));
    }
  }
}

void CEvaTradeRecordDlg::DrawCurve() {
  // The curve is built anew each time, so points of the record shown before cannot remain.
  m_curve->ClearAllCurves();
  m_curve->AddCurve("curve", gdi::RGB(220, 40, 40));
  m_curve->SetCurveMark("curve");
  const std::vector<EvaCurvePoint>& points = m_view.CurvePoints();
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("curve", points[i].value, points[i].time, i + 1 == points.size());
  m_curve->update();
}

void CEvaTradeRecordDlg::UpdateSummary() {
  const EvaSummary values = m_view.SummaryTexts();
  for (int r = 0; r < kEvaSummaryRows; ++r) {
    QTableWidgetItem* item = m_summary->item(r, 1);
    const QString text = QString::fromStdString(values[static_cast<std::size_t>(r)]);
    // Unchanged texts are left alone, which spares change signals and repaints.
    if (item->text() != text) item->setText(text);
  }
}

// Fills all three parts whichever tab is showing, for use after the data behind the view has
// changed.
void CEvaTradeRecordDlg::Refill() {
  FillTrades();
  UpdateSummary();
  DrawCurve();
}

void CEvaTradeRecordDlg::SelectTab(int tab) {
  // The view learns the tab first, because the next line can call this method again through
  // currentChanged. That inner call finds the index already equal and goes no deeper.
  m_view.SelectTab(tab);
  if (m_tabs->currentIndex() != tab) m_tabs->setCurrentIndex(tab);
  const bool trades = m_view.ShowsTrades();
  m_trades->setVisible(trades);
  m_summary->setVisible(!trades);
  m_curve->setVisible(!trades);
  if (trades) {
    FillTrades();
  } else {
    DrawCurve();
    UpdateSummary();
  }
}

// ---- CEvaluationRecodeDlg ----------------------------------------------------------------

CEvaluationRecodeDlg::CEvaluationRecodeDlg(const std::string& userId, QWidget* parent)
    : QDialog(parent), m_browser(userId) {
  setWindowTitle("Veltra评测记录");
  setObjectName("EvaluationRecodeDlg");
  setFont(WindowFont());
  resize(1180, 560);
  // x is the running left edge that the helpers below share by reference, so the order of their
  // calls is the order on screen. The first label moves it from 10 to 40, the first box to 40 +
  // 150 + 12 = 202.
  int x = 10;
  const auto label = [&](const char* text, int width) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, 10, width, 22);
    x += width;
  };
  const auto combo = [&](const char* name, int width) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    box->setGeometry(x, 10, width, 22);
    x += width + 12;
    return box;
  };
  label("策略", 30);
  m_strategy = combo("EvaStrategyFilter", 150);
  label("合约", 30);
  m_code = combo("EvaCodeFilter", 110);
  label("周期", 30);
  m_cycle = combo("EvaCycleFilter", 100);
  const auto button = [&](const char* text, const char* name, int width, auto handler) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(x, 9, width, 24);
    x += width + 8;
    connect(b, &QPushButton::clicked, this, handler);
  };
  button("查询", "EvaQuery", 60, [this] { OnQuery(); });
  button("按测试时间顺序列出", "EvaReverse", 150, [this] { OnReverse(); });
  button("Tick评测", "EvaTickMode", 80, [this] { OnMode("Tick"); });
  button("K线评测", "EvaKlineMode", 80, [this] { OnMode("K线"); });
  button("删除记录", "EvaDelete", 80, [this] { OnDelete(); });

  m_list = MakeList(this, "EvaRecordList", kEvaRecordColumns);
  for (int c = 0; c < kEvaRecordColumns; ++c) {
    auto* title = new QTableWidgetItem(EvaBrowser_Titles()[static_cast<std::size_t>(c)]);
    title->setBackground(kHeaderBack);
    m_list->setHorizontalHeaderItem(c, title);
  }
  // A double click reaches the window as 15001 / 8.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY || m.code != 8) return 0;
    // Queued, so the bus handler returns before the record window is built and shown. Qt drops the
    // call if this dialog is gone by then.
    QMetaObject::invokeMethod(this, [this] { OnOpenRecord(); }, Qt::QueuedConnection);
    return 1;
  });
  CentreOnScreen(*this);

  // Start fills the filter lists and runs the first query, so it must precede the boxes and
  // ShowRows.
  m_browser.Start();
  for (auto [box, values] : {std::pair{m_strategy, &m_browser.Strategies()}, std::pair{m_code, &m_browser.Codes()},
                             std::pair{m_cycle, &m_browser.Cycles()}}) {
    for (const std::string& v : *values) box->addItem(QString::fromStdString(v));
    // Entry 0 is the "all" choice, which matches the query Start has just run.
    box->setCurrentIndex(0);
  }
  ShowRows();
}

// The bus handler captures this dialog, so it must not outlive it.
CEvaluationRecodeDlg::~CEvaluationRecodeDlg() { WindowBus::Instance().Detach(this); }

void CEvaluationRecodeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_list->setGeometry(10, 40, width() - 20, height() - 50);
  // The widths follow from the list's new width, so its geometry is set first. At a window width
  // of 1180 the list has 1160, c is 1110 / 19 = 58, and the last column gets 1160 - 1044 - 50 =
  // 66.
  const std::vector<int> widths = EvaBrowser_ColumnWidths(m_list->width());
  for (int c = 0; c < kEvaRecordColumns; ++c) m_list->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void CEvaluationRecodeDlg::ShowRows() {
  // The rows may now stand for other records, so an old selection must not carry over to a delete
  // or an open.
  m_list->clearSelection();
  // RowCount includes the title row, which the grid keeps in its header.
  m_list->setRowCount(m_browser.RowCount() - 1);
  for (int r = 1; r < m_browser.RowCount(); ++r) {
    for (int c = 0; c < kEvaRecordColumns; ++c)
      m_list->setItem(r - 1, c,
                      Cell(m_browser.CellText(r, c), Qt::AlignHCenter, c == 0 ? kHeaderBack : QColor(Qt::white),
                           Qt::black));
  }
  // If the opened record survived, as when another one was deleted, its window is left untouched.
  if (m_records && m_browser.OpenedRow() < 0) m_records->Refill();  // the dropped details empty the window
}

std::vector<int> CEvaluationRecodeDlg::SelectedRows() const {
  std::vector<int> rows;
  // Converts Qt's row to the browser's count, where 1 is the first record.
  for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
  return rows;
}

void CEvaluationRecodeDlg::OnQuery() {
  // The boxes are editable, so a typed text may match no entry; the query then runs without that
  // filter.
  m_browser.Query(m_strategy->currentText().toStdString(), m_code->currentText().toStdString(),
                  m_cycle->currentText().toStdString());
  ShowRows();
}

void CEvaluationRecodeDlg::OnReverse() {
  m_browser.ReverseOrder();
  ShowRows();
}

void CEvaluationRecodeDlg::OnMode(const char* mode) {
  m_browser.ShowMode(mode);
  ShowRows();
}

void CEvaluationRecodeDlg::OnDelete() {
  // Any other result leaves the rows unchanged, so the list and its selection stay.
  if (m_browser.DeleteSelected(SelectedRows()) == EvaluationBrowser::DeleteResult::Deleted) ShowRows();
}

void CEvaluationRecodeDlg::OnOpenRecord() {
  if (!m_browser.OpenRecord(SelectedRows())) return;
  // Both this pointer and the Qt parent could delete the window. The member is destroyed before
  // the QWidget base, and the window then leaves its parent's child list, so it is deleted once.
  if (!m_records) m_records = std::make_unique<CEvaTradeRecordDlg>(m_browser.Details(), this);
  // Refill covers the parts that SelectTab skips for the current tab; SelectTab then shows the tab
  // the details remember.
  m_records->Refill();
  m_records->SelectTab(m_browser.Details().Tab());
  m_records->show();
}
