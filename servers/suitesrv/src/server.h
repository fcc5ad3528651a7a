// suitesrv: the local stand-in for the suite's HTTP services.
//
// Each route belongs to one of the suite's servers (business web, history
// data, tick, latest tick, static files) and answers only on that server's
// port; elsewhere the path is not found, as it would be on the real servers.
// Servers configured on one port share its listener. The data folder holds
// what it serves. Every request is written to the request log as one JSON line
// (with the server that answered it), before the reply leaves, so a client
// that got its reply finds its request logged.
//
// Hostile clients and planted files: files of the data folder are read only
// when they are regular files reached without a link; a worker waits at most
// the read time-out for a client (and enough workers serve, so slow clients
// leave the port to the others); Range requests are not served (no client of
// the suite asks for parts); request bodies are spooled to disk, never held
// in memory; a failing route answers 500 without its reason (which may name
// paths); credentials never reach the request log.
//
// In detail: a link, a FIFO or a device in the data folder is "not found";
// each port serves `workers` requests at once and listens with a backlog of
// 1024 connections; Range headers are ignored (the whole file is sent once);
// bodies up to kSmallBody are also handed to routes whole, larger ones are
// streamed from the spool file (an upload of 250 MB costs about 10 MB of
// memory); a failing route answers 500 "server error" and writes its reason
// to standard error. Every query key that reads like a credential (pass,
// pwd, secret, token, sign, auth, cred, key, in any case; not appKey) is
// masked in the log on every path, and so is the third field of an upload's
// appKey (the user's credential) however the upload path is spelt (any
// case, doubled slashes), and the second field of the strategy store's
// appKey ("/CL/CLlist.aspx", the user's second credential); other appKeys stay whole (a login report's third
// field is the adapter address, which the login tests read back).
//
// The request log: one JSON line per request with the server that answered,
// the real reply status and the exchange time with its zone ("2025-03-03
// 09:00:00.123+08:00"); a log file it cannot write is reported once on
// standard error. At start each server prints "listening on HOST:PORT
// (server)" on standard error; a port it cannot listen on is named with the
// system's reason.
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/quote_record.h"

namespace suitesrv {

// Header under which the request's multipart Content-Type is kept.
inline constexpr const char* kOriginalContentType = "X-Suitesrv-Content-Type";

// The servers suitesrv stands in for, by the names of their port options.
inline constexpr const char* kWeb = "web";          // business web server
inline constexpr const char* kHistory = "history";  // history-data server
inline constexpr const char* kTick = "tick";        // tick server
inline constexpr const char* kLatest = "latest";    // latest-tick server
inline constexpr const char* kStatic = "static";    // static file server
inline constexpr const char* kUserData = "userdata";  // user-data server (the user's fills)
inline constexpr const char* kClientIp = "clientip";  // client-address service
inline constexpr const char* kLoginStatus = "loginstatus";  // login-status and login-count services (1315)
inline constexpr const char* kProductConfig = "productconfig";  // per-user product configuration (2000)
inline constexpr const char* kRadar = "radar";  // market-radar server (the suite's 9015)
inline constexpr const char* kEditor = "editor";  // the strategy editor's code-library server (1450)
inline constexpr const char* kHelp = "help";  // the editor's function help pages (2100)
inline constexpr const char* kTutorial = "tutorial";  // the editor's tutorial pages (2200)
// Routes of suitesrv itself (test faults): on every port.
inline constexpr const char* kAnyServer = "*";

// Port value of the latest-tick server that follows the history-data server's
// port (both are 9010 by default, so one listener serves both).
inline constexpr int kSameAsHistory = -1;

struct Options {
  std::string host = "127.0.0.1";
  // Port of each server; 0 leaves the server out.
  std::map<std::string, int> ports = {{kWeb, 80},
                                      {kHistory, 9010},
                                      {kTick, 9018},
                                      {kLatest, kSameAsHistory},
                                      {kStatic, 1316},
                                      // Off unless given (the suite's
                                      // ports: 1314 and 1315).
                                      {kUserData, 0},
                                      {kClientIp, 0},
                                      // Off unless given: its default port
                                      // (1315) is one other services use.
                                      {kLoginStatus, 0},
                                      {kProductConfig, 0},
                                      // Off unless given (the suite's 9015).
                                      {kRadar, 0},
                                      // Off unless given (the suite's 1450).
                                      {kEditor, 0},
                                      // Off unless given (the suite's 2100, 2200).
                                      {kHelp, 0},
                                      {kTutorial, 0}};
  std::string dataDir;     // served folder
  std::string logFile;     // request log (JSON lines)
  std::string readyFile;   // written with the ports once every port listens
  std::string captureDir;  // raw request bodies of POSTs, one file each
  bool deflate = false;    // send static and data replies zlib-compressed
  std::string today;       // the servers' date "YYYYMMDD"; empty: the clock's
  // The servers' clock at start, seconds since 1970 (it runs on from there);
  // 0: this machine's.
  std::int64_t clockStart = 0;
  int workers = 128;       // requests served at once per port
  int readTimeoutSeconds = 5;  // longest wait for the next bytes of a client
};

class Server;

// A request as a route sees it.
struct Request {
  const httplib::Request& http;
  std::string service;    // the server the route belongs to: "web", "history", ...
  std::string bodyPath;   // the raw body (POST), spooled to a file of its own; "" for GET
  std::uint64_t bodySize = 0;
  // The body itself when it holds at most kSmallBody bytes (a JSON record, a
  // form); empty for larger ones, which routes stream from bodyPath.
  std::string body;
};
inline constexpr std::uint64_t kSmallBody = std::uint64_t{1} << 20;

using Handler = std::function<void(Server&, const Request&, httplib::Response&)>;

class Server {
 public:
  explicit Server(Options options);
  ~Server();

  // Register a route of one server (kWeb, kHistory, ...) for an exact path.
  void Get(const std::string& server, const std::string& path, Handler handler);
  void Post(const std::string& server, const std::string& path, Handler handler);
  // Routes whose path matches in any letter case (the suite's clients spell
  // some paths several ways); exact routes come first.
  void GetAnyCase(const std::string& server, const std::string& path, Handler handler);
  void PostAnyCase(const std::string& server, const std::string& path, Handler handler);
  // A GET route for every path that begins with `prefix` (the services that
  // carry their query in the path itself); exact routes come first.
  void GetPrefix(const std::string& server, const std::string& prefix, Handler handler);
  // One line of the request log for an event that is not an HTTP request
  // (the cloud trade responder's messages); "time" is added.
  void LogEvent(Json::Value line);

  // Bind every configured port, write the ready file, serve until Stop().
  bool Run();
  void Stop();

  const Options& options() const { return m_options; }
  // The port a server listens on (0 when it is left out).
  int ServerPort(const std::string& server) const;
  // Today's date "YYYYMMDD": the one given at start, else the clock's
  // (exchange time).
  std::string Today() const;
  // The servers' clock now, seconds since 1970: the machine's, or the one
  // set at start run on since.
  std::int64_t Now() const;
  // Absolute path below the data folder for a relative path, or "" when the
  // relative path would leave the folder (".." parts, absolute paths).
  std::string DataPath(const std::string& relative) const;
  // The whole file `relative` of the data folder; false when it is missing,
  // unreadable, outside the folder, no regular file (a FIFO, a device) or
  // reached through a link.
  bool ReadData(const std::string& relative, std::string& out) const;
  // The file `relative` of the data folder opened for reading under the same
  // rules (-1 otherwise); the caller closes it.
  int OpenData(const std::string& relative) const;
  // Creates the folders of `relative` below the data folder, level by level;
  // false when a level exists as a link or as no folder.
  bool MakeDataFolders(const std::string& relative) const;
  // Held while a stored name is chosen and taken (uploads of one name at once).
  std::mutex& StoreLock() { return m_storeLock; }
  // Whether `password` is the suite user's: the users and their passwords are
  // cloud/accounts.json ({"user":"password"}); without a readable file every
  // password passes.
  bool PasswordOk(const std::string& user, const std::string& password) const;
  // A reply body, deflated when the server runs with --deflate.
  void SendData(httplib::Response& res, std::string body, const std::string& contentType);
  // A test's fixed reply for a route: the file md/override/<route>.json of
  // the data folder, sent as it is; false when there is none.
  bool SendOverride(const std::string& route, httplib::Response& res,
                    const std::string& contentType = "application/json");
  void NotFound(httplib::Response& res);
  // A GET of the static file server: the file below <data>/www/ of its path, else 404.
  void ServeStatic(const Request& req, httplib::Response& res);
  // Where the latest-tick services take a contract's live quotes from (the
  // quote replay's last two, the newest last); set before Run(). Without
  // one, or while it has none for a code, the tick files' last ticks answer.
  using LiveQuotes = std::function<std::vector<QuoteRecord>(const std::string& code)>;
  void SetLiveQuotes(LiveQuotes live) { m_liveQuotes = std::move(live); }
  std::vector<QuoteRecord> LiveQuotesOf(const std::string& code) const {
    return m_liveQuotes ? m_liveQuotes(code) : std::vector<QuoteRecord>{};
  }

 private:
  struct Route {
    std::string server;
    Handler handler;
  };
  using RouteTable = std::map<std::string, std::vector<Route>>;  // by path
  void Add(RouteTable& table, const std::string& server, const std::string& path, Handler handler);
  // Serve a request that arrived on a port of these servers.
  void Dispatch(const std::vector<std::string>& servers, const httplib::Request& req,
                httplib::Response& res, const std::string& bodyPath, std::uint64_t bodySize);
  // A new empty file for one request body in the spool folder; "" when none can be made.
  std::string SpoolFile();
  void LogRequest(const std::string& service, const httplib::Request& req,
                  const httplib::Response& res, std::size_t bodySize);
  void WriteLogLine(const Json::Value& line);

  Options m_options;
  std::chrono::steady_clock::time_point m_clockStarted = std::chrono::steady_clock::now();
  RouteTable m_get;
  RouteTable m_post;
  RouteTable m_getPrefix;
  RouteTable m_getAnyCase;   // by lower-case path
  RouteTable m_postAnyCase;
  std::vector<std::unique_ptr<httplib::Server>> m_listeners;
  std::mutex m_logLock;
  std::mutex m_storeLock;
  std::atomic<std::uint64_t> m_captureSeq{0};
  std::string m_spoolDir;  // private folder of spooled request bodies
  LiveQuotes m_liveQuotes;
};

// Route sets, one function per area.
void AddFileServiceRoutes(Server& server);
void AddTestRoutes(Server& server);
void AddMarketRoutes(Server& server);
void AddQuoteRoutes(Server& server);
void AddUserRoutes(Server& server);
void AddNoticeRoutes(Server& server);
void AddAccountRoutes(Server& server);
void AddUserDataRoutes(Server& server);
void AddCloudRoutes(Server& server);
void AddWebDataRoutes(Server& server);
void AddProductConfigRoutes(Server& server);
void AddRadarRoutes(Server& server);
void AddStoreRoutes(Server& server);
void AddEditorRoutes(Server& server);
// The editor server's cloud strategy store (routes_cloudpolicy.cpp).
void AddCloudPolicyRoutes(Server& server);
void AddPolicyUploadRoutes(Server& server);

// Query fields of the appKey value: "a|b|c" -> {a, b, c}.
std::vector<std::string> SplitAppKey(const std::string& value);
// The fields of a query carried in a path: "a=1&b=2" -> {a: 1, b: 2}.
std::map<std::string, std::string> PathFields(const std::string& text);
// A JSON value as one line of UTF-8 text, the form of the servers' replies.
std::string Compact(const Json::Value& value);
// True for a name usable as one path element (no separators, not "." or "..").
bool IsSafeName(const std::string& name);
// Text as HTML character data and attribute values: < > & " escaped.
std::string HtmlEscape(const std::string& text);

}  // namespace suitesrv
