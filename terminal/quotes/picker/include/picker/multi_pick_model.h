// The multi-contract picker's logic: the category tree of its owner's data
// model with the branch "已选合约" last, the candidates of the chosen node and
// kind, the ordered list of chosen contract names (at most the maximum), the
// typed search, and confirming into {name, code} pairs, which are also
// recorded as recent contracts. Messages go through the prompt interface.
// Plain class; the window's thread.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "picker/picker_data.h"
#include "picker/recent_contracts.h"
#include "ui/contract_pick.h"

class MultiPickModel {
 public:
  using Callback = std::function<void(const std::vector<ContractNameCode>&)>;
  static constexpr int kDefaultMaximum = 1000;

  // Over the owner's data model (kept by reference: it must outlive this
  // object), for the user `userId` (the recent-contracts file).
  MultiPickModel(const ContractPickerData& data, std::string userId);

  // The owner's inputs, set before Start.
  void SetChosenPairs(std::vector<ContractNameCode> pairs) { m_pairs = std::move(pairs); }
  void SetMaximum(int maximum) { m_maximum = maximum; }
  void SetCallback(Callback callback) { m_callback = std::move(callback); }
  int Maximum() const { return m_maximum; }

  // The tree (each category of the data model, its varieties under it, then
  // "已选合约" with the recent varieties), the chosen names of the given pairs
  // (empty names skipped), and the branch root selected.
  void Start();
  const std::vector<PickerTreeNode>& Tree() const { return m_tree; }
  // Selects a tree item (child -1: the root) and lists its candidates: kind
  // bits 68 for a category or variety, the remembered entries under
  // "已选合约".
  void SelectNode(int root, int child);
  std::pair<int, int> Selection() const { return {m_root, m_child}; }
  // The root whose children show (the last one found by a search).
  int ExpandedRoot() const { return m_expanded; }

  // Candidates of kind bits 1, 2, 32 or 64 for the selected node (a category
  // asks for the exchange, a variety for itself); nothing without one.
  void ListKind(int bits);
  const std::vector<std::string>& Candidates() const { return m_candidates.Texts(); }
  void SetHighlighted(std::set<int> rows) { m_highlighted = std::move(rows); }
  const std::set<int>& Highlighted() const { return m_highlighted; }

  // "选入>>": the names of the highlighted candidates, in list order, join the
  // chosen list; a name chosen already is passed over, an empty one says
  // "合约为空字符", a full list says "合约数不能超过N！" once and stops.
  void MoveIn();
  // "全部选中": every candidate highlighted, then MoveIn.
  void SelectAllAndMoveIn();
  const std::vector<std::string>& Chosen() const { return m_chosen; }
  void SetCurrentChosen(int row) { m_current = row; }
  int CurrentChosen() const { return m_current; }
  // "<<选出", "全部清除", "上移", "下移" (the last two do nothing at the ends).
  void RemoveCurrent();
  void ClearChosen();
  void MoveUp();
  void MoveDown();

  // The search box's text is now `text`: empty selects the first child of the
  // first root; else the variety where the data model locates the text is
  // selected, and the candidates equal to the first one that contains the
  // text (ignoring case) are highlighted, in the current list when the
  // located node highlights none; they alone: the highlights of an earlier
  // text (the keys typed before) are dropped.
  void Search(const std::string& text);

  // "确定": the pairs of the chosen names the data model knows (others are
  // dropped), recorded as recent contracts, kept as the result and handed to
  // the callback (also when empty).
  const std::vector<ContractNameCode>& Confirm();
  const std::vector<ContractNameCode>& ChosenPairs() const { return m_pairs; }

 private:
  void HighlightFirstContaining(const std::string& text);

  const ContractPickerData& m_data;
  RecentContracts m_recentFile;
  std::vector<ContractNameCode> m_pairs;
  int m_maximum = kDefaultMaximum;
  Callback m_callback;
  std::vector<PickerTreeNode> m_tree;
  int m_root = -1;
  int m_child = -1;
  int m_expanded = -1;
  PickerList m_candidates;
  std::set<int> m_highlighted;
  std::vector<std::string> m_chosen;
  std::unordered_multiset<std::string> m_chosenSet;
  int m_current = -1;
};
