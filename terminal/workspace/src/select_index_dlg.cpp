// The strategy picker.
#include "workspace/select_index_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "marketdata/contracts.h"

std::vector<SelectIndexRoot> SelectIndex_Roots(const std::vector<IndicatorEntry>& groups) {
  static const char* const kLabels[] = {"下载的策略", "自编的策略"};
  std::vector<SelectIndexRoot> roots;
  for (const IndicatorEntry& g : groups) {
    if (g.kind != 4 && g.kind != 5) continue;
    if (roots.size() == std::size(kLabels)) break;
    SelectIndexRoot root{kLabels[roots.size()], {}};
    for (const IndicatorFileInfo& i : g.list) root.strategies.push_back(i.displayName);
    roots.push_back(std::move(root));
  }
  return roots;
}

namespace {

std::vector<IndicatorEntry> UserCatalogue() {
  std::vector<IndicatorEntry> groups;
  File_GetAllIndicators(groups, CFuturesInstrumentInfo::GetUserId());
  return groups;
}

}  // namespace

CSelectIndexDlg::CSelectIndexDlg(QWidget* parent) : CSelectIndexDlg(UserCatalogue(), parent) {}

CSelectIndexDlg::CSelectIndexDlg(std::vector<IndicatorEntry> groups, QWidget* parent)
    : QDialog(parent), m_groups(std::move(groups)) {
  setObjectName("CSelectIndexDlg");
  setWindowTitle("指标");
  resize(320, 420);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("indexTree");
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("indexOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("indexCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(m_tree);
  all->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
  Build();
}

void CSelectIndexDlg::Build() {
  for (const SelectIndexRoot& root : SelectIndex_Roots(m_groups)) {
    auto* item = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(root.label)});
    for (const std::string& name : root.strategies) new QTreeWidgetItem(item, QStringList{QString::fromStdString(name)});
    m_tree->setCurrentItem(item);
    item->setExpanded(true);
  }
}

void CSelectIndexDlg::OnOK() {
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr || item->parent() == nullptr) return;
  m_strName = item->text(0).toStdString();
  accept();
}
