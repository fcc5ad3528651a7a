// The adapter in process, on a real mosquitto broker: start-up by the
// configuration file, subscriptions, delivery order and batches, refused
// messages, reconnection after a broker restart, and stop.
#include <gtest/gtest.h>

#include <sstream>

#include <chrono>
#include <cstring>
#include <thread>
#include <atomic>

#include "quotefeed/mosquitto_broker.h"
#include "quote_sink.h"
#include "quotefeed/hq_adapter.h"

using namespace std::chrono_literals;
using quotefeed::HqAdapter;
using quotepub::QuotePublisher;

namespace {

std::string ReplaceField(const std::string& text, int index, const std::string& value) {
  std::string out;
  size_t pos = 0;
  for (int i = 0;; ++i) {
    const size_t bar = text.find('|', pos);
    if (i) out += '|';
    out += i == index ? value : text.substr(pos, bar == std::string::npos ? bar : bar - pos);
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  return out;
}

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { sink::Reset(); }

  void WriteConfig(int qrx, const std::string& ip = "", const std::string& port = "") {
    std::string text = "[HQ Module]\nQRX=" + std::to_string(qrx) + "\n";
    if (!ip.empty() || !port.empty()) text += "[MqttServer]\nIP=" + ip + "\nPort=" + port + "\n";
    dir.write("config/config.ini", text);
  }

  // Adapter connected to the broker, publisher connected.
  void Start() {
    WriteConfig(1);
    ASSERT_TRUE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
    ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  }

  std::string Log() const { return dir.read("system/error/formula.txt"); }

  suitetest::TempInstallDir dir;
  mqtttest::MosquittoBroker broker;
  HqAdapter adapter;
  QuotePublisher pub;
};

TEST_F(AdapterTest, ConnectsAnswersTrueAndReportsStatus12Once) {
  WriteConfig(1);
  EXPECT_TRUE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
  ASSERT_TRUE(suitetest::WaitUntil([] { return !sink::Statuses().empty(); }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sink::Statuses(), std::vector<int>{12});
  // Hq_Init's own lines in order (the network thread's lines may fall between them).
  std::string initLines;
  std::istringstream lines(Log());
  for (std::string line; std::getline(lines, line);)
    if (line.find("<Hq_Init>:") != std::string::npos) initLines += line.substr(line.find("<Hq_Init>:")) + "\n";
  EXPECT_NE(initLines.find("<Hq_Init>:1\n<Hq_Init>:2\n<Hq_Init>:666\n"), std::string::npos) << Log();
  EXPECT_FALSE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()))
      << "a second start without stop is refused";
}

TEST_F(AdapterTest, SwitchOffRunsThreadsButConnectsNothing) {
  WriteConfig(0);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 90ms);
  EXPECT_TRUE(adapter.ThreadsRunning());
  EXPECT_FALSE(adapter.SubCode("rb2501"));
  EXPECT_FALSE(adapter.UnSubCode("rb2501"));
  EXPECT_NE(Log().find("<Hq_Init>:nono"), std::string::npos);
}

TEST_F(AdapterTest, MissingConfigurationStartsNothing) {
  EXPECT_FALSE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
  EXPECT_FALSE(adapter.ThreadsRunning());
  adapter.SetDataFun(sink::OnQuote);
  EXPECT_FALSE(adapter.SubCode("rb2501"));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(sink::Statuses().empty());
  adapter.Delete();  // nothing to wait for
  EXPECT_NE(Log().find("<Hq_Init>:2\n<Hq_Init>:nono"), std::string::npos) << Log();
}

TEST_F(AdapterTest, ConfiguredBrokerWinsOverInitArguments) {
  const std::string port = std::to_string(broker.port());
  const int closed = mqtttest::MosquittoBroker::FreePort();
  struct Case {
    std::string ip, port;
    int initPort;
    bool connects;
  } cases[] = {
      {"127.0.0.1", port, closed, true},                    // file names the broker
      {"127.0.0.1", std::to_string(closed), broker.port(), false},  // file wins, wrongly
      {"", "", broker.port(), true},                        // none in the file: Init's
  };
  for (const Case& c : cases) {
    WriteConfig(1, c.ip, c.port);
    HqAdapter a;
    EXPECT_EQ(a.Init(nullptr, nullptr, "127.0.0.1", c.initPort), c.connects)
        << c.ip << ":" << c.port << " init port " << c.initPort;
  }
  // An address too long to be real is not cut into another host.
  WriteConfig(1);
  HqAdapter a;
  EXPECT_FALSE(a.Init(nullptr, nullptr, std::string(300, '1').c_str(), broker.port()));
}

TEST_F(AdapterTest, BurstArrivesInOrderAtMost30PerCycle) {
  Start();
  ASSERT_TRUE(adapter.SubCode("rb2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(pub.Publish(sink::MakeQuote("rb2501", i, 3500 + i)));
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("rb2501").size() >= 100; }));
  const auto got = sink::QuotesOf("rb2501");
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(quotefeed::Value(got[static_cast<size_t>(i)].tradeTime), i + 1);
  EXPECT_LE(adapter.LargestDelivery(), 30u);
  EXPECT_GE(adapter.LargestDelivery(), 1u);
}

TEST_F(AdapterTest, MalformedMessagesAreCountedAndDropped) {
  Start();
  const std::string longCode(32, 'x');
  for (const char* code : {"rb2501", "cu2501"}) ASSERT_TRUE(adapter.SubCode(code));
  ASSERT_TRUE(adapter.SubCode(longCode.c_str()));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "cu2501"));

  const std::string good = quotefeed::FormatQuoteText(sink::MakeQuote("rb2501", 5, 3500));
  ASSERT_TRUE(pub.PublishText("rb2501", "rb2501|SHFE|1|2|3"));                      // too few
  ASSERT_TRUE(pub.PublishText("rb2501", ReplaceField(good, 3, "-")));               // taken, last price 0
  ASSERT_TRUE(pub.PublishText(longCode, longCode + good.substr(6)));                // code too long
  ASSERT_TRUE(pub.PublishText("cu2501", ReplaceField(good, 2, "6")));               // taken as rb2501
  ASSERT_TRUE(pub.PublishText("rb2501", std::string("\0\xff|", 3)));                // garbage
  ASSERT_TRUE(pub.PublishText("rb2501", ReplaceField(good, 2, "7")));
  // Messages are read in order: once the last one arrived, all were read.
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("rb2501").size() == 3; }));

  // The code comes from the text, whatever the topic; a field that is no
  // number reads 0 and is counted.
  const auto got = sink::QuotesOf("rb2501");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(quotefeed::Value(got[0].close), 0);
  EXPECT_EQ(quotefeed::Value(got[0].tradeTime), 5);
  EXPECT_EQ(quotefeed::Value(got[1].tradeTime), 6);
  EXPECT_EQ(quotefeed::Value(got[2].tradeTime), 7);
  EXPECT_EQ(quotefeed::Value(got[2].close), 3500);
  EXPECT_TRUE(sink::QuotesOf("cu2501").empty());
  const quotefeed::DropCounts drops = adapter.Source().Client().Drops();
  EXPECT_EQ(drops.tooFewFields, 2u);
  EXPECT_EQ(drops.badCode, 1u);
  EXPECT_EQ(drops.total(), 3u);
  EXPECT_EQ(adapter.Source().Client().NonNumericQuotes(), 1u);
  EXPECT_NE(Log().find("too few fields"), std::string::npos);
}

TEST_F(AdapterTest, UnsubscribedContractStopsAndTheTableFollowsItsRules) {
  Start();
  ASSERT_TRUE(adapter.SubCode("rb2501"));
  ASSERT_TRUE(adapter.SubCode("rb2501"));
  ASSERT_TRUE(adapter.SubCode("cu2501"));
  auto& client = adapter.Source().Client();
  EXPECT_EQ(client.Subscriptions().at("rb2501"), 2);
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "cu2501"));

  ASSERT_TRUE(adapter.UnSubCode("rb2501"));
  EXPECT_EQ(client.Subscriptions().count("rb2501"), 0u) << "one unsubscription removes it";
  EXPECT_TRUE(adapter.UnSubCode("zn2501")) << "unknown codes are asked at the broker";
  EXPECT_EQ(client.Subscriptions().count("zn2501"), 0u);
  EXPECT_FALSE(adapter.SubCode(""));
  EXPECT_FALSE(adapter.SubCode(nullptr));

  // Quotes of one publisher reach us in the order sent: once a quote of
  // cu2501 sent after those of rb2501 is here, rb2501's would be too.
  ASSERT_TRUE(sink::AwaitUnsubscription(pub, "rb2501", "cu2501"));
  for (int i = 1; i <= 5; ++i) pub.Publish(sink::MakeQuote("rb2501", i, 3500));
  pub.Publish(sink::MakeQuote("cu2501", 9, 70000));
  ASSERT_TRUE(suitetest::WaitUntil([] { return sink::QuotesOf("cu2501").size() == 1; }));
  EXPECT_TRUE(sink::QuotesOf("rb2501").empty());
}

TEST_F(AdapterTest, ReconnectsAndSubscribesAgainAfterBrokerRestart) {
  Start();
  ASSERT_TRUE(adapter.SubCode("rb2501"));
  ASSERT_TRUE(adapter.SubCode("cu2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));

  pub.Disconnect();
  broker.Restart();
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501", 20s));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "cu2501", 20s));
  const auto table = adapter.Source().Client().Subscriptions();
  EXPECT_EQ(table.at("rb2501"), 1);
  EXPECT_EQ(table.at("cu2501"), 1);
  EXPECT_NE(Log().find("on_connect 重新订阅 cu2501 count=0"), std::string::npos) << Log();
  const std::vector<int> statuses = sink::Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 12), 1)
      << "a reconnection raises no status";

  // Codes subscribed while the link is down are taken when it returns.
  pub.Disconnect();
  broker.Stop();
  // Refused, or sent into a connection that is already gone: either way the
  // table keeps the code.
  adapter.SubCode("zn2501");
  EXPECT_EQ(adapter.Source().Client().Subscriptions().count("zn2501"), 1u);
  broker.Start();
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  EXPECT_TRUE(sink::AwaitSubscription(pub, "zn2501", 20s));
}

// A broker that is down when the adapter starts is connected when it comes:
// status 12 once, and the codes asked for meanwhile are subscribed then.
TEST_F(AdapterTest, BrokerDownAtStartIsConnectedWhenItComes) {
  broker.Stop();
  WriteConfig(1);
  EXPECT_FALSE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
  EXPECT_FALSE(adapter.SubCode("rb2501")) << "no connection yet";
  EXPECT_FALSE(adapter.SubCode("zn2501"));
  EXPECT_FALSE(adapter.UnSubCode("zn2501"));
  broker.Start();
  ASSERT_TRUE(suitetest::WaitUntil([] { return !sink::Statuses().empty(); }, 20s));
  EXPECT_EQ(sink::Statuses(), std::vector<int>{12});
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port()));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501", 20s));
  EXPECT_EQ(adapter.Source().Client().Subscriptions().count("zn2501"), 0u) << "unsubscribed while down";
  EXPECT_TRUE(suitetest::WaitUntil([this] { return adapter.SubCode("cu2501"); }));
  EXPECT_NE(Log().find("trying again every half second"), std::string::npos) << Log();
}

// A flood faster than the host takes it: the arrival queue stays within its
// bound, and every quote is delivered, coalesced into a later one or dropped.
TEST_F(AdapterTest, FloodStaysWithinTheQueueBound) {
  Start();
  adapter.Source().SetQueueLimits(64, 256);
  for (const char* code : {"rb2501", "cu2501"}) ASSERT_TRUE(adapter.SubCode(code));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "cu2501"));
  auto& source = adapter.Source();
  // Probes sent while the subscriptions were awaited may still be on their
  // way (a loaded machine): let them come through before counting.
  size_t seen = 0;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    const size_t now = sink::Quotes().size();
    const bool quiet = now == seen && source.ArrivalQueueLength() == 0;
    seen = now;
    if (!quiet) std::this_thread::sleep_for(300ms);
    return quiet;
  }, 20s));
  sink::Reset();
  const uint64_t coalesced0 = source.CoalescedQuotes();
  const uint64_t dropped0 = source.DroppedQuotes();
  {
    std::lock_guard g(sink::Get().lock);
    sink::Get().callbackDelay = 2ms;  // a host far slower than the feed
  }
  const uint64_t accepted0 = source.Client().Accepted();
  const int kSent = 6000;
  std::atomic<bool> sending{true};
  std::atomic<size_t> largest{0};
  std::thread watch([&] {
    while (sending.load()) {
      largest = std::max(largest.load(), source.ArrivalQueueLength());
      std::this_thread::yield();
    }
  });
  for (int i = 1; i <= kSent; ++i) ASSERT_TRUE(pub.Publish(sink::MakeQuote(i % 2 ? "rb2501" : "cu2501", i, 3500)));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return source.Client().Accepted() - accepted0 >= kSent; }, 30s));
  {
    std::lock_guard g(sink::Get().lock);
    sink::Get().callbackDelay = 0ms;
  }
  ASSERT_TRUE(suitetest::WaitUntil([&] { return source.ArrivalQueueLength() == 0; }, 60s));
  sending = false;
  watch.join();
  EXPECT_LE(largest.load(), 256u);
  EXPECT_GT(source.CoalescedQuotes(), coalesced0);
  // Delivered, coalesced and dropped make up what was sent.
  const auto accounted = [&] {
    return sink::Quotes().size() + (source.CoalescedQuotes() - coalesced0) + (source.DroppedQuotes() - dropped0);
  };
  ASSERT_TRUE(suitetest::WaitUntil([&] { return accounted() == static_cast<size_t>(kSent); }, 60s))
      << accounted() << " of " << kSent << " accounted for";
  // Each contract's quotes still come in time order, ending with its last one.
  for (const char* code : {"rb2501", "cu2501"}) {
    const auto got = sink::QuotesOf(code);
    ASSERT_FALSE(got.empty());
    for (size_t k = 1; k < got.size(); ++k)
      EXPECT_LT(quotefeed::Value(got[k - 1].tradeTime), quotefeed::Value(got[k].tradeTime));
    EXPECT_EQ(quotefeed::Value(got.back().tradeTime), std::string(code) == "rb2501" ? kSent - 1 : kSent);
  }
}

TEST_F(AdapterTest, DeleteStopsDeliveryAtOnce) {
  Start();
  ASSERT_TRUE(adapter.SubCode("rb2501"));
  ASSERT_TRUE(sink::AwaitSubscription(pub, "rb2501"));
  {
    std::lock_guard g(sink::Get().lock);
    sink::Get().callbackDelay = 20ms;  // a slow host
  }
  for (int i = 1; i <= 50; ++i) pub.Publish(sink::MakeQuote("rb2501", i, 3500));
  ASSERT_TRUE(suitetest::WaitUntil([] { return !sink::QuotesOf("rb2501").empty(); }));
  adapter.Delete();
  const size_t delivered = sink::Quotes().size();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(sink::Quotes().size(), delivered);
  EXPECT_LT(sink::QuotesOf("rb2501").size(), 50u);
  EXPECT_FALSE(adapter.ThreadsRunning());

  // Started again, it works again; stopping with the broker gone is quick.
  sink::Reset();
  ASSERT_TRUE(adapter.Init(sink::OnQuote, sink::OnStatus, broker.host().c_str(), broker.port()));
  broker.Stop();
  std::this_thread::sleep_for(300ms);
  const auto t0 = std::chrono::steady_clock::now();
  adapter.Delete();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

TEST(AdapterStop, DeleteWithoutInitDoesNothing) {
  HqAdapter adapter;
  adapter.Delete();
  EXPECT_FALSE(adapter.ThreadsRunning());
}

}  // namespace
