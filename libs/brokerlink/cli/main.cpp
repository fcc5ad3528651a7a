// brokerlink-cli: a host program of libbrokerlink.so, built against its
// public header alone. It logs one account in (or N with --multi) and then
// reads one command a line from standard input:
//   order CODE DIR VOL PRICE [TICKS]   DIR 1 open short, 2 close short, 3 open long, 4 close long
//   orders | records | positions | account | messages [CODE] | cancel CODE REPORTNO | logout
//   spread NAME DIR VOL PRICE1 PRICE2 [PRICE3] [ticks=N] [key=POSITIONKEY] [price=SPREAD]
//          NAME "SPD a&b" (quoted when it has a blank) or a&b&c; DIR of the combination
//   spreads | spread-positions | spread-cancel KEY [MODE]   MODE 1 cancel, 2 close the fills first
//   refresh (the need-refresh flag) | bank KIND [AMOUNT] (--multi only; bank_path.h)
// ("positions": code, side, volume, usable, yesterday, today, average price, margin, last price, profit;
// brokerlink-cli quotes ... : quotes.cpp)
// (lines "N command" go to login N of --multi). --work names the work folder
// below the program's folder (default "FutureConfig/").
// Exit status: 0 done; 1 the login failed or a command was refused; 2 usage.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bank_path.h"
#include "brokerlink/brokerlink.h"
#include "cli.h"

namespace {

namespace bl = BrokerlinkApi;

using brokerlink_cli::IsFront;
using brokerlink_cli::Utf8;

int Usage(const std::string& why) {
  std::cerr << "brokerlink-cli: " << why << "\n"
            << "usage: brokerlink-cli login --front tcp://HOST:PORT --broker B --user U --password-file F\n"
            << "                            [--multi N] [--timeout SECONDS] [--work FOLDER/] [--type 0|1|2]\n"
            << "                            [--bank-password-file F] [--fund-password-file F]\n"
            << "                            [--old-password-file F] [--new-password-file F]\n"
            << "       brokerlink-cli quotes --front tcp://HOST:PORT --sub CODE [--count N] [--timeout SECONDS]\n";
  return 2;
}


void PrintOrder(const bl::FutureOrderype& o) {
  std::cout << o.strReportNo << ' ' << o.strCode << ' ' << Utf8(o.strDirection) << ' ' << o.strPrice << ' '
            << o.strOrderVolume << ' ' << o.strTradedVolume << ' ' << o.strSurplusVolume << ' ' << o.strTradeTime
            << ' ' << Utf8(o.strMsg) << "\n";
}

// The next word, or a text in double quotes ("SPD a&b"); empty at the end.
std::string NextField(std::istringstream& in) {
  in >> std::ws;
  if (in.peek() != '"') {
    std::string word;
    in >> word;
    return word;
  }
  in.get();
  std::string text;
  std::getline(in, text, '"');
  return text;
}

int Answer(bl::TradeErrorType e) {
  std::cout << e << (e == bl::TRADE_ERROR_NONE ? "" : " " + Utf8(bl::GetTradeError(e))) << "\n";
  return e == bl::TRADE_ERROR_NONE ? 0 : 1;
}

// spread NAME DIR VOL PRICE1 PRICE2 [PRICE3] [ticks=N] [key=K] [price=P]
int SendSpread(void* h, std::istringstream& in) {
  bl::CustomOrderType order;
  order.strSpreadCode = NextField(in);
  std::vector<std::string> legs;
  if (!order.strSpreadCode.empty() && !bl::SplitSpreadInstrumentToSingle(order.strSpreadCode, legs)) {
    std::cout << "spread: \"" << order.strSpreadCode << "\" names " << legs.size()
              << " leg(s); a combination has 2 or 3 legs joined by &, e.g. \"SPD rb2505&rb2510\"\n";
    return 1;
  }
  long volume = -1;
  in >> order.nDirection >> volume;
  std::vector<double> prices;
  bool bad = false;
  std::string word;
  while (in >> word) {
    if (word.rfind("ticks=", 0) == 0) {
      order.nPriceTicks = std::atoi(word.c_str() + 6);
    } else if (word.rfind("key=", 0) == 0) {
      order.strOpenKey = word.substr(4);
    } else if (word.rfind("price=", 0) == 0) {
      order.dSpreadPrice = std::atof(word.c_str() + 6);
    } else {
      char* end = nullptr;
      const double price = std::strtod(word.c_str(), &end);
      if (end == word.c_str() || *end != '\0') bad = true;
      prices.push_back(price);
    }
  }
  const size_t needed = legs.empty() ? 2 : legs.size();
  if (bad || volume < 0 || volume > 1000000 || prices.size() != needed) {
    std::cout << "spread NAME DIR VOL PRICE1 PRICE2 [PRICE3] [ticks=N] [key=POSITIONKEY] [price=SPREAD]"
              << " (one price a leg)\n";
    return 1;
  }
  order.nVolume = static_cast<int>(volume);
  if (!legs.empty()) {
    order.strLeg1Code = legs[0];
    order.strLeg2Code = legs[1];
    if (legs.size() == 3) order.strLeg3Code = legs[2];
  }
  order.dLeg1Price = prices[0];
  order.dLeg2Price = prices[1];
  if (prices.size() == 3) order.dLeg3Price = prices[2];
  return Answer(h ? bl::SendCustomArbitrageOrder(h, order) : bl::SendCustomArbitrageOrder(order));
}

struct Session {
  void* handle = nullptr;  // null: the single form
  std::string user;
  const CliBankPasswords* bank = nullptr;
};

int Run(const Session& s, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word.empty()) return 0;
  void* h = s.handle;
  if (word == "order") {
    std::string code;
    int direction = 0;
    long volume = -1;
    double price = 0;
    unsigned ticks = 0;
    in >> code >> direction >> volume >> price;
    if (!in || volume < 0 || volume > 1000000) {
      std::cout << "order CODE DIR VOL PRICE [TICKS]\n";
      return 1;
    }
    in >> ticks;
    const auto dir = static_cast<bl::DirectionType>(direction);
    const bl::TradeErrorType e = h ? bl::SendOrder(h, code, dir, price, static_cast<unsigned>(volume), ticks)
                                   : bl::SendOrder(code, dir, price, static_cast<unsigned>(volume), ticks);
    std::cout << e << (e == bl::TRADE_ERROR_NONE ? "" : " " + Utf8(bl::GetTradeError(e))) << "\n";
    return e == bl::TRADE_ERROR_NONE ? 0 : 1;
  }
  if (word == "cancel") {
    std::string code, reportNo;
    in >> code >> reportNo;
    const bl::TradeErrorType e = h ? bl::OrderCancel(h, code, reportNo) : bl::OrderCancel(code, reportNo);
    std::cout << e << (e == bl::TRADE_ERROR_NONE ? "" : " " + Utf8(bl::GetTradeError(e))) << "\n";
    return e == bl::TRADE_ERROR_NONE ? 0 : 1;
  }
  if (word == "orders") {
    std::vector<bl::FutureOrderype> list;
    if (!(h ? bl::GetOrderData(h, list) : bl::GetOrderData(list))) return 1;
    std::cout << "orders " << list.size() << "\n";
    for (const auto& o : list) PrintOrder(o);
    return 0;
  }
  if (word == "records") {
    std::vector<bl::FutureOrderRecordype> list;
    if (h || !bl::GetOrderRecordData(list)) {
      std::cout << "records: the single login only\n";
      return 1;
    }
    std::cout << "records " << list.size() << "\n";
    for (const auto& r : list) {
      PrintOrder({r.strCode, r.strName, r.strDirection, r.strPrice, r.strOrderVolume, r.strTradedVolume,
                  r.strSurplusVolume, r.strReportNo, r.strTradeTime, r.strMsg});
    }
    return 0;
  }
  if (word == "positions") {
    std::vector<bl::FuturePositionStatisticsType> list;
    if (!(h ? bl::GetPositionStatisticsData(h, list) : bl::GetPositionStatisticsData(list))) return 1;
    std::cout << "positions " << list.size() << "\n";
    for (const auto& p : list) {
      std::cout << p.strCode << ' ' << Utf8(p.strSide) << ' ' << p.strVolume << ' ' << p.strUsableVolume << ' '
                << p.strYesterdayVolume << ' ' << p.strTodayVolume << ' ' << p.strPositionAvgPrice << ' '
                << p.strMargin << ' ' << p.strLastPrice << ' ' << p.strPositionProfit << "\n";
    }
    return 0;
  }
  if (word == "account") {
    bl::FutureAccountType a;
    if (!(h ? bl::GetAccount(h, a) : bl::GetAccount(a))) {
      std::cout << "account: " << Utf8(bl::GetTradeError(bl::TRADE_ERROR_NOT_LOGGED_IN)) << "\n";
      return 1;
    }
    std::cout << "account " << a.strAccountId << " available " << a.strAvailable << " margin " << a.strCurrMargin
              << " commission " << a.strCommission << " static " << a.strStaticEquity << " dynamic "
              << a.strDynamicEquity << " " << Utf8(a.strStatus) << "\n";
    return 0;
  }
  if (word == "messages") {
    std::string code;
    in >> code;
    std::string text, second;
    if (code.empty()) {
      h ? bl::GetTradeMsg(h, text) : bl::GetTradeMsg(text);
    } else {
      h ? bl::GetInstrumentTradeMsg(h, code, text, second) : bl::GetInstrumentTradeMsg(code, text, second);
    }
    std::cout << Utf8(text);
    return 0;
  }
  if (word == "spread") return SendSpread(h, in);
  if (word == "refresh") {
    std::cout << "refresh " << (h ? bl::GetNeedRefreshTradeData(h) : bl::GetNeedRefreshTradeData()) << "\n";
    return 0;
  }
  if (word == "bank") {
    std::string kind;
    double amount = 0;
    in >> kind >> amount;
    if (!h || !s.bank) {
      std::cout << "bank: the --multi logins only\n";
      return 1;
    }
    return Cli_Bank(h, kind, amount, *s.bank);
  }
  if (word == "spreads" || word == "spread-positions" || word == "spread-cancel") {
    if (h) {
      std::cout << word << ": the single login only\n";
      return 1;
    }
  }
  if (word == "spreads") {
    std::vector<bl::FutureSpreadEntrustDataType> list;
    bl::GetSpreadEntrustData(list);  // answers false also with rows: the list tells
    std::cout << "spreads " << list.size() << "\n";
    for (const auto& r : list) {
      std::cout << r.strKey << " \"" << r.strSpreadCode << "\" " << Utf8(r.strDirection) << ' ' << r.strPrice << ' '
                << r.strVolume << ' ' << r.strTradedVolume << ' ' << Utf8(r.strOrder1State) << ' '
                << Utf8(r.strOrder2State) << ' ' << Utf8(r.strOrder3State) << ' ' << r.strTime << ' '
                << Utf8(r.strRemark) << "\n";
    }
    return 0;
  }
  if (word == "spread-positions") {
    std::vector<bl::FutureSpreadPositionDataType> list;
    bl::GetSpreadPositionData(list);
    std::cout << "spread-positions " << list.size() << "\n";
    for (const auto& p : list) {
      std::cout << p.strKey << " \"" << p.strSpreadCode << "\" " << Utf8(p.strDirection) << ' ' << p.strVolume << ' '
                << p.strUsableVolume << ' ' << p.strSpreadPrice << ' ' << p.strProfit << ' ' << Utf8(p.strLegs)
                << ' ' << p.strTime << ' ' << Utf8(p.strRemark) << "\n";
    }
    return 0;
  }
  if (word == "spread-cancel") {
    std::string key, mode;
    in >> key >> mode;
    const int m = mode.empty() ? bl::ARBITRAGE_CANCEL_ONLY : std::atoi(mode.c_str());
    return Answer(bl::SpreadOrderCancel(key, static_cast<bl::ArbitrageMode>(m)));
  }
  if (word == "logout") {
    h ? bl::LogOut(h) : bl::LogOut();
    std::cout << "logged out\n";
    return 0;
  }
  std::cout << "unknown command " << word << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "quotes") return brokerlink_cli::RunQuotes(args);
  if (args.empty() || args[0] != "login") return Usage("the first word is login or quotes");
  std::string front, broker, user, passwordFile, work;
  std::string bankFiles[4];
  int multi = 0;
  int timeout = 30;
  int loginType = 0;  // 0 CTP, 1 Sharp Point, 2 cloud account (the front is the MQTT broker)
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--front") front = v;
    else if (a == "--broker") broker = v;
    else if (a == "--user") user = v;
    else if (a == "--password-file") passwordFile = v;
    else if (a == "--multi") multi = std::atoi(v.c_str());
    else if (a == "--timeout") timeout = std::atoi(v.c_str());
    else if (a == "--work") work = v;
    else if (a == "--bank-password-file") bankFiles[0] = v;
    else if (a == "--fund-password-file") bankFiles[1] = v;
    else if (a == "--old-password-file") bankFiles[2] = v;
    else if (a == "--new-password-file") bankFiles[3] = v;
    else if (a == "--type") loginType = std::atoi(v.c_str());
    else return Usage("unknown option " + a);
  }
  if (front.empty() || broker.empty() || user.empty() || passwordFile.empty()) {
    return Usage("--front, --broker, --user and --password-file are needed");
  }
  if (!IsFront(front)) return Usage("the front must be tcp://HOST:PORT, not " + front);
  if (multi < 0 || multi > 16 || timeout < 1 || timeout > 3600) return Usage("--multi 1-16, --timeout 1-3600");
  if (loginType < 0 || loginType > 2) return Usage("--type 0 (CTP), 1 (Sharp Point) or 2 (cloud account)");
  std::string password;
  {
    std::ifstream in(passwordFile);
    if (!in || !std::getline(in, password) || password.empty()) return Usage("no password in " + passwordFile);
  }
  CliBankPasswords bank;
  std::string* bankTexts[4] = {&bank.bank, &bank.fund, &bank.oldPassword, &bank.newPassword};
  for (int i = 0; i < 4; ++i) {
    if (bankFiles[i].empty()) continue;
    std::ifstream in(bankFiles[i]);
    if (!in || !std::getline(in, *bankTexts[i]) || bankTexts[i]->empty()) {
      return Usage("no password in " + bankFiles[i]);
    }
  }
  if (!bl::InitTradeApi(work)) {
    std::cerr << "brokerlink-cli: the work folder cannot be made beside the program\n";
    return 1;
  }
  bl::TradeLoginType login;
  login.strFront = front;
  login.strBrokerId = broker;
  login.strUserId = user;
  login.strPassword = password;
  login.nLoginType = loginType;
  std::fill(password.begin(), password.end(), '\0');
  std::vector<Session> sessions;
  if (multi == 0) {
    if (!bl::LoginCtp(login)) {
      std::cerr << "brokerlink-cli: login refused (user name)\n";
      return 1;
    }
    sessions.push_back({nullptr, user});
  } else {
    // --multi N: N logins of the account through the multi-user forms.
    for (int i = 0; i < multi; ++i) {
      void* h = bl::LoginCtpMultiuser(login);
      if (!h) return 1;
      sessions.push_back({h, user, &bank});
    }
  }
  std::fill(login.strPassword.begin(), login.strPassword.end(), '\0');
  const auto status = [&](const Session& s) { return s.handle ? bl::GetLoginStatus(s.handle) : bl::GetLoginStatus(); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
  for (const Session& s : sessions) {
    while (status(s) == bl::RESPONSE_LOGGING_IN && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string text;
    s.handle ? bl::GetTradeMsg(s.handle, text) : bl::GetTradeMsg(text);
    if (status(s) != bl::RESPONSE_READY) {
      const std::string first = text.substr(0, text.find("\r\n"));
      std::cerr << "brokerlink-cli: " << (first.empty() ? "no answer from the front" : Utf8(first)) << "\n";
      bl::ReleaseTradeApi();
      return 1;
    }
  }
  std::cout << "logged in " << sessions.size() << "\n" << std::flush;
  int rc = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    // "N command" sends the command to session N of --multi.
    size_t index = 0;
    if (!line.empty() && line[0] >= '0' && line[0] <= '9' && multi > 0) {
      index = static_cast<size_t>(std::atoi(line.c_str()));
      line = line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1);
      if (index >= sessions.size()) {
        std::cout << "no session " << index << "\n";
        rc = 1;
        continue;
      }
    }
    if (Run(sessions[index], line) != 0) rc = 1;
    std::cout << std::flush;
  }
  bl::ReleaseTradeApi();
  return rc;
}
