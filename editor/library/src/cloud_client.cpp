// The cloud strategy client (see cloud_client.h).
#include "library/cloud_client.h"

#include <json/json.h>

#include "foundation/log.h"
#include "library/code_sync.h"

namespace {

// Shared by the GET and both POST forms. 64 << 20 is 67108864 bytes (64 MiB), far above what a
// request here normally needs.
CodeSyncSettings Transfer(int timeoutSeconds, bool verbose) {
  CodeSyncSettings s;
  s.timeoutSeconds = timeoutSeconds;
  s.verbose = verbose;
  s.maxRequestBytes = std::uint64_t{64} << 20;  // the callers bound their bodies
  return s;
}

std::string Styled(const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "   ";
  w["emitUTF8"] = true;
  return Json::writeString(w, value);
}

}  // namespace

// Folds each transfer error into 1, which leaves -1 free for the client's own refusal of an empty
// argument.
int CloudHttp_Get(const std::string& url, std::string& reply, int timeoutSeconds, bool verbose) {
  return CodeSync_HttpGet(url, reply, Transfer(timeoutSeconds, verbose)) == 0 ? 0 : 1;
}

// With addSlash false the address is used as the caller completed it: read and history already end
// in "/?format=json". Delete and upload pass the bare configured address and true.
int CloudHttp_PostJson(const std::string& url, const std::string& body, std::string& reply, int timeoutSeconds,
                       bool addSlash, bool verbose) {
  const CodeSyncSettings s = Transfer(timeoutSeconds, verbose);
  const int rc = addSlash ? CodeSync_HttpPostJson(url, body, reply, s) : CodeSync_HttpPost(url, body, reply, s);
  return rc == 0 ? 0 : 1;
}

CloudPolicyClient::CloudPolicyClient(EditorServiceUrls urls, std::string userId, CloudClientSettings settings)
    : m_urls(std::move(urls)), m_userId(std::move(userId)), m_settings(settings) {}

// The id goes straight behind the configured address, so that address has to end where the id
// begins.
std::string CloudPolicyClient::ListUrl(const std::string& userId) const {
  return m_urls.CloudPolicyUrl_ListByUser + userId + "&&format=json";
}

// Asks for the user given here, not for m_userId. An empty id gives -1 without a request and
// leaves reply untouched.
int CloudPolicyClient::CloudPolicy_ListByUser(const std::string& userId, std::string& reply) const {
  if (userId.empty()) return -1;
  return CloudHttp_Get(ListUrl(userId), reply, m_settings.timeoutSeconds, m_settings.verbose);
}

int CloudPolicyClient::CloudPolicy_Read(const std::string& request, std::string& reply) const {
  if (request.empty()) return -1;
  return CloudHttp_PostJson(m_urls.CloudPolicyUrl_Read + "/?format=json", request, reply, m_settings.timeoutSeconds,
                            false, m_settings.verbose);
}

// Unlike read and delete, this has no check for an empty request; it is sent as it is.
int CloudPolicyClient::CloudPolicy_GetHistory(const std::string& request, std::string& reply) const {
  return CloudHttp_PostJson(m_urls.CloudPolicyUrl_History + "/?format=json", request, reply,
                            m_settings.timeoutSeconds, false, m_settings.verbose);
}

// Has a timeout of its own. The server's answer is dropped, so 0 says that the transfer went
// through and nothing about what the answer held.
int CloudPolicyClient::CloudPolicy_Delete(const std::string& request) const {
  if (request.empty()) return -1;
  std::string reply;
  return CloudHttp_PostJson(m_urls.CloudPolicyUrl_Delete, request, reply, m_settings.deleteTimeoutSeconds, true,
                            m_settings.verbose);
}

// The limit applies to the finished JSON body, not to the content alone: a line break in the code
// counts as two bytes (\n), and keys and quotes count too. A body of exactly maxUploadBytes is
// still sent; a longer one returns kCloudTooLarge with reply untouched.
int CloudPolicyClient::CloudPolicy_Upload(const std::string& title, const std::string& content, long long originId,
                                          std::string& reply) const {
  const std::string body = UploadRequest(title, content, originId);
  if (body.size() > m_settings.maxUploadBytes) {
    Log_Default("CloudPolicy_Upload", "策略代码过长, 未上传: %s %zu 字节\n", title.c_str(), body.size());
    return kCloudTooLarge;
  }
  return CloudHttp_PostJson(m_urls.CloudPolicyUrl_Create, body, reply, m_settings.timeoutSeconds, true,
                            m_settings.verbose);
}

std::string CloudPolicyClient::ReadRequest(long long id) {
  Json::Value v;
  v["id"] = Json::Int64{id};
  v["lasted"] = true;
  return Styled(v);
}

// The id travels as text, 42 as "42", while VersionRequest sends the number 42. The history dialog
// sends both to the same read address, the text form for the strategy and the number form for one
// version, so the two must not be merged.
std::string CloudPolicyClient::RecordRequest(long long id) {
  Json::Value v;
  v["id"] = std::to_string(id);
  return Styled(v);
}

std::string CloudPolicyClient::VersionRequest(long long id) {
  Json::Value v;
  v["id"] = Json::Int64{id};
  return Styled(v);
}

std::string CloudPolicyClient::HistoryRequest(std::uint64_t id) {
  Json::Value v;
  v["id"] = Json::UInt64{id};
  return Styled(v);
}

std::string CloudPolicyClient::DeleteRequest(long long id) {
  Json::Value v;
  v["origin_id"] = Json::Int64{id};
  return Styled(v);
}

// An originId of 0 stands for a new strategy; CloudCommand_Upload passes the listed id to update
// one.
std::string CloudPolicyClient::UploadRequest(const std::string& title, const std::string& content,
                                             long long originId) const {
  Json::Value v;
  v["user"] = m_userId;
  v["title"] = title;
  v["content"] = content;
  v["origin_id"] = Json::Int64{originId};
  return Styled(v);
}
