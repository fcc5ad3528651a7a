// The quote list's rows without widgets: one row per contract (unique by
// code, found through a code → index map), the latest quote of each, and the
// formatting of a row into its 23 cell texts and colours.
//
// Threads: UpdateQuote may be called from any thread (the list-data worker);
// everything else runs on the window thread. One lock per list guards the
// rows: it is held for the copy of one quote and for the formatting of one
// row, so a refresh never sees a half-copied quote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"
#include "marketdata/quotelist.h"

// One contract of a list.
struct QuoteListRow {
  std::string strEnCode;      // contract code, the row's key
  std::string strZnCode;      // display name
  std::string csEnCode;       // the code again, shown in 合约代码
  std::string csVarietyName;  // variety (product) name
  int nDecimal = 0;           // decimals of the contract's prices
  bool bIsMain = false;       // the dominant contract of its product
  std::string csPriceUnit;
  std::string csTradeUnit;
  std::string csListDate;  // kept, not shown
  std::string csDelistDate;
  QuoteRecord quote{};  // all zero until the first quote
};

// The colours every quote list shares (Windows byte order, 0x00BBGGRR).
struct QuotationColors {
  std::uint32_t m_bk = 0;        // background of the grid and every cell
  std::uint32_t m_gridRect = 0;  // the line under the header row
  std::uint32_t m_up = 0;        // prices at or above the reference
  std::uint32_t m_dowm = 0;      // prices below the reference
  std::uint32_t m_text1 = 0;     // the plain cells
  std::uint32_t m_text2 = 0;     // 前收
  std::uint32_t m_selRow = 0;    // background of selected rows
  std::uint32_t m_header = 0;    // text of the header row
  bool operator==(const QuotationColors&) const = default;
};

inline constexpr int kQuoteListColumns = 23;

// The column headers (column 0 is empty) and their widths in pixels.
struct QuoteListColumn {
  const char* header;
  int width;
};
const std::array<QuoteListColumn, kQuoteListColumns>& QuoteList_Columns();

// One formatted cell.
struct QuoteCell {
  std::string text;
  std::uint32_t colour = 0;
  bool operator==(const QuoteCell&) const = default;
};
using QuoteRowCells = std::array<QuoteCell, kQuoteListColumns>;

// The text a cell shows: a text longer than 20 characters (UTF-8 code
// points) keeps its first 15. Any thread; no errors.
std::string QuoteList_CellText(const std::string& text);

// Formats row `index` (0-based, shown as index + 1 in 序号) into its 23
// cells with the given colours; the cell texts already cut by
// QuoteList_CellText. A price below 0.0001 is no price and shows "--" in
// the plain colour; without a last price or a reference price (the previous
// settlement) the row has no marker, its prices the plain colour and 涨跌 and
// 涨跌% "--"; 日增仓 is "--" without the reference or the previous open
// interest. Any thread; no errors (numbers that do not compare give the 前收
// colour and "↓").
QuoteRowCells FormatRow(const QuoteListRow& row, int index, const QuotationColors& colours);

// What a list asks of the contract information service. The default one is
// CFuturesInstrumentInfo; tests give a fixture.
class QuoteContractSource {
 public:
  virtual ~QuoteContractSource() = default;
  // Fills `info` for a code (an unknown code leaves it as it is).
  virtual void GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const = 0;
  virtual bool IsMainContract(const std::string& code) const = 0;
  // The market list (exchanges, products, contracts, main entries).
  virtual std::vector<HqExchangeGroup> GetHqListData() const = 0;
};
const QuoteContractSource& QuoteList_DefaultSource();

// The callback that replaces the terminal's quote-list subscription
// (LogicClass::Logic_SubscribeListCodes in the terminal).
using SubscribeListCodes = std::function<void(const std::vector<std::string>&)>;

class MarketGroups;

class QuoteListModel {
 public:
  explicit QuoteListModel(const QuoteContractSource& source = QuoteList_DefaultSource());
  QuoteListModel(const QuoteListModel&) = delete;
  QuoteListModel& operator=(const QuoteListModel&) = delete;

  // Appends a row for the code from the contract information (an unknown
  // code gets a row of empty texts and 0 decimals). An empty code or one
  // already shown changes nothing: false. Window thread.
  bool AddContract(const std::string& code);
  // Erases the code's row (later rows move up); a code without a row changes
  // nothing. Always true. Window thread.
  bool RemoveContract(const std::string& code);
  // Copies the whole quote into the row of its instrument code; false when
  // no row has that code. Any thread.
  bool UpdateQuote(const QuoteRecord& quote);
  // The quotes the rows took (UpdateQuote true) since the list got its rows:
  // Clear starts the count again. Any thread.
  std::int64_t QuotesTaken() const;
  // Destroys every row. Window thread.
  void Clear();

  std::size_t RowCount() const;
  // The codes of all rows in display order.
  std::vector<std::string> Codes() const;
  // The row's index, -1 when no row has the code.
  int IndexOf(const std::string& code) const;
  // A copy of row i; false when i is outside the rows.
  bool GetRow(std::size_t i, QuoteListRow& out) const;
  // Formats row i under the lock; false (cells untouched) outside the rows.
  bool FormatRow(std::size_t i, const QuotationColors& colours, QuoteRowCells& out) const;

  // Fills the empty list with a market group (MarketGroups::Codes, empty
  // and repeated codes dropped) and hands the row codes to `subscribe`.
  // "自选" marks the list as showing the watch list. A name that is no group
  // changes nothing and does not call `subscribe`: false. Window thread.
  bool ShowGroup(const std::string& group, const MarketGroups& groups, const SubscribeListCodes& subscribe);
  // The list shows the watch list (set only by ShowGroup("自选")).
  bool IsUserSel() const { return m_bIsUserSel; }
  // The rows become one product's contracts (MarketGroups::ProductCodes,
  // repeats dropped), no longer the watch list, and their codes go to
  // `subscribe`. A name no product has changes nothing: false. Window thread.
  bool ShowProduct(const std::string& product, const MarketGroups& groups, const SubscribeListCodes& subscribe);

  // 选择合约 confirmed with (name, code) pairs: the watch list becomes the
  // codes (and is saved) when the list shows it; the rows become the codes
  // (repeats dropped) and their codes go to `subscribe`. Window thread.
  void ReplaceWithChoice(const std::vector<std::pair<std::string, std::string>>& chosen,
                         const SubscribeListCodes& subscribe);
  // 加入自选 on the 0-based rows first..last (clamped to the rows): each
  // code joins the watch list, which is then saved, also when none joined.
  void AddRangeToWatchList(int first, int last) const;
  // 删除合约 on the 0-based rows first..last, last first; on the watch list
  // the codes also leave it and it is saved. Window thread.
  void RemoveRange(int first, int last);

 private:
  const QuoteContractSource& m_source;
  mutable std::mutex m_lock;
  std::vector<QuoteListRow> m_vecRows;
  std::unordered_map<std::string, std::size_t> m_index;  // code → row
  std::int64_t m_nQuotesTaken = 0;                        // under m_lock
  bool m_bIsUserSel = false;
};

// One cell of a list's table: row and column, both 0-based.
struct QuoteCellPos {
  int row = 0;
  int column = 0;
  bool operator==(const QuoteCellPos&) const = default;
};

// The cells a list shows, kept between refreshes: a refresh formats rows
// again and answers the cells whose text or colour it changed, so that the
// view repaints only those. Rows never formatted hold empty cells. Window
// thread (the model's lock is taken row by row).
class QuoteListCells {
 public:
  // Holds `rows` rows, every cell empty again when the count changes.
  // Whether it changed.
  bool Resize(std::size_t rows);
  std::size_t RowCount() const { return m_cells.size(); }
  // The cell; row and column within the table.
  const QuoteCell& Cell(int row, int column) const { return m_cells[row][column]; }
  // Formats rows first..last of `model` (clamped to the rows held and the
  // model's) with `colours`; the cells that changed, row by row, left to
  // right, go to `changed` (cleared first). False when no row was in range.
  bool Refresh(const QuoteListModel& model, int first, int last, const QuotationColors& colours,
               std::vector<QuoteCellPos>& changed);

 private:
  std::vector<QuoteRowCells> m_cells;
  QuoteRowCells m_scratch;
};
