// The pane edge's drag decisions on a fake window: list mode in both
// orientations, the named modes with their owner, the limits by parent class
// and text, and the other programs' modes and limits in tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/adjust_edge.h"

using namespace gdi;

namespace {

// The parent lies at (100, 50) on the screen, 1000 x 800.
constexpr int kParentX = 100;
constexpr int kParentY = 50;

// Converts a rectangle from parent to screen coordinates when given kParentX and kParentY, and
// gives the expected edge position in the optimiser test. The argument is a copy, so the caller's
// rectangle stays as it was.
RECT Shift(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Stands in for the parent that owns a resizable pane. It calculates nothing itself: the getters
// return plain fields, the setters overwrite them, and the feedback calls are stored in order, so
// a test can compare the whole sequence of a drag.
class FakeOwner : public CAdjustEdgeOwner {
 public:
  // Each call adds an entry instead of overwriting a flag. That is how a test can tell false,
  // true, false (press, move, release) from a single final false.
  void AdjustEdge(bool show) override { feedback.push_back(show); }
  void AdjustEdgeLr(bool show) override { feedbackLr.push_back(show); }
  int GetPaneHeight() const override { return paneHeight; }
  void SetPaneHeight(int h) override { paneHeight = h; }
  int GetPaneWidth() const override { return paneWidth; }
  void SetPaneWidth(int w) override { paneWidth = w; }
  int GetEdgeMinY() const override { return minY; }
  int GetEdgeMaxY() const override { return maxY; }
  void LayoutPanes() override { ++layouts; }

  std::vector<bool> feedback, feedbackLr;
  // The two pane sizes are the starting points of the arithmetic in the tests: 200 becomes 190
  // after 10 pixels down, 300 becomes 280 after 20 pixels right. minY and maxY give the
  // "ClientEdge" range of 120 to 700.
  int paneHeight = 200, paneWidth = 300, minY = 100, maxY = 700, layouts = 0;
};

// An in-memory window system for the logic under test. All positions are stored in parent
// coordinates, and the screen versions are worked out on request, so the two can't drift apart.
// Moves write straight back into the fields, so the next query in the same drag sees the new
// layout.
class FakeSite : public AdjustEdgeSite {
 public:
  struct Win {
    RECT inParent;
    int id = 0;
    // False stands for a window that has been destroyed. The entry stays in its vector, so a test
    // can still check that its rectangle was left alone.
    bool alive = true;
  };

  std::string WindowText() const override { return text; }
  bool HasParent() const override { return hasParent; }
  std::string ParentClassName() const override { return parentClass; }
  RECT ParentWindowRect() const override { return RectXYWH(kParentX, kParentY, 1000, 800); }
  // The parent has no frame or caption here: its client area equals its window rectangle, in
  // screen coordinates. Client y and parent y are therefore the same number in these tests.
  RECT ParentClientRect() const override { return ParentWindowRect(); }
  // Without a parent there is no owner, even if a test has set the pointer. The mode table relies
  // on this, as it sets an owner on every row and switches only hasParent.
  CAdjustEdgeOwner* Owner() const override { return hasParent ? owner : nullptr; }
  RECT EdgeWindowRect() const override { return Shift(edge, kParentX, kParentY); }
  RECT EdgeRectInParent() const override { return edge; }
  void MoveEdge(const RECT& inParent) override { edge = inParent; }
  void ShowEdge(bool show) override { shown = show; }
  void SetCapture(bool capture) override { captured = capture; }
  void SetSizeCursor(bool leftRight) override { cursorLeftRight = leftRight; }
  void TakeFocus() override { ++focus; }
  // Returns a snapshot of the live windows only, so a position in the result is not a position in
  // the underlying vector. MoveWindow has to count in the same way.
  std::vector<EdgeWindow> Windows(EdgeList list) override {
    std::vector<EdgeWindow> out;
    for (const Win& w : Of(list)) {
      if (w.alive) out.push_back(EdgeWindow{Shift(w.inParent, kParentX, kParentY), w.inParent, w.id});
    }
    return out;
  }
  // The index refers to the list that Windows() returned, so dead entries are skipped without
  // being counted. With {dead, live}, index 0 moves the second entry. An index beyond the live
  // windows moves nothing.
  void MoveWindow(EdgeList list, std::size_t index, const RECT& inParent) override {
    std::size_t live = 0;
    for (Win& w : Of(list)) {
      if (!w.alive) continue;
      // The counter goes up for every live window, matched or not; the comparison uses its value
      // before the increment.
      if (live++ == index) w.inParent = inParent;
    }
  }
  void PostLayout() override { ++posted; }

  // Returns a reference so that MoveWindow changes the stored windows and not a copy.
  std::vector<Win>& Of(EdgeList list) { return list == EdgeList::First ? first : second; }

  std::string text;
  bool hasParent = true;
  std::string parentClass;
  // Not owned by the site. Null with hasParent true describes a parent that is no pane owner.
  FakeOwner* owner = nullptr;
  // The default layout fills the parent's height of 800 without gaps: upper window 0 to 300, edge
  // 300 to 305, lower window 305 to 800. A press at y 302 is therefore on the edge.
  RECT edge{0, 300, 1000, 305};
  std::vector<Win> first{{RECT{0, 0, 1000, 300}}};
  std::vector<Win> second{{RECT{0, 305, 1000, 800}}};
  bool shown = true, captured = false, cursorLeftRight = false;
  int focus = 0, posted = 0;
};

// A screen point from parent coordinates.
POINT At(int x, int y) { return POINT{kParentX + x, kParentY + y}; }

// Press on the edge's middle, move by the steps, release where the last one ended.
void Drag(AdjustEdgeLogic& logic, FakeSite& site, POINT press, const std::vector<POINT>& moves) {
  // The return value is dropped on purpose of reuse: a refused press is followed by the same moves
  // and release, so the caller can check that they had no effect either.
  logic.PreTranslateMessage(site, EdgeMsg::LButtonDown, press);
  // Starting from the press point means that an empty list of moves still releases at a defined
  // place.
  POINT at = press;
  for (const POINT& m : moves) {
    at = m;
    logic.PreTranslateMessage(site, EdgeMsg::MouseMove, at);
  }
  logic.PreTranslateMessage(site, EdgeMsg::LButtonUp, at);
}

}  // namespace

// Checks that the windows on both sides and the edge shift by the same amount, in each
// orientation, and that windows keep their outer borders.
TEST(AdjustEdge, ListModeMovesTheBoundaryInBothOrientations) {
  // Orientation 0, dragged 10 pixels down in two steps.
  AdjustEdgeLogic logic;
  FakeSite site;
  // The steps are 4 and 6 pixels, 10 in total. The edge goes from 300 to 310, and the lower
  // window's top from 305 to 315.
  Drag(logic, site, At(500, 302), {At(500, 306), At(500, 312)});
  EXPECT_EQ(site.first[0].inParent, (RECT{0, 0, 1000, 310})) << "the upper window 10 taller";
  EXPECT_EQ(site.second[0].inParent, (RECT{0, 315, 1000, 800})) << "the lower one 10 shorter";
  EXPECT_EQ(site.edge, (RECT{0, 310, 1000, 315}));
  // Only the last step counts here, from 306 to 312, not the 10 pixels of the whole drag.
  EXPECT_EQ(logic.LastStepY(), 6);
  EXPECT_FALSE(logic.IsDragging());
  EXPECT_FALSE(site.captured);
  EXPECT_TRUE(site.shown);
  EXPECT_EQ(site.posted, 0) << "list mode lays nothing out";
  EXPECT_FALSE(site.cursorLeftRight);
  EXPECT_EQ(site.focus, 2);

  // Orientation 1 (whatever the text): the first windows get wider.
  AdjustEdgeLogic across;
  across.m_nOrientation = 1;
  FakeSite side;
  side.text = "ClientEdge";  // still the lists: orientation 1 always moves them
  FakeOwner owner;
  side.owner = &owner;
  side.edge = RECT{300, 0, 305, 800};
  // Two left windows of different heights share the right border at 300. Both must end at 315
  // after the 15-pixel drag, each with its own top and bottom.
  side.first = {{RECT{0, 0, 300, 800}}, {RECT{0, 0, 300, 400}}};
  side.second = {{RECT{305, 0, 1000, 800}}};
  Drag(across, side, At(302, 400), {At(317, 400)});
  EXPECT_EQ(side.first[0].inParent, (RECT{0, 0, 315, 800}));
  EXPECT_EQ(side.first[1].inParent, (RECT{0, 0, 315, 400}));
  EXPECT_EQ(side.second[0].inParent, (RECT{320, 0, 1000, 800}));
  EXPECT_EQ(side.edge, (RECT{315, 0, 320, 800}));
  EXPECT_TRUE(side.cursorLeftRight);
  EXPECT_EQ(owner.paneHeight, 200) << "the owner's pane stays";

  // A window that is gone is not moved; the others are.
  AdjustEdgeLogic again;
  FakeSite gone;
  // The dead window comes first so that the live one has index 0 in the site's list but 1 in the
  // vector. A mix-up of the two would show up in the checks below.
  gone.first = {{RECT{0, 0, 1000, 300}, 0, false}, {RECT{0, 100, 1000, 300}}};
  Drag(again, gone, At(500, 302), {At(500, 292)});
  EXPECT_EQ(gone.first[0].inParent, (RECT{0, 0, 1000, 300}));
  EXPECT_EQ(gone.first[1].inParent, (RECT{0, 100, 1000, 290}));
}

// Walks through one drag message by message, because the state between press and release matters
// here: the edge is hidden, the mouse is captured, and the owner gets its feedback in a fixed
// order.
TEST(AdjustEdge, ClientEdgeDrivesTheOwner) {
  AdjustEdgeLogic logic;
  FakeSite site;
  FakeOwner owner;
  site.text = "ClientEdge";
  site.owner = &owner;

  ASSERT_TRUE(logic.PreTranslateMessage(site, EdgeMsg::LButtonDown, At(500, 302)));
  EXPECT_FALSE(site.shown) << "hidden during the drag";
  EXPECT_TRUE(site.captured);
  EXPECT_EQ(owner.feedback, std::vector<bool>{false});

  ASSERT_TRUE(logic.PreTranslateMessage(site, EdgeMsg::MouseMove, At(500, 312)));
  // The pane lies below the edge, so its height changes against the direction of the drag: 200 -
  // 10 = 190.
  EXPECT_EQ(owner.paneHeight, 190) << "the note lists 10 lower, 10 shorter";
  EXPECT_EQ(owner.feedback, (std::vector<bool>{false, true}));
  EXPECT_EQ(site.edge, (RECT{0, 310, 1000, 315}));
  EXPECT_EQ(site.first[0].inParent, (RECT{0, 0, 1000, 300})) << "the owner lays out, not the edge";

  // The range of the main window: client y from GetEdgeMinY + 20 to GetEdgeMaxY.
  EXPECT_FALSE(logic.PreTranslateMessage(site, EdgeMsg::MouseMove, At(500, 119)));
  // One pixel beyond either end is refused, while 120 and 700 themselves are allowed, so the range
  // includes both limits.
  EXPECT_FALSE(logic.PreTranslateMessage(site, EdgeMsg::MouseMove, At(500, 701)));
  EXPECT_EQ(owner.paneHeight, 190) << "moves outside are ignored";
  EXPECT_TRUE(logic.CanDrag(site, At(500, 120)));
  EXPECT_TRUE(logic.CanDrag(site, At(500, 700)));
  EXPECT_EQ(site.posted, 0);

  logic.PreTranslateMessage(site, EdgeMsg::LButtonUp, At(500, 312));
  EXPECT_TRUE(site.shown);
  EXPECT_FALSE(site.captured);
  // Exactly three entries: the two refused moves above must not have reported anything to the
  // owner.
  EXPECT_EQ(owner.feedback, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(site.posted, 1) << "the owner lays out on release";
}

// Covers both ways of having no owner: no parent at all, and a parent with site.owner left null. A
// refused press must leave no trace, neither capture nor focus nor a hidden edge, and the move
// after it must not start a drag.
TEST(AdjustEdge, NamedModesWithoutParentOrOwnerDoNothing) {
  for (const char* text : {"ClientEdge", "ModelRun", "PolicyReport"}) {
    for (bool parent : {false, true}) {
      AdjustEdgeLogic logic;
      FakeSite site;
      site.text = text;
      site.hasParent = parent;  // with a parent that is no owner
      EXPECT_FALSE(logic.PreTranslateMessage(site, EdgeMsg::LButtonDown, At(500, 302))) << text;
      EXPECT_FALSE(logic.PreTranslateMessage(site, EdgeMsg::MouseMove, At(500, 320))) << text;
      EXPECT_FALSE(site.captured);
      EXPECT_TRUE(site.shown);
      EXPECT_EQ(site.edge, (RECT{0, 300, 1000, 305}));
      EXPECT_EQ(site.focus, 0);
    }
  }
  // The list mode of the terminal needs no parent.
  AdjustEdgeLogic logic;
  FakeSite site;
  site.hasParent = false;
  Drag(logic, site, At(500, 302), {At(500, 312)});
  EXPECT_EQ(site.edge, (RECT{0, 310, 1000, 315}));
}

// Each limit is tested with a pair of points one pixel apart, so a shift by one or a wrong
// comparison at the border fails. The cursor is given in parent coordinates and At() adds the
// screen offset.
TEST(AdjustEdge, TerminalLimits) {
  // Screen y of client y: kParentY + y; the owner's client area is 800 high.
  const struct {
    // The parent class is looked at before the text: "CWndNoteList" with "ModelRun" at y 10 is
    // allowed, though "ModelRun" alone starts at 130.
    std::string parentClass, text;
    POINT cursor;  // parent coordinates
    bool allowed;
  } cases[] = {
      {"", "ModelRun", {500, 129}, false},
      {"", "ModelRun", {500, 130}, true},
      {"", "ModelRun", {500, 670}, true},
      {"", "ModelRun", {500, 671}, false},
      {"", "PolicyReport", {500, 129}, false},
      {"", "PolicyReport", {500, 671}, false},
      {"", "PolicyReport", {500, 400}, true},
      {"CWndNoteList", "", {19, 400}, false},
      {"CWndNoteList", "", {20, 400}, true},
      {"CWndNoteList", "", {980, 400}, true},
      {"CWndNoteList", "", {981, 400}, false},
      {"CWndNoteList", "ModelRun", {500, 10}, true},  // the parent's class decides first
      // Base information: 50 below the last upper window's top, 50 (100 for
      // "CBaseInfoEdge2") above the bottom of the lower window with id 1000.
      {"CWndBaseInfo", "CBaseInfoEdge1", {500, 149}, false},
      {"CWndBaseInfo", "CBaseInfoEdge1", {500, 150}, true},
      {"CWndBaseInfo", "CBaseInfoEdge1", {500, 550}, true},
      {"CWndBaseInfo", "CBaseInfoEdge1", {500, 551}, false},
      {"CWndBaseInfo", "CBaseInfoEdge2", {500, 500}, true},
      {"CWndBaseInfo", "CBaseInfoEdge2", {500, 501}, false},
      {"", "anything", {500, 1}, true},
  };
  for (const auto& c : cases) {
    AdjustEdgeLogic logic;
    FakeSite site;
    FakeOwner owner;
    site.owner = &owner;
    site.parentClass = c.parentClass;
    site.text = c.text;
    // Two upper windows with different tops show which one sets the limit. The last one's top of
    // 100 gives 100 + 50 = 150; the first one's would give 50.
    site.first = {{RECT{0, 0, 1000, 300}}, {RECT{0, 100, 1000, 300}}};
    // The window with id 1000 ends at 600, which gives 600 - 50 = 550, or 600 - 100 = 500 for
    // "CBaseInfoEdge2". The window with id 7 ends at 800, so picking it by mistake would move the
    // limit.
    site.second = {{RECT{0, 305, 1000, 600}, 1000}, {RECT{0, 600, 1000, 800}, 7}};
    EXPECT_EQ(logic.CanDrag(site, At(c.cursor.x, c.cursor.y)), c.allowed)
        << c.parentClass << " / " << c.text << " at " << c.cursor.x << "," << c.cursor.y;
  }

  // A model-run edge dragged beyond its limit stays at its last allowed place,
  // and the next allowed move starts from there.
  AdjustEdgeLogic logic;
  FakeSite site;
  FakeOwner owner;
  site.text = "ModelRun";
  site.owner = &owner;
  site.edge = RECT{0, 150, 1000, 155};
  // Traced with the lower bound of 130: 152 to 140 moves the edge up 12, to 138. The moves to 100
  // and 60 are ignored and must not become the new reference point. The move to 135 then counts
  // from 140, 5 more, so the edge ends at 133. Counting from 60 would push it down by 75 instead.
  Drag(logic, site, At(500, 152), {At(500, 140), At(500, 100), At(500, 60), At(500, 135)});
  EXPECT_EQ(site.edge, (RECT{0, 133, 1000, 138}));
  // The same 17 pixels, 12 + 5, are added to the pane as the edge goes up.
  EXPECT_EQ(owner.paneHeight, 200 + 17);
}

// The same text can mean different things by program: "ModelRun" drives the owner in Replay but is
// inert in Evaluation. Each row makes one identical drag and then checks both sides, the one that
// must change and the one that must not.
TEST(AdjustEdge, OtherProgramsModes) {
  // What a 20-pixel drag in the middle of the owner does, by program and text.
  enum Effect { Inert, Lists, Owner, OwnerLr };
  const struct {
    ControlVariant program;
    std::string text;
    int orientation;
    bool parent;
    Effect effect;
  } cases[] = {
      {ControlVariant::StrategyEditor, "UpDownEdge", 0, true, Owner},
      {ControlVariant::StrategyEditor, "LrEdge", 1, true, OwnerLr},
      {ControlVariant::StrategyEditor, "lrEdge", 0, true, Inert},
      {ControlVariant::StrategyEditor, "", 0, true, Inert},
      {ControlVariant::StrategyEditor, "ClientEdge", 0, true, Inert},  // the terminal's name: not the editor's
      {ControlVariant::StrategyEditor, "UpDownEdge", 0, false, Inert},
      {ControlVariant::Replay, "udEdge", 0, true, Owner},
      {ControlVariant::Replay, "ModelRun", 0, true, Owner},
      {ControlVariant::Replay, "lrEdge", 1, true, Lists},
      {ControlVariant::Replay, "ClientEdge", 0, true, Lists},
      {ControlVariant::Replay, "PolicyReport", 0, true, Lists},
      {ControlVariant::Replay, "anything", 0, false, Inert},
      {ControlVariant::Evaluation, "UpDownEdge", 0, true, Owner},
      {ControlVariant::Evaluation, "udEdge", 0, true, Owner},
      {ControlVariant::Evaluation, "LeftRightEdge", 1, true, Lists},
      {ControlVariant::Evaluation, "lrEdge", 0, true, Lists},
      {ControlVariant::Evaluation, "ModelRun", 0, true, Inert},
      {ControlVariant::Evaluation, "", 0, true, Inert},
      {ControlVariant::Terminal, "ModelRun", 0, true, Owner},
      {ControlVariant::Terminal, "udEdge", 0, true, Lists},
      {ControlVariant::StrategyGenerator, "PolicyReport", 0, true, Owner},  // the terminal's modes
      {ControlVariant::DialogKit, "lrEdge", 1, true, Lists},
  };
  for (const auto& c : cases) {
    AdjustEdgeLogic logic(c.program);
    logic.m_nOrientation = c.orientation;
    FakeSite site;
    FakeOwner owner;
    site.text = c.text;
    site.hasParent = c.parent;
    site.owner = &owner;
    // The windows have to match the orientation: a vertical edge between left and right windows,
    // or a horizontal one between upper and lower. Both leave the 5-pixel edge between the two
    // lists.
    if (c.orientation == 1) {
      site.edge = RECT{500, 0, 505, 800};
      site.first = {{RECT{0, 0, 500, 800}}};
      site.second = {{RECT{505, 0, 1000, 800}}};
    } else {
      site.edge = RECT{0, 400, 1000, 405};
      site.first = {{RECT{0, 0, 1000, 400}}};
      site.second = {{RECT{0, 405, 1000, 800}}};
    }
    // Copies, since the drag overwrites the site's own rectangles.
    const RECT edgeBefore = site.edge;
    const RECT firstBefore = site.first[0].inParent;
    // Press and target must lie within the limits tested in OtherProgramsLimits, or a working mode
    // would look inert. The tightest is the strategy editor's "LrEdge", from x 500 to 780: 502 and
    // 522 both fit.
    const POINT press = c.orientation == 1 ? At(502, 400) : At(500, 402);
    const POINT to = c.orientation == 1 ? At(522, 400) : At(500, 422);
    Drag(logic, site, press, {to});
    const std::string what = c.text + " in program " + std::to_string(static_cast<int>(c.program));
    switch (c.effect) {
      case Inert:
        EXPECT_EQ(site.edge, edgeBefore) << what;
        EXPECT_EQ(site.first[0].inParent, firstBefore) << what;
        // Both lists are checked, so a mode that signals the owner without moving anything is not
        // taken for inert.
        EXPECT_TRUE(owner.feedback.empty() && owner.feedbackLr.empty()) << what;
        break;
      case Lists:
        EXPECT_NE(site.first[0].inParent, firstBefore) << what;
        EXPECT_EQ(owner.paneHeight, 200) << what;
        EXPECT_EQ(site.posted, 0) << what;
        break;
      case Owner:
        // 200 - 20: the drag goes down and the pane below gets shorter. The windows in the lists
        // stay, since the owner arranges them after the posted layout.
        EXPECT_EQ(owner.paneHeight, 180) << what;
        EXPECT_EQ(site.first[0].inParent, firstBefore) << what;
        EXPECT_EQ(owner.feedback, (std::vector<bool>{false, true, false})) << what;
        EXPECT_EQ(site.posted, 1) << what;
        break;
      case OwnerLr:
        // 300 - 20: the drag goes right and the pane gets narrower. Only the left/right feedback
        // may be used, so the other list stays empty.
        EXPECT_EQ(owner.paneWidth, 280) << what;
        EXPECT_EQ(owner.feedbackLr, (std::vector<bool>{false, true, false})) << what;
        EXPECT_TRUE(owner.feedback.empty()) << what;
        EXPECT_EQ(site.posted, 1) << what;
        break;
    }
  }
}

// Limits by program and text, asked through CanDrag alone, without a press. Both ends are included
// again, as the paired rows show.
TEST(AdjustEdge, OtherProgramsLimits) {
  // The owner's window: x 100 ... 1100, y 50 ... 850 on the screen.
  const struct {
    ControlVariant program;
    std::string text;
    POINT cursor;  // parent coordinates
    bool allowed;
  } cases[] = {
      {ControlVariant::StrategyEditor, "UpDownEdge", {500, 149}, false},
      {ControlVariant::StrategyEditor, "UpDownEdge", {500, 150}, true},
      {ControlVariant::StrategyEditor, "UpDownEdge", {500, 700}, true},
      {ControlVariant::StrategyEditor, "UpDownEdge", {500, 701}, false},
      {ControlVariant::StrategyEditor, "LrEdge", {499, 400}, false},
      {ControlVariant::StrategyEditor, "LrEdge", {500, 400}, true},
      {ControlVariant::StrategyEditor, "LrEdge", {780, 400}, true},
      {ControlVariant::StrategyEditor, "LrEdge", {781, 400}, false},
      {ControlVariant::Replay, "lrEdge", {274, 400}, false},
      {ControlVariant::Replay, "lrEdge", {275, 400}, true},
      {ControlVariant::Replay, "lrEdge", {970, 400}, true},
      {ControlVariant::Replay, "lrEdge", {971, 400}, false},
      {ControlVariant::Replay, "udEdge", {500, 199}, false},
      {ControlVariant::Replay, "udEdge", {500, 200}, true},
      {ControlVariant::Replay, "udEdge", {500, 670}, true},
      {ControlVariant::Replay, "udEdge", {500, 671}, false},
      {ControlVariant::Replay, "ModelRun", {500, 5}, true},
      {ControlVariant::Evaluation, "LeftRightEdge", {274, 400}, false},
      {ControlVariant::Evaluation, "lrEdge", {971, 400}, false},
      {ControlVariant::Evaluation, "lrEdge", {600, 400}, true},
      {ControlVariant::Evaluation, "UpDownEdge", {500, 199}, false},
      {ControlVariant::Evaluation, "udEdge", {500, 671}, false},
      {ControlVariant::Evaluation, "udEdge", {500, 400}, true},
      {ControlVariant::Optimiser, "ModelRun", {500, 1}, true},
  };
  for (const auto& c : cases) {
    AdjustEdgeLogic logic(c.program);
    // Neither an owner nor an orientation is set. The allowed rows therefore need no owner, and
    // "lrEdge" is limited in x because of its text, not because of m_nOrientation.
    FakeSite site;
    site.text = c.text;
    EXPECT_EQ(logic.CanDrag(site, At(c.cursor.x, c.cursor.y)), c.allowed)
        << c.text << " at " << c.cursor.x << "," << c.cursor.y;
  }
}

// In this program the edge follows the mouse alone and the windows take the whole distance on
// release. The four flags each block one direction, and only the one matching the orientation and
// the sign of the drag counts.
TEST(AdjustEdge, OptimiserMovesTheListsOnceOnRelease) {
  const struct {
    int orientation;
    // Signed distance: positive is down or right, negative is up or left.
    int d;
    bool noUp, noDown, noLeft, noRight;
    bool moved;
  } cases[] = {
      {0, 25, false, false, false, false, true},
      {0, -25, false, false, false, false, true},
      {0, -25, true, false, false, false, false},
      {0, 25, true, false, false, false, true},
      {0, 25, false, true, false, false, false},
      {0, 25, false, false, true, true, true},  // left/right flags do not matter up and down
      {1, -25, false, false, true, false, false},
      {1, 25, false, false, false, true, false},
      {1, 25, false, false, true, false, true},
      {1, 25, true, true, false, false, true},
  };
  for (const auto& c : cases) {
    AdjustEdgeLogic logic(ControlVariant::Optimiser);
    EXPECT_EQ(logic.m_clrEdge, RGB(240, 240, 240));
    logic.m_nOrientation = c.orientation;
    logic.m_bNoMoveUp = c.noUp;
    logic.m_bNoMoveDown = c.noDown;
    logic.m_bNoMoveLeft = c.noLeft;
    logic.m_bNoMoveRight = c.noRight;
    FakeSite site;
    site.text = "UpDownEdge";  // not read
    const bool upDown = c.orientation == 0;
    site.edge = upDown ? RECT{0, 400, 1000, 405} : RECT{500, 0, 505, 800};
    site.first = {{upDown ? RECT{0, 0, 1000, 400} : RECT{0, 0, 500, 800}}};
    site.second = {{upDown ? RECT{0, 405, 1000, 800} : RECT{505, 0, 1000, 800}}};
    const RECT edgeBefore = site.edge;
    const POINT press = upDown ? At(500, 402) : At(502, 400);
    // Integer division cuts towards zero, so 25 splits into steps of 12 and 13. The unequal halves
    // help to tell the whole distance from the last step.
    const POINT half = upDown ? At(500, 402 + c.d / 2) : At(502 + c.d / 2, 400);
    const POINT end = upDown ? At(500, 402 + c.d) : At(502 + c.d, 400);

    logic.PreTranslateMessage(site, EdgeMsg::LButtonDown, press);
    logic.PreTranslateMessage(site, EdgeMsg::MouseMove, half);
    // While the button is held only the edge follows.
    EXPECT_NE(site.edge, edgeBefore);
    // The windows still have their old size halfway through, for blocked drags as well: the flags
    // decide the outcome on release, not whether the edge can be pulled.
    EXPECT_EQ(site.first[0].inParent, (upDown ? RECT{0, 0, 1000, 400} : RECT{0, 0, 500, 800}));
    logic.PreTranslateMessage(site, EdgeMsg::MouseMove, end);
    logic.PreTranslateMessage(site, EdgeMsg::LButtonUp, end);
    EXPECT_EQ(site.focus, 0) << "the optimiser's edge takes no focus";
    EXPECT_FALSE(site.captured);
    if (c.moved) {
      // For d = 25 the upper window must end at 425 and the lower one start at 430, with the edge
      // between them. Applying only the last step of 13 would give 413.
      EXPECT_EQ(site.first[0].inParent, (upDown ? RECT{0, 0, 1000, 400 + c.d} : RECT{0, 0, 500 + c.d, 800}));
      EXPECT_EQ(site.second[0].inParent,
                (upDown ? RECT{0, 405 + c.d, 1000, 800} : RECT{505 + c.d, 0, 1000, 800}));
      EXPECT_EQ(site.edge, (upDown ? Shift(edgeBefore, 0, c.d) : Shift(edgeBefore, c.d, 0)));
    } else {
      EXPECT_EQ(site.first[0].inParent, (upDown ? RECT{0, 0, 1000, 400} : RECT{0, 0, 500, 800}));
      EXPECT_EQ(site.edge, edgeBefore) << "a refused drag puts the edge back on the boundary";
    }
  }
}
