#include "quote_feed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "quotepub/quote_publisher.h"
#include "marketdata/tick_csv.h"
#include "server.h"

namespace fs = std::filesystem;

namespace suitesrv {

QuoteFeed::QuoteFeed(QuoteFeedOptions options) : m_options(std::move(options)) {}

QuoteFeed::~QuoteFeed() { Stop(); }

void QuoteFeed::Start() {
  if (m_thread.joinable() || m_options.brokerPort <= 0) return;
  m_stop = false;
  m_thread = std::thread([this] { Run(); });
}

void QuoteFeed::Stop() {
  m_stop = true;
  std::lock_guard lock(m_stopLock);
  if (m_thread.joinable()) m_thread.join();
}

void QuoteFeed::AddControlRoutes(Server& server) {
  server.Post(kAnyServer, "/_suitesrv/quotes/stop", [this](Server&, const Request&, httplib::Response& res) {
    Stop();
    res.set_content("stopped", "text/plain");
  });
}

std::vector<QuoteRecord> QuoteFeed::Latest(const std::string& code) const {
  std::lock_guard lock(m_latestLock);
  const auto it = m_latest.find(code);
  return it == m_latest.end() ? std::vector<QuoteRecord>{} : it->second;
}

void QuoteFeed::Run() {
  std::vector<QuoteRecord> ticks;
  std::error_code ec;
  std::vector<fs::path> files;
  // Regular files only: a link could lead anywhere, a FIFO would hang the feed.
  for (const auto& entry : fs::directory_iterator(m_options.ticksDir, ec)) {
    if (entry.path().extension() == ".csv" && entry.symlink_status(ec).type() == fs::file_type::regular)
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    try {
      const auto some = quotepub::ReadTickCsv(file.string());
      ticks.insert(ticks.end(), some.begin(), some.end());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "suitesrv: quote service skips %s: %s\n", file.c_str(), e.what());
    }
  }
  if (ticks.empty()) {
    std::fprintf(stderr, "suitesrv: quote service has no ticks in %s\n", m_options.ticksDir.c_str());
    return;
  }
  quotepub::QuotePublisher publisher;
  std::string error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!publisher.Connect(m_options.brokerHost, m_options.brokerPort, &error, std::chrono::seconds(1))) {
    if (m_stop || std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "suitesrv: quote service cannot reach %s:%d: %s\n", m_options.brokerHost.c_str(),
                   m_options.brokerPort, error.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::fprintf(stderr, "suitesrv: quote service replays %zu ticks of %zu files to %s:%d\n", ticks.size(),
               files.size(), m_options.brokerHost.c_str(), m_options.brokerPort);
  quotepub::QuotePublisher::ReplayOptions replay;
  replay.speed = m_options.speed;
  replay.maxRate = m_options.rate;
  replay.published = [this](const QuoteRecord& quote) {
    std::lock_guard lock(m_latestLock);
    auto& last = m_latest[std::string(quotefeed::InstrumentCode(quote))];
    if (last.size() == 2) last.erase(last.begin());
    last.push_back(quote);
  };
  // Each pass of a loop takes the ticks a whole number of weeks on, so a
  // client that builds bars from them sees the time go forward.
  // Its odd passes mirror the prices, so each pass starts where the one before ended.
  const double shift = quotepub::QuotePublisher::LoopShiftSeconds(ticks);
  const auto mirrors = quotepub::QuotePublisher::LoopPriceMirrors(ticks);
  int pass = m_options.firstPass;
  do {
    replay.timeShift = pass * shift;
    replay.priceMirror = pass % 2 != 0 ? mirrors : decltype(mirrors){};
    publisher.Replay(ticks, replay, &m_stop);
    ++pass;
  } while (m_options.loop && !m_stop);
  publisher.Disconnect();
}

}  // namespace suitesrv
