// Package uploads to the business web server over libcurl.
#include "documents/package_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "documents/document_prompts.h"
#include "documents/package_export.h"
#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/log.h"
#include "foundation/text.h"

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Returning the full byte count tells libcurl that the reply was consumed, and a smaller number
// would abort the transfer. Without a callback libcurl writes the reply to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Adds the outer quotes and puts a backslash before quotes and backslashes, so a"b becomes "a\"b".
// Other bytes pass unchanged.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// An empty result means that no server is configured, and callers check for it before sending.
// Otherwise the base has a scheme and no trailing slash, so paths can be appended directly.
std::string Cloud_BusinessServerBase() {
  std::string host;
  int port = 0;
  File_GetSeverValue(host, port, 1);
  if (host.empty()) return {};
  const auto scheme = host.find("://");
  std::string base = scheme == std::string::npos ? "http://" + host : host;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The search for a port starts after the scheme, whose own colon would otherwise match. For
  // "http" that is 4 + 3 = 7. A port already in the host wins over the configured one.
  const auto authority = base.find("://") + 3;
  if (base.find(':', authority) == std::string::npos && port > 0) base += ":" + std::to_string(port);
  return base;
}

std::string Cloud_UploadQueryText(const std::string& userId, const std::string& policyName) {
  return "{\"user\":" + JsonString(userId) + ",\"policyname\":" + JsonString(policyName) +
         ",\"type\":\"电脑\",\"comments\":\"用户上传\" }";
}

bool Http_PostPackage(const std::string& url, const std::string& packagePath, int timeoutSeconds) {
  static std::once_flag once;
  // Uploads run through a worker, so the global setup is guarded to happen once even if two of
  // them start together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
  if (!c) return false;
  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c.get()));
  curl_mimepart* part = curl_mime_addpart(mime.get());
  curl_mime_name(part, "pic");
  // Fails when the file cannot be read, before any connection is made.
  if (curl_mime_filedata(part, packagePath.c_str()) != CURLE_OK) return false;
  curl_mime_type(part, "application/octet-stream");
  // No "Expect: 100-continue" round before the body.
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
  curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  // This limit covers the whole transfer, including the upload of the body, not just the wait for
  // a reply.
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds));
  // libcurl keeps pointers to the header list and the mime data without copying them, so both must
  // live until curl_easy_perform returns.
  curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c.get(), CURLOPT_MIMEPOST, mime.get());
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Discard);
  const CURLcode rc = curl_easy_perform(c.get());
  long status = 0;
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
  // curl_easy_perform also returns CURLE_OK for replies such as 404, so the status is checked too.
  // Redirects are not followed and count as failures.
  if (rc != CURLE_OK || status < 200 || status > 299) {
    Log_Default("CHttpClient::PostFile", "上传失败 %s curl=%d status=%ld\r\n", url.c_str(), static_cast<int>(rc),
                status);
    return false;
  }
  return true;
}

bool Cloud_PostPolicyPackage(const std::string& packagePath, const std::string& userId) {
  std::string query;
  // The policy name sent is the package's file name without folder and extension.
  Str_UrlEncode(Cloud_UploadQueryText(userId, Path_GetBaseName(packagePath)), query);
  const std::string base = Cloud_BusinessServerBase();
  return !base.empty() && Http_PostPackage(base + "/CLnew/CLUpfile.ashx?Appkey=" + query, packagePath, 30);
}

bool Cloud_UploadPolicyPackage(const std::string& packagePath, const std::string& userId,
                               DocumentPrompts& prompts) {
  const bool ok = Cloud_PostPolicyPackage(packagePath, userId);
  prompts.ShowMessage(ok ? kUploadOk : kUploadFailed);
  return ok;
}

// Returns -1 when no server is configured, the request fails or the reply is not a plain number.
// UploadPhonePolicy starts from the same value.
int Phone_CountUserPolicies(const std::string& userId) {
  const std::string base = Cloud_BusinessServerBase();
  std::string reply;
  if (base.empty() ||
      !Http_GetUrl(base + "/cl/CLByUser.ashx?appkey=" + Str_UrlEncodeComponent(userId) + ":count", reply)) {
    return -1;
  }
  std::string digits = reply;
  while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back()))) digits.pop_back();
  digits.erase(0, digits.find_first_not_of(" \t\r\n"));
  // Nine digits at most keep the number within a 32-bit int, so std::stoi cannot throw.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return -1;
  }
  return std::stoi(digits);
}

bool Phone_UploadPackage(const std::string& packagePath, const std::string& userId,
                         const std::string& displayName) {
  const std::string base = Cloud_BusinessServerBase();
  // The id and the name are encoded separately and the colon is added afterwards, so it is sent as
  // it is.
  return !base.empty() && Http_PostPackage(base + "/CL/CLUpdateFileM.ashx?appkey=" + Str_UrlEncodeComponent(userId) +
                                               ":" + Str_UrlEncodeComponent(displayName),
                                           packagePath, 30);
}

std::string Phone_UploadOkMessage() { return "指标策略上传成功,请到手机上\"策略下载\"下载"; }
