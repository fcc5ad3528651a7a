// A strategy's report record booked beside its run.
#include "reports/bookingstream.h"

#include <utility>

#include "reports/report_stats.h"

namespace {

// Whether a booked fill is the run's `raw` one: every field the booking
// reads but the commission, which the booking wrote.
bool SameFill(const TradeType& booked, const TradeType& raw) {
  return booked.direction == raw.direction && booked.price == raw.price && booked.vol == raw.vol &&
         booked.tradeTime == raw.tradeTime && booked.strCode == raw.strCode;
}

}  // namespace

BookingStream::BookingStream(ReportHeader header, ReportBooking booking, const std::string& code,
                             const ContractFacts& facts, BarRange range, Watcher* watcher)
    : m_header(std::move(header)),
      m_booking(booking),
      m_facts(facts),
      m_contracts(ReportContractMap(code, facts)),
      m_range(std::move(range)),
      m_watcher(watcher) {
  m_thread = std::thread([this] { Book(); });
}

BookingStream::~BookingStream() {
  {
    std::lock_guard guard(m_lock);
    m_end = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void BookingStream::Offer(const std::vector<TradeType>& book, const std::shared_ptr<const void>& history,
                          std::span<const TickValue> walked) {
  {
    std::lock_guard guard(m_lock);
    if (m_end) return;
    if (!m_history) {
      m_history = history;
      m_walked = walked;
    }
    if (book.size() > m_seen) m_handed.insert(m_handed.end(), book.begin() + static_cast<std::ptrdiff_t>(m_seen), book.end());
    m_seen = book.size();
  }
  m_wake.notify_one();
}

void BookingStream::AddFill(TradeType fill) {
  fill.fee = ReportTradeFee(fill, m_facts);
  m_fills.push_back(std::move(fill));
}

void BookingStream::Book() {
  std::vector<TradeType> taken;
  for (;;) {
    std::span<const TickValue> walked;
    {
      std::unique_lock guard(m_lock);
      m_wake.wait(guard, [this] { return m_end || !m_handed.empty(); });
      if (m_handed.empty()) return;  // the end, everything booked
      taken.swap(m_handed);
      walked = m_walked;
    }
    if (!m_begun) {
      m_bars = m_range(walked);
      // Room for a fill every eight bars: the lists of a long run grow by
      // doubling otherwise, each time moving all they hold while the run
      // hands more (room never written costs nothing).
      const std::size_t expectedFills = ExpectedFills();
      m_fills.reserve(expectedFills);
      m_report.BeginRun(m_header, m_bars, m_contracts, m_booking, expectedFills);
      if (m_watcher) m_watcher->Begun(expectedFills);
      m_begun = true;
    }
    for (TradeType& fill : taken) AddFill(std::move(fill));
    taken.clear();
    m_report.BookFills(m_fills);
    if (m_watcher) m_watcher->Booked(m_fills, m_report.Record());
  }
}

std::optional<ReportRecord> BookingStream::Take(std::span<const TradeType> fills, std::span<const TickValue> bars,
                                                const ReportHeader& header) {
  {
    std::lock_guard guard(m_lock);
    m_end = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
  // What was booked must be the start of the run's own fills over the same
  // bars (the same memory: the history read in place) under the same header
  // but for its end time, which no booked figure reads.
  if (!m_begun || m_fills.size() > fills.size() || bars.data() != m_bars.data() || bars.size() != m_bars.size() ||
      header.name != m_header.name || header.period != m_header.period || header.account != m_header.account)
    return std::nullopt;
  for (std::size_t i = 0; i < m_fills.size(); ++i)
    if (!SameFill(m_fills[i], fills[i])) return std::nullopt;
  // The fills the run made after its last hand-over.
  for (const TradeType& fill : fills.subspan(m_fills.size())) AddFill(fill);
  m_report.EndRun(m_fills);
  ReportRecord record = m_report.TakeRecord();
  record.header = header;
  return record;
}
