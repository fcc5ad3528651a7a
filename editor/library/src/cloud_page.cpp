/*
 * Shows the site's cloud page in a browser window and decides what happens to each address that
 * window wants to go to. CloudPage_Open builds the start address from site and user id and hands
 * the window a callback that ends in CloudPage_OnNavigation. There the page's own address is let
 * through, an address on another server is logged and refused, and any other address of the site
 * is treated as a package to import. The services live in a shared copy held by the callback, so
 * they outlast the call that opened the page.
 */
#include "library/cloud_page.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include "foundation/log.h"
#include "library/package_import.h"
#include "ui/browser.h"
#include "ui/prompt.h"

namespace {

// Strict mode makes a malformed address an invalid QUrl, which SameServer then refuses, instead of
// one repaired by guesswork.
QUrl Parsed(const std::string& text) { return QUrl(QString::fromStdString(text), QUrl::StrictMode); }

// Fills in the scheme's usual port, so https without a port equals https with port 443.
int PortOf(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.port(scheme == "https" ? 443 : scheme == "http" ? 80 : -1);
}

// Same scheme, host and port (letter case ignored), no user part.
bool SameServer(const QUrl& a, const QUrl& b) {
  // Only a is tested for a user part, so the address to be judged goes first and the site's own
  // second.
  return a.isValid() && b.isValid() && a.userInfo().isEmpty() && !a.host().isEmpty() &&
         a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

}  // namespace

// Trailing slashes are cut first, so "host" and "host//" give the same address with a single slash
// before the page path.
std::string CloudPage_BaseAddress(const std::string& site) {
  std::string base = site;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + kCloudPagePath;
}

// The id is percent-encoded because it stands in a query: "a&b" becomes "a%26b" and stays one
// value.
std::string CloudPage_Url(const std::string& site, const std::string& userId) {
  return CloudPage_BaseAddress(site) + "?appKey=" +
         QUrl::toPercentEncoding(QString::fromStdString(userId)).toStdString();
}

// True lets the view load the address; false keeps the page it has. The blank page is turned down
// without a log entry.
bool CloudPage_OnNavigation(const std::string& url, const CloudPageServices& services) {
  if (url == "about:blank") return false;
  const QUrl target = Parsed(url);
  const QUrl base = Parsed(CloudPage_BaseAddress(services.site));
  if (!SameServer(target, base)) {
    Log_Default("CloudPage_OnNavigation", "不是本站的地址,不打开: %s", url.c_str());
    return false;
  }
  // The page itself, whatever its query (its path exactly, no fragment of another page).
  if (target.path() == base.path()) return true;
  // Another address of the site: a package for the import, which downloads
  // from the suite's web server only and keeps to its own rules.
  const std::string link = target.toEncoded().toStdString();
  // A function set in the services replaces the built-in import; either way its text is what
  // showResult gets.
  const std::string text = services.downloadAndImport ? services.downloadAndImport(link)
                                                      : PolicyImport_DownloadAndImport(link, services.userId);
  if (services.showResult) services.showResult(text);
  return false;
}

QTextBrowser* CloudPage_Open(WebViewWindow& window, CloudPageServices services) {
  // Must be built before services is moved into the shared copy below.
  const std::string url = CloudPage_Url(services.site, services.userId);
  QRect desktop(0, 0, 1280, 800);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->availableGeometry();
  const int left = desktop.center().x() - kCloudPageWidth / 2;
  const int top = desktop.center().y() - kCloudPageHeight / 2;
  auto shared = std::make_shared<CloudPageServices>(std::move(services));
  QTextBrowser* view = window.Create(nullptr, left, top, kCloudPageWidth, kCloudPageHeight, url,
                                     [shared, &window](const std::string& target) {
                                       CloudPageServices s = *shared;
                                       // The default message goes into this call's copy only. It
                                       // asks for window.View() when it is shown, since no view
                                       // exists yet while the callback is being made.
                                       if (!s.showResult)
                                         s.showResult = [&window](const std::string& text) {
                                           Prompt_MessageBox(window.View(), text, kCloudPageCaption, MB_OK);
                                         };
                                       return CloudPage_OnNavigation(target, s);
                                     });
  if (!view) return nullptr;
  // Closing only hides the view, so the pointer returned here stays usable afterwards.
  view->setAttribute(Qt::WA_DeleteOnClose, false);
  view->setWindowTitle(kCloudPageCaption);
  view->show();
  return view;
}
