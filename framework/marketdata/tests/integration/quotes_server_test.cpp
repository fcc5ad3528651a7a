// Latest ticks, subscriptions, cached quotes, server lists and download
// addresses against suitesrv serving mdgen's sample data.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../md_fixture.h"
#include "formula/public.h"
#include "marketdata/dataclass.h"
#include "marketdata/dataserver.h"
#include "platform/process.h"

namespace {

using CFI = CFuturesInstrumentInfo;

// Each test talks to its own suitesrv object: SetUp has mdgen write the sample data into the
// server's folder, then points the library's server addresses at its ports on the loopback
// address. The tests judge caching and grouping by the requests the server logged, so an extra
// call to the library inside a test can shift the counts that follow it.
class QuotesServerTest : public MdTest {
 protected:
  void SetUp() override {
    MdTest::SetUp();
    RunMdgen({"--server", server.dataDir()});
    // A fatal failure inside RunMdgen ends that helper alone, not its caller, so SetUp has to look
    // for it and stop before it sets addresses for a server without data.
    if (HasFatalFailure()) return;
    File_SetBusinessServer("127.0.0.1", std::to_string(server.port()));
    File_SetMqttAndHisServer("127.0.0.1", "1883", "127.0.0.1", std::to_string(server.port("history")));
    File_SetTickServer("127.0.0.1", std::to_string(server.port("tick")));
    Data_SetLatestTickServer("127.0.0.1", server.port("latest"));
  }
  void TearDown() override {
    // A test's binding holds lambdas that refer to its local variables. Clearing it here also
    // covers a test that left early through a failed ASSERT.
    Hq_SetBinding({});
    Data_SetLatestTickServer("", 9010);
    MdTest::TearDown();
  }
  // Tests that name a main-contract alias such as rbZL call this first, since the alias leads to
  // rb2505 through the loaded contracts. The ready flag is set last, after the goods and exchange
  // data are worked out.
  void LoadContracts() {
    CFI::GetAndResolveGoods();
    CFI::CalGoodsAndExchangeData();
    CFI::SetGoodsReady(true);
  }
  // Puts a reply or data file where the server looks for it, replacing an earlier one. The folders
  // are made first because ofstream makes none, and the temporary stream closes at the end of its
  // statement, so the file is complete before the next request.
  void Serve(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(server.dataDir() + "/" + relative).parent_path());
    std::ofstream(server.dataDir() + "/" + relative, std::ios::binary | std::ios::trunc) << text;
  }
  // A running total for the server, so a test either compares it with an earlier value or keeps
  // track of the sum.
  int LatestRequests() const { return server.countRequests("/market/get_lastest_tick_data1"); }
  // Codes(3) gives rb2505, zz1001 and zz1002. The real contract comes first whatever n is, so the
  // result has a quote to check, and Codes(0) still returns one code.
  static std::vector<std::string> Codes(int n) {
    std::vector<std::string> codes = {"rb2505"};
    for (int i = 1; i < n; ++i) codes.push_back("zz" + std::to_string(1000 + i));
    return codes;
  }

  suitetest::SuiteServer server;
};

// The first request takes up to 100 codes and later ones up to 99: 199 codes fill two requests
// exactly, while 200 split into 100, 99 and 1 and need a third.
TEST_F(QuotesServerTest, LatestTicksAreAskedInGroupsOfAHundredThenNinetyNine) {
  for (auto [n, requests] : {std::pair{100, 1}, {101, 2}, {199, 2}, {200, 3}}) {
    const int before = LatestRequests();
    std::map<std::string, QuoteRecord> result;
    ASSERT_TRUE(Data_GetCodesLastTick(Codes(n), result));
    EXPECT_EQ(LatestRequests() - before, requests) << n << " codes";
    ASSERT_EQ(result.count("rb2505"), 1u);
    EXPECT_GT(quotefeed::Value(result["rb2505"].close), 0);
  }
  std::map<std::string, QuoteRecord> none;
  EXPECT_FALSE(Data_GetCodesLastTick({}, none));
  // One code: no "is_zip"; a spread code travels with "_" for "&" and a blank kept as such.
  EXPECT_EQ(quotefeed::InstrumentCode(Data_GetCodeLastTick("rb2505")), "rb2505");
  // An unknown code is no error for the caller: it gets a record with an empty code and a price of
  // 0, which is what it has to test for.
  const QuoteRecord unknown = Data_GetCodeLastTick("SP m2505&m2509");
  EXPECT_EQ(quotefeed::InstrumentCode(unknown), "");
  EXPECT_EQ(quotefeed::Value(unknown.close), 0);
  const auto lines = server.requestLines();
  int zipped = 0;
  bool spread = false;
  for (const auto& line : lines) {
    if (line.find("is_zip") != std::string::npos) ++zipped;
    if (line.find("SP m2505_m2509") != std::string::npos) spread = true;
  }
  // By list length: 100 codes give one such group, 101 one, 199 two and 200 two, six in all. The
  // single-code requests above add none.
  EXPECT_EQ(zipped, 1 + 1 + 2 + 2) << "every group of more than one code (101 and 200 end with one code)";
  EXPECT_TRUE(spread);
}

TEST_F(QuotesServerTest, QuotePairsAndTodaysTicks) {
  LoadContracts();
  std::map<std::string, std::vector<QuoteRecord>> pairs;
  ASSERT_TRUE(Data_GetLastestTickData("rb2505,cu2505", pairs));
  ASSERT_EQ(pairs["rb2505"].size(), 2u);
  // The pair is ordered newest first: index 0 is the latest tick and index 1 the one before it.
  EXPECT_GT(quotefeed::Value(pairs["cu2505"][0].tradeTime), quotefeed::Value(pairs["cu2505"][1].tradeTime));

  const QuoteRecord latest = Data_GetCodeLastTick("rb2505");
  std::vector<QuoteRecord> today;
  ASSERT_TRUE(Data_GetTodayTickData("rb2505", today));
  ASSERT_EQ(today.size(), 30u);
  for (const auto& q : today) {
    // Today's ticks carry the day's high as the latest quote has it, not the high at their own
    // time, and no contract code, so a caller that mixes contracts must keep the code itself.
    EXPECT_EQ(quotefeed::Value(q.high), quotefeed::Value(latest.high));
    EXPECT_EQ(quotefeed::InstrumentCode(q), "");
  }
  // The list runs the other way from the pairs above: its last element is the latest tick.
  EXPECT_EQ(quotefeed::Value(today.back().askPrice[0]), quotefeed::Value(latest.askPrice[0]));
  EXPECT_EQ(quotefeed::Value(today.back().tradeTime), quotefeed::Value(latest.tradeTime));
  EXPECT_EQ(server.countRequests("/market/get_today_tick_data"), 1);
}

TEST_F(QuotesServerTest, SubscriptionCountsKindsAndTheAdapterStaySymmetric) {
  LoadContracts();
  std::vector<std::string> calls;
  // push_back returns nothing, so the comma expression records the call and then answers true,
  // which stands for an adapter that accepted the request.
  Hq_SetBinding({[&](const std::string& c) { return calls.push_back("sub " + c), true; },
                 [&](const std::string& c) { return calls.push_back("unsub " + c), true; }});
  DataClass data;
  data.SubInstrument(1, SUB_POLICY, "rbZL", "a");
  data.SubInstrument(1, SUB_MODAL, "rbZL", "b");
  data.SubInstrument(1, SUB_QUOTE, "rb2505", "c");
  // The count belongs to the contract: two subscriptions through rbZL and one direct make 3 for
  // rb2505. The kinds stay with the code the caller named, so the alias and the contract have
  // separate sets.
  EXPECT_EQ(data.GetSubCount("rb2505"), 3);
  EXPECT_EQ(data.GetSubTypes("rbZL"), SUB_POLICY | SUB_MODAL);
  EXPECT_EQ(data.GetSubTypes("rb2505"), SUB_QUOTE);
  EXPECT_EQ(calls, (std::vector<std::string>{"sub rb2505"})) << "the adapter is asked once per contract";
  data.UnSubInstrument(1, SUB_POLICY, "rbZL", "a");
  data.UnSubInstrument(1, SUB_MODAL, "rbZL", "b");
  // Two of the three holders are gone, but the direct one still needs the contract, so the adapter
  // hears nothing yet.
  EXPECT_EQ(data.GetSubTypes("rbZL"), 0);
  EXPECT_EQ(calls.size(), 1u);
  data.UnSubInstrument(1, SUB_QUOTE, "rb2505", "c");  // the last release unsubscribes
  EXPECT_EQ(calls.back(), "unsub rb2505");
  data.UnSubInstrument(1, SUB_QUOTE, "rb2505", "c");  // nothing left to give back
  EXPECT_EQ(calls.size(), 2u);
  // A contract whose holders have all left counts 0, while a code that was never subscribed counts
  // -1 below. The surplus release above did not push the count under 0.
  EXPECT_EQ(data.GetSubCount("rb2505"), 0);
  data.SubInstrument(1, SUB_QUOTE, "rb2505", "c");
  EXPECT_EQ(calls.back(), "sub rb2505");
  data.UnSubInstrument(1, SUB_QUOTE, "cu2601x", "d");  // never subscribed
  EXPECT_EQ(data.GetSubCount("cu2601x"), -1);
  EXPECT_EQ(calls.size(), 3u);
  data.SubInstrument(1, SUB_QUOTE, "wrZL", "e");  // an alias without a contract
  EXPECT_EQ(data.GetSubTypes("wrZL"), 0);

  // Kinds: 16 and 1 give 17; removing both empties the code.
  data.AddSubType("m2505", SUB_QUOTE);
  data.AddSubType("m2505", SUB_POLICY);
  EXPECT_EQ(data.GetSubTypes("m2505"), 17);
  // Removing a kind clears its own bit and leaves the other: 17 without 16 is 1.
  data.RemoveSubType("m2505", SUB_QUOTE);
  EXPECT_EQ(data.GetSubTypes("m2505"), 1);
  data.RemoveSubType("m2505", SUB_POLICY);
  EXPECT_EQ(data.GetSubTypes("m2505"), 0);
  EXPECT_NE(install.read("system/error/sub.txt").find("SubManage 第一次 strInstrument=rb2505"), std::string::npos);
  Hq_SetBinding({});
  EXPECT_FALSE(data.SubCode("rb2505", "x")) << "no adapter loaded";
}

TEST_F(QuotesServerTest, LatestQuoteAndCacheRefreshOncePerPeriod) {
  DataClass data;
  // The clock moves only when the test adds to ms, so the 800 ms limit is checked without waiting.
  // LatestRequests then serves as a running total from 1 up to 5.
  std::uint32_t ms = 100000;
  data.SetMillisecondClock([&] { return ms; });
  // No stored quote: the server's record, not stored; a stored quote is returned as it is.
  EXPECT_EQ(quotefeed::InstrumentCode(data.GetTick("rb2505")), "rb2505");
  EXPECT_EQ(LatestRequests(), 1);
  QuoteRecord mine = quotefeed::EmptyQuote();
  std::strcpy(mine.instrumentCode, "rb2505");
  mine.close = 1;
  data.SetTick(mine);
  EXPECT_EQ(quotefeed::Value(data.GetTick("rb2505").close), 1);
  EXPECT_EQ(LatestRequests(), 1);

  // The same quote as a tick: the stored record's fields, asking no server.
  for (int i = 0; i < 10; ++i) {
    // Every level and side gets its own number, so a field copied from the wrong level or side
    // would show in the comparison below.
    mine.bidPrice[i] = 100 + i;
    mine.askPrice[i] = 200 + i;
    mine.bidVolume[i] = 10 + i;
    mine.askVolume[i] = 20 + i;
  }
  mine.tradeTime = 1700000000.5;
  mine.open = 3;
  mine.high = 5;
  mine.low = 2;
  mine.volume = 77;
  mine.interest = 88;
  data.SetTick(mine);
  const TickValue tick = data.GetTickValue("rb2505");
  EXPECT_EQ(LatestRequests(), 1);
  EXPECT_STREQ(tick.instrumentCode, "rb2505");
  // The tick has one price and volume a side, taken from level 0 of the ten: 100 and 10 for the
  // bid, 200 and 20 for the ask.
  const std::pair<double, double> fields[] = {
      {tick.tradeTime, 1700000000.5}, {tick.open, 3},      {tick.close, 1},      {tick.high, 5},
      {tick.low, 2},                  {tick.volume, 77},   {tick.interest, 88},  {tick.buyPrice, 100},
      {tick.buyVolume, 10},           {tick.sellPrice, 200}, {tick.sellVolume, 20}};
  for (const auto& [got, want] : fields) EXPECT_EQ(got, want);
  // A stored quote without a last price is not taken: the server's, as GetTick.
  QuoteRecord none = quotefeed::EmptyQuote();
  std::strcpy(none.instrumentCode, "cu2505");
  data.SetTick(none);
  EXPECT_EQ(std::string(data.GetTickValue("cu2505").instrumentCode), "cu2505");
  EXPECT_GT(data.GetTickValue("cu2505").close, 0);
  // Both GetTickValue calls for cu2505 asked the server, 1 + 2 = 3: the fetched quote does not
  // take the place of the stored one without a price.
  EXPECT_EQ(LatestRequests(), 3);

  data.SubCacheCodes({"rb2505", "cu2505"});
  EXPECT_EQ(LatestRequests(), 4) << "a new cached code is fetched at once";
  const QuoteRecord cached = data.GetCacheTick("cu2505");
  EXPECT_GT(quotefeed::Value(cached.close), 0);
  ms += 500;
  data.RefreshCacheTicks(false);
  EXPECT_EQ(LatestRequests(), 4) << "within 800 ms";
  // 500 + 301 = 801 ms since the last fetch, just past the limit, so the unforced refresh asks
  // again.
  ms += 301;
  data.RefreshCacheTicks(false);
  EXPECT_EQ(LatestRequests(), 5);
  // A code that was never cached may be in the list to drop; it is passed over.
  data.UnSubCacheCodes({"cu2505", "nope"});
  EXPECT_EQ(data.CachedCodes(), std::vector<std::string>{"rb2505"});
  // Leaving the cached list does not blank a code: cu2505 still answers with the same trade time,
  // whereas a code never cached gives an empty record.
  EXPECT_EQ(quotefeed::Value(data.GetCacheTick("cu2505").tradeTime), quotefeed::Value(cached.tradeTime));
  EXPECT_EQ(quotefeed::InstrumentCode(data.GetCacheTick("zz")), "");

  // A main-contract alias (a quote list's 主连 row) gets its contract's latest
  // quote under its own code; the server keeps none under the alias.
  LoadContracts();
  data.SubCacheCodes({"rbZL"});
  const QuoteRecord alias = data.GetCacheTick("rbZL");
  EXPECT_EQ(quotefeed::InstrumentCode(alias), "rbZL");
  const QuoteRecord contract = Data_GetCodeLastTick("rb2505");
  EXPECT_GT(quotefeed::Value(contract.close), 0);
  EXPECT_EQ(quotefeed::Value(alias.close), quotefeed::Value(contract.close));
  EXPECT_EQ(quotefeed::Value(alias.tradeTime), quotefeed::Value(contract.tradeTime));
  EXPECT_EQ(quotefeed::InstrumentCode(Data_GetCodeLastTick("rbZL")), "") << "the server has no alias of its own";
  // Leaves rb2505 as the one cached code for the refresh below.
  data.UnSubCacheCodes({"rbZL"});

  // A fetch that hangs: reading the cache does not wait for it.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the kernel for a free one, which getsockname reads back after the bind.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Nobody calls accept. The kernel completes the connection from the backlog, so the client
  // connects, sends its request and waits for a reply that does not come.
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  Data_SetLatestTickServer("127.0.0.1", ntohs(addr.sin_port));
  std::atomic<bool> done{false};
  std::thread refresh([&] {
    // The clock has not moved since the last fetch, so true is needed here to fetch in spite of
    // the 800 ms limit.
    data.RefreshCacheTicks(true);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done) << "the fetch is still waiting for its reply";
  EXPECT_EQ(quotefeed::InstrumentCode(data.GetCacheTick("rb2505")), "rb2505");
  // The second look at done is what proves the point: had the read waited for the fetch, the fetch
  // would be over by now.
  EXPECT_FALSE(done);
  ::close(listener);  // the waiting fetch is reset, later attempts are refused
  // The listener has to be closed first, or the join would sit out the hanging fetch. The thread
  // uses data and done, so it must end before they go out of scope, and destroying an unjoined
  // thread would end the process.
  refresh.join();
}

TEST_F(QuotesServerTest, ServerListsAndTheDataServerAddress) {
  std::vector<std::string> names, addresses;
  CFI::GetHqServerList(names, addresses);
  EXPECT_EQ(names, (std::vector<std::string>{"电信", "联通"}));
  EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.1", "localhost"}));
  EXPECT_EQ(CFI::GetSelectServer(), -1);
  // The login chose the second server; a later reader of the list (the about
  // and network pages) keeps that choice.
  CFI::SetUserId("u1", "pw", "1.0", 1, "");
  CFI::GetHqServerList(names, addresses);
  EXPECT_EQ(CFI::GetSelectServer(), 1);
  EXPECT_EQ(names.size(), 2u);
  ServerGroupMap groups;
  CFI::GetServerList(names, groups);
  EXPECT_EQ(names, (std::vector<std::string>{"Quarrix", "SimNow"}));
  EXPECT_EQ(groups["SimNow"]["jyiplist"].at(0).brokerid, "0000");
  EXPECT_EQ(groups["Quarrix"]["hqiplist"].at(0).brokerid, "9999");
  // The three list calls above share one request to this address.
  EXPECT_EQ(server.countRequests("/domain/domainlist.ashx"), 1);
  EXPECT_TRUE(install.exists("update/ServerData.json"));

  struct Case { const char* file; const char* expected; };
  for (const Case& c : {Case{"10.1.2.3\r\n", "10.1.2.3"}, Case{"evil.example/x?y", ""},
                        Case{"a b", ""}, Case{"", "127.0.0.1"}, Case{"md.example.com", "md.example.com"}}) {
    // A known host is set before each case, so a refused text shows as "unchanged" and not as the
    // host the case before left behind.
    File_SetTickServer("unchanged", "9018");
    install.write("config/hqip.txt", c.file);
    CFI::QrxMqttAndHisServerInit();
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, SERVER_TICK);
    EXPECT_EQ(host, *c.expected ? c.expected : "unchanged") << c.file;
  }
  // The five cases make one request between them; the empty file is the case whose host does not
  // come from the file.
  EXPECT_EQ(server.countRequests("/api/GetIPInfo.ashx"), 1);

  // The ports are settings with the fixed ports as defaults; a value that is no port keeps the default.
  install.write("config/hqip.txt", "10.1.2.3");
  install.write("config/sysset.json", R"({"MqttServerPort":"41883","HisServerPort":"49010","TickServerPort":"x9018"})");
  // The order matters: the settings are loaded from the file first, then the server setup takes
  // its ports from them. The one host in hqip.txt serves all three kinds.
  File_InitSysSet();
  CFI::QrxMqttAndHisServerInit();
  struct Port { int kind, expected; };
  for (const Port& p : {Port{SERVER_MQTT, 41883}, Port{SERVER_HISDATA, 49010}, Port{SERVER_TICK, 9018}}) {
    std::string host;
    int port = 0;
    File_GetSeverValue(host, port, p.kind);
    EXPECT_EQ(host, "10.1.2.3") << p.kind;
    EXPECT_EQ(port, p.expected) << p.kind;
  }
  // Loads empty settings again, so that the ports above do not stay behind in the loaded ones.
  install.write("config/sysset.json", "{}");
  File_InitSysSet();
}

TEST_F(QuotesServerTest, AFileDownloadReportsItsResultAndAFailureKeepsThePreviousFile) {
  install.write("system/error/ConfigCloud.json", "previous");
  EXPECT_FALSE(Data_GetDataToFileFromServer("nothing/here.ashx?appKey=u1|user", "system/error/ConfigCloud.json"));
  EXPECT_EQ(server.countRequests("/nothing/here.ashx", "web"), 12) << "four downloads of three attempts";
  // The first download is followed by three more, each with a line in the log; at three attempts a
  // download that makes the 4 x 3 = 12 requests above.
  EXPECT_EQ(Count(Log(), "重试 i="), 3);
  EXPECT_EQ(install.read("system/error/ConfigCloud.json"), "previous") << "kept, and reported as a failure";
  EXPECT_TRUE(Data_GetDataToFileFromServer("UpFile/UpdateFileList.ashx?appKey=u1|user", "system/error/ConfigCloud.json"));
  EXPECT_NE(install.read("system/error/ConfigCloud.json").find("\"list\""), std::string::npos);
}

TEST_F(QuotesServerTest, DownloadAddressesAreCachedAndOnlyAHostWithAPortIsTaken) {
  LoadContracts();
  std::string path, path1, ip, filename;
  int port = 0;
  CFI::GetCodeDownloadAddr("rbZL", 'f', path, path1, ip, port, filename);
  EXPECT_EQ(ip, "127.0.0.1");
  EXPECT_EQ(port, server.port("static")) << "bar files lie on the static file server";
  EXPECT_EQ(filename, "rb2505");
  CFI::GetCodeDownloadAddr("rbZL", 'f', path, path1, ip, port, filename);
  // The second call for the same code and kind was answered from the cache. The kind is part of
  // the key, so 'd' below costs a new request.
  EXPECT_EQ(server.countRequests("/market/get_history_data_path"), 1);
  CFI::GetCodeDownloadAddr("rbZL", 'd', path, path1, ip, port, filename);
  EXPECT_EQ(server.countRequests("/market/get_history_data_path"), 2);

  // Refused in turn: a host with a path, port 0, a host with blanks in it, and an answer whose ret
  // is not 0. The same code and kind is asked throughout, and the good reply after the loop is
  // still taken, so a refused one is not cached.
  for (const char* reply : {R"({"ret":0,"ip":"evil.com/x","port":80,"path":"p"})",
                            R"({"ret":0,"ip":"10.0.0.1","port":0,"path":"p"})",
                            R"({"ret":0,"ip":"10.0.0.1 -o x","port":80,"path":"p"})",
                            R"({"ret":1,"ip":"10.0.0.1","port":80,"path":"p"})"}) {
    Serve("md/override/get_history_data_path.json", reply);
    // Emptied first, so that any text found after the call was put there by this reply and not by
    // an earlier one.
    path = ip = "";
    CFI::GetCodeDownloadAddr("cu2505", 'f', path, path1, ip, port, filename);
    EXPECT_EQ(path, "") << reply;
    EXPECT_EQ(ip, "") << reply;
  }
  Serve("md/override/get_history_data_path.json", R"({"ret":0,"ip":"data.example.com","port":8080,"path":"p"})");
  CFI::GetCodeDownloadAddr("cu2505", 'f', path, path1, ip, port, filename);
  EXPECT_EQ(ip + ":" + std::to_string(port), "data.example.com:8080");
}

}  // namespace
