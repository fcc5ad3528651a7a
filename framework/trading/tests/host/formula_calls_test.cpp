// A strategy's log lines, commentary and drawing records (call-back entry 2),
// the strategy log writer, and the strategy's queries (entry 3).
#include <filesystem>
#include <thread>
#include <tuple>

#include "formula/SysFunction.h"
#include "foundation/messagelog.h"
#include "strategyhost/host.h"
#include "strategyhost/indicatorinfo.h"
#include "strategyhost/modal.h"
#include "trading/commentary.h"
#include "trading/entrust.h"
#include "trading/formula_calls.h"
#include "trading/formula_log.h"
#include "trading_fixture.h"

namespace {

constexpr int kModel = 5;

// Builds the record of a log call: the file's name goes in text and the line in text2.
TradeHandleRecord LogLine(const std::string& file, const std::string& line) {
  TradeHandleRecord r;
  r.text = file;
  r.text2 = line;
  r.value = 0x7fffffffffffffffLL;  // carried, never read
  return r;
}

// Each test has its own log object and its own install folder. Members are destroyed in reverse
// order, so log goes before the folder it writes to and before now, which its clock reads.
class FormulaLog : public ::testing::Test {
 protected:
  // The clock reads now whenever it is asked, so a test moves time by assigning the member and
  // needs no waiting to reach the idle limit.
  void SetUp() override { log.SetClock([this] { return now; }); }
  std::string Read(const std::string& name) const {
    // A missing file reads as an empty text. A test that has to tell the two apart asks
    // install.exists instead.
    return install.exists("system/error/FormulaLog/" + name) ? install.read("system/error/FormulaLog/" + name) : "";
  }
  suitetest::TempInstallDir install;
  std::int64_t now = 0;
  FormulaLogClass log;
};

}  // namespace

TEST_F(FormulaLog, NamesChosenByAStrategyStayInTheLogFolder) {
  const std::string folder = install.path() + "/system/error/FormulaLog/";
  const struct {
    const char* name;
    const char* path;  // "" : refused
  } cases[] = {
      {"a.log", "a.log"},
      {"/etc/passwd", "passwd"},
      {"C:\\temp\\b.log", "b.log"},
      {"../x", "x"},
      {"sub/x", "x"},
      {"..\\..\\y.txt", "y.txt"},
      {"..", ""},
      {".", ""},
      {"", ""},
      {"dir/", ""},
  };
  for (const auto& c : cases) {
    const std::string expected = *c.path ? folder + c.path : "";
    // Only the part after the last slash or backslash is kept, so a drive or parent folders fall
    // away. If nothing is left, as with "dir/", or only "." or "..", the path is empty and the
    // write is refused.
    EXPECT_EQ(FormulaLogClass::LogPath(c.name), expected) << c.name;
  }
  EXPECT_TRUE(log.WriteLog("../../escape.log", "line"));
  // This is where the name would lead if its dots were followed: two levels up from
  // system/error/FormulaLog is system.
  EXPECT_FALSE(std::filesystem::exists(install.path() + "/system/escape.log"));
  EXPECT_EQ(Read("escape.log"), "line\n");
  EXPECT_FALSE(log.WriteLog("..", "line"));
}

TEST_F(FormulaLog, QueuedLinesAreWrittenInOrderThroughOneOpenFile) {
  log.PushLog("a.log", "first");
  // Reduced to its last part this is a.log again, so it joins the first line in the same file.
  // That is why three lines leave just two files open.
  log.PushLog("sub/a.log", "second");
  log.PushLog("b.log", "other");
  EXPECT_EQ(Read("a.log"), "");
  EXPECT_TRUE(log.HandleLog());
  // The files are still open when they are read, so the lines have to reach the disk with
  // HandleLog and not only when the files are closed.
  EXPECT_EQ(Read("a.log"), "first\nsecond\n");
  EXPECT_EQ(Read("b.log"), "other\n");
  EXPECT_EQ(log.OpenFileCount(), 2u);
  EXPECT_FALSE(log.HandleLog());  // nothing queued
  // Lines already in the file are kept: files are appended to.
  log.WriteLog("a.log", "third");
  EXPECT_EQ(Read("a.log"), "first\nsecond\nthird\n");
}

TEST_F(FormulaLog, AFileThatCannotBeOpenedDropsTheLineAndTheNextOneTriesAgain) {
  // A folder with the log's name makes opening it as a file fail. Once the folder is gone the same
  // name works, which shows that a failed opening is not remembered.
  std::filesystem::create_directories(install.path() + "/system/error/FormulaLog/blocked.log");
  EXPECT_FALSE(log.WriteLog("blocked.log", "lost"));
  log.PushLog("blocked.log", "lost too");
  log.HandleLog();
  EXPECT_EQ(log.QueuedCount(), 0u);  // dropped, not retried for ever
  std::filesystem::remove(install.path() + "/system/error/FormulaLog/blocked.log");
  EXPECT_TRUE(log.WriteLog("blocked.log", "kept"));
  EXPECT_EQ(Read("blocked.log"), "kept\n");
}

TEST_F(FormulaLog, IdleFilesAreClosedAndOpenedAgainByTheirNextLine) {
  log.WriteLog("a.log", "1");
  now = FormulaLogClass::kIdleCloseMs - 1;
  log.WriteLog("b.log", "1");
  log.HandleLog();
  EXPECT_EQ(log.OpenFileCount(), 2u);
  // a.log was last written at 0 and has now been idle for exactly the limit, which is enough to
  // close it; one millisecond earlier it stayed open. b.log has been idle for 1 ms. The closing
  // happens in HandleLog, even with nothing queued.
  now = FormulaLogClass::kIdleCloseMs;
  log.HandleLog();
  EXPECT_EQ(log.OpenFileCount(), 1u);  // a.log idle for the whole time
  EXPECT_TRUE(log.WriteLog("a.log", "2"));
  EXPECT_EQ(Read("a.log"), "1\n2\n");
  log.CloseAll();
  EXPECT_EQ(log.OpenFileCount(), 0u);
}

TEST_F(FormulaLog, TheWriterThreadWritesWhatIsQueued) {
  // Drops the test's clock before the thread starts, so the writer does not read now from another
  // thread.
  log.SetClock(nullptr);
  log.Start();
  log.PushLog("t.log", "from the queue");
  // Ends when the text appears or after 100000 tries, so a writer that never writes fails the
  // check below instead of hanging the test.
  for (int i = 0; i < 100000 && Read("t.log").empty(); ++i) std::this_thread::yield();
  log.CloseAll();
  EXPECT_EQ(Read("t.log"), "from the queue\n");
}

// --- call-back entry 2 ---

class FormulaHandle : public ::testing::Test {
 protected:
  void TearDown() override {
    // This log is shared and outlives the test, so its files are closed before the install folder
    // they lie in goes away.
    Trade_GetFormulaLog().CloseAll();
    tradeEnv = ENV_NONE;
  }
  std::string Read(const std::string& name) const {
    return install.exists("system/error/FormulaLog/" + name) ? install.read("system/error/FormulaLog/" + name) : "";
  }
  suitetest::TempInstallDir install;
};

TEST_F(FormulaHandle, LogLinesAreWrittenAtOnceInPlaybackAndByTheWriterLive) {
  tradeEnv = ENV_HIS_SIM;
  TradeHandleRecord r = LogLine("play.log", "at once");
  EXPECT_EQ(Pm_TradeHandleFun(kHandleLogLine, &r), 1);
  EXPECT_EQ(Read("play.log"), "at once\n");

  tradeEnv = ENV_NONE;  // before an environment is chosen: also at once
  r = LogLine("play.log", "still at once");
  Pm_TradeHandleFun(kHandleLogLine, &r);
  EXPECT_EQ(Read("play.log"), "at once\nstill at once\n");

  for (int env : {ENV_REAL_SIM, ENV_REAL}) {
    tradeEnv = env;
    const std::string name = "live" + std::to_string(env) + ".log";
    r = LogLine(name, "queued");
    EXPECT_EQ(Pm_TradeHandleFun(kHandleLogLine, &r), 1);
    // No writer thread runs in this test, so the line stays queued until HandleLog is called by
    // hand. That makes the difference from the playback write visible.
    EXPECT_EQ(Read(name), "") << env;
    Trade_GetFormulaLog().HandleLog();
    EXPECT_EQ(Read(name), "queued\n") << env;
  }
}

TEST_F(FormulaHandle, UnknownTypesChangeNothingAndDrawingsReachTheStore) {
  tradeEnv = ENV_HIS_SIM;
  TradeHandleRecord r = LogLine("none.log", "x");
  // The record is a complete log line on purpose: if one of these types were taken for a log call,
  // it would leave a file or a queued entry behind. The answer is 1 all the same, so it does not
  // tell whether a type was known.
  for (int type : {0, 4, 7, -1}) EXPECT_EQ(Pm_TradeHandleFun(type, &r), 1) << type;
  EXPECT_FALSE(install.exists("system/error/FormulaLog/none.log"));
  EXPECT_EQ(Trade_GetFormulaLog().QueuedCount(), 0u);

  PolicyDrawStore& store = Pm_GetDrawStore();
  store.GetLines(4601);  // the strategy's block was built
  TradeHandleRecord draw;
  draw.text = "1|3500.00000000|3510.00000000|255|2|0|9";
  draw.id = 4601;
  draw.time = 1700000000;
  draw.value = -1;
  // The second price comes from the text, while the strategy and the time come from the record's
  // id and time fields.
  EXPECT_EQ(Pm_TradeHandleFun(kHandleDrawing, &draw), 1);
  ASSERT_EQ(store.GetLines(4601).size(), 1u);
  EXPECT_EQ(store.GetLines(4601)[0].price2, 3510);
  EXPECT_EQ(store.GetLines(4601)[0].time, 1700000000);
  store.Clear(4601);
}

TEST_F(FormulaHandle, TheHostTableReachesTheTradingCoreOnceInstalled) {
  tradeEnv = ENV_HIS_SIM;
  // Fetched before the call-backs are removed and installed, and used unchanged afterwards. The
  // table has to look up the current call-back at each call; a copy taken when it was built would
  // go on answering as before.
  const ExternFunTable& table = Pm_GetBuiltinFunTable();
  TradeHandleRecord r = LogLine("host.log", "through the host");
  Pm_SetTradeHandleFun(nullptr);
  Pm_SetTradeQueryFun(nullptr);
  EXPECT_EQ(table.tradeHandleFun(kHandleLogLine, &r), 0);
  EXPECT_EQ(table.tradeQuery("", 1, 44), kNoHostValue);
  EXPECT_EQ(Read("host.log"), "");
  Trade_InstallFormulaCallbacks();
  EXPECT_EQ(table.tradeHandleFun(kHandleLogLine, &r), 1);
  EXPECT_EQ(Read("host.log"), "through the host\n");
  EXPECT_EQ(table.tradeQuery("", 1, 44), 1);
  Pm_SetTradeHandleFun(nullptr);
  Pm_SetTradeQueryFun(nullptr);
}

TEST_F(FormulaHandle, CommentaryRecordsAreQueuedAndTheCurrentStrategyIsNamed) {
  TradeHandleRecord r;
  r.text = "上穿";
  r.id = 4602;
  r.key = 3;
  r.time = 1700000000;
  CommentaryClass& c = Trade_GetCommentary();
  c.ResetPolicy(4602);
  c.SetWatchList("4602");
  EXPECT_EQ(Pm_TradeHandleFun(kHandleCommentary, &r), 1);
  // One call need not finish the queue, so it is repeated until it reports nothing left. The rows
  // are read only then.
  while (c.HandleCommentary()) {
  }
  std::vector<CommentaryRow> rows;
  c.GetWatchedRows(rows);
  ASSERT_EQ(rows.size(), 1u);
  Trade_SetCommentaryPolicy(-1);
  EXPECT_EQ(c.GetCurrentPolicyId(), -1);
  EXPECT_EQ(c.GetCurrentPolicyName(), "策略自动开仓");
  // The commentary object is shared, so the watch list is emptied for the tests that follow.
  c.SetWatchList("");
}

// --- call-back entry 3 ---

namespace {

// Fixture for strategy queries, which read the model's position record, the contract's latest
// quote, the account and the book of working orders. All of these outlive a test, so the records
// of the default (-1) and of kModel are reset and the book is cleared in TearDown.
class FormulaQuery : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Trade_SetLocalMatcher([this](TradeVar& order, bool) {
      matched.push_back(order);
      return true;
    });
    Quote("rb2505", 3480, 3479, 3481);
  }
  void TearDown() override {
    Modal_SetAutoTradeParam(-1, AutoTradeParam{});
    Modal_SetAutoTradeParam(kModel, AutoTradeParam{});
    Manager().GetEntrustClass().Clear();
    OrderTest::TearDown();
  }
  static void Model(int id, int longLots, double longAvg, int shortLots, double shortAvg,
                    const std::string& code = "rb2505") {
    AutoTradeParam p;
    p.strCode = code;
    p.nModalLongPosition = longLots;
    p.dModalLongPositionAvgPrice = longAvg;
    p.nModalShortPosition = shortLots;
    p.dModalShortPositionAvgPrice = shortAvg;
    // The total is worked out from the two sides, so a record made here cannot contradict itself.
    p.nModalTotalPosition = longLots + shortLots;
    Modal_SetAutoTradeParam(id, p);
  }
  static TradeRspMsg Working(const std::string& reportNo) {
    TradeRspMsg r;
    r.strCode = "rb2505";
    r.strReportNo = reportNo;
    r.direction = 3;
    r.orderVolume = 1;
    r.tradePrice = 3400;
    return r;
  }
  // Lists cancelled orders in the order they were sent. The report number given to Working comes
  // back as strOrderSysID in the cancel command, and this ties a cancel to its order.
  std::vector<std::string> Cancelled() const {
    std::vector<std::string> out;
    for (const SentCommand& s : sent)
      if (s.command.commandType == COMMAND_CANCEL_ORDER) out.push_back(s.command.strOrderSysID);
    return out;
  }
  std::vector<TradeVar> matched;
};

}  // namespace

TEST_F(FormulaQuery, PositionAndProfitCodes) {
  // L = 3480 (the quote's last price).
  const struct {
    const char* what;
    int longLots;
    double longAvg;
    int shortLots;
    double shortAvg;
    int code;
    double answer;
  } cases[] = {
      {"short profit", 0, 0, 2, 3500, 34, 40},
      {"short profit without short lots", 0, 0, 0, 3500, 34, 0},
      {"long profit", 3, 3470, 0, 0, 32, 30},
      {"long profit without long lots", 0, 3470, 0, 0, 32, 0},
      {"entry price from the short side", 0, 0, 2, 3500, 37, 3500},
      {"entry price from the long side first", 1, 3470, 2, 3500, 37, 3470},
      {"no entry price", 0, 0, 0, 0, 37, 0},
      {"total lots", 1, 3470, 2, 3500, 2, 3},
      {"long lots", 1, 3470, 2, 3500, 28, 1},
      {"short lots", 1, 3470, 2, 3500, 29, 2},
      {"long average", 1, 3470, 2, 3500, 31, 3470},
      {"short average", 1, 3470, 2, 3500, 33, 3500},
      {"both sides' profit", 1, 3470, 2, 3500, 39, 10 + 40},
      {"profit per lot", 1, 3470, 2, 3500, 41, 10 + 20},
      {"profit percent", 1, 3470, 2, 3500, 40, 1000.0 / 3470 + 2000.0 / 3500},
      {"profit percent, same code", 1, 3470, 2, 3500, 42, 1000.0 / 3470 + 2000.0 / 3500},
      {"a side without lots is left out", 0, 3470, 2, 3500, 39, 40},
      {"a part with a zero average is left out", 1, 0, 2, 3500, 40, 2000.0 / 3500},
      {"both parts with zero averages", 1, 0, 2, 0, 42, 0},
  };
  // Profit is the distance to 3480 times the lots: 2 short lots from 3500 give 40, with no
  // contract multiplier. The percentage is taken per lot, so the same side adds 100 * 20 / 3500
  // however many lots it has. A zero average is left out because it would be the divisor.
  for (const auto& c : cases) {
    Model(kModel, c.longLots, c.longAvg, c.shortLots, c.shortAvg);
    EXPECT_NEAR(Pm_TradeQuery("rb2505", kModel, c.code), c.answer, 1e-9) << c.what;
  }
}

TEST_F(FormulaQuery, QuoteAccountAndUnknownCodes) {
  QuoteRecord q = quotefeed::EmptyQuote();
  std::snprintf(q.instrumentCode, sizeof q.instrumentCode, "rb2505");
  q.close = 3480;
  q.bidPrice[0] = 3479;
  q.askPrice[0] = 3481;
  q.bidVolume[0] = 12;
  q.askVolume[0] = 13;
  q.volume = 9000;
  q.open = 3460;
  q.high = 3490;
  q.low = 3450;
  q.aux1 = 13.5;
  q.lowerLimit = 3200;
  q.upperLimit = 3700;
  q.preInterest = 160000;
  q.aux2 = 17.5;
  DataClass_Instance().SetTick(q);
  TradeAccountInfo account;
  account.Available = 123456.5;
  account.Balance = 234567.25;
  Manager().SetAccount(account);

  const struct {
    int code;
    double answer;
  } cases[] = {
      {1, 123456.5}, {30, 234567.25}, {7, 3481},   {8, 3479},    {9, 3480},     {13, 3480},  {10, 9000},
      {11, 13},      {12, 12},        {16, 3490},  {17, 3450},   {18, 3200},    {19, 3460},  {21, 160000},
      {22, 13.5},    {25, 9000},      {26, 17.5},  {27, 3700},   {44, 1},       {46, 10},    {0, -920},
      {3, -920},     {6, -920},       {14, -920},  {15, -920},   {20, -920},    {23, -920},  {24, -920},
      {45, -920},    {47, -920},      {-1, -920},  {35, -920},
  };
  // The quote and account values set above all differ, so an answer taken from the wrong field
  // shows up; where two codes share an answer, as 9 and 13 do, they read the same value. -920 is
  // the answer for a code without a value. Exact comparison works because the numbers are passed
  // on unchanged.
  for (const auto& c : cases) EXPECT_EQ(Pm_TradeQuery("rb2505", kModel, c.code), c.answer) << c.code;
  // A contract without a quote reads the values of an empty record.
  EXPECT_EQ(Pm_TradeQuery("sc2506", kModel, 9), 0);
}

TEST_F(FormulaQuery, InMarketPlaybackEveryStrategyReadsTheDefaultRecord) {
  Model(-1, 4, 3470, 0, 0);
  Model(7, 1, 3000, 0, 0);
  EXPECT_EQ(Pm_TradeQuery("rb2505", 7, 28), 1);
  // While the marker is -1, strategy 7 is answered from record -1 (4 lots at 3470), although its
  // own record with 1 lot is still there.
  playbackModelMarker = -1;
  EXPECT_EQ(Pm_TradeQuery("rb2505", 7, 28), 4);
  EXPECT_EQ(Pm_TradeQuery("rb2505", 7, 31), 3470);
  // The marker and record 7 are global and TearDown does not touch them, so both are put back
  // here.
  playbackModelMarker = 0;
  Modal_SetAutoTradeParam(7, AutoTradeParam{});
}

TEST_F(FormulaQuery, CancelTakesTheStrategysWorkingOrdersByIndex) {
  for (const char* which : {"-1", "1"}) {
    sent.clear();
    EntrustClass& book = Manager().GetEntrustClass();
    book.Clear();
    for (const char* no : {"A1", "B2", "C3"}) book.AddEntrust(kModel, Working(no));
    book.AddEntrust(6, Working("D4"));
    EXPECT_EQ(Pm_TradeQuery("rb2505", kModel, 36), 3);
    // For this code the text argument is not a contract but the position in the strategy's list,
    // counted from 0: "1" takes B2, the second order. "-1" takes them all. The answer is -920 even
    // when orders were cancelled, so success shows only in the commands sent.
    EXPECT_EQ(Pm_TradeQuery(which, kModel, 38), -920);
    const std::vector<std::string> expected =
        std::string(which) == "-1" ? std::vector<std::string>{"A1", "B2", "C3"} : std::vector<std::string>{"B2"};
    EXPECT_EQ(Cancelled(), expected) << which;
    // The orders leave the book as soon as their cancel is sent; the test gives no reply from the
    // broker.
    EXPECT_EQ(book.CountPolicyEntrusts(kModel), 3 - static_cast<int>(expected.size())) << which;
    EXPECT_EQ(book.CountPolicyEntrusts(6), 1) << which;
  }
  // An index beyond the list or a text that is no number cancels nothing.
  for (const char* which : {"7", "x", "", "-2"}) {
    sent.clear();
    EXPECT_EQ(Pm_TradeQuery(which, kModel, 38), -920);
    EXPECT_TRUE(Cancelled().empty()) << which;
  }
}

TEST_F(FormulaQuery, CloseSendsEachSideThreeTicksThroughTheBestPrice) {
  // Both sides hold 5 lots, more than any case closes, so the expected lots can only come from the
  // model's record.
  Hold({Record("rb2505", true, 0, 5), Record("rb2505", false, 0, 5)});
  tradeEnv = ENV_REAL_SIM;
  const struct {
    const char* what;
    int longLots, shortLots;
    std::vector<std::tuple<int, int, double>> orders;  // direction, lots, price
  } cases[] = {
      {"long only", 3, 0, {{4, 3, 3479 - 3}}},
      {"short only", 0, 2, {{2, 2, 3481 + 3}}},
      {"both", 1, 2, {{4, 1, 3476}, {2, 2, 3484}}},
      {"nothing held", 0, 0, {}},
  };
  for (const auto& c : cases) {
    matched.clear();
    Model(kModel, c.longLots, c.longLots ? 3470 : 0, c.shortLots, c.shortLots ? 3500 : 0);
    // The contract is passed empty and the orders still go out for rb2505, the code in the model's
    // record. A long is closed at the bid less 3 ticks of 1 (3479 - 3 = 3476), a short at the ask
    // plus 3 (3481 + 3 = 3484), the long side first.
    EXPECT_EQ(Pm_TradeQuery("", kModel, 43), -920) << c.what;
    ASSERT_EQ(matched.size(), c.orders.size()) << c.what;
    for (size_t i = 0; i < matched.size(); ++i) {
      EXPECT_EQ(matched[i].strCode, "rb2505") << c.what;
      EXPECT_EQ(matched[i].tradeDirection, std::get<0>(c.orders[i])) << c.what;
      EXPECT_EQ(matched[i].vol, std::get<1>(c.orders[i])) << c.what;
      EXPECT_DOUBLE_EQ(matched[i].price, std::get<2>(c.orders[i])) << c.what;
      EXPECT_EQ(matched[i].policyId, kModel) << c.what;
    }
  }
  // The model's own contract without a quote: nothing is priced at 0.
  matched.clear();
  Model(kModel, 3, 3470, 2, 3500, "sc2506");
  // rb2505 has a quote, but the model's own sc2506 decides, and that one has none.
  EXPECT_EQ(Pm_TradeQuery("rb2505", kModel, 43), -920);
  EXPECT_TRUE(matched.empty());
}
