// RouteFaults: a service's test fault switches by route name. A switched
// route answers a status with a body, or holds the request and then 504,
// instead of doing its work. The switches are set on
//   POST <path>?route=R&status=N   (default 503; the POST's body is the answer's)
//   POST <path>?route=R&silent=1[&ms=N]   (held N ms, 20000 by default, at most 60000)
//   POST <path>?route=R&clear=1
// where R must be one of the service's routes. Thread-safe.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server.h"

namespace suitesrv {

class RouteFaults {
 public:
  explicit RouteFaults(std::vector<std::string> routes) : m_routes(std::move(routes)) {}

  // Answers by the route's switch; true when it did (the route does nothing then).
  bool Answer(const std::string& route, httplib::Response& res);
  // Sets or clears a switch from the POST's parameters.
  void Switch(const Request& req, httplib::Response& res);

 private:
  struct Fault {
    int status = 503;
    bool silent = false;
    int silentMs = 20000;
    std::string body;
  };
  const std::vector<std::string> m_routes;
  std::mutex m_lock;
  std::map<std::string, Fault> m_faults;
};

// The switches' POST route on every port.
void AddFaultSwitchRoute(Server& server, const char* path, std::shared_ptr<RouteFaults> faults);

}  // namespace suitesrv
