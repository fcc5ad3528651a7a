// The strategy and model stores of the business web server.
//
// "/CL/CLlist.aspx?appKey=<user>|<credential>&type=<brand>|<random>": the
// strategy store page, <data>/web/CL/CLlist.aspx as stored, else a page of its
// own with one download link per package <data>/web/CL/<name>.cz:
// "http://<Host>/CL/CLFile.aspx?id=<n>&name=<name percent-encoded as UTF-8>".
// "/CL/CLFile.aspx?...name=<name>": the package <data>/web/CL/<name>.cz (404
// when missing or the name is no plain file name). "/hy/UserHYFee.aspx?appkey=
// <user>|<random>": the model store page, <data>/web/hy/UserHYFee.aspx as
// stored, else a page of its own. The strategy store paths answer under
// "/CL/" and "/cl/" alike. The credential of the store's appKey never reaches
// the request log (see Server::LogRequest).
//
// "/all_pc_phone/index.html?appKey=<user>": the editor's cloud strategy page,
// <data>/web/all_pc_phone/index.html as stored, else a page of its own with a
// link to itself with another query, one package link "/CL/<name>.cz" per
// package, a link to another page of the site, one to another site and one to
// another site that carries the page's address in its query.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "server.h"

namespace suitesrv {
namespace {

namespace fs = std::filesystem;

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Names of the packages <data>/web/CL/*.cz (without ".cz"), sorted.
std::vector<std::string> PackageNames(const Server& server) {
  std::vector<std::string> names;
  const std::string folder = server.DataPath("web/CL");
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return names;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".cz") == 0 && entry.is_regular_file(ec) &&
        !entry.is_symlink(ec))
      names.push_back(file.substr(0, file.size() - 3));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void StorePage(Server& server, const Request& req, httplib::Response& res) {
  std::string page;
  if (!server.ReadData("web/CL/CLlist.aspx", page)) {
    const std::string host = req.http.get_header_value("Host");
    page = "<html><head><meta charset=\"utf-8\"><title>量化策略平台</title></head><body>"
           "<h2>量化策略平台</h2><p>点击策略名称，下载并导入到“下载的策略”。</p>"
           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
           "<tr><th align=\"left\">策略名称</th><th align=\"left\">编号</th><th align=\"left\">操作</th></tr>";
    int id = 1;
    for (const auto& name : PackageNames(server)) {
      const std::string link = "http://" + HtmlEscape(host) + "/CL/CLFile.aspx?id=" + std::to_string(id) +
                               "&amp;name=" + PercentEncode(name);
      page += "<tr><td><a href=\"" + link + "\">" + HtmlEscape(name) + "</a></td><td>" + std::to_string(id) +
              "</td><td><a href=\"" + link + "\">下载</a></td></tr>";
      ++id;
    }
    if (id == 1) page += "<tr><td colspan=\"3\">暂无可下载的策略</td></tr>";
    page += "</table></body></html>";
  }
  res.set_content(page, "text/html; charset=utf-8");
}

void Package(Server& server, const Request& req, httplib::Response& res) {
  const std::string name = req.http.get_param_value("name");
  std::string bytes;
  if (name.empty() || !IsSafeName(name + ".cz") || !server.ReadData("web/CL/" + name + ".cz", bytes))
    return server.NotFound(res);
  res.set_content(bytes, "application/octet-stream");
}

void CloudPage(Server& server, const Request& req, httplib::Response& res) {
  std::string page;
  if (!server.ReadData("web/all_pc_phone/index.html", page)) {
    const std::string user = req.http.get_param_value("appKey");
    const std::string self = "http://" + HtmlEscape(req.http.get_header_value("Host")) + "/all_pc_phone/index.html";
    page = "<html><head><meta charset=\"utf-8\"><title>云端策略管理</title></head><body>"
           "<h2>云端策略管理</h2><p>用户：" + HtmlEscape(user) + "</p>"
           "<p><a href=\"index.html?appKey=" + PercentEncode(user) + "&amp;tab=mine\">我的云端策略</a></p>"
           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
           "<tr><th align=\"left\">策略名称</th><th align=\"left\">操作</th></tr>";
    bool any = false;
    for (const auto& name : PackageNames(server)) {
      page += "<tr><td>" + HtmlEscape(name) + "</td><td><a href=\"/CL/" + PercentEncode(name) +
              ".cz\">下载并导入</a></td></tr>";
      any = true;
    }
    if (!any) page += "<tr><td colspan=\"2\">暂无可下载的策略</td></tr>";
    page += "</table><p><a href=\"/CL/CLlist.aspx\">策略商城</a> | "
            "<a href=\"http://other.example/\">合作网站</a> | "
            "<a href=\"http://other.example/?u=" + PercentEncode(self) + "\">分享本页</a></p></body></html>";
  }
  res.set_content(page, "text/html; charset=utf-8");
}

void ModelStorePage(Server& server, const Request&, httplib::Response& res) {
  std::string page;
  if (!server.ReadData("web/hy/UserHYFee.aspx", page))
    page = "<html><head><meta charset=\"utf-8\"><title>模型商城</title></head><body>"
           "<h2>模型商城</h2><p>模型服务的价格和期限。</p></body></html>";
  res.set_content(page, "text/html; charset=utf-8");
}

}  // namespace

void AddStoreRoutes(Server& server) {
  for (const char* folder : {"/CL/", "/cl/"}) {
    server.Get(kWeb, std::string(folder) + "CLlist.aspx", StorePage);
    server.Get(kWeb, std::string(folder) + "CLFile.aspx", Package);
  }
  server.Get(kWeb, "/hy/UserHYFee.aspx", ModelStorePage);
  server.Get(kWeb, "/all_pc_phone/index.html", CloudPage);
}

}  // namespace suitesrv
