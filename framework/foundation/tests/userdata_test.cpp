/*
 * Exercises the per-user databases and files of an installation that each test builds afresh in a
 * temporary folder. Template databases are copied to a user's folders at first login. Later logins
 * compare a template's write time with the creation time of the user's copy to decide whether that
 * copy is outdated, and a refresh carries the user's rows over into the new template. Most checks
 * therefore set file times first, run the function, and then read the result back from disk or
 * through SQL. The remaining tests cover file times, copy modes, download links, strategy deletion
 * and the settings flag.
 */
#include "foundation/userdata.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/indicators.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/scriptdb.h"
#include "platform/codepage.h"
#include "testing/suite_test.h"

namespace fs = std::filesystem;

namespace {

// The order is that of kUserCopies below: the first two go under system/user, the other three
// under user.
const char* const kTemplates[] = {"userformula.db", "evaluationdb.db", "downloadformula",
                                  "AutoFormula.db", "documentary.db"};
// Where each template lands for user u1.
const char* const kUserCopies[] = {"system/user/u1/userformula.db", "system/user/u1/evaluationdb.db",
                                   "user/u1/downloadformula", "user/u1/AutoFormula.db",
                                   "user/u1/documentary.db"};

// Birth time of a file (its last write where the file system keeps none), read
// here with statx directly.
std::int64_t CreatedSeconds(const std::string& path) {
  struct statx st {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &st), 0) << path;
  // stx_mask tells which fields the kernel really filled in. Without STATX_BTIME in it the birth
  // time holds no usable value.
  return (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
}

// The first of the two times is the access time, the second the write time, and both get the same
// whole second. A failing ASSERT leaves this helper only, and the calling test goes on.
void SetWriteTime(const std::string& path, std::int64_t seconds) {
  const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A file keeps its inode number while it is written to, so a changed number proves that another
// file has taken its place.
ino_t Inode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// A throw-away installation with the built template databases under resource/Template/.
class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is relative, and the tests read the log back under dir, so the functions here
    // resolve relative paths inside the temporary installation.
    File_SetLogFilePath("system/error/formula.txt");
    for (const char* name : kTemplates) {
      const fs::path from = fs::path(suitetest::BuiltSuiteDir()) / "resource/Template" / name;
      // A fatal failure in SetUp keeps the test body from running, so no test works on an
      // incomplete set of templates.
      ASSERT_TRUE(fs::exists(from)) << from;
      fs::create_directories(dir / "resource/Template");
      fs::copy_file(from, dir / ("resource/Template/" + std::string(name)));
    }
    File_ReleaseIndicators();
  }
  void TearDown() override { File_ReleaseIndicators(); }

  std::string Full(const std::string& rel) const { return dir / rel; }

  // Open and ExecuteDML report success as 1. A failing ASSERT ends this helper only, so the test
  // that called it carries on and fails again at its own checks.
  void Exec(const std::string& rel, const std::string& sql, const SqlParams& params = {}) {
    SQLite db;
    ASSERT_EQ(db.Open(rel), 1) << rel;
    ASSERT_EQ(db.ExecuteDML(sql, params), 1) << sql << ": " << db.GetErrorMsgA();
  }
  // Returns the first field of each row as text, which is why counts are compared with strings
  // such as "0". It uses EXPECT because ASSERT may only stand in functions that return void.
  std::vector<std::string> Column(const std::string& rel, const std::string& sql) {
    std::vector<std::string> out;
    SQLite db;
    EXPECT_EQ(db.Open(rel), 1) << rel;
    EXPECT_EQ(db.ExcuteQuery(sql), 1) << sql;
    for (; db.HasRecord(); db.NextRecord()) {
      std::string s;
      db.GetFieldString(0, s);
      out.push_back(s);
    }
    return out;
  }
  // Makes the template look written one second after the user copy was made (or at the same second).
  void TemplateWrittenAfterCopy(const std::string& templateName, const std::string& copy, int seconds) {
    // A birth time cannot be set with utimensat, so the template's write time is moved relative to
    // the copy's birth time.
    SetWriteTime(Full("resource/Template/" + templateName), CreatedSeconds(Full(copy)) + seconds);
  }

  suitetest::TempInstallDir dir;
};

TEST_F(UserDataTest, UserPathsRefuseIdsThatLeaveTheUserFolders) {
  EXPECT_EQ(Path_GetUserFormulaDbPath("u1"), "system/user/u1/userformula.db");
  EXPECT_EQ(Path_GetUserFileW(u"AutoFormula.db", "u1"), u"user/u1/AutoFormula.db");
  EXPECT_EQ(Path_GetUserDir("u1"), dir.path() + "/user/u1/");
  std::string qrx, txt, json;
  ASSERT_TRUE(File_GetUserFormulaFilePaths("u1", "MyStrat", qrx, txt, json));
  EXPECT_EQ(qrx, dir.path() + "/system/user/u1/MyStrat.qrx");
  EXPECT_EQ(txt, dir.path() + "/system/user/u1/MyStrat.txt");
  EXPECT_EQ(json, dir.path() + "/system/user/u1/MyStrat.json");

  // These ids would name no folder, the users' folder itself, its parent or a nested one. The
  // backslash is refused too, although it is an ordinary character in a Linux file name. A refused
  // id gives an empty path, or false.
  for (const std::string id : {"", ".", "..", "a/b", "a\\b"}) {
    EXPECT_EQ(Path_GetUserFormulaDbPath(id), "") << id;
    EXPECT_EQ(Path_GetUserFileW(u"x", id), u"") << id;
    EXPECT_EQ(Path_GetUserDir(id), "") << id;
    EXPECT_FALSE(File_GetUserFormulaFilePaths(id, "MyStrat", qrx, txt, json)) << id;
  }
  // The strategy name becomes part of a path as well and is held to the same rule as the id.
  EXPECT_FALSE(File_GetUserFormulaFilePaths("u1", "../MyStrat", qrx, txt, json));
  File_InitUserDatabases("..");
  // With ".." accepted, system/user/../userformula.db would be this file.
  EXPECT_FALSE(fs::exists(dir / "system/userformula.db"));
  EXPECT_FALSE(fs::exists(dir / "userformula.db"));
}

TEST_F(UserDataTest, FirstLoginCopiesEveryTemplateSecondLoginCopiesNothing) {
  File_InitUserDatabases("u1");
  // Filled in the order of kUserCopies, so the loop after the second login can compare by index.
  std::vector<ino_t> inodes;
  for (const char* copy : kUserCopies) {
    ASSERT_TRUE(fs::exists(dir / copy)) << copy;
    inodes.push_back(Inode(Full(copy)));
  }
  EXPECT_EQ(Column("system/user/u1/userformula.db", "select count(*) from Function"),
            std::vector<std::string>{"0"});
  // A row written between the two logins shows that the second one keeps the contents as well as
  // the file.
  ASSERT_TRUE(File_AddDataToDownloadLink(u"策略甲", u"name=a.cz", 1700000000, "u1"));

  File_InitUserDatabases("u1");
  for (size_t i = 0; i < std::size(kUserCopies); ++i) {
    EXPECT_EQ(Inode(Full(kUserCopies[i])), inodes[i]) << kUserCopies[i] << " was copied again";
  }
  EXPECT_EQ(Column("user/u1/downloadformula", "select downloadTime from downloadLink"),
            std::vector<std::string>{"1700000000"});
  for (const char* copy : kUserCopies) EXPECT_FALSE(fs::exists(dir / (std::string(copy) + ".old")));
}

TEST_F(UserDataTest, UserCatalogueIsNeverReplacedEvenWhenTheTemplateIsNewer) {
  File_InitUserDatabases("u1");
  Exec("system/user/u1/userformula.db",
       "insert into Function(funcname, displayname, sub_type) values('Mine', '我的', 5)");
  // One second newer is enough to make the download link database outdated, but the catalogue
  // holds the user's own formulas and is exempt, so the row "Mine" must still be there.
  TemplateWrittenAfterCopy("userformula.db", "system/user/u1/userformula.db", 1);
  File_InitUserDatabases("u1");
  EXPECT_EQ(Column("system/user/u1/userformula.db", "select funcname from Function"),
            std::vector<std::string>{"Mine"});
}

// True means that the way is free for a new copy, either because there was none or because the
// outdated one was just deleted. False means that the existing copy stays.
TEST_F(UserDataTest, DelFileOnceAgainstANewerAndAnEqualTemplate) {
  dir.write("res/t.db", "template");
  dir.write("usr/t.db", "copy");
  EXPECT_TRUE(File_DelFileOnce("res/", "missing/", "t.db"));  // no copy yet

  // Equal seconds do not count as newer: the comparison is strict.
  SetWriteTime(Full("res/t.db"), CreatedSeconds(Full("usr/t.db")));
  EXPECT_FALSE(File_DelFileOnce("res/", "usr/", "t.db"));
  EXPECT_TRUE(fs::exists(dir / "usr/t.db"));

  SetWriteTime(Full("res/t.db"), CreatedSeconds(Full("usr/t.db")) - 3600);
  EXPECT_FALSE(File_DelFileOnce("res/", "usr/", "t.db"));

  // A missing template never makes the copy outdated.
  EXPECT_FALSE(File_DelFileOnce("nothing/", "usr/", "t.db"));

  // The smallest step in whole seconds turns the result. The copy goes and the template is left
  // alone.
  SetWriteTime(Full("res/t.db"), CreatedSeconds(Full("usr/t.db")) + 1);
  EXPECT_TRUE(File_DelFileOnce("res/", "usr/", "t.db"));
  EXPECT_FALSE(fs::exists(dir / "usr/t.db"));
  EXPECT_TRUE(fs::exists(dir / "res/t.db"));
}

TEST_F(UserDataTest, FileTimesAreUtcTexts) {
  dir.write("a.txt", "x");
  SetWriteTime(Full("a.txt"), 1700000000);  // 2023-11-14 22:13:20 UTC
  std::string created, accessed, written;
  ASSERT_TRUE(File_GetFileTimes("a.txt", created, accessed, written));
  EXPECT_EQ(written, "20231114 22:13:20");
  EXPECT_EQ(accessed, "20231114 22:13:20");
  // The creation time cannot be set, so only its length is compared: both texts have 17
  // characters.
  EXPECT_EQ(created.size(), written.size());
  ASSERT_TRUE(File_GetFileTimes("resource", created, accessed, written));  // a folder
  EXPECT_FALSE(File_GetFileTimes("nothing.txt", created, accessed, written));
  // The three strings still held the folder's times, so a failed call has to empty them.
  EXPECT_EQ(created + accessed + written, "");
}

TEST_F(UserDataTest, CopyResourceToDirModes) {
  // Modes 0 and 7 overwrite and keep the source, so the mode is not a plain set of bits. Mode 1
  // leaves an existing target alone, and mode 2 overwrites and then removes the source. Mode 3
  // joins both rules: an existing target stays and so does the source, while an absent one is
  // copied and the source removed.
  struct Case {
    int mode;
    bool targetExists;
    bool expectCopied;
    bool expectSourceKept;
  } cases[] = {
      {0, true, true, true},   {0, false, true, true},   {7, true, true, true},
      {1, true, false, true},  {1, false, true, true},   {2, true, true, false},
      {2, false, true, false}, {3, true, false, true},   {3, false, true, false},
  };
  for (const Case& c : cases) {
    const std::string trace = "mode " + std::to_string(c.mode) + (c.targetExists ? " over a target" : "");
    // Both folders are cleared for each case, since modes 2 and 3 can consume the source and a
    // leftover target would turn an "absent" case into an "existing" one.
    fs::remove_all(dir / "res");
    fs::remove_all(dir / "dst");
    dir.write("res/f.db", "new");
    if (c.targetExists) dir.write("dst/f.db", "old");
    // The target's path is returned even when an existing target was kept, so the result does not
    // tell whether anything was copied.
    EXPECT_EQ(File_CopyResourceToDir("res/", "dst/", "f.db", c.mode), dir.path() + "/dst/f.db") << trace;
    EXPECT_EQ(dir.read("dst/f.db"), c.expectCopied ? "new" : "old") << trace;
    EXPECT_EQ(fs::exists(dir / "res/f.db"), c.expectSourceKept) << trace;
    // No partial file may remain beside the target, whichever way the case went.
    EXPECT_FALSE(fs::exists(dir / "dst/f.db.part")) << trace;
  }
  // A missing source: no result, the log names folder, file and target; mode 2 still cleans up.
  EXPECT_EQ(File_CopyResourceToDir("res/", "dst2/", "none.db", 2), "");
  EXPECT_FALSE(fs::exists(dir / "dst2/none.db"));
  EXPECT_NE(dir.read("system/error/formula.txt").find("拷贝res/none.db文件不存在,目标路径" + dir.path() + "/dst2/none.db"),
            std::string::npos);
}

TEST_F(UserDataTest, DownloadLinks) {
  std::vector<std::u16string> names, links;
  std::vector<std::int64_t> times;
  // No database yet: every operation fails and nothing is created.
  EXPECT_FALSE(File_AddDataToDownloadLink(u"甲", u"name=a", 1, "u1"));
  EXPECT_FALSE(File_DelDataFromDownloadLink(u"甲", "u1"));
  EXPECT_FALSE(File_GetDataFromDownloadLink(names, links, times, "u1"));
  EXPECT_FALSE(fs::exists(dir / "user/u1/downloadformula"));

  File_InitUserDatabases("u1");
  // An empty table gives false just as a missing database does, so callers cannot tell the two
  // apart by the result.
  EXPECT_FALSE(File_GetDataFromDownloadLink(names, links, times, "u1"));  // empty table
  EXPECT_TRUE(names.empty() && links.empty() && times.empty());

  // Pasted into a statement, this name would close the literal and drop the table. It has to come
  // back unchanged as plain data.
  const std::u16string odd = u"甲'; drop table downloadLink; --";
  ASSERT_TRUE(File_AddDataToDownloadLink(odd, u"http://x/UpFile/CLFileB.aspx?name=甲.cz&t=1", 1700000000, "u1"));
  ASSERT_TRUE(File_AddDataToDownloadLink(u"乙", u"no-name-field", 1700000001, "u1"));
  ASSERT_TRUE(File_AddDataToDownloadLink(odd, u"name=again", 1700000002, "u1"));
  ASSERT_TRUE(File_GetDataFromDownloadLink(names, links, times, "u1"));
  EXPECT_EQ(names, (std::vector<std::u16string>{odd, u"乙", odd}));
  // The part from "name=" on is kept, including "&t=1", and is put behind the service address of
  // the configured host. A link without that field comes back as it was stored.
  EXPECT_EQ(links, (std::vector<std::u16string>{u"http://127.0.0.1/UpFile/CLFileB.aspx?name=甲.cz&t=1",
                                                u"no-name-field",
                                                u"http://127.0.0.1/UpFile/CLFileB.aspx?name=again"}));
  EXPECT_EQ(times, (std::vector<std::int64_t>{1700000000, 1700000001, 1700000002}));

  // Deletion goes by name and takes every row that has it, here the first and the third.
  ASSERT_TRUE(File_DelDataFromDownloadLink(odd, "u1"));
  EXPECT_EQ(Column("user/u1/downloadformula", "select formulaName from downloadLink"),
            std::vector<std::string>{"乙"});
}

TEST_F(UserDataTest, DownloadAddressUsesTheDeploymentsBusinessHost) {
  // The settings file must be in place before File_InitSysSet, which takes the host from it.
  dir.write("config/sysset.json", R"({"BusinessServerHost":"10.1.2.3"})");
  File_InitSysSet();
  // Only the text from "name=" on survives, so "a=1" is dropped.
  EXPECT_EQ(File_DownloadAddressOfLink("x?a=1&name=s.cz"), "http://10.1.2.3/UpFile/CLFileB.aspx?name=s.cz");
  File_InitSysSet();
}

TEST_F(UserDataTest, OutdatedDownloadLinksAreWrittenBackWithTheFirstReleaseTime) {
  File_InitUserDatabases("u1");
  ASSERT_TRUE(File_AddDataToDownloadLink(u"甲", u"http://old/x.aspx?name=a.cz", 1700000000, "u1"));
  ASSERT_TRUE(File_AddDataToDownloadLink(u"乙", u"name=b.cz", 1700000005, "u1"));
  const ino_t before = Inode(Full("user/u1/downloadformula"));
  TemplateWrittenAfterCopy("downloadformula", "user/u1/downloadformula", 1);

  File_InitUserDatabases("u1");
  // A different inode shows that the database was replaced by a fresh copy of the template and not
  // edited in place.
  EXPECT_NE(Inode(Full("user/u1/downloadformula")), before);
  // The rows come back in their old order with rebuilt links, but their own times, 1700000000 and
  // 1700000005, both give way to one fixed value.
  EXPECT_EQ(Column("user/u1/downloadformula",
                   "select formulaName || ' ' || Link || ' ' || downloadTime from downloadLink order by rowid"),
            (std::vector<std::string>{"甲 http://127.0.0.1/UpFile/CLFileB.aspx?name=a.cz 1483200000",
                                      "乙 http://127.0.0.1/UpFile/CLFileB.aspx?name=b.cz 1483200000"}));
  EXPECT_FALSE(fs::exists(dir / "user/u1/downloadformula.old"));
}

TEST_F(UserDataTest, RefreshCarriesTheUsersRowsIntoTheNewTemplate) {
  // The template gained a column and a table and dropped one.
  dir.write("res/x", "");
  Exec("res/x", "create table t(id integer primary key, a text, c int default 7)");
  Exec("res/x", "create table added(z)");
  Exec("res/x", "insert into t(id, a) values(1, 'seed'), (9, 'template only')");
  // SQLite takes an empty file for an empty database, so the tables can be created in it straight
  // away.
  dir.write("usr/x", "");
  Exec("usr/x", "create table t(id integer primary key, a text, b text)");
  Exec("usr/x", "create table dropped(q)");
  // Id 1 also exists in the template, id 2 does not, and column b has no counterpart there.
  Exec("usr/x", "insert into t values(1, 'mine', 'b1'), (2, 'also mine', 'b2')");
  Exec("usr/x", "insert into dropped values('gone')");
  SetWriteTime(Full("res/x"), CreatedSeconds(Full("usr/x")) + 1);

  ASSERT_TRUE(File_RefreshUserDatabase("res/", "usr/", "x"));
  // Row 1 shows the user's text in place of "seed", row 2 is added, and row 9 stays because the
  // user has no such id. Column c is unknown to the old copy and takes its default 7, while the
  // user's column b is lost.
  EXPECT_EQ(Column("usr/x", "select id || ':' || a || ':' || c from t order by id"),
            (std::vector<std::string>{"1:mine:7", "2:also mine:7", "9:template only:7"}));
  // The new template decides which tables exist, so a table found only in the old copy is not
  // recreated, nor are its rows kept.
  EXPECT_EQ(Column("usr/x", "select count(*) from sqlite_master where name='dropped'"),
            std::vector<std::string>{"0"});
  EXPECT_FALSE(fs::exists(dir / "usr/x.old"));
}

TEST_F(UserDataTest, FailedRefreshPutsTheOldCopyBack) {
  dir.write("res/x", "");
  Exec("res/x", "create table t(a)");
  const std::string broken(5000, 'Z');  // not a database: its rows cannot be read
  dir.write("usr/x", broken);
  SetWriteTime(Full("res/x"), CreatedSeconds(Full("usr/x")) + 1);
  // The rows cannot be carried over, so the call fails and puts the old file back byte for byte,
  // leaving no .old file behind.
  EXPECT_FALSE(File_RefreshUserDatabase("res/", "usr/", "x"));
  EXPECT_EQ(dir.read("usr/x"), broken);
  EXPECT_FALSE(fs::exists(dir / "usr/x.old"));

  // A refresh cut short after the copy was put aside (and perhaps after the
  // template was copied) gets the user's copy back first.
  fs::rename(dir / "usr/x", dir / "usr/x.old");
  fs::copy_file(dir / "res/x", dir / "usr/x");
  // The call first moves x.old back over the half-made x and then fails on the same unreadable
  // contents. The false result thus belongs to the new attempt, and the user's bytes are there
  // again.
  EXPECT_FALSE(File_RefreshUserDatabase("res/", "usr/", "x"));
  EXPECT_EQ(dir.read("usr/x"), broken);
  EXPECT_FALSE(fs::exists(dir / "usr/x.old"));
}

// Adds a system catalogue and three formulas of user u1, each with four files on disk, plus two
// download links, of which one belongs to a formula.
class DelFormulaTest : public UserDataTest {
 protected:
  void SetUp() override {
    UserDataTest::SetUp();
    fs::create_directories(dir / "system/formula/lib");
    ASSERT_TRUE(ScriptDB::CreateCatalogue("system/formula/lib/formula.db"));
    // This creates userformula.db and the link database, so it has to come before the rows and
    // links are added.
    File_InitUserDatabases("u1");
    Row("MyStrat", "我的策略", 5);
    // The stored name and the displayed name differ, which lets the tests tell which of the two a
    // step goes by.
    Row("Picked", "MyPick", 4);
    Row("Osc", "摆动", 2);
    for (const char* ext : {".qrx", ".txt", ".json", ".so"}) {
      dir.write(std::string("system/user/u1/MyStrat") + ext, "x");
      dir.write(std::string("system/user/u1/Picked") + ext, "x");
      dir.write(std::string("system/user/u1/Osc") + ext, "x");
    }
    ASSERT_TRUE(File_AddDataToDownloadLink(u"MyPick", u"name=p.cz", 1, "u1"));
    ASSERT_TRUE(File_AddDataToDownloadLink(u"别的", u"name=o.cz", 1, "u1"));
  }
  void Row(const char* funcname, const char* display, int subType) {
    // The three marks are bound in order to the function name, the displayed name and the sub
    // type, and the other columns get fixed values.
    Exec("system/user/u1/userformula.db",
         "insert into Function values(?,3,'',1,'','',4,?,'','','',?,1,'')", {funcname, display, subType});
  }
  // Kind is the index of a group in the list and matches the sub type of the rows: 4 holds MyPick
  // and 5 holds 我的策略. An index out of range makes at() throw.
  std::vector<std::string> Listed(int kind) {
    std::vector<IndicatorEntry> list;
    EXPECT_TRUE(File_GetAllIndicators(list, "u1"));
    std::vector<std::string> names;
    for (const auto& info : list.at(static_cast<size_t>(kind)).list) names.push_back(info.displayName);
    return names;
  }
};

TEST_F(DelFormulaTest, DeletesTheRowItFoundWithFilesModuleAndLinks) {
  EXPECT_EQ(Listed(4), std::vector<std::string>{"MyPick"});
  std::string shown;
  // Another letter case finds the row; the row found is the one deleted.
  ASSERT_TRUE(Fun_DelFormula(u"mypick", "u1", [&](const std::string& t) { shown = t; }));
  // On success no message is handed to the callback, so the string is still empty.
  EXPECT_EQ(shown, "");
  EXPECT_EQ(Column("system/user/u1/userformula.db", "select displayname from Function order by rowid"),
            (std::vector<std::string>{"我的策略", "摆动"}));
  // The files go by the stored name "Picked", not by the displayed name that was asked for. Those
  // of another strategy stay.
  for (const char* ext : {".qrx", ".txt", ".json", ".so"}) {
    EXPECT_FALSE(fs::exists(dir / (std::string("system/user/u1/Picked") + ext))) << ext;
    EXPECT_TRUE(fs::exists(dir / (std::string("system/user/u1/MyStrat") + ext))) << ext;
  }
  // The link is stored as "MyPick" while the call said "mypick", so it is removed by the name from
  // the row found and not by the caller's spelling.
  EXPECT_EQ(Column("user/u1/downloadformula", "select formulaName from downloadLink"),
            std::vector<std::string>{"别的"});
  // The flag was raised and the list rebuilt at once.
  EXPECT_EQ(dir.read("system/user/u1/UpdatePolicy.bak"), "1");
  EXPECT_EQ(Listed(4), std::vector<std::string>{});
  EXPECT_EQ(Listed(5), std::vector<std::string>{"我的策略"});
}

TEST_F(DelFormulaTest, RefusalsAreReportedAsFailures) {
  struct Case {
    std::u16string name;
    std::string user;
    std::string message;
  } cases[] = {
      {u"不存在", "u1", "指标不存在或者系统指标不允许删除"},
      {u"摆动", "u1", "指标不存在或者系统指标不允许删除"},  // not a strategy of the user's
      {u"我的策略", "u2", "用户指标库打开失败"},             // no catalogue for u2
      {u"我的策略", "../u1", "用户指标库打开失败"},
  };
  // Each refusal returns false and gives its reason through the callback. A user without a
  // catalogue and an id that leaves the folder end in the same message, whereas a formula of sub
  // type 2 is answered as if it did not exist.
  for (const Case& c : cases) {
    std::string shown;
    EXPECT_FALSE(Fun_DelFormula(c.name, c.user, [&](const std::string& t) { shown = t; })) << c.message;
    EXPECT_EQ(shown, c.message);
  }
  // The rows and files are checked after all four refusals, since a refused call must not have
  // deleted anything on its way.
  EXPECT_EQ(Column("system/user/u1/userformula.db", "select count(*) from Function"),
            std::vector<std::string>{"3"});
  EXPECT_TRUE(fs::exists(dir / "system/user/u1/Osc.qrx"));
  EXPECT_TRUE(fs::exists(dir / "system/user/u1/MyStrat.qrx"));
}

TEST_F(UserDataTest, SettingsChangedFlag) {
  // Without a flag file the answer is false.
  EXPECT_FALSE(File_IsConfigModified("u1"));
  fs::create_directories(dir / "user/u1");
  File_SetConfigModify("u1", "行情设置");
  EXPECT_EQ(dir.read("user/u1/configModify.txt"), "1\n");
  EXPECT_TRUE(File_IsConfigModified("u1"));
  EXPECT_NE(dir.read("system/error/formula.txt").find("模块行情设置配置文件发生了变化！"), std::string::npos);
  File_ClearConfigModify("u1");
  // Clearing empties the file and does not delete it, and an empty file reads as unchanged.
  EXPECT_EQ(dir.read("user/u1/configModify.txt"), "");
  EXPECT_FALSE(File_IsConfigModified("u1"));
  // Leading blanks are skipped and only the first word counts, so "  1 later" is set. The whole
  // word has to be 1: "10" below is not.
  dir.write("user/u1/configModify.txt", "  1 later\n");
  EXPECT_TRUE(File_IsConfigModified("u1"));
  dir.write("user/u1/configModify.txt", "10\n");
  EXPECT_FALSE(File_IsConfigModified("u1"));
}

}  // namespace
