// The quote publisher on a real broker: texts on the instrument topics, the
// replay pace, and the quotepub program.
#include <gtest/gtest.h>

#include <mosquitto.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "quotefeed/mosquitto_broker.h"
#include "platform/process.h"
#include "quotepub/quote_publisher.h"
#include "marketdata/tick_csv.h"
#include "testing/suite_test.h"

using namespace std::chrono_literals;

namespace {

// A plain subscriber on "#" that keeps (topic, text) pairs.
class Listener {
 public:
  // Returns after waiting for the broker to confirm the subscription, so that quotes published
  // right afterwards are not missed. The callbacks are set before connecting, as the network
  // thread may call them as soon as it runs.
  Listener(const std::string& host, int port) {
    mosquitto_lib_init();
    m_mosq = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void*, int) {
      // Subscribing needs an established connection, hence from the connect callback and not
      // straight after mosquitto_connect.
      mosquitto_subscribe(m, nullptr, "#", 0);
    });
    mosquitto_subscribe_callback_set(
        m_mosq, [](mosquitto*, void* self, int, int, const int*) {
          static_cast<Listener*>(self)->m_subscribed = true;
        });
    mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* self, const mosquitto_message* msg) {
      auto* l = static_cast<Listener*>(self);
      std::lock_guard g(l->m_lock);
      // Copied by length, because the payload carries no terminating null and the library frees
      // the message after the callback.
      l->m_got.emplace_back(msg->topic,
                            std::string(static_cast<const char*>(msg->payload),
                                        static_cast<size_t>(msg->payloadlen)));
    });
    mosquitto_connect(m_mosq, host.c_str(), port, 60);
    mosquitto_loop_start(m_mosq);
    suitetest::WaitUntil([this] { return m_subscribed.load(); });
  }
  // The thread is stopped before the members go, since its callbacks lock m_lock and append to
  // m_got.
  ~Listener() {
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
  }
  void Clear() {
    std::lock_guard g(m_lock);
    m_got.clear();
  }
  // Hands out a copy made under the lock, so a test can walk through it while more messages
  // arrive.
  std::vector<std::pair<std::string, std::string>> Got() {
    std::lock_guard g(m_lock);
    return m_got;
  }

 private:
  mosquitto* m_mosq = nullptr;
  // Set on the network thread and polled by the constructor on the test's thread.
  std::atomic<bool> m_subscribed{false};
  std::mutex m_lock;
  std::vector<std::pair<std::string, std::string>> m_got;
};

// The last row is out of time order on purpose: a replay has to send 3500, 3499, 70000, 3501, not
// the order of the rows.
const char* kTicks =
    "code,exchange,time,last\n"
    "rb2505,SHFE,100.0,3500\n"
    "cu2505,SHFE,100.2,70000\n"
    "rb2505,SHFE,100.4,3501\n"
    "rb2505,SHFE,100.1,3499\n";

TEST(QuotePublisher, ReplaysTicksInTimeOrderAtTheChosenSpeed) {
  mqtttest::MosquittoBroker broker;
  Listener listener(broker.host(), broker.port());
  quotepub::QuotePublisher pub;
  std::string error;
  ASSERT_TRUE(pub.Connect(broker.host(), broker.port(), &error)) << error;
  const auto ticks = quotepub::ParseTickCsv(kTicks);

  const auto t0 = std::chrono::steady_clock::now();
  size_t lastProgress = 0;
  EXPECT_EQ(pub.Replay(ticks, {.speed = 1.0}, nullptr,
                       [&](size_t done, size_t) { lastProgress = done; }),
            4u);
  const auto took = std::chrono::steady_clock::now() - t0;
  // The lower bound sits 20 ms under the 0.4 s span to allow for clock and timer rounding; the
  // upper one only catches a replay that hangs or paces wrongly.
  EXPECT_GE(took, 380ms);  // 0.4 s of ticks at real time
  EXPECT_LT(took, 2s);
  EXPECT_EQ(lastProgress, 4u);
  // Replay returns when the library has taken the messages, which can be before the listener has
  // them.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.Got().size() == 4; }));
  const auto got = listener.Got();
  // Columns the CSV doesn't have come out as zeros after the last price.
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{
                        "rb2505", "rb2505|SHFE|100|3500|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"}));
  // The first 17 characters end just after the time, so this shows that the 100.1 row moved ahead
  // of the 100.2 one.
  EXPECT_EQ(got[1].second.substr(0, 17), "rb2505|SHFE|100.1");
  EXPECT_EQ(got[2].first, "cu2505");
  EXPECT_EQ(got[3].second.substr(0, 22), "rb2505|SHFE|100.4|3501");

  // Speed 10 compresses the same ticks to 40 ms; a stop request ends at once.
  const auto t1 = std::chrono::steady_clock::now();
  pub.Replay(ticks, {.speed = 10});
  EXPECT_LT(std::chrono::steady_clock::now() - t1, 300ms);
  // The first tick has no pause, so it is the check just before publishing that must see the stop
  // and return 0.
  std::atomic<bool> stop{true};
  EXPECT_EQ(pub.Replay(ticks, {}, &stop), 0u);
}

TEST(QuotePublisher, ALoopsPassMovesTheTimesOnByWholeWeeks) {
  constexpr double kWeek = 7 * 86400.0;
  auto at = [](std::initializer_list<double> times) {
    std::vector<QuoteRecord> ticks;
    for (double t : times) {
      QuoteRecord q = quotefeed::EmptyQuote();
      q.tradeTime = t;
      ticks.push_back(q);
    }
    return ticks;
  };
  // Each case pairs tick times with the expected shift. Multiples of a week are whole numbers that
  // a double holds exactly, so they can be compared with EXPECT_EQ.
  const struct {
    std::vector<QuoteRecord> ticks;
    double shift;
  } cases[] = {
      {{}, 0},
      {at({100}), kWeek},
      {at({500, 100, 300}), kWeek},                 // order does not matter
      {at({100, 100 + 5 * 86400 - 1}), kWeek},      // a sample week, Friday night to Friday's close
      {at({100, 100 + kWeek - 1}), kWeek},
      {at({100, 100 + kWeek}), 2 * kWeek},          // the next pass would start on this one's last tick
      {at({100, 100 + 13 * 86400}), 2 * kWeek},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quotepub::QuotePublisher::LoopShiftSeconds(c.ticks), c.shift) << c.ticks.size();
}

// Where a loop's odd passes mirror each contract's prices, and what a
// mirrored quote carries (every figure worked out by hand).
TEST(QuotePublisher, ALoopsOddPassesMirrorThePricesAboutTheFirstAndTheLast) {
  const auto tick = [](const char* code, double time, double last, double high = 0) {
    QuoteRecord q = quotefeed::WithInstrumentCode(quotefeed::EmptyQuote(), code);
    q.tradeTime = time;
    q.close = last;
    q.high = high;
    return q;
  };
  // For rb2505 the earliest tick is the second row (3490) and the latest priced one is at 300
  // (3520), giving 7010; its highest, 3530, mirrors to 3480 and so the code is kept.
  const std::vector<QuoteRecord> ticks = {
      tick("rb2505", 100, 3500), tick("rb2505", 50, 3490), tick("rb2505", 300, 3520, 3530),
      tick("rb2505", 200, 0),                                   // no price yet: not the last
      tick("ag2506", 10, 5), tick("ag2506", 10, 6),             // equal times: the file's order
      tick("tiny", 1, 10), tick("tiny", 2, 10, 25),             // 20 - 25 would go below zero
      tick("none", 1, 0)};                                      // never priced
  const auto mirrors = quotepub::QuotePublisher::LoopPriceMirrors(ticks);
  // Comparing the whole map also proves that "tiny" and "none" got no entry.
  EXPECT_EQ(mirrors, (std::map<std::string, double, std::less<>>{{"ag2506", 11}, {"rb2505", 7010}}));

  QuoteRecord q = quotefeed::WithInstrumentCode(quotefeed::EmptyQuote(), "rb2505");
  q.tradeTime = 123;
  q.open = 3495, q.close = 3500, q.high = 3510, q.low = 3480;
  q.bidPrice[0] = 3499, q.bidVolume[0] = 4, q.askPrice[0] = 3501, q.askVolume[0] = 7;
  // A one-sided level: its bid has to turn up as an ask, with an empty bid opposite.
  q.bidPrice[1] = 3498, q.bidVolume[1] = 2;  // no second ask
  q.preClose = 3490, q.dayOpen = 3495, q.preSettlement = 3488, q.lowerLimit = 3200, q.upperLimit = 3800;
  q.volume = 1234, q.interest = 999;
  const QuoteRecord m = quotepub::QuotePublisher::MirroredQuote(q, 7000);
  using quotefeed::Value;
  EXPECT_EQ(quotefeed::InstrumentCode(m), "rb2505");
  // Time, volume and open interest are no prices and must come through unchanged.
  EXPECT_EQ(Value(m.tradeTime), 123);
  EXPECT_EQ(Value(m.volume), 1234);
  EXPECT_EQ(Value(m.interest), 999);
  EXPECT_EQ(Value(m.open), 3505);
  EXPECT_EQ(Value(m.close), 3500);
  // The new high comes from the old low, 7000 - 3480, and the new low from the old high, 7000 -
  // 3510.
  EXPECT_EQ(Value(m.high), 3520);
  EXPECT_EQ(Value(m.low), 3490);
  EXPECT_EQ(Value(m.bidPrice[0]), 3499);
  EXPECT_EQ(Value(m.bidVolume[0]), 7);
  EXPECT_EQ(Value(m.askPrice[0]), 3501);
  EXPECT_EQ(Value(m.askVolume[0]), 4);
  EXPECT_EQ(Value(m.bidPrice[1]), 0);  // the ask that was not there
  EXPECT_EQ(Value(m.bidVolume[1]), 0);
  EXPECT_EQ(Value(m.askPrice[1]), 3502);
  EXPECT_EQ(Value(m.askVolume[1]), 2);
  EXPECT_EQ(Value(m.preClose), 3510);
  EXPECT_EQ(Value(m.dayOpen), 3505);
  EXPECT_EQ(Value(m.preSettlement), 3512);
  // The limits lie evenly about 3500, half the centre, so after mirroring and swapping they read
  // as before. Mirrored without the swap, they would stand the wrong way round.
  EXPECT_EQ(Value(m.lowerLimit), 3200);
  EXPECT_EQ(Value(m.upperLimit), 3800);
  // A decimal price mirrors to the decimal it is.
  q.close = 3.2;
  // Compared exactly: the sum and the subtraction can leave a tiny binary remainder, which the
  // rounding to a millionth has to remove.
  EXPECT_EQ(Value(quotepub::QuotePublisher::MirroredQuote(q, 3.1 + 3.3).close), 3.2);
}

TEST(QuotePublisher, ConnectFailureIsReported) {
  quotepub::QuotePublisher pub;
  std::string error;
  // Relies on nothing listening on the port, so the connection itself fails and the message is
  // "cannot connect", not the one for a broker that stays silent.
  EXPECT_FALSE(pub.Connect("127.0.0.1", mqtttest::MosquittoBroker::FreePort(), &error, 1s));
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
  EXPECT_FALSE(pub.connected());
}

TEST(QuotePublisher, ProgramPublishesATickFile) {
  mqtttest::MosquittoBroker broker;
  Listener listener(broker.host(), broker.port());
  suitetest::TempDir dir;
  const std::string file = dir.path() + "/ticks.csv";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(file) << kTicks;
  const std::string out = dir.path() + "/out.txt";
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  plat::ProcessOptions po;
  po.stdoutFd = fd;
  auto r = plat::StartProcess(QUOTEPUB_PATH,
                              {"--port", std::to_string(broker.port()), "--speed", "0", file}, po);
  ::close(fd);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(plat::WaitProcess(r.pid, 10s), 0);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.Got().size() == 4; }));
  // Read only after the program has ended, when all its output is in the file.
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("published 4 quotes"), std::string::npos) << text;

  // A broken file is refused with the line, and nothing is sent.
  std::ofstream(file) << "code,time\nrb2505,later\n";
  r = plat::StartProcess(QUOTEPUB_PATH, {"--port", std::to_string(broker.port()), file});
  EXPECT_EQ(plat::WaitProcess(r.pid, 10s), 1);
  // Gives a wrongly sent quote time to arrive; the count must still be the four of the first run.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(listener.Got().size(), 4u);

  // --loop: every later pass has the times of the first moved on by whole
  // weeks, so each contract's times only go forward; every other pass has
  // the prices mirrored about the first and last (3500 + 3501), so each pass
  // starts at the price where the one before ended: 3500 3499 3501 | 3501
  // 3502 3500 | 3500 3499 3501.
  listener.Clear();
  std::ofstream(file) << kTicks;
  auto looped = plat::StartProcess(QUOTEPUB_PATH, {"--port", std::to_string(broker.port()), "--loop", file});
  ASSERT_TRUE(looped.ok());
  // Twelve messages are three passes of four ticks. More may arrive before the program is stopped,
  // so the checks ask for at least that many.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.Got().size() >= 12; }, 20s));
  plat::StopProcess(looped.pid);
  std::vector<QuoteRecord> rb;
  for (const auto& [topic, text] : listener.Got()) {
    QuoteRecord q{};
    ASSERT_TRUE(quotefeed::ParseQuoteMessage(text, q).ok()) << text;
    if (topic == "rb2505") rb.push_back(q);
  }
  // Three of the four ticks in a pass are rb2505, so three passes give nine.
  ASSERT_GE(rb.size(), 9u);
  const double times[] = {100, 100.1, 100.4};
  const double prices[3][3] = {{3500, 3499, 3501}, {3501, 3502, 3500}, {3500, 3499, 3501}};
  // i / 3 is the pass and i % 3 the tick within it: i = 4 is the second tick of the mirrored pass,
  // a week after 100.1, at 7001 - 3499 = 3502.
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_DOUBLE_EQ(rb[i].tradeTime, times[i % 3] + static_cast<double>(i / 3) * 7 * 86400) << i;
    EXPECT_EQ(quotefeed::Value(rb[i].close), prices[i / 3][i % 3]) << i;
  }

}

TEST(QuotePublisher, ProgramWhoseBrokerGoesAwayEndsWithTheLostQuotesCounted) {
  mqtttest::MosquittoBroker broker;
  Listener listener(broker.host(), broker.port());
  suitetest::TempDir dir;
  // 200 ticks 0.1 s apart: 20 s of replay at real time.
  const std::string file = dir.path() + "/ticks.csv";
  {
    // The enclosing block closes the file before the program reads it.
    std::ofstream out(file);
    out << "code,exchange,time,last\n";
    for (int i = 0; i < 200; ++i) out << "rb2505,SHFE," << 1000 + i / 10.0 << ",3500\n";
  }
  const std::string out = dir.path() + "/out.txt", err = dir.path() + "/err.txt";
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  plat::ProcessOptions po;
  po.stdoutFd = outFd;
  po.stderrFd = errFd;
  auto r = plat::StartProcess(
      QUOTEPUB_PATH, {"--host", broker.host(), "--port", std::to_string(broker.port()), "--speed", "1", file}, po);
  ::close(outFd);
  ::close(errFd);
  ASSERT_TRUE(r.ok());
  // Some quotes must get through first, so that the run ends with both published and lost ones.
  // Ten are reached about a second into the replay, long before its end.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.Got().size() >= 10; }));
  broker.Stop();
  // Replay goes on past failed publishes, so the program may run for the full 20 s after the
  // broker has gone; the wait allows for that.
  EXPECT_EQ(plat::WaitProcess(r.pid, 60s), 1);
  std::ifstream outIn(out), errIn(err);
  const std::string said((std::istreambuf_iterator<char>(outIn)), {});
  const std::string complaint((std::istreambuf_iterator<char>(errIn)), {});
  // What went out and what was lost make up the file.
  const auto at = said.find("published ");
  ASSERT_NE(at, std::string::npos) << said;
  // 10 is the length of "published "; atoi stops at the first character after the number.
  const int published = std::atoi(said.c_str() + at + 10);
  EXPECT_LT(published, 200);
  // The loss must be exactly the rest of the 200: with 12 published, the message has to say 188.
  EXPECT_NE(complaint.find("quotepub: " + std::to_string(200 - published) +
                           " quotes were not published: the connection to the broker " + broker.host() + ":" +
                           std::to_string(broker.port()) + " was lost\n"),
            std::string::npos)
      << complaint;
}

}  // namespace
