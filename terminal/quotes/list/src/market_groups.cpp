// The codes of a market group, walked over the market list.
#include "list/market_groups.h"

#include <map>

#include "list/quote_list_model.h"
#include "list/user_sel.h"

namespace {

// Resolves a group name in two steps: a fixed table gives the name a rule and one market or all of
// them, then a walk over the market list applies that rule product by product. The watch list is
// the exception and comes straight from the user's own codes. The market list is handed over at
// construction and lookups only read it, so they take no lock here.
enum class Kind { kExchange, kContinuous, kDominant, kIndex, kNight, kWatch };

struct Group {
  Kind kind;
  const char* market;  // nullptr: every market
};

const std::map<std::string, Group>& Table() {
  static const std::map<std::string, Group> table{
      {"中金所", {Kind::kExchange, "中金所"}},       {"上期所", {Kind::kExchange, "上海商品"}},
      {"大商所", {Kind::kExchange, "大连商品"}},     {"郑商所", {Kind::kExchange, "郑州商品"}},
      {"上海能源", {Kind::kExchange, "上海能源"}},   {"广期所", {Kind::kExchange, "广州商品"}},
      {"中金主连", {Kind::kContinuous, "中金所"}},   {"上期主连", {Kind::kContinuous, "上海商品"}},
      {"大商主连", {Kind::kContinuous, "大连商品"}}, {"郑商主连", {Kind::kContinuous, "郑州商品"}},
      {"全部主连", {Kind::kContinuous, nullptr}},    {"中金主力", {Kind::kDominant, "中金所"}},
      {"上期主力", {Kind::kDominant, "上海商品"}},   {"大商主力", {Kind::kDominant, "大连商品"}},
      {"郑商主力", {Kind::kDominant, "郑州商品"}},   {"全部主力", {Kind::kDominant, nullptr}},
      {"全部指数", {Kind::kIndex, nullptr}},         {"夜市", {Kind::kNight, nullptr}},
      {"自选", {Kind::kWatch, nullptr}},
  };
  return table;
}

// Takes the main entries whatever their flag, while the continuous and dominant groups below keep
// to flag 0.
void AddProduct(const HqProductGroup& product, std::vector<std::string>& out) {
  for (const HqMainContractRow& main : product.mainRows) out.push_back(main.aliasCode);
  for (const HqListItem& contract : product.rows) out.push_back(contract.code);
}

}  // namespace

MarketGroups::MarketGroups(std::vector<HqExchangeGroup> markets) : m_markets(std::move(markets)) {}

const MarketGroups& MarketGroups::Service() {
  // The market list is read once, on the first call, so it has to be loaded by then; later changes
  // in the source do not reach these groups.
  static const MarketGroups groups(QuoteList_DefaultSource().GetHqListData());
  return groups;
}

bool MarketGroups::IsGroup(const std::string& group) { return Table().count(group) != 0; }

std::vector<std::string> MarketGroups::Codes(const std::string& group) const {
  const auto found = Table().find(group);
  if (found == Table().end()) return {};
  const Group& g = found->second;
  if (g.kind == Kind::kWatch) return UserSel_Codes();
  std::vector<std::string> out;
  for (const HqExchangeGroup& market : m_markets) {
    // "上期主连" carries the market "上海商品", so the products of other exchanges are skipped; "全部主连"
    // carries nullptr and skips none.
    if (g.market != nullptr && market.exchangeName != g.market) continue;
    for (const HqProductGroup& product : market.products) {
      switch (g.kind) {
        case Kind::kExchange: AddProduct(product, out); break;
        case Kind::kContinuous:
        case Kind::kDominant:
          for (const HqMainContractRow& main : product.mainRows) {
            if (main.flag == 0) out.push_back(g.kind == Kind::kContinuous ? main.aliasCode : main.item.code);
          }
          break;
        case Kind::kIndex: out.push_back(product.productCode + "0000"); break;
        case Kind::kNight:
          // A search that starts at 0 and runs backwards can match only at the front:
          // "21:00-02:30" passes, "09:00,21:00" does not.
          if (product.main.strTimeremarks.rfind("21", 0) == 0) AddProduct(product, out);
          break;
        case Kind::kWatch: break;
      }
    }
  }
  return out;
}

std::vector<std::string> MarketGroups::ProductCodes(const std::string& productName) const {
  std::vector<std::string> out;
  for (const HqExchangeGroup& market : m_markets)
    for (const HqProductGroup& product : market.products)
      if (product.productName == productName) {
        AddProduct(product, out);
        // The first product with the name ends the search, so a product of the same name in a
        // later market adds nothing.
        return out;
      }
  return out;
}

std::vector<std::string> QuoteList_GetGroupContracts(const std::string& group) {
  return MarketGroups::Service().Codes(group);
}
