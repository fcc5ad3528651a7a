// The message centre's window: the system and server message lists in two
// tabs, the unread counter, "自动刷新消息" and "清除记录"; a tray icon with its
// menu; the popup. Workers (the store's poller, the network watcher, the
// notice socket) reach it only through queued calls on its thread.
#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "msg_window.h"
#include "notifyhub/logic/notifyhub_logic.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

// The tray entry, behind an interface (no tray off screen).
class NotifyTray {
 public:
  virtual ~NotifyTray() = default;
  virtual void SetVisible(bool iconShown) = 0;
  virtual void Delete() = 0;
};

struct NotifyhubServices {
  std::string title;     // "<soft name>信息中心-内盘" / "-外盘"
  std::string iconPath;  // res/custom/custom.ico (none when missing)
  std::string skinPath;  // the popup's skin, res/notifyhub/msgskin.bmp (a plain frame when missing)
  std::function<std::string()> businessHost;
  std::function<bool(const std::string& host)> probe;  // one echo, 5 s
  std::function<bool()> popupSetting;                  // the settings centre's "key_msg_popup"
  std::function<void(const std::string& url)> openUrl;
  // The tray entry; the menu's actions and the double click call back.
  std::function<std::unique_ptr<NotifyTray>(QWidget& owner, const std::string& tip,
                                            std::function<void(int command)> onCommand)>
      makeTray;
  // A GET of a path on the business server; false (reply empty) when it failed.
  std::function<bool(const std::string& path, std::string& reply)> fetchBusiness;
  // A notice's page in the message viewer (modal; the page shown as text, no script run).
  std::function<void(QWidget* parent, const std::string& url)> showPage;
  // The mail account (none: nothing is mailed, one log line at start), the
  // sender (Mail_Send), a user's recipients ("a@x;b@y"), the crash hand-off
  // file's text taken (the file moved to crash.txt.bak), the outbox's file.
  std::optional<MailAccountSettings> mailAccount;
  MailSendFn mailSend;
  std::function<std::string(const std::string& user)> recipients;
  std::function<std::optional<std::string>()> takeCrashText;
  std::string outboxPath;
  // Milliseconds of a steady clock (the notice poller's passes) and the
  // time between two passes (the first that long after start).
  std::function<std::int64_t()> nowMs;
  std::int64_t noticeIntervalMs = NoticePoller::kIntervalMs;
  bool debugMenu = false;   // "OpenTestMsgController2" of DebugSettings.json
  bool startWorkers = true;  // the poller and the network watcher (tests drive them)
};

inline constexpr int kTrayShowHide = 32774;
inline constexpr int kTrayNoPopup = 32793;
inline constexpr int kTrayQuit = 32776;
inline constexpr int kTrayDoubleClick = -1;

class CNotifyhubDlg : public QDialog {
 public:
  explicit CNotifyhubDlg(NotifyhubServices services, QWidget* parent = nullptr);
  ~CNotifyhubDlg() override;

  // The terminal's notices (any thread): a user id, a close request, a raise.
  void OnUserNotice(const std::string& userId);
  void RequestQuit();
  void ShowOnTop();
  // A text message "title#content#link" (any thread).
  void OnTextMessage(const std::string& text);
  // One second's take of the queue (timer 2; tests call it).
  void TakeQueued();
  void OnTrayCommand(int command);
  // A notice list the poller fetched for `user` (window thread).
  void OnNoticeReply(const std::string& reply, const std::string& user);
  // A double click on a row of the server list: its notice's page, then read.
  void OnServerRowDoubleClicked(int row);
  // The notice poller's pass (the worker calls it every 100 ms; tests call it).
  bool NoticeTick(std::int64_t nowMs);
  // The crash watcher's pass (its worker calls it every 100 ms; tests call it).
  bool CrashTick(std::int64_t nowMs);
  // Mails the newest of a pass's new rows to its user's recipients (the store poller).
  void MailNewest(const MessageRecord& newest);
  std::size_t OutboxSize() const { return m_outbox ? m_outbox->Size() : 0; }
  int UnreadCount() const { return m_unreadCount; }
  const NoticeMap& Notices() const { return m_notices; }

  MessageQueue& Queue() { return m_queue; }
  QTableWidget* SystemList() const { return m_system; }
  QTableWidget* ServerList() const { return m_server; }
  CMsgWindow* Popup() const { return m_popup; }
  bool NoPopups() const { return m_noPopups; }
  bool Flashing() const { return m_flashing; }
  std::set<std::string> Users() const { return m_users.Copy(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillAtStart();
  void LayOutBottomRow();
  void AddSystemRowTop(const MessageRow& row);
  void ShowMessagePopup(const MessageRecord& record);
  void ShowMsgWindow(const PopupTexts& texts, bool restart);
  void StartFlashing();
  void StartWorkers();
  void AddNumberedTestMessage();

  NotifyhubServices m_services;
  MessageQueue m_queue;
  NoticeMap m_notices;
  UserSet m_users;
  QTabWidget* m_tabs = nullptr;
  QTableWidget* m_system = nullptr;
  QTableWidget* m_server = nullptr;
  QLabel* m_unreadLabel = nullptr;
  QLabel* m_unread = nullptr;
  QCheckBox* m_autoRefresh = nullptr;
  QPushButton* m_clear = nullptr;
  QTimer* m_takeTimer = nullptr;
  QTimer* m_flashTimer = nullptr;
  QTimer* m_burstTimer = nullptr;  // "重要消息并发": one numbered message a second
  int m_testNumber = 0;
  std::atomic<bool> m_forceNotices{false};  // "强行读取服务器消息", never cleared
  std::atomic<bool> m_networkOk{true};      // the network watcher's last verdict
  std::unique_ptr<NoticePoller> m_noticePoller;
  std::unique_ptr<MailOutbox> m_outbox;
  std::unique_ptr<CrashWatcher> m_crashWatcher;
  std::mutex m_mailLock;  // the outbox between the crash watcher and the store poller
  int m_unreadCount = 0;
  QPointer<CMsgWindow> m_popup;
  std::unique_ptr<NotifyTray> m_tray;
  bool m_noPopups = false;
  bool m_flashing = false;
  bool m_flashShown = true;
  bool m_quitting = false;
  std::atomic<bool> m_running{true};
  std::thread m_poller;
  std::thread m_watcher;
  std::thread m_noticer;
  std::thread m_crasher;
};
