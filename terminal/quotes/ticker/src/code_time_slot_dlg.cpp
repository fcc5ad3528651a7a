#include "ticker/code_time_slot_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "ui/browser.h"

CCodeTimeSlotDlg::CCodeTimeSlotDlg(QWidget* parent, bool evaluationBuild, TradingPeriods::Services services)
    : QDialog(parent), m_bEvaluation(evaluationBuild), m_periods(std::move(services)) {
  setObjectName("CCodeTimeSlotDlg");
  setWindowTitle("合约时间段");
  resize(440, 360);
  auto* label = new QLabel("代码查询", this);
  label->setGeometry(10, 10, 60, 22);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("edit8481");
  m_edit->setReadOnly(true);
  m_edit->setAlignment(Qt::AlignCenter);
  m_edit->setGeometry(74, 9, 140, 24);
  connect(m_edit, &QLineEdit::textChanged, this, [this] { OnCodeChanged(); });
  m_more = new QPushButton("...", this);
  m_more->setObjectName("button8482");
  m_more->setGeometry(218, 9, 30, 24);
  m_more->setEnabled(m_bEvaluation);
  connect(m_more, &QPushButton::clicked, this, [this] { OnMore(); });
  m_grid = new QTableWidget(0, 4, this);
  m_grid->setObjectName("grid11310");
  m_grid->setGeometry(10, 40, width() - 20, height() - 50);
  QStringList headers;
  for (const char* header : TradingPeriods::kHeaders) headers << QString::fromUtf8(header);
  m_grid->setHorizontalHeaderLabels(headers);
  m_grid->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(236,233,217); }");
  m_grid->horizontalHeader()->setFixedHeight(27);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  const int widths[] = {85, 85, 114, 115};
  for (int c = 0; c < 4; ++c) m_grid->setColumnWidth(c, widths[c]);
  // Data rows of the table are grid rows 1 and on (the header is row 0).
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnGridDoubleClick(row + 1); });
}

void CCodeTimeSlotDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_bStarted) return;
  m_bStarted = true;
  // The window shows first; the catalogue is copied a moment later.
  QTimer::singleShot(200, this, [this] { Load(); });
}

void CCodeTimeSlotDlg::Load() {
  CFuturesInstrumentInfo::CopyGoodsMaps(m_contracts, m_aliases, m_products);
  m_bLoaded = true;
  m_edit->setText(QString::fromStdString(m_strCode));
  if (m_strCode.empty()) OnCodeChanged();
}

void CCodeTimeSlotDlg::OnCodeChanged() {
  m_periods.Query(m_edit->text().toStdString());
  ShowRows();
}

void CCodeTimeSlotDlg::ShowRows() {
  const auto& rows = m_periods.Rows();
  m_grid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      item->setTextAlignment(Qt::AlignCenter);
      m_grid->setItem(r, c, item);
    }
}

void CCodeTimeSlotDlg::OnGridDoubleClick(int row) {
  const auto period = m_periods.DoubleClick(row);
  if (!period) return;
  m_chosen = period;
  accept();
}

void CCodeTimeSlotDlg::OnMore() {
  if (!m_bLoaded) return;
  ContractNameCode record;
  if (DialogKit_ShowDlg(this, record, m_contracts, m_aliases, m_products, m_edit->text().toStdString()) == 1)
    m_edit->setText(QString::fromStdString(record.code));
}
