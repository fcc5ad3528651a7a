// The business web server's notices per user, served from
// <data>/md/notice/<user>.json (the list as the message centre reads it:
// {"ALLData": [{"title", "status", "id", "createtime", "level"}, ...]}) and
// <data>/md/notice/<user>/<id>.html (a notice's page).
#include <json/json.h>

#include "server.h"

namespace suitesrv {
namespace {

std::string UserOf(const Request& req) { return req.http.get_param_value("appKey"); }

std::string ListOf(Server& server, const std::string& user) {
  std::string body;
  if (!IsSafeName(user) || !server.ReadData("md/notice/" + user + ".json", body)) return {};
  return body;
}

// The number of the user's notices ("0" without any).
void Rows(Server& server, const Request& req, httplib::Response& res) {
  const std::string list = ListOf(server, UserOf(req));
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  int count = 0;
  if (!list.empty() && reader->parse(list.data(), list.data() + list.size(), &root, &errors) && root.isObject() &&
      root["ALLData"].isArray())
    count = static_cast<int>(root["ALLData"].size());
  server.SendData(res, std::to_string(count), "text/plain");
}

// The user's notices as stored ({"ALLData": []} without any).
void List(Server& server, const Request& req, httplib::Response& res) {
  std::string list = ListOf(server, UserOf(req));
  if (list.empty()) list = R"({"ALLData": []})";
  server.SendData(res, std::move(list), "application/json");
}

// "appKey=<user>|<id>": the notice's page.
void Page(Server& server, const Request& req, httplib::Response& res) {
  const std::string key = UserOf(req);
  const auto bar = key.find('|');
  const std::string user = key.substr(0, bar);
  const std::string id = bar == std::string::npos ? std::string() : key.substr(bar + 1);
  std::string body;
  if (!IsSafeName(user) || !IsSafeName(id) || !server.ReadData("md/notice/" + user + "/" + id + ".html", body))
    return server.NotFound(res);
  server.SendData(res, std::move(body), "text/html");
}

}  // namespace

void AddNoticeRoutes(Server& server) {
  server.Get(kWeb, "/Notice/GetNoticeRows.ashx", Rows);
  server.Get(kWeb, "/Notice/GetNotice.ashx", List);
  server.Get(kWeb, "/Notice/infoE.aspx", Page);
}

}  // namespace suitesrv
