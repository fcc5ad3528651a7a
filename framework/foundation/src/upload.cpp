// Multipart upload over libcurl with a hand-built body.
#include "foundation/upload.h"

#include <curl/curl.h>

#include <memory>

#include "foundation/install.h"
#include "foundation/text.h"
#include "netlog.h"
#include "platform/fileio.h"
#include "platform/ini.h"

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

std::optional<std::string> Http_BuildUploadBody(const std::string& announcedName,
                                                const std::string& fileBytes) {
  if (announcedName.find_first_of("\"\r\n") != std::string::npos) return std::nullopt;
  const std::string boundary = kUploadBoundary;
  std::string body;
  body.reserve(fileBytes.size() + 256);
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"fileupload\"; filename=\"" +
          Str_Utf8ToGbk(announcedName) + "\"\r\n";
  body += "Content-Type: application/octet-stream\r\n\r\n";
  body += fileBytes;
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

bool Http_UploadFile(const UploadFileRequest& request, std::uint16_t port) {
  const auto file = plat::ReadWholeFile(request.localFile);
  if (!file || file->empty()) {
    foundation_detail::LogLine("Http_UploadFile", "上传文件不存在或为空 " + request.localFile);
    return false;
  }
  const auto body = Http_BuildUploadBody(request.announcedName, *file);
  if (!body) {
    foundation_detail::LogLine("Http_UploadFile", "上传文件名无效 " + request.announcedName);
    return false;
  }
  std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
  if (!c) return false;

  const std::string config = File_GetInstallDir() + "config/config.ini";
  std::string refererHost = plat::ReadIniValue(config, "Upload", "RefererHost", request.host);
  if (refererHost.rfind("http://", 0) == 0) refererHost.erase(0, 7);
  const std::string refererQuery =
      plat::ReadIniValue(config, "Upload", "RefererQuery", "appKey=md5|AAA|60371985|date");

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  auto add = [&headers](const std::string& h) {
    headers.reset(curl_slist_append(headers.release(), h.c_str()));
  };
  add(std::string("Content-Type: multipart/form-data; boundary=") + kUploadBoundary);
  add("Referer: http://" + refererHost + "/cl/CLUpdateFile.ashx?" + refererQuery);
  add("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  add("Accept-Language: zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3");
  add("Accept-Encoding: gzip, deflate");
  add("Expect:");  // send the body at once, as an HTTP/1.0 client does
  if (!headers) return false;

  std::string host = request.host;
  if (host.find("://") == std::string::npos) host = "http://" + host;
  std::string path = request.objectPath;
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  const std::string url = host + ":" + std::to_string(port) + path;

  curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(c.get(), CURLOPT_USERAGENT,
                   "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:22.0) Gecko/20100101 Firefox/22.0");
  curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body->data());
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, 300L);
  curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
  const CURLcode rc = curl_easy_perform(c.get());
  if (rc != CURLE_OK) {
    foundation_detail::LogLine("Http_UploadFile",
                               "上传失败 网址=" + foundation_detail::UrlForLog(url) +
                                   " pError=" + curl_easy_strerror(rc));
    return false;
  }
  // Only a success status means the file was taken (a redirect is not followed).
  long status = 0;
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    foundation_detail::LogLine("Http_UploadFile",
                               "上传未被接受 网址=" + foundation_detail::UrlForLog(url) + " status=" + std::to_string(status));
    return false;
  }
  return true;
}
