// The layer's start against suitesrv: the auth codes and the user's order
// list are fetched, the codes stored for the user alone, and the layer is
// left with no environment selected.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "bookkeeping/layer.h"
#include "foundation/install.h"
#include "marketdata/configrefresh.h"
#include "marketdata/contracts.h"
#include "marketdata/dataserver.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"
#include "trading/trade_db.h"
#include "../bk_fixture.h"

namespace fs = std::filesystem;
using namespace bookkeeping;

namespace {

// Writes a file below the server's data folder, making missing parent folders first. The stream is
// a temporary, so it is flushed and closed at the end of the statement and a later request reads
// the whole text.
void WriteData(const suitetest::SuiteServer& server, const std::string& relative, const std::string& text) {
  const fs::path path = fs::path(server.dataDir()) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

using bktest::Desk;

TEST(BkStart, TradeInitFetchesAuthCodesAndTheOrderList) {
  suitetest::TempInstallDir install;
  suitetest::SuiteServer server;
  fs::create_directories(install / "resource/Template");
  // The temporary install folder starts out empty, so the template database has to be put there
  // before Trade_Init opens the trade database.
  fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                install / "resource/Template/tradeData.db");
  // Trade_Init fetches from both servers, so their addresses must be set before it runs. These
  // settings belong to the process, not to the layer, and are replaced again at the end.
  Data_SetStaticFileServer("127.0.0.1", server.port("static"));
  File_SetBusinessServer("127.0.0.1", std::to_string(server.port("web")));
  CFuturesInstrumentInfo::SetUserId("bkuser", "", "", 0, "");
  WriteData(server, "www/staticfile/update/authcode.txt", "A,a,1,x\r\n");
  WriteData(server, "md/user/bkuser/OrderList.json",
            R"({"data": [{"strCode": "rb2605", "strOp": "策略下单"}, 3]})");

  Desk desk(ENV_REAL);
  // Both switches start from non-zero values so that the zeros checked after Trade_Init prove a
  // reset rather than an untouched default.
  desk.switches.runMode = 2;
  desk.switches.defaultModel = 1;
  FormulaLogClass log;
  // The log and commentary objects are handed over as raw pointers and must outlive the layer, so
  // they are declared before it.
  CommentaryClass commentary;
  bookkeeping::EntryServices s = desk.EntryServices();
  s.formulaLog = &log;
  s.commentary = &commentary;
  s.userId = [] { return CFuturesInstrumentInfo::GetUserId(); };
  Layer layer(desk.BookServices(), s);
  TradeRecordWriters writers(Trade_GetTradeDb(), desk.switches, desk.contracts, {});
  // The fetch counts as successful when any reply text arrived; the HTTP call itself is not
  // checked here.
  layer.Trade_Init(&writers, [](const std::string& path, std::string& reply) {
    Data_HttpGetFromServer(path, reply, SERVER_BUSINESS);
    return !reply.empty();
  });

  EXPECT_EQ(desk.switches.env.load(), ENV_NONE);
  EXPECT_EQ(desk.switches.runMode.load(), 0);
  EXPECT_EQ(desk.switches.defaultModel.load(), 0);
  EXPECT_TRUE(Trade_GetTradeDb().IsOpen());
  EXPECT_EQ(server.countRequests("/staticfile/update/authcode.txt", "static"), 1);
  EXPECT_EQ(server.countRequests("/Trade/GetOrderB.ashx", "web"), 1);
  struct stat st {};
  ASSERT_EQ(::stat((install / "config/testcode.bin").c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto rows = layer.OrderList();
  ASSERT_EQ(rows.size(), 1u);  // the element of another shape is skipped
  EXPECT_EQ(rows[0].strMemo, "策略下单");

  // The trade database, server addresses and user are shared by the whole process, so they are put
  // back by hand. This happens while the install folder still exists: it was declared first and is
  // destroyed last.
  log.CloseAll();
  commentary.StopThreads();
  Trade_GetTradeDb().Close();
  Data_SetStaticFileServer("", 1316);
  CFuturesInstrumentInfo::SetUserId("", "", "", 0, "");
}
