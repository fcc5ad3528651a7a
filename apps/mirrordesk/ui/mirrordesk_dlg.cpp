/*
 * Builds and runs the main window: two account lists, two tab strips with one detail grid each,
 * and a curve. Data and actions come from the callbacks in m_services, while m_logic decides what
 * a press or a second's tick means; the window then calls the service and refills its widgets.
 * Grids and strips report through WindowBus, and their reports are handled in a later turn of the
 * event loop. Two timers poll m_services.flags, so refreshes run on the window's own thread. A
 * callback may be left empty: each is tested before its call.
 */
#include "mirrordesk_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <map>

#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "grid_cell_button.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

constexpr int kSecondTimerMs = 1000;
constexpr int kDetailTimerMs = 200;
const QColor kHeaderColour(236, 233, 217);

// The index here is the list number used throughout: m_lists, m_listTabs, the result of userLists
// and the ids of the run-all and stop-all buttons follow the same order.
const char* const kListTabLabels[2] = {"Quarrix账户", "期货账户"};
// These labels double as keys. FillTab is given a tab's visible text, SetHeadings looks it up in
// Headings(), and the tabRows service receives the same text, so a label cannot be changed here
// alone.
const char* const kInfoTabs[] = {"运行情况", "跟单账号成交纪录", "跟单纪录"};
const char* const kOrderTabs[] = {"模型运行", "委托单", "条件单", "持仓明细", "成交记录"};

// The headings of each detail tab (the rows are filled per selected account).
const std::map<std::string, std::vector<const char*>>& Headings() {
  static const std::map<std::string, std::vector<const char*>> headings = {
      {"运行情况", {"序号", "交易账户", "上日结余", "基本保证金", "可用资金", "平仓盈亏", "持仓盈亏", "总盈亏", "手续费",
                    "静态权益", "动态权益", "跟单方向"}},
      {"跟单账号成交纪录", {"序号", "交易账户", "合约", "方向", "成交号", "价格", "手数", "成交时间"}},
      {"跟单纪录", {"序号", "跟单账户", "合约", "方向", "跟单成交号", "价格", "手数", "成交时间", "状态"}},
      {"模型运行", {"序号", "合约", "名称", "模型编号", "模型名", "仓位", "周期", "状况", "提示", "启动时间", "交易时段",
                    "清仓时间"}},
      {"委托单", {"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期", "状况", "委托号", "委托时间"}},
      {"条件单", {"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期", "条件", "状况", "报单时间"}},
      {"持仓明细", {"序号", "合约", "名称", "多空", "手数", "昨仓", "今仓", "开仓均价", "持仓均价"}},
      {"成交记录", {"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "手续费", "下单时间", "报单时间", "成交时间",
                    "报单号", "成交号", "条件"}},
  };
  return headings;
}

QFont SongTi(int points) {
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(points);
  return font;
}

void SetUpGrid(CNoteListEx& grid) {
  grid.setFrameShape(QFrame::NoFrame);
  grid.SetEditable(false);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setShowGrid(true);
  grid.setFocusPolicy(Qt::NoFocus);
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setDefaultSectionSize(22);
  grid.horizontalHeader()->setDefaultSectionSize(70);
  grid.horizontalHeader()->setFont(SongTi(9));
  grid.horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(236, 233, 217); color: black; border: 0px; "
                     "border-right: 1px solid #c8c4b0; border-bottom: 1px solid #c8c4b0; }"));
  grid.setStyleSheet(QStringLiteral("QTableWidget { background: white; gridline-color: #d0d0d0; }"));
}

// A tab's headings and its rows (each numbered from 1 in its first cell); a
// row shorter than the headings leaves its last cells empty.
void SetHeadings(CNoteListEx& grid, const std::string& tab,
                 const std::vector<std::vector<std::string>>& rows = {}) {
  const auto it = Headings().find(tab);
  // An unknown tab name leaves the grid as it was, old rows included.
  if (it == Headings().end()) return;
  grid.setRowCount(0);
  const int columns = static_cast<int>(it->second.size());
  grid.setColumnCount(columns);
  QStringList labels;
  for (const char* h : it->second) labels << QString::fromUtf8(h);
  grid.setHorizontalHeaderLabels(labels);
  grid.setRowCount(static_cast<int>(rows.size()));
  // Each column as wide as its widest text and a margin, at least the default width.
  const QFontMetrics metrics(grid.font());
  // Widths start at 70 and only grow: a text of 90 pixels makes its column 90 + 16 = 106 wide,
  // while one of 40 pixels needs 56 and the column stays at 70.
  std::vector<int> widths(static_cast<std::size_t>(columns), 70);
  for (int c = 0; c < columns; ++c)
    widths[static_cast<std::size_t>(c)] =
        std::max(70, grid.horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromUtf8(it->second[c])) + 16);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto& row = rows[static_cast<std::size_t>(r)];
      // Column 0 is the running number, so text c - 1 of the row lands in column c. With 8
      // headings and a row of 3 texts, columns 1 to 3 are filled and 4 to 7 stay empty; texts
      // beyond the last heading are not shown.
      const std::string text = c == 0 ? std::to_string(r + 1)
                               : c - 1 < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)]
                                                                      : std::string();
      auto* cell = new QTableWidgetItem(QString::fromStdString(text));
      cell->setTextAlignment(Qt::AlignCenter);
      cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      grid.setItem(r, c, cell);
      widths[static_cast<std::size_t>(c)] =
          std::max(widths[static_cast<std::size_t>(c)], metrics.horizontalAdvance(cell->text()) + 16);
    }
  }
  for (int c = 0; c < columns; ++c) grid.setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

}  // namespace

QSize CMirrordeskDlg::DialogSize() {
  // The 9-point dialog font's base units: 7 x 15 pixels (4 x 8 dialog units).
  return QSize(797 * 7 / 4, 429 * 15 / 8);
}

// The parameter has been moved from by the time m_logic is built, so m_logic reads m_services
// instead. This relies on m_services being declared before m_logic in the class. Without a clock
// the logic starts at time 0.
CMirrordeskDlg::CMirrordeskDlg(const std::string& userId, Services services, QWidget* parent)
    : QDialog(parent),
      m_userId(userId),
      m_services(std::move(services)),
      m_logic(m_services.productTitle, userId, m_services.now ? m_services.now() : 0) {
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  resize(DialogSize());
  OnInitDialog();
}

CMirrordeskDlg::~CMirrordeskDlg() {
  Destroy();
  WindowBus::Instance().Detach(this);
}

// The order matters: the widgets are made first because the refills write into them, the init
// service runs before the lists are read, and the timers start last. Setting m_initialised at the
// end opens LayoutAreas, which does nothing until then.
void CMirrordeskDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString(m_logic.Title()));
  const struct {
    const char* text;
    int id;
    QRect rect;
  } buttons[] = {{"添加用户", kAddButton, QRect(QPoint(15, 10), QPoint(94, 32))},
                 {"跟单设置", kSettingsButton, QRect(QPoint(110, 10), QPoint(189, 32))},
                 {"启动跟单", kStartButton, QRect(QPoint(205, 10), QPoint(284, 32))}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(b.text), this);
    button->setObjectName(QString::number(b.id));
    button->setFont(SongTi(11));
    // An auto-default button in a dialog is clicked by Enter while it has the focus, before
    // keyPressEvent of the dialog could swallow the key.
    button->setAutoDefault(false);
    button->setGeometry(b.rect);
    m_buttons.push_back(button);
    const int id = b.id;
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == kAddButton) OnAdd();
      else if (id == kSettingsButton && m_services.followSettings) m_services.followSettings();
      else if (id == kStartButton && m_services.mainLogin) m_services.mainLogin();
    });
  }
  MakeList(0);
  MakeList(1);

  m_infoTab = new CMFCTabCtrlEx(this);
  m_infoTab->setObjectName(QString::number(kInfoTab));
  m_infoGrid = new CNoteListEx(m_infoTab);
  m_infoGrid->setObjectName(QString::number(kInfoGrid));
  SetUpGrid(*m_infoGrid);
  for (const char* tab : kInfoTabs) m_infoTab->addTab(new QWidget, QString::fromUtf8(tab));
  m_orderTab = new CMFCTabCtrlEx(this);
  m_orderTab->setObjectName(QString::number(kOrderTab));
  m_orderGrid = new CNoteListEx(m_orderTab);
  m_orderGrid->setObjectName(QString::number(kQuarrixGrid));
  SetUpGrid(*m_orderGrid);
  for (const char* tab : kOrderTabs) m_orderTab->addTab(new QWidget, QString::fromUtf8(tab));
  // One grid shows every tab of its strip: it moves onto the page of the active tab.
  auto follow = [this](CMFCTabCtrlEx* tabs, CNoteListEx* grid) {
    auto place = [this, tabs, grid](int index) {
      QWidget* page = tabs->widget(index);
      if (!page) return;
      // setParent hides a widget, so the show() below is needed each time the grid changes pages.
      grid->setParent(page);
      grid->setGeometry(page->rect());
      grid->show();
      FillTab(*grid, tabs->tabText(index).toStdString());
    };
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, place);
    return place;
  };
  // The tabs were added, and the order strip's index set, before currentChanged was connected, so
  // the first page of each strip is placed by a direct call.
  follow(m_infoTab, m_infoGrid)(0);
  m_orderTab->setCurrentIndex(3);  // "持仓明细"
  follow(m_orderTab, m_orderGrid)(3);

  m_curve = new CQXCurveCtrlEx(this);
  m_curve->setObjectName(QString::number(kCurve));
  // The point under the mouse in the curve's tip, at most once a second.
  m_curve->SetHoverTip([this](double value, double time) {
    return m_services.now ? m_curveTip.Tip(value, time, m_services.now()) : m_curveTip.Tip(value, time);
  });

  // The run-all and stop-all buttons of the two list strips, the detail label on the order strip.
  for (int list = 0; list < 2; ++list) {
    for (int k = 0; k < 2; ++k) {
      auto* button = new QPushButton(QString::fromUtf8(k == 0 ? "全启动" : "全停止"), m_listTabs[list]);
      // List 0 gets ids 1 (run all) and 2 (stop all), list 1 gets 3 and 4. OnTabButton turns the
      // id back into list and action, so both formulas must change together.
      const int id = list * 2 + k + 1;
      button->setObjectName(QString::number(id));
      button->setFont(SongTi(11));
      button->setAutoDefault(false);
      button->setGeometry(QRect(QPoint(k == 0 ? 174 : 234, 1), QPoint(k == 0 ? 228 : 288, 20)));
      CMFCTabCtrlEx* tabs = m_listTabs[list];
      connect(button, &QPushButton::clicked, tabs, [tabs, id] { tabs->OnCommand(id); });
      m_buttons.push_back(button);
    }
  }
  m_label = new QLabel(m_orderTab);
  m_label->setObjectName(QString::number(kDetailLabel));
  m_label->setFont(SongTi(11));
  m_label->setGeometry(QRect(QPoint(350, 1), QPoint(599, 20)));

  // Code 7 from a list strip's buttons; code 4 from the curve's double click.
  WindowBus::Instance().Attach(this, [this](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_NOTIFY && m.code == 4) QTimer::singleShot(0, this, [this] { ShowMoneyCurve(); });
    if (m.message == WND_NOTIFY && m.code == 7) {
      // The sender must store exactly a std::intptr_t: any_cast throws std::bad_any_cast for
      // another type, even another integer type.
      const int id = static_cast<int>(std::any_cast<std::intptr_t>(m.payload));
      QTimer::singleShot(0, this, [this, id] { OnTabButton(id); });
    }
    return 0;
  });

  // A failed init is reported but does not end the window; the lists are still read and the timers
  // still start.
  if (m_services.init && !m_services.init())
    Prompt_MessageBox(this, kMirrordeskDbFailed, kMirrordeskBoxCaption, MB_OK);
  RefillList(0);
  RefillList(1);

  auto* second = new QTimer(this);
  connect(second, &QTimer::timeout, this, &CMirrordeskDlg::OnSecondTimer);
  second->start(kSecondTimerMs);
  auto* detail = new QTimer(this);
  connect(detail, &QTimer::timeout, this, &CMirrordeskDlg::OnDetailTimer);
  detail->start(kDetailTimerMs);
  m_initialised = true;
  LayoutAreas();
}

void CMirrordeskDlg::MakeList(int list) {
  auto* tabs = new CMFCTabCtrlEx(this);
  tabs->setObjectName(QString::number(list == 0 ? kQuarrixTab : kFuturesTab));
  auto* grid = new CNoteListEx;
  grid->setObjectName(QString::number(list == 0 ? kQuarrixGrid : kFuturesGrid));
  SetUpGrid(*grid);
  grid->setColumnCount(4);
  grid->setHorizontalHeaderLabels({"序号", "账号", "登录状态", "运行状态"});
  const int widths[] = {50, 80, 80, 80};
  for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, widths[c]);
  // addTab gives the grid its parent. The handler below is attached to grid->parentWidget(), which
  // would be null before this call.
  tabs->addTab(grid, QString::fromUtf8(kListTabLabels[list]));
  m_listTabs[list] = tabs;
  m_lists[list] = grid;
  // The grid tells its parent (the strip's page) of presses: codes 9 and 10 with the point.
  WindowBus::Instance().Attach(grid->parentWidget(), [this, list](const WindowMessage& m) -> std::intptr_t {
    if (m.message == WND_NOTIFY && (m.code == 9 || m.code == 10)) {
      if (const auto* p = m.Payload<gdi::POINT>()) {
        const int code = static_cast<int>(m.code);
        // The point is copied out of the message because the deferred call runs after this handler
        // has returned.
        const QPoint at(p->x, p->y);
        // After the grid has handled the press: the refill may replace its cells.
        QTimer::singleShot(0, this, [this, list, code, at] { OnListPress(list, code, at); });
      }
    }
    return 0;
  });
}

// Reads the lists afresh from the service and hands this one to m_logic before drawing it, so that
// a row number from a later press means the same account in m_logic as on screen. Without the
// userLists service the grid keeps its content.
void CMirrordeskDlg::RefillList(int list) {
  if (!m_services.userLists) return;
  const auto lists = m_services.userLists();
  m_logic.SetList(list, lists[list]);
  CNoteListEx& grid = *m_lists[list];
  grid.clearSelection();
  // Removing the rows deletes their cells, the button cells included, which is why a press must be
  // finished before a refill.
  grid.setRowCount(0);
  const auto& entries = m_logic.List(list);
  grid.setRowCount(static_cast<int>(entries.size()));
  for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
    const auto texts = Mirrordesk_RowTexts(r, entries[r]);
    for (int c = 0; c < 4; ++c) {
      // Only the run state column is a button. Its Draw uses the font and background set below but
      // picks the text colour from the text itself, so the black foreground has no effect there.
      QTableWidgetItem* cell = c == 3 ? new CGridCellButton : new QTableWidgetItem;
      cell->setText(QString::fromStdString(texts[c]));
      cell->setTextAlignment(Qt::AlignCenter);
      cell->setFont(SongTi(9));
      cell->setBackground(Qt::white);
      if (c == 2) {
        cell->setForeground(entries[r].loggedIn ? QColor(255, 0, 0) : QColor(0, 0, 255));
        // A refused login: the broker's text where the state is shown.
        if (!entries[r].lastMessage.empty()) cell->setToolTip(QString::fromStdString(entries[r].lastMessage));
      }
      else cell->setForeground(Qt::black);
      cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
      grid.setItem(r, c, cell);
    }
  }
}

// Code 9 is the right button and code 10 the left. Rows are counted with the header as 0, so the
// first account is row 1; -1 means no row under the point. A press on the header leaves column at
// -1, and both branches then return without acting.
void CMirrordeskDlg::OnListPress(int list, int code, QPoint client) {
  CNoteListEx& grid = *m_lists[list];
  int row = -1, column = -1;
  const int header = grid.horizontalHeader()->height();
  if (client.y() < header) {
    row = 0;
  } else {
    const QPoint vp = grid.ClientToViewport(client);
    const int r = grid.rowAt(vp.y());
    column = grid.columnAt(vp.x());
    if (r >= 0) row = r + 1;
  }
  if (code == 9) {
    // RightDown comes before the menu because OnMenuCommand later takes the account and its list
    // from m_logic, not from the row.
    if (column < 0 || !m_logic.RightDown(list, row)) return;
    QMenu menu(this);
    const struct {
      const char* text;
      int id;
    } items[] = {{"删除用户", kDeleteCommand}, {"修改数据", kChangeCommand}, {"重新登录", kReloginCommand}};
    for (const auto& item : items) {
      const int id = item.id;
      menu.addAction(QString::fromUtf8(item.text), this, [this, id] { OnMenuCommand(id); });
    }
    // exec runs its own event loop, so the timers go on and may refill the lists while the menu is
    // open. The grid's cells must not be kept across this call.
    menu.exec(QCursor::pos());
    return;
  }
  if (column < 0) return;
  const auto press = m_logic.LeftDown(list, row, column, m_services.mainLoggedIn && m_services.mainLoggedIn());
  switch (press.kind) {
    case MirrordeskWindowLogic::Press::Nothing:
      return;
    case MirrordeskWindowLogic::Press::NeedLogin:
      Prompt_MessageBox(this, kMirrordeskNeedLogin, kMirrordeskBoxCaption, MB_OK);
      return;
    case MirrordeskWindowLogic::Press::SetPause:
      if (m_services.setPause) m_services.setPause(press.id, press.pause);
      // The new state is read back from the service instead of being changed in the cell, so the
      // button shows what the service now reports.
      RefillList(list);
      return;
    case MirrordeskWindowLogic::Press::Select:
      // The two lists act as one choice: a row selected in list 0 clears list 1, and the other way
      // round.
      m_lists[1 - list]->clearSelection();
      if (m_services.selected) m_services.selected(press.id);
      // The service has been told of the selection by now. The fills below take the account from
      // m_logic.Selected(), not from press.id.
      FillTab(*m_infoGrid, m_infoTab->tabText(m_infoTab->currentIndex()).toStdString());
      FillTab(*m_orderGrid, m_orderTab->tabText(m_orderTab->currentIndex()).toStdString());
      FillCurve(true);
      m_label->setText(QString::fromStdString(m_logic.DetailLabel()));
      return;
  }
}

void CMirrordeskDlg::OnTabButton(int id) {
  if (id < 1 || id > 4) return;
  if (!m_logic.MayChangeRunStates(m_services.mainLoggedIn && m_services.mainLoggedIn())) {
    Prompt_MessageBox(this, kMirrordeskNeedLogin, kMirrordeskBoxCaption, MB_OK);
    return;
  }
  // Odd ids run and even ids pause: id 3 gives list 1 with pause false, id 4 gives list 1 with
  // pause true.
  const int list = id <= 2 ? 0 : 1;
  if (m_services.setPauseAll) m_services.setPauseAll(list, id % 2 == 0);
  RefillList(list);
}

void CMirrordeskDlg::OnMenuCommand(int id) {
  const std::string account = m_logic.MenuAccount();
  // MenuList counts from 1, so 2 means list 1 here, and 0 becomes -1 and is turned away below.
  const int list = m_logic.MenuList() - 1;
  if (account.empty() || list < 0) return;
  if (id == kDeleteCommand) {
    if (m_services.delUser) m_services.delUser(account);
    RefillList(list);
    // When Deleted returns true, the order grid keeps its headings but loses its rows, and the
    // detail label is emptied.
    if (m_logic.Deleted(account)) {
      m_lists[list]->clearSelection();
      SetHeadings(*m_orderGrid, m_orderTab->tabText(m_orderTab->currentIndex()).toStdString());
      m_label->clear();
    }
  } else if (id == kChangeCommand) {
    if (m_services.changeAccount) m_services.changeAccount(account);
  } else if (id == kReloginCommand) {
    if (m_services.relogin) m_services.relogin(account);
  }
}

void CMirrordeskDlg::OnAdd() {
  if (!m_logic.CanAdd()) {
    Prompt_MessageBox(this, kMirrordeskTooMany, kMirrordeskBoxCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // addAccount only tells whether something was added, not to which list, so both are refilled.
  if (m_services.addAccount && m_services.addAccount()) {
    RefillList(0);
    RefillList(1);
  }
}

// ask is passed on to the tabRows service unchanged. Without that service the tab shows its
// headings and no rows.
void CMirrordeskDlg::FillTab(CNoteListEx& grid, const std::string& tab, bool ask) {
  SetHeadings(grid, tab, m_services.tabRows ? m_services.tabRows(tab, m_logic.Selected(), ask)
                                            : std::vector<std::vector<std::string>>{});
}

void CMirrordeskDlg::FillCurve(bool ask) {
  // With no account selected the curve drawn last stays as it is.
  if (!m_services.tabRows || m_logic.Selected().empty()) return;
  const auto rows = m_services.tabRows(kMirrordeskCurveTab, m_logic.Selected(), ask);
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", gdi::RGB(255, 0, 0), 0, 1, kMirrordeskCurveTab);
  for (const auto& row : rows) {
    // A row holds the amount first and the time second; shorter rows are skipped.
    if (row.size() < 2) continue;
    const double amount = std::strtod(row[0].c_str(), nullptr);
    // strtod also accepts texts such as "nan" and "inf", which cannot be placed on the curve's
    // scale. Text that is no number at all gives 0 and is drawn as 0.
    if (!std::isfinite(amount)) continue;
    m_curve->AddCurveData("Curve", amount, std::strtod(row[1].c_str(), nullptr), false);
  }
  m_curve->update();
}

// Flags are taken only when both flags and clock exist, so nothing is cleared without being
// handled.
void CMirrordeskDlg::OnSecondTimer() {
  if (!m_services.flags || !m_services.now) return;
  // exchange reads and clears in one step, so a request raised just after it is kept for the next
  // tick rather than wiped.
  bool refresh = m_services.flags->listRefresh.exchange(false);
  bool loggedIn = m_services.flags->mainLoggedIn.exchange(false);
  const auto tick = m_logic.OnSecond(m_services.now(), refresh, loggedIn);
  if (tick.refillLists) {
    RefillList(0);
    RefillList(1);
    const std::string tab = m_infoTab->tabText(m_infoTab->currentIndex()).toStdString();
    // Of the info tabs only this one is refilled along with the lists; the others change on a tab
    // switch or a new selection.
    if (tab == "运行情况") FillTab(*m_infoGrid, tab);
  }
  if (tick.retitle) setWindowTitle(QString::fromStdString(m_logic.Title()));
  for (const std::string& line : tick.logLines)
    if (m_services.log) m_services.log("CMirrordeskDlg::OnTimer", line);
  // Last, because accept leads to done and the exit service; the title and log lines of this tick
  // are dealt with before that.
  if (tick.close) accept();
}

// The dialog is made at the first double click and reused afterwards. It receives the points of
// the moment, so curve data arriving later shows there only after another double click. An empty
// model gives it an empty set of points.
void CMirrordeskDlg::ShowMoneyCurve() {
  if (!m_moneyCurve) {
    m_moneyCurve = new CMoneyCurveOnlyDlg(this);
    m_moneyCurve->setWindowTitle(QString::fromUtf8("实时盈亏曲线"));
  }
  std::vector<MoneyPoint> points;
  if (!m_curve->Model().Curves().empty())
    for (const CurvePoint& p : m_curve->Model().Curves()[0].m_points) points.push_back({p.value, p.time});
  m_moneyCurve->SetPoints(points);
  m_moneyCurve->show();
  m_moneyCurve->raise();
}

// Several answers within one 200 ms interval raise the same flag and cause a single refill. The
// fills pass ask as false because they show what has already arrived; asking here could start a
// new round with each answer.
void CMirrordeskDlg::OnDetailTimer() {
  if (!m_services.flags || !m_services.flags->detailRefresh.exchange(false)) return;
  // The working orders and positions answered; a server's list fetched.
  FillTab(*m_orderGrid, m_orderTab->tabText(m_orderTab->currentIndex()).toStdString(), false);
  FillCurve(false);
}

// The numbers follow the order of the rectangles from Mirrordesk_Layout, which LayoutAreas matches
// by index. Reordering one side alone would swap areas on screen.
QWidget* CMirrordeskDlg::Area(int area) const {
  switch (area) {
    case 0: return m_listTabs[0];
    case 1: return m_listTabs[1];
    case 2: return m_curve;
    case 3: return m_infoTab;
    case 4: return m_orderTab;
    default: return nullptr;
  }
}

// Searches the three top buttons and the four strip buttons alike, so their ids must all differ.
// An unknown id gives null.
QPushButton* CMirrordeskDlg::Button(int id) const {
  for (QPushButton* b : m_buttons)
    if (b->objectName() == QString::number(id)) return b;
  return nullptr;
}

void CMirrordeskDlg::RaiseWindow() {
  // raise alone does not bring back a minimised window, so it is restored first; a maximised
  // window returns to its normal size as well.
  showNormal();
  raise();
  activateWindow();
}

void CMirrordeskDlg::LayoutAreas() {
  // The strips are used below without a null test, so this must not run before OnInitDialog has
  // made them. A minimised window keeps its last layout.
  if (!m_initialised || isMinimized()) return;
  const auto rects = Mirrordesk_Layout(width(), height());
  for (int i = 0; i < 5; ++i) {
    const MirrordeskRect& r = rects[i];
    // Rectangles carry edges while setGeometry wants a size: left 10 and right 300 give a width of
    // 290.
    if (QWidget* w = Area(i)) w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  for (CMFCTabCtrlEx* tabs : {m_infoTab, m_orderTab}) {
    if (QWidget* page = tabs->currentWidget()) {
      CNoteListEx* grid = tabs == m_infoTab ? m_infoGrid : m_orderGrid;
      grid->setGeometry(page->rect());
    }
  }
}

void CMirrordeskDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutAreas();
  // The pages take their size once the strips are laid out.
  QTimer::singleShot(0, this, [this] { LayoutAreas(); });
}

void CMirrordeskDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc neither press a button nor close the window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// accept, reject and the window's close button all come through here. The exit service runs before
// QDialog::done hides the window and ends a running exec.
void CMirrordeskDlg::done(int result) {
  if (m_services.log)
    m_services.log(result == QDialog::Accepted ? "CMirrordeskDlg::OnOK" : "CMirrordeskDlg::OnCancel", "关闭程序！");
  Destroy();
  QDialog::done(result);
}

// Reached from done and again from the destructor. The flag is set before the call, so the exit
// service runs once, even if it leads back here.
void CMirrordeskDlg::Destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  if (m_services.exit) m_services.exit();
}
