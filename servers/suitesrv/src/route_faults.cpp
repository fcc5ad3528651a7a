// RouteFaults: see route_faults.h.
#include "route_faults.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace suitesrv {

bool RouteFaults::Answer(const std::string& route, httplib::Response& res) {
  Fault fault;
  {
    std::lock_guard lock(m_lock);
    const auto it = m_faults.find(route);
    if (it == m_faults.end()) return false;
    fault = it->second;
  }
  if (fault.silent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(fault.silentMs));
    res.status = 504;
    return true;
  }
  res.status = fault.status;
  res.set_content(fault.body, "application/json; charset=utf-8");
  return true;
}

void AddFaultSwitchRoute(Server& server, const char* path, std::shared_ptr<RouteFaults> faults) {
  server.Post(kAnyServer, path,
              [faults](Server&, const Request& req, httplib::Response& res) { faults->Switch(req, res); });
}

void RouteFaults::Switch(const Request& req, httplib::Response& res) {
  const auto refuse = [&res](const char* why) {
    res.status = 400;
    res.set_content(why, "text/plain; charset=utf-8");
  };
  const std::string route = req.http.get_param_value("route");
  if (std::find(m_routes.begin(), m_routes.end(), route) == m_routes.end()) return refuse("no such route");
  std::lock_guard lock(m_lock);
  if (req.http.get_param_value("clear") == "1") {
    m_faults.erase(route);
  } else {
    Fault fault;
    fault.silent = req.http.get_param_value("silent") == "1";
    if (const std::string ms = req.http.get_param_value("ms"); !ms.empty())
      fault.silentMs = std::clamp(std::atoi(ms.c_str()), 0, 60000);
    if (const std::string status = req.http.get_param_value("status"); !status.empty())
      fault.status = std::atoi(status.c_str());
    if (fault.status < 100 || fault.status > 599) return refuse("no status");
    fault.body = req.body;
    m_faults[route] = fault;
  }
  res.set_content("ok", "text/plain");
}

}  // namespace suitesrv
