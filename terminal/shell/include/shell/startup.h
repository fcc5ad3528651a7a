// The terminal's start: the steps from the program's first line to the main
// window, in their order (CDedizirezApp::InitInstance), the process-wide
// branding values the windows read (CustomBrandInfo) and the system text of
// the start log. No Qt: the program hands in the login and the main window
// as calls, so a test drives the whole road.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UpdaterInteface;

// Branding values filled once by the start (UI_ApplyCustomBranding); empty
// texts and false flags until then. Read on the window thread.
struct CustomBrandInfo {
  bool bShowQuarrixPic = false;
  bool bShowRegisterButton = false;
  std::string strIconPath;  // <install>/res/custom/custom.ico
  std::string strLogoPath;  // <install>/res/custom/logo.png
  std::string strSoftName;
  std::string strCompanyName;
  std::string strJianCheng;
  std::string strLinkTel;
  std::string strCompanyWeb;
  bool bCustomBrand = false;  // a brand of its own: not the house picture
};
CustomBrandInfo& UI_CustomBrandInfo();

// Fills CustomBrandInfo from the published branding record; returns 0.
int UI_ApplyCustomBranding();

// The application name the login service is told: the short brand text with
// a custom brand, else "量化".
std::string UI_BrandAppName();

// The operating system's release line ("Debian GNU/Linux 12 (bookworm)" from
// /etc/os-release, else the kernel's name and release). Returns 1; the text
// is left as it was when neither can be read.
int Sys_GetOsVersionText(std::string& text);

// The start, step by step.
class CDedizirezApp {
 public:
  struct Hooks {
    // The login window; true when the user logged in. Not called with the
    // login switched off in the start-up options.
    std::function<bool()> runLogin;
    // The main window, run until it closes; its result is the program's.
    std::function<int()> runMainWindow;
    // The updater client (UpdaterImpl when not given).
    std::shared_ptr<UpdaterInteface> updater;
    // The screen's pixels per inch (96 when not given).
    std::function<int()> screenDpi;
    // The business web server's host when config/config.ini names none.
    std::string businessHost;
  };

  // Made before anything of the program writes into the installation
  // folder: it notes whether the folder came with its config/.
  explicit CDedizirezApp(Hooks hooks);

  // Runs the start with the program's arguments (those after the program
  // name, the program's own options already taken out). Returns the exit
  // status: the main window's, 0 when an update runs instead or the login was
  // left, 1 when the main window never ran for another reason.
  int InitInstance(const std::vector<std::string>& args);

  // What the start did, for the caller: the updater was started instead of
  // the terminal; the login ended the start.
  bool UpdaterStarted() const { return m_updaterStarted; }
  bool LoginLeft() const { return m_loginLeft; }

 private:
  void TidyFolders();
  void ResetLogs();
  void LogStart();
  bool UpdateFirst(const std::vector<std::string>& args);

  Hooks m_hooks;
  bool m_updaterStarted = false;
  bool m_loginLeft = false;
  bool m_hadConfig = true;
};

// Appends `line` and a line end to system/error/qrx_main.log.
void Shell_AppendMainLog(const std::string& line);
