/*
 * Builds the JSON text of trading commands and turns the server's JSON replies into the structs a
 * callback receives. Outgoing, Cloud_Envelope wraps the text of Cloud_CommandDetail; incoming,
 * CloudReplies::Handle reads a payload with Cloud_ReadReply and branches on rspMsgType. Position
 * and order records come one per message and gather in CloudReplies until the one that ends the
 * list, so CommandSent has to empty the old list before a new query goes out. The user, the login
 * state and both lists are guarded by m_lock, which is released before the callback runs.
 */
#include "brokerlink/engine/cloud_protocol.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace brokerlink {
namespace {

// The compact form: no spaces, members in key order (jsoncpp keeps them
// sorted), a line feed after.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

// False for text that does not parse and for JSON that is no object, such as an array. The readers
// below rely on the second test: jsoncpp refuses a lookup by key on a value that is neither object
// nor null.
bool ParseObject(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

// A missing member looks up as null, so absent and wrongly typed members alike become a default:
// an empty text here, zero or false in the readers below.
std::string Text(const Json::Value& v, const char* key) { return v[key].isString() ? v[key].asString() : ""; }
double Number(const Json::Value& v, const char* key) { return v[key].isNumeric() ? v[key].asDouble() : 0.0; }
// isInt checks the range too: 3000000000 does not fit in 32 bits and reads as 0, not as a wrapped
// number.
std::int32_t Int(const Json::Value& v, const char* key) { return v[key].isInt() ? v[key].asInt() : 0; }
bool Bool(const Json::Value& v, const char* key) {
  const Json::Value& b = v[key];
  return b.isBool() ? b.asBool() : (b.isInt() && b.asInt() != 0);
}

// Local midnight of a "YYYY-MM-DD" date, or -1.
std::time_t Midnight(const std::string& date) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return -1;
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 2024-05-06 becomes 124, 4 and 6.
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  // Leaves it to mktime to find whether daylight saving holds on that date; a fixed 0 could move
  // midnight by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

std::string Cloud_CommandDetail(const TradeCommand& command, const std::string& currentUser) {
  Json::Value detail(Json::objectValue);
  detail["commandType"] = command.commandType;
  detail["isToday"] = command.bCloseToday != 0;
  detail["orderRef"] = command.orderRef;
  detail["price"] = command.price;
  detail["strCode"] = command.strCode;
  detail["strExchangeId"] = command.strExchangeId;
  detail["strOrderSysID"] = command.strOrderSysID;
  detail["strUserName"] = currentUser;
  detail["vol"] = command.vol;
  return Compact(detail);
}

std::string Cloud_Envelope(const TradeCommand& command, const std::string& currentUser, const std::string& sender) {
  Json::Value envelope(Json::objectValue);
  envelope["cmd"] = command.commandType == COMMAND_QRY_LOGIN ? 11 : 9;
  // The detail is itself JSON text stored as a string, so its quotes and its closing line feed are
  // escaped here, and a reader has to parse twice.
  envelope["strCmdDetail"] = Cloud_CommandDetail(command, currentUser);
  envelope["strSenderName"] = sender;
  return Compact(envelope);
}

// The password travels in strCode, so the command and the envelope made from it have to be wiped
// after use, as CloudTrader::OnText and SendCommand do.
TradeCommand Cloud_LoginCommand(const std::string& user, const std::string& password) {
  TradeCommand command;
  command.commandType = COMMAND_QRY_LOGIN;
  command.strAccountId = user;
  command.strCode = password;
  return command;
}

TradeCommand Cloud_LogoutCommand(const std::string& user) {
  TradeCommand command;
  command.commandType = COMMAND_QRY_LOGOUT;
  command.strAccountId = user;
  return command;
}

// Text that is no JSON object gives a default-constructed message; the caller gets no separate
// error.
TradeRspMsg Cloud_ReadReply(const std::string& payload) {
  TradeRspMsg msg;
  Json::Value v;
  if (!ParseObject(payload, v)) return msg;
  msg.rspMsgType = Int(v, "rspMsgType");
  msg.strUserId = Text(v, "strUserId");
  msg.strCode = Text(v, "strCode");
  msg.nRequsetId = Int(v, "nRequsetId");
  msg.direction = Int(v, "direction");
  msg.isCloseToday = Bool(v, "isCloseToday");
  msg.strMsg = Text(v, "strMsg");
  msg.strReportNo = Text(v, "strReportNo");
  msg.strTradeNo = Text(v, "strTradeNo");
  msg.tradePrice = Number(v, "tradePrice");
  msg.orderVolume = Int(v, "orderVolume");
  msg.tradedVolume = Int(v, "tradedVolume");
  msg.surplusVolume = Int(v, "surplusVolume");
  msg.realTradeVolume = Int(v, "realTradeVolume");
  // Needs 64 bits: Int would turn a time above 2147483647 into 0.
  msg.tradeTime = v["tradeTime"].isInt64() ? v["tradeTime"].asInt64() : 0;
  msg.strTradeTime = Text(v, "strTradeTime");
  msg.orderRef = Int(v, "orderRef");
  return msg;
}

TradeAccountInfo Cloud_ReadAccount(const std::string& text) {
  TradeAccountInfo a;
  Json::Value v;
  if (!ParseObject(text, v)) return a;
  a.AccountID = Text(v, "AccountID");
  a.PreBalance = Number(v, "PreBalance");
  a.CurrMargin = Number(v, "CurrMargin");
  a.Commission = Number(v, "Commission");
  a.CloseProfit = Number(v, "CloseProfit");
  a.PositionProfit = Number(v, "PositionProfit");
  a.Balance = Number(v, "Balance");
  a.Available = Number(v, "Available");
  a.TradingDay = Text(v, "TradingDay");
  a.ExchangeMargin = Number(v, "ExchangeMargin");
  a.MaxMargin = Number(v, "MaxMargin");
  // Assigned only when present, so the struct's own default survives a reply without it; Text
  // would overwrite it with an empty text.
  if (v["strCtrlLevel"].isString()) a.strCtrlLevel = v["strCtrlLevel"].asString();
  a.Deposit = Number(v, "Deposit");
  a.Withdraw = Number(v, "Withdraw");
  return a;
}

// Fills the commission ratios only; the margin ratios of the same struct keep their defaults, and
// Cloud_ReadMargin does the reverse.
InstrumentRateInfo Cloud_ReadCommission(const std::string& text) {
  InstrumentRateInfo r;
  Json::Value v;
  if (!ParseObject(text, v)) return r;
  r.strCode = Text(v, "strCode");
  r.OpenRatioByMoney = Number(v, "OpenRatioByMoney");
  r.OpenRatioByVolume = Number(v, "OpenRatioByVolume");
  r.CloseRatioByMoney = Number(v, "CloseRatioByMoney");
  r.CloseRatioByVolume = Number(v, "CloseRatioByVolume");
  r.CloseTodayRatioByMoney = Number(v, "CloseTodayRatioByMoney");
  r.CloseTodayRatioByVolume = Number(v, "CloseTodayRatioByVolume");
  return r;
}

InstrumentRateInfo Cloud_ReadMargin(const std::string& text) {
  InstrumentRateInfo r;
  Json::Value v;
  if (!ParseObject(text, v)) return r;
  r.strCode = Text(v, "strCode");
  r.LongMarginRatioByMoney = Number(v, "LongMarginRatioByMoney");
  r.LongMarginRatioByVolume = Number(v, "LongMarginRatioByVolume");
  r.ShortMarginRatioByMoney = Number(v, "ShortMarginRatioByMoney");
  r.ShortMarginRatioByVolume = Number(v, "ShortMarginRatioByVolume");
  return r;
}

// Decides whether a "YYYY-MM-DD HH:MM:SS" trade belongs to the trading day of now. Times are
// compared as text, which gives clock order only because each field has two digits. A text without
// a blank is never today's.
bool Cloud_IsTodayTrade(const std::string& tradeTime, std::time_t now) {
  const std::size_t blank = tradeTime.find(' ');
  if (blank == std::string::npos) return false;
  const std::string date = tradeTime.substr(0, blank);
  const std::string time = tradeTime.substr(blank + 1);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16], clock[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  if (date == today) {
    if (std::string(clock) < "16:00:00" && time < "16:00:00") return true;
    // In the evening only evening trades count: at 21:00:00 a trade of 20:30:00 gives true, one of
    // 10:00:00 gives false.
    if (std::string(clock) > "20:00:00") return time > "20:00:00";
    return false;
  }
  const std::time_t day = Midnight(date);
  const std::time_t todayMidnight = Midnight(today);
  // A trade dated the day before counts if it came after 15:00:00. At 10:00 on 2024-05-07,
  // "2024-05-06 21:30:00" gives true and "2024-05-06 14:00:00" gives false.
  return day >= 0 && todayMidnight >= 0 && todayMidnight - day == 86400 && time > "15:00:00";
}

bool Cloud_ParseFront(const std::string& front, std::string& host, int& port) {
  std::string rest = front;
  for (std::size_t at; (at = rest.find("tcp://")) != std::string::npos;) rest.erase(at, 6);
  const std::size_t colon = rest.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return false;
  const std::string digits = rest.substr(colon + 1);
  // Five digits at most keep atoi far from overflow. The digit test also refuses a sign, a blank
  // or a second colon.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int p = std::atoi(digits.c_str());
  if (p < 1 || p > 65535) return false;
  host = rest.substr(0, colon);
  port = p;
  return true;
}

CloudReplies::CloudReplies(Clock clock) : m_clock(std::move(clock)) {
  if (!m_clock) m_clock = [] { return std::time(nullptr); };
}

void CloudReplies::SetCurrentUser(const std::string& user) {
  std::lock_guard guard(m_lock);
  m_currentUser = user;
}

std::string CloudReplies::CurrentUser() const {
  std::lock_guard guard(m_lock);
  return m_currentUser;
}

bool CloudReplies::IsLogin() const {
  std::lock_guard guard(m_lock);
  return m_logined;
}

// Call this before the query is published: run afterwards, it could erase records of the new reply
// that have already arrived.
void CloudReplies::CommandSent(std::int32_t commandType) {
  std::lock_guard guard(m_lock);
  if (commandType == COMMAND_QRY_POSITION_DETAIL) m_positions.clear();
  if (commandType == COMMAND_QRY_ORDER) m_entrusts.clear();
}

// Where pData is set, it points at a local of this call, so the receiver has to copy what it wants
// to keep before returning.
void CloudReplies::Handle(const std::string& payload, const Deliver& deliver) {
  TradeRspMsg msg = Cloud_ReadReply(payload);
  std::unique_lock lock(m_lock);
  // Copied while the lock is held, because the branches below use it after unlocking.
  const std::string user = m_currentUser;
  switch (msg.rspMsgType) {
    case MSG_LOGIN_SUCCESS:
      m_logined = true;
      break;
    case MSG_FRONT_DISCONNECTED:
      msg.strUserId = user;
      m_logined = false;
      break;
    case MSG_QRY_ACCOUNT: {
      lock.unlock();
      // strMsg holds the account as nested JSON, so it has to be read before the title replaces
      // it.
      const TradeAccountInfo account = Cloud_ReadAccount(msg.strMsg);
      msg.pData = &account;
      msg.strMsg = "账户资金查询";
      msg.strUserId = user;
      if (deliver) deliver(msg);
      return;
    }
    case MSG_QRY_POSITION: {
      if (msg.strMsg != "无记录") {
        PositionDetailRecord r;
        r.strCode = msg.strCode;
        r.direction = msg.direction;
        r.dCostPrice = msg.tradePrice;
        // In a position record strMsg carries the open price as text; atof gives 0 for text that
        // is no number.
        r.dOpenPrice = std::atof(msg.strMsg.c_str());
        r.vol = msg.realTradeVolume;
        r.strTradeId = msg.strTradeNo;
        r.strOpenTime = msg.strTradeTime;
        r.nOpenToday = Cloud_IsTodayTrade(msg.strTradeTime, m_clock()) ? 1 : 0;
        m_positions.push_back(std::move(r));
      }
      // A request id of 1 marks the last record. Three positions with ids 0, 0 and 1 give one
      // callback with a list of three; a lone no-record reply with id 1 gives an empty list.
      if (msg.nRequsetId != 1) return;
      // The list is handed over as a copy: a new query may empty it meanwhile.
      const std::vector<PositionDetailRecord> list = m_positions;
      lock.unlock();
      msg.pData = &list;
      msg.strMsg = "持仓查询";
      msg.strUserId = user;
      if (deliver) deliver(msg);
      return;
    }
    case MSG_QRY_ENTRUST: {
      if (msg.strMsg != "无记录") {
        EntrustData e;
        e.strCode = msg.strCode;
        e.direction = msg.direction;
        e.isCloseToday = msg.isCloseToday ? 1 : 0;
        e.price = msg.tradePrice;
        e.orderVolume = msg.orderVolume;
        e.tradedVolume = msg.tradedVolume;
        e.surplusVolume = msg.surplusVolume;
        e.strReportNo = msg.strReportNo;
        e.strOpenTime = msg.strTradeTime;
        e.orderRef = msg.orderRef;
        m_entrusts.push_back(std::move(e));
      }
      // Orders end the same way as positions; until then the record only waits in m_entrusts.
      if (msg.nRequsetId != 1) return;
      const std::vector<EntrustData> list = m_entrusts;
      lock.unlock();
      msg.pData = &list;
      msg.strMsg = "委托单查询";
      msg.strUserId = user;
      if (deliver) deliver(msg);
      return;
    }
    case MSG_QRY_COMMISION: {
      lock.unlock();
      const InstrumentRateInfo rates = Cloud_ReadCommission(msg.strMsg);
      msg.pData = &rates;
      msg.strMsg = "手续费查询";
      msg.strUserId = user;
      if (deliver) deliver(msg);
      return;
    }
    case MSG_QRY_MARGIN: {
      lock.unlock();
      const InstrumentRateInfo rates = Cloud_ReadMargin(msg.strMsg);
      msg.pData = &rates;
      msg.strMsg = "交易所保证金查询";  // strUserId as the server sent it
      if (deliver) deliver(msg);
      return;
    }
    case MSG_SUBMIT_FAIL:
    case MSG_ENTRUST:
    case MSG_TRADER:
    case MSG_ORDER_FAILE:
      msg.strUserId = user;
      break;
    default:
      break;
  }
  // Unlocked first, so that the callback can send a command or ask for the login state, both of
  // which take m_lock.
  lock.unlock();
  if (deliver) deliver(msg);
}

}  // namespace brokerlink
