// The note list's rows: see note_rows.h.
#include "notelist/note_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "marketdata/dataclass.h"
#include "marketdata/instrumentconfig.h"
#include "strategyhost/modallist.h"
#include "trading/policy_trade.h"
#include "trading/trade_env.h"
#include "trading/trade_record.h"

// Builds the note list's left and right tables as rows of text with the header in row 0, pulling
// the data through replaceable callbacks that may be left empty. The right table can be revalued
// between fills: building the position tab hands its rows to m_revaluation, and RevaluePositions
// later feeds it fresh prices. TimerStep turns shared request flags into a decision on which list
// to refill, without filling anything itself. The remaining helpers work on a finished table,
// measuring columns, choosing colours and picking a position.
NoteListSources NoteListSources::TradingCore() {
  NoteListSources s;
  s.entrusts = Trade_GetEntrustRows;
  s.conditions = Trade_GetConditionRows;
  s.models = Modal_GetAllData;
  s.positions = Trade_GetFuturesPositionList;
  s.optionPositions = Trade_GetOptionPositionList;
  s.trades = Trade_GetTradeTable;
  s.tradesVersion = [] { return Trade_GetTradeRecord().FillsVersion(); };
  s.tradesStatus = Trade_GetTradeListStatus;
  s.lastPrice = [](const std::string& code, double& last) {
    QuoteRecord quote = quotefeed::EmptyQuote();
    // In history playback the stored tick isn't consulted at all. On false, last keeps its old
    // value, so callers must test the result before using it.
    if (tradeEnv == ENV_HIS_SIM || !DataClass_Instance().GetStoredTick(code, quote)) return false;
    last = quote.close;
    return true;
  };
  s.multiplier = [](const std::string& code) {
    InstrumentConfigInfo info;
    g_pInstrumentClass->GetInstrumentInfo(CFuturesInstrumentInfo::ToOriginalCode(code), info);
    return static_cast<double>(info.nVolumeMultiple);
  };
  s.positionLines = [](std::vector<PositionData>& out) { Trade_GetPolicyTrade().GetAllPositions(out); };
  return s;
}

namespace {

std::string Decimal2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The type is the length of its unit in seconds. A cycle of 5 with type 60 shows as "5 分钟"; an
// unknown type leaves the number without a unit.
const char* CycleUnit(int cycleType) {
  switch (cycleType) {
    case 1: return "秒";
    case 60: return "分钟";
    case 3600: return "小时";
    case 86400: return "日";
    default: return "";
  }
}

const char* TradeModeText(int mode) {
  switch (mode) {
    case 1: return "全自动";
    case 2: return "半自动";
    default: return "无效";
  }
}

// Zero marks a strategy with no start time.
std::string StartTimeText(std::int64_t seconds) {
  return seconds == 0 ? std::string("无") : Time_TimeToString(seconds, 0);
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return text == w; });
}

}  // namespace

// Reads m_sources, not the moved-from parameter, so m_sources must be declared before
// m_revaluation. Without a price source no multiplier is passed either, and revaluation then
// leaves the rows as delivered.
NoteRows::NoteRows(NoteListSources sources)
    : m_sources(std::move(sources)), m_revaluation(m_sources.lastPrice ? m_sources.multiplier : nullptr) {}

// Each call rebuilds the left table from nothing. The order map is emptied for every label, so it
// holds entries only after the entrust tab was built.
void NoteRows::BuildLeftRows(const std::string& label) {
  m_mapOrderRows.clear();
  m_leftRows.clear();
  if (label == kNoteTabEntrust) {
    m_leftRows.push_back({"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期", "状态", "委托号", "委托时间"});
    std::vector<EntrustRowInfo> orders;
    if (m_sources.entrusts) m_sources.entrusts(orders);
    int n = 0;
    // Walks backwards, so the source's last order becomes number 1.
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
      std::vector<std::string> row{std::to_string(++n), it->strCode,     it->strCodeName,   it->strDirect,
                                   it->strOpenClose,    it->strPrice,    it->strVolume,     it->strValidity,
                                   it->strStatus,       it->strOrderSysID, it->strDate};
      std::vector<std::string> kept = row;
      // The kept copy has one cell more than the visible row: orderRef at index 11, after the 11
      // displayed cells.
      kept.push_back(std::to_string(it->orderRef));
      // Orders with the same strOrderSysID share one entry, and the one written last in this
      // backward walk remains.
      m_mapOrderRows[it->strOrderSysID] = std::move(kept);
      m_leftRows.push_back(std::move(row));
    }
  } else if (label == kNoteTabCondition) {
    // Cleared only on this branch, so the ids of the last condition build remain while another tab
    // is shown.
    m_vecConditionIds.clear();
    m_leftRows.push_back({"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "条件", "状态", "时间"});
    std::vector<ConditionRowInfo> orders;
    if (m_sources.conditions) m_sources.conditions(orders);
    int n = 0;
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
      m_leftRows.push_back({std::to_string(++n), it->strCode, it->strCodeName, it->strDirect, it->strOpenClose,
                            it->strPrice, it->strVolume, it->strMemo, it->strValidity, it->strCreateTime});
      // Pushed in step with the rows: the id for list row r is at index r - 1, because row 0 is
      // the header.
      m_vecConditionIds.push_back(it->orderRef);
    }
  } else if (label == kNoteTabPolicy) {
    m_leftRows.push_back({"序号", "策略名", "合约", "名称", "开仓手数", "周期", "状态", "最大持仓", "理论多头",
                          "理多均价", "理论空头", "理空均价", "实际多头", "实多均价", "实际空头", "实空均价",
                          "实际总持仓", "启动时间"});
    std::vector<AutoTradeParam> models;
    if (m_sources.models) m_sources.models(models);
    int n = 0;
    // Unlike the two order tabs, strategies keep the order of their source.
    for (const AutoTradeParam& m : models) {
      m_leftRows.push_back({std::to_string(++n),
                            m.strPolicyModel,
                            m.strCode,
                            m.strCodeName,
                            std::to_string(m.nBuyNum),
                            std::to_string(m.nCycle) + " " + CycleUnit(m.emCycleType),
                            TradeModeText(m.emTradeMode),
                            std::to_string(m.nMaxPosition),
                            std::to_string(m.nLogicLongPosition),
                            Decimal2(m.dLogicLongPositionAvgPrice),
                            std::to_string(m.nLogicShortPosition),
                            Decimal2(m.dLogicShortPositionAvgPrice),
                            std::to_string(m.nModalLongPosition),
                            Decimal2(m.dModalLongPositionAvgPrice),
                            std::to_string(m.nModalShortPosition),
                            Decimal2(m.dModalShortPositionAvgPrice),
                            std::to_string(m.nModalTotalPosition),
                            StartTimeText(m.startTime)});
    }
  }
  // "any other": no rows at all, not even a header.
}

// An unknown label returns false before anything is cleared, so the previous table stays. For a
// known label the result is true even if its source is empty and the table ends up without rows.
bool NoteRows::BuildRightRows(const std::string& label) {
  const std::function<int(NoteRowTable&)>* source = nullptr;
  if (label == kNoteTabPosition) source = &m_sources.positions;
  else if (label == kNoteTabOption) source = &m_sources.optionPositions;
  else if (label == kNoteTabTrade) source = &m_sources.trades;
  else return false;
  m_rightRows.clear();
  m_builtTradesVersion.reset();
  // The version first: a fill that arrives while the table is built moves it again.
  if (label == kNoteTabTrade && m_sources.tradesVersion) m_builtTradesVersion = m_sources.tradesVersion();
  if (*source) (*source)(m_rightRows);
  m_rightIsPositions = label == kNoteTabPosition;
  if (m_rightIsPositions) {
    std::vector<PositionData> lines;
    if (m_sources.positionLines) m_sources.positionLines(lines);
    // Rebase comes first because OnQuote drops prices for codes it doesn't know. Revalue is called
    // directly, not through Step, so a new table shows current profits without waiting for the
    // interval.
    m_revaluation.Rebase(m_rightRows, lines);
    ReadPrices();
    m_revaluation.Revalue(m_rightRows);
  }
  return true;
}

// Offers the latest price of each listed code; a code without a price keeps the one it had.
void NoteRows::ReadPrices() {
  if (!m_sources.lastPrice) return;
  double last = 0;
  for (const std::string& code : m_revaluation.Codes())
    if (m_sources.lastPrice(code, last)) m_revaluation.OnQuote(code, last);
}

// Returns true only if a cell's text changed. Does nothing unless the right table was last built
// as positions.
bool NoteRows::RevaluePositions(std::int64_t nowMs) {
  if (!m_rightIsPositions) return false;
  ReadPrices();
  return m_revaluation.Step(m_rightRows, nowMs);
}

// Answers true whenever it can't tell: on another tab, before a trade table was built, or without
// a version source. Only an equal version number allows a refill to be skipped.
bool NoteRows::TradesChanged(const std::string& label) const {
  if (label != kNoteTabTrade || !m_builtTradesVersion || !m_sources.tradesVersion) return true;
  return m_sources.tradesVersion() != *m_builtTradesVersion;
}

std::string NoteRows::RightStatus(const std::string& label) const {
  return label == kNoteTabTrade && m_sources.tradesStatus ? m_sources.tradesStatus() : std::string();
}

// The position is zero-based, so list row 3 is position 2. Later ids move down by one, and a
// position past the end is ignored.
void NoteRows::RemoveConditionId(std::size_t position) {
  if (position < m_vecConditionIds.size()) m_vecConditionIds.erase(m_vecConditionIds.begin() + static_cast<long>(position));
}

// Empties the right table on every tab change, which also stops revaluation until positions are
// built again.
bool NoteRows::ActivateRightTab(const std::string& label) {
  m_rightRows.clear();
  m_rightIsPositions = false;
  m_builtTradesVersion.reset();
  if (label != kNoteTabTrade) return true;
  // Compares the count before it is raised: the first activation of the trade tab returns false,
  // later ones true.
  return m_nTradeActivations++ > 0;
}

// Timer 1501 serves reload and trade requests, 1502 position requests. Each flag is read and
// cleared in one exchange, so one request causes one refresh.
NoteRefresh NoteRows::TimerStep(int timerId, const std::string& leftLabel, const std::string& rightLabel) {
  NoteRefresh r;
  if (timerId == 1501) {
    if (rightLabel == kNoteTabTrade) r.fillRight = true;
    // History cleaning asks for a reload of both lists, laid out anew.
    if (bReloadNoteList.exchange(false)) {
      r.fillLeft = r.forceLeft = true;
      r.fillRight = r.layoutRight = true;
    }
    if (bRefreshTradeList.exchange(false)) {
      r.fillLeft = true;
      if (rightLabel != kNoteTabPosition) r.fillRight = true;
    }
  } else if (timerId == 1502) {
    // The tab test comes first, so the flag is left set while another tab is shown and is honoured
    // once positions or options are active.
    if ((rightLabel == kNoteTabPosition || rightLabel == kNoteTabOption) && bRefreshPositionDetail.exchange(false))
      r.fillRight = true;
  }
  // Done last, so that a list without an active tab is never refilled, whatever was asked for
  // above.
  if (leftLabel.empty()) r.fillLeft = r.forceLeft = false;
  if (rightLabel.empty()) r.fillRight = r.layoutRight = false;
  return r;
}

// Counts columns in GBK terms. "IF买" gives 1 + 1 + 2 = 4, as the two continuation bytes of the
// last character add nothing.
int NoteRows::DisplayLength(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80) ++n;          // ASCII: one byte in GBK
    else if ((c & 0xC0) != 0x80) n += 2;  // the lead byte of any other character: two
  }
  return n;
}

// Takes the widest cell of each column, header included, plus 30. With charWidth 8, a title of
// four Chinese characters needs 8 * 8 + 30 = 94. Cells beyond the header's width are ignored.
std::vector<int> NoteRows::MeasureWidths(const NoteRowTable& rows, int charWidth) {
  if (rows.empty()) return {};
  std::vector<int> widths(rows[0].size(), 30);
  for (const auto& row : rows)
    for (std::size_t j = 0; j < widths.size() && j < row.size(); ++j)
      widths[j] = std::max(widths[j], charWidth * DisplayLength(row[j]) + 30);
  return widths;
}

// Row 0 is the header here. Indexes outside the table return a default look.
NoteCellLook NoteRows::RightCell(const NoteRowTable& rows, int row, int column) {
  NoteCellLook look;
  if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= rows.size() || rows.empty() ||
      static_cast<std::size_t>(column) >= rows[0].size())
    return look;
  if (row == 0) {
    look.text = rows[0][column];
    look.background = kHeaderBackground;
    return look;
  }
  // The first column shows the row's own position, not the cell's stored text.
  if (column == 0) {
    look.text = std::to_string(row);
    look.background = kHeaderBackground;
    return look;
  }
  const auto& cells = rows[row];
  look.text = static_cast<std::size_t>(column) < cells.size() ? cells[column] : std::string();
  if (IsOneOf(look.text, {"买", "多", "开多"})) look.textColor = kRed;
  else if (IsOneOf(look.text, {"卖", "空", "开空"})) look.textColor = kBlue;
  // Runs after the word colours and overrides them. "-12.00" turns red; anything else, including
  // "0.00" and an empty cell, turns blue.
  if (rows[0][column].find("盈亏") != std::string::npos)
    look.textColor = !look.text.empty() && look.text[0] == '-' ? kRed : kBlue;
  return look;
}

// Needs 8 cells because the hands are in cell 7. The header, the 统计 row and rows without a code
// give no pick. A direction containing 多 sets closeDirection to 4, any other sets it to 2.
std::optional<PositionPick> NoteRows::PickPosition(const NoteRowTable& rows, int row) {
  if (row < 1 || static_cast<std::size_t>(row) >= rows.size()) return std::nullopt;
  const auto& cells = rows[row];
  if (cells.size() < 8 || cells[1].empty() || cells[1] == "统计") return std::nullopt;
  PositionPick pick;
  pick.strCode = cells[1];
  pick.strName = cells[2];
  pick.closeDirection = cells[3].find("多") != std::string::npos ? 4 : 2;
  pick.hands = std::atoi(cells[7].c_str());
  return pick;
}
