// The cloud strategy store of the editor server (the suite's port 1450): the
// source texts of the users' strategies with a version per upload. Every
// route answers on the editor server's port only.
//
//   GET  /api/v1/cloudpolicy/?param=title&&user=<id>&&format=json
//        [{id,title}] of the user's strategies in the order they were made (the
//        doubled "&&" and empty parameters are taken as they come)
//   POST /api/v1/cloudpolicy/c/   {user,title,content,origin_id}: origin_id 0 makes a
//        strategy (or adds a version to the user's strategy of that title), an id
//        adds a version to that strategy; answers {id, version_id, update_time}
//   POST /api/v1/cloudpolicy/r/?format=json   {id, lasted:true}: {id,title,content} of
//        the newest version of the strategy (id a strategy's or a version's);
//        {id} or {id:"n"}: that record: a strategy's newest version, or the version
//   POST /api/v1/cloudpolicy/his/?format=json {id}: [{id,update_time}], oldest first
//   POST /api/v1/cloudpolicy/d/   {origin_id}: the strategy removed; {"result":"ok"}
//   An id no strategy or version holds answers 404; a body that is no JSON 400.
//
// The store is one file, <data>/editor/cloudpolicy.json:
//   {"next_id": N, "policies": [{"id","user","title","versions":[{"id","content","update_time"}]}]}
// written whole through a temporary file and a rename under one lock, so a
// crash leaves the old store. Strategy and version ids come from one counter.
// Bounds: a request body of at most 5 MiB (content 4 MiB), 200 strategies a
// user, 50 versions a strategy (the oldest goes), a store of 256 MiB (507
// beyond); a user that is no plain
// name, or a title that is empty, holds "/", "\", "|" or a control
// character, is refused with 400. The store never names a path after a user.
//
// Fault switches (tests), on every port:
//   POST /_suitesrv/cloudpolicy/fault?route=R&status=N  R (list, c, r, his, d) answers N
//        (default 503) with the POST's body and does nothing else;
//   ...&silent=1[&ms=N]  R holds the request N ms (20000 by default), then 504;
//   ...&clear=1          R answers again.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/fileio.h"
#include "platform/json.h"
#include "route_faults.h"
#include "server.h"

namespace suitesrv {

namespace {

constexpr std::uint64_t kMaxBody = std::uint64_t{5} << 20;
constexpr std::size_t kMaxContent = std::size_t{4} << 20;
constexpr Json::ArrayIndex kMaxPoliciesPerUser = 200;
constexpr Json::ArrayIndex kMaxVersions = 50;
constexpr std::size_t kMaxStoreBytes = std::size_t{256} << 20;
constexpr const char* kStoreFile = "editor/cloudpolicy.json";

struct CloudState {
  std::mutex lock;  // the store file
  std::shared_ptr<RouteFaults> faults =
      std::make_shared<RouteFaults>(std::vector<std::string>{"list", "c", "r", "his", "d"});
};

std::string LocalTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(why, "text/plain; charset=utf-8");
}

// The request's JSON body, read from its spool file when it is larger than
// the in-memory limit; false with the answer given.
bool Body(const Request& req, httplib::Response& res, Json::Value& body) {
  if (req.bodySize > kMaxBody) {
    Refuse(res, 413, "body too large");
    return false;
  }
  std::string text = req.body;
  if (text.empty() && req.bodySize > 0 && !req.bodyPath.empty()) {
    std::ifstream in(req.bodyPath, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  if (!plat::ParseJson(text, body)) {
    Refuse(res, 400, "body is no JSON");
    return false;
  }
  return true;
}

// A title the store keeps: not empty, no separator, no control character.
bool IsTitleOk(const std::string& title) {
  if (title.empty() || title.size() > 256) return false;
  for (const unsigned char c : title)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '|') return false;
  return true;
}

// An id member: an integer, or an integer written as decimal text; 0 otherwise.
Json::UInt64 IdOf(const Json::Value& v) {
  if (v.isUInt64()) return v.asUInt64();
  if (v.isIntegral() && v.asInt64() > 0) return static_cast<Json::UInt64>(v.asInt64());
  if (v.isString()) {
    const std::string s = v.asString();
    if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return 0;
    return std::stoull(s);
  }
  return 0;
}

Json::Value ReadStore(Server& s) {
  std::string text;
  Json::Value store(Json::objectValue);
  if (s.ReadData(kStoreFile, text)) plat::ParseJsonObject(text, store);
  if (!store["policies"].isArray()) store["policies"] = Json::Value(Json::arrayValue);
  if (!store["next_id"].isUInt64() || store["next_id"].asUInt64() == 0) store["next_id"] = Json::UInt64{1};
  return store;
}

bool WriteStoreText(Server& s, const std::string& text) {
  if (!s.MakeDataFolders("editor")) return false;
  const std::string path = s.DataPath(kStoreFile);
  return !path.empty() && plat::WriteFileAtomic(path, text);
}

bool WriteStore(Server& s, const Json::Value& store) { return WriteStoreText(s, Compact(store)); }

Json::UInt64 NextId(Json::Value& store) {
  const Json::UInt64 id = store["next_id"].asUInt64();
  store["next_id"] = id + 1;
  return id;
}

// The strategy holding `id` (its own id or one of its versions'); the
// version's index in `version` (-1 for the strategy's own id).
Json::Value* Find(Json::Value& store, Json::UInt64 id, int& version) {
  version = -1;
  if (id == 0) return nullptr;
  for (Json::Value& p : store["policies"]) {
    if (p["id"].asUInt64() == id) return &p;
    const Json::Value& versions = p["versions"];
    for (Json::ArrayIndex i = 0; i < versions.size(); ++i)
      if (versions[i]["id"].asUInt64() == id) {
        version = static_cast<int>(i);
        return &p;
      }
  }
  return nullptr;
}

void Json200(Server& s, httplib::Response& res, const Json::Value& value) {
  s.SendData(res, Compact(value), "application/json; charset=utf-8");
}

}  // namespace

void AddCloudPolicyRoutes(Server& server) {
  auto state = std::make_shared<CloudState>();
  const std::string base = "/api/v1/cloudpolicy/";

  server.Get(kEditor, base, [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("list", res)) return;
    const std::string user = req.http.get_param_value("user");
    if (!IsSafeName(user)) return Refuse(res, 400, "no user");
    Json::Value list(Json::arrayValue);
    {
      std::lock_guard lock(state->lock);
      const Json::Value store = ReadStore(s);
      for (const Json::Value& p : store["policies"])
        if (p["user"].asString() == user) {
          Json::Value one;
          one["id"] = p["id"];
          one["title"] = p["title"];
          list.append(one);
        }
    }
    Json200(s, res, list);
  });

  server.Post(kEditor, base + "c/", [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("c", res)) return;
    Json::Value body;
    if (!Body(req, res, body)) return;
    if (!body.isObject()) return Refuse(res, 400, "no object");
    const std::string user = body["user"].asString();
    const std::string title = body["title"].asString();
    const std::string content = body["content"].asString();
    if (!IsSafeName(user) || !IsTitleOk(title)) return Refuse(res, 400, "no user or title");
    if (content.size() > kMaxContent) return Refuse(res, 413, "content too large");
    const Json::UInt64 origin = IdOf(body["origin_id"]);
    std::lock_guard lock(state->lock);
    Json::Value store = ReadStore(s);
    Json::Value* policy = nullptr;
    if (origin != 0) {
      int version = -1;
      policy = Find(store, origin, version);
      if (!policy || version >= 0 || (*policy)["user"].asString() != user) return Refuse(res, 404, "no such strategy");
      (*policy)["title"] = title;
    } else {
      Json::ArrayIndex owned = 0;
      for (Json::Value& p : store["policies"])
        if (p["user"].asString() == user) {
          ++owned;
          if (p["title"].asString() == title) policy = &p;
        }
      if (!policy) {
        if (owned >= kMaxPoliciesPerUser) return Refuse(res, 507, "too many strategies");
        Json::Value made;
        made["id"] = NextId(store);
        made["user"] = user;
        made["title"] = title;
        made["versions"] = Json::Value(Json::arrayValue);
        policy = &store["policies"].append(made);
      }
    }
    Json::Value version;
    version["id"] = NextId(store);
    version["content"] = content;
    version["update_time"] = LocalTime(s.Now());
    Json::Value& versions = (*policy)["versions"];
    versions.append(version);
    while (versions.size() > kMaxVersions) {
      Json::Value dropped;
      versions.removeIndex(0, &dropped);
    }
    const std::string text = Compact(store);
    if (text.size() > kMaxStoreBytes) return Refuse(res, 507, "store full");
    if (!WriteStoreText(s, text)) throw std::runtime_error("cloud strategies not written");
    Json::Value reply;
    reply["id"] = (*policy)["id"];
    reply["version_id"] = version["id"];
    reply["update_time"] = version["update_time"];
    Json200(s, res, reply);
  });

  server.Post(kEditor, base + "r/", [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("r", res)) return;
    Json::Value body;
    if (!Body(req, res, body)) return;
    if (!body.isObject()) return Refuse(res, 400, "no object");
    const bool newest = body["lasted"].isBool() && body["lasted"].asBool();
    std::lock_guard lock(state->lock);
    Json::Value store = ReadStore(s);
    int version = -1;
    const Json::Value* policy = Find(store, IdOf(body["id"]), version);
    if (!policy || (*policy)["versions"].empty()) return Refuse(res, 404, "no such strategy");
    const Json::Value& versions = (*policy)["versions"];
    const bool whole = newest || version < 0;
    const Json::Value& chosen = whole ? versions[versions.size() - 1] : versions[static_cast<Json::ArrayIndex>(version)];
    Json::Value reply;
    reply["id"] = whole ? (*policy)["id"] : chosen["id"];
    reply["title"] = (*policy)["title"];
    reply["content"] = chosen["content"];
    reply["update_time"] = chosen["update_time"];
    Json200(s, res, reply);
  });

  server.Post(kEditor, base + "his/", [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("his", res)) return;
    Json::Value body;
    if (!Body(req, res, body)) return;
    if (!body.isObject()) return Refuse(res, 400, "no object");
    std::lock_guard lock(state->lock);
    Json::Value store = ReadStore(s);
    int version = -1;
    const Json::Value* policy = Find(store, IdOf(body["id"]), version);
    if (!policy || version >= 0) return Refuse(res, 404, "no such strategy");
    Json::Value list(Json::arrayValue);
    for (const Json::Value& v : (*policy)["versions"]) {
      Json::Value one;
      one["id"] = v["id"];
      one["update_time"] = v["update_time"];
      list.append(one);
    }
    Json200(s, res, list);
  });

  server.Post(kEditor, base + "d/", [state](Server& s, const Request& req, httplib::Response& res) {
    if (state->faults->Answer("d", res)) return;
    Json::Value body;
    if (!Body(req, res, body)) return;
    if (!body.isObject()) return Refuse(res, 400, "no object");
    const Json::UInt64 id = IdOf(body["origin_id"]);
    std::lock_guard lock(state->lock);
    Json::Value store = ReadStore(s);
    Json::Value& policies = store["policies"];
    for (Json::ArrayIndex i = 0; i < policies.size(); ++i)
      if (id != 0 && policies[i]["id"].asUInt64() == id) {
        Json::Value removed;
        policies.removeIndex(i, &removed);
        if (!WriteStore(s, store)) throw std::runtime_error("cloud strategies not written");
        Json::Value reply;
        reply["result"] = "ok";
        return Json200(s, res, reply);
      }
    Refuse(res, 404, "no such strategy");
  });

  AddFaultSwitchRoute(server, "/_suitesrv/cloudpolicy/fault", state->faults);
}

}  // namespace suitesrv
