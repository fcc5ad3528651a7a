// The recently picked contracts: see recent_contracts.h.
#include "picker/recent_contracts.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/userdata.h"
#include "settings/groups.h"

namespace {

// Keeps the recently picked contracts of a user in a settings file, as two texts of pieces joined
// by "/": variety names and contract entries. Record reads the file, puts new picks in front,
// drops what no longer belongs and writes it back. LoadSelectedBranch reads the same file into
// m_recent, grouped by variety, and listing or deleting a single variety works from that memory.
// Record does not touch m_recent, so a new pick shows there after the next load.
constexpr const char* kOrigin = "RecentContracts";

// Empty pieces are dropped, so a text that ends in "/" or holds "//" gives no blank entries.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> all, out;
  Str_Split("/", text, all);
  for (std::string& piece : all) {
    if (!piece.empty()) out.push_back(std::move(piece));
  }
  return out;
}

std::string Join(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (!out.empty()) out += "/";
    out += piece;
  }
  return out;
}

// Compares whole pieces, so a name that is part of a longer one does not count as present.
bool HasPiece(const std::string& text, const std::string& piece) {
  const std::vector<std::string> pieces = Pieces(text);
  return std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
}

}  // namespace

// Both names are converted before comparing, because the order of GBK codes, which for common
// characters follows pinyin, differs from that of UTF-8.
bool GbkNameLess::operator()(const std::string& a, const std::string& b) const {
  return Str_Utf8ToGbk(a) < Str_Utf8ToGbk(b);
}

// The path is built from m_userId because the parameter has been moved from by then; m_userId
// therefore has to be declared before m_path.
RecentContracts::RecentContracts(const std::map<std::string, ContractRecord>& contracts, std::string userId)
    : m_contracts(contracts), m_userId(std::move(userId)), m_path(UI_GetUserSettingFileOf(m_userId, 0)) {}

// Forgets what was loaded from the former file. With an empty path, the methods that read or write
// the file return at once.
void RecentContracts::UseFile(const std::string& path) {
  m_recent.clear();
  const std::filesystem::path file(path);
  if (path.empty() || !file.is_absolute()) {
    m_path = path;
    return;
  }
  // The settings files are named relative to the installation folder.
  m_path = file.lexically_relative(std::filesystem::path(File_GetInstallDir())).generic_string();
}

std::string RecentContracts::VarietyOf(const std::string& code) const {
  const auto it = m_contracts.find(code);
  return it == m_contracts.end() ? std::string() : it->second.productName;
}

bool RecentContracts::RememberContract(const std::string& entry) {
  const std::string code = Picker_EntryCode(entry);
  if (m_contracts.count(code) == 0) return false;
  return Record({{VarietyOf(code), entry}}, "SelectedContract");
}

// The entry text is built from the catalogue's display name, not from the name in the pair.
// Unknown codes are skipped, and the rest go into one Record call and so one write.
bool RecentContracts::RememberContracts(const std::vector<ContractNameCode>& pairs) {
  std::vector<std::pair<std::string, std::string>> picks;
  for (const ContractNameCode& pair : pairs) {
    const auto it = m_contracts.find(pair.code);
    if (it == m_contracts.end()) continue;
    picks.emplace_back(it->second.productName, Picker_EntryText(it->second.displayName, pair.code));
  }
  if (picks.empty()) return false;
  return Record(picks, "SelectContract");
}

bool RecentContracts::Record(const std::vector<std::pair<std::string, std::string>>& picks, const char* module) {
  if (m_path.empty()) return false;
  SelectedContractSetting r;
  CSelectedContractFileToJson file;
  // An unreadable file ends the call here, before anything could be written over it.
  if (!file.LoadFile(SelectedContractKeyTable, m_path, &r)) {
    Log_Default(kOrigin, "%s cannot be read", m_path.c_str());
    return false;
  }
  // Each new pick goes to the front, so the last one ends up first: C and D added to "A/B" give
  // "D/C/A/B". A piece already there keeps its place.
  for (const auto& [variety, entry] : picks) {
    if (!HasPiece(r.strName, variety)) r.strName = Str_PrependWithSlash(variety, r.strName);
    if (!HasPiece(r.strCode, entry)) r.strCode = Str_PrependWithSlash(entry, r.strCode);
  }
  std::vector<std::string> names = Pieces(r.strName);
  // New names stand in front, so the cut takes the ones at the end.
  if (names.size() > kMaxVarieties) names.resize(kMaxVarieties);
  const std::set<std::string> kept(names.begin(), names.end());
  std::vector<std::string> entries;
  for (std::string& entry : Pieces(r.strCode)) {
    const std::string code = Picker_EntryCode(entry);
    // Drops entries whose code has left the catalogue or whose variety was cut just above.
    if (m_contracts.count(code) != 0 && kept.count(VarietyOf(code)) != 0) entries.push_back(std::move(entry));
  }
  r.strName = Join(names);
  r.strCode = Join(entries);
  if (!file.SaveData()) {
    Log_Default(kOrigin, "%s cannot be written", m_path.c_str());
    return false;
  }
  File_SetConfigModify(m_userId, module);
  return true;
}

std::vector<std::string> RecentContracts::LoadSelectedBranch() {
  m_recent.clear();
  if (m_path.empty()) return {};
  SelectedContractSetting r;
  CSelectedContractFileToJson file;
  if (!file.LoadFile(SelectedContractKeyTable, m_path, &r)) {
    Log_Default(kOrigin, "%s cannot be read", m_path.c_str());
    return {};
  }
  for (std::string& entry : Pieces(r.strCode)) {
    const std::string variety = VarietyOf(Picker_EntryCode(entry));
    if (!variety.empty()) m_recent[variety].push_back(std::move(entry));
  }
  // The names are returned as the file orders them, since m_recent is sorted by its own key order.
  return Pieces(r.strName);
}

void RecentContracts::ListSelectedBranch(const std::string& parent, const std::string& item, PickerList& list) {
  if (parent != kRecentBranch) return;
  const auto listVariety = [&](const std::string& variety) {
    const auto it = m_recent.find(variety);
    if (it == m_recent.end()) return;
    for (const std::string& entry : it->second) list.Append(entry);
  };
  if (item != parent) {
    listVariety(item);
    return;
  }
  // Picking the branch itself reads the file again; picking a variety under it relies on an
  // earlier load.
  for (const std::string& variety : LoadSelectedBranch()) listVariety(variety);
}

bool RecentContracts::DeleteSelectedVariety(const std::string& variety) {
  if (m_path.empty()) return false;
  const auto it = m_recent.find(variety);
  if (it == m_recent.end()) return true;  // nothing remembered of it: nothing to write
  std::string names, codes;
  for (const auto& [name, entries] : m_recent) {
    if (name == variety) continue;
    // The text ends in "/", which Pieces tolerates when the file is read again.
    names += name + "/";
    for (const std::string& entry : entries) codes += entry + "/";
  }
  Json::Value root(Json::objectValue);
  root["strCode"] = codes;
  root["strName"] = names;
  if (!Json_WriteFile(File_GetInstallDir() + m_path, root)) {
    Log_Default(kOrigin, "%s cannot be written", m_path.c_str());
    return false;
  }
  // Erased after the write has succeeded, so a failed write leaves memory and file in agreement.
  m_recent.erase(it);
  return true;
}

bool RecentContracts::ClearSelected() {
  if (m_path.empty()) return false;
  std::error_code ec;
  // remove also returns false when there is no file, so that case is reported as a failure and
  // m_recent stays.
  if (!std::filesystem::remove(File_GetInstallDir() + m_path, ec) || ec) {
    Log_Default(kOrigin, "%s cannot be deleted", m_path.c_str());
    return false;
  }
  m_recent.clear();
  return true;
}
