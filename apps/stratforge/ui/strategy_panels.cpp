/*
 * Turns clicks, keys and typed texts in the generator's side panels into command codes with a
 * text, and checks input in two small modal dialogs. The trees hand their commands to the list
 * panel, which passes them on; an answer of -1 means refused, and the tree then keeps its state.
 * The strategy tree mirrors m_model row for row: the model is changed first, then the items at the
 * same indexes. The information panel moves a record into its fields and back as texts, with
 * m_filling holding back the change callback meanwhile. Its lists have to be filled by
 * FillDefaults before ShowRecord can select in them. The dialogs store their result only once
 * accept has passed the input.
 */
#include "strategy_panels.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/shell/policy_type_dlgs.h"
#include "foundation/policytypes.h"
#include "ui/prompt.h"

using AUTO_CREAT_INDICATOR::ModalOptionData;

namespace {

// Strings outside the widgets are UTF-8; Q and S convert at the border, so widget text and model
// text can be compared as std::string.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// --- the system tree ---
CTreeCtrlSysPolicy::CTreeCtrlSysPolicy(QWidget* parent, Send send) : QTreeWidget(parent), m_send(std::move(send)) {
  setObjectName("CTreeCtrlSysPolicy");
  setHeaderHidden(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
}

// The base class goes first, so the tree has finished its own handling of the release before a
// command goes out. A release over blank space still reaches OnClick, with a null item.
void CTreeCtrlSysPolicy::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) OnClick(itemAt(event->position().toPoint()));
}

void CTreeCtrlSysPolicy::OnClick(QTreeWidgetItem* item) {
  // A top-level item counts as a category even when it has no leaves, so an empty root is not
  // mistaken for an indicator.
  const bool category = item != nullptr && (item->parent() == nullptr || item->childCount() > 0);
  const std::string parent = item != nullptr && item->parent() != nullptr ? S(item->parent()->text(0)) : std::string();
  // m_clicks decides what a click means and gives the text to send; an empty text means there is
  // nothing to send.
  const std::string text = m_clicks.Click(item != nullptr, category, parent, item ? S(item->text(0)) : std::string());
  if (text.empty()) return;
  // Without a receiver nothing is sent and Refused is not called; it is told just of a real -1
  // answer, so that its record of the click can follow the refusal.
  if (m_send && m_send(kGenChooseIndicator, text) == -1) m_clicks.Refused();
}

// --- the user's strategy tree ---
CTreeCtrlMyPolicy::CTreeCtrlMyPolicy(QWidget* parent, Send send, std::function<void(int, int)> removeHit)
    : QTreeWidget(parent), m_send(std::move(send)), m_removeHit(std::move(removeHit)), m_menu(new QMenu(this)) {
  setObjectName("CTreeCtrlMyPolicy");
  setHeaderHidden(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  // The menu is made once and reused. Its action carries no item, so OnDelete works on what
  // HitTest stored before the menu opened.
  QAction* remove = m_menu->addAction(QString::fromUtf8(kStrategyTreeDelete));
  remove->setData(kStrategyTreeDeleteCommand);
  connect(remove, &QAction::triggered, this, [this] { OnDelete(); });
}

// Stores the entry under a viewport position as {category, leaf}: {2, -1} is the third category
// itself, {2, 0} its first leaf, and {-1, -1} blank space. The tree has two levels, so an item's
// parent is taken to be top-level. The old hit is cleared first, so a miss cannot leave the
// previous entry as the target.
void CTreeCtrlMyPolicy::HitTest(const QPoint& pos) {
  QTreeWidgetItem* item = itemAt(pos);
  m_hit = {-1, -1};
  m_hitText.clear();
  if (item == nullptr) return;
  m_hitText = S(item->text(0));
  if (item->parent() == nullptr) m_hit = {indexOfTopLevelItem(item), -1};
  else m_hit = {indexOfTopLevelItem(item->parent()), item->parent()->indexOfChild(item)};
}

void CTreeCtrlMyPolicy::contextMenuEvent(QContextMenuEvent* event) {
  // itemAt counts from the viewport's corner, hence the mapping from screen coordinates. The hit
  // has to be stored before exec, which returns after the menu has closed and its action has run.
  // Over blank space the menu opens too, but OnDelete then does nothing.
  HitTest(viewport()->mapFromGlobal(event->globalPos()));
  m_menu->exec(event->globalPos());
}

void CTreeCtrlMyPolicy::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  HitTest(event->position().toPoint());
  OnDblClick();
}

void CTreeCtrlMyPolicy::OnDblClick() {
  // The text goes out whatever was hit: a strategy's, a category's, or an empty one for blank
  // space. The receiver has to tell them apart.
  if (m_send) m_send(kGenOpenStrategy, m_hitText);
}

void CTreeCtrlMyPolicy::OnDelete() {
  if (!m_send || m_hit.first < 0) return;
  // Copied before the send, so that another hit test made while the handler runs, for example
  // under a message box, cannot redirect the removal to a different row.
  const std::pair<int, int> hit = m_hit;
  // A refusal leaves the entry in the tree. Otherwise the removal comes after the handler, which
  // can therefore still look up the entry by its row.
  if (m_send(kGenDeleteStrategy, m_hitText) == -1) return;
  if (m_removeHit) m_removeHit(hit.first, hit.second);
  // After the removal the stored row would name a neighbour, so it is dropped; a second call then
  // returns at the top.
  m_hit = {-1, -1};
}

// --- the list panel ---
CDlgPolicyList::CDlgPolicyList(QWidget* parent, Send send, std::string userId)
    : CGeneratorPanel(parent, "CDlgPolicyList", std::move(send)), m_userId(std::move(userId)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("policyTabs");
  m_tabs->setUsesScrollButtons(true);
  // Both trees share this route into SendCommand. The lambdas hold `this`, which is sound because
  // the trees are children of the panel and go with it.
  const auto sendText = [this](std::intptr_t code, const std::string& text) { return SendCommand(code, text); };
  m_system = new CTreeCtrlSysPolicy(m_tabs, sendText);
  m_strategies = new CTreeCtrlMyPolicy(m_tabs, sendText, [this](int root, int leaf) { RemoveEntry(root, leaf); });
  m_tabs->addTab(m_system, QString::fromUtf8(kSystemTreeTab));
  m_tabs->addTab(m_strategies, QString::fromUtf8(kStrategyTreeTab));
  // The strategy tree, added second, is the page shown at first.
  m_tabs->setCurrentIndex(1);
  column->addWidget(m_tabs);
  m_controls.Keep(1001, m_tabs);
  m_controls.Keep(1002, m_system);
  m_controls.Keep(1003, m_strategies);
}

void CDlgPolicyList::FillSystemTree(const std::vector<IndicatorEntry>& catalogue,
                                    const std::vector<std::string>& common, const std::string& formulaCategory,
                                    const std::vector<std::string>& formulaNames) {
  m_system->clear();
  // clear() deletes the items, so the kept pointer has to be dropped with them; it stays null if
  // no roots come back.
  m_hCommonRoot = nullptr;
  const std::vector<GeneratorTreeRoot> roots =
      Generator_SystemTreeRoots(catalogue, common, formulaCategory, formulaNames);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    auto* root = new QTreeWidgetItem(m_system, {Q(roots[i].text)});
    for (const std::string& leaf : roots[i].leaves) new QTreeWidgetItem(root, {Q(leaf)});
    root->setExpanded(roots[i].expanded);
    // The first root is taken as the one for common indicators, so Generator_SystemTreeRoots has
    // to put it first.
    if (i == 0) m_hCommonRoot = root;
  }
  m_system->scrollToTop();
}

// Replaces the leaves of the common root alone, leaving the root item and the other categories as
// they are. Before the first FillSystemTree there is no such root and the call does nothing.
void CDlgPolicyList::RefreshCommonIndicators(const std::vector<std::string>& names) {
  if (m_hCommonRoot == nullptr) return;
  // takeChildren detaches the leaves without freeing them; qDeleteAll then does that.
  qDeleteAll(m_hCommonRoot->takeChildren());
  for (const std::string& name : names) new QTreeWidgetItem(m_hCommonRoot, {Q(name)});
}

void CDlgPolicyList::FillStrategyTree(const std::vector<std::string>& entries, const std::string& select) {
  PolicyTypeMap categories;
  // The categories are read again on each fill, so changes made to the user's list since the last
  // one show up here.
  File_ReadPolicyTypeList(categories, m_userId);
  m_model.Fill(entries, categories, select);
  RenderStrategyTree();
  m_strategies->setFocus(Qt::OtherFocusReason);
}

// Rebuilds the tree from m_model with roots and leaves in the same order. The other methods rely
// on this: they use a tree row directly as an index into Roots() and its leaves.
void CDlgPolicyList::RenderStrategyTree() {
  m_strategies->clear();
  QTreeWidgetItem* selected = nullptr;
  const auto [selRoot, selLeaf] = m_model.Selected();
  const std::vector<GeneratorTreeRoot>& roots = m_model.Roots();
  for (std::size_t r = 0; r < roots.size(); ++r) {
    auto* root = new QTreeWidgetItem(m_strategies, {Q(roots[r].text)});
    for (std::size_t l = 0; l < roots[r].leaves.size(); ++l) {
      auto* leaf = new QTreeWidgetItem(root, {Q(roots[r].leaves[l])});
      // The indexes are cast to int because a negative selection, compared as unsigned, would turn
      // into a huge number. A selection that names no leaf leaves the tree without a chosen
      // strategy.
      if (static_cast<int>(r) == selRoot && static_cast<int>(l) == selLeaf) selected = leaf;
    }
    root->setExpanded(true);
  }
  if (selected != nullptr) m_strategies->setCurrentItem(selected);
}

void CDlgPolicyList::MarkCompiled(const std::string& name) {
  if (!m_model.MarkCompiled(name)) return;
  // One entry's text; the rest of the tree (what is expanded, what is chosen) stays.
  for (int r = 0; r < m_strategies->topLevelItemCount(); ++r) {
    QTreeWidgetItem* root = m_strategies->topLevelItem(r);
    for (int l = 0; l < root->childCount(); ++l) {
      // The model is indexed by the tree's own rows without a bounds check, so both have to hold
      // the same number of roots and leaves here.
      const std::string& text = m_model.Roots()[r].leaves[l];
      if (S(root->child(l)->text(0)) != text) root->child(l)->setText(0, Q(text));
    }
  }
}

// Moves the leaves of the category last hit to the default category. A leaf hit such as {2, 0} is
// ignored, while {2, -1} goes on. The category's own item stays; taking it out is the work of
// RemoveEntry, which OnDelete calls after the command. The result is 0 in each case, so it never
// reads as a refusal.
int CDlgPolicyList::DeleteSelectedCategory() {
  const auto [root, leaf] = m_strategies->HitEntry();
  if (root < 0 || leaf >= 0) return 0;
  const std::vector<std::string> moved = m_model.MoveCategoryToDefault(root);
  // Looked up after the move, since the target row has to match the model as it now stands. The
  // moved texts are appended to that item so that tree and model keep the same leaves.
  const int target = m_model.FindRoot(kDefaultPolicyType);
  if (target >= 0 && target < m_strategies->topLevelItemCount())
    for (const std::string& text : moved) new QTreeWidgetItem(m_strategies->topLevelItem(target), {Q(text)});
  return 0;
}

// Takes one entry out of model and tree at the same indexes. A negative leaf removes the whole
// category. With three leaves, leaf 2 is the last that can go and leaf 3 changes nothing; a root
// out of range is ignored too.
void CDlgPolicyList::RemoveEntry(int root, int leaf) {
  if (root < 0 || root >= m_strategies->topLevelItemCount()) return;
  QTreeWidgetItem* top = m_strategies->topLevelItem(root);
  if (leaf < 0) {
    m_model.RemoveRoot(root);
    // Deleting a tree item also takes it out of the widget and frees its children, so no separate
    // detach is needed.
    delete top;
  } else if (leaf < top->childCount()) {
    m_model.RemoveLeaf(root, leaf);
    delete top->child(leaf);
  }
}

// --- the up-down control ---
CGeneratorUpDown::CGeneratorUpDown(QWidget* parent, QLineEdit* buddy) : QWidget(parent), m_buddy(buddy) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The order of the two values puts the up arrow on top.
  for (const int delta : {1, -1}) {
    auto* arrow = new QToolButton(this);
    arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    // Holding an arrow down repeats clicked, and with it Step. Without focus of their own, the
    // arrows leave the cursor in the edit.
    arrow->setAutoRepeat(true);
    arrow->setFixedSize(16, 11);
    arrow->setFocusPolicy(Qt::NoFocus);
    connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    column->addWidget(arrow);
  }
  // The filter gives the Up and Down keys in the edit the same effect as the arrows. The edit has
  // to exist before this control is made.
  m_buddy->installEventFilter(this);
}

void CGeneratorUpDown::Step(int delta) {
  // The text is read anew at each step, so a typed number is the starting point. The sum is
  // clamped: at kInfoSpinMaximum another step up writes the maximum again. A typed value beyond
  // the limits is pulled back by the first step.
  const int value = std::clamp(Generator_InfoInt(S(m_buddy->text())) + delta, kInfoSpinMinimum, kInfoSpinMaximum);
  // setText emits textChanged but not textEdited, which is why the information panel listens to
  // both for its number fields.
  m_buddy->setText(QString::number(value));
}

bool CGeneratorUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && event->type() == QEvent::KeyPress && m_buddy->isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // The key is consumed here, so the edit does not handle it as well. Other keys, and keys for
      // a disabled edit, take the normal path.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- the information panel ---
CDlgPolicyInfo::CDlgPolicyInfo(QWidget* parent, Send send, std::function<void()> changed)
    : CGeneratorPanel(parent, "CDlgPolicyInfo", std::move(send)) {
  auto* grid = new QGridLayout(this);
  // The pane is at most 300 pixels wide: narrow margins, lists that shrink to it.
  grid->setContentsMargins(4, 8, 6, 8);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(8);
  int row = 0;
  const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
  const auto combo = [this](int id) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString("info%1").arg(id));
    // The width hint then comes from the minimum length instead of the longest entry, so long
    // texts do not widen the pane.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    m_controls.Keep(id, box);
    return box;
  };
  auto* name = new QLineEdit(this);
  m_controls.Keep(IDC_INFO_NAME, name);
  grid->addWidget(label("策略名称："), row, 0);
  grid->addWidget(name, row++, 1, 1, 3);
  // Builds one number row: label, edit, arrows and unit in columns 0 to 3. `row` is captured by
  // reference and advanced with the last widget, so the four share a row and the next one starts
  // below.
  const auto counted = [&](const char* text, int id, int spinId, const char* unit) {
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(40);
    m_controls.Keep(id, edit);
    auto* updown = new CGeneratorUpDown(this, edit);
    m_controls.Keep(spinId, updown);
    grid->addWidget(label(text), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(updown, row, 2);
    grid->addWidget(label(unit), row++, 3);
    return edit;
  };
  QLineEdit* hands = counted("开仓手数：", IDC_INFO_HANDS, IDC_INFO_HANDS_SPIN, "手");
  QLineEdit* slippage = counted("追价（滑点）：", IDC_INFO_SLIPPAGE, IDC_INFO_SLIPPAGE_SPIN, "跳");
  const std::pair<const char*, int> lists[5] = {{"价格类型：", IDC_INFO_PRICE_TYPE},
                                                {"提示类型：", IDC_INFO_TIP_TYPE},
                                                {"开仓判断方法：", IDC_INFO_OPEN_JUDGE},
                                                {"单根K线控制：", IDC_INFO_BAR_CONTROL},
                                                {"调试信息：", IDC_INFO_DEBUG}};
  for (const auto& [text, id] : lists) {
    grid->addWidget(label(text), row, 0);
    grid->addWidget(combo(id), row++, 1, 1, 3);
  }
  grid->addWidget(label("描述："), row++, 0, 1, 4);
  auto* content = new QTextEdit(this);
  content->setAcceptRichText(false);
  // Tab moves on to the next field instead of putting a tab character into the description.
  content->setTabChangesFocus(true);
  m_controls.Keep(IDC_INFO_CONTENT, content);
  grid->addWidget(content, row++, 0, 1, 4);
  // The viewing password: masked, and with its button not shown.
  auto* password = new QLineEdit(this);
  password->setEchoMode(QLineEdit::Password);
  password->hide();
  // The edit is kept under its id though it has no place in the grid, so ShowRecord can store a
  // password in it and Texts can give it back unchanged.
  m_controls.Keep(IDC_INFO_PASSWORD, password);
  auto* set = new QPushButton(QString::fromUtf8("密码设置"), this);
  set->setAutoDefault(false);
  set->hide();
  m_controls.Keep(IDC_INFO_PASSWORD_SET, set);
  connect(set, &QPushButton::clicked, this, [this] { SendCommand(kGenPassword, {}); });
  grid->setColumnStretch(1, 1);
  // `row` is already one past the description: the name takes row 0, the numbers 1 and 2, the
  // lists 3 to 7, the label 8 and the text 9, so row is 10 and row 9 gets the spare height.
  grid->setRowStretch(row - 1, 1);

  // Reports a change by the user and stays silent while FillDefaults or ShowRecord writes the
  // fields. Without the flag, loading a record would count as an edit.
  const auto touched = [this, changed] {
    if (!m_filling && changed) changed();
  };
  for (QLineEdit* edit : {name, hands, slippage}) connect(edit, &QLineEdit::textEdited, this, touched);
  // Needed for the arrows, whose setText does not raise textEdited. Typing in these two fields
  // raises both signals, so the callback has to bear being called twice for one keystroke.
  connect(hands, &QLineEdit::textChanged, this, touched);
  connect(slippage, &QLineEdit::textChanged, this, touched);
  for (const auto& item : lists)
    connect(static_cast<QComboBox*>(Control(item.second)), &QComboBox::currentIndexChanged, this, touched);
  connect(content, &QTextEdit::textChanged, this, touched);
}

// Adds the entries to those already in the box, sorts them and selects one. Filling the same box
// twice would double its entries. An empty list leaves the box untouched.
void CDlgPolicyInfo::SetComboItems(QComboBox& box, const std::vector<std::string>& items, const std::string& select) {
  if (items.empty()) return;
  for (const std::string& item : items) box.addItem(Q(item));
  box.model()->sort(0);
  // Selected after sorting, because the sort moves the rows. The match is by beginning, so a
  // shortened text finds its full entry and the first fit wins; with no fit the index is -1 and
  // the box shows nothing.
  box.setCurrentIndex(box.findText(Q(select), Qt::MatchStartsWith));
}

void CDlgPolicyInfo::FillDefaults(const ModalOptionData& defaults) {
  // Adding the first entry to an empty box already changes its index, so the flag has to be set
  // before the lists are filled.
  m_filling = true;
  const GeneratorInfoTexts t = Generator_InfoTexts(defaults);
  const auto box = [this](int id) -> QComboBox& { return *static_cast<QComboBox*>(Control(id)); };
  SetComboItems(box(IDC_INFO_PRICE_TYPE), kInfoPriceTypes, t.priceType);
  SetComboItems(box(IDC_INFO_TIP_TYPE), kInfoTipTypes, t.tipType);
  SetComboItems(box(IDC_INFO_OPEN_JUDGE), kInfoOpenJudges, t.openJudge);
  SetComboItems(box(IDC_INFO_BAR_CONTROL), kInfoBarControls, t.barControl);
  SetFieldText(IDC_INFO_HANDS, t.hands);
  SetFieldText(IDC_INFO_SLIPPAGE, t.slippage);
  SetComboItems(box(IDC_INFO_DEBUG), kInfoDebugTexts, t.debug);
  m_filling = false;
}

// Writes a whole record into the fields. The lists can show just what FillDefaults put in them: a
// text that begins no entry leaves its box without a selection, and GetFieldText then returns an
// empty string for it.
void CDlgPolicyInfo::ShowRecord(const ModalOptionData& record) {
  m_filling = true;
  const GeneratorInfoTexts t = Generator_InfoTexts(record);
  const std::pair<int, const std::string*> fields[] = {
      {IDC_INFO_NAME, &t.name},           {IDC_INFO_HANDS, &t.hands},         {IDC_INFO_PRICE_TYPE, &t.priceType},
      {IDC_INFO_SLIPPAGE, &t.slippage},   {IDC_INFO_OPEN_JUDGE, &t.openJudge}, {IDC_INFO_BAR_CONTROL, &t.barControl},
      {IDC_INFO_DEBUG, &t.debug},         {IDC_INFO_TIP_TYPE, &t.tipType},    {IDC_INFO_PASSWORD, &t.password},
      {IDC_INFO_CONTENT, &t.content}};
  for (const auto& [id, text] : fields)
    SetFieldText(id, *text);
  m_filling = false;
}

// Picks the setter by the widget's real type. A null or different widget matches no cast and is
// left alone. Lists are matched by beginning, as in SetComboItems.
void CDlgPolicyInfo::SetFieldText(int id, const std::string& text) {
  QWidget* w = Control(id);
  if (auto* edit = dynamic_cast<QLineEdit*>(w)) edit->setText(Q(text));
  else if (auto* box = dynamic_cast<QComboBox*>(w)) box->setCurrentIndex(box->findText(Q(text), Qt::MatchStartsWith));
  else if (auto* area = dynamic_cast<QTextEdit*>(w)) area->setPlainText(Q(text));
}

std::string CDlgPolicyInfo::GetFieldText(int id) const {
  QWidget* w = Control(id);
  if (auto* edit = dynamic_cast<QLineEdit*>(w)) return S(edit->text());
  if (auto* box = dynamic_cast<QComboBox*>(w)) return S(box->currentText());
  if (auto* area = dynamic_cast<QTextEdit*>(w)) return S(area->toPlainText());
  return {};
}

// The counterpart of ShowRecord, covering the same ten fields. A new field has to be added to
// both, or its value is lost between showing a record and reading it back.
GeneratorInfoTexts CDlgPolicyInfo::Texts() const {
  GeneratorInfoTexts t;
  t.name = GetFieldText(IDC_INFO_NAME);
  t.hands = GetFieldText(IDC_INFO_HANDS);
  t.slippage = GetFieldText(IDC_INFO_SLIPPAGE);
  t.priceType = GetFieldText(IDC_INFO_PRICE_TYPE);
  t.tipType = GetFieldText(IDC_INFO_TIP_TYPE);
  t.openJudge = GetFieldText(IDC_INFO_OPEN_JUDGE);
  t.barControl = GetFieldText(IDC_INFO_BAR_CONTROL);
  t.debug = GetFieldText(IDC_INFO_DEBUG);
  t.content = GetFieldText(IDC_INFO_CONTENT);
  t.password = GetFieldText(IDC_INFO_PASSWORD);
  return t;
}

ModalOptionData CDlgPolicyInfo::ReadRecord() const { return Generator_InfoRecord(Texts()); }

void CDlgPolicyInfo::EnableControls(bool enable) {
  // The pointers are used without a null test, so an id may join this list only if the constructor
  // keeps a widget under it.
  for (const int id : {IDC_INFO_NAME, IDC_INFO_HANDS, IDC_INFO_PRICE_TYPE, IDC_INFO_SLIPPAGE, IDC_INFO_TIP_TYPE,
                       IDC_INFO_OPEN_JUDGE, IDC_INFO_CONTENT, IDC_INFO_BAR_CONTROL, IDC_INFO_DEBUG,
                       IDC_INFO_PASSWORD_SET})
    Control(id)->setEnabled(enable);
}

void CDlgPolicyInfo::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to no button of the panel: nothing happens.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event stops it here; ignored, it would travel on to the parent widget.
    event->accept();
    return;
  }
  CGeneratorPanel::keyPressEvent(event);
}

// --- the new-strategy dialog ---
CDlgNewPolicy::CDlgNewPolicy(std::string userId, std::function<bool(const std::string&)> deleteStrategy,
                             QWidget* parent)
    : QDialog(parent),
      m_userId(std::move(userId)),
      m_edit(new QLineEdit(this)),
      m_category(new QComboBox(this)),
      m_more(new QPushButton("...", this)) {
  setObjectName("CDlgNewPolicy");
  setWindowTitle(QString::fromUtf8(kNewPolicyCaption));
  m_edit->setObjectName("policyName");
  m_edit->setMaxLength(256);
  m_category->setObjectName("policyCategory");
  m_more->setObjectName("policyCategoryButton");
  // Keeps this button from taking over Enter, which is meant for the default button.
  m_more->setAutoDefault(false);
  m_more->setFixedWidth(32);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(8);
  fields->addWidget(new QLabel(QString::fromUtf8(kNewPolicyNameLabel), this), 0, 0);
  fields->addWidget(m_edit, 0, 1, 1, 2);
  fields->addWidget(new QLabel(QString::fromUtf8(kNewPolicyCategoryLabel), this), 1, 0);
  fields->addWidget(m_category, 1, 1);
  fields->addWidget(m_more, 1, 2);
  fields->setColumnStretch(1, 1);
  layout->addLayout(fields);
  layout->addStretch();
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("policyOk");
  ok->setDefault(true);
  buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole)->setObjectName("policyCancel");
  // accept is virtual, so the connection through QDialog still runs the check in the override
  // below, and a bad name keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(296, 148);  // 197 x 90 dialog units

  PolicyTypeMap categories;
  File_ReadPolicyTypeList(categories, m_userId);
  for (const std::string& name : File_OrderedPolicyTypes(categories))
    if (!name.empty()) m_category->addItem(Q(name));
  // If the default category is not in the list, findText gives -1 and CategoryText returns an
  // empty string until the user picks one.
  m_category->setCurrentIndex(m_category->findText(QString::fromUtf8(kDefaultPolicyType)));
  // The editor works with this dialog's own category box, so it is made once the box exists and is
  // filled. Though it is also a child of the dialog, it is deleted once: the unique_ptr goes
  // before QObject deletes the remaining children, and its destruction takes it off that list.
  m_editor = std::make_unique<CDlgEditPolicyType>(m_userId, m_category, std::move(deleteStrategy), this);
  connect(m_more, &QPushButton::clicked, this, [this] { OnEditCategories(); });
}

// Defined here, where CDlgEditPolicyType is a complete type, as deleting the editor requires.
CDlgNewPolicy::~CDlgNewPolicy() = default;

std::string CDlgNewPolicy::CategoryText() const { return S(m_category->currentText()); }

// The namespace has to be spelled out: the unqualified name would find this member again and
// recurse without end.
bool CDlgNewPolicy::IsValidPolicyName(const std::string& name) { return AUTO_CREAT_INDICATOR::IsValidPolicyName(name); }

void CDlgNewPolicy::OnEditCategories() { m_editor->exec(); }

void CDlgNewPolicy::accept() {
  const std::string name = S(m_edit->text());
  // A rejected name leaves the dialog open with its text intact and the cursor back in the field.
  // m_name is set only on the way out, so it never holds a rejected name.
  if (!IsValidPolicyName(name)) {
    Prompt_MessageBox(this, AUTO_CREAT_INDICATOR::kInvalidPolicyNameText, "", MB_OK | MB_ICONEXCLAMATION);
    m_edit->setFocus(Qt::OtherFocusReason);
    return;
  }
  m_name = name;
  QDialog::accept();
}

// --- the password dialog ---
CDlgPwdSetting::CDlgPwdSetting(std::string current, QWidget* parent)
    : QDialog(parent), m_current(std::move(current)), m_first(new QLineEdit(this)), m_second(new QLineEdit(this)) {
  setObjectName("CDlgPwdSetting");
  setWindowTitle(QString::fromUtf8(Generator_PasswordCaption(m_current).c_str()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  auto* fields = new QGridLayout;
  fields->setVerticalSpacing(8);
  int row = 0;
  // The old password is asked for just when there is one. m_old is the mark of that: the height
  // below and accept both test it.
  if (!m_current.empty()) {
    m_old = new QLineEdit(this);
    m_old->setObjectName("oldPassword");
    m_old->setEchoMode(QLineEdit::Password);
    fields->addWidget(new QLabel(QString::fromUtf8("原密码："), this), row, 0);
    fields->addWidget(m_old, row++, 1);
  }
  m_first->setObjectName("password1034");
  m_second->setObjectName("password1033");
  for (QLineEdit* edit : {m_first, m_second}) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(64);
  }
  fields->addWidget(new QLabel(QString::fromUtf8("请输入密码："), this), row, 0);
  fields->addWidget(m_first, row++, 1);
  fields->addWidget(new QLabel(QString::fromUtf8("请再次输入密码："), this), row, 0);
  fields->addWidget(m_second, row++, 1);
  fields->setColumnStretch(1, 1);
  layout->addLayout(fields);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The taller size makes room for the extra row of the old password.
  resize(316, m_old ? 160 : 130);  // 211 x 87 dialog units
}

void CDlgPwdSetting::accept() {
  // The check gets the current password, the old one as typed (empty when it was not asked for)
  // and both new entries, and answers with the message to show or an empty text. On a problem the
  // dialog stays open and m_password is not touched.
  const std::string problem = Generator_PasswordProblem(m_current, m_old ? S(m_old->text()) : std::string(),
                                                        S(m_first->text()), S(m_second->text()));
  if (!problem.empty()) {
    Prompt_MessageBox(this, problem, "", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_password = S(m_first->text());
  QDialog::accept();
}
