// The trade record writers against a copy of the template trade database and
// a mosquitto broker: trades, traded products, order requests with their
// report to the trade server, and the order list reply.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "bookkeeping/writers.h"
#include "foundation/install.h"
#include "gateways/cloud/model_notice.h"
#include "quotefeed/mosquitto_broker.h"
#include "quotefeed/topic_listener.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_db.h"
#include "../bk_fixture.h"

namespace fs = std::filesystem;
using namespace bookkeeping;

namespace {

// Relative to the install folder. DbInit gets it as it stands, while Scalar puts the install
// folder in front, so both reach the same file.
constexpr const char* kDb = "system/user/bk/tradeData.db";

// Gives each test a fresh install folder, database and writers. The order of the members matters:
// the writers hold on to db, switches and contracts, and their callback appends to published, so
// these come first and are destroyed later. The install folder comes before db so that it is still
// there when the database object goes away.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(install / "resource/Template");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                  install / "resource/Template/tradeData.db");
    fs::create_directories(install / "system/user/bk");
    // A fatal failure in SetUp keeps the test body from running, so no test works on a database
    // that did not open.
    ASSERT_TRUE(db.DbInit(kDb));
    contracts.Add("rb2605", 10);
    contracts.Add("rb2610", 10);
    contracts.Add("cu2605", 5);
    contracts.Add("ag2605", 15);
  }
  // Returns the first column of the first row as text. It reads through a connection of its own
  // and so sees what the writers committed, not what sits in an open transaction. A failed open,
  // bad SQL, no row and a NULL all give an empty text, which cannot pass for an expected count
  // such as "0".
  std::string Scalar(const std::string& sql) {
    sqlite3* handle = nullptr;
    std::string out;
    if (sqlite3_open((install / kDb).c_str(), &handle) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // The column is tested for null before it is assigned, because SQLite returns a null pointer
      // for an SQL NULL and a std::string must not be built from one.
      if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
          sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The statement has to be finalized before the close, since sqlite3_close refuses a
      // connection with open statements. Finalizing a null statement does nothing, so a failed
      // prepare needs no branch.
      sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return out;
  }
  // A trade of 2 hands for strategy 4. The commission 6.004 has more decimals than are kept and
  // shows up as "6.00", while the price 3501.25 passes unchanged. With bCloseToday 0 a close is
  // labelled as closing yesterday's position (平昨).
  TradeListClass Fill(const std::string& code, int direction, const std::string& tradeNo, const std::string& memo) {
    TradeListClass t;
    t.strCode = code;
    t.m_tradeVar.tradeDirection = direction;
    t.m_tradeVar.strMemo = memo;
    t.m_tradeVar.policyId = 4;
    t.TradedVolume = 2;
    t.price = 3501.25;
    t.strTradeNo = tradeNo;
    t.strTradeTime = "2026-03-02 09:01:00";
    t.dCommision = 6.004;
    t.bCloseToday = 0;
    return t;
  }

  suitetest::TempInstallDir install;
  TradeDbClass db;
  LayerSwitches switches;
  bktest::FixedContracts contracts;
  std::vector<std::tuple<std::string, int, bool>> published;
  TradeRecordWriters writers{db, switches, contracts, [this](const std::string& text, int key, bool isNew) {
                               published.emplace_back(text, key, isNew);
                               return true;
                             }};
};

}  // namespace

TEST_F(Writers, TradesAndTradedProducts) {
  switches.env = ENV_REAL_SIM;
  // Setting the environment is not enough: nothing is saved until SelectEnvironment has been
  // called, as the same trade succeeds right after it.
  EXPECT_FALSE(writers.DbSaveOneTradeRecord(Fill("rb2605", DIR_LONG_CLOSE, "T1", "m")));  // save switch off
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TradeCode;"), "0");

  // The second argument becomes the tradeId of the stored trades, 7 in the rows below. The third
  // is the OptionId that order requests are filed under.
  writers.SelectEnvironment(ENV_REAL_SIM, 7, 3);
  // The quote and the percent sign in the memo would damage a statement pasted or formatted
  // together from text, so the memo has to come back exactly as given.
  ASSERT_TRUE(writers.DbSaveOneTradeRecord(Fill("rb2605", DIR_LONG_CLOSE, "T1", "策略'5%")));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SimTradeList;"), "1");
  // Joining with || yields NULL as soon as one column is NULL, so this one comparison also proves
  // that the listed columns are filled. Direction 4 closes a long position, hence 平昨多 together
  // with 卖 (sell), and the product rb is the contract code without its month.
  EXPECT_EQ(Scalar("SELECT tradeId || ',' || strCode || ',' || tradeDirection || ',' || price || ',' || vol || ',' || "
                   "strTradeNo || ',' || strGoodName || ',' || strCommision || ',' || strKaiPing || ',' || strBuySell "
                   "FROM SimTradeList;"),
            "7,rb2605,4,3501.25,2,T1,rb,6.00,平昨多,卖");
  EXPECT_EQ(Scalar("SELECT strOption FROM SimTradeList;"), "策略'5%");
  EXPECT_EQ(Scalar("SELECT tradeId || ',' || strCode FROM TradeCode;"), "7,rb");

  // The same trade number again: not stored, no product step.
  EXPECT_FALSE(writers.DbSaveOneTradeRecord(Fill("cu2605", DIR_LONG_OPEN, "T1", "m")));
  // The repeated number came with a cu contract on purpose: had the product step run, TradeCode
  // would hold a second row, and the count of 1 below would fail.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SimTradeList;"), "1");
  // Another contract of rb: its product is known already.
  EXPECT_TRUE(writers.DbSaveOneTradeRecord(Fill("rb2610", DIR_LONG_OPEN, "T2", "m")));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TradeCode;"), "1");
  EXPECT_TRUE(writers.DbSaveOneTradeRecord(Fill("cu2605", DIR_LONG_OPEN, "T3", "m")));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TradeCode;"), "2");
  // The template's own columns stay usable.
  EXPECT_EQ(Scalar("SELECT COUNT(Data) FROM SimTradeList;"), "3");

  // An insert the database refuses is reported as failed, leaves no open
  // transaction behind and files no product.
  ASSERT_TRUE(db.Db().ExecuteDML(
      "CREATE TRIGGER refuse BEFORE INSERT ON SimTradeList BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  // ag is a product not seen before, so a product filed in spite of the failed insert would raise
  // TradeCode above 2.
  EXPECT_FALSE(writers.DbSaveOneTradeRecord(Fill("ag2605", DIR_LONG_OPEN, "T4", "m")));
  ASSERT_TRUE(db.Db().ExecuteDML("DROP TRIGGER refuse;"));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TradeCode;"), "2");
  // The very trade that was refused now goes in under the same number. A number is thus not used
  // up by a failed insert, and no leftover transaction blocks the next one.
  EXPECT_TRUE(writers.DbSaveOneTradeRecord(Fill("ag2605", DIR_LONG_OPEN, "T4", "m")));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SimTradeList;"), "4");

  // No environment: nothing.
  switches.env = ENV_NONE;
  EXPECT_FALSE(writers.DbSaveOneTradeRecord(Fill("rb2605", DIR_LONG_OPEN, "T9", "m")));
}

TEST_F(Writers, HistoryTradesStayInMemory) {
  switches.env = ENV_HIS_SIM;
  writers.SelectEnvironment(ENV_HIS_SIM, 0, 0);
  int refreshed = 0;
  // Runs once for each trade kept, so the two saves below bring the counter to 2.
  writers.postListRefresh = [&] { ++refreshed; };
  ASSERT_TRUE(writers.DbSaveOneTradeRecord(Fill("rb2605", DIR_SHORT_CLOSE, "T1", "m")));
  TradeListClass none = Fill("rb2605", DIR_LONG_OPEN, "T2", "m");
  // A trade with strategy -1 is kept like the other one, but the filter for strategy 4 leaves it
  // out: two rows in total, one for that strategy.
  none.m_tradeVar.policyId = -1;
  ASSERT_TRUE(writers.DbSaveOneTradeRecord(none));
  const auto rows = writers.HistoryRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].strOpenClose, "平昨空");
  // Closing a short position means buying, the mirror of the long close that is stored as 卖.
  EXPECT_EQ(rows[0].strBuySell, "买");
  EXPECT_EQ(rows[0].strPrice, "3501.25");
  EXPECT_EQ(rows[0].strCommission, "6.00");
  EXPECT_EQ(rows[0].strCodeName, "名rb2605");
  EXPECT_EQ(writers.HistoryRows(4).size(), 1u);
  EXPECT_EQ(refreshed, 2);
  // The saves answered true, yet the history table stays empty: in this environment success means
  // kept in memory.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM HisTradeListPlayBack;"), "0");
}

TEST_F(Writers, OrderRequestsAndTheirServerRecords) {
  TradeVar v = MakeTradeVar();
  v.strCode = "rb2605";
  v.strCodeChName = "螺纹,2605";
  v.tradeDirection = DIR_LONG_OPEN;
  v.vol = 2;
  v.price = 3500.5;
  v.strMemo = "它's 5% | @";
  // The quarter second tells two uses apart: the report's key is cut to 1772413260, while the last
  // fields of the text keep 1772413260.25.
  v.createTime = 1772413260.25;
  switches.env = ENV_HIS_SIM;
  EXPECT_FALSE(writers.SaveOneRecordToOptionList(v));
  switches.env = ENV_REAL_SIM;
  writers.SelectEnvironment(ENV_REAL_SIM, 1, 3);
  ASSERT_TRUE(writers.SaveOneRecordToOptionList(v));
  // The database keeps the memo as typed. The full-width replacements are made for the report text
  // and not for the stored row.
  EXPECT_EQ(Scalar("SELECT strMemo FROM SimOptionList;"), "它's 5% | @");
  EXPECT_EQ(Scalar("SELECT OptionId || ',' || price || ',' || conditionType FROM SimOptionList;"), "3,3500.5,13");
  EXPECT_TRUE(published.empty());  // the real-time simulation reports nothing

  switches.env = ENV_REAL;
  writers.SelectEnvironment(ENV_REAL, 2, 5);
  ASSERT_TRUE(writers.SaveOneRecordToOptionList(v));
  // Has to be fatal, because the next line binds to the first element and an empty vector has
  // none.
  ASSERT_EQ(published.size(), 1u);
  const auto& [text, key, isNew] = published[0];
  EXPECT_TRUE(isNew);
  // Bars separate the fields, so a bar inside a text would shift the ones after it. The @ is
  // replaced as well because the notice to the trade server carries this record with @ between its
  // fields. The apostrophe in the memo stays as it is.
  EXPECT_EQ(key, 1772413260);
  // Kind 3, environment 2, key, then the 21 fields: texts quoted, commas and
  // bars inside them in their full-width forms.
  EXPECT_EQ(text,
            "3|2|1772413260|5|'rb2605'|'螺纹，2605'|3|2|3500.500|0|0|2|13|'它's 5% ｜ ＠'|0|0.000|0.000|0.000|0.000|''|''|"
            "1|1772413260.25|9");
}

TEST_F(Writers, OrderListReplies) {
  // Two blank rows to start with, so that a refused reply can be seen to leave the list alone and
  // an empty one to clear it.
  std::vector<TradeDisplayRow> list(2);
  EXPECT_FALSE(TradeRecordWriters::ParseOrderList("not json", list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(TradeRecordWriters::ParseOrderList(R"({"data": []})", list));
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(TradeRecordWriters::ParseOrderList(
      R"({"data": [{"strCode": "rb2605", "strCodeCh": "螺纹", "strDirect": "开多", "price": "3500.00", "vol": "2",
                    "strTime": "2026-03-02 09:01:00", "dCommision": "6.00", "strOp": "策略下单"},
                   "broken", 5, {"strCode": 7, "vol": "1"}]})",
      list));
  // Of the four elements, the text and the bare 5 are dropped. An object with one field of the
  // wrong type stays, with just that field left empty.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].strCodeName, "螺纹");
  EXPECT_EQ(list[0].strOpenClose, "开多");
  EXPECT_EQ(list[0].strMemo, "策略下单");
  EXPECT_EQ(list[1].strCode, "");  // a number where a text belongs
  EXPECT_EQ(list[1].strVolume, "1");
  // Readable JSON of another shape counts as an empty list: the answer is true and the old rows
  // go. Text that is not JSON, as at the top, answers false and keeps them.
  for (const char* shape : {R"([1, 2])", R"({"data": "x"})", R"({"data": {"a": 1}})"}) {
    EXPECT_TRUE(TradeRecordWriters::ParseOrderList(shape, list)) << shape;
    EXPECT_TRUE(list.empty()) << shape;
  }
  EXPECT_EQ(TradeRecordWriters::OrderListPath("u1"), "Trade/GetOrderB.ashx?AppKey=u1|||&page=1|100");
}

TEST_F(Writers, NewRecordsReachTheTradeServerOnce) {
  mqtttest::MosquittoBroker broker;
  mqtttest::TopicListener listener(broker.port(), kModelNoticeTopic);
  // A broker does not hand ordinary messages to a client that subscribes later, so publishing has
  // to wait until the listener's subscription is confirmed.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return listener.subscribed.load(); }));
  MqttTradeServer notice;
  ASSERT_TRUE(notice.Connect("127.0.0.1", broker.port()));
  // A successful Connect does not yet mean an established session, so the test waits for that
  // before it publishes.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return notice.IsConnected(); }));
  // The comparison belongs to the second branch alone: PublishNew is used as a truth value,
  // PublishCodeList returns a mosquitto code that has to be turned into one.
  TradeRecordWriters live(db, switches, contracts, [&notice](const std::string& text, int key, bool isNew) {
    return isNew ? notice.PublishNew(text, key) : notice.PublishCodeList(text, key) == MOSQ_ERR_SUCCESS;
  });
  TradeVar v = MakeTradeVar();
  v.strCode = "rb2605";
  v.tradeDirection = DIR_LONG_OPEN;
  v.vol = 1;
  v.createTime = 1772413261;
  // The real-time simulation first: had it sent anything, it would arrive first.
  switches.env = ENV_REAL_SIM;
  live.SelectEnvironment(ENV_REAL_SIM, 1, 1);
  ASSERT_TRUE(live.SaveOneRecordToOptionList(v));
  switches.env = ENV_REAL;
  live.SelectEnvironment(ENV_REAL, 2, 2);
  ASSERT_TRUE(live.SaveOneRecordToOptionList(v));
  // Delivery runs through the broker and takes time, so the test waits for the first message
  // instead of reading the list at once.
  ASSERT_TRUE(suitetest::WaitUntil([&] { return !listener.Texts().empty(); }));
  const auto texts = listener.Texts();
  ASSERT_EQ(texts.size(), 1u);
  // The record 3|2|1772413261|2|'rb2605'| appears here with its bars turned into @, behind a
  // header that has bars of its own. The comparison stops after the contract code and leaves the
  // remaining fields open.
  const std::string head = "1501|1772413261|" + CFuturesInstrumentInfo::GetUserId() + "|PC|NULL|3|3@2@1772413261@2@'rb2605'@";
  EXPECT_EQ(texts[0].substr(0, head.size()), head);
  notice.Shutdown();
}

TEST_F(Writers, TheOrderListFollowsTheServersReply) {
  suitetest::SuiteServer server;
  fs::create_directories(fs::path(server.dataDir()) / "md/user/u1");
  {
    // The inner block closes the stream, so the file is complete before the server is asked for
    // it.
    std::ofstream out(fs::path(server.dataDir()) / "md/user/u1/OrderList.json");
    out << R"({"data": [{"strCode": "rb2605", "strCodeCh": "螺纹", "strDirect": "开多", "price": "3500.00",
                        "vol": "2", "strTime": "2026-03-02 09:01:00", "dCommision": "6.00", "strOp": "策略下单"},
                       ["wrong", "shape"]]})";
  }
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  const WebFetch fetch = [](const std::string& path, std::string& reply) {
    Data_HttpGetFromServer(path, reply, SERVER_BUSINESS);
    return !reply.empty();
  };
  // Starts with three rows: a single row afterwards shows that the reply replaces the list and is
  // not appended to it.
  std::vector<TradeDisplayRow> list(3);
  writers.Trade_DownloadOrderList(list, "u1", fetch);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].strCode, "rb2605");
  EXPECT_EQ(list[0].strMemo, "策略下单");
  EXPECT_EQ(server.countRequests("/Trade/GetOrderB.ashx", "web"), 1);
  // A user without a list gets an empty one.
  writers.Trade_DownloadOrderList(list, "u2", fetch);
  // The list still held u1's row before this call, so being empty now means it was cleared and not
  // merely left unfilled.
  EXPECT_TRUE(list.empty());
}
