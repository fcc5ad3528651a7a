// The market playback panel ("行情回放") without widgets: its state machine
// (fresh, running, stopped), the date checks, the speed mapping, the saved
// MarketPlayback settings and the words it sends to the main window. The
// panel does no playback itself: each action becomes a 2025 word (the
// request as the payload, the speed delay as the code) or a 15001
// notification (13 the contract pair before a start, 14 at close).
//
// Threads: every member runs on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/window_message.h"
#include "settings/groups.h"
#include "settings/strategysettings.h"
#include "shell/playback_commands.h"

class PlaybackPanel {
 public:
  // The six playback buttons.
  enum Button { kReplay = 4318, kPause = 4319, kBack = 4320, kStart = 4321, kStop = 4322, kSettings = 4323 };
  static constexpr int kNoButton = 0;
  static constexpr const char* kNoContractText = "请选择合约！";
  static constexpr const char* kBadRangeText = "回放：结束时间必须大于等于开始时间，且结束时间不能大于今天";
  static constexpr const char* kNoTradeDayText = "您选择的时间段无交易，请重新输入时间！";
  static constexpr const char* kCaption = "温馨提示";

  struct Services {
    // A word to the main window (message 2025 or 15001). Required.
    std::function<void(const WindowMessage& m)> send;
    // A message box with the caption "温馨提示" (empty caption: the application's).
    std::function<void(const std::string& text, const std::string& caption)> message;
    // Seconds since 1970 (the pickers' "today").
    std::function<std::int64_t()> now;
    // The code has a trading day between the two eight-digit dates.
    std::function<bool(const std::string& code, const std::string& start, const std::string& end)> hasTradeDay;
    // The contract's first and last day texts (contract information; "" unknown).
    std::function<std::pair<std::string, std::string>(const std::string& code)> contractDays;
    // The trading days the history service holds for the code, eight-digit
    // texts in any order (empty: unknown).
    std::function<std::vector<std::string>(const std::string& code)> historyDays;
    // A typed contract code by the contract picker's rules: {name, code}, or
    // an empty code when the picker knows no such contract.
    std::function<std::pair<std::string, std::string>(const std::string& typed)> findContract;
    // The MarketPlayback file ("" : nothing saved nor read).
    std::function<std::string()> settingsFile;
    // Marks the settings group "MarketPlayback" modified (File_SetConfigModify).
    std::function<void()> settingsModified;
    // The playback trade mode (nPlaybackTradeMode, 2 or 0).
    std::function<void(int mode)> setTradeMode;
    // The current contract of CPublicDefine; the quick-order box follows it.
    std::function<void(const std::string& code)> setCurrentContract;
    // The strategy host plays (Pm_IsPlaybackRunning).
    std::function<bool()> playbackRunning;
    // The automatic-trading settings dialog, modal: true when confirmed.
    std::function<bool(AutoTradeParam& param)> editSettings;
    // The automatic-trading parameters of the user (AutoTradeGlobalConfig.json).
    std::function<AutoTradeParam()> loadAutoTrade;
  };

  explicit PlaybackPanel(Services services);

  static constexpr const char* kUnknownContractText = "没有这个合约，请重新输入合约代码！";
  // The contract of a request that names none.
  static constexpr const char* kDefaultCode = "rbZL";

  // The panel's set-up: speed 50, the box 策略自动交易 checked (trade mode 2,
  // "PLAYBACK_SHOWSIGNAL"), the saved contract and dates (else the latest two
  // days the history holds up to today, else the contract's first and last
  // days, else today), the automatic-trading parameters.
  void Init();

  // A playback button pressed (Button).
  void OnPlayButton(int id);
  // The speed bar's drag ended at `position` (1..100): "PLAYBACK_SPEED".
  void OnSpeedChanged(int position);
  // The contract picker's choice: the next 启动 sets up anew.
  void OnContractPicked(const std::string& name, const std::string& code);
  // A code typed into the contract box (blanks around it do not count): a
  // contract the picker knows is taken as picked (true); another text says
  // kUnknownContractText and keeps the contract; an empty one changes nothing.
  bool OnContractTyped(const std::string& text);
  // The trading-period dialog's choice (seconds since 1970) into the pickers.
  void OnTimePicked(std::int64_t start, std::int64_t end);
  void OnAutoTradeCheck(bool checked);
  // Space: 暂停 while a playback runs, 启动 otherwise.
  void OnSpace();
  // Enter is the main window's: there it pauses the playback ("PLAYBACK_PAUSE"),
  // which the panel hands on, as its own window keeps the key.
  void OnEnter() { Send("PLAYBACK_PAUSE", 0); }
  // The close button (and the window's own close): saved, fresh, closed.
  void OnClose();
  // The window destroyed at exit: saved, "PLAYBACK_CLOSE".
  void OnDestroy();
  // The engine's playback ended (the main window's EnablePlaybackControls):
  // the inputs on again, as after 停止, nothing sent.
  void OnPlaybackEnded() { m_bInputs = true; }
  // The pickers' dates changed by the user (seconds since 1970).
  void SetDates(std::int64_t start, std::int64_t end);

  // 200 − 2 × position.
  static int SpeedDelay(int position) { return 200 - 2 * position; }
  // The picker's date of a text: "YYYY-MM-DD[ ...]" or "YYYYMMDD[...]"; a
  // missing or zero year, month or day is today's; 00:00 local time.
  static std::int64_t DateFromText(const std::string& text, std::int64_t now);

  bool FreshStart() const { return m_bFreshStart; }
  bool InputsEnabled() const { return m_bInputs; }
  int Highlighted() const { return m_highlighted; }
  int SpeedPosition() const { return m_speed; }
  std::string SpeedText() const { return std::to_string(m_speed) + "%"; }
  bool AutoTrade() const { return m_bAutoTrade; }
  const std::string& Code() const { return m_code; }
  const std::string& Name() const { return m_name; }
  std::int64_t StartDate() const { return m_start; }
  std::int64_t EndDate() const { return m_end; }

 private:
  bool CheckPlaybackTime(PlaybackRequest& request);
  // The second-last and the last of the history's days up to `now`'s day ("" unknown).
  std::pair<std::string, std::string> LatestHistoryDays(const std::string& code, std::int64_t now) const;
  void SaveSetting();
  void Send(const std::string& word, std::intptr_t code, std::any payload = {});
  void Tell(const std::string& text, const std::string& caption);
  std::int64_t Now() const;

  Services m_s;
  bool m_bFreshStart = true;
  bool m_bInputs = true;
  bool m_bAutoTrade = true;
  int m_highlighted = kNoButton;
  int m_speed = 50;
  std::string m_name, m_code;
  std::int64_t m_start = 0, m_end = 0;
  AutoTradeParam m_param;
};
