// Fixed contract tables and a recording sound player for the layer's tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bookkeeping/listmanager.h"

namespace bktest {

// The maps are public so that a test can alter one contract after Add. Details and configured
// margins are keyed by full code, fees by the prefix GetCodePrefix returns.
class FixedContracts : public bookkeeping::ContractSource {
 public:
  std::map<std::string, InstrumentDetailInfo> details;
  std::map<std::string, FeeInfo> fees;  // by product
  std::map<std::string, double> configLongMargin;

  // A contract with unit worth `unit`, margin ratios and tick size.
  void Add(const std::string& code, double unit, double margin = 0.1, double ctpMargin = 0.08, double tick = 1) {
    InstrumentDetailInfo info;
    info.strInstrumentName = code;
    info.strInstrumentNameCh = "名" + code;
    info.dOnePriceMoney = unit;
    info.dMargin = margin;
    info.dCtpMargin = ctpMargin;
    info.dMinChange = tick;
    // Adding a code again replaces its record whole, including fields set by hand.
    details[code] = info;
  }
  bool GetCodeInfo(const std::string& code, InstrumentDetailInfo& info) const override {
    const auto it = details.find(code);
    // An unknown code returns false and leaves the caller's info as it was.
    if (it == details.end()) return false;
    info = it->second;
    return true;
  }
  bool GetFeeInfo(const std::string& code, FeeInfo& fee) const override {
    const auto it = fees.find(GetCodePrefix(code));
    if (it == fees.end()) return false;
    fee = it->second;
    return true;
  }
  std::string GetCodePrefix(const std::string& code) const override {
    // Takes everything before the first digit: "rb2605" gives "rb", and a code without digits is
    // its own prefix.
    size_t n = 0;
    while (n < code.size() && !(code[n] >= '0' && code[n] <= '9')) ++n;
    return code.substr(0, n);
  }
  double GetConfigLongMarginRatio(const std::string& code) const override {
    const auto it = configLongMargin.find(code);
    // 0 stands for no configured ratio.
    return it != configLongMargin.end() ? it->second : 0;
  }
};

class RecordedSounds : public bookkeeping::SoundPlayer {
 public:
  // Indices in the order played, so a test can compare the whole sequence.
  std::vector<int> played;
  void Play(int index) override { played.push_back(index); }
};

// One book over fixed contracts in a chosen environment.
struct Book {
  // These members must stay declared before manager: Services() runs while manager is being
  // constructed and hands out their addresses. Members are destroyed in reverse order, so the
  // manager also goes before what it points to.
  bookkeeping::LayerSwitches switches;
  FixedContracts contracts;
  RecordedSounds sounds;
  std::vector<bookkeeping::TradeListClass> saved;
  bookkeeping::TradeListManager manager;

  explicit Book(int env = bookkeeping::ENV_HIS_SIM) : manager(Services()) {
    // Set after the manager exists; it sees the value through the pointer to switches, which also
    // lets a test change environment midway.
    switches.env = env;
    contracts.Add("rb2605", 10);
    contracts.Add("rb2610", 10);
    contracts.Add("cu2605", 5);
    // Every environment gets ample money, so a test of the funds check must lower it with
    // SetMoney.
    for (int e = 0; e < bookkeeping::kEnvCount; ++e) manager.SetMoney(e, 1e9, 1e9, 0);
  }
  bookkeeping::BookServices Services() {
    bookkeeping::BookServices s;
    s.switches = &switches;
    s.contracts = &contracts;
    s.sounds = &sounds;
    // Captures this, so a Book must stay where it was constructed.
    s.saveTrade = [this](const bookkeeping::TradeListClass& f) { saved.push_back(f); };
    s.logPath.clear();
    return s;
  }
  // Files a plain order; returns its reference, or -(result code) - 100.
  int File(const std::string& code, int direction, int vol, double price, int conditionType = bookkeeping::kPlainOrder) {
    TradeVar v = bookkeeping::MakeTradeVar();
    v.strCode = code;
    v.tradeDirection = direction;
    v.vol = vol;
    v.price = price;
    v.conditionType = conditionType;
    const int r = manager.AddData(v);
    // Keeps refusals apart from references, which count up from 1: code 7 comes back as -107, and
    // even code 0 as -100.
    return r == bookkeeping::BK_OK ? v.orderRef : -r - 100;
  }
  // Files, entrusts and fills an order whole at `price`.
  int Trade(const std::string& code, int direction, int vol, double price, const std::string& time = "2026-03-02 09:01:00",
            int fillVol = -1) {
    // A refused order returns its negative code without any report being sent.
    const int ref = File(code, direction, vol, price);
    if (ref < 0) return ref;
    manager.OnEntrust(ref, "R" + std::to_string(ref), time, direction, price);
    // A negative fillVol fills the whole order; a smaller volume leaves it partly filled. Order 1
    // gets report number "R1" and trade number "T1".
    manager.CreateTradeId(price, ref, fillVol < 0 ? vol : fillVol, time, "T" + std::to_string(ref), price);
    return ref;
  }
  // Index 0 is the long side and 1 the short side, in the environment selected now. A contract
  // without a pair gives a blank position; other indices must not be passed, as the access is
  // unchecked.
  bookkeeping::PositionClass Side(const std::string& code, int which) {
    std::vector<bookkeeping::PositionClass> pair;
    manager.ReadCodePositionData(switches.env, code, pair);
    return pair.size() == 2 ? pair[static_cast<size_t>(which)] : bookkeeping::PositionClass{};
  }
};

}  // namespace bktest

#include "bookkeeping/layer.h"

namespace bktest {

class RecordedMessages : public bookkeeping::MessagePoster {
 public:
  std::vector<std::string> texts;
  void Post(const std::string& event, const std::string& text, int level) override {
    // Other events and levels are dropped, so an empty list shows only that no message of this one
    // sort was posted.
    if (event == "交易事件" && level == 2) texts.push_back(text);
  }
};

// A whole layer over fixed contracts, quotes and model settings.
struct Desk {
  bookkeeping::LayerSwitches switches;
  FixedContracts contracts;
  RecordedSounds sounds;
  RecordedMessages messages;
  std::map<std::string, TickValue> quotes;
  std::map<int, AutoTradeParam> params;
  std::vector<bookkeeping::SignalRecord> signals;
  std::vector<std::pair<int, int>> modalFills;  // (direction, lots)
  int autoFlag = 1;
  // Declared last because the services given to its constructor point at the members above.
  bookkeeping::Layer layer;

  explicit Desk(int env = bookkeeping::ENV_HIS_SIM) : layer(BookServices(), EntryServices()) {
    switches.env = env;
    contracts.Add("rb2605", 10);
    contracts.Add("ag2605", 15, 0.1, 0.08, 0.5);
    // Add does not fill the exchange code, so it is set on the stored record.
    contracts.details["rb2605"].strExchangeCode = "SHFE";
    for (int e = 0; e < bookkeeping::kEnvCount; ++e) layer.Book().SetMoney(e, 1e9, 1e9, 0);
    // Readiness is set up front, so tests on a Desk need not do it before they place orders.
    layer.Book().SetPositionReady(bookkeeping::ENV_HIS_SIM, true);
    layer.Book().SetPositionReady(bookkeeping::ENV_REAL, true);
  }
  // The method shares its name with the type, so inside Desk the type needs its namespace. No
  // saveTrade is set here, unlike in Book.
  bookkeeping::BookServices BookServices() {
    bookkeeping::BookServices s;
    s.switches = &switches;
    s.contracts = &contracts;
    s.sounds = &sounds;
    s.logPath.clear();
    return s;
  }
  bookkeeping::EntryServices EntryServices() {
    bookkeeping::EntryServices s;
    s.autoTradeParam = [this](int id) {
      // An id without settings yields default ones, and find keeps the lookup from adding an
      // entry.
      const auto it = params.find(id);
      return it != params.end() ? it->second : AutoTradeParam{};
    };
    s.policyName = [](int id) { return id > 0 ? "策略" + std::to_string(id) : std::string{}; };
    // Read at each call, so a test can change autoFlag between steps; the same answer serves every
    // id.
    s.autoOrderFlag = [this](int) { return autoFlag; };
    s.pushSignal = [this](const bookkeeping::SignalRecord& r) { signals.push_back(r); };
    // Keeps direction and lots; the other arguments are not recorded.
    s.setModalPosition = [this](int, int d, int n, double, const std::string&) { modalFills.emplace_back(d, n); };
    // Serves both the live and the playback source, so one Quote call feeds either. An unknown
    // code returns false and leaves q alone.
    auto quote = [this](const std::string& code, TickValue& q) {
      const auto it = quotes.find(code);
      if (it == quotes.end()) return false;
      q = it->second;
      return true;
    };
    s.latestQuote = quote;
    s.playbackQuote = quote;
    s.messages = &messages;
    // Weekends have no trading.
    s.isTradeDay = [](const std::string&, TimeValue day) {
      // Only the weekday counts: the contract code is ignored, and a public holiday on a weekday
      // is a trade day.
      const std::string w = Time_GetWeekDayText(day);
      return w != "星期0" && w != "星期6";
    };
    return s;
  }
  // Replaces the contract's earlier quote whole; fields not set here return to their defaults.
  void Quote(const std::string& code, double last, double bid, double ask, TimeValue t = 1772413260) {
    TickValue q;
    q.tradeTime = static_cast<double>(t);
    q.close = last;
    q.buyPrice = bid;
    q.sellPrice = ask;
    quotes[code] = q;
  }
  // Only builds the request; filing is left to the test. The remaining fields keep the values of
  // MakeTradeVar.
  TradeVar Request(const std::string& code, int direction, int vol, double price) {
    TradeVar v = bookkeeping::MakeTradeVar();
    v.strCode = code;
    v.tradeDirection = direction;
    v.vol = vol;
    v.price = price;
    return v;
  }
};

}  // namespace bktest
