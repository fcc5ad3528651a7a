// suitesrv: the local stand-in for the suite's HTTP services.
//
// One route table answers on every port the server listens on (business web,
// history data, ticks, static files); the data folder holds what it serves.
// Every request is written to the request log as one JSON line, before the
// reply leaves, so a client that got its reply finds its request logged.
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace suitesrv {

// Header under which the request's multipart Content-Type is kept.
inline constexpr const char* kOriginalContentType = "X-Suitesrv-Content-Type";

struct Options {
  std::string host = "127.0.0.1";
  // Port of each service; 0 leaves the service out.
  std::map<std::string, int> ports = {
      {"web", 80}, {"history", 9010}, {"tick", 9018}, {"static", 1316}};
  std::string dataDir;     // served folder
  std::string logFile;     // request log (JSON lines)
  std::string readyFile;   // written once every port listens
  std::string captureDir;  // raw request bodies of POSTs, one file each
  bool deflate = false;    // send static and data replies zlib-compressed
};

class Server;

// A request as a route sees it.
struct Request {
  const httplib::Request& http;
  std::string service;  // "web", "history", ...
  std::string body;     // raw body (POST)
};

using Handler = std::function<void(Server&, const Request&, httplib::Response&)>;

class Server {
 public:
  explicit Server(Options options);
  ~Server();

  // Register a route for an exact path (GET or POST).
  void Get(const std::string& path, Handler handler);
  void Post(const std::string& path, Handler handler);

  // Bind every configured port, write the ready file, serve until Stop().
  bool Run();
  void Stop();

  const Options& options() const { return m_options; }
  // Absolute path below the data folder for a relative path, or "" when the
  // relative path would leave the folder (".." parts, absolute paths).
  std::string DataPath(const std::string& relative) const;
  // The whole file `relative` of the data folder; false when it is missing,
  // unreadable or outside the folder.
  bool ReadData(const std::string& relative, std::string& out) const;
  // A reply body, deflated when the server runs with --deflate.
  void SendData(httplib::Response& res, std::string body, const std::string& contentType);
  void NotFound(httplib::Response& res);

 private:
  void Dispatch(const std::string& service, const httplib::Request& req, httplib::Response& res,
                const std::string& body);
  void ServeStatic(const Request& req, httplib::Response& res);
  void LogRequest(const std::string& service, const httplib::Request& req,
                  const httplib::Response& res, std::size_t bodySize);

  Options m_options;
  std::map<std::string, Handler> m_get;
  std::map<std::string, Handler> m_post;
  std::vector<std::unique_ptr<httplib::Server>> m_listeners;
  std::mutex m_logLock;
  std::atomic<std::uint64_t> m_captureSeq{0};
};

// Route sets, one function per area.
void AddFileServiceRoutes(Server& server);
void AddTestRoutes(Server& server);
void AddMarketRoutes(Server& server);
void AddQuoteRoutes(Server& server);

// Query fields of the appKey value: "a|b|c" -> {a, b, c}.
std::vector<std::string> SplitAppKey(const std::string& value);
// A JSON value as one line of UTF-8 text, the form of the servers' replies.
std::string Compact(const Json::Value& value);
// True for a name usable as one path element (no separators, not "." or "..").
bool IsSafeName(const std::string& name);

}  // namespace suitesrv
