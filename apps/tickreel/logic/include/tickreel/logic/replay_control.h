// ReplayController: what the replay window's run controls do, without a
// widget: 开始 with its date, capital and order of steps, 重放, 暂停/启动,
// 停止, the speed, the capital limit, the K-line cycle input, the drawing
// tools, the progress timer (1511), the end of a replay and the settings
// line written at the start and at the close. Everything outside (the
// window's controls, the chart page, the trading core, the engine, the
// settings file, the clock) is a ReplayRunPort the window or a test gives.
// Window thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Texts of the run control's message boxes.
inline constexpr const char* kReplayBoxCaption = "温馨提示";
inline constexpr const char* kTextBadDates = "评测：结束时间必须大于等于开始时间，且结束时间不能大于今天";
inline constexpr const char* kTextCapitalNotPositive = "初始资金需大于0！";
inline constexpr const char* kTextStopRunning = "正在回放，是否停止？";
inline constexpr const char* kTextTradeNeedsReplay = "回放时才能交易，是否开始回放？";
inline constexpr const char* kTextCapitalMax = "初始资金最大 1亿！";
inline constexpr const char* kTextCycleSeconds = "K线周期以秒为单位，请输入5到60间且为5的倍数的整数值！";
inline constexpr const char* kTextCycleMinutes = "K线周期以分钟为单位，请输入1到120间的整数值！";
inline constexpr const char* kTextCycleHours = "K线周期以时为单位，请输入1到3间的整数值！";
inline constexpr const char* kTextCycleDays = "K线周期以日为单位，请输入1！";
inline constexpr const char* kTextNoCycleWhileRunning = "回放中不可以设置K线周期！";
inline constexpr const char* kTextNoContractWhileRunning = "回放过程中不允许切换合约！";
inline constexpr const char* kTextRunFirst = "请先运行回放！";
// The end of a replay that found no day to replay (no K-line pane, no file in the range).
inline constexpr const char* kTextNoTickData = "回放区间内没有TICK数据！";
inline constexpr const char* kTextPause = "暂  停";
inline constexpr const char* kTextResume = "启  动";

// The progress timer of a running replay and its period.
inline constexpr int kTimerProgress = 1511;
inline constexpr int kTimerProgressMs = 1000;
// A K-line pane's own refresh timer during a replay.
inline constexpr int kChartRefreshMs = 80;
// History bars recomputed before a replay's first day, and the most a
// window may hold for that.
inline constexpr int kReplayHistoryBars = 1000;
inline constexpr long long kMaxCapital = 100000000;

// The largest typed capital ever accepted, 1000000 at program start.
struct ReplayCapitalMemory {
  long long lastAccepted = 1000000;
};

// How a message box asks.
enum class ReplayBox { Warning, YesNo };

// One K-line pane of the chart page: its contract name and code.
struct ReplayChartPane {
  std::string name;
  std::string code;
};

// What the controller reaches outside itself.
class ReplayRunPort {
 public:
  virtual ~ReplayRunPort() = default;
  // A box with the caption "温馨提示" (YesNo: answered yes).
  virtual bool Box(const std::string& text, ReplayBox kind) = 0;
  // Now, seconds since 1970 (the day is taken in local time).
  virtual std::int64_t Now() = 0;

  // --- the window's controls ---
  virtual std::int64_t StartPicker() = 0;  // seconds since 1970
  virtual std::int64_t EndPicker() = 0;
  virtual std::string CapitalText() = 0;
  virtual void SetCapitalText(const std::string& text) = 0;
  virtual std::string CycleCountText() = 0;
  virtual int CycleUnitIndex() = 0;
  virtual void SetCycleSpin(int step, int low, int high, int position) = 0;
  virtual int Speed() = 0;  // control 1011
  virtual void SetLocked(bool locked) = 0;  // the control lock list
  virtual void SetProgress(int low, int high, int position) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetProgressTimer(bool armed) = 0;  // timer 1511
  virtual std::string PauseText() = 0;
  virtual void SetPauseText(const std::string& text) = 0;
  virtual void PostClose() = 0;

  // --- the chart page ---
  // The K-line panes of the active page, in pane order.
  virtual std::vector<ReplayChartPane> ChartPanes() = 0;
  // The focused K-line pane's code (the first one gets the focus when none
  // has it; "" on a page without K-line panes).
  virtual std::string FocusedChartCode() = 0;
  virtual std::string ContractName(const std::string& code) = 0;
  virtual void ClearFocusedDrawings() = 0;
  virtual void SetFocusedCycle(int count, int unitSeconds) = 0;
  virtual void SelectDrawTool(int tool, int variant) = 0;  // on every K-line pane (variant 0: none)
  virtual void ArmEraseOne() = 0;
  // Bar data cleared, refresh timers at 80 ms, history up to the day before
  // `startTime`, at most 1000 bars.
  virtual void PrepareCharts(std::int64_t startTime) = 0;
  virtual void RefreshFundPanel() = 0;

  // --- the trading core, the strategies ---
  // Playback environment, the account reset to `capital`, the models prepared.
  virtual void ResetTrading(double capital) = 0;
  virtual void SetStrategiesRunMode(int mode) = 0;
  virtual void SaveSettingsLine(const std::string& line) = 0;

  // --- the engine ---
  virtual bool EngineRunning() = 0;
  virtual void EngineStart(const std::vector<std::string>& codes, const std::string& startDay,
                           const std::string& endDay, int speed) = 0;
  virtual void EngineTogglePause() = 0;
  virtual void EngineStop() = 0;
  virtual void EngineSetSpeed(int speed) = 0;
  virtual void EngineProgress(int& dayCount, int& daysSent) = 0;
};

// A run port without a window (the replay command, the benchmark of the
// window's road): a box answers no and its text is kept (the first in
// `refusal`); the controls hold the values set here; the chart page is the
// contracts of `codes` as K-line panes, in their order, and does nothing
// else; no settings file. The trading core and the engine are the
// subclass's.
class ReplayWindowlessPort : public ReplayRunPort {
 public:
  std::string refusal;
  std::int64_t start = 0, end = 0;  // the days, seconds since 1970
  std::string capital = "1000000";
  int speed = 100;
  std::vector<std::string> codes;

  bool Box(const std::string& text, ReplayBox) override {
    if (refusal.empty()) refusal = text;
    return false;
  }
  std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t StartPicker() override { return start; }
  std::int64_t EndPicker() override { return end; }
  std::string CapitalText() override { return capital; }
  void SetCapitalText(const std::string&) override {}
  std::string CycleCountText() override { return "1"; }
  int CycleUnitIndex() override { return 1; }
  void SetCycleSpin(int, int, int, int) override {}
  int Speed() override { return speed; }
  void SetLocked(bool) override {}
  void SetProgress(int, int, int) override {}
  void SetProgressPosition(int) override {}
  void SetProgressTimer(bool) override {}
  std::string PauseText() override { return kTextPause; }
  void SetPauseText(const std::string&) override {}
  void PostClose() override {}
  std::vector<ReplayChartPane> ChartPanes() override {
    std::vector<ReplayChartPane> panes;
    for (const std::string& code : codes) panes.push_back({code, code});
    return panes;
  }
  std::string FocusedChartCode() override { return codes.empty() ? "" : codes.front(); }
  std::string ContractName(const std::string& code) override { return code; }
  void ClearFocusedDrawings() override {}
  void SetFocusedCycle(int, int) override {}
  void SelectDrawTool(int, int) override {}
  void ArmEraseOne() override {}
  void PrepareCharts(std::int64_t) override {}
  void RefreshFundPanel() override {}
  void SaveSettingsLine(const std::string&) override {}
};

// "YYYY-MM-DD" (dashes) or "YYYYMMDD" of a time in local time.
std::string Replay_DayText(std::int64_t time, bool dashes);
// The seconds per cycle unit of combo index 0..3 (1, 60, 3600, 86400), 0 otherwise.
int Replay_UnitSeconds(int unitIndex);
// The message of a bad cycle count for the unit, or "" when `count` is good.
std::string Replay_CycleProblem(int count, int unitSeconds);
// The spin of a cycle unit: step, range, position.
struct ReplayCycleSpin {
  int step, low, high, position;
};
ReplayCycleSpin Replay_CycleSpin(int unitIndex);
// The drawing tool box's choice t: the tool (and variant) to select, 0 for
// none; the erase-one and clear choices are told apart.
struct ReplayDrawChoice {
  enum Kind { Ignore, Tool, EraseOne, ClearFocused } kind = Ignore;
  int tool = 0;
  int variant = 0;
};
ReplayDrawChoice Replay_DrawChoice(int t);
// The settings line "cap/start/end/count/unit/speed".
std::string Replay_SettingsLine(double capital, double start, double end, int count, int unit, int speed);
// The line with its last field replaced by `speed` (at most 100); "" when the
// line has no field.
std::string Replay_LineWithSpeed(const std::string& line, int speed);

class ReplayController {
 public:
  ReplayController(ReplayRunPort& port, ReplayCapitalMemory& capital) : m_port(port), m_capital(capital) {}

  // The settings line as loaded (LoadReplaySettings) or last written.
  void SetSettingsLine(const std::string& line) { m_line = line; }
  const std::string& SettingsLine() const { return m_line; }
  // Set as the last step of the window's initialisation.
  void SetInitialised() { m_bInitialised = true; }

  // 开始: true when the replay was started.
  bool StartReplay();
  // The start's checks of the days and the capital (its first steps after
  // the contract choices): false, with the one box, when they refuse.
  bool CheckStart();
  // 重放: asks while running; "no" leaves the run as it is.
  void RestartReplay();
  void StopReplay();
  void TogglePauseReplay();
  // 交  易 while idle asks to start; true when the trade panel may open.
  bool OpenTradePanel();
  // 设置K线周期 and 设置合约: false (with the message) while running.
  bool MayOpenCycleDialog();
  bool MayOpenContractDialog();
  void CheckCapitalLimit();
  void OnCycleUnitChanged();
  void ApplyCycle();
  void OnSpeedChanged();
  // Timer 1511.
  void OnProgressTimer();
  // The engine's end notice (15001, wParam 17) on the window thread; a
  // replay that had no day says so.
  void OnReplayEnd();
  void OnDrawToolMsg(int t);
  // A close request on the edition's socket: data code 1 closes the window.
  void OnCopyData(int code);
  // The close: the speed into the settings line's last field, written when
  // a line exists.
  void StoreSpeedOnClose();

  // The contract choice list (name, four blanks, code; no duplicates) and
  // the current contract a start took (the quick order panel reads them).
  const std::vector<std::string>& ContractChoices() const { return m_choices; }
  void RefreshContractChoices();
  const std::string& CurrentCode() const { return m_currentCode; }
  const std::string& CurrentName() const { return m_currentName; }
  bool ContractChanged() const { return m_bContractChanged; }
  void TakeContractChanged() { m_bContractChanged = false; }
  double InitialCapital() const { return m_dCapital; }
  double StartTime() const { return m_dStartTime; }

 private:
  ReplayRunPort& m_port;
  ReplayCapitalMemory& m_capital;
  std::string m_line;
  bool m_bInitialised = false;
  double m_dCapital = 1000000.0;
  double m_dStartTime = 0;
  std::vector<std::string> m_choices;
  std::string m_currentCode, m_currentName;
  bool m_bContractChanged = false;
};
