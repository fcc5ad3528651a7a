// The multi-period indicator page (see import_info_dlg.h).
#include "library/import_info_dlg.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <vector>

#include "controls/grid_bases.h"
#include "editor/shell/import_registry.h"

CDlgImportInfo::CDlgImportInfo(ImportIndicatorRegistry* imports, QWidget* parent)
    : QWidget(parent), m_imports(imports) {
  setObjectName("CDlgImportInfo");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  m_grid = new CReGridCtrl(this);
  m_grid->setObjectName("importGrid");
  m_grid->SetFixedRowCount(1);
  m_grid->SetEditable(false);
  m_grid->verticalHeader()->hide();
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setColumnCount(4);
  m_grid->setHorizontalHeaderLabels({"名称", "周期", "引用名", "输入参数"});
  // The four columns share the page's width: no column runs off its edge.
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  layout->addWidget(m_grid);
  UpdateImportInfo();
}

void CDlgImportInfo::UpdateImportInfo() {
  std::vector<ImportIndicatorRecord> list;
  if (m_imports) m_imports->ImportInfo_GetActiveList(list);
  m_grid->clearContents();
  m_grid->setRowCount(static_cast<int>(list.size()));
  for (int r = 0; r < static_cast<int>(list.size()); ++r) {
    m_grid->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(list[r].name)));
    m_grid->setItem(r, 3, new QTableWidgetItem(QString::fromStdString(list[r].paramText).simplified()));
  }
}
