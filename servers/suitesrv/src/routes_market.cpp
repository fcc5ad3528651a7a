// The business web server's contract data: contract file, update-time list,
// contract period files, holidays and one-year contracts, fee schedules and
// the account summary, served from <data>/md/ (written by mdgen).
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "server.h"
#include "platform/json.h"

namespace suitesrv {
namespace {

void ServeData(Server& server, const std::string& relative, httplib::Response& res) {
  std::string body;
  if (!server.ReadData(relative, body)) return server.NotFound(res);
  server.SendData(res, std::move(body), "application/json");
}

// "AppKey=<name>|<market type>": a product's file, "ZL" the main-contract
// periods; a contract code gets its own period under the name asked.
void ContractDays(Server& server, const Request& req, httplib::Response& res) {
  if (req.http.get_param_value("hy") == "OneYearGoods") return ServeData(server, "md/OneYearGoods.json", res);
  const auto fields = SplitAppKey(req.http.get_param_value("AppKey"));
  const std::string name = fields.front();
  if (!IsSafeName(name)) return server.NotFound(res);
  if (name == "ZL") return ServeData(server, "md/code/allzl.json", res);
  std::string body;
  if (server.ReadData("md/code/" + name + ".json", body))
    return server.SendData(res, std::move(body), "application/json");
  // A contract code: its period from its product's file.
  size_t digits = 0;
  while (digits < name.size() && !(name[digits] >= '0' && name[digits] <= '9')) ++digits;
  Json::Value reply;
  reply["alldata"] = Json::Value(Json::arrayValue);
  Json::Value product;
  std::string text;
  if (digits < name.size() && server.ReadData("md/code/" + name.substr(0, digits) + ".json", text) &&
      plat::ParseJsonObject(text, product) && product["alldata"].isArray()) {
    Json::Value item;
    item["prefix"] = name;
    item["data"] = Json::Value(Json::arrayValue);
    for (const auto& group : product["alldata"])
      if (group.isObject() && group["data"].isArray())
        for (const auto& p : group["data"])
          if (p.isObject() && p["hy"].isString() && p["hy"].asString() == name) item["data"].append(p);
    reply["alldata"].append(item);
  }
  server.SendData(res, Compact(reply), "application/json");
}

// "appKey=<user>|<product>": the product's schedule from md/fee/<product>.json;
// a product without one gets an empty "ALLData".
void FeeSchedule(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  std::string body;
  if (fields.size() == 2 && IsSafeName(fields[1]) && server.ReadData("md/fee/" + fields[1] + ".json", body))
    return server.SendData(res, std::move(body), "application/json");
  server.SendData(res, "{\"ALLData\":{}}", "application/json");
}

// "appKey=<user>": the summary of md/UserAmount.json; no user, no summary.
void AccountSummary(Server& server, const Request& req, httplib::Response& res) {
  if (req.http.get_param_value("appKey").empty())
    return server.SendData(res, "{\"ALLData\":{}}", "application/json");
  ServeData(server, "md/UserAmount.json", res);
}

}  // namespace

void AddMarketRoutes(Server& server) {
  server.Get(kWeb, "/hy/RecGoods.ashx", [](Server& s, const Request&, httplib::Response& res) {
    ServeData(s, "md/Instrument.json", res);
  });
  server.Get(kWeb, "/GetUpdateTimeList.ashx", [](Server& s, const Request&, httplib::Response& res) {
    ServeData(s, "md/FileUpdateTime.json", res);
  });
  // The whole holiday table whatever range "t" asks for.
  server.Get(kWeb, "/hy/RecWorkList.ashx", [](Server& s, const Request&, httplib::Response& res) {
    ServeData(s, "md/holiday.json", res);
  });
  server.Get(kWeb, "/hy/RecContractDay.ashx", ContractDays);
  server.Get(kWeb, "/hy/recfee.ashx", FeeSchedule);
  server.Get(kWeb, "/Settlement/UserAmount.ashx", AccountSummary);
}

}  // namespace suitesrv
