// CDlgCodeTemplate "策略模板": the browser of the shipped strategy templates
// (TemplateCatalog decides what it shows). The tree of categories and
// templates on the left; on the right the selected template's formatted
// script in a coloured preview above the tabs "演示" (its module on a
// K-line chart) and "说明" (its description), with a splitter bar between
// them. "拷贝模板代码" copies the unformatted script. The main frame makes
// one and keeps it (32904); the list is read once, by OnInitDialog.
// Window thread only.
#pragma once

#include <QDialog>

#include <string>

#include "library/template_catalog.h"

class CAdjustEdgeCtrlX;
class CKlineGraph;
class CMFCCbButton;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

class CDlgCodeTemplate : public QDialog {
 public:
  static constexpr int kTemplateId = 8602;
  explicit CDlgCodeTemplate(QWidget* parent = nullptr);
  ~CDlgCodeTemplate() override;

  // Prepares the work folder ("建立模版目录失败" and on), reads the list
  // (missing, unreadable or not an array: "获取函数模板失败！", the dialog
  // ends with 0 and false), fills the tree and shows its first template.
  bool OnInitDialog();
  // Shows the template of that name: caption, description, the package's
  // script formatted in the preview, its module on the chart.
  void ShowTemplate(const std::string& name);
  void ExpandAll();
  void CollapseAll();
  // 1064: the script last shown, unformatted, to the clipboard.
  void OnCopyCode();

  const TemplateCatalog& Catalog() const { return m_catalog; }
  const std::string& LastScript() const { return m_strLastScript; }
  QTreeWidget* Tree() const { return m_tree; }
  QsciScintilla* Preview() const { return m_preview; }
  QTabWidget* Tabs() const { return m_tabs; }
  QPlainTextEdit* Description() const { return m_description; }
  CKlineGraph* Chart() const { return m_chart; }
  CAdjustEdgeCtrlX* Splitter() const { return m_splitter; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AdjustLayout();
  void OnClickItem(QTreeWidgetItem* item);
  void OnKeyInTree(int key);

  TemplateCatalog m_catalog;
  std::string m_strLastScript;
  bool m_bReady = false;
  CMFCCbButton* m_expand = nullptr;
  CMFCCbButton* m_collapse = nullptr;
  CMFCCbButton* m_copy = nullptr;
  QTreeWidget* m_tree = nullptr;
  QsciScintilla* m_preview = nullptr;
  QTabWidget* m_tabs = nullptr;
  QPlainTextEdit* m_description = nullptr;
  CKlineGraph* m_chart = nullptr;
  CAdjustEdgeCtrlX* m_splitter = nullptr;
};
