// MainCommands: the main window's commands 3001-3054 (the menu bar, the
// toolbar and the navigation bar send them) without widgets. What a command
// reaches (the page window, the floating windows, the dialogs, the program
// launcher, the message box) comes in as MainCommandServices; an empty
// service makes its command do nothing, so a test records every effect.
//
// Window thread only.
#pragma once

#include <functional>
#include <string>

// Command ids of the main window.
inline constexpr int kCmdFirst = 3001;
inline constexpr int kCmdLast = 3054;

// A cycle as the chart takes it: `count` units of `unit` seconds.
struct CommandCycle {
  int count = 0;
  int unit = 0;
  bool operator==(const CommandCycle&) const = default;
};

// The cycle of commands 3013-3031; {0, 0} for any other id.
CommandCycle MainCommand_Cycle(int id);
// True when the id is ignored while the page "历史回放" is shown.
bool MainCommand_IgnoredInPlayback(int id);

// A satellite program a command starts: its file name (the edition's) and
// the text shown when it does not start.
struct CommandProgram {
  std::string program;
  std::string failure;
};
// The program of 3043-3046 and 3051; an empty program for any other id.
CommandProgram MainCommand_Program(int id);

struct MainCommandServices {
  // The page window's current page ("" without one).
  std::function<std::string()> currentPage;
  // 3001: Back, the focused pane's earlier content (as Esc does).
  std::function<void()> back;
  // 3003, 3004: the window's own message 15000 with 4003 or 4002.
  std::function<void(int cmd)> panelCmd;
  // 3005: the floating watched-contract window.
  std::function<bool()> floatContractsExist;
  std::function<void()> createFloatContracts;  // made and shown at its remembered place
  std::function<bool()> floatContractsShown;
  std::function<void(bool shown)> showFloatContracts;
  // 3006: writes the current page; true when it was written.
  std::function<bool()> saveCurrentPage;
  // 3007: the quick-order box.
  std::function<void()> openQuickOrder;
  // 3008: the chart panes refreshed; then the indicator list marked for reload.
  std::function<void()> refreshCharts;
  std::function<void()> markIndicatorReload;
  // 3009-3011: the focused chart panes' type (0 K-line, 1 minute, 2 close line);
  // the focused type (-1 without a chart pane).
  std::function<void(int type)> setGraphType;
  std::function<int()> focusedGraphType;
  // 3012, 3032, 3033, 3038: the cycle panel, the custom cycle dialog, the
  // drawing tool box, the draw-line order panel (each made once).
  std::function<void()> showCyclePanel;
  std::function<void()> showCustomCycle;
  std::function<void()> showToolBox;
  std::function<void()> showDrawOrderPanel;
  // 3013-3031: the focused chart's cycle.
  std::function<void(int count, int unit)> changeCycle;
  // 3034: the focused chart panes' signals toggled.
  std::function<void()> toggleSignals;
  // 3034, 3035: a toolbar button's image (user images 0-3).
  std::function<void(int id, int image)> setToolbarImage;
  // 3035: the order-sound player's switch.
  std::function<void(bool on)> setSoundOn;
  // 3039, 3040, 3050: a manager window run modally (1 model, 0 strategy, 3 strategy tree).
  std::function<void(int kind)> runManager;
  // A message box (text, caption "" for none).
  std::function<void(const std::string& text, const std::string& caption)> message;
  // 3002: the user's bound trading account ("" none), the real-login dialog
  // run modally, whether a real account is logged in, message 4026, and a
  // UI event fired by name (null: the program's registry).
  std::function<std::string()> boundAccount;
  std::function<void()> runRealLogin;
  std::function<bool()> isRealLogin;
  std::function<void()> sendLoginCaption;
  std::function<void(const std::string& name)> emitUiEvent;
  // 3042: the market-playback panel (made once, shown, its flag set); the
  // quick-order box's price input.
  std::function<void()> openMarketPlayback;
  std::function<bool()> quickOrderExists;
  std::function<void(bool on)> enableQuickOrderPriceInput;
  // The launcher: File_OpenProgram's contract (above 32 started). Null: File_OpenProgram.
  std::function<int(const std::string& program, const std::string& userId, const std::string& extra)> launch;
  // The user id, and the foreign-futures edition.
  std::function<std::string()> userId;
  std::function<bool()> foreignEdition;
  // 3047: the dialog library's evaluation records for the user.
  std::function<void(const std::string& userId)> showEvaluationRecords;
  // 3048, 3049: the trade records and the settings centre, modally.
  std::function<void()> runTradeRecords;
  std::function<void()> runSettings;
  // 3054: the message centre.
  std::function<void()> showMessageCentre;
};

class MainCommands {
 public:
  explicit MainCommands(MainCommandServices services);

  // Runs command `id` (3001-3054; any other id does nothing). On the page
  // "历史回放" the ignored ids do nothing. Window thread; failures are told
  // through the message service.
  void OnMenuCommand(int id);

  // The toolbar's images of 3034 and 3035 for the current switches (the
  // main window's set-up calls it once).
  void SetToolbarButtons();

  bool SignalShown() const { return m_bSignalShown; }
  bool SoundOn() const { return m_bSoundOn; }

 private:
  void RealLogin();
  void OpenMarketPlayback();
  void Launch(int id);
  void Tell(const std::string& text, const std::string& caption = {});

  MainCommandServices m_services;
  bool m_bSignalShown = true;
  bool m_bSoundOn = true;
};
