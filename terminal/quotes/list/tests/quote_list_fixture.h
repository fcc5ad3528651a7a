// A small contract service for the quote-list tests: a few codes with their
// details, the dominant ones, and a market list of four markets.
//
//   上海商品: rb (night "21:00-23:00"; rbZL → rb2505; rb2501 rb2505)
//             cu ("2"; cuZL → cu2502; cu2502)
//   中金所:   IF ("09:30-11:30"; IFZL → IF2503, kind-1 IFXL → IF2506; IF2503 IF2506)
//   广州商品: si (no main entries; si2505)
//   上期所:   zz (a decoy market whose name is a group name; zz2501)
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "list/quote_list_model.h"

namespace quotetest {

class FixtureSource : public QuoteContractSource {
 public:
  std::map<std::string, InstrumentDetailInfo> infos;
  std::set<std::string> mains;
  std::vector<HqExchangeGroup> markets;

  void GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const override {
    if (const auto found = infos.find(code); found != infos.end()) info = found->second;
  }
  bool IsMainContract(const std::string& code) const override { return mains.count(code) != 0; }
  std::vector<HqExchangeGroup> GetHqListData() const override { return markets; }

  void Add(const std::string& code, const std::string& name, const std::string& variety, int decimals) {
    InstrumentDetailInfo& i = infos[code];
    i.strInstrumentName = code;
    i.strInstrumentNameCh = name;
    i.strInstrumentCh = variety;
    i.nReserveNum = decimals;
    i.strPriceUnit = "元(人民币)/吨";
    i.strTradeUnit = "10吨/手";
    i.strTradeStartTime = "20240115";
    i.strTradeEndTime = "20250515";
  }
};

inline HqProductGroup Product(const std::string& code, const std::string& night,
                              std::vector<std::pair<std::string, std::string>> mains,
                              std::vector<std::string> contracts, int mainKind = 0) {
  HqProductGroup p;
  p.productCode = code;
  p.main.strTimeremarks = night;
  for (auto& [alias, dominant] : mains) {
    HqMainContractRow m;
    m.flag = mainKind;
    m.item.code = dominant;
    m.aliasCode = alias;
    p.mainRows.push_back(m);
    mainKind = 1;  // later entries of one product are of another kind
  }
  for (auto& c : contracts) p.rows.push_back({"", code, "", c, "", ""});
  return p;
}

inline FixtureSource Source() {
  FixtureSource s;
  s.Add("rb2501", "螺纹2501", "螺纹钢", 0);
  s.Add("rb2505", "螺纹2505", "螺纹钢", 0);
  s.Add("rbZL", "螺纹主连", "螺纹钢", 0);
  s.Add("cu2502", "沪铜2502", "沪铜", 0);
  s.Add("IF2503", "沪深300指数2503", "沪深300", 1);
  s.Add("IF2506", "沪深300指数2506", "沪深300", 1);
  s.Add("si2505", "工业硅2505", "工业硅", 0);
  s.mains = {"rb2505", "cu2502", "IF2503"};
  s.markets = {
      {"上海商品", "SHFE",
       {Product("rb", "21:00-23:00,09:00-10:15", {{"rbZL", "rb2505"}}, {"rb2501", "rb2505"}),
        Product("cu", "2", {{"cuZL", "cu2502"}}, {"cu2502"})}},
      {"中金所", "CFFEX", {Product("IF", "09:30-11:30", {{"IFZL", "IF2503"}, {"IFXL", "IF2506"}}, {"IF2503", "IF2506"})}},
      {"广州商品", "GFEX", {Product("si", "", {}, {"si2505"})}},
      {"上期所", "XX", {Product("zz", "21:00", {}, {"zz2501"})}},
  };
  return s;
}

// The colours of the tests: each one different, so a cell's colour names its rule.
inline QuotationColors Colours() {
  QuotationColors c;
  c.m_bk = 0x010101;
  c.m_gridRect = 0x020202;
  c.m_up = 0x0000FF;
  c.m_dowm = 0x00FF00;
  c.m_text1 = 0xC0C0C0;
  c.m_text2 = 0x00FFFF;
  c.m_selRow = 0x303030;
  c.m_header = 0xFFFFFF;
  return c;
}

inline QuoteRecord Quote(const std::string& code, double last, double ref) {
  QuoteRecord q{};
  code.copy(q.instrumentCode, sizeof q.instrumentCode - 1);
  q.close = last;
  q.preSettlement = ref;
  return q;
}

}  // namespace quotetest
