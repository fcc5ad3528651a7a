// The chart pane's menus as plain data: which menu a right-click opens for
// the pane's state (PaneMenuChoice), the cycle menu of the title bar and its
// table of cycles, and the replace menu of an indicator title. The pane turns
// the items into CMenuEx popups; tests read them without a window.
//
// Every function here is plain: any thread, no errors.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace/indicator_chooser.h"

// Command ids of the chart pane's menus.
enum PaneMenuId : int {
  kPaneNewPage = 10101,          // 新建页面
  kPaneTemplatePage = 10102,     // 新建多屏模板页面
  kPaneMultiContract = 10103,    // 一键多合约
  kPaneMultiCycle = 10104,       // 一键多周期
  kPaneTradeContract = 10105,    // 交易此合约
  kPaneClosePage = 10106,        // 关闭页面
  kPaneCodeInfo = 10107,         // 交易品种计算
  kPaneManagePages = 10108,      // 页面管理
  kPaneSavePage = 10109,         // 页面保存
  kPaneTradeInfoQuery = 10110,   // 交易品种信息查询
  kPaneInsertTop = 10201,        // 在上方
  kPaneInsertBottom = 10202,     // 在下方
  kPaneInsertLeft = 10203,       // 在左侧
  kPaneInsertRight = 10204,      // 在右侧
  kPaneAddList = 10301,          // 报价列表
  kPaneAddGraph = 10302,         // K线图表
  kPaneCloseSplitter = 10401,    // 关闭窗口
  kPaneLinkWindow = 10402,       // 联动窗口
  kPanePickContract = 10501,     // 选择合约
  kPaneAddUserSel = 10502,       // 加入自选
  kPanePriceAlert = 10503,       // 价格预警
  kPaneManageAlerts = 10504,     // 管理价格预警
  kPaneMarketRadar = 10505,      // 市场雷达
  kPaneTriggeredAlerts = 10506,  // 已触发预警列表
  kPaneIndicatorParams = 10801,  // 设置指标参数
  kPaneToolBox = 11001,          // 画线工具
  kPaneDrawOrder = 11101,        // 画线下单
  kPaneOrderPanel = 11102,       // 下单板 (the order panel on the pane's contract)
  kPaneDeleteSubWindow = 11401,  // 删除副图窗口
  kPaneStrategyLibrary = 11501,  // 策略管理库
  kPaneShowQuotation = 11801,    // 显示盘口
  kPaneInvertAxis = 11901,       // 坐标反转
  kPaneRangeZoom = 12001,        // 区间放大
  kPaneRangeStats = 12002,       // 区间统计
  kPaneSave = 12101,             // (no item) word "Save"
  kPaneBlack = 12201,            // 经典黑
  kPaneWhite = 12301,            // 时尚白
  kPaneCursorLink = 12401,       // 光标联动
  kPaneDeleteIndicator = 40101,  // 删除指标
  kPaneModifyParams = 40201,     // 修改参数
  kPaneModifyFormula = 40301,    // 修改公式
  kPaneStrategyReport = 40401,   // 策略报告 (the strategy's title menu)
  kPaneStrategyLog = 40501,      // 策略日志
  kPaneStrategyRunInfo = 40601,  // 策略运行信息
  kPaneDeleteDrawing = 50401,    // 删除画线 (a drawn item)
  kPaneDeleteLineOrder = 60401,  // 删除画线 (a line order)
  kPaneLineOrderProps = 60402,   // 画线属性
  kPaneDeleteAllLines = 60403,   // 全部删除
  kPaneAddStrategyFree = 60404,  // (no item) a strategy without the limit check
  kPaneCategoryFirst = 20000,    // 20000 + 1000 × category + position: a category's indicator
  kPaneCategoryLast = 29999,
  kPaneRecentFirst = 30000,      // 30000 + position: a recent indicator
  kPaneRecentLast = 30100,
  kPaneCycleFirst = 7097,        // the cycle menu
  kPaneCycleLast = 7120,
};

// The icon resource that marks a set flag in the minute-chart menu.
inline constexpr int kPaneMenuCheckIcon = 309;

// One item of a menu: a command, a separator or a sub-menu.
struct PaneMenuItem {
  enum class Kind { Command, Separator, Popup };
  Kind kind = Kind::Command;
  unsigned id = 0;                 // commands only
  std::string text;                // commands and sub-menus
  bool checked = false;            // the item carries the menu's check flag
  int icon = 0;                    // an icon resource drawn with the item (0: none)
  std::vector<PaneMenuItem> items;  // a sub-menu's items
};
using PaneMenu = std::vector<PaneMenuItem>;

// What the right-click menu depends on.
struct PaneMenuState {
  int playbackMode = 0;   // m_nPlaybackMode: 0 an ordinary page, 1 the history-playback page
  int selectionKind = 0;  // 2 an indicator, 3..6 a drawn item, 7 a line order
  int hitState = 0;       // 3: the click lies on an indicator's label
  int graphType = 0;      // 1: the minute chart
  bool showQuotation = false;
  bool invertAxis = false;
  bool linkWindow = false;
  bool cursorLink = false;
  // The categories the indicator menus offer (the strategy categories already
  // dropped, PaneMenu_MenuCategories) and the recent indicators, most recent first.
  IndicatorCategoryList categories;
  std::vector<std::string> recentIndicators;
};

// The menu a right-click opens (the first matching row of the choice table);
// none when the playback mode is neither 0 nor 1.
std::optional<PaneMenu> PaneMenuChoice(const PaneMenuState& state);

// The categories the menus offer: the user list without its last two (the
// two strategy categories), so 0..3 of the six.
IndicatorCategoryList PaneMenu_MenuCategories(const IndicatorCategoryList& userList);

// The cycle menu of the title bar: a leading separator, 5秒 (7097) ... 月线 (7113).
PaneMenu PaneMenu_Cycle();
// The cycle (value, unit in seconds) of a cycle command; (1, 60) for 7101
// and for every id of the range the table does not list.
std::pair<int, int> PaneMenu_CycleOfCommand(int id);

// The replace menu of an indicator title: one sub-menu per category 1, 2 and
// 3 that the list holds, each with all its indicators (20000 + 1000 × c + j);
// category 0 is never offered.
PaneMenu PaneMenu_Replace(const IndicatorCategoryList& categories);

// The first command item of `menu` (sub-menus searched) with that id, or null.
const PaneMenuItem* PaneMenu_Find(const PaneMenu& menu, unsigned id);
