/*
 * Takes the terminal from launch to its main window. InitInstance fixes the order: folders are
 * tidied, scale, logs, settings and branding are set up, then the update check and the login may
 * each end the start before the main window runs. Hooks supply the updater, the login and the
 * window, with a fallback where one is absent. An early end returns 0 and sets a member that tells
 * whether the updater took over or the login was left.
 */
#include "shell/startup.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>

#include "foundation/crash.h"
#include "foundation/dirremove.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/pathutil.h"
#include "foundation/programs.h"
#include "marketdata/contracts.h"
#include "platform/fileio.h"
#include "settings/startup.h"
#include "shell/updater.h"
#include "trading/branding.h"
#include "ui/public_define.h"

namespace {
constexpr const char* kOrigin = "CDedizirezApp::InitInstance";
}  // namespace

CustomBrandInfo& UI_CustomBrandInfo() {
  // One record for the whole process, filled by UI_ApplyCustomBranding; a reader that comes
  // earlier sees only the defaults.
  static CustomBrandInfo info;
  return info;
}

int UI_ApplyCustomBranding() {
  const SysDataRecord record = Trade_GetSysData();
  CustomBrandInfo& info = UI_CustomBrandInfo();
  info.bShowQuarrixPic = record.bShowQuarrixPic;
  info.bShowRegisterButton = record.bShowRegisterButton;
  info.strIconPath = File_GetInstallDir() + "res/custom/custom.ico";
  info.strLogoPath = File_GetInstallDir() + "res/custom/logo.png";
  // There is no separate brand switch in the record: a brand counts as custom exactly when the
  // picture is turned off.
  info.bCustomBrand = !record.bShowQuarrixPic;
  info.strSoftName = record.strSoftName;
  info.strCompanyName = record.strCompanyName;
  info.strJianCheng = record.strJianCheng;
  info.strLinkTel = record.strLinkTel;
  info.strCompanyWeb = record.strCompanyWeb;
  return 0;
}

std::string UI_BrandAppName() {
  const CustomBrandInfo& info = UI_CustomBrandInfo();
  return info.bCustomBrand ? info.strJianCheng : std::string("量化");
}

// Prefers the distribution's own name and falls back to the kernel's name and release. The result
// is 1 in either case, and text keeps its old value if both sources fail.
int Sys_GetOsVersionText(std::string& text) {
  std::ifstream release("/etc/os-release");
  for (std::string line; std::getline(release, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // The length check keeps a lone quote mark from being taken as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (!value.empty()) {
      text = value;
      return 1;
    }
  }
  utsname name{};
  if (::uname(&name) == 0) text = std::string(name.sysname) + " " + name.release;
  return 1;
}

void Shell_AppendMainLog(const std::string& line) {
  File_WriteLog("system/error/qrx_main.log", (line + "\n").c_str());
}

CDedizirezApp::CDedizirezApp(Hooks hooks) : m_hooks(std::move(hooks)) {
  if (!m_hooks.updater) m_hooks.updater = std::make_shared<UpdaterImpl>();
  if (m_hooks.businessHost.empty()) m_hooks.businessHost = File_GetBuiltinBusinessHost();
  std::error_code ec;
  // Looked up at construction, before any step of InitInstance runs, so the later log line tells
  // what was there at launch.
  m_hadConfig = std::filesystem::is_directory(File_GetInstallDir() + "config", ec);
}

void CDedizirezApp::TidyFolders() {
  // The last run's logs go whole; of the temporary folder only its subfolders.
  File_RemoveDirTree(File_GetInstallDir() + "log_files/");
  std::error_code ec;
  // With the error code a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(File_GetInstallDir() + "system/temp/", ec)) {
    std::error_code kind;
    // Links are passed over, so that nothing outside the temporary folder is removed through one.
    if (entry.is_directory(kind) && !entry.is_symlink(kind)) File_RemoveDirTree(entry.path().string() + "/");
  }
}

void CDedizirezApp::ResetLogs() {
  File_ResetDebugLog("system/error/formula.txt");
  File_SetLogFilePath("system/error/formula.txt");
  File_ResetDebugLog("system/error/eval.txt");
  File_ResetDebugLog("system/error/tradeinfo.txt");
}

void CDedizirezApp::LogStart() {
  std::string os;
  Sys_GetOsVersionText(os);
  Log_Default(kOrigin, ">>>>>>>>>>>>>>>>>>>>重新启动 操作系统版本=%s>>>>>>>>>>>>>>>>>>>>", os.c_str());
  Log_Default(kOrigin, "安装目录=%s", File_GetInstallDir().c_str());
}

// True means that the updater is running and this process must end; every other outcome lets the
// start go on.
bool CDedizirezApp::UpdateFirst(const std::vector<std::string>& args) {
  StartupOptions& options = StartupOptions::GetInstance();
  // Counts only as the sole argument; with others beside it the decision falls to
  // ShouldCheckUpdate.
  if (args.size() == 1 && args[0] == "-dontupdate") {
    Log_Default(kOrigin, "参数值=%s", args[0].c_str());
    Shell_AppendMainLog("startparam:-dontupdate");
    Shell_AppendMainLog("ignore update,Main continue");
    return false;
  }
  if (!options.ShouldCheckUpdate(args)) return false;
  // Only a published list naming another version stops the start; when the
  // updater cannot be started the terminal opens as it is.
  if (m_hooks.updater->CheckUpdate() != 0) return false;
  // A result other than zero means the updater did not start.
  if (m_hooks.updater->RunUpdater()) {
    Log_Default(kOrigin, "更新程序未能启动,继续启动");
    return false;
  }
  Log_Default(kOrigin, "启动更新程序,程序退出");
  return true;
}

int CDedizirezApp::InitInstance(const std::vector<std::string>& args) {
  TidyFolders();
  // 96 is the usual DPI of an unscaled screen, used when no hook reports one.
  const int dpi = m_hooks.screenDpi ? m_hooks.screenDpi() : 96;
  CPublicDefine::GetInstance().SetScale(UI_ScaleForDpi(dpi));
  ResetLogs();
  if (!m_hadConfig)
    Log_Default(kOrigin, "安装目录下没有config目录,按默认设置启动: %s", (File_GetInstallDir() + "config/").c_str());
  UI_FileSettingInit(m_hooks.businessHost);
  UI_NeedToUpdateFile();
  LogStart();
  UI_ApplyCustomBranding();

  if (UpdateFirst(args)) {
    m_updaterStarted = true;
    return 0;
  }

  StartupOptions& options = StartupOptions::GetInstance();
  // With the loader option off or no login hook the login is skipped, not failed. After
  // ReleaseInstance the options reference must not be used again.
  if (options.m_bOpenLoader && m_hooks.runLogin && !m_hooks.runLogin()) {
    StartupOptions::ReleaseInstance();
    m_loginLeft = true;
    return 0;
  }
  // Set only now because the user id belongs to the account that has just logged in.
  Error_SetCrashAccount(CFuturesInstrumentInfo::GetUserId());
  Log_Default(kOrigin, "登录框切换到主界面");
  return m_hooks.runMainWindow ? m_hooks.runMainWindow() : 1;
}
