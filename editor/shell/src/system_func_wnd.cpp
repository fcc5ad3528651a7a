/*
 * Shows the system functions in a dock pane, as a two-level grid of categories and functions above
 * a read-only description area. The pane fills the grid from its SystemFunctionTree once, at
 * construction, and the grid reports double-clicks and menu choices back through two callbacks. A
 * double-click on a function name posts its prototype to the main window, while the menu copies a
 * function's text or folds the groups. The pane also answers the "get_system_func" event with
 * function names, from construction until its destructor unregisters it.
 */
#include "editor/shell/system_func_wnd.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/shell/clipboard.h"
#include "editor/shell/code_text_message.h"
#include "foundation/ui_events.h"
#include "ui/prompt.h"
#include "ui/window_bus.h"

namespace {

constexpr const char* kReadError = "系统函数读取出错！";
constexpr int kDescriptionRows = 7;
constexpr int kDescriptionRole = Qt::UserRole;

// Groups are the top-level rows and functions their children, so having a parent is what marks a
// function; a null item is not one.
bool IsFunction(const QTreeWidgetItem* item) { return item && item->parent(); }

}  // namespace

void PropGrid_SetUp(QTreeWidget& grid) {
  grid.setColumnCount(2);
  grid.setHeaderHidden(true);
  grid.setRootIsDecorated(true);
  grid.setUniformRowHeights(true);
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.header()->setStretchLastSection(true);
}

QPlainTextEdit* PropGrid_MakeDescriptionArea(QWidget* parent) {
  auto* area = new QPlainTextEdit(parent);
  area->setReadOnly(true);
  area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  const QFontMetrics metrics(area->font());
  // Border and document margin both count twice, for top and bottom, so that the full number of
  // text rows fits in the fixed height.
  const int frame = 2 * area->frameWidth() + static_cast<int>(2 * area->document()->documentMargin());
  area->setFixedHeight(metrics.lineSpacing() * kDescriptionRows + frame);
  return area;
}

SysFuncPropGridCtrl::SysFuncPropGridCtrl(QWidget* parent) : QTreeWidget(parent) { PropGrid_SetUp(*this); }

// The callback takes the click first when it lands on a function's name in column 0. If it returns
// false the event ends here; otherwise the tree's own double-click handling follows.
void SysFuncPropGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus();
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  const bool onName = IsFunction(item) && columnAt(event->position().toPoint().x()) == 0;
  if (onName && m_onNameDoubleClick && !m_onNameDoubleClick(item)) {
    event->accept();
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void SysFuncPropGridCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (m_menu) m_menu->deleteLater();
  m_menu = new QMenu(this);
  m_menu->setAttribute(Qt::WA_DeleteOnClose);
  // itemAt expects viewport coordinates, hence the mapping from the global position.
  QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
  // The row is looked up again at the choice: it may have gone meanwhile.
  const QString name = item ? item->text(0) : QString();
  const bool function = IsFunction(item);
  const char* captions[] = {"复制代码", "全部展开", "全部收起"};
  for (int choice = 1; choice <= 3; ++choice) {
    // popup returns before anything is chosen, so the choice, name and row kind are captured by
    // value; references to these locals would dangle by then.
    connect(m_menu->addAction(captions[choice - 1]), &QAction::triggered, this, [this, choice, name, function] {
      QTreeWidgetItem* row = nullptr;
      if (function) {
        // The recursive flag is needed because functions sit below the groups. The loop skips a
        // group of the same name and keeps the first function found; row stays null if the click
        // was on a group or on empty space.
        const auto found = findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
        for (QTreeWidgetItem* candidate : found)
          if (IsFunction(candidate)) row = row ? row : candidate;
      }
      if (m_onMenuChoice) m_onMenuChoice(choice, row);
    });
  }
  m_menu->popup(event->globalPos());
  event->accept();
}

CSystemFuncPropertiesWnd::CSystemFuncPropertiesWnd(QWidget* parent) : QDockWidget(QStringLiteral("系统函数"), parent) {
  setObjectName(QStringLiteral("SystemFunctionPane"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_grid = new SysFuncPropGridCtrl(body);
  m_description = PropGrid_MakeDescriptionArea(body);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_description);
  setWidget(body);
  setFocusProxy(m_grid);

  m_grid->m_onNameDoubleClick = [this](QTreeWidgetItem* item) { return InsertPrototype(item); };
  // Choices count from 1 in the order of the menu captions: 1 copies, 2 expands and 3 collapses.
  m_grid->m_onMenuChoice = [this](int choice, QTreeWidgetItem* item) {
    if (choice == 1) CopyCode(item);
    if (choice == 2 || choice == 3) ExpandAll(choice == 2);
  };
  connect(m_grid, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { ShowDescription(current); });
  // The handler captures this and is registered with it as the key, which the destructor uses to
  // remove it before the pane is gone.
  UiEvent_Register(std::function<void(std::vector<std::string>&)>(
                       [this](std::vector<std::string>& names) { InitFuncProp(names); }),
                   "get_system_func", this);
  FillGrid();
}

CSystemFuncPropertiesWnd::~CSystemFuncPropertiesWnd() { UiEvent_Unregister(this); }

void CSystemFuncPropertiesWnd::FillGrid() {
  const auto rows = SysFunc_GetFuncList();
  // Build creates the category roots even for an empty list, so after the error message the grid
  // still shows the bare groups.
  if (!m_tree.Build(*rows)) Prompt_MessageBox(this, kReadError, "", MB_OK);
  QFont groupFont = m_grid->font();
  groupFont.setBold(true);
  const QFontMetrics metrics(m_grid->font());
  // Starting from a category name's width keeps the column usable when there are no functions to
  // measure.
  int nameWidth = metrics.horizontalAdvance(QStringLiteral("字符串函数"));
  for (const auto& root : m_tree.Roots()) {
    auto* group = new QTreeWidgetItem(m_grid, QStringList{QString::fromStdString(root->GetText(1))});
    group->setFont(0, groupFont);
    group->setData(0, kDescriptionRole, QString::fromStdString(root->GetText(1)));
    group->setBackground(0, m_grid->palette().alternateBase());
    // Spanning only works on an item already in a tree; the group is, as it was created with the
    // grid as its parent.
    group->setFirstColumnSpanned(true);
    // The walk visits the root first, then its functions in order.
    root->ForEach([&](FuncTreeData& node) {
      if (&node == root.get()) return;
      const QString name = QString::fromStdString(node.GetText(1));
      auto* item = new QTreeWidgetItem(group, QStringList{name, QString::fromStdString(node.GetText(2))});
      item->setData(0, kDescriptionRole, QString::fromStdString(node.GetText(3)));
      item->setToolTip(1, item->text(1));
      nameWidth = std::max(nameWidth, metrics.horizontalAdvance(name));
    });
  }
  // Function rows are indented below their group, so the indentation is added to the widest name.
  m_grid->setColumnWidth(0, nameWidth + m_grid->indentation() + 24);
  ExpandAll(false);
}

// With no current row the area is emptied; a group row shows its own name.
void CSystemFuncPropertiesWnd::ShowDescription(QTreeWidgetItem* item) {
  m_description->setPlainText(item ? item->data(0, kDescriptionRole).toString() : QString());
}

void CSystemFuncPropertiesWnd::InitFuncProp(std::vector<std::string>& names) {
  if (!m_tree.Built()) m_tree.Build(*SysFunc_GetFuncList());
  m_tree.ListFunctions(names);
}

void CSystemFuncPropertiesWnd::ExpandAll(bool expand) {
  for (int i = 0; i < m_grid->topLevelItemCount(); ++i) m_grid->topLevelItem(i)->setExpanded(expand);
}

// CodeText returns null for a name it does not hold, and the clipboard then keeps its content.
void CSystemFuncPropertiesWnd::CopyCode(QTreeWidgetItem* item) {
  if (!item) return;
  if (const std::string* text = m_tree.CodeText(item->text(0).toStdString())) Clipboard_SetText(*text);
}

// Reads the function list afresh instead of using m_tree. Only an empty list returns false, which
// also stops the grid's default double-click handling; a name without a prototype posts nothing
// but still returns true.
bool CSystemFuncPropertiesWnd::InsertPrototype(QTreeWidgetItem* item) {
  const auto rows = SysFunc_GetFuncList();
  if (rows->empty()) {
    Prompt_MessageBox(this, kReadError, "", MB_OK);
    return false;
  }
  // The text travels inside the message: the next double-click cannot change it.
  if (const auto prototype = SystemFunctionTree::PrototypeOf(*rows, item->text(0).toStdString()))
    WindowBus::Instance().Post("main", Shell_InsertCodeTextMessage(*prototype));
  return true;
}
