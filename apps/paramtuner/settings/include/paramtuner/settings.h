// The optimiser's remembered market inputs: the test contract, K-line period,
// initial capital and date range of the last run the user started, kept in
// "ParamtunerSetting.json" in the user's folder (system/user/<id>/).
#pragma once

#include <cstdint>
#include <string>

namespace Paramtuner {

struct OptimiserSettings {
  std::string ContractDef;  // the edition's default contract
  std::string Contract;     // the contract last entered
  std::int32_t CycType = 0; // seconds per period unit: 1, 60, 3600 or 86400
  std::int32_t CycVal = 0;  // units per K-line period
  std::int32_t Capital = 0; // initial capital as typed
  std::string TimeStart;    // first day, "YYYYMMDD"
  std::string TimeEnd;      // last day, "YYYYMMDD"
};

// "HSIZL" for the foreign-futures edition, "rbZL" otherwise.
std::string OptimiserSettings_DefaultContract(bool spEdition);
std::string OptimiserSettings_DefaultContract();

// Installation folder + "system/user/<id>/ParamtunerSetting.json" for the
// logged-in user, built on every call; "" when the user id is not a plain
// folder name (no user, separators, "..").
std::string OptimiserSettings_GetPath();

// The file's text for a record: the seven members one per line in key
// order, indented by three blanks, numbers as unsigned 32-bit values (-5 is
// 4294967291), CRLF line ends, one empty line at the end.
std::string OptimiserSettings_ToText(const OptimiserSettings& settings);

// Fills the record from a file text. True when the text is a JSON object
// whose members have their fields' types (a missing or null member reads as
// "" or 0); false, the record unchanged, for anything else: not JSON, not an
// object, a text where a number belongs, a number outside the signed 32-bit
// range (so a negative value stored in its unsigned form). Never throws.
bool OptimiserSettings_FromText(const std::string& text, OptimiserSettings& settings);

// Loads the user's file into the record; false, the record unchanged, when
// there is no file or it cannot be read or taken (see FromText).
bool LoadSettings(OptimiserSettings& settings);

// Replaces the user's file as a whole (a temporary file renamed into place, so
// a failed write leaves the old file as it was). False when it could not be
// written, the user folder missing included; the folder is not created.
bool SaveSettings(const OptimiserSettings& settings);

// What the main window shows after loading: the contract (Contract, or
// ContractDef when that is empty), the period unit (60 for a stored unit the
// window does not offer), the period count (the unit's first value: 5 for
// seconds, 1 otherwise), the capital and the two dates ("" leaves a date
// picker as it is). Without a loaded file: ContractDef, minutes, 1, 1000000.
struct OptimiserInputs {
  std::string contract;
  std::int32_t cycType = 60;
  std::int32_t cycVal = 1;
  std::int32_t capital = 1000000;
  std::string timeStart;
  std::string timeEnd;
};
OptimiserInputs OptimiserSettings_ShownInputs(const OptimiserSettings& settings, bool loaded);

}  // namespace Paramtuner
