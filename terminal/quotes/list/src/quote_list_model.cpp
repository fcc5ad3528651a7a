// Rows, quotes and the row formatter of the quote list.
#include "list/quote_list_model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <algorithm>

#include "foundation/timeutil.h"
#include "marketdata/contracts.h"
#include "list/market_groups.h"
#include "list/user_sel.h"

namespace {

// Forwards each lookup to the static functions of CFuturesInstrumentInfo and holds no state, so a
// single shared object serves every caller of QuoteList_DefaultSource. Going through the interface
// lets a model run on another source, as the tests do with their fixture.
class ServiceSource : public QuoteContractSource {
 public:
  void GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const override {
    CFuturesInstrumentInfo::GetCodeInfo(code, info);
  }
  bool IsMainContract(const std::string& code) const override {
    return CFuturesInstrumentInfo::IsMainContract(code);
  }
  std::vector<HqExchangeGroup> GetHqListData() const override { return CFuturesInstrumentInfo::GetHqListData(); }
};

std::string Price(double value, int decimals) {
  char buf[64];
  // A negative number of decimals counts as 0, so 3498 with -1 gives "3498"; printf would
  // otherwise take a negative precision as none given and print six decimals. snprintf cuts the
  // text at 63 characters.
  std::snprintf(buf, sizeof buf, "%0.*f", decimals < 0 ? 0 : decimals, value);
  return buf;
}

std::string Count(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", value);
  return buf;
}

// The text of a price or figure that is not known.
constexpr const char* kNoValue = "--";

// The integer part of an open interest; 0 for a value no integer holds.
long long WholeInterest(double value) {
  // The test is negated so that NaN, for which no comparison holds, also gives 0. The bound lies
  // just below 2^63 (about 9.22e18), past which the cast would be undefined.
  if (!(std::fabs(value) < 9.0e18)) return 0;
  return static_cast<long long>(value);
}

}  // namespace

const QuoteContractSource& QuoteList_DefaultSource() {
  // Built on the first call and kept until the program ends, so models may hold on to the
  // reference.
  static const ServiceSource source;
  return source;
}

// The order here is the column order of the list: entry i belongs to cell i of the array FormatRow
// builds, so a column added, moved or removed here needs the same change there.
const std::array<QuoteListColumn, kQuoteListColumns>& QuoteList_Columns() {
  static const std::array<QuoteListColumn, kQuoteListColumns> columns{{
      {"", 25},        {"序号", 40},     {"合约名称", 130}, {"合约代码", 80}, {"最新", 70},   {"买量", 70},
      {"买价", 70},    {"卖价", 70},     {"卖量", 70},      {"成交量", 70},   {"涨跌", 70},   {"涨跌%", 70},
      {"持仓量", 70},  {"日增仓", 70},   {"最高", 70},      {"最低", 70},     {"开盘", 70},   {"前收", 70},
      {"报价单位", 125}, {"交易单位", 130}, {"摘牌日", 85},  {"交易所", 65},   {"更新时间", 75},
  }};
  return columns;
}

std::string QuoteList_CellText(const std::string& text) {
  // Byte offsets of the code points; a continuation byte starts none.
  std::size_t points = 0, cut = text.size();
  // Counts code points and notes the byte where the 16th begins, so the cut cannot split a UTF-8
  // character. A name of 18 characters stays whole, while one of 21 is cut to its first 15.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (points == 15) cut = i;
    ++points;
  }
  return points > 20 ? text.substr(0, cut) : text;
}

// Pure function of its arguments: it takes no lock, and QuoteListModel::FormatRow calls it while
// holding the model's. The direction of the last price against the previous settlement is worked
// out once and then colours the price cells too.
QuoteRowCells FormatRow(const QuoteListRow& row, int index, const QuotationColors& c) {
  const QuoteRecord& q = row.quote;
  const double last = q.close, ref = q.preSettlement;
  // A price of 0 is no price: the contract has had no quote (or no trade, or
  // no previous settlement) yet. Without both the last price and the
  // reference the row has no direction and its change is unknown.
  const bool compares = !quotefeed::IsNoPrice(last) && !quotefeed::IsNoPrice(ref);
  std::uint32_t priceColour = c.m_text2;
  const char* marker = "↓";
  if (!compares) {
    priceColour = c.m_text1;
    marker = "";
  } else if (last >= ref) {
    priceColour = c.m_up;
    marker = "↑";
  } else if (ref > last) {
    priceColour = c.m_dowm;
  }
  const int d = row.nDecimal;
  const QuoteCell none{kNoValue, c.m_text1};
  // Bid, ask, high, low and open take the colour of the row's direction, not of their own
  // comparison with the reference: in a rising row a low under the reference still has the rising
  // colour.
  const auto price = [&](double value) {
    return quotefeed::IsNoPrice(value) ? none : QuoteCell{Price(value, d), priceColour};
  };
  QuoteCell change = none, percent = none;
  // Only here is ref known to be a price, which keeps the division away from a zero reference. A
  // last price of 3888 over 3500 with no decimals gives "388" and "11.09%".
  if (compares) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.2f%%", (last - ref) / ref * 100);
    change = {Price(last - ref, d), priceColour};
    percent = {buf, priceColour};
  }
  // An interest of 1876543 after 1880000 gives "-3457". A previous interest of 0 counts as
  // unknown, since the difference would then show the whole open interest as one day's change.
  const QuoteCell dayInterest = quotefeed::IsNoPrice(ref) || q.preInterest == 0
                                    ? none
                                    : QuoteCell{std::to_string(WholeInterest(q.interest) - q.preInterest), c.m_text1};
  // Cells stand in the order of QuoteList_Columns. Volumes have no unknown form, so a row without
  // a quote shows "0" there and "--" for its prices. The exchange code is read with strnlen
  // because it may fill its array without a terminating zero.
  QuoteRowCells cells{{
      {marker, priceColour},
      {std::to_string(index + 1), c.m_text1},
      {row.strZnCode + (row.bIsMain ? "(主)" : ""), c.m_text1},
      {row.csEnCode, c.m_text1},
      price(last),
      {Count(q.bidVolume[0]), c.m_text1},
      price(q.bidPrice[0]),
      price(q.askPrice[0]),
      {Count(q.askVolume[0]), c.m_text1},
      {Count(q.volume), c.m_text1},
      change,
      percent,
      {Count(q.interest), c.m_text1},
      dayInterest,
      price(q.high),
      price(q.low),
      price(q.open),
      {quotefeed::IsNoPrice(q.preClose) ? kNoValue : Price(q.preClose, d), c.m_text2},
      {row.csPriceUnit, c.m_text1},
      {row.csTradeUnit, c.m_text1},
      {row.csDelistDate, c.m_text1},
      {std::string(q.exchangeCode, strnlen(q.exchangeCode, sizeof q.exchangeCode)), c.m_text1},
      {Time_TimeToString(static_cast<TimeValue>(q.tradeTime), 2), c.m_text1},
  }};
  // Shortening comes last and covers the whole row, so the suffix of a main contract counts
  // towards the length of its name.
  for (QuoteCell& cell : cells) cell.text = QuoteList_CellText(cell.text);
  return cells;
}

QuoteListModel::QuoteListModel(const QuoteContractSource& source) : m_source(source) {}

// Returns false for an empty code or one that already has a row. The contract's details are looked
// up once, here, and kept in the row; the source is called without the lock, so a slow lookup does
// not hold up quotes or painting.
bool QuoteListModel::AddContract(const std::string& code) {
  if (code.empty()) return false;
  {
    std::lock_guard guard(m_lock);
    if (m_index.count(code)) return false;
  }
  InstrumentDetailInfo info;
  m_source.GetCodeInfo(code, info);
  QuoteListRow row;
  row.strEnCode = code;
  row.csEnCode = code;
  row.strZnCode = info.strInstrumentNameCh;
  row.csVarietyName = info.strInstrumentCh;
  row.nDecimal = info.nReserveNum;
  row.bIsMain = m_source.IsMainContract(code);
  row.csPriceUnit = info.strPriceUnit;
  row.csTradeUnit = info.strTradeUnit;
  row.csListDate = info.strTradeStartTime;
  row.csDelistDate = info.strTradeEndTime;
  std::lock_guard guard(m_lock);
  // The size before the push is the position the new row will get, so this line has to come before
  // push_back.
  m_index.emplace(code, m_vecRows.size());
  m_vecRows.push_back(std::move(row));
  return true;
}

// Also returns true when the code has no row: the result says that the contract is gone, not that
// something was removed.
bool QuoteListModel::RemoveContract(const std::string& code) {
  std::lock_guard guard(m_lock);
  const auto found = m_index.find(code);
  if (found == m_index.end()) return true;
  const std::size_t at = found->second;
  m_index.erase(found);
  m_vecRows.erase(m_vecRows.begin() + static_cast<std::ptrdiff_t>(at));
  // Rows behind the gap have moved up by one, so their index entries are rewritten. Otherwise
  // UpdateQuote would store quotes in the wrong row.
  for (std::size_t i = at; i < m_vecRows.size(); ++i) m_index[m_vecRows[i].strEnCode] = i;
  return true;
}

// Replaces the row's whole quote. A quote for a code without a row is dropped and not counted, so
// QuotesTaken counts accepted quotes only.
bool QuoteListModel::UpdateQuote(const QuoteRecord& quote) {
  const std::string code(quotefeed::InstrumentCode(quote));
  std::lock_guard guard(m_lock);
  const auto found = m_index.find(code);
  if (found == m_index.end()) return false;
  m_vecRows[found->second].quote = quote;
  ++m_nQuotesTaken;
  return true;
}

std::int64_t QuoteListModel::QuotesTaken() const {
  std::lock_guard guard(m_lock);
  return m_nQuotesTaken;
}

// The count of quotes starts again with the rows, but m_bIsUserSel stays as it is;
// ReplaceWithChoice relies on that.
void QuoteListModel::Clear() {
  std::lock_guard guard(m_lock);
  m_vecRows.clear();
  m_index.clear();
  m_nQuotesTaken = 0;
}

std::size_t QuoteListModel::RowCount() const {
  std::lock_guard guard(m_lock);
  return m_vecRows.size();
}

// Returns a copy in row order, so callers can walk it while they change the model, as RemoveRange
// does.
std::vector<std::string> QuoteListModel::Codes() const {
  std::lock_guard guard(m_lock);
  std::vector<std::string> codes;
  codes.reserve(m_vecRows.size());
  for (const QuoteListRow& row : m_vecRows) codes.push_back(row.strEnCode);
  return codes;
}

int QuoteListModel::IndexOf(const std::string& code) const {
  std::lock_guard guard(m_lock);
  const auto found = m_index.find(code);
  return found == m_index.end() ? -1 : static_cast<int>(found->second);
}

bool QuoteListModel::GetRow(std::size_t i, QuoteListRow& out) const {
  std::lock_guard guard(m_lock);
  if (i >= m_vecRows.size()) return false;
  out = m_vecRows[i];
  return true;
}

bool QuoteListModel::FormatRow(std::size_t i, const QuotationColors& colours, QuoteRowCells& out) const {
  std::lock_guard guard(m_lock);
  if (i >= m_vecRows.size()) return false;
  // The leading :: is needed because the member of the same name hides the free function.
  out = ::FormatRow(m_vecRows[i], static_cast<int>(i), colours);
  return true;
}

bool QuoteListModel::ShowGroup(const std::string& group, const MarketGroups& groups,
                               const SubscribeListCodes& subscribe) {
  if (group == "自选") m_bIsUserSel = true;
  if (!MarketGroups::IsGroup(group)) return false;
  // Contracts are added to the rows already there, and those present keep their place and quote.
  // ShowProduct, by contrast, clears the list first.
  for (const std::string& code : groups.Codes(group)) AddContract(code);
  if (subscribe) subscribe(Codes());
  return true;
}

bool QuoteListModel::ShowProduct(const std::string& product, const MarketGroups& groups,
                                 const SubscribeListCodes& subscribe) {
  const std::vector<std::string> codes = groups.ProductCodes(product);
  // An unknown or empty product leaves the old rows and their subscription untouched.
  if (codes.empty()) return false;
  Clear();
  m_bIsUserSel = false;
  for (const std::string& code : codes) AddContract(code);
  if (subscribe) subscribe(Codes());
  return true;
}

void QuoteListModel::ReplaceWithChoice(const std::vector<std::pair<std::string, std::string>>& chosen,
                                       const SubscribeListCodes& subscribe) {
  // When the list shows the watch list, the choice becomes the new watch list and is saved; in
  // other lists only the rows change.
  if (m_bIsUserSel) {
    std::vector<std::string> codes;
    for (const auto& [name, code] : chosen) codes.push_back(code);
    UserSel_Set(codes);
    UserSel_Save();
  }
  Clear();
  for (const auto& [name, code] : chosen) AddContract(code);
  if (subscribe) subscribe(Codes());
}

void QuoteListModel::AddRangeToWatchList(int first, int last) const {
  const std::vector<std::string> codes = Codes();
  // Both ends are inclusive and are clamped to the rows, and the file is written once after the
  // loop.
  for (int r = std::max(first, 0); r <= last && r < static_cast<int>(codes.size()); ++r) UserSel_Add(codes[r]);
  UserSel_Save();
}

void QuoteListModel::RemoveRange(int first, int last) {
  const std::vector<std::string> codes = Codes();
  // Works on the codes copied above, so removals cannot shift the rows still to be handled. An
  // empty list starts at -1 and skips the loop.
  for (int r = std::min(last, static_cast<int>(codes.size()) - 1); r >= first && r >= 0; --r) {
    if (m_bIsUserSel) UserSel_Remove(codes[r]);
    RemoveContract(codes[r]);
  }
  if (m_bIsUserSel) UserSel_Save();
}

bool QuoteListCells::Resize(std::size_t rows) {
  if (rows == m_cells.size()) return false;
  // Old texts are dropped even for rows that remain, so the next Refresh compares against blank
  // cells and reports those that have content.
  m_cells.assign(rows, QuoteRowCells{});
  return true;
}

// Formats the rows from first to last, both inclusive, and lists in changed just the cells that
// differ from what was kept. The result tells whether a row was formatted, so it can be true with
// nothing changed.
bool QuoteListCells::Refresh(const QuoteListModel& model, int first, int last, const QuotationColors& colours,
                             std::vector<QuoteCellPos>& changed) {
  changed.clear();
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(m_cells.size()) - 1);
  bool any = false;
  for (int i = first; i <= last; ++i) {
    // The model may have lost rows since Resize; the first missing one ends the pass.
    if (!model.FormatRow(static_cast<std::size_t>(i), colours, m_scratch)) break;
    any = true;
    QuoteRowCells& kept = m_cells[i];
    for (int c = 0; c < kQuoteListColumns; ++c) {
      if (kept[c] == m_scratch[c]) continue;
      // Moving out of the scratch row is fine because the next FormatRow assigns it anew.
      kept[c] = std::move(m_scratch[c]);
      changed.push_back({i, c});
    }
  }
  return any;
}
