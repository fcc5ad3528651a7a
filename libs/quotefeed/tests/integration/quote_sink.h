// What the test host's callbacks received, and helpers to talk to a broker.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "marketdata/quote_record.h"
#include "quotepub/quote_publisher.h"
#include "testing/suite_test.h"

namespace sink {

// Callbacks are plain functions, so what they see goes into one static sink.
struct Sink {
  std::mutex lock;
  std::vector<QuoteRecord> quotes;
  std::vector<int> statuses;
  std::chrono::milliseconds callbackDelay{0};
};

inline Sink& Get() {
  static Sink s;
  return s;
}

inline void Reset() {
  std::lock_guard g(Get().lock);
  Get().quotes.clear();
  Get().statuses.clear();
  Get().callbackDelay = std::chrono::milliseconds(0);
}

inline void OnQuote(const QuoteRecord* q) {
  std::chrono::milliseconds delay;
  {
    std::lock_guard g(Get().lock);
    Get().quotes.push_back(*q);
    delay = Get().callbackDelay;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
}

inline void OnStatus(const int32_t* code) {
  std::lock_guard g(Get().lock);
  Get().statuses.push_back(*code);
}

inline std::vector<QuoteRecord> Quotes() {
  std::lock_guard g(Get().lock);
  return Get().quotes;
}

inline std::vector<int> Statuses() {
  std::lock_guard g(Get().lock);
  return Get().statuses;
}

// Quotes of one code (probes, marked by a negative time, left out unless asked).
inline std::vector<QuoteRecord> QuotesOf(const std::string& code, bool withProbes = false) {
  std::vector<QuoteRecord> out;
  for (const auto& q : Quotes())
    if (quotefeed::InstrumentCode(q) == code && (withProbes || q.tradeTime >= 0)) out.push_back(q);
  return out;
}

inline size_t ProbesOf(const std::string& code) {
  return QuotesOf(code, true).size() - QuotesOf(code).size();
}

inline QuoteRecord MakeQuote(const std::string& code, double time, double last) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "%s", code.c_str());
  std::snprintf(q.exchangeCode, sizeof q.exchangeCode, "SHFE");
  q.tradeTime = time;
  q.close = last;
  q.volume = time > 0 ? time : 0;
  q.bidPrice[0] = last - 1;
  q.askPrice[0] = last + 1;
  q.bidVolume[0] = 3;
  q.askVolume[0] = 4;
  q.preInterest = 1990;
  return q;
}

// QoS 0 quotes sent before the broker has the subscription are lost and the
// adapter does not report the subscription's answer: send probe quotes
// (negative time) until one comes through.
inline bool AwaitSubscription(quotepub::QuotePublisher& pub, const std::string& code,
                              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const size_t before = ProbesOf(code);
  return suitetest::WaitUntil(
      [&] {
        pub.Publish(MakeQuote(code, -1, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ProbesOf(code) > before;
      },
      limit);
}

// An unsubscription reaches the broker on the adapter's connection, quotes
// on the publisher's: wait until a probe of `gone` sent before a probe of
// `alive` no longer comes through while the one of `alive` does.
inline bool AwaitUnsubscription(quotepub::QuotePublisher& pub, const std::string& gone,
                                const std::string& alive) {
  return suitetest::WaitUntil([&] {
    const size_t goneBefore = ProbesOf(gone);
    const size_t aliveBefore = ProbesOf(alive);
    pub.Publish(MakeQuote(gone, -1, 1));
    pub.Publish(MakeQuote(alive, -1, 1));
    if (!suitetest::WaitUntil([&] { return ProbesOf(alive) > aliveBefore; }, std::chrono::seconds(2)))
      return false;
    return ProbesOf(gone) == goneBefore;
  });
}

}  // namespace sink
