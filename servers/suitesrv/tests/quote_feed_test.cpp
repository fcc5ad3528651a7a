// suitesrv's quote service: the sample ticks of its data folder arrive as
// quote texts on the instrument topics of a real broker.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <mosquitto.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <set>
#include <fstream>
#include <csignal>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "quotefeed/mosquitto_broker.h"
#include "platform/process.h"
#include "marketdata/quote_record.h"
#include "marketdata/tick_csv.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

struct Counter {
  std::mutex mutex;
  std::map<std::string, int> perTopic;
  std::map<std::string, std::vector<double>> times;  // each quote's time, by topic
  std::map<std::string, std::vector<double>> prices;  // each quote's last price, by topic
  int bad = 0;
};

void OnMessage(struct mosquitto*, void* obj, const struct mosquitto_message* msg) {
  auto* c = static_cast<Counter*>(obj);
  QuoteRecord q{};
  const std::string_view payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
  std::lock_guard lock(c->mutex);
  if (quotefeed::ParseQuoteMessage(payload, q).ok() && quotefeed::InstrumentCode(q) == msg->topic) {
    ++c->perTopic[msg->topic];
    c->times[msg->topic].push_back(quotefeed::Value(q.tradeTime));  // packed: by value
    c->prices[msg->topic].push_back(quotefeed::Value(q.close));
  } else {
    ++c->bad;
  }
}

int LinesOf(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') ++n;
  }
  return n - 1;  // the header
}

// A client of the broker that counts what arrives on `topics` into
// `counter`, on its own thread, while it lives.
class Subscriber {
 public:
  Subscriber(const mqtttest::MosquittoBroker& broker, std::initializer_list<const char*> topics) {
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, &counter);
    if (!m_client) {
      ADD_FAILURE() << "no MQTT client";
      return;
    }
    mosquitto_message_callback_set(m_client, OnMessage);
    ok = mosquitto_connect(m_client, broker.host().c_str(), broker.port(), 30) == MOSQ_ERR_SUCCESS;
    for (const char* topic : topics) ok = ok && mosquitto_subscribe(m_client, nullptr, topic, 1) == MOSQ_ERR_SUCCESS;
    ok = ok && mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
  }
  ~Subscriber() {
    if (m_client) {
      mosquitto_loop_stop(m_client, true);
      mosquitto_destroy(m_client);
    }
    mosquitto_lib_cleanup();
  }
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;
  struct mosquitto* client() const { return m_client; }

  Counter counter;
  bool ok = false;

 private:
  struct mosquitto* m_client = nullptr;
};

}  // namespace

TEST(SuiteSrvQuotes, SampleTicksArriveAsQuoteTexts) {
  mqtttest::MosquittoBroker broker;
  Subscriber subscriber(broker, {"rb2505", "cu2505"});
  ASSERT_TRUE(subscriber.ok);
  Counter& counter = subscriber.counter;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string suite = suitetest::BuiltSuiteDir();
  const std::string data = suite + "/serverdata";
  const int expectRb = LinesOf(data + "/md/ticks/rb2505.csv");
  const int expectCu = LinesOf(data + "/md/ticks/cu2505.csv");
  ASSERT_GT(expectRb, 0);
  const auto srv = plat::StartProcess(
      suite + "/suitesrv",
      {"--web-port", "0", "--history-port", "0", "--tick-port", "0", "--static-port",
       std::to_string(suitetest::FreeLoopbackPort()), "--data", data, "--log", "/dev/null", "--mqtt-host",
       broker.host(), "--mqtt-port", std::to_string(broker.port()), "--quote-speed", "0"});
  ASSERT_TRUE(srv.ok());
  const bool all = suitetest::WaitUntil(
      [&] {
        std::lock_guard lock(counter.mutex);
        return counter.perTopic["rb2505"] >= expectRb && counter.perTopic["cu2505"] >= expectCu;
      },
      std::chrono::seconds(60));
  ::kill(srv.pid, SIGTERM);
  plat::WaitProcess(srv.pid);
  std::lock_guard lock(counter.mutex);
  EXPECT_TRUE(all) << counter.perTopic["rb2505"] << "/" << expectRb << " " << counter.perTopic["cu2505"] << "/"
                   << expectCu;
  EXPECT_EQ(counter.perTopic["rb2505"], expectRb);
  EXPECT_EQ(counter.bad, 0);
}

// The stop route ends a looping replay: every quote it published reaches the
// subscriber before a mark sent after the answer, and none comes after that.
TEST(SuiteSrvQuotes, TheStopRouteEndsALoopingReplay) {
  mqtttest::MosquittoBroker broker;
  Subscriber subscriber(broker, {"rb2505", "cu2505", "mark"});
  ASSERT_TRUE(subscriber.ok);
  Counter& counter = subscriber.counter;
  struct mosquitto* client = subscriber.client();
  const auto quotes = [&] {
    std::lock_guard lock(counter.mutex);
    return counter.perTopic["rb2505"] + counter.perTopic["cu2505"];
  };
  // A mark published now and seen back: what the broker had before it was delivered first.
  const auto marked = [&] {
    int before = 0;
    {
      std::lock_guard lock(counter.mutex);
      before = counter.bad;  // the mark is no quote text
    }
    EXPECT_EQ(mosquitto_publish(client, nullptr, "mark", 4, "mark", 1, false), MOSQ_ERR_SUCCESS);
    return suitetest::WaitUntil(
        [&] {
          std::lock_guard lock(counter.mutex);
          return counter.bad > before;
        },
        std::chrono::seconds(30));
  };

  suitetest::SuiteServer::Options options;
  options.dataDir = suitetest::BuiltSuiteDir() + "/serverdata";
  options.extraArgs = {"--mqtt-host", broker.host(), "--mqtt-port", std::to_string(broker.port()), "--quote-speed", "0",
                       "--quote-rate", "200", "--quote-loop"};
  suitetest::SuiteServer server(options);
  EXPECT_TRUE(suitetest::WaitUntil([&] { return quotes() >= 20; }, std::chrono::seconds(60))) << quotes();
  httplib::Client http("127.0.0.1", server.port("web"));
  const auto stopped = http.Post("/_suitesrv/quotes/stop", "", "text/plain");
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->status, 200);
  EXPECT_EQ(stopped->body, "stopped");
  ASSERT_TRUE(marked());
  const int atStop = quotes();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(marked());
  EXPECT_EQ(quotes(), atStop) << "a quote came after the replay was stopped";
  // Asked again (or on another port): the same answer.
  const auto again = httplib::Client("127.0.0.1", server.port("history")).Post("/_suitesrv/quotes/stop", "", "text/plain");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "stopped");
  EXPECT_EQ(server.countRequests("/_suitesrv/quotes/stop"), 2);
}

// A looping replay moves each pass's times on by a whole number of weeks, and
// the latest-tick service answers the last quote that went out, not the tick
// file's last line.
TEST(SuiteSrvQuotes, ALoopGoesOnInTimeAndTheLatestTickIsTheLastSent) {
  mqtttest::MosquittoBroker broker;
  Subscriber subscriber(broker, {"rb2505", "mark"});
  ASSERT_TRUE(subscriber.ok);
  Counter& counter = subscriber.counter;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  suitetest::SuiteServer::Options options;
  options.dataDir = suitetest::BuiltSuiteDir() + "/serverdata";
  const int perPass = LinesOf(options.dataDir + "/md/ticks/rb2505.csv");
  ASSERT_GT(perPass, 2);
  // Paced, so the broker's queue stays short and the stop is answered soon.
  options.extraArgs = {"--mqtt-host", broker.host(), "--mqtt-port", std::to_string(broker.port()), "--quote-speed", "0",
                       "--quote-rate", "25000", "--quote-loop"};
  suitetest::SuiteServer server(options);
  const auto received = [&] {
    std::lock_guard lock(counter.mutex);
    return counter.perTopic["rb2505"];
  };
  ASSERT_TRUE(suitetest::WaitUntil([&] { return received() > 2 * perPass + 5; }, std::chrono::seconds(120)));
  httplib::Client http("127.0.0.1", server.port("web"));
  http.set_read_timeout(std::chrono::seconds(60));
  ASSERT_TRUE(http.Post("/_suitesrv/quotes/stop", "", "text/plain"));
  // Every quote sent before the stop is in once a mark sent after it is.
  ASSERT_EQ(mosquitto_publish(subscriber.client(), nullptr, "mark", 4, "mark", 1, false), MOSQ_ERR_SUCCESS);
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard lock(counter.mutex);
    return counter.bad > 0;
  }));
  std::vector<double> times;
  {
    std::lock_guard lock(counter.mutex);
    times = counter.times["rb2505"];
  }
  // The broker may drop quotes a subscriber takes too slowly: each one that
  // came is a tick of the file a whole number of weeks on, that number never
  // going back, and the replay went round at least twice.
  constexpr double kWeek = 7 * 86400.0;
  std::set<double> file;
  for (const QuoteRecord& q : quotepub::ReadTickCsv(options.dataDir + "/md/ticks/rb2505.csv"))
    file.insert(quotefeed::Value(q.tradeTime));
  ASSERT_FALSE(file.empty());
  const auto passOf = [&](double t) {
    const int k = static_cast<int>(std::floor((t - *file.begin()) / kWeek));
    return k >= 0 && file.count(t - k * kWeek) ? k : -1;
  };
  int pass = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    if (i > 0) ASSERT_GE(times[i], times[i - 1]) << "quote " << i << " went back";
    const int k = passOf(times[i]);
    ASSERT_GE(k, pass) << "quote " << i << " at " << times[i] << " is no tick of the file a whole number of weeks on";
    pass = k;
  }
  EXPECT_GE(pass, 2);
  // The latest tick is the last quote sent: a tick of a later pass, not the file's last line.
  const auto answer = httplib::Client("127.0.0.1", server.port("latest"))
                          .Get("/market/get_lastest_tick_data1?codelist=rb2505");
  ASSERT_TRUE(answer);
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(answer->body, root)) << answer->body;
  QuoteRecord latest{};
  ASSERT_TRUE(quotefeed::ParseQuoteMessage(root["data_list"][0]["tick_data"].asString(), latest).ok()) << answer->body;
  EXPECT_GE(quotefeed::Value(latest.tradeTime), times.back());
  EXPECT_GE(passOf(latest.tradeTime), pass) << latest.tradeTime;
}

// The replay as the loop's pass 1 (the live quotes after the history of the
// sample week) starts at the week's last price and goes on mirrored about the
// first and the last: each price p of the file goes out as first + last - p.
TEST(SuiteSrvQuotes, TheFirstPassAfterTheHistoryStartsAtItsLastPrice) {
  mqtttest::MosquittoBroker broker;
  Subscriber subscriber(broker, {"rb2505"});
  ASSERT_TRUE(subscriber.ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  suitetest::SuiteServer::Options options;
  options.dataDir = suitetest::BuiltSuiteDir() + "/serverdata";
  std::vector<QuoteRecord> file = quotepub::ReadTickCsv(options.dataDir + "/md/ticks/rb2505.csv");
  ASSERT_GT(file.size(), 10u);
  std::stable_sort(file.begin(), file.end(),
                   [](const QuoteRecord& a, const QuoteRecord& b) { return a.tradeTime < b.tradeTime; });
  const double centre = file.front().close + file.back().close;
  options.extraArgs = {"--mqtt-host", broker.host(), "--mqtt-port", std::to_string(broker.port()), "--quote-speed", "0",
                       "--quote-rate", "2000", "--quote-pass", "1"};
  suitetest::SuiteServer server(options);
  Counter& counter = subscriber.counter;
  ASSERT_TRUE(suitetest::WaitUntil([&] {
    std::lock_guard lock(counter.mutex);
    return counter.prices["rb2505"].size() >= 10;
  }));
  std::lock_guard lock(counter.mutex);
  EXPECT_EQ(counter.prices["rb2505"][0], quotefeed::Value(file.back().close)) << "the history's last price";
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(counter.prices["rb2505"][i], centre - file[i].close) << i;
}
