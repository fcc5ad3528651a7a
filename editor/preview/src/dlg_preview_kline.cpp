/*
 * Lets the user set up a strategy evaluation, run it and look through its results in charts, tabs
 * and grids. RunEvaluation checks the fields and starts the runner and a timer; OnTimer polls
 * until the run has ended, collects trades and summary, starts the report on another thread and
 * refreshes the views. That thread reads m_trades and the runner's bars, so code that changes
 * them, or shows the report, calls WaitForReport first. The runner is reached through the global
 * Evaluation functions and the charts hold pointers into it, so Release deletes the charts before
 * it releases the runner.
 */
#include "preview/dlg_preview_kline.h"

#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>

#include "chart/chart_control.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_dialogs.h"
#include "foundation/log.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "foundation/window_message.h"
#include "preview/chart_host.h"
#include "preview/host_results_lock.h"
#include "preview/indicator_styles.h"
#include "preview/preview_indicators.h"
#include "preview/result_list.h"
#include "reports/bookingstream.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "reports/preview_summary.h"
#include "reports/probability.h"
#include "strategyhost/evaluation.h"
#include "strategyhost/host.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

// `work` on a thread of its own; without a thread to be had, where its
// result is first asked for.
template <class Work>
std::future<void> Launch(Work work) {
  // std::async throws system_error when it can't start a thread. The deferred form runs the work
  // inside the first get() or wait(), and never if nobody asks, so whoever holds the future has to
  // call get(): WaitForReport does so for the report and the report job for its analysis.
  try {
    return std::async(std::launch::async, work);  // a copy: `work` stays whole for the fall-back
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(work));
  }
}

QString Q(const std::string& t) { return QString::fromStdString(t); }
// Goes by width and height, because QRect's two-corner form counts the far corner as inside and
// would come out one pixel larger each way.
QRect ToQRect(const gdi::RECT& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The position in this list is the unitIndex of PreviewFields, with minutes at 1 as the starting
// choice. The text, leading space included, is what OnCycleUnitChanged hands to
// PreviewSettings::SpinFor.
constexpr const char* kUnits[] = {" 秒", " 分钟", " 小时", " 日"};
// The summary's value columns at the start (a value column widens to its texts).
constexpr int kSummaryValueWidth = 130;
constexpr const char* kHint = "温馨提示";
// A COLORREF keeps red in its lowest byte: 0xEC is 236, 0xE9 is 233 and 0xD9 is 217, the reverse
// of the usual web order.
constexpr gdi::COLORREF kPaneColour = 0xD9E9EC;  // RGB(236, 233, 217)

// A date picker's day as seconds (local midnight) and back.
std::int64_t DaySeconds(const QDate& d) {
  return Time_StringToTime(d.toString("yyyy-MM-dd").toStdString() + " 00:00:00", 0);
}
// The text has to come back as yyyy-MM-dd; one that doesn't match gives an invalid QDate.
QDate DateOf(std::int64_t t) { return QDate::fromString(Q(Time_TimeToString(t, 1)), "yyyy-MM-dd"); }

// An indicator the preview added carries the catalogue's display name of its
// indicator name (the name itself when the catalogue has none).
void NameAfterCatalogue(IndicatorInfo& info, const std::string& name, const std::vector<IndicatorEntry>& catalogue) {
  // The first entry with this name wins, in the order of the groups and of the entries within
  // them.
  const std::string display = [&] {
    for (const IndicatorEntry& g : catalogue)
      for (const IndicatorFileInfo& e : g.list)
        if (e.name == name) return e.displayName;
    return name;
  }();
  // snprintf cuts a long name to the size of chName and still ends it with a zero.
  std::snprintf(info.chName, sizeof info.chName, "%s", display.c_str());
}

}  // namespace

CDlgPreViewKline::CDlgPreViewKline(PreviewServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_endDate(0), m_resultsLock(std::make_unique<HostResultsLock>()) {
  // Now() reads the clock in m_services, so the end date gets its real value in the body, when all
  // members exist, and the 0 above is only a placeholder.
  m_endDate = PreviewEndDate(Now());
  setObjectName("CDlgPreViewKline");
  setWindowTitle("预览");
  resize(1200, 800);
  m_timer.setObjectName("timer_1800");
  m_timer.setInterval(PreviewRun::kTimerMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(PreviewRun::kTimerId); });
  BuildControls();
  // Messages from the charts and the grids arrive through the bus. A cursor notice is answered
  // with 1 even if its record holds no time pair; a stepped spin cell goes to OnParamStepped and
  // is answered with 0. The handler captures this, so the destructor must detach it.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_CHART_NOTICE && m.code == kNoticeCursorTime) {
      // The notice carries a copy of the chart's record, its time whole.
      if (const auto* n = m.Payload<ChartNotice>())
        if (const auto* t = std::get_if<CursorTimePair>(&n->record)) OnChartCursor(t->barTime);
      return 1;
    }
    if (m.message == WND_GRID_NOTIFY) {
      if (const auto* n = m.Payload<NM_GRIDVIEW>(); n && n->code == GVN_SPIN_STEPPED) OnParamStepped();
      return 0;
    }
    return 0;
  });
}

// Detaching comes first, so that no message reaches the dialog while Release takes the charts and
// the runner away. m_curvePage is null if the dialog was never shown. After a close, Release has
// already run and returns at once.
CDlgPreViewKline::~CDlgPreViewKline() {
  WindowBus::Instance().Detach(this);
  if (m_curvePage) WindowBus::Instance().Detach(m_curvePage);
  Release();
}

std::int64_t CDlgPreViewKline::Now() const {
  return m_services.now ? m_services.now() : static_cast<std::int64_t>(std::time(nullptr));
}

// Files the widget under its id, replacing an earlier one with the same id, and names it after
// that id: 1001 gives "ctrl_1001". Callers cast the result of Add and Control back to the concrete
// class without a check, so an id has to keep the class it was made with.
QWidget* CDlgPreViewKline::Add(int id, QWidget* w) {
  w->setObjectName(QString("ctrl_%1").arg(id));
  m_controls[id] = w;
  return w;
}

// Null for an id not yet added. The group boxes and the time line are added in InitSidePanes, so
// they can't be fetched before the first show.
QWidget* CDlgPreViewKline::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CDlgPreViewKline::BuildControls() {
  // The settings in two rows along the top (y 3..49), above the chart.
  int x = 10, y = 3;
  // label and place share x and y as a running pen. A label moves it by its width, a field by its
  // width plus a gap of 6: the first label at 10 is 56 wide, so the capital field starts at 66
  // and, being 86 wide, leaves the pen at 158. The second row starts by setting x and y again.
  auto label = [this, &x, &y](const char* text, int width) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, width, 22);
    x += width;
  };
  auto place = [&x, &y](QWidget* w, int width) {
    w->setGeometry(x, y, width, 22);
    x += width + 6;
  };
  label("初始资金", 56);
  place(Add(IDC_CAPITAL, new QLineEdit("100000000", this)), 86);
  label("测试品种", 56);
  auto* code = static_cast<QLineEdit*>(Add(IDC_CODE, new QLineEdit(this)));
  code->setReadOnly(true);
  code->setAlignment(Qt::AlignCenter);
  place(code, 70);
  auto* pick = static_cast<QPushButton*>(Add(IDC_PICK, new QPushButton("...", this)));
  place(pick, 26);
  place(Add(IDC_LOCK_CODE, new QCheckBox("保存合约", this)), 76);
  label("评测时间", 56);
  auto* start = static_cast<QDateEdit*>(Add(IDC_START, new QDateEdit(this)));
  auto* end = static_cast<QDateEdit*>(Add(IDC_END, new QDateEdit(this)));
  for (QDateEdit* d : {start, end}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("yyyy-MM-dd");
    d->setDate(DateOf(Now()));
  }
  // calendarWidget() is null unless the calendar popup is on, so the loop above has to run first.
  // The filter turns the popup's show and hide into drop-down and close-up.
  end->calendarWidget()->installEventFilter(this);
  place(start, 100);
  label("至", 16);
  place(end, 100);
  x = 10;
  y = 27;
  label("K线周期", 56);
  auto* cycle = static_cast<QSpinBox*>(Add(IDC_CYCLE, new QSpinBox(this)));
  cycle->setRange(1, 120);  // the minutes' range from the start
  place(cycle, 56);
  auto* unit = static_cast<QComboBox*>(Add(IDC_UNIT, new QComboBox(this)));
  for (const char* u : kUnits) unit->addItem(u);
  unit->setCurrentIndex(1);
  place(unit, 66);
  place(Add(IDC_LOCK_CYCLE, new QCheckBox("保存周期", this)), 76);
  const std::pair<int, const char*> buttons[] = {{IDC_KLINE_TEST, "K线回测"}, {IDC_TICK_TEST, "逐笔回测"},
                                                 {IDC_STOP, "停止"},        {IDC_SAVE, "保存配置"},
                                                 {IDC_DELETE, "删除配置"}};
  for (const auto& [id, text] : buttons) place(Add(id, new QPushButton(text, this)), 64);
  label("评测进度", 56);
  auto* progress = static_cast<QProgressBar*>(Add(IDC_PROGRESS, new QProgressBar(this)));
  progress->setStyleSheet("QProgressBar::chunk { background: rgb(0,255,0); }");
  progress->setTextVisible(false);
  // The progress bar starts here. LayoutPanes divides the rest of the row between it and its text
  // whenever the window is resized.
  m_progressLeft = x;
  Add(IDC_PROGRESS_TEXT, new QLabel(this));

  // The signals are connected after the starting values are set, so filling the boxes above runs
  // neither OnCycleUnitChanged nor the end date's check.
  connect(pick, &QPushButton::clicked, this, [this] { OnSelectContract(); });
  connect(unit, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnCycleUnitChanged(); });
  connect(end, &QDateEdit::dateChanged, this, [this] { OnEndDateChanged(); });
  connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, [this] { OnSaveConfig(); });
  connect(static_cast<QPushButton*>(Control(IDC_DELETE)), &QPushButton::clicked, this, [this] { OnDeleteConfig(); });
  connect(static_cast<QPushButton*>(Control(IDC_STOP)), &QPushButton::clicked, this, [this] { OnStop(); });
  connect(static_cast<QPushButton*>(Control(IDC_KLINE_TEST)), &QPushButton::clicked, this, [this] { RunEvaluation(1); });
  connect(static_cast<QPushButton*>(Control(IDC_TICK_TEST)), &QPushButton::clicked, this, [this] { RunEvaluation(0); });
}

// Makes the settings for the strategy and sees that the runner holds it. The wait comes first
// because the report thread may still be reading bars of a runner that is about to be deleted.
void CDlgPreViewKline::SetStrategy(const std::string& name) {
  WaitForReport();
  m_strName = name;
  m_settings = std::make_unique<PreviewSettings>(m_services.userFile, m_services.strategyFile, name,
                                                 m_services.foreignFutures, m_services.codeName);
  m_settings->Load();
  std::vector<AutoTradeParam> runners;
  Evaluation_GetAllParam(runners);
  // A first runner that already holds this strategy is kept as it is, though the settings were
  // loaded afresh. One with another strategy is deleted before the new one is made.
  if (!runners.empty() && runners.front().strPolicyModel == name) return;
  if (!runners.empty()) Evaluation_DeleteFirst();
  const int result = Evaluation_CreatModal(m_settings->Request());
  if (result == -1) Prompt_MessageBox(this, "指标不存在,请确认!", name, MB_OK);
  else if (result == -2) Prompt_MessageBox(this, "策略指标的版本不一致,请重新编译指标!", name, MB_OK);
}

// The controls that depend on the runner are built on the first show. OnInitDialog raises
// m_bLayoutReady at its end, so later shows skip it.
void CDlgPreViewKline::showEvent(QShowEvent* event) {
  if (!m_bLayoutReady) OnInitDialog();
  QDialog::showEvent(event);
}

void CDlgPreViewKline::OnInitDialog() {
  if (!m_settings) SetStrategy(m_strName);
  if (const QScreen* screen = this->screen()) {
    const QRect avail = screen->availableGeometry();
    // Just the size of the fitted rectangle is used; the window's position isn't changed here.
    const gdi::RECT fit = PreviewLayout_FitToScreen({x(), y(), x() + width(), y() + height()}, avail.width(),
                                                    avail.height());
    resize(fit.Width(), fit.Height());
  }
  setWindowTitle(Q("策略评测-" + m_strName));
  m_layout.Compute({0, 0, width(), height()});
  InitCharts();
  CreateResultTabs();
  // The parameters of the first runner's strategy.
  std::vector<std::pair<std::string, std::string>> params;
  Evaluation_GetParams(params);
  m_panes.SetParams(std::move(params));
  // Runs after SetParams, because FillParamGrid takes its rows from m_panes.
  InitSidePanes();
  // The edge bars.
  m_upDown = new CAdjustEdgeCtrl("UpDownEdge", this, ControlVariant::StrategyEditor);
  m_upDown->SetOrientation(0);
  m_lr = new CAdjustEdgeCtrl("LrEdge", this, ControlVariant::StrategyEditor);
  m_lr->SetOrientation(1);
  for (CAdjustEdgeCtrl* e : {m_upDown, m_lr}) {
    e->SetColor(kPaneColour);
    SetControlId(*e, 0xffff);
    e->installEventFilter(this);  // the guide lines follow the drag's cursor
    e->show();
  }
  static_cast<QLabel*>(Control(IDC_TIME_LINE))->setText("时间：");
  auto* cycle = static_cast<QSpinBox*>(Control(IDC_CYCLE));
  cycle->setValue(1);
  ShowTestSettings();
  // The indicators the user keeps on the preview, added to the runner again.
  if (m_services.previewIndicators && Evaluation_RunnerCount() > 0) {
    const std::vector<IndicatorEntry> catalogue = Catalogue();
    for (const std::string& name : m_services.previewIndicators()) {
      // A name the runner can't add gives null and is passed over. For the others the display name
      // and styles are set before the charts receive the pointer, and m_added records them.
      if (IndicatorInfo* info = Evaluation_AddIndicator(name)) {
        NameAfterCatalogue(*info, name, catalogue);
        Preview_ApplyIndicatorStyles(*info);
        m_added.push_back(name);
        for (CQRXStockGraphCtrl* c : m_charts) c->m_graph.AddKlineIndicator(info, m_settings->Request().strCode);
      }
    }
  }
  // LayoutPanes uses the tabs, grids and edge bars without testing for null, so the flag goes up
  // only when all of them exist. A resize event during the build returns early.
  m_bLayoutReady = true;
  LayoutPanes();
}

void CDlgPreViewKline::InitCharts() {
  ChartSetup setup;
  setup.variant = ChartVariant::Editor;
  // The chart gets a plain pointer to a lock this dialog owns. That holds because Release, called
  // in the destructor's body, deletes the charts before the members are destroyed.
  setup.resultsLock = m_resultsLock.get();
  auto* chart = new CQRXStockGraphCtrl(this, setup);
  chart->setObjectName("StockGraph");
  SetControlId(*chart, 11001);
  chart->SetGraphType(0);
  chart->FitTimeAxisToLabels();  // the margins stay fixed; the time labels whole
  m_charts.push_back(chart);
  // The chart of the default contract in 1-minute bars, the runner's K-line
  // and its strategy on it.
  PolicyIndicatorInfo info;
  const bool runner = Evaluation_GetIndicatorInfo(info);
  // The configured contract comes first, then the runner's own. With neither the code is empty and
  // the chart is left without bars.
  const std::string code = !m_services.defaultChartCode.empty() ? m_services.defaultChartCode
                           : runner                             ? info.strCode
                                                                : std::string();
  if (!code.empty()) Preview_BindChart(*chart, code, 1, 60);
  if (runner) {
    if (info.klineIndicatorInfo) chart->SetChiefIndicator(info.klineIndicatorInfo, code);
    if (info.indicatorInfo) chart->m_graph.AddKlineIndicator(info.indicatorInfo, code);
  }
  chart->show();
}

void CDlgPreViewKline::CreateResultTabs() {
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("resultTabs");
  SetControlId(*m_tabs, IDC_RESULT_TABS);
  m_tabs->setTabPosition(QTabWidget::South);
  m_summaryGrid = new CGridCtrl(m_tabs);
  m_summaryGrid->setObjectName("summaryGrid");
  m_summaryGrid->SetEditable(false);
  m_summaryGrid->SetFixedRowCount(0);
  m_summaryGrid->verticalHeader()->hide();
  m_summaryGrid->verticalHeader()->setDefaultSectionSize(22);
  m_summaryGrid->setRowCount(kSummaryRows);
  // Each summary column takes two grid columns, its label at c * 2 and its value at c * 2 + 1, so
  // summary column 1 is at 2 and 3. Every cell gets an item here, because FillSummaryGrid writes
  // into the items without testing for null.
  m_summaryGrid->setColumnCount(kSummaryColumns * 2);
  for (int c = 0; c < kSummaryColumns * 2; ++c) m_summaryGrid->setColumnWidth(c, c % 2 == 0 ? 95 : kSummaryValueWidth);
  for (int r = 0; r < kSummaryRows; ++r)
    for (int c = 0; c < kSummaryColumns; ++c) {
      m_summaryGrid->setItem(r, c * 2, new QTableWidgetItem(Q(EvaluationSummaryLabel(r, c))));
      m_summaryGrid->setItem(r, c * 2 + 1, new QTableWidgetItem(QString()));
    }
  // The last label and value cells are joined into one, where FillSummaryGrid writes how the run
  // ended.
  m_summaryGrid->setSpan(kSummaryRows - 1, kSummaryColumns * 2 - 2, 1, 2);
  m_tabs->addTab(m_summaryGrid, ResultTabs::kTabs[0]);
  m_curve = new CQXCurveCtrlEx(m_tabs);
  m_curve->setObjectName("Curve");
  SetControlId(*m_curve, 11002);
  m_curve->SetColors(0xD9E9EC, 0, 0, 0xFF0000);
  CurveSettings& plot = m_curve->Settings();
  plot.marginLeft = 50;
  plot.marginTop = 30;
  plot.marginRight = 20;
  plot.marginBottom = 30;
  m_curveTip.SetClock([this] { return Now(); });
  m_curve->SetHoverTip([this](double value, double time) { return m_curveTip.Tip(value, time); });
  m_tabs->addTab(m_curve, ResultTabs::kTabs[1]);
  // The curve tells its parent, the tab's page stack, of a double-click.
  m_curvePage = m_curve->parentWidget();
  // addTab has already moved the curve under the tab widget's page stack, so m_curvePage is that
  // stack and not m_tabs. It's a second subscription and needs its own detach in the destructor.
  WindowBus::Instance().Attach(m_curvePage, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_NOTIFY) OnCurveNotify(m.code);
    return 0;
  });
  // The four list tabs share one grid: it moves to the page shown.
  for (std::size_t t = 2; t < ResultTabs::kTabs.size(); ++t) {
    auto* page = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the first of these pages gets the grid now. The others have an empty layout that
    // ShowListForTab adds the grid to when their tab is chosen.
    if (!m_list) {
      m_list = new ResultListView(m_results, page);
      SetControlId(*m_list, IDC_LIST);
      layout->addWidget(m_list);
    }
    m_tabs->addTab(page, ResultTabs::kTabs[t]);
  }
  m_tabs->setCurrentIndex(1);
  m_tabs->setCurrentIndex(0);
  // Connected after the two index changes above, so they don't trigger it; the call below does the
  // first filling.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this] { ShowListForTab(); });
  // The view counts rows from 0 and OnTradeRowClicked from 1.
  connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& at) { OnTradeRowClicked(at.row() + 1); });
  ShowListForTab();
  auto* detail = new QPushButton("评测详情", m_tabs);
  detail->setObjectName("ctrl_1");
  detail->setGeometry(450, 1, 80, 20);  // beside the tabs once laid out
  // The wait lets the background booking finish before a view of the report opens, so that it
  // can't meet a half-written record.
  connect(detail, &QPushButton::clicked, this, [this] {
    WaitForReport();
    if (m_services.openReportView) m_services.openReportView(this);
  });
  detail->show();
  m_detail = detail;
  m_tabs->show();
}

// Runs on a tab change and whenever the results change. The rows of tab 2 are built on the window
// thread, while those from 3 on come from the background job, so choosing one of them can block
// until that job is done.
void CDlgPreViewKline::ShowListForTab() {
  if (!m_tabs || !m_list) return;
  const int index = m_tabs->currentIndex();
  if (index < 0) return;
  const std::string label = m_tabs->tabText(index).toStdString();
  if (index >= 3) WaitForReport();  // the report's and the probability analysis's tabs
  if (index >= 2) {
    QWidget* page = m_tabs->widget(index);
    if (m_list->parentWidget() != page) {
      m_list->setParent(page);
      page->layout()->addWidget(m_list);
    }
    // setParent hides a widget as it moves it, so the grid has to be shown again each time it
    // changes page.
    m_list->show();
  }
  if (m_results.ShowListForTab(label, EvaluationReport::Instance(), ProbabilityAnalysis::Instance())) m_list->LayOut();
}

void CDlgPreViewKline::InitSidePanes() {
  auto* params = new QGroupBox("参数", this);
  Add(IDC_PARAM_GROUP, params);
  auto* data = new QGroupBox("策略数据", this);
  Add(IDC_DATA_GROUP, data);
  Add(IDC_TIME_LINE, new QLabel("时间", this));
  m_paramGrid = new CNoteListEx(this);
  m_paramGrid->setObjectName("paramGrid");
  SetControlId(*m_paramGrid, 11006);
  m_paramGrid->SetFixedRowCount(1);
  m_paramGrid->verticalHeader()->hide();
  m_paramGrid->verticalHeader()->setDefaultSectionSize(22);
  m_paramGrid->setColumnCount(2);
  m_paramGrid->setHorizontalHeaderLabels({"名称", "数值"});
  m_paramGrid->setColumnWidth(0, 80);
  m_paramGrid->setColumnWidth(1, 115);
  FillParamGrid();
  m_infoGrid = new CNoteListEx(this);
  m_infoGrid->setObjectName("infoGrid");
  SetControlId(*m_infoGrid, 11007);
  m_infoGrid->SetEditable(false);
  m_infoGrid->SetFixedRowCount(1);
  m_infoGrid->verticalHeader()->hide();
  m_infoGrid->verticalHeader()->setDefaultSectionSize(22);
  m_infoGrid->setColumnCount(1);
  m_infoGrid->setHorizontalHeaderLabels({"策略信息"});
  m_infoGrid->setColumnWidth(0, 195);
  for (QWidget* w : {static_cast<QWidget*>(params), static_cast<QWidget*>(data), Control(IDC_TIME_LINE),
                     static_cast<QWidget*>(m_paramGrid), static_cast<QWidget*>(m_infoGrid)})
    w->show();
}

void CDlgPreViewKline::FillParamGrid() {
  const auto& params = m_panes.Params();
  m_paramGrid->setRowCount(static_cast<int>(params.size()));
  for (std::size_t k = 0; k < params.size(); ++k) {
    const int row = static_cast<int>(k);
    auto* name = new QTableWidgetItem(Q(params[k].first));
    // The name is fixed and the value can be edited. The rows stand in parameter order, which
    // RunEvaluation and OnParamStepped rely on when they read column 1 back by position.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    m_paramGrid->setItem(row, 0, name);
    m_paramGrid->setItem(row, 1, new QTableWidgetItem(Q(params[k].second)));
    m_paramGrid->SetCellType<CGridCellSpin>(row, 1);
  }
}

void CDlgPreViewKline::ShowTestSettings() {
  if (!m_settings) return;
  const PreviewFields f = m_settings->Show(Now());
  static_cast<QLineEdit*>(Control(IDC_CODE))->setText(Q(f.code));
  static_cast<QLineEdit*>(Control(IDC_CAPITAL))->setText(Q(f.capital));
  {
    // Without the blocker the new index would run OnCycleUnitChanged, which puts its own range,
    // step and value into the cycle box.
    const QSignalBlocker quiet(Control(IDC_UNIT));
    static_cast<QComboBox*>(Control(IDC_UNIT))->setCurrentIndex(f.unitIndex);
  }
  // setValue keeps to the box's range. A text without a leading number reads as 0 and is raised to
  // the lower bound, 1 in the range set at the start.
  static_cast<QSpinBox*>(Control(IDC_CYCLE))->setValue(std::atoi(f.cycle.c_str()));
  if (f.showDates) {
    // A stored end date mustn't start the interactive check and its prompt, so the signal is held
    // back and the date is given to m_endDate directly.
    const QSignalBlocker quiet(Control(IDC_END));
    static_cast<QDateEdit*>(Control(IDC_START))->setDate(DateOf(f.startDate));
    static_cast<QDateEdit*>(Control(IDC_END))->setDate(DateOf(f.endDate));
    m_endDate.Check(f.endDate, Now());
  }
  static_cast<QCheckBox*>(Control(IDC_LOCK_CODE))->setChecked(f.lockCode);
  static_cast<QCheckBox*>(Control(IDC_LOCK_CYCLE))->setChecked(f.lockCycle);
}

// Reads the controls as they stand, without checking. Both dates become local midnight in seconds,
// and the capital stays text until PreviewRun::Check looks at it.
PreviewFields CDlgPreViewKline::Fields() const {
  PreviewFields f;
  f.code = static_cast<QLineEdit*>(Control(IDC_CODE))->text().toStdString();
  f.capital = static_cast<QLineEdit*>(Control(IDC_CAPITAL))->text().toStdString();
  f.startDate = DaySeconds(static_cast<QDateEdit*>(Control(IDC_START))->date());
  f.endDate = DaySeconds(static_cast<QDateEdit*>(Control(IDC_END))->date());
  f.cycle = std::to_string(static_cast<QSpinBox*>(Control(IDC_CYCLE))->value());
  f.unitIndex = static_cast<QComboBox*>(Control(IDC_UNIT))->currentIndex();
  f.lockCode = static_cast<QCheckBox*>(Control(IDC_LOCK_CODE))->isChecked();
  f.lockCycle = static_cast<QCheckBox*>(Control(IDC_LOCK_CYCLE))->isChecked();
  return f;
}

void CDlgPreViewKline::OnSaveConfig() {
  if (!m_settings) return;
  const PreviewFields f = Fields();
  // The strategy file is written first. If that fails, the method returns before marking the
  // configuration as modified and before saving the user's settings.
  if (!m_settings->SaveIntoStrategy(f, m_panes.Params(), Now())) {
    Prompt_MessageBox(this, "配置没有保存：" + m_settings->StrategyFile() + " 无法写入", kHint, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  File_SetConfigModify(CFuturesInstrumentInfo::GetUserId(), m_strName);
  Prompt_MessageBox(this,
                    "保存配置成功。\n\r\n\r注：此功能会把合约（需选择）周期（需选择）和策略参数保存到策略里面，在实盘运行策略的"
                    "时候合约、周期和参数将会按照保存的值显示，并且不能任意修改，如需修改，请删除配置再重新修改相关参数。",
                    m_strName, MB_OK);
  m_settings->SaveUser(f);
}

void CDlgPreViewKline::OnDeleteConfig() {
  if (m_settings && m_settings->DeleteStrategyConfig())
    Prompt_MessageBox(this, "已删除", kHint, MB_OK | MB_ICONINFORMATION);
}

void CDlgPreViewKline::OnSelectContract() {
  if (!m_services.pickContract || !m_settings) return;
  std::string code, name;
  // Cancelling the choice leaves both the box and the settings as they were.
  if (!m_services.pickContract(this, code, name)) return;
  static_cast<QLineEdit*>(Control(IDC_CODE))->setText(Q(code));
  // The box and the settings have to change together: Fields() takes the code from the box, but
  // RunEvaluation takes it from the settings' request.
  m_settings->SetContract(code, name);
}

void CDlgPreViewKline::OnCycleUnitChanged() {
  auto* unit = static_cast<QComboBox*>(Control(IDC_UNIT));
  if (unit->currentIndex() < 0) return;
  const CycleSpin s = PreviewSettings::SpinFor(unit->currentText().toStdString());
  auto* cycle = static_cast<QSpinBox*>(Control(IDC_CYCLE));
  cycle->setSingleStep(s.step);
  // The range is set before the value, because setValue would otherwise be cut to the range of the
  // unit chosen before.
  cycle->setRange(s.lower, s.upper);
  cycle->setValue(s.position);
}

void CDlgPreViewKline::OnEndDropDown() { m_endDate.DropDown(); }

// Called when the calendar closes, and for a date change that m_endDate wants checked. An accepted
// date repaints the charts. A refused one brings up the prompt and then the last accepted date,
// with the signal blocked so that putting it back doesn't start another check.
void CDlgPreViewKline::OnEndCloseUp() {
  auto* end = static_cast<QDateEdit*>(Control(IDC_END));
  if (m_endDate.CloseUp(DaySeconds(end->date()), Now())) {
    for (CQRXStockGraphCtrl* c : m_charts) c->update();
    return;
  }
  Prompt_MessageBox(this, "日期不能大于今天！", kHint, MB_OK | MB_ICONEXCLAMATION);
  const QSignalBlocker quiet(end);
  end->setDate(DateOf(m_endDate.LastAccepted()));
}

void CDlgPreViewKline::OnEndDateChanged() {
  // The box can report a change while its calendar is open. m_endDate is told of the drop-down and
  // the close-up, and decides whether this change is checked now.
  if (m_endDate.ChangeNeedsCheck()) OnEndCloseUp();
}

// Notes the cursor during a drag on an edge bar, in screen coordinates, for AdjustEdge and
// AdjustEdgeLr to place their guide lines. It only observes: the event goes on to the base class,
// so the bars and the calendar still handle it.
bool CDlgPreViewKline::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_upDown || watched == m_lr) &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
       event->type() == QEvent::MouseButtonRelease))
    m_edgeCursor = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  auto* end = static_cast<QDateEdit*>(Control(IDC_END));
  if (end && watched == end->calendarWidget()) {
    if (event->type() == QEvent::Show) OnEndDropDown();
    if (event->type() == QEvent::Hide) OnEndCloseUp();
  }
  return QDialog::eventFilter(watched, event);
}

void CDlgPreViewKline::OnStop() {
  // Once a run: the runners end, the buttons come back; the next tick shows what was found.
  if (!m_run.Stop()) return;
  Evaluation_StopAll();
  EnableTestButtons(true);
}

// ---- the quick evaluation ----

void CDlgPreViewKline::EnableTestButtons(bool enable) {
  // The stop button isn't in this list and stays enabled. Saving and deleting are locked during a
  // run along with the two test buttons.
  for (int id : {IDC_KLINE_TEST, IDC_TICK_TEST, IDC_SAVE, IDC_DELETE}) Control(id)->setEnabled(enable);
}

// Makes the prompt on first use and centres the decision on the chart area: when
// PreviewLayout_CuePlace says it isn't to be shown there, it stays hidden even if show is true.
void CDlgPreViewKline::ShowBusyPrompt(bool show) {
  if (!m_cue) {
    m_cue = new CEsCueDlg(this);
    m_cue->setObjectName("busyPrompt");
    m_cue->SetCueText(kBusyText);
    m_cue->adjustSize();
  }
  const PreviewCuePlace p =
      PreviewLayout_CuePlace(m_layout.m_rc[PreviewLayout::kCharts], m_cue->width(), m_cue->height());
  m_cue->move(p.rc.left, p.rc.top);
  m_cue->setVisible(show && p.shown);
  if (show) m_cue->raise();
}

// kind is 1 for a run over K-line bars and 0 for one over ticks. The fields are gathered and
// checked before the request, the trades or the results are touched, so a refused run leaves the
// earlier results on view. After that the runner gets its settings, then the watch, then the
// start.
void CDlgPreViewKline::RunEvaluation(int kind) {
  if (!m_settings || m_run.Running()) return;
  // The trades are cleared and the runner restarted below, and the report thread may still be
  // reading both.
  WaitForReport();
  PreviewRunFields f;
  for (int r = 0; r < m_paramGrid->rowCount(); ++r) {
    const QTableWidgetItem* cell = m_paramGrid->item(r, 1);
    // A missing cell still adds an empty text, so that each text keeps the position of its
    // parameter.
    f.gridTexts.push_back(cell ? cell->text().toStdString() : std::string());
  }
  const PreviewFields fields = Fields();
  f.start = fields.startDate;
  f.end = fields.endDate;
  f.capital = fields.capital;
  f.code = m_settings->Request().strCode;
  f.cycleCount = std::atoi(fields.cycle.c_str());
  f.unitIndex = fields.unitIndex;
  for (CQRXStockGraphCtrl* c : m_charts) c->ResetPlayCursor();
  PreviewRunOrder order;
  order.cycleUnit = m_settings->Request().emCycleType;
  const PreviewRun::HasTradeDays calendar =
      m_services.hasTradeDays ? m_services.hasTradeDays
                              : [](const std::string& code, const std::string& start, const std::string& end) {
                                  return CFuturesInstrumentInfo::HasValidTradeDays(code, start, end);
                                };
  const PreviewRefusal refusal = PreviewRun::Check(f, Now(), m_panes, calendar, kind == 1, order);
  if (refusal) {
    Prompt_MessageBox(this, refusal.text, refusal.caption, refusal.warning ? MB_OK | MB_ICONEXCLAMATION : MB_OK);
    return;
  }
  // The request is written only now that the check has passed. m_runInfo keeps the run's own
  // contract, dates and cycle, because the fields may be changed before the results are drawn.
  AutoTradeParam& request = m_settings->Request();
  request.nCycle = order.cycleCount;
  request.emCycleType = order.cycleUnit;
  m_runInfo = {};
  m_runInfo.capital = order.capital;
  m_runInfo.testStart = f.start;
  m_runInfo.testEnd = f.end;
  m_runInfo.strategyName = m_strName;
  m_runInfo.contractCode = request.strCode;
  m_runInfo.cycleCount = order.cycleCount;
  m_runInfo.cycleUnit = order.cycleUnit;
  InstrumentDetailInfo detail;
  // An unknown contract counts as 0 here. The number is kept for BuildTradeRows when the run has
  // ended.
  m_nReserveNum = CFuturesInstrumentInfo::GetCodeInfo(request.strCode, detail) ? detail.nReserveNum : 0;
  Evaluation_SetVar(order.values);
  Evaluation_ApplySettings(request);
  // The booking of an earlier run goes first. A tick run, or a watch the runner doesn't accept,
  // then leaves m_beside null and BuildReport books the whole run itself.
  m_beside.reset();
  if (order.barsMode) BookBeside(request);
  Evaluation_StartAll(order.startText, order.endText, order.capital, order.barsMode);
  // The run took its watch at its start; the runner's next run has none.
  Evaluation_SetWalkWatch(0, nullptr);
  // While it runs the previous results go; the report and the probability
  // analysis stay.
  m_trades.clear();
  // With trades, result and note empty, the calls below blank the summary, the curve and the trade
  // rows.
  m_result = {};
  m_endNote.clear();
  m_results.ClearTradeRows();
  FillSummaryGrid();
  ShowMoneyCurve();
  ShowListForTab();
  EnableTestButtons(false);
  ShowBusyPrompt(true);
  m_run.Started();
  m_settings->SaveUser(fields);
  int done = 0, total = 0;
  WideString text;
  Evaluation_GetProgress(done, total, text);
  static_cast<QLabel*>(Control(IDC_PROGRESS_TEXT))->setText(QString::fromStdU16String(text));
  auto* bar = static_cast<QProgressBar*>(Control(IDC_PROGRESS));
  // A range of 0 to 0 would turn the bar into a busy animation, so an unknown total counts as 1.
  bar->setRange(0, std::max(total, 1));
  bar->setValue(0);
  m_timer.start();
}

void CDlgPreViewKline::OnTimer(int id) {
  if (id != PreviewRun::kTimerId) return;
  int done = 0, total = 0;
  WideString text;
  Evaluation_GetProgress(done, total, text);
  auto* bar = static_cast<QProgressBar*>(Control(IDC_PROGRESS));
  auto* label = static_cast<QLabel*>(Control(IDC_PROGRESS_TEXT));
  label->setText(QString::fromStdU16String(text));
  // QProgressBar ignores a value above its maximum, so a count that outgrows the total read at the
  // start is held at the full bar.
  bar->setValue(std::min(done, bar->maximum()));
  // Until the run is over, a tick only updates the progress. Past this line the results are
  // collected once, with the timer stopped.
  if (!m_run.Tick(Evaluation_IsAllStopped())) return;
  m_timer.stop();
  // How the run ended, as the runner says.
  std::string why;
  // Without a runner there's no state to ask for, and the run counts as complete.
  const EvaluationRunState state =
      Evaluation_RunnerCount() > 0 ? Evaluation_GetRunState(0, why) : EvaluationRunState::Complete;
  // A failed run also names the files it skipped, each added as "；file（reason）" after the runner's
  // own text.
  if (state == EvaluationRunState::Failed)
    for (const auto& [file, wrong] : Evaluation_GetSkippedFiles(0)) why += "；" + file + "（" + wrong + "）";
  m_endNote = PreviewRun_EndNote(state, why);
  ShowEvaluationResult();
  if (!m_trades.empty()) {
    // The facts the report was booked with beside the run, when it was.
    const std::string& code = m_trades.front().strCode;
    const ContractFacts* beside = BesideFacts(code);
    std::optional<SnapshotContractFacts> own;
    // Facts are built here only when no booking beside the run has them for this contract. own
    // holds them, and the plain pointer stays good because own lives to the end of this block.
    if (beside == nullptr) beside = &own.emplace(std::vector<std::string>{code});
    m_result = CalEvaluationResult(m_trades, m_runInfo, *beside);
    // The report and the probability analysis (with the fees just written
    // into the kept trades) before the list tabs show them.
    BuildReport();
    // The report thread is reading m_trades by now, so from BuildReport until the next
    // WaitForReport the list must not be changed.
    m_results.BuildTradeRows(m_trades, m_result.rowPoints, m_result.rowMoney, m_nReserveNum);
  }
  RefreshAfterEvaluation();
  EnableTestButtons(true);
  ShowBusyPrompt(false);
  bar->setValue(0);
  label->setText(Q(m_endNote));
}

// Waits first, since clearing m_trades would pull it from under a report still being booked. The
// runner's list is then copied, so the kept trades don't depend on the runner afterwards; without
// a list they are empty.
void CDlgPreViewKline::ShowEvaluationResult() {
  WaitForReport();
  PolicyIndicatorInfo info;
  m_trades.clear();
  if (Evaluation_GetIndicatorInfo(info) && info.tradeList) m_trades = *info.tradeList;
}

// The report of a K-line run booked beside it: the facts it books with (the
// summary's too, so both write the same commissions), the history the run
// walked, which the chart's bars are a copy of, and the times and closes of
// those bars in columns of their own (what the probability analysis reads of
// a bar: 16 bytes of its 120), taken as the booking walks them.
struct CDlgPreViewKline::BesideBooking final : BookingStream::Watcher {
  explicit BesideBooking(const std::string& contract) : code(contract), facts({contract}) {}
  // The walked bars the stream books over (its thread's first booking sets them).
  std::span<const TickValue> Bars() {
    // The lock covers the copy of the span, which another thread may be setting. It doesn't
    // protect the bars behind it.
    std::lock_guard guard(lock);
    return bars;
  }
  void Begun(std::size_t) override {
    const std::span<const TickValue> walked = Bars();
    // Room for all bars is taken once, so the columns don't move in memory while the run is being
    // booked.
    times.reserve(walked.size());
    closes.reserve(walked.size());
  }
  // The bars before the last fill booked, which the booking has just
  // walked (while they are in the cache), from the first not taken on.
  void Booked(const std::vector<TradeType>& fills, const ReportRecord&) override {
    if (fills.empty()) return;
    const std::span<const TickValue> walked = Bars();
    const double upTo = fills.back().tradeTime;
    // The number of times already taken is also the next bar to take. With bars at 1, 2, 3 and 4
    // and a last fill at 3, bars 1 and 2 are added; a later fill at 5 continues with 3 and 4.
    // Fills have to be in time order, as the last one sets the limit.
    for (std::size_t b = times.size(); b < walked.size() && walked[b].tradeTime < upTo; ++b) {
      times.push_back(walked[b].tradeTime);
      closes.push_back(walked[b].close);
    }
  }
  // Every bar's, once the booking ended (after Take, any thread).
  void EndColumns() {
    // Adds the bars from the last fill onwards, or all of them if no fill was booked. The columns
    // have no lock, so the stream must have finished with them.
    const std::span<const TickValue> walked = Bars();
    for (std::size_t b = times.size(); b < walked.size(); ++b) {
      times.push_back(walked[b].tradeTime);
      closes.push_back(walked[b].close);
    }
  }
  const std::string code;
  const SnapshotContractFacts facts;
  std::mutex lock;
  // A view without ownership, read and written under the lock.
  std::span<const TickValue> bars;
  std::vector<double> times, closes;
  // Declared last and so destroyed first: the stream calls back into this object and uses the
  // members above.
  std::unique_ptr<BookingStream> stream;
};

// Prepares a booking that follows the run while it goes on. It can't fail the run: without a
// runner, or without its consent to the watch, m_beside stays null and the report is booked
// afterwards.
void CDlgPreViewKline::BookBeside(const AutoTradeParam& request) {
  if (Evaluation_RunnerCount() == 0) return;
  auto beside = std::make_shared<BesideBooking>(request.strCode);
  // The final 0 is a provisional report time. BuildReport makes the header again with the current
  // time and hands that one to Take.
  const ReportHeader header =
      PreviewRun::Header(m_strName, m_runInfo.testStart, m_runInfo.testEnd, CFuturesInstrumentInfo::GetUserId(), 0);
  // The stream belongs to the booking, so its callback holds a plain pointer. A shared pointer
  // there would make the two keep each other alive for good.
  BesideBooking* const held = beside.get();
  beside->stream = std::make_unique<BookingStream>(header, ReportBooking{}, beside->code, beside->facts,
                                                   [held](std::span<const TickValue> walked) {
                                                     std::lock_guard guard(held->lock);
                                                     held->bars = walked;
                                                     return walked;
                                                   },
                                                   held);
  // The run's worker hands its book over between blocks of bars. The
  // window keeps the booking until the run's report is taken (the runner
  // keeps its watch until its next start): none is booked once it is gone.
  const std::weak_ptr<BesideBooking> watched = beside;
  // The watch takes a shared pointer for the length of one call, so the booking can't vanish in
  // the middle of Offer. If the runner doesn't accept the watch, the local pointer is the last
  // owner and the booking ends with this method.
  if (Evaluation_SetWalkWatch(0, [watched](const FormulaBase& formula, const std::shared_ptr<const void>& history,
                                           std::span<const TickValue> walked) {
        if (const std::shared_ptr<BesideBooking> booking = watched.lock())
          booking->stream->Offer(formula.m_tradeDataVec, history, walked);
      }))
    m_beside = std::move(beside);
}

// The pointer reaches into m_beside. OnTimer therefore uses it for the summary before BuildReport
// moves the booking out.
const ContractFacts* CDlgPreViewKline::BesideFacts(const std::string& code) const {
  return m_beside && m_beside->code == code ? &m_beside->facts : nullptr;
}

// Starts the report and the probability analysis for the kept trades and returns without waiting
// for them. Only one such job exists at a time, because the previous one is waited for here.
// Without trades no job is started.
void CDlgPreViewKline::BuildReport() {
  WaitForReport();
  if (m_trades.empty()) return;
  m_bookedBeside = false;
  const std::string code = m_trades.front().strCode;
  InstrumentDetailInfo detail;
  CFuturesInstrumentInfo::GetCodeInfo(code, detail);
  const ReportHeader header =
      PreviewRun::Header(m_strName, m_runInfo.testStart, m_runInfo.testEnd, CFuturesInstrumentInfo::GetUserId(), Now());
  const std::vector<TickValue>* bars = Evaluation_GetResultList();
  // A missing list of bars becomes an empty span, so the code below needs no null test.
  const std::span<const TickValue> span = bars ? std::span<const TickValue>(*bars) : std::span<const TickValue>();
  // The booking beside the run, when it booked this run's trades of one
  // contract over the history the chart's bars are a copy of.
  std::shared_ptr<BesideBooking> beside;
  if (BesideFacts(code) != nullptr) {
    // Moving the booking out uses it up: a later report finds m_beside null. From here the local
    // pointer, and then the job, keeps it alive.
    beside = std::move(m_beside);
    const std::span<const TickValue> walked = beside->Bars();
    // Compares the count and the first and last times, not each bar. The tests for empty and for
    // equal size stand first, so front() and back() are reached only when both spans have bars.
    // 1000 walked bars against 1001 in the list drop the booking.
    const bool sameBars = !walked.empty() && walked.size() == span.size() &&
                          walked.front().tradeTime == span.front().tradeTime &&
                          walked.back().tradeTime == span.back().tradeTime;
    if (!sameBars) beside.reset();
  }
  std::shared_ptr<const SnapshotContractFacts> facts;
  if (!beside) facts = std::make_shared<const SnapshotContractFacts>(std::vector<std::string>{code});
  // Beside the window thread, which meanwhile fills the tabs and paints: the
  // record taken from the booking beside the run when it is the run's (the
  // probability analysis then reads the bars' times and closes, the same
  // values), else the run booked over its bars beside the analysis. The
  // bars and the kept trades stay as they are until WaitForReport.
  m_booking = Launch([this, header, span, detail, beside, facts] {
    // The shared pointers are captured by value and keep the booking and the facts alive for the
    // job. The trades and the flag are reached through this, which is why Release waits before the
    // dialog goes.
    if (beside) {
      // Take gives no record when the booking doesn't match these trades, bars and header. The job
      // then goes on to the full booking below, as if there had been none beside the run.
      std::optional<ReportRecord> record = beside->stream->Take(m_trades, beside->Bars(), header);
      if (record) {
        EvaluationReport::Instance().KeepRecord(std::move(*record));
        m_bookedBeside = true;
        beside->EndColumns();
        ProbabilityAnalysis::Instance().Run(beside->times, beside->closes, m_trades, detail);
        return;
      }
    }
    // The analysis runs next to the booking. Should the booking throw, the future of a running
    // thread still waits for it when destroyed, so the analysis doesn't outlive the data it reads.
    auto probability = Launch([this, span, detail] { ProbabilityAnalysis::Instance().Run(span, m_trades, detail); });
    // facts is null when there is a booking beside the run, so that booking's own facts are used
    // even if Take gave no record.
    const std::map<std::string, InstrumentConfigInfo> contracts =
        PreviewRun::ContractMap(m_trades, beside ? static_cast<const ContractFacts&>(beside->facts) : *facts);
    EvaluationReport::Instance().Run(header, span, m_trades, contracts);
    probability.get();
  });
}

// Blocks until the report job has ended and returns at once if there is none. get() empties the
// future, so repeated calls cost nothing. This is also where a failure of the job surfaces: a
// std::exception is logged and goes no further, so the callers carry on.
void CDlgPreViewKline::WaitForReport() {
  if (!m_booking.valid()) return;
  try {
    m_booking.get();
  } catch (const std::exception& e) {
    Log_Default("CDlgPreViewKline", "评测报告生成失败: %s", e.what());
  }
}

void CDlgPreViewKline::FillSummaryGrid() {
  for (int r = 0; r < kSummaryRows; ++r)
    for (int c = 0; c < kSummaryColumns; ++c) {
      // The summary is stored column by column. With 6 rows, say, column 1 and row 2 read entry 1
      // * 6 + 2 = 8. An entry past the end shows as blank, which is how an empty result clears the
      // grid.
      const std::size_t at = static_cast<std::size_t>(c * kSummaryRows + r);
      const std::string value = at < m_result.summary.size() ? m_result.summary[at] : std::string();
      m_summaryGrid->item(r, c * 2 + 1)->setText(Q(value));
    }
  // A value column widens to its longest text (the drawdown's times), never narrower than at the start.
  for (int c = 1; c < kSummaryColumns * 2; c += 2) {
    // Each pass starts again from the base width, so a column also shrinks after a shorter result.
    // A text 150 pixels wide gives 162 with its 12 of padding; one of 100 gives 112 and the column
    // stays at 130.
    int width = kSummaryValueWidth;
    for (int r = 0; r < kSummaryRows; ++r)
      width = std::max(width, m_summaryGrid->fontMetrics().horizontalAdvance(m_summaryGrid->item(r, c)->text()) + 12);
    m_summaryGrid->setColumnWidth(c, width);
  }
  // A run that did not complete stays marked.
  QTableWidgetItem* last = m_summaryGrid->item(kSummaryRows - 1, kSummaryColumns * 2 - 2);
  last->setText(Q(m_endNote));
  last->setForeground(QColor(255, 0, 0));
  m_summaryGrid->viewport()->update();
}

void CDlgPreViewKline::ShowMoneyCurve() {
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(0, 0, 255), 0, 1, "盈亏曲线");
  m_curve->SetCurveMark("Curve");
  const auto& points = m_result.moneyCurve;
  // The last argument is true for the final point alone. Without points the curve is added but
  // stays empty.
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("Curve", points[i].value, static_cast<double>(points[i].time), i + 1 == points.size());
  m_curve->update();
}

void CDlgPreViewKline::OnCurveNotify(std::intptr_t code) {
  // The last argument separates a double-click, true, from the refresh after a run, which passes
  // false.
  if (code == 4 && m_services.moneyCurve) m_services.moneyCurve(this, m_result.moneyCurve, true);
}

// Shows the new results everywhere: grid, curve and list first, then the charts. If the runner has
// no indicator information, it returns before the charts are touched.
void CDlgPreViewKline::RefreshAfterEvaluation() {
  FillSummaryGrid();
  ShowMoneyCurve();
  if (m_services.moneyCurve) m_services.moneyCurve(this, m_result.moneyCurve, false);
  ShowListForTab();
  PolicyIndicatorInfo info;
  if (!Evaluation_GetIndicatorInfo(info)) return;
  unsigned sub = 0;
  // Numbers the indicators that have a pane of their own without gaps, in list order, and leaves
  // those at 0 alone: 0, 3, 0, 5 becomes 0, 1, 0, 2.
  for (IndicatorInfo* ind : info.indicatorList)
    if (ind && ind->numShowRect != 0) ind->numShowRect = ++sub;
  const std::string& code = m_runInfo.contractCode;
  for (CQRXStockGraphCtrl* c : m_charts) {
    c->ResetPlayCursor();
    // The chart moves from the bars it showed before to the contract and cycle of this run, as
    // noted when the run started.
    Preview_BindChart(*c, code, m_runInfo.cycleCount, m_runInfo.cycleUnit);
    ChartInstrument& instr = c->m_graph.m_instr;
    // The list is emptied before the runner's indicators are set again, so those of an earlier run
    // aren't drawn twice.
    instr.arryIndicator.clear();
    c->SetChiefIndicator(info.klineIndicatorInfo, code);
    c->SetChiefIndicator(info.indicatorInfo, code);
    for (IndicatorInfo* ind : info.indicatorList) c->SetChiefIndicator(ind, code);
    for (IndicatorInfo* ind : info.indicatorList)
      if (ind) Preview_ApplyIndicatorStyles(*ind);
    if (info.indicatorInfo) Preview_ApplyIndicatorStyles(*info.indicatorInfo);
    c->m_graph.m_bIndicatorsChanged = true;
    c->update();
  }
}

// Row 1 is the first trade, m_trades[0]. Clicks are ignored during a run and for rows outside the
// trades.
void CDlgPreViewKline::OnTradeRowClicked(int row) {
  if (m_run.Running() || !Evaluation_IsAllStopped()) return;
  if (row < 1 || row > static_cast<int>(m_trades.size())) return;
  MoveChartsTo(m_trades[static_cast<std::size_t>(row - 1)].tradeTime);
}

void CDlgPreViewKline::MoveChartsTo(double time) {
  for (CQRXStockGraphCtrl* c : m_charts) {
    CStockGraph& g = c->m_graph;
    const std::vector<TickValue>* bars = g.m_pKbarData;
    if (!bars || bars->empty()) continue;
    const int at = FindBarAtTime(*bars, time);
    if (at < 0) continue;
    // The bars that fit beside the right margin, at least one. The trade's bar is put in the
    // middle by ending half of that after it: with room for 100 and the trade at bar 500 of 2000,
    // the last bar shown is 550. At bar 1980 the sum 2030 is cut to 1999.
    const int room = std::max(1, static_cast<int>((g.m_rcMain.Width() - g.m_nRightBlank) / g.m_dBarSpace));
    const int count = static_cast<int>(bars->size());
    const int last = std::min(at + room / 2, count - 1);
    g.m_nLastIndex = last;
    // Following the newest bar is switched on only when the view already ends there; otherwise new
    // bars would pull the chart away from the trade.
    g.m_bFollowLast = last >= count - 1;
    c->update();
  }
}

// ---- the indicators of the chart's menu ----

std::vector<IndicatorEntry> CDlgPreViewKline::Catalogue() const {
  return m_services.catalogue ? m_services.catalogue() : std::vector<IndicatorEntry>{};
}

const IndicatorInfo* CDlgPreViewKline::SelectedIndicator() const {
  // The selection is taken from the first chart alone. The pointer belongs to the runner's data
  // and is good only while that indicator exists.
  return m_charts.empty() ? nullptr : m_charts.front()->m_graph.m_pSelectedIndicator;
}

void CDlgPreViewKline::contextMenuEvent(QContextMenuEvent* event) { OnContextMenu(event->globalPos()); }

void CDlgPreViewKline::OnContextMenu(const QPoint& global) {
  for (CQRXStockGraphCtrl* c : m_charts) {
    if (!c->rect().contains(c->mapFromGlobal(global))) continue;
    PolicyIndicatorInfo info;
    Evaluation_GetIndicatorInfo(info);
    const IndicatorInfo* selected = SelectedIndicator();
    // The strategy and its K-line are the run itself, so deleting or changing them isn't offered.
    // For them, as with no selection, the menu lists the indicators that can be added.
    const bool own = selected && (selected == info.indicatorInfo || selected == info.klineIndicatorInfo);
    if (m_menu) m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName("previewMenu");
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this](QMenu* menu, int id, const std::string& text) {
      QAction* a = menu->addAction(Q(text));
      a->setData(id);
      connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    if (PreviewOffersIndicatorCommands(c->m_graph.m_nDragMode == 3 && selected && !own,
                                       selected ? selected->name : "", m_strName)) {
      add(m_menu, kPreviewDeleteIndicator, "删除指标");
      add(m_menu, kPreviewModifyParams, "修改指标参数");
    } else {
      for (const PreviewMenuGroup& g : PreviewIndicatorMenu(Catalogue())) {
        QMenu* sub = m_menu->addMenu(Q(g.title));
        for (const auto& [id, text] : g.entries) add(sub, id, text);
      }
    }
    // popup returns at once, so the menu lives on the heap and the chosen command reaches
    // OnCommand later, through its action.
    m_menu->popup(global);
    return;
  }
}

// Adds an indicator for an id in the add range, and otherwise deletes or changes the selected one.
// All of these alter the runner, whose bars the report thread may be reading, so the wait comes
// first.
void CDlgPreViewKline::OnCommand(int id) {
  WaitForReport();
  if (id >= kPreviewAddFirst && id <= kPreviewAddLast) {
    const std::vector<IndicatorEntry> catalogue = Catalogue();
    const IndicatorFileInfo* entry = PreviewIndicatorOfCommand(catalogue, id);
    if (!entry) return;
    if (Evaluation_RunnerCount() > 0)
      if (IndicatorInfo* info = Evaluation_AddIndicator(entry->name)) {
        NameAfterCatalogue(*info, entry->name, catalogue);
        Preview_ApplyIndicatorStyles(*info);
        m_added.push_back(entry->name);
      }
    // The kept list is updated even without a runner or when the runner couldn't add the
    // indicator.
    PreviewIndicatorList_Update(0, entry->name, catalogue);
    return;
  }
  if (id != kPreviewDeleteIndicator && id != kPreviewModifyParams) return;
  const IndicatorInfo* selected = SelectedIndicator();
  if (!selected || m_charts.empty()) return;
  CQRXStockGraphCtrl* chart = m_charts.front();
  // The chart knows an added indicator by its catalogue display name.
  const std::string name = selected->chName[0] ? selected->chName : selected->name;
  // Either command takes the indicator off the kept list: one whose
  // parameters changed is not put back when the preview opens again.
  PreviewIndicatorList_Update(1, name, Catalogue());
  std::erase(m_added, name);
  if (id == kPreviewDeleteIndicator) {
    // A chart of type 1 draws from the minute list and the others from the ordinary one, so the
    // pointer has to be taken from the list in use.
    auto& list = chart->m_graphType == 1 ? chart->m_graph.m_instr.arryIndicatorMinute : chart->m_graph.m_instr.arryIndicator;
    std::erase(list, selected);
    chart->m_graph.m_bIndicatorsChanged = true;
    // The runner drops the indicator only after the chart's list has let go of it, so the chart
    // isn't left drawing through a pointer to something removed.
    Evaluation_RemoveIndicator(selected);
  } else {
    CModifyIndexParamDlg dialog(Preview_ParamTable(*selected), this);
    if (dialog.exec() == QDialog::Accepted) {
      // The whole-number parts go into the indicator's parameters.
      Evaluation_SetParamValues(PreviewWholeParams(dialog.GetTable()), const_cast<IndicatorInfo*>(selected));
    }
  }
  // The selection and the hit may point at the indicator just deleted. They are cleared with the
  // drag state before the chart is painted again.
  chart->m_graph.m_pSelectedIndicator = nullptr;
  chart->m_graph.m_pHitIndicator = nullptr;
  chart->m_graph.m_nDragMode = 0;
  chart->update();
  update();
}

void CDlgPreViewKline::OnChartCursor(std::int64_t time) {
  static_cast<QLabel*>(Control(IDC_TIME_LINE))->setText(Q(SidePanes_TimeLine(time)));
  // The time line follows each cursor notice, but the grid is filled again only when RefreshInfo
  // reports new rows.
  if (!m_panes.RefreshInfo(time, m_services.infoRows)) return;
  const auto& rows = m_panes.InfoRows();
  // InfoCellText counts its data rows from 1 and the grid from 0, hence the + 1 in the loop below.
  m_infoGrid->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    m_infoGrid->setItem(static_cast<int>(r), 0, new QTableWidgetItem(Q(m_panes.InfoCellText(static_cast<int>(r) + 1, 0))));
}

// Hands over the texts of all rows, not just the stepped one, so that m_panes can match them to
// the parameters by position. A message coming back is shown to the user.
void CDlgPreViewKline::OnParamStepped() {
  std::vector<std::string> texts;
  for (int r = 0; r < m_paramGrid->rowCount(); ++r) {
    const QTableWidgetItem* cell = m_paramGrid->item(r, 1);
    texts.push_back(cell ? cell->text().toStdString() : std::string());
  }
  const std::string message = m_panes.OnValuesChanged(texts);
  if (!message.empty()) Prompt_MessageBox(this, message, kHint, MB_OK | MB_ICONEXCLAMATION);
}

QWidget* CDlgPreViewKline::UpDownGuide() const { return m_upDownLine; }
QWidget* CDlgPreViewKline::LrGuide() const { return m_lrLine; }

void CDlgPreViewKline::AdjustEdge(bool show) {
  if (!m_upDownLine) m_upDownLine = new CEdgeDlg(this);
  if (show && m_upDown) {
    const QPoint at = m_upDown->mapToGlobal(QPoint(0, 0));
    m_upDownLine->setGeometry(at.x(), m_edgeCursor.y(), m_upDown->width(), 2);
    m_upDownLine->show();
  } else {
    m_upDownLine->hide();
  }
}

// The same for the vertical bar: 2 pixels wide, as tall as the bar, at the cursor's horizontal
// position.
void CDlgPreViewKline::AdjustEdgeLr(bool show) {
  if (!m_lrLine) m_lrLine = new CEdgeDlg(this);
  if (show && m_lr) {
    const QPoint at = m_lr->mapToGlobal(QPoint(0, 0));
    m_lrLine->setGeometry(m_edgeCursor.x(), at.y(), 2, m_lr->height());
    m_lrLine->show();
  } else {
    m_lrLine->hide();
  }
}

// Places everything below the settings rows from the rectangles m_layout computes for the current
// size. It does nothing before the controls are built or while the window is minimised, when its
// size says nothing useful.
void CDlgPreViewKline::LayoutPanes() {
  if (!m_bLayoutReady || isMinimized()) return;
  m_layout.Compute({0, 0, width(), height()});
  const std::vector<gdi::RECT> charts = m_layout.ChartRects(static_cast<int>(m_charts.size()));
  for (std::size_t i = 0; i < m_charts.size() && i < charts.size(); ++i) {
    m_charts[i]->setGeometry(ToQRect(charts[i]));
    m_charts[i]->update();
  }
  m_tabs->setGeometry(ToQRect(m_layout.m_rc[PreviewLayout::kResults]));
  // "评测详情" beside the tabs, clear of the pages' cells.
  if (const QTabBar* bar = m_tabs->tabBar(); bar && m_detail)
    m_detail->setGeometry(bar->sizeHint().width() + 12, m_tabs->height() - bar->sizeHint().height() + 1, 80,
                          std::max(bar->sizeHint().height() - 3, 20));
  m_upDown->setGeometry(ToQRect(m_layout.m_rc[PreviewLayout::kUpDownBar]));
  m_lr->setGeometry(ToQRect(m_layout.m_rc[PreviewLayout::kLrBar]));
  Control(IDC_PARAM_GROUP)->setGeometry(ToQRect(m_layout.m_rc[PreviewLayout::kParams]));
  m_paramGrid->setGeometry(ToQRect(m_layout.ParamGridRect()));
  Control(IDC_DATA_GROUP)->setGeometry(ToQRect(m_layout.m_rc[PreviewLayout::kStrategyData]));
  Control(IDC_TIME_LINE)->setGeometry(ToQRect(m_layout.TimeLineRect()));
  m_infoGrid->setGeometry(ToQRect(m_layout.InfoGridRect()));
  // A negative width means no value to apply, and the column keeps the one it has.
  if (const int w = m_layout.InfoValueWidth(); w >= 0) m_infoGrid->setColumnWidth(0, w);
  // The progress bar and its text at the end of the second row.
  const gdi::RECT& c = m_layout.m_rc[PreviewLayout::kCharts];
  // Half of the rest goes to the bar and half, less a gap of 6, to its text. With a width of 1200
  // and the bar starting at 700, room is 490: the bar gets 245 and the text starts at 951 with
  // 239. A narrow window gives 0, not a negative width.
  const int room = std::max(width() - 10 - m_progressLeft, 0);
  Control(IDC_PROGRESS)->setGeometry(m_progressLeft, 31, room / 2, 14);
  Control(IDC_PROGRESS_TEXT)->setGeometry(m_progressLeft + room / 2 + 6, 27, std::max(room / 2 - 6, 0), 22);
  if (m_cue) {
    const PreviewCuePlace p = PreviewLayout_CuePlace(c, m_cue->width(), m_cue->height());
    m_cue->move(p.rc.left, p.rc.top);
    // A resize must not bring the prompt back after the run has ended, so the runner is asked as
    // well.
    m_cue->setVisible(p.shown && !Evaluation_IsAllStopped());
  }
  update();
}

void CDlgPreViewKline::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutPanes();
}

// Takes the window's run apart once, whether closing or destruction comes first. The wait comes
// before the rest, because the report thread reads the runner's bars and the kept trades; the
// timer stops next, so no tick asks a runner that is going away.
void CDlgPreViewKline::Release() {
  if (m_bReleased) return;
  m_bReleased = true;
  WaitForReport();
  m_timer.stop();
  // A run in progress is asked to end before the runners are released.
  Evaluation_RequestStopAll();
  // The charts point at the runner's K-line and strategy: they go first; no
  // runner outlives the window.
  for (CQRXStockGraphCtrl* c : m_charts) delete c;
  m_charts.clear();
  Evaluation_Release();
}

void CDlgPreViewKline::closeEvent(QCloseEvent* event) {
  // Closing already frees the charts and the runner, not just the later destruction of the dialog.
  // From then on m_charts is empty.
  Release();
  QDialog::closeEvent(event);
}
