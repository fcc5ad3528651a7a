// What the tickreel program plugs together (compose.cpp): every step of its
// start-up, the window's services and the trading core in playback, in one list.
#pragma once

#include <QPoint>

#include <atomic>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>

#include "tickreel/logic/replay_startup.h"
#include "tickreel_dlg.h"
#include "workspace/indicator_chooser.h"

class CHandleTickClass;
class CQRXWnd;
class ReplayInstance;

struct TickreelProgramOptions {
  std::string argument;    // the launch argument (may be empty)
  std::string screenshot;  // --screenshot FILE: the window's picture once shown, then closed
};

// The start-up state the steps share (the instance lock, kept while the program runs).
struct TickreelComposition;

// The steps of CTickreelApp for this program; `state` keeps what they make.
CTickreelApp::Steps Tickreel_ComposeStartup(const TickreelProgramOptions& options,
                                            std::shared_ptr<TickreelComposition>& state, bool& screenshotFailed);

// The replay window's services: the engine's running state, every pane (the
// data panes over the trading core, the chart page over the user's pages),
// the contract picker of the letter keys.
// `catalogue`: the chart panes' indicator catalogue (default: the user's).
CTickreelDlg::Services Tickreel_WindowServices(CHandleTickClass& engine, IndicatorChooser::Source catalogue = {});

// Trading by hand in the window: the position actions, the quick order
// panel, the real-time profit window, the line-order words and their worker,
// over the trading core, the engine's last ticks and the chart page `page`.
void Tickreel_InstallTrading(CTickreelDlg::Services& services, CHandleTickClass& engine,
                             std::function<CQRXWnd*()> page);
// The worker's chart calls, each queued to the window thread (the order
// marks store changed there, then `chart` repainted); a call that runs off
// the window thread counts in `offThread` (null: not counted).
ReplayLineChart Tickreel_QueuedLineChart(std::function<QWidget*()> chart, std::atomic<int>* offThread);

// What a drive file's steps count and where they click (ui/drive_player.h):
// "wait-quotes NAME N" the quotes the chart panes NAME took, "wait-fill MODEL"
// the fills of the strategy models of MODEL; "click-at NAME last+3" three
// price moves above a chart's last price (Chart_PricePlace). Window thread.
std::function<std::int64_t(const std::string& kind, const std::string& name)> Tickreel_DriveCounter();
std::function<std::optional<QPoint>(QWidget* widget, const std::string& where)> Tickreel_DriveLocator();

// The first instance hears a second start's raise for exactly `userId` and
// brings `window` forward on the window thread; false with `error` when it
// cannot listen.
bool Tickreel_ListenForRaise(ReplayInstance& instance, CTickreelDlg& window, const std::string& userId,
                             std::string& error);
