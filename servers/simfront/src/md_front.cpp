/*
 * Plays the broker's market-data side: it keeps one session per connection, turns quotes into
 * depth records and hands them to the sessions that subscribed the contract. Message leads a
 * session from hello to login to subscription. Publish builds a record from the quote, the
 * contract's own prices and the day's running figures, and keeps it for later subscribers;
 * PublishLine passes ready text on without touching either. MdFeed decides when bulk records are
 * due and counts them, while its caller sends them and reports back through Sent. Nothing here
 * takes a lock, so the calls belong on one thread.
 */
#include "md_front.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "ctpapi/wire.h"

namespace simfront {
namespace {

Json::Value RspInfo(int error, const std::string& text) {
  Json::Value info;
  info["ErrorID"] = error;
  info["ErrorMsg"] = text;
  return info;
}

}  // namespace

bool MdFeed::Check(const MdFeedSpec& spec, std::string& error) {
  if (spec.count < 1 || spec.count > 10000000) {
    error = "\"count\" must be 1-10000000";
    return false;
  }
  // The negated form also refuses a NaN rate, for which both comparisons are false.
  if (!(spec.rate >= 0 && spec.rate <= 10000000)) {
    error = "\"rate\" must be 0-10000000 (0: as fast as taken)";
    return false;
  }
  // An empty stamp passes, as all_of holds for an empty range, and means no stamp. The cast
  // matters because isalnum is undefined for a negative char.
  if (spec.stamp.size() > 40 ||
      !std::all_of(spec.stamp.begin(), spec.stamp.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
    error = "\"stamp\" must name a field: at most 40 letters and digits";
    return false;
  }
  return true;
}

void MdFeed::Start(MdFeedSpec spec, Clock::time_point now) {
  m_spec = std::move(spec);
  m_start = now;
  m_sent = 0;
}

long MdFeed::Due(Clock::time_point now, long cap) const {
  if (!Active() || cap <= 0) return 0;
  // This is the total that should be out by now, not a step, so a late round catches up. At rate
  // 100, 0.25 s after the start, it is 25 + 1 = 26; with 20 sent, 6 are due. At rate 0 it is the
  // whole count and the cap alone sets the batch.
  long target = m_spec.count;
  if (m_spec.rate > 0) {
    // The first record at the start, then one every 1/rate s.
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    target = std::min(m_spec.count, static_cast<long>(std::max(0.0, elapsed) * m_spec.rate) + 1);
  }
  return std::clamp(target - m_sent, 0L, cap);
}

int MdFeed::Timeout(Clock::time_point now) const {
  if (!Active()) return -1;
  if (m_spec.rate <= 0 || Due(now, 1) > 0) return 0;
  // Record m_sent, counted from 0, is due m_sent / rate seconds after the start: at rate 4 with 3
  // sent, that is 750 ms.
  const auto next = m_start + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(m_sent) / m_spec.rate));
  // Rounded up, and at least 1 ms: rounding down would end the poll just before the record is due
  // and spin on zero timeouts.
  return static_cast<int>(std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
}

MdFront::MdFront(Transport& transport, const std::vector<Instrument>& instruments, Clock clock,
                 std::function<std::string()> tradingDay)
    : m_transport(transport), m_clock(std::move(clock)), m_tradingDay(std::move(tradingDay)) {
  if (!m_clock) m_clock = [] { return std::chrono::system_clock::now(); };
  for (const auto& in : instruments) m_instruments[in.code] = in;
}

void MdFront::Connected(int conn, const std::string&) { m_sessions[conn] = Session{}; }

void MdFront::Disconnected(int conn) { m_sessions.erase(conn); }

int MdFront::Subscribers(const std::string& code) const {
  return static_cast<int>(std::count_if(m_sessions.begin(), m_sessions.end(),
                                        [&](const auto& s) { return s.second.codes.count(code) != 0; }));
}

bool MdFront::Message(int conn, const Json::Value& m) {
  const auto it = m_sessions.find(conn);
  if (it == m_sessions.end() || !m.isObject()) return false;
  Session& s = it->second;
  if (m.isMember(ctpwire::kHello)) {
    // A second hello breaks the protocol, and the false makes the server drop the connection.
    if (s.opened) return false;
    s.opened = true;
    Json::Value hello;
    hello[ctpwire::kHello]["tradingDay"] = m_tradingDay ? m_tradingDay() : std::string();
    m_transport.Send(conn, hello);
    return true;
  }
  if (!s.opened || !m[ctpwire::kReq].isString()) return false;
  const std::string req = m[ctpwire::kReq].asString();
  const int id = m[ctpwire::kId].isInt() ? m[ctpwire::kId].asInt() : 0;
  Json::Value entry;
  entry["event"] = "request";
  entry["conn"] = conn;
  entry["md"] = true;
  entry["req"] = req;
  entry["fields"] = ctpwire::MaskSecrets(m[ctpwire::kFields]);
  m_transport.Log(entry);

  Json::Value answer;
  answer[ctpwire::kId] = id;
  answer[ctpwire::kLast] = true;
  if (req == "ReqUserLogin") {
    // Anonymous: the market-data front takes any login.
    s.loggedIn = true;
    answer[ctpwire::kCb] = "OnRspUserLogin";
    answer[ctpwire::kFields]["TradingDay"] = m_tradingDay ? m_tradingDay() : std::string();
    answer[ctpwire::kRspInfo] = RspInfo(0, "正确");
    m_transport.Send(conn, answer);
    return true;
  }
  if (req == "ReqUserLogout") {
    s.loggedIn = false;
    s.codes.clear();
    answer[ctpwire::kCb] = "OnRspUserLogout";
    answer[ctpwire::kRspInfo] = RspInfo(0, "正确");
    m_transport.Send(conn, answer);
    return true;
  }
  if (req == "SubscribeMarketData" || req == "UnSubscribeMarketData") {
    const bool sub = req == "SubscribeMarketData";
    const Json::Value& codes = m[ctpwire::kFields]["InstrumentIDs"];
    if (!codes.isArray()) return false;
    const Json::ArrayIndex n = codes.size();
    // Each contract gets its own answer, and only the final one is marked last: three ids give
    // false, false, true. An empty list gets no answer at all.
    for (Json::ArrayIndex i = 0; i < n; ++i) {
      const std::string code = codes[i].isString() ? codes[i].asString() : std::string();
      Json::Value one = answer;
      one[ctpwire::kCb] = sub ? "OnRspSubMarketData" : "OnRspUnSubMarketData";
      one[ctpwire::kLast] = i + 1 == n;
      one[ctpwire::kFields]["InstrumentID"] = code;
      if (!s.loggedIn) {
        one[ctpwire::kRspInfo] = RspInfo(err::kNotLoggedIn, "CTP:还没有登录");
      } else if (!m_instruments.count(code)) {
        one[ctpwire::kRspInfo] = RspInfo(err::kNoInstrument, "CTP:找不到合约");
      } else {
        if (sub)
          s.codes.insert(code);
        else
          s.codes.erase(code);
        one[ctpwire::kRspInfo] = RspInfo(0, "正确");
      }
      m_transport.Send(conn, one);
      // A subscription gets the contract's newest record at once, after its answer.
      const auto latest = m_latest.find(code);
      // m_latest holds known contracts only, since Publish returns early on others, so a refused
      // code finds nothing here.
      if (sub && s.loggedIn && latest != m_latest.end()) {
        auto& [kept, text] = latest->second;
        if (text.empty()) text = ctpwire::FormatMessage(kept);
        m_transport.SendText(conn, kept, text);
      }
    }
    return true;
  }
  // An unknown request is answered with an error and returns true, so the connection survives it.
  answer[ctpwire::kCb] = "OnRspError";
  answer[ctpwire::kRspInfo] = RspInfo(err::kNotSupported, "CTP:不支持的功能");
  m_transport.Send(conn, answer);
  return true;
}

void MdFront::Publish(const std::string& code, const Quote& quote, const Json::Value& depth) {
  const auto in = m_instruments.find(code);
  if (in == m_instruments.end()) return;
  Day& day = m_days[code];
  // Volume grows by one per quote, so 0 marks the contract's first. Quotes of 10, 12 and 9 with a
  // multiple of 5 give open 10, high 12, low 9, volume 3 and turnover 155.
  if (day.volume == 0) day.open = day.high = day.low = quote.last;
  day.high = std::max(day.high, quote.last);
  day.low = std::min(day.low, quote.last);
  ++day.volume;
  day.turnover += quote.last * in->second.multiple;

  const auto now = m_clock();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char time[16], date[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;

  Json::Value f;
  f["TradingDay"] = m_tradingDay ? m_tradingDay() : std::string();
  f["InstrumentID"] = code;
  f["ExchangeID"] = in->second.exchange;
  f["ExchangeInstID"] = code;
  f["LastPrice"] = quote.last;
  f["PreSettlementPrice"] = in->second.preSettlement;
  f["PreClosePrice"] = in->second.preSettlement;
  f["OpenPrice"] = day.open;
  f["HighestPrice"] = day.high;
  f["LowestPrice"] = day.low;
  f["Volume"] = day.volume;
  f["Turnover"] = day.turnover;
  f["OpenInterest"] = 1000.0;
  f["PreOpenInterest"] = 1000.0;
  f["SettlementPrice"] = in->second.preSettlement;
  f["UpperLimitPrice"] = in->second.upperLimit;
  f["LowerLimitPrice"] = in->second.lowerLimit;
  f["UpdateTime"] = time;
  f["UpdateMillisec"] = static_cast<int>(ms);
  f["BidPrice1"] = quote.bid;
  f["BidVolume1"] = 10;
  f["AskPrice1"] = quote.ask;
  f["AskVolume1"] = 10;
  f["AveragePrice"] = day.turnover / day.volume;
  f["ActionDay"] = date;
  // Laid over last, so depth can replace a computed field as well as add one.
  if (depth.isObject())
    for (const auto& key : depth.getMemberNames()) f[key] = depth[key];

  Json::Value message;
  message[ctpwire::kCb] = "OnRtnDepthMarketData";
  message[ctpwire::kFields] = std::move(f);
  // One text for every subscriber (made when there is one), the record kept
  // for the next subscription.
  auto& [kept, text] = m_latest[code];
  // The old text belongs to the old record. Clearing it marks it stale, and it is formatted again
  // at the first subscriber below or at a later subscription.
  kept = std::move(message);
  text.clear();
  for (const auto& [conn, s] : m_sessions) {
    if (!s.codes.count(code)) continue;
    if (text.empty()) text = ctpwire::FormatMessage(kept);
    m_transport.SendText(conn, kept, text);
  }
}

// Leaves m_latest and the day's figures alone: a subscription made during such a feed starts with
// the last record from Publish.
void MdFront::PublishLine(const std::string& code, const Json::Value& message, const std::string& text) {
  for (const auto& [conn, s] : m_sessions)
    if (s.codes.count(code)) m_transport.SendText(conn, message, text);
}

bool MdFront::ReadFeedLines(const std::string& text, const std::string& code,
                            std::vector<std::pair<Json::Value, std::string>>& lines, std::string& error) {
  lines.clear();
  std::size_t at = 0, number = 0;
  while (at < text.size()) {
    // A missing final newline is covered: npos becomes the text's size, and the next position then
    // lies past the end.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (line.empty()) continue;
    Json::Value m;
    std::string why;
    if (!ctpwire::ParseMessage(line, m, why) || m[ctpwire::kCb] != "OnRtnDepthMarketData" ||
        !m[ctpwire::kFields].isObject() || m[ctpwire::kFields]["InstrumentID"] != code) {
      error = "line " + std::to_string(number) + " is not a depth record of " + code;
      return false;
    }
    // The split took the newline off; it goes back on because this text is sent as it stands.
    lines.emplace_back(std::move(m), line + "\n");
  }
  if (lines.empty()) error = "no depth record in the file";
  return !lines.empty();
}

int MdFront::DisconnectAll(int reason) {
  // Close must not end a session at once, as that would erase from the map under this loop. The
  // server's Close queues a goodbye and marks the connection; Disconnected follows at the end of a
  // round.
  int n = 0;
  for (const auto& [conn, s] : m_sessions) {
    m_transport.Close(conn, reason);
    ++n;
  }
  return n;
}

}  // namespace simfront
