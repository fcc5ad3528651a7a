// The editor server: the code-library server of the strategy editor (the
// suite's port 1450). Every route answers on the editor server's port only.
//
//   POST /api/c/, /api/u/   {user,title,code,description,update_time}: the snippet stored with
//                           the server's time; answers {"update_time": that time}
//   POST /api/d/            {user,title}: the title removed; answers {"result":"ok"}
//   GET  /api/v2/usercode/serveralive/   "yes"
//   POST /api/v2/usercode/getclientmissedids/  {client_ids:[{user,title,update_time}]} or null:
//                           {client_missed_ids:[...]}: titles the server holds newer than the
//                           client, or that the client lacks
//   POST /api/v2/usercode/getclientmisseddata/ {client_missed_data:[{title}]}: one
//                           {title,code,description,update_time} per title the server holds,
//                           in the order asked (a title asked twice answers twice); the user
//                           is the one of the last id list (the request names none)
//   POST /api/v2/usercode/getservermissedids/  as getclientmissedids: {server_missed_ids:[...]}:
//                           titles the client holds newer than the server, or that it lacks
//   POST /api/v2/usercode/setservermisseddata/ {server_missed_data:[{user,title,code,description}]}:
//                           each stored with the server's time; [{title,update_time}]
//   GET  /api/v1/commoncode/  <data>/editor/commoncode.json as stored, else []
//
// The user's snippets are <data>/editor/usercode/<user>.json ({title: {code, description,
// update_time}}), written whole through a temporary file under one lock; a user that is no
// plain name is refused with 400. Times are "YYYY-MM-DD hh:mm:ss" of the servers' clock in
// local time; the later text wins.
//
// Fault switches (tests), on every port:
//   POST /_suitesrv/editor/fault?route=R&status=N  the route R (c, u, d, serveralive,
//        getclientmissedids, getclientmisseddata, getservermissedids, setservermisseddata,
//        commoncode) answers status N (default 503) with the POST's body and does nothing else;
//   POST /_suitesrv/editor/fault?route=R&silent=1[&ms=N]  R gives no answer (holds the request
//        N ms, 20000 by default);
//   POST /_suitesrv/editor/fault?route=R&clear=1   R answers again.
#include <algorithm>
#include <ctime>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/fileio.h"
#include "platform/json.h"
#include "route_faults.h"
#include "server.h"

namespace suitesrv {

namespace {

struct EditorState {
  std::mutex lock;  // the snippet files
  std::shared_ptr<RouteFaults> faults = std::make_shared<RouteFaults>(std::vector<std::string>{
      "c", "u", "d", "serveralive", "getclientmissedids", "getclientmisseddata", "getservermissedids",
      "setservermisseddata", "commoncode"});
  // The user of the last id list: the data request names no user (the client
  // sends titles only), so it answers for the user who just asked for ids.
  std::string lastUser;
};

std::string LocalTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

std::string FileOf(const std::string& user) { return "editor/usercode/" + user + ".json"; }

Json::Value ReadSnippets(Server& s, const std::string& user) {
  std::string text;
  Json::Value all(Json::objectValue);
  if (s.ReadData(FileOf(user), text)) plat::ParseJsonObject(text, all);
  return all;
}

bool WriteSnippets(Server& s, const std::string& user, const Json::Value& all) {
  if (!s.MakeDataFolders("editor/usercode")) return false;
  const std::string path = s.DataPath(FileOf(user));
  return !path.empty() && plat::WriteFileAtomic(path, Compact(all));
}

void Json200(Server& s, httplib::Response& res, const Json::Value& value) {
  s.SendData(res, Compact(value), "application/json; charset=utf-8");
}

void BadRequest(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content(why, "text/plain; charset=utf-8");
}

// The request's JSON body (null allowed); false with a 400 when it does not parse.
bool Body(const Request& req, httplib::Response& res, Json::Value& body) {
  if (!plat::ParseJson(req.body, body)) {
    BadRequest(res, "body is no JSON");
    return false;
  }
  return true;
}

// The user of an id list: the first entry's, "" for a null or empty list.
std::string UserOfIds(const Json::Value& body) {
  if (!body.isObject() || !body["client_ids"].isArray() || body["client_ids"].empty()) return {};
  return body["client_ids"][0]["user"].asString();
}

// Titles that `newer` side holds but the other lacks or holds older.
Json::Value MissedIds(const Json::Value& server, const Json::Value& body, bool clientMisses) {
  std::map<std::string, std::string> client;  // title -> update_time
  if (body.isObject() && body["client_ids"].isArray())
    for (const Json::Value& id : body["client_ids"])
      if (id.isObject()) client[id["title"].asString()] = id["update_time"].asString();
  Json::Value missed(Json::arrayValue);
  if (clientMisses) {
    for (const std::string& title : server.getMemberNames()) {
      const auto it = client.find(title);
      if (it == client.end() || server[title]["update_time"].asString() > it->second) missed.append(title);
    }
  } else {
    for (const auto& [title, time] : client)
      if (!server.isMember(title) || time > server[title]["update_time"].asString()) missed.append(title);
  }
  return missed;
}

}  // namespace

void AddEditorRoutes(Server& server) {
  auto state = std::make_shared<EditorState>();

  // c and u: one snippet stored with the server's time.
  for (const char* route : {"c", "u"}) {
    const std::string name = route;
    server.Post(kEditor, "/api/" + name + "/", [state, name](Server& s, const Request& req, httplib::Response& res) {
      if (state->faults->Answer(name, res)) return;
      Json::Value body;
      if (!Body(req, res, body)) return;
      const std::string user = body["user"].asString();
      const std::string title = body["title"].asString();
      if (!IsSafeName(user) || title.empty()) return BadRequest(res, "no user or title");
      const std::string now = LocalTime(s.Now());
      {
        std::lock_guard lock(state->lock);
        Json::Value all = ReadSnippets(s, user);
        Json::Value& one = all[title];
        one["code"] = body["code"].asString();
        one["description"] = body["description"].asString();
        one["update_time"] = now;
        if (!WriteSnippets(s, user, all)) throw std::runtime_error("snippets not written");
      }
      Json::Value reply;
      reply["update_time"] = now;
      Json200(s, res, reply);
    });
  }
  server.Post(kEditor, "/api/d/", [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("d", res)) return;
    Json::Value body;
    if (!Body(req, res, body)) return;
    const std::string user = body["user"].asString();
    if (!IsSafeName(user)) return BadRequest(res, "no user");
    {
      std::lock_guard lock(state->lock);
      Json::Value all = ReadSnippets(s, user);
      all.removeMember(body["title"].asString());
      if (!WriteSnippets(s, user, all)) throw std::runtime_error("snippets not written");
    }
    Json::Value reply;
    reply["result"] = "ok";
    Json200(s, res, reply);
  });
  server.Get(kEditor, "/api/v2/usercode/serveralive/", [state](Server&, const Request&, httplib::Response& res) {
    if (state->faults->Answer("serveralive", res)) return;
    res.set_content("yes", "text/plain; charset=utf-8");
  });
  for (const bool clientMisses : {true, false}) {
    const std::string route = clientMisses ? "getclientmissedids" : "getservermissedids";
    const std::string member = clientMisses ? "client_missed_ids" : "server_missed_ids";
    server.Post(kEditor, "/api/v2/usercode/" + route + "/",
                [state, route, member, clientMisses](Server& s, const Request& req, httplib::Response& res) {
                  Json::Value body;
                  if (!Body(req, res, body)) return;
                  // The user comes with the ids; an empty list names nobody: the last one's.
                  std::string user;
                  {
                    std::lock_guard lock(state->lock);
                    user = UserOfIds(body);
                    if (user.empty()) user = state->lastUser;
                    state->lastUser = user;
                  }
                  if (state->faults->Answer(route, res)) return;
                  Json::Value server(Json::objectValue);
                  {
                    std::lock_guard lock(state->lock);
                    if (IsSafeName(user)) server = ReadSnippets(s, user);
                  }
                  Json::Value reply;
                  reply[member] = MissedIds(server, body, clientMisses);
                  Json200(s, res, reply);
                });
  }
  server.Post(kEditor, "/api/v2/usercode/getclientmisseddata/",
              [state](Server& s, const Request& req, httplib::Response& res) {
                if (state->faults->Answer("getclientmisseddata", res)) return;
                Json::Value body;
                if (!Body(req, res, body)) return;
                Json::Value all(Json::objectValue);
                {
                  std::lock_guard lock(state->lock);
                  if (IsSafeName(state->lastUser)) all = ReadSnippets(s, state->lastUser);
                }
                Json::Value reply(Json::arrayValue);
                if (body.isObject() && body["client_missed_data"].isArray())
                  for (const Json::Value& asked : body["client_missed_data"]) {
                    const std::string title = asked["title"].asString();
                    if (!all.isMember(title)) continue;
                    Json::Value one = all[title];
                    one["title"] = title;
                    reply.append(one);
                  }
                Json200(s, res, reply);
              });
  server.Post(kEditor, "/api/v2/usercode/setservermisseddata/",
              [state](Server& s, const Request& req, httplib::Response& res) {
                if (state->faults->Answer("setservermisseddata", res)) return;
                Json::Value body;
                if (!Body(req, res, body)) return;
                Json::Value reply(Json::arrayValue);
                if (!body.isObject() || !body["server_missed_data"].isArray()) return Json200(s, res, reply);
                const std::string now = LocalTime(s.Now());
                std::lock_guard lock(state->lock);
                std::map<std::string, Json::Value> byUser;
                for (const Json::Value& one : body["server_missed_data"]) {
                  const std::string user = one["user"].asString();
                  const std::string title = one["title"].asString();
                  if (!IsSafeName(user) || title.empty()) continue;
                  if (!byUser.count(user)) byUser[user] = ReadSnippets(s, user);
                  Json::Value& stored = byUser[user][title];
                  stored["code"] = one["code"].asString();
                  stored["description"] = one["description"].asString();
                  stored["update_time"] = now;
                  Json::Value answered;
                  answered["title"] = title;
                  answered["update_time"] = now;
                  reply.append(answered);
                }
                for (const auto& [user, all] : byUser)
                  if (!WriteSnippets(s, user, all)) throw std::runtime_error("snippets not written");
                Json200(s, res, reply);
              });
  server.Get(kEditor, "/api/v1/commoncode/", [state](Server& s, const Request&, httplib::Response& res) {
    if (state->faults->Answer("commoncode", res)) return;
    std::string body;
    if (!s.ReadData("editor/commoncode.json", body)) body = "[]";
    s.SendData(res, std::move(body), "application/json; charset=utf-8");
  });

  AddFaultSwitchRoute(server, "/_suitesrv/editor/fault", state->faults);
}

}  // namespace suitesrv
