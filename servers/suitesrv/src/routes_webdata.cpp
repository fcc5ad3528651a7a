// The business web server's data services of the trading core:
// - "/API/readnormaldata.ashx?AppKey=<key>|<kind>": one entry point for
//   several kinds of data, told apart by the fields after the key. Kind
//   "MOM|SERVER" (key: the MOM key of a split account) answers the MOM
//   server's address from <data>/cloud/mom/<key>.txt, "" without one.
//   Kind "风控数据|合约限制" (key: the user) answers the user's contract
//   limits, <data>/md/user/<user>/ContractLimit.json as stored, else no
//   limits ({"bInclude":1,"strInstrumentData":""}).
//   A kind nobody serves answers "".
// - "/LT/RankDetail.ashx?AppKey=<user>&typec=资金": the user's stored money
//   curve, <data>/md/user/<user>/RankDetail.json as stored, else {"data":[]}.
// - "/trade/RecOrderMA.ashx?data=<text>": each data text is appended as one
//   line to <data>/captured/RecOrderMA.txt (tests read what arrived); the
//   reply is <data>/md/user/report.txt, or "0" without one.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>

#include "server.h"

namespace suitesrv {
namespace {

using KindHandler = std::function<void(Server&, const std::string& key, httplib::Response&)>;

void MomServer(Server& server, const std::string& key, httplib::Response& res) {
  std::string text;
  if (!IsSafeName(key) || !server.ReadData("cloud/mom/" + key + ".txt", text)) text.clear();
  res.set_content(text, "text/plain");
}

void ContractLimits(Server& server, const std::string& user, httplib::Response& res) {
  std::string text;
  if (!IsSafeName(user) || !server.ReadData("md/user/" + user + "/ContractLimit.json", text))
    text = R"({"bInclude":1,"strInstrumentData":""})";
  server.SendData(res, std::move(text), "application/json");
}

// The kinds of "/API/readnormaldata.ashx", by the appKey's fields after the key.
const std::map<std::string, KindHandler>& NormalDataKinds() {
  static const std::map<std::string, KindHandler> kinds = {
      {"MOM|SERVER", MomServer},
      {"风控数据|合约限制", ContractLimits},
  };
  return kinds;
}

void NormalData(Server& server, const Request& req, httplib::Response& res) {
  const std::string appKey = req.http.get_param_value("AppKey");
  const auto bar = appKey.find('|');
  const std::string key = appKey.substr(0, bar);
  const std::string kind = bar == std::string::npos ? std::string() : appKey.substr(bar + 1);
  const auto found = NormalDataKinds().find(kind);
  if (found == NormalDataKinds().end()) return res.set_content("", "text/plain");
  found->second(server, key, res);
}

void RankDetail(Server& server, const Request& req, httplib::Response& res) {
  const std::string user = req.http.get_param_value("AppKey");
  std::string text;
  if (!IsSafeName(user) || !server.ReadData("md/user/" + user + "/RankDetail.json", text)) text = R"({"data":[]})";
  server.SendData(res, std::move(text), "application/json");
}

void RecordMoneyPoint(Server& server, const Request& req, httplib::Response& res) {
  const std::string data = req.http.get_param_value("data");
  if (!data.empty() && data.find('\n') == std::string::npos && server.MakeDataFolders("captured")) {
    std::lock_guard lock(server.StoreLock());
    const std::string path = server.DataPath("captured/RecOrderMA.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const std::string line = data + "\n";
      [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  std::string reply;
  if (!server.ReadData("md/user/report.txt", reply)) reply = "0";
  server.SendData(res, std::move(reply), "text/plain");
}

// "/Trade/GetOrderB.ashx?AppKey=<user>|...&page=1|100": the user's order list
// md/user/<user>/OrderList.json as stored, else {"data":[]}.
void OrderList(Server& server, const Request& req, httplib::Response& res) {
  const std::string appKey = req.http.get_param_value("AppKey");
  const std::string user = appKey.substr(0, appKey.find('|'));
  std::string text;
  if (!IsSafeName(user) || !server.ReadData("md/user/" + user + "/OrderList.json", text)) text = R"({"data":[]})";
  server.SendData(res, std::move(text), "application/json");
}

}  // namespace

void AddWebDataRoutes(Server& server) {
  server.Get(kWeb, "/Trade/GetOrderB.ashx", OrderList);
  server.Get(kWeb, "/API/readnormaldata.ashx", NormalData);
  server.Get(kWeb, "/LT/RankDetail.ashx", RankDetail);
  server.Get(kWeb, "/trade/RecOrderMA.ashx", RecordMoneyPoint);
}

}  // namespace suitesrv
