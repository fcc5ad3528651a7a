// The layer as a program that embeds it starts it: its own switches and
// contract source, the record writers over the trade database, and
// Trade_Init with the user's order list from the business server. A program
// that never trades (the optimiser) starts it without the broker auth codes.
#pragma once

#include <memory>

#include "bookkeeping/layer.h"
#include "bookkeeping/writers.h"

namespace bookkeeping {

class ProgramLayer {
 public:
  explicit ProgramLayer(bool authCodes);
  ProgramLayer(const ProgramLayer&) = delete;
  ProgramLayer& operator=(const ProgramLayer&) = delete;

  Layer& Get() { return *m_layer; }

 private:
  LayerSwitches m_switches;
  ContractSource m_contracts;
  std::unique_ptr<TradeRecordWriters> m_writers;
  std::unique_ptr<Layer> m_layer;
};

}  // namespace bookkeeping
