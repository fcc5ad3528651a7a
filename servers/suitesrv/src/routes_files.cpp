// The business web server's file service under "/UpFile/": uploads (multipart),
// upload confirmation, the list of a user's stored files and their download.
//
// Stored files live in <data>/upfile/<folder kind>/<user id>/<uptime>_<name>.
#include <json/json.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server.h"

namespace fs = std::filesystem;

namespace suitesrv {
namespace {

struct UploadedPart {
  std::string fileName;
  std::string data;
};

// The first file part of a multipart/form-data body.
bool ParseMultipart(const std::string& contentType, const std::string& body, UploadedPart& part) {
  const auto b = contentType.find("boundary=");
  if (b == std::string::npos) return false;
  std::string boundary = contentType.substr(b + 9);
  if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string open = "--" + boundary + "\r\n";
  if (body.compare(0, open.size(), open) != 0) return false;
  const auto headEnd = body.find("\r\n\r\n", open.size());
  if (headEnd == std::string::npos) return false;
  const std::string head = body.substr(open.size(), headEnd - open.size());
  const auto fn = head.find("filename=\"");
  if (fn == std::string::npos) return false;
  const auto fnEnd = head.find('"', fn + 10);
  if (fnEnd == std::string::npos) return false;
  part.fileName = head.substr(fn + 10, fnEnd - fn - 10);
  const std::string close = "\r\n--" + boundary;
  const auto dataEnd = body.find(close, headEnd + 4);
  if (dataEnd == std::string::npos) return false;
  part.data = body.substr(headEnd + 4, dataEnd - headEnd - 4);
  return true;
}

std::string UserFolder(Server& server, const std::string& kind, const std::string& user) {
  if (!IsSafeName(kind) || !IsSafeName(user)) return {};
  return server.DataPath("upfile/" + kind + "/" + user);
}

void Text(httplib::Response& res, const std::string& text, int status = 200) {
  res.status = status;
  res.set_content(text, "text/plain");
}

void Upload(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 5) return Text(res, "bad appKey", 400);
  const std::string folder = UserFolder(server, fields[4], fields[1]);
  if (folder.empty()) return Text(res, "bad appKey", 400);
  UploadedPart part;
  if (!ParseMultipart(req.http.get_header_value(kOriginalContentType), req.body, part))
    return Text(res, "bad upload", 400);
  const std::string name = fs::path(part.fileName).filename().string();
  if (!IsSafeName(name)) return Text(res, "bad file name", 400);
  fs::create_directories(folder);
  // The upload time is the stored file's key: strictly increasing per folder.
  long long uptime = static_cast<long long>(std::time(nullptr));
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    uptime = std::max(uptime, std::atoll(n.c_str()) + 1);
  }
  const std::string stored = std::to_string(uptime) + "_" + name;
  const fs::path temp = fs::path(folder) / ("." + stored + ".part");
  std::ofstream(temp, std::ios::binary) << part.data;
  fs::rename(temp, fs::path(folder) / stored);
  Text(res, "ok");
}

std::vector<std::string> StoredFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (!n.empty() && n.front() != '.' && e.is_regular_file()) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Confirm(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 2) return Text(res, "bad appKey", 400);
  Text(res, StoredFiles(UserFolder(server, fields[1], fields[0])).empty() ? "fail" : "ok");
}

void List(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 2) return Text(res, "bad appKey", 400);
  Json::Value list(Json::arrayValue);
  for (const auto& name : StoredFiles(UserFolder(server, fields[1], fields[0]))) {
    Json::Value item;
    item["uptime"] = name.substr(0, name.find('_'));
    item["clname"] = name;
    list.append(item);
  }
  Json::Value root;
  root["list"] = list;
  server.SendData(res, Json::writeString(Json::StreamWriterBuilder(), root), "application/json");
}

void Download(Server& server, const Request& req, httplib::Response& res) {
  const auto fields = SplitAppKey(req.http.get_param_value("appKey"));
  if (fields.size() < 3 || !IsSafeName(fields[0])) return server.NotFound(res);
  const std::string folder = UserFolder(server, fields[2], fields[1]);
  if (folder.empty()) return server.NotFound(res);
  std::ifstream in(fs::path(folder) / fields[0], std::ios::binary);
  if (!in) return server.NotFound(res);
  std::ostringstream ss;
  ss << in.rdbuf();
  res.set_content(ss.str(), "application/octet-stream");
}

}  // namespace

void AddFileServiceRoutes(Server& server) {
  server.Post(kWeb, "/UpFile/UpdateFile.ashx", Upload);
  server.Get(kWeb, "/UpFile/UpdateReturn.ashx", Confirm);
  server.Get(kWeb, "/UpFile/UpdateFileList.ashx", List);
  server.Get(kWeb, "/UpFile/DownFile.aspx", Download);
}

}  // namespace suitesrv
