// The chart pane's menus without a window: which menu each pane state gets,
// the indicator sub-menus, the cycle menu and its table, the replace menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/pane_menu.h"

namespace {

// A menu as text: "caption=id" for a command ("*" after a checked one, "@309"
// after one with that icon), "|" for a separator, "caption>" for a sub-menu.
std::vector<std::string> Text(const PaneMenu& menu) {
  // The result is flat, one string per item. A sub-menu gives its caption alone, so a comparison
  // of Text output says nothing about what is inside; the tests reach the inner items through Sub.
  std::vector<std::string> out;
  for (const PaneMenuItem& item : menu) {
    switch (item.kind) {
      case PaneMenuItem::Kind::Separator: out.push_back("|"); break;
      case PaneMenuItem::Kind::Popup: out.push_back(item.text + ">"); break;
      case PaneMenuItem::Kind::Command: {
        std::string s = item.text + "=" + std::to_string(item.id);
        // The check star comes before the icon suffix, so an item with both would read
        // "caption=id*@309". Expected strings must keep that order.
        if (item.checked) s += "*";
        if (item.icon != 0) s += "@" + std::to_string(item.icon);
        out.push_back(s);
        break;
      }
    }
  }
  return out;
}

// Finds the first top-level popup with this caption and returns a reference into the menu passed
// in. The caller must keep that menu in a named variable for as long as it uses the result, which
// is why the tests copy the menu out of the optional first.
const PaneMenuItem& Sub(const PaneMenu& menu, const std::string& caption) {
  for (const PaneMenuItem& item : menu) {
    if (item.kind == PaneMenuItem::Kind::Popup && item.text == caption) return item;
  }
  // The fallback is static so that the returned reference stays valid. ADD_FAILURE marks the test
  // as failed without stopping it, and the caller goes on with an item that has no entries.
  static const PaneMenuItem none;
  ADD_FAILURE() << "no sub-menu " << caption;
  return none;
}

// Both name fields get the same string, so these tests do not tell which of the two a menu shows
// or filters by.
IndicatorFileInfo Indicator(const char* display) {
  IndicatorFileInfo i;
  i.displayName = display;
  i.name = display;
  return i;
}

// Six categories as the chooser's user list holds them.
IndicatorCategoryList SixCategories() {
  IndicatorCategoryList list;
  const char* names[6] = {"K线指标（主图）", "趋势指标（主图）", "摆动指标", "量仓指标", "下载的策略", "自编的策略"};
  // The first member equals the position in the list, so category number and index agree in every
  // expectation below.
  for (int k = 0; k < 6; ++k) list.push_back({k, names[k], {}});
  // The minute-only names, here "Close_C 变色分时线" and in category 2 "分时均价", sit in the middle of
  // their lists. Leaving one out therefore shows as a gap in the ids and not just as a shorter
  // menu.
  list[0].list = {Indicator("K线"), Indicator("Close_C 变色分时线"), Indicator("MA 移动平均线")};
  list[1].list = {Indicator("BOLL 布林线")};
  list[2].list = {Indicator("KDJ 随机指标"), Indicator("分时均价"), Indicator("RSI 相对强弱")};
  list[3].list = {Indicator("VOL 成交量")};
  list[4].list = {Indicator("下载策略A")};
  list[5].list = {Indicator("自编策略B")};
  return list;
}

// Flags and recent indicators keep their defaults, so the expected menus above a test's own
// changes contain no marks.
PaneMenuState State(int playback, int selection, int hit, int graphType) {
  PaneMenuState s;
  s.playbackMode = playback;
  s.selectionKind = selection;
  s.hitState = hit;
  s.graphType = graphType;
  // The state carries the list already cut down to four categories; PaneMenuChoice is not given
  // the two strategy ones.
  s.categories = PaneMenu_MenuCategories(SixCategories());
  return s;
}

const std::vector<std::string> kDrawnItem{"|", "删除画线=50401"};
const std::vector<std::string> kLineOrder{"|", "画线属性=60402", "删除画线=60401", "全部删除=60403"};
const std::vector<std::string> kPlaybackBackground{"画线下单=11101", "显示盘口=11801", "坐标反转=11901", "|",
                                                   "经典黑=12201", "时尚白=12301"};
const std::vector<std::string> kIndicatorLabel{"删除指标=40101", "|", "修改参数=40201", "修改公式=40301", "|",
                                               "策略报告=40401", "策略日志=40501", "策略运行信息=40601"};
const std::vector<std::string> kMinute{
    "交易此合约=10105", "加入自选=10502", "预警处理>", "|", "新建页面=10101", "新建多屏模板页面=10102", "|",
    "插入窗口>", "插入内容>", "关闭窗口=10401", "联动窗口=10402", "|", "选择合约=10501", "技术指标>",
    "删除副图窗口=11401", "策略管理库=11501", "|", "显示盘口=11801", "坐标反转=11901"};
const std::vector<std::string> kFull{
    "交易此合约=10105", "交易品种计算=10107", "交易品种信息查询=10110", "加入自选=10502", "预警处理>",
    "|", "新建页面=10101", "新建多屏模板页面=10102", "页面管理=10108", "页面保存=10109", "关闭页面=10106",
    "|", "插入窗口>", "插入内容>", "关闭窗口=10401", "联动窗口=10402",
    "|", "选择合约=10501", "技术分析指标>", "设置指标参数=10801", "画线工具=11001", "画线下单=11101", "下单板=11102",
    "删除副图窗口=11401", "策略管理库=11501",
    "|", "一键多合约=10103", "一键多周期=10104",
    "|", "区间放大=12001", "区间统计=12002",
    "|", "显示盘口=11801", "坐标反转=11901",
    "|", "经典黑=12201", "时尚白=12301",
    "|", "光标联动=12401"};

}  // namespace

TEST(PaneMenuChoice, EachPaneStateGetsItsMenu) {
  struct Row {
    // Same order as State's parameters, so a row reads like the call it makes.
    int playback, selection, hit, graphType;
    const std::vector<std::string>* menu;  // null: no menu
  };
  const Row rows[] = {
      // The history-playback page: a selection first, else the background's five items.
      {1, 3, 0, 0, &kDrawnItem},
      {1, 6, 3, 0, &kDrawnItem},
      {1, 7, 0, 1, &kLineOrder},
      {1, 0, 0, 0, &kPlaybackBackground},
      {1, 2, 3, 0, &kPlaybackBackground},  // an indicator or its label gives the background menu there
      {1, 0, 0, 1, &kPlaybackBackground},  // and so does a minute chart
      {1, 8, 0, 0, &kPlaybackBackground},
      // An ordinary page: a minute chart before any selection.
      {0, 3, 0, 1, &kMinute},
      {0, 7, 3, 1, &kMinute},
      {0, 0, 0, 1, &kMinute},
      {0, 4, 0, 0, &kDrawnItem},
      {0, 5, 3, 2, &kDrawnItem},
      {0, 6, 0, 0, &kDrawnItem},
      {0, 7, 3, 0, &kLineOrder},
      {0, 2, 3, 0, &kIndicatorLabel},
      {0, 0, 3, 2, &kIndicatorLabel},
      {0, 2, 0, 0, &kFull},
      {0, 0, 0, 0, &kFull},
      {0, 8, 0, 2, &kFull},
      {0, 1, 2, 0, &kFull},
      // Other playback modes: no menu.
      {2, 0, 0, 0, nullptr},
      {2, 3, 3, 1, nullptr},
      {-1, 0, 0, 0, nullptr},
  };
  for (const Row& r : rows) {
    const std::optional<PaneMenu> menu = PaneMenuChoice(State(r.playback, r.selection, r.hit, r.graphType));
    const std::string where = "playback " + std::to_string(r.playback) + ", selection " + std::to_string(r.selection) +
                              ", hit " + std::to_string(r.hit) + ", type " + std::to_string(r.graphType);
    // A null menu expects an empty optional, not an empty menu. The continue also keeps the null
    // pointer from being dereferenced below.
    if (r.menu == nullptr) {
      EXPECT_FALSE(menu.has_value()) << where;
      continue;
    }
    // ASSERT leaves the test before an empty optional is dereferenced, so the rows after such a
    // failure are not run.
    ASSERT_TRUE(menu.has_value()) << where;
    EXPECT_EQ(Text(*menu), *r.menu) << where;
  }
}

TEST(PaneMenuChoice, SharedSubMenusHoldTheirCommands) {
  const PaneMenu menu = *PaneMenuChoice(State(0, 0, 0, 0));
  EXPECT_EQ(Text(Sub(menu, "预警处理").items),
            (std::vector<std::string>{"价格预警=10503", "管理价格预警=10504", "市场雷达=10505", "已触发预警列表=10506"}));
  EXPECT_EQ(Text(Sub(menu, "插入窗口").items),
            (std::vector<std::string>{"在上方=10201", "在下方=10202", "在左侧=10203", "在右侧=10204"}));
  EXPECT_EQ(Text(Sub(menu, "插入内容").items), (std::vector<std::string>{"报价列表=10301", "K线图表=10302"}));
  const PaneMenu minute = *PaneMenuChoice(State(0, 0, 0, 1));
  // The minute chart's alert sub-menu is compared with the full menu's, which was checked against
  // literal strings above.
  EXPECT_EQ(Text(Sub(minute, "预警处理").items), Text(Sub(menu, "预警处理").items));
}

TEST(PaneMenuChoice, FlagsMarkTheirItems) {
  PaneMenuState s = State(0, 0, 0, 0);
  s.showQuotation = true;
  s.linkWindow = true;
  s.cursorLink = true;
  std::vector<std::string> full = Text(*PaneMenuChoice(s));
  // Positions count separators and sub-menus too: "联动窗口" is entry 15 of kFull. Adding or moving an
  // item there shifts these indexes.
  EXPECT_EQ(full[15], "联动窗口=10402*");
  EXPECT_EQ(full[32], "显示盘口=11801*");
  EXPECT_EQ(full[33], "坐标反转=11901");
  EXPECT_EQ(full.back(), "光标联动=12401*");

  // The minute chart draws the check-mark icon instead of the check flag.
  s = State(0, 0, 0, 1);
  s.invertAxis = true;
  // The link item still uses the check flag on a minute chart; of the two flags set here, only the
  // inverted axis turns into an icon.
  s.linkWindow = true;
  const std::vector<std::string> minute = Text(*PaneMenuChoice(s));
  EXPECT_EQ(minute[10], "联动窗口=10402*");
  EXPECT_EQ(minute[17], "显示盘口=11801");
  EXPECT_EQ(minute[18], "坐标反转=11901@309");

  // A fresh state drops the flags set before. On the playback background the same command 11901
  // has the check flag again, not the icon.
  s = State(1, 0, 0, 0);
  s.invertAxis = true;
  EXPECT_EQ(Text(*PaneMenuChoice(s))[2], "坐标反转=11901*");
}

TEST(PaneMenuChoice, RecentIndicatorsMostRecentFirstWithoutMinuteNames) {
  PaneMenuState s = State(0, 0, 0, 0);
  // Reversed already: the most recent first.
  s.recentIndicators = {"MACD 平滑异同移动平均线", "Close_C 变色分时线", "KDJ 随机指标", "MA 移动平均线"};
  const PaneMenu menu = *PaneMenuChoice(s);
  const PaneMenu& analysis = Sub(menu, "技术分析指标").items;
  ASSERT_FALSE(analysis.empty());
  EXPECT_EQ(analysis[0].text, "常用指标");
  // The id is 30000 plus the position in recentIndicators, counted before the minute names are
  // left out. "Close_C 变色分时线" at position 1 is skipped, so 30001 is missing and "KDJ 随机指标" keeps
  // 30002.
  EXPECT_EQ(Text(analysis[0].items),
            (std::vector<std::string>{"MACD 平滑异同移动平均线=30000", "KDJ 随机指标=30002", "MA 移动平均线=30003"}));
}

TEST(PaneMenuChoice, CategoriesZeroToThreeWithTheirIds) {
  const PaneMenuState s = State(0, 0, 0, 0);
  ASSERT_EQ(s.categories.size(), 4u) << "the two strategy categories are dropped";
  const PaneMenu menu = *PaneMenuChoice(s);
  const PaneMenu& analysis = Sub(menu, "技术分析指标").items;
  // "常用指标" is present although no recent indicators were set. It takes entry 0, so category c is
  // found at analysis[c + 1].
  EXPECT_EQ(Text(analysis), (std::vector<std::string>{"常用指标>", "K线指标（主图）>", "趋势指标（主图）>", "摆动指标>",
                                                       "量仓指标>"}));
  // The full menu leaves the minute names out; the others keep 20000 + 1000 c + j.
  EXPECT_EQ(Text(analysis[1].items), (std::vector<std::string>{"K线=20000", "MA 移动平均线=20002"}));
  // Here c is 2 and j is the place in the unfiltered list: "RSI 相对强弱" is at 2, giving 20000 + 2000
  // + 2 = 22002, while 22001 stays unused.
  EXPECT_EQ(Text(analysis[3].items), (std::vector<std::string>{"KDJ 随机指标=22000", "RSI 相对强弱=22002"}));
  EXPECT_EQ(Text(analysis[4].items), (std::vector<std::string>{"VOL 成交量=23000"}));

  // The minute chart's "技术指标" lists every indicator, minute ones included.
  const PaneMenu minuteMenu = *PaneMenuChoice(State(0, 0, 0, 1));
  const PaneMenu& minute = Sub(minuteMenu, "技术指标").items;
  // There is no recent entry in this menu, so category c is at minute[c], one place earlier than
  // in the full menu.
  EXPECT_EQ(Text(minute), (std::vector<std::string>{"K线指标（主图）>", "趋势指标（主图）>", "摆动指标>", "量仓指标>"}));
  EXPECT_EQ(Text(minute[0].items),
            (std::vector<std::string>{"K线=20000", "Close_C 变色分时线=20001", "MA 移动平均线=20002"}));
  EXPECT_EQ(Text(minute[2].items),
            (std::vector<std::string>{"KDJ 随机指标=22000", "分时均价=22001", "RSI 相对强弱=22002"}));
}

TEST(PaneMenuChoice, MenuCategoriesDropTheLastTwo) {
  const IndicatorCategoryList six = SixCategories();
  // The cut is relative to the length: three categories leave one, and two or none leave an empty
  // list. The short lists matter because an unsigned size minus two would wrap around below two.
  const IndicatorCategoryList three(six.begin(), six.begin() + 3);
  EXPECT_EQ(PaneMenu_MenuCategories(SixCategories()).size(), 4u);
  ASSERT_EQ(PaneMenu_MenuCategories(three).size(), 1u);
  EXPECT_EQ(PaneMenu_MenuCategories(three)[0].name, "K线指标（主图）");
  EXPECT_TRUE(PaneMenu_MenuCategories(IndicatorCategoryList(2)).empty());
  EXPECT_TRUE(PaneMenu_MenuCategories({}).empty());
}

TEST(PaneMenuChoice, CycleMenuAndItsTable) {
  EXPECT_EQ(Text(PaneMenu_Cycle()),
            (std::vector<std::string>{"|", "5秒=7097", "10秒=7098", "15秒=7099", "30秒=7100", "|", "1分钟=7101",
                                      "3分钟=7102", "5分钟=7103", "10分钟=7104", "15分钟=7105", "30分钟=7106", "|",
                                      "1小时=7107", "2小时=7108", "3小时=7109", "4小时=7110", "|", "日线=7111",
                                      "周线=7112", "月线=7113"}));
  struct Row {
    int id, value, unit;
  };
  // Value times unit is the period in seconds, so 7102 is 3 x 60 = 180. The week counts as five
  // days of 86400 and the month as thirty. The last three ids lie outside 7097 to 7113, one of
  // them directly on each side, and fall back to one minute.
  const Row rows[] = {{7097, 5, 1},      {7098, 10, 1},     {7099, 15, 1},    {7100, 30, 1},
                      {7101, 1, 60},     {7102, 3, 60},     {7103, 5, 60},    {7104, 10, 60},
                      {7105, 15, 60},    {7106, 30, 60},    {7107, 1, 3600},  {7108, 2, 3600},
                      {7109, 3, 3600},   {7110, 4, 3600},   {7111, 1, 86400}, {7112, 1, 432000},
                      {7113, 1, 2592000}, {7114, 1, 60},    {7120, 1, 60},    {7096, 1, 60}};
  for (const Row& r : rows) {
    EXPECT_EQ(PaneMenu_CycleOfCommand(r.id), std::make_pair(r.value, r.unit)) << r.id;
  }
}

TEST(PaneMenuChoice, ReplaceMenuNeverOffersCategoryZero) {
  // Six categories: 1, 2 and 3 only, each whole (minute names kept).
  EXPECT_EQ(Text(PaneMenu_Replace(SixCategories())),
            (std::vector<std::string>{"趋势指标（主图）>", "摆动指标>", "量仓指标>"}));
  // Entry 1 is category 2, because category 0 has no entry. The ids still follow the category's
  // own number, hence 22000 and not 21000.
  EXPECT_EQ(Text(PaneMenu_Replace(SixCategories())[1].items),
            (std::vector<std::string>{"KDJ 随机指标=22000", "分时均价=22001", "RSI 相对强弱=22002"}));
  const IndicatorCategoryList six = SixCategories();
  // The full list goes in here, not the one from PaneMenu_MenuCategories. With two categories,
  // category 1 is still offered, so the "drop the last two" rule does not apply to this menu.
  const IndicatorCategoryList two(six.begin(), six.begin() + 2);
  EXPECT_EQ(Text(PaneMenu_Replace(two)), (std::vector<std::string>{"趋势指标（主图）>"}));
  const IndicatorCategoryList one(six.begin(), six.begin() + 1);
  EXPECT_TRUE(PaneMenu_Replace(one).empty()) << "a list of one category gives an empty menu";
}
