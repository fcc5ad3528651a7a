// The account strip and the money curve windows: Qt widgets over
// AccountStripTexts and MoneyCurveModel.
#include "panels/account_windows.h"

#include <limits>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableWidgetItem>

#include "canvas/canvas.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "curve_look.h"
#include "panel_look.h"
#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "trading/policy_trade.h"
#include "trading/trade_init.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {

// A grid of texts only: no headers, lines, selection, focus, editing, frame or scroll bars.
void BareGrid(CNoteListEx& grid) {
  grid.SetFixedRowCount(0);
  grid.verticalHeader()->hide();
  grid.horizontalHeader()->hide();
  grid.setShowGrid(false);
  grid.setSelectionMode(QAbstractItemView::NoSelection);
  grid.setFocusPolicy(Qt::NoFocus);
  grid.SetEditable(false);
  grid.setFrameShape(QFrame::NoFrame);
  grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QFont UiFont(const std::string& face, double points) { return Panels_Font(face, points); }

// Returns the item of the cell and makes it at first use, so later refreshes change text and
// colour on the same item. The grid owns the item after setItem. Row and column must lie inside
// the counts already set on the grid. The item is enabled but neither selectable nor editable.
QTableWidgetItem* Cell(CNoteListEx* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, column, item);
  }
  return item;
}

// Draws from scratch: old curves go first, then one curve is added and filled. With no points the
// curve is still added and stays without data.
void DrawCurve(CQXCurveCtrlEx& curve, const std::vector<MoneyPoint>& points, gdi::COLORREF color) {
  curve.ClearAllCurves();
  curve.AddCurve("Curve", color, 0, 1, "盈亏曲线", false);
  curve.SetCurveMark("Curve");
  // The last argument is true for the final point alone: with three points the calls carry false,
  // false, true.
  for (std::size_t i = 0; i < points.size(); ++i)
    curve.AddCurveData("Curve", points[i].money, points[i].time, i + 1 == points.size());
  curve.update();
}

// The account summary of the sources; an empty one without them.
AccountShowInfo AccountOf(const AccountWindowSources& sources) {
  // The function may be unset, and calling an empty std::function throws, hence the test.
  return sources.account ? sources.account() : AccountShowInfo{};
}

// A QPointer turns null when Qt destroys the window, for example together with its parent, so the
// next ShowShared makes a new one instead of using a dead pointer.
QPointer<CMoneyCurveDlg>& SharedWindow() {
  static QPointer<CMoneyCurveDlg> window;
  return window;
}

}  // namespace

// The functions ask the trading core each time they are called; nothing is read while the sources
// are put together.
AccountWindowSources AccountWindowSources::TradingCore() {
  AccountWindowSources sources;
  sources.account = [] {
    AccountShowInfo info;
    Trade_GetAccountShowInfo(info);
    return info;
  };
  sources.realLogin = [] { return Trade_IsRealLogin(); };
  // The return type is spelled out because a plain lambda would drop the reference and hand back a
  // copy of the money object.
  sources.money = []() -> TradeMoneyClass& { return Trade_GetPolicyTrade().Money(); };
  sources.userKey = [] { return Trade_GetPolicyTrade().GetLoginInfo().strUserId; };
  sources.scale = [] { return CPublicDefine::GetInstance().GetScale(); };
  return sources;
}

// ---- CMoneyCurveDlg -----------------------------------------------------------------------

CMoneyCurveDlg::CMoneyCurveDlg(AccountWindowSources sources, QWidget* parent)
    : QDialog(parent), m_sources(std::move(sources)) {
  setObjectName("CMoneyCurveDlg");
  setWindowTitle("实时盈亏曲线");
  resize(800, 420);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  // The value is a COLORREF with blue in the high byte: 0xD9E9EC means red EC, green E9, blue D9.
  // That is the #ECE9D9 of the grid's style sheet below, so change both together.
  palette.setColor(QPalette::Window, gdi::ToQColor(0xD9E9EC));
  setPalette(palette);

  m_choice = new QComboBox(this);
  m_choice->setObjectName("8101");
  // The first item added makes the combo box select index 0. RefreshCurve is connected further
  // down, so this does not call it before the curve control exists.
  for (const std::string& text : MoneyCurveModel::Choices()) m_choice->addItem(QString::fromStdString(text));
  m_choice->setGeometry(10, 6, 150, 24);
  m_toggle = new QPushButton("隐藏曲线", this);
  m_toggle->setObjectName("8103");
  m_toggle->setToolTip("隐藏盈亏曲线");
  m_toggle->setGeometry(170, 6, 60, 24);
  m_manage = new QPushButton("盈亏曲线管理", this);
  m_manage->setObjectName("1231");
  m_manage->hide();

  m_grid = new CNoteListEx(this);
  m_grid->setObjectName("8102");
  m_grid->setRowCount(MoneyCurveModel::kRows);
  m_grid->setColumnCount(2);
  BareGrid(*m_grid);
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  m_grid->setColumnWidth(0, 90);
  m_grid->setColumnWidth(1, 115);
  m_grid->setStyleSheet("QTableWidget { background: #ECE9D9; border: none; }");
  const QFont font = UiFont("宋体", 8.8);
  for (int row = 0; row < MoneyCurveModel::kRows; ++row)
    for (int column = 0; column < 2; ++column) {
      QTableWidgetItem* item = Cell(m_grid, row, column);
      item->setFont(font);
      item->setBackground(gdi::ToQColor(0xD9E9EC));
      item->setForeground(gdi::ToQColor(0));
      // The label texts are written once here. RefreshAccount later changes the value column and
      // the colour of a few labels, so Labels() needs an entry for each of the kRows rows.
      if (column == 0) item->setText(QString::fromStdString(MoneyCurveModel::Labels()[row]));
    }
  // Answers 0 to messages other than WND_NOTIFY and 1 to every notification, including codes it
  // does nothing with. The handler captures this, so the destructor has to detach it.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message != WND_NOTIFY) return 0;
    if (m.code == 10)
      if (const auto* at = m.Payload<gdi::POINT>()) {
        const QModelIndex index = m_grid->indexAt(QPoint(at->x, at->y));
        // Code 10 carries a point in the grid. Only the value cell of row 12, counted from 0,
        // reads the account again at once; a point outside the cells gives an invalid index with
        // row -1 and is ignored.
        if (index.row() == 12 && index.column() == 1) RefreshAccount();
      }
    if (m.code == 28) {
      RefreshCurve();
      // Code 28 redraws the curve here and then passes the same message up, so the parent can
      // react too.
      if (QWidget* up = parentWidget()) WindowBus::Instance().Send(up, m);
    }
    return 1;
  });

  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName("MoneyCurve");
  Panels_SetCurveLook(m_curve->Settings(), 0xD9E9EC, 0x000000, 0xFF0000, 1);

  connect(m_choice, &QComboBox::currentIndexChanged, this, [this](int) { RefreshCurve(); });
  connect(m_toggle, &QPushButton::clicked, this, [this] { ToggleCurve(); });
  // Both parts are filled once before the timers start, so the window does not open empty and wait
  // a second for its first values.
  RefreshAccount();
  RefreshCurve();
  m_accountTimer.setInterval(1000);
  connect(&m_accountTimer, &QTimer::timeout, this, [this] {
    if (isVisible() && !isMinimized()) RefreshAccount();
  });
  m_reloadTimer.setInterval(1000);
  connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
    // The flag is asked for last: while the window is hidden or minimised the test stops earlier
    // and this timer leaves the flag alone.
    if (isVisible() && !isMinimized() && MoneyCurveModel::TakeReloadFlag()) RefreshCurve();
  });
  m_accountTimer.start();
  m_reloadTimer.start();
  // Layout returns at once until this is set, because it uses the grid and the curve. Set it after
  // both exist and before the call below.
  m_ready = true;
  Layout();
}

// The bus handler holds a raw this, so it must be gone before the window is.
CMoneyCurveDlg::~CMoneyCurveDlg() { WindowBus::Instance().Detach(this); }

// Keeps one window for the process. Parent and sources count only for the call that creates it;
// later calls show the existing window with the sources it was born with.
CMoneyCurveDlg& CMoneyCurveDlg::ShowShared(QWidget* parent, const AccountWindowSources& sources) {
  QPointer<CMoneyCurveDlg>& window = SharedWindow();
  if (!window) window = new CMoneyCurveDlg(sources, parent);
  // Has to be set before show(), so that the window appears without taking the focus from where
  // the user is working.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->show();
  return *window;
}

// Null before the first ShowShared and again after the window was destroyed.
CMoneyCurveDlg* CMoneyCurveDlg::Shared() { return SharedWindow().data(); }

void CMoneyCurveDlg::RefreshAccount() {
  const std::vector<AccountCell> values =
      MoneyCurveModel::Values(AccountOf(m_sources), m_sources.realLogin && m_sources.realLogin());
  for (int row = 0; row < static_cast<int>(values.size()); ++row) {
    QTableWidgetItem* value = Cell(m_grid, row, 1);
    value->setText(QString::fromStdString(values[row].text));
    value->setForeground(gdi::ToQColor(values[row].color));
    // In rows 3 to 5 the label takes the colour of its value; the other labels keep the black from
    // the constructor.
    if (row >= 3 && row <= 5) Cell(m_grid, row, 0)->setForeground(gdi::ToQColor(values[row].color));
  }
  m_grid->viewport()->update();
}

void CMoneyCurveDlg::RefreshCurve() {
  const int choice = m_choice->currentIndex();
  // The index is -1 when nothing is selected; the curve drawn last then stays.
  if (choice < 0) return;
  std::vector<MoneyPoint> points;
  if (m_sources.money) points = MoneyCurveModel::Points(choice, m_sources.money(), m_sources.userKey ? m_sources.userKey() : "");
  // The model takes over the points and its answer decides about the redraw, so the control is not
  // rebuilt on each refresh. Without a money source it is given an empty list. 0x0000FF is red in
  // COLORREF order.
  if (m_model.TakeCurve(std::move(points))) DrawCurve(*m_curve, m_model.Curve(), 0x0000FF);
}

// Works through the combo box signal, which leads to RefreshCurve. Choosing the index that is
// already current sends no signal and so refreshes nothing.
void CMoneyCurveDlg::SelectChoice(int index) { m_choice->setCurrentIndex(index); }

void CMoneyCurveDlg::ToggleCurve() {
  // The model flips its state first and returns the window width that goes with it, so CurveShown
  // below already gives the new state. The button names what the next click will do: with the
  // curve shown it reads 隐藏曲线.
  const int width = m_model.ToggleCurve(this->width());
  m_toggle->setText(m_model.CurveShown() ? "隐藏曲线" : "显示曲线");
  m_toggle->setToolTip(m_model.CurveShown() ? "隐藏盈亏曲线" : "显示盈亏曲线");
  m_curve->setVisible(m_model.CurveShown());
  resize(width, height());
}

void CMoneyCurveDlg::resizeEvent(QResizeEvent*) { Layout(); }

void CMoneyCurveDlg::keyPressEvent(QKeyEvent* event) {
  // Every key goes to the curve; Esc and Enter do not close the window. A
  // key the curve leaves comes back here through its parent: it stops.
  static bool forwarding = false;
  // sendEvent returns only after delivery, so the flag is true exactly while the curve handles the
  // copy. A nested call then skips this block and just accepts the event.
  if (m_curve && !forwarding) {
    forwarding = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QCoreApplication::sendEvent(m_curve, &copy);
    forwarding = false;
  }
  event->accept();
}

void CMoneyCurveDlg::Layout() {
  if (!m_ready) return;
  // At 800 x 420 the grid gets 210 x 375 and the curve 560 x 375 from x 230, which leaves 10
  // pixels at the right. The clamp matters for windows narrower than 240, where the curve's width
  // would turn negative.
  m_grid->setGeometry(10, 35, 210, height() - 45);
  m_curve->setGeometry(230, 35, std::max(0, width() - 240), height() - 45);
}

// ---- CMoneyCurveOnlyDlg -------------------------------------------------------------------

CMoneyCurveOnlyDlg::CMoneyCurveOnlyDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CMoneyCurveDlg");
  setWindowTitle("Curve");
  resize(600, 360);
  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName("13020");
  m_curve->setWindowTitle("Curve");
}

void CMoneyCurveOnlyDlg::SetPoints(const std::vector<MoneyPoint>& points) {
  // The last points are kept for this comparison, so a caller may pass the same list repeatedly
  // without a redraw.
  if (MoneyPoints_Same(points, m_points)) return;
  m_points = points;
  DrawCurve(*m_curve, m_points, 0x0000FF);
}

void CMoneyCurveOnlyDlg::resizeEvent(QResizeEvent*) {
  // No ready flag is needed: Qt holds back the resize event of a hidden widget until it is shown,
  // and by then the constructor has made the curve.
  m_curve->setGeometry(10, 10, std::max(0, width() - 20), std::max(0, height() - 20));
}

// ---- CBottomAccInfoDlg --------------------------------------------------------------------

CBottomAccInfoDlg::CBottomAccInfoDlg(QWidget* parent, AccountWindowSources sources)
    : QWidget(parent), m_sources(std::move(sources)) {
  setObjectName("CBottomAccInfoDlg");
  InitGrid();
  // The exchange time from the first paint on; the timer keeps it going.
  m_clock = new QLabel(QString::fromStdString(AccountStripTexts::ClockText(Md_Now())), this);
  m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_clock->setFont(UiFont("微软雅黑", 9.5));
  m_clock->setStyleSheet("QLabel { color: black; background: rgb(230, 230, 230); }");
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    // Code 8 opens the shared curve window over the top-level window of this strip, with the
    // strip's own sources. Every message is answered with 1, handled or not.
    if (m.message == WND_NOTIFY && m.code == 8) CMoneyCurveDlg::ShowShared(window(), m_sources);
    return 1;
  });
  // The constructor does not read the account, so the start texts from InitGrid stand until the
  // first tick or an earlier outside call of RefreshAccountInfo.
  m_accountTimer.setInterval(1000);
  connect(&m_accountTimer, &QTimer::timeout, this, [this] { RefreshAccountInfo(); });
  m_clockTimer.setInterval(1000);
  connect(&m_clockTimer, &QTimer::timeout, this, [this] {
    const QString text = QString::fromStdString(AccountStripTexts::ClockText(Md_Now()));
    // The label is touched only when the text differs, which saves needless repaints.
    if (m_clock->text() != text) m_clock->setText(text);
  });
  m_accountTimer.start();
  m_clockTimer.start();
  // Set before the resize, so that the resize event it leads to is allowed to place the grid and
  // the clock.
  m_ready = true;
  resize(900, 26);
}

CBottomAccInfoDlg::~CBottomAccInfoDlg() { WindowBus::Instance().Detach(this); }

void CBottomAccInfoDlg::InitGrid() {
  m_grid = new CNoteListEx(this);
  m_grid->setObjectName("9081");
  m_grid->setRowCount(1);
  m_grid->setColumnCount(static_cast<int>(AccountStripTexts::StartTexts().size()));
  BareGrid(*m_grid);
  const double scale = m_sources.scale ? m_sources.scale() : 1.0;
  // The fraction is cut off: scale 1.25 gives 27.5 and so a row of 27 pixels.
  m_grid->verticalHeader()->setDefaultSectionSize(static_cast<int>(scale * 22));
  m_grid->setStyleSheet("QTableWidget { background: rgb(230, 230, 230); border: none; }");
  const QFont font = UiFont("微软雅黑", 9);
  const QFontMetrics metrics(font);
  // The widths of the start texts, measured in the cell font, are kept because each later
  // SizeColumns call starts from them.
  m_textWidths.clear();
  for (const std::string& text : AccountStripTexts::StartTexts())
    m_textWidths.push_back(metrics.horizontalAdvance(QString::fromStdString(text)));
  // The strip has no real width yet, so the largest int stands in for it; resizeEvent sizes the
  // columns again with the true grid width.
  SizeColumns(std::numeric_limits<int>::max());
  for (int column = 0; column < m_grid->columnCount(); ++column) {
    const QString text = QString::fromStdString(AccountStripTexts::StartTexts()[column]);
    QTableWidgetItem* item = Cell(m_grid, 0, column);
    item->setText(text);
    item->setFont(font);
    item->setBackground(gdi::ToQColor(AccountStripTexts::kBackground));
    item->setForeground(gdi::ToQColor(0));
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
}

void CBottomAccInfoDlg::SizeColumns(int gridWidth) {
  const std::vector<int> widths = AccountStripTexts::ColumnWidths(m_textWidths, gridWidth);
  for (int column = 0; column < static_cast<int>(widths.size()); ++column) m_grid->setColumnWidth(column, widths[column]);
}

// Changes text and colour only. Font, background and alignment stay as InitGrid set them, since
// Cell returns the same items.
void CBottomAccInfoDlg::RefreshAccountInfo() {
  const std::vector<AccountCell> cells = AccountStripTexts::Cells(AccountOf(m_sources));
  for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
    QTableWidgetItem* item = Cell(m_grid, 0, column);
    item->setText(QString::fromStdString(cells[column].text));
    item->setForeground(gdi::ToQColor(cells[column].color));
  }
  m_grid->viewport()->update();
}

std::vector<std::string> CBottomAccInfoDlg::CellTexts() const {
  std::vector<std::string> out;
  // Reads the items without a null test; it relies on InitGrid having put one in every column.
  for (int column = 0; column < m_grid->columnCount(); ++column)
    out.push_back(m_grid->item(0, column)->text().toStdString());
  return out;
}

QString CBottomAccInfoDlg::ClockText() const { return m_clock->text(); }

void CBottomAccInfoDlg::resizeEvent(QResizeEvent*) {
  if (!m_ready) return;
  // The scale is asked for at each resize, not remembered, so the places follow a changed scale
  // from the next resize on.
  const double scale = m_sources.scale ? m_sources.scale() : 1.0;
  const AccountStripTexts::Places p = AccountStripTexts::Layout(0, 0, width(), height(), scale);
  m_grid->setGeometry(p.gridLeft, p.top, p.gridWidth, p.height);
  m_clock->setGeometry(p.clockLeft, p.top, p.clockWidth, p.height);
  SizeColumns(p.gridWidth);
}

void CBottomAccInfoDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Uses the same colour constant as the cells, so space not covered by the grid or the clock
  // blends in with them.
  painter.fillRect(rect(), gdi::ToQColor(AccountStripTexts::kBackground));
}
