// HTTP client over libcurl's easy interface, and the file downloaders.
#include "foundation/http.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/install.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "netlog.h"
#include "platform/fileio.h"

namespace fs = std::filesystem;
using foundation_detail::LogLine;
using foundation_detail::UrlForLog;

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

void SetUpCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHandle NewHandle() {
  SetUpCurl();
  return CurlHandle(curl_easy_init());
}

// Where a transfer's body goes, and how much of it may come.
struct Sink {
  std::string* text = nullptr;  // the text forms
  std::FILE* file = nullptr;    // the file form
  std::uint64_t maxBytes = 0;
  std::uint64_t received = 0;
  bool overBound = false;  // the body went past maxBytes: the transfer stopped
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t n = size * count;
  if (n > sink.maxBytes - sink.received) {
    sink.overBound = true;
    return 0;  // a short count ends the transfer
  }
  sink.received += n;
  if (sink.text) {
    sink.text->append(data, n);
    return n;
  }
  return std::fwrite(data, 1, n, sink.file);
}

// Points the transfer's body at `sink`; a length announced beyond its bound
// fails the transfer before the body.
void SetSink(CURL* c, Sink& sink) {
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteToSink);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (sink.maxBytes < static_cast<std::uint64_t>(INT64_MAX))
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
}

// The transfer's result with a body past the bound as CURLE_FILESIZE_EXCEEDED,
// logged as "应答过大".
CURLcode Bounded(CURLcode rc, const Sink& sink, const char* origin, const std::string& url) {
  if (sink.overBound && rc == CURLE_WRITE_ERROR) rc = CURLE_FILESIZE_EXCEEDED;
  if (rc == CURLE_FILESIZE_EXCEEDED)
    LogLine(origin, "应答过大 上限=" + std::to_string(sink.maxBytes) + "字节 网址=" + UrlForLog(url));
  return rc;
}

bool StartsWithNoCase(const char* line, size_t length, std::string_view prefix) {
  if (length < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

size_t NoteDeflate(char* line, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  if (StartsWithNoCase(line, n, "Content-Encoding: deflate")) *static_cast<bool*>(user) = true;
  return n;
}

// Called by the library about once a second while a transfer waits, and as
// data arrives: a non-zero answer abandons the transfer.
int AbandonWhenStopped(void* memory, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const HttpRefusedServers*>(memory)->RequestsStopped() ? 1 : 0;
}

void SetCommon(CURL* c, const std::string& url, long timeoutSeconds) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // The host text may carry no scheme ("127.0.0.1:9010/..."): plain HTTP then.
  curl_easy_setopt(c, CURLOPT_DEFAULT_PROTOCOL, "http");
  // Inside a run, its stop ends a transfer that waits.
  if (HttpRefusedServers* memory = Http_RefusedServers()) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, AbandonWhenStopped);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, static_cast<void*>(memory));
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
}

long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

std::atomic<HttpRefusedServers*> g_refusals{nullptr};

// The address's path without its query ("/market/x" of "h:1/market/x?code=a").
std::string PathOf(const std::string& url) {
  std::string_view rest = url;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return "/";
  rest.remove_prefix(slash);
  return std::string(rest.substr(0, rest.find_first_of("?#")));
}

// The result a request gets without being made: the run's requests were
// stopped, or its memory has the address's server as refused; 0 otherwise.
int RefusedBefore(const std::string& url) {
  // An address without a host is a server left unset in the settings: it is
  // refused here, not sent to the resolver, which would try ":80" by name.
  const std::string server = Http_ServerOf(url);
  if (server.empty()) {
    LogLine("CHttpClient", "没有服务器地址 网址=" + UrlForLog(url));
    return CURLE_URL_MALFORMAT;
  }
  const HttpRefusedServers* memory = Http_RefusedServers();
  if (memory == nullptr) return CURLE_OK;
  if (memory->RequestsStopped()) return CURLE_ABORTED_BY_CALLBACK;
  return memory->Refused(server) ? CURLE_COULDNT_CONNECT : CURLE_OK;
}

// Notes what went wrong in the run's memory: a server where nothing answered,
// or that sent no whole answer within the time-out, as refused; one that
// answered with an error status or a broken reply, as a problem.
void NoteIfRefused(CURL* c, CURLcode rc, const std::string& url, long timeoutSeconds) {
  HttpRefusedServers* memory = Http_RefusedServers();
  if (memory == nullptr || rc == CURLE_OK || (rc == CURLE_ABORTED_BY_CALLBACK && memory->RequestsStopped())) return;
  const std::string server = Http_ServerOf(url);
  if (Http_PauseAfterFailure(rc).count() == 0) {
    long osError = 0;
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &osError);
    memory->NoteRefused(server, osError != 0 ? std::strerror(static_cast<int>(osError)) : curl_easy_strerror(rc));
    return;
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    memory->NoteRefused(server, (status == 0 ? "no answer within " : "no whole answer within ") +
                                    std::to_string(timeoutSeconds) + " s");
    return;
  }
  std::string what;
  if (rc == CURLE_HTTP_RETURNED_ERROR && status != 0)
    what = "answered HTTP " + std::to_string(status);
  else if (rc == CURLE_FILESIZE_EXCEEDED)
    what = "answered more than its bound";
  else if (rc == CURLE_PARTIAL_FILE)
    what = "cut its answer short";
  else if (rc == CURLE_GOT_NOTHING)
    what = "closed the connection without an answer";
  else
    what = curl_easy_strerror(rc);
  memory->NoteProblem(server, what + " (" + PathOf(url) + ")");
}

int DownloadToFile(const std::string& path, const std::string& url, int timeoutSeconds, std::uint64_t maxBytes);

bool DownloadWithRetry(const char* origin, const std::string& url, const std::string& localFile,
                       int timeoutSeconds, std::uint64_t maxBytes) {
  const std::string local = File_GetFullPath(localFile);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int rc = DownloadToFile(local, url, timeoutSeconds, maxBytes);
    if (rc == CURLE_OK) return true;
    if (rc == CURLE_URL_MALFORMAT) break;  // no server to ask again
    LogLine(origin, "下载文件失败 次数=" + std::to_string(attempt) + " szUrl=" + UrlForLog(url));
    if (rc == CURLE_FILESIZE_EXCEEDED) break;  // the same answer again would be as large
  }
  return false;
}

}  // namespace

void Http_SetUpAhead() {
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  if (version != nullptr && (version->features & CURL_VERSION_THREADSAFE) != 0) SetUpCurl();
}

bool HttpRefusedServers::Find(const std::map<std::string, std::string>& noted, const std::string& server,
                              std::string* text) const {
  std::lock_guard guard(m_lock);
  const auto it = noted.find(server);
  if (it == noted.end()) return false;
  if (text != nullptr) *text = it->second;
  return true;
}

void HttpRefusedServers::Note(std::map<std::string, std::string>& noted, const std::string& server,
                              const std::string& text) {
  if (server.empty()) return;
  std::lock_guard guard(m_lock);
  noted.emplace(server, text);
}

bool HttpRefusedServers::Refused(const std::string& server, std::string* reason) const {
  return Find(m_refused, server, reason);
}

void HttpRefusedServers::NoteRefused(const std::string& server, const std::string& reason) {
  Note(m_refused, server, reason);
}

bool HttpRefusedServers::Problem(const std::string& server, std::string* problem) const {
  return Find(m_problems, server, problem);
}

void HttpRefusedServers::NoteProblem(const std::string& server, const std::string& problem) {
  Note(m_problems, server, problem);
}

std::map<std::string, std::string> HttpRefusedServers::Noted() const {
  std::lock_guard guard(m_lock);
  std::map<std::string, std::string> noted = m_problems;
  for (const auto& [server, reason] : m_refused) noted[server] = reason;
  return noted;
}

void Http_NoteBadAnswer(const std::string& url, const std::string& what) {
  if (HttpRefusedServers* memory = Http_RefusedServers())
    memory->NoteProblem(Http_ServerOf(url), what + " (" + PathOf(url) + ")");
}

HttpRefusalScope::HttpRefusalScope(HttpRefusedServers& memory) : m_before(g_refusals.exchange(&memory)) {}

HttpRefusalScope::~HttpRefusalScope() { g_refusals.store(m_before); }

HttpRefusedServers* Http_RefusedServers() { return g_refusals.load(); }

std::string Http_ServerOf(const std::string& url) {
  std::string_view rest = url;
  std::string port;
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    std::string name(rest.substr(0, scheme));
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    port = name == "https" ? "443" : "80";
    rest.remove_prefix(scheme + 3);
  } else {
    port = "80";
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string host(rest);
  // "h:1" names its port; "[::1]:1" likewise, "[::1]" does not.
  if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    port = host.substr(colon + 1);
    host.resize(colon);
  }
  if (host.empty()) return {};
  for (char& ch : host) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return host + ":" + port;
}

std::chrono::milliseconds Http_PauseAfterFailure(int curlCode) {
  switch (curlCode) {
    case CURLE_OK:
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return std::chrono::milliseconds(0);
    default:
      return std::chrono::milliseconds(50);
  }
}

int CHttpClient::GetLocal(const std::string& url, std::string& answer, int timeoutSeconds, std::uint64_t maxBytes) {
  if (const int before = RefusedBefore(url); before != CURLE_OK) return before;
  const auto start = std::chrono::steady_clock::now();
  CurlHandle c = NewHandle();
  if (!c) return CURLE_FAILED_INIT;
  bool deflate = false;
  std::string body;
  Sink sink{&body, nullptr, maxBytes};
  SetCommon(c.get(), url, timeoutSeconds);
  SetSink(c.get(), sink);
  curl_easy_setopt(c.get(), CURLOPT_HEADERFUNCTION, NoteDeflate);
  curl_easy_setopt(c.get(), CURLOPT_HEADERDATA, &deflate);
  const CURLcode rc = Bounded(curl_easy_perform(c.get()), sink, "CHttpClient::GetLocal", url);
  NoteIfRefused(c.get(), rc, url, timeoutSeconds);
  if (rc != CURLE_OK) {
    LogLine("CHttpClient::GetLocal", "下载内容错误信息 timeout=" + std::to_string(timeoutSeconds) +
                                         " 网址=" + UrlForLog(url) +
                                         " pError=" + curl_easy_strerror(rc));
  } else {
    if (deflate) {
      std::string inflated;
      const auto bound = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, SIZE_MAX));
      if (Str_Uncompress(body.data(), body.size(), inflated, bound)) body = std::move(inflated);
    }
    answer += body;
  }
  c.reset();
  const long ms = ElapsedMs(start);
  if (ms > 1000)
    LogLine("CHttpClient::GetLocal",
            "CHttp::GetLocal 下载内容慢" + UrlForLog(url) + ",超过" + std::to_string(ms));
  if (rc != CURLE_OK) std::this_thread::sleep_for(Http_PauseAfterFailure(rc));
  return rc;
}

namespace {

// GET into an open file; `contentType` receives the reply's Content-Type.
int GetToFile(const std::string& url, std::FILE* file, int timeoutSeconds, std::uint64_t maxBytes,
              std::string* contentType) {
  if (const int before = RefusedBefore(url); before != CURLE_OK) return before;
  const auto start = std::chrono::steady_clock::now();
  CurlHandle c = NewHandle();
  if (!c) return CURLE_FAILED_INIT;
  Sink sink{nullptr, file, maxBytes};
  SetCommon(c.get(), url, timeoutSeconds);
  SetSink(c.get(), sink);
  const CURLcode rc = Bounded(curl_easy_perform(c.get()), sink, "CHttpClient::GetLocal", url);
  NoteIfRefused(c.get(), rc, url, timeoutSeconds);
  if (rc != CURLE_OK)
    LogLine("CHttpClient::GetLocal", "下载文件错误信息 timeout=" + std::to_string(timeoutSeconds) +
                                         " 网址=" + UrlForLog(url) +
                                         " pError=" + curl_easy_strerror(rc));
  const char* type = nullptr;
  if (contentType && curl_easy_getinfo(c.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
    *contentType = type;
  c.reset();
  const long ms = ElapsedMs(start);
  if (ms > 1000)
    LogLine("CHttpClient::GetLocal",
            " 下载文件错误信息慢 " + UrlForLog(url) + ",超过" + std::to_string(ms));
  if (rc != CURLE_OK) std::this_thread::sleep_for(Http_PauseAfterFailure(rc));
  return rc;
}

// GET into the file at `path` through a temporary file beside it (see
// Http_DownloadToFile); the transfer's result, CURLE_WRITE_ERROR when the
// file could not be made, written or renamed, CURLE_HTTP_RETURNED_ERROR for a
// not-found page sent with status 200.
int DownloadToFile(const std::string& path, const std::string& url, int timeoutSeconds, std::uint64_t maxBytes) {
  std::string temp = path + ".download-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return CURLE_WRITE_ERROR;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp.c_str());
    return CURLE_WRITE_ERROR;
  }
  std::string contentType;
  int rc = GetToFile(url, file, timeoutSeconds, maxBytes, &contentType);
  bool ok = rc == CURLE_OK;
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) ok = false;
  if (std::fclose(file) != 0) ok = false;
  // A not-found page served with status 200 is no file; a genuine data file
  // that happens to hold the words is not an HTML reply, so it passes (and
  // data files are never read back whole for the check).
  if (ok && contentType.rfind("text/html", 0) == 0) {
    const auto page = plat::ReadWholeFile(temp, maxBytes);
    if (page && page->find("404 Not Found") != std::string::npos) {
      ok = false;
      rc = CURLE_HTTP_RETURNED_ERROR;
    }
  }
  std::error_code ec;
  if (ok) {
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read, ec);
    fs::rename(temp, path, ec);
    if (!ec) return CURLE_OK;
  }
  fs::remove(temp, ec);
  return rc != CURLE_OK ? rc : CURLE_WRITE_ERROR;
}

}  // namespace

int CHttpClient::GetLocal(const std::string& url, std::FILE* file, int timeoutSeconds, std::uint64_t maxBytes) {
  return GetToFile(url, file, timeoutSeconds, maxBytes, nullptr);
}

int CHttpClient::Post(const std::string& url, const std::string& body, std::string& answer, std::uint64_t maxBytes) {
  if (const int before = RefusedBefore(url); before != CURLE_OK) return before;
  CurlHandle c = NewHandle();
  if (!c) return CURLE_FAILED_INIT;
  std::string reply;
  Sink sink{&reply, nullptr, maxBytes};
  SetCommon(c.get(), url, 20);
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  SetSink(c.get(), sink);
  const CURLcode rc = Bounded(curl_easy_perform(c.get()), sink, "CHttpClient::Post", url);
  NoteIfRefused(c.get(), rc, url, 20);
  if (rc != CURLE_FILESIZE_EXCEEDED) answer += reply;  // nothing of an answer past the bound
  return rc;
}

bool Http_GetWithRetry(const std::string& url, std::string& answer, int timeoutSeconds, std::uint64_t maxBytes) {
  CHttpClient client;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string reply;
    const int rc = client.GetLocal(url, reply, timeoutSeconds, maxBytes);
    if (rc == CURLE_OK) {
      answer += reply;
      return true;
    }
    if (rc == CURLE_FILESIZE_EXCEEDED || rc == CURLE_URL_MALFORMAT) break;  // asking again changes nothing
  }
  return false;
}

bool Http_DownloadToFile(const std::string& path, const std::string& url, int timeoutSeconds,
                         std::uint64_t maxBytes) {
  return DownloadToFile(path, url, timeoutSeconds, maxBytes) == CURLE_OK;
}

bool HttpDownloadFile(const std::string& host, int port, const std::string& path,
                      const std::string& localFile, int timeoutSeconds, std::uint64_t maxBytes) {
  const std::string url = host + ":" + std::to_string(port) + "/" + path;
  return DownloadWithRetry("HttpDownloadFile", url, localFile, timeoutSeconds, maxBytes);
}

bool HttpDownloadFile_AllIp(const std::string& address, const std::string& localFile, std::uint64_t maxBytes) {
  return DownloadWithRetry("HttpDownloadFile_AllIp", address, localFile, 6, maxBytes);
}

bool Http_GetUrl(const std::string& address, std::string& reply, std::uint64_t maxBytes) {
  return Http_GetWithRetry(address, reply, 6, maxBytes);
}

bool Http_GetUrlW(const std::u16string& address, std::string& reply, std::uint64_t maxBytes) {
  return Http_GetUrl(Str_WideToMultiByte(address, 65001), reply, maxBytes);
}

bool Http_GetHostPath(const std::string& host, int port, const std::string& path,
                      std::string& reply, std::uint64_t maxBytes) {
  return Http_GetUrl(host + ":" + std::to_string(port) + "/" + path, reply, maxBytes);
}
