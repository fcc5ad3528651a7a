// The chart pane's menus as data, built row by row in the order the user sees them.
#include "workspace/pane_menu.h"

#include <iterator>

namespace {

using Kind = PaneMenuItem::Kind;

// Leaves kind at the default of PaneMenuItem; PaneMenu_Find matches ids only on items whose kind
// is Command.
PaneMenuItem Command(unsigned id, const char* text, bool checked = false) {
  PaneMenuItem item;
  item.id = id;
  item.text = text;
  item.checked = checked;
  return item;
}

PaneMenuItem Separator() {
  PaneMenuItem item;
  item.kind = Kind::Separator;
  return item;
}

PaneMenuItem Popup(std::string text, PaneMenu items) {
  PaneMenuItem item;
  item.kind = Kind::Popup;
  item.text = std::move(text);
  item.items = std::move(items);
  return item;
}

// True when the name contains "分时" anywhere, not only at its start.
bool IsMinuteName(const std::string& name) { return name.find("分时") != std::string::npos; }

PaneMenuItem AlertsPopup() {
  return Popup("预警处理", {Command(kPanePriceAlert, "价格预警"), Command(kPaneManageAlerts, "管理价格预警"),
                            Command(kPaneMarketRadar, "市场雷达"), Command(kPaneTriggeredAlerts, "已触发预警列表")});
}

PaneMenuItem InsertWindowPopup() {
  return Popup("插入窗口", {Command(kPaneInsertTop, "在上方"), Command(kPaneInsertBottom, "在下方"),
                            Command(kPaneInsertLeft, "在左侧"), Command(kPaneInsertRight, "在右侧")});
}

PaneMenuItem InsertContentPopup() {
  return Popup("插入内容", {Command(kPaneAddList, "报价列表"), Command(kPaneAddGraph, "K线图表")});
}

// One sub-menu per category c, its indicators j with 20000 + 1000 × c + j;
// the minute names left out when asked (their ids stay at their positions).
PaneMenuItem CategoryPopup(const IndicatorEntry& category, int c, bool dropMinuteNames) {
  PaneMenu items;
  // j counts every entry, including the skipped ones, so an id still points at the right place in
  // category.list. If entry 1 of three is dropped, the remaining ids end in 0 and 2.
  for (std::size_t j = 0; j < category.list.size(); ++j) {
    const std::string& name = category.list[j].displayName;
    if (dropMinuteNames && IsMinuteName(name)) continue;
    PaneMenuItem item;
    // Category 2, entry 5 gets 20000 + 2000 + 5 = 22005. Ids stay distinct as long as a category
    // holds at most 1000 entries.
    item.id = kPaneCategoryFirst + 1000u * static_cast<unsigned>(c) + static_cast<unsigned>(j);
    item.text = name;
    items.push_back(std::move(item));
  }
  return Popup(category.name, std::move(items));
}

// Kinds 3 to 6 get the single delete command; any other kind gets the line-order commands.
// PaneMenuChoice calls this only for 3 to 7, so in practice the second menu belongs to 7.
PaneMenu SelectionMenu(int selectionKind) {
  if (selectionKind >= 3 && selectionKind <= 6) return {Separator(), Command(kPaneDeleteDrawing, "删除画线")};
  return {Separator(), Command(kPaneLineOrderProps, "画线属性"), Command(kPaneDeleteLineOrder, "删除画线"),
          Command(kPaneDeleteAllLines, "全部删除")};
}

PaneMenu PlaybackBackgroundMenu(const PaneMenuState& s) {
  return {Command(kPaneDrawOrder, "画线下单"), Command(kPaneShowQuotation, "显示盘口", s.showQuotation),
          Command(kPaneInvertAxis, "坐标反转", s.invertAxis), Separator(), Command(kPaneBlack, "经典黑"),
          Command(kPaneWhite, "时尚白")};
}

PaneMenu IndicatorLabelMenu() {
  return {Command(kPaneDeleteIndicator, "删除指标"), Separator(), Command(kPaneModifyParams, "修改参数"),
          Command(kPaneModifyFormula, "修改公式"), Separator(), Command(kPaneStrategyReport, "策略报告"),
          Command(kPaneStrategyLog, "策略日志"), Command(kPaneStrategyRunInfo, "策略运行信息")};
}

// Unlike FullMenu, this keeps the minute indicators in the category sub-menus.
PaneMenu MinuteMenu(const PaneMenuState& s) {
  PaneMenu indicators;
  for (std::size_t c = 0; c < s.categories.size(); ++c) {
    indicators.push_back(CategoryPopup(s.categories[c], static_cast<int>(c), false));
  }
  // The minute chart marks its two flags with the check-mark icon.
  PaneMenuItem quotation = Command(kPaneShowQuotation, "显示盘口");
  // The icon stands in for the checked flag, which stays false on these two items; code reading
  // their state must look at icon.
  quotation.icon = s.showQuotation ? kPaneMenuCheckIcon : 0;
  PaneMenuItem invert = Command(kPaneInvertAxis, "坐标反转");
  invert.icon = s.invertAxis ? kPaneMenuCheckIcon : 0;
  return {Command(kPaneTradeContract, "交易此合约"), Command(kPaneAddUserSel, "加入自选"), AlertsPopup(),
          Separator(), Command(kPaneNewPage, "新建页面"), Command(kPaneTemplatePage, "新建多屏模板页面"),
          Separator(), InsertWindowPopup(), InsertContentPopup(), Command(kPaneCloseSplitter, "关闭窗口"),
          Command(kPaneLinkWindow, "联动窗口", s.linkWindow),
          Separator(), Command(kPanePickContract, "选择合约"), Popup("技术指标", std::move(indicators)),
          Command(kPaneDeleteSubWindow, "删除副图窗口"), Command(kPaneStrategyLibrary, "策略管理库"),
          Separator(), quotation, invert};
}

PaneMenu FullMenu(const PaneMenuState& s) {
  PaneMenu recent;
  // Stops at the last id reserved for recent indicators; later entries are not shown. The range
  // includes both ends, hence the <=.
  for (std::size_t i = 0; i < s.recentIndicators.size() && i <= static_cast<std::size_t>(kPaneRecentLast - kPaneRecentFirst); ++i) {
    if (IsMinuteName(s.recentIndicators[i])) continue;
    PaneMenuItem item;
    // The id follows the position in recentIndicators, not in the menu, so a skipped minute name
    // leaves a gap and the id minus kPaneRecentFirst still indexes the list.
    item.id = kPaneRecentFirst + static_cast<unsigned>(i);
    item.text = s.recentIndicators[i];
    recent.push_back(std::move(item));
  }
  // The recent list comes first, so category c sits at position c + 1 of this sub-menu while its
  // ids are still built from c.
  PaneMenu analysis{Popup("常用指标", std::move(recent))};
  for (std::size_t c = 0; c < s.categories.size(); ++c) {
    analysis.push_back(CategoryPopup(s.categories[c], static_cast<int>(c), true));
  }
  return {Command(kPaneTradeContract, "交易此合约"), Command(kPaneCodeInfo, "交易品种计算"),
          Command(kPaneTradeInfoQuery, "交易品种信息查询"), Command(kPaneAddUserSel, "加入自选"), AlertsPopup(),
          Separator(), Command(kPaneNewPage, "新建页面"), Command(kPaneTemplatePage, "新建多屏模板页面"),
          Command(kPaneManagePages, "页面管理"), Command(kPaneSavePage, "页面保存"), Command(kPaneClosePage, "关闭页面"),
          Separator(), InsertWindowPopup(), InsertContentPopup(), Command(kPaneCloseSplitter, "关闭窗口"),
          Command(kPaneLinkWindow, "联动窗口", s.linkWindow),
          Separator(), Command(kPanePickContract, "选择合约"), Popup("技术分析指标", std::move(analysis)),
          Command(kPaneIndicatorParams, "设置指标参数"), Command(kPaneToolBox, "画线工具"),
          Command(kPaneDrawOrder, "画线下单"), Command(kPaneOrderPanel, "下单板"),
          Command(kPaneDeleteSubWindow, "删除副图窗口"),
          Command(kPaneStrategyLibrary, "策略管理库"),
          Separator(), Command(kPaneMultiContract, "一键多合约"), Command(kPaneMultiCycle, "一键多周期"),
          Separator(), Command(kPaneRangeZoom, "区间放大"), Command(kPaneRangeStats, "区间统计"),
          Separator(), Command(kPaneShowQuotation, "显示盘口", s.showQuotation),
          Command(kPaneInvertAxis, "坐标反转", s.invertAxis),
          Separator(), Command(kPaneBlack, "经典黑"), Command(kPaneWhite, "时尚白"),
          Separator(), Command(kPaneCursorLink, "光标联动", s.cursorLink)};
}

// Must cover the same range as the test in SelectionMenu, or a drawn item would get the line-order
// menu.
bool IsDrawnItem(int kind) { return kind >= 3 && kind <= 6; }

}  // namespace

// The order of the tests decides. In playback mode 1 only the selection matters; modes other than
// 0 and 1 have no menu. In mode 0 the minute chart wins over a selection, and a selection wins
// over an indicator label: graphType 0, selectionKind 4 and hitState 3 give the delete-drawing
// menu.
std::optional<PaneMenu> PaneMenuChoice(const PaneMenuState& s) {
  if (s.playbackMode == 1) {
    if (IsDrawnItem(s.selectionKind) || s.selectionKind == 7) return SelectionMenu(s.selectionKind);
    return PlaybackBackgroundMenu(s);
  }
  if (s.playbackMode != 0) return std::nullopt;
  if (s.graphType == 1) return MinuteMenu(s);
  if (IsDrawnItem(s.selectionKind) || s.selectionKind == 7) return SelectionMenu(s.selectionKind);
  if (s.hitState == 3) return IndicatorLabelMenu();
  return FullMenu(s);
}

// Leaves off the last two categories: six become the first four. Only the tail is cut, so
// positions, and the ids built from them, still match the user list. With two or fewer the result
// is empty, and the early return keeps std::prev from stepping before the start.
IndicatorCategoryList PaneMenu_MenuCategories(const IndicatorCategoryList& userList) {
  if (userList.size() <= 2) return {};
  return IndicatorCategoryList(userList.begin(), std::prev(userList.end(), 2));
}

namespace {

// One menu row and the cycle it selects: the length is value × unit seconds, so {4, 3600} is four
// hours.
struct CycleRow {
  unsigned id;
  const char* text;
  int value;
  int unit;
  bool separatorBefore;
};

// Both the menu and the lookup by id read this table, so a new row serves both. The weekly unit is
// 432000 = 5 × 86400 and the monthly one 2592000 = 30 × 86400.
constexpr CycleRow kCycles[] = {
    {7097, "5秒", 5, 1, true},         {7098, "10秒", 10, 1, false},      {7099, "15秒", 15, 1, false},
    {7100, "30秒", 30, 1, false},      {7101, "1分钟", 1, 60, true},      {7102, "3分钟", 3, 60, false},
    {7103, "5分钟", 5, 60, false},     {7104, "10分钟", 10, 60, false},   {7105, "15分钟", 15, 60, false},
    {7106, "30分钟", 30, 60, false},   {7107, "1小时", 1, 3600, true},    {7108, "2小时", 2, 3600, false},
    {7109, "3小时", 3, 3600, false},   {7110, "4小时", 4, 3600, false},   {7111, "日线", 1, 86400, true},
    {7112, "周线", 1, 432000, false},  {7113, "月线", 1, 2592000, false},
};

}  // namespace

PaneMenu PaneMenu_Cycle() {
  PaneMenu menu;
  for (const CycleRow& row : kCycles) {
    if (row.separatorBefore) menu.push_back(Separator());
    menu.push_back(Command(row.id, row.text));
  }
  return menu;
}

// Reverses PaneMenu_Cycle: 7110 gives {4, 3600}. An unknown id gives {1, 60}, the same as 7101, so
// the result alone does not tell whether the id was found.
std::pair<int, int> PaneMenu_CycleOfCommand(int id) {
  for (const CycleRow& row : kCycles) {
    if (static_cast<int>(row.id) == id) return {row.value, row.unit};
  }
  return {1, 60};
}

PaneMenu PaneMenu_Replace(const IndicatorCategoryList& categories) {
  PaneMenu menu;
  // Offers categories 1 to 3 and skips 0. The true position c goes into the ids, so the first
  // sub-menu starts at 21000. With fewer than two categories the menu is empty.
  for (std::size_t c = 1; c <= 3 && c < categories.size(); ++c) {
    menu.push_back(CategoryPopup(categories[c], static_cast<int>(c), false));
  }
  return menu;
}

// Depth-first search returning the first match; ids on popups and separators are not considered.
// The pointer leads into the given menu and is valid only while that menu lives unchanged.
const PaneMenuItem* PaneMenu_Find(const PaneMenu& menu, unsigned id) {
  for (const PaneMenuItem& item : menu) {
    if (item.kind == Kind::Command && item.id == id) return &item;
    if (item.kind == Kind::Popup) {
      if (const PaneMenuItem* found = PaneMenu_Find(item.items, id)) return found;
    }
  }
  return nullptr;
}
