/*
 * Carries out one roll-back from the checked arguments to the restart question. Both refusals come
 * before the first change, so a wrong request leaves the installation as it was. After that the
 * order matters: the program is stopped before its files are overwritten, and the pruning is told
 * which version to keep because that folder is the source of the copy. Each service is tested
 * before use, so a run also works with some of them left empty.
 */
#include "revertool/rollback_run.h"

#include <json/value.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/backup.h"
#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "revertool/runlog.h"
#include "revertool/workpaths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBadArgumentsText = "回滚参数错误！回滚终止！";
constexpr const char* kNoFolderText = "需要恢复的版本文件夹不存在！回滚终止！";

// "Ver" of config/update.json; "" when the file or the key is missing.
std::string InstalledVersion() {
  Json::Value root;
  if (!Json_ReadFile(WorkPath2::Instance().GetPath("update.json"), root) || !root.isObject()) return {};
  const Json::Value& ver = root["Ver"];
  return ver.isString() ? ver.asString() : std::string();
}

}  // namespace

RollbackRun::RollbackRun(RollbackServices services) : m_services(std::move(services)) {}

std::string RollbackRun::MainProgramName() {
  std::string name;
  // An unreadable configuration and an empty name both lead to the built-in name, so the result is
  // never empty.
  if (!Cfg_ReadAppName(name) || name.empty()) name = kRevertoolDefaultProgram;
  return name;
}

std::string RollbackRun::WhyNotStartable(const std::string& folder, const std::string& name) {
  // The backslash is refused along with "/" because Join turns it into one: "bin\x" would
  // otherwise reach into a subfolder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return "程序名不能含路径：" + name;
  const std::string path = WorkPath2::Join(folder, name);
  std::error_code ec;
  // symlink_status doesn't follow links, so a symbolic link is refused even when it points to an
  // executable file.
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || ::access(path.c_str(), X_OK) != 0)
    return "不是安装文件夹中的可执行文件：" + path;
  return {};
}

RollbackRun::Result RollbackRun::Run(const std::vector<std::string>& args) {
  auto status = [this](const std::string& text) {
    if (m_services.status) m_services.status(text);
  };
  auto refuse = [&](const char* text, Result result) {
    status(text);
    REVERTOOL_LOG(text);
    // The dialog closes once Run returns, so the pause leaves the user 1.5 seconds to read the
    // refusal.
    if (m_services.wait) m_services.wait(1500);
    return result;
  };
  // Nothing is stopped or pruned before the request is known to be good.
  if (args.size() != 2 || args[0] != "-R" || !Rollback_IsPlainVersion(args[1])) 
    return refuse(kBadArgumentsText, kBadArguments);
  const std::string version = args[1];
  REVERTOOL_LOG("分析命令行参数，待备份版本号:" + version + "）");
  const std::string folder = WorkPath2::Join(WorkPath2::Instance().GetPath("backup"), version);
  std::error_code ec;
  // With the error code overload a folder that can't be examined counts as missing instead of
  // throwing.
  const bool present = fs::is_directory(folder, ec);
  REVERTOOL_LOG("待备份文件夹[" + folder + (present ? "]存在" : "]不存在"));
  if (!present) return refuse(kNoFolderText, kNoVersionFolder);

  const std::string program = MainProgramName();
  status("等待主程序退出……");
  // The full path is passed because processes are matched by their executable file; a bare name
  // would be resolved against the current folder.
  const int stopped = m_services.stopProgram ? m_services.stopProgram(WorkPath2::Join(Path_GetProgramDir(), program)) : 0;
  REVERTOOL_LOG("Kill所有" + program + "进程：" + std::to_string(stopped) + "个");

  status("整理待备份文件……");
  CleanBackup(version);

  status("回滚操作耗时可能较长，请耐心等待,不要关闭回滚程序");
  REVERTOOL_LOG("开始回滚!");
  BackupInterface backup;
  backup.SetRootDir(Path_GetProgramDir());
  backup.SetLogSink([](const std::string& line) { REVERTOOL_LOG(line); });
  backup.CopyTree(folder, Path_GetProgramDir(), {});
  REVERTOOL_LOG("恢复工作目录：" + folder + " ---> " + Path_GetProgramDir());

  // The window stays up under the question (a hidden dialog would end its
  // loop before the run has written its last lines).
  status("回滚结束");
  REVERTOOL_LOG("回滚结束");
  // The result is kRestored whatever the answer and even if the restart fails, since the files are
  // already back.
  if (m_services.askRestart && m_services.askRestart()) RestartProgram(program);
  return kRestored;
}

void RollbackRun::CleanBackup(const std::string& requested) {
  REVERTOOL_LOG("开始清理Backup目录");
  const std::string installed = InstalledVersion();
  // Without an installed version nothing is pruned, and update_package isn't emptied either; the
  // roll-back itself still goes on.
  if (installed.empty()) return;
  const std::string root = Path_GetProgramDir();
  const std::string record = root + "system/error/BackupRecord.txt";
  const std::string runLog = WorkPath2::Instance().GetPath("revertool.log");
  File_MakeDirs(fs::path(record).parent_path().string());
  // The log is process-wide, so from here every REVERTOOL_LOG line, including those from the
  // backup's sink, goes to the record until the run log is opened again below.
  revertool::Log_Open(record);
  {
    BackupInterface backup;
    backup.SetRootDir(root);
    backup.SetLogSink([](const std::string& line) { REVERTOOL_LOG(line); });
    backup.LoadConfig();
    backup.CleanBackupDir(installed, requested);
    const std::string package = WorkPath2::Instance().GetPath("update_package");
    File_DeleteTree(package);
    REVERTOOL_LOG("额外任务：清空文件夹：" + package);
  }
  revertool::Log_Open(runLog);
}

void RollbackRun::RestartProgram(const std::string& name) {
  const std::string path = WorkPath2::Join(Path_GetProgramDir(), name);
  std::string error = WhyNotStartable(Path_GetProgramDir(), name);
  // The start is attempted only if the check found no objection. `error` then holds either the
  // check's reason or the one from startProgram, and stays empty when there is no such service.
  if (error.empty() && m_services.startProgram && m_services.startProgram(path, error)) {
    REVERTOOL_LOG("启动" + name + "成功");
    return;
  }
  const std::string text = "启动" + path + "失败！";
  REVERTOOL_LOG(error.empty() ? text : text + " " + error);
  if (m_services.showError) m_services.showError(error.empty() ? text : text + "\n" + error);
}
