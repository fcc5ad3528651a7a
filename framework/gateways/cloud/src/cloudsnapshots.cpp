// SimNewTrader: answers from the account's snapshot files of the cloud trade
// server (account.json, entrust.json, todayVec.csv, allposition.json,
// DepositOrWithdraw.csv below the account's base address), the transfer check
// of the business web server and the simulated bank.
//
// Each answer is a fresh message; the lists it points at are copies that live
// for the call. Every field and cell is read with its type and range
// (CloudFields, CloudCellNumber): a malformed order, trade, position or
// transfer line is skipped, and one log line per file counts them. Snapshot
// data of another account is dropped the same way.
#include <cstring>
#include <ctime>

#include "foundation/http.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "gateways/cloud/simnew_trader.h"
#include "platform/codepage.h"
#include "platform/json.h"
#include "platform/textlines.h"

#include "cloud_fields.h"

namespace {

constexpr int kTimeoutSeconds = 6;

std::string Stamp() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

bool Fetch(const std::string& url, std::string& answer) {
  answer.clear();
  // A base address without a scheme is read as a host on HTTP.
  const std::string full = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ? url : "http://" + url;
  return Http_GetWithRetry(full, answer, kTimeoutSeconds);
}

int DirectionOfText(const std::string& text) {
  if (text == "开多") return 3;
  if (text == "平多") return 4;
  if (text == "开空") return 1;
  if (text == "平空") return 2;
  return 0;
}

std::string TrimCr(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace

bool SimNewTrader::ParseTodayVecLine(const std::string& line, bool timeOnly, TradeRspMsg& t, std::string* malformed) {
  if (malformed) malformed->clear();
  std::vector<std::string> c;
  Str_Split(",", TrimCr(line), c);
  if (c.size() < 15) return false;
  TradeRspMsg read;
  // Price and lots: each cell one number, the lots whole and not negative.
  const char* bad = nullptr;
  if (!CloudCellNumber(c[5], read.tradePrice)) bad = "tradePrice";
  const std::pair<const char*, std::int32_t*> lots[] = {{"orderVolume", &read.orderVolume},
                                                        {"tradedVolume", &read.tradedVolume},
                                                        {"surplusVolume", &read.surplusVolume},
                                                        {"realTradeVolume", &read.realTradeVolume}};
  for (std::size_t i = 0; i < 4 && !bad; ++i)
    if (!CloudCellWholeNumber(c[6 + i], 0, kCloudLotsMax, *lots[i].second)) bad = lots[i].first;
  if (bad) {
    if (malformed) *malformed = bad;
    return false;
  }
  t = read;
  t.strTradeTime = c[0];
  if (timeOnly) {
    const auto blank = c[0].find(' ');
    t.strTradeTime = blank == std::string::npos ? c[0] : c[0].substr(blank + 1);
  }
  t.strUserId = c[1];
  t.strCode = c[2];
  t.direction = DirectionOfText(c[3]);
  t.isCloseToday = c[4] == "平今";
  if (c.size() >= 16) {
    t.strExchangeId = c[10] + "," + c[11];
    t.strReportNo = c[14];
    t.strTradeNo = c[15];
  } else {
    t.strReportNo = c[11];
    t.strTradeNo = c[12];
    t.strExchangeId = c[13] + "," + c[14];
  }
  t.strMsg = timeOnly ? "投机" : "全部成交";
  return true;
}

std::vector<BankTransferRecord> SimNewTrader::ParseTransferFile(const std::string& text, int* skipped) {
  std::vector<BankTransferRecord> records;
  if (skipped) *skipped = 0;
  if (text.find("出金金额") == std::string::npos) return records;
  std::vector<std::string> pieces;
  Str_Split("\r", text, pieces);
  if (!pieces.empty()) pieces.erase(pieces.begin());
  int serial = 0;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    std::string piece = *it;
    // Lines may end "\r\n": the line feed starts the next piece.
    while (!piece.empty() && piece.front() == '\n') piece.erase(piece.begin());
    if (piece.empty()) continue;
    std::vector<std::string> c;
    Str_Split(",", piece, c);
    double deposit = 0, withdrawal = 0;
    // Too short, or an amount that is not one number: no record.
    if (c.size() < 6 || !CloudCellNumber(c[3], deposit) || !CloudCellNumber(c[4], withdrawal)) {
      if (skipped) ++*skipped;
      continue;
    }
    BankTransferRecord r;
    r.nSerial = ++serial;
    r.strBankId = "0";
    r.strBankName = "无";
    r.strTime = c[0];
    const bool isDeposit = c[3] != "0.00";
    r.strDirection = isDeposit ? "入金" : "出金";
    r.dAmount = isDeposit ? deposit : withdrawal;
    r.nErrorId = 1;
    r.strErrorMsg = "出入金后金额" + c[5];
    r.strDate = c[0];
    records.push_back(r);
  }
  return records;
}

void SimNewTrader::RspAccount() {
  const std::string base = UrlPath();
  const std::string url = base + "/account.json?time=" + Stamp();
  std::string answer;
  const bool ok = Fetch(url, answer);
  const std::string account = UserName();
  if (answer.empty()) {
    Log_Default("SimNewTrader::RspAccount", "%s账户 获取的账户数据为空,从HTTP获取数据错误", account.c_str());
    return;
  }
  if (!ok) return;
  std::string bad;
  TradeAccountInfo info = JsonToAccountInfo(answer, &bad);
  if (!bad.empty()) {
    Log_Default("SimNewTrader::RspAccount", "%s账户 账户数据字段不合格,不使用 字段=%s strurl=%s", account.c_str(),
                bad.c_str(), url.c_str());
    return;
  }
  if (info.AccountID.empty()) {
    Log_Default("SimNewTrader::RspAccount", "%s账户 获取的账户数据为空 strurl=%s strContent=%s", account.c_str(),
                url.c_str(), plat::ClipForMessage(answer, 200).c_str());
    return;
  }
  if (info.AccountID != account) {
    Log_Default("SimNewTrader::RspAccount", "%s账户 账户数据不是本账户的,不使用 AccountID=%s strurl=%s",
                account.c_str(), plat::ClipForMessage(info.AccountID).c_str(), url.c_str());
    return;
  }
  info.nUpdateTime = static_cast<std::int32_t>(std::time(nullptr));
  TradeRspMsg msg;
  msg.strUserId = account;
  msg.rspMsgType = MSG_QRY_ACCOUNT;
  msg.pData = &info;
  msg.strMsg = "账户资金查询";
  Deliver(msg);
}

void SimNewTrader::LoadTodayVec(std::vector<TradeRspMsg>& target, bool timeOnly) {
  std::string answer;
  if (!Fetch(UrlPath() + "/todayVec.csv?time=" + Stamp(), answer)) return;
  if (answer.find("strTradeTime") == std::string::npos) return;
  const std::string account = UserName();
  std::vector<std::string> lines;
  Str_Split("\n", answer, lines);
  int malformed = 0, foreign = 0;
  std::string firstBad;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (TrimCr(lines[i]).empty()) continue;
    TradeRspMsg trade;
    std::string bad;
    if (!ParseTodayVecLine(lines[i], timeOnly, trade, &bad)) {
      if (!bad.empty() && ++malformed == 1) firstBad = bad;
      continue;
    }
    // The account column names whose trade it is.
    if (trade.strUserId != account) {
      ++foreign;
      continue;
    }
    target.push_back(trade);
  }
  if (malformed || foreign)
    Log_Default("SimNewTrader::LoadTodayVec", "%s账户 todayVec.csv 丢弃 字段不合格=%d行(首个字段=%s) 不是本账户=%d行",
                account.c_str(), malformed, firstBad.c_str(), foreign);
}

std::vector<EntrustData> SimNewTrader::ParseEntrustFile(const std::string& text, int* skipped,
                                                        std::string* firstBad) {
  std::vector<EntrustData> orders;
  int dropped = 0;
  if (skipped) *skipped = 0;
  if (firstBad) firstBad->clear();
  Json::Value root;
  if (!plat::ParseJsonObject(text, root) || !root["Entrust"].isArray()) return orders;
  for (const Json::Value& o : root["Entrust"]) {
    CloudFields f(o);
    EntrustData e;
    e.strCode = f.Text("strCode");
    e.direction = f.Int("direction", 0, kCloudDirectionMax);
    e.isCloseToday = f.Flag("isCloseToday") ? 1 : 0;
    e.price = f.Number("tradePrice");
    e.orderVolume = f.Int("orderVolume", 0, kCloudLotsMax);
    e.tradedVolume = f.Int("tradedVolume", 0, kCloudLotsMax);
    e.surplusVolume = f.Int("surplusVolume", 0, kCloudLotsMax);
    e.strReportNo = f.Text("strReportNo");
    e.strOpenTime = f.Text("strTradeTime");
    e.strStatusMsg = f.Text("strMsg");
    e.orderRef = f.Int("orderRef");
    if (!o.isObject() || f.Malformed()) {
      if (++dropped == 1 && firstBad) *firstBad = o.isObject() ? f.FirstBad() : "(not an object)";
      continue;
    }
    orders.push_back(e);
  }
  if (skipped) *skipped = dropped;
  return orders;
}

void SimNewTrader::RspEntrust() {
  std::vector<EntrustData> fromFile;
  std::string answer;
  if (Fetch(UrlPath() + "/entrust.json?time=" + Stamp(), answer)) {
    int skipped = 0;
    std::string firstBad;
    fromFile = ParseEntrustFile(answer, &skipped, &firstBad);
    if (skipped)
      Log_Default("SimNewTrader::RspEntrust", "%s账户 entrust.json 丢弃 字段不合格的委托=%d个(首个字段=%s)",
                  UserName().c_str(), skipped, firstBad.c_str());
  }
  std::vector<TradeRspMsg> trades;
  LoadTodayVec(trades, false);
  std::vector<EntrustData> working, all;
  {
    std::lock_guard lock(m_lock);
    for (const auto& e : fromFile) {
      m_workingOrders.push_back(e);
      m_allOrders.push_back(e);
    }
    for (auto it = trades.rbegin(); it != trades.rend(); ++it) {
      EntrustData e;
      e.strCode = it->strCode;
      e.direction = it->direction;
      e.isCloseToday = it->isCloseToday ? 1 : 0;
      e.price = it->tradePrice;
      e.orderVolume = it->orderVolume;
      e.tradedVolume = it->tradedVolume;
      e.surplusVolume = it->surplusVolume;
      e.strReportNo = it->strReportNo;
      e.strOpenTime = it->strTradeTime;
      e.strStatusMsg = "全部成交";
      e.orderRef = it->orderRef;
      m_allOrders.push_back(e);
    }
    working = m_workingOrders;
    all = m_allOrders;
  }
  TradeRspMsg msg;
  msg.strUserId = UserName();
  msg.rspMsgType = MSG_QRY_ENTRUST;
  msg.pData = &working;
  msg.pData2 = &all;
  msg.strMsg = Broker();
  Deliver(msg);
}

void SimNewTrader::RspTodayTrade() {
  std::vector<TradeRspMsg> trades;
  LoadTodayVec(trades, true);
  {
    std::lock_guard lock(m_lock);
    m_todayTrades = trades;
  }
  TradeRspMsg msg;
  msg.strUserId = UserName();
  msg.rspMsgType = MSG_QRY_TODAY_TRADES;
  msg.pData = trades.empty() ? nullptr : &trades;
  msg.strMsg = "今日成交查询";
  Deliver(msg);
}

void SimNewTrader::RspAllPosition() {
  std::string answer;
  if (!Fetch(UrlPath() + "/allposition.json", answer)) {
    // No answer is not an account without positions: the core keeps its book.
    Log_Default("SimNewTrader::RspAllPosition", "%s账户 allposition.json 取不到,持仓不变", UserName().c_str());
    TradeRspMsg msg;
    msg.strUserId = UserName();
    msg.rspMsgType = MSG_QRY_CODE_POSITION_INFO;
    msg.strMsg = Broker();
    Deliver(msg);
    return;
  }
  std::vector<std::string> lines;
  Str_Split("\n", answer, lines);
  std::vector<CThostFtdcInvestorPositionField> read;
  int malformed = 0;
  std::string firstBad;
  for (const auto& line : lines) {
    if (TrimCr(line).empty()) continue;
    std::string bad;
    const CThostFtdcInvestorPositionField p = ParseAllPositionLine(TrimCr(line), &bad);
    if (!bad.empty() && ++malformed == 1) firstBad = bad;
    if (p.Position != 0) read.push_back(p);
  }
  if (malformed)
    Log_Default("SimNewTrader::RspAllPosition", "%s账户 allposition.json 丢弃 字段不合格=%d行(首个字段=%s)",
                UserName().c_str(), malformed, firstBad.c_str());
  {
    std::lock_guard lock(m_lock);
    m_QryCodePositionData.insert(m_QryCodePositionData.end(), read.begin(), read.end());
  }
  TradeRspMsg msg;
  msg.strUserId = UserName();
  msg.rspMsgType = MSG_QRY_CODE_POSITION_INFO;
  DeliverPositions(msg);
}

void SimNewTrader::RspContractBank() {
  CThostFtdcContractBankField bank;
  std::memset(&bank, 0, sizeof bank);
  std::strcpy(bank.BrokerID, "0000");
  std::strcpy(bank.BankID, "1");
  std::strcpy(bank.BankBrchID, "CNY");
  const std::string name = plat::ConvertCodePage("模拟银行", 65001, 936);
  std::strncpy(bank.BankName, name.c_str(), sizeof bank.BankName - 1);
  TradeRspMsg msg;
  msg.rspMsgType = MSG_Qry_Contract_Bank;
  msg.strUserId = UserName();
  msg.pData = &bank;
  Deliver(msg);
}

void SimNewTrader::GetTransferSerial() {
  const std::string account = UserName();
  std::string host;
  int port = 80;
  {
    std::lock_guard lock(m_lock);
    host = m_settings.webHost;
    port = m_settings.webPort;
  }
  std::string check;
  if (Fetch("http://" + host + ":" + std::to_string(port) + "/api/getzj.ashx?appkey=" + Str_UrlEncodeComponent(account),
            check) &&
      check.find('0') != std::string::npos)
    return;
  const std::string url = UrlPath() + "/DepositOrWithdraw.csv?time=" + Stamp();
  std::string answer;
  const bool ok = Fetch(url, answer);
  Log_Default("SimNewTrader::GetTransferSerial", "获取DepositOrWithdraw.csv出入金文件 strRe=%s", url.c_str());
  std::vector<BankTransferRecord> records;
  int skipped = 0;
  if (ok) records = ParseTransferFile(answer, &skipped);
  if (skipped)
    Log_Default("SimNewTrader::GetTransferSerial", "%s账户 DepositOrWithdraw.csv 丢弃 不合格=%d行", account.c_str(),
                skipped);
  TradeRspMsg msg;
  msg.strUserId = account;
  msg.rspMsgType = MSG_Qry_BF_Record;
  msg.pData = &records;
  msg.strMsg = "账户出入金查询";
  Deliver(msg);
}
