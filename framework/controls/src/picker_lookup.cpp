// The contract picker's lookups: see picker_lookup.h.
#include "controls/picker_lookup.h"

#include <cctype>

namespace {

// Changes one character at a time and keeps each step. "ab1" gives "Ab1", "AB1", "AB1", then
// "aB1", "ab1", "ab1"; an empty code gives nothing.
std::vector<std::string> Candidates(const std::string& code) {
  std::vector<std::string> out;
  std::string text = code;
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(text);
  }
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back(text);
  }
  return out;
}

}  // namespace

// The first candidate with both texts filled wins; on false the outputs are untouched.
bool FindContractCategory(const PickerContractMap& contracts, const std::string& code, std::string& levelText,
                          std::string& productText) {
  for (const std::string& candidate : Candidates(code)) {
    // The plain code sorts before its "ZL" entry, so the "ZL" one wins.
    const PickerContractEntry* found = nullptr;
    for (const std::string& key : {candidate, candidate + "ZL"}) {
      const auto it = contracts.find(key);
      // A "ZL" entry replaces the plain one even if its texts are empty; the search then moves to
      // the next candidate.
      if (it != contracts.end()) found = &it->second;
    }
    if (found && !(*found)[0].empty() && !(*found)[2].empty()) {
      levelText = (*found)[0];
      productText = (*found)[2];
      return true;
    }
  }
  return false;
}

// Order and duplicates are kept.
std::vector<std::string> SetSelectedRows(const std::vector<PickerRow>& rows) {
  std::vector<std::string> codes;
  for (const PickerRow& row : rows) {
    if (!row.code.empty()) codes.push_back(row.code);
  }
  return codes;
}

// Appends to rows without clearing them. Codes are matched exactly, without the case variants used
// above, and those unknown or without a first text are skipped.
void GetSelectedRows(const PickerContractMap& contracts, const std::vector<std::string>& listedCodes,
                     std::vector<PickerRow>& rows) {
  for (const std::string& code : listedCodes) {
    const auto it = contracts.find(code);
    if (it != contracts.end() && !it->second[0].empty()) rows.push_back({code, it->second[0]});
  }
}
