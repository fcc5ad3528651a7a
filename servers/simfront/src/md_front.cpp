#include "md_front.h"

#include <algorithm>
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
    }
    return true;
  }
  answer[ctpwire::kCb] = "OnRspError";
  answer[ctpwire::kRspInfo] = RspInfo(err::kNotSupported, "CTP:不支持的功能");
  m_transport.Send(conn, answer);
  return true;
}

void MdFront::Publish(const std::string& code, const Quote& quote, const Json::Value& depth) {
  const auto in = m_instruments.find(code);
  if (in == m_instruments.end()) return;
  Day& day = m_days[code];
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
  if (depth.isObject())
    for (const auto& key : depth.getMemberNames()) f[key] = depth[key];

  Json::Value message;
  message[ctpwire::kCb] = "OnRtnDepthMarketData";
  message[ctpwire::kFields] = f;
  for (const auto& [conn, s] : m_sessions)
    if (s.codes.count(code)) m_transport.Send(conn, message);
}

int MdFront::DisconnectAll(int reason) {
  int n = 0;
  for (const auto& [conn, s] : m_sessions) {
    m_transport.Close(conn, reason);
    ++n;
  }
  return n;
}

}  // namespace simfront
