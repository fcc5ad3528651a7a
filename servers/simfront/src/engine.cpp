/*
 * Plays the broker and the exchange towards connected clients, with accounts, orders, fills and
 * queries held in memory. Message checks and logs a request and passes it to a handler, which
 * answers that one connection through Reply or tells all sessions of an account through Publish.
 * Publish numbers each notice and keeps it in the account's journal, from which later logins are
 * replayed. An order goes from InsertOrder to TryMatch and Fill; new quotes and test commands
 * enter the same path later. Margin, balance and positions are worked out from the account's lots
 * when asked for. Nothing here takes a lock, so calls must not overlap.
 */
#include "engine.h"
#include "engine_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "ctpapi/wire.h"
#include "platform/codepage.h"

namespace simfront {

namespace err {
// Gives the text for an error id when Reply gets none. The two plain numbers share the switch with
// the named constants, so no constant may have the value 7 or 90. A scenario can set any id, and
// the default case covers the rest: 999 gives "CTP:错误 999".
std::string Text(int id) {
  switch (id) {
    case 0: return "正确";
    case kNotSupported: return "CTP:不支持的请求";
    case kInvalidLogin: return "CTP:不合法的登录";
    case kNotLoggedIn: return "CTP:还没有登录";
    case 7: return "CTP:交易所服务器还没准备就绪";
    case kWrongInvestor: return "CTP:投资者与登录用户不符";
    case kBadField: return "CTP:报单字段有误";
    case kNoInstrument: return "CTP:找不到合约";
    case kDuplicateOrderRef: return "CTP:报单引用重复";
    case kOrderNotFound: return "CTP:撤单找不到相应报单";
    case kOrderFinished: return "CTP:报单已全成交或已撤销，不能再撤";
    case kOverClose: return "CTP:平仓量超过持仓量";
    case kNoMoney: return "CTP:资金不足";
    case kNotConfirmed: return "CTP:结算结果未确认";
    case kAlreadyLoggedIn: return "CTP:重复的登录";
    case kConfirmFailed: return "CTP:结算单确认失败";
    case kAuthFailed: return "CTP:客户端认证失败";
    case kNotAuthenticated: return "CTP:客户端未认证";
    case kTooManyFailures: return "CTP:连续登录失败次数超限，登录被禁止";
    case 90: return "CTP:查询未就绪，请稍后重试";
    case kBankNotRegistered: return "CTP:未找到签约的银行账户";
    case kBankPasswordWrong: return "CTP:银行密码错误";
    case kFundPasswordWrong: return "CTP:资金密码错误";
    case kBankNoMoney: return "CTP:银行账户余额不足";
    case kWithdrawTooMuch: return "CTP:可取资金不足";
    case kOldPasswordWrong: return "CTP:原口令不匹配";
    case kNewPasswordInvalid: return "CTP:新口令不合法";
    default: return "CTP:错误 " + std::to_string(id);
  }
}
}  // namespace err

namespace {

// UTF-8 text cut into pieces of at most `bytes` bytes of GBK, never inside a
// character.
std::vector<std::string> GbkPieces(const std::string& utf8, std::size_t bytes) {
  // Cuts in GBK, where the limit is counted, and turns each piece back to UTF-8. With a limit of 5
  // bytes, three two-byte characters give pieces of 4 and 2 bytes. The limit must be at least 2,
  // or a two-byte character would fit no piece and the loop would not move on. An empty text gives
  // no pieces.
  const std::string gbk = plat::ConvertCodePage(utf8, plat::kCodePageUtf8, plat::kCodePageGbk);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < gbk.size()) {
    std::size_t end = start;
    while (end < gbk.size()) {
      const unsigned char c = static_cast<unsigned char>(gbk[end]);
      // A byte from 0x81 to 0xFE starts a two-byte character. As the last byte of the text it
      // counts as one, so that end cannot pass the end of the string.
      const std::size_t width = (c >= 0x81 && c <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
      if (end + width - start > bytes) break;
      end += width;
    }
    pieces.push_back(plat::ConvertCodePage(gbk.substr(start, end - start), plat::kCodePageGbk,
                                           plat::kCodePageUtf8));
    start = end;
  }
  return pieces;
}

// The calendar day before, not the trading day before: a Monday gives the Sunday. A text that is
// not eight characters with three numbers comes back unchanged.
std::string DayBefore(const std::string& day) {
  std::tm tm{};
  if (day.size() != 8 || std::sscanf(day.c_str(), "%4d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
    return day;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // May become day 0, which mktime turns into the last day of the month before: "20240301" gives
  // "20240229". Noon keeps a clock change of an hour from moving the result to another date.
  tm.tm_mday -= 1;
  tm.tm_hour = 12;
  std::mktime(&tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

}  // namespace

// ---- Construction ----------------------------------------------------------------

Engine::Engine(Data data, Transport& transport, Clock clock)
    : m_data(std::move(data)),
      m_transport(transport),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })),
      m_nextSessionId(m_data.scenario.sessionId),
      m_disconnectsLeft(m_data.scenario.disconnectTimes) {
  // Fixed for the life of the engine: neither midnight nor the "clock" command moves it. A day
  // named in the scenario is taken as it stands, even on a weekend or holiday.
  m_tradingDay =
      m_data.scenario.tradingDay.empty() ? TradingDayOn(Date(), m_data.holidays) : m_data.scenario.tradingDay;
  for (const auto& cfg : m_data.accounts) {
    auto account = std::make_unique<Account>();
    account->cfg = cfg;
    int n = 0;
    for (const auto& held : cfg.positions) {
      const Instrument* in = FindInstrument(held.code);
      Detail d;
      d.code = held.code;
      d.isLong = held.isLong;
      d.today = false;
      // Held positions become lots just like those opened by fills, marked as not of today. They
      // go in first, which puts them ahead of the day's lots when a close walks the list.
      d.openDate = held.openDate.empty() ? DayBefore(m_tradingDay) : held.openDate;
      d.tradeId = "H" + std::to_string(++n);
      d.volume = held.volume;
      // With no open price given, the lot counts as opened at the previous settlement price.
      d.openPrice = held.openPrice > 0 ? held.openPrice : (in ? in->preSettlement : 0);
      account->details.push_back(d);
      // The date mark of a position line: on exchanges that keep today's lots apart, earlier lots
      // have their own line '2'; elsewhere old and new share line '1'. PositionRecords and Fill
      // use the same rule, and the keys must agree or a contract would fall into two lines.
      const char date = in && KeepsTodayApart(in->exchange) ? '2' : '1';
      account->ydStart[{held.code, held.isLong, date}] += held.volume;
      // The Sharp-Point-shaped side nets earlier lots into one side.
      auto& sp = account->spPositions[held.code];
      // Turns the stored side and amount back into a signed number, adds this lot, and splits the
      // sum again. Held 3 long and then 5 short gives 3 - 5 = -2, stored as 'S' with 2 lots.
      const int signedQty = (sp.buySell == 'B' ? sp.previousQty : -sp.previousQty) +
                            (held.isLong ? held.volume : -held.volume);
      const double signedAmount = (sp.buySell == 'B' ? sp.previousAmount : -sp.previousAmount) +
                                  (held.isLong ? 1 : -1) * d.openPrice * held.volume;
      sp.buySell = signedQty >= 0 ? 'B' : 'S';
      sp.previousQty = std::abs(signedQty);
      sp.previousAmount = std::abs(signedAmount);
    }
    m_accounts.push_back(std::move(account));
  }
}

Engine::~Engine() = default;

// The date set by the "clock" command, else the local date of m_clock. Time() does the same for
// the time of day, and each can be fixed without the other. The login lock reads m_clock directly
// and is not touched by a fixed date or time.
std::string Engine::Date() const {
  if (!m_fixedDate.empty()) return m_fixedDate;
  const std::time_t t = std::chrono::system_clock::to_time_t(m_clock());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::string Engine::Time() const {
  if (!m_fixedTime.empty()) return m_fixedTime;
  const std::time_t t = std::chrono::system_clock::to_time_t(m_clock());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

// Both broker and user must match; with duplicates in the data the first account is found. The
// accounts are held by pointer, so the result stays valid however the vector grows.
Engine::Account* Engine::FindAccount(const std::string& broker, const std::string& user) {
  for (auto& a : m_accounts)
    if (a->cfg.broker == broker && a->cfg.user == user) return a.get();
  return nullptr;
}

// Returns a pointer into m_data.instruments, which orders keep for their whole life. That vector
// must therefore not be changed once the engine runs.
const Instrument* Engine::FindInstrument(const std::string& code) const {
  for (const auto& in : m_data.instruments)
    if (in.code == code) return &in;
  return nullptr;
}

Engine::Session* Engine::FindSession(int conn) {
  const auto it = m_sessions.find(conn);
  return it == m_sessions.end() ? nullptr : it->second.get();
}

// An order refused by the exchange has an empty sysId. Without the first test an empty search text
// would find such an order.
Engine::Order* Engine::FindOrderBySysId(const std::string& sysId) {
  if (sysId.empty()) return nullptr;
  for (auto& o : m_orders)
    if (o->sysId == sysId) return o.get();
  return nullptr;
}

// ---- Connections -------------------------------------------------------------------

void Engine::Connected(int conn, const std::string& peer, bool sp) {
  // A number used before gets a fresh session in place of the old one, without login or hello.
  auto s = std::make_unique<Session>();
  s->conn = conn;
  s->peer = peer;
  s->sp = sp;
  m_sessions[conn] = std::move(s);
}

// Drops the session alone. Its orders refer to the account and the contract, not to the session,
// so they stay working and can still be filled or cancelled.
void Engine::Disconnected(int conn) { m_sessions.erase(conn); }

// Returns false for an unknown connection or a malformed message, before anything is logged or
// answered. A request that is well formed but refused still returns true, since the refusal has
// gone out as a reply.
bool Engine::Message(int conn, const Json::Value& message) {
  Session* s = FindSession(conn);
  if (!s) return false;
  // Sessions marked sp have a form of their own: no hello, and no request id, for which 0 stands
  // in. After logging they leave by SpMessage and do not reach the dispatch below.
  if (s->sp) {
    const Json::Value& name = message[ctpwire::kReq];
    const Json::Value& fields = message[ctpwire::kFields];
    if (!name.isString() || !(fields.isObject() || fields.isNull())) return false;
    Request r{name.asString(), 0, fields.isObject() ? fields : Json::Value(Json::objectValue)};
    Json::Value entry;
    entry["event"] = "request";
    entry["sp"] = true;
    entry["conn"] = conn;
    entry["req"] = r.name;
    entry["f"] = ctpwire::MaskSecrets(r.f);
    m_transport.Log(std::move(entry));
    SpMessage(*s, r);
    return true;
  }
  // The hello must come first and once. A second one is refused, and so is any request before it,
  // by the s->hello test below.
  if (message.isMember(ctpwire::kHello)) {
    if (s->hello || !message[ctpwire::kHello].isObject()) return false;
    Hello(*s, message[ctpwire::kHello]);
    return true;
  }
  const Json::Value& name = message[ctpwire::kReq];
  const Json::Value& fields = message[ctpwire::kFields];
  const Json::Value& id = message[ctpwire::kId];
  if (!s->hello || !name.isString() || !id.isInt() || !(fields.isObject() || fields.isNull()))
    return false;
  Request r{name.asString(), id.asInt(), fields.isObject() ? fields : Json::Value(Json::objectValue)};

  // Logged before the handler runs, so a login request appears without a user and a logout request
  // still with one. The fields go through MaskSecrets because requests carry passwords.
  Json::Value entry;
  entry["event"] = "request";
  entry["conn"] = conn;
  entry["req"] = r.name;
  entry["id"] = r.id;
  if (s->loggedIn) {
    entry["user"] = s->account->cfg.user;
    entry["FrontID"] = s->frontId;
    entry["SessionID"] = s->sessionId;
  }
  entry["f"] = ctpwire::MaskSecrets(r.f);
  m_transport.Log(std::move(entry));

  if (r.name == "ReqAuthenticate") {
    Authenticate(*s, r);
  } else if (r.name == "ReqUserLogin") {
    Login(*s, r);
  } else if (r.name == "ReqUserLogout") {
    Logout(*s, r);
  } else if (r.name == "ReqSettlementInfoConfirm") {
    ConfirmSettlement(*s, r);
  } else if (r.name == "ReqOrderInsert") {
    InsertOrder(*s, r);
  } else if (r.name == "ReqOrderAction") {
    CancelOrder(*s, r);
  } else if (r.name == "ReqUserPasswordUpdate" || r.name == "ReqTradingAccountPasswordUpdate") {
    ChangePassword(*s, r);
  } else if (r.name == "ReqQryTransferSerial" || r.name == "ReqQryAccountregister" ||
             r.name == "ReqQryContractBank" || r.name == "ReqFromBankToFutureByFuture" ||
             r.name == "ReqFromFutureToBankByFuture" || r.name == "ReqQueryBankAccountMoneyByFuture") {
    // This branch has to stand before the general "ReqQry" test, as three of its names begin with
    // that prefix and would otherwise end up in Query.
    BankRequest(*s, r);
  } else if (r.name.rfind("ReqQry", 0) == 0) {
    Query(*s, r);
  } else {
    // A name no branch knows is answered instead of dropped, so the client is not left waiting.
    Reply(conn, "OnRspError", r.id, true, nullptr, err::kNotSupported);
  }
  return true;
}

void Engine::Hello(Session& s, const Json::Value& hello) {
  // Takes the client's wishes for the private topic, which Login uses later. A member that is
  // missing or of the wrong type leaves the session's default. The answer carries the trading day,
  // so that a client can tell whether its stored position in the topic is still of this day.
  s.hello = true;
  if (hello["private"].isString()) s.privateMode = hello["private"].asString();
  if (hello["privateSeq"].isInt64()) s.privateSeq = hello["privateSeq"].asInt64();
  if (hello["privateDay"].isString()) s.privateDay = hello["privateDay"].asString();
  Json::Value entry;
  entry["event"] = "hello";
  entry["conn"] = s.conn;
  entry["private"] = s.privateMode;
  entry["privateSeq"] = static_cast<Json::Int64>(s.privateSeq);
  entry["privateDay"] = s.privateDay;
  m_transport.Log(std::move(entry));
  Json::Value answer(Json::objectValue);
  answer["front"] = "simfront";
  answer["tradingDay"] = m_tradingDay;
  answer["queryRate"] = m_data.scenario.queryRate;
  answer["maxPending"] = m_data.scenario.maxPending;
  Json::Value message;
  message[ctpwire::kHello] = answer;
  m_transport.Send(s.conn, message);
  MaybeDisconnect(s, "connect");
}

void Engine::MaybeDisconnect(Session& s, const char* step) {
  // Counts down over all connections together, not per connection: with disconnectTimes 2, the
  // first two that reach the step are closed and the third goes through. Sessions made by the
  // "order" command are left out. The callers do this as their last step, after the reply, and do
  // not touch the session afterwards.
  if (s.external || m_data.scenario.disconnectAfter != step || m_disconnectsLeft <= 0) return;
  --m_disconnectsLeft;
  m_transport.Close(s.conn, m_data.scenario.disconnectReason);
}

// ---- Replies -------------------------------------------------------------------------

void Engine::Reply(int conn, const std::string& cb, int id, bool last, const Json::Value* record,
                   int errorId, const std::string& errorText, Json::Value message) {
  // A negative errorId means a reply without error information, 0 means success with its text, and
  // a positive one a refusal. An errorText given by the caller replaces the standard text. The
  // message is taken by value, so a caller can hand over extra members to travel beside the
  // record, as Login does.
  message[ctpwire::kCb] = cb;
  message[ctpwire::kId] = id;
  message[ctpwire::kLast] = last;
  if (record) message[ctpwire::kFields] = *record;
  if (errorId >= 0) {
    Json::Value info;
    info["ErrorID"] = errorId;
    info["ErrorMsg"] = errorText.empty() ? err::Text(errorId) : errorText;
    message[ctpwire::kRspInfo] = info;
  }
  // A negative connection has no client behind it, so nothing is sent. While the "order" command
  // runs, a refusal is copied into the command's own reply instead.
  if (conn < 0) {
    if (m_controlCapture && errorId > 0) {
      (*m_controlCapture)["ok"] = false;
      (*m_controlCapture)["ErrorID"] = errorId;
      (*m_controlCapture)["ErrorMsg"] = message[ctpwire::kRspInfo]["ErrorMsg"];
    }
    return;
  }
  m_transport.Send(conn, message);
}

void Engine::ReplySeries(int conn, const std::string& cb, int id,
                         const std::vector<Json::Value>& records) {
  // An empty result still needs one reply marked as last, or the client would not learn that its
  // query has ended. Otherwise the mark goes on the final record alone: three records carry false,
  // false, true.
  if (records.empty()) return Reply(conn, cb, id, true, nullptr, -1);
  for (std::size_t i = 0; i < records.size(); ++i)
    Reply(conn, cb, id, i + 1 == records.size(), &records[i], -1);
}

void Engine::Publish(Account& account, const std::string& cb, const Json::Value& record,
                     const Json::Value* rspInfo) {
  // Numbers the notice, stores it and then sends it. It is stored even when no session is logged
  // in, which is what lets a later login catch up. The numbers belong to the account and rise by
  // one per stored notice, so the journal is in rising order.
  Json::Value message;
  message[ctpwire::kCb] = cb;
  message[ctpwire::kSeq] = static_cast<Json::Int64>(++account.seq);
  message[ctpwire::kFields] = record;
  if (rspInfo) message[ctpwire::kRspInfo] = *rspInfo;
  account.journal.emplace_back(account.seq, message);
  SendPrivate(account, message);
  if (cb != "OnRtnTrade") return;
  // A front that repeats its trade notices.
  if (m_data.scenario.repeatTrades == "same") {
    // The same message under the same number, and not stored again: a replay sends it once.
    SendPrivate(account, message);
  } else if (m_data.scenario.repeatTrades == "renumbered") {
    // A new number makes the repeat a notice of its own, so it is stored too and a replay sends
    // both.
    message[ctpwire::kSeq] = static_cast<Json::Int64>(++account.seq);
    account.journal.emplace_back(account.seq, message);
    SendPrivate(account, message);
  }
}

void Engine::SendPrivate(Account& account, const Json::Value& message) {
  // Reaches each logged-in session of the account, not just the one whose request caused the
  // notice. Sessions that chose "none" get nothing, even about their own orders.
  for (auto& [conn, s] : m_sessions)
    if (s->loggedIn && s->account == &account && s->privateMode != "none")
      m_transport.Send(conn, message);
}

void Engine::Replay(Session& s, long long afterSeq) {
  // Sends the stored notices numbered above afterSeq to this one session; 0 sends the whole
  // journal, as numbering starts above the account's first seq.
  for (const auto& [seq, message] : s.account->journal)
    if (seq > afterSeq) m_transport.Send(s.conn, message);
}

void Engine::Republish(Account& account) {
  // Each trade of the day once (a trade republished before is the same trade).
  std::set<std::string> seen;
  // Gathered before anything is sent, because the second loop appends to the journal that the
  // first one walks.
  std::vector<Json::Value> trades;
  for (const auto& [seq, message] : account.journal) {
    if (message[ctpwire::kCb].asString() != "OnRtnTrade") continue;
    const Json::Value& f = message[ctpwire::kFields];
    // Exchange and trade number together identify a trade. After a renumbered repeat the journal
    // holds the same trade twice, and the set lets it through once.
    if (seen.insert(Member(f, "ExchangeID") + "|" + Member(f, "TradeID")).second) trades.push_back(f);
  }
  for (const Json::Value& f : trades) {
    Json::Value message;
    message[ctpwire::kCb] = "OnRtnTrade";
    // The new notices join the journal and go to all sessions of the account through SendPrivate,
    // so sessions logged in earlier receive them as well.
    message[ctpwire::kSeq] = static_cast<Json::Int64>(++account.seq);
    message[ctpwire::kFields] = f;
    account.journal.emplace_back(account.seq, message);
    SendPrivate(account, message);
  }
}

// ---- Login chain ---------------------------------------------------------------------

void Engine::Authenticate(Session& s, const Request& r) {
  // Marks the session as authenticated, which Login asks for when the account has an authCode. The
  // record sent back echoes the request, in refusals too. An error set in the scenario comes
  // before any look at the account.
  const std::string broker = Member(r.f, "BrokerID"), user = Member(r.f, "UserID");
  Json::Value record(Json::objectValue);
  record["BrokerID"] = broker;
  record["UserID"] = user;
  record["UserProductInfo"] = Member(r.f, "UserProductInfo");
  record["AppID"] = Member(r.f, "AppID");
  record["AppType"] = "1";
  if (m_data.scenario.authError)
    return Reply(s.conn, "OnRspAuthenticate", r.id, true, &record, m_data.scenario.authError);
  const Account* a = FindAccount(broker, user);
  // An account without an authCode passes with any code and AppID; the account itself must exist.
  if (!a || (!a->cfg.authCode.empty() && (a->cfg.authCode != Member(r.f, "AuthCode") ||
                                          a->cfg.appId != Member(r.f, "AppID"))))
    return Reply(s.conn, "OnRspAuthenticate", r.id, true, &record, err::kAuthFailed);
  s.authenticated = true;
  Reply(s.conn, "OnRspAuthenticate", r.id, true, &record, 0);
  MaybeDisconnect(s, "authenticate");
}

void Engine::Login(Session& s, const Request& r) {
  // The order of the checks decides which error a client sees: the scenario's error, a session
  // already logged in, the lock, the password, and last the missing authentication. A locked
  // account is thus refused even with the right password.
  const std::string broker = Member(r.f, "BrokerID"), user = Member(r.f, "UserID");
  const Scenario& sc = m_data.scenario;
  if (sc.loginError) return Reply(s.conn, "OnRspUserLogin", r.id, true, nullptr, sc.loginError);
  if (s.loggedIn) return Reply(s.conn, "OnRspUserLogin", r.id, true, nullptr, err::kAlreadyLoggedIn);
  Account* a = FindAccount(broker, user);
  // The failure count stays at its limit for as long as the lock holds and is cleared by the first
  // attempt after it. If that attempt has a wrong password, it counts as failure one of a new row.
  if (a && a->loginFailures >= kLoginFailuresAllowed) {
    // The lock lasts loginLockSeconds from the failure that set it (a clock
    // set back starts it again from now), then the count starts afresh.
    const auto now = m_clock();
    if (now < a->lockedSince) a->lockedSince = now;
    if (now - a->lockedSince < std::chrono::seconds(m_data.loginLockSeconds))
      return Reply(s.conn, "OnRspUserLogin", r.id, true, nullptr, err::kTooManyFailures);
    a->loginFailures = 0;
  }
  if (!a || a->cfg.password != Member(r.f, "Password")) {
    // The == makes the lock start, and be logged, just at the failure that reaches the limit. That
    // attempt itself is still answered as a wrong login; the next one gets the lock's error. An
    // unknown user has no account to count on.
    if (a && ++a->loginFailures == kLoginFailuresAllowed) {
      a->lockedSince = m_clock();
      Json::Value entry;
      entry["event"] = "locked";
      entry["conn"] = s.conn;
      entry["user"] = user;
      entry["seconds"] = m_data.loginLockSeconds;
      m_transport.Log(std::move(entry));
    }
    return Reply(s.conn, "OnRspUserLogin", r.id, true, nullptr, err::kInvalidLogin);
  }
  // Tested after the password, so a login that lacks just the authentication is not counted as a
  // failure.
  if (!a->cfg.authCode.empty() && !s.authenticated)
    return Reply(s.conn, "OnRspUserLogin", r.id, true, nullptr, err::kNotAuthenticated);

  // A success ends the row of failures. The account must be set in the session before any replay
  // below, since Replay and SendPrivate work through it.
  a->loginFailures = 0;
  s.loggedIn = true;
  s.account = a;
  s.userId = user;
  s.productInfo = Member(r.f, "UserProductInfo");
  s.frontId = sc.frontId;
  // Each login gets a new number, also when the same connection logs in again. Order references
  // are unique within such a session, hence the cleared set.
  s.sessionId = m_nextSessionId++;
  s.orderRefs.clear();
  // A client goes on counting from this number, so it is the account's highest reference of all
  // sessions unless the scenario sets one; 0 counts as set.
  const long long maxRef = sc.maxOrderRef >= 0 ? sc.maxOrderRef : a->maxOrderRef;
  const std::string now = Time();
  Json::Value record(Json::objectValue);
  record["TradingDay"] = m_tradingDay;
  record["LoginTime"] = now;
  record["BrokerID"] = broker;
  record["UserID"] = user;
  record["SystemName"] = "simfront";
  record["FrontID"] = s.frontId;
  record["SessionID"] = s.sessionId;
  record["MaxOrderRef"] = std::to_string(maxRef);
  for (const char* exchange : {"SHFETime", "DCETime", "CZCETime", "FFEXTime", "INETime"})
    record[exchange] = now;
  // Beside the answer: where the private topic stands (a quick subscription starts there).
  Json::Value beside(Json::objectValue);
  // Read before any replay or repeat, so it names the last notice that existed at login.
  beside[ctpwire::kPrivateSeq] = static_cast<Json::Int64>(a->seq);
  Reply(s.conn, "OnRspUserLogin", r.id, true, &record, 0, sc.loginNotice, beside);

  // The login reply goes out first and the stored notices follow it. "resume" continues after the
  // client's last number, but that number means something on its own day alone: a client at 12
  // from today gets 13 onward, one with another day's 12 gets everything. Other modes get no
  // stored notices.
  if (s.privateMode == "restart" || sc.replayOnLogin)
    Replay(s, 0);
  else if (s.privateMode == "resume")
    Replay(s, s.privateDay == m_tradingDay ? s.privateSeq : 0);
  if (sc.republishOnLogin) Republish(*a);
  MaybeDisconnect(s, "login");
}

void Engine::Logout(Session& s, const Request& r) {
  // Takes the session off the account, which stops the private notices to it. The connection stays
  // open, and the account keeps its orders and its settlement confirmation.
  Json::Value record(Json::objectValue);
  record["BrokerID"] = Member(r.f, "BrokerID");
  record["UserID"] = Member(r.f, "UserID");
  if (!s.loggedIn) return Reply(s.conn, "OnRspUserLogout", r.id, true, &record, err::kNotLoggedIn);
  s.loggedIn = false;
  s.account = nullptr;
  Reply(s.conn, "OnRspUserLogout", r.id, true, &record, 0);
}

void Engine::ConfirmSettlement(Session& s, const Request& r) {
  // The confirmation opens the way for orders. Unlike in InsertOrder and Query, an empty
  // InvestorID is no shortcut for the logged-in user's own, nor is it tested apart: the text must
  // equal the user.
  Json::Value record(Json::objectValue);
  record["BrokerID"] = Member(r.f, "BrokerID");
  record["InvestorID"] = Member(r.f, "InvestorID");
  if (!s.loggedIn)
    return Reply(s.conn, "OnRspSettlementInfoConfirm", r.id, true, &record, err::kNotLoggedIn);
  if (m_data.scenario.settlementError)
    return Reply(s.conn, "OnRspSettlementInfoConfirm", r.id, true, &record,
                 m_data.scenario.settlementError);
  if (Member(r.f, "InvestorID") != s.account->cfg.user)
    return Reply(s.conn, "OnRspSettlementInfoConfirm", r.id, true, &record, err::kWrongInvestor);
  // Kept on the account and not on the session, so one confirmation serves all its sessions and
  // outlasts a reconnect.
  s.account->confirmed = true;
  record["ConfirmDate"] = Date();
  record["ConfirmTime"] = Time();
  Reply(s.conn, "OnRspSettlementInfoConfirm", r.id, true, &record, 0);
  MaybeDisconnect(s, "settlement");
}

// ---- Orders --------------------------------------------------------------------------

void Engine::InsertOrder(Session& s, const Request& r) {
  // Refusals come in two kinds. Up to the checks of lots and money the order does not exist yet:
  // the answer is OnRspOrderInsert to the sender, and its reference stays free. From the moment it
  // is stored, all news goes out as notices to every listening session of the account.
  const Json::Value& f = r.f;
  auto refuse = [&](int id) { Reply(s.conn, "OnRspOrderInsert", r.id, true, &f, id); };
  if (!s.loggedIn) return refuse(err::kNotLoggedIn);
  Account& a = *s.account;
  if ((!Member(f, "BrokerID").empty() && Member(f, "BrokerID") != a.cfg.broker) ||
      Member(f, "InvestorID") != a.cfg.user)
    return refuse(err::kWrongInvestor);
  // External sessions come from the "order" command and stand for another program, which is taken
  // to have confirmed on its own.
  if (!a.confirmed && !s.external) return refuse(err::kNotConfirmed);

  // Without a reference the order gets one above the highest used in this session: after "3" and
  // "12" it is "13", and "1" when there is none yet.
  std::string ref = Trim(Member(f, "OrderRef"));
  if (ref.empty()) {
    long long highest = 0;
    for (const auto& used : s.orderRefs) highest = std::max(highest, std::atoll(used.c_str()));
    ref = std::to_string(highest + 1);
  }
  if (s.orderRefs.count(ref)) return refuse(err::kDuplicateOrderRef);

  const Instrument* in = FindInstrument(Member(f, "InstrumentID"));
  const std::string exchange = Member(f, "ExchangeID");
  if (!in || (!exchange.empty() && exchange != in->exchange)) return refuse(err::kNoInstrument);

  const char direction = CharMember(f, "Direction");
  const char offset = CharMember(f, "CombOffsetFlag");
  const char hedge = CharMember(f, "CombHedgeFlag");
  const double limit = DoubleMember(f, "LimitPrice");
  const int volume = IntMember(f, "VolumeTotalOriginal");
  // Accepts open '0' and the closes '1', '3' and '4', with price type '2'. Writing !(limit > 0)
  // instead of limit <= 0 refuses a NaN price as well.
  if ((direction != '0' && direction != '1') ||
      (offset != '0' && offset != '1' && offset != '3' && offset != '4') ||
      CharMember(f, "OrderPriceType") != '2' || !(limit > 0) || volume <= 0)
    return refuse(err::kBadField);
  // Comes after the checks of the fields, so a faulty order gets its own error and the scenario's
  // error goes to orders that are otherwise well formed.
  if (m_data.scenario.rejectInsert) return refuse(m_data.scenario.rejectInsert);

  auto order = std::make_unique<Order>();
  Order& o = *order;
  o.account = &a;
  o.instrument = in;
  // The whole request is kept, because OrderRecord starts from it and hands back the fields the
  // engine does not track itself.
  o.input = f;
  o.orderRef = ref;
  o.userId = Member(f, "UserID").empty() ? s.userId : Member(f, "UserID");
  o.productInfo = s.productInfo;
  o.frontId = s.frontId;
  o.sessionId = s.sessionId;
  o.requestId = r.id;
  o.direction = direction;
  o.offset = offset;
  o.hedge = hedge ? hedge : '1';
  o.limit = limit;
  o.volume = volume;
  o.insertDate = Date();
  o.insertTime = Time();
  o.updateTime = o.insertTime;
  // Settles which lots a close may take. Where today's lots are kept apart, '3' takes today's, and
  // '1' and '4' take earlier ones; elsewhere all three take any lot.
  if (offset == '0')
    o.close = Order::Close::kOpen;
  else if (KeepsTodayApart(in->exchange))
    o.close = offset == '3' ? Order::Close::kToday : Order::Close::kYesterday;
  else
    o.close = Order::Close::kAny;

  // Checks of the broker: lots to close, money to open.
  if (o.close == Order::Close::kOpen) {
    // Reckons at the order's limit price. Two lots at 3500 with multiple 10 and a ratio of 0.1
    // need 7000 of margin, plus the fee. Available already leaves out what other working orders
    // have frozen.
    const double margin = limit * volume * in->multiple * MarginRatio(*in, o.isBuy());
    const double fee = Fee(*in, limit, volume, true, false);
    const Json::Value funds = AccountRecord(a);
    if (margin + fee > funds["Available"].asDouble() + kPriceEpsilon) return refuse(err::kNoMoney);
    // Kept per lot so that a part fill or a cancel can release its share by lots, whatever the
    // price of the fill.
    o.frozenMarginPerLot = margin / volume;
    o.frozenCommissionPerLot = fee / volume;
  } else {
    // A sell closes long lots and a buy closes short ones, so the line to look at is the opposite
    // of the order's own side.
    const bool longLine = !o.isBuy();
    int held = 0;
    for (const auto& d : a.details) {
      if (d.code != in->code || d.isLong != longLine || d.volume <= 0) continue;
      if (o.close == Order::Close::kToday && !d.today) continue;
      if (o.close == Order::Close::kYesterday && d.today) continue;
      held += d.volume;
    }
    // Lots promised to other working closes do not count: with 5 held and 3 frozen, a close of 3
    // finds 2 and is refused. Asking count() first keeps a mere question from adding an entry to
    // the map.
    const int frozen = a.frozen.count(o.line()) ? a.frozen[o.line()] : 0;
    if (held - frozen < volume) {
      // The empty text in the last case makes Reply fall back on the standard text for this error.
      const char* why = o.close == Order::Close::kToday       ? "CTP:平今仓位不足"
                        : o.close == Order::Close::kYesterday ? "CTP:平昨仓位不足"
                                                              : "";
      return Reply(s.conn, "OnRspOrderInsert", r.id, true, &f, err::kOverClose, why);
    }
  }

  // From this point the order exists. Its reference is used up even if the exchange refuses it
  // below, and it shows in order queries.
  s.orderRefs.insert(ref);
  a.maxOrderRef = std::max(a.maxOrderRef, std::atoll(ref.c_str()));
  o.sequenceNo = m_nextSequence++;
  // The account keeps a plain pointer while m_orders owns the order. Moving the unique_ptr does
  // not move the order, so both o and this pointer stay valid.
  a.orders.push_back(&o);
  m_orders.push_back(std::move(order));

  // The exchange's refusal: one notice without an exchange order number.
  const bool outsideLimits = (in->upperLimit > 0 && limit > in->upperLimit + kPriceEpsilon) ||
                             (in->lowerLimit > 0 && limit < in->lowerLimit - kPriceEpsilon);
  // A limit between two steps of the contract's price tick.
  const double ticks = in->tick > 0 ? limit / in->tick : 0;
  // Compares in steps, not in price, and allows for rounding: at a tick of 0.2, 3500.2 is about
  // 17501 steps and passes, while 3500.3 is 17501.5 and does not. A tick of 0 switches the check
  // off.
  const bool offTick = in->tick > 0 && std::fabs(ticks - std::round(ticks)) > 1e-6;
  if (!m_data.scenario.rejectStatus.empty() || outsideLimits || offTick) {
    // Nothing has been frozen yet and no sysId given out, so there is nothing to take back. The
    // client gets the order's final state first and then the error notice, which holds its own
    // request.
    o.status = '5';
    o.submitStatus = '4';
    o.statusMsg = outsideLimits ? "交易所拒绝: 价格超出涨跌停板"
                  : offTick     ? "交易所拒绝: 价格不是最小变动价位的整数倍"
                                : m_data.scenario.rejectStatus;
    o.cancelTime = o.insertTime;
    Publish(a, "OnRtnOrder", OrderRecord(o));
    Json::Value info;
    info["ErrorID"] = err::kBadField;
    info["ErrorMsg"] = o.statusMsg;
    Publish(a, "OnErrRtnOrderInsert", f, &info);
    return;
  }

  // Frozen before matching, since Fill releases these amounts lot by lot. A close freezes lots and
  // no money.
  if (o.close == Order::Close::kOpen) {
    a.frozenMargin += o.frozenMarginPerLot * volume;
    a.frozenCommission += o.frozenCommissionPerLot * volume;
  } else {
    a.frozen[o.line()] += volume;
  }
  // The number by which "fill", "cancel" and CancelOrder find the order; it has to be there before
  // the first notice goes out.
  o.sysId = std::to_string(m_nextOrderSysId++);
  o.status = 'a';
  o.submitStatus = '0';
  o.statusMsg = "报单已提交";
  Publish(a, "OnRtnOrder", OrderRecord(o));
  // Two notices in a row: received, then resting in the book. Both go out before TryMatch, so a
  // client sees the order working before it sees a fill, even if that follows at once.
  o.status = '3';
  o.submitStatus = '3';
  o.statusMsg = "未成交";
  Publish(a, "OnRtnOrder", OrderRecord(o));
  TryMatch(o);
}

void Engine::TryMatch(Order& o) {
  // Called when an order comes in and on each new quote of its contract. With autoMatch off the
  // order rests until a "fill" command names it.
  if (!m_data.scenario.autoMatch || !o.working()) return;
  const auto it = m_data.quotes.find(o.instrument->code);
  if (it == m_data.quotes.end()) return;
  const Quote& q = it->second;
  if (o.isBuy()) {
    // A buy trades at the ask and a sell at the bid, with the last price in place of a side that
    // is not set. The order fills whole, at the quote and not at its limit: a buy limited to 3510
    // against an ask of 3505 trades at 3505. Quotes carry no volume, so size plays no part.
    const double p = q.ask > 0 ? q.ask : q.last;
    if (p > 0 && p <= o.limit + kPriceEpsilon) Fill(o, o.volume - o.traded, p);
  } else {
    const double p = q.bid > 0 ? q.bid : q.last;
    if (p > 0 && p >= o.limit - kPriceEpsilon) Fill(o, o.volume - o.traded, p);
  }
}

void Engine::Fill(Order& o, int volume, double price) {
  // Books a trade on the account and then tells the clients. It comes from TryMatch with the whole
  // rest or from the "fill" command with any volume and price; the price is not compared with the
  // limit.
  Account& a = *o.account;
  const Instrument& in = *o.instrument;
  volume = std::min(volume, o.volume - o.traded);
  if (volume <= 0) return;

  // The trades of this fill: one, or two after one order state.
  std::vector<int> pieces{volume};
  if (m_data.scenario.tradesPerState > 1 && volume > 1) {
    // No more pieces than lots, and the remainder goes to the last: 5 lots in 2 pieces are 2 and
    // 3, and 2 lots with tradesPerState 3 are 1 and 1.
    const int n = std::min(m_data.scenario.tradesPerState, volume);
    pieces.assign(static_cast<std::size_t>(n), volume / n);
    pieces.back() += volume % n;
  }

  std::vector<Json::Value> trades;
  for (const int lots : pieces) {
    const std::string tradeId = std::to_string(m_nextTradeId++);
    if (o.close == Order::Close::kOpen) {
      // Each piece becomes a lot of its own under its trade number. Being appended, it stands
      // behind older lots, which a close takes first.
      Detail d;
      d.code = in.code;
      d.isLong = o.isBuy();
      d.today = true;
      d.openDate = m_tradingDay;
      d.tradeId = tradeId;
      d.volume = lots;
      d.openPrice = price;
      a.details.push_back(d);
      const double fee = Fee(in, price, lots, true, false);
      a.commission += fee;
      // New lots belong to line '1' on every exchange, so an opening has no need to ask whether
      // today's lots are kept apart.
      auto& act = a.activity[{in.code, d.isLong, '1'}];
      act.openVolume += lots;
      act.openAmount += price * lots * in.multiple;
      act.commission += fee;
      // Gives back what was frozen at the limit; the margin of the new lot then comes from
      // AccountRecord at the fill price. Two lots limited to 3510 and filled at 3505, with
      // multiple 10 and ratio 0.1, release 7020 and bind 7010. max() keeps rounding from leaving a
      // value below 0.
      a.frozenMargin = std::max(0.0, a.frozenMargin - o.frozenMarginPerLot * lots);
      a.frozenCommission = std::max(0.0, a.frozenCommission - o.frozenCommissionPerLot * lots);
    } else {
      const bool longLine = !o.isBuy();
      const bool split = KeepsTodayApart(in.exchange);
      int left = lots;
      // Takes from the oldest fitting lot on and goes to the next when one is used up. Lots at 0
      // stay in the list, because their closed volume and profit are kept on them.
      for (auto& d : a.details) {
        if (left == 0) break;
        if (d.code != in.code || d.isLong != longLine || d.volume <= 0) continue;
        if (o.close == Order::Close::kToday && !d.today) continue;
        if (o.close == Order::Close::kYesterday && d.today) continue;
        const int take = std::min(left, d.volume);
        // Profit counts within the day: earlier lots start from the previous settlement price, not
        // from the price they were opened at. Two long lots held from before, settled at 3500 and
        // closed at 3520 with multiple 10, gain 20 * 2 * 10 = 400.
        const double basis = d.today ? d.openPrice : (in.preSettlement > 0 ? in.preSettlement : d.openPrice);
        const double profit = (price - basis) * take * in.multiple * (d.isLong ? 1 : -1);
        // Reckoned per lot and not per trade, as closing a lot of today may cost a different rate
        // than closing an earlier one.
        const double fee = Fee(in, price, take, false, d.today);
        d.volume -= take;
        d.closeVolume += take;
        d.closeAmount += price * take * in.multiple;
        d.closeProfit += profit;
        a.closeProfit += profit;
        a.commission += fee;
        // Must name the line that PositionRecords puts this lot on, or the closed volume would
        // show on the wrong one.
        auto& act = a.activity[{in.code, d.isLong, split && !d.today ? '2' : '1'}];
        act.closeVolume += take;
        act.closeAmount += price * take * in.multiple;
        act.closeProfit += profit;
        act.commission += fee;
        left -= take;
      }
      // Releases the full piece, matching what InsertOrder froze for it.
      auto& frozen = a.frozen[o.line()];
      frozen = std::max(0, frozen - lots);
    }
    Json::Value t(Json::objectValue);
    t["BrokerID"] = a.cfg.broker;
    t["InvestorID"] = a.cfg.user;
    t["InstrumentID"] = in.code;
    t["OrderRef"] = o.orderRef;
    t["UserID"] = o.userId;
    t["ExchangeID"] = in.exchange;
    t["TradeID"] = tradeId;
    t["Direction"] = std::string(1, o.direction);
    t["OrderSysID"] = o.sysId;
    t["OffsetFlag"] = std::string(1, o.offset);
    t["HedgeFlag"] = std::string(1, o.hedge);
    t["Price"] = price;
    t["Volume"] = lots;
    t["TradeDate"] = Date();
    t["TradeTime"] = Time();
    t["TradeType"] = "0";
    t["OrderLocalID"] = o.sysId;
    t["TradingDay"] = m_tradingDay;
    t["BrokerOrderSeq"] = o.sequenceNo;
    t["SequenceNo"] = m_nextSequence++;
    // Stored twice on purpose: a.trades answers queries for the rest of the run, the local list
    // waits until the order's new state is known.
    a.trades.push_back(t);
    trades.push_back(t);
  }

  o.traded += volume;
  o.status = o.traded == o.volume ? '0' : '1';
  o.statusMsg = o.status == '0' ? "全部成交" : "部分成交";
  o.updateTime = Time();
  // Taken after all pieces are booked, so the order state shows the whole fill even when two
  // trades follow it. The scenario moves this one notice before or after the trades and changes
  // nothing in its content.
  const Json::Value state = OrderRecord(o);
  if (!m_data.scenario.tradeBeforeOrder) Publish(a, "OnRtnOrder", state);
  for (const auto& t : trades) Publish(a, "OnRtnTrade", t);
  if (m_data.scenario.tradeBeforeOrder) Publish(a, "OnRtnOrder", state);
}

void Engine::Cancel(Order& o) {
  Account& a = *o.account;
  // Gives back what the open rest of the order still has frozen; traded lots released theirs in
  // Fill. Callers have to make sure that the order is working, as a second cancel would release
  // the same lots again.
  const int left = o.volume - o.traded;
  if (o.close == Order::Close::kOpen) {
    a.frozenMargin = std::max(0.0, a.frozenMargin - o.frozenMarginPerLot * left);
    a.frozenCommission = std::max(0.0, a.frozenCommission - o.frozenCommissionPerLot * left);
  } else {
    auto& frozen = a.frozen[o.line()];
    frozen = std::max(0, frozen - left);
  }
  o.status = '5';
  o.statusMsg = "已撤单";
  o.cancelTime = Time();
  o.updateTime = o.cancelTime;
  Publish(a, "OnRtnOrder", OrderRecord(o));
}

void Engine::CancelOrder(Session& s, const Request& r) {
  // A cancel that works gets no direct reply: the client sees it as an order notice with status
  // '5'. OnRspOrderAction is used for refusals.
  const Json::Value& f = r.f;
  auto refuse = [&](int id) { Reply(s.conn, "OnRspOrderAction", r.id, true, &f, id); };
  if (!s.loggedIn) return refuse(err::kNotLoggedIn);
  Account& a = *s.account;
  if (Member(f, "InvestorID") != a.cfg.user) return refuse(err::kWrongInvestor);
  Order* found = nullptr;
  const std::string sysId = Trim(Member(f, "OrderSysID"));
  if (!sysId.empty()) {
    found = FindOrderBySysId(sysId);
    const std::string exchange = Member(f, "ExchangeID");
    // Numbers are unique across the engine, but an exchange that does not fit the order still
    // counts as not found.
    if (found && !exchange.empty() && exchange != found->instrument->exchange) found = nullptr;
  } else {
    const std::string ref = Trim(Member(f, "OrderRef"));
    // A reference alone is ambiguous between sessions, so front and session belong to it; 0 or
    // nothing stands for the caller's own. That is how a client names an order of an earlier
    // session.
    const int front = IntMember(f, "FrontID") ? IntMember(f, "FrontID") : s.frontId;
    const int session = IntMember(f, "SessionID") ? IntMember(f, "SessionID") : s.sessionId;
    for (Order* o : a.orders)
      if (o->orderRef == ref && o->frontId == front && o->sessionId == session) found = o;
  }
  // The search by number runs over all accounts, and this test keeps one account from cancelling
  // another's order. The error is the same as for an unknown number.
  if (!found || found->account != &a) return refuse(err::kOrderNotFound);
  if (!found->working()) {
    // The order was found but is already done, so the refusal comes as a notice from the exchange
    // to all sessions of the account, not as a reply to this request.
    Json::Value action = f;
    action["OrderSysID"] = found->sysId;
    action["ActionDate"] = Date();
    action["ActionTime"] = Time();
    action["OrderActionStatus"] = "c";
    action["StatusMsg"] = err::Text(err::kOrderFinished);
    Json::Value info;
    info["ErrorID"] = err::kOrderFinished;
    info["ErrorMsg"] = err::Text(err::kOrderFinished);
    Publish(a, "OnErrRtnOrderAction", action, &info);
    return;
  }
  Cancel(*found);
}

void Engine::QuoteUpdate(const std::string& code, const Quote& quote) {
  // Stored before matching, since TryMatch reads the quote from m_data.
  m_data.quotes[code] = quote;
  // Picked out first, so that no loop is walking m_orders while fills are booked and published.
  std::vector<Order*> working;
  for (auto& o : m_orders)
    if (o->working() && o->instrument->code == code) working.push_back(o.get());
  for (Order* o : working) TryMatch(*o);
  std::vector<SpOrder*> spWorking;
  for (auto& o : m_spOrders)
    if (o->instrument->code == code) spWorking.push_back(o.get());
  for (SpOrder* o : spWorking) SpTryMatch(*o);
  // Told last: the trades caused by a quote go out ahead of the quote itself.
  m_transport.QuoteChanged(code, quote);
}

// ---- Records -------------------------------------------------------------------------

Json::Value Engine::OrderRecord(const Order& o) const {
  // Starts from the client's request, which brings back fields such as the limit price and the
  // original volume, and then writes the engine's values over it. The order matters: the other way
  // round, a client could override the state with its own fields.
  Json::Value r = o.input;
  const Account& a = *o.account;
  r["BrokerID"] = a.cfg.broker;
  r["InvestorID"] = a.cfg.user;
  r["InstrumentID"] = o.instrument->code;
  r["ExchangeID"] = o.instrument->exchange;
  r["OrderRef"] = o.orderRef;
  r["UserID"] = o.userId;
  r["RequestID"] = o.requestId;
  r["OrderLocalID"] = o.sysId;
  r["OrderSysID"] = o.sysId;
  r["OrderStatus"] = std::string(1, o.status);
  r["OrderSubmitStatus"] = std::string(1, o.submitStatus);
  r["VolumeTraded"] = o.traded;
  // The lots not traded, also once cancelled (what a cancel took back).
  r["VolumeTotal"] = o.volume - o.traded;
  r["TradingDay"] = m_tradingDay;
  r["InsertDate"] = o.insertDate;
  r["InsertTime"] = o.insertTime;
  r["UpdateTime"] = o.updateTime;
  r["CancelTime"] = o.cancelTime;
  r["SequenceNo"] = o.sequenceNo;
  r["BrokerOrderSeq"] = o.sequenceNo;
  r["FrontID"] = o.frontId;
  r["SessionID"] = o.sessionId;
  r["UserProductInfo"] = o.productInfo;
  r["StatusMsg"] = o.statusMsg;
  r["ActiveUserID"] = o.userId;
  return r;
}

Json::Value Engine::AccountRecord(const Account& a) const {
  // One long lot of today at 3500, with multiple 10, ratio 0.1, last price 3520, a fee of 5 and a
  // start of 100000, gives margin 3500, profit 200, balance 100195 and available 96695. Nothing of
  // this is stored; each call works it out from the lots and the current quotes.
  double margin = 0, positionProfit = 0;
  for (const auto& d : a.details) {
    if (d.volume <= 0) continue;
    const Instrument* in = FindInstrument(d.code);
    if (!in) continue;
    const double basis = d.today ? d.openPrice : (in->preSettlement > 0 ? in->preSettlement : d.openPrice);
    const auto q = m_data.quotes.find(d.code);
    // Without a last price the lot is valued at its own basis and shows no profit. Margin stays on
    // the basis and does not move with quotes.
    const double mark = q != m_data.quotes.end() && q->second.last > 0 ? q->second.last : basis;
    margin += basis * d.volume * in->multiple * MarginRatio(*in, d.isLong);
    positionProfit += (mark - basis) * d.volume * in->multiple * (d.isLong ? 1 : -1);
  }
  const double balance = a.cfg.preBalance + a.deposit - a.withdraw + a.closeProfit + positionProfit -
                         a.commission;
  const double available = balance - margin - a.frozenMargin - a.frozenCommission;
  Json::Value r(Json::objectValue);
  r["BrokerID"] = a.cfg.broker;
  r["AccountID"] = a.cfg.user;
  r["PreBalance"] = a.cfg.preBalance;
  r["PreDeposit"] = a.cfg.preBalance;
  r["Deposit"] = a.deposit;
  r["Withdraw"] = a.withdraw;
  r["FrozenMargin"] = a.frozenMargin;
  r["FrozenCommission"] = a.frozenCommission;
  r["CurrMargin"] = margin;
  r["ExchangeMargin"] = margin;
  r["Commission"] = a.commission;
  r["CloseProfit"] = a.closeProfit;
  r["PositionProfit"] = positionProfit;
  r["Balance"] = balance;
  r["Available"] = available;
  // Cut off at 0, while Available may go below it when losses exceed the free money.
  r["WithdrawQuota"] = std::max(0.0, available);
  r["TradingDay"] = m_tradingDay;
  r["CurrencyID"] = "CNY";
  return r;
}

Json::Value Engine::PositionRecords(const Account& a, const std::string& code) const {
  struct Line {
    int position = 0, today = 0;
    double cost = 0, openCost = 0, margin = 0, profit = 0;
  };
  // Sums the lots by contract, side and date mark. An empty code asks for all contracts.
  std::map<LineKey, Line> lines;
  for (const auto& d : a.details) {
    if (!code.empty() && d.code != code) continue;
    const Instrument* in = FindInstrument(d.code);
    if (!in) continue;
    const char date = KeepsTodayApart(in->exchange) && !d.today ? '2' : '1';
    // Made before the volume is tested, so a lot closed to 0 still brings up its line.
    Line& l = lines[{d.code, d.isLong, date}];
    if (d.volume <= 0) continue;
    const double basis = d.today ? d.openPrice : (in->preSettlement > 0 ? in->preSettlement : d.openPrice);
    const auto q = m_data.quotes.find(d.code);
    const double mark = q != m_data.quotes.end() && q->second.last > 0 ? q->second.last : basis;
    l.position += d.volume;
    if (d.today) l.today += d.volume;
    l.cost += basis * d.volume * in->multiple;
    l.openCost += d.openPrice * d.volume * in->multiple;
    l.margin += basis * d.volume * in->multiple * MarginRatio(*in, d.isLong);
    l.profit += (mark - basis) * d.volume * in->multiple * (d.isLong ? 1 : -1);
  }
  // Adds lines that have no open lots but had some at the start of the day, have a frozen amount
  // or saw trading. A generic lambda, because the three maps share the key but not the value type.
  auto touch = [&](const auto& map) {
    for (const auto& [key, value] : map)
      if (code.empty() || std::get<0>(key) == code) lines[key];
  };
  touch(a.ydStart);
  touch(a.frozen);
  touch(a.activity);

  Json::Value list(Json::arrayValue);
  for (const auto& [key, l] : lines) {
    const auto& [lineCode, isLong, date] = key;
    const Instrument* in = FindInstrument(lineCode);
    const auto yd = a.ydStart.find(key);
    const auto fz = a.frozen.find(key);
    const auto act = a.activity.find(key);
    const int ydStart = yd == a.ydStart.end() ? 0 : yd->second;
    const int frozen = fz == a.frozen.end() ? 0 : fz->second;
    const Account::Activity activity = act == a.activity.end() ? Account::Activity{} : act->second;
    // Drops lines on which nothing is held and nothing happened. A position closed today has
    // activity, so it is still reported, with Position 0.
    if (l.position == 0 && ydStart == 0 && frozen == 0 && activity.openVolume == 0 &&
        activity.closeVolume == 0)
      continue;
    Json::Value r(Json::objectValue);
    r["InstrumentID"] = lineCode;
    r["BrokerID"] = a.cfg.broker;
    r["InvestorID"] = a.cfg.user;
    r["PosiDirection"] = isLong ? "2" : "3";
    r["HedgeFlag"] = "1";
    r["PositionDate"] = std::string(1, date);
    // The volume at the start of the day, which closes do not reduce. Five held and two of them
    // closed gives YdPosition 5 and Position 3.
    r["YdPosition"] = ydStart;
    r["Position"] = l.position;
    r["TodayPosition"] = l.today;
    // Named after the side of the closing order, not of the position: lots of a long line are
    // frozen by sell orders and so appear under ShortFrozen.
    r["LongFrozen"] = isLong ? 0 : frozen;
    r["ShortFrozen"] = isLong ? frozen : 0;
    r["OpenVolume"] = activity.openVolume;
    r["CloseVolume"] = activity.closeVolume;
    r["OpenAmount"] = activity.openAmount;
    r["CloseAmount"] = activity.closeAmount;
    r["PositionCost"] = l.cost;
    r["OpenCost"] = l.openCost;
    r["UseMargin"] = l.margin;
    r["ExchangeMargin"] = l.margin;
    r["Commission"] = activity.commission;
    r["CloseProfit"] = activity.closeProfit;
    r["CloseProfitByDate"] = activity.closeProfit;
    r["PositionProfit"] = l.profit;
    r["PreSettlementPrice"] = in ? in->preSettlement : 0.0;
    r["TradingDay"] = m_tradingDay;
    r["MarginRateByMoney"] = in ? MarginRatio(*in, isLong) : 0.0;
    r["ExchangeID"] = in ? in->exchange : std::string();
    list.append(r);
  }
  return list;
}

// ---- Queries -------------------------------------------------------------------------

void Engine::Query(Session& s, const Request& r) {
  // Builds the call-back's name from the request's: "ReqQryOrder" becomes "OnRspQryOrder". Message
  // lets nothing through to this method that does not begin with "ReqQry".
  const std::string cb = "OnRsp" + r.name.substr(3);
  if (!s.loggedIn) return Reply(s.conn, cb, r.id, true, nullptr, err::kNotLoggedIn);
  Account& a = *s.account;
  const Json::Value& f = r.f;
  const std::string broker = Member(f, "BrokerID"), investor = Member(f, "InvestorID");
  // An empty broker or investor stands for the user's own; any other account is refused.
  if ((!broker.empty() && broker != a.cfg.broker) || (!investor.empty() && investor != a.cfg.user))
    return Reply(s.conn, cb, r.id, true, nullptr, err::kWrongInvestor);
  const std::string code = Member(f, "InstrumentID");
  const std::string exchange = Member(f, "ExchangeID");
  std::vector<Json::Value> out;
  // Contract and exchange narrow the list when given; both empty give every contract.
  auto instrumentsAsked = [&] {
    std::vector<const Instrument*> list;
    for (const auto& in : m_data.instruments)
      if ((code.empty() || in.code == code) && (exchange.empty() || in.exchange == exchange))
        list.push_back(&in);
    return list;
  };

  if (r.name == "ReqQryTradingAccount") {
    out.push_back(AccountRecord(a));
  } else if (r.name == "ReqQryInvestorPosition") {
    // PositionRecords filters by contract alone, so the exchange is tested on the finished
    // records.
    for (const auto& p : PositionRecords(a, code))
      if (exchange.empty() || p["ExchangeID"].asString() == exchange) out.push_back(p);
  } else if (r.name == "ReqQryInvestorPositionDetail") {
    for (const auto& d : a.details) {
      // One record per lot that is still open. Lots closed to 0 are left out, unlike in the
      // position query, where their line stays.
      if (d.volume <= 0 || (!code.empty() && d.code != code)) continue;
      const Instrument* in = FindInstrument(d.code);
      if (!in || (!exchange.empty() && in->exchange != exchange)) continue;
      const double basis = d.today ? d.openPrice : (in->preSettlement > 0 ? in->preSettlement : d.openPrice);
      const double margin = basis * d.volume * in->multiple * MarginRatio(*in, d.isLong);
      Json::Value rec(Json::objectValue);
      rec["InstrumentID"] = d.code;
      rec["BrokerID"] = a.cfg.broker;
      rec["InvestorID"] = a.cfg.user;
      rec["HedgeFlag"] = "1";
      rec["Direction"] = d.isLong ? "0" : "1";
      rec["OpenDate"] = d.openDate;
      rec["TradeID"] = d.tradeId;
      rec["Volume"] = d.volume;
      rec["OpenPrice"] = d.openPrice;
      rec["TradingDay"] = m_tradingDay;
      rec["TradeType"] = "0";
      rec["ExchangeID"] = in->exchange;
      rec["CloseProfitByDate"] = d.closeProfit;
      rec["Margin"] = margin;
      rec["ExchMargin"] = margin;
      rec["MarginRateByMoney"] = MarginRatio(*in, d.isLong);
      rec["LastSettlementPrice"] = in->preSettlement;
      rec["CloseVolume"] = d.closeVolume;
      rec["CloseAmount"] = d.closeAmount;
      out.push_back(rec);
    }
  } else if (r.name == "ReqQryOrder") {
    const std::string sysId = Member(f, "OrderSysID");
    // Includes orders that are finished or were refused by the exchange; asking for an empty
    // OrderSysID does not narrow the list.
    for (const Order* o : a.orders)
      if ((code.empty() || o->instrument->code == code) &&
          (exchange.empty() || o->instrument->exchange == exchange) &&
          (sysId.empty() || o->sysId == sysId))
        out.push_back(OrderRecord(*o));
  } else if (r.name == "ReqQryTrade") {
    const std::string tradeId = Member(f, "TradeID");
    for (const auto& t : a.trades)
      if ((code.empty() || t["InstrumentID"].asString() == code) &&
          (exchange.empty() || t["ExchangeID"].asString() == exchange) &&
          (tradeId.empty() || t["TradeID"].asString() == tradeId))
        out.push_back(t);
  } else if (r.name == "ReqQryInstrumentCommissionRate") {
    for (const Instrument* in : instrumentsAsked()) {
      // The rates come from the contract, so every account gets the same ones.
      Json::Value rec(Json::objectValue);
      rec["InstrumentID"] = in->code;
      rec["BrokerID"] = a.cfg.broker;
      rec["InvestorID"] = a.cfg.user;
      rec["OpenRatioByMoney"] = in->commission.openByMoney;
      rec["OpenRatioByVolume"] = in->commission.openByVolume;
      rec["CloseRatioByMoney"] = in->commission.closeByMoney;
      rec["CloseRatioByVolume"] = in->commission.closeByVolume;
      rec["CloseTodayRatioByMoney"] = in->commission.closeTodayByMoney;
      rec["CloseTodayRatioByVolume"] = in->commission.closeTodayByVolume;
      rec["ExchangeID"] = in->exchange;
      out.push_back(rec);
    }
  } else if (r.name == "ReqQryExchangeMarginRate" || r.name == "ReqQryInstrumentMarginRate") {
    for (const Instrument* in : instrumentsAsked()) {
      Json::Value rec(Json::objectValue);
      rec["InstrumentID"] = in->code;
      rec["BrokerID"] = a.cfg.broker;
      // The two margin queries share their records and differ in this one field.
      if (r.name == "ReqQryInstrumentMarginRate") rec["InvestorID"] = a.cfg.user;
      rec["HedgeFlag"] = Member(f, "HedgeFlag").empty() ? "1" : Member(f, "HedgeFlag");
      rec["LongMarginRatioByMoney"] = in->longMargin;
      rec["LongMarginRatioByVolume"] = 0.0;
      rec["ShortMarginRatioByMoney"] = in->shortMargin;
      rec["ShortMarginRatioByVolume"] = 0.0;
      rec["ExchangeID"] = in->exchange;
      out.push_back(rec);
    }
  } else if (r.name == "ReqQryInstrument") {
    const std::string product = Member(f, "ProductID");
    for (const Instrument* in : instrumentsAsked()) {
      if (!product.empty() && in->product != product) continue;
      Json::Value rec(Json::objectValue);
      rec["InstrumentID"] = in->code;
      rec["ExchangeID"] = in->exchange;
      rec["InstrumentName"] = in->name;
      rec["ExchangeInstID"] = in->code;
      rec["ProductID"] = in->product;
      rec["ProductClass"] = std::string(1, in->productClass);
      rec["VolumeMultiple"] = in->multiple;
      rec["PriceTick"] = in->tick;
      rec["MaxLimitOrderVolume"] = 500;
      rec["MinLimitOrderVolume"] = 1;
      rec["MaxMarketOrderVolume"] = 500;
      rec["MinMarketOrderVolume"] = 1;
      rec["ExpireDate"] = in->expireDate;
      rec["IsTrading"] = 1;
      rec["LongMarginRatio"] = in->longMargin;
      rec["ShortMarginRatio"] = in->shortMargin;
      // "20250115" gives year 2025 and month 1. An expiry date of another length leaves both
      // fields out.
      if (in->expireDate.size() == 8) {
        rec["DeliveryYear"] = std::atoi(in->expireDate.substr(0, 4).c_str());
        rec["DeliveryMonth"] = std::atoi(in->expireDate.substr(4, 2).c_str());
      }
      out.push_back(rec);
    }
  } else if (r.name == "ReqQrySettlementInfo") {
    std::string text = m_data.settlementText.value_or("");
    // Tests for the presence of a text and not for its content: an empty settlement file gives no
    // records, a missing one this short statement from the account's current figures.
    if (!m_data.settlementText) {
      const Json::Value funds = AccountRecord(a);
      text = "simfront 结算单\n交易日: " + m_tradingDay + "\n客户号: " + a.cfg.user +
             "  客户名称: " + a.cfg.name + "\n期初结存: " + Money(a.cfg.preBalance) +
             "\n平仓盈亏: " + Money(a.closeProfit) + "\n手续费: " + Money(a.commission) +
             "\n客户权益: " + Money(funds["Balance"].asDouble()) +
             "\n可用资金: " + Money(funds["Available"].asDouble()) + "\n";
    }
    // The text goes out in pieces of limited GBK length, numbered from 1, for the client to join.
    // The day asked for is echoed, but the text does not depend on it.
    int seq = 0;
    for (const auto& piece : GbkPieces(text, kContentBytes)) {
      Json::Value rec(Json::objectValue);
      rec["TradingDay"] = Member(f, "TradingDay").empty() ? m_tradingDay : Member(f, "TradingDay");
      rec["BrokerID"] = a.cfg.broker;
      rec["InvestorID"] = a.cfg.user;
      rec["SequenceNo"] = ++seq;
      rec["Content"] = piece;
      out.push_back(rec);
    }
  } else if (r.name == "ReqQryNotice") {
    for (const auto& piece : GbkPieces(m_data.noticeText, kContentBytes)) {
      Json::Value rec(Json::objectValue);
      rec["BrokerID"] = a.cfg.broker;
      rec["Content"] = piece;
      out.push_back(rec);
    }
  } else if (r.name == "ReqQryInvestor") {
    Json::Value rec(Json::objectValue);
    rec["InvestorID"] = a.cfg.user;
    rec["BrokerID"] = a.cfg.broker;
    rec["InvestorName"] = a.cfg.name;
    rec["IdentifiedCardType"] = "1";
    rec["IdentifiedCardNo"] = a.cfg.idCard;
    rec["IsActive"] = 1;
    rec["Telephone"] = a.cfg.phone;
    rec["Mobile"] = a.cfg.phone;
    rec["Address"] = a.cfg.address;
    rec["OpenDate"] = a.cfg.openDate;
    out.push_back(rec);
  } else if (r.name == "ReqQryInvestorProductGroupMargin") {
    const std::string group = Member(f, "ProductGroupID");
    // One record per product, with long and short margins added up side by side: a product with
    // 3500 long and 2000 short shows a UseMargin of 5500. The map returns the products in the
    // order of their names.
    std::map<std::string, Json::Value> byProduct;
    for (const auto& d : a.details) {
      const Instrument* in = FindInstrument(d.code);
      if (!in || d.volume <= 0 || (!group.empty() && in->product != group)) continue;
      const double basis = d.today ? d.openPrice : (in->preSettlement > 0 ? in->preSettlement : d.openPrice);
      const double margin = basis * d.volume * in->multiple * MarginRatio(*in, d.isLong);
      Json::Value& rec = byProduct[in->product];
      // The first lot of a product finds a null value and sets up the record with zeros, which the
      // sums below read back as numbers.
      if (rec.isNull()) {
        rec = Json::Value(Json::objectValue);
        rec["ProductGroupID"] = in->product;
        rec["BrokerID"] = a.cfg.broker;
        rec["InvestorID"] = a.cfg.user;
        rec["TradingDay"] = m_tradingDay;
        rec["HedgeFlag"] = "1";
        rec["ExchangeID"] = in->exchange;
        rec["UseMargin"] = 0.0;
        rec["LongUseMargin"] = 0.0;
        rec["ShortUseMargin"] = 0.0;
      }
      rec["UseMargin"] = rec["UseMargin"].asDouble() + margin;
      rec["ExchMargin"] = rec["UseMargin"];
      const char* side = d.isLong ? "LongUseMargin" : "ShortUseMargin";
      rec[side] = rec[side].asDouble() + margin;
    }
    for (auto& [product, rec] : byProduct) out.push_back(rec);
  } else {
    return Reply(s.conn, cb, r.id, true, nullptr, err::kNotSupported);
  }
  ReplySeries(s.conn, cb, r.id, out);
}

// ---- Test commands -----------------------------------------------------------------------

Json::Value Engine::Control(const Json::Value& command) {
  // Runs one test command and returns its result: "ok" is true unless fail() or a captured refusal
  // changes it. The commands work through the same methods as client requests and quotes, so
  // clients get the usual notices.
  Json::Value reply(Json::objectValue);
  const std::string cmd = command["cmd"].isString() ? command["cmd"].asString() : "";
  auto fail = [&](const std::string& why) {
    reply["ok"] = false;
    reply["error"] = why;
    return reply;
  };
  reply["ok"] = true;

  if (cmd == "quote") {
    const std::string code = Member(command, "code");
    if (!FindInstrument(code)) return fail("unknown instrument \"" + code + "\"");
    // Prices left out of the command keep their current values, so a new "bid" alone leaves last
    // and ask as they are. The change can fill resting orders before the command returns.
    Quote q = m_data.quotes.count(code) ? m_data.quotes[code] : Quote{};
    if (command["last"].isNumeric()) q.last = command["last"].asDouble();
    if (command["bid"].isNumeric()) q.bid = command["bid"].asDouble();
    if (command["ask"].isNumeric()) q.ask = command["ask"].asDouble();
    QuoteUpdate(code, q);
    return reply;
  }
  if (cmd == "fill") {
    Order* o = FindOrderBySysId(Member(command, "orderSysID"));
    if (!o) return fail("no order with that OrderSysID");
    if (!o->working()) return fail("the order is no longer working");
    // By default the whole rest is filled at the order's limit. Fill would cut a volume that is
    // too large, so it is refused beforehand to let the test know.
    const int volume = command["volume"].isInt() ? command["volume"].asInt() : o->volume - o->traded;
    const double price = command["price"].isNumeric() ? command["price"].asDouble() : o->limit;
    if (volume <= 0 || volume > o->volume - o->traded) return fail("volume out of range");
    Fill(*o, volume, price);
    return reply;
  }
  if (cmd == "cancel") {
    Order* o = FindOrderBySysId(Member(command, "orderSysID"));
    if (!o) return fail("no order with that OrderSysID");
    if (!o->working()) return fail("the order is no longer working");
    Cancel(*o);
    return reply;
  }
  if (cmd == "disconnect") {
    const int reason = command["reason"].isInt() ? command["reason"].asInt() : 4097;
    const std::string user = Member(command, "user");
    // Collected first, as closing a connection can lead to Disconnected, which erases from the
    // very map this loop walks. An empty user means all connections that have said hello.
    std::vector<int> conns;
    for (auto& [conn, s] : m_sessions)
      if (s->hello && (user.empty() || (s->loggedIn && s->account->cfg.user == user)))
        conns.push_back(conn);
    for (const int conn : conns) m_transport.Close(conn, reason);
    reply["closed"] = static_cast<int>(conns.size());
    return reply;
  }
  if (cmd == "order") {
    Account* a = FindAccount(Member(command, "broker"), Member(command, "user"));
    if (!a) return fail("unknown account");
    if (!command["f"].isObject()) return fail("\"f\" must be the order record");
    // Another program of the same investor, on a session of its own.
    Session& s = [&]() -> Session& {
      // One such session per account, reused by later commands, so that its order references go on
      // counting up. It has its own front and session number, which keeps its orders apart from
      // those of the clients.
      for (auto& other : m_external)
        if (other->account == a) return *other;
      auto created = std::make_unique<Session>();
      created->external = true;
      created->loggedIn = true;
      created->account = a;
      created->userId = a->cfg.user;
      created->productInfo = "other";
      created->frontId = m_data.scenario.frontId + 1;
      created->sessionId = m_nextSessionId++;
      m_external.push_back(std::move(created));
      return *m_external.back();
    }();
    Json::Value f = command["f"];
    // Written over whatever the command holds, so that the check for the right investor in
    // InsertOrder passes.
    f["BrokerID"] = a->cfg.broker;
    f["InvestorID"] = a->cfg.user;
    const std::size_t before = m_orders.size();
    // Lets Reply put a refusal into this command's result. It points to a local variable and must
    // be reset right after the call.
    m_controlCapture = &reply;
    InsertOrder(s, Request{"ReqOrderInsert", 0, f});
    m_controlCapture = nullptr;
    // A grown list means that the order got past the broker's checks. If the exchange then refused
    // it, OrderSysID is empty and "ok" stays true.
    if (m_orders.size() > before) reply["OrderSysID"] = m_orders.back()->sysId;
    return reply;
  }
  if (cmd == "account") {
    const Account* a = FindAccount(Member(command, "broker"), Member(command, "user"));
    if (!a) return fail("unknown account");
    reply["account"] = AccountRecord(*a);
    return reply;
  }
  if (cmd == "push") {
    // A line on the private topic as another front might send it: any
    // call-back name and number, sent as it is; the topic's own numbering
    // and journal stay as they were.
    Account* a = FindAccount(Member(command, "broker"), Member(command, "user"));
    if (!a) return fail("unknown account");
    if (!command["cb"].isString() || command["cb"].asString().empty()) return fail("\"cb\" must name a call-back");
    if (!command["seq"].isInt64()) return fail("\"seq\" must be a whole number");
    Json::Value message;
    message[ctpwire::kCb] = command["cb"];
    message[ctpwire::kSeq] = command["seq"];
    if (command["f"].isObject()) message[ctpwire::kFields] = command["f"];
    SendPrivate(*a, message);
    return reply;
  }
  if (cmd == "spFill" || cmd == "spTrades") return SpControl(cmd, command);
  if (cmd == "clock") {
    const std::string date = Member(command, "date"), time = Member(command, "time");
    auto digitsAt = [](const std::string& text, std::initializer_list<std::size_t> places) {
      for (const std::size_t i : places)
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
      return true;
    };
    if (!date.empty() && (date.size() != 8 || !digitsAt(date, {0, 1, 2, 3, 4, 5, 6, 7})))
      return fail("\"date\" is not YYYYMMDD");
    if (!time.empty() && (time.size() != 8 || time[2] != ':' || time[5] != ':' ||
                          !digitsAt(time, {0, 1, 3, 4, 6, 7})))
      return fail("\"time\" is not HH:MM:SS");
    // Both are set each time, and an empty one goes back to the real clock: a command with just
    // "time" frees a date fixed earlier. The trading day stays as it was.
    m_fixedDate = date;
    m_fixedTime = time;
    return reply;
  }
  if (cmd == "scenario") {
    std::string error;
    if (!ApplyScenarioJson(m_data.scenario, command["set"], error)) return fail(error);
    // Counts afresh after every scenario command, even one that does not mention disconnects. The
    // trading day and the next session number were taken from the scenario at construction and do
    // not follow a change made here.
    m_disconnectsLeft = m_data.scenario.disconnectTimes;
    return reply;
  }
  if (cmd == "sessions") {
    Json::Value list(Json::arrayValue);
    for (const auto& [conn, s] : m_sessions) {
      Json::Value item;
      item["conn"] = conn;
      item["peer"] = s->peer;
      item["loggedIn"] = s->loggedIn;
      // Account and session numbers belong to a logged-in session; without a login there is no
      // account to read them from.
      if (s->loggedIn) {
        item["user"] = s->account->cfg.user;
        item["FrontID"] = s->frontId;
        item["SessionID"] = s->sessionId;
        item["privateSeq"] = static_cast<Json::Int64>(s->account->seq);
      }
      list.append(item);
    }
    reply["sessions"] = list;
    return reply;
  }
  return fail("unknown command \"" + cmd + "\"");
}

}  // namespace simfront
