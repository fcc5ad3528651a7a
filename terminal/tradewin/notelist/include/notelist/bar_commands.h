// The note list's bar commands, without widgets: where the buttons of the
// two tab bars lie (BarLayout), which row a command takes and what a
// position row holds (PositionPickRule), the close orders (CloseOrderBuilder)
// and the commands themselves (NoteBarCommands) over a view of the window's
// lists, the trading core and the running strategies.
//
// Window thread only; the trading core's calls guard their own data.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formula/public.h"
#include "notelist/note_rows.h"
#include "notelist/running_strategies.h"
#include "tradeapi/records.h"

// One button of the bars: its id, text, bar (left: the orders' tab control,
// right: the positions') and place on its tab control.
struct BarButton {
  int id = 0;
  std::string text;
  bool left = true;
  int x = 0, y = 0, width = 0, height = 0;
};

// One row of buttons as it lies on its tab control: the buttons shown, the
// ones folded into the row's "»" button (in the row's order) and that
// button (id 0), when the row needs it.
struct BarRow {
  std::vector<BarButton> shown;
  std::vector<BarButton> folded;
  std::optional<BarButton> more;
};

class BarLayout {
 public:
  // Both rows at display scale `scale`, the left row first: ids 1-9 from x
  // (int)(220 s), ids 20-27 from (int)(250 s); a button of nominal width w
  // is (int)(w s) wide, the next starts at (int)(right edge + 2 s); all lie
  // from y 1 to (int)(21 s).
  static std::vector<BarButton> Buttons(double scale);
  // One row of Buttons(scale) on a tab control `width` pixels wide whose tab
  // labels end at `tabsEnd`: as Buttons lays it while it ends inside the
  // control; else moved left as a whole to end (int)(2 s) inside its right
  // edge, but never nearer the labels than (int)(2 s); when even that is too
  // narrow, the leading buttons that fit before a "»" button (int)(24 s) wide
  // stay where the move put them and the rest fold into that button's menu.
  static BarRow Fit(const std::vector<BarButton>& row, int tabsEnd, int width, double scale);
  // The texts of buttons 1 and 4 on a left tab: "撤单"/"全撤单" on "委托单",
  // else "删除"/"全删除".
  static std::string LeftText(int id, const std::string& leftLabel);
};

// A position row as the close commands read it.
struct PositionLine {
  std::string code;
  std::string name;  // "持仓明细" only
  bool isLong = false;
  int hands = 0;
};

class PositionPickRule {
 public:
  // The row of a left-list command: the lowest selected row; with none
  // selected and exactly one data row (two rows with the header), row 1.
  static std::optional<int> LeftRow(const std::vector<int>& selected, int rowCount);
  // The row of a close command in a position list of `rowCount` rows (the
  // header, the positions, "统计"): 0 when there is nothing to do (one row or
  // none), -1 when the user must pick one (none selected, or "统计" or
  // beyond), else the row. With exactly one position it is taken whatever
  // is selected.
  static int CloseRow(const std::vector<int>& selected, int rowCount);
  // The row of `tab` ("持仓明细": code 1, name 2, side 3, hands 7; "期权持仓":
  // code 1, side 2, hands 6); long when the side holds "多"; hands that are
  // no number read 0. Nothing for another tab or a short row.
  static std::optional<PositionLine> Read(const NoteRowTable& rows, int row, const std::string& tab);
};

// What the bar commands ask of the trading core: the program's composition
// hands in the process's trading core (Live); tests record.
class NoteTradePort {
 public:
  virtual ~NoteTradePort() = default;
  virtual int Order(TradeVar& tv) = 0;                        // TradeOrder
  virtual TickValue LastQuote(const TradeVar& tv) = 0;        // Trade_GetLastQuote
  virtual int CancelOrder(const std::string& orderSysId) = 0; // Trade_CancelOrder
  virtual int DelOneCondition(int id) = 0;                    // Trade_DelOneCondition
  virtual bool SetConditionValid(int id, bool valid) = 0;     // TradeConditionClass::SetConditionEnable
  virtual void DelAllConditions() = 0;                        // DelAllCondition, the file saved
  virtual bool IsRealLogin() = 0;
  // A broker account whose trading the administrator forbade (run status 3).
  virtual bool TradingForbidden() = 0;
  virtual void QueryPositions() = 0;                          // query command 7
  virtual void RefreshTrades() = 0;                           // Trade_SetLastTradeData("")

  static std::shared_ptr<NoteTradePort> Live();
  // No trading core: orders are refused with kNoCoreRefusal, cancels and
  // deletions fail, nothing is asked or queried (the bar commands given none).
  static std::shared_ptr<NoteTradePort> None();
  static constexpr const char* kNoCoreRefusal = "没有交易服务,不能下单";
};

class CloseOrderBuilder {
 public:
  // Hands a command closes of `held`: 21 (平33%) a third, 22 (平50%) a half,
  // both rounded down; 23 (平100%) and 24 (反手) all; others 0.
  static int Hands(int commandId, int held);
  // The close order of a line: close long (4) for a long line, close short
  // (2) for a short one, `hands`, the bid (long) or the ask (short) of the
  // latest quote, 3 ticks of slippage towards the counterparty; the name
  // with `withName`. A reversal is kind 11 with the memo "反手开仓".
  static TradeVar Build(const PositionLine& line, int hands, bool withName, bool reversal, NoteTradePort& trade);
  // No price to close at (|price| below 1e-8).
  static bool NoPrice(const TradeVar& tv);
  // 一键全平 over the position rows of `tab` (header first, "统计" last):
  // one close of all hands per row; the text of the refused rows, one line
  // each ("<code> 平仓价格为0不能交易" or "<code> <reason>"), "" when all went.
  static std::string CloseAll(const NoteRowTable& rows, const std::string& tab, NoteTradePort& trade);
};

// The lists of the window as the commands see them.
class NoteListView {
 public:
  virtual ~NoteListView() = default;
  virtual std::string LeftLabel() const = 0;
  virtual std::string RightLabel() const = 0;
  // The texts the lists show, row 0 the header.
  virtual const NoteRowTable& LeftRows() const = 0;
  virtual const NoteRowTable& RightRows() const = 0;
  // Selected rows, counted from 1 (row 0 is the header).
  virtual std::vector<int> LeftSelection() const = 0;
  virtual std::vector<int> RightSelection() const = 0;
  // "委托单": order number -> the row's texts; "条件单": the ids in row order.
  virtual const std::map<std::string, std::vector<std::string>>& OrderRows() const = 0;
  virtual const std::vector<int>& ConditionIds() const = 0;
  virtual void RemoveConditionId(std::size_t position) = 0;
  // The left list of a tab filled again (not laid out anew).
  virtual void RefillLeft(const std::string& label) = 0;
  // The left tab of that index becomes the active one.
  virtual void ShowLeftTab(int index) = 0;
  virtual void DeleteLeftRow(int row) = 0;
  virtual void ClearRightSelection() = 0;
};

struct NoteBarServices {
  std::shared_ptr<NoteTradePort> trade;  // empty: NoteTradePort::None()
  NotePrompt prompt;
  std::function<void()> openRiskSettings;  // 风控设置, modal
  std::function<void()> openTradeRecords;  // 详细成交记录, modal
};

class NoteBarCommands {
 public:
  NoteBarCommands(NoteBarServices services, RunningStrategies& strategies, StrategyWindowFactory& windows);

  // A left-bar button (ids 1-9) on the view.
  void OnLeftBarCommand(int id, NoteListView& view);
  // A right-bar button (ids 20-27).
  void OnRightBarCommand(int id, NoteListView& view);

  bool DeleteSelected(NoteListView& view);
  bool DeleteAll(NoteListView& view);
  // mode 1 effective, 2 ineffective; true when the left list is to be refilled.
  bool SetSelectedValid(int mode, NoteListView& view);
  bool SetAllValid(int mode, NoteListView& view);
  // kind 1 cancels the working order of a "委托单" row, kind 2 deletes the
  // condition order of a "条件单" row; the trading core's code, 14 also
  // when there was nothing to do.
  int CancelRow(int row, int kind, NoteListView& view);
  void CloseAllPositions(NoteListView& view);
  // 平33%, 平50%, 平100%, 反手 on the chosen position row.
  void CloseSelectedPosition(int id, NoteListView& view);

 private:
  void Show(const std::string& text, NoteNotice::Kind kind = NoteNotice::kBox) const;

  NoteBarServices m_services;
  RunningStrategies& m_strategies;
  StrategyWindowFactory& m_windows;
};
