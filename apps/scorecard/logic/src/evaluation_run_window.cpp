/*
 * Runs an evaluation from the window's side: it keeps the strategy list, checks and starts a run,
 * follows it by timer and closes it off. OnStart sets m_bEvaluating and arms the timer; OnTimer
 * alone ends the run, also after OnStop, which merely asks the runners to stop. The widgets are
 * reached through m_view and the runners through m_services, whose callbacks are tested before
 * use. The cue over the curve is placed while m_bEvaluating holds.
 */
#include "scorecard/logic/evaluation_run_window.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "scorecard/backtestargs.h"
#include "scorecard/logic/scorecard_window_logic.h"

namespace {

// Control 7654 read as a signed whole number; 0 for anything else (the
// start then refuses it as no capital).
long long CapitalOf(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  const std::string t = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  // strtoll reports overflow through errno but doesn't clear it on success, so an old value must
  // go first.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // The whole text must be used up: " 500000 " gives 500000, "12a" gives 0. The int limits matter
  // because OnStart narrows the capital to int.
  if (errno != 0 || end == nullptr || *end != '\0' || v > INT_MAX || v < INT_MIN) return 0;
  return v;
}

}  // namespace

std::optional<EvaluationCueRect> Evaluation_PlaceCue(const EvaluationCueRect& curve, int cueWidth, int cueHeight) {
  // A curve area too small to leave a margin around the cue gets none. For an area of 600 by 400
  // at 0, 0 and a cue of 200 by 60, 400 > 160 and 600 > 320 hold, and it lands at left 200, top
  // 200 + 30 - 20 = 210.
  if (!(curve.height > cueHeight + 100 && curve.width > cueWidth + 120)) return std::nullopt;
  EvaluationCueRect at;
  at.width = cueWidth;
  at.height = cueHeight;
  at.left = curve.left + (curve.width - cueWidth) / 2;
  at.top = curve.top + curve.height / 2 + cueHeight / 2 - 20;
  return at;
}

EvaluationRunWindow::EvaluationRunWindow(EvaluationRunServices services, EvaluationRunView& view)
    : m_services(std::move(services)), m_view(view) {}

// Reads the list afresh from the runners. m_nPolicyNum, m_vecModalParam and m_vecPolicyRows are
// set together and stay equally long, which the row lookups elsewhere rely on.
void EvaluationRunWindow::RefreshList() {
  m_vecModalParam = m_services.allParams ? m_services.allParams() : std::vector<AutoTradeParam>{};
  m_nPolicyNum = static_cast<int>(m_vecModalParam.size());
  m_vecPolicyRows.clear();
  for (int i = 0; i < m_nPolicyNum; ++i) m_vecPolicyRows.push_back(Scorecard_PolicyRow(i + 1, m_vecModalParam[i]));
  m_view.ShowRows(m_vecPolicyRows);
}

void EvaluationRunWindow::OnListChanged() {
  RefreshList();
  // Results no longer match a changed list. OnRunMode calls RefreshList directly and so leaves
  // this flag alone.
  m_bEvaluated = false;
}

void EvaluationRunWindow::OnAdd() {
  if (m_nPolicyNum >= kEvaluationMaxStrategies) {
    m_view.Box(Str_Format(kTextTooManyStrategies, kEvaluationMaxStrategies), EvaluationBox::Warning);
    return;
  }
  std::optional<AutoTradeParam> chosen = m_view.RunSetupDialog();
  if (!chosen) return;
  AutoTradeParam param = std::move(*chosen);
  // Whatever the dialog returned, the strategy runs on historical data here.
  param.hrType = HIS_DATA;
  const int created = m_services.createModal ? m_services.createModal(param) : -1;
  if (created < 0) {
    // -2 has its own text, another engine; other negative results are reported as a missing
    // module.
    m_view.Box(created == -2 ? kTextOtherEngine : kTextModuleMissing, EvaluationBox::Warning);
    return;
  }
  // The new runner is the last of the list.
  const int index = m_services.allParams ? static_cast<int>(m_services.allParams().size()) - 1 : m_nPolicyNum;
  if (m_services.isMultiPeriod && m_services.isMultiPeriod(index))
    m_view.Box(Str_Format(kTextMultiPeriod, param.strPolicyModel.c_str()), EvaluationBox::Information);
  ++m_nPolicyNum;
  OnListChanged();
}

void EvaluationRunWindow::OnRunMode(int row, int mode) {
  if (row < 1 || row > m_nPolicyNum) return;
  // Column 6 holds the run state, and mode 1 is the active one. Asking for the state a row already
  // has changes nothing. The grid row counts from 1, the runner from 0.
  const bool active = m_vecPolicyRows[static_cast<std::size_t>(row - 1)][6] == "全自动";
  if ((mode == 1) == active) return;
  if (m_services.changeRunMode) m_services.changeRunMode(row - 1, mode);
  RefreshList();
}

// Returns true once the run is started; a refusal shows its box and returns false before any
// runner starts or the configuration is written. The signal view is reset even then.
bool EvaluationRunWindow::OnStart(bool kLine, const EvaluationRunInput& input) {
  m_view.ResetSignalView();
  const int m = m_nPolicyNum;
  if (m == 0) {
    m_view.Box(kTextNoStrategy, EvaluationBox::Warning);
    return false;
  }
  const std::int64_t now = m_services.now ? m_services.now() : Time_GetNow();
  const long long capital = CapitalOf(input.capital);
  if (const std::string refused = CheckRunRequest(input.start, input.end, capital, now); !refused.empty()) {
    m_view.Box(refused, EvaluationBox::Warning);
    return false;
  }
  const std::string start = Time_TimeToString(input.start, 4), end = Time_TimeToString(input.end, 4);
  // Every listed contract must trade in the range, not only the last row's.
  std::set<std::string> checked;
  for (const AutoTradeParam& p : m_vecModalParam) {
    // insert reports false for a contract already seen, so several strategies on one contract cost
    // one lookup.
    if (!checked.insert(p.strCode).second) continue;
    if (m_services.hasTradeDay && !m_services.hasTradeDay(p.strCode, start, end)) {
      m_view.Box(kTextNoTradingDay, EvaluationBox::Plain);
      return false;
    }
  }
  if (m_services.startAll) m_services.startAll(start, end, static_cast<int>(capital), kLine);
  m_view.WriteConfig(start, end, capital);
  m_view.EnableControls(false);
  m_bEvaluating = true;
  m_stopped = false;
  m_endNote.clear();
  ShowCue();
  int done = 0, total = 0;
  std::string text;
  if (m_services.progress) m_services.progress(done, total, text);
  // The total is handed over only here; the ticks in OnTimer pass -1 in its place.
  m_view.SetProgress(total, 0, text);
  m_view.ArmTimer(kEvaluationTimerId, kEvaluationTimerMs);

  m_settings = EvaluationSettings{};
  m_settings.capital = static_cast<int>(capital);
  m_settings.start = input.start;
  m_settings.end = input.end;
  m_settings.kLine = kLine;
  m_settings.runStartTime = Time_TimeToString(now, 0);
  const std::string period = EvaluationPeriodText(m_settings);
  // Columns 7 to 9 take the period, the data kind and the start time of this run, in the kept rows
  // as well as on screen.
  for (std::vector<std::string>& row : m_vecPolicyRows) {
    row[7] = period;
    row[8] = kLine ? "K线" : "Tick";
    row[9] = m_settings.runStartTime;
  }
  m_view.ShowRows(m_vecPolicyRows);
  m_bEvaluated = true;
  return true;
}

// m_bEvaluating stays true: the next tick that finds the runners stopped does the closing work,
// and m_stopped tells it to note the stop.
void EvaluationRunWindow::OnStop() {
  if (!m_bEvaluating || (m_services.isAllStopped && m_services.isAllStopped())) return;
  if (m_services.stopAll) m_services.stopAll();
  m_stopped = true;
  m_view.EnableControls(true);
}

bool EvaluationRunWindow::OnTimer(int id) {
  if (id != kEvaluationTimerId) return false;
  // A tick that arrives after the run ended is still ours, but has nothing to do.
  if (!m_bEvaluating) return true;
  int done = 0, total = 0;
  std::string text;
  if (m_services.progress) m_services.progress(done, total, text);
  m_view.SetProgress(-1, done, text);
  if (m_services.isAllStopped && !m_services.isAllStopped()) return true;
  const std::string why = m_services.endNote ? m_services.endNote() : std::string();
  // A reason from the runners goes before the plain note of a stop. With neither, the note stays
  // empty, as OnStart left it.
  if (!why.empty()) m_endNote = std::string(kEvaluationUnfinished) + ": " + why;
  else if (m_stopped) m_endNote = std::string(kEvaluationUnfinished) + ": 评测已停止";
  m_view.RunEnded(m_settings);
  m_view.EnableControls(true);
  m_bEvaluating = false;
  m_view.PlaceCue(std::nullopt);
  m_view.KillTimer(kEvaluationTimerId);
  // Comes after the last progress text, so the end note is what remains on display.
  m_view.SetProgress(-1, 0, m_endNote);
  return true;
}

void EvaluationRunWindow::ShowCue() { m_view.PlaceCue(Evaluation_PlaceCue(m_view.CurveArea(), m_view.CueSize().width, m_view.CueSize().height)); }

void EvaluationRunWindow::OnResize() {
  if (m_bEvaluating) ShowCue();
}

void EvaluationRunWindow::OnMinimise() { m_view.PlaceCue(std::nullopt); }

// Minimising hid the cue while the run went on, and the run may have ended since; so the flag
// decides whether it comes back.
void EvaluationRunWindow::OnRestore() {
  if (m_bEvaluating)
    ShowCue();
  else
    m_view.PlaceCue(std::nullopt);
}
