// The business web server's user requests: the broker account a user is
// bound to, strategy order and trade reports, and the user flag, served from
// <data>/md/user/.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "server.h"

namespace suitesrv {
namespace {

// A text file of the data folder as a plain reply; `fallback` when it is missing.
void ServeText(Server& server, const std::string& relative, const std::string& fallback, httplib::Response& res) {
  std::string body;
  if (!server.ReadData(relative, body)) body = fallback;
  server.SendData(res, std::move(body), "text/plain");
}

// "appKey=<user>": md/user/<user>/firmLogin.txt ("<server>|<account>|<flag>"),
// an empty reply for a user without a binding.
// md/user/<user>/firmLogin.delay (milliseconds, at most 30000) holds the
// answer back that long: a slow business server.
void FirmLogin(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.get_param_value("appKey");
  if (!IsSafeName(user)) return ServeText(server, "", "", res);
  std::string delay;
  if (server.ReadData("md/user/" + user + "/firmLogin.delay", delay)) {
    const long ms = std::strtol(delay.c_str(), nullptr, 10);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 30000L)));
  }
  ServeText(server, "md/user/" + user + "/firmLogin.txt", "", res);
}

// The copy-trading program's account records, "appKey=<user>|2|<count>"
// (trades) and "appkey=<user>|<type>" (3 orders, 1 strategies, 4 money
// curve): md/user/<user>/getorder.json and md/user/<user>/GetOrderMa_<type>.json
// as stored, else {"data":[]}.
void UserRecords(Server& server, const std::string& key, const std::string& file, httplib::Response& res) {
  const std::vector<std::string> fields = SplitAppKey(key);
  const std::string empty = R"({"data":[]})";
  if (fields.size() < 2 || !IsSafeName(fields[0]) || !IsSafeName(fields[1])) return ServeText(server, "", empty, res);
  ServeText(server, "md/user/" + fields[0] + "/" + (file.empty() ? "GetOrderMa_" + fields[1] + ".json" : file),
            empty, res);
}

// Reports answer md/user/report.txt, "0" (stored) without one.
void Report(Server& server, const Request&, httplib::Response& res) {
  ServeText(server, "md/user/report.txt", "0", res);
}

// "AppKey=<user>": the user's risk settings md/user/<user>/ControlLine.json as
// stored; "null" for a user without settings.
void ControlLine(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.get_param_value("AppKey");
  if (!IsSafeName(user)) return ServeText(server, "", "null", res);
  ServeText(server, "md/user/" + user + "/ControlLine.json", "null", res);
}

// "AppKey=<user>": the user's time text md/user/<user>/usertime.txt, else the
// shared md/user/usertime.txt, else an empty reply (the menu bar shows it as it is).
void UserTime(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.get_param_value("AppKey");
  std::string body;
  if (IsSafeName(user) && server.ReadData("md/user/" + user + "/usertime.txt", body))
    return server.SendData(res, std::move(body), "text/plain");
  ServeText(server, "md/user/usertime.txt", "", res);
}

}  // namespace

void AddUserRoutes(Server& server) {
  server.Get(kWeb, "/login/firmLogin.ashx", FirmLogin);
  server.Get(kWeb, "/trade/getorder.ashx", [](Server& s, const Request& req, httplib::Response& res) {
    UserRecords(s, req.http.get_param_value("appKey"), "getorder.json", res);
  });
  server.Get(kWeb, "/trade/GetOrderMa.ashx", [](Server& s, const Request& req, httplib::Response& res) {
    UserRecords(s, req.http.get_param_value("appkey"), "", res);
  });
  // The account web service's list of platform accounts: md/DomainlistB.json
  // as stored, else {"List":[]}.
  server.Get(kWeb, "/Domain/DomainlistB.ashx", [](Server& s, const Request&, httplib::Response& res) {
    std::string body;
    if (!s.ReadData("md/DomainlistB.json", body)) body = R"({"List":[]})";
    s.SendData(res, std::move(body), "application/json");
  });
  server.Get(kWeb, "/User/ControlLine.ashx", ControlLine);
  server.Get(kWeb, "/User/GetUserTime.ashx", UserTime);
  for (const char* path : {"/Settlement/userwin.ashx", "/trade/UpdateOrderMA.ashx",
                           "/Trade/RecOrder.ashx", "/trade/ModifyOrderMA.ashx", "/trade/DelOrderMA.ashx"})
    server.Get(kWeb, path, Report);
  server.Get(kWeb, "/user/UserFag.ashx", [](Server& s, const Request&, httplib::Response& res) {
    ServeText(s, "md/user/userfag.txt", "0", res);
  });
  // The system password change "AppKey=<user>|<old>|<new> ": "0" unless three
  // fields, else <data>/md/user/changeloginpass.txt ("1" without one).
  server.Get(kWeb, "/user/ChangeLoginPass.ashx", [](Server& s, const Request& req, httplib::Response& res) {
    std::string key = req.http.get_param_value("AppKey");
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (SplitAppKey(key).size() != 3) return ServeText(s, "", "0", res);
    ServeText(s, "md/user/changeloginpass.txt", "1", res);
  });
}

}  // namespace suitesrv
