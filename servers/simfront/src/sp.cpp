// simfront's Sharp-Point-shaped side (its second port, for platform/spapi):
// the login with its three connection reports, orders matched against the
// same quotes as the CTP side, deletes, order and trade reports, and the
// account and position pushes the library answers its questions from. The
// side keeps its own orders and positions per account.
#include <algorithm>
#include <ctime>

#include "ctpapi/wire.h"
#include "engine.h"
#include "engine_records.h"

namespace simfront {
namespace {

// Order states of the Sharp Point interface.
constexpr int kWorking = 1;
// A part-filled order is still open: SpFill gives it this state while traded is below qty, and it
// can be filled further or deleted.
constexpr int kPartTradedWorking = 8;
constexpr int kTraded = 9;
constexpr int kDeleted = 10;

// Refusal codes of this side.
constexpr int kSpBadLogin = 3;
// Checked only after user and password, so a wrong password with an empty licence is reported as
// kSpBadLogin.
constexpr int kSpBadLicence = 4;
constexpr int kSpUnknownProduct = 1001;
constexpr int kSpBadOrder = 1002;
constexpr int kSpNoSuchOrder = 1003;

// The gate for matching, filling and deleting. Finished orders stay in m_spOrders, so every path
// that changes an order asks this first.
bool Working(int status) { return status == kWorking || status == kPartTradedWorking; }

}  // namespace

// Whole seconds since 1970, read from the engine's m_clock, so order and trade stamps follow the
// simulated time rather than the machine's.
long long Engine::NowSeconds() const {
  return static_cast<long long>(std::chrono::system_clock::to_time_t(m_clock()));
}

// `extra` is taken by value and becomes the message itself: its keys (Code, Msg, Action) stand at
// the top level beside the call-back name, while the record goes under kFields.
void Engine::SpSend(Session& s, const std::string& cb, const Json::Value& fields, Json::Value extra) {
  extra[ctpwire::kCb] = cb;
  extra[ctpwire::kFields] = fields;
  m_transport.Send(s.conn, extra);
}

// Only "login" is served before a login; anything else closes the connection. The handlers below
// rely on this check when they use s.account, which SpLogin sets together with loggedIn.
void Engine::SpMessage(Session& s, const Request& r) {
  if (r.name == "login") return SpLogin(s, r);
  if (!s.loggedIn) return m_transport.Close(s.conn, kSpBadLogin);
  if (r.name == "logout") {
    // Cleared before the close, so SpPublish no longer picks this session.
    s.loggedIn = false;
    return m_transport.Close(s.conn, 0);
  }
  if (r.name == "addOrder") return SpAddOrder(s, r);
  if (r.name == "deleteOrder") return SpDeleteOrder(s, r);
  // An unknown request is echoed back as a failed order without an Action, and the connection
  // stays open.
  Json::Value extra(Json::objectValue);
  extra["Code"] = kSpBadOrder;
  extra["Msg"] = "未知的请求 " + r.name;
  SpSend(s, "orderFailed", r.f, extra);
}

void Engine::SpLogin(Session& s, const Request& r) {
  const Json::Value& f = r.f;
  Account* account = nullptr;
  // The first account with that user name wins; the loop runs on, but `!account` keeps a later
  // duplicate from replacing it.
  for (auto& a : m_accounts)
    if (a->cfg.user == Member(f, "UserID") && !account) account = a.get();
  int code = 0;
  std::string text;
  if (!account || account->cfg.password != Member(f, "Password")) {
    code = kSpBadLogin;
    text = "用户名或密码错误";
  } else if (Member(f, "Licence").empty() || Member(f, "AppID").empty()) {
    code = kSpBadLicence;
    text = "licence 无效";
  }
  Json::Value reply(Json::objectValue);
  reply["Code"] = code;
  reply["Msg"] = text;
  if (!code) {
    // Must be set before SpPushAccount, which sends only to sessions that are logged in to the
    // account. Other sessions already on the account get that push too.
    s.loggedIn = true;
    s.account = account;
    s.userId = account->cfg.user;
  }
  // The account and its positions come ahead of the login's events, so a
  // question asked as soon as the login is reported finds them.
  if (!code) SpPushAccount(*account);
  // Three connections and the login reply, the reply at the scenario's place
  // (a refusal after the connections).
  const int replyAt = code ? 3 : std::clamp(m_data.scenario.spLoginReplyAt, 0, 3);
  // Counts the connection reports. With replyAt 1 the order sent is 80, login, 83, 88; with 0 the
  // login comes first.
  int place = 0;
  for (const int host : {80, 83, 88}) {
    if (place++ == replyAt) SpSend(s, "login", reply);
    Json::Value connection(Json::objectValue);
    connection["HostType"] = host;
    connection["Status"] = 2;
    SpSend(s, "connecting", connection);
  }
  // The loop compares only places 0 to 2, so a reply due at 3, as every refusal is, goes out here.
  if (replyAt >= 3) SpSend(s, "login", reply);
  if (code) m_transport.Close(s.conn, code);
}

// A refusal goes to the asking session alone; an accepted order is reported to all sessions of the
// account. The scenario's rejection is tested before the product and the fields, so it also
// answers requests that are invalid in themselves.
void Engine::SpAddOrder(Session& s, const Request& r) {
  const Json::Value& f = r.f;
  Account& a = *s.account;
  auto refuse = [&](int code, const std::string& text) {
    Json::Value extra(Json::objectValue);
    extra["Action"] = 1;
    extra["Code"] = code;
    extra["Msg"] = text;
    SpSend(s, "orderFailed", f, extra);
  };
  const Instrument* in = FindInstrument(Member(f, "ProdCode"));
  const std::string side = Member(f, "BuySell");
  if (m_data.scenario.spRejectAdd) return refuse(m_data.scenario.spRejectAdd, "委托被拒绝");
  if (!in) return refuse(kSpUnknownProduct, "产品代码无效");
  if (IntMember(f, "Qty") <= 0 || !(DoubleMember(f, "Price") > 0) || (side != "B" && side != "S"))
    return refuse(kSpBadOrder, "委托参数错误");
  auto order = std::make_unique<SpOrder>();
  SpOrder& o = *order;
  o.account = &a;
  o.instrument = in;
  // The request is kept as sent, because the order and trade reports take the client's own fields
  // from it.
  o.input = f;
  o.orderNo = m_nextSpOrderNo++;
  o.qty = IntMember(f, "Qty");
  o.price = DoubleMember(f, "Price");
  o.buySell = side[0];
  o.timeStamp = NowSeconds();
  // `o` stays valid after the move: the pointer changes owner, the order itself stays where it is,
  // even when the vector grows.
  m_spOrders.push_back(std::move(order));
  // Reported before matching, so the client sees the order accepted before the report of its fill.
  SpPublishOrder(o);
  SpTryMatch(o);
}

void Engine::SpDeleteOrder(Session& s, const Request& r) {
  SpOrder* found = nullptr;
  // The account must match as well, so another account's order number is answered like one that
  // does not exist.
  for (auto& o : m_spOrders)
    if (o->orderNo == IntMember(r.f, "OrderNo") && o->account == s.account) found = o.get();
  if (!found || !Working(found->status)) {
    Json::Value extra(Json::objectValue);
    extra["Action"] = 3;
    extra["Code"] = kSpNoSuchOrder;
    extra["Msg"] = "委托不存在或已完成";
    return SpSend(s, "orderFailed", r.f, extra);
  }
  // Lots already traded stay in o.traded and in the position; only the open rest is withdrawn.
  found->status = kDeleted;
  found->timeStamp = NowSeconds();
  SpPublishOrder(*found);
}

// Fills the whole open rest at once or nothing; the quote's volume plays no part. With autoMatch
// off, orders wait for the control command "spFill".
void Engine::SpTryMatch(SpOrder& o) {
  if (!m_data.scenario.autoMatch || !Working(o.status)) return;
  const auto it = m_data.quotes.find(o.instrument->code);
  if (it == m_data.quotes.end()) return;
  const Quote& q = it->second;
  const bool buy = o.buySell == 'B';
  // The opposite side's price, or the last price when that side is empty. A buy at 3500 against an
  // ask of 3498 fills at 3498, not at its limit.
  const double p = buy ? (q.ask > 0 ? q.ask : q.last) : (q.bid > 0 ? q.bid : q.last);
  if (p > 0 && (buy ? p <= o.price + kPriceEpsilon : p >= o.price - kPriceEpsilon)) SpFill(o, o.qty - o.traded, p);
}

// `lots` must lie between 1 and the open rest, which both callers ensure: the test for kTraded is
// an equality, and the average price divides by o.traded.
void Engine::SpFill(SpOrder& o, int lots, double price) {
  Account& a = *o.account;
  o.traded += lots;
  o.tradedAmount += price * lots;
  o.status = o.traded == o.qty ? kTraded : kPartTradedWorking;
  o.timeStamp = NowSeconds();
  // Creates an empty position at the account's first fill in the product.
  Account::SpPosition& p = a.spPositions[o.instrument->code];
  (o.buySell == 'B' ? p.longQty : p.shortQty) += lots;
  (o.buySell == 'B' ? p.longAmount : p.shortAmount) += price * lots;
  // Pushed ahead of the order and trade reports, so a client that reacts to either already has the
  // new position.
  SpPushAccount(a);
  SpPublishOrder(o);

  Json::Value t(Json::objectValue);
  t["Price"] = price;
  // Average over all fills so far: 2 lots at 3500 and 3 at 3510 give 17530 / 5 = 3506.
  t["AvgPrice"] = o.tradedAmount / o.traded;
  t["TradeNo"] = static_cast<Json::Int64>(m_nextSpTradeNo++);
  t["OrderNo"] = o.orderNo;
  t["Qty"] = lots;
  t["TradeDate"] = std::atoi(Date().c_str());
  t["TradeTime"] = static_cast<Json::Int64>(o.timeStamp);
  t["AccNo"] = Member(o.input, "AccNo");
  t["ProdCode"] = o.instrument->code;
  t["ClOrderId"] = Member(o.input, "ClOrderId");
  t["BuySell"] = std::string(1, o.buySell);
  t["Status"] = o.status;
  // Only the trade report is held back; the account and order reports above have already gone.
  if (m_data.scenario.spHoldTrades)
    m_heldSpTrades.emplace_back(&a, t);
  else
    SpPublish(a, "trade", t);
}

// Starts from the request's fields and overwrites the changing ones. Of 5 lots with 2 traded, a
// working order shows Qty 3, TradedQty 2, TotalQty 5; once deleted it shows Qty 0.
void Engine::SpPublishOrder(const SpOrder& o) {
  Json::Value f = o.input;
  f["OrderNo"] = o.orderNo;
  f["Qty"] = Working(o.status) ? o.qty - o.traded : 0;
  f["TradedQty"] = o.traded;
  f["TotalQty"] = o.qty;
  f["Status"] = o.status;
  f["TimeStamp"] = static_cast<Json::Int64>(o.timeStamp);
  SpPublish(*o.account, "order", f);
}

// Nothing is stored for later: an account with no session logged in on this side misses the
// report.
void Engine::SpPublish(Account& a, const std::string& cb, const Json::Value& fields) {
  for (auto& [conn, s] : m_sessions)
    if (s->sp && s->loggedIn && s->account == &a) SpSend(*s, cb, fields);
}

// Recomputes every position and the totals from scratch, then sends the account before the
// position list.
void Engine::SpPushAccount(Account& a) {
  double profit = 0, margin = 0;
  Json::Value list(Json::arrayValue);
  for (const auto& [code, p] : a.spPositions) {
    const Instrument* in = FindInstrument(code);
    const auto q = m_data.quotes.find(code);
    const double mark = q != m_data.quotes.end() ? q->second.last : 0;
    const int multiple = in ? in->multiple : 1;
    // The previous day's quantity is stored without a sign; buySell gives its direction.
    const int previousSigned = p.buySell == 'B' ? p.previousQty : -p.previousQty;
    const double previousSignedAmount = p.buySell == 'B' ? p.previousAmount : -p.previousAmount;
    const int net = previousSigned + p.longQty - p.shortQty;
    const double cost = previousSignedAmount + p.longAmount - p.shortAmount;
    // Covers closed and open lots together. Long 3 at 3500, short 1 at 3520, last 3510, multiple
    // 10: net 2, cost 6980, so (7020 - 6980) * 10 = 400. Without a last price it is 0.
    const double pl = mark > 0 ? (net * mark - cost) * multiple : 0;
    profit += pl;
    // Margin is charged on the net lots, at the previous settlement price while there is no last
    // price; a flat position needs none.
    if (in) margin += std::abs(net) * (mark > 0 ? mark : in->preSettlement) * multiple * MarginRatio(*in, net > 0);
    Json::Value r(Json::objectValue);
    r["Qty"] = p.previousQty;
    r["LongQty"] = p.longQty;
    r["ShortQty"] = p.shortQty;
    r["TotalAmt"] = p.previousAmount;
    r["LongTotalAmt"] = p.longAmount;
    r["ShortTotalAmt"] = p.shortAmount;
    r["PL"] = pl;
    r["AccNo"] = a.cfg.user;
    r["ProdCode"] = code;
    r["LongShort"] = std::string(1, p.buySell);
    list.append(r);
  }
  Json::Value acc(Json::objectValue);
  const double nav = a.cfg.preBalance + profit;
  acc["NAV"] = nav;
  acc["CashBal"] = a.cfg.preBalance;
  acc["CommodityPL"] = profit;
  acc["IMargin"] = margin;
  acc["MMargin"] = margin * 0.8;
  acc["BuyingPower"] = nav - margin;
  acc["MaxMargin"] = nav;
  acc["AccName"] = a.cfg.name;
  acc["BaseCcy"] = "CNY";
  acc["TradeClass"] = 1;
  acc["CtrlLevel"] = 0;
  SpPublish(a, "account", acc);
  // The list stands at the top level instead of under kFields, so this message cannot go through
  // SpPublish.
  Json::Value positions(Json::objectValue);
  positions[ctpwire::kCb] = "positions";
  positions["list"] = list;
  for (auto& [conn, s] : m_sessions)
    if (s->sp && s->loggedIn && s->account == &a) m_transport.Send(conn, positions);
}

Json::Value Engine::SpControl(const std::string& cmd, const Json::Value& command) {
  Json::Value reply(Json::objectValue);
  reply["ok"] = true;
  if (cmd == "spFill") {
    // Looks through the orders of all accounts, since a control command has no session.
    SpOrder* found = nullptr;
    for (auto& o : m_spOrders)
      if (o->orderNo == IntMember(command, "orderNo")) found = o.get();
    if (!found || !Working(found->status)) {
      reply["ok"] = false;
      reply["error"] = "no working order with that orderNo";
      return reply;
    }
    const int left = found->qty - found->traded;
    // Without a "volume" the whole rest is filled, and without a "price" the order's own limit is
    // used. The price is not compared with the quote.
    const int lots = command["volume"].isInt() ? command["volume"].asInt() : left;
    const double price = command["price"].isNumeric() ? command["price"].asDouble() : found->price;
    if (lots <= 0 || lots > left) {
      reply["ok"] = false;
      reply["error"] = "volume out of range";
      return reply;
    }
    SpFill(*found, lots, price);
    return reply;
  }
  // "spTrades": the trade reports held back by the scenario go out now.
  Json::Value numbers(Json::arrayValue);
  // Sent in the order of the fills, to the sessions logged in now rather than at the time of the
  // trade.
  for (auto& [account, trade] : m_heldSpTrades) {
    numbers.append(trade["TradeNo"]);
    SpPublish(*account, "trade", trade);
  }
  m_heldSpTrades.clear();
  reply["tradeNos"] = numbers;
  return reply;
}

}  // namespace simfront
