// What the logic module asks of the main window. The Qt main window
// (CDedizirezDlg) implements it; tests implement it with a recording class.
//
// Thread contract: PostToWindow and IsInitDone and WatchedContracts are
// called from the logic module's worker threads; every other member is
// called only from inside a call the logic module posted with PostToWindow,
// i.e. on the window thread. The logic never calls a widget from a worker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "marketdata/quote_record.h"

class LogicMainWindow {
 public:
  virtual ~LogicMainWindow() = default;

  // Queues `call` to run on the window thread after the calls queued before
  // it; returns at once, never waits for it. Any thread.
  virtual void PostToWindow(std::function<void()> call) = 0;
  // The main window finished its initialisation (m_bInitDone). Any thread.
  virtual bool IsInitDone() const = 0;
  // The codes the watched-contract window shows; nothing while that window
  // does not exist. Any thread: the implementation keeps a copy under its
  // own lock, read without touching a widget.
  virtual std::optional<std::vector<std::string>> WatchedContracts() const = 0;

  // --- window thread only (inside a posted call) ---
  // A live quote for the page window's charts (CQRXWnd::DispatchTick).
  virtual void DispatchTick(const QuoteRecord& quote) = 0;
  // A changed quote for the page window's quote lists (CQRXWnd::DispatchListQuote).
  virtual void DispatchListQuote(const QuoteRecord& quote) = 0;
  // The quick-order box exists and is visible.
  virtual bool QuickOrderBoxShown() const = 0;
  // The quick-order box refreshes its prices (CThreeKeyDlg::RefreshQuote).
  virtual void RefreshQuickOrderQuote(const QuoteRecord& quote) = 0;
  // The watched-contract window updates the row of the quote's code.
  virtual void UpdateWatchedRow(const QuoteRecord& quote) = 0;
  // The terminal closes itself (WM_CLOSE to the main window).
  virtual void RequestClose() = 0;
  // The chart order lines changed (message 15001 with code 38).
  virtual void NotifyLineOrders() = 0;
  // A history playback ended: the playback panel, when it was created,
  // enables its controls again.
  virtual void EnablePlaybackControls() = 0;
};
