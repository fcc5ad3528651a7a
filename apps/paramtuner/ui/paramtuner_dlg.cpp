#include "paramtuner_dlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/curve_ctrl.h"
#include "controls/grid_ctrl.h"
#include "paramtuner/logic/optimiser_startup.h"
#include "ui/prompt.h"

const char* const kOptimiserReportLabels[35] = {
    " 策略名称",     " 测试合约",     " 测试周期",     " 开始日期",     " 结束日期",     " 初始资金",
    " 最终净值",     " 商品盈亏",     " 手续费",       " 交易天数",     " 交易次数",     " 交易手数",
    " 总成交额",     " 盈利笔数",     " 亏损笔数",     " 胜率",         " 盈利金额",     " 亏损金额",
    " 盈亏比",       " 净值",         " 均天盈亏",     " 均笔盈亏",     " 年收益率",     " 总收益率",
    " 综合评分",     " 最大单笔盈利", " 最大单笔亏损", " 最大连续回撤", " 最大回撤时起", " 最大回撤时止",
    " 最大回撤资金", " 最大持仓手数", " 最大持仓比例", " 期间最大权益", " 期间最小权益"};

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
QRect R(const OptRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QDate DateOf(const std::string& yyyymmdd) { return QDate::fromString(Q(yyyymmdd), "yyyyMMdd"); }

}  // namespace

CParamtunerDlg::CParamtunerDlg(const std::string& userId, const std::string& strategy, Services services,
                               QWidget* parent)
    : QDialog(parent), m_userId(userId), m_strategy(strategy), m_services(std::move(services)), m_controls(this) {
  setObjectName("CParamtunerDlg");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8(kOptimiserCaption));
  setMinimumSize(kOptimiserMinWidth, kOptimiserMinHeight);
  const OptimiserTemplate& t = Optimiser_Template();
  resize(std::max(t.width, kOptimiserMinWidth), std::max(t.height, kOptimiserMinHeight));
  const auto at = [&t](int id) { return R(t.controls.at(id)); };

  m_controls.Button(IDC_OPT_TIME_SETTING, "时间设置", at(IDC_OPT_TIME_SETTING));
  m_controls.Label(IDC_OPT_LABEL_CAPITAL, "初始资金", at(IDC_OPT_LABEL_CAPITAL));
  m_controls.Put(IDC_OPT_CAPITAL, new QLineEdit(this), at(IDC_OPT_CAPITAL));
  m_controls.Label(IDC_OPT_LABEL_CONTRACT, "测试品种", at(IDC_OPT_LABEL_CONTRACT));
  auto* contract = new QLineEdit(this);
  contract->setReadOnly(true);
  contract->setEnabled(false);
  m_controls.Put(IDC_OPT_CONTRACT, contract, at(IDC_OPT_CONTRACT));
  m_controls.Button(IDC_OPT_PICK_CONTRACT, "...", at(IDC_OPT_PICK_CONTRACT));
  m_controls.Label(IDC_OPT_LABEL_DATA, "评测数据", at(IDC_OPT_LABEL_DATA));
  for (const int id : {IDC_OPT_DATE_START, IDC_OPT_DATE_END}) {
    auto* date = new QDateEdit(this);
    date->setCalendarPopup(true);
    date->setDisplayFormat("yyyyMMdd");
    date->setDate(QDate::currentDate().addDays(-1));
    m_controls.Put(id, date, at(id));
  }
  m_controls.Label(IDC_OPT_LABEL_TO, "至", at(IDC_OPT_LABEL_TO));
  m_controls.Label(IDC_OPT_LABEL_CYCLE, "K线周期", at(IDC_OPT_LABEL_CYCLE));
  // The period count with its own arrows stands for the edit and the spin beside it.
  auto* count = new QSpinBox(this);
  count->setRange(1, 120);
  count->setSingleStep(1);
  OptRect countAt = t.controls.at(IDC_OPT_CYCLE_COUNT);
  countAt.right = t.controls.at(IDC_OPT_CYCLE_SPIN).right;
  m_controls.Put(IDC_OPT_CYCLE_COUNT, count, R(countAt));
  m_controls.Keep(IDC_OPT_CYCLE_SPIN, count);
  auto* unit = new QComboBox(this);
  for (const char* u : kOptimiserUnits) unit->addItem(QString::fromUtf8(u));
  m_controls.Put(IDC_OPT_CYCLE_UNIT, unit, at(IDC_OPT_CYCLE_UNIT));
  m_controls.Button(IDC_OPT_KLINE_RUN, "K线优化", at(IDC_OPT_KLINE_RUN));
  m_controls.Button(IDC_OPT_TICK_RUN, "Tick优化", at(IDC_OPT_TICK_RUN));
  m_controls.Button(IDC_OPT_STOP, "停止优化", at(IDC_OPT_STOP));

  for (const int id : {IDC_OPT_PARAM_PANEL, IDC_OPT_CURVE_PANEL, IDC_OPT_REPORT_PANEL, IDC_OPT_PROGRESS_PANEL,
                       IDC_OPT_RESULT_PANEL}) {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(1, 1, 1, 1);
    m_controls.Put(id, panel, at(id));
  }
  m_controls.Label(IDC_OPT_STATUS_LABEL, "当前状态：", at(IDC_OPT_STATUS_LABEL));
  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  m_controls.Put(IDC_OPT_PROGRESS, progress, at(IDC_OPT_PROGRESS));

  // The parameter grid: name and value fixed, the range columns typed.
  m_paramGrid = new CGridCtrl(Control(IDC_OPT_PARAM_PANEL));
  m_paramGrid->setObjectName("ParamGrid");
  m_paramGrid->setColumnCount(5);
  m_paramGrid->setHorizontalHeaderLabels({"参数名", "参数值", "起始值", "结束值", "步长"});
  const int widths[5] = {80, 50, 50, 50, 50};
  for (int c = 0; c < 5; ++c) m_paramGrid->setColumnWidth(c, widths[c]);
  m_paramGrid->verticalHeader()->hide();
  m_paramGrid->setTextElideMode(Qt::ElideRight);
  Control(IDC_OPT_PARAM_PANEL)->layout()->addWidget(m_paramGrid);
  // The report grid: the 35 labels and their values.
  m_reportGrid = new CGridCtrl(Control(IDC_OPT_REPORT_PANEL));
  m_reportGrid->setObjectName("ReportGrid");
  m_reportGrid->SetFixedRowCount(0);
  m_reportGrid->setRowCount(35);
  m_reportGrid->setColumnCount(2);
  m_reportGrid->verticalHeader()->hide();
  m_reportGrid->horizontalHeader()->hide();
  m_reportGrid->verticalHeader()->setDefaultSectionSize(20);
  m_reportGrid->setColumnWidth(0, 110);
  m_reportGrid->setColumnWidth(1, 130);
  m_reportGrid->SetEditable(false);
  for (int row = 0; row < 35; ++row) {
    m_reportGrid->setItem(row, 0, new CGridCell(QString::fromUtf8(kOptimiserReportLabels[row])));
    m_reportGrid->setItem(row, 1, new CGridCell(QString()));
  }
  Control(IDC_OPT_REPORT_PANEL)->layout()->addWidget(m_reportGrid);
  // The progress text: read only, lines as they come.
  m_progressText = new QPlainTextEdit(Control(IDC_OPT_PROGRESS_PANEL));
  m_progressText->setObjectName("c123");
  m_progressText->setReadOnly(true);
  m_progressText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  m_progressText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Control(IDC_OPT_PROGRESS_PANEL)->layout()->addWidget(m_progressText);
  // The curve in the centre panel; the results area in panel 5 (its lists come with the run).
  m_curve = new CQXCurveCtrl(Control(IDC_OPT_CURVE_PANEL));
  m_curve->setObjectName("ResultCurve");
  Control(IDC_OPT_CURVE_PANEL)->layout()->addWidget(m_curve);
  m_results = new QWidget(Control(IDC_OPT_RESULT_PANEL));
  m_results->setObjectName("CDlgOptimizationResult");
  Control(IDC_OPT_RESULT_PANEL)->layout()->addWidget(m_results);
  // The splitter between the curve and the results.
  m_split = new CAdjustEdgeCtrl("SplitTab", this, ControlVariant::Optimiser);
  m_split->setObjectName("SplitTab");
  m_split->SetColor(gdi::RGB(220, 220, 220));
  m_split->SetOrientation(0);
  m_split->AddFirstWindow(Control(IDC_OPT_CURVE_PANEL));
  m_split->AddSecondWindow(Control(IDC_OPT_RESULT_PANEL));

  connect(unit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnUnitChanged(); });
  auto* about = new QAction(QString::fromUtf8("关于 paramtuner(&A)..."), this);
  about->setObjectName("about");
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, QString::fromUtf8("关于 paramtuner"), QString::fromUtf8("paramtuner：策略参数优化"));
  });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  LayoutControls();
}

CParamtunerDlg::~CParamtunerDlg() = default;

int CParamtunerDlg::GetPaneHeight() const { return Control(IDC_OPT_CURVE_PANEL)->height(); }

void CParamtunerDlg::showEvent(QShowEvent* event) {
  if (!m_initialised) OnInitDialog();
  QDialog::showEvent(event);
}

void CParamtunerDlg::OnInitDialog() {
  m_initialised = true;
  setWindowTitle(Q(Optimiser_WindowTitle(m_userId, m_strategy)));
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  static_cast<QLineEdit*>(Control(IDC_OPT_CAPITAL))->setText("100000");
  static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT))->setCurrentIndex(0);
  static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT))->setValue(1);
  // The strategy, then its parameters.
  const int loaded = m_services.loadStrategy ? m_services.loadStrategy(m_strategy) : -1;
  if (loaded == -1)
    Prompt_MessageBox(this, "指标不存在,请确认!", m_strategy, MB_OK);
  else if (loaded == -2)
    Prompt_MessageBox(this, "策略指标的版本不一致,请重新编译指标!", m_strategy, MB_OK);
  if (loaded == 0 && m_services.params) {
    const auto params = m_services.params();
    m_paramGrid->setRowCount(static_cast<int>(params.size()));
    for (int row = 0; row < static_cast<int>(params.size()); ++row) {
      const auto& [name, value] = params[static_cast<std::size_t>(row)];
      const QString cells[5] = {Q(name), Q(value), {}, {}, {}};
      for (int c = 0; c < 5; ++c) {
        auto* cell = new CGridCell(cells[c]);
        cell->setTextAlignment(Qt::AlignCenter);
        m_paramGrid->setItem(row, c, cell);
        if (c < 2) m_paramGrid->SetCellReadOnly(row, c, true);
      }
    }
  }
  // The remembered inputs, or the edition's defaults.
  m_settings = {};
  m_settings.ContractDef = Paramtuner::OptimiserSettings_DefaultContract(m_services.spEdition);
  const bool fromFile = m_services.loadSettings && m_services.loadSettings(m_settings);
  LimitDateRange();
  ApplyInputs(Paramtuner::OptimiserSettings_ShownInputs(m_settings, fromFile));
  Control(IDC_OPT_STOP)->setEnabled(false);
  LayoutControls();
}

void CParamtunerDlg::LimitDateRange() {
  const std::int64_t now = m_services.now ? m_services.now() : QDateTime::currentSecsSinceEpoch();
  const QDate last = DateOf(Optimiser_LastSelectableDay(now));
  for (const int id : {IDC_OPT_DATE_START, IDC_OPT_DATE_END}) {
    auto* date = static_cast<QDateEdit*>(Control(id));
    date->setMaximumDate(last);
    if (date->date() > last) date->setDate(last);
  }
}

void CParamtunerDlg::ApplyInputs(const Paramtuner::OptimiserInputs& inputs) {
  static_cast<QLineEdit*>(Control(IDC_OPT_CONTRACT))->setText(Q(inputs.contract));
  int unitIndex = 1;
  for (int i = 0; i < 4; ++i)
    if (kOptimiserUnitSeconds[i] == inputs.cycType) unitIndex = i;
  auto* unit = static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT));
  const QSignalBlocker quiet(unit);
  unit->setCurrentIndex(unitIndex);
  static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT))->setValue(inputs.cycVal);
  static_cast<QLineEdit*>(Control(IDC_OPT_CAPITAL))->setText(QString::number(inputs.capital));
  const std::pair<int, std::string> dates[] = {{IDC_OPT_DATE_START, inputs.timeStart},
                                               {IDC_OPT_DATE_END, inputs.timeEnd}};
  for (const auto& [id, text] : dates)
    if (const QDate d = DateOf(text); d.isValid()) static_cast<QDateEdit*>(Control(id))->setDate(d);
}

void CParamtunerDlg::OnUnitChanged() {
  const int index = static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT))->currentIndex();
  static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT))->setValue(index == 0 ? 5 : 1);
}

void CParamtunerDlg::LayoutControls() {
  const auto places = Optimiser_Layout(width(), height());
  for (const auto& [id, r] : places) {
    if (id == IDC_OPT_CYCLE_SPIN) continue;
    QWidget* w = Control(id);
    if (w == nullptr) continue;
    if (id == IDC_OPT_CYCLE_COUNT) {
      OptRect both = r;
      both.right = Optimiser_Template().controls.at(IDC_OPT_CYCLE_SPIN).right;
      w->setGeometry(R(both));
      continue;
    }
    w->setGeometry(R(r));
  }
  const auto layout = Optimiser_Layout(width(), height());
  if (m_split != nullptr)
    m_split->setGeometry(R(Optimiser_SplitterRect(layout.at(IDC_OPT_CURVE_PANEL), layout.at(IDC_OPT_RESULT_PANEL))));
}

void CParamtunerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutControls();
}

void CParamtunerDlg::keyPressEvent(QKeyEvent* event) {
  // Enter closes nothing; Esc closes.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CParamtunerDlg::RaiseWindow() {
  showNormal();
  raise();
  activateWindow();
}
