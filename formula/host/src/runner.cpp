// The test host's run: the host doubles behind the callback table, the
// calling order of a strategy host, and the JSON report.
#include "formula_host/runner.h"

#include <json/json.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "formula/loader.h"
#include "formula_host/bars.h"

namespace formula_host {
namespace {

struct QueryName {
  int code;
  const char* name;
  bool quote;  // answered from the quotes, else from the account
};
constexpr QueryName kQueryNames[] = {
    {1, "FreeMargin", false},     {2, "TotalPosition", false},   {7, "AskPrice", true},
    {8, "BidPrice", true},        {9, "Last", true},             {10, "LastVol", true},
    {11, "AskVol", true},         {12, "BidVol", true},          {28, "BuyPosition", false},
    {29, "SellPosition", false},  {30, "CurrentEquity", false},  {31, "BuyAvgPrice", false},
    {32, "BuyProfitLoss", false}, {33, "SellAvgPrice", false},   {34, "SellProfitLoss", false},
    {35, "UpdateLogicTrade", false}, {43, "ClearPosition", false},
};

Json::Value Number(double v) { return std::isfinite(v) ? Json::Value(v) : Json::Value(Json::nullValue); }

// The process-wide host double that the callback table reaches.
class HostDouble {
 public:
  HostDouble(const RunOptions& options, std::ostream& out) : m_options(options), m_out(out) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    b["precision"] = 12;
    m_writer.reset(b.newStreamWriter());
  }

  void Emit(const Json::Value& v) {
    m_writer->write(v, &m_out);
    m_out << '\n';
  }

  double IndicatorValue(const char* name, int bar, int policyId) {
    const auto it = m_options.indicators.find(name != nullptr ? name : "");
    const double answer = it != m_options.indicators.end() ? it->second : std::nan("");
    Json::Value v;
    v["event"] = "callback";
    v["entry"] = "GetIndicatorValue";
    v["name"] = name != nullptr ? name : "";
    v["bar"] = bar;
    v["policy"] = policyId;
    v["answer"] = Number(answer);
    Emit(v);
    return answer;
  }

  Bool TradeOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
    Json::Value v;
    v["event"] = "callback";
    v["entry"] = "TradeOrder";
    v["code"] = code != nullptr ? code : "";
    v["direction"] = static_cast<int>(kind);
    v["lots"] = lots;
    v["price"] = Number(price);
    v["policy"] = policyId;
    v["answer"] = 1;
    Emit(v);
    return 1;
  }

  double TradeHandle(int code, const void* data) {
    Json::Value v;
    v["event"] = "callback";
    v["entry"] = "TradeHandleFun";
    v["code"] = code;
    if (code == HANDLE_SOUND) {
      v["text"] = data != nullptr ? static_cast<const char*>(data) : "";
    } else if (data != nullptr) {
      const auto* r = static_cast<const TradeHandleRecord*>(data);
      v["text"] = r->text;
      v["text2"] = r->text2;
      v["id"] = r->id;
      v["key"] = r->key;
      v["time"] = FormatLocalTime(r->time);
      if (code == HANDLE_DRAW) {
        Json::Value fields(Json::arrayValue);
        size_t start = 0;
        for (;;) {
          const size_t bar = r->text.find('|', start);
          fields.append(r->text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
          if (bar == std::string::npos) break;
          start = bar + 1;
        }
        v["fields"] = fields;
      }
    }
    v["answer"] = 1;
    Emit(v);
    return 1;
  }

  double TradeQuery(const char* code, int number, int hostCode) {
    double answer = kNoHostValue;
    const std::string name = HostQueryName(hostCode);
    for (const auto& q : kQueryNames) {
      if (q.code != hostCode) continue;
      const auto& table = q.quote ? m_options.quotes : m_options.account;
      const auto it = table.find(name);
      if (it != table.end()) answer = it->second;
    }
    Json::Value v;
    v["event"] = "callback";
    v["entry"] = "TradeQuery";
    v["code"] = code != nullptr ? code : "";
    v["number"] = number;
    v["query"] = hostCode;
    v["name"] = name;
    v["answer"] = Number(answer);
    Emit(v);
    return answer;
  }

 private:
  const RunOptions& m_options;
  std::ostream& m_out;
  std::unique_ptr<Json::StreamWriter> m_writer;
};

HostDouble* g_host = nullptr;

Numeric CbIndicatorValue(const char* name, int bar, int policyId) {
  return g_host != nullptr ? g_host->IndicatorValue(name, bar, policyId) : std::nan("");
}
Bool CbTradeOrder(const char* code, SIGNAL_KIND kind, int lots, double price, int policyId) {
  return g_host != nullptr ? g_host->TradeOrder(code, kind, lots, price, policyId) : 0;
}
double CbTradeHandle(int code, const void* data) { return g_host != nullptr ? g_host->TradeHandle(code, data) : 0; }
double CbTradeQuery(const char* code, int number, int query) {
  return g_host != nullptr ? g_host->TradeQuery(code, number, query) : kNoHostValue;
}

const ExternFunTable kHostTable{CbIndicatorValue, CbTradeOrder, CbTradeHandle, CbTradeQuery};

const char* DirectionName(SIGNAL_KIND k) {
  switch (k) {
    case LONG_BUY: return "Buy";
    case LONG_SELL: return "Sell";
    case SHORT_BUY: return "SellShort";
    case SHORT_SELL: return "BuyToCover";
    default: return "";
  }
}

void ReportResults(const FormulaBase& f, HostDouble& host) {
  for (const auto& [name, points] : f.time_Value_type_map) {
    for (const CurveType& p : points) {
      Json::Value v;
      v["event"] = "plot";
      v["name"] = name;
      v["time"] = FormatLocalTime(p.m_time);
      v["value"] = Number(p.m_value);
      v["color"] = p.m_color;
      host.Emit(v);
    }
  }
  for (const auto& [name, texts] : f.string_type_map) {
    for (const StringType& t : texts) {
      Json::Value v;
      v["event"] = "text";
      v["name"] = name;
      v["time"] = FormatLocalTime(t.m_time);
      v["value"] = t.m_value;
      host.Emit(v);
    }
  }
  if (f.m_iconTypeVecPtr != nullptr) {
    for (const IconType& icon : *f.m_iconTypeVecPtr) {
      if (icon.m_IconId < 0) continue;
      Json::Value v;
      v["event"] = "icon";
      v["time"] = FormatLocalTime(icon.m_time);
      v["value"] = Number(icon.m_value);
      v["id"] = icon.m_IconId;
      host.Emit(v);
    }
  }
  for (const TradeType& t : f.m_tradeDataVec) {
    Json::Value v;
    v["event"] = "trade";
    v["code"] = t.strCode;
    v["direction"] = static_cast<int>(t.direction);
    v["action"] = DirectionName(t.direction);
    v["price"] = Number(t.price);
    v["vol"] = t.vol;
    v["time"] = FormatLocalTime(t.tradeTime);
    v["bar"] = t.fee;
    host.Emit(v);
  }
}

}  // namespace

std::string HostQueryName(int hostCode) {
  for (const auto& q : kQueryNames)
    if (q.code == hostCode) return q.name;
  return {};
}

int Run(const RunOptions& options, std::ostream& out, std::string& error) {
  std::vector<TickValue> bars;
  if (!ReadBarsFile(options.barsPath, bars, error)) return 3;
  std::shared_ptr<formula::FormulaModule> module = formula::FormulaModule::Load(options.modulePath, error);
  if (!module) return 4;

  HostDouble host(options, out);
  g_host = &host;
  struct Reset {
    ~Reset() { g_host = nullptr; }
  } reset;
  SysFunction sys;
  sys.SetExternFun(&kHostTable);

  auto instance = formula::FormulaInstance::Create(module, &sys, error);
  if (!instance) return 4;
  FormulaBase* f = instance->Formula();
  f->m_hrType = options.mode;
  f->m_handleDatahrType = options.mode;
  f->m_PolicyId = options.policyId;
  f->SetInitMoney(options.initMoney);

  // Parameters: declared defaults, overridden by name.
  const std::vector<std::string> names = instance->ParamNames();
  std::vector<double> values = instance->ParamValues();
  values.resize(names.size(), 0.0);
  for (const auto& [name, value] : options.params) {
    size_t i = 0;
    while (i < names.size() && names[i] != name) ++i;
    if (i == names.size()) {
      error = "the formula has no parameter \"" + name + "\"";
      return 2;
    }
    values[i] = value;
  }
  instance->Clear();
  instance->SetParams(values);

  FormulaDataFunClass descriptor;
  descriptor.SetInfo(options.code, options.period, NOW_PRICE, nullptr);
  FormulaDataFunClass* data = instance->Bind(descriptor);
  if (data == nullptr) {
    error = "the module refused the data binding";
    return 4;
  }
  InstrumentDetailInfo info;
  info.strInstrumentName = options.code;
  info.dMinChange = options.minChange;
  info.dOnePriceMoney = options.onePriceMoney;
  info.dTradeUnit = options.onePriceMoney * options.minChange;
  info.dMargin = info.dCtpMargin = options.margin;
  data->m_instrumentDetailInfo = info;

  for (const TickValue& bar : bars) {
    bool first = true;
    for (TickValue tick : SplitBar(bar, options.ticksPerBar)) {
      std::snprintf(tick.instrumentCode, sizeof tick.instrumentCode, "%s", options.code.c_str());
      tick.sellPrice = options.noQuote ? 0 : tick.close + options.spread;
      tick.buyPrice = options.noQuote ? 0 : tick.close - options.spread;
      if (first) {
        data->KBarData.push_back(tick);
        data->m_IsInsertOneBar = true;
      } else {
        data->KBarData.back() = tick;
        data->m_IsInsertOneBar = false;
      }
      data->m_tv = tick;
      instance->Execute();
      first = false;
    }
  }
  ReportResults(*f, host);
  Json::Value summary;
  summary["event"] = "summary";
  summary["bars"] = static_cast<int>(bars.size());
  summary["trades"] = static_cast<int>(f->m_tradeDataVec.size());
  summary["long"] = f->m_logicPositionLongCount;
  summary["short"] = f->m_logicPositionShortCount;
  summary["longAvgPrice"] = f->m_dModalLongPositionAvgPrice;
  summary["shortAvgPrice"] = f->m_dModalShortPositionAvgPrice;
  summary["money"] = f->m_useMoney;
  host.Emit(summary);
  return 0;
}

}  // namespace formula_host
