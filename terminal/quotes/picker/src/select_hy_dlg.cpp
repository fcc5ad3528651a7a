// The multi-contract picker window: see select_hy_dlg.h.
#include "picker/select_hy_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <string>

#include "marketdata/contracts.h"
#include "picker_tree_view.h"

namespace {

// Lets the user gather several contracts: a tree and a candidate list on the left, the chosen list
// on the right, and buttons between and below them. The window hands rows and clicks to a
// MultiPickModel and redraws from it with ShowTree, ShowCandidates and ShowChosen. SetData has to
// come before the first show, since Start makes the model from that data and does nothing without
// it. The chosen pairs go into the model at Start and come back to m_pairs on confirming.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The object name of a button, by its caption (what a drive presses).
QString ButtonName(const char* caption) {
  // The keys are strings, so a caption is matched by its text and not by its address. A caption
  // not in the table gives an empty object name.
  static const std::map<std::string, const char*> names = {
      {"选入>>", "hyMoveIn"}, {"<<选出", "hyMoveOut"}, {"全部选中", "hyAll"},   {"全部清除", "hyClear"},
      {"主力合约", "hyMain"}, {"非主力合约", "hyOthers"}, {"交割月合约", "hyDelivery"}, {"连续合约", "hyContinuous"},
      {"上移", "hyUp"},       {"下移", "hyDown"},        {"确定", "hyOk"},       {"取消", "hyCancel"}};
  const auto it = names.find(caption);
  return it == names.end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace

// Makes widgets and connections only; there is no model until Start.
CSelectHYDlg::CSelectHYDlg(QWidget* /*ignored*/) {
  setObjectName("CSelectHYDlg");
  setWindowTitle(QStringLiteral("新建自选列表"));
  auto* top = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("代码查询")));
  m_search = new QLineEdit;
  m_search->setObjectName("hySearch");
  m_search->installEventFilter(this);
  searchRow->addWidget(m_search, 1);
  left->addLayout(searchRow);
  auto* lists = new QHBoxLayout;
  m_tree = new QTreeWidget;
  m_tree->setObjectName("hyTree");
  m_tree->setHeaderHidden(true);
  m_tree->setMinimumWidth(150);
  m_tree->setStyleSheet("QTreeWidget::item:selected { background: rgb(51, 153, 255); color: white; }");
  lists->addWidget(m_tree, 1);
  m_candidates = new QListWidget;
  m_candidates->setObjectName("hyCandidates");
  m_candidates->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_candidates->setMinimumWidth(190);
  lists->addWidget(m_candidates, 1);
  left->addLayout(lists, 1);
  auto* kinds = new QHBoxLayout;
  left->addLayout(kinds);
  top->addLayout(left, 3);

  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  top->addLayout(middle);

  auto* right = new QVBoxLayout;
  // Not "已选合约": that is the tree's branch of recent contracts.
  right->addWidget(new QLabel(QStringLiteral("自选列表")));
  m_chosen = new QListWidget;
  m_chosen->setObjectName("hyChosen");
  m_chosen->setSelectionMode(QAbstractItemView::SingleSelection);
  m_chosen->setMinimumWidth(130);
  right->addWidget(m_chosen, 1);
  auto* order = new QHBoxLayout;
  right->addLayout(order);
  auto* closeRow = new QHBoxLayout;
  right->addLayout(closeRow);
  top->addLayout(right, 2);

  // Makes a button, adds it to the layout and to m_buttons, where Button finds it by caption. act
  // runs only when there is a model, so the actions below use m_model without a check of their
  // own.
  const auto button = [this](QBoxLayout* into, const char* caption, std::function<void()> act) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(ButtonName(caption));
    b->setAutoDefault(false);
    into->addWidget(b);
    m_buttons.push_back(b);
    connect(b, &QPushButton::clicked, this, [this, act = std::move(act)] {
      if (m_model) act();
    });
  };
  // The model is not told of each change of selection; the selected rows are read when a button
  // needs them.
  const auto highlighted = [this] {
    std::set<int> rows;
    for (QListWidgetItem* item : m_candidates->selectedItems()) rows.insert(m_candidates->row(item));
    m_model->SetHighlighted(std::move(rows));
  };
  // highlighted is captured by value, because the local is gone once the constructor returns.
  button(middle, "选入>>", [this, highlighted] {
    highlighted();
    m_model->MoveIn();
    ShowChosen();
    m_search->selectAll();  // the next typed search replaces this one
  });
  button(middle, "<<选出", [this] {
    // currentRow is -1 when no row is current, and that is passed on as it is. The window reports
    // the row just before the action, as no signal keeps the model up to date; the two order
    // buttons do the same.
    m_model->SetCurrentChosen(m_chosen->currentRow());
    m_model->RemoveCurrent();
    ShowChosen();
  });
  button(middle, "全部选中", [this] {
    m_candidates->selectAll();
    m_model->SelectAllAndMoveIn();
    ShowChosen();
  });
  button(middle, "全部清除", [this] {
    m_model->ClearChosen();
    ShowChosen();
  });
  middle->addStretch(1);
  // The numbers go to ListKind as they stand. ContractPickerData::AddKinds uses the same values as
  // mask bits, with 2 for main, 32 for delivery month and 64 for continuous.
  const std::pair<const char*, int> kindButtons[] = {{"主力合约", 2}, {"非主力合约", 1}, {"交割月合约", 32}, {"连续合约", 64}};
  for (const auto& [caption, bits] : kindButtons) {
    button(kinds, caption, [this, bits = bits] {
      m_model->ListKind(bits);
      ShowCandidates();
    });
  }
  button(order, "上移", [this] {
    m_model->SetCurrentChosen(m_chosen->currentRow());
    m_model->MoveUp();
    ShowChosen();
  });
  button(order, "下移", [this] {
    m_model->SetCurrentChosen(m_chosen->currentRow());
    m_model->MoveDown();
    ShowChosen();
  });
  button(closeRow, "确定", [this] {
    // Confirm comes before the pairs are read, and accept last, so the caller finds the result in
    // m_pairs. Cancel leaves m_pairs as it was.
    m_model->Confirm();
    m_pairs = m_model->ChosenPairs();
    accept();
  });
  button(closeRow, "取消", [this] { reject(); });
  resize(680, 440);

  // Needs no m_showing check, because no redraw changes the search text.
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!m_model) return;
    m_model->Search(text.toStdString());
    ShowTree();
  });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!m_showing && m_model) OnTreeItem(item);
  });
  // The two double-click handlers use m_model unchecked: the lists are filled from the model, so
  // an item to click on means there is one.
  connect(m_candidates, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_model->SetHighlighted({m_candidates->row(item)});
    m_model->MoveIn();
    ShowChosen();
  });
  connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_model->SetCurrentChosen(m_chosen->row(item));
    m_model->RemoveCurrent();
    ShowChosen();
  });
}

CSelectHYDlg::~CSelectHYDlg() = default;

// Keeps the pointer and no copy, so the data has to stay alive until Start has run at least. A
// call after Start does not change the model already made.
void CSelectHYDlg::SetData(const ContractPickerData* data, std::string userId) {
  m_data = data;
  m_userId = userId.empty() ? CFuturesInstrumentInfo::GetUserId() : std::move(userId);
}

// Compares the caption exactly and returns null when no button carries it.
QPushButton* CSelectHYDlg::Button(const QString& caption) const {
  for (QPushButton* b : m_buttons) {
    if (b->text() == caption) return b;
  }
  return nullptr;
}

// The pairs, maximum and callback are set before the model starts. A second call replaces the
// model with a new one that begins from m_pairs.
void CSelectHYDlg::Start() {
  if (!m_data) return;
  m_model = std::make_unique<MultiPickModel>(*m_data, m_userId);
  m_model->SetChosenPairs(m_pairs);
  m_model->SetMaximum(m_maximum);
  m_model->SetCallback(m_callback);
  m_model->Start();
  ShowTree();
  ShowChosen();
}

void CSelectHYDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Start may have been called before showing; a window shown again keeps its model and the
  // contracts chosen in it.
  if (!m_model) Start();
}

bool CSelectHYDlg::eventFilter(QObject* watched, QEvent* event) {
  // Coming back to the search box selects its text, so the next search replaces it.
  if (watched == m_search && event->type() == QEvent::FocusIn) m_search->selectAll();
  // The event is passed on in each case, so the box still gets its focus.
  return QDialog::eventFilter(watched, event);
}

void CSelectHYDlg::keyPressEvent(QKeyEvent* event) {
  // Enter does not confirm (the search box takes it), Escape still cancels.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void CSelectHYDlg::ShowTree() {
  m_showing = true;
  const auto [root, child] = m_model->Selection();
  const int expandedRoot = m_model->ExpandedRoot();
  QTreeWidgetItem* current = Picker_FillTree(*m_tree, m_model->Tree(), root, child,
                                             [root = root, expandedRoot](int r) { return r == expandedRoot || r == root; });
  if (current) m_tree->setCurrentItem(current);
  m_showing = false;
  ShowCandidates();
}

void CSelectHYDlg::ShowCandidates() {
  m_showing = true;
  m_candidates->clear();
  for (const std::string& text : m_model->Candidates()) m_candidates->addItem(Q(text));
  for (int row : m_model->Highlighted()) {
    // item gives null for a row beyond the list, and such a row is skipped.
    if (QListWidgetItem* item = m_candidates->item(row)) item->setSelected(true);
  }
  // With several rows highlighted, the view goes to the first of them.
  if (!m_model->Highlighted().empty()) m_candidates->scrollToItem(m_candidates->item(*m_model->Highlighted().begin()));
  m_showing = false;
}

// Clearing loses the current row, so it is set again from the model; after a move up or down this
// lets the next click act on the same contract.
void CSelectHYDlg::ShowChosen() {
  m_chosen->clear();
  for (const std::string& name : m_model->Chosen()) m_chosen->addItem(Q(name));
  if (m_model->CurrentChosen() >= 0) m_chosen->setCurrentRow(m_model->CurrentChosen());
}

// Gives the model (row, -1) for a root, both rows for a child and (-1, -1) for none. The tree is
// left alone, since ShowTree would delete its items in the middle of its own signal.
void CSelectHYDlg::OnTreeItem(QTreeWidgetItem* item) {
  if (!item) {
    m_model->SelectNode(-1, -1);
  } else if (QTreeWidgetItem* parent = item->parent()) {
    m_model->SelectNode(m_tree->indexOfTopLevelItem(parent), parent->indexOfChild(item));
  } else {
    m_model->SelectNode(m_tree->indexOfTopLevelItem(item), -1);
  }
  ShowCandidates();
}
