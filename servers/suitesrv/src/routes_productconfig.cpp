// The configuration server's per-user product configuration (the suite's
// port 2000):
//   /get_user_product_config/uid=U&config_name=N&product_name=P
//       md/productconfig/<U>/<N>.json as stored; {} without one
#include <map>
#include <string>
#include <utility>

#include "server.h"

namespace suitesrv {
namespace {

constexpr const char* kProductConfigPrefix = "/get_user_product_config/";

void UserProductConfig(Server& server, const Request& req, httplib::Response& res) {
  auto values = PathFields(req.http.path.substr(std::string(kProductConfigPrefix).size()));
  const std::string& user = values["uid"];
  const std::string& name = values["config_name"];
  std::string body;
  if (!IsSafeName(user) || !IsSafeName(name) ||
      !server.ReadData("md/productconfig/" + user + "/" + name + ".json", body))
    body = "{}";
  server.SendData(res, std::move(body), "application/json");
}

}  // namespace

void AddProductConfigRoutes(Server& server) {
  server.GetPrefix(kProductConfig, kProductConfigPrefix, UserProductConfig);
}

}  // namespace suitesrv
