// The user's trade database and the models' parameter files: the template
// copy and its version check, model rows written, changed, read back and
// deleted, unusual names, a write failing half way, and the parameter files'
// names.
#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "foundation/install.h"
#include "trading/parfile.h"
#include "trading/tradedb.h"
#include "trading_fixture.h"

namespace fs = std::filesystem;

namespace {

// A file system layer over the default one whose writes can be made to fail
// with an I/O error after a number of them went through.
std::atomic<int> g_writesLeft{-1};  // -1: no failure
// The default file system, looked up in RegisterFailVfs and null until then. The V functions hand
// it on as the first argument in place of the layer's own object, since its methods expect to be
// called on themselves.
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_failVfs;
// One method table for every file opened through the layer. g_writesLeft therefore counts writes
// to the database and to its journal together.
sqlite3_io_methods g_failMethods;

struct FailFile {
  sqlite3_file base;
};
// SQLite allocates szOsFile bytes per open file. The layer's own sqlite3_file lies at the start of
// that block and the base file system's file begins 64 bytes in, so this offset must equal the 64
// added to szOsFile in RegisterFailVfs.
sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + 64); }

int FClose(sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); }
int FRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Inner(f)->pMethods->xRead(Inner(f), b, n, o); }
// Counts down before forwarding. With g_writesLeft at 1, the first write stores 0 and goes
// through; the next finds 0 and returns the error without touching the disk, as do those after it.
// At -1 neither branch applies and writes pass without being counted.
int FWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  int left = g_writesLeft.load();
  if (left == 0) return SQLITE_IOERR_WRITE;
  if (left > 0) g_writesLeft = left - 1;
  return Inner(f)->pMethods->xWrite(Inner(f), b, n, o);
}
int FTruncate(sqlite3_file* f, sqlite3_int64 s) { return Inner(f)->pMethods->xTruncate(Inner(f), s); }
int FSync(sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); }
int FSize(sqlite3_file* f, sqlite3_int64* s) { return Inner(f)->pMethods->xFileSize(Inner(f), s); }
int FLock(sqlite3_file* f, int l) { return Inner(f)->pMethods->xLock(Inner(f), l); }
int FUnlock(sqlite3_file* f, int l) { return Inner(f)->pMethods->xUnlock(Inner(f), l); }
int FReserved(sqlite3_file* f, int* r) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), r); }
int FControl(sqlite3_file* f, int op, void* a) { return Inner(f)->pMethods->xFileControl(Inner(f), op, a); }
int FSector(sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); }
int FDevice(sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); }

int VOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the base
  // file system has opened the inner file. Otherwise FClose would forward to a file that was never
  // opened.
  f->pMethods = nullptr;
  const int rc = g_base->xOpen(g_base, name, Inner(f), flags, outFlags);
  if (rc == SQLITE_OK && Inner(f)->pMethods) f->pMethods = &g_failMethods;
  return rc;
}
int VDelete(sqlite3_vfs*, const char* n, int s) { return g_base->xDelete(g_base, n, s); }
int VAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return g_base->xAccess(g_base, n, fl, r); }
int VFull(sqlite3_vfs*, const char* n, int size, char* out) { return g_base->xFullPathname(g_base, n, size, out); }
int VRandom(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int VSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int VTime(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int VError(sqlite3_vfs*, int n, char* out) { return g_base->xGetLastError(g_base, n, out); }

void RegisterFailVfs() {
  // The lookup has to come before the registration below. Once the layer is the default, the same
  // call would return the layer itself and each forwarder would call itself without end.
  g_base = sqlite3_vfs_find(nullptr);
  g_failMethods = sqlite3_io_methods{};
  // Version 1 tells SQLite that the table ends before the shared memory and memory mapping
  // methods, so it does not look for them and file changes go through xWrite.
  g_failMethods.iVersion = 1;
  g_failMethods.xClose = FClose;
  g_failMethods.xRead = FRead;
  g_failMethods.xWrite = FWrite;
  g_failMethods.xTruncate = FTruncate;
  g_failMethods.xSync = FSync;
  g_failMethods.xFileSize = FSize;
  g_failMethods.xLock = FLock;
  g_failMethods.xUnlock = FUnlock;
  g_failMethods.xCheckReservedLock = FReserved;
  g_failMethods.xFileControl = FControl;
  g_failMethods.xSectorSize = FSector;
  g_failMethods.xDeviceCharacteristics = FDevice;
  g_failVfs = sqlite3_vfs{};
  g_failVfs.iVersion = 1;
  // Room for the layer's 64 bytes plus whatever the base file system needs for its own file.
  g_failVfs.szOsFile = 64 + g_base->szOsFile;
  g_failVfs.mxPathname = g_base->mxPathname;
  g_failVfs.zName = "failwrite";
  g_failVfs.xOpen = VOpen;
  g_failVfs.xDelete = VDelete;
  g_failVfs.xAccess = VAccess;
  g_failVfs.xFullPathname = VFull;
  g_failVfs.xRandomness = VRandom;
  g_failVfs.xSleep = VSleep;
  g_failVfs.xCurrentTime = VTime;
  g_failVfs.xGetLastError = VError;
  // The 1 makes the layer the default, so a database opened without naming a file system goes
  // through it. Connections opened earlier keep the one they started with.
  sqlite3_vfs_register(&g_failVfs, 1);
}

class TradeDb : public TradingTest {
 protected:
  void SetUp() override {
    TradingTest::SetUp();
    Trade_GetTradeDb().Close();  // a trading start of an earlier test may have opened one
    // DbInit builds a missing user database from this template, so it must be in the test's
    // installation before a test calls it.
    fs::create_directories(install / "resource/Template");
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                  install / "resource/Template/tradeData.db");
    tradeEnv = ENV_REAL_SIM;
    // rb moves in steps of 0.2.
    File_Init(&File_TerminalDataFiles());
    // The tick of 0.2 is what turns a stored addJump of 3 into the price 0.6 when a model row is
    // read back.
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "0.2",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    install.write("update/OneYearGoods.json",
                  R"({"alldata":[{"hy":"rb2505","starttime":1715788800,"endtime":1747238400}]})");
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::OneYearGoodsInit();
    CFuturesInstrumentInfo::SetGoodsReady(true);
  }
  void TearDown() override {
    // The database object is shared by the whole process. It is closed before the base class tears
    // down, so that it holds no file of this installation and the next test starts with it closed.
    Trade_GetTradeDb().Close();
    TradingTest::TearDown();
  }
  // The start time tells apart rows of the same strategy name, so tests that save several models
  // give each its own. The cycle unit is left at its default, which shows as 60 in the parameter
  // file names.
  static AutoTradeParam Model(const std::string& name, std::int64_t start) {
    AutoTradeParam p;
    p.strPolicyModel = name;
    p.strCode = "rb2505";
    p.strCodeName = "螺纹钢2505";
    p.nCycle = 5;
    p.startTime = start;
    p.strPolicyVar = "5/20";
    return p;
  }
  // An empty name reads the models of all strategies in the environment; any other name reads only
  // the rows stored under exactly that name.
  static std::vector<AutoTradeParam> Rows(int env = ENV_REAL_SIM, const std::string& name = "") {
    std::vector<AutoTradeParam> out;
    Trade_GetTradeDb().ReadAllModalOption(env, name, out);
    return out;
  }
  // Runs one query on a database file outside the trade database object.
  std::string Scalar(const std::string& file, const std::string& sql) {
    // A connection of its own, so the result shows what is in the file and not what the trade
    // database object holds. A missing file does not show as an error: SQLite creates an empty
    // database, the query fails to prepare and the result is an empty string.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open((install / file).c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // An update also runs here: its single step carries it out and returns SQLITE_DONE instead
      // of a row, so the result stays empty. The text belongs to the statement and is copied
      // before the finalize below frees it.
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return out;
  }
};

TEST_F(TradeDb, AMissingFileBecomesTheTemplateWithATradeIdPerEnvironment) {
  ASSERT_FALSE(install.exists("system/user/tradeData.db"));
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  EXPECT_TRUE(install.exists("system/user/tradeData.db"));
  // The trade ids equal the environment numbers 0, 1 and 2, both in a new file and after reopening
  // it.
  for (int env = 0; env < 3; ++env) EXPECT_EQ(Trade_GetTradeDb().Get_TradeId_From_TradeListInfo(env), env);
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select group_concat(tradeId||':'||HisOrReal) from TradeListInfo"),
            "0:0,1:1,2:2");
  // A second start reads the same ids back.
  Trade_GetTradeDb().Close();
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  for (int env = 0; env < 3; ++env) EXPECT_EQ(Trade_GetTradeDb().Get_TradeId_From_TradeListInfo(env), env);
  // Still three rows: the second start found the ids and added none.
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select count(*) from TradeListInfo"), "3");
}

TEST_F(TradeDb, AnotherVersionIsKeptAsABackupBeforeTheTemplateReplacesIt) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("老策略", 1700000000), true));
  // Closed before the version is changed through another connection, so that CheckDbValidate has
  // to read it from the file.
  Trade_GetTradeDb().Close();
  Scalar("system/user/tradeData.db", "update DbInfo set Version='0.9/../x'");
  ASSERT_EQ(Scalar("system/user/tradeData.db", "select Version from DbInfo"), "0.9/../x");
  EXPECT_TRUE(Trade_GetTradeDb().CheckDbValidate(""));
  // The version becomes part of the backup's name with its slashes turned into underscores:
  // 0.9/../x gives 0.9_.._x, which keeps the backup beside the database.
  const std::string backup = "system/user/tradeData.db.0.9_.._x.bak";
  ASSERT_TRUE(install.exists(backup));
  EXPECT_EQ(Scalar(backup, "select strPolicyModel from ModalOption"), "老策略");
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select count(*) from ModalOption"), "0");
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select Version from DbInfo"), "1.0");
  // The same version is left alone.
  Trade_GetTradeDb().Close();
  // False means that nothing was replaced; true above meant that the template took the file's
  // place.
  EXPECT_FALSE(Trade_GetTradeDb().CheckDbValidate(""));
}

TEST_F(TradeDb, ModelRowsAreStoredChangedReadBackAndDeletedByStartTime) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  // Same name, code and environment, 60 seconds apart: only the start time can tell which row a
  // change or a deletion means.
  AutoTradeParam a = Model("均线", 1700000000), b = Model("均线", 1700000060);
  a.addJump = 3;
  a.dAddPrice = 99;  // not stored: the ticks are
  b.nCycle = 15;
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(a, true));
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(b, true));
  std::vector<AutoTradeParam> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].addJump, 3);
  EXPECT_NEAR(rows[0].dAddPrice, 0.6, 1e-9);  // 3 ticks of 0.2
  EXPECT_EQ(rows[0].startTime, 1700000000);
  EXPECT_EQ(rows[0].strCodeName, "螺纹钢2505");
  EXPECT_EQ(rows[0].strPolicyVar, "5/20");
  EXPECT_EQ(rows[1].nCycle, 15);

  a.nModalLongPosition = 4;
  a.nModalTotalPosition = 4;
  a.dModalLongPositionAvgPrice = 512.5;
  a.nLogicShortPosition = 2;
  ASSERT_TRUE(Trade_GetTradeDb().ModifyOneModalPosition(a));
  // Set after the position write, so the 7 read back below can only have been stored by
  // ModifyOneModalData.
  a.nMaxPosition = 7;
  ASSERT_TRUE(Trade_GetTradeDb().ModifyOneModalData(a));
  rows = Rows();
  EXPECT_EQ(rows[0].nModalLongPosition, 4);
  EXPECT_DOUBLE_EQ(rows[0].dModalLongPositionAvgPrice, 512.5);
  EXPECT_EQ(rows[0].nLogicShortPosition, 2);
  EXPECT_EQ(rows[0].nMaxPosition, 7);
  EXPECT_EQ(rows[1].nModalLongPosition, 0);  // the other start time is another row
  EXPECT_EQ(rows[1].nMaxPosition, 10);
  EXPECT_TRUE(Rows(ENV_REAL).empty());

  // History playback stores nothing.
  tradeEnv = ENV_HIS_SIM;
  a.nModalLongPosition = 9;
  EXPECT_FALSE(Trade_GetTradeDb().ModifyOneModalPosition(a));
  EXPECT_FALSE(Trade_GetTradeDb().ModifyOneModalData(a));
  tradeEnv = ENV_REAL_SIM;
  // The row keeps the 4 stored earlier, although the object in memory now says 9.
  EXPECT_EQ(Rows()[0].nModalLongPosition, 4);

  ASSERT_TRUE(Trade_GetTradeDb().DelOneModalOption(b, false));
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].startTime, 1700000000);
  // The object still carries the position 9 while its row holds 4, and the row is found all the
  // same: positions take no part in the match.
  ASSERT_TRUE(Trade_DelModalOption(a));
  EXPECT_TRUE(Rows().empty());
}

TEST_F(TradeDb, NamesWithQuotesAndStatementsAreStoredAndFoundAsTheyAre) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  // The second name would end the string literal and drop the table if it were pasted into the
  // statement text. The three rows counted at the end show that the table is still there.
  const std::string names[] = {"Tom's MA", "x'); DROP TABLE ModalOption; --", "引号\"策略"};
  std::int64_t start = 1700000000;
  for (const std::string& name : names)
    ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model(name, start++), true)) << name;
  for (const std::string& name : names) {
    const auto rows = Rows(ENV_REAL_SIM, name);
    ASSERT_EQ(rows.size(), 1u) << name;
    EXPECT_EQ(rows[0].strPolicyModel, name);
  }
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(TradeDb, ASaveFailingHalfWayLeavesTheEarlierRowsWhole) {
  // Before DbInit, because the connection has to be opened through the layer for its writes to
  // fail later.
  RegisterFailVfs();
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("一", 1700000000), true));
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("二", 1700000001), true));
  g_writesLeft = 1;  // the journal's first write goes through, the rest fail
  EXPECT_FALSE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("三", 1700000002), true));
  // Writes are allowed again before the close, so that cleaning up after the failed save is not
  // itself made to fail.
  g_writesLeft = -1;
  Trade_GetTradeDb().Close();
  // Only after the close, since the open connection still uses the layer's methods. The earlier
  // default then takes over again, and the reopening below reads the file without the layer.
  sqlite3_vfs_unregister(&g_failVfs);
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].strPolicyModel, "一");
  EXPECT_EQ(rows[1].strPolicyModel, "二");
  EXPECT_EQ(rows[1].startTime, 1700000001);
  EXPECT_EQ(Trade_GetTradeDb().Db().CheckIntegrity(), 0);
}

TEST_F(TradeDb, ModelsEqualInStrategyCodeCycleAndUnitShareAParameterFile) {
  AutoTradeParam a = Model("均线", 1), b = Model("均线", 2);
  a.strPolicyVar = "5/20";
  b.strPolicyVar = "8/30";
  ASSERT_EQ(ParameterFile("u1", a).Path(), "system/user/u1/均线_rb2505_5_60.par");
  ASSERT_TRUE(ParameterFile("u1", a).Write());
  ASSERT_TRUE(ParameterFile("u1", b).Write());
  // The variables and the start time are not part of the file name, so writing b replaced what a
  // had written, and a reads 8/30 in place of its own 5/20.
  EXPECT_EQ(ParameterFile("u1", a).ReadText(), "8/30");
  // Any difference of the four gives another file.
  AutoTradeParam c = a, d = a, e = a, f = a;
  c.strPolicyModel = "突破";
  d.strCode = "hc2505";
  e.nCycle = 1;
  f.emCycleType = 3600;
  // Each copy differs from a in just one of the four parts, so each part is shown to count by
  // itself.
  for (AutoTradeParam* other : {&c, &d, &e, &f}) {
    other->strPolicyVar = "1/2";
    EXPECT_NE(ParameterFile("u1", *other).Path(), ParameterFile("u1", a).Path());
    ASSERT_TRUE(ParameterFile("u1", *other).Write());
  }
  EXPECT_EQ(ParameterFile("u1", a).ReadText(), "8/30");
  EXPECT_EQ(ParameterFile("u1", e).ReadText(), "1/2");
  AutoTradeParam missing = a;
  missing.nCycle = 99;
  // A parameter file that was never written reads as empty text.
  EXPECT_EQ(ParameterFile("u1", missing).ReadText(), "");
}

TEST_F(TradeDb, NamesThatWouldLeaveTheUsersFolderGiveNoParameterFile) {
  struct Case {
    const char* user;
    const char* model;
    const char* code;
  };
  // User, model and code each go into the path, so each is tried with a bad value. Both kinds of
  // slash are refused, and so is a user or model that is only two dots.
  const Case cases[] = {{"u1", "../../evil", "rb2505"}, {"u1", "a/b", "rb2505"}, {"u1", "ma", "../rb"},
                        {"u1", "ma", "rb\\2505"},       {"..", "ma", "rb2505"},   {"u1", "..", "rb2505"}};
  for (const Case& c : cases) {
    AutoTradeParam p = Model(c.model, 1);
    p.strCode = c.code;
    const ParameterFile file(c.user, p);
    EXPECT_EQ(file.Path(), "") << c.user << " " << c.model << " " << c.code;
    EXPECT_FALSE(file.Write());
  }
  EXPECT_FALSE(install.exists("evil_rb2505_5_60.par"));
  // Where the first case would have ended up: two levels above system/user/u1 is system.
  EXPECT_FALSE(install.exists("system/evil_rb2505_5_60.par"));
  // No folder was created for a refused name either. This holds only because the test does not
  // call DbInit, which would put the database into system/user.
  EXPECT_FALSE(fs::exists(install / "system/user"));
}

}  // namespace
