#include "shell/updater.h"

#include <filesystem>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "platform/json.h"
#include "platform/process.h"

namespace {

std::string ConfigPath(const std::string& name) { return File_GetInstallDir() + "config/" + name; }

std::string TextOf(const std::string& path, const char* key) {
  Json::Value doc;
  if (Updater_ReadJsonFile(path, doc) != 0) return {};
  const Json::Value& v = doc[key];
  return v.isString() ? v.asString() : std::string();
}

// The preupdate file, made as "{}" when the installation has none.
std::string PreUpdatePath() {
  const std::string path = ConfigPath("preupdate.json");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) {
    File_CreateDirectories(ConfigPath(""));
    plat::WriteFileAtomic(path, "{}\n");
  }
  return path;
}

}  // namespace

int Updater_ReadJsonFile(const std::string& path, Json::Value& value) {
  const auto text = File_ReadWholeFile(path, kHttpShortAnswerBytes);
  if (!text) return 1;
  Json::Value doc;
  if (!plat::ParseJsonObject(*text, doc)) return 2;
  value = std::move(doc);
  return 0;
}

int Updater_DownloadFile(const std::string& url, const std::string& path, int timeoutSeconds) {
  if (url.empty()) return -1;
  return Http_DownloadToFile(path, url, timeoutSeconds, kHttpShortAnswerBytes) ? 0 : -1;
}

bool Updater_DownloadUpdateList(bool* downloaded, int timeoutSeconds) {
  if (downloaded) *downloaded = false;
  const std::string url = TextOf(PreUpdatePath(), "download_update_list_url");
  if (url.empty()) return true;
  const bool ok = Updater_DownloadFile(url, ConfigPath("updater.json"), timeoutSeconds) == 0;
  if (!ok) Log_DefaultText("Updater", "下载更新列表失败: " + url);
  if (downloaded) *downloaded = ok;
  return false;
}

bool Updater_IsNewVersion() {
  return TextOf(ConfigPath("update.json"), "Ver") != TextOf(ConfigPath("updater.json"), "strVer");
}

int UpdaterImpl::CheckUpdate() {
  bool downloaded = false;
  if (Updater_DownloadUpdateList(&downloaded, m_timeoutSeconds)) return 2;
  return downloaded && Updater_IsNewVersion() ? 0 : 1;
}

bool UpdaterImpl::RunUpdater() {
  const std::string module = TextOf(PreUpdatePath(), "updater_module");
  // The updater is a program of the installation folder itself: a name that
  // reaches elsewhere (a folder part, "..") is never started.
  if (!plat::IsPlainName(module)) {
    Log_DefaultText("Updater", "更新程序名称无效: \"" + module + "\"");
    return true;
  }
  const std::string program = File_GetInstallDir() + module;
  const plat::SpawnResult started = plat::StartDetached(program, {"-quarrix"});
  if (!started.ok()) Log_DefaultText("Updater", "启动更新程序失败: " + program);
  return !started.ok();
}
