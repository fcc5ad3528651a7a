// The market-radar server: the events of the last moments.
//   GET /market/get_leida_info?startTime=<seconds since 1970>
//       <data>/radar/leida_info.json as stored (UTF-8, {"data_list": ["f|code|exchange|event", ...]});
//       {"data_list":[]} without one; 400 when startTime is not a whole number.
// The quote server's load, on the history-data server's port (the quote
// servers of the server list stand on those hosts):
//   GET /market/get_push_server_clients?userid=<id>&token=<token>
//       <data>/market/push_server_clients.json as stored ({"client_num": n,
//       "max_client_num": m}); {"client_num":0,"max_client_num":0} without one.
#include "server.h"

namespace suitesrv {

void AddRadarRoutes(Server& server) {
  server.Get(kRadar, "/market/get_leida_info", [](Server& s, const Request& req, httplib::Response& res) {
    const std::string start = req.http.get_param_value("startTime");
    if (start.empty() || start.size() > 12 || start.find_first_not_of("0123456789") != std::string::npos) {
      res.status = 400;
      res.set_content("startTime is not a whole number of seconds", "text/plain; charset=utf-8");
      return;
    }
    std::string body;
    if (!s.ReadData("radar/leida_info.json", body)) body = "{\"data_list\":[]}";
    s.SendData(res, std::move(body), "application/json; charset=utf-8");
  });
  server.Get(kHistory, "/market/get_push_server_clients", [](Server& s, const Request&, httplib::Response& res) {
    std::string body;
    if (!s.ReadData("market/push_server_clients.json", body)) body = "{\"client_num\":0,\"max_client_num\":0}";
    s.SendData(res, std::move(body), "application/json; charset=utf-8");
  });
}

}  // namespace suitesrv
