// The strategy report window: Qt widgets over ReportWindowModel.
#include "panels/report_window.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidgetItem>

#include <functional>

#include "controls/adjust_edge_ctrl.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "curve_look.h"
#include "panel_look.h"

namespace {

QFont ReportFont() { return Panels_Font("仿宋体", 9); }

void Plain(CNoteListEx* grid) {
  grid->SetFixedRowCount(0);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->hide();
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->SetEditable(false);
  grid->setFrameShape(QFrame::NoFrame);
}

void SetCell(CNoteListEx* grid, int row, int column, const std::string& text, gdi::COLORREF color,
             gdi::COLORREF background, Qt::Alignment align) {
  QTableWidgetItem* item = grid->item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    item->setFont(ReportFont());
    grid->setItem(row, column, item);
  }
  item->setText(QString::fromStdString(text));
  item->setForeground(gdi::ToQColor(color));
  item->setBackground(gdi::ToQColor(background));
  item->setTextAlignment(align);
}

// The trade list's cells, made while the view paints them: row 0 the titles,
// row r the trade row r - 1 of the report (newest first), so a report of any
// length costs the rows shown, not one item a cell.
class TradeListModel : public QAbstractTableModel {
 public:
  explicit TradeListModel(QObject* parent) : QAbstractTableModel(parent), m_font(ReportFont()) {}
  // The rows of the report after `refill` ran (kept by the window's model,
  // which outlives the view); the view lets go of the old ones first.
  void Refill(const std::function<void()>& refill, const std::vector<PolicyTradeRow>* rows) {
    beginResetModel();
    if (refill) refill();
    m_rows = rows;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows ? m_rows->size() : 0) + 1;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(ReportWindowModel::Titles().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    const std::string& text = row == 0 ? ReportWindowModel::Titles()[column] : (*m_rows)[row - 1][column];
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(text);
      case Qt::ForegroundRole:
        return QBrush(gdi::ToQColor(row == 0 ? gdi::RGB(0, 0, 0) : ReportWindowModel::TextColor(column, text)));
      case Qt::BackgroundRole: return QBrush(gdi::ToQColor(ReportWindowModel::Background(row, column)));
      case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      case Qt::FontRole: return m_font;
      default: return {};
    }
  }

 private:
  const std::vector<PolicyTradeRow>* m_rows = nullptr;
  QFont m_font;
};

QPointer<CPolicyReportDlg>& SharedReport() {
  static QPointer<CPolicyReportDlg> window;
  return window;
}

}  // namespace

CPolicyReportDlg::CPolicyReportDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CPolicyReportDlg");
  setWindowTitle("策略报告");
  // Wide enough for the trade list's ten columns with the whole trade time.
  resize(1180, 640);
  const QFont font = ReportFont();
  m_period = new QLabel("数据时间：", this);
  m_period->setFont(font);
  m_note = new QLabel("注意：成交记录盈亏金额没加手续费，盈亏曲线加上手续费", this);
  m_note->setFont(font);

  m_summary = new CNoteListEx(this);
  m_summary->setObjectName("11317");
  Plain(m_summary);
  m_summary->setRowCount(ReportWindowModel::kRows);
  m_summary->setColumnCount(2);
  m_summary->setColumnWidth(1, 130);
  m_summary->setColumnWidth(0, 90);
  m_summary->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
  for (int row = 0; row < ReportWindowModel::kRows; ++row) {
    SetCell(m_summary, row, 0, ReportWindowModel::Captions()[row], 0, 0xFFFFFF, Qt::AlignLeft | Qt::AlignVCenter);
    SetCell(m_summary, row, 1, "", 0, 0xFFFFFF, Qt::AlignLeft | Qt::AlignVCenter);
  }
  ShowScoreTip();

  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName("Curve");
  // A dark ground for the yellow curve.
  Panels_SetCurveLook(m_curve->Settings(), 0x000000, 0xFFFFFF, 0xFFFFFF, 0, 60);

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("11316");
  m_list = new QTableView(m_tabs);
  m_list->setObjectName("tradeList");
  m_tradeRows = new TradeListModel(m_list);
  m_list->setModel(m_tradeRows);
  m_list->verticalHeader()->hide();
  m_list->horizontalHeader()->hide();
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  m_list->setFocusPolicy(Qt::NoFocus);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setWordWrap(false);
  m_list->setTextElideMode(Qt::ElideRight);
  // One height for every row: the view never asks a row for its size.
  m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
  m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_tabs->addTab(m_list, "成交记录");
  m_tabs->setCurrentWidget(m_list);

  m_edge = new CAdjustEdgeCtrl("PolicyReport", this);
  m_edge->AddFirstWindow(m_curve);
  m_edge->AddSecondWindow(m_tabs);
  m_guide = Panels_NewGuideLine(this);

  m_ready = true;
  static_cast<TradeListModel*>(m_tradeRows)->Refill({}, &m_model.TradeRows());
  Layout();
}

CPolicyReportDlg::~CPolicyReportDlg() = default;

CPolicyReportDlg& CPolicyReportDlg::ShowShared(QWidget* parent, const ReportWindowModel::Run& run,
                                               const ContractFacts& facts) {
  QPointer<CPolicyReportDlg>& window = SharedReport();
  if (!window) window = new CPolicyReportDlg(parent);
  window->ShowPolicyReport(run, facts);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->show();
  return *window;
}

CPolicyReportDlg* CPolicyReportDlg::Shared() { return SharedReport().data(); }

void CPolicyReportDlg::ShowPolicyReport(const ReportWindowModel::Run& run, const ContractFacts& facts) {
  static_cast<TradeListModel*>(m_tradeRows)->Refill([&] { m_model.Refill(run, facts); }, &m_model.TradeRows());
  m_period->setText(QString::fromStdString(m_model.PeriodLabel()));
  Layout();
  for (int row : m_model.ChangedRows())
    SetCell(m_summary, row, 1, m_model.Values()[row], 0, 0xFFFFFF, Qt::AlignLeft | Qt::AlignVCenter);
  ShowScoreTip();
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(255, 255, 0), 0, 1, "盈亏曲线", false);
  m_curve->SetCurveMark("Curve");
  const auto& points = m_model.Curve();
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("Curve", points[i].value, static_cast<double>(points[i].time), i + 1 == points.size());
  m_curve->update();
}

void CPolicyReportDlg::ShowScoreTip() {
  const QString tip = QString::fromStdString(m_model.ScoreTip());
  for (int column = 0; column < 2; ++column) m_summary->item(ReportWindowModel::kScoreRow, column)->setToolTip(tip);
}

void CPolicyReportDlg::keyPressEvent(QKeyEvent* event) {
  // The copy handed to the curve, which the curve left: it came back up.
  if (m_forwardingKey) {
    event->accept();
    return;
  }
  // Every key-down also goes to the curve (its arrows walk the marked point),
  // unless the curve had it first (it holds the focus).
  if (m_curve && !m_curve->hasFocus()) {
    m_forwardingKey = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(m_curve, &copy);
    m_forwardingKey = false;
  }
  QDialog::keyPressEvent(event);
}

void CPolicyReportDlg::AdjustEdge(bool show) { Panels_ShowGuideLine(m_guide, this, show); }

void CPolicyReportDlg::resizeEvent(QResizeEvent*) { Layout(); }

void CPolicyReportDlg::Layout() {
  if (!m_ready) return;
  const int right = width(), bottom = height();
  m_lowerHeight = ReportWindowModel::ClampLowerPane(m_lowerHeight, bottom);
  const int h = m_lowerHeight;
  // The period label grows with its text (a long bar count is not cut).
  const int periodWidth = std::max(400, m_period->sizeHint().width());
  m_period->setGeometry(10, 10, periodWidth, 20);
  const int noteLeft = std::max(450, 10 + periodWidth + 30);
  m_note->setGeometry(noteLeft, 10, std::max(0, right - 10 - noteLeft), 20);
  // The figures' list is wide enough for a date and time beside the names and
  // the scroll bar (at 235 pixels "2025-03-03 09:00:00" was cut).
  const QFontMetrics figures(m_summary->font());
  const int valueWidth = std::max(130, figures.horizontalAdvance(QStringLiteral("2025-03-03 09:00:00")) + 12);
  const int summaryWidth = std::max(235, 103 + valueWidth + m_summary->verticalScrollBar()->sizeHint().width() + 4);
  const int left = 10 + summaryWidth + 10;
  m_summary->setGeometry(10, 35, summaryWidth, std::max(0, bottom - 10 - 35));
  m_summary->setColumnWidth(0, 103);
  m_summary->setColumnWidth(1, valueWidth);
  m_curve->setGeometry(left, 35, std::max(0, right - 10 - left), std::max(0, bottom - h - 5 - 35));
  m_edge->setGeometry(left, bottom - h - 5, std::max(0, right - 10 - left), 5);
  m_tabs->setGeometry(left, bottom - h, std::max(0, right - 10 - left), std::max(0, h - 10));
  const QFontMetrics metrics(ReportFont());
  const std::vector<int> widths =
      ReportWindowModel::ColumnWidths(m_tabs->width(), metrics.horizontalAdvance('1'));
  // The last column (the trade time) takes what the others leave.
  int used = 0;
  for (int c = 0; c + 1 < static_cast<int>(widths.size()); ++c) {
    m_list->setColumnWidth(c, widths[c]);
    used += widths[c];
  }
  // The viewport has not followed the new geometry yet: the rest is measured
  // from the tab control; the time column never drops below a whole time.
  const int rest = m_tabs->width() - used - m_list->verticalScrollBar()->sizeHint().width() - 8;
  const int wholeTime = metrics.horizontalAdvance(QStringLiteral("2025-03-03 09:00:00")) + 12;
  m_list->setColumnWidth(static_cast<int>(widths.size()) - 1, std::max({widths.back(), rest, wholeTime}));
}
