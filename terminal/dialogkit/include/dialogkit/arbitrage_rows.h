// The arbitrage contract picker's logic without a window: the product trees,
// the legs' display names of a product, the two-leg, butterfly and cross
// rows, the main-contract filters, and the saved spreads with their file
// ({"enCode", "znCode", "attCode"}, each a "/"-joined list, legs joined by "&").
//
// The saved entries are the codes of the file; a name or kind missing beside
// a code (a shorter list, a missing "attCode") is filled in (the codes' text,
// the kind the codes give), so lists of unequal length never misalign and the
// next write keeps every saved spread. Plain classes; the window's thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "marketdata/contracts.h"

using ArbitrageRow = std::vector<std::string>;

inline constexpr const char* kArbStandard = "标准套利合约";
inline constexpr const char* kArbSelfSet = "自设套利合约";
inline constexpr const char* kArbTabSaved = "已选套利合约";
inline constexpr const char* kArbTabPeriod = "国内跨期";
inline constexpr const char* kArbTabCross = "国内跨品种";

// The tab a host's first list text opens: 1 "国内跨期", 2 "国内跨品种", else 0.
int Arbitrage_InitialTab(const std::vector<std::string>& hostList);
// (A, B, "") for every k, i ≠ k, k outer.
std::vector<ArbitrageRow> Arbitrage_TwoLegRows(const std::vector<std::string>& names);
// (A, "2* " B, C) for i < j < m, with at least three names.
std::vector<ArbitrageRow> Arbitrage_ButterflyRows(const std::vector<std::string>& names);
// For each product-1 name, the first product-2 name of the same last four
// bytes; none when the two products are one or either has no names.
std::vector<ArbitrageRow> Arbitrage_CrossRows(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                              bool sameProduct);
// With the filter on, the rows holding one of the main-contract names
// (empty names match nothing); off, all rows.
std::vector<ArbitrageRow> Arbitrage_Filter(const std::vector<ArbitrageRow>& rows, bool on,
                                           const std::vector<std::string>& mainNames);

// One root of a product tree: the category and its product names.
struct ArbitrageTreeRoot {
  std::string category;
  std::vector<std::string> products;
};

// What the picker knows of the host's catalogue: the trees, a product's leg
// names and main contract, the name-to-code map and a spread's kind.
class ArbitrageRows {
 public:
  ArbitrageRows(std::map<std::string, ContractRecord> contracts, std::vector<ExchangeProducts> groups,
                     std::map<std::string, StrListMap> products);
  // The trees of a tab: "国内跨期" leaves out "指数", "郑州商品", "大连商品";
  // "国内跨品种" only "指数".
  std::vector<ArbitrageTreeRoot> Tree(int tab) const;
  // The display names of the product's usable contracts (index contracts
  // left out), entering their codes; empty for a product not in the map.
  std::vector<std::string> Names(const std::string& product);
  // The display name of the product's main contract ("" without "ZL").
  std::string MainName(const std::string& product) const;
  // The code of a display name, or the name itself when unknown.
  std::string CodeOf(const std::string& name) const;
  // "标准套利合约" when the first code's contract is of "郑州商品" or "大连商品".
  std::string KindOf(const std::string& firstCode) const;

 private:
  std::map<std::string, ContractRecord> m_contracts;
  std::vector<ExchangeProducts> m_groups;
  std::map<std::string, StrListMap> m_products;
  std::map<std::string, std::string> m_codes;  // display name -> code, first met kept
};

struct SavedSpread {
  std::string codes;  // leg codes joined by "&"
  std::string names;  // leg names joined by "&"
  std::string kind;
  bool operator==(const SavedSpread&) const = default;
};

class SavedSpreads {
 public:
  // Reads the file (relative to the installation folder or full; missing or
  // broken: no entries). `catalogue` gives the kinds a file lacks.
  void Load(const std::string& path, const ArbitrageRows& catalogue);
  const std::vector<SavedSpread>& Entries() const { return m_entries; }
  // Appends a confirmed spread unless its codes are saved already, then
  // writes the file in any case; true when it was appended.
  bool Add(const std::vector<std::string>& codes, const std::vector<std::string>& names, const std::string& kind);
  // 单个删除 (entry index from 0) and 全部删除; false for no such entry.
  bool Delete(std::size_t index);
  void DeleteAll();
  // The result of confirming a saved entry: its non-empty codes, then its kind.
  std::vector<std::string> Result(std::size_t index, const ArbitrageRows& catalogue) const;
  bool Write() const;

 private:
  std::string m_path;
  std::vector<SavedSpread> m_entries;
};
