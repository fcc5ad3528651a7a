// The owner-drawn menu through the recording canvas: positions of the
// records, frame lines, backgrounds and text by state, caption and icon
// places, sizes, the check mark, and the main command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls/menu_ex.h"
#include "canvas/recording_canvas.h"

using namespace gdi;

namespace {

constexpr COLORREF kFrame = RGB(150, 150, 150);

// Serves every icon resource as a 16 x 16 picture and remembers what was asked.
struct FakeIcons {
  std::vector<std::vector<int>> requests;  // id, width, height
  bool serve = true;
  CMenuEx::IconLoader Loader() {
    return [this](int id, int w, int h, Image& out) {
      requests.push_back({id, w, h});
      if (!serve) return false;
      out = Image(w, h, 0xFF00FF00u);
      return true;
    };
  }
};

std::vector<int> Positions(const CMenuEx& menu) {
  std::vector<int> out;
  for (const auto& item : menu.Items()) out.push_back(item->nPos);
  return out;
}

// Draws record `index` at the rectangle its place in the menu gives (each
// item 20 high, separators 7) and returns what was drawn.
std::vector<Primitive> DrawAt(const CMenuEx& menu, std::size_t index, unsigned state = 0) {
  int top = 0;
  for (std::size_t i = 0; i < index; ++i) top += menu.MeasureItem(*menu.Item(i)).cy;
  const SIZE size = menu.MeasureItem(*menu.Item(index));
  DrawItemInfo info;
  info.itemState = state;
  info.rcItem = RectXYWH(0, top, size.cx, size.cy);
  RecordingCanvas dc;
  menu.DrawItem(dc, menu.Item(index), info);
  return dc.primitives();
}

std::vector<Primitive> Of(const std::vector<Primitive>& drawn, Op op) {
  std::vector<Primitive> out;
  for (const Primitive& p : drawn) {
    if (p.op == op) out.push_back(p);
  }
  return out;
}

struct FrameLines {
  bool top = false, bottom = false, left = false, right = false;
};

FrameLines FrameOf(const CMenuEx& menu, std::size_t index) {
  const std::vector<Primitive> dc = DrawAt(menu, index);
  int top = 0;
  for (std::size_t i = 0; i < index; ++i) top += menu.MeasureItem(*menu.Item(i)).cy;
  const int bottom = top + menu.MeasureItem(*menu.Item(index)).cy;
  FrameLines f;
  for (const Primitive& p : Of(dc, Op::Line)) {
    if (p.pen.color != kFrame) continue;
    const POINT a = p.points[0], b = p.points[1];
    if (a.y == top && b.y == top && a.x == 0 && b.x == 180) f.top = true;
    if (a.y == bottom - 1 && b.y == bottom - 1 && a.x == 0 && b.x == 180) f.bottom = true;
    if (a.x == 0 && b.x == 0 && a.y == top && b.y == bottom) f.left = true;
    if (a.x == 179 && b.x == 179 && a.y == top && b.y == bottom) f.right = true;
  }
  return f;
}

}  // namespace

TEST(MenuEx, PositionsFirstMiddleLast) {
  CMenuEx menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenuEx sub;
  const std::vector<std::vector<int>> expected = {{0}, {0, 2}, {0, 1, 2}, {0, 1, 1, 2}};
  for (std::size_t n = 0; n < expected.size(); ++n) {
    switch (n) {
      case 0: menu.AppendEx(MF_STRING, 1u, "显示盘口"); break;
      case 1: menu.AppendEx(MF_SEPARATOR, 0u, ""); break;
      case 2: menu.AppendEx(MF_POPUP, sub, "周期"); break;
      default: menu.AppendEx(MF_CHECKED, 2u, "坐标反转"); break;
    }
    EXPECT_EQ(Positions(menu), expected[n]) << "after " << n + 1 << " records";
  }
  EXPECT_EQ(menu.Item(1)->nKind, MENUEX_SEPARATOR);
  EXPECT_EQ(menu.Item(1)->nFlags, unsigned(MF_SEPARATOR | MF_OWNERDRAW));
  EXPECT_EQ(menu.Item(2)->nKind, MENUEX_POPUP);
  EXPECT_EQ(menu.Item(2)->nFlags, unsigned(MF_POPUP | MF_OWNERDRAW));
  EXPECT_EQ(menu.Item(2)->pSubMenu, &sub);

  // Emptied: the records go, and so does the menu.
  menu.ClearItems();
  EXPECT_TRUE(menu.Items().empty());
  EXPECT_FALSE(menu.IsCreated());
}

TEST(MenuEx, FrameLinesFollowTheFirstAndLastRecord) {
  CMenuEx menu;
  menu.AppendEx(MF_STRING, 1u, "只有一项");
  FrameLines one = FrameOf(menu, 0);
  EXPECT_TRUE(one.top && one.bottom && one.left && one.right) << "a single item gets the whole frame";

  menu.AppendEx(MF_STRING, 2u, "第二项");
  FrameLines first = FrameOf(menu, 0), last = FrameOf(menu, 1);
  EXPECT_TRUE(first.top);
  EXPECT_FALSE(first.bottom);
  EXPECT_FALSE(last.top);
  EXPECT_TRUE(last.bottom);

  // Appending after the last item moves the bottom line to the new one.
  menu.AppendEx(MF_SEPARATOR, 0u, "");
  menu.AppendEx(MF_STRING, 3u, "第三项");
  EXPECT_FALSE(FrameOf(menu, 1).bottom);
  EXPECT_FALSE(FrameOf(menu, 2).bottom);
  EXPECT_FALSE(FrameOf(menu, 2).top);
  FrameLines newLast = FrameOf(menu, 3);
  EXPECT_TRUE(newLast.bottom && newLast.left && newLast.right);
  EXPECT_FALSE(newLast.top);
  EXPECT_TRUE(FrameOf(menu, 2).left) << "separators keep the side lines";
}

TEST(MenuEx, BackgroundAndTextByState) {
  CMenuEx menu;
  menu.AppendEx(MF_STRING, 1u, "显示盘口");
  const struct {
    unsigned state;
    COLORREF fill, text;
  } cases[] = {
      {0, RGB(240, 240, 240), RGB(0, 0, 0)},
      {ODS_SELECTED, RGB(210, 210, 210), RGB(0, 0, 0)},
      {ODS_GRAYED, RGB(240, 240, 240), RGB(150, 150, 150)},
      {ODS_GRAYED | ODS_SELECTED, RGB(240, 240, 240), RGB(150, 150, 150)},  // grey under the mouse
  };
  for (const auto& c : cases) {
    const std::vector<Primitive> dc = DrawAt(menu, 0, c.state);
    const auto fills = Of(dc, Op::FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front().rect, (RECT{0, 0, 180, 20})) << c.state;
    EXPECT_EQ(fills.front().color, c.fill) << c.state;
    const auto texts = Of(dc, Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].textColor, c.text) << c.state;
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
  }
}

TEST(MenuEx, CaptionPlaceAndIconColumn) {
  // Without any icon the captions start 10 pixels in, vertically centred.
  CMenuEx plain;
  plain.AppendEx(MF_STRING, 1u, "保存");
  auto text = Of(DrawAt(plain, 0), Op::Text).at(0);
  EXPECT_EQ(text.rect.left, 10);
  EXPECT_EQ(text.rect.top, (20 - 12) / 2);
  EXPECT_EQ(text.font.height, 12);
  EXPECT_EQ(text.font.face, "宋体");

  // One icon anywhere moves every caption right of the 30-pixel column.
  FakeIcons icons;
  CMenuEx menu(icons.Loader());
  menu.AppendEx(MF_STRING, 1u, "保存");
  menu.AppendItem(MF_STRING, 2u, "刷新", "", 77);
  ASSERT_TRUE(menu.m_bHasIcons);
  EXPECT_EQ(icons.requests, (std::vector<std::vector<int>>{{77, 16, 16}}));
  EXPECT_EQ(Of(DrawAt(menu, 0), Op::Text).at(0).rect.left, 30);
  const std::vector<Primitive> second = DrawAt(menu, 1);
  EXPECT_EQ(Of(second, Op::Text).at(0).rect.left, 30);
  const auto images = Of(second, Op::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].rect, RectXYWH(7, 20 + 2, 16, 16));  // centred in the column and the item
  EXPECT_TRUE(Of(DrawAt(menu, 0), Op::Image).empty());

  // An icon that cannot be loaded leaves the captions where they were.
  FakeIcons missing;
  missing.serve = false;
  CMenuEx none(missing.Loader());
  none.AppendItem(MF_STRING, 1u, "保存", "", 77);
  EXPECT_FALSE(none.m_bHasIcons);
  EXPECT_EQ(Of(DrawAt(none, 0), Op::Text).at(0).rect.left, 10);
}

namespace {

// A screen font whose lines are `lineHeight` high, more than the character
// height the menu asks for (ascent and descent around the characters).
class TallLinesCanvas : public RecordingCanvas {
 public:
  explicit TallLinesCanvas(int lineHeight) : m_lineHeight(lineHeight) {}

 protected:
  SIZE DoMeasureText(const Font& font, std::string_view text) override {
    return SIZE{FixedTextExtent(font, text).cx, m_lineHeight};
  }

 private:
  int m_lineHeight;
};

}  // namespace

TEST(MenuEx, TheLastCaptionStaysClearOfTheBottomFrameLine) {
  // Items are 20 high, the frame's bottom line on the last one's last row.
  const struct {
    int lineHeight;
    int top;  // the caption's top in its item
  } cases[] = {{12, 4}, {17, 1}, {20, 0}};
  for (const auto& c : cases) {
    CMenuEx menu;
    menu.AppendEx(MF_STRING, 1u, "周线");
    menu.AppendEx(MF_STRING, 2u, "月线");
    DrawItemInfo info;
    info.rcItem = RectXYWH(0, 20, menu.m_nItemWidth, 20);
    TallLinesCanvas dc(c.lineHeight);
    menu.DrawItem(dc, menu.Item(1), info);
    const auto texts = dc.Of(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect.top, 20 + c.top) << c.lineHeight;
    // The caption's lines end above the bottom line (row 39) when they fit.
    if (c.lineHeight < 20) {
      EXPECT_LT(texts[0].rect.top + c.lineHeight, 39) << c.lineHeight;
    }
    EXPECT_EQ(texts[0].font.height, 12) << "the character height stays the menu's";
  }
}

TEST(MenuEx, CheckedEntryShowsTheCheckIconAndNoToolkitCheck) {
  FakeIcons icons;
  CMenuEx menu(icons.Loader());
  menu.AppendEx(MF_CHECKED, 4101u, "坐标反转");
  const MenuExItem& item = *menu.Item(0);
  EXPECT_EQ(item.nFlags, unsigned(MF_OWNERDRAW)) << "the check is not passed on";
  EXPECT_EQ(item.nID, 4101u);
  EXPECT_TRUE(item.hIcon.has_value());
  EXPECT_EQ(icons.requests, (std::vector<std::vector<int>>{{IDI_MENU_CHECK, 16, 16}}));
  EXPECT_EQ(IDI_MENU_CHECK, 309);
  const std::vector<Primitive> dc = DrawAt(menu, 0);
  ASSERT_EQ(Of(dc, Op::Image).size(), 1u);
  EXPECT_EQ(Of(dc, Op::Image)[0].rect, RectXYWH(7, 2, 16, 16));

  // A grey entry keeps its flags for the toolkit.
  menu.AppendEx(MF_GRAYED, 4102u, "显示盘口");
  EXPECT_EQ(menu.Item(1)->nFlags, unsigned(MF_GRAYED | MF_OWNERDRAW));
  EXPECT_FALSE(menu.Item(1)->hIcon.has_value());
}

TEST(MenuEx, SizesAndSeparatorLine) {
  CMenuEx menu;
  menu.AppendEx(MF_STRING, 1u, "返回");
  menu.AppendEx(MF_SEPARATOR, 0u, "");
  EXPECT_EQ(menu.MeasureItem(*menu.Item(0)), (SIZE{180, 20}));
  EXPECT_EQ(menu.MeasureItem(*menu.Item(1)), (SIZE{180, 7}));

  const std::vector<Primitive> dc = DrawAt(menu, 1);  // rectangle (0, 20) - (180, 27)
  const auto fills = Of(dc, Op::FillRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].rect, (RECT{0, 20, 180, 27}));
  EXPECT_EQ(fills[0].color, RGB(240, 240, 240));
  // The line: 5 pixels inside both edges, one pixel high at the middle (y 23).
  bool line = false;
  for (const Primitive& p : fills) {
    if (p.color != RGB(210, 210, 210)) continue;
    EXPECT_TRUE(p.rect.left >= 5 && p.rect.right <= 175 && p.rect.top == 23 && p.rect.bottom == 24);
    line = line || p.rect == RECT{5, 23, 175, 24};
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(Of(dc, Op::Text).empty());

  // A record of another menu is not drawn.
  CMenuEx other;
  other.AppendEx(MF_STRING, 9u, "别的");
  RecordingCanvas foreign;
  DrawItemInfo info;
  info.rcItem = RectXYWH(0, 0, 180, 20);
  menu.DrawItem(foreign, other.Item(0), info);
  EXPECT_TRUE(foreign.primitives().empty());
}

// The main command table as the terminal's command list gives it: two
// columns of "id caption" pairs, the ids 3001 to 3027 on the left and 3028
// to 3054 on the right; 3009, 3012, 3036 and 3050 have no caption.
constexpr const char* kCommandList = R"(
3001 返回       3028 周线
3002 实盘登录   3029 月线
3003 窗口风格   3030 季线
3004 窗口风格   3031 年线
3005 关注合约   3032 自定义周期
3006 保存       3033 画线工具
3007 下单窗口   3034 信号
3008 刷新       3035 声音
3010 分时图     3037 一跟多系统
3011 蜡烛图     3038 画线下单
3013 5秒        3039 Ravola
3014 10秒       3040 策略商城
3015 15秒       3041 行情监控
3016 30秒       3042 行情回放
3017 1分钟      3043 高级回放
3018 3分钟      3044 评估回测
3019 5分钟      3045 自由组合策略
3020 10分钟     3046 高级策略编辑
3021 15分钟     3047 评估回测记录
3022 30分钟     3048 历史成交记录
3023 1小时      3049 系统设置
3024 2小时      3051 期货套利
3025 3小时      3052 期货对冲
3026 4小时      3053 公式智选
3027 日线       3054 消息中心
)";

TEST(MenuEx, MainCommandTable) {
  std::map<int, std::string> expected;
  std::istringstream rows(kCommandList);
  int id = 0;
  std::string caption;
  while (rows >> id >> caption) EXPECT_TRUE(expected.emplace(id, caption).second) << id;
  ASSERT_EQ(expected.size(), 50u);
  ASSERT_EQ(expected.begin()->first, 3001);
  ASSERT_EQ(expected.rbegin()->first, 3054);
  std::map<int, std::string> table = CMenuEx::GetMainMenuItems();
  EXPECT_EQ(table, expected);
  for (int id : {3009, 3012, 3036, 3050}) EXPECT_EQ(table.count(id), 0u) << id;
  table.clear();
  EXPECT_EQ(CMenuEx::GetMainMenuItems().at(3001), "返回") << "a new map on each call";
}
