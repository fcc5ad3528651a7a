// The contract picker's lookups over its contract map: where a typed code
// sits in the picker's category tree, and the moves of its selected
// contracts between the selected-contract list and lists of code and name
// rows. Plain functions; the picker window holds the map and the list.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

// One contract of the picker: the caption of its exchange level (also the
// contract's display name), then further texts, the third being the caption
// of its product level.
using PickerContractEntry = std::array<std::string, 5>;
// Contract code -> entry, in key order. A product's main contract is kept
// under its code followed by "ZL".
using PickerContractMap = std::map<std::string, PickerContractEntry>;

// A contract as the picker hands it in and out.
struct PickerRow {
  std::string code;
  std::string name;
  bool operator==(const PickerRow&) const = default;
};

// Finds the typed code whatever the case of its letters: the candidates are
// the code with its letters turned to upper case one by one from the left,
// then from there to lower case one by one; the first candidate whose plain
// or "ZL" entry (the "ZL" one where both exist) has an exchange and a
// product caption sets the two texts. False (texts unchanged) when none has.
bool FindContractCategory(const PickerContractMap& contracts, const std::string& code, std::string& levelText,
                          std::string& productText);

// The codes of the rows whose code is not empty, in order: the picker's
// selected list.
std::vector<std::string> SetSelectedRows(const std::vector<PickerRow>& rows);

// Appends {code, display name} for every listed code the map knows with a
// display name; other codes are skipped. The map is only read.
void GetSelectedRows(const PickerContractMap& contracts, const std::vector<std::string>& listedCodes,
                     std::vector<PickerRow>& rows);
