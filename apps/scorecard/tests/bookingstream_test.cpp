// The report record booked beside a run: the fills handed over as the run's
// worker makes them, the commissions written from the contract's fees, and
// the record taken only when the run's final fills and bars are the booked
// ones.
#include "scorecard/bookingrows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/fileio.h"
#include "scorecard/backtestoutput.h"
#include "scorecard_fixture.h"

using namespace scorecardtest;

namespace {

TickValue Bar(const char* time, double close) {
  TickValue bar{};
  bar.tradeTime = At(time);
  bar.open = bar.high = bar.low = bar.close = close;
  return bar;
}

// Strategy A's four fills and a lot bought at 3540 that is still held at the
// last bar (close 3560); the run's own fee field carries a bar index, which
// the booking replaces with the commission: 2 a lot to open, 3 to close.
std::vector<TradeType> RawFills() {
  std::vector<TradeType> fills = StrategyA().trades;
  fills.push_back(Fill(LONG_BUY, 3540, 1, "2025-03-05 09:30:00"));
  for (std::size_t i = 0; i < fills.size(); ++i) fills[i].fee = static_cast<double>(100 + i);
  return fills;
}

std::shared_ptr<const std::vector<TickValue>> History() {
  return std::make_shared<const std::vector<TickValue>>(std::vector<TickValue>{
      Bar("2025-03-03 09:30:00", 3500), Bar("2025-03-03 10:00:00", 3510), Bar("2025-03-04 09:30:00", 3520),
      Bar("2025-03-04 10:00:00", 3530), Bar("2025-03-05 09:30:00", 3540), Bar("2025-03-05 10:00:00", 3560)});
}

struct Streamed {
  ContractFactsTable facts = Facts();
  std::shared_ptr<const std::vector<TickValue>> history = History();
  std::unique_ptr<BookingRows> stream;
  ReportHeader header = BacktestReportHeader("A", Settings());

  Streamed() {
    stream = std::make_unique<BookingRows>(header, BacktestReportBooking(Settings()), "rb2505", facts,
                                             [](std::span<const TickValue> walked) { return walked; });
  }
  std::span<const TickValue> Bars() const { return {history->data(), history->size()}; }
  // The run's worker hands over its book of `known[k]` of `raw` fills at
  // each step, on a thread of its own.
  void Feed(const std::vector<std::size_t>& known, const std::vector<TradeType>& raw = RawFills()) {
    std::thread worker([&] {
      std::vector<TradeType> book;
      for (std::size_t n : known) {
        book.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
        stream->Offer(book, history, Bars());
      }
    });
    worker.join();
  }
};

}  // namespace

TEST(BookingStream, TheRecordBookedBesideTheRunIsTheRunsWhereverTheHandOversCut) {
  const std::vector<std::vector<std::size_t>> cutsTable = {{1}, {2}, {5}, {0, 3}, {1, 2, 3, 4, 5}, {2, 2, 4}};
  for (const std::vector<std::size_t>& cuts : cutsTable) {
    SCOPED_TRACE(::testing::PrintToString(cuts));
    Streamed s;
    s.Feed(cuts);
    // The run's own fills, taken as its book holds them: every commission,
    // also of the fills after the last hand-over, is written from the fees.
    // The end time of the header may be the run's end: the record carries it.
    const std::vector<TradeType> fills = RawFills();
    ReportHeader ended = s.header;
    ended.endTime = "2025-03-05 15:00:01";
    std::optional<ReportRecord> record = s.stream->Take(fills, s.Bars(), ended);
    ASSERT_TRUE(record.has_value());
    // A's long: +10 points x 10 = 100, fees 2 + 3: net 95; its short: -10 x
    // 2 lots x 10 = -200, fees 4 + 6: net -210; the lot held at the last
    // close 3560: +200, its open fee 2: net 198, the running net 95 - 210 +
    // 198 on the capital of 100,000.
    ASSERT_EQ(record->closedTrades.size(), 3u);
    const ClosedTrade& first = record->closedTrades[0];
    EXPECT_DOUBLE_EQ(first.openFee, 2);
    EXPECT_DOUBLE_EQ(first.closeFee, 3);
    EXPECT_DOUBLE_EQ(first.netResult, 95);
    EXPECT_DOUBLE_EQ(first.netValueAtOpen, 100000);
    EXPECT_DOUBLE_EQ(record->closedTrades[1].netResult, -210);
    EXPECT_DOUBLE_EQ(record->closedTrades[1].closeFee, 6);
    const ClosedTrade& held = record->closedTrades[2];
    EXPECT_TRUE(held.held);
    EXPECT_DOUBLE_EQ(held.netResult, 198);
    EXPECT_DOUBLE_EQ(held.runningNetResult, 95 - 210 + 198);
    // The held lot is marked to the bar after its fill: (3560 - 3540) x 10.
    ASSERT_FALSE(record->floatingCurve.empty());
    EXPECT_DOUBLE_EQ(record->floatingCurve.back().floating, 200);
    EXPECT_EQ(record->floatingCurve.back().time, static_cast<std::int64_t>(At("2025-03-05 10:00:00")));
    EXPECT_EQ(record->header.name, "A");
    EXPECT_EQ(record->header.endTime, "2025-03-05 15:00:01");
    // The chart's columns of the same bars: their times and closes; none
    // for a copy of them.
    const std::shared_ptr<const BarColumns> columns = s.stream->Columns(s.Bars());
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->closes.size(), s.history->size());
    EXPECT_DOUBLE_EQ(columns->closes[5], 3560);
    EXPECT_EQ(columns->times[0], At("2025-03-03 09:30:00"));
    EXPECT_TRUE(columns->ascending);
    const std::vector<TickValue> copy(s.history->begin(), s.history->end());
    EXPECT_EQ(s.stream->Columns(copy), nullptr);
  }
}

TEST(BookingStream, NothingIsTakenWhenTheRunEndedWithOtherFillsBarsOrHeader) {
  struct Case {
    const char* what;
    std::vector<std::size_t> cuts;
    int change;  // 0 the price of fill 1, 1 its lots, 2 the bars a copy, 3 the header's name, 4 nothing,
                 // 5 the header's period, 6 its account
  };
  const std::vector<Case> cases = {{"another price", {3}, 0},  {"other lots", {3}, 1},
                                   {"copied bars", {3}, 2},    {"another name", {3}, 3},
                                   {"never handed over", {}, 4}, {"another period", {3}, 5},
                                   {"another account", {3}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Streamed s;
    s.Feed(c.cuts);
    std::vector<TradeType> fills = RawFills();
    std::vector<TickValue> copy(s.history->begin(), s.history->end());
    std::span<const TickValue> bars = s.Bars();
    ReportHeader header = s.header;
    if (c.change == 0) fills[1].price += 1;
    if (c.change == 1) fills[1].vol += 1;
    if (c.change == 2) bars = copy;
    if (c.change == 3) header.name = "B";
    if (c.change == 5) header.period += "1";
    if (c.change == 6) header.account = "u2";
    EXPECT_FALSE(s.stream->Take(fills, bars, header).has_value());
  }
  // A stream dropped before its run ended ends its thread.
  Streamed dropped;
  dropped.Feed({2});
  dropped.stream.reset();
}

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t EntriesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// 4,000 round trips of one lot, 30 s apart from the first bar on: long
// ones at 3500 + k % 7 closed at 3503 + k % 5, every third one short.
// A round trip every `every` seconds (a minute: all in one month).
std::vector<TradeType> LongRunFills(double every = 60) {
  std::vector<TradeType> fills;
  const double start = At("2025-03-03 09:30:00");
  for (int k = 0; k < 4000; ++k) {
    const bool isShort = k % 3 == 2;
    TradeType open = Fill(isShort ? SHORT_BUY : LONG_BUY, 3500 + k % 7, 1 + k % 2, "2025-03-03 09:30:00");
    TradeType close = Fill(isShort ? SHORT_SELL : LONG_SELL, 3503 + k % 5, 1 + k % 2, "2025-03-03 09:30:00");
    open.tradeTime = start + every * k;
    close.tradeTime = open.tradeTime + 30;
    fills.push_back(open);
    fills.push_back(close);
  }
  return fills;
}

}  // namespace

TEST(BookingStream, TheRowsWrittenWhileTheRunGoesMakeTheFilesTheRunWouldHaveWritten) {
  // Each case: the fills the worker hands over (cut after known[k] of them),
  // how the run ended, and whether the streamed rows are taken; the five
  // files are those BacktestFiles makes after the run for the same output,
  // byte for byte, and nothing else is left in the folder: with the results
  // computed before the files, and computed beside them (on another thread,
  // a moment after the files began) as the program does.
  enum class End { Complete, Stopped, OtherFills, SecondStrategy, SecondWithoutResults };
  struct Case {
    const char* what;
    std::vector<TradeType> fills;
    std::vector<std::size_t> cuts;
    End end;
    bool streamed;  // the rows written beside the run are the files' first
  };
  const std::vector<TradeType> raw = RawFills();
  const std::vector<TradeType> closedOnly(raw.begin(), raw.begin() + 4);
  const std::vector<Case> cases = {
      {"a complete run", closedOnly, {2, 4}, End::Complete, true},
      {"a lot held at the end", RawFills(), {1, 2, 3, 4, 5}, End::Complete, true},
      {"fills after the last hand-over", RawFills(), {2}, End::Complete, true},
      {"a run that crosses many hand-overs", LongRunFills(), {1, 999, 1000, 2500, 6001, 7999}, End::Complete, true},
      // Its floating results' months are found as they are booked, in the
      // hand-overs' parts.
      {"a run over three months", LongRunFills(2000), {1, 999, 2500, 6001, 7999}, End::Complete, true},
      {"a second strategy after it", LongRunFills(), {3000, 8000}, End::SecondStrategy, true},
      // Its fills gave it no results (they always do): the files made
      // beside the results are made again after them.
      {"a second strategy whose fills gave no results", LongRunFills(), {3000, 8000}, End::SecondWithoutResults, true},
      {"a stopped run", LongRunFills(), {3000, 7000}, End::Stopped, false},
      {"final fills not the booked ones", LongRunFills(), {3000, 7000}, End::OtherFills, false},
      {"never handed over", closedOnly, {}, End::Complete, false},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_rows_" + std::to_string(::getpid()));
  for (const Case& c : cases)
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(beside ? "results computed beside the files" : "results computed first");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Streamed s;
    ASSERT_TRUE(s.stream->StreamRows(dir.string()));
    s.Feed(c.cuts, c.fills);

    BacktestOutput collected;
    collected.settings = Settings();
    EvaluationStrategy strategy{"A", "rb2505", 1, 60, c.fills};
    if (c.end == End::OtherFills) strategy.trades[5].price += 1;
    collected.strategies.push_back({strategy, {}, BarList(s.history, s.Bars()), {}});
    if (c.end == End::SecondStrategy || c.end == End::SecondWithoutResults)
      collected.strategies.push_back({StrategyB(), {}, {}, {}});
    if (c.end == End::Stopped) {
      collected.complete = false;
      collected.endNote = "stopped";
    }
    const auto computeResults = [&](BacktestOutput& output) {
      CalBacktestResults(output, s.facts, false);
      if (c.end == End::SecondWithoutResults) output.strategies[1].result = StrategyResult{};
    };
    BacktestOutput out = collected;
    computeResults(out);
    const std::vector<OutputFile> made = BacktestFiles(out, s.facts);

    // While the run goes the rows handed over are in trades.csv's and
    // equity.csv's temporary files already, under their head lines: the
    // start of the files made after. (The booking thread writes them a
    // moment after the hand-over.)
    if (c.streamed) {
      for (const auto& [file, head] : {std::pair<std::size_t, std::string>{0, TradesCsvHead()}, {2, EquityCsvHead()}}) {
        std::string early;
        for (int wait = 0; wait < 500 && early.size() <= head.size(); ++wait) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          early = ReadFile(dir / (made[file].name + ".tmp-write"));
        }
        EXPECT_GT(early.size(), head.size()) << made[file].name;
        EXPECT_EQ(made[file].content.substr(0, early.size()), early) << made[file].name;
      }
    }

    std::optional<ReportRecord> record =
        s.stream->Take(out.strategies[0].strategy.trades, out.strategies[0].bars.span(), s.header);
    StreamedRows rows = s.stream->TakeRows();
    EXPECT_EQ(rows.trades != nullptr, c.streamed || c.end == End::Stopped);
    EXPECT_EQ(rows.equity != nullptr, rows.trades != nullptr);
    const EarlyBooking taken = [&record](std::size_t index, const BacktestStrategyOutput&) -> std::optional<EarlyRecord> {
      if (index != 0 || !record) return std::nullopt;
      return MakeEarlyRecord(std::move(*record));
    };
    std::string error;
    if (beside) {
      std::promise<void> done;
      const std::shared_future<void> computed = done.get_future().share();
      std::thread results([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        computeResults(collected);
        done.set_value();
      });
      const bool written = WriteBacktestFiles(
          dir.string(), collected, s.facts, error, taken, [&rows] { return std::move(rows); }, nullptr, &computed);
      results.join();
      ASSERT_TRUE(written) << error;
    } else {
      ASSERT_TRUE(WriteBacktestFiles(dir.string(), out, s.facts, error, taken, std::move(rows))) << error;
    }
    for (const OutputFile& f : made) EXPECT_TRUE(ReadFile(dir / f.name) == f.content) << f.name;
    EXPECT_EQ(EntriesIn(dir), made.size());
  }
  std::filesystem::remove_all(dir);
}

TEST(BookingStream, AStreamedWriteThatFailsLeavesNothingHalfWritten) {
  // The disk fails once 300 bytes of a file are written: the rows streamed
  // beside the run stop with their temporary files removed, the files made
  // after the run fail too and are named; every file is whole or absent.
  const auto dir = std::filesystem::temp_directory_path() / ("scorecard_rows_fail_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Streamed s;
  plat::InjectWriteFailureAfter(300);
  ASSERT_TRUE(s.stream->StreamRows(dir.string()));
  const std::vector<TradeType> fills = LongRunFills();
  s.Feed({2000, 8000}, fills);
  BacktestOutput out;
  out.settings = Settings();
  out.strategies.push_back({{"A", "rb2505", 1, 60, fills}, {}, BarList(s.history, s.Bars()), {}});
  CalBacktestResults(out, s.facts, false);
  std::optional<ReportRecord> record = s.stream->Take(fills, s.Bars(), s.header);
  ASSERT_TRUE(record.has_value());
  StreamedRows rows = s.stream->TakeRows();
  EXPECT_EQ(rows.trades, nullptr);
  EXPECT_EQ(EntriesIn(dir), 0u) << "the streamed temporary files are gone";
  std::string error;
  const EarlyBooking taken = [&record](std::size_t, const BacktestStrategyOutput&) -> std::optional<EarlyRecord> {
    return MakeEarlyRecord(std::move(*record));
  };
  EXPECT_FALSE(WriteBacktestFiles(dir.string(), out, s.facts, error, taken, std::move(rows)));
  plat::InjectWriteFailureAfter(-1);
  EXPECT_NE(error.find("trades.csv"), std::string::npos) << error;
  const std::vector<OutputFile> made = BacktestFiles(out, s.facts);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".tmp-write"), std::string::npos) << name;
    for (const OutputFile& f : made) {
      if (f.name == name) {
        EXPECT_TRUE(ReadFile(entry.path()) == f.content) << name;
      }
    }
  }
  std::filesystem::remove_all(dir);
}
