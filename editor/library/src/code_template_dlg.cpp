// The strategy template browser (see code_template_dlg.h).
#include "library/code_template_dlg.h"

#include <Qsci/qsciscintilla.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

#include "documents/code_format.h"
#include "editor/shell/adjust_edge_x.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/grid_helpers.h"
#include "foundation/install.h"
#include "library/code_segments_dlg.h"
#include "library/package_import.h"
#include "preview/chart_host.h"
#include "ui/prompt.h"

namespace {

QString Q(const std::string& t) { return QString::fromStdString(t); }

// Dialog units of the resource in pixels.
QRect Units(int x, int y, int w, int h) {
  // Adding half the divisor rounds to the nearest pixel: 7 units across give (49 + 2) / 4 = 12,
  // and 22 down give (330 + 4) / 8 = 41.
  const auto px = [](int u, int num, int den) { return (u * num + den / 2) / den; };
  return QRect(px(x, 7, 4), px(y, 15, 8), px(w, 7, 4), px(h, 15, 8));
}

// In pixels this is 250 by 519 at (12, 41).
const QRect kTreeHolder = Units(7, 22, 143, 277);      // 1057
const QRect kPreviewHolder = Units(161, 25, 397, 53);  // 1059
const QRect kTabHolder = Units(161, 87, 397, 212);     // 1058

constexpr int kTreeId = 1068;
constexpr int kTabId = 1123;
constexpr int kDescriptionId = 1124;

// The id goes into the object name, 1064 giving "button1064". The parent owns the button.
CMFCCbButton* Button(QWidget* parent, const char* text, int id, const QRect& at) {
  auto* b = new CMFCCbButton(QString::fromUtf8(text), parent);
  b->setObjectName("button" + QString::number(id));
  b->setGeometry(at);
  b->setAutoDefault(false);
  // Face (220, 80, 4) with white text.
  b->setStyleSheet("QPushButton { background-color: rgb(220, 80, 4); color: white; border: none; padding: 2px; }"
                   "QPushButton:pressed { background-color: rgb(180, 60, 0); }");
  return b;
}

// The fallback size is for the case of no screen at all, so that the minimum size can still be
// worked out.
QSize AvailableScreen(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(1920, 1080);
}

}  // namespace

// Creates the widgets and sizes the window; texts, tabs and click handlers come with
// OnInitDialog(), which has to run before the dialog is of use.
CDlgCodeTemplate::CDlgCodeTemplate(QWidget* parent) : QDialog(parent) {
  setObjectName("CDlgCodeTemplate");
  setWindowTitle("代码模板");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  QFont text("微软雅黑", 11);
  m_expand = Button(this, "全部展开", 1065, Units(6, 3, 45, 14));
  m_collapse = Button(this, "全部收起", 1066, Units(54, 3, 45, 14));
  m_copy = Button(this, "拷贝模板代码", 1064, Units(102, 3, 64, 14));
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName("tree" + QString::number(kTreeId));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->installEventFilter(this);
  m_preview = new QsciScintilla(this);
  m_preview->setObjectName("DlgCodeSegments");
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName("tab" + QString::number(kTabId));
  m_tabs->setTabPosition(QTabWidget::North);
  m_tabs->setTabsClosable(false);
  m_description = new QPlainTextEdit(Q("说明文本"), m_tabs);
  m_description->setObjectName("edit" + QString::number(kDescriptionId));
  m_description->setFont(text);
  m_chart = new CKlineGraph(m_tabs);
  m_splitter = new CAdjustEdgeCtrlX(this);
  const auto [minW, minH] = TemplateCatalog::MinimumSize(AvailableScreen(this).width(), AvailableScreen(this).height());
  setMinimumSize(minW, minH);
  // A resize event that comes of this is ignored by AdjustLayout(), as m_bReady is set only in
  // OnInitDialog().
  resize(minW, minH);
}

CDlgCodeTemplate::~CDlgCodeTemplate() = default;

// A failed work folder brings a message and the set-up goes on. A template list that does not load
// ends the dialog with result 0 and returns false, before tree, tabs and handlers are filled.
bool CDlgCodeTemplate::OnInitDialog() {
  if (!Template_PrepareWorkDir()) Prompt_MessageBox(this, kTemplateWorkDirFailed, "", MB_OK | MB_ICONEXCLAMATION);
  // The preview as the snippet dialog's, keywords upright; edits in it are never kept.
  m_preview->setGeometry(kPreviewHolder);
  CodeView_SetUpPreview(*m_preview, false);
  m_preview->setText("");
  setWindowTitle(kTemplateCaption);
  m_tree->setGeometry(kTreeHolder);
  if (!m_catalog.Load(File_GetInstallDir() + kTemplateFolder + kTemplateListFile)) {
    Prompt_MessageBox(this, kTemplateListFailed, "", MB_OK | MB_ICONEXCLAMATION);
    done(0);
    return false;
  }
  // The first template of the first category that has any; it stays null when all categories are
  // empty, and then nothing is shown at the start.
  QTreeWidgetItem* first = nullptr;
  for (const TemplateCategory& category : m_catalog.Tree()) {
    auto* node = new QTreeWidgetItem(m_tree, QStringList{Q(category.name)});
    for (const std::string& name : category.templates) {
      auto* item = new QTreeWidgetItem(node, QStringList{Q(name)});
      if (!first) first = item;
    }
    node->setExpanded(true);
  }
  m_tree->scrollToTop();
  m_tabs->setGeometry(kTabHolder);
  m_tabs->addTab(m_chart, Q("演示"));
  m_tabs->addTab(m_description, Q("说明"));
  m_tabs->setCurrentIndex(0);
  m_expand->GetImpl().m_fnOnClick = [this] { ExpandAll(); };
  m_collapse->GetImpl().m_fnOnClick = [this] { CollapseAll(); };
  m_copy->GetImpl().m_fnOnClick = [this] { OnCopyCode(); };
  connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClickItem(item); });
  m_splitter->AddBeforeWindow(m_preview);
  m_splitter->AddAfterWindow(m_tabs);
  // Set after the holder rectangles are in place, since AdjustLayout() takes its left and top
  // edges and the tab's height from the present geometry.
  m_bReady = true;
  AdjustLayout();
  if (first) {
    m_tree->setCurrentItem(first);
    // setCurrentItem() does not emit itemClicked, so the first template needs this direct call to
    // be shown.
    OnClickItem(first);
  }
  return true;
}

// The catalog turns the name into caption, comment, package file and main chart; the package
// yields the script for the preview and the module for the chart.
void CDlgCodeTemplate::ShowTemplate(const std::string& name) {
  try {
    const TemplateShown shown = m_catalog.Show(name);
    setWindowTitle(Q(shown.caption));
    m_description->setPlainText(Q(shown.comment));
    std::string script, module;
    Template_LoadPackage(shown.file, script, module);
    // The script before formatting. OnCopyCode() takes this text, so neither the formatting nor
    // edits made in the preview reach the clipboard.
    m_strLastScript = script;
    std::string formatted;
    FormatScriptCode(script, formatted);
    m_preview->setText(Q(formatted));
    m_chart->ShowFormula(module, shown.mainChart);
  } catch (const std::exception&) {
    // A template that cannot be shown leaves what was shown before.
  }
}

// The top level is enough: categories sit there, and the templates below them have no children.
void CDlgCodeTemplate::ExpandAll() {
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) m_tree->topLevelItem(i)->setExpanded(true);
  m_tree->viewport()->update();
  m_tree->scrollToTop();
}

void CDlgCodeTemplate::CollapseAll() {
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) m_tree->topLevelItem(i)->setExpanded(false);
  m_tree->viewport()->update();
}

void CDlgCodeTemplate::OnCopyCode() { Clipboard_SetText(m_strLastScript); }

void CDlgCodeTemplate::OnClickItem(QTreeWidgetItem* item) {
  // Only a template item (one without children) shows something.
  if (!item || item->childCount() > 0 || !item->parent()) return;
  ShowTemplate(item->text(0).toStdString());
}

// Runs before the tree has moved, so the current item is still the old one and KeyAhead() works
// out where the key will lead. The third template of the second category gives c = 1 and index =
// 2; a category itself gives index -1.
void CDlgCodeTemplate::OnKeyInTree(int key) {
  QTreeWidgetItem* item = m_tree->currentItem();
  if (!item || (key != Qt::Key_Up && key != Qt::Key_Down)) return;
  QTreeWidgetItem* category = item->parent() ? item->parent() : item;
  const int c = m_tree->indexOfTopLevelItem(category);
  const int index = item->parent() ? category->indexOfChild(item) : -1;
  const auto ahead = m_catalog.KeyAhead(c, index, key == Qt::Key_Up ? TemplateCatalog::Key::Up : TemplateCatalog::Key::Down);
  // No value means there is no template to show for this key, and the shown one stays.
  if (ahead) ShowTemplate(*ahead);
}

// Passes the event on in any case; returning true for the key would stop the tree from moving its
// selection.
bool CDlgCodeTemplate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_tree && event->type() == QEvent::KeyPress)
    OnKeyInTree(static_cast<QKeyEvent*>(event)->key());  // then the tree moves as usual
  return QDialog::eventFilter(watched, event);
}

void CDlgCodeTemplate::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  AdjustLayout();
}

// Works from the tree outwards: the tree's bottom places the tab, and the tab places the splitter
// and the preview. The order has to stay, as each step reads the one before.
void CDlgCodeTemplate::AdjustLayout() {
  if (!m_bReady) return;
  const QRect client = rect();
  QRect tree = m_tree->geometry();
  // Leaves the same margin below as on the left. With a client height of 700 and a left edge of 12
  // the last row is 687, and rows 688 to 699 stay free.
  tree.setBottom(client.height() - tree.left() - 1);
  m_tree->setGeometry(tree);
  // The tab keeps its height, no more than half the column on a small screen.
  QRect tab = m_tabs->geometry();
  // A tab 398 high keeps that beside a tree of 900 (half is 450), drops to 250 beside one of 500,
  // and to 120 beside one of 200.
  const int height = std::min(tab.height(), std::max(120, tree.height() / 2));
  // QRect counts its bottom row in, hence the + 1 that makes tab and tree end on the same row. The
  // width leaves 10 pixels at the right.
  tab = QRect(tab.left(), tree.bottom() - height + 1, client.width() - 10 - tab.left(), height);
  m_tabs->setGeometry(tab);
  // A strip 2 pixels high with 5 free rows between it and the tab.
  m_splitter->setGeometry(tab.left(), tab.top() - 5 - 2, tab.width(), 2);
  QRect preview = m_preview->geometry();
  preview.setRight(tab.right());
  // Leaves 15 free rows above the tab, in which the splitter strip lies. Left and top edges of the
  // preview stay.
  preview.setBottom(tab.top() - 15 - 1);
  m_preview->setGeometry(preview);
}
