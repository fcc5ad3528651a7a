// The contract file ("update/Instrument.json") and the maps built from it.
#include <json/json.h>

#include <memory>
#include <optional>
#include <set>

#include "foundation/install.h"
#include "foundation/log.h"
#include "state.h"
#include "platform/json.h"

using md_detail::InfoState;
using md_detail::State;

namespace {

constexpr int kParseAttempts = 5;
// Codes and names longer than these are no contract data: a code must fit the
// quote record, and every contract copies its product's names, so an
// unbounded name would cost memory with the square of the file size.
constexpr size_t kMaxCodeBytes = 31;
constexpr size_t kMaxNameBytes = 64;

bool Fits(const std::string& text, size_t limit) { return text.size() <= limit; }

const std::set<std::string>& PropertyMembers() {
  static const std::set<std::string> names = {
      "minchange", "starttime", "endtime",  "type",        "tradeunit",    "priceunit",
      "unitworth", "margin",    "qrxmargin", "updownlimit", "currencytype", "timeremarks"};
  return names;
}

bool ParseObject(const std::string& text, Json::Value& root, std::string& error) {
  return plat::ParseJsonObject(text, root, &error);
}

std::string TextOf(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

// Everything one load builds, merged into the members in one step.
struct Loaded {
  std::vector<GoodsInfo> goods;
  std::vector<ExchangeProducts> exchanges;
  std::map<std::string, ContractRecord> contracts;
  std::map<std::string, std::string> mainAliases;
  std::map<std::string, StrListMap> properties;
};

void ResolveProduct(const std::string& exchangeKey, const GoodsInfo& g, const std::string& p,
                    const Json::Value& product, Loaded& out, GoodsProductInfo& d) {
  using CFI = CFuturesInstrumentInfo;
  d.name = TextOf(product["othername"]);
  d.code = p;
  StrListMap m;
  ContractRecord r{g.name, exchangeKey, d.name, "", p};
  for (const std::string& k : product.getMemberNames()) {
    if (k == "name") continue;
    const Json::Value& v = product[k];
    GoodsAliasInfo l{"", k, {}};
    std::string tag;
    if (k == "ZL") {
      const std::string main = TextOf(v);
      if (!main.empty() && Fits(main, kMaxCodeBytes)) {
        l.title = "主力合约";
        tag = p + "ZL";
        const std::string n = CFI::Change_CZCE_Code(d.name, exchangeKey, main);
        CFI::StrListMap_SetDisplayEntry(main, p, n, m, "ZL");
        CFI::StrListMap_SetDisplayEntry(tag, p, d.name, m, "连续合约");
        r.displayName = CFI::MakeContractDisplayName(tag, p, d.name);
        out.contracts[tag] = r;
        out.mainAliases[tag] = main;
      }
    } else if (k == "deliverymonth") {
      if (!Fits(TextOf(v), kMaxCodeBytes)) continue;
      l.title = "交割月份合约";
      tag = TextOf(v);
      CFI::StrListMap_SetDisplayEntry(tag, p, CFI::Change_CZCE_Code(d.name, exchangeKey, tag), m,
                                      "deliverymonth");
    } else if (PropertyMembers().count(k)) {
      l.title = k;
      if (v.isString()) CFI::StrListMap_SetOne(m, k, v.asString());
    } else if (k == "valid_instrument") {
      l.title = "有效合约";
    } else if (k == "inst") {
      l.title = "交易所代码";
    }
    if (k == "valid_instrument" && (v.isArray() || v.isNull())) {
      std::vector<std::string> displays;
      if (v.isArray()) {
        for (const Json::Value& item : v) {
          const std::string c = TextOf(item);
          if (c.empty() || !Fits(c, kMaxCodeBytes)) continue;
          const std::string n = CFI::Change_CZCE_Code(d.name, exchangeKey, c);
          r.displayName = CFI::MakeContractDisplayName(c, p, n);
          out.contracts[c] = r;
          const std::string e = CFI::MakeValidContractDisplay(c, p, n);
          if (!e.empty()) {
            displays.push_back(e);
            l.values.push_back(c);
          }
        }
      }
      m["valid_instrument"] = std::move(displays);
      d.lists.push_back(std::move(l));
    } else if (v.isString()) {
      const std::string entry = tag.empty() ? v.asString() : tag + "(" + v.asString() + ")";
      if (!entry.empty()) {
        l.values.push_back(entry);
        d.lists.push_back(std::move(l));
      }
    }
  }
  out.properties[d.name] = std::move(m);
}

Loaded Resolve(const Json::Value& root) {
  Loaded out;
  for (const std::string& e : root.getMemberNames()) {
    const Json::Value& exchange = root[e];
    if (!exchange.isObject() || !Fits(e, kMaxCodeBytes) || !Fits(TextOf(exchange["name"]), kMaxNameBytes)) continue;
    GoodsInfo g{TextOf(exchange["name"]), e, "0", {}};
    const Json::Value& source = exchange["source"];
    if (source.isIntegral()) g.source = source.isUInt64() ? std::to_string(source.asUInt64())
                                                           : std::to_string(source.asInt64());
    ExchangeProducts x{e, g.name, {}};
    const Json::Value& instruments = exchange["instrument"];
    if (instruments.isObject()) {
      for (const std::string& p : instruments.getMemberNames()) {
        const Json::Value& product = instruments[p];
        if (!product.isObject() || p.empty() || !Fits(p, kMaxCodeBytes) ||
            !Fits(TextOf(product["othername"]), kMaxNameBytes))
          continue;
        GoodsProductInfo d;
        ResolveProduct(e, g, p, product, out, d);
        x.products.emplace_back(p, d.name);
        g.products.push_back(std::move(d));
      }
    }
    out.exchanges.push_back(std::move(x));
    out.goods.push_back(std::move(g));
  }
  return out;
}

// The tables of a contract file's text; nothing, with `error`, for text that
// is no contract file.
std::optional<Loaded> LoadText(const std::string& text, std::string& error) {
  Json::Value root;
  if (!ParseObject(text, root, error)) return std::nullopt;
  try {
    return Resolve(root);
  } catch (const Json::Exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

bool md_detail::ReadContractText(const std::string& text, ContractFileCounts& counts, std::string& error) {
  const auto loaded = LoadText(text, error);
  if (!loaded) return false;
  counts = {loaded->exchanges.size(), 0, loaded->contracts.size()};
  for (const auto& x : loaded->exchanges) counts.products += x.products.size();
  return true;
}

void CFuturesInstrumentInfo::GetAndResolveGoods() {
  const char* origin = "CFuturesInstrumentInfo::GetAndResolveGoods";
  int attempts = 0;
  bool needDownload = !File_IsExistByIndex(0);
  for (;;) {
    if (needDownload) {
      md_detail::DownloadFromBusiness(GetWebApiPath(WEBAPI_GOODS).empty()
                                          ? "hy/RecGoods.ashx?AppKey=" + std::to_string(File_GetSystemType())
                                          : GetWebApiPath(WEBAPI_GOODS),
                                      File_GetFileNameByIndex(0));
      Log_Default(origin, "本地 Instrument.json 不存在 获取网络合约数据文件");
    }
    std::string text;
    File_ReadFileByIndex(text, 0);
    if (text.empty())
      Log_Default(origin, "CommonInfo GetAndResolveGoods 无法获取合约数据文件 hy/RecGoods.ashx");
    std::string error;
    std::optional<Loaded> loaded = LoadText(text, error);
    if (!loaded) {
      Log_Default(origin, "Instrument.json: %s", error.c_str());
      if (++attempts >= kParseAttempts) {
        std::unique_lock guard(State().lock);
        State().goodsList.clear();
        Log_Default(origin, "警告警告警告警告警告警告:FILE_INSTRUMENT下载合约文件异常");
        return;
      }
      needDownload = true;
      continue;
    }
    auto& s = State();
    std::unique_lock guard(s.lock);
    s.goodsList = std::move(loaded->goods);
    for (auto& x : loaded->exchanges) s.exchangeProducts.push_back(std::move(x));
    for (auto& [k, v] : loaded->contracts) s.contractMap[k] = std::move(v);
    s.contractChanges.fetch_add(1, std::memory_order_release);
    for (auto& [k, v] : loaded->mainAliases) s.mainAliasMap[k] = std::move(v);
    for (auto& [k, v] : loaded->properties) s.productPropertyMap[k] = std::move(v);
    return;
  }
}

void CFuturesInstrumentInfo::CalGoodsAndExchangeData() {
  auto& s = State();
  std::unique_lock guard(s.lock);
  // Each product names its exchange; the exchange's own product list is not
  // copied into every product's entry (that grew with the square of the list).
  for (const GoodsInfo& g : s.goodsList) {
    const GoodsInfo exchange{g.name, g.code, g.source, {}};
    for (const GoodsProductInfo& d : g.products) s.productExchangeMap[d.code] = exchange;
  }
}

namespace md_detail {
std::string ExchangeByPrefixLocked(const InfoState& s, const std::string& code) {
  if (s.productExchangeMap.empty()) return "CFFEX";
  const auto it = s.productExchangeMap.find(CFuturesInstrumentInfo::GetCodePrefix(code));
  return it == s.productExchangeMap.end() ? std::string() : it->second.code;
}
}  // namespace md_detail

std::string CFuturesInstrumentInfo::GetExchangeByPrefix(const std::string& code) {
  std::shared_lock guard(State().lock);
  return md_detail::ExchangeByPrefixLocked(State(), code);
}

void CFuturesInstrumentInfo::CopyGoodsMaps(std::map<std::string, ContractRecord>& contractMap,
                                           std::vector<ExchangeProducts>& exchangeProducts,
                                           std::map<std::string, StrListMap>& propertyMap) {
  auto& s = State();
  std::shared_lock guard(s.lock);
  if (&contractMap != &s.contractMap) contractMap = s.contractMap;
  if (&exchangeProducts != &s.exchangeProducts) exchangeProducts = s.exchangeProducts;
  if (&propertyMap != &s.productPropertyMap) propertyMap = s.productPropertyMap;
}

std::string CFuturesInstrumentInfo::FindProductByName(
    const std::string& text, const std::map<std::string, StrListMap>& propertyMap) {
  if (text.empty()) return {};
  for (const auto& [name, lists] : propertyMap) {
    if (name.find(text) == std::string::npos) continue;
    const auto zl = lists.find("ZL");
    if (zl == lists.end() || zl->second.empty()) continue;  // no main contract: look further
    const std::string& entry = zl->second.front();
    const auto sep = entry.find("    ");
    if (sep == std::string::npos) continue;
    return GetCodePrefix(entry.substr(sep + 4));
  }
  return text;
}

std::vector<GoodsInfo> CFuturesInstrumentInfo::GetGoodsList() {
  std::shared_lock guard(State().lock);
  return State().goodsList;
}

bool CFuturesInstrumentInfo::GetContractRecord(const std::string& code, ContractRecord& out) {
  std::shared_lock guard(State().lock);
  const auto it = State().contractMap.find(code);
  if (it == State().contractMap.end()) return false;
  out = it->second;
  return true;
}

std::map<std::string, std::string> CFuturesInstrumentInfo::GetMainAliasMap() {
  std::shared_lock guard(State().lock);
  return State().mainAliasMap;
}

void CFuturesInstrumentInfo::SetGoodsReady(bool ready) {
  std::unique_lock guard(State().lock);
  State().goodsReady = ready;
}

bool CFuturesInstrumentInfo::IsGoodsReady() {
  std::shared_lock guard(State().lock);
  return State().goodsReady;
}
