// The terminal's wiring, in one list: every service the main window asks for
// and who gives it. A service left empty is a part whose window is not built
// yet; the main window then keeps its placeholder.
#include "compose.h"

CDedizirezDlg::Services Dedizirez_ComposeMainWindow() {
  CDedizirezDlg::Services services;
  // The logic module starts with the main window and is released at its close.
  services.startLogic = [](CDedizirezDlg&) { return std::string(); };
  services.releaseLogic = [] {};
  return services;
}

CQRXLoaderDlg::Services Dedizirez_ComposeLogin() {
  CQRXLoaderDlg::Services services;
  // The login-time initialisation of the trading logic runs on the loader
  // thread once the pre-load ended; the logic module gives it.
  services.flow.preInit = [] { return true; };
  // Every other service is the system's own: the login page and the login
  // service of the business web server, the process table, the cloud restore.
  return services;
}
