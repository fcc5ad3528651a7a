// The note list's rows, without widgets: the left list's tables ("策略运行",
// "委托单", "条件单") built from the strategy host and the trading core, the
// right list's tables ("持仓明细", "期权持仓", "成交记录") as the trading core
// gives them, the width measure, the right list's cell looks, the position
// pick and what the refresh timers do.
//
// Tables are rows of UTF-8 texts, the header row first; the number of shown
// columns is the number of texts in row 0. Everything runs on the window
// thread; the sources guard their own data.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notelist/position_revaluation.h"
#include "settings/strategysettings.h"
#include "tradeapi/records.h"
#include "trading/trade_window.h"

using NoteRowTable = std::vector<std::vector<std::string>>;

// The tab labels.
inline constexpr const char* kNoteTabPolicy = "策略运行";
inline constexpr const char* kNoteTabEntrust = "委托单";
inline constexpr const char* kNoteTabCondition = "条件单";
inline constexpr const char* kNoteTabPosition = "持仓明细";
inline constexpr const char* kNoteTabOption = "期权持仓";
inline constexpr const char* kNoteTabTrade = "成交记录";

// Where the rows come from; the defaults are the trading core's and the
// strategy host's. Tests and the bench give their own.
struct NoteListSources {
  std::function<int(std::vector<EntrustRowInfo>&)> entrusts;
  std::function<int(std::vector<ConditionRowInfo>&)> conditions;
  std::function<void(std::vector<AutoTradeParam>&)> models;
  std::function<int(PositionTable&)> positions;
  std::function<int(PositionTable&)> optionPositions;
  std::function<int(NoteRowTable&)> trades;
  // Moves with every change of the fills "成交记录" shows; unset: the fills
  // count as changed at every refresh.
  std::function<std::uint64_t()> tradesVersion;
  // The status line under "成交记录" ("" or unset: none).
  std::function<std::string()> tradesStatus;
  // What revalues "持仓明细" between position answers (PositionRevaluation);
  // without a price or a multiplier nothing is revalued. `lastPrice`: the
  // last price of the contract's latest quote, false when none is known.
  // `multiplier`: the money of one price point of one lot. `positionLines`:
  // the trading core's lines, whose averages the rows print with two decimals.
  std::function<bool(const std::string& code, double& last)> lastPrice;
  std::function<double(const std::string& code)> multiplier;
  std::function<void(std::vector<PositionData>&)> positionLines;

  // Trade_GetEntrustRows, Trade_GetConditionRows, Modal_GetAllData,
  // Trade_GetFuturesPositionList, Trade_GetOptionPositionList, Trade_GetTradeTable,
  // TradeRecordClass::FillsVersion, Trade_GetTradeListStatus; the latest stored
  // quote of the contract (none in history playback, whose replayed ticks value
  // the core's lines themselves), the contract's volume multiple, the core's
  // position lines.
  static NoteListSources TradingCore();
};

// What a cell of the right list looks like: its text and colours (COLORREF,
// 0x00BBGGRR).
struct NoteCellLook {
  std::string text;
  std::uint32_t textColor = 0;
  std::uint32_t background = 0xFFFFFF;
};

// A position picked in "持仓明细" for the quick order box: the contract (column
// 1), its name (column 2), the close direction (4 for a line whose column 3
// holds "多", else 2) and the hands (column 7).
struct PositionPick {
  std::string strCode;
  std::string strName;
  int closeDirection = 0;
  int hands = 0;
};

// What one tick of a refresh timer asks of the window.
struct NoteRefresh {
  bool fillLeft = false;      // refill the left list
  bool forceLeft = false;     // ... laid out anew (a reload)
  bool fillRight = false;     // refill the right list
  bool layoutRight = false;   // ... laid out anew (a reload)
  bool operator==(const NoteRefresh&) const = default;
};

class NoteRows {
 public:
  static constexpr std::uint32_t kHeaderBackground = 0xD9E9EC;  // RGB(236, 233, 217)
  static constexpr std::uint32_t kRed = 0x0000FF;               // RGB(255, 0, 0)
  static constexpr std::uint32_t kBlue = 0xFF0000;              // RGB(0, 0, 255)

  explicit NoteRows(NoteListSources sources = NoteListSources::TradingCore());

  // Rebuilds the left table of a label (an unknown label: no rows): orders
  // and condition orders newest first, strategies in the host's order; the
  // order-number map and the condition ids follow the rows.
  void BuildLeftRows(const std::string& label);
  // Rebuilds the right table of "持仓明细", "期权持仓" or "成交记录"; false for
  // any other label (the table stays as it is). "持仓明细" is then the base of
  // the revaluation and shown at the prices known now.
  bool BuildRightRows(const std::string& label);
  // One revaluation step of "持仓明细" at `nowMs` (steady milliseconds): the
  // held contracts' last prices read, the rows written when a price moved
  // and PositionRevaluation::kIntervalMs passed. True when a text of the
  // right table changed; false while it holds another tab.
  bool RevaluePositions(std::int64_t nowMs);
  const PositionRevaluation& Revaluation() const { return m_revaluation; }

  const NoteRowTable& Left() const { return m_leftRows; }
  const NoteRowTable& Right() const { return m_rightRows; }
  // Per working order of "委托单", by order number: its eleven texts and the
  // order reference in decimal as a twelfth.
  const std::map<std::string, std::vector<std::string>>& OrderRows() const { return m_mapOrderRows; }
  // Condition ids in row order: row r (from 1) has ConditionIds()[r - 1].
  const std::vector<int>& ConditionIds() const { return m_vecConditionIds; }
  // A condition order's row went: the ids after it move up by one.
  void RemoveConditionId(std::size_t position);
  // True unless the right table is "成交记录" as built from the fills as they
  // are now (the periodic refresh then leaves it alone).
  bool TradesChanged(const std::string& label) const;
  // The status line a right tab shows under its list: the fills' status for
  // "成交记录", "" for any other label.
  std::string RightStatus(const std::string& label) const;

  // A right tab became active: the right table empties; true when the tab
  // is filled at once, false for the first activation of "成交记录" in the
  // window's life (the next refresh fills it).
  bool ActivateRightTab(const std::string& label);

  // One tick of timer 1501 or 1502 for the active labels: tests and clears
  // the trading core's change flags (and the reload flag of history
  // cleaning) and says what to refill. Other ids ask nothing.
  static NoteRefresh TimerStep(int timerId, const std::string& leftLabel, const std::string& rightLabel);

  // Letters of a text as its narrow (GBK) form counts them: a character
  // outside ASCII counts two.
  static int DisplayLength(std::string_view utf8);
  // Per column of row 0: the widest text of the column (header included) x
  // `charWidth` + 30.
  static std::vector<int> MeasureWidths(const NoteRowTable& rows, int charWidth);
  // The right list's cell (row 0 the header): column 0 of a data row its
  // row index; "买", "多", "开多" red, "卖", "空", "开空" blue; in a column
  // whose header holds "盈亏" a text starting with "-" red, any other blue.
  static NoteCellLook RightCell(const NoteRowTable& rows, int row, int column);
  // The pick of data row `row` of a "持仓明细" table; none for the header, the
  // "统计" row, a short row or a row outside the table.
  static std::optional<PositionPick> PickPosition(const NoteRowTable& rows, int row);

 private:
  NoteListSources m_sources;
  NoteRowTable m_leftRows;
  NoteRowTable m_rightRows;
  std::map<std::string, std::vector<std::string>> m_mapOrderRows;
  std::vector<int> m_vecConditionIds;
  int m_nTradeActivations = 0;
  PositionRevaluation m_revaluation;
  bool m_rightIsPositions = false;
  // The held contracts' last prices into the revaluation.
  void ReadPrices();
  // The fills' version the right table was built from (none: not built from the fills).
  std::optional<std::uint64_t> m_builtTradesVersion;
};
