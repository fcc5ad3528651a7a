// The user-data server (the fills the terminals upload, per user) and the
// client-address service.
//
// User data: "POST /post_add_user_datak" takes one fill as a JSON object and
// answers "1" (a file md/override/post_add_user_datak.json replaces the
// answer, for tests); the fills are kept per user ("strQrxAccount") in
// <data>/userdata/<user>.jsonl, one line each, in arrival order. The three
// GET forms carry their query in the path itself:
//   /get_user_datak/user=U&max_count=1&ip=IP&s=ks   change probe (also s=lh):
//       "<number of fills>|<strTime of the newest>"
//   /get_user_datak/user=U&time=T&max_count=N        fills with strTime >= T
//   /get_user_datak/user=U&max_count=N&t=SECONDS     the last N fills
// History answers are {"data":[...]} newest first, at most N (1000 at most).
// Client address: "GET /clientip" answers the caller's address.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server.h"

namespace suitesrv {
namespace {

namespace fs = std::filesystem;

std::mutex g_userDataLock;  // the per-user files

constexpr const char* kGetPrefix = "/get_user_datak/";
constexpr int kMaxHistory = 1000;

// The stored fills of a user, oldest first.
std::vector<Json::Value> ReadFills(const Server& server, const std::string& user) {
  std::vector<Json::Value> out;
  std::string text;
  if (!server.ReadData("userdata/" + user + ".jsonl", text)) return out;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Json::Value value;
    if (end > start && reader->parse(text.data() + start, text.data() + end, &value, nullptr) && value.isObject())
      out.push_back(std::move(value));
    start = end + 1;
  }
  return out;
}

void AddFill(Server& server, const Request& req, httplib::Response& res) {
  Json::Value fill;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string& body = req.body;
  if (!reader->parse(body.data(), body.data() + body.size(), &fill, nullptr) || !fill.isObject() ||
      !IsSafeName(fill.get("strQrxAccount", "").asString())) {
    return server.SendData(res, "0", "text/plain");
  }
  {
    std::lock_guard lock(g_userDataLock);
    const std::string path = server.DataPath("userdata/" + fill["strQrxAccount"].asString() + ".jsonl");
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::app) << Compact(fill) << "\n";
  }
  if (server.SendOverride("post_add_user_datak", res, "text/plain")) return;
  server.SendData(res, "1", "text/plain");
}

void GetUserData(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = PathFields(req.http.path.substr(std::string(kGetPrefix).size()));
  const auto get = [&fields](const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  };
  const std::string user = get("user");
  if (!IsSafeName(user)) return server.SendData(res, "", "text/plain");
  std::vector<Json::Value> fills;
  {
    std::lock_guard lock(g_userDataLock);
    fills = ReadFills(server, user);
  }
  if (!get("s").empty()) {  // change probe
    const std::string newest = fills.empty() ? "" : fills.back().get("strTime", "").asString();
    return server.SendData(res, std::to_string(fills.size()) + "|" + newest, "text/plain");
  }
  int maxCount = kMaxHistory;
  try {
    maxCount = std::clamp(std::stoi(get("max_count")), 0, kMaxHistory);
  } catch (const std::exception&) {
  }
  const std::string since = get("time");
  Json::Value answer(Json::objectValue);
  Json::Value& data = answer["data"] = Json::Value(Json::arrayValue);
  for (auto it = fills.rbegin(); it != fills.rend() && static_cast<int>(data.size()) < maxCount; ++it)
    if (since.empty() || (*it).get("strTime", "").asString() >= since) data.append(*it);
  server.SendData(res, Compact(answer), "application/json");
}

}  // namespace

void AddUserDataRoutes(Server& server) {
  server.Post(kUserData, "/post_add_user_datak", AddFill);
  server.GetPrefix(kUserData, kGetPrefix, GetUserData);
  server.Get(kClientIp, "/clientip", [](Server& s, const Request& req, httplib::Response& res) {
    s.SendData(res, req.http.remote_addr, "text/plain");
  });
}

}  // namespace suitesrv
