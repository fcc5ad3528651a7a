// The quick order box's port in the terminal: the trading core's latest tick
// and position lines, the strategy host's playback state, the terminal's
// current contract and its subscriptions. Window thread.
#pragma once

#include <functional>

#include "quickorder/quick_order_model.h"

class LiveQuickOrderPort : public QuickOrderPort {
 public:
  // `selectedPosition`: the note list's selected position row (none: no pick).
  explicit LiveQuickOrderPort(std::function<PositionPick()> selectedPosition)
      : m_selectedPosition(std::move(selectedPosition)) {}
  QuoteRecord LastTick(const std::string& code) override;
  std::vector<PositionStatistics> PositionLines() override;
  PositionPick SelectedPosition() override;
  bool PlaybackRunning() override;
  ContractPair CurrentContract() override;
  ContractPair Resolve(const std::string& code) override;
  void Subscribe(const std::string& code) override;
  void Unsubscribe(const std::string& code) override;

 private:
  std::function<PositionPick()> m_selectedPosition;
};
