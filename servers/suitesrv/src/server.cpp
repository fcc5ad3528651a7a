#include "server.h"

#include "platform/fileio.h"
#include "platform/json.h"
#include "worker_pool.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace suitesrv {
namespace {

// Connections waiting to be accepted (a burst of a few hundred clients).
constexpr int kListenBacklog = 1024;

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())) != Z_OK)
    return data;
  out.resize(size);
  return out;
}

std::string ContentTypeFor(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".txt" || ext == ".csv" || ext == ".ini") return "text/plain";
  if (ext == ".html" || ext == ".htm") return "text/html";
  return "application/octet-stream";
}

// Query values that are credentials are never written to the request log:
// every key that reads like one, in any case and any spelling around it
// (user_password, newpwd, apikey, client_secret, key, ...). The suite's appKey
// is a list, handled apart (see IsUploadPath).
std::string Lower(const std::string& text) {
  std::string k;
  for (char c : text) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

bool IsSecretKey(const std::string& key) {
  const std::string k = Lower(key);
  if (k == "appkey") return false;
  for (const char* word : {"pass", "pwd", "secret", "token", "sign", "auth", "cred", "key"})
    if (k.find(word) != std::string::npos) return true;
  return false;
}

// An upload's address, however spelt: the path in any case, with doubled
// slashes or a trailing one. Only there does the appKey's third field carry the
// user's credential; elsewhere it is plain data (a login report's adapter
// address, for one).
bool IsUploadPath(const std::string& path) {
  std::string p;
  for (char c : Lower(path))
    if (c != '/' || p.empty() || p.back() != '/') p += c;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::string name = "/updatefile.ashx";
  return p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0;
}

// The strategy store page, whose appKey's second field is the user's second
// credential: "/CL/CLlist.aspx" in any case.
bool IsStoreListPath(const std::string& path) { return Lower(path) == "/cl/cllist.aspx"; }

// Folders of a relative path below a base; empty for "..", an absolute path
// or nothing at all.
std::vector<std::string> PartsOf(const std::string& relative) {
  std::vector<std::string> parts;
  fs::path rel(relative);
  if (rel.is_absolute()) rel = rel.relative_path();
  for (const auto& p : rel) {
    const std::string s = p.string();
    if (s.empty() || s == ".") continue;
    if (s == "..") return {};
    parts.push_back(s);
  }
  return parts;
}

// The folder of `parts` (all but the last when `dropLast`) opened below
// `base` without following a link; -1 when a level is missing or a link.
int OpenFolderNoLinks(const std::string& base, const std::vector<std::string>& parts, bool dropLast) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const size_t levels = dropLast ? parts.size() - 1 : parts.size();
  for (size_t i = 0; i < levels && dir >= 0; ++i) {
    const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = next;
  }
  return dir;
}

// Exchange time with its zone: "2025-03-03 09:00:00.123+08:00".
std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char clock[40], zone[8];
  std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &tm);
  std::strftime(zone, sizeof zone, "%z", &tm);  // "+0800"
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  char out[64];
  std::snprintf(out, sizeof out, "%s.%03d%.3s:%.2s", clock, static_cast<int>(ms.count()), zone, zone + 3);
  return out;
}

}  // namespace

std::vector<std::string> SplitAppKey(const std::string& value) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = value.find('|', start);
    fields.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

std::map<std::string, std::string> PathFields(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string field = text.substr(start, end - start);
    if (const auto eq = field.find('='); eq != std::string::npos) out[field.substr(0, eq)] = field.substr(eq + 1);
    start = end + 1;
  }
  return out;
}

std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, value);
}

bool IsSafeName(const std::string& name) {
  return plat::IsPlainName(name);
}

bool Server::PasswordOk(const std::string& user, const std::string& password) const {
  std::string text;
  Json::Value accounts;
  if (!ReadData("cloud/accounts.json", text) || !plat::ParseJsonObject(text, accounts)) return true;
  return accounts[user].isString() && accounts[user].asString() == password;
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

Server::Server(Options options) : m_options(std::move(options)) {
  AddFileServiceRoutes(*this);
  AddTestRoutes(*this);
  AddMarketRoutes(*this);
  AddUserRoutes(*this);
  AddNoticeRoutes(*this);
  AddQuoteRoutes(*this);
  AddAccountRoutes(*this);
  AddUserDataRoutes(*this);
  AddCloudRoutes(*this);
  AddWebDataRoutes(*this);
  AddProductConfigRoutes(*this);
  AddRadarRoutes(*this);
  AddStoreRoutes(*this);
  AddEditorRoutes(*this);
  AddCloudPolicyRoutes(*this);
  AddPolicyUploadRoutes(*this);
}

Server::~Server() {
  Stop();
  if (!m_spoolDir.empty()) {
    std::error_code ec;
    fs::remove_all(m_spoolDir, ec);
  }
}

void Server::Add(RouteTable& table, const std::string& server, const std::string& path,
                 Handler handler) {
  if (server != kAnyServer && !m_options.ports.count(server))
    throw std::logic_error("suitesrv: route " + path + " of an unknown server " + server);
  table[path].push_back(Route{server, std::move(handler)});
}

void Server::Get(const std::string& server, const std::string& path, Handler handler) {
  Add(m_get, server, path, std::move(handler));
}

void Server::Post(const std::string& server, const std::string& path, Handler handler) {
  Add(m_post, server, path, std::move(handler));
}

void Server::GetAnyCase(const std::string& server, const std::string& path, Handler handler) {
  Add(m_getAnyCase, server, Lower(path), std::move(handler));
}

void Server::PostAnyCase(const std::string& server, const std::string& path, Handler handler) {
  Add(m_postAnyCase, server, Lower(path), std::move(handler));
}

void Server::GetPrefix(const std::string& server, const std::string& prefix, Handler handler) {
  Add(m_getPrefix, server, prefix, std::move(handler));
}

std::int64_t Server::Now() const {
  if (m_options.clockStart == 0) return static_cast<std::int64_t>(std::time(nullptr));
  return m_options.clockStart +
         std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_clockStarted).count();
}

std::string Server::Today() const {
  if (!m_options.today.empty()) return m_options.today;
  const std::time_t now = static_cast<std::time_t>(Now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

int Server::ServerPort(const std::string& server) const {
  const auto it = m_options.ports.find(server);
  if (it == m_options.ports.end()) return 0;
  if (it->second == kSameAsHistory) return ServerPort(kHistory);
  return it->second;
}

std::string Server::DataPath(const std::string& relative) const {
  fs::path rel(relative);
  if (rel.is_absolute()) rel = rel.relative_path();
  for (const auto& part : rel)
    if (part == "..") return {};
  return (fs::path(m_options.dataDir) / rel).lexically_normal().string();
}

int Server::OpenData(const std::string& relative) const {
  const auto parts = PartsOf(relative);
  if (parts.empty()) return -1;
  const int dir = OpenFolderNoLinks(m_options.dataDir, parts, true);
  if (dir < 0) return -1;
  // Not blocking: opening a FIFO for reading would wait for a writer.
  const int fd = ::openat(dir, parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Server::ReadData(const std::string& relative, std::string& out) const {
  const int fd = OpenData(relative);
  if (fd < 0) return false;
  std::string data;
  char buf[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (ok) out = std::move(data);
  return ok;
}

bool Server::MakeDataFolders(const std::string& relative) const {
  const auto parts = PartsOf(relative);
  if (parts.empty()) return false;
  int dir = ::open(m_options.dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& part : parts) {
    if (dir < 0) return false;
    if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) {
      ::close(dir);
      return false;
    }
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    dir = next;
  }
  if (dir < 0) return false;
  ::close(dir);
  return true;
}

std::string Server::SpoolFile() {
  if (m_spoolDir.empty()) return {};
  std::string path = m_spoolDir + "/body-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

void Server::SendData(httplib::Response& res, std::string body, const std::string& contentType) {
  if (m_options.deflate) {
    body = Deflate(body);
    res.set_header("Content-Encoding", "deflate");
  }
  res.set_content(std::move(body), contentType);
}

bool Server::SendOverride(const std::string& route, httplib::Response& res,
                          const std::string& contentType) {
  std::string body;
  if (!ReadData("md/override/" + route + ".json", body)) return false;
  SendData(res, std::move(body), contentType);
  return true;
}

void Server::NotFound(httplib::Response& res) {
  res.status = 404;
  res.set_content(
      "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1></body></html>",
      "text/html");
}

void Server::ServeStatic(const Request& req, httplib::Response& res) {
  std::string body;
  if (!ReadData("www" + req.http.path, body)) return NotFound(res);
  SendData(res, std::move(body), ContentTypeFor(req.http.path));
}

void Server::Dispatch(const std::vector<std::string>& servers, const httplib::Request& req,
                      httplib::Response& res, const std::string& bodyPath, std::uint64_t bodySize) {
  auto serves = [&servers](const std::string& server) {
    return server == kAnyServer || std::find(servers.begin(), servers.end(), server) != servers.end();
  };
  // A request that no route of these servers takes is logged under all of them.
  std::string service;
  for (const auto& s : servers) service += (service.empty() ? "" : "+") + s;
  try {
    const auto& table = req.method == "POST" ? m_post : m_get;
    const Route* route = nullptr;
    if (auto it = table.find(req.path); it != table.end())
      for (const Route& r : it->second)
        if (serves(r.server)) {
          route = &r;
          break;
        }
    if (!route) {
      const auto& anyCase = req.method == "POST" ? m_postAnyCase : m_getAnyCase;
      if (auto it = anyCase.find(Lower(req.path)); it != anyCase.end())
        for (const Route& r : it->second)
          if (!route && serves(r.server)) route = &r;
    }
    if (!route && req.method == "GET")
      for (const auto& [prefix, routes] : m_getPrefix)
        if (req.path.rfind(prefix, 0) == 0)
          for (const Route& r : routes)
            if (!route && serves(r.server)) route = &r;
    if (route) {
      if (route->server != kAnyServer) service = route->server;
      Request request{req, service, bodyPath, bodySize, {}};
      if (!bodyPath.empty() && bodySize <= kSmallBody)
        if (auto text = plat::ReadWholeFile(bodyPath); text && text->size() <= kSmallBody)
          request.body = std::move(*text);
      route->handler(*this, request, res);
    } else if (req.method == "GET" && serves(kWeb) && Lower(fs::path(req.path).extension().string()) == ".cz") {
      // Strategy packages lie on the business web server as files of <data>/web/.
      service = kWeb;
      std::string body;
      if (ReadData("web" + req.path, body))
        SendData(res, std::move(body), "application/octet-stream");
      else
        NotFound(res);
    } else if (req.method == "GET" && serves(kStatic)) {
      service = kStatic;
      ServeStatic(Request{req, service, bodyPath, bodySize, {}}, res);
    } else {
      NotFound(res);
    }
  } catch (const std::exception& e) {
    // The reason may name files of the server: it goes to the operator only.
    std::fprintf(stderr, "suitesrv: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
    res.status = 500;
    res.set_content("server error", "text/plain");
  }
  if (!m_options.captureDir.empty() && req.method == "POST") {
    const auto seq = ++m_captureSeq;
    std::error_code ec;
    if (!bodyPath.empty())
      fs::copy_file(bodyPath, fs::path(m_options.captureDir) / (std::to_string(seq) + ".body"),
                    fs::copy_options::overwrite_existing, ec);
    std::ostringstream headers;
    headers << req.method << ' ' << req.target << ' ' << req.version << "\r\n";
    for (const auto& [k, v] : req.headers) {
      if (k == "Content-Type" && req.has_header(kOriginalContentType)) continue;
      if (k == kOriginalContentType)
        headers << "Content-Type: " << v << "\r\n";
      else
        headers << k << ": " << v << "\r\n";
    }
    std::ofstream(fs::path(m_options.captureDir) / (std::to_string(seq) + ".headers"),
                  std::ios::binary)
        << headers.str();
  }
  LogRequest(service, req, res, bodySize);
}

void Server::LogRequest(const std::string& service, const httplib::Request& req,
                        const httplib::Response& res, std::size_t bodySize) {
  Json::Value line;
  line["time"] = NowText();
  line["service"] = service;
  line["method"] = req.method;
  line["path"] = req.path;
  Json::Value query(Json::objectValue);
  for (const auto& [k, v] : req.params) {
    std::string value = v;
    if (IsSecretKey(k)) {
      value = "***";
    } else if (Lower(k) == "appkey" && (IsUploadPath(req.path) || req.path == "/user/ChangeLoginPass.ashx" ||
                                         IsStoreListPath(req.path))) {
      // The third field of an upload's appKey is the user's credential; the
      // password change carries the old and the new password.
      auto fields = SplitAppKey(v);
      if (fields.size() > 2) fields[2] = "***";
      if (fields.size() > 1 && IsStoreListPath(req.path)) fields[1] = "***";
      if (fields.size() > 1 && req.path == "/user/ChangeLoginPass.ashx") fields[1] = "***";
      value.clear();
      for (std::size_t i = 0; i < fields.size(); ++i) value += (i ? "|" : "") + fields[i];
    }
    query[k] = value;
  }
  line["query"] = query;
  // The library sets a reply's status to 200 only after the route returns.
  line["status"] = res.status == -1 ? 200 : res.status;
  line["requestBytes"] = static_cast<Json::UInt64>(bodySize);
  line["replyBytes"] = static_cast<Json::UInt64>(res.body.size());
  WriteLogLine(line);
}

void Server::LogEvent(Json::Value line) {
  line["time"] = NowText();
  WriteLogLine(line);
}

void Server::WriteLogLine(const Json::Value& line) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  const std::string text = Json::writeString(w, line) + "\n";
  std::lock_guard guard(m_logLock);
  if (m_options.logFile.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  } else if (!(std::ofstream(m_options.logFile, std::ios::binary | std::ios::app) << text)) {
    plat::ReportWriteFailure(m_options.logFile, errno);
  }
}

bool Server::Run() {
  // One listener per port, serving every server configured on it.
  std::map<int, std::vector<std::string>> byPort;
  for (const auto& [server, configured] : m_options.ports) {
    (void)configured;
    if (const int port = ServerPort(server); port != 0) byPort[port].push_back(server);
  }
  // Request bodies are spooled into a private folder of this run.
  if (m_spoolDir.empty()) {
    std::string spool = (fs::temp_directory_path() / "suitesrv-spool-XXXXXX").string();
    if (::mkdtemp(spool.data())) m_spoolDir = spool;
  }
  for (const auto& [port, servers] : byPort) {
    auto srv = std::make_unique<httplib::Server>();
    srv->Get(".*", [this, servers](const httplib::Request& req, httplib::Response& res) {
      Dispatch(servers, req, res, {}, 0);
    });
    srv->Post(".*", [this, servers](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
      // The body goes to disk as it arrives: an upload of any size costs a
      // fixed amount of memory.
      const std::string path = SpoolFile();
      std::FILE* spool = path.empty() ? nullptr : std::fopen(path.c_str(), "wbe");
      std::uint64_t size = 0;
      bool stored = spool != nullptr;
      reader([&](const char* data, size_t length) {
        size += length;
        if (stored && std::fwrite(data, 1, length, spool) != length) stored = false;
        return true;
      });
      if (spool && std::fclose(spool) != 0) stored = false;
      if (stored) {
        Dispatch(servers, req, res, path, size);
      } else {
        res.status = 507;
        res.set_content("server error", "text/plain");
        LogRequest(servers.front(), req, res, size);
      }
      if (!path.empty()) ::unlink(path.c_str());
    });
    // Uploads are read as raw bytes (the file service parses and captures the
    // multipart body itself): hide the multipart type from the library's own
    // form parser, keeping the original under another name. No part of a
    // file is served on request: a Range of many overlapping parts would
    // multiply a reply (no client of the suite asks for parts).
    srv->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
      auto& writable = const_cast<httplib::Request&>(req);  // the server's own object
      if (req.is_multipart_form_data()) {
        const std::string type = req.get_header_value("Content-Type");
        writable.headers.erase("Content-Type");
        writable.headers.emplace("Content-Type", "application/octet-stream");
        writable.headers.emplace(kOriginalContentType, type);
      }
      writable.headers.erase("Range");
      writable.ranges.clear();
      return httplib::Server::HandlerResponse::Unhandled;
    });
    srv->set_payload_max_length(std::size_t{256} << 20);
    // Enough workers that slow clients leave the port to others, and none
    // waits on a client longer than the read time-out; started as needed.
    const int workers = std::max(1, m_options.workers);
    srv->new_task_queue = [workers] { return new GrowingWorkerPool(static_cast<std::size_t>(workers)); };
    srv->set_read_timeout(m_options.readTimeoutSeconds, 0);
    srv->set_write_timeout(m_options.readTimeoutSeconds, 0);
    srv->set_keep_alive_timeout(m_options.readTimeoutSeconds);
    // The library listens with a backlog of 5: a burst of clients would wait
    // a second for a retried handshake. The socket is taken here to listen
    // again with room for them.
    int listenSocket = -1;
    srv->set_socket_options([&listenSocket](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listenSocket = sock;
    });
    errno = 0;
    if (!srv->bind_to_port(m_options.host.c_str(), port)) {
      const int error = errno;
      std::string names;
      for (const auto& server : servers) names += (names.empty() ? "" : ", ") + server;
      std::fprintf(stderr, "suitesrv: cannot listen on %s:%d (%s): %s\n", m_options.host.c_str(), port,
                   names.c_str(), error != 0 ? plat::ErrorText(error).c_str() : "no address to bind");
      return false;
    }
    if (listenSocket >= 0) ::listen(listenSocket, kListenBacklog);
    m_listeners.push_back(std::move(srv));
  }
  if (m_listeners.empty()) {
    std::fprintf(stderr, "suitesrv: no port to listen on\n");
    return false;
  }
  for (const auto& [port, servers] : byPort)
    for (const auto& server : servers)
      std::fprintf(stderr, "listening on %s:%d (%s)\n", m_options.host.c_str(), port, server.c_str());
  std::fflush(stderr);
  std::vector<std::thread> threads;
  // Bound sockets already listen: connections wait in the backlog until served.
  for (auto& srv : m_listeners) threads.emplace_back([&srv] { srv->listen_after_bind(); });
  if (!m_options.readyFile.empty()) {
    Json::Value ready;
    for (const auto& [port, servers] : byPort)
      for (const auto& server : servers) ready[server] = port;
    ready["pid"] = static_cast<int>(::getpid());
    plat::WriteFileAtomic(m_options.readyFile, Json::writeString(Json::StreamWriterBuilder(), ready));
  }
  for (auto& t : threads) t.join();
  return true;
}

void Server::Stop() {
  for (auto& srv : m_listeners) srv->stop();
}

}  // namespace suitesrv
