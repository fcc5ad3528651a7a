// PickingGeometry: where the picking panel's quick selection, the condition
// formula sub-dialog's rows and the parameter panel's rows lie, worked out by
// hand from the panels' pixel rules, and how their texts read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stratforge/logic/condition_picking.h"

namespace {

using Texts = std::vector<std::string>;

// The pointer returned points into the caller's vector, so that vector has to outlive it; a
// temporary would leave it dangling. Null means no control has the id, which the tests below use
// to show that a button was not made.
const PickingControl* Find(const std::vector<PickingControl>& list, int id) {
  for (const PickingControl& c : list)
    if (c.id == id) return &c;
  return nullptr;
}

TEST(PickingGeometry, SevenQuickTextsInGroupOne) {
  const QuickSelectionLayout l = Generator_QuickSelectionLayout({"a", "b", "c", "d", "e", "f", "g"}, {});
  // Fatal on purpose: the checks below index up to element 6, so a shorter vector would be read
  // past its end.
  ASSERT_EQ(l.openLong.size(), 7u);
  // Boxes are 150 wide at a step of 155, so the right edge is 170 + 155 * i, giving 790 for the
  // fifth. The sixth text wraps to x 20, 25 lower.
  const int rights[5] = {170, 325, 480, 635, 790};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l.openLong[i].rect.top, 130) << i;
    EXPECT_EQ(l.openLong[i].rect.bottom, 150) << i;
    EXPECT_EQ(l.openLong[i].rect.right, rights[i]) << i;
    EXPECT_EQ(l.openLong[i].id, 123 + i) << i;
  }
  EXPECT_EQ(l.openLong[5].rect, (GeneratorRect{20, 155, 170, 175}));
  EXPECT_EQ(l.openLong[6].rect, (GeneratorRect{175, 155, 325, 175}));
  EXPECT_EQ(l.openLong[6].text, "g");
  // b1 is the bottom of the last row of boxes: 125 + 25 for each row, here two rows. The buttons
  // start 10 below it at 185, and the group box ends 47 below it at 222.
  EXPECT_EQ(l.b1, 175);
  const PickingControl* openLong = Find(l.extra, 1025);
  const PickingControl* closeShort = Find(l.extra, 1028);
  // Both pointers are dereferenced next, so a missing button has to end the test here.
  ASSERT_TRUE(openLong && closeShort);
  EXPECT_EQ(openLong->rect, (GeneratorRect{20, 185, 115, 210}));
  EXPECT_EQ(closeShort->rect, (GeneratorRect{125, 185, 220, 210}));
  EXPECT_EQ(openLong->style, 7);
  EXPECT_EQ(closeShort->style, 2);
  // The group box takes the next id after the seven boxes.
  const PickingControl* box1 = Find(l.extra, 130);
  ASSERT_TRUE(box1);
  EXPECT_EQ(box1->text, "开多平空条件快捷选择");
  EXPECT_EQ(box1->rect, (GeneratorRect{10, 105, 800, 222}));
  // No group 2: no buttons, its box under group 1's (b2 = b1 + 85).
  EXPECT_EQ(Find(l.extra, 1027), nullptr);
  EXPECT_EQ(Find(l.extra, 1026), nullptr);
  // 175 + 85 = 260, and the scroll height is 60 more, 320.
  EXPECT_EQ(l.b2, 260);
  EXPECT_EQ(l.scrollHeight, 320);
}

TEST(PickingGeometry, EmptyGroupOneAndOneTextInGroupTwo) {
  const QuickSelectionLayout l = Generator_QuickSelectionLayout({}, {"K上穿D"});
  EXPECT_TRUE(l.openLong.empty());
  EXPECT_EQ(Find(l.extra, 1025), nullptr);
  EXPECT_EQ(Find(l.extra, 1028), nullptr);
  ASSERT_EQ(l.openShort.size(), 1u);
  // With b1 at 125, group 2 starts from 125 + 85 = 210 and its first row ends 25 lower, at 235.
  EXPECT_EQ(l.openShort[0].rect, (GeneratorRect{20, 215, 170, 235}));
  EXPECT_EQ(l.openShort[0].id, 124);  // after group box 1 (123)
  ASSERT_TRUE(Find(l.extra, 123) && Find(l.extra, 125));
  // A group without texts still gets its box, with zero width (left and right both 10), and that
  // box still uses up an id. This is why the text of group 2 has 124 and not 123.
  EXPECT_EQ(Find(l.extra, 123)->rect, (GeneratorRect{10, 105, 10, 172}));
  EXPECT_EQ(Find(l.extra, 125)->rect, (GeneratorRect{10, 190, 180, 277}));
  EXPECT_EQ(Find(l.extra, 125)->text, "开空平多条件快捷选择");
  ASSERT_TRUE(Find(l.extra, 1027) && Find(l.extra, 1026));
  // Ids do not run left to right here: 1027 is the left button and 1026 the right one.
  EXPECT_EQ(Find(l.extra, 1027)->rect, (GeneratorRect{20, 245, 115, 270}));
  EXPECT_EQ(Find(l.extra, 1026)->rect, (GeneratorRect{125, 245, 220, 270}));
  EXPECT_EQ(Find(l.extra, 1026)->style, 7);
  EXPECT_EQ(Find(l.extra, 1027)->style, 2);
  EXPECT_EQ(l.scrollHeight, 295);
  // Empty texts make no box but a group holding only them still has its buttons.
  const QuickSelectionLayout e = Generator_QuickSelectionLayout({""}, {});
  EXPECT_TRUE(e.openLong.empty());
  EXPECT_NE(Find(e.extra, 1025), nullptr);
  // The skipped text adds no row, so b1 stays at its starting value.
  EXPECT_EQ(e.b1, 125);
}

TEST(PickingGeometry, OperandRowAndFormulaLayout) {
  const std::vector<PickingControl> fixed = Generator_OperandControls();
  EXPECT_EQ(Find(fixed, 1014)->rect, (GeneratorRect{20, 60, 130, 85}));
  EXPECT_EQ(Find(fixed, 1016)->rect, (GeneratorRect{140, 60, 190, 85}));
  EXPECT_EQ(Find(fixed, 1015)->rect, (GeneratorRect{200, 60, 310, 85}));
  EXPECT_EQ(Find(fixed, 1021)->rect, (GeneratorRect{10, 40, 730, 95}));
  EXPECT_EQ(Find(fixed, 1021)->text, "组合选择");
  const struct {
    int id, left, style;
    const char* text;
  } adds[] = {{1007, 320, 7, "加入开多条件"}, {1008, 420, 7, "加入平多条件"},
              {1009, 520, 2, "加入开空条件"}, {1010, 620, 2, "加入平空条件"}};
  for (const auto& a : adds) {
    const PickingControl* c = Find(fixed, a.id);
    ASSERT_NE(c, nullptr) << a.id;
    // The four buttons share one row, each 90 wide at a step of 100: 1008 spans 420 to 510.
    EXPECT_EQ(c->rect, (GeneratorRect{a.left, 60, a.left + 90, 85})) << a.id;
    EXPECT_EQ(c->style, a.style) << a.id;
    EXPECT_EQ(c->text, a.text) << a.id;
  }
  // 新建策略 at x 11: the buttons move 309 left and 20 up.
  EXPECT_EQ(Generator_FormulaLayoutRect({420, 60, 510, 85}, 11, 320), (GeneratorRect{111, 40, 201, 65}));
}

TEST(PickingGeometry, FormulaRowsAndTheSubDialogsPlace) {
  const int tops[3] = {50, 75, 100};
  for (int i = 0; i < 3; ++i) {
    const FormulaRowGeometry g = Generator_FormulaRow(i);
    // Each row takes three consecutive ids, so row 2 has 106, 107 and 108.
    EXPECT_EQ(g.labelId, 100 + 3 * i);
    EXPECT_EQ(g.editId, 101 + 3 * i);
    EXPECT_EQ(g.spinId, 102 + 3 * i);
    EXPECT_EQ(g.edit, (GeneratorRect{125, tops[i], 175, tops[i] + 20}));
    // The label starts 3 px below the edit's top but ends at the same bottom.
    EXPECT_EQ(g.label, (GeneratorRect{50, tops[i] + 3, 120, tops[i] + 20}));
    EXPECT_LE(g.label.right, g.edit.left) << "the label leaves the edit clickable";
  }
  EXPECT_EQ(Generator_FormulaRow(0).bottom, 70);
  EXPECT_EQ(Generator_FormulaRow(1).bottom, 95);
  EXPECT_EQ(Generator_FormulaRow(2).bottom, 120);
  // Rows within the dialog's height keep it; a taller list makes it bottom + 105.
  EXPECT_EQ(Generator_FormulaDialogRect(600, 200, 120), (GeneratorRect{0, 65, 600, 265}));
  EXPECT_EQ(Generator_FormulaDialogRect(600, 200, -1), (GeneratorRect{0, 65, 600, 265}));
  // The row bottom itself is compared with the height: 120 keeps 200 although 120 + 105 is already
  // more. At 220 the height becomes 325, and 65 + 325 = 390.
  EXPECT_EQ(Generator_FormulaDialogRect(600, 200, 220), (GeneratorRect{0, 65, 600, 390}));
}

TEST(PickingGeometry, ParameterPanelRowsAndTexts) {
  const int tops[3] = {40, 65, 90};
  for (int i = 0; i < 3; ++i) {
    const ParamRowGeometry g = Generator_ParamRow(i);
    // Label and edit share the edge at x 150, unlike the formula rows with their 5 px gap.
    EXPECT_EQ(g.label, (GeneratorRect{20, tops[i], 150, tops[i] + 20}));
    EXPECT_EQ(g.edit, (GeneratorRect{150, tops[i], 200, tops[i] + 20}));
  }
  EXPECT_EQ(Generator_ParamRow(2).bottom, 110);
  EXPECT_EQ(kParamCaptionRect, (GeneratorRect{20, 10, 220, 40}));
  const struct {
    const char* text;
    // Reading stops at the first character that is no digit, text without leading digits gives 0,
    // and a value too large for an int is held at its maximum.
    int value;
  } ints[] = {{"12ab", 12}, {"", 0}, {"ab", 0}, {"-3", -3}, {"+7", 7}, {"5000", 5000}, {"99999999999", 2147483647}};
  for (const auto& c : ints) EXPECT_EQ(Generator_LeadingInt(c.text), c.value) << c.text;
  // Stricter than strtod, which would take "nan", "inf", "0x10" and the leading space. Trailing
  // text is still ignored, as in "1.5x".
  const struct {
    const char* text;
    bool ok;
    double value;
  } numbers[] = {{"12", true, 12}, {"1.5x", true, 1.5}, {"", false, 0}, {"x1", false, 0},
                 {"nan", false, 0}, {"inf", false, 0}, {"0x10", false, 0}, {" 3", false, 0}};
  for (const auto& c : numbers) {
    double v = -1;
    EXPECT_EQ(Generator_LeadingNumber(c.text, v), c.ok) << c.text;
    // On a refusal only the result is checked; the 0 in those table rows is a filler.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace

namespace {
TEST(PickingGeometry, CommandButtonsAlongTheTop) {
  const std::vector<PickingControl> b = Generator_CommandButtons();
  ASSERT_EQ(b.size(), 6u);
  // The rows stand in left-to-right order, which is not id order, and are compared by index.
  // Widths differ and the gaps alternate between 7 and 6 px, so no single step gives the
  // positions.
  const struct {
    int id, left, right;
    const char* text;
  } rows[] = {{1000, 10, 101, "新建策略"},  {1003, 108, 199, "保存策略"}, {1004, 205, 311, "保存并编译策略"},
              {1001, 318, 409, "预览策略"}, {1002, 415, 506, "回测评估"}, {1005, 513, 612, "评测记录"}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(b[i].id, rows[i].id) << i;
    EXPECT_EQ(b[i].rect, (GeneratorRect{rows[i].left, 6, rows[i].right, 30})) << i;
    EXPECT_EQ(b[i].text, rows[i].text) << i;
    EXPECT_EQ(b[i].style, 11) << i;
  }
}
}  // namespace
