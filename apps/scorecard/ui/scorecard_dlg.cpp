/*
 * Runs the evaluation window by passing commands between the widgets and three helpers: m_run
 * drives an evaluation and calls back into the view methods near the end, m_results holds the
 * computed results and what is on show, and m_layout computes the pane rectangles. After m_results
 * changes, ShowTrades, ShowGrid and ShowCurve bring the panes up to date from it. Strategy rows
 * count from 1 in SelectedRow and ShowPolicyResult, but from 0 in ClearResults and the strategy
 * services. Set-up must keep its order: strip controls, fitted size, layout, panes, then the list.
 */
#include "scorecard_dlg.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <ctime>

#include "canvas/qt_canvas.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "controls/small_dialogs.h"
#include "foundation/timeutil.h"
#include "scorecard/logic/scorecard_startup.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "config_dialogs.h"
#include "policy_group_dlg.h"
#include "trade_list_model.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The window's template is measured in dialog units of its 8-point font.
QRect Dlu(int x, int y, int w, int h) {
  // Integer arithmetic rounds down: Dlu(41, 5, 60, 14) gives x 61, y 8, width 90, height 22.
  auto px = [](int du) { return du * 3 / 2; };
  auto py = [](int du) { return du * 13 / 8; };
  return {px(x), py(y), px(w), py(h)};
}

// ScorecardRect excludes its right and bottom edges while QRect's corner points are included,
// hence the -1: {0, 0, 100, 50} becomes a rectangle 100 wide and 50 high.
QRect ToQRect(const ScorecardRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Fills the chart's pane when no chart service is set or it returns null, so m_chart can be used
// without a null test.
QWidget* Placeholder(const char* name, QWidget* parent) {
  auto* box = new QLabel(QString::fromUtf8(name), parent);
  box->setAlignment(Qt::AlignCenter);
  box->setFrameShape(QFrame::StyledPanel);
  box->setStyleSheet("QLabel { background: black; color: #808080; }");
  return box;
}

// The controls EnableControls covers (7662 停止 never).
constexpr int kEnabledControls[] = {IDC_SC_CAPITAL,      IDC_SC_DATE_START,   IDC_SC_DATE_END,  IDC_SC_KLINE_RUN,
                                    IDC_SC_TICK_RUN,     IDC_SC_GROUP_RESULT, IDC_SC_PUBLISH,   IDC_SC_SAVE_RECORD,
                                    IDC_SC_HIS_CONTRACT, IDC_SC_OPEN_RECORD,  IDC_SC_GROUP_OPTIMISE};

}  // namespace

// m_run is built from m_services, so the class must declare m_services first: members are
// initialised in declaration order. m_run also receives this window as its view, and the widgets
// its callbacks use exist only after Build and CreateChildren.
CScorecardDlg::CScorecardDlg(const std::string& userId, Services services, QWidget* parent)
    : QDialog(parent),
      m_userId(userId),
      m_services(std::move(services)),
      m_run(RunServices(m_services), *this) {
  setObjectName("CScorecardDlg");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setWindowTitle(QString::fromUtf8(kScorecardCaption));
  setFont(gdi::ToQFont(gdi::Font::Point(90, "宋体")));
  m_iconId = m_services.branding ? 126 : 125;
  resize(Dlu(0, 0, 970, 520).size());
  Build();
  OnInitDialog();
}

CScorecardDlg::~CScorecardDlg() {
  // Removed before the members go, so that events sent during the teardown no longer enter
  // eventFilter. qApp is null when the window outlives the application object.
  if (qApp) qApp->removeEventFilter(this);
  // No runner writes results while the window goes.
  if (m_run.Evaluating() && m_services.runners.stopAll) m_services.runners.stopAll();
}

EvaluationRunServices CScorecardDlg::RunServices(const Services& services) { return services.runners; }

void CScorecardDlg::Build() {
  m_controls.Label(0, "初始资金", Dlu(7, 7, 32, 8));
  auto* capital = new QLineEdit(this);
  capital->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_controls.Put(IDC_SC_CAPITAL, capital, Dlu(41, 5, 60, 14));
  m_controls.Label(0, "元", Dlu(104, 7, 10, 8));
  m_controls.Label(0, "评测数据", Dlu(116, 7, 32, 8));
  for (const int id : {IDC_SC_DATE_START, IDC_SC_DATE_END}) {
    auto* date = new QDateEdit(QDate::currentDate(), this);
    date->setCalendarPopup(true);
    date->setDisplayFormat("yyyy/MM/dd");
    m_controls.Put(id, date, Dlu(id == IDC_SC_DATE_START ? 150 : 222, 5, 60, 14));
  }
  m_controls.Label(0, "至", Dlu(212, 7, 8, 8));
  struct Button {
    int id;
    const char* text;
    int width;
  };
  const Button buttons[] = {{IDC_SC_HIS_CONTRACT, "选择历史合约", 60}, {IDC_SC_KLINE_RUN, "K线评测", 44},
                            {IDC_SC_TICK_RUN, "Tick评测", 44},       {IDC_SC_STOP, "停止", 36},
                            {IDC_SC_GROUP_RESULT, "组合结果", 44},   {IDC_SC_GROUP_OPTIMISE, "组合优化", 44},
                            {IDC_SC_SAVE_RECORD, "保存评测记录", 60}, {IDC_SC_OPEN_RECORD, "打开评测记录", 60},
                            {IDC_SC_PUBLISH, "发布出租出售信息", 76}};
  // Each button starts 4 units after the one before it: 290, then 290 + 60 + 4 = 354, then 354 +
  // 44 + 4 = 402. The array order is the order on the strip. LayoutPanes later places the buttons
  // again and keeps the widths given here.
  int x = 290;
  for (const Button& b : buttons) {
    m_stripButtons.push_back(m_controls.Button(b.id, b.text, Dlu(x, 5, b.width, 14)));
    x += b.width + 4;
  }
  // The progress row beside the view tabs (the result grid takes the left from T + 42).
  const QRect progressAt[3] = {QRect(420, 44, 64, 16), QRect(486, 46, 200, 12), QRect(696, 44, 400, 16)};
  // Each widget is stored with its home rectangle. LayoutPanes shifts from that rectangle and not
  // from the current position, otherwise the shift would add up with every resize.
  m_progressRow.emplace_back(m_controls.Label(0, "评测进度：", progressAt[0]), progressAt[0]);
  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  m_progressRow.emplace_back(m_controls.Put(IDC_SC_PROGRESS, progress, progressAt[1]), progressAt[1]);
  m_progressRow.emplace_back(m_controls.Label(IDC_SC_PROGRESS_TEXT, "", progressAt[2]), progressAt[2]);

  // The cast is unchecked, so an id passed here must already be registered above as a push button.
  const auto command = [this](int id, auto handler) {
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this, handler);
  };
  command(IDC_SC_KLINE_RUN, [this] { OnStartEvaluation(true); });
  command(IDC_SC_TICK_RUN, [this] { OnStartEvaluation(false); });
  command(IDC_SC_STOP, [this] { OnStopEvaluation(); });
  command(IDC_SC_GROUP_RESULT, [this] { OnGroupResult(); });
  command(IDC_SC_SAVE_RECORD, [this] { OnSaveRecords(); });
  command(IDC_SC_OPEN_RECORD, [this] { OnOpenRecords(); });
  command(IDC_SC_HIS_CONTRACT, [this] { OnSelectHistoryContract(); });
  command(IDC_SC_GROUP_OPTIMISE, [this] { OnGroupOptimize(); });
  command(IDC_SC_PUBLISH, [this] { OnPublish(); });
  m_timer = new QTimer(this);
  // Connected but not started: ArmTimer starts it and KillTimer stops it. There is one timer, so
  // the id passed on is fixed.
  connect(m_timer, &QTimer::timeout, this, [this] { m_run.OnTimer(kEvaluationTimerId); });

  auto* about = new QAction(QString::fromUtf8("关于 scorecard(&A)..."), this);
  about->setObjectName("about");
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
  addAction(about);
}

// The order matters. The window is fitted before m_layout takes its width and height,
// CreateChildren reads the rectangles m_layout computed, and the list can be filled only once its
// grid exists.
void CScorecardDlg::OnInitDialog() {
  setWindowTitle(Q(Scorecard_WindowTitle(kScorecardCaption, m_userId)));
  FitToScreen();
  // The default goes in first; the configuration file then overwrites it if it can be read.
  static_cast<QLineEdit*>(Control(IDC_SC_CAPITAL))->setText(QString::number(kScorecardDefaultCapital));
  ReadEvaluationConfigFile();
  m_layout.Init({0, 0, width(), height()});
  CreateChildren();
  // The branding flag off: no publishing.
  if (!m_services.branding) Control(IDC_SC_PUBLISH)->hide();
  RefreshPolicyList();
  // Installed on the application because key presses go straight to the focused child; eventFilter
  // narrows them to this window.
  qApp->installEventFilter(this);
  m_layout.SetReady();
  // Queued, so it runs from the event loop after the constructor has returned.
  QTimer::singleShot(0, this, [this] { LayoutPanes(); });
}

void CScorecardDlg::CreateChildren() {
  const ScorecardRects& rects = m_layout.Rects();
  m_chart = m_services.makeChart ? m_services.makeChart(this) : nullptr;
  if (m_chart == nullptr) m_chart = Placeholder("信号浏览", this);
  m_chart->setObjectName("StockGraph");
  m_chart->setGeometry(ToQRect(rects[kScorePaneChart]));

  m_grid = new CGridCtrl(this);
  m_grid->setObjectName(QString("c%1").arg(IDC_SC_RESULT_GRID));
  m_grid->SetFixedRowCount(0);
  m_grid->setRowCount(35);
  m_grid->setColumnCount(2);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->horizontalHeader()->setDefaultSectionSize(95);
  m_grid->setColumnWidth(1, 130);
  m_grid->SetEditable(false);
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setStyleSheet("QTableWidget { background: white; }");
  // Both cells of each row are made here once. ShowGrid relies on that: it calls setText on column
  // 1 without testing for a missing item.
  for (int row = 0; row < 35; ++row) {
    m_grid->setItem(row, 0, new CGridCell(Q(ResultViews::GridLabel(row))));
    m_grid->setItem(row, 1, new CGridCell(QString()));
  }
  // A copy of the texts in column 1, empty like the cells just made. ShowGrid compares against it
  // to find the rows to rewrite, so the two must stay in step.
  m_gridShowing.assign(35, std::string());
  m_grid->setGeometry(ToQRect(rects[kScorePaneGrid]));
  m_controls.Keep(IDC_SC_RESULT_GRID, m_grid);

  m_curve = new CQXCurveCtrl(this);
  m_curve->setObjectName("PlCurve");
  m_curve->SetColors(gdi::RGB(0, 0, 0), gdi::RGB(150, 150, 150), gdi::RGB(255, 255, 255), gdi::RGB(255, 255, 255));
  m_curve->Settings().title = gdi::RGB(255, 255, 255);
  CurveSettings& margins = m_curve->Settings();
  margins.marginLeft = 50;
  margins.marginTop = 30;
  margins.marginRight = 20;
  margins.marginBottom = 30;
  // The curve has the same rectangle as the signal chart; the view tabs decide which of the two is
  // visible.
  m_curve->setGeometry(ToQRect(rects[kScorePaneChart]));
  m_curve->hide();
  m_controls.Keep(IDC_SC_CURVE, m_curve);

  m_viewTabs = new QTabBar(this);
  m_viewTabs->setObjectName(QString("c%1").arg(IDC_SC_VIEW_TABS));
  m_viewTabs->addTab(QString::fromUtf8("信号浏览"));
  m_viewTabs->addTab(QString::fromUtf8("盈亏曲线"));
  m_viewTabs->setExpanding(false);
  m_viewTabs->setGeometry(ToQRect(rects[kScorePaneViewTabs]));
  // The first addTab has already made tab 0 current, before this connection exists, so the
  // starting state comes from the hide() above and not from this handler.
  connect(m_viewTabs, &QTabBar::currentChanged, this, [this](int index) {
    m_chart->setVisible(index == 0);
    m_curve->setVisible(index == 1);
  });
  m_controls.Keep(IDC_SC_VIEW_TABS, m_viewTabs);

  const auto list = [](QWidget* parent, int id) {
    auto* l = new CNoteListEx(parent);
    l->setObjectName(QString("c%1").arg(id));
    l->SetFixedRowCount(1);
    l->SetEditable(false);
    l->setFrameShape(QFrame::NoFrame);
    l->verticalHeader()->hide();
    l->verticalHeader()->setDefaultSectionSize(22);
    l->horizontalHeader()->setDefaultSectionSize(30);
    l->setStyleSheet("QTableWidget { background: white; }");
    return l;
  };
  m_policyTab = new CMFCTabCtrlEx(this);
  m_policyTab->setObjectName(QString("c%1").arg(IDC_SC_POLICY_TAB));
  // The list on a page of its own: in a narrow tab control the list buttons
  // take further rows over the page's top, and the list moves down below them.
  m_policyPage = new QWidget(m_policyTab);
  m_policyPage->setObjectName("PolicyPage");
  m_policyList = list(m_policyPage, IDC_SC_POLICY_LIST);
  auto* pageLayout = new QVBoxLayout(m_policyPage);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->addWidget(m_policyList);
  m_policyTab->addTab(m_policyPage, QString::fromUtf8("策略列表"));

  m_policyTab->setGeometry(ToQRect(rects[kScorePaneStrategyTab]));
  m_controls.Keep(IDC_SC_POLICY_TAB, m_policyTab);
  m_controls.Keep(IDC_SC_POLICY_LIST, m_policyList);

  m_tradeTab = new CMFCTabCtrlEx(this);
  m_tradeTab->setObjectName(QString("c%1").arg(IDC_SC_TRADE_TAB));
  // A virtual list: the cells are read from the results on view.
  m_tradeList = new QTableView(m_tradeTab);
  m_tradeList->setObjectName(QString("c%1").arg(IDC_SC_TRADE_LIST));
  // The model is given m_results once. Later changes are announced with Reset in ShowTrades, which
  // passes no rows.
  m_tradeModel = new TradeListModel(m_results, m_tradeList);
  m_tradeList->setModel(m_tradeModel);
  m_tradeList->setFrameShape(QFrame::NoFrame);
  m_tradeList->verticalHeader()->hide();
  m_tradeList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_tradeList->verticalHeader()->setDefaultSectionSize(22);
  m_tradeList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_tradeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tradeList->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(233, 236, 217); }");
  m_tradeList->setStyleSheet("QTableView { background: white; }");
  const auto& tradeColumns = ResultViews::TradeHeaders();
  // A column is as wide as its header text plus 30 pixels, the last one plus 90.
  for (int c = 0; c < 10; ++c)
    m_tradeList->setColumnWidth(c, MeasureText(tradeColumns[static_cast<std::size_t>(c)]) + (c == 9 ? 90 : 30));
  connect(m_tradeList, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OnTradeDoubleClick(index.row()); });
  m_tradeTab->addTab(m_tradeList, QString::fromUtf8("成交记录"));
  m_tradeTab->setGeometry(ToQRect(rects[kScorePaneTradeTab]));
  m_controls.Keep(IDC_SC_TRADE_TAB, m_tradeTab);
  m_controls.Keep(IDC_SC_TRADE_LIST, m_tradeList);

  const gdi::COLORREF edgeColour =
      gdi::RGB(kScorecardEdgeColour[0], kScorecardEdgeColour[1], kScorecardEdgeColour[2]);
  m_udEdge = new CAdjustEdgeCtrl("UpDownEdge", this, ControlVariant::Evaluation);
  m_udEdge->setObjectName("UpDownEdge");
  m_udEdge->SetColor(edgeColour);
  m_udEdge->SetOrientation(0);
  m_udEdge->AddFirstWindow(m_curve);
  m_lrEdge = new CAdjustEdgeCtrl("LeftRightEdge", this, ControlVariant::Evaluation);
  m_lrEdge->setObjectName("LeftRightEdge");
  m_lrEdge->SetColor(edgeColour);
  m_lrEdge->SetOrientation(1);
  // The left-right edge is itself one of the windows below the up-down edge, along with the two
  // tab controls it separates.
  for (QWidget* below : std::initializer_list<QWidget*>{m_lrEdge, m_policyTab, m_tradeTab})
    m_udEdge->AddSecondWindow(below);
  m_lrEdge->AddFirstWindow(m_policyTab);
  m_lrEdge->AddSecondWindow(m_tradeTab);
  m_udEdge->setGeometry(ToQRect(rects[kScorePaneUpDownEdge]));
  m_lrEdge->setGeometry(ToQRect(rects[kScorePaneLeftRightEdge]));

  // The seven list buttons on the tab control's strip, beside its tab.
  for (std::size_t i = 0; i < kScorecardListButtons.size(); ++i) {
    const ScorecardListButton& b = kScorecardListButtons[i];
    auto* button = new QPushButton(QString::fromUtf8(b.text), m_policyTab);
    button->setObjectName(QString("list%1").arg(b.id));
    button->setAutoDefault(false);
    button->setGeometry(ToQRect(Scorecard_ListButtonRect(i)));
    connect(button, &QPushButton::clicked, this, [this, id = b.id] { OnListButton(id); });
    // The position in this vector is the button's id less one, which is how ListButton finds it.
    // The entries of kScorecardListButtons must therefore stand in id order, starting at 1.
    m_vecListButtons.push_back(button);
  }

  // The order must match the kScorePane indices, because LayoutPanes gives m_panes[i] the
  // rectangle rects[i]. The curve is not in the array: it shares the chart's rectangle and is
  // placed separately.
  m_panes = {m_grid, m_chart, m_udEdge, m_policyTab, m_lrEdge, m_tradeTab, m_viewTabs};

  // The strategy list tells its parent of its clicks (15001 with 8 a
  // double-click: that strategy's results; 9 a right press: the cell under
  // it focused; the point in the list's client area). Its parent is its page
  // in the tab control, which hands nothing on.
  WindowBus::Instance().Attach(m_policyList->parentWidget(), [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message != WND_NOTIFY || (message.code != 8 && message.code != 9)) return 0;
    const gdi::POINT* at = message.Payload<gdi::POINT>();
    QTableWidgetItem* cell = at != nullptr ? m_policyList->CellAt(QPoint(at->x, at->y)) : nullptr;
    if (cell == nullptr) return 0;
    // The right press moves the focus even during a run, so that the list buttons act on the row
    // under the mouse. A double-click is ignored while evaluating. The cell's row counts from 0,
    // ShowPolicyResult from 1.
    if (message.code == 9)
      m_policyList->setCurrentCell(cell->row(), cell->column());
    else if (!m_run.Evaluating())
      ShowPolicyResult(cell->row() + 1);
    return 0;
  });

  m_cue = new CEsCueDlg(this);
  m_cue->setObjectName("EsCue");
  m_cue->SetCueText(kEvaluationCueText);
  m_cue->hide();
  // The point under the mouse in the curve's tip, at most once a second.
  m_curve->SetHoverTip([this](double value, double time) {
    return m_results.CurveTip(value, time, static_cast<std::int64_t>(std::time(nullptr)));
  });
}

QWidget* CScorecardDlg::Control(int id) const {
  return m_controls.Control(id);
}

// Ids start at 1; anything outside the range gives null.
QPushButton* CScorecardDlg::ListButton(int id) const {
  return id >= 1 && id <= static_cast<int>(m_vecListButtons.size()) ? m_vecListButtons[id - 1] : nullptr;
}

// An empty text is measured as three sample characters, so a column with empty cells still gets a
// usable width.
int CScorecardDlg::MeasureText(const std::string& text) const {
  const QFontMetrics metrics(font());
  return metrics.horizontalAdvance(Q(text.empty() ? std::string("字符串") : text));
}

void CScorecardDlg::RefreshPolicyList() { m_run.RefreshList(); }

void CScorecardDlg::ShowRows(const std::vector<std::vector<std::string>>& rows) {
  const int count = static_cast<int>(rows.size());
  m_policyList->setColumnCount(static_cast<int>(kScorecardPolicyColumns.size()));
  m_policyList->setRowCount(count);
  // Headers and starting widths are set on the first filling only. Later refreshes keep the widths
  // the columns have reached, including those the user dragged.
  if (m_bFirstRefresh) {
    for (int c = 0; c < m_policyList->columnCount(); ++c) {
      m_policyList->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(kScorecardPolicyColumns[c])));
      m_policyList->setColumnWidth(c, MeasureText(kScorecardPolicyColumns[c]) + 30);
    }
    m_policyList->horizontalHeader()->setFixedHeight(QFontMetrics(font()).height() + 15);
    m_bFirstRefresh = false;
  }
  for (int r = 0; r < count; ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const std::string& text = rows[r][c];
      auto* cell = new CGridCell(Q(text));
      const std::uint32_t colour = Scorecard_CellColour(text);
      // The colour is packed with red in the high byte, 0xRRGGBB: 0xFF8000 gives 255, 128, 0. A
      // COLORREF has red in the low byte, so the two must not be mixed.
      cell->setForeground(QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
      cell->setFont(font());
      m_policyList->setItem(r, c, cell);
      // 评测数据 is widened to its text + 30; the others to their cells.
      const int wanted = c == 7 ? MeasureText(text) + 30 : MeasureText(text) + 2 * CGridCtrl::kCellMargin + 4;
      // Columns only grow here; a shorter text does not narrow them.
      if (m_policyList->columnWidth(c) < wanted) m_policyList->setColumnWidth(c, wanted);
    }
  }
  m_policyList->viewport()->update();
}

// Turns the focused list row into a strategy row counted from 1: data row 0 is passed on as 1, no
// focus as -1. The request to select a strategy is shown here, so callers simply return when the
// result is below 1.
int CScorecardDlg::SelectedRow() {
  const int focus = m_policyList->currentRow();  // the data rows; -1 none
  const ScorecardSelection selection = Scorecard_SelectStrategy(focus < 0 ? -1 : focus + 1, m_run.PolicyNum());
  if (selection.askToSelect)
    Prompt_MessageBox(this, kScorecardSelectText, kScorecardTipCaption, MB_OK | MB_ICONEXCLAMATION);
  return selection.row;
}

void CScorecardDlg::OnListButton(int id) {
  switch (id) {
    case 1: {
      const int row = SelectedRow();
      if (row < 1) return;
      if (m_services.deleteStrategy) m_services.deleteStrategy(row - 1);
      // Its results go with it; the combination is made again of the others.
      m_results.ClearResults(row - 1);
      m_results.CalGroupResult();
      ShowTrades();
      ShowGrid();
      ShowCurve();
      RefreshPolicyList();
      return;
    }
    case 2:
      // An empty list has nothing to release. Otherwise the curve is just emptied and no
      // combination is made again, as no strategy remains.
      if (m_run.PolicyNum() == 0) return;
      if (m_services.releaseAll) m_services.releaseAll();
      m_results.ClearResults(-1);
      ShowTrades();
      ShowGrid();
      m_curve->ClearAllCurves();
      m_run.OnListChanged();
      return;
    case 3:
    case 4: {
      const int row = SelectedRow();
      if (row < 1) return;
      // Buttons 3 and 4 share this path and differ in the mode passed on, 1 or 7.
      m_run.OnRunMode(row, id == 3 ? 1 : 7);
      return;
    }
    case 5:
      m_run.OnAdd();
      return;
    case 6: {
      // Without a strategy there is nothing to save, so the name dialog does not open. The
      // confirmation appears only when that dialog was accepted.
      if (m_run.ModalParams().empty()) {
        Box(kConfigNoStrategy, EvaluationBox::Warning);
        return;
      }
      CInputConfigNameDlg dlg(this, m_services.saveConfig);
      if (dlg.exec() == QDialog::Accepted) Box(kConfigSaved, EvaluationBox::Information);
      return;
    }
    case 7: {
      CLoadModelConfigDlg::Services s;
      s.names = m_services.configNames;
      s.remove = m_services.deleteConfig;
      // Called while the dialog below is running modally, so capturing this window is enough.
      s.load = [this](int optionId) { LoadConfiguration(optionId); };
      CLoadModelConfigDlg dlg(this, std::move(s));
      dlg.exec();
      return;
    }
    default:
      return;
  }
}

// Replaces the strategy list with a stored configuration. The old list is emptied before the
// reading starts, so the loaded strategies are not appended to it, and it is gone whatever the
// load reports. OnListChanged then tells m_run of the new list, and a note appears only if the
// report yields one.
void CScorecardDlg::LoadConfiguration(int optionId) {
  OnListButton(2);  // the list emptied as 全删除 does
  ConfigLoadServices load;
  load.read = m_services.readConfig;
  load.settingsFile = m_services.settingsFile;
  load.createModal = m_services.runners.createModal;
  const ConfigLoadReport report = EvalConfig_Load(optionId, load);
  m_run.OnListChanged();
  if (const std::string note = EvalConfig_LoadNote(report); !note.empty()) Box(note, EvaluationBox::Warning);
}

void CScorecardDlg::OnSaveRecords() {
  // Names are collected in the order of ModalParams, so that a name and a result with the same
  // index belong to one strategy.
  std::vector<std::string> names;
  for (const AutoTradeParam& p : m_run.ModalParams()) names.push_back(p.strPolicyModel);
  const RecordSaveOutcome outcome =
      EvalRecords_Save(m_run.ModalParams().size(), m_run.Evaluated(), m_results.Results(), names, m_services.records);
  // Three ways out: a refusal is shown as a warning, nothing to store ends silently, and anything
  // else is logged and confirmed.
  if (outcome.refusal) {
    Box(*outcome.refusal, EvaluationBox::Warning);
    return;
  }
  if (outcome.nothing) return;
  if (m_services.log) {
    // Builds the bracketed list of names: for skipped A and B the line reads "skipped 2 (A, B)",
    // and with none skipped the brackets are left out.
    std::string skipped;
    for (const std::string& name : outcome.skipped) skipped += (skipped.empty() ? " (" : ", ") + name;
    m_services.log("评测记录: stored " + std::to_string(outcome.stored) + ", skipped " +
                   std::to_string(outcome.skipped.size()) + (skipped.empty() ? "" : skipped + ")"));
  }
  Box(outcome.box, EvaluationBox::Information);
}

void CScorecardDlg::OnOpenRecords() {
  if (m_services.openRecords) m_services.openRecords(this, m_userId);
}

void CScorecardDlg::OnSelectHistoryContract() {
  if (!m_services.chooseContract) return;
  const auto range = m_services.chooseContract(this);
  if (!range) return;
  // Epoch seconds to the local calendar day. OnStartEvaluation goes back by local midnight, so a
  // chosen day survives the round trip.
  const auto day = [](std::int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds).date(); };
  static_cast<QDateEdit*>(Control(IDC_SC_DATE_START))->setDate(day(range->first));
  static_cast<QDateEdit*>(Control(IDC_SC_DATE_END))->setDate(day(range->second));
}

void CScorecardDlg::OnGroupOptimize() {
  if (const std::string refused = EvalGroup_Refusal(m_run.PolicyNum(), m_run.Evaluated()); !refused.empty()) {
    Box(refused, EvaluationBox::Warning);
    return;
  }
  CPolicyGroupDlg dlg(this);
  // SetEvaluationData takes its arguments by value, so the optimisation works on copies and leaves
  // this window's results alone.
  dlg.SetEvaluationData(m_run.PolicyRows(), m_results.Results(), m_results.Settings());
  dlg.exec();
}

void CScorecardDlg::OnPublish() {
  if (m_services.publish) m_services.publish(this);
}

void CScorecardDlg::ShowAbout() {
  Prompt_MessageBox(this, std::string(kScorecardCaption) + " 1.0", "关于 scorecard", MB_OK | MB_ICONINFORMATION);
}

void CScorecardDlg::OnStartEvaluation(bool kLine) {
  // Sends a date as the epoch seconds of 00:00 local time on that day.
  const auto day = [this](int id) {
    const QDate date = static_cast<QDateEdit*>(Control(id))->date();
    return static_cast<std::int64_t>(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
  };
  EvaluationRunInput input;
  input.start = day(IDC_SC_DATE_START);
  input.end = day(IDC_SC_DATE_END);
  // The capital is passed on as the raw text of the field; no number is checked or converted here.
  input.capital = static_cast<QLineEdit*>(Control(IDC_SC_CAPITAL))->text().toStdString();
  m_run.OnStart(kLine, input);
}

void CScorecardDlg::OnStopEvaluation() { m_run.OnStop(); }

void CScorecardDlg::OnGroupResult() {
  // On a refusal the panes stay as they were, since nothing is redrawn before the text has been
  // tested.
  const std::string refused = m_results.ShowCombined(m_run.PolicyNum(), m_run.Evaluated());
  if (!refused.empty()) {
    Box(refused, EvaluationBox::Warning);
    return;
  }
  ShowTrades();
  if (m_services.resetChart) m_services.resetChart();
  ShowGrid();
  ShowCurve();
  // setCurrentIndex triggers the tab handler only when the index changes. The hide and show below
  // bring up the curve in either case.
  m_viewTabs->setCurrentIndex(1);
  m_chart->hide();
  m_curve->show();
}

// Shows the results of one strategy, counted from 1, in the trade list, the grid and the curve,
// and then on the signal chart. The chart is told only if the row has a parameter set, so the call
// from RunEnded with row 1 also works for an empty list. The chart service takes the row counted
// from 0.
void CScorecardDlg::ShowPolicyResult(int row) {
  m_results.ShowPolicyResult(row);
  ShowTrades();
  ShowGrid();
  ShowCurve();
  const auto& params = m_run.ModalParams();
  if (row >= 1 && row <= static_cast<int>(params.size()) && m_services.showOnChart)
    m_services.showOnChart(row - 1, params[static_cast<std::size_t>(row - 1)]);
}

void CScorecardDlg::OnTradeDoubleClick(int index) {
  // The negative test must come before the cast below: -1 as a size_t would be a huge index.
  if (m_run.Evaluating() || index < 0) return;
  const std::int64_t time = m_results.TradeTime(static_cast<std::size_t>(index));
  // A time of 0 means there is no moment to go to, so the chart and the tab stay put.
  if (time == 0) return;
  if (m_services.moveChartTo) m_services.moveChartTo(time);
  m_viewTabs->setCurrentIndex(0);
}

void CScorecardDlg::ShowGrid() {
  const std::vector<std::string>& texts = m_results.ShownTexts();
  // Only the cells whose text differs from the last showing are rewritten. The copy is replaced
  // after the loop, since the comparison needs the old texts.
  for (const int row : m_results.ChangedGridRows(m_gridShowing))
    m_grid->item(row, 1)->setText(Q(texts[static_cast<std::size_t>(row)]));
  m_gridShowing = texts;
}

void CScorecardDlg::ShowTrades() { m_tradeModel->Reset(); }

void CScorecardDlg::ShowCurve() {
  m_curve->ClearAllCurves();
  // ClearAllCurves removed the curve itself as well as its points, so it is added again before any
  // data.
  m_curve->AddCurve(kResultCurveName, gdi::RGB(255, 255, 0));
  const std::vector<MoneyCurvePoint>& points = m_results.CurvePoints();
  // Only the last point carries true: for three points the flags are false, false, true. With no
  // points the loop adds nothing and the plot stays empty.
  for (std::size_t i = 0; i < points.size(); ++i)
    m_curve->AddCurveData(kResultCurveName, points[i].value, static_cast<double>(points[i].time),
                          i + 1 == points.size());
  m_curve->update();
}

// EvaluationRunView

void CScorecardDlg::Box(const std::string& text, EvaluationBox kind) {
  switch (kind) {
    case EvaluationBox::Warning:
      Prompt_MessageBox(this, text, kScorecardTipCaption, MB_OK | MB_ICONEXCLAMATION);
      return;
    case EvaluationBox::Information:
      Prompt_MessageBox(this, text, kScorecardTipCaption, MB_OK | MB_ICONINFORMATION);
      return;
    case EvaluationBox::Plain:
      Prompt_MessageBox(this, text, "", MB_OK);
      return;
  }
}

std::optional<AutoTradeParam> CScorecardDlg::RunSetupDialog() {
  // A service that is not set gives none, so no parameters come back.
  return m_services.setupDialog ? m_services.setupDialog(this) : std::nullopt;
}

void CScorecardDlg::ResetSignalView() {
  if (m_services.resetChart) m_services.resetChart();
  // The shown results are cleared before ShowTrades, so the list is reset against the emptied
  // state. The grid and the curve are not redrawn here.
  m_results.ClearShown();
  ShowTrades();
}

void CScorecardDlg::WriteConfig(const std::string& start, const std::string& end, long long capital) {
  WriteEvaluationConfigFile(start, end, capital);
}

// A negative total keeps the present range, so a caller can move the bar alone. The range is set
// before the value because QProgressBar ignores a value outside it; hence also the limit: with a
// total of 200, position 250 shows as 200. A total of 0 makes the range 0 to 0, which Qt draws as
// a busy bar.
void CScorecardDlg::SetProgress(int total, int position, const std::string& text) {
  auto* bar = static_cast<QProgressBar*>(Control(IDC_SC_PROGRESS));
  if (total >= 0) bar->setRange(0, total);
  bar->setValue(std::min(position, bar->maximum()));
  static_cast<QLabel*>(Control(IDC_SC_PROGRESS_TEXT))->setText(Q(text));
}

// The id is ignored because the window has a single timer. Starting it while it runs restarts it
// with the new period.
void CScorecardDlg::ArmTimer(int, int periodMs) { m_timer->start(periodMs); }

void CScorecardDlg::KillTimer(int) { m_timer->stop(); }

// In this window's coordinates, which are also the cue's, as the cue is a child of the window. The
// curve keeps its geometry while hidden, so the answer holds when the signal chart is in front.
EvaluationCueRect CScorecardDlg::CurveArea() {
  const QRect r = m_curve->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

EvaluationCueRect CScorecardDlg::CueSize() { return {0, 0, m_cue->width(), m_cue->height()}; }

// None hides the cue. Otherwise only left and top are used and the cue keeps its own size; it is
// raised because sibling panes could cover it.
void CScorecardDlg::PlaceCue(const std::optional<EvaluationCueRect>& at) {
  if (!at) {
    m_cue->hide();
    return;
  }
  m_cue->move(at->left, at->top);
  m_cue->show();
  m_cue->raise();
}

// Turns the finished run into results. Strategies and contract codes are gathered in the order of
// ModalParams, so an index means the same strategy throughout; a strategy without a trade service
// gets an empty trade list. All results are calculated in one call, and then the first strategy is
// shown.
void CScorecardDlg::RunEnded(const EvaluationSettings& settings) {
  const std::vector<AutoTradeParam>& params = m_run.ModalParams();
  std::vector<EvaluationStrategy> strategies;
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < params.size(); ++i) {
    strategies.push_back(ResultViews_StrategyOf(
        params[i], m_services.modalTrades ? m_services.modalTrades(static_cast<int>(i)) : std::vector<TradeType>{}));
    codes.push_back(params[i].strCode);
  }
  // The facts are owned by this pointer and lent to CalAllResults for the length of the call.
  // Without a service, a default MarketContractFacts takes their place.
  const std::unique_ptr<ContractFacts> facts =
      m_services.contractFacts ? m_services.contractFacts(codes) : std::make_unique<MarketContractFacts>();
  m_results.CalAllResults(strategies, settings, *facts);
  ShowPolicyResult(1);
}

void CScorecardDlg::EnableControls(bool enable) {
  for (const int id : kEnabledControls)
    if (QWidget* w = Control(id)) w->setEnabled(enable);
  // The list buttons are not in the id table, so they are switched from their own vector.
  for (QPushButton* b : m_vecListButtons) b->setEnabled(enable);
}

// Puts the stored capital and dates into the strip. With no file name, or a file that cannot be
// read, the values set earlier remain: the default capital and today's date. A reported problem
// goes to the log and not to a box.
void CScorecardDlg::ReadEvaluationConfigFile() {
  if (m_services.configFile.empty()) return;
  std::string problem;
  const auto config = Scorecard_ReadEvaluationConfig(m_services.configFile, &problem);
  if (!config) {
    if (!problem.empty() && m_services.log) m_services.log(problem);
    return;
  }
  static_cast<QLineEdit*>(Control(IDC_SC_CAPITAL))->setText(QString::number(static_cast<int>(config->nInitCapital)));
  const auto setDate = [this](int id, const std::string& text) {
    const std::int64_t t = Scorecard_ConfigDate(text);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(t);
    static_cast<QDateEdit*>(Control(id))->setDate(when.date());
  };
  setDate(IDC_SC_DATE_START, config->strStartTime);
  setDate(IDC_SC_DATE_END, config->strEndTime);
}

void CScorecardDlg::WriteEvaluationConfigFile(const std::string& start, const std::string& end, long long capital) {
  if (m_services.configFile.empty()) return;
  // The braces take the capital first, unlike the parameters of this method. The modification
  // notice follows only after a successful write.
  if (!Scorecard_WriteEvaluationConfig(m_services.configFile, {capital, start, end})) return;
  if (m_services.configModified) m_services.configModified();
}

void CScorecardDlg::RaiseWindow() {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Comes before activateWindow, which has no effect on a window that is not visible.
  showNormal();
  raise();
  activateWindow();
}

void CScorecardDlg::AdjustEdge(bool show) {
  // Made on the first use and then kept for later drags.
  if (!m_edgeLine) m_edgeLine = std::make_unique<CEdgeDlg>(this);
  m_edgeLine->ShowBar(show);
}

void CScorecardDlg::FitToScreen() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame (title bar, borders) once the window system has put one round it.
  const QRect frame = frameGeometry(), inner = geometry();
  // Shrinks the free screen area by the frame, so that the rectangle is meant for the client area.
  // With a frame of 8 pixels at the sides and bottom and 31 at the top, an area starting at 0, 0
  // becomes one starting at 8, 31. Before the window is framed the two rectangles are equal and
  // nothing is taken off.
  const QRect room = screen->availableGeometry().adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                                          inner.right() - frame.right(),
                                                          inner.bottom() - frame.bottom());
  // QRect's right and bottom are the last pixels inside, so 1 is added to get the excluded edges
  // ScorecardRect uses.
  const ScorecardRect at = Scorecard_OpeningRect({inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1},
                                                 {room.left(), room.top(), room.right() + 1, room.bottom() + 1});
  if (isVisible())
    setGeometry(at.left, at.top, at.right - at.left, at.bottom - at.top);
  else {
    resize(at.right - at.left, at.bottom - at.top);
    // move() places the outer frame while the computed position is that of the client area, so the
    // frame's offset is subtracted. setGeometry above takes the client area directly.
    move(at.left - (inner.left() - frame.left()), at.top - (inner.top() - frame.top()));
  }
  // Remembered so that showEvent can tell whether the size was changed after the fitting.
  m_openingSize = size();
}

void CScorecardDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The check is made on the first showing only, so a position the user chose later is not
  // corrected.
  if (m_fittedShown) return;
  m_fittedShown = true;
  // Once shown the window system has framed and placed it: fitted again
  // inside the free area, unless a size was given it after the set-up.
  QTimer::singleShot(0, this, [this] {
    const QScreen* on = screen();
    if (on != nullptr && size() == m_openingSize && !on->availableGeometry().contains(frameGeometry()))
      FitToScreen();
  });
}

// Places everything that depends on the window size, and can be run again at any time because each
// position is computed afresh. The button strip comes first: the extra height of its further rows
// moves the progress row and becomes the top of the area m_layout divides among the panes.
void CScorecardDlg::LayoutPanes() {
  // The top strip's buttons, on more rows in a narrow window; the rest moves down with them.
  std::vector<QPushButton*> shown;
  std::vector<int> widths;
  // isHidden and not isVisible: before the window is shown its buttons are not visible yet, though
  // nobody has hidden them. The two vectors grow together, so strip.buttons[i] belongs to
  // shown[i].
  for (QPushButton* b : m_stripButtons)
    if (!b->isHidden()) shown.push_back(b), widths.push_back(b->width());
  const ScorecardStrip strip = Scorecard_StripButtons(width(), widths);
  for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->setGeometry(ToQRect(strip.buttons[i]));
  for (const auto& [w, at] : m_progressRow) w->setGeometry(at.translated(0, strip.extra));
  // False means there are no new rectangles to apply, and the panes keep their geometry.
  if (!m_layout.OnSize({0, strip.extra, width(), height()}, isMinimized())) return;
  const ScorecardRects& rects = m_layout.Rects();
  for (std::size_t i = 0; i < kScorePaneCount; ++i)
    if (m_panes[i] != nullptr) m_panes[i]->setGeometry(ToQRect(rects[i]));
  m_curve->setGeometry(ToQRect(rects[kScorePaneChart]));
  const ScorecardRect& tab = rects[kScorePaneStrategyTab];
  // These rectangles are relative to the tab control, the buttons' parent. The arrangement depends
  // on the control's width and the height of its tab bar.
  const ScorecardListButtons listButtons =
      Scorecard_ListButtons(tab.right - tab.left, m_policyTab->tabBar()->sizeHint().height());
  for (std::size_t i = 0; i < m_vecListButtons.size(); ++i)
    m_vecListButtons[i]->setGeometry(ToQRect(listButtons.buttons[i]));
  // The extra button rows become the top margin of the page, which pushes the list below them;
  // with no extra rows the margin is 0.
  m_policyPage->layout()->setContentsMargins(0, listButtons.extra, 0, 0);
}

void CScorecardDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Done before m_run hears of the resize, so that CurveArea already answers with the new
  // rectangle.
  LayoutPanes();
  m_run.OnResize();
}

void CScorecardDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Every state that is not minimised counts as a restore, a maximised window included.
  if (isMinimized())
    m_run.OnMinimise();
  else
    m_run.OnRestore();
}

void CScorecardDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  QTimer::singleShot(0, this, [this] { LayoutPanes(); });
}

bool CScorecardDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application. isAncestorOf is false for widgets in
  // another window, so keys typed in a dialog opened from here do not reach the curve.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enterOrEscape =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
    // Every other key reaches the curve too, before the focused control has it.
    // Once, for the focused control (not again as the key goes up to its parents).
    if (!enterOrEscape && widget == QApplication::focusWidget() && widget != m_curve && m_curve != nullptr) {
      // A copy is sent and the original goes on to the focused control. The copy passes through
      // this filter too, where the test against m_curve keeps it from being sent again.
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
      QApplication::sendEvent(m_curve, &copy);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CScorecardDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape stay with the focused control: the window never closes on them.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}
