/*
 * Carries messages from the store to the lists, the tray icon and the popup. The constructor fills
 * the lists, wires the timers and starts four threads: one polls the store into m_queue, one
 * watches the network, one fetches user notices and one handles crash mail. A one-second timer on
 * the window's thread empties the queue into system rows, flashing and a popup. Fetched notices
 * are written to the store first, so they come back through the same poller. Threads reach widgets
 * by queued calls and share atomics, the queue, the user set and the outbox, the last under
 * m_mailLock.
 */
#include "notifyhub_dlg.h"

#include <cstdlib>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "foundation/log.h"

namespace {

// Rows and columns of the two lists; widths in pixels, 0 hides a column.
struct Column {
  const char* name;
  int width;
};
// The order must match the texts in SetRow. The double click also relies on it: it reads the user
// from column 2 and the message id from the hidden column 5, and writes the read mark to column 6.
const Column kServerColumns[] = {{"描述", 300}, {"时间", 140}, {"用户", 80}, {"事件", 60},
                                 {"等级", 80},  {"消息编号", 0}, {"已读", 40}};
const Column kSystemColumns[] = {{"描述", 300}, {"时间", 140}, {"用户", 80}, {"事件", 60}, {"等级", 40}};

// The column count is taken from the array's length, so a list and its headings cannot disagree.
template <std::size_t N>
QTableWidget* MakeList(QWidget* parent, const char* name, const Column (&columns)[N]) {
  auto* list = new QTableWidget(0, static_cast<int>(N), parent);
  list->setObjectName(name);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->verticalHeader()->hide();
  for (std::size_t i = 0; i < N; ++i) {
    list->setHorizontalHeaderItem(static_cast<int>(i), new QTableWidgetItem(columns[i].name));
    list->setColumnWidth(static_cast<int>(i), columns[i].width);
    if (columns[i].width == 0) list->setColumnHidden(static_cast<int>(i), true);
  }
  return list;
}

// The system list takes the first five texts, the server list all seven. The row must exist
// already, because setItem does not add one.
void SetRow(QTableWidget* list, int row, const MessageRow& r, bool server) {
  const std::string texts[] = {r.description, r.time, r.user, r.event, r.level, r.msgid, r.status};
  const int columns = server ? 7 : 5;
  for (int c = 0; c < columns; ++c) list->setItem(row, c, new QTableWidgetItem(QString::fromStdString(texts[c])));
}

// Waits in slices of 50 ms so that a long pause ends soon after `running` turns false; the
// destructor's joins depend on that. The time is rounded up to whole slices: 120 ms waits 150.
void Sleep(std::atomic<bool>& running, int ms) {
  for (int waited = 0; waited < ms && running; waited += 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

// The order matters: signals are connected before the check box is set, the lists are filled
// before polling starts, and the threads come last because they use the objects built here.
CNotifyhubDlg::CNotifyhubDlg(NotifyhubServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
  setObjectName("CNotifyhubDlg");
  setWindowTitle(QString::fromStdString(m_services.title));
  // 320 x 202 dialog units.
  resize(580, 380);
  std::error_code ec;
  if (!m_services.iconPath.empty() && std::filesystem::is_regular_file(m_services.iconPath, ec))
    setWindowIcon(QIcon(QString::fromStdString(m_services.iconPath)));

  m_tabs = new QTabWidget(this);
  m_system = MakeList(m_tabs, "list1001", kSystemColumns);
  m_server = MakeList(m_tabs, "list1000", kServerColumns);
  m_tabs->addTab(m_system, "系统消息");
  m_tabs->addTab(m_server, "服务器消息");
  m_unreadLabel = new QLabel("未读活动消息数：", this);
  m_unreadLabel->setObjectName("static1013");
  m_unread = new QLabel("0", this);
  m_unread->setObjectName("static1012");
  m_autoRefresh = new QCheckBox("自动刷新消息", this);
  m_autoRefresh->setObjectName("check1008");
  m_clear = new QPushButton("清除记录", this);
  m_clear->setObjectName("button1006");
  for (QWidget* w : {static_cast<QWidget*>(m_unreadLabel), static_cast<QWidget*>(m_unread),
                     static_cast<QWidget*>(m_autoRefresh), static_cast<QWidget*>(m_clear)})
    w->adjustSize();

  if (m_services.debugMenu) {
    auto* bar = new QMenuBar(this);
    QMenu* debug = bar->addMenu("调试按钮");
    debug->addAction("打开托盘闪烁", this, [this] { StartFlashing(); });
    // The icon is shown explicitly, since the flashing may have been stopped in its hidden half.
    debug->addAction("关闭托盘闪烁", this, [this] {
      m_flashing = false;
      m_flashTimer->stop();
      if (m_tray) m_tray->SetVisible(true);
    });
    debug->addAction("打开一个测试弹窗", this, [this] {
      ShowMsgWindow({"重要消息", "消息中心的测试弹窗。", "http://127.0.0.1/"}, true);
    });
    debug->addAction("添加一条警告消息", this, [] { MsgDb_AddMessage("通知事件", "123", "warning", 3); });
    debug->addAction("添加一条重要消息", this, [this] { AddNumberedTestMessage(); });
    debug->addAction("强行读取服务器消息", this, [this] { m_forceNotices = true; });
    // The timer is created further down; the action reads the member only when it is chosen, and
    // by then it is set.
    debug->addAction("重要消息并发", this, [this] {
      if (m_burstTimer->isActive())
        m_burstTimer->stop();
      else
        m_burstTimer->start();
    });
  }

  m_burstTimer = new QTimer(this);
  m_burstTimer->setInterval(1000);
  connect(m_burstTimer, &QTimer::timeout, this, [this] { AddNumberedTestMessage(); });
  // Runs only while the refresh box is ticked. While it is off the poller goes on filling the
  // queue, and the waiting messages are taken once it is ticked again.
  m_takeTimer = new QTimer(this);
  m_takeTimer->setInterval(1000);
  connect(m_takeTimer, &QTimer::timeout, this, [this] { TakeQueued(); });
  m_flashTimer = new QTimer(this);
  m_flashTimer->setInterval(500);
  // Switches the icon every 500 ms, so one full blink takes a second.
  connect(m_flashTimer, &QTimer::timeout, this, [this] {
    m_flashShown = !m_flashShown;
    if (m_tray) m_tray->SetVisible(m_flashShown);
  });
  connect(m_autoRefresh, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      m_takeTimer->start();
    else
      m_takeTimer->stop();
  });
  connect(m_clear, &QPushButton::clicked, this, [this] {
    m_system->setRowCount(0);
    m_server->setRowCount(0);
    MsgDb_ClearAll();
  });

  FillAtStart();
  // A new check box is unticked, so this emits toggled and thereby starts the take timer. Placed
  // above the connect, it would tick the box and start nothing.
  m_autoRefresh->setChecked(true);
  // Without a factory m_tray stays null, which is why its uses test it first.
  if (m_services.makeTray)
    m_tray = m_services.makeTray(*this, m_services.title, [this](int command) { OnTrayCommand(command); });
  LayOutBottomRow();
  // These functions are called on the notice thread, so they read atomics or take copies instead
  // of reaching into the window.
  NoticePoller::Seams seams;
  seams.networkOk = [this] { return m_networkOk.load(); };
  seams.users = [this] { return m_users.Copy(); };
  seams.fetch = [this](const std::string& path, std::string& reply) {
    return m_services.fetchBusiness && m_services.fetchBusiness(path, reply);
  };
  // The default connection type is queued when called from the worker and direct when NoticeTick
  // runs on the window's thread. Reply and user are captured by value, as the worker's strings may
  // be gone by the time it runs.
  seams.deliver = [this](const std::string& reply, const std::string& user) {
    QMetaObject::invokeMethod(this, [this, reply, user] { OnNoticeReply(reply, user); });
  };
  seams.force = [this] { return m_forceNotices.load(); };
  seams.number = [] { return std::rand(); };
  m_noticePoller = std::make_unique<NoticePoller>(std::move(seams), m_services.nowMs ? m_services.nowMs() : 0,
                                                  m_services.noticeIntervalMs);
  connect(m_server, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnServerRowDoubleClicked(row); });
  // Mail: the outbox and the crash watcher (nothing is mailed without an account).
  if (!m_services.mailAccount) Log_Default("CNotifyhubDlg", "没有设置邮件账户,不发送邮件\n");
  // Built before the crash watcher, which is given a reference to it. The members are declared in
  // the same order, so the watcher is also destroyed first.
  m_outbox = std::make_unique<MailOutbox>(m_services.outboxPath);
  CrashWatcher::Seams crash;
  crash.takeCrashText = m_services.takeCrashText;
  crash.recipients = m_services.recipients;
  // Returning false reports the mail as not sent, and a missing account or sender counts as that.
  crash.send = [this](const PendingMail& mail) {
    if (!m_services.mailAccount || !m_services.mailSend) return false;
    return Notify_SendMail(*m_services.mailAccount, m_services.mailSend, mail.recipients, mail.title, mail.content,
                           [](const std::string& line) { Log_Default("Sys_SendMail", "%s\n", line.c_str()); });
  };
  crash.log = [](const std::string& line) { Log_Default("CheckCrashThread", "%s\n", line.c_str()); };
  m_crashWatcher = std::make_unique<CrashWatcher>(std::move(crash), *m_outbox, m_services.nowMs ? m_services.nowMs() : 0);
  // With startWorkers off no thread exists, and the tick methods can be called by hand with a
  // chosen time.
  if (m_services.startWorkers) StartWorkers();
}

// The flag is cleared before the joins so that each loop can end; a pass under way is finished
// first. The store is closed only after them because the poller reads it. joinable() covers a
// window whose workers were never started.
CNotifyhubDlg::~CNotifyhubDlg() {
  m_running = false;
  if (m_poller.joinable()) m_poller.join();
  if (m_watcher.joinable()) m_watcher.join();
  if (m_noticer.joinable()) m_noticer.join();
  if (m_crasher.joinable()) m_crasher.join();
  MsgDb_Close();
}

// "test:<n>", level 2, of the test user, numbered from 1 (the debug menu).
void CNotifyhubDlg::AddNumberedTestMessage() {
  // Goes into the store and not straight into the queue, so a test message takes the same way
  // through the poller as a real one.
  MessageRecord r;
  r.event = "通知事件";
  r.level = 2;
  r.description = "test:" + std::to_string(++m_testNumber);
  r.time = "time";
  r.userid = "A100010";
  r.msgid = std::to_string(m_testNumber);
  MsgDb_InsertRecord(r);
}

// Needs an open store. What is loaded here goes straight into the tables and not through the
// queue, so old messages cause no popup or flashing at start.
void CNotifyhubDlg::FillAtStart() {
  MsgDb_Trim();
  std::vector<MessageRecord> newest;
  MsgDb_ReadMessages(0, 500, newest);
  StartLists lists = Notifyhub_StartLists(newest);
  m_notices = std::move(lists.notices);
  // The rows are created first; setItem on a row that does not exist would have no effect.
  m_server->setRowCount(static_cast<int>(lists.server.size()));
  for (std::size_t i = 0; i < lists.server.size(); ++i) SetRow(m_server, static_cast<int>(i), lists.server[i], true);
  m_system->setRowCount(static_cast<int>(lists.system.size()));
  for (std::size_t i = 0; i < lists.system.size(); ++i) SetRow(m_system, static_cast<int>(i), lists.system[i], false);
}

// The tabs over the client area less 35 pixels; the bottom row under them.
void CNotifyhubDlg::LayOutBottomRow() {
  // With the debug menu the tabs start 24 pixels down and the bottom row sits 5 higher. At a
  // height of 380 the tabs are 345 high without the menu and 321 with it.
  const int margin = m_services.debugMenu ? 5 : 0;
  const int top = m_services.debugMenu ? 24 : 0;
  m_tabs->setGeometry(0, top, width(), height() - 35 - top);
  const int bottom = height();
  m_unreadLabel->move(10, bottom - m_unreadLabel->height() - margin - 10);
  // x 100, or just past the label where its text is wider than that.
  m_unread->move(std::max(100, m_unreadLabel->x() + m_unreadLabel->width() + 4), bottom - m_unread->height() - margin - 10);
  m_autoRefresh->move(200, bottom - m_autoRefresh->height() - margin - 10);
  m_clear->move(300, bottom - m_clear->height() - margin - 8);
}

// The resize in the constructor happens while the window is hidden, and Qt then holds this event
// back until it is shown, when the child widgets exist.
void CNotifyhubDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutBottomRow();
}

void CNotifyhubDlg::AddSystemRowTop(const MessageRow& row) {
  m_system->insertRow(0);
  SetRow(m_system, 0, row, false);
}

// Each row is inserted at the top, so the last one of a take ends up first in the list.
void CNotifyhubDlg::TakeQueued() {
  const TickTake take = Notifyhub_TakeTick(m_queue);
  for (const MessageRow& row : take.systemRowsToTop) AddSystemRowTop(row);
  if (take.flash) StartFlashing();
  if (take.popup) ShowMessagePopup(*take.popup);
}

// Flashing goes on until ShowOnTop or the debug action stops it.
void CNotifyhubDlg::StartFlashing() {
  m_flashing = true;
  m_flashTimer->start();
}

void CNotifyhubDlg::ShowMessagePopup(const MessageRecord& record) {
  // Either the tray's switch or the setting suppresses the popup; with no setting function it is
  // allowed. Rows and flashing are not affected, as TakeQueued has handled them already.
  if (m_noPopups || (m_services.popupSetting && !m_services.popupSetting())) return;
  const std::string host = m_services.businessHost ? m_services.businessHost() : std::string();
  ShowMsgWindow(Notifyhub_StoredPopup(record, m_notices, host), true);
}

// One popup is reused for successive messages. It deletes itself on closing and the QPointer then
// reads null, so the next message builds a new one with the skin loaded again.
void CNotifyhubDlg::ShowMsgWindow(const PopupTexts& texts, bool restart) {
  if (!m_popup) {
    m_popup = new CMsgWindow(m_services.openUrl, nullptr);
    if (!m_services.skinPath.empty()) m_popup->SetSkin(m_services.skinPath, Qt::black);
  }
  m_popup->SetCloseOnClick(true);
  m_popup->SetMessage(texts);
  // A popup already on screen is not moved; only its text changes.
  if (!m_popup->isVisible()) m_popup->ShowAtCorner();
  m_popup->StartAutoClose(restart);
}

// The text is copied into the queued call because the caller's string may not live that long.
// Empty text, or text that does not split, shows nothing. An open popup keeps its running count.
void CNotifyhubDlg::OnTextMessage(const std::string& text) {
  QMetaObject::invokeMethod(this, [this, text] {
    if (text.empty()) return;
    if (const auto texts = Notifyhub_SplitPopupText(text)) ShowMsgWindow(*texts, false);
  }, Qt::QueuedConnection);
}

// The set filled here is what the notice thread copies to learn whose notices to fetch.
void CNotifyhubDlg::OnUserNotice(const std::string& userId) {
  QMetaObject::invokeMethod(this, [this, userId] {
    if (m_users.Add(userId)) Log_Default("CNotifyhubDlg::OnCopyData", "user %s\n", userId.c_str());
  }, Qt::QueuedConnection);
}

// Queued, so it may be called from the receiver thread. The quitting flag is set first, so that a
// close event from then on is passed to QDialog and not turned into hiding.
void CNotifyhubDlg::RequestQuit() {
  QMetaObject::invokeMethod(this, [this] {
    m_quitting = true;
    if (m_tray) m_tray->Delete();
    if (m_popup) m_popup->close();
    done(0);
  }, Qt::QueuedConnection);
}

void CNotifyhubDlg::ShowOnTop() {
  QMetaObject::invokeMethod(this, [this] {
    // The blinking ends before the icon is shown; a timer left running would hide it again.
    m_flashing = false;
    m_flashTimer->stop();
    if (m_tray) m_tray->SetVisible(true);
    showNormal();
    raise();
    activateWindow();
  }, Qt::QueuedConnection);
}

void CNotifyhubDlg::OnTrayCommand(int command) {
  switch (command) {
    case kTrayShowHide:
      setVisible(!isVisible());
      break;
    case kTrayNoPopup:
      // Held in this object only, so popups are allowed again at the next start.
      m_noPopups = !m_noPopups;
      break;
    case kTrayQuit:
      RequestQuit();
      break;
    case kTrayDoubleClick:
      ShowOnTop();
      break;
    default:
      break;
  }
}

// The close box and minimising hide the window: the program stays in the tray.
void CNotifyhubDlg::closeEvent(QCloseEvent* event) {
  // RequestQuit is the one place that sets this flag.
  if (m_quitting) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  hide();
}

void CNotifyhubDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Hidden through a zero timer, so that Qt finishes the change of state before the window goes
  // away.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) QTimer::singleShot(0, this, [this] { hide(); });
}

void CNotifyhubDlg::StartWorkers() {
  // The store's poller: new rows every 100 ms, oldest first into the queue.
  // The last row the lists hold is taken here, not on the thread: a row
  // written while the thread starts is new to it.
  std::int64_t start = 0;
  MsgDb_GetLastId(start);
  // `seen` belongs to this thread's lambda, which is mutable so that it can advance; nothing else
  // reads it and it needs no lock.
  m_poller = std::thread([this, seen = start]() mutable {
    while (m_running) {
      std::int64_t last = seen;
      if (MsgDb_GetLastId(last) == 1 && last > seen) {
        Log_Default("GetMsgThread", "g_nCurrentRecord=%lld  nLastCur=%lld\n", static_cast<long long>(last),
                    static_cast<long long>(seen));
        // Every new row (not only the newest 100), oldest first; ids only grow.
        std::vector<MessageRecord> all;
        // Limited while still 64 bits wide, so the conversion to int cannot overflow. With seen 40
        // and last 43 it asks for 3 rows.
        const auto count = static_cast<int>(std::min<std::int64_t>(last - seen, 1000000));
        // The store returns the newest first. After the reversal rows 43, 42, 41 stand as 41, 42,
        // 43, which makes back() the newest.
        if (MsgDb_ReadMessages(seen, count, all) == 1) std::reverse(all.begin(), all.end());
        // One mail per pass, however many rows it found: of 41, 42 and 43 only 43 is mailed. It is
        // sent on this thread before the rows are queued.
        if (!all.empty()) MailNewest(all.back());
        for (const MessageRecord& r : all) m_queue.Push(r);
        seen = last;
      }
      Sleep(m_running, 100);
    }
  });
  m_watcher = std::thread([this] {
    // Without a probe the host counts as reachable. The watcher lives on this thread alone; its
    // texts leave through OnTextMessage and its verdict through m_networkOk.
    NetworkWatcher watcher(m_services.probe ? m_services.probe : [](const std::string&) { return true; },
                           [this](const std::string& text) { OnTextMessage(text); });
    while (m_running) {
      // Pass itself returns how long to wait before the next one, in milliseconds.
      const int pause = watcher.Pass(m_services.businessHost ? m_services.businessHost() : "");
      m_networkOk = watcher.NetworkOk();
      Sleep(m_running, pause);
    }
  });
  // The crash watcher and the notice poller: every 100 ms a look at the clock,
  // a pass every ten seconds and every five minutes.
  m_crasher = std::thread([this] {
    while (m_running) {
      CrashTick(m_services.nowMs ? m_services.nowMs() : 0);
      Sleep(m_running, 100);
    }
  });
  m_noticer = std::thread([this] {
    while (m_running) {
      NoticeTick(m_services.nowMs ? m_services.nowMs() : 0);
      Sleep(m_running, 100);
    }
  });
}

bool CNotifyhubDlg::CrashTick(std::int64_t nowMs) {
  // Held for the whole pass, since the watcher works on the outbox that MailNewest adds to. The
  // mutex is not recursive, so the watcher's send function must not call MailNewest.
  std::lock_guard guard(m_mailLock);
  return m_crashWatcher && m_crashWatcher->Tick(nowMs);
}

// Runs on the store poller's thread. Without recipients, account or sender the message is dropped
// and does not enter the outbox.
void CNotifyhubDlg::MailNewest(const MessageRecord& newest) {
  const std::string recipients = m_services.recipients ? m_services.recipients(newest.userid) : std::string();
  Log_Default("GetMsgThread", "strEmailList='%s'\n", recipients.c_str());
  if (recipients.empty() || !m_services.mailAccount || !m_services.mailSend) return;
  // The title joins user and event without a separator: "A100010" and "通知事件" give "A100010通知事件".
  PendingMail mail{recipients, newest.userid + newest.event, newest.description};
  const auto log = [](const std::string& line) { Log_Default("Sys_SendMail", "%s\n", line.c_str()); };
  if (Notify_SendMail(*m_services.mailAccount, m_services.mailSend, mail.recipients, mail.title, mail.content, log))
    return;
  // Locked only after a failed send and only to add the mail, so a slow mail server does not hold
  // up the crash watcher's pass.
  std::lock_guard guard(m_mailLock);
  m_outbox->Add(std::move(mail), log);
}

bool CNotifyhubDlg::NoticeTick(std::int64_t nowMs) {
  if (!m_noticePoller) return false;
  return m_noticePoller->Tick(nowMs);
}

void CNotifyhubDlg::OnNoticeReply(const std::string& reply, const std::string& user) {
  const NoticeApplied applied = Notice_ApplyReply(reply, user, m_notices);
  // Rows are written to the store only; the poller finds them there and queues them like any other
  // message.
  for (const MessageRecord& row : applied.rows) MsgDb_InsertRecord(row);
  if (applied.unread == 0) return;
  // Adds to the running count: 3 shown and 2 new ones make 5. A reply without unread notices
  // leaves the label alone.
  m_unreadCount += applied.unread;
  m_unread->setText(QString::number(m_unreadCount));
}

void CNotifyhubDlg::OnServerRowDoubleClicked(int row) {
  if (row < 0 || row >= m_server->rowCount() || m_server->columnCount() <= 4) return;
  // A cell without an item reads as empty text, which the checks below treat as no user or an
  // unknown notice.
  const auto cell = [this, row](int column) {
    const QTableWidgetItem* item = m_server->item(row, column);
    return item ? item->text().toStdString() : std::string();
  };
  const auto it = m_notices.find(cell(5));
  const std::string user = cell(2);
  if (it == m_notices.end() || it->second.id.empty() || user.empty()) return;
  const std::string host = m_services.businessHost ? m_services.businessHost() : std::string();
  if (m_services.showPage) m_services.showPage(this, Notice_PageUrl(host, user, it->second.id));
  // A notice read before still opens its page but stops here, so a second double click does not
  // lower the count again.
  if (it->second.status != "0") return;
  --m_unreadCount;
  if (m_unreadCount >= 0) m_unread->setText(QString::number(m_unreadCount));
  if (QTableWidgetItem* read = m_server->item(row, 6)) read->setText(QString::fromUtf8("已读"));
  // The notice map is updated along with the table and the store: the map guards against counting
  // twice in this run, and the store keeps the mark.
  it->second.status = "1";
  MsgDb_MarkRead(user, it->second.id);
}
