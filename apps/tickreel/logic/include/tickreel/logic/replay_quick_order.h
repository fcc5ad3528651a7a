// The quick order panel's rules without widgets (CTradeOrderDlg is their
// window): the chosen contract, lot or capital mode, the boxes' texts as the
// user types them, the six button texts, and the orders (buy, sell, close
// first-in-first-out, close all) handed to the trading core. Prices come from
// the replay's last tick of the contract, or the stored quote of the data
// server while the replay has none. Window thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/public.h"
#include "marketdata/quote_record.h"
#include "tradeapi/records.h"

inline constexpr const char* kQuickTextPickContract = "请选择交易合约！";
inline constexpr const char* kQuickTextNoLots = "请输入交易手数！";
inline constexpr const char* kQuickTextNotTradeTime = "此合约不在交易时间内，不能交易！";
inline constexpr const char* kQuickTextZeroPrice = "交易价格为0，不能交易！";
inline constexpr const char* kQuickTextZeroClosePrice = "平仓价格为0不能交易！";
inline constexpr const char* kQuickTextMaxLots = "开仓最大手数 1万手！";
// A refusal of the trading core that left no memo.
inline constexpr const char* kQuickTextRefused = "下单被拒绝！";
inline constexpr const char* kQuickTitleSuffix = "快捷下单键";
inline constexpr int kQuickMaxLots = 10000;

// A position row of the trading core as close-all reads it.
struct QuickPositionRow {
  std::string code, name;
  bool isLong = true;  // "多"
  int vol = 0;
};

struct QuickOrderPort {
  std::function<bool(const std::string& code, TickValue& out)> lastTick;
  // The data server's latest quote of a contract (none: nullopt).
  std::function<std::optional<QuoteRecord>(const std::string& code)> latestQuote;
  std::function<InstrumentDetailInfo(const std::string& code)> contract;
  // The replay clock inside the contract's trading time.
  std::function<bool(const std::string& code)> isTradeTime;
  std::function<int(TradeVar& tv)> tradeOrder;
  std::function<void(const std::string& text)> box;
  // Open entrusts plus pending condition orders.
  std::function<int()> openOrderCount;
  std::function<std::vector<QuickPositionRow>()> positions;
};

class QuickOrderPanel {
 public:
  enum Side { kBuy = 1, kSell = 2 };
  explicit QuickOrderPanel(QuickOrderPort port) : m_port(std::move(port)) {}

  // The first entry of the replay's contract list ("name    code").
  void SetDefaultContract(const std::string& choice);
  void SetContract(const std::string& name, const std::string& code);
  const std::string& Code() const { return m_code; }
  const std::string& Name() const { return m_name; }
  // The contract's decimals, tick and information read again; the stored
  // quote asked for while the replay has no tick; `reset`: lots 1, price
  // "对手价", the capital box the last price.
  void RefreshContract(bool reset);

  // Lot mode (true) or capital mode.
  void SetLotMode(bool lots);
  bool LotMode() const { return m_bLotMode; }
  bool Locked() const { return m_bLocked; }
  void ToggleLock() { m_bLocked = !m_bLocked; }
  void Reset();

  // The boxes as typed; each answers what the box shows afterwards.
  std::string OnLotsChange(const std::string& typed);
  std::string OnPriceChange(const std::string& typed);
  std::string OnSlippageChange(const std::string& typed);
  std::string OnCapitalChange(const std::string& typed);
  std::string PriceSpin(bool up);
  std::string CapitalSpin(bool up);
  // From the pop-ups (15001/19 and 20).
  void SetPriceText(const std::string& word) { m_priceText = m_lastPriceText = word; }
  void SetLots(int lots);

  const std::string& LotText() const { return m_lotText; }
  const std::string& PriceText() const { return m_priceText; }
  const std::string& SlippageText() const { return m_slippageText; }
  const std::string& CapitalText() const { return m_capitalText; }

  // Prices: the last tick's, else the stored quote's.
  double LastPrice() const;
  double Ask() const;
  double Bid() const;
  double MarginPerLot() const;
  // Integer part of capital ÷ margin per lot; 0 while the margin is 0.
  int CapitalLots() const;
  // The lots the texts and opens use: the lot box's, or the capital lots.
  int Volume() const;

  std::string BuyText() const;
  std::string SellText() const;
  std::string CancelText() const;
  std::string CloseLongText() const;
  std::string CloseShortText() const;
  static std::string CloseAllText() { return "一键全平(D)"; }
  // "开仓资金：<lots × margin>" in lot mode, "开仓手数：<capital lots>" in capital mode.
  std::string LabelText() const;
  std::string FormatPrice(double price) const;

  // The orders; false when refused (one box, nothing sent) or not accepted
  // (one box with the memo the trading core left).
  bool SendOpenOrder(Side side);
  bool SendFifoClose(bool closeLong);
  void CloseAll();
  // Keys Q W E A S D; `cancel` posts 15001/18 to the replay window. True when the key is one of them.
  bool OnKey(char key, const std::function<void()>& cancel);

 private:
  // Hands the order to the trading core; a refusal shows its memo.
  bool Send(TradeVar& tv);
  // The price box's number, or its word's price type.
  void ApplyPriceBox(TradeVar& tv) const;
  double TickField(double TickValue::*field) const;

  QuickOrderPort m_port;
  std::string m_name, m_code;
  bool m_bLotMode = true;
  bool m_bLocked = false;
  int m_lots = 1;
  std::string m_lotText = "1";
  std::string m_capitalText;
  std::string m_priceText = "对手价";
  std::string m_lastPriceText = "对手价";
  std::string m_slippageText = "0";
  int m_nDecimals = 0;
  double m_dTick = 0;
  InstrumentDetailInfo m_info;
  std::optional<QuoteRecord> m_stored;
};
