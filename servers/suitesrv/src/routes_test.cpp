// Replies that only tests ask for, under "/_suitesrv/": faults of real servers
// that the clients must survive.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "server.h"

namespace suitesrv {

void AddTestRoutes(Server& server) {
  // "Content-Encoding: deflate" over bytes that are no zlib stream.
  server.Get(kAnyServer, "/_suitesrv/bad-deflate", [](Server&, const Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "deflate");
    res.set_content("plain text, not deflated", "text/plain");
  });
  // A slow reply: "?ms=N" milliseconds before the text "slow".
  server.Get(kAnyServer, "/_suitesrv/slow", [](Server&, const Request& req, httplib::Response& res) {
    const int ms = std::atoi(req.http.get_param_value("ms").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 30000)));
    res.set_content("slow", "text/plain");
  });
  // "ok" under any status: "?code=N" (a redirect or an error page that reads like a success).
  server.Post(kAnyServer, "/_suitesrv/status", [](Server&, const Request& req, httplib::Response& res) {
    res.status = std::clamp(std::atoi(req.http.get_param_value("code").c_str()), 100, 599);
    res.set_content("ok", "text/plain");
  });
  // A not-found page sent with status 200, as some web servers do.
  server.Get(kAnyServer, "/_suitesrv/notfound-page", [](Server&, const Request&, httplib::Response& res) {
    res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
  });
}

}  // namespace suitesrv
