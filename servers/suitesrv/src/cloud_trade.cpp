// The stand-in cloud trade server (see cloud_trade.h) and the HTTP services
// of a cloud login: the account check "LoginSer.aspx" and the transfer check
// "api/getzj.ashx" of the business web server, the login-status
// ("/getloginstatus/<account>") and login-count ("/getlastloginipcount/<ip@port>")
// services of the login-status server. The server list "update/simip.txt" and
// the account snapshot files are static files below "<data>/www/".
//
// The responder: mosquitto's thread queues (Take), one answering thread reads
// the records (cloud_records.h), checks the sender's binding and books the
// orders under m_lock (Answer), then publishes the replies (Publish). Wire
// texts are UTF-8.
#include "cloud_trade.h"
#include "cloud_library.h"

#include <mosquitto.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/json.h"
#include "platform/json_numbers.h"
#include "server.h"

namespace suitesrv {
namespace {

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

Json::Value Reply(int type, const std::string& user) {
  Json::Value r(Json::objectValue);
  r["rspMsgType"] = type;
  r["strUserId"] = user;
  return r;
}

// The refusal of an action for an account its sender is not logged in to.
constexpr const char* kNotLoggedIn = "账户未登录,请求被拒绝";

// The envelope for the log: the inner record's password masked; an inner
// text that names a password but does not parse is masked whole.
std::string MaskPassword(const Json::Value& envelope) {
  Json::Value copy = envelope;
  const Json::Value& content = copy["strCmdContent"];
  if (!content.isString()) return Compact(copy);
  Json::Value inner;
  if (plat::ParseJsonObject(content.asString(), inner)) {
    if (inner.isMember("strPassWord")) {
      inner["strPassWord"] = "***";
      copy["strCmdContent"] = Compact(inner);
    }
  } else if (content.asString().find("strPassWord") != std::string::npos) {
    copy["strCmdContent"] = "***";
  }
  return Compact(copy);
}

// --- HTTP services ---

void AccountCheck(Server& server, const Request& req, httplib::Response& res) {
  if (server.SendOverride("LoginSer", res, "text/plain")) return;
  const std::string name = req.http.get_param_value("name");
  const std::string sign = req.http.get_param_value("sign");
  const bool ok = !name.empty() && server.PasswordOk(name, sign);
  res.set_content(ok ? "True" : "False", "text/plain");
}

void TransferCheck(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.get_param_value("appkey");
  std::string text;
  if (!IsSafeName(user) || !server.ReadData("cloud/getzj/" + user + ".txt", text)) text = "1";
  res.set_content(text, "text/plain");
}

void LoginStatus(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.path.substr(std::string("/getloginstatus/").size());
  std::string text;
  if (!IsSafeName(user) || !server.ReadData("cloud/loginstatus/" + user + ".json", text))
    text = R"({"ip":"","status":"0"})";
  res.set_content(text, "application/json");
}

void LoginCount(Server& server, const Request& req, httplib::Response& res) {
  const std::string key = req.http.path.substr(std::string("/getlastloginipcount/").size());
  std::string text;
  Json::Value counts;
  std::string reply = "0";
  if (server.ReadData("cloud/ipcount.json", text) && plat::ParseJsonObject(text, counts))
    if (const auto count = plat::JsonWholeNumber(counts[key], 0, INT32_MAX)) reply = std::to_string(*count);
  res.set_content(reply, "text/plain");
}

}  // namespace

void AddCloudRoutes(Server& server) {
  server.Get(kWeb, "/LoginSer.aspx", AccountCheck);
  server.Get(kWeb, "/api/getzj.ashx", TransferCheck);
  server.GetPrefix(kLoginStatus, "/getloginstatus/", LoginStatus);
  server.GetPrefix(kLoginStatus, "/getlastloginipcount/", LoginCount);
}

CloudTradeResponder::CloudTradeResponder(Server& server, CloudTradeOptions options)
    : m_server(server),
      m_options(std::move(options)),
      m_inbox(m_options.queueCount, m_options.queueBytes, m_options.envelopeBytes) {}

CloudTradeResponder::~CloudTradeResponder() { Stop(); }

void CloudTradeResponder::Start() {
  if (m_client || m_options.brokerPort <= 0) return;
  mosquitto_lib_init();
  const std::string id = "suitesrv-cloudtrade-" + std::to_string(::getpid());
  m_client = mosquitto_new(id.c_str(), true, this);
  if (!m_client) return;
  mosquitto_connect_callback_set(m_client, &CloudTradeResponder::OnConnect);
  mosquitto_message_callback_set(m_client, &CloudTradeResponder::OnMessage);
  mosquitto_publish_callback_set(m_client, &CloudTradeResponder::OnPublish);
  mosquitto_reconnect_delay_set(m_client, 1, 2, false);
  m_stopping = false;
  m_worker = std::thread([this] { Work(); });
  mosquitto_connect_async(m_client, m_options.brokerHost.c_str(), m_options.brokerPort, 30);
  mosquitto_loop_start(m_client);
  std::string topics;
  for (const auto& topic : m_options.topics) topics += (topics.empty() ? "" : ", ") + topic;
  std::fprintf(stderr, "suitesrv: cloud trade responder on %s:%d topics %s\n", m_options.brokerHost.c_str(),
               m_options.brokerPort, topics.c_str());
}

void CloudTradeResponder::Stop() {
  if (!m_client) return;
  m_stopping = true;
  m_inbox.Close();
  m_outDone.notify_all();
  if (m_worker.joinable()) m_worker.join();
  mosquitto_disconnect(m_client);
  mosquitto_loop_stop(m_client, false);
  mosquitto_destroy(m_client);
  m_client = nullptr;
}

void CloudTradeResponder::OnConnect(struct mosquitto* client, void* self, int rc) {
  if (rc != 0) return;
  for (const auto& topic : static_cast<CloudTradeResponder*>(self)->m_options.topics)
    mosquitto_subscribe(client, nullptr, topic.c_str(), 2);
}

void CloudTradeResponder::OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* message) {
  if (!message || !message->payload || message->payloadlen < 0) return;
  static_cast<CloudTradeResponder*>(self)->Take(
      std::string(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)),
      message->topic ? message->topic : "");
}

void CloudTradeResponder::OnPublish(struct mosquitto*, void* self, int) {
  auto* responder = static_cast<CloudTradeResponder*>(self);
  {
    std::lock_guard lock(responder->m_outLock);
    if (responder->m_unacked > 0) --responder->m_unacked;
  }
  responder->m_outDone.notify_all();
}

void CloudTradeResponder::Take(std::string text, std::string commandTopic) {
  CloudInboxItem item;
  item.topic = std::move(commandTopic);
  CloudInbox::Class sender = CloudInbox::kUnbound;
  // An envelope over the bound is dropped by the queue unread.
  if (text.size() <= m_options.envelopeBytes && plat::ParseJsonObject(text, item.parsed)) {
    // The library's envelope is read as the gateways' one.
    if (item.topic == kLibraryCommandTopic) {
      Json::Value gateway;
      // One that does not read is logged by its size only (it may hold a password).
      item.parsed = CloudLibrary_ToGatewayEnvelope(item.parsed, gateway) ? gateway : Json::Value();
    }
    CloudEnvelope envelope;
    std::string error;
    if (ReadCloudEnvelope(item.parsed, envelope, error)) {
      if (envelope.cmd == 1) {
        sender = CloudInbox::kLogin;
      } else if (!envelope.client.empty()) {
        std::lock_guard lock(m_bindLock);
        if (m_bindings.count(envelope.client) != 0) sender = CloudInbox::kBound;
      }
    }
  } else {
    item.parsed = Json::Value();
  }
  item.text = std::move(text);
  m_inbox.Push(std::move(item), sender);
}

void CloudTradeResponder::Work() {
  while (!m_stopping) {
    auto item = m_inbox.Pop(std::chrono::milliseconds(200));
    if (!item) {
      LogDrops(true);
      continue;
    }
    LogDrops(m_inbox.size() == 0);
    Replies replies;
    {
      std::lock_guard lock(m_lock);
      replies = Answer(*item);
    }
    if (item->topic == kLibraryCommandTopic)
      for (auto& reply : replies) reply.second = CloudLibrary_Reply(reply.second);
    for (const auto& [topic, reply] : replies) Publish(topic, reply);
  }
}

void CloudTradeResponder::LogDrops(bool force) {
  const std::uint64_t dropped = m_inbox.TakeDropped();
  m_droppedTotal += dropped;
  if (dropped == 0 && m_unreportedDrops == 0) return;
  m_unreportedDrops += dropped;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - m_lastDropLog < std::chrono::seconds(1)) return;
  Json::Value event(Json::objectValue);
  event["service"] = "cloudtrade";
  event["dropped"] = static_cast<Json::UInt64>(m_unreportedDrops);
  event["droppedTotal"] = static_cast<Json::UInt64>(m_droppedTotal);
  event["reason"] = "queue full: the oldest envelopes of senders not logged in first";
  m_server.LogEvent(event);
  std::fprintf(stderr, "suitesrv: cloud trade queue full, %llu envelopes dropped (%llu in all)\n",
               static_cast<unsigned long long>(m_unreportedDrops), static_cast<unsigned long long>(m_droppedTotal));
  m_unreportedDrops = 0;
  m_lastDropLog = now;
}

void CloudTradeResponder::Publish(const std::string& topic, const std::string& text) {
  if (!m_client) return;
  {
    std::unique_lock lock(m_outLock);
    while (m_unacked >= m_options.unackedReplies && !m_stopping) {
      const auto now = std::chrono::steady_clock::now();
      if (now - m_lastWaitLog >= std::chrono::seconds(1)) {
        std::fprintf(stderr, "suitesrv: cloud trade replies wait for the broker (%d unacknowledged)\n", m_unacked);
        m_lastWaitLog = now;
      }
      m_outDone.wait_for(lock, std::chrono::milliseconds(100));
    }
    if (m_stopping) return;
    ++m_unacked;  // before publishing: the acknowledgement may come first
  }
  if (mosquitto_publish(m_client, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), 1, false) !=
      MOSQ_ERR_SUCCESS) {
    std::lock_guard lock(m_outLock);
    if (m_unacked > 0) --m_unacked;
  }
}

bool CloudTradeResponder::Muted(int cmd) const { return m_muteAll || m_muted.count(cmd) != 0; }

bool CloudTradeResponder::PasswordOk(const std::string& account, const std::string& password) const {
  return !account.empty() && m_server.PasswordOk(account, password);
}

std::string CloudTradeResponder::BoundAccount(const std::string& client) const {
  std::lock_guard lock(m_bindLock);
  const auto it = m_bindings.find(client);
  return it == m_bindings.end() ? std::string() : it->second;
}

void CloudTradeResponder::Unbind(const std::string& client) {
  std::string account;
  {
    std::lock_guard lock(m_bindLock);
    const auto it = m_bindings.find(client);
    if (it == m_bindings.end()) return;
    account = it->second;
    m_bindings.erase(it);
  }
  ReleaseIfIdle(account);
}

void CloudTradeResponder::ReleaseIfIdle(const std::string& account) {
  {
    std::lock_guard lock(m_bindLock);
    for (const auto& [client, bound] : m_bindings)
      if (bound == account) return;
  }
  const auto book = m_accounts.find(account);
  if (book == m_accounts.end()) return;
  for (const auto& o : book->second.orders)
    if (!o.cancelled && o.traded < o.volume) return;
  m_accounts.erase(book);
}

CloudTradeResponder::Replies CloudTradeResponder::Answer(const CloudInboxItem& item) {
  Replies out;
  Json::Value event(Json::objectValue);
  event["service"] = "cloudtrade";
  event["topic"] = item.topic;
  if (!item.parsed.isObject()) {
    event["error"] = "not a JSON object";
    event["bytes"] = static_cast<Json::UInt64>(item.text.size());
    m_server.LogEvent(event);
    return out;
  }
  event["body"] = MaskPassword(item.parsed);
  CloudEnvelope envelope;
  std::string error;
  if (!ReadCloudEnvelope(item.parsed, envelope, error)) {
    event["error"] = error;
    m_server.LogEvent(event);
    return out;
  }
  event["cmd"] = envelope.cmd;
  event["muted"] = Muted(envelope.cmd);
  // The inner record, read before anything is answered.
  Json::Value inner;
  CloudLogin login;
  CloudOrder order;
  CloudQuery query;
  std::int32_t reference = 0;
  bool known = true;
  const auto parseInner = [&] {
    if (plat::ParseJsonObject(envelope.content, inner, &error)) return true;
    error = "strCmdContent: " + error;
    return false;
  };
  switch (envelope.cmd) {
    case 1:
      known = parseInner() && ReadCloudLogin(inner, login, error);
      break;
    case 2:
      known = parseInner() && ReadCloudOrder(inner, order, error);
      break;
    case 3:
      known = parseInner() && ReadCloudQuery(inner, query, error);
      break;
    case 4:
      if (!ReadCloudReference(envelope.content, reference)) {
        known = false;
        error = "malformed field strCmdContent";
      }
      break;
    default:
      break;
  }
  if (!known) {
    event["error"] = error;
  } else if (envelope.client.empty() && envelope.cmd >= 1 && envelope.cmd <= 4) {
    event["error"] = "no strClientName";
    known = false;
  }
  if (!known || Muted(envelope.cmd)) {
    m_server.LogEvent(event);
    return out;
  }
  const std::string& client = envelope.client;
  switch (envelope.cmd) {
    case 1:
      Login(client, login, out);
      break;
    case 2:
    case 3: {
      const std::string& named = envelope.cmd == 2 ? order.account : query.account;
      const std::string account = named.empty() ? client : named;
      if (BoundAccount(client) != account) {
        event["refused"] = "sender " + client + " is not logged in to account " + account;
        Json::Value r;
        if (envelope.cmd == 3) {
          r = Reply(20, account);
          r["orderRef"] = query.ref;
        } else if (order.direct == 5) {
          r = Reply(12, account);
          r["orderRef"] = order.orderRef;
          r["strReportNo"] = order.orderSysId;
          r["strCode"] = order.code;
        } else {
          r = Reply(21, account);
          r["orderRef"] = order.orderRef;
          r["strCode"] = order.code;
          r["direction"] = order.direct;
        }
        r["strMsg"] = kNotLoggedIn;
        out.emplace_back(client, Compact(r));
        break;
      }
      order.account = query.account = account;
      if (envelope.cmd == 2)
        OrderCommand(client, order, out);
      else
        Query(client, query, out);
      break;
    }
    case 4: {
      Json::Value r = Reply(43, client);
      r["orderRef"] = reference;
      out.emplace_back(client, Compact(r));
      break;
    }
    default:
      break;
  }
  m_server.LogEvent(event);
  return out;
}

void CloudTradeResponder::Login(const std::string& client, const CloudLogin& login, Replies& out) {
  const std::string& account = login.account;
  bool room = true;
  {
    std::lock_guard lock(m_bindLock);
    room = m_bindings.count(client) != 0 || m_bindings.size() < m_options.boundSenders;
  }
  const bool ok = room && PasswordOk(account, login.password);
  Json::Value r = Reply(ok ? 1 : 2, account);
  r["strMsg"] = ok ? "登录成功" : room ? "密码错误" : "登录的客户端过多";
  if (ok) {
    const std::string before = BoundAccount(client);
    {
      std::lock_guard lock(m_bindLock);
      m_bindings[client] = account;
    }
    m_accounts[account];
    if (!before.empty() && before != account) ReleaseIfIdle(before);
  } else {
    Unbind(client);
  }
  out.emplace_back(client, Compact(r));
}

void CloudTradeResponder::OrderCommand(const std::string& client, const CloudOrder& record, Replies& out) {
  const std::string& account = record.account;
  Account& book = m_accounts[account];
  const int direct = record.direct;
  const int vol = record.vol;
  const int orderRef = record.orderRef;
  const std::string& code = record.code;
  if (direct == 5) {
    const std::string& reportNo = record.orderSysId;
    Order* found = nullptr;
    for (auto& o : book.orders)
      if (o.reportNo == reportNo) found = &o;
    const bool working = found && !found->cancelled && found->traded < found->volume;
    Json::Value r = Reply(working ? 11 : 12, account);
    r["strReportNo"] = reportNo;
    r["strCode"] = found ? found->code : code;
    r["orderRef"] = found ? found->orderRef : orderRef;
    r["strMsg"] = working ? "撤单成功" : "撤单失败,委托不在队列中";
    if (working) {
      found->cancelled = true;
      r["orderVolume"] = found->volume;
      r["surplusVolume"] = 0;
      r["direction"] = found->direction;
    }
    out.emplace_back(client, Compact(r));
    if (working) ReleaseIfIdle(account);
    return;
  }
  if (vol <= 0 || direct < 1 || direct > 4 || code.empty()) {
    Json::Value r = Reply(21, account);
    r["strCode"] = code;
    r["orderRef"] = orderRef;
    r["direction"] = direct;
    r["strMsg"] = vol <= 0 ? "下单量为0,委托失败" : "委托参数错误";
    out.emplace_back(client, Compact(r));
    return;
  }
  Order order;
  order.code = code;
  order.direction = direct;
  order.closeToday = record.closeToday;
  order.price = record.price;
  order.volume = vol;
  order.orderRef = orderRef;
  order.reportNo = std::to_string(m_nextReport++);
  order.time = NowText();
  Json::Value entrust = Reply(7, account);
  entrust["strCode"] = code;
  entrust["direction"] = direct;
  entrust["isCloseToday"] = order.closeToday;
  entrust["strReportNo"] = order.reportNo;
  entrust["tradePrice"] = order.price;
  entrust["orderVolume"] = vol;
  entrust["tradedVolume"] = 0;
  entrust["surplusVolume"] = vol;
  entrust["orderRef"] = orderRef;
  entrust["strTradeTime"] = order.time;
  entrust["tradeTime"] = static_cast<Json::Int64>(std::time(nullptr));
  entrust["strMsg"] = "已报";
  out.emplace_back(client, Compact(entrust));
  if (m_fill) {
    order.traded = vol;
    Json::Value trade = entrust;
    trade["rspMsgType"] = 9;
    trade["tradedVolume"] = vol;
    trade["surplusVolume"] = 0;
    trade["realTradeVolume"] = vol;
    trade["strTradeNo"] = std::to_string(m_nextTrade++);
    trade["strMsg"] = "全部成交";
    out.emplace_back(client, Compact(trade));
    // Opens add a lot; closes take lots of the other side, oldest first.
    if (direct == 1 || direct == 3) {
      book.lots.push_back(Lot{code, direct, order.price, vol, trade["strTradeNo"].asString(), order.time});
    } else {
      const int side = direct == 2 ? 1 : 3;
      int left = vol;
      for (auto& lot : book.lots) {
        if (left == 0) break;
        if (lot.code != code || lot.direction != side) continue;
        const int take = std::min(left, lot.volume);
        lot.volume -= take;
        left -= take;
      }
      std::erase_if(book.lots, [](const Lot& l) { return l.volume == 0; });
    }
  }
  book.orders.push_back(order);
}

void CloudTradeResponder::Query(const std::string& client, const CloudQuery& record, Replies& out) {
  const std::string& account = record.account;
  const int ref = record.ref;
  const int kind = record.kind;
  const std::string& code = record.code;
  Account& book = m_accounts[account];
  // A multi-part answer: one record a part, "无记录" when there is none.
  auto parts = [&](int type, const std::vector<Json::Value>& records) {
    if (records.empty()) {
      Json::Value r = Reply(type, account);
      r["orderRef"] = ref;
      r["strMsg"] = "无记录";
      r["nRequsetId"] = m_nextRequest++;
      r["bIsLast"] = true;
      out.emplace_back(client, Compact(r));
      return;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      Json::Value r = Reply(type, account);
      r["orderRef"] = ref;
      r["strMsg"] = Compact(records[i]);
      r["nRequsetId"] = m_nextRequest++;
      r["tradeTime"] = static_cast<Json::Int64>(std::time(nullptr));
      r["bIsLast"] = i + 1 == records.size();
      out.emplace_back(client, Compact(r));
    }
  };
  switch (kind) {
    case 6: {
      double margin = 0;
      for (const auto& lot : book.lots) margin += lot.price * lot.volume * 10 * 0.1;
      Json::Value a(Json::objectValue);
      a["AccountID"] = account;
      a["PreBalance"] = 1000000.0;
      a["Balance"] = 1000000.0;
      a["CurrMargin"] = margin;
      a["Available"] = 1000000.0 - margin;
      Json::Value r = Reply(22, account);
      r["orderRef"] = ref;
      r["strMsg"] = Compact(a);
      out.emplace_back(client, Compact(r));
      break;
    }
    case 7:
    case 30: {
      // One record per contract and side.
      std::map<std::pair<std::string, int>, std::pair<long long, double>> sums;
      for (const auto& lot : book.lots) {
        auto& s = sums[{lot.code, lot.direction}];
        s.first += lot.volume;
        s.second += lot.price * lot.volume;
      }
      std::vector<Json::Value> records;
      for (const auto& [key, sum] : sums) {
        Json::Value p(Json::objectValue);
        p["strCode"] = key.first;
        p["PosiDirection"] = key.second == 3 ? '2' : '3';
        p["PositionDate"] = '1';
        p["yesTotalPosition"] = 0;
        p["todayTotalPosition"] = static_cast<Json::Int64>(sum.first);
        p["todayPosition"] = static_cast<Json::Int64>(sum.first);
        p["positionCost"] = sum.second;
        p["openCost"] = sum.second;
        records.push_back(p);
      }
      parts(24, records);
      break;
    }
    case 8: {
      std::vector<Json::Value> records;
      for (const auto& lot : book.lots) {
        Json::Value d(Json::objectValue);
        d["strCode"] = lot.code;
        d["direction"] = lot.direction;
        d["tradePrice"] = lot.price;
        d["openPrice"] = lot.price;
        d["realTradeVolume"] = lot.volume;
        d["strTradeNo"] = lot.tradeNo;
        d["strTradeTime"] = lot.time;
        d["isCloseToday"] = true;
        records.push_back(d);
      }
      parts(23, records);
      break;
    }
    case 9: {
      std::vector<Json::Value> records;
      for (const auto& o : book.orders) {
        Json::Value e(Json::objectValue);
        e["strCode"] = o.code;
        e["direction"] = o.direction;
        e["isCloseToday"] = o.closeToday;
        e["price"] = o.price;
        e["orderVolume"] = o.volume;
        e["tradedVolume"] = o.traded;
        e["surplusVolume"] = o.cancelled ? 0 : o.volume - o.traded;
        e["strReportNo"] = o.reportNo;
        e["openDate"] = o.time;
        e["strStatusMsg"] = o.cancelled ? "已撤单" : o.traded == o.volume ? "全部成交" : "未成交";
        e["orderRef"] = o.orderRef;
        records.push_back(e);
      }
      parts(25, records);
      break;
    }
    case 11:
    case 12: {
      Json::Value rate(Json::objectValue);
      rate["strCode"] = code;
      if (kind == 11) {
        rate["OpenRatioByMoney"] = 0.0001;
        rate["OpenRatioByVolume"] = 0.0;
        rate["CloseRatioByMoney"] = 0.0001;
        rate["CloseRatioByVolume"] = 0.0;
        rate["CloseTodayRatioByMoney"] = 0.0001;
        rate["CloseTodayRatioByVolume"] = 0.0;
      } else {
        rate["LongMarginRatioByMoney"] = 0.1;
        rate["LongMarginRatioByVolume"] = 0.0;
        rate["ShortMarginRatioByMoney"] = 0.1;
        rate["ShortMarginRatioByVolume"] = 0.0;
      }
      Json::Value r = Reply(kind == 11 ? 26 : 27, account);
      r["orderRef"] = ref;
      r["strCode"] = code;
      r["strMsg"] = Compact(rate);
      out.emplace_back(client, Compact(r));
      break;
    }
    case 19: {
      Json::Value r = Reply(3, account);
      r["orderRef"] = ref;
      r["strMsg"] = "已退出";
      out.emplace_back(client, Compact(r));
      Unbind(client);  // may free the book
      break;
    }
    default:
      break;
  }
}

void CloudTradeResponder::AddControlRoutes(Server& server) {
  server.Get(kAnyServer, "/_suitesrv/cloudtrade/mute", [this](Server&, const Request& req, httplib::Response& res) {
    const std::string cmds = req.http.get_param_value("cmds");
    std::lock_guard lock(m_lock);
    m_muted.clear();
    m_muteAll = cmds == "all";
    std::size_t start = 0;
    while (!m_muteAll && start < cmds.size()) {
      const auto comma = cmds.find(',', start);
      std::int32_t cmd = 0;
      if (ReadCloudReference(cmds.substr(start, comma - start), cmd)) m_muted.insert(cmd);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    res.set_content("ok", "text/plain");
  });
  server.Get(kAnyServer, "/_suitesrv/cloudtrade/fill", [this](Server&, const Request& req, httplib::Response& res) {
    std::lock_guard lock(m_lock);
    m_fill = req.http.get_param_value("on") != "0";
    res.set_content("ok", "text/plain");
  });
  server.Post(kAnyServer, "/_suitesrv/cloudtrade/publish",
              [this](Server&, const Request& req, httplib::Response& res) {
                const std::string topic = req.http.get_param_value("topic");
                if (topic.empty() || !m_client) {
                  res.status = 400;
                  return res.set_content("no topic or no broker", "text/plain");
                }
                Publish(topic, req.body);
                res.set_content("ok", "text/plain");
              });
}

}  // namespace suitesrv
