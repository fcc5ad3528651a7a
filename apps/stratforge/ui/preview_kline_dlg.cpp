/*
 * Shows a strategy on a chart beside its editable parameters and a profit curve, and recomputes
 * them when a parameter, the contract, the period or the end date changes. Such a change updates
 * the window's own fields, then goes through Post: the step runs with PreviewEngine on the
 * loader's thread and fills a PreviewStepResult, and its follow-up runs back in the window's
 * thread. While steps are pending the chart is cut off from the instances. Steps run in the order
 * posted, so the last one decides what is shown. The free functions at the end keep the process's
 * preview window and supply its services.
 */
#include "preview_kline_dlg.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <ctime>

#include "chart/chart_control.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/curve_ctrl.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "foundation/userdata.h"
#include "foundation/window_message.h"
#include "marketdata/contracts.h"
#include "panels/account_windows.h"
#include "preview_engine.h"
#include "settings/ui/order_time_dlgs.h"
#include "strategyhost/hostlock.h"
#include "ui/browser.h"
#include "ui/contract_pick.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

QString Q(const std::string& t) { return QString::fromStdString(t); }

// The chart reads the instances' results under the strategy host's lock,
// while it shows them: during a step of the loader it shows the frame painted
// last, so that its paint never waits for a download or a recomputation.
class PreviewResultsLock : public ChartResultsLock {
 public:
  void Lock(const std::string&) override {
    // What was decided here is kept for Unlock, so that a call to Enable between the two cannot
    // leave the host's lock held or release one that was not taken.
    m_locked = m_enabled;
    if (m_locked) Pm_Lock();
  }
  void Unlock(const std::string&) override {
    if (m_locked) Pm_Unlock();
    m_locked = false;
  }
  // Switched by HideChartData and ShowChartData together with m_bCanPaint; the lock and the paint
  // have to change sides at the same time.
  void Enable(bool enabled) { m_enabled = enabled; }

 private:
  bool m_enabled = true;
  bool m_locked = false;
};

// The preview's chart: while the loader works it shows the frame it painted
// last and reads nothing of the host (not even its lock).
class PreviewChart : public CQRXStockGraphCtrl {
 public:
  using CQRXStockGraphCtrl::CQRXStockGraphCtrl;
  void OnPaint(QPainter& painter) override {
    if (!m_bCanPaint) {
      // Before the first complete paint there is no kept frame, and nothing is drawn.
      if (!KeptFrame().isNull()) painter.drawImage(0, 0, KeptFrame());
      return;
    }
    CQRXStockGraphCtrl::OnPaint(painter);
  }
};

// The up-down of a value edit: the arrows step its whole number within 0..1000.
class PreviewUpDown : public QWidget {
 public:
  // The buttons are children of this widget, two halves of a 16 by 22 strip; the edit is only
  // referred to, so it has to live as long as its up-down.
  PreviewUpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_buddy(buddy) {
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setObjectName("up");
    down->setObjectName("down");
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setGeometry(0, 0, 16, 11);
    down->setGeometry(0, 11, 16, 11);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
  }
  void Step(int by) {
    if (!m_buddy->isEnabled()) return;
    // strtoll reads the leading whole number and gives 0 for empty text, so "up" on an empty edit
    // writes 1. From 1000 "up" would give 1001 and is refused, as is "down" from 0.
    const long long v = std::strtoll(m_buddy->text().toStdString().c_str(), nullptr, 10) + by;
    if (v < kPreviewParamMin || v > kPreviewParamMax) return;
    // The new text fires textChanged, so one click goes through OnParamChange like typed input and
    // posts a recomputation.
    m_buddy->setText(QString::number(v));
  }

 private:
  QLineEdit* m_buddy;
};

// A date picker's day with the time of day of `like`, as seconds.
std::int64_t PickerTime(const QDate& day, std::int64_t like) {
  // The text of a time starts with the date and a space, 11 characters, so substr(11) leaves the
  // clock: "2024-05-17 14:30:05" gives "14:30:05", which is then put behind the picked day.
  const std::string clock = Time_TimeToString(like, 0).substr(11);
  return Time_StringToTime(day.toString("yyyy-MM-dd").toStdString() + " " + clock, 0);
}
// Comma between the codes, none at the ends: "a" and "b" give "a,b", an empty list gives empty
// text.
std::string JoinCodes(const std::vector<std::string>& codes) {
  std::string out;
  for (const std::string& c : codes) out += (out.empty() ? "" : ",") + c;
  return out;
}
QDate DateOf(std::int64_t t) { return QDate::fromString(Q(Time_TimeToString(t, 1)), "yyyy-MM-dd"); }

// Copied into a preview window when it is made; setting other services later does not reach a
// window that already exists.
PreviewKlineServices& TheServices() {
  static PreviewKlineServices services;
  return services;
}
// A QPointer turns null by itself when the window is destroyed, for instance with its parent, and
// Stratforge_ShowPreview then makes a new one.
QPointer<CDlgPreViewKline>& ThePreview() {
  static QPointer<CDlgPreViewKline> preview;
  return preview;
}

}  // namespace

CDlgPreViewKline::CDlgPreViewKline(PreviewKlineServices services, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_services(std::move(services)),
      m_resultsLock(std::make_unique<PreviewResultsLock>()),
      m_engine(std::make_unique<PreviewEngine>()),
      m_loader(std::make_unique<PreviewLoader>()) {
  setObjectName("CDlgPreViewKline");
  setWindowTitle("预览");
  setModal(false);
  // Has to be set before BuildControls, which puts it into the date picker; the same holds for
  // m_code, which goes into the contract edit and the chart.
  m_endTime = Now();
  const auto [name, code] = Preview_DefaultContract(m_services.scriptDefCode ? m_services.scriptDefCode() : "");
  m_defaultName = name;
  // The contract must not be empty, since an empty code passed to SetTestContract means "back to
  // this default".
  m_defaultCode = code.empty() ? "rbZL" : code;
  m_code = m_defaultCode;
  resize(1200, 900);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
  }
  BuildControls();
  ResetParamControls();
  m_curveTip.SetClock([this] { return Now(); });
  m_curve->SetHoverTip([this](double value, double time) { return m_curveTip.Tip(value, time); });
  // The notification is queued rather than handled here, so the sender's call returns before
  // OnCurveNotify makes or shows a window. Messages other than WND_NOTIFY are ignored.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_NOTIFY) {
      const std::intptr_t code = m.code;
      QMetaObject::invokeMethod(this, [this, code] { OnCurveNotify(code); }, Qt::QueuedConnection);
    }
    return 0;
  });
}

CDlgPreViewKline::~CDlgPreViewKline() {
  // Detached first, so that no notification reaches a window that is being taken apart.
  WindowBus::Instance().Detach(this);
  // The chart lets go of the instances, the loader's step ends, then they go.
  DetachChart();
  // The order matters: resetting the loader waits for the running step, which uses the engine
  // through a plain pointer, so the engine may go only after it.
  m_loader.reset();
  m_engine.reset();
  // Deleted by hand because Qt would delete the child after this class's members are gone, and the
  // chart still holds a plain pointer to m_resultsLock.
  delete m_chart;
  m_chart = nullptr;
}

std::int64_t CDlgPreViewKline::Now() const {
  return m_services.now ? m_services.now() : static_cast<std::int64_t>(std::time(nullptr));
}

// Registers a control under its id, both in the map Control reads and as its object name; hands
// the widget back so that it can be made and registered in one expression.
QWidget* CDlgPreViewKline::Add(int id, QWidget* w) {
  w->setObjectName(QString::number(id));
  m_controls[id] = w;
  return w;
}

// Null for an id that was not registered. The other methods cast and use the result unchecked, so
// an id they ask for must have gone through Add in BuildControls.
QWidget* CDlgPreViewKline::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

std::vector<IndicatorEntry> CDlgPreViewKline::Catalogue() const {
  return m_services.catalogue ? m_services.catalogue() : std::vector<IndicatorEntry>{};
}

std::string CDlgPreViewKline::PropertyFile() const {
  return m_services.propertyFile ? m_services.propertyFile(m_strategyName) : std::string();
}

void CDlgPreViewKline::BuildControls() {
  auto button = [this](int id, const char* text) {
    auto* b = static_cast<QPushButton*>(Add(id, new QPushButton(text, this)));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would press it;
    // here Enter is meant for keyPressEvent, which hides the window.
    b->setAutoDefault(false);
    return b;
  };
  m_topControls[kPreviewTopTimeSet] = button(IDC_TIME_SET, "时间设置");
  m_topControls[kPreviewTopCodeLabel] = new QLabel("测试品种", this);
  auto* code = static_cast<QLineEdit*>(Add(IDC_CODE, new QLineEdit(this)));
  code->setReadOnly(true);
  code->setAlignment(Qt::AlignCenter);
  code->setText(Q(m_code));
  m_topControls[kPreviewTopCode] = code;
  m_topControls[kPreviewTopPick] = button(IDC_PICK, "...");
  m_topControls[kPreviewTopEndLabel] = new QLabel("结束日期", this);
  auto* end = static_cast<QDateEdit*>(Add(IDC_END, new QDateEdit(this)));
  end->setCalendarPopup(true);
  end->setDisplayFormat("yyyy-MM-dd");
  // Set before the signal is connected, so filling in the first date does not count as a change
  // and posts no step.
  end->setDate(DateOf(m_endTime));
  m_topControls[kPreviewTopEnd] = end;
  connect(end, &QDateEdit::dateChanged, this, [this] {
    // m_settingDate is set while the code itself moves the picker; only a change by the user goes
    // on to a recomputation.
    if (!m_settingDate) OnEndDateChange();
  });
  // The nine period buttons: 1, 3, 5, 10, 15, 30 minutes, 1, 2, 3 hours.
  static constexpr const char* kCaptions[9] = {"1", "3", "5", "10", "15", "30", "1h", "2h", "3h"};
  // Captions and periods are paired by index, so the two lists must keep the same order. The id is
  // what reaches OnCycleButton, which looks the period up again.
  const auto& periods = Preview_PeriodButtons();
  for (int i = 0; i < 9; ++i) {
    auto* b = new QPushButton(kCaptions[i], this);
    b->setObjectName(QString::number(periods[i].id));
    // A period is a count of units given in seconds, so 5 with unit 60 is five minutes, 300
    // seconds; a unit other than 60 is labelled as hours.
    b->setToolTip(periods[i].unit == 60 ? QString("%1分钟").arg(periods[i].count) : QString("%1小时").arg(periods[i].count));
    b->setAutoDefault(false);
    const int id = periods[i].id;
    connect(b, &QPushButton::clicked, this, [this, id] { OnCycleButton(id); });
    m_cycleButtons.push_back(b);
    m_topControls[kPreviewTopPeriodFirst + i] = b;
  }
  m_topControls[kPreviewTopSave] = button(IDC_SAVE, "保存配置");
  m_topControls[kPreviewTopDelete] = button(IDC_DELETE, "删除配置");
  connect(static_cast<QPushButton*>(Control(IDC_TIME_SET)), &QPushButton::clicked, this, [this] { OnTimeSetting(); });
  connect(static_cast<QPushButton*>(Control(IDC_PICK)), &QPushButton::clicked, this, [this] { OnSelectContract(); });
  connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, [this] { SaveConfig(); });
  connect(static_cast<QPushButton*>(Control(IDC_DELETE)), &QPushButton::clicked, this, [this] { DeleteConfig(); });

  // "参数修改": names and values, rows 0..19, down the left column.
  auto* group = new QGroupBox("参数修改", this);
  m_paramGroup = group;
  group->resize(220, 640);
  auto* nameHead = new QLabel("名称", group);
  nameHead->setGeometry(10, 20, 100, 18);
  auto* valueHead = new QLabel("当前值", group);
  valueHead->setGeometry(118, 20, 80, 18);
  // The rows from y 42 of the box; a box lower than they are scrolls them.
  m_paramScroll = new QScrollArea(group);
  m_paramScroll->setFrameShape(QFrame::NoFrame);
  m_paramScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_paramScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* rows = new QWidget;
  for (int i = 0; i < kPreviewParamRows; ++i) {
    auto* name = static_cast<QLineEdit*>(Add(IDC_NAME_FIRST + i, new QLineEdit(rows)));
    name->setReadOnly(true);
    auto* value = static_cast<QLineEdit*>(Add(IDC_VALUE_FIRST + i, new QLineEdit(rows)));
    auto* spin = new PreviewUpDown(value, rows);
    Add(IDC_SPIN_FIRST + i, spin);
    // Also fires when the code fills or clears the edit; OnParamChange tells the two apart by
    // m_bParamsShown. The row number is the parameter's index.
    connect(value, &QLineEdit::textChanged, this, [this, i] { OnParamChange(i); });
  }
  // Must come before PlaceParamRows, which finds the rows through the scroll area's widget and
  // their edits through Control. The scroll area owns the widget from here on.
  m_paramScroll->setWidget(rows);
  PlaceParamRows(0);

  ChartSetup setup;
  setup.variant = ChartVariant::Editor;
  // The chart gets a plain pointer; the lock object was made in the constructor's initialiser list
  // and must outlive the chart.
  setup.resultsLock = m_resultsLock.get();
  m_chart = new PreviewChart(this, setup);
  m_chart->setObjectName("StockGraph");
  SetControlId(*m_chart, IDC_CHART);
  // The margins stay fixed, but the time axis takes its labels whole.
  m_chart->FitTimeAxisToLabels();
  // Earlier history is not asked for by the chart's paint.
  m_chart->m_bAutoLoadHistory = false;
  BindChart(m_code);
  m_chart->show();

  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName("Curve");
  SetControlId(*m_curve, IDC_CURVE);
  CurveSettings& s = m_curve->Settings();
  s.marginLeft = 50;
  s.marginTop = 20;
  s.marginRight = 20;
  s.marginBottom = 30;
  // On white.
  m_curve->SetColors(gdi::RGB(255, 255, 255), gdi::RGB(192, 192, 192), gdi::RGB(0, 0, 0), gdi::RGB(0, 0, 255));
  m_curve->AddCurve("Curve", gdi::RGB(0, 0, 255), 0, 1, "盈亏曲线");
  m_curve->SetCurveMark("Curve");

  m_status = new QLabel(this);
  m_status->setObjectName(QString::number(IDC_STATUS));
  m_status->setStyleSheet("color: rgb(200, 0, 0);");
  m_topControls[kPreviewTopStatus] = m_status;
  setMinimumWidth(kPreviewMinWidth);
  // Comes last, when the controls exist. Later calls come from resizeEvent.
  LayoutChildren();
}

void CDlgPreViewKline::LayoutChildren() {
  // The steps depend on one another: the width fixes how many rows the top controls take, their
  // shift fixes the least height, and only then can the panes share what is left.
  const QRect c = rect();
  // The top row wraps onto further rows in a narrow window; the panes move down with it.
  const PreviewTopLayout top = Preview_TopLayout(c.width());
  for (std::size_t i = 0; i < kPreviewTopCount; ++i)
    if (QWidget* w = m_topControls[i]) w->setGeometry(top.rects[i].x, top.rects[i].y, top.rects[i].width, top.rects[i].height);
  // The window holds the box and the curve at their least; they share its height.
  setMinimumHeight(Preview_MinHeight(top.shift));
  const PreviewPanes panes = Preview_PaneLayout(c.width(), c.height(), top.shift);
  const auto place = [](QWidget* w, const PreviewRect& r) {
    if (w) w->setGeometry(r.x, r.y, r.width, r.height);
  };
  place(m_paramGroup, panes.params);
  if (m_paramScroll) {
    // The scroll area starts below the two headings at y 42 and leaves 4 pixels at the bottom, so
    // a box 500 high gives it 454. The clamp keeps a very low box from giving a negative height.
    m_paramScroll->setGeometry(0, 42, panes.params.width - 2, std::max(panes.params.height - 46, 0));
    // Rows lower than the box scroll; the bar takes its width off the values (at most 4 digits).
    const bool scrolls = m_paramScroll->height() < kPreviewParamRows * 29;
    // A row takes 29 pixels, so 20 rows need 580. A box 640 high leaves 594 and needs no bar; one
    // 500 high leaves 454, and the rows are narrowed by the bar's width.
    PlaceParamRows(scrolls ? m_paramScroll->verticalScrollBar()->sizeHint().width() : 0);
  }
  place(m_chart, panes.chart);
  place(m_curve, panes.curve);
}

// The bar's width is taken from the value edit alone, and the up-down moves left with its edge.
// Without a bar the edit spans 116 to 190 and the up-down starts at 192; with a bar of 16 they are
// 116 to 174 and 176.
void CDlgPreViewKline::PlaceParamRows(int barWidth) {
  QWidget* rows = m_paramScroll->widget();
  rows->setFixedSize(m_paramScroll->width() - barWidth, kPreviewParamRows * 29);
  for (int i = 0; i < kPreviewParamRows; ++i) {
    const int y = i * 29;
    Control(IDC_NAME_FIRST + i)->setGeometry(8, y, 104, 24);
    Control(IDC_VALUE_FIRST + i)->setGeometry(116, y, 74 - barWidth, 24);
    Control(IDC_SPIN_FIRST + i)->setGeometry(192 - barWidth, y + 1, 16, 22);
  }
}

void CDlgPreViewKline::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutChildren();
}

void CDlgPreViewKline::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape hide the window; the instance lives on.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    // Hiding leaves the loaded strategy, the settings and pending steps as they are, so showing
    // the window again needs no reload.
    hide();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Sets the chart's side only: contract, its details and the period it labels. The engine's
// instances follow with Rebind in a step of their own.
void CDlgPreViewKline::BindChart(const std::string& code) {
  ChartInstrument& instr = m_chart->m_graph.m_instr;
  instr.contractCode = code;
  InstrumentDetailInfo detail;
  // The name, market, decimals and price step are written only when the contract is known; the
  // code itself is set in either case.
  if (CFuturesInstrumentInfo::GetCodeInfo(code, detail)) {
    instr.contractName = detail.strInstrumentNameCh;
    instr.marketCode = detail.strExchangeCode;
    instr.marketName = detail.strExchangeName;
    instr.nDot = detail.nReserveNum;
    instr.unitChange = detail.dMinChange;
    instr.detail = detail;
  }
  m_chart->m_graph.m_nCycleValue = m_cycleCount;
  m_chart->m_graph.m_nCycleUnit = m_cycleUnit;
}

// Unlike HideChartData this also forgets m_attached, so that ShowChartData cannot bring the
// instances back. Needed wherever the engine is about to release them: at a reload and in the
// destructor.
void CDlgPreViewKline::DetachChart() {
  m_attached.clear();
  HideChartData();
}

// Temporary cut: m_attached stays, and ShowChartData puts the same instances back once the loader
// is idle.
void CDlgPreViewKline::HideChartData() {
  if (!m_chart) return;
  // Window thread: the chart's lists are its own; nothing of the host is read.
  m_chart->m_graph.m_instr.arryIndicator.clear();
  m_chart->m_graph.m_instr.arryIndicatorMinute.clear();
  // These point into the instances' data, which a step may empty or release on the other thread; a
  // pointer left here would be read by the next mouse move or paint.
  m_chart->m_graph.m_pKbarData = nullptr;
  m_chart->m_graph.m_pSelectedIndicator = nullptr;
  m_chart->m_graph.m_pHitIndicator = nullptr;
  m_chart->m_graph.m_bIndicatorsChanged = true;
  m_chart->m_bCanPaint = false;
  static_cast<PreviewResultsLock*>(m_resultsLock.get())->Enable(false);
}

// Counterpart of HideChartData, called when the last pending step has reported. It attaches
// whatever m_attached holds by then, so a load's follow-up has to fill it first.
void CDlgPreViewKline::ShowChartData() {
  if (!m_chart) return;
  static_cast<PreviewResultsLock*>(m_resultsLock.get())->Enable(true);
  m_chart->m_graph.m_instr.arryIndicator = m_attached;
  m_chart->m_graph.m_bIndicatorsChanged = true;
  m_chart->m_bCanPaint = true;
  m_chart->update();
}

// `step` runs on the loader's thread and may use only the engine, the result and what it captured
// by value; `after` runs in the window's thread and may use the window's members and post further
// steps.
void CDlgPreViewKline::Post(std::function<void(PreviewEngine&, PreviewStepResult&)> step,
                            std::function<void(PreviewStepResult&)> after) {
  // While the loader works the chart shows nothing of the host.
  if (m_stepsInFlight++ == 0) HideChartData();
  PreviewEngine* engine = m_engine.get();
  // The window joins the loader before it goes, so it outlives every step;
  // a result posted while it goes is dropped with its events.
  CDlgPreViewKline* window = this;
  m_loader->Post([engine, window, step = std::move(step), after = std::move(after)] {
    // Shared, because the result has to outlive the step and travel with the queued call to the
    // other thread.
    auto result = std::make_shared<PreviewStepResult>();
    step(*engine, *result);
    // The follow-up runs before the count goes down, so a step it posts keeps the chart hidden.
    // For a reload whose settings change nothing the count goes 1, 2 with the recomputation
    // posted, 1 when the load's follow-up ends, and 0 after the recomputation; the chart comes
    // back once, complete.
    QMetaObject::invokeMethod(
        window,
        [window, result, after] {
          if (after) after(*result);
          if (--window->m_stepsInFlight == 0) window->ShowChartData();
        },
        Qt::QueuedConnection);
  });
}

void CDlgPreViewKline::SetIndicatorMap(const std::map<std::string, std::string>& map) { m_indicatorMap = map; }

// Clears what the window shows of the old strategy at once, then loads, applies the saved settings
// and recomputes, each stage posted from the follow-up of the one before. Expects the strategy's
// name and the indicator map to be set already.
void CDlgPreViewKline::ReloadStrategy() {
  // Before the step is posted: LoadStrategy releases the instances that m_attached still points
  // to.
  DetachChart();
  // The value edits stay disabled until ShowStrategyParams at the end of the chain, so no edit can
  // address a parameter of the strategy that is going.
  m_bParamsShown = false;
  ResetParamControls();
  m_hasStrategy = false;
  m_params.clear();
  m_tradeList.clear();
  ShowProfitCurve();
  // A full copy of the inputs, so the loader's thread reads none of the window's members.
  PreviewEngine::Load load;
  load.strategy = m_strategyName;
  load.indicatorMap = m_indicatorMap;
  load.catalogue = Catalogue();
  load.code = m_code;
  load.cycleCount = m_cycleCount;
  load.cycleUnit = m_cycleUnit;
  Post([load](PreviewEngine& e, PreviewStepResult& r) { e.LoadStrategy(load, r); },
       [this](PreviewStepResult& r) {
         m_attached = r.attach;
         m_hasStrategy = r.hasStrategy;
         m_params = r.params;
         // Every strategy parameter into the script log.
         if (m_services.scriptLog)
           for (const Parameter& p : m_params)
             m_services.scriptLog(Preview_ParamLogLine(__DATE__, __TIME__, std::string(p.name, strnlen(p.name, sizeof p.name)), p.par));
         // Goes up before the settings are applied and the history is computed; the results of the
         // load are complete only when StepsInFlight is back at 0.
         ++m_loadsDone;
         // The saved settings, then the recomputation.
         ApplyConfig();
         // Read after ApplyConfig, which may have moved m_endTime. Steps that ApplyConfig posted
         // for another contract or period still carry the earlier end; this one is queued behind
         // them and gives the final result.
         const std::int64_t end = m_endTime;
         Post([end](PreviewEngine& e, PreviewStepResult& out) { e.Recompute(end, out); },
              [this](PreviewStepResult& out) {
                AfterRecompute(out);
                ShowStrategyParams();
              });
       });
}

// Common end of the steps that recompute: takes over the trades and parameters, sets the status
// text and redraws the curve. A refusal is reported ahead of missing bars.
void CDlgPreViewKline::AfterRecompute(PreviewStepResult& result) {
  m_tradeList = std::move(result.trades);
  if (result.hasStrategy) m_params = result.params;
  if (result.refused)
    m_statusBars = "重新计算被拒绝：K线数量超过可显示的上限，未显示交易信号";
  else if (result.noBars)
    m_statusBars = m_code + " 没有历史数据";
  else
    m_statusBars.clear();
  m_computed = {result.endTime, result.bars, result.firstBar, result.lastBar};
  // Must precede the log line, which prints the number of profit points and would otherwise show
  // that of the previous curve.
  ShowProfitCurve();
  Log_Default("CDlgPreViewKline::RefreshTradeList", "预览 %s %s %d×%d秒 截至%s: %d根K线, %zu个交易信号, %zu个盈亏点%s\n",
              m_strategyName.c_str(), m_code.c_str(), m_cycleCount, m_cycleUnit,
              Time_TimeToString(m_computed.endTime, 1).c_str(), m_computed.bars, m_tradeList.size(),
              m_profitPoints.size(), m_statusBars.empty() ? "" : (" " + m_statusBars).c_str());
}

void CDlgPreViewKline::RefreshStatusLine() {
  // Two independent parts, one from the recomputation and one from the profit curve; the separator
  // appears only when both have text. The tooltip repeats it in case the label is too narrow.
  std::string text = m_statusBars;
  if (!m_statusCurve.empty()) text += (text.empty() ? "" : "；") + m_statusCurve;
  m_status->setText(Q(text));
  m_status->setToolTip(Q(text));
}

std::int64_t CDlgPreViewKline::OwnerKey() const { return m_engine->Owner(); }

std::string CDlgPreViewKline::StatusText() const { return m_status->text().toStdString(); }

void CDlgPreViewKline::ResetParamControls() {
  // Clearing an edit fires textChanged, which would be taken for the user's input, so the flag is
  // off meanwhile. The old value is put back at the end, which leaves it to the caller whether
  // edits count again.
  const bool was = m_bParamsShown;
  m_bParamsShown = false;
  for (int i = 0; i < kPreviewParamRows; ++i)
    for (int id : {IDC_NAME_FIRST + i, IDC_VALUE_FIRST + i}) {
      auto* e = static_cast<QLineEdit*>(Control(id));
      e->clear();
      e->setEnabled(false);
    }
  m_bParamsShown = was;
}

void CDlgPreViewKline::ShowStrategyParams() {
  if (!m_hasStrategy) return;
  // Switched off before the reset, which restores the value it finds; edits therefore stay ignored
  // while the loop below fills the rows.
  m_bParamsShown = false;
  ResetParamControls();
  IndicatorInfo copy;
  for (const Parameter& p : m_params) copy.arryPar_push_back(p);
  const std::vector<PreviewParamRow> rows = Preview_ParamRows(copy);
  // Row i shows parameter i, the same index OnParamChange uses for m_params and SetParam. Rows
  // beyond the parameters stay empty and disabled.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* name = static_cast<QLineEdit*>(Control(IDC_NAME_FIRST + static_cast<int>(i)));
    auto* value = static_cast<QLineEdit*>(Control(IDC_VALUE_FIRST + static_cast<int>(i)));
    name->setText(Q(rows[i].name));
    value->setText(Q(rows[i].value));
    name->setEnabled(true);
    value->setEnabled(true);
  }
  m_bParamsShown = true;
}

// Runs for each change of the text, not at the end of the input: typing 120 into an empty edit
// posts three steps, for 1, 12 and 120, and the last one stays.
void CDlgPreViewKline::OnParamChange(int row) {
  if (!m_hasStrategy || !m_bParamsShown || row < 0 || row >= kPreviewParamRows) return;
  const std::string text = static_cast<QLineEdit*>(Control(IDC_VALUE_FIRST + row))->text().toStdString();
  const std::optional<int> v = Preview_ParamValue(text);
  // Refused text stays in the edit, but neither m_params nor the engine takes it over, so the last
  // valid value goes on counting.
  if (!v) {
    Prompt_MessageBox(this, kPreviewRangeText, kPreviewHint, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (row >= static_cast<int>(m_params.size())) return;
  // The window's copy, which SaveConfig writes; the engine's own parameter changes when the step
  // runs.
  m_params[static_cast<std::size_t>(row)].par = *v;
  const std::int64_t end = m_endTime;
  const int value = *v;
  Post(
      [row, value, end](PreviewEngine& e, PreviewStepResult& r) {
        e.SetParam(row, value);
        e.Recompute(end, r);
      },
      [this](PreviewStepResult& r) { AfterRecompute(r); });
}

void CDlgPreViewKline::OnEndDateChange() {
  auto* picker = static_cast<QDateEdit*>(Control(IDC_END));
  const std::int64_t now = Now();
  // The picked day gets the present time of day. Today therefore gives exactly `now`, which passes
  // the test below, while tomorrow gives a day more and is refused.
  const std::int64_t t = PickerTime(picker->date(), now);
  if (t > now) {
    Prompt_MessageBox(this, kPreviewFutureText, kPreviewHint, MB_OK | MB_ICONEXCLAMATION);
    // Putting the old date back fires dateChanged again; the flag keeps that from entering this
    // method a second time.
    m_settingDate = true;
    picker->setDate(DateOf(m_endTime));
    m_settingDate = false;
    return;
  }
  m_endTime = t;
  Post(
      [t](PreviewEngine& e, PreviewStepResult& r) {
        e.ClearData();
        e.Recompute(t, r);
      },
      [this](PreviewStepResult& r) { AfterRecompute(r); });
}

void CDlgPreViewKline::OnCycleButton(int id) {
  const std::optional<std::pair<int, int>> period = Preview_PeriodOfButton(id);
  if (period) ChangeCycle(period->first, period->second);
}

void CDlgPreViewKline::ChangeCycle(int count, int unit) {
  m_cycleCount = count;
  m_cycleUnit = unit;
  m_chart->m_graph.m_nCycleValue = count;
  m_chart->m_graph.m_nCycleUnit = unit;
  // The play cursor belongs to the bars of the old period.
  m_chart->ResetPlayCursor();
  // Copied into locals because the step runs later on another thread, when the members may already
  // hold the next choice.
  const std::string code = m_code;
  const std::int64_t end = m_endTime;
  Post(
      [code, count, unit, end](PreviewEngine& e, PreviewStepResult& r) {
        e.Rebind(code, count, unit);
        e.Recompute(end, r);
      },
      [this](PreviewStepResult& r) { AfterRecompute(r); });
}

void CDlgPreViewKline::ChangeCode(const std::string& code) {
  BindChart(code);
  const int count = m_cycleCount, unit = m_cycleUnit;
  const std::int64_t end = m_endTime;
  Post(
      [code, count, unit, end](PreviewEngine& e, PreviewStepResult& r) {
        e.Rebind(code, count, unit);
        e.Recompute(end, r);
      },
      [this](PreviewStepResult& r) { AfterRecompute(r); });
  update();
}

// Switches to `code`, or back to the default contract when it is empty. A contract equal to the
// present one posts no step.
void CDlgPreViewKline::SetTestContract(const std::string& code) {
  std::string next = code;
  if (code.empty()) {
    m_testName = m_defaultName;
    m_testCode = m_defaultCode;
    next = m_defaultCode;
  }
  if (next != m_code) {
    // Set before ChangeCode, which binds the chart and the engine but leaves m_code to its caller.
    m_code = next;
    ChangeCode(m_code);
  }
}

void CDlgPreViewKline::OnSelectContract() {
  if (!m_services.pickContract) return;
  std::string code, name;
  // Cancelled, empty or unchanged choices end here, without a recomputation.
  if (!m_services.pickContract(this, code, name) || code.empty() || code == m_testCode) return;
  m_testName = name;
  m_testCode = code;
  static_cast<QLineEdit*>(Control(IDC_CODE))->setText(Q(code));
  SetTestContract(code);
}

void CDlgPreViewKline::OnTimeSetting() {
  if (!m_services.timeSettings) return;
  // The dialog edits a copy, so cancelling leaves m_timeRecord as it was.
  std::array<std::string, 12> record = m_timeRecord;
  if (m_services.timeSettings(this, record)) m_timeRecord = record;
}

void CDlgPreViewKline::SaveConfig() {
  if (!m_hasStrategy) return;
  PreviewSaveState s;
  // The day shown in the picker with the time of day of the current end, so what is stored is a
  // full time and not midnight.
  s.pickerTime = PickerTime(static_cast<QDateEdit*>(Control(IDC_END))->date(), m_endTime);
  s.testCode = m_testCode;
  s.testName = m_testName;
  s.cycleCount = m_cycleCount;
  s.cycleUnit = m_cycleUnit;
  // Values only, in the strategy's parameter order.
  for (const Parameter& p : m_params) s.params.push_back(p.par);
  if (!Preview_SaveConfig(PropertyFile(), s)) {
    Prompt_MessageBox(this, "保存配置失败：策略的配置文件无法写入", kPreviewHint, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Reported only once the file has been written.
  if (m_services.configModified) m_services.configModified(m_strategyName);
  Prompt_MessageBox(this, kPreviewSavedText, kPreviewHint, MB_OK | MB_ICONINFORMATION);
}

// Takes over contract, period and end date from the property file. The first two post their own
// steps if they differ; the end date posts nothing, so the caller has to recompute afterwards.
void CDlgPreViewKline::ApplyConfig() {
  if (!m_hasStrategy) {
    static_cast<QLineEdit*>(Control(IDC_CODE))->setText(Q(m_code));
    return;
  }
  const PreviewAppliedConfig c = Preview_ReadConfig(PropertyFile());
  SetTestContract(c.code);
  static_cast<QLineEdit*>(Control(IDC_CODE))->setText(Q(m_code));
  // Compared first, because ChangeCycle itself does not check and would rebind and recompute for
  // the same period.
  if (c.hasPeriod && (c.cycleCount != m_cycleCount || c.cycleUnit != m_cycleUnit)) ChangeCycle(c.cycleCount, c.cycleUnit);
  if (c.endNow) {
    m_endTime = Now();
  } else {
    // What "保存配置" stored ends the history.
    m_endTime = c.endTime;
    // Without the flag, setting the picker would run OnEndDateChange, which replaces the stored
    // time of day by the present one and posts another step.
    m_settingDate = true;
    static_cast<QDateEdit*>(Control(IDC_END))->setDate(DateOf(m_endTime));
    m_settingDate = false;
  }
}

void CDlgPreViewKline::DeleteConfig() {
  if (!m_hasStrategy) return;
  if (Preview_DeleteConfig(PropertyFile()))
    Prompt_MessageBox(this, kPreviewDeletedText, kPreviewHint, MB_OK | MB_ICONINFORMATION);
}

// The leading :: calls the free function; without it the member of the same name would be found
// instead. A pricing function from the services takes precedence over the contract's own.
void CDlgPreViewKline::CalcProfitCurve(std::vector<ProfitPoint>& points) const {
  const OnePriceMoney money = m_services.onePriceMoney ? m_services.onePriceMoney : OnePriceMoney(Preview_ContractOnePriceMoney);
  ::CalcProfitCurve(m_tradeList, money, points);
}

void CDlgPreViewKline::ShowProfitCurve() {
  std::vector<ProfitPoint> points;
  std::vector<std::string> unpriced;
  const OnePriceMoney money = m_services.onePriceMoney ? m_services.onePriceMoney : OnePriceMoney(Preview_ContractOnePriceMoney);
  ::CalcProfitCurve(m_tradeList, money, points, &unpriced);
  // This removes the curve itself as well as its points, so it has to be added and marked again
  // before data can go in, even when there are no trades.
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(0, 0, 255), 0, 1, "盈亏曲线");
  m_curve->SetCurveMark("Curve");
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("Curve", points[i].value, static_cast<double>(points[i].time), i + 1 == points.size());
  m_curve->update();
  m_profitPoints = points;
  // Contracts whose closes could not be priced are named in the status line, since the curve would
  // otherwise lack them without a sign.
  m_statusCurve = unpriced.empty() ? std::string() : "合约 " + JoinCodes(unpriced) + " 没有最小变动价位，其平仓不计入盈亏曲线";
  RefreshStatusLine();
  // Once the larger window exists, each redraw updates it too.
  if (m_moneyDlg) {
    std::vector<MoneyPoint> money;
    for (const ProfitPoint& p : m_profitPoints) money.push_back({p.value, static_cast<double>(p.time)});
    m_moneyDlg->SetPoints(money);
  }
}

void CDlgPreViewKline::OnCurveNotify(std::intptr_t code) {
  if (code != 4) return;
  // The larger money-curve window, made once, shown without taking the focus.
  if (!m_moneyDlg) {
    m_moneyDlg = new CMoneyCurveOnlyDlg(this);
    m_moneyDlg->setWindowTitle("实时盈亏曲线");
    m_moneyDlg->setAttribute(Qt::WA_ShowWithoutActivating);
    // Filled here once, since the curve on show was drawn before this window existed; from then on
    // ShowProfitCurve keeps it current.
    std::vector<ProfitPoint> points;
    CalcProfitCurve(points);
    std::vector<MoneyPoint> money;
    for (const ProfitPoint& p : points) money.push_back({p.value, static_cast<double>(p.time)});
    m_moneyDlg->SetPoints(money);
  }
  m_moneyDlg->show();
}

// ---- the process's preview ----

void Stratforge_SetPreviewServices(PreviewKlineServices services) { TheServices() = std::move(services); }

// Null before the first Stratforge_ShowPreview and after the window has been destroyed; a hidden
// window is still returned.
CDlgPreViewKline* Stratforge_Preview() { return ThePreview(); }

CDlgPreViewKline* Stratforge_ShowPreview(QWidget* mainWindow, const std::string& strategy,
                                         const std::map<std::string, std::string>& indicatorMap, bool reload) {
  QPointer<CDlgPreViewKline>& preview = ThePreview();
  // A reload happens on request, for a new window or for another strategy. Otherwise the window is
  // only brought to the front, and a changed indicator map is kept for the next reload.
  bool load = reload;
  if (!preview) {
    preview = new CDlgPreViewKline(TheServices(), mainWindow);
    load = true;
  }
  // Compared before SetStrategyName, which would make the names equal and hide the change.
  if (preview->StrategyName() != strategy) load = true;
  preview->SetStrategyName(strategy);
  preview->SetIndicatorMap(indicatorMap);
  // After both setters, because ReloadStrategy copies the name and the map into its load.
  if (load) preview->ReloadStrategy();
  preview->show();
  preview->raise();
  preview->activateWindow();
  return preview;
}

WidgetLayoutMore Stratforge_DriveDescriber() {
  return [](const QWidget& widget) -> QJsonObject {
    // On the preview's chart's entry.
    const auto* dlg = dynamic_cast<const CDlgPreViewKline*>(widget.parentWidget());
    // Other widgets get an empty object, so the describer can be asked about any widget of the
    // layout.
    if (dlg == nullptr || &widget != static_cast<const QWidget*>(dlg->Chart())) return {};
    const auto time = [](double t) { return Q(Time_TimeToString(static_cast<TimeValue>(t), 0)); };
    QJsonArray trades;
    for (const TradeType& t : dlg->TradeList())
      trades.append(QJsonObject{{"time", time(t.tradeTime)}, {"kind", static_cast<int>(t.direction)},
                                {"price", t.price}, {"lots", t.vol}, {"code", Q(t.strCode)}});
    QJsonArray curve;
    for (const ProfitPoint& p : dlg->ProfitPoints())
      curve.append(QJsonObject{{"time", time(static_cast<double>(p.time))}, {"value", p.value}});
    // Taken from the last recomputation and not from the controls, so while steps are pending it
    // can lag behind the code and period reported beside it. Bar times are empty text when there
    // were no bars.
    const CDlgPreViewKline::Computed& c = dlg->LastComputed();
    return {{"strategy", Q(dlg->StrategyName())},
            {"code", Q(dlg->Code())},
            {"cycleCount", dlg->CycleCount()},
            {"cycleUnit", dlg->CycleUnit()},
            {"endDate", Q(Time_TimeToString(c.endTime, 1))},
            {"bars", c.bars},
            {"firstBar", c.bars > 0 ? time(c.firstBar) : QString()},
            {"lastBar", c.bars > 0 ? time(c.lastBar) : QString()},
            {"trades", trades},
            {"curve", curve},
            {"status", Q(dlg->StatusText())},
            {"loadsDone", dlg->LoadsDone()},
            {"stepsInFlight", dlg->StepsInFlight()}};
  };
}

PreviewKlineServices Stratforge_PreviewServices(const std::string& userId) {
  // The functions capture the user id by value, because they are called long after this function
  // has returned.
  PreviewKlineServices s;
  s.catalogue = [userId] {
    std::vector<IndicatorEntry> list;
    File_GetAllIndicators(list, userId);
    return list;
  };
  s.pickContract = [userId](QWidget* parent, std::string& code, std::string& name) {
    std::map<std::string, ContractRecord> contracts;
    std::vector<ExchangeProducts> aliases;
    std::map<std::string, StrListMap> products;
    CFuturesInstrumentInfo::CopyGoodsMaps(contracts, aliases, products);
    ContractNameCode record;
    const std::string settings = File_GetInstallDir() + "user/" + userId + "/SelectedContract.json";
    // Any answer but 1 leaves code and name untouched and returns false, which OnSelectContract
    // treats as no choice.
    if (DialogKit_ShowDlg(parent, record, contracts, aliases, products, settings) != 1) return false;
    code = record.code;
    name = record.name;
    return true;
  };
  s.timeSettings = [](QWidget* parent, std::array<std::string, 12>& record) {
    CTimeSetDlg dlg(record, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    record = dlg.Record();
    return true;
  };
  s.scriptDefCode = [] { return File_GetConfigValue("ScriptDefCode"); };
  s.propertyFile = [userId](const std::string& strategy) {
    // The property file beside the strategy's module.
    std::vector<IndicatorEntry> list;
    // The list is read anew on each call, so a strategy added meanwhile is found. The first entry
    // with this name and a module path decides; without one the result is empty text.
    File_GetAllIndicators(list, userId);
    for (const IndicatorEntry& g : list)
      for (const IndicatorFileInfo& e : g.list)
        if (e.name == strategy && !e.modulePath.empty()) return File_ModulePropertyFile(e.modulePath);
    return std::string();
  };
  s.configModified = [userId](const std::string& strategy) { File_SetConfigModify(userId, strategy); };
  s.scriptLog = [](const std::string& text) { File_WriteLog(kPreviewScriptLog, text.c_str()); };
  s.now = [] { return static_cast<std::int64_t>(Md_Now()); };
  return s;
}
