// The replay window's pane rectangles, the bottom height at each resize and
// the key rules, with the expected pixels written out by hand. (The edge
// bars' drag limits are the replay's edge variant of controls/adjust_edge.h.)
#include <gtest/gtest.h>

#include "tickreel/logic/replay_layout.h"

namespace {

ReplayRects Expected(ReplayRect f, ReplayRect c, ReplayRect ch, ReplayRect ud, ReplayRect up, ReplayRect lr,
                     ReplayRect low) {
  return {f, c, ch, ud, up, lr, low};
}

void ExpectRects(const ReplayRects& got, const ReplayRects& want) {
  for (std::size_t i = 0; i < kPaneCount; ++i) {
    EXPECT_EQ(got[i].left, want[i].left) << "pane " << i;
    EXPECT_EQ(got[i].top, want[i].top) << "pane " << i;
    EXPECT_EQ(got[i].right, want[i].right) << "pane " << i;
    EXPECT_EQ(got[i].bottom, want[i].bottom) << "pane " << i;
  }
}

ReplayLayout Shown(const ReplayRect& client) {
  ReplayLayout layout;
  layout.Init(client);
  layout.SetInitialised();
  layout.OnSize(client, false);
  return layout;
}

TEST(ReplayLayout, RectanglesForThreeClientSizes) {
  // 1280 x 800: M = (1280 - 193) / 2 + 255 = 543 + 255 = 798.
  ExpectRects(Shown({0, 0, 1280, 800}).Rects(),
              Expected({10, 42, 245, 595}, {10, 600, 245, 790}, {255, 42, 1270, 595}, {255, 595, 1270, 600},
                       {255, 600, 798, 790}, {798, 600, 803, 790}, {803, 600, 1270, 790}));
  // 900 x 500: M = 707 / 2 + 255 = 353 + 255 = 608.
  ExpectRects(Shown({0, 0, 900, 500}).Rects(),
              Expected({10, 42, 245, 295}, {10, 300, 245, 490}, {255, 42, 890, 295}, {255, 295, 890, 300},
                       {255, 300, 608, 490}, {608, 300, 613, 490}, {613, 300, 890, 490}));
  // 150 x 600: (150 - 193) / 2 = -21 (toward zero, not -22), M = 234.
  ExpectRects(Shown({0, 0, 150, 600}).Rects(),
              Expected({10, 42, 245, 395}, {10, 400, 245, 590}, {255, 42, 140, 395}, {255, 395, 140, 400},
                       {255, 400, 234, 590}, {234, 400, 239, 590}, {239, 400, 140, 590}));
  EXPECT_EQ(Replay_ListBorder({20, 0, 1280, 800}), 818);  // L counts once
}

TEST(ReplayLayout, LowClientGivesTheRestToTheBottom) {
  const ReplayLayout layout = Shown({0, 0, 1000, 300});
  EXPECT_EQ(layout.BottomHeight(), 100);  // 300 - 200, below the usual 120
  EXPECT_EQ(layout.Rects()[kPaneChart].bottom, 195);
  EXPECT_EQ(layout.Rects()[kPaneUpperList].top, 200);
  struct Case {
    int h, bottom, corrected;
  };
  const Case cases[] = {{200, 400, 200}, {201, 400, 200}, {200, 399, 199}, {119, 900, 120},
                        {120, 900, 120}, {90, 250, 50},   {500, 900, 500}};
  for (const Case& c : cases)
    EXPECT_EQ(Replay_CorrectBottomHeight(c.h, c.bottom), c.corrected) << c.h << " in " << c.bottom;
}

TEST(ReplayLayout, DraggedBottomRaisedAtNextResize) {
  const ReplayRect client{0, 0, 1000, 900};
  ReplayLayout layout = Shown(client);
  layout.SetBottomHeight(90);  // dragged down by 110
  EXPECT_EQ(layout.Rects()[kPaneChart].bottom, 900 - 200 - 5);  // follows only at the release
  ASSERT_TRUE(layout.OnSize(client, false));
  EXPECT_EQ(layout.BottomHeight(), 120);
  EXPECT_EQ(layout.Rects()[kPaneUdEdge], (ReplayRect{255, 775, 990, 780}));
  EXPECT_EQ(layout.Rects()[kPaneLowerList], (ReplayRect{663, 780, 990, 890}));
  layout.SetBottomHeight(420);
  layout.OnSize(client, false);
  EXPECT_EQ(layout.BottomHeight(), 420);
  EXPECT_EQ(layout.Rects()[kPaneChart].bottom, 475);
}

TEST(ReplayLayout, NothingBeforeInitialisationOrWhileMinimised) {
  ReplayLayout layout;
  layout.Init({0, 0, 1000, 300});
  EXPECT_EQ(layout.BottomHeight(), 200);  // the start leaves h alone
  EXPECT_EQ(layout.Rects()[kPaneChart].bottom, 95);
  EXPECT_FALSE(layout.OnSize({0, 0, 1000, 300}, false));
  EXPECT_EQ(layout.BottomHeight(), 200);
  layout.SetInitialised();
  EXPECT_FALSE(layout.OnSize({0, 0, 1000, 300}, true));
  EXPECT_EQ(layout.BottomHeight(), 200);
  EXPECT_TRUE(layout.OnSize({0, 0, 1000, 300}, false));
  EXPECT_EQ(layout.BottomHeight(), 100);
}

TEST(ReplayLayout, KeyRules) {
  struct Case {
    int key;
    bool running;
    ReplayKeyAction action;
  };
  const Case cases[] = {
      {'\r', false, ReplayKeyAction::NotConsumed}, {27, true, ReplayKeyAction::NotConsumed},
      {'R', false, ReplayKeyAction::OpenPicker},   {'A', false, ReplayKeyAction::OpenPicker},
      {'Z', false, ReplayKeyAction::OpenPicker},   {'R', true, ReplayKeyAction::Default},
      {'@', false, ReplayKeyAction::Default},      {'[', false, ReplayKeyAction::Default},
      {'5', false, ReplayKeyAction::Default},
  };
  for (const Case& c : cases) EXPECT_EQ(c.action, Replay_KeyAction(c.key, c.running)) << c.key;
  EXPECT_EQ(Replay_PickerLetter('R'), 'r');
  EXPECT_EQ(Replay_PickerLetter('A'), 'a');
}

}  // namespace

// The top row in a narrow window: gaps close first, then widths down to
// their least; in a wide one the template places stay.
TEST(ReplayLayout, TheTopRowFitsANarrowWindow) {
  // Three controls: 10..110, 130..230, 260..360 (gaps 20 and 30).
  const std::vector<ReplayRowItem> row = {{10, 100, 60}, {130, 100, 80}, {260, 100, 100}};
  using Places = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Replay_FitRow(row, 360, 4), (Places{{10, 100}, {130, 100}, {260, 100}}));
  // 21 too wide: the gaps (16 + 26 beyond 4) give 21 in proportion, 8 and 13.
  EXPECT_EQ(Replay_FitRow(row, 339, 4), (Places{{10, 100}, {122, 100}, {239, 100}}));
  // 92 too wide: the gaps close to 4 (42), the widths give 50 of their 60 beyond the least.
  const Places tight = Replay_FitRow(row, 268, 4);
  ASSERT_EQ(tight.size(), 3u);
  EXPECT_EQ(tight[0], (std::pair<int, int>{10, 67}));
  EXPECT_EQ(tight[1], (std::pair<int, int>{81, 83}));
  EXPECT_EQ(tight[2], (std::pair<int, int>{168, 100}));
  EXPECT_EQ(tight[2].first + tight[2].second, 268);
  // Narrower than the least widths: the least widths, in order, past the edge.
  EXPECT_EQ(Replay_FitRow(row, 200, 4), (Places{{10, 60}, {74, 80}, {158, 100}}));
  EXPECT_TRUE(Replay_FitRow({}, 100, 4).empty());
}
