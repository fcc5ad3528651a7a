/*
 * Decides whether the program may start, runs its start steps in order, and spells amounts of
 * money in Chinese. InitInstance splits the launch argument, turns away a start without an
 * accepted user or with another instance running, and then goes through the injected steps up to
 * the window. Replay_CapitalTip converts the edit text to a whole number, which NumToChinese
 * spells in groups of four digits with the help of NumToChineseSection.
 */
#include "tickreel/logic/replay_startup.h"

#include <cmath>
#include <limits>
#include <utility>

#include "foundation/program_instance.h"
#include "foundation/text.h"

namespace {

constexpr const char* kDigits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr const char* kPlaceUnits[4] = {"", "十", "百", "千"};
// Indexed by group of four decimal places, so entry 1 stands for 10^4, entry 2 for 10^8 and entry
// 3 for 10^12.
constexpr const char* kGroupUnits[4] = {"", "万", "亿", "万亿"};
// The largest value the four group units spell.
constexpr std::int64_t kLargestSpelled = 9'999'999'999'999'999;

}  // namespace

bool Replay_IsAcceptedUserId(const std::string& userId) { return Program_IsAcceptedUserId(userId); }

// The fields are separated by "|" and the first one alone decides acceptance. The fields are kept
// even when the user is refused.
ReplayLaunch Replay_ReadLaunchArgument(const std::string& argument) {
  ReplayLaunch launch;
  if (argument.empty()) return launch;
  Str_Split("|", argument, launch.fields);
  if (!launch.fields.empty() && Replay_IsAcceptedUserId(launch.fields[0])) {
    launch.userId = launch.fields[0];
    launch.accepted = true;
  }
  return launch;
}

std::string Replay_LoginText(const std::string& displayName) { return "请登录" + displayName + "！"; }

std::string Replay_InstanceName(bool spEdition) { return spEdition ? "tickreel_Sp" : "tickreel"; }

std::string Replay_RaiseNotice(const std::string& userId) { return Program_RaiseNotice(userId); }

bool Replay_NoticeRaises(const std::string& notice, const std::string& ownUserId) {
  return Program_NoticeRaises(notice, ownUserId);
}

std::string Replay_WindowTitle(const std::string& caption, const std::string& userId) {
  return userId.empty() ? caption : caption + "-" + userId;
}

void NumToChineseSection(std::uint32_t value, std::string& out) {
  out.clear();
  if (value > 9999) value = 9999;  // one group: four places
  // Starting as true keeps trailing zeros silent, and a run of inner zeros is spoken once: 1050
  // gives 一千零五十 and 1005 gives 一千零五.
  bool lastWasZero = true;
  int place = 0;
  while (value > 0) {
    const std::uint32_t digit = value % 10;
    if (digit == 0) {
      if (!lastWasZero) {
        lastWasZero = true;
        out.insert(0, kDigits[0]);
      }
    } else {
      lastWasZero = false;
      out.insert(0, std::string(kDigits[digit]) + kPlaceUnits[place]);
    }
    ++place;
    value /= 10;
  }
  // Applies to a group of exactly 10, so 100000 reads 十万, while 11 stays 一十一.
  if (out == "一十") out = "十";
}

// A negative value never enters the loop and gives an empty text.
void NumToChinese(std::int64_t value, std::string& out) {
  out.clear();
  if (value == 0) {
    out = kDigits[0];
    return;
  }
  // Keeps the number within four groups, so groupIndex cannot run past kGroupUnits.
  if (value > kLargestSpelled) value = kLargestSpelled;
  int groupIndex = 0;
  bool needsZero = false;
  std::string section;
  while (value > 0) {
    const auto group = static_cast<std::uint32_t>(value % 10000);
    if (needsZero) out.insert(0, kDigits[0]);
    NumToChineseSection(group, section);
    // An empty group gets no unit, otherwise 100000005 would name 万 between 一亿 and 零五.
    if (group != 0) section += kGroupUnits[groupIndex];
    out.insert(0, section);
    // A group below 1000 has an empty leading place, which the next higher group must mark: 10005
    // gives 一万零五. For the highest group the loop ends first, so no 零 leads the text.
    needsZero = group < 1000 && group != 0;
    value /= 10000;
    ++groupIndex;
  }
}

std::string Replay_CapitalTip(const std::string& editText) {
  const double number = Str_ToDouble(editText);
  std::int64_t whole = 0;
  // 2^63 as a double: the first value that no longer fits.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // Range and NaN are settled before the cast, which is undefined for values an int64 cannot hold.
  // A fraction is cut, so 1234.9 is spelled as 1234.
  if (std::isnan(number)) whole = 0;
  else if (number >= kTwoTo63) whole = std::numeric_limits<std::int64_t>::max();
  else if (number < -kTwoTo63) whole = std::numeric_limits<std::int64_t>::min();
  else whole = static_cast<std::int64_t>(number);
  std::string text;
  NumToChinese(whole, text);
  return text;
}

CTickreelApp::CTickreelApp(Steps steps) : m_steps(std::move(steps)) {}

// Returns false on every path, even after a normal run, because runWindow has already returned by
// then; the outcome is in m_exitStatus.
bool CTickreelApp::InitInstance() {
  const std::string argument = m_steps.readArgument();
  const ReplayLaunch launch = Replay_ReadLaunchArgument(argument);
  if (!launch.accepted) {
    m_steps.showLoginBox(Replay_LoginText(m_steps.displayName()));
    m_exitStatus = 1;
    return false;
  }
  m_userId = launch.userId;
  // Comes before the steps below, so a second start for the same user leaves without touching
  // settings, log or trading.
  if (!m_steps.singleInstance(m_userId)) {
    m_exitStatus = kProgramOtherInstanceStatus;
    return false;
  }
  m_steps.setUserId(m_userId);
  m_steps.fileSettingInit();
  m_steps.needToUpdateFile();
  m_steps.setDataServers(Program_TickServerPort(kReplayTickServerPort));
  m_steps.goodsDataInit();
  m_steps.klineInit();
  m_steps.readAccountInfoInit();
  m_steps.resetLog(kReplayLogFile);
  m_steps.setLogPath(kReplayLogFile);
  m_steps.tradeInit(kReplayStartEnvironment);
  m_steps.pmInit(kReplayHostOwner);
  m_steps.modalLock();
  m_exitStatus = m_steps.runWindow(m_userId);
  return false;
}
