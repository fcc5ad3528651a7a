// The strategy library window (see policy_manager2_dlg.h).
#include "store/policy_manager2_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "marketdata/contracts.h"
#include "ui/prompt.h"

namespace {

void AddChildren(QTreeWidgetItem* item, const PolicyTreeNode& node) {
  for (const auto& child : node.children) {
    auto* childItem = new QTreeWidgetItem(item, QStringList(QString::fromStdString(child.text)));
    AddChildren(childItem, child);
  }
}

}  // namespace

CPolicyManager2Dlg::CPolicyManager2Dlg(QWidget* parent, PolicyTreeServices services)
    : QDialog(parent), m_services(std::move(services)) {
  setObjectName("CPolicyManager2Dlg");
  setWindowTitle("策略管理库");
  const std::string userId = CFuturesInstrumentInfo::GetUserId();
  if (!m_services.deleteStrategy) {
    m_services = PolicyTreeModel::UserServices(
        userId,
        [this](const std::string& text, const std::string& caption) {
          return Prompt_MessageBox(this, text, caption, MB_OKCANCEL) == IDOK;
        },
        [this](const std::string& text) { Prompt_MessageBox(this, text, "提示"); });
  }
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("tree8251");
  m_tree->setHeaderHidden(true);
  // Long strategy names stay whole: the column takes their width, the tree scrolls sideways.
  m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_tree->header()->setStretchLastSection(false);
  // A selected item: 0xC56A31 (blue), white text.
  m_tree->setStyleSheet("QTreeWidget::item:selected { background: #316AC5; color: white; }");
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("button8252");
  ok->hide();
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("button8253");
  m_delete = new QPushButton("删除", this);
  m_delete->setObjectName("button1092");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_delete);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tree);
  layout->addLayout(buttons);
  resize(400, 520);

  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    m_tree->setCurrentItem(item);
    OnDblClick();
  });
  connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_selectedName.clear();
    done(0);
  });

  m_model.Load(userId);
  Refill({0});
}

void CPolicyManager2Dlg::Refill(const PolicyTreePath& select) {
  m_tree->clear();
  for (const auto& root : m_model.Roots()) {
    auto* item = new QTreeWidgetItem(m_tree, QStringList(QString::fromStdString(root.text)));
    AddChildren(item, root);
  }
  m_tree->expandAll();
  QTreeWidgetItem* chosen = nullptr;
  for (std::size_t i = 0; i < select.size(); ++i) {
    const int index = select[i];
    QTreeWidgetItem* next = i == 0 ? m_tree->topLevelItem(index) : (chosen ? chosen->child(index) : nullptr);
    if (!next) break;
    chosen = next;
  }
  if (chosen) m_tree->setCurrentItem(chosen);
  m_tree->scrollToTop();
}

PolicyTreePath CPolicyManager2Dlg::SelectedPath() const {
  PolicyTreePath path;
  for (QTreeWidgetItem* item = m_tree->currentItem(); item; item = item->parent()) {
    QTreeWidgetItem* parent = item->parent();
    path.insert(path.begin(), parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item));
  }
  return path;
}

void CPolicyManager2Dlg::OnDblClick() {
  m_selectedName = m_model.Pick(SelectedPath());
  if (!m_selectedName.empty()) done(0);
}

void CPolicyManager2Dlg::OnDelete() {
  const PolicyTreePath path = SelectedPath();
  const PolicyTreePath next = m_model.Delete(path, m_services);
  Refill(next.empty() ? path : next);
}
