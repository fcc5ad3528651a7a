// The strategy report window: Qt widgets over ReportWindowModel.
#include "panels/report_window.h"

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidgetItem>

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
  m_list = new CNoteListEx(m_tabs);
  m_list->setObjectName("tradeList");
  Plain(m_list);
  m_list->setColumnCount(static_cast<int>(ReportWindowModel::Titles().size()));
  m_list->setRowCount(1);
  m_list->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 8);
  m_tabs->addTab(m_list, "成交记录");
  m_tabs->setCurrentWidget(m_list);

  m_edge = new CAdjustEdgeCtrl("PolicyReport", this);
  m_edge->AddFirstWindow(m_curve);
  m_edge->AddSecondWindow(m_tabs);
  m_guide = Panels_NewGuideLine(this);

  m_ready = true;
  FillTradeList();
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
  m_model.Refill(run, facts);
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
  FillTradeList();
}

void CPolicyReportDlg::ShowScoreTip() {
  const QString tip = QString::fromStdString(m_model.ScoreTip());
  for (int column = 0; column < 2; ++column) m_summary->item(ReportWindowModel::kScoreRow, column)->setToolTip(tip);
}

void CPolicyReportDlg::FillTradeList() {
  const auto& titles = ReportWindowModel::Titles();
  const auto& rows = m_model.TradeRows();
  m_list->setRowCount(static_cast<int>(rows.size()) + 1);
  const Qt::Alignment centre = Qt::AlignCenter;
  for (int c = 0; c < static_cast<int>(titles.size()); ++c)
    SetCell(m_list, 0, c, titles[c], 0, ReportWindowModel::Background(0, c), centre);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(titles.size()); ++c)
      SetCell(m_list, r + 1, c, rows[r][c], ReportWindowModel::TextColor(c, rows[r][c]),
              ReportWindowModel::Background(r + 1, c), centre);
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
