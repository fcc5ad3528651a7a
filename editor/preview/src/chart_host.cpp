// CKlineGraph and CModifyIndexParamDlg: see chart_host.h.
#include "preview/chart_host.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cstdio>

#include "chart/chart_control.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/grid_bases.h"
#include "foundation/indicators.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "preview/host_results_lock.h"
#include "preview/indicator_styles.h"
#include "strategyhost/host.h"

namespace {

QString Q(const std::string& t) { return QString::fromStdString(t); }

constexpr const char* kKline = "K线";

}  // namespace

// The timer, the resize handler and the indicator calls all go through m_chart, so the chart is
// built first and m_bReady is set last. Every indicator is created under m_owner, the key the
// destructor later releases in one call.
CKlineGraph::CKlineGraph(QWidget* parent, std::string code)
    : QWidget(parent), m_strCode(std::move(code)), m_owner(Pm_NewOwnerKey()),
      m_lock(std::make_unique<HostResultsLock>()) {
  setObjectName("CKlineGraph");
  ChartSetup setup;
  setup.variant = ChartVariant::Editor;
  // The setup takes a bare pointer, so m_lock keeps ownership and has to outlive the chart.
  setup.resultsLock = m_lock.get();
  m_chart = new CQRXStockGraphCtrl(this, setup);
  m_chart->setObjectName("StockGraph");
  SetControlId(*m_chart, kChartId);
  m_chart->FitTimeAxisToLabels();  // the margins stay fixed; the time labels whole
  Preview_BindChart(*m_chart, m_strCode, m_nCycle, m_nCycleUnit);
  // A key pressed while the chart has the focus goes to the chart first; the filter lets this
  // widget see it before the chart does.
  m_chart->installEventFilter(this);
  m_chart->setGeometry(rect());
  m_chart->show();
  connect(&m_repaint, &QTimer::timeout, m_chart, [this] { m_chart->update(); });
  m_repaint.start(kRepaintMs);
  // The main indicator: the plain K-line.
  const int index = Pm_CreateIndicator(m_owner, kKline, HIS_DATA, kKline, -1);
  // A negative index means the indicator was not created; the chart then opens without the K-line
  // and construction goes on.
  if (index >= 0) {
    if (IndicatorInfo* info = Pm_GetIndicatorInfo(m_owner, index)) {
      // BindIndicator reads ownerKey and indicatorID from the record, so both are filled in before
      // it is called.
      info->indicatorID = index;
      info->ownerKey = m_owner;
      Preview_ApplyIndicatorStyles(*info);
      m_chart->m_graph.AddKlineIndicator(info, m_strCode);
      BindIndicator(*info);
    }
  }
  Pm_UseHisCalPolicyFromKbarNum(m_owner, 0, 1000, HIS_DATA);
  m_chart->update();
  m_bReady = true;
}

// The order matters: the timer stops, the chart's lists drop their pointers to the host's
// indicator records, the chart goes, and only then is the owner released. The chart is deleted
// here and not left to Qt's parent, because ~QWidget deletes children after the members, m_lock
// among them, are already destroyed.
CKlineGraph::~CKlineGraph() {
  m_repaint.stop();
  m_chart->m_graph.m_instr.arryIndicator.clear();
  m_chart->m_graph.m_instr.arryIndicatorMinute.clear();
  delete m_chart;
  m_chart = nullptr;
  Pm_ReleaseOwner(m_owner);
}

// Takes out list entries only; the records behind them are not freed here. An entry stays when
// either of its two names is the K-line's.
void CKlineGraph::KeepKlineOnly() {
  std::erase_if(m_chart->m_graph.m_instr.arryIndicator,
                [](const IndicatorInfo* i) { return std::string(i->chName) != kKline && std::string(i->name) != kKline; });
  m_chart->m_graph.m_bIndicatorsChanged = true;
}

// The record keeps cycle count and unit apart, while the host call gets their product: 5 and 60
// are passed as 300. True when the host's reply is not empty.
bool CKlineGraph::BindIndicator(IndicatorInfo& info) {
  info.unitCycle = static_cast<unsigned>(m_nCycleUnit);
  info.valCycle = static_cast<unsigned>(m_nCycle);
  Pm_SetVar(info.ownerKey, info.indicatorID);
  return !Pm_ModifyDataToPolicy(info.ownerKey, info.indicatorID, 0, m_strCode, m_nCycle * m_nCycleUnit, NOW_PRICE,
                                100000000)
              .empty();
}

// Replaces the indicator shown beside the K-line. An empty path, or one the host cannot create,
// leaves the K-line alone and gives false.
bool CKlineGraph::Show(const std::string& path, bool mainChart, bool plain) {
  (void)plain;  // the chart draws strategies and plain indicators alike
  KeepKlineOnly();
  // Released only after KeepKlineOnly has taken its pointer off the chart, which would otherwise
  // hold a record of a released policy.
  if (m_shownIndex >= 0) Pm_ReleasePolicy(m_owner, m_shownIndex);
  m_shownIndex = -1;
  bool shown = false;
  const int index = path.empty() ? -1 : Pm_CreateIndicator(m_owner, path, HIS_DATA, kInstanceName, -1);
  if (index >= 0) {
    // Stored before the record is looked up, so that the next Show releases the policy even when
    // no record came back.
    m_shownIndex = index;
    if (IndicatorInfo* info = Pm_GetIndicatorInfo(m_owner, index)) {
      info->indicatorID = index;
      info->ownerKey = m_owner;
      info->numShowRect = mainChart ? 0 : 1;
      Preview_ApplyIndicatorStyles(*info);
      m_chart->m_graph.AddKlineIndicator(info, m_strCode);
      BindIndicator(*info);
      shown = true;
    }
  }
  // Runs on every path, also when nothing was added.
  Pm_UseHisCalPolicyFromKbarNum(m_owner, 0, 1000, HIS_DATA);
  m_chart->m_graph.m_bIndicatorsChanged = true;
  m_chart->update();
  return shown;
}

bool CKlineGraph::ShowIndicator(const std::string& name, bool plain) {
  // The catalogue says where the indicator draws.
  return Show(Pm_ModulePathOfName(name), File_GetIndicatorInfo(name).isMain, plain);
}

bool CKlineGraph::ShowFormula(const std::string& modulePath, bool mainChart) {
  return Show(modulePath, mainChart, false);
}

void CKlineGraph::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_bReady) m_chart->setGeometry(rect());
}

namespace {

// Qt sends ShortcutOverride ahead of the key press; accepting it keeps the key from firing a
// shortcut. Left alone, these keys could travel up to an enclosing QDialog, where Escape closes
// and Return or Enter presses the default button. The type is tested first because the cast holds
// only for key events.
bool IsSwallowedKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

bool CKlineGraph::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_chart && IsSwallowedKey(event)) {
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Covers keys that reach this widget itself, which the filter on the chart does not see.
void CKlineGraph::keyPressEvent(QKeyEvent* event) {
  if (IsSwallowedKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- CModifyIndexParamDlg ----

CModifyIndexParamDlg::CModifyIndexParamDlg(Table table, QWidget* parent) : QDialog(parent), m_table(std::move(table)) {
  setObjectName("CModifyIndexParamDlg");
  setWindowTitle("修改指标参数");
  QFont font("微软雅黑");
  font.setPointSizeF(9);
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  m_grid = new CNoteListEx(this);
  m_grid->setObjectName("paramGrid");
  SetControlId(*m_grid, kGridId);
  m_grid->SetFixedRowCount(1);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(158,206,231); }");
  m_grid->setColumnCount(2);
  m_grid->setHorizontalHeaderLabels({"名称", "数值"});
  m_grid->setColumnWidth(0, 115);
  m_grid->setColumnWidth(1, 80);
  m_grid->setRowCount(static_cast<int>(m_table.size()));
  for (std::size_t r = 0; r < m_table.size(); ++r) {
    for (int c = 0; c < 2; ++c) {
      // A row with fewer than two texts shows blank cells for the rest.
      const std::string text = c < static_cast<int>(m_table[r].size()) ? m_table[r][static_cast<std::size_t>(c)] : "";
      auto* cell = new QTableWidgetItem(Q(text));
      cell->setTextAlignment(Qt::AlignCenter);
      cell->setForeground(Qt::black);
      if (c == 0) {
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        cell->setBackground(QColor(158, 206, 231));
      } else {
        cell->setBackground(Qt::white);
      }
      m_grid->setItem(static_cast<int>(r), c, cell);
    }
  }
  layout->addWidget(m_grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through OnOK, so the grid is read back before the dialog closes; Cancel leaves m_table
  // as it was handed in.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(240, 260);
}

// Reads the grid back as plain text, unchecked, with exactly two texts a row; a cell without an
// item gives an empty text. Row order is unchanged, so row i still belongs to parameter i.
void CModifyIndexParamDlg::OnOK() {
  Table table;
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 2; ++c) {
      const QTableWidgetItem* cell = m_grid->item(r, c);
      row.push_back(cell ? cell->text().toStdString() : std::string());
    }
    table.push_back(std::move(row));
  }
  m_table = std::move(table);
  accept();
}

void Preview_BindChart(CQRXStockGraphCtrl& chart, const std::string& code, int cycleCount, int cycleUnit) {
  ChartInstrument& instr = chart.m_graph.m_instr;
  instr.contractCode = code;
  InstrumentDetailInfo detail;
  // A contract the service does not describe leaves the fields empty.
  const bool described = CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  instr.contractName = described ? detail.strInstrumentNameCh : std::string();
  instr.marketCode = described ? detail.strExchangeCode : std::string();
  instr.marketName = described ? detail.strExchangeName : std::string();
  // For an unknown contract only the three texts above are emptied; these fields keep what they
  // held.
  if (described) {
    instr.nDot = detail.nReserveNum;
    instr.unitChange = detail.dMinChange;
    instr.detail = detail;
  }
  chart.m_graph.m_nCycleValue = cycleCount;
  chart.m_graph.m_nCycleUnit = cycleUnit;
}

CModifyIndexParamDlg::Table Preview_ParamTable(const IndicatorInfo& info) {
  CModifyIndexParamDlg::Table table;
  // Bounded by the array's capacity as well as the stated count, so a larger count cannot read
  // past arryPar.
  for (int i = 0; i < info.nArryParSize && i < IndicatorInfo::kMaxParams; ++i)
    table.push_back({info.arryPar[i].name, Str_DoubleToString(2, info.arryPar[i].par)});
  return table;
}
