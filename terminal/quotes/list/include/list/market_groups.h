// Market groups: how the name of a group ("上期所", "中金主连", "夜市",
// "自选", ...) becomes the ordered codes a quote list shows and a chart pane
// pages through.
//
//   exchange (上期所 → 上海商品): per product its continuous codes, then its contracts
//   continuous (xx主连): per product the continuous code of each kind-0 main entry
//   dominant (xx主力): per product the contract each kind-0 main entry stands for
//   全部指数: per product the product code + "0000"
//   夜市: products whose trading-time text begins with "21", as an exchange
//   自选: the watch list
#pragma once

#include <string>
#include <vector>

#include "marketdata/quotelist.h"

class QuoteContractSource;

class MarketGroups {
 public:
  explicit MarketGroups(std::vector<HqExchangeGroup> markets);
  // The groups over the service's market list, built on first use and kept
  // for the run. Window thread (first call); any thread after.
  static const MarketGroups& Service();

  // Whether the name is one of the groups.
  static bool IsGroup(const std::string& group);
  // The codes of the group in order, every code as met (repeats kept); a
  // name that is no group gives none. "自选" reads the watch list. Any thread.
  std::vector<std::string> Codes(const std::string& group) const;
  // The codes of one product, found by its name in any market, as its
  // exchange's group lists them: its continuous codes, then its contracts.
  // None for a name no product has. Any thread.
  std::vector<std::string> ProductCodes(const std::string& productName) const;

 private:
  std::vector<HqExchangeGroup> m_markets;
};

// The codes of a group over the service's market list (MarketGroups::Service).
std::vector<std::string> QuoteList_GetGroupContracts(const std::string& group);
