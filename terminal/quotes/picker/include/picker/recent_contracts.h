// The contracts a user picked lately, grouped by variety: the file
// "user/<id>/SelectedContract.json" read and written through
// CSelectedContractFileToJson, and the map the pickers show under their tree
// branch "已选合约".
//
// The file holds "strName", the variety display names joined by "/", newest
// first, at most 20, and "strCode", the entry texts (display name, four
// blanks, code) joined by "/", newest first. Empty pieces are passed over
// when reading. Only codes of the picker's contract map are ever recorded or
// listed. One thread (the picker's).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "marketdata/contracts.h"
#include "picker/picker_data.h"
#include "ui/contract_pick.h"

// Orders variety names by their GBK bytes (the order of the names in the
// file after a deletion).
struct GbkNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class RecentContracts {
 public:
  using VarietyMap = std::map<std::string, std::vector<std::string>, GbkNameLess>;
  static constexpr size_t kMaxVarieties = 20;

  // Over the picker's contract map (kept by reference: it must outlive this
  // object) for the user `userId`; a user id that cannot name a folder makes
  // every operation do nothing.
  RecentContracts(const std::map<std::string, ContractRecord>& contracts, std::string userId);

  // Records the confirmed entry text of the single-contract picker (its
  // variety and the text go in front unless present; "SelectedContract" is
  // reported to File_SetConfigModify). False when the code is unknown (nothing
  // is written) or the file cannot be written (logged).
  bool RememberContract(const std::string& entry);
  // Records the multi picker's chosen pairs in order (so the last ends up in
  // front), reporting "SelectContract"; pairs with unknown codes are skipped.
  bool RememberContracts(const std::vector<ContractNameCode>& pairs);

  // Reads the file (a missing one is created empty) and fills the variety
  // map; returns the branch's children: the non-empty variety names of the
  // file, in file order.
  std::vector<std::string> LoadSelectedBranch();
  // Lists the entries of a node of the branch into `list` (texts listed
  // already are not added again): a variety lists its entries, the root
  // itself reads the file again and lists every variety's in file order.
  // Nothing unless `parent` is "已选合约".
  void ListSelectedBranch(const std::string& parent, const std::string& item, PickerList& list);
  // Forgets one variety: the file is written again as every remaining variety
  // and then every entry of them, each followed by "/", in name order. True
  // without writing for a variety not in the map; false (file and map as
  // they were) when the file cannot be written (logged).
  bool DeleteSelectedVariety(const std::string& variety);
  // Deletes the file; true only when it is gone (the map is emptied then).
  bool ClearSelected();

  // Keeps the list in `path` instead of the user's file (the dialog
  // library's picker, whose host names the file): relative to the
  // installation folder or a full path; "" keeps no list (every operation
  // then does nothing). Call before the picker starts.
  void UseFile(const std::string& path);

  const VarietyMap& Map() const { return m_recent; }
  // The file, relative to the installation folder ("" for an unusable user).
  const std::string& Path() const { return m_path; }

 private:
  bool Record(const std::vector<std::pair<std::string, std::string>>& picks, const char* module);
  std::string VarietyOf(const std::string& code) const;

  const std::map<std::string, ContractRecord>& m_contracts;
  std::string m_userId;
  std::string m_path;
  VarietyMap m_recent;
};

inline constexpr const char* kRecentBranch = "已选合约";
