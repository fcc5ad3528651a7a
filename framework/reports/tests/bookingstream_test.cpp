// The report booked beside a run as its worker hands the fills over: what a
// watcher of the booking sees, and the record taken at the end.
#include "reports/bookingstream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "figures_fixture.h"

using namespace figtest;

namespace {

// Ten one-minute bars from 09:00 on, closing at 3500 + the minute.
std::shared_ptr<const std::vector<TickValue>> Bars() {
  auto bars = std::make_shared<std::vector<TickValue>>(10);
  for (int m = 0; m < 10; ++m) {
    TickValue& b = (*bars)[static_cast<std::size_t>(m)];
    b.tradeTime = static_cast<double>(At(3, 9, m));
    b.open = b.high = b.low = b.close = 3500 + m;
  }
  return bars;
}

// Contract A (10 a point, 2 a lot to open, 3 to close): one lot long from
// 3500 to 3505, then two lots long from 3506 to 3508.
std::vector<TradeType> Fills() {
  return {Trade("A", kOpenLong, 3500, 1, At(3, 9, 1)), Trade("A", kCloseLong, 3505, 1, At(3, 9, 3)),
          Trade("A", kOpenLong, 3506, 2, At(3, 9, 5)), Trade("A", kCloseLong, 3508, 2, At(3, 9, 7))};
}

struct Seen {
  std::size_t fills = 0;
  std::vector<double> fees;
  std::size_t closedTrades = 0;
  double firstNet = 0;
};

class Watch : public BookingStream::Watcher {
 public:
  void Begun(std::size_t expectedFills) override {
    std::lock_guard guard(m_lock);
    begun.push_back(expectedFills);
  }
  void Booked(const std::vector<TradeType>& fills, const ReportRecord& record) override {
    Seen seen{fills.size(), {}, record.closedTrades.size(), 0};
    for (const TradeType& f : fills) seen.fees.push_back(f.fee);
    if (!record.closedTrades.empty()) seen.firstNet = record.closedTrades.front().netResult;
    std::lock_guard guard(m_lock);
    booked.push_back(seen);
    m_wake.notify_all();
  }
  bool WaitFor(std::size_t calls) {
    std::unique_lock guard(m_lock);
    return m_wake.wait_for(guard, std::chrono::seconds(10), [&] { return booked.size() >= calls; });
  }
  std::vector<std::size_t> begun;
  std::vector<Seen> booked;

 private:
  std::mutex m_lock;
  std::condition_variable m_wake;
};

}  // namespace

TEST(BookingStreamWatch, EachBookingIsSeenAfterItWithTheCommissionsWrittenAndTheRecordSoFar) {
  const ContractFactsTable facts = Contracts();
  const auto bars = Bars();
  const std::span<const TickValue> walked(*bars);
  const ReportHeader header{"S", "2025-03-03至2025-03-03", "u1", "2025-03-03 09:00:00"};
  Watch watch;
  BookingStream stream(header, ReportBooking{}, "A", facts, [](std::span<const TickValue> w) { return w; }, &watch);
  const std::vector<TradeType> fills = Fills();
  std::vector<TradeType> book(fills.begin(), fills.begin() + 2);
  stream.Offer(book, bars, walked);
  ASSERT_TRUE(watch.WaitFor(1));
  book = fills;
  stream.Offer(book, bars, walked);
  ASSERT_TRUE(watch.WaitFor(2));
  // The end time of the header is the run's end: the record carries it.
  ReportHeader ended = header;
  ended.endTime = "2025-03-03 09:10:00";
  std::optional<ReportRecord> record = stream.Take(fills, walked, ended);
  ASSERT_TRUE(record.has_value());

  // Begun once, before the first booking, with a fill every eight bars.
  EXPECT_EQ(watch.begun, std::vector<std::size_t>{1});
  ASSERT_EQ(watch.booked.size(), 2u);
  // The commissions of the booked fills, 2 a lot to open and 3 to close,
  // replace the host's bar index.
  EXPECT_EQ(watch.booked[0].fills, 2u);
  EXPECT_EQ(watch.booked[0].fees, (std::vector<double>{2, 3}));
  EXPECT_EQ(watch.booked[1].fees, (std::vector<double>{2, 3, 4, 6}));
  // A fill is booked once the next is known: after two fills nothing is
  // closed yet; after four the first round trip is, (3505 - 3500) x 10 less
  // 2 + 3 of fees.
  EXPECT_EQ(watch.booked[0].closedTrades, 0u);
  EXPECT_EQ(watch.booked[1].closedTrades, 1u);
  EXPECT_DOUBLE_EQ(watch.booked[1].firstNet, 45);
  // Take books the last fill: (3508 - 3506) x 2 lots x 10 less 4 + 6.
  ASSERT_EQ(record->closedTrades.size(), 2u);
  EXPECT_DOUBLE_EQ(record->closedTrades[1].netResult, 30);
  EXPECT_EQ(record->header.endTime, "2025-03-03 09:10:00");
  EXPECT_EQ(record->closedTrades[1].name, "S");
}

TEST(BookingStreamWatch, AStreamNeverHandedAnythingGivesNoRecordAndNoWatcherCall) {
  const ContractFactsTable facts = Contracts();
  const auto bars = Bars();
  Watch watch;
  BookingStream stream({"S", "p", "u1", ""}, ReportBooking{}, "A", facts,
                       [](std::span<const TickValue> w) { return w; }, &watch);
  EXPECT_FALSE(stream.Take(Fills(), std::span<const TickValue>(*bars), {"S", "p", "u1", ""}).has_value());
  EXPECT_TRUE(watch.begun.empty());
  EXPECT_TRUE(watch.booked.empty());
}
