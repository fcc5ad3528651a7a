// The generator window's strategy panels and dialogs: the list panel
// CDlgPolicyList with its two tabs (the system tree CTreeCtrlSysPolicy and
// the user's strategy tree CTreeCtrlMyPolicy), the information panel
// CDlgPolicyInfo, the new-strategy dialog CDlgNewPolicy and the password
// dialog CDlgPwdSetting. The panels only show; every choice reaches the main
// window as a command (WND_GENERATOR_COMMAND). Window thread only.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "generator_panel.h"
#include "stratforge/generator/auto_creat_indicator.h"
#include "stratforge/logic/strategy_dialogs.h"
#include "stratforge/logic/strategy_trees.h"

class CDlgEditPolicyType;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

// The indicator catalogue's tree: a click on a leaf not reported last sends 2030 "category|leaf".
class CTreeCtrlSysPolicy : public QTreeWidget {
 public:
  using Send = std::function<int(std::intptr_t code, const std::string& text)>;
  CTreeCtrlSysPolicy(QWidget* parent, Send send);
  // The click of an item (null: a click on no item).
  void OnClick(QTreeWidgetItem* item);
  const GeneratorSystemTreeClicks& Clicks() const { return m_clicks; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Send m_send;
  GeneratorSystemTreeClicks m_clicks;
};

// The user's strategies by category: a double click sends 2028 with the
// entry's text, the right-click menu's "删除" 2027 with the text of the entry
// it opened on, which goes unless the window answers -1.
class CTreeCtrlMyPolicy : public QTreeWidget {
 public:
  using Send = std::function<int(std::intptr_t code, const std::string& text)>;
  // `removeHit`: takes the hit entry (root, leaf; leaf -1 a root) out of the tree.
  CTreeCtrlMyPolicy(QWidget* parent, Send send, std::function<void(int root, int leaf)> removeHit);
  // The entry under `pos` (viewport coordinates) remembered as the hit entry.
  void HitTest(const QPoint& pos);
  // The menu at `globalPos` for the hit entry (exec unless `show` is false).
  QMenu* ContextMenu() const { return m_menu; }
  void OnDelete();
  void OnDblClick();
  std::pair<int, int> HitEntry() const { return m_hit; }
  const std::string& HitText() const { return m_hitText; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Send m_send;
  std::function<void(int, int)> m_removeHit;
  QMenu* m_menu;
  std::pair<int, int> m_hit{-1, -1};
  std::string m_hitText;
};

class CDlgPolicyList : public CGeneratorPanel {
 public:
  CDlgPolicyList(QWidget* parent, Send send, std::string userId);
  // Filled once at start: nothing for a catalogue of fewer than six categories.
  void FillSystemTree(const std::vector<IndicatorEntry>& catalogue, const std::vector<std::string>& common,
                      const std::string& formulaCategory, const std::vector<std::string>& formulaNames);
  // The "常用指标" leaves replaced (empty names too).
  void RefreshCommonIndicators(const std::vector<std::string>& names);
  // Rebuilt whole from the store's entries and the category file; `select` the strategy to select.
  void FillStrategyTree(const std::vector<std::string>& entries, const std::string& select);
  void MarkCompiled(const std::string& name);
  // The category the menu opened on: its strategies at the end of "默认分类"; 0.
  int DeleteSelectedCategory();

  QTabWidget* Tabs() const { return m_tabs; }
  CTreeCtrlSysPolicy* SystemTree() const { return m_system; }
  CTreeCtrlMyPolicy* StrategyTree() const { return m_strategies; }
  const GeneratorStrategyTree& StrategyModel() const { return m_model; }

 private:
  void RenderStrategyTree();
  void RemoveEntry(int root, int leaf);

  std::string m_userId;
  QTabWidget* m_tabs;
  CTreeCtrlSysPolicy* m_system;
  CTreeCtrlMyPolicy* m_strategies;
  QTreeWidgetItem* m_hCommonRoot = nullptr;
  GeneratorStrategyTree m_model;
};

// An up-down control beside its buddy edit: 0 to 10000, its position
// written into the edit; the arrow keys in the edit step it too.
class CGeneratorUpDown : public QWidget {
 public:
  CGeneratorUpDown(QWidget* parent, QLineEdit* buddy);
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_buddy;
};

// The strategy's options (resource 133): controls 1033 ... 1044 of
// stratforge/logic/strategy_dialogs.h; the password edit and its button hidden.
class CDlgPolicyInfo : public CGeneratorPanel {
 public:
  CDlgPolicyInfo(QWidget* parent, Send send, std::function<void()> changed);
  // A list's items added once, sorted, and the item beginning with `select`
  // chosen; an empty list leaves the box as it was.
  static void SetComboItems(QComboBox& box, const std::vector<std::string>& items, const std::string& select);
  // The items and the user's defaults at start (name, description and password stay empty).
  void FillDefaults(const AUTO_CREAT_INDICATOR::ModalOptionData& defaults);
  void ShowRecord(const AUTO_CREAT_INDICATOR::ModalOptionData& record);
  AUTO_CREAT_INDICATOR::ModalOptionData ReadRecord() const;
  GeneratorInfoTexts Texts() const;
  std::string GetFieldText(int id) const;
  void SetFieldText(int id, const std::string& text);
  // Every control but the password edit and the up-downs.
  void EnableControls(bool enable);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_filling = false;
};

// 新建策略: the name (checked by the strategy-name rule) and its category;
// "..." the category editor. The name is filed under the category by the
// window once the strategy was made.
class CDlgNewPolicy : public QDialog {
 public:
  CDlgNewPolicy(std::string userId, std::function<bool(const std::string&)> deleteStrategy,
                QWidget* parent = nullptr);
  ~CDlgNewPolicy() override;
  std::string GetPolicyName() const { return m_name; }
  std::string CategoryText() const;
  static bool IsValidPolicyName(const std::string& name);
  void OnEditCategories();
  void accept() override;

  QLineEdit* NameEdit() const { return m_edit; }
  QComboBox* CategoryList() const { return m_category; }
  QPushButton* CategoryButton() const { return m_more; }
  CDlgEditPolicyType& CategoryEditor() const { return *m_editor; }

 private:
  std::string m_userId;
  std::string m_name;
  QLineEdit* m_edit;
  QComboBox* m_category;
  QPushButton* m_more;
  std::unique_ptr<CDlgEditPolicyType> m_editor;
};

// 设置密码 / 修改密码: a strategy with a password asks for it first; the new
// one twice.
class CDlgPwdSetting : public QDialog {
 public:
  // `current`: the stored form of the strategy's password ("" none).
  explicit CDlgPwdSetting(std::string current, QWidget* parent = nullptr);
  std::string GetPassword() const { return m_password; }
  void accept() override;
  QLineEdit* OldEdit() const { return m_old; }
  QLineEdit* FirstEdit() const { return m_first; }
  QLineEdit* SecondEdit() const { return m_second; }

 private:
  std::string m_current;
  std::string m_password;
  QLineEdit* m_old = nullptr;
  QLineEdit* m_first;
  QLineEdit* m_second;
};
