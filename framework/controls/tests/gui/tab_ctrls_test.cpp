// The tab strips and the soft button as widgets: pixels of the dark strip,
// the right press posted to the parent, the item size by display scale, the
// hover fill (tabs.png, button_ex.png).
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include "canvas/qt_canvas.h"
#include "controls/tab_ctrls.h"
#include "ui/public_define.h"
#include "ui/window_bus.h"
#include "testing/gui_test.h"

using namespace gdi;

namespace {

// Pixels are compared for exact equality with these colours, so a change of shade in the strip has
// to be made here too.
constexpr COLORREF kStrip = RGB(77, 77, 77);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Converts to COLORREF so that a pixel can be compared directly with RGB values.
COLORREF At(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }

// A parent window on the bus that records what reaches it.
struct Parent : QWidget {
  // The handler captures this and keeps only message and code, which is enough to tell what
  // arrived and in which order.
  Parent() {
    WindowBus::Instance().Attach(this, [this](const WindowMessage& m) {
      received.push_back({m.message, static_cast<int>(m.code)});
      return std::intptr_t{0};
    });
  }
  std::vector<std::pair<int, int>> received;
};

// A window of that ground colour.
void Ground(QWidget& window, int width, int height, QColor color) {
  window.resize(width, height);
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, color);
  window.setPalette(pal);
}

const char* kExchanges[] = {"中金所", "上期所", "大商所", "郑商所", "能源中心", "广期所", "自选"};

// Adds seven tabs, so the valid indexes run from 0 to 6.
void Fill(QTabBar& bar) {
  for (const char* name : kExchanges) bar.addTab(QString::fromUtf8(name));
}

// Posts a marker after `action` and waits for it, so anything `action`
// posted has arrived too.
void Settle(Parent& parent) {
  // This relies on posted messages arriving in the order they were posted. The code -1 serves as
  // the marker, so no message under test may use it.
  WindowBus::Instance().Post(&parent, WindowMessage{1, -1});
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !parent.received.empty() && parent.received.back().second == -1; }));
  // Only the marker is removed; what stays in received came from the action itself.
  parent.received.pop_back();
}

}  // namespace

// The strip is checked at single pixels around tabs of known size, then the two variants are
// compared on a right press and on how far down they paint.
TEST(TabCtrls, DarkStripPaintsAndPostsTheRightPress) {
  Parent parent;
  parent.resize(560, 30);
  CReTabCtrl strip(&parent);
  strip.setGeometry(0, 0, 560, 26);

  // Without tabs: only the strip's ground.
  const QImage empty = strip.grab().toImage();
  // A grid of every 7th column and every 3rd row is sampled, dense enough to notice a stray
  // separator row or fill without reading each pixel.
  for (int x = 0; x < empty.width(); x += 7)
    for (int y = 0; y < empty.height(); y += 3) ASSERT_EQ(At(empty, x, y), kStrip) << x << "," << y;

  Fill(strip);
  // The fixed size makes the coordinates predictable: at 72 per tab, the tab at index 2 starts at
  // 144.
  strip.SetItemSize(SIZE{72, 26});
  strip.setCurrentIndex(2);
  parent.show();
  const QImage img = strip.grab().toImage();
  const QRect selected = strip.tabRect(2);
  EXPECT_EQ(selected, QRect(144, 0, 72, 26));
  EXPECT_EQ(At(img, selected.left() - 2, 23), kWhite) << "the selected fill reaches 2 further left";
  EXPECT_EQ(At(img, selected.right() - 1, 23), kWhite);
  // QRect::right() is the last column inside the rectangle, so right() + 1 is the first column of
  // the next tab: 215 + 1 = 216 here.
  EXPECT_EQ(At(img, selected.right() + 1, 12), kStrip) << "no separator right of the selected tab";
  EXPECT_EQ(At(img, strip.tabRect(0).right() + 1, 12), kWhite) << "a separator right of the others";
  EXPECT_EQ(At(img, strip.tabRect(0).right() + 1, 1), kStrip) << "starting 2 below the top";
  // With a height of 26 the separator covers rows 2 to 21, so row 21 is still white and row 22
  // shows the strip again.
  EXPECT_EQ(At(img, strip.tabRect(3).right() + 1, 21), kWhite);
  EXPECT_EQ(At(img, strip.tabRect(3).right() + 1, 22), kStrip) << "ending 4 above the bottom";

  // A right press tells the parent: WND_NOTIFY with 29.
  QTest::mouseClick(&strip, Qt::RightButton, {}, strip.tabRect(4).center());
  ASSERT_TRUE(suitetest::WaitForGui([&] { return !parent.received.empty(); }));
  EXPECT_EQ(parent.received, (std::vector<std::pair<int, int>>{{WND_NOTIFY, 29}}));
  EXPECT_EQ(strip.currentIndex(), 2) << "a right press selects nothing";

  // The dialog library's strip posts nothing and paints only its top 22 pixels.
  parent.received.clear();
  CReTabCtrl dialog(&parent, ControlVariant::DialogKit);
  dialog.setGeometry(0, 0, 300, 40);
  QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(20, 10));
  // That nothing arrives cannot be waited for directly. The marker bounds the wait, and after it
  // an empty list is conclusive.
  Settle(parent);
  EXPECT_TRUE(parent.received.empty());
  const QImage dk = dialog.grab().toImage();
  // Rows 0 to 21 are painted, so row 21 is the last with the strip colour although the widget is
  // 40 high.
  EXPECT_EQ(At(dk, 100, 21), kStrip);
  EXPECT_NE(At(dk, 100, 22), kStrip);
}

TEST(TabCtrls, ItemSizeFollowsTheDisplayScale) {
  CPublicDefine& ui = CPublicDefine::GetInstance();
  // The scale belongs to a shared instance, so the old value is kept and put back right after the
  // update, ahead of the checks.
  const double before = ui.GetScale();
  CReTabCtrl strip;
  strip.UpdateItemSize();  // no tabs: nothing
  EXPECT_EQ(strip.GetItemSize(), (SIZE{0, 0}));
  Fill(strip);
  strip.SetItemSize(SIZE{60, 20});
  ASSERT_EQ(strip.tabRect(0).size(), QSize(60, 20));
  ui.SetScale(1.25);
  strip.UpdateItemSize();
  ui.SetScale(before);
  // Both sides are multiplied by the scale: 60 * 1.25 = 75 and 20 * 1.25 = 25.
  EXPECT_EQ(strip.GetItemSize(), (SIZE{75, 25}));
  EXPECT_EQ(strip.tabRect(0).size(), QSize(75, 25));
  // The last tab starts at 6 * 75 = 450, so the new width applies to the tabs before it as well.
  EXPECT_EQ(strip.tabRect(6), QRect(6 * 75, 0, 75, 25));
}

TEST(TabCtrls, StripsScreenshot) {
  QWidget window;
  // This ground shows through above the unselected tabs and is the colour expected there further
  // down.
  Ground(window, 620, 120, QColor(245, 246, 248));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->setSpacing(10);
  auto* strip = new CReTabCtrl;
  Fill(*strip);
  strip->look().m_bLeadingSeparator = true;
  strip->SetItemSize(SIZE{72, 26});
  strip->setCurrentIndex(1);
  strip->setFixedHeight(26);
  layout->addWidget(strip);

  auto* curves = new CNewTabCtrl;
  curves->look().m_clrNormal = RGB(232, 235, 240);
  curves->look().m_clrSelected = RGB(255, 255, 255);
  curves->look().m_clrText = RGB(40, 48, 64);
  for (const char* name : {"实时盈亏", "持仓盈亏", "平仓盈亏", "资金曲线"}) curves->addTab(QString::fromUtf8(name));
  curves->setCurrentIndex(2);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(12, 0, 0, 0);
  row->addWidget(curves);
  // The stretch takes up the spare width, so the curve tabs are not pulled across the window.
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  window.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return curves->isVisible(); }));

  const QImage img = curves->grab().toImage();
  const QRect sel = curves->tabRect(2);
  // The selected tab's frame lies one column outside its tabRect, so the pixel is read at left() -
  // 1.
  EXPECT_EQ(At(img, sel.left() - 1, sel.top()), RGB(200, 200, 200)) << "the selected tab's frame, 1 wider";
  EXPECT_EQ(At(img, sel.center().x(), sel.top() + 5), RGB(255, 255, 255));
  EXPECT_EQ(At(img, curves->tabRect(0).center().x(), 0), RGB(245, 246, 248)) << "other tabs start 1 lower";
  // Row 0 still shows the window's ground and row 1 the frame, which places the top edge of an
  // unselected tab exactly.
  EXPECT_EQ(At(img, curves->tabRect(0).center().x(), 1), RGB(200, 200, 200));
  EXPECT_FALSE(suitetest::SaveScreenshot("tabs", window).empty());
}

TEST(TabCtrls, SoftButtons) {
  QWidget window;
  Ground(window, 460, 70, QColor(240, 240, 240));
  auto* layout = new QHBoxLayout(&window);
  auto* buy = new CButtonEx(QString::fromUtf8("买入 开仓"));
  auto* sell = new CButtonEx(QString::fromUtf8("卖出 开仓"));
  auto* close = new CButtonEx(QString::fromUtf8("平仓"));
  auto* cancel = new CButtonEx(QString::fromUtf8("撤单"));
  auto* hover = new CButtonEx(QString::fromUtf8("条件单"));
  cancel->setEnabled(false);
  // The pressed look is set directly, without a mouse press that would also have to be released.
  sell->setDown(true);
  for (CButtonEx* b : {buy, sell, close, cancel, hover}) {
    // The fixed size keeps the pixel positions below valid whatever the window's layout does.
    b->setFixedSize(80, 46);
    layout->addWidget(b);
  }
  window.show();
  ASSERT_TRUE(suitetest::WaitForGui([&] { return hover->isVisible(); }));

  const QImage normal = hover->grab().toImage();
  EXPECT_EQ(At(normal, 5, 5), RGB(222, 223, 236));
  EXPECT_EQ(At(normal, 1, 20), RGB(0, 0, 0)) << "the outline one pixel inside";
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(hover, &enter);
  EXPECT_TRUE(hover->IsHover());
  // The two fills differ only by 1 in red and in green, (222, 223) against (223, 222), so the
  // comparison has to be exact; with any tolerance it could not tell them apart.
  EXPECT_EQ(At(hover->grab().toImage(), 5, 5), RGB(223, 222, 236)) << "the hover fill";
  // The picture is taken before the leave event so that it shows one button hovered beside the
  // normal, pressed and disabled ones.
  ASSERT_FALSE(suitetest::SaveScreenshot("button_ex", window).empty());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(hover, &leave);
  EXPECT_FALSE(hover->IsHover());

  // The disabled button keeps its fill and shows light text under grey.
  const QImage off = cancel->grab().toImage();
  EXPECT_EQ(At(off, 5, 5), RGB(222, 223, 236));
  // Glyph positions depend on the font, so pixels are counted over the whole button instead of
  // being read at fixed points.
  int grey = 0, black = 0;
  for (int y = 0; y < off.height(); ++y)
    for (int x = 0; x < off.width(); ++x) {
      const COLORREF c = At(off, x, y);
      if (c == RGB(160, 160, 160)) ++grey;
      // Three pixels are left out on each side because the dark outline lies there and would
      // otherwise count as text.
      if (x > 2 && y > 2 && x < off.width() - 3 && y < off.height() - 3 && GetRValue(c) < 60) ++black;
    }
  EXPECT_GT(grey, 10);
  EXPECT_EQ(black, 0) << "no black text on a disabled button";
}
