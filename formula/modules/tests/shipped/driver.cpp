/*
 * Runs a shipped module inside a test: the constructor loads it and creates its formula, the pass
 * methods put bars into the bound series and execute it, and the callbacks in the host table
 * collect what it draws. The callbacks carry no driver argument, so a file-wide pointer names the
 * driver that receives the records. The bar builders at the top give repeatable input for these
 * passes.
 */
#include "driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "formula/shipped_modules.h"
#include "formula/bars.h"

namespace shippedtest {
namespace {

// Each pass method points this at its own driver before Execute, so several drivers can take turns
// without mixing their records.
Driver* g_driver = nullptr;

Numeric CbIndicator(const char*, int, int) { return std::nan(""); }
Bool CbOrder(const char*, SIGNAL_KIND, int, double, int) { return 1; }
// The data is read as a TradeHandleRecord only for HANDLE_DRAW; other codes are answered with 1
// and not recorded.
double CbHandle(int code, const void* data) {
  if (g_driver == nullptr || data == nullptr || code != HANDLE_DRAW) return 1;
  const auto* r = static_cast<const TradeHandleRecord*>(data);
  Record rec;
  rec.code = code;
  rec.text = r->text;
  rec.id = r->id;
  rec.key = r->key;
  rec.time = r->time;
  size_t start = 0;
  // Empty fields are kept, so positions stay fixed: "3||5" gives "3", "" and "5", and text without
  // a bar gives one field.
  for (;;) {
    const size_t bar = r->text.find('|', start);
    rec.fields.push_back(r->text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  g_driver->records.push_back(std::move(rec));
  return 1;
}
double CbQuery(const char*, int, int) { return kNoHostValue; }
const ExternFunTable kTable{CbIndicator, CbOrder, CbHandle, CbQuery};

}  // namespace

// The installation folder laid out by the build.
std::string SuiteDir() {
  // An empty SUITE_DIR counts as unset.
  const char* dir = std::getenv("SUITE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : SHIPPED_SUITE_DIR;
}

double At(const std::string& localTime) {
  double t = 0;
  formula_host::ParseLocalTime(localTime, t);
  return t;
}

TickValue Bar(double time, double open, double high, double low, double close, double volume) {
  TickValue v;
  v.tradeTime = time;
  v.open = open;
  v.high = high;
  v.low = low;
  v.close = close;
  v.volume = volume;
  return v;
}

// Closes of 10 and 12 make a second bar with open 10, high 13 and low 9.
std::vector<TickValue> BarsFromCloses(const std::vector<double>& closes, double volume) {
  std::vector<TickValue> bars;
  const double t0 = At("2024-03-04 09:00:00");
  for (size_t i = 0; i < closes.size(); ++i) {
    const double c = closes[i];
    const double o = i == 0 ? c : closes[i - 1];
    bars.push_back(Bar(t0 + 60.0 * static_cast<double>(i), o, std::max(o, c) + 1, std::min(o, c) - 1, c, volume));
  }
  return bars;
}

std::vector<TickValue> SampleBars() {
  std::vector<TickValue> bars;
  std::string error;
  const std::string path = SuiteDir() + "/system/formula/sample/night_session.csv";
  EXPECT_TRUE(formula_host::ReadBarsFile(path, bars, error)) << error;
  return bars;
}

// Wicks are never negative, so high and low enclose the body. The sine term turns the drift about
// every 157 bars (2π × 25), giving the walk both rising and falling stretches.
std::vector<TickValue> WalkBars(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> step(-5, 5), wick(0, 4), vol(50, 500);
  std::vector<TickValue> bars;
  double price = 3500;
  const double t0 = At("2024-03-04 09:00:00");
  for (int i = 0; i < count; ++i) {
    const double o = price;
    const double c = o + step(rng) + 2 * std::sin(i / 25.0);
    bars.push_back(Bar(t0 + 60.0 * i, o, std::max(o, c) + wick(rng), std::min(o, c) - wick(rng), c, vol(rng)));
    price = c;
  }
  return bars;
}

// A failed step leaves m_instance null and returns early, so callers check Loaded() before using
// anything that dereferences it.
Driver::Driver(const std::string& className) {
  const std::string rel = formula::ShippedModulePath(className);
  if (rel.empty()) {
    m_error = "no shipped module of class " + className;
    return;
  }
  const std::string path = SuiteDir() + "/" + rel;
  m_module = formula::FormulaModule::Load(path, m_error);
  if (!m_module) return;
  // Being static, it is shared by all drivers and outlives each module's use of it.
  static SysFunction sys;  // the host's one bridge object
  sys.SetExternFun(&kTable);
  m_sys = &sys;
  m_instance = formula::FormulaInstance::Create(m_module, m_sys, m_error);
  if (!m_instance) return;
  g_driver = this;
  F().m_hrType = HIS_DATA;
  F().m_handleDatahrType = HIS_DATA;
  F().m_PolicyId = 7;
}

Driver::~Driver() {
  m_instance.reset();
  // Another driver may have taken the pointer since, and must keep it.
  if (g_driver == this) g_driver = nullptr;
}

// Values go into a copy that is handed over only once every name is found, so an unknown name
// changes no parameter.
bool Driver::Params(const std::map<std::string, double>& values) {
  const std::vector<std::string> names = m_instance->ParamNames();
  std::vector<double> v = m_instance->ParamValues();
  v.resize(names.size(), 0.0);
  for (const auto& [name, value] : values) {
    size_t i = 0;
    while (i < names.size() && names[i] != name) ++i;
    if (i == names.size()) return false;
    v[i] = value;
  }
  m_instance->SetParams(v);
  return true;
}

void Driver::Bind() {
  FormulaDataFunClass descriptor;
  descriptor.SetInfo("TEST", 60, NOW_PRICE, nullptr);
  m_data = m_instance->Bind(descriptor);
}

// The bar must be in the series, and the flag and tick set, before Execute reads them.
void Driver::NewBar(const TickValue& bar) {
  if (m_data == nullptr) Bind();
  m_data->KBarData.push_back(bar);
  m_data->m_IsInsertOneBar = true;
  m_data->m_tv = bar;
  g_driver = this;
  m_instance->Execute();
}

// Replaces the newest bar, so a bar must have been fed first; unlike NewBar, it does not bind.
void Driver::Update(const TickValue& bar) {
  m_data->KBarData.MutableBack() = bar;
  m_data->m_IsInsertOneBar = false;
  m_data->m_tv = bar;
  g_driver = this;
  m_instance->Execute();
}

void Driver::RunHistory(const std::vector<TickValue>& bars) {
  if (m_data == nullptr) Bind();
  g_driver = this;
  for (const TickValue& bar : bars) {
    FormulaData_AppendHistoryBar(*m_data, bar);
    m_instance->Execute();
  }
}

// Two bars of three ticks run as new, update, update, new, update, update.
void Driver::Run(const std::vector<TickValue>& bars, int ticksPerBar) {
  for (const TickValue& bar : bars) {
    bool first = true;
    for (const TickValue& tick : formula_host::SplitBar(bar, ticksPerBar)) {
      if (first) {
        NewBar(tick);
      } else {
        Update(tick);
      }
      first = false;
    }
  }
}

// The series stays bound, and records already received stay until Take.
void Driver::Clear() {
  m_instance->Clear();
  if (m_data != nullptr) m_data->KBarData.clear();
}

// An unknown line and a line without points both give an empty result; HasLine tells them apart.
std::vector<double> Driver::Values(const std::string& line) const {
  std::vector<double> out;
  const auto& map = m_instance->Formula()->time_Value_type_map;
  const auto it = map.find(line);
  if (it != map.end())
    for (const CurveType& p : it->second) out.push_back(p.m_value);
  return out;
}

std::vector<int> Driver::Colours(const std::string& line) const {
  std::vector<int> out;
  const auto& map = m_instance->Formula()->time_Value_type_map;
  const auto it = map.find(line);
  if (it != map.end())
    for (const CurveType& p : it->second) out.push_back(p.m_color);
  return out;
}

bool Driver::HasLine(const std::string& line) const {
  return m_instance->Formula()->time_Value_type_map.count(line) != 0;
}

std::vector<Record> Driver::Take() {
  std::vector<Record> out;
  out.swap(records);
  return out;
}

}  // namespace shippedtest
