/*
 * Shows the ranked results and the trades of one of them side by side. Both tables hold no data of
 * their own but read the caller's OptimiserResults whenever a cell is drawn, so the caller changes
 * the results first and then calls RowsChanged or TradesChanged. Clicks and sort requests leave
 * through the handlers, with rows counted from 1, and the widget changes no results itself.
 */
#include "optimization_result_dlg.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "paramtuner/resultstep.h"

namespace {

const QColor kHeader(236, 233, 217);
const QColor kTradeHeader(233, 236, 217);
// Red is in the high byte: 0xFF8000 gives red 255, green 128, blue 0.
QColor Colour(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// The ranked rows; a cut-short row's number is marked "(中断)" with its reason as the tip.
class ResultRowsModel : public QAbstractTableModel {
 public:
  // Keeps a reference and no copy, so the results have to outlive every use of the model.
  ResultRowsModel(const Paramtuner::OptimiserResults& results, QObject* parent)
      : QAbstractTableModel(parent), m_results(results) {}
  // Nothing happens between the two calls because the rows have already changed. The pair makes
  // the view drop its old row count and indexes and read everything again.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_results.Rows().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 12; }
  QVariant data(const QModelIndex& index, int role) const override {
    // at() throws for a row that is gone, so a change of the results and the Reset must follow
    // each other without a return to the event loop.
    const auto& row = m_results.Rows().at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
      QString text = QString::fromStdString(row.texts.at(static_cast<std::size_t>(index.column())));
      if (index.column() == 0 && row.partial) text += QString::fromUtf8(" (中断)");
      return text;
    }
    // The reason is given for the whole row and not just for its number cell.
    if (role == Qt::ToolTipRole && row.partial) return QString::fromUtf8("未完成的评测: ") + QString::fromStdString(row.note);
    if (role == Qt::BackgroundRole) return index.column() == 0 ? kHeader : QColor(Qt::white);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= 12) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(Paramtuner::kResultColumns[section]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }

 private:
  const Paramtuner::OptimiserResults& m_results;
};

// The shown result's trades, cell by cell from OptimiserResults (virtual mode).
class TradeRowsModel : public QAbstractTableModel {
 public:
  TradeRowsModel(const Paramtuner::OptimiserResults& results, QObject* parent)
      : QAbstractTableModel(parent), m_results(results) {}
  void Reset(int decimals) {
    beginResetModel();
    // Changed inside the reset, so the view asks for all prices again with the new decimals.
    m_decimals = decimals;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_results.Shown().trades.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 9; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole) return index.column() == 0 ? kTradeHeader : QColor(Qt::white);
    // Leaves before the cell is built, as views ask for many roles that aren't answered here.
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return {};
    // TradeGridCell counts trades from 1 and the model from 0, so the first row asks for 1.
    const Paramtuner::TradeCell cell = m_results.TradeGridCell(index.row() + 1, index.column(), m_decimals);
    if (role == Qt::ForegroundRole) return Colour(cell.colour);
    return QString::fromStdString(cell.text);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= 9) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(Paramtuner::kOptimiserTradeColumns[section]);
    return {};
  }

 private:
  const Paramtuner::OptimiserResults& m_results;
  int m_decimals = 0;
};

namespace {

// Sets up what both grids have in common. Column widths are left to the constructor, since a view
// has no columns until its model is set.
QTableView* MakeGrid(QWidget* parent, const char* name, int charWidth, const QFont& font) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setFont(font);
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStyleSheet(
      QString("QHeaderView::section { background-color: rgb(236, 233, 217); border: 1px solid #c0c0c0; }"));
  grid->horizontalHeader()->setFixedHeight(QFontMetrics(font).height() + 15);
  grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
  (void)charWidth;
  return grid;
}

}  // namespace

CDlgOptimizationResult::CDlgOptimizationResult(const Paramtuner::OptimiserResults& results, Handlers handlers,
                                               QWidget* parent)
    : QWidget(parent), m_results(results), m_handlers(std::move(handlers)) {
  setObjectName("CDlgOptimizationResult");
  QFont font(QString::fromUtf8("宋体"));
  font.setPointSize(9);
  setFont(font);
  // The width of one digit is the unit for every column width, here and in WidenColumns.
  m_charWidth = QFontMetrics(font).horizontalAdvance('1');

  m_resultTab = new QTabWidget(this);
  m_resultTab->setObjectName("c1023");
  m_tradeTab = new QTabWidget(this);
  m_tradeTab->setObjectName("c1024");
  m_resultGrid = MakeGrid(m_resultTab, "c1025", m_charWidth, font);
  m_tradeGrid = MakeGrid(m_tradeTab, "c1026", m_charWidth, font);
  m_resultModel = new ResultRowsModel(m_results, this);
  m_tradeModel = new TradeRowsModel(m_results, this);
  m_resultGrid->setModel(m_resultModel);
  m_tradeGrid->setModel(m_tradeModel);
  m_resultTab->addTab(m_resultGrid, QString::fromUtf8("优化结果"));
  m_tradeTab->addTab(m_tradeGrid, QString::fromUtf8("成交记录"));
  // Columns as wide as their header's bytes, "成交时间" 60 wider.
  for (int c = 0; c < 12; ++c)
    m_resultGrid->setColumnWidth(
        c, m_charWidth * static_cast<int>(std::string(Paramtuner::kResultColumns[c]).size()) + 30);
  // The size is in UTF-8 bytes, where a Chinese character counts three. A header of four
  // characters is 12 bytes, so with a digit width of 7 the column gets 7 * 12 + 30 = 114 pixels,
  // and 174 for the last one.
  for (int c = 0; c < 9; ++c)
    m_tradeGrid->setColumnWidth(c, m_charWidth * static_cast<int>(std::string(Paramtuner::kOptimiserTradeColumns[c]).size()) +
                                       30 + (c == 8 ? 60 : 0));
  m_split = new QFrame(this);
  m_split->setObjectName("Split");
  m_split->setFrameShape(QFrame::VLine);
  // The sort buttons on the tab bar's row.
  for (int id = 1; id <= 4; ++id) {
    auto* b = new QPushButton(QString::fromUtf8(Paramtuner::kOptimiserSortTexts[id - 1]), m_resultTab);
    b->setObjectName(QString("sort%1").arg(id));
    // The buttons are children of the tab widget and lie over its bar at x = 110, 172, 234 and
    // 296, each 60 wide with a gap of 2.
    b->setGeometry(110 + 62 * (id - 1), 1, 60, 20);
    // Not the dialog's default button: none of the four looks pressed before it is.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id] {
      if (m_handlers.sort) m_handlers.sort(id);
    });
    m_sortButtons[id - 1] = b;
  }
  // An item view receives its mouse events on the viewport, so a filter on the grid itself would
  // miss them.
  m_resultGrid->viewport()->installEventFilter(this);
}

CDlgOptimizationResult::~CDlgOptimizationResult() = default;

// Handlers are called before the grid sees the press. The press isn't consumed, so the grid still
// selects the row afterwards.
bool CDlgOptimizationResult::eventFilter(QObject* watched, QEvent* event) {
  // The row's menu came with the right button's press: the context-menu event
  // that follows stops here (it would open the window's own menu after it).
  if (watched == m_resultGrid->viewport() && event->type() == QEvent::ContextMenu) {
    event->accept();
    return true;
  }
  if (watched == m_resultGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = m_resultGrid->indexAt(mouse->position().toPoint());
    // The first row gives 1, and a press on the empty area gives -1. The left handler is told
    // about -1 too, while the right one is called for real rows only.
    const int gridRow = at.isValid() ? at.row() + 1 : -1;
    if (mouse->button() == Qt::LeftButton && m_handlers.leftClick) m_handlers.leftClick(gridRow);
    if (mouse->button() == Qt::RightButton && gridRow > 0 && m_handlers.rightClick)
      m_handlers.rightClick(gridRow, mouse->globalPosition().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void CDlgOptimizationResult::RowsChanged() {
  m_resultModel->Reset();
  WidenColumns();
}

// The trade columns aren't measured again; they keep the widths set in the constructor.
void CDlgOptimizationResult::TradesChanged(int decimals) { m_tradeModel->Reset(decimals); }

void CDlgOptimizationResult::WidenColumns() {
  // Only the shown rows' texts are measured; a column is widened, never narrowed.
  const auto& rows = m_results.Rows();
  for (int c = 0; c < 12; ++c) {
    std::size_t bytes = 0;
    // The 9 is the length in bytes of the mark that data() appends to a cut-short row: a space,
    // two brackets and two characters of three bytes. Measuring stops after 1000 rows to bound the
    // work.
    for (std::size_t r = 0; r < rows.size() && r < 1000; ++r) bytes = std::max(bytes, rows[r].texts[static_cast<std::size_t>(c)].size() + (c == 0 && rows[r].partial ? 9 : 0));
    const int wanted = m_charWidth * static_cast<int>(bytes) + 30;
    if (wanted > m_resultGrid->columnWidth(c)) m_resultGrid->setColumnWidth(c, wanted);
  }
}

// For a width of 1000, half is 500: the left tab takes 0 to 496, the splitter 495 to 498, the
// right tab 503 to 999. The splitter thus overlaps the left tab's last two pixels.
void CDlgOptimizationResult::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width(), h = height(), half = w / 2;
  m_resultTab->setGeometry(0, 0, half - 3, h);
  m_split->setGeometry(half - 5, 0, 4, h);
  // Placed from the right edge, so the spare pixel of an odd width falls into the gap between the
  // tabs.
  m_tradeTab->setGeometry(w - half + 3, 0, half - 3, h);
}
