// The quick order box's logic without Qt: the contract it keeps, the volume,
// the price type or typed price, the slippage, the three order keys' texts,
// the orders of 买多, 卖空 and 平仓 and the settings file "ThreeKeyCfg.json".
//
// Price types: 4 a typed price (both keys show it), 5 "排队价" (buy key the
// level-1 bid, sell key the ask), 6 "对手价" (buy the ask, sell the bid), 7
// "涨跌停价" (buy the limit-up, sell the limit-down price), 8 "最新价" (both
// the last price). The box starts with 6. A price the latest tick lacks (no
// tick yet, limits the exchange did not send) shows "--" on the key and in the
// limit texts; a key showing "--" orders nothing. No order leaves above the
// contract's largest order volume or outside the day's limit prices (the
// slippage included): OrderLimits_Refusal, the order panel's check too.
//
// The box reaches the trading core through OrderTradePort (orders pass the
// run-status guard of OrderRoute), the quotes, positions, playback state and
// contract tables through QuickOrderPort, and the user through
// QuickOrderPrompt. Window thread.
#pragma once

#include <string>
#include <vector>

#include "marketdata/quote_record.h"
#include "notelist/note_list_events.h"
#include "notelist/note_rows.h"
#include "logic/order_base.h"
#include "logic/order_route.h"
#include "quickorder/order_key_state.h"
#include "trading/trade_window.h"

// What the box asks of the terminal besides orders. Window thread.
class QuickOrderPort {
 public:
  virtual ~QuickOrderPort() = default;
  virtual QuoteRecord LastTick(const std::string& code) = 0;  // Trade_GetLastTick; zero when none
  // The trading core's position lines of held futures (the totals line left out).
  virtual std::vector<PositionStatistics> PositionLines() = 0;
  // The position row selected in the note list (no code when none).
  virtual PositionPick SelectedPosition() = 0;
  virtual bool PlaybackRunning() = 0;           // Pm_IsPlaybackRunning
  virtual ContractPair CurrentContract() = 0;   // the terminal's current contract ("" code when none)
  virtual ContractPair Resolve(const std::string& code) = 0;  // an alias to the real code and its name
  virtual void Subscribe(const std::string& code) = 0;
  virtual void Unsubscribe(const std::string& code) = 0;
};

// The box's message boxes (caption "温馨提示"). Window thread.
class QuickOrderPrompt {
 public:
  virtual ~QuickOrderPrompt() = default;
  virtual void Notice(const std::string& text) = 0;
  // OK and Cancel: true for OK.
  virtual bool Ask(const std::string& text) = 0;
};

// The settings the box keeps in "ThreeKeyCfg.json".
struct ThreeKeyCfg {
  std::string strEngCode;
  std::string strZnCode;
  std::string strPrice = "对手价";
  int nVol = 1;
  int nSlip = 1;
  bool bLock = false;
  bool operator==(const ThreeKeyCfg&) const = default;
};

// Reads the file; false (cfg unchanged) when it is missing or not a JSON
// object; a key it lacks keeps its value. Any thread.
bool ThreeKeyCfg_Read(const std::string& path, ThreeKeyCfg& cfg);
// Writes the file indented (a temporary file renamed into place); false when
// the write failed, the old file then stays whole. Any thread.
bool ThreeKeyCfg_Write(const std::string& path, const ThreeKeyCfg& cfg);

class QuickOrderModel {
 public:
  static constexpr int kTyped = 4;
  static constexpr int kQueue = 5;    // 排队价
  static constexpr int kCounter = 6;  // 对手价
  static constexpr int kLimit = 7;    // 涨跌停价
  static constexpr int kLast = 8;     // 最新价
  // The chooser's names, by index (message 15001/34).
  static const std::vector<std::string>& PriceTypeNames();
  // The type of a price text: a chooser name's type, else 4.
  static int PriceTypeOf(const std::string& text);

  // `cfgPath` the user's "ThreeKeyCfg.json" ("" keeps nothing).
  QuickOrderModel(OrderTradePort& trade, OrderClockPort& clock, QuickOrderPort& port, QuickOrderPrompt& prompt,
                  std::string cfgPath);

  // The start: the settings file; the terminal's current contract (with the
  // file's lock, volume, slippage and price) or, without one, "rbZL" with
  // volume 1, slippage 1 and "对手价"; resolved, subscribed, the keys priced.
  void DefaultSet();

  // The key prices from the price type (type 4: the price text) and the
  // latest tick; the keys' texts change only when they differ.
  void UpdatePrices();

  // A click of 买多 (17051), 卖空 (17052) or 平仓 (17053).
  void OnOrderKey(int id);

  // Contract changes: a picked contract (the picker; volume back to 1, a
  // typed price back to "对手价"), the terminal's current contract (SynCode)
  // and a list's pick (SynCodeHn: the volume takes the pick's hands). True
  // when the contract changed.
  bool SwitchContract(const ContractPair& picked);
  bool SynCode();
  bool SynCodeHn(const ContractPick& pick);

  // The edits: a typed price text (a number, or empty, makes the type 4), a
  // chooser's pick (15001/34 index, 35 volume), the up-downs (delta < 0 is the
  // up arrow), the volume's reset button.
  void SetPriceText(const std::string& text);
  void PickPriceType(int index);
  void PickVolume(int volume);
  void StepVolume(int delta);
  void StepSlippage(int delta);
  void StepPrice(int delta);
  void ResetVolume();
  void SetVolumeText(const std::string& text);
  void SetSlippageText(const std::string& text);
  void ToggleLock();

  // The settings file now (written at every settings change as well).
  bool SaveSettings() const;

  // What the box shows.
  const ContractPair& Contract() const { return m_contract; }
  bool Locked() const { return m_bLock; }
  int PriceType() const { return m_nPriceType; }
  const std::string& PriceText() const { return m_priceText; }
  const std::string& VolumeText() const { return m_volumeText; }
  const std::string& SlippageText() const { return m_slippageText; }
  std::string LimitUpText() const;
  std::string LimitDownText() const;
  OrderKeyState& BuyKey() { return m_buyKey; }
  OrderKeyState& SellKey() { return m_sellKey; }
  OrderKeyState& CloseKey() { return m_closeKey; }
  // Set by every change of the shown state; the window clears it after a repaint.
  bool TakeChanged();

 private:
  // The contract replaced and subscribed, the log lines "<function>:xf----------SubContract <step>" and
  // step + 1 around the subscription; false for an empty or the same code.
  bool ChangeContract(const ContractPair& picked, const char* function, int step);
  bool Switch(const ContractPair& picked, const char* function, int step);
  void LogSubscription(const char* function, int step);
  void TakeContractFacts();
  double BuyPrice(const QuoteRecord& q) const;
  double SellPrice(const QuoteRecord& q) const;
  void RevertToCounter();
  // OrderLimits_Refusal of an order of the box's contract (its largest order
  // volume, the latest tick's limit prices, the slippage it goes with).
  std::string LimitRefusal(int direction, long long volume, double price);
  // The ticks of slippage an order goes with: the typed ones, none at the
  // day's limit price (涨跌停价).
  long long SlippageTicks() const;
  // The order, unless LimitRefusal refuses it (told).
  void SendOrder(int direction, long long volume, double price);
  void ClosePosition();
  ThreeKeyCfg CurrentCfg() const;
  void SettingsChanged();

  OrderTradePort& m_trade;
  OrderClockPort& m_clock;
  QuickOrderPort& m_port;
  QuickOrderPrompt& m_prompt;
  std::string m_cfgPath;
  ThreeKeyCfg m_cfg;
  ContractPair m_contract;
  bool m_bLock = false;
  int m_nPriceType = kCounter;
  std::string m_priceText = "对手价";
  std::string m_volumeText = "1";
  std::string m_slippageText = "1";
  double m_dPriceTick = 1;
  int m_nPriceDigits = 0;
  QuoteRecord m_quote{};
  OrderKeyState m_buyKey{"3688", "买多"};
  OrderKeyState m_sellKey{"3688", "卖空"};
  OrderKeyState m_closeKey{"先开先平", "平仓"};
  bool m_changed = true;
  bool m_started = false;
};
