// The evaluation record browser (EvaluationBrowser) over a fixture
// "evaluationdb.db" of three records, made here from the template's SQL and
// filled with plain SQL, and checked with plain SQL.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogkit/evaluation_browser.h"
#include "evaluation_fixture.h"
#include "testing/suite_test.h"
#include "ui/prompt.h"

namespace {

using dialogkittest::Db;
using dialogkittest::kQuoted;
using dialogkittest::TemplateSql;

// The fixture keeps its own SQLite connection beside the browser's, so a test can check the stored
// rows without asking the code under test. Message boxes go to the recording answerer, where the
// tests count and read them.
class EvaluationBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist first, because SQLite creates a missing database file but not its
    // directories.
    std::filesystem::create_directories(install / "system/user/u1");
    db = std::make_unique<Db>(install / "system/user/u1/evaluationdb.db");
    db->Exec(TemplateSql());
    // Start times rise with the ids, so newest first means 3, 2, 1. Records 1 and 3 share
    // strategy, code and mode and differ in cycle, while record 2 differs from both in strategy,
    // code and mode.
    db->AddRecord(1, "双均线", "rb2505", "1分钟", "Tick", "2025-03-01 09:00:00");
    db->AddRecord(2, kQuoted, "ag2506", "5分钟", "K线", "2025-03-02 09:00:00");
    db->AddRecord(3, "双均线", "rb2505", "5分钟", "Tick", "2025-03-03 09:00:00");
  }
  static std::vector<int> Ids(const std::vector<HisDataRecord>& list) {
    std::vector<int> ids;
    for (const HisDataRecord& r : list) ids.push_back(r.id);
    return ids;
  }

  // Members are destroyed in reverse order, so the database connection is closed before the
  // installation folder goes. The answerer must likewise be declared before the scope that is
  // built from it.
  suitetest::TempInstallDir install;
  std::unique_ptr<Db> db;
  std::shared_ptr<RecordingAnswerer> answers = std::make_shared<RecordingAnswerer>();
  ScopedPromptAnswerer scope{answers};
};

TEST_F(EvaluationBrowserTest, StartFillsTheFiltersAndListsNewestFirst) {
  EvaluationBrowser b("u1");
  ASSERT_TRUE(b.IsOpen());
  b.Start();
  // In GBK the first byte of 海 is BA and that of 双 is CB, so 海龟 comes first. Comparing the UTF-8
  // bytes would give the opposite order.
  EXPECT_EQ(b.Strategies(), (std::vector<std::string>{"全部策略", kQuoted, "双均线"}));  // GBK byte order
  EXPECT_EQ(b.Codes(), (std::vector<std::string>{"全部合约", "ag2506", "rb2505"}));
  EXPECT_EQ(b.Cycles(), (std::vector<std::string>{"全部周期", "1分钟", "5分钟"}));
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{3, 2, 1}));
  // The header counts as row 0, so three records make four rows and record rows start at 1.
  EXPECT_EQ(b.RowCount(), 4);
  EXPECT_EQ(b.CellText(0, 0), "序号");
  // The first column holds the row's place in the list and not the record's id: this row is record
  // 3.
  EXPECT_EQ(b.CellText(1, 0), "1");
  EXPECT_EQ(b.CellText(1, 1), "双均线");
  // The fixture stores "1.0" followed by the id, so 1.03 proves that row 1 shows record 3. The 73
  // below is built the same way.
  EXPECT_EQ(b.CellText(1, 9), "1.03") << "净值 is the stored strSharpeRatio";
  EXPECT_EQ(b.CellText(1, 15), "73") << "综合评分 is strReserved1";
  EXPECT_EQ(b.CellText(1, 16), "2025-01-02 - 2025-02-28");
  EXPECT_EQ(b.CellText(1, 17), "Tick");
}

TEST_F(EvaluationBrowserTest, TitlesAndColumnWidths) {
  const auto& titles = EvaBrowser_Titles();
  EXPECT_EQ(std::string(titles[0]), "序号");
  EXPECT_EQ(std::string(titles[12]), "最大回撤");
  EXPECT_EQ(std::string(titles[17]), "评测方式");
  // 1000 wide: c = 950 / 19 = 50; the last 1000 - 900 - 50.
  const std::vector<int> w = EvaBrowser_ColumnWidths(1000);
  EXPECT_EQ(w, (std::vector<int>{50, 100, 50, 50, 100, 50, 100, 100, 100, 50, 50, 50, 50, 50, 50, 50, 150, 50}));
  // 1010 wide: c = 50 still, and the last column takes the 10 pixels.
  const std::vector<int> w2 = EvaBrowser_ColumnWidths(1010);
  EXPECT_EQ(w2.back(), 60);
  // Only the last column may change between the two widths, since (1010 - 50) / 19 is still 50 in
  // whole pixels.
  EXPECT_TRUE(std::equal(w.begin(), w.end() - 1, w2.begin()));
}

TEST_F(EvaluationBrowserTest, FiltersSelectTheirRecords) {
  EvaluationBrowser b("u1");
  b.Start();
  struct Case {
    std::string strategy, code, cycle;
    std::vector<int> ids;
  };
  // The three filters are combined, and the "all" entry, an empty text and an unlisted text each
  // leave their filter open. The result keeps the newest-first order.
  const Case cases[] = {
      {"双均线", "ag2506", "全部周期", {}},          // no match: header only
      {"双均线", "全部合约", "全部周期", {3, 1}},
      {kQuoted, "全部合约", "全部周期", {2}},        // the quoted name selects its own record
      {"不在列表", "", "全部周期", {3, 2, 1}},       // a typed text that is no entry counts as all
      {"全部策略", "rb2505", "5分钟", {3}},
  };
  for (const Case& c : cases) {
    b.Query(c.strategy, c.code, c.cycle);
    EXPECT_EQ(Ids(b.ShownList()), c.ids) << c.strategy << "/" << c.code << "/" << c.cycle;
    // The header row stays even when nothing matches, so an empty result still counts one row.
    EXPECT_EQ(b.RowCount(), static_cast<int>(c.ids.size()) + 1);
  }
}

TEST_F(EvaluationBrowserTest, ModesNumberTheirRowsAndOrderReversesTwiceBack) {
  EvaluationBrowser b("u1");
  b.Start();
  b.ShowMode("Tick");
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{3, 1}));
  EXPECT_EQ(b.CellText(1, 0), "1");
  // Record 1 stands third in the full list but is numbered 2 here, so the numbers are given anew
  // for each mode.
  EXPECT_EQ(b.CellText(2, 0), "2");
  b.ShowMode("K线");
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{2}));
  // Three empty filters bring back the full list after the mode view, so the reversal below works
  // on all three records.
  b.Query("", "", "");
  b.ReverseOrder();
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{1, 2, 3}));
  b.ReverseOrder();
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{3, 2, 1}));
  // After the second reversal the full list is in its starting order as well as the shown one.
  EXPECT_EQ(Ids(b.FullList()), (std::vector<int>{3, 2, 1}));
}

TEST_F(EvaluationBrowserTest, DeletingARowOfAFilteredListRemovesExactlyThatRecord) {
  EvaluationBrowser b("u1");
  b.Start();
  b.ShowMode("Tick");  // rows: 1 = id 3, 2 = id 1
  // The row number must be looked up in the shown list. Row 2 is record 1 there but record 2 in
  // the full list, so using the wrong list would delete the wrong record.
  EXPECT_EQ(b.DeleteSelected({2}), EvaluationBrowser::DeleteResult::Deleted);
  EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{3}));
  // The record has to leave both lists, or it would come back with the next Query.
  EXPECT_EQ(Ids(b.FullList()), (std::vector<int>{3, 2}));
  EXPECT_EQ(db->Count("select count(*) from HisDataList"), 2);
  EXPECT_EQ(db->Count("select count(*) from HisDataList where id=1"), 0);
  EXPECT_EQ(db->Count("select count(*) from HisTradeList where hisDataId=1"), 0);
  EXPECT_EQ(db->Count("select count(*) from HisProfitAndLossCurve where hisDataId=1"), 0);
  // Two records are left with two trades each, which makes 4.
  EXPECT_EQ(db->Count("select count(*) from HisTradeList"), 4) << "the other records keep their trades";
  // The lowest-placed row of a selection is the one deleted.
  b.Query("", "", "");
  // Rows 1 and 2 are records 3 and 2. Only the lower one, record 2, goes, even though both are
  // selected.
  EXPECT_EQ(b.DeleteSelected({1, 2}), EvaluationBrowser::DeleteResult::Deleted);
  EXPECT_EQ(Ids(b.FullList()), (std::vector<int>{3}));
  EXPECT_TRUE(answers->messageBoxes.empty());
}

TEST_F(EvaluationBrowserTest, WithoutASelectionOnlyASingleRecordIsDeleted) {
  EvaluationBrowser b("u1");
  b.Start();
  // Three records are shown and none is selected, so there is no single record to take. The user
  // gets a message and the database is not touched.
  EXPECT_EQ(b.DeleteSelected({}), EvaluationBrowser::DeleteResult::NoSelection);
  ASSERT_EQ(answers->messageBoxes.size(), 1u);
  EXPECT_EQ(answers->messageBoxes[0].text, "请选择列表！");
  EXPECT_EQ(answers->messageBoxes[0].caption, "温馨提示");
  EXPECT_EQ(db->Count("select count(*) from HisDataList"), 3);
  // The filter leaves one record, which makes the target clear without a selection. After it is
  // gone the shown list is empty, and a further call returns Nothing without a second message.
  b.Query(kQuoted, "", "");
  EXPECT_EQ(b.DeleteSelected({}), EvaluationBrowser::DeleteResult::Deleted);
  EXPECT_EQ(db->Count("select count(*) from HisDataList where id=2"), 0);
  EXPECT_EQ(b.DeleteSelected({}), EvaluationBrowser::DeleteResult::Nothing);
  EXPECT_EQ(answers->messageBoxes.size(), 1u);
}

TEST_F(EvaluationBrowserTest, AFailedDeletionKeepsTheRecordEverywhereAndSaysSo) {
  // The database refuses to delete record 2's row, and record 3's trades.
  db->Exec("create trigger keep2 before delete on HisDataList when old.id=2 begin select raise(abort,'kept'); end");
  // The two triggers make the deletion fail at different tables. RAISE(ABORT) undoes only the
  // statement that failed, so keeping a record whole also needs a rollback of the deletions done
  // before it.
  db->Exec("create trigger keep3 before delete on HisTradeList when old.hisDataId=3 begin "
           "select raise(abort,'kept'); end");
  EvaluationBrowser b("u1");
  b.Start();
  // The second round relies on the first having changed nothing: row 1 is still record 3 only if
  // record 2 stayed in the list.
  for (int row : {2, 1}) {  // id 2, then id 3
    EXPECT_EQ(b.DeleteSelected({row}), EvaluationBrowser::DeleteResult::Failed) << row;
    EXPECT_EQ(Ids(b.ShownList()), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Ids(b.FullList()), (std::vector<int>{3, 2, 1}));
  }
  EXPECT_EQ(db->Count("select count(*) from HisDataList"), 3);
  EXPECT_EQ(db->Count("select count(*) from HisTradeList where hisDataId=3"), 2);
  EXPECT_EQ(db->Count("select count(*) from HisProfitAndLossCurve where hisDataId=3"), 2) << "rolled back whole";
  // Each of the two failures shows one message, so a failed deletion is never silent here.
  ASSERT_EQ(answers->messageBoxes.size(), 2u);
  EXPECT_NE(answers->messageBoxes[0].text.find("删除失败"), std::string::npos);
}

TEST_F(EvaluationBrowserTest, OpeningARecordReadsItsTradesCurveAndSummary) {
  EvaluationBrowser b("u1");
  b.Start();
  // Without a selected row nothing is opened, and the call reports false.
  EXPECT_FALSE(b.OpenRecord({}));
  ASSERT_TRUE(b.OpenRecord({2}));  // id 2
  EXPECT_EQ(b.OpenedRow(), 2);
  const EvaTradeRecordView& d = b.Details();
  ASSERT_EQ(d.Trades().size(), 2u);
  // AddRecord inserts the trade of 2025-01-03 before that of 2025-01-02, so this order can only
  // come from sorting.
  EXPECT_EQ(d.Trades()[0].strTradeTime, "2025-01-02 10:01:00") << "ascending trade time";
  EXPECT_EQ(d.Trades()[0].strategy, kQuoted);
  EXPECT_EQ(d.Trades()[0].code, "ag2506");
  EXPECT_EQ(d.Trades()[0].strFee, "1.7");
  // Details returns a const reference and SelectTab changes the view, so the tabs are switched on
  // a copy and the browser's own view stays as it was.
  EvaTradeRecordView copy = d;
  copy.SelectTab(1);
  // The points come in ascending time although the later one was inserted first.
  EXPECT_EQ(copy.CurvePoints(), (std::vector<EvaCurvePoint>{{10, 1740963600}, {-5, 1740983400}}));
  copy.SelectTab(2);
  // Tab 2 reduces the two points, which lie 19800 seconds or five and a half hours apart, to the
  // later one.
  EXPECT_EQ(copy.CurvePoints(), (std::vector<EvaCurvePoint>{{-5, 1740983400}}));
  EXPECT_EQ(d.SummaryTexts()[0], kQuoted);
  EXPECT_EQ(d.SummaryTexts()[3], "2025-01-02");
  // Deleting the opened row drops the details.
  EXPECT_EQ(b.DeleteSelected({2}), EvaluationBrowser::DeleteResult::Deleted);
  EXPECT_EQ(b.OpenedRow(), -1);
  // The single remaining row is the header of the now empty trade list.
  EXPECT_EQ(b.Details().TradeRowCount(), 1);
}

TEST_F(EvaluationBrowserTest, AnUnopenableDatabaseGivesEmptyLists) {
  // "../u1" would name system/u1/evaluationdb.db: such an id names no database.
  std::filesystem::create_directories(install / "system/u1");
  // A real database is placed where "../u1" would lead, so the open can fail only because the id
  // is refused and not because a file is missing.
  std::filesystem::copy_file(install / "system/user/u1/evaluationdb.db", install / "system/u1/evaluationdb.db");
  for (const char* user : {"nobody", "../u1", "u1/../u1", ""}) {
    EvaluationBrowser b(user);
    EXPECT_FALSE(b.IsOpen()) << user;
    b.Start();
    // The "all" entry is present even without a database, and the list consists of its header
    // only. Start and DeleteSelected can still be called.
    EXPECT_EQ(b.Strategies(), (std::vector<std::string>{"全部策略"}));
    EXPECT_EQ(b.RowCount(), 1);
    EXPECT_EQ(b.DeleteSelected({}), EvaluationBrowser::DeleteResult::Nothing);
  }
}

}  // namespace
