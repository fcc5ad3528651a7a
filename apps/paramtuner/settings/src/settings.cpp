/*
 * Turns the remembered market inputs into JSON text and back, and keeps them in one file in the
 * logged-in user's folder. Loading builds the path, reads the whole file and parses it, and the
 * caller's record changes only when each of these succeeds. Saving formats the record by hand and
 * writes it atomically to the same path. Both trace the contracts only after success. A last
 * function turns a record, loaded or not, into the values the window shows.
 */
#include "paramtuner/settings.h"

#include <json/value.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <utility>

#include "foundation/debugtrace.h"
#include "foundation/install.h"
#include "foundation/programs.h"
#include "foundation/userdata.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace Paramtuner {

namespace {

constexpr const char* kFileName = "ParamtunerSetting.json";
constexpr const char* kLineEnd = "\r\n";

// A JSON string literal (control characters escaped, UTF-8 kept).
std::string Quoted(const std::string& text) {
  std::string out;
  plat::AppendJsonQuoted(out, text);
  return out;
}

std::string Unsigned(std::int32_t value) {
  return std::to_string(static_cast<std::uint32_t>(value));
}

// A text member: missing or null reads as "".
std::optional<std::string> TextMember(const Json::Value& root, const char* key) {
  // On a const value a missing key yields a null value and adds nothing to the object, so absent
  // and null take the same path.
  const Json::Value& v = root[key];
  if (v.isNull()) return std::string();
  // The type is tested first because asString would also convert numbers and booleans to text.
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

// A number member: missing or null reads as 0; an integral value in the
// signed 32-bit range, nothing else.
std::optional<std::int32_t> NumberMember(const Json::Value& root, const char* key) {
  const Json::Value& v = root[key];
  if (v.isNull()) return 0;
  // isInt checks the value and not how it was written: 60.0 is taken as 60, while 60.5 and
  // 4294967291 are declined.
  if (v.isBool() || !v.isNumeric() || !v.isInt()) return std::nullopt;
  return static_cast<std::int32_t>(v.asInt());
}

void Trace(const char* operation, const OptimiserSettings& s) {
  Debug_OutputLine(std::string("0818 ") + operation + "()");
  Debug_OutputLine("0818 ContractDef:" + s.ContractDef);
  Debug_OutputLine("0818 Contract:" + s.Contract);
  Debug_OutputLine(std::string("0818 ") + operation + "() end");
}

}  // namespace

std::string OptimiserSettings_DefaultContract(bool spEdition) { return spEdition ? "HSIZL" : "rbZL"; }

std::string OptimiserSettings_DefaultContract() { return OptimiserSettings_DefaultContract(Sys_IsSpProgram()); }

std::string OptimiserSettings_GetPath() {
  const std::string folder = Path_GetUserFormulaDir(CFuturesInstrumentInfo::GetUserId());
  // The empty folder is caught before joining; otherwise the result would be a usable path
  // directly in the installation folder.
  return folder.empty() ? std::string() : File_GetInstallDir() + folder + kFileName;
}

std::string OptimiserSettings_ToText(const OptimiserSettings& s) {
  // Members in ascending byte order of their keys.
  const std::pair<const char*, std::string> members[] = {
      {"Capital", Unsigned(s.Capital)},     {"Contract", Quoted(s.Contract)},
      {"ContractDef", Quoted(s.ContractDef)}, {"CycType", Unsigned(s.CycType)},
      {"CycVal", Unsigned(s.CycVal)},       {"TimeEnd", Quoted(s.TimeEnd)},
      {"TimeStart", Quoted(s.TimeStart)},
  };
  std::string text = std::string("{") + kLineEnd;
  const size_t count = std::size(members);
  // Each member but the last gets a comma, which JSON requires, so a new member only has to be
  // placed in key order in the table.
  for (size_t i = 0; i < count; ++i) {
    text += std::string("   \"") + members[i].first + "\" : " + members[i].second;
    if (i + 1 < count) text += ",";
    text += kLineEnd;
  }
  return text + "}" + kLineEnd + kLineEnd;
}

bool OptimiserSettings_FromText(const std::string& text, OptimiserSettings& settings) {
  Json::Value root;
  if (!plat::ParseJsonObject(text, root)) return false;
  const auto contractDef = TextMember(root, "ContractDef");
  const auto contract = TextMember(root, "Contract");
  const auto cycType = NumberMember(root, "CycType");
  const auto cycVal = NumberMember(root, "CycVal");
  const auto capital = NumberMember(root, "Capital");
  const auto timeStart = TextMember(root, "TimeStart");
  const auto timeEnd = TextMember(root, "TimeEnd");
  // Every member is read into a local first, so a single bad one returns here with the caller's
  // record untouched.
  if (!contractDef || !contract || !cycType || !cycVal || !capital || !timeStart || !timeEnd) return false;
  // The values are matched by position to the struct's fields. Several neighbours share a type, so
  // reordering the fields there would swap values here and still compile.
  settings = OptimiserSettings{*contractDef, *contract, *cycType, *cycVal, *capital, *timeStart, *timeEnd};
  return true;
}

bool LoadSettings(OptimiserSettings& settings) {
  const std::string path = OptimiserSettings_GetPath();
  if (path.empty()) return false;
  const std::optional<std::string> text = plat::ReadWholeFile(path);
  if (!text || !OptimiserSettings_FromText(*text, settings)) return false;
  Trace("LoadSettings", settings);
  return true;
}

bool SaveSettings(const OptimiserSettings& settings) {
  const std::string path = OptimiserSettings_GetPath();
  // An empty path stops the condition before any write is tried.
  if (path.empty() || !plat::WriteFileAtomic(path, OptimiserSettings_ToText(settings))) return false;
  Trace("SaveSettings", settings);
  return true;
}

OptimiserInputs OptimiserSettings_ShownInputs(const OptimiserSettings& s, bool loaded) {
  OptimiserInputs shown;
  // Set before the early return, so the default contract is shown with or without a loaded file;
  // the other values then keep the struct's own defaults.
  shown.contract = s.ContractDef;
  if (!loaded) return shown;
  if (!s.Contract.empty()) shown.contract = s.Contract;
  switch (s.CycType) {
    case 1: case 60: case 3600: case 86400: shown.cycType = s.CycType; break;
    default: shown.cycType = 60;
  }
  // The stored count isn't used: a record with unit 1 and count 15 shows 5 seconds, and one with
  // unit 300 falls back to 1 minute.
  shown.cycVal = shown.cycType == 1 ? 5 : 1;
  shown.capital = s.Capital;
  shown.timeStart = s.TimeStart;
  shown.timeEnd = s.TimeEnd;
  return shown;
}

}  // namespace Paramtuner
