// The quick order box's rules: prices by type, orders of the three keys, the
// close-line choice, contract changes and the settings file.
#include "quickorder/quick_order_model.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/jsonconfig.h"
#include "foundation/text.h"
#include "marketdata/quote_record.h"
#include "trading/trade_env.h"

namespace {

// Keeps the box's contract, price type and texts, prices the buy and sell keys from the latest
// tick and turns key clicks into orders. DefaultSet comes first: it loads the settings, subscribes
// the contract and sets m_started, before which SettingsChanged writes nothing. Edits and contract
// changes then update the texts, set m_changed, save through SettingsChanged and, where the price
// is concerned, run UpdatePrices. Clicks enter at OnOrderKey and reach SendOrder directly or
// through ClosePosition; LimitRefusal has its say there before OrderRoute takes the order.
constexpr const char* kCounterName = "对手价";

// A price of the latest tick as the box shows it: "--" while the tick holds
// none (no tick yet, no limit sent), so a key or a limit never reads "0".
std::string QuotePriceText(double price, int digits) {
  return quotefeed::IsNoPrice(price) ? std::string("--") : OrderText_Price(price, digits);
}

}  // namespace

bool ThreeKeyCfg_Read(const std::string& path, ThreeKeyCfg& cfg) {
  if (path.empty()) return false;
  Json::Value root;
  // The object check must come before the lookups by key, which JsonCpp does not allow on an array
  // or a plain value.
  if (!Json_ReadFile(path, root) || !root.isObject()) return false;
  auto text = [&](const char* key, std::string& out) {
    if (root[key].isString()) out = root[key].asString();
  };
  // A value of the wrong type counts as missing: "nVol" given as "3", 2.5 or 3000000000 leaves the
  // number already in cfg.
  auto number = [&](const char* key, int& out) {
    if (root[key].isInt()) out = root[key].asInt();
  };
  text("strEngCode", cfg.strEngCode);
  text("strZnCode", cfg.strZnCode);
  text("strPrice", cfg.strPrice);
  number("nVol", cfg.nVol);
  number("nSlip", cfg.nSlip);
  if (root["bLock"].isBool()) cfg.bLock = root["bLock"].asBool();
  return true;
}

bool ThreeKeyCfg_Write(const std::string& path, const ThreeKeyCfg& cfg) {
  if (path.empty()) return false;
  std::error_code ec;
  // With the error code passed in, a directory that cannot be created does not throw; the file
  // write below then reports the failure.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  Json::Value root(Json::objectValue);
  root["strEngCode"] = cfg.strEngCode;
  root["strZnCode"] = cfg.strZnCode;
  root["strPrice"] = cfg.strPrice;
  root["nVol"] = cfg.nVol;
  root["nSlip"] = cfg.nSlip;
  root["bLock"] = cfg.bLock;
  return Json_WriteFile(path, root);
}

const std::vector<std::string>& QuickOrderModel::PriceTypeNames() {
  static const std::vector<std::string> names{"排队价", "对手价", "涨跌停价", "最新价"};
  return names;
}

// Also recovers the type from the settings file, which holds just the text: "涨跌停价" gives 7, while
// "3688" gives 4.
int QuickOrderModel::PriceTypeOf(const std::string& text) {
  if (text == "排队价") return kQueue;
  if (text == kCounterName) return kCounter;
  if (text == "涨跌停价") return kLimit;
  if (text == "最新价") return kLast;
  return kTyped;
}

QuickOrderModel::QuickOrderModel(OrderTradePort& trade, OrderClockPort& clock, QuickOrderPort& port,
                                 QuickOrderPrompt& prompt, std::string cfgPath)
    : m_trade(trade), m_clock(clock), m_port(port), m_prompt(prompt), m_cfgPath(std::move(cfgPath)) {}

// The file is read in both cases, but its values are applied just when the terminal has a current
// contract. The file's own contract code is not used to choose the contract.
void QuickOrderModel::DefaultSet() {
  ThreeKeyCfg_Read(m_cfgPath, m_cfg);
  const ContractPair current = m_port.CurrentContract();
  if (!current.code.empty()) {
    m_contract = m_port.Resolve(current.code);
    m_bLock = m_cfg.bLock;
    m_priceText = m_cfg.strPrice;
    m_nPriceType = PriceTypeOf(m_priceText);
    m_volumeText = std::to_string(m_cfg.nVol);
    m_slippageText = std::to_string(m_cfg.nSlip);
  } else {
    m_contract = m_port.Resolve("rbZL");
    m_volumeText = "1";
    m_slippageText = "1";
    m_priceText = kCounterName;
    m_nPriceType = kCounter;
  }
  LogSubscription("CThreeKeyDlg::DefaultSet", 11);
  m_port.Subscribe(m_contract.code);
  LogSubscription("CThreeKeyDlg::DefaultSet", 12);
  TakeContractFacts();
  // Set once contract and texts are complete, so no half-built state can replace the user's file.
  m_started = true;
  UpdatePrices();
  m_changed = true;
}

void QuickOrderModel::TakeContractFacts() {
  InstrumentDetailInfo info;
  if (m_trade.CodeInfo(m_contract.code, info)) {
    // A step that is zero or negative becomes 1, so StepPrice and the limit check work with a
    // positive tick.
    m_dPriceTick = info.dMinChange > 0 ? info.dMinChange : 1;
    m_nPriceDigits = info.nReserveNum;
  } else {
    m_dPriceTick = 1;
    m_nPriceDigits = 0;
  }
  // Replaces the previous contract's tick at once. With a typed price UpdatePrices fetches none,
  // and the limit texts and LimitRefusal's fallback would otherwise still show the old contract's
  // limits.
  m_quote = m_port.LastTick(m_contract.code);
}

// With a bid of 3687 and an ask of 3688, type 5 buys at 3687 and type 6 at 3688; SellPrice mirrors
// the two.
double QuickOrderModel::BuyPrice(const QuoteRecord& q) const {
  switch (m_nPriceType) {
    case kQueue: return q.bidPrice[0];
    case kLimit: return q.upperLimit;
    case kLast: return q.close;
    case kCounter:
    default: return q.askPrice[0];
  }
}

double QuickOrderModel::SellPrice(const QuoteRecord& q) const {
  switch (m_nPriceType) {
    case kQueue: return q.askPrice[0];
    case kLimit: return q.lowerLimit;
    case kLast: return q.close;
    case kCounter:
    default: return q.bidPrice[0];
  }
}

void QuickOrderModel::UpdatePrices() {
  std::string buy, sell;
  if (m_nPriceType == kTyped) {
    // A typed price is shown with the contract's digits on both keys, and OnOrderKey sends that
    // formatted value, not the raw edit text.
    buy = sell = OrderText_Price(OrderText_ToDouble(m_priceText), m_nPriceDigits);
  } else {
    // A key without its price shows "--", which an order reads as 0 and refuses.
    m_quote = m_port.LastTick(m_contract.code);
    buy = QuotePriceText(BuyPrice(m_quote), m_nPriceDigits);
    sell = QuotePriceText(SellPrice(m_quote), m_nPriceDigits);
  }
  if (m_buyKey.SetPrice(buy, "买多")) m_changed = true;
  if (m_sellKey.SetPrice(sell, "卖空")) m_changed = true;
}

std::string QuickOrderModel::LimitUpText() const { return QuotePriceText(m_quote.upperLimit, m_nPriceDigits); }
std::string QuickOrderModel::LimitDownText() const { return QuotePriceText(m_quote.lowerLimit, m_nPriceDigits); }

// Used after a price of zero was refused: the box leaves the type that gave no price and prices
// the keys anew from the opposite side of the book.
void QuickOrderModel::RevertToCounter() {
  m_priceText = kCounterName;
  m_nPriceType = kCounter;
  m_changed = true;
  SettingsChanged();
  UpdatePrices();
}

std::string QuickOrderModel::LimitRefusal(int direction, long long volume, double price) {
  // The limit prices of the trading core's latest tick; those of the tick the
  // box last showed when it has none.
  const QuoteRecord latest = m_port.LastTick(m_contract.code);
  // Both limits come from the same tick, and the upper one decides which tick that is. The
  // reference needs latest to stay alive until the limits are built.
  const QuoteRecord& quote = quotefeed::IsNoPrice(latest.upperLimit) ? m_quote : latest;
  const OrderLimits limits = OrderLimits::Of(m_trade.MaxOrderVolume(m_contract.code), quote.upperLimit,
                                             quote.lowerLimit, m_dPriceTick, m_nPriceDigits);
  return OrderLimits_Refusal(limits, direction, volume, SlippageTicks(), price);
}

// LimitRefusal and SendOrder both take the slippage from here, so the value checked is the value
// sent.
long long QuickOrderModel::SlippageTicks() const {
  // An order at the day's limit price goes at that price: a tick beyond it is
  // one no exchange takes.
  return m_nPriceType == kLimit ? 0 : OrderText_ToWide(m_slippageText);
}

void QuickOrderModel::SendOrder(int direction, long long volume, double price) {
  // This check also covers orders from ClosePosition, whose volume may have been reduced and whose
  // tick may have moved while the question was open.
  if (const std::string refusal = LimitRefusal(direction, volume, price); !refusal.empty()) {
    m_prompt.Notice(refusal);
    return;
  }
  TradeVar tv;
  tv.strCode = m_contract.code;
  tv.strCodeChName = m_contract.name;
  tv.tradeDirection = direction;
  tv.vol = static_cast<int>(volume);  // within the contract's largest order volume
  tv.price = price;
  tv.addPrice = static_cast<int>(SlippageTicks());  // within kMaxSlippageTicks
  OrderRoute route(m_trade, m_clock);
  const OrderRoute::Result r = route._TradeOrder(tv);
  if (!r.accepted && !r.message.empty()) m_prompt.Notice(r.message);
}

void QuickOrderModel::OnOrderKey(int id) {
  // Stands ahead of the key dispatch, so in the history simulation a stopped playback blocks
  // closing as well as opening.
  if (m_trade.TradeEnv() == ENV_HIS_SIM && !m_port.PlaybackRunning()) {
    m_prompt.Notice("回放已经停止了");
    return;
  }
  if (id == 17053) {
    ClosePosition();
    return;
  }
  if (id != 17051 && id != 17052) return;
  const OrderKeyState& key = id == 17051 ? m_buyKey : m_sellKey;
  // The price is the one on the key, not a fresh tick: if the key shows 3688 when the click is
  // handled, 3688 goes out even when the market has just moved.
  const double price = OrderText_ToDouble(key.PriceText());
  if (price <= 0) {
    m_prompt.Notice("下单价格不能为0！");
    RevertToCounter();
    return;
  }
  // Direction 3 is the buy key's and 1 the sell key's; ClosePosition uses 4 to close a long line
  // and 2 to close a short one.
  SendOrder(id == 17051 ? 3 : 1, OrderText_ToWide(m_volumeText), price);
}

// Picks the line to close, then checks price, volume and limits before asking anything. Unlike the
// buy and sell keys it takes its price from a fresh tick, since the close key shows no price.
void QuickOrderModel::ClosePosition() {
  const std::vector<PositionStatistics> lines = m_port.PositionLines();
  std::vector<const PositionStatistics*> held;
  for (const PositionStatistics& line : lines)
    if (line.strCode == m_contract.code && OrderText_ToInt(line.strCanUseVol) >= 1) held.push_back(&line);
  if (held.empty()) {
    m_prompt.Notice("没有该合约的持仓可平！");
    return;
  }
  // With a single usable line its own side decides and the list needs no selection.
  const PositionStatistics* line = held.back();
  int direction = line->strDirection == "多" ? 4 : 2;
  if (held.size() >= 2) {
    // Long and short lines: the row picked in the position list names the
    // side, and it must be a row of this contract.
    const PositionPick pick = m_port.SelectedPosition();
    if (pick.strCode.empty() || pick.strCode != m_contract.code) {
      m_prompt.Notice("请先在持仓列表选一条持仓！");
      return;
    }
    direction = pick.closeDirection == 4 ? 4 : 2;
    const std::string side = direction == 4 ? "多" : "空";
    line = nullptr;
    // The pick supplies the side alone; the lots come from the matching line, the last one if
    // several match.
    for (const PositionStatistics* l : held)
      if (l->strDirection == side) line = l;
    if (!line) {
      m_prompt.Notice("没有该合约的持仓可平！");
      return;
    }
  }
  double price = 0;
  if (m_nPriceType == kTyped) {
    price = OrderText_ToDouble(m_priceText);
  } else {
    m_quote = m_port.LastTick(m_contract.code);
    // Closing a long is a sale and closing a short a purchase. At bid 3687 and ask 3688, type 6
    // closes a long at 3687 and a short at 3688.
    price = direction == 4 ? SellPrice(m_quote) : BuyPrice(m_quote);
  }
  // The typed text or a tick without a price can give zero here; as with the other keys, the box
  // then returns to "对手价".
  if (price < 1e-8) {
    m_prompt.Notice("下单价格不能为0！");
    RevertToCounter();
    return;
  }
  long long volume = OrderText_ToWide(m_volumeText);
  if (volume <= 0) {
    m_prompt.Notice("下单手数不能为0！");
    return;
  }
  // A volume or price no exchange takes is refused before the question, never
  // cut to the lots held.
  if (const std::string refusal = LimitRefusal(direction, volume, price); !refusal.empty()) {
    m_prompt.Notice(refusal);
    return;
  }
  const int available = OrderText_ToInt(line->strCanUseVol);
  // With 5 lots available and 8 entered, OK sends 5 and Cancel sends nothing. The volume edit
  // keeps its 8.
  if (available < volume) {
    char text[128];
    std::snprintf(text, sizeof text, "可用持仓：%d手\n按照可用手数发委托？", available);
    if (!m_prompt.Ask(text)) return;
    volume = available;
  }
  SendOrder(direction, volume, price);
}

void QuickOrderModel::LogSubscription(const char* function, int step) {
  m_trade.WriteLog(std::to_string(m_clock.ThreadId()) + " " + m_clock.NowText() + " <" + function +
                   ">:xf----------SubContract " + std::to_string(step) + "\r\n");
}

// The old code is unsubscribed before m_contract is overwritten, as nothing else here remembers
// it. Callers still have to save the settings and call UpdatePrices.
bool QuickOrderModel::ChangeContract(const ContractPair& picked, const char* function, int step) {
  if (picked.code.empty() || picked.code == m_contract.code) return false;
  m_port.Unsubscribe(m_contract.code);
  m_contract = picked;
  if (m_contract.name.empty()) m_contract.name = m_port.Resolve(picked.code).name;
  LogSubscription(function, step);
  m_port.Subscribe(m_contract.code);
  LogSubscription(function, step + 1);
  // A typed price belongs to the old contract and could be far from the new one's market; a named
  // type carries over.
  if (m_nPriceType == kTyped) {
    m_priceText = kCounterName;
    m_nPriceType = kCounter;
  }
  TakeContractFacts();
  m_changed = true;
  return true;
}

// Shares Switch with SynCode; the function name and step number differ just to tell the two apart
// in the log.
bool QuickOrderModel::SwitchContract(const ContractPair& picked) { return Switch(picked, "CThreeKeyDlg::SwitchContract", 21); }

bool QuickOrderModel::Switch(const ContractPair& picked, const char* function, int step) {
  if (!ChangeContract(picked, function, step)) return false;
  m_volumeText = "1";
  SettingsChanged();
  UpdatePrices();
  return true;
}

bool QuickOrderModel::SynCode() { return Switch(m_port.CurrentContract(), "CThreeKeyDlg::SynCode", 51); }

// The pick's hands are taken even when the contract stays the same, so a false result can still
// mean a new volume.
bool QuickOrderModel::SynCodeHn(const ContractPick& pick) {
  const bool changed = ChangeContract({pick.strCode, pick.strName}, "CThreeKeyDlg::SynCodeHn", 61);
  m_volumeText = std::to_string(pick.hands);
  m_changed = true;
  SettingsChanged();
  UpdatePrices();
  return changed;
}

void QuickOrderModel::SetPriceText(const std::string& text) {
  m_priceText = text;
  // Text that is not a number leaves the price type as it was.
  if (Str_IsNumber(text)) m_nPriceType = kTyped;
  m_changed = true;
  SettingsChanged();
  UpdatePrices();
}

void QuickOrderModel::PickPriceType(int index) {
  const auto& names = PriceTypeNames();
  if (index < 0 || index >= static_cast<int>(names.size())) return;
  m_priceText = names[static_cast<std::size_t>(index)];
  const int type = PriceTypeOf(m_priceText);
  // The type must follow the new text: index 0 gives 5 and index 3 gives 8.
  m_nPriceType = type == kTyped ? kCounter : type;
  m_changed = true;
  SettingsChanged();
  UpdatePrices();
}

void QuickOrderModel::PickVolume(int volume) { SetVolumeText(std::to_string(volume)); }

// Just the sign of delta counts, so 5 moves one lot like 1 does, and the result never falls below
// 1.
void QuickOrderModel::StepVolume(int delta) {
  int v = OrderText_ToInt(m_volumeText) + (delta > 0 ? 1 : delta < 0 ? -1 : 0);
  if (v < 1) v = 1;
  SetVolumeText(std::to_string(v));
}

void QuickOrderModel::StepSlippage(int delta) {
  int v = OrderText_ToInt(m_slippageText) + (delta > 0 ? 1 : delta < 0 ? -1 : 0);
  // Slippage may go down to 0, an order at exactly the given price, whereas the volume stops at 1.
  if (v < 0) v = 0;
  SetSlippageText(std::to_string(v));
}

// Stepping turns a named type into a typed price: with "对手价" shown and a last price of 3688, the
// step starts from 3688 and the type becomes 4.
void QuickOrderModel::StepPrice(int delta) {
  if (delta == 0) return;
  std::string base = m_priceText;
  if (m_nPriceType != kTyped || !Str_IsNumber(base) || base.empty())
    base = OrderText_Price(m_quote.close, m_nPriceDigits);  // a type name: from the last price
  std::string next = PriceStepper(m_dPriceTick, m_nPriceDigits).StepPrice(base, delta);
  // A step to zero or below is held at zero in the contract's digits, for example "0.0" with one
  // digit; the order keys refuse that price.
  if (OrderText_ToDouble(next) < 1e-8) next = OrderText_Price(0, m_nPriceDigits);
  m_priceText = next;
  m_nPriceType = kTyped;
  m_changed = true;
  SettingsChanged();
  UpdatePrices();
}

void QuickOrderModel::ResetVolume() { SetVolumeText("1"); }

void QuickOrderModel::SetVolumeText(const std::string& text) {
  m_volumeText = text;
  m_changed = true;
  SettingsChanged();
}

void QuickOrderModel::SetSlippageText(const std::string& text) {
  m_slippageText = text;
  m_changed = true;
  SettingsChanged();
}

// Flips and saves the flag; the contract changes in this class do not consult it.
void QuickOrderModel::ToggleLock() {
  m_bLock = !m_bLock;
  m_changed = true;
  SettingsChanged();
}

ThreeKeyCfg QuickOrderModel::CurrentCfg() const {
  ThreeKeyCfg cfg;
  cfg.strEngCode = m_contract.code;
  cfg.strZnCode = m_contract.name;
  cfg.strPrice = m_priceText;
  cfg.nVol = OrderText_ToInt(m_volumeText);
  cfg.nSlip = OrderText_ToInt(m_slippageText);
  cfg.bLock = m_bLock;
  return cfg;
}

void QuickOrderModel::SettingsChanged() {
  if (!m_started) return;
  const ThreeKeyCfg now = CurrentCfg();
  // Compares with the settings last read or handed to the writer, so setting the same value again
  // does not touch the disk.
  if (now == m_cfg) return;
  m_cfg = now;
  ThreeKeyCfg_Write(m_cfgPath, m_cfg);
}

// Writes without that comparison and regardless of m_started.
bool QuickOrderModel::SaveSettings() const { return ThreeKeyCfg_Write(m_cfgPath, CurrentCfg()); }

// Reading clears the flag, so one change is reported to one caller.
bool QuickOrderModel::TakeChanged() {
  const bool was = m_changed;
  m_changed = false;
  return was;
}
