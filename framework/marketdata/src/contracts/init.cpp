// Contract data initialisation and the quote-list tree.
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/quotelist.h"
#include "state.h"

using md_detail::State;

void CFuturesInstrumentInfo::Goods_Data_Init() {
  const char* origin = "CFuturesInstrumentInfo::Goods_Data_Init";
  Log_Default(origin, "Goods_Data_Init");
  Log_Default(origin, "GetAndResolveGoods");
  GetAndResolveGoods();
  Log_Default(origin, "CalGoodsAndExchangeData");
  CalGoodsAndExchangeData();
  Log_Default(origin, "HolidayInit");
  // The range reaches the end of next year, so current holidays are asked for.
  HolidayInit(HolidayRange());
  Log_Default(origin, "OneYearGoodsInit");
  OneYearGoodsInit();
  SetGoodsReady(true);
  Log_Default(origin, "计算所有合约信息");
  std::vector<std::string> codes;
  {
    std::shared_lock guard(State().lock);
    for (const auto& [code, record] : State().contractMap) codes.push_back(code);
  }
  InstrumentDetailInfo info;
  for (const std::string& code : codes) GetCodeInfo(code, info);
  Log_Default(origin, "计算所有合约信息 end");
  GetHqListData();
  Log_Default(origin, "Goods_Data_Init exit");
}

std::vector<HqExchangeGroup> CFuturesInstrumentInfo::GetHqListData() {
  const char* origin = "CFuturesInstrumentInfo::GetHqListData";
  Log_Default(origin, "GetHqListData 行情相关");
  auto& s = State();
  bool built;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, StrListMap> properties;
  std::map<std::string, ContractRecord> contracts;
  {
    std::shared_lock guard(s.lock);
    built = !s.quoteListTree.empty();
    if (built) {
      Log_Default(origin, "GetHqListData exit");
      return s.quoteListTree;
    }
    exchanges = s.exchangeProducts;
    properties = s.productPropertyMap;
    contracts = s.contractMap;
  }
  std::vector<HqExchangeGroup> tree;
  for (const ExchangeProducts& x : exchanges) {
    HqExchangeGroup g{x.name, x.code, {}};
    for (const auto& [c, n] : x.products) {
      HqProductGroup p;
      p.exchangeCode = x.code;
      p.productName = n;
      p.productCode = c;
      GetCodeInfo(c + "ZL", p.main);
      const StrListMap& props = properties[n];
      if (const auto valid = props.find("valid_instrument"); valid != props.end()) {
        for (const std::string& entry : valid->second) {
          std::vector<std::string> parts;
          Str_Split("    ", entry, parts);
          p.rows.push_back({x.code, c, parts.size() > 0 ? parts[0] : "", parts.size() > 1 ? parts[1] : "", "", ""});
        }
      }
      const auto zl = props.find("ZL");
      if (zl != props.end() && !zl->second.empty()) {
        std::vector<std::string> parts;
        Str_Split("    ", zl->second.front(), parts);
        const std::string alias = c + "ZL";
        const auto aliasRecord = contracts.find(alias);
        p.mainRows.push_back({0,
                              {x.code, c, parts.size() > 0 ? parts[0] : "", parts.size() > 1 ? parts[1] : "", "", ""},
                              aliasRecord == contracts.end() ? std::string() : aliasRecord->second.displayName,
                              alias});
        g.products.push_back(std::move(p));
      }
    }
    tree.push_back(std::move(g));
  }
  std::unique_lock guard(s.lock);
  if (s.quoteListTree.empty()) s.quoteListTree = std::move(tree);
  Log_Default(origin, "GetHqListData exit");
  return s.quoteListTree;
}
