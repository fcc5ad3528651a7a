// The strategies' record files, the fills on the user-data server and the
// web trade table.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/text.h"
#include "foundation/log.h"
#include "foundation/indicators.h"
#include "foundation/scriptdb.h"
#include "foundation/sqlite.h"
#include "platform/fileio.h"
#include "strategyhost/policyids.h"
#include "testing/suitesrv.h"
#include "trading/fill_upload.h"
#include "trading/trade_record.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"

namespace fs = std::filesystem;

namespace {

TradeFillRecord Record(const std::string& code, int direction, double price, int lots, const std::string& time) {
  TradeFillRecord r;
  r.strCode = code;
  r.strCodeCh = code == "rb2505" ? "螺纹钢2505" : code;
  r.nDirection = direction;
  r.strDirect = Trade_GetDirectionLabel(direction);
  r.price = Str_DoubleToString(2, price);
  r.dTradePrice = price;
  r.nTradedVol = lots;
  r.realTradedVol = std::to_string(lots);
  r.strTime = time;
  r.dCommision = "1.75";
  r.strTradeNo = "T" + time.substr(11, 2);
  r.strReportNo = "R" + time.substr(14, 2);
  return r;
}

class TradeRecordFiles : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    CFuturesInstrumentInfo::SetUserId("q1001", "", "1.0", 0, "");
    records.InitRecord();
  }
  std::string RecordPath(const std::string& name) const {
    return "system/user/q1001/policyTrade/" + name + ".txt";
  }
  TradeRecordClass records;
};

TEST_F(TradeRecordFiles, OnlyTheBrokerAccountWritesFiles) {
  for (int env : {ENV_HIS_SIM, ENV_REAL_SIM, ENV_NONE}) {
    tradeEnv = env;
    records.AddRecord("趋势_rb2505_1分钟", Record("rb2505", 3, 3500, 2, "2025-03-03 09:01:00"));
  }
  EXPECT_FALSE(fs::exists(install.path() + "/" + RecordPath("趋势_rb2505_1分钟")));
  EXPECT_EQ(records.GetRecords("趋势_rb2505_1分钟").size(), 3u);  // kept in memory all the same

  tradeEnv = ENV_REAL;
  records.AddRecord("趋势_rb2505_1分钟", Record("rb2505", 3, 3500, 2, "2025-03-03 09:01:00"));
  // The line of the record, field by field.
  EXPECT_EQ(install.read(RecordPath("趋势_rb2505_1分钟")),
            "rb2505,螺纹钢2505,3,,开多,3500.00,3500.00,2,2,2025-03-03 09:01:00,1.75,T09,R01\n");
  // Names that would leave the folder are never file names.
  for (const char* name : {"../evil", "a/b", ".."}) records.AddRecord(name, Record("rb2505", 3, 1, 1, "2025-03-03 09:01:00"));
  EXPECT_FALSE(fs::exists(install.path() + "/system/user/q1001/evil.txt"));
  EXPECT_FALSE(fs::exists(install.path() + "/system/user/q1001/policyTrade/a"));
}

TEST_F(TradeRecordFiles, ReadingPutsTheLastLineFirst) {
  tradeEnv = ENV_REAL;
  TradeFillRecord withComma = Record("rb2505", 4, 3510.5, 1, "2025-03-03 09:02:00");
  withComma.strCodeCh = "螺纹,钢";
  records.AddRecord("s", Record("rb2505", 3, 3500, 2, "2025-03-03 09:01:00"));
  records.AddRecord("s", withComma);
  // A short line and an empty line are skipped.
  std::ofstream(install.path() + "/" + RecordPath("s"), std::ios::app) << "rb2505,x,3\n\n";
  TradeRecordClass fresh;
  fresh.InitRecord();
  fresh.ReadRecord("s");
  const auto list = fresh.GetRecords("s");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].strTime, "2025-03-03 09:02:00");
  EXPECT_EQ(list[0].nDirection, 4);
  EXPECT_EQ(list[0].strCodeCh, "螺纹，钢");
  EXPECT_DOUBLE_EQ(list[0].dTradePrice, 3510.5);
  EXPECT_EQ(list[0].strReportNo, "R02");
  EXPECT_GT(list[0].dTradeTime, list[1].dTradeTime);
  EXPECT_EQ(list[1].price, "3500.00");
  EXPECT_EQ(list[1].nTradedVol, 2);
  // A strategy without a file has no fills.
  fresh.ReadRecord("none");
  EXPECT_TRUE(fresh.GetRecords("none").empty());
}

// A fill written to its strategies' record files before its commission rate
// came takes its fee there too when the rate comes: its line in each file is
// rewritten, the other lines (one the reader skips among them) stay as they
// were, and the file is replaced whole (no temporary file left).
TEST_F(TradeRecordFiles, AFeeThatCameLaterIsWrittenIntoTheRecordFiles) {
  tradeEnv = ENV_REAL;
  TradeFillRecord early = Record("rb2505", 3, 3500, 2, "2025-03-03 09:01:00");
  early.dCommision = "0.00";
  const std::string file = install.path() + "/" + RecordPath("s");
  records.AddRecord("s", early);
  std::ofstream(file, std::ios::app) << "rb2505,x,3\n";
  records.AddRecord("s", Record("rb2505", 4, 3510, 1, "2025-03-03 09:02:00"));
  records.AddRecord("t", early);
  const std::string before = install.read(RecordPath("s"));
  const std::string wasLine = "rb2505,螺纹钢2505,3,,开多,3500.00,3500.00,2,2,2025-03-03 09:01:00,0.00,T09,R01\n";
  ASSERT_EQ(before.rfind(wasLine, 0), 0u) << before;

  records.SetFillCommission(early, "7.00");
  const std::string nowLine = "rb2505,螺纹钢2505,3,,开多,3500.00,3500.00,2,2,2025-03-03 09:01:00,7.00,T09,R01\n";
  EXPECT_EQ(install.read(RecordPath("s")), nowLine + before.substr(wasLine.size()));
  EXPECT_EQ(install.read(RecordPath("t")), nowLine);
  EXPECT_FALSE(fs::exists(plat::TemporaryPathOf(file)));
  // What a later start reads back.
  TradeRecordClass fresh;
  fresh.InitRecord();
  fresh.ReadRecord("s");
  ASSERT_EQ(fresh.GetRecords("s").size(), 2u);
  EXPECT_EQ(fresh.GetRecords("s")[1].dCommision, "7.00");
  // A fill no file holds changes no file.
  TradeFillRecord other = early;
  other.strTradeNo = "T99";
  records.SetFillCommission(other, "9.00");
  EXPECT_EQ(install.read(RecordPath("t")), nowLine);
}

TEST_F(TradeRecordFiles, TheWindowsReloadAStrategysFileByItsId) {
  // "趋势" is a strategy (category 4) of the installation's catalogue.
  ListStrategyInCatalogue("Trend", "趋势", "q1001");
  PolicyIdTable& ids = Pm_GetPolicyIdTable();
  ids.Register(41, "趋势", "rb2505", 60);
  const std::string label = ids.Label(41);
  ASSERT_FALSE(label.empty());
  // The file holds two fills; the process-wide list holds one other.
  tradeEnv = ENV_REAL;
  records.AddRecord(label, Record("rb2505", 3, 3500, 2, "2025-03-03 09:01:00"));
  records.AddRecord(label, Record("rb2505", 4, 3520, 2, "2025-03-03 09:05:00"));
  tradeEnv = ENV_REAL_SIM;
  TradeRecordClass& kept = Trade_GetTradeRecord();
  kept.InitRecord();
  kept.AddRecord(label, Record("rb2505", 1, 1, 1, "2025-03-03 08:00:00"));
  Trade_LoadPolicyTradeRecord(41);
  const auto list = kept.GetRecords(label);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].strTime, "2025-03-03 09:05:00");
  EXPECT_DOUBLE_EQ(list[1].dTradePrice, 3500);
  // An id without a label changes nothing.
  Trade_LoadPolicyTradeRecord(42);
  EXPECT_EQ(kept.GetRecords(label).size(), 2u);
  ids.Unregister(41);
  File_ReleaseIndicators();
}

// The user-data server of a suitesrv, with fills of the user stored.
// The session's fills: each trade of the broker once by its contract, trade
// number and time (its notice and the trade query both bring it); fills
// without a trade number (simulated ones) all stay.
TEST_F(TradeRecordFiles, TheSessionListsEachTradeOnce) {
  const TradeFillRecord first = Record("rb2505", 3, 3500, 1, "2025-03-03 09:01:00");
  EXPECT_TRUE(records.AddFill(first));
  EXPECT_FALSE(records.AddFill(first));
  TradeFillRecord sameNumberOtherContract = first;
  sameNumberOtherContract.strCode = "ag2506";
  EXPECT_TRUE(records.AddFill(sameNumberOtherContract));
  TradeFillRecord simulated = Record("rb2505", 3, 3500, 1, "2025-03-03 09:02:00");
  simulated.strTradeNo.clear();
  EXPECT_TRUE(records.AddFill(simulated));
  EXPECT_TRUE(records.AddFill(simulated));
  const auto fills = records.GetFills();
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].strTime, "2025-03-03 09:02:00");
  EXPECT_EQ(fills[3].strCode, "rb2505");
  const std::uint64_t version = records.FillsVersion();
  records.ClearFills();
  EXPECT_TRUE(records.GetFills().empty());
  EXPECT_NE(records.FillsVersion(), version);
  EXPECT_TRUE(records.AddFill(first));  // a new environment lists it again
}

// The server's fills add what the session does not hold (earlier days among
// them), newest first by time: one with a trade number is the session's of
// the same contract, number and time; one without, the session's of the same
// contract, time, price and lots.
TEST_F(TradeRecordFiles, TheServersFillsAddWhatTheSessionDoesNotHold) {
  const TradeFillRecord today = Record("rb2505", 3, 3500, 1, "2025-03-03 09:01:00");
  TradeFillRecord todayAgain = Record("rb2505", 3, 3500, 1, "2025-03-03 09:05:00");
  todayAgain.strTradeNo = "T2";  // the same price and lots, another trade
  records.AddFill(today);
  records.AddFill(todayAgain);
  TradeFillRecord uploadedWithoutNumber = today;
  uploadedWithoutNumber.strTradeNo.clear();
  TradeFillRecord otherTradeSameSecond = today;
  otherTradeSameSecond.strTradeNo = "T3";
  const TradeFillRecord yesterday = Record("rb2505", 4, 3490, 2, "2025-03-02 14:00:00");
  const TradeFillRecord lastWeek = Record("ag2506", 1, 5000, 1, "2025-02-24 10:00:00");
  const std::uint64_t version = records.FillsVersion();
  records.SetServerFills({todayAgain, otherTradeSameSecond, uploadedWithoutNumber, today, yesterday, lastWeek});
  EXPECT_NE(records.FillsVersion(), version);
  std::vector<std::string> listed;
  for (const TradeFillRecord& f : records.GetFills()) listed.push_back(f.strTime + " " + f.strTradeNo);
  EXPECT_EQ(listed, (std::vector<std::string>{"2025-03-03 09:05:00 T2", "2025-03-03 09:01:00 T09",
                                              "2025-03-03 09:01:00 T3", "2025-03-02 14:00:00 T14",
                                              "2025-02-24 10:00:00 T10"}));
  TradeTable table;
  records.GetTradeTable(table);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[5], (std::vector<std::string>{"5", "ag2506", "ag2506", "开空", "5000.00", "1", "1.75",
                                                "2025-02-24 10:00:00", ""}));
  records.ClearFills();
  EXPECT_TRUE(records.GetFills().empty());
}

class WebTrades : public TradeRecordFiles {
 protected:
  void SetUp() override {
    TradeRecordFiles::SetUp();
    install.write("config/sysset.json", server.userDataSettings());
    records.SetSteadyClock([this] { return now; });
  }
  void Upload(const std::string& code, const std::string& price, const std::string& commission,
              const std::string& time) {
    std::string answer;
    CHttpClient().Post(server.url("userdata") + "/post_add_user_datak",
                       R"j({"strQrxAccount":"q1001","strCode":")j" + code + R"j(","strCodeCh":")j" + code +
                           R"j(","strDirect":"开多","price":")j" + price +
                           R"j(","realTradedVol":"1","dCommision":")j" + commission + R"j(","strTime":")j" + time +
                           R"j(","strOp":"x(量化版)"})j",
                       answer);
    ASSERT_EQ(answer, "1");
  }
  std::size_t UserDataRequests() const {
    std::size_t n = 0;
    for (const std::string& line : server.requestLines()) n += line.find("get_user_datak") != std::string::npos;
    return n;
  }
  int HistoryRequests() const {
    int n = 0;
    for (const std::string& line : server.requestLines()) n += line.find("max_count=1000") != std::string::npos;
    return n;
  }
  suitetest::SuiteServer server;
};

TEST_F(WebTrades, TableAsksTheServerAtMostEveryThreeSeconds) {
  Upload("rb2401", "10", "1.5", "2025-03-03 09:01:00");
  TradeTable table;
  EXPECT_EQ(records.GetWebTradeTable(table, "q1001", "2025-01-01", "", -1, true), "共有1条记录,手续费共1.50元");
  EXPECT_EQ(HistoryRequests(), 1);
  auto asked = UserDataRequests();
  Upload("ag2406", "9.5", "2.25", "2025-03-03 09:02:00");
  now += 2999;
  records.GetWebTradeTable(table, "q1001", "2025-01-01", "", -1, true);
  EXPECT_EQ(UserDataRequests(), asked);  // the server is not contacted
  EXPECT_EQ(table.size(), 2u);
  // The same time text: the change of user forced one probe, which sees news.
  now += 1;
  EXPECT_EQ(records.GetWebTradeTable(table, "q1001", "2025-01-01", "", -1, true), "共有2条记录,手续费共3.75元");
  EXPECT_EQ(HistoryRequests(), 2);
  // Then the same time text asks nothing; a new one does.
  asked = UserDataRequests();
  now += 3000;
  records.GetWebTradeTable(table, "q1001", "2025-01-01", "", -1, true);
  EXPECT_EQ(UserDataRequests(), asked);
  now += 3000;
  records.GetWebTradeTable(table, "q1001", "2025-03-03", "", -1, true);
  EXPECT_EQ(HistoryRequests(), 3);
  // Another user at once: probe and history of the same time text.
  EXPECT_EQ(records.GetWebTradeTable(table, "q2002", "2025-03-03", "", -1, true), "共有0条记录,手续费共0.00元");
  EXPECT_EQ(HistoryRequests(), 4);
}

TEST_F(WebTrades, SortingComparesNumbersAsNumbersAndTextsAsTexts) {
  Upload("rb2401", "10", "1", "2025-03-03 09:01:00");
  Upload("ag2406", "9.5", "1", "2025-03-03 09:02:00");
  Upload("rb2405", "100", "1", "2025-03-03 09:03:00");
  TradeTable t;
  struct Case {
    int column;
    bool ascending;
    std::vector<std::string> codes;
    const char* header;
  } cases[] = {
      {4, true, {"ag2406", "rb2401", "rb2405"}, "价格 ↑"},   // 9.5 < 10 < 100
      {4, false, {"rb2405", "rb2401", "ag2406"}, "价格 ↓"},
      {1, false, {"rb2405", "rb2401", "ag2406"}, "合约 ↓"},  // text order
      {1, true, {"ag2406", "rb2401", "rb2405"}, "合约 ↑"},
  };
  for (const Case& c : cases) {
    records.GetWebTradeTable(t, "q1001", "2025-01-01", "", c.column, c.ascending);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0][static_cast<std::size_t>(c.column)], c.header);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(t[i + 1][1], c.codes[i]) << c.header << " row " << i;
      EXPECT_EQ(t[i + 1][0], std::to_string(i + 1));
    }
  }
  // A filter keeps the rows of the codes or products it names.
  records.GetWebTradeTable(t, "q1001", "2025-01-01", "ag", -1, true);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1][1], "ag2406");
  records.GetWebTradeTable(t, "q1001", "2025-01-01", "rb", -1, true);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1][1], "rb2405");  // the server's order: newest first
  EXPECT_EQ(t[2][1], "rb2401");
  TradeTable codes;
  records.GetCodeNameTable(codes);
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[1], (std::vector<std::string>{"1", "ag2406", "ag2406"}));
}

TEST_F(WebTrades, FillListFollowsTheLastUploadedFill) {
  Upload("rb2401", "10", "1", "2025-03-03 09:01:00");
  Trade_SetLastTradeData(R"({"strCode":"rb2401"})");
  records.GetTradeDataFromWebNew(false, "q1001");
  auto fills = records.GetFills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].strCode, "rb2401");
  EXPECT_EQ(fills[0].strOp, "x(量化版)");
  // The same last fill again: nothing asked.
  const auto before = server.requestLines().size();
  records.GetTradeDataFromWebNew(false, "q1001");
  EXPECT_EQ(server.requestLines().size(), before);
  // Without a suite user (the terminal closing) nothing is asked, whatever the last fill.
  Trade_SetLastTradeData(R"({"strCode":"rb2405"})");
  records.GetTradeDataFromWebNew(false, "");
  EXPECT_EQ(server.requestLines().size(), before);
  // The reset forgets the last fill.
  records.GetTradeDataFromWebNew(true, "q1001");
  EXPECT_EQ(Trade_GetLastTradeData(), "{}");
}

// The server's fill list joins the session's; while the server does not
// answer, the broker account's list says so, and it is asked again 30 s on.
TEST_F(WebTrades, WithoutTheServerTheListSaysSoAndAsksAgainLater) {
  TradeRecordClass& shared = Trade_GetTradeRecord();
  shared.ClearFills();
  shared.GetTradeDataFromWebNew(true, "q1001");
  shared.SetSteadyClock([this] { return now; });
  tradeEnv = ENV_REAL;
  const TradeFillRecord session = Record("rb2505", 3, 3500, 1, "2025-03-03 09:01:00");
  shared.AddFill(session);
  EXPECT_EQ(Trade_GetTradeListStatus(), "");  // not asked yet

  // Nothing listens where the user-data server should be.
  const suitetest::RefusingLoopbackPort closed;
  const int closedPort = closed.port();
  install.write("config/sysset.json", R"({"UserDataServer":"127.0.0.1:)" + std::to_string(closedPort) +
                                          R"(","ClientIpServer":"127.0.0.1:)" + std::to_string(closedPort) + R"("})");
  File_InitSysSet();  // the settings are read again
  shared.GetTradeDataFromWebNew(false, "q1001");
  EXPECT_TRUE(shared.HistoryServerUnreached());
  EXPECT_EQ(Trade_GetTradeListStatus(), "历史成交服务器未连接");
  tradeEnv = ENV_REAL_SIM;
  EXPECT_EQ(Trade_GetTradeListStatus(), "") << "a simulated account has no such server";
  tradeEnv = ENV_REAL;
  ASSERT_EQ(shared.GetFills().size(), 1u);  // the session's fill all the same

  // The server comes back: within 30 s nothing is asked, then it is.
  install.write("config/sysset.json", server.userDataSettings());
  File_InitSysSet();
  Upload("rb2401", "10", "1", "2025-02-28 09:01:00");
  now += 29000;
  shared.GetTradeDataFromWebNew(false, "q1001");
  EXPECT_EQ(UserDataRequests(), 0u);
  now += 1000;
  shared.GetTradeDataFromWebNew(false, "q1001");
  EXPECT_GT(UserDataRequests(), 0u);
  EXPECT_FALSE(shared.HistoryServerUnreached());
  EXPECT_EQ(Trade_GetTradeListStatus(), "");
  const auto fills = shared.GetFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].strCode, "rb2505");  // today's first
  EXPECT_EQ(fills[1].strCode, "rb2401");
  shared.GetTradeDataFromWebNew(true, "q1001");
  EXPECT_FALSE(shared.HistoryServerUnreached());
  shared.ClearFills();
  shared.SetSteadyClock(nullptr);
}

// Uploads of fills of the broker account.
class FillUpload : public WebTrades {
 protected:
  // The upload worker ends with each test, as at the trading exit.
  void TearDown() override {
    Trade_StopFillUploads();
    WebTrades::TearDown();
  }
  TradeRspMsg CloseFill(int orderRef, bool closeToday) {
    TradeRspMsg f = Fill("rb2505", "SHFE", 4, 1, 3499, closeToday);
    f.orderRef = orderRef;
    f.strUserId = "u1";
    f.strTradeNo = "T1";
    f.strTradeTime = "2025-03-03 09:05:00";
    return f;
  }
  std::vector<Json::Value> Posted() const {
    std::vector<Json::Value> out;
    for (const auto& entry : fs::directory_iterator(server.captureDir())) {
      if (entry.path().extension() != ".body") continue;
      std::ifstream in(entry.path());
      Json::Value v;
      in >> v;
      out.push_back(v);
    }
    return out;
  }
  void WaitUploads() { ASSERT_TRUE(suitetest::WaitUntil([] { return Trade_PendingFillUploads() == 0; })); }
};

TEST_F(FillUpload, DirectionLabels) {
  struct Case {
    int direction;
    bool closeToday;
    const char* label;
  } cases[] = {{4, false, "平多(昨)"}, {4, true, "平多"}, {2, false, "平空(昨)"}, {2, true, "平空"},
               {3, false, "开多"},     {1, false, "开空"}};
  for (const Case& c : cases) EXPECT_EQ(Trade_UploadDirectLabel(c.direction, c.closeToday), c.label);
}

TEST_F(FillUpload, OwnOrdersArePostedOutsideOnesOnlyRecorded) {
  InstrumentRateInfo rate;
  rate.strCode = "rb2505";
  rate.CloseRatioByMoney = 0.0001;
  Manager().PushCommision(rate);
  TradeVar q;
  q.strMemo = "手动平仓";
  q.orderRef = 501;
  TradeCommand c;
  c.commandType = 4;
  c.strCode = "rb2505";
  Manager().SendTradeVarCommand(c, 1, 0, q);

  const TradeFillRecord own = Manager().SendToServer(CloseFill(501, false), "模拟期货");
  EXPECT_EQ(own.strOp, "手动平仓(量化版)");
  WaitUploads();
  auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["strDirect"].asString(), "平多(昨)");
  EXPECT_EQ(posted[0]["dCommision"].asString(), "3.50");  // 3499 x 10 x 0.0001
  EXPECT_EQ(posted[0]["strQrxAccount"].asString(), "q1001");
  EXPECT_EQ(posted[0]["strCtpAccount"].asString(), "u1");
  EXPECT_EQ(posted[0]["strCompany"].asString(), "模拟期货");
  EXPECT_NE(Trade_GetLastTradeData().find("平多(昨)"), std::string::npos);

  const TradeFillRecord outside = Manager().SendToServer(CloseFill(999, true), "模拟期货");
  EXPECT_EQ(outside.strOp, "外部软件操作(量化版)");
  WaitUploads();
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_NE(Trade_GetLastTradeData().find("\"dCommision\":\"0\""), std::string::npos);
  EXPECT_NE(Log().find("外部软件操作"), std::string::npos);
}

TEST_F(FillUpload, RefusedUploadIsLoggedOnceAndNotRepeated) {
  fs::create_directories(server.dataDir() + "/md/override");
  std::ofstream(server.dataDir() + "/md/override/post_add_user_datak.json") << "0";
  TradeVar q;
  q.strMemo = "m";
  q.orderRef = 502;
  TradeCommand c;
  c.commandType = 4;
  c.strCode = "rb2505";
  Manager().SendTradeVarCommand(c, 1, 0, q);
  Manager().SendToServer(CloseFill(502, true), "模拟期货");
  WaitUploads();
  EXPECT_EQ(Count(Log(), "传送成交数据失败"), 1);
  EXPECT_EQ(server.countRequests("/post_add_user_datak"), 1);
}

}  // namespace

TEST_F(WebTrades, TheWindowsTableTakesTheLoggedInUserAndBothDaysOfTheRange) {
  // The process-wide record's table, for the terminal user q1001.
  Trade_GetTradeRecord().SetSteadyClock([this] { return now; });
  Upload("rb2505", "3500", "1.5", "2025-03-03 09:01:00");
  Upload("rb2505", "3510", "1.5", "2025-03-05 14:59:00");
  Upload("ag2506", "7800", "2", "2025-03-06 09:00:00");
  TradeTable t;
  // Both days of the range count; the day after it does not.
  EXPECT_EQ(Trade_GetWebTradeTable(-1, false, "", "2025-03-03|2025-03-05", t), "共有2条记录,手续费共3.00元");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (std::vector<std::string>{"序号", "合约", "品种", "方向", "价格", "手数", "手续费", "交易时间", "备注"}));
  now += 3000;
  EXPECT_EQ(Trade_GetWebTradeTable(4, true, "rb2505,ag2506", "2025-03-04|2025-03-06", t), "共有2条记录,手续费共3.50元");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0][4], "价格 ↑");
  EXPECT_EQ(t[1][1], "rb2505");
  EXPECT_EQ(t[2][1], "ag2506");
  EXPECT_EQ(t[1][0], "1");
  Trade_GetTradeRecord().SetSteadyClock({});
}
