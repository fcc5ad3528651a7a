// What the cloud strategy tests share: suitesrv's editor server with a store
// the test writes (<data>/editor/cloudpolicy.json, read by every request),
// the client pointed at it from a throw-away installation's settings, the
// routes' fault switches and the bodies the client posted.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/shell/editor_tables.h"
#include "library/cloud_client.h"
#include "testing/suite_test.h"
#include "testing/suitesrv.h"

namespace cloudtest {

inline Json::Value Parse(const std::string& text) {
  Json::Value v;
  std::istringstream in(text);
  Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
  return v;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One stored version: its id, update time and text.
struct StoredVersion {
  long long id;
  std::string update_time;
  std::string content;
};
struct StoredPolicy {
  long long id;
  std::string user;
  std::string title;
  std::vector<StoredVersion> versions;
};

// The installation `install` names the editor server as the code-library
// (and cloud strategy) server; the client is u1's unless told otherwise.
struct CloudServer {
  suitetest::SuiteServer server;
  suitetest::TempDir noMarker;
  std::shared_ptr<CloudPolicyClient> client;

  explicit CloudServer(const suitetest::TempInstallDir& install, const std::string& user = "u1") {
    install.write("config/sysset.json",
                  R"({"CodeLibraryServer":"127.0.0.1:)" + std::to_string(server.port("editor")) + "\"}");
    client = std::make_shared<CloudPolicyClient>(Urls(), user);
  }
  // Built from the installation's settings.
  EditorServiceUrls Urls() const { return EditorServiceUrls_Build(noMarker.path()); }

  void Store(const std::vector<StoredPolicy>& policies, long long nextId = 1000) const {
    Json::Value store;
    store["next_id"] = Json::Int64{nextId};
    Json::Value& list = store["policies"] = Json::Value(Json::arrayValue);
    for (const StoredPolicy& p : policies) {
      Json::Value one;
      one["id"] = Json::Int64{p.id};
      one["user"] = p.user;
      one["title"] = p.title;
      Json::Value& versions = one["versions"] = Json::Value(Json::arrayValue);
      for (const StoredVersion& v : p.versions) {
        Json::Value version;
        version["id"] = Json::Int64{v.id};
        version["update_time"] = v.update_time;
        version["content"] = v.content;
        versions.append(version);
      }
      list.append(one);
    }
    const std::filesystem::path file = std::filesystem::path(server.dataDir()) / "editor/cloudpolicy.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << store.toStyledString();
  }
  Json::Value Stored() const {
    return Parse(ReadFile(std::filesystem::path(server.dataDir()) / "editor/cloudpolicy.json"));
  }

  // route: list, c, r, his, d; query: "status=500", "silent=1&ms=N", "clear=1".
  void Fault(const std::string& route, const std::string& query, const std::string& body = {}) const {
    httplib::Client c("127.0.0.1", server.port("web"));
    auto r = c.Post(("/_suitesrv/cloudpolicy/fault?route=" + route + "&" + query).c_str(), body, "application/json");
    ASSERT_TRUE(r && r->status == 200);
  }

  // The bodies POSTed to a path that begins with `path`, in order.
  std::vector<Json::Value> Posted(const std::string& path) const {
    std::map<int, Json::Value> bodies;
    for (const auto& e : std::filesystem::directory_iterator(server.captureDir())) {
      if (e.path().extension() != ".headers") continue;
      if (ReadFile(e.path()).rfind("POST " + path, 0) != 0) continue;
      std::filesystem::path body = e.path();
      body.replace_extension(".body");
      bodies[std::stoi(e.path().stem().string())] = Parse(ReadFile(body));
    }
    std::vector<Json::Value> out;
    for (auto& [seq, v] : bodies) out.push_back(v);
    return out;
  }
  int Requests(const std::string& path) const { return server.countRequests(path, "editor"); }
};

}  // namespace cloudtest
