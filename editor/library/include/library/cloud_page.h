// 云端策略管理 (32857): the suite's cloud strategy page in a browser window of
// its own. The window follows only the page itself (whatever its query); a
// link elsewhere on the suite's web site is refused and handed to the package
// import, whose text a message box shows; anything else is refused. The
// download and the import run in the navigation callback, on the window
// thread.
#pragma once

#include <functional>
#include <string>

class QTextBrowser;
class WebViewWindow;

inline constexpr const char* kCloudPagePath = "all_pc_phone/index.html";
inline constexpr const char* kCloudPageCaption = "云端策略管理";
inline constexpr int kCloudPageWidth = 980;
inline constexpr int kCloudPageHeight = 650;

struct CloudPageServices {
  // The suite's web site, "http://host:port" (the business web server).
  std::string site;
  std::string userId;
  // Downloads and imports a package link: the text to show (none installed:
  // PolicyImport_DownloadAndImport for the user).
  std::function<std::string(const std::string& url)> downloadAndImport;
  // Shows the import's text with an OK button (none: a message box over the page).
  std::function<void(const std::string& text)> showResult;
};

// "<site>/all_pc_phone/index.html": the page without its query.
std::string CloudPage_BaseAddress(const std::string& site);
// The page's address: the base address + "?appKey=" + the user id.
std::string CloudPage_Url(const std::string& site, const std::string& userId);

// Whether the window may follow `url` (true only for the page itself: its
// scheme, host, port and path equal the base address's, any query). A
// refused address of the site (same scheme, host and port) goes to
// `services.downloadAndImport` and its text to `services.showResult`; any
// other refused address ("about:blank", another site, an address carrying the
// base address in its own query) does nothing more.
bool CloudPage_OnNavigation(const std::string& url, const CloudPageServices& services);

// Opens the page in `window` (an earlier page of it goes first): a top-level
// window 980 × 650 centred on the desktop, captioned "云端策略管理". The view,
// or null when the browser cannot be used.
QTextBrowser* CloudPage_Open(WebViewWindow& window, CloudPageServices services);
