// One strategy's report record booked beside its run: a thread of its own
// books the fills as the run's worker hands them over, so the output files
// of a long run do not wait for a booking of the whole run after it. After
// the run the record is taken only when the run's final fills and bars are
// the ones booked (else nothing: the files book the run themselves), so the
// files are byte for byte what a booking after the run gives. With
// StreamRows the booking thread also writes the rows of trades.csv and
// paired.csv into their temporary files as the fills and closed trades are
// booked, so most of their bytes are on their way to the disk when the run
// ends.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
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
#include "reports/report_stats.h"
#include "scorecard/backtestoutput.h"

class BookingStream {
 public:
  // The report's bars of a run inside the history it walked.
  using BarRange = std::function<std::span<const TickValue>(std::span<const TickValue> walked)>;

  // Books under `header` with `booking`, the fills' commissions and the
  // contract's terms from `facts` (kept alive by the caller until Take or
  // the end), over the bars `range` picks from the walked history. Starts
  // the booking thread. Main thread.
  BookingStream(ReportHeader header, ReportBooking booking, const std::string& code, const ContractFacts& facts,
                BarRange range);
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
  // record, its trades' best and worst closes filled, when what was booked
  // is the start of exactly these (the same fills field by field, the same
  // bars in place, the same header); else nothing. Once; waits for the
  // booking thread. Any one thread.
  std::optional<ReportRecord> Take(std::span<const TradeType> fills, std::span<const TickValue> bars,
                                   const ReportHeader& header);

  // Writes this strategy's rows of trades.csv and paired.csv into the two
  // files' temporary files in `folder` as they are booked: each file's head
  // line of a run that ends complete first, then the rows of the fills and
  // of the closed trades booked (a lot still held at the end is no row
  // here); report.json's list entries of those closed trades are made in
  // memory beside them. A write that fails ends the streaming (its temporary files
  // removed). Before the first Offer; main thread. False, nothing streamed,
  // when a file cannot be opened.
  bool StreamRows(const std::string& folder);
  // The files StreamRows began, when Take gave the record and every write
  // went through; else nothing (their temporary files removed). Once; waits
  // until Take has run (on any thread) and the rows' writers have written
  // what they were handed (Take returns without waiting for them).
  StreamedRows TakeRows();

  // The columns of the report's bars (MakeBarColumns), made beside the run
  // from the first hand-over on, when they are those of `bars` (the same
  // memory); else null. Waits for them. After the run; main thread.
  std::shared_ptr<const BarColumns> Columns(std::span<const TickValue> bars);

 private:
  void Book();
  // `fill` appended to m_fills with its commission written from the facts,
  // as the figures write it. The booking thread, or after it.
  void AddFill(TradeType fill);
  // The rows of what was booked since the last call, handed to the streamed
  // files' writers. The booking thread.
  void WriteRows();
  // The fills a run over m_bars may be expected to have: one every eight
  // bars (a closed trade every two of them).
  std::size_t ExpectedFills() const { return m_bars.size() / 8; }
  class RowWriter;

  const ReportHeader m_header;
  const ReportBooking m_booking;
  const ContractFacts& m_facts;
  const std::map<std::string, InstrumentConfigInfo> m_contracts;
  const BarRange m_range;

  // Handed over by the worker, under m_lock.
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<TradeType> m_handed;
  std::size_t m_seen = 0;  // fills of the book copied so far (the worker's)
  std::shared_ptr<const void> m_history;
  std::span<const TickValue> m_walked;
  bool m_end = false;
  std::shared_future<std::shared_ptr<const BarColumns>> m_columns;  // from the first hand-over

  // The booking thread's.
  EvaluationReport m_report;
  std::vector<TradeType> m_fills;      // booked or about to be, commissions written
  std::span<const TickValue> m_bars;   // the bars booked over (set with the first fills)
  bool m_begun = false;
  // The streamed files (StreamRows), the rows handed to their writers so
  // far, and the figure pass their trade rows read their closes from.
  StreamedRows m_rows;
  std::unique_ptr<ReportFigurePass> m_pass;  // trades.csv's writer's
  // Each file's rows made and written on a thread of its own, beside the
  // booking (they read m_rows.name and m_pass: ended before them).
  std::unique_ptr<RowWriter> m_tradeWriter, m_pairedWriter;
  // report.json's list entries of the closed trades, made in memory: the
  // first list's on a thread of its own (m_rows.closingList), the second's,
  // twice as many, a hand-over's part each on two threads in turn, each
  // part into its own text (by the booking thread's m_fillParts, in order).
  std::unique_ptr<RowWriter> m_closingWriter;
  std::unique_ptr<RowWriter> m_fillWriters[2];
  std::vector<std::shared_ptr<std::string>> m_fillParts;
  bool m_kept = false;         // Take gave the record: the streamed rows are kept (set before m_taken)
  std::promise<void> m_taken;  // set when Take has settled whether m_rows are kept
  std::shared_future<void> m_takenFuture = m_taken.get_future().share();
  std::thread m_thread;
};
