// The note list's bar commands: see bar_commands.h.
#include "notelist/bar_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/loginstate.h"
#include "trading/callback.h"
#include "trading/condition.h"
#include "trading/fill_upload.h"
#include "trading/order_entry.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_sim.h"

namespace {

// One button of a bar row; the width is in pixels at scale 1, before BarLayout::Buttons multiplies
// it by the display scale.
struct ButtonText {
  int id;
  const char* text;
  int width;
};
// The order here is the order on the strip, from left to right. The ids are the ones
// OnLeftBarCommand switches on, so an id changed here has to change there as well.
constexpr ButtonText kLeftRow[] = {{1, "删除", 50},   {2, "生效", 50},   {3, "无效", 50},
                                   {4, "全删除", 60}, {5, "全生效", 50}, {6, "全无效", 50},
                                   {7, "全复位", 50}, {8, "重发撤单设置", 80}, {9, "智能加载", 70}};
constexpr ButtonText kRightRow[] = {{20, "风控设置", 70}, {21, "平33%", 60}, {22, "平50%", 60},
                                    {23, "平100%", 60},   {24, "反手", 70},  {25, "一键全平", 60},
                                    {26, "刷新", 60},     {27, "详细成交记录", 90}};

class LiveNoteTrade : public NoteTradePort {
 public:
  int Order(TradeVar& tv) override { return TradeOrder(tv); }
  TickValue LastQuote(const TradeVar& tv) override { return Trade_GetLastQuote(tv); }
  int CancelOrder(const std::string& orderSysId) override { return Trade_CancelOrder(orderSysId); }
  int DelOneCondition(int id) override { return Trade_DelOneCondition(id); }
  bool SetConditionValid(int id, bool valid) override { return Trade_GetConditions().SetConditionEnable(id, valid); }
  void DelAllConditions() override { Trade_GetConditions().DelAllCondition(true); }
  bool IsRealLogin() override { return Trade_IsRealLogin(); }
  // Only the real environment can be forbidden here; in any other one the run status is not even
  // asked for.
  bool TradingForbidden() override { return tradeEnv == ENV_REAL && User_GetRunStatus() == 3; }
  void QueryPositions() override { Trade_PushQryCommand(7, ""); }
  void RefreshTrades() override { Trade_SetLastTradeData(""); }
};

class NoNoteTrade : public NoteTradePort {
 public:
  int Order(TradeVar& tv) override {
    // The refusal text goes back through the caller's TradeVar, because the close commands show
    // strMemo when an order does not return Normal_Order.
    tv.strMemo = kNoCoreRefusal;
    return -1;
  }
  TickValue LastQuote(const TradeVar&) override { return {}; }
  int CancelOrder(const std::string&) override { return -1; }
  int DelOneCondition(int) override { return -1; }
  bool SetConditionValid(int, bool) override { return false; }
  void DelAllConditions() override {}
  bool IsRealLogin() override { return false; }
  bool TradingForbidden() override { return false; }
  void QueryPositions() override {}
  void RefreshTrades() override {}
};

// The sign is tested before the cast, since a negative int cast to size_t becomes a huge number.
// Callers rely on this when they pass row - 1 for the header row, which gives -1.
bool Inside(int position, std::size_t size) { return position >= 0 && static_cast<std::size_t>(position) < size; }

}  // namespace

std::shared_ptr<NoteTradePort> NoteTradePort::Live() { return std::make_shared<LiveNoteTrade>(); }
std::shared_ptr<NoteTradePort> NoteTradePort::None() { return std::make_shared<NoNoteTrade>(); }

// ---- BarLayout ----------------------------------------------------------------------

std::vector<BarButton> BarLayout::Buttons(double scale) {
  std::vector<BarButton> buttons;
  // Places one row from its start. Each width and position is cut to whole pixels, so fractions do
  // not add up along the row. At scale 1 the left row begins at 220 and its second button at 220 +
  // 50 + 2 = 272; at scale 1.25 they are at 275 and, from 275 + 62 + 2.5, at 339.
  const auto row = [&](const auto& texts, bool left, double start) {
    double x = static_cast<int>(start * scale);
    for (const ButtonText& b : texts) {
      const int width = static_cast<int>(b.width * scale);
      buttons.push_back({b.id, b.text, left, static_cast<int>(x), 1, width, static_cast<int>(21 * scale) - 1});
      x = static_cast<int>(x + width + 2 * scale);
    }
  };
  row(kLeftRow, true, 220);
  row(kRightRow, false, 250);
  return buttons;
}

// Fits one row into a tab control in three steps: unchanged if it ends within the width, else
// moved left as a whole, else partly folded into the "»" button. The buttons must be of one row
// and in x order, because the span is taken from the first and the last.
BarRow BarLayout::Fit(const std::vector<BarButton>& row, int tabsEnd, int width, double scale) {
  BarRow out;
  if (row.empty()) return out;
  const int gap = static_cast<int>(2 * scale);
  const int first = row.front().x;
  const int span = row.back().x + row.back().width - first;
  if (first + span <= width) {
    out.shown = row;
    return out;
  }
  const int least = tabsEnd + gap;  // the nearest a button comes to the labels
  const int last = width - gap;     // where the row ends at the latest
  // Moves the row just far enough left to end at `last`, but not over the tab labels. The left row
  // at scale 1 spans 526 from x 220; with width 700 and labels ending at 150, start is max(152,
  // 698 - 526) = 172 and everything still fits.
  const int start = std::max(least, last - span);
  const auto moved = [&](BarButton b) {
    b.x += start - first;
    return b;
  };
  if (start + span <= last) {
    for (const BarButton& b : row) out.shown.push_back(moved(b));
    return out;
  }
  const int moreWidth = static_cast<int>(24 * scale);
  int moreX = start;
  for (const BarButton& b : row) {
    const BarButton at = moved(b);
    // Room for "»" is kept behind each shown button. With width 400 and labels ending at 150, a
    // button may end at 372 at most: the fourth ends at 368 and stays, the fifth would end at 420
    // and folds. Once one is folded all later ones follow, even a narrower one, so the menu
    // continues the row in order.
    if (out.folded.empty() && at.x + at.width + gap + moreWidth <= last) {
      out.shown.push_back(at);
      moreX = at.x + at.width + gap;
    } else {
      out.folded.push_back(b);
    }
  }
  const BarButton& any = row.front();
  // "»" follows the last shown button, pulled back to end at `last` if need be. The outer max wins
  // in a very narrow half, so it then passes the right limit rather than cover the labels. Its id
  // 0 belongs to no command.
  out.more = BarButton{0, "»", any.left, std::max(least, std::min(moreX, last - moreWidth)), any.y, moreWidth,
                       any.height};
  return out;
}

// Only ids 1 and 4 change their text with the tab, as the same buttons cancel orders under 委托单. An
// id outside the left row gives an empty text.
std::string BarLayout::LeftText(int id, const std::string& leftLabel) {
  const bool entrust = leftLabel == kNoteTabEntrust;
  if (id == 1) return entrust ? "撤单" : "删除";
  if (id == 4) return entrust ? "全撤单" : "全删除";
  for (const ButtonText& b : kLeftRow)
    if (b.id == id) return b.text;
  return {};
}

// ---- PositionPickRule ---------------------------------------------------------------

std::optional<int> PositionPickRule::LeftRow(const std::vector<int>& selected, int rowCount) {
  if (!selected.empty()) return *std::min_element(selected.begin(), selected.end());
  if (rowCount == 2) return 1;
  return std::nullopt;
}

// Picks the position row to close, in a table whose first and last rows are not positions. 0 means
// there is nothing to close and -1 that the user must select first. Three rows hold a single
// position, so row 1 is taken whatever is selected. With five rows only 1 to 3 are accepted, and
// the lowest selected row on the screen counts.
int PositionPickRule::CloseRow(const std::vector<int>& selected, int rowCount) {
  if (rowCount <= 1) return 0;
  if (rowCount == 3) return 1;
  if (selected.empty()) return -1;
  const int row = *std::max_element(selected.begin(), selected.end());
  return row < 1 || row >= rowCount - 1 ? -1 : row;
}

std::optional<PositionLine> PositionPickRule::Read(const NoteRowTable& rows, int row, const std::string& tab) {
  if (!Inside(row, rows.size())) return std::nullopt;
  const auto& cells = rows[row];
  PositionLine line;
  std::size_t side = 0, hands = 0;
  // 期权持仓 has no name column, so its side and hands sit one column further left and line.name stays
  // empty.
  if (tab == kNoteTabPosition) side = 3, hands = 7;
  else if (tab == kNoteTabOption) side = 2, hands = 6;
  else return std::nullopt;
  // The hands column is the rightmost one read, so this single test covers the other cells too.
  if (cells.size() <= hands) return std::nullopt;
  line.code = cells[1];
  if (tab == kNoteTabPosition) line.name = cells[2];
  // Any side text without "多" counts as short.
  line.isLong = cells[side].find("多") != std::string::npos;
  line.hands = std::atoi(cells[hands].c_str());
  return line;
}

// ---- CloseOrderBuilder --------------------------------------------------------------

int CloseOrderBuilder::Hands(int commandId, int held) {
  // Whole hands, rounded down: 10 held give 3 for 平33% and 5 for 平50%, while 2 held give 0 for
  // 平33%, which CloseSelectedPosition refuses. 反手 takes all hands, like 平100%.
  switch (commandId) {
    case 21: return held / 3;
    case 22: return held / 2;
    case 23:
    case 24: return held;
    default: return 0;
  }
}

TradeVar CloseOrderBuilder::Build(const PositionLine& line, int hands, bool withName, bool reversal,
                                  NoteTradePort& trade) {
  TradeVar tv;
  tv.strCode = line.code;
  if (withName) tv.strCodeChName = line.name;
  tv.tradeDirection = line.isLong ? COMMAND_LONG_SELL : COMMAND_SHORT_SELL;
  tv.vol = hands;
  // The quote is asked for only after the code is set, since the port gets nothing but this order
  // to look it up by. A long is closed at the buy price and a short at the sell price. Build does
  // not reject a missing price, so callers test NoPrice before ordering.
  const TickValue quote = trade.LastQuote(tv);
  tv.price = line.isLong ? quote.buyPrice : quote.sellPrice;
  tv.addPrice = 3;
  if (reversal) {
    tv.conditionType = FanShou_Order;
    tv.strMemo = "反手开仓";
  }
  return tv;
}

// Compares with a small tolerance because the price is a double.
bool CloseOrderBuilder::NoPrice(const TradeVar& tv) { return std::fabs(tv.price) < 1e-8; }

std::string CloseOrderBuilder::CloseAll(const NoteRowTable& rows, const std::string& tab, NoteTradePort& trade) {
  std::string message;
  const auto add = [&](const std::string& line) { message += (message.empty() ? "" : "\n") + line; };
  // Starts after the header and stops before the last row, as CloseRow does. A row without a price
  // or with a refused order adds a line to the message and the loop goes on, so one failure does
  // not hold back the rest; an empty result means nothing was refused.
  for (int r = 1; r + 1 < static_cast<int>(rows.size()); ++r) {
    const std::optional<PositionLine> line = PositionPickRule::Read(rows, r, tab);
    if (!line) continue;
    TradeVar tv = Build(*line, line->hands, tab == kNoteTabPosition, false, trade);
    if (NoPrice(tv)) {
      add(line->code + " 平仓价格为0不能交易");
      continue;
    }
    if (trade.Order(tv) != Normal_Order) add(line->code + " " + tv.strMemo);
  }
  return message;
}

// ---- NoteBarCommands ----------------------------------------------------------------

NoteBarCommands::NoteBarCommands(NoteBarServices services, RunningStrategies& strategies,
                                 StrategyWindowFactory& windows)
    : m_services(std::move(services)), m_strategies(strategies), m_windows(windows) {
  // Later code uses the trade port without a null test, so an absent one is replaced here. The
  // strategies and windows are held by reference and must outlive this object.
  if (!m_services.trade) m_services.trade = NoteTradePort::None();
}

void NoteBarCommands::Show(const std::string& text, NoteNotice::Kind kind) const {
  // Without a prompt the message is dropped; the user's answer is not used.
  if (m_services.prompt) m_services.prompt(NoteNotice{text, kind});
}

void NoteBarCommands::OnLeftBarCommand(int id, NoteListView& view) {
  // The label is read when the refill runs, not when the command starts, so it follows a tab
  // changed in between.
  const auto refill = [&] { view.RefillLeft(view.LeftLabel()); };
  switch (id) {
    case 1: DeleteSelected(view); return refill();
    case 2:
    case 3:
      if (SetSelectedValid(id == 2 ? 1 : 2, view)) refill();
      return;
    case 4: DeleteAll(view); return refill();
    case 5:
    case 6:
      if (SetAllValid(id == 5 ? 1 : 2, view)) refill();
      return;
    case 7:
      if (!m_strategies.ResetAll()) return;
      // 全复位 works from any left tab: the strategy list is filled first, so it stands behind the
      // message, and the active tab's rows are put back afterwards.
      view.RefillLeft(kNoteTabPolicy);
      Show("复位成功！", NoteNotice::kAppBox);
      return refill();
    case 8: m_windows.PolicyPublicSet(); return;
    case 9:
      if (!m_services.trade->IsRealLogin()) return Show("请先登录实盘！");
      if (m_strategies.SmartLoad()) {
        // The tab is switched first, and the list is refilled only if 策略运行 really became the
        // active one.
        view.ShowLeftTab(0);
        if (view.LeftLabel() == kNoteTabPolicy) view.RefillLeft(kNoteTabPolicy);
      }
      return;
    default: return refill();
  }
}

// False only when no row could be picked. A refused cancel still returns true, after its message.
bool NoteBarCommands::DeleteSelected(NoteListView& view) {
  const std::string label = view.LeftLabel();
  const std::optional<int> row =
      PositionPickRule::LeftRow(view.LeftSelection(), static_cast<int>(view.LeftRows().size()));
  if (!row) {
    Show("请先选择策略运行、委托单或条件单列表！");
    return false;
  }
  if (label == kNoteTabEntrust) {
    if (CancelRow(*row, 1, view) != Normal_Order) Show("撤单失败！");
  } else if (label == kNoteTabCondition) {
    CancelRow(*row, 2, view);
  } else if (label == kNoteTabPolicy && Inside(*row, view.LeftRows().size())) {
    // The strategy goes before its row, because the row's texts are what its key is made from.
    if (m_strategies.DeleteRunningStrategy(*row, view.LeftRows()[*row])) view.DeleteLeftRow(*row);
  }
  return true;
}

bool NoteBarCommands::DeleteAll(NoteListView& view) {
  const std::string label = view.LeftLabel();
  const int n = static_cast<int>(view.LeftRows().size());
  if (n <= 1) {
    Show("没有可删除的！");
    return false;
  }
  if (label == kNoteTabCondition) {
    m_services.trade->DelAllConditions();
  } else if (label == kNoteTabEntrust) {
    bool refused = false;
    // The |= does not short-circuit, so every order is tried even after a refusal, and one message
    // at the end stands for all of them.
    for (int r = 1; r < n; ++r) refused |= CancelRow(r, 1, view) != Normal_Order;
    if (refused) Show("撤单！");
  } else if (label == kNoteTabPolicy) {
    m_strategies.DeleteAllStrategies();
  }
  return true;
}

// Kind 1 cancels an order of 委托单, kind 2 deletes an entry of 条件单. A row that leads to no order or
// id returns Normal_Order, so callers do not report it as a failure.
int NoteBarCommands::CancelRow(int row, int kind, NoteListView& view) {
  if (kind == 1) {
    const NoteRowTable& rows = view.LeftRows();
    if (!Inside(row, rows.size()) || rows[row].size() <= 9) return Normal_Order;
    // Column 9 holds the order's key in OrderRows; only an order still found there is sent to the
    // trading core.
    const auto found = view.OrderRows().find(rows[row][9]);
    if (found == view.OrderRows().end()) return Normal_Order;
    return m_services.trade->CancelOrder(found->first);
  }
  if (kind == 2) {
    const std::vector<int>& ids = view.ConditionIds();
    // Row 0 is the header, so list row 3 belongs to ids[2].
    if (!Inside(row - 1, ids.size())) return Normal_Order;
    const int result = m_services.trade->DelOneCondition(ids[row - 1]);
    view.RemoveConditionId(static_cast<std::size_t>(row - 1));
    return result;
  }
  return Normal_Order;
}

// True tells the caller to refill the list; it does not say that the switch succeeded. 委托单 is
// turned away because orders have no valid state to set here.
bool NoteBarCommands::SetSelectedValid(int mode, NoteListView& view) {
  const std::string label = view.LeftLabel();
  const std::optional<int> row =
      PositionPickRule::LeftRow(view.LeftSelection(), static_cast<int>(view.LeftRows().size()));
  if (!row || label == kNoteTabEntrust) {
    Show("请先选择策略运行或条件单列表！");
    return false;
  }
  if (label == kNoteTabCondition) {
    const std::vector<int>& ids = view.ConditionIds();
    if (Inside(*row - 1, ids.size())) m_services.trade->SetConditionValid(ids[*row - 1], mode == 1);
  } else if (label == kNoteTabPolicy && Inside(*row, view.LeftRows().size())) {
    if (const std::optional<std::string> key = RunningStrategies::KeyOfRow(view.LeftRows()[*row]))
      m_strategies.SetValid(*key, mode);
  }
  return true;
}

bool NoteBarCommands::SetAllValid(int mode, NoteListView& view) {
  const std::string label = view.LeftLabel();
  const NoteRowTable& rows = view.LeftRows();
  const int n = static_cast<int>(rows.size());
  if (label == kNoteTabEntrust) {
    Show("请先点击策略运行或条件单！");
    return false;
  }
  if (n <= 1) {
    Show("没有可修改的！");
    return false;
  }
  if (label == kNoteTabCondition) {
    // Taken as a copy, so the loop does not depend on the view's own list while the conditions are
    // being switched. n counts the header, so the indexes run from 0 to n - 2.
    const std::vector<int> ids = view.ConditionIds();
    for (int i = 0; i + 1 < n; ++i)
      if (Inside(i, ids.size())) m_services.trade->SetConditionValid(ids[i], mode == 1);
  } else if (label == kNoteTabPolicy) {
    // Each row's own key, so every model is reached where the host holds it now.
    for (int r = 1; r < n; ++r)
      if (const std::optional<std::string> key = RunningStrategies::KeyOfRow(rows[r])) m_strategies.SetValid(*key, mode);
  }
  return true;
}

void NoteBarCommands::OnRightBarCommand(int id, NoteListView& view) {
  // Handled before the trading check, so 风控设置 still opens when trading is forbidden; every other
  // button of this row is stopped by that check.
  if (id == 20) {
    if (m_services.openRiskSettings) m_services.openRiskSettings();
    return;
  }
  if (m_services.trade->TradingForbidden()) return Show("已禁止交易，请和管理员联系");
  const std::string label = view.RightLabel();
  if (id == 26) {
    if (label == kNoteTabPosition) m_services.trade->QueryPositions();
    else if (label == kNoteTabTrade) m_services.trade->RefreshTrades();
    return;
  }
  if (id == 27) {
    if (m_services.openTradeRecords) m_services.openTradeRecords();
    return;
  }
  // 成交记录 lists no positions, so the closing commands end here. Refresh and 详细成交记录 have to be
  // handled above this line to work on that tab.
  if (label == kNoteTabTrade) return Show("请先点击持仓明细或期权持仓！");
  if (id == 25) return CloseAllPositions(view);
  if (id >= 21 && id <= 24) CloseSelectedPosition(id, view);
}

void NoteBarCommands::CloseSelectedPosition(int id, NoteListView& view) {
  const std::string label = view.RightLabel();
  const NoteRowTable& rows = view.RightRows();
  const int n = static_cast<int>(rows.size());
  const int row = PositionPickRule::CloseRow(view.RightSelection(), n);
  if (row == 0) return;
  // CloseRow's -1 and a row that Read cannot use end in the same request to select a position.
  const std::optional<PositionLine> line = row > 0 ? PositionPickRule::Read(rows, row, label) : std::nullopt;
  if (!line) return Show("请先点击列表选择持仓！");
  const int hands = CloseOrderBuilder::Hands(id, line->hands);
  if (hands == 0) return Show("平仓手数不能为0！");
  TradeVar tv = CloseOrderBuilder::Build(*line, hands, label == kNoteTabPosition, id == 24, *m_services.trade);
  if (CloseOrderBuilder::NoPrice(tv)) return Show("平仓价格为0不能交易！");
  // Order takes tv by reference, so strMemo is read after the call to get the text that came back
  // with a refusal.
  if (m_services.trade->Order(tv) != Normal_Order) return Show(tv.strMemo);
  // Row n - 2 is the last position. If it disappears once closed, the same index would be the
  // final row, which CloseRow does not accept: with five rows, row 3 is a position, with four it
  // is the end row.
  if (row == n - 2) view.ClearRightSelection();
}

void NoteBarCommands::CloseAllPositions(NoteListView& view) {
  const NoteRowTable& rows = view.RightRows();
  // Only the header is tested for here; CloseAll itself skips the first and last rows.
  if (rows.size() <= 1) return Show("没有持仓单！");
  const std::string message = CloseOrderBuilder::CloseAll(rows, view.RightLabel(), *m_services.trade);
  if (!message.empty()) Show(message);
}
