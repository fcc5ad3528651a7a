// The library's market-data client against simfront's market-data front:
// subscriptions and their counts as the front sees them, the conversion of
// depth records (values the test sets at the front and computes itself), the
// clients kept apart, a broken connection and its return.
#include <gtest/gtest.h>
#include <json/json.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>
#include <mutex>
#include <string>
#include <vector>

#include "brokerlink/engine/ctp_hq.h"
#include "testing/simfront.h"
#include "testing/suitesrv.h"
#include "testing/suite_test.h"

namespace {

namespace fs = std::filesystem;
using brokerlink::CtpHq;
using std::chrono::seconds;

// What a client's callback received.
struct Received {
  std::mutex lock;
  std::vector<BrokerlinkApi::TickData> ticks;
  std::vector<std::string> texts;

  CtpHq::TickCallBack CallBack() {
    return [this](BrokerlinkApi::TickData* tick, std::string* text) {
      std::lock_guard guard(lock);
      if (tick) ticks.push_back(*tick);
      if (text) texts.push_back(*text);
    };
  }
  size_t Ticks() {
    std::lock_guard guard(lock);
    return ticks.size();
  }
  BrokerlinkApi::TickData Last() {
    std::lock_guard guard(lock);
    return ticks.empty() ? BrokerlinkApi::TickData{} : ticks.back();
  }
  int TextCount(const std::string& text) {
    std::lock_guard guard(lock);
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
};

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// Seconds since 1970 of a local date and time.
double LocalTime(int year, int month, int day, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));
}

class BrokerlinkQuotes : public ::testing::Test {
 protected:
  void SetUp() override {
    work = (fs::temp_directory_path() / ("blq_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string() +
           "/";
    fs::create_directories(work + "temp");
  }
  void TearDown() override { fs::remove_all(work); }

  // A client logged in at `front`.
  void Connect(CtpHq& hq, const suitetest::SimFront& front, Received& got) {
    ASSERT_TRUE(hq.Connect(front.mdFront(), got.CallBack(), 3));
    ASSERT_TRUE(suitetest::WaitUntil([&] { return hq.IsLogin(); }, seconds(30)));
  }
  static int Subscribers(const suitetest::SimFront& front, const std::string& code) {
    return Parse(front.Control(R"({"cmd":"mdSubscribers","code":")" + code + R"("})"))["count"].asInt();
  }
  // A subscription of `code` the front has taken.
  static void Subscribed(CtpHq& hq, const suitetest::SimFront& front, const std::string& code) {
    ASSERT_TRUE(hq.SubCode(code));
    ASSERT_TRUE(suitetest::WaitUntil([&] { return Subscribers(front, code) > 0; }, seconds(30)));
  }
  static void Quote(const suitetest::SimFront& front, const std::string& body) {
    ASSERT_TRUE(Parse(front.Control(R"({"cmd":"quote","code":"rb2505",)" + body + "}"))["ok"].asBool());
  }

  std::string work;
};

TEST_F(BrokerlinkQuotes, CountsSubscriptionsAndTellsTheFrontOnlyAtZero) {
  suitetest::SimFront front;
  Received got;
  CtpHq hq(work);
  Connect(hq, front, got);
  // Both subscriptions go to the front; the first unsubscribe does not.
  EXPECT_TRUE(hq.SubCode("rb2505"));
  EXPECT_TRUE(hq.SubCode("rb2505"));
  EXPECT_EQ(hq.Count("rb2505"), 2);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return front.Requests("SubscribeMarketData").size() == 2; }, seconds(30)));
  EXPECT_FALSE(hq.UnSubCode("rb2505"));
  EXPECT_EQ(hq.Count("rb2505"), 1);
  EXPECT_TRUE(front.Requests("UnSubscribeMarketData").empty());
  EXPECT_EQ(Subscribers(front, "rb2505"), 1);
  EXPECT_TRUE(hq.UnSubCode("rb2505"));
  ASSERT_TRUE(suitetest::WaitUntil([&] { return Subscribers(front, "rb2505") == 0; }, seconds(30)));
  EXPECT_EQ(front.Requests("UnSubscribeMarketData").size(), 1u);
  // Below zero stays at zero: nothing is sent, and one subscribe counts again.
  EXPECT_FALSE(hq.UnSubCode("rb2505"));
  EXPECT_FALSE(hq.UnSubCode("sc2506"));
  EXPECT_EQ(hq.Count("rb2505"), 0);
  EXPECT_EQ(front.Requests("UnSubscribeMarketData").size(), 1u);
  EXPECT_TRUE(hq.SubCode("rb2505"));
  EXPECT_EQ(hq.Count("rb2505"), 1);
  EXPECT_TRUE(hq.UnSubCode("rb2505"));
  // Texts that do not fit are refused, not cut.
  EXPECT_FALSE(hq.SubCode(std::string(255, 'a')));
  CtpHq other(work);
  EXPECT_FALSE(other.Connect("tcp://127.0.0.1:" + std::string(250, '1'), got.CallBack(), 3));
  EXPECT_FALSE(other.Connect("", got.CallBack(), 3));
  EXPECT_EQ(other.Timeout(), 3);
}

TEST_F(BrokerlinkQuotes, ConvertsTheFrontsDepthRecordsAndDropsThoseWithoutAnOpenPrice) {
  suitetest::SimFront front;
  Received got;
  CtpHq hq(work);
  Connect(hq, front, got);
  Subscribed(hq, front, "rb2505");
  // No open price yet (the largest double): no tick.
  Quote(front, R"("last":3500,"bid":3499,"ask":3501,"depth":{"OpenPrice":1.7976931348623157e308})");
  // A NaN settlement (null on the wire) reads 0.
  Quote(front, R"("last":3502,"bid":3501,"ask":3503,"depth":{"OpenPrice":3490,"SettlementPrice":null,)"
               R"("PreOpenInterest":1234.9,"BidPrice2":3400,"Turnover":77.5,"UpdateTime":"10:11:12",)"
               R"("UpdateMillisec":250})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() >= 1; }, seconds(30)));
  Quote(front, R"("last":3504,"bid":3503,"ask":3505,"depth":{"OpenPrice":3490})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() >= 2; }, seconds(30)));
  std::lock_guard guard(got.lock);
  ASSERT_EQ(got.ticks.size(), 2u);
  const BrokerlinkApi::TickData& t = got.ticks[0];
  EXPECT_STREQ(t.instrumentId, "rb2505");
  EXPECT_STREQ(t.exchangeId, "SHFE");
  EXPECT_EQ(t.lastPrice, 3502);
  EXPECT_EQ(t.bidPrice[0], 3501);
  EXPECT_EQ(t.askPrice[0], 3503);
  EXPECT_EQ(t.openPrice, 3490);
  EXPECT_EQ(t.todayOpenPrice, 3490);
  EXPECT_EQ(t.settlementPrice, 0.0);
  EXPECT_FALSE(std::isnan(t.settlementPrice));
  EXPECT_EQ(t.preOpenInterest, 1234);
  EXPECT_EQ(t.turnover, 77.5);
  EXPECT_EQ(t.bidPrice[1], 0.0);  // levels 2-5 stay 0
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // Today's date (unless the test ran across midnight) with the record's time.
  const double expected = LocalTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 10, 11, 12) + 0.25;
  EXPECT_TRUE(t.tickTime == expected || std::fabs(t.tickTime - expected) == 86400) << t.tickTime;
  EXPECT_EQ(got.ticks[1].lastPrice, 3504);
}

// The conversion alone, on a clock the test sets: a late record of 23:59:59
// converted just after midnight keeps its day.
TEST_F(BrokerlinkQuotes, ConversionTable) {
  struct Row {
    const char* update;
    int clockH, clockM, clockS;
    int dayOffset;  // of the tick's date from the clock's
  };
  const Row rows[] = {
      {"23:59:59", 0, 0, 1, -1},   // late record after midnight: the day before
      {"23:59:59", 23, 59, 58, 0}, // the same update time, today
      {"09:00:00", 10, 0, 0, 0},   // ordinary
      {"10:00:01", 10, 0, 0, 0},   // a second ahead of the clock: today
      {"21:00:00", 9, 0, 0, 0},    // 12 hours ahead exactly: today
      {"21:00:01", 9, 0, 0, -1},   // more than 12 hours ahead: the day before
      {"00:00:01", 23, 59, 59, 0}, // behind the clock: today
  };
  // Alone, and in turn through one cache of the local times (as the receiving thread converts).
  CtpHq::TimeCache cache;
  for (const bool cached : {false, true})
  for (const Row& r : rows) {
    SCOPED_TRACE(cached ? "through the cache" : "alone");
    const std::time_t clock = static_cast<std::time_t>(LocalTime(2025, 3, 1, r.clockH, r.clockM, r.clockS));
    CThostFtdcDepthMarketDataField d{};
    std::strcpy(d.InstrumentID, "rb2505");
    std::strcpy(d.UpdateTime, r.update);
    d.UpdateMillisec = 500;
    d.OpenPrice = 3500;
    BrokerlinkApi::TickData t;
    ASSERT_TRUE(CtpHq::ToTickData(d, clock, t, cached ? &cache : nullptr)) << r.update;
    int h = 0, m = 0, s = 0;
    std::sscanf(r.update, "%d:%d:%d", &h, &m, &s);
    EXPECT_EQ(t.tickTime, LocalTime(2025, 3, 1 + r.dayOffset, h, m, s) + 0.5) << r.update << " at " << r.clockH;
  }
  CThostFtdcDepthMarketDataField d{};
  d.OpenPrice = DBL_MAX;
  BrokerlinkApi::TickData t;
  EXPECT_FALSE(CtpHq::ToTickData(d, std::time(nullptr), t));
  d.OpenPrice = 300000.0;  // the bound itself is a price
  EXPECT_TRUE(CtpHq::ToTickData(d, std::time(nullptr), t));
  d.OpenPrice = 300000.5;
  EXPECT_FALSE(CtpHq::ToTickData(d, std::time(nullptr), t));
  d.OpenPrice = 3500;
  d.LastPrice = std::nan("");
  d.PreOpenInterest = 5e12;  // beyond an int: the largest
  d.AskPrice3 = 1;
  ASSERT_TRUE(CtpHq::ToTickData(d, std::time(nullptr), t));
  EXPECT_EQ(t.lastPrice, 0.0);
  EXPECT_EQ(t.preOpenInterest, 2147483647);
  EXPECT_EQ(t.askPrice[2], 0.0);
}

TEST_F(BrokerlinkQuotes, LateRecordThroughTheFrontTakesThePreviousDate) {
  suitetest::SimFront front;
  Received got;
  // The client's clock reads 00:00:01 today.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  const int y = today.tm_year + 1900, mo = today.tm_mon + 1, d = today.tm_mday;
  CtpHq::Options options;
  options.clock = [=] { return static_cast<std::time_t>(LocalTime(y, mo, d, 0, 0, 1)); };
  CtpHq hq(work, options);
  Connect(hq, front, got);
  Subscribed(hq, front, "rb2505");
  Quote(front, R"("last":3500,"bid":3499,"ask":3501,"depth":{"UpdateTime":"23:59:59","UpdateMillisec":0})");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() >= 1; }, seconds(30)));
  EXPECT_EQ(got.Last().tickTime, LocalTime(y, mo, d - 1, 23, 59, 59));
}

TEST_F(BrokerlinkQuotes, TwoClientsOnTwoFrontsGetOnlyTheirOwnTicksAndFolders) {
  suitetest::SimFront frontA;
  suitetest::SimFront frontB;
  Received gotA, gotB;
  auto a = std::make_unique<CtpHq>(work);
  CtpHq b(work);
  Connect(*a, frontA, gotA);
  Connect(b, frontB, gotB);
  // Made within a second, each has a folder of its own.
  EXPECT_NE(a->FlowDir(), b.FlowDir());
  EXPECT_TRUE(fs::is_directory(a->FlowDir()));
  Subscribed(*a, frontA, "rb2505");
  Subscribed(b, frontB, "rb2505");
  Quote(frontA, R"("last":3600,"bid":3599,"ask":3601)");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gotA.Ticks() == 1; }, seconds(30)));
  Quote(frontB, R"("last":3700,"bid":3699,"ask":3701)");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gotB.Ticks() == 1; }, seconds(30)));
  EXPECT_EQ(gotA.Last().lastPrice, 3600);
  EXPECT_EQ(gotB.Last().lastPrice, 3700);
  EXPECT_EQ(gotA.Ticks(), 1u);
  // The first client's release leaves the second one's folder.
  const std::string aDir = a->FlowDir();
  a->Release();
  a.reset();
  EXPECT_FALSE(fs::exists(aDir));
  EXPECT_TRUE(fs::is_directory(b.FlowDir()));
  Quote(frontB, R"("last":3702,"bid":3701,"ask":3703)");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return gotB.Ticks() == 2; }, seconds(30)));
}

TEST_F(BrokerlinkQuotes, ABrokenConnectionIsReportedAndTheCountedCodesComeBack) {
  suitetest::SimFront front;
  Received got;
  CtpHq hq(work);
  Connect(hq, front, got);
  Subscribed(hq, front, "rb2505");
  EXPECT_TRUE(hq.SubCode("rb2505"));  // counted twice
  EXPECT_TRUE(hq.SubCode("sc2506"));
  EXPECT_FALSE(hq.UnSubCode("rb2505"));
  EXPECT_TRUE(hq.UnSubCode("sc2506"));  // gone before the break: not asked for again
  Quote(front, R"("last":3500,"bid":3499,"ask":3501)");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() == 1; }, seconds(30)));
  const size_t subscribesBefore = front.Requests("SubscribeMarketData").size();

  ASSERT_EQ(Parse(front.Control(R"({"cmd":"mdDisconnect"})"))["closed"].asInt(), 1);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.TextCount(CtpHq::kDisconnectedText) == 1; }, seconds(30)));
  // The library reconnects and logs in; the client asks for its counted code again.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return hq.IsLogin() && Subscribers(front, "rb2505") == 1; }, seconds(30)));
  const auto subscribes = front.Requests("SubscribeMarketData");
  ASSERT_EQ(subscribes.size(), subscribesBefore + 1);
  EXPECT_EQ(Parse(subscribes.back())["fields"]["InstrumentIDs"][0].asString(), "rb2505");
  EXPECT_EQ(hq.Count("rb2505"), 1);
  // The front answers the subscription with its newest record, then the next quote follows.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() == 2; }, seconds(30)));
  EXPECT_EQ(got.Last().lastPrice, 3500);
  Quote(front, R"("last":3510,"bid":3509,"ask":3511)");
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() == 3; }, seconds(30)));
  EXPECT_EQ(got.Last().lastPrice, 3510);
}

TEST_F(BrokerlinkQuotes, AFrontThatNeverAnswersIsReportedOnceAfterTheTimeOut) {
  suitetest::RefusingLoopbackPort nobody;
  Received got;
  CtpHq hq(work);
  // Connect itself succeeds: the library keeps trying in the background.
  ASSERT_TRUE(hq.Connect("tcp://127.0.0.1:" + std::to_string(nobody.port()), got.CallBack(), 1));
  EXPECT_EQ(hq.Timeout(), 3);
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.TextCount(CtpHq::kConnectFailedText) == 1; }, seconds(30)));
  // Once per outage: a few seconds more bring no second report.
  suitetest::WaitUntil([&] { return got.TextCount(CtpHq::kConnectFailedText) > 1; }, seconds(3));
  EXPECT_EQ(got.TextCount(CtpHq::kConnectFailedText), 1);
  EXPECT_EQ(got.Ticks(), 0u);
  hq.Release();
}

// simfront's bulk feed: a file's depth lines in turn, every one through the
// client in order, none dropped; records the front makes carry their send
// time; a feed file is a plain name of the data folder.
TEST_F(BrokerlinkQuotes, ABulkFeedReachesTheCallbackInOrder) {
  suitetest::SimFront front;
  {
    std::ofstream feed(front.dataDir() + "/feed.jsonl");
    for (int i = 0; i < 3; ++i)
      feed << R"({"cb":"OnRtnDepthMarketData","f":{"InstrumentID":"rb2505","LastPrice":)" << 3501 + i
           << R"(,"OpenPrice":3500,"UpdateTime":"10:00:00","Volume":)" << i + 1 << "}}\n";
    std::ofstream(front.dataDir() + "/bad.jsonl") << R"({"cb":"OnRtnDepthMarketData","f":{"InstrumentID":"rb2505"}})"
                                                  << "\n" << R"({"cb":"OnRspError"})" << "\n";
  }
  Received got;
  CtpHq hq(work);
  Connect(hq, front, got);
  Subscribed(hq, front, "rb2505");
  const auto feed = [&](const std::string& members) {
    return Parse(front.Control(R"({"cmd":"mdFeed","code":"rb2505",)" + members + "}"));
  };
  ASSERT_TRUE(feed(R"("file":"feed.jsonl","count":3000,"rate":0)")["ok"].asBool());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() >= 3000; }, seconds(60))) << got.Ticks();
  {
    std::lock_guard guard(got.lock);
    ASSERT_EQ(got.ticks.size(), 3000u);
    for (size_t k = 0; k < got.ticks.size(); ++k) {
      ASSERT_EQ(got.ticks[k].lastPrice, 3501 + static_cast<double>(k % 3)) << k;
      ASSERT_EQ(got.ticks[k].volume, static_cast<double>(k % 3 + 1)) << k;
    }
  }
  EXPECT_EQ(hq.Dropped(), 0u);
  // Records the front makes, their send time in Turnover (microseconds since 1970).
  const double before = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
  ASSERT_TRUE(feed(R"("last":3600,"bid":3599,"ask":3601,"stamp":"Turnover","count":5,"rate":1000)")["ok"].asBool());
  ASSERT_TRUE(suitetest::WaitUntil([&] { return got.Ticks() >= 3005; }, seconds(30)));
  const double after = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
  {
    std::lock_guard guard(got.lock);
    for (size_t k = 3000; k < 3005; ++k) {
      EXPECT_EQ(got.ticks[k].lastPrice, 3600);
      EXPECT_GE(got.ticks[k].turnover, before);
      EXPECT_LE(got.ticks[k].turnover, after);
    }
  }
  // Refused: a name with a folder, a file not there, a line of another kind, a count out of range.
  for (const auto& [members, error] : std::vector<std::pair<std::string, std::string>>{
           {R"("file":"../accounts.json","count":1,"rate":0)", "plain name"},
           {R"("file":"none.jsonl","count":1,"rate":0)", "cannot read none.jsonl"},
           {R"("file":"bad.jsonl","count":1,"rate":0)", "line 2 is not a depth record of rb2505"},
           {R"("last":1,"count":0,"rate":0)", "\"count\""}}) {
    const Json::Value reply = feed(members);
    EXPECT_FALSE(reply["ok"].asBool()) << members;
    EXPECT_NE(reply["error"].asString().find(error), std::string::npos) << members << ": " << reply["error"];
  }
  const Json::Value unknown = Parse(front.Control(R"({"cmd":"mdFeed","code":"zz9999","file":"feed.jsonl","count":1,"rate":0})"));
  EXPECT_NE(unknown["error"].asString().find("unknown instrument"), std::string::npos) << unknown;
}

}  // namespace
