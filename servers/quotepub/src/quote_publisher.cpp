/*
 * Sends quotes as text over MQTT with the instrument code as topic, singly or as a timed replay of
 * recorded ticks. Connect starts mosquitto's network thread and polls m_connackResult, which
 * OnConnect sets on that thread; Disconnect ends the thread. Replay sorts and paces the ticks and
 * passes altered copies to Publish, which goes through PublishText, where successes and failures
 * are counted. LoopShiftSeconds and LoopPriceMirrors derive from a tick list the time shift and
 * mirror centres that let a repeated pass carry on in time and price.
 */
#include "quotepub/quote_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <thread>

namespace quotepub {
namespace {

void InitMosquittoOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

}  // namespace

QuotePublisher::QuotePublisher() {
  InitMosquittoOnce();
  m_mosq = mosquitto_new(nullptr, true, this);  // random client id, clean session
  if (m_mosq) {
    mosquitto_connect_callback_set(m_mosq, &QuotePublisher::OnConnect);
    mosquitto_disconnect_callback_set(m_mosq, &QuotePublisher::OnDisconnect);
  }
}

QuotePublisher::~QuotePublisher() {
  // The network thread must have ended before the client is destroyed, since its callbacks write
  // to this object.
  Disconnect();
  if (m_mosq) mosquitto_destroy(m_mosq);
}

void QuotePublisher::OnConnect(struct mosquitto*, void* self, int rc) {
  auto* p = static_cast<QuotePublisher*>(self);
  p->m_connackResult = rc;
  p->m_connected = rc == 0;
}

void QuotePublisher::OnDisconnect(struct mosquitto*, void* self, int /*rc*/) {
  static_cast<QuotePublisher*>(self)->m_connected = false;
}

bool QuotePublisher::Connect(const std::string& host, int port, std::string* error,
                             std::chrono::milliseconds timeout) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!m_mosq) return fail("out of memory");
  Disconnect();
  // Back to "no answer yet" before connecting; a 0 left by an earlier connection would end the
  // wait below at once as a success.
  m_connackResult = -1;
  int rc = mosquitto_connect(m_mosq, host.c_str(), port, 60);
  if (rc != MOSQ_ERR_SUCCESS)
    return fail("cannot connect to " + host + ":" + std::to_string(port) + ": " +
                mosquitto_strerror(rc));
  // The broker's answer to the connect request is read by this thread, so the wait below can only
  // end early once it runs.
  rc = mosquitto_loop_start(m_mosq);
  if (rc != MOSQ_ERR_SUCCESS) return fail(std::string("no network thread: ") + mosquitto_strerror(rc));
  m_loopRunning = true;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (m_connackResult.load() < 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const int connack = m_connackResult.load();
  if (connack != 0) {
    Disconnect();
    return fail(connack < 0 ? "the broker did not answer"
                            : std::string("the broker refused us: ") +
                                  mosquitto_connack_string(connack));
  }
  return true;
}

void QuotePublisher::Disconnect() {
  // Does nothing unless Connect got as far as starting the thread, so repeated calls and the one
  // in the destructor are harmless.
  if (!m_mosq || !m_loopRunning) return;
  mosquitto_disconnect(m_mosq);  // queued after what is still to be sent
  // Without force this waits for the thread to finish, which it does only because the disconnect
  // was requested first.
  mosquitto_loop_stop(m_mosq, false);
  m_loopRunning = false;
  m_connected = false;
}

bool QuotePublisher::PublishText(const std::string& topic, std::string_view text) {
  if (!m_mosq) return false;
  const int rc = mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(text.size()),
                                   text.data(), m_qos, m_retain);
  // Success means the library took the message, not that a broker received it.
  if (rc != MOSQ_ERR_SUCCESS) {
    ++m_failed;
    return false;
  }
  ++m_published;
  return true;
}

bool QuotePublisher::Publish(const QuoteRecord& quote) {
  const std::string_view code = quotefeed::InstrumentCode(quote);
  if (code.empty()) return false;
  return PublishText(std::string(code), quotefeed::FormatQuoteText(quote));
}

size_t QuotePublisher::Replay(const std::vector<QuoteRecord>& ticks, const ReplayOptions& options,
                              const std::atomic<bool>* stop, const Progress& progress) {
  // Indices are sorted instead of the records, so the caller's ticks stay as they are; the stable
  // sort keeps list order for equal times.
  std::vector<size_t> order(ticks.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return ticks[a].tradeTime < ticks[b].tradeTime;
  });
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // The due time is a running schedule, not a pause from now, so late wake-ups and time spent
  // publishing don't add up over a long replay.
  auto due = start;
  // At least 1, because k + 1 is taken modulo step: 100 ticks report every 5th, 4 ticks report
  // each one.
  const size_t step = std::max<size_t>(1, ticks.size() / 20);
  size_t sent = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const QuoteRecord& tick = ticks[order[k]];
    if (k > 0 && (options.speed > 0 || options.maxRate > 0)) {
      if (options.speed > 0) {
        double pause = (tick.tradeTime - ticks[order[k - 1]].tradeTime) / options.speed;
        // Long gaps are cut to maxPauseSeconds. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires.
        pause = std::clamp(pause, 0.0, std::max(0.0, options.maxPauseSeconds));
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pause));
      }
      // Tick k goes out no earlier than k / maxRate seconds after the start: at 100 a second, tick
      // 50 waits until 0.5 s even if its own time is due sooner.
      if (options.maxRate > 0)
        due = std::max(due, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                        static_cast<double>(k) / options.maxRate)));
      // Sleep in short steps so a stop request is seen quickly.
      while (Clock::now() < due) {
        if (stop && stop->load()) return sent;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(50)));
      }
    }
    if (stop && stop->load()) return sent;
    QuoteRecord out = tick;
    if (!options.priceMirror.empty())
      if (const auto mirror = options.priceMirror.find(quotefeed::InstrumentCode(tick)); mirror != options.priceMirror.end())
        out = MirroredQuote(tick, mirror->second);
    out.tradeTime += options.timeShift;
    // A tick that fails to publish is left out of the count, but the replay goes on with the next.
    if (Publish(out)) {
      ++sent;
      if (options.published) options.published(out);
    }
    if (progress && ((k + 1) % step == 0 || k + 1 == order.size())) progress(k + 1, order.size());
  }
  return sent;
}

// Whole weeks keep weekday and time of day. The result exceeds the span of the ticks: 6 days give
// one week, 13 days give two.
double QuotePublisher::LoopShiftSeconds(const std::vector<QuoteRecord>& ticks) {
  if (ticks.empty()) return 0;
  const auto [first, last] = std::minmax_element(
      ticks.begin(), ticks.end(), [](const QuoteRecord& a, const QuoteRecord& b) { return a.tradeTime < b.tradeTime; });
  constexpr double kWeek = 7 * 86400.0;
  // A span of exactly a week needs two: the first tick of the next pass would
  // otherwise fall on the last one of this.
  return (std::floor((last->tradeTime - first->tradeTime) / kWeek) + 1) * kWeek;
}

// Turns each price p into centre - p. That reverses the order of prices, so high and low, bid and
// ask, and the two limits change places: about 7000, a bid of 3498 becomes an ask of 3502.
QuoteRecord QuotePublisher::MirroredQuote(const QuoteRecord& quote, double centre) {
  // Kept to a millionth, so a decimal price mirrors to the decimal it is (no binary remainder).
  const auto mirrored = [centre](double price) {
    // A missing price stays 0; subtracting it would invent a price equal to the centre.
    return quotefeed::IsNoPrice(price) ? 0.0 : std::round((centre - price) * 1e6) / 1e6;
  };
  QuoteRecord out = quote;
  out.open = mirrored(quote.open);
  out.close = mirrored(quote.close);
  out.high = mirrored(quote.low);
  out.low = mirrored(quote.high);
  for (int i = 0; i < 10; ++i) {
    out.bidPrice[i] = mirrored(quote.askPrice[i]);
    out.bidVolume[i] = quote.askVolume[i];
    out.askPrice[i] = mirrored(quote.bidPrice[i]);
    out.askVolume[i] = quote.bidVolume[i];
  }
  out.preClose = mirrored(quote.preClose);
  out.dayOpen = mirrored(quote.dayOpen);
  out.preSettlement = mirrored(quote.preSettlement);
  out.lowerLimit = mirrored(quote.upperLimit);
  out.upperLimit = mirrored(quote.lowerLimit);
  return out;
}

// The centre is first + last close, so a mirrored pass opens where the plain one ended and ends
// where it began: 3500 and 3501 give 7001, and 7001 - 3500 = 3501.
std::map<std::string, double, std::less<>> QuotePublisher::LoopPriceMirrors(const std::vector<QuoteRecord>& ticks) {
  struct Span {
    double firstTime = 0, first = 0, lastTime = 0, last = 0, highest = 0;
    bool priced = false;
  };
  std::map<std::string, Span, std::less<>> spans;
  for (const QuoteRecord& q : ticks) {
    Span& s = spans[std::string(quotefeed::InstrumentCode(q))];
    const double prices[] = {q.open, q.close, q.high, q.low, q.preClose, q.dayOpen, q.preSettlement,
                             q.lowerLimit, q.upperLimit, q.bidPrice[0], q.askPrice[0]};
    // Taken before the check on close, so a tick without a last price still raises the highest.
    for (double p : prices) s.highest = std::max(s.highest, p);
    for (int i = 1; i < 10; ++i) s.highest = std::max({s.highest, quotefeed::Value(q.bidPrice[i]), quotefeed::Value(q.askPrice[i])});
    if (quotefeed::IsNoPrice(q.close)) continue;
    // The first and the last in time order (the earlier of equal times first, as the replay sends them).
    if (!s.priced || q.tradeTime < s.firstTime) s.firstTime = q.tradeTime, s.first = q.close;
    if (!s.priced || q.tradeTime >= s.lastTime) s.lastTime = q.tradeTime, s.last = q.close;
    s.priced = true;
  }
  std::map<std::string, double, std::less<>> mirrors;
  // The highest price mirrors to the lowest. A code for which that would be zero or less gets no
  // entry, and Replay then sends its prices unmirrored.
  for (const auto& [code, s] : spans)
    if (s.priced && s.first + s.last - s.highest > 0) mirrors.emplace(code, s.first + s.last);
  return mirrors;
}

}  // namespace quotepub
