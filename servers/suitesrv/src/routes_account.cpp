// Account services: the login-information service of the business web server
// ("/Login/reclogininfoB.ashx") and the server time of the history-data
// server ("/market/get_server_current_time").
//
// A login report "appKey=<user>|<kind>|<adapter>|<type>|1|<version>|<random>"
// is answered with <data>/md/user/<user>/logininfo.json as it is stored (tests put
// refusals, run statuses or broken replies there), else {"login":1,"runstatus":1}.
// The time is the server's clock in seconds since 1970, or the text of
// <data>/md/override/get_server_current_time.json.
#include <ctime>
#include <string>

#include "server.h"

namespace suitesrv {
namespace {

void LoginInformation(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 7 || fields[0].empty()) {
    res.status = 400;
    return res.set_content("bad appKey", "text/plain");
  }
  std::string reply;
  if (!IsSafeName(fields[0]) || !server.ReadData("md/user/" + fields[0] + "/logininfo.json", reply))
    reply = R"({"login":1,"runstatus":1})";
  res.set_content(reply, "application/json");
}

void ServerTime(Server& server, const Request&, httplib::Response& res) {
  if (server.SendOverride("get_server_current_time", res, "text/plain")) return;
  res.set_content(std::to_string(static_cast<long long>(std::time(nullptr))), "text/plain");
}

}  // namespace

void AddAccountRoutes(Server& server) {
  server.Get(kWeb, "/Login/reclogininfoB.ashx", LoginInformation);
  server.Get(kHistory, "/market/get_server_current_time", ServerTime);
}

}  // namespace suitesrv
