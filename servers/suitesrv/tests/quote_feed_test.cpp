// suitesrv's quote service: the sample ticks of its data folder arrive as
// quote texts on the instrument topics of a real broker.
#include <gtest/gtest.h>

#include <mosquitto.h>

#include <atomic>
#include <fstream>
#include <csignal>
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

}  // namespace

TEST(SuiteSrvQuotes, SampleTicksArriveAsQuoteTexts) {
  mqtttest::MosquittoBroker broker;
  mosquitto_lib_init();
  Counter counter;
  struct mosquitto* client = mosquitto_new(nullptr, true, &counter);
  ASSERT_NE(client, nullptr);
  mosquitto_message_callback_set(client, OnMessage);
  ASSERT_EQ(mosquitto_connect(client, broker.host().c_str(), broker.port(), 30), MOSQ_ERR_SUCCESS);
  ASSERT_EQ(mosquitto_subscribe(client, nullptr, "rb2505", 1), MOSQ_ERR_SUCCESS);
  ASSERT_EQ(mosquitto_subscribe(client, nullptr, "cu2505", 1), MOSQ_ERR_SUCCESS);
  ASSERT_EQ(mosquitto_loop_start(client), MOSQ_ERR_SUCCESS);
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
  mosquitto_loop_stop(client, true);
  mosquitto_destroy(client);
  mosquitto_lib_cleanup();
  std::lock_guard lock(counter.mutex);
  EXPECT_TRUE(all) << counter.perTopic["rb2505"] << "/" << expectRb << " " << counter.perTopic["cu2505"] << "/"
                   << expectCu;
  EXPECT_EQ(counter.perTopic["rb2505"], expectRb);
  EXPECT_EQ(counter.bad, 0);
}
