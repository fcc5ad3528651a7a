// The crash handler's files below the installation folder.
#include "foundation/crash.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "foundation/install.h"
#include "foundation/pathutil.h"
#include "foundation/timeutil.h"
#include "platform/crash.h"

namespace {

std::mutex g_lock;
std::string g_reportPath;

std::string CrashLogPath() { return File_GetInstallDir() + Path_GetErrorFilePath("crash.txt"); }

}  // namespace

bool Error_InitCrashHandler(const std::string& moduleName) {
  const std::string errorDir = Path_JoinSystemErrorDir(File_GetInstallDir());
  File_CreateDirectories(errorDir);
  plat::CrashHandlerConfig config;
  config.moduleName = moduleName;
  config.reportPath = errorDir + moduleName + "_" + Time_NowToString(3) + ".RPT";
  config.crashLogPath = CrashLogPath();
  if (!plat::InstallCrashHandler(config)) return false;
  std::lock_guard guard(g_lock);
  g_reportPath = config.reportPath;
  return true;
}

void Error_ReleaseCrashHandler() { plat::UninstallCrashHandler(); }

void Error_SetCrashAccount(const std::string& userId) { plat::SetCrashAccount(userId); }

std::string Error_GetCrashReportPath() {
  std::lock_guard guard(g_lock);
  return g_reportPath;
}

bool Error_AppendCrashText(const std::string& text) {
  std::lock_guard guard(g_lock);
  std::FILE* f = std::fopen(CrashLogPath().c_str(), "abe");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

bool Error_CrashLog(const char* format, ...) {
  char text[2000];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return false;
  return Error_AppendCrashText(Time_NowToString(0) + " " + text + "\n");
}
