// A strategy's report record booked beside its run, and the back-test's rows
// made of it as it goes.
#include "scorecard/bookingrows.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/fileio.h"

namespace {

// Room made for a list entry of report.json ahead of its text (the entries of
// a closed trade and of a fill row are about 210 and 225 bytes): a text grown
// by doubling copies all it holds each time, and room never written costs
// nothing.
constexpr std::size_t kEntryRoom = 256;

}  // namespace

// A file's rows made and written on a thread of its own, in the order they
// are handed over (without a file: texts made in order, kept by the jobs).
class BookingRows::RowWriter {
 public:
  using Make = std::function<void(std::string& text)>;
  explicit RowWriter(std::unique_ptr<plat::AtomicFileWriter> file)
      : m_file(std::move(file)), m_thread([this] { Run(); }) {}
  ~RowWriter() { End(); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // `make` appends rows to a text that is then written; run after what was
  // handed before. Never waits for the writing.
  void Hand(Make make) {
    {
      std::lock_guard guard(m_lock);
      m_jobs.push_back(std::move(make));
    }
    m_wake.notify_one();
  }
  // Once everything handed is written: the file, or null when a write
  // failed (its temporary file removed).
  std::unique_ptr<plat::AtomicFileWriter> End() {
    {
      std::lock_guard guard(m_lock);
      m_end = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    if (!m_ok) m_file.reset();
    return std::move(m_file);
  }

 private:
  void Run() {
    std::deque<Make> jobs;
    std::string text;
    for (;;) {
      {
        std::unique_lock guard(m_lock);
        m_wake.wait(guard, [this] { return m_end || !m_jobs.empty(); });
        if (m_jobs.empty()) return;
        jobs.swap(m_jobs);
      }
      for (Make& make : jobs) {
        text.clear();
        make(text);
        if (m_file) m_ok = m_ok && m_file->Append(text);
      }
      jobs.clear();
    }
  }

  std::unique_ptr<plat::AtomicFileWriter> m_file;
  bool m_ok = true;  // the writer thread's until it ends
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Make> m_jobs;
  bool m_end = false;
  std::thread m_thread;
};

BookingRows::BookingRows(ReportHeader header, ReportBooking booking, const std::string& code,
                         const ContractFacts& facts, BarRange range)
    : m_name(header.name), m_capital(booking.capital), m_facts(facts), m_range(range) {
  BookingStream::Watcher* const watcher = this;
  m_stream = std::make_unique<BookingStream>(std::move(header), booking, code, facts, std::move(range), watcher);
}

BookingRows::~BookingRows() {
  m_stream.reset();
  // The writers read what the stream holds: ended first (trades.csv's hands
  // equity.csv's writer its rows).
  m_tradeWriter.reset();
  m_equityWriter.reset();
  m_pairedWriter.reset();
  m_closingWriter.reset();
  for (auto& writer : m_fillWriters) writer.reset();
}

void BookingRows::Offer(const std::vector<TradeType>& book, const std::shared_ptr<const void>& history,
                        std::span<const TickValue> walked) {
  {
    std::lock_guard guard(m_lock);
    if (!m_columns.valid()) {
      // The chart's columns of the report's bars, made once on a thread of
      // their own.
      m_columns = std::async(std::launch::async, [range = m_range, walked, history] {
                    (void)history;  // kept alive while they are made
                    return MakeBarColumns(range(walked));
                  }).share();
    }
  }
  m_stream->Offer(book, history, walked);
}

void BookingRows::Begun(std::size_t expectedFills) {
  m_expectedFills = expectedFills;
  // trades.csv's figure pass too (its writer has had no rows yet).
  if (m_pass) m_pass->Reserve(expectedFills);
}

bool BookingRows::StreamRows(const std::string& folder) {
  auto trades = std::make_unique<plat::AtomicFileWriter>();
  auto paired = std::make_unique<plat::AtomicFileWriter>();
  auto equity = std::make_unique<plat::AtomicFileWriter>();
  if (!trades->Open(folder + "/trades.csv") || !trades->Append(TradesCsvHead()) ||
      !paired->Open(folder + "/paired.csv") || !paired->Append(PairedCsvHead()) ||
      !equity->Open(folder + "/equity.csv") || !equity->Append(EquityCsvHead()))
    return false;
  m_rows.name = m_name;
  m_pass = std::make_unique<ReportFigurePass>(m_facts);
  m_equityCsv = std::make_unique<EquityCsvRows>(m_name, m_capital);
  m_tradeWriter = std::make_unique<RowWriter>(std::move(trades));
  m_equityWriter = std::make_unique<RowWriter>(std::move(equity));
  m_pairedWriter = std::make_unique<RowWriter>(std::move(paired));
  m_closingWriter = std::make_unique<RowWriter>(nullptr);
  for (auto& writer : m_fillWriters) writer = std::make_unique<RowWriter>(nullptr);
  return true;
}

void BookingRows::Booked(const std::vector<TradeType>& booked, const ReportRecord& record) {
  // The curve only grows: its new points' months, after those made so far.
  const std::span<const FloatPoint> curve = record.floatingCurve;
  if (curve.size() >= m_floatFolded) {
    EvaluationReport::FloatMonths(curve.subspan(m_floatFolded), m_floatMonths);
    m_floatFolded = curve.size();
  }
  if (!m_tradeWriter) return;
  if (m_rows.tradeRows == 0 && !booked.empty())
    m_rows.priceDecimals = m_facts.Terms(booked.front().strCode).priceDecimals;
  // A fill's row is whole once it is known: its close pairs only with the
  // openings before it.
  m_tradeWriter->Hand([this, first = m_rows.tradeRows, decimals = m_rows.priceDecimals,
                       fills = std::vector<TradeType>(booked.begin() + static_cast<std::ptrdiff_t>(m_rows.tradeRows),
                                                      booked.end())](std::string& text) {
    ReportTimeText times;
    const std::vector<CloseFigure>& closes = m_pass->Figures().closes;
    for (std::size_t k = 0; k < fills.size(); ++k) {
      m_pass->Add(fills[k]);
      StrategyResult::TradeProfit profit;
      const bool closing = !closes.empty() && closes.back().trade == first + k;
      if (closing) profit = {true, closes.back().points, closes.back().money};
      AppendTradesCsvRow(text, m_rows.name, first + k, fills[k], closing ? &profit : nullptr, decimals, times);
    }
    // The closes these fills made are equity.csv's next points: each a row
    // once it is known (its drawdown is from the peak of those before it).
    if (closes.size() > m_equityPoints) {
      std::vector<MoneyCurvePoint> points;
      points.reserve(closes.size() - m_equityPoints);
      for (std::size_t c = m_equityPoints; c < closes.size(); ++c)
        points.push_back({closes[c].runningNet, WholeSeconds(closes[c].time)});
      m_equityPoints = closes.size();
      m_equityWriter->Hand([this, points = std::move(points)](std::string& rows) {
        for (const MoneyCurvePoint& point : points) m_equityCsv->Append(rows, point);
      });
    }
  });
  m_rows.tradeRows = booked.size();
  // The closed trades booked so far never change; a lot held at the end
  // joins them only when the run ends. The new ones are copied once, with
  // the one before them (whose running figures the first fill row carries),
  // and shared by the three writers.
  const std::vector<ClosedTrade>& closed = record.closedTrades;
  const std::size_t from = m_rows.pairedRows;
  const std::size_t carried = from > 0 ? 1 : 0;
  const auto withBefore = std::make_shared<const std::vector<ClosedTrade>>(
      closed.begin() + static_cast<std::ptrdiff_t>(from - carried), closed.end());
  const auto newOnes = [withBefore, carried] { return std::span<const ClosedTrade>(*withBefore).subspan(carried); };
  m_pairedWriter->Hand([this, newOnes](std::string& text) {
    ReportTimeText times;
    for (const ClosedTrade& trade : newOnes()) AppendPairedCsvRow(text, m_rows.name, trade, times);
  });
  m_closingWriter->Hand([this, newOnes, index = from, expected = m_expectedFills / 2](std::string&) {
    // One text for the whole run: its room made once, for the closed trades
    // a run of these bars may be expected to have.
    const std::span<const ClosedTrade> trades = newOnes();
    if (index == 0) m_rows.closingList.reserve(std::max(expected, trades.size()) * kEntryRoom);
    AppendClosingEntries(m_rows.closingList, trades, index);
  });
  // A fill row part starts from the trade before its first: two rows a
  // trade, one for a lot held.
  if (closed.size() > from) {
    auto part = std::make_shared<std::string>();
    m_fillParts.push_back(part);
    std::size_t rows = 0;
    for (const ClosedTrade& trade : newOnes()) rows += EvaluationReport::FillRowsOf(trade);
    m_fillWriters[m_fillParts.size() % 2]->Hand(
        [part, rowsBefore = m_rows.fillRows, rows, withBefore, carried](std::string&) {
          part->reserve(rows * kEntryRoom);
          AppendFillRowEntries(*part, *withBefore, carried, rowsBefore);
        });
    m_rows.fillRows += rows;
  }
  m_rows.pairedRows = closed.size();
}

StreamedRows BookingRows::TakeRows() {
  m_takenFuture.wait();
  // The writers end here, not in Take: the record's pages are made while
  // they write what they were handed last.
  StreamedRows& rows = m_rows;
  if (m_tradeWriter) {
    rows.trades = m_tradeWriter->End();
    rows.equityRows = m_equityPoints;
    rows.equity = m_equityWriter->End();
    rows.paired = m_pairedWriter->End();
    m_closingWriter->End();
    for (auto& writer : m_fillWriters) writer->End();
    for (const auto& part : m_fillParts) rows.fillParts.push_back(std::move(*part));
  }
  if (!m_kept || !rows.trades || !rows.paired || !rows.equity) rows = {};
  return std::move(rows);
}

std::optional<ReportRecord> BookingRows::Take(std::span<const TradeType> fills, std::span<const TickValue> bars,
                                              const ReportHeader& header) {
  // Whatever it gives, whether the streamed rows are kept (with the record)
  // or thrown away (without it) is settled when it returns (TakeRows).
  struct Settle {
    BookingRows& rows;
    bool kept = false;
    ~Settle() {
      rows.m_kept = kept;
      rows.m_taken.set_value();
    }
  } settle{*this};
  std::optional<ReportRecord> record = m_stream->Take(fills, bars, header);
  settle.kept = record.has_value();
  if (record) {
    // The points the run's end added, or all of them if the curve is not
    // the one the months were made of.
    const std::span<const FloatPoint> curve = record->floatingCurve;
    if (curve.size() < m_floatFolded) {
      m_floatMonths.clear();
      m_floatFolded = 0;
    }
    EvaluationReport::FloatMonths(curve.subspan(m_floatFolded), m_floatMonths);
    m_floatFolded = curve.size();
    record->floatMonths = std::move(m_floatMonths);
  }
  return record;
}

std::shared_ptr<const BarColumns> BookingRows::Columns(std::span<const TickValue> bars) {
  std::shared_future<std::shared_ptr<const BarColumns>> made;
  {
    std::lock_guard guard(m_lock);
    made = m_columns;
  }
  if (!made.valid()) return nullptr;
  std::shared_ptr<const BarColumns> columns = made.get();
  return columns && columns->Of(bars) ? columns : nullptr;
}
