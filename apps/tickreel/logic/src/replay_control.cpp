/*
 * Decides what the replay window's controls may do and carries it out through `m_port`, which
 * supplies the window's values, the boxes and the engine. The free functions at the top are pure
 * rules for day texts, cycle limits, drawing codes and the saved line. The controller applies
 * them: a start passes `CheckStart`, which also stores the capital, then locks the controls,
 * resets trading, prepares the charts and starts the engine. `m_line` keeps the settings of that
 * start, so closing the window can rewrite the speed alone.
 */
#include "tickreel/logic/replay_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Uses local time. Year first and zero-padded fields make the texts sort in date order, which
// `CheckStart` relies on; the form without dashes goes to the engine.
std::string Replay_DayText(std::int64_t time, bool dashes) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, dashes ? "%04d-%02d-%02d" : "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday);
  return text;
}

int Replay_UnitSeconds(int unitIndex) {
  switch (unitIndex) {
    case 0: return 1;
    case 1: return 60;
    case 2: return 3600;
    case 3: return 86400;
    default: return 0;
  }
}

// An empty result means the cycle is allowed. Seconds must be a multiple of 5 from 5 to 60: 45
// passes, 7 fails on the remainder and 65 on the upper limit.
std::string Replay_CycleProblem(int count, int unitSeconds) {
  switch (unitSeconds) {
    case 1: return count % 5 == 0 && count >= 5 && count <= 60 ? "" : kTextCycleSeconds;
    case 60: return count >= 1 && count <= 120 ? "" : kTextCycleMinutes;
    case 3600: return count >= 1 && count <= 3 ? "" : kTextCycleHours;
    case 86400: return count == 1 ? "" : kTextCycleDays;
    default: return "";
  }
}

ReplayCycleSpin Replay_CycleSpin(int unitIndex) {
  switch (unitIndex) {
    case 0: return {5, 1, 60, 5};
    case 1: return {1, 1, 120, 1};
    case 2: return {1, 1, 3, 1};
    default: return {1, 1, 1, 1};
  }
}

ReplayDrawChoice Replay_DrawChoice(int t) {
  static constexpr int kVariants[] = {100, 103, 101, 102, 105, 104};
  if (t >= 0 && t <= 19) return {ReplayDrawChoice::Tool, t + 1, 0};
  if (t == 20) return {ReplayDrawChoice::EraseOne, 0, 0};
  if (t == 21) return {ReplayDrawChoice::ClearFocused, 0, 0};
  // Six codes share tool 23 and differ only in the variant: 24 gives index 2, so variant 101.
  if (t >= 22 && t <= 27) return {ReplayDrawChoice::Tool, 23, kVariants[t - 22]};
  return {};
}

// The field order is the file format: capital, start, end, count, unit index, speed. "%.0f" writes
// the doubles without decimals or exponent, so a capital of 1000000 starts the line as "1000000/".
std::string Replay_SettingsLine(double capital, double start, double end, int count, int unit, int speed) {
  char text[256];
  std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f/%d/%d/%d", capital, start, end, count, unit, speed);
  return text;
}

// Replaces what follows the last "/": "9/8/7/5/1/30" with speed 70 becomes "9/8/7/5/1/70". A line
// without "/" becomes the speed alone. The speed is capped at 100 but has no lower limit here.
std::string Replay_LineWithSpeed(const std::string& line, int speed) {
  // Split on "/" gives at least one field for any line but the empty one.
  if (line.empty()) return "";
  const std::size_t last = line.rfind('/');
  const std::string head = last == std::string::npos ? "" : line.substr(0, last + 1);
  return head + std::to_string(std::min(speed, 100));
}

// Two panes on the same contract give one entry, and the entries keep the pane order.
void ReplayController::RefreshContractChoices() {
  m_choices.clear();
  for (const ReplayChartPane& pane : m_port.ChartPanes()) {
    std::string text = pane.name + "    " + pane.code;
    if (std::find(m_choices.begin(), m_choices.end(), text) == m_choices.end()) m_choices.push_back(std::move(text));
  }
}

bool ReplayController::StartReplay() {
  RefreshContractChoices();
  m_bContractChanged = true;
  m_currentCode = m_port.FocusedChartCode();
  m_currentName = m_currentCode.empty() ? "" : m_port.ContractName(m_currentCode);
  // Must come before `ResetTrading` and the settings line, as it sets `m_dCapital`. A refusal
  // returns before anything is locked or started, though the contract choices and the current
  // contract are already refreshed.
  if (!CheckStart()) return false;
  const std::int64_t start = m_port.StartPicker();
  const std::int64_t end = m_port.EndPicker();
  m_port.SetLocked(true);
  m_port.ClearFocusedDrawings();
  std::vector<std::string> codes;
  // One code per pane in pane order; a contract shown twice is passed twice, unlike in the choice
  // list.
  for (const ReplayChartPane& pane : m_port.ChartPanes()) codes.push_back(pane.code);
  m_port.ResetTrading(m_dCapital);
  const int speed = m_port.Speed();
  // The K-line panes are ready before the first tick: their history is in
  // and they take the replay's bars from its first tick on.
  m_port.PrepareCharts(start);
  m_port.SetStrategiesRunMode(2);
  m_port.EngineStart(codes, Replay_DayText(start, false), Replay_DayText(end, false), speed);
  int dayCount = 0, daysSent = 0;
  // Read after `EngineStart`, so the progress bar gets the day count of this run.
  m_port.EngineProgress(dayCount, daysSent);
  m_port.SetProgress(0, dayCount, daysSent);
  m_port.SetProgressTimer(true);
  m_line = Replay_SettingsLine(m_dCapital, static_cast<double>(start), static_cast<double>(end),
                               std::atoi(m_port.CycleCountText().c_str()), m_port.CycleUnitIndex(), speed);
  m_port.SaveSettingsLine(m_line);
  m_port.RefreshFundPanel();
  return true;
}

bool ReplayController::CheckStart() {
  const std::int64_t start = m_port.StartPicker();
  // The days compared as texts: the end may be today, never later.
  const std::string startDay = Replay_DayText(start, true);
  const std::string endDay = Replay_DayText(m_port.EndPicker(), true);
  // Only days count, not the time of day, so a start and end on the same day pass.
  if (startDay > endDay || endDay > Replay_DayText(m_port.Now(), true)) {
    m_port.Box(kTextBadDates, ReplayBox::Warning);
    return false;
  }
  m_dStartTime = static_cast<double>(start);
  const std::string capitalText = m_port.CapitalText();
  m_dCapital = std::strtod(capitalText.c_str(), nullptr);
  // Written as a negation so that NaN is refused too; a text that is no number reads 0 and is
  // refused as well.
  if (!(m_dCapital > 0)) {
    m_port.Box(kTextCapitalNotPositive, ReplayBox::Warning);
    return false;
  }
  return true;
}

void ReplayController::RestartReplay() {
  // The question is asked only while a replay runs; answering no leaves it running.
  if (m_port.EngineRunning() && !m_port.Box(kTextStopRunning, ReplayBox::YesNo)) return;
  m_port.EngineStop();
  StartReplay();
}

void ReplayController::StopReplay() {
  m_port.SetLocked(false);
  m_port.EngineStop();
  m_port.SetProgressPosition(0);
  m_port.SetProgressTimer(false);
  // `TogglePauseReplay` works from this label, so a replay stopped while paused must not leave the
  // resume text behind.
  m_port.SetPauseText(kTextPause);
  m_port.ClearFocusedDrawings();
}

void ReplayController::TogglePauseReplay() {
  if (!m_port.EngineRunning()) return;
  m_port.EngineTogglePause();
  m_port.SetPauseText(m_port.PauseText() == kTextResume ? kTextPause : kTextResume);
}

bool ReplayController::OpenTradePanel() {
  if (!m_port.EngineRunning()) {
    if (!m_port.Box(kTextTradeNeedsReplay, ReplayBox::YesNo)) return false;
    StartReplay();
  }
  RefreshContractChoices();
  return true;
}

bool ReplayController::MayOpenCycleDialog() {
  if (!m_port.EngineRunning()) return true;
  m_port.Box(kTextNoCycleWhileRunning, ReplayBox::Warning);
  return false;
}

bool ReplayController::MayOpenContractDialog() {
  if (!m_port.EngineRunning()) return true;
  m_port.Box(kTextNoContractWhileRunning, ReplayBox::Warning);
  return false;
}

// Checks the upper limit only; 0, which an empty text reads as, is accepted here and refused by
// `CheckStart`. `strtoll` saturates on overlong digits, so they do not wrap round to a small
// value.
void ReplayController::CheckCapitalLimit() {
  const std::string text = m_port.CapitalText();
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value <= kMaxCapital) {
    m_capital.lastAccepted = value;
    return;
  }
  m_port.Box(kTextCapitalMax, ReplayBox::Warning);
  m_port.SetCapitalText(std::to_string(m_capital.lastAccepted));
}

void ReplayController::OnCycleUnitChanged() {
  const ReplayCycleSpin spin = Replay_CycleSpin(m_port.CycleUnitIndex());
  // The new unit's limits are set before `ApplyCycle` reads the count and checks it against that
  // unit.
  m_port.SetCycleSpin(spin.step, spin.low, spin.high, spin.position);
  ApplyCycle();
}

void ReplayController::ApplyCycle() {
  // Until the flag is set, changes of unit or count neither raise a box nor touch the chart.
  if (!m_bInitialised) return;
  const int unit = Replay_UnitSeconds(m_port.CycleUnitIndex());
  const int count = std::atoi(m_port.CycleCountText().c_str());
  const std::string problem = Replay_CycleProblem(count, unit);
  if (!problem.empty()) {
    m_port.Box(problem, ReplayBox::Warning);
    return;
  }
  m_port.SetFocusedCycle(count, unit);
}

void ReplayController::OnSpeedChanged() { m_port.EngineSetSpeed(m_port.Speed()); }

void ReplayController::OnProgressTimer() {
  int dayCount = 0, daysSent = 0;
  m_port.EngineProgress(dayCount, daysSent);
  m_port.SetProgressPosition(daysSent);
}

void ReplayController::OnReplayEnd() {
  // Said only of a replay this window runs that had no day.
  int dayCount = 0, daysSent = 0;
  m_port.EngineProgress(dayCount, daysSent);
  // Taken before `EngineStop`, since it asks whether the engine is still running. The box itself
  // waits until the controls are unlocked and the timer is off.
  const bool noDay = m_port.EngineRunning() && dayCount == 0;
  m_port.SetLocked(false);
  m_port.SetProgressTimer(false);
  m_port.SetProgressPosition(0);
  m_port.EngineStop();
  if (noDay) m_port.Box(kTextNoTickData, ReplayBox::Warning);
}

void ReplayController::OnDrawToolMsg(int t) {
  if (!m_port.EngineRunning()) {
    m_port.Box(kTextRunFirst, ReplayBox::Warning);
    return;
  }
  const ReplayDrawChoice choice = Replay_DrawChoice(t);
  switch (choice.kind) {
    case ReplayDrawChoice::Tool: m_port.SelectDrawTool(choice.tool, choice.variant); break;
    case ReplayDrawChoice::EraseOne: m_port.ArmEraseOne(); break;
    case ReplayDrawChoice::ClearFocused: m_port.ClearFocusedDrawings(); break;
    case ReplayDrawChoice::Ignore: break;
  }
}

void ReplayController::OnCopyData(int code) {
  if (code == 1) m_port.PostClose();
}

// Saves the speed as it stands at closing and leaves the other fields of `m_line` alone. With an
// empty line nothing is written.
void ReplayController::StoreSpeedOnClose() {
  const std::string line = Replay_LineWithSpeed(m_line, m_port.Speed());
  if (line.empty()) return;
  m_line = line;
  m_port.SaveSettingsLine(m_line);
}
