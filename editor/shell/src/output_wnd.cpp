#include "editor/shell/output_wnd.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

#include "ui/prompt.h"

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

COutputList::COutputList(OutputRows& rows, OutputTarget& target, QWidget* parent)
    : CReportList(parent), m_rows(rows), m_target(target) {
  setObjectName("outputList");
  std::vector<std::string> titles;
  std::vector<int> widths;
  for (const OutputColumn& column : kOutputColumns) {
    titles.emplace_back(column.title);
    widths.push_back(column.width);
  }
  SetColumns(titles, widths, kLeft);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(kLeft);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { m_rows.DoubleClick(row, m_target); });
}

void COutputList::Refill() {
  setRowCount(0);
  for (int r = 0; r < m_rows.Count(); ++r) PutListRow(r);
}

void COutputList::PutListRow(int index) {
  PutRow(index, m_rows.Texts(index), kLeft);
  // A description wider than its column is read whole in its tool tip.
  if (QTableWidgetItem* description = item(index, 0)) description->setToolTip(description->text());
}

void COutputList::contextMenuEvent(QContextMenuEvent* event) {
  if (m_menu) m_menu->deleteLater();
  m_menu = new QMenu(this);
  m_menu->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_menu->addAction("复制(&C)"), &QAction::triggered, this, [this] { OnEditCopy(); });
  connect(m_menu->addAction("清除(&C)"), &QAction::triggered, this, [this] { OnEditClear(); });
  m_menu->addSeparator();
  connect(m_menu->addAction("隐藏(&H)"), &QAction::triggered, this, [this] { OnViewOutput(); });
  m_menu->popup(event->globalPos());
  setFocus();
  event->accept();
}

void COutputList::OnEditCopy() { Prompt_MessageBox(this, "复制输出", "", MB_OK); }

void COutputList::OnEditClear() {
  m_rows.Clear();
  Refill();
  repaint();
}

void COutputList::OnViewOutput() {
  QWidget* holder = parentWidget();
  while (holder && !qobject_cast<QDockWidget*>(holder)) holder = holder->parentWidget();
  if (!holder) return;
  if (auto* frame = qobject_cast<QMainWindow*>(holder->parentWidget())) frame->setFocus();
  holder->hide();
}

COutputWnd::COutputWnd(OutputTarget& target, QWidget* parent) : QDockWidget("输出", parent) {
  setObjectName("outputWnd");
  m_tabs = new QTabWidget(this);
  m_tabs->setTabPosition(QTabWidget::South);
  m_tabs->setDocumentMode(true);
  m_list = new COutputList(m_rows, target, m_tabs);
  m_tabs->addTab(m_list, "生成");
  setWidget(m_tabs);
}

void COutputWnd::ShowReport(const BuildReport& report) {
  m_rows.Show(report);
  m_list->Refill();
}

void COutputWnd::InsertRow(const OutputRow& row) {
  m_rows.Insert(row);
  m_list->PutListRow(0);
}

void COutputWnd::Clear() { m_list->OnEditClear(); }
