// The replay program's start-up without a window: the launch argument the
// terminal passes, the user id check, the single-instance names and the raise
// notice, the title, the Chinese numerals of the capital tooltip, and
// CTickreelApp, the start-up sequence with each step a seam (compose.cpp of
// the program installs the real steps, tests record them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The window's caption (its title is the caption, "-" and the user id).
inline constexpr const char* kReplayCaption = "dizazidi";
// The replay's log, relative to the installation folder.
inline constexpr const char* kReplayLogFile = "system/error/trainning.txt";
// The tick-data server's port the replay uses for all three server entries, unless
// the setting "TickServerPort" names another.
inline constexpr const char* kReplayTickServerPort = "9018";
// The trading core's environment value at start (none chosen yet).
inline constexpr int kReplayStartEnvironment = 3;
// The strategy host's owner name.
inline constexpr const char* kReplayHostOwner = "main";

// The launch argument: "|"-joined fields, the user id first; the further
// fields (server addresses, "&&&" for blanks) are not read.
struct ReplayLaunch {
  std::vector<std::string> fields;
  std::string userId;  // field 0; empty when the argument is empty or the id refused
  bool accepted = false;  // a user id that may name folders and titles
};
ReplayLaunch Replay_ReadLaunchArgument(const std::string& argument);

// A user id the suite accepts: 1 to 64 of A-Z a-z 0-9 "_" "." "@" "-", and
// no "..".
bool Replay_IsAcceptedUserId(const std::string& userId);

// The log-in request: "请登录" + the product's display name + "！".
std::string Replay_LoginText(const std::string& displayName);

// The single-instance lock and notice socket name of an edition: "tickreel"
// or "tickreel_Sp" for the foreign-futures edition.
std::string Replay_InstanceName(bool spEdition);
// The notice a second start sends: "raise <user>".
std::string Replay_RaiseNotice(const std::string& userId);
// True when a notice asks this instance (running for `ownUserId`) to come
// forward: only "raise " followed by exactly its own user id.
bool Replay_NoticeRaises(const std::string& notice, const std::string& ownUserId);

// The window title: caption + "-" + user id; the bare caption without one.
std::string Replay_WindowTitle(const std::string& caption, const std::string& userId);

// The Chinese numerals of one group of four digits (0 to 9999; 0 gives "").
void NumToChineseSection(std::uint32_t value, std::string& out);
// The Chinese numerals of a whole number: 0 零, 1000000 一百万; a negative
// value gives "". Values of 10^16 and more are clamped to 10^16 - 1 (the
// group units end at 万亿).
void NumToChinese(std::int64_t value, std::string& out);
// The capital edit's tooltip: its text read as a number (Str_ToDouble),
// truncated to a whole number (clamped into the 64-bit range; a text that is
// no number reads 0) and spelled out with NumToChinese.
std::string Replay_CapitalTip(const std::string& editText);

// CTickreelApp: the start-up of the replay program, in this order: read the
// argument; an empty one (or a refused user id): the log-in box, exit 1;
// split it, field 0 the user; the single-instance check; SetUserId;
// UI_FileSettingInit; UI_NeedToUpdateFile; the tick, quote and history
// server entries; Goods_Data_Init; Kline_Init; ReadAccuntInfoInit; the log
// reset; the log path; Trade_Init (environment 3); Pm_Init ("main", the
// built-in table); Modal_Lock; the window, run modally.
class CTickreelApp {
 public:
  struct Steps {
    std::function<std::string()> readArgument;
    std::function<void(const std::string& text)> showLoginBox;
    std::function<std::string()> displayName;
    // True: this is the edition's one instance (keeps its lock); false: another
    // runs (it was asked to come forward), this start ends.
    std::function<bool(const std::string& userId)> singleInstance;
    std::function<void(const std::string& userId)> setUserId;
    std::function<void()> fileSettingInit;
    std::function<void()> needToUpdateFile;
    // The three server entries to the tick-data server setting, port 9018.
    std::function<void(const std::string& port)> setDataServers;
    std::function<void()> goodsDataInit;
    std::function<void()> klineInit;
    std::function<void()> readAccountInfoInit;
    std::function<void(const std::string& logFile)> resetLog;
    std::function<void(const std::string& logFile)> setLogPath;
    std::function<void(int environment)> tradeInit;
    std::function<void(const std::string& owner)> pmInit;
    std::function<void()> modalLock;
    // Creates the window and runs it until it closes: the program's status.
    std::function<int(const std::string& userId)> runWindow;
  };

  explicit CTickreelApp(Steps steps);

  // Runs the start-up and the window; always false (the program ends when the
  // window closes). ExitStatus tells how it ended.
  bool InitInstance();
  // 0 after the window closed; 1 for the log-in box (no argument, a refused
  // user id); kProgramOtherInstanceStatus when another instance took the start.
  int ExitStatus() const { return m_exitStatus; }
  const std::string& UserId() const { return m_userId; }

 private:
  Steps m_steps;
  std::string m_userId;
  int m_exitStatus = 0;
};
