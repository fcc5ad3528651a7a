// The rows the terminal hands the run-information panel (RunInfoFeed).
#include <gtest/gtest.h>

#include "../run_info_feed.h"

namespace {

// Two rows share number 2, so a click on one of them must bring back both, not just the row
// clicked.
const std::vector<CommentaryRow> kRows = {{"1", "2025-03-03 09:01:00", "开仓"},
                                          {"2", "2025-03-03 09:02:00", "加仓"},
                                          {"2", "2025-03-03 09:02:00", "止损上移"},
                                          {"3", "2025-03-03 09:03:00", "平仓"}};

TEST(RunInfoFeed, EachRequestIsServedOnceAndTheBarOnlyWhenItChanges) {
  RunInfoFeed feed;
  std::vector<std::int64_t> asked;
  // Records each bar time looked up, so the test can tell a fresh lookup from a skipped one.
  const auto atBar = [&](std::int64_t t) {
    asked.push_back(t);
    return std::vector<CommentaryRow>{kRows[3]};
  };
  bool showAll = false;
  int clicked = -1;
  std::vector<CommentaryRow> detail;
  EXPECT_FALSE(feed.Refresh(kRows, showAll, clicked, 0, atBar, detail)) << "nothing asked, no bar";

  showAll = true;
  clicked = 2;  // 显示全部信息 goes first; the click waits for the next second
  // Refresh changes both request variables in place: a served request is reset (showAll to false,
  // clicked to -1), a waiting one stays as it was.
  ASSERT_TRUE(feed.Refresh(kRows, showAll, clicked, 1741000000, atBar, detail));
  EXPECT_EQ(detail, kRows);
  EXPECT_FALSE(showAll);
  EXPECT_EQ(clicked, 2);

  ASSERT_TRUE(feed.Refresh(kRows, showAll, clicked, 1741000000, atBar, detail));
  EXPECT_EQ(detail, (std::vector<CommentaryRow>{kRows[1], kRows[2]})) << "the rows under number 2";
  EXPECT_EQ(clicked, -1);
  // Two calls already carried a bar time, yet pending requests were answered from the rows without
  // a lookup.
  EXPECT_TRUE(asked.empty());

  // The bar counts as new here, since the earlier calls passed its time but didn't show it.
  ASSERT_TRUE(feed.Refresh(kRows, showAll, clicked, 1741000000, atBar, detail));
  EXPECT_EQ(detail, (std::vector<CommentaryRow>{kRows[3]}));
  EXPECT_EQ(asked, (std::vector<std::int64_t>{1741000000}));
  EXPECT_FALSE(feed.Refresh(kRows, showAll, clicked, 1741000000, atBar, detail)) << "the same bar";
  EXPECT_EQ(asked.size(), 1u);
}

TEST(RunInfoFeed, TheHeaderRowOrARowBeyondTheListShowsEveryRow) {
  // Four rows sit below the header as 1 to 4, so 0 and 5 are the nearest values outside.
  for (int row : {0, 5}) {
    RunInfoFeed feed;
    bool showAll = false;
    int clicked = row;
    std::vector<CommentaryRow> detail;
    ASSERT_TRUE(feed.Refresh(kRows, showAll, clicked, 0, nullptr, detail));
    EXPECT_EQ(detail, kRows) << row;
  }
}

}  // namespace
