/*
 * Joins the message centre's rules to the real machine: Notifyhub_Compose fills one
 * NotifyhubServices with paths, texts and functions for the network, mail, tray, browser and disk.
 * The title, the paths and the mail account are read once, while composing; the business host, the
 * popup setting and a user's recipients are looked up again at each call. The tray reports menu
 * choices and double clicks as command numbers through a single callback, so what they do is
 * decided by whoever asked for the tray.
 */
#include "compose.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QUrl>

#include <chrono>
#include <filesystem>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/mail.h"
#include "foundation/netcheck.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "maintenance/maintenance_rules.h"
#include "marketdata/dataserver.h"
#include "settings/messagecentre.h"
#include "settings/startup.h"
#include "trading/branding.h"
#include "ui/browser.h"

namespace {

// The desktop's tray, when there is one.
class QtTray : public NotifyTray {
 public:
  // The icon and the menu are members and also Qt children of owner. The tray must therefore be
  // destroyed before owner deletes its children, or they would be deleted twice.
  QtTray(QWidget& owner, const std::string& tip, std::function<void(int)> onCommand)
      : m_icon(owner.windowIcon(), &owner), m_menu(&owner) {
    // Cut after the conversion to QString, so the limit counts UTF-16 units and can't split a
    // character's UTF-8 bytes.
    m_icon.setToolTip(QString::fromStdString(tip).left(127));
    QObject::connect(m_menu.addAction("显示/隐藏"), &QAction::triggered, &owner, [onCommand] { onCommand(kTrayShowHide); });
    QAction* noPopup = m_menu.addAction("不弹出消息框");
    noPopup->setCheckable(true);
    QObject::connect(noPopup, &QAction::triggered, &owner, [onCommand] { onCommand(kTrayNoPopup); });
    QObject::connect(m_menu.addAction("退出"), &QAction::triggered, &owner, [onCommand] { onCommand(kTrayQuit); });
    m_icon.setContextMenu(&m_menu);
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &owner, [onCommand](QSystemTrayIcon::ActivationReason why) {
      if (why == QSystemTrayIcon::DoubleClick) onCommand(kTrayDoubleClick);
    });
    m_shown = owner.windowIcon();
    m_icon.show();
  }
  // Swaps in an empty picture and back without hiding the tray icon itself; only Delete does that.
  void SetVisible(bool iconShown) override { m_icon.setIcon(iconShown ? m_shown : QIcon()); }
  void Delete() override { m_icon.hide(); }

 private:
  QSystemTrayIcon m_icon;
  QMenu m_menu;
  QIcon m_shown;
};

}  // namespace

// The suffix gives the Sp program an instance name of its own, Notifyhub_Sp.
std::string Notifyhub_InstanceName() { return std::string("Notifyhub") + (Sys_IsSpProgram() ? "_Sp" : ""); }

NotifyhubServices Notifyhub_Compose() {
  NotifyhubServices s;
  s.title = Sys_MessageCentreTitle(Trade_GetSysData().strSoftName);
  // The paths are joined without a separator, so the install directory has to end in one.
  s.iconPath = File_GetInstallDir() + "res/custom/custom.ico";
  s.skinPath = File_GetInstallDir() + "res/notifyhub/msgskin.bmp";
  // The port is added only when it is valid and not 80, HTTP's default: port 8080 gives
  // "host:8080", port 80 or 0 just "host". An empty host stays empty.
  s.businessHost = [] {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_BUSINESS);
    return host.empty() || port <= 0 || port == 80 ? host : host + ":" + std::to_string(port);
  };
  s.probe = [](const std::string& host) {
    // The host alone: the address's server (scheme and user part taken off) without its port.
    const std::string server = Http_ServerOf(host);
    PingClass ping;
    // Without a colon rfind gives npos and the whole server name is kept. A result of 0 counts as
    // reached; only a negative one is a failure.
    return ping.Ping(server.substr(0, server.rfind(':'))) >= 0;
  };
  s.popupSetting = [] { return MsgCentre_IsPopupOn(); };
  // Links can come from message texts, so anything but a web link is dropped here; openUrl would
  // hand a file: address to the desktop as well.
  s.openUrl = [](const std::string& url) {
    if (Notifyhub_IsWebLink(url)) QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  };
  // Null when the desktop has no tray, so the caller must be able to go on without one.
  s.makeTray = [](QWidget& owner, const std::string& tip,
                  std::function<void(int)> onCommand) -> std::unique_ptr<NotifyTray> {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<QtTray>(owner, tip, std::move(onCommand));
  };
  // The notice paths begin with "/"; the server's address is joined to a path with one of its own.
  s.fetchBusiness = [](const std::string& path, std::string& reply) {
    Data_HttpGetFromServer(path.starts_with('/') ? path.substr(1) : path, reply, SERVER_BUSINESS);
    // Success is judged by the reply alone: an empty answer from the server counts as a failed
    // fetch.
    return !reply.empty();
  };
  // The page as text in a browser that runs no script.
  s.showPage = [](QWidget* parent, const std::string& url) {
    QDialog viewer(parent);
    viewer.setWindowTitle(QString::fromUtf8("消息"));
    viewer.resize(640, 420);
    WebViewWindow view;
    view.Create(&viewer, 0, 0, viewer.width(), viewer.height(), url, {});
    // Blocks the caller until the dialog is closed, but in an event loop of its own, so timers go
    // on firing meanwhile.
    viewer.exec();
  };
  // The steady clock isn't moved by changes of the system time, so passes keep their spacing. Only
  // differences between two values mean anything.
  s.nowMs = [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
  };
  // Mail: the account of config/MailAccount.json, the users' recipients the terminal keeps.
  if (MailAccountSettings account; MailAccount_Load(File_GetInstallDir() + "config/MailAccount.json", account))
    s.mailAccount = account;
  s.mailSend = [](const MailServer& server, const std::vector<std::string>& to, const std::string& subject,
                  const std::string& body) { return Mail_Send(server, to, subject, body); };
  s.recipients = [](const std::string& user) {
    // The id is checked before the load, and one that is not accepted looks like a user without
    // recipients.
    return Program_IsAcceptedUserId(user) ? MailRecipients_Load(File_GetInstallDir(), user) : std::string();
  };
  // The crash hand-off file taken whole: moved to crash.txt.bak, so no line of it is lost.
  s.takeCrashText = []() -> std::optional<std::string> {
    const std::string path = File_GetInstallDir() + "system/error/crash.txt";
    std::string text;
    // Reads with a limit of 1 << 20 bytes (1 MiB). If the read fails or the file is empty, it is
    // left where it is.
    if (!File_ReadFileToString(text, path, 1 << 20) || text.empty()) return std::nullopt;
    std::error_code ec;
    // With ec a failed move is reported here instead of thrown; the file then stays for a later
    // pass. A successful move replaces an earlier .bak.
    std::filesystem::rename(path, path + ".bak", ec);
    if (ec) return std::nullopt;  // taken only once it is moved: never mailed twice
    return text;
  };
  s.outboxPath = File_GetInstallDir() + "system/error/mail_outbox";
  s.debugMenu = StartupOptions::GetInstance().m_bOpenTestMsgController2;
  return s;
}
