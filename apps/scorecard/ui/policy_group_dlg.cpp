/*
 * Runs a search for strategy combinations and shows the combination picked from its list as
 * statistics, curve and detail rows. The data and the run belong to m_model, which
 * SetEvaluationData creates; before that the start and sort buttons do nothing. OnBnClickedStart
 * blanks the panes and starts a timer, OnTimer polls the model until the run is over and then
 * fills the list, and a double-click there fills the other panes. The Fill methods rewrite a pane
 * from the model or blank it, so they can be called at any time after Build. LayoutPanes places
 * the panes from the window's size and m_nLowerPaneHeight.
 */
#include "policy_group_dlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "canvas/qt_canvas.h"
#include "controls/adjust_edge_ctrl.h"
#include "controls/busy_cue.h"
#include "controls/curve_ctrl.h"
#include "controls/grid_bases.h"
#include "controls/small_controls.h"
#include "controls/small_dialogs.h"
#include "foundation/text.h"
#include "scorecard/logic/result_views.h"
#include "scorecard/logic/scorecard_window_logic.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QRect Dlu(int x, int y, int w, int h) { return {x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8}; }

// A GroupRect's right and bottom lie just outside the area, while QRect's second point lies inside
// it: left 0 and right 100 give a width of 100.
QRect ToQRect(const GroupRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Red is in the high byte, so 0xECE9D9 comes out as 236, 233, 217.
QColor Colour(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

constexpr std::uint32_t kFixedColumn = 0xECE9D9;  // RGB(236, 233, 217)
constexpr std::uint32_t kHeaderRow = 0xE9ECD9;    // RGB(233, 236, 217)

// `parent` may be null, as for the detail grid; such a list belongs to nobody until a layout takes
// it in.
CNoteListEx* NewList(QWidget* parent, const char* name) {
  auto* l = new CNoteListEx(parent);
  l->setObjectName(name);
  l->SetFixedRowCount(1);
  l->SetEditable(false);
  l->setFrameShape(QFrame::NoFrame);
  l->verticalHeader()->hide();
  l->verticalHeader()->setDefaultSectionSize(22);
  l->setStyleSheet("QTableWidget { background: white; }");
  l->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(233, 236, 217); }");
  return l;
}

// Rows (row 0 the titles) into a list grid: every column as wide as its
// widest text + 30, the header its text's height + 15.
void FillList(CNoteListEx* grid, const std::vector<std::vector<std::string>>& rows, const QFont& font) {
  // Must be the font the cells get, or the measured widths would not fit their texts.
  const QFontMetrics metrics(font);
  // An empty text is measured as the three-character sample, so a column of blanks keeps a usable
  // width.
  const auto measure = [&](const std::string& t) { return metrics.horizontalAdvance(Q(t.empty() ? "字符串" : t)); };
  // The title row alone sets the number of columns: a longer row loses its extra texts, a shorter
  // one is padded with blanks.
  const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  grid->setRowCount(0);
  grid->setColumnCount(columns);
  // Row 0 goes into the header and is not counted: five rows make four grid rows, and rows[r]
  // lands in grid row r - 1.
  grid->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
  std::vector<int> widths(static_cast<std::size_t>(columns), 0);
  for (int c = 0; c < columns; ++c) {
    grid->setHorizontalHeaderItem(c, new QTableWidgetItem(Q(rows[0][static_cast<std::size_t>(c)])));
    widths[static_cast<std::size_t>(c)] = measure(rows[0][static_cast<std::size_t>(c)]);
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::string text = static_cast<std::size_t>(c) < rows[r].size() ? rows[r][static_cast<std::size_t>(c)] : "";
      auto* cell = new CGridCell(Q(text));
      cell->setFont(font);
      cell->setTextAlignment(Qt::AlignCenter);
      cell->setBackground(Colour(c == 0 ? kFixedColumn : 0xFFFFFF));
      grid->setItem(static_cast<int>(r) - 1, c, cell);
      widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], measure(text));
    }
  }
  // The 30 pixels are added once, after all rows are measured: a widest text of 80 gives a column
  // of 110.
  for (int c = 0; c < columns; ++c) grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)] + 30);
  grid->horizontalHeader()->setFixedHeight(metrics.height() + 15);
  grid->viewport()->update();
}

}  // namespace

CPolicyGroupDlg::CPolicyGroupDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CPolicyGroupDlg");
  setWindowTitle(QString::fromUtf8("组合优化"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  // Has to precede Build, which gives font() to the cells and measures the list columns with it.
  setFont(gdi::ToQFont(gdi::Font::Point(90, "宋体")));
  // 973 by 482 units would be 1459 by 783 pixels, so both caps apply and the window opens at 1400
  // by 760.
  resize(std::min(Dlu(0, 0, 973, 482).width(), 1400), std::min(Dlu(0, 0, 973, 482).height(), 760));
  Build();
}

// Covers a window destroyed without being closed. After closeEvent or done this is a repeated
// call, so the model's Close has to bear being called more than once.
CPolicyGroupDlg::~CPolicyGroupDlg() {
  if (m_model) m_model->Close();
}

// Creates the controls once, wires them up and lays them out at the end. The order matters in
// places: a list gets its final parent before a handler is attached to it, and the edges are made
// after the panes they move.
void CPolicyGroupDlg::Build() {
  // The counts in these two labels stand only until SetEvaluationData puts in the model's texts.
  m_controls.Label(8402, "一共有2条策略评测纪录，请在里面选择", QRect(10, 13, 260, 16));
  m_size = new QLineEdit(this);
  m_size->setAlignment(Qt::AlignCenter);
  m_controls.Put(8401, m_size, QRect(272, 10, 40, 22));
  m_controls.Label(8403, "(2)条纪录进行优化", QRect(316, 13, 130, 16));
  auto* start = m_controls.Button(8404, "开始优化", QRect(450, 9, 80, 24));
  auto* save = m_controls.Button(8405, "保存组合", QRect(536, 9, 80, 24));
  m_controls.Label(0, "优化进度：", QRect(630, 13, 70, 16));
  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  m_controls.Put(1035, progress, QRect(700, 14, 240, 14));
  QLabel* seconds = m_controls.Label(1036, "", QRect(946, 13, 60, 16));
  seconds->hide();
  connect(start, &QPushButton::clicked, this, [this] { OnBnClickedStart(); });
  connect(save, &QPushButton::clicked, this, [this] { OnBnClickedSave(); });

  m_rects = CombinationWindow_Layout({0, 0, width(), height()}, m_nLowerPaneHeight);
  m_stats = new CGridCtrl(this);
  m_stats->setObjectName("c122");
  m_stats->SetFixedRowCount(0);
  m_stats->setRowCount(35);
  m_stats->setColumnCount(2);
  m_stats->verticalHeader()->hide();
  m_stats->horizontalHeader()->hide();
  m_stats->verticalHeader()->setDefaultSectionSize(22);
  m_stats->horizontalHeader()->setDefaultSectionSize(95);
  m_stats->setColumnWidth(1, 130);
  m_stats->SetEditable(false);
  m_stats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_stats->setFrameShape(QFrame::NoFrame);
  m_stats->setStyleSheet("QTableWidget { background: white; }");
  for (int row = 0; row < 35; ++row) {
    auto* label = new CGridCell(Q(ResultViews::GridLabel(row)));
    label->setFont(font());
    m_stats->setItem(row, 0, label);
    auto* value = new CGridCell(QString());
    value->setFont(font());
    m_stats->setItem(row, 1, value);
  }
  // Mirrors the value column as it stands, blank at first. FillGroupStats compares against it, so
  // the two must start out equal.
  m_statsShowing.assign(35, std::string());
  m_controls.Keep(122, m_stats);

  m_listTab = new CMFCTabCtrlEx(this);
  m_listTab->setObjectName("c123");
  m_list = NewList(m_listTab, "GroupList");
  // addTab moves the list under the tab's page stack. The handler below is attached to that new
  // parent, so it must come after this call.
  m_listTab->addTab(m_list, QString::fromUtf8("组合列表"));
  m_listTab->setCurrentIndex(0);
  // The list tells its parent (the tab's page stack) of a double-click: 15001
  // kind 8 with the point in its client area; the detail grid's go nowhere.
  WindowBus::Instance().Attach(m_list->parentWidget(), [this](const WindowMessage& message) -> std::intptr_t {
    if (message.message != WND_NOTIFY || message.code != 8) return 0;
    const gdi::POINT* at = message.Payload<gdi::POINT>();
    QTableWidgetItem* cell = at != nullptr ? m_list->CellAt(QPoint(at->x, at->y)) : nullptr;
    // The header counts as row 0, so grid row 0 is passed on as 1.
    if (cell != nullptr) OnListDoubleClick(cell->row() + 1);
    return 0;
  });
  m_controls.Keep(123, m_listTab);
  FillList(m_list, {CombinationWindow_ListHeaders()}, font());

  // The sort buttons on the list tab's strip.
  const auto& texts = CombinationWindow_SortTexts();
  // Button i carries id i + 1, the number SortGroupList and SortButton expect. The lambda copies
  // it, as `i` is gone by the time of a click. The buttons start at x = 90, 152, 214 and 276, 2
  // pixels apart.
  for (int i = 0; i < 4; ++i) {
    auto* button = new QPushButton(Q(texts[static_cast<std::size_t>(i)]), m_listTab);
    button->setObjectName(QString("sort%1").arg(i + 1));
    // A push button in a QDialog is auto-default otherwise and could be pressed by Enter.
    button->setAutoDefault(false);
    button->setGeometry(90 + 62 * i, 1, 60, 20);
    connect(button, &QPushButton::clicked, this, [this, id = i + 1] { SortGroupList(id); });
    m_vecSortButtons.push_back(button);
  }

  // One detail grid under both tabs: it moves to the page shown.
  m_detailTab = new CMFCTabCtrlEx(this);
  m_detailTab->setObjectName("c124");
  // Has no parent yet; adding it to the first page's layout below gives it one.
  m_detail = NewList(nullptr, "DetailGrid");
  for (const char* label : {kGroupStrategyTab, kGroupProfitTab}) {
    auto* page = new QWidget(m_detailTab);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_detailTab->addTab(page, QString::fromUtf8(label));
  }
  m_detailTab->widget(0)->layout()->addWidget(m_detail);
  // Both switches happen before currentChanged is connected, so the handler does not run for them;
  // the first tab ends up current.
  m_detailTab->setCurrentIndex(1);
  m_detailTab->setCurrentIndex(0);
  connect(m_detailTab, &QTabWidget::currentChanged, this, [this](int index) {
    if (QWidget* page = m_detailTab->widget(index)) {
      // Adding the grid to this page's layout takes it away from the other page. Qt hides a widget
      // when its parent changes, hence the show() after it.
      page->layout()->addWidget(m_detail);
      m_detail->show();
    }
    // The grid is shared, so it still holds the other tab's rows and must be refilled.
    FillDetailGrid(ActiveDetailLabel());
  });
  m_controls.Keep(124, m_detailTab);

  m_curve = new CQXCurveCtrl(this);
  m_curve->setObjectName("PGCurve");
  m_curve->SetColors(gdi::RGB(0, 0, 0), gdi::RGB(150, 150, 150), gdi::RGB(255, 255, 255), gdi::RGB(255, 255, 255));
  CurveSettings& settings = m_curve->Settings();
  settings.title = gdi::RGB(255, 255, 255);
  settings.marginLeft = 50;
  settings.marginTop = 30;
  settings.marginRight = 20;
  settings.marginBottom = 30;
  m_controls.Keep(125, m_curve);
  // The point hint: the curve's point under the cursor, at most once a second.
  m_curve->SetHoverTip([this](double value, double time) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return m_tip.Tip(value, time, now);
  });

  const gdi::COLORREF edge = gdi::RGB(236, 233, 217);
  // The udEdge bar lies between the curve and everything below it, so lrEdge is among its second
  // windows along with the two tabs. The lrEdge bar itself parts the list from the detail tab.
  m_udEdge = new CAdjustEdgeCtrl("udEdge", this, ControlVariant::Evaluation);
  m_udEdge->setObjectName("udEdge");
  m_udEdge->SetColor(edge);
  m_udEdge->SetOrientation(0);
  m_udEdge->AddFirstWindow(m_curve);
  m_lrEdge = new CAdjustEdgeCtrl("lrEdge", this, ControlVariant::Evaluation);
  m_lrEdge->setObjectName("lrEdge");
  m_lrEdge->SetColor(edge);
  m_lrEdge->SetOrientation(1);
  for (QWidget* below : std::initializer_list<QWidget*>{m_listTab, m_lrEdge, m_detailTab})
    m_udEdge->AddSecondWindow(below);
  m_lrEdge->AddFirstWindow(m_listTab);
  m_lrEdge->AddSecondWindow(m_detailTab);

  m_cue = new CEsCueDlg(this);
  m_cue->setObjectName("EsCue");
  m_cue->SetCueText(kGroupBusy);
  m_cue->hide();

  // Only created here; OnBnClickedStart starts it for the length of a run.
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  // LayoutPanes returns at once until this is set, so a resize during Build cannot touch a pane
  // that is still null. It may be set only when all six panes exist.
  m_bLayoutReady = true;
  LayoutPanes();
}

// Replaces the model and its labels. With two records there is no size to choose: the field is
// fixed at 2, the start button is disabled, and the model's list, statistics, curve and details
// are shown without a run.
void CPolicyGroupDlg::SetEvaluationData(std::vector<std::vector<std::string>> policyRows,
                                        std::vector<StrategyResult> results, EvaluationSettings settings) {
  m_model = std::make_unique<CombinationWindow>(std::move(policyRows), std::move(results), std::move(settings));
  // The cast relies on Build having registered a QLabel under this id; the same goes for the other
  // casts of Control() in this class.
  static_cast<QLabel*>(Control(8402))->setText(Q(m_model->CountLabel()));
  static_cast<QLabel*>(Control(8403))->setText(Q(m_model->RangeLabel()));
  if (m_model->TwoRecords()) {
    m_size->setText("2");
    m_size->setEnabled(false);
    Control(8404)->setEnabled(false);
    FillGroupStats(true);
    FillGroupCurve(true);
    FillGroupList(true);
    FillDetailGrid(ActiveDetailLabel());
  }
}

// Ids count from 1, so 4 gives the last button, and an id outside 1 to 4 gives null.
QPushButton* CPolicyGroupDlg::SortButton(int id) const {
  return id >= 1 && id <= static_cast<int>(m_vecSortButtons.size()) ? m_vecSortButtons[id - 1] : nullptr;
}

// The caption of the current tab doubles as the key for the model's DetailRows, so changing a
// tab's text also changes what is asked for.
std::string CPolicyGroupDlg::ActiveDetailLabel() const {
  return m_detailTab->tabText(m_detailTab->currentIndex()).toStdString();
}

// Nothing on screen changes unless the model accepts the size. A refusal shows its text and puts
// the cursor back in the size field, with the earlier results still in place.
void CPolicyGroupDlg::OnBnClickedStart() {
  if (!m_model) return;
  switch (m_model->OnStart(m_size->text().trimmed().toStdString())) {
    case CombinationWindow::Start::Nothing:
      return;
    case CombinationWindow::Start::Refused:
      Prompt_MessageBox(this, m_model->RefusalText(), kScorecardTipCaption, MB_OK | MB_ICONEXCLAMATION);
      m_size->setFocus();
      return;
    case CombinationWindow::Start::Started:
      break;
  }
  EnableRunControls(false);
  ShowBusyCue(true);
  // Clears what the previous run left, so no old combination stands beside the new progress.
  FillGroupStats(false);
  FillGroupList(false);
  FillGroupCurve(false);
  FillDetailGrid("");
  auto* progress = static_cast<QProgressBar*>(Control(1035));
  // A QProgressBar with the range 0 to 0 shows an endless busy animation; the lower limit of 1
  // avoids that when the total is 0.
  progress->setRange(0, std::max(m_model->Total(), 1));
  progress->setValue(0);
  // The steady clock is used because setting the system time must not alter the elapsed seconds.
  // OnTimer has to read the same clock.
  m_runStarted = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
  // Five polls a second.
  m_timer->start(200);
}

void CPolicyGroupDlg::OnBnClickedSave() { Prompt_MessageBox(this, kGroupSaveLater, "", MB_OK); }

// Each tick brings the progress and the seconds up to date first, so the last tick also shows the
// final count. The model's OnTimer returns true once the run is over.
void CPolicyGroupDlg::OnTimer() {
  if (!m_model) return;
  static_cast<QProgressBar*>(Control(1035))->setValue(m_model->Done());
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  static_cast<QLabel*>(Control(1036))->setText(QString::number(now - m_runStarted));
  if (!m_model->OnTimer()) return;
  m_timer->stop();
  Control(1036)->hide();
  ShowBusyCue(false);
  EnableRunControls(true);
  // Only the list is filled; statistics, curve and details stay blank until a row is
  // double-clicked.
  FillGroupList(true);
}

// With two records the start button stays disabled even when the rest is enabled, which keeps the
// state SetEvaluationData set up.
void CPolicyGroupDlg::EnableRunControls(bool enable) {
  Control(8404)->setEnabled(enable && !(m_model && m_model->TwoRecords()));
  Control(8405)->setEnabled(enable);
  for (QPushButton* b : m_vecSortButtons) b->setEnabled(enable);
}

// Ignored during a run. Afterwards the list appears in the new order and no combination is on view
// until the next double-click.
void CPolicyGroupDlg::SortGroupList(int buttonId) {
  if (!m_model || m_model->Running()) return;
  m_model->Sort(buttonId);
  FillGroupList(true);
  FillGroupStats(false);
  FillGroupCurve(false);
  FillDetailGrid("");
}

// `row` goes to the model as it is, 1 being the first combination. What is then on view is read
// back from the model, not worked out from the row.
void CPolicyGroupDlg::OnListDoubleClick(int row) {
  if (!m_model || m_model->Running()) return;
  m_model->OnListDoubleClick(row);
  // A row whose number names no combination leaves nothing on view.
  const bool shown = m_model->ShownNumber() != 0;
  FillDetailGrid(shown ? ActiveDetailLabel() : "");
  FillGroupStats(shown);
  FillGroupCurve(shown);
}

// The titles go in as row 0 in either case, so a blanked list keeps its header.
void CPolicyGroupDlg::FillGroupList(bool show) {
  std::vector<std::vector<std::string>> rows{CombinationWindow_ListHeaders()};
  if (show && m_model)
    for (const CombinationRow& r : m_model->ListRows()) rows.emplace_back(r.begin(), r.end());
  FillList(m_list, rows, font());
}

// A value is blank when `show` is false, when there is no model, or when the model gives fewer
// than 35 texts.
void CPolicyGroupDlg::FillGroupStats(bool show) {
  const std::vector<std::string>* texts = show && m_model ? &m_model->ShownTexts() : nullptr;
  for (int row = 0; row < 35; ++row) {
    const std::string text =
        texts != nullptr && static_cast<std::size_t>(row) < texts->size() ? (*texts)[static_cast<std::size_t>(row)] : "";
    // Unchanged rows are skipped by comparing with the mirror. Any other code writing to this
    // column would have to update m_statsShowing too, or a needed change could be taken for done.
    if (m_statsShowing[static_cast<std::size_t>(row)] == text) continue;
    m_stats->item(row, 1)->setText(Q(text));
    m_statsShowing[static_cast<std::size_t>(row)] = text;
  }
  m_stats->viewport()->update();
}

void CPolicyGroupDlg::FillGroupCurve(bool show) {
  m_curve->ClearAllCurves();
  // ClearAllCurves removed the named curve, so it is added again even when no points follow.
  m_curve->AddCurve(kResultCurveName, gdi::RGB(255, 255, 0));
  m_curve->SetCurveMark(kResultCurveName);
  if (show && m_model) {
    const auto& points = m_model->ShownCurve();
    // The last argument is true for the final point only: with three points, at i = 2.
    for (std::size_t i = 0; i < points.size(); ++i)
      m_curve->AddCurveData(kResultCurveName, points[i].value, static_cast<double>(points[i].time),
                            i + 1 == points.size());
  }
  m_curve->update();
}

// An empty label or an empty answer from the model removes the columns as well, so unlike the
// combination list no titles remain.
void CPolicyGroupDlg::FillDetailGrid(const std::string& label) {
  m_vecDetailRows = label.empty() || !m_model ? std::vector<std::vector<std::string>>{} : m_model->DetailRows(label);
  if (m_vecDetailRows.empty()) {
    m_detail->setRowCount(0);
    m_detail->setColumnCount(0);
    m_detail->viewport()->update();
    return;
  }
  FillList(m_detail, m_vecDetailRows, font());
}

void CPolicyGroupDlg::ShowBusyCue(bool show) {
  if (!show) {
    m_cue->hide();
    return;
  }
  const QRect curve = m_curve->geometry();
  const QSize cue = m_cue->sizeHint().expandedTo(QSize(260, 60));
  m_cue->resize(cue);
  // The cue appears only where the curve leaves room around it. At its smallest size, 260 by 60,
  // the curve must be over 380 wide and over 160 high. In a curve of 800 by 400 at the origin it
  // then stands at x = 270, y = 210, centred across and just below the middle.
  if (curve.height() > cue.height() + 100 && curve.width() > cue.width() + 120) {
    m_cue->move(curve.left() + curve.width() / 2 - cue.width() / 2,
                curve.top() + curve.height() / 2 + cue.height() / 2 - 20);
    m_cue->show();
    m_cue->raise();
  } else {
    m_cue->hide();
  }
}

void CPolicyGroupDlg::AdjustEdge(bool show) {
  // Made at the first use and kept for later ones.
  if (!m_edgeLine) m_edgeLine = std::make_unique<CEdgeDlg>(this);
  m_edgeLine->ShowBar(show);
}

void CPolicyGroupDlg::LayoutPanes() {
  // A minimised window is left alone, so its size cannot reach the clamp and change the stored
  // pane height.
  if (!m_bLayoutReady || isMinimized()) return;
  // The clamped height is stored, so the next layout starts from it and not from the height
  // before.
  m_nLowerPaneHeight = CombinationWindow_ClampLower(m_nLowerPaneHeight, height());
  m_rects = CombinationWindow_Layout({0, 0, width(), height()}, m_nLowerPaneHeight);
  // The order must match that of m_rects, which is used by index.
  QWidget* panes[] = {m_stats, m_curve, m_udEdge, m_listTab, m_lrEdge, m_detailTab};
  for (std::size_t i = 0; i < 6; ++i) panes[i]->setGeometry(ToQRect(m_rects[i]));
  // The curve may have moved or changed size, so the cue is placed again, or hidden if it no
  // longer fits.
  if (m_model && m_model->Running()) ShowBusyCue(true);
}

void CPolicyGroupDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutPanes();
}

// QDialog would press a default button on Enter and close on Escape. Swallowing these keys here
// means that Enter in the size field starts nothing and Escape does not end a run.
void CPolicyGroupDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CPolicyGroupDlg::closeEvent(QCloseEvent* event) {
  // The timer stops first, so no further tick polls a model that has been closed.
  m_timer->stop();
  if (m_model) m_model->Close();
  QDialog::closeEvent(event);
}

// accept() and reject() end up here, so the same stop and close are needed as in closeEvent; when
// both run, the second pass repeats them.
void CPolicyGroupDlg::done(int result) {
  m_timer->stop();
  if (m_model) m_model->Close();
  QDialog::done(result);
}
