// The strategy run panel as plain data: the profit curve and the running
// profit of every fill (`PlCurveCalc`), the fill grid's rows, texts and colours
// and the once-per-fill-count refresh (`RunPanelModel`), the panes, buttons
// and column widths (`RunPanelLayout`) and the curve's hover tip
// (`HoverTipThrottle`). The window (CModelRunDlg) only shows and forwards.
//
// Matching rule: every close takes the newest earlier opens first (the list
// is walked newest first), unlike the report engine, which pairs first in,
// first out. Fees are not deducted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "foundation/curvetip.h"
#include "trading/money_curve.h"
#include "tradeapi/records.h"

// Whether two curves hold the same points (count, then every value and
// time exactly).
bool MoneyPoints_Same(const std::vector<MoneyPoint>& a, const std::vector<MoneyPoint>& b);

// The profit curve of a strategy's fills.
class PlCurveCalc {
 public:
  // Money of `points` price points of one lot of `code`.
  using ValueByUnit = std::function<double(const std::string& code, double points)>;

  // An empty function values through the trading core (Trade_CalValueByUnit).
  explicit PlCurveCalc(ValueByUnit valueByUnit = {});

  // Appends to `out` one point per close of `fills` (given newest first), the
  // money of every close up to it at the close's time, oldest first; the
  // running points and money per fill (oldest first) are recomputed. Nothing
  // at all for no fills. A damaged open (negative volume or direction) ends
  // the current close's matching with the log line "数据异常 continue"; an
  // exception empties `out` and logs "获取策略盈亏曲线异常,清除所有的资金数据".
  // Window thread (the caller's object).
  void GetPlCurveData(const std::vector<TradeFillRecord>& fills, std::vector<MoneyPoint>& out);

  const std::vector<double>& PointsPerFill() const { return m_points; }
  const std::vector<double>& MoneyPerFill() const { return m_money; }

 private:
  ValueByUnit m_valueByUnit;
  std::vector<double> m_points;
  std::vector<double> m_money;
};

using RunPanelRow = std::array<std::string, 12>;

// The panel's fills, grid rows and cached curve.
class RunPanelModel {
 public:
  // The price decimals of a contract (its nReserveNum).
  using DecimalsOf = std::function<int(const std::string& code)>;

  static const RunPanelRow& Headers();  // "序号" ... "成交号"
  static constexpr const char* kTradeList = "成交记录";

  // Empty functions use the trading core and the contract service.
  explicit RunPanelModel(PlCurveCalc::ValueByUnit valueByUnit = {}, DecimalsOf decimalsOf = {});

  // The grid refresh for the list `listName`: "成交记录" takes `fills` (newest
  // first) and rebuilds the rows when the number of fills changed since the
  // last rebuild; "" does nothing; any other name empties the rows. True when
  // the rows were rebuilt or emptied. Window thread.
  bool RefreshTradeList(const std::string& listName, std::vector<TradeFillRecord> fills);
  // The same over the trading core's record store: the fills of strategy
  // `policyName` (Trade_GetPolicyTradeRecords; a new name gets an empty
  // list). Window thread.
  bool RefreshFromStore(const std::string& listName, const std::string& policyName);
  // The curve refresh: the points of the kept fills; true (and they become
  // the cached curve) when they differ from the cached ones in count or in
  // any value or time. Window thread.
  bool RefreshCurve();

  const std::vector<RunPanelRow>& Rows() const { return m_rows; }
  const std::vector<MoneyPoint>& Curve() const { return m_curve; }
  const std::vector<TradeFillRecord>& Fills() const { return m_fills; }
  // How many times the rows were rebuilt (the fill-count rule).
  int Rebuilds() const { return m_rebuilds; }

  // Text colour of a grid cell: red for "买", "开多", "平多", blue for "卖",
  // "开空", "平空", black otherwise; background RGB(236, 233, 217) in the
  // header row and column 0, white elsewhere.
  static gdi::COLORREF TextColor(const std::string& text);
  static gdi::COLORREF Background(int row, int column);

 private:
  void Rebuild();

  PlCurveCalc m_calc;
  DecimalsOf m_decimalsOf;
  std::vector<TradeFillRecord> m_fills;
  std::optional<std::size_t> m_builtCount;
  std::vector<RunPanelRow> m_rows;
  std::vector<MoneyPoint> m_curve;
  int m_rebuilds = 0;
};

struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PanelRect&) const = default;
};

// The panel's places.
class RunPanelLayout {
 public:
  static constexpr int kInitialBottom = 225;
  struct Places {
    PanelRect upper, edge, lower;
    bool operator==(const Places&) const = default;
  };
  struct Button {
    int id;
    const char* text;
    PanelRect place;  // in the tab control
  };

  // The places for a client rectangle; a bottom-pane height below 50 or one
  // that leaves less than 20 pixels becomes half the client height (and
  // stays so).
  Places Layout(const PanelRect& client);
  // The drag of the pane edge: the bottom pane loses `dy` pixels.
  void Drag(int dy) { m_bottom -= dy; }
  int BottomHeight() const { return m_bottom; }
  // The bottom pane's height the edge left (checked at the next layout).
  void SetBottomHeight(int height) { m_bottom = height; }

  // The five buttons: 1 "K线图", 2 "盈亏曲线", 3 "策略参数", 4 "策略日志",
  // 5 "策略运行信息", from x 90, 10 apart, 70 wide (the last 100), y 1..21.
  static std::vector<Button> Buttons();
  // The grid's column widths for a tab client width `width`, each at least
  // the header text's width (`textWidth`, "字符串" for an empty one) + 30.
  static std::vector<int> ColumnWidths(int width, const std::function<int(const std::string&)>& textWidth);

 private:
  int m_bottom = kInitialBottom;
};

// The hover tip of a curve at most once a wall-clock second per throttle
// (each window kind keeps one for the whole process). The clock (seconds) is injectable.
class HoverTipThrottle : public CurveTipThrottle {
 public:
  using CurveTipThrottle::CurveTipThrottle;
  using CurveTipThrottle::Tip;
  // The tip for `point`, or nothing when one was given in this second.
  std::optional<std::string> Tip(const MoneyPoint& point) { return Tip(point.money, static_cast<double>(point.time)); }
  static std::string Text(const MoneyPoint& point) { return Curve_TipText(point.money, static_cast<double>(point.time)); }
};
