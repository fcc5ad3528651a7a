// What the contract pickers share: the snapshot of the contract information
// service they work on, the list of entry texts with the set of its texts
// beside it, the two readings of an entry text, and `ContractPickerData`, the
// data model of the multi-contract choosers.
//
// An entry text is a contract's display name, blanks and its code
// ("螺纹2505    rb2505"). Plain classes without Qt; one thread (the window's).
#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "controls/picker_lookup.h"
#include "marketdata/contracts.h"

// One copy of the contract information service's catalogue.
struct PickerSnapshot {
  std::map<std::string, ContractRecord> contracts;  // code (real codes and "ZL" aliases) -> record
  std::vector<ExchangeProducts> exchanges;           // in the service's order
  std::map<std::string, StrListMap> varieties;       // variety display name -> kind -> entry texts

  // A copy of the service as it is now (CFuturesInstrumentInfo::CopyGoodsMaps).
  // Any thread; an empty snapshot before the contract file is loaded.
  static PickerSnapshot Copy();
};

// The kind lists of a variety ("ZL", "deliverymonth", "valid_instrument",
// "invalid_instrument", "连续合约").
inline constexpr const char* kKindMain = "ZL";
inline constexpr const char* kKindDelivery = "deliverymonth";
inline constexpr const char* kKindValid = "valid_instrument";
inline constexpr const char* kKindInvalid = "invalid_instrument";
inline constexpr const char* kKindContinuous = "连续合约";

// The entry text a picker lists for a contract: display name, four blanks, code.
std::string Picker_EntryText(const std::string& displayName, const std::string& code);
// The last blank-separated word of an entry text (the whole text without a
// blank; "" when it ends with a blank).
std::string Picker_EntryCode(const std::string& text);
// The text before the first blank; "" when the text has no blank or starts
// with one.
std::string Picker_EntryName(const std::string& text);

// One root of a picker's tree and its children's texts.
struct PickerTreeNode {
  std::string text;
  std::vector<std::string> children;
};

// The texts a list box shows, in order, with the set of them beside it, so
// that "is it listed already" costs no walk of the list (filling an exchange
// stays linear in its entries).
class PickerList {
 public:
  bool Contains(const std::string& text) const { return m_listed.count(text) != 0; }
  // Append or insert at the top unless listed already; false when it was.
  bool Append(const std::string& text);
  bool InsertTop(const std::string& text);
  // Removes every listed text in `texts` (one pass over the list).
  void RemoveAll(const std::unordered_set<std::string>& texts);
  void Clear();
  const std::vector<std::string>& Texts() const { return m_texts; }
  size_t Size() const { return m_texts.size(); }

 private:
  std::vector<std::string> m_texts;
  std::unordered_set<std::string> m_listed;
};

// The data model of the multi-contract choosers: the category tree (one list
// per exchange: its key, then its variety names), the contract texts of each
// kind for a variety or a whole exchange, the translation between codes and
// display names, and where a typed text sits in the tree.
//
// Kind mask bits, tested from the lowest up: 1 and 4 append the variety's
// valid contracts, 2 its first main contract, 32 its delivery-month
// contracts, 64 puts its continuous contracts before everything collected so
// far; other bits add nothing. One thread.
class ContractPickerData {
 public:
  // Refreshes everything from the service (`Rebuild()`) or from a snapshot.
  // Every list and map is emptied first, so a contract the catalogue no
  // longer holds is no longer found by name or code.
  void Rebuild();
  void Rebuild(const PickerSnapshot& snapshot);

  // Empties `out` and fills it with the variety's texts of the mask's kinds;
  // an unknown variety gives nothing.
  void AddKinds(const std::string& product, std::vector<std::string>& out, int mask) const;
  // AddKinds for each variety in turn, each result appended to `out`.
  void AddKindsForList(const std::vector<std::string>& products, std::vector<std::string>& out, int mask) const;
  // AddKindsForList over the varieties of the exchange of that key.
  void AddExchangeKinds(const std::string& exchangeKey, std::vector<std::string>& out, int mask) const;
  // Appends the variety names of every exchange record of that key.
  void GetExchangeProducts(const std::string& exchangeKey, std::vector<std::string>& out) const;

  // Where a typed text sits: tried in several upper- and lower-case forms,
  // alone and followed by "ZL", against the main-contract aliases of the
  // catalogue (FindContractCategory). True with the category (an exchange
  // key, the root text of the tree) and the variety name; false, texts
  // unchanged, when no alias matches.
  bool LocateCode(const std::string& text, std::string& category, std::string& variety) const;

  const std::vector<std::vector<std::string>>& CategoryTree() const { return m_exchangeProducts; }
  const std::map<std::string, std::string>& NameToCode() const { return m_nameToCode; }
  const std::map<std::string, std::string>& CodeToName() const { return m_codeToName; }
  const std::vector<std::string>& ContractTexts() const { return m_contractTexts; }
  const std::vector<std::string>& ExchangeNames() const { return m_exchangeNames; }
  const std::map<std::string, ContractRecord>& Contracts() const { return m_contractMap; }

 private:
  std::map<std::string, ContractRecord> m_contractMap;
  std::map<std::string, ContractRecord> m_contractMapCopy;
  std::vector<ExchangeProducts> m_exchangeList;
  std::map<std::string, StrListMap> m_productMap;
  std::map<std::string, std::string> m_codeToName;
  std::vector<std::string> m_contractTexts;
  std::vector<std::vector<std::string>> m_exchangeProducts;
  std::vector<std::string> m_exchangeNames;
  std::map<std::string, std::string> m_nameToCode;
  PickerContractMap m_aliases;  // "ZL" alias -> {exchange key, -, variety name}
};
