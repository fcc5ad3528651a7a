// What the category editor ("策略分类列表") does with the user's strategy
// categories, apart from its window: the names it shows, the categories added
// and deleted in one run, and the merge of its OK into the category file as
// it is then.
//
// Delete asks, per category, whether the category's strategies go too, and
// keeps that answer with the category. OK reads the file again and removes
// the deleted categories: a kept category's strategies go to the end of
// "默认分类" (File_RemovePolicyType, the terminal's rule too); the strategies
// of one whose answer was Yes are deleted, each only when no category left in
// the file still lists it. Then it creates the added categories that are
// still shown (one the file has by now keeps its strategies). No Qt; window
// thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/policytypes.h"

inline constexpr const char* kCategoryNameEmpty = "分类名为空，请重新编辑！";
inline constexpr const char* kCategoryNameTaken = "分类重复，请重新编辑！";
inline constexpr const char* kCategoryDefaultRefused = "不能删除默认分类";
inline constexpr const char* kCategoryDeleteQuestion = "是否也删除分类下的所有策略？";
inline constexpr const char* kCategoryDeleteCaption = "提示";

// The grid's columns: titles and widths in pixels.
inline constexpr const char* kPolicyTypeListColumns[2] = {"序号", "分类名"};
inline constexpr int kPolicyTypeListColumnWidths[2] = {50, 350};

class CategoryEdit {
 public:
  struct Services {
    // A message to the user.
    std::function<void(const std::string& text)> message;
    // The question with Yes and No; true for Yes.
    std::function<bool(const std::string& text, const std::string& caption)> askYesNo;
    // Deletes a strategy of the user's catalogue with its files (Fun_DelFormula).
    std::function<bool(const std::string& name)> deleteStrategy;
  };

  struct Deleted {
    std::string name;
    bool withStrategies = false;  // the answer to the question
  };

  explicit CategoryEdit(Services services) : m_services(std::move(services)) {}

  // The dialog's opening: the categories of `map` in their shown order
  // (File_OrderedPolicyTypes); nothing added or deleted yet.
  void Load(const PolicyTypeMap& map);

  const std::vector<std::string>& Names() const { return m_names; }
  const std::vector<std::string>& Added() const { return m_added; }
  const std::vector<Deleted>& DeletedCategories() const { return m_deleted; }

  // The grid's text: row 0 the column titles, row r the number r and the
  // name at r - 1; "" outside.
  std::string CellText(int row, int column) const;
  // The grid's row count: a title row and a row a name.
  int RowCount() const { return static_cast<int>(m_names.size()) + 1; }

  // The category a click on grid row `row` makes current (rows from 1; other
  // rows leave it).
  void Click(int row);
  const std::string& Current() const { return m_current; }

  // Adds a category the user named; false (with its message) for an empty
  // name or one shown already (compared whole, letter case counts).
  bool Add(const std::string& name);
  // Deletes the current category after the question; false when there is
  // none, it is "默认分类" (with its message), or it is not shown.
  bool DeleteCurrent();

  // OK: merges this run into `map` (the file read again), saves it with
  // `save` and then deletes the strategies that went with their category.
  // False when the save failed (nothing is deleted then).
  bool Commit(PolicyTypeMap& map, const std::function<bool(const PolicyTypeMap&)>& save) const;
  // The merge alone; the strategies Commit would delete.
  std::vector<std::string> Apply(PolicyTypeMap& map) const;

 private:
  Services m_services;
  std::vector<std::string> m_names;
  std::vector<std::string> m_added;
  std::vector<Deleted> m_deleted;
  std::string m_current;
};
