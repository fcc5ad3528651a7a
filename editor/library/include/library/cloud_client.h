// The client of the cloud strategy store: the user's strategies with a
// version per upload, on the editor server (the cloud strategy base of
// EditorServiceUrls). Five operations, each one blocking request with its
// own time-out, run on the calling thread:
//
//   list by user   GET  .../cloudpolicy/?param=title&&user=<id>&&format=json   5 s
//   read           POST .../cloudpolicy/r/?format=json  {"id":n,"lasted":true} or {"id":"n"}   5 s
//   history        POST .../cloudpolicy/his/?format=json  {"id":n}   5 s
//   delete         POST .../cloudpolicy/d/  {"origin_id":n}   15 s
//   create/update  POST .../cloudpolicy/c/  {"user","title","content","origin_id"}   5 s
//
// Results: 0 success (a 2xx status), -1 an empty request or user id (no
// request sent), 1 a failed transfer, a status outside 2xx or a time-out
// (the reply keeps what arrived). Bodies are UTF-8 JSON written indented with
// "content-type:application/json"; a create body over 4 MiB is not sent
// (kCloudTooLarge). The transfer library's trace on standard error is off
// unless the settings turn it on. Any thread; no shared state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/shell/editor_tables.h"

struct CloudClientSettings {
  int timeoutSeconds = 5;         // list, read, history, create
  int deleteTimeoutSeconds = 15;  // delete
  bool verbose = false;
  std::size_t maxUploadBytes = std::size_t{4} << 20;
};

inline constexpr int kCloudTooLarge = 2;

// GET; the reply appended. 0, or 1 for any failure.
int CloudHttp_Get(const std::string& url, std::string& reply, int timeoutSeconds, bool verbose = false);
// POST of a JSON body; with `addSlash` a "/" goes after an address without one.
// 0, or 1 for any failure.
int CloudHttp_PostJson(const std::string& url, const std::string& body, std::string& reply, int timeoutSeconds,
                       bool addSlash, bool verbose = false);

class CloudPolicyClient {
 public:
  CloudPolicyClient(EditorServiceUrls urls, std::string userId, CloudClientSettings settings = {});

  // CloudPolicy_GetServerUrl: the cloud strategy base (ends in "/").
  const std::string& CloudPolicy_GetServerUrl() const { return m_urls.cloudPolicyBase; }
  const std::string& UserId() const { return m_userId; }
  const CloudClientSettings& Settings() const { return m_settings; }
  // The list address for a user (the id as it is, the "&&" kept).
  std::string ListUrl(const std::string& userId) const;

  int CloudPolicy_ListByUser(const std::string& userId, std::string& reply) const;
  int CloudPolicy_Read(const std::string& request, std::string& reply) const;
  int CloudPolicy_GetHistory(const std::string& request, std::string& reply) const;
  int CloudPolicy_Delete(const std::string& request) const;
  // The create request of the user's strategy (origin_id 0 for a new one);
  // kCloudTooLarge, nothing sent, when its body passes the limit.
  int CloudPolicy_Upload(const std::string& title, const std::string& content, long long originId,
                         std::string& reply) const;

  // The request texts.
  static std::string ReadRequest(long long id);        // {"id": n, "lasted": true}
  static std::string RecordRequest(long long id);      // {"id": "n"}
  static std::string VersionRequest(long long id);     // {"id": n}
  static std::string HistoryRequest(std::uint64_t id); // {"id": n}
  static std::string DeleteRequest(long long id);      // {"origin_id": n}
  std::string UploadRequest(const std::string& title, const std::string& content, long long originId) const;

 private:
  EditorServiceUrls m_urls;
  std::string m_userId;
  CloudClientSettings m_settings;
};
