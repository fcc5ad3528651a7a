// The start-up steps without a window (see editor_start.h).
#include "editor_start.h"

#include <json/json.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "documents/keyword_lists.h"
#include "documents/typing_assist.h"
#include "documents/system_functions.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "foundation/text.h"
#include "platform/fileio.h"
#include "platform/json.h"

namespace fs = std::filesystem;

namespace {

// The mark as the styled writer lays it out: tab indented, one line end.
std::string MarkText(const Json::Value& root) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, root) + "\n";
}

// Indexing a null member with a name makes it an object, so the nested levels need no setup of
// their own.
Json::Value NewMark(const std::string& count) {
  Json::Value root(Json::objectValue);
  root["editor"]["toolbar"]["update_count"] = count;
  return root;
}

}  // namespace

// A missing mark is written with "0" and then read back like an existing one. With currentCount
// "3" the two differ, so a first start also takes the clearing path and ends with "3" in the file.
UpdateMarkResult App_CheckUpdateMark(const std::string& currentCount) {
  const std::string install = File_GetInstallDir();
  const std::string path = install + kUpdateMarkFile;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!plat::WriteFileAtomic(path, MarkText(NewMark("0")))) return UpdateMarkResult::Unreadable;
  }
  const std::optional<std::string> text = plat::ReadWholeFile(path);
  if (!text) return UpdateMarkResult::Unreadable;
  Json::Value root;
  if (!plat::ParseJson(*text, root)) return UpdateMarkResult::Unreadable;
  // Tested before the object check, which null would fail too; the file is left as it is, so later
  // starts return here again.
  if (root.isNull()) {
    Sys_DebugTrace("pass");
    return UpdateMarkResult::NullMark;
  }
  if (!root.isObject()) return UpdateMarkResult::Unreadable;
  const Json::Value* editor = root.find("editor", "editor" + 6);
  const Json::Value* toolbar = editor && editor->isObject() ? editor->find("toolbar", "toolbar" + 7) : nullptr;
  const Json::Value* count =
      toolbar && toolbar->isObject() ? toolbar->find("update_count", "update_count" + 12) : nullptr;
  // A count that is absent or not a string reads as empty: the number 3 does not match "3", and
  // the layout is cleared.
  const std::string saved = count && count->isString() ? count->asString() : std::string();
  if (saved == currentCount) return UpdateMarkResult::LayoutKept;
  // The layout goes before the new count is written. If the run ends in between, or the write
  // fails, the old count remains and the next start clears again.
  fs::remove_all(install + kLayoutFolder, ec);
  // The other members stay; a member in the way of the count is replaced.
  if (!root["editor"].isObject()) root["editor"] = Json::Value(Json::objectValue);
  if (!root["editor"]["toolbar"].isObject()) root["editor"]["toolbar"] = Json::Value(Json::objectValue);
  root["editor"]["toolbar"]["update_count"] = currentCount;
  if (!plat::WriteFileAtomic(path, MarkText(root))) {
    Log_Default("App_CheckUpdateMark", "无法写入 %s\n", path.c_str());
  }
  return UpdateMarkResult::LayoutCleared;
}

// "A1|h|1|h|2|my&&&plan" gives user "A1" and name "my plan". The default argument has five fields,
// so openName stays empty and Run shows the open dialog.
EditorLaunch Editor_ReadLaunchArgument(const std::string& argument) {
  EditorLaunch launch;
  launch.argument = argument.empty() ? kDefaultLaunchArgument : argument;
  Str_Split("|", launch.argument, launch.fields);
  // Keeps fields[0] valid when the split yields nothing; the empty user id is then left to
  // Editor_IsValidUserId.
  if (launch.fields.empty()) launch.fields.push_back("");
  launch.userId = launch.fields[0];
  if (launch.fields.size() == 6) launch.openName = Str_ReplaceAll(launch.fields[5], "&&&", " ");
  return launch;
}

bool Editor_IsValidUserId(const std::string& userId) {
  return userId.size() <= 64 && File_IsAccountName(userId);
}

bool Editor_WritePolicyToOpen(const std::string& userId, const std::string& name) {
  // The id becomes part of a path, so it is checked here again, before any folder is made.
  if (!Editor_IsValidUserId(userId)) return false;
  const std::string folder = File_GetInstallDir() + "system/user/" + userId + "/";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return plat::WriteFileAtomic(folder + "policy_to_be_open.log", name + "\n");
}

void Editor_LoadWordLists() {
  const auto start = std::chrono::steady_clock::now();
  ScriptDB catalogue;
  const bool open = catalogue.OpenReadOnly(kSystemCatalogueFile) == 1;
  // The database words, the completion model (created empty when missing)
  // and the system functions.
  KeywordLists_BuildAndPublish(open ? &catalogue : nullptr, CompletionModel_Load(CompletionModel_GetPath()));
  // The build reads through the pointer to this connection, so it is closed only after that call
  // returns.
  catalogue.Close();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  Log_Default("DataWorker", "\n%s 消耗时间为：%dms\n", "DataWorker", static_cast<int>(ms.count()));
}

// Run calls this after the thread that publishes the lists has been joined, so nothing can publish
// them again afterwards.
void Editor_ReleaseWordLists() {
  SysFunc_ClearFuncList();
  KeywordLists_Publish(nullptr);
}

long long Editor_MsSinceExec() {
  // Field 22 of /proc/self/stat, after the command name in parentheses.
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return -1;
  // The command name may itself hold blanks and parentheses, so the last ")" marks its end.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // The text now starts at field 3; nineteen reads skip fields 3 to 21 and leave field 22 next.
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return -1;
  const long ticks = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  // The kernel counts the start time from boot with suspended time included, as this clock does.
  if (ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // Multiplying first keeps the fraction of a second: at 100 ticks a second, 12345 ticks are
  // 123450 ms, so at 123700 ms the result is 250.
  return nowMs - static_cast<long long>(startTicks * 1000 / static_cast<unsigned long long>(ticks));
}
