// The order marks store: the positions and working orders that the charts
// draw as horizontal lines, one entry per contract, for the whole process.
//
// The draw-line order worker fills it from the trading side (condition-order
// lines added and removed, position lines set); the window thread finds the
// entry of a chart's contract on every paint and keeps a pointer to it
// between paints. Entries are never removed and live in map nodes, so an
// entry's address stays valid for the life of the store.
//
// One lock guards the store. Every operation below takes it; the window
// thread holds it (Lock()) while it looks an entry up and while it reads or
// changes the lines of an entry it points at. Find/FindOrAdd take the held
// lock as proof.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One order or position drawn as a line on the chart.
struct DrawOrderLine {
  int kind = 0;          // DrawOrderLineKind
  double price = 0;
  int volume = 0;        // lots
  bool active = false;   // the condition behind the line runs; cleared while the user drags it
  // Identity of the line: the creation time in seconds for a freshly drawn
  // line, later the order reference of its condition order; the key for removal.
  int id = 0;
  std::string code;      // contract code
  int chaseTicks = 2;    // price ticks added when the order is sent
  bool operator==(const DrawOrderLine&) const = default;
};

enum DrawOrderLineKind : int {
  kLineLongPosition = 0,
  kLineShortPosition = 1,
  kLineBuy = 2,
  kLineSell = 3,
  kLineLongTakeProfit = 4,
  kLineLongStopLoss = 5,
  kLineShortTakeProfit = 6,
  kLineShortStopLoss = 7,
  kLineWarning = 8,
  kLineClose = 10,        // resolved to 11 or 12 by the positions held
  kLineCloseLong = 11,
  kLineCloseShort = 12,
  kLineReverse = 13,      // resolved to 14 or 15 by the positions held
  kLineLongToShort = 14,
  kLineShortToLong = 15,
};

// The printf format of a line's text (arguments: volume, the price's text
// OrderMarkPriceText gives), as the chart shows it; "" for kinds without a text.
const char* DrawOrderLineFormat(int kind);
// A price as the chart's order texts show it: one decimal ("3980.0"), more
// where the price has them ("560.02", "98.005"; at most four).
std::string OrderMarkPriceText(double price);
// The text itself, e.g. "买1手 3980.5".
std::string DrawOrderLineText(const DrawOrderLine& line);

// A working order of the replay program's own matching, shown on its charts.
enum EntrustMarkKind : int {
  kEntrustOpenLong = 16,
  kEntrustOpenShort = 17,
  kEntrustCloseLong = 18,
  kEntrustCloseShort = 19,
};
struct EntrustMark {
  int kind = kEntrustOpenLong;  // EntrustMarkKind
  double price = 0;
  int volume = 0;
  bool operator==(const EntrustMark&) const = default;
};

// The store's value for one contract.
struct OrderMarkEntry {
  std::string strCode;
  DrawOrderLine longLine;   // kind 0; drawn while its volume is not 0
  DrawOrderLine shortLine;  // kind 1; drawn while its volume is not 0
  std::vector<DrawOrderLine> arryDraworderdata;  // working order lines, in the order added
  std::vector<EntrustMark> arryEntrust;  // the replay program's working orders (kinds 16..19)
};

class DRAWORDREALTIME {
 public:
  using Held = std::unique_lock<std::mutex>;

  DRAWORDREALTIME() = default;
  DRAWORDREALTIME(const DRAWORDREALTIME&) = delete;
  DRAWORDREALTIME& operator=(const DRAWORDREALTIME&) = delete;

  // The process-wide store, empty at start.
  static DRAWORDREALTIME& Instance();

  // Kind 0 replaces the entry's long line, kind 1 the short line, any other
  // kind appends a copy to the entry's lines; the entry is created when
  // missing. Lines of kind 2 and up with a volume are logged. Always true.
  bool addCondition(DrawOrderLine line);
  // Removes the first line of the contract whose id matches; false when none
  // matched or the contract has no entry.
  bool delCondition(std::string code, int id);
  // Empties the contract's lines; false when the contract has no entry.
  bool clearCondition(std::string code);
  // Empties the lines of every entry and zeroes the price and volume of both
  // position lines; the entries stay. Always true.
  bool clearAll();
  // Sets both position lines of the contract (entry created when missing);
  // each position with a volume is logged. Always true.
  bool eventTurnover(std::string code, int longVolume, int shortVolume, double longPrice,
                     double shortPrice);

  // The store's lock, for the window thread's lookups and line changes.
  Held Lock();
  // The entry of a contract, or null. The lock must be held.
  OrderMarkEntry* Find(const std::string& code, const Held& held);
  // The entry of a contract, created empty when missing. The lock must be held.
  OrderMarkEntry& FindOrAdd(const std::string& code, const Held& held, bool* created = nullptr);

 private:
  void CheckHeld(const Held& held) const;
  OrderMarkEntry& Entry(const std::string& code, bool& created);

  std::mutex m_lock;
  std::map<std::string, OrderMarkEntry> m_entries;
};
