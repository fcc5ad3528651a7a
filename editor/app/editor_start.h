// The start-up steps of scriptstudio that need no window: the update mark
// that discards a stale saved layout, the launch argument the terminal
// passes, the user id check, the strategy to open and its note file; the
// start-up worker's word lists.
//
// Paths are below the installation folder (File_GetInstallDir). Texts UTF-8.
#pragma once

#include <string>
#include <vector>

// The editor's update count (the toolbar layout's version): a saved layout
// of another count is discarded at start.
inline constexpr const char* kEditorUpdateCount = "3";
// The update mark: {"editor":{"toolbar":{"update_count":"<count>"}}}.
inline constexpr const char* kUpdateMarkFile = "update/mark.update_local.json";
// The editor's saved window layout (the registry key SOFTWARE\Lumora of the
// desktop the editor was written for): one ini file in its own folder.
inline constexpr const char* kLayoutFolder = "registry/Lumora/";
inline constexpr const char* kLayoutFile = "registry/Lumora/scriptstudio.ini";
// The editor's log, emptied at each start.
inline constexpr const char* kEditorLogFile = "system/error/script.txt";
// The launch argument of a start without one: the user "A1" and four server
// fields nobody reads.
inline constexpr const char* kDefaultLaunchArgument = "A1|127.0.0.1|1883|127.0.0.1|9010";
// The tick-data server's port (the setting "ScriptTickPort" changes it).
inline constexpr const char* kTickServerPort = "9018";

enum class UpdateMarkResult {
  LayoutCleared,  // the counts differed (or the mark was new): layout removed, mark rewritten
  LayoutKept,     // the counts agree
  NullMark,       // the mark holds null: nothing changed ("pass")
  Unreadable,     // no file, not JSON or not writable: nothing changed
};

// Reads the update mark (writing it with count "0" when missing, tab
// indented, one line end after it); when its count is not `currentCount`
// the saved layout folder is removed and the count rewritten, the mark's
// other members kept.
UpdateMarkResult App_CheckUpdateMark(const std::string& currentCount = kEditorUpdateCount);

// The launch argument as the editor reads it: "|"-joined fields, the user id
// first; six fields name a strategy to open in the sixth ("&&&" for blanks).
struct EditorLaunch {
  std::string argument;             // as given, or the default when none was
  std::vector<std::string> fields;  // split at "|"
  std::string userId;               // field 0
  std::string openName;             // field 5 with "&&&" as " " (six fields only)
};
EditorLaunch Editor_ReadLaunchArgument(const std::string& argument);

// A user id that may name a folder: 1 to 64 letters, digits, "_" and "-".
bool Editor_IsValidUserId(const std::string& userId);

// Writes the strategy to open and a line end to
// system/user/<user>/policy_to_be_open.log (made or emptied); false when it
// could not be written.
bool Editor_WritePolicyToOpen(const std::string& userId, const std::string& name);

// The system catalogue the start-up worker reads its words from.
inline constexpr const char* kSystemCatalogueFile = "system/formula/lib/formula.db";

// The start-up worker's data steps, after the catalogues are open: the
// catalogue's words and keyword rows, the system function list
// (system/formula/lib/sysfunc.json) and the completion words, published whole
// (KeywordLists_Get, SysFunc_GetFuncList). The worker reads the catalogue over
// a connection of its own, so the window thread's queries never share one
// with it; a catalogue that cannot be opened gives empty lists and one log
// line. Logs its time. Any thread; touches no window.
void Editor_LoadWordLists();
// At exit: the published lists and the system function list go.
void Editor_ReleaseWordLists();

// Milliseconds since the process was started (its exec), from the kernel's
// start time of the process (clock-tick resolution); -1 when unknown.
long long Editor_MsSinceExec();
