// The quote road of the demo: the embedded default's MQTT quote service (a
// mosquitto broker on a loopback port fed with the sample ticks) delivers
// quotes to the quote adapter library, loaded by name as the terminal loads it.
#include "quote_road.h"

#include <dlfcn.h>

#include <functional>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/timeutil.h"
#include "marketdata/kline.h"
#include "quotefeed/mosquitto_broker.h"
#include "platform/installdir.h"
#include "quotefeed/hq_api.h"
#include "platform/process.h"
#include "marketdata/tick_csv.h"
#include "trading_road.h"
#include "localsuite/wait.h"
#include "marketdata/tickregistry.h"

namespace {

struct Received {
  std::mutex mutex;
  std::map<std::string, size_t> count;
  std::map<std::string, std::vector<TickValue>> ticks;
  std::map<std::string, QuoteRecord> last;
  std::atomic<bool> connected{false};
};
Received* g_received = nullptr;  // the adapter's callbacks are plain functions
TradingRoad* g_trading = nullptr;  // set while the trading road takes the quotes

void OnQuote(const QuoteRecord* quote) {
  if (!g_received || !quote) return;
  if (g_trading) g_trading->OnQuote(*quote);
  std::lock_guard lock(g_received->mutex);
  const std::string code(quotefeed::InstrumentCode(*quote));
  ++g_received->count[code];
  g_received->last[code] = *quote;
  Data_QuoteToTick(*quote, g_received->ticks[code].emplace_back());
}

void OnStatus(const int32_t* code) {
  if (g_received && code && *code == 12) g_received->connected = true;
}

// The quote adapter bound by name, unloaded on scope exit.
class QuoteAdapter {
 public:
  explicit QuoteAdapter(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle) return;
    m_init = reinterpret_cast<Hq_Init_t>(dlsym(m_handle, "Hq_Init"));
    m_delete = reinterpret_cast<Hq_Delete_t>(dlsym(m_handle, "Hq_Delete"));
    m_sub = reinterpret_cast<Hq_Sub_Code_t>(dlsym(m_handle, "Hq_Sub_Code"));
  }
  ~QuoteAdapter() {
    if (m_started && m_delete) m_delete();
    if (m_handle) dlclose(m_handle);
  }
  bool ok() const { return m_init && m_delete && m_sub; }
  bool Init(const std::string& host, int port) {
    m_started = m_init(OnQuote, OnStatus, host.c_str(), port);
    return m_started;
  }
  bool Subscribe(const std::string& code) { return m_sub(code.c_str()); }

 private:
  void* m_handle;
  Hq_Init_t m_init = nullptr;
  Hq_Delete_t m_delete = nullptr;
  Hq_Sub_Code_t m_sub = nullptr;
  bool m_started = false;
};

}  // namespace

RoadOutcome RunQuoteRoad(const std::string& strategy, const std::string& params, RoadOutcome& trading) {
  const std::string dir = plat::ProgramDir();
  const std::vector<std::string> codes = {"rb2505", "cu2505"};
  std::printf("quote road: suitesrv's quote service replays the sample ticks through mosquitto to %s\n",
              quotefeed::kLibraryFile);
  try {
    mqtttest::MosquittoBroker broker;
    std::printf("  quote service: mosquitto on %s:%d\n", broker.host().c_str(), broker.port());
    TradingRoad road;
    trading = {};
    bool trades = false;
    if (strategy.empty()) {
      std::printf("trading road: no listed strategy to run\n");
      trading.why = "no listed strategy to run";
    } else {
      std::printf("trading road: a model of %s trades the replayed quotes on simfront's broker account\n",
                  strategy.c_str());
      trades = road.Start(broker.host(), broker.port(), strategy, params);
      if (trades) g_trading = &road;
      else trading.why = "the broker login or the model's start failed";
    }

    std::map<std::string, size_t> expected;
    for (const auto& code : codes) {
      expected[code] = quotepub::ReadTickCsv(dir + "/serverdata/md/ticks/" + code + ".csv").size();
    }

    Received received;
    g_received = &received;
    RoadOutcome outcome;
    bool replayed = false;
    size_t tradedQuotes = 0;
    {
      QuoteAdapter adapter(dir + "/" + quotefeed::kLibraryFile);
      if (!adapter.ok() || !adapter.Init(broker.host(), broker.port())) {
        std::printf("  the quote adapter did not start\n");
        outcome.why = "the quote adapter did not start";
      } else {
        for (const auto& code : codes) adapter.Subscribe(code);
        // Give the subscriptions a moment to reach the broker before the replay.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto server = plat::StartProcess(
            dir + "/suitesrv",
            {"--web-port", "0", "--history-port", "0", "--tick-port", "0", "--static-port",
             std::to_string(plat::FreeLoopbackPort()), "--log", "/dev/null", "--mqtt-host",
             broker.host(), "--mqtt-port", std::to_string(broker.port()), "--quote-speed", "0",
             // At most a sixth of what the adapter hands on (30 quotes a
             // millisecond): faster, it would keep only the latest quotes of
             // a backlog, and the road counts every one. The margin is wide
             // because the adapter's 1 ms pause after each batch stretches to
             // several on a busy machine (10000 a second fell behind there).
             "--quote-rate", "5000"});
        if (!server.ok()) {
          std::printf("  suitesrv did not start\n");
          outcome.why = "suitesrv did not start";
        } else {
          const bool all = WaitFor(
              [&] {
                std::lock_guard lock(received.mutex);
                for (const auto& code : codes) {
                  if (received.count[code] < expected[code]) return false;
                }
                return true;
              },
              std::chrono::seconds(60));
          ::kill(server.pid, SIGTERM);
          plat::WaitProcess(server.pid);
          std::lock_guard lock(received.mutex);
          for (const auto& code : codes) {
            const QuoteRecord& q = received.last[code];
            std::printf("    %-8s %5zu of %zu quotes, last %.2f (bid %.2f / ask %.2f, volume %.0f)\n", code.c_str(),
                        received.count[code], expected[code], quotefeed::Value(q.close),
                        quotefeed::Value(q.bidPrice[0]), quotefeed::Value(q.askPrice[0]),
                        quotefeed::Value(q.volume));
            outcome.figures += (outcome.figures.empty() ? "" : ", ") + code + " " +
                               std::to_string(received.count[code]) + " of " + std::to_string(expected[code]) +
                               " quotes";
          }
          outcome.ok = all;
          if (!all) {
            std::printf("  not every quote arrived in time\n");
            outcome.why = "not every quote arrived in time (" + outcome.figures + ")";
          }
          replayed = true;
          tradedQuotes = received.count[TradingRoad::Code()];
          // The received quotes through the bar builder, as the data thread hands them on.
          for (const auto& code : codes) {
            KLine builder(code, 60, NOW_PRICE, 0);
            for (TickValue& t : received.ticks[code]) builder.add_tick(t);
            const auto& bars = builder.m_vecKBar;
            if (bars.empty()) {
              std::printf("    %-8s no bars\n", code.c_str());
              continue;
            }
            std::printf("    %-8s %zu one-minute bars from %s to %s, last bar O %.0f H %.0f L %.0f C %.0f\n",
                        code.c_str(), bars.size(),
                        Time_TimeToString(static_cast<TimeValue>(bars.front().tradeTime), 0).c_str(),
                        Time_TimeToString(static_cast<TimeValue>(bars.back().tradeTime), 0).c_str(), bars.back().open,
                        bars.back().high, bars.back().low, bars.back().close);
          }
        }
      }
    }
    // The adapter is gone: no quote comes any more.
    g_trading = nullptr;
    g_received = nullptr;
    if (trades && replayed) {
      std::printf("trading road, after the replay:\n");
      trading = road.Finish(tradedQuotes);
    } else if (trades) {
      trading.why = "no replayed quotes to trade on";
    }
    return outcome;
  } catch (const std::exception& e) {
    g_trading = nullptr;
    g_received = nullptr;
    std::printf("  the quote service did not start: %s\n", e.what());
    trading.why = "no quote service";
    return {false, {}, std::string("the quote service did not start: ") + e.what()};
  }
}
