// The quote path: parsing quote texts, and a quote's way from the publisher
// through a mosquitto broker on loopback into quotefeed.so's data callback.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "quotefeed/mosquitto_broker.h"
#include "quotefeed/hq_api.h"
#include "marketdata/quote_record.h"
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

// One quote at a time: time from publish to the data callback. With gap 0
// the next quote goes out as soon as the callback has seen the previous one,
// so it meets the adapter's pause of 1 ms after each delivery; with quotes 5
// ms apart (a busy contract's pace) it finds the delivery thread waiting.
void BM_PublishToCallbackLatency(benchmark::State& state) {
  Loopback& loop = Setup();
  if (!loop.ok) {
    state.SkipWithError("no broker or library");
    return;
  }
  const auto gap = std::chrono::milliseconds(state.range(0));
  std::vector<double> micros;
  int64_t seq = 1'000'000;
  auto last = Clock::now();
  for (auto _ : state) {
    ++seq;
    std::this_thread::sleep_until(last + gap);
    const auto t0 = Clock::now();
    last = t0;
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
BENCHMARK(BM_PublishToCallbackLatency)
    ->ArgName("gap_ms")
    ->Arg(0)
    ->Arg(5)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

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
// The burst stays below the mark where the adapter starts coalescing a
// backlog, so every quote of it is delivered.
BENCHMARK(BM_BurstThroughput)->Arg(4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory of the process in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A flood of quotes on a subscribed topic (QUOTES_FLOOD_RATE a second,
// default 200,000) for QUOTES_FLOOD_SECONDS (default 60): the adapter's memory stays flat and
// the quotes delivered stay fresh (the latest delivered quote's age).
void BM_FloodMemory(benchmark::State& state) {
  Loopback& loop = Setup();
  if (!loop.ok) {
    state.SkipWithError("no broker or library");
    return;
  }
  const char* env = std::getenv("QUOTES_FLOOD_SECONDS");
  const double seconds = env && std::atof(env) > 0 ? std::atof(env) : 60.0;
  const char* rateEnv = std::getenv("QUOTES_FLOOD_RATE");  // quotes per second, about 8 times what is delivered
  const double rate = rateEnv && std::atof(rateEnv) > 0 ? std::atof(rateEnv) : 200000.0;
  for (auto _ : state) {
    const double rssStart = ResidentMiB();
    double rssMax = rssStart, ageMax = 0;
    const int64_t delivered0 = g_count.load();
    int64_t sent = 0;
    const auto t0 = Clock::now();
    auto nextSample = t0 + std::chrono::seconds(1);
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
      // The send time in microseconds rides in the volume field.
      for (int k = 0; k < 1000; ++k, ++sent)
        loop.Send(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
      // Paced, so the publisher's own queue (in this process too) stays small.
      std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(static_cast<double>(sent) / rate)));
      if (Clock::now() >= nextSample) {
        nextSample += std::chrono::seconds(1);
        rssMax = std::max(rssMax, ResidentMiB());
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
        ageMax = std::max(ageMax, static_cast<double>(now - g_lastSeq.load()) / 1e6);
      }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    state.counters["sent_per_s"] = static_cast<double>(sent) / elapsed;
    state.counters["delivered_per_s"] = static_cast<double>(g_count.load() - delivered0) / elapsed;
    state.counters["rss_start_mib"] = rssStart;
    state.counters["rss_max_mib"] = rssMax;
    state.counters["rss_growth_mib"] = rssMax - rssStart;
    state.counters["oldest_delivery_s"] = ageMax;
  }
  // Let the backlog drain before the next benchmark.
  std::this_thread::sleep_for(std::chrono::seconds(2));
}
BENCHMARK(BM_FloodMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
