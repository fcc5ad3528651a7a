// brokerlink-cli: a host program of libbrokerlink.so, built against its
// public header alone. It logs one account in (or N with --multi) and then
// reads one command a line from standard input:
//   order CODE DIR VOL PRICE [TICKS]   DIR 1 open short, 2 close short, 3 open long, 4 close long
//   orders | records | positions | account | messages [CODE] | cancel CODE REPORTNO | logout
// ("positions": code, side, volume, usable, yesterday, today, average price, margin, last price, profit;
// brokerlink-cli quotes ... : quotes.cpp)
// (lines "N command" go to login N of --multi). --work names the work folder
// below the program's folder (default "FutureConfig/").
// Exit status: 0 done; 1 the login failed or a command was refused; 2 usage.
#include <iconv.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "brokerlink/brokerlink.h"
#include "cli.h"

namespace {

namespace bl = BrokerlinkApi;

// The library's GBK texts as UTF-8 for the terminal.
std::string Utf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out(gbk.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char* to = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return gbk;
  out.resize(out.size() - outLeft);
  return out;
}

int Usage(const std::string& why) {
  std::cerr << "brokerlink-cli: " << why << "\n"
            << "usage: brokerlink-cli login --front tcp://HOST:PORT --broker B --user U --password-file F\n"
            << "                            [--multi N] [--timeout SECONDS] [--work FOLDER/] [--type 0|1|2]\n"
            << "       brokerlink-cli quotes --front tcp://HOST:PORT --sub CODE [--count N] [--timeout SECONDS]\n";
  return 2;
}

bool IsFront(const std::string& front) {
  if (front.rfind("tcp://", 0) != 0) return false;
  const size_t colon = front.rfind(':');
  if (colon <= 5 || colon + 1 >= front.size()) return false;
  return front.find_first_not_of("0123456789", colon + 1) == std::string::npos;
}

void PrintOrder(const bl::FutureOrderype& o) {
  std::cout << o.strReportNo << ' ' << o.strCode << ' ' << Utf8(o.strDirection) << ' ' << o.strPrice << ' '
            << o.strOrderVolume << ' ' << o.strTradedVolume << ' ' << o.strSurplusVolume << ' ' << o.strTradeTime
            << ' ' << Utf8(o.strMsg) << "\n";
}

struct Session {
  void* handle = nullptr;  // null: the single form
  std::string user;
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
      sessions.push_back({h, user});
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
