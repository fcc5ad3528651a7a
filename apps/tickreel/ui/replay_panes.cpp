#include "replay_panes.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolTip>

#include <tuple>

#include "canvas/qt_canvas.h"
#include "replay_report.h"
#include "tickreel_dlg.h"

namespace {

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

void ApplyWidths(QTableView& list, const ReplayTable& table, int charWidth, int charHeight) {
  const std::vector<int> widths = Replay_ColumnWidths(table, charWidth);
  for (int j = 0; j < static_cast<int>(widths.size()); ++j) list.setColumnWidth(j, widths[j]);
  list.horizontalHeader()->setFixedHeight(charHeight + 15);
}

}  // namespace

// ---- tabs over one view ------------------------------------------------------------

ReplayTabbedView::ReplayTabbedView(QWidget* parent, const std::vector<const char*>& labels) : CMFCTabCtrlEx(parent) {
  setTabPosition(QTabWidget::North);
  setDocumentMode(true);
  for (const char* label : labels) addTab(new QWidget, QString::fromUtf8(label));
  connect(this, &QTabWidget::currentChanged, this, [this](int) {
    PlaceView();
    OnTabChanged(ActiveTitle());
  });
}

std::string ReplayTabbedView::ActiveTitle() const { return tabText(currentIndex()).toStdString(); }

void ReplayTabbedView::ActivateTab(const std::string& label) {
  for (int i = 0; i < count(); ++i)
    if (tabText(i).toStdString() == label) setCurrentIndex(i);
}

void ReplayTabbedView::SetView(QWidget* view) {
  m_view = view;
  PlaceView();
}

void ReplayTabbedView::PlaceView() {
  QWidget* page = currentWidget();
  if (m_view == nullptr || page == nullptr) return;
  m_view->setGeometry(QRect(page->mapTo(this, QPoint(0, 0)), page->size()));
  m_view->raise();
  m_view->show();
}

void ReplayTabbedView::resizeEvent(QResizeEvent* event) {
  CMFCTabCtrlEx::resizeEvent(event);
  PlaceView();
}

void ReplayTabbedView::showEvent(QShowEvent* event) {
  CMFCTabCtrlEx::showEvent(event);
  PlaceView();
}

// ---- fund panel ----------------------------------------------------------------------

CReplayFundPanel::CReplayFundPanel(QWidget* parent, std::function<AccountShowInfo()> account,
                                   std::function<std::vector<std::string>()> report)
    : ReplayTabbedView(parent, {kReplayTabFund, kReplayTabReport}),
      m_account(std::move(account)),
      m_report(std::move(report)) {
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
  SetView(m_grid);
  // 交易报告 made active and then 资金信息, which shows first.
  setCurrentIndex(1);
  setCurrentIndex(0);
}

void CReplayFundPanel::RefreshFundPanel(const std::string& title) {
  const AccountShowInfo account = m_account ? m_account() : AccountShowInfo{};
  const std::vector<std::string> report = title == kReplayTabReport && m_report ? m_report() : std::vector<std::string>{};
  const ReplayFundRows rows = Replay_FundRows(title, account, report);
  m_grid->setRowCount(0);
  m_grid->setRowCount(static_cast<int>(rows.size()));
  const QFont font = ListFont();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    std::uint32_t colour = 0;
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

void CReplayFundPanel::OnReplayTimer(int timerId) {
  if (timerId == 1504) RefreshFundPanel(ActiveTitle());
}

// ---- upper list ----------------------------------------------------------------------

CReplayUpperList::CReplayUpperList(QWidget* parent, NoteListSources sources, int charWidth, int charHeight)
    : ReplayTabbedView(parent, {kReplayTabPolicy, kReplayTabEntrust, kReplayTabCondition}),
      m_sources(std::move(sources)),
      m_charWidth(charWidth),
      m_charHeight(charHeight) {
  m_list = new CNoteListEx(this);
  m_list->setObjectName("upperGrid");
  m_list->SetFixedRowCount(1);
  m_list->SetEditable(false);
  SetUpGrid(*m_list);
  SetView(m_list);
  setCurrentIndex(1);
  setCurrentIndex(0);
}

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

void CReplayUpperList::RefreshUpperList(const std::string& title, bool force) {
  ReplayUpperTable table = Replay_UpperTable(title, m_sources);
  const int shown = m_list->columnCount() > 0 ? m_list->rowCount() + 1 : 0;
  const bool rebuild = force || shown != static_cast<int>(table.rows.size());
  const ReplayTable before = std::move(m_table.rows);
  m_table = std::move(table);
  const ReplayTable& rows = m_table.rows;
  if (rebuild) {
    m_list->setUpdatesEnabled(false);
    m_list->setRowCount(0);
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    m_list->setColumnCount(columns);
    m_list->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    ApplyWidths(*m_list, rows, m_charWidth, m_charHeight);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int j = 0; j < columns; ++j) SetCell(r, j);
    m_list->setUpdatesEnabled(true);
  } else {
    // Only the texts that changed; the colours stay.
    const int columns = m_list->columnCount();
    for (int r = 1; r < static_cast<int>(rows.size()); ++r)
      for (int j = 0; j < columns && j < static_cast<int>(rows[r].size()); ++j) {
        const bool same = r < static_cast<int>(before.size()) && j < static_cast<int>(before[r].size()) &&
                          before[r][j] == rows[r][j];
        if (same) continue;
        if (QTableWidgetItem* item = m_list->item(r - 1, j)) item->setText(QString::fromStdString(rows[r][j]));
      }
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
  ReplayLowerModel(const ReplayTable& data, const bool& positionsShown, QObject* parent)
      : QAbstractTableModel(parent), m_data(data), m_positionsShown(positionsShown) {}
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || m_data.empty() ? 0 : static_cast<int>(m_data.size()) - 1;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() || m_data.empty() ? 0 : static_cast<int>(m_data[0].size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(Replay_LowerCell(m_data, 0, section, m_positionsShown).text);
  }

 private:
  const ReplayTable& m_data;
  const bool& m_positionsShown;
};

CReplayLowerList::CReplayLowerList(QWidget* parent, NoteListSources sources, int charWidth, int charHeight)
    : ReplayTabbedView(parent, {kReplayTabPosition, kReplayTabTrade}),
      m_sources(std::move(sources)),
      m_charWidth(charWidth),
      m_charHeight(charHeight) {
  m_list = new QTableView(this);
  m_list->setObjectName("lowerGrid");
  SetUpGrid(*m_list);
  m_model = new ReplayLowerModel(m_vData, m_positionsShown, m_list);
  m_list->setModel(m_model);
  SetView(m_list);
  CreateCloseButtons();
  setCurrentIndex(1);
  setCurrentIndex(0);
}

// The list and its model go before the table they read.
CReplayLowerList::~CReplayLowerList() { delete m_list; }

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
    button->setFocusPolicy(Qt::NoFocus);
    x += b.width + 2;
    const int id = b.id;
    // The click reaches the window as the tab control's command (15001 / 7).
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    m_buttons.push_back(button);
  }
}

void CReplayLowerList::OnTabChanged(const std::string& title) {
  m_vData.clear();
  RefreshLowerList(title);
}

void CReplayLowerList::RefreshLowerList(const std::string& title) {
  if (!Replay_LowerTable(title, m_sources, m_vData)) return;
  m_positionsShown = ActiveTitle() == kReplayTabPosition;
  m_model->Reset();
  ApplyWidths(*m_list, m_vData, m_charWidth, m_charHeight);
  for (QPushButton* button : m_buttons) button->raise();
  m_list->viewport()->update();
}

void CReplayLowerList::OnReplayTimer(int timerId) {
  if ((timerId == 1501 || timerId == 1502) && ActiveTitle() == kReplayTabPosition) RefreshLowerList(kReplayTabPosition);
}

// ---- profit curve --------------------------------------------------------------------

CReplayProfitCurve::CReplayProfitCurve(QWidget* parent, std::function<std::vector<MoneyPoint>()> points,
                                       std::function<bool()> takeChanged, std::function<double()> startTime)
    : CQXCurveCtrlEx(parent),
      m_points(std::move(points)),
      m_takeChanged(std::move(takeChanged)),
      m_startTime(std::move(startTime)),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); }) {
  setObjectName("HPCurve");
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
  m_hovered = -1;
  update();
}

void CReplayProfitCurve::OnReplayTimer(int timerId) {
  if (timerId == 1505 && m_takeChanged && m_takeChanged()) RefreshProfitCurve();
}

void CReplayProfitCurve::mouseMoveEvent(QMouseEvent* event) {
  CQXCurveCtrlEx::mouseMoveEvent(event);
  if (Model().Curves().empty()) return;
  const CCurve& curve = Model().Curves().front();
  const QPoint at = event->position().toPoint();
  const CurveHit hit = curve.HitTest(at.x(), at.y(), CurveHitMode::Near);
  if (hit.kind != CurveHit::Point || hit.index < 0 || hit.index >= static_cast<int>(curve.m_points.size())) return;
  if (hit.index == m_hovered) return;
  if (OnHover({curve.m_points[hit.index].value, curve.m_points[hit.index].time})) m_hovered = hit.index;
}

bool CReplayProfitCurve::OnHover(const CurvePointValue& point) {
  const long long now = m_clock();
  if (now == m_lastTipSecond) return false;
  m_lastTipSecond = now;
  m_tip = Replay_CurveTip(point.value, point.time);
  setToolTip(QString::fromStdString(m_tip));
  if (isVisible()) QToolTip::showText(QCursor::pos(), toolTip(), this);
  return true;
}

QWidget* Replay_MakeDataPane(ReplayPane pane, CTickreelDlg& window, const ReplayPaneSources& sources) {
  const QSize cell = window.CharCell();
  switch (pane) {
    case kPaneFund: {
      QPointer<CTickreelDlg> owner(&window);
      auto report = [owner, sources] {
        TradeReportInput in;
        if (owner) {
          in.capital = owner->InitialCapital();
          std::tie(in.firstDay, in.lastDay) = owner->ReplayDays();
        }
        if (sources.fills) in.records = sources.fills();
        in.margin = sources.margin;
        in.valueByUnit = sources.valueByUnit;
        return Replay_CalcTradeReport(in);
      };
      return new CReplayFundPanel(&window, sources.account, report);
    }
    case kPaneCurve: {
      QPointer<CTickreelDlg> owner(&window);
      return new CReplayProfitCurve(&window, sources.moneyCurve, sources.takeCurveChanged,
                                    [owner] { return owner ? owner->ReplayStartTime() : 0.0; });
    }
    case kPaneUpperList: return new CReplayUpperList(&window, sources.lists, cell.width(), cell.height());
    case kPaneLowerList: return new CReplayLowerList(&window, sources.lists, cell.width(), cell.height());
    default: return nullptr;
  }
}
