// The local instrument configuration: the contract table of
// "config/InstrumentConfigSim.json" (a comma-separated text despite its name)
// and the margin, commission and code-time tables.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "marketdata/contracts.h"
#include "marketdata/instrumentconfig.h"

#include <ctime>

#include <cstdio>
#include "platform/json.h"

namespace {

constexpr const char* kContractFile = "config/InstrumentConfigSim.json";
constexpr const char* kMarginFile = "config/marginConfig.json";
constexpr const char* kCommissionFile = "config/CommissionConfig.json";
constexpr const char* kCodeTimeFile = "config/codeTime.txt";

const std::map<std::string, std::string>& ExchangeNames() {
  static const std::map<std::string, std::string> names = {
      {"CZCE", "郑商所"}, {"CFFEX", "中金所"}, {"SHFE", "上期所"}, {"DCE", "大商所"}, {"INE", "上期能源"}};
  return names;
}

const std::map<std::string, std::string>& ProductNames() {
  static const std::map<std::string, std::string> names = {
      {"fu", "燃料油"}, {"zn", "锌"},   {"ni", "镍"},   {"al", "铝"},     {"pb", "铅"},
      {"ag", "白银"},   {"rb", "螺纹钢"}, {"sn", "锡"},   {"ru", "天然橡胶"}, {"au", "黄金"},
      {"m", "豆粕"},    {"wr", "线材"},  {"cu", "铜"},   {"bu", "沥青"},   {"hc", "热轧板"},
      {"sc", "原油"},   {"sp", "漂针浆"},
  };
  return names;
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> out;
  Str_Split(delimiter, text, out);
  return out;
}

// Lines of a text file; a '\r' left by a "\r\n" line end is dropped.
std::vector<std::string> Lines(const std::string& text) {
  auto lines = Split(text, "\n");
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// True when a byte with the high bit set is followed by another one: the
// text already holds a Chinese (double-byte or longer) character.
bool HasWideCharacter(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0x80) && (static_cast<unsigned char>(text[i + 1]) & 0x80))
      return true;
  return false;
}

// A number with two decimals, or more when two would change it (price ticks
// of 0.005 or 0.002 must read back as they were).
std::string Decimal(double value) {
  for (int decimals = 2; decimals < 8; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(std::round(value * scale) / scale - value) < 1e-9) return Str_Format("%.*f", decimals, value);
  }
  return Str_Format("%.8f", value);
}

// A text field of the comma-separated file: a comma or a line break would
// shift every later field of the line.
std::string Field(const std::string& text) {
  std::string out = Str_ReplaceAll(text, ",", "，");
  Str_ReplaceAllInPlace(out, "\r", "");
  Str_ReplaceAllInPlace(out, "\n", "");
  return out;
}

InstrumentConfigInfo RecordFromFields(const std::vector<std::string>& f) {
  auto at = [&f](size_t i) -> std::string { return i < f.size() ? f[i] : std::string(); };
  InstrumentConfigInfo r;
  r.strCode = at(0);
  r.strExchangeId = at(1);
  r.strCodeName = at(2);
  r.strProductCode = at(3);
  r.nVolumeMultiple = std::atoi(at(4).c_str());
  r.dPriceTick = std::atof(at(5).c_str());
  r.strCreateDate = at(6);
  r.strOpenDate = at(7);
  r.strExpireDate = at(8);
  r.strStartDelivDate = at(9);
  r.strEndDelivDate = at(10);
  r.dLongMarginRatio = std::atof(at(11).c_str());
  r.dShortMarginRatio = std::atof(at(12).c_str());
  r.nFlag = std::atoi(at(13).c_str());
  r.nMaxLimitOrderVolume = std::atoi(at(14).c_str());
  return r;
}

double Number(const Json::Value& item, const char* key) {
  const Json::Value& v = item[key];
  return v.isNumeric() ? v.asDouble() : 0.0;
}

InstrumentClass g_instrumentClass;

}  // namespace

InstrumentClass* const g_pInstrumentClass = &g_instrumentClass;

void InstrumentClass::Init() {
  ReadInstrumentConfigSim();
  ReadMarginConfig();
  ReadCommissionConfig();
  ReadCodeTime();
}

void InstrumentClass::ReadInstrumentConfigSim() {
  if (HasInstruments()) return;
  std::string text;
  if (!File_ReadInstallFile(text, kContractFile) || text.empty()) return;
  text = Str_ToInternal(text);
  std::map<std::string, InstrumentConfigInfo> instruments, products;
  for (const std::string& line : Lines(text)) {
    const InstrumentConfigInfo record = RecordFromFields(Split(line, ","));
    // An empty line (or one without a code) names no contract.
    if (record.strCode.empty()) continue;
    instruments[record.strCode] = record;
    // Short codes only: option codes never stand for their product.
    if (record.strCode.size() < 8) products[GetCodePrefix(record.strCode)] = record;
  }
  std::unique_lock guard(m_lock);
  if (!m_instrumentMap.empty()) return;  // loaded meanwhile by another thread
  m_instrumentMap = std::move(instruments);
  for (auto& [prefix, record] : products) m_productMap[prefix] = std::move(record);
}

bool InstrumentClass::GetInstrumentInfo(const std::string& code, InstrumentConfigInfo& out) const {
  // The real contract behind an alias ("rbZL"), asked before our lock.
  const std::string prefix = GetCodePrefix(code);
  const bool alias = !code.empty() && prefix != code && !(code.back() >= '0' && code.back() <= '9');
  const std::string real = alias ? CFuturesInstrumentInfo::ToOriginalCode(code) : std::string();
  std::shared_lock guard(m_lock);
  if (const auto it = m_instrumentMap.find(code); it != m_instrumentMap.end()) {
    out = it->second;
    const auto name = ExchangeNames().find(out.strExchangeId);
    out.strExchangeName = name == ExchangeNames().end() ? std::string() : name->second;
    return true;
  }
  if (code.empty())
    Log_Default("InstrumentClass::GetInstrumentInfo", "严重错误,strCode为空\n");
  if (const auto it = m_instrumentMap.find(real); !real.empty() && real != code && it != m_instrumentMap.end()) {
    out = it->second;
    return false;
  }
  const auto it = m_productMap.find(prefix);
  out = it == m_productMap.end() ? InstrumentConfigInfo() : it->second;
  return false;
}

std::string InstrumentClass::GetCodePrefix(const std::string& code) {
  if (code.size() >= 2 && code.compare(code.size() - 2, 2, "ZL") == 0) return code.substr(0, code.size() - 2);
  const auto digit = code.find_first_of("0123456789");
  return digit == std::string::npos ? code : code.substr(0, digit);
}

InstrumentConfigInfo InstrumentClass::ToInstrumentConfigInfo(const BrokerInstrumentInfo& field) {
  InstrumentConfigInfo r;
  if (field.ProductID.empty() || field.InstrumentName.empty()) return r;
  r.strCode = field.InstrumentID;
  r.strExchangeId = field.ExchangeID;
  r.strProductCode = field.ProductID;
  r.nVolumeMultiple = field.VolumeMultiple;
  r.dPriceTick = field.PriceTick;
  r.strCreateDate = field.CreateDate.substr(0, 8);
  r.strOpenDate = field.OpenDate.substr(0, 8);
  r.strExpireDate = field.ExpireDate.substr(0, 8);
  r.strStartDelivDate = field.StartDelivDate.substr(0, 8);
  r.strEndDelivDate = field.EndDelivDate.substr(0, 8);
  r.dLongMarginRatio = field.LongMarginRatio;
  r.dShortMarginRatio = field.ShortMarginRatio;
  r.nMaxLimitOrderVolume = field.MaxLimitOrderVolume > 0 ? field.MaxLimitOrderVolume : 0;
  r.strCodeName = field.InstrumentName;
  const auto name = ProductNames().find(field.ProductID);
  if (!HasWideCharacter(r.strCodeName) && name != ProductNames().end())
    Str_ReplaceAllInPlace(r.strCodeName, field.ProductID, name->second);
  return r;
}

bool InstrumentClass::WriteInstrumentConfigSim(const std::vector<InstrumentConfigInfo>& records) const {
  if (records.empty()) return false;
  std::string text;
  for (const InstrumentConfigInfo& r : records) {
    // A broker sends the largest double for a ratio it does not set.
    const double longRatio = r.dLongMarginRatio > 1000 ? 0 : r.dLongMarginRatio;
    const double shortRatio = r.dShortMarginRatio > 1000 ? 0 : r.dShortMarginRatio;
    text += Field(r.strCode) + "," + Field(r.strExchangeId) + "," + Field(r.strCodeName) + "," +
            Field(r.strProductCode) + "," + std::to_string(r.nVolumeMultiple) + "," + Decimal(r.dPriceTick) + "," +
            Field(r.strCreateDate) + "," + Field(r.strOpenDate) + "," + Field(r.strExpireDate) + "," +
            Field(r.strStartDelivDate) + "," + Field(r.strEndDelivDate) + "," + Decimal(longRatio) + "," +
            Decimal(shortRatio);
    // The largest limit-order volume, when the broker gave one, follows the flag.
    if (r.nMaxLimitOrderVolume > 0)
      text += "," + std::to_string(r.nFlag) + "," + std::to_string(r.nMaxLimitOrderVolume);
    text += "\n";
  }
  text.pop_back();
  return File_WriteInstallFile(text, kContractFile);
}

void InstrumentClass::ReadMarginConfig() {
  std::string text;
  std::map<std::string, InstrumentRateInfo> margins;
  if (File_ReadInstallFile(text, kMarginFile)) {
    for (const std::string& line : Lines(Str_ToInternal(text))) {
      if (line.empty()) continue;
      const auto f = Split(line, ",");
      // A line without all four ratios would claim margins of 0.
      if (f.size() < 5) continue;
      InstrumentRateInfo r;
      r.strCode = f[0];
      r.LongMarginRatioByMoney = std::atof(f[1].c_str());
      r.LongMarginRatioByVolume = std::atof(f[2].c_str());
      r.ShortMarginRatioByMoney = std::atof(f[3].c_str());
      r.ShortMarginRatioByVolume = std::atof(f[4].c_str());
      margins[r.strCode] = r;
    }
  }
  std::unique_lock guard(m_lock);
  m_marginMap = std::move(margins);
}

void InstrumentClass::ReadCommissionConfig() {
  Json::Value root;
  if (!ReadValueFromJsonFile(root, File_GetFullPath(kCommissionFile))) return;
  const Json::Value& list = root.isObject() ? root["Commission"] : Json::Value::nullSingleton();
  std::vector<InstrumentRateInfo> rates;
  if (list.isArray()) {
    for (const Json::Value& item : list) {
      if (!item.isObject()) continue;
      InstrumentRateInfo r;
      r.strCode = item["strCode"].isString() ? Str_ToInternal(item["strCode"].asString()) : std::string();
      r.OpenRatioByMoney = Number(item, "OpenRatioByMoney");
      r.OpenRatioByVolume = Number(item, "OpenRatioByVolume");
      r.CloseRatioByMoney = Number(item, "CloseRatioByMoney");
      r.CloseRatioByVolume = Number(item, "CloseRatioByVolume");
      r.CloseTodayRatioByMoney = Number(item, "CloseTodayRatioByMoney");
      r.CloseTodayRatioByVolume = Number(item, "CloseTodayRatioByVolume");
      rates.push_back(std::move(r));
    }
  }
  std::unique_lock guard(m_lock);
  for (auto& r : rates) m_commissionMap[r.strCode] = std::move(r);
}

void InstrumentClass::ReadCodeTime() {
  std::string text;
  std::map<std::string, std::vector<std::string>> table;
  if (File_ReadInstallFile(text, kCodeTimeFile)) {
    for (const std::string& line : Split(Str_ToInternal(text), "\r\n")) {
      if (line.empty()) continue;
      auto fields = Split(line, ",");
      const std::string key = fields.front();
      table[key] = std::move(fields);
    }
  }
  std::unique_lock guard(m_lock);
  m_codeTimeMap = std::move(table);
}

bool InstrumentClass::ReadValueFromJsonFile(Json::Value& root, const std::string& path) {
  std::string text;
  std::string error = "cannot read";
  const bool read = File_ReadFileToString(text, path);
  if (!read || !plat::ParseJson(text, root, &error)) {
    Log_Default("InstrumentClass::ReadValueFromJsonFile", "[%s:%d] (error)读取%s文件失败: %s\n",
                "InstrumentClass::ReadValueFromJsonFile", 28, path.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool InstrumentClass::IsInTradeTime(const std::string& code, std::int64_t time) const {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return false;
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  const std::string now = hms;
  std::shared_lock guard(m_lock);
  const auto found = m_codeTimeMap.find(GetCodePrefix(code));
  if (found == m_codeTimeMap.end()) return false;
  // The first field is the product itself.
  for (std::size_t i = 1; i < found->second.size(); ++i) {
    const std::string& segment = found->second[i];
    const auto dash = segment.find('-');
    if (dash == std::string::npos) continue;
    const std::string from = segment.substr(0, dash), to = segment.substr(dash + 1);
    const bool inside = from <= to ? (from <= now && now <= to) : (from <= now || now <= to);
    if (inside) return true;
  }
  return false;
}

bool InstrumentClass::HasInstruments() const {
  std::shared_lock guard(m_lock);
  return !m_instrumentMap.empty();
}

std::map<std::string, InstrumentRateInfo> InstrumentClass::GetMarginMap() const {
  std::shared_lock guard(m_lock);
  return m_marginMap;
}

std::map<std::string, InstrumentRateInfo> InstrumentClass::GetCommissionMap() const {
  std::shared_lock guard(m_lock);
  return m_commissionMap;
}

std::map<std::string, std::vector<std::string>> InstrumentClass::GetCodeTimeMap() const {
  std::shared_lock guard(m_lock);
  return m_codeTimeMap;
}

void InstrumentClass::Clear() {
  std::unique_lock guard(m_lock);
  m_instrumentMap.clear();
  m_productMap.clear();
  m_marginMap.clear();
  m_commissionMap.clear();
  m_codeTimeMap.clear();
}
