// The borderless dialog base: Enter, the title strip, the hit zones, the
// title buttons following the size, the close button.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "controls/public_dlg.h"
#include "canvas/qt_canvas.h"
#include "ui/window_bus.h"
#include "platform/installdir.h"
#include "testing/gui_test.h"
#include "testing/suite_test.h"

namespace {

// Records what the base hands on: bus messages and the window-system drags.
class ProbeDlg : public CPublicDlg {
 public:
  // Kept in order of arrival and never cleared, so tests compare counts before and after an
  // action.
  std::vector<WindowMessage> messages;
  std::vector<HitZone> drags;
  bool takeDrags = true;  // false: the window system refuses, the dialog follows the mouse

 protected:
  // Records the message and does not pass it on to the base class.
  std::intptr_t OnMessage(const WindowMessage& message) override {
    messages.push_back(message);
    return 0;
  }
  // The base asks here for a drag by the window system. Returning true reports it as taken, so the
  // dialog stays put while the zone is recorded; false leaves the base to move or size the dialog
  // itself.
  bool StartSystemDrag(HitZone zone) override {
    drags.push_back(zone);
    return takeDrags;
  }
};

// Installation folder of the build, with its pictures, for the test's life.
struct BuiltPictures {
  // Tied to an object's life so the folder is also reset when a fatal assertion leaves the test
  // early. It must be declared before the dialog whose buttons load the pictures.
  BuiltPictures() { plat::SetProgramDirOverride(suitetest::BuiltSuiteDir()); }
  ~BuiltPictures() { plat::SetProgramDirOverride(""); }
};

int CountOf(const ProbeDlg& dlg, int message) {
  int n = 0;
  for (const WindowMessage& m : dlg.messages) n += m.message == message ? 1 : 0;
  return n;
}

}  // namespace

TEST(PublicDlg, EnterNeitherClosesNorPressesTheDefaultButton) {
  ProbeDlg dlg;
  dlg.resize(300, 200);
  auto* edit = new QLineEdit(&dlg);
  auto* ok = new QPushButton("确定", &dlg);
  ok->move(10, 60);
  // A default button is what QDialog normally presses on Enter, so this sets up the very case the
  // dialog must suppress.
  ok->setDefault(true);
  int presses = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++presses; });
  QObject::connect(&dlg, &QDialog::accepted, [&] { ++presses; });
  dlg.show();
  // Return and the keypad's Enter are separate keys in Qt. Both go to the field, the button and
  // the dialog, six presses in all, and the one counter would catch a click as well as an accepted
  // dialog.
  for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(ok), static_cast<QWidget*>(&dlg)}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(target, key);
  }
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(edit, Qt::Key_A);  // other keys still reach the fields
  EXPECT_EQ(edit->text(), "a");
}

TEST(PublicDlg, DoubleClickOnTheTitleStripPosts2237) {
  ProbeDlg dlg;
  dlg.resize(300, 200);
  dlg.show();
  // Each double-click is followed by a marker post: once the marker is in,
  // whatever the double-click posted is in too.
  struct Row {
    // Height of the double-click inside the dialog. Rows 24 and 25 mark the border: 24 is the last
    // line of the title strip, 25 the first below it.
    int y;
    bool posts;
  } rows[] = {{2, true}, {24, true}, {25, false}, {120, false}};
  for (const Row& row : rows) {
    const int before = CountOf(dlg, WND_TITLE_DBLCLK);
    const int markers = CountOf(dlg, WND_NOTIFY);
    QTest::mouseDClick(&dlg, Qt::LeftButton, {}, QPoint(150, row.y));
    // Posted after the double-click, so it also serves the rows that expect nothing: that a
    // message is absent can be judged only once a later one has arrived.
    WindowBus::Instance().Post(&dlg, WindowMessage{WND_NOTIFY, 0});
    ASSERT_TRUE(suitetest::WaitForGui([&] { return CountOf(dlg, WND_NOTIFY) == markers + 1; }));
    EXPECT_EQ(CountOf(dlg, WND_TITLE_DBLCLK), before + (row.posts ? 1 : 0)) << "y " << row.y;
  }
  for (const WindowMessage& m : dlg.messages) {
    if (m.message == WND_TITLE_DBLCLK) {
      EXPECT_EQ(m.code, 1);
    }
  }
}

TEST(PublicDlg, HitZonesSizeAtTheEdgesAndMoveEverywhereElse) {
  struct Row {
    QPoint at;
    HitZone zone;
    Qt::CursorShape cursor;
  } rows[] = {
      {{1, 0}, HitZone::TopLeft, Qt::SizeFDiagCursor},      {{4, 4}, HitZone::TopLeft, Qt::SizeFDiagCursor},
      {{299, 0}, HitZone::TopRight, Qt::SizeBDiagCursor},   {{2, 197}, HitZone::BottomLeft, Qt::SizeBDiagCursor},
      {{296, 196}, HitZone::BottomRight, Qt::SizeFDiagCursor}, {{2, 100}, HitZone::Left, Qt::SizeHorCursor},
      {{295, 100}, HitZone::Right, Qt::SizeHorCursor},      {{150, 3}, HitZone::Top, Qt::SizeVerCursor},
      {{150, 199}, HitZone::Bottom, Qt::SizeVerCursor},     {{5, 100}, HitZone::Caption, Qt::ArrowCursor},
      {{294, 100}, HitZone::Caption, Qt::ArrowCursor},      {{150, 5}, HitZone::Caption, Qt::ArrowCursor},
      {{150, 194}, HitZone::Caption, Qt::ArrowCursor},
  };
  // The same points are tried both ways. Without sizing, each one counts as caption and keeps the
  // arrow, even in the corners.
  for (bool resizable : {true, false}) {
    ProbeDlg dlg;
    dlg.SetResizable(resizable);
    dlg.resize(300, 200);
    dlg.show();
    for (const Row& row : rows) {
      // Moving comes before pressing because the cursor is checked with no button held. The border
      // is five pixels deep: in this 300 x 200 dialog x = 4 and x = 295 still size, while 5 and
      // 294 move.
      QTest::mouseMove(&dlg, row.at);
      EXPECT_EQ(dlg.cursor().shape(), resizable ? row.cursor : Qt::ArrowCursor) << row.at.x() << "," << row.at.y();
      QTest::mousePress(&dlg, Qt::LeftButton, {}, row.at);
      QTest::mouseRelease(&dlg, Qt::LeftButton, {}, row.at);
      // The press must have asked for a drag; back() on an empty list is undefined. The list grows
      // from row to row, so the last entry is the one to compare.
      ASSERT_FALSE(dlg.drags.empty());
      EXPECT_EQ(dlg.drags.back(), resizable ? row.zone : HitZone::Caption) << row.at.x() << "," << row.at.y();
    }
  }
}

TEST(PublicDlg, FollowsTheMouseWhenTheWindowSystemCannotMoveIt) {
  ProbeDlg dlg;
  dlg.takeDrags = false;
  dlg.SetResizable(true);
  dlg.setGeometry(100, 100, 300, 200);
  dlg.show();
  // Read after show(), since the window system may have placed the dialog elsewhere. The
  // expectations below are relative to this position.
  const QRect start = dlg.geometry();
  // (150, 100) is well inside, so this is a move: the pointer travels 15 right and 7 down, and the
  // dialog follows by the same amount.
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(150, 100));
  QTest::mouseMove(&dlg, QPoint(165, 107));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(165, 107));
  EXPECT_EQ(dlg.geometry(), start.translated(15, 7));

  const QRect moved = dlg.geometry();
  // x = 298 lies in the right border, so the same drag now sizes: 20 pixels to the right turn 300
  // into 320, with the top left corner fixed.
  QTest::mousePress(&dlg, Qt::LeftButton, {}, QPoint(298, 100));  // the right edge
  QTest::mouseMove(&dlg, QPoint(318, 100));
  QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(318, 100));
  EXPECT_EQ(dlg.geometry(), QRect(moved.topLeft(), QSize(320, 200)));
}

TEST(PublicDlg, TitleButtonsFollowTheSize) {
  // placement, old parent, new parent -> new placement
  struct Row {
    gdi::RECT place;
    gdi::RECT oldParent;
    gdi::RECT newParent;
    gdi::POINT expected;
  } rows[] = {
      {gdi::RectXYWH(320, 10, 40, 28), {0, 0, 400, 300}, {0, 0, 600, 300}, {520, 10}},  // 40 from the right: glued
      {gdi::RectXYWH(311, 1, 40, 28), {0, 0, 400, 300}, {0, 0, 500, 300}, {411, 1}},    // 49: still glued
      {gdi::RectXYWH(310, 1, 40, 28), {0, 0, 400, 300}, {0, 0, 500, 300}, {387, 1}},    // 50: scaled 310*500/400
      {gdi::RectXYWH(150, 100, 60, 20), {0, 0, 400, 300}, {0, 0, 600, 450}, {225, 150}},  // middle: both scaled
      {gdi::RectXYWH(150, 49, 60, 20), {0, 0, 400, 300}, {0, 0, 600, 450}, {225, 49}},    // top 49: stays
      {gdi::RectXYWH(150, 50, 60, 20), {0, 0, 400, 300}, {0, 0, 600, 450}, {225, 75}},    // top 50: scaled
      {gdi::RectXYWH(359, 1, 40, 28), {0, 0, 400, 300}, {0, 0, 300, 200}, {259, 1}},      // narrower
  };
  for (const Row& row : rows) {
    // Less than 50 from the old right edge, the button keeps that gap: 320 + 600 - 400 = 520.
    // Otherwise x is scaled and truncated: 310 * 500 / 400 = 387. A top below 50 stays, and from
    // 50 on it is scaled: 50 * 450 / 300 = 75. Width and height do not change.
    const gdi::RECT r = PublicButton_FollowParentSize(row.place, row.oldParent, row.newParent);
    EXPECT_EQ(r, gdi::RectXYWH(row.expected.x, row.expected.y, row.place.Width(), row.place.Height()))
        << row.place.left << "," << row.place.top;
  }

  BuiltPictures pictures;
  ProbeDlg dlg;
  dlg.resize(400, 300);
  // The close button is placed from the dialog's present width, so the size has to be set first:
  // 400 - 41 = 359.
  dlg.CreateCloseButton();
  auto* middle = new CPublicRectButton(&dlg, 125);
  middle->SetStyle(7, 0, 0, "中", 1, 60, 20, 150, 100);
  // A button of the caller's own has to be registered to follow the size; the close button needs
  // no such call here.
  dlg.SetTitleButton(middle);
  dlg.show();
  // The dialog is already shown, because Qt holds back the resize event of a hidden widget until
  // it appears.
  dlg.resize(600, 450);
  EXPECT_EQ(dlg.CloseButton()->geometry(), QRect(559, 1, 40, 28));
  EXPECT_EQ(middle->geometry(), QRect(225, 150, 60, 20));
}

TEST(PublicDlg, CloseButtonSitsTopRightWithThePictureOfItsBackgroundAndCloses) {
  BuiltPictures pictures;
  for (gdi::COLORREF background : {gdi::RGB(245, 245, 245), gdi::RGB(0, 0, 0)}) {
    ProbeDlg dlg;
    // The background decides which close picture is used, the white one on black, so it is set
    // before the button is created.
    dlg.SetBkColor(background);
    dlg.resize(360, 240);
    dlg.CreateCloseButton();
    dlg.show();
    CPublicBkButton* close = dlg.CloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->geometry(), QRect(360 - 41, 1, 40, 28));
    EXPECT_EQ(close->GetDlgCtrlID(), 123);

    // The picture's opaque centre pixel shows through at its offset.
    const QImage picture(QString::fromStdString(suitetest::BuiltSuiteDir() + "/res/public/" +
                                                (background == 0 ? "closeNormalWhite.png" : "closeNormal.png")));
    ASSERT_FALSE(picture.isNull());
    const QPoint centre(picture.width() / 2 - 1, picture.height() / 2 - 1);
    // Only a fully opaque pixel reaches the screen unmixed with the background, which the
    // comparison below relies on.
    ASSERT_EQ(qAlpha(picture.pixel(centre)), 255);
    const gdi::POINT offset = close->PictureOffset();
    EXPECT_EQ(offset.x, (40 - picture.width()) / 2);
    EXPECT_EQ(offset.y, (28 - picture.height()) / 2);
    const QImage shown = close->grab().toImage();
    // The mask drops the alpha byte, so just the colours are compared. The button's pixel is the
    // picture's pixel moved by the offset, with no dimming in the idle look.
    EXPECT_EQ(shown.pixel(centre + QPoint(offset.x, offset.y)) & 0xFFFFFF, picture.pixel(centre) & 0xFFFFFF);
    EXPECT_EQ(gdi::FromQColor(shown.pixel(1, 1)), background);  // idle: the dialog's colour

    close->SetDown(true);  // the active look: red box
    EXPECT_EQ(gdi::FromQColor(close->grab().toImage().pixel(1, 1)), gdi::RGB(244, 0, 0));
    close->SetDown(false);

    int rejected = 0;
    QObject::connect(&dlg, &QDialog::rejected, [&] { ++rejected; });
    // Without a position QTest clicks the widget's centre. The dialog must end as rejected, once,
    // and be hidden.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(rejected, 1);
    EXPECT_FALSE(dlg.isVisible());
  }
}
