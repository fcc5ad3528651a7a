// The quote client's receive queue: the batches it hands over (order, at most
// a pass each, the oldest dropped at the cap, batches reused), and the client
// itself fed on the CTP library's side with its receiving thread held, so the
// cap's rule shows in what the callback gets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "brokerlink/engine/ctp_hq.h"
#include "brokerlink/engine/record_batches.h"

namespace {

using brokerlink::RecordBatches;

struct Record {
  int value;
  char text[60];
};
using Queue = RecordBatches<Record, 30>;

Record Make(int value) {
  Record r{};
  r.value = value;
  std::snprintf(r.text, sizeof r.text, "record %d", value);
  return r;
}

// Takes every batch: their sizes and the values in order, each batch's text checked.
void TakeAll(Queue& queue, std::vector<std::size_t>& sizes, std::vector<int>& values) {
  while (auto batch = queue.Take()) {
    sizes.push_back(batch->Size());
    for (std::size_t i = 0; i < batch->Size(); ++i) {
      values.push_back((*batch)[i].value);
      EXPECT_EQ(std::string((*batch)[i].text), "record " + std::to_string((*batch)[i].value));
    }
    queue.GiveBack(std::move(batch));
  }
}

std::vector<int> Range(int from, int to) {  // [from, to)
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST(BrokerlinkQuoteQueue, BatchesComeInOrderAtMostAPassEach) {
  Queue queue(1000);
  for (int i = 0; i < 75; ++i) EXPECT_TRUE(queue.Push(Make(i)));
  EXPECT_EQ(queue.Size(), 75u);
  std::vector<std::size_t> sizes;
  std::vector<int> values;
  TakeAll(queue, sizes, values);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{30, 30, 15}));
  EXPECT_EQ(values, Range(0, 75));
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Take(), nullptr);

  // A batch taken while it was being filled: the next records start a new one.
  for (int i = 0; i < 5; ++i) queue.Push(Make(100 + i));
  auto partial = queue.Take();
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(partial->Size(), 5u);
  for (int i = 5; i < 8; ++i) queue.Push(Make(100 + i));
  EXPECT_EQ((*partial)[4].value, 104);  // untouched by the later pushes
  sizes.clear();
  values.clear();
  TakeAll(queue, sizes, values);
  EXPECT_EQ(values, Range(105, 108));
}

TEST(BrokerlinkQuoteQueue, AtTheCapTheOldestRecordsGive) {
  struct Case {
    std::size_t cap;
    int pushed;
    std::vector<std::size_t> sizes;  // of the batches then taken
  };
  // Batches hold records 30k..30k+29 in the order pushed; drops empty the
  // oldest from the front. 40: two batches dropped whole; 31: a batch and
  // one; 1: only the newest stays; 30: half a batch dropped; 0 holds one
  // as 1 does (the client hands its setting in unchecked).
  for (const Case& c : {Case{40, 100, {30, 10}}, Case{31, 61, {30, 1}}, Case{1, 3, {1}}, Case{30, 45, {15, 15}},
                        Case{0, 3, {1}}}) {
    SCOPED_TRACE("cap " + std::to_string(c.cap));
    Queue queue(c.cap);
    const std::size_t held = std::max<std::size_t>(c.cap, 1);
    EXPECT_EQ(queue.Cap(), held);
    int dropped = 0;
    for (int i = 0; i < c.pushed; ++i) dropped += queue.Push(Make(i)) ? 0 : 1;
    EXPECT_EQ(queue.Size(), held);
    EXPECT_EQ(dropped, c.pushed - static_cast<int>(held));
    std::vector<std::size_t> sizes;
    std::vector<int> values;
    TakeAll(queue, sizes, values);
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(values, Range(c.pushed - static_cast<int>(held), c.pushed));
  }
}

TEST(BrokerlinkQuoteQueue, BatchesAreReusedAndAFloodIsLetGo) {
  Queue queue(100000);
  // A flood of 200 batches, then all taken back: only kKeptSpares stay.
  for (int i = 0; i < 6000; ++i) queue.Push(Make(i));
  std::vector<Queue::BatchPtr> taken;
  while (auto batch = queue.Take()) taken.push_back(std::move(batch));
  EXPECT_EQ(taken.size(), 200u);
  for (auto& batch : taken) queue.GiveBack(std::move(batch));
  EXPECT_EQ(queue.Spares(), Queue::kKeptSpares);
  // Steady work takes its batches from the spares.
  for (int round = 0; round < 100; ++round) {
    for (int i = 0; i < 30; ++i) queue.Push(Make(i));
    auto batch = queue.Take();
    ASSERT_EQ(batch->Size(), 30u);
    queue.GiveBack(std::move(batch));
    EXPECT_EQ(queue.Spares(), Queue::kKeptSpares);
  }
}

// The client's queue through the client: the receiving thread is held in the
// callback of the first tick while the CTP library's side delivers 100 more
// records into a queue capped at 40.
TEST(BrokerlinkQuoteQueue, TheClientDropsTheOldestAtItsCapAndDeliversTheRestInOrder) {
  const std::string work =
      (std::filesystem::temp_directory_path() / ("blqq_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(work + "temp");
  std::mutex lock;
  std::condition_variable changed;
  bool held = false, release = false;
  std::vector<double> seen;
  {
    brokerlink::CtpHq::Options options;
    options.queueCap = 40;
    brokerlink::CtpHq hq(work, options);
    // A front nobody answers: the login is played below as the CTP library would.
    ASSERT_TRUE(hq.Connect("tcp://127.0.0.1:1", [&](BrokerlinkApi::TickData* tick, std::string*) {
      if (!tick) return;
      std::unique_lock guard(lock);
      seen.push_back(tick->lastPrice);
      changed.notify_all();
      if (!held) {
        held = true;
        changed.wait(guard, [&] { return release; });
      }
    }, 3));
    hq.OnRspUserLogin(nullptr, nullptr, 0, true);
    CThostFtdcDepthMarketDataField record{};
    std::snprintf(record.InstrumentID, sizeof record.InstrumentID, "rb2505");
    std::snprintf(record.UpdateTime, sizeof record.UpdateTime, "10:00:00");
    record.OpenPrice = 3500;
    hq.OnRtnDepthMarketData(&record);
    {
      std::unique_lock guard(lock);
      ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return held; }));
    }
    for (int i = 1; i <= 100; ++i) {
      record.LastPrice = i;
      hq.OnRtnDepthMarketData(&record);
    }
    EXPECT_EQ(hq.QueueLength(), 40u);
    EXPECT_EQ(hq.Dropped(), 60u);
    EXPECT_EQ(hq.QueueHigh(), 40u);
    {
      std::unique_lock guard(lock);
      release = true;
      changed.notify_all();
      EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return seen.size() >= 41; }));
    }
    hq.Release();
  }
  std::vector<double> expected{0};
  for (int i = 61; i <= 100; ++i) expected.push_back(i);
  EXPECT_EQ(seen, expected);
  std::filesystem::remove_all(work);
}

}  // namespace
