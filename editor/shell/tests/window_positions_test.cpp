// The window-position file of the editor's tool windows, in a throw-away
// installation; the placement helpers; the properties page's size rule.
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>

#include "editor/shell/script_info_form.h"
#include "editor/shell/tool_tab_dlg.h"
#include "editor/shell/window_pos_json.h"
#include "foundation/jsonconfig.h"
#include "testing/suite_test.h"

namespace {

constexpr const char* kFile = "user/u1/FunWndDlgPos.json";
const WindowRect kDefault{0, 0, 350, 750};

class WindowPositions : public ::testing::Test {
 protected:
  // The path and the default have to be set before Load, which reads the one and falls back on the
  // other. Each call makes a new object, so the result depends on the file alone.
  CWindowPosJson Loaded() {
    CWindowPosJson pos;
    pos.SetPath(ToolWindow_PositionFile("u1", "FunWndDlgPos.json"));
    pos.SetDefaultRect(kDefault);
    pos.Load();
    return pos;
  }
  Json::Value Stored() const {
    Json::Value root;
    if (!Json_ParseString(install.read(kFile), root)) return Json::Value("<does not parse>");
    return root;
  }
  static Json::Value Pos(int left, int top, int right, int bottom) {
    Json::Value pos(Json::objectValue);
    pos["left"] = left;
    pos["top"] = top;
    pos["right"] = right;
    pos["bottom"] = bottom;
    return pos;
  }
  suitetest::TempInstallDir install;
};

TEST_F(WindowPositions, NoFileIsCreatedWithTheDefaultAndSaysSo) {
  const CWindowPosJson pos = Loaded();
  EXPECT_EQ(pos.Path(), install / kFile);
  EXPECT_EQ(pos.CurrentRect(), kDefault);
  // UsedDefault tells where the rectangle came from, not what it is. The second load below gets
  // the same numbers from the file and answers false.
  EXPECT_TRUE(pos.UsedDefault());
  EXPECT_EQ(Stored()["current_pos"], Pos(0, 0, 350, 750));
  // The file written is read back as a stored rectangle.
  EXPECT_FALSE(Loaded().UsedDefault());
}

TEST_F(WindowPositions, AStoredRectangleIsUsedUnlessItIsNotValid) {
  struct Case {
    const char* text;
    WindowRect expected;
    bool usedDefault;
  };
  // A rectangle counts when left is below right, top is below bottom and no edge is negative;
  // otherwise the whole default is used. A single edge that is missing, not a number or too large
  // for an int reads as 0 instead. 1e12 is beyond 2147483647, so left becomes 0 and {0, 30, 440,
  // 630} is still a valid rectangle.
  const Case cases[] = {
      {R"({"current_pos":{"left":40,"top":30,"right":440,"bottom":630}})", {40, 30, 440, 630}, false},
      {R"({"current_pos":{"left":40,"top":30,"right":40,"bottom":630}})", kDefault, true},   // left = right
      {R"({"current_pos":{"left":40,"top":630,"right":440,"bottom":630}})", kDefault, true},  // top = bottom
      {R"({"current_pos":{"left":-1,"top":30,"right":440,"bottom":630}})", kDefault, true},  // negative
      {R"({"current_pos":{"left":500,"top":30,"right":440,"bottom":630}})", kDefault, true},  // left > right
      {R"({"current_pos":{"top":30,"right":440,"bottom":630}})", {0, 30, 440, 630}, false},   // missing reads 0
      {R"({"current_pos":{"left":"x","top":30,"right":440,"bottom":630}})", {0, 30, 440, 630}, false},
      {R"({"current_pos":{"left":1e12,"top":30,"right":440,"bottom":630}})", {0, 30, 440, 630}, false},
      {R"({"current_pos":[1,2,3,4]})", kDefault, true},
      {R"([1,2])", kDefault, true},
      {"nonsense {", kDefault, true},
      {"", kDefault, true},
  };
  for (const Case& c : cases) {
    install.write(kFile, c.text);
    const CWindowPosJson pos = Loaded();
    EXPECT_EQ(pos.CurrentRect(), c.expected) << c.text;
    EXPECT_EQ(pos.UsedDefault(), c.usedDefault) << c.text;
    // Only an absent file is created at load. One with unusable content keeps its text until a
    // Save.
    EXPECT_EQ(install.read(kFile), c.text) << "a file that exists is not rewritten at load";
  }
}

TEST_F(WindowPositions, ASaveKeepsTheOtherMembersAndSkipsARectangleOffTheScreen) {
  // Foreign members stand at both levels, "note" beside the rectangle and "extra" inside it. Save
  // has to change the four edges in place, since writing a new current_pos object would lose
  // "extra".
  install.write(kFile, R"({"note":"kept","current_pos":{"left":1,"top":2,"right":300,"bottom":400,"extra":7}})");
  CWindowPosJson pos = Loaded();
  EXPECT_TRUE(pos.Save({100, 50, 500, 850}));
  EXPECT_EQ(pos.CurrentRect(), (WindowRect{100, 50, 500, 850}));
  Json::Value expected = Pos(100, 50, 500, 850);
  expected["extra"] = 7;
  EXPECT_EQ(Stored()["current_pos"], expected);
  EXPECT_EQ(Stored()["note"], Json::Value("kept"));
  // Partly left of or above the primary screen: the earlier rectangle stays.
  for (const WindowRect& off : {WindowRect{-20, 50, 380, 850}, WindowRect{100, -5, 500, 850}}) {
    // A refused save leaves both the file and the rectangle in memory as they were, so CurrentRect
    // still answers with the last one accepted.
    EXPECT_FALSE(pos.Save(off));
    EXPECT_EQ(Stored()["current_pos"], expected);
    EXPECT_EQ(pos.CurrentRect(), (WindowRect{100, 50, 500, 850}));
  }
}

TEST_F(WindowPositions, AFileThatNoLongerParsesIsReplacedByOneHoldingTheRectangle) {
  // Text that does not parse, two roots that are not objects, and an object whose current_pos is
  // not one. Save must replace the unusable part before it can set the edges.
  for (const char* nonsense : {"nonsense {", "[1,2]", "17", R"({"current_pos":"x"})"}) {
    install.write(kFile, nonsense);
    CWindowPosJson pos = Loaded();
    EXPECT_TRUE(pos.Save({10, 20, 300, 500})) << nonsense;
    EXPECT_EQ(Stored()["current_pos"], Pos(10, 20, 300, 500)) << nonsense;
    // Read back through a new object, to show that the file is usable again and not only that the
    // numbers are in it.
    const CWindowPosJson again = Loaded();
    EXPECT_EQ(again.CurrentRect(), (WindowRect{10, 20, 300, 500})) << nonsense;
    EXPECT_FALSE(again.UsedDefault()) << nonsense;
  }
}

TEST_F(WindowPositions, AUserThatCannotNameAFolderHasNoFile) {
  EXPECT_EQ(ToolWindow_PositionFile("../u1", "FunWndDlgPos.json"), "");
  CWindowPosJson pos;
  pos.SetDefaultRect(kDefault);
  // No SetPath comes before this Load: without a path the default is still in force, and Save
  // reports false.
  pos.Load();
  EXPECT_EQ(pos.CurrentRect(), kDefault);
  EXPECT_FALSE(pos.Save({10, 20, 300, 500}));
}

TEST(WindowPlacement, ARectangleOffEveryScreenComesOntoTheNearest) {
  const WindowRect left{0, 0, 1920, 1080};
  // The second screen starts where the first ends, at x 1920, and is 1280 wide but only 1024 high,
  // so the lower limit depends on the screen chosen.
  const WindowRect right{1920, 0, 3200, 1024};
  struct Case {
    WindowRect stored;
    WindowRect expected;
  };
  // A moved rectangle keeps its size if it fits. The one at 5000 is 350 wide, so its right edge
  // goes to 3200 and its left to 2850; its top stays at 100. The one at top 2000 is 750 high and
  // ends up at 1024 - 750 = 274. The last is 2000 high, more than the screen's 1080, so it is cut
  // to 0 through 1080.
  const Case cases[] = {
      {{100, 100, 450, 850}, {100, 100, 450, 850}},          // on a screen: as it is
      {{1900, 10, 2250, 760}, {1900, 10, 2250, 760}},        // across both: as it is
      {{5000, 100, 5350, 850}, {2850, 100, 3200, 850}},      // right of the right one
      {{3300, 2000, 3650, 2750}, {2850, 274, 3200, 1024}},   // below and right
      {{-2000, 50, -1650, 800}, {0, 50, 350, 800}},          // a monitor at the left that is gone
      {{100, 3000, 450, 5000}, {100, 0, 450, 1080}},         // taller than the screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowRect_OntoScreens(c.stored, {left, right}), c.expected)
        << c.stored.left << "," << c.stored.top;
  // With no screens given there is nothing to move onto, and the rectangle comes back as it was.
  EXPECT_EQ(WindowRect_OntoScreens({5000, 0, 5350, 750}, {}), (WindowRect{5000, 0, 5350, 750}));
  // The spare room is halved on each axis: 100 + (1280 - 350) / 2 = 565 and 50 + (800 - 750) / 2 =
  // 75.
  EXPECT_EQ(WindowRect_CentredOver({0, 0, 350, 750}, {100, 50, 1380, 850}), (WindowRect{565, 75, 915, 825}));
}

TEST(PropertiesPageSize, ADragBelowTheMinimumMovesTheDraggedEdge) {
  const WindowRect small{500, 100, 700, 400};  // 200 x 300
  struct Case {
    SizingEdge edge;
    WindowRect expected;
  };
  // The results are all 335 wide and 745 high. The edge opposite the dragged one stays put:
  // dragging the left keeps right at 700 and sets left to 365. On an axis that is not dragged, the
  // right or bottom edge gives way. Dragging the top gives 400 - 745 = -345, so the minimum size
  // wins even over a top above the screen.
  const Case cases[] = {
      {SizingEdge::kLeft, {365, 100, 700, 845}},        {SizingEdge::kRight, {500, 100, 835, 845}},
      {SizingEdge::kTop, {500, -345, 835, 400}},        {SizingEdge::kBottom, {500, 100, 835, 845}},
      {SizingEdge::kTopLeft, {365, -345, 700, 400}},    {SizingEdge::kTopRight, {500, -345, 835, 400}},
      {SizingEdge::kBottomLeft, {365, 100, 700, 845}},  {SizingEdge::kBottomRight, {500, 100, 835, 845}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptInfoForm::Sizing(small, c.edge), c.expected) << static_cast<int>(c.edge);
  // 400 by 800 is above both minimums, so the drag passes unchanged.
  const WindowRect big{0, 0, 400, 800};
  EXPECT_EQ(ScriptInfoForm::Sizing(big, SizingEdge::kLeft), big);
}

TEST(PropertiesPageFields, TheChartFollowsTheFlagAndTheSavedFlagTheChart) {
  ScriptInfo info;
  info.name = "均线";
  info.author = "张三";
  info.phone = "123";
  info.description = "两条均线";
  info.kindText = "策略模型";
  info.chartText = "显示在主图";  // the stored text disagrees with the flag
  info.isMain = 0;
  // FromInfo takes the chart's text from isMain and ignores chartText, so flag 0 shows 显示在副图 in
  // spite of the text set above.
  const ScriptInfoFields shown = ScriptInfoForm::FromInfo(info);
  EXPECT_EQ(shown, (ScriptInfoFields{"均线", "张三", "123", "两条均线", "策略模型", "显示在副图"}));
  info.isMain = 1;
  EXPECT_EQ(ScriptInfoForm::FromInfo(info).chartText, "显示在主图");
  for (const auto& [chart, isMain] : {std::pair<const char*, int>{"显示在主图", 1}, {"显示在副图", 0}}) {
    ScriptInfoFields f = shown;
    f.chartText = chart;
    // The way back is the reverse: the chosen text sets isMain, and both are stored in agreement.
    const ScriptInfo saved = ScriptInfoForm::ToInfo(f);
    EXPECT_EQ(saved.isMain, isMain) << chart;
    EXPECT_EQ(saved.chartText, chart);
    // The page's fields carry only the kind's text. ToInfo does not work the number out from it
    // and leaves 0, even for 策略模型.
    EXPECT_EQ(saved.kind, 0);
    EXPECT_EQ(saved.kindText, "策略模型");
    EXPECT_EQ(saved.name, "均线");
    EXPECT_EQ(saved.author, "张三");
    EXPECT_EQ(saved.phone, "123");
    EXPECT_EQ(saved.description, "两条均线");
  }
}

}  // namespace
