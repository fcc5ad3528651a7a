// The network-status page's logic without widgets: the quote servers of the
// server list as rows (the last server first), one echo per host, each
// server's load from its client counts, the rating words, and the choice of
// the server the login window connects to at the next start.
//
// The echo results and the loads are kept for the whole process (every page
// shows the last refresh until the next one); one refresh runs at a time.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The rating of a round trip in milliseconds: "极好" below 25, "良好" below 50,
// "一般" below 75, "差" below 100, "较差" below 125, "极差" from 125 on;
// "测试超时" for -1 (no answer) and "" for any other negative value.
std::string NetStat_RatingText(int ms);
// "35ms"; "" for -1.
std::string NetStat_PingText(int ms);
// clients / maxClients, 0 when maxClients is 0 (or below).
double NetStat_Load(long long clients, long long maxClients);
// The load in percent, "%.2f%%" ("25.00%").
std::string NetStat_LoadText(double load);
// The host and port of "host:port" split at the first ':' (the port empty
// when there is none).
std::pair<std::string, std::string> NetStat_SplitAddress(const std::string& address);

// The results of the last refresh, for the whole process. Any thread.
class NetStatTables {
 public:
  static NetStatTables& Instance();
  void SetPing(const std::string& host, int ms);
  // 0 for a host never pinged.
  int Ping(const std::string& host) const;
  void SetLoad(const std::string& address, double load);
  // 0 for an address without a load.
  double Load(const std::string& address) const;
  // Held by a refresh from start to end: a second one waits for the first.
  std::mutex& RefreshLock() { return m_refresh; }
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::map<std::string, int> m_pings;
  std::map<std::string, double> m_loads;
  std::mutex m_refresh;
};

// What the page asks of the rest of the terminal (tests replace each).
struct NetStatServices {
  // The quote servers of the server list: names and full addresses
  // ("host:port"), in list order. By default the market data's list.
  std::function<void(std::vector<std::string>& names, std::vector<std::string>& addresses)> serverList;
  // One echo of a host: the round trip in ms, -1 when it failed. By default
  // the foundation's PingClass.
  std::function<int(const std::string& host)> ping;
  // The client counts a quote server reports (client_num, max_client_num),
  // nothing when it does not answer within 6 s. By default an HTTP GET of
  // "market/get_push_server_clients" with the user id and the token.
  std::function<std::optional<std::pair<long long, long long>>(const std::string& host, int port)> clientCounts;
  // The installation folder (with its trailing '/'): config/sysset.json.
  std::function<std::string()> installDir;
};

// The default services over the terminal's market data, echo and HTTP
// layers; `userId` goes into the load request.
NetStatServices NetStat_DefaultServices(const std::string& userId);
// The push-server query token: the setting "PushServerToken" of
// config/sysset.json, "8096017" when not set. Never logged.
std::string NetStat_PushServerToken();

// One row of the list: name, host (hidden column), ping, rating, load, "是".
struct NetStatRow {
  std::string name, host, ping, rating, load, chosen;
  std::string address;  // the row's server, "host:port"
};

class NetworkStatusModel {
 public:
  explicit NetworkStatusModel(NetStatServices services);

  // The rows from the server list, the last server first; false (no rows,
  // no columns) when the names and addresses differ in number.
  bool Load();
  bool Loaded() const { return m_loaded; }
  const std::vector<NetStatRow>& Rows() const { return m_rows; }
  // Every host once, sorted.
  const std::vector<std::string>& Hosts() const { return m_hosts; }

  // One echo per host, then each server's client counts, into the process
  // tables. Worker thread; waits while another refresh runs; stops between
  // steps once `stop` is set. The rows are not touched: UpdateRows does that
  // on the window thread.
  void Refresh(const std::atomic<bool>& stop) const;
  // The rows' ping, rating and load cells from the process tables.
  void UpdateRows();
  // Marks row `row` "是" (every other row empty) and writes its name as
  // "SelectedServer" into config/sysset.json. False, nothing changed, for a
  // row out of range or an address without a host or a port; false with
  // `error` set when the file could not be written.
  bool SelectServer(int row, std::string& error);

 private:
  NetStatServices m_services;
  bool m_loaded = false;
  std::vector<NetStatRow> m_rows;
  std::vector<std::string> m_hosts;
  std::vector<std::string> m_addresses;  // list order
};
