// The stand-in cloud trade server (see cloud_trade.h) and the HTTP services
// of a cloud login: the account check "LoginSer.aspx" and the transfer check
// "api/getzj.ashx" of the business web server, the login-status
// ("/getloginstatus/<account>") and login-count ("/getlastloginipcount/<ip@port>")
// services of the login-status server. The server list "update/simip.txt" and
// the account snapshot files are static files below "<data>/www/".
//
// Wire texts are UTF-8.
#include "cloud_trade.h"

#include <mosquitto.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/json.h"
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

std::string MaskPassword(const Json::Value& envelope) {
  Json::Value copy = envelope;
  Json::Value inner;
  if (copy["strCmdContent"].isString() && plat::ParseJsonObject(copy["strCmdContent"].asString(), inner) &&
      inner.isMember("strPassWord")) {
    inner["strPassWord"] = "***";
    copy["strCmdContent"] = Compact(inner);
  }
  return Compact(copy);
}

int IntMember(const Json::Value& o, const char* key) { return o[key].isNumeric() ? o[key].asInt() : 0; }
std::string TextMember(const Json::Value& o, const char* key) {
  return o[key].isString() ? o[key].asString() : std::string();
}

// --- HTTP services ---

void AccountCheck(Server& server, const Request& req, httplib::Response& res) {
  if (server.SendOverride("LoginSer", res, "text/plain")) return;
  const std::string name = req.http.get_param_value("name");
  const std::string sign = req.http.get_param_value("sign");
  std::string text;
  Json::Value accounts;
  bool ok = !name.empty();
  if (ok && server.ReadData("cloud/accounts.json", text) && plat::ParseJsonObject(text, accounts))
    ok = accounts[name].isString() && accounts[name].asString() == sign;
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
  if (server.ReadData("cloud/ipcount.json", text) && plat::ParseJsonObject(text, counts) && counts[key].isNumeric())
    reply = std::to_string(counts[key].asInt());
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
    : m_server(server), m_options(std::move(options)) {}

CloudTradeResponder::~CloudTradeResponder() { Stop(); }

void CloudTradeResponder::Start() {
  if (m_client || m_options.brokerPort <= 0) return;
  mosquitto_lib_init();
  const std::string id = "suitesrv-cloudtrade-" + std::to_string(::getpid());
  m_client = mosquitto_new(id.c_str(), true, this);
  if (!m_client) return;
  mosquitto_connect_callback_set(m_client, &CloudTradeResponder::OnConnect);
  mosquitto_message_callback_set(m_client, &CloudTradeResponder::OnMessage);
  mosquitto_reconnect_delay_set(m_client, 1, 2, false);
  mosquitto_connect_async(m_client, m_options.brokerHost.c_str(), m_options.brokerPort, 30);
  mosquitto_loop_start(m_client);
  std::string topics;
  for (const auto& topic : m_options.topics) topics += (topics.empty() ? "" : ", ") + topic;
  std::fprintf(stderr, "suitesrv: cloud trade responder on %s:%d topics %s\n", m_options.brokerHost.c_str(),
               m_options.brokerPort, topics.c_str());
}

void CloudTradeResponder::Stop() {
  if (!m_client) return;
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
  auto* responder = static_cast<CloudTradeResponder*>(self);
  if (!message || !message->payload) return;
  const std::string text(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
  const std::string commandTopic = message->topic ? message->topic : "";
  for (const auto& [topic, reply] : responder->Answer(text, commandTopic)) responder->Publish(topic, reply);
}

void CloudTradeResponder::Publish(const std::string& topic, const std::string& text) {
  if (m_client) mosquitto_publish(m_client, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), 2, false);
}

bool CloudTradeResponder::Muted(int cmd) const { return m_muteAll || m_muted.count(cmd) != 0; }

bool CloudTradeResponder::PasswordOk(const std::string& account, const std::string& password) const {
  std::string text;
  Json::Value accounts;
  if (!m_server.ReadData("cloud/accounts.json", text) || !plat::ParseJsonObject(text, accounts)) return !account.empty();
  return accounts[account].isString() && accounts[account].asString() == password;
}

std::vector<std::pair<std::string, std::string>> CloudTradeResponder::Answer(const std::string& envelopeText,
                                                                        const std::string& commandTopic) {
  std::vector<std::pair<std::string, std::string>> out;
  Json::Value envelope;
  Json::Value event(Json::objectValue);
  event["service"] = "cloudtrade";
  event["topic"] = commandTopic;
  if (!plat::ParseJsonObject(envelopeText, envelope)) {
    event["error"] = "not a JSON object";
    event["bytes"] = static_cast<Json::UInt64>(envelopeText.size());
    m_server.LogEvent(event);
    return out;
  }
  const int cmd = IntMember(envelope, "cmd");
  const std::string client = TextMember(envelope, "strClientName");
  event["cmd"] = cmd;
  event["body"] = MaskPassword(envelope);
  std::lock_guard lock(m_lock);
  event["muted"] = Muted(cmd);
  m_server.LogEvent(event);
  if (Muted(cmd)) return out;
  Json::Value record;
  const std::string content = TextMember(envelope, "strCmdContent");
  switch (cmd) {
    case 1:
      if (plat::ParseJsonObject(content, record)) Login(record, out);
      break;
    case 2:
      if (plat::ParseJsonObject(content, record)) OrderCommand(client, record, out);
      break;
    case 3:
      if (plat::ParseJsonObject(content, record)) Query(client, record, out);
      break;
    case 4: {
      Json::Value r = Reply(43, client);
      r["orderRef"] = std::atoi(content.c_str());
      out.emplace_back(client, Compact(r));
      break;
    }
    default:
      break;
  }
  return out;
}

void CloudTradeResponder::Login(const Json::Value& record, std::vector<std::pair<std::string, std::string>>& out) {
  std::string account = TextMember(record, "strCtpAccount");
  if (account.empty()) account = TextMember(record, "strQrxUserName");
  const bool ok = PasswordOk(account, TextMember(record, "strPassWord"));
  Json::Value r = Reply(ok ? 1 : 2, account);
  r["strMsg"] = ok ? "登录成功" : "密码错误";
  if (ok) m_accounts[account];
  out.emplace_back(account, Compact(r));
}

void CloudTradeResponder::OrderCommand(const std::string& client, const Json::Value& record,
                                       std::vector<std::pair<std::string, std::string>>& out) {
  const std::string account = TextMember(record, "strUserName").empty() ? client : TextMember(record, "strUserName");
  Account& book = m_accounts[account];
  const int direct = IntMember(record, "nDirect");
  const int vol = IntMember(record, "vol");
  const int orderRef = IntMember(record, "orderRef");
  const std::string code = TextMember(record, "strCode");
  if (direct == 5) {
    const std::string reportNo = TextMember(record, "strOrderSysID");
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
    out.emplace_back(account, Compact(r));
    return;
  }
  if (vol <= 0 || direct < 1 || direct > 4 || code.empty()) {
    Json::Value r = Reply(21, account);
    r["strCode"] = code;
    r["orderRef"] = orderRef;
    r["direction"] = direct;
    r["strMsg"] = vol <= 0 ? "下单量为0,委托失败" : "委托参数错误";
    out.emplace_back(account, Compact(r));
    return;
  }
  Order order;
  order.code = code;
  order.direction = direct;
  order.closeToday = record["bCloseToday"].isBool() && record["bCloseToday"].asBool();
  order.price = record["dTriggerPrice"].isNumeric() ? record["dTriggerPrice"].asDouble() : 0;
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
  out.emplace_back(account, Compact(entrust));
  if (m_fill) {
    order.traded = vol;
    Json::Value trade = entrust;
    trade["rspMsgType"] = 9;
    trade["tradedVolume"] = vol;
    trade["surplusVolume"] = 0;
    trade["realTradeVolume"] = vol;
    trade["strTradeNo"] = std::to_string(m_nextTrade++);
    trade["strMsg"] = "全部成交";
    out.emplace_back(account, Compact(trade));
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

void CloudTradeResponder::Query(const std::string& client, const Json::Value& record,
                                std::vector<std::pair<std::string, std::string>>& out) {
  const std::string account = TextMember(record, "strUserName").empty() ? client : TextMember(record, "strUserName");
  const int ref = std::atoi(TextMember(record, "strExchangeId").c_str());
  const int kind = IntMember(record, "nQryCmd");
  const std::string code = TextMember(record, "strCode");
  Account& book = m_accounts[account];
  // A multi-part answer: one record a part, "无记录" when there is none.
  auto parts = [&](int type, const std::vector<Json::Value>& records) {
    if (records.empty()) {
      Json::Value r = Reply(type, account);
      r["orderRef"] = ref;
      r["strMsg"] = "无记录";
      r["nRequsetId"] = m_nextRequest++;
      r["bIsLast"] = true;
      out.emplace_back(account, Compact(r));
      return;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      Json::Value r = Reply(type, account);
      r["orderRef"] = ref;
      r["strMsg"] = Compact(records[i]);
      r["nRequsetId"] = m_nextRequest++;
      r["tradeTime"] = static_cast<Json::Int64>(std::time(nullptr));
      r["bIsLast"] = i + 1 == records.size();
      out.emplace_back(account, Compact(r));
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
      out.emplace_back(account, Compact(r));
      break;
    }
    case 7:
    case 30: {
      // One record per contract and side.
      std::map<std::pair<std::string, int>, std::pair<int, double>> sums;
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
        p["todayTotalPosition"] = sum.first;
        p["todayPosition"] = sum.first;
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
      out.emplace_back(account, Compact(r));
      break;
    }
    case 19: {
      Json::Value r = Reply(3, account);
      r["orderRef"] = ref;
      r["strMsg"] = "已退出";
      out.emplace_back(account, Compact(r));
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
      m_muted.insert(std::atoi(cmds.substr(start, comma - start).c_str()));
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
