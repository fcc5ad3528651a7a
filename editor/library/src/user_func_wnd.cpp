// The user-code pane (see user_func_wnd.h).
#include "library/user_func_wnd.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/shell/clipboard.h"
#include "editor/shell/code_text_message.h"
#include "editor/shell/editor_events.h"
#include "editor/shell/system_func_wnd.h"
#include "ui/window_bus.h"

namespace {

// Shows the snippet groups in a two-column tree with the selected snippet's code below, and
// carries out what is chosen there. The grid knows nothing of the store: it reports double-clicks
// and menu choices through two callbacks, which the pane sets in its constructor. The pane looks
// code up by title in its UserCodeTree, then posts it to the main window, copies it or calls the
// host. Rebuild reloads the tree first and then fills the grid from it, at the start and on
// kEventUpdateUserFunc.
constexpr int kCodeRole = Qt::UserRole;

// Groups are top-level items, so having a parent is what marks a snippet; a null item, from a
// click on empty space, is none.
bool IsSnippet(const QTreeWidgetItem* item) { return item && item->parent(); }

}  // namespace

CUserFuncPropGridCtrl::CUserFuncPropGridCtrl(QWidget* parent) : QTreeWidget(parent) { PropGrid_SetUp(*this); }

void CUserFuncPropGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus();
  const QPoint at = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(at);
  // The name column alone inserts code; a double-click on the description just gets the tree's
  // usual handling.
  if (IsSnippet(item) && columnAt(at.x()) == 0 && m_onNameDoubleClick) m_onNameDoubleClick(item);
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CUserFuncPropGridCtrl::contextMenuEvent(QContextMenuEvent* event) {
  setFocus();
  // itemAt expects viewport coordinates, so the global position is mapped to the viewport and not
  // to the tree.
  QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
  const std::vector<UserCodeMenu> entries =
      UserCodeTree::MenuFor(IsSnippet(item), IsSnippet(item) ? item->parent()->text(0).toStdString() : "");
  if (m_menu) m_menu->deleteLater();
  m_menu = nullptr;
  if (entries.empty()) {
    // Accepted even without a menu, or the event would go on to the parent and the pane would open
    // its expand and collapse menu.
    event->accept();
    return;
  }
  m_menu = new QMenu(this);
  m_menu->setAttribute(Qt::WA_DeleteOnClose);
  // Kept by value: popup() returns at once, and a rebuild while the menu is open deletes the item.
  const QString title = item->text(0);
  for (const UserCodeMenu entry : entries)
    connect(m_menu->addAction(UserCodeTree::MenuText(entry)), &QAction::triggered, this, [this, entry, title] {
      if (m_onMenuChoice) m_onMenuChoice(entry, title);
    });
  m_menu->popup(event->globalPos());
  event->accept();
}

// Arrow keys have no text, and Enter gives a control character, so both still reach the tree.
void CUserFuncPropGridCtrl::keyPressEvent(QKeyEvent* event) {
  // A typed character would search the rows: it is swallowed.
  if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

CUserFuncPropertiesWnd::CUserFuncPropertiesWnd(CodeSegmentsHost& host, QWidget* parent)
    : QDockWidget(QString::fromUtf8(kUserCodeGroup), parent), m_host(host),
      m_tree(host.Store(), host.CommonCodeCachePath()) {
  setObjectName(QStringLiteral("UserCodePane"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_grid = new CUserFuncPropGridCtrl(body);
  m_description = PropGrid_MakeDescriptionArea(body);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_description);
  setWidget(body);
  setFocusProxy(m_grid);

  m_grid->m_onNameDoubleClick = [this](QTreeWidgetItem* item) { InsertCode(item->text(0)); };
  m_grid->m_onMenuChoice = [this](UserCodeMenu choice, const QString& title) { OnMenuChoice(choice, title); };
  connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    // current is null when the grid loses its current row, and the area is then emptied. A group
    // row carries no code and shows nothing either.
    m_description->setPlainText(current ? current->data(0, kCodeRole).toString() : QString());
  });
  EditorEvent_Subscribe(this, kEventUpdateUserFunc, [this] { Rebuild(); });
  // Comes last because it fills the grid and the description area made above.
  Rebuild();
}

void CUserFuncPropertiesWnd::Rebuild() {
  m_tree.Rebuild();
  FillGrid();
}

void CUserFuncPropertiesWnd::FillGrid() {
  m_grid->clear();
  m_description->clear();
  QFont groupFont = m_grid->font();
  groupFont.setBold(true);
  const QFontMetrics metrics(m_grid->font());
  int nameWidth = metrics.horizontalAdvance(QString::fromUtf8(kCommonCodeGroup));
  for (const auto& root : m_tree.Roots()) {
    // Text 1 of a node is its title, 2 its description and 3 its code, in the order AddChild took
    // them.
    auto* group = new QTreeWidgetItem(m_grid, QStringList{QString::fromStdString(root->GetText(1))});
    group->setFont(0, groupFont);
    group->setBackground(0, m_grid->palette().alternateBase());
    // Works because the item was created inside the grid; spanning is a property of the view and
    // not of a loose item.
    group->setFirstColumnSpanned(true);
    for (const auto& child : root->Children()) {
      const QString title = QString::fromStdString(child->GetText(1));
      auto* item = new QTreeWidgetItem(group, QStringList{title, QString::fromStdString(child->GetText(2))});
      item->setData(0, kCodeRole, QString::fromStdString(child->GetText(3)));
      item->setToolTip(0, title);
      item->setToolTip(1, item->text(1));
      nameWidth = std::max(nameWidth, metrics.horizontalAdvance(title));
    }
  }
  // Snippet rows sit one level in, below the decoration of their group.
  m_grid->setColumnWidth(0, std::min(nameWidth + 2 * m_grid->indentation() + 16, 240));
  ExpandAll(true);
}

void CUserFuncPropertiesWnd::ExpandAll(bool expand) {
  for (int i = 0; i < m_grid->topLevelItemCount(); ++i) m_grid->topLevelItem(i)->setExpanded(expand);
}

void CUserFuncPropertiesWnd::InsertCode(const QString& title) {
  const std::optional<std::string> code = m_tree.FindCode(title.toStdString());
  if (!code || code->empty()) return;
  // By value: a second double-click never changes the text of the first.
  WindowBus::Instance().Post("main", Shell_InsertCodeTextMessage(*code));
}

void CUserFuncPropertiesWnd::OnMenuChoice(UserCodeMenu choice, const QString& title) {
  const std::string name = title.toStdString();
  switch (choice) {
    case kMenuCopy:
      if (const auto code = m_tree.FindCode(name)) Clipboard_SetText(*code);
      break;
    case kMenuAdd:
      // Just a result of 1 goes on to the server queue, and a snippet with an empty title is left
      // out even then. Neither add nor modify rebuilds the grid here.
      if (m_host.ShowCodeSegmentsDlg({}) == 1) {
        const CodeSegment saved = m_host.GetCodeSegment();
        if (!saved.title.empty()) m_host.QueueServerAdd(saved);
      }
      break;
    case kMenuModify: {
      CodeSegment segment{name, ""};
      // Fills in the stored code so that the editor opens with it.
      m_host.Store().FindSegment(segment);
      if (m_host.EditCodeSegment(segment) == 1) {
        const CodeSegment saved = m_host.GetCodeSegment();
        if (!saved.title.empty()) m_host.QueueServerUpdate(saved);
      }
      break;
    }
    case kMenuDelete: {
      const CodeSegment segment{name, ""};
      m_host.DeleteCodeSegment(segment);
      // The rebuild follows the local deletion so that the reloaded store no longer lists the
      // snippet; the server's copy is queued afterwards.
      Rebuild();
      m_host.QueueServerDelete(segment);
      break;
    }
  }
}

void CUserFuncPropertiesWnd::contextMenuEvent(QContextMenuEvent* event) {
  // The pane's own menu: its title bar (the grid has its own).
  if (m_paneMenu) m_paneMenu->deleteLater();
  m_paneMenu = new QMenu(this);
  m_paneMenu->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_paneMenu->addAction("全部展开"), &QAction::triggered, this, [this] { ExpandAll(true); });
  connect(m_paneMenu->addAction("全部收起"), &QAction::triggered, this, [this] { ExpandAll(false); });
  m_paneMenu->popup(event->globalPos());
  event->accept();
}
