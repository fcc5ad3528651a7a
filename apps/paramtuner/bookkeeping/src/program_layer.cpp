/*
 * Wires the trading layer to its switches, contract source, user lookup, record writers and server
 * access when a ProgramLayer is built.
 */
#include "bookkeeping/program_layer.h"

#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "trading/trade_db.h"

namespace bookkeeping {

ProgramLayer::ProgramLayer(bool authCodes) {
  BookServices book;
  // The layer receives the addresses of these members, so they must outlive it.
  book.switches = &m_switches;
  book.contracts = &m_contracts;
  EntryServices entry;
  entry.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  m_layer = std::make_unique<Layer>(book, entry);
  m_writers = std::make_unique<TradeRecordWriters>(Trade_GetTradeDb(), m_switches, m_contracts, RecordPublisher{});
  m_layer->Trade_Init(
      m_writers.get(),
      [](const std::string& path, std::string& reply) {
        Data_HttpGetFromServer(path, reply, SERVER_BUSINESS);
        // An empty reply counts as a failed request.
        return !reply.empty();
      },
      authCodes);
}

}  // namespace bookkeeping
