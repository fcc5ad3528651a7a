// Plain HTTP requests to the suite's servers (libcurl) and file downloads.
//
// Every operation keeps no state between calls: one transfer handle per call,
// no signals, so any thread may call them. Only http:// and https:// addresses
// are fetched, and redirects are not followed. Log lines carry addresses
// without their query part, since query keys carry user credentials.
#pragma once

#include <chrono>

#include <cstdio>
#include <string>

// Result codes are libcurl's: 0 success, 2 when no transfer handle could be
// made, otherwise the code of the failed transfer. An HTTP status of 400 or
// more is a failed transfer (code 22), so an error page never passes for data;
// so is a body shorter than the server announced (code 18).
// The pause after a failed request with libcurl's code `curlCode`: none
// when nothing answered (the connection refused, the host or proxy unknown:
// a retry would meet the same at once), else 50 ms, giving a busy server
// room before the caller tries again. Any thread.
std::chrono::milliseconds Http_PauseAfterFailure(int curlCode);

class CHttpClient {
 public:
  // GET; the body is appended to `answer`. A reply sent with
  // "Content-Encoding: deflate" is inflated (kept as received when it does not
  // inflate). A failed GET pauses as Http_PauseAfterFailure says.
  int GetLocal(const std::string& url, std::string& answer, int timeoutSeconds);
  // GET; the body is written to `file` (open for binary writing).
  int GetLocal(const std::string& url, std::FILE* file, int timeoutSeconds);
  // POST of `body`; the reply is appended to `answer`. 20-second time-outs.
  int Post(const std::string& url, const std::string& body, std::string& answer);
};

// Up to three text GETs; true on the first that succeeds. `answer` receives the
// body of the good attempt only (nothing of a failed one).
bool Http_GetWithRetry(const std::string& url, std::string& answer, int timeoutSeconds);

// GET into the file at `path`. The body goes to a temporary file beside it,
// renamed over `path` only when the transfer succeeded, so a failure leaves any
// earlier file untouched. False without a transfer when the folder is missing.
// An HTML reply holding "404 Not Found" counts as failed (a server's
// not-found page sent with status 200).
bool Http_DownloadToFile(const std::string& path, const std::string& url, int timeoutSeconds);

// Download "<host>:<port>/<path>" into `localFile` (relative to the
// installation folder), up to three attempts; each failed one is logged.
bool HttpDownloadFile(const std::string& host, int port, const std::string& path,
                      const std::string& localFile, int timeoutSeconds);
// The same with a whole address and a 6-second time-out.
bool HttpDownloadFile_AllIp(const std::string& address, const std::string& localFile);

// Short replies: `Http_GetWithRetry` with a 6-second time-out.
bool Http_GetUrl(const std::string& address, std::string& reply);
// Address given as UTF-16 text.
bool Http_GetUrlW(const std::u16string& address, std::string& reply);
// The address "<host>:<port>/<path>".
bool Http_GetHostPath(const std::string& host, int port, const std::string& path,
                      std::string& reply);
