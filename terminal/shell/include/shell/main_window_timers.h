// What the main window's start-up timers, the reload of the last run and the
// real-account login state ask of the rest of the terminal.
//
// Timer 1 (once, 3 s after the window opened) checks the server table, reloads
// the simulated account's models of the last run, refreshes the note lists and
// logs the real account in from the gateway login file when that names a user;
// once the login is complete the window handles it as the real-login window's
// messages do (15005 with 2, then 4026). Timer 6006 (every second) keeps the
// run-information panel current from the strategy message store. Models of a
// reload start one per timer tick, so the window thread never sleeps between
// them.
//
// Every member is called on the window thread. Shell_DefaultTimerServices wires
// them to the trading core, the strategy host and the contract tables; a test
// gives its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/strategysettings.h"

// The run-information panel of the dialog library as the main window sees
// it: the keys and rows handed to it and the flags it shares with the window.
// Until the panel is built, this base only keeps what it is given.
class RunInfoPanel {
 public:
  virtual ~RunInfoPanel() = default;
  std::vector<std::string> m_vecKeys;
  std::vector<std::vector<std::string>> m_vecRows;
  bool m_bRowsChanged = false;   // set by the window when m_vecRows was replaced
  bool m_bRefreshRequested = false;  // set by the panel: all rows again
  int m_nRequestedSelection = -1;    // set by the panel: the rows of one selection
};

struct MainWindowTimerServices {
  // Whether the server table has an entry of `kind` (0 data server, 1 user
  // information server).
  std::function<bool(int kind)> hasServer;
  // ---- the reload of the last run ----
  // Appends the saved models of an environment; the number appended.
  std::function<int(std::vector<AutoTradeParam>& out, int env)> readModalOptions;
  // The contract is no longer listed.
  std::function<bool(const std::string& code)> contractExpired;
  std::function<void(const AutoTradeParam& option)> deleteModalOption;
  // Asks the contract's commission and margin and creates the model: its
  // index, -1 the indicator is missing, -2 it was built by another compiler
  // version, -3 the same model runs already.
  std::function<int(AutoTradeParam& option)> createModal;
  // Runs a created model: its stored trade records loaded, started, its
  // variables and positions restored from the option, the option saved again,
  // its mode changed and the model added to the running-strategies list.
  std::function<void(int index, AutoTradeParam& option)> runModal;
  // ---- the note lists ----
  std::function<void(int code)> refreshActiveTabs;
  std::function<void()> destroyOpenDialogs;
  // ---- the real account ----
  // Starts the real-account login from the gateway login file; false when
  // the file names no user (nothing is started).
  std::function<bool()> startRealFromLoginFile;
  // 1 the real login is complete, -1 it was refused (the text logged), 0 still waiting.
  std::function<int()> realLoginState;
  // The account of the real login ("" when none).
  std::function<std::string()> loginAccount;
  // The menu bar's login caption (message 4026).
  std::function<void(const std::string& caption)> setLoginCaption;
  // ---- the strategy message store, for the panel ----
  std::function<std::vector<std::string>()> storeKeys;
  // The rows of a selection (0: every watched strategy).
  std::function<std::vector<std::vector<std::string>>(int selection)> storeRows;
  // The rows at the start of a time span.
  std::function<std::vector<std::vector<std::string>>(std::int64_t start)> storeRowsAt;
  // The store's selected span (start, end).
  std::function<std::pair<std::int64_t, std::int64_t>()> storeSpan;

  // Pause between two model starts of a reload, and how often and how long
  // the window looks for the real login to complete.
  int modelStartSpacingMs = 10;
  int realLoginPollMs = 500;
  int realLoginLimitMs = 120000;
};

// The services over the trading core ("CTP TRADE" of the gateway login file for
// the real login), the strategy host, the contract tables and the commentary
// store. The note lists' two calls stay empty until the lists are built.
MainWindowTimerServices Shell_DefaultTimerServices();
