// What every order window shares, without Qt: the contract it keeps, the
// inputs it hands to the window of another kind, the input checks, the
// price helpers (stepping by ticks, the last price, the two price buttons)
// and the rule by which it follows a contract chosen elsewhere.
// Plain values; any thread (the windows call them on the window thread).
#pragma once

#include <optional>
#include <string>

#include "formula/public.h"
#include "tradeapi/records.h"

// The contract of an order window: code and name.
struct ContractPair {
  std::string code;
  std::string name;
};

// The inputs of an order window, handed to the window of another kind.
struct OrderDlgState {
  bool valid = false;
  std::string code;
  std::string name;
  bool contractLocked = false;
  int volume = 1;
  bool volumeLocked = false;
  int automaticSelection = 0;
  int returnKind = 0;  // 0 the order panel, 9 semi-automatic, 10 automatic
  std::string slippageText;
  int volumeMode = 1;  // order panel: 1 hands, 2 from an amount of money
  bool hedge = false;
  std::string amountText;
  bool limitEnabled = false;
  std::string limitText;
};

// A text read as a signed integer the way the windows read their edits:
// leading blanks, a sign and digits; anything else reads 0.
int OrderText_ToInt(const std::string& text);
// The same without cutting: beyond the range of long long the value stays at
// that range's end, so a typed number too large for an int never passes a
// bound an int can hold (0 for no number).
long long OrderText_ToWide(const std::string& text);
// A text read as a number (0 for no number).
double OrderText_ToDouble(const std::string& text);
// A price with `digits` decimals ("3715", "0.30").
std::string OrderText_Price(double price, int digits);

class OrderInputCheck {
 public:
  // Fills code, name and slippage ticks (`addPrice`) of `tv` from the
  // contract and the edits' texts; the refusal text, or "" when the order
  // may go on: "请选择交易合约！" without a code, "请输入合约手数！" for a
  // volume that is not a positive number. `tv.vol` takes the volume.
  static std::string Check(TradeVar& tv, const ContractPair& contract, const std::string& volumeText,
                           const std::string& slippageText);
};

class PriceStepper {
 public:
  PriceStepper(double tick, int digits) : m_tick(tick), m_digits(digits) {}
  // The price edit's text after one click of its up-down: `delta` > 0 one
  // tick up, < 0 one tick down, 0 nothing. A price between grid points
  // moves to the next grid point in the click's direction; a result below
  // 0 is 0 (`ladderStep`: then one tick). A tick finer than the shown
  // decimals moves by the raw tick, unsnapped. The price is scaled to
  // whole units of the last decimal by rounding, so 0.29 is 29 units.
  std::string StepPrice(const std::string& text, int delta, bool ladderStep = false) const;
  // The amount edit's text after one click of its up-down: the up arrow
  // (`up`) adds one tick to the amount, the down arrow takes one off, never
  // below 0; no grid: 1000.5 with a tick of 1 goes to 1001.5. Written with
  // the shown decimals.
  std::string StepAmount(const std::string& text, bool up) const;
  // The text of a price edit after FillLastPrice: the last price (the
  // cache's `close`, else `quoteClose`) when the edit is empty or reads
  // "市价"; nullopt leaves the edit alone.
  std::optional<std::string> FillLastPrice(const std::string& text, double cacheClose, double quoteClose) const;
  // The two price buttons' texts from the latest quote: without a contract
  // "0.0 买入"/"0.0 卖出"; a non-zero ask (bid) "<ask> 买入" ("<bid> 卖出");
  // a zero price keeps the button's current text.
  void ButtonTexts(bool hasContract, double ask, double bid, std::string& buyText, std::string& sellText) const;

  double Tick() const { return m_tick; }
  int Digits() const { return m_digits; }

 private:
  double m_tick;
  int m_digits;
};

class ContractFollow {
 public:
  // The code a window switches to when `picked` was chosen elsewhere, or
  // nullopt when it stays: a locked window, or the same code as `current`
  // (compared before any mapping). Outside history playback the picked
  // code becomes `original(picked)` (an alias becomes the real contract).
  template <class Original>
  static std::optional<std::string> Follow(bool locked, const std::string& current, const std::string& picked,
                                           bool playback, Original&& original) {
    if (locked || picked == current) return std::nullopt;
    return playback ? picked : std::string(original(picked));
  }
};

// The contract input of an order window in the trading environment: in
// history playback the chooser is disabled and the lock shows the grey lock
// (316); otherwise enabled with the open padlock (6006). The closed padlock
// is 6003.
struct ContractInput {
  bool chooserEnabled = true;
  int lockBitmap = 6006;
};
inline constexpr int kBitmapLockOpen = 6006;
inline constexpr int kBitmapLockClosed = 6003;
inline constexpr int kBitmapLockGrey = 316;
ContractInput OrderWindow_ContractInput(bool playback);

// Whether a new selection of the order panel's kind combo replaces the
// panel: every entry but none (-1) and the panel's own kind 0.
bool OrderPanel_SwitchesKind(int selection);

// The order panel's opening contract and locks. In history playback the
// playback's contract (its name from `playbackName`, else the given one),
// locked, with the chooser disabled; otherwise the request's contract
// (aliases already resolved) with the chooser enabled and unlocked.
struct PanelOpening {
  ContractPair contract;
  bool contractLocked = false;
  bool chooserEnabled = true;
  int lockBitmap = kBitmapLockOpen;
  bool subscribe = true;  // playback supplies its own quotes
};
PanelOpening OrderPanel_Opening(bool playback, const ContractPair& requested, const std::string& playbackCode,
                                const std::string& playbackName);

// The up-down ranges of the panel's edits.
inline constexpr int kPanelVolumeMin = 1, kPanelVolumeMax = 10000;
inline constexpr int kPanelSlippageMin = 0, kPanelSlippageMax = 10000;

// The largest volume of one order where the contract's own is unknown.
inline constexpr int kDefaultMaxOrderVolume = 1000;
// The most ticks of slippage an order takes, either way (the panel's up-down range).
inline constexpr int kMaxSlippageTicks = kPanelSlippageMax;

// What bounds one order of a contract: no exchange takes more lots than its
// largest order volume, nor a price outside the day's limit prices.
struct OrderLimits {
  int maxVolume = kDefaultMaxOrderVolume;
  double upperLimit = 0;  // the day's limit-up price; 0 when unknown (not checked)
  double lowerLimit = 0;  // the day's limit-down price; 0 when unknown
  double tick = 0;        // the price step one tick of slippage moves
  int digits = 0;         // the decimals of the prices in the messages

  // `listedMaxVolume` the contract information's largest (limit) order
  // volume, 0 or less when unknown (then kDefaultMaxOrderVolume); limit
  // prices that are no price (0, or not a finite price) are unknown.
  static OrderLimits Of(int listedMaxVolume, double upperLimit, double lowerLimit, double tick, int digits);
};

// The one check of an order's size and price that the quick order box and
// the order panel make before it leaves: "" when it may go, else the text to
// show, naming the limit: a volume above maxVolume ("下单手数不能超过N手！"), a
// slippage of more than kMaxSlippageTicks either way ("滑点不能超过N跳！"), the
// price moved by the slippage (up for a buy, down for a sell: `direction` 1
// 开空 or 4 平多) above the
// limit-up price ("下单价格P高于涨停价U，不能下单！") or below the limit-down price
// ("下单价格P低于跌停价L，不能下单！"). The limits themselves pass. `volume` and
// `slippageTicks` as typed, uncut (OrderText_ToWide). Any thread.
std::string OrderLimits_Refusal(const OrderLimits& limits, int direction, long long volume, long long slippageTicks,
                                double price);
