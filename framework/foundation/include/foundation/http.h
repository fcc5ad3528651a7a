// Plain HTTP requests to the suite's servers (libcurl) and file downloads.
//
// Every operation keeps no state between calls: one transfer handle per call,
// no signals, so any thread may call them. Only http:// and https:// addresses
// are fetched, and redirects are not followed. Log lines carry addresses
// without their query part, since query keys carry user credentials.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

// How much of an answer a request reads: every request names its bound in
// bytes (the body as it arrives; an inflated body is held to the same bound).
// A transfer that would go past it stops there, one whose announced length is
// beyond it is not begun: it fails with CURLE_FILESIZE_EXCEEDED (63), logged
// as "应答过大" with the bound and the address, and its caller gets nothing
// of it; the retrying helpers do not ask again.
// Start-up lists, login answers and the other short texts: 1 MiB.
inline constexpr std::uint64_t kHttpShortAnswerBytes = std::uint64_t{1} << 20;
// A request that names no bound of its own: 16 MiB.
inline constexpr std::uint64_t kHttpAnswerBytes = std::uint64_t{16} << 20;

// Result codes are libcurl's: 0 success, 2 when no transfer handle could be
// made, otherwise the code of the failed transfer. An HTTP status of 400 or
// more is a failed transfer (code 22), so an error page never passes for data;
// so is a body shorter than the server announced (code 18).
// The pause after a failed request with libcurl's code `curlCode`: none
// when nothing answered (the connection refused, the host or proxy unknown:
// a retry would meet the same at once), else 50 ms, giving a busy server
// room before the caller tries again. Any thread.
std::chrono::milliseconds Http_PauseAfterFailure(int curlCode);

// The servers that refused a connection or could not be found during one run
// (a back-test, an optimisation), with the reason each gave. A run owns one and
// installs it (HttpRefusalScope) for its requests: a server that refused is then
// not tried again within the run; each request to it fails at once with
// CURLE_COULDNT_CONNECT. A server that took the connection but sent no answer
// within the request's time-out counts as refused too ("no answer within N s"),
// so a stalled server costs one time-out per run, not one per request.
// Servers are "host:port" as written in the address (lower case; port 80 or
// 443 from the scheme when the address names none).
//
// The memory also keeps the first thing that went wrong with a server that did
// answer (an HTTP error status, a reply cut short, an answer its caller could
// not use: Http_NoteBadAnswer), so a run that found no data can name it; such
// a server is still asked.
//
// StopRequests ends the run's requests: every later one fails at once with
// CURLE_ABORTED_BY_CALLBACK, and one in flight gives up within about a second.
// Any thread.
class HttpRefusedServers {
 public:
  // True, with the reason it gave, when `server` refused during the run.
  bool Refused(const std::string& server, std::string* reason = nullptr) const;
  void NoteRefused(const std::string& server, const std::string& reason);
  // The first problem noted of a server that answered; false when none.
  bool Problem(const std::string& server, std::string* problem = nullptr) const;
  void NoteProblem(const std::string& server, const std::string& problem);
  // Every server noted (refused or with a problem): server -> what went wrong.
  std::map<std::string, std::string> Noted() const;
  void StopRequests() { m_stopped.store(true); }
  bool RequestsStopped() const { return m_stopped.load(); }

 private:
  // The text noted of `server` in one of the two maps, under the lock.
  bool Find(const std::map<std::string, std::string>& noted, const std::string& server, std::string* text) const;
  void Note(std::map<std::string, std::string>& noted, const std::string& server, const std::string& text);
  mutable std::mutex m_lock;
  std::map<std::string, std::string> m_refused;   // server -> reason
  std::map<std::string, std::string> m_problems;  // server -> first problem
  std::atomic<bool> m_stopped{false};
};

// Installs `memory` for every request of the process until the scope ends
// (the run's compose code makes one around the run); the scope before it comes
// back afterwards. Without one, every request tries its server. Main thread,
// before and after the run's own threads.
class HttpRefusalScope {
 public:
  explicit HttpRefusalScope(HttpRefusedServers& memory);
  ~HttpRefusalScope();
  HttpRefusalScope(const HttpRefusalScope&) = delete;
  HttpRefusalScope& operator=(const HttpRefusalScope&) = delete;

 private:
  HttpRefusedServers* m_before;
};

// The installed memory of the run, or null. Any thread.
HttpRefusedServers* Http_RefusedServers();

// Notes in the installed memory (if any) that the server of `url` gave an
// answer its caller could not use, e.g. "gave an answer that is not JSON";
// the address's path (without its query) is added. Any thread.
void Http_NoteBadAnswer(const std::string& url, const std::string& what);

// "host:port" of an address ("http://h:1/p", "h:1/p", "https://h/p": h:443);
// empty when it names no host. Any thread.
std::string Http_ServerOf(const std::string& url);

// The HTTP library's one set-up of the process (it loads the TLS library's
// settings, a millisecond), done now, for a program that starts it on a
// thread of its own while it reads its files; a request made meanwhile waits
// for it. Does nothing where the library's set-up is not safe beside other
// threads (the first request then does it, as without this call).
void Http_SetUpAhead();

// Each operation reads at most `maxBytes` of the answer (see kHttpShortAnswerBytes).
class CHttpClient {
 public:
  // GET; the body is appended to `answer`. A reply sent with
  // "Content-Encoding: deflate" is inflated (kept as received when it does not
  // inflate within the bound). A failed GET pauses as Http_PauseAfterFailure says.
  int GetLocal(const std::string& url, std::string& answer, int timeoutSeconds,
               std::uint64_t maxBytes = kHttpAnswerBytes);
  // GET; the body is written to `file` (open for binary writing).
  int GetLocal(const std::string& url, std::FILE* file, int timeoutSeconds,
               std::uint64_t maxBytes = kHttpAnswerBytes);
  // POST of `body`; the reply is appended to `answer`. 20-second time-outs.
  int Post(const std::string& url, const std::string& body, std::string& answer,
           std::uint64_t maxBytes = kHttpAnswerBytes);
};

// Up to three text GETs; true on the first that succeeds. `answer` receives the
// body of the good attempt only (nothing of a failed one). An answer past the
// bound is not asked again.
bool Http_GetWithRetry(const std::string& url, std::string& answer, int timeoutSeconds,
                       std::uint64_t maxBytes = kHttpAnswerBytes);

// GET into the file at `path`. The body goes to a temporary file beside it,
// renamed over `path` only when the transfer succeeded, so a failure leaves any
// earlier file untouched. False without a transfer when the folder is missing.
// An HTML reply holding "404 Not Found" counts as failed (a server's
// not-found page sent with status 200).
bool Http_DownloadToFile(const std::string& path, const std::string& url, int timeoutSeconds,
                         std::uint64_t maxBytes = kHttpAnswerBytes);

// Download "<host>:<port>/<path>" into `localFile` (relative to the
// installation folder), up to three attempts (one when the answer is past the
// bound); each failed one is logged.
bool HttpDownloadFile(const std::string& host, int port, const std::string& path,
                      const std::string& localFile, int timeoutSeconds,
                      std::uint64_t maxBytes = kHttpAnswerBytes);
// The same with a whole address and a 6-second time-out.
bool HttpDownloadFile_AllIp(const std::string& address, const std::string& localFile,
                            std::uint64_t maxBytes = kHttpAnswerBytes);

// Short replies: `Http_GetWithRetry` with a 6-second time-out.
bool Http_GetUrl(const std::string& address, std::string& reply, std::uint64_t maxBytes = kHttpAnswerBytes);
// Address given as UTF-16 text.
bool Http_GetUrlW(const std::u16string& address, std::string& reply, std::uint64_t maxBytes = kHttpAnswerBytes);
// The address "<host>:<port>/<path>".
bool Http_GetHostPath(const std::string& host, int port, const std::string& path,
                      std::string& reply, std::uint64_t maxBytes = kHttpAnswerBytes);
