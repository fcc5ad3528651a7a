/*
 * Builds the optimiser window and drives its runs. The constructor makes the controls, the run
 * objects and the result thread; the first show loads the strategy, its parameters and the
 * remembered inputs. OnStart gathers the inputs into a request for m_run, after which one timer
 * polls the progress and another the finished rows. Results go into m_results, which the grids,
 * the curve and the report read, so it is changed first and the panes are refreshed afterwards.
 * The services come from the caller and are tested before use.
 */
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
#include "optimization_result_dlg.h"
#include "controls/grid_ctrl.h"
#include "paramtuner/logic/optimiser_startup.h"
#include "ui/prompt.h"

// The order is fixed by the report: FillReport writes value n of the result beside label n.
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

// Empty or impossible text, such as "20250230", gives an invalid date, which callers must test
// for.
QDate DateOf(const std::string& yyyymmdd) { return QDate::fromString(Q(yyyymmdd), "yyyyMMdd"); }

}  // namespace

// The strategy isn't loaded here but at the first show, so constructing the window brings up no
// message box. The services parameter has been moved from by the time the body runs, so m_services
// is used throughout.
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
  // The contract can't be typed; it changes through the picker or through ApplyInputs.
  contract->setEnabled(false);
  m_controls.Put(IDC_OPT_CONTRACT, contract, at(IDC_OPT_CONTRACT));
  m_controls.Button(IDC_OPT_PICK_CONTRACT, "...", at(IDC_OPT_PICK_CONTRACT));
  m_controls.Label(IDC_OPT_LABEL_DATA, "评测数据", at(IDC_OPT_LABEL_DATA));
  for (const int id : {IDC_OPT_DATE_START, IDC_OPT_DATE_END}) {
    auto* date = new QDateEdit(this);
    date->setCalendarPopup(true);
    date->setDisplayFormat("yyyyMMdd");
    // Yesterday is only a starting value. LimitDateRange and the remembered dates adjust it at the
    // first show.
    date->setDate(QDate::currentDate().addDays(-1));
    m_controls.Put(id, date, at(id));
  }
  m_controls.Label(IDC_OPT_LABEL_TO, "至", at(IDC_OPT_LABEL_TO));
  m_controls.Label(IDC_OPT_LABEL_CYCLE, "K线周期", at(IDC_OPT_LABEL_CYCLE));
  // The period count with its own arrows stands for the edit and the spin beside it.
  auto* count = new QSpinBox(this);
  // A first range, replaced by the chosen unit's own rule in ApplyInputs and OnUnitChanged.
  count->setRange(1, 120);
  count->setSingleStep(1);
  OptRect countAt = t.controls.at(IDC_OPT_CYCLE_COUNT);
  countAt.right = t.controls.at(IDC_OPT_CYCLE_SPIN).right;
  m_controls.Put(IDC_OPT_CYCLE_COUNT, count, R(countAt));
  // The same spin box is entered under the second id too, which is why LayoutControls must skip
  // that id.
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
    // The layout makes whatever is added to the panel below follow its size, and the margin of one
    // pixel keeps the frame visible.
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
  // The values take the panel's width: the drawdown's times show whole.
  m_reportGrid->horizontalHeader()->setStretchLastSection(true);
  m_reportGrid->SetEditable(false);
  // Both cells of every row are made now because FillReport uses the value cell without a null
  // check.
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
  // The point under the mouse in the curve's tip, at most once a second.
  m_curve->SetHoverTip([this](double value, double time) {
    return m_services.now ? m_curveTip.Tip(value, time, m_services.now()) : m_curveTip.Tip(value, time);
  });
  Control(IDC_OPT_CURVE_PANEL)->layout()->addWidget(m_curve);
  CDlgOptimizationResult::Handlers handlers;
  handlers.leftClick = [this](int row) { ShowResultDetails(row); };
  handlers.rightClick = [this](int row, const QPoint& global) {
    // exec returns only when the menu has closed, so the menu can live on the stack. The row is
    // copied into the action's lambda.
    QMenu menu(this);
    QAction* save = menu.addAction(QString::fromUtf8("保存优化参数"));
    save->setObjectName("30121");
    connect(save, &QAction::triggered, this, [this, row] { SaveOptimizedParams(row); });
    menu.exec(global);
  };
  handlers.sort = [this](int id) { SortResults(id); };
  // The results area keeps a reference to m_results, so each later change has to be followed by
  // RowsChanged or TradesChanged.
  m_resultsWindow = new CDlgOptimizationResult(m_results, std::move(handlers), Control(IDC_OPT_RESULT_PANEL));
  Control(IDC_OPT_RESULT_PANEL)->layout()->addWidget(m_resultsWindow);
  // The splitter between the curve and the results.
  m_split = new CAdjustEdgeCtrl("SplitTab", this, ControlVariant::Optimiser);
  m_split->setObjectName("SplitTab");
  m_split->SetColor(gdi::RGB(220, 220, 220));
  m_split->SetOrientation(0);
  m_split->AddFirstWindow(Control(IDC_OPT_CURVE_PANEL));
  m_split->AddSecondWindow(Control(IDC_OPT_RESULT_PANEL));

  // Connected after the unit list was filled, so adding the first entry doesn't run OnUnitChanged.
  // ApplyInputs blocks the signal for a similar reason.
  connect(unit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnUnitChanged(); });
  connect(static_cast<QPushButton*>(Control(IDC_OPT_KLINE_RUN)), &QPushButton::clicked, this, [this] { OnStart(true); });
  connect(static_cast<QPushButton*>(Control(IDC_OPT_TICK_RUN)), &QPushButton::clicked, this, [this] { OnStart(false); });
  connect(static_cast<QPushButton*>(Control(IDC_OPT_STOP)), &QPushButton::clicked, this, [this] { OnStop(); });
  connect(static_cast<QPushButton*>(Control(IDC_OPT_PICK_CONTRACT)), &QPushButton::clicked, this, [this] {
    if (!m_services.pickContract) return;
    // A cancelled picker returns no value, and the shown contract stays.
    if (const auto code = m_services.pickContract(this))
      static_cast<QLineEdit*>(Control(IDC_OPT_CONTRACT))->setText(Q(*code));
  });
  connect(static_cast<QPushButton*>(Control(IDC_OPT_TIME_SETTING)), &QPushButton::clicked, this, [this] {
    if (m_services.timeSettings) m_services.timeSettings(this);
  });
  // The progress is polled every two seconds and the completion every second. Neither timer runs
  // before OnStart.
  m_timer1.setInterval(2000);
  m_timer6001.setInterval(1000);
  connect(&m_timer1, &QTimer::timeout, this, [this] { OnProgressTimer(); });
  connect(&m_timer6001, &QTimer::timeout, this, [this] { OnCompletionTimer(); });

  // The run's parts: the engine over the runners, the result step, the run control and its result thread.
  m_facts = m_services.facts ? m_services.facts : std::make_shared<ContractFactsTable>();
  // Without a pool the engine, the step and the run control all stay null. The window still opens,
  // OnStart answers with a message, and the other slots test the pointers.
  m_pool = m_services.makePool ? m_services.makePool() : nullptr;
  if (m_pool) {
    // Built from the bottom up, as each part refers to earlier ones: the engine to the pool, the
    // step to the facts, the run control to the engine and the step. They must be taken down in
    // the opposite order.
    m_engine = std::make_unique<Paramtuner::ParamtunerClass>(*m_pool);
    m_engine->SetProcessorCount(m_services.processors);
    m_step = std::make_unique<Paramtuner::ResultStep>(*m_facts, Paramtuner::OptimiserRunControl::kShownRows);
    m_run = std::make_unique<Paramtuner::OptimiserRunControl>(*m_engine, *m_step, [this](const std::string& line) {
      if (m_services.log) m_services.log(line);
    });
    m_run->StartResultThread();
  }
  auto* about = new QAction(QString::fromUtf8("关于 paramtuner(&A)..."), this);
  about->setObjectName("about");
  connect(about, &QAction::triggered, this, [this] {
    QMessageBox::about(this, QString::fromUtf8("关于 paramtuner"), QString::fromUtf8("paramtuner：策略参数优化"));
  });
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  LayoutControls();
}

CParamtunerDlg::~CParamtunerDlg() {
  m_timer1.stop();
  m_timer6001.stop();
  // The result thread is joined before the engine stops and the lists go.
  if (m_run) m_run->Close();
}

int CParamtunerDlg::GetPaneHeight() const { return Control(IDC_OPT_CURVE_PANEL)->height(); }

void CParamtunerDlg::showEvent(QShowEvent* event) {
  // Show events also come when the window is shown again, and a second initialisation would
  // overwrite what the user has typed.
  if (!m_initialised) OnInitDialog();
  QDialog::showEvent(event);
}

void CParamtunerDlg::OnInitDialog() {
  // Set before anything else, because the message box below can let events through, and a show
  // event among them must not start this method again.
  m_initialised = true;
  setWindowTitle(Q(Optimiser_WindowTitle(m_userId, m_strategy)));
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // Starting values only: ApplyInputs further down overwrites the capital, the unit and the count.
  static_cast<QLineEdit*>(Control(IDC_OPT_CAPITAL))->setText("100000");
  static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT))->setCurrentIndex(0);
  static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT))->setValue(1);
  // The strategy, then its parameters.
  const int loaded = m_services.loadStrategy ? m_services.loadStrategy(m_strategy) : -1;
  // A missing loader counts as -1. The message is kept in m_loadError, so each later OnStart
  // refuses with the same text.
  if (loaded == -1)
    m_loadError = "指标不存在,请确认!";
  else if (loaded == -2)
    m_loadError = "策略指标的版本不一致,请重新编译指标!";
  if (!m_loadError.empty()) Prompt_MessageBox(this, m_loadError, m_strategy, MB_OK);
  if (loaded == 0 && m_services.params) {
    const auto params = m_services.params();
    // The row count comes before the cells, since setItem has no effect on rows that don't exist
    // yet.
    m_paramGrid->setRowCount(static_cast<int>(params.size()));
    for (int row = 0; row < static_cast<int>(params.size()); ++row) {
      const auto& [name, value] = params[static_cast<std::size_t>(row)];
      // The three range cells start empty but exist, so the user can type into them and OnStart
      // can give them tips.
      const QString cells[5] = {Q(name), Q(value), {}, {}, {}};
      for (int c = 0; c < 5; ++c) {
        auto* cell = new CGridCell(cells[c]);
        cell->setTextAlignment(Qt::AlignCenter);
        m_paramGrid->setItem(row, c, cell);
        // Name and value stay locked; only the start, end and step columns can be edited.
        if (c < 2) m_paramGrid->SetCellReadOnly(row, c, true);
      }
    }
  }
  // The remembered inputs, or the edition's defaults.
  m_settings = {};
  // Set before loading because a failed load leaves the record as it was, so the edition's
  // contract is then what gets shown.
  m_settings.ContractDef = Paramtuner::OptimiserSettings_DefaultContract(m_services.spEdition);
  const bool fromFile = m_services.loadSettings && m_services.loadSettings(m_settings);
  // Comes before ApplyInputs, so that a remembered date past the last selectable day is held back
  // by the limit.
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
  // Index 1 stays in force when no unit matches, as with a stored period of 300 seconds.
  int unitIndex = 1;
  for (int i = 0; i < 4; ++i)
    if (kOptimiserUnitSeconds[i] == inputs.cycType) unitIndex = i;
  auto* unit = static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT));
  // Without the blocker, setCurrentIndex would run OnUnitChanged, which sets the count to the
  // unit's default. The rule is therefore applied by hand here.
  const QSignalBlocker quiet(unit);
  unit->setCurrentIndex(unitIndex);
  const Paramtuner::UnitRule rule = Paramtuner::Optimiser_UnitRule(unitIndex);
  auto* count = static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT));
  // The range must come before the value, because a spin box forces setValue into the range it has
  // at that moment.
  count->setRange(rule.minimum, rule.maximum);
  count->setSingleStep(rule.step);
  count->setValue(inputs.cycVal);
  static_cast<QLineEdit*>(Control(IDC_OPT_CAPITAL))->setText(QString::number(inputs.capital));
  const std::pair<int, std::string> dates[] = {{IDC_OPT_DATE_START, inputs.timeStart},
                                               {IDC_OPT_DATE_END, inputs.timeEnd}};
  // An empty or unreadable date leaves its box as it is, so a record without dates keeps the
  // preset day.
  for (const auto& [id, text] : dates)
    if (const QDate d = DateOf(text); d.isValid()) static_cast<QDateEdit*>(Control(id))->setDate(d);
}

void CParamtunerDlg::OnUnitChanged() {
  const int index = static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT))->currentIndex();
  const Paramtuner::UnitRule rule = Paramtuner::Optimiser_UnitRule(index);
  auto* count = static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT));
  count->setRange(rule.minimum, rule.maximum);
  count->setSingleStep(rule.step);
  // The typed count isn't carried over, since its meaning changes with the unit; the unit's own
  // default takes its place.
  count->setValue(rule.count);
}

// The stop button is always the opposite of the others. The contract field is left out because it
// stays disabled in any case, and a run reads the range cells from the copy made in OnStart.
void CParamtunerDlg::EnableInputs(bool enable) {
  for (const int id : {IDC_OPT_CAPITAL, IDC_OPT_PICK_CONTRACT, IDC_OPT_DATE_START, IDC_OPT_DATE_END,
                       IDC_OPT_CYCLE_COUNT, IDC_OPT_CYCLE_UNIT, IDC_OPT_TIME_SETTING, IDC_OPT_KLINE_RUN,
                       IDC_OPT_TICK_RUN})
    Control(id)->setEnabled(enable);
  Control(IDC_OPT_STOP)->setEnabled(!enable);
}

// Uses the contract of the last start and not the one in the field, which the picker may have
// changed since the run.
int CParamtunerDlg::PriceDecimals() const { return m_facts ? m_facts->Terms(m_runContract).priceDecimals : 0; }

// m_results is emptied first, because each of the refreshes after it reads from there.
void CParamtunerDlg::ClearShown() {
  m_results.Clear();
  m_resultsWindow->RowsChanged();
  m_resultsWindow->TradesChanged(PriceDecimals());
  RefreshCurve();
  FillReport();
}

void CParamtunerDlg::FillReport() {
  const auto& report = m_results.Shown().report;
  for (int row = 0; row < 35; ++row) {
    // Rows beyond the end of the report are blanked, so a short or empty report leaves no value of
    // the previous result standing.
    const std::string text = static_cast<std::size_t>(row) < report.size() ? report[static_cast<std::size_t>(row)] : "";
    m_reportGrid->item(row, 1)->setText(Q(text));
  }
}

void CParamtunerDlg::RefreshCurve() {
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(255, 0, 0), 0, 1, "盈亏曲线");
  const auto& points = m_results.Shown().curve;
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("Curve", points[i].value, static_cast<double>(points[i].time), i + 1 == points.size());
  m_curve->update();
}

// Order matters here: the inputs are read first, then the old results cleared, the settings saved
// and the inputs locked, and only then is the run started.
void CParamtunerDlg::OnStart(bool kLine) {
  if (!m_loadError.empty() || !m_run) {
    Prompt_MessageBox(this, m_loadError.empty() ? "优化引擎不可用" : m_loadError, "温馨提示", MB_OK);
    return;
  }
  auto* unit = static_cast<QComboBox*>(Control(IDC_OPT_CYCLE_UNIT));
  auto* count = static_cast<QSpinBox*>(Control(IDC_OPT_CYCLE_COUNT));
  const int unitSeconds = Paramtuner::Optimiser_UnitSeconds(unit->currentText().toStdString());
  const std::string contract = static_cast<QLineEdit*>(Control(IDC_OPT_CONTRACT))->text().toStdString();
  const std::string from = static_cast<QDateEdit*>(Control(IDC_OPT_DATE_START))->date().toString("yyyyMMdd").toStdString();
  const std::string to = static_cast<QDateEdit*>(Control(IDC_OPT_DATE_END))->date().toString("yyyyMMdd").toStdString();
  // toInt gives 0 for empty text, for text that isn't a whole number and for numbers beyond the
  // int range.
  const int capital = static_cast<QLineEdit*>(Control(IDC_OPT_CAPITAL))->text().toInt();
  // The grids emptied, the inputs saved, the inputs disabled.
  m_runContract = contract;
  // Needs m_runContract to be set already, since the trade grid is reset with that contract's
  // price decimals.
  ClearShown();
  m_settings.Contract = contract;
  m_settings.CycType = unitSeconds;
  m_settings.CycVal = count->value();
  m_settings.Capital = capital;
  m_settings.TimeStart = from;
  m_settings.TimeEnd = to;
  // Saved before the run is accepted, so the inputs of a refused start are remembered as well.
  if (m_services.saveSettings) m_services.saveSettings(m_settings);
  EnableInputs(false);
  m_timer1.start();

  Paramtuner::StartRequest request;
  request.kLine = kLine;
  // The cells are copied as text, with a missing cell read as empty; later edits in the grid don't
  // reach this request.
  for (int row = 0; row < m_paramGrid->rowCount(); ++row) {
    const auto text = [&](int c) {
      const QTableWidgetItem* item = m_paramGrid->item(row, c);
      return item != nullptr ? item->text().toStdString() : std::string();
    };
    request.rows.push_back({text(0), text(1), text(2), text(3), text(4)});
  }
  request.multiPeriod = m_services.isMultiPeriod && m_services.isMultiPeriod(m_strategy);
  request.settings.strCode = contract;
  request.settings.strPolicyModel = m_strategy;
  request.settings.nCycle = count->value();
  request.settings.emCycleType = unitSeconds;
  request.settings.emTradeMode = 1;
  request.settings.hrType = HIS_DATA;
  request.startDate = from;
  request.endDate = to;
  // Both bounds are local time at the start of their day: an end date of 20250630 gives the first
  // moment of that day.
  const auto seconds = [](const QDate& d) { return static_cast<std::int64_t>(d.startOfDay().toSecsSinceEpoch()); };
  request.context.capital = capital;
  request.context.start = seconds(static_cast<QDateEdit*>(Control(IDC_OPT_DATE_START))->date());
  request.context.end = seconds(static_cast<QDateEdit*>(Control(IDC_OPT_DATE_END))->date());
  request.context.strategyName = m_strategy;
  request.context.contractCode = contract;
  request.context.periodText = Paramtuner::Optimiser_PeriodText(count->value(), unitSeconds);
  // Why a row with range texts is not optimised, as its tip.
  const Paramtuner::RangeReading reading = Paramtuner::Optimiser_ReadRanges(request.rows);
  // The tips are written again at every start, so a reason from the previous attempt doesn't
  // outlive a corrected row.
  for (int row = 0; row < m_paramGrid->rowCount(); ++row)
    for (int c = 2; c < 5; ++c)
      if (QTableWidgetItem* item = m_paramGrid->item(row, c))
        item->setToolTip(Q(reading.notes[static_cast<std::size_t>(row)]));
  // Start returns an empty text when the run is accepted, otherwise the reason to show. After a
  // refusal the inputs are opened again and the completion timer isn't started.
  const std::string refused = m_run->Start(request);
  if (!refused.empty()) {
    Prompt_MessageBox(this, refused, "温馨提示", MB_OK);
    EnableInputs(true);
    return;
  }
  m_timer6001.start();
}

void CParamtunerDlg::OnProgressTimer() {
  if (!m_run) return;
  const Paramtuner::Progress p = m_run->ReadProgress();
  auto* bar = static_cast<QProgressBar*>(Control(IDC_OPT_PROGRESS));
  // The maximum is at least 1 because a range of 0 to 0 would turn the bar into a busy indicator.
  bar->setRange(0, std::max(p.total, 1));
  // QProgressBar ignores a value outside its range, so 12 done of 10 is shown as 10.
  bar->setValue(std::min(p.done, std::max(p.total, 1)));
  m_progressText->setPlainText(Q(p.text));
  // Ends only the progress polling. The finished rows are fetched by OnCompletionTimer on its own
  // timer.
  if (p.finished) {
    EnableInputs(true);
    m_timer1.stop();
  }
}

void CParamtunerDlg::OnCompletionTimer() {
  if (!m_run) return;
  // Gives nothing until the rows are ready, and the timer then simply tries again a second later.
  auto rows = m_run->Completion();
  if (!rows) return;
  m_timer6001.stop();
  // The status and the inputs as the run left them, without waiting for the next progress tick.
  if (m_timer1.isActive()) OnProgressTimer();
  // Both refreshes follow this line because the grids read the rows and trades straight from
  // m_results.
  m_results.SetRows(std::move(*rows));
  m_resultsWindow->RowsChanged();
  m_resultsWindow->TradesChanged(PriceDecimals());
}

void CParamtunerDlg::OnStop() {
  // Anything but OK leaves the run going, with both timers as they were.
  if (Prompt_MessageBox(this, "优化还没有结束,确定要停止吗?", "温馨提示", MB_OKCANCEL) != IDOK) return;
  m_timer1.stop();
  if (m_run) m_run->Stop();
  // Called by hand, as the timer is already stopped, so that the bar and the text show the state
  // after the stop. The completion timer isn't touched, so rows that Completion still hands over
  // are taken.
  OnProgressTimer();
  m_timer1.stop();
  EnableInputs(true);
}

void CParamtunerDlg::ShowResultDetails(int gridRow) {
  // The row counts from 1, and a press on the empty area arrives as -1. When Click returns false,
  // the shown trades, report and curve stay as they are.
  if (!m_step || !m_results.Click(gridRow, *m_step)) return;
  m_resultsWindow->TradesChanged(PriceDecimals());
  FillReport();
  RefreshCurve();
}

void CParamtunerDlg::SortResults(int id) {
  if (!m_results.Sort(id)) return;
  // A sort redraws all four panes, since the trades, the curve and the report are read anew from
  // Shown() after the rows have moved.
  m_resultsWindow->RowsChanged();
  m_resultsWindow->TradesChanged(PriceDecimals());
  RefreshCurve();
  FillReport();
}

bool CParamtunerDlg::SaveOptimizedParams(int gridRow) {
  const std::string text = m_results.ParamTextOf(gridRow);
  // Tested before anything is written: a row without parameter text, or a window without the file
  // service, leaves the strategy's file alone.
  if (text.empty() || !m_services.propertyFile) return false;
  return Paramtuner::Optimiser_SaveParamsToFile(m_services.propertyFile(m_strategy), text);
}

void CParamtunerDlg::LayoutControls() {
  const auto places = Optimiser_Layout(width(), height());
  for (const auto& [id, r] : places) {
    // This id stands for the same spin box as the count; placing it here would shrink the box to
    // the area of the arrows.
    if (id == IDC_OPT_CYCLE_SPIN) continue;
    QWidget* w = Control(id);
    if (w == nullptr) continue;
    if (id == IDC_OPT_CYCLE_COUNT) {
      // The box reaches from the left edge of the count to the right edge of the spin, as in the
      // constructor.
      OptRect both = r;
      both.right = Optimiser_Template().controls.at(IDC_OPT_CYCLE_SPIN).right;
      w->setGeometry(R(both));
      continue;
    }
    w->setGeometry(R(r));
  }
  const auto layout = Optimiser_Layout(width(), height());
  // The pointer is null until the constructor has made the splitter, and a layout may be asked for
  // before that.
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
    // QDialog would press its default button on Enter, so a key typed in an input field could set
    // off one of the window's actions.
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CParamtunerDlg::RaiseWindow() {
  // Brings back a minimised window first, as raising alone wouldn't restore it. The running
  // instance calls this when a notice asks for the window.
  showNormal();
  raise();
  activateWindow();
}
