// What the terminal plugs together (compose.cpp), in its steps:
//
// 1. The start-up rows (Dedizirez_ComposeStartupRows): the shell's rows
//    (Shell_AddStartupRows) and row 20, the alert engine with the logic
//    module's services (the engine's start and release, the error upload).
// 2. The login (Dedizirez_ComposeLogin): preInit, which first installs the
//    trading core's defaults (Trade_ComposeDefaults) and then runs
//    LoginPreInit (the user's databases, Trade_Init, the K-line store);
//    serverTime.
// 3. The main window (Dedizirez_ComposeMainWindow), first the services the
//    terminal's own windows are handed (Dedizirez_ComposeWindowServices), then
//    one step an area:
//    - the window's life: words, tabRows, startLogic, releaseLogic, uploadConfig;
//    - the order windows: orderDialogs (factory, subscribe, release), the
//      words' orders (through startLogic);
//    - the timers: timers;
//    - the contract windows: floatContracts (CDlgFloatSubContract::Services::Live),
//      the chart panes' windows with CCodeInfo::Services::Live;
//    - line orders: the words' lineOrders, onRestored;
//    - the page area: createPages, createPageTabs, dispatchTick,
//      dispatchListQuote, savePages, pickContract, framePages, cleanToolData;
//    - the alert settings: loadAlertSettings, saveAlertSettings;
//    - the note list: createNoteList (its bar commands over noteTrade, the
//      set-up dialogs over autoTradeHost), runNoteListTimers, the lists' refills,
//      the run panels closed (the words' destroyNoteDialogs, timers->destroyOpenDialogs);
//    - the account strip: createAccountStrip (over accounts);
//    - the quick order box: the words' quickOrder (through startLogic),
//      commands.quickOrderExists, commands.enableQuickOrderPriceInput;
//    - history playback: the words' playback, playbackEnded;
//    - the command windows: commands.runRealLogin, runManager (the strategy
//      store over storePackages), runTradeRecords, runSettings;
//    - the chart commands: commands.refreshCharts, toggleSignals,
//      showCustomCycle, showToolBox, showDrawOrderPanel;
//    - the menu bar: menuBar (CDlgMenu::Services::Live and runRiskSettings);
//    - the navigation bar: navBar.onAccount.
//    The services left empty are the main window's own (it fills them
//    itself); the composition test names each.
// 4. The drive file's counter, locator and describer (Dedizirez_DriveCounter,
//    Dedizirez_DriveLocator, Dedizirez_DriveDescriber).
#pragma once

#include <cstdint>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "notelist/bar_commands.h"
#include "panels/account_windows.h"
#include "setup/auto_trade_setup.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "shell/startup_rows.h"
#include "store/store_windows.h"
#include "ui/widget_layout.h"

// What the terminal's own windows are handed instead of reaching the
// process's services themselves; a window given none of these reaches
// nothing outside itself (no orders, an empty account, no model started, no
// download).
struct DedizirezWindowServices {
  std::shared_ptr<NoteTradePort> noteTrade;          // the note list's bar commands: the trading core
  AccountWindowSources accounts;                     // the account strip and the money curve: the trading core
  std::shared_ptr<AutoTradeHostPort> autoTradeHost;  // 智能加载 and the run panels' set-up: the strategy host
  StorePackageSource storePackages;                  // the strategy store's downloads and imports
};
DedizirezWindowServices Dedizirez_ComposeWindowServices();

// Every subsystem's rows of the start-up list, in one place.
void Dedizirez_ComposeStartupRows(StartupRows& rows);
// The main window's services of this build.
CDedizirezDlg::Services Dedizirez_ComposeMainWindow();
// The login window's services of this build.
CQRXLoaderDlg::Services Dedizirez_ComposeLogin();

// What the drive file's "wait-quotes" and "wait-fill" count: the quotes the
// chart of that object name received (a quote list on screen: the quotes its
// rows took, as far as its last refresh shows them), the fills booked to the running models of that strategy.
// Window thread.
std::function<std::int64_t(const std::string& kind, const std::string& name)> Dedizirez_DriveCounter();

// Where the drive file's "click-at" clicks: on a chart, "last+N" or "last-N"
// is the middle of its main window at N minimum price moves above or below
// the last price it received ("last+N@A": A % of the way across); nullopt
// before its first quote, outside the window's price range or where no bar
// is (before the chart has laid out its history). Window thread.
std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> Dedizirez_DriveLocator();

// What the drive file's "layout" step adds to a chart's entry: its chief
// bars as the chart holds them now, {"bars": N, "firstBar", "lastBar"
// ("YYYY-MM-DD HH:MM:SS", local time), "barDays": [{"day": "YYYYMMDD",
// "bars": N}, ...] in time order (calendar days of the bars' times)};
// nothing for other widgets or a chart without bars. Window thread.
WidgetLayoutMore Dedizirez_DriveDescriber();
