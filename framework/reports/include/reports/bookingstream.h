// One strategy's report record booked beside its run: a thread of its own
// books the fills as the run's worker hands them over, so whatever reads the
// record after a long run does not wait for a booking of the whole run. After
// the run the record is taken only when the run's final fills and bars are
// the ones booked (else nothing: the caller books the run itself), so it is
// bit for bit what a booking after the run gives. A watcher may make more of
// the booking as it goes (the back-test's files' rows: scorecard's
// BookingRows).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "formula/public.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"

class BookingStream {
 public:
  // The report's bars of a run inside the history it walked.
  using BarRange = std::function<std::span<const TickValue>(std::span<const TickValue> walked)>;

  // What is made of the booking beside it, on the booking thread.
  class Watcher {
   public:
    virtual ~Watcher() = default;
    // Before the first fills are booked: how many fills the bars may be
    // expected to have (the lists' room).
    virtual void Begun(std::size_t expectedFills) { (void)expectedFills; }
    // After each booking: the fills booked so far (commissions written) and
    // the record as it stands.
    virtual void Booked(const std::vector<TradeType>& fills, const ReportRecord& record) = 0;
  };

  // Books under `header` with `booking`, the fills' commissions and the
  // contract's terms from `facts` (kept alive by the caller until Take or
  // the end), over the bars `range` picks from the walked history; a
  // `watcher` (kept alive by the caller until Take or the end) sees each
  // booking. Starts the booking thread. Main thread.
  BookingStream(ReportHeader header, ReportBooking booking, const std::string& code, const ContractFacts& facts,
                BarRange range, Watcher* watcher = nullptr);
  // Ends the booking thread (what it holds is dropped).
  ~BookingStream();
  BookingStream(const BookingStream&) = delete;
  BookingStream& operator=(const BookingStream&) = delete;

  // The run's worker, between bars: `book` is the strategy's list of fills
  // so far (it only grows), `walked` the history of the run, kept alive by
  // `history`. Copies the new fills and wakes the booking thread; never
  // waits for it.
  void Offer(const std::vector<TradeType>& book, const std::shared_ptr<const void>& history,
             std::span<const TickValue> walked);

  // After the run (no Offer any more), with the run's own final fills (as
  // its book holds them; their commissions are written here from the facts,
  // as the figures write them) and the report's bars and header: the
  // record (as EvaluationReport::Run leaves it), when what was booked
  // is the start of exactly these (the same fills field by field, the same
  // bars in place, the same name, period and account: the record carries
  // `header`, whose end time may be the run's end); else nothing. Once;
  // waits for the booking thread. Any one thread.
  std::optional<ReportRecord> Take(std::span<const TradeType> fills, std::span<const TickValue> bars,
                                   const ReportHeader& header);

 private:
  void Book();
  // `fill` appended to m_fills with its commission written from the facts,
  // as the figures write it. The booking thread, or after it.
  void AddFill(TradeType fill);
  // The fills a run over m_bars may be expected to have: one every eight
  // bars (a closed trade every two of them).
  std::size_t ExpectedFills() const { return m_bars.size() / 8; }

  const ReportHeader m_header;
  const ReportBooking m_booking;
  const ContractFacts& m_facts;
  const std::map<std::string, InstrumentConfigInfo> m_contracts;
  const BarRange m_range;
  Watcher* const m_watcher;

  // Handed over by the worker, under m_lock.
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<TradeType> m_handed;
  std::size_t m_seen = 0;  // fills of the book copied so far (the worker's)
  std::shared_ptr<const void> m_history;
  std::span<const TickValue> m_walked;
  bool m_end = false;

  // The booking thread's.
  EvaluationReport m_report;
  std::vector<TradeType> m_fills;      // booked or about to be, commissions written
  std::span<const TickValue> m_bars;   // the bars booked over (set with the first fills)
  bool m_begun = false;
  std::thread m_thread;
};
