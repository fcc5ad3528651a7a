// What the evaluation window does around a run, without a widget: adding a
// strategy (智能加载: the limit of 20, the set-up dialog, the runner's
// refusals, the multi-period warning), switching one on or off, the checks
// and the steps of a start (K线评测 / Tick评测), the one-second progress timer
// 1800 and the completion it finds, 停止, and where the busy cue goes.
//
// The runners are reached through `EvaluationRunServices` (the strategy
// host's evaluation runners in the program, a fake in the tests); the window
// through `EvaluationRunView`, whose timer the owner arms and whose ticks it
// hands to OnTimer. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scorecard/evaluationresults.h"
#include "settings/strategysettings.h"

inline constexpr int kEvaluationTimerId = 1800;
inline constexpr int kEvaluationTimerMs = 1000;
inline constexpr int kEvaluationMaxStrategies = 20;
inline constexpr const char* kEvaluationCueText = "正在评测，请稍后查询评测结果";
// The status line of a run that ended before the end of its range.
inline constexpr const char* kEvaluationUnfinished = "未完成";

// The strategy host's evaluation runners, by runner index (= list row - 1).
struct EvaluationRunServices {
  // Index >= 0, -1 module missing, -2 module of another compile engine.
  std::function<int(const AutoTradeParam&)> createModal;
  std::function<std::vector<AutoTradeParam>()> allParams;
  std::function<void(const std::string& start, const std::string& end, int capital, bool kLine)> startAll;
  std::function<void(int& done, int& total, std::string& text)> progress;
  std::function<bool()> isAllStopped;
  std::function<void()> stopAll;
  std::function<void(int index, int mode)> changeRunMode;
  // Whether the contract has a trading day in ["YYYYMMDD", "YYYYMMDD"].
  std::function<bool(const std::string& code, const std::string& start, const std::string& end)> hasTradeDay;
  // Whether runner `index`'s strategy imports indicators of other periods.
  std::function<bool(int index)> isMultiPeriod;
  // After a run: why it did not cover its range ("" when every runner did).
  std::function<std::string()> endNote;
  // The current time (seconds since 1970).
  std::function<std::int64_t()> now;
};

// The box kinds the window shows.
enum class EvaluationBox {
  Warning,      // caption "温馨提示", warning icon
  Information,  // information icon, OK only; the step goes on
  Plain,        // no caption, no icon
};

// Where the busy cue goes: its top left in the window, or hidden.
struct EvaluationCueRect {
  int left = 0, top = 0, width = 0, height = 0;
};
// The cue centred across the curve area, its top at curve top + curve
// height / 2 + cue height / 2 - 20, when the area is more than 100 px taller
// and 120 px wider than the cue; else nothing (hidden).
std::optional<EvaluationCueRect> Evaluation_PlaceCue(const EvaluationCueRect& curve, int cueWidth, int cueHeight);

class EvaluationRunView {
 public:
  virtual ~EvaluationRunView() = default;
  virtual void Box(const std::string& text, EvaluationBox kind) = 0;
  // The strategy set-up dialog, modal; nothing unless OK.
  virtual std::optional<AutoTradeParam> RunSetupDialog() = 0;
  // The strategy list shows `rows` (a new list, or new texts 7 to 9).
  virtual void ShowRows(const std::vector<std::vector<std::string>>& rows) = 0;
  // Chart play cursor reset, signal marks and trade list emptied.
  virtual void ResetSignalView() = 0;
  virtual void EnableControls(bool enable) = 0;
  virtual void WriteConfig(const std::string& start, const std::string& end, long long capital) = 0;
  // Progress bar 7653 (range 0..total, when total >= 0) and text 7664.
  virtual void SetProgress(int total, int position, const std::string& text) = 0;
  virtual void ArmTimer(int id, int periodMs) = 0;
  virtual void KillTimer(int id) = 0;
  // The curve area and the cue window's size, in the window's coordinates.
  virtual EvaluationCueRect CurveArea() = 0;
  virtual EvaluationCueRect CueSize() = 0;
  // Shows the cue at `at`, or hides it (nothing).
  virtual void PlaceCue(const std::optional<EvaluationCueRect>& at) = 0;
  // Every runner has stopped: the results of `settings` computed and row 1 shown.
  virtual void RunEnded(const EvaluationSettings& settings) = 0;
};

// What a start reads from the window.
struct EvaluationRunInput {
  std::int64_t start = 0;  // the pickers' days (local day starts)
  std::int64_t end = 0;
  std::string capital;     // control 7654 as typed (a signed whole number)
};

class EvaluationRunWindow {
 public:
  EvaluationRunWindow(EvaluationRunServices services, EvaluationRunView& view);

  // The list again from the runners (count, settings, row texts).
  void RefreshList();
  // 智能加载.
  void OnAdd();
  // 生效 (mode 1) / 无效 (mode 7) of list row `row` (1 = first strategy).
  void OnRunMode(int row, int mode);
  // The list changed otherwise (a strategy deleted, all deleted, a
  // configuration loaded): the list again and no run since.
  void OnListChanged();
  // K线评测 (true) / Tick评测 (false); false when refused.
  bool OnStart(bool kLine, const EvaluationRunInput& input);
  void OnStop();
  // A timer tick; false for an id that is not the run's.
  bool OnTimer(int id);
  // The window resized, minimised, restored.
  void OnResize();
  void OnMinimise();
  void OnRestore();

  int PolicyNum() const { return m_nPolicyNum; }
  const std::vector<AutoTradeParam>& ModalParams() const { return m_vecModalParam; }
  const std::vector<std::vector<std::string>>& PolicyRows() const { return m_vecPolicyRows; }
  bool Evaluating() const { return m_bEvaluating; }
  bool Evaluated() const { return m_bEvaluated; }
  // The last started run (capital, range, data kind, start time).
  const EvaluationSettings& LastRun() const { return m_settings; }
  // "" after a run that covered its range, else why not ("未完成: ...").
  const std::string& EndNote() const { return m_endNote; }

 private:
  void ShowCue();

  EvaluationRunServices m_services;
  EvaluationRunView& m_view;
  int m_nPolicyNum = 0;
  std::vector<AutoTradeParam> m_vecModalParam;
  std::vector<std::vector<std::string>> m_vecPolicyRows;
  bool m_bEvaluating = false;
  bool m_bEvaluated = false;
  bool m_stopped = false;
  EvaluationSettings m_settings;
  std::string m_endNote;
};
