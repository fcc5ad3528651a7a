// The arbitrage picker's logic: see arbitrage_rows.h.
#include "dialogkit/arbitrage_rows.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

// Builds the leg rows an arbitrage picker offers from contract names and keeps a list of saved
// spreads in a JSON file. ArbitrageRows turns a product into display names and notes each name's
// code as Names runs, so CodeOf can translate only names that Names has listed before. The free
// functions combine name lists into rows of two or three cells and filter them. SavedSpreads::Load
// sets the path that later changes are written to, so it comes first. Legs are joined with "&"
// within a spread, and spreads with "/" within the file.
std::vector<std::string> Split(const std::string& text, const char* separator) {
  std::vector<std::string> parts;
  Str_Split(separator, text, parts);
  return parts;
}

std::vector<std::string> NonEmpty(const std::string& text, const char* separator) {
  std::vector<std::string> out;
  for (std::string& part : Split(text, separator))
    if (!part.empty()) out.push_back(std::move(part));
  return out;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// The length test comes first because the subtraction is unsigned and would wrap for a name
// shorter than the suffix.
bool EndsWithIndex(const std::string& name) {
  static const std::string kIndex = "指数";
  return name.size() >= kIndex.size() && name.compare(name.size() - kIndex.size(), kIndex.size(), kIndex) == 0;
}

// A relative path is appended to the install folder as plain text, with no separator added.
std::string FullPath(const std::string& path) {
  return std::filesystem::path(path).is_absolute() ? path : File_GetInstallDir() + path;
}

}  // namespace

// Only the first entry decides; an empty list or any other text gives tab 0.
int Arbitrage_InitialTab(const std::vector<std::string>& hostList) {
  if (hostList.empty()) return 0;
  if (hostList.front() == kArbTabPeriod) return 1;
  if (hostList.front() == kArbTabCross) return 2;
  return 0;
}

// Rows are ordered pairs, since swapping the legs makes a different spread: n names give n * (n -
// 1) rows, so three names give six. The third cell stays empty.
std::vector<ArbitrageRow> Arbitrage_TwoLegRows(const std::vector<std::string>& names) {
  std::vector<ArbitrageRow> rows;
  for (std::size_t k = 0; k < names.size(); ++k)
    for (std::size_t i = 0; i < names.size(); ++i)
      if (i != k) rows.push_back({names[k], names[i], ""});
  return rows;
}

// The indexes rise (i < j < m), so each combination appears once in list order: three names give
// one row, four give four, fewer than three give none.
std::vector<ArbitrageRow> Arbitrage_ButterflyRows(const std::vector<std::string>& names) {
  std::vector<ArbitrageRow> rows;
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      for (std::size_t m = j + 1; m < names.size(); ++m) rows.push_back({names[i], "2* " + names[j], names[m]});
  return rows;
}

// Pairs names whose last four bytes agree, so a name ending in 2510 meets the first name of the
// second list that also ends in 2510. Each first name gives at most one row.
std::vector<ArbitrageRow> Arbitrage_CrossRows(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                              bool sameProduct) {
  std::vector<ArbitrageRow> rows;
  if (sameProduct || first.empty() || second.empty()) return rows;
  const auto month = [](const std::string& name) { return name.size() < 4 ? std::string() : name.substr(name.size() - 4); };
  for (const std::string& a : first) {
    const std::string m = month(a);
    // Names under four bytes give an empty month. Without this skip, a short name would match any
    // short name of the other list.
    if (m.empty()) continue;
    const auto b = std::find_if(second.begin(), second.end(), [&](const std::string& n) { return month(n) == m; });
    if (b != second.end()) rows.push_back({a, *b});
  }
  return rows;
}

// When on, a row stays if at least one of its cells equals a main name exactly; an empty mainNames
// then leaves no rows.
std::vector<ArbitrageRow> Arbitrage_Filter(const std::vector<ArbitrageRow>& rows, bool on,
                                           const std::vector<std::string>& mainNames) {
  if (!on) return rows;
  std::vector<ArbitrageRow> kept;
  for (const ArbitrageRow& row : rows) {
    const bool holds = std::any_of(row.begin(), row.end(), [&](const std::string& text) {
      return std::find(mainNames.begin(), mainNames.end(), text) != mainNames.end();
    });
    if (holds) kept.push_back(row);
  }
  return kept;
}

ArbitrageRows::ArbitrageRows(std::map<std::string, ContractRecord> contracts,
                                       std::vector<ExchangeProducts> groups, std::map<std::string, StrListMap> products)
    : m_contracts(std::move(contracts)), m_groups(std::move(groups)), m_products(std::move(products)) {}

std::vector<ArbitrageTreeRoot> ArbitrageRows::Tree(int tab) const {
  std::vector<ArbitrageTreeRoot> roots;
  for (const ExchangeProducts& group : m_groups) {
    // The index group is left out on every tab; the Zhengzhou and Dalian groups appear only on tab
    // 2.
    const bool excluded = group.name == "指数" || (tab != 2 && (group.name == "郑州商品" || group.name == "大连商品"));
    if (excluded) continue;
    ArbitrageTreeRoot root{group.name, {}};
    for (const auto& product : group.products) root.products.push_back(product.second);
    roots.push_back(std::move(root));
  }
  return roots;
}

// Each text is split at blanks: the first part is the name and the last the code, and a single
// part serves as both. An unknown product or a missing "valid_instrument" list gives no names.
std::vector<std::string> ArbitrageRows::Names(const std::string& product) {
  std::vector<std::string> names;
  const auto it = m_products.find(product);
  if (it == m_products.end()) return names;
  const auto valid = it->second.find("valid_instrument");
  if (valid == it->second.end()) return names;
  for (const std::string& text : valid->second) {
    const std::vector<std::string> parts = Split(text, " ");
    if (parts.empty() || parts.front().empty() || parts.back().empty() || EndsWithIndex(parts.front())) continue;
    names.push_back(parts.front());
    // emplace keeps the first code recorded for a name. The map is not cleared here, so codes
    // gather across products.
    m_codes.emplace(parts.front(), parts.back());
  }
  return names;
}

std::string ArbitrageRows::MainName(const std::string& product) const {
  const auto it = m_products.find(product);
  if (it == m_products.end()) return {};
  const auto main = it->second.find("ZL");
  if (main == it->second.end() || main->second.empty()) return {};
  const std::vector<std::string> parts = Split(main->second.front(), " ");
  return parts.empty() ? std::string() : parts.front();
}

std::string ArbitrageRows::CodeOf(const std::string& name) const {
  const auto it = m_codes.find(name);
  return it == m_codes.end() ? name : it->second;
}

// The exchange of the first leg alone decides; a code missing from the contracts counts as
// self-set.
std::string ArbitrageRows::KindOf(const std::string& firstCode) const {
  const auto it = m_contracts.find(firstCode);
  const bool standard =
      it != m_contracts.end() && (it->second.exchangeName == "郑州商品" || it->second.exchangeName == "大连商品");
  return standard ? kArbStandard : kArbSelfSet;
}

void SavedSpreads::Load(const std::string& path, const ArbitrageRows& catalogue) {
  // The path is kept before the file is read, so a missing file gives an empty list that Add can
  // still save.
  m_path = path;
  m_entries.clear();
  Json::Value root;
  if (path.empty() || !Json_ReadFile(FullPath(path), root) || !root.isObject()) return;
  // A missing key or a value that is not a string reads as empty text instead of throwing.
  const auto text = [&](const char* key) { return root[key].isString() ? root[key].asString() : std::string(); };
  const std::vector<std::string> codes = NonEmpty(text("enCode"), "/");
  const std::vector<std::string> names = NonEmpty(text("znCode"), "/");
  const std::vector<std::string> kinds = NonEmpty(text("attCode"), "/");
  // The codes set the number of entries. With two codes and one kind, the second entry's kind
  // comes from its own first leg; a missing name falls back to the codes.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    SavedSpread s{codes[i], i < names.size() ? names[i] : codes[i], {}};
    if (i < kinds.size()) {
      s.kind = kinds[i];
    } else {
      const std::vector<std::string> legs = NonEmpty(codes[i], "&");
      s.kind = catalogue.KindOf(legs.empty() ? std::string() : legs.front());
    }
    m_entries.push_back(std::move(s));
  }
  if (codes.size() != names.size() || codes.size() != kinds.size())
    Log_Default("SavedSpreads", "%s: %zu codes, %zu names, %zu kinds", path.c_str(), codes.size(), names.size(),
                kinds.size());
}

bool SavedSpreads::Add(const std::vector<std::string>& codes, const std::vector<std::string>& names,
                       const std::string& kind) {
  const std::string joined = Join(codes, "&");
  // Duplicates are judged by the joined codes, so the same legs in another order count as a new
  // spread.
  const bool fresh = std::none_of(m_entries.begin(), m_entries.end(),
                                  [&](const SavedSpread& s) { return s.codes == joined; });
  if (fresh) m_entries.push_back({joined, Join(names, "&"), kind});
  Write();
  return fresh;
}

bool SavedSpreads::Delete(std::size_t index) {
  if (index >= m_entries.size()) return false;
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
  Write();
  return true;
}

void SavedSpreads::DeleteAll() {
  m_entries.clear();
  // The file is removed rather than emptied; the error code keeps a missing file from throwing.
  // The path stays, so a later Add creates the file again.
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove(FullPath(m_path), ec);
}

std::vector<std::string> SavedSpreads::Result(std::size_t index, const ArbitrageRows& catalogue) const {
  if (index >= m_entries.size()) return {};
  std::vector<std::string> result = NonEmpty(m_entries[index].codes, "&");
  // The kind goes after the legs and is worked out afresh from the first one, not taken from the
  // entry: "a&b" gives a, b and the kind of a.
  result.push_back(catalogue.KindOf(result.empty() ? std::string() : result.front()));
  return result;
}

// Rewrites the whole list. The three texts hold their parts in the same order because Load matches
// them by position.
bool SavedSpreads::Write() const {
  if (m_path.empty()) return false;
  std::vector<std::string> codes, names, kinds;
  for (const SavedSpread& s : m_entries) {
    codes.push_back(s.codes);
    names.push_back(s.names);
    kinds.push_back(s.kind);
  }
  Json::Value root(Json::objectValue);
  root["enCode"] = Join(codes, "/");
  root["znCode"] = Join(names, "/");
  root["attCode"] = Join(kinds, "/");
  if (Json_WriteFile(FullPath(m_path), root)) return true;
  Log_Default("SavedSpreads", "%s cannot be written", m_path.c_str());
  return false;
}
