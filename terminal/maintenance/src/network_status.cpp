/*
 * Measures ping and load of the quote servers and turns them into display rows. Load must come
 * first, as it fills the rows and the host and address lists the other steps read. Refresh is
 * meant for a worker thread and writes to process-wide tables under a lock; UpdateRows then copies
 * the tables into the rows on the thread that owns them. The rows have no lock of their own, which
 * is why these two steps are kept apart.
 */
#include "maintenance/network_status.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/http.h"
#include "foundation/install.h"
#include "foundation/jsonconfig.h"
#include "foundation/netcheck.h"
#include "marketdata/contracts.h"
#include "platform/json.h"
#include "platform/json_numbers.h"

// The limits are tested from the top down, so a value on a limit falls into the worse class: 24 is
// 极好, 25 is 良好, 125 is 极差. -1 means timed out; other negative values give no text.
std::string NetStat_RatingText(int ms) {
  if (ms == -1) return "测试超时";
  if (ms < 0) return {};
  if (ms >= 125) return "极差";
  if (ms >= 100) return "较差";
  if (ms >= 75) return "差";
  if (ms >= 50) return "一般";
  if (ms >= 25) return "良好";
  return "极好";
}

std::string NetStat_PingText(int ms) { return ms == -1 ? std::string() : std::to_string(ms) + "ms"; }

// 30 clients of at most 120 give 0.25, shown as 25.00%. A maximum of 0 or less gives 0 and avoids
// the division.
double NetStat_Load(long long clients, long long maxClients) {
  return maxClients <= 0 ? 0.0 : static_cast<double>(clients) / static_cast<double>(maxClients);
}

std::string NetStat_LoadText(double load) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", load * 100);
  return text;
}

// Splits at the first colon. Without one the whole text is the host and the port is empty, which
// later means no load request and no selection.
std::pair<std::string, std::string> NetStat_SplitAddress(const std::string& address) {
  const auto colon = address.find(':');
  if (colon == std::string::npos) return {address, {}};
  return {address.substr(0, colon), address.substr(colon + 1)};
}

// ---- process tables --------------------------------------------------------------------

NetStatTables& NetStatTables::Instance() {
  static NetStatTables tables;
  return tables;
}

void NetStatTables::SetPing(const std::string& host, int ms) {
  std::lock_guard guard(m_lock);
  m_pings[host] = ms;
}
// A host that was never measured gives 0, unlike a timeout, which is stored as -1.
int NetStatTables::Ping(const std::string& host) const {
  std::lock_guard guard(m_lock);
  const auto it = m_pings.find(host);
  return it == m_pings.end() ? 0 : it->second;
}
void NetStatTables::SetLoad(const std::string& address, double load) {
  std::lock_guard guard(m_lock);
  m_loads[address] = load;
}
double NetStatTables::Load(const std::string& address) const {
  std::lock_guard guard(m_lock);
  const auto it = m_loads.find(address);
  return it == m_loads.end() ? 0.0 : it->second;
}
void NetStatTables::Clear() {
  std::lock_guard guard(m_lock);
  m_pings.clear();
  m_loads.clear();
}

// ---- services --------------------------------------------------------------------------

std::string NetStat_PushServerToken() {
  const std::string token = File_GetConfigValue("PushServerToken");
  return token.empty() ? std::string("8096017") : token;
}

NetStatServices NetStat_DefaultServices(const std::string& userId) {
  NetStatServices s;
  s.serverList = [](std::vector<std::string>& names, std::vector<std::string>& addresses) {
    CFuturesInstrumentInfo::GetHqServerList(names, addresses);
  };
  s.ping = [](const std::string& host) {
    PingClass ping;
    const int ms = ping.Ping(host);
    // Folds each failure code into -1, the one value the texts treat as a timeout.
    return ms < 0 ? -1 : ms;
  };
  s.clientCounts = [userId](const std::string& host,
                            int port) -> std::optional<std::pair<long long, long long>> {
    // The address holds the token: the HTTP layer logs addresses without their query.
    const std::string url = host + ":" + std::to_string(port) + "/market/get_push_server_clients?userid=" + userId +
                            "&token=" + NetStat_PushServerToken();
    std::string reply;
    CHttpClient client;
    if (client.GetLocal(url, reply, 6, kHttpShortAnswerBytes) != 0 || reply.empty()) return std::nullopt;
    Json::Value root;
    if (!plat::ParseJsonObject(reply, root)) return std::nullopt;
    // A member that is absent or is no whole number from 0 up counts as 0. With a maximum of 0 the
    // load then comes out as 0.
    const auto number = [&](const char* key) {
      return root.isMember(key) ? static_cast<long long>(plat::JsonWholeNumber(root[key], 0, INT64_MAX).value_or(0)) : 0LL;
    };
    return std::make_pair(number("client_num"), number("max_client_num"));
  };
  s.installDir = [] { return File_GetInstallDir(); };
  return s;
}

// ---- the model -------------------------------------------------------------------------

NetworkStatusModel::NetworkStatusModel(NetStatServices services) : m_services(std::move(services)) {}

// Names and addresses are paired by index, so lists of different length are refused and the model
// stays empty.
bool NetworkStatusModel::Load() {
  m_rows.clear();
  m_hosts.clear();
  m_addresses.clear();
  std::vector<std::string> names, addresses;
  if (m_services.serverList) m_services.serverList(names, addresses);
  m_loaded = names.size() == addresses.size();
  if (!m_loaded) return false;
  m_addresses = addresses;
  // Walks from the last server to the first. The test comes before the decrement, so three servers
  // give 2, 1, 0 and the unsigned index never wraps inside the loop.
  for (std::size_t i = names.size(); i-- > 0;) {
    NetStatRow row;
    row.name = names[i];
    row.host = NetStat_SplitAddress(addresses[i]).first;
    row.address = addresses[i];
    m_rows.push_back(std::move(row));
    m_hosts.push_back(NetStat_SplitAddress(addresses[i]).first);
  }
  // unique drops only neighbouring duplicates, hence the sort. Two servers on one host are then
  // pinged once.
  std::sort(m_hosts.begin(), m_hosts.end());
  m_hosts.erase(std::unique(m_hosts.begin(), m_hosts.end()), m_hosts.end());
  return true;
}

// Results reach the tables one by one, so a stopped run leaves those it already has. The stop flag
// is read between steps, not during one.
void NetworkStatusModel::Refresh(const std::atomic<bool>& stop) const {
  NetStatTables& tables = NetStatTables::Instance();
  // Held for the whole run, so refreshes from different pages also run one after the other.
  std::lock_guard one(tables.RefreshLock());
  for (const std::string& host : m_hosts) {
    if (stop.load()) return;
    const int ms = host.empty() || !m_services.ping ? -1 : m_services.ping(host);
    tables.SetPing(host, ms);
  }
  for (const std::string& address : m_addresses) {
    if (stop.load()) return;
    const auto [host, portText] = NetStat_SplitAddress(address);
    int port = 0;
    try {
      port = portText.empty() ? 0 : std::stoi(portText);
    } catch (...) {
      port = 0;
    }
    std::optional<std::pair<long long, long long>> counts;
    if (!host.empty() && port > 0 && port < 65536 && m_services.clientCounts) counts = m_services.clientCounts(host, port);
    // No answer also stores 0, replacing the load of an earlier run.
    tables.SetLoad(address, counts ? NetStat_Load(counts->first, counts->second) : 0.0);
  }
}

// Touches just the measured texts, so the mark of the chosen server survives a refresh.
void NetworkStatusModel::UpdateRows() {
  const NetStatTables& tables = NetStatTables::Instance();
  for (NetStatRow& row : m_rows) {
    const int ms = tables.Ping(NetStat_SplitAddress(row.host).first);
    row.ping = NetStat_PingText(ms);
    row.rating = NetStat_RatingText(ms);
    row.load = NetStat_LoadText(tables.Load(row.address));
  }
}

// Returns false with an empty error when the row or its address is unusable, and with a text when
// the write fails.
bool NetworkStatusModel::SelectServer(int row, std::string& error) {
  error.clear();
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  const auto [host, port] = NetStat_SplitAddress(m_rows[static_cast<std::size_t>(row)].address);
  if (host.empty() || port.empty()) return false;
  const std::string file = (m_services.installDir ? m_services.installDir() : File_GetInstallDir()) + "config/sysset.json";
  // The server is stored by name, not by address.
  if (!JsonConfigFile(file).SetString("SelectedServer", m_rows[static_cast<std::size_t>(row)].name)) {
    error = "config/sysset.json cannot be written (it does not read as a settings file)";
    return false;
  }
  // The mark moves only after the write has succeeded, so the rows never show a choice that was
  // not saved.
  for (NetStatRow& r : m_rows) r.chosen.clear();
  m_rows[static_cast<std::size_t>(row)].chosen = "是";
  return true;
}
