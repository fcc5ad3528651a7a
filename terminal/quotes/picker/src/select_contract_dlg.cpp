// The single-contract picker window: see select_contract_dlg.h.
#include "picker/select_contract_dlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "picker_tree_view.h"
#include "ui/window_bus.h"

namespace {

// Shows a ContractPickerModel in a window and feeds the user's actions back to it; the picking
// rules are asked of the model. Build makes the widgets and connects them, and the first show
// starts the model. After an action the window is drawn again from the model: ShowTree when the
// tree may have changed, which ends in ShowModel, or ShowModel alone for the list and the boxes.
// While they draw, m_showing is set so that the widgets' own signals are not taken for user input.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The position is the PickerKind value: Build and ShowModel cast the index to that type, so both
// arrays have to keep the order of the enum.
const char* const kBoxCaptions[6] = {"全部", "主力合约", "非主力合约", "交割月合约", "连续合约", "指数"};
// Object names, for drive files.
const char* const kBoxNames[6] = {"all", "main", "nonmain", "delivery", "continuous", "index"};

}  // namespace

// The parent is not handed to QDialog, so no Qt parent deletes this window.
CSelectContractDlg::CSelectContractDlg(int listMode, bool resolveAlias, bool closeOnOk, QWidget* /*ignored*/,
                                       PickerBuild build)
    : CSelectContractDlg(std::make_unique<ContractPickerModel>(listMode, resolveAlias, closeOnOk, build)) {}

// Build asks the model for its caption, kinds and build, so the model has to be in place first.
CSelectContractDlg::CSelectContractDlg(std::unique_ptr<ContractPickerModel> model) : m_model(std::move(model)) {
  Build();
}

CSelectContractDlg::~CSelectContractDlg() = default;

void CSelectContractDlg::Build() {
  setObjectName("CSelectContractDlg");
  setWindowTitle(Q(m_model->Caption()));
  auto* top = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("代码查询：")));
  m_search = new QLineEdit;
  m_search->setObjectName("code");
  m_search->setPlaceholderText(QStringLiteral("可输入中文查询，如：橡胶"));
  searchRow->addWidget(m_search, 1);
  top->addLayout(searchRow);

  auto* body = new QHBoxLayout;
  m_tree = new QTreeWidget;
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setMinimumWidth(140);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A selected item keeps its look while the focus is elsewhere.
  m_tree->setStyleSheet("QTreeWidget::item:selected { background: rgb(51, 153, 255); color: white; }");
  body->addWidget(m_tree, 2);
  m_list = new QListWidget;
  m_list->setObjectName("list");
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumWidth(200);
  body->addWidget(m_list, 3);

  auto* side = new QVBoxLayout;
  for (int k = 0; k < 6; ++k) {
    m_boxes[k] = new QCheckBox(QString::fromUtf8(kBoxCaptions[k]));
    m_boxes[k]->setObjectName(kBoxNames[k]);
    side->addWidget(m_boxes[k]);
    const auto kind = static_cast<PickerKind>(k);
    m_boxes[k]->setVisible(m_model->IsKindShown(kind));
    // clicked is sent for user clicks and not for setChecked. Qt has flipped the box by then, and
    // ShowModel sets it to what the model decided, so a box the model keeps on turns on again.
    connect(m_boxes[k], &QCheckBox::clicked, this, [this, kind] {
      if (m_showing) return;
      m_model->ClickKind(kind);
      ShowModel();
    });
  }
  side->addStretch(1);
  auto* clear = new QPushButton(QStringLiteral("清空已选合约"));
  // Push buttons in a dialog are autoDefault from the start and would take Enter when focused;
  // switching it off leaves Enter to the OK button.
  clear->setAutoDefault(false);
  side->addWidget(clear);
  if (m_model->Build() == PickerBuild::Replay) {
    auto* add = new QPushButton(QStringLiteral("添加到已选"));
    add->setAutoDefault(false);
    side->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] {
      if (m_model->AddToSelected()) ShowTree();
    });
  }
  m_ok = new QPushButton(QStringLiteral("确定"));
  m_ok->setObjectName("ok");
  m_ok->setDefault(true);
  side->addWidget(m_ok);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  cancel->setObjectName("cancel");
  cancel->setAutoDefault(false);
  side->addWidget(cancel);
  body->addLayout(side);
  top->addLayout(body, 1);
  resize(560, 420);

  // Runs for each change of the text, including setText from showEvent and eventFilter, which is
  // how those two start a search.
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (m_showing) return;
    m_model->Search(text.toStdString());
    ShowTree();
  });
  // Clearing and filling the tree also changes the current item; without the check this would
  // overwrite the selection being drawn.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!m_showing) OnTreeItem(item);
  });
  connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CSelectContractDlg::OnTreeMenu);
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_showing) m_model->SetHighlight(row);
  });
  // The first press of the double click has made the row current, so the model already has the
  // highlight.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnConfirm(); });
  connect(m_ok, &QPushButton::clicked, this, &CSelectContractDlg::OnConfirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear, &QPushButton::clicked, this, [this] {
    if (m_model->ClearSelected()) ShowTree();
  });
  m_tree->installEventFilter(this);
  m_list->installEventFilter(this);
  m_search->installEventFilter(this);
}

void CSelectContractDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window shown again keeps its model, selection and search text.
  if (m_started) return;
  m_started = true;
  m_model->Start();
  ShowTree();
  const std::string initial = m_model->InitialSearchText();
  // The letter that opened the picker is in the search box before anything
  // else is typed, so keys that follow it add to it.
  if (!initial.empty()) {
    // Set before setFocus, because the filter looks at it when the focus arrives.
    m_keepInitial = true;
    m_search->setText(Q(initial));
    m_search->setFocus();
  }
}

void CSelectContractDlg::ShowTree() {
  m_showing = true;
  const auto [root, child] = m_model->Selection();
  // Just the selected root is expanded; the others are closed on each refill.
  QTreeWidgetItem* current =
      Picker_FillTree(*m_tree, m_model->Tree(), root, child, [root = root](int r) { return r == root; });
  if (current) {
    m_tree->setCurrentItem(current);
    m_tree->scrollToItem(current);
  }
  m_showing = false;
  ShowModel();
}

void CSelectContractDlg::ShowModel() {
  // Clearing the list reports row -1, which would wipe the highlight before it is read below.
  m_showing = true;
  m_list->clear();
  for (const std::string& text : m_model->List()) m_list->addItem(Q(text));
  if (m_model->Highlight() >= 0) {
    m_list->setCurrentRow(m_model->Highlight());
    m_list->scrollToItem(m_list->currentItem());
  }
  for (int k = 0; k < 6; ++k) m_boxes[k]->setChecked(m_model->IsChecked(static_cast<PickerKind>(k)));
  m_showing = false;
}

// A root is given as (row, -1), a child as (root row, child row), and no item as (-1, -1). Only
// the list and boxes are redrawn: refilling the tree here would delete its items while it is still
// reporting the change.
void CSelectContractDlg::OnTreeItem(QTreeWidgetItem* item) {
  if (!item) {
    m_model->SelectNode(-1, -1);
  } else if (QTreeWidgetItem* parent = item->parent()) {
    m_model->SelectNode(m_tree->indexOfTopLevelItem(parent), parent->indexOfChild(item));
  } else {
    m_model->SelectNode(m_tree->indexOfTopLevelItem(item), -1);
  }
  ShowModel();
}

void CSelectContractDlg::OnTreeMenu(const QPoint& at) {
  QTreeWidgetItem* item = m_tree->itemAt(at);
  if (!item) return;
  // Makes the clicked item current, which runs OnTreeItem, so the model follows before the menu
  // opens.
  m_tree->setCurrentItem(item);
  QTreeWidgetItem* parent = item->parent();
  if (!parent || parent->text(0) != QString::fromUtf8(kRecentBranch)) return;
  // The row is taken before exec, which runs its own event loop.
  const int child = parent->indexOfChild(item);
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("删除品种"));
  if (menu.exec(m_tree->viewport()->mapToGlobal(at)) != remove) return;
  m_model->DeleteSelectedVariety(child);
  ShowTree();
}

// Stay leaves the window open without further action. NotifyParent also leaves it open and sends
// the chosen contract to m_notify, if that is set.
void CSelectContractDlg::OnConfirm() {
  switch (m_model->Confirm()) {
    case PickerOutcome::Stay:
      return;
    case PickerOutcome::Close:
      accept();
      return;
    case PickerOutcome::NotifyParent:
      if (m_notify) WindowBus::Instance().Send(m_notify, WindowMessage(WND_NOTIFY, 22, {}, m_model->GetSelectedContract()));
      return;
  }
}

bool CSelectContractDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_search && event->type() == QEvent::FocusIn && m_keepInitial) {
    // The window's first focus selects the whole text; the opening letter
    // stays and the next key adds to it.
    m_keepInitial = false;
    // The delay lets the search box handle this focus event first; end(false) then drops the
    // selection and puts the cursor behind the letter.
    QTimer::singleShot(0, this, [this] { m_search->end(false); });
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == m_search) {
    // Returning false lets the search box see the key as well; only the focus moves.
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) m_list->setFocus();
    return false;
  }
  if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
    m_search->setFocus();
    return false;
  }
  const int k = key->key();
  QString add;
  // Built from the key code, so Shift makes no difference: Key_B is one above Key_A and gives "b".
  if (k >= Qt::Key_A && k <= Qt::Key_Z) add = QChar('a' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) add = QChar('0' + (k - Qt::Key_0));
  if (add.isEmpty()) return false;
  m_search->setText(m_search->text() + add);
  m_search->setCursorPosition(static_cast<int>(m_search->text().size()));
  m_search->setFocus();
  // The key ends here, so the list or tree does not also use it to jump to an item starting with
  // that letter.
  return true;
}
