/*
 * Builds the replay window's data panes: fund and report, upper lists, lower lists and the profit
 * curve. Replay_MakeDataPane makes one pane and gives it callbacks into the window. The tabbed
 * panes lay a single view over empty tab pages, so changing tabs moves no widget between pages.
 * OnReplayTimer then drives the panes: each answers its own timer numbers, fetches data through
 * its source functions and redraws. In the list tables row 0 holds the headings, so grid row n is
 * table row n + 1.
 */
#include "replay_panes.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <tuple>

#include "canvas/qt_canvas.h"
#include "tickreel_dlg.h"
#include "ui/prompt.h"
#include "foundation/curvetip.h"

namespace {

// The low byte is red, the reverse of Qt's usual hex order: 0x0000FF gives QColor(255, 0, 0), pure
// red.
QColor Colour(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

QFont ListFont() { return gdi::ToQFont(gdi::Font::Point(90, "宋体")); }

void SetUpGrid(QTableView& list) {
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setShowGrid(true);
  list.setWordWrap(false);
  list.setTextElideMode(Qt::ElideRight);
  list.verticalHeader()->hide();
  list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list.verticalHeader()->setDefaultSectionSize(22);
  // With a minimum of 0 the header does not widen the narrow columns that ApplyWidths sets.
  list.horizontalHeader()->setMinimumSectionSize(0);
  list.horizontalHeader()->setDefaultSectionSize(30);
  list.horizontalHeader()->setHighlightSections(false);
  list.setFont(ListFont());
  list.horizontalHeader()->setFont(ListFont());
  QPalette palette = list.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(200, 220, 245));
  palette.setColor(QPalette::HighlightedText, Qt::black);
  list.setPalette(palette);
  list.setStyleSheet(
      "QHeaderView::section { background-color: rgb(236, 233, 217); color: black; border: 0px; "
      "border-right: 1px solid rgb(190, 186, 170); border-bottom: 1px solid rgb(190, 186, 170); padding: 0px; }");
}

// Widths from the list font's metrics; the header row a character cell + 15 high.
void ApplyWidths(QTableView& list, const ReplayTable& table) {
  // Measured with the font that SetUpGrid gives to the cells and the header, so the widths match
  // the painted text.
  const QFontMetrics metrics(ListFont());
  const std::vector<int> widths =
      Replay_ColumnWidths(table, [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
      });
  for (int j = 0; j < static_cast<int>(widths.size()); ++j) list.setColumnWidth(j, widths[j]);
  list.horizontalHeader()->setFixedHeight(metrics.height() + 15);
}

}  // namespace

// ---- tabs over one view ------------------------------------------------------------

ReplayTabbedView::ReplayTabbedView(QWidget* parent, const std::vector<const char*>& labels) : CMFCTabCtrlEx(parent) {
  setTabPosition(QTabWidget::North);
  setDocumentMode(true);
  // The pages stay empty: they only give the area over which PlaceView lays the one shared view.
  for (const char* label : labels) addTab(new QWidget, QString::fromUtf8(label));
  // Connected after the tabs are added, because adding the first tab already emits currentChanged.
  // The view is placed before OnTabChanged, so a pane that refreshes there can still raise its own
  // widgets above it.
  connect(this, &QTabWidget::currentChanged, this, [this](int) {
    PlaceView();
    OnTabChanged(ActiveTitle());
  });
}

std::string ReplayTabbedView::ActiveTitle() const { return tabText(currentIndex()).toStdString(); }

// An unknown label changes nothing; if two tabs had the same label, the last would win.
void ReplayTabbedView::ActivateTab(const std::string& label) {
  for (int i = 0; i < count(); ++i)
    if (tabText(i).toStdString() == label) setCurrentIndex(i);
}

void ReplayTabbedView::SetView(QWidget* view) {
  m_view = view;
  PlaceView();
}

// The view is a child of the tab control, not of a page, so the page's corner is mapped into the
// control's coordinates. It has to be raised, or the page just shown could cover it. Before
// SetView there is nothing to place.
void ReplayTabbedView::PlaceView() {
  QWidget* page = currentWidget();
  if (m_view == nullptr || page == nullptr) return;
  m_view->setGeometry(QRect(page->mapTo(this, QPoint(0, 0)), page->size()));
  m_view->raise();
  m_view->show();
}

void ReplayTabbedView::resizeEvent(QResizeEvent* event) {
  // The base class runs first: it lays out the pages whose geometry PlaceView reads.
  CMFCTabCtrlEx::resizeEvent(event);
  PlaceView();
}

void ReplayTabbedView::showEvent(QShowEvent* event) {
  CMFCTabCtrlEx::showEvent(event);
  PlaceView();
}

// ---- fund panel ----------------------------------------------------------------------

CReplayFundPanel::CReplayFundPanel(QWidget* parent, const ReplayPaneSources& sources, ReplayRunFacts run)
    : ReplayTabbedView(parent, {kReplayTabFund, kReplayTabReport}),
      m_account(sources.account),
      m_fills(sources.fills),
      m_fillsVersion(sources.fillsVersion),
      m_run(std::move(run)),
      m_report(sources.contracts) {
  m_grid = new CGridCtrl(this);
  m_grid->setObjectName("fundGrid");
  m_grid->SetFixedRowCount(0);
  m_grid->SetEditable(false);
  SetUpGrid(*m_grid);
  m_grid->horizontalHeader()->hide();
  m_grid->setShowGrid(false);
  m_grid->setColumnCount(2);
  m_grid->setColumnWidth(0, 95);
  m_grid->setColumnWidth(1, 130);
  // The two columns fill the pane; 26 report rows scroll up and down only.
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetView(m_grid);
  // 交易报告 made active and then 资金信息, which shows first.
  setCurrentIndex(1);
  setCurrentIndex(0);
}

// Keeps the paired fills of m_report in step with the trading core at little cost. A changed start
// time or capital marks a new run and resets the pairing; otherwise an unchanged fill version ends
// the call early. Missing run facts count as 0.
void CReplayFundPanel::UpdateReport() {
  const double capital = m_run.capital ? m_run.capital() : 0.0;
  const double start = m_run.startTime ? m_run.startTime() : 0.0;
  if (start != m_seenStart || capital != m_report.Capital()) {
    // A new replay (the trading core emptied its fills): paired anew.
    m_report.Reset(capital);
    m_seenStart = start;
    // Forces the fills to be read below even if the new run's version equals the last one seen.
    m_seenAny = false;
  }
  // Read before the fills: if one arrives between the two calls, the older version is remembered
  // and the next call updates again.
  const std::uint64_t version = m_fillsVersion ? m_fillsVersion() : 0;
  // Without a version source this shortcut is not taken, and the fills are read on each call.
  if (m_seenAny && m_fillsVersion && version == m_seenVersion) return;
  m_report.Update(m_fills ? m_fills() : std::vector<TradeFillRecord>{});
  m_seenVersion = version;
  m_seenAny = true;
}

// Rebuilds the whole grid for the tab `title`. The report texts are made only for the report tab,
// after UpdateReport has brought the pairing up to date; for the fund tab the vector stays empty.
void CReplayFundPanel::RefreshFundPanel(const std::string& title) {
  const AccountShowInfo account = m_account ? m_account() : AccountShowInfo{};
  std::vector<std::string> report;
  if (title == kReplayTabReport) {
    UpdateReport();
    const auto days = m_run.days ? m_run.days() : std::pair<std::string, std::string>{};
    report = m_report.Texts(days.first, days.second);
  }
  const ReplayFundRows rows = Replay_FundRows(title, account, report);
  // Going through 0 rows deletes the old items, so no cell of the other tab is left behind.
  m_grid->setRowCount(0);
  m_grid->setRowCount(static_cast<int>(rows.size()));
  const QFont font = ListFont();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    std::uint32_t colour = 0;
    // On the fund tab only rows 3 to 5 take a colour from their value text; all other cells stay
    // black (0).
    if (title == kReplayTabFund && r >= 3 && r <= 5) colour = Replay_FundValueColour(rows[r].second);
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(c == 0 ? rows[r].first : rows[r].second));
      item->setBackground(Qt::white);
      item->setForeground(Colour(colour));
      item->setFont(font);
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      m_grid->setItem(r, c, item);
    }
  }
  m_grid->viewport()->update();
}

// On the report tab RefreshFundPanel calls UpdateReport a second time; given a version source,
// that call returns early when no fill came in between.
void CReplayFundPanel::OnReplayTimer(int timerId) {
  if (timerId != 1504) return;
  UpdateReport();  // the pairing follows the fills whichever tab shows
  RefreshFundPanel(ActiveTitle());
}

// ---- upper list ----------------------------------------------------------------------

CReplayUpperList::CReplayUpperList(QWidget* parent, NoteListSources sources, ReplayOpenRunWindow openRunWindow)
    : ReplayTabbedView(parent, {kReplayTabPolicy, kReplayTabEntrust, kReplayTabCondition}),
      m_sources(std::move(sources)),
      m_openRunWindow(std::move(openRunWindow)) {
  m_list = new CNoteListEx(this);
  m_list->setObjectName("upperGrid");
  m_list->SetFixedRowCount(1);
  m_list->SetEditable(false);
  SetUpGrid(*m_list);
  SetView(m_list);
  // Tab 0 is current already, so the detour over tab 1 is what makes currentChanged fire for it.
  setCurrentIndex(1);
  setCurrentIndex(0);
  connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // The grid's rows count from 0 without the heading, the table's from 1: a double click on the
    // first line asks for row 1, which is models[0].
    if (ActiveTitle() == kReplayTabPolicy) OpenStrategyRunWindow(row + 1);
  });
}

// The run windows close with the list (the window's end).
CReplayUpperList::~CReplayUpperList() = default;

// Opens the run window of a strategy row, counted from 1. Windows are kept by row, so a second
// double click brings the existing one back instead of making another.
void CReplayUpperList::OpenStrategyRunWindow(int row) {
  if (auto open = m_runWindows.find(row); open != m_runWindows.end()) {
    open->second->ShowAgain();
    return;
  }
  if (!m_openRunWindow || !m_sources.models) return;
  std::vector<AutoTradeParam> models;
  m_sources.models(models);
  // The models are read afresh, so a row the grid still shows may be gone by now; such a row opens
  // nothing.
  if (row < 1 || row > static_cast<int>(models.size())) return;
  // The title comes from a newly built strategy table, not from m_table, which holds whatever tab
  // was refreshed last.
  const ReplayTable policy = Replay_UpperTable(kReplayTabPolicy, m_sources).rows;
  const std::string title = Replay_RunWindowTitle(policy, row);
  // A null panel is not stored, so the next double click on the row tries again.
  if (std::unique_ptr<StrategyRunPanel> panel = m_openRunWindow(row - 1, models[row - 1], title))
    m_runWindows.emplace(row, std::move(panel));
}

// Reads m_table, which must therefore hold the new rows before this is called. Table row 0 becomes
// a heading; table row 3 goes to grid row 2.
void CReplayUpperList::SetCell(int row, int column) {
  const ReplayCellLook look = Replay_UpperCell(m_table.rows, row, column);
  auto* item = new QTableWidgetItem(QString::fromStdString(look.text));
  item->setBackground(Colour(look.background));
  item->setForeground(Colour(look.textColour));
  item->setTextAlignment(Qt::AlignCenter);
  item->setFont(ListFont());
  if (row == 0) m_list->setHorizontalHeaderItem(column, item);
  else m_list->setItem(row - 1, column, item);
}

// Shows the table of tab `title`, either rebuilding the grid or changing single texts, as
// Replay_PlanUpperUpdate decides from the old rows, the grid's size and the new rows.
void CReplayUpperList::RefreshUpperList(const std::string& title, bool force) {
  ReplayUpperTable table = Replay_UpperTable(title, m_sources);
  // Counts the heading as a row to match the table: 4 grid rows give 5, a grid without columns
  // gives 0.
  const int shown = m_list->columnCount() > 0 ? m_list->rowCount() + 1 : 0;
  // Must come before the move below, since it compares the new table with the one still in
  // m_table.
  const ReplayUpperUpdate plan = Replay_PlanUpperUpdate(m_table.rows, shown, m_list->columnCount(), table.rows, force);
  m_table = std::move(table);
  const ReplayTable& rows = m_table.rows;
  if (plan.rebuild) {
    // Painting is held back until the grid is complete, so the emptied and half-filled states do
    // not show.
    m_list->setUpdatesEnabled(false);
    m_list->setRowCount(0);
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    m_list->setColumnCount(columns);
    m_list->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    ApplyWidths(*m_list, rows);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int j = 0; j < columns; ++j) SetCell(r, j);
    m_list->setUpdatesEnabled(true);
    ++m_rebuilds;
  } else {
    // Only the texts that changed; the colours stay.
    for (const auto& [r, j] : plan.changed)
      if (QTableWidgetItem* item = m_list->item(r - 1, j)) item->setText(QString::fromStdString(rows[r][j]));
  }
  m_list->viewport()->update();
}

void CReplayUpperList::OnReplayTimer(int timerId) {
  if (timerId == 1501) RefreshUpperList(ActiveTitle(), false);
}

// ---- lower list ----------------------------------------------------------------------

// The lower list's cells, asked for while the list paints (Replay_LowerCell).
class ReplayLowerModel : public QAbstractTableModel {
 public:
  // Keeps references to the list's table and tab flag, not copies. Both must outlive the model,
  // and a change to them needs a Reset before the view can rely on its row and column counts.
  ReplayLowerModel(const ReplayTable& data, const bool& positionsShown, QObject* parent)
      : QAbstractTableModel(parent), m_data(data), m_positionsShown(positionsShown) {}
  // Holds no data of its own to replace: the caller has already filled the table, and the pair of
  // calls makes the view ask for sizes and cells again. The view drops its selection with it.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // The heading row is not counted, so a table of 6 rows shows 5. A valid parent has no
    // children, as the table is flat.
    return parent.isValid() || m_data.empty() ? 0 : static_cast<int>(m_data.size()) - 1;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || m_data.empty() ? 0 : static_cast<int>(m_data[0].size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Looked up for each role asked, so text and colours come from the table as it is at that
    // moment.
    const ReplayCellLook look = Replay_LowerCell(m_data, index.row() + 1, index.column(), m_positionsShown);
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(look.text);
      case Qt::ForegroundRole: return Colour(look.textColour);
      case Qt::BackgroundRole: return Colour(look.background);
      case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only the heading texts come from here; their colours are set by the style sheet in
    // SetUpGrid.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(Replay_LowerCell(m_data, 0, section, m_positionsShown).text);
  }

 private:
  const ReplayTable& m_data;
  const bool& m_positionsShown;
};

CReplayLowerList::CReplayLowerList(QWidget* parent, NoteListSources sources)
    : ReplayTabbedView(parent, {kReplayTabPosition, kReplayTabTrade}), m_sources(std::move(sources)) {
  m_list = new QTableView(this);
  m_list->setObjectName("lowerGrid");
  SetUpGrid(*m_list);
  // The model is a child of the list, so the destructor's delete takes both. Left to the base
  // class, they would go only after m_vData, which the model refers to, was destroyed.
  m_model = new ReplayLowerModel(m_vData, m_positionsShown, m_list);
  m_list->setModel(m_model);
  SetView(m_list);
  CreateCloseButtons();
  // Each switch runs this class's OnTabChanged, which uses the model and the buttons, so both have
  // to exist by now. The last switch leaves the positions loaded.
  setCurrentIndex(1);
  setCurrentIndex(0);
}

// The list and its model go before the table they read.
CReplayLowerList::~CReplayLowerList() { delete m_list; }

// Lays the buttons in a row from x = 155 with gaps of 2: they start at 155, 217, 279, 341 and 403,
// and the last ends at 473. Their ids, 20 to 24, are what OnCommand receives.
void CReplayLowerList::CreateCloseButtons() {
  struct Button {
    int id;
    const char* text;
    int width;
  };
  static constexpr Button kButtons[] = {
      {20, "平33%", 60}, {21, "平50%", 60}, {22, "平100%", 60}, {23, "反手", 60}, {24, "一键全平", 70}};
  int x = 155;
  for (const Button& b : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    button->setObjectName(QString("closeButton%1").arg(b.id));
    button->setFont(ListFont());
    button->setGeometry(x, 1, b.width, 20);
    // A click leaves the keyboard focus where it was, for instance in the list.
    button->setFocusPolicy(Qt::NoFocus);
    // The least width is the text plus 8, but not above the template width: a text of 40 gives 48,
    // one of 58 gives 60 for a 60-wide button.
    const int least = std::min(b.width, button->fontMetrics().horizontalAdvance(button->text()) + 8);
    m_buttonPlaces.push_back({x, b.width, least});
    x += b.width + 2;
    const int id = b.id;
    // The click reaches the window as the tab control's command (15001 / 7).
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    m_buttons.push_back(button);
  }
}

// A list narrower than the template row: the buttons close up and give up
// width beyond their text, so the last stays inside (as the top row does).
void CReplayLowerList::resizeEvent(QResizeEvent* event) {
  ReplayTabbedView::resizeEvent(event);
  // Fitted from the template places, not from the present geometry, so a narrow size does not
  // carry over when the pane grows again.
  const std::vector<std::pair<int, int>> places = Replay_FitRow(m_buttonPlaces, width() - 2, 1);
  for (std::size_t i = 0; i < places.size() && i < m_buttons.size(); ++i)
    m_buttons[i]->setGeometry(places[i].first, 1, places[i].second, 20);
}

void CReplayLowerList::OnTabChanged(const std::string& title) {
  // Emptied so that Replay_LowerTable does not start from the other tab's rows.
  m_vData.clear();
  RefreshLowerList(title);
}

// Fills m_vData in place and lets the model announce it. When Replay_LowerTable returns false, the
// model, widths and buttons are left alone.
void CReplayLowerList::RefreshLowerList(const std::string& title) {
  if (!Replay_LowerTable(title, m_sources, m_vData)) return;
  // Set before the model reset, because the cells asked for afterwards take their look from it.
  m_positionsShown = ActiveTitle() == kReplayTabPosition;
  m_model->Reset();
  ApplyWidths(*m_list, m_vData);
  // PlaceView has raised the list on a tab change, so the buttons are brought back above it.
  for (QPushButton* button : m_buttons) button->raise();
  m_list->viewport()->update();
}

void CReplayLowerList::OnReplayTimer(int timerId) {
  // The timers refresh positions only; the trade tab is loaded by OnTabChanged when it is chosen.
  if ((timerId == 1501 || timerId == 1502) && ActiveTitle() == kReplayTabPosition) RefreshLowerList(kReplayTabPosition);
}

// ---- profit curve --------------------------------------------------------------------

CReplayProfitCurve::CReplayProfitCurve(QWidget* parent, std::function<std::vector<MoneyPoint>()> points,
                                       std::function<std::uint64_t()> changes, std::function<double()> startTime)
    : CQXCurveCtrlEx(parent),
      m_points(std::move(points)),
      m_changes(std::move(changes)),
      m_seenChanges(m_changes ? m_changes() : 0),
      m_startTime(std::move(startTime)),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); }) {
  setObjectName("HPCurve");
  // Without tracking, Qt reports moves only while a button is down, and the point tips would not
  // appear on plain hovering.
  setMouseTracking(true);
  // Background, grid, label, highlight; title and legend as the settings keep them.
  SetColors(0xFFFFFF, 0x969696, 0, 0);
  Settings().title = 0xC0C0C0;
  CurveSettings& s = Settings();
  s.marginLeft = 50;
  s.marginTop = 20;
  s.marginRight = 20;
  s.marginBottom = 30;
  RefreshProfitCurve();
}

// Redraws the curve only if its points differ from the drawn ones. With no points before or now
// the comparison is skipped and an empty curve is set up, which is how the constructor's first
// call gets one.
void CReplayProfitCurve::RefreshProfitCurve() {
  std::vector<MoneyPoint> points =
      Replay_CurvePoints(m_points ? m_points() : std::vector<MoneyPoint>{}, m_startTime ? m_startTime() : 0.0);
  if (!m_drawn.empty() || !points.empty()) {
    if (Replay_SameCurve(points, m_drawn) && !Model().Curves().empty()) return;
  }
  ClearAllCurves();
  AddCurve("Curve", 0x0000FF, 0, 1, "盈亏曲线");
  for (std::size_t i = 0; i < points.size(); ++i)
    AddCurveData("Curve", points[i].money, points[i].time, i + 1 == points.size());
  m_drawn = std::move(points);
  // The index belonged to the old points; clearing it lets the new point at the same index show
  // its tip.
  m_hovered = -1;
  update();
}

// The pane keeps the count of changes it saw: the trading core's changed
// flag is the real-time profit window's to clear.
void CReplayProfitCurve::OnReplayTimer(int timerId) {
  if (timerId != 1505 || !m_changes) return;
  const std::uint64_t changes = m_changes();
  // Tests for any difference, not for growth, so a counter that starts again from 0 is noticed
  // too.
  if (changes == m_seenChanges) return;
  m_seenChanges = changes;
  RefreshProfitCurve();
}

// Takes the points before the file dialog opens, so the file holds the curve as it was at the
// call, even if the replay goes on while a name is chosen. A cancelled dialog ends without a
// message.
void CReplayProfitCurve::ExportProfitCurve() {
  const std::vector<MoneyPoint> points =
      Replay_CurvePoints(m_points ? m_points() : std::vector<MoneyPoint>{}, m_startTime ? m_startTime() : 0.0);
  FileRequest request;
  request.save = true;
  request.fileName = std::string(kReplayCurveFileName) + ".csv";
  request.filter = kReplayCurveFilter;
  std::optional<std::string> path = Prompt_ChooseFile(window(), request);
  if (!path || path->empty()) return;
  // A name typed without an extension gets the default one.
  const std::size_t slash = path->find_last_of('/');
  // The search starts at the last slash, so a dot in a folder name does not count: "/a.b/curve"
  // becomes "/a.b/curve.csv", while "/a/curve.txt" stays.
  if (path->find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) *path += ".csv";
  std::string error;
  if (!Replay_ExportCurve(*path, points, error)) {
    Prompt_MessageBox(window(), error, "温馨提示", MB_OK | MB_ICONERROR);
    return;
  }
  Prompt_MessageBox(window(), "盈亏数据出成功", "温馨提示", MB_OK | MB_ICONINFORMATION);
}

// Shows a tip when the mouse comes near another point of the first curve. Staying on the same
// point does nothing.
void CReplayProfitCurve::mouseMoveEvent(QMouseEvent* event) {
  CQXCurveCtrlEx::mouseMoveEvent(event);
  if (Model().Curves().empty()) return;
  const CCurve& curve = Model().Curves().front();
  const QPoint at = event->position().toPoint();
  const CurveHit hit = curve.HitTest(at.x(), at.y(), CurveHitMode::Near);
  if (hit.kind != CurveHit::Point || hit.index < 0 || hit.index >= static_cast<int>(curve.m_points.size())) return;
  if (hit.index == m_hovered) return;
  // The point is remembered only if its tip was accepted; one turned down by the time limit is
  // tried again on the next move.
  if (OnHover({curve.m_points[hit.index].value, curve.m_points[hit.index].time})) m_hovered = hit.index;
}

// Accepts at most one tip per clock second. After a tip for point 4 in second 100, point 5 is
// refused until a move in second 101. The text is set even while the pane is hidden; only the
// pop-up needs it visible.
bool CReplayProfitCurve::OnHover(const CurvePointValue& point) {
  const long long now = m_clock();
  if (now == m_lastTipSecond) return false;
  m_lastTipSecond = now;
  m_tip = Curve_TipText(point.value, point.time);
  setToolTip(QString::fromStdString(m_tip));
  if (isVisible()) QToolTip::showText(QCursor::pos(), toolTip(), this);
  return true;
}

// Makes the pane as a child of `window`, which therefore deletes it. A pane kind not handled here
// gives null, so the caller has to check.
QWidget* Replay_MakeDataPane(ReplayPane pane, CTickreelDlg& window, const ReplayPaneSources& sources) {
  // The callbacks hold this guarded pointer, which turns null when the window is destroyed; they
  // then answer 0, empty texts or no panel.
  QPointer<CTickreelDlg> owner(&window);
  switch (pane) {
    case kPaneFund: {
      ReplayRunFacts run;
      run.capital = [owner] { return owner ? owner->InitialCapital() : 0.0; };
      run.days = [owner] { return owner ? owner->ReplayDays() : std::pair<std::string, std::string>{}; };
      run.startTime = [owner] { return owner ? owner->ReplayStartTime() : 0.0; };
      return new CReplayFundPanel(&window, sources, std::move(run));
    }
    case kPaneCurve:
      return new CReplayProfitCurve(&window, sources.moneyCurve, sources.curveChanges,
                                    [owner] { return owner ? owner->ReplayStartTime() : 0.0; });
    case kPaneUpperList: {
      // Run windows as the window's services make them, over the window.
      ReplayOpenRunWindow open = [owner](int modelIndex, const AutoTradeParam& param,
                                         const std::string& title) -> std::unique_ptr<StrategyRunPanel> {
        // Looked up when a run window is asked for, not when the pane is made, so a service
        // installed later is still found.
        if (!owner || !owner->WindowServices().openRunWindow) return nullptr;
        return owner->WindowServices().openRunWindow(modelIndex, param, title, owner);
      };
      return new CReplayUpperList(&window, sources.lists, std::move(open));
    }
    case kPaneLowerList: return new CReplayLowerList(&window, sources.lists);
    default: return nullptr;
  }
}
