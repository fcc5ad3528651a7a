// Edition test, sibling program names and the start-up switches.
#include "foundation/programs.h"

#include <json/json.h>

#include <mutex>

#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/installdir.h"

// Works out from the executable's own file name whether this is the "_Sp" edition, and derives
// from that the names of the sibling programs and the message centre title. It also holds the
// start-up switches, created on first use from DebugSettings.json in the install directory. A
// switch changes only when the JSON object has a usable value under its key, so a missing or
// broken file leaves the member defaults in force. A mutex guards the creation and release of the
// shared switches object, not the reading of its fields.
bool Sys_IsSpProgramPath(const std::string& programPath) {
  const size_t slash = programPath.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  for (size_t i = 1; i + 3 <= name.size(); ++i) {
    if (name[i] == '_' && (name[i + 1] == 's' || name[i + 1] == 'S') &&
        (name[i + 2] == 'p' || name[i + 2] == 'P')) {
      return true;
    }
  }
  return false;
}

// Cuts folder, extension and edition mark in that order: "/opt/pairdesk_SP.exe" becomes
// "pairdesk_SP.exe", then "pairdesk_SP", then "pairdesk". Only the last dot counts, so "a.b.exe"
// gives "a.b".
std::string Sys_ProgramBaseName(std::string_view programPath) {
  std::string_view name = programPath;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // More than three characters are required, so a program named just "_sp" keeps its name instead
  // of ending up empty.
  if (name.size() > 3) {
    const std::string_view tail = name.substr(name.size() - 3);
    if (tail[0] == '_' && (tail[1] == 's' || tail[1] == 'S') && (tail[2] == 'p' || tail[2] == 'P')) {
      name.remove_suffix(3);
    }
  }
  return std::string(name);
}

bool Sys_IsSpProgram() { return Sys_IsSpProgramPath(plat::ExecutablePath()); }

namespace {
std::string EditionName(const char* base) {
  return Sys_IsSpProgram() ? std::string(base) + "_Sp" : std::string(base);
}
}  // namespace

std::string Sys_GetDedizirezExeName() { return EditionName("dedizirez"); }
std::string Sys_GetScorecardExeName() { return EditionName("scorecard"); }
std::string Sys_GetTickreelExeName() { return EditionName("tickreel"); }
std::string Sys_GetStratforgeExeName() { return EditionName("stratforge"); }
// This name is the same in both editions.
std::string Sys_GetScriptstudioExeName() { return "scriptstudio"; }
std::string Sys_GetPairdeskExeName() { return EditionName("pairdesk"); }

std::string Sys_MessageCentreTitle(const std::string& softName) {
  return softName + "信息中心" + (Sys_IsSpProgram() ? "-外盘" : "-内盘");
}

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<StartupOptions> g_instance;

// The JSON library's idea of truth: numbers not zero, texts, arrays and
// objects not empty.
bool Truth(const Json::Value& v) {
  switch (v.type()) {
    // Texts count by length, not by meaning: "false" and "0" are both true, while 0, "" and [] are
    // false.
    case Json::booleanValue: return v.asBool();
    case Json::intValue: return v.asLargestInt() != 0;
    case Json::uintValue: return v.asLargestUInt() != 0;
    case Json::realValue: return v.asDouble() != 0.0;
    case Json::stringValue: return !v.asString().empty();
    case Json::arrayValue:
    case Json::objectValue: return !v.empty();
    default: return false;
  }
}

void ReadSwitch(const Json::Value& root, const char* key, bool& field) {
  // A null is treated like an absent key and keeps the field's present value.
  if (root.isMember(key) && !root[key].isNull()) field = Truth(root[key]);
}

void ReadText(const Json::Value& root, const char* key, std::string& field) {
  const Json::Value& v = root[key];
  // Numbers and booleans pass and are stored in their text form, so an id written without quotes
  // still works. Arrays and objects have no text form and are skipped.
  if (!root.isMember(key) || v.isNull() || v.isArray() || v.isObject()) return;
  field = v.asString();
}

}  // namespace

// The reference stays valid only until ReleaseInstance destroys the object; a later call builds a
// new one and reads the file again.
StartupOptions& StartupOptions::GetInstance() {
  std::lock_guard lock(g_instanceMutex);
  if (!g_instance) g_instance = std::make_unique<StartupOptions>();
  return *g_instance;
}

void StartupOptions::ReleaseInstance() {
  std::lock_guard lock(g_instanceMutex);
  g_instance.reset();
}

StartupOptions::StartupOptions() {
  if (auto text = File_ReadWholeFile(File_GetFullPath("DebugSettings.json"))) Apply(*text);
}

StartupOptions::StartupOptions(const std::string& text) { Apply(text); }

void StartupOptions::Apply(const std::string& text) {
  Json::Value root;
  // The member lookups below need an object, so an array or a bare value as root is turned away
  // here with all fields unchanged.
  if (!Json_ParseString(Str_ToInternal(text), root) || !root.isObject()) return;
  ReadSwitch(root, "OpenUpdater", m_bOpenUpdater);
  ReadSwitch(root, "OpenLoader", m_bOpenLoader);
  ReadSwitch(root, "OpenServerLogin", m_bOpenServerLogin);
  ReadSwitch(root, "OpenDeveloperVersion", m_bOpenDeveloperVersion);
  ReadSwitch(root, "OpenOnlineRequestLog", m_bOpenOnlineRequestLog);
  ReadSwitch(root, "OpenAutoLogin", m_bOpenAutoLogin);
  ReadText(root, "AutoLoginId", m_strAutoLoginId);
  ReadSwitch(root, "OpenTestMsgController2", m_bOpenTestMsgController2);
  ReadSwitch(root, "OpenTestUpdate", m_bOpenTestUpdate);
}

bool StartupOptions::ShouldCheckUpdate(const std::vector<std::string>& args) const {
  if (!m_bOpenUpdater) return false;
  // The switch works only as the sole argument; with a second argument beside it the update check
  // still runs.
  return !(args.size() == 1 && args[0] == "-dontupdate");
}
