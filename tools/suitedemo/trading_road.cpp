// The trading road of the demo: a model of a listed strategy trades the
// replayed quotes on the broker account of a simfront of its own, and the
// demo prints what came of it.
#include "trading_road.h"
#include "localsuite/wait.h"

#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ctpapi/trader_fields.h"
#include "foundation/install.h"
#include "foundation/pathutil.h"
#include "compose.h"
#include "localsuite/demo_front.h"
#include "localsuite/front_account.h"
#include "marketdata/contracts.h"
#include "platform/installdir.h"
#include "platform/process.h"
#include "strategy_road.h"
#include "strategyhost/modal.h"
#include "strategyhost/modallist.h"
#include "strategyhost/policyids.h"
#include "trading/callback.h"
#include "trading/data_step.h"
#include "trading/policy_trade.h"
#include "tradeapi/records.h"
#include "trading/trade_db.h"
#include "trading/trade_env.h"
#include "trading/trade_init.h"
#include "trading/trade_record.h"
#include "trading/compose.h"

namespace fs = std::filesystem;

namespace {

// Runs a strategy model through the trading core against a simulated broker front, then checks
// that each view of its position agrees with the fills. Quotes pass from OnQuote into the
// DataThread queue and on to Logic_HandleQuote; orders leave and answers return through
// ObservedGateway, which shows both to the shared Observer. Start must succeed before Finish is
// called, because it sets the model and policy ids that Finish waits on. Finish compares
// Observer's tallies with the strategy's records, the model's position and its stored row.
constexpr const char* kCode = "rb2505";
// Ticks added to the model's order prices, so that an order still meets the
// market a few quotes later, when it reaches the front.
constexpr int kSlipTicks = 5;

// What the gateway was told and answered, as the road prints it.
struct OrderTrace {
  // Entries are made only in Observer::Command, which overwrites this at once, so -1 marks a trace
  // that no command has filled in.
  int ref = -1;
  int direction = 0;
  int vol = 0;
  double price = 0;
  // Empty until an answer carries the broker's number; Finish can cancel the order only from then
  // on.
  std::string reportNo;
  // Lots of all its fills so far: an order of 3 lots filled as 1 and then 2 goes 0, 1, 3 and has
  // ended at 3, when it reaches vol.
  int filled = 0;
  bool answered = false;  // the front took it or refused it
  bool ended = false;     // filled, cancelled or refused
};

// Keeps the tallies under one mutex, since commands, answers and Finish's polling may come from
// different threads. The getters return copies, so a caller can walk them while further answers
// arrive. The orderRef ties an answer to its command.
class Observer {
 public:
  void Command(const TradeCommand& c) {
    std::lock_guard lock(m_lock);
    // A range test on the enumerators' values: it takes in the order commands from the first to
    // the last, while queries and other commands leave no trace.
    if (c.commandType >= COMMAND_SHORT_BUY && c.commandType <= COMMAND_LONG_SELL) {
      OrderTrace& o = m_orders[c.orderRef];
      o.ref = c.orderRef;
      o.direction = c.commandType;
      o.vol = c.vol;
      o.price = c.price;
      m_lines.push_back(Text("order  #%d %s %d %s @ %.2f", c.orderRef, Label(c.commandType).c_str(), c.vol,
                             c.strCode.c_str(), c.price));
    } else if (c.commandType == COMMAND_CANCEL_ORDER) {
      m_lines.push_back(Text("cancel %s %s", c.strOrderSysID.c_str(), c.strCode.c_str()));
    }
  }
  void Reply(const TradeRspMsg& r) {
    std::lock_guard lock(m_lock);
    // Gives null for a ref that no recorded command used, so a stray answer cannot create a trace
    // that Finish would then wait for.
    auto order = [&]() -> OrderTrace* {
      const auto it = m_orders.find(r.orderRef);
      return it == m_orders.end() ? nullptr : &it->second;
    };
    switch (r.rspMsgType) {
      // Acceptance answers an order without ending it. The number is stored only when there is
      // one, so a later answer without it cannot wipe it.
      case MSG_ENTRUST:
      case MSG_SUBMIT_SUCCESS:
        if (OrderTrace* o = order()) {
          o->answered = true;
          if (!r.strReportNo.empty()) o->reportNo = r.strReportNo;
        }
        break;
      case MSG_TRADER:
        if (OrderTrace* o = order()) {
          o->answered = true;
          o->filled += r.realTradeVolume;
          o->ended = o->filled >= o->vol;
          if (!r.strReportNo.empty()) o->reportNo = r.strReportNo;
        }
        // The totals stand outside the order lookup: a fill with an unknown ref still counts in
        // the lots and trade numbers that Finish compares.
        ++m_fills;
        m_filledLots[r.direction] += r.realTradeVolume;
        m_tradeNos.insert(r.strTradeNo);
        m_lines.push_back(Text("fill   #%d %s %d %s @ %.2f (trade %s, %s)", r.orderRef, Label(r.direction).c_str(),
                               r.realTradeVolume, r.strCode.c_str(), r.tradePrice, r.strTradeNo.c_str(),
                               r.strTradeTime.c_str()));
        break;
      case MSG_CANCEL_ORDER_SUCCESS:
        // Ends the order although filled may be below vol: 1 of 2 lots filled and the rest
        // cancelled ends here, not in the fill case.
        if (OrderTrace* o = order()) o->answered = o->ended = true;
        m_lines.push_back(Text("cancelled #%d (%d of %d lots filled)", r.orderRef, r.tradedVolume, r.orderVolume));
        break;
      // A refusal is both an answer and an end, so neither of Finish's waits hangs on a refused
      // order.
      case MSG_SUBMIT_FAIL:
      case MSG_ENTRUST_FAIL:
      case MSG_ORDER_FAILE:
        if (OrderTrace* o = order()) o->answered = o->ended = true;
        m_lines.push_back(Text("refused #%d: %s", r.orderRef, r.strMsg.c_str()));
        break;
      case MSG_QRY_CODE_POSITION_INFO:
        // pData is untyped and the message type alone tells what it points to. With a null pointer
        // the old figures stay, yet the answer is still counted.
        if (const auto* lines = static_cast<const std::vector<CThostFtdcInvestorPositionField>*>(r.pData)) {
          // Each answer replaces the last one, hence the reset. The lines are summed because CTP
          // can split one side into several, such as today's lots and earlier ones.
          m_frontLong = m_frontShort = 0;
          for (const CThostFtdcInvestorPositionField& p : *lines) {
            if (std::string(p.InstrumentID) != kCode) continue;
            (p.PosiDirection == THOST_FTDC_PD_Short ? m_frontShort : m_frontLong) += p.Position;
          }
        }
        // Raised under the same lock that stored the figures, so whoever sees the new count also
        // reads the figures of that answer or a later one.
        ++m_positionAnswers;
        break;
      case MSG_QRY_ACCOUNT:
        if (const auto* account = static_cast<const TradeAccountInfo*>(r.pData)) m_frontAccount = *account;
        ++m_accountAnswers;
        break;
      default:
        break;
    }
  }

  std::vector<OrderTrace> Orders() const {
    std::lock_guard lock(m_lock);
    std::vector<OrderTrace> out;
    for (const auto& [ref, o] : m_orders) out.push_back(o);
    return out;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  int Fills() const {
    std::lock_guard lock(m_lock);
    return m_fills;
  }
  // The broker's trade numbers of the fills.
  std::set<std::string> TradeNos() const {
    std::lock_guard lock(m_lock);
    return m_tradeNos;
  }
  // Lots of the fills on one side: opened less closed.
  int NetLong() const { return NetLots(COMMAND_LONG_BUY, COMMAND_LONG_SELL); }
  int NetShort() const { return NetLots(COMMAND_SHORT_BUY, COMMAND_SHORT_SELL); }
  int PositionAnswers() const {
    std::lock_guard lock(m_lock);
    return m_positionAnswers;
  }
  int AccountAnswers() const {
    std::lock_guard lock(m_lock);
    return m_accountAnswers;
  }
  void FrontPosition(int& longLots, int& shortLots) const {
    std::lock_guard lock(m_lock);
    longLots = m_frontLong;
    shortLots = m_frontShort;
  }
  TradeAccountInfo FrontAccount() const {
    std::lock_guard lock(m_lock);
    return m_frontAccount;
  }

 private:
  // A direction without fills counts as 0. With 3 lots opened and 1 closed the result is 2, the
  // number the model's own position must show.
  int NetLots(int open, int close) const {
    std::lock_guard lock(m_lock);
    auto lots = [&](int direction) {
      const auto it = m_filledLots.find(direction);
      return it == m_filledLots.end() ? 0 : it->second;
    };
    return lots(open) - lots(close);
  }
  static std::string Label(int direction) { return Trade_GetDirectionLabel(direction); }
  template <typename... Args>
  static std::string Text(const char* format, Args... args) {
    // A longer line is cut to 511 characters and still terminated. The arguments go through C
    // varargs, so strings must be passed as c_str().
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
  }

  mutable std::mutex m_lock;
  std::map<int, OrderTrace> m_orders;
  std::vector<std::string> m_lines;
  std::map<int, int> m_filledLots;
  std::set<std::string> m_tradeNos;
  int m_fills = 0;
  int m_positionAnswers = 0, m_accountAnswers = 0;
  int m_frontLong = 0, m_frontShort = 0;
  TradeAccountInfo m_frontAccount;
};

// The CTP gateway with the road's observer on its way in and out.
class ObservedGateway final : public TradeBaseClass {
 public:
  ObservedGateway(std::unique_ptr<TradeBaseClass> inner, Observer& observer)
      : m_inner(std::move(inner)), m_observer(observer) {}
  void Init(const TradeLoginInfo& login) override { m_inner->Init(login); }
  bool StartFromConfig() override { return m_inner->StartFromConfig(); }
  void Stop() override { m_inner->Stop(); }
  void ClearData() override { m_inner->ClearData(); }
  // Recorded before it is sent: an answer may arrive on another thread while SendCommand still
  // runs, and Reply would find no trace for it, leaving the order unanswered for good.
  int SendCommand(const TradeCommand& command) override {
    m_observer.Command(command);
    return m_inner->SendCommand(command);
  }
  void SetCallBack(TradeMsgCallBack callBack) override {
    // The observer sees an answer before the core does, so a fill the core has booked is already
    // in the tallies. A null message skips the observer but is still passed on. The callback holds
    // `this`, so it must not be called once the wrapper is gone.
    m_inner->SetCallBack([this, callBack = std::move(callBack)](const TradeRspMsg* msg) {
      if (msg) m_observer.Reply(*msg);
      if (callBack) callBack(msg);
    });
  }
  bool IsLogin() const override { return m_inner->IsLogin(); }
  void Relogin() override { m_inner->Relogin(); }
  std::string GetAccountId() const override { return m_inner->GetAccountId(); }
  void SetUserName(const std::string& name) override { m_inner->SetUserName(name); }
  void SetLoginInfo(InstrumentConfigInfo& info) override { m_inner->SetLoginInfo(info); }
  void LoadAuthCode(const std::string& brokerName) override { m_inner->LoadAuthCode(brokerName); }

 private:
  std::unique_ptr<TradeBaseClass> m_inner;
  // Not owned: it lives in TradingRoad::State. ~TradingRoad shuts trading down in its body, while
  // State still exists.
  Observer& m_observer;
};

// The terminal's data thread: every received quote through the data step, in order.
class DataThread {
 public:
  DataThread() : m_thread([this] { Loop(); }) {}
  // Sets the flag under the lock, so Loop cannot miss it between its test and its sleep, then
  // waits for the quote in hand to finish. Quotes still queued are dropped.
  ~DataThread() {
    {
      std::lock_guard lock(m_lock);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  void Push(const QuoteRecord& quote) {
    {
      std::lock_guard lock(m_lock);
      m_queue.push_back(quote);
    }
    m_wake.notify_one();
  }

 private:
  void Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
      m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      // Tested before the queue, so a stop takes effect even with quotes waiting.
      if (m_stop) return;
      // A copy, because pop_front destroys the element and the quote is used after the lock is
      // released.
      const QuoteRecord quote = m_queue.front();
      m_queue.pop_front();
      // Released during the data step, so Push does not wait for it. With a single thread taking
      // quotes out, they keep their order of arrival.
      lock.unlock();
      Logic_HandleQuote(quote);
      lock.lock();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<QuoteRecord> m_queue;
  bool m_stop = false;
  // Declared last: the thread starts in the constructor and uses the mutex, condition, queue and
  // flag at once, so these must be built before it.
  std::thread m_thread;
};

}  // namespace

struct TradingRoad::State {
  Observer observer;
  DemoFront front;
  // Stays null until Start has got through its last step; OnQuote tests it.
  std::unique_ptr<DataThread> data;
  // Set once Trade_Init has run, so that the destructor closes trading only if it was opened.
  bool tradingStarted = false;
  // Two different ids: model is what Modal_CreatModal returned and serves to start the model and
  // count its quotes, while policyId finds its position, its parameters and its policy name.
  int model = -1;
  int policyId = -1;
  std::string strategy;
};

TradingRoad::TradingRoad() : m(std::make_unique<State>()) {}

TradingRoad::~TradingRoad() {
  // No quote reaches the model or the trading core from here on.
  m->data.reset();
  Modal_Release();
  if (m->tradingStarted) {
    Trade_CloseTrade();
    Trade_Exit();
    ReleaseTradingRoad();
  }
}

const char* TradingRoad::Code() { return kCode; }

// Each step builds on the one before: front, database, core, gateway wrapper, login, model, data
// thread. A failure returns at once and leaves the clean-up to the destructor.
bool TradingRoad::Start(const std::string& mqttHost, int mqttPort, const std::string& strategy,
                        const std::string& params) {
  m->strategy = strategy;
  if (!m->front.Start(mqttHost, mqttPort)) return false;
  std::printf("  broker front: simfront on 127.0.0.1:%d, quotes from mosquitto on %s:%d\n", m->front.Port(),
              mqttHost.c_str(), mqttPort);
  // A fresh trade database for the demo user: its rows are the demo's own.
  std::error_code ec;
  // The error goes into ec instead of an exception, so a first run without the file simply goes
  // on.
  fs::remove(fs::path(File_GetInstallDir()) / "system/user" / kDemoUserId / "tradeData.db", ec);
  Trade_ComposeDefaults();
  Trade_Init();
  m->tradingStarted = true;
  // Has to be in place before Trade_StartRealTrade, or the login would get a gateway that the
  // observer does not see.
  ComposeTradingRoad([this](std::unique_ptr<TradeBaseClass> gateway) -> std::unique_ptr<TradeBaseClass> {
    return std::make_unique<ObservedGateway>(std::move(gateway), m->observer);
  });
  Trade_StartRealTrade(DemoAccountLogin(m->front.Port()));
  std::string refused;
  const bool in = WaitFor(
      [&] {
        LoginMessage message;
        while (Trade_PopLoginMessage(message)) refused = message.text;
        return Trade_IsRealLogin() || !refused.empty();
      },
      std::chrono::seconds(60));
  if (!in || !refused.empty()) {
    std::printf("  the broker login failed: %s\n", refused.empty() ? "no answer within 60 s" : refused.c_str());
    return false;
  }
  std::printf("  logged in: broker %s account %s, real account over the CTP gateway (type %d)\n", kBroker, kAccount,
              Trade_GetPolicyTrade().GetTradeType());

  AutoTradeParam model;
  model.strPolicyModel = strategy;
  model.strCode = kCode;
  // The contract's name, as the automatic-trading set-up stores it beside the code.
  model.strCodeName = CFuturesInstrumentInfo::GetCodeNameCh(kCode);
  model.nCycle = 1;
  model.emCycleType = 60;
  model.hrType = REAL_DATA;
  model.emTradeMode = 1;
  model.addJump = kSlipTicks;
  model.startTime = std::time(nullptr);
  model.strPolicyVar = params;
  m->model = Modal_CreatModal(model);
  if (m->model < 0) {
    std::printf("  the model of %s was not created (%d)\n", strategy.c_str(), m->model);
    return false;
  }
  // Read from the local record after the call, as Modal_CreatModal fills it in there; its return
  // value is only the handle.
  m->policyId = model.nPolicyId;
  // Stores the model's row before the model runs; Finish reads the rows back and needs at least
  // one.
  Trade_SaveModalOption(Modal_GetAutoTradeParam(m->policyId));
  Modal_StartModal(m->model);
  std::printf("  model %d: %s on %s one-minute bars%s%s, %d ticks added to its order prices\n", m->policyId,
              strategy.c_str(), kCode, params.empty() ? "" : ", parameters ", params.c_str(), kSlipTicks);
  m->data = std::make_unique<DataThread>();
  return true;
}

void TradingRoad::OnQuote(const QuoteRecord& quote) {
  // A quote that comes before Start has finished is dropped, so it must not be in the number given
  // to Finish, which would wait for it in vain.
  if (m->data) m->data->Push(quote);
}

// A failed wait does not end the method: the later steps still run, so the printout shows as much
// as is known. The four waits up to the booking check allow at most 120 + 30 + 30 + 60 = 240
// seconds; the queries to the front come on top.
RoadOutcome TradingRoad::Finish(std::size_t quotes) {
  Observer& seen = m->observer;
  RoadOutcome outcome;
  bool ok = true;
  // A failed step: said in the details, the first one also on the road's line.
  const auto fail = [&](const std::string& why) {
    std::printf("  %s\n", why.c_str());
    if (ok) outcome.why = why;
    ok = false;
  };
  // Comes first, because the model can send new orders while quotes remain, and the list of orders
  // looked at below would not be complete.
  if (!WaitFor([&] { return Modal_GetHandledQuotes(m->model) >= quotes; }, std::chrono::seconds(120))) {
    fail("the model ran on " + std::to_string(Modal_GetHandledQuotes(m->model)) + " of " + std::to_string(quotes) +
         " quotes");
  }
  // Every order answered, then what still works is cancelled.
  const auto allAnswered = [&] {
    // Holds at once when there are no orders, as does allEnded; that case is caught by the check
    // for zero fills near the end.
    for (const OrderTrace& o : seen.Orders())
      if (!o.answered) return false;
    return true;
  };
  const auto allEnded = [&] {
    for (const OrderTrace& o : seen.Orders())
      if (!o.ended) return false;
    return true;
  };
  if (!WaitFor(allAnswered, std::chrono::seconds(30))) {
    fail("not every order was answered");
  }
  // An order is cancelled once its broker number is known.
  std::set<std::string> cancelled;
  const bool ended = WaitFor(
      [&] {
        for (const OrderTrace& o : seen.Orders()) {
          // insert().second is false for a number already in the set, so repeated passes send one
          // cancel an order. An order without a number is passed over and tried again on the next
          // pass.
          if (o.ended || o.reportNo.empty() || !cancelled.insert(o.reportNo).second) continue;
          Trade_GetPolicyTrade().CancelOrder(o.reportNo);
        }
        // An order that fills before its cancel arrives ends through its fill, so either outcome
        // satisfies the wait.
        return allEnded();
      },
      std::chrono::seconds(30));
  if (!ended) {
    fail("not every order came to an end");
  }
  // The fills reach the position book at once and the model later, through
  // the message thread, which stores the model's row and then adds the fill
  // to the strategy's records. The model's lots alone cannot tell that it is
  // done: a model still one open and one close behind holds the same lots.
  // So every fill must be in its records first.
  const std::string policyName = Trade_GetPolicyName(m->policyId);
  const auto booked = [&] {
    std::set<std::string> recorded;
    for (const TradeFillRecord& r : Trade_GetTradeRecord().GetRecords(policyName)) recorded.insert(r.strTradeNo);
    const std::set<std::string> filled = seen.TradeNos();
    // std::includes needs both ranges sorted, which std::set gives. Extra records do no harm, but
    // with fills {7, 8} and records {7} the test fails and is repeated.
    if (!std::includes(recorded.begin(), recorded.end(), filled.begin(), filled.end())) return false;
    int longLots = 0, shortLots = 0, total = 0;
    Modal_GetModalPosition(m->policyId, longLots, shortLots, total);
    if (longLots != seen.NetLong() || shortLots != seen.NetShort()) return false;
    std::vector<AutoTradeParam> stored;
    Trade_GetTradeDb().ReadAllModalOption(ENV_REAL, m->strategy, stored);
    for (const AutoTradeParam& r : stored)
      if (r.nModalLongPosition != longLots || r.nModalShortPosition != shortLots) return false;
    // The loop above also passes over an empty list, so without this a missing row would count as
    // agreement.
    return !stored.empty();
  };
  if (!WaitFor(booked, std::chrono::seconds(60))) {
    fail("the model's position or its stored row does not follow its fills");
  }
  // simfront's own view, asked straight through the gateway: the core's
  // paced query queue may still hold the queries that followed the fills.
  const auto ask = [&](int command, const std::function<int()>& answers) {
    // The counter is read through a function because Observer raises it with each reply: a rise
    // shows a new answer even when the figures are unchanged.
    return AskFront([] { return Trade_GetPolicyTrade().GetTradeObj(); }, command, answers);
  };
  // The account is not asked for once the position query has failed; the figures printed below are
  // then the last ones received, or the initial ones.
  if (!ask(COMMAND_QRY_POSITION, [&] { return seen.PositionAnswers(); }) ||
      !ask(COMMAND_QRY_ACCOUNT, [&] { return seen.AccountAnswers(); })) {
    fail("simfront did not answer the position and account queries");
  }

  for (const std::string& line : seen.Lines()) std::printf("    %s\n", line.c_str());
  const std::vector<OrderTrace> orders = seen.Orders();
  std::printf("  %zu orders, %d fills\n", orders.size(), seen.Fills());
  std::vector<PositionData> lines;
  Trade_GetPolicyTrade().GetAllPositions(lines);
  int bookLong = 0, bookShort = 0;
  for (const PositionData& p : lines) {
    if (p.strCode != kCode || p.vol == 0) continue;
    (p.direction == 3 ? bookLong : bookShort) += p.vol;
    std::printf("  position line: %s %s %d lots (closable %d, today %d) avg %.2f\n", p.strCode.c_str(),
                p.direction == 3 ? "long" : "short", p.vol, p.canUseVol, p.todayCanUseVol, p.dPositionAvgPrice);
  }
  std::printf("  position lines: %s long %d short %d\n", kCode, bookLong, bookShort);
  int frontLong = 0, frontShort = 0;
  seen.FrontPosition(frontLong, frontShort);
  std::printf("  simfront position: %s long %d short %d\n", kCode, frontLong, frontShort);
  const TradeAccountInfo a = seen.FrontAccount();
  PrintFrontAccount(a);
  std::vector<AutoTradeParam> rows;
  // Read again for printing, since the rows that booked compared were local to each of its passes.
  Trade_GetTradeDb().ReadAllModalOption(ENV_REAL, m->strategy, rows);
  if (rows.empty()) {
    fail("no ModalOption row of " + m->strategy + " in " + Trade_GetTradeDb().Path());
  }
  for (const AutoTradeParam& r : rows) {
    std::printf("  ModalOption row (%s): %s %s %d minute(s): long %d @ %.2f short %d @ %.2f total %d\n",
                Trade_GetTradeDb().Path().c_str(), r.strPolicyModel.c_str(), r.strCode.c_str(), r.nCycle,
                r.nModalLongPosition, r.dModalLongPositionAvgPrice, r.nModalShortPosition,
                r.dModalShortPositionAvgPrice, r.nModalTotalPosition);
  }
  // Needs a check of its own: when nothing traded, zero lots agree with zero lots everywhere and
  // the earlier tests can pass.
  if (seen.Fills() == 0) {
    fail("no fill came back");
  }
  char figures[160];
  std::snprintf(figures, sizeof figures, "%zu orders, %d fills, simfront balance %.2f", orders.size(), seen.Fills(),
                a.Balance);
  outcome.figures = figures;
  // The figures join the first reason only after the last check, so a failure line also shows how
  // far the run got.
  if (!outcome.why.empty()) outcome.why += " (" + outcome.figures + ")";
  outcome.ok = ok;
  return outcome;
}
