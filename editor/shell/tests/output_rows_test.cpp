/*
 * Exercises the rows of the output pane and what a double-click on one sets off, without a window.
 * Rows enter one at a time through Insert or as a whole report through Show; Texts turns a row
 * into its column strings, and DoubleClick turns it into calls on an OutputTarget. RecordingTarget
 * plays that target and logs the calls, so the tests compare both the returned Jump and the exact
 * order of the calls.
 */
#include "editor/shell/output_rows.h"

#include <gtest/gtest.h>

#include "recording_target.h"

namespace {

OutputRow Row(const std::string& description, int line, const std::string& name, int kind = 4) {
  return OutputRow{description, line, name, kind};
}

std::vector<std::string> Descriptions(const OutputRows& rows) {
  std::vector<std::string> out;
  for (int i = 0; i < rows.Count(); ++i) out.push_back(rows.At(i).description);
  return out;
}

}  // namespace

TEST(OutputRows, InsertPutsTheNewestOnTopAndShowKeepsTheReportsOrder) {
  OutputRows rows;
  rows.Insert(Row("first", 1, "A"));
  rows.Insert(Row("second", 2, "A"));
  EXPECT_EQ(Descriptions(rows), (std::vector<std::string>{"second", "first"}));

  BuildReport report;
  report.rows = {Row("r1", 1, "B"), Row("r2", 2, "B"), Row("r3", 3, "B")};
  // Show replaces what was there: "second" and "first" are gone afterwards. A later Insert still
  // goes on top of the report's rows.
  rows.Show(report);
  EXPECT_EQ(Descriptions(rows), (std::vector<std::string>{"r1", "r2", "r3"}));
  rows.Insert(Row("later", 9, "B"));
  EXPECT_EQ(Descriptions(rows).front(), "later");
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0);
}

TEST(OutputRows, ColumnTextsShowTheLineWholeAndTheKindByName) {
  struct Case {
    OutputRow row;
    std::vector<std::string> texts;
  };
  // Line numbers carry no digit grouping, so 12345 stays "12345". Kinds 4 and 3 have a name; 5 and
  // 0 leave the last column blank.
  const Case cases[] = {
      {Row("未定义的变量 x", 12345, "MaCross", 4), {"未定义的变量 x", "12345", "MaCross", "策略模型"}},
      {Row("缺少分号", 1024, "Boll", 3), {"缺少分号", "1024", "Boll", "策略指标"}},
      {Row("编译检查成功", 0, "Fn", 5), {"编译检查成功", "0", "Fn", ""}},
      {Row("x", 7, "Fn", 0), {"x", "7", "Fn", ""}},
  };
  for (const Case& c : cases) {
    OutputRows rows;
    rows.Insert(c.row);
    EXPECT_EQ(rows.Texts(0), c.texts) << c.row.description;
  }
  // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
  EXPECT_STREQ(kOutputColumns[0].title, "描述");
  EXPECT_EQ(kOutputColumns[0].width, 400);
  EXPECT_STREQ(kOutputColumns[1].title, "行号");
  EXPECT_EQ(kOutputColumns[1].width, 50);
  EXPECT_STREQ(kOutputColumns[2].title, "名称");
  EXPECT_EQ(kOutputColumns[2].width, 80);
  EXPECT_STREQ(kOutputColumns[3].title, "类型");
  EXPECT_EQ(kOutputColumns[3].width, 80);
}

TEST(OutputRows, DoubleClickGoesToALineOfAnOpenStrategyActivatesItOtherwiseOpensAClosedOne) {
  struct Case {
    const char* what;
    int line;
    std::string name;
    OutputRows::Jump jump;
    std::vector<std::string> calls;
  };
  // MaCross is open with 1200 lines; Boll is not open.
  const Case cases[] = {
      {"last line", 1200, "MaCross", OutputRows::Jump::WentToLine, {"goto MaCross 1200", "activate MaCross"}},
      {"first line", 1, "MaCross", OutputRows::Jump::WentToLine, {"goto MaCross 1", "activate MaCross"}},
      {"beyond the last", 1201, "MaCross", OutputRows::Jump::Activated, {"activate MaCross"}},
      {"line 0", 0, "MaCross", OutputRows::Jump::Activated, {"activate MaCross"}},
      {"negative", -3, "MaCross", OutputRows::Jump::Activated, {"activate MaCross"}},
      {"not open", 5, "Boll", OutputRows::Jump::Opened, {"open Boll"}},
  };
  for (const Case& c : cases) {
    // A new target for each case, so that calls logged by one do not run into the next.
    RecordingTarget target;
    target.open["MaCross"] = 1200;
    OutputRows rows;
    rows.Insert(Row("e", c.line, c.name));
    EXPECT_EQ(rows.DoubleClick(0, target), c.jump) << c.what;
    EXPECT_EQ(target.calls, c.calls) << c.what;
  }
  RecordingTarget target;
  OutputRows rows;
  rows.Insert(Row("e", 1, "Boll"));
  // The only row has index 0, so 1 and -1 lie just outside on either side; neither may reach the
  // target.
  EXPECT_EQ(rows.DoubleClick(1, target), OutputRows::Jump::None);
  EXPECT_EQ(rows.DoubleClick(-1, target), OutputRows::Jump::None);
  EXPECT_TRUE(target.calls.empty());
}
