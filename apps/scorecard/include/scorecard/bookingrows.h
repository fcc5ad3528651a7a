// One strategy's report record booked beside its run (reports'
// BookingStream), with what the back-test's files make of it as it goes.
// After the run the record is taken only when the run's final fills and bars
// are the ones booked (else nothing: the files book the run themselves), so
// the output files of a long run do not wait for a booking of the whole run
// and are byte for byte what a booking after the run gives. With StreamRows
// the booking thread also writes the rows of trades.csv and paired.csv into
// their temporary files as the fills and closed trades are booked, so most
// of their bytes are on their way to the disk when the run ends; equity.csv's
// rows of the closes go into its own as they are known.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formula/public.h"
#include "reports/bookingstream.h"
#include "reports/contract_facts.h"
#include "reports/evaluation_report.h"
#include "reports/report_stats.h"
#include "scorecard/backtestoutput.h"

class BookingRows : private BookingStream::Watcher {
 public:
  using BarRange = BookingStream::BarRange;

  // As BookingStream: books under `header` with `booking`, the commissions
  // and terms from `facts` (kept alive by the caller until Take or the end),
  // over the bars `range` picks. Main thread.
  BookingRows(ReportHeader header, ReportBooking booking, const std::string& code, const ContractFacts& facts,
              BarRange range);
  // Ends the booking and the writers (what they hold is dropped).
  ~BookingRows() override;
  BookingRows(const BookingRows&) = delete;
  BookingRows& operator=(const BookingRows&) = delete;

  // BookingStream::Offer; the first also begins the bars' columns.
  void Offer(const std::vector<TradeType>& book, const std::shared_ptr<const void>& history,
             std::span<const TickValue> walked);
  // BookingStream::Take, its floating curve's months made
  // (ReportRecord::floatMonths); the trades' best and worst closes are left
  // to report.html, which fills those it shows.
  // Once; any one thread.
  std::optional<ReportRecord> Take(std::span<const TradeType> fills, std::span<const TickValue> bars,
                                   const ReportHeader& header);

  // Writes this strategy's rows of trades.csv, paired.csv and equity.csv
  // into the files' temporary files in `folder` as they are booked: each
  // file's head line of a run that ends complete first, then the rows of the
  // fills, of the closed trades booked (a lot still held at the end is no row
  // here) and of the fills' closes; report.json's list entries of those
  // closed trades are made in memory beside them. A write that fails ends
  // the streaming (its temporary files removed). Before the first Offer; main thread. False, nothing streamed,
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
  void Begun(std::size_t expectedFills) override;
  // The rows of what was booked since the last call, handed to the streamed
  // files' writers. The booking thread.
  void Booked(const std::vector<TradeType>& fills, const ReportRecord& record) override;
  class RowWriter;

  const std::string m_name;
  const double m_capital;
  const ContractFacts& m_facts;
  const BarRange m_range;
  std::size_t m_expectedFills = 0;  // the booking thread's, from Begun
  // The floating curve's months of its first m_floatFolded points, made as
  // they are booked (the booking thread's, then Take's).
  std::vector<FloatMonth> m_floatMonths;
  std::size_t m_floatFolded = 0;

  std::mutex m_lock;  // m_columns
  std::shared_future<std::shared_ptr<const BarColumns>> m_columns;  // from the first hand-over

  // The streamed files (StreamRows), the rows handed to their writers so
  // far, and the figure pass their trade rows read their closes from.
  StreamedRows m_rows;
  std::unique_ptr<ReportFigurePass> m_pass;  // trades.csv's writer's
  // equity.csv's rows of the pass's closes: the first m_equityPoints handed
  // to its writer (trades.csv's writer's count), made there.
  std::size_t m_equityPoints = 0;
  std::unique_ptr<EquityCsvRows> m_equityCsv;
  // Each file's rows made and written on a thread of its own, beside the
  // booking (they read m_rows.name, m_pass and m_equityCsv: ended before
  // them; trades.csv's hands equity.csv's its rows).
  std::unique_ptr<RowWriter> m_tradeWriter, m_pairedWriter, m_equityWriter;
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
  // The booking (its thread calls Begun and Booked): ended first.
  std::unique_ptr<BookingStream> m_stream;
};
