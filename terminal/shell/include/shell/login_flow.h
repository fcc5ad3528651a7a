// The login window's logic without widgets: the checks of a login attempt in
// their order, the user's marker files and folders, the disclaimer status,
// the pre-loader and the loader threads.
//
// The window (login_window.h) reads the inputs, calls Check, shows the
// refusal's message and then runs Accept; it starts the pre-loader when it
// opens and the loader once the disclaimer was accepted. Everything that
// reaches a server, another process or the trading logic comes in as a
// service, so a test drives the whole road with fakes or with suitesrv.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// Codes of the last login check (CQRXLoaderDlg::m_nLoginStep).
enum LoginStep : int {
  kLoginStepReady = 0,          // the button is enabled again after a refusal
  kLoginStepPassed = 1,         // every check passed
  kLoginStepServerTrue = 2,     // the login server answered "True"
  kLoginStepRefused = 3,        // refused or not verifiable
  kLoginStepLocal = 4,          // already running in a terminal of this computer
  kLoginStepElsewhere = 5,      // the login service reports the account logged in
  kLoginStepNoName = 6,         // name empty, or not a plain account name
  kLoginStepNoPassword = 7,     // password empty
  kLoginStepForeignPrefix = 8,  // not allowed in the foreign-futures edition
};

// The most of a login answer read: 1 MiB (a longer one is no answer).
inline constexpr std::size_t kLoginAnswerBytes = std::size_t{1} << 20;

// What the flow asks of the world; an empty member takes the system's own.
struct LoginFlowServices {
  // The login request; true with the reply text when one came back. Default:
  // Http_GetUrl within kLoginAnswerBytes (its own log never carries the
  // address's query).
  std::function<bool(const std::string& url, std::string& reply)> httpGet;
  // The login report (kind 1) for the user; its "login" or -1. Default:
  // User_ReportLoginStatus with UI_BrandAppName.
  std::function<int(const std::string& userId)> reportLogin;
  // Pids of running processes with this program file name. Default:
  // plat::FindProcessesByName.
  std::function<std::vector<pid_t>(const std::string& name)> findProcesses;
  // The foreign-futures edition. Default: Sys_IsSpProgram.
  std::function<bool()> foreignEdition;
  // The business web server's "host" or "host:port" (port left out when 80).
  // Default: File_GetSeverValue kind 1.
  std::function<std::string()> loginHost;
  // The pre-load: default account registration, contract data, server
  // addresses. Default: SetUserId with GetDefaultAccount, Goods_Data_Init,
  // QrxMqttAndHisServerInit.
  std::function<void()> preLoad;
  // The login-time initialisation of the trading logic (LoginPreInit); the
  // program wires it, an empty one does nothing.
  std::function<bool()> preInit;
  // The restore of the user's cloud configuration. Default:
  // ConfigCloud(user, password).DownLoadServerCfg.
  std::function<bool(const std::string& userId, const std::string& password)> cloudRestore;
  // The window's background work beside the pre-load, on a thread of its
  // own: the previous run's crash reports (default Error_UploadCrashReports)
  // and the server time (default NTP_InitSystemTime).
  std::function<void()> crashReports;
  std::function<void()> serverTime;
};

// One refusal or pass of LoginFlow::Check.
struct LoginCheckResult {
  enum class Focus { kNone, kAccount, kPassword, kPasswordSelected };
  int code = kLoginStepPassed;
  std::string message;  // the message box's text, "" when passed
  std::string caption;  // its title
  bool systemModal = false;  // the refusal of the login server: over every window
  Focus focus = Focus::kNone;
  bool passed() const { return code == kLoginStepPassed || code == kLoginStepServerTrue; }
};

// The marker paths of a user: <install>/system/user/<user>/login_stat.mark and pid.txt.
std::string Login_GetMarkFilePath(const std::string& userId);
std::string Login_GetPidFilePath(const std::string& userId);
// Write the empty marker and the pid file (our pid); false when not written.
bool Login_WriteMarkFile(const std::string& userId);
bool Login_WritePidFile(const std::string& userId);

// True for a name of letters, digits, "_" and "-" only (not empty).
bool Login_IsAllowedAccountName(const std::string& name);

// The disclaimer's acceptance: "DisclaimerStatus" of config/sysset.json, read
// from the file each time (0 when missing or not a number); the write keeps
// the file's other members and creates it as "{}" first when missing.
int Disclaimer_GetStatus();
bool Disclaimer_SetStatus(int status);

class LoginFlow {
 public:
  explicit LoginFlow(LoginFlowServices services = {});
  // Waits for the threads it started.
  ~LoginFlow();
  LoginFlow(const LoginFlow&) = delete;
  LoginFlow& operator=(const LoginFlow&) = delete;

  // The checks of one attempt in order: edition prefix, name, account name
  // form, password, local login (pid.txt), the login request, the remote
  // login. `userName` is trimmed here, the password taken as typed. Nothing
  // is written to disk before every check passed. Window thread; blocks for
  // the request (6 s per attempt at most).
  LoginCheckResult Check(const std::string& userName, const std::string& password);

  // After a passed check: the process-wide user id, login_stat.mark, the
  // folders user/<id> and system/user/<id> (a zero-byte userformula.db there
  // deleted), the login history and pid.txt. False with the
  // reason logged when a file could not be written.
  bool Accept(const std::string& userName, const std::string& password, int serverIndex,
              const std::string& version, const std::string& buildText);

  // The login request's reply: kLoginStepServerTrue, or kLoginStepRefused
  // with `error` "" (refused) or the unverifiable text, which quotes the
  // answer's head (Prompt_QuoteOutsideText: 200 characters, no control
  // characters); the whole answer, up to kLoginAnswerBytes, is logged.
  int CheckLoginRequest(const std::string& userName, const std::string& password, std::string& error);

  // Starts the pre-loader thread and the background thread (crash reports,
  // server time) once; PreLoadDone is true when the pre-load ended, Idle when
  // both threads ended.
  void StartPreLoad();
  bool Idle() const { return m_preLoadDone.load() && m_backgroundDone.load(); }
  bool PreLoadDone() const { return m_preLoadDone.load(); }
  // Waits until the pre-loader ended or `limitMs` passed; true when ended.
  bool WaitPreLoad(int limitMs);

  // Starts the loader thread: waits for the pre-loader (returns early,
  // calling nothing more, once Cancel was called), runs preInit, calls
  // `onUpdating` (from the loader thread) and the cloud restore, then sets
  // LoginSucceeded and calls `onDone` from the loader thread. The callbacks
  // must only queue work for the window thread.
  void StartLoader(const std::string& userId, const std::string& password, std::function<void()> onUpdating,
                   std::function<void()> onDone);
  bool LoginSucceeded() const { return m_loginSucceeded.load(); }
  // The window went: a loader still waiting for the pre-loader does nothing more.
  void Cancel();

 private:
  bool ForeignEdition() const;

  LoginFlowServices m_services;
  std::atomic<bool> m_preLoadDone{true};
  std::atomic<bool> m_preLoadStarted{false};
  std::atomic<bool> m_backgroundDone{true};
  std::atomic<bool> m_loginSucceeded{false};
  std::atomic<bool> m_cancelled{false};
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::thread m_preLoader;
  std::thread m_background;
  std::thread m_loader;
};
