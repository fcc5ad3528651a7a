// The user's trade database and the models' parameter files: the template
// copy and its version check, model rows written, changed, read back and
// deleted, unusual names, a write failing half way, and the parameter files'
// names.
#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "foundation/install.h"
#include "foundation/timeutil.h"
#include "trading/par_file.h"
#include "trading/trade_db.h"
#include "trading/trade_window.h"
#include "trading_fixture.h"
#include "testing/write_faults.h"

namespace fs = std::filesystem;

namespace {

// A file system layer over the default one whose writes can be made to fail
// with an I/O error after a number of them went through.
std::atomic<int> g_writesLeft{-1};  // -1: no failure
// The default layer, set by RegisterFailVfs. Every forwarding function below goes through it, so
// it must be set before a file is opened through g_failVfs.
sqlite3_vfs* g_base = nullptr;
// SQLite keeps the pointer it is given at registration and makes no copy, so this object has
// static storage.
sqlite3_vfs g_failVfs;
sqlite3_io_methods g_failMethods;

struct FailFile {
  sqlite3_file base;
};
// SQLite allocates one block per open file. The first 64 bytes hold the wrapper's own
// sqlite3_file, and the base layer's larger file structure starts at byte 64. The same 64 is added
// to szOsFile in RegisterFailVfs, and the two must change together.
sqlite3_file* Inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + 64); }

// This and the other forwarders pass Inner(f) and not f, because the base layer casts the pointer
// to its own file structure.
int FClose(sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); }
int FRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Inner(f)->pMethods->xRead(Inner(f), b, n, o); }
// Counts down to the failure. With -1 each write passes; with 1 the first write passes and sets
// the counter to 0, and the second returns SQLITE_IOERR_WRITE. The counter then stays at 0, so
// writes go on failing until a test sets it back. It is shared by every open file, journal and
// database alike.
int FWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  int left = g_writesLeft.load();
  if (left == 0) return SQLITE_IOERR_WRITE;
  if (left > 0) g_writesLeft = left - 1;
  return Inner(f)->pMethods->xWrite(Inner(f), b, n, o);
}
// Truncating, syncing and locking are not counted, so they still reach the base layer while writes
// are failing.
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
  // SQLite calls xClose on a handle whose pMethods is set, even after a failed open. It stays null
  // until the base open has succeeded, because FClose would otherwise go through an inner file
  // that has no methods.
  f->pMethods = nullptr;
  const int rc = g_base->xOpen(g_base, name, Inner(f), flags, outFlags);
  if (rc == SQLITE_OK && Inner(f)->pMethods) f->pMethods = &g_failMethods;
  return rc;
}
// The path functions hand over g_base in place of the layer they were called with, since a layer
// may read fields of its own object, such as pAppData, which the wrapper leaves null.
int VDelete(sqlite3_vfs*, const char* n, int s) { return g_base->xDelete(g_base, n, s); }
int VAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return g_base->xAccess(g_base, n, fl, r); }
int VFull(sqlite3_vfs*, const char* n, int size, char* out) { return g_base->xFullPathname(g_base, n, size, out); }
int VRandom(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int VSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int VTime(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int VError(sqlite3_vfs*, int n, char* out) { return g_base->xGetLastError(g_base, n, out); }

// Must run before the database is opened, because a connection picks its layer when it opens. The
// test that calls it has to unregister the layer again.
void RegisterFailVfs() {
  // A null name asks for the current default. If the wrapper were still registered as the default,
  // g_base would point to the wrapper itself and each call would recurse without end.
  g_base = sqlite3_vfs_find(nullptr);
  g_failMethods = sqlite3_io_methods{};
  // Version 1 tells SQLite that the table ends before the shared memory and memory mapping
  // methods, so it does not look for them and changes to the file go through FWrite.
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
  // This is the number of bytes SQLite allocates per handle. Without the base layer's share on top
  // of the 64, its open would write past the end of the block.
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
  // The 1 makes this the default layer, so connections opened without naming a layer use it.
  sqlite3_vfs_register(&g_failVfs, 1);
}

// Gives each test an install folder with the database template and one known instrument. The
// database itself is not opened here: each test calls DbInit when its files are ready, and some
// tests need it closed or never opened.
class TradeDb : public TradingTest {
 protected:
  void SetUp() override {
    TradingTest::SetUp();
    Trade_GetTradeDb().Close();  // a trading start of an earlier test may have opened one
    fs::create_directories(install / "resource/Template");
    // Only the template is put in place; the user's own file under system/user is left for DbInit
    // to make.
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/tradeData.db",
                  install / "resource/Template/tradeData.db");
    // Saving takes the environment from this global and not from an argument, so tests that switch
    // it put it back before they go on.
    tradeEnv = ENV_REAL_SIM;
    // rb moves in steps of 0.2.
    File_Init(&File_TerminalDataFiles());
    // The minchange of 0.2 turns a stored number of ticks into a price: an addJump of 3 is read
    // back as a dAddPrice of 0.6.
    install.write("update/Instrument.json", R"json({"SHFE": {"name": "上海商品", "instrument": {
        "rb": {"othername": "螺纹钢", "ZL": "rb2505", "valid_instrument": ["rb2505"], "minchange": "0.2",
               "unitworth": "10", "starttime": "21:00", "endtime": "15:00"}}}})json");
    install.write("update/OneYearGoods.json",
                  R"({"alldata":[{"hy":"rb2505","starttime":1715788800,"endtime":1747238400}]})");
    // The loaders read the two files written above, so they come after them, and the ready flag is
    // raised last.
    CFuturesInstrumentInfo::GetAndResolveGoods();
    CFuturesInstrumentInfo::CalGoodsAndExchangeData();
    CFuturesInstrumentInfo::OneYearGoodsInit();
    CFuturesInstrumentInfo::SetGoodsReady(true);
  }
  void TearDown() override {
    // The database object is shared by all tests, so its connection to this test's file must not
    // be left open for the next one.
    Trade_GetTradeDb().Close();
    TradingTest::TearDown();
  }
  // Fields not set here keep the defaults of AutoTradeParam, and tests count on some of them: a
  // nMaxPosition of 10 and the 60 at the end of the parameter file's name.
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
  // An empty name reads every strategy of the environment. The result of the call is dropped, so a
  // refused read looks the same as an empty table.
  static std::vector<AutoTradeParam> Rows(int env = ENV_REAL_SIM, const std::string& name = "") {
    std::vector<AutoTradeParam> out;
    Trade_GetTradeDb().ReadAllModalOption(env, name, out);
    return out;
  }
  // Runs one query on a database file outside the trade database object.
  std::string Scalar(const std::string& file, const std::string& sql) {
    // A second connection sees what has been committed to the file, not what the database object
    // holds in memory. sqlite3_open also creates a file that is missing, which one test uses to
    // build an older database.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open((install / file).c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      // Only the first statement of the text is prepared, so each call runs one. An update or
      // insert is carried out by the single step but yields no row, and the result stays empty, as
      // it does on an SQL error.
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The statement goes first because sqlite3_close refuses to close a connection that still
      // has one. Finalizing null does nothing, and the handle needs closing even when the open
      // failed.
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
};

TEST_F(TradeDb, AMissingFileBecomesTheTemplateWithATradeIdPerEnvironment) {
  ASSERT_FALSE(install.exists("system/user/tradeData.db"));
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  EXPECT_TRUE(install.exists("system/user/tradeData.db"));
  // In a new file each environment gets the id equal to its own number, 0 to 2.
  for (int env = 0; env < 3; ++env) EXPECT_EQ(Trade_GetTradeDb().Get_TradeId_From_TradeListInfo(env), env);
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select group_concat(tradeId||':'||HisOrReal) from TradeListInfo"),
            "0:0,1:1,2:2");
  // A second start reads the same ids back.
  Trade_GetTradeDb().Close();
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  for (int env = 0; env < 3; ++env) EXPECT_EQ(Trade_GetTradeDb().Get_TradeId_From_TradeListInfo(env), env);
  // Still three rows, so the second start looked the ids up and did not insert new ones.
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select count(*) from TradeListInfo"), "3");
}

TEST_F(TradeDb, AnotherVersionIsKeptAsABackupBeforeTheTemplateReplacesIt) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("老策略", 1700000000), true));
  // The file is about to be changed through another connection and then replaced, so the object
  // lets go of it first.
  Trade_GetTradeDb().Close();
  // The version text becomes part of the backup's file name, so this one contains separators and a
  // parent step.
  Scalar("system/user/tradeData.db", "update DbInfo set Version='0.9/../x'");
  ASSERT_EQ(Scalar("system/user/tradeData.db", "select Version from DbInfo"), "0.9/../x");
  // Returns true when the file was replaced by the template, and false when the version already
  // matched.
  EXPECT_TRUE(Trade_GetTradeDb().CheckDbValidate(""));
  // Each slash of the version turned into an underscore, 0.9/../x into 0.9_.._x, which keeps the
  // backup next to the database.
  const std::string backup = "system/user/tradeData.db.0.9_.._x.bak";
  ASSERT_TRUE(install.exists(backup));
  EXPECT_EQ(Scalar(backup, "select strPolicyModel from ModalOption"), "老策略");
  // The old strategy is not carried over: it is found in the backup alone, and the new file starts
  // with the template's empty table.
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select count(*) from ModalOption"), "0");
  EXPECT_EQ(Scalar("system/user/tradeData.db", "select Version from DbInfo"), "1.0");
  // The same version is left alone.
  Trade_GetTradeDb().Close();
  EXPECT_FALSE(Trade_GetTradeDb().CheckDbValidate(""));
}

TEST_F(TradeDb, ModelRowsAreStoredChangedReadBackAndDeletedByStartTime) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  // Same strategy, code and environment, with start times 60 seconds apart. The start time is all
  // that tells the two rows apart when one of them is changed or deleted.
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
  a.nMaxPosition = 7;
  ASSERT_TRUE(Trade_GetTradeDb().ModifyOneModalData(a));
  rows = Rows();
  EXPECT_EQ(rows[0].nModalLongPosition, 4);
  EXPECT_DOUBLE_EQ(rows[0].dModalLongPositionAvgPrice, 512.5);
  EXPECT_EQ(rows[0].nLogicShortPosition, 2);
  EXPECT_EQ(rows[0].nMaxPosition, 7);
  EXPECT_EQ(rows[1].nModalLongPosition, 0);  // the other start time is another row
  // The default of AutoTradeParam, which Model leaves alone; the 7 went to the first row only.
  EXPECT_EQ(rows[1].nMaxPosition, 10);
  // Rows carry the environment they were saved in, so the real account sees neither of these.
  EXPECT_TRUE(Rows(ENV_REAL).empty());

  // History playback stores nothing.
  tradeEnv = ENV_HIS_SIM;
  a.nModalLongPosition = 9;
  EXPECT_FALSE(Trade_GetTradeDb().ModifyOneModalPosition(a));
  EXPECT_FALSE(Trade_GetTradeDb().ModifyOneModalData(a));
  tradeEnv = ENV_REAL_SIM;
  // The stored 4 is unchanged, although the object now says 9.
  EXPECT_EQ(Rows()[0].nModalLongPosition, 4);

  ASSERT_TRUE(Trade_GetTradeDb().DelOneModalOption(b, false));
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  // The row with the same strategy name but the other start time survives.
  EXPECT_EQ(rows[0].startTime, 1700000000);
  // By now the object says 9 where the row says 4, so the row has to be found by its key and not
  // by comparing contents.
  ASSERT_TRUE(Trade_DelModalOption(a));
  EXPECT_TRUE(Rows().empty());
}

TEST_F(TradeDb, TheWindowsReadEveryStrategyOfOneEnvironmentAppendedInSavedOrder) {
  std::vector<AutoTradeParam> out(1);  // what the caller had stays in front
  EXPECT_EQ(Trade_ReadAllModalOption(out, ENV_REAL_SIM), 0);  // not open yet
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("乙", 1700000000), true));
  // Switched only for the next save, so that one row belongs to the other environment and must be
  // missing from the first list.
  tradeEnv = ENV_REAL;
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("实盘", 1700000030), true));
  tradeEnv = ENV_REAL_SIM;
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("甲", 1700000060), true));
  // The result counts the rows added by this call, 2, and not the length of the list, which is 3
  // with the caller's own entry.
  ASSERT_EQ(Trade_ReadAllModalOption(out, ENV_REAL_SIM), 2);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].strPolicyModel, "");
  EXPECT_EQ(out[1].strPolicyModel, "乙");
  EXPECT_EQ(out[2].strPolicyModel, "甲");
  std::vector<AutoTradeParam> real;
  ASSERT_EQ(Trade_ReadAllModalOption(real, ENV_REAL), 1);
  EXPECT_EQ(real[0].strPolicyModel, "实盘");
  EXPECT_EQ(real[0].startTime, 1700000030);
}

TEST_F(TradeDb, NamesWithQuotesAndStatementsAreStoredAndFoundAsTheyAre) {
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  // Pasted into the SQL text, the first name would break the statement at its quote and the second
  // would end it and drop the table. They come through whole only if names are passed as values.
  const std::string names[] = {"Tom's MA", "x'); DROP TABLE ModalOption; --", "引号\"策略"};
  std::int64_t start = 1700000000;
  for (const std::string& name : names)
    ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model(name, start++), true)) << name;
  for (const std::string& name : names) {
    const auto rows = Rows(ENV_REAL_SIM, name);
    ASSERT_EQ(rows.size(), 1u) << name;
    EXPECT_EQ(rows[0].strPolicyModel, name);
  }
  // All three rows are there, so the table itself has survived too.
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(TradeDb, ASaveFailingHalfWayLeavesTheEarlierRowsWhole) {
  // Comes before DbInit so that the connection opened there is bound to the failing layer.
  RegisterFailVfs();
  ASSERT_TRUE(Trade_GetTradeDb().DbInit());
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("一", 1700000000), true));
  ASSERT_TRUE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("二", 1700000001), true));
  g_writesLeft = 1;  // the journal's first write goes through, the rest fail
  EXPECT_FALSE(Trade_GetTradeDb().SaveOneRecordToModalOption(Model("三", 1700000002), true));
  g_writesLeft = -1;
  // The connection is closed while the layer is still registered, since its file handles call into
  // it. Unregistering then brings the ordinary layer back as the default for the DbInit below.
  Trade_GetTradeDb().Close();
  sqlite3_vfs_unregister(&g_failVfs);
  // Reading through a new connection shows what is really in the file: SQLite rolls back a journal
  // left by a broken write before it lets anyone read.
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
  // The parts are strategy, code, cycle and cycle unit, joined by underscores. The 60 is the
  // default unit, as Model does not set one.
  ASSERT_EQ(ParameterFile("u1", a).Path(), "system/user/u1/均线_rb2505_5_60.par");
  ASSERT_TRUE(ParameterFile("u1", a).Write());
  ASSERT_TRUE(ParameterFile("u1", b).Write());
  // The two models differ only in start time and parameters, which are not in the name, so the
  // second write replaced the first one's 5/20.
  EXPECT_EQ(ParameterFile("u1", a).ReadText(), "8/30");
  // Any difference of the four gives another file.
  AutoTradeParam c = a, d = a, e = a, f = a;
  c.strPolicyModel = "突破";
  d.strCode = "hc2505";
  e.nCycle = 1;
  f.emCycleType = 3600;
  // Each of the four changes one part of the name, for example 均线_rb2505_1_60.par for e and
  // 均线_rb2505_5_3600.par for f.
  for (AutoTradeParam* other : {&c, &d, &e, &f}) {
    other->strPolicyVar = "1/2";
    EXPECT_NE(ParameterFile("u1", *other).Path(), ParameterFile("u1", a).Path());
    ASSERT_TRUE(ParameterFile("u1", *other).Write());
  }
  // The writes of the other four left this file as it was.
  EXPECT_EQ(ParameterFile("u1", a).ReadText(), "8/30");
  EXPECT_EQ(ParameterFile("u1", e).ReadText(), "1/2");
  AutoTradeParam missing = a;
  missing.nCycle = 99;
  // A file that does not exist reads as empty text and not as an error.
  EXPECT_EQ(ParameterFile("u1", missing).ReadText(), "");
}

TEST_F(TradeDb, AParameterFileCutOffAnywhereIsTheEarlierOne) {
  AutoTradeParam a = Model("均线", 1);
  a.strPolicyVar = "5/20";
  ASSERT_TRUE(ParameterFile("u1", a).Write());
  // The new text is longer than the old one, so a file cut off while being overwritten would match
  // neither.
  a.strPolicyVar = "8/30/2";
  suitetest::RunWriteFaults({[&] { return ParameterFile("u1", a).Write(); },
                             {File_GetInstallDir() + ParameterFile("u1", a).Path()}});
  // After the faults the last write has gone through, so the new text is in place.
  EXPECT_EQ(ParameterFile("u1", a).ReadText(), "8/30/2");
}

TEST_F(TradeDb, NamesThatWouldLeaveTheUsersFolderGiveNoParameterFile) {
  struct Case {
    const char* user;
    const char* model;
    const char* code;
  };
  // User, strategy and code each become part of the path, so each is tried: a parent step or a
  // slash inside the strategy or the code, a backslash, and a bare ".." as user and as strategy.
  const Case cases[] = {{"u1", "../../evil", "rb2505"}, {"u1", "a/b", "rb2505"}, {"u1", "ma", "../rb"},
                        {"u1", "ma", "rb\\2505"},       {"..", "ma", "rb2505"},   {"u1", "..", "rb2505"}};
  for (const Case& c : cases) {
    AutoTradeParam p = Model(c.model, 1);
    p.strCode = c.code;
    const ParameterFile file(c.user, p);
    // The refusal shows as an empty path, and Write then returns false.
    EXPECT_EQ(file.Path(), "") << c.user << " " << c.model << " " << c.code;
    EXPECT_FALSE(file.Write());
  }
  // These are the places "../../evil" would climb to: system when counted from the user's folder
  // system/user/u1, the install folder when counted from system/user.
  EXPECT_FALSE(install.exists("evil_rb2505_5_60.par"));
  EXPECT_FALSE(install.exists("system/evil_rb2505_5_60.par"));
  // Not even the folder is made. The test never calls DbInit, which would create it for the
  // database.
  EXPECT_FALSE(fs::exists(install / "system/user"));
}

}  // namespace

// --- the user's evaluation database: saved records and configurations ---

class EvaluationRecords : public TradeDb {
 protected:
  // Relative to the install folder, as Scalar expects it.
  static constexpr const char* kFile = "system/user/evaluationdb.db";
  void SetUp() override {
    // The base fixture comes first: it closes the shared database object and sets up the
    // instrument.
    TradeDb::SetUp();
    fs::create_directories(install / "system/user");
    // The evaluation database has to be copied here because DbInit does not create it; when the
    // file is missing, DbInit leaves this part closed.
    fs::copy_file(fs::path(suitetest::BuiltSuiteDir()) / "resource/Template/evaluationdb.db", install / kFile);
  }
  static TradeDbClass& Db() { return Trade_GetTradeDb(); }
  // The figures are texts with their units, and they agree with each other: 1800 won less 500 lost
  // is 1300, less 65.50 in fees is 1234.50, which is the final money less the initial 100000. Over
  // 4 days that is 308.63 a day, over 6 trades 205.75 each, and 4 wins out of 6 give 66.67 %.
  static HisDataRecord Record(const std::string& name, const std::string& start) {
    HisDataRecord r;
    r.strFormulaName = name;
    r.strCode = "rb2505";
    r.strCycle = "5 分钟";
    r.strTimeZone = "2025-03-03 至 2025-03-07";
    r.strMaxProfit = "12.50 %";
    r.strDynOrStatic = "K线";
    r.strStartTime = start;
    r.strInitMoney = "100000.00 RMB";
    r.strFinalMoney = "101234.50 RMB";
    r.strGoodsPL = "1300.00 RMB";
    r.strPoundage = "65.50 RMB";
    r.strTradeDayNum = "4 天";
    r.strTradeTimeNum = "6 次";
    r.strTradeHandNum = "6 手";
    r.strTotalTurnover = "2100000.00 RMB";
    r.strProfitPenNum = "4 笔";
    r.strLossPenNum = "2 笔";
    r.strWinRate = "66.67 %";
    r.strProfitMoney = "1800.00 RMB";
    r.strLossMoney = "-500.00 RMB";
    r.strPLRate = "1.80 : 1";
    r.strSharpeRatio = "1.01";
    r.strDayPL = "308.63 /天";
    r.strPenPL = "205.75 /笔";
    r.strYearYR = "90.12 %";
    r.strTotalYR = "1.23 %";
    r.strMaxSingleProfit = "700.00 RMB";
    r.strMaxSingleLoss = "-300.00 RMB";
    r.strMaxSerBackprobe = "0.40 %";
    r.strMaxBackprobeMoney = "400.00 RMB";  // not stored
    r.strMaxSpTS = "2025-03-04 10:00:00";
    r.strMaxSpTE = "2025-03-05 14:00:00";
    r.strMaxSerProfit = "1.10 %";
    r.strMaxPosHandNum = "1 手";
    r.strMaxPosRatio = "7.00 %";
    r.strMaxCapital = "101500.00 RMB";
    r.strMinCapital = "99600.00 RMB";
    r.strReserved1 = "252.50";
    return r;
  }
  static std::vector<HisDataRecord> All() {
    std::vector<HisDataRecord> out;
    // The three "全部" texts and the empty start time each switch their filter off.
    Db().ReadHisDataList(out, "全部策略", "全部合约", "全部周期", "");
    return out;
  }
  // Goes through a connection of its own while the database object may still be open, so it sees
  // only what that object has committed.
  std::string Eval(const std::string& sql) { return Scalar(kFile, sql); }
};

TEST_F(EvaluationRecords, EveryTableKeepsItsColumnsInTheirOrder) {
  const std::pair<const char*, const char*> tables[] = {
      {"HisDataList",
       "id,strFormulaName,strCode,strCycle,strTimeZone,strMaxProfit,strDynOrStatic,strStartTime,strInitMoney,"
       "strFinalMoney,strGoodsPL,strPoundage,strTradeDayNum,strTradeTimeNum,strTradeHandNum,strTotalTurnover,"
       "strProfitPenNum,strLossPenNum,strWinRate,strProfitMoney,strLossMoney,strPLRate,strSharpeRatio,strDayPL,"
       "strPenPL,strYearYR,strTotalYR,strMaxSingleProfit,strMaxSingleLoss,strMaxSerBackprobe,strMaxSerProfit,"
       "strMaxPosHandNum,strMaxPosRatio,strMaxCapital,strMinCapital,strMaxSpTS,strMaxSpTE,strReserved1"},
      {"HisTradeList", "hisDataId,strBuySell,strKaiping,price,vol,strTradeTime,profitLoss,profitLossMoney,strFee"},
      {"HisProfitAndLossCurve", "hisDataId,tradeTime,profitLoss"},
      {"EvaluationOptionName", "optionId,optionName,optionCreateTime"},
      {"EvaluationOption",
       "id,optionId,strCode,strCodeName,strPolicyModel,nCycle,hrType,emCycleType,emTradeMode,emBuyType,nBuyNum,"
       "dAddPrice,nCancelOrder,emRepeat,nRepeatNum,nMaxPosition,startTime,isSetData,tradeDate1,tradeDate2,"
       "isSetTradeTime,tradeTime1,tradeTime2,isSetFilterTime1,filterTime1,filterTime2,isSetFilterTime2,filterTime3,"
       "filterTime4,isSetFilterTime3,filterTime5,filterTime6,isCloseEveryDay,sellTime,isCloseEndDay,endCloseTime,"
       "nDevPriceRatio,ModalLongPosition,ModalShortPosition,ModalTotalPosition,ModalLongPositionAvgPrice,"
       "ModalShortPositionAvgPrice,nSameDirectionPosition"},
  };
  // The inner select sorts by cid before the names are joined, so a column that was moved fails
  // the comparison just like one added or dropped. The test reads the copied file directly and
  // does not call DbInit.
  for (const auto& [table, columns] : tables)
    EXPECT_EQ(Eval(std::string("select group_concat(name) from (select name from pragma_table_info('") + table +
                   "') order by cid)"),
              columns)
        << table;
}

TEST_F(EvaluationRecords, ARecordIsStoredOnceAndReadBackNewestFirstByEachFilter) {
  ASSERT_TRUE(Db().DbInit());
  ASSERT_TRUE(Db().IsEvaluationDbOpen());
  // A strategy name that is also SQL text; it has to work both as a stored value and as a filter.
  const std::string odd = "'); DROP TABLE HisDataList; --";
  const HisDataRecord a = Record("均线\"交叉'", "2025-03-08 09:00:00");
  const HisDataRecord b = Record(odd, "2025-03-09 09:00:00");
  const int idA = Db().AddOneRecordToHisDataList(a);
  const int idB = Db().AddOneRecordToHisDataList(b);
  ASSERT_GT(idA, 0);
  EXPECT_EQ(idB, idA + 1);
  // The same run again: found, nothing added.
  EXPECT_EQ(Db().AddOneRecordToHisDataList(a), -1);
  EXPECT_NE(Log().find("评测记录已经存在"), std::string::npos);
  EXPECT_EQ(Eval("select count(*) from HisDataList"), "2");
  // The texts sit in their columns as written, in UTF-8.
  EXPECT_EQ(Eval("select strCycle||'|'||strTradeDayNum||'|'||strMaxSerProfit||'|'||strMaxSpTS||'|'||strReserved1 "
                 "from HisDataList where id=" + std::to_string(idA)),
            "5 分钟|4 天|1.10 %|2025-03-04 10:00:00|252.50");

  const auto all = All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, idB);  // newest run first
  EXPECT_EQ(all[1].id, idA);
  HisDataRecord expected = a;
  expected.id = idA;
  // This field has no column in the table, so it comes back empty and is cleared here before the
  // texts are compared.
  expected.strMaxBackprobeMoney.clear();
  EXPECT_EQ(all[1].Texts(), expected.Texts());

  // The cases cover strategy alone, all four filters together, and code with start time, where the
  // start time alone decides because both runs are on rb2505. The last two match nothing and must
  // give an empty list.
  const struct {
    std::string strategy, code, cycle, start;
    std::vector<int> ids;
  } cases[] = {
      {odd, "全部合约", "全部周期", "", {idB}},
      {"均线\"交叉'", "rb2505", "5 分钟", "2025-03-08 09:00:00", {idA}},
      {"全部策略", "rb2505", "全部周期", "2025-03-09 09:00:00", {idB}},
      {"全部策略", "全部合约", "1 分钟", "", {}},
      {"全部策略", "ag2506", "全部周期", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<HisDataRecord> found;
    Db().ReadHisDataList(found, c.strategy, c.code, c.cycle, c.start);
    std::vector<int> ids;
    for (const auto& r : found) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids) << c.strategy << " " << c.cycle;
  }
}

TEST_F(EvaluationRecords, GbkTextsOfOlderFilesReadBackAsTheSameText) {
  ASSERT_TRUE(Db().DbInit());
  // An older build stored the result texts as GBK bytes: "4 天" and "6 手".
  Eval("insert into HisDataList (strFormulaName,strCode,strCycle,strStartTime,strTradeDayNum,strTradeHandNum) "
       "values ('老记录','rb2505','1 分钟','2024-01-02 09:00:00',cast(x'3420ccec' as text),cast(x'3620cad6' as "
       "text))");
  // The cast in the insert only relabels the bytes as text and converts nothing, so the two
  // columns really hold GBK.
  const auto all = All();
  ASSERT_EQ(all.size(), 1u);
  // This name is UTF-8 in the same row as the GBK texts, so the encoding is told apart for each
  // text and not for a whole file or row.
  EXPECT_EQ(all[0].strFormulaName, "老记录");
  EXPECT_EQ(all[0].strTradeDayNum, "4 天");
  EXPECT_EQ(all[0].strTradeHandNum, "6 手");
}

TEST_F(EvaluationRecords, TradesAndCurveAreStoredInTheirTextForms) {
  ASSERT_TRUE(Db().DbInit());
  const int id = Db().AddOneRecordToHisDataList(Record("均线", "2025-03-08 09:00:00"));
  ASSERT_GT(id, 0);
  const std::int64_t t0 = Time_StringToTime("2025-03-03 21:05:00", 0);
  std::vector<TradeType> trades;
  // The kind also goes into price, volume, time and fee, so a row in the wrong place or with mixed
  // up columns shows at once: kind 3 gives 3515.200, 3, 21:08:00 and 3.750.
  for (int kind : {1, 2, 3, 4, 5, 0}) {  // the four kinds, a warning, no kind
    TradeType t;
    t.direction = static_cast<SIGNAL_KIND>(kind);
    t.price = 3512.2 + kind;
    t.vol = kind;
    t.tradeTime = static_cast<double>(t0 + 60 * kind);
    t.fee = 1.25 * kind;
    trades.push_back(t);
  }
  // The two lists are matched to the trades by position. There are six trades and five points, so
  // the last row has a profitLoss of 0.000 but still gets its 7.000 of money.
  const std::vector<double> points = {0, 12.5, 0, -3.25, 0};  // one short: the last counts 0
  const std::vector<double> money = {0, 125, 0, -32.5, 0, 7};
  ASSERT_TRUE(Db().AddDataToHisTradeList(id, trades, points, money));
  // Prices, profits and fees are stored with three decimals, the volume as a whole number. Kind 0
  // has no words for its two text columns, which stay empty.
  EXPECT_EQ(Eval("select group_concat(strBuySell||','||strKaiping||','||price||','||vol||','||strTradeTime||','||"
                 "profitLoss||','||profitLossMoney||','||strFee||','||hisDataId, ';') from HisTradeList"),
            "卖,开空,3513.200,1,2025-03-03 21:06:00,0.000,0.000,1.250," + std::to_string(id) +
                ";买,平昨空,3514.200,2,2025-03-03 21:07:00,12.500,125.000,2.500," + std::to_string(id) +
                ";买,开多,3515.200,3,2025-03-03 21:08:00,0.000,0.000,3.750," + std::to_string(id) +
                ";卖,平昨多,3516.200,4,2025-03-03 21:09:00,-3.250,-32.500,5.000," + std::to_string(id) +
                ";警告,警告,3517.200,5,2025-03-03 21:10:00,0.000,0.000,6.250," + std::to_string(id) +
                ";,,3512.200,0,2025-03-03 21:05:00,0.000,7.000,0.000," + std::to_string(id));
  // The curve is rounded on its way in: 125.004 comes back as 125.0 and 92.496 as 92.5. Times come
  // back as real numbers, hence the ".0" behind the seconds.
  const std::vector<MoneyCurvePoint> curve = {{125.004, t0 + 120}, {92.496, t0 + 240}};
  ASSERT_TRUE(Db().AddDataToHisProfitAndLossCurve(id, curve));
  EXPECT_EQ(Eval("select group_concat(hisDataId||':'||tradeTime||':'||profitLoss, ';') from HisProfitAndLossCurve"),
            std::to_string(id) + ":" + std::to_string(t0 + 120) + ".0:125.0;" + std::to_string(id) + ":" +
                std::to_string(t0 + 240) + ".0:92.5");
  // Nothing to store is refused.
  EXPECT_FALSE(Db().AddDataToHisTradeList(id, {}, {}, {}));
  EXPECT_FALSE(Db().AddDataToHisProfitAndLossCurve(id, {}));
}

TEST_F(EvaluationRecords, ConfigurationsAreSavedLoadedAndDeletedByName) {
  ASSERT_TRUE(Db().DbInit());
  // This record is here only so that the end of the test can show that deleting configurations
  // leaves records alone.
  ASSERT_GT(Db().AddOneRecordToHisDataList(Record("均线", "2025-03-08 09:00:00")), 0);
  AutoTradeParam a = Model("均线'; --", 1700000000), b = Model("突破", 1700000060);
  a.addJump = 3;
  a.dAddPrice = 99;  // recomputed on loading: 3 ticks of 0.2
  a.isCloseEndDay = true;
  a.endCloseTime = 1700050000;
  a.nSameDirectionPosition = 4;
  b.emTradeMode = 7;
  const std::vector<AutoTradeParam> list = {a, b};
  const int first = Db().SaveEvaluationConfig("日内'组合", list);
  ASSERT_GT(first, 0);
  EXPECT_EQ(Db().SaveEvaluationConfig("日内'组合", list), -1);  // the name is taken
  // The strategy b is in both configurations, so deleting the first one must go by its id and not
  // by strategy.
  const int second = Db().SaveEvaluationConfig("隔夜", std::vector<AutoTradeParam>{b});
  ASSERT_GT(second, first);
  // The dAddPrice column holds the number of ticks, 3, and neither the 99 set above nor a price.
  EXPECT_EQ(Eval("select dAddPrice||','||endCloseTime||','||isCloseEndDay from EvaluationOption where optionId=" +
                 std::to_string(first) + " order by id limit 1"),
            "3,1700050000.0,1");

  std::vector<EvaluationOptionNameRecord> names;
  Trade_ReadEvaluationOptionName(names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].optionId, first);
  EXPECT_EQ(names[0].optionName, "日内'组合");
  // The length of a full date and time, as in 2025-03-08 09:00:00.
  EXPECT_EQ(names[0].optionCreateTime.size(), 19u);
  EXPECT_EQ(names[1].optionName, "隔夜");

  std::vector<AutoTradeParam> loaded;
  ASSERT_TRUE(Trade_ReadAllEvaluationOption(first, loaded));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].strPolicyModel, "均线'; --");
  EXPECT_EQ(loaded[0].strCodeName, "螺纹钢2505");
  EXPECT_EQ(loaded[0].addJump, 3);
  EXPECT_NEAR(loaded[0].dAddPrice, 0.6, 1e-9);
  EXPECT_TRUE(loaded[0].isCloseEndDay);
  EXPECT_EQ(loaded[0].endCloseTime, 1700050000);
  EXPECT_EQ(loaded[0].startTime, 1700000000);
  EXPECT_EQ(loaded[0].nCycle, 5);
  EXPECT_EQ(loaded[0].nSameDirectionPosition, 4);
  EXPECT_EQ(loaded[0].strPolicyVar, "");  // the parameters come from the strategy's own settings
  EXPECT_EQ(loaded[1].strPolicyModel, "突破");
  EXPECT_EQ(loaded[1].emTradeMode, 7);
  loaded.clear();
  // -1 is what a failed save returns, so passing it on must not load anything.
  EXPECT_FALSE(Trade_ReadAllEvaluationOption(-1, loaded));

  // Deleting one keeps the other; deleting all empties both tables, never the records.
  EXPECT_TRUE(Trade_DelEvaluationConfig(first, false));
  EXPECT_EQ(Eval("select count(*) from EvaluationOptionName"), "1");
  EXPECT_EQ(Eval("select group_concat(distinct optionId) from EvaluationOption"), std::to_string(second));
  // With the flag set everything goes and the id does not matter; -1 belongs to no configuration.
  EXPECT_TRUE(Trade_DelEvaluationConfig(-1, true));
  // Three counts joined as text: no names, no strategy rows, one record.
  EXPECT_EQ(Eval("select (select count(*) from EvaluationOptionName)||(select count(*) from EvaluationOption)||"
                 "(select count(*) from HisDataList)"),
            "001");
}

TEST_F(EvaluationRecords, RowsOfAShorterOlderTableKeepTheDefaultsOfTheMissingColumns) {
  // Removes the fixture's copy so that the next statement starts a new file holding only this
  // shorter table, which ends at nMaxPosition.
  fs::remove(install / kFile);
  Scalar(kFile, "create table EvaluationOption (id INTEGER PRIMARY KEY, optionId INTEGER, strCode TEXT, "
                "strCodeName TEXT, strPolicyModel TEXT, nCycle INTEGER, hrType INTEGER, emCycleType INTEGER, "
                "emTradeMode INTEGER, emBuyType INTEGER, nBuyNum INTEGER, dAddPrice INTEGER, nCancelOrder INTEGER, "
                "emRepeat INTEGER, nRepeatNum INTEGER, nMaxPosition INTEGER)");
  // The row belongs to configuration 7, with a cycle of 15, 2 ticks and a largest position of 8.
  // Two ticks of 0.2 give the 0.4 expected below.
  Scalar(kFile, "insert into EvaluationOption values (1, 7, 'rb2505', '螺纹钢', '老策略', 15, 2, 60, 1, 5, 2, 2, 4, "
                "3, 1, 8)");
  ASSERT_TRUE(Db().DbInit());
  std::vector<AutoTradeParam> loaded;
  ASSERT_TRUE(Db().ReadAllEvaluationOption(7, loaded));
  ASSERT_EQ(loaded.size(), 1u);
  // The missing columns are compared with a fresh object, so the test still holds when a default
  // is changed.
  const AutoTradeParam defaults;
  EXPECT_EQ(loaded[0].nCycle, 15);
  EXPECT_EQ(loaded[0].nMaxPosition, 8);
  EXPECT_NEAR(loaded[0].dAddPrice, 0.4, 1e-9);
  EXPECT_EQ(loaded[0].startTime, defaults.startTime);
  EXPECT_EQ(loaded[0].isCloseEndDay, defaults.isCloseEndDay);
  EXPECT_EQ(loaded[0].nDevPriceRatio, defaults.nDevPriceRatio);
  EXPECT_EQ(loaded[0].nSameDirectionPosition, defaults.nSameDirectionPosition);
}

TEST_F(EvaluationRecords, AConfigurationFailingHalfWayLeavesNothing) {
  RegisterFailVfs();
  ASSERT_TRUE(Db().DbInit());
  // Saved while writes still work; this is the state the file must be in after both failures.
  ASSERT_GT(Db().SaveEvaluationConfig("先存", std::vector<AutoTradeParam>{Model("一", 1700000000)}), 0);
  std::vector<AutoTradeParam> list;
  // The name and 200 strategy rows belong to one save, so a failure must take back all of them.
  for (int i = 0; i < 200; ++i) list.push_back(Model("策略" + std::to_string(i), 1700000000 + i));
  g_writesLeft = 1;  // the journal's first write goes through, the rest fail
  EXPECT_EQ(Db().SaveEvaluationConfig("后存", list), -1);
  g_writesLeft = -1;
  // Closed before the layer is unregistered, and before the checks below open the file through the
  // ordinary one.
  Db().Close();
  sqlite3_vfs_unregister(&g_failVfs);
  EXPECT_EQ(Eval("select group_concat(optionName) from EvaluationOptionName"), "先存");
  EXPECT_EQ(Eval("select count(*) from EvaluationOption"), "1");
  EXPECT_EQ(Eval("pragma integrity_check"), "ok");

  // A strategy row refused after the name and the first row went in.
  Eval("create trigger refuse before insert on EvaluationOption when new.strPolicyModel='坏' "
       "begin select raise(abort, 'refused'); end");
  // Opened again only after the trigger has been created through the other connection.
  ASSERT_TRUE(Db().DbInit());
  // raise(abort) undoes only the refused insert and leaves the transaction open. That the name and
  // the accepted first row are gone as well depends on the save rolling back the whole
  // transaction.
  EXPECT_EQ(Db().SaveEvaluationConfig("半途", std::vector<AutoTradeParam>{Model("好", 1), Model("坏", 2)}), -1);
  EXPECT_NE(Log().find("refused"), std::string::npos);
  EXPECT_EQ(Eval("select group_concat(optionName) from EvaluationOptionName"), "先存");
  EXPECT_EQ(Eval("select count(*) from EvaluationOption"), "1");
}

TEST_F(EvaluationRecords, AMissingDatabaseRefusesEverythingWithoutALogLine) {
  fs::remove(install / kFile);
  // Starting up succeeds all the same, because the evaluation database is optional beside the
  // trade database.
  ASSERT_TRUE(Db().DbInit());
  ASSERT_FALSE(Db().IsEvaluationDbOpen());
  // Taken after DbInit, so lines logged while starting up do not count.
  const std::string before = Log();
  // A real trade and a real point are passed because empty input is refused anyway; with these,
  // the missing database is the only reason left.
  const TradeType trade{"rb2505", LONG_BUY, 3500, 1, 1.7e9, 1};
  const MoneyCurvePoint point{1, 2};
  EXPECT_EQ(Db().AddOneRecordToHisDataList(Record("均线", "2025-03-08 09:00:00")), -1);
  EXPECT_FALSE(Db().AddDataToHisTradeList(1, std::span(&trade, 1), {}, {}));
  EXPECT_FALSE(Db().AddDataToHisProfitAndLossCurve(1, std::span(&point, 1)));
  EXPECT_EQ(Db().SaveOneRecordToEvaluationOptionName("x"), -1);
  EXPECT_FALSE(Db().SaveOneRecordToEvaluationOption(1, Model("一", 1)));
  EXPECT_EQ(Db().SaveEvaluationConfig("x", std::vector<AutoTradeParam>{Model("一", 1)}), -1);
  std::vector<AutoTradeParam> params;
  EXPECT_FALSE(Db().ReadAllEvaluationOption(1, params));
  std::vector<HisDataRecord> records;
  // These two reads report nothing back, so the untouched lists are the only sign that they did
  // nothing.
  Db().ReadHisDataList(records, "全部策略", "全部合约", "全部周期", "");
  std::vector<EvaluationOptionNameRecord> names;
  Db().ReadEvaluationOptionName(names);
  EXPECT_TRUE(params.empty() && records.empty() && names.empty());
  EXPECT_FALSE(Db().DelAllEvaluationOption(1, true));
  EXPECT_FALSE(Db().DelAllEvaluationOptionName(1, true));
  EXPECT_EQ(Log(), before);
  // None of the calls may create the file on the way, as a plain sqlite3_open would.
  EXPECT_FALSE(install.exists(kFile));
}
