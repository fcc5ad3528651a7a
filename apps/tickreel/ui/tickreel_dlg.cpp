/*
 * Builds the replay window and joins its parts: a top row of controls, panes divided by two edge
 * bars, and the replay controller behind them. User input goes to the controller, which acts on
 * the window, the charts and the playback engine through RunPort. Ticks come back through
 * OnReplayTick to the chart and quote services, while the end of a replay is queued to the window.
 * Notices from the picker and the trade panel arrive on the window bus and pass to the dispatcher.
 * Services are optional and tested before use; the engine holds a bare window pointer, so closing
 * and destruction both stop it.
 */
#include "tickreel_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

#include "canvas/qt_canvas.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/small_dialogs.h"
#include "marketdata/tickregistry.h"
#include "picker/select_contract_dlg.h"
#include "replay_panes.h"
#include "tickreel/logic/replay_settings.h"
#include "tickreel/logic/replay_startup.h"
#include "chartdialogs/cycle_dlg.h"
#include "chartdialogs/draw_order_dlg.h"
#include "ui/contract_pick.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

namespace {

// fromStdString reads the bytes as UTF-8, so text passed here must already be in that encoding.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The window's template is measured in dialog units of its 9-point font.
QRect Dlu(int x, int y, int w, int h) {
  // Integer division drops the fraction, and position and size are rounded apart. Dlu(7, 7, 28, 8)
  // gives x 12, y 13, width 49 and height 15; the window's 965 by 469 units come to 1688 by 879
  // pixels.
  auto px = [](int du) { return du * 7 / 4; };
  auto py = [](int du) { return du * 15 / 8; };
  return {px(x), py(y), px(w), py(h)};
}

// The timers of the run control, armed in this order, every second.
constexpr int kTimerIds[] = {1501, 1502, 1505, 1504};
// The ids double as the argument of OnReplayTimer, by which a pane tells the four ticks apart.
// RefreshFundPanel passes 1504 by hand, so that number has to stay in step with this list.
constexpr int kTimerIntervalMs = 1000;

// Captions for the placeholder boxes, as UTF-8 bytes. The two edge bars have no caption and fall
// to the empty default.
const char* PaneName(ReplayPane pane) {
  switch (pane) {
    case kPaneFund: return "资金账户";
    case kPaneCurve: return "收益曲线";
    case kPaneChart: return "K线图";
    case kPaneUpperList: return "运行策略 / 委托";
    case kPaneLowerList: return "持仓 / 成交";
    default: return "";
  }
}

// Names under which the panes can be found as Qt children. OnInitDialog sets one just where the
// pane's maker left the object name empty.
const char* PaneObjectName(ReplayPane pane) {
  switch (pane) {
    case kPaneFund: return "fundPanel";
    case kPaneCurve: return "profitCurve";
    case kPaneChart: return "chartPage";
    case kPaneUpperList: return "upperList";
    case kPaneLowerList: return "lowerList";
    default: return "";
  }
}

// A pane later work fills: a framed box with the pane's name.
QWidget* Placeholder(ReplayPane pane, QWidget* parent) {
  // The parent owns the box. Being a plain QLabel, it fails the dynamic_casts made on panes
  // elsewhere, which is how timers, export and list wiring pass over a pane that was not supplied.
  auto* box = new QLabel(QString::fromUtf8(PaneName(pane)), parent);
  box->setAlignment(Qt::AlignCenter);
  box->setFrameShape(QFrame::StyledPanel);
  box->setStyleSheet("QLabel { background: white; color: #808080; }");
  return box;
}

// ReplayRect's right and bottom lie one past the last pixel, while a QRect built from two points
// includes both. Left 0 and right 100 become columns 0 to 99, a width of 100; without the -1
// neighbouring panes would overlap by a pixel.
QRect ToQRect(const ReplayRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

// The run control's view of the window, its services and its engine.
class CTickreelDlg::RunPort : public ReplayRunPort {
 public:
  // Holds references to the window and its services, so neither may go while the port is in use.
  // The members need m_services to be set already, which the dialog's initialiser list sees to.
  explicit RunPort(CTickreelDlg& w) : m_w(w), m_s(w.m_services) {}

  // True stands for a Yes answer alone; after a plain message box the result says nothing useful.
  bool Box(const std::string& text, ReplayBox kind) override {
    const unsigned type = kind == ReplayBox::YesNo ? MB_YESNO : MB_OK | MB_ICONEXCLAMATION;
    return Prompt_MessageBox(&m_w, text, kReplayBoxCaption, type) == IDYES;
  }
  // Seconds since the epoch, from the supplied clock if there is one and from the system clock
  // otherwise.
  std::int64_t Now() override {
    return m_s.now ? m_s.now() : static_cast<std::int64_t>(std::time(nullptr));
  }
  std::int64_t StartPicker() override { return Picker(IDC_DATE_BEGIN); }
  std::int64_t EndPicker() override { return Picker(IDC_DATE_END); }
  std::string CapitalText() override { return Edit(IDC_EDIT_CAPITAL)->text().toStdString(); }
  void SetCapitalText(const std::string& text) override {
    // Blocks the edit's signals while the controller rewrites the text, so that a correction does
    // not come back as a change.
    QSignalBlocker quiet(Edit(IDC_EDIT_CAPITAL));
    Edit(IDC_EDIT_CAPITAL)->setText(Q(text));
  }
  std::string CycleCountText() override { return Edit(IDC_EDIT_CYCLE)->text().toStdString(); }
  int CycleUnitIndex() override { return m_w.m_cycleUnit->currentIndex(); }
  // Sets range, value and text as one silent step. setRange may clamp the old value and emit
  // valueChanged, which would write the edit and so run ApplyCycle on a half-made state. As the
  // spin's own link to the edit is blocked too, the text is written by hand. Position should lie
  // within low..high: the spin clamps it, the text does not.
  void SetCycleSpin(int step, int low, int high, int position) override {
    auto* spin = static_cast<QSpinBox*>(m_w.Control(IDC_SPIN_CYCLE));
    QSignalBlocker quiet(spin);
    spin->setSingleStep(step);
    spin->setRange(low, high);
    spin->setValue(position);
    QSignalBlocker quietEdit(Edit(IDC_EDIT_CYCLE));
    Edit(IDC_EDIT_CYCLE)->setText(QString::number(position));
  }
  // The speed is read from the label, not the slider, so whoever moves the slider has to update
  // the label before the controller asks. Text that is not a number reads as 0.
  int Speed() override { return static_cast<QLabel*>(m_w.Control(IDC_STATIC_SPEED))->text().toInt(); }
  // The speed slider is not in the lock list, so the speed can still be changed while the other
  // inputs are locked.
  void SetLocked(bool locked) override {
    for (const int id : m_w.m_lockList) m_w.Control(id)->setEnabled(!locked);
  }
  void SetProgress(int low, int high, int position) override {
    auto* bar = static_cast<QProgressBar*>(m_w.Control(IDC_PROGRESS));
    bar->setRange(low, high);
    bar->setValue(position);
  }
  void SetProgressPosition(int position) override {
    static_cast<QProgressBar*>(m_w.Control(IDC_PROGRESS))->setValue(position);
  }
  // Starting a timer that already runs begins its interval afresh. The timer is created in
  // WireRunControls, so this must not be called before that.
  void SetProgressTimer(bool armed) override {
    if (armed) m_w.m_progressTimer->start(kTimerProgressMs);
    else m_w.m_progressTimer->stop();
  }
  std::string PauseText() override { return Button(IDC_BTN_PAUSE)->text().toStdString(); }
  void SetPauseText(const std::string& text) override { Button(IDC_BTN_PAUSE)->setText(Q(text)); }
  void PostClose() override {
    // Queued, so the close runs from the event loop after the controller's current call has
    // returned. With the window as context, Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(&m_w, [w = &m_w] { w->close(); }, Qt::QueuedConnection);
  }
  std::vector<ReplayChartPane> ChartPanes() override { return m_s.chartPanes ? m_s.chartPanes() : std::vector<ReplayChartPane>{}; }
  std::string FocusedChartCode() override { return m_s.focusedChartCode ? m_s.focusedChartCode() : ""; }
  // Without a name service the code itself serves as the name.
  std::string ContractName(const std::string& code) override { return m_s.contractName ? m_s.contractName(code) : code; }
  void ClearFocusedDrawings() override {
    if (m_s.clearFocusedDrawings) m_s.clearFocusedDrawings();
  }
  void SetFocusedCycle(int count, int unitSeconds) override {
    if (m_s.setFocusedCycle) m_s.setFocusedCycle(count, unitSeconds);
  }
  void SelectDrawTool(int tool, int variant) override {
    if (m_s.selectDrawTool) m_s.selectDrawTool(tool, variant);
  }
  void ArmEraseOne() override {
    if (m_s.armEraseOne) m_s.armEraseOne();
  }
  void PrepareCharts(std::int64_t startTime) override {
    if (m_s.prepareCharts) m_s.prepareCharts(startTime);
  }
  // Gives the fund pane the same tick its 1504 timer would, so that the figures change at once
  // instead of up to a second later. A placeholder pane is passed over.
  void RefreshFundPanel() override {
    if (auto* fund = dynamic_cast<ReplayTimedPane*>(m_w.m_panes[kPaneFund])) fund->OnReplayTimer(1504);
  }
  void ResetTrading(double capital) override {
    if (m_s.resetTrading) m_s.resetTrading(capital);
  }
  void SetStrategiesRunMode(int mode) override {
    if (m_s.setStrategiesRunMode) m_s.setStrategiesRunMode(mode);
  }
  // An empty settings path turns saving off; LoadReplaySettings skips reading on the same
  // condition.
  void SaveSettingsLine(const std::string& line) override {
    if (!m_s.settingsFile.empty()) ReplaySettingsFile(m_s.settingsFile).WriteLine(line);
  }
  bool EngineRunning() override { return m_s.engine != nullptr && m_s.engine->IsRunning(); }
  // Passes the days on as text and hands the engine a callback into OnReplayTick. Without an
  // engine nothing starts and no error is reported.
  void EngineStart(const std::vector<std::string>& codes, const std::string& startDay, const std::string& endDay,
                   int speed) override {
    if (m_s.engine == nullptr) return;
    PlaybackStartParam param;
    param.codes = codes;
    param.startDay = startDay;
    param.endDay = endDay;
    param.speed = speed;
    // The callback keeps a bare pointer to the window and does not extend its life. It must
    // therefore not be called once the window is destroyed, which is why the destructor stops the
    // engine.
    param.tickFun = [w = &m_w](int kind, const TickValue* tick, ReplayOwnerKey) { w->OnReplayTick(kind, tick); };
    param.owner = reinterpret_cast<ReplayOwnerKey>(&m_w);
    m_s.engine->StartPlayBack(param);
  }
  void EngineTogglePause() override {
    if (m_s.engine) m_s.engine->TogglePause();
  }
  void EngineStop() override {
    if (m_s.engine) m_s.engine->Stop();
  }
  void EngineSetSpeed(int speed) override {
    if (m_s.engine) m_s.engine->SetSpeed(speed);
  }
  void EngineProgress(int& dayCount, int& daysSent) override {
    // Zeroed first, so that the caller gets 0 of 0 rather than stale numbers when there is no
    // engine.
    dayCount = daysSent = 0;
    if (m_s.engine) m_s.engine->GetProgress(dayCount, daysSent);
  }

 private:
  // Gives local midnight at the start of the chosen day, for the end picker as well. The end value
  // is thus the beginning of the last day, not its close.
  std::int64_t Picker(int id) {
    const QDate day = static_cast<QDateEdit*>(m_w.Control(id))->date();
    return QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
  }
  QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(m_w.Control(id)); }
  QPushButton* Button(int id) { return static_cast<QPushButton*>(m_w.Control(id)); }
  CTickreelDlg& m_w;
  Services& m_s;
};

// The order matters: the controller takes a reference to the port, so the port is made first, and
// OnInitDialog looks up controls by the ids that Build registers.
CTickreelDlg::CTickreelDlg(const std::string& userId, Services services, QWidget* parent)
    : QDialog(parent), m_userId(userId), m_services(std::move(services)) {
  m_port = std::make_unique<RunPort>(*this);
  m_control = std::make_unique<ReplayController>(*m_port, m_capitalMemory);
  setObjectName("CTickreelDlg");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setWindowTitle(Q(kReplayCaption));
  resize(Dlu(0, 0, 965, 469).size());
  Build();
  OnInitDialog();
}

// Also covers a window destroyed without a close event. After a normal close the worker and the
// engine are told to stop a second time. The application object may already be gone at exit, hence
// the test before removing the filter.
CTickreelDlg::~CTickreelDlg() {
  if (qApp) qApp->removeEventFilter(this);
  if (m_lineWorker) m_lineWorker->Stop();
  WindowBus::Instance().Detach(this);
  // No tick reaches a window that is gone.
  if (m_services.engine) m_services.engine->Stop();
}

void CTickreelDlg::Build() {
  // The top row, left to right; each control remembers its template place
  // and the least width its text needs (a narrow window squeezes the row).
  const QFontMetrics text(font());
  // Adds a control to the row in call order and works out its least width: the larger of the given
  // minimum and the text width plus the extra. The slider has no caption, so 0 + 0 loses to its
  // minimum of 60; a button gets its caption plus 12.
  auto top = [this, &text](QWidget* w, int leastExtra, int least = 0) {
    const QString words = qobject_cast<QLabel*>(w)         ? static_cast<QLabel*>(w)->text()
                          : qobject_cast<QPushButton*>(w) ? static_cast<QPushButton*>(w)->text()
                                                           : QString();
    m_topRow.push_back({w, w->geometry(), std::max(least, text.horizontalAdvance(words) + leastExtra)});
    return w;
  };
  top(m_controls.Label(IDC_STATIC_CAPITAL, "初始资金", Dlu(7, 7, 28, 8)), 2);
  auto* capital = new QLineEdit(this);
  capital->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Leaves room for nine digits even when the row is squeezed.
  top(m_controls.Put(IDC_EDIT_CAPITAL, capital, Dlu(39, 5, 52, 14)), 0, text.horizontalAdvance("100000000") + 10);
  top(m_controls.Label(0, "回放时间", Dlu(102, 7, 28, 8)), 2);
  // The day pickers are a little wider than the template's 49 units, so
  // that a whole date shows beside the calendar button; both start at today.
  for (const int id : {IDC_DATE_BEGIN, IDC_DATE_END}) {
    auto* date = new QDateEdit(QDate::currentDate(), this);
    date->setCalendarPopup(true);
    date->setDisplayFormat("yyyy/MM/dd");
    m_controls.Put(id, date, Dlu(id == IDC_DATE_BEGIN ? 134 : 199, 5, 54, 15));
  }
  top(Control(IDC_DATE_BEGIN), 0, Dlu(0, 0, 54, 0).width());
  top(m_controls.Label(0, "至", Dlu(190, 7, 8, 8)), 2);
  top(Control(IDC_DATE_END), 0, Dlu(0, 0, 54, 0).width());
  top(m_controls.Button(IDC_BTN_SET_CYCLE, "设置K线周期", Dlu(261, 5, 50, 14)), 12);
  top(m_controls.Button(IDC_BTN_SET_CONTRACT, "设置合约", Dlu(315, 5, 50, 14)), 12);
  top(m_controls.Button(IDC_BTN_DRAW_ORDER, "画线下单", Dlu(369, 5, 50, 14)), 12);
  top(m_controls.Label(0, "速度调整", Dlu(433, 7, 28, 8)), 2);
  auto* speed = new QSlider(Qt::Horizontal, this);
  top(m_controls.Put(IDC_SLIDER_SPEED, speed, Dlu(463, 6, 100, 12)), 0, 60);
  // The caption "100" is there for measuring, as the widest value the slider can give;
  // OnInitDialog then sets the label to "0".
  top(m_controls.Label(IDC_STATIC_SPEED, "100", Dlu(565, 7, 14, 8)), 0, text.horizontalAdvance("100") + 2);
  auto* start = m_controls.Button(IDC_BTN_START, "开  始", Dlu(590, 5, 39, 14));
  start->setDefault(true);
  top(start, 12);
  top(m_controls.Button(IDC_BTN_REPLAY, "重  放", Dlu(635, 5, 39, 14)), 12);
  // The caption can change while the window is open, through SetPauseText. The least width
  // therefore covers both 暂  停 and 启  动, so that the longer one is not cut off.
  top(m_controls.Button(IDC_BTN_PAUSE, "暂  停", Dlu(680, 5, 39, 14)), 12, text.horizontalAdvance("启  动") + 12);
  top(m_controls.Button(IDC_BTN_STOP, "停  止", Dlu(725, 5, 39, 14)), 12);
  top(m_controls.Button(IDC_BTN_TRADE, "交  易", Dlu(770, 5, 39, 14)), 12);
  top(m_controls.Button(IDC_BTN_EXPORT, "导出数据", Dlu(815, 5, 39, 14)), 12);
  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  top(m_controls.Put(IDC_PROGRESS, progress, Dlu(870, 8, 80, 8)), 0, 40);
  // The K-line cycle row stays hidden (设置K线周期 chooses the cycle).
  m_controls.Label(0, "K线周期", Dlu(267, 59, 26, 8))->hide();
  // Hidden, but still in use: these fields hold the cycle count and unit that RunPort reads, and a
  // change of the edit's text runs ApplyCycle. Removing them would take away the controller's
  // cycle state.
  m_controls.Put(IDC_EDIT_CYCLE, new QLineEdit(this), Dlu(297, 57, 40, 14))->hide();
  m_controls.Put(IDC_SPIN_CYCLE, new QSpinBox(this), Dlu(327, 57, 10, 14))->hide();
  m_cycleUnit = new QComboBox(this);
  m_controls.Put(IDC_COMBO_CYCLE_UNIT, m_cycleUnit, Dlu(341, 57, 37, 12))->hide();

  auto* about = new QAction(QString::fromUtf8("关于 tickreel(&A)..."), this);
  about->setObjectName("about");
  addAction(about);
}

// Fills the window in a fixed order: panes and edges, default values, saved settings, then the
// signal wiring, timers and trading. Defaults and settings come before WireRunControls so that
// setting them does not run the controller's handlers. The initialised flags are raised last.
void CTickreelDlg::OnInitDialog() {
  setWindowTitle(Q(Replay_WindowTitle(kReplayCaption, m_userId)));
  const QFontMetrics cell(gdi::ToQFont(gdi::Font::Point(90, "宋体")));
  m_charCell = QSize(cell.horizontalAdvance(QLatin1Char('1')), cell.height());
  // The layout needs the client size before its rectangles can be used for the panes below.
  m_layout.Init({0, 0, width(), height()});
  for (const ReplayPane pane : {kPaneFund, kPaneCurve, kPaneChart, kPaneUpperList, kPaneLowerList}) {
    QWidget* w = m_services.makePane ? m_services.makePane(pane, this) : nullptr;
    // A missing maker and a maker that returns null are treated alike, so the five content panes
    // are non-null from here on.
    if (w == nullptr) w = Placeholder(pane, this);
    if (w->objectName().isEmpty()) w->setObjectName(PaneObjectName(pane));
    w->setGeometry(ToQRect(m_layout.Rects()[pane]));
    m_panes[pane] = w;
  }
  const gdi::COLORREF edgeColour = gdi::RGB(kReplayEdgeColour[0], kReplayEdgeColour[1], kReplayEdgeColour[2]);
  m_udEdge = new CAdjustEdgeCtrl("udEdge", this, ControlVariant::Replay);
  m_udEdge->setObjectName("udEdge");
  m_udEdge->SetColor(edgeColour);
  m_udEdge->SetOrientation(0);
  // The horizontal split has the chart on one side and both lists on the other. The bar between
  // the lists joins that second side further down, once it exists, so that it goes with the lists
  // it divides.
  m_udEdge->AddFirstWindow(m_panes[kPaneChart]);
  for (QWidget* below : {m_panes[kPaneUpperList], m_panes[kPaneLowerList]}) m_udEdge->AddSecondWindow(below);
  m_lrEdge = new CAdjustEdgeCtrl("lrEdge", this, ControlVariant::Replay);
  m_lrEdge->setObjectName("lrEdge");
  m_lrEdge->SetColor(edgeColour);
  m_lrEdge->SetOrientation(1);
  m_lrEdge->AddFirstWindow(m_panes[kPaneUpperList]);
  m_lrEdge->AddSecondWindow(m_panes[kPaneLowerList]);
  m_udEdge->AddSecondWindow(m_lrEdge);
  // The bars are stored among the panes so that LayoutPanes places them in the same loop.
  m_panes[kPaneUdEdge] = m_udEdge;
  m_panes[kPaneLrEdge] = m_lrEdge;
  m_udEdge->setGeometry(ToQRect(m_layout.Rects()[kPaneUdEdge]));
  m_lrEdge->setGeometry(ToQRect(m_layout.Rects()[kPaneLrEdge]));

  for (const char* unit : {" 秒", " 分钟", " 小时", " 日"}) m_cycleUnit->addItem(QString::fromUtf8(unit));
  // Index 1 is 分钟, so together with the count of 1 the starting cycle is one minute.
  m_cycleUnit->setCurrentIndex(1);
  auto* spin = static_cast<QSpinBox*>(Control(IDC_SPIN_CYCLE));
  spin->setRange(1, 60);
  spin->setValue(1);
  auto* cycle = static_cast<QLineEdit*>(Control(IDC_EDIT_CYCLE));
  cycle->setText("1");
  // The spin reaches the controller through the edit: going from 1 to 5 writes "5", and the edit's
  // textChanged, connected later, runs ApplyCycle.
  connect(spin, &QSpinBox::valueChanged, cycle, [cycle](int value) { cycle->setText(QString::number(value)); });
  static_cast<QLabel*>(Control(IDC_STATIC_SPEED))->setText("0");
  auto* speed = static_cast<QSlider*>(Control(IDC_SLIDER_SPEED));
  speed->setRange(0, 100);
  speed->setTickInterval(1);
  speed->setTickPosition(QSlider::TicksBelow);
  speed->setValue(0);
  static_cast<QLineEdit*>(Control(IDC_EDIT_CAPITAL))->setText("1000000");
  // These are the controls that SetLocked switches off and on as a group. Each id must be
  // registered by Build, because the result of the lookup is used without a null test.
  m_lockList = {IDC_EDIT_CAPITAL, IDC_DATE_BEGIN, IDC_DATE_END, IDC_EDIT_CYCLE, IDC_COMBO_CYCLE_UNIT,
                IDC_BTN_START,    IDC_BTN_EXPORT};
  if (m_services.restoreStrategies) m_services.restoreStrategies();
  LoadReplaySettings();
  WireRunControls();
  for (const int id : kTimerIds) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString("timer%1").arg(id));
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    timer->start(kTimerIntervalMs);
    m_timers.push_back(timer);
    m_armed.emplace_back(id, kTimerIntervalMs);
  }
  // The capital's tooltip: spelled out 200 ms after the cursor rests on it.
  m_tipTimer = new QTimer(this);
  m_tipTimer->setSingleShot(true);
  m_tipTimer->setInterval(ToolTipDelayMs());
  // The cursor may have left during the delay, so it is tested again before the tip is shown.
  connect(m_tipTimer, &QTimer::timeout, this, [this] {
    QWidget* capital = Control(IDC_EDIT_CAPITAL);
    if (capital->underMouse()) QToolTip::showText(QCursor::pos(), Q(m_capitalTip), capital);
  });
  // Without tracking, Qt sends mouse moves only while a button is held, and hovering would not
  // reach OnCapitalHover.
  Control(IDC_EDIT_CAPITAL)->setMouseTracking(true);
  Control(IDC_EDIT_CAPITAL)->setToolTip(Q(m_capitalTip));
  setStyleSheet(QString("QToolTip { max-width: %1px; }").arg(ToolTipMaxWidth()));
  // A filter on the application sees the events of all its objects, so keys are caught whichever
  // child has the focus. eventFilter narrows them down to this window.
  qApp->installEventFilter(this);
  WireTrading();
  m_bInitialised = true;
  m_control->SetInitialised();
  m_layout.SetInitialised();
  // Put off until the event loop runs, so that the panes are laid out with the size the window has
  // by then.
  QTimer::singleShot(0, this, [this] { LayoutPanes(); });
}

// Hands the tick to the panes that take part in timing. Casting a null entry gives null, so an
// unfilled slot is passed over like a pane of another kind.
void CTickreelDlg::OnTimer(int timerId) {
  for (QWidget* pane : m_panes)
    if (auto* timed = dynamic_cast<ReplayTimedPane*>(pane)) timed->OnReplayTimer(timerId);
}

// Uses dashes, unlike the slashes the pickers display; the text is independent of the display
// format.
std::pair<std::string, std::string> CTickreelDlg::ReplayDays() const {
  auto day = [this](int id) {
    return static_cast<QDateEdit*>(Control(id))->date().toString("yyyy-MM-dd").toStdString();
  };
  return {day(IDC_DATE_BEGIN), day(IDC_DATE_END)};
}

// Runs in whichever thread the engine calls from. The end notice is tested before the pointer, so
// it works without a tick. Ticks are handed on directly, the chart first and then the quote
// dispatch, so both services are called in the engine's thread and hold it up for as long as they
// take.
void CTickreelDlg::OnReplayTick(int kind, const TickValue* tick) {
  if (kind == kReplayEnd) {
    // Posted: the sender never waits for the window thread.
    QMetaObject::invokeMethod(this, [this] { OnReplayEnd(); }, Qt::QueuedConnection);
    return;
  }
  if (tick == nullptr) return;
  if (m_services.chartTick) m_services.chartTick(*tick);
  if (m_services.dispatchTick) m_services.dispatchTick(Data_TickToQuote(*tick));
}

void CTickreelDlg::OnReplayEnd() { m_control->OnReplayEnd(); }

// Leaves the defaults in place if there is no path, no line, or a line that does not apply. The
// controller gets the raw line before parsing, so it knows the text even when the values are not
// taken over.
void CTickreelDlg::LoadReplaySettings() {
  if (m_services.settingsFile.empty()) return;
  const std::optional<std::string> line = ReplaySettingsFile(m_services.settingsFile).ReadLine();
  if (!line) return;
  m_control->SetSettingsLine(*line);
  const ReplaySavedSettings saved = Replay_ParseSettings(*line, m_port->Now());
  if (!saved.applied) return;
  static_cast<QLineEdit*>(Control(IDC_EDIT_CAPITAL))->setText(QString::number(saved.capital));
  // The two days are taken as a pair; with one of them missing, both pickers keep today.
  if (saved.start && saved.end) {
    static_cast<QDateEdit*>(Control(IDC_DATE_BEGIN))->setDate(QDateTime::fromSecsSinceEpoch(*saved.start).date());
    static_cast<QDateEdit*>(Control(IDC_DATE_END))->setDate(QDateTime::fromSecsSinceEpoch(*saved.end).date());
  }
  // An index outside the list would clear the selection, so such a value is ignored and minutes
  // stay chosen.
  if (saved.cycleUnit >= 0 && saved.cycleUnit < m_cycleUnit->count()) m_cycleUnit->setCurrentIndex(saved.cycleUnit);
  static_cast<QSlider*>(Control(IDC_SLIDER_SPEED))->setValue(saved.speed);
  // The slider's handler is not connected yet, so the label, from which the controller reads the
  // speed, is set here.
  static_cast<QLabel*>(Control(IDC_STATIC_SPEED))->setText(QString::number(saved.speed));
  // The unit's set-up puts the count back to the unit's first value: the
  // saved count is restored after it.
  m_control->OnCycleUnitChanged();
  auto* spin = static_cast<QSpinBox*>(Control(IDC_SPIN_CYCLE));
  // Keeps the spin from writing the edit itself. The next lines set both, so the edit shows the
  // saved number even if the spin's range clamps it.
  QSignalBlocker quiet(spin);
  spin->setValue(saved.cycleCount);
  static_cast<QLineEdit*>(Control(IDC_EDIT_CYCLE))->setText(QString::number(saved.cycleCount));
}

// Connects the controls to the controller. Must run after the settings are loaded, or restoring
// them would count as changes made by the user.
void CTickreelDlg::WireRunControls() {
  auto click = [this](int id, auto handler) {
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, handler);
  };
  click(IDC_BTN_START, [this] { m_control->StartReplay(); });
  click(IDC_BTN_REPLAY, [this] { m_control->RestartReplay(); });
  click(IDC_BTN_STOP, [this] { m_control->StopReplay(); });
  click(IDC_BTN_PAUSE, [this] { m_control->TogglePauseReplay(); });
  click(IDC_BTN_TRADE, [this] { OpenTradePanel(); });
  click(IDC_BTN_DRAW_ORDER, [this] {
    if (CDrawOrderDlg* bar = CDrawOrderDlg::Open(this)) bar->raise();
  });
  click(IDC_BTN_EXPORT, [this] {
    // Exports only when the pane is the real curve; with a placeholder the click does nothing.
    if (auto* curve = dynamic_cast<CReplayProfitCurve*>(m_panes[kPaneCurve])) curve->ExportProfitCurve();
  });
  // The chart workspace's cycle dialog and the contract picker: their
  // choices come back as 15001/1 and 15001/22.
  click(IDC_BTN_SET_CYCLE, [this] {
    if (m_control->MayOpenCycleDialog()) CCustomAnalysisCycleDlg::Open(this);
  });
  click(IDC_BTN_SET_CONTRACT, [this] {
    if (m_control->MayOpenContractDialog()) OpenPicker(0);
  });
  // textEdited comes from typing and not from setText, so the limit check does not call itself
  // when the controller puts a corrected amount back.
  connect(static_cast<QLineEdit*>(Control(IDC_EDIT_CAPITAL)), &QLineEdit::textEdited, this,
          [this] { m_control->CheckCapitalLimit(); });
  // activated reports a choice by the user, not setCurrentIndex. That is why LoadReplaySettings
  // calls OnCycleUnitChanged itself.
  connect(m_cycleUnit, &QComboBox::activated, this, [this] { m_control->OnCycleUnitChanged(); });
  // textChanged also fires for text set by code, which lets the spin apply a cycle and obliges
  // SetCycleSpin to block it.
  connect(static_cast<QLineEdit*>(Control(IDC_EDIT_CYCLE)), &QLineEdit::textChanged, this,
          [this] { m_control->ApplyCycle(); });
  auto* speed = static_cast<QSlider*>(Control(IDC_SLIDER_SPEED));
  connect(speed, &QSlider::valueChanged, this, [this](int value) {
    // The label comes first: OnSpeedChanged may ask RunPort::Speed, which reads it and would
    // otherwise get the previous value.
    static_cast<QLabel*>(Control(IDC_STATIC_SPEED))->setText(QString::number(value));
    m_control->OnSpeedChanged();
  });
  // Created idle; the controller arms it through SetProgressTimer when it wants progress.
  m_progressTimer = new QTimer(this);
  m_progressTimer->setObjectName(QString("timer%1").arg(kTimerProgress));
  connect(m_progressTimer, &QTimer::timeout, this, [this] { m_control->OnProgressTimer(); });
}

void CTickreelDlg::closeEvent(QCloseEvent* event) {
  // The clean-up runs once; a further close event goes straight to QDialog.
  if (!m_bClosed) {
    m_bClosed = true;
    m_control->StoreSpeedOnClose();
    if (auto* upper = dynamic_cast<CReplayUpperList*>(m_panes[kPaneUpperList])) upper->CloseRunWindows();
    // The pages, and with them the running strategies.
    if (m_services.savePages) m_services.savePages();
    if (m_services.saveStrategies) m_services.saveStrategies();
    // The line-order worker is joined, then the engine, before the panes go:
    // no chart call and no tick meets a destroyed page; the strategies are
    // saved once more as the stopped replay left them.
    if (m_lineWorker) m_lineWorker->Stop();
    if (m_services.engine) m_services.engine->Stop();
    if (m_services.saveStrategies) m_services.saveStrategies();
    if (m_tradePanel) m_tradePanel->hide();
  }
  QDialog::closeEvent(event);
}

void CTickreelDlg::RaiseWindow() {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // showNormal ends a maximised state as well as a minimised one, so a maximised window comes back
  // at its normal size.
  showNormal();
  raise();
  activateWindow();
}

QWidget* CTickreelDlg::Control(int id) const {
  return m_controls.Control(id);
}

void CTickreelDlg::AdjustEdge(bool show) {
  // The line is made on the first call and then kept, even if that call is to hide it.
  if (!m_edgeLine) m_edgeLine = std::make_unique<CEdgeDlg>(this);
  m_edgeLine->ShowBar(show);
}

// The layout decides whether the new size counts; if it refuses, the panes keep their places. The
// loop relies on m_panes and the layout's rectangles sharing the same index.
void CTickreelDlg::LayoutPanes() {
  if (!m_layout.OnSize({0, 0, width(), height()}, isMinimized())) return;
  for (std::size_t i = 0; i < kPaneCount; ++i) {
    if (m_panes[i] == nullptr) continue;
    m_panes[i]->setGeometry(ToQRect(m_layout.Rects()[i]));
    m_panes[i]->update();
  }
}

void CTickreelDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceTopRow();
  LayoutPanes();
}

// Works from the remembered template places, not from the current geometry, so widening the window
// undoes an earlier squeeze and no error builds up over many resizes. The results match m_topRow
// by index, and just x and width change.
void CTickreelDlg::PlaceTopRow() {
  std::vector<ReplayRowItem> items;
  for (const TopRowControl& c : m_topRow) items.push_back({c.place.left(), c.place.width(), c.least});
  const std::vector<std::pair<int, int>> places = Replay_FitRow(items, width() - 10, 4);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QRect& at = m_topRow[i].place;
    m_topRow[i].widget->setGeometry(places[i].first, at.top(), places[i].second, at.height());
  }
}

// Makes the tip from the text as it stands now and restarts the one-shot timer. Each move thus
// postpones the tip until the cursor has been still for the whole delay.
void CTickreelDlg::OnCapitalHover() {
  m_capitalTip = Replay_CapitalTip(static_cast<QLineEdit*>(Control(IDC_EDIT_CAPITAL))->text().toStdString());
  Control(IDC_EDIT_CAPITAL)->setToolTip(Q(m_capitalTip));
  m_tipTimer->start();
}

bool CTickreelDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // isAncestorOf stops at window borders, so events in child dialogs that are windows of their own
  // are left alone here.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::MouseMove && widget == Control(IDC_EDIT_CAPITAL)) OnCapitalHover();
  if (event->type() == QEvent::ToolTip && widget == Control(IDC_EDIT_CAPITAL)) {
    OnCapitalHover();
    return true;  // shown by the tip timer, not by Qt's later one
  }
  if (event->type() == QEvent::KeyPress) return OnKey(static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    auto* lower = dynamic_cast<CReplayLowerList*>(m_panes[kPaneLowerList]);
    if (lower != nullptr && widget == lower->List()->viewport()) {
      // The list's left release (15001/11): the point in the list's own pixels.
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      ReplayNotice n;
      n.event = 11;
      n.x = at.x();
      n.y = at.y();
      // Put off until the list has handled the release itself, so that the dispatcher sees the
      // selection after the click. The notice is copied into the call because the event is gone by
      // then.
      QTimer::singleShot(0, this, [this, n] { OnNotify15001(n); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Turns the key into a character code and lets Replay_KeyAction decide. Letters become capitals
// with or without Shift: Key_C lies 2 past Key_A and gives 'C'. With Ctrl, as in Ctrl+C, a
// modifier remains and the key stays 0, like any key not listed. True means consumed, so the
// focused control does not get the letter.
bool CTickreelDlg::OnKey(QKeyEvent* event) {
  int key = 0;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = '\r';
  else if (event->key() == Qt::Key_Escape) key = 27;
  else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && !(event->modifiers() & ~Qt::ShiftModifier))
    key = 'A' + (event->key() - Qt::Key_A);
  const bool running = m_services.replayRunning && m_services.replayRunning();
  switch (Replay_KeyAction(key, running)) {
    case ReplayKeyAction::OpenPicker:
      OpenPicker(key);
      return true;
    case ReplayKeyAction::NotConsumed:  // the focused control has it; the window never does
    case ReplayKeyAction::Default:
      return false;
  }
  return false;
}

void CTickreelDlg::keyPressEvent(QKeyEvent* event) {
  // Enter would press 开始 and Escape close the window: neither does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Makes the picker on first use and keeps it for later. If it is already on screen nothing
// happens, and a typed letter does not replace the search in progress.
void CTickreelDlg::OpenPicker(int key) {
  if (!m_picker) {
    if (!m_services.makePicker) return;
    m_picker = m_services.makePicker(this);
    if (!m_picker) return;
    m_picker->SetNotifyWindow(this);
  }
  if (m_picker->isVisible()) return;
  m_picker->setAttribute(Qt::WA_ShowWithoutActivating);
  m_picker->show();
  // 设置合约 opens it without a letter.
  if (key == 0) return;
  const char letter = Replay_PickerLetter(key);
  // The picker may be closed and destroyed during the delay: as the timer's context it cancels the
  // call, and the guarded pointer is tested as well.
  QPointer<CSelectContractDlg> picker = m_picker.get();
  QTimer::singleShot(kReplayPickerDelayMs, m_picker.get(), [picker, letter] {
    if (!picker) return;
    QLineEdit* search = picker->SearchBox();
    search->setText(QString(QChar(letter)));
    // Puts the cursor behind the first letter, so that further typing continues the search text.
    search->setCursorPosition(1);
    search->setFocus();
  });
}

// ---- trading by hand -------------------------------------------------------------------

void CTickreelDlg::WireTrading() {
  const auto box = [this](const std::string& text) {
    Prompt_MessageBox(this, text, kReplayBoxCaption, MB_OK | MB_ICONEXCLAMATION);
  };
  ReplayTradePort trade = m_services.tradePort ? m_services.tradePort() : ReplayTradePort{};
  // A box supplied by the service wins; the window's own fills the gap. This has to be done before
  // the port is moved into the actions.
  if (!trade.box) trade.box = box;
  m_actions = std::make_unique<ReplayPositionActions>(std::move(trade));
  auto* lower = dynamic_cast<CReplayLowerList*>(m_panes[kPaneLowerList]);
  ReplayNoticePort port;
  port.running = [this] { return m_services.replayRunning && m_services.replayRunning(); };
  port.box = box;
  port.nowSeconds = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  // The two arguments change places on the way: a five-minute choice arrives as unit 60 and count
  // 5 and leaves as count 5 and unit 60.
  port.changeCycle = [this](int unitSeconds, int count) {
    if (m_services.setFocusedCycle) m_services.setFocusedCycle(count, unitSeconds);
  };
  port.changeContract = [this](const std::string& code) {
    if (m_services.setFocusedContract) m_services.setFocusedContract(code);
  };
  port.refreshContractChoices = [this] { m_control->RefreshContractChoices(); };
  port.openProfitWindow = [this] {
    if (m_services.openProfitWindow) m_services.openProfitWindow();
  };
  // With a placeholder in the lower pane these callbacks stay empty.
  if (lower != nullptr) {
    port.lowerTab = [lower] { return lower->ActiveTitle(); };
    port.cursorInLower = [lower] { return lower->rect().contains(lower->mapFromGlobal(QCursor::pos())); };
    // The list's rows are the table's from row 1 (row 0 is its header).
    port.lowerRowAt = [lower](int, int y) {
      // rowAt gives -1 below the last row, and that must stay -1: adding 1 would turn empty space
      // into row 0, the header. View row 2 becomes table row 3.
      const int row = lower->List()->rowAt(y);
      return row < 0 ? -1 : row + 1;
    };
    port.lowerRowCount = [lower] { return static_cast<int>(lower->Data().size()); };
    port.clearLowerSelection = [lower] {
      lower->List()->clearSelection();
      lower->List()->viewport()->update();
    };
    port.positions = [lower] { return lower->Data(); };
    port.selectedPosition = [lower] {
      // selectedRows lists just the rows selected across all columns, so a single selected cell is
      // looked up separately. A cell in view row 0 gives 1, and no selection gives -1.
      const QModelIndexList rows = lower->List()->selectionModel()->selectedRows();
      const QModelIndexList cells = lower->List()->selectionModel()->selectedIndexes();
      const QModelIndexList& any = rows.isEmpty() ? cells : rows;
      return any.isEmpty() ? -1 : any.front().row() + 1;
    };
    lower->List()->viewport()->installEventFilter(this);
  }
  if (auto* upper = dynamic_cast<CReplayUpperList*>(m_panes[kPaneUpperList])) {
    port.refreshUpperList = [upper] { upper->RefreshUpperList(upper->ActiveTitle(), true); };
  }
  port.replayEnded = [this] { m_control->OnReplayEnd(); };
  // The dispatcher is built on *m_actions, so the actions are created before it and must outlast
  // its use.
  m_dispatcher = std::make_unique<ReplayNoticeDispatcher>(std::move(port), *m_actions);

  if (m_services.lineOrders) {
    ReplayLineOrders::Services words = m_services.lineOrders();
    if (!words.box) words.box = box;
    if (!words.running) words.running = [this] { return m_services.replayRunning && m_services.replayRunning(); };
    // The line orders and the worker below are given the same m_lineLock, which ties the window's
    // side to the worker's.
    m_lineOrders = std::make_unique<ReplayLineOrders>(std::move(words), m_lineLock);
  }
  if (m_services.lineWorker) {
    m_lineWorker = std::make_unique<DrawLineOrderThread>(m_services.lineWorker(), m_lineLock);
    m_lineWorker->Start();
  }
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) { return OnWindowMessage(m); });
  // The charts send their line words to the program's main window: this one.
  WindowBus::Instance().SetNamed("main", this);
}

// Unpacks a bus message into a notice. The payload is tried against each known type, and one that
// does not match leaves those fields at their defaults. Code 22 with a name and code pair gives
// event 22 with both texts; code 18 without a payload gives just the event.
std::intptr_t CTickreelDlg::OnWindowMessage(const WindowMessage& m) {
  switch (m.message) {
    case WND_NOTIFY: {
      ReplayNotice n;
      n.event = static_cast<int>(m.code);
      if (const auto* cycle = m.Payload<CycleChoice>()) {
        n.cycleUnit = cycle->unitSeconds;
        n.cycleValue = cycle->count;
      }
      if (const auto* id = m.Payload<std::intptr_t>()) n.button = static_cast<int>(*id);
      if (const auto* point = m.Payload<gdi::POINT>()) {
        n.x = point->x;
        n.y = point->y;
      }
      if (const auto* pair = m.Payload<std::pair<std::string, std::string>>()) {
        n.name = pair->first;
        n.code = pair->second;
      }
      // The contract picker's choice.
      if (const auto* picked = m.Payload<ContractNameCode>()) {
        n.name = picked->name;
        n.code = picked->code;
      }
      return OnNotify15001(n);
    }
    case WND_DRAW_ORDER:
    case WND_MAIN_WORDS:
    case WND_TEMPLATE_PICKED:
      // When line orders exist they answer all three messages. Without them a draw order outside a
      // running replay brings up the notice to run first, a picked template returns 1 and the
      // other two return 0.
      if (m_lineOrders) return m_lineOrders->Handle(m);
      if (m.message == WND_DRAW_ORDER && !(m_services.replayRunning && m_services.replayRunning()))
        Prompt_MessageBox(this, kReplayTextRunFirst, kReplayBoxCaption, MB_OK | MB_ICONEXCLAMATION);
      return m.message == WND_TEMPLATE_PICKED ? 1 : 0;
    default:
      return 0;
  }
}

int CTickreelDlg::OnNotify15001(const ReplayNotice& notice) {
  // The list's click and the bus both end here; before WireTrading has made the dispatcher the
  // answer is 0.
  return m_dispatcher ? m_dispatcher->OnNotify15001(notice) : 0;
}

// The controller may refuse first. The panel is built on first use and then shown again, so its
// callbacks are bound once and have to read the current state when called.
void CTickreelDlg::OpenTradePanel() {
  if (!m_control->OpenTradePanel()) return;
  if (m_tradePanel == nullptr) {
    if (!m_services.tradePanel) return;
    CTradeOrderDlg::Services s = m_services.tradePanel();
    if (!s.port.box) s.port.box = [this](const std::string& text) {
      // Reads m_tradePanel at the time of the call; while this lambda is written the panel does
      // not exist yet.
      Prompt_MessageBox(m_tradePanel, text, kReplayBoxCaption, MB_OK | MB_ICONEXCLAMATION);
    };
    if (!s.running) s.running = [this] { return m_services.replayRunning && m_services.replayRunning(); };
    // Unlike box and running, this and the callbacks below replace whatever the service supplied,
    // since they depend on this window's controller.
    s.contractChoices = [this] { return m_control->ContractChoices(); };
    // Gives nothing unless the controller reports a change. The change is taken before the current
    // name and code are returned as the pair.
    s.takePublishedContract = [this]() -> std::optional<std::pair<std::string, std::string>> {
      if (!m_control->ContractChanged()) return std::nullopt;
      m_control->TakeContractChanged();
      return std::pair{m_control->CurrentName(), m_control->CurrentCode()};
    };
    // A guarded pointer turns null when the window is destroyed, so a late callback from the panel
    // does nothing.
    QPointer<CTickreelDlg> self(this);
    s.postCancelAll = [self] {
      // Posted rather than sent, unlike the contract below. It comes back through OnWindowMessage
      // as event 18 with no payload.
      if (self) WindowBus::Instance().Post(self, WindowMessage(WND_NOTIFY, 18));
    };
    s.sendContract = [self](const std::string& name, const std::string& code) {
      // Uses the same notice as a choice in the contract picker, so both ways of changing the
      // contract run through the dispatcher.
      if (self) WindowBus::Instance().Send(self, WindowMessage(WND_NOTIFY, 22, {}, std::pair{name, code}));
    };
    m_tradePanel = new CTradeOrderDlg(std::move(s), this);
  }
  m_tradePanel->show();
}
