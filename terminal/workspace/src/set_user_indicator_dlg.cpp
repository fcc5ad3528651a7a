/*
 * Lets the user pick indicators a category at a time: the tree on the left offers them, the list
 * on the right shows the chooser's working names. The dialog keeps no copy of the choice; each
 * button calls the chooser, shows any message it returns and refills the list from it. Confirming
 * calls the chooser's Accept before closing, while cancelling just rejects the dialog.
 */
#include "workspace/set_user_indicator_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/prompt.h"

CSetUserIndicatorDlg::CSetUserIndicatorDlg(IndicatorChooser& chooser, QWidget* parent)
    : QDialog(parent), m_chooser(chooser) {
  setWindowTitle("设置常用指标");
  resize(640, 480);
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_list = new QListWidget(this);
  m_list->setMinimumWidth(220);
  auto* listHeader = new QLabel("指标", this);

  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  for (const char* text : {"选入>>", "<<选出", "上移", "下移", "新建", "修改", "删除"}) {
    auto* b = new QPushButton(text, this);
    // The caption doubles as the object name by which Button finds the widget. Changing a caption
    // here without changing the matching Button call makes findChild return null, and that connect
    // fails.
    b->setObjectName(text);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("确定");
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("取消");
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* right = new QVBoxLayout;
  right->addWidget(listHeader);
  right->addWidget(m_list, 1);
  right->addLayout(bottom);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_tree, 1);
  layout->addLayout(buttons);
  layout->addLayout(right, 1);

  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
    // A category root gives an empty category, so clicking one leaves the list as it was.
    const std::string category = SelectedCategory();
    if (!category.empty()) FillList(category);
  });
  connect(Button("选入>>"), &QPushButton::clicked, this, [this] {
    const QTreeWidgetItem* item = m_tree->currentItem();
    const std::string category = SelectedCategory();
    // Add is called whatever is selected: with a root current, the category is empty and the name
    // is the root's own text. The chooser's answer decides what the user is told.
    Tell(m_chooser.Add(category, item ? item->text(0).toStdString() : std::string()));
    if (!category.empty()) FillList(category);
  });
  // The second argument is how far the selection follows the row: 0 for a removal, -1 for up, 1
  // for down.
  connect(Button("<<选出"), &QPushButton::clicked, this, [this] { RowCommand(&IndicatorChooser::Remove, 0); });
  connect(Button("上移"), &QPushButton::clicked, this, [this] { RowCommand(&IndicatorChooser::MoveUp, -1); });
  connect(Button("下移"), &QPushButton::clicked, this, [this] { RowCommand(&IndicatorChooser::MoveDown, 1); });
  for (const char* text : {"新建", "修改", "删除"}) {
    connect(Button(text), &QPushButton::clicked, this, [this] { Tell("暂未实现,敬请期待！"); });
  }
  connect(ok, &QPushButton::clicked, this, [this] {
    m_chooser.Accept();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  FillTree();
}

QPushButton* CSetUserIndicatorDlg::Button(const char* text) const { return findChild<QPushButton*>(text); }

// The category is the text of the current item's parent, so a root and an empty selection both
// give an empty string.
std::string CSetUserIndicatorDlg::SelectedCategory() const {
  const QTreeWidgetItem* item = m_tree->currentItem();
  return item && item->parent() ? item->parent()->text(0).toStdString() : std::string();
}

// Runs one chooser edit on the current row, which is -1 when none is selected. A message ends the
// command. Otherwise the names before and after are compared, and the list is refilled when they
// differ: moving row 2 up selects row 1 again, so repeated clicks keep moving the same indicator.
void CSetUserIndicatorDlg::RowCommand(RowEdit edit, int shift) {
  const std::string category = SelectedCategory();
  const int row = m_list->currentRow();
  const std::vector<std::string> before = m_chooser.WorkingNames(category);
  const std::string message = (m_chooser.*edit)(category, row);
  if (!message.empty()) return Tell(message);
  if (m_chooser.WorkingNames(category) == before) return;  // nothing moved: the selection stays
  FillList(category, shift != 0 ? row + shift : -1);
}

void CSetUserIndicatorDlg::FillTree() {
  m_tree->clear();
  for (const auto& [category, names] : m_chooser.Tree()) {
    auto* root = new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(category)});
    for (const std::string& name : names) new QTreeWidgetItem(root, QStringList{QString::fromStdString(name)});
    root->setExpanded(true);
  }
}

// Clearing the list loses its selection, so a caller that wants a row selected must pass it; a
// negative select sets none.
void CSetUserIndicatorDlg::FillList(const std::string& category, int select) {
  m_list->clear();
  for (const std::string& name : m_chooser.WorkingNames(category)) m_list->addItem(QString::fromStdString(name));
  if (select >= 0) m_list->setCurrentRow(select);
}

void CSetUserIndicatorDlg::Tell(const std::string& message) {
  if (!message.empty()) Prompt_MessageBox(this, message, "温馨提示", MB_OK | MB_ICONEXCLAMATION);
}
