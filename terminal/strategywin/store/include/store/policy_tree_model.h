// The strategy tree of the strategy library window: the downloaded
// strategies under "下载的策略", the user's own under "自编的策略" sorted into
// the user's categories ("PolicyTypeList.json"), what a double click picks
// and what "删除" does. No Qt: the window shows the nodes and hands in the
// question, the message and the catalogue delete.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/indicators.h"
#include "foundation/policytypes.h"

inline constexpr const char* kPolicyTreeDownloadedRoot = "下载的策略";
inline constexpr const char* kPolicyTreeOwnRoot = "自编的策略";
inline constexpr const char* kPolicyTreeDeleteQuestion = "是否删除？";
inline constexpr const char* kPolicyTreeDeleteCaption = "提示";
inline constexpr const char* kPolicyTreeDefaultRefused = "不能删除默认分类。";

struct PolicyTreeNode {
  std::string text;
  std::vector<PolicyTreeNode> children;
};

// A node by its indices from the roots ({0}: the first root; {1, 2}: the
// third child of the second root).
using PolicyTreePath = std::vector<int>;

// What the delete asks of its window and of the catalogue.
struct PolicyTreeServices {
  // The question "是否删除？" (caption "提示"); true for OK.
  std::function<bool(const std::string& text, const std::string& caption)> confirm;
  // A message to the user ("不能删除默认分类。").
  std::function<void(const std::string& text)> message;
  // Removes a strategy from the user's catalogue with its files (Fun_DelFormula).
  std::function<bool(const std::string& name)> deleteStrategy;
  // Writes the category list (File_SavePolicyTypeList); true when written.
  std::function<bool(const PolicyTypeMap& categories)> saveCategories;
};

class PolicyTreeModel {
 public:
  // The services of the logged-in user `userId`: the prompt's question and
  // message, Fun_DelFormula and File_SavePolicyTypeList. Window thread.
  static PolicyTreeServices UserServices(const std::string& userId,
                                         std::function<bool(const std::string&, const std::string&)> confirm,
                                         std::function<void(const std::string&)> message);

  // The category names in the order the tree shows them: by the bytes of
  // their GBK form (File_OrderedPolicyTypes). Any thread.
  static std::vector<std::string> OrderedCategories(const PolicyTypeMap& categories);

  // Builds the tree: one root per group of kind 4 or 5, in the groups' order,
  // named "下载的策略" and then "自编的策略"; the downloaded strategies in their
  // group's order; under the own root one node per category (always with
  // "默认分类"), holding the group's strategies whose first category (in the
  // shown order) lists them; a strategy in no category goes under "默认分类".
  void Build(const std::vector<IndicatorEntry>& groups, const PolicyTypeMap& categories);
  // Build from the user's indicator list and category file; false (an empty
  // tree) when the list cannot be read.
  bool Load(const std::string& userId);

  const std::vector<PolicyTreeNode>& Roots() const { return m_roots; }
  const PolicyTypeMap& Categories() const { return m_categories; }
  // The node at `path`, or null.
  const PolicyTreeNode* At(const PolicyTreePath& path) const;

  // What a double click on `path` picks: the text of a node without children
  // that is neither "下载的策略" nor a category's name; "" otherwise.
  std::string Pick(const PolicyTreePath& path) const;

  // "删除" on the node at `path`; the path to select afterwards (empty: keep
  // the selection). A root: nothing. A strategy, or any node not under
  // "自编的策略"'s categories with children: the node leaves the tree, then its
  // catalogue entry is deleted (the category file stays as it is); its next
  // sibling, else its previous one, is selected. A category holding
  // strategies: after OK to "是否删除？", "默认分类" is refused with
  // "不能删除默认分类。"; any other category's strategies move to the end of
  // "默认分类" in the file (saved) and in the tree, and the category goes
  // (File_RemovePolicyType, the rule the editor's category editor applies).
  // Window thread.
  PolicyTreePath Delete(const PolicyTreePath& path, const PolicyTreeServices& services);

 private:
  PolicyTreeNode* Mutable(const PolicyTreePath& path);

  std::vector<PolicyTreeNode> m_roots;
  PolicyTypeMap m_categories;
  std::vector<std::string> m_pending;  // names deleted from the tree, not yet from the catalogue
};
