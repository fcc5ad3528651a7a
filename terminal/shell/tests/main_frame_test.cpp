// The main window's frame rules without Qt: band geometry at two scales,
// the note-list height, border zones, the caption band, the separator lines
// on a recording canvas, the restore frames and the key table. Every expected
// value is worked out by hand from the band sizes.
#include <gtest/gtest.h>

#include "canvas/recording_canvas.h"
#include "shell/main_frame.h"

namespace {

using gdi::RECT;

// One row of the layout table. The rectangles are left, top, right, bottom in client pixels, and
// one left as {} stands for a band that is not shown. The rows at the bottom are given by their
// tops alone, because they span the whole client width and share the height rowH.
struct LayoutCase {
  const char* name;
  double scale;
  bool navBar, noteList, products;
  RECT pages, edge, noteList_, navBar_, toolBar;
  int accY, tabPagesY, tabExchangesY, tabProductsY, rowH;  // tabProductsY -1: hidden
};

// At scale 1 the page area starts at 67, and the rows below are 25 apart though only 23 high. The
// first case leaves 900 - 67 - 200 - 75 = 558 for the pages; the second has no note list but one
// row more, so 900 - 67 - 100 = 733. The 200 of the note list includes its 5-pixel edge: 625 to
// 630, then 630 to 825.
TEST(FrameLayout, BandsAtTwoScales) {
  // A 1600 x 900 client, note lists 200 high.
  const LayoutCase cases[] = {
      {"s1, all shown, no products", 1.0, true, true, false,
       {32, 67, 32 + 1567, 67 + 558}, {0, 625, 1599, 630}, {1, 630, 1599, 825}, {1, 67, 33, 67 + 558},
       {1, 30, 1599, 67}, 875, 850, 825, -1, 23},
      {"s1, nothing shown, products", 1.0, false, false, true,
       {0, 67, 1599, 67 + 733}, {}, {}, {}, {1, 30, 1600, 67}, 875, 850, 825, 800, 23},
      {"s1.25, all shown, products", 1.25, true, true, true,
       // top 83.75, rows above 125: 900 - 83.75 - 200 - 125 = 491.25
       {40, 83, 40 + 1559, 83 + 491}, {0, 575, 1599, 580}, {1, 580, 1599, 775},
       // 900 - 37 - 46 - 31 - 3·31 - 200 = 493 (each constant truncated)
       {1, 83, 41, 83 + 493}, {1, 37, 1599, 83}, 868, 837, 806, 775, 29},
      {"s1.25, no nav bar, notes, no products", 1.25, false, true, false,
       // rows above 93.75: 900 - 83.75 - 200 - 93.75 = 522.5
       {0, 83, 1599, 83 + 522}, {0, 606, 1599, 611}, {1, 611, 1599, 806}, {}, {1, 37, 1600, 83},
       868, 837, 806, -1, 29},
  };
  // Positions and heights are truncated separately. In the last case the pages end at 83 + 522 =
  // 605, but the edge starts at 606, because 83.75 + 522.5 = 606.25 is summed before it is cut.
  // Deriving the edge from the truncated page rectangle would be one pixel off.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The height 200 is passed even when the note list is hidden, so the layout has to look at the
    // flag before taking it off the page area.
    FrameState st{1600, 900, c.scale, c.navBar, c.noteList, c.products, 200};
    const FrameGeometry g = MainFrame_Layout(st);
    EXPECT_EQ(g.pages, c.pages);
    EXPECT_EQ(g.edge, c.edge);
    EXPECT_EQ(g.noteList, c.noteList_);
    EXPECT_EQ(g.navBar, c.navBar_);
    EXPECT_EQ(g.toolBar, c.toolBar);
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not at commas inside parentheses.
    EXPECT_EQ(g.accInfo, (RECT{0, c.accY, 1600, c.accY + c.rowH}));
    EXPECT_EQ(g.tabPages, (RECT{0, c.tabPagesY, 1600, c.tabPagesY + c.rowH}));
    EXPECT_EQ(g.tabExchanges, (RECT{0, c.tabExchangesY, 1600, c.tabExchangesY + c.rowH}));
    if (c.tabProductsY < 0) EXPECT_TRUE(g.tabProducts.IsEmpty());
    else EXPECT_EQ(g.tabProducts, (RECT{0, c.tabProductsY, 1600, c.tabProductsY + c.rowH}));
  }
}

// The height is capped at the room left, which is the window height less 135 times the scale, less
// 200 that does not scale. At 534 that is 534 - 335 = 199, and at 535 the full 200 fits.
TEST(FrameLayout, NoteListShrinksInShortWindowsAndComesBack) {
  // Scale 1: the fixed bands take 135 and the page area keeps 200.
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 900, 1.0, false), 200);
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 534, 1.0, false), 199);  // below 135 + 200 + 200
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 535, 1.0, false), 200);
  // The result is fed into the next call, as it would be over successive resizes. The room at 400
  // is 400 - 335 = 65. At 700 the room is 365, but the earlier 200 is not remembered, so the
  // height rises from 65 to the floor of 120 and no further.
  int n = MainFrame_AdjustNoteListHeight(200, 400, 1.0, false);
  EXPECT_EQ(n, 65);  // below 120 in a short window
  n = MainFrame_AdjustNoteListHeight(n, 700, 1.0, false);
  EXPECT_EQ(n, 120);  // taller again: at least 120
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(300, 700, 1.0, false), 300);
  // Scale 1.25: fixed 168.75, so 520 - 368.75 = 151.25.
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 520, 1.25, false), 151);
  // A very short window leaves no room, and the height stays 0, not negative.
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 300, 1.0, false), 0);
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 10, 1.0, false), 0);
  // Minimised: unchanged.
  EXPECT_EQ(MainFrame_AdjustNoteListHeight(200, 10, 1.0, true), 200);
}

// The bands are not symmetrical: left and top take coordinates 0 to 5, while right and bottom
// start 5 pixels before the far side, at 1595 and 895. A corner needs both of its bands, so {5, 5}
// is 13 but {6, 400} is in no zone.
TEST(FrameLayout, BorderZones) {
  struct Case { int x, y, zone; };
  const Case cases[] = {
      {3, 3, 13}, {1597, 897, 17}, {1597, 3, 14}, {3, 897, 16}, {3, 400, 10}, {1597, 400, 11},
      {800, 3, 12}, {800, 897, 15}, {800, 400, 0}, {5, 400, 10}, {6, 400, 0}, {1595, 400, 11},
      {1594, 400, 0}, {800, 5, 12}, {800, 6, 0}, {800, 895, 15}, {800, 894, 0},
      {5, 5, 13}, {1595, 5, 14}, {5, 895, 16}, {1595, 895, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(MainFrame_BorderZone(1600, 900, gdi::POINT{c.x, c.y}), c.zone);
  }
  // Where the bands overlap (a window a few pixels across) the order of the
  // rules decides: top-left, bottom-right, top-right, bottom-left, then the edges.
  struct Tiny { int w, h, x, y, zone; };
  // In an 8 x 8 window the left and top bands reach 5 and the right and bottom ones start at 3.
  // Point 4,4 therefore lies in all four, and the first rule gives 13. Point 6,6 is past the left
  // and top bands, which leaves 17. In the last two rows only opposite edges overlap: left wins
  // over right, and top over bottom.
  const Tiny tiny[] = {
      {8, 8, 4, 4, 13},  {8, 8, 6, 6, 17},   {8, 8, 6, 2, 14},   {8, 8, 2, 6, 16},
      {8, 20, 4, 2, 13}, {8, 20, 4, 18, 17}, {20, 8, 2, 4, 13},  {20, 8, 18, 4, 17},
      {8, 20, 4, 10, 10}, {20, 8, 10, 4, 12},
  };
  for (const Tiny& c : tiny)
    EXPECT_EQ(MainFrame_BorderZone(c.w, c.h, gdi::POINT{c.x, c.y}), c.zone) << c.w << "x" << c.h << " " << c.x << "," << c.y;
  // Sizing edges and cursors per zone.
  const int edges[][2] = {{10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 5}, {15, 6}, {16, 7}, {17, 8}, {0, 0}};
  // The sizing edge is the zone less 9, for example 13 gives 4. Zone 0 needs its own case, since
  // the subtraction would make it -9.
  for (const auto& e : edges) EXPECT_EQ(MainFrame_SizingEdge(e[0]), e[1]) << e[0];
  EXPECT_EQ(MainFrame_Cursor(13), FrameCursor::NorthWestSouthEast);
  EXPECT_EQ(MainFrame_Cursor(17), FrameCursor::NorthWestSouthEast);
  EXPECT_EQ(MainFrame_Cursor(14), FrameCursor::NorthEastSouthWest);
  EXPECT_EQ(MainFrame_Cursor(16), FrameCursor::NorthEastSouthWest);
  EXPECT_EQ(MainFrame_Cursor(10), FrameCursor::WestEast);
  EXPECT_EQ(MainFrame_Cursor(15), FrameCursor::NorthSouth);
  EXPECT_EQ(MainFrame_Cursor(0), FrameCursor::Arrow);
}

// The caption starts 3 pixels in and ends where the menu band does: y 29 is inside and 30 outside
// at scale 1, and at 1.25 the limit 37.5 lets 37 in and keeps 38 out. Rows 3 to 5 also lie in the
// top border zone, so for those a caller's order of asking decides between sizing and moving.
TEST(FrameLayout, MenuBandIsTheCaption) {
  struct Case { double s; int x, y; bool caption; };
  const Case cases[] = {
      {1.0, 100, 15, true}, {1.0, 100, 2, false}, {1.0, 100, 3, true}, {1.0, 100, 29, true},
      {1.0, 100, 30, false}, {1.0, 2, 15, false}, {1.0, 3, 15, true}, {1.0, 1597, 15, true},
      {1.0, 1598, 15, false}, {1.25, 100, 37, true}, {1.25, 100, 38, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MainFrame_IsCaption(1600, c.s, gdi::POINT{c.x, c.y}), c.caption) << c.s << " " << c.x << "," << c.y;
}

// The order of the fills is checked too: the background has to come first or it would cover the
// lines. Lines stay 3 pixels thick at both scales. Apart from the bottom one, each ends where a
// row begins, such as 850 for the pages row.
TEST(FrameLayout, PaintsBackgroundAndSeparators) {
  struct Case { double s; bool products; std::vector<RECT> lines; };
  const Case cases[] = {
      {1.0, false, {{0, 897, 1600, 900}, {0, 847, 1600, 850}, {0, 872, 1600, 875}}},
      {1.0, true, {{0, 897, 1600, 900}, {0, 847, 1600, 850}, {0, 872, 1600, 875}, {0, 822, 1600, 825}}},
      // 900 - 62.5, 900 - 31.25, 900 - 93.75, each truncated
      {1.25, true, {{0, 897, 1600, 900}, {0, 834, 1600, 837}, {0, 865, 1600, 868}, {0, 803, 1600, 806}}},
  };
  for (const Case& c : cases) {
    gdi::RecordingCanvas canvas;
    MainFrame_Paint(canvas, 1600, 900, c.s, c.products);
    const auto fills = canvas.Of(gdi::Op::FillRect);
    // This has to be an ASSERT, because the code below indexes fills by the expected number of
    // lines and would read past the end if some were missing.
    ASSERT_EQ(fills.size(), c.lines.size() + 1);
    EXPECT_EQ(fills[0].rect, (RECT{0, 0, 1600, 900}));
    EXPECT_EQ(fills[0].color, gdi::RGB(44, 44, 44));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(fills[i + 1].rect, c.lines[i]) << c.s << " line " << i;
      EXPECT_EQ(fills[i + 1].color, gdi::RGB(236, 233, 217));
    }
  }
}

// Both letter cases of the separator are accepted, and the whole text must match: a leading space,
// a sign or a trailing part rejects it. The sizes 640 and 7680 pass while 639 and 7681 do not. A
// number too large for a 32-bit int must also fall back rather than wrap.
TEST(FrameLayout, OffscreenWorkAreaFromTheSetting) {
  const struct {
    const char* setting;
    RECT area;
  } cases[] = {
      {nullptr, {0, 0, 1600, 900}},       {"1366x768", {0, 0, 1366, 768}}, {"1920X1080", {0, 0, 1920, 1080}},
      {"640x640", {0, 0, 640, 640}},      {"7680x4320", {0, 0, 7680, 4320}},
      // Bad settings: the common size.
      {"", {0, 0, 1600, 900}},            {"1366", {0, 0, 1600, 900}},     {"1366x", {0, 0, 1600, 900}},
      {"x768", {0, 0, 1600, 900}},        {"1366x768x2", {0, 0, 1600, 900}}, {" 1366x768", {0, 0, 1600, 900}},
      {"-1366x768", {0, 0, 1600, 900}},   {"639x768", {0, 0, 1600, 900}},  {"1366x7681", {0, 0, 1600, 900}},
      {"99999999999x768", {0, 0, 1600, 900}}, {"wide", {0, 0, 1600, 900}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MainFrame_OffscreenWorkArea(c.setting), c.area) << (c.setting ? c.setting : "(none)");
}

TEST(FrameLayout, SizesAndRestoreFrames) {
  EXPECT_EQ(MainFrame_MinimumSize(1920, 1040), (gdi::SIZE{960, 520}));
  EXPECT_EQ(MainFrame_MinimumSize(1921, 1041), (gdi::SIZE{960, 520}));
  // The frame leaves an eighth of the work area free on each side: 1920 / 8 = 240 and 240 * 7 =
  // 1680, 1040 / 8 = 130 and 130 * 7 = 910.
  EXPECT_EQ(MainFrame_InitDefaultFrame(RECT{0, 0, 1920, 1040}), (RECT{240, 130, 1680, 910}));
  // 1366 / 8 = 170, 728 / 8 = 91: integer divisions before the times 7.
  EXPECT_EQ(MainFrame_InitDefaultFrame(RECT{0, 0, 1366, 728}), (RECT{170, 91, 1190, 637}));
  // The upper limit is the top bands plus an unscaled 200: 67 + 200 = 267. The lower one is the
  // height less an unscaled 120 and less 50 times the scale: 900 - 120 - 50 = 730, and 900 - 120 -
  // 62.5 = 717.5.
  EXPECT_EQ(MainFrame_EdgeMinY(0, 1.0), 267);
  EXPECT_EQ(MainFrame_EdgeMaxY(900, 1.0), 730);
  EXPECT_EQ(MainFrame_EdgeMinY(0, 1.25), 283);  // 283.75
  EXPECT_EQ(MainFrame_EdgeMaxY(900, 1.25), 717);  // 717.5

  const RECT work{0, 0, 1920, 1040};
  const RECT frame{240, 130, 1680, 910};
  // Maximising (the work area) keeps the restore frame; other frames replace it.
  EXPECT_FALSE(MainFrame_KeepsDefault(work, work, false));
  EXPECT_FALSE(MainFrame_KeepsDefault(frame, work, true));
  EXPECT_TRUE(MainFrame_KeepsDefault(frame, work, false));
  EXPECT_EQ(MainFrame_ToggleMaximize(work, work, frame), frame);
  // A restore frame with left at -1 is not used and the window stays at the work area. The next
  // check shows that a left of 0 is still a usable frame.
  EXPECT_EQ(MainFrame_ToggleMaximize(work, work, (RECT{-1, 0, 100, 100})), work);
  EXPECT_EQ(MainFrame_ToggleMaximize(work, work, (RECT{0, 5, 100, 100})), (RECT{0, 5, 100, 100}));
  EXPECT_EQ(MainFrame_ToggleMaximize(frame, work, frame), work);
}

// The restore frame is passed by reference and updated, and the first three calls share it, so
// their order matters: each relies on what the one before stored.
TEST(FrameLayout, DoubleClickMaximisesAndRestores) {
  const RECT work{0, 0, 1920, 1040};
  RECT restore{};
  // Maximised with no restore frame: 1440 x 780 centred, kept as the restore frame.
  const RECT centred{240, 130, 1680, 910};
  EXPECT_EQ(MainFrame_DoubleClick(work, work, restore), centred);
  EXPECT_EQ(restore, centred);
  // A normal window fills the work area and remembers itself.
  const RECT moved{10, 20, 810, 620};
  EXPECT_EQ(MainFrame_DoubleClick(moved, work, restore), work);
  EXPECT_EQ(restore, moved);
  EXPECT_EQ(MainFrame_DoubleClick(work, work, restore), moved);
  // A restore frame of the work area's size is not replaced.
  RECT full{0, 0, 1920, 1040};
  EXPECT_EQ(MainFrame_DoubleClick(moved, work, full), work);
  EXPECT_EQ(full, (RECT{0, 0, 1920, 1040}));
}

// None and Ignore are separate answers. Other gives Ignore in both modes, while a known key with
// no action in the current mode gives None, such as Enter outside playback or Escape during it.
TEST(Keyboard, KeyTableInBothModes) {
  using K = FrameKey;
  using A = FrameKeyAction;
  struct Case { K key; A normal, playback; };
  const Case cases[] = {
      {K::Enter, A::None, A::PlaybackPause},     {K::Letter, A::ContractSearch, A::None},
      {K::Space, A::QuickOrder, A::QuickOrder},  {K::CtrlR, A::InvertAxis, A::None},
      {K::CtrlS, A::SavePage, A::SavePage},      {K::Escape, A::Back, A::None},
      {K::PageUp, A::PrevContract, A::None},     {K::PageDown, A::NextContract, A::None},
      {K::F1, A::Help, A::None},                 {K::F2, A::RealLogin, A::RealLogin},
      {K::F3, A::TickerSelection, A::None},      {K::F4, A::ContractPicker, A::ContractPicker},
      {K::F5, A::ToggleMinute, A::ToggleMinute}, {K::F10, A::DebugTrace, A::None},
      {K::F12, A::QuickOrder, A::None},          {K::Other, A::Ignore, A::Ignore},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MainFrame_KeyAction(c.key, false), c.normal) << static_cast<int>(c.key);
    EXPECT_EQ(MainFrame_KeyAction(c.key, true), c.playback) << static_cast<int>(c.key);
  }
  // The address with and without a closing slash must give the same page, so the join may not
  // double the slash.
  EXPECT_EQ(MainFrame_HelpAddress("http://maker.example"), "http://maker.example/help/index.aspx");
  EXPECT_EQ(MainFrame_HelpAddress("http://maker.example/"), "http://maker.example/help/index.aspx");
}

}  // namespace
