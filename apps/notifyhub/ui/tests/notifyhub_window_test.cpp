// The message centre's window off screen in a throw-away installation: the
// lists at start, rows another connection writes appearing within two ticks,
// the close box that hides, the popup at the bottom right that closes itself,
// and the composition's services.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QDialog>

#include <filesystem>
#include <fstream>

#include <chrono>

#include "compose.h"
#include "foundation/http.h"
#include "foundation/log.h"
#include "foundation/sqlite.h"
#include "notifyhub_dlg.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "platform/fileio.h"
#include "platform/process.h"

namespace {

// Fixture around one store per test. The MsgDb_ functions take no handle, so the store is
// process-wide: SetUp opens it and TearDown closes it. A window declared in a test body is
// destroyed before TearDown runs, and the install folder goes after it, so the store outlives its
// window and the folder outlives the open store.
struct NotifyhubWindow : ::testing::Test {
  suitetest::TempInstallDir install;
  void SetUp() override {
    // Writing the empty .keep creates system/error, which the program uses for its database and
    // log, before the store is opened.
    install.write("system/error/.keep", "");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without an open
    // store.
    ASSERT_EQ(MsgDb_Open(""), 1);
  }
  void TearDown() override { MsgDb_Close(); }
  // Builds services that stay off the network: a loopback host, a probe that answers true, and an
  // openUrl that records into opened. Services not set here keep their defaults, and a test
  // overrides the ones it needs. The openUrl lambda captures the fixture, so a window must not
  // outlive it.
  NotifyhubServices Services() {
    NotifyhubServices s;
    s.title = "测试信息中心-内盘";
    s.businessHost = [] { return std::string("127.0.0.1:9"); };
    s.probe = [](const std::string&) { return true; };
    s.popupSetting = [] { return true; };
    s.openUrl = [this](const std::string& url) { opened.push_back(url); };
    return s;
  }
  std::vector<std::string> opened;
};

TEST_F(NotifyhubWindow, EveryServiceOfTheProgramIsInstalled) {
  const NotifyhubServices s = Notifyhub_Compose();
  EXPECT_NE(s.title.find("信息中心-内盘"), std::string::npos) << s.title;
  // Pairs a service's name with whether its callable holds a target, so a failure below can say
  // which one is empty. EXPECT in the loop lets one run report more than one missing service.
  const struct {
    const char* name;
    bool set;
  } services[] = {{"businessHost", bool(s.businessHost)}, {"probe", bool(s.probe)},
                  {"popupSetting", bool(s.popupSetting)}, {"openUrl", bool(s.openUrl)},
                  {"makeTray", bool(s.makeTray)}, {"fetchBusiness", bool(s.fetchBusiness)},
                  {"showPage", bool(s.showPage)}, {"nowMs", bool(s.nowMs)}};
  for (const auto& service : services) EXPECT_TRUE(service.set) << service.name;
}

TEST_F(NotifyhubWindow, ListsNewRowsHidesAndPopsUp) {
  // The rows are stored before the window is built, because this tests what it loads at start. The
  // last argument decides the list: 1 goes to SystemList and 3 to ServerList, hence one row in
  // each.
  MsgDb_AddMessage("通知事件", "已存的系统消息", "2026-12-30 09:00:00", 1);
  MsgDb_AddMessage("通知事件", "已存的活动", "2026-12-30 09:01:00", 3);
  // The workers are left at their default here, since the rows written below must arrive without
  // the test calling TakeQueued.
  CNotifyhubDlg window(Services());
  window.show();
  EXPECT_EQ(window.SystemList()->rowCount(), 1);
  EXPECT_EQ(window.ServerList()->rowCount(), 1);
  EXPECT_EQ(window.ServerList()->item(0, 0)->text().toStdString(), "已存的活动");
  EXPECT_EQ(window.SystemList()->horizontalHeaderItem(4)->text().toStdString(), "等级");
  EXPECT_EQ(window.SystemList()->columnWidth(0), 300);

  {
    // Another program's connection writes two rows; the poller and the
    // one-second take list them.
    SQLite other;
    // A second connection to the same file bypasses the MsgDb_ calls of this process, so the
    // window can learn of the rows only by reading the store. Level 0 lands in SystemList as well:
    // 1 stored row plus 2 new ones gives the 3 awaited below.
    ASSERT_EQ(other.Open(kMsgDbFile), 1);
    for (const char* d : {"新消息一", "新消息二"})
      ASSERT_EQ(other.ExecuteDML("insert into message (event, level, description, time, userid) "
                                 "values ('通知事件', '0', ?, '2026-12-30 10:00:00', '')",
                                 {d}),
                1);
  }
  EXPECT_TRUE(suitetest::WaitForGui([&] { return window.SystemList()->rowCount() == 3; }, 6000))
      << window.SystemList()->rowCount();
  // Both new rows carry the same time, so the order cannot come from it: the row inserted last has
  // to be on top.
  EXPECT_EQ(window.SystemList()->item(0, 0)->text().toStdString(), "新消息二") << "the newest at the top";
  suitetest::SaveScreenshotIn("notifyhub", "main_window", window);

  // Closing must leave the object usable: the hidden window still takes the text messages below
  // and shows a popup for them.
  window.close();
  EXPECT_FALSE(window.isVisible()) << "the close box hides";
  EXPECT_EQ(window.result(), 0);

  // The text before # becomes the popup's title and the rest its content. With no further part the
  // link stays empty.
  window.OnTextMessage("重要消息#网络状态已恢复");
  // The popup is awaited through the event loop and may not exist at first, so the pointer is
  // tested before isVisible. ASSERT stops the test here because popup is dereferenced next.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return window.Popup() && window.Popup()->isVisible(); }, 2000));
  CMsgWindow* popup = window.Popup();
  EXPECT_EQ(popup->Texts().title, "重要消息");
  EXPECT_EQ(popup->Texts().content, "网络状态已恢复");
  EXPECT_EQ(popup->Texts().link, "");
  EXPECT_EQ(popup->size(), QSize(250, 180));
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::bottomRight is the last pixel inside, x + width - 1, on both sides, so the corners
  // match without a correction. In an 800 by 600 work area a 250 by 180 popup sits at (550, 420)
  // and both give (799, 599).
  EXPECT_EQ(popup->frameGeometry().bottomRight(), work.bottomRight()) << "at the bottom right";
  suitetest::SaveScreenshotIn("notifyhub", "popup", *popup);
  window.OnTextMessage("第二条#替换内容");
  suitetest::WaitForGui([&] { return window.Popup()->Texts().title == "第二条"; }, 1000);
  // Comparing pointers shows that the second message changed the existing widget and did not open
  // another beside it.
  EXPECT_EQ(window.Popup(), popup) << "replaced in place";
  // The clock starts after the replacement. The popup must then last at least 4 s, so the new text
  // can be read, and be gone within the 7 s wait, when Popup() returns null.
  const auto shown = std::chrono::steady_clock::now();
  EXPECT_TRUE(suitetest::WaitForGui([&] { return !window.Popup(); }, 7000)) << "closes itself";
  EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(4000));
  EXPECT_TRUE(opened.empty());
}

TEST_F(NotifyhubWindow, NoPopupsStopsStoredMessagesOnly) {
  NotifyhubServices s = Services();
  // Without workers the test pushes and takes the message itself, so the result can be checked
  // right after TakeQueued.
  s.startWorkers = false;
  CNotifyhubDlg window(s);
  window.OnTrayCommand(kTrayNoPopup);
  MessageRecord important;
  important.level = 2;
  important.description = "重要";
  window.Queue().Push(important);
  window.TakeQueued();
  // Flashing proves that the message was taken and handled. Without this check, a missing popup
  // could also mean that nothing had happened.
  EXPECT_TRUE(window.Flashing());
  EXPECT_FALSE(window.Popup()) << "a stored message is held back";
  window.OnTextMessage("重要消息#网络状态比较差，请检查网络。");
  EXPECT_TRUE(suitetest::WaitForGui([&] { return window.Popup() != nullptr; }, 1000)) << "a text message still shows";

  // A repeated user is kept once, and a name that would step out of a folder is refused: user
  // names serve as folder names, as in user/U1.
  window.OnUserNotice("u1001");
  window.OnUserNotice("u1001");
  window.OnUserNotice("../x");
  // The condition is never true, so this simply runs the event loop for 100 ms to let pending
  // notices be handled before the set is compared.
  suitetest::WaitForGui([] { return false; }, 100);
  EXPECT_EQ(window.Users(), std::set<std::string>{"u1001"});
}

// The skin: the frame nine-sliced, magenta transparent, the close button's
// state from its row; a skin too small is refused (a plain frame then).
TEST_F(NotifyhubWindow, ThePopupsSkin) {
  // The sheet holds the 80 by 60 frame at its top left, with the close button's states below it.
  // The green area covers x 3 to 76 and y 3 to 56, which leaves a magenta rim 3 pixels wide.
  QImage skin(150, 100, QImage::Format_RGB32);
  skin.fill(QColor(255, 0, 255));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      if (x > 2 && y > 2 && x < 77 && y < 57) skin.setPixelColor(x, y, QColor(0, 128, 0));  // frame, magenta rim
  // Three button pictures of 40 by 18 side by side from y 60: state 0 covers x 0 to 39, state 1
  // starts at 40, state 2 at 80. State 0 alone has red 200, so one pixel tells whether the normal
  // state was drawn.
  for (int state = 0; state < 3; ++state)
    for (int y = 60; y < 78; ++y)
      for (int x = state * 40; x < state * 40 + 40; ++x) skin.setPixelColor(x, y, QColor(state == 0 ? 200 : 0, 0, 200));
  const std::string file = install / "res/notifyhub/msgskin.bmp";
  std::filesystem::create_directories(install / "res/notifyhub");
  ASSERT_TRUE(skin.save(QString::fromStdString(file)));
  // Cut to 50 rows, the copy does not even hold the frame's 60, and the button row is missing
  // altogether.
  skin.copy(0, 0, 100, 50).save(QString::fromStdString(install / "small.bmp"));

  CMsgWindow popup(nullptr);
  EXPECT_FALSE(popup.SetSkin(install / "small.bmp"));
  EXPECT_FALSE(popup.HasSkin());
  EXPECT_FALSE(popup.SetSkin(install / "missing.bmp"));
  ASSERT_TRUE(popup.SetSkin(file));
  // grab() renders the widget without showing it. The popup is 250 by 180, so (125, 100) lies well
  // inside the stretched centre and (0, 0) falls on the magenta rim.
  const QImage shown = popup.grab().toImage();
  EXPECT_EQ(shown.pixelColor(125, 100), QColor(0, 128, 0)) << "the frame's centre stretched";
  EXPECT_EQ(shown.pixelColor(215, 17), QColor(200, 0, 200)) << "the close button's normal state";
  EXPECT_NE(shown.pixelColor(0, 0), QColor(255, 0, 255)) << "magenta is transparent";
  suitetest::SaveScreenshotIn("notifyhub", "popup_skinned", popup);
}

}  // namespace

namespace {

// Notices served by a real suitesrv: new ones become stored rows and count as
// unread; a user without notices gets no list request; a double click on an
// unread server row opens its page and marks it read, on a read row it only
// opens the page.
TEST_F(NotifyhubWindow, ServerNoticesBecomeRowsAndAreMarkedRead) {
  suitetest::SuiteServer server;
  const std::filesystem::path data(server.dataDir());
  std::filesystem::create_directories(data / "md/notice");
  {
    // Notices 11 and 12 share title and level and differ in id and time, so matching by title
    // would lose one. Notice 13 is already read (status 1). The unnamed stream closes at the end
    // of the statement, so the file is complete before the server is asked.
    std::ofstream(data / "md/notice/U1.json")
        << R"({"ALLData": [{"title": "停机维护", "status": "0", "id": 11, "createtime": "2026-12-30 08:00:00", "level": "1"},
                           {"title": "停机维护", "status": "0", "id": 12, "createtime": "2026-12-30 09:00:00", "level": "1"},
                           {"title": "旧闻", "status": "1", "id": 13, "createtime": "2026-12-29 09:00:00", "level": "1"}]})";
  }
  // A notice stored before, unread, shown in the server list at start.
  MessageRecord stored;
  // Level 3 puts this row in the server list, and msgid 21 is the key under which the window later
  // finds and marks the notice.
  stored.event = "通知事件";
  stored.level = 3;
  stored.description = "活动通知";
  stored.time = "2026-12-29 10:00:00";
  stored.userid = "U1";
  stored.msgid = "21";
  stored.msg_status = "0";
  ASSERT_EQ(MsgDb_InsertRecord(stored), 1);

  // now and pages are captured by reference and declared before the window, so they outlive it.
  // The clock stands still at 1000, and later times are passed to NoticeTick directly.
  std::int64_t now = 1000;
  std::vector<std::string> pages;
  NotifyhubServices s = Services();
  s.startWorkers = false;
  s.nowMs = [&now] { return now; };
  s.fetchBusiness = [&server](const std::string& path, std::string& reply) {
    return Http_GetUrl(server.url("web") + path, reply) && !reply.empty();
  };
  s.showPage = [&pages](QWidget*, const std::string& url) { pages.push_back(url); };
  CNotifyhubDlg window(std::move(s));
  window.show();
  window.OnUserNotice("U1");
  window.OnUserNotice("U2");
  QApplication::processEvents();
  // The interval must be exceeded, not just reached: counted from the start at 1000, a tick at
  // 301000 is too early and one at 301001 asks the server.
  EXPECT_FALSE(window.NoticeTick(now + 300000));
  EXPECT_TRUE(window.NoticeTick(now + 300001));
  QApplication::processEvents();
  EXPECT_EQ(server.countRequests("/Notice/GetNoticeRows.ashx"), 2);
  EXPECT_EQ(server.countRequests("/Notice/GetNotice.ashx"), 1) << "U2 has none: no list asked";
  EXPECT_EQ(window.UnreadCount(), 2);
  EXPECT_EQ(window.findChild<QLabel*>("static1012")->text().toStdString(), "2");
  std::vector<MessageRecord> rows;
  MsgDb_ReadMessages(0, 10, rows);
  int notices = 0;
  for (const MessageRecord& r : rows) notices += r.description == "停机维护" ? 1 : 0;
  EXPECT_EQ(notices, 2) << "two notices of one title, both stored";
  // The map is keyed by the id as text. at() throws when 13 is missing, so a forgotten notice
  // fails the test too.
  EXPECT_EQ(window.Notices().at("13").status, "1") << "a read notice is remembered, not stored";

  // The stored unread notice: its page, then read in the list, the map and the store.
  ASSERT_EQ(window.ServerList()->rowCount(), 1);
  // The list has just this one row, notice 21, because the fetched notices of level 1 do not
  // appear in it. The first double click lowers the unread count from 2 to 1. The second must open
  // the page again and leave the count alone, since the row is read by then.
  window.OnServerRowDoubleClicked(0);
  ASSERT_EQ(pages.size(), 1u);
  // The address is put together from businessHost, the row's user and its msgid, the last two
  // joined by a bar.
  EXPECT_EQ(pages[0], "http://127.0.0.1:9/Notice/infoE.aspx?appKey=U1|21");
  EXPECT_EQ(window.ServerList()->item(0, 6)->text().toStdString(), "已读");
  EXPECT_EQ(window.Notices().at("21").status, "1");
  EXPECT_EQ(window.UnreadCount(), 1);
  // Cleared so that the rows checked next come from the second read, after the status was written.
  rows.clear();
  MsgDb_ReadMessages(0, 10, rows);
  for (const MessageRecord& r : rows)
    if (r.msgid == "21") EXPECT_EQ(r.msg_status, "1");
  // Again: the page only.
  window.OnServerRowDoubleClicked(0);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_EQ(window.UnreadCount(), 1);
  // The page itself comes from suitesrv.
  std::filesystem::create_directories(data / "md/notice/U1");
  std::ofstream(data / "md/notice/U1/21.html") << "<html><body>活动内容</body></html>";
  std::string page;
  EXPECT_TRUE(Http_GetUrl(server.url("web") + "/Notice/infoE.aspx?appKey=U1|21", page));
  EXPECT_NE(page.find("活动内容"), std::string::npos);
}

}  // namespace

namespace {

// A mail sink process that lives as long as this object. The destructor stops the child before the
// members are destroyed, so it is no longer writing when its folder is removed.
struct SmtpSink {
  suitetest::TempDir dir;
  pid_t pid = -1;
  int port = 0;
  explicit SmtpSink(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--out", dir.path(), "--ready", dir.path() + "/port"};
    args.insert(args.end(), extra.begin(), extra.end());
    // Returns once the port file is there, so the port can be read on the next line. An unreadable
    // file gives port 0.
    pid = suitetest::StartUntilReady(SMTPSINK_PATH, args, dir.path() + "/port");
    port = std::stoi(plat::ReadWholeFile(dir.path() + "/port").value_or("0"));
  }
  ~SmtpSink() {
    if (pid > 0) plat::StopProcess(pid);
  }
  // Joins what the sink wrote, leaving out its port file. Directory order is unspecified, so
  // callers search and count in the text and do not rely on the order of the files.
  std::string All() const {
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename() != "port") text += plat::ReadWholeFile(e.path().string()).value_or("");
    return text;
  }
};

// The crash hand-off through the program's own services: two users' crash
// mails, the first server refusing the login so the second takes them, the
// file moved whole to crash.txt.bak, the password in no transcript or log.
TEST_F(NotifyhubWindow, CrashedAccountsAreMailedThroughTheSecondServer) {
  SmtpSink refusing({"--refuse-auth"});
  SmtpSink second;
  // The ports are known only once both sinks run, so the file is put together here. It must also
  // exist before Notifyhub_Compose, which is expected to return the account already filled in.
  install.write("config/MailAccount.json",
                R"({"primary": {"host": "127.0.0.1", "port": )" + std::to_string(refusing.port) +
                    R"(, "sender": "monitor@example.com"}, "secondary": {"host": "127.0.0.1", "port": )" +
                    std::to_string(second.port) +
                    R"(, "sender": "monitor2@example.com"}, "login": "monitor", "password": "pa55-secret",
                    "displayName": "监控"})");
  // The doubled and the trailing semicolon leave empty entries that must be skipped: U1 has two
  // recipients, and U2's one makes the three counted below.
  install.write("user/U1/MsgCtrlNotifyList.json", R"({"U1": "a@x.cn;;b@y.cn;"})");
  install.write("user/U2/MsgCtrlNotifyList.json", R"({"U2": "c@z.cn"})");
  // Two user lines with a log line between them. That line must cause no mail, yet move to the
  // .bak file with the rest.
  install.write("system/error/crash.txt", "U1;\n99 2026-12-30 10:00:00 <CrashHandler>:崩溃;\nU2;\n");
  File_SetLogFilePath(kNotifyhubLogFile);  // the program's log, as it writes it
  NotifyhubServices composed = Notifyhub_Compose();
  ASSERT_TRUE(composed.mailAccount);
  // The mail and crash services come from the real composition, and the others stay as the fixture
  // sets them.
  NotifyhubServices s = Services();
  s.startWorkers = false;
  s.mailAccount = composed.mailAccount;
  s.mailSend = composed.mailSend;
  s.recipients = composed.recipients;
  s.takeCrashText = composed.takeCrashText;
  s.outboxPath = composed.outboxPath;
  s.nowMs = [] { return std::int64_t{0}; };
  CNotifyhubDlg window(std::move(s));
  // With the clock at 0 the first crash pass is due after 10 s: 10000 is still too early, 10001
  // runs it.
  EXPECT_FALSE(window.CrashTick(10000));
  EXPECT_TRUE(window.CrashTick(10001));
  EXPECT_FALSE(install.exists("system/error/crash.txt"));
  EXPECT_NE(install.read("system/error/crash.txt.bak").find("<CrashHandler>"), std::string::npos);
  // An empty outbox means that neither mail was left waiting after the first server refused.
  EXPECT_EQ(window.OutboxSize(), 0u);
  const auto rcpts = [&second] {
    const std::string got = second.All();
    std::size_t n = 0;
    for (std::size_t at = 0; (at = got.find("RCPT TO", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // a@x, b@y for U1; c@z for U2 (the sink writes a transcript when its session ends).
  EXPECT_TRUE(suitetest::WaitUntil([&] { return rcpts() == 3; }, std::chrono::seconds(5))) << second.All();
  const std::string got = second.All();
  // The subject is a MIME encoded word: charset gb2312, then B for base64.
  EXPECT_NE(got.find("Subject: =?gb2312?B?"), std::string::npos);
  // The refused login ends that session before a recipient is named, so no one can get the mail
  // twice.
  EXPECT_EQ(refusing.All().find("RCPT TO"), std::string::npos);
  EXPECT_EQ((refusing.All() + got).find("pa55-secret"), std::string::npos);
  // No log or other file the program wrote holds it (the mail lines went to one of them).
  std::string written;
  // MailAccount.json is skipped because it holds the password by design. Finding the mail's log
  // line first shows that the scan really covered the log, which gives the password check its
  // meaning.
  for (const auto& e : std::filesystem::recursive_directory_iterator(install.path()))
    if (e.is_regular_file() && e.path().filename() != "MailAccount.json")
      written += plat::ReadWholeFile(e.path().string()).value_or("");
  EXPECT_NE(written.find("发送邮件 strTitle=U1账号异常退出消息"), std::string::npos) << "the mail's log line";
  EXPECT_EQ(written.find("pa55-secret"), std::string::npos);
  // The log path is process-wide, so it is cleared before this test's folder disappears.
  File_SetLogFilePath("");
}

}  // namespace

namespace {

// New rows another program writes: every one listed (150 of them, more than
// one read's worth), the newest of the pass mailed once to its user.
TEST_F(NotifyhubWindow, NewRowsAreAllListedAndTheNewestMailed) {
  SmtpSink sink;
  install.write("user/U1/MsgCtrlNotifyList.json", R"({"U1": "a@x.cn"})");
  MailAccountSettings account;
  account.primary.host = "127.0.0.1";
  account.primary.port = sink.port;
  account.primary.sender = "m@example.com";
  NotifyhubServices s = Services();
  s.mailAccount = account;
  s.mailSend = [](const MailServer& server, const std::vector<std::string>& to, const std::string& subject,
                  const std::string& body) { return Mail_Send(server, to, subject, body); };
  // An empty string means no recipients, so only U1 can receive mail here.
  s.recipients = [](const std::string& user) { return user == "U1" ? std::string("a@x.cn") : std::string(); };
  s.outboxPath = install / "system/error/mail_outbox";
  CNotifyhubDlg window(std::move(s));
  window.show();
  {
    SQLite other;
    ASSERT_EQ(other.Open(kMsgDbFile), 1);
    // One transaction makes the 150 rows visible at once. Committed singly, they could be spread
    // over several passes, each mailing its own newest row, and the count of one mail below would
    // not hold.
    ASSERT_EQ(other.BeginTransaction(), 1);
    for (int i = 1; i <= 150; ++i)
      ASSERT_EQ(other.ExecuteDML("insert into message (event, level, description, time, userid) "
                                 "values ('通知事件', '0', ?, '2026-12-30 10:00:00', 'U1')",
                                 {"消息" + std::to_string(i)}),
                1);
    ASSERT_EQ(other.CommitTransaction(), 1);
  }
  EXPECT_TRUE(suitetest::WaitForGui([&] { return window.SystemList()->rowCount() == 150; }, 15000))
      << window.SystemList()->rowCount();
  EXPECT_EQ(window.SystemList()->item(0, 0)->text().toStdString(), "消息150") << "the newest at the top";
  EXPECT_TRUE(suitetest::WaitUntil([&] { return sink.All().find("RCPT TO") != std::string::npos; },
                                   std::chrono::seconds(5)));
  const std::string mails = sink.All();
  std::size_t count = 0;
  // The client sends DATA once per message, so these hits count mails, whatever the number of
  // recipients.
  for (std::size_t at = 0; (at = mails.find("C: DATA", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 1u) << "only the newest row of the pass is mailed";
}

}  // namespace

namespace {

// The program's viewer (the composition's showPage) on a page suitesrv
// serves: the text shown, its script neither run nor shown, the dialog
// titled 消息; it closes as any dialog. Screenshot notice_viewer.png.
TEST_F(NotifyhubWindow, TheNoticeViewerShowsThePageAsText) {
  suitetest::SuiteServer server;
  const std::filesystem::path data(server.dataDir());
  std::filesystem::create_directories(data / "md/notice/U1");
  std::ofstream(data / "md/notice/U1/21.html")
      << "<html><body><h3>停机维护</h3><p>周六 9:00 至 12:00 停机维护。</p>"
         "<script>document.body.innerHTML = '脚本改写';</script></body></html>";
  const NotifyhubServices composed = Notifyhub_Compose();
  ASSERT_TRUE(composed.showPage);
  QWidget owner;
  // Copied out inside the timer, because the viewer may be gone once showPage returns.
  std::string shown, title;
  bool pictured = false;
  // The viewer is modal: looked at and closed from inside its own loop.
  QTimer look;
  look.setInterval(50);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* viewer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!viewer) return;
    auto* view = viewer->findChild<QTextBrowser*>();
    // The page may arrive after the dialog opens, so the timer keeps looking until the text is
    // there. The full stop matters: the heading has the same words without it, so a match means
    // that the paragraph has loaded too.
    if (!view || view->toPlainText().indexOf(QString::fromUtf8("停机维护。")) < 0) return;
    shown = view->toPlainText().toStdString();
    title = viewer->windowTitle().toStdString();
    suitetest::SaveScreenshotIn("notifyhub", "notice_viewer", *viewer);
    pictured = true;
    // Stopped first, so that the timer does not act on the dialog again. reject() then ends the
    // modal loop and lets showPage return.
    look.stop();
    viewer->reject();
  });
  look.start();
  // If the text never comes, this closes the dialog after 30 s and pictured stays false. With
  // owner as its context, the timer is dropped when the test ends sooner.
  QTimer::singleShot(30000, &owner, [] {
    if (QWidget* viewer = QApplication::activeModalWidget()) viewer->close();  // never hang the test
  });
  // Blocks until the dialog closes, so both timers have to be set up before this call.
  composed.showPage(&owner, server.url("web") + "/Notice/infoE.aspx?appKey=U1|21");
  // Checked first, since an empty text would pass the script check below without proving anything.
  ASSERT_TRUE(pictured) << "the page never showed";
  EXPECT_EQ(title, "消息");
  EXPECT_NE(shown.find("周六 9:00 至 12:00 停机维护。"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("脚本改写"), std::string::npos) << "the script ran or showed: " << shown;
}

}  // namespace
