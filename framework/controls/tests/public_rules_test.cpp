// Plain rules of the dialog base and its buttons that no widget test reaches.
#include <gtest/gtest.h>

#include "controls/public_rules.h"

TEST(PublicRules, ProgramsAndTheirControlVariants) {
  // The same lookup has to cope with a leading directory, an _Sp ending and a .so ending.
  EXPECT_EQ(ControlVariantOfProgram("/opt/suite/tickreel"), ControlVariant::Replay);
  EXPECT_EQ(ControlVariantOfProgram("stratforge_Sp"), ControlVariant::StrategyGenerator);
  EXPECT_EQ(ControlVariantOfProgram("dialogkit.so"), ControlVariant::DialogKit);
  EXPECT_EQ(ControlVariantOfProgram("dedizirez"), ControlVariant::Terminal);
  EXPECT_EQ(ControlVariantOfProgram("scorecard"), ControlVariant::Evaluation);
  EXPECT_EQ(ControlVariantOfProgram("scriptstudio"), ControlVariant::StrategyEditor);
  EXPECT_EQ(ControlVariantOfProgram("paramtuner_Sp"), ControlVariant::Optimiser);
  EXPECT_EQ(ControlVariantOfProgram("mirrordesk"), ControlVariant::Terminal);
}

TEST(PublicRules, DraggedGeometryKeepsTheMinimumSize) {
  // As edges this is {100, 100, 400, 300}, the form most expected rectangles use.
  const gdi::RECT start = gdi::RectXYWH(100, 100, 300, 200);
  const gdi::SIZE minimum{60, 40};
  struct Row {
    // An edge zone moves its own edge and ignores the other axis, so Left with {20, 50} changes
    // only left. At the minimum the opposite edge stays put: Bottom by -500 stops at 100 + 40 =
    // 140.
    HitZone zone;
    gdi::POINT delta;
    gdi::RECT expected;
  } rows[] = {
      {HitZone::Caption, {-30, 12}, gdi::RectXYWH(70, 112, 300, 200)},
      {HitZone::Left, {20, 50}, gdi::RECT{120, 100, 400, 300}},
      {HitZone::Left, {280, 0}, gdi::RECT{340, 100, 400, 300}},  // stops at the minimum width
      {HitZone::BottomRight, {-10, 15}, gdi::RECT{100, 100, 390, 315}},
      {HitZone::TopRight, {5, -400}, gdi::RECT{100, -300, 405, 300}},
      {HitZone::Bottom, {0, -500}, gdi::RECT{100, 100, 400, 140}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PublicDlg_DragGeometry(row.zone, start, row.delta, minimum), row.expected)
        << static_cast<int>(row.zone);
  }
}

TEST(PublicRules, BrightnessScalingTruncatesAndKeepsAlpha) {
  gdi::Image image(2, 1);
  image.setPixel(0, 0, 0xFFC86432u);  // 200, 100, 50 opaque
  image.setPixel(1, 0, 0x80402010u);  // premultiplied half transparent
  PublicImage_Scale(image, 0.94);
  EXPECT_EQ(image.pixel(0, 0), 0xFFBC5E2Fu);  // 188, 94, 47
  // 64, 32 and 16 times 0.94 are 60.16, 30.08 and 15.04, cut to whole numbers.
  EXPECT_EQ(image.pixel(1, 0), 0x803C1E0Fu);  // 60, 30, 15
  // A factor of 0 changes nothing instead of blackening the image, so the pixel keeps its value
  // from the first scaling.
  PublicImage_Scale(image, 0);
  EXPECT_EQ(image.pixel(0, 0), 0xFFBC5E2Fu);
}
