// Edition and sibling program names, and the start-up switches of
// "DebugSettings.json".
//
// Every program can be shipped under a second file name with "_Sp" in it,
// which selects the foreign-futures edition ("国外期货") in place of the
// domestic one ("国内期货"). Program names carry no ".exe" on this platform.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// True when the running program's file name holds "_sp" in any letter case
// after its first character (the folders above it do not count).
bool Sys_IsSpProgram();
// The same test on a given program path.
bool Sys_IsSpProgramPath(const std::string& programPath);
// A program's own name: without its folders, its extension and the edition
// suffix "_Sp" (any case) at its end ("/opt/suite/tickreel_Sp" -> "tickreel").
std::string Sys_ProgramBaseName(std::string_view programPath);

std::string Sys_GetDedizirezExeName();
std::string Sys_GetScorecardExeName();
std::string Sys_GetTickreelExeName();
std::string Sys_GetStratforgeExeName();
std::string Sys_GetScriptstudioExeName();  // one name in both editions
std::string Sys_GetPairdeskExeName();

// The message centre's name on the user's socket (and its window's title):
// the brand's soft name + "信息中心" + "-外盘" in the foreign-futures edition,
// else "-内盘". The terminal sends to it, notifyhub listens under it.
std::string Sys_MessageCentreTitle(const std::string& softName);
// The message centre's notice codes: the logged-in user's id, a close request.
inline constexpr int kMsgCenterUserNotice = 0;
inline constexpr int kMsgCenterCloseRequest = 1;

// The start-up switches, read once from "DebugSettings.json" of the
// installation folder. A missing file, or one that does not parse as a JSON
// object, leaves every default; a key the file lacks keeps its default.
class StartupOptions {
 public:
  // The process-wide object, created on first use.
  static StartupOptions& GetInstance();
  // Drops the process-wide object; the next GetInstance reads the file again.
  static void ReleaseInstance();

  // Reads the file of the installation folder.
  StartupOptions();
  // Reads the given JSON text (as the file's content would be).
  explicit StartupOptions(const std::string& text);

  // The update check runs at start unless switched off, or the command line
  // (arguments after the program) is exactly "-dontupdate".
  bool ShouldCheckUpdate(const std::vector<std::string>& args) const;

  bool m_bOpenUpdater = true;
  bool m_bOpenLoader = true;
  bool m_bOpenServerLogin = false;
  bool m_bOpenDeveloperVersion = false;
  bool m_bOpenOnlineRequestLog = false;
  bool m_bOpenAutoLogin = false;
  std::string m_strAutoLoginId;
  // "AutoLoginPwd" is never read: a password in a plain file is not kept in memory.
  bool m_bOpenTestMsgController2 = false;
  bool m_bOpenTestUpdate = false;

 private:
  void Apply(const std::string& text);
};
