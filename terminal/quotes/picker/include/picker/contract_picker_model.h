// The single-contract picker's logic: the exchange tree with the branch
// "已选合约" last, the kind boxes 全部/主力合约/非主力合约/交割月合约/连续合约/
// 指数 and the list they fill, the typed search, confirming, the recent
// contracts, and the contracts related to a code (`RelatedContracts`).
//
// It works on one snapshot of the contract information service taken when it
// is built and never changes the service. Its build says which program's
// picker it is: the terminal's (and the editor's), the dialog library's (no
// mode captions, no trade check, "请选择合约" instead of the default code) or
// the replay program's (index contracts refused, "添加到已选", confirming
// always notifies the parent). Messages go through the prompt interface.
// Plain class; the window's thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picker/picker_data.h"
#include "picker/recent_contracts.h"
#include "ui/contract_pick.h"

enum class PickerBuild { Terminal, DialogLibrary, Replay };

// The kind boxes, in the dialog's order.
enum class PickerKind { All, Main, NonMain, DeliveryMonth, Continuous, Index };

// What confirming asks of the window: stay open, close with IDOK, or send
// message 15001 (wParam 22, the {name, code} pair) to the parent and stay.
enum class PickerOutcome { Stay, Close, NotifyParent };

// What the picker asks of the trading core and the service; the defaults ask
// the real ones (CWebNormalDataClass::IsCodeLimited, Trade_GetTradeEnv,
// CFuturesInstrumentInfo::GetUserId and ToOriginalCode,
// Trade_QryCommisionAndMargin).
struct ContractPickerHooks {
  std::function<bool(const std::string& userId, const std::string& code)> isCodeAllowed;
  std::function<int()> tradeEnv;
  std::function<std::string()> userId;
  std::function<std::string(const std::string& code)> toOriginalCode;
  std::function<void(const std::string& code)> queryRates;
  static ContractPickerHooks Defaults();
};

class ContractPickerModel {
 public:
  // `listMode` 0 general, 1 quotes, 2 trading; `resolveAlias` replaces a
  // chosen "ZL" alias by its real contract outside history playback;
  // `closeOnOk` closes on confirming, else the parent is notified.
  ContractPickerModel(int listMode, bool resolveAlias, bool closeOnOk, PickerBuild build = PickerBuild::Terminal,
                      PickerSnapshot snapshot = PickerSnapshot::Copy(),
                      ContractPickerHooks hooks = ContractPickerHooks::Defaults());

  // A virtual-key letter 'A'..'Z' the picker starts searched for (-1 none).
  void SetInitialKey(int key) { m_initialKey = key; }
  int InitialKey() const { return m_initialKey; }
  // The text the search box starts with: the key's lower-case letter, or "".
  std::string InitialSearchText() const;

  std::string Caption() const;
  // Whether a kind box is shown (交割月合约 and 连续合约 are hidden in mode 2).
  bool IsKindShown(PickerKind kind) const;
  int ListMode() const { return m_listMode; }
  PickerBuild Build() const { return m_build; }

  // Builds the tree (the exchanges with their varieties, then "已选合约" with
  // the recent varieties) and selects the branch root, which lists it.
  void Start();
  const std::vector<PickerTreeNode>& Tree() const { return m_tree; }

  // Selects a tree item (child -1: the root; root -1: nothing) and fills the
  // list by the tree-selection rule (全部 on, the other boxes off).
  void SelectNode(int root, int child);
  std::pair<int, int> Selection() const { return {m_root, m_child}; }

  bool IsChecked(PickerKind kind) const { return m_checked[static_cast<int>(kind)]; }
  // A click on a box: it toggles, then adds or removes its kind's entries.
  void ClickKind(PickerKind kind);

  const std::vector<std::string>& List() const { return m_list.Texts(); }
  void SetHighlight(int row) { m_highlight = row; }
  int Highlight() const { return m_highlight; }

  // The search box's text changed: a variety code (any case) or a part of a
  // variety's Chinese name selects that variety and highlights the first
  // entry of the key; a text that matches nothing leaves tree and list.
  void Search(const std::string& text);

  // Confirms the highlighted entry (or the default "rbZL" without one).
  PickerOutcome Confirm();
  // The replay build's "添加到已选": records the highlighted entry and adds
  // its variety under "已选合约"; false with "请先选择合约！" without one.
  bool AddToSelected();

  // {name, code}: the code "rbZL" and the name as it was after confirming
  // without a selection.
  const ContractNameCode& GetSelectedContract() const { return m_result; }
  const std::string& GetSelectedText() const { return m_resultText; }

  // A code typed elsewhere (the playback panel's contract box) by the
  // picker's rules: the entry of the typed code's variety whose code equals
  // it, in any case ("RB2505" is rb2505), the continuous contracts included;
  // nothing for a code the picker does not list. Leaves the tree and list on
  // that variety, as the search does.
  std::optional<ContractNameCode> FindTyped(const std::string& typed);

  // The codes of the valid contracts of the variety whose valid or
  // continuous list holds the code's entry text; empty for an unknown code.
  std::vector<std::string> RelatedContracts(const std::string& code) const;

  // The tree's pop-up item "删除品种" on a child of "已选合约": forgets the
  // variety, removes its node, clears the selection and the list; a file
  // that cannot be written leaves the tree as it was.
  void DeleteSelectedVariety(int child);
  // "清空已选合约": deletes the file; when it is gone the tree is built again.
  // False (tree as it was) when it could not be deleted.
  bool ClearSelected();

  RecentContracts& Recent() { return m_recentFile; }

 private:
  const std::vector<std::pair<std::string, std::string>>* ExchangeVarieties(const std::string& exchange) const;
  const StrListMap* KindsOf(const std::string& variety) const;
  void FillVarietyAll(const std::string& variety);
  void ApplyKind(PickerKind kind, bool add, const std::string& variety);
  bool PassesRemoval(const StrListMap& kinds, const std::string& entry) const;
  void ForEachSelectedVariety(const std::function<void(const std::string&)>& fn) const;
  void BuildTree();
  void ResetBoxes();

  int m_listMode;
  bool m_resolveAlias;
  bool m_closeOnOk;
  PickerBuild m_build;
  PickerSnapshot m_snapshot;
  ContractPickerHooks m_hooks;
  int m_initialKey = -1;
  std::vector<std::pair<std::string, std::string>> m_prefixes;  // code -> code prefix, in code order
  RecentContracts m_recentFile;
  std::vector<PickerTreeNode> m_tree;
  int m_root = -1;
  int m_child = -1;
  bool m_checked[6] = {true, false, false, false, false, false};
  PickerList m_list;
  int m_highlight = -1;
  ContractNameCode m_result;
  std::string m_resultText;
};
