// The watched contracts of the floating window "盯盘模式" without widgets: one
// row a ticker contract (name, last price, change since the day's open), the
// cells' texts and colours, the window's height in rows, the picker's changes
// with their subscriptions, the double click's contract and the window's
// place in config/CareContractCfg.json.
//
// The rows are the object's own, under its lock: quotes arrive from the main
// window's watch worker, the window reads the cells on its own thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "ticker/ticker_lists.h"
#include "ui/contract_pick.h"

struct QuoteRecord;

struct WatchedRow {
  std::optional<double> change;  // last price − the day's open; none until both are known
  double price = 0;              // last price; 0 until the first quote
  std::string name;
  std::string code;
  bool operator==(const WatchedRow&) const = default;
};

struct WatchedCell {
  std::string text;
  gdi::COLORREF text_colour = 0;
  gdi::COLORREF background = 0;
};

class WatchedContractsModel {
 public:
  static constexpr gdi::COLORREF kText = gdi::RGB(235, 237, 236);
  static constexpr gdi::COLORREF kBackground = gdi::RGB(46, 46, 46);
  static constexpr gdi::COLORREF kHeader = gdi::RGB(76, 88, 112);
  static constexpr gdi::COLORREF kUp = gdi::RGB(255, 0, 0);
  static constexpr gdi::COLORREF kDown = gdi::RGB(0, 255, 0);

  struct Services {
    // The display name and code of a contract (the picker data's maps); "" when unknown.
    std::function<std::string(const std::string& code)> nameOf;
    std::function<std::string(const std::string& name)> codeOf;
    // The latest quote summary of a code: {last, the day's open}; nullopt when none.
    std::function<std::optional<std::pair<double, double>>(const std::string& code)> lastQuote;
    // The contract service knows the code (live: its record; empty: every code).
    std::function<bool(const std::string& code)> knownCode;
    // The price text with the contract's decimals (live: Quote_FormatLastPrice's
    // rule; empty: no decimals).
    std::function<std::string(const std::string& code, double price)> priceText;
    // The trading environment (0 is history playback; empty: 1).
    std::function<int()> tradeEnv;
    // The picker's subscriptions (live: the data service's; empty: none).
    TopCodeSubscriber subscriber;

    // knownCode, priceText and subscriber over the contract service and the
    // data service, as the program's composition gives them (the names, the
    // quotes and the environment stay empty). A model given none of them
    // reaches nothing outside itself.
    static Services Live();
  };

  explicit WatchedContractsModel(Services services);

  // The ticker lists' codes the contract service knows, in order, as rows.
  void Load();
  // A quote of a watched contract (any thread): its row updated, or appended.
  // False for a code without a name.
  bool OnQuote(const std::string& code, double last, double dayOpen);
  bool OnQuote(const QuoteRecord& quote);

  std::vector<WatchedRow> Rows() const;
  std::vector<std::string> Codes() const;
  // Row 0 the headers "合约", "价格", "涨跌"; row r the (r−1)-th contract: its
  // name, its price with its decimals, "↑"/"↓" and the change with two
  // decimals in red/green ("0.00" unchanged); rows past the end are empty.
  WatchedCell Cell(int row, int column) const;
  // The grid's rows shown: 11 for 1 to 10 grid rows (header included), 21 for
  // more than 21, the count in between.
  static int VisibleRows(int gridRows);

  // The picker's confirmed choice: subscriptions and the ticker lists as the
  // menu bar changes them; added codes get rows with their latest quote,
  // removed codes lose theirs, and without an added code every row whose name
  // is not chosen goes (an empty choice empties the window). False when the
  // lists could not be written.
  bool ApplyPicker(const std::vector<ContractNameCode>& pairs);

  // A double click on grid row `row` (the header is 0): the contract to show,
  // nullopt for the header, an unknown name or during history playback.
  std::optional<ContractNameCode> DoubleClick(int row) const;

 private:
  void AppendOrUpdate(const std::string& code, const std::string& name, double last, double dayOpen);

  Services m_services;
  mutable std::mutex m_lock;
  std::vector<WatchedRow> m_rows;
};

// The window's place (pixels in the main window's client area) in
// <install>/config/CareContractCfg.json: "pos_bottom", "pos_left",
// "pos_right", "pos_top". Saving replaces the file through a temporary file
// (false with a log line when it failed); loading gives nullopt for a missing,
// unreadable or empty rectangle.
bool WatchedContracts_SavePlace(const gdi::RECT& place);
std::optional<gdi::RECT> WatchedContracts_LoadPlace();
