/*
 * Feeds a chart the quotes of its own contract, refreshes its bar countdown, and works out how
 * long the next repaint must wait.
 */
#include "workspace/pane_quote.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "workspace/bar_clock.h"

bool ChartPane_ReceiveQuote(CStockGraph& graph, const QuoteRecord& quote) {
  // The code field may fill its array without a terminating zero, so its length is bounded.
  const std::string_view code(quote.instrumentCode, strnlen(quote.instrumentCode, sizeof quote.instrumentCode));
  if (code != graph.m_instr.contractCode) return false;
  graph.PushTick(quote);
  // The tick is already stored; only the countdown is skipped.
  if (std::fabs(quote.preSettlement) < 0.0001) return true;
  std::string text =
      BarCountdownText(graph.m_nCycleValue, graph.m_nCycleUnit, graph.m_dLastBarTime, quote.tradeTime);
  // The text is built beforehand, so the lock covers just the swap.
  std::lock_guard lock(graph.m_tickLock);
  graph.m_strCountDown = std::move(text);
  return true;
}

std::int64_t QuoteRepaintPacer::Wait(std::int64_t nowMs) const {
  if (!m_last) return 0;
  // A clock that went back (or a first quote) waits no longer than one frame.
  return std::clamp<std::int64_t>(*m_last + kFrameMs - nowMs, 0, kFrameMs);
}
