// The strategy run panel: Qt widgets over RunPanelModel, RunPanelLayout and
// RunPanelActions, and the note list's factory entry that opens it.
#include "panels/model_run_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QAbstractTableModel>
#include <QTableView>
#include <QToolTip>

#include <json/value.h>

#include "controls/adjust_edge_ctrl.h"
#include "controls/curve_ctrl.h"
#include "curve_look.h"
#include "panel_look.h"
#include "setup/auto_trade_dlg.h"
#include "setup/position_param_dlgs.h"
#include "shell/main_window_words.h"
#include "strategyhost/host.h"
#include "strategyhost/modallist.h"
#include "trading/trade_record.h"
#include "ui/window_bus.h"
#include "workspace/chart_pane_object.h"
#include "workspace/custom_graph.h"

namespace {

constexpr int kChartMs = 500;
// 24 x 60 x 60 x 1000 ms, one day: the repaint timer keeps running but in practice does not fire
// while the panel is out of sight.
constexpr int kStretchedMs = 86'400'000;

QFont PanelFont() { return Panels_Font("宋体", 9); }

// The hover tip's second, one for all panels of the process.
HoverTipThrottle& PanelTips() {
  static HoverTipThrottle throttle;
  return throttle;
}

// The model's chart ("runPanelChart", window text "StockGraph"): a K-line
// chart of its contract and cycle with its strategy (the model's parameters)
// as the main indicator, computed over the last 3000 bars of history,
// repainted every 500 ms; its menus are the chart pane's (the strategy's
// title offers 策略报告). The pane's instances are its own; the running model
// is not touched.
QWidget* MakeModelChart(QWidget* parent, const AutoTradeParam& param, const PolicyIndicatorInfo& info) {
  auto* graph = new CQRXCustomGraph(parent);
  graph->setObjectName("runPanelChart");
  graph->setWindowTitle("StockGraph");
  graph->setProperty("controlId", 31901);
  // The contract of the indicator info goes first; the one in the parameters serves when that is
  // empty.
  const std::string code = info.strCode.empty() ? param.strCode : info.strCode;
  Json::Value page = ChartPaneObject_DefaultKline(code);
  // Replaces the cycle of the default page with the model's own, so the strategy is computed on
  // the bars it runs on.
  page["cycleValue"] = param.nCycle;
  page["cycleUnit"] = param.emCycleType;
  // With no strategy name the chart shows the plain K-line page.
  if (!param.strPolicyModel.empty()) {
    Json::Value strategy = info.indicatorInfo != nullptr ? ChartPaneObject_IndicatorObject(*info.indicatorInfo)
                                                         : Json::Value(Json::objectValue);
    // The names are set after the indicator object was built, so the name from the parameters
    // wins, and it is also there when no indicator info exists and the object started empty.
    strategy["name"] = param.strPolicyModel;
    strategy["chName"] = param.strPolicyModel;
    strategy["numShowRect"] = 0;
    page["chief"]["idctrArry"].append(strategy);
  }
  graph->LoadPageJson(page, 0);
  Pm_UseHisCalPolicyFromKbarNum(graph->OwnerKey(), 0, 3000, 1);
  graph->StartRepaintTimer(kChartMs);
  return graph;
}

// The automatic-trading set-up over the running model at `modelIndex` in
// modify mode: the model's record shown with its strategy, contract and cycle
// locked; the terminal's build hides the confirm, so it only shows the
// settings and ends with Cancel.
std::optional<AutoTradeParam> ShowSetUpOfModel(QWidget* over, const AutoTradeParam& param, int modelIndex,
                                               std::shared_ptr<AutoTradeHostPort> host) {
  CAutoTradeDlg dialog(over, std::move(host));
  dialog.setObjectName("CAutoTradeDlg");
  dialog.SetModify(modelIndex, param);
  // Modal: the call returns when the dialog ends. The result is empty however it ended, so the
  // caller never gets changed parameters from here.
  dialog.exec();
  return std::nullopt;
}

// The fill grid in virtual mode: cells are read from the panel's row table
// when shown, none is stored.
class RunPanelGridModel : public QAbstractTableModel {
 public:
  RunPanelGridModel(const RunPanelModel& model, QObject* parent) : QAbstractTableModel(parent), m_model(model) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A table has no child rows, so a valid parent must get 0, as Qt asks of table models.
    return parent.isValid() ? 0 : static_cast<int>(m_model.Rows().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(RunPanelModel::Headers().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Guards against an index from before the row table became shorter. The column is not tested,
    // so each row must have as many cells as there are headers.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::string& text = m_model.Rows()[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(text);
      case Qt::ForegroundRole: return gdi::ToQColor(RunPanelModel::TextColor(text));
      // Grid row r is row r + 1 of the rows with the header.
      case Qt::BackgroundRole: return gdi::ToQColor(RunPanelModel::Background(index.row() + 1, index.column()));
      case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(RunPanelModel::Headers().size()))
      return {};
    return QString::fromStdString(RunPanelModel::Headers()[static_cast<std::size_t>(section)]);
  }
  // The row table changed.
  void Reload() {
    // The rows have already changed in the panel's model when this runs. The empty reset makes the
    // view drop its old indexes and ask for counts and cells again, so call it after each change.
    beginResetModel();
    endResetModel();
  }

 private:
  // A reference, not a copy: the view reads what the panel's model holds at that moment.
  const RunPanelModel& m_model;
};

// Owns the panel on behalf of the opener. The panel also has a Qt parent that may delete it first;
// the QPointer is then null, the delete does nothing and ShowAgain returns.
class RunPanelHandle : public StrategyRunPanel {
 public:
  explicit RunPanelHandle(CModelRunDlg* panel) : m_panel(panel) {}
  ~RunPanelHandle() override { delete m_panel.data(); }
  void ShowAgain() override {
    if (!m_panel) return;
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // show() alone leaves a minimised window minimised, so it is restored first.
    if (m_panel->isMinimized()) m_panel->showNormal();
    m_panel->show();
  }

 private:
  QPointer<CModelRunDlg> m_panel;
};

}  // namespace

// The functions look things up when they are called. Owner and host are captured by copy, so they
// stay usable after this call has returned.
ModelRunSources ModelRunSources::Live(std::function<QWidget*()> owner,
                                      std::shared_ptr<AutoTradeHostPort> autoTradeHost) {
  ModelRunSources s;
  s.actions.showRunInfo = [](int policyId, const std::string& name) {
    // Posted to the window registered as "main", not handled here; the payload carries policy id
    // and name.
    WindowBus::Instance().Post("main", WindowMessage(WND_NOTIFY, 30, {}, RunInfoSource{policyId, name}));
  };
  s.actions.modifySetUp = [owner, autoTradeHost](const AutoTradeParam& param, int modelIndex,
                                                 const std::vector<RunPanelParam>&) {
    // The owner is asked for at the time of the click, so the dialog opens over the window that is
    // current then; without an owner function it has no parent.
    return ShowSetUpOfModel(owner ? owner() : nullptr, param, modelIndex, autoTradeHost);
  };
  s.indicatorInfo = [](int modelIndex) { return Modal_GetPolicyIndicatorInfo(modelIndex); };
  s.fills = [](std::vector<TradeFillRecord>& out, const std::string& name) { Trade_GetPolicyTradeRecords(out, name); };
  s.makeChart = MakeModelChart;
  return s;
}

// m_actions and m_model are built from m_sources, because the parameter has been moved from by
// then. Members are set up in the order of their declaration, so m_sources must stay declared
// before those two. The child widgets come only in Create.
CModelRunDlg::CModelRunDlg(ModelRunSources sources, QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_sources(std::move(sources)),
      m_actions(m_sources.actions),
      m_model(m_sources.valueByUnit, m_sources.decimalsOf) {
  setObjectName("CModelRunDlg");
  setWindowTitle("模型运行");
  setFont(PanelFont());
  resize(1000, 620);
}

CModelRunDlg::~CModelRunDlg() {
  // The application and the bus both hold this panel, so both let go of it before anything is
  // taken down.
  qApp->removeEventFilter(this);
  WindowBus::Instance().Detach(this);
  // Deletes the chart while the panel's members still exist, instead of leaving it to the base
  // class, which deletes children after them. If the chart is already gone the pointer is null and
  // nothing happens.
  delete m_chart.data();
}

// Must run before Create, which takes the model index and the run parameters from m_actions to
// build the chart.
void CModelRunDlg::SetModel(int modelIndex, const AutoTradeParam& param, const std::string& policyName) {
  m_actions.SetModel(modelIndex, param, policyName);
}

void CModelRunDlg::Create(const std::string& caption) {
  // A second call does nothing; m_ready is set only at the end, after all children exist.
  if (m_ready) return;
  if (!caption.empty()) setWindowTitle(QString::fromStdString(caption));
  // Fetched before the chart, which needs it for contract and strategy. OnButton uses it later
  // too.
  if (m_sources.indicatorInfo) m_info = m_sources.indicatorInfo(m_actions.ModelIndex());
  const AutoTradeParam param = m_actions.GetRunParam();
  if (m_sources.makeChart) m_chart = m_sources.makeChart(this, param, m_info);

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("11316");
  m_grid = new QTableView(m_tabs);
  m_grid->setObjectName("runTradeList");
  // The view does not take ownership of a model, so the grid is given as the parent and deletes
  // it.
  m_grid->setModel(new RunPanelGridModel(m_model, m_grid));
  // The header row is the grid's fixed row.
  m_grid->verticalHeader()->hide();
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setWordWrap(false);
  m_grid->horizontalHeader()->setStyleSheet("QHeaderView::section { background: #ECE9D9; }");
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->setTextElideMode(Qt::ElideRight);
  m_tabs->addTab(m_grid, QString::fromUtf8(RunPanelModel::kTradeList));
  m_tabs->setCurrentWidget(m_grid);
  // Connected after the tab was added, because adding the first tab already sends currentChanged.
  // The text of a tab serves as its list name; with no tab left it is empty and RefreshTradeList
  // returns.
  connect(m_tabs, &QTabWidget::currentChanged, this,
          [this](int index) { RefreshTradeList(m_tabs->tabText(index).toStdString()); });

  for (const RunPanelLayout::Button& b : RunPanelLayout::Buttons()) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), m_tabs);
    button->setObjectName(QString("runButton%1").arg(b.id));
    // Push buttons in a QDialog are auto-default, so Enter could press one. This and the missing
    // focus keep the keyboard for the chart.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(b.place.left, b.place.top, b.place.Width(), b.place.Height());
    // The tab control forwards the click to the panel (15001/7).
    connect(button, &QPushButton::clicked, this, [this, id = b.id] {
      WindowBus::Instance().Send(this, WindowMessage(WND_NOTIFY, 7, {}, id));
    });
    m_buttons.push_back(button);
  }

  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName("PlCurve");
  m_curve->setProperty("controlId", 13300);
  Panels_SetCurveLook(m_curve->Settings(), 0x000000, 0xFFFFFF, 0xFFFFFF, 0);
  // Chart and curve share the upper area and the chart is shown first; OnButton swaps them.
  m_curve->hide();

  m_edge = new CAdjustEdgeCtrl("ModelRun", this);
  m_guide = Panels_NewGuideLine(this);

  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY) return 0;
    if (m.code == 7) {
      // Code 7 is answered with 1 even without an id in the payload; only the button action is
      // skipped then.
      if (const int* id = m.Payload<int>()) OnButton(*id);
      return 1;
    }
    if (m.code == 3) {
      const MoneyPoint* point = m.Payload<MoneyPoint>();
      if (point == nullptr) return 0;
      // The throttle may return no text; the tip set before then stays on the curve.
      if (std::optional<std::string> tip = PanelTips().Tip(*point)) m_curve->setToolTip(QString::fromStdString(*tip));
      return 1;
    }
    return 0;
  });
  // Key presses go to the child that has the focus, so the panel itself would miss them. A filter
  // on the application sees them first; the destructor removes it.
  qApp->installEventFilter(this);

  // Grid widths once, from the tab control's width at the first layout.
  const QRect client = rect();
  // QRect::right() is the last pixel inside, so 1 is added to get the outer edge: a width of 1000
  // gives right() 999 and an edge of 1000. The layout object is asked directly because Layout()
  // still returns early here.
  const RunPanelLayout::Places places = m_layout.Layout({client.left(), client.top(), client.right() + 1,
                                                         client.bottom() + 1});
  const QFontMetrics metrics(m_grid->font());
  const auto textWidth = [&](const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
  };
  std::vector<int> widths = RunPanelLayout::ColumnWidths(places.lower.Width(), textWidth);
  // The name column holds a whole contract name ("螺纹钢2505" was cut); the
  // last column gives what it can spare above its own least width.
  const int nameWidth = textWidth("聚氯乙烯2505") + 12;
  const int spare = widths.back() - (textWidth(RunPanelModel::Headers().back()) + 30);
  // Moves width from the last column to the name column, so the sum stays the same. If the name
  // needs 90, has 70 and 12 are spare, then clamp(20, 0, 12) moves 12. A negative spare counts as
  // 0; besides moving nothing, that keeps the upper bound of clamp from falling below the lower
  // one, which is not allowed.
  const int more = std::clamp(nameWidth - widths[2], 0, std::max(0, spare));
  widths[2] += more;
  widths.back() -= more;
  for (std::size_t c = 0; c < widths.size(); ++c) m_grid->setColumnWidth(static_cast<int>(c), widths[c]);
  m_grid->horizontalHeader()->setFixedHeight(metrics.height() + 15);
  FillGrid();

  m_refreshTimer.setInterval(2000);
  connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
    // The timer runs on while the panel is hidden or minimised, but such a tick reads no fills.
    if (!isVisible() || isMinimized()) return;
    RefreshTradeList(RunPanelModel::kTradeList);
    // Brings the chart back to its normal pace if it is still slowed down; otherwise this does
    // nothing.
    StretchChartTimer(false);
  });
  m_refreshTimer.start();
  // Layout checks this flag, so it has to be set before the call below places the children.
  m_ready = true;
  Layout();
}

void CModelRunDlg::OnButton(int id) {
  // Each button id goes to m_actions first. Only ids 1 and 2 change the view, so for the others
  // the returned mode is not used.
  const int mode = m_actions.OnButton(id, m_info.indicatorInfo);
  if (id != 1 && id != 2) return;
  if (m_chart) m_chart->setVisible(mode == RunPanelActions::kChart);
  m_curve->setVisible(mode == RunPanelActions::kCurve);
  // Filled only when it comes into view. Both visibilities follow from the same mode, so chart and
  // curve are not shown together.
  if (mode == RunPanelActions::kCurve) RefreshCurve();
}

void CModelRunDlg::RefreshTradeList(const std::string& listName) {
  if (listName.empty()) return;
  std::vector<TradeFillRecord> fills;
  // Fills are fetched for the trade list alone; another list name reaches the model with an empty
  // vector.
  if (listName == RunPanelModel::kTradeList && m_sources.fills) m_sources.fills(fills, m_actions.PolicyName());
  // The grid is reset only when the model reports a change, so the frequent calls from the timer
  // and the layout do not disturb the view.
  if (m_model.RefreshTradeList(listName, std::move(fills))) FillGrid();
}

void CModelRunDlg::FillGrid() {
  // The cast relies on Create giving the grid a RunPanelGridModel; another model type there would
  // break it. Before Create there is no grid and nothing to fill.
  if (m_grid != nullptr) static_cast<RunPanelGridModel*>(m_grid->model())->Reload();
}

void CModelRunDlg::RefreshCurve() {
  if (m_curve == nullptr) return;
  // The curve of the fills the grid holds now.
  RefreshTradeList(RunPanelModel::kTradeList);
  // False means the curve on screen is kept as it is.
  if (!m_model.RefreshCurve()) return;
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(255, 0, 0), 0, 1, "盈亏曲线", false);
  m_curve->SetCurveMark("Curve");
  const std::vector<MoneyPoint>& points = m_model.Curve();
  // The last argument marks the final point: with three points only i = 2 passes true.
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData("Curve", points[i].money, points[i].time, i + 1 == points.size());
  m_curve->update();
}

void CModelRunDlg::AdjustEdge(bool show) { Panels_ShowGuideLine(m_guide, this, show); }

void CModelRunDlg::resizeEvent(QResizeEvent*) { Layout(); }

void CModelRunDlg::Layout() {
  // A minimised window has no useful size, so the children keep their places until it is restored.
  if (!m_ready || isMinimized()) return;
  const QRect client = rect();
  const RunPanelLayout::Places p =
      m_layout.Layout({client.left(), client.top(), client.right() + 1, client.bottom() + 1});
  auto place = [](QWidget* w, const PanelRect& r) {
    // The chart may be missing, when there is no source for it or it was deleted, hence the null
    // test. Sizes are clamped because a small window can leave an area with a negative extent.
    if (w != nullptr) w->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
  };
  place(m_chart, p.upper);
  place(m_curve, p.upper);
  place(m_edge, p.edge);
  place(m_tabs, p.lower);
  // The buttons are children of the tab control beside its own bar and pages, so they are lifted
  // to stay visible above them.
  for (QPushButton* b : m_buttons) b->raise();
  RefreshTradeList(RunPanelModel::kTradeList);
}

void CModelRunDlg::StretchChartTimer(bool stretch) {
  // The source may supply a widget of another kind or none. The cast then gives null and only the
  // flag changes.
  auto* graph = dynamic_cast<CQRXCustomGraph*>(m_chart.data());
  if (stretch) {
    if (graph != nullptr) graph->StartRepaintTimer(kStretchedMs);
    m_stretched = true;
  } else if (m_stretched) {
    if (graph != nullptr) graph->StartRepaintTimer(kChartMs);
    m_stretched = false;
  }
}

void CModelRunDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Every state change that does not end minimised, such as restoring or maximising, returns the
  // chart to its normal pace.
  if (isMinimized())
    StretchChartTimer(true);
  else
    StretchChartTimer(false);
}

void CModelRunDlg::closeEvent(QCloseEvent* event) {
  // Closing hides the panel; the opener keeps it.
  StretchChartTimer(true);
  event->accept();
  hide();
}

void CModelRunDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  StretchChartTimer(false);
}

bool CModelRunDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application. Objects that are not widgets and widgets
  // of other windows pass through untouched.
  if (target == nullptr || target->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Tested before the forwarding, so these keys reach neither the focused child nor the chart.
  if (RunPanelActions::SwallowsKey(key->key())) return true;
  // Every other key goes to the chart pane.
  if (m_chart && target != m_chart && !m_chart->isAncestorOf(target)) {
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QApplication::sendEvent(m_chart, &copy);
    // The original stops here, so the grid or the tabs do not act on a key the chart has received.
    return true;
  }
  return false;
}

// ---- the note list's factory entry --------------------------------------------------------

ModelRunWindows::ModelRunWindows(std::function<QWidget*()> owner, std::function<ModelRunSources()> sources,
                                 std::shared_ptr<AutoTradeHostPort> autoTradeHost)
    : StrategySetupWindows(owner, autoTradeHost), m_panelOwner(owner), m_sources(std::move(sources)) {
  // The default is used only when no source function was given. Tests or other callers can pass
  // their own and so replace the live data.
  if (!m_sources) m_sources = [owner, autoTradeHost] { return ModelRunSources::Live(owner, autoTradeHost); };
}

std::unique_ptr<StrategyRunPanel> ModelRunWindows::CreateRunPanel(int modelIndex, const AutoTradeParam& param,
                                                                  const std::string& policyName,
                                                                  const std::string& caption) {
  // The sources are built anew for each panel. The owner becomes the Qt parent, so the panel can
  // also disappear together with it.
  auto* panel = new CModelRunDlg(m_sources(), m_panelOwner ? m_panelOwner() : nullptr);
  // Keep this order: Create reads the model that SetModel stores, and the children must exist
  // before the panel is shown.
  panel->SetModel(modelIndex, param, policyName);
  panel->Create(caption);
  panel->show();
  // From here on the handle decides how long the panel lives: closing the window only hides it,
  // while destroying the handle deletes it.
  return std::make_unique<RunPanelHandle>(panel);
}
