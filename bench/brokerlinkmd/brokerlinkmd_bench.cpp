// The library's market-data client (CtpHq: the CTP library's thread queues,
// the receiving thread converts and calls back) beside a plain client of the
// same CTP-shaped market-data interface that counts in OnRtnDepthMarketData,
// both subscribed at one simfront, so every depth record goes to both in the
// same run. Quotes are written to simfront's control port at a set rate (1k,
// 10k, 50k a second) and as fast as it takes them (0); each carries its send
// time (in Turnover), so both clients measure send-to-callback.
// Counters: ticks_per_s and plain_ticks_per_s (ticks received over the run),
// x_plain (their ratio), p99_us and plain_p99_us (send to callback), the
// library client's queue_high (records queued at most) and dropped.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brokerlink/engine/ctp_hq.h"
#include "ctpapi/md_api.h"
#include "testing/simfront.h"

namespace {

using Clock = std::chrono::steady_clock;

double NowUs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Latencies of one client, in microseconds.
struct Latencies {
  std::mutex lock;
  std::vector<double> us;
  std::atomic<long> ticks{0};
  void Add(double sentUs) {
    const double d = NowUs() - sentUs;
    ticks.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard guard(lock);
    us.push_back(d);
  }
  double P99() {
    std::lock_guard guard(lock);
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, static_cast<size_t>(us.size() * 0.99))];
  }
};

// The plain client: the same interface, counting on the library's thread.
class PlainMd : public CThostFtdcMdSpi {
 public:
  explicit PlainMd(const std::string& front) : m_api(CThostFtdcMdApi::CreateFtdcMdApi("", false, false)) {
    m_api->RegisterSpi(this);
    m_front = front;
    m_api->RegisterFront(m_front.data());
    m_api->Init();
  }
  ~PlainMd() override {
    m_api->RegisterSpi(nullptr);
    m_api->Release();
  }
  void OnFrontConnected() override {
    CThostFtdcReqUserLoginField login{};
    m_api->ReqUserLogin(&login, 0);
  }
  void OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField*, int, bool) override {
    char code[] = "rb2505";
    char* codes[] = {code};
    m_api->SubscribeMarketData(codes, 1);
    logged = true;
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override {
    if (d->Turnover > 0) seen.Add(d->Turnover);
  }
  std::atomic<bool> logged{false};
  Latencies seen;

 private:
  CThostFtdcMdApi* m_api;
  std::string m_front;
};

int ConnectControl(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void BM_QuotesToCallback(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));  // quotes a second, 0: as fast as taken
  const int quotes = rate == 0 ? 100000 : std::min(rate * 3, 100000);
  for (auto _ : state) {
    suitetest::SimFront front;
    const std::string work = (std::filesystem::temp_directory_path() / ("bench_md_" + std::to_string(::getpid())))
                                 .string() + "/";
    std::filesystem::create_directories(work + "temp");
    Latencies lib;
    {
      brokerlink::CtpHq hq(work);
      hq.Connect(front.mdFront(), [&](BrokerlinkApi::TickData* t, std::string*) {
        if (t && t->turnover > 0) lib.Add(t->turnover);
      }, 3);
      PlainMd plain(front.mdFront());
      const auto ready = Clock::now() + std::chrono::seconds(30);
      while ((!hq.IsLogin() || !plain.logged) && Clock::now() < ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      while (!hq.SubCode("rb2505") && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both subscriptions taken

      const int control = ConnectControl(front.controlPort());
      std::atomic<bool> done{false};
      std::thread drain([&] {  // the control port's answers
        char buf[65536];
        while (!done && ::recv(control, buf, sizeof buf, 0) > 0) {
        }
      });
      const auto start = Clock::now();
      for (int i = 0; i < quotes; ++i) {
        if (rate > 0) {
          const auto due = start + std::chrono::nanoseconds(static_cast<long long>(1e9 * i / rate));
          while (Clock::now() < due) {
          }
        }
        char line[256];
        const int n = std::snprintf(line, sizeof line,
                                    "{\"cmd\":\"quote\",\"code\":\"rb2505\",\"last\":%d,\"bid\":%d,\"ask\":%d,"
                                    "\"depth\":{\"Turnover\":%.0f}}\n",
                                    3500 + i % 50, 3499 + i % 50, 3501 + i % 50, NowUs());
        if (::send(control, line, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
      }
      const auto sent = Clock::now();
      const auto end = sent + std::chrono::seconds(30);
      while ((lib.ticks < quotes || plain.seen.ticks < quotes) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      done = true;
      ::shutdown(control, SHUT_RDWR);
      drain.join();
      ::close(control);
      state.counters["ticks_per_s"] = lib.ticks / seconds;
      state.counters["plain_ticks_per_s"] = plain.seen.ticks / seconds;
      state.counters["x_plain"] = plain.seen.ticks > 0 ? static_cast<double>(lib.ticks) / plain.seen.ticks : 0;
      state.counters["sent_per_s"] = quotes / std::chrono::duration<double>(sent - start).count();
      state.counters["p99_us"] = lib.P99();
      state.counters["plain_p99_us"] = plain.seen.P99();
      state.counters["queue_high"] = static_cast<double>(hq.QueueHigh());
      state.counters["dropped"] = static_cast<double>(hq.Dropped());
      state.counters["ticks"] = static_cast<double>(lib.ticks);
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }
}
BENCHMARK(BM_QuotesToCallback)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
