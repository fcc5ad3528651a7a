// The strategy picker.
#include "workspace/select_index_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/indicators.h"
#include "marketdata/contracts.h"

// Labels go by position, not by kind: the first group of kind 4 or 5 gets the first label, the
// second gets the second, and the loop stops at a third. The result keeps the order of the groups.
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

std::string UserDescription(const std::string& displayName) {
  std::string description;
  File_GetIndicatorField(displayName, description, CFuturesInstrumentInfo::GetUserId());
  return description;
}

}  // namespace

CSelectIndexDlg::CSelectIndexDlg(QWidget* parent) : CSelectIndexDlg(UserCatalogue(), parent) {}

// An empty describe falls back to UserDescription, which reads the field for the current user id;
// a caller can pass its own groups and describe function to fill the dialog from elsewhere.
CSelectIndexDlg::CSelectIndexDlg(std::vector<IndicatorEntry> groups, QWidget* parent, Describe describe)
    : QDialog(parent), m_groups(std::move(groups)), m_describe(describe ? std::move(describe) : UserDescription) {
  setObjectName("CSelectIndexDlg");
  setWindowTitle(kTitle);
  resize(420, 480);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("indexTree");
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  auto* pane = new QGroupBox("说明", this);
  m_description = new QPlainTextEdit(pane);
  m_description->setObjectName("indexDescription");
  m_description->setReadOnly(true);
  m_description->setFixedHeight(84);
  auto* paneLayout = new QVBoxLayout(pane);
  paneLayout->setContentsMargins(6, 4, 6, 6);
  paneLayout->addWidget(m_description);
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
  all->addWidget(m_tree, 1);
  all->addWidget(pane);
  all->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
  // Connected before Build, so the selections Build makes already run ShowDescription.
  QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { ShowDescription(); });
  Build();
}

// A strategy is an item with a parent. A root or an empty selection blanks the pane, so no earlier
// description stays beside it.
void CSelectIndexDlg::ShowDescription() {
  const QTreeWidgetItem* item = m_tree->currentItem();
  const bool strategy = item != nullptr && item->parent() != nullptr;
  m_description->setPlainText(strategy ? item->toolTip(0) : QString());
}

// Each description is fetched once here and kept as the child's tooltip, which ShowDescription
// reads back. Moving the selection therefore costs no further lookup, but a description changed
// later is not seen until the dialog is built again.
void CSelectIndexDlg::Build() {
  for (const SelectIndexRoot& root : SelectIndex_Roots(m_groups)) {
    auto* item = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(root.label)});
    for (const std::string& name : root.strategies) {
      auto* child = new QTreeWidgetItem(item, QStringList{QString::fromStdString(name)});
      child->setToolTip(0, QString::fromStdString(m_describe(name)));
    }
    // Runs for each root, so the last one ends up current. As a root is not a strategy, the OK
    // button does nothing until the user picks a child.
    m_tree->setCurrentItem(item);
    item->setExpanded(true);
  }
}

// Serves the button and the double click alike. On a root it returns with the dialog still open,
// so accept() implies that m_strName holds a strategy's name.
void CSelectIndexDlg::OnOK() {
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr || item->parent() == nullptr) return;
  m_strName = item->text(0).toStdString();
  accept();
}
