// The image buttons: the rectangular button's styles per program, its
// stacked caption and its refusal to show unstyled; the picture buttons'
// brightness, missing pictures and hover; the custom icon.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "controls/public_dlg.h"
#include "canvas/recording_canvas.h"
#include "platform/installdir.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

using gdi::RGB;

namespace {

constexpr gdi::COLORREF kWhite = RGB(255, 255, 255);
constexpr gdi::COLORREF kBlack = RGB(0, 0, 0);

// Draws the button afresh into its own recording canvas, so each call sees the state at that
// moment. The first rounded rectangle is the button's box; when none was recorded an empty
// primitive is returned, because front() on an empty list is undefined.
gdi::Primitive ShapeOf(CPublicButtonBase& button) {
  gdi::RecordingCanvas canvas;
  button.DrawItem(canvas);
  const auto shapes = canvas.Of(gdi::Op::RoundRect);
  return shapes.empty() ? gdi::Primitive{} : shapes.front();
}

// Works like ShapeOf for the caption, but hands back just the first text. A stacked caption is
// drawn as one text per character, so the stacked test reads its canvas directly.
gdi::Primitive TextOf(CPublicButtonBase& button) {
  gdi::RecordingCanvas canvas;
  button.DrawItem(canvas);
  const auto texts = canvas.Of(gdi::Op::Text);
  return texts.empty() ? gdi::Primitive{} : texts.front();
}

// A solid picture written into the throw-away installation folder.
void WritePicture(const suitetest::TempInstallDir& dir, const std::string& name, QColor color, QSize size) {
  // QImage::save does not create folders. Writing a placeholder file first brings res/public into
  // being; without it the save below would fail.
  dir.write("res/public/.keep", "");
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  // A fatal assertion needs a function returning void, and it leaves this helper, not the calling
  // test.
  ASSERT_TRUE(image.save(QString::fromStdString(dir / ("res/public/" + name))));
}

}  // namespace

TEST(ImageButtons, AnUnstyledRectButtonStaysHiddenUntilStyled) {
  QWidget parent;
  parent.resize(200, 100);
  auto* button = new CPublicRectButton(&parent, 1001);
  // isVisible() is true only while the ancestors are shown too. With the parent still hidden, the
  // check that the button is hidden would pass for any button and prove nothing.
  parent.show();
  button->show();
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->IsPlaced());
  // Before styling it would look disabled: white, light grey outline.
  const gdi::Primitive idle = ShapeOf(*button);
  EXPECT_EQ(idle.brush.color, kWhite);
  EXPECT_EQ(idle.pen.color, RGB(230, 230, 230));

  // The last four arguments are width, height, x and y, so 80, 26, 10, 10 gives the geometry (10,
  // 10, 80, 26). Styling also makes the button visible without a second show().
  button->SetStyle(7, 0, 0, "登录", 1, 80, 26, 10, 10);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->geometry(), QRect(10, 10, 80, 26));
}

TEST(ImageButtons, RectangleStylesPerProgramAndSetter) {
  // Chooses the call made for a row. Style is the nine-argument SetStyle, StyleEx is SetStyleEx,
  // and ReplayStyle is the SetStyle overload that takes a font size before the position.
  enum Setter { Style, StyleEx, ReplayStyle };
  struct Row {
    ControlVariant variant;
    Setter setter;
    int style;
    // Expected colours: idle fill, active fill (also the active outline), idle caption and idle
    // outline. A style the setter does not know for that variant leaves all four black. Style 6 on
    // the terminal is grey 77 through SetStyle, yet black through SetStyleEx.
    gdi::COLORREF normal, active, text, normalOutline;
  } rows[] = {
      {ControlVariant::Terminal, Style, 6, RGB(77, 77, 77), kBlack, kWhite, kBlack},
      {ControlVariant::Terminal, Style, 7, RGB(226, 80, 4), RGB(204, 74, 4), kWhite, RGB(226, 80, 4)},
      {ControlVariant::Terminal, Style, 10, kBlack, kBlack, kBlack, kBlack},  // unknown to SetStyle
      {ControlVariant::Terminal, StyleEx, 7, RGB(226, 80, 4), RGB(204, 74, 4), kWhite, RGB(226, 80, 4)},
      {ControlVariant::Terminal, StyleEx, 10, RGB(49, 125, 194), RGB(65, 139, 207), kWhite, RGB(49, 125, 194)},
      {ControlVariant::Terminal, StyleEx, 6, kBlack, kBlack, kBlack, kBlack},
      {ControlVariant::StrategyGenerator, Style, 2, RGB(0, 150, 136), RGB(50, 170, 159), kWhite, RGB(0, 150, 136)},
      {ControlVariant::StrategyGenerator, Style, 7, RGB(226, 80, 4), RGB(204, 74, 4), kWhite, RGB(226, 80, 4)},
      {ControlVariant::StrategyGenerator, Style, 11, RGB(70, 177, 255), RGB(70, 177, 255), kWhite, RGB(70, 177, 255)},
      {ControlVariant::StrategyGenerator, Style, 6, kBlack, kBlack, kBlack, kBlack},
      {ControlVariant::DialogKit, StyleEx, 7, RGB(226, 80, 4), RGB(204, 74, 4), kWhite, RGB(226, 80, 4)},
      {ControlVariant::DialogKit, StyleEx, 8, RGB(199, 69, 71), RGB(205, 90, 94), kWhite, RGB(199, 69, 71)},
      {ControlVariant::DialogKit, StyleEx, 9, RGB(64, 158, 96), RGB(74, 183, 113), kWhite, RGB(64, 158, 96)},
      {ControlVariant::DialogKit, StyleEx, 10, RGB(49, 125, 194), RGB(65, 139, 207), kWhite, RGB(49, 125, 194)},
      {ControlVariant::DialogKit, StyleEx, 11, RGB(70, 177, 255), RGB(70, 177, 255), kWhite, RGB(70, 177, 255)},
      {ControlVariant::DialogKit, StyleEx, 12, kWhite, kWhite, RGB(38, 131, 245), kWhite},
      {ControlVariant::DialogKit, StyleEx, 2, kBlack, kBlack, kBlack, kBlack},
      {ControlVariant::Replay, ReplayStyle, 8, RGB(199, 69, 71), RGB(205, 90, 94), kWhite, RGB(199, 69, 71)},
      {ControlVariant::Replay, ReplayStyle, 12, kWhite, kWhite, RGB(38, 131, 245), kWhite},
      {ControlVariant::Replay, ReplayStyle, 6, kBlack, kBlack, kBlack, kBlack},
  };
  QWidget parent;
  for (const Row& row : rows) {
    // A child on the stack must be declared after its parent. It is then destroyed first and takes
    // itself off the parent's child list, so the parent does not delete it a second time.
    CPublicRectButton button(&parent, 1, row.variant);
    switch (row.setter) {
      case Style: button.SetStyle(row.style, 0, RGB(1, 2, 3), "买", 1, 60, 24, 0, 0); break;
      case StyleEx: button.SetStyleEx(row.style, 0, RGB(1, 2, 3), "买", 0, 60, 24, 100, 0, 0); break;
      case ReplayStyle: button.SetStyle(row.style, 1, RGB(1, 2, 3), "买", 1, 60, 24, 100, 0, 0); break;
    }
    // The checks in this loop do not stop the test, so the message has to name the row that
    // failed.
    const std::string where = "variant " + std::to_string(static_cast<int>(row.variant)) + " style " +
                              std::to_string(row.style);
    // The idle look is taken before SetForcedActive, which stays on for the rest of this button's
    // life.
    const gdi::Primitive idle = ShapeOf(button);
    EXPECT_EQ(idle.brush.color, row.normal) << where;
    EXPECT_EQ(idle.pen.color, row.normalOutline) << where;
    EXPECT_EQ(TextOf(button).textColor, row.text) << where;
    button.SetForcedActive(true);
    const gdi::Primitive active = ShapeOf(button);
    EXPECT_EQ(active.brush.color, row.active) << where;
    EXPECT_EQ(active.pen.color, row.active) << where;  // both borders stay "none": the fill colour
    // The terminal's setters square the corners; the replay's keeps 4 x 4 unless told 0.
    const gdi::POINT corners = row.setter == ReplayStyle ? gdi::POINT{4, 4} : gdi::POINT{0, 0};
    EXPECT_EQ(active.points.front(), corners) << where;
  }

  // The outer colour fills the item first; the replay setter's rounded flag
  // and font size; the inactive flag keeps the idle look under the focus.
  CPublicRectButton replay(&parent, 2, ControlVariant::Replay);
  // The second argument is the rounded flag: 0 gives square corners here, where the rows above
  // pass 1 and get 4 x 4. The font size is in tenths of a point, so 120 means 12 points.
  replay.SetStyle(9, 0, RGB(9, 9, 9), "平仓", 1, 70, 30, 120, 0, 0);
  gdi::RecordingCanvas canvas;
  replay.DrawItem(canvas);
  ASSERT_FALSE(canvas.Of(gdi::Op::FillRect).empty());
  EXPECT_EQ(canvas.Of(gdi::Op::FillRect).front().color, RGB(9, 9, 9));
  EXPECT_EQ(ShapeOf(replay).points.front(), (gdi::POINT{0, 0}));
  // The expected height comes from the same font factory instead of a fixed pixel number, so the
  // check is about the size passed on, not about the conversion.
  EXPECT_EQ(TextOf(replay).font.height, gdi::Font::Point(120, "微软雅黑").height);
  EXPECT_EQ(TextOf(replay).font.face, "微软雅黑");
  replay.SetDown(true);
  EXPECT_EQ(ShapeOf(replay).brush.color, RGB(74, 183, 113));
  // The button is still down at this point. The inactive flag outranks that state, so the fill
  // goes from the active (74, 183, 113) back to the idle (64, 158, 96).
  replay.SetInactive(true);
  EXPECT_EQ(ShapeOf(replay).brush.color, RGB(64, 158, 96));

  // Switched off, a button is grey with a light caption, also when marked
  // active; switched on again, its style's colours come back.
  CPublicRectButton pick(&parent, 3);
  pick.SetStyleEx(7, 0, RGB(1, 2, 3), "选", 0, 28, 24, 100, 0, 0);
  pick.SetForcedActive(true);
  pick.setEnabled(false);
  EXPECT_EQ(ShapeOf(pick).brush.color, RGB(200, 200, 200));
  EXPECT_EQ(ShapeOf(pick).pen.color, RGB(200, 200, 200));
  EXPECT_EQ(TextOf(pick).textColor, RGB(245, 245, 245));
  // Disabling hides the forced active state but does not clear it. The fill that returns is
  // therefore the active (204, 74, 4) and not the idle (226, 80, 4) of style 7.
  pick.setEnabled(true);
  EXPECT_EQ(ShapeOf(pick).brush.color, RGB(204, 74, 4));
}

TEST(ImageButtons, StackedCaptionIsCentredFromTheMeasuredCharacterHeight) {
  QWidget parent;
  CPublicRectButton button(&parent, 1, ControlVariant::Replay);
  // Characters measured by the recording canvas: a 12-point font is 16 pixels high.
  button.SetTextMeasurer([](const gdi::Font& font, std::string_view text) {
    gdi::RecordingCanvas canvas;
    return canvas.MeasureText(font, text);
  });
  // The line break only separates the characters and is not drawn: the caption yields two texts,
  // each holding one character.
  button.SetStyle(7, 1, 0, "买\r\n入", 0, 30, 60, 120, 0, 0);
  EXPECT_EQ(button.CaptionOffset().y, 14);  // (60 - 2 * 16) / 2
  gdi::RecordingCanvas canvas;
  button.DrawItem(canvas);
  const auto texts = canvas.Of(gdi::Op::Text);
  // Fatal, because the indexed reads below would run past the end of a shorter list.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "买");
  EXPECT_EQ(texts[0].rect.top, 14);
  EXPECT_EQ(texts[1].text, "入");
  // One measured character height below the first: 14 + 16.
  EXPECT_EQ(texts[1].rect.top, 30);
  // Without the caller's line breaks it is stacked all the same.
  button.SetStyle(7, 1, 0, "卖出平", 0, 30, 60, 120, 0, 0);
  EXPECT_EQ(button.CaptionOffset().y, 6);  // (60 - 3 * 16) / 2
}

TEST(ImageButtons, PictureButtonsBrightnessMissingPicturesAndHover) {
  // The pictures are named without a folder in SetImage, so the installation folder and its files
  // have to be there before a button asks for them.
  suitetest::TempInstallDir dir;
  WritePicture(dir, "solid.png", QColor(200, 100, 50), QSize(16, 12));
  WritePicture(dir, "hover.png", QColor(10, 20, 30), QSize(16, 12));

  CPublicDlg dlg;
  dlg.resize(240, 120);
  auto* colour = new CPublicColorButton(&dlg, 201);
  // No size is passed. The button takes it from the picture, 16 x 12, and the last two arguments
  // place it at (20, 30).
  colour->SetImage("solid.png", RGB(245, 245, 245), 20, 30);
  colour->SetTipText("显示密码");
  auto* plain = new QWidget(&dlg);  // a plain child window
  plain->setGeometry(100, 30, 20, 20);
  dlg.show();
  EXPECT_EQ(colour->geometry(), QRect(20, 30, 16, 12));
  // Idle at 94 % brightness (truncated), active as drawn.
  EXPECT_EQ(QColor(colour->grab().toImage().pixel(5, 5)), QColor(188, 94, 47));

  // The hover check is called directly with the widget under the mouse, which keeps the test
  // independent of the real pointer position.
  dlg.HoverCheck(colour);
  EXPECT_EQ(CPublicDlg::HoveredButton(), colour);
  EXPECT_TRUE(colour->IsActiveLook());
  // The active look shows the file's own colour. The idle pixel checked above is 94/100 of each
  // channel: 200 gives 188, 100 gives 94 and 50 gives 47.
  EXPECT_EQ(QColor(colour->grab().toImage().pixel(5, 5)), QColor(200, 100, 50));
  // The tip is waited for, since its appearance need not be finished when HoverCheck returns. The
  // wait is fatal because the text checks make sense only with a tip on screen.
  ASSERT_TRUE(suitetest::WaitForGui([&] { return dlg.Tip()->isVisible(); }));
  EXPECT_EQ(dlg.Tip()->text().toStdString(), "显示密码");
  EXPECT_EQ(dlg.Tip()->maximumWidth(), 200);

  dlg.HoverCheck(plain);  // a plain child window keeps the look
  EXPECT_TRUE(colour->IsActiveLook());
  dlg.HoverCheck(&dlg);  // the dialog's background: back to idle, tip gone
  EXPECT_FALSE(colour->IsActiveLook());
  // The hovered button is asked of the class, not of this dialog, so it must be empty again before
  // the dialog and its buttons are destroyed.
  EXPECT_EQ(CPublicDlg::HoveredButton(), nullptr);
  EXPECT_FALSE(dlg.Tip()->isVisible());

  // A missing picture keeps the size and draws nothing.
  colour->SetImage("missing.png", RGB(245, 245, 245), 20, 30);
  // The 16 x 12 left from solid.png stays in force, as there is no new picture to take a size
  // from.
  EXPECT_EQ(colour->size(), QSize(16, 12));
  gdi::RecordingCanvas canvas;
  colour->DrawItem(canvas);
  EXPECT_TRUE(canvas.Of(gdi::Op::Image).empty());

  auto* pair = new CPublicButton(&dlg, 202);
  // The first name is the idle picture, the second the active one. The size comes from the idle
  // picture, so a missing active picture does not affect it.
  pair->SetImage("hover.png", "missing.png", RGB(245, 245, 245), 60, 30);
  EXPECT_EQ(pair->size(), QSize(16, 12));
  gdi::RecordingCanvas idle;
  pair->DrawItem(idle);
  EXPECT_EQ(idle.Of(gdi::Op::Image).size(), 1u);
  pair->SetDown(true);
  // A separate canvas keeps the idle picture out of this count. The button does not fall back to
  // its idle picture when the active one is missing.
  gdi::RecordingCanvas active;
  pair->DrawItem(active);
  EXPECT_TRUE(active.Of(gdi::Op::Image).empty());
}

TEST(ImageButtons, CustomIconOnlyWithTheBrandingAndItsFile) {
  suitetest::TempInstallDir dir;
  // Asked for before the file is written, so the branding flag alone is shown not to be enough.
  EXPECT_TRUE(UI_LoadCustomIcon(true).isNull());  // no res/custom/custom.ico
  dir.write("res/custom/.keep", "");
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(QColor(49, 125, 194));
  ASSERT_TRUE(icon.save(QString::fromStdString(dir / "res/custom/custom.ico"), "ICO"));
  EXPECT_FALSE(UI_LoadCustomIcon(true).isNull());
  // The file exists by now, so the empty icon is due to the flag.
  EXPECT_TRUE(UI_LoadCustomIcon(false).isNull());
}

// Lays out the button kinds in one dialog and saves it as pictures for viewing. It checks that the
// pictures were saved and compares no colours.
TEST(ImageButtons, Screenshot) {
  plat::SetProgramDirOverride(suitetest::BuiltSuiteDir());
  CPublicDlg dlg;
  dlg.SetTitle("下单确认");
  dlg.resize(520, 250);
  dlg.CreateCloseButton();
  struct Styled {
    ControlVariant variant;
    bool ex;
    int style;
    const char* caption;
  } styles[] = {
      {ControlVariant::Terminal, false, 6, "撤单"},     {ControlVariant::Terminal, false, 7, "买入开仓"},
      {ControlVariant::Terminal, true, 10, "卖出开仓"}, {ControlVariant::StrategyGenerator, false, 2, "生成"},
      {ControlVariant::DialogKit, true, 8, "止损"},     {ControlVariant::DialogKit, true, 9, "止盈"},
      {ControlVariant::DialogKit, true, 11, "条件单"},  {ControlVariant::DialogKit, true, 12, "取消"},
      {ControlVariant::Terminal, false, 3, "未知样式"},
  };
  int i = 0;
  for (const Styled& s : styles) {
    // The nine entries use the ids 300 to 308, clear of those from 320 on given to the buttons
    // below.
    auto* b = new CPublicRectButton(&dlg, 300 + i, s.variant);
    // Five cells to a row, 98 apart across and 40 apart down. Entry 7 lands in column 2 of row 1,
    // at (212, 84); a button of 88 x 30 leaves a gap of 10 both ways.
    const int x = 16 + (i % 5) * 98;
    const int y = 44 + (i / 5) * 40;
    if (s.ex) {
      b->SetStyleEx(s.style, 0, RGB(245, 245, 245), s.caption, 0, 88, 30, 100, x, y);
    } else {
      b->SetStyle(s.style, 0, RGB(245, 245, 245), s.caption, 1, 88, 30, x, y);
    }
    b->show();
    ++i;
  }
  auto* hovered = new CPublicRectButton(&dlg, 320);
  // Placed at (408, 84), the tenth cell of the grid, which the nine entries leave free.
  hovered->SetStyle(7, 0, RGB(245, 245, 245), "悬停", 1, 88, 30, 408, 84);
  hovered->SetDown(true);
  auto* buy = new CPublicRectButton(&dlg, 321, ControlVariant::Replay);
  buy->SetStyle(8, 1, RGB(245, 245, 245), "买入", 0, 34, 70, 120, 16, 130);
  auto* sell = new CPublicRectButton(&dlg, 322, ControlVariant::Replay);
  sell->SetStyle(9, 1, RGB(245, 245, 245), "卖出", 0, 34, 70, 120, 58, 130);
  // The casts give the list one element type; a braced list of different pointer types cannot be
  // deduced.
  for (QWidget* w : {static_cast<QWidget*>(hovered), static_cast<QWidget*>(buy), static_cast<QWidget*>(sell)}) w->show();
  auto* eye = new CPublicColorButton(&dlg, 330);
  eye->SetImage("ic_eye_h.png", RGB(245, 245, 245), 120, 140);
  auto* eyeOff = new CPublicColorButton(&dlg, 331);
  eyeOff->SetImage("ic_eye_n.png", RGB(245, 245, 245), 150, 140);
  eyeOff->SetDown(true);
  auto* pair = new CPublicButton(&dlg, 332);
  pair->SetImage("ic_eye_n.png", "ic_eye_h.png", RGB(245, 245, 245), 180, 140);
  auto* withCaption = new CPublicBkButton(&dlg, 333);
  withCaption->SetImage("ic_eye_h.png", RGB(245, 245, 245), 56, 44, "显示", 0, 220, 128);
  withCaption->SetActiveColors(RGB(229, 239, 250), RGB(49, 125, 194));
  auto* withCaptionHot = new CPublicBkButton(&dlg, 334);
  withCaptionHot->SetImage("ic_eye_n.png", RGB(245, 245, 245), 56, 44, "隐藏", 0, 284, 128);
  withCaptionHot->SetActiveColors(RGB(229, 239, 250), RGB(49, 125, 194));
  // Both captioned buttons get the same active colours, but this one is put down, so the idle and
  // active looks stand side by side.
  withCaptionHot->SetDown(true);
  for (QWidget* w : {static_cast<QWidget*>(eye), static_cast<QWidget*>(eyeOff), static_cast<QWidget*>(pair),
                     static_cast<QWidget*>(withCaption), static_cast<QWidget*>(withCaptionHot)}) {
    w->show();
  }
  dlg.show();
  EXPECT_FALSE(suitetest::SaveScreenshot("public_dlg", dlg).empty());
  // Set after the first picture is saved, so the two screenshots differ in the close button's
  // look.
  dlg.CloseButton()->SetDown(true);
  EXPECT_FALSE(suitetest::SaveScreenshot("public_dlg_close_hover", dlg).empty());
  // Undoes the folder set at the start. The screenshot checks are non-fatal, so a failed save
  // still reaches this line.
  plat::SetProgramDirOverride("");
}
