// One instance of a satellite program (the replay, the evaluation program)
// per edition on the computer: a lock file ("<name>.lock") in the user's
// runtime folder in place of a named mutex, and the edition's notice socket.
// A second start sends "raise <user>" and ends; the first comes forward only
// when that user is exactly its own, so a start by u1 never brings u10's
// window up. A close request (code 1) asks the running window to close.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plat {
class IpcListener;
class SingleInstanceLock;
}  // namespace plat

// The notice codes of a satellite program's socket (those every main window answers).
inline constexpr std::int32_t kProgramCloseCode = 1;
inline constexpr std::int32_t kProgramRaiseCode = 2;

// A user id the suite accepts (it names folders, titles and requests): 1 to
// 64 of A-Z a-z 0-9 "_" "." "@" "-", and no "..".
bool Program_IsAcceptedUserId(const std::string& userId);
// The notice a second start sends: "raise <user>".
std::string Program_RaiseNotice(const std::string& userId);
// True when a notice asks the instance running for `ownUserId` to come
// forward: only "raise " followed by exactly its own user id.
bool Program_NoticeRaises(const std::string& notice, const std::string& ownUserId);

// The launch argument the terminal gives a satellite program: "user|mqtt
// host|mqtt port|history host|history port" split at "|" (fields beyond the
// fifth ignored, "&&&" not turned back into blanks).
struct ProgramLaunch {
  std::vector<std::string> fields;  // always five, missing ones empty
  std::string userId;               // field 0 when accepted
  bool accepted = false;            // a user id that may name folders and titles
  // The server pairs to take (empty host: left as configured); a pair whose
  // host or port is no address is dropped and named in `problems`.
  std::string mqttHost, mqttPort, hisHost, hisPort;
  std::vector<std::string> problems;
};
ProgramLaunch Program_ReadLaunchArgument(const std::string& argument);
// The problem of one server field pair ("" when it is usable): a host of
// letters, digits, "." and "-" (no ":" or blank), a port 1 to 65535.
std::string Program_ServerFieldProblem(const std::string& what, const std::string& host, const std::string& port);
// The market type of a user id: "1" for one starting with K or F, "0" for a
// digit, A, M or B (or no id), any other first letter passed on as it is.
std::string File_GetUserMarketType(const std::string& userId);
// The log-in request: "请登录" + the product's display name + "！".
std::string Program_LoginText(const std::string& displayName);
// A main window's title: caption + "-" + user id; the bare caption without one.
std::string Program_WindowTitle(const std::string& caption, const std::string& userId);
// The folder of the single-instance locks and notice sockets: the user's
// runtime folder, else the installation's system/temp (made; never none, so a
// start without a runtime folder is not taken for a second one).
std::string Program_RuntimeDir();

// The first steps of a satellite program's start, each a seam (its
// compose.cpp installs the real ones, tests record them).
struct ProgramStartSteps {
  std::function<std::string()> readArgument;
  std::function<void(const std::string& text)> showLoginBox;
  std::function<std::string()> displayName;
  std::function<void()> fileSettingInit;
  // True: this is the edition's one instance (keeps its lock); false: another
  // runs (it was asked to come forward), this start ends.
  std::function<bool(const std::string& userId)> singleInstance;
  std::function<void(const std::string& logFile)> resetLog;
  std::function<void(const std::string& logFile)> setLogPath;
  std::function<void(const std::string& userId, const std::string& credential, const std::string& version)>
      setUserId;
  std::function<void(const std::string& host, const std::string& port)> setTickServer;
  std::function<void(const std::string& mqttHost, const std::string& mqttPort, const std::string& hisHost,
                     const std::string& hisPort)>
      setServers;
  // One message naming a server field that was refused.
  std::function<void(const std::string& text)> tellServerProblem;
};

// The tick server's port beside field 1's address: the setting
// "TickServerPort" of config/sysset.json when it is a port number, else
// `builtin` (the programs' 9018).
std::string Program_TickServerPort(const char* builtin);

// How a program's start goes on after those steps.
enum class ProgramStartEnd { Go, LoginBox, OtherInstance };
// The exit status a program's start object gives when the edition runs
// already (it was asked to come forward). The program's main turns it into 0
// for a person's second start and keeps it, with a message, for a start that
// was to replay a drive file: that drive never ran.
inline constexpr int kProgramOtherInstanceStatus = 4;
struct ProgramStartNames {
  const char* logFile;    // reset (after the instance check) and made the log
  const char* version;    // told the contract-information service
  const char* tickPort;   // the tick server's port beside field 1's address
  // The tick server from field 1 also when it is empty (else only a quote host taken).
  bool tickFromEmptyField = false;
};
// Runs them in order: the argument read, an empty one or a refused user id:
// the log-in box (LoginBox); the settings; the single-instance check (another
// instance: OtherInstance, the log untouched); the log reset and path; the
// user id; each refused server field told; the tick server; the quote and
// history servers. `launch` holds the argument read.
ProgramStartEnd Program_RunStartSteps(const ProgramStartSteps& steps, const ProgramStartNames& names,
                                      ProgramLaunch& launch);

class ProgramInstance {
 public:
  // Takes the lock `name` + ".lock" in `folder` (the shared runtime folder
  // when empty; nothing is taken when there is none).
  ProgramInstance(std::string name, std::string userId, std::string folder = {});
  ~ProgramInstance();
  ProgramInstance(const ProgramInstance&) = delete;
  ProgramInstance& operator=(const ProgramInstance&) = delete;

  // True when this is the edition's one instance.
  bool First() const;
  const std::string& Name() const { return m_name; }
  // A second start: sends "raise <user>" to the first instance, waiting up
  // to `wait` for its socket (it may still be starting). False when nobody took it.
  bool AskFirstToRaise(std::chrono::milliseconds wait = std::chrono::seconds(3));
  // The first instance: listens on the edition's socket; `onRaise` runs on the
  // listener's thread for each raise that names this instance's user exactly,
  // `onClose` (when set) for each close request; other notices are dropped.
  // False with `error` when it cannot listen.
  bool Listen(std::function<void()> onRaise, std::string& error, std::function<void()> onClose = {});

 private:
  std::string m_name;
  std::string m_userId;
  std::string m_folder;
  std::unique_ptr<plat::SingleInstanceLock> m_lock;
  std::unique_ptr<plat::IpcListener> m_listener;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
