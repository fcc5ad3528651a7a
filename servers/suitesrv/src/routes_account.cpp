// Account services: the login-information service of the business web server
// ("/Login/reclogininfoB.ashx") and the server time of the history-data
// server ("/market/get_server_current_time").
//
// A login report "appKey=<user>|<kind>|<adapter>|<type>|1|<version>|<random>"
// is answered with <data>/md/user/<user>/logininfo.json as it is stored (tests put
// refusals, run statuses or broken replies there), else {"login":1,"runstatus":1}.
// The time is the server's clock in seconds since 1970 (--clock-start's, run
// on since the start, else the machine's), or the text of
// <data>/md/override/get_server_current_time.json.
//
// The pages the terminal's login shows: the disclaimer
// ("/InfoMessage/Disclaimer.html") and the two sign-up pages ("/Login/RegB.aspx",
// "/Login/RegXV.aspx") and the trading-variety page ("/HY/HyABC.aspx"), each
// <data>/web/<path> as stored, else a small page of its own whose title names it.
// The editor's help pages: "/" of the function help server and of the
// tutorial server, <data>/web/help/index.html and <data>/web/tutorial/index.html
// as stored, else a page "函数帮助" / "入门教程" of its own.
#include <ctime>
#include <string>

#include "server.h"

namespace suitesrv {
namespace {

void LoginInformation(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 7 || fields[0].empty()) {
    res.status = 400;
    return res.set_content("bad appKey", "text/plain");
  }
  std::string reply;
  if (!IsSafeName(fields[0]) || !server.ReadData("md/user/" + fields[0] + "/logininfo.json", reply))
    reply = R"({"login":1,"runstatus":1})";
  res.set_content(reply, "application/json");
}

void ServerTime(Server& server, const Request&, httplib::Response& res) {
  if (server.SendOverride("get_server_current_time", res, "text/plain")) return;
  res.set_content(std::to_string(static_cast<long long>(server.Now())), "text/plain");
}

// A page of the business web server: the stored file, else the built-in one.
void Page(Server& server, const std::string& stored, const char* title, const char* body,
          httplib::Response& res) {
  std::string page;
  if (!server.ReadData("web/" + stored, page))
    page = std::string("<html><head><meta charset=\"utf-8\"><title>") + title + "</title></head><body><h2>" +
           title + "</h2>" + body + "</body></html>";
  res.set_content(page, "text/html; charset=utf-8");
}

}  // namespace

void AddAccountRoutes(Server& server) {
  server.Get(kWeb, "/Login/reclogininfoB.ashx", LoginInformation);
  server.Get(kHistory, "/market/get_server_current_time", ServerTime);
  server.Get(kWeb, "/InfoMessage/Disclaimer.html", [](Server& s, const Request&, httplib::Response& res) {
    Page(s, "InfoMessage/Disclaimer.html", "免责声明",
         "<p>本软件提供的行情、资讯、指标和策略仅供参考，不构成任何投资建议。</p>"
         "<p>期货交易采用保证金制度，存在较大风险，可能损失全部保证金。请根据自身情况审慎决策，风险自负。</p>"
         "<p>使用本软件进行自动交易时，请确认策略参数和账户设置，并随时关注委托和成交状况。</p>",
         res);
  });
  server.Get(kWeb, "/Login/RegB.aspx", [](Server& s, const Request&, httplib::Response& res) {
    Page(s, "Login/RegB.aspx", "注册", "<p>请填写手机号码和密码，注册量化交易账号。</p>", res);
  });
  // The trading-variety page of "appKey=<code>": <data>/web/HY/HyABC.aspx, else a page naming the contract.
  server.Get(kWeb, "/HY/HyABC.aspx", [](Server& s, const Request& req, httplib::Response& res) {
    const std::string body = "<p>合约：" + HtmlEscape(req.http.get_param_value("appKey")) + "</p>";
    Page(s, "HY/HyABC.aspx", "交易品种信息", body.c_str(), res);
  });
  server.Get(kHelp, "/", [](Server& s, const Request&, httplib::Response& res) {
    Page(s, "help/index.html", "函数帮助",
         "<p>函数按类别列出：行情数据、数学函数、逻辑函数、绘图函数、交易函数。</p>"
         "<p>在函数查找中选中函数，按“函数详情”看它的参数和用法。</p>",
         res);
  });
  server.Get(kTutorial, "/", [](Server& s, const Request&, httplib::Response& res) {
    Page(s, "tutorial/index.html", "入门教程",
         "<p>第一步：新建策略，写入开仓和平仓条件。</p><p>第二步：编译，再用预览评估检验策略。</p>", res);
  });
  server.Get(kWeb, "/Login/RegXV.aspx", [](Server& s, const Request&, httplib::Response& res) {
    Page(s, "Login/RegXV.aspx", "注册 XV", "<p>请填写手机号码和密码，注册交易账号。</p>", res);
  });
}

}  // namespace suitesrv
