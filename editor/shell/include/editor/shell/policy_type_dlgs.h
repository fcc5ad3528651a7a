// The two dialogs of the strategy categories. CDlgAddPolicyType ("新增分类")
// asks for the name of a new category. CDlgEditPolicyType ("策略分类列表")
// lists the user's categories in a grid (序号, 分类名), adds ("添加分类") and
// deletes ("删除分类") categories, from its buttons or from the grid's right
// click menu ("修改分类名", "上移" and "下移" are greyed: a category keeps its
// name and the file's order). On "确定" it merges its run into the category
// file as it is then (CategoryEdit) and updates its owner's category list: an
// added category is appended and chosen; after a delete "默认分类" is chosen.
// "取消" leaves the file. Window thread.
#pragma once

#include <QDialog>

#include <string>

#include "editor/shell/category_edit.h"

class CNoteListEx;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

class CDlgAddPolicyType : public QDialog {
 public:
  explicit CDlgAddPolicyType(QWidget* parent = nullptr);
  std::string GetName() const;
  QLineEdit* NameEdit() const { return m_edit; }

 private:
  QLineEdit* m_edit;
};

// Puts `name` into a category list at its place in the shown order (by the
// GBK bytes) unless the list has it; its index.
int PolicyType_InsertSorted(QComboBox& list, const std::string& name);

class CDlgEditPolicyType : public QDialog {
 public:
  // The categories of user `userId`; `owner` is the category list the dialog
  // updates on "确定" (may be null); `deleteStrategy` deletes a strategy of
  // the user's catalogue (Fun_DelFormula).
  CDlgEditPolicyType(std::string userId, QComboBox* owner, std::function<bool(const std::string&)> deleteStrategy,
                     QWidget* parent = nullptr);
  ~CDlgEditPolicyType() override;

  // Reads the file and fills the grid (done by exec and open as well).
  void Reload();
  const CategoryEdit& Edit() const { return m_edit; }
  CNoteListEx* Grid() const { return m_grid; }
  // The right click menu of the last right press (null before).
  QMenu* ContextMenu() const { return m_menu; }

  void OnAdd();
  void OnDelete();
  void accept() override;
  int exec() override;
  void open() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Refresh();
  void OnGridPress(int code, int x, int y);

  std::string m_userId;
  QComboBox* m_owner;
  CategoryEdit m_edit;
  CNoteListEx* m_grid;
  QMenu* m_menu = nullptr;
  QPushButton* m_buttons[5] = {};
};
