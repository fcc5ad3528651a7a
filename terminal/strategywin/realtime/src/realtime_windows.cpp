// The real-time profit-and-loss windows over Qt. The windows only show and
// forward: sizes, zones, texts and the settings file come from the plain
// classes; the parts steer the control through the UI event registry.
#include "realtime/realtime_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QWindow>

#include "canvas/canvas.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/tab_ctrls.h"
#include "foundation/install.h"
#include "foundation/ui_events.h"
#include "marketdata/contracts.h"
#include "realtime/real_time_curve_setting.h"
#include "trading/policy_trade.h"

namespace {

// Red sits in the lowest byte and blue in the third: 0x9BFFFF gives red 255, green 255 and blue
// 155.
QColor Qc(std::uint32_t colorref) {
  return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

void DarkBackground(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qc(realtime::kBackground));
  palette.setColor(QPalette::WindowText, Qc(realtime::kGrey));
  palette.setColor(QPalette::Base, Qc(realtime::kBackground));
  palette.setColor(QPalette::Text, Qc(realtime::kGrey));
  palette.setColor(QPalette::Button, Qc(0x484848));
  palette.setColor(QPalette::ButtonText, Qc(realtime::kGrey));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QFont UiFont(const std::string& face, int pixels) {
  QFont font(QString::fromStdString(gdi::MapFontFace(face)));
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

RealTimeCurveSources RealTimeCurveSources::Trading() {
  RealTimeCurveSources sources;
  sources.account = [] {
    AccountShowInfo info;
    Trade_GetAccountShowInfo(info);
    return info;
  };
  sources.perTrade = [](bool inBackground) {
    CPolicyTradeClass& trade = Trade_GetPolicyTrade();
    // The user id is read on each call, so the source follows a change of login without being
    // rebuilt.
    const std::string key = trade.GetLoginInfo().strUserId;
    RankDetailRefresh& refresh = RankDetailRefresh::Instance();
    return inBackground ? refresh.PointsInBackground(trade.Money(), key) : refresh.PointsNow(trade.Money(), key);
  };
  sources.perDay = [] {
    std::vector<MoneyPoint> points;
    Trade_GetPolicyTrade().Money().GetMoneyCurve(points);
    return points;
  };
  sources.refreshing = [] { return RankDetailRefresh::Instance().Running(); };
  return sources;
}

// ---- Title bar -------------------------------------------------------------------------

CDlgRealTimeProfitAndLossCurveTitle::CDlgRealTimeProfitAndLossCurveTitle(QWidget* parent) : QWidget(parent) {
  DarkBackground(this);
  setFixedHeight(kHeight);
  auto makeButton = [this](const char* text, const char* tip) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(tip));
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setStyleSheet("QToolButton { color: #e9e9e9; border: none; font-size: 14px; }"
                          "QToolButton:hover { background: #484848; }");
    return button;
  };
  m_close = makeButton("✕", "关闭");
  m_min = makeButton("—", "最小化");
  m_close->setObjectName("curveClose");
  m_min->setObjectName("curveMin");
  // The link to the profit-curve data list (and from it the transparency):
  // shown, since nothing else leads there.
  m_manage = new QToolButton(this);
  m_manage->setObjectName("curveManage");
  m_manage->setText(QString::fromUtf8("管理"));
  m_manage->setAutoRaise(true);
  m_manage->setCursor(Qt::PointingHandCursor);
  m_manage->setFixedSize(34, 20);
  m_manage->setStyleSheet("QToolButton { color: #b4b4b4; border: none; font-size: 12px; }"
                          "QToolButton:hover { color: #787878; }");
  // The event names must match those in RegisterEvents, where the control hides or minimises
  // itself or shows its data list.
  connect(m_close, &QToolButton::clicked, this, [] { UiEvent_Emit("close"); });
  connect(m_min, &QToolButton::clicked, this, [] { UiEvent_Emit("min"); });
  connect(m_manage, &QToolButton::clicked, this, [] { UiEvent_Emit("setting"); });
}

void CDlgRealTimeProfitAndLossCurveTitle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(UiFont("微软雅黑", 16));
  painter.setPen(Qc(0xE9E9E9));
  painter.drawText(QRect(5, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("实时盈亏曲线"));
}

void CDlgRealTimeProfitAndLossCurveTitle::resizeEvent(QResizeEvent*) {
  m_close->move(width() - 25, 8);
  m_min->move(width() - 50, 8);
  m_manage->move(width() - 90, 8);
}

void CDlgRealTimeProfitAndLossCurveTitle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QWidget* top = window();
  ++m_moveRequests;
  if (top->windowHandle() && top->windowHandle()->startSystemMove()) return;
  // No window manager to hand the move to (offscreen): follow the mouse ourselves.
  m_dragging = true;
  // The offset from the window's corner to the cursor stays fixed during the drag: a press at
  // (130, 110) with the corner at (100, 100) keeps (30, 10), so a cursor at (180, 160) puts the
  // corner at (150, 150).
  m_dragOffset = event->globalPosition().toPoint() - top->frameGeometry().topLeft();
}

void CDlgRealTimeProfitAndLossCurveTitle::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

void CDlgRealTimeProfitAndLossCurveTitle::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

// ---- Content window ---------------------------------------------------------------------

CDlgRealTimeProfitAndLossCurveFull::CDlgRealTimeProfitAndLossCurveFull(RealTimeCurveSources sources,
                                                                       QWidget* parent)
    : QWidget(parent), m_sources(std::move(sources)) {
  DarkBackground(this);
  m_title = new CDlgRealTimeProfitAndLossCurveTitle(this);

  m_tabs = new CNewTabCtrl(this);
  m_tabs->setObjectName("curveTabs");
  m_tabs->look().m_clrNormal = 0x484848;
  m_tabs->look().m_clrSelected = 0x343434;
  m_tabs->look().m_clrDisabled = 0x000000;
  m_tabs->look().m_clrText = realtime::kGrey;
  for (const char* name : {"账户信息", "按笔曲线", "按日曲线"}) m_tabs->addTab(QString::fromUtf8(name));
  m_tabs->setExpanding(false);

  m_grid = new CNoteListEx(this);
  m_grid->setObjectName("8102");
  m_grid->setRowCount(AccountGridTexts::kRows);
  m_grid->setColumnCount(2);
  m_grid->SetFixedRowCount(0);
  m_grid->verticalHeader()->hide();
  m_grid->setShowGrid(false);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setFocusPolicy(Qt::NoFocus);
  m_grid->SetEditable(false);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->verticalHeader()->setDefaultSectionSize(24);
  m_grid->setColumnWidth(0, 100);
  m_grid->setColumnWidth(1, 150);
  m_grid->setStyleSheet("QTableWidget { background: #343434; border: none; }");
  const QFont gridFont = UiFont("宋体", 13);
  for (int row = 0; row < AccountGridTexts::kRows; ++row) {
    // Each cell gets its item once, here. RefreshAccountGrid only changes text and colour in
    // column 1 and relies on those items being there.
    for (int column = 0; column < 2; ++column) {
      auto* item = new QTableWidgetItem;
      item->setFont(gridFont);
      item->setBackground(Qc(realtime::kBackground));
      item->setForeground(Qc(realtime::kGrey));
      item->setFlags(Qt::ItemIsEnabled);
      if (column == 0) item->setText(QString::fromStdString(AccountGridTexts::Labels()[row]));
      m_grid->setItem(row, column, item);
    }
  }

  m_curve = new CQXCurveCtrlEx(this);
  CurveSettings& look = m_curve->Settings();
  look.background = 0x343434;
  look.grid = 0x3C6464;
  look.label = 0x9BFFFF;
  look.title = 0xC0C0C0;
  look.highlight = 0x9BFFFF;
  look.lightScheme = 0;
  look.marginLeft = 70;
  look.marginTop = 30;
  look.marginRight = 20;
  look.marginBottom = 30;
  m_curve->hide();

  RefreshAccountGrid();
  // Connected after the tabs were added, because the first tab added to a QTabBar becomes current
  // and emits currentChanged. `m_ready` also keeps the change handling idle until the constructor
  // has finished.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { OnTabSelChange(tab); });
  m_gridTimer.setInterval(2000);
  connect(&m_gridTimer, &QTimer::timeout, this, [this] {
    // The account is not queried while the window is minimised; a tick after it is restored brings
    // the grid up to date.
    if (!window()->isMinimized()) RefreshAccountGrid();
  });
  m_curveTimer.setInterval(1000);
  connect(&m_curveTimer, &QTimer::timeout, this, [this] { RefreshCurve(); });
  m_gridTimer.start();
  m_curveTimer.start();
  m_ready = true;
}

int CDlgRealTimeProfitAndLossCurveFull::CurrentTab() const { return m_tabs->currentIndex(); }

void CDlgRealTimeProfitAndLossCurveFull::SelectTab(int tab) {
  if (tab < 0 || tab >= m_tabs->count()) tab = 0;
  // setCurrentIndex emits nothing for a tab that is already current, so the handling is run
  // directly then. CreateWnd needs this for tab 0, which is current from the start.
  if (m_tabs->currentIndex() == tab) {
    OnTabSelChange(tab);
  } else {
    m_tabs->setCurrentIndex(tab);  // currentChanged runs the change handling
  }
}

void CDlgRealTimeProfitAndLossCurveFull::OnTabSelChange(int tab) {
  if (!m_ready) return;
  if (tab == 0) {
    RefreshAccountGrid();
    m_grid->show();
    m_curve->hide();
    UiEvent_Emit("grid_mode");
    // A variable, to match the int& parameter of the "change_tab" handler.
    int index = 0;
    UiEvent_Emit(index, "change_tab");
  } else if (tab == 1 || tab == 2) {
    // Drawn before the curve is shown, so that it does not appear with the other tab's points
    // until the next timer tick.
    RefreshCurve();
    m_grid->hide();
    m_curve->show();
    UiEvent_Emit("curve_mode");
    if (tab == 1) {
      int index = 1;
      UiEvent_Emit(index, "change_tab");
    }
  }
}

void CDlgRealTimeProfitAndLossCurveFull::RefreshAccountGrid() {
  const std::vector<AccountGridRow> rows = AccountGridTexts::Build(m_sources.account ? m_sources.account() : AccountShowInfo{});
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    QTableWidgetItem* item = m_grid->item(row, 1);
    item->setText(QString::fromStdString(rows[row].value));
    item->setForeground(Qc(rows[row].color));
  }
}

void CDlgRealTimeProfitAndLossCurveFull::RefreshCurve() {
  const int tab = m_tabs->currentIndex();
  if (tab < 0) return;
  // Tab 0 asks neither source and leaves `points` empty. The first tick after going back to the
  // grid therefore clears curve and cache; later ticks find both empty and stop at the comparison.
  std::vector<MoneyPoint> points;
  if (tab == 1 && m_sources.perTrade) points = m_sources.perTrade(true);
  if (tab == 2 && m_sources.perDay) points = m_sources.perDay();
  // The sizes are compared first because this form of std::equal reads as many cached points as
  // there are new ones.
  const bool same = points.size() == m_cache.size() &&
                    std::equal(points.begin(), points.end(), m_cache.begin(), [](const MoneyPoint& a, const MoneyPoint& b) {
                      return a.money == b.money && a.time == b.time;
                    });
  if (same) return;
  DrawCurve(points);
}

void CDlgRealTimeProfitAndLossCurveFull::DrawCurve(const std::vector<MoneyPoint>& points) {
  ++m_drawCount;
  m_curve->ClearAllCurves();
  m_curve->AddCurve("Curve", 0x9BFFFF, 0, 1, "盈亏曲线", false);
  m_curve->SetCurveMark("Curve");
  for (std::size_t i = 0; i < points.size(); ++i) {
    m_curve->AddCurveData("Curve", points[i].money, points[i].time, i + 1 == points.size());
  }
  m_cache = points;
  m_curve->update();
}

void CDlgRealTimeProfitAndLossCurveFull::resizeEvent(QResizeEvent*) {
  m_title->setGeometry(0, 0, width(), CDlgRealTimeProfitAndLossCurveTitle::kHeight);
  const int tabTop = CDlgRealTimeProfitAndLossCurveTitle::kHeight;
  const int tabHeight = m_tabs->sizeHint().height();
  m_tabs->setGeometry(2, tabTop, width() - 4, tabHeight);
  // With a 278 x 348 content window and tabs 25 high, the page starts at 35 + 25 + 2 = 62 and is
  // 348 - 35 - 25 - 4 = 284 high, which leaves 2 pixels at the bottom.
  const QRect page(2, tabTop + tabHeight + 2, width() - 4, height() - tabTop - tabHeight - 4);
  m_grid->setGeometry(page.adjusted(8, 4, -4, 0));
  m_curve->setGeometry(page);
}

// ---- Transparency dialog ----------------------------------------------------------------

CDlgRealTimeTransparentSetting::CDlgRealTimeTransparentSetting(int value, QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgRealTimeTransparentSetting");
  setWindowTitle(QString::fromUtf8("设置"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  DarkBackground(this);
  auto* label = new QLabel(QString::fromUtf8("窗口透明度"), this);
  label->setGeometry(15, 20, 80, 24);
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setObjectName("transparencySlider");
  m_slider->setGeometry(100, 20, 180, 24);
  // The range has to come before the value: a new QSlider ends at 99 and would cut a start value
  // of 100.
  m_slider->setRange(30, 100);
  m_slider->setValue(value < 30 ? 30 : value);
  auto* percent = new QLabel(this);
  percent->setGeometry(285, 20, 45, 24);
  percent->setText(QString::number(m_slider->value()) + "%");
  m_ok = new QPushButton(QString::fromUtf8("确定"), this);
  m_ok->setObjectName("transparencyOk");
  m_ok->setGeometry(130, 65, 80, 26);
  m_cancel = new QPushButton(QString::fromUtf8("取消"), this);
  m_cancel->setObjectName("transparencyCancel");
  m_cancel->setGeometry(230, 65, 80, 26);
  setFixedSize(340, 105);
  // Connected after the start value is set, so opening the dialog emits no "transparent_change";
  // from then on the window follows each step of the slider.
  connect(m_slider, &QSlider::valueChanged, this, [percent](int position) {
    percent->setText(QString::number(position) + "%");
    UiEvent_Emit(position, "transparent_change");
  });
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// OK, Cancel and Escape end in done(), so each of them brings the data list back. The event only
// queues a message, which is handled after QDialog::done has hidden this dialog.
void CDlgRealTimeTransparentSetting::done(int result) {
  UiEvent_Emit("setting");  // the control shows its data list again
  QDialog::done(result);
}

// ---- Profit-curve data list -------------------------------------------------------------

CPLCurveManageDlg::CPLCurveManageDlg(std::function<std::vector<MoneyPoint>()> points,
                                     std::function<bool()> refreshing, QWidget* parent)
    : QDialog(parent), m_points(std::move(points)), m_refreshing(std::move(refreshing)) {
  setObjectName("CPLCurveManageDlg");
  setWindowTitle(QString::fromUtf8("盈亏曲线管理"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(380, 420);
  m_list = new CNoteListEx(this);
  m_list->setColumnCount(3);
  m_list->SetFixedRowCount(1);
  m_list->verticalHeader()->hide();
  m_list->SetEditable(false);
  m_list->verticalHeader()->setDefaultSectionSize(22);
  QStringList headers;
  for (const std::string& header : CurveDataRows::Headers()) headers << QString::fromStdString(header);
  m_list->setHorizontalHeaderLabels(headers);
  m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  m_list->horizontalHeader()->setStyleSheet("QHeaderView::section { background: #ECE9D9; color: black; }");
  m_list->setStyleSheet("QTableWidget { background: white; color: black; gridline-color: #c0c0c0; }");
  for (int column = 0; column < 3; ++column) m_list->setColumnWidth(column, CurveDataRows::Widths()[column]);
  // The widths set above add up to 330 of the list's 360 pixels (380 - 20); the last column takes
  // the rest.
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_transparency = new QPushButton(QString::fromUtf8("设置窗口透明度"), this);
  m_transparency->setObjectName("curveTransparency");
  m_list->setObjectName("curveDataList");
  m_clear = new QPushButton(QString::fromUtf8("清空数据"), this);
  m_keep = new QPushButton(QString::fromUtf8("保留选择的时间到至今"), this);
  m_clear->hide();  // no behaviour: the stored points are neither cleared nor trimmed
  m_keep->hide();
  connect(m_transparency, &QPushButton::clicked, this, [] { UiEvent_Emit("setting_transparent"); });
  m_list->setGeometry(10, 10, width() - 20, height() - 60);
  m_transparency->setGeometry(width() - 140, height() - 40, 130, 28);
  FillList();
  // The server's points arrive on a worker: fill once more when it is done.
  m_refreshWait.setInterval(100);
  connect(&m_refreshWait, &QTimer::timeout, this, [this] {
    if (m_refreshing && m_refreshing()) return;
    // Stopped before the refill, so the list is filled just once more even if FillList() itself
    // starts another fetch.
    m_refreshWait.stop();
    FillList();
  });
  // Asked only after FillList(), because getting the points may be what starts the fetch. With no
  // fetch running, the timer is never started and the list stays as first filled.
  if (m_refreshing && m_refreshing()) m_refreshWait.start();
}

void CPLCurveManageDlg::FillList() {
  // Going to zero rows deletes the old items; the table takes ownership of each new one in
  // setItem.
  m_list->setRowCount(0);
  const std::vector<CurveDataRow> rows = CurveDataRows::Build(m_points ? m_points() : std::vector<MoneyPoint>{});
  m_list->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const std::string* texts[3] = {&rows[row].serial, &rows[row].value, &rows[row].time};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*texts[column]));
      item->setTextAlignment(Qt::AlignCenter);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setForeground(Qt::black);
      item->setBackground(column == 0 ? Qc(0xD9E9EC) : QColor(Qt::white));
      m_list->setItem(row, column, item);
    }
  }
  m_list->setCurrentCell(-1, -1);
  m_list->viewport()->update();
}

// ---- The floating window ---------------------------------------------------------------

CRealTimeProfitAndLossCurveCtrl::CRealTimeProfitAndLossCurveCtrl(RealTimeCurveSources sources)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_sources(std::move(sources)),
      m_opener([](const std::string& address) { File_ShellOpen(address, ""); }) {
  setObjectName("RealTimeProfitAndLossCurveCtrl");
  setMouseTracking(true);
  // `m_created` is still false, so ApplyMode only sets mode, limits and size; the window is not
  // shown yet.
  ApplyMode(CurveWindowGeometry::Mode::Grid);
}

CRealTimeProfitAndLossCurveCtrl::~CRealTimeProfitAndLossCurveCtrl() {
  // The handlers capture `this`, so they go before anything they use is torn down. SaveSettings
  // reads position and size from the window while it still exists, and `m_created` keeps a window
  // that was never built from overwriting the file.
  UiEvent_Unregister(this);
  if (m_destroyCallback) m_destroyCallback();
  if (m_created) SaveSettings();
  // Both dialogs have no Qt parent, so these pointers alone delete them; the content goes as a
  // child widget.
  m_dataList.reset();
  m_transparencyDlg.reset();
}

bool CRealTimeProfitAndLossCurveCtrl::IsTopmost() const {
  return (windowFlags() & Qt::WindowStaysOnTopHint) != 0;
}

int CRealTimeProfitAndLossCurveCtrl::CreateWnd() {
  // A second call does not bring back a hidden window; the "show" and "topmost" events do that.
  if (m_created) return 1;
  setWindowTitle(QString::fromUtf8("实时盈亏曲线窗口"));
  DarkBackground(this);
  // Registered before SelectTab below, whose "grid_mode" or "curve_mode" event sets the window's
  // size through these handlers.
  RegisterEvents();
  m_content = new CDlgRealTimeProfitAndLossCurveFull(m_sources, this);
  m_content->setGeometry(1, 1, width() - 2, height() - 2);
  m_content->show();
  if (!m_pathChosen) m_settingsPath = CurveWindowState::PathOf(CFuturesInstrumentInfo::GetUserId());
  const bool loaded = m_state.Load(m_settingsPath);
  m_tabIndex = loaded ? m_state.tabIndex : 0;
  // Set before SelectTab, so that the ApplyMode it leads to also shows the window.
  m_created = true;
  // Without a settings file the window starts fully opaque, not at the member's initial 30.
  m_transparency = loaded ? m_state.transparency : 100.0f;
  m_content->SelectTab(m_tabIndex);  // grid or curve mode, and "change_tab"
  SetTopmost(true);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect saved(m_state.rect.left, m_state.rect.top, m_state.rect.Width(), m_state.rect.Height());
  // A saved position counts only if it overlaps the free area of the primary screen; otherwise the
  // window is centred. Grid mode also takes the saved height, which Qt keeps within 350 to 700.
  // Its width is fixed at 280, and the curve mode has one size only, so nothing else needs
  // restoring.
  if (loaded && m_state.HasRect() && screen.intersects(saved)) {
    if (m_mode == CurveWindowGeometry::Mode::Grid) resize(width(), saved.height());
    move(saved.topLeft());
  } else {
    move(screen.center() - QPoint(width() / 2, height() / 2));
  }
  SetTransparency(std::max(m_transparency, CurveWindowState::kMinTransparency));
  return 1;
}

void CRealTimeProfitAndLossCurveCtrl::RegisterEvents() {
  UiEvent_Unregister(this);  // only this window's own handlers: the other windows keep theirs
  auto reg = [this](const char* name, auto handler) {
    // std::function deduces its signature from the lambda's parameters, so these decide the
    // argument type of the event. `this` marks the owner that UiEvent_Unregister looks for.
    UiEvent_Register(std::function(handler), name, this);
  };
  reg("close", [this] { hide(); });
  reg("min", [this] { showMinimized(); });
  reg("show", [this] { showNormal(); });
  // Queued, not handled at once: the event can come from the transparency dialog's done(), while
  // that dialog is still closing.
  reg("setting", [this] { PostMessage(kMsgShowList, 0); });
  reg("setting_transparent", [this] {
    // Handled in this order: the slider dialog opens, then the list is hidden (wParam 2). Closing
    // the dialog emits "setting", which shows the list again.
    PostMessage(kMsgShowTransparency, 0);
    PostMessage(kMsgShowList, 2);
  });
  reg("grid_line_dbclick", [this](std::string& text) {
    if (m_rowCallback) m_rowCallback(text);
  });
  reg("transparent_change", [this](int& value) { SetTransparency(static_cast<float>(value)); });
  // SetTopmost also shows the window, so this event brings back one that "close" has hidden,
  // whichever value it carries.
  reg("topmost", [this](bool& on) {
    Restore();
    SetTopmost(on);
  });
  reg("main_min", [this] {
    Restore();
    RealTimeCurveSetting& setting = RealTimeCurveSetting::GetInstance();
    // If GetInstance() has just loaded the file, Reload() hands back that result, so a failure is
    // not reported twice. The flag can only switch top-most on here; false leaves the window's
    // state alone.
    setting.Reload();
    if (setting.topmost) SetTopmost(true);
  });
  reg("grid_mode", [this] {
    Restore();
    ApplyMode(CurveWindowGeometry::Mode::Grid);
  });
  reg("curve_mode", [this] {
    Restore();
    ApplyMode(CurveWindowGeometry::Mode::Curve);
  });
  reg("change_tab", [this](int& tab) {
    Restore();
    m_tabIndex = tab;
  });
  reg("open_detail_profitloss", [this](std::string& key) {
    Restore();
    // A site given through SetFundCurveSite wins over the configured one. An empty site or key
    // gives an empty address, and nothing is opened.
    const std::string site = m_site.empty() ? File_GetConfigValue("FundCurveSite") : m_site;
    const std::string address = RealTime_FundCurveAddress(site, key);
    if (!address.empty() && m_opener) m_opener(address);
  });
}

void CRealTimeProfitAndLossCurveCtrl::Restore() {
  if (isMinimized()) showNormal();
}

void CRealTimeProfitAndLossCurveCtrl::SetTopmost(bool on) {
  // Qt hides a widget whose window flags change, so show() has to follow. The comparison spares an
  // already matching window that flicker.
  if (IsTopmost() != on) setWindowFlag(Qt::WindowStaysOnTopHint, on);
  show();
  raise();
}

void CRealTimeProfitAndLossCurveCtrl::SetTransparency(float percent) {
  m_transparency = percent;
  // Qt takes opacity from 0.0 to 1.0: 30 percent gives alpha 76, and 76 / 255 is about 0.298.
  setWindowOpacity(Alpha() / 255.0);
}

void CRealTimeProfitAndLossCurveCtrl::ApplyMode(CurveWindowGeometry::Mode mode) {
  m_mode = mode;
  const CurveSize min = CurveWindowGeometry::MinTrack(mode), max = CurveWindowGeometry::MaxTrack(mode);
  const CurveSize size = CurveWindowGeometry::EnterSize(mode);
  // The limits go in before the resize, which Qt clamps to them: with the grid's maximum width of
  // 280 still set, a request for 800 would end at 280. Entering a mode also resets the height, so
  // a grid pulled to 600 comes back at 350.
  setMinimumSize(min.width, min.height);
  setMaximumSize(max.width, max.height);
  resize(size.width, size.height);
  if (m_created) SetTopmost(true);
}

void CRealTimeProfitAndLossCurveCtrl::PostMessage(int message, int wParam) {
  // The call runs in a later turn of the event loop of this object's thread. Qt drops it if the
  // window is destroyed first, so the captured `this` is not used after that.
  QMetaObject::invokeMethod(this, [this, message, wParam] { OnMessage(message, wParam); }, Qt::QueuedConnection);
}

// Called only when a dialog has just been created; showing it again later leaves it where the user
// moved it.
void CRealTimeProfitAndLossCurveCtrl::PlaceAtMyCorner(QWidget* window) {
  window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  window->move(frameGeometry().topLeft());
  window->show();
  window->raise();
}

void CRealTimeProfitAndLossCurveCtrl::OnMessage(int message, int wParam) {
  if (message == kMsgShowList) {
    if (wParam == 2) {
      if (m_dataList) m_dataList->hide();
    } else if (m_dataList) {
      m_dataList->setWindowFlag(Qt::WindowStaysOnTopHint, true);
      m_dataList->show();
      m_dataList->raise();
    } else {
      // Copied, so that the list's callback does not reach back into this window. The true asks
      // for a background fetch: filling the list does not wait for the server.
      auto perTrade = m_sources.perTrade;
      m_dataList = std::make_unique<CPLCurveManageDlg>(
          [perTrade] { return perTrade ? perTrade(true) : std::vector<MoneyPoint>{}; }, m_sources.refreshing);
      PlaceAtMyCorner(m_dataList.get());
    }
  } else if (message == kMsgShowTransparency) {
    if (m_transparencyDlg) {
      m_transparencyDlg->show();
      m_transparencyDlg->raise();
    } else {
      // The slider takes the current transparency only on creation; a later opening shows the same
      // dialog with the slider where it was left.
      m_transparencyDlg = std::make_unique<CDlgRealTimeTransparentSetting>(static_cast<int>(m_transparency));
      PlaceAtMyCorner(m_transparencyDlg.get());
    }
  }
}

void CRealTimeProfitAndLossCurveCtrl::SaveSettings() {
  if (m_settingsPath.empty()) return;
  CurveWindowState state;
  state.transparency = m_transparency;
  state.tabIndex = m_tabIndex;
  const QRect r = frameGeometry();
  // Right and bottom are computed because QRect::right() is left + width - 1. A window at 100 that
  // is 280 wide is stored as 100 and 380, and CurveRect::Width() gives 280 again; with right() it
  // would shrink by a pixel per save.
  state.rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  state.Save(m_settingsPath);  // a file that cannot be written is left as it was
}

void CRealTimeProfitAndLossCurveCtrl::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();  // neither closes nor hides the window
    return;
  }
  QWidget::keyPressEvent(event);
}

void CRealTimeProfitAndLossCurveCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (!m_resizable || isMaximized()) return;
  const QPoint p = event->position().toPoint();
  // The zone is kept for mousePressEvent, which starts the resize from it. The rectangle is in the
  // window's own coordinates, like the event position.
  m_zone = CurveWindowGeometry::BorderZone({0, 0, width(), height()}, p.x(), p.y());
  switch (m_zone) {
    case CurveWindowGeometry::kTop: case CurveWindowGeometry::kBottom: setCursor(Qt::SizeVerCursor); break;
    case CurveWindowGeometry::kTopLeft: case CurveWindowGeometry::kBottomRight: setCursor(Qt::SizeFDiagCursor); break;
    case CurveWindowGeometry::kTopRight: case CurveWindowGeometry::kBottomLeft: setCursor(Qt::SizeBDiagCursor); break;
    case CurveWindowGeometry::kLeft: case CurveWindowGeometry::kRight: setCursor(Qt::SizeHorCursor); break;
    default: setCursor(Qt::ArrowCursor);
  }
}

void CRealTimeProfitAndLossCurveCtrl::mousePressEvent(QMouseEvent* event) {
  // Recomputes the zone at the press position, since no move need have come before it; a stale
  // `m_zone` could start a resize from the wrong edge.
  mouseMoveEvent(event);
  if (event->button() != Qt::LeftButton || m_zone == 0) return;
  m_lastResizeEdges = CurveWindowGeometry::ZoneEdges(m_zone);
  // windowHandle() is null until Qt has created the native window. Zone 17, for example, arrives
  // here as 4 + 8 = 12, right and bottom.
  if (windowHandle()) windowHandle()->startSystemResize(Qt::Edges(m_lastResizeEdges));
}

void CRealTimeProfitAndLossCurveCtrl::resizeEvent(QResizeEvent*) {
  // The constructor already resizes the window, before CreateWnd has made the content. One pixel
  // stays free on each side.
  if (m_content) m_content->setGeometry(1, 1, width() - 2, height() - 2);
}

// `sources` matters only while `holder` is empty. The event is raised after creation as well as on
// later presses, where it restores a minimised window or shows a hidden one and puts it in front.
void RealTimeCurve_OnAccountButton(std::unique_ptr<CRealTimeProfitAndLossCurveCtrl>& holder,
                                   RealTimeCurveSources sources) {
  if (!holder) {
    holder = std::make_unique<CRealTimeProfitAndLossCurveCtrl>(std::move(sources));
    holder->CreateWnd();
  }
  bool on = true;
  UiEvent_Emit(on, "topmost");
}
