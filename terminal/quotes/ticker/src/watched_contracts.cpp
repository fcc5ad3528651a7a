// The watched contracts' rows, cells, height, picker changes and saved place.
#include "ticker/watched_contracts.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "formula/public.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "marketdata/contracts.h"
#include "marketdata/quote_record.h"
#include "ticker/quote_text.h"

namespace {

std::string TwoDecimals(double value) { return Str_FormatDecimals(2, value); }

// The text of a price or change that is not known.
constexpr const char* kNoValue = "--";

std::optional<double> ChangeSinceOpen(double last, double dayOpen) {
  if (quotefeed::IsNoPrice(last) || quotefeed::IsNoPrice(dayOpen)) return std::nullopt;
  return last - dayOpen;
}

// A row from the latest quote summary {last, the day's open}, if any.
WatchedRow RowOf(const std::optional<std::pair<double, double>>& quote, std::string name, std::string code) {
  if (!quote) return WatchedRow{std::nullopt, 0, std::move(name), std::move(code)};
  return WatchedRow{ChangeSinceOpen(quote->first, quote->second), quote->first, std::move(name), std::move(code)};
}

std::string PlacePath() { return File_GetInstallDir() + "config/CareContractCfg.json"; }

}  // namespace

WatchedContractsModel::Services WatchedContractsModel::Services::Live() {
  Services s;
  s.knownCode = [](const std::string& code) {
    InstrumentDetailInfo info;
    return CFuturesInstrumentInfo::GetCodeInfo(code, info);
  };
  s.priceText = [](const std::string& code, double price) {
    InstrumentDetailInfo info;
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
    return Str_FormatDecimals(info.nReserveNum, price);
  };
  s.subscriber = TopCode_DataServiceSubscriber();
  return s;
}

WatchedContractsModel::WatchedContractsModel(Services services) : m_services(std::move(services)) {
  Services& s = m_services;
  if (!s.knownCode) s.knownCode = [](const std::string&) { return true; };
  if (!s.priceText) s.priceText = [](const std::string&, double price) { return Str_FormatDecimals(0, price); };
  if (!s.tradeEnv) s.tradeEnv = [] { return 1; };
  if (!s.nameOf) s.nameOf = [](const std::string&) { return std::string(); };
  if (!s.codeOf) s.codeOf = [](const std::string&) { return std::string(); };
  if (!s.lastQuote) s.lastQuote = [](const std::string&) { return std::optional<std::pair<double, double>>(); };
  if (!s.subscriber) s.subscriber = [](const std::string&, bool) {};
}

void WatchedContractsModel::AppendOrUpdate(const std::string& code, const std::string& name, double last,
                                           double dayOpen) {
  const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const WatchedRow& r) { return r.name == name; });
  if (it != m_rows.end()) {
    it->price = last;
    it->change = ChangeSinceOpen(last, dayOpen);
    it->code = code;
  } else {
    m_rows.push_back(RowOf(std::make_pair(last, dayOpen), name, code));
  }
}

void WatchedContractsModel::Load() {
  std::vector<std::string> names, codes;
  TopCode_LoadLists(names, codes);
  std::lock_guard guard(m_lock);
  m_rows.clear();
  for (const std::string& code : codes) {
    if (code.empty() || !m_services.knownCode(code)) continue;
    m_rows.push_back(RowOf(m_services.lastQuote(code), m_services.nameOf(code), code));
  }
}

bool WatchedContractsModel::OnQuote(const std::string& code, double last, double dayOpen) {
  const std::string name = m_services.nameOf(code);
  if (name.empty()) return false;
  std::lock_guard guard(m_lock);
  AppendOrUpdate(code, name, last, dayOpen);
  return true;
}

bool WatchedContractsModel::OnQuote(const QuoteRecord& quote) {
  return OnQuote(quote.instrumentCode, quote.close, quote.dayOpen);
}

std::vector<WatchedRow> WatchedContractsModel::Rows() const {
  std::lock_guard guard(m_lock);
  return m_rows;
}

std::vector<std::string> WatchedContractsModel::Codes() const {
  std::lock_guard guard(m_lock);
  std::vector<std::string> codes;
  for (const WatchedRow& row : m_rows) codes.push_back(row.code);
  return codes;
}

WatchedCell WatchedContractsModel::Cell(int row, int column) const {
  if (row == 0) {
    static const char* const kHeaders[] = {"合约", "价格", "涨跌"};
    return {column >= 0 && column < 3 ? kHeaders[column] : "", kText, kHeader};
  }
  WatchedCell cell{"", kText, kBackground};
  std::lock_guard guard(m_lock);
  if (row < 1 || row > static_cast<int>(m_rows.size())) return cell;
  const WatchedRow& r = m_rows[static_cast<std::size_t>(row - 1)];
  if (column == 0) {
    cell.text = r.name;
  } else if (column == 1) {
    cell.text = quotefeed::IsNoPrice(r.price) ? kNoValue : m_services.priceText(r.code, r.price);
  } else if (column == 2) {
    if (!r.change || quotefeed::IsNoPrice(r.price)) {
      cell.text = kNoValue;
    } else if (*r.change < 0) {
      cell.text = "↓" + TwoDecimals(std::fabs(*r.change));
      cell.text_colour = kDown;
    } else if (*r.change > 0) {
      cell.text = "↑" + TwoDecimals(*r.change);
      cell.text_colour = kUp;
    } else {
      cell.text = "0.00";
    }
  }
  return cell;
}

int WatchedContractsModel::VisibleRows(int gridRows) {
  if (gridRows <= 0) return 0;
  if (gridRows <= 10) return 11;
  return std::min(gridRows, 21);
}

bool WatchedContractsModel::ApplyPicker(const std::vector<ContractNameCode>& pairs) {
  std::vector<std::string> added, removed;
  const bool saved = TopCode_ApplySelection(pairs, m_services.subscriber, &added, &removed);
  std::vector<std::pair<std::string, std::optional<std::pair<double, double>>>> quotes;
  for (const std::string& code : added) quotes.emplace_back(code, m_services.lastQuote(code));
  std::lock_guard guard(m_lock);
  for (const auto& [code, quote] : quotes) m_rows.push_back(RowOf(quote, m_services.nameOf(code), code));
  for (const std::string& code : removed) {
    const std::string name = m_services.nameOf(code);
    std::erase_if(m_rows, [&](const WatchedRow& r) { return r.name == name || r.code == code; });
  }
  if (added.empty()) {
    std::erase_if(m_rows, [&](const WatchedRow& r) {
      return std::none_of(pairs.begin(), pairs.end(), [&](const ContractNameCode& p) { return p.name == r.name; });
    });
  }
  return saved;
}

std::optional<ContractNameCode> WatchedContractsModel::DoubleClick(int row) const {
  std::string text;
  {
    std::lock_guard guard(m_lock);
    if (row < 1 || row > static_cast<int>(m_rows.size())) return std::nullopt;
    text = m_rows[static_cast<std::size_t>(row - 1)].name;
  }
  for (const char* arrow : {"↑", "↓"})
    for (auto at = text.find(arrow); at != std::string::npos; at = text.find(arrow)) text.erase(at, std::strlen(arrow));
  text.erase(0, text.find_first_not_of(' '));
  text = text.substr(0, text.find(' '));
  const std::string code = m_services.codeOf(text);
  if (code.empty() || m_services.tradeEnv() == 0) return std::nullopt;
  return ContractNameCode{text, code};
}

bool WatchedContracts_SavePlace(const gdi::RECT& place) {
  Json::Value root(Json::objectValue);
  root["pos_bottom"] = place.bottom;
  root["pos_left"] = place.left;
  root["pos_right"] = place.right;
  root["pos_top"] = place.top;
  const std::string path = PlacePath();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (Json_WriteFile(path, root)) return true;
  Log_Default("WatchedContracts_SavePlace", "关注合约窗口位置写入失败: %s", path.c_str());
  return false;
}

std::optional<gdi::RECT> WatchedContracts_LoadPlace() {
  Json::Value root;
  if (!Json_ReadFile(PlacePath(), root) || !root.isObject()) return std::nullopt;
  const auto number = [&](const char* key) { return root[key].isInt() ? root[key].asInt() : 0; };
  const gdi::RECT place{number("pos_left"), number("pos_top"), number("pos_right"), number("pos_bottom")};
  if (place.IsEmpty()) return std::nullopt;
  return place;
}
