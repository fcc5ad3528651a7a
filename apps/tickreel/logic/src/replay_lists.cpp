/*
 * Builds the texts, colours, widths and update plans of the replay's lists, and the money curve's
 * points and export. Data comes in through callbacks that TradingCore binds to the trading core;
 * the table builders turn it into rows of strings with the header at row 0, and the cell functions
 * then answer for one cell at a time. Apart from the export, the functions keep no state of the
 * lists between calls, so the caller holds the shown table and passes it back for comparison.
 */
#include "tickreel/logic/replay_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include <cerrno>

#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/timeutil.h"
#include "platform/fileio.h"
#include "marketdata/contracts.h"
#include "strategyhost/modallist.h"
#include "trading/policy_trade.h"
#include "trading/trade_record.h"
#include "trading/trade_env.h"

namespace {

// A static row gives Replay_LowerCell something to bind its header reference to when the table is
// empty.
const ReplayTable::value_type& EmptyRow() {
  static const ReplayTable::value_type none;
  return none;
}

// Any position outside the table, including a short row's missing cells, reads as empty text. The
// result is a reference into the table, so it must not outlive a change to that table.
const std::string& CellText(const ReplayTable& table, int row, int column) {
  static const std::string none;
  if (row < 0 || column < 0 || row >= static_cast<int>(table.size())) return none;
  const auto& r = table[row];
  return column < static_cast<int>(r.size()) ? r[column] : none;
}

}  // namespace

ReplayPaneSources ReplayPaneSources::TradingCore() {
  ReplayPaneSources s;
  s.lists = NoteListSources::TradingCore();
  // The replay's strategy models (the trading core is in history playback).
  s.lists.models = Modal_GetAllDataForTickreel;
  s.account = [] {
    AccountShowInfo info;
    Trade_GetAccountShowInfo(info);
    return info;
  };
  s.moneyCurve = [] { return Trade_GetPolicyTrade().Money().Points(); };
  // The count lets a caller notice a changed curve without copying and comparing its points;
  // FillsVersion below does the same for the fills.
  s.curveChanges = [] { return bRefreshMoneyCurve.Changes(); };
  s.fills = [] { return Trade_GetTradeRecord().GetFills(); };
  s.fillsVersion = [] { return Trade_GetTradeRecord().FillsVersion(); };
  s.contracts.margin = [](const std::string& code, double price, int lots) {
    return CFuturesInstrumentInfo::CalMargin(code, price, lots);
  };
  s.contracts.valueByUnit = Trade_CalValueByUnit;
  return s;
}

ReplayFundRows Replay_FundRows(const std::string& title, const AccountShowInfo& account,
                               const std::vector<std::string>& report) {
  if (title == kReplayTabFund) {
    return {{"可用资金", account.strAvailable},     {"动态权益", account.strDynamicEquity},
            {"静态权益", account.strStaticEquity},  {"总盈亏", account.strTotalProfit},
            {"平仓盈亏", account.strCloseProfit},   {"持仓盈亏", account.strPositionProfit},
            {"基本保证金", account.strMargin},      {"上日结余", account.strPreBalance},
            {"手续费", account.strCommission}};
  }
  if (title != kReplayTabReport) return {};
  const std::vector<std::string>& labels = ReplayTradeReportLabels();
  ReplayFundRows rows;
  for (std::size_t i = 0; i < labels.size(); ++i)
    rows.emplace_back(labels[i], i < report.size() ? report[i] : std::string());
  // These three come from the account whatever the report holds, so the label list needs at least
  // six entries, with these meanings at 3, 4 and 5.
  rows[3].second = account.strDynamicEquity;
  rows[4].second = account.strTotalProfit;
  rows[5].second = account.strCommission;
  return rows;
}

std::uint32_t Replay_FundValueColour(const std::string& value) {
  // Cutting at the first 'R' leaves the leading number: "-350.5R" becomes -350.5 and red. Without
  // an 'R' find returns npos and the whole text is used; text that is no number counts as 0 and
  // gets colour 0.
  const std::string number = value.substr(0, value.find('R'));
  const double v = std::atof(number.c_str());
  if (v > 0) return kReplayBlue;
  if (v < 0) return kReplayRed;
  return 0;
}

// Walks the orders backwards, so the source's last order is shown first and numbered 1. An unknown
// title gives an empty table without even a header.
ReplayUpperTable Replay_UpperTable(const std::string& title, const NoteListSources& sources) {
  ReplayUpperTable t;
  if (title == kReplayTabEntrust) {
    t.rows.push_back({"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "有效期", "状况", "委托号", "委托时间"});
    std::vector<EntrustRowInfo> orders;
    if (sources.entrusts) sources.entrusts(orders);
    int n = 0;
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
      std::vector<std::string> row{std::to_string(++n), it->strCode,     it->strCodeName,  it->strDirect,
                                   it->strOpenClose,    it->strPrice,    it->strVolume,    it->strValidity,
                                   it->strStatus,       it->strOrderSysID, it->strDate};
      // Copied before the row is moved away. The sequence number is dropped, since it shifts with
      // each new order, and the order reference goes on the end, at index 10.
      std::vector<std::string> kept(row.begin() + 1, row.end());
      kept.push_back(std::to_string(it->orderRef));
      t.orderRows[it->strOrderSysID] = std::move(kept);
      t.rows.push_back(std::move(row));
    }
  } else if (title == kReplayTabCondition) {
    t.rows.push_back({"序号", "合约", "名称", "买卖", "开平", "价格", "手数", "条件"});
    std::vector<ConditionRowInfo> orders;
    if (sources.conditions) sources.conditions(orders);
    int n = 0;
    for (auto it = orders.rbegin(); it != orders.rend(); ++it) {
      t.rows.push_back({std::to_string(++n), it->strCode, it->strCodeName, it->strDirect, it->strOpenClose,
                        it->strPrice, it->strVolume, it->strMemo});
      // Pushed in step with the rows: conditionIds[k] belongs to table row k + 1, because row 0 is
      // the header.
      t.conditionIds.push_back(it->orderRef);
    }
  } else if (title == kReplayTabPolicy) {
    // The terminal's strategy rows; the replay's header calls the mode 状况.
    NoteRows rows(sources);
    rows.BuildLeftRows(kNoteTabPolicy);
    t.rows = rows.Left();
    if (!t.rows.empty() && t.rows[0].size() > 6) t.rows[0][6] = "状况";
  }
  return t;
}

// False means the title belongs to neither list, and the table is then left untouched.
bool Replay_LowerTable(const std::string& title, const NoteListSources& sources, ReplayTable& table) {
  if (title == kReplayTabPosition) {
    table.clear();
    table.push_back({"序号", "合约", "名称", "多空", "手数", "昨仓", "今仓", "可用手数", "开仓均价", "浮动盈亏",
                     "浮盈比例", "持仓均价", "持仓盈亏", "基本保证金"});
    PositionTable positions;
    if (sources.positions) sources.positions(positions);
    // The book's lines under its title row; its totals line ("统计") is not one.
    for (std::size_t i = 1; i < positions.size(); ++i) {
      const auto& line = positions[i];
      if (line.size() > 1 && line[1] == "统计") continue;
      // Column 0 stays empty because Replay_LowerCell writes the row number there itself. Short
      // lines are padded to the header's 14 columns, so later reads by column find a cell.
      std::vector<std::string> row{""};
      for (std::size_t c = 1; c < 14; ++c) row.push_back(c < line.size() ? line[c] : std::string());
      table.push_back(std::move(row));
    }
    return true;
  }
  if (title == kReplayTabTrade) {
    table.clear();
    if (sources.trades) sources.trades(table);
    // The trade source supplies its own header; this one stands in only when the source adds
    // nothing.
    if (table.empty()) table.push_back({"序号", "合约", "名称", "方向", "价格", "手数", "手续费", "成交时间", "条件"});
    return true;
  }
  return false;
}

// A different row count, or force, asks for a full rebuild and lists no cells. Otherwise the plan
// names just the cells whose text differs, within the columns shown; row 0 is not compared, so a
// change of header needs force.
ReplayUpperUpdate Replay_PlanUpperUpdate(const ReplayTable& shown, int shownRows, int shownColumns,
                                         const ReplayTable& next, bool force) {
  ReplayUpperUpdate plan;
  plan.rebuild = force || shownRows != static_cast<int>(next.size());
  if (plan.rebuild) return plan;
  for (int r = 1; r < static_cast<int>(next.size()); ++r)
    for (int j = 0; j < shownColumns && j < static_cast<int>(next[r].size()); ++j)
      if (CellText(shown, r, j) != next[r][j]) plan.changed.emplace_back(r, j);
  return plan;
}

ReplayCellLook Replay_UpperCell(const ReplayTable& table, int row, int column) {
  ReplayCellLook look;
  look.text = CellText(table, row, column);
  if (row == 0 || column == 0) look.background = kReplayHeaderColour;
  else if (look.text == "买") look.textColour = kReplayRed;
  else if (look.text == "卖") look.textColour = kReplayBlue;
  return look;
}

// The header decides which columns exist, and a position outside it or outside the rows gives a
// blank look. A data row shorter than the header is logged and also drawn blank.
ReplayCellLook Replay_LowerCell(const ReplayTable& table, int row, int column, bool positionsShown) {
  ReplayCellLook look;
  const auto& header = table.empty() ? EmptyRow() : table[0];
  if (row < 0 || row >= static_cast<int>(table.size()) || column < 0 || column >= static_cast<int>(header.size()))
    return look;
  if (row == 0) {
    look.text = header[column];
    look.background = kReplayHeaderColour;
    return look;
  }
  if (column == 0) {
    look.text = std::to_string(row);
    look.background = kReplayHeaderColour;
    return look;
  }
  if (column >= static_cast<int>(table[row].size())) {
    Log_Default("CTickreelDlg::CbRightNL", "nRow=%d, nCol=%d, vData.size=%d, vData.at(0).size()=%d", row, column,
                static_cast<int>(table.size()), static_cast<int>(header.size()));
    return look;
  }
  look.text = table[row][column];
  if (look.text == "买") look.textColour = kReplayRed;
  else if (look.text == "卖") look.textColour = kReplayBlue;
  // Columns 9 and 12 are 浮动盈亏 and 持仓盈亏 in the position header, so the colour follows the sign:
  // 120.5 is blue, -3 is red, and anything within 1e-8 of zero gets colour 0. The trade list has
  // other data there, hence the flag.
  if (positionsShown && (column == 9 || column == 12)) {
    const double v = std::atof(look.text.c_str());
    look.textColour = v > 1e-8 ? kReplayBlue : v < -1e-8 ? kReplayRed : 0;
  }
  return look;
}

// Each column takes its widest text plus 30: texts of 48 and 62 give 92. Cells beyond the header's
// columns are ignored, and without a measuring function each column gets 30.
std::vector<int> Replay_ColumnWidths(const ReplayTable& table,
                                     const std::function<int(const std::string&)>& textWidth) {
  std::vector<int> widths(table.empty() ? 0 : table[0].size(), 0);
  if (!textWidth) return std::vector<int>(widths.size(), 30);
  // Lists repeat their texts (codes, names, sides, states): each is measured once.
  std::unordered_map<std::string_view, int> measured;
  for (const auto& row : table)
    for (std::size_t j = 0; j < row.size() && j < widths.size(); ++j) {
      // The keys are views into the table's own strings, which stay valid because the table is
      // const and outlives the map.
      auto [at, fresh] = measured.try_emplace(row[j], 0);
      if (fresh) at->second = textWidth(row[j]);
      widths[j] = std::max(widths[j], at->second + 30);
    }
  return widths;
}

// Only the first point's time is replaced, its money stays; a start time of 0 means none is known
// and leaves the curve as it was.
std::vector<MoneyPoint> Replay_CurvePoints(std::vector<MoneyPoint> points, double startTime) {
  if (!points.empty() && startTime != 0) points.front().time = startTime;
  return points;
}

// Compares exactly, without a tolerance; with both ends given to std::equal, curves of different
// length differ and nothing is read past the shorter one.
bool Replay_SameCurve(const std::vector<MoneyPoint>& a, const std::vector<MoneyPoint>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const MoneyPoint& x, const MoneyPoint& y) { return x.time == y.time && x.money == y.money; });
}

// "%lf" prints six decimals, so a money value of 12.5 is written as 12.500000.
std::string Replay_CurveCsv(const std::vector<MoneyPoint>& points) {
  std::string text = "时间,盈亏\n";
  for (const MoneyPoint& p : points) text += Str_Format("%lf,%lf\n", p.time, p.money);
  return text;
}

bool Replay_ExportCurve(const std::string& path, const std::vector<MoneyPoint>& points, std::string& error) {
  error.clear();
  if (plat::WriteFileAtomic(path, Str_Utf8ToGbk(Replay_CurveCsv(points)))) return true;
  // Saved at once, because the remove below may set errno itself and the message would then name
  // the wrong cause.
  const int cause = errno;
  std::remove(plat::TemporaryPathOf(path).c_str());
  error = "无法写入文件 " + path + ": " + plat::ErrorText(cause);
  return false;
}

// Joins four cells of the strategy row with two blanks. Row 0 is the header and gives an empty
// title, as does a row past the end.
std::string Replay_RunWindowTitle(const ReplayTable& policyTable, int row) {
  if (row < 1 || row >= static_cast<int>(policyTable.size())) return {};
  std::string title;
  for (int column : {1, 2, 5, 17}) {
    if (!title.empty()) title += "  ";
    title += CellText(policyTable, row, column);
  }
  return title;
}

