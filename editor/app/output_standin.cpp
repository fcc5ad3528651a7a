// Stand-in of the build output pane (see output_standin.h).
#include "output_standin.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

// Shows a build report as a docked list and turns a double-click on a row into calls on the
// OutputTarget. No copy of the report is kept: the click reads name and line back from the row's
// cells, so the header, InsertRow and the click handler must agree on the column order. The target
// is held by reference and must outlive the pane.
COutputWnd::COutputWnd(OutputTarget& target, QWidget* parent)
    : QDockWidget(QStringLiteral("输出"), parent), m_target(target), m_list(new QTreeWidget) {
  setObjectName("COutputWnd");
  auto* tabs = new QTabWidget;
  tabs->setTabPosition(QTabWidget::South);
  m_list->setObjectName("outputList");
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"描述", "行号", "名称", "类型"});
  m_list->setColumnWidth(0, 400);
  m_list->setColumnWidth(1, 50);
  m_list->setColumnWidth(2, 80);
  m_list->setColumnWidth(3, 80);
  tabs->addTab(m_list, QStringLiteral("生成"));
  setWidget(tabs);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    const std::string name = item->text(2).toStdString();
    const int line = item->text(1).toInt();
    // A strategy that is not open is only opened; the row's line is not used then.
    if (!m_target.IsOpen(name)) return m_target.Open(name);
    if (line >= 1 && line <= m_target.LineCount(name)) m_target.GoToLine(name, line);
    m_target.Activate(name);
  });
}

void COutputWnd::ShowReport(const BuildReport& report) {
  Clear();
  // Walks backwards because InsertRow puts each row on top: A, B, C go in as C, B, A and read A,
  // B, C.
  for (auto it = report.rows.rbegin(); it != report.rows.rend(); ++it) InsertRow(*it);
}

void COutputWnd::InsertRow(const OutputRow& row) {
  const QString kind = row.kind == 3 ? "策略指标" : row.kind == 4 ? "策略模型" : "";
  m_list->insertTopLevelItem(0, new QTreeWidgetItem({QString::fromStdString(row.description),
                                                     QString::number(row.line), QString::fromStdString(row.name),
                                                     kind}));
}

void COutputWnd::Clear() { m_list->clear(); }
