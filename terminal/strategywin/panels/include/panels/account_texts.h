// The account strip along the main window's bottom (`AccountStripTexts`) and
// the account grid of the money curve window (`MoneyCurveModel`), as plain
// data: their texts, colours and places, the curve choice with its cached
// points and the window width of the hidden curve.
//
// Colours are COLORREF values (0x00BBGGRR). The two windows colour profits
// differently, as each has always done: the strip writes a negative red and
// anything else blue, the money curve window a positive 0xFF0000 (blue), a
// negative 0x0000FF (red) and zero black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "trading/money_curve.h"
#include "trading/trade_window.h"

struct AccountCell {
  std::string text;
  gdi::COLORREF color = gdi::RGB(0, 0, 0);
  bool operator==(const AccountCell&) const = default;
};

class AccountStripTexts {
 public:
  static constexpr gdi::COLORREF kBackground = gdi::RGB(230, 230, 230);

  // The eight start texts ("可用资金：-" ... "手续费：-").
  static const std::vector<std::string>& StartTexts();
  // The eight cells of an account summary: label + the value without its
  // currency code; 总盈亏, 平仓盈亏 and 持仓盈亏 red when the value begins
  // with "-", blue otherwise; the others black.
  static std::vector<AccountCell> Cells(const AccountShowInfo& info);
  // The clock text of a time ("%04d-%02d-%02d %02d:%02d:%02d").
  static std::string ClockText(std::int64_t time);

  // The figures' column widths: each start text's width + kFigureRoom while
  // all of them fit `gridWidth`; in a narrower strip the room beyond the texts
  // is shared evenly, at least kLeastFigureRoom a column, so that the last
  // figures stay in view instead of going under the clock.
  static constexpr int kFigureRoom = 100;
  static constexpr int kLeastFigureRoom = 72;  // "-1000000.00" in the strip font
  static std::vector<int> ColumnWidths(const std::vector<int>& textWidths, int gridWidth);

  struct Places {
    int gridLeft, gridWidth, clockLeft, clockWidth, top, height;
  };
  // With a = int(scale x 150): the grid (left, top + 1, right - a - left
  // wide), the clock (right - a, a - 10 wide), both bottom - top - 2 high.
  static Places Layout(int left, int top, int right, int bottom, double scale);
};

class MoneyCurveModel {
 public:
  static constexpr int kRows = 13;
  static constexpr int kHiddenWidth = 246;
  enum Choice { kPerTrade = 0, kPerDay = 1, kNone = 2 };

  static const std::vector<std::string>& Labels();  // "可用资金" ... "实盘登陆"
  static const std::vector<std::string>& Choices();  // "按笔盈亏曲线", "按日盈亏曲线", "不显示盈亏曲线"

  // The value column (label cells keep the colour of their row): rows 0-10
  // without the currency code, 11 and 12 whole; rows 3-5 by the sign of
  // their number, row 12 by its login text.
  static std::vector<AccountCell> Values(const AccountShowInfo& info, bool realLogin);

  // The points of a curve choice: per trade from the money service (in the
  // real account the server refresh, at most once per 120 s for the whole
  // program, runs on a worker: RankDetailRefresh), per day its daily curve,
  // none for kNone. Window thread.
  static std::vector<MoneyPoint> Points(int choice, TradeMoneyClass& money, const std::string& userKey);
  // Keeps `points` as the cached curve; true when they differ from it (the
  // curve is then drawn again).
  bool TakeCurve(std::vector<MoneyPoint> points);
  const std::vector<MoneyPoint>& Curve() const { return m_curve; }

  // Timer 1505: true (the curve is refreshed) when the trading core's
  // changed-money flag was set; the flag is cleared first.
  static bool TakeReloadFlag();

  // The curve button: hiding remembers `currentWidth` and answers 246,
  // showing answers the width remembered at hiding.
  int ToggleCurve(int currentWidth);
  bool CurveShown() const { return m_shown; }

 private:
  std::vector<MoneyPoint> m_curve;
  bool m_shown = true;
  int m_width = 0;
};
