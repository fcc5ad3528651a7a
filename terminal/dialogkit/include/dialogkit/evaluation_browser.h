// The evaluation record browser's logic without a window: the user's
// "evaluationdb.db", the filters, the full and the shown record lists, the
// commands 查询, 按测试时间顺序列出, Tick评测, K线评测, 删除记录, and the
// details of the record opened by a double click.
//
// The database is "system/user/<user>/evaluationdb.db" below the
// installation folder; a user id that is not a plain name (a separator,
// "..") names no database, and the browser then works on empty lists.
// Every value reaches SQLite as a bound parameter. Plain class; the
// window's thread. Messages go through the prompt interface.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogkit/trade_records.h"
#include "trading/trade_db.h"

inline constexpr int kEvaRecordColumns = 18;

// The record list's titles ("序号" ... "评测方式").
const std::array<const char*, kEvaRecordColumns>& EvaBrowser_Titles();
// Column widths for a list `listWidth` wide: with c = (width − 50) / 19:
// 50, 2c, c, c, c+50, c, c+50, c+50, c+50, c, c, c, c, c, c, c, 2c+50 and
// the rest (width − 18c − 50).
std::vector<int> EvaBrowser_ColumnWidths(int listWidth);

class EvaluationBrowser {
 public:
  // Opens the user's database (nothing for an unusable id or missing file).
  explicit EvaluationBrowser(const std::string& userId);
  ~EvaluationBrowser();
  EvaluationBrowser(const EvaluationBrowser&) = delete;
  EvaluationBrowser& operator=(const EvaluationBrowser&) = delete;

  bool IsOpen() const;
  // Fills the three filters from every record ("全部策略", "全部合约",
  // "全部周期" first, then the distinct values in the byte order of their
  // GBK texts) and queries.
  void Start();
  const std::vector<std::string>& Strategies() const { return m_strategies; }
  const std::vector<std::string>& Codes() const { return m_codes; }
  const std::vector<std::string>& Cycles() const { return m_cycles; }

  // 查询 with the filter boxes' texts: a text that is no entry of its box,
  // or "", counts as the box's "all" entry.
  void Query(const std::string& strategy, const std::string& code, const std::string& cycle);
  // 按测试时间顺序列出: both lists reversed.
  void ReverseOrder();
  // Tick评测 / K线评测: the shown list becomes the full list's records of
  // that mode ("Tick" or "K线").
  void ShowMode(const std::string& mode);

  // What 删除记录 did.
  enum class DeleteResult { Nothing, Deleted, NoSelection, Failed };
  // Deletes the lowest of the selected data rows (grid rows from 1); without
  // a selection the only data row, else "请选择列表！". A deletion that
  // fails keeps the record in both lists and says so.
  DeleteResult DeleteSelected(const std::vector<int>& selectedRows);

  // A double click: the lowest selected data row's record opens (its trades,
  // curve, summary and daily curve read); false for no data row.
  bool OpenRecord(const std::vector<int>& selectedRows);
  // The opened record's row (-1: none) and details.
  int OpenedRow() const { return m_openedRow; }
  const EvaTradeRecordView& Details() const { return m_details; }
  EvaTradeRecordView& Details() { return m_details; }

  const std::vector<HisDataRecord>& FullList() const { return m_full; }
  const std::vector<HisDataRecord>& ShownList() const { return m_shown; }
  int RowCount() const { return static_cast<int>(m_shown.size()) + 1; }
  std::string CellText(int row, int column) const;

  // For tests: the day the period falls back to.
  void SetToday(std::string today) { m_today = std::move(today); }

 private:
  void DropDetails();
  static const std::string& OrAll(const std::vector<std::string>& box, const std::string& text);

  TradeDbClass m_db;
  std::vector<std::string> m_strategies, m_codes, m_cycles;
  std::vector<HisDataRecord> m_full, m_shown;
  EvaTradeRecordView m_details;
  int m_openedRow = -1;
  std::string m_today;
};
