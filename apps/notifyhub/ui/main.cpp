// notifyhub: the message centre in the tray. `notifyhub` (no argument; our
// options --dir, --screenshot FILE, --drive FILE, --notice-interval MS, --help). One instance per edition: a second
// start brings the first's window forward and ends. The terminal names its
// user and asks it to close on the per-user socket under the window's title.
#include <QApplication>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>

#include "compose.h"
#include "foundation/crash.h"
#include "foundation/foundation.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/program_instance.h"
#include "foundation/programs.h"
#include "foundation/text.h"
#include "platform/cli.h"
#include "platform/ipc.h"
#include "ui/program_main.h"

#if defined(__SANITIZE_ADDRESS__)
// Read by LeakSanitizer in address-sanitizer builds: leaks whose call stack passes through
// libfontconfig are left out of the report, so the exit status reflects the program's own leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

// The order of steps carries the logic: options first, then the instance check, and after it the
// steps that touch the shared log and store. Locals are destroyed in reverse, so the window goes
// before the Qt program object and the instance object outlives both.
int main(int argc, char** argv) {
  CLI::App app{"The message centre: keeps the suite's messages, lists them in two tabs, pops important ones up\n"
               "and lives in the tray. Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs off screen.",
               "notifyhub"};
  plat::SetUpCommandLine(app);
  std::string dir;
  app.add_option("--dir", dir, "the installation (default: the program's folder)")->type_name("DIR");
  std::string screenshot;
  app.add_option("--screenshot", screenshot,
                 "write a picture of the window once shown (and of the popup beside it, FILE's name + \"_popup\"),\n"
                 "then end")
      ->type_name("FILE");
  std::string drive;
  app.add_option("--drive", drive,
                 "replay the steps of FILE into the message centre's windows (the user's own file, mode 0600); a\n"
                 "step that times out ends the program with status 3")
      ->type_name("FILE");
  std::int64_t noticeInterval = NoticePoller::kIntervalMs;
  app.add_option("--notice-interval", noticeInterval,
                 "ask the business server for the users' notices every MS milliseconds, the first time that long\n"
                 "after start (default 300000, five minutes)")
      ->type_name("MS")
      ->check(CLI::Range(std::int64_t{1000}, std::int64_t{86400000}));
  bool testMessage = false;
  app.add_flag("--test-message", testMessage, "store a test message of level 2 once started (it pops up)");
  app.footer("Exit status: 0 after the program ended, or when the edition's message centre runs already (its\n"
             "window comes forward); 1 a picture that could not be written; 2 misuse; 3 a drive step that timed out;\n"
             "4 a start with --drive while the edition's message centre runs already (the drive did not run).");
  // A value here means the run is over (help shown or misuse), and it becomes the exit status
  // before the installation is touched.
  if (const auto status = plat::ParseCommandLine(app, argc, argv)) return *status;
  if (const auto status = Ui_UseDirAndPicture(app, dir, screenshot)) return *status;

  Error_InitCrashHandler(kNotifyhubCrashModule);
  Sys_InitProcess();
  ProgramInstance instance(Notifyhub_InstanceName(), "");
  const std::string log = File_GetInstallDir() + kNotifyhubLogFile;
  const UiProgram qt(argv[0], "notifyhub", true);
  NotifyhubServices services = Notifyhub_Compose();
  services.noticeIntervalMs = noticeInterval;
  // A second start stops here, before the log is reset and the store opened, so it leaves the
  // running centre's log alone. The raise code goes to the socket named by the title, where the
  // first instance's receiver thread turns it into ShowOnTop.
  if (!instance.First()) {
    plat::IpcSend(services.title, kProgramRaiseCode, "");
    return Ui_StartEndStatus(app, kProgramOtherInstanceStatus, drive, "message centre");
  }
  // The error_code overload does not throw; a folder that cannot be made does not stop the start.
  std::error_code ec;
  std::filesystem::create_directories(File_GetInstallDir() + "system/error", ec);
  File_ResetDebugLog(kNotifyhubLogFile);  // a path below the installation, as the log's own
  File_SetLogFilePath(kNotifyhubLogFile);
  Log_Default("CNotifyhubApp::InitInstance", "消息中心启动\r\n");
  DrivePlayer player;
  if (const auto status = Ui_StartDrive(app, player, drive, log)) return *status;
  File_Init(nullptr);  // the server table: the business host of the probe and the notice links

  // Opened before the window is built, because its constructor trims and reads the store. A
  // failure is logged and the start goes on.
  if (MsgDb_Open("") != 1)
    Log_Default("CNotifyhubApp::InitInstance", "消息库打开失败：%s\r\n", (File_GetInstallDir() + kMsgDbFile).c_str());
  CNotifyhubDlg window(services);
  std::string error;
  auto listener = plat::IpcListener::Listen(services.title, error);
  if (listener)
    Log_Default("CNotifyhubApp::InitInstance", "接收终端的消息：%s\r\n", services.title.c_str());
  else
    Log_Default("CNotifyhubApp::InitInstance", "无法接收终端的消息：%s %s\r\n", services.title.c_str(), error.c_str());
  // Starts false when there is no listener, so the thread below ends at once, never dereferences
  // the null pointer and can still be joined.
  std::atomic<bool> listening{listener != nullptr};
  std::thread notices([&] {
    while (listening) {
      // The 200 ms limit is what lets the loop look at `listening` again: without it an idle
      // socket would keep the join at the end waiting.
      const auto notice = listener->Receive(std::chrono::milliseconds(200));
      if (!notice) continue;
      // Runs on the receiver thread. The three window methods queue their work to the window's
      // thread, so no widget is touched from here; other codes are dropped.
      if (notice->code == kMsgCenterUserNotice) window.OnUserNotice(Str_GbkToUtf8(notice->bytes));
      if (notice->code == kMsgCenterCloseRequest) window.RequestQuit();
      if (notice->code == kProgramRaiseCode) window.ShowOnTop();
    }
  });
  window.show();
  // Stored at about 200 ms, found by the poller within roughly 100 ms and taken by the next
  // one-second tick: about 1300 ms at the latest, well before the picture at 2500 ms.
  if (testMessage)
    QTimer::singleShot(200, &window, [] { MsgDb_AddMessage("通知事件", "消息中心测试消息", "", 2); });
  bool pictureFailed = false;
  // With a test message, after the poller and the one-second take showed it.
  Ui_PictureOnceShown(window, screenshot, testMessage ? 2500 : 300, pictureFailed, [&] {
    if (CMsgWindow* popup = window.Popup()) {
      const std::filesystem::path file(screenshot);
      // Keeps folder and extension: "out/shot.png" gives "out/shot_popup.png". Without a popup
      // only the window's picture is written.
      const std::string beside = (file.parent_path() / (file.stem().string() + "_popup" + file.extension().string())).string();
      if (!popup->grab().save(QString::fromStdString(beside), "PNG")) pictureFailed = true;
    }
    window.RequestQuit();
  });
  window.exec();
  // Cleared before the join, which would otherwise never return. The join has to come while
  // `window` still exists, since the thread calls it by reference.
  listening = false;
  notices.join();
  if (pictureFailed) {
    plat::PrintError(app, "could not write the picture " + screenshot);
    return 1;
  }
  return 0;
}
