// CWndNoteList: see wnd_note_list.h.
#include "notelist/wnd_note_list.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QTabBar>
#include <QTableWidgetItem>

#include "canvas/qt_canvas.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "foundation/log.h"
#include "trading/order_entry.h"

namespace {

// The same colour is written out as rgb(236, 233, 217) in the style sheets and for the edge
// control below, so a change has to be made in each place.
const QColor kHeaderColor(236, 233, 217);
const QColor kSelectionColor(158, 206, 231);
constexpr int kDefaultColumnWidth = 30;

// The looks both lists share: whole rows picked one at a time, no editing,
// grid lines, a header in the header colour.
void SetUpList(QTableView& list, const QFont& font) {
  // Cells are changed through the commands and never by typing into them.
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setShowGrid(true);
  list.setWordWrap(false);
  list.setTextElideMode(Qt::ElideRight);
  // Clicking a list does not take the keyboard focus away from the window that has it.
  list.setFocusPolicy(Qt::NoFocus);
  list.verticalHeader()->hide();
  list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list.verticalHeader()->setDefaultSectionSize(CPublicDefine::GetInstance().RowHeight());
  // With no minimum, a column can be made as narrow as the stored or measured width asks.
  list.horizontalHeader()->setMinimumSectionSize(0);
  list.horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  list.horizontalHeader()->setHighlightSections(false);
  list.horizontalHeader()->setFont(font);
  list.setFont(font);
  QPalette palette = list.palette();
  palette.setColor(QPalette::Base, Qt::white);
  // Black text on the pale selection colour keeps a picked row as readable as the others.
  palette.setColor(QPalette::Highlight, kSelectionColor);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  list.setPalette(palette);
  list.setStyleSheet(
      "QHeaderView::section { background-color: rgb(236, 233, 217); color: black; border: 0px; "
      "border-right: 1px solid rgb(190, 186, 170); border-bottom: 1px solid rgb(190, 186, 170); padding: 0px; }");
}

// An empty label means that no tab is current, and the fill methods return at once on it.
std::string LabelOf(const CMFCTabCtrlEx& tabs) {
  const int index = tabs.currentIndex();
  return index < 0 ? std::string() : tabs.tabText(index).toStdString();
}

// Gives row numbers as the row tables count them, with the header as row 0: the first line of the
// view is row 1. Without a selection the result is empty.
std::vector<int> SelectedRows(const QTableView& list) {
  std::vector<int> rows;
  if (const QItemSelectionModel* selection = list.selectionModel())
    for (const QModelIndex& index : selection->selectedRows()) rows.push_back(index.row() + 1);
  return rows;
}

}  // namespace

// The window's lists as the bar commands see them.
class CWndNoteList::View : public NoteListView {
 public:
  // Holds a reference to the window that owns it, so it reads the live lists and tables at each
  // call and copies nothing.
  explicit View(CWndNoteList& w) : m_w(w) {}
  std::string LeftLabel() const override { return m_w.ActiveLeftLabel(); }
  std::string RightLabel() const override { return m_w.ActiveRightLabel(); }
  // The left rows are those on the screen, not the ones last built, so a selected row number
  // matches the text the user saw.
  const NoteRowTable& LeftRows() const override { return m_w.m_shownLeft; }
  const NoteRowTable& RightRows() const override { return m_w.m_rightModel->Rows(); }
  std::vector<int> LeftSelection() const override { return SelectedRows(*m_w.m_listLeft); }
  std::vector<int> RightSelection() const override { return SelectedRows(*m_w.m_listRight); }
  const std::map<std::string, std::vector<std::string>>& OrderRows() const override { return m_w.m_rows.OrderRows(); }
  const std::vector<int>& ConditionIds() const override { return m_w.m_rows.ConditionIds(); }
  void RemoveConditionId(std::size_t position) override { m_w.m_rows.RemoveConditionId(position); }
  // Not forced, so a list of unchanged size is updated cell by cell and keeps its selection.
  void RefillLeft(const std::string& label) override { m_w.FillLeftList(label, false); }
  void ShowLeftTab(int index) override { m_w.m_tabLeft->setCurrentIndex(index); }
  void DeleteLeftRow(int row) override {
    // Row 0 is the header and cannot be deleted. With a header and three rows, 1 to 3 are
    // accepted.
    if (row < 1 || row >= static_cast<int>(m_w.m_shownLeft.size())) return;
    // The widget and m_shownLeft lose the same row together. FillLeftList compares their sizes
    // with the new rows and indexes m_shownLeft by row, so the two must not drift apart.
    m_w.m_listLeft->removeRow(row - 1);
    m_w.m_shownLeft.erase(m_w.m_shownLeft.begin() + row);
  }
  void ClearRightSelection() override { m_w.m_listRight->clearSelection(); }

 private:
  CWndNoteList& m_w;
};

// What the lists' events reach: the trading core, the contract tables, the
// quick order box and the main window, the lists themselves.
class CWndNoteList::EventPort : public NoteEventPort {
 public:
  EventPort(CWndNoteList& w, std::function<void(const ContractPick&)> quickOrderPick)
      : m_w(w), m_quickOrderPick(std::move(quickOrderPick)) {}
  int TradeEnv() override { return Trade_GetTradeEnv(); }
  bool IsContractKindOne(const std::string& code) override { return Trade_IsCodeFlagSet(code); }
  std::string ContractName(const std::string& code) override {
    return CPublicDefine::GetInstance().GetContractName(code);
  }
  void PickContract(const ContractPick& pick) override {
    // The contract becomes the selected one before the quick order callback runs, so the callback
    // already finds it in place.
    CPublicDefine::GetInstance().SetSelectedContract(pick.strCode);
    if (m_quickOrderPick) m_quickOrderPick(pick);
  }
  void PostPicked(const std::string& code, const std::string& name) override {
    // A window without a parent is its own top level, and then there is no main window to post to.
    // The pair carries the name first and the code second, the reverse of this method's arguments.
    if (QWidget* main = m_w.window(); main && main != &m_w)
      WindowBus::Instance().Post(main, WindowMessage(WND_NOTIFY, 12, {}, std::pair<std::string, std::string>(name, code)));
  }
  void ClearSelection(NoteSide side) override {
    if (side == NoteSide::Right) m_w.m_listRight->clearSelection();
    else m_w.m_listLeft->clearSelection();
  }
  void SelectLeftRow(int row) override {
    // Row 0, the header, cannot be selected and is ignored.
    if (row >= 1) m_w.m_listLeft->selectRow(row - 1);
  }
  // Blocks until the menu closes and returns the chosen entry's id. Dismissing the menu gives 0,
  // so an entry with id 0 could not be told from no choice.
  int TrackMenu(const std::vector<NoteMenuEntry>& entries) override {
    QMenu menu(&m_w);
    for (const NoteMenuEntry& e : entries) {
      QAction* a = menu.addAction(QString::fromStdString(e.text));
      a->setData(e.id);
      a->setCheckable(true);
      a->setChecked(e.checked);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
  }
  std::vector<int> ColumnWidths(NoteSide side) override {
    std::vector<int> widths;
    // The cast gives both branches one type, as the left list is a class derived from QTableView.
    QTableView& list = side == NoteSide::Left ? static_cast<QTableView&>(*m_w.m_listLeft) : *m_w.m_listRight;
    for (int c = 0; c < list.model()->columnCount(); ++c) widths.push_back(list.columnWidth(c));
    return widths;
  }
  void SetColumnWidth(NoteSide side, int column, int width) override {
    QTableView& list = side == NoteSide::Left ? static_cast<QTableView&>(*m_w.m_listLeft) : *m_w.m_listRight;
    // A changed width makes the header emit sectionResized, so it is also queued for saving
    // through OnSectionResized, just like a width dragged by the user.
    list.setColumnWidth(column, width);
    list.viewport()->update();
  }
  void StartWidthTimer() override { m_w.m_timer1512.start(); }
  void WriteLog(const std::string& line) override { Log_Default("CWndNoteList", "%s", line.c_str()); }

 private:
  CWndNoteList& m_w;
  std::function<void(const ContractPick&)> m_quickOrderPick;
};

NoteCommandServices NoteCommandServices::Live(std::shared_ptr<StrategyWindowFactory> windows) {
  NoteCommandServices s;
  // The prompt is left empty because only the window can show boxes; the constructor of
  // CWndNoteList puts its own in.
  s.strategies = RunningStrategyServices::Live(std::move(windows), nullptr);
  s.bar.trade = NoteTradePort::Live();
  return s;
}

// Builds the window in an order that matters: settings, controls, signal connections, command
// objects, buttons, and last the tab changes that fill the lists. Each step uses what the earlier
// ones made.
CWndNoteList::CWndNoteList(QWidget* parent, NoteListSources sources, NoteColumnSettings settings,
                           NoteCommandServices commands)
    : QWidget(parent), m_rows(std::move(sources)), m_settings(std::move(settings)) {
  SetWindowClassName(*this, "CWndNoteList");
  SetControlId(*this, kControlId);
  setObjectName("CWndNoteList");
  m_font = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  const QFontMetrics metrics(m_font);
  // The width of "A" scales the measured column widths, and the height sets the header and status
  // line heights.
  m_sizeChar = QSize(metrics.horizontalAdvance(QLatin1Char('A')), metrics.height());
  // Loaded before any list is filled, since each layout asks the settings for the widths of its
  // tab.
  m_settings.Load();

  m_tabLeft = new CMFCTabCtrlEx(this);
  m_tabLeft->setObjectName("noteLeftTabs");
  m_tabRight = new CMFCTabCtrlEx(this);
  m_tabRight->setObjectName("noteRightTabs");
  for (CMFCTabCtrlEx* tabs : {m_tabLeft, m_tabRight}) {
    tabs->setTabPosition(QTabWidget::North);
    tabs->setDocumentMode(true);
  }

  // One list serves all left tabs. It is a child of the tab control and not of a page, and
  // PlaceList lays it over whichever page is current.
  m_listLeft = new CNoteListEx(m_tabLeft);
  m_listLeft->setObjectName("noteLeftList");
  m_listLeft->SetFixedRowCount(1);
  m_listLeft->SetEditable(false);
  SetUpList(*m_listLeft, m_font);

  m_listRight = new QTableView(m_tabRight);
  m_listRight->setObjectName("noteRightList");
  m_rightModel = new NoteRightModel(m_listRight);
  m_rightModel->SetCellFont(m_font);
  m_listRight->setModel(m_rightModel);
  SetUpList(*m_listRight, m_font);
  m_rightStatus = new QLabel(m_tabRight);
  m_rightStatus->setObjectName("noteRightStatus");
  m_rightStatus->setFont(m_font);
  m_rightStatus->setStyleSheet("QLabel { background-color: rgb(236, 233, 217); color: rgb(192, 0, 0); padding-left: 4px; }");
  // Hidden until there is a text, so that PlaceList gives the whole page to the list.
  m_rightStatus->hide();

  // The pages stay empty and only mark out the area. The event filter reports their resizing,
  // moving and showing, upon which the list is placed over them again.
  for (const char* label : {kNoteTabPolicy, kNoteTabEntrust, kNoteTabCondition}) {
    auto* page = new QWidget;
    page->installEventFilter(this);
    m_tabLeft->addTab(page, QString::fromUtf8(label));
  }
  for (const char* label : {kNoteTabPosition, kNoteTabOption, kNoteTabTrade}) {
    auto* page = new QWidget;
    page->installEventFilter(this);
    m_tabRight->addTab(page, QString::fromUtf8(label));
  }

  m_edge = new CAdjustEdgeCtrl("", this);
  m_edge->AddFirstWindow(m_tabLeft);
  m_edge->AddSecondWindow(m_tabRight);
  m_edge->SetColor(gdi::RGB(236, 233, 217));
  m_edge->SetOrientation(1);

  // Connected after the tabs were added, so adding them does not start a fill while the command
  // objects and buttons do not exist yet.
  connect(m_tabLeft, &QTabWidget::currentChanged, this, [this](int index) { OnChangeActiveTab(index, m_tabLeft); });
  connect(m_tabRight, &QTabWidget::currentChanged, this, [this](int index) { OnChangeActiveTab(index, m_tabRight); });
  // The flag tells widths set by the program's own layout from those to be remembered. Without it
  // every fill would store its measured widths as if the user had chosen them.
  connect(m_listLeft->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!m_bLayingOut) OnSectionResized(ActiveLeftLabel(), column, width);
  });
  connect(m_listRight->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (!m_bLayingOut) OnSectionResized(ActiveRightLabel(), column, width);
  });

  // The timers are only set up here; 1501, 1502 and 1503 run from StartTimers on, and 1512 starts
  // when a column width changes.
  m_timer1501.setInterval(1000);
  m_timer1502.setInterval(1000);
  // Armed again after each tick, so that ticks lie a quarter second apart
  // however late one came (a periodic timer's next tick would come early
  // and find the quarter second not yet passed).
  m_timer1503.setTimerType(Qt::PreciseTimer);
  m_timer1503.setSingleShot(true);
  m_timer1503.setInterval(static_cast<int>(PositionRevaluation::kIntervalMs));
  connect(&m_timer1503, &QTimer::timeout, this, [this] {
    // The work runs before the timer is armed again, so a slow revaluation delays the next tick
    // instead of letting ticks pile up.
    OnTimer(1503);
    m_timer1503.start();
  });
  // A single shot, 200 ms after the last start, so that a run of width changes is saved once.
  m_timer1512.setSingleShot(true);
  m_timer1512.setInterval(200);
  connect(&m_timer1501, &QTimer::timeout, this, [this] { OnTimer(1501); });
  connect(&m_timer1502, &QTimer::timeout, this, [this] { OnTimer(1502); });
  connect(&m_timer1512, &QTimer::timeout, this, [this] { OnTimer(1512); });

  // The commands: the running strategies and the bars, their messages the window's boxes.
  const NotePrompt prompt = [this](const NoteNotice& notice) { return Prompt(notice); };
  // A prompt handed in by the caller is kept; the window's own only fills the gap.
  if (!commands.strategies.prompt) commands.strategies.prompt = prompt;
  if (!commands.bar.prompt) commands.bar.prompt = prompt;
  if (!commands.strategies.windows) commands.strategies.windows = std::make_shared<NoStrategyWindows>();
  // Kept here before the services are moved into RunningStrategies, because the bar commands need
  // the same factory.
  m_windows = commands.strategies.windows;
  m_strategies = std::make_unique<RunningStrategies>(std::move(commands.strategies));
  m_commands = std::make_unique<NoteBarCommands>(std::move(commands.bar), *m_strategies, *m_windows);
  m_view = std::make_unique<View>(*this);
  // The lists' mouse events: rows of the lists are the tables' rows after the header.
  m_eventPort = std::make_unique<EventPort>(*this, std::move(commands.quickOrderPick));
  // Created last because it is given the view, the commands, the strategies and the port, which
  // must all exist by now.
  m_events = std::make_unique<NoteListEvents>(*m_view, *m_commands, *m_strategies, m_settings, *m_eventPort, prompt);
  // The views count from 0 without the header and the events count the header as row 0, so view
  // row 0 goes out as row 1.
  connect(m_listLeft, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { m_events->OnDoubleClick(NoteSide::Left, {row + 1, column}); });
  connect(m_listRight, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    m_events->OnDoubleClick(NoteSide::Right, {index.row() + 1, index.column()});
  });
  connect(m_listRight, &QTableView::pressed, this, [this](const QModelIndex& index) {
    m_events->OnLeftButtonDown(NoteSide::Right, {index.row() + 1, index.column()}, false);
  });
  for (auto [list, side] : {std::pair<QTableView*, NoteSide>{m_listLeft, NoteSide::Left},
                            std::pair<QTableView*, NoteSide>{m_listRight, NoteSide::Right}}) {
    QHeaderView* header = list->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header, side = side](const QPoint& at) {
      // Row 0 marks a click on the header. To the right of the last column logicalIndexAt gives
      // -1, which is passed on as the column.
      m_events->OnRightButtonDown(side, {0, header->logicalIndexAt(at)});
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list = list, side = side](const QPoint& at) {
      const QModelIndex index = list->indexAt(at);
      // A click below the last row has no valid index and is sent as a default NoteCell.
      m_events->OnRightButtonDown(side, index.isValid() ? NoteCell{index.row() + 1, index.column()} : NoteCell{});
    });
  }
  // The buttons must exist before the tabs change below, since a left tab change also sets the
  // texts of buttons 1 and 4.
  CreateButtonBar();

  // Tab 1 and then tab 0: the second change fills the first tab of each half.
  m_tabLeft->setCurrentIndex(1);
  m_tabLeft->setCurrentIndex(0);
  m_tabRight->setCurrentIndex(1);
  m_tabRight->setCurrentIndex(0);
}

CWndNoteList::~CWndNoteList() {
  // Widths changed in the last 200 ms are still waiting for their timer, which will not fire any
  // more, so they are handed over now.
  if (!m_pendingWidths.empty()) OnTimer(1512);
  m_settings.Save();
  m_strategies->SavePolicySort();
  // The panels go while the window and its members still exist.
  m_strategies->DestroyOpenDialogs();
}

// Shows the box that belongs to the notice's kind and returns true only for Yes on a question or
// OK on the others. Callers take false as a refusal.
bool CWndNoteList::Prompt(const NoteNotice& notice) {
  switch (notice.kind) {
    case NoteNotice::kQuestion:
      return Prompt_MessageBox(this, notice.text, "温馨提示", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    case NoteNotice::kAppBox:
      return Prompt_MessageBox(this, notice.text, QApplication::applicationName().toStdString(), MB_OK) == IDOK;
    case NoteNotice::kBox:
    default:
      return Prompt_MessageBox(this, notice.text, "温馨提示", MB_OK | MB_ICONEXCLAMATION) == IDOK;
  }
}

void CWndNoteList::CreateButtonBar() {
  // A second call must not create a second set of buttons.
  if (!m_vecButtons.empty()) return;
  // "宋体" at 9 points, one font for every button.
  static const QFont barFont = gdi::ToQFont(gdi::Font::Point(90, "宋体"));
  for (const BarButton& b : BarLayout::Buttons(CPublicDefine::GetInstance().GetScale())) {
    auto* button = new QPushButton(QString::fromStdString(b.text), b.left ? m_tabLeft : m_tabRight);
    // The id is read back from this name with mid(10), the length of "noteButton": "noteButton12"
    // gives 12. Renaming the buttons breaks PlaceButtons, OnChangeActiveTab and the menu lookup.
    button->setObjectName(QString("noteButton%1").arg(b.id));
    button->setFont(barFont);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(b.x, b.y, b.width, b.height);
    button->show();
    button->raise();
    const int id = b.id;
    // The id and the side are captured by value, as the loop's variables are gone when a click
    // comes.
    connect(button, &QPushButton::clicked, this,
            [this, id, left = b.left] { left ? OnLeftBarCommand(id) : OnRightBarCommand(id); });
    m_vecButtons.push_back(button);
  }
  // A row too long for its half folds its last buttons into a "»" button:
  // its menu holds them with the texts they show now.
  for (bool left : {true, false}) {
    auto* more = new QPushButton(QString::fromUtf8("»"), left ? m_tabLeft : m_tabRight);
    more->setObjectName(left ? "noteMoreLeft" : "noteMoreRight");
    more->setToolTip(QString::fromUtf8("更多"));
    more->setFont(barFont);
    more->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(more);
    menu->setObjectName(left ? "noteMoreLeftMenu" : "noteMoreRightMenu");
    connect(menu, &QMenu::aboutToShow, this, [this, menu, left] {
      // The menu is built anew each time it opens, because both the folded ids and the button
      // texts can change in between.
      menu->clear();
      // PlaceButtons keeps these id lists up to date on each resize.
      for (int id : left ? m_foldedLeft : m_foldedRight) {
        const auto found = std::find_if(m_vecButtons.begin(), m_vecButtons.end(), [id](QPushButton* b) {
          return b->objectName() == QString("noteButton%1").arg(id);
        });
        if (found == m_vecButtons.end()) continue;
        // An entry runs the same command as the hidden button it stands for.
        connect(menu->addAction((*found)->text()), &QAction::triggered, this,
                [this, id, left] { left ? OnLeftBarCommand(id) : OnRightBarCommand(id); });
      }
    });
    // Opened by a click below the button (no menu arrow beside the "»").
    connect(more, &QPushButton::clicked, menu,
            [more, menu] { menu->exec(more->mapToGlobal(more->rect().bottomLeft())); });
    more->hide();
    (left ? m_moreLeft : m_moreRight) = more;
  }
  // The tab controls are watched as well as their pages, because their width decides which buttons
  // fit.
  m_tabLeft->installEventFilter(this);
  m_tabRight->installEventFilter(this);
  PlaceButtons();
}

// Fits each half's buttons into the space to the right of its tab labels, hides those that do not
// fit and records their ids for the "»" menu.
void CWndNoteList::PlaceButtons() {
  if (m_vecButtons.empty()) return;
  const double scale = CPublicDefine::GetInstance().GetScale();
  // Taken again at the current scale, starting from the full set, so buttons folded earlier return
  // when there is room.
  const std::vector<BarButton> all = BarLayout::Buttons(scale);
  for (bool left : {true, false}) {
    CMFCTabCtrlEx& tabs = left ? *m_tabLeft : *m_tabRight;
    std::vector<BarButton> row;
    std::copy_if(all.begin(), all.end(), std::back_inserter(row),
                 [left](const BarButton& b) { return b.left == left; });
    // The labels from the control's left edge: the tab bar's own width, as it
    // lays itself out after this resize.
    const int tabsEnd = std::min(tabs.width(), tabs.tabBar()->sizeHint().width());
    // The end of the labels is capped at the control's width: labels 260 wide in a control of 200
    // count as 200.
    const BarRow fit = BarLayout::Fit(row, tabsEnd, tabs.width(), scale);
    std::vector<int>& folded = left ? m_foldedLeft : m_foldedRight;
    folded.clear();
    for (const BarButton& b : fit.folded) folded.push_back(b.id);
    for (QPushButton* button : m_vecButtons) {
      // m_vecButtons holds the buttons of both halves, and the parent tells which half a button
      // belongs to.
      if (button->parentWidget() != &tabs) continue;
      const int id = button->objectName().mid(10).toInt();
      const auto at = std::find_if(fit.shown.begin(), fit.shown.end(), [id](const BarButton& b) { return b.id == id; });
      if (at == fit.shown.end()) {
        button->hide();
        continue;
      }
      button->setGeometry(at->x, at->y, at->width, at->height);
      button->show();
      // Raised so that the tab control's other children do not cover it.
      button->raise();
    }
    QPushButton* more = left ? m_moreLeft : m_moreRight;
    if (fit.more) {
      more->setGeometry(fit.more->x, fit.more->y, fit.more->width, fit.more->height);
      more->show();
      more->raise();
    } else {
      more->hide();
    }
  }
}

void CWndNoteList::OnLeftBarCommand(int id) { m_commands->OnLeftBarCommand(id, *m_view); }

void CWndNoteList::OnRightBarCommand(int id) { m_commands->OnRightBarCommand(id, *m_view); }

// Leaves pick as it was when another tab is active, no row is selected or the row yields no
// position, so callers can prepare it with defaults.
void CWndNoteList::GetSelectedPosition(PositionPick& pick) const {
  if (ActiveRightLabel() != kNoteTabPosition) return;
  const std::vector<int> rows = SelectedRows(*m_listRight);
  if (rows.empty()) return;
  // If several rows were selected, the lowest one on the screen would count.
  if (std::optional<PositionPick> picked =
          NoteRows::PickPosition(m_rightModel->Rows(), *std::max_element(rows.begin(), rows.end())))
    pick = *picked;
}

void CWndNoteList::StartTimers() {
  m_timer1501.start();
  m_timer1502.start();
  m_timer1503.start();
}

// Timer 1512 is left alone, so widths already changed are still saved.
void CWndNoteList::StopTimers() {
  m_timer1501.stop();
  m_timer1502.stop();
  m_timer1503.stop();
}

std::string CWndNoteList::ActiveLeftLabel() const { return LabelOf(*m_tabLeft); }
std::string CWndNoteList::ActiveRightLabel() const { return LabelOf(*m_tabRight); }

// The one entry for all four timers. 1512 saves column widths, 1503 revalues positions, and 1501
// and 1502 refresh the lists as NoteRows::TimerStep decides for the two active tabs.
void CWndNoteList::OnTimer(int timerId) {
  if (timerId == 1512) {
    m_timer1512.stop();
    // Only the last width of each column is waiting here, so each one is handed over once and the
    // settings are saved once for all.
    for (const auto& [key, width] : m_pendingWidths) m_settings.ColumnResized(key.first, key.second, width, false);
    m_pendingWidths.clear();
    m_settings.Save();
    return;
  }
  if (timerId == 1503) {
    // The positions' profits at the quotes' prices: only the changed rows are announced.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // A steady clock is used, so setting the system time neither stalls nor hurries the
    // revaluation. The model is left alone when nothing was revalued.
    if (m_rows.RevaluePositions(now.count())) m_rightModel->SetRows(m_rows.Right());
    return;
  }
  const std::string left = ActiveLeftLabel();
  const std::string right = ActiveRightLabel();
  NoteRefresh r = NoteRows::TimerStep(timerId, left, right);
  // "成交记录" is built again only when the fills changed.
  if (r.fillRight && !r.layoutRight && !m_rows.TradesChanged(right)) r.fillRight = false;
  if (r.fillLeft) FillLeftList(left, r.forceLeft);
  // Set before the fill below, which reads the flag and clears it. If no fill follows in this
  // tick, the flag waits for the next one.
  if (r.layoutRight) m_bRightLayoutStale = true;
  if (r.fillRight) FillRightList(right);
  UpdateRightStatus();
}

// A drag reports many widths, and each overwrites the last and restarts the countdown: 80, 95 and
// 110 within 200 ms each save only 110. The label is part of the key because all tabs of a half
// share one list.
void CWndNoteList::OnSectionResized(const std::string& label, int column, int width) {
  if (label.empty()) return;
  m_pendingWidths[{label, column}] = width;
  m_timer1512.start();
}

// Left and right differ: the left list is always refilled at once, while the right one asks m_rows
// whether to fill now or wait for a timer.
void CWndNoteList::OnChangeActiveTab(int index, CMFCTabCtrlEx* tabs) {
  if (index < 0) return;
  const std::string label = tabs->tabText(index).toStdString();
  if (tabs == m_tabLeft) {
    for (QPushButton* button : m_vecButtons) {
      const int id = button->objectName().mid(10).toInt();
      // These two buttons change their text with the left tab.
      if (id == 1 || id == 4) button->setText(QString::fromStdString(BarLayout::LeftText(id, label)));
    }
    PlaceList(*m_tabLeft, *m_listLeft);
    m_listLeft->clearSelection();
    // Forced, because another tab may have the same number of rows but other columns and widths.
    FillLeftList(label, true);
    return;
  }
  PlaceList(*m_tabRight, *m_listRight);
  m_listRight->clearSelection();
  const bool fillNow = m_rows.ActivateRightTab(label);
  // The old tab's rows go at once, so they are not seen under the new label while the fill is
  // still to come.
  m_rightModel->SetRows({});
  // Stays set until the next fill, which then measures the columns for the new tab.
  m_bRightLayoutStale = true;
  if (fillNow) FillRightList(label);
  UpdateRightStatus();
}

// Makes a new item from a row of m_rows.Left(), so the rows must have been built first. Row 0 goes
// into the header and row r into line r - 1. The table widget takes ownership of the item and
// deletes the one it replaces.
void CWndNoteList::SetLeftCell(int row, int column, bool header) {
  const NoteRowTable& rows = m_rows.Left();
  auto* item = new QTableWidgetItem(QString::fromStdString(rows[row][column]));
  item->setTextAlignment(Qt::AlignCenter);
  item->setForeground(Qt::black);
  item->setFont(m_font);
  if (header) {
    item->setBackground(kHeaderColor);
    m_listLeft->setHorizontalHeaderItem(column, item);
  } else {
    // The first column looks like the header, as a label for its row.
    item->setBackground(column == 0 ? kHeaderColor : QColor(Qt::white));
    m_listLeft->setItem(row - 1, column, item);
  }
}

// Builds the tab's rows, then either lays the list out from scratch or changes single cells. The
// second way, taken on most timer ticks with equal sizes, keeps the selection and avoids flicker.
void CWndNoteList::FillLeftList(const std::string& label, bool bForce) {
  if (label.empty()) return;
  m_rows.BuildLeftRows(label);
  const NoteRowTable& rows = m_rows.Left();
  // The header counts as a row only when there are columns, so an empty list gives 0 and a list
  // with header and four lines gives 5, which compares directly with rows.size().
  const int shown = m_listLeft->columnCount() > 0 ? m_listLeft->rowCount() + 1 : 0;
  if (bForce || shown != static_cast<int>(rows.size()) || m_shownLeft.size() != rows.size()) {
    // Must be set before the columns change, as setting their widths emits sectionResized, and
    // cleared again once the layout is done.
    m_bLayingOut = true;
    m_listLeft->setUpdatesEnabled(false);
    // Dropping all lines first removes the old tab's items, so none is left in a cell that the new
    // rows do not fill.
    m_listLeft->setRowCount(0);
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    m_listLeft->setColumnCount(columns);
    m_listLeft->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    // The settings take the measured widths and return those to use. A width of 0 means a hidden
    // column.
    const std::vector<int> widths = m_settings.Apply(label, NoteRows::MeasureWidths(rows, m_sizeChar.width()));
    for (int j = 0; j < columns; ++j) {
      SetLeftCell(0, j, true);
      m_listLeft->setColumnHidden(j, widths[j] == 0);
      // Hidden columns get no width set, so the 0 is never applied as a size.
      if (widths[j] > 0) m_listLeft->setColumnWidth(j, widths[j]);
    }
    if (!rows.empty()) m_listLeft->horizontalHeader()->setFixedHeight(m_sizeChar.height() + 15);
    for (int r = 1; r < static_cast<int>(rows.size()); ++r)
      for (int j = 0; j < columns && j < static_cast<int>(rows[r].size()); ++j) SetLeftCell(r, j, false);
    m_listLeft->setUpdatesEnabled(true);
    m_bLayingOut = false;
    // The copy records what is on the screen, and the next fill compares against it.
    m_shownLeft = rows;
  } else if (rows.size() >= 2) {
    // In place: only the cells whose text differs from the one shown.
    const int columns = m_listLeft->columnCount();
    for (int r = 1; r < static_cast<int>(rows.size()); ++r) {
      // A reference, so that each changed text is recorded in m_shownLeft as it is shown.
      std::vector<std::string>& shown = m_shownLeft[r];
      // A short row is padded with empty texts, so every column can be indexed below.
      shown.resize(columns);
      for (int j = 0; j < columns && j < static_cast<int>(rows[r].size()); ++j) {
        if (shown[j] == rows[r][j]) continue;
        shown[j] = rows[r][j];
        // Changing only the text keeps the item's font, colours and alignment. A cell that has no
        // item yet gets a full one from SetLeftCell.
        if (QTableWidgetItem* item = m_listLeft->item(r - 1, j)) item->setText(QString::fromStdString(shown[j]));
        else SetLeftCell(r, j, false);
      }
    }
  }
  m_listLeft->viewport()->update();
}

// Unlike the left list, this one hands its whole table to the model each time. Only a stale layout
// or a changed row count measures the columns again.
void CWndNoteList::FillRightList(const std::string& label) {
  if (label.empty()) return;
  m_rows.BuildRightRows(label);
  const int shown = m_rightModel->Rows().size();
  if (m_bRightLayoutStale || shown != static_cast<int>(m_rows.Right().size())) {
    // Cleared before the layout, so each request leads to one layout only.
    m_bRightLayoutStale = false;
    LayoutRightList(label);
  }
  m_rightModel->SetRows(m_rows.Right());
  m_listRight->viewport()->update();
}

// Sets the widths and header height for the rows last built; FillRightList calls it right after
// building them.
void CWndNoteList::LayoutRightList(const std::string& label) {
  const NoteRowTable& rows = m_rows.Right();
  // Nothing can be measured without rows. When rows arrive later their count differs from 0, and
  // FillRightList comes here again.
  if (rows.empty()) return;
  m_bLayingOut = true;
  // The model needs the rows first, because the view has only the columns its model reports.
  m_rightModel->SetRows(rows);
  const std::vector<int> widths = m_settings.Apply(label, NoteRows::MeasureWidths(rows, m_sizeChar.width()));
  for (int j = 0; j < static_cast<int>(widths.size()); ++j) {
    m_listRight->setColumnHidden(j, widths[j] == 0);
    if (widths[j] > 0) m_listRight->setColumnWidth(j, widths[j]);
  }
  m_listRight->horizontalHeader()->setFixedHeight(m_sizeChar.height() + 15);
  m_bLayingOut = false;
}

// Lays a list over the current page of its tab control and shows it. Without a current page the
// list stays where it was.
void CWndNoteList::PlaceList(CMFCTabCtrlEx& tabs, QWidget& list) {
  QWidget* page = tabs.currentWidget();
  if (page == nullptr) return;
  // The list is a child of the tab control, so the page's origin is turned into the control's
  // coordinates.
  QRect area(page->mapTo(&tabs, QPoint(0, 0)), page->size());
  // The right status line takes a row under the list.
  if (&list == m_listRight && !m_rightStatus->isHidden()) {
    // Never taller than the page itself, so the list's height cannot become negative.
    const int height = std::min(area.height(), m_sizeChar.height() + 6);
    // QRect::bottom() is top + height - 1, hence the + 1. A page at top 25 with height 200 and a
    // line of 21 puts the line at 224 + 1 - 21 = 204, and the list keeps 179.
    m_rightStatus->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    m_rightStatus->raise();
    area.setHeight(area.height() - height);
  }
  list.setGeometry(area);
  list.raise();
  list.show();
}

// Runs after each refresh, so it returns early when both the text and the hidden state already
// agree.
void CWndNoteList::UpdateRightStatus() {
  const QString text = QString::fromStdString(m_rows.RightStatus(ActiveRightLabel()));
  if (text == m_rightStatus->text() && text.isEmpty() == m_rightStatus->isHidden()) return;
  m_rightStatus->setText(text);
  m_rightStatus->setHidden(text.isEmpty());
  // Placed again because the line has just taken a row from the list or given it back.
  PlaceList(*m_tabRight, *m_listRight);
}

// Watches the tab controls for a new width and the pages for a new area. Events are only observed
// and go on to the base class, so the watched widgets still handle them.
bool CWndNoteList::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_tabLeft || watched == m_tabRight) && event->type() == QEvent::Resize) {
    PlaceButtons();
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
    // Pages in the background also send events; only the current page decides where the list lies.
    if (watched == m_tabLeft->currentWidget()) PlaceList(*m_tabLeft, *m_listLeft);
    else if (watched == m_tabRight->currentWidget()) PlaceList(*m_tabRight, *m_listRight);
  }
  return QWidget::eventFilter(watched, event);
}

// Halves the window around a 5 pixel edge: a width of 1005 gives a left half of 502, the edge at
// 502 and a right half from 507 with width 498. This also drops an edge position set by dragging.
void CWndNoteList::ResizeChildren() {
  const int half = width() / 2;
  // Remembered so that resizeEvent can tell whether the edge has been dragged since.
  m_nEdgeX = half;
  m_tabLeft->setGeometry(0, 0, half, height());
  m_edge->setGeometry(half, 0, 5, height());
  // A window narrower than half plus edge would give a negative width: 4 gives 4 - 2 - 5 = -3,
  // which becomes 0.
  m_tabRight->setGeometry(half + 5, 0, std::max(0, width() - half - 5), height());
}

void CWndNoteList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The main window only moves this window: while the edge stands where the
  // last layout put it the halves are laid out again; once the user dragged
  // it, the halves keep the edge and take the new height and right edge.
  if (m_nEdgeX < 0 || m_edge->geometry().left() == m_nEdgeX) {
    ResizeChildren();
    return;
  }
  for (QWidget* child : {static_cast<QWidget*>(m_tabLeft), static_cast<QWidget*>(m_edge)}) {
    QRect r = child->geometry();
    // The left half and the edge keep their place and width and follow only the height.
    child->setGeometry(r.left(), 0, r.width(), height());
  }
  QRect right = m_tabRight->geometry();
  // The right half starts where the drag left it and runs to the window's right side: from 700 in
  // a width of 1000 it gets 300, and in a width of 600 it gets 0.
  m_tabRight->setGeometry(right.left(), 0, std::max(0, width() - right.left()), height());
}
