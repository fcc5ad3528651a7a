// The quote path: parsing quote texts, and a quote's way from the publisher
// through a mosquitto broker on loopback into quotefeed.so's data callback.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "mqtttest/mosquitto_broker.h"
#include "quotefeed/hq_api.h"
#include "quotefeed/quote_record.h"
#include "quotepub/quote_publisher.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kText =
    "rb2501|SHFE|1734412345.5|3521|100|2000|3520|5|3522|7|3500|3510|3505|0|3300|3700|1990|0|3508|"
    "3530|3490";

void BM_ParseQuoteMessage(benchmark::State& state) {
  QuoteRecord r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quotefeed::ParseQuoteMessage(kText, r));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetLabel("items/s = parsed quotes per second");
}
BENCHMARK(BM_ParseQuoteMessage);

void BM_FormatQuoteText(benchmark::State& state) {
  QuoteRecord r;
  quotefeed::ParseQuoteMessage(kText, r);
  for (auto _ : state) benchmark::DoNotOptimize(quotefeed::FormatQuoteText(r));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatQuoteText);

// What the data callback saw: the sequence number (carried as volume) of the
// latest quote and when it came.
std::atomic<int64_t> g_lastSeq{-1};
std::atomic<int64_t> g_count{0};
std::atomic<Clock::rep> g_lastAt{0};

void OnQuote(const QuoteRecord* q) {
  g_lastAt = Clock::now().time_since_epoch().count();
  g_lastSeq = static_cast<int64_t>(q->volume);
  ++g_count;
}

// Broker, loaded library and publisher, set up once for the program.
struct Loopback {
  std::unique_ptr<mqtttest::MosquittoBroker> broker;
  std::filesystem::path dir;
  void* lib = nullptr;
  Hq_Delete_t del = nullptr;
  quotepub::QuotePublisher pub;
  bool ok = false;

  Loopback() {
    broker = std::make_unique<mqtttest::MosquittoBroker>();
    dir = std::filesystem::temp_directory_path() / ("quotes-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "config");
    std::ofstream(dir / "config" / "config.ini") << "[HQ Module]\nQRX=1\n";
    ::setenv("QUOTEFEED_PROGRAM_DIR", dir.c_str(), 1);
    lib = ::dlopen(QUOTEFEED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto init = reinterpret_cast<Hq_Init_t>(::dlsym(lib, "Hq_Init"));
    auto sub = reinterpret_cast<Hq_Sub_Code_t>(::dlsym(lib, "Hq_Sub_Code"));
    del = reinterpret_cast<Hq_Delete_t>(::dlsym(lib, "Hq_Delete"));
    if (!init || !sub || !del) return;
    if (!init(OnQuote, nullptr, broker->host().c_str(), broker->port())) return;
    if (!sub("rb2501") || !pub.Connect(broker->host(), broker->port())) return;
    // Wait until the subscription is in place.
    for (int i = 0; i < 500 && g_count.load() == 0; ++i) {
      Send(-1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ok = g_count.load() > 0;
  }
  ~Loopback() {
    pub.Disconnect();
    if (del) del();
    if (lib) ::dlclose(lib);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Send(int64_t seq) {
    QuoteRecord q;
    quotefeed::ParseQuoteMessage(kText, q);
    q.volume = static_cast<double>(seq);
    pub.Publish(q);
  }
};

Loopback& Setup() {
  static Loopback loop;
  return loop;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One quote at a time: time from publish to the data callback.
void BM_PublishToCallbackLatency(benchmark::State& state) {
  Loopback& loop = Setup();
  if (!loop.ok) {
    state.SkipWithError("no broker or library");
    return;
  }
  std::vector<double> micros;
  int64_t seq = 1'000'000;
  for (auto _ : state) {
    ++seq;
    const auto t0 = Clock::now();
    loop.Send(seq);
    const auto limit = t0 + std::chrono::seconds(2);
    while (g_lastSeq.load() != seq && Clock::now() < limit) std::this_thread::yield();
    if (g_lastSeq.load() != seq) {
      state.SkipWithError("quote lost");
      break;
    }
    const auto at = Clock::time_point(Clock::duration(g_lastAt.load()));
    const double us = std::chrono::duration<double, std::micro>(at - t0).count();
    micros.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_PublishToCallbackLatency)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A burst of quotes published at once: quotes delivered per second.
void BM_BurstThroughput(benchmark::State& state) {
  Loopback& loop = Setup();
  if (!loop.ok) {
    state.SkipWithError("no broker or library");
    return;
  }
  const int64_t burst = state.range(0);
  for (auto _ : state) {
    const int64_t start = g_count.load();
    const auto t0 = Clock::now();
    for (int64_t i = 0; i < burst; ++i) loop.Send(i);
    const auto limit = t0 + std::chrono::seconds(30);
    while (g_count.load() - start < burst && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (g_count.load() - start < burst) {
      state.SkipWithError("quotes lost in the burst");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_BurstThroughput)->Arg(20000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
