// The function catalogue (newFun.json), the formula.db lookups and the calls
// they decide.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "catalogue.h"
#include "helpers.h"

using namespace scriptcc;
using scripttest::Compile;
using scripttest::Script;

namespace {

// MA stands in two rows on purpose: the second gives only another spelling and another pre_param,
// so a loader has to merge the two and keep the first row's parameters. Lonely carries the odd
// values, an empty para_type, a null para_name and a JSON true where text is usual. Together with
// First, in a second group, that makes three entries from four rows.
const char* kFixtureJson = R"json({
  "b": [
    {"funcname": "MA", "para_type": "NumericSeries,Numeric", "para_name": "Price,Length", "return": "Numeric",
     "func_type": "FTYPE_SYSTEMFUNC", "func_manageType": "FUN_SYS", "EqualFun": "均线", "pre_param": "m_PolicyId"},
    {"funcname": "MA", "EqualFun": "MovAvg", "pre_param": "Data(1)"},
    {"funcname": "Lonely", "para_type": "", "para_name": null, "return": "Bool", "ret_str": "Data(0).",
     "func_manageType": "FUN_ADDBRA", "param_manageType": true}
  ],
  "a": [ {"funcname": "First", "para_type": "Numeric", "para_name": "x", "return": "Numeric"} ]
})json";

// A library folder with the fixture catalogue, the built template and a small formula.db.
class LibFolder {
 public:
  // The catalogue text comes from the test, while the database has the same four rows in each
  // folder, so a test that needs only formula.db passes "{}".
  explicit LibFolder(const std::string& json) {
    write("newFun.json", json);
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() + "/formula.db").c_str(), &db);
    // The columns have to match what the lookups read. XAverage's para_type '6,4' holds TypeCode
    // numbers, kNumericSeries and kNumeric. Tail fills ret_str, pre_param and post_param so that
    // their places in a generated call can be told apart. The two constants differ in type, 3 and
    // 0, which the name query takes as its second argument.
    sqlite3_exec(db,
                 "CREATE TABLE Function(funcname TEXT, type INTEGER, filename TEXT, compiled INTEGER, para_type TEXT,"
                 " para_name TEXT, return INTEGER, displayname TEXT, ret_str TEXT, pre_param TEXT, post_param TEXT,"
                 " sub_type INTEGER, isMain INTEGER, detailInfo TEXT);"
                 "CREATE TABLE constant(en_name TEXT, cn_name TEXT, type INTEGER);"
                 "INSERT INTO Function VALUES('XAverage',2,'XAverage',1,'6,4','Price,Length',4,'指数平均','','','',0,0,'');"
                 "INSERT INTO Function VALUES('Tail',1,'Tail',1,'4','x',4,'尾巴','Pre.','a,b','c',0,0,'');"
                 "INSERT INTO constant VALUES('Buy','多头',3);"
                 "INSERT INTO constant VALUES('255','红色',0);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // Replaces a file of that name. The stream is a temporary that closes at the end of the
  // statement, so the new text has left its buffer before the next compile reads it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() + "/" + name) << text;
  }
  const std::string& path() const { return dir_.path(); }

 private:
  suitetest::TempDir dir_;
};

// The library folder is a setting outside this function, so it points at the fixture only for the
// compile and is then set to the built library, whatever it was before. Kind and return type keep
// the defaults of the input structure.
scripttest::Compiled CompileIn(const LibFolder& lib, const std::string& script) {
  scripttest::Compiled c;
  scriptcc::SetLibraryDir(lib.path());
  _QXsyntax_InParam in;
  in.strScript = script;
  in.strClassName = in.strFormulaName = in.strFormulaChName = "T";
  in.strEngineVer = "V1.1";
  c.rc = QXSyntaxCompile(in, c.out);
  scriptcc::SetLibraryDir(scripttest::BuiltLibDir());
  return c;
}

}  // namespace

TEST(Catalogue, RowsOfOneNameFormOneEntry) {
  FuncCatalogue cat;
  std::string error;
  ASSERT_TRUE(cat.LoadText(kFixtureJson, error)) << error;
  EXPECT_EQ(cat.Size(), 3u);
  FuncCatalogueEntry ma;
  ASSERT_TRUE(cat.Get("MA", ma));
  ASSERT_EQ(ma.equalFuns.size(), 2u);
  // The spellings keep the order of their rows, and each holds the pre_param of its own row: the
  // text put before the arguments depends on which spelling a script uses.
  EXPECT_EQ(ma.equalFuns[0].name, "均线");
  EXPECT_EQ(ma.equalFuns[0].pre_param, "m_PolicyId");
  EXPECT_EQ(ma.equalFuns[1].pre_param, "Data(1)");
  // The second MA row has no parameter fields, and merging it must not clear those of the first.
  EXPECT_EQ(ma.paraTypes, (std::vector<std::string>{"NumericSeries", "Numeric"}));
  EXPECT_EQ(ma.paraNames, (std::vector<std::string>{"Price", "Length"}));
  std::string name, pre;
  ASSERT_TRUE(cat.FindEqualFun("均线", name, pre));
  EXPECT_EQ(name, "MA");
  // Catalogue names are matched by exact case, unlike the function names of formula.db, where
  // "xaverage" finds XAverage.
  EXPECT_FALSE(cat.Contains("ma"));
  FuncCatalogueEntry lonely;
  ASSERT_TRUE(cat.Get("Lonely", lonely));
  // An empty text and a null both give an empty list, not a list with one empty name, which would
  // count as a parameter.
  EXPECT_TRUE(lonely.paraTypes.empty());
  EXPECT_TRUE(lonely.paraNames.empty());
  EXPECT_EQ(lonely.paramManageType, "true");
  // A row without EqualFun still adds an element, with an empty name, so code that walks equalFuns
  // has to expect one.
  ASSERT_EQ(lonely.equalFuns.size(), 1u);
  EXPECT_EQ(lonely.equalFuns[0].name, "");
  std::vector<std::string> pieces;
  // Empty pieces are kept, also after a final separator: "a,,b," gives four. This keeps positions
  // aligned when two lists are read side by side.
  SplitList("a,,b,", ",", pieces);
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(Catalogue, WrongJsonTypesAreAClearErrorResult) {
  FuncCatalogue cat;
  std::string error;
  // A number where text is expected rejects the whole load, and the message quotes the field at
  // fault.
  EXPECT_FALSE(cat.LoadText(R"({"a":[{"funcname":"F","return":5}]})", error));
  EXPECT_NE(error.find("\"return\""), std::string::npos);
  EXPECT_EQ(cat.Size(), 0u);
  // A group has to be an array of rows, and the outermost value (next line) an object of groups.
  EXPECT_FALSE(cat.LoadText(R"({"a":{"funcname":"F"}})", error));
  EXPECT_FALSE(cat.LoadText(R"([1,2])", error));
  // Unparsable text leaves the catalogue empty without an error.
  EXPECT_TRUE(cat.LoadText("{ not json", error));

  // The script is empty and calls nothing, so the single error comes from reading the catalogue,
  // not from looking up a name. Code 22 marks it, and no header text is produced.
  LibFolder lib(R"({"a":[{"funcname":"F","para_type":["Numeric"]}]})");
  auto r = CompileIn(lib, Script("", ""));
  ASSERT_EQ(r.rc, 1);
  ASSERT_EQ(r.out.vecError.size(), 1u);
  EXPECT_EQ(r.out.vecError[0].nCode, 22);
  EXPECT_NE(r.out.vecError[0].strMsg.find("newFun.json"), std::string::npos);
  EXPECT_TRUE(r.out.strHeadCode.empty());
}

// The catalogue is read at every compile and taken anew when its text
// changed, also to a text of the same size; a broken one fails every compile
// until it is mended.
TEST(Catalogue, EveryCompileSeesTheCatalogueAsItIsNow) {
  // Alpha and Bravo both have five letters, so swapping them leaves the text's size unchanged and
  // only its content can show the change.
  const auto catalogue = [](const char* name) {
    return std::string(R"({"a":[{"funcname":")") + name + R"(","para_type":"Numeric","para_name":"x","return":"Numeric"}]})";
  };
  LibFolder lib(catalogue("Alpha"));
  // Gives 0 when the catalogue on disk knows the name and 1 when it does not. The folder is
  // captured by reference, so later writes count.
  const auto calls = [&lib](const char* name) {
    return CompileIn(lib, Script("Vars Numeric X;", std::string("X = ") + name + "(1);")).rc;
  };
  EXPECT_EQ(calls("Alpha"), 0);
  EXPECT_EQ(calls("Bravo"), 1);
  lib.write("newFun.json", catalogue("Bravo"));
  EXPECT_EQ(calls("Bravo"), 0) << "the same size, another text";
  EXPECT_EQ(calls("Alpha"), 1);
  lib.write("newFun.json", R"({"a":[{"funcname":"Bravo","return":5}]})");
  // The second round matters: the text has not changed since the failed load, so an implementation
  // that remembered only the text would take it as already loaded and lose the error.
  for (int i = 0; i < 2; ++i) {
    const auto r = CompileIn(lib, Script("Vars Numeric X;", "X = Bravo(1);"));
    ASSERT_EQ(r.out.vecError.size(), 1u) << i;
    EXPECT_EQ(r.out.vecError[0].nCode, 22) << "the broken catalogue, again at compile " << i;
  }
  lib.write("newFun.json", catalogue("Bravo"));
  EXPECT_EQ(calls("Bravo"), 0);
}

TEST(Catalogue, FormulaDbLookups) {
  LibFolder lib("{}");
  FormulaDb db(lib.path() + "/formula.db");
  std::string value;
  // The result tells four cases apart: 2 for a constant, with its English name put in value, 1 for
  // a function, 0 for a name not found, and -1 when there is no database.
  EXPECT_EQ(db.QueryNameKind("多头", 3, value), 2);
  EXPECT_EQ(value, "Buy");
  EXPECT_EQ(db.QueryNameKind("XAverage", 0, value), 1);
  // The constant is stored under type 3, so asking with type 0 does not find it.
  EXPECT_EQ(db.QueryNameKind("多头", 0, value), 0);
  EXPECT_TRUE(db.HasFunctionName("xaverage"));
  // Case is ignored, but the whole name has to match; a leading part is not enough.
  EXPECT_FALSE(db.HasFunctionName("XAverag"));
  FormulaDbFunction row;
  // The row is found by its display name here. Its two comma lists are paired by position, '6,4'
  // with 'Price,Length' giving (6, Price) and (4, Length).
  ASSERT_TRUE(db.LoadFunctionRow("指数平均", row));
  EXPECT_EQ(row.funcname, "XAverage");
  EXPECT_EQ(row.params, (std::vector<std::pair<int, std::string>>{{6, "Price"}, {4, "Length"}}));
  FormulaDb missing(lib.path() + "/nothing.db");
  EXPECT_EQ(missing.QueryNameKind("多头", 3, value), -1);
  EXPECT_FALSE(missing.HasFunctionName("XAverage"));
}

// The answers are kept from compile to compile (one Reset each) while the
// file stays the same; a change by another connection, in place or by a new
// file, is seen at the next compile, never inside one.
TEST(Catalogue, KeptLookupsFollowTheFileFromCompileToCompile) {
  LibFolder lib("{}");
  const std::string path = lib.path() + "/formula.db";
  // Opens and closes a connection of its own, so the object under test sees the change as coming
  // from outside. A failed ASSERT leaves only this lambda, not the test.
  const auto exec = [&](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  };
  // The marker "(none)" keeps a missing row apart from a row whose ret_str is empty.
  const auto retStr = [](const FormulaDbLookups& db, const std::string& name) {
    FormulaDbFunction row;
    return db.LoadFunctionRow(name, row) ? row.retStr : std::string("(none)");
  };
  FormulaDbLookups db;
  db.Reset(path);
  EXPECT_FALSE(db.HasFunctionName("Fresh"));
  EXPECT_EQ(retStr(db, "Tail"), "Pre.");
  // A row added and a value changed in place (same length) while a compile runs: that compile keeps its answers.
  exec("INSERT INTO Function VALUES('Fresh',1,'Fresh',1,'','',4,'新的','','','',0,0,'');"
       "UPDATE Function SET ret_str='Pst.' WHERE funcname='Tail';");
  // A "not found" has to stay as steady within a compile as a found row.
  EXPECT_FALSE(db.HasFunctionName("Fresh"));
  EXPECT_EQ(retStr(db, "Tail"), "Pre.");
  // The next compile asks the changed file.
  db.Reset(path);
  EXPECT_TRUE(db.HasFunctionName("fresh"));
  EXPECT_EQ(retStr(db, "Tail"), "Pst.");
  std::string value;
  EXPECT_EQ(db.QueryNameKind("红色", 0, value), 2);
  EXPECT_EQ(value, "255");
  // The same value again, right away: still seen.
  exec("UPDATE Function SET ret_str='Pre.' WHERE funcname='Tail'; UPDATE constant SET en_name='256' WHERE cn_name='红色';");
  // The new values are as long as the old ones and come right after the previous write, so neither
  // file size nor a coarse modification time is enough to notice them.
  db.Reset(path);
  EXPECT_EQ(retStr(db, "Tail"), "Pre.");
  EXPECT_EQ(db.QueryNameKind("红色", 0, value), 2);
  EXPECT_EQ(value, "256");
  // The file gone: no database; a new file in its place: its rows.
  std::filesystem::remove(path);
  db.Reset(path);
  EXPECT_EQ(db.QueryNameKind("红色", 0, value), -1);
  // Tail was answered before the file went, so this shows that kept rows are dropped with it.
  EXPECT_FALSE(db.HasFunctionName("Tail"));
  exec("CREATE TABLE Function(funcname TEXT, type INTEGER, filename TEXT, compiled INTEGER, para_type TEXT,"
       " para_name TEXT, return INTEGER, displayname TEXT, ret_str TEXT, pre_param TEXT, post_param TEXT,"
       " sub_type INTEGER, isMain INTEGER, detailInfo TEXT);"
       "INSERT INTO Function VALUES('Other',1,'Other',1,'','',4,'','Oth.','','',0,0,'');");
  db.Reset(path);
  EXPECT_EQ(retStr(db, "Other"), "Oth.");
  // The new file has the old path but no Tail row, so an answer kept by path alone would show up
  // here.
  EXPECT_EQ(retStr(db, "Tail"), "(none)");
  // Another library folder: its own file.
  LibFolder other("{}");
  db.Reset(other.path() + "/formula.db");
  EXPECT_EQ(retStr(db, "Tail"), "Pre.");
  EXPECT_EQ(retStr(db, "Other"), "(none)");
}

// The MA cases differ only in spelling: the name itself and 均线 put m_PolicyId first, MovAvg puts
// Data(1). Tail(1) shows the order ret_str, name, pre_param, arguments, post_param. For XAverage a
// bare Close is handed over as a series input through CalculateOn, while Close + 1 is worked out
// for the bar and goes through Calculate.
TEST(Catalogue, CallsFollowTheCatalogue) {
  LibFolder lib(kFixtureJson);
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"X = MA(Close, 5);", "X=MA(m_PolicyId,data0_syntaxtag.Close(0),5.0);"},
      {"X = 均线(Close, 5);", "X=MA(m_PolicyId,data0_syntaxtag.Close(0),5.0);"},
      {"X = MovAvg(Close, 5);", "X=MA(Data(1),data0_syntaxtag.Close(0),5.0);"},
      {"X = Lonely;", "X=data0_syntaxtag.Lonely();"},
      {"X = Tail(1);", "X=Pre.Tail(a,b,1.0,c);"},
      {"X = XAverage(Close, 3);", "xaverage_syntaxtag1_=xaverage_syntaxtag1.CalculateOn(SeriesInput::kClose,3.0);"},
      {"X = XAverage(Close + 1, 3);",
       "xaverage_syntaxtag1_=xaverage_syntaxtag1.Calculate(data0_syntaxtag.Close(0) + 1.0,3.0);"},
      {"X = 红色;", "X=255;"},
  };
  for (const auto& c : cases) {
    auto r = CompileIn(lib, Script("Vars Numeric X;", c.body));
    ASSERT_EQ(r.rc, 0) << c.body << ": " << (r.first() ? r.first()->strMsg : "");
    // The expected text is searched for anywhere in the generated source, so a case need not spell
    // out the code around it.
    EXPECT_NE(r.out.strCppCode.find(c.text), std::string::npos) << c.body << "\n" << r.out.strCppCode;
  }
  // First declares one parameter and gets none, which is error 6.
  auto wrong = CompileIn(lib, Script("Vars Numeric X;", "X = First();"));
  ASSERT_EQ(wrong.rc, 1);
  EXPECT_EQ(wrong.out.vecError[0].nCode, 6);
}

// Whole numbers in a script come out as reals, 3 as 3.0. Sqr(5) becomes pow(5.0,2), where the 2 is
// supplied by the compiler and not by the script. Two Sqrt calls in one statement are stored in
// sqrt_ and sqrt_2, so the second does not overwrite the first.
TEST(Catalogue, ShippedCatalogueCalls) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"X = CloseD(3);", "X=data0_syntaxtag.Close(3.0);"},
      {"X = Close[1];", "X=data0_syntaxtag.Close(1.0);"},
      {"PlotNumeric(\"MA5\", X, 1, 2);", "PlotNumeric(data0_syntaxtag.BarTime(0),\"MA5\",X,1.0,2.0);"},
      {"X = SummationFC(Close, 10);",
       "summationfc_syntaxtag1_=summationfc_syntaxtag1.Calculate(data0_syntaxtag.Close(0),10.0);"},
      {"X = MarketPosition;", "X=MarketPosition();"},
      {"X = Sqr(5);", "pow_=pow(5.0,2);"},
      {"X = Power(2, 3);", "pow_=pow(2.0,3.0);"},
      {"X = Sqrt(4) + Sqrt(9);", "sqrt_=sqrt(4.0);\nsqrt_2=sqrt(9.0);"},
  };
  for (const auto& c : cases) {
    auto r = Compile(Script("Vars Numeric X;", c.body));
    ASSERT_EQ(r.rc, 0) << c.body << ": " << (r.first() ? r.first()->strMsg : "");
    EXPECT_NE(r.out.strCppCode.find(c.text), std::string::npos) << c.body << "\n" << r.out.strCppCode;
  }
  auto plot = Compile(Script("Vars Numeric X;", "PlotNumeric(\"A\", X);\nPlotNumeric(\"A\", X + 1);"));
  ASSERT_EQ(plot.rc, 0);
  // Two plots under one name give one entry, and the name is kept with its quotes.
  EXPECT_EQ(plot.out.vecNames2, std::vector<std::string>{"\"A\""});
  EXPECT_EQ(Compile(Script("Vars Numeric X;", "PlotNumeric(\"A\");")).rc, 1);
  // A maths function needs every argument that has no fixed value.
  EXPECT_EQ(Compile(Script("Vars Numeric X;", "X = Power(2);")).out.vecError.at(0).nCode, 6);
}

TEST(Catalogue, CreateIndicatorRecordsAnEntry) {
  auto r = Compile("Vars Indicator MyLine;\nBegin\nCreate_Indicator(\"MyLine\", Close);\nEnd\n", 2);
  ASSERT_EQ(r.rc, 0) << (r.first() ? r.first()->strMsg : "");
  // The entry joins the source expression and the indicator's name with '@'. Without a source the
  // call is refused, as the last check shows.
  EXPECT_NE(r.out.strHeadCode.find("m_strIndicatorVec.push_back(\"Data(0).Close(0)@MyLine\");"), std::string::npos);
  EXPECT_EQ(Compile("Vars Indicator L;\nBegin\nCreate_Indicator(\"L\");\nEnd\n", 2).rc, 1);
}

TEST(Catalogue, ShippedFilesHoldTheModulesAndTheBarWords) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((scripttest::BuiltLibDir() + "/formula.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM Function WHERE type=3", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // An exact count: adding or removing a type 3 row in the shipped database means changing this
  // number too.
  EXPECT_EQ(sqlite3_column_int(st, 0), 75);
  sqlite3_finalize(st);
  sqlite3_close(db);

  FuncCatalogue cat;
  std::string error;
  ASSERT_TRUE(cat.Load(scripttest::BuiltLibDir() + "/newFun.json", error)) << error;
  for (const char* word : {"Close", "Open", "High", "Low", "Vol", "Time"}) {
    FuncCatalogueEntry e;
    ASSERT_TRUE(cat.Get(word, e)) << word;
    // This prefix is what ties a bare bar word in a script to the first data object.
    EXPECT_EQ(e.retStr, "Data(0).") << word;
  }
  EXPECT_TRUE(cat.Contains("PlotNumeric"));
  EXPECT_TRUE(cat.Contains("SummationFC"));
}

TEST(Catalogue, ShippedStrategiesHaveANameOfTheirOwnAndADescription) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((scripttest::BuiltLibDir() + "/formula.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT funcname, displayname, detailInfo FROM Function WHERE type=3 AND sub_type=4",
                               -1, &st, nullptr),
            SQLITE_OK);
  int strategies = 0;
  std::string maBuyName, maBuyDescription;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++strategies;
    // A NULL column becomes an empty string. The text is copied because SQLite's pointer holds
    // only until the next step or finalize.
    const auto column = [&](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    const std::string name = column(0), shown = column(1), detail = column(2);
    // Not the module's file name, and the description is detailInfo's third part (author, phone, description).
    EXPECT_NE(shown, name);
    EXPECT_EQ(shown.find("template_"), std::string::npos) << name;
    // Six bars are two separators with nothing between them, so the first two parts have to be
    // empty. Stopping here on a mismatch also guarantees the length that substr(6) below needs.
    ASSERT_EQ(detail.compare(0, 6, "||||||"), 0) << name << ": " << detail;
    EXPECT_GT(detail.size(), 6u) << name;
    // A further separator would mean a fourth part.
    EXPECT_EQ(detail.find("|||", 6), std::string::npos) << name;
    if (name == "template_ma_buy_20221229154928") {
      maBuyName = shown;
      maBuyDescription = detail.substr(6);
    }
  }
  // The statement has to be finalized first, since sqlite3_close refuses to close a connection
  // that still has one open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(strategies, 52);
  EXPECT_EQ(maBuyName, "MA买入");
  EXPECT_NE(maBuyDescription.find("上穿"), std::string::npos) << maBuyDescription;
}
