// suitesrv's quote service: the sample ticks of its data folder arrive as
// quote texts on the instrument topics of a real broker.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mosquitto.h>

#include <atomic>
#include <fstream>
#include <csignal>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "mqtttest/mosquitto_broker.h"
#include "platform/process.h"
#include "marketdata/quote_record.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace {

struct Counter {
  std::mutex mutex;
  std::map<std::string, int> perTopic;
  int bad = 0;
};

void OnMessage(struct mosquitto*, void* obj, const struct mosquitto_message* msg) {
  auto* c = static_cast<Counter*>(obj);
  QuoteRecord q{};
  const std::string_view payload(static_cast<const char*>(msg->payload), static_cast<size_t>(msg->payloadlen));
  std::lock_guard lock(c->mutex);
  if (quotefeed::ParseQuoteMessage(payload, q).ok() && quotefeed::InstrumentCode(q) == msg->topic) {
    ++c->perTopic[msg->topic];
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
