// The API object against a scripted front in the test: connection, framing,
// reconnection, the query limits and Release from a call-back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ctpapi/trader_api.h"
#include "ctpapi/wire.h"
#include "testing/suite_test.h"

namespace {

using namespace std::chrono_literals;

// One connection of the library, seen from the front's side.
class Peer {
 public:
  explicit Peer(int fd) : m_fd(fd) {}
  ~Peer() { ::close(m_fd); }

  // The next message, or nothing when none came within the limit or the
  // library closed the connection.
  std::optional<Json::Value> Read(std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      bool tooLong = false;
      if (auto line = m_in.NextLine(tooLong)) {
        Json::Value m;
        std::string error;
        if (ctpwire::ParseMessage(*line, m, error)) return m;
        ADD_FAILURE() << "library sent: " << *line;
        return std::nullopt;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      m_in.Append(buf, static_cast<size_t>(n));
    }
  }
  // True once the library closed its end.
  bool Closed(std::chrono::milliseconds limit = 10s) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
    char c;
    return ::recv(m_fd, &c, 1, MSG_PEEK) == 0;
  }
  void Send(const std::string& text) { ASSERT_TRUE(ctpwire::SendAll(m_fd, text)); }
  void Send(const Json::Value& message) { Send(ctpwire::FormatMessage(message)); }
  void Hello(int queryRate = 0, int maxPending = 0, const std::string& tradingDay = "20250516") {
    Json::Value hello;
    hello["hello"]["tradingDay"] = tradingDay;
    hello["hello"]["queryRate"] = queryRate;
    hello["hello"]["maxPending"] = maxPending;
    Send(hello);
  }

 private:
  int m_fd;
  ctpwire::LineBuffer m_in;
};

class ScriptedFront {
 public:
  ScriptedFront() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(m_fd, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_address = "tcp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }
  ~ScriptedFront() { ::close(m_fd); }
  std::string& address() { return m_address; }
  std::unique_ptr<Peer> Accept() {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return nullptr;
    return std::make_unique<Peer>(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  int m_fd;
  std::string m_address;
};

struct Event {
  std::string name;
  int value = 0;  // reason, or the request id
  bool last = false;
  std::string text;
  std::thread::id thread;
};

Event MakeEvent(std::string name, int value = 0, bool last = false, std::string text = "") {
  Event e;
  e.name = std::move(name);
  e.value = value;
  e.last = last;
  e.text = std::move(text);
  return e;
}

class RecordingSpi : public CThostFtdcTraderSpi {
 public:
  void OnFrontConnected() override { Add(MakeEvent("OnFrontConnected")); }
  void OnFrontDisconnected(int reason) override { Add(MakeEvent("OnFrontDisconnected", reason)); }
  void OnRspQryInstrument(CThostFtdcInstrumentField* f, CThostFtdcRspInfoField*, int id,
                          bool last) override {
    Add(MakeEvent("OnRspQryInstrument", id, last, f ? f->InstrumentName : ""));
  }
  void OnRtnTrade(CThostFtdcTradeField* f) override { Add(MakeEvent("OnRtnTrade", f->Volume, false, f->TradeID)); }
  void OnRspQryOrder(CThostFtdcOrderField*, CThostFtdcRspInfoField*, int id, bool last) override {
    Add(MakeEvent("OnRspQryOrder", id, last));
    if (releaseIn) {
      CThostFtdcTraderApi* api = releaseIn;
      releaseIn = nullptr;
      api->Release();
    }
  }

  // Wait until `n` events have arrived; a copy of them.
  std::vector<Event> WaitFor(size_t n) {
    std::unique_lock lock(m_lock);
    m_cv.wait_for(lock, 10s, [&] { return m_events.size() >= n; });
    return m_events;
  }
  std::vector<Event> Events() {
    std::lock_guard guard(m_lock);
    return m_events;
  }
  size_t Count() {
    std::lock_guard guard(m_lock);
    return m_events.size();
  }

  CThostFtdcTraderApi* releaseIn = nullptr;

 private:
  void Add(Event e) {
    e.thread = std::this_thread::get_id();
    std::lock_guard guard(m_lock);
    m_events.push_back(std::move(e));
    m_cv.notify_all();
  }
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::vector<Event> m_events;
};

struct ApiDeleter {
  void operator()(CThostFtdcTraderApi* api) const { api->Release(); }
};
using ApiPtr = std::unique_ptr<CThostFtdcTraderApi, ApiDeleter>;

ApiPtr StartApi(ScriptedFront& front, RecordingSpi& spi, const std::string& flowPath = "") {
  ApiPtr api(CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str()));
  api->RegisterSpi(&spi);
  api->SubscribePrivateTopic(THOST_TERT_QUICK);
  api->SubscribePublicTopic(THOST_TERT_QUICK);
  api->RegisterFront(front.address().data());
  api->Init();
  return api;
}

TEST(CtpApiLibrary, ConnectsSendsRequestsAndDeliversSeriesOnItsOwnThread) {
  ScriptedFront front;
  RecordingSpi spi;
  ApiPtr api = StartApi(front, spi);
  CThostFtdcQryInstrumentField query{};
  std::strcpy(query.ProductID, "\xC8\xAB\xB2\xBF");  // 全部 in GBK
  EXPECT_EQ(api->ReqQryInstrument(&query, 7), -1) << "no connection yet";

  auto peer = front.Accept();
  ASSERT_TRUE(peer);
  const auto hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["private"].asString(), "quick");
  EXPECT_EQ(api->ReqQryInstrument(&query, 7), -1) << "the front has not answered yet";
  peer->Hello();
  ASSERT_EQ(spi.WaitFor(1).size(), 1u);
  EXPECT_STREQ(api->GetTradingDay(), "20250516");

  ASSERT_EQ(api->ReqQryInstrument(&query, 7), 0);
  const auto request = peer->Read();
  ASSERT_TRUE(request);
  EXPECT_EQ((*request)["req"].asString(), "ReqQryInstrument");
  EXPECT_EQ((*request)["id"].asInt(), 7);
  EXPECT_EQ((*request)["f"]["ProductID"].asString(), "全部");

  for (int i = 1; i <= 3; ++i) {
    Json::Value cb;
    cb["cb"] = "OnRspQryInstrument";
    cb["id"] = 7;
    cb["last"] = i == 3;
    cb["f"]["InstrumentName"] = "螺纹钢";
    peer->Send(cb);
  }
  const auto events = spi.WaitFor(4);
  ASSERT_EQ(events.size(), 4u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(events[i].name, "OnRspQryInstrument");
    EXPECT_EQ(events[i].value, 7);
    EXPECT_EQ(events[i].last, i == 3);
    EXPECT_EQ(events[i].text, "\xC2\xDD\xCE\xC6\xB8\xD6");  // 螺纹钢 in GBK
  }
  for (const auto& e : events) {
    EXPECT_EQ(e.thread, events[0].thread);
    EXPECT_NE(e.thread, std::this_thread::get_id());
  }
}

TEST(CtpApiLibrary, ReportsWhyTheConnectionEndedAndReconnects) {
  ScriptedFront front;
  RecordingSpi spi;
  ApiPtr api = StartApi(front, spi);
  struct Case {
    const char* what;
    std::string send;  // "" : just close
    int reason;
  } cases[] = {
      {"goodbye with a reason", "{\"bye\":8194}\n", 8194},
      {"closed without a word", "", 0x1001},
      {"a line that is not a message", "not json\n", 0x2003},
      {"a line without a line end for too long", std::string(ctpwire::kMaxLineBytes + 10, 'x'), 0x2003},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto peer = front.Accept();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->Read());
    peer->Hello();
    seen += 1;
    ASSERT_EQ(spi.WaitFor(seen).back().name, "OnFrontConnected");
    if (!c.send.empty()) peer->Send(c.send);
    if (c.send.empty() || c.reason == 8194) peer.reset();
    seen += 1;
    const auto events = spi.WaitFor(seen);
    ASSERT_EQ(events.size(), seen);
    EXPECT_EQ(events.back().name, "OnFrontDisconnected");
    EXPECT_EQ(events.back().value, c.reason);
  }
  // And once more: the library keeps coming back.
  auto peer = front.Accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(peer->Read());
}

TEST(CtpApiLibrary, QueriesStayWithinTheLimitsTheFrontAnnounced) {
  ScriptedFront front;
  RecordingSpi spi;
  ApiPtr api = StartApi(front, spi);
  auto peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello(/*queryRate=*/0, /*maxPending=*/1);
  spi.WaitFor(1);
  CThostFtdcQryOrderField query{};
  EXPECT_EQ(api->ReqQryOrder(&query, 1), 0);
  EXPECT_EQ(api->ReqQryOrder(&query, 2), -2) << "one query is still waiting";
  CThostFtdcInputOrderField order{};
  EXPECT_EQ(api->ReqOrderInsert(&order, 3), 0) << "orders are not queries";
  Json::Value answer;
  answer["cb"] = "OnRspQryOrder";
  answer["id"] = 1;
  answer["last"] = true;
  peer->Send(answer);
  spi.WaitFor(2);
  EXPECT_EQ(api->ReqQryOrder(&query, 4), 0) << "the answer's last call-back frees the slot";

  // A new connection with a rate: the second query within a second is refused.
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello(/*queryRate=*/1, /*maxPending=*/0);
  spi.WaitFor(4);
  EXPECT_EQ(api->ReqQryOrder(&query, 5), 0);
  EXPECT_EQ(api->ReqQryOrder(&query, 6), -3);
}

TEST(CtpApiLibrary, ReleaseFromACallBackEndsTheConnection) {
  ScriptedFront front;
  RecordingSpi spi;
  CThostFtdcTraderApi* api = StartApi(front, spi).release();
  auto peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello();
  spi.WaitFor(1);
  spi.releaseIn = api;
  Json::Value answer;
  answer["cb"] = "OnRspQryOrder";
  answer["id"] = 1;
  answer["last"] = true;
  peer->Send(ctpwire::FormatMessage(answer) + ctpwire::FormatMessage(answer));
  EXPECT_TRUE(peer->Closed());
  EXPECT_EQ(spi.Count(), 2u) << "nothing after the call-back that released the object";
}

// A private-topic message on the line: a trade numbered `seq` with its TradeID.
Json::Value PrivateTrade(long long seq, const std::string& tradeId) {
  Json::Value m;
  m["cb"] = "OnRtnTrade";
  m["seq"] = static_cast<Json::Int64>(seq);
  m["f"]["TradeID"] = tradeId;
  m["f"]["Volume"] = 1;
  return m;
}

// The TradeIDs the Spi was given, in order.
std::vector<std::string> Trades(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.name == "OnRtnTrade") out.push_back(e.text);
  return out;
}

// Waits for `n` trades in all and gives them (a marker trade ends each step,
// so what was dropped before it is known to be dropped).
std::vector<std::string> TradesSoFar(RecordingSpi& spi, std::size_t n) {
  const bool arrived = suitetest::WaitUntil([&] { return Trades(spi.Events()).size() >= n; });
  EXPECT_TRUE(arrived) << n;
  return Trades(spi.Events());
}

// The login's answer with the private topic's number at the login.
Json::Value LoginAnswer(Json::Int64 privateSeq) {
  Json::Value m;
  m["cb"] = "OnRspUserLogin";
  m["id"] = 2;
  m["last"] = true;
  m["privateSeq"] = privateSeq;
  return m;
}

TEST(CtpApiLibrary, PrivateTopicMessagesPassOnceATradingDay) {
  ScriptedFront front;
  RecordingSpi spi;
  suitetest::TempDir flow;
  ApiPtr api = StartApi(front, spi, flow.path() + "/");
  auto tradesSoFar = [&](std::size_t n) { return TradesSoFar(spi, n); };
  const auto login = LoginAnswer;

  // Quick: the topic starts where the login found it (5); a repeat is dropped.
  auto peer = front.Accept();
  ASSERT_TRUE(peer);
  auto hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["private"].asString(), "quick");
  peer->Hello();
  peer->Send(login(5));
  for (const auto& [seq, id] : std::vector<std::pair<long long, std::string>>{{3, "old"}, {6, "T6"}, {6, "T6"}, {7, "T7"}})
    peer->Send(PrivateTrade(seq, id));
  EXPECT_EQ(tradesSoFar(2), (std::vector<std::string>{"T6", "T7"}));

  // Resume on the next connection: from the last one seen; the login's
  // number does not move a resumed topic on.
  api->SubscribePrivateTopic(THOST_TERT_RESUME);
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["private"].asString(), "resume");
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 7);
  EXPECT_EQ((*hello)["hello"]["privateDay"].asString(), "20250516");
  peer->Hello();
  peer->Send(login(100));
  for (const auto& [seq, id] : std::vector<std::pair<long long, std::string>>{{6, "T6"}, {7, "T7"}, {8, "T8"}})
    peer->Send(PrivateTrade(seq, id));
  EXPECT_EQ(tradesSoFar(3), (std::vector<std::string>{"T6", "T7", "T8"}));

  // A new trading day starts afresh.
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello(0, 0, "20250519");
  peer->Send(PrivateTrade(1, "N1"));
  EXPECT_EQ(tradesSoFar(4).back(), "N1");

  // Restart asks for the whole day again: it comes once more, each message once.
  api->SubscribePrivateTopic(THOST_TERT_RESTART);
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["private"].asString(), "restart");
  peer->Hello(0, 0, "20250519");
  for (const auto& [seq, id] : std::vector<std::pair<long long, std::string>>{{1, "N1"}, {1, "N1"}, {2, "N2"}})
    peer->Send(PrivateTrade(seq, id));
  EXPECT_EQ(tradesSoFar(6), (std::vector<std::string>{"T6", "T7", "T8", "N1", "N1", "N2"}));

  // The flow folder keeps the last one for a later object.
  peer.reset();
  api.reset();
  RecordingSpi later;
  ApiPtr next(CThostFtdcTraderApi::CreateFtdcTraderApi((flow.path() + "/").c_str()));
  next->RegisterSpi(&later);
  next->SubscribePrivateTopic(THOST_TERT_RESUME);
  next->RegisterFront(front.address().data());
  next->Init();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 2);
  EXPECT_EQ((*hello)["hello"]["privateDay"].asString(), "20250519");
}

// How many lines of the library's log in `flow` hold `text`.
std::size_t LogLinesHolding(const suitetest::TempDir& flow, const std::string& text) {
  std::ifstream in(flow.path() + "/ctpapi.log");
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

TEST(CtpApiLibrary, OnlyThePrivateTopicsOwnCallBacksMoveItsNumber) {
  ScriptedFront front;
  RecordingSpi spi;
  suitetest::TempDir flow;
  ApiPtr api = StartApi(front, spi, flow.path() + "/");
  Json::Value unknown;
  unknown["cb"] = "OnRtnInstrumentStatus";
  unknown["seq"] = static_cast<Json::Int64>(1'000'000);
  Json::Value answer;  // an answer is no message of the topic, whatever it carries
  answer["cb"] = "OnRspQryOrder";
  answer["id"] = 3;
  answer["last"] = true;
  answer["seq"] = static_cast<Json::Int64>(900);

  auto peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello();
  peer->Send(LoginAnswer(0));
  peer->Send(unknown);
  peer->Send(unknown);
  peer->Send(PrivateTrade(1, "T1"));
  peer->Send(answer);
  peer->Send(PrivateTrade(2, "T2"));
  EXPECT_EQ(TradesSoFar(spi, 2), (std::vector<std::string>{"T1", "T2"}));
  EXPECT_EQ(LogLinesHolding(flow, "OnRtnInstrumentStatus"), 1u) << "logged once by its name";

  // More than the distance above the topic (2): passed on, its number not
  // taken; at the distance exactly: taken.
  const long long far = 2 + 1'000'000 + 1;
  for (const auto& [seq, id] : std::vector<std::pair<long long, std::string>>{
           {far, "FAR"}, {3, "T3"}, {3 + 1'000'000, "EDGE"}, {3 + 1'000'000, "EDGE"}, {4, "late"},
           {3 + 1'000'000 + 1, "T5"}})
    peer->Send(PrivateTrade(seq, id));
  EXPECT_EQ(TradesSoFar(spi, 6), (std::vector<std::string>{"T1", "T2", "FAR", "T3", "EDGE", "T5"}));
  EXPECT_EQ(LogLinesHolding(flow, "numbered " + std::to_string(far)), 1u);

  // The next connection resumes from the last number taken; its login's
  // number (far on) is where a message may reach from.
  api->SubscribePrivateTopic(THOST_TERT_RESUME);
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  auto hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 3 + 1'000'000 + 1);
  peer->Hello();
  peer->Send(LoginAnswer(5'000'000));
  peer->Send(PrivateTrade(5'000'001, "L1"));
  EXPECT_EQ(TradesSoFar(spi, 7).back(), "L1");
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 5'000'001);
}

TEST(CtpApiLibrary, AMessageThatComesWithoutASpiIsNotSeen) {
  ScriptedFront front;
  RecordingSpi spi;
  suitetest::TempDir flow;
  ApiPtr api = StartApi(front, spi, flow.path() + "/");
  auto peer = front.Accept();
  ASSERT_TRUE(peer && peer->Read());
  peer->Hello();
  peer->Send(PrivateTrade(6, "T6"));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Trades(spi.Events()).size() == 1; }));

  // The Spi is unregistered (as before Release) when T7 comes; the front then
  // ends the connection, after which the library saves its flow.
  api->RegisterSpi(nullptr);
  peer->Send(PrivateTrade(7, "T7"));
  Json::Value bye;
  bye["bye"] = 4097;
  peer->Send(bye);
  peer.reset();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  auto hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 6);

  // A later object on the same flow asks for what follows T6, so T7 reaches it.
  peer.reset();
  api.reset();
  ApiPtr next(CThostFtdcTraderApi::CreateFtdcTraderApi((flow.path() + "/").c_str()));
  next->RegisterSpi(&spi);
  next->SubscribePrivateTopic(THOST_TERT_RESUME);
  next->RegisterFront(front.address().data());
  next->Init();
  peer = front.Accept();
  ASSERT_TRUE(peer);
  hello = peer->Read();
  ASSERT_TRUE(hello);
  EXPECT_EQ((*hello)["hello"]["privateSeq"].asInt64(), 6);
  peer->Hello();
  peer->Send(PrivateTrade(7, "T7"));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Trades(spi.Events()).size() == 2; }));
  EXPECT_EQ(Trades(spi.Events()), (std::vector<std::string>{"T6", "T7"}));
}

}  // namespace
