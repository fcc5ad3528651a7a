/*
 * Shows the fired alerts in a grid with two tabs, one for price alerts and one for the radar. The
 * rows, the selection and the active tab live in m_view: user actions go to it, and Repaint copies
 * its state back into the grid. m_bSettingTab is raised while code moves the tab or the current
 * cell, so that those signals are not taken for the user's choice. Closing hides the window and
 * keeps the object for the next showing.
 */
#include "alerts/alert_list_dlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "controls/grid_bases.h"
#include "ui/prompt.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"

namespace {
// Takes 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0.
QColor Rgb(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

CAlertListDlg::CAlertListDlg(QWidget* parent, AlertLists& lists, AlertEngine& engine)
    : QDialog(parent), m_view(lists, engine) {
  setObjectName("CAlertListDlg");
  setWindowTitle("已触发预警列表");
  setFont(ToQFont(CPublicDefine::GetInstance().GetFont(90)));
  m_tabs = new QTabBar(this);
  m_tabs->addTab(AlertListView::TabLabel(AlertListView::kPriceTab));
  m_tabs->addTab(AlertListView::TabLabel(AlertListView::kRadarTab));
  m_tabs->setExpanding(false);
  m_grid = new CNoteListEx(this);
  m_grid->setColumnCount(AlertListView::kColumns);
  QStringList header;
  for (int c = 0; c < AlertListView::kColumns; ++c) header << AlertListView::HeaderText(c);
  m_grid->setHorizontalHeaderLabels(header);
  m_grid->SetFixedRowCount(1);
  m_grid->SetEditable(false);
  m_grid->setShowGrid(false);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setTextElideMode(Qt::ElideRight);
  m_grid->setWordWrap(false);
  m_grid->verticalHeader()->setDefaultSectionSize(CPublicDefine::GetInstance().RowHeight());
  m_grid->horizontalHeader()->setFixedHeight(QFontMetrics(font()).height() + 15);
  m_grid->horizontalHeader()->setStretchLastSection(true);
  m_grid->setStyleSheet("QTableWidget { background: white; }");
  m_btnManage = new QPushButton("预警管理", this);
  m_btnRadar = new QPushButton(Q(m_view.RadarButtonText()), this);
  m_btnDelete = new QPushButton("删除", this);
  m_btnClear = new QPushButton("清列表", this);
  m_tabs->setObjectName("alertTabs");
  m_grid->setObjectName("alertGrid");
  m_btnManage->setObjectName("alertManage");
  m_btnRadar->setObjectName("alertRadar");
  m_btnDelete->setObjectName("alertDelete");
  m_btnClear->setObjectName("alertClear");
  // 预警管理 and 关闭雷达 share one place: one shows per tab.
  auto* place = new QWidget(this);
  m_tabButtons = new QStackedLayout(place);
  m_tabButtons->setContentsMargins(0, 0, 0, 0);
  m_tabButtons->addWidget(m_btnManage);
  m_tabButtons->addWidget(m_btnRadar);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(place);
  buttons->addStretch(1);
  buttons->addWidget(m_btnDelete);
  buttons->addWidget(m_btnClear);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(m_tabs);
  layout->addWidget(m_grid, 1);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // Stays disabled until SetOpenManage supplies something to open.
  m_btnManage->setEnabled(false);
  resize(520, 320);

  // Connected after both tabs were added: the tab bar signals a change when its first tab goes in,
  // and that would count as the user's pick and pin the tab.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
    if (m_bSettingTab) return;
    m_view.UserSelectsTab(tab);
    ShowTabButtons();
    Repaint();
  });
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!m_bSettingTab) m_view.Select(row);
  });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DoubleClickRow(row); });
  connect(m_btnDelete, &QPushButton::clicked, this, [this] {
    // A text comes back when no row is selected. Otherwise the view has already removed the record
    // and reloaded, and the grid only has to be redrawn.
    const std::string text = m_view.DeleteSelected();
    if (!text.empty()) {
      if (m_prompt) m_prompt(text);
      else Prompt_MessageBox(this, text, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
    }
    Repaint();
  });
  connect(m_btnClear, &QPushButton::clicked, this, [this] {
    m_view.ClearActive();
    Repaint();
  });
  connect(m_btnRadar, &QPushButton::clicked, this, [this] { m_btnRadar->setText(Q(m_view.ToggleRadar())); });
  connect(m_btnManage, &QPushButton::clicked, this, [this] {
    if (m_openManage) m_openManage();
  });
  ShowTabButtons();
  // Repaint draws what the view already holds, so the rows must be loaded first.
  m_view.Refresh();
  Repaint();
}

void CAlertListDlg::SetOpenManage(std::function<void()> open) {
  m_openManage = std::move(open);
  m_btnManage->setEnabled(static_cast<bool>(m_openManage));
}

void CAlertListDlg::ShowAlerts(int kind) {
  m_view.ShowAlerts(kind);
  // Without the guard, setCurrentIndex would run the currentChanged handler and UserSelectsTab
  // would pin the tab, so later alerts could no longer switch it.
  m_bSettingTab = true;
  m_tabs->setCurrentIndex(m_view.ActiveTab());
  m_bSettingTab = false;
  ShowTabButtons();
  Repaint();
}

void CAlertListDlg::ShowTabButtons() {
  const bool radar = m_view.ActiveTab() == AlertListView::kRadarTab;
  m_tabButtons->setCurrentWidget(radar ? m_btnRadar : m_btnManage);
}

void CAlertListDlg::Repaint() {
  // Removing rows and setting the current cell can emit currentCellChanged, which would overwrite
  // the view's selection before it is read further down.
  m_bSettingTab = true;
  const int rows = m_view.RowCount();
  m_grid->clearSelection();
  m_grid->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const QColor color = Rgb(m_view.RowColor(r));
    for (int c = 0; c < AlertListView::kColumns; ++c) {
      QTableWidgetItem* item = m_grid->item(r, c);
      // Cells are created once and then reused; setItem hands the item to the table, which deletes
      // it when its row goes.
      if (!item) {
        item = new QTableWidgetItem;
        m_grid->setItem(r, c, item);
      }
      item->setText(Q(m_view.CellText(r, c)));
      item->setForeground(color);
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  if (m_view.Selected() >= 0) {
    m_grid->setCurrentCell(m_view.Selected(), 0);
    m_grid->selectRow(m_view.Selected());
  } else {
    m_grid->setCurrentCell(-1, -1);
  }
  m_bSettingTab = false;
  LayOutColumns();
}

// Columns 0 and 1 take the wider of their padded heading and a padded sample text, and the last
// column stretches. A heading of 42 pixels and a sample of 84 give max(62, 96) = 96.
void CAlertListDlg::LayOutColumns() {
  const QFontMetrics metrics(font());
  const int name = metrics.horizontalAdvance("合约名") + 20;
  const int time = metrics.horizontalAdvance("报警时间") + 20;
  // The name column holds at least a contract's name.
  m_grid->setColumnWidth(0, std::max(name, metrics.horizontalAdvance("螺纹钢2505") + 12));
  m_grid->setColumnWidth(1, std::max(time, metrics.horizontalAdvance("00:00:00") + 12));
}

void CAlertListDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutColumns();
}

void CAlertListDlg::DoubleClickRow(int gridRow) {
  // The row counts from 0 without the header, as the view's rows do. A row outside the list posts
  // nothing and leaves m_lastPair as it was.
  if (!m_view.DoubleClicked(gridRow, m_lastPair)) return;
  WindowBus::Instance().Post("main", WindowMessage(WND_NOTIFY, kAlertShowContract, {}, m_lastPair));
}

void CAlertListDlg::closeEvent(QCloseEvent* event) {
  m_view.Closed();
  // A window hidden while minimized would keep that state and come back minimized.
  if (isMinimized()) showNormal();
  hide();
  event->ignore();
}
